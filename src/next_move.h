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
  int phase;  // the step to run at the next call
  int mask;   // least positional gain wanted (check-and-gain sequence)
  int bc;     // captures deferred to BAD_CAPS so far
  uint32_t trans_move;  // hash move or 0; offered first, never twice from the captures
  uint32_t move;        // read cursor into LIST (into BAD_CAPS in that phase)
  uint32_t exclude;     // skipped by the split-point move loop; not read here
  uint64_t TARGET;      // enemy men to capture in the tactical sequence, and the
                        // squares its quiet checks leave out
  typeMoveList LIST[256];
  uint32_t BAD_CAPS[64];  // captures that failed the exchange test, 0-ended
} typeNEXT;

struct TP;
// The next entry (move code, marker and key; play its low 15 bits), or 0 when
// the sequence is over. Set up before the first call: phase (TRANS, TRANS2,
// TRANS3 or EVADE_PHASE), trans_move, move = 0, bc = 0, TARGET, and mask for
// TRANS3; for EVADE_PHASE the caller fills and orders LIST itself. Once 0
// has been returned the picker must not be called again unless phase has
// been set above POSITIONAL_GAIN_PHASE (FASE_0), which always gives 0.
uint32_t NextWhite(struct TP *POSITION, typeNEXT *NextMove);
uint32_t NextBlack(struct TP *POSITION, typeNEXT *NextMove);
