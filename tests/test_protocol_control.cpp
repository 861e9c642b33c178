// The engine as a GUI sees it: banner, identification, options, readiness
// and the end of the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>

#include "engine_process.h"

namespace
{
const std::vector<std::string> kUciAnswer = {
    "option name Hash type spin min 1 max 65536 default 32",
    "option name PawnsHash type spin min 1 max 1024 default 2",
    "option name TitanicMode (Capitalist!) type check default false",
    "option name TitanicCPUsSizings (Capitalist!) type spin min 1 max 4 default 1",
    "option name Ponder type check default false",
    "option name VerifyNullMove type check default true",
    "option name AlternativeTimeUsage (beta) type check default false",
    "option name AllowInstantMoveFromHash (ponder off only) type check default true",
    "option name BufferTime (milliseconds) type spin min 0 max 10000 default 0",
    "option name OutputDelay (milliseconds) type spin min 0 max 60000 default 0",
    "uciok"};
}  // namespace

TEST(ControlProtocol, BannerThenUciAnswer)
{
  EngineProcess engine;
  engine.Send("uci");
  std::vector<std::string> banner = engine.ReadBanner();
  ASSERT_EQ(banner.size(), 3u);
  EXPECT_EQ(banner[0], "Talvorn ver. 2b-Lean");
  EXPECT_EQ(banner[1], "Capitalist multicore mode compiled");
  EXPECT_EQ(banner[2], "LEANISH Mode compiled");

  std::vector<std::string> answer = engine.ReadUntil("uciok");
  ASSERT_EQ(answer.size(), 4 + kUciAnswer.size());
  // only the two identification lines the protocol knows ("id name" once, so
  // that a host keeps the right name)
  EXPECT_EQ(answer[0], "id name Talvorn ver. 2b-Lean");
  EXPECT_EQ(answer[1], "id author the Talvorn developers");
  EXPECT_EQ(answer[2], "id author the Talvorn developers; version 2b-Lean");
  EXPECT_EQ(answer[3], "id author the Talvorn developers; version 2b-Lean; protocol UCI");
  for (size_t i = 0; i < kUciAnswer.size(); i++)
    EXPECT_EQ(answer[4 + i], kUciAnswer[i]);

  engine.Send("quit");
  EXPECT_EQ(engine.WaitExit(), 0);
}

TEST(ControlProtocol, CommandsComparedWholeAnswerNothing)
{
  EngineProcess engine;
  engine.ReadBanner();
  // a blank or a carriage return makes the word another line, which is ignored
  EXPECT_TRUE(Exchange(engine, {"uci ", "uci\r", "isready ", "hello", ""}).empty());
}

TEST(ControlProtocol, SetOptionEchoes)
{
  struct Case
  {
    const char *line, *echo;
  };
  const Case cases[] = {
      {"setoption name Hash value 100", "Optional TranspositionalTabularSizing 64"},
      {"setoption name Hash value 0", "Optional TranspositionalTabularSizing 1"},
      {"setoption name TranspositionalTabularSizing value 16", "Optional TranspositionalTabularSizing 16"},
      {"setoption name PawnsZobrist value 3", "Optional PawnsZobrist 2"},
      {"setoption name PawnsHash value -5", "Optional PawnsZobrist 1"},
      {"setoption name TitanicCPUsSizings (Capitalist!) value 9", "Optional TitanicCPUsSizings (Capitalist!) 4"},
      {"setoption name TitanicCPUsSizings value 0", "Optional TitanicCPUsSizings (Capitalist!) 1"},
      {"setoption name TitanicCPUsSizings value -3", "Optional TitanicCPUsSizings (Capitalist!) 1"},
      {"setoption name BufferTime (milliseconds) value 20000", "Optional BufferTime 10000"},
      {"setoption name OutputDelay value 250", "Optional OutputDelay 250"},
      {"setoption name AlternativeTimeUsage (beta) value true", "Optional AlternativeTimeUsage true"},
      {"setoption name AllowInstantMoveFromHash value false", "Optional AllowInstantMoveFromHash false"},
      {"setoption name Ponder value true", "Optional Ponder true"},
      {"setoption name Ponder value maybe", "Optional Ponder true"},
      {"setoption name Ponder value false", "Optional Ponder false"},
      {"setoption name UCI_PawnScale value 20", "Optional UCI_PawnScale 50"},
      {"setoption name UCI_QueenScale value 99999999999", "Optional UCI_QueenScale 1500"},
      {"setoption name UCI_BishopPairScale value 0", "Optional UCI_BishopPairScale 0"},
      {"setoption name VerifyNullMove value false", "Optional VerifyNullMove false"},
  };
  EngineProcess engine;
  engine.ReadBanner();
  for (const Case &c : cases)
  {
    std::vector<std::string> got = Exchange(engine, {c.line});
    ASSERT_EQ(got.size(), 1u) << c.line;
    EXPECT_EQ(got[0], c.echo) << c.line;
  }
  // TitanicMode has no echo; a line without "value" changes and sends nothing
  EXPECT_TRUE(Exchange(engine, {"setoption name TitanicMode (Capitalist!) value true",
                                "setoption name Hash 8", "setoption name Ponder"})
                  .empty());
  std::vector<std::string> got = Exchange(engine, {"setoption name Ponder value nonsense"});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "Optional Ponder false");
}

