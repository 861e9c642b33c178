// What the zero-window nodes try first and which moves they try at all:
// the hash move taken from the table's slots, the internal search that finds
// one, the reduced move sets far below the bound (the tactical set, the
// check-and-gain set of the low-depth search), and the killers and history
// that a fail high leaves for the next visit.
#include <gtest/gtest.h>

#include <string>

#include "node_search.h"
#include "zero_window.h"

namespace
{
using MoveOrdering = SmallTable;
}  // namespace

// Among the slots of the position's key, the hash move is the move of the
// slot with the deepest lower bound, the earlier slot on equal depths; a
// slot whose lower depth is 0 never gives it.
TEST_F(MoveOrdering, HashMoveFromTheSlots)
{
  struct
  {
    int depth0, depth1;  // lower depths of slots 0 and 1 (slot 1 unused when -1)
    int expect;          // 0, 1: the move of that slot; -1: none
  } cases[] = {{5, 5, 0}, {3, 5, 1}, {5, 3, 0}, {0, -1, -1}, {0, 2, 1}, {1, 1, 0}};
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = std::string(flip ? "Black" : "White") + " slots of depths " +
                             std::to_string(c.depth0) + ", " + std::to_string(c.depth1);
      typePOS *P = Root(Fen(ROOK_UP, flip));
      const uint64_t key = P->DYN->HASH;
      const uint32_t moves[2] = {Move("a1a5", flip), Move("e1d2", flip)};
      PutSlot(0, key, FLAG_LOWER | FLAG_UPPER, c.depth0, -20000, 3, 20000, moves[0]);
      if (c.depth1 >= 0)
        PutSlot(1, key, FLAG_LOWER, c.depth1, -20000, 0, 0, moves[1]);
      const uint32_t expect = c.expect < 0 ? 0 : moves[c.expect];
      typeProbe found;
      int v;
      const bool cut = flip ? ProbeZeroWindow<PROBE_ALL, BLACK>(P, key, 0, 20, &v, &found)
                            : ProbeZeroWindow<PROBE_ALL, WHITE>(P, key, 0, 20, &v, &found);
      EXPECT_FALSE(cut) << at;
      EXPECT_EQ(found.move, expect) << at << ": zero-window probe";
      uint32_t leaf_move = 0;
      EXPECT_FALSE(ProbeLeaf<false>(P, 0, 20, &v, &leaf_move)) << at;
      EXPECT_EQ(leaf_move, expect) << at << ": low-depth probe";
      EXPECT_FALSE(ProbePV(P, 20, &v, &found)) << at;
      EXPECT_EQ(found.move, expect) << at << ": PV probe";
    }
}

// A cut node without a hash move finds one by a search of the same node at
// depth - 4 (the low-depth search up to 7). A lower bound of exactly that
// depth answers it at once; one a half-ply shallower does not, and the
// inner search then makes the node's moves as well.
TEST_F(MoveOrdering, InternalSearchOfTheCutNodeAtDepthLessFour)
{
  for (int depth : {14, 11, 9})
    for (bool flip : {false, true})
    {
      const std::string at = std::string(flip ? "Black" : "White") + " depth " + std::to_string(depth);
      uint64_t nodes[2];
      for (int i = 0; i < 2; i++)
      {
        Ladder L = SetUpLadder(CUT, flip, 1, 20000);
        L.P->DYN->flags |= NullBit(L.P);  // a lower bound without a move ends the inner cut node
        Put(L.P->DYN->HASH, FLAG_LOWER, depth - 4 - i, L.VALUE, 0, 0, 0);
        L.P->nodes = 0;
        EXPECT_EQ(Search(CUT, L.P, L.VALUE, depth), L.VALUE - 1) << at;
        nodes[i] = L.P->nodes;
      }
      EXPECT_GT(nodes[1], nodes[0]) << at;
    }
}

// Far below the bound the cut and all nodes try only the tactical set (the
// hash move, captures, checks): from 48 * (depth - 5) below (all node:
// depth - 4) up to depth 19, and without the pawn captures from 48 *
// (depth - 2) below. A winning pawn capture and a winning quiet move show
// what was tried.
TEST_F(MoveOrdering, TacticalSetFarBelowTheBound)
{
  const char *fen = "7k/6pp/8/3p4/8/8/6PP/3RK3 w - - 0 1";  // Rxd5 takes a pawn, no check to give
  struct
  {
    Kind kind;
    int depth;
    const char *winner;
    int below;  // VALUE - the static value
    bool tried;
  } cases[] = {
      {CUT, 8, "d1d5", 287, true},   {CUT, 8, "d1d5", 288, false},   // pawns left out from 48 * 6
      {CUT, 12, "d1d5", 479, true},  {CUT, 12, "d1d5", 480, false},
      {ALL, 8, "d1d5", 287, true},   {ALL, 8, "d1d5", 288, false},
      {CUT, 8, "d1d2", 143, true},   {CUT, 8, "d1d2", 144, false},   // quiet moves left out from 48 * 3
      {CUT, 12, "d1d2", 335, true},  {CUT, 12, "d1d2", 336, false},  // from 48 * 7
      {ALL, 8, "d1d2", 191, true},   {ALL, 8, "d1d2", 192, false},   // from 48 * 4
      {CUT, 19, "d1d2", 800, false}, {CUT, 20, "d1d2", 800, true},   // only up to depth 19
      {ALL, 19, "d1d2", 800, false}, {ALL, 20, "d1d2", 800, true},
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = Where(c.kind, flip) + " depth " + std::to_string(c.depth) + " " + c.winner + " " +
                             std::to_string(c.below) + " below the bound";
      typePOS *P = Root(Fen(fen, flip));
      P->DYN->flags &= (uint8_t)~NullBit(P);
      const int VALUE = P->DYN->Value + c.below;
      Put(P->DYN->HASH, FLAG_LOWER, 1, -20000, 0, 0, Move("e1e2", flip));
      const uint32_t winner = Move(c.winner, flip);
      HISTORY[0][P->sq[FROM(winner)]][TO(winner)] = 0xF000;
      AnswerReplies(P, VALUE, winner);
      EXPECT_EQ(Search(c.kind, P, VALUE, c.depth) >= VALUE, c.tried) << at;
    }
}

