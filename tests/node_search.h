// Driving the zero-window node searches directly on small positions: the
// routine of each kind for either side, the keys they probe and store under,
// table entries planted where an inner search will look, and a fixture
// with a small table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fen_flip.h"
#include "fixtures.h"
#include "perft.h"
#include "search_root.h"
#include "zero_window.h"

using perft::Code;
using perft::LegalMoves;
using perft::Text;

inline std::string Fen(const char *fen, bool flip) { return flip ? FlipFEN(fen) : std::string(fen); }


inline uint32_t Move(const char *text, bool flip) { return Code(flip ? FlipSquareText(text).c_str() : text); }

// The side to move's null-move bit in the current record.
inline uint8_t NullBit(const typePOS *POSITION) { return POSITION->wtm ? 2 : 1; }

// ------------------------------------------------------------------ table helpers

// The first entry of the key, or null.
inline typeHash *Entry(uint64_t key)
{
  typeHash *b = HashBucket(key);
  for (int i = 0; i < 4; i++)
    if (b[i].hash == (uint32_t)(key >> 32))
      return b + i;
  return nullptr;
}

// The entry of the key whose lower (upper) bound has exactly this depth.
inline typeHash *EntryAt(uint64_t key, int depth, bool lower)
{
  typeHash *b = HashBucket(key);
  for (int i = 0; i < 4; i++)
    if (b[i].hash == (uint32_t)(key >> 32) && (lower ? b[i].DepthLower : b[i].DepthUpper) == depth)
      return b + i;
  return nullptr;
}

// The deepest bound stored for the key, 0 when there is none.
inline int DeepestBound(uint64_t key)
{
  int d = 0;
  const typeHash *b = HashBucket(key);
  for (int i = 0; i < 4; i++)
    if (b[i].hash == (uint32_t)(key >> 32))
      d = std::max(d, (int)std::max(b[i].DepthLower, b[i].DepthUpper));
  return d;
}


// The key of an exclusion search of the side to move without `move`, as the
// node searches make it (PruningExclude.KeyOfTheExcludedMove pins it on
// worked examples).
inline uint64_t ExclusionKey(const typePOS *POSITION, uint32_t move)
{
  return POSITION->wtm ? ExclusionKey<1>(POSITION->DYN->HASH, move) : ExclusionKey<0>(POSITION->DYN->HASH, move);
}

// The key of the position after the side to move passes, as the pass makes
// it (PruningNullMove.MakeAndUndoPassTheMove pins it against the set-up).
inline uint64_t NullKey(typePOS *POSITION)
{
  const uint64_t nodes = POSITION->nodes;
  MakeNull(POSITION);
  const uint64_t key = POSITION->DYN->HASH;
  UndoNull(POSITION);
  POSITION->nodes = nodes;
  return key;
}

// ------------------------------------------------------------------ moves

inline uint64_t ChildKey(typePOS *POSITION, uint32_t move)
{
  Make(POSITION, move);
  const uint64_t key = POSITION->DYN->HASH;
  Undo(POSITION, move);
  return key;
}

// Any move code, for planted lower bounds: a cut node ends on a lower bound
// without a move only where the side to move may itself pass.
inline constexpr uint32_t REPLY = 0x0fc0;

// Every reply reaches its bound, except after `winner`, where the side to
// move reaches VALUE.
inline void AnswerReplies(typePOS *P, int VALUE, uint32_t winner)
{
  for (uint32_t m : LegalMoves(P))
    if (m == winner)
      Put(ChildKey(P, m), FLAG_UPPER, 0, 0, 250, -VALUE);
    else
      Put(ChildKey(P, m), FLAG_LOWER, 250, 1 - VALUE, 0, 0, REPLY);
}

// The legal move of the side to move with the origin and destination of
// text (en passant and promotions carry more bits than the text gives).
inline uint32_t LegalMove(typePOS *P, const char *text, bool flip)
{
  const uint32_t m = Move(text, flip);
  for (uint32_t legal : LegalMoves(P))
    if (FROM(legal) == FROM(m) && TO(legal) == TO(m))
      return legal;
  ADD_FAILURE() << text << " is not legal";
  return 0;
}

// ------------------------------------------------------------------ the routines

enum Kind { CUT, ALL, EXCL, LOW };
inline const char *const KIND_NAME[] = {"cut node", "all node", "exclusion search", "low-depth search"};

// The routine of the kind for the side to move, its Check twin when that
// side is in check. MOVE is the excluded move of the exclusion search.
inline int Search(Kind kind, typePOS *P, int VALUE, int depth, uint32_t MOVE = 0)
{
  const bool w = P->wtm, c = InCheck(P);
  switch (kind)
  {
  case CUT:
    return w ? (c ? CutNodeWhiteCheck(P, VALUE, depth) : CutNodeWhite(P, VALUE, depth))
             : (c ? CutNodeBlackCheck(P, VALUE, depth) : CutNodeBlack(P, VALUE, depth));
  case ALL:
    return w ? (c ? AllNodeWhiteCheck(P, VALUE, depth) : AllNodeWhite(P, VALUE, depth))
             : (c ? AllNodeBlackCheck(P, VALUE, depth) : AllNodeBlack(P, VALUE, depth));
  case EXCL:
    return w ? (c ? ExcludeWhiteCheck(P, VALUE, depth, MOVE) : ExcludeWhite(P, VALUE, depth, MOVE))
             : (c ? ExcludeBlackCheck(P, VALUE, depth, MOVE) : ExcludeBlack(P, VALUE, depth, MOVE));
  case LOW:
    return w ? (c ? LowDepthWhiteCheck(P, VALUE, depth) : LowDepthWhite(P, VALUE, depth))
             : (c ? LowDepthBlackCheck(P, VALUE, depth) : LowDepthBlack(P, VALUE, depth));
  }
  return 0;
}

