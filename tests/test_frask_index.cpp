// Endgame databases: king-pair numbering, board symmetries, the probing list
// of a position and its index in a database, with position numbers worked
// out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_map>

#include "board_text.h"
#include "frask_boards.h"
#include "frask_files.h"

namespace
{
// ---- positions as the tests place them ----
struct Man
{
  int code;  // database code; a blocked pair stands on its White pawn's square
  int sq;
};
// up to four men, kept in place (the checks below make millions of these)
struct Men
{
  Man m[4];
  int n = 0;
  Men() = default;
  Men(std::initializer_list<Man> men)
  {
    for (const Man &x : men)
      push_back(x);
  }
  void push_back(const Man &x) { m[n++] = x; }
  const Man *begin() const { return m; }
  const Man *end() const { return m + n; }
  Man *begin() { return m; }
  Man *end() { return m + n; }
  size_t size() const { return (size_t)n; }
  const Man &operator[](size_t i) const { return m[i]; }
};
struct Placement
{
  int wK, bK, wtm;
  Men men;
};

bool IsPawnCode(int code) { return code == dbWP || code == dbBP || code == dbBlocked; }

int BoardCode(int code, int s)
{
  if (code == dbWB || code == dbBB)
    return ((DARK >> s) & 1) ? code + 1 : code;
  return code;
}

typePOS POS;

// The placement's database number, position number (king pair x positions
// per pair + piece index) and the position number of its diagonal twin.
bool IndexOf(const Placement &p, int *tb, uint64 *number, uint64 *twin)
{
  memset(POS.sq, 0, sizeof POS.sq);
  POS.OccupiedBW = SqSet[p.wK] | SqSet[p.bK];
  POS.sq[p.wK] = wEnumK;
  POS.sq[p.bK] = bEnumK;
  POS.wKsq = (uint8)p.wK;
  POS.bKsq = (uint8)p.bK;
  POS.wtm = (uint8)p.wtm;
  type_PiSq list = {};
  for (const Man &m : p.men)
  {
    if (m.code == dbBlocked)
    {
      POS.sq[m.sq] = wEnumP;
      POS.sq[m.sq + 8] = bEnumP;
      POS.OccupiedBW |= SqSet[m.sq + 8];
      list.Blocked |= SqSet[m.sq];
    }
    else
      POS.sq[m.sq] = (uint8)BoardCode(m.code, m.sq);
    POS.OccupiedBW |= SqSet[m.sq];
  }
  uint64 ind, dbl;
  int rf;
  if (!BITBORDO_PQ(&POS, &list) || !tot_ind_ott(&list, tb, &ind, &dbl, &rf))
    return false;
  const uint64 per_pair = TABLE_TOTAL_BASES[*tb].PawnMult;
  EXPECT_LT(ind, per_pair);
  *number = rf * per_pair + ind;
  *twin = dbl == ~0ULL ? ~0ULL : rf * per_pair + dbl;
  return true;
}


// the same position seen from the other side: ranks mirrored, colours and
// the side to move exchanged (a blocked pair's White pawn is the lower one)
Placement ColourTwin(const Placement &p)
{
  Placement t{RankMirror(p.bK), RankMirror(p.wK), !p.wtm, {}};
  for (const Man &m : p.men)
    t.men.push_back(m.code == dbBlocked ? Man{dbBlocked, RankMirror(m.sq) - 8} : Man{m.code ^ 8, RankMirror(m.sq)});
  return t;
}

// Every image of the position under the symmetries its material allows
// (all eight without pawns, the file mirror with them), each also as its
// colour twin.
struct ImageSet
{
  Placement p[16];
  int n = 0;
  void push_back(const Placement &q) { p[n++] = q; }
  const Placement *begin() const { return p; }
  const Placement *end() const { return p + n; }
};

ImageSet Images(const Placement &p)
{
  const bool pawns = std::any_of(p.men.begin(), p.men.end(), [](const Man &m) { return IsPawnCode(m.code); });
  ImageSet images;
  for (int k = 0; k < 8; k++)
  {
    if (pawns && k != 0 && k != 4)
      continue;
    Placement q{BoardSymmetry(k, p.wK), BoardSymmetry(k, p.bK), p.wtm, {}};
    for (const Man &m : p.men)
      q.men.push_back({m.code, BoardSymmetry(k, m.sq)});
    images.push_back(q);
    images.push_back(ColourTwin(q));
  }
  return images;
}

uint64 Pack(Placement p)
{
  for (int i = 1; i < p.men.n; i++)  // by square
    for (int j = i; j > 0 && p.men.m[j - 1].sq > p.men.m[j].sq; j--)
      std::swap(p.men.m[j - 1], p.men.m[j]);
  uint64 key = (uint64)p.wtm | (uint64)p.wK << 1 | (uint64)p.bK << 7;
  for (size_t i = 0; i < p.men.size(); i++)
    key |= (uint64)(p.men[i].code | p.men[i].sq << 4) << (13 + 10 * i);
  return key;
}

// one name for the whole class of positions that are symmetries of each other
uint64 Canonical(const Placement &p)
{
  uint64 best = ~0ULL;
  for (const Placement &q : Images(p))
    best = std::min(best, Pack(q));
  return best;
}

// Symmetric positions share database and position number (with both kings
// on the diagonal, the number may be the diagonal twin's); positions of two
// classes never share one. With all_images the images are probed as well;
// otherwise the classes are only compared among the positions given.
void CheckIndexProperty(const std::vector<Placement> &positions, bool all_images)
{
  std::unordered_map<uint64, uint64> class_of;  // database and number -> class
  std::unordered_map<uint64, std::pair<uint64, uint64>> numbers_of;
  auto enter = [&](const Placement &p, uint64 canonical) {
    int tb;
    uint64 number, twin;
    if (!IndexOf(p, &tb, &number, &twin))
    {
      ADD_FAILURE() << "no index for " << Pack(p);
      return false;
    }
    const uint64 key = (uint64)tb << 40 | number;
    auto at = class_of.emplace(key, canonical);
    if (at.first->second != canonical)
    {
      ADD_FAILURE() << "positions " << Pack(p) << " and class " << at.first->second << " share an index";
      return false;
    }
    auto seen = numbers_of.emplace(canonical, std::make_pair(key, twin == ~0ULL ? key : (uint64)tb << 40 | twin));
    const auto &first = seen.first->second;
    if (key != first.first && key != first.second)
    {
      ADD_FAILURE() << "symmetric positions " << Pack(p) << " get different indices";
      return false;
    }
    return true;
  };
  for (const Placement &p : positions)
  {
    const uint64 canonical = Canonical(p);
    if (!enter(p, canonical))
      return;
    if (all_images)
      for (const Placement &q : Images(p))
        if (!enter(q, canonical))
          return;
  }
}

bool Touch(int a, int b) { return abs((a & 7) - (b & 7)) <= 1 && abs((a >> 3) - (b >> 3)) <= 1; }

// the squares a unit may stand on, and those it covers
bool FitsUnit(int code, int s)
{
  if (code == dbBlocked)
    return s >= 8 && s < 48;
  if (code == dbWP || code == dbBP)
    return s >= 8 && s < 56;
  return true;
}
uint64 Covers(int code, int s) { return SqSet[s] | (code == dbBlocked ? SqSet[s + 8] : 0); }

// every position of one unit besides the kings, both sides to move
std::vector<Placement> AllWithOne(int code)
{
  std::vector<Placement> all;
  for (int wK = 0; wK < 64; wK++)
    for (int bK = 0; bK < 64; bK++)
      if (wK != bK && !Touch(wK, bK))
        for (int s = 0; s < 64; s++)
          if (FitsUnit(code, s) && !(Covers(code, s) & (SqSet[wK] | SqSet[bK])))
            for (int wtm = 0; wtm < 2; wtm++)
              all.push_back({wK, bK, wtm, {{code, s}}});
  return all;
}

uint32 SEED;
int Random(int n)
{
  SEED = SEED * 1103515245u + 12345u;
  return (int)((SEED >> 8) % (uint32)n);
}

// random positions of the material (a list of database codes)
std::vector<Placement> Sample(const std::vector<int> &codes, int count)
{
  std::vector<Placement> sample;
  while ((int)sample.size() < count)
  {
    Placement p{Random(64), Random(64), Random(2), {}};
    if (p.wK == p.bK || Touch(p.wK, p.bK))
      continue;
    uint64 used = SqSet[p.wK] | SqSet[p.bK];
    bool ok = true;
    for (int code : codes)
    {
      const int s = Random(64);
      ok = ok && FitsUnit(code, s) && !(Covers(code, s) & used);
      if (!ok)
        break;
      used |= Covers(code, s);
      p.men.push_back({code, s});
    }
    if (ok)
      sample.push_back(p);
  }
  return sample;
}

void RegisterAll(const TempTree &tree, const std::vector<std::string> &names)
{
  for (const std::string &name : names)
    WriteEmptyDatabase(tree.root, name);
  Printed([&] {
    for (const std::string &name : names)
      EXPECT_EQ(FraskTotal_registro(name.c_str(), tree.root.c_str()), 1) << name;
  });
}
}  // namespace

