// Start-up state, table resets, move text and the input poll.
#include <gtest/gtest.h>

#include "fixtures.h"

TEST(StartUp, OptionStartValues)
{
  EnsureTables();
  EXPECT_EQ(CPUS_SIZE, 1u);
  EXPECT_EQ(TITANIC_MODE, 0);
  EXPECT_EQ(VERIFY_NULL, 1);
  EXPECT_EQ(ALLOW_INSTANT_MOVE, 1);
  EXPECT_EQ(UCI_PONDER, 0);
  EXPECT_EQ(MULTI_PV, 1);
  EXPECT_EQ(UCI_BishopPairScale, 45u);
  EXPECT_EQ(UCI_PawnScale, 100u);
  EXPECT_EQ(UCI_KnightScale, 300u);
  EXPECT_EQ(UCI_BishopScale, 310u);
  EXPECT_EQ(UCI_RookScale, 500u);
  EXPECT_EQ(UCI_QueenScale, 950u);
  EXPECT_EQ(PawnHashSize, 65536);
  EXPECT_EQ(ROOT_POSIZIONE0->DYN_ROOT != nullptr, true);
}

TEST(StartUp, PawnHashSizing)
{
  EnsureTables();
  struct
  {
    int request, mb, entries;
  } cases[] = {{1, 1, 32768}, {3, 2, 65536}, {0, 1, 32768}, {-7, 1, 32768}, {2, 2, 65536}};
  for (auto c : cases)
  {
    EXPECT_EQ(InitPawnHash(c.request), c.mb) << c.request;
    EXPECT_EQ(PawnHashSize, c.entries) << c.request;
  }
  // the largest request gives 1024 MB where the address space allows it
  int mb = InitPawnHash(2000);
  if (sizeof(void *) == 8)
  {
    EXPECT_EQ(mb, 1024);
  }
  EXPECT_EQ(mb & (mb - 1), 0);
  EXPECT_EQ(PawnHashSize, mb * 32768);
  EXPECT_EQ(InitPawnHash(2), 2);
}

// 256 MB of pawn hash are cleared by several threads: every byte zero
TEST(StartUp, LargePawnHashResetWhole)
{
  EnsureTables();
  ASSERT_EQ(InitPawnHash(256), 256);
  const size_t bytes = (size_t)PawnHashSize * sizeof(typePawnEval);
  std::memset((void *)PawnHash, 0xab, bytes);
  PawnHashReset();
  const uint8_t *b = (const uint8_t *)PawnHash;
  size_t nonzero = 0;
  for (size_t i = 0; i < bytes; i++)
    nonzero += b[i] != 0;
  EXPECT_EQ(nonzero, 0u);
  EXPECT_EQ(InitPawnHash(2), 2);
}

TEST(StartUp, TableResets)
{
  EnsureTables();
  HISTORY[3][15][63] = 7;
  MAX_POSITIONAL_GAIN[2][5][4095] = -9;
  ResetHistory();
  ResetPositionalGain();
  for (int t = 0; t < 4; t++)
    for (int p = 0; p < 16; p++)
    {
      for (int s = 0; s < 64; s++)
        ASSERT_EQ(HISTORY[t][p][s], 0x0800);
      for (int m = 0; m < 4096; m++)
        ASSERT_EQ(MAX_POSITIONAL_GAIN[t][p][m], 0);
    }
}

TEST(Utility, MoveText)
{
  struct
  {
    uint32_t move;
    const char *text;
  } cases[] = {
      {0, "NULL"},
      {FlagOO | (E1 << 6) | G1, "e1g1"},
      {FlagOO | (E8 << 6) | C8, "e8c8"},
      {FlagPromQ | (D7 << 6) | E8, "d7e8q"},
      {FlagPromN | (D7 << 6) | E8, "d7e8n"},
      {FlagPromB | (A2 << 6) | A1, "a2a1b"},
      {FlagPromR | (H7 << 6) | H8, "h7h8r"},
      {FlagEP | (E5 << 6) | D6, "e5d6"},
      {(G1 << 6) | F3 | 0x18000, "g1f3"},  // bits above 14 are ignored
  };
  char text[64];
  for (auto c : cases)
    EXPECT_STREQ(Notate(c.move, text), c.text);
}

TEST(Utility, InputPollIsOffWhileSuppressed)
{
  SUPPRESS_INPUT = 1;
  EXPECT_EQ(TryInput(), 0);
  SUPPRESS_INPUT = 0;
}
