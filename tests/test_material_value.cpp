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

struct EntryCase
{
  const char *white, *black;
  int balance;  // the phase-blended balance, White's view
  int weight;   // the drawishness weight of the side the balance favours, out of 10
  int value, token, flags;
};

// Entries with the default scales. The balance is worked from the piece
// values at the phase knots 32 / 24 / 8 / 0 (pawn 80/90/110/125, knight
// 265/280/320/355, bishop 280/295/325/360, rook 405/450/550/610, queen
// 800/875/1025/1150, pair 35/40/50/55) and the knot terms (two rooks
// -16/-20/-28/-32, heavy pieces -8/-10/-14/-16, minor majority
// 20/15/10/5, rooks -5/-4/-2/0 and knights 0/2/4/5 per own pawn beyond
// five), then blended between the knots around the phase p (3 per rook, 6
// per queen, 1 per minor): (b0 (8 - p) + b8 p) / 8 below 8,
// (b8 (24 - p) + b24 (p - 8)) / 16 from 8 to 23. Value is the balance times
// the weight over 10; the weight is 10 unless a rule of the weight tables
// names the material. The token is 128 unless: one queen each, 112 + M (M
// the larger pawn count); one rook each, 96 + 2M; one bishop each, 48 + 4M on
// opposite colours, else 120 + 2M; one knight each, 128 + M; pawns only,
// 192 - 8M; one rook and one bishop each on opposite colours, 112 + M. The
// flags: bit 1 (0) when White (Black) has a piece, cleared for a lone minor
// with at most four pawns on either side; the endgame class in bits 2-4
// (0x04 queens, 0x08 rooks, 0x0c, 0x10 bishops on the same or opposite
// colours, with bits 5 and 6, 0x14 knights, 0x18 bishop against knight,
// 0x1c a single pawn); bit 5 (6) for White's (Black's) lone minor; bit 7 for
// bishop and knight against a bare king.
const EntryCase DefaultEntries[] = {
    // bare kings: pawns only, no pawn
    {"", "", 0, 10, 0, 192, 0x00},
    // knots 800/875/1025/1150, p 6: (1150 * 2 + 1025 * 6) / 8
    {"Q", "", 1056, 10, 1056, 128, 0x02},
    // 430/470/560/610 (rook + 25/20/10/0 for five pawns short), p 3: (610 * 5 + 560 * 3) / 8
    {"R", "", 591, 10, 591, 128, 0x02},
    // bishop and knight mate: 565/580/635/695 with the majority, p 2: (695 * 6 + 635 * 2) / 8
    {"LN", "", 680, 10, 680, 128, 0x82},
    {"", "DN", -680, 10, -680, 128, 0x81},
    // 192 - 8; p 0: the pawn's 125
    {"P", "", 125, 10, 125, 184, 0x1c},
    {"", "P", -125, 10, -125, 184, 0x1c},
    // two knights cannot mate: 550/555/610/665 (knights -0/-10/-20/-25 for
    // five pawns short, majority), p 2: (665 * 6 + 610 * 2) / 8; weight 0
    {"NN", "", 651, 0, 0, 128, 0x02},
    // ... but may against a pawn: 470/465/500/540, (540 * 6 + 500 * 2) / 8; weight 3
    {"NN", "P", 530, 3, 159, 128, 0x02},
    // Black's two knights without a pawn against no piece: weight 0 even
    // when White has pawns
    {"", "NN", -651, 0, 0, 128, 0x01},
    {"P", "NN", -530, 0, 0, 128, 0x01},
    // -310/-285/-280/-290, (-290 * 6 - 280 * 2) / 8
    {"PPP", "NN", -287, 0, 0, 128, 0x01},
    // a lone minor with few pawns, no null move: 300/310/335/365,
    // (365 * 7 + 335) / 8; one minor without a pawn, weight 0
    {"L", "", 361, 0, 0, 128, 0x20},
    // -20/-50/-105/-135, (-135 * 7 - 105) / 8; Black has two pawns or more, 10
    {"D", "PPPP", -131, 10, -131, 128, 0x20},
    // more pawns, null move again: -100/-140/-215/-260, (-260 * 7 - 215) / 8
    {"D", "PPPPP", -254, 10, -254, 128, 0x22},
    // 130/160/225/245, p 4: (245 * 4 + 225 * 4) / 8; a rook against a minor, 1
    {"R", "L", 235, 1, 23, 128, 0x42},
    // 145/185/250/275, (275 * 4 + 250 * 4) / 8; a rook against a knight, 2
    {"R", "N", 262, 2, 52, 128, 0x42},
    // 370/405/465/540, p 9: (465 * 15 + 405 * 1) / 16; a queen against a rook, 7
    {"Q", "R", 461, 7, 322, 128, 0x03},
    // 96 + 2; 75/86/108/125, p 6: (125 * 2 + 108 * 6) / 8; one pawn, rook against rook, 8
    {"RP", "R", 112, 8, 89, 98, 0x0b},
    // opposite-coloured bishops, 48 + 4; 80/90/110/125, p 2: (125 * 6 + 110 * 2) / 8;
    // one pawn, minor against minor, 3
    {"LP", "D", 121, 3, 36, 52, 0x70},
    // same colour, 120 + 2
    {"LP", "L", 121, 3, 36, 122, 0x6c},
    // -140/-130/-115/-115, (-115 * 7 - 115) / 8; Black's lone minor, 0
    {"PP", "L", -115, 0, 0, 128, 0x40},
    // 192 - 3 * 8
    {"PPP", "PP", 125, 10, 125, 168, 0x00},
    // 112 + 2; 80/90/110/125, p 12: (110 * 12 + 90 * 4) / 16
    {"QPP", "QP", 105, 10, 105, 114, 0x07},
    // 36/35/53/22, p 12: (53 * 12 + 35 * 4) / 16; two rooks against a queen, 1
    {"RR", "Q", 48, 1, 4, 128, 0x03},
    {"Q", "RR", -48, 1, -4, 128, 0x03},
    // knight against knight, 128 + 1; 80/92/114/130, (130 * 6 + 114 * 2) / 8;
    // one pawn, minor against minor, 3
    {"NP", "N", 126, 3, 37, 129, 0x74},
    // bishop against knight; 95/115/135/155, (155 * 6 + 135 * 2) / 8
    {"LP", "N", 150, 3, 45, 128, 0x78},
    // rooks and opposite bishops, 112 + 0; balance 0 is Black's: rook and
    // minor against rook and minor, 2
    {"RL", "RD", 0, 2, 0, 112, 0x03},
};

