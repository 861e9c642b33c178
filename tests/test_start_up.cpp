// Start-up state, table resets, move text, the input poll, and which engine
// code starts on which processor.
#include <gtest/gtest.h>

#include <climits>
#include <malloc.h>
#include <sys/resource.h>
#include <utility>

#include "engine_process.h"
#include "fixtures.h"
#include "processor.h"

#include <fstream>
#include <string>

TEST(StartUp, OptionStartValues)
{
  EnsureTables();
  EXPECT_EQ(CPUS_SIZE, 1u);
  EXPECT_EQ(TITANIC_MODE, 0);
  EXPECT_EQ(VERIFY_NULL, 1);
  EXPECT_EQ(ALLOW_INSTANT_MOVE, 1);
  EXPECT_EQ(UCI_PONDER, 0);
  EXPECT_EQ(MULTI_PV, 1);
  EXPECT_EQ(UCI_BishopPairScale, 45u);
  EXPECT_EQ(UCI_PawnScale, 100u);
  EXPECT_EQ(UCI_KnightScale, 300u);
  EXPECT_EQ(UCI_BishopScale, 310u);
  EXPECT_EQ(UCI_RookScale, 500u);
  EXPECT_EQ(UCI_QueenScale, 950u);
  EXPECT_EQ(PawnHashSize, 65536);
  EXPECT_EQ(ROOT_POSIZIONE0->DYN_ROOT != nullptr, true);
}

TEST(StartUp, PawnHashSizing)
{
  EnsureTables();
  struct
  {
    int request, mb, entries;
  } cases[] = {{1, 1, 32768}, {3, 2, 65536}, {0, 1, 32768}, {-7, 1, 32768}, {2, 2, 65536}};
  for (auto c : cases)
  {
    EXPECT_EQ(InitPawnHash(c.request), c.mb) << c.request;
    EXPECT_EQ(PawnHashSize, c.entries) << c.request;
    EXPECT_EQ((uintptr_t)PawnHash % 64, 0u) << c.request;
  }
}

namespace
{
constexpr int64_t MB = 1048576;

// The pawn hash that a request gets in a child process whose address space
// is limited to `room` bytes beyond what it maps: the megabytes reported, or
// -1 when the child did not report them, or -2 when the table in use does not
// hold that many megabytes of entries. The table the request replaces is the
// smallest, whatever an earlier test left. The limit and the table end with
// the child.
int PawnHashInChild(int request, int64_t room)
{
  return InLimitedChild(
      room, [] { InitPawnHash(1); },
      [&] {
        const int mb = InitPawnHash(request);
        return (int64_t)PawnHashSize * (int64_t)sizeof(typePawnEval) == (int64_t)mb << 20 ? mb : -2;
      });
}
}  // namespace

// A request the address space cannot hold comes at the largest power of two
// of megabytes that it can: the table is halved until it fits, from at most
// 1024 MB, even for the largest request. (What happens when not even 1 MB
// can be had, the engine's exit with its message, is shown by the control
// protocol's test.)
TEST(StartUp, LargePawnHashIsHalvedUntilItFits)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer allocators end the program when an allocation fails";
#else
  if (UnderEmulator())
    GTEST_SKIP() << "an emulator enforces no address-space limit";
  EnsureTables();
  const int64_t mapped = MappedBytes(getpid());
  if (!mapped)
    GTEST_SKIP() << "no /proc/<pid>/status";
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
  if (limit.rlim_cur != RLIM_INFINITY && (int64_t)limit.rlim_cur < mapped + 100 * MB)
    GTEST_SKIP() << "address space already limited";
  struct
  {
    int request;
    int64_t room;  // address space left beyond what the child maps
    int mb;
  } cases[] = {{2000, 48 * MB, 32}, {INT_MAX, 48 * MB, 32}, {1024, 100 * MB, 64}, {40, 100 * MB, 32}};
  for (auto c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.request << " with " << c.room / MB << " MB of room");
    EXPECT_EQ(PawnHashInChild(c.request, c.room), c.mb);
  }
#endif
}

// 128 MB of pawn hash are cleared by two threads: every byte zero
TEST(StartUp, LargePawnHashResetWhole)
{
  EnsureTables();
  ASSERT_EQ(InitPawnHash(128), 128);
  const size_t bytes = (size_t)PawnHashSize * sizeof(typePawnEval);
  std::memset((void *)PawnHash, 0xab, bytes);
  PawnHashReset();
  const uint8_t *b = (const uint8_t *)PawnHash;
  size_t nonzero = 0;
  for (size_t i = 0; i < bytes; i++)
    nonzero += b[i] != 0;
  EXPECT_EQ(nonzero, 0u);
  EXPECT_EQ(InitPawnHash(2), 2);
}

TEST(StartUp, TableResets)
{
  EnsureTables();
  HISTORY[3][15][63] = 7;
  MAX_POSITIONAL_GAIN[2][5][4095] = -9;
  ResetHistory();
  ResetPositionalGain();
  for (int t = 0; t < 4; t++)
    for (int p = 0; p < 16; p++)
    {
      for (int s = 0; s < 64; s++)
        ASSERT_EQ(HISTORY[t][p][s], 0x0800);
      for (int m = 0; m < 4096; m++)
        ASSERT_EQ(MAX_POSITIONAL_GAIN[t][p][m], 0);
    }
}

// ---- the processor: which engine code starts on it

