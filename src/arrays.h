// Lookup tables and hash keys, built once at start-up by InitArrays and
// read-only afterwards.
#pragma once

#include <cstdint>

// constant square numberings of the rotated occupancies
extern const uint8_t Left90[64], Left45[64], Right45[64];
extern const int SHIFT[64];
extern const uint64_t FileArray[8], RankArray[8];

#define LIGHT 0x55aa55aa55aa55aaULL
#define DARK 0xaa55aa55aa55aa55ULL
#define NOTa 0xfefefefefefefefeULL
#define NOTh 0x7f7f7f7f7f7f7f7fULL

// Every square that W's pawns attack: both forward diagonals, and a pawn on
// an edge file attacks one square only (nothing wraps round the board).
template <int W> inline uint64_t PawnAttackSet(uint64_t pawns)
{
  return Side<W>::Shift(pawns & NOTa, W ? 7 : 9) | Side<W>::Shift(pawns & NOTh, W ? 9 : 7);
}
#define Ranks2to6 0xffffffffff00ULL
#define Ranks2to6NOTa 0xfefefefefe00ULL
#define Ranks2to6NOTab 0xfcfcfcfcfc00ULL
#define rRanks2to6NOTh 0x7f7f7f7f7f00ULL
#define Ranks2to6NOTgh 0x3f3f3f3f3f00ULL
#define Ranks3to7 0xffffffffffff0000ULL
#define Ranks3to7NOTa 0xfefefefefe0000ULL
#define Ranks3to7NOTab 0xfcfcfcfcfc0000ULL
#define Ranks3to7NOTh 0x7f7f7f7f7f0000ULL
#define Ranks3to7NOTgh 0x3f3f3f3f3f0000ULL
#define Rank2NOTa 0xfe00ULL
#define Rank2NOTh 0x7f00ULL
#define Rank7NOTa 0xfe000000000000ULL
#define Rank7NOTh 0x7f000000000000ULL
#define F1G1 0x60ULL
#define C1D1 0xcULL
#define B1C1D1 0xeULL
#define F8G8 0x6000000000000000ULL
#define C8D8 0xc00000000000000ULL
#define B8C8D8 0xe00000000000000ULL

extern uint64_t SqSet[64], SqClear[64];
extern uint64_t SetL90[64], ClearL90[64], SetL45[64], ClearL45[64], SetR45[64], ClearR45[64];
// LineShift[t][s] is 1 + the line's first bit number, but 63 (not SHIFT's 64)
// on the one-square diagonals h8 (t = 0) and a8 (t = 1): LineMask is empty
// there, and a shift by 64 would be undefined.
extern int LineShift[4][64];
extern uint64_t LineMask[4][64][64];
extern uint64_t AttN[64], AttK[64], AttPw[64], AttPb[64];
extern uint64_t DIAG[64], ORTHO[64], NON_DIAG[64], NON_ORTHO[64];
extern int8_t LINE[64][64];
extern uint64_t INTERPOSE[64][64], EVADE[64][64];
extern uint64_t IsolatedFiles[8], FilesLeft[8], FilesRight[8];
extern uint64_t InFrontW[8], InFrontB[8], NotInFrontW[8], NotInFrontB[8];
extern uint64_t PassedPawnW[64], PassedPawnB[64], OpenFileW[64], OpenFileB[64];
extern uint64_t ProtectedPawnW[64], ProtectedPawnB[64], ConnectedPawns[64];
extern uint64_t DOUBLED[64], LEFT2[64], LONG_DIAG[64];
extern uint64_t QuadrantBKwtm[64], QuadrantBKbtm[64], QuadrantWKwtm[64], QuadrantWKbtm[64];
extern uint64_t ShepherdWK[64], ShepherdBK[64];

// build tables, read only by InitArrays
extern int LEFT54[64], RIGHT54[64], LEFT09[64], LENGTH[64], WHERE[64];

// hash keys
extern uint64_t ZOBRIST[16][64], ZobristCastling[16], ZobristEP[8], ZobristWTM;
extern uint64_t randkey;

void InitArrays();
void InitZobrist();
uint16_t RAND16();
uint64_t GET_RAND();

// Sliding attacks from s for the occupancy of position P (a typePOS pointer).
// LineMask[t][s][i] is the attack set along the line of kind t through s
// (0 and 1 the diagonals, 2 the rank, 3 the file) when i numbers the men on
// the line's inner squares (its ends can block nothing). With BMI2 pext
// gathers i from the plain occupancy; without it, a shift of the rotated
// occupancy in which the line's squares lie side by side. The two builds
// number the same men differently, and each fills LineMask its own way;
// in both, every square of a line numbers its men alike, so that an index
// read for one square serves the others on that line (the exchange test
// reads its x-rays that way). A build for a processor whose pext is
// microcode (TALVORN_NO_PEXT_LINES, set when such a machine configures it)
// takes the rotated occupancies although it has BMI2.
#if defined(__BMI2__) && defined(__x86_64__) && !defined(TALVORN_NO_PEXT_LINES)
#define LINES_BY_PEXT 1
#include <immintrin.h>
extern uint64_t LineBlockers[4][64];
#define LINE_INDEX(P, rotated, t, s) _pext_u64((P)->OccupiedBW, LineBlockers[t][s])
#else
#define LINES_BY_PEXT 0
#define LINE_INDEX(P, rotated, t, s) (((P)->rotated >> LineShift[t][s]) & 077)
#endif
#define AttL45(P, s) LineMask[0][s][LINE_INDEX(P, OccupiedL45, 0, s)]
#define AttR45(P, s) LineMask[1][s][LINE_INDEX(P, OccupiedR45, 1, s)]
#define AttRank(P, s) LineMask[2][s][LINE_INDEX(P, OccupiedBW, 2, s)]
#define AttFile(P, s) LineMask[3][s][LINE_INDEX(P, OccupiedL90, 3, s)]
#define AttB(P, s) (AttL45(P, s) | AttR45(P, s))
#define AttR(P, s) (AttRank(P, s) | AttFile(P, s))
#define AttQ(P, s) (AttB(P, s) | AttR(P, s))
