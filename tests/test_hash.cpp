// Transposition table and PV table.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <malloc.h>
#include <sys/resource.h>

#include "engine_process.h"
#include "fixtures.h"

namespace
{
constexpr uint64 MB = 1048576;
constexpr uint64 BUCKET = 0x1230;  // index bits of the test keys (a 1 MB table has mask 0xfffc)
constexpr uint32 T = 0x5eed;       // tag of the test key

uint64 Key(uint32 tag, uint64 index = BUCKET) { return (uint64)tag << 32 | index; }
// A key's bucket is four entries: its low bits taken modulo the table size,
// rounded down to the bucket's first entry.
uint64 BucketStart(uint64 Z) { return (Z & (HASH_SIZE - 1)) & ~(uint64)3; }
typeHash *Slot(uint64 Z) { return HashTable + BucketStart(Z); }
typePVHash *PVSlot(uint64 Z) { return PVHashTable + (Z & 0xfffc); }

typeHash Entry(uint32 hash, int flags, int age, int DepthUpper, int DepthLower, int ValueLower, int ValueUpper,
               int move)
{
  typeHash e;
  std::memset(&e, 0, sizeof e);
  e.hash = hash;
  e.flags = (uint8)flags;
  e.age = (uint8)age;
  e.DepthUpper = (uint8)DepthUpper;
  e.DepthLower = (uint8)DepthLower;
  e.ValueLower = (sint16)ValueLower;
  e.ValueUpper = (sint16)ValueUpper;
  e.move = (uint16)move;
  return e;
}
// an entry of the test key T
typeHash E(int flags, int age, int DU, int DL, int VL, int VU, int move)
{
  return Entry(T, flags, age, DU, DL, VL, VU, move);
}
typeHash Cleared() { return Entry(0, 0, 128, 0, 0, 0, 0, 0); }

bool Same(const typeHash &a, const typeHash &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Show(const typeHash &e)
{
  std::ostringstream o;
  o << "{hash " << std::hex << e.hash << std::dec << ", flags " << (int)e.flags << ", age " << (int)e.age
    << ", DU " << (int)e.DepthUpper << ", DL " << (int)e.DepthLower << ", VL " << e.ValueLower << ", VU "
    << e.ValueUpper << ", move " << std::hex << e.move << std::dec << ", rev " << e.rev << "}";
  return o.str();
}
#define EXPECT_ENTRY(actual, expected) \
  EXPECT_TRUE(Same(actual, expected)) << "actual   " << Show(actual) << "\nexpected " << Show(expected)

enum Kind { LOWER, UPPER, LOWER_ALL, UPPER_CUT, EXACT };
const char *const KindName[] = {"HashLowerNew", "HashUpperNew", "HashLowerALLNew", "HashUpperCUTNew",
                                "HashExactNew"};

void Store(Kind k, uint64 Z, int move, int depth, int value)
{
  switch (k)
  {
  case LOWER: HashLowerNew(Z, move, depth, value); break;
  case UPPER: HashUpperNew(Z, depth, value); break;
  case LOWER_ALL: HashLowerALLNew(Z, move, depth, value); break;
  case UPPER_CUT: HashUpperCUTNew(Z, depth, value); break;
  case EXACT: HashExactNew(Z, move, depth, value, FLAG_EXACT); break;
  }
}

// every PV entry zero
bool PVTableCleared()
{
  static const typePVHash zero = {};
  for (int i = 0; i < PV_HASH_SIZE; i++)
    if (std::memcmp(&PVHashTable[i], &zero, sizeof zero))
      return false;
  return true;
}

// every transposition entry cleared (age 128), every PV entry zero
bool AllCleared()
{
  const typeHash c = Cleared();
  for (uint64 i = 0; i < HASH_SIZE; i++)
    if (!Same(HashTable[i], c))
      return false;
  return PVTableCleared();
}

// stores under Z and finds the entries where the bucket rule puts them
void ExpectTableWorks(uint64 Z)
{
  SCOPED_TRACE(::testing::Message() << "key " << std::hex << Z);
  const uint64 index = BucketStart(Z);
  HashLowerNew(Z, 0x1234, 7, 55);
  EXPECT_ENTRY(HashTable[index], Entry((uint32)(Z >> 32), FLAG_LOWER, (int)AGE, 0, 7, 55, 0, 0x1234));
  HashUpperNew(Z, 5, 80);
  EXPECT_ENTRY(HashTable[index], Entry((uint32)(Z >> 32), FLAG_LOWER | FLAG_UPPER, (int)AGE, 5, 7, 55, 80, 0x1234));
  HashExactNew(Z, 0x0567, 9, 60, FLAG_EXACT);
  EXPECT_ENTRY(HashTable[index], Entry((uint32)(Z >> 32), FLAG_EXACT, (int)AGE, 9, 9, 60, 60, 0x0567));
  EXPECT_EQ(PVSlot(Z)->hash, Z);
  EXPECT_EQ(PVSlot(Z)->Value, 60);
}

// The tests run on a 1 MB table and leave the start-up size (32 MB) behind.
class HashTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(InitHash(1), 1); }
  void TearDown() override { InitHash(32); }
};
}  // namespace

