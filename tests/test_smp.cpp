// The multi-thread search: searches in the test process with the thread
// pool, and a stress run of many short searches through the engine's own
// command line with two to four threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine_process.h"
#include "fixtures.h"
#include "perft.h"
#include "search_fixture.h"

namespace
{
struct Outcome
{
  uint32_t move;
  int score, depth;
  uint64_t nodes;
};

// A search of fen from a fresh game, run by the search driver.
Outcome Search(const char *fen, const char *go)
{
  typePOS *POSITION = ROOT_POSIZIONE0;
  NewGame(POSITION, 1);
  ReadFEN(POSITION, fen);
  char line[64];
  snprintf(line, sizeof line, "%s", go);
  InitSearch(POSITION, line);
  DriveSearch(POSITION);
  SUPPRESS_INPUT = 0;
  uint64_t tbhits;
  return {ROOT_BEST_MOVE, ROOT_SCORE, ROOT_DEPTH, SearchNodes(&tbhits)};
}

// Nodes counted in the records of the worker threads.
uint64_t WorkerNodes()
{
  uint64_t n = 0;
  for (int t = 1; t < MAX_CPUS; t++)
    for (int i = 0; i < RP_PER_CPU; i++)
      n += ROOT_POSITION[t][i].nodes.load();
  return n;
}

// After a parallel search: every worker has left, every record and split
// point is free again.
void ExpectPoolFree()
{
  EXPECT_EQ(active_threads.load(), 1);
  for (int t = 0; t < MAX_CPUS; t++)
    for (int i = 0; i < RP_PER_CPU; i++)
      EXPECT_EQ(ROOT_POSITION[t][i].used, 0) << t << " " << i;
  for (const SPLITPUNKT &sp : ROOT_SP)
    EXPECT_EQ(sp.aktiv, 0);
}

void ExpectLegal(const char *fen, uint32_t move)
{
  const std::vector<uint32_t> legal = perft::LegalMoves(fen);
  EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << perft::Text(move);
}

class ThreadSearch : public SearchFixture
{
protected:
  // A parallel search of an earlier test leaves its workers' node counters
  // set (a search clears only the records of the threads it uses): each test
  // starts from zero, so that what it counts is its own.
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
}  // namespace

// With one thread the pool's record is searched exactly as the main record
// would be: same move, score, depth and node count.
TEST_F(ThreadSearch, OneThreadSearchesAsWithoutThreads)
{
  for (int i : {0, 4, 8, 14})
  {
    const char *fen = BENCHMARK_POS[i];
    SCOPED_TRACE(fen);
    SetThreads(0);
    const Outcome off = Search(fen, "go depth 8");
    SetThreads(1);
    const Outcome on = Search(fen, "go depth 8");
    EXPECT_EQ(on.move, off.move);
    EXPECT_EQ(on.score, off.score);
    EXPECT_EQ(on.depth, off.depth);
    EXPECT_EQ(on.nodes, off.nodes);
    EXPECT_EQ(WorkerNodes(), 0u);
    ExpectPoolFree();
  }
}

// Deep enough for split points at every kind of node: the result is sound,
// and a forced mate comes out as from one thread. (Which threads search, by
// their node counts, is the thread options' rule.)
TEST_F(ThreadSearch, FourThreadsShareTheSearch)
{
  SetThreads(4);
  const char *fen = BENCHMARK_POS[4];
  const Outcome o = Search(fen, "go depth 10");
  EXPECT_EQ(o.depth, 20);
  EXPECT_GT(o.score, -VALUE_MATE_BOUND);
  EXPECT_LT(o.score, VALUE_MATE_BOUND);
  ExpectLegal(fen, o.move);
  ExpectPoolFree();

  const char *mate = "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1";
  SetThreads(1);
  const Outcome one = Search(mate, "go depth 9");
  SetThreads(4);
  const Outcome four = Search(mate, "go depth 9");
  EXPECT_GT(one.score, VALUE_MATE_BOUND);
  EXPECT_EQ(four.score, one.score);
  ExpectLegal(mate, four.move);
  ExpectPoolFree();
}

// A "stop" that comes while the workers are inside split points, often
// nested ones: they all leave, and the pool is free for the next search,
// also when the number of threads changes between searches. A helper thread
// sends the stop once the search's node count shows it well under way and,
// with more than one thread, a split point is in use; it counts the split
// points still in use once the engine has read the whole line, which it acts
// on at once: the copies at those split points have yet to leave. On a
// busy machine the helper may look too late, after they left; the rounds
// go on until the stop was seen landing inside a split point three times.
TEST_F(ThreadSearch, StopInsideSplitPointsFreesThePool)
{
  const int pattern[] = {4, 2, 3, 4, 1, 3, 4};
  int landed = 0, round = 0;
  for (; round < 40 && (round < 7 || landed < 3); round++)
  {
    const int threads = pattern[round % 7];
    const char *fen = BENCHMARK_POS[round % 16];
    SCOPED_TRACE(std::string(fen) + " threads " + std::to_string(threads));
    SetThreads(threads);
    ClearNodeCounters();  // the last round's counts must not start the stop
    int inside = -1;      // the split points in use after the stop was read
    std::thread stopper([&] {
      // some iterations deep (a single thread searches these nodes in a few
      // hundredths of a second), while a split point is in use (one thread
      // never splits); the clock only guards against a search that never gets
      // there
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      auto under_way = [threads] {
        uint64_t tbhits;
        return SearchNodes(&tbhits) >= 300000 && (threads == 1 || SplitPointsInUse() > 0);
      };
      while (!under_way() && std::chrono::steady_clock::now() < give_up)
        sched_yield();
      ASSERT_EQ(write(empty_input[1], "stop\n", 5), 5);
      for (int unread = 5; unread > 0;)
      {
        sched_yield();
        ASSERT_EQ(ioctl(empty_input[0], FIONREAD, &unread), 0);
      }
      inside = SplitPointsInUse();
    });
    const Outcome o = Search(fen, "go infinite");
    stopper.join();
    ExpectLegal(fen, o.move);
    ExpectPoolFree();
    if (threads == 1)
      EXPECT_EQ(inside, 0);
    else
      landed += inside > 0;
  }
  EXPECT_GE(landed, 3) << "in " << round << " rounds";
}

// Hundreds of short searches as a GUI might send them, with the thread count
// changed between them: depth limits, short move times, "stop" at once,
// "ucinewgame" and "isready" during a search, and a "quit" during the last.
// A command meant for a running search is sent after the search has
// announced a number of its iterations (none to nine, by the draw), so that
// it lands at every depth of the search. Every search answers a legal move,
// none hangs, and the engine ends cleanly (under ThreadSanitizer a race
// would change its exit status).
TEST(ThreadStress, ManyShortSearches)
{
  EngineProcess engine;
  engine.ReadBanner();
  // the lines up to the n-th "info depth" line, or up to the answer when the
  // search ends first
  auto read_iterations = [&engine](int n, std::vector<std::string> &lines) {
    std::string line;
    for (int seen = 0; seen < n && engine.ReadLine(line, 120000);)
    {
      lines.push_back(line);
      if (line.rfind("bestmove", 0) == 0)
        break;
      seen += line.rfind("info depth ", 0) == 0;
    }
  };
  engine.Send("setoption name TitanicMode value true");
  uint32_t seed = 12345;
  auto random = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 16) % (uint32_t)n);
  };
  const int rounds = 240;
  for (int i = 0; i < rounds; i++)
  {
    if (i % 8 == 0)
      engine.Send("setoption name TitanicCPUsSizings value " + std::to_string(2 + random(3)));
    const char *fen = BENCHMARK_POS[random(16)];
    engine.Send(std::string("position fen ") + fen);
    std::vector<std::string> lines;
    switch (random(6))
    {
    case 0:
      engine.Send("go depth " + std::to_string(1 + random(7)));
      break;
    case 1:
      engine.Send("go movetime " + std::to_string(5 + random(60)));
      break;
    case 2:
      engine.Send("go infinite");
      engine.Send("stop");
      break;
    case 3:
      engine.Send("go movetime 5000");
      read_iterations(random(10), lines);
      engine.Send("ucinewgame");
      break;
    case 4:
      engine.Send("go infinite");
      engine.Send("isready");
      read_iterations(random(10), lines);
      engine.Send("stop");
      break;
    default:
      engine.Send("go wtime " + std::to_string(200 + random(2000)) + " btime 1000 winc 10 binc 10");
      break;
    }
    if (lines.empty() || lines.back().rfind("bestmove", 0) != 0)
    {
      std::vector<std::string> rest = engine.ReadUntil("bestmove", 120000);
      lines.insert(lines.end(), rest.begin(), rest.end());
    }
    ASSERT_FALSE(lines.empty()) << "round " << i << ": no answer";
    const std::string &best = lines.back();
    ASSERT_EQ(best.rfind("bestmove ", 0), 0u) << "round " << i << ": " << best;
    const std::string move = best.substr(9, best.find(' ', 9) - 9);
    std::vector<std::string> legal;
    for (uint32_t m : perft::LegalMoves(fen))
      legal.push_back(perft::Text(m));
    EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << "round " << i << ": " << fen << " " << best;
  }
  // the readyok comes from the running search
  Exchange(engine, {"position startpos", "go infinite"});
  engine.Send("quit");
  EXPECT_EQ(engine.WaitExit(120000), 0);
}
