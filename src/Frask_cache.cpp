// Block cache of the exact-value databases: the decompressed blocks of
// 65536 positions in four ways, the compressed-block buffer they are read
// through, and the lazily opened data files.
//
// A probe that cannot be answered from a block (a position past the
// database, a data file that does not open or reads short, a block the
// decoder refuses) reads as "not known": the slot it was to fill is left
// empty, so the next probe of that block tries again.
#include "FraskTotalBase.h"
#include "Frask_decomp.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

uint8 **TotalBaseCache[TB_CACHE_WAYS];
uint64 *CACHE_INFO[TB_CACHE_WAYS];
uint64 TB_CACHE_COUNT;
uint32 espul_conto;
int fc;
uint8 *BLOCCO;

namespace
{
const uint64 EMPTY_SLOT = 0xFFFFFFFF;
// a block group opens with the offset and length of each of its 16 blocks
const uint32 GROUP_HEADER_BYTES = 16 * 8;
// open data files at most, so that a 64th first closes every one
const int MAX_OPEN_DATA_FILES = 63;

void ReleaseWays()
{
  for (int w = 0; w < TB_CACHE_WAYS; w++)
  {
    if (TotalBaseCache[w])
      for (uint64 i = 0; i < TB_CACHE_COUNT; i++)
        free(TotalBaseCache[w][i]);
    free(TotalBaseCache[w]);
    free(CACHE_INFO[w]);
    TotalBaseCache[w] = nullptr;
    CACHE_INFO[w] = nullptr;
  }
  TB_CACHE_COUNT = 0;
}

// Every way with count empty slots; false (and nothing held) when the
// memory is not there.
bool AllocateWays(uint64 count)
{
  if (count > SIZE_MAX / sizeof(uint64))
    return false;
  for (int w = 0; w < TB_CACHE_WAYS; w++)
  {
    TotalBaseCache[w] = (uint8 **)calloc((size_t)count, sizeof(uint8 *));
    CACHE_INFO[w] = (uint64 *)malloc((size_t)count * sizeof(uint64));
    if (!TotalBaseCache[w] || !CACHE_INFO[w])
    {
      ReleaseWays();
      return false;
    }
    for (uint64 i = 0; i < count; i++)
      CACHE_INFO[w][i] = EMPTY_SLOT;
  }
  TB_CACHE_COUNT = count;
  return true;
}

// 1. The slot of the block in each way.
void WaySlots(uint32 n, uint32 z, uint32 slot[TB_CACHE_WAYS])
{
  const uint32 mask = (uint32)(TB_CACHE_COUNT - 1);
  slot[0] = (z * 321 + n * 123) & mask;
  slot[1] = (z * 557 + n * 179) & mask;
  slot[2] = (z * 409 + n * 671) & mask;
  slot[3] = (z * 187 + n * 773) & mask;
}

// 3. The way a miss refills: the miss count folded over its 16 low shifts.
int RefillWay()
{
  const uint32 c = ++espul_conto;
  uint32 sum = 0;
  for (int shift = 0; shift < 16; shift++)
    sum += c >> shift;
  return (int)(sum & 3);
}

void CloseAllDataFiles()
{
  for (int i = 0; i < MAX_TOTAL_BASES; i++)
    if (TABLE_TOTAL_BASES[i].Fdata)
    {
      fclose(TABLE_TOTAL_BASES[i].Fdata);
      TABLE_TOTAL_BASES[i].Fdata = nullptr;
    }
}

// 7. The data file, opened on first need. Only files that do open are
// counted, so a missing one cannot make the others close again and again.
bool OpenDataFile(FraskTotalBase *tb)
{
  if (tb->Fdata)
    return true;
  if (fc >= MAX_OPEN_DATA_FILES)
  {
    CloseAllDataFiles();
    fc = 0;
  }
  char path[3 * FRASK_PATH_SIZE];
  if (!FraskJoin(path, sizeof path, tb->DIR_NOME, tb->FILE_NOME + 1))
    return false;
  tb->Fdata = FraskOpenRegular(path);
  if (!tb->Fdata)
    return false;
  fc++;
  return true;
}

// Reads length bytes at the 64-bit offset start of the data file.
bool ReadData(FraskTotalBase *tb, uint64 start, uint32 length, uint8 *into)
{
  return OpenDataFile(tb) && fseeko(tb->Fdata, (off_t)start, SEEK_SET) == 0 &&
         fread(into, 1, length, tb->Fdata) == length;
}

// 5.-9. The values of block z into the slot's block; what the block does not
// hold reads as 0, "not known". False when the block cannot be had.
bool FillBlock(FraskTotalBase *tb, uint64 PositionCount, uint8 *block)
{
  const uint64 z = PositionCount >> 16;
  int written;
  if (tb->TYPE == 1)
  {
    // 5. raw blocks; the last one of the file may be short
    if (!OpenDataFile(tb) || fseeko(tb->Fdata, (off_t)(z * BLOCK_BYTES), SEEK_SET) != 0)
      return false;
    written = (int)fread(block, 1, BLOCK_BYTES, tb->Fdata);
    if (written == 0)
      return false;
  }
  else
  {
    // 6. the index entry of the block, or of its group
    const bool grouped = tb->BLOCCO_pro == FRASK_GROUP_POSITIONS;
    const uint64 g = grouped ? PositionCount >> 20 : z;
    if (!BLOCCO || !tb->indici || g + 1 >= tb->indici_count)
      return false;
    const uint64 start = FraskTotalBlockStart(tb, (uint32)g);
    const uint32 length = FraskTotalBlockLength(tb, (uint32)g);
    // 7.-8.
    if (length > FRASK_MAX_COMPRESSED || !ReadData(tb, start, length, BLOCCO))
      return false;
    const uint8 *I = BLOCCO;
    uint32 lun = length;
    if (grouped)
    {
      const uint32 s = (uint32)(z & 15);
      if (length < GROUP_HEADER_BYTES)
        return false;
      const uint32 offset = ReadLE32(BLOCCO + 8 * s), sub_length = ReadLE32(BLOCCO + 8 * s + 4);
      if (offset > length || sub_length > length - offset)
        return false;
      I = BLOCCO + offset;
      lun = sub_length;
    }
    // 9.
    written = blocco_decompressa(block, I, lun, tb->TYPE);
    if (written == BLOCK_REFUSED)
      return false;
  }
  memset(block + written, 0, BLOCK_BYTES - (uint32)written);
  return true;
}
}  // namespace

