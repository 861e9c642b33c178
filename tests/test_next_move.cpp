// The move picker: the order and origin (phase) of every move it hands out
// in each of its sequences, the hash move and killers offered once, the
// deferred captures, and the mirrored picker for Black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fen_flip.h"
#include "perft.h"

namespace
{
using perft::Code;
using perft::FromFEN;
using perft::Text;

// One move handed out: the whole entry and the phase the picker was left in.
struct Pick
{
  uint32_t entry;
  int phase;
};

// Quiet keys that differ by piece kind and by destination, the same for a
// White man and its mirrored Black twin, so that the quiet order of a
// position and of its mirror agree.
void DistinctHistory()
{
  EnsureTables();  // the start-up would reset the table afterwards
  for (int piece = 0; piece < 16; piece++)
    for (int to = 0; to < 64; to++)
    {
      const int rel = piece < 8 ? to : to ^ 56;
      HISTORY[0][piece][to] = (uint16_t)(0x100 + (piece & 7) * 64 + rel);
    }
}

void Start(typeNEXT *N, int phase, uint32_t trans_move, uint64_t target)
{
  N->phase = phase;
  N->trans_move = trans_move;
  N->move = 0;
  N->bc = 0;
  N->mask = 0;
  N->exclude = 0;
  N->TARGET = target;
}

// Every move up to the first 0.
std::vector<Pick> Drain(typePOS *POSITION, typeNEXT *N)
{
  std::vector<Pick> picks;
  for (int i = 0; i < 300; i++)
  {
    const uint32_t entry = POSITION->wtm ? NextWhite(POSITION, N) : NextBlack(POSITION, N);
    if (!entry)
      return picks;
    picks.push_back({entry, N->phase});
  }
  ADD_FAILURE() << "the picker never ends";
  return picks;
}

// "text:phase" per move, for the readable comparisons
std::vector<std::string> Show(const std::vector<Pick> &picks)
{
  std::vector<std::string> s;
  for (const Pick &p : picks)
    s.push_back(Text(p.entry) + ":" + std::to_string(p.phase));
  return s;
}

uint64_t Enemies(const typePOS *POSITION)
{
  return POSITION->bitboard[POSITION->wtm ? bEnumOcc : wEnumOcc];
}

std::vector<uint32_t> Codes(typeMoveList *list, typeMoveList *end)
{
  std::vector<uint32_t> c;
  for (typeMoveList *m = list; m < end; m++)
    c.push_back(MOVE_CODE(m->move));
  return c;
}

// White to move: e4xd5 and Rxh6 win material or trade, Rxe5 takes a loose
// pawn, Qxd4 runs into the pawn on e5.
const char *const CAPTURES_FEN = "7k/8/7n/3np2R/3pP3/8/8/K2Q4 w - - 0 1";

// ---- full sequence

// Hash move, the captures best key first, the two killers, the quiet moves
// by descending key, then the capture that failed the exchange test: every
// pseudo-legal move exactly once.
TEST(Picker, FullSequenceForBothColours)
{
  EnsureTables();
  DistinctHistory();
  const std::vector<std::string> white = {"d1g4:1", "e4d5:2", "h5h6:2", "h5e5:2",
                                          "d1d3:3", "h5h4:4"};
  const std::vector<std::string> black = {"d8g5:1", "e5d4:2", "h4h3:2", "h4e4:2",
                                          "d8d6:3", "h4h5:4"};
  for (int colour = 0; colour < 2; colour++)
  {
    typePOS *POSITION = FromFEN(colour ? FlipFEN(CAPTURES_FEN) : std::string(CAPTURES_FEN));
    const std::vector<std::string> &head = colour ? black : white;
    POSITION->DYN->killer1 = (uint16_t)Code(head[4].c_str());
    POSITION->DYN->killer2 = (uint16_t)Code(head[5].c_str());
    typeNEXT N;
    Start(&N, TRANS, Code(head[0].c_str()), Enemies(POSITION));
    const std::vector<Pick> picks = Drain(POSITION, &N);
    const std::vector<std::string> shown = Show(picks);
    ASSERT_GE(shown.size(), head.size() + 2);

    // the hash move bare, then the three captures that pass
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6), head);
    EXPECT_EQ(picks[0].entry, Code(head[0].c_str()));
    // exd5, pawn takes knight: 0xb0 + 8 * 1 (knight) - 0 (pawn) = 0xb8, and
    // the class won (0x20) lets it pass untested
    EXPECT_EQ(picks[1].entry >> 16, 0xb820u);
    // Rxe5, rook takes pawn: 0xb0 + 0 - 3 (rook) = 0xad, no class bits
    EXPECT_EQ(picks[3].entry >> 16, 0xad00u);

