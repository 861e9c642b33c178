// Position index of the endgame databases: the king-pair numberings, the
// board symmetries, the numbering of identical men, the probing list of a
// position and its database number and index.
//
// A database holds the positions with the side to move's king as "K1". The
// board is normalised so that K2, the other king, stands in a fixed part of
// it: without pawns in the triangle a1-d1-d4 (eight symmetries), with pawns
// on files a to d (the file mirror only). Black to move is read from the
// colour-swapped material: pieces change colour and, with pawns, the ranks
// are mirrored as well.
#include "FraskTotalBase.h"

#include <cstdlib>
#include <cstring>

int col_scamb[16];
uint8 lanc_oriz[64], lanc_vert[64], lanc_diag[64];
uint8 lanc_norm[8][64];
uint8 oLANC[64][64];
uint8 lanc_pedone[4][64];
sint16 RE_normale[4096], RE_pedone[4096];
uint16 inverso_normale_re[KING_PAIRS_NORMAL], inverso_pedone_re[KING_PAIRS_PAWN];
int STESSO2[64][64];
int STESSO3[64][64][64];
uint16 Sq2Normal[2016];
uint32 quad_tre_normale[41664];
uint32 *quad_quat_normale, *quad_quat_pedone, *quad_quat_blocked;
int (*STESSO4)[64][64][64];

uint64 Choose(uint64 n, int k)
{
  if ((uint64)k > n)
    return 0;
  uint64 r = 1;
  for (int i = 1; i <= k; i++)
    r = r * (n - (uint64)k + (uint64)i) / (uint64)i;  // stays whole at every step
  return r;
}

