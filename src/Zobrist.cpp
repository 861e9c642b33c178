// Transposition table and PV table.
#include "Quindalor.h"

#include <cstdlib>
#include <cstring>

typeHash *HashTable = nullptr;
uint64_t HASH_SIZE = 0, HashMask = 0, AGE = 0;
unsigned char FLAG_HASH_INIT = 0;
typePVHash PVHashTable[PV_HASH_SIZE];

namespace
{
constexpr uint64_t MB = 1048576;
constexpr uint64_t MAX_ENTRIES = (uint64_t)1 << 32;  // 64 GB
constexpr uint8_t CLEARED_AGE = 128;

inline int Deeper(const typeHash &e) { return e.DepthLower > e.DepthUpper ? e.DepthLower : e.DepthUpper; }
inline unsigned Age() { return (unsigned)(AGE & 255); }

// Other threads store into the same buckets: a store reads the bucket's
// four entries once, decides on the copies and writes back whole entries.
struct Bucket
{
  typeHash *slot;
  typeHash e[4];
};

inline Bucket ReadBucket(uint64_t Z)
{
  Bucket b;
  b.slot = HashBucket(Z);
  for (int i = 0; i < 4; i++)
    b.e[i] = LoadHash(b.slot + i);
  return b;
}

// the entry of the bucket to overwrite: the oldest, then the shallowest,
// the first of the four on ties
int Victim(const typeHash *e)
{
  int victim = 0, best = -1;
  for (int i = 0; i < 4; i++)
  {
    const int score = (int)((Age() - e[i].age) & 255) * 256 + 255 - Deeper(e[i]);
    if (score > best)
      best = score, victim = i;
  }
  return victim;
}

int PVVictim(const typePVHash *e)
{
  int victim = 0, best = -1;
  for (int i = 0; i < 4; i++)
  {
    const int score = (int)((Age() - e[i].age) & 255) * 256 + 255 - e[i].depth;
    if (score > best)
      best = score, victim = i;
  }
  return victim;
}

// a new entry holding only a lower bound, or only an upper bound
typeHash NewLower(uint64_t Z, int move, int depth, int Value, uint8_t flags)
{
  typeHash e;
  e.hash = HashTag(Z);
  e.flags = flags;
  e.age = (uint8_t)Age();
  e.DepthUpper = 0;
  e.DepthLower = (uint8_t)depth;
  e.ValueLower = (int16_t)Value;
  e.ValueUpper = 0;
  e.move = (uint16_t)(move & 0x7fff);
  e.rev = 0;
  return e;
}

typeHash NewUpper(uint64_t Z, int depth, int Value, uint8_t flags)
{
  typeHash e;
  e.hash = HashTag(Z);
  e.flags = flags;
  e.age = (uint8_t)Age();
  e.DepthUpper = (uint8_t)depth;
  e.DepthLower = 0;
  e.ValueLower = 0;
  e.ValueUpper = (int16_t)Value;
  e.move = 0;
  e.rev = 0;
  return e;
}

typeHash UpdateLower(typeHash e, int move, int depth, int Value, uint8_t set, uint8_t clear)
{
  e.DepthLower = (uint8_t)depth;
  e.move = (uint16_t)(move & 0x7fff);
  e.ValueLower = (int16_t)Value;
  e.age = (uint8_t)Age();
  e.flags = (uint8_t)((e.flags | set) & ~clear);
  return e;
}

typeHash UpdateUpper(typeHash e, int depth, int Value, uint8_t set, uint8_t clear)
{
  e.DepthUpper = (uint8_t)depth;
  e.ValueUpper = (int16_t)Value;
  e.age = (uint8_t)Age();
  e.flags = (uint8_t)((e.flags | set) & ~clear);
  return e;
}

}  // namespace

int InitHash(int mb)
{
  // 1.
  AGE = 0;
  // 2. the largest power of two of megabytes not above the request (below 1 counts as 1)
  if (mb < 1)
    mb = 1;
  uint64_t bytes = MB << BSR((uint64_t)mb);
  // 3. at most 2^32 entries (64 GB)
  if (bytes / sizeof(typeHash) > MAX_ENTRIES)
    bytes = MAX_ENTRIES * sizeof(typeHash);
  // 4. the old table goes first; what the machine cannot give is halved
  if (FLAG_HASH_INIT)
    free(HashTable);
  void *table;
  bytes = AllocateTable(&table, bytes, MB);
  if (!bytes)
    ERROR_END("transposition table: not even 1 MB could be allocated\n");
  HashTable = (typeHash *)table;
  FLAG_HASH_INIT = 1;
  HASH_SIZE = bytes / sizeof(typeHash);
  HashMask = HASH_SIZE - 4;
  // 5.
  HashClear();
  // 6. the megabytes in use
  return (int)(bytes / MB);
}

// entries begin to end - 1 zero, with the age of a cleared entry
static void ClearEntries(void *table, uint64_t begin, uint64_t end)
{
  typeHash cleared;
  memset(&cleared, 0, sizeof(cleared));
  cleared.age = CLEARED_AGE;
  typeHash *entry = (typeHash *)table;
  for (uint64_t i = begin; i < end; i++)
    entry[i] = cleared;
}

