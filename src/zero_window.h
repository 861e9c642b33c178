// The zero-window node searches above the low-depth search: the cut node
// (expected to fail high), the all node (expected to fail low) and the
// exclusion search (an all node with one move left out, the instrument of
// the singular extension). The three share one move loop, written once over
// the side to move W and the node kind; each module instantiates its own
// kind. The in-check twins share a second, simpler loop over the evasions.
//
// Cut and all nodes alternate: a cut node's children are all nodes and an
// all node's (and an exclusion search's) children are cut nodes. Below 8
// half-plies every child goes to the low-depth search, below 2 to the
// quiescence search (only reduced searches get that shallow).
#pragma once

#include "Quindalor.h"
#include "null_move.h"

enum { NODE_CUT, NODE_ALL, NODE_EXCLUDE };

// The node searches of the side W (W is the side to move in the position
// searched, not the parent's).
template <int W> struct NodeOf
{
  static int PV(typePOS *P, int A, int B, int d, int check)
  {
    return W ? PVNodeWhite(P, A, B, d, check) : PVNodeBlack(P, A, B, d, check);
  }
  static int Cut(typePOS *P, int V, int d) { return W ? CutNodeWhite(P, V, d) : CutNodeBlack(P, V, d); }
  static int CutCheck(typePOS *P, int V, int d) { return W ? CutNodeWhiteCheck(P, V, d) : CutNodeBlackCheck(P, V, d); }
  static int All(typePOS *P, int V, int d) { return W ? AllNodeWhite(P, V, d) : AllNodeBlack(P, V, d); }
  static int AllCheck(typePOS *P, int V, int d) { return W ? AllNodeWhiteCheck(P, V, d) : AllNodeBlackCheck(P, V, d); }
  static int Exclude(typePOS *P, int V, int d, uint32_t m) { return W ? ExcludeWhite(P, V, d, m) : ExcludeBlack(P, V, d, m); }
  static int ExcludeCheck(typePOS *P, int V, int d, uint32_t m)
  {
    return W ? ExcludeWhiteCheck(P, V, d, m) : ExcludeBlackCheck(P, V, d, m);
  }
  static int Low(typePOS *P, int V, int d) { return W ? LowDepthWhite(P, V, d) : LowDepthBlack(P, V, d); }
  static int LowCheck(typePOS *P, int V, int d) { return W ? LowDepthWhiteCheck(P, V, d) : LowDepthBlackCheck(P, V, d); }
  static int Qsearch(typePOS *P, int V) { return W ? QsearchWhite(P, V, 0) : QsearchBlack(P, V, 0); }
  static uint32_t Next(typePOS *P, typeNEXT *N) { return W ? NextWhite(P, N) : NextBlack(P, N); }
};

// A zero-window search of side W, not in check, at depth d: quiescence up to
// 1, the low-depth search up to 7, above that the node of kind KIND (cut or
// all; the exclusion search never has a child of its own kind).
template <int W, int KIND> inline int SearchAtDepth(typePOS *POSITION, int VALUE, int d)
{
  if (d <= 1)
    return NodeOf<W>::Qsearch(POSITION, VALUE);
  if (d <= 7)
    return NodeOf<W>::Low(POSITION, VALUE, d);
  return KIND == NODE_CUT ? NodeOf<W>::Cut(POSITION, VALUE, d) : NodeOf<W>::All(POSITION, VALUE, d);
}

// The same for side W in check: the low-depth search up to 7, else the
// in-check routine of kind KIND.
template <int W, int KIND> inline int CheckAtDepth(typePOS *POSITION, int VALUE, int d)
{
  if (d <= 7)
    return NodeOf<W>::LowCheck(POSITION, VALUE, d);
  return KIND == NODE_CUT ? NodeOf<W>::CutCheck(POSITION, VALUE, d) : NodeOf<W>::AllCheck(POSITION, VALUE, d);
}

// The key under which an exclusion search keeps its results: the position
// key with the mover's king key on the excluded move's origin and the other
// king's key on its destination, so that every excluded move of a position
// has entries of its own, apart from the position's ordinary ones.
template <int W> inline uint64_t ExclusionKey(uint64_t key, uint32_t move)
{
  return key ^ ZOBRIST[W ? wEnumK : bEnumK][FROM(move)] ^ ZOBRIST[W ? bEnumK : wEnumK][TO(move)];
}

// k << (depth - 6): the futility margins grow twofold with every half-ply.
// The nodes that use them run at depth 7 or more; the guard keeps a
// shallower call defined.
inline int DepthMargin(int k, int depth) { return depth > 6 ? k << (depth - 6) : k; }

