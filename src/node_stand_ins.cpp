// Stand-ins for node searches and thread-pool entry points that are not
// built yet. Each is a one-line forwarder; delete each one as its module
// arrives.
//
// A zero-window search is answered by the PV node with the window
// (VALUE - 1, VALUE): the result is at least VALUE exactly when the side to
// move reaches VALUE.
#include "Quindalor.h"

// stand-in until the cut node search is built
int CutNodeWhite(typePOS *POSITION, int VALUE, int depth) { return PVNodeWhite(POSITION, VALUE - 1, VALUE, depth, 0); }
int CutNodeBlack(typePOS *POSITION, int VALUE, int depth) { return PVNodeBlack(POSITION, VALUE - 1, VALUE, depth, 0); }
int CutNodeWhiteCheck(typePOS *POSITION, int VALUE, int depth) { return PVNodeWhite(POSITION, VALUE - 1, VALUE, depth, 1); }
int CutNodeBlackCheck(typePOS *POSITION, int VALUE, int depth) { return PVNodeBlack(POSITION, VALUE - 1, VALUE, depth, 1); }

// stand-in until the all node search is built
int AllNodeWhite(typePOS *POSITION, int VALUE, int depth) { return PVNodeWhite(POSITION, VALUE - 1, VALUE, depth, 0); }
int AllNodeBlack(typePOS *POSITION, int VALUE, int depth) { return PVNodeBlack(POSITION, VALUE - 1, VALUE, depth, 0); }
int AllNodeWhiteCheck(typePOS *POSITION, int VALUE, int depth) { return PVNodeWhite(POSITION, VALUE - 1, VALUE, depth, 1); }
int AllNodeBlackCheck(typePOS *POSITION, int VALUE, int depth) { return PVNodeBlack(POSITION, VALUE - 1, VALUE, depth, 1); }

// stand-in until the low-depth search is built
int LowDepthWhite(typePOS *POSITION, int VALUE, int depth) { return PVNodeWhite(POSITION, VALUE - 1, VALUE, depth, 0); }
int LowDepthBlack(typePOS *POSITION, int VALUE, int depth) { return PVNodeBlack(POSITION, VALUE - 1, VALUE, depth, 0); }
int LowDepthWhiteCheck(typePOS *POSITION, int VALUE, int depth) { return PVNodeWhite(POSITION, VALUE - 1, VALUE, depth, 1); }
int LowDepthBlackCheck(typePOS *POSITION, int VALUE, int depth) { return PVNodeBlack(POSITION, VALUE - 1, VALUE, depth, 1); }

// stand-in until the exclusion search is built: no move is ever singular
int ExcludeWhite(typePOS *, int VALUE, int, uint32_t) { return VALUE; }
int ExcludeBlack(typePOS *, int VALUE, int, uint32_t) { return VALUE; }
int ExcludeWhiteCheck(typePOS *, int VALUE, int, uint32_t) { return VALUE; }
int ExcludeBlackCheck(typePOS *, int VALUE, int, uint32_t) { return VALUE; }

// stand-in until the thread pool is built: no split
int VESK_SPLIT(typePOS *, typeNEXT *, int, int, int, int, int *) { return 0; }