// The key a node of the kind probes and stores under.
inline uint64_t KeyOf(Kind kind, const typePOS *POSITION, uint32_t MOVE)
{
  return kind == EXCL ? ExclusionKey(POSITION, MOVE) : POSITION->DYN->HASH;
}

inline std::string Where(Kind kind, bool flip, bool check = false)
{
  return std::string(KIND_NAME[kind]) + (check ? " in check" : "") + (flip ? " (Black)" : " (White)");
}

// A rook up, nothing to capture: every routine has moves and nothing ends
// it early unless the rule under test does.
inline const char *const ROOK_UP = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
// The rook on e2 checks; the king can take it or step aside.
inline const char *const ROOK_CHECK = "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1";
// Queen and rook against a bare king, nothing to capture, no check to give
// at once: the side to move wins whatever it does, so any null-move search
// that runs for real fails for the bare king.
inline const char *const FAR_AHEAD = "k7/8/8/8/8/8/8/3QK2R w - - 0 1";

// ------------------------------------------------------------------ fixture

// These tests clear the table before every search; a small table keeps
// that cheap. The start-up size is restored afterwards.
class SmallTable : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureTables();
    InitHash(4);
  }
  void TearDown() override
  {
    VERIFY_NULL = 1;
    InitHash(32);
  }
};

// A node that fails low with its moves in a known order: the hash move, the
// two killers, the quiet moves with the highest history, then the move
// under test, with every reply position answered at once by a planted
// entry, so that a move costs exactly one node when it is made.
inline const char *const LADDER = "7k/8/8/8/8/8/1P6/R3K1N1 w - - 0 1";
inline const char *const LADDER_ORDER[] = {"a1a2", "g1f3", "g1h3", "e1d2", "b2b3", "g1e2", "e1f2", "e1d1"};
inline const char *const LADDER_TARGET = "a1c1";
inline const char *const LADDER_EXCLUDED = "e1f1";

struct Ladder
{
  typePOS *P;
  int VALUE;
  uint32_t target, MOVE;
};

// before: the number of moves counted before the target (1 to 8). The
// exclusion search gets its excluded move among them: were it counted, the
// target would meet the futility test with a count one higher. above: the
// bound VALUE over the static value.
inline Ladder SetUpLadder(Kind kind, bool flip, int before, int gain, int above = 20)
{
  typePOS *P = Root(Fen(LADDER, flip));
  Ladder L;
  L.P = P;
  L.VALUE = P->DYN->Value + above;
  L.target = Move(LADDER_TARGET, flip);
  L.MOVE = Move(LADDER_EXCLUDED, flip);
  const int own = P->wtm ? 0 : 8;
  for (int p = 1; p < 8; p++)
    for (int s = 0; s < 64; s++)
      HISTORY[0][own + p][s] = 0;
  auto history = [&](uint32_t m, uint16_t h) { HISTORY[0][P->sq[FROM(m)]][TO(m)] = h; };
  const uint32_t hash_move = Move(LADDER_ORDER[0], flip);
  P->DYN->killer1 = before > 1 ? (uint16_t)Move(LADDER_ORDER[1], flip) : 0;
  P->DYN->killer2 = before > 2 ? (uint16_t)Move(LADDER_ORDER[2], flip) : 0;
  for (int i = 3; i < before; i++)
    history(Move(LADDER_ORDER[i], flip), 0xF000);
  if (kind == EXCL)
    history(L.MOVE, 0xF000);
  history(L.target, 0xE000);
  MAX_POSITIONAL_GAIN[0][P->sq[FROM(L.target)]][L.target & 0xfff] = (int16_t)gain;
  Put(KeyOf(kind, P, L.MOVE), FLAG_LOWER, 1, -20000, 0, 0, hash_move);
  // every reply reaches its bound at any depth
  for (uint32_t m : LegalMoves(P))
    Put(ChildKey(P, m), FLAG_LOWER, 250, 1 - L.VALUE, 0, 0, Move("h8g8", flip));
  P->nodes = 0;
  return L;
}

inline uint64_t LadderNodes(Kind kind, bool flip, int depth, int before, int gain)
{
  Ladder L = SetUpLadder(kind, flip, before, gain);
  EXPECT_EQ(Search(kind, L.P, L.VALUE, depth, L.MOVE), L.VALUE - 1) << Where(kind, flip);
  return L.P->nodes;
}
