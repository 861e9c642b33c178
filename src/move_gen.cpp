// Move generation for the side to move: captures, quiet moves and check
// evasions, the dispatchers that pick the side, and the sort of the quiet
// list.
//
// Each generator is written once over the colour W (1 White, 0 Black) with
// the board mirrored by s ^ 56. Every bitboard is scanned from a1 upward for
// both colours, so a Black list is not the reflection of the White one: of
// two Black men of one kind, the one nearer the first rank comes first.
// The lists are pseudo-legal: pins are not looked at, and the search takes
// back a move that leaves its own king attacked.
#include "Quindalor.h"
#include "init_gen.h"

#include <cassert>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Colour constants of the generators beyond those of Side<W>.
template <int W> struct Gen : Side<W>
{
  using S = Side<W>;
  static constexpr uint64 Rank2 = S::RankRel(R2), Rank3 = S::RankRel(R3);
  static constexpr uint64 Rank7 = S::RankRel(R7), Rank8 = S::RankRel(R8);
  // pawn captures toward file a and toward file h, as shift distances
  static constexpr int ShiftA = W ? 7 : 9, ShiftH = W ? 9 : 7;
  static constexpr int KingHome = S::Rel(E1);
  static constexpr int ShortTo = S::Rel(G1), LongTo = S::Rel(C1);
  static constexpr uint64 ShortPath = W ? F1G1 : F8G8;  // empty and not attacked
  static constexpr uint64 LongPath = W ? B1C1D1 : B8C8D8;  // empty
  static constexpr uint64 LongSafe = W ? C1D1 : C8D8;      // not attacked
  // squares from which one of our pawns attacks s
  static const uint64 *PawnAttackers() { return W ? AttPw : AttPb; }
};

constexpr uint32 Code(int fr, int to) { return (uint32)(fr << 6 | to); }

// words of the capture list that carry their kind
constexpr uint32 EP_WORD = 0xb0100000 | FlagEP;            // pawn takes pawn
constexpr uint32 PUSH_QUEEN_WORD = 0xd8000000 | FlagPromQ;
constexpr uint32 PUSH_KNIGHT_CHECK_WORD = 0xc2000000 | FlagPromN;
constexpr uint32 CAPTURE_QUEEN_BONUS = 0x28000000;   // over the pawn's capture word
constexpr uint32 CAPTURE_KNIGHT_BONUS = 0x1a000000;
// an evasion that captures the checker and promotes ranks a little lower
constexpr uint32 EVASION_QUEEN_BONUS = 0x20000000;

// Quiet entry: history key of the moving piece on its destination, marker
// when the destination is in the set of squares that give check.
inline uint32 QuietWord(const uint16 (*hist)[64], int piece, int fr, int to, uint64 checks)
{
  return (uint32)hist[piece][to] << 16 | (uint32)((checks >> to) & 1) << 15 | Code(fr, to);
}

// one capture entry per target of a man on fr
inline typeMoveList *AddCaptures(typeMoveList *LIST, const uint32 *row, const uint8 *sq,
                                 int fr, uint64 targets)
{
  for (; targets; BitClear(targets))
  {
    const int to = BSF(targets);
    (LIST++)->move = row[sq[to]] | Code(fr, to);
  }
  return LIST;
}

inline typeMoveList *AddQuiet(typeMoveList *LIST, const uint16 (*hist)[64], int piece, int fr,
                              uint64 targets, uint64 checks)
{
  for (; targets; BitClear(targets))
    (LIST++)->move = QuietWord(hist, piece, fr, BSF(targets), checks);
  return LIST;
}

// A capture that promotes: to a queen, then to a knight when it checks.
inline typeMoveList *CapturePromotions(typeMoveList *LIST, uint32 captureWord, int fr, int to,
                                       uint64 oppKing)
{
  const uint32 word = captureWord | Code(fr, to);
  (LIST++)->move = (word + CAPTURE_QUEEN_BONUS) | FlagPromQ;
  if (AttN[to] & oppKing)
    (LIST++)->move = (word + CAPTURE_KNIGHT_BONUS) | FlagPromN;
  return LIST;
}

