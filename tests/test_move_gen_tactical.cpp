// Quiet checks and positional-gain moves: the order of the check list for
// both colours, the pawn and exchange filters of the direct checks, that
// every listed move really checks, and the gain threshold and sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fen_flip.h"
#include "frask_boards.h"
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

// Men written "Ke1 nf6 ..." (FEN letter, square) in a White-to-move FEN.
std::string MenFEN(const std::string &men)
{
  std::vector<PlacedMan> placed;
  for (size_t i = 0; i + 2 < men.size() + 1; i += 4)
    placed.push_back({men[i], Square(men.c_str() + i + 1)});
  return FenOf(placed, true);
}

std::string FlipMove(std::string move)
{
  move[1] = (char)('1' + '8' - move[1]);
  move[3] = (char)('1' + '8' - move[3]);
  return move;
}

// How often a White move occurs among the quiet checks with the enemy men
// masked, or its Black twin among those of the colour twin.
long TimesListed(const std::string &white, const std::string &move, bool flip)
{
  const std::vector<std::string> list = CheckTexts(flip ? FlipFEN(white) : white, ENEMY_MEN);
  return std::count(list.begin(), list.end(), flip ? FlipMove(move) : move);
}

// A direct check by a queen, rook, bishop, knight or pawn onto a square that
// one Black man guards, by every kind of guard, with and without a White pawn
// backing the square up. An unbacked guarded check is never listed (the
// guard takes and White cannot take back). With the backing the check goes
// in only if the exchange test accepts it; the mover is the first man
// taken, then the guard by the pawn, then Black has nothing left:
//   queen: guard pawn, knight, bishop ruled out at once; rook: -975 + 500
//          = -475 lost after the rook's recapture; queen: -975 + 975 - 100
//          = -100 with Black out of men, accepted; king: accepted;
//   rook:  guard pawn, knight, bishop ruled out at once; rook -500 + 500
//          - 100 and queen -500 + 975 - 100: accepted; king: accepted;
//   bishop, knight: only a pawn rules them out; a knight or bishop guard
//          is an even trade (-325 + 325 - 100), a rook, queen or king guard
//          more than even: accepted.
TEST(QuietChecks, GuardedChecksByEveryPieceAgainstEveryGuard)
{
  struct Case
  {
    const char *men;  // the Black king, the White king on a1, the mover, the guard
    const char *move, *backing;
    bool backed;  // listed with the backing pawn (never without it)
  };
  const Case cases[] = {
      // queen b1-e4, checking up the e-file; backing pawn on f3
      {"ke8 Ka1 Qb1 pd5", "b1e4", "f3", false},
      {"ke8 Ka1 Qb1 nf6", "b1e4", "f3", false},
      {"ke8 Ka1 Qb1 bb7", "b1e4", "f3", false},
      {"ke8 Ka1 Qb1 rh4", "b1e4", "f3", false},
      {"ke8 Ka1 Qb1 qh7", "b1e4", "f3", true},
      {"ke8 Ka1 Qa3", "a3e7", "f6", true},  // the king guards e7
      // rook a4-e4
      {"ke8 Ka1 Ra4 pd5", "a4e4", "f3", false},
      {"ke8 Ka1 Ra4 nf6", "a4e4", "f3", false},
      {"ke8 Ka1 Ra4 bb7", "a4e4", "f3", false},
      {"ke8 Ka1 Ra4 rh4", "a4e4", "f3", true},
      {"ke8 Ka1 Ra4 qh7", "a4e4", "f3", true},
      {"ke8 Ka1 Ra7", "a7e7", "f6", true},
      // bishop d3-b5, checking along b5-e8; backing pawn on a4
      {"ke8 Ka1 Bd3 pa6", "d3b5", "a4", false},
      {"ke8 Ka1 Bd3 nc7", "d3b5", "a4", true},
      {"ke8 Ka1 Bd3 ba6", "d3b5", "a4", true},
      {"ke8 Ka1 Bd3 rb8", "d3b5", "a4", true},
      {"ke8 Ka1 Bd3 qb8", "d3b5", "a4", true},
      {"ke8 Ka1 Bh3", "h3d7", "c6", true},
      // knight e4-d6; backing pawn on c5
      {"ke8 Ka1 Ne4 pc7", "e4d6", "c5", false},
      {"ke8 Ka1 Ne4 nb7", "e4d6", "c5", true},
      {"ke8 Ka1 Ne4 bf8", "e4d6", "c5", true},
      {"ke8 Ka1 Ne4 rd8", "e4d6", "c5", true},
      {"ke8 Ka1 Ne4 qd8", "e4d6", "c5", true},
      // pawn d4-d5 next to the king on e6, which guards d5 as well; without
      // the backing pawn on c4 the push is not tried. The guard takes first,
      // then the pawn, then the king: a pawn guard leaves -100 + 100 - 100
      // and the king's capture unanswered; a knight, bishop, rook or queen
      // guard leaves at least -100 + 325 - 100: accepted
      {"ke6 Ka1 Pd4", "d4d5", "c4", true},
      {"ke6 Ka1 Pd4 pc6", "d4d5", "c4", false},
      {"ke6 Ka1 Pd4 nb6", "d4d5", "c4", true},
      {"ke6 Ka1 Pd4 ba8", "d4d5", "c4", true},
      {"ke6 Ka1 Pd4 rd8", "d4d5", "c4", true},
      {"ke6 Ka1 Pd4 qh5", "d4d5", "c4", true},
  };
  for (const Case &c : cases)
    for (bool backed : {false, true})
    {
      const std::string white = MenFEN(std::string(c.men) + (backed ? std::string(" P") + c.backing : ""));
      for (bool flip : {false, true})
        EXPECT_EQ(TimesListed(white, c.move, flip), backed && c.backed ? 1 : 0)
            << white << " " << c.move << (flip ? " (Black)" : "");
    }
}

