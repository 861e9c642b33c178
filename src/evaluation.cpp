// The static evaluation driver: material from the material table (or counted
// when the table does not cover it), the evaluation cache, the lazy exit, the
// term evaluation, the blend of the opening and endgame halves by the game
// phase, the scaling by the material token, and the store.
//
// Every term is computed from White's point of view; only the final value is
// turned to the side to move. The driver is written once over the side to
// move W, which decides that turn, the lazy window and the learning step.
#include "Quindalor.h"
#include "colour_view.h"
#include "evaluation_tables.h"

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
// rooks, one bishop of each square colour and two knights (a side never has
// more than eight pawns: the position set-up refuses a ninth).
template <int W> inline bool FitsTable(const uint64 *bitboard)
{
  using S = Side<W>;
  return POPCNT(bitboard[S::Q]) <= 1 && POPCNT(bitboard[S::R]) <= 2 && POPCNT(bitboard[S::BL]) <= 1 &&
         POPCNT(bitboard[S::BD]) <= 1 && POPCNT(bitboard[S::N]) <= 2;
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

// the number of files holding a pawn of colour W
template <int W> inline int PawnFileCount(const typePawnEval *PAWN_INFO)
{
  return W ? PAWN_INFO->wPfile_count : PAWN_INFO->bPfile_count;
}

// Makes PAWN_INFO the current position's record: the copy from the pawn
// hash, or the pawn structure evaluated afresh when the slot holds another.
inline void RefreshPawnInfo(typePOS *POSITION, typePawnEval *PAWN_INFO, bool &current)
{
  if (!current)
  {
    if (!ReadPawnSlot(POSITION->DYN->PAWN_HASH, PAWN_INFO))
      PawnEval(POSITION, PAWN_INFO);
    current = true;
  }
}

// ---- steps of later modules

// Learning after the move that led here (W is the side to move): the entry
// of the move keeps the largest positional gain it has brought lately,
// sinking by one each time it brings less. Captures teach nothing.
template <int W> inline void AdjustPositionalGain(typePOS *POSITION, uint32 move)
{
  const typeDYNAMIC *DYN = POSITION->DYN;
  if (DYN->cp)
    return;
  const int gain = W ? (DYN - 1)->PositionalValue - DYN->PositionalValue
                     : DYN->PositionalValue - (DYN - 1)->PositionalValue;
  int16_t &e = MAX_POSITIONAL_GAIN[POSITION->cpu][POSITION->sq[TO(move)]][move & 0xfff];
  e = gain >= e ? (int16_t)gain : (int16_t)(e - 1);
}

// ---- kings and pawns

// The king on k stands on the square s or next to it.
inline bool KingOnOrNext(int k, int s) { return k == s || (AttK[k] & SqSet[s]); }

// The rank the most advanced unstoppable passed pawn of side P has reached
// (from its own side), 0 if none: a pawn escorted by its king, or one with
// its file clear whose square the enemy king cannot enter in time. `tempo`
// says whether P is to move.
template <int P> inline int RaceLeader(const typePOS *POSITION, uint8 passed_files, bool tempo)
{
  typedef Side<P> S;
  const uint64 pawns = POSITION->bitboard[S::P];
  const int own_king = P ? POSITION->wKsq : POSITION->bKsq, enemy_king = P ? POSITION->bKsq : POSITION->wKsq;
  int leader = 0;
  for (uint64 files = passed_files; files; BitClear(files))
  {
    const uint64 on_file = pawns & FileArray[BSF(files)];
    if (!on_file)
      continue;
    const int s = P ? BSR(on_file) : BSF(on_file);  // the front pawn
    const uint64 *shepherd = P ? ShepherdWK : ShepherdBK;
    const uint64 *quadrant = P ? (tempo ? QuadrantBKwtm : QuadrantBKbtm) : (tempo ? QuadrantWKbtm : QuadrantWKwtm);
    const uint64 *ahead = P ? OpenFileW : OpenFileB;
    if ((shepherd[s] & SqSet[own_king]) ||
        (!(ahead[s] & POSITION->bitboard[S::Occ]) && (quadrant[s] & SqSet[enemy_king])))
    {
      const int rank = P ? RANK(s) : 7 - RANK(s);
      if (rank > leader)
        leader = rank;
    }
  }
  return leader;
}

// A kings-and-pawns value v (White's view) that favours side L: 0 when L has
// no pawn, or only rook pawns with the defending king on or next to their
// promotion square. Otherwise v stands.
template <int L> inline int LeaderVerdict(const typePOS *POSITION, int v)
{
  typedef Side<L> S;
  const uint64 P = POSITION->bitboard[S::P];
  if (!P)
    return 0;
  const int weak = L ? POSITION->bKsq : POSITION->wKsq;
  if ((!(P & ~FileArray[FH]) && KingOnOrNext(weak, S::Rel(H8))) ||
      (!(P & ~FileArray[FA]) && KingOnOrNext(weak, S::Rel(A8))))
    return 0;
  return v;
}

// King and pawn against king, the pawn side L's (W to move): the bit-bases'
// exact verdict, looked up from the strong side's view (a Black pawn turned
// by half a turn), White's view.
template <int L, int W> inline int SinglePawnVerdict(const typePOS *POSITION, int static_end)
{
  typedef Side<L> S;
  const int strong = L ? POSITION->wKsq : POSITION->bKsq, weak = L ? POSITION->bKsq : POSITION->wKsq;
  const int turn = L ? 0 : 63;  // s ^ 63 is 63 - s
  const int s = BSF(POSITION->bitboard[S::P]) ^ turn;
  const int lead = 250 + 75 * RANK(s) + (L ? static_end : -static_end);
  return KingPawnWins(L == W ? VombeWTM : VombeBTM, strong ^ turn, weak ^ turn, s) ? (L ? lead : -lead) : 0;
}

// Kings and pawns only (W to move): the pawn structure's endgame half, the
// race of unstoppable passed pawns, the sure draws (no pawns left to the
// leading side, a rook pawn with the defending king in its corner), and with
// a single pawn the exact verdict of the bit-bases.
template <int W> inline void KingPawn(typePOS *POSITION, int matval, int TOKEN, const typePawnEval *PAWN_INFO)
{
  typeDYNAMIC *DYN = POSITION->DYN;
  const uint64 wP = POSITION->bitboard[wEnumP], bP = POSITION->bitboard[bEnumP];
  const int wK = POSITION->wKsq, bK = POSITION->bKsq;
  // 1.
  DYN->wXray = DYN->bXray = 0;
  // 2.-3.
  const int WL = RaceLeader<WHITE>(POSITION, PAWN_INFO->wPassedFiles, W);
  const int BL = RaceLeader<BLACK>(POSITION, PAWN_INFO->bPassedFiles, !W);
  // 4. White's view
  const int static_end = EndgameOf((int32_t)DYN->STATIC);
  int v = ((EndgameOf((int32_t)(PAWN_INFO->SCORE + DYN->STATIC)) + matval) * TOKEN) / UNSCALED_TOKEN;
  // 6. the side to move gains a tempo in the race
  if (W)
  {
    if (WL > BL && !(InFrontB[8 - WL] & bP))
      v += 150 + 50 * WL;
    if (BL > WL + 1 && !(InFrontW[BL - 2] & wP))
      v -= 150 + 50 * BL;
  }
  else
  {
    if (WL > BL + 1 && !(InFrontB[9 - WL] & bP))
      v += 150 + 50 * WL;
    if (BL > WL && !(InFrontW[BL - 1] & wP))
      v -= 150 + 50 * BL;
  }
  // 5., 7. attack maps of pawns and kings
  DYN->wAtt = PawnAttackSet<WHITE>(wP) | AttK[wK];
  DYN->bAtt = PawnAttackSet<BLACK>(bP) | AttK[bK];
  DYN->bKcheck = AttPw[bK] & wP;
  DYN->wKcheck = AttPb[wK] & bP;
  if (AttK[wK] & SqSet[bK])
  {
    DYN->bKcheck |= SqSet[wK];
    DYN->wKcheck |= SqSet[bK];
  }
  // 8. the single pawn looked up for its own side, whichever way the value
  // leans (the verdict is exact); otherwise the sure draws of the leader
  if ((DYN->flags & MATERIAL_CLASS_MASK) == MATERIAL_CLASS_ONE_PAWN)
    v = wP ? SinglePawnVerdict<WHITE, W>(POSITION, static_end) : SinglePawnVerdict<BLACK, W>(POSITION, static_end);
  else if (v > 0)
    v = LeaderVerdict<WHITE>(POSITION, v);
  else if (v < 0)
    v = LeaderVerdict<BLACK>(POSITION, v);
  // 9.
  DYN->Value = W ? v : -v;
}

// ---- the term evaluation, steps 7.1 to 7.9

// What the steps of the term evaluation hand on to each other, each field
// indexed by colour (WHITE or BLACK).
typedef struct
{
  uint64 Patt[2];    // squares attacked by the colour's pawns
  uint64 Katt[2];    // the colour's king zone: the squares next to its king
  int Khit[2];       // attack record against the colour's king: units << 16 | weights
  uint8 GoodAtt[2];  // threats made by the colour
} typeEvalSets;

// The x-ray test of a slider on s sharing a line of one kind with the enemy
// king: T is the slider's attacks along that kind of line met with those of
// the same kind from the king's square. T is the lone man between them, or,
// when the slider gives check, the empty squares between; the slider is
// noted behind the lowest square of T, and the man there (code 0: nobody)
// picks the bonus.
template <int W> inline uint32 XrayBonus(typePOS *POSITION, int s, uint64 T, const int32_t *bonus, uint64 &xray)
{
  if (!T)
    return 0;
  xray |= T;
  const int t = BSF(T);
  Side<W>::XRAY(POSITION)[t] = (uint8)s;
  return (uint32)bonus[POSITION->sq[t] ^ Side<W>::Own];
}

// The threats a piece of colour W takes part in: attacking the enemy pieces
// in `hits` counts one for W, standing on a square an enemy pawn attacks
// counts one for the enemy and costs `attacked`.
template <int W>
inline uint32 Threats(typeEvalSets &E, uint64 hits, int32_t bonus, uint64 onPawnAttack, int32_t attacked)
{
  uint32 v = 0;
  if (hits)
  {
    v += bonus;
    E.GoodAtt[W]++;
  }
  if (onPawnAttack)
  {
    v -= attacked;
    E.GoodAtt[!W]++;
  }
  return v;
}

// 7.1 Pawn attacks and pawn checks of colour W; its attack set starts there
// and its x-ray set empty.
template <int W> inline void PawnMaps(typePOS *POSITION, typeEvalSets &E)
{
  using S = Side<W>;
  typeDYNAMIC *DYN = POSITION->DYN;
  const uint64 pawns = POSITION->bitboard[S::P];
  E.Patt[W] = PawnAttackSet<W>(pawns);
  E.Katt[W] = AttK[S::KingSq(POSITION)];
  S::Att(DYN) = E.Patt[W];
  S::OppKcheck(DYN) = pawns & View<W>::PawnAttackersOf(S::OppKingSq(POSITION));
  S::Xray(DYN) = 0;
}

// 7.2-7.4 Blocked pawns and the queens, rooks, bishops and knights of colour
// W, in its own view. The same pass adds each piece to the attack map, the
// checking men, the x-ray set and the attack record against the enemy king,
// and counts threats.
template <int W> inline uint32 Pieces(typePOS *POSITION, typeEvalSets &E, const typePawnEval *PAWN_INFO)
{
  using S = Side<W>;
  using V = View<W>;
  typeDYNAMIC *DYN = POSITION->DYN;
  const uint64 *bitboard = POSITION->bitboard;
  const int ksq = S::OppKingSq(POSITION);
  const uint64 king = SqSet[ksq];
  const uint64 ownZone = E.Katt[W], oppZone = E.Katt[!W];
  const uint64 oppPatt = E.Patt[!W], ownPatt = E.Patt[W];
  const uint64 ownPawns = bitboard[S::P], oppPawns = bitboard[S::OppP];
  const uint64 oppKing = bitboard[S::OppK];
  // enemy men no enemy pawn guards
  const uint64 weak = bitboard[S::OppOcc] & ~oppPatt;
  const uint64 weakMinor = weak & (bitboard[S::OppN] | bitboard[S::OppBL] | bitboard[S::OppBD]);
  const uint64 oppMajor = bitboard[S::OppR] | bitboard[S::OppQ];
  // enemy knights and bishops that an enemy pawn guards
  const uint64 oppGoodMinor = (bitboard[S::OppN] | bitboard[S::OppBL] | bitboard[S::OppBD]) & oppPatt;
  const uint64 rank6 = S::RankRel(R6), rank7 = S::RankRel(R7), rank8 = S::RankRel(R8);
  const uint64 safeMob = ~(oppPatt | bitboard[S::Occ]);
  uint64 att = S::Att(DYN), check = S::OppKcheck(DYN), xray = 0;
  int hit = E.Khit[!W];
  uint32 v = 0;
  uint64 b, A, ahead;
  int s;

  // an outpost: not to be chased by an enemy pawn, and guarded by an own one
  auto outpost = [&](int s) {
    return (SqSet[s] & V::OutpostZone) && !(IsolatedFiles[FILE(s)] & V::RanksAhead(s) & oppPawns);
  };

  // every piece: its attacks, the attack record against the enemy king when
  // they reach `zone`, and a check
  auto mark = [&](int s, uint64 A, uint64 zone, int weight) {
    att |= A;
    if (A & zone)
      hit += weight;
    if (A & king)
      check |= SqSet[s];
  };

  // blocked pawns: any man on the square in front
  v -= (uint32)POPCNT(S::Shift(ownPawns, 8) & POSITION->OccupiedBW) * (uint32)BLOCKED_PAWN;

  for (b = bitboard[S::Q]; b; BitClear(b))
  {
    s = BSF(b);
    const uint64 diag = AttB(POSITION, s), ortho = AttR(POSITION, s);
    A = diag | ortho;
    if (DIAG[s] & king)
      v += XrayBonus<W>(POSITION, s, diag & AttB(POSITION, ksq), QueenXrayDiag, xray);
    else if (ORTHO[s] & king)
      v += XrayBonus<W>(POSITION, s, ortho & AttR(POSITION, ksq), QueenXrayOrtho, xray);
    mark(s, A, oppZone, KING_HIT_QUEEN);
    if (A & ownZone)
      v += QUEEN_GUARDS_KING;
    v += (uint32)POPCNT(A & safeMob) * (uint32)QUEEN_MOBILITY;
    if (A & weak)
      v += QUEEN_HITS_WEAK;
    v += Threats<W>(E, 0, 0, SqSet[s] & oppPatt, QUEEN_PAWN_THREAT);
    if ((SqSet[s] & rank7) && ((oppPawns | oppKing) & (rank7 | rank8)))
    {
      v += QUEEN_SEVENTH;
      if ((ortho & bitboard[S::R] & rank7) && (oppKing & rank8))
        v += QUEEN_SEVENTH_WITH_ROOK;
    }
  }

  // rooks count the squares no enemy pawn attacks and no own pawn holds
  uint64 mobile = ~(oppPatt | ownPawns);
  for (b = bitboard[S::R]; b; BitClear(b))
  {
    s = BSF(b);
    A = AttR(POSITION, s);
    mark(s, A, oppZone, KING_HIT_ROOK);
    if (ORTHO[s] & king)
      v += XrayBonus<W>(POSITION, s, A & AttR(POSITION, ksq), RookXray, xray);
    if (A & ownZone)
      v += ROOK_GUARDS_KING;
    v += (uint32)POPCNT(A & mobile) * (uint32)ROOK_MOBILITY;
    if (A & weak & oppPawns)
      v += ROOK_HITS_WEAK_PAWN;
    if (A & weakMinor)
      v += ROOK_HITS_WEAK_MINOR;
    v += Threats<W>(E, A & bitboard[S::OppQ], ROOK_HITS_QUEEN, SqSet[s] & oppPatt, ROOK_PAWN_THREAT);
    ahead = V::Ahead(s);
    if (!(ahead & ownPawns))
    {
      v += ROOK_NO_OWN_PAWN;
      if (!(ahead & oppPawns))
      {
        // open file: an enemy minor ahead on its pawn is worth less to attack
        // unless an own pawn can come to chase it
        const uint64 minors = ahead & oppGoodMinor;
        if (!minors)
          v += ROOK_OPEN_FILE;
        else
        {
          const int t = V::Nearest(minors);
          v += (IsolatedFiles[FILE(t)] & V::RanksBehind(t) & ownPawns) ? ROOK_OPEN_MINOR_SUPPORTED : ROOK_OPEN_MINOR;
        }
      }
      else
      {
        // half-open file: the enemy pawn ahead has no neighbour to guard it
        const int t = V::Nearest(ahead & oppPawns);
        if (!(IsolatedFiles[FILE(t)] & V::RanksAhead(t) & oppPawns))
          v += ROOK_HALF_OPEN_WEAK_PAWN;
      }
      if (ahead & oppKing)
        v += ROOK_KING_ON_FILE;
    }
    if (outpost(s) && (SqSet[s] & ownPatt))
    {
      v += ROOK_OUTPOST;
      if (A & RankArray[RANK(s)] & (weak | oppZone))
        v += ROOK_OUTPOST_HITS;
    }
    if (SqSet[s] & rank8)
    {
      if (oppKing & rank8)
        v += ROOK_EIGHTH;
    }
    else if (SqSet[s] & rank7)
    {
      if ((oppPawns | oppKing) & (rank7 | rank8))
      {
        v += ROOK_SEVENTH;
        if ((oppKing & rank8) && (A & (bitboard[S::R] | bitboard[S::Q]) & rank7))
          v += ROOK_SEVENTH_DOUBLED;
      }
    }
    else if ((SqSet[s] & rank6) && ((oppPawns | oppKing) & (rank6 | rank7 | rank8)))
      v += ROOK_SIXTH;
  }

  // minor pieces count safe squares and enemy pieces, forward only
  mobile = (bitboard[S::OppOcc] & ~oppPawns) | safeMob;
  const int ownLight = W ? PAWN_INFO->wPlight : PAWN_INFO->bPlight;
  const int ownDark = W ? PAWN_INFO->wPdark : PAWN_INFO->bPdark;
  const int oppLight = W ? PAWN_INFO->bPlight : PAWN_INFO->wPlight;
  const int oppDark = W ? PAWN_INFO->bPdark : PAWN_INFO->wPdark;
  for (b = bitboard[S::BL] | bitboard[S::BD]; b; BitClear(b))
  {
    s = BSF(b);
    A = AttB(POSITION, s);
    mark(s, A, oppZone, KING_HIT_MINOR);
    if (DIAG[s] & king)
      v += XrayBonus<W>(POSITION, s, A & AttB(POSITION, ksq), BishopXray, xray);
    if (A & ownZone)
      v += BISHOP_GUARDS_KING;
    v += (uint32)POPCNT(A & mobile & V::RanksAhead(s)) * (uint32)BISHOP_MOBILITY;
    if (A & weak & oppPawns)
      v += BISHOP_HITS_WEAK_PAWN;
    if (A & weak & bitboard[S::OppN])
      v += BISHOP_HITS_WEAK_KNIGHT;
    v += Threats<W>(E, A & oppMajor, BISHOP_HITS_MAJOR, SqSet[s] & oppPatt, BISHOP_PAWN_THREAT);
    // own pawns on the bishop's colour hem it in, enemy ones half as much;
    // weak enemy pawns on its colour behind it are targets
    const uint64 colour = (SqSet[s] & LIGHT) ? LIGHT : DARK;
    const int n = colour == LIGHT ? ownLight + oppLight / 2 : ownDark + oppDark / 2;
    v -= (uint32)ScorePair(n, n);
    v += (uint32)POPCNT(weak & oppPawns & colour & V::RanksBehind(s)) * (uint32)BISHOP_ENEMY_WEAK_PAWN;
    if (outpost(s) && (SqSet[s] & ownPatt))
    {
      v += BISHOP_OUTPOST;
      if (A & (weak | oppZone))
        v += BISHOP_OUTPOST_HITS;
    }
    if (SqSet[BishopTrapSq[s]] & oppPawns)
    {
      v -= BISHOP_TRAPPED;
      if (SqSet[GoodBishopTrapSq[s]] & oppPawns)
        v -= BISHOP_TRAPPED;
    }
  }

  for (b = bitboard[S::N]; b; BitClear(b))
  {
    s = BSF(b);
    A = AttN[s];
    mark(s, A, oppZone | king, KING_HIT_MINOR);
    if (A & (ownZone | bitboard[S::K]))
      v += KNIGHT_GUARDS_KING;
    v += (uint32)POPCNT(A & mobile & V::RanksAhead(s)) * (uint32)KNIGHT_MOBILITY;
    if (A & weak & oppPawns)
      v += KNIGHT_HITS_WEAK_PAWN;
    if (A & weak & (bitboard[S::OppBL] | bitboard[S::OppBD]))
      v += KNIGHT_HITS_WEAK_BISHOP;
    v += Threats<W>(E, A & oppMajor, KNIGHT_HITS_MAJOR, SqSet[s] & oppPatt, KNIGHT_PAWN_THREAT);
    if (outpost(s))
    {
      v += KNIGHT_OUTPOST;
      if (SqSet[s] & ownPatt)
      {
        v += KNIGHT_OUTPOST_GUARDED;
        if (A & (weak | oppZone))
        {
          v += KNIGHT_OUTPOST_HITS;
          if (V::RelRank(s) == R5)
            v += KNIGHT_OUTPOST_FIFTH;
          if (FILE(s) == FD || FILE(s) == FE)
            v += KNIGHT_OUTPOST_CENTRE;
        }
      }
    }
  }

  S::Att(DYN) = att;
  S::OppKcheck(DYN) = check;
  S::Xray(DYN) = xray;
  E.Khit[!W] = hit;
  return v;
}

// 7.1-7.5 The pawn attacks, the pieces of both sides and the king steps:
// every attack map, checking man and x-ray of the position, and the piece
// terms from White's view.
inline uint32 PieceTerms(typePOS *POSITION, typeEvalSets &E, const typePawnEval *PAWN_INFO)
{
  typeDYNAMIC *DYN = POSITION->DYN;
  PawnMaps<WHITE>(POSITION, E);
  PawnMaps<BLACK>(POSITION, E);
  // one unit for all the pawns that reach the enemy king zone
  E.Khit[BLACK] = (E.Patt[WHITE] & E.Katt[BLACK]) ? KING_HIT_PAWNS : 0;
  E.Khit[WHITE] = (E.Patt[BLACK] & E.Katt[WHITE]) ? KING_HIT_PAWNS : 0;
  E.GoodAtt[WHITE] = E.GoodAtt[BLACK] = 0;

  const uint32 v = Pieces<WHITE>(POSITION, E, PAWN_INFO) - Pieces<BLACK>(POSITION, E, PAWN_INFO);

  // 7.5 king steps; kings that touch count as checking each other, so that
  // the move that brought them together is refused
  DYN->wAtt |= E.Katt[WHITE];
  DYN->bAtt |= E.Katt[BLACK];
  if (E.Katt[WHITE] & SqSet[POSITION->bKsq])
  {
    DYN->wKcheck |= SqSet[POSITION->bKsq];
    DYN->bKcheck |= SqSet[POSITION->wKsq];
  }
  return v;
}

// 7.6 The king terms of colour W, in its own view: its king next to a loose
// enemy pawn, a rook shut in by it, and the attack on it.
template <int W> inline uint32 King(typePOS *POSITION, const typeEvalSets &E, const typePawnEval *PAWN_INFO)
{
  using S = Side<W>;
  using V = View<W>;
  const uint64 *bitboard = POSITION->bitboard;
  uint32 v = 0;

  // 1. an enemy pawn next to the king that no enemy man guards
  if (E.Katt[W] & bitboard[S::OppP] & ~S::OppAtt(POSITION->DYN))
    v += KING_HITS_LOOSE_PAWN;

  // 2. a rook in the corner behind its own king, the worse the further the
  // pawn in front of it still has to go
  const uint64 shut = bitboard[S::R] & RookTrapped[S::KingSq(POSITION)];
  if (shut)
  {
    const uint64 pawns = bitboard[S::P] & V::Ahead(V::Nearest(shut));
    if (pawns)
      v -= (uint32)ScorePair(ROOK_SHUT_IN_PER_RANK * (6 - V::RelRank(V::Nearest(pawns))), 0);
  }

  // 3. the attack: its weight grows with the square of the number of
  // attackers; without the enemy queen it shrinks with the enemy pieces
  const int units = E.Khit[W] >> 16, weights = E.Khit[W] & 0xffff;
  int32_t x = ScorePair((int)((uint32)weights * KingSafetyMult[units]) >> 3, 0) +
              (int32_t)(W ? PAWN_INFO->wKdanger : PAWN_INFO->bKdanger);
  if (!bitboard[S::OppQ])
  {
    const int pieces = POPCNT(bitboard[S::OppR] | bitboard[S::OppN] | bitboard[S::OppBL] | bitboard[S::OppBD]);
    x = ScorePair((OpeningOf(x) * pieces) >> 3, 0);
  }
  return v - (uint32)x;
}

inline uint32 KingTerms(typePOS *POSITION, const typeEvalSets &E, const typePawnEval *PAWN_INFO)
{
  return King<WHITE>(POSITION, E, PAWN_INFO) - King<BLACK>(POSITION, E, PAWN_INFO);
}

// 7.7 Two threats or more at once.
inline uint32 ThreatBonus(const typeEvalSets &E)
{
  uint32 v = 0;
  if (E.GoodAtt[WHITE] >= 2)
    v += DOUBLE_THREAT;
  if (E.GoodAtt[BLACK] >= 2)
    v -= DOUBLE_THREAT;
  return v;
}

// 7.8 The enemy king on an edge file with a rook or queen of colour W on the
// file next to it, worth more when that file has no pawn.
template <int W> inline uint32 Cramp(typePOS *POSITION)
{
  using S = Side<W>;
  const uint64 *bitboard = POSITION->bitboard;
  const uint64 file = CrampFile[FILE(S::OppKingSq(POSITION))];
  uint32 v = 0;
  if (file & (bitboard[S::Q] | bitboard[S::R]))
  {
    v += CRAMP_HEAVY_PIECE;
    if (!(file & (bitboard[wEnumP] | bitboard[bEnumP])))
      v += CRAMP_OPEN_FILE;
  }
  return v;
}

inline uint32 CrampTerms(typePOS *POSITION) { return Cramp<WHITE>(POSITION) - Cramp<BLACK>(POSITION); }

// 7.9 What the pieces do to the passed pawns of colour W, in its own view:
// the most advanced pawn of each passed file, from its fourth rank on.
template <int W> inline uint32 Passed(typePOS *POSITION, const typePawnEval *PAWN_INFO)
{
  using S = Side<W>;
  using V = View<W>;
  const typeDYNAMIC *DYN = POSITION->DYN;
  const uint64 *bitboard = POSITION->bitboard;
  const uint8 endgame = DYN->flags & MATERIAL_CLASS_MASK;
  const uint64 ownAtt = S::Att(POSITION->DYN), oppAtt = S::OppAtt(POSITION->DYN);
  uint32 v = 0;
  for (uint32 files = W ? PAWN_INFO->wPassedFiles : PAWN_INFO->bPassedFiles; files; BitClear(files))
  {
    const uint64 pawns = bitboard[S::P] & FileArray[BSF(files)];
    if (!pawns)
      continue;  // a record that does not fit the board
    // 1. the most advanced pawn of the file
    const int s = V::Farthest(pawns), r = V::RelRank(s);
    if (r <= R3)
      continue;
    const uint64 ahead = V::Ahead(s);
    // 2. rook endings: an own rook in front of the pawn, or the own king in
    // front of it, cut off on the edge by the enemy rook
    if (endgame == MATERIAL_CLASS_ROOKS)
    {
      if (ahead & bitboard[S::R])
      {
        if (r == R7)
          v -= ROOK_BEFORE_PAWN_SEVENTH;
        else if (r == R6)
          v -= ROOK_BEFORE_PAWN_SIXTH;
      }
      if ((ahead & bitboard[S::K]) && (CrampFile[FILE(S::KingSq(POSITION))] & bitboard[S::OppR]))
        v -= (uint32)ScorePair(0, 1 << (r - 1));
    }
    // 3.-6. the pawn can step, no own man in front, no enemy man in front,
    // no square in front that the enemy holds
    if (!POSITION->sq[s + S::Up])
      v += PassedPawnCanMove[r];
    if (!(ahead & bitboard[S::Occ]))
      v += PassedPawnMeClear[r];
    if (!(ahead & bitboard[S::OppOcc]))
      v += PassedPawnOppClear[r];
    if (!(ahead & oppAtt & ~ownAtt))
      v += PassedPawnIsFree[r];
    // 7. queen endings
    if (endgame == MATERIAL_CLASS_QUEENS)
    {
      if (r == R7 && (ahead & bitboard[S::Q]))
        v -= QUEEN_BEFORE_PAWN_SEVENTH;
      v += RankQueenEnd[r];
    }
  }
  return v;
}

inline uint32 PassedPawnTerms(typePOS *POSITION, const typePawnEval *PAWN_INFO)
{
  return Passed<WHITE>(POSITION, PAWN_INFO) - Passed<BLACK>(POSITION, PAWN_INFO);
}

// ---- final corrections (v White's value)

// King distance from k to the nearer of the two corners of a bishop's square
// colour (a8 and h1 for the light squares, a1 and h8 for the dark ones).
inline int CornerDistance(int k, bool light)
{
  const int c1 = light ? A8 : A1, c2 = light ? H1 : H8;
  auto distance = [k](int c) {
    const int df = abs(FILE(k) - FILE(c)), dr = abs(RANK(k) - RANK(c));
    return df > dr ? df : dr;
  };
  const int d1 = distance(c1), d2 = distance(c2);
  return d1 < d2 ? d1 : d2;
}

inline int EdgeDistance(int k)
{
  const int f = FILE(k), r = RANK(k);
  int d = f < 7 - f ? f : 7 - f;
  if (r < d)
    d = r;
  if (7 - r < d)
    d = 7 - r;
  return d;
}

// The defending side D (D = WHITE: White defends) holds the draw: it has only
// king and pawns, every pawn of it is blocked, its king has no square the
// other side does not attack, and it is not in check, with D to move: no
// move at all. Pawn captures are not looked at.
template <int D> inline bool Stalemated(const typePOS *POSITION)
{
  typedef Side<D> S;
  const typeDYNAMIC *DYN = POSITION->DYN;
  const uint64 P = POSITION->bitboard[S::P];
  if (POSITION->wtm != D || (DYN->flags & (D ? MATERIAL_FLAG_WHITE_NULL : MATERIAL_FLAG_BLACK_NULL)))
    return false;
  if (POSITION->bitboard[S::Occ] != (P | POSITION->bitboard[S::K]))
    return false;
  const uint64 blocked = D ? (P << 8) : (P >> 8);
  const int k = D ? POSITION->wKsq : POSITION->bKsq;
  const uint64 enemy_attacks = D ? DYN->bAtt : DYN->wAtt, checks = D ? DYN->wKcheck : DYN->bKcheck;
  return (blocked & ~POSITION->OccupiedBW) == 0 && (AttK[k] & ~enemy_attacks) == 0 && checks == 0;
}

// The side A (A = WHITE: White leads) whose only piece is one knight or one
// bishop cannot win: no pawn; a knight with a single rook pawn on its seventh
// rank and the enemy king in the corner; a bishop that does not control the
// promotion square of its rook pawns with the enemy king in that corner
// (unless the defender's pawns let the bishop win them).
template <int A> inline bool MinorPieceCannotWin(const typePOS *POSITION)
{
  typedef Side<A> S;
  const uint64 *bb = POSITION->bitboard;
  const uint64 P = bb[S::P], E = bb[S::OppP];
  const int ek = A ? POSITION->bKsq : POSITION->wKsq;
  auto sq = [](int s) { return SqSet[S::Rel(s)]; };  // White's square s for side A
  auto near = [ek](int s) { return KingOnOrNext(ek, S::Rel(s)); };
  if (!P)
    return true;
  if (bb[S::N])
    return (P == sq(A7) && near(A8)) || (P == sq(H7) && near(H8));
  // the bishop that does not control h8 (from A's side): light for White
  const bool wrong_for_h = A ? bb[S::BL] != 0 : bb[S::BD] != 0;
  const uint64 file_h = FileArray[FH], file_a = FileArray[FA];
  if (wrong_for_h)
    return !(P & ~file_h) && near(H8) && !((P & sq(H5)) && E == (sq(H6) | sq(G7)));
  return !(P & ~file_a) && near(A8) && !((P & sq(A5)) && E == (sq(A6) | sq(B7)));
}

}  // namespace

