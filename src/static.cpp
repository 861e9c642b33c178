// Piece-square tables.
#include "Quindalor.h"

#include <cstdlib>

int PieceSquareValue[16][64];

namespace
{
// term tables: by file a...h, by rank 1...8, or by a diagonal distance 0...7
const int PawnFileOpen[8] = {-20, -8, -2, 5, 5, -2, -8, -20};
const int PawnRankOpen[8] = {0, -3, -2, -1, 1, 2, 3, 0};
const int PawnFileEnd[8] = {-4, -6, -8, -10, -10, -8, -6, -4};
const int PawnRankEnd[8] = {0, -3, -3, -2, -1, 0, 2, 0};

const int KnightFileOpen[8] = {-26, -10, 1, 5, 5, 1, -10, -26};
const int KnightRankOpen[8] = {-32, -10, 6, 15, 21, 19, 10, -11};
const int KnightFileEnd[8] = {-4, -1, 2, 4, 4, 2, -1, -4};
const int KnightRankEnd[8] = {-10, -5, -2, 1, 3, 5, 2, -3};
const int KnightDiagEnd[8] = {2, 1, 0, -1, -2, -4, -7, -10};
const int KnightCornerOpen = -120;  // a8 and h8, instead of the terms

const int BishopDiagOpen[8] = {10, 5, 1, -3, -5, -7, -8, -12};
const int BishopDiagEnd[8] = {3, 2, 0, 0, -2, -2, -3, -3};
const int BishopRank1Open = -5;

const int RookFileOpen[8] = {-4, 0, 4, 8, 8, 4, 0, -4};
const int RookRankEnd[8] = {0, 0, 0, 0, 1, 1, 1, -2};

const int QueenLine[8] = {-2, 0, 1, 2, 2, 1, 0, -2};  // by file and by rank, both halves
const int QueenDiagOpen[8] = {3, 2, 1, 0, -2, -4, -7, -10};
const int QueenDiagEnd[8] = {1, 0, -1, -3, -4, -6, -8, -12};
const int QueenRank1Open = -5;

const int KingFileOpen[8] = {40, 45, 15, -5, -5, 15, 45, 40};
const int KingRankOpen[8] = {4, 1, -2, -5, -10, -15, -25, -35};
const int KingFileEnd[8] = {-15, 0, 10, 15, 15, 10, 0, -15};
const int KingRankEnd[8] = {-30, -5, 0, 5, 10, 5, 0, -10};
const int KingDiagEnd[8] = {2, 0, -2, -5, -8, -12, -20, -30};

struct Pair
{
  int op, eg;
};

// the White entry of piece code p (1 to 7) on square s
Pair WhiteValue(int p, int s)
{
  const int f = FILE(s), r = RANK(s);
  const int d1 = std::abs(f - r);      // diagonals away from a1-h8
  const int d2 = std::abs(f + r - 7);  // diagonals away from a8-h1
  switch (p)
  {
  case wEnumP:
    if (r == R1 || r == R8)
      return {0, 0};
    return {PawnFileOpen[f] + PawnRankOpen[r], PawnFileEnd[f] + PawnRankEnd[r]};
  case wEnumN:
    return {(s == A8 || s == H8) ? KnightCornerOpen : KnightFileOpen[f] + KnightRankOpen[r],
            KnightFileEnd[f] + KnightRankEnd[r] + KnightDiagEnd[d1] + KnightDiagEnd[d2]};
  case wEnumBL:
  case wEnumBD:
    return {BishopDiagOpen[d1] + BishopDiagOpen[d2] + (r == R1 ? BishopRank1Open : 0),
            BishopDiagEnd[d1] + BishopDiagEnd[d2]};
  case wEnumR:
    return {RookFileOpen[f], RookRankEnd[r]};
  case wEnumQ:
    return {QueenLine[f] + QueenLine[r] + QueenDiagOpen[d1] + QueenDiagOpen[d2] +
                (r == R1 ? QueenRank1Open : 0),
            QueenLine[f] + QueenLine[r] + QueenDiagEnd[d1] + QueenDiagEnd[d2]};
  case wEnumK:
    return {KingFileOpen[f] + KingRankOpen[r],
            KingFileEnd[f] + KingRankEnd[r] + KingDiagEnd[d1] + KingDiagEnd[d2]};
  }
  return {0, 0};
}

// Black rows from the White rows: the Black man on s takes the negated White
// entry of 63 - s (the term tables are symmetric between files a and h)
void BlackFromWhite()
{
  for (int p = wEnumP; p <= wEnumQ; p++)
    for (int s = A1; s <= H8; s++)
      PieceSquareValue[p + 8][s] = -PieceSquareValue[p][63 - s];
}
}  // namespace

void InitStatic()
{
  for (int s = A1; s <= H8; s++)
  {
    PieceSquareValue[wEnumOcc][s] = 0;
    PieceSquareValue[bEnumOcc][s] = 0;
    for (int p = wEnumP; p <= wEnumQ; p++)
    {
      const Pair v = WhiteValue(p, s);
      PieceSquareValue[p][s] = ScorePair(v.op, v.eg);
    }
  }
  BlackFromWhite();
}
