// Piece-square tables and the score-pair helpers.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board_text.h"
#include "fixtures.h"

namespace
{
struct Example
{
  int code;
  const char *square;
  int open, end;
};

class Static : public ::testing::Test
{
protected:
  void SetUp() override { InitStatic(); }
};
}  // namespace

TEST(StaticScorePair, HalvesRoundTripWithSign)
{
  const int halves[] = {-32768, -300, -120, -1, 0, 1, 44, 300, 32767};
  for (int op : halves)
    for (int eg : halves)
    {
      const int32_t p = ScorePair(op, eg);
      EXPECT_EQ(p, (int32_t)((int64_t)op * 65536 + eg)) << op << " " << eg;
      EXPECT_EQ(OpeningOf(p), op) << op << " " << eg;
      EXPECT_EQ(EndgameOf(p), eg) << op << " " << eg;
    }
  // with a negative endgame half the high half reads one less (the borrow)
  EXPECT_EQ(ScorePair(44, -73) >> 16, 43);
  EXPECT_EQ(ScorePair(44, 73) >> 16, 44);
}

TEST(StaticScorePair, PairsAddAsPlainIntegers)
{
  // a sum of pairs (also through the unsigned per-ply field STATIC) splits
  // into the sums of the halves
  const int a[][2] = {{-58, -22}, {44, -73}, {-120, -15}, {9, 5}, {0, 0}};
  uint32_t sum = 0;
  int op = 0, eg = 0;
  for (auto &v : a)
  {
    sum += (uint32_t)ScorePair(v[0], v[1]);
    op += v[0];
    eg += v[1];
  }
  EXPECT_EQ(OpeningOf((int32_t)sum), op);
  EXPECT_EQ(EndgameOf((int32_t)sum), eg);
  EXPECT_EQ(OpeningOf(ScorePair(5, 7) - ScorePair(8, 10)), -3);
  EXPECT_EQ(EndgameOf(ScorePair(5, 7) - ScorePair(8, 10)), -3);
  // a plain integer added to a pair changes only its endgame half
  EXPECT_EQ(OpeningOf(ScorePair(12, 3) - 10), 12);
  EXPECT_EQ(EndgameOf(ScorePair(12, 3) - 10), -7);
}

TEST_F(Static, PartExamples)
{
  const Example cases[] = {
      // White pawn
      {wEnumP, "a2", -23, -7}, {wEnumP, "d2", 2, -13}, {wEnumP, "e4", 4, -12},
      {wEnumP, "d7", 8, -8}, {wEnumP, "a7", -17, -2}, {wEnumP, "a1", 0, 0}, {wEnumP, "a8", 0, 0},
      // White knight
      {wEnumN, "a1", -58, -22}, {wEnumN, "b1", -42, -17}, {wEnumN, "g1", -42, -17},
      {wEnumN, "d4", 20, 8}, {wEnumN, "e5", 26, 10}, {wEnumN, "b8", -21, -10},
      {wEnumN, "a8", -120, -15}, {wEnumN, "h8", -120, -15},
      // White bishop, both codes
      {wEnumBL, "a1", -7, 0}, {wEnumBD, "a1", -7, 0}, {wEnumBL, "h1", -7, 0}, {wEnumBD, "h1", -7, 0},
      {wEnumBL, "b1", -8, -1}, {wEnumBD, "b1", -8, -1}, {wEnumBL, "c1", -11, -2}, {wEnumBD, "c1", -11, -2},
      {wEnumBL, "b2", 3, 1}, {wEnumBD, "b2", 3, 1}, {wEnumBL, "d4", 15, 5}, {wEnumBD, "d4", 15, 5},
      {wEnumBL, "a8", -2, 0}, {wEnumBD, "a8", -2, 0},
      // White rook
      {wEnumR, "a1", -4, 0}, {wEnumR, "a7", -4, 1}, {wEnumR, "d5", 8, 1}, {wEnumR, "h8", -4, -2},
      // White queen
      {wEnumQ, "a1", -16, -15}, {wEnumQ, "d1", -7, -7}, {wEnumQ, "d4", 9, 5}, {wEnumQ, "a8", -11, -15},
      // White king
      {wEnumK, "a1", 44, -73}, {wEnumK, "b1", 49, -50}, {wEnumK, "g1", 49, -50},
      {wEnumK, "e1", -1, -28}, {wEnumK, "e5", -15, 27}, {wEnumK, "a8", 5, -53},
      // Black
      {bEnumP, "e5", -4, 12}, {bEnumP, "a7", 23, 7}, {bEnumK, "e8", 1, 28}, {bEnumK, "g8", -49, 50},
  };
  for (const Example &c : cases)
  {
    const int v = PieceSquareValue[c.code][Square(c.square)];
    EXPECT_EQ(v, ScorePair(c.open, c.end)) << "code " << c.code << " on " << c.square;
  }
}