uint64 PhysicalMegabytes()
{
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  return pages > 0 && page_size > 0 ? ((uint64)pages * (uint64)page_size) >> 20 : 0;
}

void InitInitTotalBaseCache(uint64 mb)
{
  if (!BLOCCO)
    BLOCCO = (uint8 *)malloc(FRASK_MAX_COMPRESSED);
  ReleaseWays();
  espul_conto = 0;
  fc = 0;
  SetTotalBaseCache(mb);
}

void SetTotalBaseCache(uint64 mb)
{
  // a size of 0, or one past what the slot arithmetic can number, is taken
  // as the start-up size; one above the machine's memory is cut to it (an
  // allocation rarely fails before its memory is touched), and one the
  // memory still cannot hold is halved until it fits
  if (mb == 0 || mb >= 2 * MAX_TB_CACHE_MB)
    mb = 1;
  const uint64 physical = PhysicalMegabytes();
  if (physical && mb > physical)
    mb = physical;
  uint64 P = 1;
  while (2 * P <= mb)
    P *= 2;
  ReleaseWays();
  while (!AllocateWays(TB_CACHE_WAYS * P))
    if ((P /= 2) == 0)
      break;
  printf("TotalBaseCache is %lldmb + (1mb)\n", (long long)P);
}

const uint8 *scopPILA(FraskTotalBase *tb, uint64 PositionCount)
{
  if (PositionCount >= tb->pro || TB_CACHE_COUNT == 0)
    return nullptr;
  const uint32 n = (uint32)tb->num;
  const uint64 z = PositionCount >> 16;
  const uint64 key = ((uint64)n << 32) + z;
  // 1.-2.
  uint32 slot[TB_CACHE_WAYS];
  WaySlots(n, (uint32)z, slot);
  for (int w = 0; w < TB_CACHE_WAYS; w++)
    if (CACHE_INFO[w][slot[w]] == key)
      return TotalBaseCache[w][slot[w]];
  // 3.-4.
  const int w = RefillWay();
  uint8 *&block = TotalBaseCache[w][slot[w]];
  uint64 &info = CACHE_INFO[w][slot[w]];
  if (!block)
    block = (uint8 *)malloc(BLOCK_BYTES);
  info = key;
  // 5.-9.
  if (!block || !FillBlock(tb, PositionCount, block))
  {
    info = EMPTY_SLOT;
    return nullptr;
  }
  return block;
}

int tot_valu(FraskTotalBase *tb, uint64 PositionCount)
{
  const uint8 *block = scopPILA(tb, PositionCount);
  return block ? block[PositionCount & 0xFFFF] : 0;
}

void re_fetta(FraskTotalBase *tb, int rf)
{
  if (rf < 0 || tb->PawnMult == 0)
    return;
  const uint64 first = (uint64)rf * tb->PawnMult;
  if (first >= tb->pro)
    return;
  // every block the king pair touches, also the last when the pair does
  // not start at a block's first position
  const uint64 last = first + tb->PawnMult - 1;
  for (uint64 z = first >> 16; z <= last >> 16; z++)
    scopPILA(tb, z << 16 > first ? z << 16 : first);
}
