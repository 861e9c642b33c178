// The zero-window node searches that prune: the cut node with the null
// move, the all node, the exclusion search and the low-depth search, driven
// directly on small positions. Where a rule is about the depth of an inner
// search, table entries of a chosen depth are planted where that search
// will look: an entry cuts a search off only when the search runs at that
// depth or shallower, so a pair of entries one half-ply apart pins the
// depth. Where a rule is about whether a move is made at all, the node count
// tells, with every child answered by a planted entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "node_search.h"
#include "null_move.h"

namespace
{
using PruningCutNode = SmallTable;
using PruningEntry = SmallTable;
using PruningExclude = SmallTable;
using PruningLowDepth = SmallTable;
using PruningNoMoves = SmallTable;
using PruningNullMove = SmallTable;
using PruningProbe = SmallTable;
using PruningRestores = SmallTable;
using PruningStores = SmallTable;

// ------------------------------------------------------------------ null move

TEST_F(PruningNullMove, MakeAndUndoPassTheMove)
{
  // the pawn on e5 has just come from e7, so d5xe6 en passant is possible
  for (bool flip : {false, true})
  {
    typePOS *P = Root(Fen("4k3/8/8/3Pp3/8/8/8/R3K3 w - e6 0 1", flip));
    typeDYNAMIC *old = P->DYN;
    ASSERT_NE(old->ep, 0) << "the en-passant square is kept";
    old->flags |= 3;
    const typeDYNAMIC before = *old;
    uint8_t board[64];
    memcpy(board, P->sq, 64);
    const uint64_t stack = P->StackHeight, nodes = P->nodes;
    const int height = P->height, wtm = P->wtm;

    MakeNull(P);
    typeDYNAMIC *next = P->DYN;
    EXPECT_EQ(next, old + 1);
    {
      // the key of the same men with the other side to move and no en passant
      static typePOS passed;
      static typeDYNAMIC passed_plies[MAX_PLY_STACK];
      ReadInto(&passed, passed_plies, Fen("4k3/8/8/3Pp3/8/8/8/R3K3 b - - 0 1", flip));
      EXPECT_EQ(next->HASH, passed.DYN->HASH);
    }
    EXPECT_EQ(next->ep, 0);
    EXPECT_EQ(next->PAWN_HASH, before.PAWN_HASH);
    EXPECT_EQ(next->material, before.material);
    EXPECT_EQ(next->STATIC, before.STATIC);
    EXPECT_EQ(next->oo, before.oo);
    EXPECT_EQ(next->reversible, before.reversible + 1);
    EXPECT_EQ(next->wAtt, before.wAtt);
    EXPECT_EQ(next->bAtt, before.bAtt);
    // the pass costs a tempo of 5, pinned for the benchmark counts
    EXPECT_EQ(next->Value, -5 - before.Value);
    EXPECT_EQ(next->PositionalValue, before.PositionalValue);
    EXPECT_EQ(next->flags & 3, 0) << "no null move answers a null move";
    EXPECT_EQ(next->move, 0);
    EXPECT_EQ(old->SAVED_FLAGS, before.flags);
    EXPECT_EQ(P->wtm, wtm ^ 1);
    EXPECT_EQ(P->height, height + 1);
    EXPECT_EQ(P->StackHeight, stack + 1);
    EXPECT_EQ(P->STACK[P->StackHeight], next->HASH);
    EXPECT_EQ(P->nodes, nodes + 1);
    EXPECT_EQ(memcmp(board, P->sq, 64), 0) << "the board is not touched";

    // a verification search clears the bits of the record it runs on; the
    // take-back restores them from the saved copy
    old->flags = 0;
    UndoNull(P);
    EXPECT_EQ(P->DYN, old);
    EXPECT_EQ(P->wtm, wtm);
    EXPECT_EQ(P->height, height);
    EXPECT_EQ(P->StackHeight, stack);
    EXPECT_EQ(old->flags, before.flags);
    EXPECT_EQ(old->HASH, before.HASH);
    EXPECT_EQ(old->ep, before.ep);
  }
}

// Whether the node's answer was a null-move fail high: a lower bound of the
// node's own depth without a move, stored by the kind's store.
bool NullMoveFailedHigh(Kind kind, uint64_t key, int depth, int v, int VALUE)
{
  const typeHash *e = EntryAt(key, depth, true);
  return v >= VALUE && e && (e->flags & FLAG_LOWER) && e->move == 0 &&
         ((e->flags & FLAG_ALL) != 0) == (kind == ALL);
}

struct NullDepths
{
  Kind kind;
  int depth;
  int margin;  // static value above the bound
  int n;       // depth of the null-move search (1 or less: quiescence)
  int w;       // depth of the verification (1 or less: quiescence)
  bool verified;
};

// Plants the entries, runs the node far ahead of its bound, and says
// whether the null move ended it.
bool NullMoveEnds(const NullDepths &c, bool flip, int null_seed, int verify_seed, bool verify)
{
  typePOS *P = Root(Fen(FAR_AHEAD, flip));
  const int VALUE = 0;
  P->DYN->Value = VALUE + c.margin;
  VERIFY_NULL = verify;
  const uint32_t MOVE = Move("e1e2", flip);
  const uint64_t key = KeyOf(c.kind, P, MOVE);
  // a lower bound for the bare king: the null-move search that finds it
  // says that passing does not hold the bound
  if (null_seed)
    Put(NullKey(P), FLAG_LOWER, null_seed, 1 - VALUE, 0, 0, Move("a8b8", flip));
  // an upper bound for the side to move: the verification that finds it
  // says that the bound is not reached
  if (verify_seed)
    Put(key, FLAG_UPPER, 0, 0, verify_seed, VALUE - 1);
  const int v = Search(c.kind, P, VALUE, c.depth, MOVE);
  EXPECT_GE(v, VALUE) << Where(c.kind, flip) << ": far ahead, it reaches the bound either way";
  return NullMoveFailedHigh(c.kind, key, c.depth, v, VALUE);
}

TEST_F(PruningNullMove, SearchAndVerificationDepths)
{
  const NullDepths cases[] = {
      {CUT, 20, 50, 11, 9, true},    // all node, then cut node
      {CUT, 20, 500, 9, 7, true},    // all node, then low-depth search
      {CUT, 20, 96, 9, 7, true},     // the margin counts up to 96
      {CUT, 20, 95, 10, 8, true},
      {CUT, 8, 50, -1, -3, true},    // quiescence, then quiescence
      {ALL, 20, 10, 12, 10, true},   // cut node, then all node
      {ALL, 14, 40, 5, 3, true},     // low-depth search, then low-depth search
      {EXCL, 24, 100, 13, 11, true}, // verified by an exclusion search
      {EXCL, 16, 100, 5, 3, false},  // too shallow to be verified
      {EXCL, 20, 0, 12, 10, true},
      {LOW, 4, 20, 0, 0, true},      // quiescence, then quiescence
  };
  for (const NullDepths &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = Where(c.kind, flip) + " depth " + std::to_string(c.depth) + " margin " +
                             std::to_string(c.margin);
      // the null-move search runs at n exactly
      const int n_seed = c.n > 1 ? c.n : 1;
      EXPECT_FALSE(NullMoveEnds(c, flip, n_seed, 0, false)) << at << ": null-move search cut at " << n_seed;
      if (c.n > 1)
      {
        EXPECT_TRUE(NullMoveEnds(c, flip, c.n - 1, 0, false)) << at << ": null-move search deeper than " << c.n - 1;
      }
      EXPECT_TRUE(NullMoveEnds(c, flip, 0, 0, true)) << at << ": verified null move";
      // the verification runs at w exactly, and only when switched on
      const int w_seed = c.w > 1 ? c.w : 1;
      EXPECT_EQ(NullMoveEnds(c, flip, 0, w_seed, true), !c.verified) << at << ": verification cut at " << w_seed;
      if (c.verified && c.w > 1)
      {
        EXPECT_TRUE(NullMoveEnds(c, flip, 0, c.w - 1, true)) << at << ": verification deeper than " << c.w - 1;
      }
      EXPECT_TRUE(NullMoveEnds(c, flip, 0, w_seed, false)) << at << ": VerifyNullMove off";
    }
}

TEST_F(PruningNullMove, TriedOnlyWhenAllowedAndStoredOnlyWithoutAHashMove)
{
  struct
  {
    Kind kind;
    int depth;
  } cases[] = {{CUT, 12}, {ALL, 12}, {EXCL, 12}, {LOW, 4}};
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = Where(c.kind, flip);
      const int VALUE = 0;
      for (int variant = 0; variant < 4; variant++)
      {
        typePOS *P = Root(Fen(FAR_AHEAD, flip));
        VERIFY_NULL = 0;
        P->DYN->Value = VALUE + 20;
        const uint32_t MOVE = Move("e1e2", flip);
        const uint64_t key = KeyOf(c.kind, P, MOVE);
        const uint32_t hash_move = Move("h1h2", flip);
        if (variant == 1)
          P->DYN->flags &= (uint8_t)~NullBit(P);  // may not pass
        if (variant == 2)
          P->DYN->Value = VALUE - 1;  // static value below the bound
        if (variant == 3)
          Put(key, FLAG_LOWER, 2, -20000, 0, 0, hash_move);  // a hash move
        const int v = Search(c.kind, P, VALUE, c.depth, MOVE);
        EXPECT_GE(v, VALUE) << at << " variant " << variant;
        if (variant == 0)
        {
          ASSERT_TRUE(NullMoveFailedHigh(c.kind, key, c.depth, v, VALUE)) << at;
          EXPECT_EQ(EntryAt(key, c.depth, true)->ValueLower, v) << at;
        }
        if (variant == 1 || variant == 2)
        {
          EXPECT_FALSE(NullMoveFailedHigh(c.kind, key, c.depth, v, VALUE)) << at << " variant " << variant;
        }
        if (variant == 3)
        {
          // the null move still ends the node, but stores nothing
          const typeHash *e = Entry(key);
          ASSERT_NE(e, nullptr) << at;
          EXPECT_EQ(e->DepthLower, 2) << at;
          EXPECT_EQ(e->move, hash_move) << at;
        }
      }
    }
}

