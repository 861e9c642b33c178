// Searching as a GUI sees it: "go" in all its forms, "stop", "ponderhit",
// "isready" during a search, the info and bestmove lines, and the benchmark.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>

#include "engine_process.h"

namespace
{
const std::regex kPvLine(
    "info multipv 1 time [0-9]+ nodes [0-9]+ nps [0-9]+ score (cp -?[0-9]+|mate -?[0-9]+)"
    "( upperbound| lowerbound)? depth [0-9]+ pv [a-h][1-8][a-h][1-8][nbrq]?( [a-h][1-8][a-h][1-8][nbrq]?)*");
const std::regex kBestMove("bestmove [a-h][1-8][a-h][1-8][nbrq]? ponder ([a-h][1-8][a-h][1-8][nbrq]?|NULL)");

std::string Word(const std::string &line, int n)
{
  size_t start = 0;
  for (int i = 0; i < n; i++)
    start = line.find(' ', start) + 1;
  return line.substr(start, line.find(' ', start) - start);
}

// The move is legal in the position: the engine's own position command
// refuses any other with a fatal error. The engine is one that has answered
// its search and waits for commands.
void ExpectLegal(EngineProcess &engine, const std::string &position, const std::string &move)
{
  bool has_moves = position.find(" moves") != std::string::npos;
  engine.Send(position + (has_moves ? " " : " moves ") + move);
  engine.Send("isready");
  std::vector<std::string> got = engine.ReadUntil("readyok");
  ASSERT_FALSE(got.empty()) << position << " " << move;
  EXPECT_EQ(got.back(), "readyok") << position << " moves " << move;
}

// Runs one search to its bestmove line and checks every line on the way.
std::string SearchTo(EngineProcess &engine, const std::string &position, const std::string &go,
                     int timeout_ms = 20000)
{
  engine.Send(position);
  engine.Send(go);
  std::vector<std::string> lines = engine.ReadUntil("bestmove", timeout_ms);
  EXPECT_FALSE(lines.empty());
  if (lines.empty())
    return "";
  for (size_t i = 0; i + 1 < lines.size(); i++)
  {
    const std::string &l = lines[i];
    if (l.rfind("info multipv", 0) == 0)
      EXPECT_TRUE(std::regex_match(l, kPvLine)) << l;
    else
      EXPECT_TRUE(l.rfind("info depth ", 0) == 0 || l.rfind("info time ", 0) == 0 ||
                  l.rfind("info currmove ", 0) == 0)
          << l;
  }
  return lines.back();
}
}  // namespace

TEST(SearchProtocol, DepthMovetimeAndClocksAnswerALegalMove)
{
  struct Case
  {
    const char *position, *go;
  } cases[] = {
      {"position startpos", "go depth 4"},
      {"position startpos moves e2e4 e7e5 g1f3", "go depth 3"},
      {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go movetime 200"},
      {"position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "go wtime 1000 btime 1000"},
      {"position startpos moves d2d4", "go wtime 3000 btime 3000 winc 100 binc 100 movestogo 10"},
  };
  for (const Case &c : cases)
  {
    EngineProcess engine;
    engine.ReadBanner();
    auto t0 = std::chrono::steady_clock::now();
    std::string best = SearchTo(engine, c.position, c.go);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(std::regex_match(best, kBestMove)) << c.go << ": " << best;
    ExpectLegal(engine, c.position, Word(best, 1));
    // the hard limits of the timed lines (movetime 200 ms; 1 s on the clock)
    if (std::string(c.go).find("movetime") != std::string::npos || std::string(c.go).find("wtime 1000") != std::string::npos)
    {
      EXPECT_LT(ms, 5000) << c.go;
    }
  }
}

TEST(SearchProtocol, InfiniteAnswersOnlyAfterStop)
{
  EngineProcess engine;
  engine.ReadBanner();
  engine.Send("position startpos");
  engine.Send("go infinite");
  usleep(300000);
  engine.Send("isready");
  std::vector<std::string> lines = engine.ReadUntil("readyok", 5000);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "readyok");
  for (const auto &l : lines)
    EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
  // nothing more than info lines comes until "stop"
  std::string line;
  while (engine.ReadLine(line, 400))
    EXPECT_EQ(line.rfind("info", 0), 0u) << line;
  engine.Send("stop");
  lines = engine.ReadUntil("bestmove");
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(lines.back(), kBestMove)) << lines.back();
  engine.Send("quit");
  EXPECT_EQ(engine.WaitExit(), 0);
}

TEST(SearchProtocol, PonderWaitsForPonderhitOrStop)
{
  for (const char *release : {"ponderhit", "stop"})
  {
    EngineProcess engine;
    engine.ReadBanner();
    engine.Send("position startpos moves e2e4");
    engine.Send("go ponder wtime 2000 btime 2000");
    // far past the budget of a 2 s clock, and still pondering
    std::string line;
    bool answered = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until && engine.ReadLine(line, 100))
      if (line.rfind("bestmove", 0) == 0)
        answered = true;
    EXPECT_FALSE(answered) << release;
    engine.Send(release);
    std::vector<std::string> lines = engine.ReadUntil("bestmove", 10000);
    ASSERT_FALSE(lines.empty()) << release;
    EXPECT_TRUE(std::regex_match(lines.back(), kBestMove)) << lines.back();
  }
}