// The positional gain the evaluation has seen the move bring (signed).
inline int PositionalGain(const typePOS *POSITION, uint32_t move)
{
  return MAX_POSITIONAL_GAIN[POSITION->cpu][POSITION->sq[FROM(move)]][move & 0xfff];
}

// The singular test of a cut node's hash move: how much deeper than the
// others it deserves to be searched (0 to 4). Both exclusion searches ask
// whether any other move comes within depth, then within 2 * depth, of the
// bound; the closer the node is to the root relative to its depth, the
// larger the reward.
template <int W> inline int CutSingular(typePOS *POSITION, int VALUE, int depth, uint32_t trans_move, bool check,
                                        bool *stopped)
{
  // 1.
  const int r = depth <= 23 ? depth - depth / 2 : depth - 12;
  const int height = POSITION->height;
  // 2.
  const int m1 = VALUE - depth;
  int v = check ? NodeOf<W>::ExcludeCheck(POSITION, m1, r, trans_move) : NodeOf<W>::Exclude(POSITION, m1, r, trans_move);
  if ((*stopped = Stopped(POSITION)) || v >= m1)
    return 0;
  // 3.
  const int b = depth >= 4 * height ? 1 : 0;
  const int m2 = VALUE - 2 * depth;
  v = check ? NodeOf<W>::ExcludeCheck(POSITION, m2, r, trans_move) : NodeOf<W>::Exclude(POSITION, m2, r, trans_move);
  if ((*stopped = Stopped(POSITION)))
    return 0;
  if (v >= m2)
    return 1 + b;
  return 2 + b + (depth >= 8 * height ? 1 : 0);
}

// ---------------------------------------------------------------- side not in check

// Everything that differs between the three kinds, as constants.
template <int KIND> struct ZeroWindowRules
{
  static constexpr int PROBE = KIND == NODE_CUT ? PROBE_CUT : KIND == NODE_ALL ? PROBE_ALL : PROBE_EXCLUDE;
  static constexpr int PROBE_CHECK =
      KIND == NODE_CUT ? PROBE_CUT_CHECK : KIND == NODE_ALL ? PROBE_ALL_CHECK : PROBE_EXCLUDE_CHECK;
  static constexpr int CHILD = KIND == NODE_CUT ? NODE_ALL : NODE_CUT;  // the kind of the children
  static constexpr int OWN = KIND == NODE_CUT ? NODE_CUT : NODE_ALL;    // verification, below 8 half-plies alike
  static constexpr int TACTICAL_FROM = KIND == NODE_CUT ? 5 : 4;        // 48 * (depth - this) below the bound
  static constexpr int FUTILITY_SCALE = KIND == NODE_CUT ? 1 : KIND == NODE_ALL ? 5 : 6;
  static constexpr int FUTILITY_BASE = KIND == NODE_EXCLUDE ? 30 : 35;
  static constexpr int AFTER_MOVE_FROM = KIND == NODE_CUT ? 2 : 5;  // futility after the move when cnt > this
  static constexpr int SPLIT_DEPTH = KIND == NODE_CUT ? 16 : 14;
  static constexpr int SPLIT_TYPE = KIND == NODE_CUT ? 3 : 2;
};

// Stores: cut nodes mark their upper bounds, all nodes their lower bounds,
// so that the other kind can tell them from its own; the exclusion search
// stores plain bounds under its own key.
template <int KIND> inline void StoreLower(uint64_t key, uint32_t move, int depth, int v)
{
  if constexpr (KIND == NODE_ALL)
    HashLowerALLNew(key, (int)move, depth, v);
  else
    HashLowerNew(key, (int)move, depth, v);
}
template <int KIND> inline void StoreUpper(uint64_t key, int depth, int v)
{
  if constexpr (KIND == NODE_CUT)
    HashUpperCUTNew(key, depth, v);
  else
    HashUpperNew(key, depth, v);
}

