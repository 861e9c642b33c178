// The win/draw/loss probe end to end on materials with pawns, with a bishop
// and with a blocked pawn pair: tables whose every position holds its own
// value, probed from random positions of either side to move, must give the
// value stored at the index that the table rules give the position. The
// rules are written out here on their own: the pawn symmetries (a rank
// mirror for Black to move, a file mirror for the other king on files e to
// h), the Black pawns numbered from rank 7 down, a blocked pair one rank
// further down for Black to move, and the eight symmetries without pawns.
#include <gtest/gtest.h>

#include <random>

#include "frask_boards.h"
#include "frask_files.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

// 'Z' stands for a blocked pair: a White pawn with a Black pawn in front.
struct Position
{
  int wK, bK;
  bool wtm;
  std::vector<PlacedMan> men;
};

int FileOf(int s) { return s & 7; }
int RankOf(int s) { return s >> 3; }
bool Touch(int a, int b) { return abs(FileOf(a) - FileOf(b)) <= 1 && abs(RankOf(a) - RankOf(b)) <= 1; }

int LetterCode(char c)
{
  switch (c)
  {
  case 'P': return dbWP;
  case 'p': return dbBP;
  case 'Z': return dbBlocked;
  case 'B': return dbWB;
  case 'b': return dbBB;
  case 'N': return dbWN;
  case 'n': return dbBN;
  }
  return -1;
}
int SquaresOf(int code) { return code == dbBlocked ? 40 : IsPawnUnit(code) ? 48 : 64; }

// A unit's number in the square order of its kind, on the square it has
// after the symmetry.
int SquareNumber(int code, int s)
{
  switch (code)
  {
  case dbWP:
  case dbBlocked: return s - 8;                         // a2 first, rank by rank
  case dbBP: return 8 * (6 - RankOf(s)) + FileOf(s);    // a7 first, rank 7 down to 2
  case dbWB:
  case dbBB: return alfMUNE[s];
  default: return nMUNE[s];
  }
}

// Symmetry that brings the other king (c) into the triangle a1-d1-d4, and
// on the diagonal the mover's king (r) on or below it: file mirror 4, rank
// mirror 2, reflection 1, applied in this order.
int Normalising(int r, int c)
{
  int s = 0;
  if (FileOf(c) >= 4)
    r = FileMirror(r), c = FileMirror(c), s = 4;
  if (RankOf(c) >= 4)
    r = RankMirror(r), c = RankMirror(c), s += 2;
  if (FileOf(c) == RankOf(c) ? FileOf(r) < RankOf(r) : FileOf(c) < RankOf(c))
    s += 1;
  return s;
}

// The index of the position in the table of the material that serves its
// side to move (slots in the order of the table's name, no identical men).
struct TableIndex
{
  int index;
  int pawn_symmetry;  // with pawns: 0 none, 1 ranks, 2 files, 3 both
};
TableIndex IndexInTable(const std::string &table, const Position &p)
{
  const int K1 = p.wtm ? p.wK : p.bK, K2 = p.wtm ? p.bK : p.wK;
  bool pawns = false;
  std::vector<std::pair<int, int>> units;  // code as the mover sees it, square
  for (const PlacedMan &m : p.men)
  {
    int code = LetterCode(m.letter);
    pawns |= IsPawnUnit(code);
    if (!p.wtm && code != dbBlocked)
      code ^= 8;  // the colours change places
    units.push_back({code, m.square});
  }
  int symmetry, rf;
  if (pawns)
  {
    symmetry = (p.wtm ? 0 : 1) + (FileOf(K2) >= 4 ? 2 : 0);
    auto image = [&](int s) { return BoardSymmetry((symmetry & 1 ? 2 : 0) + (symmetry & 2 ? 4 : 0), s); };
    rf = RE_pedone[image(K1) * 64 + image(K2)];
    for (auto &[code, s] : units)
      s = image(s) - (!p.wtm && code == dbBlocked ? 8 : 0);
  }
  else
  {
    symmetry = Normalising(K1, K2);
    rf = RE_normale[BoardSymmetry(symmetry, K1) * 64 + BoardSymmetry(symmetry, K2)];
    for (auto &u : units)
      u.second = BoardSymmetry(symmetry, u.second);
  }
  EXPECT_GE(rf, 0);
  uint64 index = (uint64)rf;
  for (char letter : table)
  {
    const int code = LetterCode(letter);
    const auto u = std::find_if(units.begin(), units.end(), [&](auto &x) { return x.first == code; });
    EXPECT_NE(u, units.end()) << table;
    index = index * (uint64)SquaresOf(code) + (uint64)SquareNumber(code, u->second);
  }
  return {(int)index, pawns ? symmetry : -1};
}

// The value code stored for an index: any of the three, at random.
uint8 StoredCode(uint64 i)
{
  i = (i ^ (i >> 16)) * 0x45d9f3bULL;
  i = (i ^ (i >> 16)) * 0x45d9f3bULL;
  return (uint8)(1 + ((i ^ (i >> 16)) & 0xffff) % 3);
}

void WriteIndexedTable(const std::string &dir, const std::string &table, uint64 positions)
{
  std::vector<uint8> codes(positions);
  for (uint64 i = 0; i < positions; i++)
    codes[i] = StoredCode(i);
  const uint8 w[4] = {0, TRIPLE_DRAW, TRIPLE_LOSS, TRIPLE_WIN};
  WriteFile(dir + "/TRIPLE." + table, TripleFile(codes, w, 512));
}

