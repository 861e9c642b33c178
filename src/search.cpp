#include "Quindalor.h"

uint64_t START_CLOCK, INIT_CLOCK;
int ROOT_SCORE, ROOT_DEPTH, ROOT_PREVIOUS;
unsigned int ROOT_BEST_MOVE;
jmp_buf J;

// stand-ins until the search driver and the benchmark are built
void Search(typePOS *) {}
void BenchMark(typePOS *, const char *) {}
