// Win/draw/loss tables: the index of a position in its table, with square
// orders of the tables' own, and the value of an index from the block index
// and the run records.
//
// Run records, one after another inside a block; first byte:
//   bit 7: another length byte follows (7 more bits each, at shifts 5, 12, ...)
//   bit 6: which of the two other states (0 the lower-numbered)
//   bit 5: 0 the run switches to that state for its length; 1 one position
//          has that state, then the current state goes on for the length
//   bits 0-4: the low bits of the length
#include "FraskTripleBase.h"

// Knights, rooks and queens: the board in 2 x 2 squares, quarter by quarter.
const uint8 ENUMn[65] = {
    0,  8,  1,  9,  16, 24, 17, 25, 2,  10, 3,  11, 18, 26, 19, 27, 56, 48, 57, 49, 40, 32,
    41, 33, 58, 50, 59, 51, 42, 34, 43, 35, 7,  15, 6,  14, 23, 31, 22, 30, 5,  13, 4,  12,
    21, 29, 20, 28, 63, 55, 62, 54, 47, 39, 46, 38, 61, 53, 60, 52, 45, 37, 44, 36, 255};
// Bishops: the 32 dark squares first, diagonal by diagonal.
const uint8 ENUM_ALF[65] = {
    0,  16, 9,  2,  32, 25, 18, 11, 4,  48, 41, 34, 27, 20, 13, 6,  57, 50, 43, 36, 29, 22,
    15, 59, 52, 45, 38, 31, 61, 54, 47, 63, 7,  23, 14, 5,  39, 30, 21, 12, 3,  55, 46, 37,
    28, 19, 10, 1,  62, 53, 44, 35, 26, 17, 8,  60, 51, 42, 33, 24, 58, 49, 40, 56, 255};
// White pawns a2 .. h7; Black pawns rank 7 first; blocked pairs a2 .. h6.
const uint8 ENUM_BI_PED[49] = {8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                               25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                               42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 255};
const uint8 ENUM_NE_PED[49] = {48, 49, 50, 51, 52, 53, 54, 55, 40, 41, 42, 43, 44, 45, 46, 47, 32,
                               33, 34, 35, 36, 37, 38, 39, 24, 25, 26, 27, 28, 29, 30, 31, 16, 17,
                               18, 19, 20, 21, 22, 23, 8,  9,  10, 11, 12, 13, 14, 15, 255};
const uint8 ENUM_BLOCKED[41] = {8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                                36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 255};

uint8 nMUNE[64], alfMUNE[64], bipedMUNE[64], nepedMUNE[64], BLOCKED_MUNE[64];

const uint8 NX[4][2] = {{0, 0}, {2, 3}, {1, 3}, {1, 2}};

