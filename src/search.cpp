#include "Quindalor.h"

uint64_t START_CLOCK, INIT_CLOCK;
int ROOT_SCORE, ROOT_DEPTH, ROOT_PREVIOUS;
unsigned int ROOT_BEST_MOVE;
jmp_buf J;
volatile unsigned char DRIVER_WAITING;

void Search(typePOS *) {}  // stand-in until the search driver is built
