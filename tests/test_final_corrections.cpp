// The last corrections of the evaluation: the draw weights of the pawn
// files, the fade toward the fifty-move rule, the known draws (a stalemated
// defender, a lone minor piece, a lone bishop that does not cover its rook
// pawns' promotion square, a lone knight with a rook pawn on the seventh
// rank, the defending king in that corner), and the bare king driven toward a
// corner of the bishop's colour in the ending of king, bishop and knight
// against king. The corner cases are also checked with the colours exchanged
// and with the files mirrored.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fen_flip.h"
#include "fen_mirror.h"
#include "fixtures.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

// A record of the draw weights, everything else zero.
typePawnEval Weights(int white, int black)
{
  typePawnEval r;
  memset(&r, 0, sizeof r);
  r.wDrawWeight = (uint8)white;
  r.bDrawWeight = (uint8)black;
  return r;
}

// The corrections of a value v, with the flags and maps of the position from
// its evaluation and a pawn structure with the draw weights given.
int Corrected(const std::string &fen, int v, int white_weight = 0, int black_weight = 0)
{
  ReadInto(&POS, PLIES, fen);
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);  // the attack maps and flags
  const typePawnEval r = Weights(white_weight, black_weight);
  return FinalCorrections(&POS, v, &r);
}

struct Case
{
  const char *what, *fen;
  int v, expected;  // White's view, in the position as written
};

// A case in its four twins, without draw weights.
void ExpectCorrections(const Case &c)
{
  for (const FenTwin &twin : FourTwins(c.fen))
  {
    SCOPED_TRACE(std::string(c.what) + ": " + twin.fen);
    EXPECT_EQ(Corrected(twin.fen, twin.sign * c.v), twin.sign * c.expected);
  }
}
}  // namespace

TEST(FinalCorrections, DrawWeightsCutAtMostAHundred)
{
  const char *fen = "r3k3/pp6/8/8/8/8/PP6/R3K3 w - - 0 1";
  EXPECT_EQ(Corrected(fen, 250, 32, 0), 200);
  EXPECT_EQ(Corrected(fen, 60, 32, 0), 30);
  EXPECT_EQ(Corrected(fen, -60, 0, 64), 0);
  EXPECT_EQ(Corrected(fen, -250, 64, 32), -200);
}

TEST(FinalCorrections, FadeTowardTheFiftyMoveRule)
{
  const char *fen = "r3k3/pp6/8/8/8/8/PP6/R3K3 w - - %d 60";
  char text[128];
  const int cases[][2] = {{50, 640}, {51, 630}, {100, 140}, {114, 0}, {120, 0}, {200, 0}};
  for (const auto &c : cases)
  {
    snprintf(text, sizeof text, fen, c[0]);
    SCOPED_TRACE(text);
    EXPECT_EQ(Corrected(text, 640), c[1]);
    EXPECT_EQ(Corrected(text, -640), -c[1]);
  }
}

TEST(FinalCorrections, KnownDraws)
{
  const Case cases[] = {
      {"stalemated defender to move", "7k/5K2/6P1/p7/P7/8/8/1R6 b - - 0 1", 500, 0},
      {"the same with the leader to move", "7k/5K2/6P1/p7/P7/8/8/1R6 w - - 0 1", 500, 500},
      {"a lone bishop", "8/8/3k4/8/8/4K3/8/1B6 w - - 0 1", 500, 0},
      {"a lone knight, the value leaning the other way", "8/8/3k4/8/8/4K3/6N1/8 w - - 0 1", -30, 0},
  };
  for (const Case &c : cases)
    ExpectCorrections(c);
}

// A bishop on the dark squares does not cover a8: with a-pawns only and the
// defending king on or next to a8 it cannot win, unless its pawn on a5 meets
// the defender's a6 and b7, which the bishop can win.
TEST(FinalCorrections, WrongBishopForTheRookPawn)
{
  const Case cases[] = {
      {"the king on b8", "1k6/8/8/8/P7/8/8/2B1K3 w - - 0 1", 500, 0},
      {"the king on a8", "k7/8/8/8/P7/8/8/2B1K3 w - - 0 1", 500, 0},
      {"the king on b7, two a-pawns", "8/1k6/8/P7/P7/8/8/2B1K3 w - - 0 1", 500, 0},
      {"the king on c8 is not next to a8", "2k5/8/8/8/P7/8/8/2B1K3 w - - 0 1", 500, 500},
      {"the king on c7 is not next to a8", "8/2k5/8/8/P7/8/8/2B1K3 w - - 0 1", 500, 500},
      {"an a- and a b-pawn", "1k6/8/8/8/PP6/8/8/2B1K3 w - - 0 1", 500, 500},
      {"the bishop that covers a8", "1k6/8/8/8/P7/8/8/3BK3 w - - 0 1", 500, 500},
      {"a5 against a6 and b7", "1k6/1p6/p7/P7/P7/8/8/2B1K3 w - - 0 1", 500, 500},
      {"a5 against a6 and b6", "1k6/8/pp6/P7/8/8/8/2B1K3 w - - 0 1", 500, 0},
      {"a5 against a6, b7 and c7", "1k6/1pp5/p7/P7/8/8/8/2B1K3 w - - 0 1", 500, 0},
      {"a4 against a6 and b7", "1k6/1p6/p7/8/P7/8/8/2B1K3 w - - 0 1", 500, 0},
      {"h4 against h6 and g7, the king on h8", "7k/6p1/7p/8/7P/8/8/1B2K3 w - - 0 1", 500, 0},
      {"h5 and h4 against h6 and g7", "7k/6p1/7p/7P/7P/8/8/1B2K3 w - - 0 1", 500, 500},
      {"the defender leads", "1k6/8/8/8/P7/8/8/2B1K3 w - - 0 1", -80, -80},
  };
  for (const Case &c : cases)
    ExpectCorrections(c);
}

