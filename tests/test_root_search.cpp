// Root driver and root iteration: fixed-depth searches of the main record,
// run the way the search driver runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "fixtures.h"
#include "search_fixture.h"
#include "perft.h"

namespace
{
struct RootResult
{
  uint32_t move;
  int score, depth;
  uint64_t nodes;
};

using perft::LegalMoves;

int RootListLength()
{
  int n = 0;
  while (ROOT_MOVE_LIST[n].move)
    n++;
  return n;
}

// A full new game, the position of fen (the start position for nullptr)
// and the limits of "go depth <plies>" for a game search.
void Prepare(const char *fen, int plies)
{
  typePOS *POSITION = ROOT_POSIZIONE0;
  NewGame(POSITION, 1);
  if (fen)
    ReadFEN(POSITION, fen);
  char go[32];
  snprintf(go, sizeof go, "go depth %d", plies);
  InitSearch(POSITION, go);
  ANALYSING = 0;  // without a clock the line means analysis; play is tested here
}

// The search driver up to the take-back to the root, without its output.
RootResult RunRootDriver()
{
  typePOS *POSITION = ROOT_POSIZIONE0;
  DriveSearch(POSITION);
  SUPPRESS_INPUT = 0;
  return {ROOT_BEST_MOVE, ROOT_SCORE, ROOT_DEPTH, POSITION->nodes};
}

RootResult SearchPosition(const char *fen, int plies)
{
  Prepare(fen, plies);
  return RunRootDriver();
}

// Searches of the main record with standard input on an empty pipe.
class RootSearch : public SearchFixture
{
};


// The best move is legal, the list holds exactly the legal moves with the
// best one first, and the exact result is in the PV table. (That the
// benchmark's counts repeat is shown on the whole benchmark, in a process.)
TEST_F(RootSearch, BenchmarkPositionsAtFixedDepth)
{
  const int plies = 3;
  int index = 0;
  for (const char *fen : BENCHMARK_POS)
  {
    SCOPED_TRACE(fen);
    const std::vector<uint32_t> legal = LegalMoves(fen);
    const RootResult first = SearchPosition(fen, plies);

    EXPECT_NE(std::find(legal.begin(), legal.end(), first.move), legal.end());
    EXPECT_EQ(first.depth, 2 * plies);
    EXPECT_GT(first.score, -VALUE_MATE_BOUND);
    EXPECT_LT(first.score, VALUE_MATE_BOUND);
    EXPECT_EQ(RootListLength(), (int)legal.size());
    EXPECT_EQ(MOVE_CODE(ROOT_MOVE_LIST[0].move), first.move);
    EXPECT_GT(first.nodes, 0u);

    const uint64_t key = ROOT_POSIZIONE0->DYN->HASH;
    const typePVHash *bucket = PVBucket(key);
    const typePVHash *entry = nullptr;
    for (int i = 0; i < 4; i++)
      if (bucket[i].hash == key)
        entry = bucket + i;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->move, first.move);
    EXPECT_EQ(entry->depth, 2 * plies);
    EXPECT_EQ(entry->Value, first.score);
    RecordProperty("nodes_" + std::to_string(++index), std::to_string(first.nodes));
  }
}

// Past the full-window iterations the driver searches in aspiration windows
// and the later root moves with zero-window scouts.
TEST_F(RootSearch, DeeperSearchThroughAspirationWindows)
{
  const char *fen = "8/5pk1/6p1/8/3P4/6P1/5PK1/8 w - - 0 1";
  const std::vector<uint32_t> legal = LegalMoves(fen);
  const RootResult first = SearchPosition(fen, 8);
  EXPECT_NE(std::find(legal.begin(), legal.end(), first.move), legal.end());
  EXPECT_EQ(first.depth, 16);
  EXPECT_EQ(MOVE_CODE(ROOT_MOVE_LIST[0].move), first.move);
  const RootResult again = SearchPosition(fen, 8);
  EXPECT_EQ(again.nodes, first.nodes);
  EXPECT_EQ(again.move, first.move);
  EXPECT_EQ(again.score, first.score);
  RecordProperty("nodes_deep", std::to_string(first.nodes));
}

TEST_F(RootSearch, NoLegalMoveAtTheRoot)
{
  const struct
  {
    const char *fen;
    int score;
  } cases[] = {
      {"7k/8/8/8/8/8/5PPP/r5K1 w - - 0 1", -VALUE_MATE},  // White mated on the back rank
      {"R5k1/5ppp/8/8/8/8/8/7K b - - 0 1", -VALUE_MATE},  // Black mated on the back rank
      {"7k/8/8/8/8/8/5q2/7K w - - 0 1", 0},               // White stalemated
      {"7k/5Q2/8/8/8/8/8/7K b - - 0 1", 0},               // Black stalemated
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.fen);
    const RootResult r = SearchPosition(c.fen, 3);
    EXPECT_EQ(r.move, 0u);
    EXPECT_EQ(r.score, c.score);
    EXPECT_EQ(r.depth, 0);
    EXPECT_EQ(ROOT_MOVE_LIST[0].move, 0u);
  }
}

