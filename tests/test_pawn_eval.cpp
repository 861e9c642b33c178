// Pawn structure evaluation, king shelter and pawn storm, and the pawn hash:
// worked values of the structure and shelter rules, colour and board-edge
// symmetry, the self-checking slots, and the table's resize and clearing.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "board_text.h"
#include "fen_flip.h"
#include "fen_mirror.h"
#include "fixtures.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

typePOS *Read(const std::string &fen) { return ReadInto(&POS, PLIES, fen); }

// The pawn record of a FEN position.
typePawnEval RecordOf(const std::string &fen)
{
  Read(fen);
  typePawnEval R;
  std::memset(&R, 0xa5, sizeof R);  // every field must be written
  PawnEval(&POS, &R);
  return R;
}

int Opening(uint32 pair) { return OpeningOf((int32_t)pair); }
int Endgame(uint32 pair) { return EndgameOf((int32_t)pair); }
// the danger held in the opening half of a danger field, whose endgame half is 0
int Danger(uint32 pair) { return (int)(pair >> 16); }
int WhiteDanger(const std::string &fen) { return Danger(RecordOf(fen).wKdanger); }
int BlackDanger(const std::string &fen) { return Danger(RecordOf(fen).bKdanger); }

#define EXPECT_PAIR(pair, open, end)       \
  do                                       \
  {                                        \
    EXPECT_EQ(Opening(pair), open);        \
    EXPECT_EQ(Endgame(pair), end);         \
  } while (0)

// the key a slot's words stand for
uint64 Unscrambled(const typePawnEval &e) { return e.PAWN_HASH ^ e.data[0] ^ e.data[1] ^ e.data[2]; }

bool SameData(const typePawnEval &a, const typePawnEval &b)
{
  return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2];
}

bool TableIsZero()
{
  const unsigned char *p = (const unsigned char *)PawnHash;
  const size_t n = (size_t)PawnHashSize * sizeof(typePawnEval);
  for (size_t i = 0; i < n; i++)
    if (p[i])
      return false;
  return true;
}

// Openings, middlegames, endings; pawns on the edge files, doubled, isolated,
// backward, passed and blocked pawns; kings castled, central and on the edge.
const char *const VARIED[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 13",
    "8/pp3k2/2n5/5p2/5P2/2B5/PP3K2/8 b - - 0 1",
    "8/5pk1/6p1/8/5PP1/6K1/8/8 w - - 0 1",
    "k7/p6P/1p4P1/P1p2P2/7p/2P3p1/1P4P1/K7 w - - 0 1",
    "4k3/P6p/8/p6P/P6p/8/p6P/4K3 w - - 0 1",
    "6k1/1p3ppp/p1p5/P1P5/1P6/4P3/5PPP/6K1 w - - 0 1",
    "r3k2r/pp3p1p/2p3p1/3pP3/3P4/2P5/PP3PPP/R3K2R b KQkq - 0 1",
    "7k/6pp/7P/P7/1p6/8/6PP/K7 w - - 0 1",
    "8/2k5/1pP5/1P6/6p1/5pP1/5P2/6K1 w - - 0 1",
    "4k3/8/8/3P4/8/8/8/4K3 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
};

// The files of a passed-file mask, a to h swapped.
uint8 ReverseFiles(uint8 m)
{
  uint8 r = 0;
  for (int f = 0; f < 8; f++)
    if (m & (1 << f))
      r |= (uint8)(1 << (7 - f));
  return r;
}

// A FEN of the men given as square and letter, White to move.
std::string FenOf(std::initializer_list<std::pair<const char *, char>> men)
{
  char board[64] = {};
  for (const auto &m : men)
    board[Square(m.first)] = m.second;
  std::string fen;
  for (int r = 7; r >= 0; r--)
  {
    int empty = 0;
    for (int f = 0; f < 8; f++)
      if (!board[8 * r + f])
        empty++;
      else
      {
        if (empty)
          fen += (char)('0' + empty), empty = 0;
        fen += board[8 * r + f];
      }
    if (empty)
      fen += (char)('0' + empty);
    if (r)
      fen += '/';
  }
  return fen + " w - - 0 1";
}

