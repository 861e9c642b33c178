// Thread pool and split points: with TitanicMode on, up to four threads share
// the search. A node that has searched its first move and finds a thread
// idle offers its other moves at a split point; every idle thread, and the
// splitting thread itself, searches a copy of the node and takes moves from
// the split point's picker until the moves run out or one refutes the node.
#pragma once

#include <atomic>
#include <pthread.h>

struct TP;

#define MAX_CPUS 4         // thread 0 (the main thread) and three workers
#define RP_PER_CPU 8       // position records of each thread
#define MAX_SPLIT_POINTS 16

enum { SPLIT_PV = 1, SPLIT_ALL = 2, SPLIT_CUT = 3 };

typedef struct SPLITPUNKT
{
  std::atomic<int> alpha;  // raised by the PV loop; the history rule reads it unlocked
  int beta;
  int depth;
  int node_type;       // SPLIT_PV, SPLIT_ALL or SPLIT_CUT
  int value;           // the result so far: alpha (PV) or beta - 1, beta after a cutoff
  uint32_t move;       // the move that cut off
  uint32_t good_move;  // the move that last raised alpha (PV)
  uint32_t childs;     // threads running the move loop now
  // The node's picker, copied here when the split is made: the threads take
  // their moves from this copy, so that none of them ever reads the frame
  // of the node that split, which a stop may leave at any moment.
  typeNEXT MOVE_PICK;
  std::atomic<uint8_t> tot;  // a cutoff was found: no further moves are taken
  uint8_t halted;            // a copy left it stopped, a move perhaps unsearched: no result to store
  uint8_t aktiv;             // in use (under the global lock)
  pthread_mutex_t splock;    // every other field and the picker
} SPLITPUNKT;

extern SPLITPUNKT ROOT_SP[MAX_SPLIT_POINTS];
extern typePOS ROOT_POSITION[MAX_CPUS][RP_PER_CPU];

// Number of threads waiting in the idle loop; a node offers a split only
// while it is nonzero.
extern std::atomic<int> SMP_FREE;
// 1 + the worker threads taking part in the current search.
extern std::atomic<int> active_threads;

void rp_init();
// Before and after every search made with TitanicMode on; the search runs on
// ROOT_POSITION[0][0], which vesk_init_smp fills from the main record.
void vesk_init_smp();
void vesk_end_smp();
// The split points in use now, counted under the global lock: a thread
// outside the search may ask while the search runs.
int SplitPointsInUse();

// Offers the remaining moves of a node (picker NextMove) to the idle threads.
// NODE_TYPE: 1 PV, 2 all, 3 cut. Returns 1 when the split was made and has
// ended, the split point's value written through r; 0 when none was made.
int VESK_SPLIT(struct TP *POSITION, typeNEXT *NextMove, int depth, int beta, int alpha, int NODE_TYPE, int *r);
// A move m of the copy POS reached beta at split point sp: ends the split
// point and stops the sibling copies.
void vesk_fail_high(SPLITPUNKT *sp, struct TP *POS, uint32_t m);

// The move loops of a copy standing at its split node (SMP_search).
void WhitePVNodeSMP(struct TP *POSITION);
void BlackPVNodeSMP(struct TP *POSITION);
void WhiteCutSMP(struct TP *POSITION);
void BlackCutSMP(struct TP *POSITION);
void WhiteAllSMP(struct TP *POSITION);
void BlackAllSMP(struct TP *POSITION);