void HashClear()
{
  ForEachRange(HashTable, HASH_SIZE, ClearingThreads(HASH_SIZE * sizeof(typeHash)), ClearEntries);
  memset(PVHashTable, 0, sizeof(PVHashTable));
  AGE = 0;
}

void IncrementAge() { AGE = (AGE + 1) & 255; }

void HashLowerNew(uint64_t Z, int move, int depth, int Value)
{
  Bucket b = ReadBucket(Z);
  const uint32_t tag = HashTag(Z);
  for (int i = 0; i < 4; i++)
    if (b.e[i].hash == tag && !(b.e[i].flags & FLAG_EXACT) && depth >= b.e[i].DepthLower)
    {
      StoreEntry(b.slot + i, UpdateLower(b.e[i], move, depth, Value, FLAG_LOWER, FLAG_ALL));
      return;
    }
  StoreEntry(b.slot + Victim(b.e), NewLower(Z, move, depth, Value, FLAG_LOWER));
}

void HashUpperNew(uint64_t Z, int depth, int Value)
{
  Bucket b = ReadBucket(Z);
  const uint32_t tag = HashTag(Z);
  for (int i = 0; i < 4; i++)
    if (b.e[i].hash == tag && !(b.e[i].flags & FLAG_EXACT) && depth >= b.e[i].DepthUpper)
    {
      StoreEntry(b.slot + i, UpdateUpper(b.e[i], depth, Value, FLAG_UPPER, FLAG_CUT));
      return;
    }
  StoreEntry(b.slot + Victim(b.e), NewUpper(Z, depth, Value, FLAG_UPPER));
}

void HashLowerALLNew(uint64_t Z, int move, int depth, int Value)
{
  Bucket b = ReadBucket(Z);
  const uint32_t tag = HashTag(Z);
  for (int i = 0; i < 4; i++)
    if (b.e[i].hash == tag && (b.e[i].DepthLower == 0 || (b.e[i].flags & FLAG_ALL)) && depth >= b.e[i].DepthLower)
    {
      StoreEntry(b.slot + i, UpdateLower(b.e[i], move, depth, Value, FLAG_LOWER | FLAG_ALL, 0));
      return;
    }
  StoreEntry(b.slot + Victim(b.e), NewLower(Z, move, depth, Value, FLAG_LOWER | FLAG_ALL));
}

void HashUpperCUTNew(uint64_t Z, int depth, int Value)
{
  Bucket b = ReadBucket(Z);
  const uint32_t tag = HashTag(Z);
  for (int i = 0; i < 4; i++)
    if (b.e[i].hash == tag && (b.e[i].DepthUpper == 0 || (b.e[i].flags & FLAG_CUT)) && depth >= b.e[i].DepthUpper)
    {
      StoreEntry(b.slot + i, UpdateUpper(b.e[i], depth, Value, FLAG_UPPER | FLAG_CUT, 0));
      return;
    }
  StoreEntry(b.slot + Victim(b.e), NewUpper(Z, depth, Value, FLAG_UPPER | FLAG_CUT));
}

void HashExactNew(uint64_t Z, int move, int depth, int Value, int FLAGS)
{
  // 1. the PV table, under the whole key
  typePVHash *pb = PVBucket(Z);
  typePVHash pe[4];
  int p = -1;
  for (int i = 0; i < 4; i++)
    pe[i] = LoadEntry(pb + i);
  for (int i = 0; i < 4 && p < 0; i++)
    if (pe[i].hash == Z)
      p = i;
  if (p < 0)
  {
    p = PVVictim(pe);
    pe[p].hash = Z;
  }
  pe[p].Value = Value;
  pe[p].move = (uint16_t)(move & 0x7fff);
  pe[p].depth = (uint8_t)depth;
  pe[p].age = (uint8_t)Age();
  StoreEntry(pb + p, pe[p]);

  // 2. the first entry of the key not deeper than the new one; the later
  // entries of the key that are not deeper are wiped and become next victims
  Bucket b = ReadBucket(Z);
  const uint32_t tag = HashTag(Z);
  int i = 0;
  for (; i < 4; i++)
    if (b.e[i].hash == tag && depth >= Deeper(b.e[i]))
      break;
  if (i < 4)
  {
    for (int j = i + 1; j < 4; j++)
      if (b.e[j].hash == tag && Deeper(b.e[j]) <= depth)
      {
        typeHash wiped;
        memset((void *)&wiped, 0, sizeof(typeHash));
        wiped.age = (uint8_t)((Age() - 128) & 255);
        StoreEntry(b.slot + j, wiped);
      }
  }
  else
  {
    // 3. no entry of the key qualified: the victim
    i = Victim(b.e);
    b.e[i].hash = tag;
    b.e[i].rev = 0;
  }
  typeHash &e = b.e[i];
  e.DepthLower = e.DepthUpper = (uint8_t)depth;
  e.ValueLower = e.ValueUpper = (int16_t)Value;
  e.move = (uint16_t)(move & 0x7fff);
  e.flags = (uint8_t)FLAGS;
  e.age = (uint8_t)Age();
  StoreEntry(b.slot + i, e);
}
