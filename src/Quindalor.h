// Shared records, constants and declarations of the whole engine.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <pthread.h>

typedef uint64_t uint64;
typedef int64_t sint64;
typedef uint32_t uint32;
typedef int32_t sint32;
typedef uint16_t uint16;
typedef int16_t sint16;
typedef uint8_t uint8;
typedef int8_t sint8;

#define ENGINE_NAME "Talvorn"
#define ENGINE_VERSION "2b-Lean"

// Squares, files and ranks.
enum
{
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8
};
enum { FA, FB, FC, FD, FE, FF, FG, FH };
enum { R1, R2, R3, R4, R5, R6, R7, R8 };

#define FILE(s) ((s) & 7)
#define RANK(s) ((s) >> 3)

// Piece codes. A bishop's code records the colour of its square.
enum
{
  wEnumOcc = 0, wEnumP = 1, wEnumN = 2, wEnumK = 3,
  wEnumBL = 4, wEnumBD = 5, wEnumR = 6, wEnumQ = 7,
  bEnumOcc = 8, bEnumP = 9, bEnumN = 10, bEnumK = 11,
  bEnumBL = 12, bEnumBD = 13, bEnumR = 14, bEnumQ = 15
};

// Castling rights and the combinations the castling table uses.
enum
{
  ooK = 1, ooQ = 2, ook = 4, ooq = 8,
  KQ = 3, KQk = 7, KQq = 11, kq = 12, Kkq = 13, Qkq = 14, KQkq = 15
};

// Move code fields.
#define TO(m) ((m) & 077)
#define FROM(m) (((m) >> 6) & 077)
#define MOVE_KIND(m) ((m) & 070000)
#define FlagOO 010000
#define FlagEP 030000
#define FlagPromN 040000
#define FlagPromB 050000
#define FlagPromR 060000
#define FlagPromQ 070000
#define MOVE_IS_PROMOTION(m) (((m) & 070000) >= 040000)

// Scores.
#define VALUE_MATE 30000
#define VALUE_MATE_BOUND 25000
#define VALUE_NONE (-32750)

#define MAX_PLY_STACK 1024

struct SPLITPUNKT;

// The part of a position that changes with every move; one record per ply.
// Explicit padding keeps every 64-bit field on an 8-byte boundary, so the
// layout is the same in the 32-bit and 64-bit builds.
typedef struct
{
  uint64 HASH, PAWN_HASH;
  uint32 material, STATIC;
  uint8 oo, reversible, ep, cp;
  uint8 _pad0[4];
  uint64 wAtt, bAtt, wXray, bXray;
  sint32 Value, PositionalValue;
  uint16 killer1, killer2, move;
  uint8 exact, lazy, SAVED_FLAGS, flags;
  uint8 _pad1[6];
  uint64 wKcheck, bKcheck;
  uint8 _pad2[24];
} typeDYNAMIC;
static_assert(sizeof(typeDYNAMIC) == 128, "per-ply record must be 128 bytes");
// The block from HASH to cp is what making a move carries forward.
#define DYN_CARRIED_BYTES 28

typedef struct TP
{
  uint8 sq[64];
  uint64 bitboard[16];
  // every man, and the rotated copies that the line lookups read in a build
  // without BMI2 (a build with it leaves them 0)
  uint64 OccupiedBW, OccupiedL90, OccupiedL45, OccupiedR45;
  uint8 XRAYw[64], XRAYb[64];
  uint8 wtm, wKsq, bKsq, height;
  typeDYNAMIC *DYN, *DYN_ROOT;
  uint64 STACK[MAX_PLY_STACK];
  uint64 StackHeight;
  // Thread fields. Only the owning thread counts its nodes and hits; thread
  // 0 sums every record's counters for its output, so they are atomics.
  uint64 cpu;
  std::atomic<uint64> nodes;
  std::atomic<uint64> tbhits;
  std::atomic<uint8> stop;  // abandon this record's search; set by other threads
  uint8 used;               // the record is taken (under the global lock)
  pthread_mutex_t padlock;  // stop when halted, child_count and children
  std::atomic<sint32> child_count;  // copies still working at this record's split point
  struct TP *parent;        // the record whose split point this copy works for
  struct TP *children[4];   // per thread: its copy at this record's split point
  SPLITPUNKT *SplitPoint;   // the split point this copy works at
} typePOS;

