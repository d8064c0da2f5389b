#pragma once
// The human level of the entity update record (after the physical object's word and the actor's bits):
//
//   offset  field  member                         wire form
//   0       0      physical-object word           1 bit, any change
//   4       1      actor bits                     2 bits, any change
//   8       2      position, three f32            compressed position, beyond 0.02
//   20      3      yaw, f32                       12 bits over -pi..pi, beyond 0.1 degree
//   24      4      pitch, f32                     as the yaw
//   28      5      health fraction, f32           7 bits over 0..1, any change
//   32      6      posture                        2 bits, any change
//   36      7      aim flag                       1 bit, any change
//   40      8      weapon type                    6 bits, any change
//   44      9      action state                   6 bits, any change
//   48      10     weapon-action code             3 bits, any change
//
// NPCs and players carry this level; their own fields follow it (GLYNT_ClientUpdateMessage_NPC.h,
// GLYNT_ClientUpdateMessage_Player.h).

#include "Independent/Core/Tevra_Types.h"

class Tevra_NetMsg;

struct GLYNT_ClientUpdateMessage_Human
{
    static constexpr u32 SIZE = 52;
    static constexpr u32 NUM_FIELDS = 11;

    // The human level's fields (indexes 0..10) of a layout in progress.
    static void RegisterFields(Tevra_NetMsg& rxLayout);
    // The entity system's question: the layout of a game classification's update message (the NPC's and the
    // player's); true when known.
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
};