namespace
{
const uint64 KING_TRIANGLE = 0x80c0e0fULL;            // a1 b1 c1 d1 b2 c2 d2 c3 d3 d4
const uint64 LONG_DIAGONAL_LOW = 0x8040201ULL;        // a1 b2 c3 d4
const uint64 ON_OR_BELOW_DIAGONAL = 0x80c0e0f0f8fcfeffULL;  // file >= rank

bool KingsTouch(int a, int b)
{
  const int df = abs(FILE(a) - FILE(b)), dr = abs(RANK(a) - RANK(b));
  return df <= 1 && dr <= 1;
}
bool OnDiagonal(int s) { return FILE(s) == RANK(s); }

// 1. colour swap and the three mirrors
void pila_lanc()
{
  for (int c = 0; c < 16; c++)
    col_scamb[c] = (c == dbEmpty || c == dbBlocked) ? c : c ^ 8;
  for (int s = 0; s < 64; s++)
  {
    lanc_oriz[s] = (uint8)(s ^ 7);
    lanc_vert[s] = (uint8)(s ^ 56);
    lanc_diag[s] = (uint8)(8 * FILE(s) + RANK(s));
  }
}

// King pairs without pawns: K2 in the triangle, and on the diagonal only
// with K1 on or below it.
void InitKingNormal()
{
  int next = 0;
  for (int k2 = 0; k2 < 64; k2++)
    for (int k1 = 0; k1 < 64; k1++)
    {
      const bool impossible = k1 == k2 || KingsTouch(k1, k2) || !((KING_TRIANGLE >> k2) & 1) ||
                              (((LONG_DIAGONAL_LOW >> k2) & 1) && !((ON_OR_BELOW_DIAGONAL >> k1) & 1));
      RE_normale[k1 * 64 + k2] = impossible ? -1 : (sint16)next++;
    }
}

// King pairs with pawns: K2 on files a to d.
void InitKingPedone()
{
  int next = 0;
  for (int k2 = 0; k2 < 64; k2++)
    for (int k1 = 0; k1 < 64; k1++)
    {
      const bool impossible = k1 == k2 || KingsTouch(k1, k2) || FILE(k2) >= 4;
      RE_pedone[k1 * 64 + k2] = impossible ? -1 : (sint16)next++;
    }
}

void InitInverse()
{
  for (int pair = 0; pair < 4096; pair++)
  {
    if (RE_normale[pair] >= 0)
      inverso_normale_re[RE_normale[pair]] = (uint16)pair;
    if (RE_pedone[pair] >= 0)
      inverso_pedone_re[RE_pedone[pair]] = (uint16)pair;
  }
}

void InitDoubleSquare()
{
  for (int a = 1; a < 64; a++)
    for (int b = 0; b < a; b++)
      Sq2Normal[Choose(a, 2) + b] = (uint16)(a + 64 * b);
}

void iniz_triplo3()
{
  for (int a = 2; a < 64; a++)
    for (int b = 1; b < a; b++)
      for (int c = 0; c < b; c++)
        quad_tre_normale[Choose(a, 3) + Choose(b, 2) + c] = (uint32)(a + 64 * b + 4096 * c);
}

// The inverse of the four-man numbering over squares 0 .. top-1.
uint32 *FourManInverse(int top)
{
  uint32 *table = (uint32 *)calloc(Choose(top, 4), sizeof(uint32));
  for (int a = 3; a < top; a++)
    for (int b = 2; b < a; b++)
      for (int c = 1; c < b; c++)
        for (int d = 0; d < c; d++)
          table[Choose(a, 4) + Choose(b, 3) + Choose(c, 2) + d] =
              (uint32)(a + 64 * b + 4096 * c + 262144 * d);
  return table;
}

void iniz_quadruplo4()
{
  quad_quat_normale = FourManInverse(64);
  quad_quat_pedone = FourManInverse(48);
  quad_quat_blocked = FourManInverse(40);
}

// Symmetry s: the file mirror if s & 4, then the rank mirror if s & 2, then
// the reflection in the a1-h8 diagonal if s & 1.
void iniz_lanc_normale()
{
  for (int s = 0; s < 8; s++)
    for (int x = 0; x < 64; x++)
    {
      int y = x;
      if (s & 4)
        y = lanc_oriz[y];
      if (s & 2)
        y = lanc_vert[y];
      if (s & 1)
        y = lanc_diag[y];
      lanc_norm[s][x] = (uint8)y;
    }
}

// The symmetry that brings the pair (r the side to move's king, c the other)
// into the numbered king pairs.
void iniz_lanc()
{
  for (int r = 0; r < 64; r++)
    for (int c = 0; c < 64; c++)
    {
      int s = 0, rr = r, cc = c;
      // 1. c onto files a to d
      if (FILE(cc) >= 4)
      {
        rr ^= 7, cc ^= 7;
        s = 4;
      }
      // 2. c onto ranks 1 to 4
      if (cc >= 32)
      {
        rr ^= 56, cc ^= 56;
        s += 2;
      }
      // 3. c below the diagonal; on it, r on or below it
      if (OnDiagonal(cc) ? FILE(rr) < RANK(rr) : FILE(cc) < RANK(cc))
        s += 1;
      oLANC[r][c] = (uint8)s;
    }
  // with pawns: 0 identity, 1 rank mirror, 2 file mirror, 3 both
  memcpy(lanc_pedone[0], lanc_norm[0], 64);
  memcpy(lanc_pedone[1], lanc_norm[2], 64);
  memcpy(lanc_pedone[2], lanc_norm[4], 64);
  memcpy(lanc_pedone[3], lanc_norm[6], 64);
}

void InitDoubleSame()
{
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++)
      STESSO2[a][b] = a == b ? 0 : (int)(Choose(a > b ? a : b, 2) + (uint64)(a > b ? b : a));
}

// three distinct values, any order: choose(high, 3) + choose(middle, 2) + low
int ThreeSame(int a, int b, int c)
{
  int t;
  if (a < b)
    t = a, a = b, b = t;
  if (b < c)
    t = b, b = c, c = t;
  if (a < b)
    t = a, a = b, b = t;
  return (int)(Choose(a, 3) + Choose(b, 2) + (uint64)c);
}

int FourSame(int v0, int v1, int v2, int v3)
{
  int v[4] = {v0, v1, v2, v3};
  for (int i = 1; i < 4; i++)  // descending
    for (int j = i; j > 0 && v[j - 1] < v[j]; j--)
    {
      const int t = v[j];
      v[j] = v[j - 1], v[j - 1] = t;
    }
  return (int)(Choose(v[0], 4) + Choose(v[1], 3) + Choose(v[2], 2) + (uint64)v[3]);
}