TEST(ControlProtocol, StopAndNewGameWhileIdleKeepInputOn)
{
  EngineProcess engine;
  engine.ReadBanner();
  EXPECT_TRUE(Exchange(engine, {"stop"}).empty());
  EXPECT_TRUE(Exchange(engine, {"ucinewgame"}).empty());
  EXPECT_TRUE(Exchange(engine, {"stop", "ucinewgame", "stop"}).empty());
}

TEST(ControlProtocol, OverlongLineIsDroppedSafely)
{
  EngineProcess engine;
  engine.ReadBanner();
  engine.Write(std::string(200000, 'x') + "\n");
  // the value is cut with the line and then clamped
  engine.Write("setoption name OutputDelay value " + std::string(70000, '1') + "\n");
  std::vector<std::string> got = Exchange(engine, {});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "Optional OutputDelay 60000");
}

// The end of the input ends the program with status 0 once the lines before
// it are answered, a last line without its newline too.
TEST(ControlProtocol, EndOfInputEndsTheProgram)
{
  for (const char *input : {"isready\n", "isready"})
  {
    SCOPED_TRACE(input);
    EngineProcess engine;
    engine.Write(input);
    engine.CloseInput();
    std::vector<std::string> lines = engine.ReadAll();
    // the three banner lines, then the answer
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "readyok");
    EXPECT_EQ(engine.WaitExit(), 0);
  }
}

// A pawn hash that the machine cannot give at the requested size comes at the
// largest half it can, and its echo tells that size; when not even the
// smallest table can be had, the program ends with a message instead of
// evaluating with no table.
TEST(ControlProtocol, PawnHashThatCannotBeAllocated)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer allocators end the program when an allocation fails";
#endif
  if (UnderEmulator())
    GTEST_SKIP() << "an emulator enforces no address-space limit";
  const int64_t MB = 1048576;
  struct Case
  {
    int64_t room;  // address space left beyond what the engine maps after start-up
    const char *request;
  } cases[] = {{48 * MB, "setoption name PawnsHash value 1024"}, {-8 * MB, "setoption name PawnsHash value 1"}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.room / MB);
    EngineProcess engine;
    engine.ReadBanner();
    const int64_t mapped = MappedBytes(engine.Pid());
    if (!mapped)
      GTEST_SKIP() << "no /proc/<pid>/status";
    // the limit holds for new mappings: below what is mapped, none succeeds
    rlimit limit;
    ASSERT_EQ(prlimit(engine.Pid(), RLIMIT_AS, nullptr, &limit), 0);
    if (limit.rlim_cur != RLIM_INFINITY && (int64_t)limit.rlim_cur < mapped + c.room)
      GTEST_SKIP() << "address space already limited";
    limit.rlim_cur = (rlim_t)(mapped + c.room);
    ASSERT_EQ(prlimit(engine.Pid(), RLIMIT_AS, &limit, nullptr), 0);
    engine.Send(c.request);
    if (c.room > 0)
    {
      std::vector<std::string> got = Exchange(engine, {});
      ASSERT_EQ(got.size(), 1u);
      int mb = 0;
      ASSERT_EQ(sscanf(got[0].c_str(), "Optional PawnsZobrist %d", &mb), 1) << got[0];
      EXPECT_GE(mb, 1);
      EXPECT_LE(mb * MB, c.room);
      EXPECT_EQ(mb & (mb - 1), 0) << mb;
      // and the evaluation works with it
      engine.Send("position startpos");
      engine.Send("go depth 3");
      std::vector<std::string> lines = engine.ReadUntil("bestmove");
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
    }
    else
    {
      engine.CloseInput();
      EXPECT_EQ(engine.ReadAll(), (std::vector<std::string>{"*** ERRORE ***", "pawn hash: not even 1 MB could be allocated"}));
      EXPECT_EQ(engine.WaitExit(), 1);
    }
  }
}
