// Endgame-database layer: files from anywhere. Names that are no material,
// files that are no regular files, counts whose bytes wrap a 32-bit size or
// that the material does not bound, names that would break a protocol line
// and huge files: each is refused without harm, and what is sound still
// loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frask_files.h"

namespace
{
class FraskHostile : public testing::Test
{
protected:
  void SetUp() override { FreshLayer(); }
  void TearDown() override
  {
    FRASK_TOTAL_DIR[0] = FRASK_TRIPLE_DIR[0] = 0;
    Printed([] { total_iniz(); });
  }
  TempTree tree;
};



// The process ends (and the test with it) if f has not returned in time:
// a scan that waits for ever must not hang the suite.
template <class F> void WithinSeconds(unsigned seconds, F f)
{
  signal(SIGALRM, SIG_DFL);
  alarm(seconds);
  f();
  alarm(0);
}

// Renames the two files of an exact-value database to a new material name.
void RenameExact(const std::string &dir, const std::string &from, const std::string &to)
{
  rename((dir + "/iCOMP." + from).c_str(), (dir + "/iCOMP." + to).c_str());
  rename((dir + "/COMP." + from).c_str(), (dir + "/COMP." + to).c_str());
}
}  // namespace

// An index file that says 2^30 + 1 offsets: on a 32-bit build their bytes
// wrap to 4, and the offsets were written far past a 4-byte buffer.
TEST_F(FraskHostile, IndexCountWhoseBytesWrapASizeIsRefused)
{
  if (sizeof(size_t) > 4)
    GTEST_SKIP() << "a 64-bit size holds the count's bytes";
  const uint32 N = (1u << 30) + 1;
  Bytes head = IndexFile({});
  head[12] = (uint8)N, head[13] = (uint8)(N >> 8), head[14] = (uint8)(N >> 16), head[15] = (uint8)(N >> 24);
  WriteSparseFile(tree.root + "/iCOMP.Q", 16 + 4 * (uint64)N);
  WriteAt(tree.root + "/iCOMP.Q", 0, head);
  WriteFile(tree.root + "/COMP.Q", {});
  const std::string out = Printed([&] { FraskTotal_registro("Q", tree.root.c_str()); });
  EXPECT_TRUE(Contains(out, "DATA failed " + tree.root + "/iCOMP.Q\n")) << out;
  EXPECT_EQ(NUM_TOTAL_BASES, 0);
}

// A table of 2^29 + 1 blocks: its padded block index (2^30 entries of 4
// bytes) does not fit a 32-bit size although its stored index does.
TEST_F(FraskHostile, TableIndexWhoseBytesWrapASizeIsRefused)
{
  if (sizeof(size_t) > 4)
    GTEST_SKIP() << "a 64-bit size holds the padded index";
  const uint32 B = (1u << 29) + 1;
  Bytes head = TableBytes(TRIPLE_WIN, TRIPLE_DRAW, TRIPLE_LOSS, 1000, 1, {0 * 4 + TRIPLE_WIN}, {});
  head[4] = (uint8)B, head[5] = (uint8)(B >> 8), head[6] = (uint8)(B >> 16), head[7] = (uint8)(B >> 24);
  WriteSparseFile(tree.root + "/TRIPLE.Q", 16 + 5 * (uint64)B);
  WriteAt(tree.root + "/TRIPLE.Q", 0, head);
  const std::string out = LoadFrom(tree.root);
  EXPECT_TRUE(Contains(out, "No file " + tree.root + "/TRIPLE.Q\n")) << out;
  EXPECT_EQ(NUM_TRIPLE_BASES, 0);
}

