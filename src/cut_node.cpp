// The cut node: the zero-window node expected to fail high. It tries what
// can prove the bound cheaply first: the table, a verified null move, an
// internal search for a hash move, a singular test of the hash move; then
// its moves, quiet ones reduced heavily and cut by futility.
#include "zero_window.h"

int CutNodeWhite(typePOS *POSITION, int VALUE, int depth) { return ZeroWindowNode<WHITE, NODE_CUT>(POSITION, VALUE, depth, 0); }
int CutNodeBlack(typePOS *POSITION, int VALUE, int depth) { return ZeroWindowNode<BLACK, NODE_CUT>(POSITION, VALUE, depth, 0); }
int CutNodeWhiteCheck(typePOS *POSITION, int VALUE, int depth) { return ZeroWindowCheck<WHITE, NODE_CUT>(POSITION, VALUE, depth, 0); }
int CutNodeBlackCheck(typePOS *POSITION, int VALUE, int depth) { return ZeroWindowCheck<BLACK, NODE_CUT>(POSITION, VALUE, depth, 0); }
