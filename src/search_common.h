// What every node search shares: score and depth units, the calling
// contract between a parent and its child, the draw tests, the table probes,
// the history and killer rules, the hand-back slot, the extensions, the
// ordering of evasion lists and the stop rule.
//
// The helpers are written once over the side to move W (1 White, 0 Black),
// like the node routines that use them. Everything here is inline and
// allocation-free: these run at every node.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- units

// Scores are centipawns from the side to move's view. Being mated at
// `height` plies from the root scores height - VALUE_MATE; beyond
// +-VALUE_MATE_BOUND a score is a mate score. Mate scores go into the table
// as they are, with no correction for the distance from the root.
#define ZERO_WINDOW_LIMIT 29999  // the clamp of every zero-window bound
#define PV_WINDOW_LIMIT 30000    // the clamp of the PV routines' window

// Windows that a parent passes to Eval after its move, in the parent's view.
#define EVAL_MARGIN_NODE 300  // cut, all and exclusion nodes
#define EVAL_MARGIN_LEAF 150  // low-depth and quiescence searches

// Remaining depth is counted in half-plies, 2 per ply. The table keeps
// depths in 8 bits and the history rule stays in range up to 256, so a depth
// that extensions push further is held at this ceiling instead of wrapping.
#define MAX_SEARCH_DEPTH 255

// Ply-stack guard. Extensions, check chains, single-reply quiescence plies
// and positional-move chains can make a line longer than its depth. A node
// at the guard answers with its static value instead of making moves, so
// that:
//  - `height` (8 bits) never wraps, and mate distances stay exact;
//  - the ply stack (MAX_PLY_STACK records) and the repetition history
//    (MAX_PLY_STACK keys) keep a margin: a node below the guard writes at
//    most the next record and the next key.
// The game part of a stack is held to GAME_PLY_LIMIT (512) records by the
// position command, so with 240 plies of search both stay below 760 in
// practice; the index tests only matter for records set up by other means.
#define SEARCH_HEIGHT_LIMIT 240
#define PLY_STACK_GUARD (MAX_PLY_STACK - 8)

inline bool SearchTooDeep(const typePOS *POSITION)
{
  return POSITION->height >= SEARCH_HEIGHT_LIMIT ||
         POSITION->DYN - POSITION->DYN_ROOT >= PLY_STACK_GUARD ||
         (int64_t)POSITION->StackHeight >= PLY_STACK_GUARD;
}

inline int ClampDepth(int depth) { return depth > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : depth; }

// The score of the side to move when it is mated here.
inline int MatedScore(const typePOS *POSITION) { return (int)POSITION->height - VALUE_MATE; }

// ---------------------------------------------------------------- stop rule

// Set by a halt or a split-point cutoff. Every routine tests it on entry and
// after every search it makes, and returns 0 at once; a caller never uses a
// result obtained while it was set. (The halt of the main thread also leaves
// by a long jump, so nothing in a search frame may own a destructor.)
inline bool Stopped(const typePOS *POSITION) { return POSITION->stop.load(std::memory_order_relaxed) != 0; }

// ---------------------------------------------------------------- hand-back slot

// The next record's `move`: making a move writes the move there, and a node
// leaves its hash move or best move there for a caller that searched the
// same position (internal deepening, the ponder search).
inline uint16_t &HandBack(typePOS *POSITION) { return (POSITION->DYN + 1)->move; }

// ---------------------------------------------------------------- colour dispatch

template <int W> inline void MakeMove(typePOS *POSITION, uint32_t move)
{
  if constexpr (W) MakeWhite(POSITION, move); else MakeBlack(POSITION, move);
}
template <int W> inline void UndoMove(typePOS *POSITION, uint32_t move)
{
  if constexpr (W) UndoWhite(POSITION, move); else UndoBlack(POSITION, move);
}
template <int W> inline bool StoredMoveOK(typePOS *POSITION, uint32_t move)
{
  if constexpr (W) return WhiteOK(POSITION, move) != 0; else return BlackOK(POSITION, move) != 0;
}
template <int W> inline bool ExchangeOK(typePOS *POSITION, uint32_t move)
{
  if constexpr (W) return WhiteSEE(POSITION, move) != 0; else return BlackSEE(POSITION, move) != 0;
}
template <int W> inline typeMoveList *GenCaptures(typePOS *POSITION, typeMoveList *list, uint64_t mask)
{
  if constexpr (W) return WhiteCaptures(POSITION, list, mask); else return BlackCaptures(POSITION, list, mask);
}
template <int W> inline typeMoveList *GenEvasions(typePOS *POSITION, typeMoveList *list, uint64_t mask)
{
  if constexpr (W) return WhiteEvasions(POSITION, list, mask); else return BlackEvasions(POSITION, list, mask);
}

