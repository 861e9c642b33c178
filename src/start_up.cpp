// Start-up sequence, option variables and the resets of process-wide tables.
#include "Quindalor.h"

#include <cstdlib>
#include <cstring>

volatile uint64_t CPUS_SIZE;
unsigned char TITANIC_MODE;
unsigned char USE_ALTERNATIVE_TIME;
uint64_t BUFFER_TIME;
uint64_t OUTPUT_DELAY;
unsigned char UCI_PONDER;
unsigned char VERIFY_NULL;
unsigned char ALLOW_INSTANT_MOVE;
int MULTI_PV;
unsigned char FRASK_LOAD, SEARCH_FRASK_BASES;
char FRASK_TOTAL_DIR[1024], FRASK_TRIPLE_DIR[1024];
uint64_t UCI_BishopPairScale, UCI_PawnScale, UCI_KnightScale;
uint64_t UCI_BishopScale, UCI_RookScale, UCI_QueenScale;

volatile unsigned char SUPPRESS_INPUT;
volatile unsigned char JUMP_IS_SET;

// initialised as a constant, with no code before main (see ROOT_POSITION)
constinit typePOS ROOT_POSIZIONE0[1] = {};
char *INPUT_BUFFER;

uint16_t HISTORY[4][16][64];
int16_t MAX_POSITIONAL_GAIN[4][16][4096];

void SetDefaultScales()
{
  UCI_BishopPairScale = 45;
  UCI_PawnScale = 100;
  UCI_KnightScale = 300;
  UCI_BishopScale = 310;
  UCI_RookScale = 500;
  UCI_QueenScale = 950;
}

int InitPawnHash(int mb)
{
  // 1. below 1 MB counts as 1 MB; at most 1024 MB
  if (mb < 1)
    mb = 1;
  if (mb > 1024)
    mb = 1024;
  // 2. the largest power of two of megabytes not above the request
  uint64_t bytes = (uint64_t)1048576 << BSR((uint64_t)mb);
  // 3-4. the old table goes first, then the new one is allocated (what the
  // machine cannot give is halved, down to 1 MB) and cleared; the evaluation
  // reads the table without a test, so without one the program cannot go on
  if (PawnHash)
    free(PawnHash);
  void *table;
  size_t got = AllocateTable(&table, bytes, 1048576);
  if (!got)
    ERROR_END("pawn hash: not even 1 MB could be allocated\n");
  PawnHash = (typePawnEval *)table;
  PawnHashSize = (int)(got / sizeof(typePawnEval));
  PawnHashReset();
  // 5. the size in use
  return (int)(got / 1048576);
}

static void ZeroPawnEntries(void *table, uint64_t begin, uint64_t end)
{
  memset((typePawnEval *)table + begin, 0, (size_t)(end - begin) * sizeof(typePawnEval));
}

void PawnHashReset()
{
  if (PawnHash)
    ForEachRange(PawnHash, (uint64_t)PawnHashSize, ClearingThreads((uint64_t)PawnHashSize * sizeof(typePawnEval)),
                 ZeroPawnEntries);
}

void ResetHistory()
{
  for (int t = 0; t < 4; t++)
    for (int p = 0; p < 16; p++)
      for (int s = 0; s < 64; s++)
        HISTORY[t][p][s] = 0x0800;
}

void ResetPositionalGain()
{
  memset(MAX_POSITIONAL_GAIN, 0, sizeof(MAX_POSITIONAL_GAIN));
}

// Everything between the banner and the command loop, in this order.
void StartUp()
{
  // 2. no pawn hash yet
  PawnHash = nullptr;
  PawnHashSize = 65536;
  // 3. the main position record and its ply stack
  typePOS *POSITION = ROOT_POSIZIONE0;
  POSITION->DYN_ROOT = new typeDYNAMIC[MAX_PLY_STACK]();
  POSITION->DYN = POSITION->DYN_ROOT;
  POSITION->stop = 0;
  // 4-5. one thread, and the thread pool
  CPUS_SIZE = 1;
  rp_init();
  // 6-7. a 2 MB pawn hash and a 32 MB transposition table
  InitPawnHash(2);
  InitHash(32);
  // 8. history
  ResetHistory();
  // 9. ordering keys, lookup tables and hash keys, king-shelter records
  InitCaptureValues();
  InitArrays();
  InitPawns();
  // 10. material scales, material table, piece-square tables
  SetDefaultScales();
  InitMaterialValue();
  InitStatic();
  // the king-and-pawn bit-bases, solved before the first evaluation of a game
  InitKingPawnBitBases();
  // 11. the start position with every table cleared
  NewGame(POSITION, 1);
  // 12. option start values (TITANIC_MODE keeps its zero)
  USE_ALTERNATIVE_TIME = 0;
  BUFFER_TIME = 0;
  OUTPUT_DELAY = 0;
  UCI_PONDER = 0;
  VERIFY_NULL = 1;
  ALLOW_INSTANT_MOVE = 1;
  MULTI_PV = 1;
  SUPPRESS_INPUT = 0;
  FRASK_LOAD = 0;
  SEARCH_FRASK_BASES = 1;
  FRASK_TOTAL_DIR[0] = 0;
  FRASK_TRIPLE_DIR[0] = 0;
  // 13. the input line buffer
  INPUT_BUFFER = (char *)calloc(INPUT_BUFFER_SIZE, 1);
}