// ---- allocation and clearing

using HashSizing = HashTest;

TEST_F(HashSizing, RequestsGiveLargestPowerOfTwoBelow)
{
  struct
  {
    int request, mb;
  } cases[] = {{32, 32}, {1, 1}, {100, 64}, {0, 1}, {-5, 1}, {INT_MIN, 1}, {2, 2}, {3, 2}, {63, 32}, {64, 64}};
  for (auto c : cases)
  {
    SCOPED_TRACE(c.request);
    IncrementAge();
    EXPECT_EQ(InitHash(c.request), c.mb);
    EXPECT_EQ(HASH_SIZE, (uint64)c.mb * 65536);
    EXPECT_EQ(AGE, 0u);
    EXPECT_EQ(FLAG_HASH_INIT, 1);
    EXPECT_EQ((uintptr_t)HashTable % 64, 0u);
    EXPECT_TRUE(AllCleared());
    ExpectTableWorks(Key(0xabcd0001, HASH_SIZE / 2));
    ExpectTableWorks(Key(0xabcd0002, HASH_SIZE - 1));  // the last bucket, from its last entry's bits
  }
  EXPECT_EQ(InitHash(32), 32);
  EXPECT_EQ(HASH_SIZE, 2097152u);
  ExpectTableWorks(Key(0xabcd0003, 2097151));  // bucket 2097148, the last
}

TEST_F(HashSizing, ResizeClearsBothTables)
{
  HashExactNew(Key(T), 0x222, 6, 15, FLAG_EXACT);
  HashLowerNew(Key(T + 1, 0x40), 0x333, 3, 7);
  IncrementAge();
  ASSERT_FALSE(AllCleared());
  EXPECT_EQ(InitHash(2), 2);
  EXPECT_EQ(AGE, 0u);
  EXPECT_TRUE(AllCleared());
}

// The largest requests never crash: the table is capped at 2^32 entries, at
// what a size_t can express and at the machine's memory, and an allocation
// that fails is retried at half the size, so the table comes at the largest
// power of two of megabytes that the room holds (128 MB of 160, 64 of 100,
// 32 of 48), even for the largest request; it is cleared and works, up to
// its last bucket and its highest index bit. Each request runs in a child
// whose address space is limited to `room` beyond its use, so that the
// machine (24 GB) does not have to give its memory and the retries are
// really taken (2^32 entries cannot be had here, and the 16 GB the machine
// would give take seconds to clear even with several threads); the child
// reports the size only when the table it got is sound.
TEST_F(HashSizing, HugeRequestIsCappedAndHalvedUntilItFits)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer allocators end the program when an allocation fails";
#else
  if (UnderEmulator())
    GTEST_SKIP() << "an emulator enforces no address-space limit";
  const uint64 vm = (uint64)MappedBytes(getpid());
  if (!vm)
    GTEST_SKIP() << "no /proc/self/status";
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < vm + 200 * MB)
    GTEST_SKIP() << "address space already limited";
  struct
  {
    int request;
    uint64 room;  // address space left beyond the child's use
    int mb;
  } cases[] = {{65536, 160 * MB, 128}, {INT_MAX, 100 * MB, 64}, {131072, 100 * MB, 64}, {1024, 48 * MB, 32}};
  for (auto c : cases)
  {
    SCOPED_TRACE(c.request);
    const int mb = InLimitedChild(
        (int64_t)c.room,
        [] {
          // a failed allocation must not reserve a further allocator arena
          // (64 MB of address space) behind the room's back
          mallopt(M_ARENA_MAX, 1);
          InitHash(1);
        },
        [&c] {
          // the table is sound: sized, aligned, cleared, and a store into its
          // last bucket, from the last entry's index bits, lands there
          const int got = InitHash(c.request);
          const bool sound = HASH_SIZE == (uint64)got * 65536 && FLAG_HASH_INIT == 1 &&
                             (uintptr_t)HashTable % 64 == 0 && AGE == 0 && AllCleared();
          HashLowerNew(Key(0x80000003, HASH_SIZE - 1), 0x1234, 7, 55);
          const bool last = HashTable[HASH_SIZE - 4].hash == 0x80000003 && HashTable[HASH_SIZE - 4].move == 0x1234;
          return sound && last ? got : 0;
        });
    EXPECT_EQ(mb, c.mb);
  }
