// Lookup tables and hash keys: the rotated square numberings,
// every table built by InitArrays and the hash keys drawn by InitZobrist.
#include "Quindalor.h"

#include <cstdlib>

// ---------------------------------------------------------------------------
// Constant numberings, indexed by square a1 = 0 ... h8 = 63 (one row a rank,
// rank 1 first).

// 8 * file + 7 - rank: each file one byte, its eighth rank in the low bit.
const uint8_t Left90[64] = {
   7, 15, 23, 31, 39, 47, 55, 63,
   6, 14, 22, 30, 38, 46, 54, 62,
   5, 13, 21, 29, 37, 45, 53, 61,
   4, 12, 20, 28, 36, 44, 52, 60,
   3, 11, 19, 27, 35, 43, 51, 59,
   2, 10, 18, 26, 34, 42, 50, 58,
   1,  9, 17, 25, 33, 41, 49, 57,
   0,  8, 16, 24, 32, 40, 48, 56
};

// a8-h1-direction diagonals (file + rank constant) contiguous, in increasing
// file + rank, within a diagonal in increasing file.
const uint8_t Left45[64] = {
   0,  2,  5,  9, 14, 20, 27, 35,
   1,  4,  8, 13, 19, 26, 34, 42,
   3,  7, 12, 18, 25, 33, 41, 48,
   6, 11, 17, 24, 32, 40, 47, 53,
  10, 16, 23, 31, 39, 46, 52, 57,
  15, 22, 30, 38, 45, 51, 56, 60,
  21, 29, 37, 44, 50, 55, 59, 62,
  28, 36, 43, 49, 54, 58, 61, 63
};

// a1-h8-direction diagonals (rank - file constant) contiguous, from the h1
// corner to the a8 corner, within a diagonal in increasing rank.
const uint8_t Right45[64] = {
  28, 21, 15, 10,  6,  3,  1,  0,
  36, 29, 22, 16, 11,  7,  4,  2,
  43, 37, 30, 23, 17, 12,  8,  5,
  49, 44, 38, 31, 24, 18, 13,  9,
  54, 50, 45, 39, 32, 25, 19, 14,
  58, 55, 51, 46, 40, 33, 26, 20,
  61, 59, 56, 52, 47, 41, 34, 27,
  63, 62, 60, 57, 53, 48, 42, 35
};

// For a Left45 or Right45 bit number x: 1 + the first bit number of the
// diagonal holding x. The 64 of the last entry (the one-square diagonal h8 in
// Left45, a8 in Right45) is kept as given; LineShift stores 63 there instead.
const int SHIFT[64] = {
   1,  2,  2,  4,  4,  4,  7,  7,
   7,  7, 11, 11, 11, 11, 11, 16,
  16, 16, 16, 16, 16, 22, 22, 22,
  22, 22, 22, 22, 29, 29, 29, 29,
  29, 29, 29, 29, 37, 37, 37, 37,
  37, 37, 37, 44, 44, 44, 44, 44,
  44, 50, 50, 50, 50, 50, 55, 55,
  55, 55, 59, 59, 59, 62, 62, 64
};

const uint64_t FileArray[8] = {
  0x0101010101010101ULL << 0, 0x0101010101010101ULL << 1,
  0x0101010101010101ULL << 2, 0x0101010101010101ULL << 3,
  0x0101010101010101ULL << 4, 0x0101010101010101ULL << 5,
  0x0101010101010101ULL << 6, 0x0101010101010101ULL << 7};

const uint64_t RankArray[8] = {
  0xffULL << 0,  0xffULL << 8,  0xffULL << 16, 0xffULL << 24,
  0xffULL << 32, 0xffULL << 40, 0xffULL << 48, 0xffULL << 56};

// ---------------------------------------------------------------------------
// Tables built by InitArrays.