TEST(SearchProtocol, SearchMovesRestrictTheRoot)
{
  EngineProcess engine;
  engine.ReadBanner();
  std::string best = SearchTo(engine, "position startpos", "go searchmoves a2a3 h2h3 depth 3");
  std::string move = Word(best, 1);
  EXPECT_TRUE(move == "a2a3" || move == "h2h3") << best;
  // texts that are no legal move are passed over; naming none leaves no move
  best = SearchTo(engine, "position startpos", "go searchmoves e2e5 zz h2h3 depth 3");
  EXPECT_EQ(Word(best, 1), "h2h3") << best;
  best = SearchTo(engine, "position startpos", "go searchmoves e2e5 depth 3");
  EXPECT_EQ(best, "bestmove NULL");
  // texts are read as the position command reads them: the first four
  // characters, and a fifth other than n, b, r or q adds nothing
  best = SearchTo(engine, "position startpos", "go depth 2 searchmoves e2e4x d2d4Q");
  move = Word(best, 1);
  EXPECT_TRUE(move == "e2e4" || move == "d2d4") << best;
}

// A "searchmoves" list restricts the answer however the search ends: by its
// limit, by "stop" or by "ponderhit". Naming no legal move leaves no answer.
TEST(SearchProtocol, SearchMovesHoldWhenTheSearchIsStopped)
{
  struct Case
  {
    const char *go, *release, *best;
  } cases[] = {
      {"go infinite searchmoves a2a5 e7e5", "stop", "NULL"},
      {"go depth 3 searchmoves a2a5", nullptr, "NULL"},
      {"go ponder searchmoves a2a5", "ponderhit", "NULL"},
      {"go ponder searchmoves a2a5", "stop", "NULL"},
      {"go infinite searchmoves e2e5 h2h3", "stop", "h2h3"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.go) + " / " + (c.release ? c.release : "-"));
    EngineProcess engine;
    engine.ReadBanner();
    engine.Send("position startpos");
    engine.Send(c.go);
    if (c.release)
      engine.Send(c.release);
    std::vector<std::string> lines = engine.ReadUntil("bestmove");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Word(lines.back(), 1), c.best) << lines.back();
  }
}

// Every word of a "go" line counts, however many there are.
TEST(SearchProtocol, GoLineWordsBeyondFiveHundredAreRead)
{
  std::string go = "go searchmoves";
  for (int i = 0; i < 520; i++)
    go += " zz";
  go += " h2h3 depth 2";
  EngineProcess engine;
  engine.ReadBanner();
  EXPECT_EQ(Word(SearchTo(engine, "position startpos", go, 10000), 1), "h2h3");
}

// Checkmate takes precedence over the fifty-move rule: a mate given on the
// hundredth half-move is a mate, every other position there a draw.
TEST(SearchProtocol, MateOnTheHundredthHalfMoveIsAMate)
{
  struct Case
  {
    const char *fen;
    const char *score;              // of the last info line
    std::vector<std::string> best;  // any of these
  } cases[] = {
      {"7k/8/6QK/8/8/8/8/8 w - - 99 80", "score mate 1 ", {"g6g7", "g6h7", "g6e8"}},
      {"8/8/8/8/8/6qk/8/7K b - - 99 80", "score mate 1 ", {"g3g2", "g3h2", "g3e1"}},
      {"7k/8/6QK/8/8/8/8/8 w - - 120 80", "score mate 1 ", {"g6g7", "g6h7", "g6e8"}},
      // no mate in one: every line reaches the hundredth half-move first
      {"7k/8/8/6K1/8/8/8/5Q2 w - - 99 80", "score cp 0 ", {}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.fen);
    EngineProcess engine;
    engine.ReadBanner();
    engine.Send(std::string("position fen ") + c.fen);
    engine.Send("go depth 4");
    std::vector<std::string> lines = engine.ReadUntil("bestmove");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(c.score), std::string::npos) << lines[lines.size() - 2];
    if (!c.best.empty())
    {
      const std::string move = Word(lines.back(), 1);
      EXPECT_NE(std::find(c.best.begin(), c.best.end(), move), c.best.end()) << lines.back();
    }
  }
}

TEST(SearchProtocol, MateAndStalemateAnswerNull)
{
  EngineProcess engine;
  engine.ReadBanner();
  EXPECT_EQ(SearchTo(engine, "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3"), "bestmove NULL");
  EXPECT_EQ(SearchTo(engine, "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go wtime 1000 btime 1000"),
            "bestmove NULL");
  // mate in one is reported as such
  engine.Send("position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1");
  engine.Send("go depth 3");
  std::vector<std::string> lines = engine.ReadUntil("bestmove");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "bestmove a1a8 ponder NULL");
  EXPECT_NE(lines[lines.size() - 2].find("score mate 1 "), std::string::npos) << lines[lines.size() - 2];
}

