// Kings and pawns only. King and pawn against king: the bit-bases, checked
// against a solve of the ending written here from the rules of chess, and
// the evaluation that scores every position of the ending by their verdict.
// With more pawns: which passed pawns win the race (escorted by their king,
// or out of the enemy king's reach with their file clear, the reach
// depending on who is to move), the rook-pawn draw with the defending king
// in the corner, and the checking men the evaluation records. The race
// cases are also checked with the colours exchanged and with the files
// mirrored, so that a rule of one colour or of one board edge shows on the
// other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eval_maps.h"
#include "fen_flip.h"
#include "fen_mirror.h"
#include "fixtures.h"
#include "perft.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

using perft::Square;

// ---- a solve of king and pawn against king

// White has the king wk and the pawn p, Black the king bk. A position is won
// when White can force a queen that Black cannot take at once; anything
// White cannot force is a draw. Solved backwards: a promotion the Black king
// cannot answer by taking the queen wins; a position with White to move is
// won when one move reaches a won position, one with Black to move when
// every move does (mated counts as won, stalemated as drawn), and a Black
// king that takes the undefended pawn draws.
namespace kpk
{
bool Adjacent(int a, int b) { return a != b && abs((a & 7) - (b & 7)) <= 1 && abs((a >> 3) - (b >> 3)) <= 1; }
bool PawnHits(int p, int s) { return (s == p + 7 && (p & 7) != 0) || (s == p + 9 && (p & 7) != 7); }

// the squares a king on k steps to, on the board
std::vector<int> KingSteps(int k)
{
  std::vector<int> to;
  for (int s = 0; s < 64; s++)
    if (Adjacent(k, s))
      to.push_back(s);
  return to;
}

struct Solve
{
  // won[white_to_move][wk][bk][p]
  std::vector<char> won = std::vector<char>(2 * 64 * 64 * 64, 0);
  char &At(bool wtm, int wk, int bk, int p) { return won[((wtm * 64 + wk) * 64 + bk) * 64 + p]; }

  static bool Exists(bool wtm, int wk, int bk, int p)
  {
    if (wk == bk || wk == p || bk == p || Adjacent(wk, bk) || p < A2 || p > H7)
      return false;
    return !(wtm && PawnHits(p, bk));  // the side not to move is never in check
  }

  bool WhiteWins(int wk, int bk, int p)
  {
    // a queen on p + 8 that the Black king cannot take
    if (p >= A7 && p + 8 != wk && p + 8 != bk && (!Adjacent(bk, p + 8) || Adjacent(wk, p + 8)))
      return true;
    for (int s : KingSteps(wk))
      if (s != p && !Adjacent(s, bk) && At(false, s, bk, p))
        return true;
    if (p < A7 && p + 8 != wk && p + 8 != bk)
    {
      if (At(false, wk, bk, p + 8))
        return true;
      if (p < A3 && p + 16 != wk && p + 16 != bk && At(false, wk, bk, p + 16))
        return true;
    }
    return false;
  }

  bool BlackLoses(int wk, int bk, int p)
  {
    bool moved = false;
    for (int s : KingSteps(bk))
    {
      if (Adjacent(s, wk) || PawnHits(p, s))
        continue;
      if (s == p)
        return false;  // the pawn is taken (it is not defended, or the step were refused)
      moved = true;
      if (!At(true, wk, s, p))
        return false;
    }
    return moved || PawnHits(p, bk);  // no move: mated, or stalemated
  }

  Solve()
  {
    for (bool changed = true; changed;)
    {
      changed = false;
      for (int wtm = 0; wtm < 2; wtm++)
        for (int wk = 0; wk < 64; wk++)
          for (int bk = 0; bk < 64; bk++)
            for (int p = A2; p <= H7; p++)
              if (Exists(wtm, wk, bk, p) && !At(wtm, wk, bk, p) &&
                  (wtm ? WhiteWins(wk, bk, p) : BlackLoses(wk, bk, p)))
                At(wtm, wk, bk, p) = 1, changed = true;
    }
  }
};
}  // namespace kpk

std::string Name(int s) { return std::string{(char)('a' + (s & 7)), (char)('1' + (s >> 3))}; }

