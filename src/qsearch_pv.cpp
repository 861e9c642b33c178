// PV quiescence search: the full-window counterpart of the zero-window
// quiescence search, for the principal variation. It works on the line that
// is reported and stored as exact, so it looks a little wider: captures that
// fail the exchange test (on its first ply), quiet checks on its first four
// plies and quiet moves with a learned positional gain near alpha. Every
// child is evaluated with the full window, so no value here is a lazy
// estimate.
//
// `depth` is the PV quiescence ply: 1 when entered from a PV node, one less
// on each further ply.
#include "Quindalor.h"

namespace
{
#define DEFERRED_CAPTURES 64

template <int W> inline typeMoveList *GenQuietChecks(typePOS *POSITION, typeMoveList *list, uint64_t mask)
{
  if constexpr (W) return QuietChecksWhite(POSITION, list, mask); else return QuietChecksBlack(POSITION, list, mask);
}

template <int W> inline typeMoveList *GenPositionalMoves(typePOS *POSITION, typeMoveList *list, int gain)
{
  if constexpr (W) return PositionalMovesWhite(POSITION, list, gain); else return PositionalMovesBlack(POSITION, list, gain);
}

// The child search of a move of W (the child has the other colour).
template <int W> inline int PVQsearchChild(typePOS *POSITION, int ALPHA, int BETA, int depth, bool check)
{
  if constexpr (W)
    return check ? PVQsearchBlackCheck(POSITION, ALPHA, BETA, depth) : PVQsearchBlack(POSITION, ALPHA, BETA, depth);
  else
    return check ? PVQsearchWhiteCheck(POSITION, ALPHA, BETA, depth) : PVQsearchWhite(POSITION, ALPHA, BETA, depth);
}

// The score of a made move of W for the side that made it, searched with the
// window (ALPHA, BETA) of the side that made it.
template <int W> inline int ScoreMove(typePOS *POSITION, int ALPHA, int BETA, int depth, bool check)
{
  if (POSITION->DYN->exact)
    return -POSITION->DYN->Value;
  return -PVQsearchChild<W>(POSITION, -BETA, -ALPHA, depth, check);
}

// Steps 1-3, shared by both routines: stop and draws, then the clamps, the
// ply-stack guard and the table probe. True when settled, the result in
// *value.
inline bool PVQsearchEntry(typePOS *POSITION, int ALPHA, int BETA, int *value, uint32_t *trans_move)
{
  // 1.
  if (Stopped(POSITION) || DrawByRule(POSITION))
  {
    *value = 0;
    return true;
  }
  // 2.
  if (BETA < -PV_WINDOW_LIMIT)
  {
    *value = -PV_WINDOW_LIMIT;
    return true;
  }
  if (ALPHA > PV_WINDOW_LIMIT)
  {
    *value = PV_WINDOW_LIMIT;
    return true;
  }
  if (SearchTooDeep(POSITION))
  {
    *value = POSITION->DYN->Value;
    return true;
  }
  // 3.
  return ProbePVQuiescence(POSITION, ALPHA, BETA, value, trans_move);
}

// The end of both routines: an exact entry (which also feeds the reported
// line) when a move raised alpha, an upper bound otherwise.
inline int StoreResult(uint64_t key, uint32_t good, int best)
{
  if (good)
    HashExactNew(key, (int)good, 1, best, FLAG_EXACT);
  else
    HashUpperNew(key, 1, best);
  return best;
}

// The running bounds of one call, updated by each scored move.
typedef struct
{
  int ALPHA, BETA, best;
  uint32_t good;
} typeWindow;

// A scored move against the window: true when it reaches BETA and ends the
// node. With store_raise, every move that raises alpha is stored as a lower
// bound at once; otherwise only the one that reaches BETA is.
inline bool Scored(typeWindow *w, uint64_t key, uint32_t move, int v, bool store_raise)
{
  if (v <= w->best)
    return false;
  w->best = v;
  if (v <= w->ALPHA)
    return false;
  if (store_raise || v >= w->BETA)
    HashLowerNew(key, (int)move, 1, v);
  if (v >= w->BETA)
    return true;
  w->good = move;
  w->ALPHA = v;
  return false;
}

template <int W> int PVQsearch(typePOS *POSITION, int ALPHA, int BETA, int depth)
{
  typedef Side<W> S;
  typeMoveList LIST[MOVE_LIST_SIZE];
  uint32_t deferred[DEFERRED_CAPTURES];
  uint32_t trans_move = 0;
  int v;

  // 1-3.
  if (PVQsearchEntry(POSITION, ALPHA, BETA, &v, &trans_move))
    return v;
  const uint64_t key = POSITION->DYN->HASH;
  const int Value = POSITION->DYN->Value;

  // 4. stand pat; far below alpha the cheap victims are left out, and the
  //    start is raised as though a pawn would fall
  const int s = Value + 5;
  if (s >= BETA)
    return s;
  typeWindow w = {ALPHA, BETA, s, 0};
  uint64_t TARGET = POSITION->bitboard[S::OppOcc];
  if (ALPHA < s)
    w.ALPHA = s;
  else if (s < ALPHA - 160)
  {
    TARGET &= ~POSITION->bitboard[S::OppP];
    if (s < ALPHA - 500)
    {
      TARGET &= ~(POSITION->bitboard[S::OppN] | POSITION->bitboard[S::OppBL] | POSITION->bitboard[S::OppBD]);
      if (s < ALPHA - 800)
        TARGET &= ~POSITION->bitboard[S::OppR];
    }
    w.best = s + 160;
  }

  // 5.
  typeMoveList *end = GenCaptures<W>(POSITION, LIST, TARGET);
  PromoteHashMove(LIST, end, trans_move, 0xFFFF0000u);

  // 6. captures, best key first; the ones the exchange test refuses wait
  int n_deferred = 0;
  typeMoveList *cursor = LIST;
  uint32_t e;
  while ((e = PickBest(cursor)) != 0)
  {
    const uint32_t move = MOVE_CODE(e);
    // 6.1 (a full deferred list lets the surplus through at once)
    if (!(e & 0x300000) && move != trans_move && !ExchangeOK<W>(POSITION, move) &&
        n_deferred < DEFERRED_CAPTURES)
    {
      deferred[n_deferred++] = move;
      continue;
    }
    // 6.2
    if (!MakeLegal<W>(POSITION, move, EVAL_FULL_MIN, EVAL_FULL_MAX))
      continue;
    // 6.3
    v = ScoreMove<W>(POSITION, w.ALPHA, w.BETA, depth - 1, GivesCheck<W>(POSITION));
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;
    // 6.4
    if (Scored(&w, key, move, v, false))
      return v;
  }

  // 7. on the first ply, the deferred captures in their order
  if (depth > 0)
    for (int i = 0; i < n_deferred; i++)
    {
      const uint32_t move = deferred[i];
      if (!MakeLegal<W>(POSITION, move, EVAL_FULL_MIN, EVAL_FULL_MAX))
        continue;
      v = ScoreMove<W>(POSITION, w.ALPHA, w.BETA, depth - 1, GivesCheck<W>(POSITION));
      UndoMove<W>(POSITION, move);
      if (Stopped(POSITION))
        return 0;
      if (Scored(&w, key, move, v, false))
        return v;
    }

  // 8-9. quiet checks on the first four plies, when the static value is
  //      near enough alpha (868, 484, 292, 196 below on plies 1 to -2)
  if (depth < -2 || Value < w.ALPHA - (12 << (depth + 5)) - 100)
    return StoreResult(key, w.good, w.best);
  GenQuietChecks<W>(POSITION, LIST, TARGET);
  for (typeMoveList *p = LIST; p->move; p++)
  {
    const uint32_t move = MOVE_CODE(p->move);
    if (!MakeLegal<W>(POSITION, move, EVAL_FULL_MIN, EVAL_FULL_MAX))
      continue;
    v = ScoreMove<W>(POSITION, w.ALPHA, w.BETA, depth - 1, true);
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;
    if (Scored(&w, key, move, v, false))
      return v;
  }

  // 10. quiet moves whose learned gain could lift the static value to alpha;
  //     their children stay on ply 0, so the chain ends only by the stand
  //     pat, the window, the draw rules and the ply-stack guard
  if (depth >= 0 && w.ALPHA <= Value + 150)
  {
    GenPositionalMoves<W>(POSITION, LIST, w.ALPHA - Value);
    for (typeMoveList *p = LIST; p->move; p++)
    {
      const uint32_t move = MOVE_CODE(p->move);
      MakeMove<W>(POSITION, move);
      Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, move);
      if (-POSITION->DYN->Value < w.ALPHA || S::Kcheck(POSITION->DYN) || GivesCheck<W>(POSITION))
      {
        UndoMove<W>(POSITION, move);
        continue;
      }
      v = ScoreMove<W>(POSITION, w.ALPHA, w.BETA, 0, false);
      UndoMove<W>(POSITION, move);
      if (Stopped(POSITION))
        return 0;
      if (Scored(&w, key, move, v, true))
        return v;
    }
  }

