// Clearing of large tables by several threads: the ranges cover every element once.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures.h"

namespace
{
// counts every visit of an element (the ranges never overlap, so no two
// threads write the same counter; an overlap is also a race the thread
// sanitizer reports)
void CountVisits(void *table, uint64_t begin, uint64_t end)
{
  uint8_t *visits = (uint8_t *)table;
  for (uint64_t i = begin; i < end; i++)
    visits[i]++;
}
}  // namespace

TEST(TableClear, RangesCoverEveryElementExactlyOnce)
{
  // counts below, at and beyond one grain of 4096 elements, not divisible by
  // the grain nor by the threads; thread counts below 1 and above 8 are clamped
  const uint64_t counts[] = {0, 1, 7, 4095, 4096, 4097, 3 * 4096 + 5, 8 * 4096 - 1, 8 * 4096, 100003, 1 << 20};
  const int threads[] = {-1, 0, 1, 2, 3, 5, 7, 8, 9, 64};
  for (uint64_t count : counts)
    for (int t : threads)
    {
      SCOPED_TRACE(::testing::Message() << count << " elements, " << t << " threads");
      std::vector<uint8_t> visits(count + 1, 0);
      visits[count] = 0x5a;  // just beyond the table: never touched
      ForEachRange(visits.data(), count, t, CountVisits);
      uint64_t wrong = 0;
      for (uint64_t i = 0; i < count; i++)
        wrong += visits[i] != 1;
      EXPECT_EQ(wrong, 0u);
      EXPECT_EQ(visits[count], 0x5a);
    }
}

TEST(TableClear, ThreadsGrowWithTheTableWithinBounds)
{
  const uint64_t MB = 1048576;
  EXPECT_EQ(ClearingThreads(0), 1);
  EXPECT_EQ(ClearingThreads(32 * MB), 1);
  EXPECT_EQ(ClearingThreads(127 * MB), 1);
  EXPECT_GE(ClearingThreads(256 * MB), 1);
  EXPECT_LE(ClearingThreads(256 * MB), 4);
  EXPECT_GE(ClearingThreads((uint64_t)1 << 36), ClearingThreads(256 * MB));
  EXPECT_LE(ClearingThreads((uint64_t)1 << 36), 8);
}
