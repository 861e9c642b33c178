// Thread pool and split points.
//
// Thread 0 is the main thread and runs the root search; workers 1 to 3 are
// created at the first parallel search and park between searches. During a
// search every thread is either searching a position record (WORKING[t]) or
// idle in thread_stall, where a split point may hand it a copy of its node.
//
// Locks, always taken in this order: the global lock SMP_VESK, then a
// record's padlock, then a thread's work mutex PTHREAD_COND_MUTEX; SMP_VESK
// also directly before a work mutex, and before a split point's splock.
// Every padlock is taken with SMP_VESK held, and never two at once: records
// change roles (a parent now is a child later), and SMP_VESK alone keeps
// the lists of children true. A splock is never held while another lock is
// taken, and a parking lock WAKEUP_LOCK never together with another one. No
// lock is held while a move is made, so the main thread's jump out of a
// stopped search never leaves one held.
#include "Quindalor.h"

#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <sched.h>

// Position records and split points are initialised as constants: their
// atomic members would otherwise give g++ a start-up routine that writes
// zeros, and no code of the popcnt/BMI2 copy may run before main.
constinit SPLITPUNKT ROOT_SP[MAX_SPLIT_POINTS] = {};
constinit typePOS ROOT_POSITION[MAX_CPUS][RP_PER_CPU] = {};
std::atomic<int> SMP_FREE(0);
std::atomic<int> active_threads(1);

