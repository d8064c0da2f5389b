#pragma once
// The host's create messages for a player who joined from another machine: his machine makes the halves of the
// objects at rest (pickups, crates, doors), which send no state of their own, from them. They start a moment after
// the join (his machine starts its game as the join is accepted and reads nothing meanwhile) and go at a steady
// rate in real time, in GUID order, so that a machine slower than this one does not find more of them waiting in
// one of its frames than it holds of one machine's messages.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_JoinCreates
{
public:
    static constexpr u32 CREATES_PER_SECOND = 30;
    static constexpr u32 MAX_CREATES_PER_FRAME = 4;
    static constexpr u32 START_DELAY_MS = 1500;
    static constexpr u32 MAX_PENDING = 32;

    // Starts (or starts again) the player's creates.
    static void Begin(Tevra_Guid uPlayer);
    // Sends the next creates of every pending player still connected; a player whose objects are all sent, or who
    // left, is dropped.
    static void Update();
    static void Reset();
};
