// Quiet checks and positional-gain moves: the order of the check list for
// both colours, the pawn and exchange filters of the direct checks, that
// every listed move really checks, and the gain threshold and sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fen_flip.h"
#include "perft.h"

namespace
{
using perft::Code;
using perft::FromFEN;
using perft::Text;

std::vector<std::string> Texts(typeMoveList *list, typeMoveList *end)
{
  EXPECT_EQ(end->move, 0u) << "list not ended by a 0 entry";
  std::vector<std::string> t;
  for (typeMoveList *m = list; m < end; m++)
    t.push_back(Text(m->move));
  return t;
}

// the enemy men (the mask of the check-and-gain sequence), or none at all
enum MaskKind { ENEMY_MEN, NO_MASK, ENEMY_ROOKS_QUEENS };

uint64_t MaskOf(const typePOS *POSITION, MaskKind kind)
{
  const int opp = POSITION->wtm ? bEnumOcc : wEnumOcc;
  switch (kind)
  {
  case ENEMY_MEN:
    return POSITION->bitboard[opp];
  case ENEMY_ROOKS_QUEENS:
    return POSITION->bitboard[opp + wEnumR] | POSITION->bitboard[opp + wEnumQ];
  default:
    return 0;
  }
}

typeMoveList *QuietChecks(typePOS *POSITION, typeMoveList *list, uint64_t mask)
{
  return POSITION->wtm ? QuietChecksWhite(POSITION, list, mask)
                       : QuietChecksBlack(POSITION, list, mask);
}

std::vector<std::string> CheckTexts(const std::string &fen, MaskKind kind)
{
  typePOS *POSITION = FromFEN(fen);
  typeMoveList list[MOVE_LIST_SIZE];
  return Texts(list, QuietChecks(POSITION, list, MaskOf(POSITION, kind)));
}

// ---- quiet checks

// Each case is given for White and for the colour-flipped position with
// Black to move; both scan from a1 upward, so the Black order is written
// out rather than mirrored.
TEST(QuietChecks, ListsInOrderForBothColours)
{
  struct Case
  {
    const char *what, *fen;
    MaskKind mask;
    std::vector<std::string> white, black;
  };
  const Case cases[] = {
      {"knight in front of the rook: every move discovers, d6 and f6 check again",
       "4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", ENEMY_MEN,
       {"e4d2", "e4f2", "e4c3", "e4g3", "e4c5", "e4g5", "e4d6", "e4f6", "e4d6", "e4f6"},
       {"e5d3", "e5f3", "e5c4", "e5g4", "e5c6", "e5g6", "e5d7", "e5f7", "e5d3", "e5f3"}},
      {"a pawn guarding d6 rules out the direct check there, not the discovered one",
       "4k3/2p5/8/8/4N3/8/8/K3R3 w - - 0 1", ENEMY_MEN,
       {"e4d2", "e4f2", "e4c3", "e4g3", "e4c5", "e4g5", "e4d6", "e4f6", "e4f6"},
       {"e5d3", "e5f3", "e5c4", "e5g4", "e5c6", "e5g6", "e5d7", "e5f7", "e5f3"}},
      {"pawn alone on the bishop's diagonal: the push uncovers it",
       "8/6k1/8/8/3P4/8/1B6/K7 w - - 0 1", ENEMY_MEN, {"d4d5"}, {"d5d4"}},
      {"pawn alone on the king's file: the push keeps the file shut",
       "3k4/8/8/8/3P4/8/8/K2R4 w - - 0 1", ENEMY_MEN, {}, {}},
      {"pawn on the rook's rank: push, capture toward h, capture toward a",
       "8/8/8/2p1p3/R2P3k/8/8/K7 w - - 0 1", NO_MASK, {"d4d5", "d4e5", "d4c5"},
       {"d5d4", "d5e4", "d5c4"}},
      {"the same with the enemy men masked: only the push",
       "8/8/8/2p1p3/R2P3k/8/8/K7 w - - 0 1", ENEMY_MEN, {"d4d5"}, {"d5d4"}},
      {"a discovering pawn pushes once, then twice",
       "8/8/8/8/8/8/R3P2k/K7 w - - 0 1", ENEMY_MEN, {"e2e3", "e2e4"}, {"e7e6", "e7e5"}},
      {"a man in front of the discovering pawn leaves it no push",
       "8/8/8/8/8/4n3/R3P2k/K7 w - - 0 1", ENEMY_MEN, {}, {}},
      {"a man two squares ahead leaves the discovering pawn its single push",
       "8/8/8/8/4n3/8/R3P2k/K7 w - - 0 1", ENEMY_MEN, {"e2e3"}, {"e7e6"}},
      {"the king on the rook's file steps off the king's rank and file",
       "4k3/8/8/8/4K3/8/8/4R3 w - - 0 1", ENEMY_MEN,
       {"e4d3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5"},
       {"e5d4", "e5f4", "e5d5", "e5f5", "e5d6", "e5f6"}},
      {"the king on the bishop's diagonal steps off the king's diagonals",
       "7k/8/8/8/8/2K5/8/B7 w - - 0 1", ENEMY_MEN,
       {"c3c2", "c3d2", "c3b3", "c3d3", "c3b4", "c3c4"},
       {"c6b5", "c6c5", "c6b6", "c6d6", "c6c7", "c6d7"}},
      {"a discovering pawn on the seventh rank adds nothing, nor do captures onto the eighth",
       "1b1n4/R1P4k/8/8/8/8/8/K7 w - - 0 1", NO_MASK, {}, {}},
      {"direct pawn captures: toward file a first, then toward file h",
       "8/8/4k3/3n1n2/2P1P1P1/8/8/K7 w - - 0 1", NO_MASK, {"e4d5", "g4f5", "c4d5", "e4f5"},
       {"e5d4", "g5f4", "c5d4", "e5f4"}},
      {"a checking capture of a man the mask holds is left to the capture phase",
       "4k2r/8/2n5/8/B7/8/8/K7 w - - 0 1", ENEMY_MEN, {}, {}},
      {"a checking capture outside the mask comes here",
       "4k2r/8/2n5/8/B7/8/8/K7 w - - 0 1", ENEMY_ROOKS_QUEENS, {"a4c6"}, {"a5c3"}},
      {"an unguarded push next to the king is not tried",
       "8/8/6k1/8/5P2/8/8/K7 w - - 0 1", ENEMY_MEN, {}, {}},
      {"a rook behind the pawn supports the push; rook checks come before pushes",
       "8/8/6k1/8/5P2/8/8/K4R2 w - - 0 1", ENEMY_MEN, {"f1g1", "f4f5"}, {"f8g8", "f5f4"}},
      {"a knight guarding the square supports the push",
       "8/8/6k1/8/3N1P2/8/8/K7 w - - 0 1", ENEMY_MEN, {"f4f5"}, {"f5f4"}},
      {"a man on the checking square leaves the supported pawn no push",
       "8/8/6k1/5n2/5P2/8/8/K4R2 w - - 0 1", ENEMY_MEN, {"f1g1"}, {"f8g8"}},
      {"king on the fifth rank: the double push checks",
       "8/8/8/6k1/8/8/5P2/K4R2 w - - 0 1", ENEMY_MEN, {"f1g1", "f2f4"}, {"f8g8", "f7f5"}},
      {"king on the fifth rank: a man on the square passed stops the double push",
       "8/8/8/6k1/8/5p2/5P2/K4R2 w - - 0 1", ENEMY_MEN, {"f1g1"}, {"f8g8"}},
      {"king on the sixth rank: no two-square step from the third rank",
       "8/8/6k1/8/8/5P2/8/K4R2 w - - 0 1", ENEMY_MEN, {"f1g1"}, {"f8g8"}},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(CheckTexts(c.fen, c.mask), c.white) << c.what;
    EXPECT_EQ(CheckTexts(FlipFEN(c.fen), c.mask), c.black) << c.what << " (Black)";
  }
}

// A queen check onto a square an enemy pawn guards is never tried, unless
// that pawn is pinned against its king; then the exchange test decides (and
// accepts: the pinned pawn may not take).
TEST(QuietChecks, PinnedPawnDoesNotGuard)
{
  struct Case
  {
    const char *fen, *move;
    bool listed;
  };
  const Case cases[] = {
      {"4k3/3p4/8/8/B7/7Q/8/K7 w - - 0 1", "h3e6", true},
      {"4k3/3p4/8/8/8/7Q/8/K7 w - - 0 1", "h3e6", false},
      {"k7/8/7q/b7/8/8/3P4/4K3 b - - 0 1", "h6e3", true},
      {"k7/8/7q/8/8/8/3P4/4K3 b - - 0 1", "h6e3", false},
  };
  for (const Case &c : cases)
  {
    const std::vector<std::string> list = CheckTexts(c.fen, ENEMY_MEN);
    EXPECT_EQ(std::count(list.begin(), list.end(), c.move), c.listed ? 1 : 0) << c.fen;
  }
}

// Every entry gives check once made, whichever squares the mask leaves out;
// with the enemy men masked, every entry goes to an empty square.
TEST(QuietChecks, EveryEntryGivesCheck)
{
  const char *fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 0 1",
      "2r3k1/1q3ppp/p3p3/1p1nP3/3P4/P2B1N2/1P3PPP/2RQ2K1 w - - 0 1",
      "6k1/5p2/4p1p1/3nP3/2B5/1Q3NP1/5P1P/3R2K1 w - - 0 1",
      "3r2k1/1b3ppp/8/3B4/1N1R4/4P3/1PQ2PPP/6K1 w - - 0 1",
      "4k3/8/4n3/1N6/7r/6P1/8/K3R3 w - - 0 1",
      "7k/6p1/5n2/3NR3/2B5/1Q6/6PP/6K1 w - - 0 1",
      "4r1k1/5ppp/8/8/2b5/8/1B3PPP/3RR1K1 w - - 0 1",
      "8/8/6k1/8/5P2/8/8/K4R2 w - - 0 1",
      "8/8/8/6k1/8/8/5P2/K4R2 w - - 0 1",
      "8/8/4k3/3n1n2/2P1P1P1/8/8/K7 w - - 0 1",
      "4k3/8/8/8/4K3/8/8/4R3 w - - 0 1",
      // discovered checks by a bishop on a file and a rook on a diagonal
      "3k4/8/3B4/8/8/8/8/3RK3 w - - 0 1",
      "7k/8/8/4R3/8/8/1B6/K7 w - - 0 1",
      // a free queen next to a pawn shield
      "6k1/5ppp/8/8/8/8/8/Q3K3 w - - 0 1",
  };
  int positions = 0, entries = 0;
  for (const char *white : fens)
    for (const std::string &fen : {std::string(white), FlipFEN(white)})
    {
      typePOS *POSITION = FromFEN(fen);
      if (InCheck(POSITION))
        continue;  // the generator is for a side not in check
      positions++;
      for (MaskKind kind : {ENEMY_MEN, NO_MASK})
      {
        typeMoveList list[MOVE_LIST_SIZE];
        typeMoveList *end = QuietChecks(POSITION, list, MaskOf(POSITION, kind));
        ASSERT_EQ(end->move, 0u);
        for (typeMoveList *m = list; m < end; m++)
        {
          const uint32_t move = m->move;
          EXPECT_EQ(move & ~0x7fffu, 0u) << fen << " " << Text(move) << ": key or marker";
          EXPECT_FALSE(MOVE_IS_PROMOTION(move)) << fen << " " << Text(move);
          if (kind == ENEMY_MEN)
          {
            EXPECT_EQ(POSITION->sq[TO(move)], 0) << fen << " " << Text(move);
          }
          Make(POSITION, move);
          Mobility(POSITION);
          EXPECT_TRUE(InCheck(POSITION)) << fen << " " << Text(move) << " gives no check";
          Undo(POSITION, move);
          entries++;
        }
      }
    }
  EXPECT_GE(positions, 24);
  EXPECT_GE(entries, 150);  // the set must exercise the generator, not pass empty
}

