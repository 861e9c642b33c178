// Block decompression of the exact-value databases.
//
// The decoders trust nothing in a block: every length, list position, index
// and run is checked against the buffers before it is used, so a corrupt
// block is refused instead of being read or written past its end. Bytes past
// the end of a Huffman stream read as 0 for the decoder's look-ahead, but a
// stream whose codes need them is refused.
#include "Frask_decomp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// A table entry of at least LEAF_MIN is a leaf (code length in bits 24-31,
// decoded byte in bits 0-7); a smaller one is the number of a sub-table of
// 256 entries, which starts at entry 256 + 256 * number.
constexpr uint32_t LEAF_MIN = 0x1000000;
constexpr uint32_t TABLE_ENTRIES = 65536;
constexpr uint32_t SUB_TABLES = (TABLE_ENTRIES - 256) / 256;
// what a sub-table entry that no code fills holds: a number no sub-table has
constexpr uint32_t NO_CODE = 0xFFFFFF;
constexpr int LONGEST_CODE = 24;
// Huffman stream header: n (4 bytes), s (1 byte), 2 unused bytes
constexpr uint32_t HUFFMAN_HEADER = 7;
// the lower run digit of the move-to-front stream and of the final
// run-length stream; the higher digit is the next byte value
constexpr uint8_t MTF_DIGIT_LOW = 253;
constexpr uint8_t RLE_DIGIT_LOW = 251;
// a run is counted no further than this: no buffer is that large
constexpr uint64_t RUN_CEILING = uint64_t(1) << 40;
// the most bytes a routine writes, so that every count fits its int result
constexpr uint32_t ROOM_LIMIT = uint32_t(1) << 30;

inline uint32_t Leaf(uint32_t length, uint8_t byte) { return length << 24 | byte; }

// One entry of a stored code table.
struct CodeEntry
{
  uint8_t byte;
  int length;
  uint32_t code;
};

// Bit reader over the stored codes, least significant bit first.
struct bitstring
{
  uint32_t byte;  // position of the current byte
  int bit;        // next bit of it
  const uint8_t *data;
  uint32_t end;   // bytes in data
};

// Takes the next count bits, the first read as bit 0 of value; false when
// the stream ends before them.
bool bits_fare(bitstring &reader, int count, uint32_t &value)
{
  value = 0;
  for (int i = 0; i < count; i++)
  {
    if (reader.byte >= reader.end)
      return false;
    value |= uint32_t(reader.data[reader.byte] >> reader.bit & 1) << i;
    if (++reader.bit == 8)
      reader.bit = 0, reader.byte++;
  }
  return true;
}

// Fills every window of a 256-entry table whose low bits are the code's
// remaining bits (value bits, over width bits) with the leaf.
inline void FillWindows(uint32_t *sub_table, uint32_t value, int width, uint32_t leaf)
{
  for (uint32_t w = value; w < 256; w += uint32_t(1) << width)
    sub_table[w] = leaf;
}

// Starts a new sub-table with every entry unfilled; false when the table
// holds no more.
bool NewSubTable(uint32_t *table, uint32_t &count, uint32_t &number)
{
  if (count == SUB_TABLES)
    return false;
  number = count++;
  std::fill(table + 256 + 256 * number, table + 512 + 256 * number, NO_CODE);
  return true;
}

