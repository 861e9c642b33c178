// Bit scans and population count over 64-bit square sets.
#pragma once

#include <cstdint>

// index of the lowest set bit; b must not be 0
static inline int BSF(uint64_t b) { return __builtin_ctzll(b); }
// index of the highest set bit; b must not be 0
static inline int BSR(uint64_t b) { return 63 - __builtin_clzll(b); }
static inline int POPCNT(uint64_t b) { return __builtin_popcountll(b); }
// clear the lowest set bit
#define BitClear(b) ((b) &= (b) - 1)
