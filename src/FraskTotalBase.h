// Endgame databases: the records, registries and tables shared by the whole
// layer, and the exact-value side (one file pair per material, White to
// move, read block by block).
//
// The layer is reached only through its own entry points: start-up
// (total_iniz), the directory scans (RegisterFraskTotalBases,
// LoadFraskTripleBases) and the probes. Its "info string" lines go through
// SEND; its file-failure lines are plain buffered prints.
#pragma once

#include "Frask_decomp.h"
#include "Quindalor.h"

#include <cstdio>
#include <sys/stat.h>

// ---- database piece codes ----
// The board codes, except that a bishop is one code whatever its square
// colour and 8 is a blocked pair: a White pawn with a Black pawn directly in
// front, one unit on the White pawn's square.
enum
{
  dbEmpty = 0, dbWP = 1, dbWN = 2, dbWB = 4, dbWR = 6, dbWQ = 7,
  dbBlocked = 8, dbBP = 9, dbBN = 10, dbBB = 12, dbBR = 14, dbBQ = 15
};
inline bool IsPawnUnit(int code) { return code == dbWP || code == dbBP || code == dbBlocked; }

#define FRASK_PATH_SIZE 1024      // directory settings and directory names
#define FRASK_NAME_SIZE 64        // material names before conversion (63 + end)
#define MAX_TOTAL_BASES 1024
#define MAX_OFFSET_WRAPS 8
#define FRASK_BLOCK_POSITIONS 65536
#define FRASK_GROUP_POSITIONS 1048576
// the compressed bytes of one block or block group must fit the block buffer
#define FRASK_MAX_COMPRESSED 1048576
#define KING_PAIRS_NORMAL 462
#define KING_PAIRS_PAWN 1806

// Piece code and squares counted of a material letter; 0 and 1 for any other
// character (an empty slot).
int FraskLetterCode(char c);
// True when a converted material name is made only of material letters and
// "0", and identical men among its first four stand next to each other.
bool FraskMaterialName(const char *name);
uint64 FraskLetterSquares(char c);
// True when a name as found after its prefix, before any conversion and
// read as unsigned bytes, spells a material: with a first "K" or "k" the
// file form (piece letters and "0" between exactly two kings) or, for the
// tables (colour_marked), the colour-marked form ("k", then pairs of "w" or
// "b" and a lower-case piece letter); otherwise the internal form (piece
// letters and "0", no White man after a Black one). At most four letters,
// and only "0" after a first "0".
bool FraskNameSpellsMaterial(const char *name, bool colour_marked);
uint64 Choose(uint64 n, int k);

// ---- the probing list: the men of a position as database units ----
typedef struct
{
  uint8 pi[4];    // database code of each unit, in ascending order of square
  uint8 sq[4];    // square of each unit (of the White pawn for a blocked pair)
  uint8 wK, bK;
  uint8 wtm;
  uint8 pedone;   // a pawn or a blocked pair is among the units
  uint32 n;       // units listed
  uint64 Blocked; // set by the caller: White pawns to count as blocked pairs
} type_PiSq;

// ---- one registered exact-value database ----
typedef struct
{
  uint64 m[4];          // squares counted per slot, identical men combined
  uint8 p[4];           // database code of each slot
  uint64 pro;           // positions: PawnMult x 462, or x 1806 with pawns
  uint64 PawnMult;      // positions per king pair
  int num;              // own number in TABLE_TOTAL_BASES
  uint32 *indici;       // block offsets of the index file, each modulo 2^32
  uint32 BLOCCO_pro;    // positions per block (65536) or block group (1048576)
  uint8 PEDONE;
  uint8 TYPE;           // block type; registration sets 5
  FILE *Fdata;          // data file, opened on first need
  uint32 supp_indice[MAX_OFFSET_WRAPS];  // blocks where the offsets wrap past 2^32
  char DIR_NOME[FRASK_PATH_SIZE];        // directory of the index file, with "/"
  char string[32];                       // internal-form material name
  char FILE_NOME[FRASK_NAME_SIZE + 8];   // index-file name as the scan found it
  uint32 indici_count;  // offsets read: every block has its start and its end
} FraskTotalBase;

// ---- layer settings and registries ----
extern char TOTAL_BASE_DIRECTORY[FRASK_PATH_SIZE], TRIPLE_DIR[FRASK_PATH_SIZE];
extern char COMPRESSA_PREFISSO[FRASK_PATH_SIZE];
extern int NUM_TOTAL_BASES;
extern FraskTotalBase *TABLE_TOTAL_BASES;
// Material registry, indexed by the four codes of a probing list in list
// order: -1, or the database number in bits 0-15 and in bits 16+2k the list
// entry that fills slot k.
extern int TotalBaseTable[16][16][16][16];
extern uint64 TOT_INDICI;

