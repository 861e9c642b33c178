// Win/draw/loss table files: loading, checking and registering them, the
// release before a reload and the summary line.
//
// Table file, numbers little-endian:
//   0: value codes of run states 1, 2, 3 (state 2 = 0: one value for all)
//   4: run-data bytes, 8: positions, 12: bytes per block
//  16: block index, 4 bytes a block: first position x 4 + starting code
//      then the run data, block after block
// The file is outside input: it is checked whole before its table is
// registered, so a probe only ever meets a table whose every block, index
// entry and value code is sound.
#include "FraskTripleBase.h"

#include <climits>
#include <cstdlib>
#include <cstring>

int NUM_TRIPLE_BASES;
FraskTripleBase *TABLE_TRIPLE_BASES;
int TRIPLE_BASE_TABLE[16][16][16][16];
uint64 bytesTRIPLE, indTRIPLE, indTRIPLEx;

namespace
{
const char TRIPLE_PREFIX[] = "TRIPLE.";
const int TRIPLE_HEADER = 16;

bool IsValueCode(int c) { return c >= TRIPLE_WIN && c <= TRIPLE_LOSS; }

// Name, slot codes and multipliers of a table from its material name.
void TripleMaterial(FraskTripleBase *triple, const char *iNOME)
{
  // 1.
  char name[TRIPLE_NAME_SIZE] = {0};
  strncpy(name, iNOME, TRIPLE_NAME_SIZE - 1);
  if (name[0] == 'K' || name[0] == 'k')
    un_windows_triple(name);
  strcpy(triple->nome, name);
  for (size_t i = strlen(name); i < 4; i++)
    name[i] = 0;
  // 2.
  for (int k = 0; k < 4; k++)
  {
    triple->p[k] = (sint8)FraskLetterCode(name[k]);
    triple->m[k] = (uint16)FraskLetterSquares(name[k]);
  }
  // 3. identical men, among slots 0 to 2 only
  const sint8 *p = triple->p;
  uint16 *m = triple->m;
  if (p[0] && p[0] == p[1])
  {
    if (p[2] == p[0])
      m[0] = (uint16)Choose(m[0], 3), m[1] = m[2] = 1;
    else
      m[0] = (uint16)Choose(m[0], 2), m[1] = 1;
  }
  else if (p[1] && p[1] == p[2])
    m[1] = (uint16)Choose(m[1], 2), m[2] = 1;
}

int &TripleEntry(const sint8 *p, int a, int b, int c) { return TRIPLE_BASE_TABLE[p[a]][p[b]][p[c]][p[3]]; }

// 4. six orders of slots 0 to 2, slot 3 always last
void TripleEnter(const FraskTripleBase *triple, int num)
{
  const sint8 *p = triple->p;
  TripleEntry(p, 0, 1, 2) = num + 0xe4 * 65536;
  TripleEntry(p, 1, 0, 2) = num + 0xe1 * 65536;
  TripleEntry(p, 0, 2, 1) = num + 0xd8 * 65536;
  TripleEntry(p, 1, 2, 0) = num + 0xd2 * 65536;
  TripleEntry(p, 2, 0, 1) = num + 0xc9 * 65536;
  TripleEntry(p, 2, 1, 0) = num + 0xc6 * 65536;
}

void ReleaseTable(FraskTripleBase *triple)
{
  free(triple->data);
  free(triple->ind);
  triple->data = nullptr;
  triple->ind = nullptr;
}

// Steps 4 to 9 of a load, on the file's bytes: false when the file is not a
// sound table of its material.
bool ReadTable(FraskTripleBase *triple, const uint8 *file, uint64 size)
{
  // 4. the value codes; a single-value table ends here
  if (size < 3 || !IsValueCode(file[0]))
    return false;
  triple->w[1] = file[0];
  triple->w[2] = file[1];
  triple->w[3] = file[2];
  if (triple->w[2] == 0)
  {
    triple->w[3] = 0;
    return true;
  }
  const uint8 *w = triple->w;
  if (!IsValueCode(w[2]) || !IsValueCode(w[3]) || w[1] == w[2] || w[2] == w[3] || w[1] == w[3])
    return false;
  // 5.
  triple->wi[w[1]] = 1;
  triple->wi[w[2]] = 2;
  triple->wi[w[3]] = 3;
  if (size < TRIPLE_HEADER)
    return false;
  const uint64 by = ReadLE32(file + 4), cnt = ReadLE32(file + 8), PR = ReadLE16(file + 12);
  // every index entry (position x 4 + code) and the index itself must fit an
  // int, and so must every position the material holds
  if (PR == 0 || cnt == 0 || cnt > (INT_MAX - 3) / 4 || by > INT_MAX || TriplePositions(triple) > INT_MAX)
    return false;
  // 6.
  const uint64 B = by / PR;
  if (B == 0 || TRIPLE_HEADER + 4 * B + PR * B > size)
    return false;
  int L = 0;
  while ((2ULL << L) <= B)
    L++;
  triple->bs = B < 2 ? -1 : L - 1;
  triple->index = B < 2 ? 1 : (int)((2ULL << L) - 1);
  // 7. the block index: ascending first positions from 0, each block
  // starting in one of the three states
  triple->ind = (int *)malloc(((size_t)triple->index + 1) * sizeof(int));
  if (!triple->ind)
    return false;
  uint64 previous = 0;
  for (uint64 j = 0; j < B; j++)
  {
    const uint32 entry = ReadLE32(file + TRIPLE_HEADER + 4 * j);
    const uint64 first = entry >> 2;
    if ((j == 0 && first != 0) || first < previous || first > cnt || !triple->wi[entry & 3])
      return false;
    previous = first;
    triple->ind[j] = (int)entry;
  }
  for (uint64 j = B; j <= (uint64)triple->index; j++)
    triple->ind[j] = (int)(cnt * 4);
  // 8.-9.
  triple->prop_ind = (int)PR;
  triple->cnt = (int)cnt;
  triple->by = (int)by;
  triple->data = (uint8 *)malloc(PR * B);
  if (!triple->data)
    return false;
  memcpy(triple->data, file + TRIPLE_HEADER + 4 * B, PR * B);
  indTRIPLEx += B;
  bytesTRIPLE += by;
  indTRIPLE += (uint64)triple->index + 1;
  return true;
}
}  // namespace

