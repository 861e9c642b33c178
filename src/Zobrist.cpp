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

inline int Deeper(const typeHash *e) { return e->DepthLower > e->DepthUpper ? e->DepthLower : e->DepthUpper; }
inline unsigned Age() { return (unsigned)(AGE & 255); }

// the entry of the bucket to overwrite: the oldest, then the shallowest,
// the first of the four on ties
typeHash *Victim(typeHash *b)
{
  typeHash *victim = b;
  int best = -1;
  for (int i = 0; i < 4; i++)
  {
    const int score = (int)((Age() - b[i].age) & 255) * 256 + 255 - Deeper(b + i);
    if (score > best)
      best = score, victim = b + i;
  }
  return victim;
}

typePVHash *PVVictim(typePVHash *b)
{
  typePVHash *victim = b;
  int best = -1;
  for (int i = 0; i < 4; i++)
  {
    const int score = (int)((Age() - b[i].age) & 255) * 256 + 255 - b[i].depth;
    if (score > best)
      best = score, victim = b + i;
  }
  return victim;
}

// a new entry holding only a lower bound, or only an upper bound
void NewLower(typeHash *e, uint64_t Z, int move, int depth, int Value, uint8_t flags)
{
  e->hash = HashTag(Z);
  e->flags = flags;
  e->age = (uint8_t)Age();
  e->DepthUpper = 0;
  e->DepthLower = (uint8_t)depth;
  e->ValueLower = (int16_t)Value;
  e->ValueUpper = 0;
  e->move = (uint16_t)(move & 0x7fff);
  e->rev = 0;
}

void NewUpper(typeHash *e, uint64_t Z, int depth, int Value, uint8_t flags)
{
  e->hash = HashTag(Z);
  e->flags = flags;
  e->age = (uint8_t)Age();
  e->DepthUpper = (uint8_t)depth;
  e->DepthLower = 0;
  e->ValueLower = 0;
  e->ValueUpper = (int16_t)Value;
  e->move = 0;
  e->rev = 0;
}

void UpdateLower(typeHash *e, int move, int depth, int Value, uint8_t set, uint8_t clear)
{
  e->DepthLower = (uint8_t)depth;
  e->move = (uint16_t)(move & 0x7fff);
  e->ValueLower = (int16_t)Value;
  e->age = (uint8_t)Age();
  e->flags = (uint8_t)((e->flags | set) & ~clear);
}

void UpdateUpper(typeHash *e, int depth, int Value, uint8_t set, uint8_t clear)
{
  e->DepthUpper = (uint8_t)depth;
  e->ValueUpper = (int16_t)Value;
  e->age = (uint8_t)Age();
  e->flags = (uint8_t)((e->flags | set) & ~clear);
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

void HashClear()
{
  typeHash cleared;
  memset(&cleared, 0, sizeof(cleared));
  cleared.age = CLEARED_AGE;
  for (uint64_t i = 0; i < HASH_SIZE; i++)
    HashTable[i] = cleared;
  memset(PVHashTable, 0, sizeof(PVHashTable));
  AGE = 0;
}

void IncrementAge() { AGE = (AGE + 1) & 255; }

void HashLowerNew(uint64_t Z, int move, int depth, int Value)
{
  typeHash *b = HashBucket(Z);
  const uint32_t tag = HashTag(Z);
  for (int i = 0; i < 4; i++)
    if (b[i].hash == tag && !(b[i].flags & FLAG_EXACT) && depth >= b[i].DepthLower)
    {
      UpdateLower(b + i, move, depth, Value, FLAG_LOWER, FLAG_ALL);
      return;
    }
  NewLower(Victim(b), Z, move, depth, Value, FLAG_LOWER);
}

void HashUpperNew(uint64_t Z, int depth, int Value)
{
  typeHash *b = HashBucket(Z);
  const uint32_t tag = HashTag(Z);
  for (int i = 0; i < 4; i++)
    if (b[i].hash == tag && !(b[i].flags & FLAG_EXACT) && depth >= b[i].DepthUpper)
    {
      UpdateUpper(b + i, depth, Value, FLAG_UPPER, FLAG_CUT);
      return;
    }
  NewUpper(Victim(b), Z, depth, Value, FLAG_UPPER);
}

void HashLowerALLNew(uint64_t Z, int move, int depth, int Value)
{
  typeHash *b = HashBucket(Z);
  const uint32_t tag = HashTag(Z);
  for (int i = 0; i < 4; i++)
    if (b[i].hash == tag && (b[i].DepthLower == 0 || (b[i].flags & FLAG_ALL)) && depth >= b[i].DepthLower)
    {
      UpdateLower(b + i, move, depth, Value, FLAG_LOWER | FLAG_ALL, 0);
      return;
    }
  NewLower(Victim(b), Z, move, depth, Value, FLAG_LOWER | FLAG_ALL);
}

void HashUpperCUTNew(uint64_t Z, int depth, int Value)
{
  typeHash *b = HashBucket(Z);
  const uint32_t tag = HashTag(Z);
  for (int i = 0; i < 4; i++)
    if (b[i].hash == tag && (b[i].DepthUpper == 0 || (b[i].flags & FLAG_CUT)) && depth >= b[i].DepthUpper)
    {
      UpdateUpper(b + i, depth, Value, FLAG_UPPER | FLAG_CUT, 0);
      return;
    }
  NewUpper(Victim(b), Z, depth, Value, FLAG_UPPER | FLAG_CUT);
}

void HashExactNew(uint64_t Z, int move, int depth, int Value, int FLAGS)
{
  // 1. the PV table, under the whole key
  typePVHash *pb = PVBucket(Z), *pv = nullptr;
  for (int i = 0; i < 4 && !pv; i++)
    if (pb[i].hash == Z)
      pv = pb + i;
  if (!pv)
  {
    pv = PVVictim(pb);
    pv->hash = Z;
  }
  pv->Value = Value;
  pv->move = (uint16_t)(move & 0x7fff);
  pv->depth = (uint8_t)depth;
  pv->age = (uint8_t)Age();

  // 2. the first entry of the key not deeper than the new one; the later
  // entries of the key that are not deeper are wiped and become next victims
  typeHash *b = HashBucket(Z), *e = nullptr;
  const uint32_t tag = HashTag(Z);
  int i = 0;
  for (; i < 4; i++)
    if (b[i].hash == tag && depth >= Deeper(b + i))
    {
      e = b + i;
      break;
    }
  if (e)
  {
    for (int j = i + 1; j < 4; j++)
      if (b[j].hash == tag && Deeper(b + j) <= depth)
      {
        memset((void *)(b + j), 0, sizeof(typeHash));
        b[j].age = (uint8_t)((Age() - 128) & 255);
      }
  }
  else
  {
    // 3. no entry of the key qualified: the victim
    e = Victim(b);
    e->hash = tag;
    e->rev = 0;
  }
  e->DepthLower = e->DepthUpper = (uint8_t)depth;
  e->ValueLower = e->ValueUpper = (int16_t)Value;
  e->move = (uint16_t)(move & 0x7fff);
  e->flags = (uint8_t)FLAGS;
  e->age = (uint8_t)Age();
}
