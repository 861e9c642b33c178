// "go" parsing, the time budgets of both time managers, the stop rule of
// each manager and the cadence of the stop test.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "fen_flip.h"
#include "fixtures.h"
#include "search_fixture.h"

namespace
{
const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The same "go" line for the other side: each clock and increment given to
// the other colour.
std::string SwapClocks(const std::string &line)
{
  std::istringstream in(line);
  std::string word, out;
  while (in >> word)
  {
    if (word == "wtime")
      word = "btime";
    else if (word == "btime")
      word = "wtime";
    else if (word == "winc")
      word = "binc";
    else if (word == "binc")
      word = "winc";
    out += (out.empty() ? "" : " ") + word;
  }
  return out;
}

// Parses a "go" line for the start position with White to move, or, for
// Black, its colour twin: Black to move and the clocks swapped, so that the
// side to move has the same clock, increment and moves to go.
void Go(const std::string &line, bool white = true)
{
  EnsureTables();
  static char position[256];
  snprintf(position, sizeof position, "fen %s", (white ? START_FEN : FlipFEN(START_FEN)).c_str());
  InitPosition(ROOT_POSIZIONE0, position);
  static char buffer[4096];
  snprintf(buffer, sizeof buffer, "%s", (white ? line : SwapClocks(line)).c_str());
  InitSearch(ROOT_POSIZIONE0, buffer);
}

struct Budget
{
  int64_t absolute, desired, battle, easy, ordinary;
};

Budget Current() { return {ABSOLUTE_TIME, DESIRED_TIME, BATTLE_TIME, EASY_TIME, ORDINARY_TIME}; }

void ExpectBudget(const Budget &want)
{
  Budget got = Current();
  EXPECT_EQ(got.absolute, want.absolute);
  EXPECT_EQ(got.desired, want.desired);
  EXPECT_EQ(got.battle, want.battle);
  EXPECT_EQ(got.easy, want.easy);
  EXPECT_EQ(got.ordinary, want.ordinary);
}

// One budget, written for White to move and checked for both colours.
struct BudgetRow
{
  const char *line;
  Budget want;
  int buffer = 0;                // BufferTime, ms
  bool ponder = false;           // the Ponder option
  const char *period = nullptr;  // the game's first "go", before the line
  float factor = 1.0f;           // the alternative manager's time factor
};

const char *Colour(bool white) { return white ? "White to move" : "Black to move"; }

// Options and control-period state that the budget tests change, put back
// afterwards; the next test finds a fresh game.
class TimeBudget : public ::testing::Test
{
protected:
  void SetUp() override
  {
    EnsureTables();
    alternative = USE_ALTERNATIVE_TIME;
    ponder = UCI_PONDER;
    buffer = BUFFER_TIME;
    USE_ALTERNATIVE_TIME = 0;
    UCI_PONDER = 0;
    BUFFER_TIME = 0;
  }

  void TearDown() override
  {
    USE_ALTERNATIVE_TIME = alternative;
    UCI_PONDER = ponder;
    BUFFER_TIME = buffer;
    moves_in_control = old_mtg = 0;
    total_white_time = total_black_time = 0;
    NewGame(ROOT_POSIZIONE0, 1);
  }

  void ExpectRows(const BudgetRow *rows, size_t n, bool use_alternative)
  {
    USE_ALTERNATIVE_TIME = use_alternative;
    for (size_t i = 0; i < n; i++)
      for (bool white : {true, false})
      {
        const BudgetRow &r = rows[i];
        SCOPED_TRACE(::testing::Message() << Colour(white) << ": " << (r.period ? r.period : "")
                                          << (r.period ? ", then " : "") << r.line << ", BufferTime "
                                          << r.buffer << (r.ponder ? ", Ponder on" : ""));
        BUFFER_TIME = (uint64_t)r.buffer;
        UCI_PONDER = r.ponder;
        NEW_GAME = 1;
        if (r.period)
        {
          Go(r.period, white);
          NEW_GAME = 0;
        }
        Go(r.line, white);
        EXPECT_EQ(ANALYSING, 0);
        ExpectBudget(r.want);
        EXPECT_FLOAT_EQ(time_factor, r.factor);
      }
  }

  unsigned char alternative, ponder;
  uint64_t buffer;
};
}  // namespace