// ---------------------------------------------------------------- draws

// Checkmate takes precedence over the fifty-move rule: with the clock at 100
// or more, a side to move that is in check (by the check sets that the
// parent's evaluation left in the record) and has no legal move is mated,
// not drawn. Only such nodes get here, so the move list stays out of the
// frames of the node routines. The moves are tried with the untimed Make
// and the attack maps alone: no node is counted and no table is written.
// Afterwards the node's own attack maps are made again (the board's x-ray
// entries, which the exchange test reads, are shared by every ply) and the
// hand-back slot, which making a move writes, is put back.
template <int W> [[gnu::noinline, gnu::cold]] bool MatedWithoutMove(typePOS *POSITION)
{
  if (!Side<W>::Kcheck(POSITION->DYN))
    return false;
  typeMoveList LIST[MOVE_LIST_SIZE];
  const typeMoveList *end = GenEvasions<W>(POSITION, LIST, ~0ULL);
  const uint16_t hand_back = HandBack(POSITION);
  bool mated = true;
  for (const typeMoveList *p = LIST; p < end && mated; p++)
  {
    const uint32_t move = MOVE_CODE(p->move);
    Make(POSITION, move);
    Mobility(POSITION);
    mated = Side<W>::Kcheck(POSITION->DYN) != 0;
    Undo(POSITION, move);
  }
  if (end > LIST)
    Mobility(POSITION);
  HandBack(POSITION) = hand_back;
  return mated;
}

// Fifty moves without a capture, a pawn move or castling draw, unless the
// side to move is mated; below 100 this is a single compare.
inline bool FiftyMoveDraw(typePOS *POSITION)
{
  if (POSITION->DYN->reversible < 100)
    return false;
  return POSITION->wtm ? !MatedWithoutMove<WHITE>(POSITION) : !MatedWithoutMove<BLACK>(POSITION);
}

// STACK[StackHeight] is the current key, so STACK[StackHeight - i] is the
// position i plies ago. Only even distances (same side to move) back to the
// last capture, pawn move or castling can repeat. A StackHeight of all ones
// (an empty history) reads as negative and tests nothing.
inline bool RepetitionDraw(const typePOS *POSITION)
{
  const int rev = POSITION->DYN->reversible;
  const int64_t top = (int64_t)POSITION->StackHeight;
  if (rev < 4 || top < 4)
    return false;
  const uint64_t key = POSITION->DYN->HASH;
  for (int i = 4; i <= rev && i <= top; i += 2)
    if (POSITION->STACK[top - i] == key)
      return true;
  return false;
}

// A draw by the fifty-move rule or by repetition: the node scores 0. A mated
// side is never drawn here; its node goes on, finds no legal move and scores
// the mate.
inline bool DrawByRule(typePOS *POSITION) { return FiftyMoveDraw(POSITION) || RepetitionDraw(POSITION); }

// ---------------------------------------------------------------- the parent's part

// Make a move of W and evaluate the new position with the window [lo, hi]
// of the mover (the child never evaluates itself). A move that leaves W's
// king attacked is taken back at once and the result is false: it counts
// for nothing.
template <int W> inline bool MakeLegal(typePOS *POSITION, uint32_t move, int lo, int hi)
{
  MakeMove<W>(POSITION, move);
  Eval(POSITION, lo, hi, move);
  if (Side<W>::Kcheck(POSITION->DYN))
  {
    UndoMove<W>(POSITION, move);
    return false;
  }
  return true;
}

// After a move of W: does it give check (the child runs its in-check routine)?
template <int W> inline bool GivesCheck(typePOS *POSITION) { return Side<W>::OppKcheck(POSITION->DYN) != 0; }

// Whether W may try a null move here, by the current record's flags.
template <int W> inline bool NullMoveAllowed(const typePOS *POSITION) { return (POSITION->DYN->flags & (W ? 2 : 1)) != 0; }

// ---------------------------------------------------------------- taking-back rule

// With a positive bound, going straight back to where the own last move came
// from (onto an empty square, with no capture, pawn move or castling
// between) is not worth a search: at best it offers a repetition. The
// previous record's whole move word is compared, so a castling, en-passant
// or promotion move there never matches.
inline bool TakesBackOwnMove(const typePOS *POSITION, uint32_t move, int bound)
{
  return bound > 0 && POSITION->DYN->reversible >= 2 && POSITION->sq[TO(move)] == 0 &&
         ((TO(move) << 6) | FROM(move)) == (POSITION->DYN - 1)->move;
}

