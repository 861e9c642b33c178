// The "position" command as a GUI sees it: move lists that must be taken,
// and every text that must end the program with its two-line message.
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
  for (const auto &lines : cases)
  {
    SCOPED_TRACE(lines.back().substr(0, 120));
    EngineProcess engine;
    engine.ReadBanner();
    for (const std::string &line : lines)
      engine.Send(line);
    engine.Send("isready");
    const std::vector<std::string> got = engine.ReadUntil("readyok");
    EXPECT_EQ(got, std::vector<std::string>{"readyok"});
    engine.Send("quit");
    EXPECT_EQ(engine.WaitExit(), 0);
  }
}

// Every fatal message: exactly two lines on standard output, then status 1.
TEST(PositionProtocol, FatalTextsEndTheProgram)
{
  struct Case
  {
    std::string line;
    const char *first;
    std::string message;
  };
  const std::string long_text = Repeat("e", 300);
  const std::vector<Case> cases = {
      // the FEN text
      {"position fen rnbqkbnrr/8/8/8/8/8/8/4K3 w - - 0 1", FEN_ERR, "FEN rnbqkbnrr/8/8/8/8/8/8/4K3 col: 8 tra: 7 pez: 114"},
      {"position fen 4k4/8/8/8/8/8/8/4K3 w - - 0 1", FEN_ERR, "FEN 4k4/8/8/8/8/8/8/4K3 col: 9 tra: 7"},
      {"position fen 4k3/8/8/8/8/8/8/4K2/ w - - 0 1", FEN_ERR, "FEN 4k3/8/8/8/8/8/8/4K2/ col: 0 tra: -1"},
      {"position fen 4k3/8/8/8/8/8/8/4K2x w - - 0 1", FEN_ERR, "FEN 4k3/8/8/8/8/8/8/4K2x col:7 tra:0 pez:120"},
      {"position fen " + Repeat("Q", 1500) + " w - - 0 1", FEN_ERR, "FEN " + Repeat("Q", 1023) + " col: 8 tra: 7 pez: 81"},
      {"position fen", FEN_ERR, "FEN wb "},
      {"position fen 4k3/8/8/8/8/8/8/4K3 - - - 0 1", FEN_ERR, "FEN wb -"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w kqKQ - 0 1", FEN_ERR, "FEN oo kqKQ"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w moves e1e2", FEN_ERR, "FEN oo "},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - e9 0 1", FEN_ERR, "FEN ep e9"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - A3 0 1", FEN_ERR, "FEN ep A3"},
      // the position checks
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", ERRORE, "errore posizionale: re bianco != 1"},
      {"position fen k3k3/8/8/8/8/8/8/4K3 w - - 0 1", ERRORE, "errore posizionale: re nero != 1"},
      {"position fen k7/8/8/8/8/8/QQQQQQQQ/QQ5K b - - 0 1", ERRORE, "errore posizionale: donna bianca > 9"},
      {"position fen K7/8/8/8/8/8/qqqqqqqq/qq5k w - - 0 1", ERRORE, "errore posizionale: donna nera > 9"},
      {"position fen k7/8/8/8/8/8/RRRRRRRR/RRR4K b - - 0 1", ERRORE, "errore posizionale: torre bianco > 10"},
      {"position fen K7/8/8/8/8/8/rrrrrrrr/rrr4k w - - 0 1", ERRORE, "errore posizionale: torre nero > 10"},
      {"position fen k7/8/8/8/8/1B1B1B1B/B1B1B1B1/1B1B3K b - - 0 1", ERRORE, "errore posizionale: chiaro bianco > 9"},
      {"position fen K7/8/8/8/8/1b1b1b1b/b1b1b1b1/1b1b3k w - - 0 1", ERRORE, "errore posizionale: chiaro nero > 9"},
      {"position fen k7/8/8/8/8/B1B1B1B1/1B1B1B1B/B1B4K b - - 0 1", ERRORE, "errore posizionale: scuro bianco > 9"},
      {"position fen K7/8/8/8/8/b1b1b1b1/1b1b1b1b/b1b4k w - - 0 1", ERRORE, "errore posizionale: scuro nero > 9"},
      {"position fen k7/8/8/8/8/BBB5/BBBBBBBB/7K b - - 0 1", ERRORE, "errore posizionale: alfiere bianco > 10"},
      {"position fen K7/8/8/8/8/bbb5/bbbbbbbb/7k w - - 0 1", ERRORE, "errore posizionale: alfiere nero > 10"},
      {"position fen k7/8/8/8/8/NNN5/NNNNNNNN/7K b - - 0 1", ERRORE, "errore posizionale: cavallo bianco > 10"},
      {"position fen K7/8/8/8/8/nnn5/nnnnnnnn/7k w - - 0 1", ERRORE, "errore posizionale: cavallo nero > 10"},
      {"position fen k7/8/8/8/8/P7/PPPPPPPP/7K b - - 0 1", ERRORE, "errore posizionale: pedone bianco > 8"},
      {"position fen K7/8/8/8/8/p7/pppppppp/7k w - - 0 1", ERRORE, "errore posizionale: pedone nero > 8"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ERRORE, "errore posizionale: pezzo bianco > 16"},
      {"position fen rnbqkbnr/pppppppp/n7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ERRORE, "errore posizionale: pezzo nero > 16"},
      {"position fen 4k2P/8/8/8/8/8/8/4K3 w - - 0 1", ERRORE, "errore posizionale: pedone traversa prima o ottava"},
      {"position fen r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", ERRORE, "errore posizionale: arrocco illegale"},
      {"position fen 4k3/8/8/8/8/8/8/3KR3 w - - 0 1", ERRORE, "errore posizionale: bianco cattura re"},
      {"position fen 3kr3/8/8/8/8/8/8/4K3 b - - 0 1", ERRORE, "errore posizionale: nero catture re"},
      // the moves
      {"position startpos moves e7e5", ERRORE, "moves? e7e5"},
      {"position startpos moves e2e4 e2e4", ERRORE, "moves? e2e4"},
      {"position startpos moves e2", ERRORE, "moves? e2"},
      {"position startpos moves z9e4", ERRORE, "moves? z9e4"},
      {"position startpos moves e2e0x", ERRORE, "moves? e2e0x"},
      {"position startpos moves e2e4q", ERRORE, "moves? e2e4q"},
      {"position startpos moves " + long_text, ERRORE, "moves? " + long_text.substr(0, 255)},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8", ERRORE, "moves? a7a8"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8Q", ERRORE, "moves? a7a8Q"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8r e8d7 a8h1", ERRORE, "moves? a8h1"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8b e8d7 a8a1", ERRORE, "moves? a8a1"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8n e8d7 a8a1", ERRORE, "moves? a8a1"},
      {"position fen 4k3/8/8/8/8/8/8/r3K3 w - - 0 1 moves a1a1", ERRORE, "moves? a1a1"},
      // moves the generators produce but that leave the mover's king attacked
      {"position fen 4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1 moves e2c3", ERRORE, "moves? e2c3"},
      {"position fen 4k3/8/8/8/8/1n6/3r4/4K3 w - - 0 1 moves e1d2", ERRORE, "moves? e1d2"},
      {"position fen 8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1 moves e5d6", ERRORE, "moves? e5d6"},
      // an en-passant square whose start square is taken is no en-passant square
      {"position fen 4k3/4n3/8/3Pp3/8/8/8/4K3 w - e6 0 1 moves d5e6", ERRORE, "moves? d5e6"},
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
