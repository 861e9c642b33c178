// Move lists for the tactical searches: the checking moves tried after the
// captures, and the quiet moves that the evaluation has seen gain positional
// score.
//
// Written once over the colour W (1 White, 0 Black) with the board mirrored
// by s ^ 56; every bitboard is scanned from a1 upward for both colours.
#include "Quindalor.h"

namespace
{
// Colour constants beyond those of Side<W>.
template <int W> struct Tactical : Side<W>
{
  using S = Side<W>;
  static constexpr uint64 Rank2 = S::RankRel(R2), Rank3 = S::RankRel(R3);
  static constexpr uint64 Rank5 = S::RankRel(R5), Rank7 = S::RankRel(R7);
  static constexpr uint64 Rank8 = S::RankRel(R8);
  // pawn captures toward file a and toward file h, as shift distances
  static constexpr int ShiftA = W ? 7 : 9, ShiftH = W ? 9 : 7;
  // enemy king squares from which a pawn push can give check: the king on
  // our fourth rank or beyond, with a file beside it on the side concerned
  static constexpr uint64 KingFar =
      S::RankRel(R4) | S::RankRel(R5) | S::RankRel(R6) | S::RankRel(R7) | S::RankRel(R8);
  static constexpr uint64 KingFarNotH = KingFar & NOTh, KingFarNotA = KingFar & NOTa;
  // squares from which one of our pawns (an enemy pawn) attacks s
  static const uint64 *PawnAttackers() { return W ? AttPw : AttPb; }
  static const uint64 *OppPawnAttackers() { return W ? AttPb : AttPw; }
  static unsigned char SEE(typePOS *POSITION, uint32 move)
  {
    return W ? WhiteSEE(POSITION, move) : BlackSEE(POSITION, move);
  }
};

constexpr uint32 Code(int fr, int to) { return (uint32)(fr << 6 | to); }

inline typeMoveList *AddMoves(typeMoveList *LIST, int fr, uint64 targets)
{
  for (; targets; BitClear(targets))
    (LIST++)->move = Code(fr, BSF(targets));
  return LIST;
}

// Direct checks of one man on fr to the squares of targets: a destination
// that an enemy pawn (or knight) not pinned against its king attacks is
// given up at once, the rest must pass the exchange test.
template <int W>
inline typeMoveList *AddSafeChecks(typePOS *POSITION, typeMoveList *LIST, int fr, uint64 targets,
                                   uint64 oppPawns, uint64 oppKnights)
{
  using T = Tactical<W>;
  for (; targets; BitClear(targets))
  {
    const int to = BSF(targets);
    if ((T::OppPawnAttackers()[to] & oppPawns) || (AttN[to] & oppKnights))
      continue;
    const uint32 move = Code(fr, to);
    if (T::SEE(POSITION, move))
      (LIST++)->move = move;
  }
  return LIST;
}

// A pawn push onto to that attacks the enemy king; it goes in only when the
// square is guarded (by any man, or by a rook or queen behind the pawn on
// its file) and survives the exchange.
template <int W>
inline typeMoveList *AddCheckingPush(typePOS *POSITION, typeMoveList *LIST, int fr, int to)
{
  using T = Tactical<W>;
  const uint64 heavy = POSITION->bitboard[T::R] | POSITION->bitboard[T::Q];
  const bool supported = (T::Att(POSITION->DYN) & SqSet[to]) || (AttFile(POSITION, fr) & heavy);
  const uint32 move = Code(fr, to);
  if (supported && T::SEE(POSITION, move))
    (LIST++)->move = move;
  return LIST;
}

// The single and the double push onto to (to lies diagonally in front of
// the enemy king k, so a pawn arriving there checks). The double push only
// when the king stands on our fifth rank, so that to lies on our fourth.
template <int W>
inline typeMoveList *AddCheckingPushes(typePOS *POSITION, typeMoveList *LIST, int k, int to)
{
  using T = Tactical<W>;
  const uint8 *sq = POSITION->sq;
  if (sq[to])
    return LIST;
  const int single = to - T::Up, twice = to - 2 * T::Up;
  if (sq[single] == T::P)
    LIST = AddCheckingPush<W>(POSITION, LIST, single, to);
  if ((SqSet[k] & T::Rank5) && !sq[single] && sq[twice] == T::P)
    LIST = AddCheckingPush<W>(POSITION, LIST, twice, to);
  return LIST;
}

template <int W> typeMoveList *QuietChecks(typePOS *POSITION, typeMoveList *LIST, uint64 mask)
{
  using T = Tactical<W>;
  const uint64 *bitboard = POSITION->bitboard;
  const uint8 *sq = POSITION->sq;
  typeDYNAMIC *DYN = POSITION->DYN;
  const int k = T::OppKingSq(POSITION);
  const uint64 empty = ~POSITION->OccupiedBW;
  const uint64 xray = T::Xray(DYN);
  const uint64 allowed = ~(mask | bitboard[T::Occ]);
  const uint64 allowedOpp = allowed & bitboard[T::OppOcc];
  uint64 b;
  int fr, to;

  // 1. discovered checks: our lone men between one of our sliders and the
  // enemy king. A bishop there stands on a rank or file and a rook on a
  // diagonal (else it would be checking already), so any move of theirs
  // uncovers the line; a queen always checks herself and is never here.
  for (b = xray & bitboard[T::Occ]; b; BitClear(b))
  {
    fr = BSF(b);
    switch (sq[fr] - T::Own)
    {
    case wEnumP:
      // a push keeps the pawn on its file, so not from the king's file
      to = fr + T::Up;
      if (FILE(fr) != FILE(k) && !(SqSet[fr] & T::Rank7) && (empty & SqSet[to]))
      {
        (LIST++)->move = Code(fr, to);
        if ((SqSet[fr] & T::Rank2) && (empty & SqSet[to + T::Up]))
          (LIST++)->move = Code(fr, to + T::Up);
      }
      if (SqSet[fr] & T::Rank7)
        break;
      if (FILE(fr) != FH && (allowedOpp & SqSet[fr + T::UpRight]))
        (LIST++)->move = Code(fr, fr + T::UpRight);
      if (FILE(fr) != FA && (allowedOpp & SqSet[fr + T::UpLeft]))
        (LIST++)->move = Code(fr, fr + T::UpLeft);
      break;
    case wEnumN:
      LIST = AddMoves(LIST, fr, AttN[fr] & allowed);
      break;
    case wEnumBL:
    case wEnumBD:
      LIST = AddMoves(LIST, fr, AttB(POSITION, fr) & allowed);
      break;
    case wEnumR:
      LIST = AddMoves(LIST, fr, AttR(POSITION, fr) & allowed);
      break;
    case wEnumK:
      // off every line of the kind it shares with the enemy king, and
      // never onto an attacked square
      LIST = AddMoves(LIST, fr,
                      AttK[fr] & allowed & ~T::OppAtt(DYN) &
                          ((ORTHO[k] & SqSet[fr]) ? NON_ORTHO[k] : NON_DIAG[k]));
      break;
    default:
      break;
    }
  }

  // 2. pawn captures onto the squares from which a pawn attacks the king,
  // toward file a first; the last rank belongs to the promotions
  const uint64 pawnChecks = allowedOpp & T::PawnAttackers()[k] & ~T::Rank8;
  for (b = T::Shift(bitboard[T::P] & NOTa, T::ShiftA) & pawnChecks; b; BitClear(b))
  {
    to = BSF(b);
    (LIST++)->move = Code(to - T::UpLeft, to);
  }
  for (b = T::Shift(bitboard[T::P] & NOTh, T::ShiftH) & pawnChecks; b; BitClear(b))
  {
    to = BSF(b);
    (LIST++)->move = Code(to - T::UpRight, to);
  }

  // 3.-6. direct checks by pieces: where the piece's attacks meet the same
  // kind of attacks from the king. Enemy pawns and knights pinned against
  // their king do not guard.
  const uint64 oppPawns = bitboard[T::OppP] & ~xray, oppKnights = bitboard[T::OppN] & ~xray;
  const uint64 orthoFromKing = AttR(POSITION, k), diagFromKing = AttB(POSITION, k);
  for (b = bitboard[T::Q]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddSafeChecks<W>(POSITION, LIST, fr,
                            AttQ(POSITION, fr) & (orthoFromKing | diagFromKing) & allowed,
                            oppPawns, oppKnights);
  }
  for (b = bitboard[T::R]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddSafeChecks<W>(POSITION, LIST, fr, AttR(POSITION, fr) & orthoFromKing & allowed,
                            oppPawns, oppKnights);
  }
  // a bishop or knight is worth a knight's trade: only pawns rule it out
  for (b = bitboard[T::BL] | bitboard[T::BD]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddSafeChecks<W>(POSITION, LIST, fr, AttB(POSITION, fr) & diagFromKing & allowed,
                            oppPawns, 0);
  }
  for (b = bitboard[T::N]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddSafeChecks<W>(POSITION, LIST, fr, AttN[k] & AttN[fr] & allowed, oppPawns, 0);
  }

  // 7. pawn pushes onto the two squares diagonally in front of the king,
  // the one toward file h first
  if (SqSet[k] & T::KingFarNotH)
    LIST = AddCheckingPushes<W>(POSITION, LIST, k, k - T::Up + 1);
  if (SqSet[k] & T::KingFarNotA)
    LIST = AddCheckingPushes<W>(POSITION, LIST, k, k - T::Up - 1);

  // 8.
  LIST->move = 0;
  return LIST;
}

// Entries for the moves of one man whose gain reaches av; the gain's 16-bit
// pattern is the key.
inline typeMoveList *AddGains(typeMoveList *LIST, const sint16 *gain, int fr, uint64 targets,
                              int av)
{
  for (; targets; BitClear(targets))
  {
    const int to = BSF(targets);
    const int g = gain[fr << 6 | to];
    if (av <= g)
      (LIST++)->move = (uint32)(uint16)g << 16 | Code(fr, to);
  }
  return LIST;
}

template <int W> typeMoveList *PositionalMoves(typePOS *POSITION, typeMoveList *LIST, int av)
{
  using T = Tactical<W>;
  const uint64 *bitboard = POSITION->bitboard;
  const uint64 empty = ~POSITION->OccupiedBW;
  const sint16 (*gain)[4096] = MAX_POSITIONAL_GAIN[POSITION->cpu];
  typeMoveList *const first = LIST;
  uint64 b;
  int fr, to;

  // 1.1 pawn pushes by target square, the double push first; pawns on the
  // seventh rank would promote
  for (b = T::Shift(bitboard[T::P] & ~T::Rank7, 8) & empty; b; BitClear(b))
  {
    to = BSF(b);
    fr = to - T::Up;
    if ((SqSet[to] & T::Rank3) && (empty & SqSet[to + T::Up]))
      LIST = AddGains(LIST, gain[T::P], fr, SqSet[to + T::Up], av);
    LIST = AddGains(LIST, gain[T::P], fr, SqSet[to], av);
  }

  // 1.2-1.4 knights, light-square bishops, dark-square bishops, rooks,
  // queens, each keyed by its own code
  for (b = bitboard[T::N]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddGains(LIST, gain[T::N], fr, AttN[fr] & empty, av);
  }
  for (b = bitboard[T::BL]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddGains(LIST, gain[T::BL], fr, AttB(POSITION, fr) & empty, av);
  }
  for (b = bitboard[T::BD]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddGains(LIST, gain[T::BD], fr, AttB(POSITION, fr) & empty, av);
  }
  for (b = bitboard[T::R]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddGains(LIST, gain[T::R], fr, AttR(POSITION, fr) & empty, av);
  }
  for (b = bitboard[T::Q]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddGains(LIST, gain[T::Q], fr, AttQ(POSITION, fr) & empty, av);
  }

  // 1.5 the king, only to squares the enemy does not attack
  fr = T::KingSq(POSITION);
  LIST = AddGains(LIST, gain[T::K], fr, AttK[fr] & empty & ~T::OppAtt(POSITION->DYN), av);

  // 2.
  LIST->move = 0;

  // 3. insertion sort from the back, descending by the whole word; an entry
  // moves only past larger ones, so equal words keep their order
  const int n = (int)(LIST - first);
  for (int i = n - 2; i >= 0; i--)
  {
    const uint32 word = first[i].move;
    int j = i;
    for (; j + 1 < n && first[j + 1].move > word; j++)
      first[j].move = first[j + 1].move;
    first[j].move = word;
  }

  // 4.
  return LIST;
}
}  // namespace

typeMoveList *QuietChecksWhite(typePOS *POSITION, typeMoveList *LIST, uint64 mask)
{
  return QuietChecks<WHITE>(POSITION, LIST, mask);
}
typeMoveList *QuietChecksBlack(typePOS *POSITION, typeMoveList *LIST, uint64 mask)
{
  return QuietChecks<BLACK>(POSITION, LIST, mask);
}
typeMoveList *PositionalMovesWhite(typePOS *POSITION, typeMoveList *LIST, int av)
{
  return PositionalMoves<WHITE>(POSITION, LIST, av);
}
typeMoveList *PositionalMovesBlack(typePOS *POSITION, typeMoveList *LIST, int av)
{
  return PositionalMoves<BLACK>(POSITION, LIST, av);
}