// ---- start-up and scans (Frask_glue, Frask_iniz_IO) ----
void TotalBaseInit();
void total_iniz();
void RegisterFraskTotalBases();
void LoadFraskTripleBases();
void GetTotalBase(const char *A);
void GetTripleBase(const char *A);
// The file status of path, into *st when asked: 0 when the file exists.
int STAT(const char *path, struct stat *st = nullptr);
// Writes the pieces, one after another, into out; false (out then empty)
// when they do not fit in size bytes.
bool FraskJoin(char *out, size_t size, const char *a, const char *b = "", const char *c = "",
               const char *d = "");
// Reads a whole file into memory: false when it cannot be opened or read.
// *bytes is malloc'ed (free it), *length its size.
bool FraskReadFile(const char *path, uint8 **bytes, uint64 *length);
// Opens path for binary reading when it is a regular file, never waiting
// (a named pipe would wait for a writer); null otherwise.
FILE *FraskOpenRegular(const char *path);
uint64 FraskFileSize(FILE *f);
// The text with every byte outside 32 to 126 shown as "?", cut to fit size:
// names from a directory listing go into protocol lines only this way (a
// reader may split lines at a byte from 127 as well as below 32).
void FraskPrintable(char *out, size_t size, const char *text);
// Prints a file-failure line, "<line> <path>", with the path of the pieces
// a to d in printable form.
void FraskFileFailure(const char *line, const char *a, const char *b = "", const char *c = "",
                      const char *d = "");
bool FraskNameHasControl(const char *name);
uint16 ReadLE16(const uint8 *b);

// ---- block cache (Frask_cache) ----
// Four ways of TB_CACHE_COUNT slots; a slot holds one decompressed block of
// 65536 positions and its key, database number x 2^32 + block number
// (0xFFFFFFFF when empty). The blocks are allocated as slots first fill and
// kept until the cache is sized again. Only one probe at a time may use it.
#define TB_CACHE_WAYS 4
#define MAX_TB_CACHE_MB (1ULL << 30)
extern uint8 **TotalBaseCache[TB_CACHE_WAYS];
extern uint64 *CACHE_INFO[TB_CACHE_WAYS];
extern uint64 TB_CACHE_COUNT;  // slots per way, 4 per megabyte
extern uint32 espul_conto;     // misses, which choose the way to refill
extern int fc;                 // data files opened since all were last closed
extern uint8 *BLOCCO;          // the compressed bytes of the block being read
// The machine's memory in megabytes; 0 when the system does not tell. The
// cache and the loaded win/draw/loss tables are cut to it.
uint64 PhysicalMegabytes();
// The cache at the start-up: the block buffer, then the size of mb.
void InitInitTotalBaseCache(uint64 mb);
// P megabytes, the largest power of two not above mb (1 MB for 0 and for
// 2^31 or more); frees the blocks of the old cache and prints the size line.
void SetTotalBaseCache(uint64 mb);
// The block of the position, read when it is not held; null when it cannot
// be had ("not known").
const uint8 *scopPILA(FraskTotalBase *tb, uint64 PositionCount);
// The value byte of the position; 0 when not known.
int tot_valu(FraskTotalBase *tb, uint64 PositionCount);
// Loads every block of king pair rf.
void re_fetta(FraskTotalBase *tb, int rf);

// ---- material names and registry (Frask_iniz) ----
// The conversions work in place: a file-form name ("KQKR") becomes "Qr" in a
// buffer of at least 5 characters, a colour-marked one ("kwqbr") in one of
// at least 8. nome_canonico sorts an internal-form name (5 characters at
// least) and sets *simm when the material is its own colour mirror; a name
// in the file form is only examined. It returns the number of men.
void un_windows(char *NOME);
void un_windows_triple(char *A);
int nome_canonico(char *A, uint8 *simm);
// prefix: the index-file prefix the scan found the name with (by default
// COMPRESSA_PREFISSO); the files are opened under that prefix and name.
int FraskTotal_registro(const char *nome, const char *DIRECTORY, const char *prefix = nullptr);
void FraskTotal_add(FraskTotalBase *tb, char *NOME, const char *DIRECTORY);
int FraskTotal_scop(const char *NOME);
void FraskTotal_sott(const char *NOME);
// Releases every record's offsets and data file.
void FraskTotal_release();
// True start of block (or block group) g in the data file, and its length.
uint64 FraskTotalBlockStart(const FraskTotalBase *tb, uint32 g);
uint32 FraskTotalBlockLength(const FraskTotalBase *tb, uint32 g);