template <int W> typeMoveList *Captures(typePOS *POSITION, typeMoveList *LIST, uint64 mask)
{
  using G = Gen<W>;
  const uint64 *bitboard = POSITION->bitboard;
  const uint8 *sq = POSITION->sq;
  typeDYNAMIC *DYN = POSITION->DYN;
  const uint64 empty = ~POSITION->OccupiedBW;
  const uint64 oppKing = SqSet[G::OppKingSq(POSITION)];
  uint64 b;
  int fr, to;

  // 1. en passant, the pawn on the file to the right of e first; the target
  // mask plays no part, the captured pawn stands behind e
  if (DYN->ep)
  {
    const int e = DYN->ep, behind = e - G::Up;
    if (FILE(e) != FH && sq[behind + 1] == G::P)
      (LIST++)->move = EP_WORD | Code(behind + 1, e);
    if (FILE(e) != FA && sq[behind - 1] == G::P)
      (LIST++)->move = EP_WORD | Code(behind - 1, e);
  }

  // 2. the piece loops only when some man of ours attacks a target
  if (G::Att(DYN) & mask)
  {
    const uint64 pawns = bitboard[G::P];
    // 3., 4. pawn captures toward file a, then toward file h; the ones onto
    // the last rank are promotions (step 10)
    for (b = G::Shift(pawns & NOTa, G::ShiftA) & mask & ~G::Rank8; b; BitClear(b))
    {
      to = BSF(b);
      (LIST++)->move = CAPTURE_VALUE[G::P][sq[to]] | Code(to - G::UpLeft, to);
    }
    for (b = G::Shift(pawns & NOTh, G::ShiftH) & mask & ~G::Rank8; b; BitClear(b))
    {
      to = BSF(b);
      (LIST++)->move = CAPTURE_VALUE[G::P][sq[to]] | Code(to - G::UpRight, to);
    }
    // 5.-9. knights, bishops, rooks, queens, king
    for (b = bitboard[G::N]; b; BitClear(b))
    {
      fr = BSF(b);
      LIST = AddCaptures(LIST, CAPTURE_VALUE[G::N], sq, fr, AttN[fr] & mask);
    }
    for (b = bitboard[G::BL] | bitboard[G::BD]; b; BitClear(b))
    {
      fr = BSF(b);
      LIST = AddCaptures(LIST, CAPTURE_VALUE[G::BL], sq, fr, AttB(POSITION, fr) & mask);
    }
    for (b = bitboard[G::R]; b; BitClear(b))
    {
      fr = BSF(b);
      LIST = AddCaptures(LIST, CAPTURE_VALUE[G::R], sq, fr, AttR(POSITION, fr) & mask);
    }
    for (b = bitboard[G::Q]; b; BitClear(b))
    {
      fr = BSF(b);
      LIST = AddCaptures(LIST, CAPTURE_VALUE[G::Q], sq, fr, AttQ(POSITION, fr) & mask);
    }
    fr = G::KingSq(POSITION);
    LIST = AddCaptures(LIST, CAPTURE_VALUE[G::K], sq, fr, AttK[fr] & mask);
  }

  // 10. promotions to a queen, and to a knight when it checks: push, then
  // capture toward file a, then toward file h; pushes ignore the mask
  for (b = bitboard[G::P] & G::Rank7; b; BitClear(b))
  {
    fr = BSF(b);
    to = fr + G::Up;
    if (empty & SqSet[to])
    {
      (LIST++)->move = PUSH_QUEEN_WORD | Code(fr, to);
      if (AttN[to] & oppKing)
        (LIST++)->move = PUSH_KNIGHT_CHECK_WORD | Code(fr, to);
    }
    to = fr + G::UpLeft;
    if (FILE(fr) != FA && (mask & SqSet[to]))
      LIST = CapturePromotions(LIST, CAPTURE_VALUE[G::P][sq[to]], fr, to, oppKing);
    to = fr + G::UpRight;
    if (FILE(fr) != FH && (mask & SqSet[to]))
      LIST = CapturePromotions(LIST, CAPTURE_VALUE[G::P][sq[to]], fr, to, oppKing);
  }

  // 11.
  LIST->move = 0;
  return LIST;
}

