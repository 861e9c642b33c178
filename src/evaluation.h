// Evaluation driver and its cache.
#pragma once

#include <atomic>
#include <cstdint>

struct TP;

// The evaluation cache: one 64-bit word per slot, HASH & (EVAL_HASH_SIZE - 1).
// A word holds the upper 48 bits of the position key and, in its low 16 bits,
// the side-to-move value stored for that position. Threads share it without
// locks; each word is loaded and stored whole (relaxed), so it cannot tear.
#define EVAL_HASH_SIZE 32768
extern std::atomic<uint64_t> EvalHash[EVAL_HASH_SIZE];
static_assert(std::atomic<uint64_t>::is_always_lock_free,
              "the evaluation cache needs lock-free 64-bit words");
// The slot of a position key.
inline std::atomic<uint64_t> &EvalSlot(uint64_t key) { return EvalHash[key & (EVAL_HASH_SIZE - 1)]; }

// The window to pass for an evaluation that must not take the lazy exit.
#define EVAL_FULL_MIN (-0x7fff0000)
#define EVAL_FULL_MAX 0x7fff0000

// Evaluates the position of POSITION->DYN. min and max bound the window of
// the side that made move (the side not to move now), in that side's view;
// move is the move that led here, 0 for none. Leaves in POSITION->DYN the
// value for the side to move (Value), its positional part from White's view
// (PositionalValue), lazy, exact, the null-move flags, and, on every path,
// the attack maps, checking men and x-ray sets (with XRAYw / XRAYb).
void Eval(struct TP *POSITION, int min, int max, uint32_t move);

// Empties the evaluation cache.
void EvalHashClear();

// The corrections of a full evaluation's White value v (after the phase blend
// and the token): the drawishness of the pawn files, the corner drive of
// king, bishop and knight against king, the fade toward the fifty-move rule,
// and the known draws. PAWN_INFO is the position's pawn record.
int FinalCorrections(struct TP *POSITION, int v, const typePawnEval *PAWN_INFO);
