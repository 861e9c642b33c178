// Position numbers of the exact-value databases, worked out by hand from the
// index rules: the king pair's number under the normalising symmetry, each
// man's square after it (pawns counted from rank 2), identical men combined,
// and the slots multiplied out in the order of the material's name. A
// one-to-one index is not enough: swapping two slots of equal size keeps it
// one-to-one and reads every position at another's place.
#include <gtest/gtest.h>

#include "frask_boards.h"
#include "frask_files.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

struct NumberCase
{
  const char *database;  // the material that serves the side to move
  const char *wK, *bK;
  bool wtm;
  std::vector<std::pair<char, const char *>> men;
  uint64 number;
};

// King pairs are numbered as the king-pair test pins them (other king a1:
// 0 to 32, b1: 33 to 90, ...); each line gives the symmetry, the pair (the
// mover's king first) and the squares after it.
const NumberCase CASES[] = {
    // no symmetry; kings d1/a1 are pair 1; Q h7 = 55, R e4 = 28:
    // 1 x 4096 + 55 x 64 + 28
    {"QR", "d1", "a1", true, {{'Q', "h7"}, {'R', "e4"}}, 7644},
    // Black to move reads "qr": the Black king f6 and the White king h8 are
    // mirrored in file and rank to c3/a1, pair 12; Q a2 -> h7 = 55,
    // R d5 -> e4 = 28: 12 x 4096 + 55 x 64 + 28
    {"qr", "h8", "f6", false, {{'Q', "a2"}, {'R', "d5"}}, 52700},
    // the other king on the diagonal (b2) and the mover's king above it (b4):
    // reflected in the diagonal, kings d2/b2, pair 212; Q f1 -> a6 = 40,
    // r c6 -> f3 = 21: 212 x 4096 + 40 x 64 + 21
    {"Qr", "b4", "b2", true, {{'Q', "f1"}, {'r', "c6"}}, 870933},
    // Black to move reads "Rq", the rook's slot first: kings e8/g6 go through
    // all three mirrors to a4/c2, pair 252; r a5 -> d8 = 59, Q h1 -> h1 = 7:
    // 252 x 4096 + 59 x 64 + 7
    {"Rq", "g6", "e8", false, {{'Q', "h1"}, {'r', "a5"}}, 1035975},
    // two knights are one slot of choose(64, 2) = 2016. Kings e2/g7: file
    // and rank mirrors give d7/b2, the other king on the diagonal and the
    // mover's above it, so also the reflection: g4/b2, pair 225;
    // N c3 -> f6 = 45, N h4 -> e1 = 4: choose(45, 2) + 4 = 994;
    // 225 x 2016 + 994
    {"NN", "e2", "g7", true, {{'N', "c3"}, {'N', "h4"}}, 454594},
    // Black to move reads "nn": kings c5/a8, rank mirror to c4/a1 and the
    // reflection to d3/a1, pair 13; N b1 -> h2 = 15, N f3 -> f6 = 45:
    // choose(45, 2) + 15 = 1005; 13 x 2016 + 1005
    {"nn", "a8", "c5", false, {{'N', "b1"}, {'N', "f3"}}, 27213},
    // slots Q, R, NN of 64, 64 and 2016: 8257536 positions a king pair;
    // the other king on the diagonal (c3) and the mover's above it (f7): reflected,
    // kings g6/c3, pair 372; Q b7 -> g2 = 14,
    // R h2 -> b8 = 57, N a5 -> e1 = 4, N e6 -> f5 = 37: choose(37, 2) + 4 = 670;
    // 372 x 8257536 + (14 x 64 + 57) x 2016 + 670
    {"QRNN", "f7", "c3", true, {{'Q', "b7"}, {'R', "h2"}, {'N', "a5"}, {'N', "e6"}}, 3073725310ULL},
    // Black to move reads "qrnn": kings h1/e4 file-mirrored to a1/d4, pair
    // 432; Q a6 -> h6 = 47, R c8 -> f8 = 61, N d2 -> e2 = 12,
    // N g5 -> b5 = 33: choose(33, 2) + 12 = 540;
    // 432 x 8257536 + (47 x 64 + 61) x 2016 + 540
    {"qrnn", "e4", "h1", false, {{'Q', "a6"}, {'R', "c8"}, {'N', "d2"}, {'N', "g5"}}, 3573443196ULL},
    // four slots of 64, the last two of equal size as well: kings b6/g3,
    // file mirror to g6/b3 and the reflection to f7/c2, pair 281;
    // Q a8 -> h8 = 63, R c1 -> a6 = 40, B e6 -> f4 = 29, N h6 -> f1 = 5:
    // 281 x 64^4 + ((63 x 64 + 40) x 64 + 29) x 64 + 5
    {"QRBN", "b6", "g3", true, {{'Q', "a8"}, {'R', "c1"}, {'B', "e6"}, {'N', "h6"}}, 4731078469ULL},
    // pawns: 1806 king pairs of 48 x 48 positions. The other king on files
    // a to d: no symmetry, kings g2/d6 pair 1308; P f5 = 37 - 8 = 29,
    // p b4 = 25 - 8 = 17 (the list has the Black pawn first):
    // 1308 x 2304 + 29 x 48 + 17
    {"Pp", "g2", "d6", true, {{'P', "f5"}, {'p', "b4"}}, 3015041},
    // the other king on g7: file mirror, kings f3/b7 pair 1428;
    // P a3 -> h3 = 23 - 8 = 15, p h4 -> a4 = 24 - 8 = 16
    {"Pp", "c3", "g7", true, {{'P', "a3"}, {'p', "h4"}}, 3290848},
    // Black to move: rank mirror, and the Black pawn fills the White pawn's
    // slot; kings f4/b6 -> f5/b3 pair 543; p e7 -> e2 = 12 - 8 = 4,
    // P d3 -> d6 = 43 - 8 = 35: 543 x 2304 + 4 x 48 + 35
    {"Pp", "b6", "f4", false, {{'P', "d3"}, {'p', "e7"}}, 1251299},
    // Black to move with the White king on h2: both mirrors, kings d8/h2 ->
    // e1/a7 pair 1353; p c4 -> f5 = 29, P g5 -> b4 = 17
    {"Pp", "h2", "d8", false, {{'P', "g5"}, {'p', "c4"}}, 3118721},
};

