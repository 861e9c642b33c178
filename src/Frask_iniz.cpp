// Material names and the registry of the exact-value databases.
//
// A material is named by up to four letters, White men in upper case first,
// then Black men in lower case ("Qr": king and queen against king and rook);
// the letters are the database's slots 0 to 3. File names may also spell it
// with the kings ("KQKR") or with colour marks ("kwqbr", tables only). A
// name that, converted, holds anything but material letters and "0", or
// whose identical men do not stand side by side, is no material: refused.
//
// A database enters the registry only after its index file has been read
// and checked against its data file, so a broken file of a material never
// keeps a good one of the same material out.
#include "FraskTotalBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

int NUM_TOTAL_BASES;
FraskTotalBase *TABLE_TOTAL_BASES;
int TotalBaseTable[16][16][16][16];
uint64 TOT_INDICI;

namespace
{
const char MATERIAL_LETTERS[] = "QRBNPZqrbnp";
// the letters the file form may spell a man with, in either case
const char FILE_FORM_LETTERS[] = "QRBNPZqrbnpz";
const char COLOUR_MARKED_LETTERS[] = "qrbnpz";

bool IsOneOf(unsigned char c, const char *letters) { return c != 0 && strchr(letters, c) != nullptr; }

// One slot of a name as found: a letter, or "0" for an empty slot. False at
// a fifth letter or at a letter after a "0", which a conversion would cut
// away unseen (a longer name would shadow the one it starts with).
bool TakeSlot(unsigned char c, int *letters, bool *emptied)
{
  if (c == '0')
  {
    *emptied = true;
    return true;
  }
  if (*emptied || *letters == 4)
    return false;
  ++*letters;
  return true;
}

bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The internal form names the White men first: no White letter after a
// Black one. A blocked pair belongs to neither side and may stand anywhere.
bool WhiteMenFirst(const unsigned char *name)
{
  bool black = false;
  for (; *name; name++)
    if (IsAsciiLower((char)*name))
      black = true;
    else if (black && IsAsciiUpper((char)*name) && *name != 'Z')
      return false;
  return true;
}

// Piece letters (of LETTERS) and "0" in slots, and besides them exactly
// KINGS king letters: the file form has two, the internal form none.
bool SlotsSpellMaterial(const unsigned char *name, const char *letters, int kings)
{
  int seen_kings = 0, taken = 0;
  bool emptied = false;
  for (; *name; name++)
    if (kings && (*name == 'K' || *name == 'k'))
      seen_kings++;
    else if (!(IsOneOf(*name, letters) || *name == '0') || !TakeSlot(*name, &taken, &emptied))
      return false;
  return seen_kings == kings;
}

bool ColourMarkedSpellsMaterial(const unsigned char *name)
{
  int letters = 0;
  bool emptied = false;
  for (name++; *name; name += 2)
    if (!(*name == 'w' || *name == 'b') || !IsOneOf(name[1], COLOUR_MARKED_LETTERS) ||
        !TakeSlot(name[1], &letters, &emptied))
      return false;
  return true;
}

const uint8 INDEX_SIGNATURE[4] = {0xCA, 0x7F, 0x0B, 0xAA};

// the men of a name for the mirror test: White, Black and blocked pairs
bool OwnMirror(const char *letters, int n)
{
  int white[128] = {0}, black[128] = {0};
  for (int i = 0; i < n; i++)
  {
    const unsigned char c = (unsigned char)letters[i];
    if (c == 'Z')
      continue;  // a blocked pair is its own mirror
    if (c >= 'a' && c <= 'z')
      black[c - 32]++;
    else
      white[c]++;
  }
  return std::equal(white, white + 128, black);
}

// the first up to four letters of a name as database codes
void NameCodes(const char *NOME, int code[4])
{
  code[0] = code[1] = code[2] = code[3] = 0;
  for (int i = 0; i < 4 && NOME[i]; i++)
    code[i] = FraskLetterCode(NOME[i]);
}

// At most four letters: a "0" is an empty slot and ends the name, and so
// does the fifth character.
void CutToFourLetters(char *name)
{
  for (int i = 0, ended = 0; i < 4; i++)
  {
    if (name[i] == '0')
      name[i] = 0;
    ended |= name[i] == 0;
    if (ended)
      name[i] = 0;
  }
  name[4] = 0;
}

int &RegistryEntry(const int code[4]) { return TotalBaseTable[code[0]][code[1]][code[2]][code[3]]; }

// Steps 2 to 7 of filling a record: the name, its Register line, the
// directory, the file name as found (prefix and found), the slots and the
// sizes. False when the directory or the file name does not fit the record
// (the index file then cannot be named).
bool FillRecord(FraskTotalBase *tb, char *NOME, const char *DIRECTORY, const char *prefix, const char *found)
{
  // 2. (the caller has converted the name once)
  for (int i = 0; i < 4; i++)
    if (NOME[i] == '0')
      NOME[i] = 0;
  // 3.
  char shown[sizeof tb->string];
  FraskPrintable(shown, sizeof shown, NOME);
  SEND("info string Register FraskTotalBase #%d %s\n", NUM_TOTAL_BASES, shown);
  // 4.
  if (!FraskJoin(tb->DIR_NOME, sizeof tb->DIR_NOME, DIRECTORY, "/") ||
      !FraskJoin(tb->FILE_NOME, sizeof tb->FILE_NOME, prefix, found) || strlen(NOME) >= sizeof tb->string)
  {
    FraskFileFailure("FOPEN failed", DIRECTORY, "/", prefix, found);
    return false;
  }
  strcpy(tb->string, NOME);
  // 5.
  for (int k = 0; k < 4; k++)
  {
    const char c = k < (int)strlen(NOME) ? NOME[k] : 0;
    tb->p[k] = (uint8)FraskLetterCode(c);
    tb->m[k] = FraskLetterSquares(c);
  }
  // 6. identical men count as one set of squares
  uint64 *m = tb->m;
  auto same = [tb](int a, int b) { return tb->p[a] && tb->p[a] == tb->p[b]; };
  if (same(0, 3))
    m[0] = Choose(m[0], 4), m[1] = m[2] = m[3] = 1;
  else if (same(0, 2))
    m[0] = Choose(m[0], 3), m[1] = m[2] = 1;
  else if (same(1, 3))
    m[1] = Choose(m[1], 3), m[2] = m[3] = 1;
  else
  {
    if (same(0, 1))
      m[0] = Choose(m[0], 2), m[1] = 1;
    if (same(1, 2))
      m[1] = Choose(m[1], 2), m[2] = 1;
    if (same(2, 3))
      m[2] = Choose(m[2], 2), m[3] = 1;
  }
  // 7.
  tb->PEDONE = 0;
  for (int k = 0; k < 4; k++)
    if (IsPawnUnit(tb->p[k]))
      tb->PEDONE = 1;
  tb->num = NUM_TOTAL_BASES;
  tb->PawnMult = m[0] * m[1] * m[2] * m[3];
  tb->pro = tb->PawnMult * (tb->PEDONE ? KING_PAIRS_PAWN : KING_PAIRS_NORMAL);
  return true;
}

// Steps 8 and 9: the database serves every order of its four slots.
void EnterRecord(FraskTotalBase *tb)
{
  int slot_at[4] = {0, 1, 2, 3};  // slot_at[i]: the slot that list entry i fills
  do
  {
    int code = 0;
    for (int i = 0; i < 4; i++)
      code |= i << (2 * slot_at[i]);
    TotalBaseTable[tb->p[slot_at[0]]][tb->p[slot_at[1]]][tb->p[slot_at[2]]][tb->p[slot_at[3]]] =
        tb->num + (code << 16);
  } while (std::next_permutation(slot_at, slot_at + 4));
  NUM_TOTAL_BASES++;
}

void ReleaseRecord(FraskTotalBase *tb)
{
  free(tb->indici);
  tb->indici = nullptr;
  tb->indici_count = 0;
  if (tb->Fdata)
    fclose(tb->Fdata);
  tb->Fdata = nullptr;
}

// Reads the index file into the record and checks it: its signature, that
// its offsets are in the file and cover every block of the material, at most
// eight wraps of the 32-bit offsets, and that every block lies inside the
// data file and fits the block buffer. Prints the file-failure line of what
// went wrong.
bool ReadIndexFile(FraskTotalBase *tb)
{
  // the data file's name is the index file's without its first character
  char path[3 * FRASK_PATH_SIZE], data_path[3 * FRASK_PATH_SIZE];
  const bool named = FraskJoin(path, sizeof path, tb->DIR_NOME, tb->FILE_NOME) &&
                     FraskJoin(data_path, sizeof data_path, tb->DIR_NOME, tb->FILE_NOME + 1);

  // 6.
  FILE *f = named ? FraskOpenRegular(path) : nullptr;
  if (!f)
  {
    FraskFileFailure("FOPEN failed", tb->DIR_NOME, tb->FILE_NOME);
    return false;
  }
  // 7. the header, then the offsets; a count whose bytes the file does not
  // hold, or whose byte size a size_t cannot hold, is refused before any
  // memory is taken
  uint8 head[16];
  bool ok = fread(head, 1, 16, f) == 16 && memcmp(head, INDEX_SIGNATURE, 4) == 0;
  if (ok)
  {
    tb->BLOCCO_pro = ReadLE32(head + 4) & 0x0fffffff;
    if (tb->BLOCCO_pro != FRASK_GROUP_POSITIONS)
      tb->BLOCCO_pro = FRASK_BLOCK_POSITIONS;
    const uint64 N = ReadLE32(head + 12);
    const uint64 blocks = (tb->pro + tb->BLOCCO_pro - 1) / tb->BLOCCO_pro;
    // every block has its start and its end, and there is no other offset:
    // the count is bounded by the material, not by the file's size
    ok = N == blocks + 1 && N <= SIZE_MAX / 4 && 16 + 4 * N <= FraskFileSize(f);
    if (ok)
    {
      tb->indici = (uint32 *)malloc((size_t)N * 4);
      ok = tb->indici && fread(tb->indici, 4, (size_t)N, f) == (size_t)N;
      if (ok)
        tb->indici_count = (uint32)N;
    }
  }
  fclose(f);
  if (!ok)
  {
    FraskFileFailure("DATA failed", path);
    return false;
  }
  for (uint32 j = 0; j < tb->indici_count; j++)
    tb->indici[j] = ReadLE32((const uint8 *)&tb->indici[j]);

  // 8. the blocks at which the 32-bit offsets wrap
  int wraps = 0;
  for (int w = 0; w < MAX_OFFSET_WRAPS; w++)
    tb->supp_indice[w] = 0xFFFFFFFF;
  for (uint32 j = 1; j < tb->indici_count; j++)
    if (tb->indici[j] < tb->indici[j - 1])
    {
      if (wraps == MAX_OFFSET_WRAPS)
      {
        FraskFileFailure("DATA failed", path);
        return false;
      }
      tb->supp_indice[wraps++] = j;
    }

  // 9. the data file
  tb->Fdata = nullptr;
  struct stat st;
  if (STAT(data_path, &st) != 0 || !S_ISREG(st.st_mode))
  {
    FraskFileFailure("STAT failed", data_path);
    return false;
  }
  for (uint32 g = 0; g + 1 < tb->indici_count; g++)
  {
    const uint64 length = FraskTotalBlockLength(tb, g);
    if (length > FRASK_MAX_COMPRESSED || FraskTotalBlockStart(tb, g) + length > (uint64)st.st_size)
    {
      FraskFileFailure("DATA failed", path);
      return false;
    }
  }
  TOT_INDICI += tb->indici_count;
  return true;
}
}  // namespace

