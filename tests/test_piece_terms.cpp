// The terms of the full evaluation: pieces, threats, x-ray bonuses, king
// safety, cramp and passed pawns, read exactly as a score pair; their colour
// symmetry; and the attack maps the full evaluation leaves.
#include <gtest/gtest.h>

#include <string>

#include "eval_maps.h"
#include "eval_terms.h"
#include "fen_flip.h"

namespace
{
using EvalMaps = PlantedPawnRecords;
using EvalSymmetry = PlantedPawnRecords;
using KingTerms = PlantedPawnRecords;
using PassedPawnTerms = PlantedPawnRecords;
using PieceTerms = PlantedPawnRecords;
using XrayBonus = PlantedPawnRecords;

// The terms of each case, and their negation in its colour-flipped twin.
void ExpectTermsAndMirror(const Case *cases, size_t n)
{
  ExpectTerms(cases, n);
  for (size_t i = 0; i < n; i++)
  {
    SCOPED_TRACE(std::string(cases[i].what) + ", the colours exchanged");
    EXPECT_EQ(Terms(FlipFEN(cases[i].fen)) + cases[i].terms, (Pair{0, 0}));
  }
}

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

// Sparse positions whose every term is counted out in the comments; pairs
// are (opening, endgame), "n sq" is a mobility count.
TEST_F(PieceTerms, RookFiles)
{
  const Case cases[] = {
      // Re1: 14 sq (28, 42); g1 next to the own king (3, 1); no own pawn
      // ahead (3, 6); open file without an enemy minor (20, 10)
      {"open file", "k7/8/8/8/8/8/8/4R2K w - - 0 1", {54, 59}},
      // Re1 up to the knight e6 that d7 guards: 11 sq, e6 being under pawn
      // attack (22, 33); (3, 1); (3, 6); the knight can be chased by the
      // pawn d4 (15, 5). Black's Ne6: c5 (under the d4 pawn) is lost, d4 f4
      // g5 (18, 24), the loose d4 pawn (3, 4)
      {"guarded minor, own pawn d4", "k7/3p4/4n3/8/3P4/8/8/4R2K w - - 0 1", {43 - 21, 45 - 28}},
      {"guarded minor, own pawn f4", "k7/3p4/4n3/8/5P2/8/8/4R2K w - - 0 1", {43 - 21, 45 - 28}},
      // no pawn to chase the knight (10, 0); the knight has c5 d4 f4 g5
      {"guarded minor, no own pawn", "k7/3p4/4n3/8/8/8/8/4R2K w - - 0 1", {38 - 24, 40 - 32}},
      // Ra1 up to a6: 12 sq (24, 36); (3, 1); the loose a6 in reach (2, 3);
      // (3, 6); half-open, no Black pawn on the b-file to guard a6 (5, 5):
      // the pawn on h7 is no neighbour of the a-file
      {"half-open, lone pawn", "4k3/7p/p7/8/8/8/8/R6K w - - 0 1", {37, 51}},
      // b7 guards a6: 11 sq (22, 33); (3, 1); (3, 6)
      {"half-open, guarded pawn", "4k3/1p6/p7/8/8/8/8/R6K w - - 0 1", {28, 40}},
      // Re1 checks the king on its file: 14 sq (28, 42); (3, 1); (3, 6);
      // open (20, 10); the king ahead (15, 0). The rook in the zone of e8
      // (25 / 8 = 3) comes to nothing without a White queen (3 * 1 / 8)
      {"enemy king on the file", "4k3/8/8/8/8/8/8/4R2K b - - 0 1", {69, 59}},
  };
  ExpectTerms(cases, std::size(cases));
}

TEST_F(PieceTerms, SeventhRank)
{
  const Case cases[] = {
      // Re7: 14 sq (28, 42); (3, 6); open (20, 10); on the seventh with the
      // king on the eighth (10, 30)
      {"rook", "6k1/4R3/8/8/8/8/8/K7 w - - 0 1", {61, 88}},
      // Qc7: 20 sq less the own rook (38, 38); on the seventh (5, 25), with
      // the rook beside it (10, 15). Re7: 12 sq (24, 36); (3, 6); (20, 10);
      // (10, 30) and the queen beside it (10, 20). The rook in the zone of
      // g8 against a side with a queen: 25 / 8 = (3, 0)
      {"queen and rook", "6k1/2Q1R3/8/8/8/8/8/K7 w - - 0 1", {53 + 67 + 3, 78 + 102}},
  };
  ExpectTerms(cases, std::size(cases));
}

TEST_F(PieceTerms, RookShutInByItsKing)
{
  const Case cases[] = {
      // Rh1: g1 counts, the own pawn h2 does not (2, 3); h2 next to the
      // king (3, 1); shut in, the pawn on rank 2 (-50, 0)
      {"pawn on h2", "k7/8/8/8/8/8/7P/6KR w - - 0 1", {-45, 4}},
      // g1 h2 (4, 6); (3, 1); the pawn on rank 3 (-40, 0)
      {"pawn on h3", "k7/8/8/8/8/7P/8/6KR w - - 0 1", {-33, 7}},
      // 8 sq (16, 24); (3, 1); (3, 6); open (20, 10); nothing to shut it in
      {"no pawn", "k7/8/8/8/8/8/8/6KR w - - 0 1", {42, 41}},
  };
  ExpectTerms(cases, std::size(cases));
}

// With two rooks shut in, White looks at the lower square and Black at the
// higher one: king c1 with a1 and b1 takes the a-file pawn (rank 2, -50),
// king c8 with a8 and b8 the b-file pawn (rank 6 from Black's side, -40). In
// every other respect the two positions mirror each other.
TEST_F(PieceTerms, TwoRooksShutInAreReadFromEachSide)
{
  const char *fen = "7k/8/8/8/8/1P6/P7/RRK5 w - - 0 1";
  EXPECT_EQ(Terms(fen) + Terms(FlipFEN(fen)), (Pair{-50 + 40, 0}));
}

TEST_F(PieceTerms, KnightOutposts)
{
  const Case cases[] = {
      // Ne5: d7 f7 c6 g6 forward (24, 32); the loose c6 (3, 4); outpost
      // (2, 3), guarded by d4 (2, 3), hitting a loose man (5, 5), on rank 5
      // (2, 2), on the e-file (3, 3)
      {"guarded central outpost", "7k/8/2p5/4N3/3P4/8/8/7K w - - 0 1", {41, 52}},
      // f7 can chase it: no outpost, and g6 is under pawn attack (18, 24);
      // (3, 4)
      {"a pawn can chase it", "7k/5p2/2p5/4N3/3P4/8/8/7K w - - 0 1", {21, 28}},
  };
  ExpectTerms(cases, std::size(cases));
}

TEST_F(PieceTerms, TrappedBishop)
{
  const Case cases[] = {
      // Ba7 reaches b8 (5, 5); b6 shuts it in (-40, -40), c7 guards b6
      // (-40, -40)
      {"b6 guarded by c7", "7k/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", {5 - 80, 5 - 80}},
      // b6 alone: (5, 5); the loose b6 in reach (3, 4), behind the bishop
      // on its colour (0, 2); (-40, -40)
      {"b6 alone", "7k/B7/1p6/8/8/8/8/4K3 w - - 0 1", {8 - 40, 11 - 40}},
  };
  ExpectTerms(cases, std::size(cases));
}

// Own pawns on a bishop's colour count whole, the enemy's half.
TEST_F(PieceTerms, BishopAndItsPawnColour)
{
  typePawnEval record = {};
  record.wPlight = 4, record.wPdark = 2, record.bPlight = 3, record.bPdark = 5;
  // Bf1 light: 4 + 3/2; Bc1 dark: 2 + 5/2; Black's Bc8 light: 3 + 4/2
  const char *fen = "2b4k/8/8/8/8/8/8/2B2BK1 w - - 0 1";
  EXPECT_EQ(Terms(fen, record) - Terms(fen), (Pair{-5 - 4 + 5, -5 - 4 + 5}));
}

// Threats: a rook on the enemy queen, a bishop or knight on an enemy rook or
// queen, each count one threat of their side, and so does each piece of the
// other side that a pawn of theirs attacks; two or more earn the
// double-threat bonus (15, 25). White's rook a1 on the Black queen a6, then
// a knight or a bishop on it as well:
//   Ra1: 12 sq (24, 36), g1 next to its king (3, 1), on the queen (5, 5),
//   no own pawn ahead (3, 6), open file (20, 10): (55, 58).
//   Black's Qa6: 21 sq (42, 42), the loose rook a1 in reach (4, 4): (46, 46).
TEST_F(PieceTerms, ThreatsAndTheDoubleThreat)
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
      // (8, 12) and (7, 10), and together the bonus. Black's Qd5: 22 sq, f5
      // an own man (42, 42); g8 (5, 2); the loose e4 (4, 4); under pawn
      // attack (-8, -12). Rf5: 11 sq, d5 under pawn attack (20, 30); under
      // pawn attack (-7, -10); (3, 6); open (20, 10); no outpost since e4
      // can chase it
      {"a pawn on queen and rook", "7k/8/8/3q1r2/4P3/8/8/7K b - - 0 1", {-43 - 36 + 15, -36 - 36 + 25}},
  };
  // Black's threats, and the bonus the other way
  ExpectTermsAndMirror(cases, std::size(cases));
}