// Every row gives the side to move a clock, increment and buffer unlike the
// other side's, so a budget drawn from the wrong colour shows. T is the
// clock less BufferTime, I the increment, k = min(movestogo, 25).
TEST_F(TimeBudget, DefaultManager)
{
  const BudgetRow rows[] = {
      // T = 60 s, no moves to go: absolute T / 4 - 10 ms = 14990000; desired
      // absolute / 11 = 1362727; easy a quarter, 340681; ordinary three
      // quarters, 4088181 >> 2 = 1022045
      {"go wtime 60000 btime 20000", {14990000, 1362727, 1362727, 340681, 1022045}},
      // with Ponder on the easy time is a third: 1362727 / 3 = 454242
      {"go wtime 60000 btime 20000", {14990000, 1362727, 1362727, 454242, 1022045}, 0, true},
      // "ponder" in the line budgets as usual
      {"go ponder wtime 60000 btime 20000", {14990000, 1362727, 1362727, 340681, 1022045}},
      // the increment adds to the desired time only: 2000000 + 1362727 =
      // 3362727; easy 3362727 >> 2 = 840681; ordinary 10088181 >> 2 = 2522045
      {"go wtime 60000 btime 20000 winc 2000 binc 500", {14990000, 3362727, 3362727, 840681, 2522045}},
      // the shorter clock and increment: T = 20 s: absolute 5000000 - 10000
      // = 4990000; desired 500000 + 4990000 / 11 = 500000 + 453636 = 953636;
      // easy 238409; ordinary 2860908 >> 2 = 715227
      {"go wtime 20000 btime 60000 winc 500 binc 2000", {4990000, 953636, 953636, 238409, 715227}},
      // T = 0.5 s: 125000 - 10000 = 115000; 115000 / 11 = 10454; easy 2613;
      // ordinary 31362 >> 2 = 7840
      {"go wtime 500 btime 90000", {115000, 10454, 10454, 2613, 7840}},
      // clocks too short for the formula: T / 4 - 10 ms is negative, so the
      // absolute time is 1 ms and the desired 90 us, raised to 1 ms
      {"go wtime 30 btime 9000", {1000, 1000, 1000, 250, 750}},
      // an increment is no licence to pass the hard limit: desired 2000090,
      // cut to the absolute 1000
      {"go wtime 30 btime 9000 winc 2000", {1000, 1000, 1000, 250, 750}},
      // a non-positive movestogo counts as none; movetime gives way to a clock
      {"go wtime 60000 btime 20000 movestogo 0", {14990000, 1362727, 1362727, 340681, 1022045}},
      {"go wtime 60000 btime 20000 movestogo -3", {14990000, 1362727, 1362727, 340681, 1022045}},
      {"go wtime 60000 btime 20000 movetime 5", {14990000, 1362727, 1362727, 340681, 1022045}},
      // 40 moves in 10 minutes with 1 s increments, k = 25: desired
      // T / 25 + I = 24 s + 1 s; absolute T * 25 / 97 - 1 s (T above 10 s) =
      // 154639175 - 1000000
      {"go wtime 600000 btime 300000 winc 1000 binc 3000 movestogo 40",
       {153639175, 25000000, 25000000, 6250000, 18750000}},
      // one move to go, k = 1: desired T = 60 s; absolute T - 1 s, and 1 s
      // more off for the last move (above 10 s): 58 s, which caps the desired
      {"go wtime 60000 btime 90000 movestogo 1", {58000000, 58000000, 58000000, 14500000, 43500000}},
      // T = 8 s, k = 5: desired 1600000; absolute 40000000 / 17 - T / 10 =
      // 2352941 - 800000 = 1552941, which caps the desired; easy 388235;
      // ordinary 4658823 >> 2 = 1164705
      {"go wtime 8000 btime 30000 movestogo 5", {1552941, 1552941, 1552941, 388235, 1164705}},
      // T = 5 s, last move: absolute 5000000 - 500000 = 4500000, then a
      // tenth off (below 10 s) = 4050000; caps the desired 5 s
      {"go wtime 5000 btime 1000 movestogo 1", {4050000, 4050000, 4050000, 1012500, 3037500}},
      // T = 1 ms, k = 3: absolute 1000 * 3 / 9 - 100 = 233, raised to 1 ms;
      // desired 333, raised to 1 ms
      {"go wtime 1 btime 50000 movestogo 3", {1000, 1000, 1000, 250, 750}},
      // BufferTime comes off the clock: T = 61 s - 1 s = 60 s as above
      {"go wtime 61000 btime 20000", {14990000, 1362727, 1362727, 340681, 1022045}, 1000},
      {"go wtime 600500 btime 300000 winc 1000 binc 3000 movestogo 40",
       {153639175, 25000000, 25000000, 6250000, 18750000}, 500},
      // the whole clock held back: T = 0, the floors of 1 ms
      {"go wtime 1000 btime 60000", {1000, 1000, 1000, 250, 750}, 2000},
  };
  ExpectRows(rows, std::size(rows), false);
}