TEST(FraskIndex, KingPairNumbering)
{
  FreshLayer();
  auto normal = [](const char *k1, const char *k2) { return RE_normale[Square(k1) * 64 + Square(k2)]; };
  auto pawn = [](const char *k1, const char *k2) { return RE_pedone[Square(k1) * 64 + Square(k2)]; };
  EXPECT_EQ(normal("c1", "a1"), 0);
  EXPECT_EQ(normal("d1", "a1"), 1);
  EXPECT_EQ(normal("h8", "d4"), 461);
  EXPECT_EQ(normal("b2", "a1"), -1);  // touching
  EXPECT_EQ(normal("a3", "b2"), -1);  // K2 on the diagonal, K1 above it
  EXPECT_EQ(normal("a1", "e1"), -1);  // K2 outside the triangle
  EXPECT_EQ(pawn("c1", "a1"), 0);
  EXPECT_EQ(pawn("h8", "d8"), 1805);
  EXPECT_EQ(pawn("a1", "e4"), -1);
  int normal_pairs = 0, pawn_pairs = 0;
  for (int pair = 0; pair < 4096; pair++)
  {
    if (RE_normale[pair] >= 0)
    {
      EXPECT_EQ(inverso_normale_re[RE_normale[pair]], pair);
      normal_pairs++;
    }
    if (RE_pedone[pair] >= 0)
    {
      EXPECT_EQ(inverso_pedone_re[RE_pedone[pair]], pair);
      pawn_pairs++;
    }
  }
  EXPECT_EQ(normal_pairs, 462);
  EXPECT_EQ(pawn_pairs, 1806);
  // the normalising symmetry brings every possible pair into the numbering
  for (int r = 0; r < 64; r++)
    for (int c = 0; c < 64; c++)
      if (r != c && !Touch(r, c))
      {
        const int s = oLANC[r][c];
        ASSERT_GE(RE_normale[lanc_norm[s][r] * 64 + lanc_norm[s][c]], 0) << r << " " << c;
      }
  EXPECT_EQ(col_scamb[dbWQ], dbBQ);
  EXPECT_EQ(col_scamb[dbBP], dbWP);
  EXPECT_EQ(col_scamb[dbBlocked], dbBlocked);
  EXPECT_EQ(col_scamb[dbEmpty], dbEmpty);
}

