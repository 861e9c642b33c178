// Win/draw/loss tables: loading and checking the files, two-valued tables,
// the limit of 1024 tables and the summary line, the block index and run
// records, and probes of positions against a solved ending.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "frask_files.h"
#include "kqk_solver.h"

namespace
{
using namespace kqk;

const uint8 IDENTITY_CODES[4] = {0, TRIPLE_WIN, TRIPLE_DRAW, TRIPLE_LOSS};



// The square order of knights, rooks and queens in a table: the quarter
// a1-d4 in 2 x 2 squares, then its rank mirror, its file mirror and both.
std::vector<int> PieceOrder()
{
  std::vector<int> quarter;
  for (int file : {0, 2})
    for (int rank : {0, 2})
      for (int s : {0, 8, 1, 9})
        quarter.push_back(8 * rank + file + s);
  std::vector<int> order;
  for (int mirror : {0, 56, 7, 63})
    for (int s : quarter)
      order.push_back(s ^ mirror);
  return order;
}

// The value code of every index of one KQK table: the queen on the mover's
// side ("Q") or on the other side ("q"); impossible positions are draws.
std::vector<uint8> KQKCodes(const KQK &solved, bool queen_moves)
{
  const std::vector<int> order = PieceOrder();
  std::vector<uint8> codes;
  for (const auto &pair : KingPairs())
    for (int y = 0; y < 64; y++)
    {
      const int k1 = pair.first, k2 = pair.second, q = order[y];
      const sint8 v = queen_moves ? solved.value[0][k1][k2][q] : solved.value[1][k2][k1][q];
      codes.push_back(v == KQK::ILLEGAL ? (uint8)TRIPLE_DRAW : (uint8)(2 - v));
    }
  return codes;
}

typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

// TRIPLE_VALUE of a FEN position: its flag, and the value in *value
int Probe(const std::string &fen, int *value)
{
  ReadInto(&POS, PLIES, fen);
  POS.tbhits = 0;
  return TRIPLE_VALUE(&POS, value);
}

void WriteSingle(const std::string &path, uint8 code) { WriteFile(path, {code, 0, 0}); }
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

TEST(WinDrawLossTable, SquareOrders)
{
  FreshLayer();
  EXPECT_EQ(nMUNE[0], 0);
  EXPECT_EQ(nMUNE[8], 1);
  EXPECT_EQ(nMUNE[36], 63);
  EXPECT_EQ(alfMUNE[16], 1);
  EXPECT_EQ(alfMUNE[56], 63);
  EXPECT_EQ(nepedMUNE[48], 0);
  EXPECT_EQ(nepedMUNE[15], 47);
  EXPECT_EQ(bipedMUNE[8], 0);
  EXPECT_EQ(BLOCKED_MUNE[47], 39);
  const std::vector<int> order = PieceOrder();
  for (int y = 0; y < 64; y++)
    EXPECT_EQ(ENUMn[y], order[y]);
  for (int y = 0; y < 32; y++)
    EXPECT_TRUE((DARK >> ENUM_ALF[y]) & 1) << y;
}

// The run records of the text: from state 1, a switch with bit 6 set and
// length 4 gives state 3 to positions 0-3; in the next block an exception
// with bit 6 clear and length 2 gives position 0 state 2 and positions 1-2
// state 1; a run of 40 is stored as 0x88 0x01.
TEST(WinDrawLossTable, RunRecords)
{
  FreshLayer();
  TempTree tree;
  Bytes file = {1, 2, 3, 0};
  PutLE32(file, 6);   // two blocks of three bytes
  PutLE32(file, 47);  // positions
  PutLE16(file, 3);
  PutLE16(file, 0);
  PutLE32(file, 0 * 4 + 1);
  PutLE32(file, 4 * 4 + 1);
  for (uint8 b : {0x44, 0x00, 0x00, 0x22, 0x88, 0x01})
    file.push_back(b);
  WriteFile(tree.Dir() + "/TRIPLE.R", file);
  LoadFrom(tree.root);
  const FraskTripleBase *t = cog_triple("R");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->bs, 0);
  EXPECT_EQ(t->index, 3);
  EXPECT_EQ(t->ind[2], 47 * 4);
  EXPECT_EQ(t->ind[3], 47 * 4);
  std::vector<int> expected = {3, 3, 3, 3, 2, 1, 1};
  expected.resize(47, 2);
  for (int i = 0; i < 47; i++)
    EXPECT_EQ(FraskTriple_valu(t, i), expected[i]) << i;
  Bytes record;
  PutRunRecord(record, false, 0, 40);
  EXPECT_EQ(record, (Bytes{0x88, 0x01}));
}

