// Position set-up from FEN text, move-path counting (perft) through the
// engine's own generators, and small move-text helpers for the move tests.
#pragma once

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"

namespace perft
{
// A position record of the tests' own with its ply stack, apart from the
// engine's main record.
inline typePOS &Record()
{
  static typePOS POS;
  static typeDYNAMIC PLY[MAX_PLY_STACK];
  POS.DYN_ROOT = PLY;
  return POS;
}

// Reads fen into the tests' record and maps its attacks.
inline typePOS *FromFEN(const std::string &fen)
{
  EnsureTables();
  typePOS *POSITION = &Record();
  ReadFEN(POSITION, fen.c_str());
  Mobility(POSITION);
  return POSITION;
}

// The same position with the colours exchanged: ranks mirrored, case of
// every man swapped, the other side to move, castling rights and the
// en-passant square mirrored. Perft counts of the two must agree.
inline std::string MirrorFEN(const std::string &fen)
{
  std::string fields[6];
  size_t n = 0, i = 0;
  while (i < fen.size() && n < 6)
  {
    while (i < fen.size() && fen[i] == ' ')
      i++;
    while (i < fen.size() && fen[i] != ' ')
      fields[n] += fen[i++];
    if (!fields[n].empty())
      n++;
  }
  auto swapCase = [](char c) {
    return std::isupper((unsigned char)c) ? (char)std::tolower((unsigned char)c)
                                          : (char)std::toupper((unsigned char)c);
  };

  std::string board, rank;
  for (size_t j = 0; j <= fields[0].size(); j++)
    if (j == fields[0].size() || fields[0][j] == '/')
    {
      board = board.empty() ? rank : rank + "/" + board;
      rank.clear();
    }
    else
      rank += swapCase(fields[0][j]);

  std::string castle;
  for (char c : std::string("KQkq"))
    if (fields[2].find(swapCase(c)) != std::string::npos)
      castle += c;
  if (castle.empty())
    castle = "-";

  std::string ep = fields[3];
  if (ep != "-" && ep.size() == 2)
    ep[1] = (char)('1' + ('8' - ep[1]));

  return board + (fields[1] == "w" ? " b " : " w ") + castle + " " + ep + " " +
         (n > 4 ? fields[4] : "0") + " " + (n > 5 ? fields[5] : "1");
}

// Whether the side that has just moved left its own king attacked; the
// attack sets of the new position must be mapped.
inline bool MoverInCheck(const typePOS *POSITION)
{
  const typeDYNAMIC *D = POSITION->DYN;
  return POSITION->wtm ? (SqSet[POSITION->bKsq] & D->wAtt) != 0
                       : (SqSet[POSITION->wKsq] & D->bAtt) != 0;
}

// Every move list of the side to move as the engine takes it: the evasions
// in check, otherwise the captures followed by the quiet moves.
inline typeMoveList *AllMoves(typePOS *POSITION, typeMoveList *list)
{
  const typeDYNAMIC *D = POSITION->DYN;
  if (POSITION->wtm ? D->wKcheck : D->bKcheck)
    return EvasionMoves(POSITION, list, ~0ULL);
  return OrdinaryMoves(POSITION, CaptureMoves(POSITION, list, ~0ULL));
}

// Legal move paths of length depth (at least 1); the attack sets of the
// current record must be those of the position.
inline uint64_t Count(typePOS *POSITION, int depth)
{
  typeMoveList list[MOVE_LIST_SIZE];
  typeMoveList *end = AllMoves(POSITION, list);
  uint64_t n = 0;
  for (typeMoveList *m = list; m < end; m++)
  {
    const uint32_t move = MOVE_CODE(m->move);
    Make(POSITION, move);
    Mobility(POSITION);
    if (!MoverInCheck(POSITION))
      n += depth > 1 ? Count(POSITION, depth - 1) : 1;
    Undo(POSITION, move);
  }
  return n;
}

// The legal moves of fen, found with the generators and a king test of the
// tests' own record, apart from the records the search uses.
inline std::vector<uint32_t> LegalMoves(const std::string &fen)
{
  typePOS *POSITION = FromFEN(fen);
  typeMoveList list[MOVE_LIST_SIZE];
  typeMoveList *end = AllMoves(POSITION, list);
  std::vector<uint32_t> legal;
  for (typeMoveList *m = list; m < end; m++)
  {
    const uint32_t move = MOVE_CODE(m->move);
    Make(POSITION, move);
    Mobility(POSITION);
    if (!MoverInCheck(POSITION))
      legal.push_back(move);
    Undo(POSITION, move);
  }
  return legal;
}

// Perft of the position read from fen.
inline uint64_t Perft(const std::string &fen, int depth) { return Count(FromFEN(fen), depth); }

inline int Square(const char *t) { return (t[0] - 'a') + 8 * (t[1] - '1'); }

// Move code of a text such as "e2e4" with the kind given apart (FlagOO ...).
inline uint32_t Code(const char *text, uint32_t kind = 0)
{
  return kind | (uint32_t)(Square(text) << 6 | Square(text + 2));
}

// Text of a move code, with the promotion letter: "e7e8q".
inline std::string Text(uint32_t move)
{
  std::string t;
  for (int s : {(int)FROM(move), (int)TO(move)})
  {
    t += (char)('a' + FILE(s));
    t += (char)('1' + RANK(s));
  }
  if (MOVE_IS_PROMOTION(move))
    t += "....nbrq"[MOVE_KIND(move) >> 12];
  return t;
}
}  // namespace perft