bool FraskNameSpellsMaterial(const char *name, bool colour_marked)
{
  const unsigned char *bytes = (const unsigned char *)name;
  if (bytes[0] != 'K' && bytes[0] != 'k')
    return SlotsSpellMaterial(bytes, MATERIAL_LETTERS, 0) && WhiteMenFirst(bytes);
  return colour_marked ? ColourMarkedSpellsMaterial(bytes) : SlotsSpellMaterial(bytes, FILE_FORM_LETTERS, 2);
}

bool FraskMaterialName(const char *name)
{
  int code[4] = {0, 0, 0, 0};
  for (size_t i = 0; name[i]; i++)
  {
    if (name[i] != '0' && !strchr(MATERIAL_LETTERS, name[i]))
      return false;
    if (i < 4)
      code[i] = FraskLetterCode(name[i]);
  }
  // a man that comes again after another one comes again too late
  for (int i = 0; i < 4; i++)
    for (int k = i + 2; k < 4; k++)
      if (code[i] && code[i] == code[k] && code[i + 1] != code[i])
        return false;
  return true;
}

int FraskLetterCode(char c)
{
  static const int CODES[] = {dbWQ, dbWR, dbWB, dbWN, dbWP, dbBlocked, dbBQ, dbBR, dbBB, dbBN, dbBP};
  const char *at = c ? strchr(MATERIAL_LETTERS, c) : nullptr;
  return at ? CODES[at - MATERIAL_LETTERS] : dbEmpty;
}