uint64 TriplePositions(const FraskTripleBase *triple)
{
  bool pawns = false;
  uint64 positions = 1;
  for (int k = 0; k < 4; k++)
  {
    pawns |= IsPawnUnit(triple->p[k]);
    positions *= triple->m[k];
  }
  return positions * (pawns ? KING_PAIRS_PAWN : KING_PAIRS_NORMAL);
}

void frask_triple_utilita(FraskTripleBase *triple, const char *iNOME)
{
  TripleMaterial(triple, iNOME);
  TripleEnter(triple, NUM_TRIPLE_BASES);
}

void load_triple(const char *fnin, const char *DIR)
{
  // 1.-2. the path of the name as found; a name longer than a record keeps,
  // or a path that does not fit, is refused like a file that cannot be read
  char path[2 * FRASK_PATH_SIZE];
  if (strlen(fnin) >= TRIPLE_NAME_SIZE || !FraskJoin(path, sizeof path, DIR, "/", TRIPLE_PREFIX, fnin) ||
      NUM_TRIPLE_BASES >= MAX_TRIPLE_BASES)
  {
    printf("No file %s/%s%.255s\n", DIR, TRIPLE_PREFIX, fnin);
    return;
  }
  // 3. the material; a table loaded later for the same material takes over
  //    its registry entries (the earlier one stays loaded until the release)
  FraskTripleBase *triple = &TABLE_TRIPLE_BASES[NUM_TRIPLE_BASES];
  memset(triple, 0, sizeof *triple);
  TripleMaterial(triple, fnin);
  // 4.-9. the whole file, checked before it is registered
  uint8 *file;
  uint64 size;
  const bool read = FraskReadFile(path, &file, &size);
  if (!read || !ReadTable(triple, file, size))
  {
    printf("No file %s\n", path);
    ReleaseTable(triple);
    free(file);
    return;
  }
  free(file);
  TripleEnter(triple, NUM_TRIPLE_BASES);
  NUM_TRIPLE_BASES++;
}

void INIT_TRIPLE_BASE()
{
  CleanupTriple();
  free(TABLE_TRIPLE_BASES);
  TABLE_TRIPLE_BASES = (FraskTripleBase *)calloc(MAX_TRIPLE_BASES, sizeof(FraskTripleBase));
  memset(TRIPLE_BASE_TABLE, 0xff, sizeof TRIPLE_BASE_TABLE);  // every entry -1
}

void CleanupTriple()
{
  if (TABLE_TRIPLE_BASES)
    for (int i = 0; i < MAX_TRIPLE_BASES; i++)
      ReleaseTable(&TABLE_TRIPLE_BASES[i]);
  memset(TRIPLE_BASE_TABLE, 0xff, sizeof TRIPLE_BASE_TABLE);
  // a reload counts afresh
  NUM_TRIPLE_BASES = 0;
  bytesTRIPLE = indTRIPLE = indTRIPLEx = 0;
}

void triple_statistica()
{
  SEND("info string %d FraskTripleBases (%dmb): %lld data %lld+%lld indici\n", NUM_TRIPLE_BASES,
       (int)(NUM_TRIPLE_BASES / 256 + ((bytesTRIPLE + 4 * indTRIPLE) >> 20) + 1), (long long)bytesTRIPLE,
       (long long)indTRIPLE, (long long)indTRIPLEx);
}

FraskTripleBase *cog_triple(const char *I)
{
  if (I[0] >= '0' && I[0] <= '9')
  {
    const long n = strtol(I, nullptr, 10);
    return n < NUM_TRIPLE_BASES ? &TABLE_TRIPLE_BASES[n] : nullptr;
  }
  int code[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && I[i]; i++)
    code[i] = FraskLetterCode(I[i]);
  const int v = TRIPLE_BASE_TABLE[code[0]][code[1]][code[2]][code[3]];
  return v == -1 ? nullptr : &TABLE_TRIPLE_BASES[v % 65536];
}
