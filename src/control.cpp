// "go" parsing, time budgets, the stop test, halt, ponderhit and the
// periodic info line.
#include "Quindalor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

volatile unsigned char STOP, DO_INFINITE, DO_PONDER, PONDER_HIT;
int DEPTH;
int64_t ABSOLUTE_TIME, DESIRED_TIME, BATTLE_TIME, EASY_TIME, ORDINARY_TIME;
int64_t LAST_MESSAGE;
unsigned char NEW_PONDERHIT, DO_SEARCH_MOVES, ANALYSING, INCREASED_DEPTH;
unsigned char DO_OUTPUT;
uint32_t SEARCH_MOVES[256];
float time_factor;
int moves_in_control, old_mtg;
int64_t total_white_time, total_black_time;
unsigned char EASY_MOVE, BATTLE_MOVE, BAD_MOVE;

// ---------------------------------------------------------------- arithmetic

// a * b / c, exact while the product fits in 64 bits; beyond that (clocks of
// many hours in the alternative manager) in double precision instead of
// overflowing
static int64_t MulDiv(int64_t a, int64_t b, int64_t c)
{
  int64_t p;
  if (!__builtin_mul_overflow(a, b, &p))
    return p / c;
  return (int64_t)((double)a * (double)b / (double)c);
}

// max(95% of the clock, the clock less half a second), without overflow
static int64_t ControlTotal(int64_t clock)
{
  int64_t share = clock / 100 * 95 + clock % 100 * 95 / 100;
  return share > clock - 500000 ? share : clock - 500000;
}

// Signed decimal with saturation at the given magnitude.
static int64_t ReadNumber(const char *s, int64_t limit)
{
  while (*s == ' ')
    s++;
  bool negative = false;
  if (*s == '-' || *s == '+')
    negative = (*s++ == '-');
  int64_t n = 0;
  for (; *s >= '0' && *s <= '9'; s++)
    n = n > limit / 10 ? limit : n * 10 + (*s - '0');
  if (n > limit)
    n = limit;
  return negative ? -n : n;
}

// ---------------------------------------------------------------- time managers

void TimeManager(int64_t T, int64_t I, int mtg)
{
  // 1. with moves to go
  if (mtg)
  {
    int64_t k = mtg < 25 ? mtg : 25;
    DESIRED_TIME = T / k + I;
    ABSOLUTE_TIME = T * k / (4 * k - 3) - (T <= 9999999 ? T / 10 : 1000000);
    if (mtg == 1)
      ABSOLUTE_TIME -= (ABSOLUTE_TIME > 9999999 ? 1000000 : ABSOLUTE_TIME / 10);
    if (ABSOLUTE_TIME <= 999)
      ABSOLUTE_TIME = 1000;
  }
  // 2. sudden death
  else
  {
    ABSOLUTE_TIME = T / 4 - 10000;
    if (ABSOLUTE_TIME <= 999)
    {
      ABSOLUTE_TIME = 1000;
      DESIRED_TIME = I + 90;
    }
    else
      DESIRED_TIME = I + ABSOLUTE_TIME / 11;
  }
  // 3. the target never exceeds the hard limit
  if (ABSOLUTE_TIME < DESIRED_TIME)
    DESIRED_TIME = ABSOLUTE_TIME;
  else if (DESIRED_TIME <= 999)
    DESIRED_TIME = 1000;
  // 4. the soft limits
  int64_t D = DESIRED_TIME;
  BATTLE_TIME = D;
  EASY_TIME = UCI_PONDER ? D / 3 : D >> 2;
  ORDINARY_TIME = (3 * D) >> 2;
}

// float of an integer product, formed in 64 bits where it fits
static float FloatProduct(int64_t a, int64_t b)
{
  int64_t p;
  if (!__builtin_mul_overflow(a, b, &p))
    return (float)p;
  return (float)((double)a * (double)b);
}

