// Endgame-database layer under damaged files: thousands of mutations (with a
// fixed seed) of a sound index file, data file and table file are registered
// or loaded and then probed. Each must be refused or read without harm: no
// crash, no sanitizer report, no exit and no endless loop; and a probe of a
// block that the damage left whole reads the value of the sound file.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "frask_files.h"

namespace
{
const int CASES_PER_KIND = 1000;
const uint32_t SEED = 20;

// One to four damages: a flipped bit, a byte set, a 32-bit word set to a
// telling value, the file cut short or grown.
Bytes Mutated(const Bytes &good, std::mt19937 &random)
{
  Bytes b = good;
  const int damages = 1 + (int)(random() % 4);
  for (int d = 0; d < damages; d++)
  {
    const size_t at = b.empty() ? 0 : random() % b.size();
    switch (random() % 6)
    {
    case 0:
      if (!b.empty())
        b[at] ^= (uint8)(1u << (random() % 8));
      break;
    case 1:
      if (!b.empty())
        b[at] = (uint8)random();
      break;
    case 2:
      if (b.size() >= 4)
      {
        static const uint32 WORDS[] = {0, 1, 2, 3, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x40000001, 65536, 1048576};
        const uint32 word = random() % 2 ? WORDS[random() % 10] : (uint32)random();
        const size_t w = (at / 4) * 4 + 4 <= b.size() ? (at / 4) * 4 : b.size() - 4;
        for (int k = 0; k < 4; k++)
          b[w + (size_t)k] = (uint8)(word >> (8 * k));
      }
      break;
    case 3:
      b.resize(at);
      break;
    case 4:
      for (int k = (int)(random() % 64); k >= 0; k--)
        b.push_back((uint8)random());
      break;
    default:
      if (!b.empty())
        b[at] = random() % 2 ? 0 : 0xFF;
      break;
    }
  }
  return b;
}

Bytes ReadAll(const std::string &path)
{
  uint8 *bytes;
  uint64 length;
  if (!FraskReadFile(path.c_str(), &bytes, &length))
    return {};
  Bytes b(bytes, bytes + length);
  free(bytes);
  return b;
}

// A probe position from a random number, boundaries first.
uint64 ProbePosition(uint64 positions, int k, std::mt19937 &random)
{
  if (k == 0)
    return 0;
  if (k == 1)
    return positions - 1;
  return random() % positions;
}

bool SameBytes(const Bytes &a, const Bytes &b, uint64 from, uint64 to)
{
  return a.size() >= to && b.size() >= to && std::equal(a.begin() + (long)from, a.begin() + (long)to, b.begin() + (long)from);
}

uint32 WordAt(const Bytes &b, uint64 at) { return ReadLE32(b.data() + at); }

// Exact-value block b is intact when the index header and the offsets up to
// its end (the earlier ones say where the 32-bit offsets wrap) are those of
// the sound index, and its bytes in the data file those of the sound data.
bool ExactBlockIntact(const Bytes &good_index, const Bytes &good_data, const Bytes &index, const Bytes &data,
                      uint64 b)
{
  const uint64 end_entry = 16 + 4 * (b + 2);
  if (!SameBytes(good_index, index, 0, end_entry))
    return false;
  return SameBytes(good_data, data, WordAt(good_index, 16 + 4 * b), WordAt(good_index, 16 + 4 * (b + 1)));
}

// Table block j is intact when the header, its own index entry and the next
// (the rest of the index is checked to rise, so the search still finds the
// block) and its run data are those of the sound table.
bool TableBlockIntact(const Bytes &good, const Bytes &table, uint64 j)
{
  const uint64 B = WordAt(good, 4) / ReadLE16(good.data() + 12), PR = ReadLE16(good.data() + 12);
  const uint64 entries_end = 16 + 4 * std::min(j + 2, B), run = 16 + 4 * B + PR * j;
  return SameBytes(good, table, 0, 16) && SameBytes(good, table, 16 + 4 * j, entries_end) &&
         SameBytes(good, table, run, run + PR);
}

// The table block that holds position i in the sound table.
uint64 TableBlockOf(const Bytes &good, uint64 i)
{
  const uint64 B = WordAt(good, 4) / ReadLE16(good.data() + 12);
  uint64 j = 0;
  while (j + 1 < B && WordAt(good, 16 + 4 * (j + 1)) / 4 <= i)
    j++;
  return j;
}
}  // namespace

