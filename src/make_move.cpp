// Making a move: everything the new position needs is derived incrementally
// from the previous per-ply record, by single-bit board updates and table
// additions and exclusive ors, never by looking at the whole board.
#include "Quindalor.h"
#include "material_value_steps.h"

#include <cstddef>
#include <cstring>

uint64_t NODE_CHECK = 0;

// A move keeps only the rights in the entries of both its squares: whatever
// leaves or lands on a king or rook home square ends the rights tied to it.
const uint8_t CastleTable[64] = {
    Kkq, 15, 15, 15, kq,  15, 15, Qkq,
    15,  15, 15, 15, 15,  15, 15, 15,
    15,  15, 15, 15, 15,  15, 15, 15,
    15,  15, 15, 15, 15,  15, 15, 15,
    15,  15, 15, 15, 15,  15, 15, 15,
    15,  15, 15, 15, 15,  15, 15, 15,
    15,  15, 15, 15, 15,  15, 15, 15,
    KQk, 15, 15, 15, KQ,  15, 15, KQq};

const uint8_t PromW[8] = {0, 0, 0, 0, wEnumN, wEnumBL, wEnumR, wEnumQ};
const uint8_t PromB[8] = {0, 0, 0, 0, bEnumN, bEnumBL, bEnumR, bEnumQ};

// the squares beside file f on a rank, no wrap round the board
constexpr uint64_t EpFlanks(int rank, int f)
{
  uint64_t flanks = 0;
  if (f > 0)
    flanks |= 1ULL << (f - 1);
  if (f < 7)
    flanks |= 1ULL << (f + 1);
  return flanks << (8 * rank);
}
const uint64_t WhiteEP[8] = {EpFlanks(R4, 0), EpFlanks(R4, 1), EpFlanks(R4, 2), EpFlanks(R4, 3),
                             EpFlanks(R4, 4), EpFlanks(R4, 5), EpFlanks(R4, 6), EpFlanks(R4, 7)};
const uint64_t BlackEP[8] = {EpFlanks(R5, 0), EpFlanks(R5, 1), EpFlanks(R5, 2), EpFlanks(R5, 3),
                             EpFlanks(R5, 4), EpFlanks(R5, 5), EpFlanks(R5, 6), EpFlanks(R5, 7)};

