// The PV node and the quiescence searches, driven directly on small
// positions prepared as the search driver prepares its root: mate and
// stalemate scores, table cutoffs, standing pat, captures and evasions,
// the stop rule, the bound clamps and the ply-stack guard; and the shared
// rules of the node searches (history, killers, evasion order). The draws by
// rule are tested in test_draw_rules.cpp.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fen_flip.h"
#include "fixtures.h"
#include "search_root.h"
#include "perft.h"

namespace
{
using perft::Code;
using perft::Text;

int PV(typePOS *POSITION, int ALPHA, int BETA, int depth)
{
  const int check = InCheck(POSITION);
  return POSITION->wtm ? PVNodeWhite(POSITION, ALPHA, BETA, depth, check)
                       : PVNodeBlack(POSITION, ALPHA, BETA, depth, check);
}

// Plays a move as the search does (make, then evaluate the new position).
void Play(typePOS *POSITION, const char *text)
{
  const uint32_t move = Code(text);
  if (POSITION->wtm)
    MakeWhite(POSITION, move);
  else
    MakeBlack(POSITION, move);
  Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, move);
}

// The table entry of a key, or null.
typeHash *Entry(uint64_t key)
{
  typeHash *b = HashBucket(key);
  for (int i = 0; i < 4; i++)
    if (b[i].hash == (uint32_t)(key >> 32))
      return b + i;
  return nullptr;
}


std::string HandedBack(typePOS *POSITION) { return Text((POSITION->DYN + 1)->move); }


// ------------------------------------------------------------------ PV node

struct Solved
{
  const char *fen;
  int depth;
  int score;         // for the side to move
  const char *best;  // the move handed back, "" when any move will do
};

// Mate scores count plies from the root: mating in one scores 29999, in two
// 29997; being mated at the root -30000; stalemate 0.
const Solved SOLVED[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 4, 29999, "a1a8"},
    {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 6, 29997, ""},
    {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 4, -30000, ""},
    {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 4, 0, ""},
};

TEST(SearchNodes, MateAndStalemateScoresForBothColours)
{
  for (const Solved &c : SOLVED)
    for (bool flip : {false, true})
    {
      const std::string fen = flip ? FlipFEN(c.fen) : std::string(c.fen);
      typePOS *POSITION = Root(fen);
      EXPECT_EQ(PV(POSITION, -VALUE_MATE, VALUE_MATE, c.depth), c.score) << fen;
      if (c.score > VALUE_MATE_BOUND)
      {
        // the win is stored exact with the move handed back
        const uint32_t move = (POSITION->DYN + 1)->move;
        ASSERT_NE(move, 0u) << fen;
        const typeHash *e = Entry(POSITION->DYN->HASH);
        ASSERT_NE(e, nullptr) << fen;
        EXPECT_TRUE(e->flags & FLAG_EXACT) << fen;
        EXPECT_EQ(e->ValueLower, c.score) << fen;
        EXPECT_EQ(e->move, move) << fen;
        if (*c.best)
        {
          EXPECT_EQ(HandedBack(POSITION), flip ? FlipSquareText(c.best) : std::string(c.best)) << fen;
        }
      }
      else
      {
        // a position without a legal move is never stored
        EXPECT_EQ(Entry(POSITION->DYN->HASH), nullptr) << fen;
        EXPECT_EQ((POSITION->DYN + 1)->move, 0u) << fen;
      }
    }
}

