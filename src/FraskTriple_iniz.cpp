// Win/draw/loss table files: loading, checking and registering them, the
// release before a reload and the summary line.
//
// Table file, numbers little-endian:
//   0: value codes of run states 1, 2, 3 (state 2 = 0: one value for all)
//   4: run-data bytes, 8: positions, 12: bytes per block
//  16: block index, 4 bytes a block: first position x 4 + starting code
//      then the run data, block after block
// The file is outside input: its header and block index are checked before
// its run data is read, and the whole table before it is registered, so a
// probe only ever meets a table whose every block and index entry is sound.
//
// Memory: the tables loaded at one time hold together no more than the
// machine has (a table that would pass it is refused), a table that a later
// one of its material replaces in the registry gives its memory back at
// once, and the stretches of zeros of a file (the holes of a sparse one)
// are never written into a table, so that they take no memory until read.
#include "FraskTripleBase.h"

#include <climits>
#include <cstdlib>
#include <cstring>

int NUM_TRIPLE_BASES;
FraskTripleBase *TABLE_TRIPLE_BASES;
int TRIPLE_BASE_TABLE[16][16][16][16];
uint64 bytesTRIPLE, indTRIPLE, indTRIPLEx;
uint64 TRIPLE_MEMORY_CAP;

namespace
{
const int TRIPLE_HEADER = 16;

bool IsValueCode(int c) { return c >= TRIPLE_WIN && c <= TRIPLE_LOSS; }

// Name, slot codes and multipliers of a table from its material name; false
// when the name is no material.
bool TripleMaterial(FraskTripleBase *triple, const char *iNOME)
{
  // 1. the name is checked as found, before its conversion
  if (strlen(iNOME) >= TRIPLE_NAME_SIZE || !FraskNameSpellsMaterial(iNOME, true))
    return false;
  char name[TRIPLE_NAME_SIZE] = {0};
  strcpy(name, iNOME);
  if (name[0] == 'K' || name[0] == 'k')
    un_windows_triple(name);
  if (!FraskMaterialName(name))
    return false;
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
  return true;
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

// The bytes of block index and run data a loaded table holds.
uint64 HeldBytes(const FraskTripleBase *triple)
{
  uint64 bytes = 0;
  if (triple->ind)
    bytes += ((uint64)triple->index + 1) * sizeof(int);
  if (triple->data)
    bytes += (uint64)triple->prop_ind * (uint64)(triple->by / triple->prop_ind);
  return bytes;
}

uint64 TablesHeldBytes()
{
  uint64 bytes = 0;
  for (int i = 0; i < NUM_TRIPLE_BASES; i++)
    bytes += HeldBytes(&TABLE_TRIPLE_BASES[i]);
  return bytes;
}

// Reads count bytes at the file's current position into into.
bool ReadBytes(FILE *f, void *into, uint64 count)
{
  return count <= SIZE_MAX && fread(into, 1, (size_t)count, f) == (size_t)count;
}

// every byte 0: the first, and each the same as the one before
bool AllZero(const uint8 *bytes, size_t count)
{
  return count == 0 || (bytes[0] == 0 && memcmp(bytes, bytes + 1, count - 1) == 0);
}

// Reads count bytes into into, which holds zeros already: a stretch of the
// file that holds only zeros is not copied, so its pages are never touched.
bool ReadOverZeros(FILE *f, uint8 *into, uint64 count)
{
  uint8 chunk[65536];
  for (uint64 at = 0; at < count;)
  {
    const size_t n = (size_t)(count - at < sizeof chunk ? count - at : sizeof chunk);
    if (fread(chunk, 1, n, f) != n)
      return false;
    if (!AllZero(chunk, n))
      memcpy(into + at, chunk, n);
    at += n;
  }
  return true;
}

const char NO_FILE[] = "No file";
const char NO_MEMORY[] = "No memory for";

// Steps 4 to 9 of a load: the header and the block index are read and
// checked first, then the run data goes straight into the table. Null when
// the file is a sound table of its material and the memory holds it, else
// the failure line: "No file" for a file that is no such table, "No memory
// for" when the tables loaded would hold more than the machine has.
const char *ReadTable(FraskTripleBase *triple, FILE *f)
{
  // 4. the value codes; a single-value table ends here
  const uint64 size = FraskFileSize(f);
  uint8 head[TRIPLE_HEADER];
  if (size < 3 || !ReadBytes(f, head, size < TRIPLE_HEADER ? 3 : TRIPLE_HEADER) || !IsValueCode(head[0]))
    return NO_FILE;
  triple->w[1] = head[0];
  triple->w[2] = head[1];
  triple->w[3] = head[2];
  if (triple->w[2] == 0)
  {
    triple->w[3] = 0;
    return nullptr;
  }
  // A two-valued table may leave the third code unused (0, or one of the
  // other two): its state 3 then has no value, and a read that reaches it
  // is not known (FraskTriple_valu).
  const uint8 *w = triple->w;
  if (!IsValueCode(w[2]) || w[1] == w[2] || (w[3] != 0 && !IsValueCode(w[3])))
    return NO_FILE;
  // 5.
  triple->wi[w[1]] = 1;
  triple->wi[w[2]] = 2;
  if (w[3] != w[1] && w[3] != w[2])
    triple->wi[w[3]] = 3;
  if (size < TRIPLE_HEADER)
    return NO_FILE;
  const uint64 by = ReadLE32(head + 4), cnt = ReadLE32(head + 8), PR = ReadLE16(head + 12);
  // every index entry (position x 4 + code) and the index itself must fit an
  // int, and so must every position the material holds
  if (PR == 0 || cnt == 0 || cnt > (INT_MAX - 3) / 4 || by > INT_MAX || TriplePositions(triple) > INT_MAX)
    return NO_FILE;
  // a table holds no more positions than its material
  if (cnt > TriplePositions(triple))
    return NO_FILE;
  // 6. blocks start at strictly rising positions from 0 to cnt, so there
  // are at most cnt + 1 of them: the block count is bounded by the
  // material before the index is allocated, not by the file's size
  const uint64 B = by / PR;
  if (B == 0 || B > cnt + 1 || TRIPLE_HEADER + 4 * B + PR * B > size)
    return NO_FILE;
  int L = 0;
  while ((2ULL << L) <= B)
    L++;
  triple->bs = B < 2 ? -1 : L - 1;
  triple->index = B < 2 ? 1 : (int)((2ULL << L) - 1);
  // 7. the block index: strictly rising first positions from 0, each
  // block starting in one of the three states
  const uint64 index_bytes = ((uint64)triple->index + 1) * sizeof(int);
  if (index_bytes > SIZE_MAX || PR * B > SIZE_MAX)
    return NO_FILE;
  // the memory the tables would hold with this one, counted before any of
  // it is taken
  if (TRIPLE_MEMORY_CAP && TablesHeldBytes() + index_bytes + PR * B > TRIPLE_MEMORY_CAP)
    return NO_MEMORY;
  triple->ind = (int *)malloc((size_t)index_bytes);
  if (!triple->ind || !ReadBytes(f, triple->ind, 4 * B))
    return NO_FILE;
  uint64 previous = 0;
  for (uint64 j = 0; j < B; j++)
  {
    const uint32 entry = ReadLE32((const uint8 *)&triple->ind[j]);
    const uint64 first = entry >> 2;
    if ((j == 0 && first != 0) || (j > 0 && first <= previous) || first > cnt || !triple->wi[entry & 3])
      return NO_FILE;
    previous = first;
    triple->ind[j] = (int)entry;
  }
  for (uint64 j = B; j <= (uint64)triple->index; j++)
    triple->ind[j] = (int)(cnt * 4);
  // 8.-9.
  triple->prop_ind = (int)PR;
  triple->cnt = (int)cnt;
  triple->by = (int)by;
  triple->data = (uint8 *)calloc((size_t)(PR * B), 1);
  if (!triple->data || !ReadOverZeros(f, triple->data, PR * B))
    return NO_FILE;
  indTRIPLEx += B;
  bytesTRIPLE += by;
  indTRIPLE += (uint64)triple->index + 1;
  return nullptr;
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
  // The registry entry names record NUM_TRIPLE_BASES, so only that record
  // can be entered; and a record whose run data a reload released would
  // leave the next probe a null block index.
  const bool holds = NUM_TRIPLE_BASES < MAX_TRIPLE_BASES && triple == &TABLE_TRIPLE_BASES[NUM_TRIPLE_BASES] &&
                     (triple->w[2] == 0 || (triple->ind && triple->data));
  if (holds && TripleMaterial(triple, iNOME))
    TripleEnter(triple, NUM_TRIPLE_BASES);
}

void load_triple(const char *fnin, const char *DIR, const char *prefix)
{
  // 1.-2. the path of the name as found; a name longer than a record keeps,
  // one that is no material, or a path that does not fit, is refused like a
  // file that cannot be read
  char path[2 * FRASK_PATH_SIZE];
  if (strlen(fnin) >= TRIPLE_NAME_SIZE || FraskNameHasControl(fnin) ||
      !FraskJoin(path, sizeof path, DIR, "/", prefix, fnin) || NUM_TRIPLE_BASES >= MAX_TRIPLE_BASES)
  {
    FraskFileFailure(NO_FILE, DIR, "/", prefix, fnin);
    return;
  }
  // 3. the material
  FraskTripleBase *triple = &TABLE_TRIPLE_BASES[NUM_TRIPLE_BASES];
  memset(triple, 0, sizeof *triple);
  if (!TripleMaterial(triple, fnin))
  {
    FraskFileFailure(NO_FILE, path);
    return;
  }
  // 4.-9. the file, checked before it is registered
  FILE *f = FraskOpenRegular(path);
  const char *failure = f ? ReadTable(triple, f) : NO_FILE;
  if (f)
    fclose(f);
  if (failure)
  {
    FraskFileFailure(failure, path);
    ReleaseTable(triple);
    return;
  }
  // a table loaded before for the same material loses every registry entry
  // to this one (they are the orders of the same men), and with them its
  // last reader: it gives its memory back
  const int replaced = TripleEntry(triple->p, 0, 1, 2);
  TripleEnter(triple, NUM_TRIPLE_BASES);
  if (replaced != -1)
    ReleaseTable(&TABLE_TRIPLE_BASES[replaced % 65536]);
  NUM_TRIPLE_BASES++;
}

void INIT_TRIPLE_BASE()
{
  CleanupTriple();
  free(TABLE_TRIPLE_BASES);
  TABLE_TRIPLE_BASES = (FraskTripleBase *)calloc(MAX_TRIPLE_BASES, sizeof(FraskTripleBase));
  memset(TRIPLE_BASE_TABLE, 0xff, sizeof TRIPLE_BASE_TABLE);  // every entry -1
  TRIPLE_MEMORY_CAP = PhysicalMegabytes() << 20;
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
    // a two-valued table that a later one replaced holds no index any more
    const long n = strtol(I, nullptr, 10);
    if (n >= NUM_TRIPLE_BASES)
      return nullptr;
    FraskTripleBase *triple = &TABLE_TRIPLE_BASES[n];
    return triple->w[2] == 0 || triple->ind ? triple : nullptr;
  }
  int code[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && I[i]; i++)
    code[i] = FraskLetterCode(I[i]);
  const int v = TRIPLE_BASE_TABLE[code[0]][code[1]][code[2]][code[3]];
  return v == -1 ? nullptr : &TABLE_TRIPLE_BASES[v % 65536];
}
