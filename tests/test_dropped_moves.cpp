// Moves that the zero-window nodes drop without searching them: the move
// straight back to where the own last move came from, the futility tests
// before and after the move, and the exchange test of quiet moves. Every
// reply position is answered by a planted entry: the move under test wins
// (its reply fails low at any depth), every other move fails. So the node
// fails high exactly when the move under test is searched; where every
// reply fails, the node count tells whether the move was made.
#include <gtest/gtest.h>

#include <string>

#include "node_search.h"

namespace
{
// The node's result told as "searched" (failed high, by the winner) or not.
bool Searched(Kind kind, typePOS *P, int VALUE, int depth, uint32_t MOVE)
{
  return Search(kind, P, VALUE, depth, MOVE) >= VALUE;
}

using DroppedMoves = SmallTable;
}  // namespace

// A move back to the square the side's last move came from, with nothing
// irreversible in between, at best repeats: skipped when the bound is above
// a draw, searched otherwise.
TEST_F(DroppedMoves, TakingBackTheLastOwnMove)
{
  struct
  {
    int bound;       // VALUE
    int reversible;  // half-moves since a capture or pawn move
    bool searched;
  } cases[] = {{1, 2, false}, {40, 9, false}, {0, 2, true}, {-30, 2, true}, {1, 1, true}};
  for (Kind kind : {CUT, ALL, EXCL, LOW})
    for (const auto &c : cases)
      for (bool flip : {false, true})
      {
        const std::string at = Where(kind, flip) + " bound " + std::to_string(c.bound) + " reversible " +
                               std::to_string(c.reversible);
        typePOS *P = Root(Fen("7k/8/8/8/8/8/8/R3K3 w - - 0 1", flip));
        const uint32_t out = Move("a1a4", flip), reply = Move("h8g8", flip), back = Move("a4a1", flip);
        Make(P, out);
        Make(P, reply);
        Eval(P, EVAL_FULL_MIN, EVAL_FULL_MAX, reply);
        P->nodes = 0;
        P->DYN->reversible = (uint8_t)c.reversible;
        P->DYN->Value = c.bound;
        P->DYN->flags &= (uint8_t)~NullBit(P);
        P->DYN->killer1 = (uint16_t)back;  // tried right after the hash move
        const uint32_t hash_move = Move("e1d1", flip), MOVE = Move("e1e2", flip);
        Put(KeyOf(kind, P, MOVE), FLAG_LOWER, 1, -20000, 0, 0, hash_move);
        AnswerReplies(P, c.bound, back);
        EXPECT_EQ(Searched(kind, P, c.bound, kind == LOW ? 4 : 8, MOVE), c.searched) << at;
      }
}

TEST_F(DroppedMoves, FutilityBeforeTheMove)
{
  // With the static value 20 below the bound, a quiet move counted as the
  // cnt-th is dropped before it is made when its learned gain is below T:
  // 20 - margin + gain < bound + 2 * cnt, where the margin grows with the
  // depth (cut node 1 << (depth - 6), all node 5 << (depth - 6), exclusion
  // search 6 << (depth - 6), low-depth search 2 * depth) and the node adds
  // its own bound (35, 35, 30, 40). The gain is set at T and one below it.
  struct
  {
    Kind kind;
    int depth, cnt;
    bool drops;
    int T;
  } cases[] = {
      {CUT, 12, 6, true, 3},       // 20 + 35 + 12 - 64
      {CUT, 9, 6, true, 59},       // 20 + 35 + 12 - 8
      {CUT, 12, 7, true, 5},       // 20 + 35 + 14 - 64
      {CUT, 12, 5, false, 0},      // only beyond the fifth move
      {ALL, 12, 6, true, -253},    // 20 + 35 + 12 - 320
      {ALL, 10, 6, true, -13},     // 20 + 35 + 12 - 80
      {ALL, 20, 6, false, 0},      // only up to depth 19
      {EXCL, 12, 6, true, -322},   // 20 + 30 + 12 - 384
      {EXCL, 9, 6, true, 14},      // 20 + 30 + 12 - 48
      {LOW, 4, 4, true, 60},       // 20 + 40 + 8 - 8
      {LOW, 6, 6, true, 60},       // 20 + 40 + 12 - 12
      {LOW, 4, 3, false, 0},       // only from the depth-th move on
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = Where(c.kind, flip) + " depth " + std::to_string(c.depth) + " cnt " +
                             std::to_string(c.cnt);
      if (!c.drops)
      {
        EXPECT_EQ(LadderNodes(c.kind, flip, c.depth, c.cnt, -20000), LadderNodes(c.kind, flip, c.depth, c.cnt, 20000))
            << at << ": never dropped";
        continue;
      }
      const uint64_t dropped = LadderNodes(c.kind, flip, c.depth, c.cnt, c.T - 1);
      const uint64_t made = LadderNodes(c.kind, flip, c.depth, c.cnt, c.T);
      EXPECT_EQ(made, dropped + 1) << at << ": gain " << c.T << " keeps the move, " << c.T - 1 << " drops it";
      EXPECT_EQ(LadderNodes(c.kind, flip, c.depth, c.cnt, c.T - 300), dropped) << at;
      EXPECT_EQ(LadderNodes(c.kind, flip, c.depth, c.cnt, c.T + 300), made) << at;
    }
}

