// Kings and pawns only: which passed pawns win the race (escorted by their
// king, or out of the enemy king's reach with their file clear, the reach
// depending on who is to move), the rook-pawn draw with the defending king
// in the corner, and the checking men the evaluation records. Every case is
// also checked with the colours exchanged and with the files mirrored, so
// that a rule of one colour or of one board edge shows on the other.
#include <gtest/gtest.h>

#include <string>

#include "eval_maps.h"
#include "fen_mirror.h"
#include "fixtures.h"
#include "perft.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

// The value before the race and the draw rules, White's view: the endgame
// half of the pawn structure and the piece squares, plus the material, scaled
// by the token.
int ScaledStructure(typePOS *P)
{
  typePawnEval record;
  PawnEval(P, &record);
  const typeMATERIAL &entry = MATERIAL[MaterialIndex(P->DYN->material)];
  return ((EndgameOf((int32_t)(record.SCORE + P->DYN->STATIC)) + entry.Value) * entry.token) / 128;
}

// A cold-cache evaluation of the current position, White's view.
int WhiteValueNow()
{
  EvalHashClear();
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  return POS.wtm ? POS.DYN->Value : -POS.DYN->Value;
}

constexpr bool DRAWN = true;

// Positions with two pawns or more, so that no single-pawn verdict of the
// bit-bases takes over. `race` is the bonus of the side leading the race
// (White in the position as written).
TEST(KingPawnRace, PassedPawnsThatCannotBeCaught)
{
  struct Case
  {
    const char *what, *fen;
    int race;
    bool drawn = false;
  } cases[] = {
      // c4 needs four moves; the king on h7 is five steps from c8
      {"out of reach with its side to move", "8/7k/8/8/2P5/8/4KP2/8 w - - 0 1", 150 + 50 * 3},
      {"caught with the defender to move", "8/7k/8/8/2P5/8/4KP2/8 b - - 0 1", 0},
      // e6 is in the king's reach from g7, but its own king on d7 takes it in
      {"escorted by its king, its side to move", "8/3K2k1/4P3/8/8/1P6/8/8 w - - 0 1", 150 + 50 * 5},
      {"escorted by its king, the defender to move", "8/3K2k1/4P3/8/8/1P6/8/8 b - - 0 1", 150 + 50 * 5},
      // the king in front of its own pawn is no escort: the pawn cannot run
      {"its own king in front", "8/8/2K5/8/8/2P5/2P5/7k w - - 0 1", 0},
      {"its own king in front, the defender to move", "8/8/2K5/8/8/2P5/2P5/7k b - - 0 1", 0},
      {"the same pawns with the king behind", "8/8/8/8/8/2P5/2P1K3/7k w - - 0 1", 150 + 50 * 2},
      // rook pawns: the defending king on or next to the promotion square
      {"h-pawns, the king on h8", "7k/8/8/7P/7P/8/8/6K1 w - - 0 1", 0, DRAWN},
      {"h-pawns, the king on h8, the defender to move", "7k/8/8/7P/7P/8/8/6K1 b - - 0 1", 0, DRAWN},
      {"h-pawns, the king on g7", "8/6k1/8/7P/7P/8/8/6K1 w - - 0 1", 0, DRAWN},
      {"h-pawns, the king on g8", "6k1/8/8/7P/7P/8/5K2/8 w - - 0 1", 0, DRAWN},
      {"h-pawns, the king on f7 is too far", "8/5k2/8/7P/7P/8/8/6K1 w - - 0 1", 0},
      {"h-pawns, the king on h6 is not next to h8", "8/8/7k/7P/7P/8/8/6K1 w - - 0 1", 0},
      {"h- and g-pawns, the king on h8", "7k/8/8/7P/6P1/8/8/6K1 w - - 0 1", 0},
  };
  for (const Case &c : cases)
    for (const FenTwin &twin : FourTwins(c.fen))
    {
      SCOPED_TRACE(std::string(c.what) + ": " + twin.fen);
      ReadInto(&POS, PLIES, twin.fen);
      const int structure = ScaledStructure(&POS);
      const int v = WhiteValueNow();
      if (c.drawn)
      {
        ASSERT_GT(twin.sign * structure, 0);  // the lead the draw rule takes away
        EXPECT_EQ(v, 0);
      }
      else
        EXPECT_EQ(v, structure + twin.sign * c.race);
    }
}

// The men giving check, recorded for the move generators: pawns, and a king
// that has just stepped next to the other one (a move the search must refuse).
TEST(KingPawnRace, RecordsTheCheckingMen)
{
  struct Case
  {
    const char *what, *fen, *move;
    // the checking men of the Black king, and of the White king
    const char *checks_black, *checks_white;
  } cases[] = {
      {"a pawn checks", "4k3/3P4/8/8/8/8/6P1/4K3 b - - 0 1", nullptr, "d7", nullptr},
      {"no check", "4k3/8/3P4/8/8/8/6P1/4K3 b - - 0 1", nullptr, nullptr, nullptr},
      {"the kings touch", "8/8/4k3/8/4K3/8/1P4p1/8 w - - 0 1", "e4e5", "e5", "e6"},
      // the king steps into a pawn's check as well
      {"the kings touch, a pawn checks too", "8/8/2p1k3/8/4K3/8/6P1/8 w - - 0 1", "e4d5", "d5", "c6 e6"},
  };
  for (const Case &c : cases)
    for (const FenTwin &twin : FourTwins(c.fen))
    {
      SCOPED_TRACE(std::string(c.what) + ": " + twin.fen);
      ReadInto(&POS, PLIES, twin.fen);
      if (c.move)
      {
        const std::string from = TwinSquare(std::string(c.move, 2), twin), to = TwinSquare(c.move + 2, twin);
        Make(&POS, perft::Code((from + to).c_str()));
      }
      SpoilMaps(POS.DYN);
      WhiteValueNow();
      auto set = [&](const char *names) {
        uint64 b = 0;
        for (std::string rest = names ? names : ""; !rest.empty(); rest.erase(0, 3))
          b |= SqSet[perft::Square(TwinSquare(rest.substr(0, 2), twin).c_str())];
        return b;
      };
      // the colours exchange in the flipped twins
      const uint64 black = set(c.checks_black), white = set(c.checks_white);
      EXPECT_EQ(POS.DYN->bKcheck, twin.flipped ? white : black);
      EXPECT_EQ(POS.DYN->wKcheck, twin.flipped ? black : white);
      ExpectMapsOfPosition(&POS, "kings and pawns");
    }
}
}  // namespace