// Whether a man of the FEN letter on `from` attacks `target`.
bool Attacks(char letter, int from, int target, uint64 occupied)
{
  const int df = FileOf(target) - FileOf(from), dr = RankOf(target) - RankOf(from);
  switch (letter)
  {
  case 'P': return dr == 1 && abs(df) == 1;
  case 'p': return dr == -1 && abs(df) == 1;
  case 'N':
  case 'n': return abs(df * dr) == 2;
  case 'B':
  case 'b':
  {
    if (abs(df) != abs(dr) || df == 0)
      return false;
    const int step = (dr > 0 ? 8 : -8) + (df > 0 ? 1 : -1);
    for (int s = from + step; s != target; s += step)
      if ((occupied >> s) & 1)
        return false;
    return true;
  }
  }
  return false;
}

// The men of the position as FEN letters, a blocked pair as its two pawns.
std::vector<PlacedMan> BoardMen(const Position &p)
{
  std::vector<PlacedMan> men = {{'K', p.wK}, {'k', p.bK}};
  for (const PlacedMan &m : p.men)
    if (m.letter == 'Z')
      men.insert(men.end(), {{'P', m.square}, {'p', m.square + 8}});
    else
      men.push_back(m);
  return men;
}

// A random legal position: the men on the squares they may stand on, no two
// on one square, the kings apart and the side not to move not in check; the
// two pawns of "Pp" never block each other.
Position RandomPosition(std::mt19937 &random, const std::string &material, bool wtm)
{
  for (;;)
  {
    Position p{(int)(random() % 64), (int)(random() % 64), wtm, {}};
    for (char letter : material)
    {
      int low = 0, high = 64;
      if (letter == 'P' || letter == 'Z')
        low = 8, high = 48;  // no pawn can promote in a capture or a push
      if (letter == 'p')
        low = 16, high = 56;
      p.men.push_back({letter, low + (int)(random() % (uint32)(high - low))});
    }
    const std::vector<PlacedMan> men = BoardMen(p);
    uint64 occupied = 0;
    for (const PlacedMan &m : men)
      occupied |= 1ULL << m.square;
    if (POPCNT(occupied) != (int)men.size() || Touch(p.wK, p.bK))
      continue;
    // a Black pawn in front of a White one makes a blocked pair
    if (material == "Pp" && p.men[1].square == p.men[0].square + 8)
      continue;
    const int exposed = wtm ? p.bK : p.wK;  // the king of the side not to move
    bool check = false;
    for (const PlacedMan &m : men)
      check |= (wtm ? isupper(m.letter) : islower(m.letter)) && Attacks(m.letter, m.square, exposed, occupied);
    if (!check)
      return p;
  }
}

}  // namespace

// Every capture leads to a lone man that wins for the side to move (the
// side that lost its man), and taking that man leads to a draw: each capture
// is a loss for the capturer, so the probe's value is the stored one.
TEST(FraskTripleIndex, StoredValuesOfPawnsBishopsAndBlockedPairs)
{
  FreshLayer();
  TempTree tree;
  WriteIndexedTable(tree.root, "Pp", 1806ULL * 48 * 48);
  WriteIndexedTable(tree.root, "Bn", 462ULL * 64 * 64);
  WriteIndexedTable(tree.root, "Nb", 462ULL * 64 * 64);
  WriteIndexedTable(tree.root, "Z", 1806ULL * 40);
  for (const char *lone : {"p", "b", "n"})
    WriteFile(tree.root + "/TRIPLE." + lone, {TRIPLE_WIN, 0, 0});
  WriteFile(tree.root + "/TRIPLE.0", {TRIPLE_DRAW, 0, 0});
  const std::string out = LoadFrom(tree.root);
  ASSERT_EQ(NUM_TRIPLE_BASES, 8) << out;

  std::mt19937 random(20);
  // the material on the board, and the table that serves Black to move
  const std::pair<const char *, const char *> MATERIALS[] = {{"Pp", "Pp"}, {"Bn", "Nb"}, {"Z", "Z"}};
  for (const auto &[material, swapped] : MATERIALS)
  {
    int seen[4][2] = {};  // pawn symmetry, the Black pawn listed first
    int wrong = 0;
    for (int n = 0; n < 6000; n++)
    {
      const Position p = RandomPosition(random, material, n & 1);
      const std::string fen = FenOf(BoardMen(p), p.wtm);
      const TableIndex t = IndexInTable(p.wtm ? material : swapped, p);
      ReadInto(&POS, PLIES, fen);
      int value = 7;
      ASSERT_EQ(TRIPLE_VALUE(&POS, &value), 1) << fen;
      if (value != 2 - StoredCode((uint64)t.index) && ++wrong <= 5)
        ADD_FAILURE() << material << " " << fen << ": " << value << ", stored at " << t.index << " "
                      << 2 - StoredCode((uint64)t.index);
      if (t.pawn_symmetry >= 0 && p.men.size() == 2)
        seen[t.pawn_symmetry][p.men[1].square < p.men[0].square]++;
    }
    EXPECT_EQ(wrong, 0) << material;
    if (std::string(material) == "Pp")
    {
      for (int s = 0; s < 4; s++)
        for (int order = 0; order < 2; order++)
          EXPECT_GT(seen[s][order], 100) << "symmetry " << s << " order " << order;
    }
  }
}