#endif
}

using HashClearing = HashTest;

TEST_F(HashClearing, ClearsBothTablesAndTheGeneration)
{
  for (int k = 0; k < 5; k++)
    Store((Kind)k, Key(T + k, 4 * k), 0x100 + k, 3 + k, 10 * k);
  IncrementAge();
  IncrementAge();
  ASSERT_FALSE(AllCleared());
  HashClear();
  EXPECT_EQ(AGE, 0u);
  EXPECT_TRUE(AllCleared());
}

// A table of 128 MB is cleared by two threads (the least that splits it):
// every entry of each thread's part is cleared, whatever the part held
// before.
TEST_F(HashClearing, LargeTableClearedWholeBySeveralThreads)
{
  ASSERT_EQ(InitHash(128), 128);
  EXPECT_TRUE(AllCleared());
  for (int round = 0; round < 2; round++)
  {
    std::memset((void *)HashTable, 0xab, (size_t)HASH_SIZE * sizeof(typeHash));
    std::memset((void *)PVHashTable, 0xcd, sizeof PVHashTable);
    IncrementAge();
    if (round == 0)
      HashClear();
    else
      EXPECT_EQ(InitHash(128), 128);
    EXPECT_EQ(AGE, 0u);
    EXPECT_TRUE(AllCleared()) << "round " << round;
  }
}

TEST_F(HashClearing, FirstStoreIntoABucketTakesItsFirstEntry)
{
  for (int k = 0; k < 5; k++)
  {
    SCOPED_TRACE(KindName[k]);
    // fill a bucket with four keys at a later generation, then clear
    for (int i = 0; i < 4; i++)
      Store(LOWER, Key(T + 10 + i), 0, 1 + i, 0);
    IncrementAge();
    HashClear();
    for (uint64 index : {(uint64)0, BUCKET, HASH_SIZE - 4})
    {
      Store((Kind)k, Key(T, index), 0x111, 4, 9);
      EXPECT_EQ(HashTable[index].hash, T) << index;
      for (int i = 1; i < 4; i++)
      {
        EXPECT_ENTRY(HashTable[index + i], Cleared());
      }
    }
  }
}

// ---- generation

using HashAge = HashTest;

TEST_F(HashAge, IncrementWrapsFrom255To0)
{
  EXPECT_EQ(AGE, 0u);
  for (int i = 1; i <= 255; i++)
  {
    IncrementAge();
    ASSERT_EQ(AGE, (uint64)i);
  }
  IncrementAge();
  EXPECT_EQ(AGE, 0u);
  IncrementAge();
  EXPECT_EQ(AGE, 1u);
}

TEST_F(HashAge, EntryOfGeneration255ScoresOneGenerationOldAfterTheWrap)
{
  for (int i = 0; i < 255; i++)
    IncrementAge();
  HashLowerNew(Key(T), 0x111, 200, 5);  // entry 0, generation 255, deep
  EXPECT_EQ(Slot(Key(T))->age, 255);
  IncrementAge();
  ASSERT_EQ(AGE, 0u);
  for (int i = 1; i < 4; i++)  // fill entries 1 to 3 at generation 0, depth 1
    HashLowerNew(Key(T + i), 0, 1, 0);
  // 1 * 256 + 255 - 200 = 311 beats 255 - 1 = 254
  HashUpperNew(Key(T + 9), 3, 0);
  EXPECT_EQ(Slot(Key(T))[0].hash, T + 9);
  EXPECT_EQ(Slot(Key(T))[0].age, 0);
}