void TimeManagerAlternative(int64_t TOTAL, int64_t T, int64_t I, int mtg)
{
  int64_t d;
  // 1. keep a reserve
  T = 9 * T / 10 > T - 500000 ? 9 * T / 10 : T - 500000;
  // 2. with moves to go: spend by how far ahead of the control's schedule we are
  if (mtg)
  {
    old_mtg = mtg;
    float f = FloatProduct(moves_in_control, T) / FloatProduct(TOTAL, mtg);
    time_factor = f;
    if (f >= 1 || std::isnan(f))
    {
      float spend = f * (float)T * f / (float)mtg + (float)I;
      d = (int64_t)((float)T < spend ? (float)T : spend);
    }
    else
      d = T / mtg + I;
    if ((double)f >= 1.2 || std::isnan(f) || mtg <= 2)
      ABSOLUTE_TIME = MulDiv(T, mtg + 1, mtg + 2);
    else
    {
      float six = (float)(6 * d);
      float share = (float)T * f * (float)(mtg + 2) / (float)(mtg + 3);
      ABSOLUTE_TIME = (int64_t)(six < share ? six : share);
    }
    if (ABSOLUTE_TIME < 10000)
      ABSOLUTE_TIME = 10000;
  }
  // 3. sudden death
  else
  {
    int64_t x = T / 20;
    int64_t P = UCI_PONDER ? 44 : 50;
    if (I < x)
    {
      DESIRED_TIME = I + MulDiv(x, T, P * x - 20 * I);
      ABSOLUTE_TIME = MulDiv(x, T, 5 * x - 3 * I);
    }
    else
    {
      ABSOLUTE_TIME = T / 2;
      DESIRED_TIME = I + T / (UCI_PONDER ? 24 : 30);
    }
    float r = (float)(T + 20 * I) / (float)TOTAL;
    if (std::isfinite(r))
    {
      if (6 * r < 1)
        ABSOLUTE_TIME = ABSOLUTE_TIME / 2;
      else if (3 * r < 1)
        ABSOLUTE_TIME = (int64_t)((double)ABSOLUTE_TIME * (3 * (double)r));
    }
    if (T <= 499999)
    {
      ABSOLUTE_TIME = 10000;
      DESIRED_TIME = 5000;
    }
    if (T >= 500000 && T <= 999999 && I <= 499999)
    {
      ABSOLUTE_TIME = x;
      d = T / 80;
    }
    else
      d = DESIRED_TIME;
    if (T >= 1000000 && T <= 1999999 && I <= 499999)
      ABSOLUTE_TIME = T / 10;
  }
  // 4. the soft limits
  int64_t D = d > 5000 ? d : 5000;
  DESIRED_TIME = BATTLE_TIME = D;
  EASY_TIME = D >> 2;
  ORDINARY_TIME = 3 * (D >> 2);
}

// ---------------------------------------------------------------- "go" parsing

// The next word of a line cut apart in place: the blanks before and after
// it become zero bytes. Null at the end of the line.
static char *NextWord(char **cursor)
{
  char *p = *cursor;
  while (*p == ' ')
    *p++ = 0;
  if (!*p)
    return nullptr;
  char *word = p;
  while (*p && *p != ' ')
    p++;
  if (*p)
    *p++ = 0;
  *cursor = p;
  return word;
}

