// Making and taking back moves: keys, material word, square-value sum,
// castling, en passant, promotions, node counting and exact take-back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "board_text.h"
#include "fen_flip.h"
#include "fixtures.h"
#include "material_value_steps.h"
#include "perft.h"

namespace
{
typePOS POS;
typeDYNAMIC PLY[MAX_PLY_STACK];

// ---- reference: everything the per-ply record should hold, from the board

struct Fresh
{
  uint64 hash, pawn_hash;
  uint32 material;  // the material word without the overflow bit
  uint32 psq;
};

// The pawn key's fixed seed is left out here: Load puts into the record what
// this computation gives and the comparisons take the same out again, so the
// seed cancels; the set-up tests pin it. The material word is the sum of the
// steps of the men on the board, each step one man's table digit and phase
// weight; the set-up tests pin the steps.
Fresh Compute()
{
  Fresh f{0, 0, 0, 0};
  for (int s = 0; s < 64; s++)
  {
    const int p = POS.sq[s];
    if (!p)
      continue;
    f.hash ^= ZOBRIST[p][s];
    if (p == wEnumP || p == bEnumP || p == wEnumK || p == bEnumK)
      f.pawn_hash ^= ZOBRIST[p][s];
    f.psq += (uint32)PieceSquareValue[p][s];
    f.material += MATERIAL_VALUE[p];
  }
  const typeDYNAMIC *D = POS.DYN;
  f.hash ^= ZobristCastling[D->oo];
  f.pawn_hash ^= ZobristCastling[D->oo];
  if (D->ep)
    f.hash ^= ZobristEP[D->ep & 7];
  if (POS.wtm)
    f.hash ^= ZobristWTM;
  return f;
}

// The bitboards, occupancies and king squares agree with the square array.
::testing::AssertionResult BoardMatchesSquares()
{
  uint64 bb[16] = {0}, l90 = 0, l45 = 0, r45 = 0;
  int wk = -1, bk = -1;
  for (int s = 0; s < 64; s++)
  {
    const int p = POS.sq[s];
    if (!p)
      continue;
    if (p == bEnumOcc || p > 15)
      return ::testing::AssertionFailure() << "bad code " << p << " on " << s;
    bb[p] |= 1ULL << s;
    bb[p & 8] |= 1ULL << s;
    l90 |= 1ULL << Left90[s];
    l45 |= 1ULL << Left45[s];
    r45 |= 1ULL << Right45[s];
    if (p == wEnumK)
      wk = s;
    if (p == bEnumK)
      bk = s;
  }
  for (int p = 0; p < 16; p++)
    if (POS.bitboard[p] != bb[p])
      return ::testing::AssertionFailure() << "bitboard[" << p << "] " << std::hex << POS.bitboard[p]
                                           << " expected " << bb[p];
  if (POS.OccupiedBW != (bb[wEnumOcc] | bb[bEnumOcc]))
    return ::testing::AssertionFailure() << "OccupiedBW";
  if (LINES_BY_PEXT)
    l90 = l45 = r45 = 0;  // a build with BMI2 keeps no rotated copies
  if (POS.OccupiedL90 != l90 || POS.OccupiedL45 != l45 || POS.OccupiedR45 != r45)
    return ::testing::AssertionFailure() << "rotated occupancy";
  if (POS.wKsq != wk || POS.bKsq != bk)
    return ::testing::AssertionFailure() << "king square " << (int)POS.wKsq << "/" << (int)POS.bKsq
                                         << " expected " << wk << "/" << bk;
  return ::testing::AssertionSuccess();
}

// The current record holds what a fresh computation from the board gives.
::testing::AssertionResult RecordMatchesBoard()
{
  const Fresh f = Compute();
  const typeDYNAMIC *D = POS.DYN;
  if (D->HASH != f.hash)
    return ::testing::AssertionFailure() << "HASH off by " << std::hex << (D->HASH ^ f.hash);
  if (D->PAWN_HASH != f.pawn_hash)
    return ::testing::AssertionFailure() << "PAWN_HASH off by " << std::hex << (D->PAWN_HASH ^ f.pawn_hash);
  if ((D->material & ~MATERIAL_OVERFLOW) != f.material)
    return ::testing::AssertionFailure() << "material " << std::hex << D->material << " expected "
                                         << f.material;
  if (D->STATIC != f.psq)
    return ::testing::AssertionFailure() << "STATIC " << D->STATIC << " expected " << f.psq;
  if (POS.STACK[POS.StackHeight] != D->HASH)
    return ::testing::AssertionFailure() << "repetition history top is not HASH";
  return BoardMatchesSquares();
}

// Sets up a position from the first four FEN fields (plus an optional
// halfmove clock) the way the engine's set-up leaves it: board, ply stack
// from its second record, keys and sums from scratch.
void Load(const char *fen)
{
  EnsureTables();
  std::memset(POS.sq, 0, sizeof POS.sq);
  std::memset(POS.bitboard, 0, sizeof POS.bitboard);
  POS.OccupiedBW = POS.OccupiedL90 = POS.OccupiedL45 = POS.OccupiedR45 = 0;
  std::memset(PLY, 0, sizeof PLY);
  POS.DYN_ROOT = PLY;
  POS.DYN = PLY + 1;
  POS.StackHeight = 0;
  POS.height = 0;
  POS.cpu = 0;
  POS.nodes = 0;

  const char *c = fen;
  for (int rank = 7, file = 0; *c && *c != ' '; c++)
  {
    if (*c == '/')
      rank--, file = 0;
    else if (*c >= '1' && *c <= '8')
      file += *c - '0';
    else
    {
      const int s = 8 * rank + file++;
      const int p = PieceCodeOf(*c, s);
      POS.sq[s] = (uint8)p;
      POS.bitboard[p] |= 1ULL << s;
      POS.bitboard[p & 8] |= 1ULL << s;
      POS.OccupiedBW |= 1ULL << s;
      RotatedPlace(&POS, s);
      if (p == wEnumK)
        POS.wKsq = (uint8)s;
      if (p == bEnumK)
        POS.bKsq = (uint8)s;
    }
  }
  typeDYNAMIC *D = POS.DYN;
  POS.wtm = c[1] == 'w';
  for (c += 3; *c && *c != ' '; c++)
    D->oo |= *c == 'K' ? ooK : *c == 'Q' ? ooQ : *c == 'k' ? ook : *c == 'q' ? ooq : 0;
  c++;
  D->ep = *c == '-' ? 0 : (uint8)Square(c);
  while (*c && *c != ' ')
    c++;
  D->reversible = *c ? (uint8)std::atoi(c) : 0;

  // whether the material is beyond the table, as the engine's set-up finds;
  // its evaluation saw the test's square values, so its cache slot is emptied
  static typePOS SETUP;
  static typeDYNAMIC SETUP_PLIES[MAX_PLY_STACK];
  const bool overflow = ReadInto(&SETUP, SETUP_PLIES, fen)->DYN->material & MATERIAL_OVERFLOW;
  EvalSlot(SETUP.DYN->HASH).store(0, std::memory_order_relaxed);

  const Fresh f = Compute();
  D->HASH = f.hash;
  D->PAWN_HASH = f.pawn_hash;
  D->material = f.material | (overflow ? MATERIAL_OVERFLOW : 0);
  D->STATIC = f.psq;
  POS.STACK[0] = D->HASH;
}

// Move text to move code: "e1g1" is castling for a king, a pawn moving onto
// the en-passant square takes en passant, a fifth letter promotes.
uint32 Code(const char *t)
{
  const int fr = Square(t), to = Square(t + 2);
  const int pi = POS.sq[fr];
  uint32 kind = 0;
  if ((pi == wEnumK || pi == bEnumK) && (fr - to == 2 || to - fr == 2))
    kind = FlagOO;
  if ((pi == wEnumP || pi == bEnumP) && to == POS.DYN->ep && to)
    kind = FlagEP;
  switch (t[4])
  {
  case 'n': kind = FlagPromN; break;
  case 'b': kind = FlagPromB; break;
  case 'r': kind = FlagPromR; break;
  case 'q': kind = FlagPromQ; break;
  }
  return perft::Code(t, kind);
}

// What take-back must restore exactly.
struct Snapshot
{
  uint8 sq[64];
  uint64 bitboard[16], occupied[4];
  uint8 wtm, wKsq, bKsq, height;
  typeDYNAMIC *DYN;
  uint64 StackHeight;
  uint8 carried[DYN_CARRIED_BYTES];

