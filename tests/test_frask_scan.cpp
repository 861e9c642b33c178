// Endgame-database layer: start-up, the directory scans and their summary
// line, material names and the registry of the exact-value databases with
// its limit of 1024 records.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "frask_files.h"

namespace
{
// the lines of a scan of one directory that cannot be opened
std::string Missing(const std::string &dir)
{
  return "info string Reading directory " + dir + "\ninfo string Directory " + dir + " not found\n";
}

std::string Registered(int n, const char *indici, int mb)
{
  return "info string " + std::to_string(n) + " FraskTotalBases registered with " + indici + " indici " +
         std::to_string(mb) + "mb\n";
}

std::string Register(const std::string &dir, std::function<void()> prepare = [] {})
{
  SetDirectory(FRASK_TOTAL_DIR, dir);
  prepare();
  return Printed([] { RegisterFraskTotalBases(); });
}

int Lookup(const char *name) { return FraskTotal_scop(name); }

}  // namespace

TEST(FraskStartUp, FreshLayerIsEmpty)
{
  FreshLayer();
  EXPECT_EQ(NUM_TOTAL_BASES, 0);
  EXPECT_EQ(NUM_TRIPLE_BASES, 0);
  EXPECT_EQ(TOT_INDICI, 0u);
  EXPECT_STREQ(COMPRESSA_PREFISSO, "iCOMP.");
  EXPECT_STREQ(TOTAL_BASE_DIRECTORY, "FraskTotalBase");
  for (int a = 0; a < 16; a++)
    for (int b = 0; b < 16; b++)
      ASSERT_EQ(TotalBaseTable[a][b][3][0], -1);
  EXPECT_EQ(TRIPLE_BASE_TABLE[7][0][0][0], -1);
  EXPECT_EQ(TABLE_TOTAL_BASES[1023].Fdata, nullptr);
  // the engine's start-up leaves the layer's settings alone
  EXPECT_EQ(SEARCH_FRASK_BASES, 1);
}

TEST(FraskScan, NoReadableDirectory)
{
  FreshLayer();
  TempTree tree;
  const std::string none = tree.root + "/none";
  EXPECT_EQ(Register(none), Missing(none) + Missing(none + "/3") + Missing(none + "/4") + Missing(none + "/5") +
                                Missing(none + "/6") + Missing(none + "/Z") + Registered(0, "0", 0));
}

TEST(FraskScan, DirectoryBeforeItsSubdirectoriesAndFirstFileWins)
{
  FreshLayer();
  TempTree tree;
  WriteEmptyDatabase(tree.Dir(), "Qr");
  WriteEmptyDatabase(tree.Dir("3"), "Qr");  // met later: prints nothing at all
  WriteEmptyDatabase(tree.Dir("Z"), "R");
  WriteFile(tree.Dir("4") + "/iCOMP", {});   // no dot: skipped
  WriteFile(tree.Dir("4") + "/TRIPLE", {});  // not an index file
  WriteFile(tree.Dir("4") + "/xiCOMP.Q", {});
  const std::string out = Register(tree.root);
  const uint64 qr = (462 * 64 * 64 + 65535) / 65536 + 1, r = 1 + 1;
  EXPECT_EQ(out, "info string Reading directory " + tree.root + "\n" +
                     "info string Register FraskTotalBase #0 Qr\n" +
                     "info string Reading directory " + tree.root + "/3\n" +
                     "info string Reading directory " + tree.root + "/4\n" + Missing(tree.root + "/5") +
                     Missing(tree.root + "/6") + "info string Reading directory " + tree.root + "/Z\n" +
                     "info string Register FraskTotalBase #1 R\n" +
                     Registered(2, std::to_string(qr + r).c_str(), 0));
  EXPECT_EQ(NUM_TOTAL_BASES, 2);
  EXPECT_EQ(TOT_INDICI, qr + r);
  EXPECT_EQ(std::string(TABLE_TOTAL_BASES[0].DIR_NOME), tree.root + "/");
  EXPECT_EQ(Lookup("Qr"), 0);
  EXPECT_EQ(Lookup("R"), 1);

  // a second scan adds only what the first did not register
  WriteEmptyDatabase(tree.Dir("6"), "N");
  const std::string again = Register(tree.root);
  EXPECT_EQ(Count(again, "Register FraskTotalBase"), 1u);
  EXPECT_NE(again.find("Register FraskTotalBase #2 N\n"), std::string::npos);
  EXPECT_EQ(NUM_TOTAL_BASES, 3);
}

