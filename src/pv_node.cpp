// The PV node: scores a position inside a full window (ALPHA, BETA), exact
// when the score lies strictly inside, and hands its best move back. Only
// the hash move (and moves whose child depth is below 2) is searched with
// the full window at once; every other move is scouted with a zero window
// first and searched again in full only when it beats ALPHA. There is no
// null move, no futility pruning and no reduction here; instead the node
// deepens internally when it lacks a good hash move and tests the hash move
// for singularity.
#include "zero_window.h"

namespace
{
template <int W> inline int PVQsearchOf(typePOS *POSITION, int ALPHA, int BETA, int depth, int check)
{
  if constexpr (W)
    return check ? PVQsearchWhiteCheck(POSITION, ALPHA, BETA, depth) : PVQsearchWhite(POSITION, ALPHA, BETA, depth);
  else
    return check ? PVQsearchBlackCheck(POSITION, ALPHA, BETA, depth) : PVQsearchBlack(POSITION, ALPHA, BETA, depth);
}

// Zero-window scout of a child of W's PV node (the child has the other
// colour): the low-depth search below 8 half-plies, the cut node above.
template <int W> inline int ScoutChild(typePOS *POSITION, int VALUE, int d, bool check)
{
  return check ? CheckAtDepth<!W, NODE_CUT>(POSITION, VALUE, d) : SearchAtDepth<!W, NODE_CUT>(POSITION, VALUE, d);
}

template <int W> inline int ExcludeOf(typePOS *POSITION, int VALUE, int depth, uint32_t move, int check)
{
  return check ? NodeOf<W>::ExcludeCheck(POSITION, VALUE, depth, move) : NodeOf<W>::Exclude(POSITION, VALUE, depth, move);
}

template <int W> int PVNode(typePOS *POSITION, int ALPHA, int BETA, int depth, int check)
{
  typedef Side<W> S;
  typeNEXT NextMove;
  typeProbe found;
  int v;

  // 1. bounds beyond mate
  if (BETA < -PV_WINDOW_LIMIT)
    return -PV_WINDOW_LIMIT;
  if (ALPHA > PV_WINDOW_LIMIT)
    return PV_WINDOW_LIMIT;

  // 2. at the horizon the PV quiescence search takes over, first ply
  if (depth <= 1)
    return PVQsearchOf<W>(POSITION, ALPHA, BETA, 1, check);
  depth = ClampDepth(depth);

  // 3. stop and draws
  if (Stopped(POSITION) || DrawByRule(POSITION))
    return 0;

  // 4.
  HandBack(POSITION) = 0;
  if (SearchTooDeep(POSITION))
    return POSITION->DYN->Value;

  // 5. table probe
  if (ProbePV(POSITION, depth, &v, &found))
    return v;
  uint32_t trans_move = found.move;

  // 6. internal deepening on the same position, window widened by depth
  const int L = ALPHA - depth, U = BETA + depth;
  if (!trans_move && depth >= 6)
  {
    if (depth >= 10)
    {
      v = NodeOf<W>::PV(POSITION, L, U, depth - 8, check);
      if (Stopped(POSITION))
        return 0;
      if (v > L)
      {
        trans_move = HandBack(POSITION);
        // A node without a legal move hands nothing back and stores nothing.
        // Searching it again deeper would only repeat the same answer, and
        // since every such search deepens internally in turn, the work
        // would grow exponentially with the depth.
        if (trans_move)
        {
          v = NodeOf<W>::PV(POSITION, L, U, depth - 4, check);
          if (Stopped(POSITION))
            return 0;
        }
      }
    }
    else
    {
      v = NodeOf<W>::PV(POSITION, L, U, depth - 4, check);
      if (Stopped(POSITION))
        return 0;
    }
    if (v > L)
      trans_move = HandBack(POSITION);
  }
  else if (trans_move && depth >= 10 && depth > found.hash_depth + 8)
  {
    v = NodeOf<W>::PV(POSITION, L, U, depth - 8, check);
    if (Stopped(POSITION))
      return 0;
    if (v > L)
    {
      trans_move = HandBack(POSITION);
      v = NodeOf<W>::PV(POSITION, L, U, depth - 4, check);
      if (Stopped(POSITION))
        return 0;
      if (v > L)
        trans_move = HandBack(POSITION);
    }
  }

  // 7. picker
  NextMove.phase = TRANS;
  NextMove.mask = 0;
  NextMove.bc = 0;
  NextMove.trans_move = trans_move;
  NextMove.move = 0;
  NextMove.exclude = 0;
  NextMove.TARGET = POSITION->bitboard[S::OppOcc];
  int SINGULAR = 0;

  // 8. in check: the node's own ordered evasion list; a forced reply is
  //    extended by 2, one of two by 1
  bool singular_test = true;
  if (check)
  {
    const int n = OrderedEvasions<W>(POSITION, NextMove.LIST, trans_move, HASH_MOVE_FIRST);
    NextMove.phase = EVADE_PHASE;
    if (n <= 1)
      SINGULAR = 2, singular_test = false;
    else if (n == 2)
      SINGULAR = 1;
  }

  // 9. singularity of the hash move: does every other move fall clearly
  //    short of the hash move's score?
  if (singular_test && depth >= 16 && trans_move && StoredMoveOK<W>(POSITION, trans_move))
  {
    // 9.1
    if (MakeLegal<W>(POSITION, trans_move, EVAL_FULL_MIN, EVAL_FULL_MAX))
    {
      // 9.2
      const int g = GivesCheck<W>(POSITION);
      v = -NodeOf<!W>::PV(POSITION, -BETA, -ALPHA, depth - 10, g);
      UndoMove<W>(POSITION, trans_move);
      if (Stopped(POSITION))
        return 0;
      // 9.3-9.4
      const int r = depth <= 23 ? depth - depth / 2 : depth - 12;
      const int m1 = v - depth / 2;
      int x = ExcludeOf<W>(POSITION, m1, r, trans_move, check);
      if (Stopped(POSITION))
        return 0;
      // 9.5
      if (x < m1)
      {
        const int m2 = v - depth;
        x = ExcludeOf<W>(POSITION, m2, r, trans_move, check);
        if (Stopped(POSITION))
          return 0;
        SINGULAR = x < m2 ? 2 : 1;
      }
    }
  }

  // 10. move loop
  int best_value = VALUE_NONE;
  uint32_t good_move = 0;
  bool SPLIT = false;
  uint32_t move;
  for (;;)
  {
    // 10.1 offer the remaining moves to idle threads, once
    if (TITANIC_MODE && SMP_FREE.load(std::memory_order_relaxed) != 0 && !check && depth >= 14 &&
        best_value != VALUE_NONE && !SPLIT)
    {
      const int r = VESK_SPLIT(POSITION, &NextMove, depth, BETA, ALPHA, 1, &v);
      if (Stopped(POSITION))
        return 0;
      if (r)
      {
        best_value = v;
        if (good_move && v <= ALPHA)
        {
          HandBack(POSITION) = (uint16_t)good_move;
          goto best_move_found;
        }
        return v;
      }
      SPLIT = true;
    }

    // 10.2
    move = NodeOf<W>::Next(POSITION, &NextMove);
    if (!move)
      break;
    move = MOVE_CODE(move);

    // 10.3 going back to where the last own move came from
    if (TakesBackOwnMove(POSITION, move, ALPHA))
    {
      if (best_value < 0)
        best_value = 0;
      continue;
    }

    // 10.4
    if (!MakeLegal<W>(POSITION, move, EVAL_FULL_MIN, EVAL_FULL_MAX))
      continue;

    // 10.5 the singular bonus belongs to the hash move alone
    const int E = PVExtension<W>(POSITION, move, check != 0);
    if (move != trans_move)
      SINGULAR = 0;

    // 10.6
    if (POSITION->DYN->exact)
      v = -POSITION->DYN->Value;
    else
    {
      const int d = ClampDepth(depth - 2 + (E > SINGULAR ? E : SINGULAR));
      const int g = GivesCheck<W>(POSITION);
      if (d <= 1 || move == trans_move)
        v = -NodeOf<!W>::PV(POSITION, -BETA, -ALPHA, d, g);
      else
      {
        v = -ScoutChild<W>(POSITION, -ALPHA, d, g);
        if (v > ALPHA)
          v = -NodeOf<!W>::PV(POSITION, -BETA, -ALPHA, d, g);
      }
    }

    // 10.7
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;

    // 10.8
    if (v <= ALPHA)
      PenalizeQuietMove(POSITION, move, depth, ALPHA);

    // 10.9
    if (v > best_value)
    {
      best_value = v;
      if (v > ALPHA)
      {
        HashLowerNew(POSITION->DYN->HASH, (int)move, depth, v);
        if (v >= BETA)
        {
          RewardQuietMove(POSITION, move, depth);
          return v;
        }
        good_move = move;
        ALPHA = v;
      }
    }
  }

  // 11. the moves are exhausted
  HandBack(POSITION) = (uint16_t)MOVE_CODE(good_move);
  if (best_value == VALUE_NONE)
    return check ? MatedScore(POSITION) : 0;
  if (!good_move)
  {
    HashUpperNew(POSITION->DYN->HASH, depth, best_value);
    return best_value;
  }

best_move_found:
  // 12.
  RewardQuietMove(POSITION, good_move, depth);
  HashExactNew(POSITION->DYN->HASH, (int)good_move, depth, best_value, FLAG_EXACT);
  return best_value;
}
}  // namespace

int PVNodeWhite(typePOS *POSITION, int ALPHA, int BETA, int depth, int check)
{
  return PVNode<WHITE>(POSITION, ALPHA, BETA, depth, check);
}

int PVNodeBlack(typePOS *POSITION, int ALPHA, int BETA, int depth, int check)
{
  return PVNode<BLACK>(POSITION, ALPHA, BETA, depth, check);
}