// Builds the lookup table of the s codes; false when they need more
// sub-tables than it holds. count receives the sub-tables made.
bool pila_fare(uint32_t *table, const CodeEntry *codes, int s, uint32_t &count)
{
  // 1. Every first-level window reads as byte 0 in one bit until a code
  //    fills it.
  std::fill(table, table + 256, Leaf(1, 0));
  for (int i = 0; i < s; i++)
    if (codes[i].length <= 8)
      FillWindows(table, codes[i].code, codes[i].length, Leaf(codes[i].length, codes[i].byte));

  // 2. A second-level table for each first 8 bits that begin a longer
  //    code, numbered in ascending order of those bits.
  bool begins_long[256] = {};
  for (int i = 0; i < s; i++)
    if (codes[i].length > 8)
      begins_long[codes[i].code & 255] = true;
  count = 0;
  uint32_t second[256];
  for (uint32_t v = 0; v < 256; v++)
    if (begins_long[v])
    {
      if (!NewSubTable(table, count, second[v]))
        return false;
      table[v] = second[v];
    }

  // 3. Codes of 9 to 16 bits fill their second-level windows.
  for (int i = 0; i < s; i++)
  {
    const CodeEntry &c = codes[i];
    if (c.length > 8 && c.length <= 16)
      FillWindows(table + 256 + 256 * second[c.code & 255], c.code >> 8, c.length - 8,
                  Leaf(c.length, c.byte));
  }

  // 4. A third-level table for each first 16 bits that begin a code of
  //    more than 16 bits, numbered on in the order of their first 8 bits,
  //    then their second 8 bits.
  uint16_t starts[255];
  int n_starts = 0;
  for (int i = 0; i < s; i++)
    if (codes[i].length > 16)
      starts[n_starts++] = uint16_t((codes[i].code & 255) << 8 | (codes[i].code >> 8 & 255));
  std::sort(starts, starts + n_starts);
  n_starts = int(std::unique(starts, starts + n_starts) - starts);
  uint32_t third[255];
  for (int j = 0; j < n_starts; j++)
  {
    if (!NewSubTable(table, count, third[j]))
      return false;
    table[256 + 256 * second[starts[j] >> 8] + (starts[j] & 255)] = third[j];
  }

  // 5. Codes of 17 to 24 bits fill their third-level windows.
  for (int i = 0; i < s; i++)
  {
    const CodeEntry &c = codes[i];
    if (c.length <= 16)
      continue;
    const uint16_t start = uint16_t((c.code & 255) << 8 | (c.code >> 8 & 255));
    const int j = int(std::lower_bound(starts, starts + n_starts, start) - starts);
    FillWindows(table + 256 + 256 * third[j], c.code >> 16, c.length - 16, Leaf(c.length, c.byte));
  }
  return true;
}

// Decodes n codes of the stream I (lun bytes) from byte `first` on into O;
// false on a window that no code fills or when the codes run past the
// stream.
bool bytes_fare(const uint32_t *table, uint32_t sub_tables, const uint8_t *I, uint32_t first,
                uint32_t lun, uint8_t *O, uint32_t n)
{
  uint32_t buffer = 0;  // the next bits of the stream, the next one in bit 0
  int held = 0;
  uint32_t next = first;
  for (uint32_t i = 0; i < n; i++)
  {
    // at least 24 bits, enough for the longest code; bytes past the stream
    // read as 0 and are accounted for at the end
    while (held < 24)
    {
      buffer |= uint32_t(next < lun ? I[next] : 0) << held;
      next++, held += 8;
    }
    uint32_t entry = table[buffer & 255];
    for (int level = 1; entry < LEAF_MIN; level++)
    {
      if (entry >= sub_tables || level == 3)
        return false;
      entry = table[256 + 256 * entry + (buffer >> 8 * level & 255)];
    }
    O[i] = uint8_t(entry);
    buffer >>= entry >> 24;
    held -= int(entry >> 24);
  }
  const uint64_t bits_used = uint64_t(next - first) * 8 - uint64_t(held);
  return bits_used <= uint64_t(lun - first) * 8;
}

// When c is a run digit of the pair low, low + 1, adds it to the run at
// digit position k (2^k for the lower digit, 2 * 2^k for the higher one) and
// returns true.
inline bool AddRunDigit(uint8_t c, uint8_t low, uint64_t &run, uint32_t &k)
{
  if (c != low && c != low + 1)
    return false;
  const uint64_t weight = uint64_t(c - low + 1);
  run = k < 40 ? std::min(run + (weight << k), RUN_CEILING) : RUN_CEILING;
  k++;
  return true;
}

// Writes run copies of byte to O at written; false when they do not fit.
inline bool WriteRun(uint8_t *O, uint32_t &written, uint32_t room, uint8_t byte, uint64_t run)
{
  if (run > room - written)
    return false;
  // most runs are a byte or two: a call costs more than the stores
  if (run <= 8)
    for (uint64_t i = 0; i < run; i++)
      O[written + i] = byte;
  else
    std::memset(O + written, byte, size_t(run));
  written += uint32_t(run);
  return true;
}

