// FEN reading, the position checks, the start position and the position
// command on a position record of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "fixtures.h"

namespace
{
typePOS POS, OTHER;
typeDYNAMIC PLIES[MAX_PLY_STACK], OTHER_PLIES[MAX_PLY_STACK];

typePOS *Fresh(typePOS *P, typeDYNAMIC *plies)
{
  EnsureTables();
  std::memset(plies, 0x5a, sizeof(typeDYNAMIC) * MAX_PLY_STACK);  // noise the set-up must clear
  P->DYN_ROOT = plies;
  P->DYN = plies + 1;
  return P;
}

typePOS *Read(const char *fen)
{
  ReadFEN(Fresh(&POS, PLIES), fen);
  return &POS;
}

// Runs the position command on POS, as the command reader hands it over.
typePOS *Position(const std::string &text)
{
  if (!POS.DYN_ROOT)  // the first test of a run may start here
    Fresh(&POS, PLIES);
  std::string copy = text;
  InitPosition(&POS, copy.data());
  return &POS;
}

// Everything InitBitboards derives, compared between two records.
void ExpectSamePosition(const typePOS *a, const typePOS *b, const std::string &what)
{
  SCOPED_TRACE(what);
  EXPECT_EQ(0, std::memcmp(a->sq, b->sq, sizeof a->sq));
  for (int p = 0; p < 16; p++)
    EXPECT_EQ(a->bitboard[p], b->bitboard[p]) << "bitboard " << p;
  EXPECT_EQ(a->OccupiedBW, b->OccupiedBW);
  EXPECT_EQ(a->OccupiedL90, b->OccupiedL90);
  EXPECT_EQ(a->OccupiedL45, b->OccupiedL45);
  EXPECT_EQ(a->OccupiedR45, b->OccupiedR45);
  EXPECT_EQ(a->wtm, b->wtm);
  EXPECT_EQ(a->wKsq, b->wKsq);
  EXPECT_EQ(a->bKsq, b->bKsq);
  EXPECT_EQ(a->DYN->HASH, b->DYN->HASH);
  EXPECT_EQ(a->DYN->PAWN_HASH, b->DYN->PAWN_HASH);
  EXPECT_EQ(a->DYN->material, b->DYN->material);
  EXPECT_EQ(a->DYN->STATIC, b->DYN->STATIC);
  EXPECT_EQ(a->DYN->oo, b->DYN->oo);
  EXPECT_EQ(a->DYN->ep, b->DYN->ep);
}

// A fatal exit is checked in a child process with its standard output sent
// to standard error, where the death test looks for the message.
std::string Literal(const std::string &text)
{
  std::string re;
  for (char c : text)
  {
    if (std::strchr(".[]{}()\\*+?^$|", c))
      re += '\\';
    re += c;
  }
  return re;
}

#define EXPECT_FATAL(statement, first_line, message)                                           \
  EXPECT_EXIT(                                                                                 \
      {                                                                                        \
        dup2(2, 1);                                                                            \
        statement;                                                                             \
      },                                                                                       \
      ::testing::ExitedWithCode(1), Literal(std::string(first_line) + "\n" + (message) + "\n"))

const char *const POSITION_ERROR = "*** ERRORE ***";
const char *const FEN_ERR = "*** FEN ERR ***";
}  // namespace

