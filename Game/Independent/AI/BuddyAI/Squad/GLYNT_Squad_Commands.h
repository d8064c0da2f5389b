#pragma once
// GLYNT_Squad_Commands: the part of the player's squad that carries an order out. It starts the go-to requests that
// bring each buddy to its target, watches the order every frame and plans it again when the player moves away or
// the buddies bunch up, staggers buddies that set off together, hands a heal or clip order to the nearest buddy's
// hand-over, and hands a buddy that has arrived to its buddy state machine. It keeps no data of its own.
//
// Main thread, server only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_Squad;

class GLYNT_Squad_Commands
{
public:
    // The start of the current order's type; a result above 1 refuses the order.
    static s32 StartOrder(GLYNT_Squad& rxSquad);
    // The current order's frame, then buddies without a go-to are held at their targets.
    static void UpdateOrder(GLYNT_Squad& rxSquad);
    // Whether the NPC sees the player this frame (a line-of-sight test when the queue grants one).
    static bool CanSeePlayer(const GLYNT_Squad& rxSquad, Tevra_Guid uNPC);

private:
    static s32 StartGoTo(GLYNT_Squad& rxSquad, bool bFollow);
    static s32 StartGive(GLYNT_Squad& rxSquad);
    static void StaggerStarts(GLYNT_Squad& rxSquad);
    static void UpdateGoTo(GLYNT_Squad& rxSquad);
    static void UpdateFollow(GLYNT_Squad& rxSquad);
    static void UpdateHeal(GLYNT_Squad& rxSquad, bool bSquad);
    static void UpdateGiveAmmo(GLYNT_Squad& rxSquad);
    static void Reissue(GLYNT_Squad& rxSquad);
    static s32 NearestToPlayer(const GLYNT_Squad& rxSquad);
};
