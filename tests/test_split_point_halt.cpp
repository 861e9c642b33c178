// A split point whose copies are stopped one after another: a copy that
// leaves stopped may drop the move it was searching, so the last copy to
// leave, even one that was never stopped, must not store the split point's
// result as if every move had been searched.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "search_fixture.h"
#include "search_root.h"

namespace
{
// The start position with White to move, a cut-node split 20 above its
// static value: deep enough that the copies' moves take a while (tens of
// milliseconds in all), and no White move reaches the bound there, so
// every copy searches its moves to the end unless it is stopped.
const char *START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int ABOVE = 20, DEPTH = 34;

// Whether the table holds an upper bound of the split depth for the key.
bool UpperBoundStored(uint64_t key)
{
  const typeHash *b = HashBucket(key);
  for (int i = 0; i < 4; i++)
    if (b[i].hash == (uint32_t)(key >> 32) && b[i].DepthUpper == DEPTH)
      return true;
  return false;
}

class SplitPointHalt : public SearchFixture
{
protected:
  void TearDown() override
  {
    TITANIC_MODE = 0;
    CPUS_SIZE = 1;
    // the pool's counters start from 0 for whatever runs next
    for (int t = 0; t < MAX_CPUS; t++)
      for (int i = 0; i < RP_PER_CPU; i++)
        ROOT_POSITION[t][i].nodes.store(0);
    SearchFixture::TearDown();
  }
};

// One cut-node split of the start position on two threads: the worker's
// copy is stopped as soon as it has made a move, and the splitting thread's
// copy goes on searching after the worker's has left, so it leaves last.
// False when the run did not come out in that order (the threads decide),
// when the worker's copy left without being stopped (on a busy machine the
// stopping thread may come too late, after the copy ran out of moves), or
// when a move reached the bound after all.
bool SplitWithWorkerStopped(uint64_t *key)
{
  Root(START);
  TITANIC_MODE = 1;
  CPUS_SIZE = 2;
  vesk_init_smp();
  typePOS *ROOT = &ROOT_POSITION[0][0];
  typePOS *worker_copy = &ROOT_POSITION[1][0], *own_copy = &ROOT_POSITION[0][1];
  *key = ROOT->DYN->HASH;
  const int beta = ROOT->DYN->Value + ABOVE;

  typeNEXT picker;
  std::memset(&picker, 0, sizeof picker);
  picker.phase = TRANS;
  picker.TARGET = ROOT->bitboard[bEnumOcc];

  std::atomic<bool> split_over(false);
  bool in_order = false;
  std::thread stopper([&] {
    while (!split_over.load() && worker_copy->nodes.load() == 0)
      std::this_thread::yield();
    if (split_over.load())
      return;
    worker_copy->stop.store(1);
    // the worker's copy is finished once the splitting record counts one
    while (!split_over.load() && ROOT->child_count.load() > 1)
      std::this_thread::yield();
    const uint64_t seen = own_copy->nodes.load();
    if (split_over.load() || ROOT->child_count.load() != 1)
      return;
    while (!split_over.load() && own_copy->nodes.load() == seen)
      std::this_thread::yield();
    in_order = own_copy->nodes.load() != seen;
  });
  int v = 0;
  const int split = VESK_SPLIT(ROOT, &picker, DEPTH, beta, beta, SPLIT_CUT, &v);
  split_over.store(true);
  stopper.join();
  // the split point's own record of a copy that left stopped
  const bool worker_stopped = split == 1 && own_copy->SplitPoint->halted;
  vesk_end_smp();
  EXPECT_EQ(split, 1);
  return in_order && worker_stopped && v < beta;  // (a cutoff stores no upper bound)
}
}  // namespace

TEST_F(SplitPointHalt, LastCopyStoresNothingAfterAStoppedOne)
{
  // the order is up to the threads: a run counts only when it came out so
  int runs = 0;
  for (int attempt = 0; attempt < 200 && runs < 3; attempt++)
  {
    uint64_t key;
    if (!SplitWithWorkerStopped(&key))
      continue;
    runs++;
    EXPECT_FALSE(UpperBoundStored(key)) << "attempt " << attempt;
  }
  EXPECT_GT(runs, 0) << "the worker's copy never left first";
}
