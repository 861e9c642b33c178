// X-ray bonuses: a slider on a line with the enemy king earns a bonus by the
// lone man between them, an enemy man pinned or an own man that can uncover
// an attack. Each position is compared with its twin whose king stands one
// step off the line and meets nothing else there: the two differ by the
// bonus alone, unless the man between is a queen of the king's colour,
// whose line toward its king then gains the king's square.
#include <gtest/gtest.h>

#include <string>

#include "eval_terms.h"
#include "fen_flip.h"

namespace
{
struct XrayCase
{
  const char *what, *on_line, *off_line;
  Pair bonus;
};

void ExpectBonus(const XrayCase *cases, size_t n)
{
  for (size_t i = 0; i < n; i++)
  {
    const XrayCase &c = cases[i];
    SCOPED_TRACE(std::string(c.what) + ": " + c.on_line + "  against  " + c.off_line);
    EXPECT_EQ(Terms(c.on_line) - Terms(c.off_line), c.bonus);
    // the Black slider against the White king, the same table turned
    EXPECT_EQ(Terms(FlipFEN(c.off_line)) - Terms(FlipFEN(c.on_line)), c.bonus);
  }
}
}  // namespace

// Rook a5 and the king h5 on the fifth rank, the man between on d5; off the
// line the king stands on h6.
namespace
{
using XrayBonus = PlantedPawnRecords;  // the terms plant pawn records
}  // namespace

TEST_F(XrayBonus, Rook)
{
  const XrayCase cases[] = {
      {"enemy knight", "8/8/8/R2n3k/8/8/8/K7 w - - 0 1", "8/8/7k/R2n4/8/8/8/K7 w - - 0 1", {2, 5}},
      {"enemy pawn", "8/8/8/R2p3k/8/8/8/K7 w - - 0 1", "8/8/7k/R2p4/8/8/8/K7 w - - 0 1", {2, 5}},
      {"own knight", "8/8/8/R2N3k/8/8/8/K7 w - - 0 1", "8/8/7k/R2N4/8/8/8/K7 w - - 0 1", {3, 5}},
      {"own bishop", "8/8/8/R2B3k/8/8/8/K7 w - - 0 1", "8/8/7k/R2B4/8/8/8/K7 w - - 0 1", {3, 5}},
      // (10, 20), and h5 is an own man for the pinned queen: one square
      // less, (2, 2)
      {"enemy queen", "8/8/8/R2q3k/8/8/8/K7 w - - 0 1", "8/8/7k/R2q4/8/8/8/K7 w - - 0 1", {12, 22}},
  };
  ExpectBonus(cases, std::size(cases));
}

// Bishop b3 and the king g8 on the diagonal, the man between on e6 or f7;
// off the line the king stands on h8.
TEST_F(XrayBonus, Bishop)
{
  const XrayCase cases[] = {
      {"enemy rook", "6k1/8/4r3/8/8/1B6/8/K7 w - - 0 1", "7k/8/4r3/8/8/1B6/8/K7 w - - 0 1", {15, 25}},
      {"enemy pawn", "6k1/5p2/8/8/8/1B6/8/K7 w - - 0 1", "7k/5p2/8/8/8/1B6/8/K7 w - - 0 1", {2, 5}},
      {"own pawn", "6k1/8/4P3/8/8/1B6/8/K7 w - - 0 1", "7k/8/4P3/8/8/1B6/8/K7 w - - 0 1", {3, 5}},
      {"own rook", "6k1/8/4R3/8/8/1B6/8/K7 w - - 0 1", "7k/8/4R3/8/8/1B6/8/K7 w - - 0 1", {3, 5}},
      // (10, 20), and g8 is an own man for the pinned queen, (2, 2)
      {"enemy queen", "6k1/8/4q3/8/8/1B6/8/K7 w - - 0 1", "7k/8/4q3/8/8/1B6/8/K7 w - - 0 1", {12, 22}},
  };
  ExpectBonus(cases, std::size(cases));
}

// A queen on a rank with the king reads its own table, not the rook's:
// queen a5, the man between on d5, the king h5 (off the line: h6).
TEST_F(XrayBonus, QueenOnARank)
{
  const XrayCase cases[] = {
      {"enemy knight", "8/8/8/Q2n3k/8/8/8/K7 w - - 0 1", "8/8/7k/Q2n4/8/8/8/K7 w - - 0 1", {2, 5}},
      {"enemy bishop", "8/8/8/Q2b3k/8/8/8/K7 w - - 0 1", "8/8/7k/Q2b4/8/8/8/K7 w - - 0 1", {2, 5}},
      {"own bishop", "8/8/8/Q2B3k/8/8/8/K7 w - - 0 1", "8/8/7k/Q2B4/8/8/8/K7 w - - 0 1", {2, 4}},
      {"own knight", "8/8/8/Q2N3k/8/8/8/K7 w - - 0 1", "8/8/7k/Q2N4/8/8/8/K7 w - - 0 1", {2, 4}},
      {"enemy pawn: nothing", "8/8/8/Q2p3k/8/8/8/K7 w - - 0 1", "8/8/7k/Q2p4/8/8/8/K7 w - - 0 1", {0, 0}},
  };
  ExpectBonus(cases, std::size(cases));
}