// Only names of material letters (and "0") whose identical men stand side by
// side register, each checked as found before it is converted; a backup copy
// or a longer name of a database no longer shadows it. Each name below is a
// sound database of the material it would have been read as.
TEST_F(FraskHostile, NamesThatAreNoMaterialAreRefused)
{
  struct Refused
  {
    const char *found, *read_as;  // read_as: what a conversion made of it
  };
  const Refused exact[] = {
      {"Q~", "Q"},
      {"KQK\xE0.bak", "Q"},  // a byte from 0x80 made lower case became the name's end
      {"KQ0KR", "Q"},        // a letter after "0", cut
      {"QRBNq", "QRBN"},     // a fifth letter, cut
      {"KK.", "N"},          // punctuation made a piece
      {"KQKR2", "QrR"},      // and so did a digit
      {"KQR", "QR"},         // one king
      {"QrQ", "QrQ"},        // identical men apart
      {"rQ", "rQ"},          // a Black man before a White one
  };
  for (const Refused &r : exact)
  {
    WriteEmptyDatabase(tree.root, r.read_as);
    RenameExact(tree.root, r.read_as, r.found);  // met first, in the directory itself
  }
  WriteConstantDatabase(tree.Dir("3"), "Q", 1);
  WriteEmptyDatabase(tree.Dir("4"), "RRq");
  WriteEmptyDatabase(tree.Dir("4"), "pZ");  // a blocked pair belongs to neither side
  std::string out = Printed([&] {
    SetDirectory(FRASK_TOTAL_DIR, tree.root);
    RegisterFraskTotalBases();
  });
  for (const Refused &r : exact)
  {
    std::string shown = r.found;
    std::replace(shown.begin(), shown.end(), '\xE0', '?');
    EXPECT_TRUE(Contains(out, "FOPEN failed " + tree.root + "/iCOMP." + shown + "\n")) << shown << "\n" << out;
  }
  ASSERT_EQ(NUM_TOTAL_BASES, 3) << out;
  const int q = FraskTotal_scop("Q");
  ASSERT_GE(q, 0);
  EXPECT_EQ(std::string(TABLE_TOTAL_BASES[q].DIR_NOME), tree.root + "/3/");
  EXPECT_EQ(tot_valu(&TABLE_TOTAL_BASES[q], 12345), 1);
  EXPECT_GE(FraskTotal_scop("RRq"), 0);
  EXPECT_GE(FraskTotal_scop("pZ"), 0);
  // the record filler takes no such name either
  for (const Refused &r : exact)
  {
    char name[FRASK_NAME_SIZE] = {0};
    strcpy(name, r.found);
    out = Printed([&] { FraskTotal_add(&TABLE_TOTAL_BASES[NUM_TOTAL_BASES], name, tree.root.c_str()); });
    EXPECT_EQ(out, "") << r.found;
  }
  EXPECT_EQ(NUM_TOTAL_BASES, 3);

  const Bytes table = TableBytes(TRIPLE_DRAW, 0, 0, 0, 0, {}, {});
  const char *refused_tables[] = {
      "Q~", "QrQ", "Q0Q", "kwqbrzz",
      "kwqw ",  // a blank for a piece letter
      "kbQ",    // an upper-case piece letter
      "Q0r",    // a letter after "0"
      "kwq0",   // "0" for a colour-marked man
      "rQ",     // a Black man before a White one
  };
  for (const char *name : refused_tables)
    WriteFile(tree.root + "/TRIPLE." + name, table);
  for (const char *name : {"kwq", "RRq"})
    WriteFile(tree.root + "/TRIPLE." + name, table);
  out = LoadFrom(tree.root);
  for (const char *name : refused_tables)
    EXPECT_TRUE(Contains(out, "No file " + tree.root + "/TRIPLE." + name + "\n")) << name << "\n" << out;
  EXPECT_EQ(NUM_TRIPLE_BASES, 2) << out;
  EXPECT_NE(cog_triple("Q"), nullptr);  // kwq
  EXPECT_NE(cog_triple("RRq"), nullptr);
  EXPECT_EQ(cog_triple("Qr"), nullptr);
}

