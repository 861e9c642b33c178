// The board as colour W sees it, for the routines of the evaluation written
// once over a colour: ahead is toward the enemy, ranks are counted from W's
// own side. Included by the modules pawn_eval and evaluation.
#pragma once

#include "Quindalor.h"

template <int W> struct View : Side<W>
{
  // the squares of s's file beyond s
  static uint64 Ahead(int s) { return W ? OpenFileW[s] : OpenFileB[s]; }
  // the ranks beyond the rank of s, and those behind it (the rank of s in
  // neither)
  static uint64 RanksAhead(int s) { return W ? InFrontW[RANK(s)] : InFrontB[RANK(s)]; }
  static uint64 RanksBehind(int s) { return W ? InFrontB[RANK(s)] : InFrontW[RANK(s)]; }
  // rank r itself and every rank beyond it
  static uint64 OnOrAheadOfRank(int r) { return W ? NotInFrontB[r] : NotInFrontW[r]; }
  // of a set on one file, the square met first coming from the own side
  // (White: the lowest), and the one met last
  static int Nearest(uint64 b) { return W ? BSF(b) : BSR(b); }
  static int Farthest(uint64 b) { return W ? BSR(b) : BSF(b); }
  // the rank index of s counted from W's side (White: 0 for rank 1)
  static int RelRank(int s) { return W ? RANK(s) : 7 - RANK(s); }
  // files b to g of ranks 4 to 6, counted from W's side
  static constexpr uint64 OutpostZone = W ? 0x7e7e7e000000ULL : 0x7e7e7e0000ULL;
  // the squares from which a pawn of colour W attacks s (diagonally behind s)
  static uint64 PawnAttackersOf(int s) { return W ? AttPw[s] : AttPb[s]; }
  // the squares a pawn of colour W on s attacks (diagonally in front of s)
  static uint64 PawnAttacksFrom(int s) { return W ? AttPb[s] : AttPw[s]; }
};
