// Start-up of the endgame-database layer and the two loads from the
// directory settings.
//
// Nothing in the engine calls these yet: the directory settings stay empty
// and no command reaches the layer.
#include "FraskTripleBase.h"

#include <cstdlib>
#include <cstring>

char TOTAL_BASE_DIRECTORY[FRASK_PATH_SIZE], TRIPLE_DIR[FRASK_PATH_SIZE];
char COMPRESSA_PREFISSO[FRASK_PATH_SIZE];

namespace
{
// A setting must leave room for the longest subdirectory, "/3".
bool SettingFits(const char *setting)
{
  return strnlen(setting, FRASK_PATH_SIZE) <= FRASK_PATH_SIZE - 3;
}

// Scans the directory and then each of its subdirectories, in this order.
void ScanTree(const char *directory, const char *const subdirectories[], int count,
              void (*scan)(const char *A))
{
  char A[FRASK_PATH_SIZE];
  for (int i = 0; i < count; i++)
    if (FraskJoin(A, sizeof A, directory, subdirectories[i]))
      scan(A);
}
}  // namespace

void TotalBaseInit()
{
  // 1. index tables, the default directory and the index-file prefix
  InitTotalBaseUtility(0);
  // 2.-3. nothing registered
  NUM_TOTAL_BASES = 0;
  memset(TotalBaseTable, 0xff, sizeof TotalBaseTable);  // every entry -1
  // 4. room for every record, no data file open (a new start-up first
  // releases what the last one held)
  FraskTotal_release();
  free(TABLE_TOTAL_BASES);
  TABLE_TOTAL_BASES = (FraskTotalBase *)calloc(MAX_TOTAL_BASES, sizeof(FraskTotalBase));
  // 5.
  InitInitTotalBaseCache(1);
  // 6.
  TOT_INDICI = 0;
}

void total_iniz()
{
  TotalBaseInit();
  READY_TRIPLE_BASE();
  NUM_TRIPLE_BASES = 0;
}

void RegisterFraskTotalBases()
{
  static const char *const SUBDIRECTORIES[] = {"", "/3", "/4", "/5", "/6", "/Z"};
  if (SettingFits(FRASK_TOTAL_DIR))
  {
    strcpy(TOTAL_BASE_DIRECTORY, FRASK_TOTAL_DIR);
    ScanTree(TOTAL_BASE_DIRECTORY, SUBDIRECTORIES, 6, GetTotalBase);
  }
  else
    SEND("info string Directory setting too long\n");
  SEND("info string %d FraskTotalBases registered with %lld indici %dmb\n", NUM_TOTAL_BASES,
       (long long)TOT_INDICI, (int)((TOT_INDICI * 4) >> 20));
}

void LoadFraskTripleBases()
{
  static const char *const SUBDIRECTORIES[] = {"", "/2", "/3", "/4", "/5", "/Z"};
  FRASK_LOAD = 1;
  CleanupTriple();
  if (SettingFits(FRASK_TRIPLE_DIR))
  {
    strcpy(TRIPLE_DIR, FRASK_TRIPLE_DIR);
    ScanTree(TRIPLE_DIR, SUBDIRECTORIES, 6, GetTripleBase);
  }
  else
    SEND("info string Directory setting too long\n");
  triple_statistica();
}