// ---- replacement

// A store that finds no entry of its key to update overwrites the entry with
// the highest ((AGE - age) mod 256) * 256 + 255 - max(DepthLower, DepthUpper),
// the first on ties; every store follows the same rule.
using HashReplacement = HashTest;

TEST_F(HashReplacement, ByAgeThenDepth)
{
  struct
  {
    const char *name;
    int AGE;
    struct
    {
      int age, DL, DU;
    } e[4];
    int victim;
  } cases[] = {
      {"all equal: the first", 10, {{10, 4, 0}, {10, 4, 0}, {10, 4, 0}, {10, 4, 0}}, 0},
      {"cleared entries: the first", 0, {{128, 0, 0}, {128, 0, 0}, {128, 0, 0}, {128, 0, 0}}, 0},
      {"older first, although deepest", 10, {{10, 1, 0}, {9, 60, 0}, {10, 1, 0}, {10, 1, 0}}, 1},
      {"the oldest of several older", 200, {{199, 0, 0}, {72, 9, 0}, {150, 0, 0}, {200, 0, 0}}, 1},
      {"same generation: the shallowest, first on ties", 10, {{10, 5, 0}, {10, 3, 0}, {10, 7, 0}, {10, 3, 0}}, 1},
      {"depth is the larger of the two", 3, {{3, 2, 9}, {3, 5, 5}, {3, 9, 0}, {3, 0, 8}}, 1},
      {"the age difference wraps", 0, {{0, 0, 0}, {0, 0, 0}, {255, 200, 0}, {0, 0, 0}}, 2},
      {"an age ahead of AGE counts as 255 generations old", 5, {{5, 0, 0}, {5, 0, 0}, {5, 0, 0}, {6, 90, 90}}, 3},
      {"a cleared entry goes before all recent ones", 7, {{7, 0, 0}, {6, 0, 0}, {128, 0, 0}, {7, 0, 0}}, 2},
      {"a deep entry of the current generation stays", 4, {{4, 250, 0}, {4, 0, 251}, {4, 249, 0}, {4, 252, 0}}, 2},
  };
  for (int k = 0; k < 5; k++)
    for (const auto &c : cases)
    {
      SCOPED_TRACE(::testing::Message() << KindName[k] << ": " << c.name);
      HashClear();
      AGE = (uint64)c.AGE;
      typeHash *b = Slot(Key(T));
      typeHash before[4];
      for (int i = 0; i < 4; i++)
        b[i] = before[i] = Entry(T + 1 + i, FLAG_LOWER | FLAG_UPPER, c.e[i].age, c.e[i].DU, c.e[i].DL, 1, 2, 3);
      Store((Kind)k, Key(T + 99), 0x111, 6, 9);
      for (int i = 0; i < 4; i++)
        if (i == c.victim)
        {
          EXPECT_EQ(b[i].hash, T + 99u);
          EXPECT_EQ(b[i].age, c.AGE);
        }
        else
        {
          EXPECT_ENTRY(b[i], before[i]);
        }
    }
}

// ---- the five stores

// Entry 0 of the bucket holds `before` (of the key); after the store either
// entry 0 was updated or a new entry was written into entry 1 (the victim,
// since entries 1 to 3 are cleared). Stores run at generation 7, the entry
// was stored at generation 3.
using HashStores = HashTest;

