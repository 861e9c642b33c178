// Static exchange test: the early exits, pinned defenders, x-rays behind the
// mover and the men already used, kings in the exchange, for both colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board_text.h"
#include "fen_flip.h"
#include "fixtures.h"
#include "perft.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

typePOS *Read(const std::string &fen) { return ReadInto(&POS, PLIES, fen); }

// "e3d5" as a move code; mirrored puts it on the colour-flipped board
uint32 Code(const char *text, bool mirrored)
{
  return perft::Code(mirrored ? FlipSquareText(text).c_str() : text);
}

struct Case
{
  const char *what;
  const char *fen;  // White to move; the Black case is its colour-flipped twin
  const char *move;
  int expected;
};

const Case CASES[] = {
    {"knight onto a pawn-guarded square, even with a queen behind it",
     "4k3/8/4p3/8/8/4N3/8/3QK3 w - - 0 1", "e3d5", 0},
    {"rook onto a square only a pinned knight guards, off the pin line",
     "4k3/8/8/8/4n3/8/R3R3/4K3 w - - 0 1", "a2d2", 1},
    {"the pinning rook itself moves: the knight guards again",
     "4k3/8/8/8/4n3/8/R3R3/4K3 w - - 0 1", "e2d2", 0},
    {"the same rook move with the knight not pinned",
     "4k3/8/8/8/4n3/8/R7/4K3 w - - 0 1", "a2d2", 0},
    {"queen takes a pawn guarded by a pawn",
     "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 0},
    {"rook takes a bishop-guarded knight, queen behind the rook",
     "7k/1b6/8/3n4/8/8/3R4/3Q3K w - - 0 1", "d2d5", 1},
    {"rook takes a bishop-guarded knight, nothing behind",
     "7k/1b6/8/3n4/8/8/3R4/7K w - - 0 1", "d2d5", 0},
    {"quiet move to a square nobody attacks",
     "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a4", 1},
    // nothing attacks e5 until the queen leaves e2: the rook behind her
    // then reaches it through her square
    {"queen steps off the line of an enemy rook behind her, onto a square nobody attacks yet",
     "k7/8/8/8/8/8/4Q2K/4r3 w - - 0 1", "e2e5", 0},
    {"king steps onto a square a bishop attacks",
     "4k3/8/7b/8/8/8/8/4K3 w - - 0 1", "e1d2", 0},
    {"queen takes a pawn only the king guards, a rook backs her up",
     "4k3/R2p4/8/8/8/8/8/3QK3 w - - 0 1", "d1d7", 1},
    {"queen takes a pawn only the king guards, the own king backs her up",
     "4k3/2Kp4/8/8/8/8/8/3Q4 w - - 0 1", "d1d7", 1},
    {"queen takes a pawn only the king guards, no backing",
     "4k3/3p4/8/8/8/8/8/3QK3 w - - 0 1", "d1d7", 0},
    // RxN BxR QxB QxQ BxQ RxB leaves the mover 175 down; the queen used in
    // the second round must not come back through the bishop's x-ray
    {"a man brought in by an x-ray and used at once is not counted again",
     "3r3k/3q4/8/8/3n4/2b5/1Q6/B2R3K w - - 0 1", "d1d4", 0},
    // knight for knight: the mover stops after the first recapture
    {"even trade recaptured, more attackers on both sides",
     "3rk3/8/4p3/3n4/8/4N3/8/3QK3 w - - 0 1", "e3d5", 1},
    {"even trade recaptured without reply",
     "4k3/8/4p3/3n4/8/4N3/8/4K3 w - - 0 1", "e3d5", 1},
    // a man attacked by an enemy man of its own kind or value, and defended,
    // is an even trade at worst
    {"pawn onto a square an enemy pawn attacks, defended",
     "4k3/8/8/3p4/8/3PP3/8/4K3 w - - 0 1", "e3e4", 1},
    {"knight onto a square an enemy knight attacks, defended by a pawn",
     "4k3/8/2n5/8/8/4PN2/8/4K3 w - - 0 1", "f3d4", 1},
    {"bishop onto a square an enemy bishop attacks, defended by a pawn",
     "4k3/8/8/1b6/8/8/2P5/4KB2 w - - 0 1", "f1d3", 1},
    // NxP BxN BxB QxB: the queen behind the recapturing bishop wins the exchange
    {"an enemy bishop's recapture brings in the queen behind it",
     "7k/1q6/2b5/3p4/5N2/8/B7/4K3 w - - 0 1", "f4d5", 0},
    // NxP BxN BxB RxB QxR: the mover's queen behind its bishop has the last word
    {"the mover's bishop's recapture brings in the queen behind it",
     "3r3k/8/2b5/3p4/5N2/1B6/Q7/4K3 w - - 0 1", "f4d5", 1},
    // RxP RxR RxR RxR: the second enemy rook behind the first one wins
    {"an enemy rook's recapture brings in the rook behind it",
     "3r3k/3r4/8/R2p4/8/8/8/3R3K w - - 0 1", "a5d5", 0},
    // RxN BxR QxB QxQ RxQ: the mover's rook behind its recapturing queen
    // ends the exchange 150 up; without it the mover stops 175 down
    {"the mover's queen's recapture brings in the rook behind it",
     "3q3k/8/2b5/R2n4/8/3Q4/8/3R2K1 w - - 0 1", "a5d5", 1},
    // A man pinned against its king still defends the squares of its pin
    // line, on either side of it, and no other. The queen is taken by the
    // pinned man, -975 + 500 for a rook, -975 + 325 for a bishop: lost; a
    // pawn that may take her rules her out at once.
    {"a rook pinned on the file defends its file between it and the king",
     "4k3/8/8/4r3/8/8/Q7/4R1K1 w - - 0 1", "a2e6", 0},
    {"a rook pinned on the file defends its file toward the pinner",
     "4k3/8/8/4r3/8/Q7/8/4R1K1 w - - 0 1", "a3e3", 0},
    {"a rook pinned on the file does not defend its rank",
     "4k3/8/8/4r3/8/8/Q7/4R1K1 w - - 0 1", "a2d5", 1},
    {"a bishop pinned on a diagonal defends that diagonal",
     "7k/8/8/4b3/8/8/1B6/5QK1 w - - 0 1", "f1f6", 0},
    {"a bishop pinned on a diagonal does not defend the other one",
     "7k/8/8/4b3/8/8/1B6/3Q2K1 w - - 0 1", "d1d6", 1},
    {"a pawn pinned on a diagonal takes along it",
     "k7/1p6/8/8/4B3/8/8/2Q4K w - - 0 1", "c1c6", 0},
    {"a pawn pinned on a diagonal does not take off it",
     "k7/1p6/8/8/4B3/8/8/5Q1K w - - 0 1", "f1a6", 1},
    // The man behind the mover on the mover's line, on every kind of line:
    // an enemy slider there takes the queen once she has moved on.
    {"an enemy bishop behind the queen on an a8-h1 diagonal",
     "7k/8/8/8/4Q3/8/6b1/K7 w - - 0 1", "e4c6", 0},
    {"an enemy bishop behind the queen on an a1-h8 diagonal",
     "1k6/8/8/8/4Q3/8/2b5/7K w - - 0 1", "e4g6", 0},
    {"an enemy rook behind the queen on a rank",
     "k7/8/8/8/3Q3r/8/8/6K1 w - - 0 1", "d4b4", 0},
    // BxP BxB QxB: the mover's queen behind its bishop on the diagonal has
    // the last word (-225 + 325 - 975, Black out of men); without her the
    // mover is a bishop for a pawn down
    {"the mover's queen behind its bishop on a diagonal",
     "b6k/8/2p5/8/4B3/8/6Q1/K7 w - - 0 1", "e4c6", 1},
    {"nothing behind the bishop", "b6k/8/2p5/8/4B3/8/8/K7 w - - 0 1", "e4c6", 0},
};
}  // namespace

