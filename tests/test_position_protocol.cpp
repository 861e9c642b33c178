// The "position" command as a GUI sees it: a move list that is taken says
// nothing, and a text of each kind of fault ends the program with its
// two-line message. What each move text does is read by the in-process tables
// of the position reader (test_set_position.cpp); here the whole road is shown:
// the command reader, what reaches standard output, and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

namespace
{
const char *const FEN_ERR = "*** FEN ERR ***";
const char *const ERRORE = "*** ERRORE ***";

std::string Repeat(const std::string &text, int times)
{
  std::string all;
  for (int i = 0; i < times; i++)
    all += text;
  return all;
}
}  // namespace

// A move list that is taken gives no line: the next "isready" is answered
// alone, and the engine goes on to its "quit". A game of more than 2000 plies
// comes as one line of over 10 kB, read whole (a line cut short would end
// in part of a move text, which is refused), and a carriage return closing
// the line is no part of the last move.
TEST(PositionProtocol, MoveListsAreTakenSilently)
{
  const std::string long_game = "position startpos moves e2e4 e7e5" + Repeat(" g1f3 b8c6 f3g1 c6b8", 520) + " d2d4";
  for (const std::string &line : {long_game, std::string("position startpos moves e2e4 e7e5\r")})
  {
    SCOPED_TRACE(line.substr(0, 120));
    EngineProcess engine;
    engine.ReadBanner();
    EXPECT_TRUE(Exchange(engine, {line}).empty());
    engine.Send("quit");
    EXPECT_EQ(engine.WaitExit(), 0);
  }
}

// One text of each fatal message: exactly two lines on standard output,
// then status 1. The board text of the FEN is read from a line longer than
// its message may be, the side to move from a "fen" with nothing after it.
TEST(PositionProtocol, FatalTextsEndTheProgram)
{
  struct Case
  {
    std::string line;
    const char *first;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"position fen " + Repeat("Q", 1500) + " w - - 0 1", FEN_ERR, "FEN " + Repeat("Q", 1023) + " col: 8 tra: 7 pez: 81"},
      {"position fen", FEN_ERR, "FEN wb "},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w kqKQ - 0 1", FEN_ERR, "FEN oo kqKQ"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - e9 0 1", FEN_ERR, "FEN ep e9"},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", ERRORE, "errore posizionale: re bianco != 1"},
      {"position startpos moves e2e4 e2e4", ERRORE, "moves? e2e4"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line.substr(0, 120));
    EngineProcess engine;
    engine.ReadBanner();
    engine.Send(c.line);
    engine.Send("isready");
    const std::vector<std::string> got = engine.ReadAll();
    EXPECT_EQ(got, (std::vector<std::string>{c.first, c.message}));
    EXPECT_EQ(engine.WaitExit(), 1);
  }
}
