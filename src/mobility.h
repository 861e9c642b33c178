// Attack maps: attacked squares, checking men and the single men standing
// between a slider and the enemy king, left in the current per-ply record.
#pragma once

struct TP;

// Fills wAtt, bAtt, wKcheck, bKcheck, wXray, bXray of POSITION->DYN and the
// XRAYw / XRAYb entries of the squares in the two x-ray sets. Scores nothing.
void Mobility(struct TP *POSITION);
