#include "Quindalor.h"

void EvalHashClear() {}  // stand-in until the evaluation cache is built
