// Search driver, principal-variation lines and the best-move answer.
#include "Quindalor.h"

#include <cstdio>
#include <cstring>
#include <ctime>

uint64_t START_CLOCK, INIT_CLOCK;
int ROOT_SCORE, ROOT_DEPTH, ROOT_PREVIOUS;
unsigned int ROOT_BEST_MOVE;
jmp_buf J;
volatile unsigned char DRIVER_WAITING;

typedef struct
{
  uint32_t move;
  int Value;
} typeMPV;
static typeMPV MPV[256];

// ---------------------------------------------------------------- helpers

static void EvalFull(typePOS *POSITION) { Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, 0); }

// The first legal move of the position that the root may play (in analysis
// only one that the "searchmoves" list names), 0 when there is none.
static uint32_t FirstLegalMove(typePOS *POSITION)
{
  typeMoveList LIST[MOVE_LIST_SIZE], *end;
  bool white = POSITION->wtm;
  uint64_t king = SqSet[white ? POSITION->wKsq : POSITION->bKsq];
  bool check = (white ? POSITION->DYN->bAtt : POSITION->DYN->wAtt) & king;
  if (check)
    end = EvasionMoves(POSITION, LIST, ~0ULL);
  else
  {
    end = CaptureMoves(POSITION, LIST, POSITION->bitboard[white ? bEnumOcc : wEnumOcc]);
    end = OrdinaryMoves(POSITION, end);
  }
  for (typeMoveList *m = LIST; m < end; m++)
  {
    const uint32_t move = MOVE_CODE(m->move);
    if ((!ANALYSING || SearchMovesAllow(move)) && StoredMoveIsLegal(POSITION, move))
      return move;
  }
  return 0;
}

// Takes the record back to its root (the second ply record), moves and null
// moves alike.
static void BackToRoot(typePOS *POSITION)
{
  while (POSITION->DYN != POSITION->DYN_ROOT + 1)
  {
    if (POSITION->DYN->move)
      Undo(POSITION, POSITION->DYN->move);
    else
    {
      POSITION->StackHeight--;
      POSITION->height--;
      POSITION->wtm ^= 1;
      POSITION->DYN--;
      POSITION->DYN->flags = POSITION->DYN->SAVED_FLAGS;
    }
  }
}

// ---------------------------------------------------------------- the driver

void DriveSearch(typePOS *POSITION)
{
  // 1. per-search state
  SUPPRESS_INPUT = 0;
  NEW_GAME = 0;
  START_CLOCK = GetClock();
  INIT_CLOCK = (uint64_t)clock();
  DO_OUTPUT = 0;
  PONDER_HIT = 0;
  ROOT_SCORE = 0;
  ROOT_DEPTH = 0;
  ROOT_BEST_MOVE = 0;
  ROOT_MOVE_LIST[0].move = 0;

  // 2. repetition history: the keys of the game the ply stack still holds,
  // the current position last
  typeDYNAMIC *first = POSITION->DYN_ROOT;
  POSITION->StackHeight = (uint64_t)-1;
  for (typeDYNAMIC *d = first; d <= POSITION->DYN; d++)
    POSITION->STACK[++POSITION->StackHeight] = d->HASH;

  // 3.
  NODE_CHECK = 0;
  POSITION->nodes = 0;

  // 4. in analysis, a position of the game counts for a repetition only
  // once it has occurred twice
  if (ANALYSING)
    for (typeDYNAMIC *q = first; q < POSITION->DYN; q++)
    {
      bool again = false;
      for (typeDYNAMIC *r = q + 2; r < POSITION->DYN; r += 2)
        if (r->HASH == q->HASH)
          again = true;
      if (!again)
        POSITION->STACK[q - first] = 0;
    }

  // 5. the search runs from the second ply record
  if (POSITION->DYN != first + 1)
    memcpy(first + 1, POSITION->DYN, sizeof(typeDYNAMIC));
  memset(first + 2, 0, SEARCH_CLEARED_PLIES * sizeof(typeDYNAMIC));
  memset(first, 0, sizeof(typeDYNAMIC));
  POSITION->height = 0;
  POSITION->DYN = first + 1;

  // 6-7.
  IncrementAge();
  ROOT_PREVIOUS = -30000;
  EASY_MOVE = 0;
  JUMP_IS_SET = 1;
  POSITION->tbhits = 0;

  // 8. with the threads, the search runs on thread 0's first record, a copy
  //    of this one
  if (TITANIC_MODE)
    vesk_init_smp();
  typePOS *const SEARCHED = TITANIC_MODE ? &ROOT_POSITION[0][0] : POSITION;

  // 9. the jump point of every stop; the record searched is fixed before
  //    it is set
  if (setjmp(J) == 0)
  {
    if (SEARCHED->wtm)
      TopWhite(SEARCHED);
    else
      TopBlack(SEARCHED);
  }

  // 10. stop and park the workers, after a return and after a jump alike
  if (TITANIC_MODE)
    vesk_end_smp();

  // 11-12. a copy was searched in the threads' record: this one is at its root
  JUMP_IS_SET = 0;
  PREVIOUS_DEPTH = ROOT_DEPTH;
  if (SEARCHED == POSITION)
    BackToRoot(POSITION);
}

