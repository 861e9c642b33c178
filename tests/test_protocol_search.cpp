// Searching as a GUI sees it: "go" in all its forms, "stop", "ponderhit",
// the commands read while a search waits, the info and bestmove lines, and
// the benchmark. Every move the engine names is judged by the tests' own
// move walker in the position searched.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "engine_process.h"
#include "fen_flip.h"
#include "perft.h"
#include "search_root.h"

namespace
{
const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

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

std::vector<std::string> Words(const std::string &text)
{
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;)
    words.push_back(w);
  return words;
}

bool Begins(const std::string &line, const std::string &prefix) { return line.rfind(prefix, 0) == 0; }

int CountBeginning(const std::vector<std::string> &lines, const std::string &prefix)
{
  return (int)std::count_if(lines.begin(), lines.end(), [&](const std::string &l) { return Begins(l, prefix); });
}

// A game position: a FEN and the moves played from it.
struct Position
{
  std::string fen;
  std::vector<std::string> moves = {};

  std::string Command() const
  {
    std::string c = "position fen " + fen;
    if (!moves.empty())
      c += " moves";
    for (const std::string &m : moves)
      c += " " + m;
    return c;
  }
  // The same game with the colours exchanged.
  Position Flipped() const
  {
    Position p{FlipFEN(fen)};
    for (const std::string &m : moves)
      p.moves.push_back(FlipSquareText(m));
    return p;
  }
};

// A move text as the colour-flipped position plays it.
std::string MirroredMove(const std::string &m) { return m == "NULL" ? m : FlipSquareText(m); }

// The legal moves (as text) after the game's moves and then the line, by
// the tests' own walker; false when a move of the way is not legal.
bool LegalAfter(const Position &pos, const std::vector<std::string> &line, std::vector<std::string> *legal)
{
  typePOS *P = perft::FromFEN(pos.fen);
  std::vector<std::string> way = pos.moves;
  way.insert(way.end(), line.begin(), line.end());
  for (const std::string &text : way)
  {
    uint32_t code = 0;
    for (uint32_t move : perft::LegalMoves(P))
      if (perft::Text(move) == text)
        code = move;
    if (!code)
      return false;
    Make(P, code);
    Mobility(P);
  }
  legal->clear();
  for (uint32_t move : perft::LegalMoves(P))
    legal->push_back(perft::Text(move));
  return true;
}

bool LineIsLegal(const Position &pos, const std::vector<std::string> &line)
{
  std::vector<std::string> legal;
  return LegalAfter(pos, line, &legal);
}

bool HasLegalMove(const Position &pos)
{
  std::vector<std::string> legal;
  return LegalAfter(pos, {}, &legal) && !legal.empty();
}

// The answer is one for the position: a legal best move with a ponder move
// that is legal after it or "NULL", and "bestmove NULL" only when the
// position has no legal move (or null_allowed).
void ExpectAnswerFor(const Position &pos, const std::string &answer, bool null_allowed = false)
{
  SCOPED_TRACE(pos.Command() + " -> " + answer);
  if (answer == "bestmove NULL")
  {
    EXPECT_TRUE(null_allowed || !HasLegalMove(pos)) << "no move, though the position has one";
    return;
  }
  ASSERT_TRUE(std::regex_match(answer, kBestMove));
  EXPECT_TRUE(LineIsLegal(pos, {Word(answer, 1)})) << "the best move is not legal";
  if (Word(answer, 3) != "NULL")
    EXPECT_TRUE(LineIsLegal(pos, {Word(answer, 1), Word(answer, 3)})) << "the ponder move is not legal";
}

