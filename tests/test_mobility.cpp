// Attack maps: attacked squares, checking men, pins and discovered-check
// candidates.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "board_text.h"
#include "fixtures.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[2];

int CodeOf(char c, int s) { return PieceCodeOf(c, s); }

// Clears the board and the maps; the maps are filled with noise so that a
// field Mobility forgets to write shows up.
void ClearBoard()
{
  EnsureTables();
  std::memset(POS.sq, 0, sizeof POS.sq);
  std::memset(POS.bitboard, 0, sizeof POS.bitboard);
  POS.OccupiedBW = POS.OccupiedL90 = POS.OccupiedL45 = POS.OccupiedR45 = 0;
  std::memset(POS.XRAYw, 0xee, sizeof POS.XRAYw);
  std::memset(POS.XRAYb, 0xee, sizeof POS.XRAYb);
  std::memset(PLIES, 0xa5, sizeof PLIES);
  POS.DYN_ROOT = PLIES;
  POS.DYN = PLIES + 1;
  POS.wKsq = POS.bKsq = 0;
}

void Put(int code, int s)
{
  POS.sq[s] = (uint8)code;
  POS.bitboard[code] |= 1ULL << s;
  POS.bitboard[code < 8 ? wEnumOcc : bEnumOcc] |= 1ULL << s;
  POS.OccupiedBW |= 1ULL << s;
  POS.OccupiedL90 |= 1ULL << Left90[s];
  POS.OccupiedL45 |= 1ULL << Left45[s];
  POS.OccupiedR45 |= 1ULL << Right45[s];
  if (code == wEnumK)
    POS.wKsq = (uint8)s;
  if (code == bEnumK)
    POS.bKsq = (uint8)s;
}

// Sets up the men of a FEN piece field (rank 8 first) and maps the board.
typeDYNAMIC *Map(const char *placement)
{
  ClearBoard();
  int rank = 7, file = 0;
  for (const char *c = placement; *c; c++)
  {
    if (*c == '/')
      rank--, file = 0;
    else if (*c >= '1' && *c <= '8')
      file += *c - '0';
    else
    {
      int s = 8 * rank + file++;
      Put(CodeOf(*c, s), s);
    }
  }
  Mobility(&POS);
  return POS.DYN;
}

uint64 Bits(std::initializer_list<int> squares)
{
  uint64 b = 0;
  for (int s : squares)
    b |= 1ULL << s;
  return b;
}

// ---- slow reference: walks every ray square by square on the board array

struct Reference
{
  uint64 wAtt, bAtt, wKcheck, bKcheck, wXray, bXray;
  int XRAYw[64], XRAYb[64];
};

bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

const int ROOK_DIRS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int BISHOP_DIRS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int KNIGHT_JUMPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2},
                                {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

// squares attacked by the man on s, and the x-ray it has on the enemy king
uint64 SlowAttacks(int s, int &xrayMan)
{
  const int code = POS.sq[s], kind = code & 7, white = code < 8;
  const int f = FILE(s), r = RANK(s);
  const int enemyKing = white ? bEnumK : wEnumK;
  uint64 att = 0;
  xrayMan = -1;
  auto step = [&](int df, int dr) {
    if (OnBoard(f + df, r + dr))
      att |= 1ULL << (8 * (r + dr) + f + df);
  };
  auto ray = [&](int df, int dr) {
    int between = -1, men = 0;
    for (int ff = f + df, rr = r + dr; OnBoard(ff, rr); ff += df, rr += dr)
    {
      int t = 8 * rr + ff;
      if (men == 0)
        att |= 1ULL << t;
      if (!POS.sq[t])
        continue;
      if (POS.sq[t] == enemyKing)
      {
        if (men == 1)
          xrayMan = between;
        return;
      }
      if (++men == 1)
        between = t;
      else
        return;
    }
  };
  if (kind == wEnumP)
  {
    step(-1, white ? 1 : -1);
    step(1, white ? 1 : -1);
  }
  else if (kind == wEnumN)
    for (auto &j : KNIGHT_JUMPS)
      step(j[0], j[1]);
  else if (kind == wEnumK)
    for (int df = -1; df <= 1; df++)
      for (int dr = -1; dr <= 1; dr++)
        if (df || dr)
          step(df, dr);
  if (kind == wEnumBL || kind == wEnumBD || kind == wEnumQ)
    for (auto &d : BISHOP_DIRS)
      ray(d[0], d[1]);
  if (kind == wEnumR || kind == wEnumQ)
    for (auto &d : ROOK_DIRS)
      ray(d[0], d[1]);
  return att;
}

Reference SlowMaps()
{
  Reference ref = {};
  for (int s = 0; s < 64; s++)
  {
    if (!POS.sq[s])
      continue;
    const bool white = POS.sq[s] < 8;
    int xrayMan;
    uint64 att = SlowAttacks(s, xrayMan);
    (white ? ref.wAtt : ref.bAtt) |= att;
    if (att & (1ULL << (white ? POS.bKsq : POS.wKsq)))
      (white ? ref.bKcheck : ref.wKcheck) |= 1ULL << s;
    if (xrayMan >= 0)
    {
      (white ? ref.wXray : ref.bXray) |= 1ULL << xrayMan;
      (white ? ref.XRAYw : ref.XRAYb)[xrayMan] = s;
    }
  }
  return ref;
}

void ExpectMatchesReference(const char *what)
{
  SCOPED_TRACE(what);
  const typeDYNAMIC *d = POS.DYN;
  const Reference ref = SlowMaps();
  EXPECT_EQ(d->wAtt, ref.wAtt);
  EXPECT_EQ(d->bAtt, ref.bAtt);
  EXPECT_EQ(d->wKcheck, ref.wKcheck);
  EXPECT_EQ(d->bKcheck, ref.bKcheck);
  EXPECT_EQ(d->wXray, ref.wXray);
  EXPECT_EQ(d->bXray, ref.bXray);
  for (uint64 b = ref.wXray; b; BitClear(b))
    EXPECT_EQ(POS.XRAYw[BSF(b)], ref.XRAYw[BSF(b)]) << "square " << BSF(b);
  for (uint64 b = ref.bXray; b; BitClear(b))
    EXPECT_EQ(POS.XRAYb[BSF(b)], ref.XRAYb[BSF(b)]) << "square " << BSF(b);
}
}  // namespace

