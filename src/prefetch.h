// Fetches ahead: the search starts loading a table line before it reads it.
//
// A node's first reads go to large tables that are rarely in the cache: the
// transposition-table bucket of its key, its evaluation-cache slot and its
// pawn-hash record. Each fetch below starts at a point from which enough work
// remains before the read to hide most of the wait for memory:
// - PrefetchOwnBucket: the bucket of a position just made, at the end of
//   making the move; the child's repetition test and evaluation run before
//   its probe.
// - PrefetchChildBucket (and PrefetchChildren for a whole list: a node's
//   captures, and the quiet checks and evasions of the tactical search): the
//   bucket and evaluation slot of the position after a move, guessed from the
//   move's key change as soon as the move is listed or picked, before it is
//   even made.
// - PrefetchPickedChild: for a move the picker hands out, also the child's
//   pawn record (when the move changes the pawn key) and the bucket of the
//   child's pass, since a child whose static value reaches its bound passes
//   right after its own probe, too soon for a fetch it would start itself.
// - PrefetchNullChild: a node that may pass fetches the pass's bucket on
//   entry, beside its own probe; the reply to a pass has no evaluation before
//   its probe to hide the wait.
// - PrefetchPawnRecord: a node whose evaluation came from the cache still
//   leaves its pawn record unread, and most of its children will read it.
// Each is a hint only: a wrong guess fetches a useless line, and nothing the
// search computes depends on them.
#pragma once

#include <cstdint>

#include "Quindalor.h"

// Loads the cache line of p into every cache level. The compiler must keep
// it: a fetch has no result, and a helper built on the compiler's own hint
// can look free of effects to the optimiser, which then deletes its calls.
static inline void Prefetch(const void *p)
{
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("prefetcht0 %0" : : "m"(*(const char *)p));
#else
  __builtin_prefetch(p);
#endif
}

inline void PrefetchOwnBucket(uint64_t key) { Prefetch(HashBucket(key)); }

inline void PrefetchPawnRecord(uint64_t pawnKey) { Prefetch(PawnSlot(pawnKey)); }

// returns the guessed key of the child
inline uint64_t PrefetchChildBucket(const struct TP *POSITION, uint32_t move)
{
  const uint64_t key = GuessChildKey(POSITION, move);
  Prefetch(HashBucket(key));
  Prefetch(&EvalSlot(key));
  return key;
}

// The pawn key follows the pawns and both kings: it changes only when a pawn
// or a king moves or a pawn is taken.
inline void PrefetchChildPawns(const struct TP *POSITION, uint32_t move)
{
  const int fr = FROM(move), to = TO(move), pi = POSITION->sq[fr], cp = POSITION->sq[to];
  if (!(PAWN_OR_KING_KEY[pi] | PAWN_KEY[cp]))
    return;
  const uint64_t change = ((ZOBRIST[pi][fr] ^ ZOBRIST[pi][to]) & PAWN_OR_KING_KEY[pi]) ^ (ZOBRIST[cp][to] & PAWN_KEY[cp]);
  PrefetchPawnRecord(POSITION->DYN->PAWN_HASH ^ change);
}

// The guessed key has no en-passant part, so the pass's key is one step away.
inline void PrefetchPickedChild(const struct TP *POSITION, uint32_t move)
{
  Prefetch(HashBucket(PrefetchChildBucket(POSITION, move) ^ ZobristWTM));
  PrefetchChildPawns(POSITION, move);
}

// every move of a list that ends at its first 0 entry, such as a node's
// captures or the tactical search's quiet checks and evasions: the first
// one searched has the most to gain
inline void PrefetchChildren(const struct TP *POSITION, const typeMoveList *list)
{
  for (; list->move; list++)
    PrefetchChildBucket(POSITION, MOVE_CODE(list->move));
}

inline void PrefetchNullChild(const struct TP *POSITION, int VALUE)
{
  const typeDYNAMIC *const DYN = POSITION->DYN;
  if (DYN->Value >= VALUE)
    Prefetch(HashBucket(KeyAfterPass(DYN)));
}
