// King safety: the attack on a king grows with the square of the number of
// enemy units that reach the squares around it, times their summed weight.
#include <gtest/gtest.h>

#include <string>

#include "eval_terms.h"
#include "fen_flip.h"

// Black's queen f2 and rook g8 against the White king h1, then pawn,
// knights and bishops more in the king zone (g1 g2 h2), up to seven units. Every term is
// counted out; "n sq" is a mobility count.
//   Qf2: 23 sq (46, 46), a7 next to its own king (5, 2), on its second
//   rank with the White king on the first (5, 25).
//   Rg8: 14 sq (28, 42), b8 (3, 1), no own pawn ahead (3, 6), open file
//   (20, 10).
//   The White king on the h-file, a Black rook on the empty g-file (5, 20).
// The attack: units u, weights w, (w * u * u / 8, 0).
namespace
{
using KingAttack = PlantedPawnRecords;  // the terms plant pawn records
}  // namespace

TEST_F(KingAttack, ThreeOrMoreUnits)
{
  const Case cases[] = {
      // u 2, w 40 + 25: 65 * 4 / 8 = 32
      {"queen and rook", "k5r1/8/8/8/8/8/5q2/7K w - - 0 1", {-56 - 54 - 5 - 32, -73 - 59 - 20}},
      // h3 reaches g2: one unit of weight 0 for the pawns; u 3, w 65:
      // 65 * 9 / 8 = 73
      {"and a pawn", "k5r1/8/8/8/8/7p/5q2/7K w - - 0 1", {-56 - 54 - 5 - 73, -73 - 59 - 20}},
      // h2 reaches g1 and takes a square from the queen: 22 sq (44, 44);
      // blocked by the king (3, 10). Nh3 reaches g1: it has g1 ahead (6, 8).
      // u 4, w 40 + 25 + 15 = 80: 80 * 16 / 8 = 160
      {"and a pawn and a knight", "k5r1/8/8/8/8/7n/5q1p/7K w - - 0 1",
       {-(5 + 5 + 44) - 54 - 5 + 3 - 6 - 160, -(2 + 25 + 44) - 59 - 20 + 10 - 8}},
      // Be5 reaches h2: f4 g3 d4 c3 b2 a1 ahead (30, 30), b8 next to its
      // king (2, 1). u 5, w 95: 95 * 25 / 8 = 296
      {"and a pawn, a knight and a bishop", "k5r1/8/8/4b3/8/7n/5q1p/7K w - - 0 1",
       {-(5 + 5 + 44) - 54 - 5 + 3 - 6 - 32 - 296, -(2 + 25 + 44) - 59 - 20 + 10 - 8 - 31}},
      // Nh4 reaches g2: g2 f3 ahead (12, 16); it takes h4 from the queen,
      // 21 sq (42, 42). u 6, w 110: 110 * 36 / 8 = 495
      {"and two knights", "k5r1/8/8/4b3/7n/7n/5q1p/7K w - - 0 1",
       {-(5 + 5 + 42) - 54 - 5 + 3 - 6 - 32 - 12 - 495, -(2 + 25 + 42) - 59 - 20 + 10 - 8 - 31 - 16}},
      // Bf1 reaches g2, nothing ahead of the first rank; it takes f1 from
      // the queen, 20 sq (40, 40). u 7, w 125: 125 * 49 / 8 = 765
      {"and two knights and two bishops", "k5r1/8/8/4b3/7n/7n/5q1p/5b1K w - - 0 1",
       {-(5 + 5 + 40) - 54 - 5 + 3 - 6 - 32 - 12 - 765, -(2 + 25 + 40) - 59 - 20 + 10 - 8 - 31 - 16}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    EXPECT_EQ(Terms(c.fen), c.terms);
    // the attack on the Black king is the mirror
    const Pair flipped = Terms(FlipFEN(c.fen));
    EXPECT_EQ(flipped + c.terms, (Pair{0, 0}));
  }
}
