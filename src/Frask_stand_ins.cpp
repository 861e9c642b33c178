// Stand-ins for the block cache of the exact-value databases, which is not
// built yet; delete them when it arrives.
#include "FraskTotalBase.h"

void InitInitTotalBaseCache(uint64) {}  // stand-in until the block cache is built