struct Result
{
  std::vector<std::string> lines;  // up to and including the bestmove line
  std::string answer;              // the bestmove line
  std::string final_pv;            // the last principal-variation line before it
  std::vector<std::string> pv;     // its moves
  std::string Best() const { return Word(answer, 1); }
  std::string Ponder() const { return Word(answer, 3); }
  std::string Score() const  // "cp 12", "mate -3"
  {
    size_t at = final_pv.find(" score ");
    return at == std::string::npos ? "" : Words(final_pv.substr(at + 7))[0] + " " + Words(final_pv.substr(at + 7))[1];
  }
  int Depth() const
  {
    size_t at = final_pv.find(" depth ");
    return at == std::string::npos ? -1 : std::stoi(final_pv.substr(at + 7));
  }
};

// The number after " name " in the line; -1 when it has no such field.
long long Field(const std::string &line, const std::string &name)
{
  size_t at = line.find(" " + name + " ");
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + name.size() + 2));
}

// Checks the lines of one search of pos up to its answer: every info line is
// of a known kind; time and nodes never go back; each iteration from the
// second is announced by "info depth" (never before the first info line, in
// steps of one, repeated for each new window) and its principal-variation
// lines carry its depth in plies (the final line, after a stop, may still
// carry the last depth whose best move it names); "info currmove" lines come
// only from the iteration of 12 plies on, numbering the root moves from 1;
// every principal variation is legal from the position; the answer is one
// for the position and names the final line's first move, and its ponder
// move is the line's second move or "NULL" (strict_ponder: the second move
// whenever the line has one).
Result Judge(const Position &pos, const std::vector<std::string> &lines, bool null_allowed = false,
             bool strict_ponder = false)
{
  Result r;
  r.lines = lines;
  EXPECT_FALSE(lines.empty());
  if (lines.empty() || !Begins(lines.back(), "bestmove"))
  {
    ADD_FAILURE() << pos.Command() << ": no bestmove";
    return r;
  }
  r.answer = lines.back();
  size_t final_line = lines.size();
  for (size_t i = 0; i + 1 < lines.size(); i++)
    if (Begins(lines[i], "info multipv"))
      final_line = i;
  long long iteration = 0, time = 0, nodes = 0, currmove = 0;
  bool reported = false;
  for (size_t i = 0; i + 1 < lines.size(); i++)
  {
    const std::string &l = lines[i];
    SCOPED_TRACE(l);
    if (Begins(l, "info multipv") || Begins(l, "info time "))
    {
      EXPECT_GE(Field(l, "time"), time);
      EXPECT_GE(Field(l, "nodes"), nodes);
      time = Field(l, "time");
      nodes = Field(l, "nodes");
      reported = true;
    }
    if (Begins(l, "info multipv"))
    {
      EXPECT_TRUE(std::regex_match(l, kPvLine));
      std::vector<std::string> pv = Words(l.substr(l.find(" pv ") + 4));
      EXPECT_TRUE(LineIsLegal(pos, pv)) << pos.Command();
      const long long depth = Field(l, "depth");
      if (iteration > 0 && i == final_line)
        EXPECT_TRUE(depth == iteration || depth == iteration - 1) << "iteration " << iteration;
      else if (iteration > 0)
        EXPECT_EQ(depth, iteration);
      r.final_pv = l;
      r.pv = pv;
    }
    else if (Begins(l, "info depth "))
    {
      EXPECT_TRUE(reported) << "announced before the first info line";
      const long long depth = std::stoll(l.substr(11));
      EXPECT_TRUE(iteration == 0 ? depth >= 2 : depth == iteration || depth == iteration + 1) << iteration;
      iteration = depth;
      currmove = 0;
    }
    else if (Begins(l, "info currmove "))
    {
      EXPECT_GE(iteration, 12);
      const long long n = Field(l, "currmovenumber");
      EXPECT_TRUE(n == 1 || n == currmove + 1) << "after " << currmove;
      currmove = n;
      EXPECT_TRUE(LineIsLegal(pos, {Word(l, 2)}));
    }
    else
      EXPECT_TRUE(Begins(l, "info time ")) << "a line of no known kind";
  }
  // the driver's final line is searched with a window that holds every score
  EXPECT_EQ(r.final_pv.find("bound "), std::string::npos) << r.final_pv;
  ExpectAnswerFor(pos, r.answer, null_allowed);
  if (r.answer != "bestmove NULL" && !r.pv.empty())
  {
    EXPECT_EQ(r.Best(), r.pv[0]) << r.final_pv;
    if (strict_ponder && r.pv.size() >= 2)
      EXPECT_EQ(r.Ponder(), r.pv[1]) << r.final_pv;
    else
      EXPECT_TRUE(r.Ponder() == "NULL" || (r.pv.size() >= 2 && r.Ponder() == r.pv[1])) << r.final_pv << " / " << r.answer;
  }
  return r;
}

