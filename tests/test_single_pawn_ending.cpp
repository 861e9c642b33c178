// King and pawn against king: every position of the ending is scored by the
// bit-base verdict, whichever way the rest of the evaluation leans before
// the verdict is read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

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
  EvalHash[POS.DYN->HASH & (EVAL_HASH_SIZE - 1)].store(0, std::memory_order_relaxed);
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
}

std::string Name(int s) { return std::string{(char)('a' + (s & 7)), (char)('1' + (s >> 3))}; }
}  // namespace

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
