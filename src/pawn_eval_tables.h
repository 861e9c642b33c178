// The constant tables of the pawn structure and the king shelter, from
// White's view; a fragment included only by the module pawn_eval.
#pragma once

#include <cstdint>

#include "static.h"

// ---- pawn structure, by the pawn's relative rank 0-7 (rank 1-8 for White)

constexpr int32_t PassedPawnValue[8] = {0, 0, 0, ScorePair(10, 10), ScorePair(20, 25), ScorePair(40, 50),
                                        ScorePair(60, 75), 0};
constexpr int32_t ProtectedPassedPawnValue[8] = {0, 0, 0, 0, ScorePair(5, 10), ScorePair(10, 15), ScorePair(15, 25), 0};
constexpr int32_t OutsidePassedPawnValue[8] = {0, 0, 0, 0, ScorePair(2, 5), ScorePair(5, 10), ScorePair(10, 20), 0};
constexpr int32_t ConnectedPassedPawnValue[8] = {0, 0, 0, 0, ScorePair(5, 10), ScorePair(10, 15), ScorePair(20, 30), 0};
constexpr int32_t CandidatePawnValue[8] = {0, 0, 0, ScorePair(5, 5), ScorePair(10, 12), ScorePair(20, 25), 0, 0};
// plain (endgame) weights of the king distances to the square in front of a passed pawn
constexpr int OppKingPawnDistance[8] = {0, 0, 0, 2, 4, 6, 10, 0};
constexpr int MyKingPawnDistance[8] = {0, 0, 0, 1, 2, 3, 5, 0};

// drawishness weights, by the number of files without an enemy pawn / of pawn files
constexpr uint8_t OpposingPawnsMult[9] = {6, 5, 4, 3, 2, 1, 0, 0, 0};
constexpr uint8_t PawnCountMult[9] = {6, 5, 4, 3, 2, 1, 0, 0, 0};

// by square, rank 1 first (the table is the same read from either side)
constexpr uint8_t BlockedPawnValue[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
    1, 1, 2, 2, 2, 2, 1, 1,  // rank 2
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 3
    1, 2, 3, 5, 5, 3, 2, 1,  // rank 4
    1, 2, 3, 5, 5, 3, 2, 1,  // rank 5
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 6
    1, 1, 2, 2, 2, 2, 1, 1,  // rank 7
    0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
};

// structure penalties (opening, endgame); Islands is plain
constexpr int Islands = 3;
constexpr int32_t Hole = ScorePair(1, 2);
constexpr int32_t DoubledClosed = ScorePair(2, 4), DoubledClosedIsolated = ScorePair(2, 4);
constexpr int32_t IsolatedClosed = ScorePair(5, 8), BackwardClosed = ScorePair(5, 5);
constexpr int32_t DoubledOpen = ScorePair(4, 8), DoubledOpenIsolated = ScorePair(6, 10);
constexpr int32_t IsolatedOpen = ScorePair(15, 20), BackwardOpen = ScorePair(10, 15);
// plain: the own king next to an enemy pawn that no other enemy pawn defends
constexpr int KingNextToUndefendedPawn = 5;
// for each castling right still held
constexpr int32_t CastlingRight = ScorePair(5, 0);
// the king-distance start value (no pawn seen yet)
constexpr int NoKingDistance = 30000;

// ---- king shelter and pawn storm, by relative rank 0 (no pawn), 1 ... 7

constexpr uint8_t SHELTERaa[8] = {30, 0, 5, 15, 20, 25, 25, 25}, SHELTERab[8] = {55, 0, 15, 40, 50, 55, 55, 55},
                  SHELTERac[8] = {30, 0, 10, 20, 25, 30, 30, 30};
constexpr uint8_t SHELTERba[8] = {30, 0, 5, 15, 20, 25, 25, 25}, SHELTERbb[8] = {55, 0, 15, 40, 50, 55, 55, 55},
                  SHELTERbc[8] = {30, 0, 10, 20, 25, 30, 30, 30};
constexpr uint8_t SHELTERcb[8] = {30, 0, 5, 15, 20, 25, 25, 25}, SHELTERcc[8] = {55, 0, 15, 40, 50, 55, 55, 55},
                  SHELTERcd[8] = {30, 0, 10, 20, 25, 30, 30, 30};
constexpr uint8_t SHELTERdc[8] = {30, 0, 5, 15, 20, 25, 25, 25}, SHELTERdd[8] = {55, 0, 15, 40, 50, 55, 55, 55},
                  SHELTERde[8] = {30, 0, 10, 20, 25, 30, 30, 30};
constexpr uint8_t STORMaa[8] = {5, 0, 35, 15, 5, 0, 0, 0}, STORMab[8] = {10, 0, 50, 20, 10, 0, 0, 0},
                  STORMac[8] = {10, 0, 50, 20, 10, 0, 0, 0};
constexpr uint8_t STORMba[8] = {5, 0, 35, 15, 5, 0, 0, 0}, STORMbb[8] = {10, 0, 50, 20, 10, 0, 0, 0},
                  STORMbc[8] = {10, 0, 50, 20, 10, 0, 0, 0};
constexpr uint8_t STORMcb[8] = {5, 0, 35, 15, 5, 0, 0, 0}, STORMcc[8] = {10, 0, 50, 20, 10, 0, 0, 0},
                  STORMcd[8] = {10, 0, 50, 20, 10, 0, 0, 0};
constexpr uint8_t STORMdc[8] = {5, 0, 35, 15, 5, 0, 0, 0}, STORMdd[8] = {10, 0, 50, 20, 10, 0, 0, 0},
                  STORMde[8] = {10, 0, 50, 20, 10, 0, 0, 0};

// the own pawn on the king's long diagonal
constexpr uint8_t ShelterLongDiagA[8] = {10, 0, 2, 4, 6, 8, 10, 10};
constexpr uint8_t ShelterLongDiagB[8] = {8, 0, 2, 4, 6, 7, 8, 8};
constexpr uint8_t ShelterLongDiagC[8] = {6, 0, 2, 3, 4, 5, 6, 6};
constexpr uint8_t ShelterLongDiagD[8] = {4, 0, 1, 2, 3, 4, 4, 4};

// a perfect shelter (sum 0) is scored as this
constexpr uint8_t ShelterZero = 0, ShelterValueZero = 10;
// the castled king's squares cost this much more than the king's own
constexpr int CastledSquareCost = 5;
