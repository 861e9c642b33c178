// Ordering keys of captures and check evasions and their builder; a fragment
// included by move_gen.cpp only.
//
// CAPTURE_VALUE[attacker][victim] is indexed by piece codes; victim 0 is an
// empty square. For a capture:
//   bits 24-31  0xb0 + 8 * class(victim) - class(attacker): the most
//               valuable victim first, then the least valuable attacker;
//   bits 20-21  2 when the victim's class is higher, 1 when it is equal (a
//               knight and a bishop count as equal), 0 when it is lower or
//               the king captures. The picker tries a capture with either
//               bit set without an exchange test.
// For an empty destination the word is the key of a non-capturing evasion:
// the king's step ranks above every interposition, and an interposition
// carries the marker bit because it must pass the exchange test first.
// Every capture word (0xab000000 and up) ranks above every such key.
// Kings as victims, own men, and the codes 0 and 8 as attacker stay 0.

uint32 CAPTURE_VALUE[16][16];

namespace
{
// value class for the ordering: pawn 0, knight 1, bishop 2, rook 3, queen 4,
// king 5; index is the piece code of one colour (wEnumP ... wEnumQ)
constexpr int ORDER_CLASS[8] = {0, 0, 1, 5, 2, 2, 3, 4};
// class for the trade bits: knight and bishop are one class
constexpr int TRADE_CLASS[8] = {0, 0, 1, 5, 1, 1, 3, 4};
// key of a non-capturing evasion by piece code (the king steps first)
constexpr uint32 EVASION_WORD[8] = {0, 0x06008000, 0x05008000, 0x07000000,
                                    0x04008000, 0x04008000, 0x03008000, 0x02008000};
constexpr int VICTIMS[6] = {wEnumP, wEnumN, wEnumBL, wEnumBD, wEnumR, wEnumQ};
}  // namespace

void InitCaptureValues()
{
  for (int own = 0; own <= 8; own += 8)
  {
    const int opp = 8 - own;
    for (int a = wEnumP; a <= wEnumQ; a++)
    {
      CAPTURE_VALUE[own + a][0] = EVASION_WORD[a];
      for (int v : VICTIMS)
      {
        uint32 word = (uint32)(0xb0 + 8 * ORDER_CLASS[v] - ORDER_CLASS[a]) << 24;
        if (a != wEnumK)
        {
          if (TRADE_CLASS[v] > TRADE_CLASS[a])
            word |= 2u << 20;
          else if (TRADE_CLASS[v] == TRADE_CLASS[a])
            word |= 1u << 20;
        }
        CAPTURE_VALUE[own + a][opp + v] = word;
      }
    }
  }
}
