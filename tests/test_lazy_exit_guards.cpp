// The lazy exit is never taken where the draw rules of the final corrections
// must be seen: a side whose only piece is one knight or bishop with its
// pawns on at most one file, and king, bishop and knight against king.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

int Square(const char *s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

// Plays `move` (origin and destination) after a full evaluation of the FEN
// position, and evaluates the new position with a window far from any value
// a lazy estimate can have. Returns whether the lazy exit was taken; the
// value it left goes to `value`.
bool LazyAfter(const std::string &fen, const char *move, int &value)
{
  ReadInto(&POS, PLIES, fen);
  EvalHashClear();
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  const uint32 code = (uint32)((Square(move) << 6) | Square(move + 2));
  Make(&POS, code);
  Eval(&POS, 20000, 20001, code);
  value = POS.DYN->Value;
  return POS.DYN->lazy != 0;
}

// The full evaluation of the position reached, for the side to move.
int FullValue()
{
  EvalHashClear();
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  return POS.DYN->Value;
}
}  // namespace

TEST(LazyExit, NotTakenWhereTheDrawRulesDecide)
{
  const struct
  {
    const char *what, *fen, *move;
    bool lazy;
  } cases[] = {
      {"White bishop, pawns on the h-file", "7k/8/8/8/8/8/7P/2B3K1 w - - 0 1", "g1f1", false},
      {"White bishop, no pawn", "7k/8/8/8/8/8/8/2B3K1 w - - 0 1", "g1f1", false},
      {"White bishop, pawns on two files", "7k/8/8/8/8/8/6PP/2B3K1 w - - 0 1", "g1f1", true},
      {"Black knight, pawns on the h-file", "2n3k1/7p/7p/8/8/8/8/6K1 b - - 0 1", "g8f8", false},
      {"Black knight, pawns on two files", "2n3k1/6pp/8/8/8/8/8/6K1 b - - 0 1", "g8f8", true},
      {"White bishop and knight against king", "7k/8/8/8/8/8/8/2B1N1K1 w - - 0 1", "g1f1", false},
      {"Black bishop and knight against king", "2b1n1k1/8/8/8/8/8/8/6K1 w - - 0 1", "g1f1", false},
      // a second piece: the single-minor rules do not apply
      {"White bishop and rook, pawns on the h-file", "7k/8/8/8/8/8/7P/2B2RK1 w - - 0 1", "g1h1", true},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen + " " + c.move);
    int value;
    EXPECT_EQ(LazyAfter(c.fen, c.move, value), c.lazy);
    if (!c.lazy)
    {
      // a full evaluation, the window notwithstanding
      EXPECT_EQ(value, FullValue());
    }
  }
}