  static Snapshot Take()
  {
    Snapshot n;
    std::memcpy(n.sq, POS.sq, sizeof n.sq);
    std::memcpy(n.bitboard, POS.bitboard, sizeof n.bitboard);
    n.occupied[0] = POS.OccupiedBW, n.occupied[1] = POS.OccupiedL90;
    n.occupied[2] = POS.OccupiedL45, n.occupied[3] = POS.OccupiedR45;
    n.wtm = POS.wtm, n.wKsq = POS.wKsq, n.bKsq = POS.bKsq, n.height = POS.height;
    n.DYN = POS.DYN;
    n.StackHeight = POS.StackHeight;
    std::memcpy(n.carried, POS.DYN, DYN_CARRIED_BYTES);
    return n;
  }
};

::testing::AssertionResult Restored(const Snapshot &a)
{
  const Snapshot b = Snapshot::Take();
  if (std::memcmp(a.sq, b.sq, sizeof a.sq))
    return ::testing::AssertionFailure() << "sq";
  for (int p = 0; p < 16; p++)
    if (a.bitboard[p] != b.bitboard[p])
      return ::testing::AssertionFailure() << "bitboard[" << p << "]";
  for (int i = 0; i < 4; i++)
    if (a.occupied[i] != b.occupied[i])
      return ::testing::AssertionFailure() << "occupancy " << i;
  if (a.wtm != b.wtm || a.wKsq != b.wKsq || a.bKsq != b.bKsq || a.height != b.height)
    return ::testing::AssertionFailure() << "wtm, king squares or height";
  if (a.DYN != b.DYN || a.StackHeight != b.StackHeight)
    return ::testing::AssertionFailure() << "DYN or StackHeight";
  if (std::memcmp(a.carried, b.carried, DYN_CARRIED_BYTES))
    return ::testing::AssertionFailure() << "the record before the move was written";
  return ::testing::AssertionSuccess();
}

// Replaces the square values by noise for the duration of a test, so that
// every term of the sum's update shows (the real tables have zeros, e.g. a
// pawn on the eighth rank).
class MakeMove : public ::testing::Test
{
protected:
  int saved[16][64];
  void SetUp() override
  {
    EnsureTables();
    std::memcpy(saved, PieceSquareValue, sizeof saved);
    for (int p = 0; p < 16; p++)
      for (int s = 0; s < 64; s++)
        PieceSquareValue[p][s] = (p & 7) ? (int)((uint32)(p * 64 + s + 1) * 2654435761u >> 7) - (1 << 24) : 0;
  }
  void TearDown() override { std::memcpy(PieceSquareValue, saved, sizeof saved); }
};

// Loads fen, makes the move, runs the row's checks on the new position
// (given the move code, the record and the board before the move), checks
// the record against a fresh computation, takes the move back and checks
// that the position is restored exactly.
template <class Made> void MakeCheckUndo(const char *fen, const char *move, Made made)
{
  SCOPED_TRACE(std::string(fen) + " " + move);
  Load(fen);
  const Snapshot before = Snapshot::Take();
  const typeDYNAMIC parent = *POS.DYN;
  const uint32 m = Code(move);
  Make(&POS, m);
  made(m, parent, before.sq);
  EXPECT_TRUE(RecordMatchesBoard());
  Undo(&POS, m);
  EXPECT_TRUE(Restored(before));
}

TEST_F(MakeMove, DoubleStepSetsEnPassantOnlyBesideAnEnemyPawn)
{
  struct
  {
    const char *fen, *move;
    int ep;
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", 0},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", E3},
      {"4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", "e2e4", E3},
      {"4k3/8/8/8/3P4/8/4P3/4K3 w - - 0 1", "e2e4", 0},    // own pawn beside
      {"4k3/8/8/8/8/7p/P7/4K3 w - - 0 1", "a2a4", 0},      // h3 is the square before a4
      {"4k3/8/8/p7/8/8/7P/4K3 w - - 0 1", "h2h4", 0},      // a5 is the square after h4
      {"4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", "e2e3", 0},    // single step
      {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", "e7e5", E6},
      {"4k3/4p3/8/5P2/8/8/8/4K3 b - - 0 1", "e7e5", E6},
      {"4k3/7p/P7/8/8/8/8/4K3 b - - 0 1", "h7h5", 0},      // a6 is the square after h5
      {"4k3/p7/8/7P/8/8/8/4K3 b - - 0 1", "a7a5", 0},      // h4 is the square before a5
  };
  for (auto &c : cases)
    MakeCheckUndo(c.fen, c.move, [&](uint32, const typeDYNAMIC &, const uint8 *) {
      EXPECT_EQ(POS.DYN->ep, c.ep);
      EXPECT_EQ(POS.DYN->reversible, 0);
    });
}

TEST_F(MakeMove, EnPassantSquareLastsOneMove)
{
  Load("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
  Make(&POS, Code("e2e4"));
  ASSERT_EQ(POS.DYN->ep, E3);
  Make(&POS, Code("e8d8"));
  EXPECT_EQ(POS.DYN->ep, 0);
  EXPECT_TRUE(RecordMatchesBoard());
}

TEST_F(MakeMove, EnPassantCaptureRemovesThePawnBehind)
{
  struct
  {
    const char *fen, *move;
    int victim, victim_code;
    uint32 index_step;
  } cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 3 1", "e5d6", D5, bEnumP, 46656},
      {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 3 1", "e5f6", F5, bEnumP, 46656},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 3 1", "e4d3", D4, wEnumP, 5184},
      {"4k3/8/8/8/pP6/8/8/4K3 b - b3 3 1", "a4b3", B4, wEnumP, 5184},
  };
  for (auto &c : cases)
    MakeCheckUndo(c.fen, c.move, [&](uint32 m, const typeDYNAMIC &parent, const uint8 *sq) {
      EXPECT_EQ(MOVE_KIND(m), FlagEP);
      EXPECT_EQ(sq[c.victim], c.victim_code);
      EXPECT_EQ(POS.sq[c.victim], 0);
      EXPECT_EQ(POS.sq[TO(m)], sq[FROM(m)]);
      EXPECT_EQ(POS.DYN->cp, 0);
      EXPECT_EQ(POS.DYN->reversible, 0);
      EXPECT_EQ((parent.material >> 8) - (POS.DYN->material >> 8), c.index_step);
    });
}

TEST_F(MakeMove, CastlingMovesTheRookAndDropsTheSidesRights)
{
  struct
  {
    const char *fen, *move;
    int rook_from, rook_to, rights_lost;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 1", "e1g1", H1, F1, KQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 1", "e1c1", A1, D1, KQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 1", "e8g8", H8, F8, kq},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 1", "e8c8", A8, D8, kq},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 7 1", "e1g1", H1, F1, ooK},
  };
  for (auto &c : cases)
    MakeCheckUndo(c.fen, c.move, [&](uint32 m, const typeDYNAMIC &parent, const uint8 *sq) {
      EXPECT_EQ(MOVE_KIND(m), FlagOO);
      EXPECT_EQ(POS.sq[TO(m)], sq[FROM(m)]);
      EXPECT_EQ(POS.sq[c.rook_to], sq[c.rook_from]);
      EXPECT_EQ(POS.sq[c.rook_from], 0);
      EXPECT_EQ(POS.sq[FROM(m)], 0);
      EXPECT_EQ(POS.DYN->oo, parent.oo & ~c.rights_lost);
      EXPECT_EQ(POS.DYN->reversible, 0);
    });
}

