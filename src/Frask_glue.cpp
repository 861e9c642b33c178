// Start-up of the endgame-database layer, the two loads from the directory
// settings, and the exact-value probes with the root move.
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

// ---- exact-value probes and the root move ----
//
// A value byte is always from the side to move's view: 1 it wins, 2 draw,
// 3 or more it loses, the larger the longer the loss takes. The database of
// a material holds White to move; Black to move is read from the
// colour-swapped material (tot_ind_ott).

namespace
{
const uint64 ROOT_EVAL_KEY_CHANGE = 0xfa73e65b089c41d2ULL;
const int FIRST_UNITS_REFUSED = 7;  // kings included, a blocked pair as one

// The value of a probing list's position; 0 when no database holds it.
int ListValue(type_PiSq *PiSq)
{
  int value, rf;
  uint64 ind;
  fare_PQ(PiSq, &value, &ind, nullptr, &rf);
  return value;
}

// The value of the position as if it had no en-passant right: with each
// blocked-pair reading in turn, as long as that finds nothing.
int TotalBaseScore(typePOS *POSITION, int *Value)
{
  *Value = 0;
  return ProbeBlockedPairs(POSITION, [Value](type_PiSq *PiSq) { return (*Value = ListValue(PiSq)) != 0; });
}

// The best value, from the opponent's view, that an en-passant capture of
// side W leaves: 1 (the opponent wins) when no capture is there, is legal or
// is known.
template <int W> int EnPassantCaptureValue(typePOS *POSITION)
{
  using S = Side<W>;
  const int ep = POSITION->DYN->ep;
  // the pawn that takes toward file a stands on the h side of the square
  const struct
  {
    int step;
    bool possible;
  } CAPTURES[2] = {{S::UpLeft, FILE(ep) != FH}, {S::UpRight, FILE(ep) != FA}};
  int vb = 1;
  for (const auto &capture : CAPTURES)
  {
    const int from = ep - capture.step;
    if (!capture.possible || POSITION->sq[from] != S::P)
      continue;
    const uint32 move = FlagEP | (uint32)from << 6 | (uint32)ep;
    Make(POSITION, move);
    Mobility(POSITION);
    int v;
    if (!KingAttacked<W>(POSITION) && TotalBaseScore(POSITION, &v) && v > vb)
      vb = v;
    Undo(POSITION, move);
  }
  return vb;
}

// White pawns with a Black pawn directly in front.
int BlockedPairs(const typePOS *POSITION)
{
  return POPCNT(POSITION->bitboard[wEnumP] & (POSITION->bitboard[bEnumP] >> 8));
}

void EvalFull(typePOS *POSITION) { Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, 0); }
}  // namespace

int fare_PQ(type_PiSq *PiSq, int *Value, uint64 *ind, uint64 *Double, int *rf)
{
  *Value = 0;
  int tb;
  if (!tot_ind_ott(PiSq, &tb, ind, Double, rf))
    return 0;
  FraskTotalBase *base = &TABLE_TOTAL_BASES[tb];
  *Value = tot_valu(base, (uint64)*rf * base->PawnMult + *ind);
  return *Value != 0;
}

int FraskTotalBaseScore(typePOS *POSITION, int *Value)
{
  // 1.
  if (!POSITION->DYN->ep)
    return TotalBaseScore(POSITION, Value);
  // 2.
  int e;
  if (!TotalBaseScore(POSITION, &e) || !RoomForOneMove(POSITION))
  {
    *Value = 0;
    return 0;
  }
  // 3.-4. the capture's value turned to the side to move's view
  const int vb = POSITION->wtm ? EnPassantCaptureValue<WHITE>(POSITION) : EnPassantCaptureValue<BLACK>(POSITION);
  const int d = vb >= 3 ? 1 : vb == 1 ? 3 : 2;
  // 5. a win either way wins, else a draw either way draws; else the loss
  // without the capture, which no capture shortens
  *Value = (e == 1 || d == 1) ? 1 : (e == 2 || d == 2) ? 2 : e;
  return 1;
}

