// Pawn hash: pawn-structure and king-shelter results stored under PAWN_HASH.
#pragma once

#include <atomic>
#include <cstdint>

struct TP;

// 32-byte entry: the key word, then three data words holding the fields. In
// a hash slot the key word is the pawn key XOR-ed with the three data words,
// so that a slot whose words come from two different stores fails the check;
// in a reader's copy it is the plain key.
typedef struct
{
  uint64_t PAWN_HASH;
  union
  {
    struct
    {
      uint8_t wPfile_count, bPfile_count;  // files holding a pawn of each side
      uint8_t _pad0[2];
      uint32_t wKdanger, bKdanger;          // shelter danger in the opening half
      uint8_t wPlight, wPdark, bPlight, bPdark;  // weighted pawns by square colour
      uint8_t wPassedFiles, bPassedFiles;   // bit f: a pawn on file f scored as passed
      uint8_t wDrawWeight, bDrawWeight;     // drawishness weights from the pawn files
      uint32_t SCORE;                       // pawn-structure score pair, White's view
    };
    uint64_t data[3];
  };
} typePawnEval;
static_assert(sizeof(typePawnEval) == 32, "pawn-hash entry must be 32 bytes");

// The pawn hash: PawnHashSize records (a power of two), the slot of a pawn
// key is key & (PawnHashSize - 1). Shared by all search threads without
// locks; every word of a slot is loaded and stored whole (relaxed), and a
// reader checks its copy against the key, so a torn or foreign slot reads as
// a miss. Allocated, resized and cleared by start-up and the option handler.
extern typePawnEval *PawnHash;
extern int PawnHashSize;
inline typePawnEval *PawnSlot(uint64_t key) { return PawnHash + (key & (uint64_t)(PawnHashSize - 1)); }

// Copies the slot of `key` into COPY, every word loaded whole since other
// threads may be storing into the slot, and unscrambles the key word.
// Returns whether the copy is key's record (a torn or foreign slot is not).
inline bool ReadPawnSlot(uint64_t key, typePawnEval *COPY)
{
  typePawnEval *slot = PawnSlot(key);
  uint64_t check = std::atomic_ref<uint64_t>(slot->PAWN_HASH).load(std::memory_order_relaxed);
  for (int i = 0; i < 3; i++)
  {
    COPY->data[i] = std::atomic_ref<uint64_t>(slot->data[i]).load(std::memory_order_relaxed);
    check ^= COPY->data[i];
  }
  COPY->PAWN_HASH = check;
  return check == key;
}

// Fills RESULT with the pawn structure, king shelter and pawn counts of the
// position's pawns, kings and castling rights, stores it in the pawn-hash
// slot of DYN->PAWN_HASH (key word XOR-ed with the three data words) and
// leaves RESULT->PAWN_HASH equal to the plain key.
void PawnEval(struct TP *POSITION, typePawnEval *RESULT);

// King-shelter record of a king on one file: the three files of its shelter
// (toward the edge, its own or the next one inward for a rook-file king,
// toward the centre) with their penalties by the relative rank of the own
// shelter pawn and of the enemy storm pawn (0 = no pawn), the penalty by the
// own pawn on the king's long diagonal, and the value that replaces a
// shelter sum of ZERO.
typedef struct
{
  uint64_t EDGE, MIDDLE, CENTER;
  uint8_t ShelterEdge[8], ShelterMiddle[8], ShelterCenter[8];
  uint8_t StormEdge[8], StormMiddle[8], StormCenter[8];
  uint8_t ShelterDiag[8];
  uint8_t ZERO, VALU_ZERO;
} typePAWNptr;
extern typePAWNptr PAWNptr[8];

// Fills PAWNptr; called once at start-up.
void InitPawns();