uint64 FraskLetterSquares(char c)
{
  const int code = FraskLetterCode(c);
  if (code == dbEmpty)
    return 1;
  if (code == dbBlocked)
    return 40;  // the White pawn on ranks 2 to 6
  return (code == dbWP || code == dbBP) ? 48 : 64;
}

void un_windows(char *NOME)
{
  const size_t len = strlen(NOME);
  size_t w = 0, black;
  // 1. no White men
  if (NOME[1] == 'K' || NOME[1] == 'k')
    black = 2;
  else
  {
    // 2. the White letters move one place left, in upper case (only letters
    // change case: "0" stays an empty slot)
    for (size_t from = 1; NOME[from] && NOME[from] != 'K' && NOME[from] != 'k'; from++)
      NOME[w++] = IsAsciiLower(NOME[from]) ? (char)(NOME[from] - 32) : NOME[from];
    black = w + 2;
  }
  // 3. the Black letters after them, in lower case
  size_t to = w;
  for (size_t from = black; from < len; from++)
    NOME[to++] = IsAsciiUpper(NOME[from]) ? (char)(NOME[from] + 32) : NOME[from];
  // 4.
  NOME[to] = 0;
  for (; to <= 4; to++)
    NOME[to] = 0;
}

void un_windows_triple(char *A)
{
  const size_t L = strlen(A);
  // a colour letter and a piece letter give one letter of the internal form
  auto take = [A](size_t colour, size_t into) {
    if (A[colour] == 'w')
      A[into] = (char)(A[colour + 1] - 32);
    else if (A[colour] == 'b')
      A[into] = A[colour + 1];
  };
  if (L > 1)
    take(1, 0);
  if (L > 3)
    take(3, 1);
  if (L > 5)
    take(5, 2);
  A[L / 2] = 0;
}

