// The options as the command reader sets them, seen by what they change: the
// tables in use, the material table, the threads that search, the time
// budgets and the info lines; what "ucinewgame" clears; the benchmark's
// result lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"
#include "fen_flip.h"
#include "search_fixture.h"

namespace
{
// One line through the command reader, as standard input would give it.
void Send(const std::string &line)
{
  static char buffer[1024];
  snprintf(buffer, sizeof buffer, "%s", line.c_str());
  ParseInput(ROOT_POSIZIONE0, buffer);
}

void SendAll(const std::vector<std::string> &lines)
{
  for (const std::string &l : lines)
    Send("setoption name " + l);
}

constexpr uint64_t kEntriesPerMB = 1048576 / sizeof(typeHash);
constexpr int kPawnEntriesPerMB = 1048576 / 32;

// Every option at its start value again, the tables at their start sizes.
void RestoreOptions()
{
  if (HASH_SIZE != 32 * kEntriesPerMB)
    InitHash(32);
  if (PawnHashSize != 2 * kPawnEntriesPerMB)
    InitPawnHash(2);
  SetThreads(0);
  USE_ALTERNATIVE_TIME = 0;
  ALLOW_INSTANT_MOVE = 1;
  UCI_PONDER = 0;
  VERIFY_NULL = 1;
  BUFFER_TIME = 0;
  OUTPUT_DELAY = 0;
  if (UCI_BishopPairScale != 45 || UCI_PawnScale != 100 || UCI_KnightScale != 300 ||
      UCI_BishopScale != 310 || UCI_RookScale != 500 || UCI_QueenScale != 950)
  {
    SetDefaultScales();
    InitMaterialValue();
    EvalHashClear();
  }
}

// What the options set, in one row: the two table sizes in entries, then
// every option variable.
enum Field
{
  HASH_ENTRIES, PAWN_ENTRIES, CPUS, TITANIC, ALTERNATIVE, INSTANT, PONDER, VERIFY,
  BUFFER, DELAY, PAIR_SCALE, PAWN_SCALE, KNIGHT_SCALE, BISHOP_SCALE, ROOK_SCALE, QUEEN_SCALE,
  FIELDS
};
using Settings = std::array<int64_t, FIELDS>;

Settings Current()
{
  return {(int64_t)HASH_SIZE,       (int64_t)PawnHashSize,  (int64_t)CPUS_SIZE,
          TITANIC_MODE,             USE_ALTERNATIVE_TIME,   ALLOW_INSTANT_MOVE,
          UCI_PONDER,               VERIFY_NULL,            (int64_t)BUFFER_TIME,
          (int64_t)OUTPUT_DELAY,    (int64_t)UCI_BishopPairScale, (int64_t)UCI_PawnScale,
          (int64_t)UCI_KnightScale, (int64_t)UCI_BishopScale, (int64_t)UCI_RookScale,
          (int64_t)UCI_QueenScale};
}

// the start values: 32 MB of 16-byte entries, 2 MB of 32-byte pawn entries
const Settings kStart = {32 * kEntriesPerMB, 2 * kPawnEntriesPerMB, 1, 0, 0, 1, 0, 1, 0, 0,
                         45, 100, 300, 310, 500, 950};

class Options : public ::testing::Test
{
protected:
  void SetUp() override
  {
    EnsureTables();
    RestoreOptions();
  }
  void TearDown() override
  {
    RestoreOptions();
    NewGame(ROOT_POSIZIONE0, 1);
  }
};
}  // namespace