int Frask_mossa(typePOS *POSITION, uint32 *am, int *v)
{
  *am = 0;
  // 1.
  if (POSITION->DYN->oo || POSITION->DYN->ep || !RoomForOneMove(POSITION))
    return 0;
  // 2.
  int va;
  if (!FraskTotalBaseScore(POSITION, &va) || va == 3)
    return 0;
  // 3.
  EvalFull(POSITION);
  typeMoveList LIST[MOVE_LIST_SIZE];
  typeMoveList *end;
  if (MoverInCheck(POSITION))
    end = EvasionMoves(POSITION, LIST, ~0ULL);
  else
    end = OrdinaryMoves(POSITION, CaptureMoves(POSITION, LIST, ~0ULL));
  // 5.
  int smallest = 255, best = 0;
  bool legal = false;
  for (const typeMoveList *p = LIST; p < end; p++)
  {
    const uint32 m = MOVE_CODE(p->move);
    const bool capture_or_special = POSITION->sq[TO(m)] || MOVE_KIND(m);
    // 5.1
    Make(POSITION, m);
    EvalFull(POSITION);
    if (OtherInCheck(POSITION))
    {
      Undo(POSITION, m);
      continue;
    }
    legal = true;
    // 5.2
    int c;
    if (!FraskTotalBaseScore(POSITION, &c))
    {
      Undo(POSITION, m);
      return 0;
    }
    // 5.3 a lost position: every move lets the opponent win, and its best
    // reply leaves the loss av
    if (va > 2)
    {
      uint32 reply;
      int av;
      if (c != 1 || !Frask_mossa(POSITION, &reply, &av) || !reply)
      {
        Undo(POSITION, m);
        return 0;
      }
      if (av > best)
        *am = m, *v = av, best = av;
    }
    // 5.4
    Undo(POSITION, m);
    // 5.5 the first drawing move
    if (va == 2 && c == 2)
    {
      *am = m, *v = 2;
      return 1;
    }
    // 5.6 the first winning capture or special move, else the shortest loss
    if (va == 1 && c > 2)
    {
      if (capture_or_special)
      {
        *am = m, *v = c;
        return 1;
      }
      if (c < smallest)
        *am = m, *v = c, smallest = c;
    }
  }
  // 4., 6. No legal move: nothing to choose. Legal moves of which none
  // reaches the position's own value: the databases contradict themselves.
  return !legal || *am ? 1 : 0;
}

int FraskFare(typePOS *POSITION)
{
  typeDYNAMIC *const DYN = POSITION->DYN;
  // 1. an evaluation kept apart from the evaluation cache's entry of the
  // position
  DYN->HASH ^= ROOT_EVAL_KEY_CHANGE;
  SEARCH_FRASK_BASES = 1;
  EvalFull(POSITION);
  DYN->HASH ^= ROOT_EVAL_KEY_CHANGE;
  SEARCH_FRASK_BASES = DYN->exact == 0 ? 1 : 0;
  // 2.
  if (POPCNT(POSITION->OccupiedBW) - BlockedPairs(POSITION) >= FIRST_UNITS_REFUSED)
    return 0;
  // 3.
  int va, v;
  uint32 m;
  if (!FraskTotalBaseScore(POSITION, &va) || !Frask_mossa(POSITION, &m, &v) || !m)
    return 0;
  // 4.
  const int M = POPCNT(POSITION->OccupiedBW);
  Notate(m, STRING1);
  if (va == 2)
    SEND("info depth 0 score cp 0 pv %s\n", STRING1);
  else
    SEND("info depth 0 score cp %d pv %s\n", va > 2 ? v + 1000 * M - 28000 : 28000 - v - 1000 * M, STRING1);
  // 5.
  ROOT_BEST_MOVE = m;
  return 1;
}
