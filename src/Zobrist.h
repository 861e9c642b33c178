// Transposition table and PV table.
#pragma once

#include <cstdint>

// 16 bytes, four to a 64-byte bucket
typedef struct
{
  uint32_t hash;  // upper 32 bits of the position key
  uint8_t flags, age, DepthUpper, DepthLower;
  int16_t ValueLower, ValueUpper;
  uint16_t move, rev;
} typeHash;
static_assert(sizeof(typeHash) == 16, "transposition entry must be 16 bytes");

typedef struct
{
  uint64_t hash;
  int32_t Value;
  uint16_t move;
  uint8_t depth, age;
} typePVHash;
static_assert(sizeof(typePVHash) == 16, "PV entry must be 16 bytes");

// entry flags
#define FLAG_LOWER 1
#define FLAG_UPPER 2
#define FLAG_CUT 4    // upper bound stored by a cut node
#define FLAG_ALL 8    // lower bound stored by an all node
#define FLAG_EXACT 16

#define PV_HASH_SIZE 65536

extern typeHash *HashTable;
extern uint64_t HASH_SIZE, HashMask, AGE;
extern unsigned char FLAG_HASH_INIT;
extern typePVHash PVHashTable[PV_HASH_SIZE];

// The four entries of a key's bucket. The mask is applied in 64 bits, so that
// every index bit up to bit 31 counts; the result is below HASH_SIZE, so it
// fits a size_t also where size_t has 32 bits (the table is smaller there).
inline typeHash *HashBucket(uint64_t key) { return HashTable + (size_t)(key & HashMask); }
inline uint32_t HashTag(uint64_t key) { return (uint32_t)(key >> 32); }
inline typePVHash *PVBucket(uint64_t key) { return PVHashTable + (size_t)(key & 0xfffc); }

int InitHash(int mb);
void HashClear();
void IncrementAge();
void HashLowerNew(uint64_t Z, int move, int depth, int Value);
void HashUpperNew(uint64_t Z, int depth, int Value);
void HashLowerALLNew(uint64_t Z, int move, int depth, int Value);
void HashUpperCUTNew(uint64_t Z, int depth, int Value);
void HashExactNew(uint64_t Z, int move, int depth, int Value, int FLAGS);
