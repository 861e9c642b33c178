// Command reader and options.
#include "Quindalor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static bool Exact(const char *line, const char *word) { return strcmp(line, word) == 0; }
static bool Prefix(const char *line, const char *word)
{
  return strncmp(line, word, strlen(word)) == 0;
}

[[noreturn]] static void quit() { exit(0); }

static void readyok() { SEND("readyok\n"); }

static void uci()
{
  SEND("id name %s ver. %s\n", ENGINE_NAME, ENGINE_VERSION);
  // The protocol knows only "id name" and "id author", and a host keeps the
  // last line of each: the three further lines are all author lines, the
  // last one carrying the version and the protocol too.
  SEND("id author the %s developers\n", ENGINE_NAME);
  SEND("id author the %s developers; version %s\n", ENGINE_NAME, ENGINE_VERSION);
  SEND("id author the %s developers; version %s; protocol UCI\n", ENGINE_NAME, ENGINE_VERSION);
  SEND("option name Hash type spin min 1 max 65536 default 32\n");
  SEND("option name PawnsHash type spin min 1 max 1024 default 2\n");
  SEND("option name TitanicMode (Capitalist!) type check default false\n");
  SEND("option name TitanicCPUsSizings (Capitalist!) type spin min 1 max %d default 1\n", 4);
  SEND("option name Ponder type check default false\n");
  SEND("option name VerifyNullMove type check default true\n");
  SEND("option name AlternativeTimeUsage (beta) type check default false\n");
  SEND("option name AllowInstantMoveFromHash (ponder off only) type check default true\n");
  SEND("option name BufferTime (milliseconds) type spin min 0 max 10000 default 0\n");
  SEND("option name OutputDelay (milliseconds) type spin min 0 max 60000 default 0\n");
  SEND("uciok\n");
}