TEST_F(XrayBonus, MapsOfAPinAndOfACheck)
{
  // Qa1 pins the knight c3 to the king e5 (2, 5); 15 sq (30, 30); g1
  // (5, 2); the loose knight (4, 4). Black's Nc3: b1 d1 a2 e2 (24, 32), next
  // to its king (4, 2), an outpost no pawn can chase (2, 3)
  const Case pin = {"pin", "8/8/8/4k3/8/2n5/8/Q6K w - - 0 1", {41 - 30, 41 - 37}};
  ExpectTerms(&pin, 1);
  EXPECT_EQ(POS.DYN->wXray, Bits({"c3"}));
  EXPECT_EQ(POS.XRAYw[Square("c3")], Square("a1"));

  // Qc1 checks the king g5 over d2 e3 f4: no bonus for empty squares; 19 sq
  // (38, 38); g1 (5, 2); the loose king (4, 4). The queen in the king zone
  // with no other attacker: (5, 0)
  const Case check = {"check", "8/8/8/6k1/8/8/8/2Q4K b - - 0 1", {52, 44}};
  ExpectTerms(&check, 1);
  EXPECT_EQ(POS.DYN->wXray, Bits({"d2", "e3", "f4"}));
  EXPECT_EQ(POS.XRAYw[Square("d2")], Square("c1"));
  EXPECT_EQ(POS.DYN->bKcheck, Bits({"c1"}));
}