int nome_canonico(char *A, uint8 *simm)
{
  char letters[FRASK_NAME_SIZE];
  int n = 0;
  if (A[0] == 'K' || A[0] == 'k')
  {
    // the file form, examined in a copy: the men of each side sorted, the
    // Black ones then in lower case
    static const char ORDER[] = "QRBNPZ";
    auto rank = [](char c) { return strchr(ORDER, c) - ORDER; };
    char sides[2][FRASK_NAME_SIZE];
    int count[2] = {0, 0}, side = -1;
    for (const char *c = A; *c; c++)
    {
      const char u = (char)(*c > 0x60 ? *c - 32 : *c);
      if (u == 'K')
        side = side < 1 ? side + 1 : 1;
      else if (side >= 0 && strchr(ORDER, u) && count[side] < FRASK_NAME_SIZE - 1)
        sides[side][count[side]++] = u;
    }
    for (int s = 0; s < 2; s++)
    {
      std::sort(sides[s], sides[s] + count[s], [&](char a, char b) { return rank(a) < rank(b); });
      for (int i = 0; i < count[s] && n < FRASK_NAME_SIZE - 1; i++)
        letters[n++] = (s == 0 || sides[s][i] == 'Z') ? sides[s][i] : (char)(sides[s][i] + 32);
    }
    if (OwnMirror(letters, n))
      *simm = 1;
    return n;
  }
  // the internal form, changed in place: at most four letters of the
  // table, up to the first character that is none
  CutToFourLetters(A);
  for (int i = 0; i < 4; i++)
    if (A[i] && !strchr(MATERIAL_LETTERS, A[i]))
      A[i] = 0;
  while (n < 4 && A[n])
    n++;
  std::sort(A, A + n, [](char a, char b) { return strchr(MATERIAL_LETTERS, a) < strchr(MATERIAL_LETTERS, b); });
  if (OwnMirror(A, n))
    *simm = 1;
  return n;
}