TEST(SEE, ExchangeCasesForBothColours)
{
  // only the squares of a move are read: a whole list entry gives the same answer
  const uint32 entryBits = 0xbeef0000u | MOVE_MARKER | FlagPromQ;
  for (const Case &c : CASES)
  {
    SCOPED_TRACE(c.what);
    Read(c.fen);
    EXPECT_EQ((int)WhiteSEE(&POS, Code(c.move, false)), c.expected) << "White, " << c.fen;
    EXPECT_EQ((int)WhiteSEE(&POS, Code(c.move, false) | entryBits), c.expected) << "White, list entry";

    const std::string flipped = FlipFEN(c.fen);
    Read(flipped);
    EXPECT_EQ((int)BlackSEE(&POS, Code(c.move, true)), c.expected) << "Black, " << flipped;
    EXPECT_EQ((int)BlackSEE(&POS, Code(c.move, true) | entryBits), c.expected) << "Black, list entry";
  }
}

TEST(SEE, LeavesThePositionUntouched)
{
  Read("3r3k/3q4/8/8/3n4/2b5/1Q6/B2R3K w - - 0 1");
  uint8 sq[64];
  uint64 bitboard[16], occupied[4];
  std::memcpy(sq, POS.sq, sizeof sq);
  std::memcpy(bitboard, POS.bitboard, sizeof bitboard);
  const uint64 now[4] = {POS.OccupiedBW, POS.OccupiedL90, POS.OccupiedL45, POS.OccupiedR45};
  std::memcpy(occupied, now, sizeof occupied);
  const typeDYNAMIC dyn = *POS.DYN;

  WhiteSEE(&POS, Code("d1d4", false));

  EXPECT_EQ(0, std::memcmp(sq, POS.sq, sizeof sq));
  EXPECT_EQ(0, std::memcmp(bitboard, POS.bitboard, sizeof bitboard));
  const uint64 after[4] = {POS.OccupiedBW, POS.OccupiedL90, POS.OccupiedL45, POS.OccupiedR45};
  EXPECT_EQ(0, std::memcmp(occupied, after, sizeof occupied));
  EXPECT_EQ(0, std::memcmp(&dyn, POS.DYN, sizeof dyn));
}

