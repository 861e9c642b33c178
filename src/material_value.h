// Material table: one precomputed entry for every combination of men the
// engine meets (per side at most one queen, two rooks, one bishop of each
// square colour, two knights and eight pawns).
#pragma once

#include <cstdint>

typedef struct
{
  int16_t Value;  // material balance, White's view, phase-blended and damped
                  // for drawish material
  uint8_t token;  // scale of the whole evaluation: score * token / 128
  uint8_t flags;  // MATERIAL_FLAG_* bits below
} typeMATERIAL;

// One entry per index of the material word (bits 8-26):
// wQ + 2 bQ + 4 wR + 12 bR + 36 wBL + 72 wBD + 144 bBL + 288 bBD
//    + 576 wN + 1728 bN + 5184 wP + 46656 bP.
#define MATERIAL_TABLE_SIZE 419904
extern typeMATERIAL MATERIAL[MATERIAL_TABLE_SIZE];

// The table index of a material word. A word with bit 31 set
// (MATERIAL_OVERFLOW, material beyond the table) must not be used to read
// MATERIAL as it stands: the evaluation first counts the men, clears the bit
// when the counts fit the table again, and otherwise values the material
// without the table. The mask only keeps the index field, so the result is
// always inside the table.
static inline uint32_t MaterialIndex(uint32_t material) { return (material >> 8) & 0x7ffff; }

// flags
#define MATERIAL_FLAG_BLACK_NULL 0x01   // Black may try a null move
#define MATERIAL_FLAG_WHITE_NULL 0x02   // White may try a null move
#define MATERIAL_CLASS_MASK 0x1c        // endgame class:
#define MATERIAL_CLASS_QUEENS 0x04      //   queen against queen
#define MATERIAL_CLASS_ROOKS 0x08       //   rook against rook
#define MATERIAL_CLASS_BISHOPS 0x0c     //   bishop against bishop, same colour
#define MATERIAL_CLASS_OPP_BISHOPS 0x10 //   bishops of opposite colours
#define MATERIAL_CLASS_KNIGHTS 0x14     //   knight against knight
#define MATERIAL_CLASS_BISHOP_KNIGHT 0x18 // bishop against knight
#define MATERIAL_CLASS_ONE_PAWN 0x1c    //   kings and one pawn
#define MATERIAL_FLAG_WHITE_ONE_MINOR 0x20  // White's only piece is one minor
#define MATERIAL_FLAG_BLACK_ONE_MINOR 0x40  // Black's only piece is one minor
#define MATERIAL_FLAG_KBNK 0x80         // bishop and knight against a bare king

// Rebuilds every entry from the six scale options (UCI_BishopPairScale,
// UCI_PawnScale, UCI_KnightScale, UCI_BishopScale, UCI_RookScale,
// UCI_QueenScale). The caller clears the evaluation cache afterwards.
void InitMaterialValue();
