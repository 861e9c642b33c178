// Clearing of large tables by several threads at once.
//
// A new table's memory is only reserved: the first write to each page makes
// the system supply it, and that, not the writing itself, is most of the time
// a large table takes to clear (16 GB: many seconds on one thread). Several
// threads take the pages in parallel. The threads live only for the clearing
// and are joined before it returns, so no search ever runs beside them and
// the tables need no care beyond what their readers already take.
#include "table_clear.h"

#include <pthread.h>
#include <unistd.h>

namespace
{
constexpr int MAX_THREADS = 8;
constexpr uint64_t BYTES_PER_THREAD = (uint64_t)64 << 20;
// Ranges begin at multiples of this many elements (64 KB of 16-byte
// entries), so that two threads meet at most on one cache line.
constexpr uint64_t GRAIN = 4096;
// A filling loop needs little stack; a small one keeps the address space
// free for the table itself (the 32-bit build has little of it).
constexpr size_t STACK_BYTES = 256 * 1024;

struct Range
{
  void *table;
  uint64_t begin, end;
  RangeWork work;
};

void *RunRange(void *arg)
{
  const Range *r = (const Range *)arg;
  r->work(r->table, r->begin, r->end);
  return nullptr;
}
}  // namespace

void ForEachRange(void *table, uint64_t count, int threads, RangeWork work)
{
  if (threads < 1)
    threads = 1;
  if (threads > MAX_THREADS)
    threads = MAX_THREADS;
  // range t covers the grains units * t / threads to units * (t + 1) / threads
  const uint64_t units = (count + GRAIN - 1) / GRAIN;
  Range range[MAX_THREADS];
  for (int t = 0; t < threads; t++)
  {
    const uint64_t b = units * (uint64_t)t / (uint64_t)threads * GRAIN;
    const uint64_t e = units * (uint64_t)(t + 1) / (uint64_t)threads * GRAIN;
    range[t] = {table, b < count ? b : count, e < count ? e : count, work};
  }

  pthread_attr_t attr;
  const bool have_attr = pthread_attr_init(&attr) == 0;
  if (have_attr)
    pthread_attr_setstacksize(&attr, STACK_BYTES);
  pthread_t id[MAX_THREADS];
  bool started[MAX_THREADS] = {};
  for (int t = 1; t < threads; t++)
    if (range[t].begin < range[t].end)
      started[t] = pthread_create(&id[t], have_attr ? &attr : nullptr, RunRange, &range[t]) == 0;
  if (have_attr)
    pthread_attr_destroy(&attr);

  RunRange(&range[0]);
  for (int t = 1; t < threads; t++)
    if (started[t])
      pthread_join(id[t], nullptr);
    else if (range[t].begin < range[t].end)
      RunRange(&range[t]);
}

int ClearingThreads(uint64_t bytes)
{
  uint64_t threads = bytes / BYTES_PER_THREAD;
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (online > 0 && threads > (uint64_t)online)
    threads = (uint64_t)online;
  if (threads > MAX_THREADS)
    threads = MAX_THREADS;
  return threads < 1 ? 1 : (int)threads;
}