// After a search below the node: the x-ray set of the node's own ply says
// which enemy men are pinned, but the pinning slider of each one must come
// from the board as it stands, whatever the positions mapped since (a child)
// left in the board's pinner table. The Black knight on e4 stands alone
// between a White slider and the Black king on e8; only the knight attacks d2.
TEST(SEE, PinnerReadFromTheBoardAsItStandsAfterAChildsMaps)
{
  const struct
  {
    const char *what;
    const char *fen;    // White to move; the Black case is its colour-flipped twin
    const char *child;  // a move searched first: its position pins the same man with another slider
    const char *move;   // the move judged afterwards
    int expected;
  } cases[] = {
      {"the pinning queen steps off the file: the knight guards d2 again", "4k3/8/8/8/4n3/8/8/K3Q3 w - - 0 1",
       "e1e2", "e1d2", 0},
      {"the queen behind the pinning rook moves: the knight stays pinned", "4k3/8/8/8/4n3/8/4R3/K3Q3 w - - 0 1",
       "e2a2", "e1d2", 1},
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
    {
      SCOPED_TRACE(std::string(c.what) + (flip ? " (Black)" : " (White)"));
      Read(flip ? FlipFEN(c.fen) : std::string(c.fen));
      Mobility(&POS);
      const uint32 move = Code(c.move, flip);
      const int fresh = flip ? BlackSEE(&POS, move) : WhiteSEE(&POS, move);
      EXPECT_EQ(fresh, c.expected) << "with the pin data just mapped";

      const uint32 child = Code(c.child, flip);
      Make(&POS, child);
      Mobility(&POS);
      Undo(&POS, child);
      const int after = flip ? BlackSEE(&POS, move) : WhiteSEE(&POS, move);
      EXPECT_EQ(after, c.expected) << "after the child's maps";
    }
}