TEST_F(MakeMove, RightsEndWithTheKingOrRookThatLeavesOrIsTaken)
{
  struct
  {
    const char *fen, *move;
    int oo;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 4 1", "b1c3", KQkq},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 4 1", "a1a2", Kkq},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 4 1", "h1h5", Qkq},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 4 1", "e1d1", kq},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 4 1", "h1h8", ooQ | ooq},  // takes the h8 rook
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 4 1", "a8a1", ooK | ook},  // takes the a1 rook
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 4 1", "e8e7", KQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 4 1", "h8g8", KQq},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 4 1", "a8b8", KQk},
      {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 4 1", "h8h1", ooq},          // h8 without a right
  };
  for (auto &c : cases)
    MakeCheckUndo(c.fen, c.move, [&](uint32 m, const typeDYNAMIC &, const uint8 *sq) {
      EXPECT_EQ(POS.DYN->oo, c.oo);
      EXPECT_EQ(POS.DYN->reversible, sq[TO(m)] ? 0 : 5);
    });
}

TEST_F(MakeMove, PromotionsPlaceTheChosenManAndMarkSecondMen)
{
  struct
  {
    const char *fen, *move;
    int code;
    bool overflow;
  } cases[] = {
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", wEnumQ, false},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", wEnumR, false},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", wEnumN, false},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", wEnumBL, false},        // a8 is light
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8b", wEnumBD, false},      // b8 is dark
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", wEnumQ, false},
      {"4k3/P7/8/8/8/8/8/N3K3 w - - 0 1", "a7a8n", wEnumN, true},         // second knight
      {"4k3/P7/8/8/8/8/8/R3K3 w - - 0 1", "a7a8r", wEnumR, true},         // second rook
      {"4k3/P7/8/8/8/8/8/Q3K3 w - - 0 1", "a7a8q", wEnumQ, true},
      {"4k3/P7/8/8/8/8/8/2B1K3 w - - 0 1", "a7a8b", wEnumBL, false},      // c1 bishop is dark
      {"4k3/P7/8/8/8/8/8/3BK3 w - - 0 1", "a7a8b", wEnumBL, true},        // d1 bishop is light
      {"3qk3/P7/8/8/8/8/8/n3K3 w - - 0 1", "a7a8q", wEnumQ, false},       // enemy men do not count
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", bEnumQ, false},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1b", bEnumBD, false},        // a1 is dark
      {"4k3/8/8/8/8/8/7p/4K3 b - - 0 1", "h2h1b", bEnumBL, false},        // h1 is light
      {"4k3/8/8/8/8/8/7p/4K3 b - - 0 1", "h2h1r", bEnumR, false},
      {"n3k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", "a2b1n", bEnumN, true},       // capture, second knight
      {"r3k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", "a2b1r", bEnumR, true},
  };
  for (auto &c : cases)
    MakeCheckUndo(c.fen, c.move, [&](uint32 m, const typeDYNAMIC &parent, const uint8 *sq) {
      EXPECT_FALSE(parent.material & MATERIAL_OVERFLOW);
      EXPECT_EQ(POS.sq[TO(m)], c.code);
      EXPECT_EQ(POS.sq[FROM(m)], 0);
      EXPECT_EQ(POS.DYN->cp, sq[TO(m)]);
      EXPECT_EQ((POS.DYN->material & MATERIAL_OVERFLOW) != 0, c.overflow);
    });
}