// T' = max(9 T / 10, T - 0.5 s) is the usable time; a control period's total
// is max(95 % of the clock, the clock less 0.5 s) at its first "go". Above
// 10 s both come to the clock less 0.5 s, so the first "go" of a period has
// the factor f = movestogo at the start x T' / (total x movestogo) = 1.
TEST_F(TimeBudget, AlternativeManager)
{
  const char *period10 = "go wtime 64500 btime 30000 movestogo 10";  // White's total 64 s
  const BudgetRow rows[] = {
      // with moves to go; D is the desired time, easy D >> 2, ordinary
      // 3 x (D >> 2)
      // first "go", T' = total = 64 s, f = 1: D = T' / 40 + I = 2100000;
      // absolute min(6 D, T' x 42 / 43) = 12600000
      {"go wtime 64500 btime 30000 winc 500 binc 100 movestogo 40",
       {12600000, 2100000, 2100000, 525000, 1575000}},
      // later in the period, T' = 30 s: f = 40 x 30 / (64 x 20) = 0.9375, so
      // D = T' / 20 + I = 2000000; absolute min(6 D, T' f 22 / 23) = 12000000
      {"go wtime 30500 btime 20000 winc 500 binc 100 movestogo 20", {12000000, 2000000, 2000000, 500000, 1500000},
       0, false, "go wtime 64500 btime 30000 movestogo 40", 0.9375f},
      // T' = 16 s: f = 10 x 16 / (64 x 5) = 0.5: D = T' / 5 = 3200000;
      // absolute min(6 D, 16000000 x 0.5 x 7 / 8) = 7000000
      {"go wtime 16500 btime 30000 movestogo 5", {7000000, 3200000, 3200000, 800000, 2400000},
       0, false, period10, 0.5f},
      // ahead of schedule, T' = 40 s: f = 10 x 40 / (64 x 5) = 1.25: D =
      // min(T', f T' f / 5) = 12500000; f >= 1.2: absolute T' x 6 / 7 =
      // 34285714
      {"go wtime 40500 btime 30000 movestogo 5", {34285714, 12500000, 12500000, 3125000, 9375000},
       0, false, period10, 1.25f},
      // two moves to go, T' = 8 s: f = 10 x 8 / (64 x 2) = 0.625: D = T' / 2
      // = 4000000; absolute T' x 3 / 4 = 6000000
      {"go wtime 8500 btime 30000 movestogo 2", {6000000, 4000000, 4000000, 1000000, 3000000},
       0, false, period10, 0.625f},
      // more moves to go than last time start a new period: total 32 s,
      // f = 1, D = T' / 40 = 800000, absolute 6 D
      {"go wtime 32500 btime 30000 movestogo 40", {4800000, 800000, 800000, 200000, 600000}, 0, false, period10},
      // the last move of a period, f = 1: D = min(T', T' + I) = T'; absolute
      // T' x 2 / 3 = 42666666
      {"go wtime 64500 btime 20000 winc 1000 binc 3000 movestogo 1",
       {42666666, 64000000, 64000000, 16000000, 48000000}},
      // BufferTime off the clock but not off the total: T' = 64 s, total
      // 64.5 s, f < 1: D = T' / 40 = 1600000, absolute 6 D
      {"go wtime 65000 btime 30000 movestogo 40", {9600000, 1600000, 1600000, 400000, 1200000}, 500, false,
       nullptr, 64.0f / 64.5f},
      // the whole clock held back: T = T' = 0, f = 0: D = 0 / 2 + I = 1 s;
      // absolute 0, raised to 10 ms
      {"go wtime 1000 btime 60000 winc 1000 movestogo 2", {10000, 1000000, 1000000, 250000, 750000}, 2000, false,
       nullptr, 0.0f},
      // ... and without an increment D = 0, raised to 5 ms
      {"go wtime 1000 btime 60000 movestogo 2", {10000, 5000, 5000, 1250, 3750}, 2000, false, nullptr, 0.0f},

      // sudden death, x = T' / 20; desired I + x T' / (50 x - 20 I),
      // absolute x T' / (5 x - 3 I) while I < x
      // T' = total = 16 s, I = 0: desired T' / 50, absolute T' / 5
      {"go wtime 16500 btime 60000", {3200000, 320000, 320000, 80000, 240000}},
      // with Ponder on, desired T' / 44 = 363636
      {"go wtime 16500 btime 60000", {3200000, 363636, 363636, 90909, 272727}, 0, true},
      // I = 1 s >= x = 0.8 s: absolute T' / 2, desired I + T' / 30 =
      // 1533333 (with Ponder on T' / 24: 1666666)
      {"go wtime 16500 btime 60000 winc 1000 binc 200", {8000000, 1533333, 1533333, 383333, 1149999}},
      {"go wtime 16500 btime 60000 winc 1000 binc 200", {8000000, 1666666, 1666666, 416666, 1249998}, 0, true},
      // T' = 16 s of a total of 64 s, I = 0.1 s: desired 100000 + 1.28e13 /
      // 38e6 = 436842; absolute 1.28e13 / 3.7e6 = 3459459, and with
      // r = (T' + 20 I) / total = 0.28125 below a third, times 3 r = 2918918
      {"go wtime 16500 btime 30000 winc 100 binc 400", {2918918, 436842, 436842, 109210, 327630},
       0, false, "go wtime 64500 btime 30000"},
      // T' = 24 s of 64 s: r = 0.375, not below a third: the absolute stays
      // T' / 5 = 4800000
      {"go wtime 24500 btime 30000", {4800000, 480000, 480000, 120000, 360000}, 0, false,
       "go wtime 64500 btime 30000"},
      // a total below 10 s is 95 % of the clock: 7.6 s of 8 s; T' = 2.34 s,
      // r = 2.34 / 7.6 = 0.30789 below a third: absolute T' / 5 x 3 r =
      // 468000 x 0.92368 = 432284; desired T' / 50 = 46800
      {"go wtime 2600 btime 30000", {432284, 46800, 46800, 11700, 35100}, 0, false, "go wtime 8000 btime 30000"},
      // T' = 8 s of 64 s: r = 0.125 below a sixth halves the absolute T' / 5
      {"go wtime 8500 btime 30000", {800000, 160000, 160000, 40000, 120000}, 0, false,
       "go wtime 64500 btime 30000"},
      // short clocks: T' = 0.36 s: absolute 10 ms, desired 5 ms
      {"go wtime 400 btime 60000", {10000, 5000, 5000, 1250, 3750}},
      // T = 1.5 s less a 1 s buffer: T' = 0.45 s, the same
      {"go wtime 1500 btime 60000", {10000, 5000, 5000, 1250, 3750}, 1000},
      // T' = 0.72 s: absolute x = 36000, D = T' / 80 = 9000
      {"go wtime 800 btime 60000", {36000, 9000, 9000, 2250, 6750}},
      // ... unless I >= 0.5 s: absolute T' / 2, D = I + T' / 30 = 524000
      {"go wtime 800 btime 60000 winc 500 binc 100", {360000, 524000, 524000, 131000, 393000}},
      // T' = 1.35 s: absolute T' / 10 = 135000, D = T' / 50 = 27000
      {"go wtime 1500 btime 60000", {135000, 27000, 27000, 6750, 20250}},
  };
  ExpectRows(rows, std::size(rows), true);
}