// White's pawn (e2 or e3) with its only neighbour on the f-file, that
// neighbour closed by Black's f7 (so it scores the same on any rank: never
// isolated, and never backward here), and one Black pawn on the d-file;
// kings d1 and g8. Black's two pawns and the kings' nearest distances (to
// the e-pawn and to f7) do not change with the neighbour's rank, so two such
// positions differ only by whether the e-pawn is backward. With a Black
// pawn on e7 as well the e-pawn is closed.
std::string Structure(const char *pawn, const char *neighbour, const char *black, bool closed)
{
  if (closed)
    return FenOf({{"d1", 'K'}, {"g8", 'k'}, {pawn, 'P'}, {neighbour, 'P'}, {"f7", 'p'}, {black, 'p'}, {"e7", 'p'}});
  return FenOf({{"d1", 'K'}, {"g8", 'k'}, {pawn, 'P'}, {neighbour, 'P'}, {"f7", 'p'}, {black, 'p'}});
}
}  // namespace

// ---- king shelter and pawn storm

TEST(KingShelter, StartPosition)
{
  const char *start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  // a perfect shelter sums to 0 and counts 10; the castled squares cost 15
  EXPECT_EQ(WhiteDanger(start), 10);
  EXPECT_EQ(BlackDanger(start), 10);
  EXPECT_EQ(WhiteDanger("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"), 10);
}

