// Shared set-up for the unit tests.
#pragma once

#include "Quindalor.h"

#include <string>

// Runs the engine's start-up table builders once per test binary.
inline void EnsureTables()
{
  static bool done = (StartUp(), true);
  (void)done;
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