TEST(SearchProtocol, StopAtOnceStillAnswersALegalMove)
{
  EngineProcess engine;
  engine.ReadBanner();
  engine.Write("position startpos\ngo infinite\nstop\n");
  std::vector<std::string> lines = engine.ReadUntil("bestmove");
  ASSERT_FALSE(lines.empty());
  ASSERT_TRUE(std::regex_match(lines.back(), kBestMove)) << lines.back();
  ExpectLegal(engine, "position startpos", Word(lines.back(), 1));
}

TEST(SearchProtocol, CommandsWhileWaitingDoNotNestOrCorrupt)
{
  EngineProcess engine;
  engine.ReadBanner();
  engine.Send("position startpos");
  engine.Send("go infinite depth 2");  // ends at once by depth, then waits for stop
  usleep(200000);
  engine.Send("go depth 1");           // no second search inside the first
  engine.Send("position startpos moves e2e4 e7e5");
  engine.Send("stop");
  std::vector<std::string> lines = engine.ReadUntil("bestmove");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u);
  // the engine is sound afterwards: the new position searches normally
  std::string best = SearchTo(engine, "position startpos moves e2e4 e7e5", "go depth 2");
  ASSERT_TRUE(std::regex_match(best, kBestMove)) << best;
  ExpectLegal(engine, "position startpos moves e2e4 e7e5", Word(best, 1));
}

TEST(SearchProtocol, BadGoLinesEndTheProgram)
{
  struct Case
  {
    const char *line, *message;
  } cases[] = {
      {"go nodes 1000", "go string: nodes"},
      {"go depth", "go string: depth"},
      {"go wtime 1000 btime", "go string: btime"},
      {"go e2e4", "go string: e2e4"},
  };
  for (const Case &c : cases)
  {
    EngineProcess engine;
    engine.ReadBanner();
    engine.Send("position startpos");
    engine.Send(c.line);
    engine.CloseInput();
    std::vector<std::string> lines = engine.ReadAll();
    ASSERT_EQ(lines.size(), 2u) << c.line;
    EXPECT_EQ(lines[0], "*** ERRORE ***") << c.line;
    EXPECT_EQ(lines[1], c.message) << c.line;
    EXPECT_EQ(engine.WaitExit(), 1) << c.line;
  }
}

// One benchmark run with the given "go" line; the other lines are sent right
// after it, so that the engine reads them while the run is under way. Returns
// the "Total Nodes" line without its time, and counts the "Position" lines.
// The result lines must reach a GUI while the engine still runs: they are
// read through the pipe after the sixteenth search and before "quit", whose
// exit would flush them anyway.
std::string BenchmarkTotal(const std::string &go, const std::vector<std::string> &during, int *positions)
{
  EngineProcess engine;
  engine.ReadBanner();
  engine.Send("benchmark " + go);
  for (const std::string &line : during)
    engine.Send(line);
  std::vector<std::string> lines;
  for (int i = 0; i < 16; i++)
  {
    std::vector<std::string> part = engine.ReadUntil("bestmove", 30000);
    lines.insert(lines.end(), part.begin(), part.end());
  }
  std::vector<std::string> results = engine.ReadUntil("Total NPS: ", 5000);
  lines.insert(lines.end(), results.begin(), results.end());
  EXPECT_TRUE(!results.empty() && results.back().rfind("Total NPS: ", 0) == 0)
      << "the benchmark's result lines did not come before quit";
  engine.Send("quit");
  std::vector<std::string> rest = engine.ReadAll(30000);
  lines.insert(lines.end(), rest.begin(), rest.end());
  EXPECT_EQ(engine.WaitExit(), 0);
  std::string total;
  *positions = 0;
  for (const auto &l : lines)
  {
    EXPECT_NE(l, "*** ERRORE ***");
    if (l.rfind("Position ", 0) == 0)
      (*positions)++;
    if (l.rfind("Total Nodes: ", 0) == 0)
      total = l.substr(0, l.find(" Time:"));
  }
  return total;
}

TEST(SearchProtocol, BenchmarkIsDeterministic)
{
  int positions[2];
  const std::string first = BenchmarkTotal("go depth 2", {}, &positions[0]);
  const std::string second = BenchmarkTotal("go depth 2", {}, &positions[1]);
  EXPECT_EQ(positions[0], 16);
  EXPECT_EQ(positions[1], 16);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

// Lines that arrive during the run are read into the input buffer, which
// must not change the "go" line of the positions still to come.
TEST(SearchProtocol, BenchmarkKeepsItsGoLineWhileReadingInput)
{
  int positions;
  const std::string clean = BenchmarkTotal("go depth 2", {}, &positions);
  const std::string disturbed = BenchmarkTotal(
      "go depth 2", {"position startpos moves e2e4", "setoption name Hash value 1"}, &positions);
  EXPECT_EQ(positions, 16);
  ASSERT_FALSE(clean.empty());
  EXPECT_EQ(disturbed, clean);
  // "ucinewgame" stops the current search only; the rest keep their depth
  // limit and end on their own
  BenchmarkTotal("go depth 2", {"ucinewgame"}, &positions);
  EXPECT_EQ(positions, 16);
}
