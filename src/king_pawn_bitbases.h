// King and pawn against king: one bit per position, set when the pawn's side
// wins. The pawn is White's; a position with a Black pawn is looked up turned
// by half a turn (square s becomes 63 - s).
#pragma once

#include <cstdint>

#define KING_PAWN_BYTES 24576

// byte 384 * strong king + 6 * weak king + pawn rank index - 1, bit = pawn file
extern uint8_t VombeWTM[KING_PAWN_BYTES];  // the pawn's side to move
extern uint8_t VombeBTM[KING_PAWN_BYTES];  // the defender to move

// Byte index of a position (pawn on ranks 2 to 7).
inline int KingPawnIndex(int wk, int bk, int p) { return 384 * wk + 6 * bk + (p >> 3) - 1; }
inline bool KingPawnWins(const uint8_t *base, int wk, int bk, int p)
{
  return (base[KingPawnIndex(wk, bk, p)] >> (p & 7)) & 1;
}

// Solves both tables; run once at start-up.
void InitKingPawnBitBases();