TEST_F(HashStores, UpdateOrWriteNew)
{
  const int NEW = 1, UPD = 0;
  struct
  {
    const char *name;
    typeHash before;
    Kind kind;
    int move, depth, value;
    int where;
    typeHash after;
  } cases[] = {
      // HashLowerNew: not exact and depth >= DepthLower; sets 1, clears 8
      {"lower over a shallower lower", E(1, 3, 0, 5, 10, 0, 0x111), LOWER, 0x222, 6, 20, UPD, E(1, 7, 0, 6, 20, 0, 0x222)},
      {"lower over an equally deep lower", E(1, 3, 0, 5, 10, 0, 0x111), LOWER, 0x222, 5, 20, UPD, E(1, 7, 0, 5, 20, 0, 0x222)},
      {"lower next to a deeper lower", E(1, 3, 0, 5, 10, 0, 0x111), LOWER, 0x222, 4, 20, NEW, E(1, 7, 0, 4, 20, 0, 0x222)},
      {"lower clears the all mark", E(9, 3, 0, 5, 10, 0, 0x111), LOWER, 0x222, 5, 20, UPD, E(1, 7, 0, 5, 20, 0, 0x222)},
      {"lower joins an upper bound", E(2, 3, 8, 0, 0, -30, 0), LOWER, 0x222, 3, 20, UPD, E(3, 7, 8, 3, 20, -30, 0x222)},
      {"lower keeps the cut mark of the upper", E(6, 3, 8, 0, 0, -30, 0), LOWER, 0x222, 3, 20, UPD, E(7, 7, 8, 3, 20, -30, 0x222)},
      {"lower next to a shallower exact entry", E(16, 3, 4, 4, 15, 15, 0x111), LOWER, 0x222, 9, 20, NEW, E(1, 7, 0, 9, 20, 0, 0x222)},
      {"lower next to a deeper exact entry", E(16, 3, 9, 9, 15, 15, 0x111), LOWER, 0x222, 5, 20, NEW, E(1, 7, 0, 5, 20, 0, 0x222)},
      {"lower truncates move and value", E(1, 3, 0, 1, 0, 0, 0), LOWER, 0xffff, 2, 40000, UPD, E(1, 7, 0, 2, -25536, 0, 0x7fff)},
      {"new lower truncates move and value", E(1, 3, 0, 9, 0, 0, 0), LOWER, 0xffff, 2, -40000, NEW, E(1, 7, 0, 2, 25536, 0, 0x7fff)},
      // HashUpperNew: not exact and depth >= DepthUpper; sets 2, clears 4; no move
      {"upper over a shallower upper", E(2, 3, 5, 0, 0, 10, 0), UPPER, 0x222, 6, 20, UPD, E(2, 7, 6, 0, 0, 20, 0)},
      {"upper over an equally deep upper", E(2, 3, 5, 0, 0, 10, 0), UPPER, 0x222, 5, 20, UPD, E(2, 7, 5, 0, 0, 20, 0)},
      {"upper next to a deeper upper", E(2, 3, 5, 0, 0, 10, 0), UPPER, 0x222, 4, 20, NEW, E(2, 7, 4, 0, 0, 20, 0)},
      {"upper clears the cut mark", E(6, 3, 5, 0, 0, 10, 0), UPPER, 0x222, 5, 20, UPD, E(2, 7, 5, 0, 0, 20, 0)},
      {"upper joins a lower bound and keeps its move", E(9, 3, 0, 8, 30, 0, 0x111), UPPER, 0x222, 3, -20, UPD, E(11, 7, 3, 8, 30, -20, 0x111)},
      {"upper next to an exact entry", E(16, 3, 4, 4, 15, 15, 0x111), UPPER, 0x222, 9, 20, NEW, E(2, 7, 9, 0, 0, 20, 0)},
      // HashLowerALLNew: (DepthLower 0 or flag 8) and depth >= DepthLower; sets 1 and 8
      {"all-lower over an all-lower", E(9, 3, 0, 5, 10, 0, 0x111), LOWER_ALL, 0x222, 5, 20, UPD, E(9, 7, 0, 5, 20, 0, 0x222)},
      {"all-lower next to a deeper all-lower", E(9, 3, 0, 5, 10, 0, 0x111), LOWER_ALL, 0x222, 4, 20, NEW, E(9, 7, 0, 4, 20, 0, 0x222)},
      {"all-lower never over an unmarked lower", E(1, 3, 0, 5, 10, 0, 0x111), LOWER_ALL, 0x222, 9, 20, NEW, E(9, 7, 0, 9, 20, 0, 0x222)},
      {"all-lower over an unmarked lower of depth 0", E(1, 3, 0, 0, 10, 0, 0x111), LOWER_ALL, 0x222, 2, 20, UPD, E(9, 7, 0, 2, 20, 0, 0x222)},
      {"all-lower joins an upper bound", E(2, 3, 8, 0, 0, -30, 0), LOWER_ALL, 0x222, 3, 20, UPD, E(11, 7, 8, 3, 20, -30, 0x222)},
      {"all-lower next to an exact entry", E(16, 3, 4, 4, 15, 15, 0x111), LOWER_ALL, 0x222, 9, 20, NEW, E(9, 7, 0, 9, 20, 0, 0x222)},
      // HashUpperCUTNew: (DepthUpper 0 or flag 4) and depth >= DepthUpper; sets 2 and 4
      {"cut-upper over a cut-upper", E(6, 3, 5, 0, 0, 10, 0), UPPER_CUT, 0x222, 5, 20, UPD, E(6, 7, 5, 0, 0, 20, 0)},
      {"cut-upper next to a deeper cut-upper", E(6, 3, 5, 0, 0, 10, 0), UPPER_CUT, 0x222, 4, 20, NEW, E(6, 7, 4, 0, 0, 20, 0)},
      {"cut-upper never over an unmarked upper", E(2, 3, 5, 0, 0, 10, 0), UPPER_CUT, 0x222, 9, 20, NEW, E(6, 7, 9, 0, 0, 20, 0)},
      {"cut-upper over an unmarked upper of depth 0", E(2, 3, 0, 0, 0, 10, 0), UPPER_CUT, 0x222, 2, 20, UPD, E(6, 7, 2, 0, 0, 20, 0)},
      {"cut-upper joins a lower bound", E(1, 3, 0, 8, 30, 0, 0x111), UPPER_CUT, 0x222, 3, -20, UPD, E(7, 7, 3, 8, 30, -20, 0x111)},
      {"cut-upper next to an exact entry", E(16, 3, 4, 4, 15, 15, 0x111), UPPER_CUT, 0x222, 9, 20, NEW, E(6, 7, 9, 0, 0, 20, 0)},
      // HashExactNew: depth >= max(DepthLower, DepthUpper); both bounds, flags 16
      {"exact over a shallower bound pair", E(3, 3, 5, 6, 10, 20, 0x111), EXACT, 0x222, 6, 15, UPD, E(16, 7, 6, 6, 15, 15, 0x222)},
      {"exact over an equally deep exact entry", E(16, 3, 6, 6, 10, 10, 0x111), EXACT, 0x8222, 6, 15, UPD, E(16, 7, 6, 6, 15, 15, 0x222)},
      {"exact next to a deeper lower", E(1, 3, 0, 9, 10, 0, 0x111), EXACT, 0x222, 8, 15, NEW, E(16, 7, 8, 8, 15, 15, 0x222)},
      {"exact next to a deeper upper", E(2, 3, 9, 0, 0, 10, 0), EXACT, 0x222, 8, 15, NEW, E(16, 7, 8, 8, 15, 15, 0x222)},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << KindName[c.kind] << ": " << c.name);
    HashClear();
    AGE = 7;
    typeHash *b = Slot(Key(T));
    b[0] = c.before;
    Store(c.kind, Key(T), c.move, c.depth, c.value);
    EXPECT_ENTRY(b[c.where], c.after);
    if (c.where == NEW)
    {
      EXPECT_ENTRY(b[0], c.before);
    }
    for (int i = c.where + 1; i < 4; i++)
    {
      EXPECT_ENTRY(b[i], Cleared());
    }
  }
}