// The null move of a node of kind KIND with W to move, tried when the static
// value already reaches the bound: if passing still reaches it, so will a
// real move. The reply is searched 8 to 11 half-plies shallower, by the
// child kind; the verification, 2 half-plies shallower again, searches the
// node itself without a null move, to catch zugzwang. True when the node is
// settled, its result in *value.
template <int W, int KIND>
inline bool TryNullMove(typePOS *POSITION, int VALUE, int depth, uint64_t key, uint32_t trans_move, uint32_t MOVE,
                        int *value)
{
  typedef ZeroWindowRules<KIND> R;
  typeDYNAMIC *const DYN = POSITION->DYN;
  // 1.
  if (DYN->Value < VALUE || !NullMoveAllowed<W>(POSITION))
    return false;
  // 2.
  const int excess = DYN->Value - VALUE;
  const int n = depth - 8 - (excess < 96 ? excess : 96) / 32;
  // 3.
  MakeNull(POSITION);
  int v = -SearchAtDepth<!W, R::CHILD>(POSITION, 1 - VALUE, n);
  UndoNull(POSITION);
  if (Stopped(POSITION))
  {
    *value = 0;
    return true;
  }
  // 4. verification with the null move forbidden on this record
  const int w = n - 2;
  if (v >= VALUE && VERIFY_NULL && (KIND != NODE_EXCLUDE || w >= 8))
  {
    const uint8_t flags = DYN->flags;
    DYN->flags &= ~3;
    if constexpr (KIND == NODE_EXCLUDE)
      v = NodeOf<W>::Exclude(POSITION, VALUE, w, MOVE);
    else
      v = SearchAtDepth<W, R::OWN>(POSITION, VALUE, w);
    DYN->flags = flags;
    if (Stopped(POSITION))
    {
      *value = 0;
      return true;
    }
  }
  // 5.
  if (v < VALUE)
    return false;
  if (!trans_move)
    StoreLower<KIND>(key, 0, depth, v);
  *value = v;
  return true;
}

