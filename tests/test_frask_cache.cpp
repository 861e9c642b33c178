// Block cache of the exact-value databases: its sizes (cut to the machine's
// memory), the four ways and the choice of the way to refill, block groups,
// raw blocks, files past 4 GB, the limit on open data files, and the faults
// that must read as "not known".
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "frask_files.h"

namespace
{
const uint64 EMPTY_KEY = 0xFFFFFFFF;

// Values that tell every 4096 positions apart, blocks included: a probe
// of the wrong block or of the wrong half of one reads another value.
uint8 Marked(uint64 position) { return (uint8)(1 + (position / 4096 * 37 + position / 65536) % 250); }

Bytes MarkedValues(const std::string &name)
{
  Bytes values(MaterialPositions(name));
  for (size_t i = 0; i < values.size(); i++)
    values[i] = Marked(i);
  return values;
}

FraskTotalBase *Base(const char *name)
{
  const int n = FraskTotal_scop(name);
  EXPECT_GE(n, 0) << name;
  return n < 0 ? nullptr : &TABLE_TOTAL_BASES[n];
}

uint64 Key(const FraskTotalBase *tb, uint64 position) { return ((uint64)tb->num << 32) + (position >> 16); }

// The way whose slot holds the key, or -1.
int WayHolding(uint64 key)
{
  int found = -1;
  for (int w = 0; w < TB_CACHE_WAYS; w++)
    for (uint64 i = 0; i < TB_CACHE_COUNT; i++)
      if (CACHE_INFO[w][i] == key)
      {
        EXPECT_EQ(found, -1) << "key held twice";
        found = w;
      }
  return found;
}

// One probe of a block that misses: the count of misses after it and the
// way the miss refills.
struct Refill
{
  int db;         // 0 QR, 1 Bn
  uint64 block;   // z, the position >> 16
  uint32 miss;    // c, the miss count after the probe
  int way;
};

// Each probe misses once, puts its block into the way the miss count
// chooses, and a probe of another position of the block is then a hit on
// that very block.
void ExpectRefills(FraskTotalBase *const bases[2], std::initializer_list<Refill> rows)
{
  for (const Refill &r : rows)
  {
    FraskTotalBase *tb = bases[r.db];
    const uint64 position = r.block * 65536 + 100;
    SCOPED_TRACE(std::string(tb->string) + " block " + std::to_string(r.block));
    ASSERT_EQ(tot_valu(tb, position), Marked(position));
    EXPECT_EQ(espul_conto, r.miss);
    EXPECT_EQ(WayHolding(Key(tb, position)), r.way);
    const uint64 other = r.block * 65536 + 50;  // below position, in the same block
    const unsigned char *block = scopPILA(tb, other);
    EXPECT_EQ(espul_conto, r.miss) << "the block was read again";
    ASSERT_GE(WayHolding(Key(tb, position)), 0);
    EXPECT_EQ(tot_valu(tb, other), Marked(other));
    for (uint64 i = 0; i < TB_CACHE_COUNT; i++)
      if (CACHE_INFO[r.way][i] == Key(tb, position))
      {
        EXPECT_EQ((const void *)TotalBaseCache[r.way][i], (const void *)block);
      }
  }
}
}  // namespace

TEST(FraskCache, SizesAndTheSizeLine)
{
  EnsureTables();
  EXPECT_EQ(Printed([] { total_iniz(); }), "TotalBaseCache is 1mb + (1mb)\n");
  EXPECT_EQ(TB_CACHE_COUNT, 4u);
  EXPECT_NE(BLOCCO, nullptr);
  struct
  {
    uint64 mb, P;
  } cases[] = {{1, 1}, {3, 2}, {1029, 1024}, {0, 1}, {1ULL << 31, 1}, {~0ULL, 1}, {(1ULL << 32) + 2, 1}, {2, 2}};
  for (auto c : cases)
  {
    SCOPED_TRACE(c.mb);
    EXPECT_EQ(Printed([&] { SetTotalBaseCache(c.mb); }),
              "TotalBaseCache is " + std::to_string(c.P) + "mb + (1mb)\n");
    ASSERT_EQ(TB_CACHE_COUNT, 4 * c.P);
    for (int w = 0; w < TB_CACHE_WAYS; w++)
      for (uint64 i = 0; i < TB_CACHE_COUNT; i++)
      {
        ASSERT_EQ(CACHE_INFO[w][i], EMPTY_KEY);
        ASSERT_EQ(TotalBaseCache[w][i], nullptr);
      }
  }
}