  // 11.
  return StoreResult(key, w.good, w.best);
}

template <int W> int PVQsearchCheck(typePOS *POSITION, int ALPHA, int BETA, int depth)
{
  typedef Side<W> S;
  typeMoveList LIST[MOVE_LIST_SIZE];
  uint32_t trans_move = 0;
  int v;

  // 1-3.
  if (PVQsearchEntry(POSITION, ALPHA, BETA, &v, &trans_move))
    return v;
  const uint64_t key = POSITION->DYN->HASH;
  const int Value = POSITION->DYN->Value;

  // 4. near alpha every evasion is tried and having none is mate; far below
  //    it only captures that could make up the deficit. Alpha is not raised
  //    to the static value: in check there is no standing pat.
  const int s = Value + 10;
  typeWindow w = {ALPHA, BETA, 0, 0};
  uint64_t target;
  if (ALPHA > s)
  {
    target = POSITION->bitboard[S::OppOcc];
    w.best = s;
    if (s < ALPHA - 200)
    {
      target &= ~POSITION->bitboard[S::OppP];
      w.best = s + 200;
      if (w.best < ALPHA - 500)
        target &= ~(POSITION->bitboard[S::OppN] | POSITION->bitboard[S::OppBL] | POSITION->bitboard[S::OppBD]);
    }
  }
  else
  {
    w.best = MatedScore(POSITION);
    target = ~0ULL;
  }

  // 5. a single reply costs no ply
  typeMoveList *end = GenEvasions<W>(POSITION, LIST, target);
  const int d = end - LIST == 1 ? depth : depth - 1;

  // 6.
  PromoteHashMove(LIST, end, trans_move, 0xFFF00000u);

  // 7. every evasion, best key first
  typeMoveList *cursor = LIST;
  uint32_t e;
  while ((e = PickBest(cursor)) != 0)
  {
    const uint32_t move = MOVE_CODE(e);
    if (!MakeLegal<W>(POSITION, move, EVAL_FULL_MIN, EVAL_FULL_MAX))
      continue;
    v = ScoreMove<W>(POSITION, w.ALPHA, w.BETA, d, GivesCheck<W>(POSITION));
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;
    if (Scored(&w, key, move, v, true))
      return v;
  }

  // 8.
  return StoreResult(key, w.good, w.best);
}
}  // namespace

int PVQsearchWhite(typePOS *POSITION, int ALPHA, int BETA, int depth)
{
  return PVQsearch<WHITE>(POSITION, ALPHA, BETA, depth);
}
int PVQsearchBlack(typePOS *POSITION, int ALPHA, int BETA, int depth)
{
  return PVQsearch<BLACK>(POSITION, ALPHA, BETA, depth);
}
int PVQsearchWhiteCheck(typePOS *POSITION, int ALPHA, int BETA, int depth)
{
  return PVQsearchCheck<WHITE>(POSITION, ALPHA, BETA, depth);
}
int PVQsearchBlackCheck(typePOS *POSITION, int ALPHA, int BETA, int depth)
{
  return PVQsearchCheck<BLACK>(POSITION, ALPHA, BETA, depth);
}