// Each line, sent to a fresh set of options, changes its own setting to the
// value shown and no other setting: names with their advertised suffix and
// the old aliases, the clamping at both ends of each range, the switches.
TEST_F(Options, EachSettingChangesItsOwnVariableOnly)
{
  struct Case
  {
    std::vector<std::string> lines;  // after "setoption name "
    Field field;
    int64_t value;
  };
  const int64_t MB = kEntriesPerMB, PMB = kPawnEntriesPerMB;
  const Case cases[] = {
      // sizes: the largest power of two of megabytes not above the request,
      // at least 1 MB
      {{"Hash value 100"}, HASH_ENTRIES, 64 * MB},
      {{"Hash value 1"}, HASH_ENTRIES, 1 * MB},
      {{"Hash value 0"}, HASH_ENTRIES, 1 * MB},
      {{"Hash value -5"}, HASH_ENTRIES, 1 * MB},
      {{"TranspositionalTabularSizing value 3"}, HASH_ENTRIES, 2 * MB},
      {{"PawnsHash value 4"}, PAWN_ENTRIES, 4 * PMB},
      {{"PawnsHash value 1"}, PAWN_ENTRIES, 1 * PMB},
      {{"PawnsHash value 0"}, PAWN_ENTRIES, 1 * PMB},
      {{"PawnsHash value -3"}, PAWN_ENTRIES, 1 * PMB},
      {{"PawnsZobrist value 7"}, PAWN_ENTRIES, 4 * PMB},
      // 1 ... 4 threads
      {{"TitanicCPUsSizings value 3"}, CPUS, 3},
      {{"TitanicCPUsSizings (Capitalist!) value 2"}, CPUS, 2},
      {{"TitanicCPUsSizings value 4"}, CPUS, 4},
      {{"TitanicCPUsSizings value 5"}, CPUS, 4},
      {{"TitanicCPUsSizings value 9"}, CPUS, 4},
      {{"TitanicCPUsSizings value 0"}, CPUS, 1},
      {{"TitanicCPUsSizings value -3"}, CPUS, 1},
      // switches: "true" sets, "false" clears, any other word keeps
      {{"TitanicMode value true"}, TITANIC, 1},
      {{"TitanicMode (Capitalist!) value true"}, TITANIC, 1},
      {{"TitanicMode value true", "TitanicMode value yes"}, TITANIC, 1},
      {{"TitanicMode value true", "TitanicMode value false"}, TITANIC, 0},
      {{"TitanicMode value True"}, TITANIC, 0},
      {{"AlternativeTimeUsage value true"}, ALTERNATIVE, 1},
      {{"AlternativeTimeUsage (beta) value true", "AlternativeTimeUsage value on"}, ALTERNATIVE, 1},
      {{"AlternativeTimeUsage value true", "AlternativeTimeUsage (beta) value false"}, ALTERNATIVE, 0},
      {{"AllowInstantMoveFromHash value false"}, INSTANT, 0},
      {{"AllowInstantMoveFromHash (ponder off only) value false", "AllowInstantMoveFromHash value 1"}, INSTANT, 0},
      {{"AllowInstantMoveFromHash value false", "AllowInstantMoveFromHash value true"}, INSTANT, 1},
      {{"Ponder value true"}, PONDER, 1},
      {{"Ponder value true", "Ponder value maybe"}, PONDER, 1},
      {{"Ponder value true", "Ponder value false"}, PONDER, 0},
      {{"VerifyNullMove value false"}, VERIFY, 0},
      {{"VerifyNullMove value false", "VerifyNullMove value no"}, VERIFY, 0},
      {{"VerifyNullMove value false", "VerifyNullMove value true"}, VERIFY, 1},
      // milliseconds, 0 ... 10000 and 0 ... 60000
      {{"BufferTime value 250"}, BUFFER, 250},
      {{"BufferTime (milliseconds) value 10000"}, BUFFER, 10000},
      {{"BufferTime value 10001"}, BUFFER, 10000},
      {{"BufferTime value 500", "BufferTime value -1"}, BUFFER, 0},
      {{"OutputDelay value 250"}, DELAY, 250},
      {{"OutputDelay (milliseconds) value 60000"}, DELAY, 60000},
      {{"OutputDelay value 60001"}, DELAY, 60000},
      {{"OutputDelay value 500", "OutputDelay value -1"}, DELAY, 0},
      // the material scales and their ranges
      {{"UCI_BishopPairScale value 150"}, PAIR_SCALE, 150},
      {{"UCI_BishopPairScale value 151"}, PAIR_SCALE, 150},
      {{"UCI_BishopPairScale value -1"}, PAIR_SCALE, 0},
      {{"UCI_PawnScale value 120"}, PAWN_SCALE, 120},
      {{"UCI_PawnScale value 49"}, PAWN_SCALE, 50},
      {{"UCI_PawnScale value 201"}, PAWN_SCALE, 200},
      {{"UCI_KnightScale value 400"}, KNIGHT_SCALE, 400},
      {{"UCI_KnightScale value 149"}, KNIGHT_SCALE, 150},
      {{"UCI_KnightScale value 501"}, KNIGHT_SCALE, 500},
      {{"UCI_BishopScale value 400"}, BISHOP_SCALE, 400},
      {{"UCI_BishopScale value 149"}, BISHOP_SCALE, 150},
      {{"UCI_BishopScale value 501"}, BISHOP_SCALE, 500},
      {{"UCI_RookScale value 600"}, ROOK_SCALE, 600},
      {{"UCI_RookScale value 299"}, ROOK_SCALE, 300},
      {{"UCI_RookScale value 701"}, ROOK_SCALE, 700},
      {{"UCI_QueenScale value 1200"}, QUEEN_SCALE, 1200},
      {{"UCI_QueenScale value 499"}, QUEEN_SCALE, 500},
      {{"UCI_QueenScale value 1501"}, QUEEN_SCALE, 1500},
      {{"UCI_QueenScale value 99999999999"}, QUEEN_SCALE, 1500},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.lines.back());
    RestoreOptions();
    ASSERT_EQ(Current(), kStart);
    SendAll(c.lines);
    Settings want = kStart;
    want[c.field] = c.value;
    EXPECT_EQ(Current(), want);
  }
  // without the word "value" nothing changes
  RestoreOptions();
  SendAll({"Hash 8", "Ponder", "TitanicMode true", "UCI_RookScale 600"});
  EXPECT_EQ(Current(), kStart);
}

