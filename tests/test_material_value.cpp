// Material table: entries, the material-word index, the scale options.
#include <gtest/gtest.h>

#include <cstring>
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

struct EntryCase
{
  const char *white, *black;
  int value, token, flags;
};

// Entries with the default scales.
const EntryCase DefaultEntries[] = {
    {"", "", 0, 192, 0x00},              // bare kings
    {"Q", "", 1056, 128, 0x02},
    {"R", "", 591, 128, 0x02},
    {"LN", "", 680, 128, 0x82},          // bishop and knight mate
    {"", "DN", -680, 128, 0x81},
    {"P", "", 125, 184, 0x1c},
    {"", "P", -125, 184, 0x1c},
    {"NN", "", 0, 128, 0x02},            // two knights cannot mate
    {"NN", "P", 159, 128, 0x02},         // ... but may against a pawn
    {"", "NN", 0, 128, 0x01},
    {"P", "NN", 0, 128, 0x01},           // Black is not given that chance
    {"PPP", "NN", 0, 128, 0x01},
    {"L", "", 0, 128, 0x20},             // a lone minor with few pawns:
    {"D", "PPPP", -131, 128, 0x20},         //   no null move
    {"D", "PPPPP", -254, 128, 0x22},        //   more pawns: null move again
    {"R", "L", 23, 128, 0x42},
    {"R", "N", 52, 128, 0x42},
    {"Q", "R", 322, 128, 0x03},
    {"RP", "R", 89, 98, 0x0b},
    {"LP", "D", 36, 52, 0x70},           // opposite-coloured bishops
    {"LP", "L", 36, 122, 0x6c},          // same colour
    {"PP", "L", 0, 128, 0x40},
    {"PPP", "PP", 125, 168, 0x00},
    {"QPP", "QP", 105, 114, 0x07},
    {"RR", "Q", 4, 128, 0x03},
    {"Q", "RR", -4, 128, 0x03},
    {"NP", "N", 37, 129, 0x74},           // knight against knight
    {"LP", "N", 45, 128, 0x78},           // bishop against knight
    {"RL", "RD", 0, 112, 0x03},          // rooks and opposite bishops
};

TEST(Material, EntriesWithDefaultScales)
{
  EnsureTables();
  for (const EntryCase &e : DefaultEntries)
  {
    const typeMATERIAL &m = Entry(e.white, e.black);
    EXPECT_EQ(m.Value, e.value) << e.white << " v " << e.black;
    EXPECT_EQ(m.token, e.token) << e.white << " v " << e.black;
    EXPECT_EQ(m.flags, e.flags) << e.white << " v " << e.black;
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
    *c.scale = c.setting;
    InitMaterialValue();
    EXPECT_EQ(Entry(c.white, c.black).Value, c.after) << c.white << " v " << c.black;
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
  EXPECT_EQ(Entry("", "LD").Value, -708);
  // material without a pair is untouched
  EXPECT_EQ(Entry("L", "").Value, 0);
  EXPECT_EQ(Entry("R", "N").Value, 52);
  EXPECT_EQ(MATERIAL[419903].Value, 0);
}
}  // namespace
