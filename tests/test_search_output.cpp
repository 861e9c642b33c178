// What a search says: the score text, the principal-variation line with its
// fields and where its walk through the tables ends, the once-a-second line,
// and the best-move answer with its ponder move. Each is called directly on
// a position set up here, its output caught from standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "fen_flip.h"
#include "perft.h"
#include "search_fixture.h"
#include "search_root.h"

namespace
{
const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string ScoreText(int value)
{
  char s[64];
  return cp_mate(value, s);
}

// The moves as the colour-flipped position plays them.
std::vector<std::string> Mirrored(const std::vector<std::string> &moves)
{
  std::vector<std::string> out;
  for (const std::string &m : moves)
    out.push_back(FlipSquareText(m));
  return out;
}

std::string Joined(const std::vector<std::string> &moves)
{
  std::string s;
  for (const std::string &m : moves)
    s += (s.empty() ? "" : " ") + m;
  return s;
}

// The code of a move text among the legal moves of the record's position.
uint32_t CodeOf(typePOS *POSITION, const std::string &text)
{
  Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  for (uint32_t move : perft::LegalMoves(POSITION))
    if (perft::Text(move) == text)
      return move;
  ADD_FAILURE() << text << " is not legal here";
  return 0;
}

// The key of the position after the moves; the record is left as it was.
uint64_t KeyAfter(typePOS *POSITION, const std::vector<std::string> &moves)
{
  std::vector<uint32_t> made;
  for (const std::string &m : moves)
  {
    made.push_back(CodeOf(POSITION, m));
    Make(POSITION, made.back());
  }
  const uint64_t key = POSITION->DYN->HASH;
  for (size_t i = made.size(); i-- > 0;)
    Undo(POSITION, made[i]);
  return key;
}

// Stores move as the PV table's move for the position after the moves.
void PutPV(typePOS *POSITION, const std::vector<std::string> &after, const std::string &move)
{
  const uint64_t key = KeyAfter(POSITION, after);
  typePVHash *e = PVBucket(key);
  // the first slot free or of the same key: a long line may share buckets
  while (e->hash && e->hash != key && e < PVBucket(key) + 3)
    e++;
  e->hash = key;
  e->move = (uint16_t)perft::Code(move.c_str());
}

// A game of the given length from fen that never repeats a position and
// never stands more than 100 half-moves after a capture or pawn move: each
// move the first (in the generator's order) that leads to a new position,
// taken from the pieces' quiet moves while fewer than 90 half-moves have
// passed and one is to be had, else from the pawns' quiet moves, else from
// every legal move. Played in the tests' own record.
std::vector<std::string> LongGame(const std::string &fen, int plies)
{
  typePOS *P = perft::FromFEN(fen);
  std::vector<uint64_t> seen = {P->DYN->HASH};
  std::vector<std::string> game;
  // 0: a quiet pieces' move, 1: a quiet pawns' move, 2: any move
  auto kind = [&](uint32_t move) {
    if (P->sq[TO(move)] || MOVE_KIND(move) != 0)
      return 2;
    return (P->sq[FROM(move)] & 7) == wEnumP ? 1 : 0;
  };
  while ((int)game.size() < plies)
  {
    const std::vector<int> tiers = P->DYN->reversible >= 90 ? std::vector<int>{1, 0, 2} : std::vector<int>{0, 1, 2};
    uint32_t chosen = 0;
    for (int tier : tiers)
      for (uint32_t move : perft::LegalMoves(P))
      {
        if (chosen || (tier < 2 && kind(move) != tier))
          continue;
        Make(P, move);
        if (std::find(seen.begin(), seen.end(), P->DYN->HASH) == seen.end())
          chosen = move;
        Undo(P, move);
      }
    if (!chosen)
      break;
    Make(P, chosen);
    Mobility(P);
    seen.push_back(P->DYN->HASH);
    game.push_back(perft::Text(chosen));
  }
  return game;
}

// Stores a move for the position after the moves in the transposition table
// only (an entry as a bound store leaves it).
void PutHashMove(typePOS *POSITION, const std::vector<std::string> &after, const std::string &move)
{
  Put(KeyAfter(POSITION, after), FLAG_LOWER, 10, 0, 0, 0, perft::Code(move.c_str()));
}

template <class F> std::string Captured(F call)
{
  testing::internal::CaptureStdout();
  call();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Stores each move of the game as the PV table's move of the position it is
// played in; the first is the best move.
void StoreGame(typePOS *POSITION, const std::vector<std::string> &game)
{
  std::vector<std::string> after;
  for (const std::string &m : game)
  {
    PutPV(POSITION, after, m);
    after.push_back(m);
  }
  ROOT_BEST_MOVE = perft::Code(game[0].c_str());
}

// The moves of the principal-variation line printed for the best move.
std::string PrintedLine(typePOS *POSITION)
{
  const std::string got = Captured([&] { Information(POSITION, 0, -100, 100, 0); });
  return got.substr(got.find(" pv ") + 4);
}

// Searches' output globals restored to a fresh game's.
class SearchOutput : public SearchFixture
{
protected:
  void SetUp() override
  {
    SearchFixture::SetUp();
    OUTPUT_DELAY = 0;
  }
  void TearDown() override
  {
    ROOT_BEST_MOVE = 0;
    ROOT_DEPTH = 0;
    ROOT_SCORE = 0;
    DO_OUTPUT = 0;
    LAST_MESSAGE = 0;
    STOP = 0;
    SetThreads(0);
    ROOT_MOVE_LIST[0].move = 0;
    ClearNodeCounters();
    SearchFixture::TearDown();
  }
};
}  // namespace

// Mate at 30000: the side to move mating at ply p scores 30000 - p, and a
// side mated at ply p scores p - 30000. A mate given at ply 2N - 1 is a mate
// in N moves ("mate N"); being mated at ply 2N is being mated in N moves
// ("mate -N"). Beyond 28976 either way the score is a mate; up to it, cp.
TEST(ScoreText, CentipawnsMatesAndTheBoundaryBetween)
{
  struct Row
  {
    int value;
    const char *text;
  } rows[] = {
      {0, "cp 0"},
      {35, "cp 35"},
      {-35, "cp -35"},
      {28976, "cp 28976"},    // the last centipawn score
      {-28976, "cp -28976"},
      {28977, "mate 512"},    // ply 1023: (1023 + 1) / 2 = the 512th move
      {-28977, "mate -511"},  // (-30000 + 28977) / 2 = -511.5, toward zero
      {29999, "mate 1"},      // mate with the move played
      {29997, "mate 2"},      // ply 3
      {-29998, "mate -1"},    // mated after one move of each side
      {-29996, "mate -2"},    // ply 4
  };
  for (const Row &r : rows)
    EXPECT_EQ(ScoreText(r.value), r.text) << r.value;
}

// Every distance: mate in N moves and mated in N moves for N from 1 to the
// last mate score (the mate at ply 1023 is the 512th move).
TEST(ScoreText, EveryMateDistance)
{
  for (int n = 1; n <= 512; n++)
    EXPECT_EQ(ScoreText(30000 - (2 * n - 1)), "mate " + std::to_string(n)) << n;
  for (int n = 1; n <= 511; n++)
    EXPECT_EQ(ScoreText(2 * n - 30000), "mate -" + std::to_string(n)) << n;
}

// The fields of the principal-variation line: time in milliseconds of the
// elapsed microseconds, the node count, the speed as (nodes / ms) * 1000, the
// score with its bound word (a score at or below the window's lower end is
// an upper bound, at or above its upper end a lower bound), the depth in
// plies (half the half-ply depth) and the line.
TEST_F(SearchOutput, PrincipalVariationLineFields)
{
  struct Row
  {
    int64_t x;
    uint64_t nodes;
    int depth, alpha, beta, value;
    const char *fields;  // from "time" to the depth
  } rows[] = {
      {2500999, 1000000, 15, -10, 20, 5, "time 2500 nodes 1000000 nps 400000 score cp 5 depth 7"},
      // 1234567 nodes in 1000 ms: 1234 per ms, times 1000
      {1000000, 1234567, 8, -10, 20, 5, "time 1000 nodes 1234567 nps 1234000 score cp 5 depth 4"},
      {999, 500, 2, -10, 20, 5, "time 0 nodes 500 nps 0 score cp 5 depth 1"},
      {5000, 10, 4, -10, 20, -11, "time 5 nodes 10 nps 2000 score cp -11 upperbound depth 2"},
      {5000, 10, 4, -10, 20, -10, "time 5 nodes 10 nps 2000 score cp -10 upperbound depth 2"},
      {5000, 10, 4, -10, 20, -9, "time 5 nodes 10 nps 2000 score cp -9 depth 2"},
      {5000, 10, 4, -10, 20, 19, "time 5 nodes 10 nps 2000 score cp 19 depth 2"},
      {5000, 10, 4, -10, 20, 20, "time 5 nodes 10 nps 2000 score cp 20 lowerbound depth 2"},
      {5000, 10, 4, -10, 20, 25, "time 5 nodes 10 nps 2000 score cp 25 lowerbound depth 2"},
      // the driver's final window holds every score: no bound word
      {5000, 10, 4, -32767, 32767, 29999, "time 5 nodes 10 nps 2000 score mate 1 depth 2"},
      {5000, 10, 4, -32767, 32767, -29998, "time 5 nodes 10 nps 2000 score mate -1 depth 2"},
      {5000, 10, 4, 29990, 30000, 29999, "time 5 nodes 10 nps 2000 score mate 1 depth 2"},
      {5000, 10, 4, -30000, -29990, -29998, "time 5 nodes 10 nps 2000 score mate -1 depth 2"},
      {5000, 10, 4, 29990, 29999, 29999, "time 5 nodes 10 nps 2000 score mate 1 lowerbound depth 2"},
      {5000, 10, 4, -29998, -29990, -29998, "time 5 nodes 10 nps 2000 score mate -1 upperbound depth 2"},
  };
  for (const std::string &fen : {std::string(kStart), FlipFEN(kStart)})
    for (const Row &r : rows)
    {
      typePOS *POSITION = Root(fen);
      const std::string best = POSITION->wtm ? "e2e4" : "e7e5";
      ROOT_BEST_MOVE = perft::Code(best.c_str());
      ROOT_DEPTH = r.depth;
      POSITION->nodes.store(r.nodes);
      const std::string got = Captured([&] { Information(POSITION, r.x, r.alpha, r.beta, r.value); });
      EXPECT_EQ(got, "info multipv 1 " + std::string(r.fields) + " pv " + best + "\n") << fen;
      EXPECT_EQ(DO_OUTPUT, 1);
    }
  // no best move yet: no line
  ROOT_BEST_MOVE = 0;
  EXPECT_EQ(Captured([&] { Information(ROOT_POSIZIONE0, 5000, -10, 20, 5); }), "");
}

// With the threads on, the nodes (and the table hits) of every record of
// each thread taking part are counted, and those of the threads left out
// and of the main record are not; the once-a-second line counts the same.
TEST_F(SearchOutput, LinesCountTheNodesOfEveryThreadTakingPart)
{
  typePOS *POSITION = Root(kStart);
  ROOT_BEST_MOVE = perft::Code("e2e4");
  ROOT_DEPTH = 2;
  POSITION->nodes.store(7);
  const std::regex periodic("info time ([0-9]+) nodes ([0-9]+) nps ([0-9]+)( tbhits [0-9]+)? cpuload ([0-9]+)\n");
  std::smatch m;

  // one thread: the main record's count; half a second of processor time
  // in one second is a load of 500 per mille (and the few microseconds the
  // test itself takes add next to nothing)
  INIT_CLOCK = (uint64_t)(clock() - CLOCKS_PER_SEC / 2);
  std::string line = Captured([&] { Info(1000000); });
  ASSERT_TRUE(std::regex_match(line, m, periodic)) << line;
  EXPECT_EQ(m[1].str() + " " + m[2].str() + " " + m[3].str(), "1000 7 0");
  EXPECT_EQ(m[4].str(), "");
  EXPECT_GE(std::stoi(m[5].str()), 500);
  EXPECT_LE(std::stoi(m[5].str()), 550);
  EXPECT_EQ(LAST_MESSAGE, 1000000);

  // two of four threads: sixteen records of 1000 nodes each, one with 3 hits
  TITANIC_MODE = 1;
  CPUS_SIZE = 2;
  for (int t = 0; t < MAX_CPUS; t++)
    for (int i = 0; i < RP_PER_CPU; i++)
      ROOT_POSITION[t][i].nodes.store(t < 2 ? 1000 : 1000000);
  ROOT_POSITION[1][7].tbhits.store(3);
  ROOT_POSITION[2][0].tbhits.store(50);
  EXPECT_EQ(Captured([&] { Information(POSITION, 4000000, -100, 100, 0); }),
            "info multipv 1 time 4000 nodes 16000 nps 4000 tbhits 3 score cp 0 depth 1 pv e2e4\n");
  line = Captured([&] { Info(4000000); });
  ASSERT_TRUE(std::regex_match(line, m, periodic)) << line;
  EXPECT_EQ(m[1].str() + " " + m[2].str() + " " + m[3].str() + m[4].str(), "4000 16000 4000 tbhits 3");
}

// The stop test of either time manager prints the periodic line when more
// than a second has passed since the last one, the first one more than a
// second into the search.
TEST_F(SearchOutput, PeriodicLineOnceASecond)
{
  const int saved_manager = USE_ALTERNATIVE_TIME;
  typePOS *POSITION = Root(kStart);
  DO_INFINITE = 1;  // no time limit stops the search here
  const int saved_depth = DEPTH;
  DEPTH = 250;
  struct Row
  {
    int64_t started_ago, last_message;  // microseconds
    bool line;
  } rows[] = {
      {500000, 0, false},      // half a second into the search
      {1200000, 0, true},      // the first line, past the first second
      {10000000, 9500000, false},
      {10000000, 8900000, true},
  };
  for (int alternative : {0, 1})
    for (const Row &r : rows)
    {
      USE_ALTERNATIVE_TIME = alternative;
      SCOPED_TRACE(alternative ? "alternative manager" : "default manager");
      START_CLOCK = GetClock() - (uint64_t)r.started_ago;
      LAST_MESSAGE = r.last_message;
      JUMP_IS_SET = 1;
      std::string got;
      if (setjmp(J) == 0)
        got = Captured([&] { CheckDone(POSITION, 0); });
      else
        ADD_FAILURE() << "the search was stopped";
      JUMP_IS_SET = 0;
      EXPECT_EQ(got.rfind("info time ", 0) == 0, r.line) << r.started_ago << " " << r.last_message << ": " << got;
    }
  DO_INFINITE = 0;
  DEPTH = saved_depth;
  USE_ALTERNATIVE_TIME = saved_manager;
}

// Where the line's walk through the tables ends: where the PV table and the
// transposition table know no move (the PV table's move first), at a move
// that does not fit its position, at the move that returns to a position of
// the line, and once the position lies more than 100 reversible half-moves
// after the last capture or pawn move. Both colours.
TEST_F(SearchOutput, PrincipalVariationEnds)
{
  // the knights' round trip from the start position, back to it
  const std::vector<std::string> trip = {"g1f3", "g8f6", "f3g1", "f6g8"};
  struct Row
  {
    const char *case_name;
    int clock;  // half-moves since the last capture or pawn move
    std::vector<std::pair<std::vector<std::string>, std::string>> pv, hash;  // after the moves, the move
    std::vector<std::string> line;
  } rows[] = {
      {"no stored move after the line", 0,
       {{{"e2e4"}, "e7e5"}, {{"e2e4", "e7e5"}, "g1f3"}}, {}, {"e2e4", "e7e5", "g1f3"}},
      {"the transposition table where the PV table knows none", 0,
       {{{"e2e4"}, "e7e5"}}, {{{"e2e4", "e7e5"}, "g1f3"}}, {"e2e4", "e7e5", "g1f3"}},
      {"the PV table's move before the transposition table's", 0,
       {{{"e2e4"}, "e7e5"}}, {{{"e2e4"}, "c7c5"}}, {"e2e4", "e7e5"}},
      {"a stored move of the wrong side", 0, {{{"e2e4"}, "d2d4"}}, {}, {"e2e4"}},
      {"a stored move onto an own man", 0, {{{"e2e4"}, "d8d7"}}, {}, {"e2e4"}},
  };
  for (const bool flipped : {false, true})
    for (const Row &r : rows)
    {
      SCOPED_TRACE(std::string(r.case_name) + (flipped ? " (Black)" : " (White)"));
      typePOS *POSITION = Root(flipped ? FlipFEN(kStart) : kStart);
      auto colour = [&](std::vector<std::string> moves) { return flipped ? Mirrored(moves) : moves; };
      for (const auto &[after, move] : r.pv)
        PutPV(POSITION, colour(after), colour({move})[0]);
      for (const auto &[after, move] : r.hash)
        PutHashMove(POSITION, colour(after), colour({move})[0]);
      const std::vector<std::string> line = colour(r.line);
      ROOT_BEST_MOVE = perft::Code(line[0].c_str());
      const uint64_t root = POSITION->DYN->HASH;
      EXPECT_EQ(PrintedLine(POSITION), Joined(line) + "\n");
      EXPECT_EQ(POSITION->DYN->HASH, root);
      EXPECT_EQ(POSITION->DYN, POSITION->DYN_ROOT + 1);
    }

  // a line of 260 stored moves is cut at 250
  for (const bool flipped : {false, true})
  {
    const std::string fen = flipped ? FlipFEN(kStart) : kStart;
    SCOPED_TRACE(fen);
    const std::vector<std::string> game = LongGame(fen, 260);
    ASSERT_EQ(game.size(), 260u) << Joined(game);
    typePOS *POSITION = Root(fen);
    StoreGame(POSITION, game);
    EXPECT_EQ(PrintedLine(POSITION), Joined(std::vector<std::string>(game.begin(), game.begin() + 250)) + "\n");
  }

  // the round trip, stored at every step and at the root itself: the line
  // ends with the move that comes back; a clock of 98 ends it when the
  // position after the third move stands 101 reversible half-moves on
  struct Clock
  {
    int clock;
    size_t moves;
  } clocks[] = {{0, 4}, {97, 4}, {98, 3}, {99, 2}, {100, 1}};
  for (const bool flipped : {false, true})
    for (const Clock &c : clocks)
    {
      std::string fen = kStart;
      fen.replace(fen.find(" 0 1"), 4, " " + std::to_string(c.clock) + " 1");
      SCOPED_TRACE(flipped ? FlipFEN(fen) : fen);
      typePOS *POSITION = Root(flipped ? FlipFEN(fen) : fen);
      const std::vector<std::string> moves = flipped ? Mirrored(trip) : trip;
      StoreGame(POSITION, moves);
      EXPECT_EQ(PrintedLine(POSITION), Joined(std::vector<std::string>(moves.begin(), moves.begin() + (long)c.moves)) + "\n");
    }
}

// The answer: the best move, and as its ponder move the PV table's move for
// the position after it, kept only when it is legal there; with the option
// Ponder on and no such move, short searches of that position find one. The
// record is left as it was. Both colours.
TEST_F(SearchOutput, BestMoveAndItsPonderMove)
{
  // Black's knight on e7 is pinned by the rook on e2
  const char pinned[] = "4k3/4n3/8/8/8/8/4R3/6K1 w - - 0 1";
  // Black must block the check with the rook, and White takes it with mate
  const char forced[] = "R6k/6pp/8/8/8/8/1r6/6K1 b - - 1 1";
  struct Row
  {
    const char *case_name, *fen, *best;
    const char *pv_reply, *hash_reply;  // stored after the best move (or none)
    bool ponder_option;
    const char *answer;
  } rows[] = {
      {"the PV table's reply", kStart, "e2e4", "e7e5", nullptr, false, "bestmove e2e4 ponder e7e5"},
      {"the transposition table is not asked", kStart, "e2e4", nullptr, "e7e5", false, "bestmove e2e4 ponder NULL"},
      {"no reply stored", kStart, "e2e4", nullptr, nullptr, false, "bestmove e2e4 ponder NULL"},
      {"a reply of the wrong side", kStart, "e2e4", "d2d4", nullptr, false, "bestmove e2e4 ponder NULL"},
      {"a reply that leaves the king attacked", pinned, "g1h1", "e7c6", nullptr, false, "bestmove g1h1 ponder NULL"},
      {"a legal reply of the pinned side", pinned, "g1h1", "e8d8", nullptr, false, "bestmove g1h1 ponder e8d8"},
      {"the searches of the option Ponder", forced, "b2b8", nullptr, nullptr, true, "bestmove b2b8 ponder a8b8"},
      {"the stored reply before the searches", forced, "b2b8", "g1f1", nullptr, true, "bestmove b2b8 ponder g1f1"},
  };
  for (const bool flipped : {false, true})
    for (const Row &r : rows)
    {
      SCOPED_TRACE(std::string(r.case_name) + (flipped ? " (colours flipped)" : ""));
      auto colour = [&](const char *move) { return flipped ? FlipSquareText(move) : std::string(move); };
      typePOS *POSITION = Root(flipped ? FlipFEN(r.fen) : r.fen);
      const std::string best = colour(r.best);
      // the root's own entry holds the best move, as a search leaves it
      PutPV(POSITION, {}, best);
      if (r.pv_reply)
        PutPV(POSITION, {best}, colour(r.pv_reply));
      if (r.hash_reply)
        PutHashMove(POSITION, {best}, colour(r.hash_reply));
      UCI_PONDER = r.ponder_option;
      ROOT_BEST_MOVE = perft::Code(best.c_str());
      const uint64_t root = POSITION->DYN->HASH;
      std::string answer = r.answer;
      if (flipped)
      {
        answer.replace(9, 4, FlipSquareText(answer.substr(9, 4)));
        if (answer.substr(21) != "NULL")
          answer.replace(21, 4, FlipSquareText(answer.substr(21, 4)));
      }
      EXPECT_EQ(Captured([&] { OutputBestMove(POSITION); }), answer + "\n");
      EXPECT_EQ(POSITION->DYN->HASH, root);
      EXPECT_EQ(POSITION->DYN, POSITION->DYN_ROOT + 1);
      EXPECT_EQ(POSITION->height, 0u);
    }
}
