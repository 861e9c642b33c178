// Checking the attack maps that an evaluation leaves in the per-ply record.
#pragma once

#include <gtest/gtest.h>

#include "Quindalor.h"

// Fills the attack maps with noise, so that a path forgetting them shows.
inline void SpoilMaps(typeDYNAMIC *D)
{
  D->wAtt = D->bAtt = D->wXray = D->bXray = D->wKcheck = D->bKcheck = 0x5a5a5a5a5a5a5a5aULL;
}

// The maps the evaluation left must be those of the position: attacked
// squares and checking men exactly; of the x-ray sets, the men in them (the
// full evaluation also notes the empty squares between a checking slider and
// the king, which Mobility leaves out).
inline void ExpectMapsOfPosition(typePOS *P, const char *path)
{
  SCOPED_TRACE(path);
  const typeDYNAMIC left = *P->DYN;
  Mobility(P);
  const typeDYNAMIC *D = P->DYN;
  const uint64 men = P->OccupiedBW;
  EXPECT_EQ(left.wAtt, D->wAtt);
  EXPECT_EQ(left.bAtt, D->bAtt);
  EXPECT_EQ(left.wKcheck, D->wKcheck);
  EXPECT_EQ(left.bKcheck, D->bKcheck);
  EXPECT_EQ(left.wXray & men, D->wXray & men);
  EXPECT_EQ(left.bXray & men, D->bXray & men);
}
