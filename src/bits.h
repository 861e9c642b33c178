// Bit scans and population count over 64-bit square sets.
#pragma once

#include <cstdint>

// index of the lowest set bit; b must not be 0
static inline int BSF(uint64_t b) { return __builtin_ctzll(b); }
// index of the highest set bit; b must not be 0
static inline int BSR(uint64_t b) { return 63 - __builtin_clzll(b); }
// clear the lowest set bit
#define BitClear(b) ((b) &= (b) - 1)

// The count of a processor without the popcnt instruction: pairs, nibbles,
// then all bytes summed by a multiply.
static inline int PopcountBitParallel(uint64_t b)
{
  b -= (b >> 1) & 0x5555555555555555ULL;
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return (int)((b * 0x0101010101010101ULL) >> 56);
}

#if defined(__POPCNT__) || defined(__clang__) || !(defined(__x86_64__) || defined(__i386__))
// The compiler's own count: the processor's instruction where the build may
// use it (-march=native, the popcnt copy of the engine), and otherwise, with
// clang++, a bit-parallel count that it writes inline and schedules with the
// code around it, as fast as a tested flag in front of the instruction.
static inline int POPCNT(uint64_t b) { return __builtin_popcountll(b); }
#else
// The portable build cannot let g++ use the popcnt instruction, and its
// fallback is a library call. The instruction is chosen at run time instead:
// one well-predicted test of a flag set at start-up, with the bit-parallel
// count on processors without the instruction (and during static
// initialisation, before the flag is set).
inline const bool CpuHasPopcnt = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") != 0;
}();

static inline int POPCNT(uint64_t b)
{
  if (__builtin_expect(CpuHasPopcnt, 1))
  {
#if defined(__x86_64__)
    uint64_t n;
    __asm__("popcntq %1, %0" : "=r"(n) : "rm"(b) : "cc");
    return (int)n;
#else
    uint32_t lo, hi;
    __asm__("popcntl %1, %0" : "=r"(lo) : "rm"((uint32_t)b) : "cc");
    __asm__("popcntl %1, %0" : "=r"(hi) : "rm"((uint32_t)(b >> 32)) : "cc");
    return (int)(lo + hi);
#endif
  }
  return PopcountBitParallel(b);
}
#endif