TEST_F(Static, EmptyRowsAndSharedBishopRows)
{
  for (int s = 0; s < 64; s++)
  {
    EXPECT_EQ(PieceSquareValue[wEnumOcc][s], 0) << s;
    EXPECT_EQ(PieceSquareValue[bEnumOcc][s], 0) << s;
    EXPECT_EQ(PieceSquareValue[wEnumBL][s], PieceSquareValue[wEnumBD][s]) << s;
    EXPECT_EQ(PieceSquareValue[bEnumBL][s], PieceSquareValue[bEnumBD][s]) << s;
  }
}

TEST_F(Static, PawnsOnTheEdgeRanksAreZero)
{
  for (int f = 0; f < 8; f++)
  {
    EXPECT_EQ(PieceSquareValue[wEnumP][f], 0) << f;
    EXPECT_EQ(PieceSquareValue[wEnumP][56 + f], 0) << f;
    EXPECT_EQ(PieceSquareValue[bEnumP][f], 0) << f;
    EXPECT_EQ(PieceSquareValue[bEnumP][56 + f], 0) << f;
  }
}

// Black's rows are White's with the board turned (63 - s) and negated; since
// every White row is symmetric between the a and h files, this is also the
// rank mirror s ^ 56, as the colour-generic board code assumes.
TEST_F(Static, BlackRowsMirrorWhiteRows)
{
  for (int p = wEnumP; p <= wEnumQ; p++)
    for (int s = 0; s < 64; s++)
    {
      EXPECT_EQ(PieceSquareValue[p][s], PieceSquareValue[p][s ^ 7]) << "file symmetry, code " << p << " sq " << s;
      EXPECT_EQ(PieceSquareValue[p + 8][s], -PieceSquareValue[p][63 - s]) << "code " << p << " sq " << s;
    }
}

// The start position's piece-square sum is zero: both armies stand mirrored.
TEST_F(Static, StartPositionSumsToZero)
{
  const int back[8] = {wEnumR, wEnumN, wEnumBD, wEnumQ, wEnumK, wEnumBL, wEnumN, wEnumR};
  uint32_t sum = 0;
  for (int f = 0; f < 8; f++)
  {
    int wb = back[f];
    // the bishops change square colour code on the Black side (c8 light, f8 dark)
    int bb = wb == wEnumBD ? bEnumBL : wb == wEnumBL ? bEnumBD : wb + 8;
    sum += (uint32_t)PieceSquareValue[wb][f] + (uint32_t)PieceSquareValue[wEnumP][8 + f];
    sum += (uint32_t)PieceSquareValue[bb][56 + f] + (uint32_t)PieceSquareValue[bEnumP][48 + f];
  }
  EXPECT_EQ(sum, 0u);
}

TEST_F(Static, InitIsRepeatable)
{
  int copy[16][64];
  std::memcpy(copy, PieceSquareValue, sizeof copy);
  InitStatic();
  EXPECT_EQ(std::memcmp(copy, PieceSquareValue, sizeof copy), 0);
}

