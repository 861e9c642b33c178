// Transposition table and PV table.
#pragma once

#include <atomic>
#include <cstdint>

// 16 bytes, four to a 64-byte bucket. The fields overlay two 64-bit words:
// threads share the table without locks and read and write an entry only as
// those two whole words (see LoadHash), so neither word can tear.
typedef struct alignas(16)
{
  union
  {
    struct
    {
      uint32_t hash;  // upper 32 bits of the position key
      uint8_t flags, age, DepthUpper, DepthLower;
      int16_t ValueLower, ValueUpper;
      uint16_t move, rev;
    };
    uint64_t word[2];
  };
} typeHash;
static_assert(sizeof(typeHash) == 16, "transposition entry must be 16 bytes");

typedef struct alignas(16)
{
  union
  {
    struct
    {
      uint64_t hash;
      int32_t Value;
      uint16_t move;
      uint8_t depth, age;
    };
    uint64_t word[2];
  };
} typePVHash;
static_assert(sizeof(typePVHash) == 16, "PV entry must be 16 bytes");
static_assert(std::atomic_ref<uint64_t>::is_always_lock_free, "the tables need lock-free 64-bit words");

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

// Whole-entry access for tables shared by the search threads: each word is
// loaded or stored whole (relaxed). An entry whose two words come from two
// different stores can pair a tag with a foreign bound or move; every
// stored move is tested before it is played, so that costs nothing worse
// than a poor bound now and then.
template <typename E> inline E LoadEntry(const E *slot)
{
  E e;
  for (int i = 0; i < 2; i++)
    e.word[i] = std::atomic_ref<uint64_t>(const_cast<uint64_t &>(slot->word[i])).load(std::memory_order_relaxed);
  return e;
}
template <typename E> inline void StoreEntry(E *slot, const E &e)
{
  for (int i = 0; i < 2; i++)
    std::atomic_ref<uint64_t>(slot->word[i]).store(e.word[i], std::memory_order_relaxed);
}
inline typeHash LoadHash(const typeHash *slot) { return LoadEntry(slot); }

// A table cutoff refreshes the slot's age, unless another thread has
// rewritten the slot's first word since it was read as e.
inline void RefreshAge(typeHash *slot, const typeHash &e, uint8_t age)
{
  typeHash fresh = e;
  fresh.age = age;
  uint64_t expected = e.word[0];
  std::atomic_ref<uint64_t>(slot->word[0]).compare_exchange_strong(expected, fresh.word[0], std::memory_order_relaxed);
}

int InitHash(int mb);
void HashClear();
void IncrementAge();
void HashLowerNew(uint64_t Z, int move, int depth, int Value);
void HashUpperNew(uint64_t Z, int depth, int Value);
void HashLowerALLNew(uint64_t Z, int move, int depth, int Value);
void HashUpperCUTNew(uint64_t Z, int depth, int Value);
void HashExactNew(uint64_t Z, int move, int depth, int Value, int FLAGS);