namespace
{
typedef struct
{
  int cpu;
} t_args;

std::atomic<typePOS *> WORKING[MAX_CPUS];      // the record each thread searches, none when idle
std::atomic<uint8_t> PTHREAD_EXIT[MAX_CPUS];   // leave the current search
std::atomic<int> init_threads(1);              // 1 + the workers that have started
std::atomic<uint8_t> VESK_END_SMP;             // vesk_end_smp is running
uint8_t INIT0;                                 // the workers have been created
bool WORKER_STARTED[MAX_CPUS];                 // creation succeeded (main thread only)
// The parent of a worker's idle loop: its count of children never reaches
// 0, so the loop ends only through the worker's exit point.
constinit typePOS NULL_PARENT[1] = {};
t_args ARGS[MAX_CPUS];
pthread_t PTHREAD[MAX_CPUS];
jmp_buf DEC_JMP[MAX_CPUS];  // each worker's exit point

pthread_mutex_t SMP_VESK;
pthread_cond_t PTHREAD_COND_WAIT[MAX_CPUS];
pthread_mutex_t PTHREAD_COND_MUTEX[MAX_CPUS];
pthread_cond_t WAKEUP[MAX_CPUS];
pthread_mutex_t WAKEUP_LOCK[MAX_CPUS];
bool JOIN_REQUEST[MAX_CPUS];  // under WAKEUP_LOCK: survives a wake-up that comes before the wait

constexpr std::memory_order relaxed = std::memory_order_relaxed;
constexpr int NULL_PARENT_CHILDREN = 123;

// The board part of a record: sq through height.
constexpr size_t BOARD_BYTES = offsetof(typePOS, DYN);

// The threads taking part, 1 to 4 (the option changes only between searches).
inline int Cpus() { return CPUS_SIZE < MAX_CPUS ? (int)CPUS_SIZE : MAX_CPUS; }

inline void Lock(pthread_mutex_t *m) { pthread_mutex_lock(m); }
inline void Unlock(pthread_mutex_t *m) { pthread_mutex_unlock(m); }

// Wakes thread t from its wait in thread_stall.
void SignalThread(int t)
{
  Lock(&PTHREAD_COND_MUTEX[t]);
  pthread_cond_signal(&PTHREAD_COND_WAIT[t]);
  Unlock(&PTHREAD_COND_MUTEX[t]);
}

// Waits, without holding anything, until the counter reaches at least n.
void WaitAtLeast(const std::atomic<int> &counter, int n)
{
  while (counter.load(std::memory_order_acquire) < n)
    sched_yield();
}

// Copies what a search of src's node needs into dst: the board, the node's
// per-ply record and the one before it (the child stands on its second
// record), and the repetition history with the node's own key.
void CopyPosition(typePOS *dst, const typePOS *src)
{
  memcpy((void *)dst, (const void *)src, BOARD_BYTES);
  memcpy(dst->DYN_ROOT, src->DYN - 1, 2 * sizeof(typeDYNAMIC));
  dst->DYN = dst->DYN_ROOT + 1;
  memcpy(dst->STACK, src->STACK, (size_t)(src->StackHeight + 1) * sizeof(uint64));
  dst->StackHeight = src->StackHeight;
}

// Sets stop in every record of the taking-part threads.
void StopAllRecords()
{
  for (int t = 0, n = Cpus(); t < n; t++)
    for (int i = 0; i < RP_PER_CPU; i++)
      ROOT_POSITION[t][i].stop.store(1, relaxed);
}

// ---------------------------------------------------------------- records and split points

// A free record of thread cpu, taken; none when all eight are in use.
// Under SMP_VESK.
typePOS *GetPosition(int cpu)
{
  for (int i = 0; i < RP_PER_CPU; i++)
  {
    typePOS *p = &ROOT_POSITION[cpu][i];
    if (!p->used)
    {
      p->used = 1;
      p->stop.store(0, relaxed);
      return p;
    }
  }
  return nullptr;
}

// A copy of PARENT's node for thread icpu; none when the thread has no free
// record. Under SMP_VESK.
typePOS *COPY_TO_CHILD(int icpu, typePOS *PARENT)
{
  typePOS *child = GetPosition(icpu);
  if (!child)
    return nullptr;
  for (int u = 0, n = Cpus(); u < n; u++)
    child->children[u] = nullptr;
  CopyPosition(child, PARENT);
  child->stop.store(0, relaxed);
  child->cpu = (uint64)icpu;
  child->parent = PARENT;
  return child;
}

// The first free split point, taken; none when all are in use. Under SMP_VESK.
SPLITPUNKT *new_splitpunkt()
{
  for (int i = 0; i < MAX_SPLIT_POINTS; i++)
    if (!ROOT_SP[i].aktiv)
      return &ROOT_SP[i];
  return nullptr;
}

// Under SMP_VESK and the split point's splock.
void end_splitpunkt(SPLITPUNKT *sp) { sp->aktiv = 0; }

// The move that ended a split point or raised its alpha gains in the history
// of the copy's thread (quiet moves only; POS stands at the split node).
void SMP_GOOD_HISTORY(typePOS *POS, uint32_t m, SPLITPUNKT *sp)
{
  if (QuietForHistory(POS, m))
    HistoryGood(POS, m, sp->depth);
}

// The copies working at POS's split point, read under its padlock. The
// caller holds SMP_VESK, under which alone the children change, so the
// list stays true after the padlock is let go. Records change roles (a
// parent now is a child later), so no two padlocks are ever held at once.
int Children(typePOS *POS, typePOS **list)
{
  int n = 0;
  Lock(&POS->padlock);
  for (int t = 0, cpus = Cpus(); t < cpus; t++)
    if (POS->children[t])
      list[n++] = POS->children[t];
  Unlock(&POS->padlock);
  return n;
}

// Stops POS and, recursively, every copy working at its split points.
// Called with SMP_VESK held.
void thread_halt(typePOS *POS)
{
  Lock(&POS->padlock);
  POS->stop.store(1, relaxed);
  Unlock(&POS->padlock);
  typePOS *list[MAX_CPUS];
  for (int i = 0, n = Children(POS, list); i < n; i++)
    thread_halt(list[i]);
}

// ---------------------------------------------------------------- working a copy

// Runs the move loop of POS's split point and, as the last thread to leave
// it, stores the split point's result unless a copy found a cutoff or left
// it stopped. A stopped copy leaves in the middle of a move without
// reporting it, and the halt stops the copies one after another (the end of
// the search even without a lock), so the last one may not be stopped yet:
// each stopped copy marks the split point as it leaves.
void vesk_search(typePOS *POS)
{
  SPLITPUNKT *sp = POS->SplitPoint;
  // 1.
  Lock(&sp->splock);
  sp->childs++;
  Unlock(&sp->splock);
  // 2.
  const bool white = POS->wtm;
  if (sp->node_type == SPLIT_ALL)
    white ? WhiteAllSMP(POS) : BlackAllSMP(POS);
  else if (sp->node_type == SPLIT_CUT)
    white ? WhiteCutSMP(POS) : BlackCutSMP(POS);
  else
    white ? WhitePVNodeSMP(POS) : BlackPVNodeSMP(POS);
  // 3.
  Lock(&sp->splock);
  sp->childs--;
  if (Stopped(POS))
    sp->halted = 1;
  if (sp->childs == 0 && !sp->tot.load(relaxed) && !sp->halted)
  {
    const uint64 key = POS->DYN->HASH;
    if (sp->node_type == SPLIT_ALL)
      HashUpperNew(key, sp->depth, sp->value);
    else if (sp->node_type == SPLIT_CUT)
      HashUpperCUTNew(key, sp->depth, sp->value);
    else if (sp->good_move)
    {
      HashExactNew(key, (int)sp->good_move, sp->depth, sp->value, FLAG_EXACT);
      SMP_GOOD_HISTORY(POS, sp->good_move, sp);
    }
    else
      HashUpperNew(key, sp->depth, sp->value);
  }
  Unlock(&sp->splock);
}

// The condition that ends a thread's wait in thread_stall.
inline bool StallOver(const typePOS *PARENT, int cpu)
{
  return WORKING[cpu].load(relaxed) || PARENT->child_count.load(relaxed) == 0 || PTHREAD_EXIT[cpu].load(relaxed);
}

// The idle loop of a worker (PARENT = NULL_PARENT), and the wait of a
// splitting thread for the copies of its split point (PARENT = the
// splitting record): takes every copy it is given until PARENT has no
// copies left working.
void thread_stall(typePOS *PARENT, int cpu)
{
  for (;;)
  {
    // 1.
    Lock(&SMP_VESK);
    SMP_FREE.fetch_add(1, relaxed);
    Unlock(&SMP_VESK);
    // 2. first without the lock, then under the work mutex, which is let go
    //    before anything else is done
    if (!StallOver(PARENT, cpu))
    {
      Lock(&PTHREAD_COND_MUTEX[cpu]);
      while (!StallOver(PARENT, cpu))
        pthread_cond_wait(&PTHREAD_COND_WAIT[cpu], &PTHREAD_COND_MUTEX[cpu]);
      Unlock(&PTHREAD_COND_MUTEX[cpu]);
    }
    // 3. only ever for a worker: abandon everything, split points included
    if (PTHREAD_EXIT[cpu].load(relaxed))
    {
      WORKING[cpu].store(nullptr, relaxed);
      longjmp(DEC_JMP[cpu], 1);
    }
    // 4.
    Lock(&SMP_VESK);
    SMP_FREE.fetch_sub(1, relaxed);
    typePOS *W = WORKING[cpu].load(relaxed);
    if (!W)
    {
      WORKING[cpu].store(PARENT, relaxed);
      Unlock(&SMP_VESK);
      return;
    }
    Unlock(&SMP_VESK);
    // 5.
    vesk_search(W);
    // 6. the copy is finished
    Lock(&SMP_VESK);
    typePOS *P = W->parent;
    Lock(&P->padlock);
    if (P->child_count.fetch_sub(1, relaxed) == 1)
      SignalThread((int)P->cpu);
    P->children[cpu] = nullptr;
    Unlock(&P->padlock);
    WORKING[cpu].store(nullptr, relaxed);
    W->used = 0;
    Unlock(&SMP_VESK);
  }
}

// ---------------------------------------------------------------- worker threads

void thread_init(int cpu)
{
  // 1.
  Lock(&SMP_VESK);
  init_threads.fetch_add(1, std::memory_order_release);
  Unlock(&SMP_VESK);
  // 2. the exit point: a worker leaving a search comes back here
  if (setjmp(DEC_JMP[cpu]))
  {
    Lock(&SMP_VESK);
    active_threads.fetch_sub(1, std::memory_order_release);
    Unlock(&SMP_VESK);
  }
  for (;;)
  {
    // 3.
    while (VESK_END_SMP.load(std::memory_order_acquire))
      sched_yield();
    // 4. park until asked to join
    Lock(&WAKEUP_LOCK[cpu]);
    while (!JOIN_REQUEST[cpu])
      pthread_cond_wait(&WAKEUP[cpu], &WAKEUP_LOCK[cpu]);
    JOIN_REQUEST[cpu] = false;
    Unlock(&WAKEUP_LOCK[cpu]);
    // 5. the exit flag is cleared in the same section that counts the
    //    worker in, so that the end of even the shortest search, which waits
    //    for that count, always finds the flag it sets
    Lock(&SMP_VESK);
    PTHREAD_EXIT[cpu].store(0, relaxed);
    active_threads.fetch_add(1, std::memory_order_release);
    Unlock(&SMP_VESK);
    // 6. ends only through the exit point
    thread_stall(NULL_PARENT, cpu);
  }
}

void *vesk_thread(void *A)
{
  thread_init(((t_args *)A)->cpu);
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------- entry points

int SplitPointsInUse()
{
  int n = 0;
  Lock(&SMP_VESK);
  for (const SPLITPUNKT &sp : ROOT_SP)
    n += sp.aktiv;
  Unlock(&SMP_VESK);
  return n;
}

void rp_init()
{
  // 1.
  pthread_mutex_init(&SMP_VESK, nullptr);
  // 2. the records (zero already, as globals), each with its ply stack
  for (int t = 0; t < MAX_CPUS; t++)
    for (int i = 0; i < RP_PER_CPU; i++)
    {
      typePOS *p = &ROOT_POSITION[t][i];
      p->DYN_ROOT = new typeDYNAMIC[MAX_PLY_STACK]();
      p->DYN = p->DYN_ROOT;
      p->used = 0;
      p->parent = nullptr;
      p->cpu = (uint64)t;
      pthread_mutex_init(&p->padlock, nullptr);
    }
  // 3.
  for (int t = 0; t < MAX_CPUS; t++)
  {
    pthread_cond_init(&PTHREAD_COND_WAIT[t], nullptr);
    pthread_mutex_init(&PTHREAD_COND_MUTEX[t], nullptr);
    pthread_cond_init(&WAKEUP[t], nullptr);
    pthread_mutex_init(&WAKEUP_LOCK[t], nullptr);
  }
  // 4.
  init_threads.store(1, relaxed);
  active_threads.store(1, relaxed);
  // 5.
  for (int i = 0; i < MAX_SPLIT_POINTS; i++)
  {
    ROOT_SP[i].aktiv = 0;
    pthread_mutex_init(&ROOT_SP[i].splock, nullptr);
  }
}

void vesk_init_smp()
{
  // 1.-3.
  SMP_FREE.store(0, relaxed);
  for (int t = 0, n = Cpus(); t < n; t++)
    for (int i = 0; i < RP_PER_CPU; i++)
    {
      ROOT_POSITION[t][i].used = 0;
      ROOT_POSITION[t][i].nodes.store(0, relaxed);
      ROOT_POSITION[t][i].tbhits.store(0, relaxed);
    }
  Lock(&SMP_VESK);
  for (int i = 0; i < MAX_SPLIT_POINTS; i++)
    ROOT_SP[i].aktiv = 0;
  Unlock(&SMP_VESK);
  // 4. the three workers, at the first parallel search of the process
  //    (they park until asked to join)
  if (!INIT0)
  {
    int started = 1;
    for (int t = 1; t < MAX_CPUS; t++)
    {
      ARGS[t].cpu = t;
      WORKER_STARTED[t] = pthread_create(&PTHREAD[t], nullptr, vesk_thread, &ARGS[t]) == 0;
      started += WORKER_STARTED[t];
    }
    WaitAtLeast(init_threads, started);
    INIT0 = 1;
  }
  // 5. a worker that could not be created is never idle, so it is never
  //    given a copy
  for (int t = 0; t < MAX_CPUS; t++)
  {
    WORKING[t].store(t == 0 || WORKER_STARTED[t] ? nullptr : NULL_PARENT, relaxed);
    PTHREAD_EXIT[t].store(0, relaxed);
  }
  // 6.
  NULL_PARENT->child_count.store(NULL_PARENT_CHILDREN, relaxed);
  // 7. workers 1 .. CPUS_SIZE - 1 join
  int joining = 1;
  for (int t = 1, n = Cpus(); t < n; t++)
  {
    if (!WORKER_STARTED[t])
      continue;
    Lock(&WAKEUP_LOCK[t]);
    JOIN_REQUEST[t] = true;
    pthread_cond_signal(&WAKEUP[t]);
    Unlock(&WAKEUP_LOCK[t]);
    joining++;
  }
  WaitAtLeast(active_threads, joining);
  // 8.-9. the root record: a copy of the main record at its root. Its later ply
  //    records are cleared as the driver clears the main record's, so that
  //    a search on one thread finds the same killers in either record.
  typePOS *ROOT = &ROOT_POSITION[0][0];
  ROOT->used = 1;
  ROOT->stop.store(0, relaxed);
  CopyPosition(ROOT, ROOT_POSIZIONE0);
  memset(ROOT->DYN_ROOT + 2, 0, SEARCH_CLEARED_PLIES * sizeof(typeDYNAMIC));
  ROOT->child_count.store(0, relaxed);
  ROOT->parent = nullptr;
  for (int t = 0, n = Cpus(); t < n; t++)
    ROOT->children[t] = nullptr;
  ROOT->SplitPoint = nullptr;
  // 10.
  WORKING[0].store(ROOT, relaxed);
}

void vesk_end_smp()
{
  // 1.
  VESK_END_SMP.store(1, relaxed);
  // 2.-3. every record is stopped before any thread is told to leave: a
  //    splitting worker that left first would abandon its frame while its
  //    helpers still searched for it
  StopAllRecords();
  Lock(&SMP_VESK);
  for (int t = 1, n = Cpus(); t < n; t++)
    PTHREAD_EXIT[t].store(1, relaxed);
  Unlock(&SMP_VESK);
  for (int t = 1, n = Cpus(); t < n; t++)
    if (WORKER_STARTED[t])
    {
      PTHREAD_EXIT[t].store(1, relaxed);
      SignalThread(t);
    }
  // 4. a copy taken meanwhile starts unstopped: stop again until every
  //    worker is back at its exit point
  while (active_threads.load(std::memory_order_acquire) > 1)
  {
    StopAllRecords();
    sched_yield();
  }
  // 5.
  for (int t = 0, n = Cpus(); t < n; t++)
    for (int i = 0; i < RP_PER_CPU; i++)
      ROOT_POSITION[t][i].used = 0;
  Lock(&SMP_VESK);
  for (int i = 0; i < MAX_SPLIT_POINTS; i++)
    ROOT_SP[i].aktiv = 0;
  Unlock(&SMP_VESK);
  // no thread is idle any more: a search on the main record after this one
  // (the ponder search) never tries a split
  SMP_FREE.store(0, relaxed);
  VESK_END_SMP.store(0, std::memory_order_release);
}

int VESK_SPLIT(typePOS *POSITION, typeNEXT *NextMove, int depth, int beta, int alpha, int NODE_TYPE, int *r)
{
  const int cpu = (int)POSITION->cpu;
  // 1.-2.
  Lock(&SMP_VESK);
  bool idle = false;
  for (int t = 0, n = Cpus(); t < n; t++)
    if (!WORKING[t].load(relaxed))
      idle = true;
  if (!idle || Stopped(POSITION))
  {
    Unlock(&SMP_VESK);
    return 0;
  }
  // 3. the splitting thread gets a copy like the idle ones
  POSITION->child_count.store(0, relaxed);
  WORKING[cpu].store(nullptr, relaxed);
  // 4.
  SPLITPUNKT *sp = new_splitpunkt();
  if (!sp)
  {
    WORKING[cpu].store(POSITION, relaxed);
    Unlock(&SMP_VESK);
    return 0;
  }
  // 5.
  Lock(&sp->splock);
  sp->alpha.store(alpha, relaxed);
  sp->beta = beta;
  sp->depth = depth;
  sp->node_type = NODE_TYPE;
  sp->value = NODE_TYPE == SPLIT_PV ? alpha : beta - 1;
  sp->tot.store(0, relaxed);
  sp->halted = 0;
  sp->aktiv = 1;
  sp->move = 0;
  sp->good_move = 0;
  sp->childs = 0;
  memcpy(&sp->MOVE_PICK, NextMove, sizeof(typeNEXT));
  Unlock(&sp->splock);
  // 6. a copy for every idle thread that has a free record
  int copies = 0;
  for (int t = 0, n = Cpus(); t < n; t++)
  {
    POSITION->children[t] = nullptr;
    if (WORKING[t].load(relaxed) || copies >= RP_PER_CPU)
      continue;
    typePOS *child = COPY_TO_CHILD(t, POSITION);
    if (!child)
      continue;
    child->SplitPoint = sp;
    POSITION->children[t] = child;
    POSITION->child_count.fetch_add(1, relaxed);
    copies++;
  }
  // 7.
  if (!copies)
  {
    WORKING[cpu].store(POSITION, relaxed);
    Lock(&sp->splock);
    end_splitpunkt(sp);
    Unlock(&sp->splock);
    Unlock(&SMP_VESK);
    return 0;
  }
  // 8.
  for (int t = 0, n = Cpus(); t < n; t++)
    if (POSITION->children[t])
    {
      WORKING[t].store(POSITION->children[t], relaxed);
      SignalThread(t);
    }
  // 9. search the own copy, then help wherever asked, until every copy is done
  Unlock(&SMP_VESK);
  thread_stall(POSITION, cpu);
  // 10.
  Lock(&SMP_VESK);
  Lock(&sp->splock);
  *r = sp->value;
  end_splitpunkt(sp);
  Unlock(&sp->splock);
  Unlock(&SMP_VESK);
  return 1;
}

void vesk_fail_high(SPLITPUNKT *sp, typePOS *POS, uint32_t m)
{
  // 1.
  Lock(&sp->splock);
  if (sp->tot.load(relaxed) || Stopped(POS))
  {
    Unlock(&sp->splock);
    return;
  }
  sp->tot.store(1, relaxed);
  sp->move = m;
  sp->value = sp->beta;
  Unlock(&sp->splock);
  // 2.-3. no killer changes at a split point
  SMP_GOOD_HISTORY(POS, m, sp);
  if (sp->node_type == SPLIT_ALL)
    HashLowerALLNew(POS->DYN->HASH, (int)m, sp->depth, sp->beta);
  else
    HashLowerNew(POS->DYN->HASH, (int)m, sp->depth, sp->beta);
  // 4. the siblings' results are worthless now
  Lock(&SMP_VESK);
  typePOS *list[MAX_CPUS];
  const int n = Children(POS->parent, list);
  if (!Stopped(POS))
    for (int i = 0; i < n; i++)
      if (list[i] != POS)
        thread_halt(list[i]);
  Unlock(&SMP_VESK);
}
