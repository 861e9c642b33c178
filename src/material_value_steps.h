// Per-piece steps of the material word: the table index of one man of each
// code (bits 8-26) together with its game-phase weight (bits 0-7).
#pragma once

#include <cstdint>

static const uint32_t MATERIAL_VALUE[16] = {
    0,        0x144000, 0x24001, 0, 0x2401, 0x4801,  0x403, 0x106,
    0,        0xb64000, 0x6c001, 0, 0x9001, 0x12001, 0xc03, 0x206};

// set when the material is beyond what the material table covers
#define MATERIAL_OVERFLOW 0x80000000u