// A little below the bound at depth 3 or less, the low-depth search tries
// the captures, the checks and the quiet moves whose learned gain reaches
// VALUE + 4 * depth + 5 - the static value.
TEST_F(MoveOrdering, CheckAndGainSetOfTheLowDepthSearch)
{
  // (at depth 3 the move under test comes third: the futility test after
  // the move, from the depth-th move on, leaves it alone)
  const int depth = 3;
  const struct
  {
    int below, mask;  // VALUE - the static value; the gain a quiet move needs
  } cases[] = {{13, 30}, {20, 37}, {74, 91}};  // below + 4 * 3 + 5
  for (const auto &c : cases)
    for (bool flip : {false, true})
      for (int gain : {c.mask - 1, c.mask})
      {
        const std::string at = std::string(flip ? "Black" : "White") + " depth " + std::to_string(depth) +
                               " below " + std::to_string(c.below) + " gain " + std::to_string(gain);
        Ladder L = SetUpLadder(LOW, flip, 1, gain, c.below);
        Put(ChildKey(L.P, L.target), FLAG_UPPER, 0, 0, 250, -L.VALUE);
        EXPECT_EQ(Search(LOW, L.P, L.VALUE, depth) >= L.VALUE, gain >= c.mask) << at;
      }
}

// The PV node's singular test of its hash move at depth 16: the hash move's
// score v from a search at depth 6, then exclusion searches at depth 8
// against v - 8 and v - 16; falling below the first gives one half-ply
// more, below both two. The reply position of the hash move is answered by
// an exact entry of the depth it is then searched at (every move then costs
// one node), not by one a half-ply shallower.
TEST_F(MoveOrdering, SingularTestOfThePVNode)
{
  enum { NEITHER, FIRST, BOTH };  // which exclusion searches fall short
  const int depth = 16, r = 8, ALPHA = -50, BETA = 50;
  for (int fail_low : {NEITHER, FIRST, BOTH})
    for (bool flip : {false, true})
    {
      const std::string at = std::string(flip ? "Black" : "White") + " exclusion searches short: " +
                             std::to_string(fail_low);
      const int d = depth - 2 + fail_low;  // where the hash move is searched
      uint64_t nodes[2];
      for (int i = 0; i < 2; i++)
      {
        typePOS *P = Root(Fen(FAR_AHEAD, flip));
        const uint32_t hash_move = Move("h1h2", flip), other = Move("d1d2", flip);
        Put(P->DYN->HASH, FLAG_LOWER, depth, -20000, 0, 0, hash_move);
        for (uint32_t m : LegalMoves(P))
          if (m != hash_move)
            Put(ChildKey(P, m), FLAG_EXACT | FLAG_LOWER | FLAG_UPPER, 250, 100 - ALPHA, 250, 100 - ALPHA, REPLY);
        // v = 0
        Put(ChildKey(P, hash_move), FLAG_EXACT | FLAG_LOWER | FLAG_UPPER, d - i, 0, d - i, 0, REPLY);
        const uint64_t ek = ExclusionKey(P, hash_move);
        if (fail_low == NEITHER)
          Put(ek, FLAG_LOWER, r, -8, 0, 0, other);
        else if (fail_low == FIRST)
          Put(ek, FLAG_LOWER | FLAG_UPPER, r, -16, r, -9, other);
        else
          Put(ek, FLAG_UPPER, 0, 0, r, -17);
        P->nodes = 0;
        const int v = flip ? PVNodeBlack(P, ALPHA, BETA, depth, 0) : PVNodeWhite(P, ALPHA, BETA, depth, 0);
        if (i == 0)
        {
          EXPECT_EQ(v, 0) << at;
          // the hash move is made twice: for its score, then in the loop
          EXPECT_EQ(P->nodes, LegalMoves(P).size() + 1) << at << ": every reply answered";
        }
        nodes[i] = P->nodes;
      }
      EXPECT_NE(nodes[1], nodes[0]) << at << ": the hash move searched at " << d << ", not at " << d - 1;
    }
}