int FinalCorrections(typePOS *POSITION, int v, const typePawnEval *PAWN_INFO)
{
  const typeDYNAMIC *DYN = POSITION->DYN;
  const uint64 *bb = POSITION->bitboard;
  const uint8 flags = DYN->flags;
  // 1. draw weights of the pawn structure: at most 100 of the lead is cut
  if (v > 0)
    v -= ((v < 100 ? v : 100) * PAWN_INFO->wDrawWeight) / 64;
  else
    v += ((-v < 100 ? -v : 100) * PAWN_INFO->bDrawWeight) / 64;
  // 2. bishop and knight: drive the bare king to a corner of the bishop's colour
  if (flags & MATERIAL_FLAG_KBNK)
  {
    if (v > 0)
      v -= 20 * CornerDistance(POSITION->bKsq, bb[wEnumBL] != 0) + 10 * EdgeDistance(POSITION->bKsq);
    else
      v += 20 * CornerDistance(POSITION->wKsq, bb[bEnumBL] != 0) + 10 * EdgeDistance(POSITION->wKsq);
  }
  // 3. the fifty-move rule draws near: the value fades to 0 at 114 and
  //    stays there (a count that high only comes from a FEN)
  if (DYN->reversible > 50)
  {
    const int factor = 114 - DYN->reversible;
    v = factor > 0 ? (v * factor) / 64 : 0;
  }
  // 4. known draws
  if (v > 0)
  {
    if (Stalemated<BLACK>(POSITION) || ((flags & MATERIAL_FLAG_WHITE_ONE_MINOR) && MinorPieceCannotWin<WHITE>(POSITION)))
      v = 0;
  }
  else if (Stalemated<WHITE>(POSITION) || ((flags & MATERIAL_FLAG_BLACK_ONE_MINOR) && MinorPieceCannotWin<BLACK>(POSITION)))
    v = 0;
  // A lone knight or bishop against a bare king is a draw whichever way the
  // squares lean.
  if ((flags & (MATERIAL_FLAG_WHITE_ONE_MINOR | MATERIAL_FLAG_BLACK_ONE_MINOR)) && !(bb[wEnumP] | bb[bEnumP]) &&
      POPCNT(POSITION->OccupiedBW) == 3)
    v = 0;
  return v;
}