// The answer of a search, taken from the searched position: its best move
// and the ponder move, 0 for none.
struct BestMoveAnswer
{
  uint32_t best, ponder;
};
static BestMoveAnswer FindBestMove(typePOS *POSITION);
static void SendBestMove(BestMoveAnswer answer);

void Search(typePOS *POSITION)
{
  DriveSearch(POSITION);

  // 13. the final line; the answer is taken now, while the record still
  //     holds the searched position: a command read during the wait below
  //     may set up another position, clear the tables or change an option,
  //     and "bestmove" must still answer for the position searched
  SUPPRESS_INPUT = 1;
  Information(POSITION, (int64_t)(GetClock() - START_CLOCK), -32767, 32767, ROOT_SCORE);
  const BestMoveAnswer answer = FindBestMove(POSITION);
  SUPPRESS_INPUT = 0;

  // 14-15. an infinite or pondering search answers only when told to
  DRIVER_WAITING = 1;
  if (DO_INFINITE && !STOP)
    while (!STOP)
      Input(POSITION);
  if (DO_PONDER && !STOP && !PONDER_HIT)
    while (!PONDER_HIT && !STOP)
      Input(POSITION);
  DRIVER_WAITING = 0;

  // 16.
  SUPPRESS_INPUT = 1;
  SendBestMove(answer);
  SUPPRESS_INPUT = 0;
}

// ---------------------------------------------------------------- output

char *cp_mate(int Value, char *s)
{
  if (Value > 28976)
    snprintf(s, 64, "mate %d", (30001 - Value) / 2);
  else if (Value < -28976)
    snprintf(s, 64, "mate %d", (-30000 - Value) / 2);
  else
    snprintf(s, 64, "cp %d", Value);
  return s;
}

// The move of the PV table alone, 0 when it has none.
static uint32_t PVTableMove(uint64_t key)
{
  const typePVHash *pv = PVBucket(key);
  for (int i = 0; i < 4; i++)
  {
    const typePVHash e = LoadEntry(pv + i);
    if (e.hash == key)
      return e.move;
  }
  return 0;
}

// The move stored for a position: the PV table first, then the
// transposition table; 0 when neither knows one.
static uint32_t StoredMove(uint64_t key)
{
  if (uint32_t move = PVTableMove(key))
    return move;
  const typeHash *h = HashBucket(key);
  for (int i = 0; i < 4; i++)
  {
    const typeHash e = LoadHash(h + i);
    if (e.hash == HashTag(key))
      return e.move;
  }
  return 0;
}