// Futility after the move: a late quiet move is taken back unsearched when
// the new position's static value, with a margin that doubles with every
// half-ply (2 << (depth - 6); 2 * depth in the low-depth search), stays
// below VALUE - 15 + cnt (VALUE + cnt in the low-depth search). The cut node
// applies it from the third move on, the other nodes from the sixth (the
// low-depth search from the depth-th). The target Ra1-c1 raises the static
// value by 1, so it is dropped when VALUE is more than T above the static
// value before it, T = margin + 1 + 15 - cnt (margin + 1 - cnt in the
// low-depth search); the bound is set at T and one above.
TEST_F(DroppedMoves, FutilityAfterTheMove)
{
  struct
  {
    Kind kind;
    int depth, cnt;
    bool applies;
    int T;
  } cases[] = {
      {CUT, 12, 3, true, 141},  // 2 << 6 = 128, + 1 + 15 - 3
      {CUT, 12, 2, false, 142},
      {CUT, 9, 4, true, 28},    // 2 << 3 = 16, + 1 + 15 - 4
      {ALL, 8, 6, true, 18},    // 2 << 2 = 8, + 1 + 15 - 6
      {ALL, 8, 5, false, 19},
      {ALL, 10, 7, true, 41},   // 2 << 4 = 32, + 1 + 15 - 7
      {EXCL, 8, 6, true, 18},
      {EXCL, 8, 5, false, 19},
      {LOW, 4, 4, true, 5},     // 2 * 4 = 8, + 1 - 4
      {LOW, 4, 3, false, 6},
      {LOW, 6, 6, true, 7},     // 2 * 6 = 12, + 1 - 6
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = Where(c.kind, flip) + " depth " + std::to_string(c.depth) + " cnt " +
                             std::to_string(c.cnt);
      // the target's static gain, from the mover's side
      Ladder L = SetUpLadder(c.kind, flip, c.cnt, 20000);
      const int Value = L.P->DYN->Value;
      Make(L.P, L.target);
      Eval(L.P, EVAL_FULL_MIN, EVAL_FULL_MAX, L.target);
      ASSERT_EQ(-L.P->DYN->Value - Value, 1) << at;
      Undo(L.P, L.target);
      for (int above : {c.T, c.T + 1})
      {
        L = SetUpLadder(c.kind, flip, c.cnt, 20000, above);
        Put(ChildKey(L.P, L.target), FLAG_UPPER, 0, 0, 250, -L.VALUE);
        const bool dropped = c.applies && above > c.T;
        EXPECT_EQ(Searched(c.kind, L.P, L.VALUE, c.depth, L.MOVE), !dropped)
            << at << " bound " << above << " above, threshold " << c.T;
      }
    }
}

// The all node and the exclusion search drop a quiet move that loses
// material by the exchange test, as long as the static value with a margin
// of 2 << (depth - 6) is not more than 124 above the bound; a quiet king
// move, a direct check and the cut node's moves are never dropped so.
TEST_F(DroppedMoves, QuietMovesThatLoseMaterial)
{
  // Ra3 loses the rook to the pawn on b4; Ra6 is a check the pawn on b7
  // answers by taking; Kd2 loses nothing, but a king move is not tested.
  const char *fen = "8/1p6/7k/8/1p6/8/8/R3K3 w - - 0 1";
  struct
  {
    Kind kind;
    int depth;
    const char *target;
    int below;  // the static value minus VALUE
    bool searched;
  } cases[] = {
      {ALL, 8, "a1a3", -20, false},  {ALL, 8, "a1a3", 116, false}, {ALL, 8, "a1a3", 117, true},
      {ALL, 10, "a1a3", 92, false},  {ALL, 10, "a1a3", 93, true}, {ALL, 20, "a1a3", -20, true},
      {EXCL, 8, "a1a3", 116, false}, {EXCL, 8, "a1a3", 117, true},
      {CUT, 12, "a1a3", -20, true},
      {ALL, 8, "a1a6", -20, true},   {EXCL, 8, "a1a6", -20, true},
      {ALL, 8, "e1d2", -20, true},
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = Where(c.kind, flip) + " depth " + std::to_string(c.depth) + " " + c.target +
                             " static value " + std::to_string(c.below) + " over the bound";
      typePOS *P = Root(Fen(fen, flip));
      const uint32_t target = Move(c.target, flip), MOVE = Move("e1f1", flip);
      const int VALUE = 50;
      P->DYN->Value = VALUE + c.below;
      P->DYN->flags &= (uint8_t)~NullBit(P);
      HISTORY[0][P->sq[FROM(target)]][TO(target)] = 0xF000;  // the first quiet move
      Put(KeyOf(c.kind, P, MOVE), FLAG_LOWER, 1, -20000, 0, 0, Move("e1e2", flip));
      AnswerReplies(P, VALUE, target);
      EXPECT_EQ(Searched(c.kind, P, VALUE, c.depth, MOVE), c.searched) << at;
    }
}

// The low-depth search's exchange filter lets the hash move through even
// when it loses material; the same move found by the picker is dropped.
TEST_F(DroppedMoves, LowDepthExchangeFilterSparesTheHashMove)
{
  const char *fen = "7k/8/8/8/1p6/8/8/R3K3 w - - 0 1";  // Ra3 loses the rook
  for (bool as_hash_move : {true, false})
    for (bool flip : {false, true})
    {
      const std::string at = std::string(flip ? "Black" : "White") + (as_hash_move ? ", hash move" : ", picked");
      typePOS *P = Root(Fen(fen, flip));
      const uint32_t target = Move("a1a3", flip);
      const int VALUE = P->DYN->Value;
      P->DYN->flags &= (uint8_t)~NullBit(P);
      if (as_hash_move)
        Put(P->DYN->HASH, FLAG_LOWER, 1, -20000, 0, 0, target);
      else
        HISTORY[0][P->sq[FROM(target)]][TO(target)] = 0xF000;
      AnswerReplies(P, VALUE, target);
      EXPECT_EQ(Searched(LOW, P, VALUE, 4, 0), as_hash_move) << at;
    }
}