namespace
{
// The carried block is copied together with the padding after it, up to the
// attack maps: 32 bytes go as two whole 16-byte halves. The 28 bytes alone
// are copied as two overlapping 16-byte stores, and the key updates below,
// which read the keys straight back, would then wait for both stores
// instead of taking the value from one of them.
constexpr size_t CARRIED_COPY_BYTES = offsetof(typeDYNAMIC, wAtt);
static_assert(CARRIED_COPY_BYTES >= DYN_CARRIED_BYTES && CARRIED_COPY_BYTES % 16 == 0,
              "the carried copy must cover the carried block in whole halves");

// What the two colours' make routines need beyond the shared colour traits.
template <int W> struct MakeSideTraits
{
  static constexpr const uint8_t *Prom = W ? PromW : PromB;
  static constexpr const uint64_t *EpFlanks = W ? WhiteEP : BlackEP;
};

template <int W> inline void MakeSide(typePOS *POSITION, uint32 move)
{
  typedef Side<W> S;
  typedef MakeSideTraits<W> T;

  // 1. count the node; thread 0 runs the stop test every 4096 White moves,
  //    before the move is made, since the test may leave by a jump
  CountNodes(POSITION, 1);
  if (W && POSITION->cpu == 0)
  {
    NODE_CHECK++;
    if ((NODE_CHECK & 4095) == 0)
      CheckDone(POSITION, 0);
  }

  // 2. carry keys, material, sums and the small state into the next record
  typeDYNAMIC *POS0 = POSITION->DYN;
  typeDYNAMIC *POS1 = POS0 + 1;
  memcpy(POS1, POS0, CARRIED_COPY_BYTES);
  POSITION->DYN = POS1;

  // 3.
  POS1->reversible++;
  POS1->move = (uint16)move;

  // 4.
  const int fr = FROM(move), to = TO(move);
  const int kind = MOVE_KIND(move);
  const int pi = POSITION->sq[fr];

  // 5. castling rights (ZobristCastling[0] is 0, so an unchanged right costs
  //    nothing)
  const int oo = POS1->oo & CastleTable[to] & CastleTable[fr];
  const uint64 castle_key = ZobristCastling[POS1->oo ^ oo];
  POS1->HASH ^= castle_key;
  POS1->PAWN_HASH ^= castle_key;
  POS1->oo = (uint8)oo;

  // 6. an en-passant chance lasts one move
  if (POS1->ep)
  {
    POS1->HASH ^= ZobristEP[POS1->ep & 7];
    POS1->ep = 0;
  }

  // 7. lift the man
  POSITION->sq[fr] = 0;
  const uint64 clear_fr = SqClear[fr];
  POSITION->bitboard[S::Occ] &= clear_fr;
  POSITION->bitboard[pi] &= clear_fr;
  POSITION->OccupiedBW &= clear_fr;
  RotatedLift(POSITION, fr);

  // 8. the man's square value and key move with it
  POS1->STATIC += PieceSquareValue[pi][to] - PieceSquareValue[pi][fr];
  const int cp = POSITION->sq[to];
  POS1->cp = (uint8)cp;
  const uint64 move_key = ZOBRIST[pi][fr] ^ ZOBRIST[pi][to];
  POS1->HASH ^= move_key;

  // 9. the other side moves next; pawns and kings are part of the pawn key
  POSITION->wtm ^= 1;
  POSITION->height++;
  POS1->HASH ^= ZobristWTM;
  POS1->PAWN_HASH ^= move_key & PAWN_OR_KING_KEY[pi];
  if (pi == S::K)
    S::KingSq(POSITION) = (uint8)to;

  // 10. capture, or a move onto an empty square (castling moves the rook)
  if (cp)
  {
    const uint64 clear_to = SqClear[to];
    POSITION->bitboard[S::OppOcc] &= clear_to;
    POSITION->bitboard[cp] &= clear_to;
    POS1->material -= MATERIAL_VALUE[cp];
    POS1->STATIC -= PieceSquareValue[cp][to];
    const uint64 cap_key = ZOBRIST[cp][to];
    POS1->HASH ^= cap_key;
    POS1->PAWN_HASH ^= cap_key & PAWN_KEY[cp];
    POS1->reversible = 0;
  }
  else
  {
    POSITION->OccupiedBW |= SqSet[to];
    RotatedPlace(POSITION, to);
    if (kind == FlagOO)
    {
      POS1->reversible = 0;
      int rfr = -1, rto = -1;
      if (to == S::Rel(G1))
        rfr = S::Rel(H1), rto = S::Rel(F1);
      else if (to == S::Rel(C1))
        rfr = S::Rel(A1), rto = S::Rel(D1);
      if (rfr >= 0)
      {
        CastleRookOnBoard<W>(POSITION, rfr, rto);
        POS1->STATIC += PieceSquareValue[S::R][rto] - PieceSquareValue[S::R][rfr];
        POS1->HASH ^= ZOBRIST[S::R][rto] ^ ZOBRIST[S::R][rfr];
      }
    }
  }

  // 11. put the man
  POSITION->bitboard[S::Occ] |= SqSet[to];
  POSITION->bitboard[pi] |= SqSet[to];
  POSITION->sq[to] = (uint8)pi;

  // 12. pawn moves: en passant, promotion, or a double step that an enemy
  //     pawn beside the destination could answer en passant
  if (pi == S::P)
  {
    POS1->reversible = 0;
    if (kind == FlagEP)
    {
      const int victim = to - S::Up;
      const uint64 clear_v = SqClear[victim];
      POSITION->bitboard[S::OppOcc] &= clear_v;
      POSITION->bitboard[S::OppP] &= clear_v;
      POSITION->OccupiedBW &= clear_v;
      RotatedLift(POSITION, victim);
      POS1->material -= MATERIAL_VALUE[S::OppP];
      const uint64 victim_key = ZOBRIST[S::OppP][victim];
      POS1->HASH ^= victim_key;
      POS1->PAWN_HASH ^= victim_key;
      POS1->STATIC -= PieceSquareValue[S::OppP][victim];
      POSITION->sq[victim] = 0;
    }
    else if (kind >= FlagPromN)
    {
      int np = T::Prom[kind >> 12];
      // the bishop code follows the colour of its square
      np += (np == S::BL) & (int)((DARK >> to) & 1);
      POSITION->sq[to] = (uint8)np;
      // a second man of a code the material table holds once (or a third of
      // one it holds twice) is beyond what the table is indexed by
      if (POSITION->bitboard[np])
        POS1->material |= MATERIAL_OVERFLOW;
      POSITION->bitboard[S::P] &= SqClear[to];
      POSITION->bitboard[np] |= SqSet[to];
      POS1->material += MATERIAL_VALUE[np] - MATERIAL_VALUE[S::P];
      POS1->STATIC += PieceSquareValue[np][to] - PieceSquareValue[S::P][to];
      POS1->PAWN_HASH ^= ZOBRIST[S::P][to];
      POS1->HASH ^= ZOBRIST[S::P][to] ^ ZOBRIST[np][to];
    }
    else if ((W ? to - fr : fr - to) == 16 && (T::EpFlanks[FILE(to)] & POSITION->bitboard[S::OppP]))
    {
      POS1->ep = (uint8)((fr + to) >> 1);
      POS1->HASH ^= ZobristEP[POS1->ep & 7];
    }
  }

  // 13. repetition history
  POSITION->STACK[++POSITION->StackHeight] = POS1->HASH;

  // 14. the new position's first look is into the transposition table:
  //     start fetching its bucket now
  PrefetchOwnBucket(POS1->HASH);
}
} // namespace

void MakeWhite(typePOS *POSITION, uint32_t move) { MakeSide<WHITE>(POSITION, move); }
void MakeBlack(typePOS *POSITION, uint32_t move) { MakeSide<BLACK>(POSITION, move); }

// Moves made outside the search are not nodes and must never start the stop
// test. MakeWhite on thread 0 adds one to NODE_CHECK, so it is lowered first;
// when that would bring it down across a multiple of 4096 (low bits 0) the
// increment would land on the multiple and run the test, so it is left to
// end one higher instead.
void Make(typePOS *POSITION, uint32_t move)
{
  CountNodes(POSITION, (uint64)-1);
  if (POSITION->wtm)
  {
    if (POSITION->cpu == 0 && (NODE_CHECK & 4095))
      NODE_CHECK--;
    MakeSide<WHITE>(POSITION, move);
  }
  else
    MakeSide<BLACK>(POSITION, move);
}
