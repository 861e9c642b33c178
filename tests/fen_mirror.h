// The a-h mirror of a FEN position: every rank read backwards, so that a man
// on the a-file stands on the h-file and a light square becomes a dark one.
// Castling rights do not survive the mirror and are dropped.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fen_flip.h"

inline std::string MirrorFilesFEN(const std::string &fen)
{
  std::istringstream in(fen);
  std::string placement, side, castling, ep, rest;
  in >> placement >> side >> castling >> ep;
  std::getline(in, rest);

  std::string mirrored, rank;
  for (char c : placement + "/")
    if (c == '/')
    {
      std::reverse(rank.begin(), rank.end());  // a run length reads the same backwards
      mirrored += (mirrored.empty() ? "" : "/") + rank;
      rank.clear();
    }
    else
      rank += c;

  if (ep != "-" && ep.size() == 2)
    ep[0] = (char)('a' + 'h' - ep[0]);

  return mirrored + " " + side + " - " + ep + rest;
}


// A position and the sign that turns its White value into that of the
// position it was made from.
struct FenTwin
{
  std::string fen;
  int sign;
  bool flipped, mirrored;
};

// A position, its colour-flipped twin, its a-h mirror and the mirror of the
// twin: a rule of one colour or of one board edge shows in all four.
inline std::vector<FenTwin> FourTwins(const std::string &fen)
{
  const std::string flipped = FlipFEN(fen);
  return {{fen, 1, false, false},
          {flipped, -1, true, false},
          {MirrorFilesFEN(fen), 1, false, true},
          {MirrorFilesFEN(flipped), -1, true, true}};
}

// A square's name in one of the twins above.
inline std::string TwinSquare(const std::string &name, const FenTwin &twin)
{
  std::string s = name;
  if (twin.mirrored)
    s[0] = (char)('a' + 'h' - s[0]);
  return twin.flipped ? FlipSquareText(s) : s;
}
