// Win/draw/loss probe of a position: captures (and, on a crowded board, the
// answers to a check) are searched by recursion, then the table value of the
// position itself is read.
#include "FraskTripleBase.h"

namespace
{
enum MoveResult { ILLEGAL, UNKNOWN, KNOWN };

// Plays the move and probes the new position; *value is then from the
// view of the side that moved.
MoveResult ProbeAfter(typePOS *POSITION, uint32 move, int *value)
{
  Make(POSITION, move);
  Mobility(POSITION);
  if (OtherInCheck(POSITION))
  {
    Undo(POSITION, move);
    return ILLEGAL;
  }
  int v;
  const int known = TRIPLE_VALUE(POSITION, &v);
  Undo(POSITION, move);
  *value = -v;
  return known ? KNOWN : UNKNOWN;
}

// Best of the moves of a list: 1 as soon as one wins; 0 when a move's
// position is not known.
int BestOfMoves(typePOS *POSITION, const typeMoveList *list, const typeMoveList *end, int *best)
{
  *best = -1;
  for (; list < end; list++)
  {
    int v;
    const MoveResult result = ProbeAfter(POSITION, MOVE_CODE(list->move), &v);
    if (result == UNKNOWN)
      return 0;
    if (result == ILLEGAL)
      continue;
    if (v == 1)
    {
      *best = 1;
      return 1;
    }
    if (v == 0)
      *best = 0;
  }
  return 1;
}
}  // namespace

int TRIPLE_VALUE(typePOS *POSITION, int *Value)
{
  // 1. the tables know no castling and no en-passant right
  if (POSITION->DYN->oo || POSITION->DYN->ep)
    return 0;
  // 2.
  if (OtherInCheck(POSITION))
    return 0;
  if (!RoomForOneMove(POSITION))
    return 0;
  typeMoveList LIST[MOVE_LIST_SIZE];
  // 3. in check on a crowded board: the answers to the check decide
  if (POPCNT(POSITION->OccupiedBW) > 4 && MoverInCheck(POSITION))
  {
    const typeMoveList *end = EvasionMoves(POSITION, LIST, ~0ULL);
    int best;
    if (!BestOfMoves(POSITION, LIST, end, &best))
      return 0;
    *Value = best;
    return 1;
  }
  // 4. the captures
  const typeMoveList *end = CaptureMoves(POSITION, LIST, ~0ULL);
  int cbest;
  if (!BestOfMoves(POSITION, LIST, end, &cbest))
    return 0;
  if (cbest == 1)
  {
    *Value = 1;
    return 1;
  }
  // 5.-7. the stored value, unless a capture does better
  int r;
  if (!triple_opera(POSITION, &r))
    return 0;
  POSITION->tbhits++;
  *Value = r > cbest ? r : cbest;
  return 1;
}