// Quiet promotions onto to: a knight unless it would check (that one is a
// capture-list move), then a rook, then a bishop.
inline typeMoveList *UnderPromotions(typeMoveList *LIST, uint32 key, int fr, int to,
                                     uint64 oppKing)
{
  const uint32 word = key | Code(fr, to);
  if (!(AttN[to] & oppKing))
    (LIST++)->move = word | FlagPromN;
  (LIST++)->move = word | FlagPromR;
  (LIST++)->move = word | FlagPromB;
  return LIST;
}

template <int W> typeMoveList *Ordinary(typePOS *POSITION, typeMoveList *LIST)
{
  using G = Gen<W>;
  const uint64 *bitboard = POSITION->bitboard;
  typeDYNAMIC *DYN = POSITION->DYN;
  const uint64 occupied = POSITION->OccupiedBW, empty = ~occupied;
  const uint64 oppAtt = G::OppAtt(DYN);
  const uint16 (*hist)[64] = HISTORY[POSITION->cpu];
  const int k = G::OppKingSq(POSITION);
  uint64 b;
  int fr, to;

  // squares from which a man of each kind gives check, on the occupancy
  // before the move; the line sets only when a piece can use them
  const uint64 pawnChecks = G::PawnAttackers()[k];
  const uint64 knightChecks = AttN[k];
  const uint64 orthoChecks = (bitboard[G::R] | bitboard[G::Q]) ? AttR(POSITION, k) : 0;
  const uint64 diagChecks =
      (bitboard[G::BL] | bitboard[G::BD] | bitboard[G::Q]) ? AttB(POSITION, k) : 0;

  // 1., 2. castling; the generator runs only out of check, and a right
  // stands for the king and rook on their squares
  if ((DYN->oo & G::OwnCastleShort) && !((occupied | oppAtt) & G::ShortPath))
    (LIST++)->move = (uint32)hist[G::K][G::ShortTo] << 16 | FlagOO | Code(G::KingHome, G::ShortTo);
  if ((DYN->oo & G::OwnCastleLong) && !(occupied & G::LongPath) && !(oppAtt & G::LongSafe))
    (LIST++)->move = (uint32)hist[G::K][G::LongTo] << 16 | FlagOO | Code(G::KingHome, G::LongTo);

  // 3. pawn pushes by target square, the double push before the single one;
  // pawns on the seventh rank promote (step 9)
  for (b = G::Shift(bitboard[G::P] & ~G::Rank7, 8) & empty; b; BitClear(b))
  {
    to = BSF(b);
    fr = to - G::Up;
    if ((SqSet[to] & G::Rank3) && (empty & SqSet[to + G::Up]))
      (LIST++)->move = QuietWord(hist, G::P, fr, to + G::Up, pawnChecks);
    (LIST++)->move = QuietWord(hist, G::P, fr, to, pawnChecks);
  }

  // 4.-6. queens, rooks, bishops; a bishop is keyed by its square colour
  for (b = bitboard[G::Q]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddQuiet(LIST, hist, G::Q, fr, AttQ(POSITION, fr) & empty, orthoChecks | diagChecks);
  }
  for (b = bitboard[G::R]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddQuiet(LIST, hist, G::R, fr, AttR(POSITION, fr) & empty, orthoChecks);
  }
  for (b = bitboard[G::BL] | bitboard[G::BD]; b; BitClear(b))
  {
    fr = BSF(b);
    const int code = (SqSet[fr] & DARK) ? G::BD : G::BL;
    LIST = AddQuiet(LIST, hist, code, fr, AttB(POSITION, fr) & empty, diagChecks);
  }

  // 7. king steps to squares the enemy does not attack, never marked
  fr = G::KingSq(POSITION);
  LIST = AddQuiet(LIST, hist, G::K, fr, AttK[fr] & empty & ~oppAtt, 0);

  // 8. knights
  for (b = bitboard[G::N]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddQuiet(LIST, hist, G::N, fr, AttN[fr] & empty, knightChecks);
  }

  // 9. promotions to knight, rook and bishop: push, then capture toward
  // file a, then toward file h
  const uint64 oppMen = bitboard[G::OppOcc], oppKing = SqSet[k];
  for (b = bitboard[G::P] & G::Rank7; b; BitClear(b))
  {
    fr = BSF(b);
    to = fr + G::Up;
    if (empty & SqSet[to])
      LIST = UnderPromotions(LIST, (uint32)hist[G::P][to] << 16, fr, to, oppKing);
    to = fr + G::UpLeft;
    if (FILE(fr) != FA && (oppMen & SqSet[to]))
      LIST = UnderPromotions(LIST, (uint32)hist[G::P][to] << 16, fr, to, oppKing);
    to = fr + G::UpRight;
    if (FILE(fr) != FH && (oppMen & SqSet[to]))
      LIST = UnderPromotions(LIST, (uint32)hist[G::P][to] << 16, fr, to, oppKing);
  }

  // 10.
  LIST->move = 0;
  return LIST;
}

