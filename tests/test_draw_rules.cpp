// Draws by rule: the fifty-move rule and repetitions. The rules are shown on
// games played through the position command (the test every node makes on
// its position), on the node searches, and on whole searches, where the game
// history counts in play and only a twice-seen position counts in analysis.
// Every case is also run on its colour twin.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fen_flip.h"
#include "fixtures.h"
#include "perft.h"
#include "search_fixture.h"
#include "search_root.h"

namespace
{
using perft::Code;

// A command line as the command reader gets it, in a buffer of its own.
void Command(const std::string &line)
{
  std::vector<char> buffer(line.begin(), line.end());
  buffer.resize(buffer.size() + 2, 0);
  ParseInput(ROOT_POSIZIONE0, buffer.data());
}

std::string Twin(const std::string &fen, bool twin) { return twin ? FlipFEN(fen) : fen; }

// Move texts, with the ranks mirrored for the colour twin.
std::string Moves(const std::string &moves, bool twin)
{
  std::istringstream in(moves);
  std::string move, out;
  while (in >> move)
    out += (out.empty() ? "" : " ") + (twin ? FlipSquareText(move) : move);
  return out;
}

// The game of fen and moves set up by the position command on the main
// record, with the attack and check sets of the position reached (as the
// parent's evaluation leaves them for a node).
typePOS *Game(const std::string &fen, const std::string &moves, bool twin)
{
  Command("position fen " + Twin(fen, twin) + (moves.empty() ? "" : " moves " + Moves(moves, twin)));
  Mobility(ROOT_POSIZIONE0);
  return ROOT_POSIZIONE0;
}

// Kings that walk back to their squares in n moves: White's in the block
// f1-h2 from h1, Black's in the block a7-c8 from a8, where the queen on d8
// reaches neither king. No square is visited twice on a walk, so with both
// walks played move by move the position comes back after 2n plies and not
// before.
const char *const WHITE_WALK[] = {"", "", "h1g1 g1h1", "h1g1 g1g2 g2h1", "h1g1 g1g2 g2h2 h2h1",
                                  "h1g1 g1f1 f1f2 f2g2 g2h1", "h1g1 g1f1 f1f2 f2g2 g2h2 h2h1"};
const char *const BLACK_WALK[] = {"", "", "a8b8 b8a8", "a8b8 b8b7 b7a8", "a8b8 b8b7 b7a7 a7a8",
                                  "a8b8 b8c8 c8c7 c7b7 b7a8", "a8b8 b8c8 c8c7 c7b7 b7a7 a7a8"};

// White to move, a queen down; the kings stand where the walks start.
const char *const KINGS = "k2q4/8/8/8/8/8/8/7K w - - 30 40";

// The two walks of n moves, White first: a cycle of 2n plies.
std::string Cycle(int n)
{
  std::istringstream white(WHITE_WALK[n]), black(BLACK_WALK[n]);
  std::string w, b, out;
  while (white >> w && black >> b)
    out += (out.empty() ? "" : " ") + w + " " + b;
  return out;
}

class DrawRules : public SearchFixture
{
};

// The position reached repeats one seen 4, 6, 8 ... plies earlier, as far
// back as the last capture or pawn move and the start of the game.
TEST_F(DrawRules, RepetitionAtEveryCycleLength)
{
  struct Case
  {
    std::string fen, moves;
    bool draw;
    const char *why;
  };
  const Case cases[] = {
      {KINGS, Cycle(2), true, "4 plies"},
      {KINGS, Cycle(3), true, "6 plies: each king walks a triangle"},
      {KINGS, Cycle(4), true, "8 plies"},
      {KINGS, Cycle(5), true, "10 plies"},
      {KINGS, Cycle(6), true, "12 plies"},
      // the earliest position of the game, 4 plies back, with the halfmove
      // clock at 4 as well
      {"k2q4/8/8/8/8/8/8/7K w - - 0 40", Cycle(2), true, "4 plies back to the set-up position"},
      // three plies lead to the kings' squares, then the 8-ply cycle: the
      // repeated position is the fourth of the game's twelve
      {"3q4/1k6/8/8/8/8/6K1/8 b - - 30 40", "b7b8 g2h1 b8a8 " + Cycle(4), true, "8 plies after three others"},
      // a2a3 sets the clock to 0; a8b8 h1g1 b8a8 g1h1 bring back the
      // position after the pawn move with the clock at 4
      {"k2q4/8/8/8/8/8/P7/7K w - - 30 40", "a2a3 a8b8 h1g1 b8a8 g1h1", true,
       "4 plies back to the position right after a pawn move"},
      {KINGS, "h1g1 a8b8 g1g2 b8b7 g2h2 b7a8", false, "White's walk stops on h2: nothing repeats"},
      {KINGS, "h1g1 a8b8 g1g2 b8a8 g2h1", false, "the same men on the same squares, Black to move"},
  };
  for (const Case &c : cases)
    for (bool twin : {false, true})
    {
      typePOS *POSITION = Game(c.fen, c.moves, twin);
      EXPECT_EQ(DrawByRule(POSITION), c.draw)
          << c.why << (twin ? " (colour twin)" : "") << ": " << Moves(c.moves, twin);
    }
}

// The fifty-move rule: a draw once the halfmove clock reaches 100, counted
// on from the FEN's clock by every move that is not a capture or pawn move.
TEST_F(DrawRules, FiftyMoveBoundary)
{
  struct Case
  {
    int clock;
    const char *moves;
    bool draw;
    const char *why;
  };
  const Case cases[] = {
      {99, "", false, "99"},
      {100, "", true, "100"},
      {101, "", true, "101"},
      {98, "h1g1 a8b8", true, "98 + 2 = 100"},
      {97, "h1g1 a8b8", false, "97 + 2 = 99"},
      {99, "h1g1", true, "99 + 1 = 100, Black to move"},
      {99, "a2a3 a8b8", false, "the pawn move sets the clock to 0, then 1"},
  };
  for (const Case &c : cases)
    for (bool twin : {false, true})
    {
      const std::string fen = "k2q4/8/8/8/8/8/P7/7K w - - " + std::to_string(c.clock) + " 60";
      typePOS *POSITION = Game(fen, c.moves, twin);
      EXPECT_EQ(DrawByRule(POSITION), c.draw) << c.why << (twin ? " (colour twin)" : "");
    }
}

// A search of depth 5 of the game in a new game, by the search driver up to
// its take-back to the root; the clock of the side to move alone makes it a
// game search, no clock an analysis.
void SearchGame(const std::string &fen, const std::string &moves, bool twin, bool analysis)
{
  Command("ucinewgame");
  typePOS *POSITION = Game(fen, moves, twin);
  std::string go = analysis ? "go depth 5" : twin ? "go btime 3600000 depth 5" : "go wtime 3600000 depth 5";
  InitSearch(POSITION, go.data());
  ASSERT_EQ(ANALYSING, analysis);
  DriveSearch(POSITION);
  SUPPRESS_INPUT = 0;
}

// The set-up position of the game counts as any other: Black to move there,
// the kings walk a8b8 g1h1 b8a8, and h1g1 brings it back.
TEST_F(DrawRules, MoveBackToTheSetUpPositionDrawsInPlay)
{
  for (bool twin : {false, true})
  {
    SearchGame("k2q4/8/8/8/8/8/8/6K1 b - - 30 40", "a8b8 g1h1 b8a8", twin, false);
    EXPECT_EQ(ROOT_SCORE, 0) << "twin " << twin;
    EXPECT_EQ(ROOT_BEST_MOVE, Code(Moves("h1g1", twin).c_str())) << "twin " << twin;
  }
}

// A game search of the side a queen down after the moves of a cycle. The
// game enters the cycle with f1g1, where the cycle's own first move is
// h1g1: playing h1g1 now brings back the position after the game's first
// move, which followed a position seen only once. In play one earlier
// occurrence is enough: h1g1 draws. In analysis a position of the game counts
// only when it was seen twice before: after one cycle h1g1 is worth nothing
// more than any other move, after two it draws.
TEST_F(DrawRules, GameHistoryInPlayAndInAnalysis)
{
  for (int n : {2, 3, 4})
    for (int cycles : {1, 2})
      for (bool analysis : {false, true})
        for (bool twin : {false, true})
        {
          std::string moves = "f1g1" + Cycle(n).substr(std::string("h1g1").size());
          if (cycles == 2)
            moves += " " + Cycle(n);
          SearchGame("k2q4/8/8/8/8/8/8/5K2 w - - 30 40", moves, twin, analysis);
          const std::string at = std::to_string(2 * n) + "-ply cycle played " + std::to_string(cycles) +
                                 (cycles == 1 ? " time, " : " times, ") + (analysis ? "analysis" : "play") +
                                 (twin ? " (colour twin)" : "");
          if (analysis && cycles == 1)
          {
            EXPECT_LT(ROOT_SCORE, -300) << at;  // the queen is missing
          }
          else
          {
            EXPECT_EQ(ROOT_SCORE, 0) << at;
            EXPECT_EQ(ROOT_BEST_MOVE, Code(Moves("h1g1", twin).c_str())) << at;
          }
        }
}

// ------------------------------------------------------------------ the node searches

int PV(typePOS *POSITION, int ALPHA, int BETA, int depth)
{
  const int check = InCheck(POSITION);
  return POSITION->wtm ? PVNodeWhite(POSITION, ALPHA, BETA, depth, check)
                       : PVNodeBlack(POSITION, ALPHA, BETA, depth, check);
}

int Qsearch(typePOS *POSITION, int VALUE)
{
  return POSITION->wtm ? QsearchWhite(POSITION, VALUE, 0) : QsearchBlack(POSITION, VALUE, 0);
}

int PVQsearch(typePOS *POSITION, int ALPHA, int BETA)
{
  return POSITION->wtm ? PVQsearchWhite(POSITION, ALPHA, BETA, 1) : PVQsearchBlack(POSITION, ALPHA, BETA, 1);
}

// A mate in one at the hundredth half-move is a draw; two half-moves
// earlier it is the mate.
TEST_F(DrawRules, FiftyMoveRuleScoresZero)
{
  for (bool twin : {false, true})
  {
    SCOPED_TRACE(twin ? "colour twin" : "White to move");
    typePOS *POSITION = Root(Twin("6k1/5ppp/8/8/8/8/8/R5K1 w - - 100 1", twin));
    EXPECT_EQ(PV(POSITION, -VALUE_MATE, VALUE_MATE, 4), 0);
    EXPECT_EQ(Qsearch(POSITION, 100), 0);
    EXPECT_EQ(PVQsearch(POSITION, -100, 100), 0);

    POSITION = Root(Twin("6k1/5ppp/8/8/8/8/8/R5K1 w - - 98 1", twin));
    EXPECT_EQ(PV(POSITION, -VALUE_MATE, VALUE_MATE, 4), VALUE_MATE - 1);
  }
}

// Checkmate takes precedence over the fifty-move rule: a mated side scores
// as mated, every other position with the clock at 100 or more is a draw.
// The test of the rule leaves the record as it found it.
TEST_F(DrawRules, MateComesBeforeTheFiftyMoveRule)
{
  struct
  {
    const char *fen;
    bool draw;
  } cases[] = {
      {"7k/6Q1/7K/8/8/8/8/8 b - - 100 80", false},  // mated
      {"8/8/8/8/8/7k/6q1/7K w - - 100 80", false},  // mated
      {"7k/6Q1/7K/8/8/8/8/8 b - - 99 80", false},   // mated, below the rule
      {"7k/6Q1/8/7K/8/8/8/8 b - - 100 80", true},   // in check, the king takes
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 100 80", true},  // stalemate
      {"7k/8/6QK/8/8/8/8/8 w - - 100 80", true},    // not in check
  };
  for (const auto &c : cases)
    for (bool twin : {false, true})
    {
      SCOPED_TRACE(Twin(c.fen, twin));
      typePOS *POSITION = Root(Twin(c.fen, twin));
      typeDYNAMIC *const dyn = POSITION->DYN;
      const uint64_t nodes = POSITION->nodes, height = POSITION->StackHeight;
      HandBack(POSITION) = 0x1234;
      EXPECT_EQ(DrawByRule(POSITION), c.draw);
      EXPECT_EQ(POSITION->DYN, dyn);
      EXPECT_EQ(POSITION->nodes, nodes);
      EXPECT_EQ(POSITION->StackHeight, height);
      EXPECT_EQ(HandBack(POSITION), 0x1234);
      if (!c.draw && InCheck(POSITION))
      {
        const int mated = -VALUE_MATE;
        EXPECT_EQ(PV(POSITION, -VALUE_MATE, VALUE_MATE, 6), mated);
        if (POSITION->wtm)
        {
          EXPECT_EQ(QsearchWhiteCheck(POSITION, -29000, 0), mated);
          EXPECT_EQ(PVQsearchWhiteCheck(POSITION, -VALUE_MATE, VALUE_MATE, 1), mated);
        }
        else
        {
          EXPECT_EQ(QsearchBlackCheck(POSITION, -29000, 0), mated);
          EXPECT_EQ(PVQsearchBlackCheck(POSITION, -VALUE_MATE, VALUE_MATE, 1), mated);
        }
      }
      if (c.draw)
      {
        EXPECT_EQ(PV(POSITION, -VALUE_MATE, VALUE_MATE, 6), 0);
      }
    }
}

// A line of the search that comes back to a position four plies later
// scores 0 in the PV node and both quiescence searches, though a queen up;
// a capture, pawn move or castling since then (a clock below 4) hides it.
TEST_F(DrawRules, RepetitionScoresZero)
{
  for (bool twin : {false, true})
  {
    SCOPED_TRACE(twin ? "colour twin" : "White to move");
    typePOS *POSITION = Root(Twin("7k/8/8/8/8/8/8/1Q4NK w - - 0 1", twin));
    auto play = [&](const char *text) {
      const uint32_t move = Code(Moves(text, twin).c_str());
      Make(POSITION, move);
      Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, move);
    };
    play("g1f3");
    play("h8g8");
    EXPECT_GT(PV(POSITION, -VALUE_MATE, VALUE_MATE, 4), 500) << "no repetition yet";
    play("f3g1");
    play("g8h8");
    // the root position again, four plies later with the same side to move
    ASSERT_EQ(POSITION->STACK[POSITION->StackHeight - 4], POSITION->DYN->HASH);
    EXPECT_EQ(PV(POSITION, -VALUE_MATE, VALUE_MATE, 4), 0);
    EXPECT_EQ(Qsearch(POSITION, 100), 0);
    EXPECT_EQ(PVQsearch(POSITION, -100, 100), 0);

    POSITION->DYN->reversible = 3;
    EXPECT_GT(PV(POSITION, -VALUE_MATE, VALUE_MATE, 4), 500);
  }
}
}  // namespace