// ---- position index and board symmetries (Frask_utilita) ----
extern int col_scamb[16];
extern uint8 lanc_oriz[64], lanc_vert[64], lanc_diag[64];
extern uint8 lanc_norm[8][64];
extern uint8 oLANC[64][64];
extern uint8 lanc_pedone[4][64];
extern sint16 RE_normale[4096], RE_pedone[4096];
extern uint16 inverso_normale_re[KING_PAIRS_NORMAL], inverso_pedone_re[KING_PAIRS_PAWN];
extern int STESSO2[64][64];
extern int STESSO3[64][64][64];
extern uint16 Sq2Normal[2016];
extern uint32 quad_tre_normale[41664];
// four-man tables, built only when asked (null otherwise)
extern uint32 *quad_quat_normale, *quad_quat_pedone, *quad_quat_blocked;
extern int (*STESSO4)[64][64][64];

void InitTotalBaseUtility(uint8 Build);
int BITBORDO_PQ(const typePOS *POSITION, type_PiSq *PiSq);
int tot_ind_ott(type_PiSq *PiSq, int *tb, uint64 *ind, uint64 *Double, int *re_fetta);
void ott_indice(type_PiSq *PiSq, uint64 *ind, uint64 *Double, int *rf);
// White pawns of the position that count as blocked pairs: in every row of
// adjacent blocked files on a rank, the first and the third pair.
uint64 BlockedCandidates(const typePOS *POSITION);
// The steps both index computations share. ListToMover gives the kings of
// the side to move (K1) and of the other side, and with Black to move turns
// the list's codes into the colour-swapped material. SlotSquares fills each
// database slot's code and square, as registry entry v selects them, after
// the normalising symmetry, and returns the king-pair index (-1 when the
// pair is impossible); *twin tells that both kings stand on the a1-h8
// diagonal, whose reflection keeps the king pair.
void ListToMover(type_PiSq *PiSq, int *K1, int *K2);
int SlotSquares(const type_PiSq *PiSq, int v, int K1, int K2, int code[4], int square[4], bool *twin);

// Runs probe on the probing list of the position with its blocked-pair
// candidates; while probe finds nothing and the list had room, the lowest
// candidate counts as two pawns from then on and the list is built again.
// True when probe found the position; false also when the men do not fit
// in four units.
template <class Probe> bool ProbeBlockedPairs(const typePOS *POSITION, Probe probe)
{
  uint64 W = BlockedCandidates(POSITION);
  for (;;)
  {
    type_PiSq PiSq = {};
    PiSq.Blocked = W;
    if (!BITBORDO_PQ(POSITION, &PiSq))
      return false;
    if (probe(&PiSq))
      return true;
    if (!W || PiSq.n > 3)
      return false;
    BitClear(W);
  }
}

// ---- the probes' view of a position: the attack maps must be current ----
template <int W> bool KingAttacked(const typePOS *POSITION)
{
  using S = Side<W>;
  return POSITION->bitboard[S::K] & S::OppAtt(POSITION->DYN);
}
inline bool MoverInCheck(const typePOS *POSITION)
{
  return POSITION->wtm ? KingAttacked<WHITE>(POSITION) : KingAttacked<BLACK>(POSITION);
}
// the side that made the last move left its king attacked
inline bool OtherInCheck(const typePOS *POSITION)
{
  return POSITION->wtm ? KingAttacked<BLACK>(POSITION) : KingAttacked<WHITE>(POSITION);
}
// A probe that plays moves needs room for one more on the ply stack and in
// the repetition history.
inline bool RoomForOneMove(const typePOS *POSITION)
{
  return POSITION->DYN - POSITION->DYN_ROOT < MAX_PLY_STACK - 1 && POSITION->StackHeight < MAX_PLY_STACK - 1;
}

// ---- exact-value probes and the root move (Frask_glue) ----
// Value byte of a position, from the side to move's view: 0 not known, 1 it
// wins, 2 draw, 3 or more it loses (3 mated, larger values take longer).
int FraskTotalBaseScore(typePOS *POSITION, int *Value);
int fare_PQ(type_PiSq *PiSq, int *Value, uint64 *ind, uint64 *Double, int *rf);
// The database move of the position in *am (0 when it has no legal move)
// and the value it leads to in *v. 0 when the databases cannot decide or
// contradict themselves.
int Frask_mossa(typePOS *POSITION, uint32 *am, int *v);
// The root probe: prints the database score and move as an "info" line and
// sets ROOT_BEST_MOVE; 0, with nothing printed or set, when it cannot.
int FraskFare(typePOS *POSITION);
