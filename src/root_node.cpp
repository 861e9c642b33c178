// Root iteration: searches every root move once at one depth within one
// window, keeps the best move and the root flags of the time control up to
// date, stores the root result and re-sorts the root list for the next
// iteration.
//
// A stop leaves these frames by a long jump from deep inside the search, so
// nothing here owns anything with a destructor.
#include "Quindalor.h"
#include "search_common.h"

namespace
{
// The root's keys hold a score offset by this much in bits 16-31, so that
// every score from -30000 to 30000 is an unsigned 16-bit key.
constexpr int KEY_OFFSET = 0x8000;

// The calls of the root iteration that depend on the side to move; the
// replies are the searches of the other side.
template <int W> struct RootSide
{
  static int ReplyPV(typePOS *POSITION, int ALPHA, int BETA, int depth, int check)
  {
    if constexpr (W) return PVNodeBlack(POSITION, ALPHA, BETA, depth, check);
    else return PVNodeWhite(POSITION, ALPHA, BETA, depth, check);
  }
  // the zero-window reply: a cut node from depth 8 on, the low-depth search
  // below, each in its in-check form when the move gave check
  static int ReplyScout(typePOS *POSITION, int VALUE, int depth, bool check)
  {
    if constexpr (W)
    {
      if (depth >= 8)
        return check ? CutNodeBlackCheck(POSITION, VALUE, depth) : CutNodeBlack(POSITION, VALUE, depth);
      return check ? LowDepthBlackCheck(POSITION, VALUE, depth) : LowDepthBlack(POSITION, VALUE, depth);
    }
    else
    {
      if (depth >= 8)
        return check ? CutNodeWhiteCheck(POSITION, VALUE, depth) : CutNodeWhite(POSITION, VALUE, depth);
      return check ? LowDepthWhiteCheck(POSITION, VALUE, depth) : LowDepthWhite(POSITION, VALUE, depth);
    }
  }
};

// Stable insertion sort from the back by the key alone, largest first.
void SortByKey(typeRootMoveList *list)
{
  int count = 0;
  while (list[count].move)
    count++;
  for (int i = count - 2; i >= 0; i--)
  {
    const uint32_t word = list[i].move;
    int j = i;
    for (; j + 1 < count && (list[j + 1].move >> 16) > (word >> 16); j++)
      list[j].move = list[j + 1].move;
    list[j].move = word;
  }
}

int64_t Elapsed() { return (int64_t)(GetClock() - START_CLOCK); }

// The scout of a later move in analysis at new depth 16 or more: a ladder
// of null-window PV searches at growing depths. Returns 1 when the move
// beats the bound at every rung (the window search follows), 0 when it fails
// at the full depth (the move is done), -1 when it fails at a lower rung (the
// ordinary scout follows).
template <int W> int AnalysisLadder(typePOS *POSITION, int a, int new_depth, int check)
{
  for (int d = new_depth - 12; d <= new_depth; d += 4)
  {
    const int r = -RootSide<W>::ReplyPV(POSITION, -a - 1, -a, d, check);
    if (r <= a)
      return d < new_depth ? -1 : 0;
  }
  return 1;
}

// The playing iteration (ANALYSIS false) and the analysing one: the latter
// leaves the time-control flags alone, names the move it searches on deep
// iterations, tests deep later moves by a ladder of PV searches, and stores
// no root result when the moves were restricted by "searchmoves".
template <int W, bool ANALYSIS> int Root(typePOS *POSITION, int ALPHA, int BETA, int depth)
{
  typedef Side<W> S;
  typedef RootSide<W> T;

  // 1.
  if (BETA > VALUE_MATE)
    BETA = VALUE_MATE;
  if (ALPHA < -VALUE_MATE)
    ALPHA = -VALUE_MATE;

  // 2. once the search has begun to report, each iteration announces itself
  if (DO_OUTPUT)
    SEND("info depth %d\n", depth / 2);

  // 3.
  for (typeRootMoveList *p = ROOT_MOVE_LIST; p->move; p++)
    p->move &= 0x7fff;

  // 4.
  const uint64_t key = POSITION->DYN->HASH;
  int best = VALUE_NONE, a = ALPHA;

  // 5.
  typeRootMoveList *p = ROOT_MOVE_LIST;
  for (; p->move; p++)
  {
    const uint32_t move = p->move;
    const int to = TO(move);
    if (ANALYSIS && DO_OUTPUT && depth > 23)
      SEND("info currmove %s currmovenumber %d\n", Notate(move, STRING1), (int)(p - ROOT_MOVE_LIST) + 1);

    // 5.1
    MakeMove<W>(POSITION, move);
    Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, move);

    // 5.2 checks, captures and passed-pawn pushes are searched a half-ply
    // deeper
    const int check = S::OppKcheck(POSITION->DYN) != 0;
    const int extension = (check || POSITION->DYN->cp || PassedPawnMove<W>(POSITION, to, 4)) ? 1 : 0;
    const int new_depth = depth - 2 + extension;

    // 5.3 the first move, and every move of the shallowest iteration, with
    // the window; the others must first beat the bound in a scout search
    int v;
    if (best == VALUE_NONE || depth <= 2)
      v = -T::ReplyPV(POSITION, -BETA, -a, new_depth, check);
    else
    {
      // deep in analysis a ladder of PV searches may decide first
      const int ladder = ANALYSIS && new_depth >= 16 ? AnalysisLadder<W>(POSITION, a, new_depth, check) : -1;
      if (ladder == 1)
      {
        v = -T::ReplyPV(POSITION, -BETA, -a, new_depth, check);
        if (v <= a)
          v = a;
      }
      else if (ladder == 0)
        v = a;
      else if (-T::ReplyScout(POSITION, -a, new_depth, check) > a)
      {
        if (!ANALYSIS)
        {
          BATTLE_MOVE = 1;
          EASY_MOVE = 0;
        }
        if (-T::ReplyPV(POSITION, -a - 1, -a, new_depth, check) > a)
        {
          v = -T::ReplyPV(POSITION, -BETA, -a, new_depth, check);
          if (v <= a)
            v = a;
        }
        else
          v = a;
      }
      else
        v = a;
    }

    // 5.4 a result found while stopping is worth nothing
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;

    // 5.5
    p->move |= (uint32_t)((v > a ? v : ALPHA) + KEY_OFFSET) << 16;

    // 5.6 a new best move
    if (v > best)
    {
      best = v;
      if (v > a)
      {
        HashLowerNew(key, move, ClampDepth(depth), v);
        ROOT_DEPTH = depth;
        ROOT_BEST_MOVE = move;
        ROOT_SCORE = v;
        if (v < BETA)
          Information(POSITION, Elapsed(), ALPHA, BETA, v);
        if (ANALYSIS)
          ;
        else if (v < ROOT_PREVIOUS - 25)
        {
          BAD_MOVE = 1;
          EASY_MOVE = 0;
        }
        else
          BAD_MOVE = 0;
      }
    }

    // 5.7 the previous best failing low
    if (!ANALYSIS && v <= a && p == ROOT_MOVE_LIST)
    {
      BAD_MOVE = 1;
      EASY_MOVE = 0;
    }

    // 5.8-5.9
    if (v > a)
      a = v;
    if (v >= BETA)
      break;
  }