TEST_F(MakeMove, HalfmoveClockAndHistory)
{
  Load("4k3/8/8/8/8/8/3p4/RN2K3 w Q - 9 1");
  Make(&POS, Code("b1c3"));
  EXPECT_EQ(POS.DYN->reversible, 10);
  Make(&POS, Code("d2d1q"));
  EXPECT_EQ(POS.DYN->reversible, 0);
  Make(&POS, Code("e1d1"));  // king takes queen
  EXPECT_EQ(POS.DYN->reversible, 0);
  EXPECT_EQ(POS.DYN->cp, bEnumQ);
  EXPECT_EQ(POS.DYN->oo, 0);
  Make(&POS, Code("e8e7"));
  EXPECT_EQ(POS.DYN->reversible, 1);
  EXPECT_EQ(POS.StackHeight, 4u);
  EXPECT_EQ(POS.height, 4);
  for (int i = 1; i <= 4; i++)
    EXPECT_EQ(POS.STACK[i], PLY[1 + i].HASH);
  EXPECT_TRUE(RecordMatchesBoard());
  // the moves that led here are recorded and the records stay in a row
  EXPECT_EQ(POS.DYN, PLY + 5);
  EXPECT_EQ(PLY[4].move, Code("e1d1") & 0x7fff);
}

