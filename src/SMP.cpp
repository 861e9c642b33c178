#include "Quindalor.h"

// idle threads ready to help at a split point; none until the pool exists
std::atomic<int> SMP_FREE(0);

void rp_init() {}  // stand-in until the thread pool is built