// A guard pinned against its king does not rule a check out: the knight on
// d7, pinned by the bishop on b5, is the only man that reaches e5.
TEST(QuietChecks, PinnedKnightDoesNotGuard)
{
  struct Case
  {
    const char *men, *move;
  };
  const Case cases[] = {
      {"ke8 Ka1 Bb5 nd7 Rh5", "h5e5"},
      {"ke8 Ka1 Bb5 nd7 Qh2", "h2e5"},
  };
  for (const Case &c : cases)
    for (bool flip : {false, true})
      EXPECT_EQ(TimesListed(MenFEN(c.men), c.move, flip), 1) << c.men << (flip ? " (Black)" : "");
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

// The moves listed, in text order, with the same gain on every move of one
// piece code and none on any other.
std::vector<std::string> MovesOfCode(typePOS *POSITION, int code)
{
  ClearGains();
  std::fill(MAX_POSITIONAL_GAIN[0][code], MAX_POSITIONAL_GAIN[0][code] + 4096, (int16_t)10);
  std::vector<std::string> got;
  for (const auto &entry : Gains(POSITION, 10))
    got.push_back(entry.first);
  ClearGains();
  std::sort(got.begin(), got.end());
  return got;
}

// Every line of every piece: with a gain on every move of one piece code,
// the list holds exactly the empty squares that a walk along each of the
// piece's lines (or jumps, or steps) reaches, stopping at the first man of
// either colour: no capture is ever listed. Pawns push once, twice from
// their first rank, and not from the seventh. Both colours.
TEST(PositionalMoves, EveryLineOfEveryPiece)
{
  const int ORTHO_DIRS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  const int DIAG_DIRS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  const int JUMPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  struct Case
  {
    const char *men;  // White to move
    char piece;
    const char *from;
    bool ortho, diag, slides;  // the lines of the piece
    bool knight;
  };
  const Case cases[] = {
      {"Ka1 kh8 Nd4 Pb5 pe6", 'N', "d4", false, false, false, true},
      // a light-square and a dark-square bishop (each keyed by its own code)
      {"Ka1 kh8 Be4 Pc2 pg6", 'B', "e4", false, true, true, false},
      {"Ka1 kh8 Bd4 Pb2 pf6", 'B', "d4", false, true, true, false},
      {"Ka1 kh8 Rd4 Pd2 pg4", 'R', "d4", true, false, true, false},
      {"Ka1 kh8 Qd4 Pb2 pf6 Pd6 pb4", 'Q', "d4", true, true, true, false},
      // no Black man attacks a square next to the king
      {"Kd4 kh8 Pc5 Pe3", 'K', "d4", true, true, false, false},
  };
  for (const Case &c : cases)
    for (bool flip : {false, true})
    {
      const std::string white = MenFEN(c.men);
      const std::string fen = flip ? FlipFEN(white) : white;
      SCOPED_TRACE(fen);
      typePOS *POSITION = FromFEN(fen);
      const int from = Square(c.from) ^ (flip ? 56 : 0);
      std::vector<std::pair<int, int>> dirs;
      if (c.ortho)
        for (auto &d : ORTHO_DIRS)
          dirs.push_back({d[0], d[1]});
      if (c.diag)
        for (auto &d : DIAG_DIRS)
          dirs.push_back({d[0], d[1]});
      if (c.knight)
        for (auto &d : JUMPS)
          dirs.push_back({d[0], d[1]});
      std::vector<std::string> want;
      for (auto [df, dr] : dirs)
        for (int f = FILE(from) + df, r = RANK(from) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += df, r += dr)
        {
          if (POSITION->sq[8 * r + f])
            break;
          want.push_back(Text((uint32_t)(from << 6 | (8 * r + f))));
          if (!c.slides)
            break;
        }
      std::sort(want.begin(), want.end());
      const int code = PieceCodeOf(flip ? (char)(c.piece + 'a' - 'A') : c.piece, from);
      EXPECT_EQ(MovesOfCode(POSITION, code), want);
    }

  // pawns: b2 pushes once and twice, d2 only once (a Black man on d4), e3
  // is blocked, e4 and g6 push once, h7 would promote
  for (bool flip : {false, true})
  {
    const std::string white = MenFEN("Ka1 kh8 Pb2 Pd2 nd4 Pe3 Pe4 Pg6 Ph7");
    std::vector<std::string> want;
    for (const char *m : {"b2b3", "b2b4", "d2d3", "e4e5", "g6g7"})
      want.push_back(flip ? FlipMove(m) : std::string(m));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(MovesOfCode(FromFEN(flip ? FlipFEN(white) : white), flip ? bEnumP : wEnumP), want)
        << (flip ? "Black" : "White");
  }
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