  // 6. the moves that raised the bound first, best first; then the others in
  // their previous order, the unsearched ones last
  SortByKey(ROOT_MOVE_LIST);

  // 7.
  ROOT_DEPTH = depth;
  if (ANALYSIS && DO_SEARCH_MOVES)
    ;  // a result over some of the moves is no result for the position
  else if (best <= ALPHA)
    HashUpperNew(key, ClampDepth(depth), ALPHA);
  else if (best < BETA)
    HashExactNew(key, ROOT_BEST_MOVE, ClampDepth(depth), best, FLAG_EXACT);

  // 8-9.
  Information(POSITION, Elapsed(), ALPHA, BETA, best);
  return best;
}
}  // namespace

int RootWhite(typePOS *POSITION, int ALPHA, int BETA, int depth) { return Root<WHITE, false>(POSITION, ALPHA, BETA, depth); }
int RootBlack(typePOS *POSITION, int ALPHA, int BETA, int depth) { return Root<BLACK, false>(POSITION, ALPHA, BETA, depth); }
int WhiteAnalysis(typePOS *POSITION, int ALPHA, int BETA, int depth) { return Root<WHITE, true>(POSITION, ALPHA, BETA, depth); }
int BlackAnalysis(typePOS *POSITION, int ALPHA, int BETA, int depth) { return Root<BLACK, true>(POSITION, ALPHA, BETA, depth); }
