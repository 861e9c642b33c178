// Move lists: ordering keys, the quiet-list sort, the order and words of the
// capture, quiet and evasion lists for both colours, and move-path counts
// (perft) through the generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fen_mirror.h"
#include "perft.h"

namespace
{
using perft::Code;
using perft::FromFEN;
using perft::Text;

// One list entry as the tests name it: the move text, and the whole word
// when the test pins it (0 = only the text is checked).
struct Entry
{
  std::string text;
  uint32_t word = 0;
};

std::vector<uint32_t> Words(typeMoveList *list, typeMoveList *end)
{
  EXPECT_EQ(end->move, 0u) << "list not ended by a 0 entry";
  std::vector<uint32_t> w;
  for (typeMoveList *m = list; m < end; m++)
    w.push_back(m->move);
  return w;
}

void ExpectList(const std::vector<uint32_t> &got, const std::vector<Entry> &want,
                const std::string &what)
{
  std::string gotText;
  for (uint32_t w : got)
    gotText += Text(w) + " ";
  ASSERT_EQ(got.size(), want.size()) << what << ": " << gotText;
  for (size_t i = 0; i < want.size(); i++)
  {
    EXPECT_EQ(Text(got[i]), want[i].text) << what << " entry " << i << ": " << gotText;
    if (want[i].word)
    {
      EXPECT_EQ(got[i], want[i].word) << what << " entry " << i << " (" << want[i].text << ")";
    }
  }
}

std::vector<uint32_t> Captures(typePOS *POSITION, uint64_t mask = ~0ULL)
{
  typeMoveList list[MOVE_LIST_SIZE];
  return Words(list, CaptureMoves(POSITION, list, mask));
}

std::vector<uint32_t> Quiet(typePOS *POSITION)
{
  typeMoveList list[MOVE_LIST_SIZE];
  return Words(list, OrdinaryMoves(POSITION, list));
}

std::vector<uint32_t> Evasions(typePOS *POSITION, uint64_t mask = ~0ULL)
{
  typeMoveList list[MOVE_LIST_SIZE];
  return Words(list, EvasionMoves(POSITION, list, mask));
}

// History of thread 0 at its start value, so that quiet keys are known.
void FlatHistory() { std::fill(&HISTORY[0][0][0], &HISTORY[0][0][0] + 16 * 64, (uint16_t)0x0800); }

uint32_t W(uint32_t word, const char *text, uint32_t kind = 0) { return word | Code(text, kind); }

// ---- ordering keys

// What the capture words are for: the picker hands out captures by
// descending word, the most valuable victim first and, among captures of one
// victim, the cheapest attacker first (bishops above knights); it skips the
// exchange test for a capture that wins a class (word bit 21) or trades
// within one (bit 20; a knight and a bishop are one class), never for the
// king's. A non-capturing evasion ranks below every capture: the king's step
// first, then pawn, knight, bishop, rook and queen interpositions, each
// marked for the exchange test. Words carry no move code; a king as victim,
// an own man and the colour codes are never keyed.
TEST(GenKeys, CaptureWordsOrderVictimFirstThenAttacker)
{
  EnsureTables();
  // ascending value as victim and as attacker; the king only attacks
  const int order[] = {wEnumP, wEnumN, wEnumBL, wEnumBD, wEnumR, wEnumQ, wEnumK};
  const int rank_of[8] = {-1, 0, 1, 6, 2, 2, 4, 5};   // position in order (both bishops 2)
  const int trade_class[8] = {-1, 0, 1, 9, 1, 1, 3, 4}; // knight and bishop one class
  for (int own = 0; own <= 8; own += 8)
  {
    const int opp = 8 - own;
    for (int a : order)
      for (int v : order)
      {
        SCOPED_TRACE(::testing::Message() << "attacker " << own + a << " victim " << opp + v);
        const uint32_t w = CAPTURE_VALUE[own + a][opp + v];
        if (v == wEnumK)
        {
          EXPECT_EQ(w, 0u);
          continue;
        }
        EXPECT_EQ(w & 0xffff, 0u);
        const uint32_t trade = a == wEnumK                            ? 0
                               : trade_class[v] > trade_class[a]      ? 2
                               : trade_class[v] == trade_class[a]     ? 1
                                                                      : 0;
        EXPECT_EQ(w >> 20 & 3, trade);
        for (int a2 : order)
          for (int v2 : order)
            if (v2 != wEnumK)
            {
              const uint32_t w2 = CAPTURE_VALUE[own + a2][opp + v2] >> 24, w1 = w >> 24;
              const int by_victim = rank_of[v] - rank_of[v2], by_attacker = rank_of[a2] - rank_of[a];
              const int want = by_victim ? by_victim : by_attacker;
              EXPECT_EQ(w1 > w2, want > 0) << "against " << own + a2 << " x " << opp + v2;
              EXPECT_EQ(w1 == w2, want == 0) << "against " << own + a2 << " x " << opp + v2;
            }
        // every capture above every evasion
        for (int e : order)
          EXPECT_GT(w, CAPTURE_VALUE[own + e][0]);
        // own men are not keyed
        EXPECT_EQ(CAPTURE_VALUE[own + a][own + v], 0u);
      }
    // evasions: the king's step unmarked and first, then the interpositions
    // pawn, knight, bishop, rook, queen, marked
    const int evasion_order[] = {wEnumK, wEnumP, wEnumN, wEnumBL, wEnumR, wEnumQ};
    for (int i = 0; i < 6; i++)
    {
      const uint32_t e = CAPTURE_VALUE[own + evasion_order[i]][0];
      EXPECT_EQ(e & MOVE_MARKER, evasion_order[i] == wEnumK ? 0u : (uint32_t)MOVE_MARKER) << i;
      EXPECT_EQ(e & 0x7fff, 0u) << i;
      if (i)
      {
        EXPECT_LT(e, CAPTURE_VALUE[own + evasion_order[i - 1]][0]) << i;
      }
    }
    EXPECT_EQ(CAPTURE_VALUE[own + wEnumBD][0], CAPTURE_VALUE[own + wEnumBL][0]);
  }
  for (int v = 0; v < 16; v++)
  {
    EXPECT_EQ(CAPTURE_VALUE[0][v], 0u) << v;
    EXPECT_EQ(CAPTURE_VALUE[8][v], 0u) << v;
    EXPECT_EQ(CAPTURE_VALUE[v][0] == 0, (v & 7) == 0) << v;
    EXPECT_EQ(CAPTURE_VALUE[v][8], 0u) << v;
  }
}

// ---- SortOrdinary

TEST(GenSort, DropsAndSorts)
{
  struct Case
  {
    const char *what;
    std::vector<uint32_t> in;  // the range; its terminator is appended
    uint32_t s1, s2, s3;
    std::vector<uint32_t> out;  // the range and the terminator afterwards
  };
  const Case cases[] = {
      {"only the last dropped",
       {0x08000111, 0x09000222, 0x07000333}, 0x333, 0, 0,
       {0x09000222, 0x08000111, 0, 0}},
      {"every entry dropped",
       {0x08000111, 0x09000222}, 0x222, 0x111, 0,
       {0, 0, 0}},
      {"nothing dropped: descending words, marker first on equal keys",
       {0x08000111, 0x08008222, 0x09000333, 0x08000444}, 0, 0, 0,
       {0x09000333, 0x08008222, 0x08000444, 0x08000111, 0}},
      {"dropped inside and at the end",
       {0x05000001, 0x06000002, 0x07000003, 0x04000004}, 0x4, 0x2, 0,
       {0x07000003, 0x05000001, 0, 0, 0}},
      {"dropped at the front, the tail closes up",
       {0x01000005, 0x03000006, 0x02000007}, 0, 0, 0x5,
       {0x03000006, 0x02000007, 0, 0}},
      {"a single entry", {0x08000111}, 0x222, 0, 0, {0x08000111, 0}},
      {"an empty range", {}, 0x111, 0, 0, {0}},
  };
  for (const Case &c : cases)
  {
    std::vector<typeMoveList> list;
    for (uint32_t w : c.in)
      list.push_back({w});
    list.push_back({0});
    SortOrdinary(list.data(), list.data() + c.in.size(), c.s1, c.s2, c.s3);
    std::vector<uint32_t> got;
    for (const typeMoveList &m : list)
      got.push_back(m.move);
    EXPECT_EQ(got, c.out) << c.what;
  }
}

// Lists of every length a move list can hold (up to MOVE_LIST_SIZE - 1
// entries before its terminator; the generators write up to 242), with
// words that differ in the top bit too, and random moves dropped: the kept
// words in descending order, then 0 for every place given up. In odd rounds
// some words repeat an earlier one: no generator lists a move twice, but a
// tie must not cost the list a word.
TEST(GenSort, RandomListsMatchAReferenceSort)
{
  std::mt19937 rng(7);
  for (int n = 0; n < MOVE_LIST_SIZE; n++)
    for (int round = 0; round < 4; round++)
    {
      std::vector<typeMoveList> list;
      std::vector<uint32_t> kept;
      const uint32_t code_base = 0x100 + 0x80 * (uint32_t)round;
      // up to three places dropped anywhere (n: none), as codes
      uint32_t drop[3];
      for (uint32_t &d : drop)
      {
        const int place = (int)(rng() % (uint32_t)(n + 1));
        d = place < n ? code_base + (uint32_t)place : 0;
      }
      for (int i = 0; i < n; i++)
      {
        // a distinct move code in the low bits, a random key above it
        uint32_t code = code_base + (uint32_t)i, word = (rng() & 0xffff8000u) | code;
        if (round % 2 == 1 && i > 0 && rng() % 3 == 0)
        {
          word = list[rng() % (uint32_t)i].move;
          code = MOVE_CODE(word);
        }
        list.push_back({word});
        if (code != drop[0] && code != drop[1] && code != drop[2])
          kept.push_back(word);
      }
      list.push_back({0});
      SortOrdinary(list.data(), list.data() + n, drop[0], drop[1], drop[2]);
      std::sort(kept.begin(), kept.end(), std::greater<uint32_t>());
      kept.resize((size_t)n + 1, 0);
      std::vector<uint32_t> got;
      for (const typeMoveList &m : list)
        got.push_back(m.move);
      ASSERT_EQ(got, kept) << "length " << n << " round " << round;
    }
}

// ---- append order of each generator, for both colours

TEST(GenOrder, StartPositionQuietLists)
{
  FlatHistory();
  // the double push before the single one, pawns by file, then the knights
  const char *white[] = {"a2a4", "a2a3", "b2b4", "b2b3", "c2c4", "c2c3", "d2d4",
                         "d2d3", "e2e4", "e2e3", "f2f4", "f2f3", "g2g4", "g2g3",
                         "h2h4", "h2h3", "b1a3", "b1c3", "g1f3", "g1h3"};
  const char *black[] = {"a7a5", "a7a6", "b7b5", "b7b6", "c7c5", "c7c6", "d7d5",
                         "d7d6", "e7e5", "e7e6", "f7f5", "f7f6", "g7g5", "g7g6",
                         "h7h5", "h7h6", "b8a6", "b8c6", "g8f6", "g8h6"};
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
  for (int colour = 0; colour < 2; colour++)
  {
    typePOS *POSITION = FromFEN(start + (colour ? " b" : " w") + " KQkq - 0 1");
    std::vector<Entry> want;
    for (const char *t : colour ? black : white)
      want.push_back({t, W(0x08000000, t)});
    ExpectList(Quiet(POSITION), want, colour ? "black" : "white");
    // the mask is cut to the enemy men: nothing captures an own man
    EXPECT_TRUE(Captures(POSITION).empty());
  }
}

// Bitboards are scanned from a1 upward for both colours, so the Black list
// of a mirrored position is not the mirror of the White list.
TEST(GenOrder, CaptureListsScanFromA1ForBothColours)
{
  struct Case
  {
    const char *fen;
    std::vector<Entry> want;
  };
  const Case cases[] = {
      // knights by square, each by target square, the king last
      {"4k3/8/1p6/4p3/2N5/p7/3n4/1N2K3 w - - 0 1",
       {{"b1d2", W(0xb7100000, "b1d2")}, {"b1a3", W(0xaf000000, "b1a3")},
        {"c4d2"}, {"c4a3"}, {"c4e5"}, {"c4b6"}, {"e1d2", W(0xb3000000, "e1d2")}}},
      {"1n2k3/3N4/P7/2n5/4P3/1P6/8/4K3 b - - 0 1",
       {{"c5b3"}, {"c5e4"}, {"c5a6"}, {"c5d7", W(0xb7100000, "c5d7")},
        {"b8a6"}, {"b8d7"}, {"e8d7", W(0xb3000000, "e8d7")}}},
      // en passant by the pawn on the h side first; pawn captures toward
      // file a before those toward file h
      {"4k3/8/8/2PpP3/8/2n1r3/3P4/7K w - d6 0 1",
       {{"e5d6", W(0xb0100000, "e5d6", FlagEP)}, {"c5d6", W(0xb0100000, "c5d6", FlagEP)},
        {"d2c3", W(0xb8200000, "d2c3")}, {"d2e3", W(0xc8200000, "d2e3")}}},
      {"7k/3p4/2N1R3/8/2pPp3/8/8/7K b - d3 0 1",
       {{"e4d3", W(0xb0100000, "e4d3", FlagEP)}, {"c4d3", W(0xb0100000, "c4d3", FlagEP)},
        {"d7c6", W(0xb8200000, "d7c6")}, {"d7e6", W(0xc8200000, "d7e6")}}},
  };
  for (const Case &c : cases)
    ExpectList(Captures(FromFEN(c.fen)), c.want, c.fen);
}

// ---- captures

TEST(GenCaptures, Promotions)
{
  struct Case
  {
    const char *fen;
    std::vector<Entry> want;
  };
  const Case cases[] = {
      // queen push, then the knight push when it checks (b8 reaches c6, a8
      // does not), then the captures toward file a
      {"r7/1P6/2k5/8/8/8/8/4K3 w - - 0 1",
       {{"b7b8q", W(0xd8000000, "b7b8", FlagPromQ)}, {"b7b8n", W(0xc2000000, "b7b8", FlagPromN)},
        {"b7a8q", W(0xf0200000, "b7a8", FlagPromQ)}}},
      {"r7/1Pk5/8/8/8/8/8/4K3 w - - 0 1",
       {{"b7b8q"}, {"b7a8q", W(0xf0200000, "b7a8", FlagPromQ)},
        {"b7a8n", W(0xe2200000, "b7a8", FlagPromN)}}},
      {"4k3/8/8/8/8/2K5/1p6/R7 b - - 0 1",
       {{"b2b1q", W(0xd8000000, "b2b1", FlagPromQ)}, {"b2b1n", W(0xc2000000, "b2b1", FlagPromN)},
        {"b2a1q", W(0xf0200000, "b2a1", FlagPromQ)}}},
      // no capture round the board edge from the a and h files; a pawn
      // capture onto the last rank comes only as a promotion
      {"4k3/P6r/8/8/8/8/8/4K3 w - - 0 1", {{"a7a8q"}}},
      {"4k3/r6P/8/8/8/8/8/4K3 w - - 0 1", {{"h7h8q"}}},
      {"2n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
       {{"b7b8q"}, {"b7c8q", W(0xe0200000, "b7c8", FlagPromQ)}}},
  };
  for (const Case &c : cases)
    ExpectList(Captures(FromFEN(c.fen)), c.want, c.fen);
}

TEST(GenCaptures, TargetMask)
{
  // Black knight on f2 defended by the pawn on g3, Black knight on a4 that
  // White does not attack
  typePOS *POSITION = FromFEN("4k3/1P6/8/3pP3/n7/6p1/5n2/4K3 w - d6 0 1");
  // the king takes a defended man: the search rejects it after making it
  ExpectList(Captures(POSITION), {{"e5d6"}, {"e1f2", W(0xb3000000, "e1f2")}, {"b7b8q"}}, "all");
  // targets that nothing attacks leave only en passant and promotions
  ExpectList(Captures(POSITION, SqSet[A4]), {{"e5d6"}, {"b7b8q"}}, "a4 only");
  // the mask is cut to enemy men: empty squares and own men add nothing
  ExpectList(Captures(POSITION, SqSet[A4] | SqSet[E2] | SqSet[B7] | SqSet[F6]),
             {{"e5d6"}, {"b7b8q"}}, "a4 with own and empty squares");
}

// ---- quiet moves

TEST(GenQuiet, CastlingPushesAndPromotions)
{
  FlatHistory();
  struct Case
  {
    const char *fen;
    std::vector<Entry> want;
  };
  const Case cases[] = {
      // g1 attacked: no short castling; the attacked b1 does not stop the
      // long one
      {"4k3/8/8/8/8/n6n/8/R3K2R w KQ - 0 1",
       {{"e1c1", W(0x08000000, "e1c1", FlagOO)}, {"a1b1"}, {"a1c1"}, {"a1d1"}, {"a1a2"},
        {"h1f1"}, {"h1g1"}, {"h1h2"}, {"e1d1"}, {"e1f1"}, {"e1d2"}, {"e1e2"}}},
      {"r3k2r/8/N6N/8/8/8/8/4K3 b kq - 0 1",
       {{"e8c8", W(0x08000000, "e8c8", FlagOO)}, {"a8a7"}, {"a8b8"}, {"a8c8"}, {"a8d8"},
        {"h8h7"}, {"h8f8"}, {"h8g8"}, {"e8d7"}, {"e8e7"}, {"e8d8"}, {"e8f8"}}},
      {"1n2k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1",
       {{"e1g1", W(0x08000000, "e1g1", FlagOO)}, {"a1a2"}, {"a1a3"}, {"a1a4"}, {"a1a5"},
        {"a1a6"}, {"a1a7"}, {"a1a8"}, {"h1f1"}, {"h1g1"}, {"h1h2"}, {"h1h3"}, {"h1h4"},
        {"h1h5"}, {"h1h6"}, {"h1h7"}, {"h1h8"}, {"e1d1"}, {"e1f1"}, {"e1d2"}, {"e1e2"},
        {"e1f2"}, {"b1d2"}, {"b1a3"}, {"b1c3"}}},
      // a single push under a blocked double push; a blocked pawn adds nothing;
      // the king avoids d2, which the pawn on c3 attacks
      {"4k3/8/8/8/p7/2p5/P1P5/4K3 w - - 0 1",
       {{"a2a3"}, {"e1d1"}, {"e1f1"}, {"e1e2"}, {"e1f2"}}},
      // a knight on g8 would check the king on f6: that one is a capture-list move
      {"8/6P1/5k2/8/8/8/8/4K3 w - - 0 1",
       {{"e1d1"}, {"e1f1"}, {"e1d2"}, {"e1e2"}, {"e1f2"},
        {"g7g8r", W(0x08000000, "g7g8", FlagPromR)}, {"g7g8b", W(0x08000000, "g7g8", FlagPromB)}}},
      {"7r/6P1/k7/8/8/8/8/4K3 w - - 0 1",
       {{"e1d1"}, {"e1f1"}, {"e1d2"}, {"e1e2"}, {"e1f2"},
        {"g7g8n", W(0x08000000, "g7g8", FlagPromN)}, {"g7g8r"}, {"g7g8b"},
        {"g7h8n", W(0x08000000, "g7h8", FlagPromN)}, {"g7h8r"}, {"g7h8b"}}},
      // a knight on b1 would check the king on a3
      {"4k3/8/8/8/8/K7/1p5R/8 b - - 0 1",
       {{"e8d7"}, {"e8e7"}, {"e8f7"}, {"e8d8"}, {"e8f8"}, {"b2b1r"}, {"b2b1b"}}},
      {"4k3/8/8/8/8/7K/1p6/2R5 b - - 0 1",
       {{"e8d7"}, {"e8e7"}, {"e8f7"}, {"e8d8"}, {"e8f8"}, {"b2b1n"}, {"b2b1r"}, {"b2b1b"},
        {"b2c1n"}, {"b2c1r"}, {"b2c1b"}}},
  };
  for (const Case &c : cases)
    ExpectList(Quiet(FromFEN(c.fen)), c.want, c.fen);
}

TEST(GenQuiet, CheckMarkerAndBishopKeys)
{
  FlatHistory();
  // rook c6 shields the bishop a4's line to e8; knight e4 reaches d6 and f6
  typePOS *POSITION = FromFEN("4k3/8/2R5/8/B3N3/8/8/4K3 w - - 0 1");
  std::vector<uint32_t> list = Quiet(POSITION);
  auto marked = [&](const char *text) {
    for (uint32_t w : list)
      if (MOVE_CODE(w) == Code(text))
        return (w & MOVE_MARKER) != 0;
    ADD_FAILURE() << text << " not generated";
    return false;
  };
  EXPECT_TRUE(marked("e4d6"));
  EXPECT_TRUE(marked("e4f6"));
  EXPECT_FALSE(marked("e4c5"));
  EXPECT_TRUE(marked("c6c8"));
  EXPECT_TRUE(marked("c6e6"));
  EXPECT_FALSE(marked("c6c7"));  // discovers the bishop's check: not marked
  EXPECT_FALSE(marked("c6b6"));
  EXPECT_FALSE(marked("c6g6"));  // a bishop's check square, not a rook's
  EXPECT_FALSE(marked("e1e2"));

  // Checks from one man, for both colours and both board edges (the four
  // twins of each position): a queen along both kinds of line, from d7, a4
  // and h5 on a diagonal and from d8 and e2 on a rank or file; a bishop from
  // a4 and g6; a pawn's double push, where its single push does not check.
  const struct
  {
    const char *fen, *from;
    std::vector<const char *> checks, quiet;
  } checkers[] = {
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1", {"d7", "a4", "h5", "d8", "e2"}, {"d2", "c2", "f3", "a1"}},
      {"4k3/8/8/8/8/8/2B5/4K3 w - - 0 1", "c2", {"a4", "g6"}, {"b3", "d3"}},
      {"8/8/8/4k3/8/8/3P4/4K3 w - - 0 1", "d2", {"d4"}, {"d3"}},
  };
  for (const auto &c : checkers)
    for (const FenTwin &twin : FourTwins(c.fen))
    {
      SCOPED_TRACE(twin.fen);
      list = Quiet(FromFEN(twin.fen));
      const std::string from = TwinSquare(c.from, twin);
      for (const char *to : c.checks)
        EXPECT_TRUE(marked((from + TwinSquare(to, twin)).c_str())) << c.from << to;
      for (const char *to : c.quiet)
        EXPECT_FALSE(marked((from + TwinSquare(to, twin)).c_str())) << c.from << to;
    }

  // a Black pawn checks downward
  list = Quiet(FromFEN("4k3/8/8/4p1p1/8/5K2/8/8 b - - 0 1"));
  EXPECT_TRUE(marked("e5e4"));
  EXPECT_TRUE(marked("g5g4"));
  EXPECT_FALSE(marked("e8e7"));

  // a bishop is keyed by the colour of its square
  HISTORY[0][wEnumBD][D2] = 0x1234;
  HISTORY[0][wEnumBL][E2] = 0x0777;
  POSITION = FromFEN("4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1");
  std::vector<Entry> want = {{"c1b2"}, {"c1d2", W(0x12340000, "c1d2")}, {"c1a3"}, {"c1e3"},
                             {"c1f4"}, {"c1g5"}, {"c1h6"}, {"f1e2", W(0x07770000, "f1e2")},
                             {"f1g2"}, {"f1d3"}, {"f1h3"}, {"f1c4"}, {"f1b5"},
                             {"f1a6"}, {"e1d1"}, {"e1d2"}, {"e1e2"}, {"e1f2"}};
  ExpectList(Quiet(POSITION), want, "bishops");
  FlatHistory();
}

// ---- evasions

TEST(GenEvasions, ListsAndWords)
{
  const uint32_t KING = 0x07000000;
  struct Case
  {
    const char *fen;
    std::vector<Entry> want;
  };
  const Case cases[] = {
      // knight c3 and rook e7: only king steps, not onto d1, which the knight
      // attacks, nor along the file, e1 behind the king included
      {"k7/4r3/8/8/8/2n4R/4K3/8 w - - 0 1",
       {{"e2f1", W(KING, "e2f1")}, {"e2d2"}, {"e2f2"}, {"e2d3"}, {"e2f3"}}},
      // a pawn bars no line: f3 behind the king stays open; the undefended
      // checker is taken by the king
      {"k7/8/8/3p4/4K3/8/8/8 w - - 0 1",
       {{"e4d3"}, {"e4e3"}, {"e4f3"}, {"e4d4"}, {"e4f4"}, {"e4d5", W(0xab000000, "e4d5")},
        {"e4e5"}, {"e4f5"}}},
      // a bishop on the same square bars f3
      {"k7/8/8/3b4/4K3/8/8/8 w - - 0 1",
       {{"e4d3"}, {"e4e3"}, {"e4d4"}, {"e4f4"}, {"e4d5", W(0xbb000000, "e4d5")}, {"e4e5"},
        {"e4f5"}}},
      // a defended checker is not taken by the king
      {"k7/8/2p5/3p4/4K3/8/8/8 w - - 0 1",
       {{"e4d3"}, {"e4e3"}, {"e4f3"}, {"e4d4"}, {"e4f4"}, {"e4e5"}, {"e4f5"}}},
      // the pawn that has just made its double step is taken en passant
      {"k7/8/8/3pP3/4K3/8/8/8 w - d6 0 1",
       {{"e4d3"}, {"e4e3"}, {"e4f3"}, {"e4d4"}, {"e4f4"}, {"e4d5"}, {"e4f5"},
        {"e5d6", W(0xb0100000, "e5d6", FlagEP)}}},
      {"8/8/8/4k3/3Pp3/8/8/K7 b - d3 0 1",
       {{"e5d4", W(0xab000000, "e5d4")}, {"e5f4"}, {"e5d5"}, {"e5f5"}, {"e5d6"}, {"e5e6"},
        {"e5f6"}, {"e4d3", W(0xb0100000, "e4d3", FlagEP)}}},
      // the double step uncovered a bishop: no en passant against that check
      {"k3b3/8/8/1K1pP3/8/8/8/8 w - d6 0 1",
       {{"b5b4"}, {"b5a5"}, {"b5c5"}, {"b5a6"}, {"b5b6"}}},
      // an interposing push that promotes: the queen keyed and marked, the
      // others bare
      {"r6K/3P4/8/8/8/8/8/k7 w - - 0 1",
       {{"h8g7", W(KING, "h8g7")}, {"h8h7", W(KING, "h8h7")},
        {"d7d8q", W(0x06008000, "d7d8", FlagPromQ)}, {"d7d8n", Code("d7d8", FlagPromN)},
        {"d7d8r", Code("d7d8", FlagPromR)}, {"d7d8b", Code("d7d8", FlagPromB)}}},
      // pieces onto the checker or between, keyed by the man on the square;
      // captures of the checker by pawns promote
      {"1r5K/P7/B3N3/8/8/8/5R2/k7 w - - 0 1",
       {{"h8g7"}, {"h8h7"},
        {"a7b8q", W(0xe8200000, "a7b8", FlagPromQ)}, {"a7b8n", Code("a7b8", FlagPromN)},
        {"a7b8r", Code("a7b8", FlagPromR)}, {"a7b8b", Code("a7b8", FlagPromB)},
        {"e6d8", W(0x05008000, "e6d8")}, {"e6f8", W(0x05008000, "e6f8")},
        {"a6c8", W(0x04008000, "a6c8")}, {"f2f8", W(0x03008000, "f2f8")}}},
  };
  for (const Case &c : cases)
    ExpectList(Evasions(FromFEN(c.fen)), c.want, c.fen);

  // destinations cut to the enemy men: the king's capture and the en-passant
  // capture of the checking pawn stay
  typePOS *POSITION = FromFEN("k7/8/8/3pP3/4K3/8/8/8 w - d6 0 1");
  ExpectList(Evasions(POSITION, POSITION->bitboard[bEnumOcc]), {{"e4d5"}, {"e5d6"}},
             "enemy men only");
  // king steps and interpositions go, the captures of the checker stay
  POSITION = FromFEN("1r5K/P7/B3N3/8/8/8/5R2/k7 w - - 0 1");
  ExpectList(Evasions(POSITION, POSITION->bitboard[bEnumOcc]),
             {{"a7b8q"}, {"a7b8n"}, {"a7b8r"}, {"a7b8b"}}, "enemy men only, pieces");
}

// The king's steps that do not leave it attacked, found by making each step
// to a neighbour square not held by an own man and mapping the attacks of
// the position reached: no evasion table takes part.
std::vector<std::string> LegalKingSteps(typePOS *POSITION)
{
  const int k = POSITION->wtm ? POSITION->wKsq : POSITION->bKsq;
  const int own = POSITION->wtm ? wEnumOcc : bEnumOcc;
  std::vector<std::string> steps;
  for (int to = 0; to < 64; to++)
  {
    const int df = FILE(to) - FILE(k), dr = RANK(to) - RANK(k);
    if (to == k || df < -1 || df > 1 || dr < -1 || dr > 1 || (POSITION->bitboard[own] & SqSet[to]))
      continue;
    const uint32_t move = (uint32_t)(k << 6 | to);
    Make(POSITION, move);
    Mobility(POSITION);
    if (!perft::MoverInCheck(POSITION))
      steps.push_back(Text(move));
    Undo(POSITION, move);
  }
  return steps;
}

// Check by a pawn, alone or with a second checker: a pawn attacks only the
// two squares in front of it, so it bars no line through the king, whether
// its square is the lower or the higher of the two checkers' squares, and
// on either side of the king. With only the kings and the checkers on the
// board (in double check only the king moves anyway) the list is the king's
// steps, every one that leaves it safe, in ascending order of destination.
TEST(GenEvasions, PawnCheckerListsEveryKingStep)
{
  struct Case
  {
    const char *what, *fen;  // White to move; also run on the colour twin, in
                             // which the lower and the higher checker swap
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"pawn alone, toward file a", "7k/8/8/3p4/4K3/8/8/8 w - - 0 1",
       {"e4d3", "e4e3", "e4f3", "e4d4", "e4f4", "e4d5", "e4e5", "e4f5"}},
      {"pawn alone, toward file h", "7k/8/8/5p2/4K3/8/8/8 w - - 0 1",
       {"e4d3", "e4e3", "e4f3", "e4d4", "e4f4", "e4d5", "e4e5", "e4f5"}},
      // rook a4 along the rank bars d4 and f4; f3, on the pawn's diagonal
      // behind the king, stays open; the undefended pawn is taken
      {"rook on the king's rank, on a lower square than the pawn, pawn toward file a",
       "7k/8/8/3p4/r3K3/8/8/8 w - - 0 1", {"e4d3", "e4e3", "e4f3", "e4d5", "e4e5", "e4f5"}},
      {"rook on the king's rank, on a lower square than the pawn, pawn toward file h",
       "7k/8/8/5p2/r3K3/8/8/8 w - - 0 1", {"e4d3", "e4e3", "e4f3", "e4d5", "e4e5", "e4f5"}},
      // rook e8 along the file bars e3 and e5; d3 and f3 stay open
      {"rook on the king's file, on a higher square than the pawn, pawn toward file a",
       "4r2k/8/8/3p4/4K3/8/8/8 w - - 0 1", {"e4d3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5"}},
      {"rook on the king's file, on a higher square than the pawn, pawn toward file h",
       "4r2k/8/8/5p2/4K3/8/8/8 w - - 0 1", {"e4d3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5"}},
      // knight c3 bars no line either, but guards the pawn on d5
      {"knight on a lower square than the pawn", "7k/8/8/3p4/4K3/2n5/8/8 w - - 0 1",
       {"e4d3", "e4e3", "e4f3", "e4d4", "e4f4", "e4e5", "e4f5"}},
      // bishop h7 along its diagonal bars d3 (and f5, which it reaches
      // through the king's square); the pawn on d5 bars nothing
      {"bishop on a higher square than the pawn", "7k/7b/8/3p4/4K3/8/8/8 w - - 0 1",
       {"e4e3", "e4f3", "e4d4", "e4f4", "e4d5", "e4e5"}},
  };
  for (const Case &c : cases)
    for (bool flip : {false, true})
    {
      const std::string fen = flip ? FlipFEN(c.fen) : std::string(c.fen);
      SCOPED_TRACE(std::string(c.what) + ": " + fen);
      std::vector<std::pair<int, std::string>> want;  // by destination square
      for (std::string step : c.steps)
      {
        if (flip)
          step[1] = (char)('1' + '8' - step[1]), step[3] = (char)('1' + '8' - step[3]);
        want.push_back({Square(step.c_str() + 2), step});
      }
      std::sort(want.begin(), want.end());
      std::vector<std::string> wantTexts;
      for (const auto &w : want)
        wantTexts.push_back(w.second);

      typePOS *POSITION = FromFEN(fen);
      ASSERT_TRUE(InCheck(POSITION));
      std::vector<std::string> got;
      for (uint32_t w : Evasions(POSITION))
        got.push_back(Text(w));
      EXPECT_EQ(got, wantTexts);
      EXPECT_EQ(LegalKingSteps(POSITION), wantTexts) << "the steps made one by one";
    }
}

