// The terms of the full evaluation of a position, read exactly as a score
// pair beyond the piece-square sum, with a pawn record of the test's choice;
// for the tests of the evaluation's terms. Each test file gets its own
// position record.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "board_text.h"
#include "fixtures.h"

namespace
{
typePOS POS;
typeDYNAMIC PLIES[MAX_PLY_STACK];

struct Pair
{
  int opening, endgame;
  bool operator==(const Pair &o) const { return opening == o.opening && endgame == o.endgame; }
  Pair operator-(const Pair &o) const { return {opening - o.opening, endgame - o.endgame}; }
  Pair operator+(const Pair &o) const { return {opening + o.opening, endgame + o.endgame}; }
};
inline std::ostream &operator<<(std::ostream &out, const Pair &p)
{
  return out << "(" << p.opening << ", " << p.endgame << ")";
}

// Plants a pawn record for the position's pawn key, so that the evaluation
// takes it as its own and reads these fields.
inline void PlantPawnRecord(typePawnEval record)
{
  const uint64 key = POS.DYN->PAWN_HASH;
  record.PAWN_HASH = key ^ record.data[0] ^ record.data[1] ^ record.data[2];
  *PawnSlot(key) = record;
}

// The planted records are fakes: they go with the test, so that no later
// evaluation of the same pawns reads them.
class PlantedPawnRecords : public testing::Test
{
protected:
  void TearDown() override
  {
    PawnHashReset();
    EvalHashClear();
  }
};

// The White positional value of a full evaluation at a forced game phase,
// with a pair added to the piece-square sum.
inline int PositionalAt(const typePawnEval &record, int phase, uint32 squares, int32_t extra)
{
  PlantPawnRecord(record);
  POS.DYN->material = (POS.DYN->material & ~0xffu) | (uint32)phase;
  POS.DYN->STATIC = squares + (uint32)extra;
  EvalHashClear();
  Eval(&POS, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);
  return POS.DYN->PositionalValue;
}

// The terms of the full evaluation of a FEN position as a pair, beyond the
// piece-square sum, which the evaluation adds as it stands (the record's
// pawn score is kept 0). The token of the material is set aside (128) while
// it runs, and so are the marks that let the final corrections call the
// position a draw. At phase 32 the blend is the opening half itself; at phase 16,
// with the opening half cancelled and the endgame half raised to be positive
// through the piece-square sum, two evaluations an endgame point apart give
// the endgame half without the rounding of the blend.
inline Pair Terms(const std::string &fen, typePawnEval record = {})
{
  ReadInto(&POS, PLIES, fen);
  EXPECT_NE(POS.DYN->material & 0xff, 0u) << "kings and pawns take another path";
  typeMATERIAL &entry = MATERIAL[MaterialIndex(POS.DYN->material)];
  const uint8 token = entry.token, flags = entry.flags;
  entry.token = 128;
  // the known-draw corrections would zero a sparse position's value: with
  // both null-move bits and no lone-minor or corner-drive marks none applies
  entry.flags = (uint8)((flags | MATERIAL_FLAG_WHITE_NULL | MATERIAL_FLAG_BLACK_NULL) &
                        ~(MATERIAL_FLAG_WHITE_ONE_MINOR | MATERIAL_FLAG_BLACK_ONE_MINOR | MATERIAL_FLAG_KBNK));
  const uint32 material = POS.DYN->material, squares = POS.DYN->STATIC;
  record.SCORE = 0;
  const int opening = PositionalAt(record, 32, squares, 0);
  constexpr int RAISE = 10000;
  const int low = PositionalAt(record, 16, squares, ScorePair(-opening, RAISE));
  const int high = PositionalAt(record, 16, squares, ScorePair(-opening, RAISE + 1));
  entry.token = token;
  entry.flags = flags;
  POS.DYN->material = material;
  POS.DYN->STATIC = squares;
  const int endgame = low + high - RAISE;
  return {opening - OpeningOf((int32_t)squares), endgame - EndgameOf((int32_t)squares)};
}

// The record seen from the other side of the board: colours exchanged, and
// with the ranks mirrored the light and dark squares exchanged too.
inline typePawnEval Flipped(typePawnEval r)
{
  typePawnEval f = {};
  f.wPfile_count = r.bPfile_count, f.bPfile_count = r.wPfile_count;
  f.wKdanger = r.bKdanger, f.bKdanger = r.wKdanger;
  f.wPlight = r.bPdark, f.wPdark = r.bPlight, f.bPlight = r.wPdark, f.bPdark = r.wPlight;
  f.wPassedFiles = r.bPassedFiles, f.bPassedFiles = r.wPassedFiles;
  f.wDrawWeight = r.bDrawWeight, f.bDrawWeight = r.wDrawWeight;
  return f;
}

inline typePawnEval PassedOn(uint8 whiteFiles, uint8 blackFiles = 0)
{
  typePawnEval r = {};
  r.wPassedFiles = whiteFiles, r.bPassedFiles = blackFiles;
  return r;
}

inline uint64 Bits(std::initializer_list<const char *> squares)
{
  uint64 b = 0;
  for (const char *s : squares)
    b |= 1ULL << Square(s);
  return b;
}

struct Case
{
  const char *what, *fen;
  Pair terms;  // every term of the position, White's view
};

inline void ExpectTerms(const Case *cases, size_t n)
{
  for (size_t i = 0; i < n; i++)
  {
    SCOPED_TRACE(std::string(cases[i].what) + ": " + cases[i].fen);
    EXPECT_EQ(Terms(cases[i].fen), cases[i].terms);
  }
}
}  // namespace