// X-ray bonuses: a slider on a line with the enemy king earns a bonus by the
// lone man between them, an enemy man pinned or an own man that can uncover
// an attack. Each position is compared with its twin whose king stands one
// step off the line and meets nothing else there: the two differ by the
// bonus alone, unless the man between is a queen of the king's colour,
// whose line toward its king then gains the king's square.
//
// Rook a5 and the king h5 on the fifth rank, the man between on d5; off the
// line the king stands on h6.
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

// The attack on a king grows with the square of the number of enemy units
// that reach the squares around it, times their summed weight: units u,
// weights w, (w * u * u / 8, 0). Black's queen f2 and rook g8 against the
// White king h1, then pawn, knights and bishops more in the king zone (g1 g2
// h2), up to seven units. The attack on the Black king is the mirror.
TEST_F(KingTerms, AttackOnTheKing)
{
  const Case cases[] = {
      // Black's Qf2: 23 sq (46, 46), a7 next to its king (5, 2), on its
      // seventh rank with the White king on the first (5, 25). One unit of
      // weight 40 in the White king zone: 40 * 1 / 8 = (5, 0)
      {"queen alone", "k7/8/8/8/8/8/5q2/7K w - - 0 1", {-56 - 5, -73}},
      // and Rg8: 14 sq (28, 42), b8 (3, 1), (3, 6), open (20, 10); the
      // White king cramped on the h-file by a rook on the empty g-file
      // (5, 20). Two units weighing 65: 65 * 4 / 8 = 32
      {"queen and rook", "k5r1/8/8/8/8/8/5q2/7K w - - 0 1", {-56 - 54 - 5 - 32, -73 - 59 - 20}},
      // h3 reaches g2: one unit of weight 0 for the pawns; u 3, w 65:
      // 65 * 9 / 8 = 73
      {"queen, rook and a pawn", "k5r1/8/8/8/8/7p/5q2/7K w - - 0 1", {-56 - 54 - 5 - 73, -73 - 59 - 20}},
      // h2 reaches g1 and takes a square from the queen: 22 sq (44, 44);
      // blocked by the king (3, 10). Nh3 reaches g1: it has g1 ahead (6, 8).
      // u 4, w 40 + 25 + 15 = 80: 80 * 16 / 8 = 160
      {"queen, rook, a pawn and a knight", "k5r1/8/8/8/8/7n/5q1p/7K w - - 0 1",
       {-(5 + 5 + 44) - 54 - 5 + 3 - 6 - 160, -(2 + 25 + 44) - 59 - 20 + 10 - 8}},
      // Be5 reaches h2: f4 g3 d4 c3 b2 a1 ahead (30, 30), b8 next to its
      // king (2, 1). u 5, w 95: 95 * 25 / 8 = 296
      {"queen, rook, a pawn, a knight and a bishop", "k5r1/8/8/4b3/8/7n/5q1p/7K w - - 0 1",
       {-(5 + 5 + 44) - 54 - 5 + 3 - 6 - 32 - 296, -(2 + 25 + 44) - 59 - 20 + 10 - 8 - 31}},
      // Nh4 reaches g2: g2 f3 ahead (12, 16); it takes h4 from the queen,
      // 21 sq (42, 42). u 6, w 110: 110 * 36 / 8 = 495
      {"queen, rook, a pawn, a bishop and two knights", "k5r1/8/8/4b3/7n/7n/5q1p/7K w - - 0 1",
       {-(5 + 5 + 42) - 54 - 5 + 3 - 6 - 32 - 12 - 495, -(2 + 25 + 42) - 59 - 20 + 10 - 8 - 31 - 16}},
      // Bf1 reaches g2, nothing ahead of the first rank; it takes f1 from
      // the queen, 20 sq (40, 40). u 7, w 125: 125 * 49 / 8 = 765
      {"queen, rook, a pawn, two knights and two bishops", "k5r1/8/8/4b3/7n/7n/5q1p/5b1K w - - 0 1",
       {-(5 + 5 + 40) - 54 - 5 + 3 - 6 - 32 - 12 - 765, -(2 + 25 + 40) - 59 - 20 + 10 - 8 - 31 - 16}},
      // Rg3: 14 sq (28, 42), (3, 6), (20, 10); it reaches the zone of h8
      // (25 / 8 = 3), which White without a queen scales to 3 * 1 / 8 = 0;
      // the Black king cramped on the empty g-file (5, 20)
      {"cramp", "7k/8/8/8/8/6R1/8/K7 w - - 0 1", {56, 78}},
      // a pawn on the g-file: 12 sq (24, 36), (3, 6), (20, 10), the pawn
      // blocked by the rook (-3, -10), cramp (0, 5) only
      {"cramp, pawn on the file", "7k/8/8/8/8/6R1/6P1/K7 w - - 0 1", {44, 47}},
  };
  ExpectTermsAndMirror(cases, std::size(cases));
}

