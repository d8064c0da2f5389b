/*
 * Passes timed work's questions about positions, its messages and its events through one table of
 * function pointers, held as file-level state and shared by the static methods. SetLinks replaces
 * the whole table, so an entry left null in the new one drops the one set before. Advance is the
 * frame step: it asks for the player's position, tests the distance and turns elapsed game time
 * into progress.
 */
#include "Game/Independent/Inventory/GLYNT_TimedWork_Links.h"

#include "Independent/Core/Tevra_Timers.h"

#include <algorithm>

namespace
{
GLYNT_TimedWorkLinks s_xTimedWorkLinks;
} // namespace

void GLYNT_TimedWork_Links::SetLinks(const GLYNT_TimedWorkLinks& xLinks)
{
    s_xTimedWorkLinks = xLinks;
}

const GLYNT_TimedWorkLinks& GLYNT_TimedWork_Links::Get()
{
    return s_xTimedWorkLinks;
}

bool GLYNT_TimedWork_Links::GetPlayerPosition(Tevra_Guid uPlayer, Tevra_Vector_3& rxPosition)
{
    return s_xTimedWorkLinks.pfnGetPlayerPosition && s_xTimedWorkLinks.pfnGetPlayerPosition(uPlayer, rxPosition);
}

bool GLYNT_TimedWork_Links::GetObjectPosition(Tevra_Guid uObject, Tevra_Vector_3& rxPosition)
{
    return s_xTimedWorkLinks.pfnGetObjectPosition && s_xTimedWorkLinks.pfnGetObjectPosition(uObject, rxPosition);
}

bool GLYNT_TimedWork_Links::GetNPCPosition(Tevra_Guid uNPC, Tevra_Vector_3& rxPosition)
{
    return s_xTimedWorkLinks.pfnGetNPCPosition && s_xTimedWorkLinks.pfnGetNPCPosition(uNPC, rxPosition);
}

void GLYNT_TimedWork_Links::SendToTargetClients(u16 uMessageId, Tevra_Guid uTarget)
{
    if (s_xTimedWorkLinks.pfnSendToTargetClients)
        s_xTimedWorkLinks.pfnSendToTargetClients(uMessageId, uTarget);
}

void GLYNT_TimedWork_Links::RaiseEvent(Tevra_Guid uPlayer, eGLYNT_TimedWorkEvent eEvent)
{
    if (s_xTimedWorkLinks.pfnRaiseEvent)
        s_xTimedWorkLinks.pfnRaiseEvent(uPlayer, eEvent);
}

bool GLYNT_TimedWork_Links::Advance(Tevra_Guid uPlayer, const Tevra_Vector_3& xTarget, f32 fStartTime,
                                    f32& rfProgress)
{
    Tevra_Vector_3 xPlayer;
    // Exactly 3 m already counts as away. On failure rfProgress keeps the caller's value. Begun at
    // 10 s, a clock of 13 s gives 3 / 6 = 0.5.
    if (!GetPlayerPosition(uPlayer, xPlayer) || (xPlayer - xTarget).Magnitude() >= WORK_RADIUS)
        return false;
    // Held to 0..1: the frame that finishes the work can run past its end, and the bars and the host's word to the
    // player's machine take the progress as a share.
    rfProgress = std::clamp((Tevra_Timers::GetGameTime() - fStartTime) / WORK_SECONDS, 0.0f, 1.0f);
    return true;
}
