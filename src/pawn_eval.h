// Pawn hash: pawn-structure and king-shelter results stored under PAWN_HASH.
#pragma once

#include <cstdint>

// 32-byte entry; the pawn-structure fields arrive with the pawn evaluation
typedef struct
{
  uint64_t PAWN_HASH;
  uint64_t data[3];
} typePawnEval;
static_assert(sizeof(typePawnEval) == 32, "pawn-hash entry must be 32 bytes");

extern typePawnEval *PawnHash;
extern int PawnHashSize;

void InitPawns();
