// Positions for the database tests, placed man by man on named squares.
#pragma once

#include <string>
#include <vector>

#include "board_text.h"
#include "fixtures.h"

// The board symmetries of the database index, written out on their own:
// the file mirror (4), the rank mirror (2) and the reflection in the a1-h8
// diagonal (1); a symmetry number applies its parts in this order.
inline int FileMirror(int s) { return s ^ 7; }
inline int RankMirror(int s) { return s ^ 56; }
inline int Transpose(int s) { return 8 * (s & 7) + (s >> 3); }
inline int BoardSymmetry(int k, int s)
{
  if (k & 4)
    s = FileMirror(s);
  if (k & 2)
    s = RankMirror(s);
  if (k & 1)
    s = Transpose(s);
  return s;
}

struct PlacedMan
{
  char letter;  // FEN letter
  int square;
};

// The FEN of the men, with no castling or en-passant right.
inline std::string FenOf(const std::vector<PlacedMan> &men, bool white_to_move)
{
  char board[64];
  for (char &c : board)
    c = 0;
  for (const PlacedMan &m : men)
    board[m.square] = m.letter;
  std::string fen;
  for (int rank = 7; rank >= 0; rank--)
  {
    int empty = 0;
    for (int file = 0; file < 8; file++)
    {
      const char c = board[8 * rank + file];
      if (!c)
      {
        empty++;
        continue;
      }
      if (empty)
        fen += (char)('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty)
      fen += (char)('0' + empty);
    if (rank)
      fen += '/';
  }
  return fen + (white_to_move ? " w" : " b") + " - - 0 1";
}