// ------------------------------------------------------------------ entry rules

TEST_F(PruningEntry, ClampsStopAndDrawRules)
{
  for (Kind kind : {CUT, ALL, EXCL, LOW})
    for (bool check : {false, true})
      for (bool flip : {false, true})
      {
        const std::string at = Where(kind, flip, check);
        const std::string fen = Fen(check ? ROOK_CHECK : ROOK_UP, flip);
        const int depth = kind == LOW ? 4 : 8;
        typePOS *P = Root(fen);
        ASSERT_EQ(InCheck(P), check) << at;
        const uint32_t MOVE = LegalMoves(P).front();
        const int Value = P->DYN->Value;

        // clamps first, even with the stop flag set
        P->stop = 1;
        EXPECT_EQ(Search(kind, P, 30000, depth, MOVE), 29999) << at;
        EXPECT_EQ(Search(kind, P, -30000, depth, MOVE), -29999) << at;
        // then the hand-back slot, then the stop flag
        (P->DYN + 1)->move = 0x1234;
        EXPECT_EQ(Search(kind, P, Value, depth, MOVE), 0) << at;
        if (!(kind == LOW && check))
        {
          EXPECT_EQ((P->DYN + 1)->move, 0) << at << ": hand-back slot cleared";
        }
        P->stop = 0;
        EXPECT_EQ(P->nodes, 0u) << at;

        // fifty moves
        P->DYN->reversible = 100;
        EXPECT_EQ(Search(kind, P, Value + 1, depth, MOVE), 0) << at;
        EXPECT_EQ(P->nodes, 0u) << at;

        // the position four plies ago, within the reversible plies
        P = Root(fen);
        P->StackHeight = 4;
        for (int i = 1; i < 4; i++)
          P->STACK[i] = P->DYN->HASH ^ (i + 1);
        P->STACK[0] = P->STACK[4] = P->DYN->HASH;
        P->DYN->reversible = 4;
        EXPECT_EQ(Search(kind, P, Value + 1, depth, MOVE), 0) << at << ": repetition";
        EXPECT_EQ(P->nodes, 0u) << at;
        EXPECT_EQ(DeepestBound(KeyOf(kind, P, MOVE)), 0) << at << ": a draw is not stored";
        // a capture, pawn move or castling since then hides it
        P->DYN->reversible = 3;
        Search(kind, P, Value + 1, depth, MOVE);
        EXPECT_GT(P->nodes, 0u) << at << ": searched";
      }
}

