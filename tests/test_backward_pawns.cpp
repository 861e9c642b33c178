// Backward pawns: a pawn that no neighbour pawn protects from behind or
// beside, whose level square (where it would stand beside its nearest
// neighbour ahead) an enemy pawn attacks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "fixtures.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

// A FEN of the men given as square and letter, White to move.
std::string FenOf(std::initializer_list<std::pair<const char *, char>> men)
{
  char board[64] = {};
  for (const auto &m : men)
    board[(m.first[0] - 'a') + 8 * (m.first[1] - '1')] = m.second;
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

struct Pair
{
  int opening, endgame;
  bool operator==(const Pair &o) const { return opening == o.opening && endgame == o.endgame; }
};
std::ostream &operator<<(std::ostream &out, const Pair &p) { return out << "(" << p.opening << ", " << p.endgame << ")"; }

// The pawn structure score of a position.
Pair Score(const std::string &fen)
{
  ReadInto(&POS, PLIES, fen);
  typePawnEval R;
  PawnEval(&POS, &R);
  return {OpeningOf((int32_t)R.SCORE), EndgameOf((int32_t)R.SCORE)};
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

// The level square of e2 is e3 beside a neighbour on f3, e4 beside one on
// f4 (in front of e3), e5 for one on f5 or further. e2 is backward only when
// the Black pawn attacks that square: open (10, 15), closed (5, 5). A
// neighbour beside the pawn or behind it protects it: e3 is never backward
// with f3 or f2. Each row compares the neighbour with a reference one that
// leaves the pawn not backward.
TEST(BackwardPawn, LevelSquareProtectionAndPenalties)
{
  const struct
  {
    const char *pawn, *neighbour, *black, *reference;
    bool closed;
    Pair cost;
  } cases[] = {
      {"e2", "f3", "d4", "f5", false, {10, 15}},  // d4 attacks e3
      {"e2", "f4", "d5", "f3", false, {10, 15}},  // d5 attacks e4
      {"e2", "f5", "d6", "f3", false, {10, 15}},  // d6 attacks e5
      {"e2", "f6", "d6", "f4", false, {10, 15}},  // the level square stays e5
      {"e2", "f4", "d4", "f5", false, {0, 0}},    // d4 attacks e3, not e4
      {"e2", "f3", "d5", "f5", false, {0, 0}},    // d5 attacks e4, not e3
      {"e2", "f4", "d6", "f3", false, {0, 0}},    // d6 attacks e5, not e4
      {"e2", "f4", "d5", "f3", true, {5, 5}},     // e7 closes the file
      {"e2", "f3", "d4", "f5", true, {5, 5}},
      {"e3", "f4", "d5", "f3", false, {10, 15}},  // f3 beside e3 protects it
      {"e3", "f4", "d5", "f2", false, {10, 15}},  // and so does f2 behind it
  };
  for (const auto &c : cases)
  {
    const std::string fen = Structure(c.pawn, c.neighbour, c.black, c.closed);
    const std::string reference = Structure(c.pawn, c.reference, c.black, c.closed);
    SCOPED_TRACE(fen + "  against  " + reference);
    const Pair with = Score(fen), without = Score(reference);
    EXPECT_EQ((Pair{without.opening - with.opening, without.endgame - with.endgame}), c.cost);
  }
}
