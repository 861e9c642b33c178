// The exchange test after a search below the node: the x-ray set of the
// node's own ply says which enemy men are pinned, but the pinning slider of
// each one must come from the board as it stands, whatever the positions
// mapped since (a child, a grandchild) left in the board's pinner table.
#include <gtest/gtest.h>

#include <string>

#include "board_text.h"
#include "fen_flip.h"
#include "fixtures.h"
#include "search_root.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];


// "e1d2" as a move code; mirrored puts it on the other side of the board
uint32 Code(const char *text, bool mirrored)
{
  const int flip = mirrored ? 56 : 0;
  return (uint32)(((Square(text) ^ flip) << 6) | (Square(text + 2) ^ flip));
}

struct Case
{
  const char *what;
  const char *fen;    // White to move; the Black case is its colour-flipped twin
  const char *child;  // a move searched first: its position pins the same man with another slider
  const char *move;   // the move judged afterwards
  int expected;
};

// The Black knight on e4 stands alone between a White slider and the Black
// king on e8; only the knight attacks d2.
const Case CASES[] = {
    {"the pinning queen steps off the file: the knight guards d2 again",
     "4k3/8/8/8/4n3/8/8/K3Q3 w - - 0 1", "e1e2", "e1d2", 0},
    {"the queen behind the pinning rook moves: the knight stays pinned",
     "4k3/8/8/8/4n3/8/4R3/K3Q3 w - - 0 1", "e2a2", "e1d2", 1},
};
}  // namespace

TEST(ExchangePinsAfterSearch, PinnerReadFromTheBoardAsItStands)
{
  for (const Case &c : CASES)
    for (bool flip : {false, true})
    {
      SCOPED_TRACE(std::string(c.what) + (flip ? " (Black)" : " (White)"));
      ReadInto(&POS, PLIES, flip ? FlipFEN(c.fen) : std::string(c.fen));
      Mobility(&POS);
      const uint32 move = Code(c.move, flip);
      const int fresh = flip ? BlackSEE(&POS, move) : WhiteSEE(&POS, move);
      EXPECT_EQ(fresh, c.expected) << "with the pin data just mapped";

      // a child is searched: its maps name another slider as the pinner
      const uint32 child = Code(c.child, flip);
      Make(&POS, child);
      Mobility(&POS);
      Undo(&POS, child);
      const int after = flip ? BlackSEE(&POS, move) : WhiteSEE(&POS, move);
      EXPECT_EQ(after, c.expected) << "after the child's maps";
    }
}
