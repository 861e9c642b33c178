// Split points driven on one set-up position: the pool runs with one worker
// besides the main thread, the node's remaining moves are offered by
// VESK_SPLIT exactly as a node search offers them, and every reply position
// is answered by a planted entry except where a depth is measured. The
// split point's value, the entries it leaves at the split node and the
// history show what the move loops did, whichever thread searched a move;
// and a split point whose copy left stopped stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "node_search.h"
#include "search_fixture.h"
#include "SMP.h"

namespace
{
class SplitPoint : public SmallTable
{
protected:
  void TearDown() override
  {
    SetThreads(0);
    SmallTable::TearDown();
  }
};

// The ladder position of the node tests (every reply answered: the moves
// fail), or fen with every reply answered so, with the pool started on it;
// the split node is the pool's root record. The worker sorts the quiet moves
// by its own history slice, which gets the main thread's.
typePOS *SplitLadder(Kind kind, bool flip, int *VALUE, uint32_t *target, const char *fen = nullptr)
{
  Ladder L = SetUpLadder(kind, flip, 1, 20000);
  *VALUE = L.VALUE;
  *target = L.target;
  L.P->DYN->killer1 = L.P->DYN->killer2 = 0;
  if (fen)
  {
    typePOS *P = Root(Fen(fen, flip));
    *VALUE = P->DYN->Value + 20;
    for (uint32_t m : LegalMoves(P))
      Put(ChildKey(P, m), FLAG_LOWER, 250, 1 - *VALUE, 0, 0, REPLY);
  }
  memcpy(HISTORY[1], HISTORY[0], sizeof HISTORY[0]);
  memcpy(MAX_POSITIONAL_GAIN[1], MAX_POSITIONAL_GAIN[0], sizeof MAX_POSITIONAL_GAIN[0]);
  SetThreads(2);
  vesk_init_smp();
  typePOS *P = &ROOT_POSITION[0][0];
  P->nodes = 0;
  return P;
}

// Offers every move of P at a split point of the kind (alpha = beta = VALUE
// for the zero-window kinds) and returns its value.
int Split(typePOS *P, int type, int depth, int alpha, int beta)
{
  typeNEXT N;
  N.phase = TRANS;
  N.mask = 0;
  N.bc = 0;
  N.trans_move = 0;
  N.move = 0;
  N.exclude = 0;
  N.TARGET = P->bitboard[P->wtm ? Side<WHITE>::OppOcc : Side<BLACK>::OppOcc];
  int v = 12345;
  EXPECT_EQ(VESK_SPLIT(P, &N, depth, beta, alpha, type, &v), 1) << "the split was made";
  vesk_end_smp();
  return v;
}

const int TYPE[] = {SPLIT_CUT, SPLIT_ALL};
const Kind KIND[] = {CUT, ALL};
// ---- a split point whose copies are stopped one after another

// The start position with White to move, a cut-node split 20 above its
// static value: deep enough that the copies' moves take a while (tens of
// milliseconds in all), and no White move reaches the bound there, so
// every copy searches its moves to the end unless it is stopped.
const char *START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int ABOVE = 20, DEPTH = 34;

// Whether the table holds an upper bound of the split depth for the key.
bool UpperBoundStored(uint64_t key)
{
  const typeHash *b = HashBucket(key);
  for (int i = 0; i < 4; i++)
    if (b[i].hash == (uint32_t)(key >> 32) && b[i].DepthUpper == DEPTH)
      return true;
  return false;
}

class SplitPointHalt : public SearchFixture
{
protected:
  void TearDown() override
  {
    SetThreads(0);
    // the pool's counters start from 0 for whatever runs next
    ClearNodeCounters();
    SearchFixture::TearDown();
  }
};

// One cut-node split of the start position on two threads: the worker's
// copy is stopped as soon as it has made a move, and the splitting thread's
// copy goes on searching after the worker's has left, so it leaves last.
// False when the run did not come out in that order (the threads decide),
// when the worker's copy left without being stopped (on a busy machine the
// stopping thread may come too late, after the copy ran out of moves), or
// when a move reached the bound after all.
bool SplitWithWorkerStopped(uint64_t *key)
{
  Root(START);
  SetThreads(2);
  vesk_init_smp();
  typePOS *ROOT = &ROOT_POSITION[0][0];
  typePOS *worker_copy = &ROOT_POSITION[1][0], *own_copy = &ROOT_POSITION[0][1];
  *key = ROOT->DYN->HASH;
  const int beta = ROOT->DYN->Value + ABOVE;

  typeNEXT picker;
  std::memset(&picker, 0, sizeof picker);
  picker.phase = TRANS;
  picker.TARGET = ROOT->bitboard[bEnumOcc];

  std::atomic<bool> split_over(false);
  bool in_order = false;
  std::thread stopper([&] {
    while (!split_over.load() && worker_copy->nodes.load() == 0)
      std::this_thread::yield();
    if (split_over.load())
      return;
    worker_copy->stop.store(1);
    // the worker's copy is finished once the splitting record counts one
    while (!split_over.load() && ROOT->child_count.load() > 1)
      std::this_thread::yield();
    const uint64_t seen = own_copy->nodes.load();
    if (split_over.load() || ROOT->child_count.load() != 1)
      return;
    while (!split_over.load() && own_copy->nodes.load() == seen)
      std::this_thread::yield();
    in_order = own_copy->nodes.load() != seen;
  });
  int v = 0;
  const int split = VESK_SPLIT(ROOT, &picker, DEPTH, beta, beta, SPLIT_CUT, &v);
  split_over.store(true);
  stopper.join();
  // the split point's own record of a copy that left stopped
  const bool worker_stopped = split == 1 && own_copy->SplitPoint->halted;
  vesk_end_smp();
  EXPECT_EQ(split, 1);
  return in_order && worker_stopped && v < beta;  // (a cutoff stores no upper bound)
}
}  // namespace

