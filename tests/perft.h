// Position set-up from FEN text, the legal-move walker and move-path
// counting (perft) through the engine's own generators, and small move-text
// helpers for the move tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "board_text.h"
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
  if (InCheck(POSITION))
    return EvasionMoves(POSITION, list, ~0ULL);
  return OrdinaryMoves(POSITION, CaptureMoves(POSITION, list, ~0ULL));
}

// Calls visit(move) for each legal move of the side to move while the move
// is made and the new position's attacks are mapped, then takes it back.
// The attack sets of the current record must be those of the position.
template <class Visit> inline void ForEachLegalMove(typePOS *POSITION, Visit visit)
{
  typeMoveList list[MOVE_LIST_SIZE];
  typeMoveList *end = AllMoves(POSITION, list);
  for (typeMoveList *m = list; m < end; m++)
  {
    const uint32_t move = MOVE_CODE(m->move);
    Make(POSITION, move);
    Mobility(POSITION);
    if (!MoverInCheck(POSITION))
      visit(move);
    Undo(POSITION, move);
  }
}

// Legal move paths of length depth (at least 1).
inline uint64_t Count(typePOS *POSITION, int depth)
{
  uint64_t n = 0;
  ForEachLegalMove(POSITION, [&](uint32_t) { n += depth > 1 ? Count(POSITION, depth - 1) : 1; });
  return n;
}

// The legal moves of the side to move.
inline std::vector<uint32_t> LegalMoves(typePOS *POSITION)
{
  std::vector<uint32_t> legal;
  ForEachLegalMove(POSITION, [&](uint32_t move) { legal.push_back(move); });
  return legal;
}

// The legal moves of fen, in the tests' own record, apart from the records
// the search uses.
inline std::vector<uint32_t> LegalMoves(const std::string &fen) { return LegalMoves(FromFEN(fen)); }

// Perft of the position read from fen.
inline uint64_t Perft(const std::string &fen, int depth) { return Count(FromFEN(fen), depth); }

using ::Square;  // the square names of board_text.h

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
