// The layer's two summary lines with figures past 0 and 1 megabytes, the
// limit of 1024 records of each kind of database, and a start-up that
// empties registries a registration had filled.
#include <gtest/gtest.h>

#include <set>

#include "frask_files.h"

namespace
{


// A table file of `blocks` blocks of `block_bytes` zero bytes of run data
// over the positions of the material, each block starting in state 1.
Bytes TableOfBlocks(uint32 positions, uint32 blocks, uint16 block_bytes)
{
  Bytes file = {TRIPLE_WIN, TRIPLE_DRAW, TRIPLE_LOSS, 0};
  PutLE32(file, blocks * block_bytes);
  PutLE32(file, positions);
  PutLE16(file, block_bytes);
  PutLE16(file, 0);
  for (uint32 j = 0; j < blocks; j++)
    PutLE32(file, (uint32)((uint64)j * positions / blocks) * 4 + TRIPLE_WIN);
  file.resize(file.size() + (size_t)blocks * block_bytes, 0);
  return file;
}

// Material names of one to four men in the order of their letters, White
// men first, identical men next to each other.
std::vector<std::string> MaterialNames()
{
  const std::string LETTERS = "QRBNPZqrbnp";
  std::vector<std::string> names;
  std::function<void(std::string, size_t)> grow = [&](std::string name, size_t from) {
    if (!name.empty())
      names.push_back(name);
    if (name.size() < 4)
      for (size_t i = from; i < LETTERS.size(); i++)
        grow(name + LETTERS[i], i);
  };
  grow("", 0);
  return names;
}
}  // namespace

// Exact-value databases: 4 bytes an offset, whole megabytes. Each of four
// materials of three pieces and a pawn holds 64^3 x 48 x 1806 =
// 22724739072 positions, 346752 blocks and so 346753 offsets (all 0: every
// block empty): 1387012 offsets of 4 bytes are 5548048 bytes, 5.29 MB.
TEST(FraskSummaryLines, ExactValueMegabytes)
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

// Win/draw/loss tables: tables / 256 + (run data + 4 bytes an allocated
// index entry) in whole megabytes + 1. Three tables of 3 MB less 2 KB of run
// data and 512 + 256 + 128 index entries (3.5 KB) make 0 + 3 + 1.
TEST(FraskSummaryLines, WinDrawLossMegabytes)
{
  FreshLayer();
  TempTree tree;
  const uint32 positions = 462 * 64;
  WriteFile(tree.root + "/TRIPLE.Q", TableOfBlocks(positions, 256, 4096));   // 1 MB, index of 512
  WriteFile(tree.root + "/TRIPLE.R", TableOfBlocks(positions, 128, 8192));   // 1 MB, index of 256
  WriteFile(tree.root + "/TRIPLE.N", TableOfBlocks(positions, 64, 16352));   // 1 MB - 2 KB, index of 128
  const std::string out = LoadFrom(tree.root);
  EXPECT_NE(out.find("info string 3 FraskTripleBases (4mb): 3143680 data 896+448 indici\n"), std::string::npos)
      << out;
}

// 1024 win/draw/loss tables load; the 1025th is refused and registers
// nothing. With 1024 tables the first term of the megabytes is 4. A reload
// counts afresh and again stops at 1024.
TEST(FraskRecordLimits, WinDrawLossTables)
{
  FreshLayer();
  TempTree tree;
  const std::vector<std::string> all = MaterialNames();
  ASSERT_GE(all.size(), 1025u);
  const std::vector<std::string> names(all.begin(), all.begin() + 1025);
  for (const std::string &name : names)
    WriteFile(tree.root + "/TRIPLE." + name, {TRIPLE_DRAW, 0, 0});
  for (int load = 0; load < 2; load++)
  {
    SCOPED_TRACE(load);
    const std::string out = LoadFrom(tree.root);
    EXPECT_EQ(NUM_TRIPLE_BASES, MAX_TRIPLE_BASES);
    EXPECT_EQ(Count(out, "No file "), 1u) << out;
    EXPECT_NE(out.find("info string 1024 FraskTripleBases (5mb): 0 data 0+0 indici\n"), std::string::npos);
    std::set<int> numbers;
    std::string missing;
    for (const std::string &name : names)
    {
      const FraskTripleBase *t = cog_triple(name.c_str());
      if (t)
        numbers.insert((int)(t - TABLE_TRIPLE_BASES));
      else
        missing = name;
    }
    EXPECT_EQ(numbers.size(), 1024u);
    EXPECT_LT(*numbers.rbegin(), MAX_TRIPLE_BASES);
    EXPECT_NE(out.find("No file " + tree.root + "/TRIPLE." + missing + "\n"), std::string::npos) << missing;
  }
}

// The records before stand for 1022 databases registered earlier (index
// files of that many real materials would take hundreds of megabytes):
// two more take records 1022 and 1023, a third is refused and never
// registered.
TEST(FraskRecordLimits, ExactValueDatabases)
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

// The two record fillers take only the record their registry entry names
// and a table can hold: none past the last, and no table record whose run
// data a reload released (its probe would read a null block index).
TEST(FraskRecordLimits, RecordFillersRefuseWhatTheyCannotHold)
{
  FreshLayer();
  TempTree tree;
  NUM_TOTAL_BASES = MAX_TOTAL_BASES;
  char name[FRASK_NAME_SIZE] = "N";
  EXPECT_EQ(Printed([&] { FraskTotal_add(&TABLE_TOTAL_BASES[NUM_TOTAL_BASES], name, tree.root.c_str()); }), "");
  EXPECT_EQ(NUM_TOTAL_BASES, MAX_TOTAL_BASES);
  EXPECT_EQ(FraskTotal_scop("N"), -1);

  FreshLayer();
  frask_triple_utilita(&TABLE_TRIPLE_BASES[0], "R");  // a fresh record, as the helper is meant
  EXPECT_EQ(cog_triple("R"), &TABLE_TRIPLE_BASES[0]);
  FreshLayer();
  const uint8 w[4] = {0, TRIPLE_WIN, TRIPLE_DRAW, TRIPLE_LOSS};
  WriteFile(tree.root + "/TRIPLE.Q", TripleFile({1, 2, 3, 1}, w, 2));
  LoadFrom(tree.root);
  ASSERT_NE(cog_triple("Q"), nullptr);
  CleanupTriple();  // a reload releases the run data
  frask_triple_utilita(&TABLE_TRIPLE_BASES[0], "Q");
  EXPECT_EQ(cog_triple("Q"), nullptr);
  NUM_TRIPLE_BASES = MAX_TRIPLE_BASES;
  frask_triple_utilita(&TABLE_TRIPLE_BASES[MAX_TRIPLE_BASES - 1], "B");
  EXPECT_EQ(cog_triple("B"), nullptr);
  NUM_TRIPLE_BASES = 0;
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