// The four entries of a promotion that answers a check: the queen with its
// key, then knight, rook and bishop with no key and no marker.
inline typeMoveList *EvasionPromotions(typeMoveList *LIST, uint32 queenWord, int fr, int to)
{
  const uint32 code = Code(fr, to);
  (LIST++)->move = queenWord | FlagPromQ | code;
  (LIST++)->move = FlagPromN | code;
  (LIST++)->move = FlagPromR | code;
  (LIST++)->move = FlagPromB | code;
  return LIST;
}

template <int W> typeMoveList *Evasions(typePOS *POSITION, typeMoveList *LIST, uint64 c2)
{
  using G = Gen<W>;
  const uint64 *bitboard = POSITION->bitboard;
  const uint8 *sq = POSITION->sq;
  typeDYNAMIC *DYN = POSITION->DYN;
  const int k = G::KingSq(POSITION);
  const uint32 *kingRow = CAPTURE_VALUE[G::K];
  uint64 checkers = G::Kcheck(DYN), b;
  int fr, to;

  // 1. king steps off the checking line; a pawn checks only its own square,
  // so it bars no line
  const int c = BSF(checkers);
  uint64 T = sq[c] == G::OppP ? AttK[k] : EVADE[k][c];
  T &= ~(bitboard[G::Occ] | G::OppAtt(DYN)) & c2;

  // 2. double check: only the king can move
  BitClear(checkers);
  if (checkers)
  {
    const int c1 = BSF(checkers);
    if (sq[c1] != G::OppP)
      T &= EVADE[k][c1];
    LIST = AddCaptures(LIST, kingRow, sq, k, T);
    LIST->move = 0;
    return LIST;
  }

  // 3. single check: the checker and the squares between it and the king
  const uint64 I = INTERPOSE[k][c] & c2;
  LIST = AddCaptures(LIST, kingRow, sq, k, T);

  // 4.
  if (!I)
  {
    LIST->move = 0;
    return LIST;
  }

  const uint64 pawns = bitboard[G::P], empty = ~POSITION->OccupiedBW;
  const uint32 *pawnRow = CAPTURE_VALUE[G::P];

  // 5. pawn captures of the checker, from the file toward a first
  if (I & SqSet[c])
    for (b = G::PawnAttackers()[c] & pawns; b; BitClear(b))
    {
      fr = BSF(b);
      if (SqSet[c] & G::Rank8)
        LIST = EvasionPromotions(LIST, pawnRow[sq[c]] + EVASION_QUEEN_BONUS, fr, c);
      else
        (LIST++)->move = pawnRow[sq[c]] | Code(fr, c);
    }

  // 6. en passant, only against the pawn that has just made its double step
  // and gives the check; the test is on its square, not on the empty e
  if (DYN->ep && (I & SqSet[DYN->ep - G::Up]))
    for (b = G::PawnAttackers()[DYN->ep] & pawns; b; BitClear(b))
      (LIST++)->move = EP_WORD | Code(BSF(b), DYN->ep);

  // 7. single pushes onto the empty squares of I
  for (b = G::Shift(pawns, 8) & empty & I; b; BitClear(b))
  {
    to = BSF(b);
    fr = to - G::Up;
    if (SqSet[to] & G::Rank8)
      LIST = EvasionPromotions(LIST, pawnRow[0], fr, to);
    else
      (LIST++)->move = pawnRow[0] | Code(fr, to);
  }

  // 8. double pushes
  for (b = G::Shift(G::Shift(pawns & G::Rank2, 8) & empty, 8) & empty & I; b; BitClear(b))
  {
    to = BSF(b);
    (LIST++)->move = pawnRow[0] | Code(to - 2 * G::Up, to);
  }

  // 9. knights, bishops, rooks and queens onto the checker or in between
  for (b = bitboard[G::N]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddCaptures(LIST, CAPTURE_VALUE[G::N], sq, fr, AttN[fr] & I);
  }
  for (b = bitboard[G::BL] | bitboard[G::BD]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddCaptures(LIST, CAPTURE_VALUE[G::BL], sq, fr, AttB(POSITION, fr) & I);
  }
  for (b = bitboard[G::R]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddCaptures(LIST, CAPTURE_VALUE[G::R], sq, fr, AttR(POSITION, fr) & I);
  }
  for (b = bitboard[G::Q]; b; BitClear(b))
  {
    fr = BSF(b);
    LIST = AddCaptures(LIST, CAPTURE_VALUE[G::Q], sq, fr, AttQ(POSITION, fr) & I);
  }

  // 10.
  LIST->move = 0;
  return LIST;
}

