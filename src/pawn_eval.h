// Pawn hash: pawn-structure and king-shelter results stored under PAWN_HASH.
#pragma once

#include <cstdint>

// 32-byte entry: the key word, then three data words holding the fields. In
// a hash slot the key word is the pawn key XOR-ed with the three data words,
// so that a slot whose words come from two different stores fails the check;
// in a reader's copy it is the plain key.
typedef struct
{
  uint64_t PAWN_HASH;
  union
  {
    struct
    {
      uint8_t wPfile_count, bPfile_count;  // files holding a pawn of each side
      uint8_t _pad0[2];
      uint32_t wKdanger, bKdanger;          // shelter danger in the opening half
      uint8_t wPlight, wPdark, bPlight, bPdark;  // weighted pawns by square colour
      uint8_t wPassedFiles, bPassedFiles;   // bit f: a pawn on file f scored as passed
      uint8_t wDrawWeight, bDrawWeight;     // drawishness weights from the pawn files
      uint32_t SCORE;                       // pawn-structure score pair, White's view
    };
    uint64_t data[3];
  };
} typePawnEval;
static_assert(sizeof(typePawnEval) == 32, "pawn-hash entry must be 32 bytes");

extern typePawnEval *PawnHash;
extern int PawnHashSize;

void InitPawns();