// ---- the move tree: every make agrees with a fresh computation from the
// board, every take-back restores the position exactly

int CastleRightsOf(int s)
{
  return (s == E1 ? KQ : 0) | (s == H1 ? ooK : 0) | (s == A1 ? ooQ : 0) | (s == E8 ? kq : 0) |
         (s == H8 ? ook : 0) | (s == A8 ? ooq : 0);
}

// What the new record must hold beyond the fresh keys and sums.
::testing::AssertionResult NewRecordIsRight(const typeDYNAMIC &parent, uint32 m, int pi, int cp, bool had_man)
{
  const typeDYNAMIC *D = POS.DYN;
  const int fr = FROM(m), to = TO(m), kind = MOVE_KIND(m);
  const bool pawn = (pi & 7) == wEnumP;
  int ep = 0;
  if (pawn && (to - fr == 16 || fr - to == 16))
  {
    const int enemy = pi ^ 8;
    if ((FILE(to) > 0 && POS.sq[to - 1] == enemy) || (FILE(to) < 7 && POS.sq[to + 1] == enemy))
      ep = (fr + to) / 2;
  }
  const int reversible = (cp || pawn || kind == FlagOO) ? 0 : parent.reversible + 1;
  const bool overflow = (parent.material & MATERIAL_OVERFLOW) || (kind >= FlagPromN && had_man);
  if (D->ep != ep)
    return ::testing::AssertionFailure() << "ep " << (int)D->ep << " expected " << ep;
  if (D->oo != (parent.oo & ~(CastleRightsOf(fr) | CastleRightsOf(to))))
    return ::testing::AssertionFailure() << "castling rights " << (int)D->oo;
  if (D->reversible != (uint8)reversible)
    return ::testing::AssertionFailure() << "reversible " << (int)D->reversible << " expected " << reversible;
  if (D->cp != cp)
    return ::testing::AssertionFailure() << "cp " << (int)D->cp << " expected " << cp;
  if (D->move != (m & 0x7fff))
    return ::testing::AssertionFailure() << "move";
  if (((D->material & MATERIAL_OVERFLOW) != 0) != overflow)
    return ::testing::AssertionFailure() << "overflow bit";
  return RecordMatchesBoard();
}