// Whatever the search before it left, a "go" line starts from its own limits.
TEST_F(TimeBudget, EveryGoStartsAfresh)
{
  for (bool use_alternative : {false, true})
    for (bool white : {true, false})
    {
      SCOPED_TRACE(::testing::Message() << Colour(white) << (use_alternative ? ", alternative manager" : ""));
      USE_ALTERNATIVE_TIME = use_alternative;
      Go("go infinite ponder depth 3 movetime 100 searchmoves e2e4", white);
      STOP = 1;
      NEW_PONDERHIT = 1;
      INCREASED_DEPTH = 1;
      LAST_MESSAGE = 5000000;
      time_factor = 3.0f;
      Go("go wtime 60000 btime 20000", white);
      EXPECT_EQ(STOP, 0);
      EXPECT_EQ(DEPTH, 255);
      EXPECT_EQ(DO_INFINITE, 0);
      EXPECT_EQ(DO_PONDER, 0);
      EXPECT_EQ(NEW_PONDERHIT, 0);
      EXPECT_EQ(DO_SEARCH_MOVES, 0);
      EXPECT_EQ(INCREASED_DEPTH, 0);
      EXPECT_EQ(LAST_MESSAGE, 0);
      EXPECT_FLOAT_EQ(time_factor, 1.0f);
    }
}

TEST_F(TimeBudget, AlternativeControlPeriod)
{
  USE_ALTERNATIVE_TIME = 1;
  for (bool white : {true, false})
  {
    SCOPED_TRACE(Colour(white));
    int64_t &own = white ? total_white_time : total_black_time;
    int64_t &other = white ? total_black_time : total_white_time;
    NEW_GAME = 1;
    Go("go wtime 600000 btime 120000 movestogo 40", white);
    EXPECT_EQ(moves_in_control, 40);
    // max(95 %, clock - 0.5 s) of each clock
    EXPECT_EQ(own, 599500000);
    EXPECT_EQ(other, 119500000);
    EXPECT_EQ(old_mtg, 40);
    // fewer moves to go keep the control period
    NEW_GAME = 0;
    Go("go wtime 300000 btime 60000 movestogo 20", white);
    EXPECT_EQ(moves_in_control, 40);
    EXPECT_EQ(own, 599500000);
    EXPECT_EQ(old_mtg, 20);
    // as many moves to go as before (the same move searched again) keep it
    Go("go wtime 250000 btime 50000 movestogo 20", white);
    EXPECT_EQ(own, 599500000);
    EXPECT_EQ(other, 119500000);
    // more moves to go start a new one
    Go("go wtime 300000 btime 60000 movestogo 40", white);
    EXPECT_EQ(own, 299500000);
    EXPECT_EQ(other, 59500000);
    // a new game starts one whatever the moves to go
    NEW_GAME = 1;
    Go("go wtime 100000 btime 20000 movestogo 10", white);
    EXPECT_EQ(moves_in_control, 10);
    EXPECT_EQ(own, 99500000);
    // huge clocks never overflow
    Go("go wtime 99999999999999 btime 99999999999999 winc 99999999999 binc 99999999999", white);
    EXPECT_GT(ABSOLUTE_TIME, 0);
    EXPECT_GT(BATTLE_TIME, 0);
  }
}

TEST_F(TimeBudget, AnalysisLimits)
{
  struct Case
  {
    const char *line;
    int depth;
    int64_t absolute;
    unsigned char infinite;
  } cases[] = {
      {"go", 255, NO_LIMIT, 0},
      {"go infinite", 255, NO_LIMIT, 1},
      {"go depth 7", 7, NO_LIMIT, 0},
      {"go depth 1", 1, NO_LIMIT, 0},
      {"go depth 0", 1, NO_LIMIT, 0},
      {"go depth -4", 1, NO_LIMIT, 0},
      {"go movetime 2500", 255, 2500000, 0},
      {"go movetime 0", 255, 1000, 0},
      {"go   movetime   300  ", 255, 300000, 0},
      // the other side's clock alone: the side to move analyses
      {"go btime 5000 binc 100", 255, NO_LIMIT, 0},
      {"go btime 5000 movetime 700", 255, 700000, 0},
  };
  BUFFER_TIME = 3000;
  for (bool white : {true, false})
    for (bool use_alternative : {false, true})
      for (const Case &c : cases)
      {
        SCOPED_TRACE(::testing::Message() << Colour(white) << ": " << c.line
                                          << (use_alternative ? ", alternative manager" : ""));
        USE_ALTERNATIVE_TIME = use_alternative;
        Go(c.line, white);
        EXPECT_EQ(ANALYSING, 1);
        EXPECT_EQ(DEPTH, c.depth);
        EXPECT_EQ(ABSOLUTE_TIME, c.absolute);
        EXPECT_EQ(DO_INFINITE, c.infinite);
        EXPECT_EQ(BATTLE_TIME, NO_LIMIT);
        EXPECT_EQ(EASY_TIME, NO_LIMIT);
        EXPECT_EQ(ORDINARY_TIME, NO_LIMIT);
      }
}

