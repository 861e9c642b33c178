// King and pawn against king: which positions the pawn's side wins, computed
// once at start-up by retrograde analysis.
//
// The pawn is White's (the strong side). Positions are solved pawn square by
// pawn square, from the seventh rank down: a pawn move only leads to a pawn
// further up, whose verdicts are final by then, so each pawn square is a
// fixed point of king moves alone. For a fixed pawn and strong king, the
// weak king's squares are one bitboard, and a whole row of positions is
// decided with a few shifts.
#include "Quindalor.h"

#include <memory>

uint8_t VombeWTM[KING_PAWN_BYTES], VombeBTM[KING_PAWN_BYTES];

namespace
{
// The squares from which a king reaches a square of b in one step.
inline uint64_t KingSpread(uint64_t b)
{
  const uint64_t side = ((b << 1) & NOTa) | ((b >> 1) & NOTh);
  const uint64_t row = b | side;
  return side | (row << 8) | (row >> 8);
}

// A queen or rook on t, the strong king the only other man on the board (the
// weak king is left out: it cannot hide behind itself).
uint64_t SliderAttacks(int t, int blocker, bool diagonals)
{
  static const int steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  uint64_t a = 0;
  for (int d = 0; d < (diagonals ? 8 : 4); d++)
    for (int f = FILE(t) + steps[d][0], r = RANK(t) + steps[d][1]; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += steps[d][0], r += steps[d][1])
    {
      a |= SqSet[8 * r + f];
      if (8 * r + f == blocker)
        break;
    }
  return a;
}

// The pawn on the seventh rank (square p) promotes with the strong king on
// wk and the weak king on bk, the pawn's side to move: does a queen or a
// rook win? The new piece must not be lost at once, and the defender must
// not be stalemated.
bool PromotionWins(int p, int wk, int bk)
{
  const int t = p + 8;
  if (t == wk || t == bk)
    return false;
  if ((AttK[bk] & SqSet[t]) && !(AttK[wk] & SqSet[t]))
    return false;  // the weak king takes the new piece
  for (int queen = 1; queen >= 0; queen--)
  {
    const uint64_t att = SliderAttacks(t, wk, queen != 0);
    const uint64_t moves = AttK[bk] & ~AttK[wk] & ~SqSet[wk] & ~SqSet[t] & ~att;
    if (moves || (att & SqSet[bk]))
      return true;
  }
  return false;
}

// The solver's scratch, needed only while the tables are built: wins by
// weak-king square, for each pawn square and strong-king square.
struct Won
{
  uint64_t WTM[64][64], BTM[64][64];
};

// Solves every position with the pawn on p, the verdicts of the pawns
// further up being final.
void SolvePawnSquare(Won &won, int p)
{
  auto &WonWTM = won.WTM;
  auto &WonBTM = won.BTM;
  const uint64_t pa = AttPb[p];  // where the pawn on p attacks
  uint64_t legalW[64], legalB[64], allowed[64], pawn_wins[64];
  for (int wk = 0; wk < 64; wk++)
  {
    WonWTM[p][wk] = WonBTM[p][wk] = 0;
    if (wk == p)
    {
      legalW[wk] = legalB[wk] = allowed[wk] = pawn_wins[wk] = 0;
      continue;
    }
    // positions that exist: three different squares, kings apart, and with
    // the pawn's side to move the weak king not in check
    legalB[wk] = ~(SqSet[wk] | SqSet[p] | AttK[wk]);
    legalW[wk] = legalB[wk] & ~pa;
    // where the weak king may step: not next to the strong king, not onto a
    // square the pawn attacks; onto the pawn only when it is not guarded,
    // which never wins (the pawn's square is in no won set)
    allowed[wk] = ~(AttK[wk] | SqSet[wk] | pa);
    // pawn moves: one step, two from the second rank, or the promotion
    uint64_t w = 0;
    const int q = p + 8;
    if (RANK(p) == R7)
    {
      if (q != wk)
        for (int bk = 0; bk < 64; bk++)
          if ((legalW[wk] & SqSet[bk]) && PromotionWins(p, wk, bk))
            w |= SqSet[bk];
    }
    else if (q != wk)
    {
      w |= WonBTM[q][wk] & ~SqSet[q];
      if (RANK(p) == R2 && q + 8 != wk)
        w |= WonBTM[q + 8][wk] & ~SqSet[q];
    }
    pawn_wins[wk] = w & legalW[wk];
  }

  // king moves until nothing changes
  for (bool changed = true; changed;)
  {
    changed = false;
    for (int wk = 0; wk < 64; wk++)
    {
      if (wk == p)
        continue;
      // pawn's side to move: a pawn move or a king step to a won position
      uint64_t w = pawn_wins[wk];
      for (uint64_t steps = AttK[wk] & ~SqSet[p]; steps; steps &= steps - 1)
        w |= WonBTM[p][BSF(steps)];
      w &= legalW[wk];
      if (w != WonWTM[p][wk])
        WonWTM[p][wk] = w, changed = true;
      // defender to move: at least one move, and every move loses; without
      // a move, mated when in check
      const uint64_t has_move = KingSpread(allowed[wk]);
      const uint64_t escape = KingSpread(allowed[wk] & ~WonWTM[p][wk]);
      const uint64_t b = legalB[wk] & ((has_move & ~escape) | (~has_move & pa));
      if (b != WonBTM[p][wk])
        WonBTM[p][wk] = b, changed = true;
    }
  }
}
}  // namespace

void InitKingPawnBitBases()
{
  const std::unique_ptr<Won> won(new Won);
  for (int p = H7; p >= A2; p--)
    SolvePawnSquare(*won, p);
  for (int wk = 0; wk < 64; wk++)
    for (int bk = 0; bk < 64; bk++)
      for (int r = R2; r <= R7; r++)
      {
        uint8_t wtm = 0, btm = 0;
        for (int f = FA; f <= FH; f++)
        {
          const int p = 8 * r + f;
          if (won->WTM[p][wk] & SqSet[bk])
            wtm |= (uint8_t)(1 << f);
          if (won->BTM[p][wk] & SqSet[bk])
            btm |= (uint8_t)(1 << f);
        }
        VombeWTM[KingPawnIndex(wk, bk, 8 * r)] = wtm;
        VombeBTM[KingPawnIndex(wk, bk, 8 * r)] = btm;
      }
}