namespace
{

// ---- the driver

// Stores the side-to-move value of the position in its cache slot.
inline void StoreEvalHash(const typeDYNAMIC *DYN)
{
  EvalSlot(DYN->HASH).store((DYN->HASH & EVAL_KEY_BITS) | ((uint32)DYN->Value & 0xffff), std::memory_order_relaxed);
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
  const uint64 cached = EvalSlot(DYN->HASH).load(std::memory_order_relaxed);
  if (((cached ^ DYN->HASH) & EVAL_KEY_BITS) == 0)
  {
    const int b = (int16_t)(uint16)(cached & 0xffff);
    DYN->lazy = 0;
    // the pawn record goes unread here, but most children will read it
    PrefetchPawnRecord(DYN->PAWN_HASH);
    Mobility(POSITION);
    DYN->Value = b;
    DYN->PositionalValue = (W ? b : -b) - matval;
    if (move && PREV->lazy == 0)
      AdjustPositionalGain<W>(POSITION, move);
    if (b < -EXACT_LIMIT || b > EXACT_LIMIT)
      DYN->exact = 1;
    return;
  }

  // 4. the pawn record, read (and refreshed) only where a step needs it: a
  // lazy exit, which does not, then never waits for its slot
  typePawnEval PAWN_INFO;
  bool pawnCurrent = false;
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
  uint32 Value = PAWN_INFO.SCORE + DYN->STATIC;
  typeEvalSets E;
  Value += PieceTerms(POSITION, E, &PAWN_INFO);       // 7.1-7.5 pawns, pieces, kings; the attack maps
  Value += KingTerms(POSITION, E, &PAWN_INFO);        // 7.6
  Value += ThreatBonus(E);                            // 7.7
  Value += CrampTerms(POSITION);                      // 7.8
  Value += PassedPawnTerms(POSITION, &PAWN_INFO);     // 7.9

  // 8. blend by the phase, add the material, scale by the token
  int v = ((Blend((int32_t)Value, phase) + matval) * TOKEN) / UNSCALED_TOKEN;

  // 9. final corrections
  v = FinalCorrections(POSITION, v, &PAWN_INFO);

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
