// Material table: for every combination of men the material balance blended
// by game phase and damped for drawish material, the scaling token of
// typical drawn endings, and the flags of special endgames and null moves.
#include "Quindalor.h"

typeMATERIAL MATERIAL[MATERIAL_TABLE_SIZE];

namespace
{
// The men of one side, as the table counts them.
struct SideCount
{
  int Q, R, BL, BD, N, P;  // BL / BD: bishop on a light / dark square
  int bishops, minors;     // derived once, read by every rule
};

// Both sides, indexed by colour (WHITE = 1, BLACK = 0).
struct Counts
{
  SideCount side[2];
};

int Bishops(const SideCount &s) { return s.bishops; }
int Minors(const SideCount &s) { return s.minors; }
// a piece-count measure of the drawishness rules (not the game phase)
int PiecePhase(const SideCount &s) { return Minors(s) + 2 * s.R + 4 * s.Q; }
// pieces in pawn units, for the drawishness of large armies
int PieceUnits(const SideCount &s) { return 3 * Minors(s) + 5 * s.R + 9 * s.Q; }
bool HasPiece(const SideCount &s) { return PiecePhase(s) != 0; }
// exactly these queens, rooks and minor pieces
bool Only(const SideCount &s, int queens, int rooks, int minors)
{
  return s.Q == queens && s.R == rooks && Minors(s) == minors;
}
bool LoneBishop(const SideCount &s) { return Only(s, 0, 0, 1) && s.N == 0; }
bool LoneKnight(const SideCount &s) { return Only(s, 0, 0, 1) && s.N == 1; }
bool TwoKnightsOnly(const SideCount &s) { return Only(s, 0, 0, 2) && s.N == 2; }

// one side's bishop on light squares, the other side's on dark squares
bool OppositeBishops(const Counts &c)
{
  const SideCount &w = c.side[WHITE], &b = c.side[BLACK];
  return (w.BL && b.BD) || (w.BD && b.BL);
}

// 1. Decode the mixed-radix table index into the counts of men.
Counts DecodeIndex(uint32 i)
{
  Counts c;
  SideCount &w = c.side[WHITE], &b = c.side[BLACK];
  w.Q = i % 2;
  b.Q = (i / 2) % 2;
  w.R = (i / 4) % 3;
  b.R = (i / 12) % 3;
  w.BL = (i / 36) % 2;
  w.BD = (i / 72) % 2;
  b.BL = (i / 144) % 2;
  b.BD = (i / 288) % 2;
  w.N = (i / 576) % 3;
  b.N = (i / 1728) % 3;
  w.P = (i / 5184) % 9;
  b.P = (i / 46656) % 9;
  for (SideCount &s : c.side)
  {
    s.bishops = s.BL + s.BD;
    s.minors = s.N + s.bishops;
  }
  return c;
}

// Phase knots at which the balance is computed: game phase 32, 24, 8, 0.
enum { KNOT_32, KNOT_24, KNOT_8, KNOT_0, KNOTS };
enum { PAWN, KNIGHT, BISHOP, ROOK, QUEEN, PAIR, KINDS };

// Default value times default scale, so that value = numerator / scale: a
// larger scale setting makes the piece worth less.
const uint64 KnotNumerator[KINDS][KNOTS] = {
    {8000, 9000, 11000, 12500},          // pawn
    {79500, 84000, 96000, 106500},       // knight
    {86800, 91450, 100750, 111600},      // bishop
    {202500, 225000, 275000, 305000},    // rook
    {760000, 831250, 973750, 1092500},   // queen
    {1575, 1800, 2250, 2475}};           // bishop pair

const int TwoRooksPenalty[KNOTS] = {16, 20, 28, 32};
const int HeavyPiecesPenalty[KNOTS] = {8, 10, 14, 16};  // rooks + queens >= 2
const int MinorMajorityBonus[KNOTS] = {20, 15, 10, 5};
const int RookPawnFactor[KNOTS] = {5, 4, 2, 0};    // rooks like few own pawns
const int KnightPawnFactor[KNOTS] = {0, 2, 4, 5};  // knights like many

// One side's army as far as its own share of the balance goes: the square
// colours of its bishops do not matter there.
int Army(const SideCount &s) { return s.Q + 2 * (s.R + 3 * (s.bishops + 3 * (s.N + 3 * s.P))); }
constexpr int ARMIES = 2 * 3 * 3 * 3 * 9;

// The knot shares of every army for the table being built, so that each of
// the 419904 entries needs only two reads per knot.
int ArmyShare[ARMIES][KNOTS];

// 3-4. A side's share of the balance at one knot, all but the minor
// majority (which compares both sides).
int OwnShare(const SideCount &s, const int value[KINDS], int knot)
{
  int v = s.P * value[PAWN] + s.N * value[KNIGHT] + s.bishops * value[BISHOP] +
          s.R * value[ROOK] + s.Q * value[QUEEN];
  v += (s.bishops / 2) * value[PAIR];
  if (s.R == 2)
    v -= TwoRooksPenalty[knot];
  if (s.R + s.Q >= 2)
    v -= HeavyPiecesPenalty[knot];
  v -= RookPawnFactor[knot] * s.R * (s.P - 5);
  v += KnightPawnFactor[knot] * s.N * (s.P - 5);
  return v;
}

// 3. Piece values at the knots from the scale settings, and the shares of
// every army.
void SetArmyShares()
{
  const uint64 scale[KINDS] = {UCI_PawnScale,   UCI_KnightScale, UCI_BishopScale,
                               UCI_RookScale,   UCI_QueenScale,  UCI_BishopPairScale};
  int value[KNOTS][KINDS];
  for (int kind = 0; kind < KINDS; kind++)
    for (int knot = 0; knot < KNOTS; knot++)
      // The bishop-pair option admits 0: there it means no pair bonus
      // rather than a division by zero.
      value[knot][kind] = scale[kind] ? (int)(KnotNumerator[kind][knot] / scale[kind]) : 0;

  SideCount s = {};
  for (s.P = 0; s.P <= 8; s.P++)
    for (s.N = 0; s.N <= 2; s.N++)
      for (s.bishops = 0; s.bishops <= 2; s.bishops++)
        for (s.R = 0; s.R <= 2; s.R++)
          for (s.Q = 0; s.Q <= 1; s.Q++)
            for (int knot = 0; knot < KNOTS; knot++)
              ArmyShare[Army(s)][knot] = OwnShare(s, value[knot], knot);
}

// 2-5. The balance at the four knots, blended by the game phase.
int ComputeValue(const Counts &c)
{
  const SideCount &w = c.side[WHITE], &bl = c.side[BLACK];
  const int *white = ArmyShare[Army(w)], *black = ArmyShare[Army(bl)];
  const int majority = (w.minors > bl.minors) - (w.minors < bl.minors);
  int b[KNOTS];
  for (int knot = 0; knot < KNOTS; knot++)
    b[knot] = white[knot] - black[knot] + majority * MinorMajorityBonus[knot];
  const int p = 3 * (w.R + bl.R) + 6 * (w.Q + bl.Q) + w.minors + bl.minors;
  if (p >= 24)
    return (b[KNOT_24] * (32 - p) + b[KNOT_32] * (p - 24)) / 8;
  if (p >= 8)
    return (b[KNOT_8] * (24 - p) + b[KNOT_24] * (p - 8)) / 16;
  return (b[KNOT_0] * (8 - p) + b[KNOT_8] * p) / 8;
}

// Drawishness weight (0-10) of a side with exactly one pawn.
int WeightOnePawn(const SideCount &own, const SideCount &opp)
{
  const int ownPhase = PiecePhase(own), oppPhase = PiecePhase(opp);
  if (Only(opp, 0, 0, 1))
  {
    if (Only(own, 0, 0, 1))
      return 3;
    if (TwoKnightsOnly(own))
      return opp.P ? 5 : 3;
    if (Only(own, 0, 1, 0))
      return 7;
    return 10;
  }
  if (Only(opp, 0, 1, 0) && Only(own, 0, 1, 0))
    return 8;
  if (Only(opp, 0, 0, 2) && ownPhase == 2)
    return 4;
  if (Only(opp, 1, 0, 0) && ownPhase == 4)
    return 7;
  if (oppPhase >= 3 && ownPhase == oppPhase)
    return Minors(opp) ? 3 : 5;
  return 10;
}

// Drawishness weight (0-10) of a side without pawns, by its pieces; the
// rows name the defending material, everything unnamed keeps 10.
template <int W> int WeightNoPawn(const SideCount &own, const SideCount &opp)
{
  const int oppPhase = PiecePhase(opp);
  switch (PiecePhase(own))
  {
  case 0:
    return 10;  // a bare king is never ahead
  case 1:
    return 0;  // a lone minor cannot mate
  case 2:
    if (TwoKnightsOnly(own) && oppPhase == 0)
      // two knights cannot force mate; only the defender's pawn (which may
      // spare the stalemate) leaves chances, and only White is given them
      return (W == WHITE && opp.P) ? 3 : 0;
    if (Only(opp, 0, 0, 1))
    {
      if (Bishops(own) == 2 && opp.N == 1)
        return 8;
      if (own.R == 1 && opp.N == 1)
        return 2;
      return 1;
    }
    if (oppPhase == 2)
      return 1;
    return 10;
  case 3:
    if (Only(own, 0, 1, 1))
    {
      if (Only(opp, 0, 1, 0))
        return 1;
      if (Only(opp, 0, 0, 2))
      {
        if (Bishops(own) == 1 && opp.N == 2)
          return 6;
        if (Bishops(own) == 1 && Bishops(opp) == 1 && opp.N == 1 &&
            ((own.BL && opp.BD) || (own.BD && opp.BL)))
          return 7;
        return 2;
      }
    }
    else  // three minors
    {
      if (Only(opp, 0, 1, 0))
        return Bishops(own) == 2 ? 7 : 2;
      if (Only(opp, 0, 0, 2))
        return (Bishops(own) == 2 && opp.N == 2) ? 4 : 2;
    }
    return oppPhase == 3 ? 2 : 10;
  case 4:
    if (Only(own, 1, 0, 0))
    {
      if (Only(opp, 0, 0, 2))
        return opp.N == 2 ? 2 : opp.N == 1 ? 8 : 7;
      if (Only(opp, 0, 1, 0))
        return 7;
      return (oppPhase == 3 || oppPhase == 4) ? 1 : 10;
    }
    if (Only(own, 0, 2, 0))
    {
      if (Only(opp, 0, 0, 2))
        return 7;
      return oppPhase == 3 ? 2 : oppPhase == 4 ? 1 : 10;
    }
    if (Only(own, 0, 1, 2))
    {
      if (Only(opp, 0, 1, 1))
        return 3;
      if (Only(opp, 0, 0, 3))
        return 2;
      return oppPhase == 4 ? 2 : 10;
    }
    // four minors
    if (Only(opp, 0, 1, 1))
      return 4;
    if (Only(opp, 0, 0, 3))
      return 2;
    if (Only(opp, 1, 0, 0))
      return 8;
    return oppPhase == 4 ? 1 : 10;
  case 5:
    if (Only(own, 1, 0, 1))
    {
      if (Only(opp, 0, 2, 0))
        return Bishops(own) ? 7 : 3;
      return oppPhase == 4 ? 2 : oppPhase == 5 ? 1 : 10;
    }
    if (Only(own, 0, 1, 3))
    {
      if (Only(opp, 1, 0, 0))
        return 9;
      if (Only(opp, 0, 2, 0))
        return 7;
      if (Only(opp, 0, 1, 2))
        return 3;
      if (Only(opp, 0, 0, 4))
        return 1;
      return oppPhase == 5 ? 2 : 10;
    }
    // two rooks and a minor
    if (Only(opp, 1, 0, 0))
      return Bishops(own) ? 8 : 7;
    if (Only(opp, 0, 2, 0))
      return 3;
    if (Only(opp, 0, 1, 2))
      return 2;
    if (Only(opp, 0, 0, 4))
      return 1;
    return oppPhase == 5 ? 1 : 10;
  case 6:
    if (Only(own, 1, 1, 0))
    {
      if (Only(opp, 0, 2, 0))
        return 3;
      if (Only(opp, 0, 1, 2))
        return 6;
      if (Only(opp, 0, 0, 4))
        return 2;
      return (oppPhase == 5 || oppPhase == 6) ? 1 : 10;
    }
    if (Only(own, 1, 0, 2))
    {
      if (Only(opp, 0, 0, 4))
        return 5;
      if (Only(opp, 0, 1, 3))
        return 1;
      if (Only(opp, 1, 0, 1) || Only(opp, 0, 2, 1))
        return 2;
      return oppPhase == 6 ? 1 : 10;
    }
    if (Only(own, 0, 2, 2))
    {
      if (Only(opp, 1, 0, 1))
        return 7;
      if (Only(opp, 0, 2, 1))
        return 2;
      if (Only(opp, 0, 1, 3))
        return 1;
      return oppPhase == 6 ? 1 : 10;
    }
    // a rook and four minors
    if (Only(opp, 1, 0, 1))
      return 9;
    if (Only(opp, 0, 2, 1))
      return 3;
    if (Only(opp, 0, 1, 3))
      return 2;
    if (Only(opp, 1, 1, 0))
      return 4;
    if (Only(opp, 1, 0, 2))
      return 2;
    return (oppPhase == 6 && opp.Q == 0) ? 1 : 10;
  default:  // large armies: by the difference in pawn units, never 10
  {
    const int d = PieceUnits(own) - PieceUnits(opp);
    return d <= 1 ? 1 : d == 2 ? 2 : d == 3 ? 4 : d == 4 ? 7 : 9;
  }
  }
}

// 6. How much of its material edge side W can turn into a win (0-10).
template <int W> int SideWeight(const Counts &c)
{
  const SideCount &own = c.side[W], &opp = c.side[W ^ 1];
  if (own.P >= 2)
    return 10;
  if (own.P == 1)
    return WeightOnePawn(own, opp);
  return WeightNoPawn<W>(own, opp);
}

int WhiteWeight(const Counts &c) { return SideWeight<WHITE>(c); }
int BlackWeight(const Counts &c) { return SideWeight<BLACK>(c); }

// 7. Scaling of the whole evaluation in typically drawn endings; a later
// rule replaces an earlier one.
uint8 InitTokens(const Counts &c)
{
  const SideCount &w = c.side[WHITE], &b = c.side[BLACK];
  const int M = w.P > b.P ? w.P : b.P;
  int token = 128;
  if (Only(w, 1, 0, 0) && Only(b, 1, 0, 0))
    token = 112 + M;
  if (Only(w, 0, 1, 0) && Only(b, 0, 1, 0))
    token = 96 + 2 * M;
  if (LoneBishop(w) && LoneBishop(b))
    token = OppositeBishops(c) ? 48 + 4 * M : 120 + 2 * M;
  if (LoneKnight(w) && LoneKnight(b))
    token = 128 + M;
  if (!HasPiece(w) && !HasPiece(b))
    token = 192 - 8 * M;  // pawn endings: scaled up, less with more pawns
  if (Only(w, 0, 1, 1) && Only(b, 0, 1, 1) && Bishops(w) == 1 && Bishops(b) == 1 &&
      OppositeBishops(c))
    token = 112 + M;
  return (uint8)token;
}

// 7. The flags of side W: its null-move bit and its one-minor bit.
template <int W> uint8 SideFlags(const Counts &c)
{
  const SideCount &own = c.side[W], &opp = c.side[W ^ 1];
  const uint8 nullBit = W ? MATERIAL_FLAG_WHITE_NULL : MATERIAL_FLAG_BLACK_NULL;
  const uint8 minorBit = W ? MATERIAL_FLAG_WHITE_ONE_MINOR : MATERIAL_FLAG_BLACK_ONE_MINOR;
  uint8 flags = 0;
  // 1-2. Without pieces zugzwang is too likely for a null move; so it is
  // with a lone minor and few pawns.
  if (HasPiece(own) && !(Only(own, 0, 0, 1) && own.P <= 4 && opp.P <= 4))
    flags |= nullBit;
  // 4.
  if (Only(own, 0, 0, 1))
    flags |= minorBit;
  return flags;
}

// bishop and knight against a bare king, no pawns
template <int W> bool BishopKnightAgainstKing(const Counts &c)
{
  const SideCount &own = c.side[W], &opp = c.side[W ^ 1];
  return Only(own, 0, 0, 2) && own.N == 1 && !HasPiece(opp) && own.P == 0 && opp.P == 0;
}

uint8 InitFlags(const Counts &c)
{
  const SideCount &w = c.side[WHITE], &b = c.side[BLACK];
  // 1, 2 and 4
  uint8 flags = SideFlags<WHITE>(c) | SideFlags<BLACK>(c);
  // 3. endgame class; the conditions exclude each other
  if (Only(w, 1, 0, 0) && Only(b, 1, 0, 0))
    flags |= MATERIAL_CLASS_QUEENS;
  else if (Only(w, 0, 1, 0) && Only(b, 0, 1, 0))
    flags |= MATERIAL_CLASS_ROOKS;
  else if (LoneBishop(w) && LoneBishop(b))
    flags |= (OppositeBishops(c) ? MATERIAL_CLASS_OPP_BISHOPS : MATERIAL_CLASS_BISHOPS) |
             MATERIAL_FLAG_WHITE_ONE_MINOR | MATERIAL_FLAG_BLACK_ONE_MINOR;
  else if (LoneKnight(w) && LoneKnight(b))
    flags |= MATERIAL_CLASS_KNIGHTS;
  else if ((LoneBishop(w) && LoneKnight(b)) || (LoneKnight(w) && LoneBishop(b)))
    flags |= MATERIAL_CLASS_BISHOP_KNIGHT;
  else if (!HasPiece(w) && !HasPiece(b) && w.P + b.P == 1)
    flags |= MATERIAL_CLASS_ONE_PAWN;
  // 5.
  if (BishopKnightAgainstKing<WHITE>(c) || BishopKnightAgainstKing<BLACK>(c))
    flags |= MATERIAL_FLAG_KBNK;
  return flags;
}

// The entry of one table index.
typeMATERIAL CalculateMaterialValue(uint32 index)
{
  const Counts c = DecodeIndex(index);
  const int value = ComputeValue(c);
  const int weight = value > 0 ? WhiteWeight(c) : BlackWeight(c);
  typeMATERIAL entry;
  entry.Value = (sint16)((weight * value) / 10);
  entry.token = InitTokens(c);
  entry.flags = InitFlags(c);
  return entry;
}
}  // namespace

// Rebuilt in place between searches; nothing reads the table meanwhile.
void InitMaterialValue()
{
  // piece values from the current scales, then every entry on its own
  SetArmyShares();
  for (uint32 index = 0; index < MATERIAL_TABLE_SIZE; index++)
    MATERIAL[index] = CalculateMaterialValue(index);
}
