// Exact-value databases of raw blocks (type 1): block z is the 65536 bytes
// at z x 65536 of the data file, read without decompression. The last block
// of a file may be short; its missing tail, and a block wholly past the end,
// read as "not known" (0).
#include <gtest/gtest.h>

#include "frask_files.h"

namespace
{
uint8 RawValue(uint64 position) { return (uint8)(1 + position % 251); }
}  // namespace

TEST(FraskRawBlocks, ShortLastBlock)
{
  // "P": 1806 x 48 = 86688 positions, two blocks
  struct
  {
    uint64 file_bytes;
    std::vector<uint64> known, unknown;
  } cases[] = {
      {86688, {0, 65535, 65536, 86687}, {}},
      {80000, {0, 65535, 65536, 79999}, {80000, 86687}},
      {65536, {0, 65535}, {65536, 86687}},
      {1000, {0, 999}, {1000, 65535, 65536}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.file_bytes);
    FreshLayer();
    TempTree tree;
    WriteEmptyDatabase(tree.root, "P");
    Bytes raw(c.file_bytes);
    for (uint64 i = 0; i < c.file_bytes; i++)
      raw[i] = RawValue(i);
    WriteFile(tree.root + "/COMP.P", raw);
    RegisterFrom(tree.root);
    const int n = FraskTotal_scop("P");
    ASSERT_GE(n, 0);
    FraskTotalBase *tb = &TABLE_TOTAL_BASES[n];
    tb->TYPE = 1;
    // the later block first, then the earlier, then the later again from
    // the cache
    for (int pass = 0; pass < 2; pass++)
    {
      for (auto it = c.known.rbegin(); it != c.known.rend(); ++it)
        EXPECT_EQ(tot_valu(tb, *it), RawValue(*it)) << *it;
      for (uint64 p : c.unknown)
        EXPECT_EQ(tot_valu(tb, p), 0) << p;
    }
  }
}