// ---- room in a list

// Nine queens and five rooks crowded together: among the largest lists a
// position the set-up checks accept can give. Counted man by man (captures
// of h1 and d8 included): queens b4 17, c2 18, d5 25, e3 24, e8 15, f1 16,
// f6 21, g4 20, h2 15 (171); rooks a1 8, a6 9, b7 8, c8 6, h7 10 (41); the
// bishop on b8 6; the king on b2 6 (a2 a3 b1 b3 c1 c3): 224 in all. Positions reached from such
// ones by promotions reach 242 entries (fifteen queens); either way the
// lists fit MOVE_LIST_SIZE with the terminator.
TEST(GenCapacity, CrowdedPositionFits)
{
  typePOS *POSITION = FromFEN("kBRnQ3/rR5R/R4Q2/3Q4/1Q4Q1/4Q3/1KQ4Q/R4Q1r w - - 0 1");
  typeMoveList list[MOVE_LIST_SIZE];
  std::fill(list, list + MOVE_LIST_SIZE, typeMoveList{0xffffffffu});
  typeMoveList *end = perft::AllMoves(POSITION, list);
  EXPECT_EQ(end - list, 224);
  // the lists end in their terminator and write nothing beyond it
  EXPECT_EQ(end->move, 0u);
  for (typeMoveList *m = end + 1; m < list + MOVE_LIST_SIZE; m++)
    ASSERT_EQ(m->move, 0xffffffffu) << "entry " << m - list << " written";
}