// Signed decimal: leading blanks and a sign, stops at the first non-digit, no
// digits give 0; values beyond the int range saturate.
static int ReadInteger(const char *v)
{
  while (*v == ' ' || *v == '\t')
    v++;
  int sign = 1;
  if (*v == '-' || *v == '+')
    sign = (*v++ == '-') ? -1 : 1;
  long long n = 0;
  for (; *v >= '0' && *v <= '9'; v++)
    if (n <= INT_MAX)
      n = n * 10 + (*v - '0');
  n *= sign;
  if (n > INT_MAX)
    n = INT_MAX;
  if (n < INT_MIN)
    n = INT_MIN;
  return (int)n;
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// "false" clears, "true" sets, anything else leaves the switch alone
static void ReadSwitch(unsigned char *sw, const char *v)
{
  if (Exact(v, "false"))
    *sw = 0;
  else if (Exact(v, "true"))
    *sw = 1;
}

static const char *TrueFalse(unsigned char sw) { return sw ? "true" : "false"; }

// The six material scales: store, echo, rebuild the table, drop cached scores.
static bool SetScale(const char *I, const char *v)
{
  static const struct
  {
    const char *name;
    uint64_t *variable;
    int lo, hi;
  } Scales[] = {{"UCI_BishopPairScale", &UCI_BishopPairScale, 0, 150},
                {"UCI_PawnScale", &UCI_PawnScale, 50, 200},
                {"UCI_KnightScale", &UCI_KnightScale, 150, 500},
                {"UCI_BishopScale", &UCI_BishopScale, 150, 500},
                {"UCI_RookScale", &UCI_RookScale, 300, 700},
                {"UCI_QueenScale", &UCI_QueenScale, 500, 1500}};
  for (const auto &s : Scales)
    if (Prefix(I, s.name))
    {
      *s.variable = (uint64_t)Clamp(ReadInteger(v), s.lo, s.hi);
      SEND("Optional %s %d\n", s.name, (int)*s.variable);
      InitMaterialValue();
      EvalHashClear();
      return true;
    }
  return false;
}

// The option named at the start of I, in the order the names are tested.
static void SetOption(char *I)
{
  // the value follows "value" and one separator
  char *v = strstr(I, "value");
  if (!v)
    return;
  v += 5;
  if (*v)
    v++;

  if (Prefix(I, "Hash") || Prefix(I, "TranspositionalTabularSizing"))
  {
    int mb = InitHash(Clamp(ReadInteger(v), 1, INT_MAX));
    SEND("Optional TranspositionalTabularSizing %d\n", mb);
  }
  else if (Prefix(I, "PawnsHash") || Prefix(I, "PawnsZobrist"))
  {
    int mb = InitPawnHash(Clamp(ReadInteger(v), 1, INT_MAX));
    SEND("Optional PawnsZobrist %d\n", mb);
  }
  else if (Prefix(I, "TitanicCPUsSizings"))
  {
    CPUS_SIZE = (uint64_t)Clamp(ReadInteger(v), 1, 4);
    SEND("Optional TitanicCPUsSizings (Capitalist!) %d\n", (int)CPUS_SIZE);
  }
  else if (Prefix(I, "TitanicMode"))
    ReadSwitch(&TITANIC_MODE, v);
  else if (Prefix(I, "BufferTime"))
  {
    BUFFER_TIME = (uint64_t)Clamp(ReadInteger(v), 0, 10000);
    SEND("Optional BufferTime %d\n", (int)BUFFER_TIME);
  }
  else if (Prefix(I, "OutputDelay"))
  {
    OUTPUT_DELAY = (uint64_t)Clamp(ReadInteger(v), 0, 60000);
    SEND("Optional OutputDelay %d\n", (int)OUTPUT_DELAY);
  }
  else if (Prefix(I, "AlternativeTimeUsage"))
  {
    ReadSwitch(&USE_ALTERNATIVE_TIME, v);
    SEND("Optional AlternativeTimeUsage %s\n", TrueFalse(USE_ALTERNATIVE_TIME));
  }
  else if (Prefix(I, "AllowInstantMoveFromHash"))
  {
    ReadSwitch(&ALLOW_INSTANT_MOVE, v);
    SEND("Optional AllowInstantMoveFromHash %s\n", TrueFalse(ALLOW_INSTANT_MOVE));
  }
  else if (Prefix(I, "Ponder"))
  {
    ReadSwitch(&UCI_PONDER, v);
    SEND("Optional Ponder %s\n", TrueFalse(UCI_PONDER));
  }
  else if (SetScale(I, v))
    ;
  else if (Prefix(I, "VerifyNullMove"))
  {
    ReadSwitch(&VERIFY_NULL, v);
    SEND("Optional VerifyNullMove %s\n", TrueFalse(VERIFY_NULL));
  }
}

void ParseInput(typePOS *POSITION, char *I)
{
  // commands that act also while a search runs
  if (Exact(I, "quit"))
    quit();
  if (Exact(I, "stop"))
  {
    HaltSearch();
    // with no search to stop, nothing else would switch input back on
    if (!JUMP_IS_SET)
      SUPPRESS_INPUT = 0;
    return;
  }
  if (Exact(I, "isready"))
  {
    readyok();
    return;
  }
  if (Exact(I, "ponderhit"))
  {
    ponderhit();
    return;
  }
  if (Exact(I, "ucinewgame"))
  {
    HaltSearch();  // during a search this jumps back to the search driver
    NewGame(POSITION, 1);
    SUPPRESS_INPUT = 0;
    return;
  }
  if (JUMP_IS_SET)
    return;
  // a search waiting for its "stop" is still under way: no second one inside
  if (DRIVER_WAITING && (Prefix(I, "go") || Prefix(I, "benchmark")))
  {
    SUPPRESS_INPUT = 0;
    return;
  }

  if (Exact(I, "benchmark"))
    BenchMark(POSITION, "go movetime 1000");
  else if (Prefix(I, "benchmark"))
    BenchMark(POSITION, I + 10);
  else if (Prefix(I, "go"))
  {
    InitSearch(POSITION, I);
    if (BOARD_IS_OK)
      Search(POSITION);
  }
  else if (Prefix(I, "position"))
    InitPosition(POSITION, I + 9);
  else if (Prefix(I, "setoption name"))
    SetOption(I + 15);
  else if (Exact(I, "uci"))
    uci();
  SUPPRESS_INPUT = 0;
}

// Reads one line of standard input, a byte at a time, and acts on it. The
// end of the input, or a read error, ends the program as "quit" does; bytes
// of a line beyond the buffer are dropped up to its newline.
void Input(typePOS *POSITION)
{
  if (SUPPRESS_INPUT)
    return;
  char *I = INPUT_BUFFER;
  const size_t room = INPUT_BUFFER_SIZE - 2;  // the line's two closing zeros
  size_t n = 0;
  while (true)
  {
    char c;
    ssize_t r = read(0, &c, 1);
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0)
    {
      if (n == 0)
        quit();
      break;  // a last line without newline is still handled
    }
    if (c == '\n')
      break;
    if (n < room)
      I[n++] = c;
  }
  I[n] = 0;
  I[n + 1] = 0;
  ParseInput(POSITION, I);
}