// Every position of the ending in both tables agrees with the solve. The
// positions: 48 pawn squares times the 64 * 63 - 420 placements of two kings
// not side by side, less 2 * 2676 with a king on the pawn's square, 168024
// with the defender to move; with the pawn's side to move, less the 4696
// where the defender stands in check from the pawn, 163328.
TEST(KingPawnBitBases, AgreeWithASolveOfTheEnding)
{
  EnsureTables();
  kpk::Solve solve;
  int legal[2] = {0, 0}, wrong = 0;
  std::string first_wrong;
  for (int wtm = 0; wtm < 2; wtm++)
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        for (int p = A2; p <= H7; p++)
        {
          if (!kpk::Solve::Exists(wtm, wk, bk, p))
            continue;
          legal[wtm]++;
          const bool won = KingPawnWins(wtm ? VombeWTM : VombeBTM, wk, bk, p);
          if (won != (bool)solve.At(wtm, wk, bk, p) && !wrong++)
            first_wrong = std::string(wtm ? "White" : "Black") + " to move, kings " + Name(wk) + " " + Name(bk) +
                          ", pawn " + Name(p);
        }
  EXPECT_EQ(wrong, 0) << "first: " << first_wrong;
  EXPECT_EQ(legal[1], 163328);
  EXPECT_EQ(legal[0], 168024);
}

TEST(KingPawnBitBases, KnownPositions)
{
  EnsureTables();
  struct Case
  {
    const char *wk, *bk, *pawn;
    bool won_wtm, won_btm;
  } cases[] = {
      {"e6", "e8", "e5", true, true},    // the king in front of its pawn, opposition either way
      {"e5", "e7", "e4", false, true},   // only the defender to move loses the opposition
      {"a6", "a8", "a5", false, false},  // a rook pawn with the king in the corner
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.wk) + " " + c.bk + " " + c.pawn);
    EXPECT_EQ(KingPawnWins(VombeWTM, Square(c.wk), Square(c.bk), Square(c.pawn)), c.won_wtm);
    EXPECT_EQ(KingPawnWins(VombeBTM, Square(c.wk), Square(c.bk), Square(c.pawn)), c.won_btm);
  }
}

// ---- king and pawn against king in the evaluation

// A cold-cache evaluation of a FEN position, White's view.
int WhiteValue(const std::string &fen)
{
  ReadInto(&POS, PLIES, fen);
  EvalHashClear();
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  return POS.wtm ? POS.DYN->Value : -POS.DYN->Value;
}

// Sets up a board of three men, White to move or not, and evaluates it
// afresh: the set-up's own evaluation fills the cache, which is emptied for
// the position before it is evaluated again.
void EvaluateThreeMen(int a, int ma, int b, int mb, int c, int mc, bool white_to_move)
{
  memset(POS.sq, 0, sizeof POS.sq);
  POS.sq[a] = (uint8)ma, POS.sq[b] = (uint8)mb, POS.sq[c] = (uint8)mc;
  POS.wtm = white_to_move;
  POS.DYN_ROOT = PLIES;
  POS.DYN = PLIES + 1;
  POS.DYN->oo = 0, POS.DYN->ep = 0, POS.DYN->reversible = 0;
  InitBitboards(&POS);
  EvalSlot(POS.DYN->HASH).store(0, std::memory_order_relaxed);
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
}

// A won position scores 250 + 75 per rank the pawn has advanced from the
// first, plus the endgame half of the three men's piece squares (White's
// view), a drawn one 0; for either colour and either side to move. Worked:
// - K e6, P e5, k e8: 250 + 75 * 4 = 550; squares K e6 15 + 5 - 12 + 10 = 18,
//   P e5 -10 - 1 = -11, k e8 is minus White's d1 (15 - 30 - 5 - 8 = -28), 28:
//   550 + 35 = 585
// - K e5, P e4, k e7: 250 + 75 * 3 = 475; K e5 15 + 10 - 8 + 10 = 27, P e4
//   -10 - 2 = -12, k e7 minus d2 (15 - 5 - 2 - 5 = 3), -3: 475 + 12 = 487
TEST(KingPawnEval, SinglePawnTakesTheBitBaseVerdict)
{
  struct Case
  {
    const char *fen;
    int white_value;
  } cases[] = {
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 585},
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", 585},
      {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", 487},
      {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0},
      {"k7/8/K7/P7/8/8/8/8 w - - 0 1", 0},
  };
  for (const Case &c : cases)
    for (int flipped = 0; flipped < 2; flipped++)
    {
      const std::string fen = flipped ? FlipFEN(c.fen) : c.fen;
      SCOPED_TRACE(fen);
      EXPECT_EQ(WhiteValue(fen), flipped ? -c.white_value : c.white_value);
    }
}