uint64_t SqSet[64], SqClear[64];
uint64_t SetL90[64], ClearL90[64], SetL45[64], ClearL45[64], SetR45[64], ClearR45[64];
int LineShift[4][64];
uint64_t LineMask[4][64][64];
#if LINES_BY_PEXT
uint64_t LineBlockers[4][64];
#endif
uint64_t AttN[64], AttK[64], AttPw[64], AttPb[64];
uint64_t DIAG[64], ORTHO[64], NON_DIAG[64], NON_ORTHO[64];
int8_t LINE[64][64];
uint64_t INTERPOSE[64][64], EVADE[64][64];
uint64_t IsolatedFiles[8], FilesLeft[8], FilesRight[8];
uint64_t InFrontW[8], InFrontB[8], NotInFrontW[8], NotInFrontB[8];
uint64_t PassedPawnW[64], PassedPawnB[64], OpenFileW[64], OpenFileB[64];
uint64_t ProtectedPawnW[64], ProtectedPawnB[64], ConnectedPawns[64];
uint64_t DOUBLED[64], LEFT2[64], LONG_DIAG[64];
uint64_t QuadrantBKwtm[64], QuadrantBKbtm[64], QuadrantWKwtm[64], QuadrantWKbtm[64];
uint64_t ShepherdWK[64], ShepherdBK[64];

int LEFT54[64], RIGHT54[64], LEFT09[64], LENGTH[64], WHERE[64];

uint64_t ZOBRIST[16][64], ZobristCastling[16], ZobristEP[8], ZobristWTM;
uint64_t randkey = 1;

// ---------------------------------------------------------------------------

namespace
{
// the square (f, r), or -1 when it is off the board
int SquareAt(int f, int r)
{
  return (f < 0 || f > 7 || r < 0 || r > 7) ? -1 : 8 * r + f;
}

uint64_t Bit(int f, int r)
{
  int s = SquareAt(f, r);
  return s < 0 ? 0 : 1ULL << s;
}

// the squares reached from s stepping (df, dr) until the edge, s excluded
uint64_t Ray(int s, int df, int dr)
{
  uint64_t set = 0;
  for (int f = (s & 7) + df, r = (s >> 3) + dr; SquareAt(f, r) >= 0; f += df, r += dr)
    set |= Bit(f, r);
  return set;
}

int Max(int a, int b) { return a > b ? a : b; }

// Fills LineShift[t][s] (LineBlockers[t][s]) and LineMask[t][s][*] from the
// line's squares in the line's own order (line[0 .. n-1]), s being line[p].
void BuildLine(int t, int s, int shift, const int *line, int n, int p)
{
  LineShift[t][s] = shift > 63 ? 63 : shift;  // x >> 64 is undefined
#if LINES_BY_PEXT
  uint64_t inner = 0;
  for (int j = 1; j <= n - 2; j++)
    inner |= SqSet[line[j]];
  LineBlockers[t][s] = inner;
#endif
  for (int k = 0; k < 64; k++)
  {
    // the men on the inner squares that index k stands for: pext numbers
    // them by square, the rotated occupancy in the line's own order
#if LINES_BY_PEXT
    const uint64_t men = _pdep_u64((uint64_t)k, inner);
#else
    uint64_t men = 0;
    for (int j = 1; j <= n - 2; j++)
      if ((k >> (j - 1)) & 1)
        men |= SqSet[line[j]];
#endif
    uint64_t set = 0;
    for (int dir = -1; dir <= 1; dir += 2)
      for (int j = p + dir; j >= 0 && j < n; j += dir)
      {
        set |= SqSet[line[j]];
        if (men & SqSet[line[j]])
          break;
      }
    LineMask[t][s][k] = set;
  }
}

void BuildLineTables()
{
  static const int DiagonalStart[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};
  for (int d = 0; d < 15; d++)
  {
    int first = DiagonalStart[d], end = d < 14 ? DiagonalStart[d + 1] : 64;
    for (int x = first; x < end; x++)
    {
      LENGTH[x] = end - first;
      WHERE[x] = x - first;
    }
  }
  for (int s = 0; s < 64; s++)
  {
    LEFT54[Left45[s]] = s;
    RIGHT54[Right45[s]] = s;
    LEFT09[Left90[s]] = s;
  }
  for (int s = 0; s < 64; s++)
  {
    int line[8];
    // t = 0: a8-h1-direction diagonal in the Left45 order
    int x = Left45[s], n = LENGTH[x], first = x - WHERE[x];
    for (int j = 0; j < n; j++)
      line[j] = LEFT54[first + j];
    BuildLine(0, s, SHIFT[x], line, n, WHERE[x]);
    // t = 1: a1-h8-direction diagonal in the Right45 order
    x = Right45[s], n = LENGTH[x], first = x - WHERE[x];
    for (int j = 0; j < n; j++)
      line[j] = RIGHT54[first + j];
    BuildLine(1, s, SHIFT[x], line, n, WHERE[x]);
    // t = 2: rank in square order
    for (int j = 0; j < 8; j++)
      line[j] = (s & 070) + j;
    BuildLine(2, s, (s & 070) + 1, line, 8, s & 7);
    // t = 3: file in the Left90 order
    x = Left90[s];
    for (int j = 0; j < 8; j++)
      line[j] = LEFT09[(x & 070) + j];
    BuildLine(3, s, (x & 070) + 1, line, 8, x & 7);
  }
}

// the direction (df, dr) from a to b when they share a line, else false
bool Direction(int a, int b, int &df, int &dr)
{
  int fd = (b & 7) - (a & 7), rd = (b >> 3) - (a >> 3);
  if (a == b || !(fd == 0 || rd == 0 || fd == rd || fd == -rd))
    return false;
  df = (fd > 0) - (fd < 0);
  dr = (rd > 0) - (rd < 0);
  return true;
}

void BuildPieceTables()
{
  static const int KnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int s = 0; s < 64; s++)
  {
    int f = s & 7, r = s >> 3;
    AttN[s] = AttK[s] = 0;
    for (int i = 0; i < 8; i++)
      AttN[s] |= Bit(f + KnightSteps[i][0], r + KnightSteps[i][1]);
    for (int df = -1; df <= 1; df++)
      for (int dr = -1; dr <= 1; dr++)
        if (df || dr)
          AttK[s] |= Bit(f + df, r + dr);
    AttPw[s] = Bit(f - 1, r - 1) | Bit(f + 1, r - 1);
    AttPb[s] = Bit(f - 1, r + 1) | Bit(f + 1, r + 1);
    DIAG[s] = Ray(s, 1, 1) | Ray(s, -1, -1) | Ray(s, 1, -1) | Ray(s, -1, 1);
    ORTHO[s] = Ray(s, 1, 0) | Ray(s, -1, 0) | Ray(s, 0, 1) | Ray(s, 0, -1);
    NON_DIAG[s] = ~DIAG[s];
    NON_ORTHO[s] = ~ORTHO[s];
  }
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++)
    {
      int df, dr;
      if (!Direction(a, b, df, dr))
      {
        LINE[a][b] = 37;
        INTERPOSE[a][b] = SqSet[b];
        EVADE[a][b] = a == b ? 0 : AttK[a];
        continue;
      }
      LINE[a][b] = dr == 0 ? 2 : df == 0 ? 3 : df == dr ? 1 : 0;
      INTERPOSE[a][b] = (Ray(a, df, dr) & ~Ray(b, df, dr) & ~SqSet[b]) | SqSet[b];
      EVADE[a][b] = AttK[a] & ~(Ray(a, df, dr) | Ray(a, -df, -dr));
      if (AttK[a] & SqSet[b])
        EVADE[a][b] |= SqSet[b];
    }
}

