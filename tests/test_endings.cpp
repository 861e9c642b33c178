// Endings and the last touches of the evaluation: the king-and-pawn
// bit-bases, the kings-and-pawns evaluation, positional-gain learning and the
// final corrections.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fen_flip.h"
#include "fixtures.h"
#include "perft.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

using perft::Code;
using perft::Square;

typePOS *Read(const std::string &fen) { return ReadInto(&POS, PLIES, fen); }

// A full evaluation from a cold cache; the value from White's view.
int WhiteValue(const std::string &fen)
{
  Read(fen);
  EvalHashClear();
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  return POS.wtm ? POS.DYN->Value : -POS.DYN->Value;
}

// ---- bit-bases

struct Counts
{
  int legal_wtm = 0, wins_wtm = 0, legal_btm = 0, wins_btm = 0;
};

// Every position that exists, and its verdict in each table.
Counts CountPositions()
{
  Counts c;
  for (int wk = 0; wk < 64; wk++)
    for (int bk = 0; bk < 64; bk++)
      for (int p = A2; p <= H7; p++)
      {
        if (wk == bk || wk == p || bk == p || (AttK[wk] & SqSet[bk]))
          continue;
        c.legal_btm++;
        c.wins_btm += KingPawnWins(VombeBTM, wk, bk, p);
        if (AttPw[bk] & SqSet[p])
          continue;  // with the pawn's side to move its king cannot be in check
        c.legal_wtm++;
        c.wins_wtm += KingPawnWins(VombeWTM, wk, bk, p);
      }
  return c;
}

TEST(KingPawnBitBases, HoldTheKnownCounts)
{
  EnsureTables();
  const Counts c = CountPositions();
  EXPECT_EQ(c.legal_wtm, 163328);
  EXPECT_EQ(c.wins_wtm, 124960);
  EXPECT_EQ(c.legal_btm, 168024);
  EXPECT_EQ(c.wins_btm, 97604);
}

TEST(KingPawnBitBases, KnownPositions)
{
  EnsureTables();
  struct Case
  {
    const char *wk, *bk, *pawn;
    bool won_wtm, won_btm;
  } cases[] = {
      {"e6", "e8", "e5", true, true},    // the king in front of its pawn, opposition either way
      {"e5", "e7", "e4", false, true},   // only the defender to move loses the opposition
      {"a6", "a8", "a5", false, false},  // a rook pawn with the king in the corner
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.wk) + " " + c.bk + " " + c.pawn);
    EXPECT_EQ(KingPawnWins(VombeWTM, Square(c.wk), Square(c.bk), Square(c.pawn)), c.won_wtm);
    EXPECT_EQ(KingPawnWins(VombeBTM, Square(c.wk), Square(c.bk), Square(c.pawn)), c.won_btm);
  }
}

// ---- kings and pawns