    // the quiet moves next, by descending word, none of the three offered
    // before; the refused queen capture last, with its capture word
    const Pick &deferred = picks.back();
    EXPECT_EQ(Text(deferred.entry), colour ? "d8d5" : "d1d4");
    EXPECT_EQ(deferred.phase, BAD_CAPS);
    EXPECT_EQ(deferred.entry >> 16, 0xac00u);  // queen takes pawn: 0xb0 + 0 - 4 (queen)
    for (size_t i = 6; i + 1 < picks.size(); i++)
    {
      EXPECT_EQ(picks[i].phase, ORDINARY_MOVES) << shown[i];
      if (i > 6)
      {
        EXPECT_GE(picks[i - 1].entry, picks[i].entry) << shown[i];
      }
    }

    // exactly the moves of the position, each once
    typeMoveList list[MOVE_LIST_SIZE];
    std::vector<uint32_t> all = Codes(list, perft::AllMoves(POSITION, list));
    std::vector<uint32_t> got;
    for (const Pick &p : picks)
      got.push_back(MOVE_CODE(p.entry));
    std::sort(all.begin(), all.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, all);
  }
}

// The Black picker on the mirrored position hands out the mirrored moves in
// the same order, quiet moves included (their keys mirror too).
TEST(Picker, BlackMirrorsWhite)
{
  DistinctHistory();
  typePOS *POSITION = FromFEN(CAPTURES_FEN);
  POSITION->DYN->killer1 = (uint16_t)Code("d1d2");
  typeNEXT N;
  Start(&N, TRANS, Code("a1b1"), Enemies(POSITION));
  std::vector<Pick> white = Drain(POSITION, &N);

  POSITION = FromFEN(FlipFEN(CAPTURES_FEN));
  POSITION->DYN->killer1 = (uint16_t)Code("d8d7");
  Start(&N, TRANS, Code("a8b8"), Enemies(POSITION));
  std::vector<Pick> black = Drain(POSITION, &N);

  ASSERT_EQ(white.size(), black.size());
  ASSERT_GT(white.size(), 20u);
  for (size_t i = 0; i < white.size(); i++)
  {
    EXPECT_EQ(black[i].entry, white[i].entry ^ (56 << 6 | 56)) << Text(white[i].entry);
    EXPECT_EQ(black[i].phase, white[i].phase) << Text(white[i].entry);
  }
}