TEST(MobilityMaps, StartPosition)
{
  const typeDYNAMIC *d = Map("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  // ranks 2 and 3 plus b1-g1; nothing attacks the corners
  EXPECT_EQ(d->wAtt, 0xffff7eULL);
  EXPECT_EQ(d->bAtt, 0x7effff0000000000ULL);
  EXPECT_EQ(d->wKcheck, 0u);
  EXPECT_EQ(d->bKcheck, 0u);
  EXPECT_EQ(d->wXray, 0u);
  EXPECT_EQ(d->bXray, 0u);
}

TEST(MobilityMaps, SliderRayStopsOnFirstManOfEitherColour)
{
  // rook e1 between a White pawn on b1 and the White king on h1, blocked up
  // the file by a Black knight on e5
  const typeDYNAMIC *d = Map("4k3/8/8/4n3/8/8/8/1P2R2K");
  const uint64 rook = Bits({B1, C1, D1, F1, G1, H1, E2, E3, E4, E5});
  EXPECT_EQ(d->wAtt & rook, rook) << "own men count as defended";
  EXPECT_EQ(d->wAtt & FileArray[FE], Bits({E2, E3, E4, E5}));
  EXPECT_FALSE(d->wAtt & Bits({A1})) << "the ray passes through the pawn";
}

// One man of either colour between a slider and the enemy king is noted with
// the slider behind it; two men, a direct check or no shared line note
// nothing.
TEST(MobilityXray, SingleManBetweenSliderAndKing)
{
  struct Case
  {
    const char *board;
    uint64 wXray, bXray;
    int man, slider;  // the one x-ray expected, -1 for none
  } cases[] = {
      {"4k3/8/8/4n3/8/8/8/4R2K", Bits({E5}), 0, E5, E1},        // pinned knight
      {"4k3/8/8/4N3/8/8/8/4R2K", Bits({E5}), 0, E5, E1},        // discovered check
      {"4k3/8/4p3/4n3/8/8/8/4R2K", 0, 0, -1, -1},               // two Black men
      {"4k3/4p3/8/4N3/8/8/8/4R2K", 0, 0, -1, -1},               // one of each colour
      {"7k/8/8/8/3n4/8/1B6/K7", Bits({D4}), 0, D4, B2},          // bishop pin
      {"7k/8/8/8/3n4/8/1Q6/K7", Bits({D4}), 0, D4, B2},          // queen on a diagonal
      {"8/8/8/8/8/8/8/R2K3k", Bits({D1}), 0, D1, A1},            // own king in between
      {"4k3/8/8/8/q2B3K/8/8/8", 0, Bits({D4}), D4, A4},          // Black queen pins
      {"4k3/8/8/8/r2n3K/8/8/8", 0, Bits({D4}), D4, A4},          // Black discovered check
      {"k7/8/8/b7/8/2P5/8/4K3", 0, Bits({C3}), C3, A5},          // Black bishop pin
      {"K7/8/8/8/6k1/5p2/8/3Q4", Bits({F3}), 0, F3, D1},         // queen's file crosses d7
      {"3k4/8/3n4/8/3Q4/8/8/K7", Bits({D6}), 0, D6, D4},         // queen's diagonal crosses h8
      {"8/8/8/4k3/8/8/8/2B4K", 0, 0, -1, -1},                    // bishop off the king's lines
      {"8/8/8/8/3k4/8/8/Q6K", 0, 0, -1, -1},                     // direct check adds nothing
      {"4k3/8/8/8/8/8/8/4R2K", 0, 0, -1, -1},                    // direct rook check
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.board);
    const typeDYNAMIC *d = Map(c.board);
    EXPECT_EQ(d->wXray, c.wXray);
    EXPECT_EQ(d->bXray, c.bXray);
    if (c.man >= 0)
    {
      EXPECT_EQ((c.wXray ? POS.XRAYw : POS.XRAYb)[c.man], c.slider);
    }
  }
}

