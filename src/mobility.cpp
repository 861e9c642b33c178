// Attack maps of a position without scoring anything.
//
// wAtt / bAtt: every square a side attacks, own men included (they count as
// defended); a slider's ray ends on the first man it meets, whatever colour.
// bKcheck / wKcheck: the squares of the men checking the Black / White king.
// wXray / bXray: the squares of the lone men (of either colour) between a
// White / Black slider and the enemy king; XRAYw / XRAYb name that slider.
#include "Quindalor.h"

namespace
{
// A slider on a line with the enemy king that does not attack it has at
// least one man between them; with exactly one, that man is an x-ray square
// (pinned, or able to uncover a check). `between` holds the occupied squares
// strictly between the two: INTERPOSE[s][ksq] is those squares and the
// king's, and the king's square is taken out.
inline void NoteXray(uint64 between, int s, uint64 &xray, uint8 *XRAY)
{
  if (between && !(between & (between - 1)))
  {
    xray |= between;
    XRAY[BSF(between)] = (uint8)s;
  }
}

// Knights, bishops, rooks and queens of colour W against the enemy king.
template <int W> inline void MapPieces(typePOS *POSITION, typeDYNAMIC *DYN)
{
  using S = Side<W>;
  const int ksq = S::OppKingSq(POSITION);
  const uint64 king = SqSet[ksq];
  const uint64 *bitboard = POSITION->bitboard;
  const uint64 occupied = POSITION->OccupiedBW;
  uint8 *XRAY = S::XRAY(POSITION);
  uint64 att = S::Att(DYN), check = S::OppKcheck(DYN), xray = S::Xray(DYN);
  uint64 b, A;
  int s;

  for (b = bitboard[S::N]; b; BitClear(b))
  {
    s = BSF(b);
    att |= AttN[s];
    if (AttN[s] & king)
      check |= SqSet[s];
  }

  for (b = bitboard[S::BL] | bitboard[S::BD]; b; BitClear(b))
  {
    s = BSF(b);
    A = AttB(POSITION, s);
    att |= A;
    if (A & king)
      check |= SqSet[s];
    else if (DIAG[s] & king)
      NoteXray((INTERPOSE[s][ksq] ^ king) & occupied, s, xray, XRAY);
  }

  for (b = bitboard[S::R]; b; BitClear(b))
  {
    s = BSF(b);
    A = AttR(POSITION, s);
    att |= A;
    if (A & king)
      check |= SqSet[s];
    else if (ORTHO[s] & king)
      NoteXray((INTERPOSE[s][ksq] ^ king) & occupied, s, xray, XRAY);
  }

  for (b = bitboard[S::Q]; b; BitClear(b))
  {
    s = BSF(b);
    const uint64 diag = AttB(POSITION, s), ortho = AttR(POSITION, s);
    att |= diag | ortho;
    if ((diag | ortho) & king)
      check |= SqSet[s];
    else if ((DIAG[s] | ORTHO[s]) & king)
      NoteXray((INTERPOSE[s][ksq] ^ king) & occupied, s, xray, XRAY);
  }

  S::Att(DYN) = att;
  S::OppKcheck(DYN) = check;
  S::Xray(DYN) = xray;
}

// Pawns of colour W: both forward diagonals, nothing wraps round the board.
template <int W> inline void MapPawns(typePOS *POSITION, typeDYNAMIC *DYN)
{
  using S = Side<W>;
  const uint64 pawns = POSITION->bitboard[S::P];
  const uint64 king = SqSet[S::OppKingSq(POSITION)];
  // toward file a a pawn must not stand on file a, toward file h not on h
  const uint64 towardA = pawns & NOTa, towardH = pawns & NOTh;
  const int stepA = W ? 7 : 9, stepH = W ? 9 : 7;
  S::Att(DYN) |= S::Shift(towardA, stepA) | S::Shift(towardH, stepH);
  // the checking pawns stand one capture step back from the king
  const uint64 backA = W ? king >> stepA : king << stepA;
  const uint64 backH = W ? king >> stepH : king << stepH;
  S::OppKcheck(DYN) |= (towardA & backA) | (towardH & backH);
}
}  // namespace

void Mobility(typePOS *POSITION)
{
  typeDYNAMIC *DYN = POSITION->DYN;
  const int wK = POSITION->wKsq, bK = POSITION->bKsq;

  // 1. no x-rays yet
  DYN->wXray = DYN->bXray = 0;

  // 2. kings; a king touching the other one counts as checking it, so that a
  // move bringing the kings together is seen as leaving the own king attacked
  DYN->wAtt = AttK[wK];
  DYN->bAtt = AttK[bK];
  DYN->bKcheck = (AttK[wK] & SqSet[bK]) ? SqSet[wK] : 0;
  DYN->wKcheck = (AttK[bK] & SqSet[wK]) ? SqSet[bK] : 0;

  // 3. White knights, bishops, rooks and queens, then 4. the Black ones
  MapPieces<WHITE>(POSITION, DYN);
  MapPieces<BLACK>(POSITION, DYN);

  // 5. pawns last
  MapPawns<WHITE>(POSITION, DYN);
  MapPawns<BLACK>(POSITION, DYN);
}