// Every legal placement of a strong king, a weak king and a pawn on ranks 2
// to 7, the pawn White's and (colours exchanged) Black's, either side to
// move: a won position scores for the pawn's side, a drawn one scores 0.
// The value is computed afresh, not read back from the cache.
TEST(KingPawnEval, EveryPositionOfTheEndingScoresItsVerdict)
{
  EnsureTables();
  int positions = 0, wrong = 0;
  std::string first_wrong;
  for (int wk = 0; wk < 64; wk++)
    for (int bk = 0; bk < 64; bk++)
      for (int p = A2; p <= H7; p++)
      {
        if (wk == bk || wk == p || bk == p || (AttK[wk] & SqSet[bk]))
          continue;
        for (int pawn_to_move = 0; pawn_to_move < 2; pawn_to_move++)
        {
          // with the pawn's side to move the defender cannot be in check
          if (pawn_to_move && (AttPw[bk] & SqSet[p]))
            continue;
          const bool won = KingPawnWins(pawn_to_move ? VombeWTM : VombeBTM, wk, bk, p);
          for (int black_pawn = 0; black_pawn < 2; black_pawn++)
          {
            const int m = black_pawn ? 56 : 0;  // ranks mirrored, colours exchanged
            const bool white_to_move = (pawn_to_move != 0) != (black_pawn != 0);
            if (black_pawn)
              EvaluateThreeMen(wk ^ m, bEnumK, bk ^ m, wEnumK, p ^ m, bEnumP, white_to_move);
            else
              EvaluateThreeMen(wk, wEnumK, bk, bEnumK, p, wEnumP, white_to_move);
            const int for_pawn_side = pawn_to_move ? POS.DYN->Value : -POS.DYN->Value;
            positions++;
            if (won ? for_pawn_side <= 0 : for_pawn_side != 0)
            {
              if (!wrong)
                first_wrong = std::string(black_pawn ? "Black" : "White") + " pawn " + Name(p ^ m) + ", its king " +
                              Name(wk ^ m) + ", the other " + Name(bk ^ m) + (pawn_to_move ? ", pawn's side" : ", defender") +
                              " to move, " + (won ? "won" : "drawn") + ", scored " + std::to_string(for_pawn_side);
              wrong++;
            }
          }
        }
      }
  EXPECT_EQ(positions, 2 * (163328 + 168024));
  EXPECT_EQ(wrong, 0) << "first: " << first_wrong;
}

// ---- two pawns or more: the race

// A cold-cache evaluation of the current position, White's view.
int WhiteValueNow()
{
  EvalHashClear();
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  return POS.wtm ? POS.DYN->Value : -POS.DYN->Value;
}

