// Exact-value probes and the root move: a solved ending stored in database
// files and probed back, the database move the root probe picks and its
// "info" line, blocked pairs, en passant, and the roots it must refuse.
#include <gtest/gtest.h>

#include <memory>

#include "frask_files.h"
#include "kqk_solver.h"

namespace
{
using namespace kqk;

typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

typePOS *Position(const std::string &fen) { return ReadInto(&POS, PLIES, fen); }

// FraskTotalBaseScore of a FEN position: -1 when nothing is found.
int Score(const std::string &fen)
{
  int v;
  return FraskTotalBaseScore(Position(fen), &v) ? v : -1;
}

const unsigned UNTOUCHED = 0x7777;

struct RootProbe
{
  int result;
  std::string printed;
  unsigned move;  // ROOT_BEST_MOVE afterwards, UNTOUCHED when not set
};

RootProbe Fare(const std::string &fen)
{
  typePOS *POSITION = Position(fen);
  const uint64 key = POSITION->DYN->HASH;
  ROOT_BEST_MOVE = UNTOUCHED;
  RootProbe r;
  r.printed = Printed([&] { r.result = FraskFare(POSITION); });
  r.move = ROOT_BEST_MOVE;
  SEARCH_FRASK_BASES = 1;
  EXPECT_EQ(POSITION->DYN, PLIES + 1);  // every move taken back
  EXPECT_EQ(POSITION->DYN->HASH, key);
  return r;
}

std::string InfoLine(int cp, unsigned move)
{
  char text[8];
  return "info depth 0 score cp " + std::to_string(cp) + " pv " + Notate(move, text) + "\n";
}

// Materials with the value of every position of each.
typedef std::vector<std::pair<const char *, uint8>> Constants;

// A started layer with a constant database of each material registered.
void RegisterConstants(const TempTree &tree, const Constants &databases)
{
  FreshLayer();
  tree.Dir();
  for (const auto &[name, value] : databases)
    WriteConstantDatabase(tree.root, name, value);
  RegisterFrom(tree.root);
  EXPECT_EQ(NUM_TOTAL_BASES, (int)databases.size());
}

// ---- the solved ending in database files ----

// The databases of king and queen against king: "Q" with the queen's side to
// move, "q" with the lone king to move, and the bare kings ("") as a draw.
void WriteKQK(const KQK &solved, const std::string &dir)
{
  Bytes queen_moves, king_moves;
  for (const auto &[k1, k2] : KingPairs())
    for (int q = 0; q < 64; q++)
    {
      queen_moves.push_back(solved.ExactValue(0, k1, k2, q));
      king_moves.push_back(solved.ExactValue(1, k2, k1, q));
    }
  WriteExactDatabase(dir, "Q", queen_moves);
  WriteExactDatabase(dir, "q", king_moves, FRASK_GROUP_POSITIONS);
  WriteExactDatabase(dir, "", Bytes(MaterialPositions(""), 2));
}

// A started layer with the solved ending registered from the tree.
const KQK &RegisterKQK(const TempTree &tree)
{
  FreshLayer();
  const KQK &solved = Solved();
  WriteKQK(solved, tree.Dir());
  RegisterFrom(tree.root);
  EXPECT_EQ(NUM_TOTAL_BASES, 3);
  return solved;
}

// f(S, L, q, mover) for every possible position of the ending.
template <class F> void ForEachPosition(const KQK &solved, F f)
{
  for (int S = 0; S < 64; S++)
    for (int L = 0; L < 64; L++)
      for (int q = 0; q < 64; q++)
        for (int mover = 0; mover < 2; mover++)
          if (solved.value[mover][S][L][q] != KQK::ILLEGAL)
            f(S, L, q, mover);
}

// A position of the ending: the queen's side's king S, the lone king L, the
// queen q; which colour has the queen, and whether its side is to move.
struct Placed
{
  int S, L, q;
  bool white_queen, queen_to_move;
  std::string Fen() const
  {
    return kqk::Fen(white_queen ? S : L, white_queen ? L : S, q, white_queen ? 'Q' : 'q', queen_to_move == white_queen);
  }
};
}  // namespace

