// Stand-in for the thread-pool entry point that is not built yet; delete it
// when the thread pool arrives.
#include "Quindalor.h"

// stand-in until the thread pool is built: no split
int VESK_SPLIT(typePOS *, typeNEXT *, int, int, int, int, int *) { return 0; }
