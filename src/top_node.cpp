// Root driver: builds the list of legal root moves with a first ordering,
// may play a stored exact move at once, and deepens iteratively, with full
// windows first and aspiration windows once the search is deep enough.
//
// A stop leaves these frames by a long jump from deep inside the search, so
// nothing here owns anything with a destructor.
#include "Quindalor.h"
#include "search_common.h"

typeRootMoveList ROOT_MOVE_LIST[256];

namespace
{
// Deepest iteration, in half-plies; the root stores its results at the
// iteration's depth, which must fit the table's 8-bit depth fields.
constexpr int MAX_ROOT_DEPTH = 250;
static_assert(MAX_ROOT_DEPTH <= 255, "root depths must fit the table's depth fields");

// From this depth on an iteration starts with an aspiration window.
constexpr int ASPIRATION_DEPTH = 14;
constexpr int ASPIRATION_START = 8;

// Values that order the captures of the first iteration, by piece code.
constexpr int FirstOrderValue[16] = {0, 1, 3, 0, 3, 3, 5, 9, 0, 1, 3, 0, 3, 3, 5, 9};

// Key of the hash move in the first ordering: above every capture.
constexpr uint32_t HASH_MOVE_KEY = 0xffff;

// The calls of the root driver that depend on the side to move.
template <int W> struct TopSide
{
  static typeMoveList *Ordinary(typePOS *POSITION, typeMoveList *list)
  {
    if constexpr (W) return WhiteOrdinary(POSITION, list); else return BlackOrdinary(POSITION, list);
  }
  static int Exclude(typePOS *POSITION, int VALUE, int depth, uint32_t move)
  {
    if constexpr (W) return ExcludeWhite(POSITION, VALUE, depth, move); else return ExcludeBlack(POSITION, VALUE, depth, move);
  }
  static int ExcludeCheck(typePOS *POSITION, int VALUE, int depth, uint32_t move)
  {
    if constexpr (W) return ExcludeWhiteCheck(POSITION, VALUE, depth, move); else return ExcludeBlackCheck(POSITION, VALUE, depth, move);
  }
  // one iteration: the playing one, or the analysing one
  template <bool ANALYSIS> static int Root(typePOS *POSITION, int ALPHA, int BETA, int depth)
  {
    if constexpr (ANALYSIS)
    {
      if constexpr (W) return WhiteAnalysis(POSITION, ALPHA, BETA, depth); else return BlackAnalysis(POSITION, ALPHA, BETA, depth);
    }
    else
    {
      if constexpr (W) return RootWhite(POSITION, ALPHA, BETA, depth); else return RootBlack(POSITION, ALPHA, BETA, depth);
    }
  }
};

// What the table holds for the root position.
struct RootProbe
{
  uint32_t exact_move;  // move of the last exact entry of the key, 0 if none
  int exact_depth;
  int exact_value;
  uint32_t hash_move;   // move of the deepest entry of the key with a move
};

RootProbe ProbeRoot(uint64_t key)
{
  RootProbe r = {0, 0, 0, 0};
  const typeHash *bucket = HashBucket(key);
  const uint32_t tag = HashTag(key);
  int hash_depth = 0;
  for (int i = 0; i < 4; i++)
  {
    const typeHash e = LoadHash(bucket + i);
    if (e.hash != tag)
      continue;
    if (e.flags & FLAG_EXACT)
    {
      r.exact_move = e.move;
      r.exact_depth = e.DepthLower;
      r.exact_value = e.ValueUpper;
    }
    if (e.DepthLower && e.move && e.DepthLower > hash_depth)
    {
      hash_depth = e.DepthLower;
      r.hash_move = e.move;
    }
  }
  return r;
}

// Stable insertion sort from the back, largest word first.
void SortRootList(typeRootMoveList *list, int count)
{
  for (int i = count - 2; i >= 0; i--)
  {
    const uint32_t word = list[i].move;
    int j = i;
    for (; j + 1 < count && list[j + 1].move > word; j++)
      list[j].move = list[j + 1].move;
    list[j].move = word;
  }
}

// 1-3. The pseudo-legal moves in the generators' order: evasions in check,
// otherwise captures and then the quiet moves sorted by their history keys.
template <int W> typeMoveList *GenerateRootMoves(typePOS *POSITION, typeMoveList *list, bool in_check)
{
  typedef Side<W> S;
  typedef TopSide<W> T;
  if (in_check)
    return GenEvasions<W>(POSITION, list, ~0ULL);
  typeMoveList *quiet = GenCaptures<W>(POSITION, list, POSITION->bitboard[S::OppOcc]);
  typeMoveList *end = T::Ordinary(POSITION, quiet);
  SortOrdinary(quiet, end, 0, 0, 0);
  return end;
}

// 7-9. The legal moves, keyed for the first iteration and sorted; returns
// how many there are. In analysis a "searchmoves" list keeps only the moves
// it names.
template <int W, bool ANALYSIS> int BuildRootList(typePOS *POSITION, const typeMoveList *generated, uint32_t hash_move)
{
  int count = 0;
  for (const typeMoveList *p = generated; p->move; p++)
  {
    const uint32_t move = MOVE_CODE(p->move);
    if (ANALYSIS && !SearchMovesAllow(move))
      continue;
    if (MakeLegal<W>(POSITION, move, EVAL_FULL_MIN, EVAL_FULL_MAX))
    {
      UndoMove<W>(POSITION, move);
      ROOT_MOVE_LIST[count++].move = move;
    }
  }
  ROOT_MOVE_LIST[count].move = 0;

  // captures by the value of the victim, then of the mover; an en-passant
  // capture lands on an empty square and gets no key
  for (int i = 0; i < count; i++)
  {
    const uint32_t move = ROOT_MOVE_LIST[i].move;
    const int victim = POSITION->sq[TO(move)];
    if (victim)
    {
      const uint32_t key = 0xff00 + 16 * FirstOrderValue[victim] - FirstOrderValue[POSITION->sq[FROM(move)]];
      ROOT_MOVE_LIST[i].move |= key << 16;
    }
  }
  // the hash move, unless it is a capture and already keyed, goes first
  for (int i = 0; i < count; i++)
    if (hash_move && ROOT_MOVE_LIST[i].move == hash_move)
      ROOT_MOVE_LIST[i].move |= HASH_MOVE_KEY << 16;

  SortRootList(ROOT_MOVE_LIST, count);
  return count;
}

// 5. A move stored as exact by the previous search may be played without a
// search when no other move comes within 50 of its score. Returns true when
// the move was chosen.
template <int W> bool InstantMove(typePOS *POSITION, const RootProbe &probe, bool in_check)
{
  typedef TopSide<W> T;
  const int value = probe.exact_value;
  if (!(probe.hash_move == probe.exact_move && probe.exact_move && probe.exact_depth >= PREVIOUS_DEPTH - 6 &&
        !UCI_PONDER && PREVIOUS_FAST && PREVIOUS_DEPTH > 17 && ALLOW_INSTANT_MOVE &&
        value > -VALUE_MATE_BOUND && value < VALUE_MATE_BOUND && StoredMoveIsLegal(POSITION, probe.exact_move)))
    return false;
  ROOT_SCORE = value;
  ROOT_BEST_MOVE = probe.exact_move;
  ROOT_DEPTH = probe.exact_depth;
  PREVIOUS_FAST = 0;
  const int bound = value - 50, depth = PREVIOUS_DEPTH - 6;
  const int v = in_check ? T::ExcludeCheck(POSITION, bound, depth, probe.exact_move)
                         : T::Exclude(POSITION, bound, depth, probe.exact_move);
  return v < bound;
}

// 11.3. One iteration that starts with a narrow window around the last score
// and widens the side that failed, by a growing step, until the score lies
// inside.
template <int W, bool ANALYSIS> void AspirationIteration(typePOS *POSITION, int depth)
{
  int step = ASPIRATION_START;
  int lo = ROOT_SCORE - ASPIRATION_START, hi = ROOT_SCORE + ASPIRATION_START;
  if (lo < -VALUE_MATE_BOUND)
    lo = -VALUE_MATE;
  if (hi > VALUE_MATE_BOUND)
    hi = VALUE_MATE;
  for (;;)
  {
    const int v = TopSide<W>::template Root<ANALYSIS>(POSITION, lo, hi, depth);
    if (v > lo && v < hi)
      return;
    if (v <= lo)
    {
      ROOT_SCORE = lo;
      lo -= step;
    }
    if (v >= hi)
    {
      ROOT_SCORE = hi;
      hi += step;
    }
    step += step / 2;
  }
}

// The playing root (ANALYSIS false) and the analysing one, which has no
// instant move, no easy-move rule and no root flags for the time control,
// and keeps only the "searchmoves" moves.
template <int W, bool ANALYSIS> void Top(typePOS *POSITION)
{
  typedef Side<W> S;
  typedef TopSide<W> T;

  // 1. analysis has a root driver of its own
  if (!ANALYSIS && ANALYSING)
  {
    Top<W, true>(POSITION);
    return;
  }

  // 2. both sides' attack sets of the root
  Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  const bool in_check = (S::OppAtt(POSITION->DYN) & SqSet[S::KingSq(POSITION)]) != 0;

  // 3.
  typeMoveList generated[MOVE_LIST_SIZE];
  GenerateRootMoves<W>(POSITION, generated, in_check);

  // 4-6.
  const RootProbe probe = ProbeRoot(POSITION->DYN->HASH);
  if (!ANALYSIS)
  {
    if (InstantMove<W>(POSITION, probe, in_check))
      return;
    PREVIOUS_FAST = 1;
  }

  // 7-10.
  const int count = BuildRootList<W, ANALYSIS>(POSITION, generated, probe.hash_move);
  if (count == 0)
  {
    ROOT_BEST_MOVE = 0;
    ROOT_DEPTH = 0;
    ROOT_SCORE = in_check ? -VALUE_MATE : 0;
    return;
  }

  // 11. iterative deepening
  for (int depth = 2; depth <= MAX_ROOT_DEPTH; depth += 2)
  {
    if (!ANALYSIS)
    {
      BAD_MOVE = 0;
      BATTLE_MOVE = 0;
    }
    const bool aspiration = depth >= ASPIRATION_DEPTH && ROOT_SCORE <= VALUE_MATE_BOUND &&
                            ROOT_SCORE >= -VALUE_MATE_BOUND && (!ANALYSIS || MULTI_PV == 1);
    if (!aspiration)
    {
      T::template Root<ANALYSIS>(POSITION, -VALUE_MATE, VALUE_MATE, depth);
      // the best move is easy unless the runner-up of the first iteration
      // came within about 200 of it (the keys hold the scores)
      if (!ANALYSIS && depth == 2)
        EASY_MOVE = !(ROOT_MOVE_LIST[1].move &&
                      ROOT_MOVE_LIST[0].move - ROOT_MOVE_LIST[1].move <= (199u << 16) + 0xffff);
    }
    else
      AspirationIteration<W, ANALYSIS>(POSITION, depth);
    ROOT_PREVIOUS = ROOT_SCORE;
    CheckDone(POSITION, depth / 2);
  }
}
}  // namespace

bool SearchMovesAllow(uint32_t move)
{
  if (!DO_SEARCH_MOVES)
    return true;
  for (const uint32_t *m = SEARCH_MOVES; *m; m++)
    if (*m == move)
      return true;
  return false;
}

void TopWhite(typePOS *POSITION) { Top<WHITE, false>(POSITION); }
void TopBlack(typePOS *POSITION) { Top<BLACK, false>(POSITION); }
void WhiteTopAnalysis(typePOS *POSITION) { Top<WHITE, true>(POSITION); }
void BlackTopAnalysis(typePOS *POSITION) { Top<BLACK, true>(POSITION); }