// The Huffman stream of a buffer decoder (lun bytes), then its final
// run-length stage, into out; it must decode to exactly want bytes.
bool DecodeBuffer(const uint8_t *A, uint32_t lun, uint8_t *out, uint32_t want)
{
  uint8_t *runs = static_cast<uint8_t *>(std::malloc(want));
  bool ok = false;
  if (runs)
  {
    const int n = huffman_annul(A, lun, runs, want);
    ok = n >= 0 && rle_annul(runs, uint32_t(n), out, want) == int(want);
  }
  std::free(runs);
  return ok;
}
}  // namespace

int huffman_annul(const uint8_t *I, uint32_t lun, uint8_t *O, uint32_t room)
{
  // 1. The header and the table entries; a code longer than the decoder
  //    reads is refused like every other corrupt stream.
  if (lun < HUFFMAN_HEADER)
    return BLOCK_REFUSED;
  const uint32_t n = ReadLE32(I);
  const int s = I[4];
  if (HUFFMAN_HEADER + 2 * uint32_t(s) > lun)
    return BLOCK_REFUSED;
  CodeEntry codes[255];
  bool bad_length = false;
  for (int i = 0; i < s; i++)
  {
    codes[i].byte = I[HUFFMAN_HEADER + 2 * i];
    codes[i].length = I[HUFFMAN_HEADER + 2 * i + 1];
    bad_length |= codes[i].length == 0 || codes[i].length > LONGEST_CODE;
  }
  if (bad_length || n > std::min(room, ROOM_LIMIT))
    return BLOCK_REFUSED;

  // 2. The codes, then the rest of their last byte is skipped.
  bitstring reader = {HUFFMAN_HEADER + 2 * uint32_t(s), 0, I, lun};
  for (int i = 0; i < s; i++)
    if (!bits_fare(reader, codes[i].length, codes[i].code))
      return BLOCK_REFUSED;
  const uint32_t data = reader.byte + (reader.bit != 0);

  // 3. The lookup table; 4. the data; 5. the table is freed.
  uint32_t *table = static_cast<uint32_t *>(std::malloc(TABLE_ENTRIES * sizeof(uint32_t)));
  uint32_t sub_tables;
  const bool ok = table && pila_fare(table, codes, s, sub_tables) &&
                  bytes_fare(table, sub_tables, I, data, lun, O, n);
  std::free(table);
  return ok ? int(n) : BLOCK_REFUSED;
}

int mtf_annul(const uint8_t *I, uint32_t n, uint8_t *O, uint32_t room)
{
  if (n == 0 || 1 + uint32_t(I[0]) > n)
    return BLOCK_REFUSED;
  const uint32_t list_length = I[0];
  room = std::min(room, ROOM_LIMIT);
  uint8_t list[256];
  std::memcpy(list, I + 1, list_length);
  // digits before the first position code count a run of the initial front
  uint64_t run = 0;
  uint32_t k = 0, written = 0;
  for (uint32_t i = 1 + list_length; i < n; i++)
  {
    const uint8_t c = I[i];
    if (AddRunDigit(c, MTF_DIGIT_LOW, run, k))
      continue;
    if (c >= list_length || !WriteRun(O, written, room, list[0], run))
      return BLOCK_REFUSED;
    const uint8_t moved = list[c];
    std::memmove(list + 1, list, c);
    list[0] = moved;
    run = 1, k = 0;
  }
  // a run with no list has no byte to repeat
  if (run && (list_length == 0 || !WriteRun(O, written, room, list[0], run)))
    return BLOCK_REFUSED;
  return int(written);
}