// Where a miss puts its block, from the rule: the way to refill is
// (c + c/2 + c/4 + ... + c/2^15) & 3 for the c-th miss (32-bit). Ways for
// c = 1 to 8: 1 (1), 3 (2+1), 0 (3+1), 3 (4+2+1), 0 (5+2+1), 2 (6+3+1),
// 3 (7+3+1), 3 (8+4+2+1); c = 65536: 65536 + 32768 + ... + 2 = 131070, way 2;
// c = 2^32 wraps to 0, way 0. A block put into a way's slot puts out the
// block that slot held: with 4 slots a way, way 3 places block z of database
// n at (187z + 773n) & 3, so Bn block 6 (1122 + 773 = 1895, slot 3) puts out
// QR block 1 (187, slot 3). Positions 0 and 65535 share a block; a block
// group is read by its own blocks. The blocks are freed when the cache is
// sized again (the sanitizer build reports any that is not).
TEST(FraskCache, FourWaysRefillsAndValues)
{
  FreshLayer();
  TempTree tree;
  WriteExactDatabase(tree.Dir(), "QR", MarkedValues("QR"));  // database 0
  WriteExactDatabase(tree.Dir("3"), "Bn", MarkedValues("Bn"), FRASK_GROUP_POSITIONS);  // 1
  RegisterFrom(tree.root);
  FraskTotalBase *qr = Base("QR"), *bn = Base("Bn");
  ASSERT_TRUE(qr && bn);
  ASSERT_EQ(qr->num, 0);
  ASSERT_EQ(bn->num, 1);
  ASSERT_EQ(bn->BLOCCO_pro, (uint32)FRASK_GROUP_POSITIONS);
  FraskTotalBase *const bases[2] = {qr, bn};

  // the start-up cache: 4 slots a way
  ASSERT_EQ(TB_CACHE_COUNT, 4u);
  ExpectRefills(bases, {{0, 0, 1, 1}});
  EXPECT_EQ(scopPILA(qr, 65535), TotalBaseCache[1][0]);  // a hit: no miss counted
  EXPECT_EQ(espul_conto, 1u);
  ExpectRefills(bases, {{0, 1, 2, 3}, {1, 0, 3, 0}, {0, 4, 4, 3}, {0, 5, 5, 0}, {1, 2, 6, 2}});
  ExpectRefills(bases, {{1, 6, 7, 3}});
  EXPECT_EQ(WayHolding(Key(qr, 1 * 65536)), -1);  // put out by Bn block 6
  ExpectRefills(bases, {{0, 1, 8, 3}});           // and read again into its slot
  EXPECT_EQ(WayHolding(Key(bn, 6 * 65536)), -1);

  // 256 slots a way
  Printed([] { SetTotalBaseCache(64); });
  ASSERT_EQ(TB_CACHE_COUNT, 256u);
  espul_conto = 0;
  ExpectRefills(bases, {{0, 28, 1, 1}, {1, 13, 2, 3}, {0, 20, 3, 0}, {1, 20, 4, 3}, {1, 27, 5, 0}, {0, 17, 6, 2}});
  espul_conto = 65535;
  ExpectRefills(bases, {{1, 9, 65536, 2}});
  espul_conto = 0xFFFFFFFF;
  ExpectRefills(bases, {{0, 11, 0, 0}});

  // every value right over a long random run, block groups included
  std::mt19937 rng(5);
  for (int i = 0; i < 400; i++)
  {
    FraskTotalBase *tb = rng() % 2 ? qr : bn;
    const uint64 position = i % 50 == 0 ? tb->pro - 1 : rng() % tb->pro;
    ASSERT_EQ(tot_valu(tb, position), Marked(position)) << tb->string << " " << position;
  }
  // beyond the last position nothing is read
  const uint32 misses = espul_conto;
  EXPECT_EQ(tot_valu(qr, qr->pro), 0);
  EXPECT_EQ(espul_conto, misses);
  Printed([] { SetTotalBaseCache(2); });
  EXPECT_EQ(WayHolding(Key(qr, 0)), -1);
}

// A king pair that starts inside a block and ends in the next loads both.
TEST(FraskCache, KingPairAcrossTwoBlocks)
{
  FreshLayer();
  TempTree tree;
  WriteExactDatabase(tree.Dir(), "P", MarkedValues("P"));
  RegisterFrom(tree.root);
  FraskTotalBase *p = Base("P");
  ASSERT_TRUE(p);
  ASSERT_EQ(p->PawnMult, 48u);
  re_fetta(p, 1365);  // positions 65520 to 65567
  EXPECT_EQ(espul_conto, 2u);
  EXPECT_NE(WayHolding(Key(p, 65520)), -1);
  EXPECT_NE(WayHolding(Key(p, 65567)), -1);
  re_fetta(p, 1806);  // no such king pair
  EXPECT_EQ(espul_conto, 2u);
}