// ---------------------------------------------------------------- extensions

// After a move of W: a W pawn stands on `to`, on its rank `rank` (1-8 from
// W's side) or beyond, with no enemy pawn ahead of it on its own or an
// adjacent file. A promotion never qualifies (no pawn on `to`).
template <int W> inline bool PassedPawnMove(const typePOS *POSITION, int to, int rank)
{
  typedef Side<W> S;
  if (POSITION->sq[to] != S::P)
    return false;
  const int first = 8 * (rank - 1);  // first square of that rank in W's geometry
  if (W ? to < first : to > 63 - first)
    return false;
  return (POSITION->bitboard[S::OppP] & (W ? PassedPawnW[to] : PassedPawnB[to])) == 0;
}

// The new record's game phase is above 17 (more than a middle game's half).
inline bool PhaseAbove17(const typePOS *POSITION) { return (POSITION->DYN->material & 0xff) > 17; }

// PV node, after making `move` of W (the new record current); `in_check` is
// whether the PV node itself was in check.
template <int W> inline int PVExtension(const typePOS *POSITION, uint32_t move, bool in_check)
{
  const int to = TO(move);
  if (PassedPawnMove<W>(POSITION, to, 6))
    return 2;
  if (Side<W>::OppKcheck(POSITION->DYN) || POSITION->DYN->cp)
    return 1;
  if (in_check && PhaseAbove17(POSITION))
    return 1;
  if (PassedPawnMove<W>(POSITION, to, 4))
    return 1;
  return 0;
}

// Cut node, its hash move: a passed pawn to rank 4 or beyond, plus a
// recapture on the square of the opponent's capturing last move (the move
// and cp of the record the cut node started from, now DYN - 1).
template <int W> inline int CutHashMoveExtension(const typePOS *POSITION, uint32_t move)
{
  const typeDYNAMIC *node = POSITION->DYN - 1;
  int E = PassedPawnMove<W>(POSITION, TO(move), 4) ? 1 : 0;
  if (node->cp && TO(move) == (node->move & 63))
    E += 1;
  return E;
}

// Cut node's other moves, all node, exclusion search: a passed pawn to rank
// 6 or beyond.
template <int W> inline int PassedPawnExtension(const typePOS *POSITION, uint32_t move)
{
  return PassedPawnMove<W>(POSITION, TO(move), 6) ? 1 : 0;
}

// ---------------------------------------------------------------- history and killers

// A move is quiet for the history when it captured nothing and is neither en
// passant nor a promotion (castling is quiet). Tested after the take-back,
// when the destination is empty again exactly for a non-capture.
inline bool QuietForHistory(const typePOS *POSITION, uint32_t move)
{
  return POSITION->sq[TO(move)] == 0 && (move & 0x6000) == 0;
}

#define HISTORY_CEILING 0xFF00
#define HISTORY_DEPTH_LIMIT 256  // keeps every entry within 0 .. HISTORY_CEILING

inline int HistoryDepth(int depth)
{
  return depth < 0 ? 0 : depth > HISTORY_DEPTH_LIMIT ? HISTORY_DEPTH_LIMIT : depth;
}

// The entry of a quiet move, read with the move taken back (the mover on the
// origin square).
inline uint16_t &HistoryEntry(typePOS *POSITION, uint32_t move)
{
  return HISTORY[POSITION->cpu][POSITION->sq[FROM(move)]][TO(move)];
}

// The quiet move reached the bound: its entry moves toward the ceiling by
// depth/256 of the distance. It sets no killer: the split points reward
// their moves through it, and no killer may change there.
inline void HistoryGood(typePOS *POSITION, uint32_t move, int depth)
{
  uint16_t &h = HistoryEntry(POSITION, move);
  h = (uint16_t)(h + (((HISTORY_CEILING - h) * HistoryDepth(depth)) >> 8));
}

inline void UpdateKillers(typePOS *POSITION, uint32_t move)
{
  typeDYNAMIC *DYN = POSITION->DYN;
  if (DYN->killer1 != move)
  {
    DYN->killer2 = DYN->killer1;
    DYN->killer1 = (uint16_t)move;
  }
}