// The stores skip entries of other keys and entries of the key they may not
// update, and update the first one they may.
TEST_F(HashStores, UpdateTheFirstQualifyingEntryOfTheKey)
{
  for (int k = 0; k < 5; k++)
  {
    SCOPED_TRACE(KindName[k]);
    HashClear();
    AGE = 2;
    typeHash *b = Slot(Key(T));
    // another key, then an entry of the key too deep for every store, then
    // two shallow entries of the key with both bounds marked
    b[0] = Entry(T + 1, FLAG_LOWER, 2, 0, 1, 0, 0, 0);
    b[1] = E(FLAG_LOWER | FLAG_UPPER | FLAG_ALL | FLAG_CUT, 2, 50, 50, 0, 0, 0x111);
    b[2] = E(FLAG_LOWER | FLAG_UPPER | FLAG_ALL | FLAG_CUT, 2, 1, 1, 0, 0, 0x111);
    b[3] = E(FLAG_LOWER | FLAG_UPPER | FLAG_ALL | FLAG_CUT, 2, 1, 1, 0, 0, 0x111);
    const typeHash before[4] = {b[0], b[1], b[2], b[3]};
    Store((Kind)k, Key(T), 0x222, 6, 33);
    EXPECT_ENTRY(b[0], before[0]);
    EXPECT_ENTRY(b[1], before[1]);
    EXPECT_FALSE(Same(b[2], before[2]));
    if (k == EXACT)  // the later entry of the key, not deeper, is wiped
    {
      EXPECT_ENTRY(b[3], Entry(0, 0, (2 - 128) & 255, 0, 0, 0, 0, 0));
    }
    else
    {
      EXPECT_ENTRY(b[3], before[3]);
    }
  }
}

