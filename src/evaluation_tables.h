// Constant tables and weights of the term evaluation, included by
// evaluation.cpp only. Every weight is a score pair (opening, endgame) from
// the point of view of the side that owns the piece; the evaluation adds the
// White terms and subtracts the Black ones.
#pragma once

#include <cstdint>

#include "static.h"

namespace
{
constexpr int32_t P(int opening, int endgame) { return ScorePair(opening, endgame); }

// ---- blocked pawns: a man of either colour on the square in front
constexpr int32_t BLOCKED_PAWN = P(3, 10);

// ---- attack record against a king: one unit (bit 16) plus the weight
constexpr int KING_HIT_PAWNS = 0x10000;  // once for all pawns reaching the zone
constexpr int KING_HIT_QUEEN = 0x10028;
constexpr int KING_HIT_ROOK = 0x10019;
constexpr int KING_HIT_MINOR = 0x1000f;

// ---- queen
constexpr int32_t QUEEN_GUARDS_KING = P(5, 2);
constexpr int32_t QUEEN_MOBILITY = P(2, 2);  // per safe square
constexpr int32_t QUEEN_HITS_WEAK = P(4, 4);
constexpr int32_t QUEEN_PAWN_THREAT = P(8, 12);
constexpr int32_t QUEEN_SEVENTH = P(5, 25);
constexpr int32_t QUEEN_SEVENTH_WITH_ROOK = P(10, 15);

// ---- rook
constexpr int32_t ROOK_GUARDS_KING = P(3, 1);
constexpr int32_t ROOK_MOBILITY = P(2, 3);  // per square free of enemy pawn attacks and own pawns
constexpr int32_t ROOK_HITS_WEAK_PAWN = P(2, 3);
constexpr int32_t ROOK_HITS_WEAK_MINOR = P(4, 5);
constexpr int32_t ROOK_HITS_QUEEN = P(5, 5);
constexpr int32_t ROOK_PAWN_THREAT = P(7, 10);
constexpr int32_t ROOK_NO_OWN_PAWN = P(3, 6);
constexpr int32_t ROOK_OPEN_FILE = P(20, 10);
constexpr int32_t ROOK_OPEN_MINOR_SUPPORTED = P(15, 5);  // enemy minor ahead, our pawn can chase it
constexpr int32_t ROOK_OPEN_MINOR = P(10, 0);
constexpr int32_t ROOK_HALF_OPEN_WEAK_PAWN = P(5, 5);    // the enemy pawn ahead has no pawn guard
constexpr int32_t ROOK_KING_ON_FILE = P(15, 0);
constexpr int32_t ROOK_OUTPOST = P(1, 2);
constexpr int32_t ROOK_OUTPOST_HITS = P(3, 4);
constexpr int32_t ROOK_EIGHTH = P(5, 10);
constexpr int32_t ROOK_SEVENTH = P(10, 30);
constexpr int32_t ROOK_SEVENTH_DOUBLED = P(10, 20);
constexpr int32_t ROOK_SIXTH = P(5, 15);

// ---- bishop
constexpr int32_t BISHOP_GUARDS_KING = P(2, 1);
constexpr int32_t BISHOP_MOBILITY = P(5, 5);  // per forward square
constexpr int32_t BISHOP_HITS_WEAK_PAWN = P(3, 4);
constexpr int32_t BISHOP_HITS_WEAK_KNIGHT = P(5, 5);
constexpr int32_t BISHOP_HITS_MAJOR = P(7, 10);
constexpr int32_t BISHOP_PAWN_THREAT = P(5, 7);
constexpr int32_t BISHOP_ENEMY_WEAK_PAWN = P(0, 2);  // per weak enemy pawn behind, on its colour
constexpr int32_t BISHOP_OUTPOST = P(1, 2);
constexpr int32_t BISHOP_OUTPOST_HITS = P(3, 4);
constexpr int32_t BISHOP_TRAPPED = P(40, 40);

// ---- knight
constexpr int32_t KNIGHT_GUARDS_KING = P(4, 2);
constexpr int32_t KNIGHT_MOBILITY = P(6, 8);  // per forward square
constexpr int32_t KNIGHT_HITS_WEAK_PAWN = P(3, 4);
constexpr int32_t KNIGHT_HITS_WEAK_BISHOP = P(5, 5);
constexpr int32_t KNIGHT_HITS_MAJOR = P(7, 10);
constexpr int32_t KNIGHT_PAWN_THREAT = P(5, 7);
constexpr int32_t KNIGHT_OUTPOST = P(2, 3);
constexpr int32_t KNIGHT_OUTPOST_GUARDED = P(2, 3);
constexpr int32_t KNIGHT_OUTPOST_HITS = P(5, 5);
constexpr int32_t KNIGHT_OUTPOST_FIFTH = P(2, 2);
constexpr int32_t KNIGHT_OUTPOST_CENTRE = P(3, 3);

// ---- two threats or more
constexpr int32_t DOUBLE_THREAT = P(15, 25);

// ---- x-ray bonuses, indexed by the code of the man on the first square
// between the slider and the enemy king, counted from the slider's side: own
// men 1-7, enemy men 9-15, 0 for an empty square. An own man there can
// uncover an attack on the king, an enemy man is pinned.
constexpr int32_t QueenXrayDiag[16] = {0, P(1, 2), P(2, 4), P(2, 4), 0, 0, P(2, 4), 0,
                                       0, 0, P(2, 5), 0, 0, 0, P(2, 5), 0};
constexpr int32_t QueenXrayOrtho[16] = {0, 0, P(2, 4), P(2, 4), P(2, 4), P(2, 4), 0, 0,
                                        0, 0, P(2, 5), 0, P(2, 5), P(2, 5), 0, 0};
constexpr int32_t RookXray[16] = {0, 0, P(3, 5), P(3, 5), P(3, 5), P(3, 5), 0, 0,
                                  0, P(2, 5), P(2, 5), 0, P(2, 5), P(2, 5), 0, P(10, 20)};
constexpr int32_t BishopXray[16] = {0, P(3, 5), P(3, 5), P(3, 5), 0, 0, P(3, 5), 0,
                                    0, P(2, 5), P(2, 5), 0, 0, 0, P(15, 25), P(10, 20)};

// ---- trapped bishops, for either colour: the enemy pawn that shuts in a
// bishop standing on the square, and the square of a second enemy pawn that
// guards the first. 0 (a1) marks none: no pawn ever stands there.
constexpr uint8_t BishopTrapSq[64] = {
    0,   10,  0,   0,   0,   0,   13,  0,     // rank 1: b1 c2, g1 f2
    17,  0,   0,   0,   0,   0,   0,   22,    // rank 2: a2 b3, h2 g3
    25,  0,   0,   0,   0,   0,   0,   30,    // rank 3: a3 b4, h3 g4
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
    33,  0,   0,   0,   0,   0,   0,   38,    // rank 6: a6 b5, h6 g5
    41,  0,   0,   0,   0,   0,   0,   46,    // rank 7: a7 b6, h7 g6
    0,   50,  0,   0,   0,   0,   53,  0};  // rank 8: b8 c7, g8 f7
constexpr uint8_t GoodBishopTrapSq[64] = {
    0,   3,   0,   0,   0,   0,   4,   0,     // b1 d1, g1 e1
    10,  0,   0,   0,   0,   0,   0,   13,    // a2 c2, h2 f2
    18,  0,   0,   0,   0,   0,   0,   21,    // a3 c3, h3 f3
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
    42,  0,   0,   0,   0,   0,   0,   45,    // a6 c6, h6 f6
    50,  0,   0,   0,   0,   0,   0,   53,    // a7 c7, h7 f7
    0,   59,  0,   0,   0,   0,   60,  0};  // b8 d8, g8 e8

// ---- king safety
// by the number of attacking units: the square of the count, at most 50
constexpr uint32_t KingSafetyMult[16] = {0, 1, 4, 9, 16, 25, 36, 49, 50, 50, 50, 50, 50, 50, 50, 50};
constexpr int32_t KING_HITS_LOOSE_PAWN = P(0, 5);
constexpr int ROOK_SHUT_IN_PER_RANK = 10;  // opening only, per rank the pawn in front has still to go

// by a king's square: where an own rook is shut in by it
constexpr uint64_t RookTrapped[64] = {
    0, 0x0000000000000101ULL, 0x0000000000000303ULL, 0, 0, 0x000000000000c0c0ULL, 0x0000000000008080ULL, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0x0101000000000000ULL, 0x0303000000000000ULL, 0, 0, 0xc0c0000000000000ULL, 0x8080000000000000ULL, 0};

// by a king's file: the neighbouring file that shuts in a king on the edge
constexpr uint64_t CrampFile[8] = {0x0202020202020202ULL, 0, 0, 0, 0, 0, 0, 0x4040404040404040ULL};
constexpr int32_t CRAMP_HEAVY_PIECE = P(0, 5);
constexpr int32_t CRAMP_OPEN_FILE = P(5, 15);

// ---- passed pawns, by the pawn's rank counted from its own side
constexpr int32_t PassedPawnCanMove[8] = {0, 0, 0, P(1, 2), P(2, 3), P(3, 5), P(5, 10), 0};
constexpr int32_t PassedPawnMeClear[8] = {0, 0, 0, 0, 0, P(3, 5), P(5, 10), 0};
constexpr int32_t PassedPawnOppClear[8] = {0, 0, 0, 0, P(5, 10), P(15, 30), P(25, 50), 0};
constexpr int32_t PassedPawnIsFree[8] = {0, 0, 0, 0, P(5, 10), P(10, 20), P(20, 40), 0};
constexpr int32_t RankQueenEnd[8] = {0, 0, 0, P(5, 5), P(10, 10), P(20, 20), P(40, 40), 0};
constexpr int32_t ROOK_BEFORE_PAWN_SEVENTH = P(100, 100);  // rook ending: own rook in front
constexpr int32_t ROOK_BEFORE_PAWN_SIXTH = P(25, 25);
constexpr int32_t QUEEN_BEFORE_PAWN_SEVENTH = P(10, 10);   // queen ending: own queen in front
}  // namespace