TEST(SetPosition, StartPositionFromFenEqualsNewGame)
{
  typePOS *fen = Read(ORIGINAL_POSITION);
  ASSERT_EQ(BOARD_IS_OK, 1);
  NewGame(Fresh(&OTHER, OTHER_PLIES), 0);
  ASSERT_EQ(BOARD_IS_OK, 1);
  ExpectSamePosition(fen, &OTHER, "start position");
  EXPECT_EQ(NEW_GAME, 1);
  EXPECT_EQ(PREVIOUS_DEPTH, 1000);
  EXPECT_EQ(PREVIOUS_FAST, 0);

  const typeDYNAMIC *root = fen->DYN;
  EXPECT_EQ(root->material, (419903u << 8) | 32u);
  EXPECT_EQ(root->oo, KQkq);
  EXPECT_EQ(root->reversible, 0);
  EXPECT_EQ(fen->wKsq, E1);
  EXPECT_EQ(fen->bKsq, E8);
  EXPECT_EQ(fen->bitboard[wEnumBD], SqSet[C1]);
  EXPECT_EQ(fen->bitboard[wEnumBL], SqSet[F1]);
  EXPECT_EQ(fen->bitboard[bEnumBL], SqSet[C8]);
  EXPECT_EQ(fen->bitboard[bEnumBD], SqSet[F8]);
  // the ply stack starts at its second record, the first one cleared
  for (typePOS *P : {fen, &OTHER})
  {
    EXPECT_EQ(P->DYN, P->DYN_ROOT + 1);
    EXPECT_EQ(P->StackHeight, 0u);
    EXPECT_EQ(P->STACK[0], P->DYN->HASH);
    const typeDYNAMIC zero = {};
    EXPECT_EQ(0, std::memcmp(P->DYN_ROOT, &zero, sizeof zero));
    EXPECT_EQ(0, std::memcmp(P->DYN_ROOT + 255, &zero, sizeof zero));
  }
}

TEST(SetPosition, NewGameFullClearsLearnedTables)
{
  EnsureTables();
  HISTORY[1][2][3] = 77;
  MAX_POSITIONAL_GAIN[0][5][100] = -3;
  NewGame(Fresh(&POS, PLIES), 1);
  EXPECT_EQ(HISTORY[1][2][3], 0x0800);
  EXPECT_EQ(MAX_POSITIONAL_GAIN[0][5][100], 0);
}

// Keys follow the rules of the record: the position key covers everything,
// the pawn key pawns, kings and castling rights only.
TEST(SetPosition, KeysSeparatePositionsByWhatTheyCover)
{
  struct Case
  {
    const char *a, *b;
    bool same_hash, same_pawn_hash;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", false, true},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/3K4 w - - 0 1", false, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", false, false},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/N3K3 w - - 0 1", false, true},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 1", false, true},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 w - - 37 90", true, true},
      {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false, false},
  };
  for (const Case &c : cases)
  {
    Read(c.a);
    const uint64 hash = POS.DYN->HASH, pawn_hash = POS.DYN->PAWN_HASH;
    Read(c.b);
    EXPECT_EQ(hash == POS.DYN->HASH, c.same_hash) << c.a << " / " << c.b;
    EXPECT_EQ(pawn_hash == POS.DYN->PAWN_HASH, c.same_pawn_hash) << c.a << " / " << c.b;
  }
  // every pawn key starts from a fixed seed, so with no pawns and no rights
  // it is the seed and the two kings' keys
  Read("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(POS.DYN->PAWN_HASH ^ ZOBRIST[wEnumK][E1] ^ ZOBRIST[bEnumK][E8], 0x74d3c012a8bf965eULL);
}