// The single pawn: a won position scores 250 + 75 per rank plus the endgame
// half of the piece squares, a drawn one 0; for either colour and either
// side to move.
TEST(KingPawnEval, SinglePawnTakesTheBitBaseVerdict)
{
  struct Case
  {
    const char *fen;
    bool won;
  } cases[] = {
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", true},
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", true},
      {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", true},
      {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", false},
      {"k7/8/K7/P7/8/8/8/8 w - - 0 1", false},
  };
  for (const Case &c : cases)
    for (int flipped = 0; flipped < 2; flipped++)
    {
      const std::string fen = flipped ? FlipFEN(c.fen) : c.fen;
      SCOPED_TRACE(fen);
      const int v = WhiteValue(fen);
      const int pawn = BSF(POS.bitboard[wEnumP] | POS.bitboard[bEnumP]);
      const int rank = flipped ? 7 - RANK(pawn) : RANK(pawn);
      const int expected = c.won ? 250 + 75 * rank + (flipped ? -1 : 1) * EndgameOf((int32_t)POS.DYN->STATIC) : 0;
      EXPECT_EQ(v, flipped ? -expected : expected);
    }
}

// The race: an unstoppable passed pawn of the side to move, with no enemy
// pawn near promotion, is worth 150 + 50 per rank on top of the scaled
// structure; the side not to move needs one rank more of margin.
TEST(KingPawnEval, UnstoppablePasserWinsTheRace)
{
  struct Case
  {
    const char *fen;
    int race;
  } cases[] = {
      {"k7/8/6P1/8/p7/8/1K6/8 w - - 0 1", 150 + 50 * 5},  // g6 outside the king's square
      // Black to move gains the tempo: its a4 pawn is close enough to count
      {"k7/8/6P1/8/p7/8/1K6/8 b - - 0 1", 0},
  };
  for (const Case &c : cases)
    for (int flipped = 0; flipped < 2; flipped++)
    {
      const std::string fen = flipped ? FlipFEN(c.fen) : c.fen;
      SCOPED_TRACE(fen);
      const int v = WhiteValue(fen);
      typePawnEval record;
      PawnEval(&POS, &record);
      const typeMATERIAL &entry = MATERIAL[MaterialIndex(POS.DYN->material)];
      const int structure =
          ((EndgameOf((int32_t)(record.SCORE + POS.DYN->STATIC)) + entry.Value) * entry.token) / 128;
      EXPECT_EQ(v, structure + (flipped ? -c.race : c.race));
    }
}

// Dead draws score 0 whichever way the squares lean.
TEST(KingPawnEval, DeadDrawsScoreZero)
{
  const char *const draws[] = {
      "8/8/3k4/8/8/4K3/8/8 w - - 0 1",       // bare kings
      "k7/8/1K6/P7/P7/8/8/8 w - - 0 1",      // rook pawns, the defender in the corner
      "8/8/3k4/8/8/4K3/6N1/8 w - - 0 1",     // a lone knight
      "8/8/3k4/8/8/4K3/8/1B6 b - - 0 1",     // a lone bishop
      "8/8/3k4/8/2b5/4K3/8/8 w - - 0 1",     // a lone bishop of the other side
      "7k/8/6K1/7P/8/8/8/1B6 w - - 0 1",     // the bishop that does not cover h8
  };
  for (const char *fen : draws)
    for (int flipped = 0; flipped < 2; flipped++)
    {
      const std::string f = flipped ? FlipFEN(fen) : fen;
      SCOPED_TRACE(f);
      EXPECT_EQ(WhiteValue(f), 0);
    }
}

// ---- positional-gain learning

class PositionalGain : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Read("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
    ResetPositionalGain();
  }
  // Plays the move and evaluates it as if the position before had the
  // positional value `gain` below the one the move reaches; returns the
  // move's entry.
  int Learn(const char *text, int gain, int lazy = 0)
  {
    const uint32 move = Code(text);
    const uint8 lazy_before = POS.DYN->lazy;
    MakeWhite(&POS, move);
    (POS.DYN - 1)->lazy = 1;  // a first look that learns nothing
    Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, move);
    (POS.DYN - 1)->PositionalValue = POS.DYN->PositionalValue - gain;
    (POS.DYN - 1)->lazy = (uint8)lazy;
    Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, move);  // a cache hit learns as well
    const int entry = MAX_POSITIONAL_GAIN[0][POS.sq[TO(move)]][move & 0xfff];
    UndoWhite(&POS, move);
    POS.DYN->lazy = lazy_before;
    return entry;
  }
};

TEST_F(PositionalGain, RisesToAGainAndSinksByOne)
{
  EXPECT_EQ(Learn("f1c4", 30), 30);
  EXPECT_EQ(Learn("f1c4", 10), 29);
  EXPECT_EQ(Learn("f1c4", 40), 40);
}

TEST_F(PositionalGain, NothingLearntFromACaptureOrAfterALazyExit)
{
  EXPECT_EQ(Learn("f3e5", 30), 0);     // takes the e5 pawn
  EXPECT_EQ(Learn("f1b5", 30, 1), 0);  // the previous value was only estimated
}

