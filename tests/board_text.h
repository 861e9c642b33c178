// Reading board text in tests: square names and FEN letters.
#pragma once

#include <cctype>
#include <string>

#include "Quindalor.h"

// Square number of a square name such as "e4" (a1 = 0, h8 = 63).
inline int Square(const char *name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }
inline int Square(const std::string &name) { return Square(name.c_str()); }

// Piece code of a FEN letter standing on square s (a bishop's code follows
// the colour of its square); -1 for any other character.
inline int PieceCodeOf(char c, int s)
{
  int code;
  switch (std::tolower((unsigned char)c))
  {
  case 'p': code = wEnumP; break;
  case 'n': code = wEnumN; break;
  case 'k': code = wEnumK; break;
  case 'b': code = ((DARK >> s) & 1) ? wEnumBD : wEnumBL; break;
  case 'r': code = wEnumR; break;
  case 'q': code = wEnumQ; break;
  default: return -1;
  }
  return std::islower((unsigned char)c) ? code + 8 : code;
}