// A node made (or, for moves made outside the search, unmade) by the
// record's own thread: a relaxed load and store, no locked instruction.
inline void CountNodes(typePOS *POSITION, uint64 n)
{
  POSITION->nodes.store(POSITION->nodes.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

// Move-list entry: move code in bits 0-14, marker in bit 15, sort key above.
typedef struct
{
  uint32 move;
} typeMoveList;
#define MOVE_MARKER 0x8000
#define MOVE_CODE(e) ((e) & 0x7fff)

// Colour traits for routines written once over the side to move. W is 1 for
// White, 0 for Black (the value of wtm); everything mirrors by s ^ 56.
enum { BLACK = 0, WHITE = 1 };
template <int W> struct Side
{
  static constexpr int Own = W ? 0 : 8;   // offset of own piece codes
  static constexpr int Opp = W ? 8 : 0;   // offset of enemy piece codes
  static constexpr int Occ = Own, OppOcc = Opp;
  static constexpr int P = wEnumP + Own, N = wEnumN + Own, K = wEnumK + Own;
  static constexpr int BL = wEnumBL + Own, BD = wEnumBD + Own;
  static constexpr int R = wEnumR + Own, Q = wEnumQ + Own;
  static constexpr int OppP = wEnumP + Opp, OppN = wEnumN + Opp, OppK = wEnumK + Opp;
  static constexpr int OppBL = wEnumBL + Opp, OppBD = wEnumBD + Opp;
  static constexpr int OppR = wEnumR + Opp, OppQ = wEnumQ + Opp;
  static constexpr int Up = W ? 8 : -8;              // one pawn step
  static constexpr int UpLeft = W ? 7 : -9;          // capture toward file a
  static constexpr int UpRight = W ? 9 : -7;         // capture toward file h
  static constexpr int Flip = W ? 0 : 56;            // square in White's geometry
  static constexpr int Rel(int s) { return s ^ Flip; }
  static constexpr uint64 RankRel(int r) { return 0xffULL << (8 * (W ? r : 7 - r)); }
  static constexpr uint64 Shift(uint64 b, int n)     // shift toward the enemy
  { return W ? b << n : b >> n; }
  static constexpr int OwnCastleShort = W ? ooK : ook;
  static constexpr int OwnCastleLong = W ? ooQ : ooq;

  static uint64 &Att(typeDYNAMIC *d) { return W ? d->wAtt : d->bAtt; }
  static uint64 &OppAtt(typeDYNAMIC *d) { return W ? d->bAtt : d->wAtt; }
  static uint64 &Xray(typeDYNAMIC *d) { return W ? d->wXray : d->bXray; }
  static uint64 &OppXray(typeDYNAMIC *d) { return W ? d->bXray : d->wXray; }
  // squares of the enemy men giving check to our king
  static uint64 &Kcheck(typeDYNAMIC *d) { return W ? d->wKcheck : d->bKcheck; }
  static uint64 &OppKcheck(typeDYNAMIC *d) { return W ? d->bKcheck : d->wKcheck; }
  static uint8 &KingSq(typePOS *p) { return W ? p->wKsq : p->bKsq; }
  static uint8 &OppKingSq(typePOS *p) { return W ? p->bKsq : p->wKsq; }
  static uint8 *XRAY(typePOS *p) { return W ? p->XRAYw : p->XRAYb; }
  static uint8 *OppXRAY(typePOS *p) { return W ? p->XRAYb : p->XRAYw; }
};

#include "bits.h"
#include "arrays.h"
#include "modules.h"