// Runs one search of pos to its bestmove line and judges it.
Result SearchTo(EngineProcess &engine, const Position &pos, const std::string &go, bool strict_ponder = false)
{
  engine.Send(pos.Command());
  engine.Send(go);
  return Judge(pos, engine.ReadUntil("bestmove", 60000), go.find("searchmoves") != std::string::npos, strict_ponder);
}

}  // namespace

// Every kind of limit ends in a legal answer for both colours, no "stop"
// being sent, and the depth limit of n plies ends with a line of depth n.
// How soon a time limit ends the search is the stop test's rule, shown
// without a process by moving its clock.
TEST(SearchProtocol, EveryLimitAnswersALegalMove)
{
  struct Case
  {
    Position position;
    const char *go;
    int depth;  // of the final line (0: not fixed)
  } cases[] = {
      {{kStart}, "go depth 4", 4},
      {{kStart, {"e2e4", "e7e5", "g1f3"}}, "go depth 3", 3},
      {{"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}, "go movetime 200", 0},
      {{"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}, "go wtime 1000 btime 1000", 0},
      {{kStart, {"d2d4"}}, "go wtime 3000 btime 3000 winc 100 binc 100 movestogo 10", 0},
      {{"r1bq1rk1/pppp1ppp/5n2/4n3/2P5/1PN3P1/P2PPKBP/R1BQ3R b - - 0 8"}, "go depth 6", 6},
  };
  for (const Case &c : cases)
    for (const Position &pos : {c.position, c.position.Flipped()})
    {
      SCOPED_TRACE(pos.Command() + " / " + c.go);
      EngineProcess engine;
      engine.ReadBanner();
      Result r = SearchTo(engine, pos, c.go, c.depth > 0);
      EXPECT_NE(r.answer, "bestmove NULL");
      if (c.depth)
        EXPECT_EQ(r.Depth(), c.depth) << r.final_pv;
    }
}

// The score of the final line is the mover's: a side that mates in n moves
// reports "mate n", a side mated in n moves "mate -n", a side ahead or behind
// in material a centipawn score of that sign; for both colours. In a forced
// line the ponder move is the reply the line expects.
TEST(SearchProtocol, ScoresOfBothSidesAndTheForcedReply)
{
  struct Case
  {
    const char *fen;
    const char *score;  // "cp+" and "cp-": a centipawn score of that sign
    std::vector<std::string> best;
    const char *ponder;  // nullptr: the line's second move
  } cases[] = {
      // mate in one: nothing to ponder after the mate
      {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "mate 1", {"a1a8"}, "NULL"},
      // the rook's check is blocked by Black's only move, and White takes
      // the blocking rook with mate
      {"7k/6pp/8/8/8/8/1r6/R5K1 w - - 0 1", "mate 2", {"a1a8"}, "b2b8"},
      {"R6k/6pp/8/8/8/8/1r6/6K1 b - - 1 1", "mate -1", {"b2b8"}, "a8b8"},
      // with a second rook to block, a move more either way
      {"7k/6pp/8/8/8/2r5/1r6/R5K1 w - - 0 1", "mate 3", {"a1a8"}, nullptr},
      {"R6k/6pp/8/8/8/2r5/1r6/6K1 b - - 1 1", "mate -2", {"b2b8", "c3c8"}, nullptr},
      // a queen up, a queen down
      {"4k3/pppp4/8/8/8/8/PPPP4/3QK3 w - - 0 1", "cp+", {}, nullptr},
      {"4k3/pppp4/8/8/8/8/PPPP4/3QK3 b - - 0 1", "cp-", {}, nullptr},
  };
  for (const Case &c : cases)
    for (const bool flipped : {false, true})
    {
      Position pos{flipped ? FlipFEN(c.fen) : c.fen};
      SCOPED_TRACE(pos.fen);
      EngineProcess engine;
      engine.ReadBanner();
      Result r = SearchTo(engine, pos, "go depth 8", true);
      const std::string score = r.Score();
      if (Begins(c.score, "cp"))
      {
        ASSERT_TRUE(Begins(score, "cp ")) << r.final_pv;
        const int cp = std::stoi(score.substr(3));
        EXPECT_TRUE(c.score[2] == '+' ? cp > 300 : cp < -300) << r.final_pv;
      }
      else
        EXPECT_EQ(score, c.score) << r.final_pv;
      if (!c.best.empty())
      {
        std::vector<std::string> best;
        for (const std::string &m : c.best)
          best.push_back(flipped ? MirroredMove(m) : m);
        EXPECT_NE(std::find(best.begin(), best.end(), r.Best()), best.end()) << r.answer;
      }
      if (c.ponder)
        EXPECT_EQ(r.Ponder(), flipped ? MirroredMove(c.ponder) : c.ponder) << r.answer;
      else
        EXPECT_NE(r.Ponder(), "NULL") << r.answer;
    }
}

// No legal move: "bestmove NULL" alone, however the search is limited; one
// legal move: that move, searched like any other. Both colours.
TEST(SearchProtocol, MateStalemateAndASingleMove)
{
  struct Case
  {
    const char *fen, *answer;  // nullptr: the single move below
    const char *move;
  } cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "bestmove NULL", nullptr},  // mated
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "bestmove NULL", nullptr},  // stalemate
      {"R6k/6pp/8/8/8/8/1r6/6K1 b - - 1 1", nullptr, "b2b8"},        // the block is forced
  };
  for (const Case &c : cases)
    for (const bool flipped : {false, true})
      for (const char *go : {"go depth 3", "go wtime 1000 btime 1000", "go movetime 100"})
      {
        Position pos{flipped ? FlipFEN(c.fen) : c.fen};
        SCOPED_TRACE(pos.fen + " / " + go);
        EngineProcess engine;
        engine.ReadBanner();
        Result r = SearchTo(engine, pos, go);
        if (c.answer)
          EXPECT_EQ(r.answer, c.answer);
        else
          EXPECT_EQ(r.Best(), flipped ? MirroredMove(c.move) : c.move) << r.answer;
      }
}

// An infinite search answers only after "stop": more than a second into it
// (its first once-a-second line) no bestmove has come.
TEST(SearchProtocol, InfiniteAnswersOnlyAfterStop)
{
  for (const Position &pos : {Position{kStart}, Position{kStart}.Flipped()})
  {
    SCOPED_TRACE(pos.fen);
    EngineProcess engine;
    engine.ReadBanner();
    engine.Send(pos.Command());
    engine.Send("go infinite");
    std::vector<std::string> lines = engine.ReadUntil("info time ", 60000);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Begins(lines.back(), "info time ")) << lines.back();
    EXPECT_EQ(CountBeginning(lines, "bestmove"), 0);
    engine.Send("stop");
    std::vector<std::string> rest = engine.ReadUntil("bestmove", 60000);
    lines.insert(lines.end(), rest.begin(), rest.end());
    Judge(pos, lines);
    engine.Send("quit");
    EXPECT_EQ(engine.WaitExit(), 0);
  }
}