int bwt_annul(const uint8_t *I, uint32_t n, uint32_t primary, uint8_t *O)
{
  if (primary >= n || n > ROOM_LIMIT)
    return BLOCK_REFUSED;
  uint32_t *T = static_cast<uint32_t *>(std::malloc(size_t(n) * sizeof(uint32_t)));
  uint8_t *F = static_cast<uint8_t *>(std::malloc(n));
  if (T && F)
  {
    // 1. Count each byte value; F is the column sorted ascending, and
    //    start[v] the place of the next v in it.
    uint32_t start[256] = {};
    for (uint32_t i = 0; i < n; i++)
      start[I[i]]++;
    for (uint32_t v = 0, place = 0; v < 256; v++)
    {
      std::memset(F + place, int(v), start[v]);
      const uint32_t count = start[v];
      start[v] = place;
      place += count;
    }
    // 2. The k-th v of F stands for the k-th v of the column.
    for (uint32_t i = 0; i < n; i++)
      T[start[I[i]]++] = i;
    // 3. From the primary index, each row leads to the row of the next byte.
    uint32_t p = primary;
    for (uint32_t i = 0; i < n; i++)
    {
      O[i] = F[p];
      p = T[p];
    }
  }
  const bool ok = T && F;
  std::free(T);
  std::free(F);
  return ok ? int(n) : BLOCK_REFUSED;
}

int rle_annul(const uint8_t *I, uint32_t n, uint8_t *O, uint32_t room)
{
  room = std::min(room, ROOM_LIMIT);
  uint64_t run = 1;
  uint32_t k = 0, written = 0;
  for (uint32_t i = 0; i < n; i++)
  {
    const uint8_t c = I[i];
    if (AddRunDigit(c, RLE_DIGIT_LOW, run, k))
      continue;
    if (!WriteRun(O, written, room, c, run))
      return BLOCK_REFUSED;
    run = 1, k = 0;
  }
  // digits with no byte after them are dropped
  return int(written);
}

int blocco_decompressa(uint8_t *O, const uint8_t *I, uint32_t lun, int TYPE)
{
  if (TYPE != 5 && TYPE != 3)
    return BLOCK_REFUSED;
  uint8_t *B = static_cast<uint8_t *>(std::malloc(BLOCK_BYTES));
  if (!B)
    return BLOCK_REFUSED;
  int b;
  if (TYPE == 5)
  {
    // 1. After the primary index, the Huffman stream into B.
    b = lun < 4 ? BLOCK_REFUSED : huffman_annul(I + 4, lun - 4, B, BLOCK_BYTES);
    // 2. The move-to-front stream into O.
    if (b >= 0)
      b = mtf_annul(B, uint32_t(b), O, BLOCK_BYTES);
    // 3. The inverse Burrows-Wheeler transform back into B.
    if (b >= 0)
      b = bwt_annul(O, uint32_t(b), ReadLE32(I), B);
  }
  else
  {
    // 4. Type 3: the Huffman stream is the run-length stream.
    b = huffman_annul(I, lun, B, BLOCK_BYTES);
  }
  // 5. The final run-length stage into O.
  if (b >= 0)
    b = rle_annul(B, uint32_t(b), O, BLOCK_BYTES);
  // 6.
  std::free(B);
  return b;
}

int dehuffman1(uint8_t *A, uint32_t PRO)
{
  if (PRO < 1024)
    return 0;
  if (PRO > ROOM_LIMIT)
    return BLOCK_REFUSED;
  uint8_t *values = static_cast<uint8_t *>(std::malloc(PRO));
  const bool ok = values && DecodeBuffer(A, PRO, values, PRO);
  if (ok)
    std::memcpy(A, values, PRO);
  std::free(values);
  return ok ? int(PRO) : BLOCK_REFUSED;
}

int dehuffman2(uint8_t *A, uint32_t PRO)
{
  if (PRO <= 256)
    return 0;
  if (PRO > ROOM_LIMIT / 2)
    return BLOCK_REFUSED;
  uint8_t *values = static_cast<uint8_t *>(std::malloc(2 * size_t(PRO)));
  const bool ok = values && DecodeBuffer(A, PRO, values, 2 * PRO);
  if (ok)
    data_ripar(values, A, PRO);
  std::free(values);
  return ok ? int(PRO) : BLOCK_REFUSED;
}

void data_ripar(const uint8_t *I, uint8_t *O, uint32_t n)
{
  for (uint32_t i = 0; i < n; i++)
    O[i] = uint8_t(I[2 * i + 1] * 16 + I[2 * i]);
}