// ---- final corrections

// A record of the draw weights, everything else zero.
typePawnEval Weights(int white, int black)
{
  typePawnEval r;
  memset(&r, 0, sizeof r);
  r.wDrawWeight = (uint8)white;
  r.bDrawWeight = (uint8)black;
  return r;
}

int Corrected(const std::string &fen, int v, int white_weight = 0, int black_weight = 0)
{
  Read(fen);
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);  // the attack maps and flags
  const typePawnEval r = Weights(white_weight, black_weight);
  return FinalCorrections(&POS, v, &r);
}

TEST(FinalCorrections, DrawWeightsCutAtMostAHundred)
{
  const char *fen = "r3k3/pp6/8/8/8/8/PP6/R3K3 w - - 0 1";
  EXPECT_EQ(Corrected(fen, 250, 32, 0), 200);
  EXPECT_EQ(Corrected(fen, 60, 32, 0), 30);
  EXPECT_EQ(Corrected(fen, -60, 0, 64), 0);
  EXPECT_EQ(Corrected(fen, -250, 64, 32), -200);
}

TEST(FinalCorrections, BishopAndKnightDriveTheKingToTheRightCorner)
{
  // light-square bishop: the corners a8 and h1
  EXPECT_EQ(Corrected("8/8/8/8/4k3/8/8/2K1NB2 w - - 0 1", 1000), 1000 - 90);   // corner h1 3 away, edge 3
  // dark-square bishop: the corners a1 and h8, 4 away
  EXPECT_EQ(Corrected("8/8/8/8/4k3/8/8/2K1BN2 w - - 0 1", 1000), 1000 - 110);
  EXPECT_EQ(Corrected("8/8/8/8/8/8/3NB3/2K4k w - - 0 1", 1000), 1000);
}

TEST(FinalCorrections, FadeTowardTheFiftyMoveRule)
{
  const char *fen = "r3k3/pp6/8/8/8/8/PP6/R3K3 w - - %d 60";
  char text[128];
  const int cases[][2] = {{50, 640}, {51, 630}, {100, 140}, {114, 0}, {120, 0}, {200, 0}};
  for (const auto &c : cases)
  {
    snprintf(text, sizeof text, fen, c[0]);
    SCOPED_TRACE(text);
    EXPECT_EQ(Corrected(text, 640), c[1]);
    EXPECT_EQ(Corrected(text, -640), -c[1]);
  }
}

TEST(FinalCorrections, KnownDraws)
{
  struct Case
  {
    const char *what, *fen;
    int v, expected;
  } cases[] = {
      {"knight and a7 pawn, king in the corner", "1k6/P7/8/8/8/8/8/4K1N1 b - - 0 1", 500, 0},
      {"wrong bishop, pawns h5 h4 against h6 g7", "7k/6p1/7p/7P/7P/8/8/1B2K3 w - - 0 1", 500, 500},
      {"wrong bishop, pawn h4 only", "7k/6p1/7p/8/7P/8/8/1B2K3 w - - 0 1", 500, 0},
      {"stalemated defender to move", "7k/5K2/6P1/p7/P7/8/8/1R6 b - - 0 1", 500, 0},
      {"the same with the leader to move", "7k/5K2/6P1/p7/P7/8/8/1R6 w - - 0 1", 500, 500},
      {"a lone bishop", "8/8/3k4/8/8/4K3/8/1B6 w - - 0 1", 500, 0},
      {"a lone knight, the value leaning the other way", "8/8/3k4/8/8/4K3/6N1/8 w - - 0 1", -30, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Corrected(c.fen, c.v), c.expected);
    // the mirror image, colours exchanged and the value turned
    EXPECT_EQ(Corrected(FlipFEN(c.fen), -c.v), -c.expected);
  }
}
}  // namespace