TEST(Material, EntriesWithDefaultScales)
{
  EnsureTables();
  for (const EntryCase &e : DefaultEntries)
  {
    SCOPED_TRACE(std::string(e.white) + " v " + e.black);
    const typeMATERIAL &m = Entry(e.white, e.black);
    EXPECT_EQ(e.weight * e.balance / 10, e.value) << "the row's working";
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

// Each scale setting divides its kind's numerators (the default value times
// the default scale) and the table is rebuilt from them.
TEST_F(MaterialScale, EachScaleFeedsTheRebuild)
{
  std::vector<typeMATERIAL> defaults(MATERIAL, MATERIAL + MATERIAL_TABLE_SIZE);
  const ScaleCase cases[] = {
      // knight 265/280/320/355 at 300; at 150 530/560/640/710, at 500
      // 159/168/192/213. NPP v PP at p 1: knots 285/289/318/345 -> 341;
      // 550/569/638/700 -> (700 * 7 + 638) / 8 = 692; 179/177/190/203 -> 201
      {&UCI_KnightScale, 150, "NPP", "PP", 341, 692},
      {&UCI_KnightScale, 500, "NPP", "PP", 341, 201},
      // pawn 80/90/110/125 at 100, doubled at 50; p 0 takes the last knot
      {&UCI_PawnScale, 50, "P", "", 125, 250},
      // bishop 280/295/325/360 at 310, 560/590/650/720 at 155; with the
      // majority 300/310/335/365 -> 361, 580/605/660/725 -> (725 * 7 + 660) / 8 = 716
      {&UCI_BishopScale, 155, "LPP", "PP", 361, 716},
      // rook 405/450/550/610 at 500, 289/321/392/435 at 700; with 25/20/10/0
      // for the missing pawns 430/470/560/610 -> 591, 314/341/402/435 ->
      // (435 * 5 + 402 * 3) / 8 = 422
      {&UCI_RookScale, 700, "R", "", 591, 422},
      // queen 800/875/1025/1150 at 950, 506/554/649/728 at 1500:
      // (728 * 2 + 649 * 6) / 8 = 668
      {&UCI_QueenScale, 1500, "Q", "", 1056, 668},
      // pair 35/40/50/55 at 45, 10/12/15/16 at 150; two bishops 560/590/650/720
      // and the majority 20/15/10/5: 615/645/710/780 -> (780 * 6 + 710 * 2) / 8 = 762,
      // 590/617/675/741 -> 724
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
  // (725 * 6 + 660 * 2) / 8 = 708
  EXPECT_EQ(Entry("LD", "").Value, 708);
  EXPECT_EQ(Entry("", "LD").Value, -708);
  // material without a pair is untouched
  EXPECT_EQ(Entry("L", "").Value, 0);
  EXPECT_EQ(Entry("R", "N").Value, 52);
  EXPECT_EQ(MATERIAL[419903].Value, 0);
}
}  // namespace