inline bool Dropped(uint32 entry, uint32 s1, uint32 s2, uint32 s3)
{
  const uint32 code = MOVE_CODE(entry);
  return code == s1 || code == s2 || code == s3;
}
}  // namespace

typeMoveList *WhiteCaptures(typePOS *POSITION, typeMoveList *LIST, uint64 mask)
{
  return Captures<WHITE>(POSITION, LIST, mask);
}
typeMoveList *BlackCaptures(typePOS *POSITION, typeMoveList *LIST, uint64 mask)
{
  return Captures<BLACK>(POSITION, LIST, mask);
}
typeMoveList *WhiteOrdinary(typePOS *POSITION, typeMoveList *LIST)
{
  return Ordinary<WHITE>(POSITION, LIST);
}
typeMoveList *BlackOrdinary(typePOS *POSITION, typeMoveList *LIST)
{
  return Ordinary<BLACK>(POSITION, LIST);
}
typeMoveList *WhiteEvasions(typePOS *POSITION, typeMoveList *LIST, uint64 c2)
{
  return Evasions<WHITE>(POSITION, LIST, c2);
}
typeMoveList *BlackEvasions(typePOS *POSITION, typeMoveList *LIST, uint64 c2)
{
  return Evasions<BLACK>(POSITION, LIST, c2);
}

typeMoveList *CaptureMoves(typePOS *POSITION, typeMoveList *list, uint64 mask)
{
  if (POSITION->wtm)
    return WhiteCaptures(POSITION, list, mask & POSITION->bitboard[bEnumOcc]);
  return BlackCaptures(POSITION, list, mask & POSITION->bitboard[wEnumOcc]);
}

typeMoveList *OrdinaryMoves(typePOS *POSITION, typeMoveList *list)
{
  return POSITION->wtm ? WhiteOrdinary(POSITION, list) : BlackOrdinary(POSITION, list);
}

typeMoveList *EvasionMoves(typePOS *POSITION, typeMoveList *list, uint64 mask)
{
  return POSITION->wtm ? WhiteEvasions(POSITION, list, mask) : BlackEvasions(POSITION, list, mask);
}