TEST(Picker, HashMoveAndKillers)
{
  DistinctHistory();
  struct Case
  {
    const char *what, *trans, *killer1, *killer2;
    std::vector<std::string> head;  // the first moves handed out
  };
  const Case cases[] = {
      {"no hash move: the best capture comes first", "", "", "", {"e4d5:2", "h5h6:2", "h5e5:2"}},
      {"an unplayable hash move is skipped", "e4e5", "", "", {"e4d5:2", "h5h6:2", "h5e5:2"}},
      {"a capture as hash move comes once", "h5h6", "", "", {"h5h6:1", "e4d5:2", "h5e5:2"}},
      {"killers after the captures", "", "d1d3", "a1b2",
       {"e4d5:2", "h5h6:2", "h5e5:2", "d1d3:3", "a1b2:4"}},
      {"a killer equal to the hash move, or onto a man, is skipped", "d1d3", "d1d3", "d1d4",
       {"d1d3:1", "e4d5:2", "h5h6:2", "h5e5:2"}},
      {"an unplayable first killer is skipped, the second still offered", "", "a1a3", "a1b2",
       {"e4d5:2", "h5h6:2", "h5e5:2", "a1b2:4"}},
  };
  for (const Case &c : cases)
  {
    typePOS *POSITION = FromFEN(CAPTURES_FEN);
    POSITION->DYN->killer1 = *c.killer1 ? (uint16_t)Code(c.killer1) : 0;
    POSITION->DYN->killer2 = *c.killer2 ? (uint16_t)Code(c.killer2) : 0;
    typeNEXT N;
    Start(&N, TRANS, *c.trans ? Code(c.trans) : 0, Enemies(POSITION));
    const std::vector<std::string> shown = Show(Drain(POSITION, &N));
    ASSERT_GT(shown.size(), c.head.size()) << c.what;
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + c.head.size()), c.head)
        << c.what;
    // then the quiet moves
    EXPECT_EQ(shown[c.head.size()].back(), '5') << c.what << ": " << shown[c.head.size()];
    // the refused queen capture always closes the sequence, and nothing
    // comes twice
    EXPECT_EQ(shown.back(), "d1d4:6") << c.what;
    std::vector<std::string> moves;
    for (const std::string &s : shown)
      moves.push_back(s.substr(0, 4));
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(std::adjacent_find(moves.begin(), moves.end()), moves.end()) << c.what;
  }
}

// Without deferred captures the end of the quiet moves ends the sequence.
TEST(Picker, NoDeferredCaptures)
{
  DistinctHistory();
  typePOS *POSITION = FromFEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  typeNEXT N;
  Start(&N, TRANS, 0, Enemies(POSITION));
  const std::vector<Pick> picks = Drain(POSITION, &N);
  EXPECT_EQ(picks.size(), 20u);
  for (const Pick &p : picks)
    EXPECT_EQ(p.phase, ORDINARY_MOVES);
  EXPECT_EQ(N.phase, BAD_CAPS);
}

// A sequence that is over gives 0 and leaves the record alone.
TEST(Picker, FinishedPhaseTouchesNothing)
{
  typePOS *POSITION = FromFEN(CAPTURES_FEN);
  for (int phase : {(int)FASE_0, 18, 1000, -1})
  {
    typeNEXT N, before;
    std::memset(&N, 0x5a, sizeof N);
    N.phase = phase;
    std::memcpy(&before, &N, sizeof N);
    EXPECT_EQ(NextWhite(POSITION, &N), 0u) << phase;
    EXPECT_EQ(NextBlack(POSITION, &N), 0u) << phase;
    EXPECT_EQ(std::memcmp(&before, &N, sizeof N), 0) << phase;
  }
}

// ---- tactical and check-and-gain sequences

// White: g3xh4 wins the rook; Re1xe6 takes the knight pinned on the e-file
// with check; Nb5 checks from d6 and c7. Black: the flipped position.
const char *const TACTICAL_FEN = "4k3/8/4n3/1N6/7r/6P1/8/K3R3 w - - 0 1";

