// Move picker: a small state machine over typeNEXT that hands a node its
// moves one at a time, most promising first, and generates each kind of move
// only when the moves before it have not ended the node.
//
// The whole state lives in the record, so threads helping at a split point
// can share one picker under the split point's lock. The phase left in the
// record after a move tells the caller where the move came from.
#include "Quindalor.h"

namespace
{
// The routines of the side to move.
template <int W> struct Mover
{
  static uint64 Enemies(typePOS *POSITION) { return POSITION->bitboard[W ? bEnumOcc : wEnumOcc]; }
  static bool OK(typePOS *POSITION, uint32 move)
  {
    return W ? WhiteOK(POSITION, move) : BlackOK(POSITION, move);
  }
  static bool SEE(typePOS *POSITION, uint32 move)
  {
    return W ? WhiteSEE(POSITION, move) : BlackSEE(POSITION, move);
  }
  static typeMoveList *Captures(typePOS *POSITION, typeMoveList *LIST, uint64 mask)
  {
    return W ? WhiteCaptures(POSITION, LIST, mask) : BlackCaptures(POSITION, LIST, mask);
  }
  static typeMoveList *Ordinary(typePOS *POSITION, typeMoveList *LIST)
  {
    return W ? WhiteOrdinary(POSITION, LIST) : BlackOrdinary(POSITION, LIST);
  }
  static typeMoveList *QuietChecks(typePOS *POSITION, typeMoveList *LIST, uint64 mask)
  {
    return W ? QuietChecksWhite(POSITION, LIST, mask) : QuietChecksBlack(POSITION, LIST, mask);
  }
  static typeMoveList *Positional(typePOS *POSITION, typeMoveList *LIST, int av)
  {
    return W ? PositionalMovesWhite(POSITION, LIST, av) : PositionalMovesBlack(POSITION, LIST, av);
  }
};

// Captures whose victim is worth at least its taker (a knight and a bishop
// count alike) cannot lose material, so they skip the exchange test.
constexpr uint32 CLASS_BITS = 0x300000;

// BAD_CAPS keeps its last slot for the terminator.
constexpr int BAD_CAPS_ROOM = 63;

// The largest entry from the one just passed (LIST[cursor - 1]) to the 0
// entry. Each larger entry met takes the place of the one held so far,
// which goes into its slot, so every other entry stays in the unread part
// and the captures come out best first without a full sort. The slot just
// passed is never read again and is left as it is.
inline uint32 SelectBest(typeMoveList *LIST, uint32 cursor)
{
  uint32 best = LIST[cursor - 1].move;
  for (typeMoveList *p = LIST + cursor; p->move; p++)
    if (p->move > best)
    {
      const uint32 taken = p->move;
      p->move = best;
      best = taken;
    }
  return best;
}

// A killer is offered when it is not the hash move (already offered), goes
// to an empty square (a capture would have come with the captures) and is
// playable here.
template <int W> inline bool KillerOK(typePOS *POSITION, uint32 killer, uint32 trans_move)
{
  return killer && killer != trans_move && !POSITION->sq[TO(killer)] &&
         Mover<W>::OK(POSITION, killer);
}

template <int W> uint32 Next(typePOS *POSITION, typeNEXT *NextMove)
{
  using M = Mover<W>;
  typeMoveList *LIST = NextMove->LIST;
  const uint32 trans_move = NextMove->trans_move;
  typeDYNAMIC *DYN = POSITION->DYN;
  uint32 entry;

  // 1. a sequence that is over stays over (a negative phase counts too)
  if ((unsigned)NextMove->phase > POSITIONAL_GAIN_PHASE)
    return 0;

  // 2. resume at the step the phase names; each step falls into the next
  switch (NextMove->phase)
  {
  // ---- full sequence
  // 3. the hash move
  case TRANS:
    NextMove->phase = CAPTURE_GEN;
    if (trans_move && M::OK(POSITION, trans_move))
      return trans_move;
    [[fallthrough]];

  // 4. every capture
  case CAPTURE_GEN:
    NextMove->phase = CAPTURE_MOVES;
    NextMove->move = 0;
    M::Captures(POSITION, LIST, M::Enemies(POSITION));
    PrefetchChildren(POSITION, LIST);
    [[fallthrough]];

  // 5. best capture first; a capture that may lose material must pass the
  // exchange test or wait until after the quiet moves
  case CAPTURE_MOVES:
    while (LIST[NextMove->move].move)
    {
      entry = SelectBest(LIST, ++NextMove->move);
      if (MOVE_CODE(entry) == trans_move)
        continue;
      if ((entry & CLASS_BITS) || M::SEE(POSITION, entry))
        return entry;
      // no room left to defer: better tried now than lost
      if (NextMove->bc >= BAD_CAPS_ROOM)
        return entry;
      NextMove->BAD_CAPS[NextMove->bc++] = entry;
    }

    // 6. the first killer
    NextMove->phase = KILLER1;
    if (KillerOK<W>(POSITION, DYN->killer1, trans_move))
      return DYN->killer1;
    [[fallthrough]];

  // 7. the second killer
  case KILLER1:
    NextMove->phase = KILLER2;
    if (KillerOK<W>(POSITION, DYN->killer2, trans_move))
      return DYN->killer2;
    [[fallthrough]];

  // 8. the quiet moves, sorted, without the hash move and the killers as
  // they stand now
  case KILLER2:
  {
    NextMove->phase = ORDINARY_MOVES;
    NextMove->move = 0;
    typeMoveList *end = M::Ordinary(POSITION, LIST);
    SortOrdinary(LIST, end, trans_move, DYN->killer1, DYN->killer2);
  }
    [[fallthrough]];

  // 9. quiet moves in order, then over to the deferred captures
  case ORDINARY_MOVES:
    entry = LIST[NextMove->move].move;
    if (entry)
    {
      NextMove->move++;
      return entry;
    }
    NextMove->phase = BAD_CAPS;
    NextMove->BAD_CAPS[NextMove->bc] = 0;
    NextMove->move = 1;
    return NextMove->BAD_CAPS[0];

  // 10. the deferred captures in the order deferred
  case BAD_CAPS:
    return NextMove->BAD_CAPS[NextMove->move++];

  // ---- tactical sequence
  // 11. the hash move
  case TRANS2:
    NextMove->phase = CAPTURE_PGEN2;
    if (trans_move && M::OK(POSITION, trans_move))
      return trans_move;
    [[fallthrough]];

  // 12. captures of the target men only
  case CAPTURE_PGEN2:
    NextMove->phase = CAPTURE_MOVES2;
    NextMove->move = 0;
    M::Captures(POSITION, LIST, NextMove->TARGET);
    PrefetchChildren(POSITION, LIST);
    [[fallthrough]];

  // 13. best capture first, no test, nothing deferred
  case CAPTURE_MOVES2:
    while (LIST[NextMove->move].move)
    {
      entry = SelectBest(LIST, ++NextMove->move);
      if (MOVE_CODE(entry) != trans_move)
        return entry;
    }

    // 14. checking moves, leaving out the captures just tried
    NextMove->move = 0;
    NextMove->phase = QUIET_CHECKS;
    M::QuietChecks(POSITION, LIST, NextMove->TARGET);
    [[fallthrough]];

  // 15.
  case QUIET_CHECKS:
    return LIST[NextMove->move++].move;

  // ---- check-and-gain sequence
  // 16. the hash move
  case TRANS3:
    NextMove->phase = CAPTURE_GEN3;
    if (trans_move && M::OK(POSITION, trans_move))
      return trans_move;
    [[fallthrough]];

  // 17. every capture
  case CAPTURE_GEN3:
    NextMove->phase = CAPTURE_MOVES3;
    NextMove->move = 0;
    M::Captures(POSITION, LIST, M::Enemies(POSITION));
    PrefetchChildren(POSITION, LIST);
    [[fallthrough]];

  // 18. as 13
  case CAPTURE_MOVES3:
    while (LIST[NextMove->move].move)
    {
      entry = SelectBest(LIST, ++NextMove->move);
      if (MOVE_CODE(entry) != trans_move)
        return entry;
    }

    // 19. checking moves to squares without an enemy man
    NextMove->move = 0;
    NextMove->phase = QUIET_CHECKS3;
    M::QuietChecks(POSITION, LIST, M::Enemies(POSITION));
    [[fallthrough]];

  // 20. then the moves of enough learned positional gain, sorted by gain
  case QUIET_CHECKS3:
    entry = LIST[NextMove->move].move;
    if (entry)
    {
      NextMove->move++;
      return entry;
    }
    NextMove->move = 0;
    NextMove->phase = POSITIONAL_GAIN_PHASE;
    M::Positional(POSITION, LIST, NextMove->mask);
    [[fallthrough]];

  // 21. a list in its order: the positional moves, or the caller's evasions
  case POSITIONAL_GAIN_PHASE:
  case EVADE_PHASE:
    return LIST[NextMove->move++].move;
  }
  return 0;
}

// Between the pick and the make lie the node's tests of the move (the
// exchange test, futility): time enough to start fetching the child's bucket.
template <int W> inline uint32 NextPrefetched(typePOS *POSITION, typeNEXT *NextMove)
{
  const uint32 move = Next<W>(POSITION, NextMove);
  if (move)
    PrefetchPickedChild(POSITION, MOVE_CODE(move));
  return move;
}
}  // namespace

uint32 NextWhite(typePOS *POSITION, typeNEXT *NextMove) { return NextPrefetched<WHITE>(POSITION, NextMove); }
uint32 NextBlack(typePOS *POSITION, typeNEXT *NextMove) { return NextPrefetched<BLACK>(POSITION, NextMove); }