TEST_F(TimeBudget, SearchMoves)
{
  Go("go searchmoves e2e4 g1f3");
  EXPECT_EQ(DO_SEARCH_MOVES, 1);
  EXPECT_EQ(SEARCH_MOVES[0], (uint32_t)(E2 << 6 | E4));
  EXPECT_EQ(SEARCH_MOVES[1], (uint32_t)(G1 << 6 | F3));
  EXPECT_EQ(SEARCH_MOVES[2], 0u);
  // texts that name no square are skipped; the list keeps its terminator
  std::string many = "go searchmoves zz99 e2";
  for (int i = 0; i < 400; i++)
    many += " a2a3";
  Go(many);
  int n = 0;
  while (SEARCH_MOVES[n])
    n++;
  EXPECT_EQ(n, 255);
  // keywords keep their meaning after searchmoves
  Go("go searchmoves e2e4 depth 3");
  EXPECT_EQ(DEPTH, 3);
  EXPECT_EQ(SEARCH_MOVES[1], 0u);
}

// ---------------------------------------------------------------- stop rule

namespace
{
constexpr int64_t SECOND = 1000000;

enum : unsigned
{
  Bad = 1,        // BAD_MOVE: the best move is failing
  Easy = 2,       // EASY_MOVE
  Battle = 4,     // BATTLE_MOVE: another move challenged the best
  Pondering = 8,  // "go ponder"
  Infinite = 16,  // "go infinite"
  Ponderhit = 32  // a ponderhit the stop test has not yet seen
};

// The stop test called the way the search calls it, with the search's
// state set up by hand: standard input is an empty pipe, and the limits of
// a timed search are the easy time 2 s, the ordinary time 4 s, the battle
// time 6 s and the hard limit 10 s.
class StopRule : public SearchFixture
{
protected:
  void SetUp() override
  {
    SearchFixture::SetUp();
    alternative = USE_ALTERNATIVE_TIME;
    Limits(0, 255);
  }

  void TearDown() override
  {
    USE_ALTERNATIVE_TIME = alternative;
    EASY_MOVE = BATTLE_MOVE = BAD_MOVE = 0;
    DO_PONDER = 0;
    DO_INFINITE = 0;
    PONDER_HIT = 0;
    STOP = 0;
    NEW_PONDERHIT = INCREASED_DEPTH = 0;
    JUMP_IS_SET = 0;
    SUPPRESS_INPUT = 0;
    time_factor = 1.0f;
    NODE_CHECK = 0;
    LAST_MESSAGE = 0;
    SearchFixture::TearDown();
  }

  // The state of a search that started `elapsed` microseconds ago.
  void Limits(unsigned flags, int depth, float factor = 1.0f, int64_t elapsed = 0)
  {
    ABSOLUTE_TIME = 10 * SECOND;
    DESIRED_TIME = BATTLE_TIME = 6 * SECOND;
    ORDINARY_TIME = 4 * SECOND;
    EASY_TIME = 2 * SECOND;
    DEPTH = depth;
    BAD_MOVE = (flags & Bad) != 0;
    EASY_MOVE = (flags & Easy) != 0;
    BATTLE_MOVE = (flags & Battle) != 0;
    DO_PONDER = (flags & Pondering) != 0;
    DO_INFINITE = (flags & Infinite) != 0;
    NEW_PONDERHIT = (flags & Ponderhit) != 0;
    time_factor = factor;
    INCREASED_DEPTH = 0;
    STOP = 0;
    START_CLOCK = GetClock() - (uint64_t)elapsed;
    LAST_MESSAGE = 0;
  }

  // Runs the stop test with d = 0, as at a node check, or d = the plies of
  // the iteration just finished; true when it stopped the search.
  bool Stops(int d)
  {
    volatile bool halted = true;
    ::testing::internal::CaptureStdout();  // the alternative test's diagnostics
    SUPPRESS_INPUT = 0;
    JUMP_IS_SET = 1;
    if (setjmp(J) == 0)
    {
      CheckDone(ROOT_POSIZIONE0, d);
      halted = false;
    }
    JUMP_IS_SET = 0;
    SUPPRESS_INPUT = 0;
    ::testing::internal::GetCapturedStdout();
    return halted;
  }

  unsigned char alternative;
};

const char *Manager(bool use_alternative) { return use_alternative ? "alternative manager" : "default manager"; }
}  // namespace