TEST(SetPosition, BishopCodesAndMaterialWord)
{
  struct Case
  {
    const char *fen;
    uint32 index, phase;
    bool overflow;
  };
  // The index is a number whose digits count the men of each code, each
  // digit over what the table covers for a side: 0-1 queens, 0-2 rooks, 0-1
  // bishops per square colour, 0-2 knights, 0-8 pawns; queens lowest, White
  // before Black. A man is worth the product of the digit ranges below it:
  // wQ 1, bQ 2, wR 2*2 = 4, bR 4*3 = 12, wBL 12*3 = 36, wBD 72, bBL 144,
  // bBD 288, wN 288*2 = 576, bN 576*3 = 1728, wP 1728*3 = 5184,
  // bP 5184*9 = 46656; all men of the start position, 419903, is the last of
  // 46656*9 = 419904 entries.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 72 + 36, 2, false},          // c1 dark, f1 light
      {"2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1", 144 + 288, 2, false},        // c8 light, f8 dark
      {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", 2 * 72, 2, true},            // two dark-square bishops
      {"4k3/8/8/8/8/8/8/3QKQ2 w - - 0 1", 2, 12, true},                 // two queens
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 8, 6, false},                 // two rooks fit
      {"4k3/8/8/8/8/8/8/RR2K2R w - - 0 1", 12, 9, true},                // three rooks
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 2 * 576, 2, false},         // two knights fit
      {"4k3/8/8/8/8/8/8/NN2K1N1 w - - 0 1", 3 * 576, 3, true},          // three knights
      {"3qk3/8/8/8/8/8/8/4K3 w - - 0 1", 2, 6, false},                  // a Black queen
      {"r3k2r/8/8/8/8/8/8/4K3 w - - 0 1", 2 * 12, 6, false},            // two Black rooks
      {"1n2k1n1/8/8/8/8/8/8/4K3 w - - 0 1", 2 * 1728, 2, false},        // two Black knights
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 5184, 0, false},              // a White pawn
      {"4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 46656, 0, false},             // a Black pawn
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 8 * 5184 + 8 * 46656, 0, false},
  };
  for (const Case &c : cases)
  {
    const uint32 m = Read(c.fen)->DYN->material;
    EXPECT_EQ((m >> 8) & 0x7ffff, c.index) << c.fen;
    EXPECT_EQ(m & 0xff, c.phase) << c.fen;
    EXPECT_EQ((m >> 31) != 0, c.overflow) << c.fen;
  }
  Read("2b1kb2/8/8/8/8/8/8/2B1KB2 w - - 0 1");
  EXPECT_EQ(POS.sq[C1], wEnumBD);
  EXPECT_EQ(POS.sq[F1], wEnumBL);
  EXPECT_EQ(POS.sq[C8], bEnumBL);
  EXPECT_EQ(POS.sq[F8], bEnumBD);
}