void InitSearch(typePOS *POSITION, char *str)
{
  // clocks are held to a range in which every product of the managers fits
  const int64_t ClockLimitMs = (int64_t)1 << 40;
  // 1. reset
  STOP = 0;
  DEPTH = 255;
  DESIRED_TIME = ABSOLUTE_TIME = NO_LIMIT;
  DO_INFINITE = 0;
  DO_PONDER = 0;
  NEW_PONDERHIT = DO_SEARCH_MOVES = 0;
  LAST_MESSAGE = 0;
  int64_t wtime = NO_LIMIT, btime = NO_LIMIT, winc = 0, binc = 0;
  int movestogo = 0;
  int search_moves = 0;

  // 2-3. the words after the command word, cut apart in place; the line
  // buffer bounds how many there are
  char *cursor = str;
  NextWord(&cursor);
  while (const char *w = NextWord(&cursor))
  {
    bool takes_number = !strcmp(w, "depth") || !strcmp(w, "movetime") || !strcmp(w, "wtime") ||
                        !strcmp(w, "winc") || !strcmp(w, "btime") || !strcmp(w, "binc") ||
                        !strcmp(w, "movestogo");
    if (takes_number)
    {
      const char *v = NextWord(&cursor);
      if (!v)  // a keyword without its number is a bad line
        ERROR_END("go string: %s\n", w);
      if (!strcmp(w, "depth"))
      {
        int64_t n = ReadNumber(v, 1000000);
        DEPTH = n <= 1 ? 1 : (int)n;
      }
      else if (!strcmp(w, "movetime"))
      {
        int64_t n = ReadNumber(v, ClockLimitMs);
        ABSOLUTE_TIME = n <= 1 ? 1000 : n * 1000;
      }
      else if (!strcmp(w, "wtime"))
        wtime = ReadNumber(v, ClockLimitMs) * 1000;
      else if (!strcmp(w, "winc"))
        winc = ReadNumber(v, ClockLimitMs) * 1000;
      else if (!strcmp(w, "btime"))
        btime = ReadNumber(v, ClockLimitMs) * 1000;
      else if (!strcmp(w, "binc"))
        binc = ReadNumber(v, ClockLimitMs) * 1000;
      else
      {
        int64_t n = ReadNumber(v, 1000000);
        movestogo = n > 0 ? (int)n : 0;  // no moves to go unless positive
      }
    }
    else if (!strcmp(w, "infinite"))
      DO_INFINITE = 1;
    else if (!strcmp(w, "ponder"))
      DO_PONDER = 1;
    else if (!strcmp(w, "searchmoves"))
      DO_SEARCH_MOVES = 1;
    else if (DO_SEARCH_MOVES)
    {
      // 4. a move text; texts that name no move are skipped, the list keeps
      // room for its closing 0
      uint32_t move = MoveFromText(POSITION, w);
      if (move && search_moves < 255)
        SEARCH_MOVES[search_moves++] = move;
    }
    else
      ERROR_END("go string: %s\n", w);
  }

  // 5. soft limits start unset
  BATTLE_TIME = ORDINARY_TIME = EASY_TIME = NO_LIMIT;
  time_factor = 1.0f;
  INCREASED_DEPTH = 0;

  // 6. a new control period
  if (NEW_GAME || movestogo > old_mtg)
  {
    moves_in_control = movestogo;
    total_white_time = ControlTotal(wtime);
    total_black_time = ControlTotal(btime);
  }

  // 7. no clock for the side to move: analysis
  int64_t clock = POSITION->wtm ? wtime : btime;
  if (clock == NO_LIMIT)
  {
    ANALYSING = 1;
    if (DO_SEARCH_MOVES)
      SEARCH_MOVES[search_moves] = 0;
    return;
  }

  // 8-9. the budget for this move
  int64_t T = clock - (int64_t)BUFFER_TIME * 1000;
  if (T < 0)
    T = 0;
  int64_t I = POSITION->wtm ? winc : binc;
  if (USE_ALTERNATIVE_TIME)
    TimeManagerAlternative(POSITION->wtm ? total_white_time : total_black_time, T, I, movestogo);
  else
    TimeManager(T, I, movestogo);

  // 10.
  ANALYSING = 0;
  if (DO_SEARCH_MOVES)
    SEARCH_MOVES[search_moves] = 0;
}

// ---------------------------------------------------------------- stop test

void HaltSearch()
{
  STOP = 1;
  DO_PONDER = 0;
  DO_INFINITE = 0;
  SUPPRESS_INPUT = 1;
  if (JUMP_IS_SET)
    longjmp(J, 1);
}

void ponderhit()
{
  if (!DO_PONDER)
    return;
  PONDER_HIT = 1;
  NEW_PONDERHIT = 1;
  DO_PONDER = 0;
  // the hard limit counts from now; the soft limits from the start
  ABSOLUTE_TIME += (int64_t)(GetClock() - START_CLOCK);
}

uint64_t SearchNodes(uint64_t *tbhits)
{
  if (!TITANIC_MODE)
  {
    *tbhits = ROOT_POSIZIONE0->tbhits;
    return ROOT_POSIZIONE0->nodes;
  }
  // every record of every thread taking part
  uint64_t nodes = 0;
  *tbhits = 0;
  for (uint64_t t = 0; t < CPUS_SIZE; t++)
    for (int i = 0; i < RP_PER_CPU; i++)
    {
      nodes += ROOT_POSITION[t][i].nodes.load(std::memory_order_relaxed);
      *tbhits += ROOT_POSITION[t][i].tbhits.load(std::memory_order_relaxed);
    }
  return nodes;
}

