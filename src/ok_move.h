// Test whether a stored move (hash move, killer, ponder or PV move) is a
// playable pseudo-legal move of the side to move in the current position,
// and whether it is legal there.
#pragma once

#include <cstdint>

struct TP;

// 1 = playable, 0 = not; only bits 0-14 of move are read. The attack sets
// of the current per-ply record must belong to the current position. Like
// the generators, these do not test whether the own king is left in check.
uint8_t WhiteOK(struct TP *POSITION, uint32_t move);
uint8_t BlackOK(struct TP *POSITION, uint32_t move);

// The test above for the side to move.
bool StoredMoveOKToMove(struct TP *POSITION, uint32_t move);

// A stored move that the side to move can play without leaving its own king
// attacked: a table entry of another position whose tag happens to match
// must never make the engine answer an illegal move. The move is made with
// the untimed Make and taken back, so no node is counted and the board and
// its current record are as before. The attack sets of the current record
// must be current.
bool StoredMoveIsLegal(struct TP *POSITION, uint32_t move);