namespace
{
// The material table's balance (White's view, 1/100 of a pawn) for the men of fen.
int MaterialBalance(const std::string &fen)
{
  ReadFEN(ROOT_POSIZIONE0, fen.c_str());
  return MATERIAL[(ROOT_POSIZIONE0->DYN->material >> 8) & 0x7ffff].Value;
}

// Six materials, each with one kind of piece more for White (the pawns of
// both sides cancel), and their balances at the start scales.
enum Probe { P_PAWN, P_KNIGHT, P_BISHOP, P_ROOK, P_QUEEN, P_PAIR, PROBES };
const char *const kProbeFEN[PROBES] = {
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",      // P v -
    "4k3/pp6/8/8/8/8/PP6/1N2K3 w - - 0 1",  // NPP v PP
    "4k3/pp6/8/8/8/8/PP6/4KB2 w - - 0 1",   // light bishop, PP v PP
    "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",       // R v -
    "4k3/8/8/8/8/8/8/3QK3 w - - 0 1",       // Q v -
    "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1",     // the bishop pair v -
};
// the balances of the material table's own worked rows
const int kStartBalance[PROBES] = {125, 341, 361, 591, 1056, 762};
}  // namespace

// Each scale, set through the command reader, changes the entries of its own
// piece and of no other (the pair's material has bishops, so the bishop scale
// moves it too); a value outside the range acts as the end of the range. The
// colour twins hold the negated balance. The values after the change are the
// material table's worked rows: knight knots 530/560/640/710 over 150 give
// 692, pawn 50 gives 250, bishop 155 gives 716, rook 700 gives 422, queen
// 1500 gives 668, pair 150 gives 724.
TEST_F(Options, EachMaterialScaleChangesOnlyItsOwnPiece)
{
  struct Case
  {
    const char *line;
    Probe own;
    int balance;
    bool pair_moves;  // the pair probe changes as well
  };
  const Case cases[] = {
      {"UCI_PawnScale value 50", P_PAWN, 250, false},
      {"UCI_PawnScale value 10", P_PAWN, 250, false},  // clamped to 50
      {"UCI_KnightScale value 150", P_KNIGHT, 692, false},
      {"UCI_KnightScale value 100", P_KNIGHT, 692, false},
      {"UCI_BishopScale value 155", P_BISHOP, 716, true},
      {"UCI_RookScale value 700", P_ROOK, 422, false},
      {"UCI_RookScale value 9999", P_ROOK, 422, false},
      {"UCI_QueenScale value 1500", P_QUEEN, 668, false},
      {"UCI_QueenScale value 1600", P_QUEEN, 668, false},
      {"UCI_BishopPairScale value 150", P_PAIR, 724, false},
      {"UCI_BishopPairScale value 200", P_PAIR, 724, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    RestoreOptions();
    for (int p = 0; p < PROBES; p++)
      ASSERT_EQ(MaterialBalance(kProbeFEN[p]), kStartBalance[p]) << kProbeFEN[p];
    Send(std::string("setoption name ") + c.line);
    for (int p = 0; p < PROBES; p++)
    {
      int want = kStartBalance[p];
      if (p == c.own)
        want = c.balance;
      const bool moves = p == c.own || (p == P_PAIR && c.pair_moves);
      const int white = MaterialBalance(kProbeFEN[p]);
      const int black = MaterialBalance(FlipFEN(kProbeFEN[p]));
      if (moves && p != c.own)
        EXPECT_NE(white, want) << kProbeFEN[p];
      else
        EXPECT_EQ(white, want) << kProbeFEN[p];
      EXPECT_EQ(black, -white) << kProbeFEN[p];
    }
  }
}

// A scale setting drops the cached evaluations: the rook's position,
// evaluated before the setting, is worth less after it.
TEST_F(Options, MaterialScaleIsSeenByTheNextEvaluation)
{
  for (const std::string &fen : {std::string(kProbeFEN[P_ROOK]), FlipFEN(kProbeFEN[P_ROOK])})
  {
    SCOPED_TRACE(fen);
    RestoreOptions();
    ReadFEN(ROOT_POSIZIONE0, fen.c_str());
    Eval(ROOT_POSIZIONE0, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
    const int before = ROOT_POSIZIONE0->DYN->Value;
    Send("setoption name UCI_RookScale value 700");  // 591 down to 422
    ReadFEN(ROOT_POSIZIONE0, fen.c_str());
    Eval(ROOT_POSIZIONE0, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
    // the side to move has the rook in both twins
    EXPECT_LT(ROOT_POSIZIONE0->DYN->Value, before);
    EXPECT_GT(ROOT_POSIZIONE0->DYN->Value, 0);
  }
}

namespace
{
struct Budget
{
  int64_t absolute, desired, battle, easy, ordinary;
  bool operator==(const Budget &) const = default;
};

void PrintTo(const Budget &b, std::ostream *os)
{
  *os << "{" << b.absolute << ", " << b.desired << ", " << b.battle << ", " << b.easy << ", "
      << b.ordinary << "}";
}

// The budget of a "go" line for White in the start position, or for Black
// after 1. e4.
Budget BudgetOf(bool white, const std::string &go)
{
  Send(white ? "position startpos" : "position startpos moves e2e4");
  static char line[256];
  snprintf(line, sizeof line, "%s", go.c_str());
  InitSearch(ROOT_POSIZIONE0, line);
  return {ABSOLUTE_TIME, DESIRED_TIME, BATTLE_TIME, EASY_TIME, ORDINARY_TIME};
}
}  // namespace

// Ponder, BufferTime and AlternativeTimeUsage, set through the command
// reader, change the budget of the side to move as their rules say; each row
// for White and for Black, the row's clock being the mover's.
TEST_F(Options, TimeOptionsChangeTheBudget)
{
  struct Case
  {
    const char *what;
    std::vector<std::string> options;
    const char *mover_clock;  // the mover's clock; the other side has 90 s
    Budget budget;
  };
  const Case cases[] = {
      // 60 s sudden death: hard limit 60 s / 4 - 10 ms = 14990000 us, target
      // 14990000 / 11 = 1362727; easy a quarter (340681), ordinary three
      // quarters (1022045)
      {"start values", {}, "60000", {14990000, 1362727, 1362727, 340681, 1022045}},
      // with Ponder on the easy time is a third: 454242
      {"Ponder on", {"Ponder value true"}, "60000", {14990000, 1362727, 1362727, 454242, 1022045}},
      // 10 s held back: 50 s / 4 - 10 ms = 12490000, / 11 = 1135454;
      // 283863 and 851590
      {"BufferTime 10000", {"BufferTime value 10000"}, "60000",
       {12490000, 1135454, 1135454, 283863, 851590}},
      // clamped to 10 s as well
      {"BufferTime 30000", {"BufferTime value 30000"}, "60000",
       {12490000, 1135454, 1135454, 283863, 851590}},
      // 0.4 s: 400000 / 4 - 10000 = 90000, / 11 = 8181; 2045 and 6135
      {"0.4 s", {}, "400", {90000, 8181, 8181, 2045, 6135}},
      // the other manager, below half a second: hard limit 10 ms, target
      // 5 ms; easy a quarter (1250), ordinary three quarters of it (3750)
      {"AlternativeTimeUsage on", {"AlternativeTimeUsage value true"}, "400",
       {10000, 5000, 5000, 1250, 3750}},
  };
  for (const Case &c : cases)
    for (bool white : {true, false})
    {
      SCOPED_TRACE(::testing::Message() << c.what << (white ? ", White" : ", Black"));
      RestoreOptions();
      SendAll(c.options);
      const std::string mine = c.mover_clock;
      const std::string go = white ? "go wtime " + mine + " btime 90000" : "go wtime 90000 btime " + mine;
      EXPECT_EQ(BudgetOf(white, go), c.budget) << go;
    }
}

namespace
{
std::string Captured(const std::function<void()> &f)
{
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}
}  // namespace

// OutputDelay counts milliseconds and holds back both kinds of info line,
// the principal-variation line and the once-a-second line: nothing before
// the delay, the line at it. Either line lets the iteration's "info depth"
// and "info currmove" lines through (DO_OUTPUT).
TEST_F(Options, OutputDelayHoldsBackEveryInfoLine)
{
  struct Case
  {
    const char *setting;
    int64_t delay_us;  // the delay in microseconds, worked from the setting
  };
  const Case cases[] = {{"OutputDelay value 250", 250000},
                        {"OutputDelay value 0", 0},
                        {"OutputDelay value 70000", 60000000}};  // clamped to 60 s
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.setting);
    RestoreOptions();
    Send("position startpos");
    Send(std::string("setoption name ") + c.setting);
    ROOT_BEST_MOVE = (E2 << 6) | E4;
    ROOT_DEPTH = 2;
    for (int64_t x : {c.delay_us - 1, c.delay_us})
    {
      if (x < 0)
        continue;
      const bool shown = x >= c.delay_us;
      char time_field[32];
      snprintf(time_field, sizeof time_field, "info time %" PRId64 " ", x / 1000);

      DO_OUTPUT = 0;
      LAST_MESSAGE = 0;
      std::string out = Captured([&] { Info(x); });
      EXPECT_EQ(out.rfind(time_field, 0) == 0, shown) << x << ": " << out;
      EXPECT_EQ(out.empty(), !shown) << x;
      EXPECT_EQ(DO_OUTPUT, shown) << x;
      EXPECT_EQ(LAST_MESSAGE, shown ? x : 0) << x;

      char pv_field[48];
      snprintf(pv_field, sizeof pv_field, "info multipv 1 time %" PRId64 " ", x / 1000);
      DO_OUTPUT = 0;
      out = Captured([&] { Information(ROOT_POSIZIONE0, x, -32767, 32767, 20); });
      EXPECT_EQ(out.rfind(pv_field, 0) == 0, shown) << x << ": " << out;
      EXPECT_EQ(out.empty(), !shown) << x;
      EXPECT_EQ(DO_OUTPUT, shown) << x;
    }
  }
  ROOT_BEST_MOVE = 0;
  ROOT_DEPTH = 0;
  DO_OUTPUT = 0;
  LAST_MESSAGE = 0;
}

namespace
{
// Searches through the command reader with standard input on an empty pipe;
// the worker threads' node counters start from zero, and the thread options
// are off again afterwards.
class OptionSearch : public SearchFixture
{
protected:
  void SetUp() override
  {
    SearchFixture::SetUp();
    ClearNodeCounters();
  }
  void TearDown() override
  {
    SetThreads(0);
    SearchFixture::TearDown();
  }
};

// Nodes counted in the records of thread t.
uint64_t ThreadNodes(int t)
{
  uint64_t n = 0;
  for (int i = 0; i < RP_PER_CPU; i++)
    n += ROOT_POSITION[t][i].nodes.load();
  return n;
}
}  // namespace

// TitanicMode and TitanicCPUsSizings: with the mode on, every thread that
// takes part searches (its records count nodes) and no other does, and the
// search's node count is theirs together; with the mode off the main record
// searches alone, whatever the number of threads.
TEST_F(OptionSearch, TitanicModeStartsThreadsThatSearch)
{
  struct Case
  {
    std::vector<std::string> options;
    int threads;  // 0: the main record alone
  };
  const Case cases[] = {
      {{"TitanicMode (Capitalist!) value true", "TitanicCPUsSizings (Capitalist!) value 4"}, 4},
      {{"TitanicMode value true", "TitanicCPUsSizings value 2"}, 2},
      {{"TitanicMode value true", "TitanicCPUsSizings value 7"}, 4},
      {{"TitanicCPUsSizings value 4"}, 0},
      {{"TitanicMode value true", "TitanicCPUsSizings value 4", "TitanicMode value false"}, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.options.back());
    SetThreads(0);
    ClearNodeCounters();
    SendAll(c.options);
    Send("ucinewgame");  // nothing learned from the row before
    Send(std::string("position fen ") + BENCHMARK_POS[4]);
    Send("go depth 10");
    uint64_t tbhits, sum = 0;
    const uint64_t nodes = SearchNodes(&tbhits);
    for (int t = 0; t < MAX_CPUS; t++)
    {
      if (t < c.threads)
        EXPECT_GT(ThreadNodes(t), 0u) << "thread " << t;
      else
        EXPECT_EQ(ThreadNodes(t), 0u) << "thread " << t;
      sum += ThreadNodes(t);
    }
    if (c.threads)
      EXPECT_EQ(nodes, sum);
    else
      EXPECT_EQ(nodes, ROOT_POSIZIONE0->nodes);
    EXPECT_GT(nodes, 0u);
  }
}

// "ucinewgame" clears every table that a search fills: the transposition
// and PV tables, the evaluation cache, the history, the positional gains and
// the pawn hash.
TEST_F(OptionSearch, NewGameClearsEveryTable)
{
  struct Table
  {
    const char *name;
    std::function<bool()> clear;
  };
  const Table tables[] = {
      {"transposition table",
       [] {
         for (uint64_t i = 0; i < HASH_SIZE; i++)
         {
           const typeHash e = LoadHash(HashTable + i);
           if (e.hash || e.move || e.flags)
             return false;
         }
         return true;
       }},
      {"PV table",
       [] {
         for (const typePVHash &slot : PVHashTable)
         {
           const typePVHash e = LoadEntry(&slot);
           if (e.hash || e.move)
             return false;
         }
         return true;
       }},
      {"evaluation cache",
       [] {
         for (const auto &e : EvalHash)
           if (e.load())
             return false;
         return true;
       }},
      {"history",
       [] {
         for (auto &t : HISTORY)
           for (auto &p : t)
             for (auto h : p)
               if (h != 0x0800)
                 return false;
         return true;
       }},
      {"positional gains",
       [] {
         for (auto &t : MAX_POSITIONAL_GAIN)
           for (auto &p : t)
             for (auto g : p)
               if (g)
                 return false;
         return true;
       }},
      {"pawn hash",
       [] {
         const unsigned char *b = (const unsigned char *)PawnHash;
         for (size_t i = 0; i < (size_t)PawnHashSize * sizeof(typePawnEval); i++)
           if (b[i])
             return false;
         return true;
       }},
  };
  Send(std::string("position fen ") + BENCHMARK_POS[4]);
  Send("go depth 8");
  for (const Table &t : tables)
    EXPECT_FALSE(t.clear()) << t.name << " untouched by the search";
  Send("ucinewgame");
  for (const Table &t : tables)
    EXPECT_TRUE(t.clear()) << t.name;
}

namespace
{
// One search of the benchmark as its lines show it.
struct BenchSearch
{
  long long info_nodes = -1, info_time = -1;  // the search's last info line
  long long nodes = -1, time = -1;            // its "Position" line
};

struct BenchRun
{
  std::vector<BenchSearch> searches;
  long long total_nodes = -1, total_time = -1, nps = -1;
  std::string code;
};

BenchRun RunBenchmark(const std::vector<std::string> &options, const std::string &go)
{
  EngineProcess engine;
  engine.ReadBanner();
  for (const std::string &o : options)
    engine.Send("setoption name " + o);
  engine.Send("benchmark " + go);
  std::vector<std::string> lines = engine.ReadUntil("Engine code: ", 120000);
  engine.Send("quit");
  EXPECT_EQ(engine.WaitExit(), 0);

  BenchRun run;
  BenchSearch current;
  const std::regex info(R"(info multipv 1 time (\d+) nodes (\d+) .*)");
  const std::regex position(R"(Position (\d+): Nodes: (\d+) Time: (\d+)ms)");
  const std::regex total(R"(Total Nodes: (\d+) Time: (\d+)ms)");
  const std::regex nps(R"(Total NPS: (\d+))");
  std::smatch m;
  for (const std::string &l : lines)
    if (std::regex_match(l, m, info))
    {
      current.info_time = std::stoll(m[1]);
      current.info_nodes = std::stoll(m[2]);
    }
    else if (std::regex_match(l, m, position))
    {
      EXPECT_EQ(std::stoi(m[1]), (int)run.searches.size() + 1) << l;
      current.nodes = std::stoll(m[2]);
      current.time = std::stoll(m[3]);
      run.searches.push_back(current);
      current = BenchSearch();
    }
    else if (std::regex_match(l, m, total))
    {
      run.total_nodes = std::stoll(m[1]);
      run.total_time = std::stoll(m[2]);
    }
    else if (std::regex_match(l, m, nps))
      run.nps = std::stoll(m[1]);
    else if (l.rfind("Engine code: ", 0) == 0)
      run.code = l.substr(13);
    else if (l.rfind("Position", 0) == 0 || l.rfind("Total", 0) == 0)
      ADD_FAILURE() << "a result line out of its form: " << l;
  return run;
}
}  // namespace

// Each position's line carries its number, the nodes of its search (those of
// the search's last info line, of all threads) and its time in milliseconds;
// Total Nodes is the sum of the sixteen, its time the sum of theirs (less
// than a millisecond lost to each rounding), and Total NPS is
// (nodes x 1000 / microseconds) x 1000 for a time between the total's
// milliseconds and the next.
TEST(Benchmark, PositionLinesAndTotals)
{
  struct Case
  {
    const char *what;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"one thread", {}},
      {"four threads", {"TitanicMode value true", "TitanicCPUsSizings value 4"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const BenchRun run = RunBenchmark(c.options, "go depth 7");
    ASSERT_EQ(run.searches.size(), 16u);
    long long nodes = 0, ms = 0;
    for (size_t i = 0; i < run.searches.size(); i++)
    {
      const BenchSearch &s = run.searches[i];
      EXPECT_EQ(s.nodes, s.info_nodes) << "position " << i + 1;
      EXPECT_GT(s.nodes, 0) << "position " << i + 1;
      // the info line's time is taken inside the position's time
      EXPECT_LE(s.info_time, s.time) << "position " << i + 1;
      nodes += s.nodes;
      ms += s.time;
    }
    EXPECT_EQ(run.total_nodes, nodes);
    EXPECT_GE(run.total_time, ms);
    EXPECT_LE(run.total_time, ms + 15);
    ASSERT_GT(run.total_time, 0);
    const long long us_low = run.total_time * 1000, us_high = us_low + 999;
    EXPECT_GE(run.nps, nodes * 1000 / us_high * 1000);
    EXPECT_LE(run.nps, nodes * 1000 / us_low * 1000);
    EXPECT_TRUE(run.code == "portable" || run.code == "popcnt/BMI2 copy" ||
                run.code == "built for this processor")
        << run.code;
  }
}

// VerifyNullMove reaches the search: with the verification off the same
// search from a fresh game visits other nodes, and on again it repeats the
// search of the start value node for node.
TEST_F(OptionSearch, VerifyNullMoveChangesTheSearch)
{
  auto nodes = [](const char *setting) {
    Send(std::string("setoption name VerifyNullMove value ") + setting);
    Send("ucinewgame");
    Send(std::string("position fen ") + BENCHMARK_POS[4]);
    Send("go depth 8");
    return (uint64_t)ROOT_POSIZIONE0->nodes.load();
  };
  const uint64_t on = nodes("true");
  EXPECT_NE(nodes("false"), on);
  EXPECT_EQ(nodes("true"), on);
  EXPECT_EQ(VERIFY_NULL, 1);
}

// A whole search shorter than the delay says nothing but its answer: no
// principal-variation line, no "info depth" line, not even the final line;
// without the delay it says all of them.
TEST_F(OptionSearch, OutputDelayKeepsAShortSearchQuiet)
{
  auto lines = [](const char *delay) {
    Send(std::string("setoption name OutputDelay value ") + delay);
    Send("ucinewgame");
    Send(std::string("position fen ") + BENCHMARK_POS[4]);
    const std::string out = Captured([] { Send("go depth 8"); });
    std::vector<std::string> kinds;
    size_t at = 0;
    while (at < out.size())
    {
      size_t nl = out.find('\n', at);
      if (nl == std::string::npos)
        nl = out.size();
      const std::string l = out.substr(at, nl - at);
      at = nl + 1;
      if (l.rfind("Optional ", 0) == 0)
        continue;
      // the kind of line: its first two words
      const size_t second = l.find(' ', l.find(' ') + 1);
      kinds.push_back(l.substr(0, second));
    }
    return kinds;
  };
  // 60 s: the search of a few milliseconds ends long before
  std::vector<std::string> quiet = lines("60000");
  ASSERT_EQ(quiet.size(), 1u);
  EXPECT_EQ(quiet[0].rfind("bestmove ", 0), 0u) << quiet[0];

  std::vector<std::string> told = lines("0");
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().rfind("bestmove ", 0), 0u) << told.back();
  for (const char *kind : {"info depth", "info multipv"})
    EXPECT_NE(std::find(told.begin(), told.end(), kind), told.end()) << kind;
}

// The bare command searches each position under "go movetime 1000": an
// analysis with a hard limit of one second and no depth limit. A "stop"
// waiting on the input ends each search at its first look at the input, so
// the sixteen searches end at once and the last one's limits are still set.
TEST_F(OptionSearch, BareBenchmarkSearchesForOneSecondEach)
{
  std::string stops;
  for (int i = 0; i < 16; i++)
    stops += "stop\n";
  ASSERT_EQ(write(empty_input[1], stops.data(), stops.size()), (ssize_t)stops.size());
  const std::string out = Captured([] { Send("benchmark"); });
  int positions = 0;
  for (size_t at = out.find("\nPosition "); at != std::string::npos; at = out.find("\nPosition ", at + 1))
    positions++;
  EXPECT_EQ(positions, 16);
  EXPECT_EQ(ABSOLUTE_TIME, 1000000);
  EXPECT_EQ(DEPTH, 255);
  EXPECT_EQ(ANALYSING, 1);
  // the last position stays set up: Black to move
  EXPECT_EQ(ROOT_POSIZIONE0->wtm, 0);
}

// AllowInstantMoveFromHash, and Ponder, which also forbids it: a search in
// play after one that stored an exact result for its root plays the stored
// move at the stored depth without searching, unless an option forbids it;
// then "go depth 2" searches its four half-plies. The only move is the
// king's capture, for White and for Black.
TEST_F(OptionSearch, InstantMoveFromTheTableFollowsTheOptions)
{
  struct Case
  {
    std::vector<std::string> options;
    bool instant;
  };
  const Case cases[] = {
      {{}, true},
      {{"AllowInstantMoveFromHash value false"}, false},
      {{"AllowInstantMoveFromHash (ponder off only) value false", "AllowInstantMoveFromHash value true"}, true},
      {{"Ponder value true"}, false},
      {{"Ponder value true", "Ponder value false"}, true},
  };
  const std::string forced = "k7/8/8/8/8/8/1r6/K7 w - - 0 1";  // Kxb2
  for (const Case &c : cases)
    for (bool white : {true, false})
    {
      SCOPED_TRACE(::testing::Message() << (c.options.empty() ? "start values" : c.options.back())
                                        << (white ? ", White" : ", Black"));
      ALLOW_INSTANT_MOVE = 1;
      UCI_PONDER = 0;
      SendAll(c.options);
      NewGame(ROOT_POSIZIONE0, 1);
      ReadFEN(ROOT_POSIZIONE0, (white ? forced : FlipFEN(forced)).c_str());
      const uint32_t capture = white ? (A1 << 6) | B2 : (A8 << 6) | B7;
      HashExactNew(ROOT_POSIZIONE0->DYN->HASH, capture, 20, 100, FLAG_EXACT);
      // as the previous search of the game left it: deep and not instant
      PREVIOUS_DEPTH = 20;
      PREVIOUS_FAST = 1;
      char go[] = "go depth 2";
      InitSearch(ROOT_POSIZIONE0, go);
      ANALYSING = 0;  // without a clock the line means analysis; this is play
      DriveSearch(ROOT_POSIZIONE0);
      SUPPRESS_INPUT = 0;
      EXPECT_EQ(ROOT_BEST_MOVE, capture);
      EXPECT_EQ(ROOT_DEPTH, c.instant ? 20 : 4);
    }
}