// The database and position number that the index computation gives.
bool NumberOf(const NumberCase &c, int *tb, uint64 *number)
{
  std::vector<PlacedMan> men = {{'K', SquareOf(c.wK)}, {'k', SquareOf(c.bK)}};
  for (const auto &[letter, square] : c.men)
    men.push_back({letter, SquareOf(square)});
  ReadInto(&POS, PLIES, FenOf(men, c.wtm));
  type_PiSq list = {};
  list.Blocked = BlockedCandidates(&POS);
  uint64 ind, twin;
  int rf;
  if (!BITBORDO_PQ(&POS, &list) || !tot_ind_ott(&list, tb, &ind, &twin, &rf))
    return false;
  *number = (uint64)rf * TABLE_TOTAL_BASES[*tb].PawnMult + ind;
  return true;
}
}  // namespace

TEST(FraskPositionNumbers, HandComputedNumbers)
{
  FreshLayer();
  TempTree tree;
  for (const char *name : {"QR", "qr", "Qr", "Rq", "NN", "nn", "QRNN", "qrnn", "QRBN", "Pp"})
    WriteEmptyDatabase(tree.root, name);
  RegisterFrom(tree.root);
  ASSERT_EQ(NUM_TOTAL_BASES, 10);
  for (const NumberCase &c : CASES)
  {
    SCOPED_TRACE(std::string(c.database) + " K" + c.wK + " k" + c.bK + (c.wtm ? " w" : " b"));
    int tb = -1;
    uint64 number = 0;
    ASSERT_TRUE(NumberOf(c, &tb, &number));
    EXPECT_EQ(tb, FraskTotal_scop(c.database));
    EXPECT_EQ(number, c.number);
  }
}