void FraskTotal_add(FraskTotalBase *tb, char *NOME, const char *DIRECTORY)
{
  // the record must be the next one, which the table holds (a registered
  // one would be overwritten under its material's registry entries), and
  // the name a material
  if (NUM_TOTAL_BASES >= MAX_TOTAL_BASES || tb != &TABLE_TOTAL_BASES[NUM_TOTAL_BASES] ||
      !FraskNameSpellsMaterial(NOME, false))
    return;
  int code[4];
  if (NOME[0] == 'K' || NOME[0] == 'k')
    un_windows(NOME);
  if (!FraskMaterialName(NOME))
    return;
  NameCodes(NOME, code);
  if (RegistryEntry(code) != -1)
    return;
  if (FillRecord(tb, NOME, DIRECTORY, COMPRESSA_PREFISSO, NOME))
    EnterRecord(tb);
}

int FraskTotal_registro(const char *nome, const char *DIRECTORY, const char *prefix)
{
  if (nome[0] == '.')
    return 0;
  if (!prefix)
    prefix = COMPRESSA_PREFISSO;
  // 1. a name that does not fit its buffer, or that is not a material, is
  // refused
  char NOME[FRASK_NAME_SIZE];
  bool sound = strlen(nome) < sizeof NOME && FraskNameSpellsMaterial(nome, false);
  if (sound)
  {
    memset(NOME, 0, sizeof NOME);
    strcpy(NOME, nome);
    if (NOME[0] == 'K' || NOME[0] == 'k')
      un_windows(NOME);
    sound = FraskMaterialName(NOME);
  }
  if (!sound)
  {
    FraskFileFailure("FOPEN failed", DIRECTORY, "/", prefix, nome);
    return 0;
  }
  // 2.
  CutToFourLetters(NOME);
  // 3.-4. the first file met of a material wins
  int code[4];
  NameCodes(NOME, code);
  if (RegistryEntry(code) != -1)
    return 0;
  if (NUM_TOTAL_BASES >= MAX_TOTAL_BASES)
  {
    FraskFileFailure("DATA failed", DIRECTORY, "/", prefix, NOME);
    return 0;
  }
  // 5. the record (a failed registration leaves its number free)
  FraskTotalBase *tb = &TABLE_TOTAL_BASES[NUM_TOTAL_BASES];
  ReleaseRecord(tb);
  tb->TYPE = 5;
  bool ok = FillRecord(tb, NOME, DIRECTORY, prefix, nome);
  // 6.-9. the files, then the registry
  ok = ok && ReadIndexFile(tb);
  if (!ok)
  {
    ReleaseRecord(tb);
    return 0;
  }
  EnterRecord(tb);
  return 1;
}

int FraskTotal_scop(const char *NOME)
{
  int code[4];
  NameCodes(NOME, code);
  const int v = RegistryEntry(code);
  return v == -1 ? -1 : v % 65536;
}

void FraskTotal_sott(const char *NOME)
{
  int code[4];
  NameCodes(NOME, code);
  const int v = RegistryEntry(code);
  if (v != -1)
  {
    FraskTotalBase *tb = &TABLE_TOTAL_BASES[v % 65536];
    if (tb->Fdata)
      fclose(tb->Fdata);
    tb->Fdata = nullptr;
  }
  int order[4] = {0, 1, 2, 3};
  do
    TotalBaseTable[code[order[0]]][code[order[1]]][code[order[2]]][code[order[3]]] = -1;
  while (std::next_permutation(order, order + 4));
}

void FraskTotal_release()
{
  if (!TABLE_TOTAL_BASES)
    return;
  for (int i = 0; i < MAX_TOTAL_BASES; i++)
    ReleaseRecord(&TABLE_TOTAL_BASES[i]);
}

uint64 FraskTotalBlockStart(const FraskTotalBase *tb, uint32 g)
{
  uint64 wraps = 0;
  for (int w = 0; w < MAX_OFFSET_WRAPS; w++)
    if (tb->supp_indice[w] <= g)
      wraps++;
  return tb->indici[g] + (wraps << 32);
}

uint32 FraskTotalBlockLength(const FraskTotalBase *tb, uint32 g)
{
  return tb->indici[g + 1] - tb->indici[g];  // modulo 2^32
}