TEST(FraskIndex, IdenticalMenNumbering)
{
  FreshLayer();
  EXPECT_EQ(STESSO2[5][2], STESSO2[2][5]);
  EXPECT_EQ(STESSO2[5][2], 10 + 2);
  EXPECT_EQ(STESSO3[7][3][5], 35 + 10 + 3);
  EXPECT_EQ(STESSO3[3][7][5], STESSO3[5][3][7]);
  for (int i = 0; i < 2016; i++)
  {
    const int a = Sq2Normal[i] % 64, b = Sq2Normal[i] / 64;
    ASSERT_GT(a, b);
    ASSERT_EQ(STESSO2[a][b], i);
  }
  for (int i = 0; i < 41664; i++)
  {
    const uint32 v = quad_tre_normale[i];
    ASSERT_EQ(STESSO3[v % 64][v / 64 % 64][v / 4096], i);
  }
  EXPECT_EQ(STESSO4, nullptr);  // the start-up does not build the four-man tables

  Printed([] { InitTotalBaseUtility(1); });
  ASSERT_NE(STESSO4, nullptr);
  EXPECT_EQ(STESSO4[9][3][60][1], 487635 + 84 + 3 + 1);  // choose(60, 4) + choose(9, 3) + choose(3, 2) + 1
  for (uint32 *table : {quad_quat_normale, quad_quat_pedone, quad_quat_blocked})
    for (int i : {0, 1, 91389})
    {
      const uint32 v = table[i];
      ASSERT_EQ(STESSO4[v % 64][v / 64 % 64][v / 4096 % 64][v / 262144], i);
    }
  EXPECT_EQ(quad_quat_normale[635375], 63u + 64 * 62 + 4096 * 61 + 262144 * 60);
  EXPECT_EQ(quad_quat_pedone[194579], 47u + 64 * 46 + 4096 * 45 + 262144 * 44);
  FreshLayer();  // releases them again
  EXPECT_EQ(STESSO4, nullptr);
}