// ---- positional-gain moves

typeMoveList *Positional(typePOS *POSITION, typeMoveList *list, int av)
{
  return POSITION->wtm ? PositionalMovesWhite(POSITION, list, av)
                       : PositionalMovesBlack(POSITION, list, av);
}

// (text, gain) per entry, checking the whole word on the way
std::vector<std::pair<std::string, int>> Gains(typePOS *POSITION, int av)
{
  typeMoveList list[MOVE_LIST_SIZE];
  typeMoveList *end = Positional(POSITION, list, av);
  EXPECT_EQ(end->move, 0u);
  std::vector<std::pair<std::string, int>> got;
  for (typeMoveList *m = list; m < end; m++)
  {
    EXPECT_EQ(m->move & MOVE_MARKER, 0u) << Text(m->move);
    got.push_back({Text(m->move), (int16_t)(m->move >> 16)});
  }
  return got;
}

using GainList = std::vector<std::pair<std::string, int>>;

TEST(PositionalMoves, EmptyTableGivesEmptyList)
{
  EnsureTables();
  ClearGains();
  typePOS *POSITION = FromFEN("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  typeMoveList list[MOVE_LIST_SIZE];
  list[0].move = 0xdeadbeef;
  EXPECT_EQ(PositionalMovesWhite(POSITION, list, 1), list);
  EXPECT_EQ(list[0].move, 0u);
}

// The threshold is inclusive; the list is sorted by gain, and equal gains
// by the larger move code first; the double push reads its own entry.
TEST(PositionalMoves, ThresholdAndOrder)
{
  ClearGains();
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  SetGain(0, wEnumP, "d2d4", 50);
  SetGain(0, wEnumP, "e2e4", 30);
  SetGain(0, wEnumP, "a2a3", 30);
  SetGain(0, wEnumN, "g1f3", 30);
  SetGain(0, wEnumN, "b1c3", 29);   // one short of the threshold
  SetGain(0, wEnumP, "h2h3", -5);
  SetGain(0, wEnumBL, "g1f3", 90);  // another piece's entry for the same squares
  SetGain(0, bEnumP, "e7e5", 40);
  SetGain(0, bEnumN, "g8f6", 40);
  SetGain(0, bEnumP, "d7d6", 10);
  SetGain(0, bEnumP, "c7c6", 9);
  EXPECT_EQ(Gains(FromFEN(start), 30),
            (GainList{{"d2d4", 50}, {"e2e4", 30}, {"a2a3", 30}, {"g1f3", 30}}));
  EXPECT_EQ(Gains(FromFEN(FlipFEN(start)), 10),
            (GainList{{"g8f6", 40}, {"e7e5", 40}, {"d7d6", 10}}));

  // the calling thread's own slice of the table
  typePOS *POSITION = FromFEN(start);
  SetGain(1, wEnumP, "f2f3", 70);
  POSITION->cpu = 1;
  const GainList other = Gains(POSITION, 30);
  POSITION->cpu = 0;
  EXPECT_EQ(other, (GainList{{"f2f3", 70}}));
  ClearGains();
}

TEST(PositionalMoves, KingAndBishopCodes)
{
  ClearGains();
  // the rook on d2 covers d1, e2 and f2: of the king's steps only f1 is safe
  for (const char *step : {"e1d1", "e1e2", "e1f2", "e1f1"})
    SetGain(0, wEnumK, step, 100);
  EXPECT_EQ(Gains(FromFEN("4k3/8/8/8/8/8/3r4/4K3 w - - 0 1"), 1), (GainList{{"e1f1", 100}}));

  // c1 is dark and f1 light: each bishop reads the entries of its own code
  ClearGains();
  SetGain(0, wEnumBD, "c1d2", 40);
  SetGain(0, wEnumBL, "c1e3", 40);
  SetGain(0, wEnumBL, "f1e2", 20);
  SetGain(0, wEnumBD, "f1g2", 20);
  EXPECT_EQ(Gains(FromFEN("4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1"), 10),
            (GainList{{"c1d2", 40}, {"f1e2", 20}}));
  SetGain(0, bEnumBL, "c8d7", 40);  // d7 is light
  SetGain(0, bEnumBD, "f8e7", 20);  // e7 is dark
  EXPECT_EQ(Gains(FromFEN("2b1kb2/8/8/8/8/8/8/4K3 b - - 0 1"), 10),
            (GainList{{"c8d7", 40}, {"f8e7", 20}}));
  ClearGains();
}
}  // namespace
