// Evaluation driver: colour symmetry, the evaluation cache, material beyond
// the material table, the lazy exit, its margin and where it is never taken,
// and the attack maps that every path leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "board_text.h"
#include "eval_maps.h"
#include "fen_flip.h"
#include "fixtures.h"
#include "perft.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

typePOS *Read(const std::string &fen) { return ReadInto(&POS, PLIES, fen); }

using perft::Code;

void FullEval() { Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0); }

// The value of the current record from White's view.
int WhiteView(const typePOS *P) { return P->wtm ? P->DYN->Value : -P->DYN->Value; }

// The material value a full evaluation used: its White value minus its
// positional part.
int MaterialUsed(const typePOS *P) { return WhiteView(P) - P->DYN->PositionalValue; }

std::atomic<uint64_t> &Slot(const typePOS *P) { return EvalSlot(P->DYN->HASH); }

// Openings, middlegames and endings, with castling rights, en passant,
// checks, pins, special material classes and a pawn ending.
const char *const VARIED[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r3k2r/ppp2ppp/2n5/1B6/8/5q2/PPP2PPP/R3K2R w Kq - 0 1",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 13",
    "4r1k1/pp3ppp/8/3b4/8/2B5/PP3PPP/4R1K1 w - - 0 25",
    "8/5k2/8/4P3/4K3/8/r7/7R b - - 0 1",
    "8/8/3k4/8/7Q/2r5/8/4K3 w - - 0 1",
    "8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1",
    "8/pp3k2/2n5/5p2/5P2/2B5/PP3K2/8 b - - 0 1",
    "8/5pk1/6p1/8/5PP1/6K1/8/8 w - - 0 1",
    "8/8/8/3k4/8/8/4P3/4K3 b - - 0 1",
    "4k3/pppp4/8/8/8/8/4PPPP/2BBBK2 w - - 0 1",
};
// Plays `move` (origin and destination) after a full evaluation of the FEN
// position, and evaluates the new position with a window far from any value
// a lazy estimate can have. Returns whether the lazy exit was taken; the
// value it left goes to `value`.
bool LazyAfter(const std::string &fen, const char *move, int &value)
{
  Read(fen);
  EvalHashClear();
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  const uint32 code = Code(move);
  Make(&POS, code);
  Eval(&POS, 20000, 20001, code);
  value = POS.DYN->Value;
  return POS.DYN->lazy != 0;
}

// The full evaluation of the position reached, for the side to move.
int FullValue()
{
  EvalHashClear();
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  return POS.DYN->Value;
}
}  // namespace