TEST(FraskIndex, ProbingList)
{
  FreshLayer();
  static typeDYNAMIC plies[MAX_PLY_STACK];
  typePOS P;
  auto list = [&](const char *fen, uint64 blocked, type_PiSq *L) {
    ReadInto(&P, plies, fen);
    *L = type_PiSq{};
    L->Blocked = blocked;
    return BITBORDO_PQ(&P, L);
  };
  type_PiSq L;
  // lowest square first; both bishop codes become one
  ASSERT_EQ(list("4k3/8/8/8/8/8/1B6/4K1b1 b - - 0 1", 0, &L), 1);
  EXPECT_EQ(L.n, 2u);
  EXPECT_EQ(L.pi[0], dbBB);
  EXPECT_EQ(L.sq[0], Square("g1"));
  EXPECT_EQ(L.pi[1], dbWB);
  EXPECT_EQ(L.sq[1], Square("b2"));
  EXPECT_EQ(L.wK, Square("e1"));
  EXPECT_EQ(L.bK, Square("e8"));
  EXPECT_EQ(L.wtm, 0);
  EXPECT_EQ(L.pedone, 0);
  // five men besides the kings do not fit
  EXPECT_EQ(list("4k3/8/8/8/8/8/PPPPP3/4K3 w - - 0 1", 0, &L), 0);
  EXPECT_EQ(L.n, 4u);
  // a blocked pair is one unit only when its White pawn is in Blocked
  const char *five = "4k3/8/8/8/8/p7/PPPP4/4K3 w - - 0 1";
  EXPECT_EQ(list(five, 0, &L), 0);
  ASSERT_EQ(list(five, SqSet[Square("a2")], &L), 1);
  EXPECT_EQ(L.n, 4u);
  EXPECT_EQ(L.pi[0], dbBlocked);
  EXPECT_EQ(L.sq[0], Square("a2"));
  EXPECT_EQ(L.pi[1], dbWP);
  EXPECT_EQ(L.pedone, 1);
}

TEST(FraskIndex, BlockedCandidates)
{
  FreshLayer();
  static typeDYNAMIC plies[MAX_PLY_STACK];
  typePOS P;
  auto candidates = [&](const char *fen) { return BlockedCandidates(ReadInto(&P, plies, fen)); };
  // in a row of adjacent blocked files, the first and the third pair
  EXPECT_EQ(candidates("4k3/8/8/8/8/ppp5/PPP5/4K3 w - - 0 1"), SqSet[Square("a2")] | SqSet[Square("c2")]);
  EXPECT_EQ(candidates("4k3/8/8/8/8/p1p5/P1P5/4K3 w - - 0 1"), SqSet[Square("a2")] | SqSet[Square("c2")]);
  EXPECT_EQ(candidates("4k3/8/8/8/pppp4/PPPP4/8/4K3 w - - 0 1"), SqSet[Square("a3")] | SqSet[Square("c3")]);
  EXPECT_EQ(candidates("4k3/8/8/8/p7/8/P7/4K3 w - - 0 1"), 0u);  // not directly in front
  EXPECT_EQ(candidates("4k3/8/8/8/8/7p/P6P/4K3 w - - 0 1"), SqSet[Square("h2")]);
}

