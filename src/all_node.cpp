// The all node: the zero-window node expected to fail low. Since every move
// is likely to be searched, it spends nothing on finding a good first move
// and prunes harder than the cut node: a wider futility margin, the exchange
// test on quiet moves, and a reduction of late quiet moves by their count.
#include "zero_window.h"

int AllNodeWhite(typePOS *POSITION, int VALUE, int depth) { return ZeroWindowNode<WHITE, NODE_ALL>(POSITION, VALUE, depth, 0); }
int AllNodeBlack(typePOS *POSITION, int VALUE, int depth) { return ZeroWindowNode<BLACK, NODE_ALL>(POSITION, VALUE, depth, 0); }
int AllNodeWhiteCheck(typePOS *POSITION, int VALUE, int depth) { return ZeroWindowCheck<WHITE, NODE_ALL>(POSITION, VALUE, depth, 0); }
int AllNodeBlackCheck(typePOS *POSITION, int VALUE, int depth) { return ZeroWindowCheck<BLACK, NODE_ALL>(POSITION, VALUE, depth, 0); }