TEST(MobilityXray, PinnedKnightStopsTheRookAndGivesNoCheck)
{
  const typeDYNAMIC *d = Map("4k3/8/8/4n3/8/8/8/4R2K");
  EXPECT_TRUE(d->wAtt & Bits({E5}));
  EXPECT_FALSE(d->wAtt & Bits({E6, E7}));
  EXPECT_EQ(d->bKcheck, 0u);
}

// The checking men of each kind, both colours, double checks, and kings that
// touch (a position only a move can produce, which must count as check both
// ways so that the move is refused).
TEST(MobilityChecks, CheckingMenOfEveryKind)
{
  struct Case
  {
    const char *board;
    uint64 wKcheck, bKcheck;
  } cases[] = {
      {"8/6k1/7P/8/8/8/8/K7", 0, Bits({H6})},                   // White pawn
      {"8/8/P6k/8/8/8/8/K7", 0, 0},                             // a6 does not reach h6
      {"K7/8/8/8/k7/8/7P/8", 0, 0},                             // h2 does not reach a4
      {"7k/8/8/8/8/8/1p6/K7", Bits({B2}), 0},                   // Black pawn
      {"7k/8/8/8/8/K6p/8/8", 0, 0},                             // h3 does not reach a3
      {"7k/8/8/8/8/p7/8/7K", 0, 0},                             // a3 does not reach h1
      {"4k3/8/3N4/8/8/8/8/K7", 0, Bits({D6})},                  // knight
      {"4k3/8/8/1B6/8/8/8/K7", 0, Bits({B5})},                  // bishop
      {"4k3/8/8/8/8/8/8/K3R3", 0, Bits({E1})},                  // rook
      {"8/8/8/8/3k4/8/8/Q6K", 0, Bits({A1})},                   // queen
      {"8/8/8/8/3k4/8/1P6/Q6K", 0, 0},                          // queen blocked
      {"4k3/8/3N4/8/8/8/8/K3R3", 0, Bits({D6, E1})},            // double check
      {"k3r3/8/8/8/8/3n4/8/4K3", Bits({E8, D3}), 0},            // Black double check
      {"k7/8/8/8/8/8/6b1/7K", Bits({G2}), 0},                   // Black bishop
      {"k7/8/8/8/8/8/8/q6K", Bits({A1}), 0},                    // Black queen
      {"8/8/8/4k3/4K3/8/8/8", Bits({E5}), Bits({E4})},          // kings touch
      {"8/8/8/5k2/4K3/8/8/8", Bits({F5}), Bits({E4})},          // diagonally
      {"8/8/8/8/8/8/8/K1k5", 0, 0},                             // one square apart
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.board);
    const typeDYNAMIC *d = Map(c.board);
    EXPECT_EQ(d->wKcheck, c.wKcheck);
    EXPECT_EQ(d->bKcheck, c.bKcheck);
  }
}

TEST(MobilityChecks, PawnCapturesDoNotWrapAroundTheBoard)
{
  // pawns on the edge files attack one square each
  const typeDYNAMIC *d = Map("k7/8/P7/8/8/7p/8/7K");
  EXPECT_EQ(d->wAtt & ~AttK[H1], Bits({B7}));
  EXPECT_EQ(d->bAtt & ~AttK[A8], Bits({G2}));
}

// Every field against a square-by-square walk of the board, on game positions
// and on deterministic random boards of every density.
TEST(MobilityCrossCheck, AgreesWithSlowWalkOfTheBoard)
{
  const char *boards[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R",
      "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8",
      "4k3/8/8/q2B3K/8/8/8/4R3",
      "Q6q/1Q4q1/8/3kK3/8/8/1q4Q1/q6Q",
      "3r4/2B5/8/r2NK2q/8/2b5/4R3/b3k2b",
  };
  for (const char *b : boards)
  {
    Map(b);
    ExpectMatchesReference(b);
  }

  uint64 seed = 0x9e3779b97f4a7c15ULL;
  auto next = [&seed](int n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (int)((seed >> 33) % (uint64)n);
  };
  const int codes[] = {wEnumP, wEnumN, wEnumBL, wEnumR, wEnumQ,
                       bEnumP, bEnumN, bEnumBL, bEnumR, bEnumQ};
  for (int board = 0; board < 400; board++)
  {
    ClearBoard();
    int wK = next(64), bK;
    do
      bK = next(64);
    while (bK == wK);
    Put(wEnumK, wK);
    Put(bEnumK, bK);
    for (int men = next(30); men > 0; men--)
    {
      int s = next(64), code = codes[next(10)];
      if (POS.sq[s] || ((code & 7) == wEnumP && (s < A2 || s > H7)))
        continue;
      if ((code & 7) == wEnumBL && !((LIGHT >> s) & 1))
        code = code + 1;  // the dark-square bishop code
      Put(code, s);
    }
    Mobility(&POS);
    char name[32];
    std::snprintf(name, sizeof name, "random board %d", board);
    ExpectMatchesReference(name);
  }
}