// A ponder search answers only after "ponderhit" or "stop", whatever its
// clock: more than a second into it, with a clock of 10 ms, no bestmove has
// come. After "ponderhit" it goes on under the clock: a spent clock answers
// by itself, an ample one searches on until "stop". Both colours.
TEST(SearchProtocol, PonderAnswersOnlyAfterPonderhitOrStop)
{
  struct Case
  {
    const char *clock, *release;
    bool answers_by_itself;  // after the release, without "stop"
  } cases[] = {
      {"wtime 10 btime 10", "ponderhit", true},
      {"wtime 10 btime 10", "stop", true},
      {"wtime 600000 btime 600000", "ponderhit", false},
  };
  for (const Case &c : cases)
    for (const Position &pos : {Position{kStart, {"e2e4"}}, Position{kStart, {"e2e4"}}.Flipped()})
    {
      SCOPED_TRACE(pos.Command() + " / " + c.clock + " / " + c.release);
      EngineProcess engine;
      engine.ReadBanner();
      engine.Send(pos.Command());
      engine.Send(std::string("go ponder ") + c.clock);
      std::vector<std::string> lines = engine.ReadUntil("info time ", 60000);
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(Begins(lines.back(), "info time ")) << lines.back();
      EXPECT_EQ(CountBeginning(lines, "bestmove"), 0);
      engine.Send(c.release);
      if (!c.answers_by_itself)
      {
        std::vector<std::string> on = Exchange(engine, {});
        EXPECT_EQ(CountBeginning(on, "bestmove"), 0) << "answered at the ponderhit with time left";
        lines.insert(lines.end(), on.begin(), on.end());
        engine.Send("stop");
      }
      std::vector<std::string> rest = engine.ReadUntil("bestmove", 60000);
      lines.insert(lines.end(), rest.begin(), rest.end());
      Judge(pos, lines);
    }
}