// ------------------------------------------------------------------ table probe

TEST_F(PruningProbe, CutoffsByNodeKind)
{
  struct
  {
    const char *what;
    uint8_t flags;
    int dl, vl, du, vu;  // relative: depth + dl, VALUE + vl ...
    bool move, null_ok;
    // ends: cut, cut Check, all, all Check, exclusion, exclusion Check, low, low Check
    bool ends[8];
  } cases[] = {
      {"lower bound of an all node", FLAG_LOWER | FLAG_ALL, 0, 0, -99, 0, true, true,
       {false, false, true, true, true, true, true, true}},
      {"upper bound of a cut node", FLAG_UPPER | FLAG_CUT, -99, 0, 0, -1, false, true,
       {true, true, false, false, true, true, true, true}},
      {"null-move lower bound, side may pass", FLAG_LOWER, 0, 0, -99, 0, false, true,
       {true, true, true, true, true, true, true, true}},
      {"null-move lower bound, side may not pass", FLAG_LOWER, 0, 0, -99, 0, false, false,
       {false, true, false, true, false, true, true, true}},
      {"lower bound one half-ply short", FLAG_LOWER, -1, 500, -99, 0, true, true,
       {false, false, false, false, false, false, false, false}},
      {"upper bound one half-ply short", FLAG_UPPER, -99, 0, -1, -500, false, true,
       {false, false, false, false, false, false, false, false}},
      {"lower bound just below the bound", FLAG_LOWER, 0, -1, -99, 0, true, true,
       {false, false, false, false, false, false, false, false}},
      {"upper bound at the bound", FLAG_UPPER, -99, 0, 0, 0, false, true,
       {false, false, false, false, false, false, false, false}},
  };
  for (const auto &c : cases)
    for (Kind kind : {CUT, ALL, EXCL, LOW})
      for (bool check : {false, true})
        for (bool flip : {false, true})
        {
          const std::string at = Where(kind, flip, check) + ", " + c.what;
          typePOS *P = Root(Fen(check ? ROOK_CHECK : ROOK_UP, flip));
          const int depth = kind == LOW ? 4 : 8;
          const int VALUE = P->DYN->Value + 1;  // nothing else ends the node
          const uint32_t move = LegalMoves(P).front();
          const uint32_t MOVE = LegalMoves(P).back();
          if (c.null_ok)
            P->DYN->flags |= NullBit(P);
          else
            P->DYN->flags &= (uint8_t)~NullBit(P);
          const int dl = c.dl == -99 ? 0 : depth + c.dl, du = c.du == -99 ? 0 : depth + c.du;
          const int vl = VALUE + c.vl, vu = VALUE + c.vu;
          typeHash *e = Put(KeyOf(kind, P, MOVE), c.flags, dl, vl, du, vu, c.move ? move : 0);
          e->age = (uint8_t)(AGE + 7);
          const int v = Search(kind, P, VALUE, depth, MOVE);
          const bool ends = c.ends[2 * kind + check];
          if (ends)
          {
            EXPECT_EQ(v, dl && vl >= VALUE ? vl : vu) << at;
            EXPECT_EQ(P->nodes, 0u) << at << ": nothing searched";
            if (kind != LOW)
            {
              EXPECT_EQ(e->age, (uint8_t)AGE) << at << ": a cutoff refreshes the entry";
            }
            if (c.move && !(kind == LOW && check))
            {
              EXPECT_EQ((P->DYN + 1)->move, move) << at << ": the stored move is handed back";
            }
          }
          else
            EXPECT_GT(P->nodes, 0u) << at << ": the node searched";

          // the exclusion search and the ordinary nodes never read each
          // other's entries
          if (kind == EXCL && ends)
          {
            P = Root(Fen(check ? ROOK_CHECK : ROOK_UP, flip));
            if (c.null_ok)
              P->DYN->flags |= NullBit(P);
            Put(P->DYN->HASH, c.flags, dl, vl, du, vu, c.move ? move : 0);
            Search(EXCL, P, VALUE, depth, MOVE);
            EXPECT_GT(P->nodes, 0u) << at << ": under the position key";
          }
        }
}

