// Clearing of large tables by several threads at once.
#pragma once

#include <cstdint>

// work(table, begin, end) fills the elements begin to end - 1 of a table.
typedef void (*RangeWork)(void *table, uint64_t begin, uint64_t end);

// Calls work on consecutive ranges that together cover the elements 0 to
// count - 1 of table exactly once, each range on its own thread (the calling
// thread takes the first), and returns when every range is done. A range
// whose thread cannot be started is done on the calling thread.
void ForEachRange(void *table, uint64_t count, int threads, RangeWork work);

// The threads that clear a table of this many bytes: one per 64 MB, no more
// than the processors online and never more than 8.
int ClearingThreads(uint64_t bytes);
