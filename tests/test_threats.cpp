// Threats: a rook on the enemy queen, a bishop or knight on an enemy rook or
// queen, each count one threat of their side, and so does each piece of the
// other side that a pawn of theirs attacks; two or more earn the
// double-threat bonus (15, 25).
#include <gtest/gtest.h>

#include <string>

#include "eval_terms.h"
#include "fen_flip.h"

// White's rook a1 on the Black queen a6, then a knight or a bishop on it as
// well. Every term is counted out; "n sq" is a mobility count.
//   Ra1: 12 sq (24, 36), g1 next to its king (3, 1), on the queen (5, 5),
//   no own pawn ahead (3, 6), open file (20, 10): (55, 58).
//   Black's Qa6: 21 sq (42, 42), the loose rook a1 in reach (4, 4): (46, 46).
namespace
{
using Threats = PlantedPawnRecords;  // the terms plant pawn records
}  // namespace

TEST_F(Threats, CountsAndTheDoubleThreat)
{
  const Case cases[] = {
      // one threat: no bonus
      {"rook on the queen", "7k/8/q7/8/8/8/8/R6K w - - 0 1", {55 - 46, 58 - 46}},
      // Nc5: b7 d7 e6 a6 ahead (24, 32), on the queen (7, 10), an outpost
      // (2, 3). Two threats (15, 25)
      {"and a knight", "7k/8/q7/2N5/8/8/8/R6K w - - 0 1", {55 + 33 - 46 + 15, 58 + 45 - 46 + 25}},
      // Bc8: nothing ahead of the eighth rank, on the queen (7, 10). Two
      // threats (15, 25)
      {"and a bishop", "2B4k/8/q7/8/8/8/8/R6K w - - 0 1", {55 + 7 - 46 + 15, 58 + 10 - 46 + 25}},
      // e4 forks the queen d5 and the rook f5: each is a threat of White's,
      // (8, 12) and (7, 10), and together the bonus; the pieces' own terms
      // as in the fork the other way, (43 + 36, 36 + 36)
      {"a pawn on queen and rook", "7k/8/8/3q1r2/4P3/8/8/7K b - - 0 1", {-43 - 36 + 15, -36 - 36 + 25}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    EXPECT_EQ(Terms(c.fen), c.terms);
    // Black's threats, and the bonus the other way
    EXPECT_EQ(Terms(FlipFEN(c.fen)) + c.terms, (Pair{0, 0}));
  }
}