TEST_F(StopRule, HardSoftAndDepthLimitsOfBothManagers)
{
  struct
  {
    int d;          // 0: a node check; else the plies of the iteration just ended
    double at;      // seconds into the search
    unsigned flags;
    int depth;      // the depth limit in plies
    float factor;   // the alternative manager's time factor
    bool stops, stops_alternative;
  } rows[] = {
      // the hard limit at every node check, whatever the flags
      {0, 11, 0, 255, 1.0f, true, true},
      {0, 11, Bad, 255, 1.0f, true, true},
      // ... and at the ends of iterations from 8 plies on
      {8, 11, Bad, 255, 1.0f, true, true},
      {8, 11, 0, 255, 1.1f, true, true},
      // ... but not at the end of a shorter iteration
      {7, 11, 0, 255, 1.0f, false, false},
      {1, 11, Bad, 255, 1.0f, false, false},
      // a node check tests no soft limit
      {0, 9, 0, 255, 1.0f, false, false},
      {0, 9, Easy, 255, 1.0f, false, false},
      // soft limits at iteration ends: past the battle time unless failing
      {8, 7, 0, 255, 1.0f, true, true},
      {8, 7, Battle, 255, 1.0f, true, true},
      {20, 7, Battle, 255, 1.0f, true, true},
      {8, 7, Bad, 255, 1.0f, false, false},
      // past the ordinary time when neither challenged nor failing
      {8, 5, 0, 255, 1.0f, true, true},
      {8, 5, Battle, 255, 1.0f, false, false},
      {8, 5, Bad, 255, 1.0f, false, false},
      // past the easy time with an easy move, failing or not
      {8, 3, Easy, 255, 1.0f, true, true},
      {8, 3, Easy | Bad, 255, 1.0f, true, true},
      {8, 3, 0, 255, 1.0f, false, false},
      {8, 1, Easy, 255, 1.0f, false, false},
      // the alternative manager, ahead of schedule (factor above 1.05),
      // grants one more iteration past a soft limit; the default ignores it
      {8, 7, 0, 255, 1.1f, true, false},
      {8, 5, 0, 255, 1.1f, true, false},
      {8, 5, 0, 255, 1.04f, true, true},
      // right after a ponderhit the node check applies the soft limits
      {0, 5, Ponderhit, 255, 1.0f, true, true},
      {0, 5, Ponderhit | Battle, 255, 1.0f, false, false},
      {0, 1, Ponderhit, 255, 1.0f, false, false},
      // pondering and infinite searches never stop by the clock
      {0, 11, Pondering, 255, 1.0f, false, false},
      {8, 11, Pondering, 255, 1.0f, false, false},
      {0, 11, Infinite, 255, 1.0f, false, false},
      {8, 11, Infinite, 255, 1.0f, false, false},
      // the depth limit at the end of its iteration, whatever the time
      {5, 0, 0, 5, 1.0f, true, true},
      {1, 0, 0, 1, 1.0f, true, true},
      {7, 0, Bad, 7, 1.0f, true, true},
      {5, 0, Pondering, 5, 1.0f, true, true},
      {5, 0, Infinite, 5, 1.0f, true, true},
      {4, 0, 0, 5, 1.0f, false, false},
      {0, 0, 0, 1, 1.0f, false, false},
  };
  for (bool use_alternative : {false, true})
    for (const auto &r : rows)
    {
      SCOPED_TRACE(::testing::Message() << Manager(use_alternative) << ": d " << r.d << " at " << r.at
                                        << " s, flags " << r.flags << ", depth " << r.depth << ", factor "
                                        << r.factor);
      USE_ALTERNATIVE_TIME = use_alternative;
      Limits(r.flags, r.depth, r.factor, (int64_t)(r.at * SECOND));
      const bool stops = Stops(r.d);
      EXPECT_EQ(stops, use_alternative ? r.stops_alternative : r.stops);
      EXPECT_EQ(STOP, stops ? 1 : 0);
      if (stops)  // a halt ends pondering and infinite alike
        EXPECT_EQ(DO_PONDER | DO_INFINITE, 0);
    }
}

// Outside a running search, or while input is held off (the driver's own
// output), the stop test does nothing, whatever the clock; a halt there only
// sets the flags.
TEST_F(StopRule, NothingStopsWithoutARunningSearch)
{
  for (bool use_alternative : {false, true})
  {
    SCOPED_TRACE(Manager(use_alternative));
    USE_ALTERNATIVE_TIME = use_alternative;
    Limits(0, 1, 1.0f, 11 * SECOND);
    JUMP_IS_SET = 0;
    CheckDone(ROOT_POSIZIONE0, 1);
    EXPECT_EQ(STOP, 0);
    volatile bool halted = false;
    JUMP_IS_SET = 1;
    SUPPRESS_INPUT = 1;
    if (setjmp(J) == 0)
      CheckDone(ROOT_POSIZIONE0, 1);
    else
      halted = true;
    EXPECT_FALSE(halted);
    EXPECT_EQ(STOP, 0);
    JUMP_IS_SET = 0;
    SUPPRESS_INPUT = 0;
  }
  Limits(Pondering | Infinite, 255);
  HaltSearch();
  EXPECT_EQ(STOP, 1);
  EXPECT_EQ(DO_PONDER, 0);
  EXPECT_EQ(DO_INFINITE, 0);
  EXPECT_EQ(SUPPRESS_INPUT, 1);
}

