// Lookup tables and hash keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "board_text.h"
#include "fixtures.h"

namespace
{
// "d7 e7 f7" -> the set of these squares
uint64 Set(const std::string &names)
{
  std::istringstream in(names);
  uint64 b = 0;
  for (std::string n; in >> n;)
    b |= 1ULL << Square(n);
  return b;
}

uint64 Mirror(uint64 b) { return __builtin_bswap64(b); }  // rank r <-> 7 - r

// ---- slow reference: walks a ray square by square over a plain occupancy

uint64 SlowRay(int s, int df, int dr, uint64 occ)
{
  uint64 set = 0;
  for (int f = (s & 7) + df, r = (s >> 3) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr)
  {
    set |= 1ULL << (8 * r + f);
    if ((occ >> (8 * r + f)) & 1)
      break;
  }
  return set;
}

// the two rays of line kind t (0 a8-h1 diagonal, 1 a1-h8 diagonal, 2 rank, 3 file)
uint64 SlowLine(int t, int s, uint64 occ)
{
  static const int Dir[4][2] = {{1, -1}, {1, 1}, {1, 0}, {0, 1}};
  return SlowRay(s, Dir[t][0], Dir[t][1], occ) | SlowRay(s, -Dir[t][0], -Dir[t][1], occ);
}

typePOS POS;

// fills the four occupancies of POS for the plain occupancy occ
void SetOccupancy(uint64 occ)
{
  POS.OccupiedBW = POS.OccupiedL90 = POS.OccupiedL45 = POS.OccupiedR45 = 0;
  for (int s = 0; s < 64; s++)
    if ((occ >> s) & 1)
    {
      POS.OccupiedBW |= 1ULL << s;
      POS.OccupiedL90 |= 1ULL << Left90[s];
      POS.OccupiedL45 |= 1ULL << Left45[s];
      POS.OccupiedR45 |= 1ULL << Right45[s];
    }
}

class Arrays : public ::testing::Test
{
protected:
  void SetUp() override { EnsureTables(); }
};

// ---- numberings

TEST_F(Arrays, NumberingsAreTheGivenOrders)
{
  std::set<int> l90, l45, r45;
  for (int s = 0; s < 64; s++)
  {
    EXPECT_EQ(Left90[s], 8 * (s & 7) + 7 - (s >> 3));
    l90.insert(Left90[s]), l45.insert(Left45[s]), r45.insert(Right45[s]);
    EXPECT_EQ(LEFT09[Left90[s]], s);
    EXPECT_EQ(LEFT54[Left45[s]], s);
    EXPECT_EQ(RIGHT54[Right45[s]], s);
  }
  EXPECT_EQ(l90.size(), 64u);
  EXPECT_EQ(l45.size(), 64u);
  EXPECT_EQ(r45.size(), 64u);
  // consecutive bit numbers: same diagonal with the next file (Left45) or
  // rank (Right45), or the first square of the next diagonal
  for (int x = 0; x < 63; x++)
  {
    int a = LEFT54[x], b = LEFT54[x + 1];
    int da = (a & 7) + (a >> 3), db = (b & 7) + (b >> 3);
    EXPECT_TRUE((db == da && (b & 7) == (a & 7) + 1) || (db == da + 1 && WHERE[x + 1] == 0)) << x;
    a = RIGHT54[x], b = RIGHT54[x + 1];
    da = (a >> 3) - (a & 7), db = (b >> 3) - (b & 7);
    EXPECT_TRUE((db == da && (b >> 3) == (a >> 3) + 1) || (db == da + 1 && WHERE[x + 1] == 0)) << x;
    EXPECT_EQ(SHIFT[x], x - WHERE[x] + 1) << x;
  }
  EXPECT_EQ(SHIFT[63], 64);  // the one-square diagonal keeps its 64
  EXPECT_EQ(LENGTH[28], 8);
  EXPECT_EQ(LENGTH[63], 1);
  EXPECT_EQ(Left45[A8], 28);
  EXPECT_EQ(Left45[H8], 63);
  EXPECT_EQ(Right45[A1], 28);
  EXPECT_EQ(Right45[A8], 63);
  EXPECT_EQ(Right45[H1], 0);
  for (int i = 0; i < 8; i++)
  {
    EXPECT_EQ(FileArray[i], 0x0101010101010101ULL << i);
    EXPECT_EQ(RankArray[i], 0xffULL << (8 * i));
  }
}

TEST_F(Arrays, SingleSquareMasks)
{
  for (int s = 0; s < 64; s++)
  {
    EXPECT_EQ(SqSet[s], 1ULL << s);
    EXPECT_EQ(SqClear[s], ~(1ULL << s));
    EXPECT_EQ(SetL90[s], 1ULL << Left90[s]);
    EXPECT_EQ(SetL45[s], 1ULL << Left45[s]);
    EXPECT_EQ(SetR45[s], 1ULL << Right45[s]);
    EXPECT_EQ(ClearL90[s], ~SetL90[s]);
    EXPECT_EQ(ClearL45[s], ~SetL45[s]);
    EXPECT_EQ(ClearR45[s], ~SetR45[s]);
  }
}

// ---- line tables

TEST_F(Arrays, LineMaskEdgeCases)
{
  // the lookup of line kind t through s on the occupancy set up last (the
  // index into LineMask is numbered differently with and without BMI2)
  auto line = [](int t, int s) {
    return t == 0 ? AttL45(&POS, s) : t == 1 ? AttR45(&POS, s) : t == 2 ? AttRank(&POS, s) : AttFile(&POS, s);
  };
  struct Case { int t, s; const char *men, *expected; };
  const Case cases[] = {
      {2, A1, "", "b1 c1 d1 e1 f1 g1 h1"},
      {2, A1, "b1", "b1"},
      {3, A1, "a7", "a2 a3 a4 a5 a6 a7"},
      {3, A1, "a2", "a2"},
      {3, A1, "a8", "a2 a3 a4 a5 a6 a7 a8"},  // an end square blocks nothing
      {2, D1, "b1 e1", "b1 c1 e1"},
      {2, D1, "d1", "a1 b1 c1 e1 f1 g1 h1"},  // the slider's own square is ignored
  };
  for (const Case &c : cases)
  {
    SetOccupancy(Set(c.men));
    EXPECT_EQ(line(c.t, c.s), Set(c.expected)) << c.t << " " << c.s << " " << c.men;
  }

  for (int k = 0; k < 64; k++)
  {
    EXPECT_EQ(LineMask[0][A1][k], 0u) << k;
    EXPECT_EQ(LineMask[0][H8][k], 0u) << k;
    EXPECT_EQ(LineMask[1][H1][k], 0u) << k;
    EXPECT_EQ(LineMask[1][A8][k], 0u) << k;
    EXPECT_EQ(LineMask[0][A2][k], Set("b1")) << k;
    EXPECT_EQ(LineMask[0][B1][k], Set("a2")) << k;
  }
}

// Fault mended: SHIFT is 64 for the one-square diagonals h8 (Left45) and a8
// (Right45); LineShift holds 63 there so that no shift reaches 64.
TEST_F(Arrays, LineShiftStaysBelow64)
{
  for (int t = 0; t < 4; t++)
    for (int s = 0; s < 64; s++)
    {
      EXPECT_GE(LineShift[t][s], 1) << t << " " << s;
      EXPECT_LE(LineShift[t][s], 63) << t << " " << s;
    }
  EXPECT_EQ(LineShift[0][H8], 63);
  EXPECT_EQ(LineShift[1][A8], 63);
  EXPECT_EQ(LineShift[0][A8], 29);
  EXPECT_EQ(LineShift[1][H1], 1);
  EXPECT_EQ(LineShift[2][E4], 25);
  EXPECT_EQ(LineShift[3][E4], 33);

  SetOccupancy(~0ULL);
  EXPECT_EQ(AttL45(&POS, H8), 0u);
  EXPECT_EQ(AttR45(&POS, A8), 0u);
  EXPECT_EQ(AttB(&POS, H8), Set("g7"));
  EXPECT_EQ(AttB(&POS, A8), Set("b7"));
}

TEST_F(Arrays, SlidingAttacksHandFilled)
{
  // rook d4, bishop f3, queen c6 among blockers
  SetOccupancy(Set("d4 d7 b4 d2 g4 f3 h5 b1 e2 c6 c8 a4 f6"));
  EXPECT_EQ(AttR(&POS, D4), Set("d5 d6 d7 d3 d2 c4 b4 e4 f4 g4"));
  EXPECT_EQ(AttB(&POS, F3), Set("g4 e2 g2 h1 e4 d5 c6"));
  EXPECT_EQ(AttQ(&POS, C6), Set("c7 c8 c5 c4 c3 c2 c1 b6 a6 d6 e6 f6 b7 a8 d7 b5 a4 d5 e4 f3"));
}

TEST_F(Arrays, SlidingAttacksMatchRayWalk)
{
  std::mt19937_64 rng(20240601);
  for (int i = 0; i < 3000; i++)
  {
    uint64 occ = rng();
    for (int d = i % 4; d > 0; d--)  // sparser boards too
      occ &= rng();
    SetOccupancy(occ);
    for (int s = 0; s < 64; s++)
    {
      const uint64 l45 = SlowLine(0, s, occ), r45 = SlowLine(1, s, occ);
      const uint64 rank = SlowLine(2, s, occ), file = SlowLine(3, s, occ);
      ASSERT_EQ(AttL45(&POS, s), l45) << s << " " << std::hex << occ;
      ASSERT_EQ(AttR45(&POS, s), r45) << s << " " << std::hex << occ;
      ASSERT_EQ(AttRank(&POS, s), rank) << s << " " << std::hex << occ;
      ASSERT_EQ(AttFile(&POS, s), file) << s << " " << std::hex << occ;
      ASSERT_EQ(AttB(&POS, s), l45 | r45);
      ASSERT_EQ(AttR(&POS, s), rank | file);
      ASSERT_EQ(AttQ(&POS, s), l45 | r45 | rank | file);
    }
  }
}

// ---- piece tables

TEST_F(Arrays, PieceAttacks)
{
  struct Case { const uint64 *table; const char *sq, *expected; };
  const Case cases[] = {
      {AttN, "a1", "b3 c2"},        {AttN, "e4", "d2 f2 c3 g3 c5 g5 d6 f6"},
      {AttK, "h8", "g8 g7 h7"},     {AttK, "e1", "d1 f1 d2 e2 f2"},
      {AttPw, "e4", "d3 f3"},       {AttPw, "a5", "b4"},  {AttPw, "c1", ""},
      {AttPb, "e4", "d5 f5"},       {AttPb, "h3", "g4"},  {AttPb, "c8", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.table[Square(c.sq)], Set(c.expected)) << c.sq;

  SetOccupancy(0);
  for (int s = 0; s < 64; s++)
  {
    EXPECT_EQ(DIAG[s], AttB(&POS, s));
    EXPECT_EQ(ORTHO[s], AttR(&POS, s));
    EXPECT_EQ(NON_DIAG[s], ~DIAG[s]);
    EXPECT_EQ(NON_ORTHO[s], ~ORTHO[s]);
  }
}

TEST_F(Arrays, LineKinds)
{
  struct Case { const char *a, *b; int kind; };
  const Case cases[] = {
      {"e4", "e4", 37}, {"a1", "h8", 1}, {"a8", "h1", 0}, {"a1", "h1", 2},
      {"a1", "a8", 3},  {"a1", "b3", 37}, {"c3", "e1", 0}, {"c3", "g7", 1},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(LINE[Square(c.a)][Square(c.b)], c.kind) << c.a << c.b;
    EXPECT_EQ(LINE[Square(c.b)][Square(c.a)], c.kind) << c.b << c.a;
  }
}

TEST_F(Arrays, InterposeAndEvade)
{
  struct Case { const uint64 (*table)[64]; const char *k, *c, *expected; };
  const Case cases[] = {
      {INTERPOSE, "e1", "e8", "e2 e3 e4 e5 e6 e7 e8"},
      {INTERPOSE, "e1", "f3", "f3"},
      {INTERPOSE, "e1", "e2", "e2"},
      {INTERPOSE, "e1", "e1", "e1"},
      {INTERPOSE, "a1", "d4", "b2 c3 d4"},
      {INTERPOSE, "h1", "e4", "g2 f3 e4"},
      {EVADE, "e1", "e2", "d1 f1 d2 e2 f2"},
      {EVADE, "e1", "e8", "d1 f1 d2 f2"},
      {EVADE, "d4", "f6", "c4 e4 c5 d5 d3 e3"},
      {EVADE, "e1", "f3", "d1 f1 d2 e2 f2"},
      {EVADE, "e1", "e1", ""},
      {EVADE, "a1", "h8", "a2 b1"},
      {EVADE, "e4", "h4", "d3 e3 f3 d5 e5 f5"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.table[Square(c.k)][Square(c.c)], Set(c.expected)) << c.k << " " << c.c;
}

// ---- pawn-structure tables

TEST_F(Arrays, PawnMasks)
{
  struct Case { const uint64 *table; int index; uint64 expected; const char *name; };
  const Case cases[] = {
      {IsolatedFiles, FA, FileArray[FB], "IsolatedFiles a"},
      {IsolatedFiles, FE, FileArray[FD] | FileArray[FF], "IsolatedFiles e"},
      {FilesLeft, FC, FileArray[FA] | FileArray[FB], "FilesLeft c"},
      {FilesLeft, FA, 0, "FilesLeft a"},
      {FilesRight, FG, FileArray[FH], "FilesRight g"},
      {InFrontW, R7, RankArray[R8], "InFrontW 7"},
      {InFrontB, R2, RankArray[R1], "InFrontB 2"},
      {NotInFrontW, R1, RankArray[R1], "NotInFrontW 1"},
      {NotInFrontW, R2, RankArray[R1] | RankArray[R2], "NotInFrontW 2"},
      {NotInFrontB, R8, RankArray[R8], "NotInFrontB 8"},
      {PassedPawnW, E6, Set("d7 e7 f7 d8 e8 f8"), "PassedPawnW e6"},
      {PassedPawnB, A3, Set("a1 a2 b1 b2"), "PassedPawnB a3"},
      {OpenFileW, C6, Set("c7 c8"), "OpenFileW c6"},
      {OpenFileB, H2, Set("h1"), "OpenFileB h2"},
      {ProtectedPawnW, B3, Set("a1 a2 a3 c1 c2 c3"), "ProtectedPawnW b3"},
      {ProtectedPawnB, G6, Set("f6 f7 f8 h6 h7 h8"), "ProtectedPawnB g6"},
      {ConnectedPawns, A1, Set("b1 b2 b3"), "ConnectedPawns a1"},
      {ConnectedPawns, E5, Set("d3 d4 d5 d6 d7 f3 f4 f5 f6 f7"), "ConnectedPawns e5"},
      {DOUBLED, E4, FileArray[FE] & ~Set("e4"), "DOUBLED e4"},
      {LEFT2, C1, Set("a1"), "LEFT2 c1"},
      {LEFT2, B5, 0, "LEFT2 b5"},
      {LEFT2, H8, Set("f8"), "LEFT2 h8"},
      {LONG_DIAG, D4, Set("e5 f6 g7 h8 e3 f2 g1"), "LONG_DIAG d4"},
      {LONG_DIAG, E4, Set("d5 c6 b7 a8 d3 c2 b1"), "LONG_DIAG e4"},
      {LONG_DIAG, A1, Set("b2 c3 d4 e5 f6 g7 h8"), "LONG_DIAG a1"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.table[c.index], c.expected) << c.name;
}

TEST_F(Arrays, PawnQuadrantHoldsTheSquaresTooFarFromThePromotionSquare)
{
  struct Case { const uint64 *table; const char *sq; uint64 expected; const char *name; };
  const Case cases[] = {
      // five moves with the double step: only ranks 1 and 2 are too far from e8
      {QuadrantBKwtm, "e2", RankArray[R1] | RankArray[R2], "BKwtm e2"},
      {QuadrantBKbtm, "e2", RankArray[R1], "BKbtm e2"},
      {QuadrantWKbtm, "d4", (RankArray[R5] | RankArray[R6] | RankArray[R7] | RankArray[R8]) | Set("h1 h2 h3 h4"), "WKbtm d4"},
      {QuadrantWKwtm, "d4", (RankArray[R6] | RankArray[R7] | RankArray[R8]), "WKwtm d4"},
      // one move from a7: everything but a7, b7, a8, b8
      {QuadrantBKwtm, "a7", ~Set("a7 b7 a8 b8"), "BKwtm a7"},
      // rank 8 (m = 0): every square but the promotion square itself
      {QuadrantBKwtm, "c8", ~Set("c8"), "BKwtm c8"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.table[Square(c.sq)], c.expected) << c.name;

  for (int s = 0; s < 64; s++)
  {
    EXPECT_EQ(QuadrantWKbtm[s ^ 56], Mirror(QuadrantBKwtm[s])) << s;
    EXPECT_EQ(QuadrantWKwtm[s ^ 56], Mirror(QuadrantBKbtm[s])) << s;
  }
}

TEST_F(Arrays, ShepherdSquaresOfAKingEscortingItsPawn)
{
  struct Case { const char *sq, *expected; };
  const Case cases[] = {
      {"h7", "g7 g8"},
      {"b7", "a7 b7 c7 a8 b8 c8"},
      {"d4", ""},
      {"e5", "d7 e7 f7"},
      {"a6", "b7 b8"},
      {"e8", "d7 e7 f7 d8 e8 f8"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ShepherdWK[Square(c.sq)], Set(c.expected)) << c.sq;
  for (int s = 0; s < 64; s++)
    EXPECT_EQ(ShepherdBK[s ^ 56], Mirror(ShepherdWK[s])) << s;
}

// ---- hash keys

// Every key is the next draw of the generator, in the order side to move,
// the four single castling rights, every code on every square, the
// en-passant files; no two keys are equal. The keys decide the hash slots,
// so they are pinned for the benchmark counts: the first, second and sixth
// draws and the last key of the codes and of the files are written out.
TEST_F(Arrays, KeysAreTheGeneratorsDrawsInOrderAndDistinct)
{
  const uint64 saved = randkey;
  struct Restore
  {
    uint64 state;
    ~Restore() { randkey = state; }
  } restore{saved};
  randkey = 1;
  std::set<uint64> distinct;
  auto expect_next = [&distinct](uint64 key) {
    distinct.insert(key);
    return GET_RAND() == key;
  };
  EXPECT_TRUE(expect_next(ZobristWTM));
  for (int b = 1; b < 16; b <<= 1)
    EXPECT_TRUE(expect_next(ZobristCastling[b])) << "castling " << b;
  for (int p = 0; p < 16; p++)
    for (int s = 0; s < 64; s++)
      ASSERT_TRUE(expect_next(ZOBRIST[p][s])) << p << " " << s;
  for (int f = 0; f < 8; f++)
    EXPECT_TRUE(expect_next(ZobristEP[f])) << "file " << f;
  EXPECT_EQ(randkey, saved);  // the set-up left the state after its last draw
  EXPECT_EQ(distinct.size(), 1u + 4u + 16u * 64u + 8u);

  EXPECT_EQ(ZobristWTM, 0x1220ab8c8d92bd3dULL);
  EXPECT_EQ(ZobristCastling[1], 0x11c6f2a70f50e768ULL);
  EXPECT_EQ(ZOBRIST[0][0], 0x8ebf214fc30500feULL);
  EXPECT_EQ(ZOBRIST[15][63], 0x41a4c4028c3fe8abULL);
  EXPECT_EQ(ZobristEP[7], 0x47d4765f542515ecULL);

  // a set of rights is the sum of its single rights
  EXPECT_EQ(ZobristCastling[0], 0u);
  for (int i = 1; i < 16; i++)
  {
    uint64 x = 0;
    for (int b = 1; b < 16; b <<= 1)
      if (i & b)
        x ^= ZobristCastling[b];
    EXPECT_EQ(ZobristCastling[i], x) << i;
  }
}

// ---- population count: the bit-parallel count of processors without the
// instruction, and the count the build uses, on sets of known size and on
// random ones against the compiler's count
TEST(BitCount, BitParallelAndBuildCountAgreeWithTheBuiltin)
{
  const struct
  {
    uint64 set;
    int count;
  } rows[] = {{0, 0},
              {1, 1},
              {1ULL << 63, 1},
              {~0ULL, 64},
              {0x5555555555555555ULL, 32},
              {0xaaaaaaaaaaaaaaaaULL, 32},
              {0x00000000ffffffffULL, 32},
              {0xffffffff00000000ULL, 32},
              {0x8000000000000001ULL, 2},
              {0x0101010101010101ULL, 8},
              {0xff000000000000ffULL, 16},
              {0x7fffffffffffffffULL, 63}};
  for (const auto &r : rows)
  {
    EXPECT_EQ(PopcountBitParallel(r.set), r.count) << std::hex << r.set;
    EXPECT_EQ(POPCNT(r.set), r.count) << std::hex << r.set;
  }
  std::mt19937_64 rng(11);
  for (int i = 0; i < 10000; i++)
  {
    // sparse, dense and even sets
    const uint64 a = rng(), b = rng(), set = i % 3 == 0 ? a & b : i % 3 == 1 ? a | b : a;
    ASSERT_EQ(PopcountBitParallel(set), __builtin_popcountll(set)) << std::hex << set;
    ASSERT_EQ(POPCNT(set), __builtin_popcountll(set)) << std::hex << set;
  }
}
}  // namespace