// Every index of a table of many blocks reads back the value written, for
// block counts B that are and are not powers of two. With L = floor(log2 B),
// the search depth is L - 1 and the index has 2^(L+1) entries (last entry
// 2^(L+1) - 1); under 2 blocks, depth -1 and 2 entries. Runs of the given
// length (under 32: one byte a record) put one run in a block of one byte;
// runs of random lengths fill blocks of more bytes.
TEST(WinDrawLossTable, EveryIndexOfAMultiBlockTable)
{
  const uint8 w[4] = {0, 2, 3, 1};  // the states' codes in another order
  uint32 seed = 7;
  struct
  {
    int cnt, block_bytes, run;  // run 0: random lengths
    int blocks, bs, index;
  } cases[] = {
      {40, 64, 0, 1, -1, 1},      {60, 4, 0, 1, -1, 1},       {90, 3, 0, 4, 1, 7},        {700, 5, 0, 1, -1, 1},
      {3000, 8, 0, 1, -1, 1},     {40000, 64, 0, 1, -1, 1},   {6, 1, 3, 2, 0, 3},         {9, 1, 3, 3, 0, 3},
      {15, 1, 3, 5, 1, 7},        {21, 1, 3, 7, 1, 7},        {24, 1, 3, 8, 2, 15},       {27, 1, 3, 9, 2, 15},
      {48, 1, 3, 16, 3, 31},      {51, 1, 3, 17, 3, 31},      {3000, 1, 3, 1000, 8, 1023},
  };
  for (auto c : cases)
  {
    SCOPED_TRACE(std::to_string(c.cnt) + " positions, " + std::to_string(c.blocks) + " blocks");
    std::vector<uint8> codes;
    while ((int)codes.size() < c.cnt)
    {
      seed = seed * 1103515245u + 12345u;
      if (c.run)
      {
        codes.insert(codes.end(), (size_t)c.run, (uint8)(1 + codes.size() / (size_t)c.run % 3));
        continue;
      }
      const int length = (seed >> 16) % 4 == 0 ? 1 + (int)((seed >> 8) % 5000) : 1 + (int)((seed >> 8) % 3);
      codes.insert(codes.end(), (size_t)length, (uint8)(1 + (seed >> 24) % 3));
    }
    codes.resize((size_t)c.cnt);
    FreshLayer();
    TempTree tree;
    const Bytes file = TripleFile(codes, w, c.block_bytes);
    WriteFile(tree.Dir() + "/TRIPLE.Nn", file);  // room for 40000 positions
    LoadFrom(tree.root);
    const FraskTripleBase *t = cog_triple("Nn");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->by / t->prop_ind, c.blocks);
    EXPECT_EQ(t->bs, c.bs);
    EXPECT_EQ(t->index, c.index);
    for (int j = c.blocks; j <= t->index; j++)
      EXPECT_EQ(t->ind[j], c.cnt * 4);
    for (int i = 0; i < c.cnt; i++)
      ASSERT_EQ(FraskTriple_valu(t, i), codes[(size_t)i]) << i;
    EXPECT_EQ(FraskTriple_valu(t, c.cnt), 0);  // beyond the table: not known
  }
}