// An en-passant square is kept only where a capture onto it is possible and
// the board fits the double step just made; the key has an en-passant part
// exactly then.
TEST(SetPosition, EnPassantSquareDropRule)
{
  struct Case
  {
    const char *fen;
    int ep;
  };
  const Case cases[] = {
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", E6},
      {"4k3/8/8/4pP2/8/8/8/4K3 w - e6 0 1", E6},
      {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", A6},
      {"4k3/8/8/6Pp/8/8/8/4K3 w - h6 0 1", H6},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", E3},
      {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", E3},
      {"4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", 0},           // no pawn to take with
      {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", 0},           // no pawn that double-stepped
      {"4k3/8/8/3PP3/8/8/8/4K3 w - e6 0 1", 0},          // own pawn in front
      {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", 0},        // passed-over square taken
      {"4k3/4n3/8/3Pp3/8/8/8/4K3 w - e6 0 1", 0},        // start square taken
      {"4k3/8/8/8/3pP3/8/4N3/4K3 b - e3 0 1", 0},        // start square taken
      {"4k3/8/8/8/3pP3/4N3/8/4K3 b - e3 0 1", 0},        // passed-over square taken
      {"4k3/8/8/8/3pP3/8/8/4K3 w - e3 0 1", 0},          // wrong rank for the mover
      {"4k3/8/8/3Pp3/8/8/8/4K3 b - e6 0 1", 0},          // wrong rank for the mover
      {"4k3/8/8/p7/7P/8/8/4K3 w - a6 0 1", 0},           // h4 is not beside a5
      {"4k3/8/P7/7p/8/8/8/4K3 w - h6 0 1", 0},           // nor a6 beside h5
      {"4k3/8/8/p7/7P/8/8/4K3 b - h3 0 1", 0},           // nor a5 beside h4 for Black
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - a1 0 1", 0},          // index 0 means none
  };
  for (const Case &c : cases)
  {
    Read(c.fen);
    EXPECT_EQ(POS.DYN->ep, c.ep) << c.fen;
    const uint64 hash = POS.DYN->HASH;
    std::string without = c.fen;
    const size_t dash = without.find(" - ") + 3;
    without.replace(dash, without.find(' ', dash) - dash, "-");
    Read(without.c_str());
    EXPECT_EQ(hash == POS.DYN->HASH, c.ep == 0) << c.fen;
  }
}

TEST(SetPosition, CastlingStringsAndRights)
{
  // the sixteen strings, in the order of the value they stand for
  const char *const strings[16] = {"-", "K", "Q", "KQ", "k", "Kk", "Qk", "KQk",
                                   "q", "Kq", "Qq", "KQq", "kq", "Kkq", "Qkq", "KQkq"};
  for (int oo = 0; oo < 16; oo++)
  {
    const std::string fen = std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + strings[oo] + " - 0 1";
    EXPECT_EQ(Read(fen.c_str())->DYN->oo, oo) << fen;
  }
  struct Case
  {
    const char *fen;
    bool stands;
  };
  const Case cases[] = {
      {"r3k3/8/8/8/8/8/8/R3K3 w Qq - 0 1", true},
      {"4k2r/8/8/8/8/8/8/4K2R w Kk - 0 1", true},
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", false},  // White king off e1
      {"4k3/8/8/8/8/8/8/R4K2 w Q - 0 1", false},        // White king off e1, one right
      {"4k3/8/8/8/8/8/8/5K1R w K - 0 1", false},
      {"r4k1r/8/8/8/8/8/8/4K3 b kq - 0 1", false},      // Black king off e8
      {"r4k2/8/8/8/8/8/8/4K3 b q - 0 1", false},
      {"5k1r/8/8/8/8/8/8/4K3 b k - 0 1", false},
      {"r3k2r/8/8/8/8/8/8/R3K3 w K - 0 1", false},      // no rook on h1
      {"r3k2r/8/8/8/8/8/8/4K2R w Q - 0 1", false},      // no rook on a1
      {"r3k3/8/8/8/8/8/8/R3K2R w k - 0 1", false},      // no rook on h8
      {"4k2r/8/8/8/8/8/8/R3K2R w q - 0 1", false},      // no rook on a8
      {"r3k2r/8/8/8/8/8/8/R3K2r w K - 0 1", false},     // a Black rook on h1
      {"r3kr2/8/8/8/8/8/8/R3K2R w k - 0 1", false},     // rook beside, not on h8
  };
  for (const Case &c : cases)
    if (c.stands)
    {
      BOARD_IS_OK = 0;
      Read(c.fen);
      EXPECT_EQ(BOARD_IS_OK, 1) << c.fen;
    }
    else
      EXPECT_FATAL(Read(c.fen), POSITION_ERROR, "errore posizionale: arrocco illegale");
  EXPECT_FATAL(Read("r3k2r/8/8/8/8/8/8/R3K2R w QK - 0 1"), FEN_ERR, "FEN oo QK");
  EXPECT_FATAL(Read("r3k2r/8/8/8/8/8/8/R3K2R w KQkqK - 0 1"), FEN_ERR, "FEN oo KQkqK");
}

TEST(SetPosition, HalfmoveClockAndFieldSeparation)
{
  struct Case
  {
    const char *fen;
    int reversible;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 300 1", 44},
      {"4k3/8/8/8/8/8/8/4K3 w - - 7", 7},
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - abc 1", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", 255},
      {"4k3/8/8/8/8/8/8/4K3 w - - +12x 1", 12},
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1", 255},  // 10^20 is 0 modulo 256
  };
  for (const Case &c : cases)
    EXPECT_EQ(Read(c.fen)->DYN->reversible, c.reversible) << c.fen;

  // blanks of any number and kind between the fields read the same position
  Read("r3k2r/8/8/3Pp3/8/8/8/R3K2R w Kq e6 5 9");
  ReadFEN(Fresh(&OTHER, OTHER_PLIES), "  r3k2r/8/8/3Pp3/8/8/8/R3K2R \t w  Kq\r\n e6   5 9");
  ExpectSamePosition(&POS, &OTHER, "blanks");
}

// What ReadFEN leaves for the position command to read on.
TEST(SetPosition, ReadFenReturnsTheRest)
{
  struct Case
  {
    const char *text, *rest;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", ""},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1\n", ""},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2", "moves e1e2"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1  moves e1e2", " moves e1e2"},
      {"4k3/8/8/8/8/8/8/4K3 w - -", ""},
      {"4k3/8/8/8/8/8/8/4K3 w - - 3", ""},
      {"4k3/8/8/8/8/8/8/4K3 w - - moves e1e2", " moves e1e2"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 3 moves e1e2", " moves e1e2"},
  };
  for (const Case &c : cases)
  {
    const char *rest = ReadFEN(Fresh(&POS, PLIES), c.text);
    EXPECT_STREQ(rest, c.rest) << c.text;
  }
  // "moves" in place of the halfmove clock leaves the clock at 0
  Read("4k3/8/8/8/8/8/8/4K3 w - - moves 12 13");
  EXPECT_EQ(POS.DYN->reversible, 0);
}

// Each position check at its limit and one beyond it; the first check that
// fails names the fault.
TEST(SetPosition, PositionChecks)
{
  struct Case
  {
    const char *fen, *fault;  // nullptr: the position passes
  };
  const Case cases[] = {
      {"8/8/8/8/8/8/8/8 w - - 0 1", "re bianco != 1"},
      {"4k3/8/8/8/8/8/8/K3K3 b - - 0 1", "re bianco != 1"},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", "re nero != 1"},
      {"k3k3/8/8/8/8/8/8/4K3 w - - 0 1", "re nero != 1"},
      {"8/8/8/8/8/8/PPPPPPPP/P7 w - - 0 1", "re bianco != 1"},  // kings come first
      {"k7/8/8/8/8/8/QQQQQQQQ/Q6K b - - 0 1", nullptr},
      {"k7/8/8/8/8/8/QQQQQQQQ/QQ5K b - - 0 1", "donna bianca > 9"},
      {"K7/8/8/8/8/8/qqqqqqqq/q6k w - - 0 1", nullptr},
      {"K7/8/8/8/8/8/qqqqqqqq/qq5k w - - 0 1", "donna nera > 9"},
      {"k7/8/8/8/8/8/RRRRRRRR/RR5K b - - 0 1", nullptr},
      {"k7/8/8/8/8/8/RRRRRRRR/RRR4K b - - 0 1", "torre bianco > 10"},
      {"K7/8/8/8/8/8/rrrrrrrr/rrr4k w - - 0 1", "torre nero > 10"},
      {"k7/8/8/8/8/1B1B1B1B/B1B1B1B1/1B5K b - - 0 1", nullptr},
      {"k7/8/8/8/8/1B1B1B1B/B1B1B1B1/1B1B3K b - - 0 1", "chiaro bianco > 9"},
      {"K7/8/8/8/8/1b1b1b1b/b1b1b1b1/1b1b3k w - - 0 1", "chiaro nero > 9"},
      {"k7/8/8/8/8/B1B1B1B1/1B1B1B1B/B6K b - - 0 1", nullptr},
      {"k7/8/8/8/8/B1B1B1B1/1B1B1B1B/B1B4K b - - 0 1", "scuro bianco > 9"},
      {"K7/8/8/8/8/b1b1b1b1/1b1b1b1b/b1b4k w - - 0 1", "scuro nero > 9"},
      {"k7/8/8/8/8/BB6/BBBBBBBB/7K b - - 0 1", nullptr},
      {"k7/8/8/8/8/BBB5/BBBBBBBB/7K b - - 0 1", "alfiere bianco > 10"},
      {"K7/8/8/8/8/bbb5/bbbbbbbb/7k w - - 0 1", "alfiere nero > 10"},
      {"k7/8/8/8/8/NN6/NNNNNNNN/7K b - - 0 1", nullptr},
      {"k7/8/8/8/8/NNN5/NNNNNNNN/7K b - - 0 1", "cavallo bianco > 10"},
      {"K7/8/8/8/8/nnn5/nnnnnnnn/7k w - - 0 1", "cavallo nero > 10"},
      {"k7/8/8/8/8/P7/PPPPPPPP/7K b - - 0 1", "pedone bianco > 8"},
      {"K7/8/8/8/8/p7/pppppppp/7k w - - 0 1", "pedone nero > 8"},
      {"rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "pezzo bianco > 16"},
      {"rnbqkbnr/pppppppp/n7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "pezzo nero > 16"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "pedone traversa prima o ottava"},
      {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "pedone traversa prima o ottava"},
      {"4k3/8/8/8/8/8/8/3KR3 b - - 0 1", nullptr},
      {"4k3/8/8/8/8/8/8/3KR3 w - - 0 1", "bianco cattura re"},
      {"8/8/8/8/8/8/3k4/4K3 w - - 0 1", "bianco cattura re"},
      {"3kr3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr},
      {"3kr3/8/8/8/8/8/8/4K3 b - - 0 1", "nero catture re"},
      {"4k3/8/8/8/8/4n3/8/3K4 b - - 0 1", "nero catture re"},
      {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "nero catture re"},
  };
  for (const Case &c : cases)
    if (!c.fault)
    {
      BOARD_IS_OK = 0;
      Read(c.fen);
      EXPECT_EQ(BOARD_IS_OK, 1) << c.fen;
    }
    else
      EXPECT_FATAL(Read(c.fen), POSITION_ERROR, std::string("errore posizionale: ") + c.fault);
}

// Bad text never reaches past the board or the text: each ends with the
// message of the field at fault.
TEST(SetPosition, BadFenTextEndsWithItsMessage)
{
  struct Case
  {
    const char *text, *message;
  };
  const std::string long_rank = std::string(2000, 'Q');
  const Case cases[] = {
      {"rnbqkbnrr/8/8/8/8/8/8/4K3 w - - 0 1", "FEN rnbqkbnrr/8/8/8/8/8/8/4K3 col: 8 tra: 7 pez: 114"},
      {"4k4/8/8/8/8/8/8/4K3 w - - 0 1", "FEN 4k4/8/8/8/8/8/8/4K3 col: 9 tra: 7"},
      {"9/8/8/8/8/8/8/4K3 w - - 0 1", "FEN 9/8/8/8/8/8/8/4K3 col: 9 tra: 7"},
      {"4k3/8/8/8/8/8/8/4K2/ w - - 0 1", "FEN 4k3/8/8/8/8/8/8/4K2/ col: 0 tra: -1"},
      {"4x3/8/8/8/8/8/8/4K3 w - - 0 1", "FEN 4x3/8/8/8/8/8/8/4K3 col:4 tra:7 pez:120"},
      {"moves e2e4", "FEN moves col:0 tra:7 pez:109"},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "FEN wb x"},
      {"4k3/8/8/8/8/8/8/4K3", "FEN wb "},
      {"4k3/8/8/8/8/8/8/4K3 moves e1e2", "FEN wb "},
      {"4k3/8/8/8/8/8/8/4K3 w", "FEN oo "},
      {"4k3/8/8/8/8/8/8/4K3 w moves", "FEN oo "},
      {"4k3/8/8/8/8/8/8/4K3 w -", "FEN ep "},
      {"4k3/8/8/8/8/8/8/4K3 w - moves e1e2", "FEN ep "},
      {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "FEN ep e9"},
      {"4k3/8/8/8/8/8/8/4K3 w - A3 0 1", "FEN ep A3"},
      {"4k3/8/8/8/8/8/8/4K3 w - e 0 1", "FEN ep e"},
  };
  for (const Case &c : cases)
    EXPECT_FATAL(Read(c.text), FEN_ERR, c.message) << c.text;

  // an endless rank stops at its ninth man
  const std::string fen = long_rank + " w - - 0 1";
  EXPECT_FATAL(Read(fen.c_str()), FEN_ERR,
               "FEN " + long_rank.substr(0, 1023) + " col: 8 tra: 7 pez: 81");
}

TEST(SetPosition, PositionCommandPlaysMoves)
{
  struct Case
  {
    const char *command, *fen_after;
  };
  const Case cases[] = {
      {"startpos moves e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
      {"startpos moves e2e4 d7d5 e4e5 f7f5 e5f6",
       "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
      {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
       "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 0 4"},
      {"fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1c1 e8g8", "r4rk1/8/8/8/8/8/8/2KR3R w - - 0 2"},
      {"fen 1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7b8q", "1Q2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"fen 1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8b", "Br2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"fen 4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1 moves a2b1n", "4k3/8/8/8/8/8/8/1n2K3 w - - 0 1"},
      {"fen 4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1 moves a2a1r", "4k3/8/8/8/8/8/8/rN2K3 w - - 0 1"},
      {"fen 4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1 moves d4e3", "4k3/8/8/8/8/4p3/8/4K3 w - - 0 1"},
      {"fen 4k3/8/8/3Pp3/8/8/8/4K3 w - e6 moves d5e6", "4k3/8/4P3/8/8/8/8/4K3 b - - 0 1"},
      // Black's long castling, White's short one
      {"fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1 moves e8c8 e1g1", "2kr3r/8/8/8/8/8/8/R4RK1 b - - 0 2"},
      // en passant onto the square of a double step made in the list
      {"startpos moves a2a3 e7e5 a3a4 e5e4 d2d4 e4d3", "rnbqkbnr/pppp1ppp/8/8/P7/3p4/1PP1PPPP/RNBQKBNR w KQkq - 0 4"},
      // a knight promotion gives check, the king steps out of it, the knight
      // moves on: for White and for Black
      {"fen 8/1P6/k7/8/8/8/8/4K3 w - - 0 1 moves b7b8n a6a5 b8c6", "8/8/2N5/k7/8/8/8/4K3 b - - 2 2"},
      {"fen 4k3/8/8/8/8/8/3p1K2/8 b - - 0 1 moves d2d1n f2e1 d1b2", "4k3/8/8/8/8/8/1n6/4K3 w - - 2 3"},
      // only the first four characters give the squares; a fifth other than
      // n, b, r or q, an upper-case letter or a longer text adds nothing
      {"startpos moves e2e4x e7e5Q g1f3qq b8c6 f1b5", "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"},
      // a piece or king onto the en-passant square makes a plain move: the
      // pawn that has just made its double step stays
      {"fen 4k3/3p4/8/4P3/1B6/8/8/4K3 b - - 0 1 moves d7d5 b4d6", "4k3/8/3B4/3pP3/8/8/8/4K3 b - - 1 2"},
      {"fen 4k3/2Kp4/8/4P3/8/8/8/8 b - - 0 1 moves d7d5 c7d6", "4k3/8/3K4/3pP3/8/8/8/8 b - - 1 2"},
      {"fen 4k3/3p4/R7/4P3/8/8/8/4K3 b - - 0 1 moves d7d5 a6d6", "4k3/8/3R4/3pP3/8/8/8/4K3 b - - 1 2"},
      {"fen 8/8/8/8/4p3/8/2kP4/4K3 w - - 0 1 moves d2d4 c2d3", "8/8/8/8/3Pp3/3k4/8/4K3 w - - 1 2"},
      {"fen 4k3/8/8/8/4p3/8/3P1n2/4K3 w - - 0 1 moves d2d4 f2d3", "4k3/8/8/8/3Pp3/3n4/8/4K3 w - - 1 2"},
      {"fen 4k3/8/q7/8/4p3/8/3P4/4K3 w - - 0 1 moves d2d4 a6d3", "4k3/8/8/8/3Pp3/3q4/8/4K3 w - - 1 2"},
      {"fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2 e8e7", "8/4k3/8/8/8/8/4K3/8 w - - 2 2"},
      {"fen 4k3/8/8/8/8/8/8/4K3 w - - moves e1e2", "4k3/8/8/8/8/8/4K3/8 b - - 1 1"},
      {"startpos move e2e4", ORIGINAL_POSITION},
      {"startpos moves", ORIGINAL_POSITION},
      {"startpos moves e2e4\r", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
  };
  for (const Case &c : cases)
  {
    Fresh(&POS, PLIES);
    Position(c.command);
    EXPECT_EQ(POS.height, 0) << c.command;
    ReadFEN(Fresh(&OTHER, OTHER_PLIES), c.fen_after);
    ExpectSamePosition(&POS, &OTHER, c.command);
    EXPECT_EQ(POS.DYN->reversible, OTHER.DYN->reversible) << c.command;
  }

  // without "startpos" or "fen" the moves go on from the position held
  Fresh(&POS, PLIES);
  Position("startpos moves e2e4");
  Position("moves e7e5");
  ReadFEN(Fresh(&OTHER, OTHER_PLIES), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
  ExpectSamePosition(&POS, &OTHER, "moves on the held position");
}

// The position command refuses a move the generators do not produce, a
// malformed text, and a generated move that leaves the mover's king attacked.
TEST(SetPosition, PositionCommandRefusesMoves)
{
  struct Case
  {
    const char *command, *text;
  };
  const Case cases[] = {
      {"startpos moves e7e5", "e7e5"},                                  // not the side to move
      {"startpos moves e2e5", "e2e5"},
      {"startpos moves e2", "e2"},
      {"startpos moves e2e4q", "e2e4q"},
      {"startpos moves i2i4", "i2i4"},
      {"startpos moves e0e4", "e0e4"},
      {"startpos moves e2e9", "e2e9"},
      {"startpos moves E2E4", "E2E4"},
      {"fen 1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7b8Q", "a7b8Q"},
      {"fen 1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8", "a7a8"},
      {"fen 4k3/8/8/8/8/8/8/r3K3 w - - 0 1 moves a1a1", "a1a1"},   // in check
      {"fen 4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1 moves e2c3", "e2c3"},  // pinned knight
      {"fen 8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1 moves e5d6", "e5d6"},  // the capture bares the rank
      {"fen 4k3/8/8/8/8/8/8/R3K2r w Q - 0 1 moves e1c1 a8a1", "e1c1"},  // castling out of check
      // en passant does not wrap round the board edge
      {"fen 4k3/8/P7/6Pp/8/8/8/4K3 w - h6 0 1 moves a6h6", "a6h6"},
      {"fen 4k3/8/8/7p/Pp6/8/8/4K3 b - a3 0 1 moves h5a3", "h5a3"},
  };
  for (const Case &c : cases)
    EXPECT_FATAL(Position(c.command), POSITION_ERROR, std::string("moves? ") + c.text) << c.command;

  // a text beyond the move buffer is refused, shown cut to the buffer
  const std::string huge(300, 'e');
  EXPECT_FATAL(Position("startpos moves " + huge), POSITION_ERROR, "moves? " + huge.substr(0, 255));
}

// 2000 plies and more: the game part of the ply stack stays short enough for
// the search, and the repetition history keeps every key a repetition test
// can reach.
TEST(SetPosition, LongGameStaysWithinTheStacks)
{
  std::string command = "startpos moves e2e4 e7e5";
  for (int i = 0; i < 600; i++)
    command += " g1f3 g8f6 f3g1 f6g8";
  Fresh(&POS, PLIES);
  Position(command);

  ReadFEN(Fresh(&OTHER, OTHER_PLIES), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
  ExpectSamePosition(&POS, &OTHER, "after 2402 plies");
  const typeDYNAMIC *DYN = POS.DYN;
  EXPECT_EQ(DYN->reversible, 2400 % 256);
  EXPECT_LE(DYN - POS.DYN_ROOT, GAME_PLY_LIMIT);
  EXPECT_LT(POS.StackHeight, (uint64)GAME_PLY_LIMIT);
  // the history holds the keys of the kept records, the current one last,
  // and reaches back as far as the halfmove clock
  EXPECT_GE(POS.StackHeight, (uint64)DYN->reversible);
  EXPECT_EQ(POS.STACK[POS.StackHeight], DYN->HASH);
  for (uint64 i = 0; i <= POS.StackHeight; i++)
    ASSERT_EQ(POS.STACK[POS.StackHeight - i], (DYN - i)->HASH) << i;
  for (uint64 i = 4; i <= DYN->reversible; i += 4)
    ASSERT_EQ(POS.STACK[POS.StackHeight - i], DYN->HASH) << i;
  const typeDYNAMIC zero = {};
  EXPECT_EQ(0, std::memcmp(POS.DYN_ROOT, &zero, sizeof zero));

  // a pawn move late in the game: only the few keys since it are kept
  command += " d2d4";
  for (int i = 0; i < 200; i++)
    command += " g8f6 g1f3 f6g8 f3g1";
  Fresh(&POS, PLIES);
  Position(command);
  EXPECT_EQ(POS.DYN->reversible, 800 % 256);
  EXPECT_LE(POS.DYN - POS.DYN_ROOT, GAME_PLY_LIMIT);
  EXPECT_EQ(POS.STACK[POS.StackHeight], POS.DYN->HASH);
  EXPECT_GE(POS.StackHeight, (uint64)POS.DYN->reversible);
}
