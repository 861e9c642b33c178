// Shared set-up for the unit tests.
#pragma once

#include "Quindalor.h"

#include <cstring>
#include <string>

// Runs the engine's start-up table builders once per test binary.
inline void EnsureTables()
{
  static bool done = (StartUp(), true);
  (void)done;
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
