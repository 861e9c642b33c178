// Pawn structure evaluation with its pawn hash, and the king
// shelter and pawn storm that it caches with the structure.
//
// Everything here depends only on the pawns, the two king squares and the
// castling rights, which is what the pawn key PAWN_HASH covers. The colour
// steps are written once over the colour W (1 White, 0 Black) of the pawns
// or king in question, with the board mirrored by Side<W>; every result is
// then turned to White's view. Pawn attacks and neighbour squares are taken
// from the clipped lookup tables (AttPw, AttPb, IsolatedFiles ...) or from
// shifts of file-masked sets, so nothing wraps from the a file to the h file.
#include "Quindalor.h"

#include <array>
#include <atomic>
#include <cstring>

#include "colour_view.h"
#include "pawn_eval_tables.h"

typePawnEval *PawnHash = nullptr;
int PawnHashSize = 65536;
typePAWNptr PAWNptr[8];

static_assert(std::atomic_ref<uint64_t>::is_always_lock_free, "the pawn hash needs lock-free 64-bit words");

namespace
{
inline int Min(int a, int b) { return a < b ? a : b; }
inline int Max(int a, int b) { return a > b ? a : b; }

// ---- geometry of colour W

// The relative rank of the man of b nearest to W's first rank (for White the
// lowest, for Black the highest one): its rank index seen from W's side; 0
// when b is empty.
template <int W> inline int NearestRelativeRank(uint64 b) { return b ? View<W>::RelRank(View<W>::Nearest(b)) : 0; }

template <int W> inline uint64 PassedPawn(int s) { return W ? PassedPawnW[s] : PassedPawnB[s]; }
template <int W> inline uint64 ProtectedPawn(int s) { return W ? ProtectedPawnW[s] : ProtectedPawnB[s]; }

// The files that hold a man of b, as bits 0-7.
inline unsigned FilesOf(uint64 b)
{
  b |= b >> 32;
  b |= b >> 16;
  b |= b >> 8;
  return (unsigned)(b & 0xff);
}

// the number of files in a set of files (bits 0-7), looked up
constexpr std::array<uint8, 256> MakeFileCounts()
{
  std::array<uint8, 256> table{};
  for (int m = 0; m < 256; m++)
    for (int f = 0; f < 8; f++)
      table[m] = (uint8)(table[m] + ((m >> f) & 1));
  return table;
}
constexpr std::array<uint8, 256> FileCount = MakeFileCounts();

// the number of squares in a set of at most two squares (a pawn's two
// diagonal neighbours in front or behind)
inline int CountOfTwo(uint64 b) { return (b != 0) + ((b & (b - 1)) != 0); }

// ---- king shelter and pawn storm

// The storm penalty of an enemy pawn of relative rank e, halved when it
// stands right in front of the own shelter pawn of relative rank o.
inline int Storm(const uint8 *row, int e, int o) { return e == o + 1 ? row[e] >> 1 : row[e]; }

// The danger of a king of colour W standing on square Ks (WhiteKingDanger
// and BlackKingDanger).
template <int W> int KingDanger(const typePOS *POSITION, int Ks)
{
  using S = Side<W>;
  const typePAWNptr &Z = PAWNptr[FILE(Ks)];
  const uint64 enemy = POSITION->bitboard[S::OppP];
  const uint64 A = POSITION->bitboard[S::P] & View<W>::OnOrAheadOfRank(RANK(Ks));
  const int oEdge = NearestRelativeRank<W>(A & Z.EDGE);
  const int oMiddle = NearestRelativeRank<W>(A & Z.MIDDLE);
  const int oCenter = NearestRelativeRank<W>(A & Z.CENTER);
  int shelter = Z.ShelterEdge[oEdge] + Z.ShelterMiddle[oMiddle] + Z.ShelterCenter[oCenter];
  if (shelter == Z.ZERO)
    shelter = Z.VALU_ZERO;
  return Z.ShelterDiag[NearestRelativeRank<W>(A & LONG_DIAG[Ks])] + shelter +
         Storm(Z.StormEdge, NearestRelativeRank<W>(enemy & Z.EDGE), oEdge) +
         Storm(Z.StormMiddle, NearestRelativeRank<W>(enemy & Z.MIDDLE), oMiddle) +
         Storm(Z.StormCenter, NearestRelativeRank<W>(enemy & Z.CENTER), oCenter);
}

// W's king danger as the opening half of a score pair: the king's own
// square, or a castled square (at a small cost) while castling is allowed.
template <int W> uint32 ShelterDanger(const typePOS *POSITION)
{
  using S = Side<W>;
  const uint8 oo = POSITION->DYN->oo;
  int v = KingDanger<W>(POSITION, W ? POSITION->wKsq : POSITION->bKsq);
  if (oo & S::OwnCastleShort)
    v = Min(v, KingDanger<W>(POSITION, W ? G1 : G8) + CastledSquareCost);
  if (oo & S::OwnCastleLong)
    v = Min(v, KingDanger<W>(POSITION, W ? C1 : C8) + CastledSquareCost);
  return (uint32)v << 16;
}

// ---- pawn structure

// The distance measure between a pawn of colour W on p and a king on k: rank
// steps count 3 when the king stands ahead of the pawn and 6 otherwise, file
// steps 6. Looked up, since every pawn measures it to both kings.
template <int W> constexpr std::array<std::array<uint8, 64>, 64> MakeKingPawnDistances()
{
  std::array<std::array<uint8, 64>, 64> table{};
  for (int p = 0; p < 64; p++)
    for (int k = 0; k < 64; k++)
    {
      const int rankSteps = RANK(p) > RANK(k) ? RANK(p) - RANK(k) : RANK(k) - RANK(p);
      const int fileSteps = FILE(p) > FILE(k) ? FILE(p) - FILE(k) : FILE(k) - FILE(p);
      const bool ahead = W ? RANK(k) > RANK(p) : RANK(k) < RANK(p);
      const int byRanks = (ahead ? 3 : 6) * rankSteps, byFiles = 6 * fileSteps;
      table[p][k] = (uint8)(byRanks > byFiles ? byRanks : byFiles);
    }
  return table;
}
constexpr std::array<std::array<uint8, 64>, 64> KingPawnDistances[2] = {MakeKingPawnDistances<BLACK>(),
                                                                         MakeKingPawnDistances<WHITE>()};
template <int W> inline int KingPawnDistance(int p, int k) { return KingPawnDistances[W][p][k]; }

// Steps 2-3 (4 for Black) for the pawns of colour W: the structure score
// pair from W's view; fills W's light/dark counts and passed-file mask, and
// lowers the two nearest-king distances.
template <int W>
sint32 PawnsOf(const typePOS *POSITION, typePawnEval *RESULT, int &BestWhiteKingDistance, int &BestBlackKingDistance)
{
  using S = Side<W>;
  using V = View<W>;
  const uint64 own = POSITION->bitboard[S::P], enemy = POSITION->bitboard[S::OppP];
  const int ownK = W ? POSITION->wKsq : POSITION->bKsq, oppK = W ? POSITION->bKsq : POSITION->wKsq;
  uint8 &light = W ? RESULT->wPlight : RESULT->bPlight;
  uint8 &dark = W ? RESULT->wPdark : RESULT->bPdark;
  uint8 &passedFiles = W ? RESULT->wPassedFiles : RESULT->bPassedFiles;
  sint32 v = 0;

  // 2. islands: a file with a pawn whose left neighbour file has none
  const unsigned files = FilesOf(own);
  v -= Islands * FileCount[files & ~(files << 1) & 0xff];

  uint64 CONNECTED = 0;
  for (uint64 T = own; T; BitClear(T))
  {
    const int b = BSF(T), r = RANK(b), f = FILE(b), rr = V::RelRank(b);

    // 3.1 king distances
    BestWhiteKingDistance = Min(BestWhiteKingDistance, KingPawnDistance<W>(b, POSITION->wKsq));
    BestBlackKingDistance = Min(BestBlackKingDistance, KingPawnDistance<W>(b, POSITION->bKsq));

    // 3.2 light/dark count, doubled when an enemy pawn blocks the pawn
    const int weight = BlockedPawnValue[b] << (POSITION->sq[b + S::Up] == S::OppP);
    if (SqSet[b] & LIGHT)
      light = (uint8)(light + weight);
    else
      dark = (uint8)(dark + weight);

    // 3.3 gap: an own pawn two files to the left on this rank, none on the
    // file between on this rank or ahead (LEFT2 is empty on files a and b)
    if ((own & LEFT2[b]) && !(own & FileArray[f - 1] & V::OnOrAheadOfRank(r)))
      v -= Hole;

    // 3.4-3.5
    const bool doubled = (own & DOUBLED[b]) != 0, isolated = (own & IsolatedFiles[f]) == 0;
    auto backward = [&]() -> bool
    {
      if (own & ProtectedPawn<W>(b))
        return false;
      // the level square: where the pawn would stand beside its nearest
      // neighbour; on the board since that neighbour is at most on rank 7
      int B = b + S::Up;
      if (!(own & V::PawnAttacksFrom(b)))
      {
        B += S::Up;
        if (!(own & V::PawnAttacksFrom(b + S::Up)))
          B += S::Up;
      }
      return (enemy & V::PawnAttacksFrom(B)) != 0;
    };

    // 3.6 closed pawn
    if ((own | enemy) & V::Ahead(b))
    {
      if (doubled)
      {
        v -= DoubledClosed;
        if (isolated)
          v -= DoubledClosedIsolated;
      }
      if (isolated)
        v -= IsolatedClosed;
      else if (backward())
        v -= BackwardClosed;
      continue;
    }

    // 3.7 open pawn
    if (doubled)
    {
      v -= DoubledOpen;
      if (isolated)
        v -= DoubledOpenIsolated;
    }
    if (isolated)
      v -= IsolatedOpen;
    else if (backward())
      v -= BackwardOpen;

    // 3.8 passed, also when its only stoppers stand diagonally in front and
    // are no more than its defenders; otherwise a candidate
    const uint64 stoppers = enemy & PassedPawn<W>(b);
    const uint64 defenders = own & V::PawnAttackersOf(b);
    if (stoppers && ((stoppers & ~V::PawnAttacksFrom(b)) || CountOfTwo(stoppers) > CountOfTwo(defenders)))
    {
      v += CandidatePawnValue[rr];
      continue;
    }

    // 3.9 passed-pawn value
    sint32 ValuePassedPawn = PassedPawnValue[rr];
    if (defenders)
      ValuePassedPawn += ProtectedPassedPawnValue[rr];
    if (!(enemy & FilesLeft[f]) || !(enemy & FilesRight[f]))
      ValuePassedPawn += OutsidePassedPawnValue[rr];
    uint64 C = CONNECTED & ConnectedPawns[b];
    for (int n = 0; C && n < 2; n++, BitClear(C))
      ValuePassedPawn += ConnectedPassedPawnValue[rr] + ConnectedPassedPawnValue[V::RelRank(BSF(C))];
    CONNECTED |= SqSet[b];
    v += ValuePassedPawn;
    passedFiles = (uint8)(passedFiles | (1u << f));

    // 3.10 the kings' distances to the square in front, from rank 4 on
    if (rr >= R4)
    {
      const int q = b + S::Up;
      v += KingPawnDistance<W>(q, oppK) * OppKingPawnDistance[rr] - KingPawnDistance<W>(q, ownK) * MyKingPawnDistance[rr];
    }
  }
  return v;
}

// Step 7 for colour W, from W's view: W's king next to an enemy pawn that no
// other enemy pawn defends, and W's castling rights.
template <int W> sint32 KingAndCastling(const typePOS *POSITION)
{
  using S = Side<W>;
  const uint64 enemy = POSITION->bitboard[S::OppP];
  const int ownK = W ? POSITION->wKsq : POSITION->bKsq;
  sint32 v = 0;
  if (enemy & AttK[ownK] & ~PawnAttackSet<1 - W>(enemy))
    v += KingNextToUndefendedPawn;
  if (POSITION->DYN->oo & S::OwnCastleShort)
    v += CastlingRight;
  if (POSITION->DYN->oo & S::OwnCastleLong)
    v += CastlingRight;
  return v;
}
}  // namespace