TEST(WinDrawLossTable, BadFilesAreRefusedAndNeverRegistered)
{
  const std::vector<uint8> codes = {1, 1, 2, 2, 2, 3, 1, 1};
  const Bytes good = TripleFile(codes, IDENTITY_CODES, 1);  // one record a block
  auto with = [&](size_t at, std::initializer_list<uint8> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + (long)at);
    return b;
  };
  const size_t index_at = 16;
  struct
  {
    const char *what;
    Bytes file;
  } cases[] = {
      {"value code 4", with(0, {4})},
      {"value code 0 beside two others", with(2, {0})},
      {"a value code twice", with(1, {1})},
      {"header cut short", Bytes(good.begin(), good.begin() + 10)},
      {"run data cut short", Bytes(good.begin(), good.end() - 1)},
      {"no bytes per block", with(12, {0, 0})},
      {"no block at all", with(4, {0, 0, 0, 0})},
      {"no positions", with(8, {0, 0, 0, 0})},
      {"more positions than an index entry holds", with(8, {0, 0, 0, 0x40})},
      {"first block not at position 0", with(index_at, {1 * 4 + 1})},
      {"blocks out of order", with(index_at + 8, {1 * 4 + 1, 0, 0, 0})},
      {"two blocks starting at one position", with(index_at + 8, {2 * 4 + 1, 0, 0, 0})},
      {"a block starting beyond the table", with(index_at + 8, {9 * 4 + 1, 0, 0, 0})},
      {"starting state of no value code", with(index_at, {0})},
  };
  ASSERT_EQ(good[4], 3);  // three blocks
  for (auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    FreshLayer();
    TempTree tree;
    WriteFile(tree.Dir() + "/TRIPLE.Q", c.file);
    const std::string bad_only = LoadFrom(tree.root);
    EXPECT_TRUE(Contains(bad_only, "No file " + tree.root + "/TRIPLE.Q\n")) << bad_only;
    EXPECT_EQ(NUM_TRIPLE_BASES, 0);
    EXPECT_EQ(cog_triple("Q"), nullptr);
    int v;
    WriteSingle(tree.root + "/TRIPLE.K", TRIPLE_DRAW);
    EXPECT_EQ(Probe("8/8/8/3k4/8/8/1Q6/4K3 w - - 0 1", &v), 0);  // a refused table is not known
    // a good file of the same material met later is taken
    WriteFile(tree.Dir("2") + "/TRIPLE.Q", good);
    LoadFrom(tree.root);
    EXPECT_EQ(NUM_TRIPLE_BASES, 2);
    const FraskTripleBase *t = cog_triple("Q");
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < (int)codes.size(); i++)
      EXPECT_EQ(FraskTriple_valu(t, i), codes[(size_t)i]);
  }
}

TEST(WinDrawLossTable, NamesAndMaterialsThatDoNotFit)
{
  FreshLayer();
  TempTree tree;
  const Bytes good = TripleFile({1, 2, 3}, IDENTITY_CODES, 4);
  WriteFile(tree.Dir() + "/TRIPLE.kwq12345", good);  // longer than seven characters
  WriteFile(tree.Dir() + "/TRIPLE.QRNB", good);      // more positions than a table can number
  const std::string out = LoadFrom(tree.root);
  EXPECT_TRUE(Contains(out, "No file " + tree.root + "/TRIPLE.kwq12345\n")) << out;
  EXPECT_TRUE(Contains(out, "No file " + tree.root + "/TRIPLE.QRNB\n")) << out;
  EXPECT_EQ(NUM_TRIPLE_BASES, 0);
  std::string over(FRASK_PATH_SIZE - 2, 'd');
  memcpy(FRASK_TRIPLE_DIR, over.c_str(), over.size() + 1);
  EXPECT_EQ(Printed([] { LoadFraskTripleBases(); }),
            "info string Directory setting too long\ninfo string 0 FraskTripleBases (1mb): 0 data 0+0 indici\n");
  FRASK_TRIPLE_DIR[0] = 0;
}