void iniz_triplo()
{
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++)
      for (int c = 0; c < 64; c++)
        STESSO3[a][b][c] = (a == b || b == c || a == c) ? 0 : ThreeSame(a, b, c);
}

void iniz_quadruplo()
{
  STESSO4 = (int(*)[64][64][64])calloc(64 * 64 * 64 * 64, sizeof(int));
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++)
      for (int c = 0; c < 64; c++)
        for (int d = 0; d < 64; d++)
          if (a != b && a != c && a != d && b != c && b != d && c != d)
            STESSO4[a][b][c][d] = FourSame(a, b, c, d);
}

void FreeFourManTables()
{
  free(quad_quat_normale);
  free(quad_quat_pedone);
  free(quad_quat_blocked);
  free(STESSO4);
  quad_quat_normale = quad_quat_pedone = quad_quat_blocked = nullptr;
  STESSO4 = nullptr;
}

// Steps 6 to 8 of the index: pawn units counted from rank 2, identical men
// combined, the slots multiplied out.
uint64 PieceIndex(const int code[4], const int square[4], const uint64 m[4])
{
  int x[4];
  for (int k = 0; k < 4; k++)
    x[k] = code[k] == dbEmpty ? 0 : IsPawnUnit(code[k]) ? square[k] - 8 : square[k];
  auto same = [&](int a, int b) { return code[a] && code[a] == code[b]; };
  if (same(0, 3))
  {
    x[0] = FourSame(x[0], x[1], x[2], x[3]);
    x[1] = x[2] = x[3] = 0;
  }
  else if (same(0, 2))
  {
    x[0] = STESSO3[x[0]][x[1]][x[2]];
    x[1] = x[2] = 0;
  }
  else if (same(1, 3))
  {
    x[1] = STESSO3[x[1]][x[2]][x[3]];
    x[2] = x[3] = 0;
  }
  else
  {
    if (same(0, 1))
      x[0] = STESSO2[x[0]][x[1]], x[1] = 0;
    if (same(1, 2))
      x[1] = STESSO2[x[1]][x[2]], x[2] = 0;
    if (same(2, 3))
      x[2] = STESSO2[x[2]][x[3]], x[3] = 0;
  }
  return (((uint64)x[0] * m[1] + (uint64)x[1]) * m[2] + (uint64)x[2]) * m[3] + (uint64)x[3];
}

}  // namespace

void ListToMover(type_PiSq *PiSq, int *K1, int *K2)
{
  if (PiSq->wtm)
  {
    *K1 = PiSq->wK, *K2 = PiSq->bK;
    return;
  }
  *K1 = PiSq->bK, *K2 = PiSq->wK;
  for (int k = 0; k < 4; k++)
    PiSq->pi[k] = (uint8)col_scamb[PiSq->pi[k] & 15];
}

int SlotSquares(const type_PiSq *PiSq, int v, int K1, int K2, int code[4], int square[4], bool *twin)
{
  // 4. each slot from the list entry its selector names
  for (int k = 0; k < 4; k++)
  {
    const int j = (v >> (16 + 2 * k)) & 3;
    code[k] = PiSq->pi[j];
    square[k] = PiSq->sq[j];
  }
  // 5. symmetry and king pair
  *twin = false;
  if (PiSq->pedone)
  {
    const bool black = !PiSq->wtm;
    const int t = (black ? 1 : 0) + (FILE(K2) >= 4 ? 2 : 0);
    for (int k = 0; k < 4; k++)
    {
      square[k] = lanc_pedone[t][square[k]];
      if (black && code[k] == dbBlocked)
        square[k] -= 8;  // the mover's pawn of the pair is now the lower one
    }
    return RE_pedone[lanc_pedone[t][K1] * 64 + lanc_pedone[t][K2]];
  }
  const int t = oLANC[K1][K2];
  for (int k = 0; k < 4; k++)
    square[k] = lanc_norm[t][square[k]];
  const int k1 = lanc_norm[t][K1], k2 = lanc_norm[t][K2];
  *twin = OnDiagonal(k1) && OnDiagonal(k2);
  return RE_normale[k1 * 64 + k2];
}