// ---- the exact store's edge cases

using HashExact = HashTest;

TEST_F(HashExact, WipesTheLaterEntryOfTheSameKey)
{
  for (int i = 0; i < 5; i++)
    IncrementAge();
  const uint64 Z = Key(T);
  typeHash *b = Slot(Z);
  HashExactNew(Z, 0x111, 10, 40, FLAG_EXACT);
  // a lower bound next to the deeper exact entry goes into a second entry
  HashLowerNew(Z, 0x222, 5, 50);
  EXPECT_ENTRY(b[0], E(16, 5, 10, 10, 40, 40, 0x111));
  EXPECT_ENTRY(b[1], E(1, 5, 0, 5, 50, 0, 0x222));
  // a deeper exact result updates the first and wipes the second
  HashExactNew(Z, 0x333, 12, 45, FLAG_EXACT);
  EXPECT_ENTRY(b[0], E(16, 5, 12, 12, 45, 45, 0x333));
  EXPECT_ENTRY(b[1], Entry(0, 0, 133, 0, 0, 0, 0, 0));  // age (5 - 128) mod 256
  // the wiped entry scores 128 generations old: the cleared entries (128
  // generations old at generation 0, 133 now) go first, then the wiped one,
  // before the deep entry of the current generation
  HashUpperNew(Key(T + 1), 3, 7);
  HashUpperNew(Key(T + 2), 3, 7);
  HashUpperNew(Key(T + 3), 3, 7);
  EXPECT_EQ(b[2].hash, T + 1);
  EXPECT_EQ(b[3].hash, T + 2);
  EXPECT_EQ(b[1].hash, T + 3);
  EXPECT_EQ(b[0].hash, T);
}

TEST_F(HashExact, KeepsLaterDeeperEntriesAndOtherKeys)
{
  AGE = 4;
  typeHash *b = Slot(Key(T));
  b[0] = Entry(T + 1, FLAG_LOWER, 4, 0, 3, 0, 0, 0);  // another key
  b[1] = E(FLAG_LOWER, 4, 0, 4, 10, 0, 0x111);        // qualifies
  b[2] = E(FLAG_UPPER, 4, 12, 0, 0, 10, 0);           // later but deeper: kept
  b[3] = E(FLAG_LOWER, 4, 0, 8, 10, 0, 0x111);        // later, as deep: wiped
  const typeHash keep0 = b[0], keep2 = b[2];
  HashExactNew(Key(T), 0x222, 8, 15, FLAG_EXACT);
  EXPECT_ENTRY(b[0], keep0);
  EXPECT_ENTRY(b[1], E(16, 4, 8, 8, 15, 15, 0x222));
  EXPECT_ENTRY(b[2], keep2);
  EXPECT_ENTRY(b[3], Entry(0, 0, 132, 0, 0, 0, 0, 0));
}

TEST_F(HashExact, LowerNextToADeeperExactEntryWritesASecondEntry)
{
  const uint64 Z = Key(T);
  HashExactNew(Z, 0x111, 9, 25, FLAG_EXACT);
  HashLowerNew(Z, 0x222, 12, 60);  // deeper, but exact entries are never updated by a bound
  HashLowerNew(Z, 0x333, 4, 30);   // shallower than the new lower entry: a third entry
  typeHash *b = Slot(Z);
  EXPECT_ENTRY(b[0], E(16, 0, 9, 9, 25, 25, 0x111));
  EXPECT_ENTRY(b[1], E(1, 0, 0, 12, 60, 0, 0x222));
  EXPECT_ENTRY(b[2], E(1, 0, 0, 4, 30, 0, 0x333));
}