// Positions with two pawns or more, so that no single-pawn verdict of the
// bit-bases takes over. `value` is White's, in the position as written: the
// structure, which is the endgame halves of the pawn structure and of the
// piece squares plus the material, scaled by the token of the material
// (176 for two pawns against none, 184 for one pawn each), over 128; plus the
// race bonus of 150 + 50 per rank of an unstoppable pawn of the side
// leading. A drawn row scores 0 and names the lead the draw rule takes away.
TEST(KingPawnRace, PassedPawnsThatCannotBeCaught)
{
  struct Case
  {
    const char *what, *fen;
    int value;
  } cases[] = {
      // c4 needs four moves; the king on h7 is five steps from c8.
      // structure: (250 + 15 pawns + 22 squares) * 176 / 128 = 394
      {"out of reach with its side to move", "8/7k/8/8/2P5/8/4KP2/8 w - - 0 1", 394 + 150 + 50 * 3},
      {"caught with the defender to move", "8/7k/8/8/2P5/8/4KP2/8 b - - 0 1", 394},
      // g6 outside the king's square with White to move; with Black to move
      // its a4 pawn is near enough to promotion to stop the bonus.
      // structure: (0 + 210 + 57) * 184 / 128 = 383
      {"out of reach, an enemy pawn far back", "k7/8/6P1/8/p7/8/1K6/8 w - - 0 1", 383 + 150 + 50 * 5},
      {"an enemy pawn that gains the tempo", "k7/8/6P1/8/p7/8/1K6/8 b - - 0 1", 383},
      // e6 is in the king's reach from g7, but its own king on d7 takes it in.
      // structure: (250 + 74 + 4) * 176 / 128 = 451
      {"escorted by its king, its side to move", "8/3K2k1/4P3/8/8/1P6/8/8 w - - 0 1", 451 + 150 + 50 * 5},
      {"escorted by its king, the defender to move", "8/3K2k1/4P3/8/8/1P6/8/8 b - - 0 1", 451 + 150 + 50 * 5},
      // the king in front of its own pawn is no escort: the pawn cannot run.
      // structure: (250 - 36 + 43) * 176 / 128 = 353
      {"its own king in front", "8/8/2K5/8/8/2P5/2P5/7k w - - 0 1", 353},
      {"its own king in front, the defender to move", "8/8/2K5/8/8/2P5/2P5/7k b - - 0 1", 353},
      // structure: (250 - 39 + 34) * 176 / 128 = 336
      {"the same pawns with the king behind", "8/8/8/8/8/2P5/2P1K3/7k w - - 0 1", 336 + 150 + 50 * 2},
      // rook pawns: the defending king on or next to the promotion square
      {"h-pawns, the king on h8 (leads 261)", "7k/8/8/7P/7P/8/8/6K1 w - - 0 1", 0},
      {"h-pawns, the king on h8, the defender to move", "7k/8/8/7P/7P/8/8/6K1 b - - 0 1", 0},
      {"h-pawns, the king on g7 (leads 177)", "8/6k1/8/7P/7P/8/8/6K1 w - - 0 1", 0},
      {"h-pawns, the king on g8 (leads 319)", "6k1/8/8/7P/7P/8/5K2/8 w - - 0 1", 0},
      {"a-pawns, the king on a8 and its own on b6", "k7/8/1K6/P7/P7/8/8/8 w - - 0 1", 0},
      // (250 - 45 - 58) * 176 / 128 = 202
      {"h-pawns, the king on f7 is too far", "8/5k2/8/7P/7P/8/8/6K1 w - - 0 1", 202},
      // (250 - 107 - 32) * 176 / 128 = 152
      {"h-pawns, the king on h6 is not next to h8", "8/8/7k/7P/7P/8/8/6K1 w - - 0 1", 152},
      // (250 + 6 + 10) * 176 / 128 = 365
      {"h- and g-pawns, the king on h8", "7k/8/8/7P/6P1/8/8/6K1 w - - 0 1", 365},
  };
  for (const Case &c : cases)
    for (const FenTwin &twin : FourTwins(c.fen))
    {
      SCOPED_TRACE(std::string(c.what) + ": " + twin.fen);
      ReadInto(&POS, PLIES, twin.fen);
      EXPECT_EQ(WhiteValueNow(), twin.sign * c.value);
    }
}

// The men giving check, recorded for the move generators: pawns, and a king
// that has just stepped next to the other one (a move the search must refuse).
TEST(KingPawnRace, RecordsTheCheckingMen)
{
  struct Case
  {
    const char *what, *fen, *move;
    // the checking men of the Black king, and of the White king
    const char *checks_black, *checks_white;
  } cases[] = {
      {"a pawn checks", "4k3/3P4/8/8/8/8/6P1/4K3 b - - 0 1", nullptr, "d7", nullptr},
      {"no check", "4k3/8/3P4/8/8/8/6P1/4K3 b - - 0 1", nullptr, nullptr, nullptr},
      {"the kings touch", "8/8/4k3/8/4K3/8/1P4p1/8 w - - 0 1", "e4e5", "e5", "e6"},
      // the king steps into a pawn's check as well
      {"the kings touch, a pawn checks too", "8/8/2p1k3/8/4K3/8/6P1/8 w - - 0 1", "e4d5", "d5", "c6 e6"},
  };
  for (const Case &c : cases)
    for (const FenTwin &twin : FourTwins(c.fen))
    {
      SCOPED_TRACE(std::string(c.what) + ": " + twin.fen);
      ReadInto(&POS, PLIES, twin.fen);
      if (c.move)
      {
        const std::string from = TwinSquare(std::string(c.move, 2), twin), to = TwinSquare(c.move + 2, twin);
        Make(&POS, perft::Code((from + to).c_str()));
      }
      SpoilMaps(POS.DYN);
      WhiteValueNow();
      auto set = [&](const char *names) {
        uint64 b = 0;
        for (std::string rest = names ? names : ""; !rest.empty(); rest.erase(0, 3))
          b |= SqSet[perft::Square(TwinSquare(rest.substr(0, 2), twin).c_str())];
        return b;
      };
      // the colours exchange in the flipped twins
      const uint64 black = set(c.checks_black), white = set(c.checks_white);
      EXPECT_EQ(POS.DYN->bKcheck, twin.flipped ? white : black);
      EXPECT_EQ(POS.DYN->wKcheck, twin.flipped ? black : white);
      ExpectMapsOfPosition(&POS, "kings and pawns");
    }
}
}  // namespace