std::string Path(const uint32 *line, int n)
{
  std::string s;
  for (int i = 0; i < n; i++)
    s += perft::Text(line[i]) + " ";
  return s;
}

// Walks every move down to the given depth and returns the number of legal
// lines. Stops at the first fault.
uint64 Walk(int depth, uint32 *line, int ply)
{
  typeMoveList list[MOVE_LIST_SIZE];
  typeMoveList *end = perft::AllMoves(&POS, list);

  const Snapshot before = Snapshot::Take();
  const typeDYNAMIC parent = *POS.DYN;
  uint64 leaves = 0;
  for (typeMoveList *e = list; e < end; e++)
  {
    const uint32 m = MOVE_CODE(e->move);
    line[ply] = m;
    const int fr = FROM(m), to = TO(m), kind = MOVE_KIND(m), pi = POS.sq[fr], cp = POS.sq[to];
    bool had_man = false;
    if (kind >= FlagPromN)
    {
      static const int promoted[8] = {0, 0, 0, 0, wEnumN, wEnumBL, wEnumR, wEnumQ};
      int np = promoted[kind >> 12];
      if (np == wEnumBL && ((DARK >> to) & 1))
        np = wEnumBD;
      had_man = POS.bitboard[np | (pi & 8)] != 0;
    }
    const bool white = POS.wtm;
    const uint64 nodes = POS.nodes;
    if (white)
      MakeWhite(&POS, m);
    else
      MakeBlack(&POS, m);
    const ::testing::AssertionResult made = NewRecordIsRight(parent, m, pi, cp, had_man);
    if (!made || POS.nodes != nodes + 1 || POS.wtm == white || POS.DYN != before.DYN + 1 ||
        POS.StackHeight != before.StackHeight + 1 || POS.height != before.height + 1)
    {
      ADD_FAILURE() << "after " << Path(line, ply + 1) << ": " << made.message();
      return 0;
    }
    Mobility(&POS);
    if (!perft::MoverInCheck(&POS))
      leaves += depth > 1 ? Walk(depth - 1, line, ply + 1) : 1;
    if (white)
      UndoWhite(&POS, m);
    else
      UndoBlack(&POS, m);
    const ::testing::AssertionResult back = Restored(before);
    if (!back)
    {
      ADD_FAILURE() << "taking back " << Path(line, ply + 1) << ": " << back.message();
      return 0;
    }
    if (::testing::Test::HasFailure())
      return 0;
  }
  return leaves;
}

