// The depths at which the zero-window nodes search their moves: a reduced
// scout first, the full depth only when the scout reaches the bound, the
// lighter reductions of the in-check routines, and the children of checking
// moves. Entries are planted in the reply position of the move under test:
// an entry answers a search of its depth or shallower, so a pair of entries
// one half-ply apart pins the depth, and entries of two depths in the order
// the probe reads them tell which searches ran.
#include <gtest/gtest.h>

#include <string>

#include "node_search.h"

namespace
{
// In the reply position of `move`: at depth `scout` and below the mover
// reaches VALUE (the scout fails high); from there to `full` the mover
// falls short. Slot 0 is read first.
void ScoutHighFullLow(typePOS *P, uint32_t move, int VALUE, int scout, int full)
{
  const uint64_t key = ChildKey(P, move);
  PutSlot(0, key, FLAG_UPPER, 0, 0, scout, -VALUE);
  PutSlot(1, key, FLAG_LOWER, full, 1 - VALUE, 0, 0, REPLY);
}

// The other way round: the scout falls short, a full search would reach it.
void ScoutLowFullHigh(typePOS *P, uint32_t move, int VALUE, int scout, int full)
{
  const uint64_t key = ChildKey(P, move);
  PutSlot(0, key, FLAG_LOWER, scout, 1 - VALUE, 0, 0, REPLY);
  PutSlot(1, key, FLAG_UPPER, 0, 0, full, -VALUE);
}

// Two quiet evasions and nothing else: Rd1 and Re1 put a rook between the
// king and the checking rook on a1.
const char *const TWO_EVASIONS = "k7/8/8/8/8/8/3RR1PP/r6K w - - 0 1";

// The in-check position with Rd1 as the hash move (searched first, at full
// depth) and Re1 second; Rd1 fails at every depth.
typePOS *SetUpEvasions(Kind kind, bool flip, int *VALUE)
{
  typePOS *P = Root(Fen(TWO_EVASIONS, flip));
  EXPECT_TRUE(InCheck(P));
  EXPECT_EQ(LegalMoves(P).size(), 2u);
  *VALUE = P->DYN->Value;
  const uint32_t first = Move("d2d1", flip);
  Put(KeyOf(kind, P, 0), FLAG_LOWER, 1, -20000, 0, 0, first);
  Put(ChildKey(P, first), FLAG_LOWER, 250, 1 - *VALUE, 0, 0, REPLY);
  P->nodes = 0;
  return P;
}

using ReducedSearch = SmallTable;
}  // namespace

// A late quiet move is scouted shallower than the node's depth.
TEST_F(ReducedSearch, QuietMovesAreScoutedShallower)
{
  // The reply to the move under test is answered by a planted entry of the
  // scout's depth: one half-ply shallower it is searched for real.
  struct
  {
    Kind kind;
    int depth, cnt;
    int scout;  // the depth of the first search of the reply
  } cases[] = {
      {CUT, 14, 3, 6},   // depth - 6 - BSR(cnt + 4)
      {CUT, 14, 4, 5},
      {CUT, 15, 6, 6},
      {ALL, 20, 2, 18},  // the first three moves are not reduced
      {ALL, 20, 3, 16},  // depth - 2 - BSR(cnt + 1)
      {ALL, 20, 6, 16},
      {ALL, 20, 7, 15},
      {EXCL, 20, 7, 15},
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = Where(c.kind, flip) + " depth " + std::to_string(c.depth) + " cnt " +
                             std::to_string(c.cnt);
      uint64_t nodes[3];
      const int seeds[3] = {250, c.scout, c.scout - 1};
      for (int i = 0; i < 3; i++)
      {
        Ladder L = SetUpLadder(c.kind, flip, c.cnt, 20000);
        Put(ChildKey(L.P, L.target), FLAG_LOWER, seeds[i], 1 - L.VALUE, 0, 0, Move("h8g8", flip));
        L.P->nodes = 0;
        Search(c.kind, L.P, L.VALUE, c.depth, L.MOVE);
        nodes[i] = L.P->nodes;
      }
      EXPECT_EQ(nodes[1], nodes[0]) << at << ": answered by the entry of depth " << c.scout;
      EXPECT_GT(nodes[2], nodes[1]) << at << ": not by one of depth " << c.scout - 1;
    }
}

// A reduced scout that reaches the bound is searched again at full depth,
// whose answer stands; a scout that falls short is not searched again.
TEST_F(ReducedSearch, FullDepthOnlyAfterAScoutThatReachesTheBound)
{
  struct
  {
    Kind kind;
    int depth, cnt, scout, full;
  } cases[] = {
      {CUT, 14, 3, 6, 12}, {CUT, 15, 6, 6, 13}, {ALL, 20, 3, 16, 18}, {ALL, 20, 7, 15, 18}, {EXCL, 20, 7, 15, 18},
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = Where(c.kind, flip) + " depth " + std::to_string(c.depth) + " cnt " +
                             std::to_string(c.cnt);
      Ladder L = SetUpLadder(c.kind, flip, c.cnt, 20000);
      ScoutHighFullLow(L.P, L.target, L.VALUE, c.scout, c.full);
      EXPECT_EQ(Search(c.kind, L.P, L.VALUE, c.depth, L.MOVE), L.VALUE - 1) << at << ": the full search fails";

      L = SetUpLadder(c.kind, flip, c.cnt, 20000);
      ScoutLowFullHigh(L.P, L.target, L.VALUE, c.scout, c.full);
      EXPECT_EQ(Search(c.kind, L.P, L.VALUE, c.depth, L.MOVE), L.VALUE - 1) << at << ": no full search";
    }
}