// Opens of the files watched since it was made, as the kernel reports them.
class OpenWatch
{
public:
  explicit OpenWatch(const std::vector<std::string> &paths) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
  {
    EXPECT_GE(fd, 0);
    for (const std::string &path : paths)
      EXPECT_GE(inotify_add_watch(fd, path.c_str(), IN_OPEN), 0) << path;
  }
  ~OpenWatch() { close(fd); }
  int Opens() const
  {
    alignas(struct inotify_event) char events[4096];
    int opens = 0;
    for (ssize_t n; (n = read(fd, events, sizeof events)) > 0;)
      for (char *at = events; at < events + n; at += sizeof(struct inotify_event) + ((struct inotify_event *)at)->len)
        opens += (((struct inotify_event *)at)->mask & IN_OPEN) != 0;
    return opens;
  }

private:
  int fd;
};

// A named pipe (like any device) with a database prefix is no file to read:
// it is never even opened (opening a device may act by itself), and the
// scans and the data file opened on first need go on at once instead of
// waiting for a writer.
TEST_F(FraskHostile, NamedPipesAreNeverOpened)
{
  ASSERT_EQ(mkfifo((tree.root + "/iCOMP.Q").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((tree.root + "/TRIPLE.Q").c_str(), 0600), 0);
  WriteEmptyDatabase(tree.Dir("3"), "R");
  std::string out;
  const OpenWatch scans({tree.root + "/iCOMP.Q", tree.root + "/TRIPLE.Q"});
  WithinSeconds(30, [&] {
    out = Printed([&] { FraskTotal_registro("Q", tree.root.c_str()); });
    out += LoadFrom(tree.root);
  });
  EXPECT_EQ(scans.Opens(), 0);
  EXPECT_TRUE(Contains(out, "FOPEN failed " + tree.root + "/iCOMP.Q\n")) << out;
  EXPECT_TRUE(Contains(out, "No file " + tree.root + "/TRIPLE.Q\n")) << out;
  EXPECT_EQ(NUM_TRIPLE_BASES, 0);

  Printed([&] { EXPECT_EQ(FraskTotal_registro("R", (tree.root + "/3").c_str()), 1); });
  const std::string data = tree.root + "/3/COMP.R";
  ASSERT_EQ(remove(data.c_str()), 0);
  ASSERT_EQ(mkfifo(data.c_str(), 0600), 0);
  const OpenWatch probe({data});
  WithinSeconds(30, [&] { EXPECT_EQ(tot_valu(&TABLE_TOTAL_BASES[0], 0), 0); });
  EXPECT_EQ(probe.Opens(), 0);
  EXPECT_EQ(TABLE_TOTAL_BASES[0].Fdata, nullptr);
}

// Only bytes 32 to 126 reach a protocol line: a file or directory named
// with a newline, or with a line separator of a wider character set (U+2028,
// U+0085), and a command can never write that command as a line of its own.
TEST_F(FraskHostile, NamesWithControlCharactersNeverBreakALine)
{
  const std::string dir = tree.root + "/d\nbestmove a2a3";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  for (const char *name : {"\nbestmove a2a3", "Q\nbestmove a2a3", "Q\n", "Q\x01", "Q\xE2\x80\xA8" "bestmove a2a3",
                           "Q\xC2\x85" "bestmove a2a3", "Q\x7F"})
  {
    WriteFile(dir + "/iCOMP." + name, {});
    WriteFile(dir + "/TRIPLE." + name, {});
  }
  WriteFile(dir + "/TRIPLE.kwqbr\n", TableBytes(TRIPLE_DRAW, 0, 0, 0, 0, {}, {}));
  const std::string out = Printed([&] {
    SetDirectory(FRASK_TOTAL_DIR, dir);
    RegisterFraskTotalBases();
  }) + LoadFrom(dir);
  size_t line_start = 0;
  for (size_t i = 0; i < out.size(); i++)
    if (out[i] == '\n')
    {
      EXPECT_NE(out.substr(line_start, 8), "bestmove") << out;
      line_start = i + 1;
    }
    else
    {
      EXPECT_GE((unsigned char)out[i], 32u) << "at " << i << ":\n" << out;
      EXPECT_LE((unsigned char)out[i], 126u) << "at " << i << ":\n" << out;
    }
  const std::string shown = tree.root + "/d?bestmove a2a3";
  EXPECT_TRUE(Contains(out, "info string Reading directory " + shown + "\n")) << out;
  EXPECT_TRUE(Contains(out, "FOPEN failed " + shown + "/iCOMP.Q?bestmove a2a3\n")) << out;
  EXPECT_TRUE(Contains(out, "No file " + shown + "/TRIPLE.?bestmove a2a3\n")) << out;
  EXPECT_TRUE(Contains(out, "No file " + shown + "/TRIPLE.kwqbr?\n")) << out;
  EXPECT_TRUE(Contains(out, "FOPEN failed " + shown + "/iCOMP.Q???bestmove a2a3\n")) << out;
  EXPECT_TRUE(Contains(out, "No file " + shown + "/TRIPLE.Q??bestmove a2a3\n")) << out;
  EXPECT_TRUE(Contains(out, "FOPEN failed " + shown + "/iCOMP.Q?\n")) << out;
  EXPECT_EQ(NUM_TOTAL_BASES, 0);
  EXPECT_EQ(NUM_TRIPLE_BASES, 0);
}

// Memory mapped without backing: its pages read as zero, and only a page
// written takes memory.
struct Unbacked
{
  explicit Unbacked(size_t bytes) : size(bytes)
  {
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    at = p == MAP_FAILED ? nullptr : (uint8 *)p;
  }
  ~Unbacked()
  {
    if (at)
      munmap(at, size);
  }
  uint8 *at;
  size_t size;
};

// A block index of 2^31 entries (a record built in memory: no file can
// state one, as no material holds that many positions): the block search
// reaches the last block, whose upper middle passes INT_MAX when counted as
// high - low + 1.
TEST_F(FraskHostile, BlockSearchOfTwoToTheThirtyOneBlocks)
{
  if (sizeof(void *) < 8)
    GTEST_SKIP() << "a 32-bit address space holds no such index";
  const size_t entries = (size_t)1 << 31;
  Unbacked ind(entries * sizeof(int)), data(entries);
  if (!ind.at || !data.at)
    GTEST_SKIP() << "no address space for the index";
  FraskTripleBase t = {};
  t.ind = (int *)ind.at;
  t.data = data.at;
  t.prop_ind = 1;
  for (int s = 1; s <= 3; s++)
    t.w[s] = t.wi[s] = (uint8)s;
  t.cnt = 1 << 30;
  t.bs = 30;
  t.index = INT_MAX;
  // every block starts at position 0 (pages of zeros), so position 1000 is
  // in the last one, which starts in state 1 and switches to state 3
  t.ind[INT_MAX] = 0 * 4 + TRIPLE_WIN;
  Bytes run;
  PutRunRecord(run, false, 1, 0);
  t.data[INT_MAX] = run[0];
  EXPECT_EQ(FraskTriple_valu(&t, 1000), TRIPLE_LOSS);
}

// The peak memory of the process grew by in f, in megabytes.
template <class F> long PeakGrowthMB(F f)
{
  struct rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  f();
  getrusage(RUSAGE_SELF, &after);
  return (after.ru_maxrss - before.ru_maxrss) / 1024;
}

// Counts are bounded by the material, not by the file's size: an index
// file with any count of offsets but blocks + 1, a table of more positions
// than its material holds, or of more blocks than positions + 1, is refused
// before its memory is taken. Sparse files state the large counts.
TEST_F(FraskHostile, CountsAreBoundedByTheMaterial)
{
  const std::string index = tree.root + "/iCOMP.Q";
  WriteFile(tree.root + "/COMP.Q", {});
  WriteFile(index, IndexFile({0, 0, 0}));  // Q holds 29568 positions: one block, two offsets
  std::string out = Printed([&] { EXPECT_EQ(FraskTotal_registro("Q", tree.root.c_str()), 0); });
  EXPECT_TRUE(Contains(out, "DATA failed " + index + "\n")) << out;
  const uint32 N = ((1u << 30) - 16) / 4;  // a gigabyte of offsets
  WriteSparseFile(index, 16 + 4ULL * N);
  WriteAt(index, 0, IndexFile({}));
  WriteAt(index, 12, {(uint8)N, (uint8)(N >> 8), (uint8)(N >> 16), (uint8)(N >> 24)});
  EXPECT_LT(PeakGrowthMB([&] {
              out = Printed([&] { EXPECT_EQ(FraskTotal_registro("Q", tree.root.c_str()), 0); });
            }),
            64);
  EXPECT_TRUE(Contains(out, "DATA failed " + index + "\n")) << out;
  EXPECT_EQ(NUM_TOTAL_BASES, 0);

  const std::string table = tree.root + "/TRIPLE.Q";
  WriteFile(table, TableBytes(TRIPLE_WIN, TRIPLE_DRAW, TRIPLE_LOSS, 29569, 1, {0 * 4 + TRIPLE_WIN}, {0}));
  out = LoadFrom(tree.root);
  EXPECT_TRUE(Contains(out, "No file " + table + "\n")) << out;
  // 2^26 blocks of one byte, every one starting at position 0
  const uint32 B = 1u << 26;
  WriteSparseFile(table, 16 + 5ULL * B);
  Bytes head = TableBytes(TRIPLE_WIN, TRIPLE_DRAW, TRIPLE_LOSS, 29568, 1, {0 * 4 + TRIPLE_WIN}, {});
  head[4] = (uint8)B, head[5] = (uint8)(B >> 8), head[6] = (uint8)(B >> 16), head[7] = (uint8)(B >> 24);
  WriteAt(table, 0, head);
  EXPECT_LT(PeakGrowthMB([&] { out = LoadFrom(tree.root); }), 64);
  EXPECT_TRUE(Contains(out, "No file " + table + "\n")) << out;
  EXPECT_EQ(NUM_TRIPLE_BASES, 0);
}

// A table file is read by its header: one that states a byte of run data
// loads that byte, however large the file.
TEST_F(FraskHostile, TableFileIsReadByItsHeader)
{
  const std::string path = tree.root + "/TRIPLE.Q";
  Bytes run;
  PutRunRecord(run, false, 0, 29568);  // every position in state 2
  const Bytes table = TableBytes(TRIPLE_WIN, TRIPLE_LOSS, TRIPLE_DRAW, 29568, (uint16)run.size(),
                                 {0 * 4 + TRIPLE_WIN}, run);
  WriteSparseFile(path, 1ULL << 40);  // a terabyte that holds nothing
  WriteAt(path, 0, table);
  const std::string out = LoadFrom(tree.root);
  EXPECT_FALSE(Contains(out, "No file")) << out;
  ASSERT_NE(cog_triple("Q"), nullptr);
  EXPECT_EQ(FraskTriple_valu(cog_triple("Q"), 29567), TRIPLE_LOSS);
  EXPECT_EQ(bytesTRIPLE, run.size());
}

// A table whose run data are holes: a real, strictly rising block index of
// 4096 blocks (16 kB on disk) over the 29568 positions of Q, then blocks of
// 65535 bytes that hold nothing (268 MB). Loaded, the holes take no memory
// and read as the zeros they are; refused, a line names it.
TEST_F(FraskHostile, TableRunDataOfHolesTakesNoMemory)
{
  const std::string table = tree.root + "/TRIPLE.Q";
  const uint32 B = 4096;
  const uint16 PR = 65535;
  std::vector<uint32> index;
  for (uint32 j = 0; j < B; j++)
    index.push_back(j * 4 + TRIPLE_WIN);
  const Bytes head = TableBytes(TRIPLE_WIN, TRIPLE_DRAW, TRIPLE_LOSS, 462 * 64, PR, index, {});
  WriteSparseFile(table, head.size() + (uint64)PR * B);
  WriteAt(table, 0, head);
  std::string out;
  const long grown = PeakGrowthMB([&] { out = LoadFrom(tree.root); });
#if !defined(__SANITIZE_THREAD__)
  // (the thread checker's own allocator writes every byte of a zeroed
  // block, so there the holes are paid for whatever the loader does)
  EXPECT_LT(grown, 64);
#endif
  (void)grown;
  const FraskTripleBase *q = cog_triple("Q");
  if (!q)
  {
    EXPECT_TRUE(Contains(out, " " + table + "\n")) << out;
    return;
  }
  EXPECT_EQ(bytesTRIPLE, (uint64)PR * B);
  // block j starts at position j; its 65535 zero bytes are switching
  // records of length 0, from state 1 to 2 and back, an odd count of them:
  // every position is in state 2
  for (int i : {0, 5, 4095, 29567})
    EXPECT_EQ(FraskTriple_valu(q, i), TRIPLE_DRAW) << i;
}

// The tables loaded at one time hold no more than the machine's memory
// (here a smaller cap stands in for a smaller machine): a table that would
// pass it is refused with a line naming it, and what is loaded stays. A
// table counts its block index and its run data: four blocks of 1000 bytes
// and an index of 2^(2+1) = 8 entries of 4 bytes, 4032 bytes. A table of
// the same material still holds its memory while a later one is read.
TEST_F(FraskHostile, LoadedTablesHoldNoMoreThanTheMachinesMemory)
{
  const Bytes table = TableBytes(TRIPLE_WIN, TRIPLE_DRAW, TRIPLE_LOSS, 29568, 1000,
                                 {0 * 4 + TRIPLE_WIN, 1 * 4 + TRIPLE_WIN, 2 * 4 + TRIPLE_WIN, 3 * 4 + TRIPLE_WIN},
                                 Bytes(4000, 0));
  WriteFile(tree.root + "/TRIPLE.Q", table);
  WriteFile(tree.Dir("2") + "/TRIPLE.R", table);
  WriteFile(tree.Dir("3") + "/TRIPLE.kwq", table);
  const std::string later_r = tree.root + "/2/TRIPLE.R", later_q = tree.root + "/3/TRIPLE.kwq";
  struct
  {
    uint64 cap;
    bool r, later_q;  // loaded
  } cases[] = {
      {4031, false, false},     // not even the first
      {2 * 4032 - 1, false, false},
      {2 * 4032, true, false},  // Q and R; Q again would be a third while it is read
      {3 * 4032, true, true},
      {0, true, true},          // the system tells no size: no cap
  };
  for (auto c : cases)
  {
    SCOPED_TRACE(c.cap);
    TRIPLE_MEMORY_CAP = c.cap;
    const std::string out = LoadFrom(tree.root);
    const bool first_q = c.cap == 0 || c.cap >= 4032;
    EXPECT_EQ(Contains(out, "No memory for " + tree.root + "/TRIPLE.Q\n"), !first_q) << out;
    EXPECT_EQ(Contains(out, "No memory for " + later_r + "\n"), !c.r) << out;
    EXPECT_EQ(Contains(out, "No memory for " + later_q + "\n"), !c.later_q) << out;
    EXPECT_FALSE(Contains(out, "No file")) << out;
    EXPECT_EQ(NUM_TRIPLE_BASES, first_q + c.r + c.later_q);
    EXPECT_EQ(cog_triple("R") != nullptr, c.r);
    const FraskTripleBase *q = cog_triple("Q");
    ASSERT_EQ(q != nullptr, first_q);
    if (q)
      EXPECT_EQ(q - TABLE_TRIPLE_BASES, c.later_q ? first_q + c.r : 0);
  }
}
