// Shared set-up for the unit tests.
#pragma once

#include "Quindalor.h"

// Runs the engine's start-up table builders once per test binary.
inline void EnsureTables()
{
  static bool done = (StartUp(), true);
  (void)done;
}