// CutNode, AllNode and Exclude (MOVE the excluded move, 0 for the others)
// for W to move, not in check.
template <int W, int KIND> int ZeroWindowNode(typePOS *POSITION, int VALUE, int depth, uint32_t MOVE)
{
  typedef Side<W> S;
  typedef ZeroWindowRules<KIND> R;
  typeNEXT NextMove;
  typeProbe found;
  int v;

  // 1. entry: clamps, hand-back slot, stop, draws (by the position key)
  PrefetchNullChild(POSITION, VALUE);
  if (ZeroWindowEntry(POSITION, VALUE, &v))
    return v;
  depth = ClampDepth(depth);
  typeDYNAMIC *const DYN = POSITION->DYN;
  const uint64_t key = KIND == NODE_EXCLUDE ? ExclusionKey<W>(DYN->HASH, MOVE) : DYN->HASH;

  // 2. table
  if (ProbeZeroWindow<R::PROBE, W>(POSITION, key, VALUE, depth, &v, &found))
    return v;
  uint32_t trans_move = found.move;
  const int Value = DYN->Value;

  // 3. null move
  if (TryNullMove<W, KIND>(POSITION, VALUE, depth, key, trans_move, MOVE, &v))
    return v;

  int SINGULAR = 0;
  if constexpr (KIND == NODE_CUT)
  {
    // 4. without a hash move, a shallower search of the same node finds one
    if (!trans_move && depth >= 6)
    {
      v = depth - 4 <= 7 ? NodeOf<W>::Low(POSITION, VALUE, depth - 4) : NodeOf<W>::Cut(POSITION, VALUE, depth - 4);
      if (Stopped(POSITION))
        return 0;
      if (v >= VALUE)
        trans_move = HandBack(POSITION);
    }
    // 5. singular extension of the hash move
    if (depth >= 16 && trans_move && StoredMoveOK<W>(POSITION, trans_move))
    {
      bool stopped;
      SINGULAR = CutSingular<W>(POSITION, VALUE, depth, trans_move, false, &stopped);
      if (stopped)
        return 0;
    }
  }

  // 6. picker; far below the bound only the tactical moves can help
  NextMove.phase = TRANS;
  NextMove.mask = 0;
  NextMove.bc = 0;
  NextMove.trans_move = trans_move;
  NextMove.move = 0;
  NextMove.exclude = KIND == NODE_EXCLUDE ? MOVE : 0;
  NextMove.TARGET = POSITION->bitboard[S::OppOcc];
  int cnt = 0;
  if (depth <= 19 && VALUE - Value >= 48 * (depth - R::TACTICAL_FROM))
  {
    NextMove.phase = TRANS2;
    cnt = 1;
    if (VALUE - Value >= 48 * (depth - 2))
      NextMove.TARGET &= ~POSITION->bitboard[S::OppP];
  }

  // 7. move loop
  bool SPLIT = false;
  for (;;)
  {
    // 7.1 offer the remaining moves to idle threads, once
    if constexpr (KIND != NODE_EXCLUDE)
    {
      if (TITANIC_MODE && SMP_FREE.load(std::memory_order_relaxed) != 0 && !SPLIT && depth >= R::SPLIT_DEPTH &&
          cnt >= 1 && NextMove.phase >= CAPTURE_GEN && NextMove.phase <= ORDINARY_MOVES)
      {
        const int r = VESK_SPLIT(POSITION, &NextMove, depth, VALUE, VALUE, R::SPLIT_TYPE, &v);
        if (KIND == NODE_ALL && Stopped(POSITION))
          return 0;
        if (r)
          return v;
        SPLIT = true;
      }
    }

    // 7.2
    const uint32_t entry = NodeOf<W>::Next(POSITION, &NextMove);
    if (!entry)
      break;
    const uint32_t move = MOVE_CODE(entry);
    if (KIND == NODE_EXCLUDE && move == MOVE)
      continue;  // neither made nor counted

    // 7.3 going back to where the last own move came from
    if (TakesBackOwnMove(POSITION, move, VALUE))
    {
      cnt++;
      continue;
    }

    // 7.4 futility before the move: a late quiet move that cannot bring
    //     the static value up to the bound, even with its learned gain
    const bool quiet_step = NextMove.phase == ORDINARY_MOVES;
    const bool uncovers = (S::Xray(DYN) & SqSet[FROM(move)]) != 0;
    if (cnt > 5 && quiet_step && !(entry & 0xe000) && !uncovers && depth <= 19 &&
        Value + DepthMargin(R::FUTILITY_SCALE, depth) + PositionalGain(POSITION, move) <
            VALUE + R::FUTILITY_BASE + 2 * cnt)
    {
      cnt++;
      continue;
    }

    // 7.5 (all node, exclusion search) a quiet move that loses material
    if constexpr (KIND != NODE_CUT)
    {
      if (depth <= 19 && Value + DepthMargin(2, depth) <= VALUE + 124 && quiet_step &&
          FROM(move) != S::KingSq(POSITION) && !uncovers && !(entry & MOVE_MARKER) && !ExchangeOK<W>(POSITION, move))
      {
        cnt++;
        continue;
      }
    }

    // 7.6
    if (!MakeLegal<W>(POSITION, move, VALUE - EVAL_MARGIN_NODE, VALUE + EVAL_MARGIN_NODE))
      continue;

    // 7.7 extension
    int E;
    if constexpr (KIND == NODE_CUT)
    {
      if (move == trans_move)
      {
        E = CutHashMoveExtension<W>(POSITION, move);
        if (SINGULAR > E)
          E = SINGULAR;
      }
      else
      {
        E = PassedPawnExtension<W>(POSITION, move);
        SINGULAR = 0;
      }
    }
    else
      E = PassedPawnExtension<W>(POSITION, move);

    // 7.8 score
    if (POSITION->DYN->exact)
      v = -POSITION->DYN->Value;
    else if (GivesCheck<W>(POSITION))
    {
      if constexpr (KIND == NODE_CUT)
        v = -NodeOf<!W>::AllCheck(POSITION, 1 - VALUE, depth - 2 + (E > 1 ? E : 1));
      else
        v = -NodeOf<!W>::CutCheck(POSITION, 1 - VALUE, depth - 1);
    }
    else
    {
      // futility after the move, by the new position's static value
      if (cnt > R::AFTER_MOVE_FROM && depth <= 19 && !POSITION->DYN->cp &&
          DepthMargin(2, depth) - POSITION->DYN->Value < VALUE - 15 + cnt)
      {
        UndoMove<W>(POSITION, move);
        cnt++;
        continue;
      }
      // a quiet move is first searched at a depth reduced by the count; only
      // if that reaches the bound does it get the full depth
      bool reduced = false;
      int s = 0;
      if constexpr (KIND == NODE_CUT)
      {
        reduced = E == 0 && quiet_step;
        s = depth - 6 - BSR(cnt + 4);
      }
      else
      {
        reduced = cnt > 2 && quiet_step;
        s = depth - 2 + E - BSR(cnt + 1);
      }
      v = VALUE;
      if (reduced)
        v = -SearchAtDepth<!W, R::CHILD>(POSITION, 1 - VALUE, s);
      if (v >= VALUE)
        v = -SearchAtDepth<!W, R::CHILD>(POSITION, 1 - VALUE, depth - 2 + E);
    }

    // 7.9
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;
    cnt++;

    // 7.10
    if (v >= VALUE)
    {
      RewardQuietMove(POSITION, move, depth);
      StoreLower<KIND>(key, move, depth, v);
      return v;
    }
    PenalizeQuietMove(POSITION, move, depth, VALUE);
  }

  // 8. no move counted while the full sequence ran: no legal move, and not
  //    in check. (The exclusion search cannot tell: MOVE was there.)
  if (KIND != NODE_EXCLUDE && cnt == 0 && NextMove.phase <= TRANS2)
    return 0;
  StoreUpper<KIND>(key, depth, VALUE - 1);
  return VALUE - 1;
}

