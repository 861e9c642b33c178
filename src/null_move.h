// The null move: the side to move passes. Included by the node searches that
// try it. The board, piece bitboards and occupancies stay as they are; only
// a new per-ply record is pushed, with the other side to move.
#pragma once

#include <cstddef>
#include <cstring>

#include "Quindalor.h"

// The keys, material, piece-square sum, castling rights, counters and the
// attack and pin sets carry over unchanged: nothing moved.
constexpr size_t NULL_CARRIED_BYTES = offsetof(typeDYNAMIC, bXray) + sizeof(uint64_t);

inline void MakeNull(typePOS *POSITION)
{
  // 1.-3.
  CountNodes(POSITION, 1);
  typeDYNAMIC *const old = POSITION->DYN;
  typeDYNAMIC *const next = old + 1;
  old->SAVED_FLAGS = old->flags;
  memcpy(next, old, NULL_CARRIED_BYTES);
  // 4. the key of the pass (its en-passant part from 5. included)
  next->HASH = KeyAfterPass(old);
  POSITION->DYN = next;
  POSITION->wtm ^= 1;
  POSITION->height++;
  next->reversible++;
  // Passing takes nothing: the move before it may have, but a capture is
  // told by this record's cp, which the recapture extension reads together
  // with its move (0, no square to take back on).
  next->cp = 0;
  // 5. an en-passant chance is gone once the side has passed
  next->ep = 0;
  // 6. the static value of the passing side, less a small tempo
  next->Value = -5 - old->Value;
  next->PositionalValue = old->PositionalValue;
  next->lazy = old->lazy;
  next->exact = 0;
  // Neither side is in check: the passing side was not, and the other side's
  // king could not be attacked with it to move.
  next->wKcheck = next->bKcheck = 0;
  // 7. no null move answers a null move
  next->flags = old->flags & ~3;
  // 8.
  next->move = 0;
  POSITION->StackHeight++;
  POSITION->STACK[POSITION->StackHeight] = next->HASH;
}

inline void UndoNull(typePOS *POSITION)
{
  POSITION->DYN--;
  POSITION->StackHeight--;
  POSITION->height--;
  POSITION->wtm ^= 1;
  POSITION->DYN->flags = POSITION->DYN->SAVED_FLAGS;
}
