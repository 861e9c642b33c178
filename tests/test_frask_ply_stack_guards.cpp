// The database probes that play moves need room for one more on the ply
// stack and in the repetition history: started near the end of either, they
// answer while the moves they play fit and refuse (result 0) once they
// would not, without writing past the end.
#include <gtest/gtest.h>

#include "frask_files.h"

namespace
{
typePOS POS;
// the spare records after the stack take what a faulty guard lets through
struct
{
  typeDYNAMIC plies[MAX_PLY_STACK];
  typeDYNAMIC spare[4];
} STACK;

const int LAST = MAX_PLY_STACK - 1;  // the last ply record, the last history entry

// The position on ply record `ply`, with `history` keys before it.
typePOS *At(const std::string &fen, int ply, int history = 0)
{
  ReadInto(&POS, STACK.plies, fen);
  STACK.plies[ply] = *POS.DYN;
  POS.DYN = &STACK.plies[ply];
  POS.StackHeight = (uint64)history;
  POS.STACK[history] = POS.DYN->HASH;
  return &POS;
}

struct GuardCase
{
  int ply, history, result;
};
// the position's own record or key one before the last: room for one move;
// on the last: none
const GuardCase ONE_MOVE[] = {{LAST - 1, 0, 1}, {LAST, 0, 0}, {1, LAST - 1, 1}, {1, LAST, 0}};
// room for two moves (a capture, then the replies in the new position), for
// one, for none
const GuardCase TWO_MOVES[] = {{LAST - 2, 0, 1}, {LAST - 1, 0, 0}, {1, LAST - 2, 1}, {1, LAST - 1, 0}};

std::string Trace(const GuardCase &c)
{
  return "ply " + std::to_string(c.ply) + " history " + std::to_string(c.history);
}
}  // namespace

TEST(FraskProbeGuards, WinDrawLossProbe)
{
  FreshLayer();
  TempTree tree;
  WriteFile(tree.root + "/TRIPLE.r", {TRIPLE_LOSS, 0, 0});
  WriteFile(tree.root + "/TRIPLE.R", {TRIPLE_DRAW, 0, 0});
  WriteFile(tree.root + "/TRIPLE.0", {TRIPLE_DRAW, 0, 0});
  SetDirectory(FRASK_TRIPLE_DIR, tree.root);
  Printed([] { LoadFraskTripleBases(); });
  ASSERT_EQ(NUM_TRIPLE_BASES, 3);
  for (const GuardCase &c : ONE_MOVE)
  {
    SCOPED_TRACE(Trace(c));
    int v = 7;
    // no capture: the stored loss
    EXPECT_EQ(TRIPLE_VALUE(At("4k3/8/8/8/8/8/8/K3R3 b - - 0 1", c.ply, c.history), &v), c.result);
    if (c.result)
    {
      EXPECT_EQ(v, -1);
    }
  }
  for (const GuardCase &c : TWO_MOVES)
  {
    SCOPED_TRACE(Trace(c));
    int v = 7;
    // taking the rook draws; the bare kings are probed one ply further
    EXPECT_EQ(TRIPLE_VALUE(At("4k3/8/8/8/8/8/8/Kr6 w - - 0 1", c.ply, c.history), &v), c.result);
    if (c.result)
    {
      EXPECT_EQ(v, 0);
    }
  }
}

TEST(FraskProbeGuards, ExactValueProbes)
{
  TempTree tree;
  FreshLayer();
  for (const auto &[name, value] : {std::pair<const char *, uint8>{"Pp", 5}, {"p", 2}, {"Q", 1}, {"q", 5}})
    WriteConstantDatabase(tree.root, name, value);
  RegisterFrom(tree.root);
  ASSERT_EQ(NUM_TOTAL_BASES, 4);
  for (const GuardCase &c : ONE_MOVE)
  {
    SCOPED_TRACE(Trace(c));
    // the en-passant capture is played: a draw instead of the stored loss
    int v = 7;
    EXPECT_EQ(FraskTotalBaseScore(At("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", c.ply, c.history), &v), c.result);
    if (c.result)
    {
      EXPECT_EQ(v, 2);
    }
    // without an en-passant right no move is played
    EXPECT_EQ(FraskTotalBaseScore(At("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", c.ply, c.history), &v), 1);
    // the database move tries every move of the won position
    uint32 m = 0;
    EXPECT_EQ(Frask_mossa(At("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", c.ply, c.history), &m, &v), c.result);
    if (c.result)
    {
      EXPECT_EQ(v, 5);
    }
    ROOT_BEST_MOVE = 0;
    const std::string out = Printed([&] {
      EXPECT_EQ(FraskFare(At("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", c.ply, c.history)), c.result);
    });
    SEARCH_FRASK_BASES = 1;
    EXPECT_EQ(out.empty(), !c.result) << out;
    EXPECT_EQ(ROOT_BEST_MOVE == 0, !c.result);
  }
}
