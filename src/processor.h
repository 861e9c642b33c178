// The processor the engine runs on: its vendor, its family and the
// instructions of the popcnt/BMI2 copy of the engine, read with CPUID, and
// the rule that says whether that copy runs on it. The start-up choice of the
// copy and the configure step of a build for the building machine both ask
// this rule, so the two never disagree.
#pragma once

#include <cstdint>
#include <cstring>
#include <cpuid.h>

struct ProcessorKind
{
  char vendor[13];  // "GenuineIntel", "AuthenticAMD", "HygonGenuine", ...
  int family;       // as the kernel's cpuinfo shows it
  bool popcnt, bmi1, bmi2;
};

// The family of CPUID leaf 1's signature word: the base family, and for a
// base of 15 (0Fh) the extended family added to it.
inline int ProcessorFamily(uint32_t signature)
{
  const int base = (int)((signature >> 8) & 0xf);
  return base == 0xf ? base + (int)((signature >> 20) & 0xff) : base;
}

// pext is a single quick instruction on most processors with BMI2, but
// microcode on AMD's families 15h and 17h (Excavator to Zen 2) and on
// Hygon's family 18h (a Zen 1 core): tens to hundreds of cycles each. The
// copy finds a slider's attacks with it, some twenty times a node, and would
// be much slower there than the portable engine.
inline bool PextIsFast(const ProcessorKind &p)
{
  if (strcmp(p.vendor, "AuthenticAMD") == 0)
    return p.family != 0x15 && p.family != 0x17;
  if (strcmp(p.vendor, "HygonGenuine") == 0)
    return p.family != 0x18;
  return true;
}

// The popcnt/BMI2 copy runs where the processor has its instructions and
// runs pext fast.
inline bool FastCopyRuns(const ProcessorKind &p) { return p.popcnt && p.bmi1 && p.bmi2 && PextIsFast(p); }

// What CPUID tells of the processor; a leaf it does not have leaves its
// fields 0 (no family, no instruction).
inline ProcessorKind ReadProcessorKind()
{
  ProcessorKind p{};
  unsigned int top, ebx, ecx, edx;
  if (!__get_cpuid(0, &top, &ebx, &ecx, &edx))
    return p;
  memcpy(p.vendor, &ebx, 4);
  memcpy(p.vendor + 4, &edx, 4);
  memcpy(p.vendor + 8, &ecx, 4);
  unsigned int eax;
  if (top >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx))
  {
    p.family = ProcessorFamily(eax);
    p.popcnt = (ecx & bit_POPCNT) != 0;
  }
  if (top >= 7 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
  {
    p.bmi1 = (ebx & bit_BMI) != 0;
    p.bmi2 = (ebx & bit_BMI2) != 0;
  }
  return p;
}