// Each fault reads as "not known", leaves no key behind and harms no other
// block; once the files are right again the same probe reads the value.
TEST(FraskCache, FaultsReadAsNotKnown)
{
  struct Case
  {
    const char *what;
    uint32 block_positions;
    std::function<void(const std::string &data, const Bytes &good)> spoil;
  } cases[] = {
      {"data file gone", 65536, [](const std::string &data, const Bytes &) { remove(data.c_str()); }},
      {"data file cut short", 65536,
       [](const std::string &data, const Bytes &good) { EXPECT_EQ(truncate(data.c_str(), (off_t)good.size() - 10), 0); }},
      {"primary index outside the block", 65536,
       [](const std::string &data, const Bytes &) { WriteAt(data, 0, {0xff, 0xff, 0xff, 0x7f}); }},
      {"Huffman stream longer than the block", 65536,
       [](const std::string &data, const Bytes &) { WriteAt(data, 4, {0xff, 0xff, 0xff, 0x7f}); }},
      {"block of a group outside the group", FRASK_GROUP_POSITIONS,
       [](const std::string &data, const Bytes &) { WriteAt(data, 4, {0xff, 0xff, 0, 0}); }},
      {"block of a group starting past the group", FRASK_GROUP_POSITIONS,
       [](const std::string &data, const Bytes &) { WriteAt(data, 0, {0xff, 0xff, 0xff, 0xff}); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    FreshLayer();
    TempTree tree;
    WriteExactDatabase(tree.Dir(), "Q", MarkedValues("Q"), c.block_positions);
    WriteExactDatabase(tree.Dir(), "q", MarkedValues("q"));
    RegisterFrom(tree.root);
    FraskTotalBase *tb = Base("Q"), *other = Base("q");
    ASSERT_TRUE(tb && other);
    const std::string data = tree.root + "/COMP.Q";
    uint8 *bytes;
    uint64 length;
    ASSERT_TRUE(FraskReadFile(data.c_str(), &bytes, &length));
    const Bytes good(bytes, bytes + length);
    free(bytes);

    c.spoil(data, good);
    EXPECT_EQ(tot_valu(tb, 1000), 0);
    EXPECT_EQ(WayHolding(Key(tb, 1000)), -1);
    EXPECT_EQ(tot_valu(other, 1000), Marked(1000));
    EXPECT_EQ(tot_valu(tb, 1001), 0);  // tried again, refused again
    EXPECT_EQ(espul_conto, 3u);

    if (tb->Fdata)  // read the mended file afresh
      fclose(tb->Fdata), tb->Fdata = nullptr;
    WriteFile(data, good);
    EXPECT_EQ(tot_valu(tb, 1000), Marked(1000));
    EXPECT_NE(WayHolding(Key(tb, 1000)), -1);
  }
}

// Blocks start beyond 2^32 and 2^33 bytes into a data file: their 64-bit
// offsets are read right on the 32-bit build too.
TEST(FraskCache, BlocksPastFourGigabytes)
{
  FreshLayer();
  TempTree tree;
  const std::string name = "QRNN";  // 58212 blocks, 160000 bytes apart
  const uint64 blocks = MaterialBlocks(name), length = 160000;
  std::vector<uint32> offsets;
  for (uint64 i = 0; i <= blocks; i++)
    offsets.push_back((uint32)(i * length));
  WriteFile(tree.Dir() + "/iCOMP." + name, IndexFile(offsets));
  const std::string data = tree.root + "/COMP." + name;
  WriteSparseFile(data, blocks * length);
  const uint64 far[] = {(1ULL << 32) / length + 3, (2ULL << 32) / length + 7, blocks - 1};
  for (uint64 g : far)
  {
    Bytes values(65536);
    for (size_t i = 0; i < values.size(); i++)
      values[i] = Marked(g * 65536 + i);
    WriteAt(data, g * length, EncodeBlock(values, 5));
  }
  ASSERT_EQ(RegisterFrom(tree.root).find("failed"), std::string::npos);
  FraskTotalBase *tb = Base(name.c_str());
  ASSERT_TRUE(tb);
  for (uint64 g : far)
    for (uint64 position : {g * 65536, g * 65536 + 40000, std::min(g * 65536 + 65535, tb->pro - 1)})
      EXPECT_EQ(tot_valu(tb, position), Marked(position)) << g;
  EXPECT_EQ(tot_valu(tb, 5 * 65536), 0);  // a block of zero bytes holds nothing
}

// At most 63 data files are open: opening a 64th first closes every one.
TEST(FraskCache, SixtyFourthDataFileClosesTheOthers)
{
  FreshLayer();
  TempTree tree;
  const std::string letters = "QRBNqrbn";
  std::map<std::string, uint8> value;
  for (size_t a = 0; a < letters.size() && value.size() < 64; a++)
    value[letters.substr(a, 1)] = 0;
  for (size_t a = 0; a < letters.size(); a++)
    for (size_t b = a; b < letters.size(); b++)
      value[letters.substr(a, 1) + letters[b]] = 0;
  for (size_t a = 0; a < letters.size() && value.size() < 64; a++)
    for (size_t b = a; b < letters.size() && value.size() < 64; b++)
      value[letters.substr(a, 1) + letters[b] + letters[b]] = 0;
  ASSERT_EQ(value.size(), 64u);
  uint8 next = 3;
  for (auto &[name, v] : value)
  {
    v = next++;
    WriteConstantDatabase(tree.Dir(), name, v);
  }
  RegisterFrom(tree.root);
  ASSERT_EQ(NUM_TOTAL_BASES, 64);
  for (int i = 0; i < 64; i++)
  {
    FraskTotalBase *tb = &TABLE_TOTAL_BASES[i];
    ASSERT_EQ(tot_valu(tb, tb->pro / 2), value[tb->string]) << tb->string;
    int open = 0;
    for (int j = 0; j < 64; j++)
      open += TABLE_TOTAL_BASES[j].Fdata != nullptr;
    EXPECT_EQ(open, i < 63 ? i + 1 : 1) << i;
    EXPECT_EQ(fc, i < 63 ? i + 1 : 1) << i;
  }
  EXPECT_NE(TABLE_TOTAL_BASES[63].Fdata, nullptr);
}

// Databases of raw blocks (type 1): block z is the 65536 bytes at z x 65536
// of the data file, read without decompression. The last block of a file
// may be short; its missing tail, and a block wholly past the end, read as
// "not known" (0).
TEST(FraskCache, RawBlocksAndTheShortLastBlock)
{
  // "P": 1806 x 48 = 86688 positions, two blocks
  struct
  {
    uint64 file_bytes;
    std::vector<uint64> known, unknown;
  } cases[] = {
      {86688, {0, 65535, 65536, 86687}, {}},
      {80000, {0, 65535, 65536, 79999}, {80000, 86687}},
      {65536, {0, 65535}, {65536, 86687}},
      {1000, {0, 999}, {1000, 65535, 65536}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.file_bytes);
    FreshLayer();
    TempTree tree;
    WriteEmptyDatabase(tree.root, "P");
    Bytes raw(c.file_bytes);
    for (uint64 i = 0; i < c.file_bytes; i++)
      raw[i] = (uint8)(1 + i % 251);
    WriteFile(tree.root + "/COMP.P", raw);
    RegisterFrom(tree.root);
    const int n = FraskTotal_scop("P");
    ASSERT_GE(n, 0);
    FraskTotalBase *tb = &TABLE_TOTAL_BASES[n];
    tb->TYPE = 1;
    // the later block first, then the earlier, then the later again from
    // the cache
    for (int pass = 0; pass < 2; pass++)
    {
      for (auto it = c.known.rbegin(); it != c.known.rend(); ++it)
        EXPECT_EQ(tot_valu(tb, *it), (uint8)(1 + *it % 251)) << *it;
      for (uint64 p : c.unknown)
        EXPECT_EQ(tot_valu(tb, p), 0) << p;
    }
  }
}

// The cache is never sized past the machine's memory: the request is cut to
// it first, since an allocation rarely fails before its memory is touched.
TEST(FraskCache, SizeIsCutToTheMachinesMemory)
{
  FreshLayer();
  const uint64 physical = ((uint64)sysconf(_SC_PHYS_PAGES) * (uint64)sysconf(_SC_PAGESIZE)) >> 20;
  uint64 above = 1;
  while (above <= physical)
    above *= 2;
  if (above >= 2 * MAX_TB_CACHE_MB)
    GTEST_SKIP() << "more memory than the cache can number";
  const std::string out = Printed([&] { SetTotalBaseCache(above); });
  uint64 P = 0;
  ASSERT_EQ(sscanf(out.c_str(), "TotalBaseCache is %llumb", (unsigned long long *)&P), 1) << out;
  EXPECT_LE(P, physical);
  EXPECT_GT(2 * P, physical > 0 ? physical : 1);
  EXPECT_EQ(TB_CACHE_COUNT, 4 * P);
  Printed([] { SetTotalBaseCache(1); });
}
