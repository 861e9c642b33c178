// The record a null move pushes: passing captures nothing, whatever the move
// before it took, so a cut node reached by a pass gives its hash move no
// recapture extension (the pass has no destination square to take back on).
#include <gtest/gtest.h>

#include <string>

#include "node_search.h"
#include "null_move.h"

namespace
{
class NullMoveRecord : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureTables();
    InitHash(4);
  }
  void TearDown() override
  {
    InitHash(32);
    NewGame(ROOT_POSIZIONE0, 1);
  }
};
}  // namespace

TEST_F(NullMoveRecord, APassCapturesNothing)
{
  // One side takes the rook on d2, the other passes, and the first side's
  // hash move goes to a1 (square 0, the destination bits of the pass's move
  // 0): it is searched at 12 - 2 like any other quiet move, the reply at 10.
  struct
  {
    const char *fen, *capture, *to_a1;
  } cases[] = {
      {"k7/r7/8/8/3r4/7K/3R4/8 b - - 0 1", "d4d2", "a7a1"},
      {"K7/R7/8/8/3R4/7k/3r4/8 w - - 0 1", "d4d2", "a7a1"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.fen);
    typePOS *P = Root(c.fen);
    const uint32_t capture = perft::Code(c.capture);
    Make(P, capture);
    Eval(P, EVAL_FULL_MIN, EVAL_FULL_MAX, capture);
    ASSERT_NE(P->DYN->cp, 0);
    MakeNull(P);
    EXPECT_EQ(P->DYN->cp, 0) << "a pass takes nothing";
    EXPECT_EQ(P->DYN->exact, 0);
    EXPECT_EQ(P->DYN->wKcheck | P->DYN->bKcheck, 0u) << "nobody is in check after a pass";
    P->nodes = 0;
    const int VALUE = 0;
    const uint32_t to_a1 = perft::Code(c.to_a1);
    Put(P->DYN->HASH, FLAG_LOWER, 2, -20000, 0, 0, to_a1);
    const int v = P->wtm ? CutNodeWhite(P, VALUE, 12) : CutNodeBlack(P, VALUE, 12);
    EXPECT_GE(v, VALUE);
    EXPECT_EQ((P->DYN + 1)->move, to_a1);
    EXPECT_EQ(DeepestBound(ChildKey(P, to_a1)), 10);
    UndoNull(P);
  }
}