void Information(typePOS *POSITION, int64_t x, int ALPHA, int BETA, int Value)
{
  // 1-3.
  if (x < (int64_t)OUTPUT_DELAY * 1000)
    return;
  DO_OUTPUT = 1;
  uint64_t tbhits;
  uint64_t nodes = SearchNodes(&tbhits);
  int64_t t = x / 1000;
  uint64_t nps = t > 0 ? nodes / (uint64_t)t * 1000 : 0;

  // 4.
  MPV[0].move = ROOT_BEST_MOVE;
  MPV[0].Value = Value;
  uint32_t move = MPV[0].move;
  if (!move)
    return;

  // 5. walk the line through the tables
  uint64_t keys[256];
  char line[1536];
  int nkeys = 0, made = 0, len = 0;
  keys[nkeys++] = POSITION->DYN->HASH;
  len += snprintf(line + len, sizeof line - len, "%s ", Notate(move, STRING1));
  while (true)
  {
    Make(POSITION, move);
    EvalFull(POSITION);
    made++;
    uint64_t key = POSITION->DYN->HASH;
    bool repeated = false;
    for (int i = 0; i < nkeys; i++)
      if (keys[i] == key)
        repeated = true;
    if (repeated)
      break;
    keys[nkeys++] = key;
    move = StoredMove(key);
    if (!move || !StoredMoveOKToMove(POSITION, move) || made >= 250 || POSITION->DYN->reversible > 100)
      break;
    len += snprintf(line + len, sizeof line - len, "%s ", Notate(move, STRING1));
  }
  // 6.
  line[len - 1] = 0;
  for (; made > 0; made--)
    Undo(POSITION, POSITION->DYN->move);

  // 7.
  const char *bound = Value <= ALPHA ? " upperbound" : Value >= BETA ? " lowerbound" : "";
  snprintf(STRING3, sizeof STRING3, "%s", bound);
  if (tbhits)
    SEND("info multipv %d time %lld nodes %lld nps %lld tbhits %lld score %s%s depth %d pv %s\n",
         1, (long long)t, (long long)nodes, (long long)nps, (long long)tbhits,
         cp_mate(Value, STRING2), STRING3, ROOT_DEPTH / 2, line);
  else
    SEND("info multipv %d time %lld nodes %lld nps %lld score %s%s depth %d pv %s\n", 1,
         (long long)t, (long long)nodes, (long long)nps, cp_mate(Value, STRING2), STRING3,
         ROOT_DEPTH / 2, line);
}

static BestMoveAnswer FindBestMove(typePOS *POSITION)
{
  EvalFull(POSITION);
  uint32_t best = ROOT_BEST_MOVE;
  // a stop before any root move was scored still answers with a legal move
  if (!best && ROOT_MOVE_LIST[0].move && StoredMoveIsLegal(POSITION, ROOT_MOVE_LIST[0].move & 0x7fff))
    best = ROOT_MOVE_LIST[0].move & 0x7fff;
  if (!best && STOP)
    best = FirstLegalMove(POSITION);
  if (!best)
    return {0, 0};
  // a move that is not legal in the record's position is answered without
  // a ponder move, and never made
  if (!StoredMoveIsLegal(POSITION, best))
    return {best, 0};
  // 2.
  Make(POSITION, best);
  EvalFull(POSITION);
  // 3. ponder candidate
  uint32_t ponder = PVTableMove(POSITION->DYN->HASH);
  if (!ponder && UCI_PONDER)
  {
    int height = POSITION->height;
    for (int depth = 2; depth <= 10; depth += 2)
    {
      bool white = POSITION->wtm;
      int check = white ? (POSITION->DYN->bAtt & SqSet[POSITION->wKsq]) != 0
                        : (POSITION->DYN->wAtt & SqSet[POSITION->bKsq]) != 0;
      if (white)
        PVNodeWhite(POSITION, -32750, 32750, depth, check);
      else
        PVNodeBlack(POSITION, -32750, 32750, depth, check);
    }
    POSITION->height = height;
    ponder = (POSITION->DYN + 1)->move;
  }
  // 4.
  if (ponder && !StoredMoveIsLegal(POSITION, ponder))
    ponder = 0;
  // 5.
  Undo(POSITION, best);
  return {best, ponder};
}

static void SendBestMove(BestMoveAnswer answer)
{
  const uint32_t best = answer.best, ponder = answer.ponder;
  // 1.
  if (!best)
  {
    SEND("bestmove NULL\n");
    return;
  }
  // 6.
  SEND("bestmove %s ponder %s\n", Notate(best, STRING1), Notate(ponder, STRING2));
}

void OutputBestMove(typePOS *POSITION) { SendBestMove(FindBestMove(POSITION)); }