// ---- move-path counts

struct PerftCase
{
  const char *name;
  const char *fen;
  int depth;
  uint64_t nodes;
};

void PrintTo(const PerftCase &c, std::ostream *os) { *os << c.fen << " depth " << c.depth; }

const PerftCase PERFT_CASES[] = {
    {"StartPosition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"CastlingAndPins", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4,
     4085603},
    {"RookEndgameEnPassant", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"PromotionsInCheck", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4,
     422333},
    {"CheckingKnight", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    // en passant never wraps round the board edge: the pawn on a6 does not
    // take toward h6, nor the one on h4 toward a6 (king 5, pawns 3)
    {"EnPassantBesideTheHFile", "4k3/8/P7/6Pp/8/8/8/4K3 w - h6 0 1", 1, 8},
    {"EnPassantBesideTheAFile", "4k3/8/8/pP6/7P/8/8/4K3 w - a6 0 1", 1, 8},
    {"SymmetricMiddlegame",
     "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
};

class PerftCounts : public ::testing::TestWithParam<PerftCase>
{
};

TEST_P(PerftCounts, AgreeForBothColours)
{
  const PerftCase &c = GetParam();
  EXPECT_EQ(perft::Perft(c.fen, c.depth), c.nodes) << c.fen;
  const std::string mirrored = FlipFEN(c.fen);
  EXPECT_EQ(perft::Perft(mirrored, c.depth), c.nodes) << mirrored;
}

INSTANTIATE_TEST_SUITE_P(Perft, PerftCounts, ::testing::ValuesIn(PERFT_CASES),
                         [](const ::testing::TestParamInfo<PerftCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(FenFlip, ExchangesColoursRanksRightsAndEnPassant)
{
  EXPECT_EQ(FlipFEN("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"),
            "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1");
  EXPECT_EQ(FlipFEN("4k3/8/8/3pP3/8/8/8/4K3 w Kq d6 3 9"),
            "4k3/8/8/8/3Pp3/8/8/4K3 b Qk d3 3 9");
}
}  // namespace