// The end of the input during a search, running or waiting, ends the
// program as "quit" does: status 0 and no answer.
TEST(SearchProtocol, EndOfInputDuringASearchEndsTheProgram)
{
  struct Case
  {
    const char *fen, *go;
  } cases[] = {
      {kStart, "go infinite"},
      {kStart, "go ponder wtime 600000 btime 600000"},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go infinite"},  // no move: the driver waits for "stop"
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go ponder wtime 600000 btime 600000"},
  };
  for (const Case &c : cases)
    for (const bool by_quit : {false, true})
    {
      SCOPED_TRACE(std::string(c.fen) + " / " + c.go + (by_quit ? " / quit" : " / end of input"));
      EngineProcess engine;
      engine.ReadBanner();
      Exchange(engine, {std::string("position fen ") + c.fen, c.go});
      if (by_quit)
        engine.Send("quit");
      engine.CloseInput();
      std::vector<std::string> rest = engine.ReadAll(60000);
      EXPECT_EQ(CountBeginning(rest, "bestmove"), 0);
      EXPECT_EQ(engine.WaitExit(60000), 0);
    }
}

// A stop sent with the "go" line still answers with a legal move.
TEST(SearchProtocol, StopAtOnceStillAnswersALegalMove)
{
  for (const Position &pos : {Position{kStart}, Position{kStart}.Flipped()})
  {
    EngineProcess engine;
    engine.ReadBanner();
    engine.Write(pos.Command() + "\ngo infinite\nstop\n");
    Result r = Judge(pos, engine.ReadUntil("bestmove", 60000));
    EXPECT_NE(r.answer, "bestmove NULL");
  }
}