TEST(WinDrawLossTable, LoadsRegistryAndReload)
{
  FreshLayer();
  TempTree tree;
  WriteSingle(tree.Dir() + "/TRIPLE.K", TRIPLE_DRAW);
  WriteSingle(tree.Dir() + "/TRIPLE.kwr", TRIPLE_WIN);
  WriteSingle(tree.Dir("2") + "/TRIPLE.R", TRIPLE_DRAW);  // the same material again: loaded later, it wins
  WriteSingle(tree.Dir("2") + "/triple.Q", TRIPLE_WIN);   // opened under the name found
  WriteSingle(tree.Dir("3") + "/TRIPLE", TRIPLE_WIN);     // no dot: skipped
  WriteFile(tree.Dir("5") + "/TRIPLE.Qr", TripleFile(std::vector<uint8>(1000, 2), IDENTITY_CODES, 16));
  const std::string out = LoadFrom(tree.root);
  const std::string summary = "info string 5 FraskTripleBases (1mb): 16 data 2+1 indici\n";
  EXPECT_FALSE(Contains(out, "No file")) << out;
  ASSERT_NE(cog_triple("Q"), nullptr);
  EXPECT_EQ(cog_triple("Q")->w[1], TRIPLE_WIN);
  EXPECT_TRUE(Contains(out, "info string Reading directory " + tree.root + "/Z\ninfo string Directory " +
                                tree.root + "/Z not found\n" + summary))
      << out;
  EXPECT_EQ(NUM_TRIPLE_BASES, 5);
  const FraskTripleBase *r = cog_triple("R");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->w[1], TRIPLE_DRAW);  // the one in the subdirectory, loaded last
  EXPECT_EQ(r->data, nullptr);
  EXPECT_EQ(r->ind, nullptr);
  EXPECT_NE(cog_triple(""), nullptr);  // the bare kings
  EXPECT_EQ(cog_triple("0"), &TABLE_TRIPLE_BASES[0]);
  EXPECT_EQ(cog_triple("9"), nullptr);
  // the six orders of slots 0 to 2
  const int v = TRIPLE_BASE_TABLE[dbBR][dbWQ][0][0];
  EXPECT_EQ(v % 65536, cog_triple("Qr") - TABLE_TRIPLE_BASES);
  EXPECT_EQ((v >> 16) & 3, 1);
  // a reload releases the tables and counts afresh
  EXPECT_TRUE(Contains(LoadFrom(tree.root), summary));
  EXPECT_EQ(NUM_TRIPLE_BASES, 5);
  Printed([] { CleanupTriple(); });
  EXPECT_EQ(NUM_TRIPLE_BASES, 0);
  EXPECT_EQ(cog_triple("Qr"), nullptr);
  EXPECT_EQ(Printed([] { triple_statistica(); }), "info string 0 FraskTripleBases (1mb): 0 data 0+0 indici\n");
}