// In check, the evasions after the first are scouted at depth - 3 (cut
// node) or depth - 2 (all node), less one for the second evasion, less
// BSR(depth - 7) more in a cut node above depth 8; the first evasion, and a
// scout that reaches the bound, get depth - 2.
TEST_F(ReducedSearch, InCheckScoutAndFullDepths)
{
  struct
  {
    Kind kind;
    int depth, scout, full;
  } cases[] = {
      {CUT, 8, 4, 6}, {CUT, 9, 4, 7}, {CUT, 10, 5, 8}, {CUT, 12, 6, 10}, {CUT, 15, 8, 13},
      {ALL, 8, 5, 6}, {ALL, 12, 9, 10}, {ALL, 15, 12, 13},
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = Where(c.kind, flip, true) + " depth " + std::to_string(c.depth);
      const uint32_t first = Move("d2d1", flip), second = Move("e2e1", flip);
      // the depths of the scout of the second evasion and of the first
      // evasion's search, each pinned by a pair of entries
      struct
      {
        uint32_t move;
        int depth;
        const char *what;
      } pins[] = {{second, c.scout, "scout"}, {first, c.full, "first evasion"}};
      for (const auto &pin : pins)
      {
        uint64_t nodes[3];
        const int seeds[3] = {250, pin.depth, pin.depth - 1};
        for (int i = 0; i < 3; i++)
        {
          int VALUE;
          typePOS *P = SetUpEvasions(c.kind, flip, &VALUE);
          Put(ChildKey(P, pin.move), FLAG_LOWER, seeds[i], 1 - VALUE, 0, 0, REPLY);
          if (pin.move == first)
            Put(ChildKey(P, second), FLAG_LOWER, 250, 1 - VALUE, 0, 0, REPLY);
          P->nodes = 0;
          EXPECT_EQ(Search(c.kind, P, VALUE, c.depth), VALUE - 1) << at;
          nodes[i] = P->nodes;
        }
        EXPECT_EQ(nodes[1], nodes[0]) << at << ": " << pin.what << " answered by the entry of depth " << pin.depth;
        EXPECT_GT(nodes[2], nodes[1]) << at << ": " << pin.what << " not by one of depth " << pin.depth - 1;
      }

      // the scout of the second evasion reaches the bound: searched again
      // at full depth, which fails
      int VALUE;
      typePOS *P = SetUpEvasions(c.kind, flip, &VALUE);
      ScoutHighFullLow(P, second, VALUE, c.scout, c.full);
      EXPECT_EQ(Search(c.kind, P, VALUE, c.depth), VALUE - 1) << at << ": the full search fails";
      P = SetUpEvasions(c.kind, flip, &VALUE);
      ScoutLowFullHigh(P, second, VALUE, c.scout, c.full);
      EXPECT_EQ(Search(c.kind, P, VALUE, c.depth), VALUE - 1) << at << ": no full search";
    }
}

// A checking move is searched at depth - 1 by the in-check routine of the
// child kind: in a cut node depth - 2 + max(E, 1), so without an extension
// as in the all node and the exclusion search.
TEST_F(ReducedSearch, CheckingMovesOneHalfPlyShallower)
{
  for (Kind kind : {CUT, ALL, EXCL})
    for (int depth : {10, 13})
      for (bool flip : {false, true})
      {
        const std::string at = Where(kind, flip) + " depth " + std::to_string(depth);
        const uint32_t check = Move("a1a8", flip);
        uint64_t nodes[3];
        const int seeds[3] = {250, depth - 1, depth - 2};
        for (int i = 0; i < 3; i++)
        {
          Ladder L = SetUpLadder(kind, flip, 1, 20000);
          L.P->DYN->killer1 = (uint16_t)check;  // right after the hash move
          Put(ChildKey(L.P, check), FLAG_LOWER, seeds[i], 1 - L.VALUE, 0, 0, REPLY);
          L.P->nodes = 0;
          EXPECT_EQ(Search(kind, L.P, L.VALUE, depth, L.MOVE), L.VALUE - 1) << at;
          nodes[i] = L.P->nodes;
        }
        EXPECT_EQ(nodes[1], nodes[0]) << at << ": answered by the entry of depth " << depth - 1;
        EXPECT_GT(nodes[2], nodes[1]) << at << ": not by one of depth " << depth - 2;
      }
}

// The low-depth search in check searches its evasions at depth - 2 (a check
// at depth - 1), one half-ply deeper while more than 17 units of material
// stand on the board after the evasion: the reply position of the evasion
// under test keeps the bound of that depth, the others are answered by the
// table.
TEST_F(ReducedSearch, LowDepthEvasionsDeeperWithMaterialOnTheBoard)
{
  struct
  {
    const char *fen, *evasion;
    int extension;
  } cases[] = {
      {"rnbqk1nr/pppp1ppp/8/4p3/1b1P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 3", "c2c3", 1},  // every man still there
      {"4k3/8/8/8/8/8/4r3/4K2R w - - 0 1", "e1d1", 0},
  };
  for (const auto &c : cases)
    for (int depth : {4, 6})
      for (bool flip : {false, true})
      {
        const std::string at = std::string(c.fen) + (flip ? " flipped" : "") + " depth " + std::to_string(depth);
        typePOS *P = Root(Fen(c.fen, flip));
        ASSERT_TRUE(InCheck(P)) << at;
        const int VALUE = P->DYN->Value;
        const uint32_t target = Move(c.evasion, flip);
        for (uint32_t m : LegalMoves(P))
          if (m != target)
            Put(ChildKey(P, m), FLAG_LOWER, 250, 1 - VALUE, 0, 0, REPLY);
        Search(LOW, P, VALUE, depth);
        EXPECT_EQ(DeepestBound(ChildKey(P, target)), depth - 2 + c.extension) << at;
      }
}
