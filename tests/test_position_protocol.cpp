// The "position" command as a GUI sees it: move lists that must be taken,
// and a text of each kind of fault, which ends the program with its two-line
// message. Each fault's every row is read by the in-process tables of the
// position reader (test_set_position.cpp); here the whole road is shown once
// per message: the command reader, the two lines on standard output and
// nothing after them, and the exit status.
#include <gtest/gtest.h>

#include <memory>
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

// Each case's last moves can only be played if the earlier ones were made
// right: the castled rook moves on, the man that took en passant is taken,
// the promoted piece moves as its kind.
TEST(PositionProtocol, MoveListsAreTaken)
{
  const std::string long_game = "position startpos moves e2e4 e7e5" + Repeat(" g1f3 b8c6 f3g1 c6b8", 520) + " d2d4";
  const std::vector<std::vector<std::string>> cases = {
      {"position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1 e8g8 f1e1 f8e8"},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1c1 e8g8 d1d8 f8d8"},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1 moves e8c8 e1g1 d8d1 f1d1"},
      {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6 c7d6"},
      {"position startpos moves a2a3 e7e5 a3a4 e5e4 d2d4 e4d3 c2d3"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8q e8d7 a8h1 d7c7 h1h8"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8r e8d7 a8a1"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8b e8d7 a8h1"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8n e8d7 a8b6"},
      {"position fen 8/1P6/k7/8/8/8/8/4K3 w - - 0 1 moves b7b8n a6a5 b8c6"},
      {"position fen 4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1 moves a2b1q e1e2 b1h7"},
      {"position fen 4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1 moves a2b1r e1e2 b1b8"},
      {"position fen 4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1 moves a2b1b e1e2 b1h7"},
      {"position fen 4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1 moves a2b1n e1e2 b1c3"},
      {"position fen 4k3/8/8/8/8/8/3p1K2/8 b - - 0 1 moves d2d1n f2e1 d1b2"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - moves e2e4 e7e5"},
      {"position fen 4k3/8/8/3Pp3/8/8/8/4K3 w - e6 moves d5e6 e8d8 e6e7"},
      {"position startpos moves e2e4 e7e5\r"},
      // only the first four characters give the squares; a fifth other than
      // n, b, r or q, an upper-case letter or a longer text adds nothing
      {"position startpos moves e2e4x e7e5Q g1f3qq b8c6 f1b5"},
      {"position startpos move e2e4", "position moves e2e4 e7e5"},
      {"position startpos moves e2e4", "position moves e7e5"},
      {"position startpos", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {long_game},
  };
  // Every case starts from "startpos" or a FEN, so one engine takes them
  // all in turn; one that refused a case has ended, and the next case gets a
  // new engine.
  std::unique_ptr<EngineProcess> engine;
  for (const auto &lines : cases)
  {
    SCOPED_TRACE(lines.back().substr(0, 120));
    if (!engine)
    {
      engine = std::make_unique<EngineProcess>();
      engine->ReadBanner();
    }
    for (const std::string &line : lines)
      engine->Send(line);
    engine->Send("isready");
    const std::vector<std::string> got = engine->ReadUntil("readyok");
    EXPECT_EQ(got, std::vector<std::string>{"readyok"});
    if (got != std::vector<std::string>{"readyok"})
      engine.reset();
  }
  ASSERT_TRUE(engine);
  engine->Send("quit");
  EXPECT_EQ(engine->WaitExit(), 0);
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