// Reward and killer update of a quiet move that reached the bound (nothing
// for a capture, en passant or a promotion).
inline void RewardQuietMove(typePOS *POSITION, uint32_t move, int depth)
{
  if (!QuietForHistory(POSITION, move))
    return;
  HistoryGood(POSITION, move, depth);
  UpdateKillers(POSITION, move);
}

// A quiet move stayed below the bound: when the node's static value was
// close enough to the bound that the move was expected to hold it, its
// entry loses depth/256 of itself.
inline void PenalizeQuietMove(typePOS *POSITION, uint32_t move, int depth, int bound)
{
  if (!QuietForHistory(POSITION, move) || POSITION->DYN->Value < bound - 49)
    return;
  uint16_t &h = HistoryEntry(POSITION, move);
  h = (uint16_t)(h - ((h * HistoryDepth(depth)) >> 8));
}

// ---------------------------------------------------------------- evasion lists

// How an evasion list treats the hash move: the PV node searches it first
// from the list, the in-check routines search it before the list and drop it.
enum { HASH_MOVE_FIRST, HASH_MOVE_DROPPED };

// Generates every evasion of W and orders the list: the hash move as `mode`
// says, then the captures by their generator keys, then killer 1, killer 2
// and the other quiet evasions by history. Equal entries keep their
// generated order. Returns the number of entries generated (a dropped hash
// move included); the list ends at its first 0 entry. The low-depth search
// keys by history from bit 16 up (KEEP_MARKER), so that the quiet evasions
// keep their exchange-test marker in bit 15; the other nodes do not read it.
template <int W, bool KEEP_MARKER = false>
inline int OrderedEvasions(typePOS *POSITION, typeMoveList *list, uint32_t trans_move, int mode)
{
  const int n = (int)(GenEvasions<W>(POSITION, list, ~0ULL) - list);
  const typeDYNAMIC *DYN = POSITION->DYN;
  const uint16_t *history = &HISTORY[POSITION->cpu][0][0];
  // insertion from the back: list[i+1 .. n) is already in descending order.
  // An index, not a pointer, walks back: a pointer would end up before the
  // list's start, which the language does not allow even unread.
  for (int i = n - 1; i >= 0; i--)
  {
    uint32_t e = list[i].move;
    const uint32_t move = MOVE_CODE(e);
    if (move == trans_move)
      e = mode == HASH_MOVE_FIRST ? e | 0xFFFF0000u : 0;
    else if (e <= 0x80000000u)  // quiet evasions and keyless under-promotions
    {
      if (move == DYN->killer1)
        e |= 0x7FFF8000u;
      else if (move == DYN->killer2)
        e |= 0x7FFF0000u;
      else
      {
        const uint32_t h = history[POSITION->sq[FROM(move)] * 64 + TO(move)];
        e |= KEEP_MARKER ? (h >> 1) << 16 : h << 15;
      }
    }
    int q = i;
    for (; q + 1 < n && list[q + 1].move > e; q++)
      list[q].move = list[q + 1].move;
    list[q].move = e;
  }
  return n;
}

// The moves of an in-check zero-window routine: the hash move first (0 if
// there is none), and only once it has been searched every evasion, ordered
// behind it with the hash move dropped. The list lives in the node's frame.
typedef struct
{
  typeMoveList LIST[MOVE_LIST_SIZE];
  typeMoveList *next;
  uint32_t trans_move;
  bool generated;
} typeCheckMoves;

inline void StartCheckMoves(typeCheckMoves *M, uint32_t trans_move)
{
  M->LIST[0].move = trans_move;
  M->LIST[1].move = 0;
  M->next = M->LIST;
  M->trans_move = trans_move;
  M->generated = false;
}

// The next entry (play its low 15 bits), 0 when the list is over.
template <int W, bool KEEP_MARKER = false> inline uint32_t NextCheckMove(typePOS *POSITION, typeCheckMoves *M)
{
  if (!M->next->move)
  {
    if (M->generated)
      return 0;
    OrderedEvasions<W, KEEP_MARKER>(POSITION, M->LIST + 1, M->trans_move, HASH_MOVE_DROPPED);
    M->generated = true;
    M->next = M->LIST + 1;
    if (!M->next->move)
      return 0;
  }
  return (M->next++)->move;
}

// ---------------------------------------------------------------- move lists of the quiescence searches

// Single-pass selection: the greatest remaining entry (unsigned) from the
// cursor on; displaced entries move into the unread part, the entry met
// first wins a tie. Returns 0 at the list's end.
inline uint32_t PickBest(typeMoveList *&cursor)
{
  uint32_t best = cursor->move;
  if (!best)
    return 0;
  for (typeMoveList *q = cursor + 1; q->move; q++)
    if (q->move > best)
    {
      const uint32_t e = q->move;
      q->move = best;
      best = e;
    }
  cursor++;
  return best;
}

