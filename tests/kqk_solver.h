// King and queen against king, solved backwards from the mates, with the
// distance to mate of every position: the reference the database tests
// store in their files and compare the probes with.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Quindalor.h"

namespace kqk
{
inline bool Adjacent(int a, int b) { return a != b && abs((a & 7) - (b & 7)) <= 1 && abs((a >> 3) - (b >> 3)) <= 1; }

inline const int DIRECTIONS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// the squares a queen on q reaches, up to and excluding the first blocker
template <class F> void QueenRays(int q, uint64 blockers, F f)
{
  for (const auto &d : DIRECTIONS)
    for (int file = (q & 7) + d[0], rank = (q >> 3) + d[1]; file >= 0 && file < 8 && rank >= 0 && rank < 8;
         file += d[0], rank += d[1])
    {
      const int s = 8 * rank + file;
      if ((blockers >> s) & 1)
        break;
      f(s);
    }
}

inline bool QueenHits(int q, int target, int blocker)
{
  bool hit = false;
  QueenRays(q, 1ULL << blocker, [&](int s) { hit |= s == target; });
  return hit;
}

// value[mover][S][L][q]: mover 0 is the side with the queen (king on S, queen
// on q), mover 1 the lone king (on L); +1, 0, -1 for the side to move.
// plies[mover][S][L][q]: half-moves to the mate of a won or lost position.
struct KQK
{
  static const sint8 ILLEGAL = 9, OPEN = 8;
  sint8 value[2][64][64][64];
  uint8 plies[2][64][64][64];
  uint8 moves_left[64][64][64];

  bool Distinct(int S, int L, int q) const { return S != L && S != q && L != q && !Adjacent(S, L); }

  // the lone king may step to t (taking the queen when it stands there)
  bool LoneKingMay(int S, int L, int q, int t) const
  {
    return Adjacent(L, t) && t != S && !Adjacent(t, S) && (t == q || !QueenHits(q, t, S));
  }

  // The queen's side's moves as (S, q) after them, its king's first.
  std::vector<std::pair<int, int>> QueenSideMoves(int S, int L, int q) const
  {
    std::vector<std::pair<int, int>> moves;
    for (int t = 0; t < 64; t++)
      if (Adjacent(S, t) && t != q && Distinct(t, L, q))
        moves.push_back({t, q});
    QueenRays(q, 1ULL << S | 1ULL << L, [&](int t) { moves.push_back({S, t}); });
    return moves;
  }

  void Solve()
  {
    // Breadth first from the mates: a position is decided one half-move
    // after the last of the positions that decide it, so the queue holds
    // its positions by distance.
    std::vector<int> queue;  // mover x 2^18 + S x 4096 + L x 64 + q
    auto decided = [&](int mover, int S, int L, int q, sint8 v, int distance) {
      value[mover][S][L][q] = v;
      plies[mover][S][L][q] = (uint8)distance;
      queue.push_back(mover << 18 | S << 12 | L << 6 | q);
    };
    for (int S = 0; S < 64; S++)
      for (int L = 0; L < 64; L++)
        for (int q = 0; q < 64; q++)
        {
          value[0][S][L][q] = value[1][S][L][q] = ILLEGAL;
          plies[0][S][L][q] = plies[1][S][L][q] = 0;
          if (!Distinct(S, L, q))
            continue;
          if (!QueenHits(q, L, S))
            value[0][S][L][q] = OPEN;
          // the lone king's moves; taking an unguarded queen always draws
          int moves = 0;
          for (int t = 0; t < 64; t++)
            moves += LoneKingMay(S, L, q, t);
          moves_left[S][L][q] = (uint8)moves;
          value[1][S][L][q] = OPEN;
          if (moves == 0)
          {
            if (QueenHits(q, L, S))
              decided(1, S, L, q, -1, 0);  // mate
            else
              value[1][S][L][q] = 0;  // stalemate
          }
        }
    for (size_t next = 0; next < queue.size(); next++)
    {
      const int mover = queue[next] >> 18, S = queue[next] >> 12 & 63, L = queue[next] >> 6 & 63,
                q = queue[next] & 63;
      const int distance = plies[mover][S][L][q] + 1;
      if (mover == 1)
      {
        // the lone king is lost: every move of the queen's side into it wins
        QueenRays(q, 1ULL << S | 1ULL << L, [&](int from) {
          if (value[0][S][L][from] == OPEN)
            decided(0, S, L, from, 1, distance);
        });
        for (int from = 0; from < 64; from++)
          if (Adjacent(S, from) && from != L && from != q && value[0][from][L][q] == OPEN)
            decided(0, from, L, q, 1, distance);
      }
      else
        // the queen's side wins: a lone king whose every move comes here loses
        for (int from = 0; from < 64; from++)
          if (Adjacent(L, from) && from != S && from != q && value[1][S][from][q] == OPEN &&
              --moves_left[S][from][q] == 0)
            decided(1, S, from, q, -1, distance);
    }
    for (auto &side : value)
      for (auto &a : side)
        for (auto &b : a)
          for (sint8 &v : b)
            if (v == OPEN)
              v = 0;
  }

  // The exact-value byte of a position (0 for an impossible one): 1 the side
  // to move wins, 2 draw, 3 + the moves it has left when it loses.
  uint8 ExactValue(int mover, int S, int L, int q) const
  {
    const sint8 v = value[mover][S][L][q];
    if (v == ILLEGAL)
      return 0;
    return v > 0 ? 1 : v == 0 ? 2 : (uint8)(3 + plies[mover][S][L][q] / 2);
  }
};

// King pairs as the databases number them: the other king (K2) in the
// triangle a1-d1-d4, and with K2 on the diagonal the mover's king (K1) on or
// below it; K2 outer, K1 inner.
inline std::vector<std::pair<int, int>> KingPairs()
{
  std::vector<std::pair<int, int>> pairs;
  for (int k2 = 0; k2 < 64; k2++)
    for (int k1 = 0; k1 < 64; k1++)
    {
      const int f2 = k2 & 7, r2 = k2 >> 3, f1 = k1 & 7, r1 = k1 >> 3;
      if (k1 != k2 && !Adjacent(k1, k2) && f2 < 4 && r2 <= f2 && !(r2 == f2 && f1 < r1))
        pairs.push_back({k1, k2});
    }
  return pairs;
}

inline std::string Fen(int wK, int bK, int q, char queen, bool white_to_move)
{
  std::string fen;
  for (int rank = 7; rank >= 0; rank--)
  {
    int empty = 0;
    for (int file = 0; file < 8; file++)
    {
      const int s = 8 * rank + file;
      const char c = s == wK ? 'K' : s == bK ? 'k' : s == q ? queen : 0;
      if (!c)
      {
        empty++;
        continue;
      }
      if (empty)
        fen += (char)('0' + empty), empty = 0;
      fen += c;
    }
    if (empty)
      fen += (char)('0' + empty);
    if (rank)
      fen += '/';
  }
  return fen + (white_to_move ? " w - - 0 1" : " b - - 0 1");
}

// The ending solved once for all the tests that need it.
inline const KQK &Solved()
{
  static KQK *solved = nullptr;
  if (!solved)
  {
    solved = new KQK;
    solved->Solve();
  }
  return *solved;
}
}  // namespace kqk
