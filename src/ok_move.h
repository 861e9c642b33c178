// Test whether a stored move (hash move, killer, ponder or PV move) is a
// playable pseudo-legal move of the side to move in the current position.
#pragma once

#include <cstdint>

struct TP;

// 1 = playable, 0 = not; only bits 0-14 of move are read. The attack sets
// of the current per-ply record must belong to the current position. Like
// the generators, these do not test whether the own king is left in check.
uint8_t WhiteOK(struct TP *POSITION, uint32_t move);
uint8_t BlackOK(struct TP *POSITION, uint32_t move);
