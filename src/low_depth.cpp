// The low-depth search: the zero-window node for the last few half-plies
// (2 to 7) above the quiescence search, by far the most numerous nodes. It
// answers whether the side to move reaches VALUE as cheaply as it can:
// razoring, the table, a static-value cutoff and a null move into the
// quiescence search all come before any move is generated; far below the
// bound only captures (and checks) are tried, and quiet moves are pruned by
// a count-dependent futility margin and by the exchange test before they
// are made, and by the new static value after.
#include "zero_window.h"

namespace
{
// The child of a move that gives no check: the quiescence search once the
// depth is spent, else the low-depth search of the other side.
template <int W> inline int QuietChild(typePOS *POSITION, int VALUE, int d)
{
  return d <= 1 ? NodeOf<!W>::Qsearch(POSITION, VALUE) : NodeOf<!W>::Low(POSITION, VALUE, d);
}

// W has a man other than its king and pawns (without one, zugzwang is too
// likely for the futility test).
template <int W> inline bool HasPieces(const typePOS *POSITION)
{
  typedef Side<W> S;
  return (POSITION->bitboard[S::Occ] ^ POSITION->bitboard[S::P] ^ POSITION->bitboard[S::K]) != 0;
}

template <int W> int LowDepth(typePOS *POSITION, int VALUE, int depth)
{
  typedef Side<W> S;
  typeNEXT NextMove;
  uint32_t trans_move = 0;
  int v;

  // 1.
  PrefetchNullChild(POSITION, VALUE);
  if (BoundBeyondMate(VALUE, &v))
    return v;
  // 2.
  HandBack(POSITION) = 0;
  typeDYNAMIC *const DYN = POSITION->DYN;
  const int Value = DYN->Value;
  // 3. razoring: hopelessly below the bound
  if (Value + 1125 < VALUE)
    return VALUE - 1;
  // 4.
  if (SettledByRule(POSITION, &v))
    return v;
  // 5.
  const uint64_t key = DYN->HASH;
  if (ProbeLeaf<true>(POSITION, VALUE, depth, &v, &trans_move))
    return v;
  // 6. so far above the bound that nothing will bring it down
  if (Value - 10 * depth - 70 >= VALUE)
    return Value;

  // 7. null move into the quiescence search: the cut node's rule, whose
  //    reply and verification both go to the quiescence search at these
  //    depths and whose fail high is stored as here
  int best = Value;
  if (Value >= VALUE)
  {
    best = VALUE - 1;
    if (TryNullMove<W, NODE_CUT>(POSITION, VALUE, depth, key, trans_move, 0, &v))
      return v;
  }

  // 8. picker: far below the bound only captures of what can make up the
  //    difference, and checks; a little below it, captures, checks and the
  //    quiet moves of enough positional gain
  NextMove.phase = TRANS;
  NextMove.mask = 0;
  NextMove.TARGET = POSITION->bitboard[S::OppOcc];
  if (Value + 8 * depth + 50 < VALUE)
  {
    NextMove.phase = TRANS2;
    if (VALUE >= Value + 32 * depth + 75)
    {
      NextMove.TARGET &= ~POSITION->bitboard[S::OppP];
      if (POSITION->bitboard[S::OppP] & S::Att(DYN))
        best += 125;
      if (depth <= 3 && VALUE >= Value + 32 * depth + 400)
      {
        NextMove.TARGET &= ~(POSITION->bitboard[S::OppN] | POSITION->bitboard[S::OppBL] | POSITION->bitboard[S::OppBD]);
        best += 300;
        if (VALUE >= Value + 32 * depth + 600)
        {
          NextMove.TARGET &= ~POSITION->bitboard[S::OppR];
          best += 200;
        }
      }
    }
  }
  else if (depth <= 3 && Value + 4 * depth < VALUE)
  {
    NextMove.phase = TRANS3;
    NextMove.mask = VALUE + 4 * depth + 5 - Value;
  }
  NextMove.trans_move = trans_move;
  NextMove.bc = 0;
  NextMove.move = 0;
  NextMove.exclude = 0;

  // 9. move loop
  int cnt = 0;
  const bool pieces = HasPieces<W>(POSITION);
  uint32_t entry;
  while ((entry = NodeOf<W>::Next(POSITION, &NextMove)) != 0)
  {
    const uint32_t move = MOVE_CODE(entry);
    const int from = FROM(move);
    // 9.1
    if (TakesBackOwnMove(POSITION, move, VALUE))
    {
      if (best < 0)
        best = 0;
      cnt++;
      continue;
    }
    // 9.2 futility before the move
    const bool uncovers = (S::Xray(DYN) & SqSet[from]) != 0;
    if (cnt >= depth && NextMove.phase == ORDINARY_MOVES && !(entry & 0xe000) && !uncovers && pieces &&
        Value + 2 * depth + PositionalGain(POSITION, move) < VALUE + 40 + 2 * cnt)
    {
      cnt++;
      continue;
    }
    // 9.3 exchange filter: captures of equal or higher class, and every
    //     capture above depth 5, pass; other moves must not lose material
    //     unless they may uncover a check, move the king, take en passant or
    //     are the hash move
    const bool sure_capture = POSITION->sq[TO(move)] && (depth > 5 || (entry & 0x300000));
    if (!sure_capture && !uncovers && from != S::KingSq(POSITION) && MOVE_KIND(move) != FlagEP &&
        entry != trans_move && !ExchangeOK<W>(POSITION, move))
    {
      cnt++;
      continue;
    }
    // 9.4
    if (!MakeLegal<W>(POSITION, move, VALUE - EVAL_MARGIN_LEAF, VALUE + EVAL_MARGIN_LEAF))
      continue;
    const bool check = GivesCheck<W>(POSITION);
    if (check && NextMove.phase == POSITIONAL_GAIN_PHASE)
    {
      UndoMove<W>(POSITION, move);  // the checks were tried already
      continue;
    }
    // 9.5
    if (POSITION->DYN->exact)
      v = -POSITION->DYN->Value;
    else if (check)
      v = -NodeOf<!W>::LowCheck(POSITION, 1 - VALUE, depth - 1);
    else
    {
      if (cnt >= depth && 2 * depth - POSITION->DYN->Value < VALUE + cnt)
      {
        UndoMove<W>(POSITION, move);
        cnt++;
        continue;
      }
      v = -QuietChild<W>(POSITION, 1 - VALUE, depth - 2);
    }
    // 9.6
    cnt++;
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;
    // 9.7
    if (v >= VALUE)
    {
      RewardQuietMove(POSITION, move, depth);
      HashLowerNew(key, (int)move, depth, v);
      return v;
    }
    // 9.8
    if (v > best)
      best = v;
    PenalizeQuietMove(POSITION, move, depth, VALUE);
  }

  // 10. the full sequence ran and not one move was counted: stalemate
  if (cnt == 0 && NextMove.phase <= TRANS2)
    return 0;
  HashUpperNew(key, depth, best);
  return best;
}

template <int W> int LowDepthCheck(typePOS *POSITION, int VALUE, int depth)
{
  uint32_t trans_move = 0;
  int v;

  // 1.
  if (BoundBeyondMate(VALUE, &v))
    return v;
  if (SettledByRule(POSITION, &v))
    return v;
  // 2.
  const uint64_t key = POSITION->DYN->HASH;
  // a bound of depth 0 holds nothing for a side in check
  if (ProbeLeaf<false>(POSITION, VALUE, depth > 1 ? depth : 1, &v, &trans_move))
    return v;
  if (trans_move && !StoredMoveOK<W>(POSITION, trans_move))
    trans_move = 0;
  // 3.
  int best = MatedScore(POSITION);
  int cnt = 0;

  // 4.-5. the hash move, then the evasions without it
  typeCheckMoves moves;
  StartCheckMoves(&moves, trans_move);
  uint32_t entry;
  while ((entry = NextCheckMove<W, true>(POSITION, &moves)) != 0)
  {
    const uint32_t move = MOVE_CODE(entry);
    // 6.
    if (TakesBackOwnMove(POSITION, move, VALUE))
    {
      if (best < 0)
        best = 0;
      continue;
    }
    if (VALUE >= -24999 && (entry & MOVE_MARKER) && move != trans_move && !ExchangeOK<W>(POSITION, move))
    {
      cnt++;
      continue;
    }
    // 7.
    if (!MakeLegal<W>(POSITION, move, VALUE - EVAL_MARGIN_LEAF, VALUE + EVAL_MARGIN_LEAF))
      continue;
    const int e = PhaseAbove17(POSITION) ? 1 : 0;
    if (POSITION->DYN->exact)
      v = -POSITION->DYN->Value;
    else if (GivesCheck<W>(POSITION))
      v = -NodeOf<!W>::LowCheck(POSITION, 1 - VALUE, depth - 1 + e);
    else
      v = -QuietChild<W>(POSITION, 1 - VALUE, depth - 2 + e);
    UndoMove<W>(POSITION, move);
    if (Stopped(POSITION))
      return 0;
    // 8.
    if (v > best)
    {
      if (v >= VALUE)
      {
        HashLowerNew(key, (int)move, depth > 1 ? depth : 1, v);
        return v;
      }
      best = v;
    }
  }

  // 9. a skipped evasion may have saved the king: not scored as mated
  if (best < -VALUE_MATE_BOUND && cnt > 0)
    best = VALUE - 1;
  HashUpperNew(key, depth > 1 ? depth : 1, best);
  return best;
}
}  // namespace

int LowDepthWhite(typePOS *POSITION, int VALUE, int depth) { return LowDepth<WHITE>(POSITION, VALUE, depth); }
int LowDepthBlack(typePOS *POSITION, int VALUE, int depth) { return LowDepth<BLACK>(POSITION, VALUE, depth); }
int LowDepthWhiteCheck(typePOS *POSITION, int VALUE, int depth) { return LowDepthCheck<WHITE>(POSITION, VALUE, depth); }
int LowDepthBlackCheck(typePOS *POSITION, int VALUE, int depth) { return LowDepthCheck<BLACK>(POSITION, VALUE, depth); }