// ---- PV table

using HashPV = HashTest;

TEST_F(HashPV, ExactStoreWritesThePVEntryUnderTheWholeKey)
{
  AGE = 9;
  const uint64 Z = Key(0xfeedbeef, 0x4567);  // low two bits set: bucket 0x4564
  HashExactNew(Z, 0x8123, 11, -321, FLAG_EXACT);
  typePVHash *p = PVHashTable + 0x4564;
  EXPECT_EQ(p->hash, Z);
  EXPECT_EQ(p->Value, -321);
  EXPECT_EQ(p->move, 0x123);
  EXPECT_EQ(p->depth, 11);
  EXPECT_EQ(p->age, 9);
  // the same key again: updated in place whatever the depth
  AGE = 10;
  HashExactNew(Z, 0x456, 3, 77, FLAG_EXACT);
  EXPECT_EQ(p->hash, Z);
  EXPECT_EQ(p->Value, 77);
  EXPECT_EQ(p->move, 0x456);
  EXPECT_EQ(p->depth, 3);
  EXPECT_EQ(p->age, 10);
  EXPECT_EQ(p[1].hash, 0u);
  // a key with the same upper half and bucket but other bits is another entry
  const uint64 Z2 = Z ^ 0x10000;
  HashExactNew(Z2, 0x789, 5, 1, FLAG_EXACT);
  EXPECT_EQ(p->hash, Z);
  EXPECT_EQ(p[1].hash, Z2);
  EXPECT_EQ(p[1].Value, 1);
  // the values keep their full width in the PV table
  HashExactNew(Z2, 0x789, 5, 100000, FLAG_EXACT);
  EXPECT_EQ(p[1].Value, 100000);
}

TEST_F(HashPV, VictimIsTheOldestThenTheShallowest)
{
  struct
  {
    const char *name;
    int AGE;
    struct
    {
      int age, depth;
    } e[4];
    int victim;
  } cases[] = {
      {"all equal: the first", 6, {{6, 3}, {6, 3}, {6, 3}, {6, 3}}, 0},
      {"the shallowest, first on ties", 6, {{6, 5}, {6, 2}, {6, 8}, {6, 2}}, 1},
      {"older first, although deepest", 6, {{6, 1}, {6, 1}, {5, 90}, {6, 1}}, 2},
      {"the age difference wraps", 0, {{0, 0}, {0, 0}, {0, 0}, {255, 200}}, 3},
      {"cleared entries go first at generation 0", 0, {{0, 4}, {0, 0}, {0, 4}, {0, 4}}, 1},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    HashClear();
    AGE = (uint64)c.AGE;
    typePVHash *p = PVSlot(Key(T));
    for (int i = 0; i < 4; i++)
    {
      p[i].hash = Key(T + 1 + i);
      p[i].Value = i;
      p[i].move = 0;
      p[i].depth = (uint8)c.e[i].depth;
      p[i].age = (uint8)c.e[i].age;
    }
    HashExactNew(Key(T), 0x111, 7, 42, FLAG_EXACT);
    for (int i = 0; i < 4; i++)
      if (i == c.victim)
      {
        EXPECT_EQ(p[i].hash, Key(T));
        EXPECT_EQ(p[i].Value, 42);
        EXPECT_EQ(p[i].depth, 7);
        EXPECT_EQ(p[i].age, c.AGE);
      }
      else
      {
        EXPECT_EQ(p[i].hash, Key(T + 1 + i)) << i;
        EXPECT_EQ(p[i].depth, c.e[i].depth) << i;
      }
  }
}

// The four bound stores share one bucket; the PV table, cleared by the
// fixture's resize, stays clear in every entry.
TEST_F(HashPV, BoundStoresDoNotTouchThePVTable)
{
  for (int k = 0; k < 4; k++)
    Store((Kind)k, Key(T + k), 0x111, 5, 5);
  EXPECT_TRUE(PVTableCleared());
}