// ---------------------------------------------------------------- side in check

// CutNodeCheck, AllNodeCheck and ExcludeCheck for W to move, in check: the
// hash move first, then every evasion; no null move, no pruning but a
// lighter reduction of the evasions after the first.
template <int W, int KIND> int ZeroWindowCheck(typePOS *POSITION, int VALUE, int depth, uint32_t MOVE)
{
  typedef ZeroWindowRules<KIND> R;
  typeProbe found;
  int v;

  // 1.
  if (ZeroWindowEntry(POSITION, VALUE, &v))
    return v;
  depth = ClampDepth(depth);
  const uint64_t key = KIND == NODE_EXCLUDE ? ExclusionKey<W>(POSITION->DYN->HASH, MOVE) : POSITION->DYN->HASH;

  // 2.
  if (ProbeZeroWindow<R::PROBE_CHECK, W>(POSITION, key, VALUE, depth, &v, &found))
    return v;
  // 3.
  uint32_t trans_move = found.move;
  if (trans_move && !StoredMoveOK<W>(POSITION, trans_move))
    trans_move = 0;
  int best = MatedScore(POSITION);
  int cnt = 0;

  // 4. (cut node) singular extension of the hash move
  int SINGULAR = 0;
  if constexpr (KIND == NODE_CUT)
  {
    if (depth >= 16 && trans_move)
    {
      bool stopped;
      SINGULAR = CutSingular<W>(POSITION, VALUE, depth, trans_move, true, &stopped);
      if (stopped)
        return 0;
    }
  }

  // 5. the hash move, then the evasions (without it) once it is searched
  typeCheckMoves moves;
  StartCheckMoves(&moves, trans_move);
  const int B = KIND == NODE_CUT && depth > 8 ? BSR(depth - 7) : 0;
  uint32_t entry;
  while ((entry = NextCheckMove<W>(POSITION, &moves)) != 0)
  {
    const uint32_t move = MOVE_CODE(entry);
    if (KIND == NODE_EXCLUDE && move == MOVE)
      continue;

    // 6.1
    if (KIND == NODE_CUT && move != trans_move)
      SINGULAR = 0;
    // 6.2
    if (TakesBackOwnMove(POSITION, move, VALUE))
    {
      cnt++;
      if (best < 0)
        best = 0;
      continue;
    }
    // 6.3
    if (!MakeLegal<W>(POSITION, move, VALUE - EVAL_MARGIN_NODE, VALUE + EVAL_MARGIN_NODE))
      continue;
    // 6.4
    const int P = PhaseAbove17(POSITION) ? 1 : 0;
    if (POSITION->DYN->exact)
      v = -POSITION->DYN->Value;
    else if (GivesCheck<W>(POSITION))
    {
      const int d = KIND == NODE_CUT && SINGULAR > 0 ? depth - 2 + SINGULAR : depth - 1;
      v = -CheckAtDepth<!W, R::CHILD>(POSITION, 1 - VALUE, d);
    }
    else
    {
      v = VALUE;
      if (cnt > 0)
      {
        const int s = depth - (KIND == NODE_CUT ? 3 : 2) + P - (cnt < 2 ? cnt : 2) - B;
        v = -SearchAtDepth<!W, R::CHILD>(POSITION, 1 - VALUE, s);
      }
      if (v >= VALUE)
      {
        const int d = depth - 2 + (KIND == NODE_CUT && SINGULAR > 0 ? SINGULAR : P);
        v = -SearchAtDepth<!W, R::CHILD>(POSITION, 1 - VALUE, d);
      }
    }
    // 6.5
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;
    // 6.6
    if (v >= VALUE)
    {
      StoreLower<KIND>(key, move, depth > 1 ? depth : 1, v);
      return v;
    }
    // 6.7
    if (v > best)
      best = v;
    cnt++;
  }

  // 7. the mated score when no evasion was legal
  StoreUpper<KIND>(key, depth > 1 ? depth : 1, best);
  return best;
}
