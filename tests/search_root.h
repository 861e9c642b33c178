// A position set up for driving the node searches directly.
#pragma once

#include <string>

#include "fixtures.h"

// The main record set up from fen as the search driver leaves its root:
// evaluated, at height 0, every table cleared, no node counted, and no jump
// point, so that the stop test returns at once.
inline typePOS *Root(const std::string &fen)
{
  EnsureTables();
  typePOS *POSITION = ROOT_POSIZIONE0;
  POSITION->stop = 0;
  ReadFEN(POSITION, fen.c_str());
  POSITION->height = 0;
  JUMP_IS_SET = 0;
  ANALYSING = 0;
  SetThreads(0);
  VERIFY_NULL = 1;
  HashClear();
  EvalHashClear();
  PawnHashReset();
  ResetHistory();
  ResetPositionalGain();
  Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  POSITION->nodes = 0;
  return POSITION;
}

// Writes an entry of the key into slot `slot` of its bucket. The probes read
// the slots in order, so an entry in slot 0 is seen before one in slot 1.
inline typeHash *PutSlot(int slot, uint64_t key, uint8_t flags, int depth_lower, int value_lower, int depth_upper,
                         int value_upper, uint32_t move = 0)
{
  typeHash *e = HashBucket(key) + slot;
  e->hash = (uint32_t)(key >> 32);
  e->flags = flags;
  e->age = (uint8_t)AGE;
  e->DepthLower = (uint8_t)depth_lower;
  e->ValueLower = (int16_t)value_lower;
  e->DepthUpper = (uint8_t)depth_upper;
  e->ValueUpper = (int16_t)value_upper;
  e->move = (uint16_t)move;
  return e;
}

// Writes an entry of the key into the first slot of its bucket.
inline typeHash *Put(uint64_t key, uint8_t flags, int depth_lower, int value_lower, int depth_upper, int value_upper,
                     uint32_t move = 0)
{
  return PutSlot(0, key, flags, depth_lower, value_lower, depth_upper, value_upper, move);
}

