// Material table: entries, the material-word index, the scale options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "material_value_steps.h"

namespace
{
// The material word of the men named in white and black (Q, R, N, P; L and D
// for a bishop on a light or a dark square), built from the per-code steps
// the board code adds as men appear.
uint32_t Word(const char *white, const char *black)
{
  uint32_t word = 0;
  for (int own = 0; own < 2; own++)
    for (const char *m = own ? black : white; *m; m++)
    {
      const char *codes = "PN?LDRQ";
      const int code = (int)(strchr(codes, *m) - codes) + 1 + 8 * own;
      word += MATERIAL_VALUE[code];
    }
  return word;
}

const typeMATERIAL &Entry(const char *white, const char *black)
{
  return MATERIAL[MaterialIndex(Word(white, black))];
}

// The material balance of the men named, White's view, worked from scratch
// by the rules of the table with the current scale settings: each kind's
// value at the phase knots 32, 24, 8 and 0 (its numerator over its scale),
// the bishop pair, two rooks, heavy pieces, the minor majority, rooks and
// knights by their own pawns; then blended between the two knots around
// the game phase, 3 per rook, 6 per queen, 1 per minor of both sides.
int Balance(const char *white, const char *black)
{
  struct Side
  {
    int P = 0, N = 0, L = 0, D = 0, R = 0, Q = 0;
  } side[2];
  for (int s = 0; s < 2; s++)
    for (const char *m = s ? black : white; *m; m++)
    {
      Side &x = side[s];
      int &count = *m == 'P' ? x.P : *m == 'N' ? x.N : *m == 'L' ? x.L : *m == 'D' ? x.D : *m == 'R' ? x.R : x.Q;
      count++;
    }
  const int64_t pawn[4] = {8000, 9000, 11000, 12500}, knight[4] = {79500, 84000, 96000, 106500},
                bishop[4] = {86800, 91450, 100750, 111600}, rook[4] = {202500, 225000, 275000, 305000},
                queen[4] = {760000, 831250, 973750, 1092500}, pair[4] = {1575, 1800, 2250, 2475};
  const int two_rooks[4] = {16, 20, 28, 32}, heavy[4] = {8, 10, 14, 16}, majority[4] = {20, 15, 10, 5},
            rook_pawns[4] = {5, 4, 2, 0}, knight_pawns[4] = {0, 2, 4, 5};
  int knot[4];
  for (int k = 0; k < 4; k++)
  {
    knot[k] = 0;
    for (int s = 0; s < 2; s++)
    {
      const Side &x = side[s], &y = side[1 - s];
      const int minors = x.N + x.L + x.D, other_minors = y.N + y.L + y.D;
      int v = x.P * (int)(pawn[k] / (int64_t)UCI_PawnScale) + x.N * (int)(knight[k] / (int64_t)UCI_KnightScale) +
              (x.L + x.D) * (int)(bishop[k] / (int64_t)UCI_BishopScale) +
              x.R * (int)(rook[k] / (int64_t)UCI_RookScale) + x.Q * (int)(queen[k] / (int64_t)UCI_QueenScale);
      if (x.L && x.D && UCI_BishopPairScale)
        v += (int)(pair[k] / (int64_t)UCI_BishopPairScale);
      if (x.R >= 2)
        v -= two_rooks[k];
      if (x.R + x.Q >= 2)
        v -= heavy[k];
      if (minors > other_minors)
        v += majority[k];
      v += -rook_pawns[k] * x.R * (x.P - 5) + knight_pawns[k] * x.N * (x.P - 5);
      knot[k] += s ? -v : v;
    }
  }
  int phase = 0;
  for (const Side &x : side)
    phase += 3 * x.R + 6 * x.Q + x.N + x.L + x.D;
  const int b32 = knot[0], b24 = knot[1], b8 = knot[2], b0 = knot[3];
  if (phase >= 24)
    return (b24 * (32 - phase) + b32 * (phase - 24)) / 8;
  if (phase >= 8)
    return (b8 * (24 - phase) + b24 * (phase - 8)) / 16;
  return (b0 * (8 - phase) + b8 * phase) / 8;
}

struct EntryCase
{
  const char *white, *black;
  int weight;  // the drawishness weight of the side the balance favours, out of 10
  int value, token, flags;
};

// Entries with the default scales. Value is the balance times the weight
// over 10. The token is 128 unless: one queen each, 112 + M (M the larger
// pawn count); one rook each, 96 + 2M; one bishop each, 48 + 4M on opposite
// colours, else 120 + 2M; one knight each, 128 + M; pawns only, 192 - 8M;
// one rook and one bishop each on opposite colours, 112 + M. The flags: bit
// 1 (0) when White (Black) has a piece, cleared for a lone minor with at
// most four pawns on either side; the endgame class in bits 2-4 (0x04
// queens, 0x08 rooks, 0x0c, 0x10 bishops on the same or opposite colours,
// with bits 5 and 6, 0x14 knights, 0x18 bishop against knight, 0x1c a
// single pawn); bit 5 (6) for White's (Black's) lone minor; bit 7 for
// bishop and knight against a bare king.
const EntryCase DefaultEntries[] = {
    {"", "", 10, 0, 192, 0x00},              // bare kings: pawns only, no pawn
    {"Q", "", 10, 1056, 128, 0x02},
    {"R", "", 10, 591, 128, 0x02},
    {"LN", "", 10, 680, 128, 0x82},          // bishop and knight mate
    {"", "DN", 10, -680, 128, 0x81},
    {"P", "", 10, 125, 184, 0x1c},           // 192 - 8
    {"", "P", 10, -125, 184, 0x1c},
    {"NN", "", 0, 0, 128, 0x02},             // two knights cannot mate
    {"NN", "P", 3, 159, 128, 0x02},          // ... but may against a pawn
    {"", "NN", 0, 0, 128, 0x01},
    {"P", "NN", 0, 0, 128, 0x01},            // Black is not given that chance
    {"PPP", "NN", 0, 0, 128, 0x01},
    {"L", "", 0, 0, 128, 0x20},              // a lone minor with few pawns:
    {"D", "PPPP", 10, -131, 128, 0x20},      //   no null move
    {"D", "PPPPP", 10, -254, 128, 0x22},     //   more pawns: null move again
    {"R", "L", 1, 23, 128, 0x42},
    {"R", "N", 2, 52, 128, 0x42},
    {"Q", "R", 7, 322, 128, 0x03},
    {"RP", "R", 8, 89, 98, 0x0b},            // 96 + 2
    {"LP", "D", 3, 36, 52, 0x70},            // opposite-coloured bishops, 48 + 4
    {"LP", "L", 3, 36, 122, 0x6c},           // same colour, 120 + 2
    {"PP", "L", 0, 0, 128, 0x40},
    {"PPP", "PP", 10, 125, 168, 0x00},       // 192 - 3 * 8
    {"QPP", "QP", 10, 105, 114, 0x07},       // 112 + 2
    {"RR", "Q", 1, 4, 128, 0x03},
    {"Q", "RR", 1, -4, 128, 0x03},
    {"NP", "N", 3, 37, 129, 0x74},           // knight against knight, 128 + 1
    {"LP", "N", 3, 45, 128, 0x78},           // bishop against knight
    {"RL", "RD", 2, 0, 112, 0x03},           // rooks and opposite bishops, 112 + 0
};

TEST(Material, EntriesWithDefaultScales)
{
  EnsureTables();
  for (const EntryCase &e : DefaultEntries)
  {
    SCOPED_TRACE(std::string(e.white) + " v " + e.black);
    const typeMATERIAL &m = Entry(e.white, e.black);
    EXPECT_EQ(e.weight * Balance(e.white, e.black) / 10, e.value) << "the row's working";
    EXPECT_EQ(m.Value, e.value);
    EXPECT_EQ(m.token, e.token);
    EXPECT_EQ(m.flags, e.flags);
  }
}

TEST(Material, StartPosition)
{
  EnsureTables();
  const char *army = "QRRLDNNPPPPPPPP";
  const uint32_t word = Word(army, army);
  EXPECT_EQ(word & 0xff, 32u);  // game phase
  EXPECT_EQ(MaterialIndex(word), 419903u);
  const typeMATERIAL &m = MATERIAL[419903];
  EXPECT_EQ(m.Value, 0);
  EXPECT_EQ(m.token, 128);
  EXPECT_EQ(m.flags, 0x03);
  // the overflow bit never reaches the index
  EXPECT_EQ(MaterialIndex(word | MATERIAL_OVERFLOW), 419903u);
  EXPECT_EQ(MaterialIndex(0xffffffffu), 0x7ffffu);
}

// Exchanging the colours negates Value, keeps the token and the endgame class
// and swaps the per-side flags, over the whole table; the one rule that is
// not mirrored (two knights without pawns against a bare king) is skipped.
TEST(Material, ColoursMirror)
{
  EnsureTables();
  const uint32_t radix[] = {2, 2, 3, 3, 2, 2, 2, 2, 3, 3, 9, 9};
  // counts: wQ bQ wR bR wBL wBD bBL bBD wN bN wP bP
  int n[12];
  for (uint32_t i = 0; i < MATERIAL_TABLE_SIZE; i++)
  {
    uint32_t rest = i;
    for (int k = 0; k < 12; k++)
    {
      n[k] = (int)(rest % radix[k]);
      rest /= radix[k];
    }
    const bool whiteKnightsOnly = n[0] + n[2] + n[4] + n[5] == 0 && n[8] == 2;
    const bool blackKnightsOnly = n[1] + n[3] + n[6] + n[7] == 0 && n[9] == 2;
    const bool whiteBare = n[0] + n[2] + n[4] + n[5] + n[8] == 0;
    const bool blackBare = n[1] + n[3] + n[6] + n[7] + n[9] == 0;
    if ((whiteKnightsOnly && blackBare && n[10] == 0 && n[11] > 0) ||
        (blackKnightsOnly && whiteBare && n[11] == 0 && n[10] > 0))
      continue;
    // swap the sides: pairs of counts, bishops side by side
    const int mirrored[12] = {n[1], n[0], n[3], n[2], n[6], n[7],
                              n[4], n[5], n[9], n[8], n[11], n[10]};
    uint32_t j = 0;
    for (int k = 11; k >= 0; k--)
      j = j * radix[k] + (uint32_t)mirrored[k];
    const typeMATERIAL &a = MATERIAL[i], &b = MATERIAL[j];
    const uint8_t f = a.flags;
    const uint8_t swapped = (uint8_t)((f & 0x9c) | ((f & 1) << 1) | ((f >> 1) & 1) |
                                      ((f & 0x20) << 1) | ((f & 0x40) >> 1));
    ASSERT_EQ(b.Value, -a.Value) << i;
    ASSERT_EQ(b.token, a.token) << i;
    ASSERT_EQ(b.flags, swapped) << i;
  }
}

// Restores the default scales and rebuilds after each test.
class MaterialScale : public ::testing::Test
{
protected:
  void SetUp() override { EnsureTables(); }
  void TearDown() override
  {
    SetDefaultScales();
    InitMaterialValue();
  }
};

struct ScaleCase
{
  uint64_t *scale;
  uint64_t setting;
  const char *white, *black;
  int before, after;
};

TEST_F(MaterialScale, EachScaleFeedsTheRebuild)
{
  std::vector<typeMATERIAL> defaults(MATERIAL, MATERIAL + MATERIAL_TABLE_SIZE);
  const ScaleCase cases[] = {
      // knight knots 530/560/640/710 and 159/168/192/213
      {&UCI_KnightScale, 150, "NPP", "PP", 341, 692},
      {&UCI_KnightScale, 500, "NPP", "PP", 341, 201},
      {&UCI_PawnScale, 50, "P", "", 125, 250},
      {&UCI_BishopScale, 155, "LPP", "PP", 361, 716},
      {&UCI_RookScale, 700, "R", "", 591, 422},
      {&UCI_QueenScale, 1500, "Q", "", 1056, 668},
      {&UCI_BishopPairScale, 150, "LD", "", 762, 724},
  };
  for (const ScaleCase &c : cases)
  {
    const uint64_t saved = *c.scale;
    EXPECT_EQ(Entry(c.white, c.black).Value, c.before) << c.white << " v " << c.black;
    EXPECT_EQ(Balance(c.white, c.black), c.before) << c.white << " v " << c.black << ": the row's working";
    *c.scale = c.setting;
    InitMaterialValue();
    EXPECT_EQ(Entry(c.white, c.black).Value, c.after) << c.white << " v " << c.black;
    EXPECT_EQ(Balance(c.white, c.black), c.after) << c.white << " v " << c.black << ": the row's working";
    // the mirrored material follows the same setting
    EXPECT_EQ(Entry(c.black, c.white).Value, -c.after) << c.black << " v " << c.white;
    *c.scale = saved;
    InitMaterialValue();
  }
  // back at the defaults the rebuild reproduces the table exactly
  EXPECT_EQ(memcmp(defaults.data(), MATERIAL, sizeof(MATERIAL)), 0);
}

TEST_F(MaterialScale, BishopPairScaleZeroDropsThePairBonus)
{
  UCI_BishopPairScale = 0;
  InitMaterialValue();
  // two bishops: 650/720 for the bishops, 10/5 for the minor majority, and
  // no pair bonus
  EXPECT_EQ(Entry("LD", "").Value, 708);
  EXPECT_EQ(Balance("LD", ""), 708);
  EXPECT_EQ(Entry("", "LD").Value, -708);
  // material without a pair is untouched
  EXPECT_EQ(Entry("L", "").Value, 0);
  EXPECT_EQ(Entry("R", "N").Value, 52);
  EXPECT_EQ(MATERIAL[419903].Value, 0);
}
}  // namespace
