// Taking a move back: only the board is restored here. Keys, material, the
// square-value sum, castling rights, the en-passant square and the halfmove
// clock come back by stepping DYN down to the record from before the move.
#include "Quindalor.h"

namespace
{
template <int W> inline void UndoSide(typePOS *POSITION, uint32 move)
{
  typedef Side<W> S;

  // 1.
  POSITION->wtm ^= 1;
  POSITION->height--;

  // 2.
  const int fr = FROM(move), to = TO(move);
  const int kind = MOVE_KIND(move);
  int pi = POSITION->sq[to];
  const int cp = POSITION->DYN->cp;

  // 3. a promoted man goes back to being a pawn
  if (kind >= FlagPromN)
  {
    POSITION->bitboard[pi] &= SqClear[to];
    pi = S::P;
  }
  else if (pi == S::K)
    S::KingSq(POSITION) = (uint8)fr;
  POSITION->sq[fr] = (uint8)pi;
  POSITION->sq[to] = (uint8)cp;

  // 4. the man returns to its origin
  const uint64 set_fr = SqSet[fr], clear_to = SqClear[to];
  POSITION->bitboard[S::Occ] = (POSITION->bitboard[S::Occ] | set_fr) & clear_to;
  POSITION->bitboard[pi] = (POSITION->bitboard[pi] | set_fr) & clear_to;
  POSITION->OccupiedBW |= set_fr;
  RotatedPlace(POSITION, fr);

  // 5. the captured man returns; otherwise the destination empties and the
  //    castling rook or the pawn taken en passant comes back
  if (cp)
  {
    POSITION->bitboard[S::OppOcc] |= SqSet[to];
    POSITION->bitboard[cp] |= SqSet[to];
  }
  else
  {
    POSITION->OccupiedBW &= clear_to;
    RotatedLift(POSITION, to);
    if (kind == FlagOO)
    {
      if (to == S::Rel(G1))
        CastleRookOnBoard<W>(POSITION, S::Rel(F1), S::Rel(H1));
      else if (to == S::Rel(C1))
        CastleRookOnBoard<W>(POSITION, S::Rel(D1), S::Rel(A1));
    }
    else if (kind == FlagEP)
    {
      const int victim = to - S::Up;
      const uint64 set_v = SqSet[victim];
      POSITION->sq[victim] = S::OppP;
      POSITION->bitboard[S::OppOcc] |= set_v;
      POSITION->bitboard[S::OppP] |= set_v;
      POSITION->OccupiedBW |= set_v;
      RotatedPlace(POSITION, victim);
    }
  }

  // 6.
  POSITION->DYN--;
  POSITION->StackHeight--;
}
} // namespace

void UndoWhite(typePOS *POSITION, uint32_t move) { UndoSide<WHITE>(POSITION, move); }
void UndoBlack(typePOS *POSITION, uint32_t move) { UndoSide<BLACK>(POSITION, move); }

// The side to move now is the one that did not make the last move.
void Undo(typePOS *POSITION, uint32_t move)
{
  if (POSITION->wtm)
    UndoSide<BLACK>(POSITION, move);
  else
    UndoSide<WHITE>(POSITION, move);
}
