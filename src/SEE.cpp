// Static exchange test.
//
// The test bounds the exchange instead of valuing it: d is kept as the
// mover's balance if the exchange stopped right after the next capture of
// the mover, so after an enemy capture a balance below -60 means the move
// loses even if the mover recaptures and stops, and after the mover's own
// capture a balance of -60 or more means the move is safe even if the enemy
// recaptures. No swap list is needed. The occupancies are never updated: an
// x-ray is always read from the man just used, which is the nearest one on
// its side of the destination, so the occupancy at the start suffices.
#include "Quindalor.h"

namespace
{
// Piece values by code for the mover and the man it takes. The king's value
// is so large that a king move onto an attacked square always fails.
const int Value[16] = {0, 100, 325, 12345678, 325, 325, 500, 975,
                       0, 100, 325, 12345678, 325, 325, 500, 975};

// Values inside the exchange. A king captures only as the last man: the
// defending side's king counts ValueKing, the mover's own king MoverKing,
// and a balance above KingTookLast means the enemy king has just captured
// on a square the mover still attacks.
enum
{
  ValueP = 100, ValueN = 325, ValueB = 325, ValueR = 500, ValueQ = 975,
  ValueKing = 12345, MoverKing = 23456, KingTookLast = 6174
};
// the most the mover may lose and still accept the move
constexpr int MARGIN = 60;
// LINE's kind for two squares on no common line
constexpr int NO_LINE = 37;

// The men of the exchange in the order they are sent in.
enum { PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING };
const int ExchangeValue[6] = {ValueP, ValueN, ValueB, ValueR, ValueQ, ValueKing};

// The least valuable man of the side whose piece codes start at own + 1
// among attackers: its kind as above (its square in s), or -1 when the side
// has none; among men of one kind the lowest square.
inline int LeastAttacker(const uint64 *bitboard, uint64 attackers, int own, int &s)
{
  uint64 m;
  if ((m = attackers & bitboard[own + wEnumP]))
    return s = BSF(m), PAWN;
  if ((m = attackers & bitboard[own + wEnumN]))
    return s = BSF(m), KNIGHT;
  if ((m = attackers & (bitboard[own + wEnumBL] | bitboard[own + wEnumBD])))
    return s = BSF(m), BISHOP;
  if ((m = attackers & bitboard[own + wEnumR]))
    return s = BSF(m), ROOK;
  if ((m = attackers & bitboard[own + wEnumQ]))
    return s = BSF(m), QUEEN;
  if ((m = attackers & bitboard[own + wEnumK]))
    return s = BSF(m), KING;
  return -1;
}

// Whether the man on fr is the slider that pins the man on s along the line
// of kind pinLine from the enemy king: fr lies on that line with nothing
// between it and s. (With the king on one side of s and nothing between
// them, a man that s sees on the other side is the first one beyond it.)
inline bool MovesThePinner(const typePOS *POSITION, int s, int pinLine, int fr)
{
  return LINE[fr][s] == pinLine && (INTERPOSE[s][fr] & POSITION->OccupiedBW) == SqSet[fr];
}

template <int W> unsigned char SEE(typePOS *POSITION, uint32 move)
{
  using S = Side<W>;
  const int fr = FROM(move), to = TO(move);
  const uint64 *bitboard = POSITION->bitboard;
  const uint8 *sq = POSITION->sq;
  // squares from which a pawn of the mover / of the enemy attacks to
  const uint64 ownPawnFrom = W ? AttPw[to] : AttPb[to];
  const uint64 oppPawnFrom = W ? AttPb[to] : AttPw[to];

  // 1. What the mover risks beyond what it takes. A capture of a man worth
  // as much as the mover, or nearly, is safe at once: the mover can always
  // stop after the first recapture with at most 60 lost. (This needs no pin
  // data, so the pins are looked at only after it.)
  int d = Value[sq[fr]] - Value[sq[to]];
  if (d <= MARGIN)
    return 1;

  // 1b. Nothing can take on the destination when no enemy man attacks it
  // and none attacks the mover's square: an enemy slider behind the mover
  // on its line would attack that square first. The ply's attack maps are
  // those of the position as it stands.
  if (!(S::OppAtt(POSITION->DYN) & (SqSet[fr] | SqSet[to])))
    return 1;

  // 2. Enemy men pinned against their king may not defend, unless the move
  // lands on the pin line itself or takes the pinning slider away. The x-ray
  // set belongs to this ply, but the board's table of pinners (XRAYw/XRAYb)
  // holds whatever the last position mapped left there, often a descendant
  // searched since: the pinner is read from the board as it stands instead,
  // the first man beyond the pinned one on the line from the king.
  uint64 allowed = ~0ULL;
  const int oppKing = S::OppKingSq(POSITION);
  for (uint64 b = S::Xray(POSITION->DYN) & bitboard[S::OppOcc]; b; BitClear(b))
  {
    const int s = BSF(b);
    const int pinLine = LINE[s][oppKing];
    if (LINE[to][s] != pinLine && !MovesThePinner(POSITION, s, pinLine, fr))
      allowed &= SqClear[s];
  }

  // 3. hanging the man to a pawn
  if (d > ValueP && (bitboard[S::OppP] & allowed & oppPawnFrom))
    return 0;

  // 4. to a knight
  const uint64 N = (bitboard[S::N] | (bitboard[S::OppN] & allowed)) & AttN[to];
  if (d > ValueN && (N & bitboard[S::OppN]))
    return 0;

  // 5. to a bishop; the men that move along each kind of line, and the
  // occupancy of the four lines through the destination
  const uint64 oppAllowed = allowed & bitboard[S::OppOcc];
  const uint64 diagonalMen = bitboard[S::Q] | bitboard[S::BL] | bitboard[S::BD] |
                             ((bitboard[S::OppQ] | bitboard[S::OppBL] | bitboard[S::OppBD]) & oppAllowed);
  const uint64 straightMen = bitboard[S::Q] | bitboard[S::R] |
                             ((bitboard[S::OppQ] | bitboard[S::OppR]) & oppAllowed);
  const uint64 TableIndex[4] = {diagonalMen, diagonalMen, straightMen, straightMen};
  const int SlideIndex[4] = {(int)LINE_INDEX(POSITION, OccupiedL45, 0, to), (int)LINE_INDEX(POSITION, OccupiedR45, 1, to),
                             (int)LINE_INDEX(POSITION, OccupiedBW, 2, to), (int)LINE_INDEX(POSITION, OccupiedL90, 3, to)};
  const uint64 D = ((LineMask[0][to][SlideIndex[0]] | LineMask[1][to][SlideIndex[1]]) & diagonalMen) | N;
  if (d > ValueB && (D & (bitboard[S::OppBL] | bitboard[S::OppBD])))
    return 0;

  // 6. every attacker of the destination but the mover
  uint64 remaining = ~(SqSet[fr] | SqSet[to]);
  uint64 attackers = (bitboard[S::P] & ownPawnFrom) |
                     ((bitboard[wEnumK] | bitboard[bEnumK]) & AttK[to]) |
                     (bitboard[S::OppP] & allowed & oppPawnFrom) |
                     ((LineMask[2][to][SlideIndex[2]] | LineMask[3][to][SlideIndex[3]]) & straightMen) | D;
  attackers &= remaining;

  // 7. the man standing behind the mover on its line joins in
  const int t = LINE[fr][to];
  if (t != NO_LINE)
    attackers |= LineMask[t][fr][SlideIndex[t]] & remaining & TableIndex[t];

  // 8. the balance if the enemy takes the moved man and stops there
  d = -d;

  // 9. alternate captures, least valuable man first
  int s, kind;
  for (;;)
  {
    // 9.1 an attacker in the set is never found again through an x-ray
    remaining &= ~attackers;

    // 9.2 the enemy's capture
    kind = LeastAttacker(bitboard, attackers, S::Opp, s);
    if (kind < 0)
      return 1;
    attackers &= SqClear[s];
    // a man used is gone for good, even one that an x-ray brought in during
    // this very round, so no later x-ray through its square can count it twice
    remaining &= SqClear[s];
    if (kind >= BISHOP && kind <= QUEEN)
    {
      const int u = LINE[s][to];
      attackers |= LineMask[u][s][SlideIndex[u]] & remaining & TableIndex[u];
    }

    // 9.3 losing even if the mover recaptures and stops
    d += ExchangeValue[kind];
    if (d < -MARGIN)
      return 0;

    // 9.4 the mover's capture
    kind = LeastAttacker(bitboard, attackers, S::Own, s);
    if (kind < 0)
      return 0;
    attackers &= SqClear[s];
    remaining &= SqClear[s];
    int v;
    if (kind == KING)
    {
      if (d > KingTookLast)
        return 1;
      v = MoverKing;
    }
    else
    {
      v = ExchangeValue[kind];
      if (kind >= BISHOP)
      {
        const int u = LINE[s][to];
        attackers |= LineMask[u][s][SlideIndex[u]] & remaining & TableIndex[u];
      }
    }

    // 9.5 safe even if the enemy recaptures
    d -= v;
    if (d >= -MARGIN)
      return 1;
  }
}
}  // namespace

unsigned char WhiteSEE(typePOS *POSITION, uint32 move) { return SEE<WHITE>(POSITION, move); }
unsigned char BlackSEE(typePOS *POSITION, uint32 move) { return SEE<BLACK>(POSITION, move); }
