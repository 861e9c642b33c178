// "go" parsing and the time budgets of both time managers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures.h"

namespace
{
// Parses a "go" line for the start position, White to move.
void Go(const std::string &line)
{
  EnsureTables();
  char start[] = "startpos";
  InitPosition(ROOT_POSIZIONE0, start);
  static char buffer[4096];
  snprintf(buffer, sizeof buffer, "%s", line.c_str());
  InitSearch(ROOT_POSIZIONE0, buffer);
}

struct Budget
{
  int64_t absolute, desired, battle, easy, ordinary;
};

Budget Current() { return {ABSOLUTE_TIME, DESIRED_TIME, BATTLE_TIME, EASY_TIME, ORDINARY_TIME}; }

void ExpectBudget(const Budget &want, const std::string &line)
{
  Budget got = Current();
  EXPECT_EQ(got.absolute, want.absolute) << line;
  EXPECT_EQ(got.desired, want.desired) << line;
  EXPECT_EQ(got.battle, want.battle) << line;
  EXPECT_EQ(got.easy, want.easy) << line;
  EXPECT_EQ(got.ordinary, want.ordinary) << line;
}
}  // namespace

TEST(TimeBudget, DefaultManager)
{
  EnsureTables();
  struct Case
  {
    const char *line;
    Budget want;
  } cases[] = {
      // T = 60 s, no moves to go: absolute T / 4 - 10 ms = 14990000; desired
      // absolute / 11 = 1362727; easy a quarter, 340681; ordinary three
      // quarters, 4088181 >> 2 = 1022045
      {"go wtime 60000 btime 60000", {14990000, 1362727, 1362727, 340681, 1022045}},
      // one move to go, k = 1: desired T / 1 = 60 s; absolute T - 1 s (T is
      // above 10 s), and 1 s more off for the last move: 58 s, which caps
      // the desired time
      {"go wtime 60000 btime 60000 movestogo 1", {58000000, 58000000, 58000000, 14500000, 43500000}},
      // clocks too short for the formula: T / 4 - 10 ms is negative, so the
      // absolute time is 1 ms and the desired 90 us, raised to 1 ms
      {"go wtime 30 btime 30", {1000, 1000, 1000, 250, 750}},
      // T = 0.5 s: 125000 - 10000 = 115000; 115000 / 11 = 10454
      {"go wtime 500 btime 500", {115000, 10454, 10454, 2613, 7840}},
      // a non-positive movestogo counts as none
      {"go wtime 60000 btime 60000 movestogo 0", {14990000, 1362727, 1362727, 340681, 1022045}},
      {"go wtime 60000 btime 60000 movestogo -3", {14990000, 1362727, 1362727, 340681, 1022045}},
      // movetime gives way to the clock
      {"go wtime 60000 btime 60000 movetime 5", {14990000, 1362727, 1362727, 340681, 1022045}},
      // 40 moves in 10 minutes with 1 s increments, k = min(40, 25) = 25:
      // desired T / 25 + I = 24 s + 1 s; absolute T * 25 / (4 * 25 - 3) - 1 s
      // = 154639175 - 1000000
      {"go wtime 600000 btime 600000 winc 1000 binc 1000 movestogo 40",
       {153639175, 25000000, 25000000, 6250000, 18750000}},
  };
  UCI_PONDER = 0;
  USE_ALTERNATIVE_TIME = 0;
  BUFFER_TIME = 0;
  for (const Case &c : cases)
  {
    Go(c.line);
    EXPECT_EQ(ANALYSING, 0) << c.line;
    ExpectBudget(c.want, c.line);
  }
}

TEST(TimeBudget, PonderAndBufferTime)
{
  EnsureTables();
  UCI_PONDER = 1;
  Go("go wtime 60000 btime 60000");
  EXPECT_EQ(EASY_TIME, 454242);  // with Ponder on a third of the desired 1362727
  UCI_PONDER = 0;
  Go("go ponder wtime 60000 btime 60000");
  EXPECT_EQ(DO_PONDER, 1);
  EXPECT_EQ(ABSOLUTE_TIME, 14990000);
  // the whole clock held back: T = 0
  BUFFER_TIME = 2000;
  Go("go wtime 1000 btime 1000");
  EXPECT_EQ(ABSOLUTE_TIME, 1000);
  BUFFER_TIME = 0;
}

TEST(TimeBudget, AnalysisLimits)
{
  EnsureTables();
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
      // Black's clock alone: White to move analyses
      {"go btime 5000", 255, NO_LIMIT, 0},
  };
  BUFFER_TIME = 3000;
  for (const Case &c : cases)
  {
    Go(c.line);
    EXPECT_EQ(ANALYSING, 1) << c.line;
    EXPECT_EQ(DEPTH, c.depth) << c.line;
    EXPECT_EQ(ABSOLUTE_TIME, c.absolute) << c.line;
    EXPECT_EQ(DO_INFINITE, c.infinite) << c.line;
    EXPECT_EQ(BATTLE_TIME, NO_LIMIT) << c.line;
  }
  BUFFER_TIME = 0;
}

TEST(TimeBudget, SearchMoves)
{
  EnsureTables();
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

TEST(TimeBudget, AlternativeManager)
{
  EnsureTables();
  USE_ALTERNATIVE_TIME = 1;
  NEW_GAME = 1;
  Go("go wtime 600000 btime 600000 movestogo 40");
  EXPECT_EQ(moves_in_control, 40);
  // max(95 %, clock - 0.5 s) of the clock; the usable time is the same
  EXPECT_EQ(total_white_time, 599500000);
  EXPECT_EQ(old_mtg, 40);
  EXPECT_FLOAT_EQ(time_factor, 1.0f);
  // fewer moves to go keep the control period
  NEW_GAME = 0;
  Go("go wtime 300000 btime 300000 movestogo 20");
  EXPECT_EQ(moves_in_control, 40);
  EXPECT_EQ(total_white_time, 599500000);
  EXPECT_FLOAT_EQ(time_factor, 40.0f * 299500000 / (599500000.0f * 20));
  // more moves to go start a new one
  Go("go wtime 300000 btime 300000 movestogo 40");
  EXPECT_EQ(total_white_time, 299500000);
  // sudden death, short clock: the floors
  Go("go wtime 400 btime 400");
  EXPECT_EQ(ABSOLUTE_TIME, 10000);
  EXPECT_EQ(BATTLE_TIME, 5000);
  // huge clocks never overflow
  Go("go wtime 99999999999999 btime 99999999999999 winc 99999999999 binc 99999999999");
  EXPECT_GT(ABSOLUTE_TIME, 0);
  EXPECT_GT(BATTLE_TIME, 0);
  USE_ALTERNATIVE_TIME = 0;
}
