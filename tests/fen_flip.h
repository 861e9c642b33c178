// The colour-flipped twin of a FEN position: ranks mirrored, colours, side to
// move, castling rights and en-passant square exchanged.
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

// A square name or a move text ("e2", "e2e4", "e7e8q") on the colour-flipped
// board: the rank of each square mirrored.
inline std::string FlipSquareText(std::string text)
{
  for (size_t i = 1; i < text.size() && i < 4; i += 2)
    text[i] = (char)('1' + '8' - text[i]);
  return text;
}

inline std::string FlipFEN(const std::string &fen)
{
  std::istringstream in(fen);
  std::string placement, side, castling, ep, rest;
  in >> placement >> side >> castling >> ep;
  std::getline(in, rest);

  std::vector<std::string> ranks;
  std::string rank;
  for (char c : placement + "/")
    if (c == '/')
      ranks.push_back(rank), rank.clear();
    else
      rank += std::isupper((unsigned char)c) ? (char)std::tolower((unsigned char)c)
                                             : (char)std::toupper((unsigned char)c);
  std::string flipped;
  for (int r = (int)ranks.size() - 1; r >= 0; r--)
    flipped += ranks[r] + (r ? "/" : "");

  std::string rights;
  for (char c : std::string("KQkq"))
  {
    const char was = std::isupper((unsigned char)c) ? (char)std::tolower((unsigned char)c)
                                                    : (char)std::toupper((unsigned char)c);
    if (castling.find(was) != std::string::npos)
      rights += c;
  }
  if (rights.empty())
    rights = "-";

  if (ep != "-" && ep.size() == 2)
    ep = FlipSquareText(ep);

  return flipped + " " + (side == "w" ? "b" : "w") + " " + rights + " " + ep + rest;
}
