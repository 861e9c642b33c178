// A test fixture for searches run in the test process the way the search
// driver runs them: standard input is an empty pipe (the stop test polls
// it), no info lines, and every test leaves a fresh game behind.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include "fixtures.h"

class SearchFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    EnsureTables();
    // the stop test polls standard input: an empty pipe never has a command
    ASSERT_EQ(pipe(empty_input), 0);
    saved_input = dup(0);
    dup2(empty_input[0], 0);
    saved_delay = OUTPUT_DELAY;
    saved_ponder = UCI_PONDER;
    saved_instant = ALLOW_INSTANT_MOVE;
    OUTPUT_DELAY = 1000000;  // no info lines during the tests
    UCI_PONDER = 0;
    ALLOW_INSTANT_MOVE = 1;
  }

  void TearDown() override
  {
    dup2(saved_input, 0);
    close(saved_input);
    close(empty_input[0]);
    close(empty_input[1]);
    OUTPUT_DELAY = saved_delay;
    UCI_PONDER = saved_ponder;
    ALLOW_INSTANT_MOVE = saved_instant;
    NewGame(ROOT_POSIZIONE0, 1);  // the next test finds a fresh game
  }

  int empty_input[2];
  int saved_input;
  uint64_t saved_delay;
  unsigned char saved_ponder, saved_instant;
};