// Cut and all split points start at beta - 1: with every move failing that
// is the value, stored as the kind's upper bound; a move that reaches the
// bound ends the split point at beta, stored as a lower bound with the move.
// A quiet move that stays below the bound loses history (in the slice of
// the thread that searched it); the one that reaches it gains.
TEST_F(SplitPoint, ValueStoresAndHistoryOfTheZeroWindowKinds)
{
  for (int k = 0; k < 2; k++)
    for (bool wins : {false, true})
      for (bool flip : {false, true})
      {
        const std::string at = Where(KIND[k], flip) + (wins ? ", one move wins" : ", every move fails");
        int VALUE;
        uint32_t target;
        typePOS *P = SplitLadder(KIND[k], flip, &VALUE, &target);
        const uint64_t key = P->DYN->HASH;
        if (wins)
          Put(ChildKey(P, target), FLAG_UPPER, 0, 0, 250, -VALUE);
        const int piece = P->sq[FROM(target)], to = TO(target);
        const int before = HISTORY[0][piece][to];
        ASSERT_EQ(HISTORY[1][piece][to], before);
        const int depth = 14;
        const int v = Split(P, TYPE[k], depth, VALUE, VALUE);
        const int lowest = std::min(HISTORY[0][piece][to], HISTORY[1][piece][to]);
        const int highest = std::max(HISTORY[0][piece][to], HISTORY[1][piece][to]);
        if (wins)
        {
          EXPECT_EQ(v, VALUE) << at;
          const typeHash *e = EntryAt(key, depth, true);
          ASSERT_NE(e, nullptr) << at << ": a lower bound of the split depth";
          EXPECT_EQ(e->ValueLower, VALUE) << at;
          EXPECT_EQ(e->move, target) << at;
          EXPECT_EQ((e->flags & FLAG_ALL) != 0, KIND[k] == ALL) << at;
          EXPECT_GT(highest, before) << at << ": history of the move that cut off";
        }
        else
        {
          EXPECT_EQ(v, VALUE - 1) << at;
          const typeHash *e = EntryAt(key, depth, false);
          ASSERT_NE(e, nullptr) << at << ": an upper bound of the split depth";
          EXPECT_EQ(e->ValueUpper, VALUE - 1) << at;
          EXPECT_EQ((e->flags & FLAG_CUT) != 0, KIND[k] == CUT) << at;
          EXPECT_LT(lowest, before) << at << ": history of a move below the bound";
        }
      }
}

// The PV split point starts at alpha: with every move below alpha that is
// its value, stored as an upper bound.
TEST_F(SplitPoint, PVSplitThatNothingRaises)
{
  for (bool flip : {false, true})
  {
    int VALUE;
    uint32_t target;
    typePOS *P = SplitLadder(ALL, flip, &VALUE, &target);
    const uint64_t key = P->DYN->HASH;
    // every reply exact and good for the opponent
    for (uint32_t m : LegalMoves(P))
      Put(ChildKey(P, m), FLAG_EXACT | FLAG_LOWER | FLAG_UPPER, 250, 200 - VALUE, 250, 200 - VALUE, REPLY);
    const int depth = 14;
    EXPECT_EQ(Split(P, SPLIT_PV, depth, VALUE - 50, VALUE + 50), VALUE - 50) << (flip ? "Black" : "White");
    const typeHash *e = EntryAt(key, depth, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ValueUpper, VALUE - 50);
  }
}