void PawnEval(typePOS *POSITION, typePawnEval *RESULT)
{
  const uint64 wP = POSITION->bitboard[wEnumP], bP = POSITION->bitboard[bEnumP];

  // 1. every count, danger and mask starts at 0 (the padding too, since the
  // data words are XOR-ed into the stored key)
  RESULT->data[0] = RESULT->data[1] = RESULT->data[2] = 0;
  int BestWhiteKingDistance = NoKingDistance, BestBlackKingDistance = NoKingDistance;

  // 2-4. the pawns of each side
  sint32 v = PawnsOf<WHITE>(POSITION, RESULT, BestWhiteKingDistance, BestBlackKingDistance);
  v -= PawnsOf<BLACK>(POSITION, RESULT, BestWhiteKingDistance, BestBlackKingDistance);

  // 5. file counts and draw weights
  const unsigned wFiles = FilesOf(wP), bFiles = FilesOf(bP);
  RESULT->wPfile_count = FileCount[wFiles];
  RESULT->bPfile_count = FileCount[bFiles];
  RESULT->wDrawWeight = (uint8)(OpposingPawnsMult[FileCount[wFiles & ~bFiles]] * PawnCountMult[FileCount[wFiles]]);
  RESULT->bDrawWeight = (uint8)(PawnCountMult[FileCount[bFiles]] * OpposingPawnsMult[FileCount[bFiles & ~wFiles]]);

  // 6. the king nearer to the pawns
  if (wP | bP)
    v += BestBlackKingDistance - BestWhiteKingDistance;

  // 7-8. kings next to undefended pawns, castling rights
  v += KingAndCastling<WHITE>(POSITION) - KingAndCastling<BLACK>(POSITION);
  RESULT->SCORE = (uint32)v;

  // 9. shelter
  RESULT->wKdanger = ShelterDanger<WHITE>(POSITION);
  RESULT->bKdanger = ShelterDanger<BLACK>(POSITION);

  // 10. store word by word, the key scrambled with the data words, so that
  // a slot mixing two stores fails the readers' check
  const uint64 key = POSITION->DYN->PAWN_HASH;
  typePawnEval *slot = PawnSlot(key);
  std::atomic_ref<uint64>(slot->PAWN_HASH)
      .store(key ^ RESULT->data[0] ^ RESULT->data[1] ^ RESULT->data[2], std::memory_order_relaxed);
  for (int i = 0; i < 3; i++)
    std::atomic_ref<uint64>(slot->data[i]).store(RESULT->data[i], std::memory_order_relaxed);
  RESULT->PAWN_HASH = key;
}