// Every position with the White queen and a sample of those with the Black
// one, either side to move, probes to the solver's value.
TEST(ExactValueProbe, KingAndQueenAgainstKingAgreesWithTheSolver)
{
  TempTree tree;
  const KQK &solved = RegisterKQK(tree);
  int positions = 0, wrong = 0, longest = 0;
  ForEachPosition(solved, [&](int S, int L, int q, int mover) {
    const uint8 expected = solved.ExactValue(mover, S, L, q);
    for (int white_queen = 0; white_queen < 2; white_queen++)
    {
      if (!white_queen && (S + L + q) % 7)
        continue;
      const Placed p = {S, L, q, white_queen == 1, mover == 0};
      const int v = Score(p.Fen());
      positions++;
      longest = std::max(longest, (int)expected);
      if (v != expected && ++wrong <= 10)
        ADD_FAILURE() << p.Fen() << ": " << v << ", solved " << (int)expected;
    }
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(positions, 300000);
  EXPECT_EQ(longest, 3 + 10);  // mate in ten at the most
}

// The root probe on a sample of the ending: the queen's side plays a move
// that leaves the shortest loss, the lone king one that makes it longest, a
// king that can take the queen takes it; each with its score line. Mated
// and stalemated kings get no line and no move.
TEST(ExactValueProbe, RootMoveFollowsTheSolver)
{
  TempTree tree;
  const KQK &solved = RegisterKQK(tree);
  int wins = 0, losses = 0, draws = 0, none = 0;
  ForEachPosition(solved, [&](int S, int L, int q, int mover) {
    if ((S * 7 + L * 3 + q + mover) % 97)
      return;
    const Placed p = {S, L, q, (S + L) % 2 == 0, mover == 0};
    SCOPED_TRACE(p.Fen());
    const RootProbe r = Fare(p.Fen());
    const int from = FROM(r.move), to = TO(r.move);
    const int men = 3;
    if (mover == 0)
    {
      // the queen's side wins: the shortest loss it can leave (a move
      // that leaves the queen to be taken only draws)
      int shortest = 255;
      for (const auto &[S2, q2] : solved.QueenSideMoves(S, L, q))
        if (solved.ExactValue(1, S2, L, q2) >= 3)
          shortest = std::min(shortest, (int)solved.ExactValue(1, S2, L, q2));
      ASSERT_EQ(r.result, 1);
      ASSERT_TRUE(from == S || from == q);
      const int left = from == S ? solved.ExactValue(1, to, L, q) : solved.ExactValue(1, S, L, to);
      EXPECT_EQ(left, shortest);
      EXPECT_EQ(r.printed, InfoLine(28000 - left - 1000 * men, r.move));
      wins++;
      return;
    }
    bool takes = false, moves = false;
    int longest = 0;
    for (int t = 0; t < 64; t++)
      if (solved.LoneKingMay(S, L, q, t))
      {
        moves = true;
        takes |= t == q;
        if (t != q)
          longest = std::max(longest, (int)solved.plies[0][S][t][q]);
      }
    if (!moves)
    {
      // mated (value 3) or stalemated: nothing to play
      EXPECT_EQ(r.result, 0);
      EXPECT_EQ(r.printed, "");
      EXPECT_EQ(r.move, UNTOUCHED);
      none++;
      return;
    }
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(from, L);
    if (takes)
    {
      EXPECT_EQ(to, q);
      EXPECT_EQ(r.printed, InfoLine(0, r.move));
      draws++;
      return;
    }
    // lost: the longest way to the mate, and the loss it leaves after
    // the best reply
    EXPECT_EQ(solved.plies[0][S][to][q], longest);
    const int va = solved.ExactValue(1, S, L, q);
    EXPECT_EQ(r.printed, InfoLine(va - 1 + 1000 * men - 28000, r.move));
    losses++;
  });
  EXPECT_GT(wins, 1000);
  EXPECT_GT(losses, 300);
  EXPECT_GT(draws, 50);
  EXPECT_GT(none, 0);
}

// A won position whose capture leaves the loss 13 and whose quiet moves
// leave 5 plays the capture, whether the list has it first (captures come
// first) or after the king's moves (the answers to a check).
TEST(ExactValueProbe, WinningCaptureComesFirst)
{
  TempTree tree;
  // Black to move after a quiet move ("Rq") and after the capture ("q")
  RegisterConstants(tree, {{"Qr", 1}, {"Rq", 5}, {"q", 13}});
  struct
  {
    const char *fen;
    unsigned move;
  } cases[] = {
      {"4k3/8/8/8/8/8/r7/Q3K3 w - - 0 1", 0 << 6 | 8},  // Qa1xa2
      {"7Q/k7/8/8/8/8/8/4K2r w - - 0 1", 63 << 6 | 7},  // in check: Qh8xh1
  };
  for (auto c : cases)
  {
    SCOPED_TRACE(c.fen);
    const RootProbe r = Fare(c.fen);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.move, c.move);
    EXPECT_EQ(r.printed, InfoLine(23987, c.move));  // 28000 - 13 - 4000
  }
  // the answers to the check list a king move before the capture
  typePOS *POSITION = Position(cases[1].fen);
  typeMoveList LIST[MOVE_LIST_SIZE];
  const typeMoveList *end = EvasionMoves(POSITION, LIST, ~0ULL);
  ASSERT_GT(end - LIST, 1);
  EXPECT_NE(MOVE_CODE(LIST[0].move), cases[1].move);
}

// Without an en-passant right the value is the stored one (e). With it the
// capture's value (v, the opponent's view; no capture, an illegal one or an
// unknown one count as the opponent's win) is turned to the mover's view
// (d) and combined: a win either way wins, else a draw either way draws,
// else the stored loss stands.
TEST(ExactValueProbe, EnPassantCombinesBothValues)
{
  struct
  {
    int e, v, expected;
  } cases[] = {
      {5, 4, 1}, {5, 2, 2}, {5, 1, 5}, {5, 0, 5}, {1, 1, 1}, {2, 1, 2}, {2, 4, 1}, {2, 0, 2}, {0, 4, -1},
  };
  // the same two databases serve White taking on d6 and Black on d3
  const char *positions[] = {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1"};
  for (auto c : cases)
  {
    SCOPED_TRACE(std::to_string(c.e) + " " + std::to_string(c.v));
    TempTree tree;
    Constants databases;
    if (c.e)
      databases.push_back({"Pp", (uint8)c.e});
    if (c.v)
      databases.push_back({"p", (uint8)c.v});
    RegisterConstants(tree, databases);
    for (const char *fen : positions)
      EXPECT_EQ(Score(fen), c.expected) << fen;
  }
  // a capture that leaves the king to a rook on the rank does not count
  TempTree tree;
  RegisterConstants(tree, {{"Ppr", 5}, {"Rp", 4}});  // "Rp": the win it would give
  EXPECT_EQ(Score("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1"), 5);
  EXPECT_EQ(Score("8/8/8/3pP2r/8/8/8/K6k w - d6 0 1"), 1);
}

// Blocked pairs are probed as pairs first; while nothing is found and the
// list has room, the lowest pair counts as two pawns.
TEST(ExactValueProbe, BlockedPairsFallBackToPawns)
{
  const char *TWO_PAIRS = "4k3/8/8/p1p5/P1P5/8/8/4K3 w - - 0 1";
  const char *THREE_PAIRS = "4k3/8/8/ppp5/PPP5/8/8/4K3 w - - 0 1";
  struct
  {
    const char *fen;
    Constants databases;
    int expected;
  } cases[] = {
      {TWO_PAIRS, {{"ZZ", 4}, {"PZp", 5}, {"PPpp", 6}}, 4},
      {TWO_PAIRS, {{"PZp", 5}, {"PPpp", 6}}, 5},
      {TWO_PAIRS, {{"PPpp", 6}}, 6},
      {TWO_PAIRS, {}, -1},
      // the middle pair of three counts as two pawns; the list is then full
      {THREE_PAIRS, {{"PZZp", 7}}, 7},
      {THREE_PAIRS, {{"ZZZ", 7}}, -1},
      // six men besides the kings are never looked up
      {"4k3/8/8/8/8/8/PPPPPP2/4K3 w - - 0 1", {{"PPPP", 3}}, -1},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::string(c.fen) + " with " + std::to_string(c.databases.size()));
    TempTree tree;
    RegisterConstants(tree, c.databases);
    EXPECT_EQ(Score(c.fen), c.expected);
  }
}

// Roots the probe must refuse print nothing and leave the search's move
// alone: castling rights or an en-passant right, seven units, no database,
// a mated king, no legal move, and databases that contradict themselves.
TEST(ExactValueProbe, RootProbeRefusals)
{
  struct
  {
    const char *what, *fen;
    Constants databases;
  } cases[] = {
      {"castling right", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", {{"R", 1}, {"r", 5}}},
      {"en-passant right", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", {{"Pp", 1}, {"p", 5}, {"P", 5}}},
      {"seven units", "4k3/8/8/8/8/8/PPPPP3/4K3 w - - 0 1", {}},
      {"no database", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", {}},
      {"mated", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", {{"q", 3}}},
      {"stalemated", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", {{"q", 2}}},
      {"won, but no move leaves a loss", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", {{"Q", 1}, {"q", 1}}},
      {"drawn, but no move draws", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", {{"Q", 2}, {"q", 1}}},
      {"lost, but a move draws", "4k3/8/8/8/8/8/8/q3K3 w - - 0 1", {{"q", 5}, {"Q", 2}}},
      {"a move's position unknown", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", {{"Q", 1}}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    TempTree tree;
    RegisterConstants(tree, c.databases);
    const RootProbe r = Fare(c.fen);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.printed, "");
    EXPECT_EQ(r.move, UNTOUCHED);
    // the move choice itself decides only where there is nothing to choose
    uint32 m = UNTOUCHED;
    int v;
    EXPECT_EQ(Frask_mossa(Position(c.fen), &m, &v), strcmp(c.what, "stalemated") == 0 ? 1 : 0);
    EXPECT_EQ(m, 0u);
  }
}
