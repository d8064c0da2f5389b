#pragma once
// What a player's timed work at a target (a computer leached, a body scanned, a bomb disarmed) asks of the world:
// where the player and the target stand, and the word to the target's client halves and the player's events when
// the work is done. The game installs the answers when it starts; an empty entry answers "not there" or does
// nothing, so the work then never starts.
//
// The rule all three share: 6 s within 3 m of where the target stood when the work began; stepping 3 m or more
// away abandons it.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Vector_3.h"

enum eGLYNT_TimedWorkEvent : s32
{
    GLYNT_TIMEDWORK_EVENT_PC_LEACHED = 0,
    GLYNT_TIMEDWORK_EVENT_NPC_SCANNED = 1,
    GLYNT_TIMEDWORK_EVENT_BOMB_DISARMED = 2,
};

struct GLYNT_TimedWorkLinks
{
    // The player's position on the host.
    bool (*pfnGetPlayerPosition)(Tevra_Guid uPlayer, Tevra_Vector_3& rxPosition) = nullptr;
    // A server object's position (a computer, a bomb).
    bool (*pfnGetObjectPosition)(Tevra_Guid uObject, Tevra_Vector_3& rxPosition) = nullptr;
    // A server NPC's position.
    bool (*pfnGetNPCPosition)(Tevra_Guid uNPC, Tevra_Vector_3& rxPosition) = nullptr;
    // A message without data To the client halves of the target, From the target.
    void (*pfnSendToTargetClients)(u16 uMessageId, Tevra_Guid uTarget) = nullptr;
    void (*pfnRaiseEvent)(Tevra_Guid uPlayer, eGLYNT_TimedWorkEvent eEvent) = nullptr;
};

class GLYNT_TimedWork_Links
{
public:
    static constexpr f32 WORK_SECONDS = 6.0f;
    static constexpr f32 WORK_RADIUS = 3.0f;
    static constexpr f32 COMPLETE = 0.9999f;

    static void SetLinks(const GLYNT_TimedWorkLinks& xLinks);
    static const GLYNT_TimedWorkLinks& Get();

    // Neutral answers when a link is empty.
    static bool GetPlayerPosition(Tevra_Guid uPlayer, Tevra_Vector_3& rxPosition);
    static bool GetObjectPosition(Tevra_Guid uObject, Tevra_Vector_3& rxPosition);
    static bool GetNPCPosition(Tevra_Guid uNPC, Tevra_Vector_3& rxPosition);
    static void SendToTargetClients(u16 uMessageId, Tevra_Guid uTarget);
    static void RaiseEvent(Tevra_Guid uPlayer, eGLYNT_TimedWorkEvent eEvent);

    // One frame of a work begun at fStartTime beside xTarget: the new progress 0..1 while the player stays within
    // the radius; false (abandoned) once he is not, or is nowhere.
    static bool Advance(Tevra_Guid uPlayer, const Tevra_Vector_3& xTarget, f32 fStartTime, f32& rfProgress);
};