// One more iteration at most: the next soft limit that fires stops it.
TEST_F(StopRule, AlternativeExtraIterationIsGrantedOnce)
{
  USE_ALTERNATIVE_TIME = 1;
  Limits(0, 255, 1.1f, 7 * SECOND);
  EXPECT_FALSE(Stops(8));
  EXPECT_EQ(INCREASED_DEPTH, 1);
  EXPECT_TRUE(Stops(9));
}

TEST_F(StopRule, PonderhitTurnsPonderingIntoATimedSearch)
{
  for (bool use_alternative : {false, true})
  {
    SCOPED_TRACE(Manager(use_alternative));
    USE_ALTERNATIVE_TIME = use_alternative;

    // not pondering: nothing changes
    Limits(0, 255, 1.0f, 5 * SECOND);
    ponderhit();
    EXPECT_EQ(ABSOLUTE_TIME, 10 * SECOND);
    EXPECT_EQ(PONDER_HIT, 0);
    EXPECT_EQ(NEW_PONDERHIT, 0);
    PONDER_HIT = 0;

    // the hard limit counts from the ponderhit: 3 s after it, not after the
    // start of the search 10 s before
    Limits(Pondering, 255, 1.0f, 10 * SECOND);
    ABSOLUTE_TIME = 3 * SECOND;
    BATTLE_TIME = EASY_TIME = ORDINARY_TIME = NO_LIMIT;
    ponderhit();
    EXPECT_EQ(PONDER_HIT, 1);
    EXPECT_EQ(DO_PONDER, 0);
    EXPECT_FALSE(Stops(0));
    START_CLOCK -= 4 * SECOND;  // 14 s into the search, 4 s after the ponderhit
    EXPECT_TRUE(Stops(0));
    PONDER_HIT = 0;

    // the soft limits count from the start: 5 s in, past the ordinary time,
    // the first node check stops
    Limits(Pondering, 255, 1.0f, 5 * SECOND);
    ponderhit();
    EXPECT_TRUE(Stops(0));
    PONDER_HIT = 0;

    // 1 s in, before every soft limit, the search goes on, and later node
    // checks leave the soft limits to the iteration ends again
    Limits(Pondering, 255, 1.0f, 1 * SECOND);
    ponderhit();
    EXPECT_FALSE(Stops(0));
    EXPECT_EQ(NEW_PONDERHIT, 0);
    START_CLOCK -= 4 * SECOND;
    EXPECT_FALSE(Stops(0));
    EXPECT_TRUE(Stops(8));
    PONDER_HIT = 0;
  }
}

// The stop test runs on thread 0 at every 4096th White move, before the move
// is made: a command waiting on the input is read there and not before, and
// a passed hard limit stops the search there. Black moves and the moves of
// another thread do not bring it on.
TEST_F(StopRule, StopTestRunsAtEvery4096thWhiteMoveOnThreadZero)
{
  const char *fen = "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1";
  const uint32_t white = E2 << 6 | E4, black = E7 << 6 | E5;
  static typePOS helper;
  static typeDYNAMIC helper_plies[MAX_PLY_STACK];
  auto waiting = [&] {
    int bytes = 0;
    ioctl(empty_input[0], FIONREAD, &bytes);
    return bytes;
  };
  struct
  {
    const char *line;  // waiting on the input
    bool past_hard_limit;
  } rows[] = {
      {"stop\n", false},
      {"isready\n", false},
      {"", true},
  };
  for (bool use_alternative : {false, true})
    for (const auto &r : rows)
    {
      SCOPED_TRACE(::testing::Message() << Manager(use_alternative) << ", waiting \"" << r.line << "\""
                                        << (r.past_hard_limit ? ", past the hard limit" : ""));
      const size_t length = strlen(r.line);
      USE_ALTERNATIVE_TIME = use_alternative;
      typePOS *POSITION = ROOT_POSIZIONE0;
      ReadFEN(POSITION, fen);
      ReadInto(&helper, helper_plies, fen);
      helper.cpu = 1;
      Limits(0, 255, 1.0f, r.past_hard_limit ? 11 * SECOND : 0);
      NODE_CHECK = 0;  // as the search driver starts it
      ASSERT_EQ(write(empty_input[1], r.line, length), (ssize_t)length);

      // each round: a White move of another thread, then a White and a
      // Black move of thread 0; the rounds at which a line was read
      volatile int rounds = 0, reads = 0, first_read = 0, second_read = 0;
      ::testing::internal::CaptureStdout();
      SUPPRESS_INPUT = 0;
      JUMP_IS_SET = 1;
      if (setjmp(J) == 0)
        while (rounds < 3 * 4096)
        {
          rounds = rounds + 1;
          MakeWhite(&helper, white);
          UndoWhite(&helper, white);
          MakeWhite(POSITION, white);
          MakeBlack(POSITION, black);
          UndoBlack(POSITION, black);
          UndoWhite(POSITION, white);
          if (length && !waiting())
          {
            reads = reads + 1;
            (reads == 1 ? first_read : second_read) = rounds;
            if (reads == 2)
              break;
            // the same line again waits for the next stop test
            if (write(empty_input[1], r.line, length) != (ssize_t)length)
              break;
          }
        }
      JUMP_IS_SET = 0;
      SUPPRESS_INPUT = 0;
      const std::string out = ::testing::internal::GetCapturedStdout();
      const bool stops = r.past_hard_limit || !strcmp(r.line, "stop\n");
      EXPECT_EQ(STOP, stops ? 1 : 0);
      if (stops)
      {
        // the search stopped at the 4096th White move of thread 0, having
        // read the line it was stopped by
        EXPECT_EQ(rounds, 4096);
        EXPECT_EQ(waiting(), 0);
      }
      else
      {
        EXPECT_EQ(first_read, 4096);
        EXPECT_EQ(second_read, 8192);
        EXPECT_EQ(out, "readyok\nreadyok\n");
      }
      // a stop leaves before its move is made: the record is at its root
      EXPECT_EQ(POSITION->DYN, POSITION->DYN_ROOT + 1);
      EXPECT_EQ(POSITION->wtm, 1u);
      STOP = 0;
    }
}

