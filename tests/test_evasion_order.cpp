// The order of an evasion list: the hash move first (or dropped), then the
// captures, killer 1, killer 2 and the other evasions by history, sorted in
// place from the list's very first entry, as the PV node calls it.
#include <gtest/gtest.h>

#include <vector>

#include "perft.h"
#include "search_root.h"

namespace
{
// The moves of the list up to its first 0 entry.
std::vector<uint32_t> Moves(const typeMoveList *list)
{
  std::vector<uint32_t> moves;
  for (; list->move; list++)
    moves.push_back(MOVE_CODE(list->move));
  return moves;
}

std::vector<uint32_t> Codes(std::initializer_list<const char *> texts)
{
  std::vector<uint32_t> codes;
  for (const char *t : texts)
    codes.push_back(perft::Code(t));
  return codes;
}

class EvasionOrder : public testing::Test
{
protected:
  void TearDown() override
  {
    ResetHistory();
    NewGame(ROOT_POSIZIONE0, 1);
  }
};
}  // namespace

TEST_F(EvasionOrder, HashMoveCapturesKillersThenHistory)
{
  // the rook on e5 checks: Nxe5 takes it, Re2 and Be2 block, the king steps
  typePOS *P = Root("4k3/8/8/4r3/2B5/5N2/7R/4K3 w - - 0 1");
  ASSERT_NE(P->DYN->wKcheck, 0u);
  P->DYN->killer1 = (uint16_t)perft::Code("h2e2");
  P->DYN->killer2 = (uint16_t)perft::Code("e1f2");
  ResetHistory();
  uint16_t(&history)[16][64] = HISTORY[P->cpu];
  history[wEnumK][perft::Square("f1")] = 0x3000;
  history[wEnumK][perft::Square("d1")] = 0x2000;
  history[wEnumK][perft::Square("d2")] = 0x0100;
  const uint32_t hash_move = perft::Code("e1d1");
  const std::vector<uint32_t> rest = Codes({"f3e5", "h2e2", "e1f2", "e1f1", "e1d2", "c4e2"});

  typeMoveList list[MOVE_LIST_SIZE];
  EXPECT_EQ(OrderedEvasions<WHITE>(P, list, hash_move, HASH_MOVE_FIRST), 7);
  std::vector<uint32_t> first = {hash_move};
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(Moves(list), first);

  EXPECT_EQ(OrderedEvasions<WHITE>(P, list, hash_move, HASH_MOVE_DROPPED), 7);
  EXPECT_EQ(Moves(list), rest) << "the dropped hash move ends the list";
}