void InitPawns()
{
  // shelter and storm rows of the king files a-d; e-h use the mirrored file
  const uint8 *const shelter[4][3] = {{SHELTERaa, SHELTERab, SHELTERac},
                                      {SHELTERba, SHELTERbb, SHELTERbc},
                                      {SHELTERcb, SHELTERcc, SHELTERcd},
                                      {SHELTERdc, SHELTERdd, SHELTERde}};
  const uint8 *const storm[4][3] = {{STORMaa, STORMab, STORMac},
                                    {STORMba, STORMbb, STORMbc},
                                    {STORMcb, STORMcc, STORMcd},
                                    {STORMdc, STORMdd, STORMde}};
  const uint8 *const diagonal[4] = {ShelterLongDiagA, ShelterLongDiagB, ShelterLongDiagC, ShelterLongDiagD};
  for (int f = FA; f <= FH; f++)
  {
    typePAWNptr &Z = PAWNptr[f];
    const int g = f <= FD ? f : FH - f;  // the queen-side file of the same shape
    // a rook-file king's middle file is the knight file
    const int middle = f <= FD ? Max(f, FB) : Min(f, FG);
    const int inward = f <= FD ? 1 : -1;
    Z.EDGE = FileArray[middle - inward];
    Z.MIDDLE = FileArray[middle];
    Z.CENTER = FileArray[middle + inward];
    memcpy(Z.ShelterEdge, shelter[g][0], 8);
    memcpy(Z.ShelterMiddle, shelter[g][1], 8);
    memcpy(Z.ShelterCenter, shelter[g][2], 8);
    memcpy(Z.StormEdge, storm[g][0], 8);
    memcpy(Z.StormMiddle, storm[g][1], 8);
    memcpy(Z.StormCenter, storm[g][2], 8);
    memcpy(Z.ShelterDiag, diagonal[g], 8);
    Z.ZERO = ShelterZero;
    Z.VALU_ZERO = ShelterValueZero;
  }
}