// A knight cannot drive the king out of the corner in front of a lone rook
// pawn on the seventh rank.
TEST(FinalCorrections, KnightAndRookPawnOnTheSeventh)
{
  const Case cases[] = {
      {"the king on h8", "7k/7P/8/8/8/8/8/4K1N1 w - - 0 1", 500, 0},
      {"the king on g7", "8/6kP/8/8/8/8/8/4K1N1 w - - 0 1", 500, 0},
      {"the king on b8, the defender to move", "1k6/P7/8/8/8/8/8/4K1N1 b - - 0 1", 500, 0},
      {"the king on f8 is not next to h8", "5k2/7P/8/8/8/8/8/4K1N1 w - - 0 1", 500, 500},
      {"a second pawn", "7k/7P/8/8/8/8/6P1/4K1N1 w - - 0 1", 500, 500},
      {"the pawn on h6", "7k/8/7P/8/8/8/8/4K1N1 w - - 0 1", 500, 500},
  };
  for (const Case &c : cases)
    ExpectCorrections(c);
}

// King, bishop and knight against king: 20 per step from the nearer corner
// of the bishop's colour and 10 per step from the edge are taken off the
// stronger side's lead.
TEST(FinalCorrections, BishopAndKnightDriveTheKingToTheRightCorner)
{
  const Case cases[] = {
      // light squares: a8 and h1; from e4 h1 is 3 steps away, the edge 3
      {"light-square bishop, the king on e4", "8/8/8/8/4k3/8/8/2K1NB2 w - - 0 1", 1000, 1000 - 60 - 30},
      {"light-square bishop, Black's, the king on e4", "2b1k1n1/8/8/8/4K3/8/8/8 w - - 0 1", -1000, -1000 + 60 + 30},
      // dark squares: a1 and h8, both 4 steps from e4
      {"dark-square bishop, the king on e4", "8/8/8/8/4k3/8/8/2K1BN2 w - - 0 1", 1000, 1000 - 80 - 30},
      {"dark-square bishop, Black's, the king on e4", "3bk1n1/8/8/8/4K3/8/8/8 w - - 0 1", -1000, -1000 + 80 + 30},
      {"the king in the right corner", "2b1k1n1/8/8/8/8/8/8/7K b - - 0 1", -1000, -1000},
      {"the king in the right corner, next to the men", "8/8/8/8/8/8/3NB3/2K4k w - - 0 1", 1000, 1000},
      {"the king in the wrong corner", "2b1k1n1/8/8/8/8/8/8/K7 b - - 0 1", -1000, -1000 + 140},
      {"the king on the edge", "2b1k1n1/8/8/8/8/8/8/3K4 b - - 0 1", -1000, -1000 + 80},
  };
  for (const Case &c : cases)
    ExpectCorrections(c);
}

// The whole evaluation scores a dead draw 0 whichever way the squares lean.
TEST(FinalCorrections, DeadDrawsScoreZeroInTheFullEvaluation)
{
  const char *const draws[] = {
      "8/8/3k4/8/8/4K3/8/8 w - - 0 1",    // bare kings
      "8/8/3k4/8/8/4K3/6N1/8 w - - 0 1",  // a lone knight
      "8/8/3k4/8/8/4K3/8/1B6 b - - 0 1",  // a lone bishop
      "8/8/3k4/8/2b5/4K3/8/8 w - - 0 1",  // a lone bishop of the other side
      "7k/8/6K1/7P/8/8/8/1B6 w - - 0 1",  // the bishop that does not cover h8
  };
  for (const char *fen : draws)
    for (const FenTwin &twin : FourTwins(fen))
    {
      SCOPED_TRACE(twin.fen);
      ReadInto(&POS, PLIES, twin.fen);
      EvalHashClear();
      Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
      EXPECT_EQ(POS.DYN->Value, 0);
    }
}