// ------------------------------------------------------------------ stores

TEST_F(PruningStores, FailHighAndFailLowByNodeKind)
{
  // Rxd5 wins the queen; a rook up against a bare king is far short of a
  // bound 2000 above the static value
  for (Kind kind : {CUT, ALL, EXCL, LOW})
    for (bool flip : {false, true})
    {
      const std::string at = Where(kind, flip);
      const int depth = kind == LOW ? 4 : 8;
      typePOS *P = Root(Fen("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", flip));
      const uint32_t MOVE = Move("e1e2", flip);
      uint64_t key = KeyOf(kind, P, MOVE);
      int v = Search(kind, P, 0, depth, MOVE);
      EXPECT_GE(v, 0) << at;
      const typeHash *e = EntryAt(key, depth, true);
      ASSERT_NE(e, nullptr) << at << ": lower bound at the node's depth";
      EXPECT_TRUE(e->flags & FLAG_LOWER) << at;
      EXPECT_EQ((e->flags & FLAG_ALL) != 0, kind == ALL) << at;
      EXPECT_EQ(e->ValueLower, v) << at;
      EXPECT_EQ(e->move, Move("d1d5", flip)) << at;
      EXPECT_EQ((P->DYN + 1)->move, Move("d1d5", flip)) << at << ": the best move is handed back";
      if (kind == EXCL)
      {
        EXPECT_EQ(Entry(P->DYN->HASH), nullptr) << at << ": nothing under the position key";
      }

      const int bound = kind == LOW ? 500 : 2000;  // a low-depth search razors from 1126 on
      P = Root(Fen(ROOK_UP, flip));
      const int VALUE = P->DYN->Value + bound;
      key = KeyOf(kind, P, MOVE);
      v = Search(kind, P, VALUE, depth, MOVE);
      EXPECT_LT(v, VALUE) << at;
      if (kind != LOW)
      {
        EXPECT_EQ(v, VALUE - 1) << at;
      }
      e = EntryAt(key, depth, false);
      ASSERT_NE(e, nullptr) << at << ": upper bound at the node's depth";
      EXPECT_TRUE(e->flags & FLAG_UPPER) << at;
      EXPECT_EQ((e->flags & FLAG_CUT) != 0, kind == CUT) << at;
      EXPECT_EQ(e->ValueUpper, v) << at;
    }
}

// ------------------------------------------------------------------ no moves

TEST_F(PruningNoMoves, StalemateAgainstEveryMovePruned)
{
  // the White king on a1 has no move and is not in check; far enough below
  // the bound only the tactical moves are tried, so the node cannot tell a
  // stalemate from moves that it chose not to try (the cut and all nodes'
  // thresholds are MoveOrdering.TacticalSetFarBelowTheBound's; the rows
  // here stand well inside each side of them)
  const char *stalemate = "7k/8/8/8/8/1q6/8/K7 w - - 0 1";
  struct
  {
    Kind kind;
    int depth;
    int above;         // VALUE - Value
    bool stalemate;    // answered 0, nothing stored at the node's depth
  } cases[] = {
      {CUT, 8, 100, true},  {CUT, 8, 400, false},   // tactical from 48 * (depth - 5)
      {CUT, 12, 300, true}, {CUT, 12, 400, false},
      {ALL, 8, 100, true},  {ALL, 8, 400, false},   // from 48 * (depth - 4)
      {LOW, 4, 82, true},   {LOW, 4, 83, false},    // from 8 * depth + 51
      {EXCL, 8, 1, false},                          // the exclusion search never sees a stalemate
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = Where(c.kind, flip) + " depth " + std::to_string(c.depth) + " above " +
                             std::to_string(c.above);
      typePOS *P = Root(Fen(stalemate, flip));
      const int Value = P->DYN->Value, VALUE = Value + c.above;
      const uint32_t MOVE = Move("a1a2", flip);
      const uint64_t key = KeyOf(c.kind, P, MOVE);
      const int v = Search(c.kind, P, VALUE, c.depth, MOVE);
      if (c.stalemate)
      {
        EXPECT_EQ(v, 0) << at;
        EXPECT_LT(DeepestBound(key), c.depth) << at << ": a stalemate is not stored";
      }
      else
      {
        const int expect = c.kind == LOW ? Value : VALUE - 1;  // the low-depth search fails soft
        EXPECT_EQ(v, expect) << at;
        const typeHash *e = EntryAt(key, c.depth, false);
        ASSERT_NE(e, nullptr) << at << ": stored as an upper bound";
        EXPECT_EQ(e->ValueUpper, expect) << at;
      }
    }
}

