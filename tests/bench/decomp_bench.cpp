// Decode speed of database blocks: blocks of a few value distributions,
// made by the test encoder, each decoded many times.
// Build and run: cmake --build build --target talvorn_decomp_bench &&
// ./build/talvorn_decomp_bench
#include <chrono>
#include <cstdio>
#include <random>

#include "Frask_decomp.h"
#include "block_encoder.h"

namespace
{
// mostly small values with rare large ones, in runs of 1 to 8
Bytes SkewedRuns(uint32_t seed)
{
  std::mt19937 rng(seed);
  Bytes v;
  while (v.size() < BLOCK_BYTES)
  {
    const uint8_t b = uint8_t(__builtin_ctz(rng() | 0x80000000u) * 7);
    v.insert(v.end(), std::min<size_t>(1 + rng() % 8, BLOCK_BYTES - v.size()), b);
  }
  return v;
}

void Measure(const char *name, const Bytes &values, int type, int rounds)
{
  const Bytes block = EncodeBlock(values, type);
  Bytes out(BLOCK_BYTES);
  const auto start = std::chrono::steady_clock::now();
  long long bytes = 0;
  for (int i = 0; i < rounds; i++)
    bytes += blocco_decompressa(out.data(), block.data(), uint32_t(block.size()), type);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-22s type %d: %6zu compressed bytes, %8.1f us a block, %7.1f MB/s\n", name, type,
              block.size(), 1e6 * seconds / rounds, bytes / seconds / 1e6);
}
}  // namespace

int main()
{
  const Bytes skewed = SkewedRuns(1);
  std::mt19937 rng(2);
  Bytes long_runs;
  while (long_runs.size() < BLOCK_BYTES)
    long_runs.insert(long_runs.end(), std::min<size_t>(1 + rng() % 2000, BLOCK_BYTES - long_runs.size()),
                     uint8_t(rng() % 251));
  for (int type : {5, 3})
  {
    Measure("skewed values in runs", skewed, type, 2000);
    Measure("long runs", long_runs, type, 2000);
  }
}
