// Static exchange test: does a move of the side to move survive the exchange
// on its destination square?
#pragma once

#include <cstdint>

struct TP;

// 1 when the move loses at most 60 points once both sides have exchanged men
// on its destination (least valuable attacker first, either side free to
// stop), 0 when it loses more. Only the destination (bits 0-5) and origin
// (bits 6-11) of move are read, so a whole move-list entry may be given; the
// kind is ignored (en passant counts as a quiet pawn move, a promotion as a
// pawn move, castling as a king move). The position is the one before the
// move, with the routine's colour to move. The current per-ply record must
// describe that position as it stands: its x-ray sets, which give the pinned
// defenders, and its attack maps: a move whose origin and destination no
// enemy man attacks by those maps is answered safe at once, so maps left
// from another position could pass a losing move. Nothing is changed.
unsigned char WhiteSEE(struct TP *POSITION, uint32_t move);
unsigned char BlackSEE(struct TP *POSITION, uint32_t move);