// Every White entry against the rule that makes it: each half the sum of a
// file term, a rank term and diagonal terms at the two diagonal distances,
// with the rows of numbers exactly as the rule lists them.
TEST_F(Static, EveryWhiteEntryIsTheSumOfItsTerms)
{
  // by file a...h, by rank 1...8, or by diagonal distance 0...7
  using Row = std::array<int, 8>;
  const Row zero = {0, 0, 0, 0, 0, 0, 0, 0};
  struct Terms
  {
    int code;
    Row fileOp, rankOp, diagOp, fileEg, rankEg, diagEg;
    int firstRankOp;
  };
  const Row queenLine = {-2, 0, 1, 2, 2, 1, 0, -2};
  const Terms rules[] = {
      {wEnumP, {-20, -8, -2, 5, 5, -2, -8, -20}, {0, -3, -2, -1, 1, 2, 3, 0}, zero,
       {-4, -6, -8, -10, -10, -8, -6, -4}, {0, -3, -3, -2, -1, 0, 2, 0}, zero, 0},
      {wEnumN, {-26, -10, 1, 5, 5, 1, -10, -26}, {-32, -10, 6, 15, 21, 19, 10, -11}, zero,
       {-4, -1, 2, 4, 4, 2, -1, -4}, {-10, -5, -2, 1, 3, 5, 2, -3}, {2, 1, 0, -1, -2, -4, -7, -10}, 0},
      {wEnumBL, zero, zero, {10, 5, 1, -3, -5, -7, -8, -12}, zero, zero, {3, 2, 0, 0, -2, -2, -3, -3}, -5},
      {wEnumBD, zero, zero, {10, 5, 1, -3, -5, -7, -8, -12}, zero, zero, {3, 2, 0, 0, -2, -2, -3, -3}, -5},
      {wEnumR, {-4, 0, 4, 8, 8, 4, 0, -4}, zero, zero, zero, {0, 0, 0, 0, 1, 1, 1, -2}, zero, 0},
      {wEnumQ, queenLine, queenLine, {3, 2, 1, 0, -2, -4, -7, -10}, queenLine, queenLine,
       {1, 0, -1, -3, -4, -6, -8, -12}, -5},
      {wEnumK, {40, 45, 15, -5, -5, 15, 45, 40}, {4, 1, -2, -5, -10, -15, -25, -35}, zero,
       {-15, 0, 10, 15, 15, 10, 0, -15}, {-30, -5, 0, 5, 10, 5, 0, -10}, {2, 0, -2, -5, -8, -12, -20, -30}, 0},
  };
  for (const Terms &t : rules)
    for (int s = 0; s < 64; s++)
    {
      const int f = s % 8, r = s / 8;
      const int d1 = std::abs(f - r), d2 = std::abs(f + r - 7);
      int op = t.fileOp[f] + t.rankOp[r] + t.diagOp[d1] + t.diagOp[d2] + (r == 0 ? t.firstRankOp : 0);
      int eg = t.fileEg[f] + t.rankEg[r] + t.diagEg[d1] + t.diagEg[d2];
      if (t.code == wEnumP && (r == 0 || r == 7))
        op = eg = 0;  // no pawn stands there
      if (t.code == wEnumN && (s == 56 || s == 63))
        op = -120;  // the corners a8 and h8 instead of the terms
      EXPECT_EQ(PieceSquareValue[t.code][s], ScorePair(op, eg)) << "code " << t.code << " sq " << s;
    }
}

// The knight's opening values up the d-file and up the a-file, worked by
// hand: file term 5 (d) or -26 (a) plus the rank terms -32, -10, 6, 15, 21,
// 19, 10, -11 in order; a8 is the corner value.
TEST_F(Static, KnightOpeningValuesRankByRank)
{
  const int dFile[8] = {-27, -5, 11, 20, 26, 24, 15, -6};
  const int aFile[8] = {-58, -36, -20, -11, -5, -7, -16, -120};
  for (int r = 0; r < 8; r++)
  {
    EXPECT_EQ(OpeningOf(PieceSquareValue[wEnumN][8 * r + 3]), dFile[r]) << "d" << r + 1;
    EXPECT_EQ(OpeningOf(PieceSquareValue[wEnumN][8 * r]), aFile[r]) << "a" << r + 1;
    // a Black knight on the same rank counted from its own side
    EXPECT_EQ(OpeningOf(PieceSquareValue[bEnumN][8 * (7 - r) + 3]), -dFile[r]) << "d" << 8 - r;
  }
}