TEST_F(PruningNoMoves, MatedInCheck)
{
  // back-rank mate: the rook on a1 checks and nothing answers it
  const char *mated = "4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1";
  for (Kind kind : {CUT, ALL, EXCL, LOW})
    for (bool flip : {false, true})
    {
      const std::string at = Where(kind, flip, true);
      typePOS *P = Root(Fen(mated, flip));
      P->height = 3;
      const int depth = kind == LOW ? 4 : 8;
      const uint32_t MOVE = Move("g1f1", flip);
      const uint64_t key = KeyOf(kind, P, MOVE);
      EXPECT_EQ(Search(kind, P, P->DYN->Value + 1, depth, MOVE), 3 - VALUE_MATE) << at;
      const typeHash *e = EntryAt(key, depth, false);
      ASSERT_NE(e, nullptr) << at << ": stored as an upper bound";
      EXPECT_EQ(e->ValueUpper, 3 - VALUE_MATE) << at;
      EXPECT_EQ((e->flags & FLAG_CUT) != 0, kind == CUT) << at;
    }

  // the only evasion puts the queen where the knight takes it: the
  // low-depth search skips it by the exchange test unless the bound is a
  // mate score, and then it is not mated but short of the bound
  const char *only_evasion = "7k/8/8/8/4Q3/3n4/5PPP/r5K1 w - - 0 1";
  for (bool flip : {false, true})
  {
    typePOS *P = Root(Fen(only_evasion, flip));
    ASSERT_EQ(LegalMoves(P).size(), 1u);
    EXPECT_EQ(Search(LOW, P, 0, 4), -1) << (flip ? "Black" : "White");
    const typeHash *e = EntryAt(P->DYN->HASH, 4, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ValueUpper, -1);
    P = Root(Fen(only_evasion, flip));
    const int v = Search(LOW, P, -25000, 4);
    EXPECT_GE(v, -25000) << "searched: not mated";
    EXPECT_GT(P->nodes, 0u);
    // the evasion itself reached the bound: stored as the node's move
    e = EntryAt(P->DYN->HASH, 4, true);
    ASSERT_NE(e, nullptr) << "stored as a lower bound";
    EXPECT_EQ(e->move, Move("e4e1", flip));
    EXPECT_EQ(e->ValueLower, v);
  }
}

// ------------------------------------------------------------------ exclusion search

TEST_F(PruningExclude, TheExcludedMoveIsNeverMade)
{
  struct
  {
    const char *fen;
    const char *only;  // the only legal move
    int result;        // with it excluded; 1 for VALUE - 1
  } cases[] = {
      // h2-h3 is all White has
      {"7k/8/8/8/7p/8/2q4P/K7 w - - 0 1", "h2h3", 1},
      // Qe1 is the only evasion: excluded, the side is mated
      {"7k/8/8/8/4Q3/3n4/5PPP/r5K1 w - - 0 1", "e4e1", -VALUE_MATE},
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
      for (bool as_hash_move : {false, true})
      {
        const std::string at = std::string(c.fen) + (flip ? " flipped" : "") + (as_hash_move ? ", hash move" : "");
        typePOS *P = Root(Fen(c.fen, flip));
        const uint32_t MOVE = Move(c.only, flip);
        ASSERT_EQ(LegalMoves(P), std::vector<uint32_t>{MOVE}) << at;
        const int VALUE = P->DYN->Value - 50;
        const uint64_t key = ExclusionKey(P, MOVE);
        if (as_hash_move)
          Put(key, FLAG_LOWER, 2, -20000, 0, 0, MOVE);
        const int v = Search(EXCL, P, VALUE, 8, MOVE);
        EXPECT_EQ(v, c.result == 1 ? VALUE - 1 : c.result) << at;
        EXPECT_EQ(P->nodes, 0u) << at << ": not made";
        const typeHash *e = EntryAt(key, 8, false);
        ASSERT_NE(e, nullptr) << at;
        EXPECT_EQ(e->ValueUpper, v) << at;
        EXPECT_EQ(Entry(P->DYN->HASH), nullptr) << at << ": nothing under the position key";

        // the all node on the same position plays it
        P = Root(Fen(c.fen, flip));
        EXPECT_GT(Search(ALL, P, VALUE, 8), -VALUE_MATE_BOUND) << at;
        EXPECT_GT(P->nodes, 0u) << at;
      }
}

// The exclusion key of White's e2-e4 (squares 12 and 28) in the starting
// position, and of Black's e7-e5 (52 and 36) after it: the exclusion search
// keeps its result there and nowhere under the position key.
// The exclusion search of a move is stored under the position's key with
// the mover's king key on the move's origin and the other king's key on its
// destination added; the keys are pinned for the benchmark counts. Worked:
// - start, White without e2e4: 9a06f9c22b5ad318 ^ K e2 63255a57258c6275
//   ^ k e4 0e18602eda35d3ea = f73bc3bbd4e36287
// - after e2e4, Black without e7e5: f86d95a9e5a2dc23 ^ k e7 0f637a5fff4b0d1d
//   ^ K e5 c68cd21b28054c31 = 31823ded32ec9d0f
TEST_F(PruningExclude, KeyOfTheExcludedMove)
{
  struct
  {
    const char *fen;
    uint32_t move;
    uint64_t key;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Code("e2e4"), 0xf73bc3bbd4e36287ULL},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", Code("e7e5"), 0x31823ded32ec9d0fULL},
  };
  for (const auto &c : cases)
  {
    typePOS *P = Root(c.fen);
    const int VALUE = P->DYN->Value + 2000;  // far out of reach: fails low at once
    EXPECT_EQ(Search(EXCL, P, VALUE, 8, c.move), VALUE - 1) << c.fen;
    const typeHash *e = EntryAt(c.key, 8, false);
    ASSERT_NE(e, nullptr) << c.fen << ": the upper bound under the exclusion key";
    EXPECT_EQ(e->ValueUpper, VALUE - 1) << c.fen;
    EXPECT_EQ(Entry(P->DYN->HASH), nullptr) << c.fen;
  }
}

