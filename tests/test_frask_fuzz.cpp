// Endgame-database layer under damaged files: thousands of mutations (with a
// fixed seed) of a sound index file, data file and table file are registered
// or loaded and then probed. Each must be refused or read without harm: no
// crash, no sanitizer report, no exit and no endless loop; a value read is
// always one the format can hold.
#include <gtest/gtest.h>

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
}  // namespace

TEST(FraskFuzz, DamagedFilesAreRefusedOrReadWithoutHarm)
{
  FreshLayer();
  TempTree tree;
  const std::string dir = tree.Dir();
  // an exact-value database of the material Q, one block of the full
  // decoding chain, in value runs of many lengths
  const uint64 q_positions = MaterialPositions("Q");
  Bytes values((size_t)q_positions);
  for (size_t i = 0; i < values.size(); i++)
    values[i] = (uint8)(1 + (i / (1 + i % 61)) % 9);
  WriteExactDatabase(dir, "Q", values);
  const Bytes good_index = ReadAll(dir + "/iCOMP.Q"), good_data = ReadAll(dir + "/COMP.Q");
  // a win/draw/loss table of the material R in many small blocks
  const uint64 r_positions = MaterialPositions("R");
  std::vector<uint8> codes((size_t)r_positions);
  for (size_t i = 0; i < codes.size(); i++)
    codes[i] = (uint8)(1 + (i / 37 + i / 5) % 3);
  const uint8 w[4] = {0, TRIPLE_WIN, TRIPLE_DRAW, TRIPLE_LOSS};
  const Bytes good_table = TripleFile(codes, w, 64);
  ASSERT_FALSE(good_index.empty());
  ASSERT_FALSE(good_data.empty());

  std::mt19937 random(SEED);
  int registered = 0, loaded = 0;
  for (int n = 0; n < 3 * CASES_PER_KIND; n++)
  {
    const int kind = n % 3;  // 0 index, 1 data, 2 table
    SCOPED_TRACE("case " + std::to_string(n));
    if (kind < 2)
    {
      WriteFile(dir + "/iCOMP.Q", kind == 0 ? Mutated(good_index, random) : good_index);
      WriteFile(dir + "/COMP.Q", kind == 1 ? Mutated(good_data, random) : good_data);
      // nothing registered and an empty cache, as after the start-up
      FraskTotal_release();
      NUM_TOTAL_BASES = 0;
      memset(TotalBaseTable, 0xff, sizeof TotalBaseTable);
      TOT_INDICI = 0;
      int ok = 0;
      Printed([&] {
        SetTotalBaseCache(1);
        ok = FraskTotal_registro("Q", dir.c_str());
      });
      if (!ok)
        continue;
      registered++;
      FraskTotalBase *tb = &TABLE_TOTAL_BASES[0];
      for (int k = 0; k < 6; k++)
      {
        const uint64 position = ProbePosition(tb->pro, k, random);
        const int v = tot_valu(tb, position);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 255);
      }
    }
    else
    {
      WriteFile(dir + "/TRIPLE.R", Mutated(good_table, random));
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
        const int code = FraskTriple_valu(t, (int)ProbePosition(r_positions, k, random));
        ASSERT_GE(code, 0);
        ASSERT_LE(code, TRIPLE_LOSS);
      }
    }
  }
  // the damages leave enough files whole for the probes to have run
  EXPECT_GT(registered, CASES_PER_KIND / 20);
  EXPECT_GT(loaded, CASES_PER_KIND / 20);
  Printed([] {
    CleanupTriple();
    total_iniz();
  });
}