// A damaged file is refused, or read without harm; and wherever the damage
// left a block whole, the probe reads what the sound file reads.
TEST(FraskFuzz, DamagedFilesAreRefusedOrReadWithoutHarm)
{
  FreshLayer();
  TempTree tree;
  const std::string dir = tree.Dir();
  // an exact-value database of the material RR, fifteen blocks of the full
  // decoding chain, in value runs of many lengths
  const uint64 rr_positions = MaterialPositions("RR");
  Bytes values((size_t)rr_positions);
  for (size_t i = 0; i < values.size(); i++)
    values[i] = (uint8)(1 + (i / (1 + i % 61)) % 9);
  WriteExactDatabase(dir, "RR", values);
  const Bytes good_index = ReadAll(dir + "/iCOMP.RR"), good_data = ReadAll(dir + "/COMP.RR");
  ASSERT_EQ(MaterialBlocks("RR"), 15u);
  // a win/draw/loss table of the material R in many small blocks
  const uint64 r_positions = MaterialPositions("R");
  std::vector<uint8> codes((size_t)r_positions);
  for (size_t i = 0; i < codes.size(); i++)
    codes[i] = (uint8)(1 + (i / 37 + i / 5) % 3);
  const uint8 w[4] = {0, TRIPLE_WIN, TRIPLE_DRAW, TRIPLE_LOSS};
  const Bytes good_table = TripleFile(codes, w, 64);
  ASSERT_FALSE(good_index.empty());
  ASSERT_FALSE(good_data.empty());
  ASSERT_GT(WordAt(good_table, 4) / 64, 100u);

  std::mt19937 random(SEED);
  int registered = 0, loaded = 0, intact_exact = 0, intact_table = 0;
  for (int n = 0; n < 3 * CASES_PER_KIND; n++)
  {
    const int kind = n % 3;  // 0 index, 1 data, 2 table
    SCOPED_TRACE("case " + std::to_string(n));
    if (kind < 2)
    {
      const Bytes index = kind == 0 ? Mutated(good_index, random) : good_index;
      const Bytes data = kind == 1 ? Mutated(good_data, random) : good_data;
      WriteFile(dir + "/iCOMP.RR", index);
      WriteFile(dir + "/COMP.RR", data);
      // nothing registered and an empty cache, as after the start-up
      FraskTotal_release();
      NUM_TOTAL_BASES = 0;
      memset(TotalBaseTable, 0xff, sizeof TotalBaseTable);
      TOT_INDICI = 0;
      int ok = 0;
      Printed([&] {
        SetTotalBaseCache(1);
        ok = FraskTotal_registro("RR", dir.c_str());
      });
      if (!ok)
        continue;
      registered++;
      FraskTotalBase *tb = &TABLE_TOTAL_BASES[0];
      for (int k : {n / 3 % 2, 2})  // a boundary, then anywhere (each block read costs a decoding)
      {
        const uint64 position = ProbePosition(rr_positions, k, random);
        const int v = tot_valu(tb, position);
        if (ExactBlockIntact(good_index, good_data, index, data, position >> 16))
        {
          intact_exact++;
          ASSERT_EQ(v, values[(size_t)position]) << position;
        }
      }
    }
    else
    {
      const Bytes table = Mutated(good_table, random);
      WriteFile(dir + "/TRIPLE.R", table);
      Printed([&] {
        CleanupTriple();
        load_triple("R", dir.c_str());
      });
      const FraskTripleBase *t = cog_triple("R");
      if (!t)
        continue;
      loaded++;
      for (int k = 0; k < 40; k++)
      {
        const uint64 i = ProbePosition(r_positions, k, random);
        const int code = FraskTriple_valu(t, (int)i);
        if (TableBlockIntact(good_table, table, TableBlockOf(good_table, i)))
        {
          intact_table++;
          ASSERT_EQ(code, codes[(size_t)i]) << i;
        }
      }
    }
  }
  // the damages leave enough files whole for the probes to have run, and
  // enough blocks whole for the values to have been compared
  EXPECT_GT(registered, CASES_PER_KIND / 20);
  EXPECT_GT(loaded, CASES_PER_KIND / 20);
  EXPECT_GT(intact_exact, CASES_PER_KIND);
  EXPECT_GT(intact_table, CASES_PER_KIND);
  Printed([] {
    CleanupTriple();
    total_iniz();
  });
}