TEST_F(MakeMove, TreeWalkKeepsRecordAndBoardExact)
{
  // the leaf counts are those of the legal move tree, the same for both
  // colours of a position
  struct
  {
    const char *fen;
    int depth;
    uint64 leaves;
  } cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 4, 182838},
  };
  uint32 line[16];
  for (auto &c : cases)
    for (const std::string &fen : {std::string(c.fen), FlipFEN(c.fen)})
    {
      SCOPED_TRACE(fen);
      Load(fen.c_str());
      Mobility(&POS);
      EXPECT_EQ(Walk(c.depth, line, 0), c.leaves);
      if (HasFailure())
        return;
    }
}

// ---- node counting (the cadence of the stop test: test_time_budget.cpp)

TEST(MakeNodeCount, UntimedMakeCountsNoNode)
{
  Load("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1");
  POS.nodes = 100;
  Make(&POS, Code("e2e4"));
  EXPECT_EQ(POS.nodes, 100u);
  Make(&POS, Code("e7e5"));
  EXPECT_EQ(POS.nodes, 100u);
  MakeWhite(&POS, Code("e1e2"));
  EXPECT_EQ(POS.nodes, 101u);
  MakeBlack(&POS, Code("e8e7"));
  EXPECT_EQ(POS.nodes, 102u);
}

TEST(MakeNodeCount, UntimedMakeNeverReachesTheStopTest)
{
  struct
  {
    uint64 start, after;
  } cases[] = {{0, 1}, {1, 1}, {4095, 4095}, {4096, 4097}, {8191, 8191}, {12288, 12289}};
  for (auto &c : cases)
  {
    Load("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1");
    NODE_CHECK = c.start;
    Make(&POS, Code("e2e4"));
    EXPECT_EQ(NODE_CHECK, c.after) << c.start;
    Make(&POS, Code("e7e5"));
    EXPECT_EQ(NODE_CHECK, c.after) << c.start;
  }
  NODE_CHECK = 0;
}
} // namespace