TEST(WinDrawLossTable, ProbeRules)
{
  FreshLayer();
  TempTree tree;
  WriteSingle(tree.Dir() + "/TRIPLE.r", TRIPLE_LOSS);  // the lone king against a rook loses
  WriteSingle(tree.root + "/TRIPLE.R", TRIPLE_DRAW);    // a rook against the lone king only draws
  WriteSingle(tree.root + "/TRIPLE.RRn", TRIPLE_WIN);
  WriteSingle(tree.root + "/TRIPLE.K", TRIPLE_DRAW);
  LoadFrom(tree.root);
  int v;
  // in check with three men: no answer to the check is searched
  EXPECT_EQ(Probe("4k3/8/8/8/8/8/8/K3R3 b - - 0 1", &v), 1);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(POS.tbhits, 1u);
  // in check with five men: the answers decide, and each reads its table
  EXPECT_EQ(Probe("1n2k3/8/8/8/8/8/7R/K3R3 b - - 0 1", &v), 1);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(POS.tbhits, 4u);  // Kd8, Kf8, Kd7, Kf7
  // a winning capture decides without reading the position's own table
  // (there is none for two rooks)
  EXPECT_EQ(Probe("4k3/8/8/8/8/8/8/KR2r3 w - - 0 1", &v), 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(POS.tbhits, 1u);
  // a capture to the bare kings beats the stored loss
  EXPECT_EQ(Probe("4k3/8/8/8/8/8/8/Kr6 w - - 0 1", &v), 1);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(POS.tbhits, 2u);
  // castling rights, an en-passant square, and a material without a table
  EXPECT_EQ(Probe("4k2r/8/8/8/8/8/8/K7 b k - 0 1", &v), 0);
  EXPECT_EQ(Probe("4k3/8/8/3pP3/8/8/8/K7 w - d6 0 1", &v), 0);
  EXPECT_EQ(Probe("4k3/8/8/8/8/8/8/KB6 w - - 0 1", &v), 0);
  EXPECT_EQ(Probe("4k3/8/8/8/8/8/PPPPP3/K7 w - - 0 1", &v), 0);
  EXPECT_EQ(POS.tbhits, 0u);
}

// A solved ending stored as two tables of many blocks: every position of
// king and queen against king, with either side to move, probes to the
// solver's value, so symmetric positions do as well.
TEST(WinDrawLossTable, KingAndQueenAgainstKingAgreesWithTheSolver)
{
  FreshLayer();
  const KQK *solved = &Solved();
  TempTree tree;
  WriteSingle(tree.Dir() + "/TRIPLE.K", TRIPLE_DRAW);
  WriteFile(tree.Dir("3") + "/TRIPLE.kwq", TripleFile(KQKCodes(*solved, true), IDENTITY_CODES, 64));
  const uint8 w[4] = {0, TRIPLE_LOSS, TRIPLE_WIN, TRIPLE_DRAW};
  WriteFile(tree.Dir("Z") + "/TRIPLE.kbq", TripleFile(KQKCodes(*solved, false), w, 100));
  const std::string out = LoadFrom(tree.root);
  ASSERT_EQ(NUM_TRIPLE_BASES, 3) << out;
  for (const char *name : {"Q", "q"})
    ASSERT_GT(cog_triple(name)->by / cog_triple(name)->prop_ind, 20) << name;

  int positions = 0, wrong = 0;
  for (int wK = 0; wK < 64; wK++)
    for (int bK = 0; bK < 64; bK++)
      for (int q = 0; q < 64; q++)
        for (int white_queen = 0; white_queen < 2; white_queen++)
          for (int wtm = 0; wtm < 2; wtm++)
          {
            // the queen's side S, its king and the lone king L
            const int S = white_queen ? wK : bK, L = white_queen ? bK : wK;
            const int mover = wtm == white_queen ? 0 : 1;
            const sint8 expected = solved->value[mover][S][L][q];
            if (expected == KQK::ILLEGAL || (!white_queen && (wK + bK + q) % 5))
              continue;
            int v;
            const std::string fen = Fen(wK, bK, q, white_queen ? 'Q' : 'q', wtm);
            ASSERT_EQ(Probe(fen, &v), 1) << fen;
            positions++;
            if (v != expected && ++wrong <= 10)
              ADD_FAILURE() << fen << ": " << v << ", solved " << (int)expected;
          }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(positions, 400000);
}

// Win/draw/loss tables: tables / 256 + (run data + 4 bytes an allocated
// index entry) in whole megabytes + 1. Three tables of 3 MB less 2 KB of run
// data and 512 + 256 + 128 index entries (3.5 KB) make 0 + 3 + 1.
TEST(WinDrawLossTable, SummaryLineMegabytes)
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
TEST(WinDrawLossTable, AtMost1024Tables)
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

// The record filler takes only the record its registry entry names and a
// probe can read: not a loaded one (it is no longer the next), none past the
// last, and no record whose run data a reload released (its probe would
// read a null block index).
TEST(WinDrawLossTable, RecordFillerTakesOnlyARecordAProbeCanRead)
{
  FreshLayer();
  TempTree tree;
  frask_triple_utilita(&TABLE_TRIPLE_BASES[0], "R");  // a fresh record, as the helper is meant
  EXPECT_EQ(cog_triple("R"), &TABLE_TRIPLE_BASES[0]);
  FreshLayer();
  WriteFile(tree.root + "/TRIPLE.Q", TripleFile({1, 2, 3, 1}, IDENTITY_CODES, 2));
  LoadFrom(tree.root);
  ASSERT_EQ(cog_triple("Q"), &TABLE_TRIPLE_BASES[0]);
  frask_triple_utilita(&TABLE_TRIPLE_BASES[0], "R");  // loaded, and one table registered
  EXPECT_EQ(cog_triple("R"), nullptr);
  EXPECT_EQ(cog_triple("Q"), &TABLE_TRIPLE_BASES[0]);
  EXPECT_STREQ(TABLE_TRIPLE_BASES[0].nome, "Q");
  EXPECT_EQ(FraskTriple_valu(&TABLE_TRIPLE_BASES[0], 2), TRIPLE_LOSS);
  CleanupTriple();  // a reload releases the run data
  frask_triple_utilita(&TABLE_TRIPLE_BASES[0], "Q");
  EXPECT_EQ(cog_triple("Q"), nullptr);
  // the table full: the record at the count stands one past its last (a
  // record of a larger table here, so that nothing else would refuse it)
  std::vector<FraskTripleBase> larger(MAX_TRIPLE_BASES + 1);
  FraskTripleBase *const table = TABLE_TRIPLE_BASES;
  TABLE_TRIPLE_BASES = larger.data();
  NUM_TRIPLE_BASES = MAX_TRIPLE_BASES;
  frask_triple_utilita(&TABLE_TRIPLE_BASES[NUM_TRIPLE_BASES], "B");
  TABLE_TRIPLE_BASES = table;
  NUM_TRIPLE_BASES = 0;
  EXPECT_EQ(TRIPLE_BASE_TABLE[dbWB][0][0][0], -1);
  EXPECT_STREQ(larger[MAX_TRIPLE_BASES].nome, "");
}

// Twelve spellings of one material (four internal, two colour-marked, each
// under both prefixes): each one loaded takes over the registry from the one
// before, which gives its memory back, so only the registered table holds
// any. A damaged file of the material met last takes nothing over.
TEST(WinDrawLossTable, ALaterTableOfItsMaterialGivesItsMemoryBack)
{
  FreshLayer();
  TempTree tree;
  std::vector<uint8> codes(462 * 64);  // the material Q
  for (size_t i = 0; i < codes.size(); i++)
    codes[i] = (uint8)(1 + i / 7 % 3);
  const Bytes file = TripleFile(codes, IDENTITY_CODES, 64);
  for (const char *prefix : {"TRIPLE.", "triple."})
    for (const char *name : {"Q", "Q0", "Q00", "Q000", "kwq", "Kwq"})
      WriteFile(tree.root + "/" + prefix + name, file);
  WriteFile(tree.Dir("Z") + "/TRIPLE.Q", Bytes(file.begin(), file.end() - 1));
  const std::string out = LoadFrom(tree.root);
  ASSERT_EQ(NUM_TRIPLE_BASES, 12) << out;
  const FraskTripleBase *q = cog_triple("Q");
  ASSERT_NE(q, nullptr);
  for (int i = 0; i < NUM_TRIPLE_BASES; i++)
  {
    const FraskTripleBase *t = &TABLE_TRIPLE_BASES[i];
    EXPECT_EQ(t->data != nullptr, t == q) << i;
    EXPECT_EQ(t->ind != nullptr, t == q) << i;
    EXPECT_EQ(cog_triple(std::to_string(i).c_str()), t == q ? q : nullptr) << i;
  }
  for (size_t i = 0; i < codes.size(); i++)
    ASSERT_EQ(FraskTriple_valu(q, (int)i), codes[i]) << i;
}

// A two-valued table whose unused third code is 0, or repeats one of the
// two, loads; a read that reaches the third state (which only a damaged
// table does) is not known, and so is the probe that makes it.
TEST(WinDrawLossTable, TwoValuedTablesLoadAndTheirThirdStateIsNotKnown)
{
  Bytes sound, damaged;
  PutRunRecord(sound, false, 0, 5);    // positions 0 to 4: state 2
  PutRunRecord(sound, false, 0, 5);    // then state 1 again
  PutRunRecord(damaged, false, 1, 29568);  // into state 3 from the start
  for (const uint8 third : {(uint8)0, (uint8)TRIPLE_WIN})
  {
    SCOPED_TRACE(third);
    FreshLayer();
    TempTree files;
    WriteFile(files.root + "/TRIPLE.R",
              TableBytes(TRIPLE_WIN, TRIPLE_DRAW, third, 10, (uint16)sound.size(), {0 * 4 + TRIPLE_WIN}, sound));
    WriteFile(files.root + "/TRIPLE.Q", TableBytes(TRIPLE_WIN, TRIPLE_DRAW, third, 29568, (uint16)damaged.size(),
                                                   {0 * 4 + TRIPLE_WIN}, damaged));
    const std::string out = LoadFrom(files.root);
    EXPECT_EQ(NUM_TRIPLE_BASES, 2) << out;
    const FraskTripleBase *r = cog_triple("R"), *q = cog_triple("Q");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 10; i++)
      EXPECT_EQ(FraskTriple_valu(r, i), i < 5 ? TRIPLE_DRAW : TRIPLE_WIN) << i;
    EXPECT_EQ(FraskTriple_valu(q, 0), 0);
    static typePOS POS;
    static typeDYNAMIC PLIES[MAX_PLY_STACK];
    ReadInto(&POS, PLIES, "8/8/8/3k4/8/8/1Q6/4K3 w - - 0 1");
    int value = 99;
    EXPECT_EQ(TRIPLE_VALUE(&POS, &value), 0);
  }
}
