// Benchmark: sixteen built-in positions searched with one "go" line.
#include "Quindalor.h"

#include <cstdio>
#include <cstring>

const char BENCHMARK_POS[16][128] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkb1r/pppp1ppp/4pn2/8/2PP4/2N5/PP2PPPP/R1BQKBNR b KQkq - 1 3",
    "rnbqkb1r/pp2pppp/1n1p4/8/2PP4/8/PP3PPP/RNBQKBNR w KQkq - 0 6",
    "r1bq1rk1/pppp1ppp/5n2/4n3/2P5/1PN3P1/P2PPKBP/R1BQ3R b - - 0 8",
    "r4rk1/ppqbbppp/2nppn2/8/4PP2/1NN1B3/PPP1B1PP/R2Q1RK1 w - - 1 11",
    "r2q1rk1/1pp2ppp/p1pbb3/4P3/4NB2/8/PPP2PPP/R2QR1K1 b - - 0 13",
    "r4rk1/3np1bp/pq1p2p1/2pP3n/6P1/2N1Bp2/PPQ1BPP1/R4RK1 w - - 0 16",
    "rnb2r2/p1p2pk1/1p1pqn1p/P7/Q1PPp1pP/2P3P1/4PPB1/1RB1K1NR b K - 3 18",
    "4rk1r/1b2pNbp/pq2Bn1p/1ppP4/P1p2Q2/2N4P/1P3PP1/R3K2R w KQ - 8 21",
    "r3r1k1/2p1np1p/1p2p1pB/p1q1P3/P1P1Q3/3R3P/1P3PP1/5RK1 b - - 2 23",
    "r2q1r1k/6np/1p1p1pp1/pNpPn3/P1P1P1P1/1PB1Q2P/5R2/5R1K w - - 0 26",
    "2kn4/ppN1R3/3p4/6rp/2NP3n/2P5/PP5r/4KR2 b - - 4 28",
    "r1br2k1/pp4p1/4p1Bp/4P3/2Rp3N/4n1P1/PP2P2P/R5K1 w - - 8 31",
    "6k1/1p3pp1/p2p4/3P1P2/P1Bpn3/1P2q3/2P4P/5Q1K b - - 0 33",
    "4q3/r4pkp/1p1P4/2n1P1p1/2Q2b2/7P/2R1B1P1/5R1K w - - 0 36",
    "3rr1k1/p4pbp/2bN1p2/8/2B3P1/2P3Bn/P2N4/3R1K2 b - - 1 38"};

// The code that ran: the copy for popcnt, BMI1 and BMI2 (started in place of
// the portable program on a processor that runs them fast), the program built
// for the building machine's processor, or the portable program. The node
// counts of all three agree; their speeds do not.
#if defined(TALVORN_FAST_COPY)
static const char ENGINE_CODE[] = "popcnt/BMI2 copy";
#elif defined(TALVORN_NATIVE_BUILD)
static const char ENGINE_CODE[] = "built for this processor";
#else
static const char ENGINE_CODE[] = "portable";
#endif

void BenchMark(typePOS *POSITION, const char *GoString)
{
  // 1. The text may lie in the input line buffer, which every line read
  // during a search overwrites: it is copied once, cut to fit, before the
  // first position.
  uint64_t total_time = 0, total_nodes = 0;
  char go_line[1024];
  snprintf(go_line, sizeof go_line, "%s", GoString);
  // 2. each position through the normal set-up and the normal search
  for (int i = 0; i < 16; i++)
  {
    char position[256];
    snprintf(position, sizeof position, "%s %.127s\n", "fen", BENCHMARK_POS[i]);
    InitPosition(POSITION, position);
    // the parser cuts its text apart: a fresh copy for each position
    char go[sizeof go_line];
    memcpy(go, go_line, sizeof go);
    InitSearch(POSITION, go);
    uint64_t t0 = GetClock();
    Search(POSITION);
    uint64_t t1 = GetClock();
    uint64_t tbhits;
    uint64_t nodes = SearchNodes(&tbhits);
    // the result lines are flushed like every protocol line: a GUI or a
    // script reading the pipe must see them before the engine quits
    SEND("Position %d: Nodes: %lld Time: %lldms\n", i + 1, (long long)nodes,
         (long long)((t1 - t0) / 1000));
    total_time += t1 - t0;
    total_nodes += nodes;
  }
  // 3. totals; a total time of nothing gives a speed of 0
  SEND("Total Nodes: %lld Time: %lldms\n", (long long)total_nodes, (long long)(total_time / 1000));
  uint64_t nps = total_time ? total_nodes * 1000 / total_time * 1000 : 0;
  SEND("Total NPS: %lld\n", (long long)nps);
  SEND("Engine code: %s\n", ENGINE_CODE);
}