// ------------------------------------------------------------------ singular extension

TEST_F(PruningCutNode, SingularExtensionByHeight)
{
  // The hash move Rh2 of a cut node at depth 16 is tested against its
  // alternatives by two exclusion searches at depth 8, with the bounds
  // VALUE - 16 and VALUE - 32; their answers are planted under the
  // exclusion key. The extension shows in the depth at which the reply
  // position is searched: 14 + the extension.
  enum { NEITHER, FIRST, BOTH };  // which exclusion searches fail low
  struct
  {
    int height, fail_low, extension;
  } cases[] = {
      {2, BOTH, 4}, {4, BOTH, 3}, {5, BOTH, 2},    // 2, + 1 at depth >= 4 * height, + 1 at >= 8 * height
      {2, FIRST, 2}, {4, FIRST, 2}, {5, FIRST, 1}, // 1, + 1 at depth >= 4 * height
      {2, NEITHER, 0}, {5, NEITHER, 0},
  };
  const int VALUE = 0, depth = 16, r = 8;
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      const std::string at = std::string(flip ? "Black" : "White") + " height " + std::to_string(c.height) +
                             " fail-low " + std::to_string(c.fail_low);
      typePOS *P = Root(Fen(FAR_AHEAD, flip));
      P->height = (uint8_t)c.height;
      P->DYN->flags &= (uint8_t)~NullBit(P);  // no null move to end it first
      const uint32_t hash_move = Move("h1h2", flip), other = Move("d1d2", flip);
      Put(P->DYN->HASH, FLAG_LOWER, 10, -20000, 0, 0, hash_move);
      const uint64_t ek = ExclusionKey(P, hash_move);
      if (c.fail_low == NEITHER)
        Put(ek, FLAG_LOWER, r, VALUE - depth, 0, 0, other);
      else if (c.fail_low == FIRST)
        Put(ek, FLAG_LOWER | FLAG_UPPER, r, VALUE - 2 * depth, r, VALUE - depth - 1, other);
      else
        Put(ek, FLAG_UPPER, 0, 0, r, VALUE - 2 * depth - 1);
      EXPECT_GE(Search(CUT, P, VALUE, depth), VALUE) << at;
      EXPECT_EQ(DeepestBound(ChildKey(P, hash_move)), depth - 2 + c.extension) << at;
    }
}

// One side has just taken the rook on d2. A cut node at depth 12 searches a
// hash move that takes back on d2 one half-ply deeper (its reply at
// 12 - 2 + 1); the same recapture found after a hash move that failed goes
// to 12 - 2 like any other capture. A pass captures nothing, whatever the
// move before it took, so after one side takes on d2 and the other passes,
// the first side's hash move to a1 (square 0, the destination of the pass's
// move 0) gets no recapture extension either: its reply at 10.
TEST_F(PruningCutNode, RecaptureExtensionOnlyForTheHashMove)
{
  struct
  {
    const char *what, *fen;
    bool pass, both_colours;  // the pass rows keep a1 as the target for either colour
    const char *hash_move, *failing_hash_move;
    int reply_depth;
  } rows[] = {
      {"recapture as the hash move", "k7/8/8/8/3r4/8/3R4/4K1Q1 b - - 0 1", false, true, "e1d2", nullptr, 11},
      {"recapture after a failed hash move", "k7/8/8/8/3r4/8/3R4/4K1Q1 b - - 0 1", false, true, "e1d2", "g1h2", 10},
      {"to a1 after a pass, White", "k7/r7/8/8/3r4/7K/3R4/8 b - - 0 1", true, false, "a7a1", nullptr, 10},
      {"to a1 after a pass, Black", "K7/R7/8/8/3R4/7k/3r4/8 w - - 0 1", true, false, "a7a1", nullptr, 10},
  };
  for (const auto &r : rows)
    for (bool flip : {false, true})
    {
      if (flip && !r.both_colours)
        continue;
      const std::string at = std::string(r.what) + (flip ? " (colours flipped)" : "");
      typePOS *P = Root(Fen(r.fen, flip));
      const uint32_t capture = Move("d4d2", flip);
      Make(P, capture);
      Eval(P, EVAL_FULL_MIN, EVAL_FULL_MAX, capture);
      ASSERT_NE(P->DYN->cp, 0) << at;
      if (r.pass)
      {
        MakeNull(P);
        EXPECT_EQ(P->DYN->cp, 0) << at << ": a pass takes nothing";
        EXPECT_EQ(P->DYN->exact, 0) << at;
        EXPECT_EQ(P->DYN->wKcheck | P->DYN->bKcheck, 0u) << at << ": nobody is in check after a pass";
      }
      else
        P->DYN->flags &= (uint8_t)~NullBit(P);
      P->nodes = 0;
      const int VALUE = 0;
      const uint32_t searched = Move(r.hash_move, flip);
      if (r.failing_hash_move)
      {
        const uint32_t failing = Move(r.failing_hash_move, flip);
        Put(P->DYN->HASH, FLAG_LOWER, 2, -20000, 0, 0, failing);
        // the hash move fails: its reply reaches the bound
        Put(ChildKey(P, failing), FLAG_LOWER, 250, 1 - VALUE, 0, 0, Move("a8b8", flip));
      }
      else
        Put(P->DYN->HASH, FLAG_LOWER, 2, -20000, 0, 0, searched);
      EXPECT_GE(Search(CUT, P, VALUE, 12), VALUE) << at;
      EXPECT_EQ((P->DYN + 1)->move, searched) << at;
      EXPECT_EQ(DeepestBound(ChildKey(P, searched)), r.reply_depth) << at;
      if (r.pass)
        UndoNull(P);
    }
}