TEST(Picker, TacticalSequence)
{
  struct Case
  {
    const char *what;
    bool black;
    const char *trans;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // with only the rook as target, the checking capture of the knight
      // comes with the quiet checks
      {"target rook", false, "", {"g3h4:9", "e1e6:10", "b5d6:10", "b5c7:10"}},
      {"target rook, Black", true, "", {"g6h5:9", "e8e3:10", "b4c2:10", "b4d3:10"}},
      // the hash move is dropped from the captures, not from the checks
      {"hash capture", false, "g3h4", {"g3h4:8", "e1e6:10", "b5d6:10", "b5c7:10"}},
      {"hash check", false, "e1e6", {"e1e6:8", "g3h4:9", "e1e6:10", "b5d6:10", "b5c7:10"}},
      {"hash check, Black", true, "e8e3", {"e8e3:8", "g6h5:9", "e8e3:10", "b4c2:10", "b4d3:10"}},
  };
  for (const Case &c : cases)
  {
    typePOS *POSITION = FromFEN(c.black ? FlipFEN(TACTICAL_FEN) : std::string(TACTICAL_FEN));
    typeNEXT N;
    const uint64_t rooks = POSITION->bitboard[c.black ? wEnumR : bEnumR];
    Start(&N, TRANS2, *c.trans ? Code(c.trans) : 0, rooks);
    EXPECT_EQ(Show(Drain(POSITION, &N)), c.want) << c.what;
  }

  // with every enemy man as target the knight capture comes with the
  // captures, and it is not held back although the pawn on f7 guards e6
  typePOS *POSITION = FromFEN("4k3/5p2/4n3/1N6/7r/6P1/8/K3R3 w - - 0 1");
  typeNEXT N;
  Start(&N, TRANS2, 0, Enemies(POSITION));
  EXPECT_EQ(Show(Drain(POSITION, &N)),
            (std::vector<std::string>{"g3h4:9", "e1e6:9", "b5d6:10", "b5c7:10"}));
  EXPECT_FALSE(WhiteSEE(POSITION, Code("e1e6")));
}

TEST(Picker, CheckAndGainSequence)
{
  ClearGains();
  SetGain(0, wEnumR, "e1e4", 40);
  SetGain(0, wEnumP, "g3g4", 25);
  SetGain(0, wEnumK, "a1b2", 25);
  SetGain(0, wEnumR, "e1e2", 9);  // below the threshold
  SetGain(0, bEnumR, "e8e5", 40);
  SetGain(0, bEnumP, "g6g5", 25);
  SetGain(0, bEnumK, "a8b7", 25);
  SetGain(0, bEnumR, "e8e7", 9);
  struct Case
  {
    bool black;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {false,
       {"g3h4:14", "e1e6:14", "b5d6:15", "b5c7:15", "e1e4:16", "g3g4:16", "a1b2:16"}},
      // equal gains: the larger move code first, a8b7 before g6g5
      {true,
       {"g6h5:14", "e8e3:14", "b4c2:15", "b4d3:15", "e8e5:16", "a8b7:16", "g6g5:16"}},
  };
  for (const Case &c : cases)
  {
    typePOS *POSITION = FromFEN(c.black ? FlipFEN(TACTICAL_FEN) : std::string(TACTICAL_FEN));
    typeNEXT N;
    Start(&N, TRANS3, 0, Enemies(POSITION));
    N.mask = 10;
    EXPECT_EQ(Show(Drain(POSITION, &N)), c.want) << (c.black ? "Black" : "White");
  }
  ClearGains();
}

// The caller's evasion list comes back as it stands, in its order.
TEST(Picker, EvadePhase)
{
  typePOS *POSITION = FromFEN("4k3/8/8/8/1b6/8/8/RN2K3 w - - 0 1");
  typeNEXT N;
  Start(&N, EVADE_PHASE, 0, 0);
  typeMoveList *end = WhiteEvasions(POSITION, N.LIST, ~0ULL);
  std::reverse(N.LIST, end);  // a caller's own order
  std::vector<uint32_t> want;
  for (typeMoveList *m = N.LIST; m < end; m++)
    want.push_back(m->move);
  ASSERT_GE(want.size(), 4u);
  std::vector<uint32_t> got;
  for (const Pick &p : Drain(POSITION, &N))
  {
    got.push_back(p.entry);
    EXPECT_EQ(p.phase, EVADE_PHASE);
  }
  EXPECT_EQ(got, want);
}
}  // namespace
