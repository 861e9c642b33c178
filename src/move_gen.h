// Move lists, ordering keys and the generators of captures, quiet moves and
// check evasions.
//
// A list is an array of typeMoveList entries (move code in bits 0-14, marker
// in bit 15, sort key in bits 16-31) in the caller's storage. A generator
// writes from the entry it is given, ends the list with a 0 entry and returns
// a pointer to it, so a second generator called with that pointer appends.
// Generators never check for room: the caller's array must hold every move of
// the position plus the terminator (MOVE_LIST_SIZE entries do).
//
// Every generator reads the attack sets, x-ray sets and checking men of the
// current per-ply record, which must belong to the current position.
#pragma once

#include <cstdint>

// Room for a capture list followed by a quiet list, or an evasion list,
// terminator included. The largest lists found by a search over crowded
// boards hold 224 entries in positions the set-up checks accept (nine
// queens, five rooks) and 242 in positions reached from them by promotions
// (fifteen queens); an evasion list stays far below, since each man can
// reach at most the few squares between king and checker.
#define MOVE_LIST_SIZE 256

// Capture and evasion keys by [attacker code][code on the destination];
// filled by InitCaptureValues, read by the capture and evasion generators.
extern uint32_t CAPTURE_VALUE[16][16];
void InitCaptureValues();

// Captures of the men in mask (enemy men only), every en-passant capture,
// promotions to a queen and checking promotions to a knight.
typeMoveList *WhiteCaptures(struct TP *POSITION, typeMoveList *LIST, uint64_t mask);
typeMoveList *BlackCaptures(struct TP *POSITION, typeMoveList *LIST, uint64_t mask);

// Castling, pawn pushes, quiet piece moves, king steps to unattacked squares
// and the remaining promotions; keyed by history, marked when giving direct
// check. Only for a side not in check.
typeMoveList *WhiteOrdinary(struct TP *POSITION, typeMoveList *LIST);
typeMoveList *BlackOrdinary(struct TP *POSITION, typeMoveList *LIST);

// Moves answering a check, destinations restricted to c2; non-capturing
// evasions by a man other than the king carry the marker. Only in check.
typeMoveList *WhiteEvasions(struct TP *POSITION, typeMoveList *LIST, uint64_t c2);
typeMoveList *BlackEvasions(struct TP *POSITION, typeMoveList *LIST, uint64_t c2);

// The generator of the side to move; CaptureMoves cuts mask to the enemy men.
typeMoveList *CaptureMoves(struct TP *POSITION, typeMoveList *list, uint64_t mask);
typeMoveList *OrdinaryMoves(struct TP *POSITION, typeMoveList *list);
typeMoveList *EvasionMoves(struct TP *POSITION, typeMoveList *list, uint64_t mask);

// Drops the moves s1, s2, s3 (0 = none) from the range m1 .. m2 (m2 being the
// terminator the generator returned) and sorts the rest by descending entry
// word, stably; the dropped places become 0 entries after the sorted part.
// No kept entry may be 0 (checked by assert in the debug and sanitizer
// builds).
void SortOrdinary(typeMoveList *m1, typeMoveList *m2, uint32_t s1, uint32_t s2, uint32_t s3);

// Checking moves for a tactical search after its captures (the side to move
// must not be in check): discovered checks first, then direct checks that do
// not simply hang the checking man. Captures of the men in mask (normally
// the targets of the capture phase before) are left out, so no move comes
// from both phases. Bare move codes, in the order found; a move that both
// discovers and gives a direct check comes twice. Never a promotion.
// (move_gen_tactical.cpp)
typeMoveList *QuietChecksWhite(struct TP *POSITION, typeMoveList *LIST, uint64_t mask);
typeMoveList *QuietChecksBlack(struct TP *POSITION, typeMoveList *LIST, uint64_t mask);

// Quiet moves (no capture, castling or promotion; king steps to unattacked
// squares only) whose learned positional gain on the calling thread is at
// least av, keyed by that gain and sorted best first. (move_gen_tactical.cpp)
typeMoveList *PositionalMovesWhite(struct TP *POSITION, typeMoveList *LIST, int av);
typeMoveList *PositionalMovesBlack(struct TP *POSITION, typeMoveList *LIST, int av);