// A quiet move that fails high becomes the first killer and gains history;
// a move that is not quiet for the history (an en-passant capture, a
// promotion) or an evasion in check changes neither. The hash move fails
// first; the winner, with the highest history, is the first move after it.
TEST_F(PruningCutNode, KillerAndHistoryAfterAFailHigh)
{
  struct
  {
    const char *what, *fen, *hash_move, *winner;
    bool rewarded;
  } rows[] = {
      {"quiet pawn push", "7k/8/8/3Pp3/8/8/8/R3K3 w - e6 0 1", "e1e2", "d5d6", true},
      {"en passant", "7k/8/8/3Pp3/8/8/8/R3K3 w - e6 0 1", "e1e2", "d5e6", false},
      {"promotion", "7k/2P5/8/8/8/8/8/R3K3 w - - 0 1", "e1e2", "c7c8n", false},
      {"quiet evasion", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1e2", "e1f2", false},
  };
  for (const auto &r : rows)
    for (Kind kind : {CUT, ALL, EXCL, LOW})
      for (bool flip : {false, true})
      {
        typePOS *P = Root(Fen(r.fen, flip));
        const std::string at = Where(kind, flip, InCheck(P)) + ", " + r.what;
        P->DYN->flags &= (uint8_t)~NullBit(P);
        P->DYN->killer1 = P->DYN->killer2 = 0;
        const int VALUE = P->DYN->Value;
        const uint32_t hash_move = Move(r.hash_move, flip), winner = LegalMove(P, r.winner, flip);
        // the exclusion search leaves out a move that no one plays
        const uint32_t MOVE = kind == EXCL ? Move("a1b1", flip) : 0;
        Put(KeyOf(kind, P, MOVE), FLAG_LOWER, 1, -20000, 0, 0, hash_move);
        AnswerReplies(P, VALUE, winner);
        uint16_t &history = HISTORY[0][P->sq[FROM(winner)]][TO(winner)];
        history = 0xC000;  // first after the hash move, spared by the futility tests
        EXPECT_GE(Search(kind, P, VALUE, kind == LOW ? 4 : 8, MOVE), VALUE) << at;
        EXPECT_EQ(P->DYN->killer1, r.rewarded ? winner : 0) << at;
        if (r.rewarded)
        {
          EXPECT_GT(history, 0xC000) << at;
        }
        else
        {
          EXPECT_EQ(history, 0xC000) << at;
        }
      }
}

// ------------------------------------------------------------------ low-depth search

TEST_F(PruningLowDepth, RazoringComesFirst)
{
  for (bool flip : {false, true})
  {
    typePOS *P = Root(Fen(ROOK_UP, flip));
    const int Value = P->DYN->Value;
    // everything that would end the node otherwise
    P->stop = 1;
    P->DYN->reversible = 100;
    Put(P->DYN->HASH, FLAG_LOWER, 60, 29000, 0, 0, LegalMoves(P).front());
    EXPECT_EQ(Search(LOW, P, Value + 1126, 4), Value + 1125);
    EXPECT_EQ(Search(LOW, P, Value + 1125, 4), 0) << "not razored: the stop flag answers";
    EXPECT_EQ(P->nodes, 0u);
    P->stop = 0;

    // in check there is no razoring
    P = Root(Fen(ROOK_CHECK, flip));
    P->stop = 1;
    EXPECT_EQ(Search(LOW, P, P->DYN->Value + 2000, 4), 0);
    P->stop = 0;
  }
}

TEST_F(PruningLowDepth, StaticValueCutoff)
{
  for (int depth : {2, 6})
    for (bool flip : {false, true})
    {
      const std::string at = std::string(flip ? "Black" : "White") + " depth " + std::to_string(depth);
      typePOS *P = Root(Fen(ROOK_UP, flip));
      const int Value = P->DYN->Value, VALUE = Value - 10 * depth - 70;
      EXPECT_EQ(Search(LOW, P, VALUE, depth), Value) << at;
      EXPECT_EQ(P->nodes, 0u) << at;
      EXPECT_EQ(Entry(P->DYN->HASH), nullptr) << at << ": nothing stored";

      // one above: the null move is tried
      P = Root(Fen(ROOK_UP, flip));
      EXPECT_GE(Search(LOW, P, VALUE + 1, depth), VALUE + 1) << at;
      EXPECT_GT(P->nodes, 0u) << at;

      // the table comes before the static value
      P = Root(Fen(ROOK_UP, flip));
      Put(P->DYN->HASH, FLAG_UPPER, 0, 0, depth, VALUE - 5);
      EXPECT_EQ(Search(LOW, P, VALUE, depth), VALUE - 5) << at;
    }
}

TEST_F(PruningLowDepth, TacticalSetRaisesTheBestScore)
{
  // Nothing White can capture and no check to give (a light-square bishop
  // against a king on a dark square): far below the bound the result is the
  // static value raised for each kind of man left out of the captures,
  // 125 for pawns when a Black pawn is attacked, 300 for minor pieces, 200
  // for rooks, measured at depth 3 with the static value set to 0.
  const char *attacked = "7k/8/8/1p6/8/8/8/4KB2 w - - 0 1";    // Bf1 attacks b5
  const char *unattacked = "7k/p7/8/8/8/8/8/4KB2 w - - 0 1";
  struct
  {
    const char *fen;
    int VALUE, result;
  } cases[] = {
      {unattacked, 170, 0},    // pawns still targeted
      {unattacked, 171, 0},    // 32 * 3 + 75: pawns left out
      {attacked, 171, 125},
      {attacked, 495, 125},
      {attacked, 496, 425},    // + 400: minor pieces left out
      {unattacked, 496, 300},
      {attacked, 695, 425},
      {attacked, 696, 625},    // + 600: rooks left out
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      typePOS *P = Root(Fen(c.fen, flip));
      P->DYN->Value = 0;
      EXPECT_EQ(Search(LOW, P, c.VALUE, 3), c.result) << c.fen << (flip ? " flipped" : "") << " VALUE " << c.VALUE;
      EXPECT_EQ(P->nodes, 0u);
      const typeHash *e = EntryAt(P->DYN->HASH, 3, false);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->ValueUpper, c.result);
    }
}

