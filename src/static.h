// Piece-square tables and the score-pair helpers.
#pragma once

#include <cstdint>

// A score pair is one int: opening value * 65536 + endgame value, both signed.
// With a negative endgame value the high half reads one less than the opening
// value (the borrow); OpeningOf undoes it. Pairs add and subtract as plain
// ints (modulo 2^32) as long as each half stays within -32768 ... 32767.
constexpr int32_t ScorePair(int open, int end)
{
  return (int32_t)((uint32_t)open * 65536u + (uint32_t)end);
}
// the endgame half: the low 16 bits, sign-extended
constexpr int EndgameOf(int32_t pair) { return (int16_t)(uint16_t)((uint32_t)pair & 0xffffu); }
// the opening half: the high 16 bits with the endgame half's borrow undone
constexpr int OpeningOf(int32_t pair) { return (int16_t)(uint16_t)(((uint32_t)pair + 0x8000u) >> 16); }

// [piece code][square]: score pairs from White's view, Black rows negative
extern int PieceSquareValue[16][64];
void InitStatic();
