// Zero-window quiescence search: below the horizon, settle the pending
// captures (and, on the first two plies, quiet checks) so that no node is
// scored in the middle of an exchange. A result of at least VALUE means the
// side to move reaches VALUE. The side not in check may stand pat on its
// static value; the side in check answers with its evasions.
//
// `depth` is the quiescence ply: 0 at the horizon, one less on each further
// ply. The routines keep their own lists (no picker) and take captures best
// key first by single-pass selection instead of sorting.
#include "Quindalor.h"

namespace
{
template <int W> inline typeMoveList *GenQuietChecks(typePOS *POSITION, typeMoveList *list, uint64_t mask)
{
  if constexpr (W) return QuietChecksWhite(POSITION, list, mask); else return QuietChecksBlack(POSITION, list, mask);
}

// The child search of a move of W (the child has the other colour).
template <int W> inline int QsearchChild(typePOS *POSITION, int VALUE, int depth, bool check)
{
  if constexpr (W)
    return check ? QsearchBlackCheck(POSITION, VALUE, depth) : QsearchBlack(POSITION, VALUE, depth);
  else
    return check ? QsearchWhiteCheck(POSITION, VALUE, depth) : QsearchWhite(POSITION, VALUE, depth);
}

// The score of a made move of W for the side that made it: the exact static
// value when the evaluation had one, else the child's search.
template <int W> inline int ScoreMove(typePOS *POSITION, int VALUE, int depth, bool check)
{
  if (POSITION->DYN->exact)
    return -POSITION->DYN->Value;
  return -QsearchChild<W>(POSITION, 1 - VALUE, depth, check);
}

// Steps 1-3, shared by both routines: clamps, stop, draws, the ply-stack
// guard and the table probe. True when settled, the result in *value.
inline bool QsearchEntry(typePOS *POSITION, int VALUE, int *value, uint32_t *trans_move)
{
  // 1.
  if (BoundBeyondMate(VALUE, value))
    return true;
  // 2.
  if (SettledByRule(POSITION, value))
    return true;
  // 3.
  return ProbeQuiescence(POSITION, VALUE, value, trans_move);
}

// Enemy men of W, without those too cheap to make up a deficit: a pawn
// cannot help below VALUE - 160, a minor piece below VALUE - 500, a rook
// below VALUE - 800. The queen always stays.
template <int W> inline uint64_t WorthwhileTargets(const typePOS *POSITION, int score, int VALUE)
{
  typedef Side<W> S;
  uint64_t target = POSITION->bitboard[S::OppOcc];
  if (score < VALUE - 160)
  {
    target &= ~POSITION->bitboard[S::OppP];
    if (score < VALUE - 500)
    {
      target &= ~(POSITION->bitboard[S::OppN] | POSITION->bitboard[S::OppBL] | POSITION->bitboard[S::OppBD]);
      if (score < VALUE - 800)
        target &= ~POSITION->bitboard[S::OppR];
    }
  }
  return target;
}

template <int W> int Qsearch(typePOS *POSITION, int VALUE, int depth)
{
  typedef Side<W> S;
  typeMoveList LIST[MOVE_LIST_SIZE];
  uint32_t trans_move = 0;
  int v;

  // 1-3.
  if (QsearchEntry(POSITION, VALUE, &v, &trans_move))
    return v;
  const uint64_t key = POSITION->DYN->HASH;
  const int Value = POSITION->DYN->Value;

  // 4. stand pat
  int best = Value + 5;
  if (best >= VALUE)
    return best;

  // 5. capture targets by the deficit; a pawn under attack is worth
  //    counting on when far below
  const uint64_t TARGET = WorthwhileTargets<W>(POSITION, best, VALUE);
  if (best < VALUE - 160 && (POSITION->bitboard[S::OppP] & S::Att(POSITION->DYN)))
    best += 160;

  // 6.
  typeMoveList *end = GenCaptures<W>(POSITION, LIST, TARGET);
  PromoteHashMove(LIST, end, trans_move, 0xFFFF0000u);
  PrefetchChildren(POSITION, LIST);

  // 7. captures, best key first
  typeMoveList *cursor = LIST;
  uint32_t e;
  while ((e = PickBest(cursor)) != 0)
  {
    const uint32_t move = MOVE_CODE(e);
    // 7.1 a capture of a man of equal or higher class, the hash move, a
    //     man that may uncover a check, or one the exchange test accepts
    if (!(e & 0x300000) && move != trans_move && !(S::Xray(POSITION->DYN) & SqSet[FROM(move)]) &&
        !ExchangeOK<W>(POSITION, move))
      continue;
    // 7.2
    if (!MakeLegal<W>(POSITION, move, VALUE - EVAL_MARGIN_LEAF, VALUE + EVAL_MARGIN_LEAF))
      continue;
    // 7.3
    v = ScoreMove<W>(POSITION, VALUE, depth - 1, GivesCheck<W>(POSITION));
    // 7.4
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;
    // 7.5
    if (v > best)
    {
      if (v >= VALUE)
      {
        HashLowerNew(key, (int)move, 1, v);
        return v;
      }
      best = v;
    }
  }

  // 8. quiet checks on the first two plies, when the static value is near
  //    enough the bound (292 below on the first ply, 196 on the second)
  if (depth >= -1 && Value >= VALUE - 100 - (12 << (depth + 4)))
  {
    GenQuietChecks<W>(POSITION, LIST, TARGET);
    PrefetchChildren(POSITION, LIST);
    for (typeMoveList *p = LIST; p->move; p++)
    {
      const uint32_t move = MOVE_CODE(p->move);
      if (!MakeLegal<W>(POSITION, move, VALUE - EVAL_MARGIN_LEAF, VALUE + EVAL_MARGIN_LEAF))
        continue;
      v = ScoreMove<W>(POSITION, VALUE, depth - 1, true);
      UndoMove<W>(POSITION, move);
      if (Stopped(POSITION))
        return 0;
      if (v > best)
      {
        if (v >= VALUE)
        {
          HashLowerNew(key, (int)move, 1, v);
          return v;
        }
        best = v;
      }
    }
  }

  // 9.
  HashUpperNew(key, 1, best);
  return best;
}

template <int W> int QsearchCheck(typePOS *POSITION, int VALUE, int depth)
{
  typedef Side<W> S;
  typeMoveList LIST[MOVE_LIST_SIZE];
  uint32_t trans_move = 0;
  int v;

  // 1-3.
  if (QsearchEntry(POSITION, VALUE, &v, &trans_move))
    return v;
  const uint64_t key = POSITION->DYN->HASH;
  const int Value = POSITION->DYN->Value;

  // 4. near the bound every evasion is tried and having none is mate; far
  //    below it only captures that could make up the deficit, and the
  //    static value stands in for the rest
  const int s = Value + 10;
  int best;
  uint64_t target;
  if (s >= VALUE)
  {
    best = MatedScore(POSITION);
    target = ~0ULL;
  }
  else
  {
    target = POSITION->bitboard[S::OppOcc];
    best = s;
    if (s < VALUE - 200)
    {
      target &= ~POSITION->bitboard[S::OppP];
      best = s + 200;
      if (best < VALUE - 500)
        target &= ~(POSITION->bitboard[S::OppN] | POSITION->bitboard[S::OppBL] | POSITION->bitboard[S::OppBD]);
    }
  }

  // 5.
  typeMoveList *end = GenEvasions<W>(POSITION, LIST, target);

  // 6. a single reply (or none) costs no ply
  const int d = end - LIST >= 2 ? depth - 1 : depth;

  // 7.
  PromoteHashMove(LIST, end, trans_move, 0xFFF00000u);
  PrefetchChildren(POSITION, LIST);

  // 8. evasions, best key first
  const bool null_ok = NullMoveAllowed<W>(POSITION);
  int cnt = 0;
  typeMoveList *cursor = LIST;
  uint32_t e;
  while ((e = PickBest(cursor)) != 0)
  {
    const uint32_t move = MOVE_CODE(e);
    const bool hash_move = move == trans_move;
    // 8.1 an interposition the exchange test refuses (while the bound is
    //     no mated score, when every evasion has to be looked at)
    if ((e & MOVE_MARKER) && VALUE > -VALUE_MATE_BOUND && !hash_move && !ExchangeOK<W>(POSITION, move))
    {
      cnt++;
      continue;
    }
    // 8.2 a quiet evasion whose learned gain cannot reach the bound
    if (POSITION->sq[TO(move)] == 0 && (move & 0x6000) == 0 && !hash_move && null_ok &&
        VALUE > -VALUE_MATE_BOUND &&
        Value + MAX_POSITIONAL_GAIN[POSITION->cpu][POSITION->sq[FROM(move)]][move & 0xfff] < VALUE + 25)
    {
      cnt++;
      continue;
    }
    // 8.3
    if (!MakeLegal<W>(POSITION, move, VALUE - EVAL_MARGIN_LEAF, VALUE + EVAL_MARGIN_LEAF))
      continue;
    // 8.4
    v = ScoreMove<W>(POSITION, VALUE, d, GivesCheck<W>(POSITION));
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;
    // 8.5
    if (v > best)
    {
      if (v >= VALUE)
      {
        HashLowerNew(key, (int)move, 1, v);
        return v;
      }
      best = v;
    }
  }

  // 9. a mated score that only pruned moves left standing is no proof of
  //    mate: the bound is merely missed
  if (best < -VALUE_MATE_BOUND && cnt > 0)
    best = VALUE - 1;
  HashUpperNew(key, 1, best);
  return best;
}
}  // namespace

int QsearchWhite(typePOS *POSITION, int VALUE, int depth) { return Qsearch<WHITE>(POSITION, VALUE, depth); }
int QsearchBlack(typePOS *POSITION, int VALUE, int depth) { return Qsearch<BLACK>(POSITION, VALUE, depth); }
int QsearchWhiteCheck(typePOS *POSITION, int VALUE, int depth) { return QsearchCheck<WHITE>(POSITION, VALUE, depth); }
int QsearchBlackCheck(typePOS *POSITION, int VALUE, int depth) { return QsearchCheck<BLACK>(POSITION, VALUE, depth); }