TEST_F(RootSearch, FindsMateInOne)
{
  const struct
  {
    const char *fen, *mate;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8"},
      {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.fen);
    const RootResult r = SearchPosition(c.fen, 2);
    EXPECT_EQ(perft::Text(r.move), c.mate);
    EXPECT_EQ(r.score, VALUE_MATE - 1);
  }
}

// A forced move is not played at once: the search runs to its limit.
TEST_F(RootSearch, SingleLegalMoveIsSearchedToTheLimit)
{
  const RootResult r = SearchPosition("k7/8/8/8/8/8/1r6/K7 w - - 0 1", 3);
  EXPECT_EQ(perft::Text(r.move), "a1b2");
  EXPECT_EQ(r.depth, 6);
  EXPECT_EQ(RootListLength(), 1);
}

// After the first iteration a best move that no other move came near is easy.
TEST_F(RootSearch, EasyMoveAfterTheFirstIteration)
{
  const char *cases[] = {
      "k7/8/8/8/8/8/1r6/K7 w - - 0 1",  // the only legal move
      "k7/8/8/3q4/8/8/8/K2R4 w - - 0 1",  // the rook takes a free queen
  };
  for (const char *fen : cases)
  {
    SCOPED_TRACE(fen);
    const RootResult r = SearchPosition(fen, 1);
    EXPECT_EQ(r.depth, 2);
    EXPECT_EQ(EASY_MOVE, 1);
  }
}

// The search after one that stored an exact result for the root, as the
// previous search of the game left it.
struct StoredExact
{
  const char *what, *fen;
  uint32_t move;
  int stored_depth, value, previous_depth, previous_fast;
  unsigned char ponder, allow;
};

const char *const FORCED = "k7/8/8/8/8/8/1r6/K7 w - - 0 1";  // Kxb2 is the only move

RootResult SearchAfter(const StoredExact &c)
{
  Prepare(c.fen, 2);
  HashExactNew(ROOT_POSIZIONE0->DYN->HASH, c.move, c.stored_depth, c.value, FLAG_EXACT);
  PREVIOUS_DEPTH = c.previous_depth;
  PREVIOUS_FAST = c.previous_fast;
  UCI_PONDER = c.ponder;
  ALLOW_INSTANT_MOVE = c.allow;
  return RunRootDriver();
}

// The stored move is played without a search when no other move comes
// within 50 of its score; without every condition the search runs as usual.
TEST_F(RootSearch, InstantMoveFromTheTableOnlyWhenEveryConditionHolds)
{
  const uint32_t kxb2 = perft::Code("a1b2");
  const struct
  {
    StoredExact c;
    bool instant;
  } rows[] = {
      {{"all conditions hold", FORCED, kxb2, 20, 100, 20, 1, 0, 1}, true},
      {{"another move comes within 50", nullptr, perft::Code("e2e4"), 20, -20000, 20, 1, 0, 1}, false},
      {{"the previous search was instant", FORCED, kxb2, 20, 100, 20, 0, 0, 1}, false},
      {{"Ponder is on", FORCED, kxb2, 20, 100, 20, 1, 1, 1}, false},
      {{"instant moves are not allowed", FORCED, kxb2, 20, 100, 20, 1, 0, 0}, false},
      {{"the previous search was shallow", FORCED, kxb2, 20, 100, 17, 1, 0, 1}, false},
      {{"the entry is too shallow", FORCED, kxb2, 20, 100, 27, 1, 0, 1}, false},
      {{"a mate score", FORCED, kxb2, 20, 25000, 20, 1, 0, 1}, false},
  };
  for (const auto &row : rows)
  {
    const StoredExact &c = row.c;
    SCOPED_TRACE(c.what);
    const RootResult r = SearchAfter(c);
    if (row.instant)
    {
      EXPECT_EQ(r.move, c.move);
      EXPECT_EQ(r.score, c.value);
      EXPECT_EQ(r.depth, c.stored_depth);
      EXPECT_EQ(PREVIOUS_FAST, 0);
    }
    else
    {
      EXPECT_EQ(r.depth, 4);
      EXPECT_EQ(PREVIOUS_FAST, 1);
    }
  }
}
}  // namespace
