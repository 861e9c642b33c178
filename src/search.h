// Search driver, output, root drivers and the node searches.
#pragma once

#include <cstdint>

struct TP;

// search driver and "go" parsing
void InitSearch(struct TP *POSITION, char *str);
void Search(struct TP *POSITION);
// The search without its final output: from the per-search state to the
// take-back to the root; the result is left in ROOT_BEST_MOVE, ROOT_SCORE,
// ROOT_DEPTH and the record's node count.
void DriveSearch(struct TP *POSITION);
// The ply records above the root that a search starts from cleared, in the
// main record and in the threads' root record alike: one thread of the
// multi-thread search searches exactly as the search without it only while
// both find the same killers there.
constexpr int SEARCH_CLEARED_PLIES = 254;
void HaltSearch();
void ponderhit();
void CheckDone(struct TP *POSITION, int d);
void BenchMark(struct TP *POSITION, const char *GoString);
extern const char BENCHMARK_POS[16][128];

// principal variation and best move
void Information(struct TP *POSITION, int64_t x, int ALPHA, int BETA, int Value);
char *cp_mate(int Value, char *s);
void OutputBestMove(struct TP *POSITION);

// root move list, ordered by the whole word: move code below, key in bits 16-31
typedef struct
{
  uint32_t move;
} typeRootMoveList;
extern typeRootMoveList ROOT_MOVE_LIST[256];

// root drivers and root iterations
// Whether the "searchmoves" list of the "go" line names the move (every move
// passes when the line had none). Only an analysing root keeps to the list.
bool SearchMovesAllow(uint32_t move);
void TopWhite(struct TP *POSITION);
void TopBlack(struct TP *POSITION);
int RootWhite(struct TP *POSITION, int ALPHA, int BETA, int depth);
int RootBlack(struct TP *POSITION, int ALPHA, int BETA, int depth);
void WhiteTopAnalysis(struct TP *POSITION);
void BlackTopAnalysis(struct TP *POSITION);
int WhiteAnalysis(struct TP *POSITION, int ALPHA, int BETA, int depth);
int BlackAnalysis(struct TP *POSITION, int ALPHA, int BETA, int depth);

// node searches: zero-window routines answer whether the side to move
// reaches VALUE; the PV node searches the window (ALPHA, BETA)
int PVNodeWhite(struct TP *POSITION, int ALPHA, int BETA, int depth, int check);
int PVNodeBlack(struct TP *POSITION, int ALPHA, int BETA, int depth, int check);
int CutNodeWhite(struct TP *POSITION, int VALUE, int depth);
int CutNodeBlack(struct TP *POSITION, int VALUE, int depth);
int CutNodeWhiteCheck(struct TP *POSITION, int VALUE, int depth);
int CutNodeBlackCheck(struct TP *POSITION, int VALUE, int depth);
int AllNodeWhite(struct TP *POSITION, int VALUE, int depth);
int AllNodeBlack(struct TP *POSITION, int VALUE, int depth);
int AllNodeWhiteCheck(struct TP *POSITION, int VALUE, int depth);
int AllNodeBlackCheck(struct TP *POSITION, int VALUE, int depth);
int ExcludeWhite(struct TP *POSITION, int VALUE, int depth, uint32_t MOVE);
int ExcludeBlack(struct TP *POSITION, int VALUE, int depth, uint32_t MOVE);
int ExcludeWhiteCheck(struct TP *POSITION, int VALUE, int depth, uint32_t MOVE);
int ExcludeBlackCheck(struct TP *POSITION, int VALUE, int depth, uint32_t MOVE);
int LowDepthWhite(struct TP *POSITION, int VALUE, int depth);
int LowDepthBlack(struct TP *POSITION, int VALUE, int depth);
int LowDepthWhiteCheck(struct TP *POSITION, int VALUE, int depth);
int LowDepthBlackCheck(struct TP *POSITION, int VALUE, int depth);
int QsearchWhite(struct TP *POSITION, int VALUE, int depth);
int QsearchBlack(struct TP *POSITION, int VALUE, int depth);
int QsearchWhiteCheck(struct TP *POSITION, int VALUE, int depth);
int QsearchBlackCheck(struct TP *POSITION, int VALUE, int depth);
int PVQsearchWhite(struct TP *POSITION, int ALPHA, int BETA, int depth);
int PVQsearchBlack(struct TP *POSITION, int ALPHA, int BETA, int depth);
int PVQsearchWhiteCheck(struct TP *POSITION, int ALPHA, int BETA, int depth);
int PVQsearchBlackCheck(struct TP *POSITION, int ALPHA, int BETA, int depth);

