// The static evaluation driver: material from the material table (or counted
// when the table does not cover it), the evaluation cache, the lazy exit, the
// term evaluation, the blend of the opening and endgame halves by the game
// phase, the scaling by the material token, and the store.
//
// Every term is computed from White's point of view; only the final value is
// turned to the side to move. The driver is written once over the side to
// move W, which decides that turn, the lazy window and the learning step.
#include "Quindalor.h"

std::atomic<uint64_t> EvalHash[EVAL_HASH_SIZE];

void EvalHashClear()
{
  for (int i = 0; i < EVAL_HASH_SIZE; i++)
    EvalHash[i].store(0, std::memory_order_relaxed);
}

namespace
{
// upper 48 bits of the position key, kept in a cache word above the value
constexpr uint64 EVAL_KEY_BITS = 0xffffffffffff0000ULL;
// material word: set when the material table does not cover the material
constexpr uint32 BEYOND_TABLE = 0x80000000u;
constexpr uint32 PHASE_BITS = 0xff;
constexpr int FULL_PHASE = 32;
constexpr int UNSCALED_TOKEN = 128;
// a cached value beyond this is a mate score or a known result
constexpr int EXACT_LIMIT = 15000;
// every lazy exit in a row widens the next ply's lazy margin by this much
constexpr int LAZY_MARGIN_STEP = 16;

// Material values used when the table does not cover the material.
enum { PawnValue = 100, KnightValue = 325, BishopValue = 325, RookValue = 500, QueenValue = 975,
       BishopPairValue = 50 };

// The game phase's weight of the opening half: (opening * phase + endgame *
// (32 - phase)) / 32, truncating toward zero.
inline int Blend(int32_t pair, int phase)
{
  return (OpeningOf(pair) * phase + EndgameOf(pair) * (FULL_PHASE - phase)) / FULL_PHASE;
}

// ---- material

// Whether colour W's men fit the material table: at most one queen, two
// rooks, one bishop of each square colour, two knights and eight pawns.
template <int W> inline bool FitsTable(const uint64 *bitboard)
{
  using S = Side<W>;
  return POPCNT(bitboard[S::Q]) <= 1 && POPCNT(bitboard[S::R]) <= 2 && POPCNT(bitboard[S::BL]) <= 1 &&
         POPCNT(bitboard[S::BD]) <= 1 && POPCNT(bitboard[S::N]) <= 2 && POPCNT(bitboard[S::P]) <= 8;
}

// Colour W's men counted at fixed values, with the bishop pair.
template <int W> inline int CountedMaterial(const uint64 *bitboard)
{
  using S = Side<W>;
  int value = QueenValue * POPCNT(bitboard[S::Q]) + RookValue * POPCNT(bitboard[S::R]) +
              PawnValue * POPCNT(bitboard[S::P]) + KnightValue * POPCNT(bitboard[S::N]) +
              BishopValue * POPCNT(bitboard[S::BL] | bitboard[S::BD]);
  if (bitboard[S::BL] && bitboard[S::BD])
    value += BishopPairValue;
  return value;
}

// Whether colour W has a knight, bishop, rook or queen.
template <int W> inline bool HasPiece(const uint64 *bitboard)
{
  using S = Side<W>;
  return (bitboard[S::N] | bitboard[S::BL] | bitboard[S::BD] | bitboard[S::R] | bitboard[S::Q]) != 0;
}

// Material the table does not cover (three bishops, two queens ...): the
// men are counted, and the flags keep only the null-move permissions.
void MaterialValue(typePOS *POSITION, int &matval, int &TOKEN)
{
  const uint64 *bitboard = POSITION->bitboard;
  typeDYNAMIC *DYN = POSITION->DYN;
  matval = CountedMaterial<WHITE>(bitboard) - CountedMaterial<BLACK>(bitboard);
  DYN->flags = 0;
  if (HasPiece<WHITE>(bitboard))
    DYN->flags |= MATERIAL_FLAG_WHITE_NULL;
  if (HasPiece<BLACK>(bitboard))
    DYN->flags |= MATERIAL_FLAG_BLACK_NULL;
  TOKEN = UNSCALED_TOKEN;
}

// Steps 1-2: matval, TOKEN and the flags. A material word marked beyond the
// table is never used to index it: the men are counted first, and only when
// they fit the table again is the mark dropped and the entry read.
inline void ReadMaterial(typePOS *POSITION, int &matval, int &TOKEN)
{
  typeDYNAMIC *DYN = POSITION->DYN;
  const uint64 *bitboard = POSITION->bitboard;
  if (DYN->material & BEYOND_TABLE)
  {
    if (!FitsTable<WHITE>(bitboard) || !FitsTable<BLACK>(bitboard))
    {
      MaterialValue(POSITION, matval, TOKEN);
      return;
    }
    DYN->material &= ~BEYOND_TABLE;  // the index bits describe the men again
  }
  const typeMATERIAL &entry = MATERIAL[MaterialIndex(DYN->material)];
  matval = entry.Value;
  TOKEN = entry.token;
  DYN->flags = entry.flags;
}

// ---- pawn record

// Step 4: copies the pawn-hash slot of the position's pawn key into PAWN_INFO,
// every word read whole since other threads may be storing into the slot, and
// unscrambles the key. Returns whether the copy belongs to this position.
inline bool ReadPawnRecord(typePOS *POSITION, typePawnEval *PAWN_INFO)
{
  const uint64 key = POSITION->DYN->PAWN_HASH;
  typePawnEval *slot = PawnHash + (key & (uint64)(PawnHashSize - 1));
  uint64 check = std::atomic_ref<uint64>(slot->PAWN_HASH).load(std::memory_order_relaxed);
  for (int i = 0; i < 3; i++)
  {
    PAWN_INFO->data[i] = std::atomic_ref<uint64>(slot->data[i]).load(std::memory_order_relaxed);
    check ^= PAWN_INFO->data[i];
  }
  PAWN_INFO->PAWN_HASH = check;
  return check == key;
}

// the pawn-structure score pair of the record
inline int32_t PawnScore(const typePawnEval *PAWN_INFO) { return (int32_t)PAWN_INFO->SCORE; }
// the number of files holding a pawn of colour W
template <int W> inline int PawnFileCount(const typePawnEval *PAWN_INFO)
{
  return W ? PAWN_INFO->wPfile_count : PAWN_INFO->bPfile_count;
}

// Refreshes PAWN_INFO when it is not the current position's record.
inline void RefreshPawnInfo(typePOS *POSITION, typePawnEval *PAWN_INFO, bool &current)
{
  if (!current)
  {
    PawnEval(POSITION, PAWN_INFO);
    current = true;
  }
}

// ---- steps of later modules

// stand-in until positional-gain learning is built (W is the side to move)
template <int W> inline void AdjustPositionalGain(typePOS *, uint32) {}

// stand-in until the kings-and-pawns evaluation is built: the scaled endgame half of pawns and squares, maps from Mobility
template <int W> inline void KingPawn(typePOS *POSITION, int matval, int TOKEN, const typePawnEval *PAWN_INFO)
{
  typeDYNAMIC *DYN = POSITION->DYN;
  const int v = ((EndgameOf((int32_t)((uint32)PawnScore(PAWN_INFO) + DYN->STATIC)) + matval) * TOKEN) / UNSCALED_TOKEN;
  DYN->Value = W ? v : -v;
  Mobility(POSITION);
}

// stand-in until the piece terms are built: the attack maps, checking men and x-rays from Mobility, no score
inline int32_t PieceTerms(typePOS *POSITION) { return Mobility(POSITION), 0; }
// stand-in until king safety is built: the king terms of both sides score nothing
inline int32_t KingTerms(typePOS *) { return 0; }
// stand-in until the piece terms are built: no threat bonus
inline int32_t ThreatBonus(typePOS *) { return 0; }
// stand-in until king safety is built: no cramp
inline int32_t CrampTerms(typePOS *) { return 0; }
// stand-in until the passed-pawn terms are built: no passed-pawn score
inline int32_t PassedPawnTerms(typePOS *) { return 0; }
// stand-in until the final corrections are built: v unchanged
inline int FinalCorrections(typePOS *, int v) { return v; }

// ---- the driver

// Stores the side-to-move value of the position in its cache slot.
inline void StoreEvalHash(const typeDYNAMIC *DYN)
{
  EvalHash[DYN->HASH & (EVAL_HASH_SIZE - 1)].store((DYN->HASH & EVAL_KEY_BITS) | ((uint32)DYN->Value & 0xffff),
                                                   std::memory_order_relaxed);
}

template <int W> void EvalFor(typePOS *POSITION, int min, int max, uint32 move)
{
  typeDYNAMIC *const DYN = POSITION->DYN;
  const typeDYNAMIC *const PREV = DYN - 1;
  int matval, TOKEN;

  // 1-2. material entry, or the counted material beyond the table
  DYN->exact = 0;
  ReadMaterial(POSITION, matval, TOKEN);

  // 3. cache: the stored value stands; the maps still have to be made
  const uint64 cached = EvalHash[DYN->HASH & (EVAL_HASH_SIZE - 1)].load(std::memory_order_relaxed);
  if (((cached ^ DYN->HASH) & EVAL_KEY_BITS) == 0)
  {
    const int b = (int16_t)(uint16)(cached & 0xffff);
    DYN->lazy = 0;
    Mobility(POSITION);
    DYN->Value = b;
    DYN->PositionalValue = (W ? b : -b) - matval;
    if (move && PREV->lazy == 0)
      AdjustPositionalGain<W>(POSITION, move);
    if (b < -EXACT_LIMIT || b > EXACT_LIMIT)
      DYN->exact = 1;
    return;
  }

  // 4. the pawn record, refreshed only where a step needs it
  typePawnEval PAWN_INFO;
  bool pawnCurrent = ReadPawnRecord(POSITION, &PAWN_INFO);
  const uint32 phaseByte = DYN->material & PHASE_BITS;
  const int phase = phaseByte < (uint32)FULL_PHASE ? (int)phaseByte : FULL_PHASE;

  // 5. kings and pawns only
  if (phaseByte == 0)
  {
    RefreshPawnInfo(POSITION, &PAWN_INFO, pawnCurrent);
    KingPawn<W>(POSITION, matval, TOKEN, &PAWN_INFO);
    DYN->lazy = 1;
    DYN->PositionalValue = 0;
    StoreEvalHash(DYN);
    return;
  }

  // 6. lazy exit, unless a side with a single minor piece has its pawns on
  // at most one file, or it is king, bishop and knight against king
  const uint8 flags = DYN->flags;
  if (flags & (MATERIAL_FLAG_WHITE_ONE_MINOR | MATERIAL_FLAG_BLACK_ONE_MINOR))
    RefreshPawnInfo(POSITION, &PAWN_INFO, pawnCurrent);
  if (!((flags & MATERIAL_FLAG_WHITE_ONE_MINOR) && PawnFileCount<WHITE>(&PAWN_INFO) <= 1) &&
      !((flags & MATERIAL_FLAG_BLACK_ONE_MINOR) && PawnFileCount<BLACK>(&PAWN_INFO) <= 1) &&
      !(flags & MATERIAL_FLAG_KBNK))
  {
    // 6.1 the squares the move changed: the man now on the destination (a
    // promoted piece after a promotion, the king after castling) and the man
    // it took
    const int to = TO(move), from = FROM(move), p = POSITION->sq[to];
    uint32 d = (uint32)PieceSquareValue[p][to] - (uint32)PieceSquareValue[p][from];
    if (DYN->cp)
      d -= (uint32)PieceSquareValue[DYN->cp][to];
    // 6.2 the estimate, White's view
    const int positional = PREV->PositionalValue + Blend((int32_t)d, phase);
    const int64_t v = (int64_t)positional + matval;
    // 6.3-6.4 outside the mover's window by more than the margin; the window
    // is the view of the side that moved, the other side of W
    const int L = PREV->lazy;
    const int64_t M = (int64_t)LAZY_MARGIN_STEP * L;
    const bool outside = W ? (v < -(int64_t)max - M || v > -(int64_t)min + M)
                           : (v < (int64_t)min - M || v > (int64_t)max + M);
    if (outside)
    {
      // 6.5 no store, no learning
      DYN->lazy = (uint8)(L + 1);
      DYN->Value = (int)(W ? v : -v);
      DYN->PositionalValue = positional;
      Mobility(POSITION);
      return;
    }
  }

  // 7. full evaluation: pawn structure and king shelter plus the piece squares
  RefreshPawnInfo(POSITION, &PAWN_INFO, pawnCurrent);
  uint32 Value = (uint32)PawnScore(&PAWN_INFO) + DYN->STATIC;
  Value += (uint32)PieceTerms(POSITION);       // 7.1-7.5 pawns, pieces, kings; the attack maps
  Value += (uint32)KingTerms(POSITION);        // 7.6
  Value += (uint32)ThreatBonus(POSITION);      // 7.7
  Value += (uint32)CrampTerms(POSITION);       // 7.8
  Value += (uint32)PassedPawnTerms(POSITION);  // 7.9

  // 8. blend by the phase, add the material, scale by the token
  int v = ((Blend((int32_t)Value, phase) + matval) * TOKEN) / UNSCALED_TOKEN;

  // 9. final corrections
  v = FinalCorrections(POSITION, v);

  // 10. store, then learn from the move that led here
  DYN->Value = W ? v : -v;
  DYN->PositionalValue = v - matval;
  DYN->lazy = 0;
  StoreEvalHash(DYN);
  if (move && PREV->lazy == 0)
    AdjustPositionalGain<W>(POSITION, move);
}
}  // namespace

void Eval(typePOS *POSITION, int min, int max, uint32 move)
{
  if (POSITION->wtm)
    EvalFor<WHITE>(POSITION, min, max, move);
  else
    EvalFor<BLACK>(POSITION, min, max, move);
}