// Raise the hash move's entry above every other one.
inline void PromoteHashMove(typeMoveList *list, typeMoveList *end, uint32_t trans_move, uint32_t key_bits)
{
  if (!trans_move)
    return;
  for (typeMoveList *p = list; p < end; p++)
    if (MOVE_CODE(p->move) == trans_move)
      p->move |= key_bits;
}

// ---------------------------------------------------------------- table probes

inline int DeeperBound(const typeHash &e) { return e.DepthLower > e.DepthUpper ? e.DepthLower : e.DepthUpper; }

// The kinds of zero-window node, for their cutoff tests.
enum
{
  PROBE_CUT, PROBE_CUT_CHECK, PROBE_ALL, PROBE_ALL_CHECK, PROBE_EXCLUDE, PROBE_EXCLUDE_CHECK
};

// What a probe found besides a cutoff.
typedef struct
{
  uint32_t move;   // the hash move: of the matching slot with the deepest
                   // nonzero lower depth that has a move (earlier on ties)
  int hash_depth;  // the deepest stored bound of any matching slot (PV probe only)
} typeProbe;

// The hash move rule, slot by slot: a deeper lower bound with a move wins,
// and the node hands it back at once.
inline void TakeHashMove(typePOS *POSITION, const typeHash &e, typeProbe *found, int *move_depth, bool hand_back)
{
  if (e.move && e.DepthLower > *move_depth)
  {
    found->move = e.move;
    *move_depth = e.DepthLower;
    if (hand_back)
      HandBack(POSITION) = e.move;
  }
}

// Probe of a zero-window node of kind KIND with W to move: true when a slot
// ends the node, its value in *value (the slot's age is refreshed). The
// lower bound is tested before the upper bound, slot by slot. A cut node
// does not end on a lower bound that an all node stored, an all node not on
// an upper bound that a cut node stored; outside check a lower bound without
// a move (a null-move result) ends a node only where the side to move may
// itself try a null move.
template <int KIND, int W>
inline bool ProbeZeroWindow(typePOS *POSITION, uint64_t key, int VALUE, int depth, int *value, typeProbe *found)
{
  typeHash *b = HashBucket(key);
  const uint32_t tag = HashTag(key);
  const bool null_ok = NullMoveAllowed<W>(POSITION);
  int move_depth = 0;
  found->move = 0;
  found->hash_depth = 0;
  for (int i = 0; i < 4; i++)
  {
    const typeHash e = LoadHash(b + i);
    if (e.hash != tag)
      continue;
    TakeHashMove(POSITION, e, found, &move_depth, true);

    bool lower = e.DepthLower >= depth && e.ValueLower >= VALUE;
    bool upper = e.DepthUpper >= depth && e.ValueUpper < VALUE;
    if constexpr (KIND == PROBE_CUT)
      lower = lower && !(e.flags & FLAG_ALL) && (null_ok || e.move);
    else if constexpr (KIND == PROBE_CUT_CHECK)
      lower = lower && !(e.flags & FLAG_ALL);
    else if constexpr (KIND == PROBE_ALL || KIND == PROBE_EXCLUDE)
      lower = lower && (null_ok || e.move);
    if constexpr (KIND == PROBE_ALL || KIND == PROBE_ALL_CHECK)
      upper = upper && !(e.flags & FLAG_CUT);
    if (lower || upper)
    {
      RefreshAge(b + i, e, (uint8_t)AGE);
      *value = lower ? e.ValueLower : e.ValueUpper;
      return true;
    }
  }
  return false;
}

// Probe of the PV node: only an exact slot deep enough ends it, with the
// value of its deeper bound (the upper one on equal depths). In analysis
// mode such a slot only has its age refreshed and the node goes on.
inline bool ProbePV(typePOS *POSITION, int depth, int *value, typeProbe *found)
{
  const uint64_t key = POSITION->DYN->HASH;
  typeHash *b = HashBucket(key);
  const uint32_t tag = HashTag(key);
  int move_depth = 0;
  found->move = 0;
  found->hash_depth = 0;
  for (int i = 0; i < 4; i++)
  {
    const typeHash e = LoadHash(b + i);
    if (e.hash != tag)
      continue;
    TakeHashMove(POSITION, e, found, &move_depth, true);
    const int deeper = DeeperBound(e);
    if (deeper > found->hash_depth)
      found->hash_depth = deeper;
    if ((e.flags & FLAG_EXACT) && deeper >= depth)
    {
      RefreshAge(b + i, e, (uint8_t)AGE);
      if (!ANALYSING)
      {
        *value = e.DepthLower > e.DepthUpper ? e.ValueLower : e.ValueUpper;
        return true;
      }
    }
  }
  return false;
}