TEST(SearchNodes, MatedScoreCountsTheHeight)
{
  typePOS *POSITION = Root("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
  POSITION->height = 3;
  EXPECT_EQ(PVNodeBlack(POSITION, -VALUE_MATE, VALUE_MATE, 4, 1), 3 - VALUE_MATE);
  EXPECT_EQ(PVQsearchBlackCheck(POSITION, -VALUE_MATE, VALUE_MATE, 1), 3 - VALUE_MATE);
  EXPECT_EQ(QsearchBlackCheck(POSITION, -1000, 0), 3 - VALUE_MATE);
}

// Mate and stalemate are never stored, so a PV node without a legal move
// meets no hash move however often it is searched; its internal deepening
// must still stay cheap at the deepest iterations.
TEST(SearchNodes, NodeWithoutMovesIsCheapAtAnyDepth)
{
  const struct
  {
    const char *fen;
    int check, score;
  } cases[] = {{"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 1, -VALUE_MATE}, {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, 0}};
  for (const auto &c : cases)
  {
    typePOS *POSITION = Root(c.fen);
    const uint64_t start = GetClock();
    EXPECT_EQ(PVNodeBlack(POSITION, -VALUE_MATE, VALUE_MATE, 180, c.check), c.score) << c.fen;
    EXPECT_LT(GetClock() - start, 5000000u) << c.fen;
  }
}

TEST(SearchNodes, SameSearchSameNodeCount)
{
  uint64_t nodes[2];
  int score[2];
  for (int run = 0; run < 2; run++)
  {
    typePOS *POSITION = Root("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
    POSITION->nodes = 0;
    score[run] = PV(POSITION, -VALUE_MATE, VALUE_MATE, 10);
    nodes[run] = POSITION->nodes;
  }
  EXPECT_EQ(score[0], score[1]);
  EXPECT_EQ(nodes[0], nodes[1]);
  EXPECT_GT(nodes[0], 0u);
}

// A mate in one, which every routine would otherwise find or stand above.
const char *MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - %d 1";

std::string WithHalfmoves(int n)
{
  char fen[64];
  snprintf(fen, sizeof(fen), MATE_IN_ONE, n);
  return fen;
}

// ------------------------------------------------------------------ table

TEST(SearchNodes, PVNodeEndsOnlyOnADeepEnoughExactEntry)
{
  const char *fen = "4k3/8/8/8/8/8/8/4K2R w - - 0 1";
  const uint32_t move = Code("h1h7");
  struct
  {
    uint8_t flags;
    int depth_lower, value_lower, depth_upper, value_upper;
    int depth;        // of the search
    bool analysing;
    bool ends;        // with the value below
    int value;
  } cases[] = {
      {FLAG_EXACT, 6, 1234, 6, 1234, 6, false, true, 1234},
      {FLAG_EXACT, 7, 1200, 5, 1300, 6, false, true, 1200},  // the deeper bound's value
      {FLAG_EXACT, 5, 1200, 7, 1300, 6, false, true, 1300},
      {FLAG_EXACT, 6, 1234, 6, 1234, 8, false, false, 0},   // not deep enough
      {FLAG_EXACT, 6, 1234, 6, 1234, 6, true, false, 0},    // analysis goes on
      {FLAG_LOWER, 20, 1234, 0, 0, 6, false, false, 0},     // a bound is not enough
  };
  for (const auto &c : cases)
  {
    typePOS *POSITION = Root(fen);
    ANALYSING = c.analysing;
    typeHash *e = Put(POSITION->DYN->HASH, c.flags, c.depth_lower, c.value_lower, c.depth_upper, c.value_upper, move);
    e->age = (uint8_t)(AGE + 7);
    POSITION->nodes = 0;
    const int v = PVNodeWhite(POSITION, -VALUE_MATE, VALUE_MATE, c.depth, 0);
    if (c.ends)
    {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(POSITION->nodes, 0u) << "no move searched";
      EXPECT_EQ(HandedBack(POSITION), "h1h7") << "the hash move is handed back";
      EXPECT_EQ(e->age, (uint8_t)AGE) << "a cutoff refreshes the entry";
    }
    else
    {
      EXPECT_GT(POSITION->nodes, 0u) << "the node was searched";
      EXPECT_LT(v, 1000);
    }
    ANALYSING = 0;
  }
}

TEST(SearchNodes, QuiescenceTableCutoffs)
{
  struct
  {
    uint8_t flags;
    int depth_lower, value_lower, depth_upper, value_upper;
    int VALUE;   // the zero-window bound
    int ALPHA, BETA;  // the PV quiescence window
    bool zw_ends, pv_ends;
    int zw_value, pv_value;
  } cases[] = {
      // any nonzero depth is enough; the bound must settle the question
      {FLAG_LOWER, 1, 300, 0, 0, 250, -100, 250, true, true, 300, 300},
      {FLAG_LOWER, 1, 300, 0, 0, 350, -100, 350, false, false, 0, 0},
      {FLAG_UPPER, 0, 0, 1, -300, -250, -250, 100, true, true, -300, -300},
      {FLAG_UPPER, 0, 0, 1, -300, -350, -350, 100, false, false, 0, 0},
      // an exact entry ends the PV quiescence even inside the window; the
      // zero-window search reads it as its two bounds
      {FLAG_EXACT, 1, 40, 1, 40, 100, -100, 100, true, true, 40, 40},
      {FLAG_EXACT, 1, 40, 1, 40, 41, -100, 41, true, true, 40, 40},
      {FLAG_EXACT, 1, 40, 1, 40, 40, -100, 40, true, true, 40, 40},
  };
  for (const auto &c : cases)
  {
    typePOS *POSITION = Root("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    const uint64_t key = POSITION->DYN->HASH;
    Put(key, c.flags, c.depth_lower, c.value_lower, c.depth_upper, c.value_upper);
    const int zw = QsearchWhite(POSITION, c.VALUE, 0);
    if (c.zw_ends)
      EXPECT_EQ(zw, c.zw_value) << "VALUE " << c.VALUE;
    else
      EXPECT_EQ(zw, POSITION->DYN->Value + 5) << "VALUE " << c.VALUE;
    Put(key, c.flags, c.depth_lower, c.value_lower, c.depth_upper, c.value_upper);
    const int pv = PVQsearchWhite(POSITION, c.ALPHA, c.BETA, 1);
    if (c.pv_ends)
      EXPECT_EQ(pv, c.pv_value) << "window " << c.ALPHA << " " << c.BETA;
    else
      EXPECT_EQ(pv, POSITION->DYN->Value + 5) << "window " << c.ALPHA << " " << c.BETA;
  }
}

// ------------------------------------------------------------------ entry rules

typedef int (*Routine)(typePOS *);
struct Named
{
  const char *name;
  Routine run;
};

// Each routine with a wide window or a bound the static value cannot reach.
const Named ROUTINES[] = {
    {"PVNodeWhite", [](typePOS *P) { return PVNodeWhite(P, -VALUE_MATE, VALUE_MATE, 6, 0); }},
    {"PVQsearchWhite", [](typePOS *P) { return PVQsearchWhite(P, -VALUE_MATE, VALUE_MATE, 1); }},
    {"PVQsearchWhiteCheck", [](typePOS *P) { return PVQsearchWhiteCheck(P, -VALUE_MATE, VALUE_MATE, 1); }},
    {"QsearchWhite", [](typePOS *P) { return QsearchWhite(P, 20000, 0); }},
    {"QsearchWhiteCheck", [](typePOS *P) { return QsearchWhiteCheck(P, 20000, 0); }},
};

TEST(SearchNodes, StopFlagReturnsZeroFromEveryRoutine)
{
  for (const Named &r : ROUTINES)
  {
    typePOS *POSITION = Root(WithHalfmoves(0));
    POSITION->stop = 1;
    POSITION->nodes = 0;
    EXPECT_EQ(r.run(POSITION), 0) << r.name;
    EXPECT_EQ(POSITION->nodes, 0u) << r.name;
    POSITION->stop = 0;
  }
}

TEST(SearchNodes, BoundsBeyondMateAreClampedFirst)
{
  typePOS *POSITION = Root(WithHalfmoves(0));
  POSITION->stop = 1;  // the clamps come before the stop test in these
  EXPECT_EQ(PVNodeWhite(POSITION, -30005, -30001, 6, 0), -30000);
  EXPECT_EQ(PVNodeWhite(POSITION, 30001, 30005, 6, 0), 30000);
  EXPECT_EQ(QsearchWhite(POSITION, 30000, 0), 29999);
  EXPECT_EQ(QsearchWhite(POSITION, -30000, 0), -29999);
  EXPECT_EQ(QsearchWhiteCheck(POSITION, 30000, 0), 29999);
  POSITION->stop = 0;
  EXPECT_EQ(PVQsearchWhite(POSITION, -30005, -30001, 1), -30000);
  EXPECT_EQ(PVQsearchWhite(POSITION, 30001, 30005, 1), 30000);
}

// At the end of the ply stack, or of the repetition history, or at the
// height limit, a node is a leaf that answers with its static value.
TEST(SearchNodes, PlyStackGuardMakesALeaf)
{
  enum { HEIGHT, RECORD, KEYS };
  for (int limit : {HEIGHT, RECORD, KEYS})
    for (const Named &r : ROUTINES)
    {
      typePOS *POSITION = Root(WithHalfmoves(0));
      typeDYNAMIC *top = POSITION->DYN_ROOT + PLY_STACK_GUARD;
      if (limit == HEIGHT)
        POSITION->height = SEARCH_HEIGHT_LIMIT;
      else if (limit == RECORD)
      {
        *top = *POSITION->DYN;
        top[-1] = POSITION->DYN[-1];
        POSITION->DYN = top;
      }
      else
      {
        POSITION->STACK[PLY_STACK_GUARD] = POSITION->DYN->HASH;
        POSITION->StackHeight = PLY_STACK_GUARD;
      }
      POSITION->nodes = 0;
      EXPECT_EQ(r.run(POSITION), POSITION->DYN->Value) << r.name << " limit " << limit;
      EXPECT_EQ(POSITION->nodes, 0u) << r.name << " limit " << limit;
    }
}

// ------------------------------------------------------------------ shared rules

TEST(SearchNodes, HistoryArithmeticAndKillers)
{
  typePOS *POSITION = Root("4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1");
  const uint32_t quiet = Code("g1f3");
  uint16_t &h = HISTORY[0][wEnumN][F3];
  struct
  {
    uint16_t start;
    int depth;
    bool reward;
    uint16_t result;
  } cases[] = {
      {0x0800, 16, true, 0x1770},
      {0x0800, 16, false, 0x0780},
      {0x0800, 8, true, 0x0FB8},
      {0xFF00, 256, true, 0xFF00},
      {0xFF00, 300, true, 0xFF00},  // deeper than the rule allows: held at 256
      {0x0800, 300, false, 0x0000},
  };
  for (const auto &c : cases)
  {
    h = c.start;
    if (c.reward)
      RewardQuietMove(POSITION, quiet, c.depth);
    else
      PenalizeQuietMove(POSITION, quiet, c.depth, POSITION->DYN->Value);
    EXPECT_EQ(h, c.result) << std::hex << c.start << " depth " << std::dec << c.depth;
  }

  // no penalty when the static value stood well below the bound
  h = 0x0800;
  PenalizeQuietMove(POSITION, quiet, 16, POSITION->DYN->Value + 50);
  EXPECT_EQ(h, 0x0800);

  // killers: a new move pushes killer 1 down; the same move changes nothing
  typeDYNAMIC *DYN = POSITION->DYN;
  DYN->killer1 = 0x111, DYN->killer2 = 0x222;
  RewardQuietMove(POSITION, quiet, 8);
  EXPECT_EQ(DYN->killer1, quiet);
  EXPECT_EQ(DYN->killer2, 0x111);
  RewardQuietMove(POSITION, quiet, 8);
  EXPECT_EQ(DYN->killer1, quiet);
  EXPECT_EQ(DYN->killer2, 0x111);
}

// The order of an evasion list: the hash move first (or dropped), then the
// captures, killer 1, killer 2 and the other evasions by history, sorted in
// place from the list's very first entry, as the PV node calls it.
TEST(SearchNodes, EvasionOrder)
{
  struct
  {
    const char *what, *fen, *killer1, *killer2, *hash_move;
    std::vector<std::pair<const char *, uint16_t>> king_history;  // the king's step to a square
    std::vector<const char *> order;  // from the hash move on; the rest by descending word
  } cases[] = {
      // Bxe8 captures, Bb5-e2 and Ng1-e2 interpose, the king has four steps
      {"the rook on e8 checks", "4r1k1/8/8/1B6/8/8/8/4K1N1 w - - 0 1", "e1f2", "e1d1", "g1e2", {},
       {"g1e2", "b5e8", "e1f2", "e1d1"}},
      // Nxe5 takes, Re2 and Be2 block, the king steps
      {"the rook on e5 checks, the king's steps by history", "4k3/8/8/4r3/2B5/5N2/7R/4K3 w - - 0 1", "h2e2",
       "e1f2", "e1d1", {{"f1", 0x3000}, {"d1", 0x2000}, {"d2", 0x0100}},
       {"e1d1", "f3e5", "h2e2", "e1f2", "e1f1", "e1d2", "c4e2"}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    ResetHistory();
    typePOS *POSITION = Root(c.fen);
    ASSERT_NE(POSITION->DYN->wKcheck, 0u);
    POSITION->DYN->killer1 = (uint16_t)Code(c.killer1);
    POSITION->DYN->killer2 = (uint16_t)Code(c.killer2);
    for (const auto &h : c.king_history)
      HISTORY[POSITION->cpu][wEnumK][perft::Square(h.first)] = h.second;
    const uint32_t hash_move = Code(c.hash_move);
    typeMoveList list[MOVE_LIST_SIZE];

    const int n = OrderedEvasions<WHITE>(POSITION, list, hash_move, HASH_MOVE_FIRST);
    EXPECT_EQ(n, 7);
    for (size_t i = 0; i < c.order.size(); i++)
      EXPECT_EQ(Text(list[i].move), c.order[i]) << "entry " << i;
    EXPECT_EQ(list[0].move >> 16, 0xFFFFu);
    for (int i = 1; i + 1 < n; i++)
      EXPECT_GE(list[i].move, list[i + 1].move) << "descending at " << i;
    EXPECT_EQ(list[n].move, 0u);

    // the in-check routines search the hash move first by themselves and drop it
    EXPECT_EQ(OrderedEvasions<WHITE>(POSITION, list, hash_move, HASH_MOVE_DROPPED), n);
    for (size_t i = 1; i < c.order.size(); i++)
      EXPECT_EQ(Text(list[i - 1].move), c.order[i]) << "entry " << i - 1;
    EXPECT_EQ(list[n - 1].move, 0u) << "the dropped hash move ends the list";
    for (int i = 0; i < n - 1; i++)
      EXPECT_NE(MOVE_CODE(list[i].move), hash_move);
  }
  ResetHistory();
}

// ------------------------------------------------------------------ quiescence

TEST(Qsearch, StandsPatWithoutStoring)
{
  typePOS *POSITION = Root("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  const int s = POSITION->DYN->Value + 5;
  EXPECT_EQ(QsearchWhite(POSITION, s, 0), s);
  EXPECT_EQ(PVQsearchWhite(POSITION, s - 10, s, 1), s);
  EXPECT_EQ(Entry(POSITION->DYN->HASH), nullptr);

  // one above: nothing to try, the stand-pat score is an upper bound
  EXPECT_EQ(QsearchWhite(POSITION, s + 1, 0), s);
  const typeHash *e = Entry(POSITION->DYN->HASH);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->flags, FLAG_UPPER);
  EXPECT_EQ(e->DepthUpper, 1);
  EXPECT_EQ(e->ValueUpper, s);
}

TEST(Qsearch, CaptureScoresTheReplyAndStoresIt)
{
  // Rxd5 wins the undefended queen; the reply has nothing but its stand pat
  typePOS *POSITION = Root("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  const int VALUE = 0;
  ASSERT_LT(POSITION->DYN->Value + 5, VALUE);
  const uint64_t key = POSITION->DYN->HASH;

  // the reply position as the search evaluates it
  const uint32_t capture = Code("d1d5");
  MakeWhite(POSITION, capture);
  Eval(POSITION, VALUE - 150, VALUE + 150, capture);
  const int reply = POSITION->DYN->Value + 5;
  UndoWhite(POSITION, capture);
  HashClear();

  const int v = QsearchWhite(POSITION, VALUE, 0);
  EXPECT_EQ(v, -reply);
  EXPECT_GE(v, VALUE);
  const typeHash *e = Entry(key);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->flags, FLAG_LOWER);
  EXPECT_EQ(e->DepthLower, 1);
  EXPECT_EQ(e->ValueLower, v);
  EXPECT_EQ(e->move, capture);
}

TEST(Qsearch, TargetsShrinkWithTheDeficit)
{
  // Rxd5 wins a rook; 800 or more below the bound rooks are no longer
  // worth trying (the queen always is)
  typePOS *POSITION = Root("4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1");
  const int s = POSITION->DYN->Value + 5;
  EXPECT_GT(QsearchWhite(POSITION, s + 799, 0), s + 300) << "rook capture tried";
  POSITION = Root("4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1");
  EXPECT_EQ(QsearchWhite(POSITION, s + 801, 0), s) << "rook capture left out";
}

TEST(Qsearch, InCheck)
{
  // back-rank mate: the rook on a1 checks and nothing can answer it
  const char *mated = "4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1";
  typePOS *POSITION = Root(mated);
  const int s = POSITION->DYN->Value + 10;
  struct
  {
    int VALUE;
    int result;
  } cases[] = {
      {s, -VALUE_MATE},  // near the bound every evasion counts: none is mate
      {s + 100, s},      // far below: only captures, and there are none
      {s + 300, s + 200},
  };
  for (const auto &c : cases)
  {
    POSITION = Root(mated);
    EXPECT_EQ(QsearchWhiteCheck(POSITION, c.VALUE, 0), c.result) << "VALUE " << c.VALUE;
  }
  POSITION = Root(mated);
  EXPECT_EQ(PVQsearchWhiteCheck(POSITION, s - 100, s + 100, 1), -VALUE_MATE);

  // the knight on b3 can take the checker
  typePOS *P2 = Root("4k3/8/8/8/8/1N6/5PPP/r5K1 w - - 0 1");
  const int s2 = P2->DYN->Value + 10;
  EXPECT_GT(QsearchWhiteCheck(P2, s2, 0), -VALUE_MATE_BOUND);
  P2 = Root("4k3/8/8/8/8/1N6/5PPP/r5K1 w - - 0 1");
  const int pv = PVQsearchWhiteCheck(P2, -1000, 1000, 1);
  EXPECT_GT(pv, -VALUE_MATE_BOUND);
  Play(P2, "b3a1");
  EXPECT_NE(Entry(P2->DYN->HASH), nullptr) << "the capture of the checker was searched";
}

TEST(Qsearch, LosingCapturesOnlyOnTheFirstPVPly)
{
  // Qxd5 loses the queen to exd5: the exchange test refuses it, so it is
  // tried only after the other moves on the first PV quiescence ply
  const char *fen = "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1";
  for (int depth : {1, 0})
  {
    typePOS *POSITION = Root(fen);
    PVQsearchWhite(POSITION, -VALUE_MATE, VALUE_MATE, depth);
    Play(POSITION, "d1d5");
    EXPECT_EQ(Entry(POSITION->DYN->HASH) != nullptr, depth == 1) << "ply " << depth;
  }
}
}  // namespace