TEST(Eval, StartPositionIsLevelForEitherSide)
{
  for (const char *fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"})
  {
    SCOPED_TRACE(fen);
    Read(fen);
    EvalHashClear();
    FullEval();
    EXPECT_EQ(POS.DYN->Value, 0);
    EXPECT_EQ(POS.DYN->PositionalValue, 0);
    EXPECT_EQ(POS.DYN->lazy, 0);
    EXPECT_EQ(POS.DYN->flags, 0x03);  // both sides may try a null move
  }
}

TEST(Eval, ColourFlippedPositionScoresTheSameForTheSideToMove)
{
  for (const char *fen : VARIED)
  {
    const std::string flipped = FlipFEN(fen);
    SCOPED_TRACE(std::string(fen) + "  vs  " + flipped);
    Read(fen);
    EvalHashClear();
    PawnHashReset();
    FullEval();
    const typeDYNAMIC a = *POS.DYN;
    Read(flipped);
    EvalHashClear();
    PawnHashReset();
    FullEval();
    const typeDYNAMIC &b = *POS.DYN;
    EXPECT_EQ(a.Value, b.Value);
    EXPECT_EQ(a.PositionalValue, -b.PositionalValue);  // White's view turns round
    EXPECT_EQ(a.lazy, b.lazy);
  }
}

TEST(Eval, CacheHitGivesTheStoredValueAndTheMaps)
{
  Read("2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 13");
  EvalHashClear();
  FullEval();
  const typeDYNAMIC first = *POS.DYN;
  EXPECT_EQ(Slot(&POS).load(), (POS.DYN->HASH & 0xffffffffffff0000ULL) | ((uint32)first.Value & 0xffff));

  // evaluated again: a hit with the same results and freshly made maps
  SpoilMaps(POS.DYN);
  POS.DYN->lazy = 9;
  FullEval();
  EXPECT_EQ(POS.DYN->Value, first.Value);
  EXPECT_EQ(POS.DYN->PositionalValue, first.PositionalValue);
  EXPECT_EQ(POS.DYN->lazy, 0);
  EXPECT_EQ(POS.DYN->exact, 0);
  ExpectMapsOfPosition(&POS, "cache hit");

  // the value comes from the slot: a planted value is taken as it stands,
  // and one beyond 15000 is marked exact
  const uint64 key = POS.DYN->HASH & 0xffffffffffff0000ULL;
  Slot(&POS).store(key | (uint16)(first.Value + 7));
  FullEval();
  EXPECT_EQ(POS.DYN->Value, first.Value + 7);
  EXPECT_EQ(POS.DYN->exact, 0);
  Slot(&POS).store(key | (uint16)(-20000));
  FullEval();
  EXPECT_EQ(POS.DYN->Value, -20000);
  EXPECT_EQ(POS.DYN->exact, 1);

  // a word whose upper 48 bits differ is another position's
  Slot(&POS).store((key ^ 0x10000ULL) | (uint16)(first.Value + 7));
  FullEval();
  EXPECT_EQ(POS.DYN->Value, first.Value);
  EXPECT_EQ(POS.DYN->exact, 0);
}

TEST(Eval, EvalHashClearEmptiesTheCache)
{
  Read("r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10");
  FullEval();
  const int value = POS.DYN->Value;
  const uint64 key = POS.DYN->HASH & 0xffffffffffff0000ULL;
  Slot(&POS).store(key | (uint16)(value + 11));
  EvalHash[0].store(~0ULL);
  EvalHash[EVAL_HASH_SIZE - 1].store(~0ULL);

  EvalHashClear();
  for (int i = 0; i < EVAL_HASH_SIZE; i++)
    ASSERT_EQ(EvalHash[i].load(), 0u) << "slot " << i;
  FullEval();  // the planted value is gone: evaluated afresh
  EXPECT_EQ(POS.DYN->Value, value);
}

TEST(Eval, MaterialBeyondTheTableIsCounted)
{
  struct
  {
    const char *what, *fen;
    int material;  // White's view
    uint8 flags;
  } cases[] = {
      // two bishops on dark squares alias another material's table index
      {"three White bishops", "4k3/pppp4/8/8/8/8/4PPPP/2BBBK2 w - - 0 1", 3 * 325 + 50, 0x02},
      // this material word's index lies beyond the end of the table
      {"three Black knights and sixteen pawns", "nnn1k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 b - - 0 1", -3 * 325,
       0x01},
      {"two White queens against a rook", "1r2k3/8/8/8/8/8/8/QQ2K3 b - - 0 1", 2 * 975 - 500, 0x03},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    Read(c.fen);
    ASSERT_NE(POS.DYN->material & 0x80000000u, 0u);
    EvalHashClear();
    FullEval();
    EXPECT_NE(POS.DYN->material & 0x80000000u, 0u);  // still beyond the table
    EXPECT_EQ(MaterialUsed(&POS), c.material);
    EXPECT_EQ(POS.DYN->flags, c.flags);
  }
}

TEST(Eval, MaterialBackWithinTheTableUsesItAgain)
{
  Read("1r2k3/8/8/8/8/8/8/QQ2K3 b - - 0 1");
  FullEval();
  Make(&POS, Code("b8b1"));  // one queen gone: the counts fit the table again
  ASSERT_NE(POS.DYN->material & 0x80000000u, 0u);
  EvalHashClear();
  FullEval();
  EXPECT_EQ(POS.DYN->material & 0x80000000u, 0u);
  const typeMATERIAL &entry = MATERIAL[MaterialIndex(POS.DYN->material)];
  EXPECT_EQ(MaterialUsed(&POS), entry.Value);
  EXPECT_EQ(POS.DYN->flags, entry.flags);
}

TEST(Eval, KingsAndPawnsOnly)
{
  Read("8/5pk1/6p1/8/5PP1/6K1/8/8 w - - 0 1");
  EvalHashClear();
  SpoilMaps(POS.DYN);
  FullEval();
  EXPECT_EQ(POS.DYN->lazy, 1);
  EXPECT_EQ(POS.DYN->PositionalValue, 0);
  EXPECT_EQ(Slot(&POS).load(), (POS.DYN->HASH & 0xffffffffffff0000ULL) | ((uint32)POS.DYN->Value & 0xffff));
  ExpectMapsOfPosition(&POS, "kings and pawns");
}

// The lazy estimate must leave the mover's window by more than 16 points for
// each lazy exit taken in a row just before.
TEST(Eval, LazyExitMarginGrowsWithTheChain)
{
  for (int chain : {0, 2})
  {
    for (bool whiteMoved : {true, false})
    {
      SCOPED_TRACE("previous lazy " + std::to_string(chain) + (whiteMoved ? ", White moved" : ", Black moved"));
      Read(whiteMoved ? "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
                      : "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
      EvalHashClear();
      FullEval();
      POS.DYN->lazy = (uint8)chain;
      const uint32 move = Code(whiteMoved ? "f1c4" : "g8f6");
      Make(&POS, move);

      // far outside any window: a lazy exit, whose value is the estimate
      // (mover's view below)
      Eval(&POS, 20000, 20001, move);
      ASSERT_EQ(POS.DYN->lazy, chain + 1);
      const int estimate = -POS.DYN->Value;
      const int M = 16 * chain;

      // a window starting M above the estimate: not outside by more than M
      EvalHashClear();
      SpoilMaps(POS.DYN);
      Eval(&POS, estimate + M, estimate + M + 100, move);
      EXPECT_EQ(POS.DYN->lazy, 0);
      EXPECT_NE(Slot(&POS).load(), 0u);  // a full evaluation stores
      ExpectMapsOfPosition(&POS, "full evaluation");

      // one point more and the lazy exit is taken, without a store
      EvalHashClear();
      SpoilMaps(POS.DYN);
      Eval(&POS, estimate + M + 1, estimate + M + 100, move);
      EXPECT_EQ(POS.DYN->lazy, chain + 1);
      EXPECT_EQ(POS.DYN->Value, -estimate);
      EXPECT_EQ(Slot(&POS).load(), 0u);
      ExpectMapsOfPosition(&POS, "lazy exit");

      // the same on the window's upper side
      EvalHashClear();
      Eval(&POS, estimate - M - 100, estimate - M, move);
      EXPECT_EQ(POS.DYN->lazy, 0);
      EvalHashClear();
      Eval(&POS, estimate - M - 100, estimate - M - 1, move);
      EXPECT_EQ(POS.DYN->lazy, chain + 1);
    }
  }
}

TEST(Eval, FullWindowNeverExitsLazily)
{
  Read("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  EvalHashClear();
  FullEval();
  POS.DYN->lazy = 200;  // the widest margin a chain can reach
  Make(&POS, Code("f1c4"));
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, Code("f1c4"));
  EXPECT_EQ(POS.DYN->lazy, 0);
}

// Threads share the cache without locks: whatever one thread stores or
// clears, another reads either a whole entry of its own position or a miss.
// The lazy exit is never taken where the draw rules of the final corrections
// must be seen: a side whose only piece is one knight or bishop with its
// pawns on at most one file, and king, bishop and knight against king.
TEST(Eval, LazyExitNotTakenWhereTheDrawRulesDecide)
{
  const struct
  {
    const char *what, *fen, *move;
    bool lazy;
  } cases[] = {
      {"White bishop, pawns on the h-file", "7k/8/8/8/8/8/7P/2B3K1 w - - 0 1", "g1f1", false},
      {"White bishop, no pawn", "7k/8/8/8/8/8/8/2B3K1 w - - 0 1", "g1f1", false},
      {"White bishop, pawns on two files", "7k/8/8/8/8/8/6PP/2B3K1 w - - 0 1", "g1f1", true},
      {"Black knight, pawns on the h-file", "2n3k1/7p/7p/8/8/8/8/6K1 b - - 0 1", "g8f8", false},
      {"Black knight, pawns on two files", "2n3k1/6pp/8/8/8/8/8/6K1 b - - 0 1", "g8f8", true},
      {"White bishop and knight against king", "7k/8/8/8/8/8/8/2B1N1K1 w - - 0 1", "g1f1", false},
      {"Black bishop and knight against king", "2b1n1k1/8/8/8/8/8/8/6K1 w - - 0 1", "g1f1", false},
      // a second piece: the single-minor rules do not apply
      {"White bishop and rook, pawns on the h-file", "7k/8/8/8/8/8/7P/2B2RK1 w - - 0 1", "g1h1", true},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen + " " + c.move);
    int value;
    EXPECT_EQ(LazyAfter(c.fen, c.move, value), c.lazy);
    if (!c.lazy)
    {
      // a full evaluation, the window notwithstanding
      EXPECT_EQ(value, FullValue());
    }
  }
}

TEST(Eval, CacheSharedByThreadsGivesEachItsOwnValues)
{
  constexpr int THREADS = 2, POSITIONS = 4, ROUNDS = 3000;
  static typePOS records[THREADS][POSITIONS];
  static typeDYNAMIC plies[THREADS][POSITIONS][4];
  int reference[POSITIONS];
  for (int i = 0; i < POSITIONS; i++)
  {
    Read(VARIED[5 + i]);
    EvalHashClear();
    FullEval();
    reference[i] = POS.DYN->Value;
    for (int t = 0; t < THREADS; t++)
    {
      CopyForThread(&records[t][i], POS, t, plies[t][i]);
    }
  }
  int wrong[THREADS] = {};
  auto work = [&](int t) {
    for (int round = 0; round < ROUNDS; round++)
    {
      const int i = (round + t) % POSITIONS;
      Eval(&records[t][i], EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
      if (records[t][i].DYN->Value != reference[i])
        wrong[t]++;
      if (t == 0 && round % 64 == 0)
        EvalHashClear();
    }
  };
  std::thread helper(work, 1);
  work(0);
  helper.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}
