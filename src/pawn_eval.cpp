#include "Quindalor.h"

typePawnEval *PawnHash = nullptr;
int PawnHashSize = 65536;

void InitPawns() {}  // stand-in until the king-shelter records are built
