// Making and taking back moves.
#pragma once

#include <cstdint>

struct TP;

// White moves made on thread 0; every 4096th one runs the stop test.
extern uint64_t NODE_CHECK;

// castling rights a move keeps, by each of its two squares
extern const uint8_t CastleTable[64];
// promoted man by move kind (4 knight ... 7 queen); a bishop is given as the
// light-square code and turned into the dark one on a dark square
extern const uint8_t PromW[8], PromB[8];
// by file: the squares beside a pawn that has just made a double step, from
// which an enemy pawn could take it en passant (fourth rank for a White pawn,
// fifth rank for a Black one)
extern const uint64_t WhiteEP[8], BlackEP[8];

// Play a pseudo-legal move of the side to move; the routine's colour must be
// the side to move. These count a node; MakeWhite on thread 0 also drives
// the periodic stop test.
void MakeWhite(struct TP *POSITION, uint32_t move);
void MakeBlack(struct TP *POSITION, uint32_t move);
// Take back the last move made in POSITION; the routine's colour is the side
// that made it.
void UndoWhite(struct TP *POSITION, uint32_t move);
void UndoBlack(struct TP *POSITION, uint32_t move);
// For use outside the search: plays the move for the side to move without
// counting a node and without ever reaching the stop test.
void Make(struct TP *POSITION, uint32_t move);
// Takes back the last move, whichever side made it.
void Undo(struct TP *POSITION, uint32_t move);

// The rotated occupancies follow a man lifted from s or placed on s, and a
// man moved between a and b. Only the line lookups without BMI2 read them;
// a build with BMI2 leaves them 0.
inline void RotatedLift(struct TP *POSITION, int s)
{
  if constexpr (!LINES_BY_PEXT)
  {
    POSITION->OccupiedL90 &= ClearL90[s];
    POSITION->OccupiedL45 &= ClearL45[s];
    POSITION->OccupiedR45 &= ClearR45[s];
  }
}

inline void RotatedPlace(struct TP *POSITION, int s)
{
  if constexpr (!LINES_BY_PEXT)
  {
    POSITION->OccupiedL90 |= SetL90[s];
    POSITION->OccupiedL45 |= SetL45[s];
    POSITION->OccupiedR45 |= SetR45[s];
  }
}

inline void RotatedToggle(struct TP *POSITION, int a, int b)
{
  if constexpr (!LINES_BY_PEXT)
  {
    POSITION->OccupiedL90 ^= SetL90[a] | SetL90[b];
    POSITION->OccupiedL45 ^= SetL45[a] | SetL45[b];
    POSITION->OccupiedR45 ^= SetR45[a] | SetR45[b];
  }
}

// The castling rook's move from rfr to rto on the board alone (square array,
// bitboards, occupancies). A toggle: making and taking back call it alike,
// with the squares in the same or the opposite order.
template <int W> inline void CastleRookOnBoard(struct TP *POSITION, int rfr, int rto)
{
  typedef Side<W> S;
  const uint64_t both = SqSet[rfr] | SqSet[rto];
  POSITION->bitboard[S::Occ] ^= both;
  POSITION->bitboard[S::R] ^= both;
  POSITION->OccupiedBW ^= both;
  RotatedToggle(POSITION, rfr, rto);
  POSITION->sq[rfr] = 0;
  POSITION->sq[rto] = S::R;
}

// The pawn key follows the pawns and both kings: ANDing a move's key change
// with these masks (by piece code) keeps or drops it without a branch.
constexpr uint64_t KEEP_KEY = ~0ULL;
inline constexpr uint64_t PAWN_OR_KING_KEY[16] = {0, KEEP_KEY, 0, KEEP_KEY, 0, 0, 0, 0,
                                                  0, KEEP_KEY, 0, KEEP_KEY, 0, 0, 0, 0};
inline constexpr uint64_t PAWN_KEY[16] = {0, KEEP_KEY, 0, 0, 0, 0, 0, 0, 0, KEEP_KEY, 0, 0, 0, 0, 0, 0};

// The key once the side to move has passed: the other side to move, and no
// en-passant chance left. Every move's key starts from it.
inline uint64_t KeyAfterPass(const typeDYNAMIC *DYN)
{
  uint64_t key = DYN->HASH ^ ZobristWTM;
  if (DYN->ep)
    key ^= ZobristEP[DYN->ep & 7];
  return key;
}

// The key of the position after `move` as an ordinary move or capture
// leaves it (castling, en passant and promotion change it further).
inline uint64_t GuessChildKey(const struct TP *POSITION, uint32_t move)
{
  const int fr = FROM(move), to = TO(move), pi = POSITION->sq[fr], cp = POSITION->sq[to];
  uint64_t key = KeyAfterPass(POSITION->DYN) ^ ZOBRIST[pi][fr] ^ ZOBRIST[pi][to];
  if (cp)
    key ^= ZOBRIST[cp][to];
  return key;
}
