// Putting a position into a position record: the FEN reader, the start
// position, the validity checks that every set-up ends with, and the UCI
// "position" command that plays a move list on top.
#include <cstring>

#include "Quindalor.h"
#include "material_value_steps.h"

unsigned char BOARD_IS_OK = 0;
unsigned char NEW_GAME = 0;
int32_t PREVIOUS_DEPTH = 1000, PREVIOUS_FAST = 0;
const char ORIGINAL_POSITION[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace
{
// a FEN field or a word of the position command, terminator included
constexpr int FIELD_SIZE = 1024;
// a move text, terminator included
constexpr int MOVE_TEXT_SIZE = 256;
// per-ply records cleared by a new set-up: the first, left zero as the parent
// of the root, and those a search reaches soonest
constexpr int CLEARED_RECORDS = 256;
// the constant folded into every pawn key
constexpr uint64 PAWN_HASH_BASE = 0x74d3c012a8bf965eULL;
constexpr uint64 FIRST_AND_EIGHTH_RANK = 0xff000000000000ffULL;

// Carriage returns and tabs separate words like blanks, so that a line sent
// with CRLF still ends its last word cleanly.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Copies the next run of non-blank characters after any blanks into word
// (cut to size - 1 characters) and returns the text right after the run.
const char *ReadWord(const char *I, char *word, int size)
{
  while (IsBlank(*I))
    I++;
  int n = 0;
  for (; *I && !IsBlank(*I); I++)
    if (n < size - 1)
      word[n++] = *I;
  word[n] = 0;
  return I;
}

// The next FEN field, unless the next word is "moves": a shortened FEN
// followed by its move list then has no more fields (the field comes back
// empty) and I stays in front of "moves" for the position command.
const char *ReadFenField(const char *I, char *field)
{
  const char *after = ReadWord(I, field, FIELD_SIZE);
  if (!strcmp(field, "moves"))
  {
    field[0] = 0;
    return I;
  }
  return after;
}

// A bishop's code records the colour of the square it stands on.
inline int ManOnSquare(int code, int s)
{
  if ((code == wEnumBL || code == bEnumBL) && (DARK & SqSet[s]))
    return code + 1;
  return code;
}

int CodeOfLetter(char c)
{
  switch (c)
  {
  case 'P': return wEnumP;
  case 'N': return wEnumN;
  case 'B': return wEnumBL;
  case 'R': return wEnumR;
  case 'Q': return wEnumQ;
  case 'K': return wEnumK;
  case 'p': return bEnumP;
  case 'n': return bEnumN;
  case 'b': return bEnumBL;
  case 'r': return bEnumR;
  case 'q': return bEnumQ;
  case 'k': return bEnumK;
  default: return 0;
  }
}

// The board field, from the eighth rank down. Every error is caught before
// a square outside the board could be written: a man is placed only while
// the column is below 8 and the rank 0 to 7.
void ReadBoard(typePOS *POSITION, const char *field)
{
  int rank = R8, column = FA;
  for (const char *c = field; *c; c++)
  {
    const int ch = (unsigned char)*c;
    if (column == 8 && ch != '/')
      FEN_ERROR("FEN %s col: %d tra: %d pez: %d\n", field, 8, rank, ch);
    if (ch == '/')
    {
      rank--;
      column = FA;
    }
    else if (ch >= '0' && ch <= '9')
      column += ch - '0';
    else if (int code = CodeOfLetter((char)ch))
    {
      const int s = 8 * rank + column;
      POSITION->sq[s] = (uint8)ManOnSquare(code, s);
      column++;
    }
    else
      FEN_ERROR("FEN %s col:%d tra:%d pez:%d\n", field, column, rank, ch);
    if (column > 7 && rank == R1)
      return;  // the first rank is full: the rest of the field is ignored
    if (rank < R1 || column > 8)
      FEN_ERROR("FEN %s col: %d tra: %d\n", field, column, rank);
  }
}

// The castling strings in the order of their value: entry oo is the text of
// the rights oo (K = 1, Q = 2, k = 4, q = 8).
const char *const CASTLING_TEXT[16] = {"-",   "K",   "Q",   "KQ",   "k",   "Kk",  "Qk",  "KQk",
                                       "q",   "Kq",  "Qq",  "KQq",  "kq",  "Kkq", "Qkq", "KQkq"};

// An en-passant square is kept only when the side W to move can take on it
// and the board agrees with a double step just made: the enemy pawn in front
// of the square, the square itself and the pawn's start square behind it
// empty. Anything else would let the capture, or its take-back, put a man on
// the wrong square.
template <int W> bool EnPassantStands(const typePOS *POSITION, int ep)
{
  using S = Side<W>;
  const uint8 *sq = POSITION->sq;
  if (RANK(S::Rel(ep)) != R6)
    return false;
  if (sq[ep - S::Up] != S::OppP || sq[ep] || sq[ep + S::Up])
    return false;
  // own pawns that capture toward file h stand on the file left of ep,
  // those capturing toward file a on the file right of it
  return (FILE(ep) != FA && sq[ep - S::UpRight] == S::P) ||
         (FILE(ep) != FH && sq[ep - S::UpLeft] == S::P);
}

// Decimal with an optional sign, modulo 256; 0 when the text is no number.
uint8 ReadHalfmoveClock(const char *field)
{
  bool negative = false;
  if (*field == '+' || *field == '-')
    negative = *field++ == '-';
  unsigned value = 0;
  for (; *field >= '0' && *field <= '9'; field++)
    value = (value * 10 + (unsigned)(*field - '0')) & 0xff;
  return (uint8)(negative ? 0u - value : value);
}

// Clears the per-ply records a new set-up starts from and makes the second
// one current; the repetition history starts afresh.
void StartPlyStack(typePOS *POSITION)
{
  memset(POSITION->DYN_ROOT, 0, CLEARED_RECORDS * sizeof(typeDYNAMIC));
  POSITION->DYN = POSITION->DYN_ROOT + 1;
  POSITION->StackHeight = 0;
}

// The root position's own key opens the repetition history, so that every
// key from STACK[0] to STACK[StackHeight] is a position of the game.
inline void RecordRootKey(typePOS *POSITION) { POSITION->STACK[0] = POSITION->DYN->HASH; }

// the side to move could take the other king
template <int W> inline bool AttacksEnemyKing(typePOS *POSITION)
{
  using S = Side<W>;
  return S::Att(POSITION->DYN) & SqSet[S::OppKingSq(POSITION)];
}

// the king of side W stands on a square the other side attacks
template <int W> inline bool KingAttacked(const typePOS *POSITION)
{
  using S = Side<W>;
  return POSITION->bitboard[S::K] & S::OppAtt(POSITION->DYN);
}

inline int Count(const typePOS *POSITION, int code) { return POPCNT(POSITION->bitboard[code]); }

// The piece-count checks after the kings, each for White then for Black.
// kind is a White piece code, wEnumOcc for all men, or BISHOPS for both
// bishop codes together.
constexpr int BISHOPS = 8;
struct CountLimit
{
  int kind, limit;
  const char *text[2];  // White, Black
};
const CountLimit COUNT_LIMITS[] = {
    {wEnumQ, 9, {"donna bianca > 9", "donna nera > 9"}},
    {wEnumR, 10, {"torre bianco > 10", "torre nero > 10"}},
    {wEnumBL, 9, {"chiaro bianco > 9", "chiaro nero > 9"}},
    {wEnumBD, 9, {"scuro bianco > 9", "scuro nero > 9"}},
    {BISHOPS, 10, {"alfiere bianco > 10", "alfiere nero > 10"}},
    {wEnumN, 10, {"cavallo bianco > 10", "cavallo nero > 10"}},
    {wEnumP, 8, {"pedone bianco > 8", "pedone nero > 8"}},
    {wEnumOcc, 16, {"pezzo bianco > 16", "pezzo nero > 16"}},
};

int CountKind(const typePOS *POSITION, int kind, int colour)
{
  if (kind == BISHOPS)
    return Count(POSITION, wEnumBL + colour) + Count(POSITION, wEnumBD + colour);
  return Count(POSITION, kind + colour);
}

// beyond what the material table covers: two queens, three rooks, two
// bishops on one square colour or three knights of one side
template <int W> bool MaterialBeyondTable(const typePOS *POSITION)
{
  using S = Side<W>;
  return Count(POSITION, S::Q) >= 2 || Count(POSITION, S::R) >= 3 || Count(POSITION, S::BL) >= 2 ||
         Count(POSITION, S::BD) >= 2 || Count(POSITION, S::N) >= 3;
}

// Every right needs its king and rook on their starting squares.
bool CastlingRightsStand(const typePOS *POSITION, int oo)
{
  const uint8 *sq = POSITION->sq;
  if ((oo & (ooK | ooQ)) && sq[E1] != wEnumK)
    return false;
  if ((oo & (ook | ooq)) && sq[E8] != bEnumK)
    return false;
  return !((oo & ooK) && sq[H1] != wEnumR) && !((oo & ooQ) && sq[A1] != wEnumR) &&
         !((oo & ook) && sq[H8] != bEnumR) && !((oo & ooq) && sq[A8] != bEnumR);
}


// A long game would run the ply stack and the repetition history over their
// 1024 entries. Only the current position and the `reversible` positions
// before it can ever be repeated, so those records move down to the start of
// the stack (the first record stays the zero parent, as after the search
// driver's own re-basing) and the history is rebuilt over them.
void RebaseGameRecord(typePOS *POSITION)
{
  typeDYNAMIC *const ROOT = POSITION->DYN_ROOT;
  const int held = (int)(POSITION->DYN - ROOT);  // the second record up to the current one
  int kept = POSITION->DYN->reversible + 1;
  if (kept > held)
    kept = held;
  memmove(ROOT + 1, POSITION->DYN - (kept - 1), (size_t)kept * sizeof(typeDYNAMIC));
  memset(ROOT, 0, sizeof(typeDYNAMIC));
  POSITION->DYN = ROOT + kept;
  for (int i = 0; i < kept; i++)
    POSITION->STACK[i] = ROOT[1 + i].HASH;
  POSITION->StackHeight = (uint64)(kept - 1);
  POSITION->height = 0;
}

bool InList(const typeMoveList *list, const typeMoveList *end, uint32 move)
{
  for (; list < end; list++)
    if (MOVE_CODE(list->move) == move)
      return true;
  return false;
}

// Plays one move text of the position command. The attack sets of the
// current position are up to date on entry and are again on return.
void PlayMoveText(typePOS *POSITION, const char *text)
{
  typeMoveList LIST[MOVE_LIST_SIZE], *end;

  // 1. the move set: evasions in check, else captures and quiet moves
  if (POSITION->wtm ? KingAttacked<WHITE>(POSITION) : KingAttacked<BLACK>(POSITION))
    end = EvasionMoves(POSITION, LIST, ~0ULL);
  else
  {
    end = CaptureMoves(POSITION, LIST, POSITION->OccupiedBW);
    end = OrdinaryMoves(POSITION, end);
  }

  // 2. the text must name one of them; taking a king is never a move
  const uint32 move = MoveFromText(POSITION, text);
  const int victim = move ? POSITION->sq[TO(move)] : 0;
  if (!move || victim == wEnumK || victim == bEnumK || !InList(LIST, end, move))
    ERROR_END("moves? %s\n", text);

  // 3. keep room for the search above the game
  if (POSITION->DYN - POSITION->DYN_ROOT >= GAME_PLY_LIMIT)
    RebaseGameRecord(POSITION);

  // 4. make it; the generators are pseudo-legal, so a move that leaves the
  // mover's own king attacked is refused here
  Make(POSITION, move);
  Mobility(POSITION);
  if (POSITION->wtm ? KingAttacked<BLACK>(POSITION) : KingAttacked<WHITE>(POSITION))
    ERROR_END("moves? %s\n", text);
}
}  // namespace

// Move text to move code: the first four characters give the two squares,
// and a fifth character that ends the text adds a promotion when it is a
// lower-case n, b, r or q; anything else after the squares adds nothing. A
// text shorter than four characters, or with a square off the board, gives
// 0, which is no move: the board is read only once both squares are known
// to be on it.
uint32_t MoveFromText(const typePOS *POSITION, const char *text)
{
  const size_t length = strlen(text);
  if (length < 4)
    return 0;
  for (int i = 0; i < 4; i += 2)
    if (text[i] < 'a' || text[i] > 'h' || text[i + 1] < '1' || text[i + 1] > '8')
      return 0;
  const int fr = (text[0] - 'a') + 8 * (text[1] - '1');
  const int to = (text[2] - 'a') + 8 * (text[3] - '1');
  const int pi = POSITION->sq[fr];
  uint32 move = (uint32)(fr << 6 | to);
  if (move && (pi == wEnumK || pi == bEnumK) && (to - fr == 2 || fr - to == 2))
    move |= FlagOO;
  if (to && to == POSITION->DYN->ep && (pi == wEnumP || pi == bEnumP))
    move |= FlagEP;
  if (length == 5)
    switch (text[4])
    {
    case 'n': move |= FlagPromN; break;
    case 'b': move |= FlagPromB; break;
    case 'r': move |= FlagPromR; break;
    case 'q': move |= FlagPromQ; break;
    default: break;
    }
  return move;
}

void BAD(const char *text) { ERROR_END("errore posizionale: %s\n", text); }

void InitBitboards(typePOS *POSITION)
{
  typeDYNAMIC *DYN = POSITION->DYN;
  uint64 *bitboard = POSITION->bitboard;

  // 1. nothing derived yet
  BOARD_IS_OK = 0;
  memset(bitboard, 0, sizeof(POSITION->bitboard));
  DYN->HASH = DYN->PAWN_HASH = 0;
  DYN->material = DYN->STATIC = 0;

  // 2. every man into the sums, the keys and its bitboard
  for (int s = A1; s <= H8; s++)
  {
    const int p = POSITION->sq[s];
    if (!p)
      continue;
    DYN->STATIC += (uint32)PieceSquareValue[p][s];
    DYN->HASH ^= ZOBRIST[p][s];
    if (p == wEnumP || p == bEnumP)
      DYN->PAWN_HASH ^= ZOBRIST[p][s];
    DYN->material += MATERIAL_VALUE[p];
    bitboard[p] |= SqSet[s];
  }

  // 3. the colour sets and the whole board
  for (int p = wEnumP; p <= wEnumQ; p++)
  {
    bitboard[wEnumOcc] |= bitboard[p];
    bitboard[bEnumOcc] |= bitboard[p + 8];
  }
  POSITION->OccupiedBW = bitboard[wEnumOcc] | bitboard[bEnumOcc];
  POSITION->OccupiedL90 = POSITION->OccupiedL45 = POSITION->OccupiedR45 = 0;

  // 4. material the table does not cover
  if (MaterialBeyondTable<WHITE>(POSITION) || MaterialBeyondTable<BLACK>(POSITION))
    DYN->material |= MATERIAL_OVERFLOW;

  // 5. is the position possible at all
  if (Count(POSITION, wEnumK) != 1)
    BAD("re bianco != 1");
  if (Count(POSITION, bEnumK) != 1)
    BAD("re nero != 1");
  for (const CountLimit &c : COUNT_LIMITS)
    for (int colour = 0; colour < 2; colour++)
      if (CountKind(POSITION, c.kind, 8 * colour) > c.limit)
        BAD(c.text[colour]);
  if ((bitboard[wEnumP] | bitboard[bEnumP]) & FIRST_AND_EIGHTH_RANK)
    BAD("pedone traversa prima o ottava");

  // 6. rotated occupancies and king squares
  for (uint64 b = POSITION->OccupiedBW; b; BitClear(b))
    RotatedPlace(POSITION, BSF(b));
  POSITION->wKsq = (uint8)BSF(bitboard[wEnumK]);
  POSITION->bKsq = (uint8)BSF(bitboard[bEnumK]);

  // 7. castling rights need king and rook at home
  if (!CastlingRightsStand(POSITION, DYN->oo))
    BAD("arrocco illegale");

  // 8. the parts of the keys that are not men
  DYN->HASH ^= ZobristCastling[DYN->oo];
  if (DYN->ep)
    DYN->HASH ^= ZobristEP[DYN->ep & 7];
  DYN->PAWN_HASH ^= PAWN_HASH_BASE ^ ZobristCastling[DYN->oo] ^ ZOBRIST[wEnumK][POSITION->wKsq] ^
                    ZOBRIST[bEnumK][POSITION->bKsq];
  if (POSITION->wtm)
    DYN->HASH ^= ZobristWTM;

  // 9. a full-window evaluation fills the attack sets
  Eval(POSITION, EVAL_FULL_MIN, EVAL_FULL_MAX, 0);

  // 10. the side to move must not be able to take the other king
  if (POSITION->wtm && AttacksEnemyKing<WHITE>(POSITION))
    BAD("bianco cattura re");
  if (!POSITION->wtm && AttacksEnemyKing<BLACK>(POSITION))
    BAD("nero catture re");

  // 11.
  BOARD_IS_OK = 1;
}

const char *ReadFEN(typePOS *POSITION, const char *I)
{
  char field[FIELD_SIZE];

  // 1. the board field, on a cleared board
  I = ReadWord(I, field, FIELD_SIZE);
  memset(POSITION->sq, 0, sizeof(POSITION->sq));

  // 2.
  ReadBoard(POSITION, field);

  // 3. a fresh ply stack and repetition history
  StartPlyStack(POSITION);
  typeDYNAMIC *DYN = POSITION->DYN;

  // 4. side to move
  I = ReadFenField(I, field);
  if (field[0] == 'w')
    POSITION->wtm = 1;
  else if (field[0] == 'b')
    POSITION->wtm = 0;
  else
    FEN_ERROR("FEN wb %s\n", field);

  // 5. castling rights
  I = ReadFenField(I, field);
  int oo = 0;
  while (oo < 16 && strcmp(field, CASTLING_TEXT[oo]))
    oo++;
  if (oo == 16)
    FEN_ERROR("FEN oo %s\n", field);
  DYN->oo = (uint8)oo;

  // 6. en-passant square; an empty field is a missing one and an error
  I = ReadFenField(I, field);
  DYN->ep = 0;
  if (strcmp(field, "-"))
  {
    const int ep = field[0] ? (field[0] - 'a') + 8 * (field[1] - '1') : -1;
    if (ep < 0 || ep > 63)
      FEN_ERROR("FEN ep %s\n", field);
    if (ep && (POSITION->wtm ? EnPassantStands<WHITE>(POSITION, ep) : EnPassantStands<BLACK>(POSITION, ep)))
      DYN->ep = (uint8)ep;
  }

  // 7. halfmove clock, 0 when missing
  I = ReadFenField(I, field);
  DYN->reversible = ReadHalfmoveClock(field);

  // 8. fullmove number, not kept; the character after it belongs to the FEN
  I = ReadFenField(I, field);
  if (field[0] && *I)
    I++;

  // 9.
  InitBitboards(POSITION);
  RecordRootKey(POSITION);
  return I;
}

void NewGame(typePOS *POSITION, uint8_t full)
{
  // back rank from file a, as White codes; a bishop gets its square colour
  static const int BACK_RANK[8] = {wEnumR, wEnumN, wEnumBL, wEnumQ, wEnumK, wEnumBL, wEnumN, wEnumR};

  // 1. empty board, fresh ply stack, White to move with every right
  memset(POSITION->sq, 0, sizeof(POSITION->sq));
  StartPlyStack(POSITION);
  POSITION->wtm = 1;
  POSITION->height = 0;
  POSITION->DYN->oo = KQkq;
  POSITION->DYN->ep = 0;
  POSITION->DYN->reversible = 0;

  // 2. the men
  for (int f = FA; f <= FH; f++)
  {
    POSITION->sq[A1 + f] = (uint8)ManOnSquare(BACK_RANK[f], A1 + f);
    POSITION->sq[A8 + f] = (uint8)ManOnSquare(BACK_RANK[f] + 8, A8 + f);
    POSITION->sq[A2 + f] = wEnumP;
    POSITION->sq[A7 + f] = bEnumP;
  }

  // 3.
  NEW_GAME = 1;
  PREVIOUS_DEPTH = 1000;
  PREVIOUS_FAST = 0;

  // 4.
  InitBitboards(POSITION);
  RecordRootKey(POSITION);

  // 5. forget everything learned and cached in the last game
  if (full)
  {
    HashClear();
    EvalHashClear();
    ResetHistory();
    ResetPositionalGain();
    PawnHashReset();
  }
}

void InitPosition(typePOS *POSITION, char *I)
{
  char word[FIELD_SIZE], moveText[MOVE_TEXT_SIZE];
  const char *text = I;

  // 1.
  NODE_CHECK = 0;
  SEARCH_FRASK_BASES = 1;

  // 2. the position: the start position, a FEN, or the one in the record
  const char *after = ReadWord(text, word, FIELD_SIZE);
  if (!strcmp(word, "startpos"))
  {
    ReadFEN(POSITION, ORIGINAL_POSITION);
    text = after;
  }
  else if (!strcmp(word, "fen"))
    text = ReadFEN(POSITION, after);

  // 3. the moves; any other word ends the command
  after = ReadWord(text, word, FIELD_SIZE);
  if (!strcmp(word, "moves"))
  {
    text = after;
    Mobility(POSITION);
    for (;;)
    {
      text = ReadWord(text, moveText, MOVE_TEXT_SIZE);
      if (!moveText[0])
        break;
      PlayMoveText(POSITION, moveText);
    }
  }

  // 4.
  POSITION->height = 0;
  if (NEW_GAME)
    ResetPositionalGain();
}