TEST(FraskIndex, PawnAndBlockedPairValues)
{
  FreshLayer();
  TempTree tree;
  RegisterAll(tree, {"P", "p", "Z"});
  auto piece_index = [](Placement p) {
    int tb;
    uint64 number, twin;
    EXPECT_TRUE(IndexOf(p, &tb, &number, &twin));
    return number % TABLE_TOTAL_BASES[tb].PawnMult;
  };
  const int e1 = Square("e1"), c8 = Square("c8"), b5 = Square("b5");
  EXPECT_EQ(piece_index({e1, c8, 1, {{dbWP, Square("a2")}}}), 0u);
  EXPECT_EQ(piece_index({e1, c8, 1, {{dbWP, Square("h7")}}}), 47u);
  EXPECT_EQ(piece_index({e1, c8, 1, {{dbBlocked, Square("h6")}}}), 39u);
  EXPECT_EQ(piece_index({e1, c8, 1, {{dbBlocked, Square("a2")}}}), 0u);
  // Black to move with pawns: the ranks are mirrored too (White king on
  // files a to d, so no file mirror), the pair one rank further down
  EXPECT_EQ(piece_index({Square("c1"), Square("e8"), 0, {{dbWP, Square("a2")}}}), 40u);
  EXPECT_EQ(piece_index({Square("c1"), Square("e8"), 0, {{dbBlocked, Square("a2")}}}), 32u);
  EXPECT_EQ(piece_index({Square("c1"), Square("e8"), 0, {{dbBlocked, Square("h6")}}}), 7u);

  // without pawns Black to move swaps the codes but not the board
  RegisterAll(tree, {"q"});
  type_PiSq L = {};
  L.pi[0] = dbWQ;
  L.sq[0] = (uint8)b5;
  L.n = 1;
  L.wK = (uint8)e1;
  L.bK = (uint8)c8;
  L.wtm = 0;
  int tb, rf;
  uint64 ind;
  ASSERT_EQ(tot_ind_ott(&L, &tb, &ind, nullptr, &rf), 1);
  EXPECT_EQ(tb, FraskTotal_scop("q"));
  EXPECT_EQ(L.pi[0], dbBQ);
  EXPECT_EQ(L.sq[0], b5);
  // kings side by side have no index
  L.pi[0] = dbWQ;
  L.bK = (uint8)Square("d2");
  EXPECT_EQ(tot_ind_ott(&L, &tb, &ind, nullptr, &rf), 0);
}

TEST(FraskIndex, SymmetricPositionsShareTheirIndexAndNoOthersDo)
{
  FreshLayer();
  TempTree tree;
  RegisterAll(tree, {"Q", "q", "P", "p", "Z", "Qr", "Rq", "NN", "nn", "PP", "pp", "Pp", "Zb", "BZ", "BBB", "bbb",
                     "NNNN", "nnnn", "QRNN", "qrnn", "RZn", "NZr"});
  SEED = 14;
  // every position of one unit
  for (int code : {dbWQ, dbWP, dbBlocked})
  {
    SCOPED_TRACE(code);
    const std::vector<Placement> all = AllWithOne(code);
    CheckIndexProperty(all, false);
    std::vector<Placement> some;
    for (size_t i = 0; i < all.size(); i += 37)
      some.push_back(all[i]);
    CheckIndexProperty(some, true);
  }
  // random positions of larger materials, with all their images
  const std::vector<std::vector<int>> materials = {
      {dbWQ, dbBR}, {dbWN, dbWN}, {dbWP, dbWP}, {dbWP, dbBP}, {dbBlocked, dbBB}, {dbWB, dbWB, dbWB},
      {dbWN, dbWN, dbWN, dbWN}, {dbWQ, dbWR, dbWN, dbWN}, {dbWR, dbBlocked, dbBN}};
  for (const std::vector<int> &codes : materials)
  {
    SCOPED_TRACE(codes.size());
    CheckIndexProperty(Sample(codes, 3000), true);
  }
}

namespace
{
// Position numbers of the exact-value databases, worked out by hand from the
// index rules: the king pair's number under the normalising symmetry, each
// man's square after it (pawns counted from rank 2), identical men combined,
// and the slots multiplied out in the order of the material's name. A
// one-to-one index is not enough: swapping two slots of equal size keeps it
// one-to-one and reads every position at another's place.
typePOS NUMBERED;
typeDYNAMIC NUMBERED_PLIES[MAX_PLY_STACK];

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
  std::vector<PlacedMan> men = {{'K', Square(c.wK)}, {'k', Square(c.bK)}};
  for (const auto &[letter, square] : c.men)
    men.push_back({letter, Square(square)});
  ReadInto(&NUMBERED, NUMBERED_PLIES, FenOf(men, c.wtm));
  type_PiSq list = {};
  list.Blocked = BlockedCandidates(&NUMBERED);
  uint64 ind, twin;
  int rf;
  if (!BITBORDO_PQ(&NUMBERED, &list) || !tot_ind_ott(&list, tb, &ind, &twin, &rf))
    return false;
  *number = (uint64)rf * TABLE_TOTAL_BASES[*tb].PawnMult + ind;
  return true;
}
}  // namespace

TEST(FraskIndex, HandComputedNumbers)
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
