#include "Quindalor.h"

void rp_init() {}  // stand-in until the thread pool is built