// A move of the PV loop that beats alpha leaves a lower bound at once, in
// the first slot of the key it can go to: here one whose deeper upper bound
// the exact entry that ends the split point passes over, so both are seen.
TEST_F(SplitPoint, PVSplitStoresTheMoveThatRaisesAlpha)
{
  for (bool flip : {false, true})
  {
    const std::string at = flip ? "Black" : "White";
    int VALUE;
    uint32_t target;
    typePOS *P = SplitLadder(ALL, flip, &VALUE, &target);
    const uint64_t key = P->DYN->HASH;
    for (uint32_t m : LegalMoves(P))
    {
      const int reply = m == target ? -VALUE : 200 - VALUE;  // the target scores VALUE, the others far less
      Put(ChildKey(P, m), FLAG_EXACT | FLAG_LOWER | FLAG_UPPER, 250, reply, 250, reply, REPLY);
    }
    const int depth = 14;
    PutSlot(0, key, FLAG_UPPER, 0, 0, depth + 6, VALUE + 1000);
    EXPECT_EQ(Split(P, SPLIT_PV, depth, VALUE - 50, VALUE + 50), VALUE) << at;
    const typeHash *e = HashBucket(key);
    EXPECT_EQ(e->DepthLower, depth) << at << ": the lower bound of the move";
    EXPECT_EQ(e->ValueLower, VALUE) << at;
    EXPECT_EQ(e->move, target) << at;
    EXPECT_EQ(e->DepthUpper, depth + 6) << at;
    bool exact = false;
    for (int i = 1; i < 4; i++)
      exact |= e[i].hash == (uint32_t)(key >> 32) && (e[i].flags & FLAG_EXACT) && e[i].move == target &&
               e[i].DepthLower == depth && e[i].ValueLower == VALUE;
    EXPECT_TRUE(exact) << at << ": the exact entry of the split point";
  }
}

// The depths the cut and all loops search a move at: a quiet move is
// scouted at d - 4 - BSR(c + 5) (cut) or d - 2 - BSR(c + 2) (all), c the
// quiet moves taken so far, never below 8; a check and a pawn pushed to the
// sixth rank get d - 1. The reply position is answered by an entry of that
// depth, which a deeper search would not read, and not by one a half-ply
// shallower (the reply is then searched and keeps a deeper bound).
TEST_F(SplitPoint, MoveDepthsOfTheZeroWindowLoops)
{
  struct
  {
    Kind kind;
    int depth;
    const char *fen, *move;  // the move under test, nothing planted after it
    int searched_at;
  } cases[] = {
      {CUT, 18, LADDER, LADDER_TARGET, 12},  // the first quiet move: c = 1
      {CUT, 14, LADDER, LADDER_TARGET, 8},   // 14 - 4 - 2 = 8
      {CUT, 13, LADDER, LADDER_TARGET, 8},   // 7, raised to 8
      {ALL, 16, LADDER, LADDER_TARGET, 13},
      {ALL, 12, LADDER, LADDER_TARGET, 9},
      {CUT, 14, LADDER, "a1a8", 13},         // a check
      {ALL, 14, LADDER, "a1a8", 13},
      {CUT, 14, "7k/8/8/4P3/8/8/8/R3K3 w - - 0 1", "e5e6", 13},  // a passed pawn to the sixth rank
      {ALL, 12, "7k/8/8/4P3/8/8/8/R3K3 w - - 0 1", "e5e6", 11},
  };
  for (const auto &c : cases)
    for (bool flip : {false, true})
      for (int seed : {c.searched_at, c.searched_at - 1})
      {
        const std::string at = Where(c.kind, flip) + " depth " + std::to_string(c.depth) + " " + c.fen + " " +
                               c.move + ", reply answered at depth " + std::to_string(seed);
        int VALUE;
        uint32_t target;
        typePOS *P = SplitLadder(c.kind, flip, &VALUE, &target, c.fen == LADDER ? nullptr : c.fen);
        const uint32_t move = Move(c.move, flip);
        const uint64_t child = ChildKey(P, move);
        Put(child, FLAG_LOWER, seed, 1 - VALUE, 0, 0, REPLY);
        Split(P, c.kind == CUT ? SPLIT_CUT : SPLIT_ALL, c.depth, VALUE, VALUE);
        if (seed == c.searched_at)
        {
          EXPECT_EQ(DeepestBound(child), seed) << at << ": answered, nothing searched";
        }
        else
        {
          EXPECT_GT(DeepestBound(child), seed) << at << ": searched deeper";
        }
      }
}

// A split point whose copies are stopped one after another: a copy that
// leaves stopped may drop the move it was searching, so the last copy to
// leave, even one that was never stopped, must not store the split point's
// result as if every move had been searched.
TEST_F(SplitPointHalt, LastCopyStoresNothingAfterAStoppedOne)
{
  // the order is up to the threads: a run counts only when it came out so
  int runs = 0;
  for (int attempt = 0; attempt < 200 && runs < 3; attempt++)
  {
    uint64_t key;
    if (!SplitWithWorkerStopped(&key))
      continue;
    runs++;
    EXPECT_FALSE(UpperBoundStored(key)) << "attempt " << attempt;
  }
  EXPECT_GT(runs, 0) << "the worker's copy never left first";
}