namespace
{
// Renames the files of database from to to (both without their prefixes),
// the data file's prefix spelt as the index file's without its "i".
void RenameDatabase(const std::string &dir, const std::string &from, const std::string &index_prefix,
                    const std::string &to)
{
  rename((dir + "/iCOMP." + from).c_str(), (dir + "/" + index_prefix + to).c_str());
  rename((dir + "/COMP." + from).c_str(), (dir + "/" + index_prefix.substr(1) + to).c_str());
}
}  // namespace

// An entry found as "icomp." or in the file form is opened under the name
// the scan found; its data file is that name without its first character.
TEST(FraskScan, LowerCasePrefixAndFileFormOpenTheNameFound)
{
  FreshLayer();
  TempTree tree;
  WriteEmptyDatabase(tree.Dir(), "Rr");
  RenameDatabase(tree.root, "Rr", "icomp.", "Rr");
  WriteEmptyDatabase(tree.Dir("3"), "Qn");
  RenameDatabase(tree.root + "/3", "Qn", "iCOMP.", "KQKN");
  const std::string out = Register(tree.root);
  EXPECT_EQ(out.find("failed"), std::string::npos) << out;
  EXPECT_EQ(NUM_TOTAL_BASES, 2);
  EXPECT_EQ(Lookup("Rr"), 0);
  EXPECT_EQ(Lookup("Qn"), 1);
  EXPECT_STREQ(TABLE_TOTAL_BASES[1].string, "Qn");
  // the data file is read under the name found too
  EXPECT_EQ(tot_valu(&TABLE_TOTAL_BASES[0], 0), 0);
  EXPECT_NE(TABLE_TOTAL_BASES[0].Fdata, nullptr);
}

