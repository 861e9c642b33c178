// Thread pool and split points.
#pragma once

void rp_init();

#include <atomic>

struct TP;

// Number of threads waiting in the idle loop; a node offers a split only
// while it is nonzero.
extern std::atomic<int> SMP_FREE;

// Offers the remaining moves of a node (picker NextMove) to the idle threads.
// NODE_TYPE: 1 PV, 2 all, 3 cut. Returns 1 when the split was made and has
// ended, the split point's value written through r; 0 when none was made.
int VESK_SPLIT(struct TP *POSITION, typeNEXT *NextMove, int depth, int beta, int alpha, int NODE_TYPE, int *r);
