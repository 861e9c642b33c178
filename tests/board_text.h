// Reading board text in tests.
#pragma once

#include <cctype>

#include "Quindalor.h"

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
