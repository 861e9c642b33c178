// Positional-gain learning: after the evaluation of a quiet move's position
// the move's entry keeps the largest gain of positional score it has brought
// the side that made it, sinking by one for each smaller gain. It learns on
// a cache hit and after a full evaluation alike, for White's moves and
// Black's, and each thread into its own slice of the table.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "fixtures.h"
#include "perft.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

// the same opening with either side to move: a quiet move and a capture each
const char *const WHITE_TO_MOVE = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
const char *const BLACK_TO_MOVE = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2";

// How the second evaluation of the move's position is reached.
enum Path
{
  CACHE_HIT,
  FULL_EVALUATION
};

int Entry(const typePOS *P, uint32 move) { return MAX_POSITIONAL_GAIN[P->cpu][P->sq[TO(move)]][move & 0xfff]; }

// Plays the move in P and evaluates the position it reaches as if the
// position before had been worth `gain` less to the mover; returns the move's
// entry in P's slice. The previous record is exact when its `lazy` is 0.
int Learn(typePOS *P, const char *text, int gain, Path path, int lazy_before = 0)
{
  const uint32 move = perft::Code(text);
  const int mover = P->wtm ? 1 : -1;  // PositionalValue is White's view
  typeDYNAMIC *const before = P->DYN;
  const typeDYNAMIC kept = *before;
  Make(P, move);
  before->lazy = 1;  // a first look that learns nothing
  Eval(P, EVAL_FULL_MIN, EVAL_FULL_MAX, move);
  before->PositionalValue = P->DYN->PositionalValue - mover * gain;
  before->lazy = (uint8)lazy_before;
  if (path == FULL_EVALUATION)
    EvalHashClear();
  Eval(P, EVAL_FULL_MIN, EVAL_FULL_MAX, move);
  EXPECT_EQ(P->DYN->lazy, 0);
  const int entry = Entry(P, move);
  Undo(P, move);
  *before = kept;
  return entry;
}

const char *PathName(Path path) { return path == CACHE_HIT ? "cache hit" : "full evaluation"; }

class PositionalGainLearning : public ::testing::Test
{
protected:
  void SetUp() override { ResetPositionalGain(); }
};

TEST_F(PositionalGainLearning, KeepsTheMoversLargestGainSinkingByOne)
{
  struct Case
  {
    const char *fen, *move;
  } cases[] = {{WHITE_TO_MOVE, "g1f3"}, {BLACK_TO_MOVE, "g8f6"}};
  for (const Case &c : cases)
    for (Path path : {CACHE_HIT, FULL_EVALUATION})
    {
      SCOPED_TRACE(std::string(c.move) + ", " + PathName(path));
      ResetPositionalGain();
      ReadInto(&POS, PLIES, c.fen);
      EXPECT_EQ(Learn(&POS, c.move, 30, path), 30);
      EXPECT_EQ(Learn(&POS, c.move, 10, path), 29);
      EXPECT_EQ(Learn(&POS, c.move, 40, path), 40);
      EXPECT_EQ(Learn(&POS, c.move, -5, path), 39);
    }
}

TEST_F(PositionalGainLearning, NothingLearntFromACaptureOrAfterALazyExit)
{
  struct Case
  {
    const char *what, *fen, *move;
    int lazy_before;
  } cases[] = {
      {"White takes", WHITE_TO_MOVE, "e4d5", 0},
      {"Black takes", BLACK_TO_MOVE, "d5e4", 0},
      {"White's move after a lazy exit", WHITE_TO_MOVE, "g1f3", 1},
      {"Black's move after a lazy exit", BLACK_TO_MOVE, "g8f6", 1},
  };
  for (const Case &c : cases)
    for (Path path : {CACHE_HIT, FULL_EVALUATION})
    {
      SCOPED_TRACE(std::string(c.what) + ", " + PathName(path));
      ReadInto(&POS, PLIES, c.fen);
      EXPECT_EQ(Learn(&POS, c.move, 30, path, c.lazy_before), 0);
    }
}

// Two search threads learning the same move keep separate entries, and the
// slices of the threads that did not learn stay untouched.
TEST_F(PositionalGainLearning, EachThreadLearnsIntoItsOwnSlice)
{
  static typePOS records[2];
  static typeDYNAMIC plies[2][MAX_PLY_STACK];
  const int gains[2] = {30, 12};
  for (int t = 0; t < 2; t++)
  {
    ReadInto(&records[t], plies[t], BLACK_TO_MOVE);
    records[t].cpu = (uint64)t;
  }
  int learnt[2] = {};
  auto work = [&](int t) { learnt[t] = Learn(&records[t], "g8f6", gains[t], CACHE_HIT); };
  std::thread helper(work, 1);
  work(0);
  helper.join();
  EXPECT_EQ(learnt[0], 30);
  EXPECT_EQ(learnt[1], 12);
  const uint32 move = perft::Code("g8f6");
  for (int cpu = 0; cpu < 4; cpu++)
    EXPECT_EQ(MAX_POSITIONAL_GAIN[cpu][bEnumN][move & 0xfff], cpu < 2 ? gains[cpu] : 0) << "thread " << cpu;
}
}  // namespace