// Probe of the low-depth and quiescence searches: the flags are not looked
// at, and a bound ends the node when it was stored at depth min_depth or
// more. The hash move only orders the generated moves; with HAND_BACK a
// lower bound that ends the node leaves its move in the hand-back slot.
template <bool HAND_BACK>
inline bool ProbeLeaf(typePOS *POSITION, int VALUE, int min_depth, int *value, uint32_t *trans_move)
{
  const uint64_t key = POSITION->DYN->HASH;
  const typeHash *b = HashBucket(key);
  const uint32_t tag = HashTag(key);
  typeProbe found = {0, 0};
  int move_depth = 0;
  for (int i = 0; i < 4; i++)
  {
    const typeHash e = LoadHash(b + i);
    if (e.hash != tag)
      continue;
    TakeHashMove(POSITION, e, &found, &move_depth, false);
    if (e.DepthLower >= min_depth && e.ValueLower >= VALUE)
    {
      if (HAND_BACK)
        HandBack(POSITION) = e.move;
      *value = e.ValueLower;
      return true;
    }
    if (e.DepthUpper >= min_depth && e.ValueUpper < VALUE)
    {
      *value = e.ValueUpper;
      return true;
    }
  }
  *trans_move = found.move;
  return false;
}

// The zero-window quiescence search takes a bound of any nonzero depth.
inline bool ProbeQuiescence(typePOS *POSITION, int VALUE, int *value, uint32_t *trans_move)
{
  return ProbeLeaf<false>(POSITION, VALUE, 1, value, trans_move);
}

// Probe of the PV quiescence search: an exact slot of any depth ends it, as
// does any bound outside the window.
inline bool ProbePVQuiescence(typePOS *POSITION, int ALPHA, int BETA, int *value, uint32_t *trans_move)
{
  const uint64_t key = POSITION->DYN->HASH;
  const typeHash *b = HashBucket(key);
  const uint32_t tag = HashTag(key);
  typeProbe found = {0, 0};
  int move_depth = 0;
  for (int i = 0; i < 4; i++)
  {
    const typeHash e = LoadHash(b + i);
    if (e.hash != tag)
      continue;
    TakeHashMove(POSITION, e, &found, &move_depth, false);
    if (e.flags & FLAG_EXACT)
    {
      *value = e.ValueUpper;
      return true;
    }
    if (e.DepthLower && e.ValueLower >= BETA)
    {
      *value = e.ValueLower;
      return true;
    }
    if (e.DepthUpper && e.ValueUpper <= ALPHA)
    {
      *value = e.ValueUpper;
      return true;
    }
  }
  *trans_move = found.move;
  return false;
}

// A zero-window bound beyond mate is answered by its clamp at once.
inline bool BoundBeyondMate(int VALUE, int *value)
{
  if (VALUE >= -ZERO_WINDOW_LIMIT && VALUE <= ZERO_WINDOW_LIMIT)
    return false;
  *value = VALUE < 0 ? -ZERO_WINDOW_LIMIT : ZERO_WINDOW_LIMIT;
  return true;
}

// ---------------------------------------------------------------- entry of the zero-window nodes

// Stop, fifty moves, repetition (a draw scores 0), and the ply-stack guard
// (the node answers its static value). True when the node is settled, its
// result in *value.
inline bool SettledByRule(typePOS *POSITION, int *value)
{
  if (Stopped(POSITION) || DrawByRule(POSITION))
  {
    *value = 0;
    return true;
  }
  if (SearchTooDeep(POSITION))
  {
    *value = POSITION->DYN->Value;
    return true;
  }
  return false;
}

// The common entry of the cut, all and exclusion nodes and their Check
// twins, in its order: bound clamps, hand-back slot cleared, stop, fifty
// moves, repetition, and the ply-stack guard. True when the node is settled,
// its result in *value.
inline bool ZeroWindowEntry(typePOS *POSITION, int VALUE, int *value)
{
  if (BoundBeyondMate(VALUE, value))
    return true;
  HandBack(POSITION) = 0;
  return SettledByRule(POSITION, value);
}