// Analysing, each root move is named before it is searched from the
// iteration of 12 plies on: an iteration searched to the end names every
// legal move once, numbered from 1. A game search names none.
TEST(SearchProtocol, AnalysisNamesEachRootMove)
{
  const Position endgame{"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
  for (const Position &pos : {endgame, endgame.Flipped()})
    for (const char *go : {"go depth 13", "go wtime 600000 btime 600000 depth 13"})
    {
      SCOPED_TRACE(pos.fen + " / " + go);
      EngineProcess engine;
      engine.ReadBanner();
      Result r = SearchTo(engine, pos, go);
      std::vector<std::string> legal, named;
      ASSERT_TRUE(LegalAfter(pos, {}, &legal));
      std::sort(legal.begin(), legal.end());
      bool whole = false;
      for (const std::string &l : r.lines)
      {
        if (!Begins(l, "info currmove"))
          continue;
        if (Field(l, "currmovenumber") == 1)
          named.clear();
        named.push_back(Word(l, 2));
        std::vector<std::string> sorted = named;
        std::sort(sorted.begin(), sorted.end());
        whole = whole || sorted == legal;
      }
      if (Begins(go, "go depth"))
        EXPECT_TRUE(whole) << "no iteration named every root move";
      else
        EXPECT_EQ(CountBeginning(r.lines, "info currmove"), 0);
    }
}

namespace
{
// A search that waits for its "stop" (and, pondering, for "ponderhit"):
// running, or ended by itself with the driver waiting.
struct Waiting
{
  const char *name;
  const char *fen;
  const char *go;
  bool ponder;        // "ponderhit" releases it
  bool driver_waits;  // the search has ended by itself
  bool played_first;  // a game search of the position comes first, so that the
                      // ponder search plays its stored move at once
};

// The lines that start the waiting search of pos; checks that it waits.
void StartWaiting(EngineProcess &engine, const Waiting &w, const Position &pos)
{
  if (w.played_first)
  {
    engine.Send(pos.Command());
    engine.Send("go wtime 600000 btime 600000 depth 10");
    Judge(pos, engine.ReadUntil("bestmove", 60000));
  }
  std::vector<std::string> got = Exchange(engine, {pos.Command(), w.go});
  ASSERT_EQ(CountBeginning(got, "bestmove"), 0) << "the search answered before its stop";
  if (w.driver_waits)
  {
    // only the driver's final line (when there is a move), nothing of a
    // running search
    got.erase(std::remove_if(got.begin(), got.end(), [](const std::string &l) { return Begins(l, "info currmove"); }),
              got.end());
    ASSERT_EQ(got.size(), HasLegalMove(pos) ? 1u : 0u) << "the search did not end by itself";
  }
}

// What ends the wait: "ponderhit" where the driver waits after a ponder
// search; else "stop" (a running ponder search with time left goes on after
// "ponderhit").
const char *Release(const Waiting &w) { return w.ponder && w.driver_waits ? "ponderhit" : "stop"; }

// What the release of a waiting search gives when nothing else was sent.
std::string PlainAnswer(const Waiting &w, const Position &pos)
{
  EngineProcess engine;
  engine.ReadBanner();
  StartWaiting(engine, w, pos);
  engine.Send(Release(w));
  std::vector<std::string> lines = engine.ReadUntil("bestmove", 60000);
  return lines.empty() ? "" : lines.back();
}

// Each command the reader knows, sent while the search waits, then the
// release: exactly one bestmove in all, for the searched position. "go" and
// "benchmark" never start a search inside the waiting one; "position" and
// "setoption" never change its answer. A search that ended by itself
// answers exactly as it would have without the command. Commands other than
// the stop commands act only once the search has ended ("position" sets up
// its position for the next search, "setoption" echoes), and "ucinewgame"
// then also sets up the new game.
void CommandsWhileWaiting(const Waiting &w)
{
  const Position searched[] = {Position{w.fen}, Position{w.fen}.Flipped()};
  const Position other{"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"};
  struct Command
  {
    const char *line;
    bool releases;
    const char *echo;  // a line it gives once the search has ended
  } commands[] = {
      {"isready", false, nullptr},
      {"uci", false, "uciok"},
      {"setoption name Hash value 1", false, "Optional TranspositionalTabularSizing 1"},
      {"setoption name Ponder value true", false, "Optional Ponder true"},
      {"setoption name UCI_QueenScale value 1500", false, "Optional UCI_QueenScale 1500"},
      {"go depth 1", false, nullptr},
      {"go infinite", false, nullptr},
      {"benchmark go depth 1", false, nullptr},
      {"benchmark", false, nullptr},
      {"position fen 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", false, nullptr},
      {"no such command", false, nullptr},
      {"ponderhit", w.ponder && w.driver_waits, nullptr},
      {"stop", true, nullptr},
      {"ucinewgame", true, nullptr},
  };
  for (const Position &pos : searched)
  {
    const std::string plain = w.driver_waits ? PlainAnswer(w, pos) : "";
    // a search that ended with a move answers with its ponder move too
    if (w.driver_waits && HasLegalMove(pos))
      EXPECT_NE(Word(plain, 3), "NULL") << plain;
    for (const Command &c : commands)
    {
      SCOPED_TRACE(std::string(w.name) + ": " + pos.fen + " / " + c.line);
      EngineProcess engine;
      engine.ReadBanner();
      StartWaiting(engine, w, pos);
      // "isready" is its own exchange
      const bool isready = std::string(c.line) == "isready";
      std::vector<std::string> lines = Exchange(engine, isready ? std::vector<std::string>{} : std::vector<std::string>{c.line});
      if (!c.releases)
      {
        EXPECT_EQ(CountBeginning(lines, "bestmove"), 0) << "answered before its stop";
        std::vector<std::string> rest = Exchange(engine, {Release(w)});
        lines.insert(lines.end(), rest.begin(), rest.end());
      }
      EXPECT_EQ(CountBeginning(lines, "bestmove"), 1);
      EXPECT_EQ(CountBeginning(lines, "Position "), 0) << "a benchmark ran";
      if (c.echo)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.echo), w.driver_waits ? 1 : 0) << c.echo;
      auto answer = std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return Begins(l, "bestmove"); });
      ASSERT_NE(answer, lines.end());
      ExpectAnswerFor(pos, *answer, false);
      if (w.driver_waits)
        EXPECT_EQ(*answer, plain);

      // the position the next search finds
      Position next = pos;
      if (w.driver_waits && Begins(c.line, "position"))
        next = other;
      if (w.driver_waits && std::string(c.line) == "ucinewgame")
        next = Position{kStart};
      engine.Send("go depth 2");
      ExpectAnswerFor(next, engine.ReadUntil("bestmove", 60000).back());
      engine.Send("quit");
      EXPECT_EQ(engine.WaitExit(60000), 0);
    }
  }
}
}  // namespace

