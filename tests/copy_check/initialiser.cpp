// A table filled before `main` runs: its code would run on every processor.
#include <cstdlib>
static int seed = std::rand();
extern "C" __attribute__((visibility("default"))) int TalvornFastMain() { return seed; }
