// Move picker: hands a node its moves one at a time, generating each kind
// only when the moves before it have not ended the node.
#pragma once

#include <cstdint>

// steps of the picker; above POSITIONAL_GAIN_PHASE the sequence is over
enum
{
  TRANS = 0, CAPTURE_GEN = 1, CAPTURE_MOVES = 2, KILLER1 = 3, KILLER2 = 4,
  ORDINARY_MOVES = 5, BAD_CAPS = 6, TRANS2 = 7, CAPTURE_PGEN2 = 8, CAPTURE_MOVES2 = 9,
  QUIET_CHECKS = 10, EVADE_PHASE = 11, TRANS3 = 12, CAPTURE_GEN3 = 13, CAPTURE_MOVES3 = 14,
  QUIET_CHECKS3 = 15, POSITIONAL_GAIN_PHASE = 16, FASE_0 = 17
};

// The whole state lives here (list and cursor included), so that threads
// helping at a split point can share one picker.
typedef struct
{
  int phase, mask, bc;
  uint32_t trans_move, move, exclude;
  uint64_t TARGET;
  typeMoveList LIST[256];
  uint32_t BAD_CAPS[64];
} typeNEXT;

struct TP;
uint32_t NextWhite(struct TP *POSITION, typeNEXT *NextMove);
uint32_t NextBlack(struct TP *POSITION, typeNEXT *NextMove);
