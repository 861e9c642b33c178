// Endgame databases: the win/draw/loss tables, one file per material held
// whole in memory as a block index and run-length coded blocks.
#pragma once

#include "FraskTotalBase.h"

#define MAX_TRIPLE_BASES 1024
#define TRIPLE_NAME_SIZE 8  // material name as found, with its end

// Value codes: 1 the side to move wins, 2 draw, 3 it loses; a probe turns
// code c into 2 - c.
enum { TRIPLE_WIN = 1, TRIPLE_DRAW = 2, TRIPLE_LOSS = 3 };

typedef struct
{
  uint8 *data;    // run data: prop_ind bytes per block
  int *ind;       // block index: first position x 4 + code of the starting state
  int prop_ind;   // bytes per block
  uint8 w[4];     // value code of run states 1 to 3; w[2] = 0: every position is w[1]
  uint8 wi[4];    // state of a value code (none for the unused third code of a two-valued table)
  sint8 p[4];     // database code of each slot
  int cnt;        // positions
  int index;      // number of the last block-index entry
  int by;         // run-data bytes as the file states them
  int bs;         // search depth of the block index, -1 with fewer than 2 blocks
  uint16 m[4];    // squares counted per slot, identical men combined
  char nome[TRIPLE_NAME_SIZE];
} FraskTripleBase;

extern int NUM_TRIPLE_BASES;
extern FraskTripleBase *TABLE_TRIPLE_BASES;
extern int TRIPLE_BASE_TABLE[16][16][16][16];
extern uint64 bytesTRIPLE, indTRIPLE, indTRIPLEx;
// The bytes of block index and run data all loaded tables may hold
// together: the machine's memory, taken at the start-up (0: no cap, when
// the system does not tell).
extern uint64 TRIPLE_MEMORY_CAP;

// square orders of the units in a table, and their inverses
extern const uint8 ENUMn[65], ENUM_ALF[65], ENUM_BI_PED[49], ENUM_NE_PED[49], ENUM_BLOCKED[41];
extern uint8 nMUNE[64], alfMUNE[64], bipedMUNE[64], nepedMUNE[64], BLOCKED_MUNE[64];
// the two states other than the current one, lower first
extern const uint8 NX[4][2];

// ---- loading and registry (FraskTriple_iniz) ----
// prefix: "TRIPLE." or the spelling the scan found; the file is opened
// under it.
extern const char TRIPLE_PREFIX[];
void load_triple(const char *fnin, const char *DIR, const char *prefix = TRIPLE_PREFIX);
void frask_triple_utilita(FraskTripleBase *triple, const char *iNOME);
void INIT_TRIPLE_BASE();
void CleanupTriple();
void triple_statistica();
FraskTripleBase *cog_triple(const char *I);
// Positions a table of the record's material holds (king pairs x slots).
uint64 TriplePositions(const FraskTripleBase *triple);

// ---- probe (FraskTriple, FraskTripleValue) ----
void READY_TRIPLE_BASE();
int TRIPLE_opera(type_PiSq *PISQ, int *tb, int *ind);
int FraskTriple_valu(const FraskTripleBase *triple, int i);
int triple_opera(typePOS *POSITION, int *r);
int TRIPLE_VALUE(typePOS *POSITION, int *Value);
