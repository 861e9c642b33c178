// Shared set-up for the unit tests.
#pragma once

#include "Quindalor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "board_text.h"

// Runs the engine's start-up table builders once per test binary.
inline void EnsureTables()
{
  static bool done = (StartUp(), true);
  (void)done;
}

// The thread mode: `threads` threads search (0: TitanicMode off, one thread,
// as in a fresh game).
inline void SetThreads(int threads)
{
  TITANIC_MODE = threads > 0;
  CPUS_SIZE = (uint64_t)(threads > 0 ? threads : 1);
}

// Every record of every thread counts no node and no table hit, as after a
// fresh start.
inline void ClearNodeCounters()
{
  for (int t = 0; t < MAX_CPUS; t++)
    for (int i = 0; i < RP_PER_CPU; i++)
    {
      ROOT_POSITION[t][i].nodes.store(0);
      ROOT_POSITION[t][i].tbhits.store(0);
    }
}

// Every thread's positional gains zero. The start-up clears the table, so it
// runs first.
inline void ClearGains()
{
  EnsureTables();
  std::fill(&MAX_POSITIONAL_GAIN[0][0][0], &MAX_POSITIONAL_GAIN[0][0][0] + 4 * 16 * 4096, 0);
}

// The positional gain that thread cpu holds for `piece` making the move text
// ("g1f3").
inline void SetGain(int cpu, int piece, const char *move, int gain)
{
  MAX_POSITIONAL_GAIN[cpu][piece][Square(move) * 64 + Square(move + 2)] = (int16_t)gain;
}

// Whether the side to move is in check; the attack sets of the current
// record must be mapped.
inline bool InCheck(const typePOS *POSITION)
{
  return (POSITION->wtm ? POSITION->DYN->wKcheck : POSITION->DYN->bKcheck) != 0;
}

// Sets up a FEN position in a record of the test's own, its ply stack given.
inline typePOS *ReadInto(typePOS *POSITION, typeDYNAMIC *plies, const std::string &fen)
{
  EnsureTables();
  POSITION->DYN_ROOT = plies;
  POSITION->DYN = plies + 1;
  ReadFEN(POSITION, fen.c_str());
  return POSITION;
}

// A copy of a set-up position for thread number cpu to search: the board,
// the side to move, the kings and the current per-ply record, into the
// record P with the ply stack plies (the copy is plies[1]).
inline void CopyForThread(typePOS *P, const typePOS &from, int cpu, typeDYNAMIC *plies)
{
  std::memcpy(P->sq, from.sq, sizeof from.sq);
  std::memcpy(P->bitboard, from.bitboard, sizeof from.bitboard);
  P->OccupiedBW = from.OccupiedBW;
  P->OccupiedL90 = from.OccupiedL90;
  P->OccupiedL45 = from.OccupiedL45;
  P->OccupiedR45 = from.OccupiedR45;
  P->wtm = from.wtm;
  P->wKsq = from.wKsq;
  P->bKsq = from.bKsq;
  P->cpu = (uint64)cpu;
  P->DYN_ROOT = plies;
  P->DYN = plies + 1;
  *P->DYN = *from.DYN;
}