// ------------------------------------------------------------------ every entry point

struct Record
{
  uint8_t sq[64];
  uint64_t bitboard[16];
  uint64_t occupied[4];
  uint8_t wtm, wKsq, bKsq, height;
  typeDYNAMIC *DYN;
  uint64_t StackHeight, key;
  typeDYNAMIC ply;

  explicit Record(const typePOS *P)
  {
    memcpy(sq, P->sq, sizeof(sq));
    memcpy(bitboard, P->bitboard, sizeof(bitboard));
    occupied[0] = P->OccupiedBW, occupied[1] = P->OccupiedL90;
    occupied[2] = P->OccupiedL45, occupied[3] = P->OccupiedR45;
    wtm = P->wtm, wKsq = P->wKsq, bKsq = P->bKsq, height = P->height;
    DYN = P->DYN;
    StackHeight = P->StackHeight;
    key = P->STACK[P->StackHeight];
    ply = *P->DYN;
    ply.killer1 = ply.killer2 = 0;  // the node's own to change
  }
  bool operator==(const Record &o) const
  {
    return !memcmp(sq, o.sq, sizeof(sq)) && !memcmp(bitboard, o.bitboard, sizeof(bitboard)) &&
           !memcmp(occupied, o.occupied, sizeof(occupied)) && wtm == o.wtm && wKsq == o.wKsq &&
           bKsq == o.bKsq && height == o.height && DYN == o.DYN && StackHeight == o.StackHeight &&
           key == o.key && !memcmp(&ply, &o.ply, sizeof(ply));
  }
};

TEST_F(PruningRestores, EveryEntryPointLeavesThePositionAsItFoundIt)
{
  const char *positions[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r3k2r/pp3ppp/2n1bn2/q1bpp3/4P3/2NP1N2/PPPBBPPP/R2Q1RK1 w kq - 0 9",
      "8/5pk1/6p1/3P4/8/6P1/5PK1/8 w - - 0 1",
      FAR_AHEAD,
      // in check
      "rnbqk1nr/pppp1ppp/8/4p3/1b1P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 3",
      "7k/8/8/8/4Q3/3n4/5PPP/r5K1 w - - 0 1",
      "4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1",
      ROOK_CHECK,
  };
  for (const char *fen : positions)
    for (bool flip : {false, true})
      for (Kind kind : {CUT, ALL, EXCL, LOW})
        for (int offset : {-29999, -150, 0, 150, 29999})
        {
          typePOS *P = Root(Fen(fen, flip));
          const std::string at = Where(kind, flip, InCheck(P)) + " on " + fen + " offset " + std::to_string(offset);
          const std::vector<uint32_t> legal = LegalMoves(P);
          const uint32_t MOVE = legal.empty() ? 0 : legal.front();
          const int VALUE = offset == -29999 || offset == 29999 ? offset : P->DYN->Value + offset;
          P->DYN->SAVED_FLAGS = P->DYN->flags;
          const Record before(P);
          const int depth = kind == LOW ? 5 : 9;
          const int v = Search(kind, P, VALUE, depth, MOVE);
          EXPECT_GE(v, -VALUE_MATE) << at;
          EXPECT_LE(v, VALUE_MATE) << at;
          EXPECT_TRUE(Record(P) == before) << at << ": position, record or null-move bits changed";
          EXPECT_EQ(P->stop.load(), 0) << at;
        }
}
}  // namespace