void BuildPawnTables()
{
  for (int f = 0; f < 8; f++)
  {
    IsolatedFiles[f] = (f > 0 ? FileArray[f - 1] : 0) | (f < 7 ? FileArray[f + 1] : 0);
    FilesLeft[f] = FilesRight[f] = 0;
    for (int g = 0; g < 8; g++)
    {
      if (g < f)
        FilesLeft[f] |= FileArray[g];
      if (g > f)
        FilesRight[f] |= FileArray[g];
    }
  }
  for (int r = 0; r < 8; r++)
  {
    InFrontW[r] = InFrontB[r] = NotInFrontW[r] = NotInFrontB[r] = 0;
    for (int q = 0; q < 8; q++)
    {
      if (q > r)
        InFrontW[r] |= RankArray[q];
      if (q < r)
        InFrontB[r] |= RankArray[q];
      if (q <= r)
        NotInFrontW[r] |= RankArray[q];
      if (q >= r)
        NotInFrontB[r] |= RankArray[q];
    }
  }
  for (int s = 0; s < 64; s++)
  {
    int f = s & 7, r = s >> 3;
    PassedPawnW[s] = (FileArray[f] | IsolatedFiles[f]) & InFrontW[r];
    PassedPawnB[s] = (FileArray[f] | IsolatedFiles[f]) & InFrontB[r];
    OpenFileW[s] = FileArray[f] & InFrontW[r];
    OpenFileB[s] = FileArray[f] & InFrontB[r];
    ProtectedPawnW[s] = IsolatedFiles[f] & NotInFrontW[r];
    ProtectedPawnB[s] = IsolatedFiles[f] & NotInFrontB[r];
    ConnectedPawns[s] = 0;
    for (int q = r - 2; q <= r + 2; q++)
      if (q >= 0 && q <= 7)
        ConnectedPawns[s] |= IsolatedFiles[f] & RankArray[q];
    DOUBLED[s] = FileArray[f] & ~SqSet[s];
    LEFT2[s] = f >= 2 ? SqSet[s - 2] : 0;
    LONG_DIAG[s] = f <= 3 ? Ray(s, 1, 1) | Ray(s, 1, -1) : Ray(s, -1, 1) | Ray(s, -1, -1);

    // rule of the square: m pawn moves to the promotion square, one less
    // from the starting rank
    int mw = 7 - r - (r == 1), mb = r - (r == 6);
    int qw = SquareAt(f, 7), qb = SquareAt(f, 0);
    QuadrantBKwtm[s] = QuadrantBKbtm[s] = QuadrantWKwtm[s] = QuadrantWKbtm[s] = 0;
    for (int t = 0; t < 64; t++)
    {
      int dw = Max(std::abs((t & 7) - (qw & 7)), std::abs((t >> 3) - (qw >> 3)));
      int db = Max(std::abs((t & 7) - (qb & 7)), std::abs((t >> 3) - (qb >> 3)));
      if (dw > mw)
        QuadrantBKwtm[s] |= SqSet[t];
      if (dw > mw + 1)
        QuadrantBKbtm[s] |= SqSet[t];
      if (db > mb)
        QuadrantWKbtm[s] |= SqSet[t];
      if (db > mb + 1)
        QuadrantWKwtm[s] |= SqSet[t];
    }

    uint64_t files = IsolatedFiles[f] | (f != FA && f != FH ? FileArray[f] : 0);
    ShepherdWK[s] = r >= R6 ? files & (RankArray[R7] | RankArray[R8])
                  : r == R5 ? files & RankArray[R7] : 0;
    ShepherdBK[s] = r <= R3 ? files & (RankArray[R1] | RankArray[R2])
                  : r == R4 ? files & RankArray[R2] : 0;
  }
}
}  // namespace

