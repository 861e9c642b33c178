// Declarations of every module, gathered so that each module includes only
// the chief header. Each module header belongs to the module of its name.
#pragma once

#include "control.h"
#include "utility.h"
#include "table_clear.h"
#include "Zobrist.h"
#include "static.h"
#include "mobility.h"
#include "material_value.h"
#include "pawn_eval.h"
#include "king_pawn_bitbases.h"
#include "evaluation.h"
#include "set_position.h"
#include "make_move.h"
#include "move_gen.h"
#include "ok_move.h"
#include "SEE.h"
#include "input.h"
#include "search.h"
#include "search_common.h"
#include "next_move.h"
#include "SMP.h"
