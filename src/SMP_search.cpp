// The move loops that threads run at a split point, each thread on its own
// copy of the split node. A thread takes one move at a time from the split
// point's shared picker under the split point's lock, searches it outside
// the lock, and reports through the split point: a raised alpha (PV node),
// or a cutoff, which ends the split point for every thread.
//
// Written once over the side to move W; the cut and all loops share one
// body over the node kind. The loops leave the killers alone, and neither
// the cut nor the all loop extends captures or pawn pushes to ranks 4 and 5.
#include "zero_window.h"

namespace
{
constexpr std::memory_order relaxed = std::memory_order_relaxed;

// What a thread reads from the split point when it takes a move.
struct Taken
{
  uint32_t move;    // the move code
  int alpha, beta;  // the window for this move (PV loop)
  int phase;        // the picker's phase right after the call
  int cursor;       // its cursor: in ORDINARY_MOVES, the quiet moves taken so far by all threads
  uint32_t exclude; // the picker's excluded move
};

// Takes the next move of sp's picker. False when the split point is done:
// cut off, or out of moves, in which case the picker is closed so that every
// later caller leaves at once.
template <int W> bool TakeMove(typePOS *POSITION, SPLITPUNKT *sp, Taken *t)
{
  pthread_mutex_lock(&sp->splock);
  t->alpha = sp->alpha.load(relaxed);
  t->beta = sp->beta;
  if (sp->tot.load(relaxed))
  {
    pthread_mutex_unlock(&sp->splock);
    return false;
  }
  const uint32_t e = NodeOf<W>::Next(POSITION, &sp->MOVE_PICK);
  t->phase = sp->MOVE_PICK.phase;
  t->cursor = (int)sp->MOVE_PICK.move;
  t->exclude = sp->MOVE_PICK.exclude;
  if (!e)
  {
    sp->MOVE_PICK.phase = FASE_0;
    pthread_mutex_unlock(&sp->splock);
    return false;
  }
  pthread_mutex_unlock(&sp->splock);
  t->move = MOVE_CODE(e);
  return true;
}

// A quiet move m stayed below the bound (POSITION at the split node again):
// its history entry loses depth/256 of itself when the node's static value
// was within 49 of the split point's current alpha, read without the lock.
inline void SMP_BAD_HISTORY(typePOS *POSITION, uint32_t m, SPLITPUNKT *sp)
{
  PenalizeQuietMove(POSITION, m, sp->depth, sp->alpha.load(relaxed));
}

// The PV loop: each move is scouted by a cut node at the alpha read when it
// was taken, and searched again with the full window when it beats it.
template <int W> void PVNodeSMP(typePOS *POSITION)
{
  SPLITPUNKT *sp = POSITION->SplitPoint;
  const int d = sp->depth;
  Taken t;
  while (TakeMove<W>(POSITION, sp, &t))
  {
    const uint32_t m = t.move;
    const int alpha = t.alpha, beta = t.beta;
    if (!MakeLegal<W>(POSITION, m, EVAL_FULL_MIN, EVAL_FULL_MAX))
      continue;
    // 1. a split node is never in check
    const int nd = d + PVExtension<W>(POSITION, m, false) - 2;
    const int check = GivesCheck<W>(POSITION);
    // 2.
    int v = check ? -NodeOf<!W>::CutCheck(POSITION, -alpha, nd) : -NodeOf<!W>::Cut(POSITION, -alpha, nd);
    // 3.
    if (v <= alpha)
    {
      UndoMove<W>(POSITION, m);
      if (Stopped(POSITION))
        return;
      SMP_BAD_HISTORY(POSITION, m, sp);
      continue;
    }
    // 4. cut off or stopped meanwhile: no re-search
    if (sp->tot.load(relaxed) || Stopped(POSITION))
    {
      UndoMove<W>(POSITION, m);
      if (Stopped(POSITION))
        return;
      if (v >= beta)
      {
        vesk_fail_high(sp, POSITION, m);
        return;
      }
      continue;
    }
    // 5.
    v = -NodeOf<!W>::PV(POSITION, -beta, -alpha, nd, check);
    UndoMove<W>(POSITION, m);
    if (Stopped(POSITION))
      return;
    // 6. the bound is stored even when another thread has raised alpha further
    if (v > alpha)
    {
      pthread_mutex_lock(&sp->splock);
      if (v > sp->alpha.load(relaxed))
      {
        sp->alpha.store(v, relaxed);
        sp->value = v;
        sp->good_move = m;
      }
      pthread_mutex_unlock(&sp->splock);
      HashLowerNew(POSITION->DYN->HASH, (int)m, d, v);
      if (Stopped(POSITION))
        return;
    }
    // 7.
    if (v >= beta)
    {
      vesk_fail_high(sp, POSITION, m);
      return;
    }
  }
}

// The cut loop (KIND = NODE_CUT, all-node children) and the all loop
// (NODE_ALL, cut-node children). Quiet moves are reduced by how many quiet
// moves all threads have taken, never below depth 8, and searched again at
// full depth when the reduced search reaches the bound; checks and passed
// pawns to the sixth rank get one half-ply back.
template <int W, int KIND> void ZeroWindowSMP(typePOS *POSITION)
{
  constexpr int CHILD = KIND == NODE_CUT ? NODE_ALL : NODE_CUT;
  constexpr int R = KIND == NODE_CUT ? 4 : 2;  // r = d - R - BSR(c + K)
  constexpr int K = KIND == NODE_CUT ? 5 : 2;
  SPLITPUNKT *sp = POSITION->SplitPoint;
  const int b = sp->beta, d = sp->depth;
  Taken t;
  while (TakeMove<W>(POSITION, sp, &t))
  {
    const uint32_t m = t.move;
    if (KIND == NODE_ALL && m == t.exclude)
      continue;
    if (!MakeLegal<W>(POSITION, m, EVAL_FULL_MIN, EVAL_FULL_MAX))
      continue;
    int v;
    if (GivesCheck<W>(POSITION))
      v = -CheckAtDepth<!W, CHILD>(POSITION, 1 - b, d - 1);
    else if (PassedPawnExtension<W>(POSITION, m))
      v = -SearchAtDepth<!W, CHILD>(POSITION, 1 - b, d - 1);
    else if (t.phase == ORDINARY_MOVES)
    {
      const int r = d - R - BSR((uint64_t)(t.cursor + K));
      v = -SearchAtDepth<!W, CHILD>(POSITION, 1 - b, r > 8 ? r : 8);
      if (v >= b)
        v = -SearchAtDepth<!W, CHILD>(POSITION, 1 - b, d - 2);
    }
    else
      v = -SearchAtDepth<!W, CHILD>(POSITION, 1 - b, d - 2);
    UndoMove<W>(POSITION, m);
    if (Stopped(POSITION))
      return;
    if (v >= b)
    {
      vesk_fail_high(sp, POSITION, m);
      return;
    }
    SMP_BAD_HISTORY(POSITION, m, sp);
  }
}
}  // namespace

void WhitePVNodeSMP(typePOS *POSITION) { PVNodeSMP<WHITE>(POSITION); }
void BlackPVNodeSMP(typePOS *POSITION) { PVNodeSMP<BLACK>(POSITION); }
void WhiteCutSMP(typePOS *POSITION) { ZeroWindowSMP<WHITE, NODE_CUT>(POSITION); }
void BlackCutSMP(typePOS *POSITION) { ZeroWindowSMP<BLACK, NODE_CUT>(POSITION); }
void WhiteAllSMP(typePOS *POSITION) { ZeroWindowSMP<WHITE, NODE_ALL>(POSITION); }
void BlackAllSMP(typePOS *POSITION) { ZeroWindowSMP<BLACK, NODE_ALL>(POSITION); }
