#include "Game/Independent/Startup/GLYNT_JoinCreates.h"

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Network.h"

#include <algorithm>

namespace
{
struct JoinCreatesPending
{
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid uLastSent = 0;
    u32 uBeganMs = 0;
    u32 uSent = 0;
};
JoinCreatesPending s_axJoinCreatesPending[GLYNT_JoinCreates::MAX_PENDING];
u32 s_uNumJoinCreatesPending = 0;
} // namespace

void GLYNT_JoinCreates::Begin(Tevra_Guid uPlayer)
{
    for (u32 u = 0; u < s_uNumJoinCreatesPending; ++u)
        if (s_axJoinCreatesPending[u].uPlayer == uPlayer)
        {
            s_axJoinCreatesPending[u].uLastSent = 0;
            s_axJoinCreatesPending[u].uBeganMs = Tevra_Timers::GetMSecsSinceStart();
            s_axJoinCreatesPending[u].uSent = 0;
            return;
        }
    // More joiners at once than the table holds: the oldest is done soonest; the newest is sent everything now.
    if (s_uNumJoinCreatesPending == MAX_PENDING)
    {
        GLYNT_ServerEntity_PhysicalObject::SendAllCreateMessages(uPlayer);
        return;
    }
    s_axJoinCreatesPending[s_uNumJoinCreatesPending++] = {uPlayer, 0, Tevra_Timers::GetMSecsSinceStart(), 0};
}

void GLYNT_JoinCreates::Update()
{
    const u32 uNow = Tevra_Timers::GetMSecsSinceStart();
    for (u32 u = 0; u < s_uNumJoinCreatesPending;)
    {
        JoinCreatesPending& rxPending = s_axJoinCreatesPending[u];
        // A clock that went back (a restart of the timers) counts as the start.
        if (uNow < rxPending.uBeganMs)
            rxPending.uBeganMs = uNow;
        if (uNow - rxPending.uBeganMs < START_DELAY_MS)
        {
            ++u;
            continue;
        }
        // What the rate allows by now, less what went; at most a few in one frame.
        const u64 uAllowed = static_cast<u64>(uNow - rxPending.uBeganMs - START_DELAY_MS) * CREATES_PER_SECOND / 1000u;
        const u32 uDue = uAllowed > rxPending.uSent
                             ? static_cast<u32>(std::min<u64>(uAllowed - rxPending.uSent, MAX_CREATES_PER_FRAME))
                             : 0u;
        const bool bConnected = Tevra_Network::FindMachineOfPlayer(rxPending.uPlayer, false) >= 0;
        if (!bConnected || (uDue > 0 && GLYNT_ServerEntity_PhysicalObject::SendCreateMessagesAfter(
                                            rxPending.uPlayer, rxPending.uLastSent, uDue)))
        {
            rxPending = s_axJoinCreatesPending[--s_uNumJoinCreatesPending];
            continue;
        }
        rxPending.uSent += uDue;
        ++u;
    }
}

void GLYNT_JoinCreates::Reset()
{
    s_uNumJoinCreatesPending = 0;
}
