// Stored-move test: a move taken from the hash table, the killers, the PV
// table or the ponder slot may belong to another position; making a
// nonsense move would corrupt the position record, so it is checked here
// with the square tests the generators apply.
#include "Quindalor.h"

namespace
{
template <int W> uint8 PlayableStoredMove(typePOS *POSITION, uint32 move)
{
  using S = Side<W>;
  const int to = TO(move), fr = FROM(move), kind = MOVE_KIND(move);
  const uint64 *bitboard = POSITION->bitboard;
  const uint64 target = SqSet[to];
  const int pi = POSITION->sq[fr];

  // 1. a man of the side to move on the origin
  if (W ? (pi == 0 || pi > wEnumQ) : pi <= bEnumOcc)
    return 0;

  // 2. not onto an own man or the enemy king
  if ((bitboard[S::Occ] | bitboard[S::OppK]) & target)
    return 0;

  // 3. pawns
  if (pi == S::P)
  {
    const bool lastRank = RANK(S::Rel(to)) == R8;
    // 1. a pawn reaching the last rank must promote, and only a pawn
    // reaching it may carry a promotion kind (making such a move elsewhere
    // would turn a pawn into a piece in mid-board)
    if (lastRank != (kind >= FlagPromN))
      return 0;
    const bool diagonal = (to == fr + S::UpLeft && FILE(fr) != FA) ||
                          (to == fr + S::UpRight && FILE(fr) != FH);
    // 2. en passant only onto the en-passant square
    if (kind == FlagEP)
      return diagonal && to == POSITION->DYN->ep;
    // 3. captures
    if (diagonal)
      return (bitboard[S::OppOcc] & target) != 0;
    // 4. pushes
    const uint64 empty = ~POSITION->OccupiedBW;
    if (to == fr + S::Up)
      return (empty & target) != 0;
    if (to == fr + 2 * S::Up && RANK(S::Rel(fr)) == R2)
      return (empty & SqSet[fr + S::Up]) && (empty & target);
    return 0;
  }

  // the en-passant and promotion kinds belong to pawns alone: making one
  // with a piece would take back a pawn that never stood there
  if (kind >= FlagEP)
    return 0;

  // 4. knights, 5. bishops
  if (pi == S::N)
    return (AttN[fr] & target) != 0;
  if (pi == S::BL || pi == S::BD)
    return (AttB(POSITION, fr) & target) != 0;

  // 6. castling; a right stands for the king and the rook on their squares
  if (kind == FlagOO)
  {
    const uint64 oppAtt = S::OppAtt(POSITION->DYN);
    const uint64 occupied = POSITION->OccupiedBW;
    const uint8 oo = POSITION->DYN->oo;
    if (to == S::Rel(G1))
    {
      if (!(oo & S::OwnCastleShort) || (occupied & (W ? F1G1 : F8G8)))
        return 0;
      return !(oppAtt & (W ? (SqSet[E1] | F1G1) : (SqSet[E8] | F8G8)));
    }
    if (to == S::Rel(C1))
    {
      if (!(oo & S::OwnCastleLong) || (occupied & (W ? B1C1D1 : B8C8D8)))
        return 0;
      return !(oppAtt & (W ? (SqSet[E1] | C1D1) : (SqSet[E8] | C8D8)));
    }
    // a castling kind toward any other square is judged as a plain move
  }

  // 7. rooks, 8. queens, 9. the king
  if (pi == S::R)
    return (AttR(POSITION, fr) & target) != 0;
  if (pi == S::Q)
    return (AttQ(POSITION, fr) & target) != 0;
  if (pi == S::K)
    return (AttK[fr] & target & ~S::OppAtt(POSITION->DYN)) != 0;

  // 10.
  return 0;
}
}  // namespace

uint8 WhiteOK(typePOS *POSITION, uint32 move) { return PlayableStoredMove<WHITE>(POSITION, move); }
uint8 BlackOK(typePOS *POSITION, uint32 move) { return PlayableStoredMove<BLACK>(POSITION, move); }

bool StoredMoveOKToMove(typePOS *POSITION, uint32 move)
{
  return POSITION->wtm ? WhiteOK(POSITION, move) != 0 : BlackOK(POSITION, move) != 0;
}

bool StoredMoveIsLegal(typePOS *POSITION, uint32 move)
{
  if (!move || !StoredMoveOKToMove(POSITION, move))
    return false;
  const bool white = POSITION->wtm;
  Make(POSITION, move);
  Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  const bool legal = (white ? POSITION->DYN->wKcheck : POSITION->DYN->bKcheck) == 0;
  Undo(POSITION, move);
  return legal;
}
