// Block decompression: random blocks round-tripped through the test encoder,
// the run digits, long codes and the limits of the lookup table, and corrupt
// blocks, which must be refused without a read or write outside a buffer.
// Every decode works on heap copies of exactly the given size, so that the
// sanitizer build sees any stray access.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "Frask_decomp.h"
#include "block_encoder.h"

namespace
{
struct Decoded
{
  int result;
  Bytes out;  // the bytes written, when not refused
};

Decoded DecodeBlock(const Bytes &block, int type)
{
  Bytes in(block), out(BLOCK_BYTES);
  const int result = blocco_decompressa(out.data(), in.data(), uint32_t(in.size()), type);
  out.resize(result < 0 ? 0 : size_t(result));
  return {result, out};
}

// A stage routine (mtf_annul, rle_annul) on an exact-size copy of I.
Decoded RunStage(int (*stage)(const uint8_t *, uint32_t, uint8_t *, uint32_t), const Bytes &I,
                 uint32_t room)
{
  Bytes in(I), out(room);
  const int result = stage(in.data(), uint32_t(in.size()), out.data(), room);
  out.resize(result < 0 ? 0 : size_t(result));
  return {result, out};
}

Bytes Repeat(uint8_t byte, size_t count) { return Bytes(count, byte); }

Bytes Concat(Bytes a, const Bytes &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- round trips ----------------------------------------------------------

struct Distribution
{
  const char *name;
  size_t size;
  std::function<Bytes(std::mt19937 &, size_t)> make;
  // Incompressible values do not fit a type-5 block: their move-to-front
  // stream (the list, then a code for nearly every byte) outgrows the block
  // buffer, so the block is refused.
  bool fits_type5 = true;
};

Bytes Uniform(std::mt19937 &rng, size_t n)
{
  Bytes v(n);
  for (uint8_t &b : v)
    b = uint8_t(rng() % 251);
  return v;
}

// half the values 0, a quarter 1, ...: long codes for the rare ones
Bytes Skewed(std::mt19937 &rng, size_t n)
{
  Bytes v(n);
  for (uint8_t &b : v)
    b = uint8_t(__builtin_ctz(rng() | 0x80000000u) * 7);
  return v;
}

// runs of 1 to `longest` equal values
Bytes Runs(std::mt19937 &rng, size_t n, uint32_t values, uint32_t longest)
{
  Bytes v;
  while (v.size() < n)
  {
    const uint8_t b = uint8_t(rng() % values);
    v.insert(v.end(), std::min<size_t>(1 + rng() % longest, n - v.size()), b);
  }
  return v;
}

const Distribution DISTRIBUTIONS[] = {
    {"uniform", BLOCK_BYTES, Uniform, false},
    {"skewed", BLOCK_BYTES, Skewed},
    {"long runs", BLOCK_BYTES, [](std::mt19937 &r, size_t n) { return Runs(r, n, 251, 5000); }},
    {"short runs of four values", BLOCK_BYTES,
     [](std::mt19937 &r, size_t n) { return Runs(r, n, 4, 3); }},
    {"one byte 0", BLOCK_BYTES, [](std::mt19937 &, size_t n) { return Repeat(0, n); }},
    {"one byte 250", BLOCK_BYTES, [](std::mt19937 &, size_t n) { return Repeat(250, n); }},
    {"the short last block of a file", 12345, Uniform},
};

TEST(BlockDecompression, RandomBlocksRoundTrip)
{
  for (const Distribution &d : DISTRIBUTIONS)
    for (uint32_t seed : {1u, 2u, 3u})
      for (int type : {5, 3})
      {
        std::mt19937 rng(seed);
        const Bytes values = d.make(rng, d.size);
        const Decoded got = DecodeBlock(EncodeBlock(values, type), type);
        const bool fits = type == 3 || d.fits_type5;
        EXPECT_EQ(got.result, fits ? int(d.size) : BLOCK_REFUSED)
            << d.name << " seed " << seed << " type " << type;
        EXPECT_TRUE(!fits || got.out == values) << d.name << " seed " << seed << " type " << type;
      }
}

// ---- the run digits ---------------------------------------------------------

TEST(BlockDecompression, RunDigits)
{
  struct Case
  {
    const char *what;
    bool final_stage;  // rle_annul, else mtf_annul
    Bytes in, out;
  };
  const Case cases[] = {
      {"253 254 before the first position: five of the initial front", false,
       {2, 7, 9, 253, 254}, Repeat(7, 5)},
      {"a position code is one byte plus the run of the digits after it", false,
       {2, 7, 9, 253, 254, 1, 253}, Concat(Repeat(7, 5), Repeat(9, 2))},
      {"positions move their byte to the front", false,
       {3, 7, 8, 9, 2, 2, 0, 1}, {9, 8, 8, 9}},
      {"no digits: one byte per position code", false, {2, 7, 9, 1}, {9}},
      {"251 252 7: six bytes 7", true, {251, 252, 7}, Repeat(7, 6)},
      {"a byte with no digits before it is one byte", true, {7}, {7}},
      {"252 252 3: seven bytes 3", true, {252, 252, 3}, Repeat(3, 7)},
      {"digits at the end are dropped", true, {7, 251, 252}, {7}},
  };
  for (const Case &c : cases)
  {
    const Decoded got = RunStage(c.final_stage ? rle_annul : mtf_annul, c.in, BLOCK_BYTES);
    EXPECT_EQ(got.result, int(c.out.size())) << c.what;
    EXPECT_TRUE(got.out == c.out) << c.what;
  }
}

// ---- the Huffman stream -------------------------------------------------------

TEST(HuffmanStream, NoTableDecodesEveryByteAsZeroInOneBit)
{
  const Bytes header = HuffmanHeader({}, 10);
  Bytes out(10, 0xAA);
  const Bytes two = Concat(header, {0xFF, 0xFF});
  EXPECT_EQ(huffman_annul(two.data(), uint32_t(two.size()), out.data(), 10), 10);
  EXPECT_TRUE(out == Repeat(0, 10));
  // ten bits do not fit in one byte of data
  const Bytes one = Concat(header, {0xFF});
  EXPECT_EQ(huffman_annul(one.data(), uint32_t(one.size()), out.data(), 10), BLOCK_REFUSED);
}

// Codes of 1, 8, 12, 17 and 24 bits; the three long ones share their first
// 8 bits and the two longest their first 16, so that the 24-bit code goes
// through the first-level table and two sub-tables.
const uint32_t SHARED = 0x5A3 << 1 | 1;  // 12 bits, bit 0 set
const std::vector<HuffmanCode> LONG_CODES = {
    {'a', 1, 0},
    {'b', 8, 0x17},
    {'c', 12, SHARED ^ 0x100},
    {'d', 17, SHARED | 0x7 << 12},
    {'e', 24, SHARED | 0x7 << 12 | 1 << 16 | 0x53u << 17},
};

TEST(HuffmanStream, TwentyFourBitCodeThroughThreeLookups)
{
  const Bytes data = {'e', 'a', 'd', 'e', 'e', 'c', 'b', 'a', 'e', 'd', 'b', 'e'};
  const Bytes stream = HuffmanStream(LONG_CODES, data);
  Bytes out(data.size());
  EXPECT_EQ(huffman_annul(stream.data(), uint32_t(stream.size()), out.data(), uint32_t(out.size())),
            int(data.size()));
  EXPECT_TRUE(out == data);
}

// A damaged database must never end the engine: a code longer than the
// decoder reads is refused like any other corrupt stream, quietly, and so is
// the block that holds it.
TEST(HuffmanStream, CodeLongerThan24BitsIsRefused)
{
  const Bytes stream = HuffmanStream({{'a', 1, 0}, {'b', 25, 1}, {'c', 2, 3}}, {'a', 'b'});
  Bytes out(2), block(BLOCK_BYTES), type3 = stream;
  testing::internal::CaptureStdout();
  EXPECT_EQ(huffman_annul(stream.data(), uint32_t(stream.size()), out.data(), 2), BLOCK_REFUSED);
  EXPECT_EQ(blocco_decompressa(block.data(), type3.data(), uint32_t(type3.size()), 3), BLOCK_REFUSED);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// long_codes codes of 24 bits and short_codes of 12 bits, each with first 8
// bits of its own; a 24-bit code needs two sub-tables, a 12-bit one one.
std::vector<HuffmanCode> DistinctFirstBytes(int long_codes, int short_codes)
{
  std::vector<HuffmanCode> table;
  for (int i = 0; i < long_codes + short_codes; i++)
  {
    const bool is_long = i < long_codes;
    table.push_back({uint8_t(i), is_long ? 24 : 12, uint32_t(i) | (is_long ? 0xC0FF00u : 0x500u)});
  }
  return table;
}

TEST(HuffmanStream, SubTablesUpToTheTableSize)
{
  struct Case
  {
    int long_codes, short_codes;  // sub-tables: 2 * long + short
    bool fits;
  };
  const Case cases[] = {{127, 1, true}, {127, 2, false}, {128, 0, false}, {255, 0, false}};
  for (const Case &c : cases)
  {
    const std::vector<HuffmanCode> table = DistinctFirstBytes(c.long_codes, c.short_codes);
    Bytes data;
    for (const HuffmanCode &code : table)
      data.push_back(code.byte);
    std::reverse(data.begin(), data.end());
    const Bytes stream = HuffmanStream(table, data);
    Bytes out(data.size());
    const int got = huffman_annul(stream.data(), uint32_t(stream.size()), out.data(),
                                  uint32_t(out.size()));
    const int sub_tables = 2 * c.long_codes + c.short_codes;
    EXPECT_EQ(got, c.fits ? int(data.size()) : BLOCK_REFUSED) << sub_tables << " sub-tables";
    if (c.fits)
    {
      EXPECT_TRUE(out == data);
    }
  }
}

// ---- corrupt blocks -------------------------------------------------------------

Bytes Patched(Bytes block, size_t at, uint32_t value)
{
  for (int i = 0; i < 4; i++)
    block[at + i] = uint8_t(value >> 8 * i);
  return block;
}

Bytes Truncated(Bytes block, size_t drop)
{
  block.resize(block.size() - drop);
  return block;
}

Bytes WithDigits(Bytes head, uint32_t run, uint8_t low, Bytes tail = {})
{
  RunDigits(run, low, head);
  return Concat(head, tail);
}

struct Corrupt
{
  const char *what;
  Bytes block;
  int type;
  int expected;  // BLOCK_REFUSED, or the size of a block that just fits
};

std::vector<Corrupt> CorruptBlocks()
{
  std::mt19937 rng(7);
  const Bytes values = Skewed(rng, BLOCK_BYTES);
  const Bytes block5 = EncodeBlock(values, 5), block3 = EncodeBlock(values, 3);
  const uint32_t runs = uint32_t(RunLengthEncode(values).size());
  const size_t codes_start = 7 + 2 * size_t(block3[4]);
  const int R = BLOCK_REFUSED, FULL = int(BLOCK_BYTES);
  // a first-level window that begins the 12-bit code, then bits that end
  // no code
  const Bytes unfilled =
      Concat(HuffmanHeader({{'a', 1, 0}, {'b', 12, 0x001}}, 1), {0x01, 0xFF});
  return {
      {"the intact block (type 5)", block5, 5, FULL},
      {"the intact block (type 3)", block3, 3, FULL},
      {"decoded length one past the buffer (type 5)", Patched(block5, 4, BLOCK_BYTES + 1), 5, R},
      {"decoded length one past the buffer (type 3)", Patched(block3, 0, BLOCK_BYTES + 1), 3, R},
      {"decoded length far past the buffer", Patched(block3, 0, 0xFFFFFFFF), 3, R},
      {"a code length of 0", HuffmanStream({{'b', 0, 0}, {'a', 1, 0}, {'c', 1, 1}}, {'a', 'c'}), 3,
       R},
      {"more sub-tables than the table holds", HuffmanStream(DistinctFirstBytes(255, 0), {0}), 3,
       R},
      {"a window that no code fills", unfilled, 3, R},
      {"move-to-front list longer than the stream", Type5FromMoveToFront(0, {5, 1, 2}), 5, R},
      {"move-to-front position past the list", Type5FromMoveToFront(0, {2, 7, 9, 2}), 5, R},
      {"move-to-front position 255 past a full list",
       Type5FromMoveToFront(0, Concat(Concat({255}, Repeat(9, 255)), {255})), 5, R},
      {"move-to-front run with an empty list", Type5FromMoveToFront(0, {0, 253}), 5, R},
      {"move-to-front runs that fill the block", Type5FromMoveToFront(0, WithDigits({1, 7}, FULL, 253)),
       5, FULL},
      {"move-to-front runs one past the block", Type5FromMoveToFront(0, WithDigits({1, 7}, FULL + 1, 253)),
       5, R},
      {"move-to-front digits far past any buffer",
       Type5FromMoveToFront(0, Concat({1, 7}, Repeat(254, 60))), 5, R},
      {"move-to-front digits past a 64-bit count",
       Type5FromMoveToFront(0, Concat(Concat({1, 7}, Repeat(253, 65)), {0})), 5, R},
      {"primary index at the end of the block", Patched(block5, 0, runs), 5, R},
      {"primary index far past the block", Patched(block5, 0, 0xFFFFFFFF), 5, R},
      {"final runs that fill the block", BlockFromRuns(WithDigits({}, FULL - 1, 251, {7}), 3), 3,
       FULL},
      {"final runs one past the block", BlockFromRuns(WithDigits({}, FULL, 251, {7}), 3), 3, R},
      {"final runs one past the block (type 5)", BlockFromRuns(WithDigits({4}, FULL - 1, 251, {7}), 5), 5, R},
      {"final digits far past any buffer", BlockFromRuns(Concat(Repeat(252, 60), {7}), 3), 3, R},
      {"final digits past a 64-bit count", BlockFromRuns(Concat(Repeat(251, 65), {7}), 3), 3, R},
      {"block one byte short (type 5)", Truncated(block5, 1), 5, R},
      {"block one byte short (type 3)", Truncated(block3, 1), 3, R},
      {"block cut inside its table entries", Bytes(block3.begin(), block3.begin() + 20), 3, R},
      {"block cut inside its codes", Bytes(block3.begin(), block3.begin() + codes_start + 3), 3, R},
      {"block cut inside its header", Bytes(block3.begin(), block3.begin() + 6), 3, R},
      {"block of only a primary index", Bytes(block5.begin(), block5.begin() + 4), 5, R},
      {"empty block", {}, 5, R},
      {"raw block type", block3, 1, R},
      {"unknown block type", block3, 4, R},
  };
}

TEST(BlockDecompression, CorruptBlocksAreRefused)
{
  for (const Corrupt &c : CorruptBlocks())
    EXPECT_EQ(DecodeBlock(c.block, c.type).result, c.expected) << c.what;
}

// The stages on their own, each given exactly the stream it reads.
TEST(BlockDecompression, CorruptStagesAreRefused)
{
  EXPECT_EQ(RunStage(mtf_annul, {5, 1, 2}, BLOCK_BYTES).result, BLOCK_REFUSED)
      << "list longer than the stream";
  EXPECT_EQ(RunStage(mtf_annul, {}, BLOCK_BYTES).result, BLOCK_REFUSED) << "no list length";
  EXPECT_EQ(RunStage(mtf_annul, {1, 7, 254}, 2).result, 2) << "a run that fills the room";
  EXPECT_EQ(RunStage(mtf_annul, {1, 7, 253, 253}, 2).result, BLOCK_REFUSED) << "one past the room";
  EXPECT_EQ(RunStage(rle_annul, {251, 7, 8}, 2).result, BLOCK_REFUSED) << "one past the room";
  const Bytes column = {3, 1, 2};
  Bytes out(3);
  EXPECT_EQ(bwt_annul(column.data(), 3, 2, out.data()), 3);
  EXPECT_EQ(bwt_annul(column.data(), 3, 3, out.data()), BLOCK_REFUSED) << "primary index past the column";
  EXPECT_EQ(bwt_annul(column.data(), 0, 0, out.data()), BLOCK_REFUSED) << "empty column";
}

// ---- buffer decoders and the nibble packer ------------------------------------

TEST(BufferDecoders, DecodeInPlace)
{
  // dehuffman1: the run-length stage's output over the stream
  std::mt19937 rng(5);
  const Bytes values = Runs(rng, 1500, 20, 40);
  Bytes A = HuffmanEncode(RunLengthEncode(values));
  ASSERT_LE(A.size(), values.size());
  A.resize(values.size(), 0);
  EXPECT_EQ(dehuffman1(A.data(), uint32_t(A.size())), int(values.size()));
  EXPECT_TRUE(A == values);

  // dehuffman2: 2 * PRO values of 4 bits packed two to a byte
  const Bytes nibbles = Runs(rng, 1200, 16, 30);
  Bytes B = HuffmanEncode(RunLengthEncode(nibbles));
  ASSERT_LE(B.size(), nibbles.size() / 2);
  B.resize(nibbles.size() / 2, 0);
  EXPECT_EQ(dehuffman2(B.data(), uint32_t(B.size())), int(B.size()));
  for (size_t j = 0; j < B.size(); j++)
    ASSERT_EQ(B[j], nibbles[2 * j + 1] * 16 + nibbles[2 * j]) << j;
}

TEST(BufferDecoders, SmallOrMismatchedBuffersAreLeftAlone)
{
  // below the sizes they work on, both leave the buffer as it is
  const Bytes small = HuffmanEncode(RunLengthEncode(Repeat(3, 256)));
  Bytes A = small;
  A.resize(1023, 0);
  const Bytes before = A;
  EXPECT_EQ(dehuffman1(A.data(), 1023), 0);
  EXPECT_EQ(dehuffman2(A.data(), 256), 0);
  EXPECT_TRUE(A == before);
  // a stream that decodes to fewer bytes than the buffer holds is refused
  Bytes B = HuffmanEncode(RunLengthEncode(Repeat(3, 1023)));
  B.resize(1024, 0);
  const Bytes unchanged = B;
  EXPECT_EQ(dehuffman1(B.data(), 1024), BLOCK_REFUSED);
  EXPECT_EQ(dehuffman2(B.data(), 1024), BLOCK_REFUSED);
  EXPECT_TRUE(B == unchanged);
}

TEST(BufferDecoders, NibblePacker)
{
  const uint8_t values[] = {3, 10, 15, 0, 0, 15};
  uint8_t packed[3];
  data_ripar(values, packed, 3);
  EXPECT_EQ(packed[0], 0xA3);
  EXPECT_EQ(packed[1], 0x0F);
  EXPECT_EQ(packed[2], 0xF0);
}
}  // namespace
