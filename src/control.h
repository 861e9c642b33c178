// Option variables and the switches of the engine's control.
#pragma once

#include <cstdint>
#include <atomic>

// options (start values in StartUp)
extern volatile uint64_t CPUS_SIZE;
extern unsigned char TITANIC_MODE;
extern unsigned char USE_ALTERNATIVE_TIME;
extern uint64_t BUFFER_TIME;   // milliseconds
extern uint64_t OUTPUT_DELAY;  // milliseconds
extern unsigned char UCI_PONDER;
extern unsigned char VERIFY_NULL;
extern unsigned char ALLOW_INSTANT_MOVE;
extern int MULTI_PV;
extern unsigned char FRASK_LOAD, SEARCH_FRASK_BASES;
extern char FRASK_TOTAL_DIR[1024], FRASK_TRIPLE_DIR[1024];
extern uint64_t UCI_BishopPairScale, UCI_PawnScale, UCI_KnightScale;
extern uint64_t UCI_BishopScale, UCI_RookScale, UCI_QueenScale;

// command-reader switches
extern volatile unsigned char SUPPRESS_INPUT;  // reader and input poll off
extern volatile unsigned char JUMP_IS_SET;     // a search is running

// the main position record and the input line buffer
struct TP;
extern struct TP ROOT_POSIZIONE0[1];
#define INPUT_BUFFER_SIZE 65536
extern char *INPUT_BUFFER;

// tables sized or reset at start-up
extern uint16_t HISTORY[4][16][64];
extern int16_t MAX_POSITIONAL_GAIN[4][16][4096];

// start-up: everything main does between the banner and the command loop
void StartUp();
// the six material scales at their start values (the table is not rebuilt)
void SetDefaultScales();
int InitPawnHash(int mb);
void PawnHashReset();
void ResetHistory();
void ResetPositionalGain();

// ---- search limits and flags of one "go" ----
#include <csetjmp>

#define NO_LIMIT ((int64_t)576460752303423487LL)  // 2^59 - 1 microseconds

extern volatile unsigned char STOP, DO_INFINITE, DO_PONDER, PONDER_HIT;
extern int DEPTH;  // plies
extern int64_t ABSOLUTE_TIME, DESIRED_TIME, BATTLE_TIME, EASY_TIME, ORDINARY_TIME;
extern int64_t LAST_MESSAGE;
extern unsigned char NEW_PONDERHIT, DO_SEARCH_MOVES, ANALYSING, INCREASED_DEPTH;
extern unsigned char DO_OUTPUT;
extern uint32_t SEARCH_MOVES[256];
extern float time_factor;
extern int moves_in_control, old_mtg;
extern int64_t total_white_time, total_black_time;

// root flags for the time control
extern unsigned char EASY_MOVE, BATTLE_MOVE, BAD_MOVE;

// per-search state of the driver
extern uint64_t START_CLOCK, INIT_CLOCK;
extern int ROOT_SCORE, ROOT_DEPTH, ROOT_PREVIOUS;
extern unsigned int ROOT_BEST_MOVE;
extern jmp_buf J;
// the driver waits for "stop" or "ponderhit" after a search
extern volatile unsigned char DRIVER_WAITING;

void TimeManager(int64_t T, int64_t I, int mtg);
void TimeManagerAlternative(int64_t TOTAL, int64_t T, int64_t I, int mtg);
void CheckDoneAlternative(struct TP *POSITION, int d);
void Info(int64_t x);
// nodes (and endgame-database hits) of the running search, over all threads
uint64_t SearchNodes(uint64_t *tbhits);