// The shelter danger of the pawn record adds to the attack; without the
// enemy queen the whole of it shrinks to c/8, c the enemy rooks, knights and
// bishops.
TEST_F(KingTerms, ShelterDangerAndTheMissingQueen)
{
  typePawnEval danger = {};
  danger.wKdanger = (uint32)ScorePair(80, 0);
  struct
  {
    const char *what, *fen;
    int cost;
  } cases[] = {
      {"two rooks and a knight", "krr5/8/1n6/8/8/8/8/7K w - - 0 1", 80 * 3 / 8},
      {"queen, rook and knight", "kr6/q7/1n6/8/8/8/8/7K w - - 0 1", 80},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Terms(c.fen, danger) - Terms(c.fen), (Pair{-c.cost, 0}));
  }
}

// What the pieces do to passed pawns: the same position with and without the
// file marked passed in the pawn record.
TEST_F(PassedPawnTerms, FreePathsAndEndings)
{
  struct
  {
    const char *what, *fen;
    uint8 files;
    uint8 endgame;  // the material's endgame class
    Pair terms;
  } cases[] = {
      // e7 empty (3, 5), no own man ahead (3, 5), no enemy man (15, 30),
      // nothing ahead held by Black alone (10, 20)
      {"e6, free path", "7k/8/4P3/8/8/8/8/R5K1 w - - 0 1", 1 << FE, 0, {31, 60}},
      // the king e8 holds e7 and stands ahead
      {"e6, king in front", "4k3/8/4P3/8/8/8/8/R5K1 w - - 0 1", 1 << FE, 0, {6, 10}},
      {"e3 is too far back", "7k/8/8/8/8/4P3/8/R5K1 w - - 0 1", 1 << FE, 0, {0, 0}},
      // only the most advanced pawn of the file counts
      {"b5 and b6", "7k/8/1P6/1P6/8/8/8/R5K1 w - - 0 1", 1 << FB, 0, {31, 60}},
      // rook ending, own rook in front of the pawn on the seventh
      // (-100, -100); a8 is taken, an own man ahead; no enemy man (25, 50),
      // a8 free (20, 40)
      {"rook in front", "R7/P7/8/8/8/5k2/7r/6K1 w - - 0 1", 1 << FA, MATERIAL_CLASS_ROOKS, {-55, -10}},
      // rook ending, own king in front and cut off on the h-file by the rook
      // g2 (0, -8); h6 empty (2, 3), no enemy man (5, 10), free (5, 10)
      {"king cut off", "2k5/7K/8/7P/8/8/6r1/R7 w - - 0 1", 1 << FH, MATERIAL_CLASS_ROOKS, {12, 15}},
      // queen ending, own queen in front on the seventh (-10, -10), the
      // rank (40, 40); no enemy man (25, 50), d8 free (20, 40)
      {"queen in front", "3Q4/3P4/8/7k/8/8/1q6/6K1 w - - 0 1", 1 << FD, MATERIAL_CLASS_QUEENS, {75, 120}},
      // a file marked passed without a pawn on it scores nothing
      {"empty file", "7k/8/4P3/8/8/8/8/R5K1 w - - 0 1", 1 << FC, 0, {0, 0}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    const Pair without = Terms(c.fen);
    EXPECT_EQ(POS.DYN->flags & MATERIAL_CLASS_MASK, c.endgame);
    EXPECT_EQ(Terms(c.fen, PassedOn(c.files)) - without, c.terms);
  }
}

// The Black terms mirror the White ones: a position and its colour-flipped
// twin, with the pawn record flipped too, have opposite terms and the same
// value for the side to move.
TEST_F(EvalSymmetry, FlippedPositionHasOppositeTerms)
{
  auto record = [](uint8 wPassed, uint8 bPassed, int wDanger, int bDanger, uint8 wl, uint8 wd, uint8 bl, uint8 bd) {
    typePawnEval r = PassedOn(wPassed, bPassed);
    r.wKdanger = (uint32)ScorePair(wDanger, 0), r.bKdanger = (uint32)ScorePair(bDanger, 0);
    r.wPlight = wl, r.wPdark = wd, r.bPlight = bl, r.bPdark = bd;
    return r;
  };
  const struct
  {
    const char *fen;
    typePawnEval record;
  } cases[] = {
      {"r1bq1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10", record(0, 0, 20, 24, 3, 4, 4, 3)},
      {"2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 13", record(0, 0, 35, 10, 4, 3, 3, 5)},
      // open files, rooks on the seventh, a queen in the king zone
      {"6k1/1R3ppp/8/3q4/8/8/5PPP/3R2K1 w - - 0 1", record(0, 0, 0, 16, 0, 3, 2, 1)},
      {"r4rk1/pp1Q1ppp/8/8/8/8/PP3PPP/2R2RK1 b - - 0 1", record(0, 0, 8, 40, 3, 2, 2, 3)},
      // outposts, a trapped bishop, pawn threats and double threats
      {"r2q1rk1/Bp3ppp/1p1p1n2/3Np3/4P3/5N2/PPP2PPP/R2QK2R w KQ - 0 12", record(0, 0, 12, 30, 5, 2, 4, 3)},
      {"2kr3r/ppp2ppp/2n5/4p3/2Q1R3/8/PPP2PPP/2K4R w - - 0 1", record(0, 0, 5, 5, 3, 3, 3, 3)},
      // passed pawns with rooks, a queen ending, an edge king cramped
      {"8/1P3k2/8/8/8/6K1/r7/1R6 w - - 0 1", record(1 << FB, 0, 0, 0, 1, 0, 0, 0)},
      {"1R6/8/2k5/7P/7K/8/6r1/8 b - - 0 1", record(1 << FH, 0, 0, 0, 0, 1, 0, 0)},
      {"3Q4/3P2k1/8/8/8/8/1q4p1/6K1 w - - 0 1", record(1 << FD, 1 << FG, 0, 0, 1, 0, 1, 0)},
      {"7k/6p1/8/2P5/8/6R1/2B3PP/6K1 b - - 0 1", record(1 << FC, 0, 10, 0, 2, 1, 1, 0)},
      // pieces on the edge files next to pawns on the other edge
      {"n3k2r/7p/P7/7N/p7/8/7P/R3K3 w Qk - 0 1", record(0, 0, 4, 4, 1, 1, 1, 1)},
  };
  for (const auto &c : cases)
  {
    const std::string flipped = FlipFEN(c.fen);
    SCOPED_TRACE(std::string(c.fen) + "  vs  " + flipped);
    const Pair a = Terms(c.fen, c.record);
    const Pair b = Terms(flipped, Flipped(c.record));
    EXPECT_EQ(a + b, (Pair{0, 0}));

    ReadInto(&POS, PLIES, c.fen);
    PlantPawnRecord(c.record);
    EvalHashClear();
    Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
    const int value = POS.DYN->Value;
    ReadInto(&POS, PLIES, flipped);
    PlantPawnRecord(Flipped(c.record));
    EvalHashClear();
    Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
    EXPECT_EQ(POS.DYN->Value, value);
  }
}

// The full evaluation leaves the maps Mobility makes, pawns on the edge files
// attacking one square each.
TEST_F(EvalMaps, FullEvaluationMakesTheMapsOfThePosition)
{
  const char *fens[] = {
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
      "2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 13",
      "4k3/8/8/q2B3K/8/8/8/4R3 b - - 0 1",
      "3r4/2B5/8/r2NK2q/8/2b5/4R3/b5kb w - - 0 1",
      "8/8/8/6k1/8/8/8/2Q4K b - - 0 1",
      "k7/8/P6N/8/8/7p/8/7K w - - 0 1",
      "n3k2r/7p/P7/7N/p7/8/7P/R3K3 w Qk - 0 1",
  };
  for (const char *fen : fens)
  {
    ReadInto(&POS, PLIES, fen);
    EvalHashClear();
    SpoilMaps(POS.DYN);
    Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
    ASSERT_EQ(POS.DYN->lazy, 0) << fen;
    ExpectMapsOfPosition(&POS, fen);
  }
  // a6 attacks b7 only, h3 g2 only
  ReadInto(&POS, PLIES, "k7/8/P6N/8/8/7p/8/7K w - - 0 1");
  EvalHashClear();
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  EXPECT_FALSE(POS.DYN->wAtt & Bits({"h7"}));
  EXPECT_FALSE(POS.DYN->bAtt & Bits({"a2"}));
}
