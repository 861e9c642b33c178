// The exclusion search: does the side to move reach VALUE without playing
// MOVE? An all node with that move left out, keeping its results under a key
// of its own, with no split and no stalemate test. It measures whether the
// hash move is singular (every alternative clearly worse) and whether the
// root may answer a stored move at once.
#include "zero_window.h"

int ExcludeWhite(typePOS *POSITION, int VALUE, int depth, uint32_t MOVE)
{
  return ZeroWindowNode<WHITE, NODE_EXCLUDE>(POSITION, VALUE, depth, MOVE);
}
int ExcludeBlack(typePOS *POSITION, int VALUE, int depth, uint32_t MOVE)
{
  return ZeroWindowNode<BLACK, NODE_EXCLUDE>(POSITION, VALUE, depth, MOVE);
}
int ExcludeWhiteCheck(typePOS *POSITION, int VALUE, int depth, uint32_t MOVE)
{
  return ZeroWindowCheck<WHITE, NODE_EXCLUDE>(POSITION, VALUE, depth, MOVE);
}
int ExcludeBlackCheck(typePOS *POSITION, int VALUE, int depth, uint32_t MOVE)
{
  return ZeroWindowCheck<BLACK, NODE_EXCLUDE>(POSITION, VALUE, depth, MOVE);
}