// The place of a word in the sorted list is the number of words that go
// before it: the larger ones, and the equal ones that stood before it (so
// the sort is stable, and equal words each get a place of their own). Each
// word is counted against all the others, with no branch that depends on
// them, and then written to its place. The count of n words takes n * n
// steps; a list holds at most MOVE_LIST_SIZE - 1 of them (the generators
// write up to 242 moves).
//
// Precondition: no kept word is 0. Every listed move has a code, so no
// generator writes a 0 word before its terminator. The SSE2 count below
// pads its last block with 0 words and compares a word w with w - 1, both
// of which need it; the plain count would sort a 0 word too.
void SortOrdinary(typeMoveList *m1, typeMoveList *m2, uint32 s1, uint32 s2, uint32 s3)
{
  // 1. the kept words close up in their order; the places given up become 0
  typeMoveList *kept = m1;
  for (typeMoveList *q = m1; q < m2; q++)
  {
    const uint32 word = q->move;
    assert(word != 0 || Dropped(word, s1, s2, s3));
    kept->move = word;
    kept += !Dropped(word, s1, s2, s3);
  }
  const int n = (int)(kept - m1);
  for (; kept < m2; kept++)
    kept->move = 0;

  // 2. each word's place
  uint32 sorted[MOVE_LIST_SIZE];
#if defined(__SSE2__)
  // Four words against four at a time. The sign bit is turned over so that
  // the signed comparison orders the words as unsigned ones; the padding up
  // to a block of four, the least value there is, never goes before a word
  // (a kept word is never 0). A word of an earlier block goes before w when
  // it is at least w, that is above w - 1; one of a later block when it is
  // above w; in w's own block, the lanes before w's are compared with w - 1.
  alignas(16) int32_t w[MOVE_LIST_SIZE + 3];
  const int padded = (n + 3) & ~3;
  for (int i = 0; i < n; i++)
    w[i] = (int32_t)(m1[i].move ^ 0x80000000u);
  for (int i = n; i < padded; i++)
    w[i] = INT32_MIN;
  const __m128i one = _mm_set1_epi32(1);
  // lanes before lane k hold -1
  const __m128i before[4] = {_mm_setzero_si128(), _mm_set_epi32(0, 0, 0, -1), _mm_set_epi32(0, 0, -1, -1),
                             _mm_set_epi32(0, -1, -1, -1)};
  for (int i = 0; i < padded; i += 4)
  {
    __m128i wk[4], atLeast[4], c[4];
    for (int k = 0; k < 4; k++)
    {
      wk[k] = _mm_set1_epi32(w[i + k]);
      atLeast[k] = _mm_sub_epi32(wk[k], one);
      c[k] = _mm_setzero_si128();
    }
    // a true lane is -1
    for (int j = 0; j < i; j += 4)
    {
      const __m128i x = _mm_load_si128((const __m128i *)(w + j));
      for (int k = 0; k < 4; k++)
        c[k] = _mm_sub_epi32(c[k], _mm_cmpgt_epi32(x, atLeast[k]));
    }
    const __m128i own = _mm_load_si128((const __m128i *)(w + i));
    for (int k = 0; k < 4; k++)
      c[k] = _mm_sub_epi32(c[k], _mm_cmpgt_epi32(own, _mm_add_epi32(wk[k], before[k])));
    for (int j = i + 4; j < padded; j += 4)
    {
      const __m128i x = _mm_load_si128((const __m128i *)(w + j));
      for (int k = 0; k < 4; k++)
        c[k] = _mm_sub_epi32(c[k], _mm_cmpgt_epi32(x, wk[k]));
    }
    // lane k of the sum: the four lanes of c[k] added up
    const __m128i c01 = _mm_add_epi32(_mm_unpacklo_epi32(c[0], c[1]), _mm_unpackhi_epi32(c[0], c[1]));
    const __m128i c23 = _mm_add_epi32(_mm_unpacklo_epi32(c[2], c[3]), _mm_unpackhi_epi32(c[2], c[3]));
    alignas(16) int32_t place[4];
    _mm_store_si128((__m128i *)place, _mm_add_epi32(_mm_unpacklo_epi64(c01, c23), _mm_unpackhi_epi64(c01, c23)));
    for (int k = 0; k < 4 && i + k < n; k++)
      sorted[place[k]] = m1[i + k].move;
  }
#else
  for (int i = 0; i < n; i++)
  {
    const uint32 word = m1[i].move;
    int place = 0;
    for (int j = 0; j < i; j++)
      place += m1[j].move >= word;
    for (int j = i + 1; j < n; j++)
      place += m1[j].move > word;
    sorted[place] = word;
  }
#endif

  // 3. back into the list
  for (int i = 0; i < n; i++)
    m1[i].move = sorted[i];
}