TEST(KingShelter, WorkedExamples)
{
  // shelter 10, storm 5 + 10 + 10 on three files without enemy pawns
  EXPECT_EQ(WhiteDanger("6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1"), 35);
  // the g4 pawn storms for 20; on g3 it stands in front of g2: 50 halved
  EXPECT_EQ(WhiteDanger("6k1/8/8/8/6p1/8/5PPP/6K1 w - - 0 1"), 45);
  EXPECT_EQ(WhiteDanger("6k1/8/8/8/8/6p1/5PPP/6K1 w - - 0 1"), 50);
  // g3 instead of g2 costs 15; a Black g4 pawn then is halved to 10
  EXPECT_EQ(WhiteDanger("6k1/8/8/8/8/6P1/5P1P/6K1 w - - 0 1"), 40);
  EXPECT_EQ(WhiteDanger("6k1/8/8/8/6p1/6P1/5P1P/6K1 w - - 0 1"), 40);
  // no pawns: shelter 30 + 55 + 30, storm 25, long diagonal 4 (e1) or 8 (g1)
  EXPECT_EQ(WhiteDanger("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 144);
  EXPECT_EQ(WhiteDanger("4k3/8/8/8/8/8/8/6K1 w - - 0 1"), 148);
  EXPECT_EQ(BlackDanger("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 144);
  // a rook-file king uses the knight file as its middle file
  EXPECT_EQ(WhiteDanger("7k/8/8/8/8/8/PPP5/K7 w - - 0 1"), 35);
}

TEST(KingShelter, CastlingRightsOfferTheCastledSquares)
{
  // e1 itself: 0 + 55 + 30 + storm 25 + diagonal 4 = 114; g1 35, + 5
  EXPECT_EQ(WhiteDanger("4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1"), 40);
  EXPECT_EQ(WhiteDanger("4k3/8/8/8/8/8/5PPP/4K2R w - - 0 1"), 114);
  // the long side: c1 behind b2 c2 d2 is a perfect shelter, 10 + storm 25,
  // + 5; e1 itself 30 + 55 + 0 + 25 + 0 = 110
  EXPECT_EQ(WhiteDanger("4k3/8/8/8/8/8/1PPP4/R3K3 w Q - 0 1"), 40);
  EXPECT_EQ(WhiteDanger("4k3/8/8/8/8/8/1PPP4/R3K3 w - - 0 1"), 110);
  // the danger has no endgame half
  EXPECT_EQ(RecordOf("4k3/8/8/8/8/8/8/4K3 w - - 0 1").wKdanger & 0xffffu, 0u);
}

TEST(KingShelter, BlackMirrorsWhite)
{
  for (const char *fen :
       {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", "6k1/8/8/8/6p1/8/5PPP/6K1 w - - 0 1", "6k1/8/8/8/8/6p1/5PPP/6K1 w - - 0 1",
        "6k1/8/8/8/6p1/6P1/5P1P/6K1 w - - 0 1", "7k/8/8/8/8/8/PPP5/K7 w - - 0 1", "4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1",
        "4k3/8/8/8/8/8/1PPP4/R3K3 w Q - 0 1"})
  {
    SCOPED_TRACE(fen);
    EXPECT_EQ(BlackDanger(FlipFEN(fen)), WhiteDanger(fen));
  }
}

// A White king on the first rank weighs the shelter and the storm of its own
// file and the two beside it; a rook-file king the three nearest the edge
// (the knight file in the middle). A White pawn on the second rank, or a
// Black one on the fourth, on any other file leaves the danger unchanged;
// on one of the three it changes it. The kings' files on the a-h mirror read
// the same records, so a mirrored position has the same danger; Black's
// danger is White's on the colour-flipped board.
TEST(KingShelter, AKingWeighsItsOwnFileAndTheTwoBeside)
{
  const char *watched[8] = {"abc", "abc", "bcd", "cde", "def", "efg", "fgh", "fgh"};
  auto rank = [](int man_file, char man) {
    std::string r;
    for (int f = 0; f < 8; f++)
      r += f == man_file ? man : '1';
    return r;
  };
  for (int k = 0; k < 8; k++)
  {
    // the Black king far off on the eighth rank, away from the files looked at
    const std::string kings = std::string(k < 4 ? "7k" : "k7") + "/8/8/8/";
    const std::string bare = kings + "8/8/8/" + rank(k, 'K') + " w - - 0 1";
    for (int p = 0; p < 8; p++)
    {
      const std::string shelter = kings + "8/8/" + rank(p, 'P') + "/" + rank(k, 'K') + " w - - 0 1";
      const std::string storm = kings + rank(p, 'p') + "/8/8/" + rank(k, 'K') + " w - - 0 1";
      const bool looked_at = std::string(watched[k]).find((char)('a' + p)) != std::string::npos;
      for (const std::string &fen : {shelter, storm})
      {
        SCOPED_TRACE(fen);
        EXPECT_EQ(WhiteDanger(fen) != WhiteDanger(bare), looked_at);
        EXPECT_EQ(BlackDanger(FlipFEN(fen)), WhiteDanger(fen));
        EXPECT_EQ(WhiteDanger(MirrorFilesFEN(fen)), WhiteDanger(fen));
      }
    }
  }
}

// ---- pawn structure

TEST(PawnEval, NoPawns)
{
  typePawnEval R = RecordOf("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_PAIR(R.SCORE, 0, 0);
  EXPECT_EQ(R.wPfile_count, 0);
  EXPECT_EQ(R.bPfile_count, 0);
  EXPECT_EQ(R.wDrawWeight, 36);
  EXPECT_EQ(R.bDrawWeight, 36);
  EXPECT_EQ(R.wPassedFiles, 0);
  EXPECT_EQ(R.bPassedFiles, 0);
  EXPECT_EQ(R.wPlight + R.wPdark + R.bPlight + R.bPdark, 0);
  // only the castling terms: (5, 0) for each right, White's minus Black's
  EXPECT_PAIR(RecordOf("r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1").SCORE, 10, 0);
  EXPECT_PAIR(RecordOf("r3k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1").SCORE, 5, 0);
  EXPECT_PAIR(RecordOf("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1").SCORE, 0, 0);
}

TEST(PawnEval, StartPositionRecord)
{
  typePawnEval R = RecordOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_PAIR(R.SCORE, 0, 0);
  EXPECT_EQ(R.wPfile_count, 8);
  EXPECT_EQ(R.bPfile_count, 8);
  EXPECT_EQ(R.wDrawWeight, 0);
  EXPECT_EQ(R.bDrawWeight, 0);
  EXPECT_EQ(R.wPlight, 6);
  EXPECT_EQ(R.wPdark, 6);
  EXPECT_EQ(R.bPlight, 6);
  EXPECT_EQ(R.bPdark, 6);
  EXPECT_EQ(R.wKdanger, (uint32)ScorePair(10, 0));
  EXPECT_EQ(R.bKdanger, (uint32)ScorePair(10, 0));
  EXPECT_EQ(R.wPassedFiles, 0);
  EXPECT_EQ(R.bPassedFiles, 0);
  EXPECT_EQ(R.PAWN_HASH, POS.DYN->PAWN_HASH);
}

TEST(PawnEval, ClosedPawnsFacingEachOther)
{
  // e2 against e7: both closed, neither passed nor a candidate
  typePawnEval R = RecordOf("k7/4p3/8/8/8/8/4P3/K7 w - - 0 1");
  EXPECT_EQ(R.wPassedFiles, 0);
  EXPECT_EQ(R.bPassedFiles, 0);
  // symmetric apart from the king distances, which are equal here too:
  // isolated closed (5, 8) for each, one island each
  EXPECT_PAIR(R.SCORE, 0, 0);
  // e3 is closed by the enemy pawn e7, e2 by its own pawn e3: doubled and
  // isolated closed, (2, 4) + (2, 4) + (5, 8) each; e7 isolated closed
  // (5, 8); one island each, every nearest king 24 away. Scored open, e3
  // would cost (25, 38).
  EXPECT_PAIR(RecordOf("k7/4p3/8/8/8/4P3/4P3/K7 w - - 0 1").SCORE, -9 - 9 + 5, -16 - 16 + 8);
}

TEST(PawnEval, DoubledIsolatedPawns)
{
  // e3 and e5 alone. Rear e3: closed, doubled and isolated: (2,4) + (2,4) +
  // (5,8) = (9,16). Front e5: open, doubled and isolated: (4,8) + (6,10) +
  // (15,20) = (25,38), then passed: (20,25) + outside (2,5), and the king
  // distances from e6: 24 * 4 - 30 * 2 = 36. One island: -3. The nearest
  // king distances are 24 for both kings.
  typePawnEval R = RecordOf("k7/8/8/4P3/8/4P3/8/K7 w - - 0 1");
  EXPECT_PAIR(R.SCORE, -9 - 25 + 22, -16 - 38 + 30 + 36 - 3);
  EXPECT_EQ(R.wPassedFiles, 1 << FE);
  EXPECT_EQ(R.wPfile_count, 1);
  EXPECT_EQ(R.bPfile_count, 0);
  EXPECT_EQ(R.wDrawWeight, 5 * 5);
  EXPECT_EQ(R.bDrawWeight, 36);
  EXPECT_EQ(R.wPdark, 3 + 5);  // e3 and e5 are dark
  EXPECT_EQ(R.wPlight, 0);
  // e3 alone is open and isolated (15, 20), passed but of rank 3, which has
  // no passed-pawn values and no king-distance term
  typePawnEval S = RecordOf("k7/8/8/8/8/4P3/8/K7 w - - 0 1");
  EXPECT_PAIR(S.SCORE, -15, -20 - 3);
}

TEST(PawnEval, PassedByExchangeAndItsCandidateTwin)
{
  // e5 against d6 and f6, defended by d4 and f4: two attackers, two
  // defenders, so e5 counts as passed: (20,25) + protected (5,10), not
  // outside, distances from e6 24 * 4 - 30 * 2; Black's d6 and f6 are
  // closed and isolated (5,8) each, f6 also leaves a gap (1,2); islands 1
  // against 2.
  typePawnEval P = RecordOf("k7/8/3p1p2/4P3/3P1P2/8/8/K7 w - - 0 1");
  EXPECT_EQ(P.wPassedFiles, 1 << FE);
  EXPECT_EQ(P.bPassedFiles, 0);
  EXPECT_PAIR(P.SCORE, 25 + 5 + 1 + 5, 35 + 36 - 3 + 8 + 2 + 8 + 6);
  EXPECT_EQ(P.wDrawWeight, 5 * 3);
  EXPECT_EQ(P.bDrawWeight, 4 * 6);
  // without d4 the two attackers outnumber the one defender: a candidate
  // (10, 12); d6 is now open and isolated (15, 20)
  typePawnEval C = RecordOf("k7/8/3p1p2/4P3/5P2/8/8/K7 w - - 0 1");
  EXPECT_EQ(C.wPassedFiles, 0);
  EXPECT_EQ(C.bPassedFiles, 0);
  EXPECT_PAIR(C.SCORE, 10 + 15 + 1 + 5, 12 - 3 + 20 + 2 + 8 + 6);
  EXPECT_EQ(C.wDrawWeight, 5 * 4);
  EXPECT_EQ(C.bDrawWeight, 4 * 5);
  EXPECT_EQ(C.wPdark, 3 + 5);
  EXPECT_EQ(C.bPdark, 3 + 3);
}

TEST(PawnEval, ConnectedPassedPawns)
{
  // d5: passed (20,25) + outside (2,5), distances from d6 18 * 4 - 30 * 2.
  // e6: passed (40,50) + protected (10,15) + outside (5,10) + connected to
  // d5: ConnectedPassedPawnValue[6] + [5] = (15,25); distances from e7
  // 24 * 6 - 36 * 3. One island -3; nearest kings 24 (White) and 18 (Black).
  typePawnEval R = RecordOf("k7/8/4P3/3P4/8/8/8/K7 w - - 0 1");
  EXPECT_PAIR(R.SCORE, 22 + 55 + 15, 30 + 75 + 25 + (72 - 60) + (144 - 108) - 3 + (18 - 24));
  EXPECT_EQ(R.wPassedFiles, (1 << FD) | (1 << FE));
  EXPECT_EQ(R.wPlight, 5 + 3);
  // the same pawns two files apart are not connected
  typePawnEval S = RecordOf("k7/8/5P2/3P4/8/8/8/K7 w - - 0 1");
  EXPECT_EQ(S.wPassedFiles, (1 << FD) | (1 << FF));
}

// The level square of e2 is e3 beside a neighbour on f3, e4 beside one on
// f4 (in front of e3), e5 for one on f5 or further. e2 is backward only when
// the Black pawn attacks that square: open (10, 15), closed (5, 5). A
// neighbour beside the pawn or behind it protects it: e3 is never backward
// with f3 or f2. Each row compares the neighbour with a reference one that
// leaves the pawn not backward.
TEST(PawnEval, BackwardPawnsByTheLevelSquare)
{
  const struct
  {
    const char *pawn, *neighbour, *black, *reference;
    bool closed;
    int open, end;  // the cost
  } cases[] = {
      {"e2", "f3", "d4", "f5", false, 10, 15},  // d4 attacks e3
      {"e2", "f4", "d5", "f3", false, 10, 15},  // d5 attacks e4
      {"e2", "f5", "d6", "f3", false, 10, 15},  // d6 attacks e5
      {"e2", "f6", "d6", "f4", false, 10, 15},  // the level square stays e5
      {"e2", "f4", "d4", "f5", false, 0, 0},    // d4 attacks e3, not e4
      {"e2", "f3", "d5", "f5", false, 0, 0},    // d5 attacks e4, not e3
      {"e2", "f4", "d6", "f3", false, 0, 0},    // d6 attacks e5, not e4
      {"e2", "f4", "d5", "f3", true, 5, 5},     // e7 closes the file
      {"e2", "f3", "d4", "f5", true, 5, 5},
      {"e3", "f4", "d5", "f3", false, 10, 15},  // f3 beside e3 protects it
      {"e3", "f4", "d5", "f2", false, 10, 15},  // and so does f2 behind it
  };
  for (const auto &c : cases)
  {
    const std::string fen = Structure(c.pawn, c.neighbour, c.black, c.closed);
    const std::string reference = Structure(c.pawn, c.reference, c.black, c.closed);
    SCOPED_TRACE(fen + "  against  " + reference);
    const uint32 with = RecordOf(fen).SCORE, without = RecordOf(reference).SCORE;
    EXPECT_PAIR(without - with, c.open, c.end);
  }
}

TEST(PawnEval, EdgePawnsDoNotWrap)
{
  // a5 against b6: the h3 pawn (a5 - 9 read without the board's edge) is no
  // defender, so a5 is a candidate and not passed
  EXPECT_EQ(RecordOf("k7/8/1p6/P7/8/7P/8/K7 w - - 0 1").wPassedFiles & (1 << FA), 0);
  // with a real defender on b4 it is passed
  EXPECT_NE(RecordOf("k7/8/1p6/P7/1P6/7P/8/K7 w - - 0 1").wPassedFiles & (1 << FA), 0);
  // h5 is passed whatever stands on a7 (h5 + 9)
  EXPECT_NE(RecordOf("1k6/p7/8/7P/8/8/8/K7 w - - 0 1").wPassedFiles & (1 << FH), 0);
  // a Black pawn on h4 does not block or attack a White pawn on a4 (a4 + 7)
  EXPECT_NE(RecordOf("k7/8/8/8/P6p/8/8/7K w - - 0 1").wPassedFiles & (1 << FA), 0);
  // the Black side: a7 (h5 + 9) is no defender of h5, so h5 against g4 is a
  // candidate, and with a real defender on g6 it is passed
  EXPECT_EQ(RecordOf("k7/p7/8/7p/6P1/8/8/K7 b - - 0 1").bPassedFiles & (1 << FH), 0);
  EXPECT_NE(RecordOf("k7/p7/6p1/7p/6P1/8/8/K7 b - - 0 1").bPassedFiles & (1 << FH), 0);
}

TEST(PawnEval, FilesMirroredGiveTheSameRecord)
{
  // Without castling rights the record does not depend on the board's
  // side: files a and h exchanged keep every value, with the square colours
  // and the passed files swapped. A test on square numbers that ran over
  // the board's edge would break this.
  for (const char *fen : VARIED)
  {
    const std::string plain = MirrorFilesFEN(MirrorFilesFEN(fen)), mirrored = MirrorFilesFEN(fen);
    SCOPED_TRACE(plain);
    const typePawnEval A = RecordOf(plain), B = RecordOf(mirrored);
    EXPECT_EQ(A.SCORE, B.SCORE);
    EXPECT_EQ(A.wKdanger, B.wKdanger);
    EXPECT_EQ(A.bKdanger, B.bKdanger);
    EXPECT_EQ(A.wPlight, B.wPdark);
    EXPECT_EQ(A.wPdark, B.wPlight);
    EXPECT_EQ(A.bPlight, B.bPdark);
    EXPECT_EQ(A.bPdark, B.bPlight);
    EXPECT_EQ(A.wPassedFiles, ReverseFiles(B.wPassedFiles));
    EXPECT_EQ(A.bPassedFiles, ReverseFiles(B.bPassedFiles));
    EXPECT_EQ(A.wPfile_count, B.wPfile_count);
    EXPECT_EQ(A.wDrawWeight, B.wDrawWeight);
    EXPECT_EQ(A.bDrawWeight, B.bDrawWeight);
  }
}

TEST(PawnEval, ColourFlipExchangesTheSides)
{
  for (const char *fen : VARIED)
  {
    SCOPED_TRACE(fen);
    const typePawnEval A = RecordOf(fen), B = RecordOf(FlipFEN(fen));
    EXPECT_EQ(B.SCORE, (uint32)(-(int32_t)A.SCORE));
    EXPECT_EQ(B.bKdanger, A.wKdanger);
    EXPECT_EQ(B.wKdanger, A.bKdanger);
    EXPECT_EQ(B.bPfile_count, A.wPfile_count);
    EXPECT_EQ(B.wPfile_count, A.bPfile_count);
    EXPECT_EQ(B.bPassedFiles, A.wPassedFiles);
    EXPECT_EQ(B.wPassedFiles, A.bPassedFiles);
    EXPECT_EQ(B.bDrawWeight, A.wDrawWeight);
    EXPECT_EQ(B.wDrawWeight, A.bDrawWeight);
    // mirroring the ranks also turns light squares dark
    EXPECT_EQ(B.bPdark, A.wPlight);
    EXPECT_EQ(B.bPlight, A.wPdark);
    EXPECT_EQ(B.wPdark, A.bPlight);
    EXPECT_EQ(B.wPlight, A.bPdark);
  }
}

// ---- the pawn hash

TEST(PawnHash, StoreScramblesTheKeyWithTheData)
{
  typePawnEval R = RecordOf(VARIED[3]);
  const uint64 key = POS.DYN->PAWN_HASH;
  EXPECT_EQ(R.PAWN_HASH, key);
  const typePawnEval *slot = PawnSlot(key);
  EXPECT_EQ(slot->PAWN_HASH, key ^ R.data[0] ^ R.data[1] ^ R.data[2]);
  EXPECT_TRUE(SameData(*slot, R));
  typePawnEval copy;
  EXPECT_TRUE(ReadPawnSlot(key, &copy));
  EXPECT_TRUE(SameData(copy, R));
  EXPECT_EQ(copy.PAWN_HASH, key);
}

TEST(PawnHash, TornOrForeignSlotReadsAsAMiss)
{
  // two positions whose records differ, stored into one slot in turn
  const typePawnEval A = RecordOf(VARIED[2]);
  const uint64 keyA = POS.DYN->PAWN_HASH;
  const typePawnEval B = RecordOf(VARIED[9]);
  const uint64 keyB = POS.DYN->PAWN_HASH;
  ASSERT_NE(keyA, keyB);
  for (int i = 0; i < 3; i++)
    ASSERT_NE(A.data[i], B.data[i]) << i;
  typePawnEval *slot = PawnSlot(keyA), copy;
  const typePawnEval whole = *PawnSlot(keyB);  // B's stored words

  // B's words in A's slot: a foreign record
  *slot = whole;
  EXPECT_FALSE(ReadPawnSlot(keyA, &copy));
  // torn: the key word and the first cut - 1 data words of one store, the
  // rest of another
  Read(VARIED[2]);
  typePawnEval mine;
  PawnEval(&POS, &mine);
  const typePawnEval stored = *slot;
  for (int cut = 1; cut <= 3; cut++)
  {
    *slot = stored;
    for (int i = cut - 1; i < 3; i++)
      slot->data[i] = whole.data[i];
    EXPECT_FALSE(ReadPawnSlot(keyA, &copy)) << cut;
    EXPECT_NE(Unscrambled(*slot), keyB) << cut;
  }
  // a cleared slot matches only the key 0
  std::memset(slot, 0, sizeof *slot);
  EXPECT_FALSE(ReadPawnSlot(keyA, &copy));
}

TEST(PawnHash, EvaluationRecomputesATornSlotAndTrustsAWholeOne)
{
  const char *fen = VARIED[2];
  Read(fen);
  const uint64 key = POS.DYN->PAWN_HASH;
  typePawnEval *slot = PawnSlot(key);
  auto evaluate = [&]() {
    EvalHashClear();
    Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
    return POS.DYN->Value;
  };
  PawnHashReset();
  const int fresh = evaluate();
  const typePawnEval good = *slot;
  EXPECT_EQ(Unscrambled(good), key);

  // a slot whose SCORE word changed after its key was made: recomputed
  typePawnEval torn = good;
  torn.SCORE += (uint32)ScorePair(100, 100);
  *slot = torn;
  EXPECT_EQ(evaluate(), fresh);
  EXPECT_EQ(std::memcmp(slot, &good, sizeof good), 0);  // and stored again

  // the record of another structure in this slot: recomputed
  typePawnEval other;
  Read(VARIED[9]);
  PawnEval(&POS, &other);
  Read(fen);
  *slot = *PawnSlot(other.PAWN_HASH);
  EXPECT_EQ(evaluate(), fresh);

  // a whole, self-consistent record is believed: the driver reads the slot
  typePawnEval forged = good;
  forged.SCORE += (uint32)ScorePair(100, 100);
  forged.PAWN_HASH = key ^ forged.data[0] ^ forged.data[1] ^ forged.data[2];
  *slot = forged;
  EXPECT_NE(evaluate(), fresh);
  PawnHashReset();
}

// Threads share the pawn hash without locks. With a single slot every store
// collides; a reader's copy is either the whole record of its own position
// or a miss, and every evaluation gives the position's own value.
TEST(PawnHash, SharedByThreadsWithEveryStoreInOneSlot)
{
  constexpr int THREADS = 3, POSITIONS = 4, ROUNDS = 3000;
  static typePOS records[THREADS][POSITIONS];
  static typeDYNAMIC plies[THREADS][POSITIONS][4];
  typePawnEval reference[POSITIONS];
  int value[POSITIONS];
  const char *fens[POSITIONS] = {VARIED[2], VARIED[3], VARIED[8], VARIED[9]};
  for (int i = 0; i < POSITIONS; i++)
  {
    Read(fens[i]);
    PawnEval(&POS, &reference[i]);
    EvalHashClear();
    Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
    value[i] = POS.DYN->Value;
    for (int t = 0; t < THREADS; t++)
    {
      CopyForThread(&records[t][i], POS, t, plies[t][i]);
    }
  }
  const int savedSize = PawnHashSize;
  PawnHashSize = 1;
  int wrong[THREADS] = {}, hits[THREADS] = {};
  auto work = [&](int t) {
    for (int round = 0; round < ROUNDS; round++)
    {
      const int i = (round + t) % POSITIONS;
      typePOS *P = &records[t][i];
      typePawnEval mine, copy;
      PawnEval(P, &mine);
      if (!SameData(mine, reference[i]) || mine.PAWN_HASH != P->DYN->PAWN_HASH)
        wrong[t]++;
      if (ReadPawnSlot(P->DYN->PAWN_HASH, &copy))
      {
        hits[t]++;
        if (!SameData(copy, reference[i]))
          wrong[t]++;
      }
      // the driver's own read, past the evaluation cache (which the
      // positions share only with themselves)
      EvalSlot(P->DYN->HASH).store(0, std::memory_order_relaxed);
      Eval(P, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
      if (P->DYN->Value != value[i])
        wrong[t]++;
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < THREADS; t++)
    helpers.emplace_back(work, t);
  work(0);
  for (auto &h : helpers)
    h.join();
  PawnHashSize = savedSize;
  PawnHashReset();
  for (int t = 0; t < THREADS; t++)
  {
    EXPECT_EQ(wrong[t], 0) << t;
    EXPECT_GT(hits[t], 0) << t;
  }
}

TEST(PawnHash, ResizedByTheOptionAndClearedByANewGame)
{
  EnsureTables();
  char resize[] = "setoption name PawnsHash value 4";
  ParseInput(ROOT_POSIZIONE0, resize);
  EXPECT_EQ(PawnHashSize, 4 * 32768);
  EXPECT_TRUE(TableIsZero());
  // the old alias resizes too (the sizing rule itself, a power of two of
  // megabytes, is the start-up's)
  char alias[] = "setoption name PawnsZobrist value 8";
  ParseInput(ROOT_POSIZIONE0, alias);
  EXPECT_EQ(PawnHashSize, 8 * 32768);

  // records stored now ...
  for (const char *fen : VARIED)
    RecordOf(fen);
  EXPECT_FALSE(TableIsZero());
  typePawnEval copy;
  EXPECT_TRUE(ReadPawnSlot(POS.DYN->PAWN_HASH, &copy));
  // ... are gone after "ucinewgame"
  char newgame[] = "ucinewgame";
  ParseInput(ROOT_POSIZIONE0, newgame);
  EXPECT_TRUE(TableIsZero());

  // and a resize loses them too
  for (const char *fen : VARIED)
    RecordOf(fen);
  char back[] = "setoption name PawnsHash value 2";
  ParseInput(ROOT_POSIZIONE0, back);
  EXPECT_EQ(PawnHashSize, 65536);
  EXPECT_TRUE(TableIsZero());
}