void InitTotalBaseUtility(uint8 Build)
{
  pila_lanc();
  strcpy(TOTAL_BASE_DIRECTORY, "FraskTotalBase");
  strcpy(COMPRESSA_PREFISSO, "iCOMP.");
  InitKingNormal();
  InitKingPedone();
  InitInverse();
  InitDoubleSquare();
  iniz_triplo3();
  FreeFourManTables();
  if (Build)
    iniz_quadruplo4();
  iniz_lanc_normale();
  iniz_lanc();
  InitDoubleSame();
  iniz_triplo();
  if (Build)
    iniz_quadruplo();
}

int BITBORDO_PQ(const typePOS *POSITION, type_PiSq *PiSq)
{
  // the board codes of the two bishops become one database code
  static const uint8 RIMAP[16] = {0, 1, 2, 3, 4, 4, 6, 7, 8, 9, 10, 11, 12, 12, 14, 15};
  // 1.
  PiSq->wtm = POSITION->wtm;
  PiSq->wK = POSITION->wKsq;
  PiSq->bK = POSITION->bKsq;
  PiSq->pedone = 0;
  // 2. the men other than the kings, lowest square first
  uint64 T = POSITION->OccupiedBW & ~(SqSet[POSITION->wKsq] | SqSet[POSITION->bKsq]);
  uint32 n = 0;
  while (T && n < 4)
  {
    const int x = BSF(T);
    BitClear(T);
    int code;
    if (((PiSq->Blocked >> x) & 1) && x < 56)
    {
      code = dbBlocked;
      T &= ~SqSet[x + 8];  // the Black pawn in front belongs to the unit
    }
    else
      code = RIMAP[POSITION->sq[x] & 15];
    if (IsPawnUnit(code))
      PiSq->pedone = 1;
    PiSq->pi[n] = (uint8)code;
    PiSq->sq[n] = (uint8)x;
    n++;
  }
  // 3.
  PiSq->n = n;
  return T ? 0 : 1;
}

int tot_ind_ott(type_PiSq *PiSq, int *tb, uint64 *ind, uint64 *Double, int *re_fetta)
{
  // 1.
  if (Double)
    *Double = ~0ULL;
  // 2. the mover's kings and material
  int K1, K2;
  ListToMover(PiSq, &K1, &K2);
  // 3.
  const int v = TotalBaseTable[PiSq->pi[0] & 15][PiSq->pi[1] & 15][PiSq->pi[2] & 15][PiSq->pi[3] & 15];
  if (v % 65536 == -1)
    return 0;
  const FraskTotalBase *base = &TABLE_TOTAL_BASES[v % 65536];
  // 4.-5.
  int code[4], square[4];
  bool twin;
  const int rf = SlotSquares(PiSq, v, K1, K2, code, square, &twin);
  if (rf < 0)
    return 0;
  *re_fetta = rf;
  // 6.-8.
  *tb = v % 65536;
  *ind = PieceIndex(code, square, base->m);
  // 9. both kings on the diagonal: its reflection keeps the king pair, and
  // the reflected men give the twin's index
  if (Double && twin)
  {
    for (int k = 0; k < 4; k++)
      square[k] = lanc_norm[1][square[k]];
    *Double = PieceIndex(code, square, base->m);
  }
  // 10.
  return 1;
}

void ott_indice(type_PiSq *PiSq, uint64 *ind, uint64 *Double, int *rf)
{
  int tb;
  tot_ind_ott(PiSq, &tb, ind, Double, rf);
}

uint64 BlockedCandidates(const typePOS *POSITION)
{
  const uint64 S0 = POSITION->bitboard[wEnumP] & (POSITION->bitboard[bEnumP] >> 8);
  const uint64 S1 = S0 & NOTa & (S0 << 1);  // the western neighbour is blocked too
  const uint64 S2 = S1 & (S1 << 1);
  const uint64 S3 = S2 & (S2 << 1);
  return (S0 & ~S1) | (S2 & ~S3);
}
