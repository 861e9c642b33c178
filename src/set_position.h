// FEN reader, position validation, new game and the position command.
#pragma once

#include <cstdint>

struct TP;

// 1 while the position in ROOT_POSIZIONE0 has passed every check of
// InitBitboards; a search is started only then.
extern unsigned char BOARD_IS_OK;
// set by NewGame, cleared by the search driver: the next position command
// clears the positional-gain table, the next "go" restarts its time control
extern unsigned char NEW_GAME;
// depth of the previous search and whether it was a normal one (not an
// instant move from the hash table); NewGame sets 1000 and 0
extern int32_t PREVIOUS_DEPTH, PREVIOUS_FAST;
// the start position as FEN text
extern const char ORIGINAL_POSITION[];

// Reads a six-field FEN from I into POSITION and validates it (InitBitboards).
// Returns the text after the sixth field and the one character after it, the
// end of the text when it ends sooner, or the word "moves" when that word
// stands in place of a missing halfmove or fullmove field.
const char *ReadFEN(struct TP *POSITION, const char *I);
// Derives bitboards, occupancies, king squares, keys, material and the
// piece-square sum from sq, wtm, oo, ep and reversible, checks that the
// position is possible (a failed check ends the program) and fills the
// attack sets.
void InitBitboards(struct TP *POSITION);
// Sets up the start position; with full = 1 also clears the hash tables,
// the evaluation cache, the history, the positional gains and the pawn hash.
void NewGame(struct TP *POSITION, uint8_t full);
// The move code that a move text names in the position (castling and en
// passant recognised by the man that moves, a promotion by a lower-case n,
// b, r or q as the fifth and last character); 0 when the text does not begin
// with two squares a1 to h8.
uint32_t MoveFromText(const struct TP *POSITION, const char *text);
// Ends the program with "errore posizionale: <text>".
[[noreturn]] void BAD(const char *text);
// The UCI "position" command; I is the text after "position ".
void InitPosition(struct TP *POSITION, char *I);

// The game part of a position record's ply stack never grows beyond this many
// records above the first one: the rest of the 1024 records and repetition
// keys stay free for the search.
#define GAME_PLY_LIMIT 512