void Info(int64_t x)
{
  // 1-2. nothing before the output delay
  if (x < (int64_t)OUTPUT_DELAY * 1000)
    return;
  DO_OUTPUT = 1;
  // 3-5.
  uint64_t tbhits;
  uint64_t nodes = SearchNodes(&tbhits);
  LAST_MESSAGE = x;
  int64_t t = x / 1000;
  uint64_t nps = t > 0 ? nodes / (uint64_t)t * 1000 : 0;
  // 6. processor load in per mille of one processor
  double cpu = (double)(uint64_t)(clock() - (clock_t)INIT_CLOCK);
  int load = x > 0 ? (int)(cpu / (double)x * 1000) : 0;
  if (tbhits)
    SEND("info time %lld nodes %lld nps %lld tbhits %lld cpuload %d\n", (long long)t,
         (long long)nodes, (long long)nps, (long long)tbhits, load);
  else
    SEND("info time %lld nodes %lld nps %lld cpuload %d\n", (long long)t, (long long)nodes,
         (long long)nps, load);
}

// The three soft limits, in their order: a failing best move gets up to the
// battle time, an easy one stops at the easy time, an unchallenged one at the
// ordinary time.
static bool SoftLimitReached(int64_t x)
{
  return (!BAD_MOVE && x >= BATTLE_TIME) || (EASY_MOVE && x >= EASY_TIME) ||
         (!BATTLE_MOVE && !BAD_MOVE && x >= ORDINARY_TIME);
}

static void PollInput(typePOS *POSITION)
{
  while (TryInput())
    Input(POSITION);
}

void CheckDone(typePOS *POSITION, int d)
{
  // 1-2.
  if (SUPPRESS_INPUT || !JUMP_IS_SET)
    return;
  if (USE_ALTERNATIVE_TIME)
  {
    CheckDoneAlternative(POSITION, d);
    return;
  }
  // 3-4.
  int64_t x = (int64_t)(GetClock() - START_CLOCK);
  if (d == DEPTH)
    HaltSearch();
  // 5.
  if (x - LAST_MESSAGE > 1000000)
    Info(x);
  // 6. hard limit at every check, soft limits at ends of iterations
  if (!DO_PONDER && !DO_INFINITE && (d <= 0 || d >= 8))
  {
    if (x > ABSOLUTE_TIME)
      HaltSearch();
    if (d != 0 || NEW_PONDERHIT)
    {
      NEW_PONDERHIT = 0;
      if (SoftLimitReached(x))
        HaltSearch();
    }
  }
  // 7.
  PollInput(POSITION);
}

void CheckDoneAlternative(typePOS *POSITION, int d)
{
  // 1-2.
  int64_t x = (int64_t)(GetClock() - START_CLOCK);
  if (d == DEPTH)
    HaltSearch();
  if (x - LAST_MESSAGE > 1000000)
    Info(x);
  // 3. no time limits while pondering or analysing without end, nor at the
  // ends of the short iterations
  if (DO_PONDER || DO_INFINITE || (d >= 1 && d <= 7))
  {
    PollInput(POSITION);
    return;
  }
  // 4-5.
  if (x > ABSOLUTE_TIME)
    HaltSearch();
  if (d == 0 && !NEW_PONDERHIT)
  {
    PollInput(POSITION);
    return;
  }
  // 6. diagnostics
  SEND("DebugTimeA: NEW_PONDERHIT %d INCREASED_DEPTH %d time_factor %f ", NEW_PONDERHIT,
       INCREASED_DEPTH, time_factor);
  SEND("MOVES: EASY %d BATTLE %d BAD %d ", EASY_MOVE, BATTLE_MOVE, BAD_MOVE);
  SEND(" TIMES: EASY %lld BATTLE %lld ORDINARY %lld CLOCK %lld\n", (long long)EASY_TIME,
       (long long)BATTLE_TIME, (long long)ORDINARY_TIME, (long long)x);
  // 7. one extra iteration when well ahead of schedule
  NEW_PONDERHIT = 0;
  if (SoftLimitReached(x))
  {
    if (!INCREASED_DEPTH && time_factor > 1.05)
    {
      INCREASED_DEPTH = 1;
      PollInput(POSITION);
      return;
    }
    HaltSearch();
  }
  // 8.
  PollInput(POSITION);
}