// CPUID signatures as the vendors publish them, and one made up: an
// extended family beside a base family other than 15 counts for nothing.
TEST(CopyChoice, FamilyOfASignature)
{
  struct
  {
    uint32_t signature;
    int family;
    const char *what;
  } cases[] = {
      {0x000506E3, 6, "Skylake"},
      {0x00F006E3, 6, "base 6, extended bits set: not added"},
      {0x00000F41, 15, "Pentium 4: base 15, extended 0"},
      {0x00660F51, 0x15, "Excavator: 15 + 6"},
      {0x00800F11, 0x17, "Zen 1: 15 + 8"},
      {0x00870F10, 0x17, "Zen 2: 15 + 8"},
      {0x00900F01, 0x18, "Hygon Dhyana: 15 + 9"},
      {0x00A20F10, 0x19, "Zen 3: 15 + 10"},
      {0x00B40F40, 0x1A, "Zen 5: 15 + 11"},
  };
  for (auto c : cases)
    EXPECT_EQ(ProcessorFamily(c.signature), c.family) << c.what;
}

// The copy needs all three instructions, and stays unused where pext is
// microcode: AMD's 15h and 17h, Hygon's 18h. The families are the vendor's
// own: another vendor's number means nothing.
TEST(CopyChoice, CopyRunsWhereTheInstructionsAreFast)
{
  struct
  {
    ProcessorKind p;
    bool runs;
    const char *what;
  } cases[] = {
      {{"GenuineIntel", 6, true, true, true}, true, "Haswell and later"},
      {{"GenuineIntel", 6, true, true, false}, false, "no BMI2"},
      {{"GenuineIntel", 6, true, false, true}, false, "no BMI1"},
      {{"GenuineIntel", 6, false, true, true}, false, "no popcnt"},
      {{"AuthenticAMD", 0x15, true, true, true}, false, "Excavator: pext in microcode"},
      {{"AuthenticAMD", 0x16, true, true, false}, false, "Jaguar: BMI1 without BMI2"},
      {{"AuthenticAMD", 0x17, true, true, true}, false, "Zen 1 and 2: pext in microcode"},
      {{"AuthenticAMD", 0x18, true, true, true}, true, "AMD 18h: not Hygon's"},
      {{"AuthenticAMD", 0x19, true, true, true}, true, "Zen 3 and 4"},
      {{"AuthenticAMD", 0x1A, true, true, true}, true, "Zen 5"},
      {{"HygonGenuine", 0x18, true, true, true}, false, "Hygon Dhyana: a Zen 1 core"},
      {{"GenuineIntel", 0x17, true, true, true}, true, "17h of another vendor"},
      {{"GenuineIntel", 0x18, true, true, true}, true, "18h of another vendor"},
  };
  for (auto c : cases)
    EXPECT_EQ(FastCopyRuns(c.p), c.runs) << c.what;
}

// What CPUID reads agrees with the kernel's account of the processor (the
// first one in /proc/cpuinfo), from which CI decides which code must run.
TEST(CopyChoice, ProcessorReadAsTheKernelShowsIt)
{
  if (UnderEmulator())
    GTEST_SKIP() << "an emulator answers CPUID for a processor of its own";
  std::ifstream info("/proc/cpuinfo");
  if (!info)
    GTEST_SKIP() << "no /proc/cpuinfo";
  std::string line, vendor, flags;
  int family = -1;
  while (std::getline(info, line) && !line.empty())
  {
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
      continue;
    std::string key = line.substr(0, colon), value = line.substr(colon + 1);
    key.erase(key.find_last_not_of(" \t") + 1);
    value.erase(0, value.find_first_not_of(' '));
    if (key == "vendor_id")
      vendor = value;
    else if (key == "cpu family")
      family = std::stoi(value);
    else if (key == "flags")
      flags = " " + value + " ";
  }
  if (vendor.empty() || family < 0 || flags.empty())
    GTEST_SKIP() << "/proc/cpuinfo names no x86 processor";
  const ProcessorKind p = ReadProcessorKind();
  EXPECT_EQ(std::string(p.vendor), vendor);
  EXPECT_EQ(p.family, family);
  EXPECT_EQ(p.popcnt, flags.find(" popcnt ") != std::string::npos);
  EXPECT_EQ(p.bmi1, flags.find(" bmi1 ") != std::string::npos);
  EXPECT_EQ(p.bmi2, flags.find(" bmi2 ") != std::string::npos);
}

TEST(Utility, MoveText)
{
  struct
  {
    uint32_t move;
    const char *text;
  } cases[] = {
      {0, "NULL"},
      {FlagOO | (E1 << 6) | G1, "e1g1"},
      {FlagOO | (E8 << 6) | C8, "e8c8"},
      {FlagPromQ | (D7 << 6) | E8, "d7e8q"},
      {FlagPromN | (D7 << 6) | E8, "d7e8n"},
      {FlagPromB | (A2 << 6) | A1, "a2a1b"},
      {FlagPromR | (H7 << 6) | H8, "h7h8r"},
      {FlagEP | (E5 << 6) | D6, "e5d6"},
      {(G1 << 6) | F3 | 0x18000, "g1f3"},  // bits above 14 are ignored
  };
  char text[64];
  for (auto c : cases)
    EXPECT_STREQ(Notate(c.move, text), c.text);
}

TEST(Utility, InputPollIsOffWhileSuppressed)
{
  SUPPRESS_INPUT = 1;
  EXPECT_EQ(TryInput(), 0);
  SUPPRESS_INPUT = 0;
}