namespace
{
void Invert(const uint8 *order, int count, uint8 *inverse)
{
  for (int i = 0; i < 64; i++)
    inverse[i] = 0;
  for (int i = 0; i < count; i++)
    inverse[order[i]] = (uint8)i;
}

// A unit's number in the square order of its kind.
int SquareNumber(int code, int square)
{
  switch (code)
  {
  case dbEmpty: return 0;
  case dbWP: return bipedMUNE[square];
  case dbBP: return nepedMUNE[square];
  case dbBlocked: return BLOCKED_MUNE[square];
  case dbWB:
  case dbBB: return alfMUNE[square];
  default: return nMUNE[square];
  }
}

// The last block whose first position is not above i. The index holds
// ascending first positions from 0 and pads with cnt, which lies above
// every index of the table.
int BlockOf(const FraskTripleBase *triple, int i)
{
  if (triple->bs < 0)
    return 0;
  int low = 0, high = triple->index;  // the answer lies in low .. high
  while (low < high)
  {
    // the upper middle, counted without overflow: high - low + 1 passes
    // INT_MAX in a table of 2^30 blocks or more
    const int middle = low + (int)(((unsigned)(high - low) + 1) / 2);
    if ((triple->ind[middle] >> 2) <= i)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

// The value code of a run state; 0 (not known) for the unused third state of
// a two-valued table, which a sound file never reaches.
int StateValue(const FraskTripleBase *triple, int state)
{
  const int code = triple->w[state];
  return triple->wi[code] == state ? code : 0;
}
}  // namespace

void READY_TRIPLE_BASE()
{
  Invert(ENUMn, 64, nMUNE);
  Invert(ENUM_ALF, 64, alfMUNE);
  Invert(ENUM_BI_PED, 48, bipedMUNE);
  Invert(ENUM_NE_PED, 48, nepedMUNE);
  Invert(ENUM_BLOCKED, 40, BLOCKED_MUNE);
  INIT_TRIPLE_BASE();
}

int TRIPLE_opera(type_PiSq *PISQ, int *tb, int *ind)
{
  // 1.
  int K1, K2;
  ListToMover(PISQ, &K1, &K2);
  // 2.
  const int v = TRIPLE_BASE_TABLE[PISQ->pi[0] & 15][PISQ->pi[1] & 15][PISQ->pi[2] & 15][PISQ->pi[3] & 15];
  if (v % 65536 == -1)
    return 0;
  *tb = v % 65536;
  const FraskTripleBase *triple = &TABLE_TRIPLE_BASES[*tb];
  // 3.
  if (triple->w[2] == 0)
    return 1;
  // 4.-5.
  int code[4], square[4];
  bool twin;
  const int rf = SlotSquares(PISQ, v, K1, K2, code, square, &twin);
  if (rf < 0)
    return 0;
  // 6.
  int y[4];
  for (int k = 0; k < 4; k++)
    y[k] = SquareNumber(code[k], square[k]);
  // 7. identical men among slots 0 to 2
  if (code[0] && code[0] == code[1] && code[1] == code[2])
    y[0] = STESSO3[y[0]][y[1]][y[2]], y[1] = y[2] = 0;
  else if (code[0] && code[0] == code[1])
    y[0] = STESSO2[y[0]][y[1]], y[1] = 0;
  else if (code[1] && code[1] == code[2])
    y[1] = STESSO2[y[1]][y[2]], y[2] = 0;
  // 8. a table never holds more than 2^31 - 1 positions, so this is the
  // 32-bit index; one at or beyond the table's end is not known
  const uint16 *m = triple->m;
  const uint64 index = ((((uint64)rf * m[0] + (uint64)y[0]) * m[1] + (uint64)y[1]) * m[2] + (uint64)y[2]) * m[3] +
                       (uint64)y[3];
  if (index >= (uint64)triple->cnt)
    return 0;
  *ind = (int)index;
  return 1;
}

int FraskTriple_valu(const FraskTripleBase *triple, int i)
{
  if (triple->w[2] == 0)
    return triple->w[1];
  if (i < 0 || i >= triple->cnt)
    return 0;
  // 1.
  const int block = BlockOf(triple, i);
  // 2.
  const int entry = triple->ind[block];
  int state = triple->wi[entry & 3];
  sint64 n = (sint64)i - (entry >> 2);
  const uint8 *record = triple->data + (size_t)block * (size_t)triple->prop_ind;
  const uint8 *const end = record + triple->prop_ind;
  // 3. the records up to the one that covers position n of the block; a
  // record is never read past the block's end
  while (n >= 0 && record < end)
  {
    const uint8 c = *record++;
    const int other = NX[state][(c >> 6) & 1];
    if (!(c & 0x20))
      state = other;
    else
    {
      if (n == 0)
        return StateValue(triple, other);
      n -= 1;
    }
    sint64 length = c & 31;
    int shift = 5;
    for (bool more = c & 0x80; more && record < end; shift += 7)
    {
      const uint8 d = *record++;
      if (shift < 40)  // longer than any block; beyond, the bits cannot matter
        length += (sint64)(d & 0x7f) << shift;
      more = d & 0x80;
    }
    n -= length;
  }
  // 4.
  return StateValue(triple, state);
}

int triple_opera(typePOS *POSITION, int *r)
{
  // 1.-3. with fewer blocked pairs when the table is not found
  int tb = 0, ind = 0;
  if (!ProbeBlockedPairs(POSITION, [&](type_PiSq *PiSq) { return TRIPLE_opera(PiSq, &tb, &ind) != 0; }))
    return 0;
  // 4. a value code of 1 to 3 becomes +1 to -1; 0 is not known
  const int code = FraskTriple_valu(&TABLE_TRIPLE_BASES[tb], ind);
  if (!code)
    return 0;
  *r = 2 - code;
  return 1;
}