// Searches run by the search driver under a "go" line's limits, some set
// by hand afterwards: where the search ends shows where the stop test was
// called and what it decided.
TEST_F(StopRule, SearchesEndWhereTheLimitsSay)
{
  const std::string start = START_FEN;
  const std::string forced = "k7/8/8/8/8/8/1r6/K7 w - - 0 1";  // one legal move, a1xb2
  // a middle game whose first iterations make thousands of moves
  const std::string busy = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  enum Override
  {
    None,
    HardLimitPassed,  // the hard limit 0: passed at the first node check
    SoftLimitsPassed, // every soft limit 0
    AllPassed
  };
  struct
  {
    const std::string &fen;
    const char *line;
    Override limits;
    float factor;
    int depth, depth_alternative;  // half-plies of the last iteration
    uint64_t node_check;           // 0: not checked
  } rows[] = {
      // the depth limit ends the search after the iteration of 2n half-plies
      {start, "go depth 1 wtime 600000 btime 600000", None, 1.0f, 2, 2, 0},
      {start, "go depth 3 wtime 600000 btime 600000", None, 1.0f, 6, 6, 0},
      {start, "go depth 5 wtime 600000 btime 600000", None, 1.0f, 10, 10, 0},
      // a passed hard limit stops the search inside its iteration, at the
      // first node check: the 4096th White move of thread 0
      {busy, "go wtime 600000 btime 600000", HardLimitPassed, 1.0f, -1, -1, 4096},
      {busy, "go movetime 1000", HardLimitPassed, 1.0f, -1, -1, 4096},  // analysis
      // passed soft limits act only at the end of an iteration of 16
      // half-plies or more; the alternative manager, ahead of schedule,
      // grants one more
      {forced, "go wtime 600000 btime 600000", SoftLimitsPassed, 1.0f, 16, 16, 0},
      {forced, "go wtime 600000 btime 600000", SoftLimitsPassed, 1.1f, 16, 18, 0},
      // pondering and infinite searches run on past every time limit to
      // their depth limit
      {start, "go ponder wtime 600000 btime 600000 depth 4", AllPassed, 1.0f, 8, 8, 0},
      {start, "go infinite wtime 600000 btime 600000 depth 4", AllPassed, 1.0f, 8, 8, 0},
  };
  typePOS *POSITION = ROOT_POSIZIONE0;
  for (bool use_alternative : {false, true})
    for (bool white : {true, false})
      for (const auto &r : rows)
      {
        const std::string fen = white ? r.fen : FlipFEN(r.fen);
        SCOPED_TRACE(::testing::Message() << Manager(use_alternative) << ": " << fen << ", " << r.line
                                          << ", limits " << r.limits << ", factor " << r.factor);
        USE_ALTERNATIVE_TIME = use_alternative;
        NewGame(POSITION, 1);
        ReadFEN(POSITION, fen.c_str());
        static char line[256];
        snprintf(line, sizeof line, "%s", r.line);
        InitSearch(POSITION, line);
        EXPECT_EQ(ANALYSING, strstr(r.line, "wtime") ? 0 : 1);  // no clock: analysis
        if (r.limits & HardLimitPassed)
          ABSOLUTE_TIME = 0;
        if (r.limits & SoftLimitsPassed)
          BATTLE_TIME = EASY_TIME = ORDINARY_TIME = 0;
        time_factor = r.factor;
        // what a search long ago left: the driver starts its own clock and
        // move count
        START_CLOCK = GetClock() - 1000 * SECOND;
        NODE_CHECK = 5000;
        ::testing::internal::CaptureStdout();  // the alternative test's diagnostics
        DriveSearch(POSITION);
        ::testing::internal::GetCapturedStdout();
        SUPPRESS_INPUT = 0;
        EXPECT_EQ(STOP, 1);
        const int depth = use_alternative ? r.depth_alternative : r.depth;
        if (depth > 0)
          EXPECT_EQ(ROOT_DEPTH, depth);
        if (r.node_check)
          EXPECT_EQ(NODE_CHECK, r.node_check) << "stopped after the iteration of " << ROOT_DEPTH;
        EXPECT_NE(ROOT_BEST_MOVE, 0u);
        EXPECT_EQ(POSITION->DYN, POSITION->DYN_ROOT + 1);
        STOP = 0;
      }
}