TEST(FraskScan, FileFailuresAreNeverRegistered)
{
  // the material Q: 462 x 64 positions, one block
  struct
  {
    const char *what;
    Bytes index;
    int64_t data_size;  // -1: no data file
    const char *line;
  } cases[] = {
      {"bad signature", {0xCA, 0x7F, 0x0B, 0xAB, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0, "DATA failed"},
      {"header cut short", {0xCA, 0x7F, 0x0B, 0xAA, 0, 0, 1}, 0, "DATA failed"},
      {"count beyond the file", IndexFile({0, 0}), 0, "DATA failed"},
      {"too few offsets for the material", IndexFile({0}), 0, "DATA failed"},
      {"block past the data file's end", IndexFile({0, 100}), 99, "DATA failed"},
      {"block larger than the block buffer", IndexFile({0, 1048577}), 1048577, "DATA failed"},
      {"no data file", IndexFile({0, 0}), -1, "STAT failed"},
  };
  cases[2].index[12] = 3;  // says three offsets, holds two
  for (auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    FreshLayer();
    TempTree tree;
    WriteFile(tree.Dir() + "/iCOMP.Q", c.index);
    if (c.data_size >= 0)
      WriteSparseFile(tree.root + "/COMP.Q", (uint64)c.data_size);
    WriteEmptyDatabase(tree.Dir("5"), "Q");  // a good file of the same material
    const std::string out = Register(tree.root);
    const std::string failed_path = tree.root + (c.data_size >= 0 ? "/iCOMP.Q" : "/COMP.Q");
    EXPECT_NE(out.find("info string Register FraskTotalBase #0 Q\n" + std::string(c.line) + " " + failed_path + "\n"),
              std::string::npos)
        << out;
    // the good one gets the record number the failed one did not keep
    EXPECT_EQ(Count(out, "info string Register FraskTotalBase #0 Q\n"), 2u) << out;
    EXPECT_EQ(NUM_TOTAL_BASES, 1);
    EXPECT_EQ(std::string(TABLE_TOTAL_BASES[0].DIR_NOME), tree.root + "/5/");
    EXPECT_EQ(TOT_INDICI, 2u);
  }
}

TEST(FraskScan, NamesThatDoNotFitAreRefused)
{
  FreshLayer();
  TempTree tree;
  const std::string long_name = "Q" + std::string(70, 'x');
  WriteFile(tree.Dir() + "/iCOMP." + long_name, {});
  WriteFile(tree.Dir() + "/iCOMP..hidden", {});  // a name starting with "." is quietly skipped
  const std::string out = Register(tree.root);
  EXPECT_NE(out.find("FOPEN failed " + tree.root + "/iCOMP." + long_name + "\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Register FraskTotalBase"), std::string::npos) << out;
  EXPECT_EQ(NUM_TOTAL_BASES, 0);

  // a setting with no room for its subdirectories is not scanned
  std::string over(FRASK_PATH_SIZE - 2, 'd');
  memcpy(FRASK_TOTAL_DIR, over.c_str(), over.size() + 1);
  EXPECT_EQ(Printed([] { RegisterFraskTotalBases(); }),
            "info string Directory setting too long\n" + Registered(0, "0", 0));
  memset(FRASK_TOTAL_DIR, 'd', FRASK_PATH_SIZE);  // not even terminated
  EXPECT_EQ(Printed([] { RegisterFraskTotalBases(); }),
            "info string Directory setting too long\n" + Registered(0, "0", 0));
  FRASK_TOTAL_DIR[0] = 0;
}

TEST(FraskRegistry, RecordAndAllOrdersOfItsSlots)
{
  FreshLayer();
  TempTree tree;
  WriteEmptyDatabase(tree.Dir(), "QR");
  WriteEmptyDatabase(tree.Dir(), "NNN");
  WriteEmptyDatabase(tree.Dir(), "Pp");
  RenameDatabase(tree.root, "Pp", "iCOMP.", "KPKP");
  Printed([&] {
    EXPECT_EQ(FraskTotal_registro("QR", tree.root.c_str()), 1);
    EXPECT_EQ(FraskTotal_registro("NNN", tree.root.c_str()), 1);
    EXPECT_EQ(FraskTotal_registro("KPKP", tree.root.c_str()), 1);  // the file form of Pp
    EXPECT_EQ(FraskTotal_registro("Pp", tree.root.c_str()), 0);     // already there, no file opened
  });
  const FraskTotalBase &qr = TABLE_TOTAL_BASES[0], &nnn = TABLE_TOTAL_BASES[1], &pp = TABLE_TOTAL_BASES[2];
  EXPECT_STREQ(qr.string, "QR");
  EXPECT_EQ(qr.p[0], dbWQ);
  EXPECT_EQ(qr.p[1], dbWR);
  EXPECT_EQ(qr.m[0] * qr.m[1] * qr.m[2] * qr.m[3], 4096u);
  EXPECT_EQ(qr.pro, 4096u * 462);
  EXPECT_EQ(qr.TYPE, 5);
  EXPECT_EQ(qr.PEDONE, 0);
  EXPECT_EQ(qr.Fdata, nullptr);
  EXPECT_EQ(nnn.m[0], 41664u);
  EXPECT_EQ(nnn.m[1], 1u);
  EXPECT_EQ(nnn.m[2], 1u);
  EXPECT_EQ(pp.PEDONE, 1);
  EXPECT_EQ(pp.pro, 48u * 48 * 1806);
  EXPECT_STREQ(pp.string, "Pp");

  // the list [R, Q, -, -] takes slot 0 from its entry 1 and slot 1 from 0
  const int v = TotalBaseTable[dbWR][dbWQ][0][0];
  EXPECT_EQ(v % 65536, 0);
  EXPECT_EQ((v >> 16) & 3, 1);
  EXPECT_EQ((v >> 18) & 3, 0);
  int orders = 0;
  for (int a = 0; a < 16; a++)
    for (int b = 0; b < 16; b++)
      for (int c = 0; c < 16; c++)
        for (int d = 0; d < 16; d++)
          orders += TotalBaseTable[a][b][c][d] % 65536 == 0;
  EXPECT_EQ(orders, 12);  // 24 orders; the two empty slots make them meet in pairs
  EXPECT_EQ(TotalBaseTable[0][dbWQ][0][dbWR] % 65536, 0);

  FraskTotal_sott("QR");
  EXPECT_EQ(Lookup("QR"), -1);
  EXPECT_EQ(TotalBaseTable[dbWR][0][dbWQ][0], -1);
  EXPECT_EQ(Lookup("NNN"), 1);
}

// Offsets are kept modulo 2^32: each decrease is a wrap, and a block after
// the second one starts 2 x 2^32 bytes further than its entry says.
TEST(FraskRegistry, OffsetWraps)
{
  FreshLayer();
  TempTree tree;
  const std::string name = "QRNN";  // 58212 blocks
  const uint64 blocks = MaterialBlocks(name);
  const uint64 length = 160000;
  std::vector<uint32> offsets;
  for (uint64 i = 0; i <= blocks; i++)
    offsets.push_back((uint32)(i * length));
  WriteFile(tree.Dir() + "/iCOMP." + name, IndexFile(offsets));
  WriteSparseFile(tree.root + "/COMP." + name, blocks * length);
  EXPECT_EQ(Register(tree.root).find("failed"), std::string::npos);
  ASSERT_EQ(Lookup(name.c_str()), 0);
  const FraskTotalBase *tb = &TABLE_TOTAL_BASES[0];
  const uint32 first = (uint32)((1ULL << 32) / length + 1), second = (uint32)((2ULL << 32) / length + 1);
  EXPECT_EQ(tb->supp_indice[0], first);
  EXPECT_EQ(tb->supp_indice[1], second);
  EXPECT_EQ(tb->supp_indice[2], 0xFFFFFFFFu);
  for (uint32 g : {0u, first - 1, first, second - 1, second, (uint32)blocks - 1})
  {
    EXPECT_EQ(FraskTotalBlockStart(tb, g), g * length) << g;
    EXPECT_EQ(FraskTotalBlockLength(tb, g), length) << g;
  }

  // the same offsets against a data file that ends too soon
  FreshLayer();
  WriteSparseFile(tree.root + "/COMP." + name, blocks * length - 1);
  EXPECT_NE(Register(tree.root).find("DATA failed " + tree.root + "/iCOMP." + name), std::string::npos);
  EXPECT_EQ(NUM_TOTAL_BASES, 0);

  // nine wraps do not fit the record
  FreshLayer();
  std::vector<uint32> wrapping;
  for (int i = 0; i < 20; i++)
    wrapping.push_back(i % 2 ? 0 : 1000);
  WriteFile(tree.Dir("3") + "/iCOMP.Q", IndexFile(wrapping));
  WriteSparseFile(tree.root + "/3/COMP.Q", 10ULL << 32);
  EXPECT_NE(Register(tree.root).find("DATA failed " + tree.root + "/3/iCOMP.Q"), std::string::npos);
  EXPECT_EQ(Lookup("Q"), -1);
}

TEST(FraskNames, Conversions)
{
  struct Case
  {
    const char *written, *internal;
  };
  auto expect = [](std::initializer_list<Case> cases, void (*convert)(char *), size_t size) {
    for (auto c : cases)
    {
      char name[64] = {0};
      ASSERT_LT(strlen(c.written), size);
      strcpy(name, c.written);
      convert(name);
      EXPECT_STREQ(name, c.internal) << c.written;
    }
  };
  expect({{"KQKR", "Qr"}, {"KKq", "q"}, {"kqrkbn", "QRbn"}, {"KQRBKP", "QRBp"}, {"KQK", "Q"}, {"KK", ""},
          {"KQK0", "Q0"}},  // only letters change case: "0" is no "P"
         un_windows, FRASK_NAME_SIZE);
  expect({{"kwq", "Q"}, {"kbq", "q"}, {"kwqbr", "Qr"}, {"Kwrwrbn", "RRn"}, {"K", ""}, {"kwp", "P"}},
         un_windows_triple, TRIPLE_NAME_SIZE);
  struct
  {
    const char *in, *canonical;
    int n, simm;
  } canonical[] = {{"rQ", "Qr", 2, 0}, {"qQ", "Qq", 2, 1}, {"Z", "Z", 1, 1}, {"qZQ", "QZq", 3, 1},
                   {"ZZZ", "ZZZ", 3, 1}, {"rqRQ", "QRqr", 4, 1}, {"QR0r", "QR", 2, 0}, {"", "", 0, 1},
                   {"NBnxb", "BNn", 3, 0}};
  for (auto c : canonical)
  {
    char name[64] = {0};
    strcpy(name, c.in);
    uint8 simm = 0;
    EXPECT_EQ(nome_canonico(name, &simm), c.n) << c.in;
    EXPECT_STREQ(name, c.canonical) << c.in;
    EXPECT_EQ(simm, c.simm) << c.in;
  }
  char file_form[] = "KRQKqr";
  uint8 simm = 0;
  EXPECT_EQ(nome_canonico(file_form, &simm), 4);
  EXPECT_EQ(simm, 1);
  EXPECT_STREQ(file_form, "KRQKqr");  // examined in a copy
}

// Exact-value databases: 4 bytes an offset, whole megabytes. Each of four
// materials of three pieces and a pawn holds 64^3 x 48 x 1806 =
// 22724739072 positions, 346752 blocks and so 346753 offsets (all 0: every
// block empty): 1387012 offsets of 4 bytes are 5548048 bytes, 5.29 MB.
TEST(FraskScan, SummaryLineMegabytes)
{
  FreshLayer();
  TempTree tree;
  const uint32 N = 346753;
  for (const char *name : {"QRBP", "QRNP", "QBNP", "RBNP"})
  {
    const std::string index = tree.root + "/iCOMP." + name;
    WriteSparseFile(index, 16 + 4ULL * N);
    WriteAt(index, 0, IndexFile({}));
    WriteAt(index, 12, {(uint8)N, (uint8)(N >> 8), (uint8)(N >> 16), 0});
    WriteFile(tree.root + "/COMP." + name, {});
  }
  const std::string out = RegisterFrom(tree.root);
  EXPECT_NE(out.find("info string 4 FraskTotalBases registered with 1387012 indici 5mb\n"), std::string::npos)
      << out;
}

// The records before stand for 1022 databases registered earlier (index
// files of that many real materials would take hundreds of megabytes):
// two more take records 1022 and 1023, a third is refused and never
// registered.
TEST(FraskRegistry, AtMost1024Databases)
{
  FreshLayer();
  TempTree tree;
  const char *NAMES[] = {"Q", "R", "B"};
  for (const char *name : NAMES)
    WriteEmptyDatabase(tree.root, name);
  NUM_TOTAL_BASES = MAX_TOTAL_BASES - 2;
  const std::string out = RegisterFrom(tree.root);
  EXPECT_EQ(NUM_TOTAL_BASES, MAX_TOTAL_BASES);
  std::set<int> numbers;
  int refused = 0;
  for (const char *name : NAMES)
  {
    const int n = FraskTotal_scop(name);
    if (n == -1)
    {
      refused++;
      EXPECT_NE(out.find(std::string("/iCOMP.") + name + "\n"), std::string::npos) << out;
    }
    else
      numbers.insert(n);
  }
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(numbers, (std::set<int>{MAX_TOTAL_BASES - 2, MAX_TOTAL_BASES - 1}));
  EXPECT_NE(out.find("info string 1024 FraskTotalBases registered with 4 indici 0mb\n"), std::string::npos) << out;
}

// A start-up after a registration and a load empties both registries:
// neither the materials registered nor any order of their slots is found.
TEST(FraskStartUp, EmptiesWhatWasRegistered)
{
  FreshLayer();
  TempTree tree;
  WriteEmptyDatabase(tree.root, "QR");
  WriteFile(tree.root + "/TRIPLE.Qr", {TRIPLE_WIN, 0, 0});
  RegisterFrom(tree.root);
  LoadFrom(tree.root);
  ASSERT_EQ(FraskTotal_scop("QR"), 0);
  ASSERT_NE(cog_triple("Qr"), nullptr);
  Printed([] { total_iniz(); });
  EXPECT_EQ(NUM_TOTAL_BASES, 0);
  EXPECT_EQ(NUM_TRIPLE_BASES, 0);
  EXPECT_EQ(TOT_INDICI, 0u);
  EXPECT_EQ(FraskTotal_scop("QR"), -1);
  EXPECT_EQ(TotalBaseTable[dbWR][dbWQ][0][0], -1);
  EXPECT_EQ(TotalBaseTable[0][dbWQ][0][dbWR], -1);
  EXPECT_EQ(cog_triple("Qr"), nullptr);
  EXPECT_EQ(TRIPLE_BASE_TABLE[dbBR][dbWQ][0][0], -1);
}

// The record filler takes only the next record: none past the table's
// last (the registry entry would name a record the table does not hold),
// and no registered one (its material's entries would lead to another
// material's slots and sizes, over the offsets of its own files).
TEST(FraskRegistry, RecordFillerTakesOnlyTheNextRecord)
{
  FreshLayer();
  TempTree tree;
  NUM_TOTAL_BASES = MAX_TOTAL_BASES;
  char name[FRASK_NAME_SIZE] = "N";
  EXPECT_EQ(Printed([&] { FraskTotal_add(&TABLE_TOTAL_BASES[NUM_TOTAL_BASES], name, tree.root.c_str()); }), "");
  EXPECT_EQ(NUM_TOTAL_BASES, MAX_TOTAL_BASES);
  EXPECT_EQ(FraskTotal_scop("N"), -1);
  NUM_TOTAL_BASES = 0;

  WriteConstantDatabase(tree.root, "Q", 1);
  Printed([&] { ASSERT_EQ(FraskTotal_registro("Q", tree.root.c_str()), 1); });
  for (FraskTotalBase *record : {&TABLE_TOTAL_BASES[0], &TABLE_TOTAL_BASES[2]})
  {
    char rook[FRASK_NAME_SIZE] = "R";
    EXPECT_EQ(Printed([&] { FraskTotal_add(record, rook, tree.root.c_str()); }), "") << record - TABLE_TOTAL_BASES;
  }
  EXPECT_EQ(NUM_TOTAL_BASES, 1);
  EXPECT_EQ(FraskTotal_scop("R"), -1);
  ASSERT_EQ(FraskTotal_scop("Q"), 0);
  EXPECT_STREQ(TABLE_TOTAL_BASES[0].string, "Q");
  EXPECT_EQ(tot_valu(&TABLE_TOTAL_BASES[0], 100), 1);
}

// A file-form name that converts twice ("KKkq": "kq", then "Q") can never
// take over the registry entry of what its second conversion gives.
TEST(FraskNames, NameConvertedOnceOnly)
{
  FreshLayer();
  TempTree tree;
  WriteEmptyDatabase(tree.root, "Q");
  Printed([&] { ASSERT_EQ(FraskTotal_registro("Q", tree.root.c_str()), 1); });
  const int q = TotalBaseTable[dbWQ][0][0][0];
  std::string out = Printed([&] {
    char name[FRASK_NAME_SIZE] = "KKkq";
    FraskTotal_add(&TABLE_TOTAL_BASES[NUM_TOTAL_BASES], name, tree.root.c_str());
    EXPECT_EQ(FraskTotal_registro("KKkq", tree.root.c_str()), 0);
  });
  EXPECT_EQ(TotalBaseTable[dbWQ][0][0][0], q) << out;
  EXPECT_EQ(FraskTotal_scop("Q"), 0);
}