void InitArrays()
{
  for (int s = 0; s < 64; s++)
  {
    SqSet[s] = 1ULL << s;
    SqClear[s] = ~SqSet[s];
    SetL90[s] = 1ULL << Left90[s];
    ClearL90[s] = ~SetL90[s];
    SetL45[s] = 1ULL << Left45[s];
    ClearL45[s] = ~SetL45[s];
    SetR45[s] = 1ULL << Right45[s];
    ClearR45[s] = ~SetR45[s];
  }
  BuildLineTables();
  BuildPieceTables();
  BuildPawnTables();
  InitZobrist();
}

uint16_t RAND16()
{
  randkey = randkey * 0x79a51220a173d66dULL + 1234567891ULL;
  return (uint16_t)(randkey >> 32);
}

uint64_t GET_RAND()
{
  uint64_t r = (uint64_t)RAND16() << 48;
  r |= (uint64_t)RAND16() << 32;
  r |= (uint64_t)RAND16() << 16;
  return r | RAND16();
}

void InitZobrist()
{
  ZobristCastling[0] = 0;
  ZobristWTM = GET_RAND();
  ZobristCastling[1] = GET_RAND();
  ZobristCastling[2] = GET_RAND();
  ZobristCastling[4] = GET_RAND();
  ZobristCastling[8] = GET_RAND();
  for (int i = 0; i < 16; i++)
    if (i & (i - 1))  // two or more bits
    {
      ZobristCastling[i] = 0;
      for (int b = 1; b < 16; b <<= 1)
        if (i & b)
          ZobristCastling[i] ^= ZobristCastling[b];
    }
  for (int p = 0; p < 16; p++)
    for (int s = 0; s < 64; s++)
      ZOBRIST[p][s] = GET_RAND();
  for (int f = 0; f < 8; f++)
    ZobristEP[f] = GET_RAND();
}