TEST(SearchProtocol, CommandsDuringARunningInfiniteSearch)
{
  CommandsWhileWaiting({"running infinite search", "r1bq1rk1/pppp1ppp/5n2/4n3/2P5/1PN3P1/P2PPKBP/R1BQ3R b - - 0 8",
                        "go infinite", false, false, false});
}

TEST(SearchProtocol, CommandsDuringARunningPonderSearch)
{
  CommandsWhileWaiting({"running ponder search", "r1bq1rk1/pppp1ppp/5n2/4n3/2P5/1PN3P1/P2PPKBP/R1BQ3R b - - 0 8",
                        "go ponder wtime 600000 btime 600000", true, false, false});
}

// The game search stored the winning capture of the knight deep enough for
// the ponder search to play it at once; the driver then waits.
TEST(SearchProtocol, CommandsWhileAPonderSearchWaitsForPonderhit)
{
  CommandsWhileWaiting({"ended ponder search", "4k3/1p4pp/8/8/2n5/1Q6/6PP/6K1 w - - 0 1",
                        "go ponder wtime 600000 btime 600000", true, true, true});
}

// A position without a move ends the search at once; the driver waits.
TEST(SearchProtocol, CommandsWhileAnInfiniteSearchWaitsForStop)
{
  CommandsWhileWaiting({"ended infinite search", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go infinite", false, true, false});
}

// A "searchmoves" list restricts the answer however the search ends: by its
// limit, by "stop" or by "ponderhit". Texts that are no legal move are
// passed over (a move of the other side, a square off the board, a word
// that is no move, as many as a line holds), and naming none leaves no
// answer. Texts are read as the position command reads them: the first four
// characters, and a fifth other than n, b, r or q adds nothing. Both
// colours.
TEST(SearchProtocol, SearchMovesRestrictTheAnswer)
{
  std::string many_words = "go searchmoves";
  for (int i = 0; i < 520; i++)
    many_words += " zz";
  many_words += " h2h3 depth 2";
  struct Case
  {
    std::string go;
    const char *release;             // nullptr: the search ends by its limit
    std::vector<std::string> moves;  // the answer is one of these; none: "bestmove NULL"
  } cases[] = {
      {"go searchmoves a2a3 h2h3 depth 3", nullptr, {"a2a3", "h2h3"}},
      {"go searchmoves e2e5 zz h2h3 depth 3", nullptr, {"h2h3"}},
      {"go depth 2 searchmoves e2e4x d2d4Q", nullptr, {"e2e4", "d2d4"}},
      {many_words, nullptr, {"h2h3"}},
      {"go infinite searchmoves e2e5 h2h3", "stop", {"h2h3"}},
      {"go searchmoves e2e5 depth 3", nullptr, {}},
      {"go infinite searchmoves a2a5 e7e5", "stop", {}},
      {"go ponder searchmoves a2a5", "ponderhit", {}},
      {"go ponder searchmoves a2a5", "stop", {}},
  };
  for (const Case &c : cases)
    for (const bool flipped : {false, true})
    {
      // the colour twin names each move text on the flipped board
      std::string go;
      for (const std::string &w : Words(c.go))
      {
        const bool move_text = w.size() >= 4 && w[0] >= 'a' && w[0] <= 'h' && w[1] >= '1' && w[1] <= '8';
        go += (go.empty() ? "" : " ") + (flipped && move_text ? FlipSquareText(w) : w);
      }
      const Position pos = flipped ? Position{kStart}.Flipped() : Position{kStart};
      SCOPED_TRACE(pos.fen + " / " + go.substr(0, 80) + " / " + (c.release ? c.release : "-"));
      EngineProcess engine;
      engine.ReadBanner();
      engine.Send(pos.Command());
      engine.Send(go);
      if (c.release)
        engine.Send(c.release);
      // each search ends within milliseconds; the wait only bounds a search
      // that ignores its release
      const Result r = Judge(pos, engine.ReadUntil("bestmove", 20000), true);
      if (c.moves.empty())
        EXPECT_EQ(r.answer, "bestmove NULL");
      else
      {
        std::vector<std::string> moves;
        for (const std::string &m : c.moves)
          moves.push_back(flipped ? MirroredMove(m) : m);
        EXPECT_NE(std::find(moves.begin(), moves.end(), r.Best()), moves.end()) << r.answer;
      }
    }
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
  std::vector<std::string> results = engine.ReadUntil("Total NPS: ", 30000);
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

// The benchmark's node counts are the same in every run, and lines that
// arrive during a run, which are read into the input buffer, do not change
// the "go" line of the positions still to come.
TEST(SearchProtocol, BenchmarkCountsRepeatWhateverArrivesDuringTheRun)
{
  struct Case
  {
    const char *what;
    std::vector<std::string> during;
  } cases[] = {
      {"a second run", {}},
      {"a position and an option during the run", {"position startpos moves e2e4", "setoption name Hash value 1"}},
  };
  int positions = 0;
  const std::string first = BenchmarkTotal("go depth 2", {}, &positions);
  EXPECT_EQ(positions, 16);
  ASSERT_FALSE(first.empty());
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BenchmarkTotal("go depth 2", c.during, &positions), first);
    EXPECT_EQ(positions, 16);
  }
  // "ucinewgame" stops the current search only; the rest keep their depth
  // limit and end on their own
  BenchmarkTotal("go depth 2", {"ucinewgame"}, &positions);
  EXPECT_EQ(positions, 16);
}
