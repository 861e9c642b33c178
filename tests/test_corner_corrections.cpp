// The last corrections of the evaluation that turn on a corner: a lone
// bishop that does not cover its rook pawns' promotion square, a lone knight
// with a rook pawn on the seventh rank, the defending king in that corner
// (draws), and the bare king driven toward a corner of the bishop's colour in
// the ending of king, bishop and knight against king. Every case is also
// checked with the colours exchanged and with the files mirrored.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fen_mirror.h"
#include "fixtures.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

struct Case
{
  const char *what, *fen;
  int v, expected;  // White's view, in the position as written
};

// The corrections of a value v, with the flags and maps of the position
// from its evaluation and a pawn structure without draw weights.
void ExpectCorrections(const Case &c)
{
  typePawnEval no_weights;
  memset(&no_weights, 0, sizeof no_weights);
  for (const FenTwin &twin : FourTwins(c.fen))
  {
    SCOPED_TRACE(std::string(c.what) + ": " + twin.fen);
    ReadInto(&POS, PLIES, twin.fen);
    Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
    EXPECT_EQ(FinalCorrections(&POS, twin.sign * c.v, &no_weights), twin.sign * c.expected);
  }
}

// A bishop on the dark squares does not cover a8: with a-pawns only and the
// defending king on or next to a8 it cannot win, unless its pawn on a5 meets
// the defender's a6 and b7, which the bishop can win.
TEST(CornerCorrections, WrongBishopForTheRookPawn)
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
      {"the defender leads", "1k6/8/8/8/P7/8/8/2B1K3 w - - 0 1", -80, -80},
  };
  for (const Case &c : cases)
    ExpectCorrections(c);
}

// A knight cannot drive the king out of the corner in front of a lone rook
// pawn on the seventh rank.
TEST(CornerCorrections, KnightAndRookPawnOnTheSeventh)
{
  const Case cases[] = {
      {"the king on h8", "7k/7P/8/8/8/8/8/4K1N1 w - - 0 1", 500, 0},
      {"the king on g7", "8/6kP/8/8/8/8/8/4K1N1 w - - 0 1", 500, 0},
      {"the king on f8 is not next to h8", "5k2/7P/8/8/8/8/8/4K1N1 w - - 0 1", 500, 500},
      {"a second pawn", "7k/7P/8/8/8/8/6P1/4K1N1 w - - 0 1", 500, 500},
      {"the pawn on h6", "7k/8/7P/8/8/8/8/4K1N1 w - - 0 1", 500, 500},
  };
  for (const Case &c : cases)
    ExpectCorrections(c);
}

// King, bishop and knight against king, Black the stronger side: 20 per step
// from the nearer corner of Black's bishop's colour and 10 per step from the
// edge are taken off Black's lead.
TEST(CornerCorrections, BishopAndKnightDriveForBlack)
{
  const Case cases[] = {
      // light squares: a8 and h1; from e4 h1 is 3 steps away, the edge 3
      {"light-square bishop, the king on e4", "2b1k1n1/8/8/8/4K3/8/8/8 w - - 0 1", -1000, -1000 + 60 + 30},
      // dark squares: a1 and h8, both 4 steps from e4
      {"dark-square bishop, the king on e4", "3bk1n1/8/8/8/4K3/8/8/8 w - - 0 1", -1000, -1000 + 80 + 30},
      {"the king in the right corner", "2b1k1n1/8/8/8/8/8/8/7K b - - 0 1", -1000, -1000},
      {"the king in the wrong corner", "2b1k1n1/8/8/8/8/8/8/K7 b - - 0 1", -1000, -1000 + 140},
      {"the king on the edge", "2b1k1n1/8/8/8/8/8/8/3K4 b - - 0 1", -1000, -1000 + 80},
  };
  for (const Case &c : cases)
    ExpectCorrections(c);
}
}  // namespace
