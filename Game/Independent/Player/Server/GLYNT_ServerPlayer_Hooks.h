#pragma once
// What the server player asks of systems that sit beside it and may not be running: the objectives, the
// profile's difficulty rules, the multiplayer events, the player's AI squad and the waypoint graph, and the
// intelligence and bomb-disarm work the player does at computers, bodies and bombs. Each system installs its
// entries when it starts; an entry left empty gives the answer written beside it, so the player never calls
// through a null.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Message;

// What the player raises for the events and their one-line messages.
enum eGLYNT_PlayerEvent : u32
{
    GLYNT_PLAYER_EVENT_RUNNING_GAME = 0, // ammunition or a weapon picked up
    GLYNT_PLAYER_EVENT_FLAG_TAKEN = 1,
    GLYNT_PLAYER_EVENT_FLAG_RETURNED = 2,
    GLYNT_PLAYER_EVENT_BALL_TAKEN = 3,
    GLYNT_PLAYER_EVENT_TAG_TAKEN = 4,
    GLYNT_PLAYER_EVENT_KEYCARD = 5,
    GLYNT_PLAYER_EVENT_DOCUMENT = 6,
    GLYNT_PLAYER_EVENT_ARMOUR = 7,
    GLYNT_PLAYER_EVENT_HEALTH = 8,
};

// The timed work of a player: intelligence gathered and a running leach or scan, a running disarm.
struct GLYNT_PlayerTasks
{
    u32 m_uIntelPoints = 0; // documents, computers and bodies together
    bool m_bLeaching = false;
    bool m_bScanning = false;
    f32 m_fIntelProgress = 0.0f; // 0..1
    bool m_bDisarming = false;
    f32 m_fDisarmProgress = 0.0f; // 0..1
};

// The size of the squad's record in the player's save data.
constexpr u32 GLYNT_PLAYER_SQUAD_RECORD_SIZE = 72;

struct GLYNT_ServerPlayerHooks
{
    // The objectives learn that a campaign player stayed out of the mission area too long (bCoop: the
    // co-operative area). Called each frame while it holds. Empty: nothing.
    void (*pfnMissionAreaFailed)(Tevra_Guid uPlayer, bool bCoop) = nullptr;
    // The health a campaign player restored from saved data keeps at least, by the profile's difficulty 0..2.
    // Empty: no minimum (the saved health stands).
    f32 (*pfnGetMinimumHealth)(s32 iDifficulty) = nullptr;
    // An event and its message for the player. Empty: nothing.
    void (*pfnPlayerEvent)(Tevra_Guid uPlayer, eGLYNT_PlayerEvent eEvent) = nullptr;
    // The player's order to its squad (the message's data as the controller sent it); false when the player has
    // no squad. Empty: no squad.
    bool (*pfnSquadCommand)(Tevra_Guid uPlayer, const Tevra_Message& rxMessage) = nullptr;
    // The squad's frame. Empty: nothing.
    void (*pfnUpdateSquad)(Tevra_Guid uPlayer) = nullptr;
    // The squad's record in the player's save data (GLYNT_PLAYER_SQUAD_RECORD_SIZE bytes). Writing fills it; empty:
    // the record of a squad that has had no order. Reading gives it back to the squad, false (the squad untouched)
    // when a value is out of range; empty: the record is skipped.
    void (*pfnWriteSquadRecord)(Tevra_Guid uPlayer, u8* pucRecord) = nullptr;
    bool (*pfnReadSquadRecord)(Tevra_Guid uPlayer, const u8* pucRecord) = nullptr;
    // A player restored from saved data: his squad takes up its stored order again. Empty: nothing.
    void (*pfnSquadRestored)(Tevra_Guid uPlayer) = nullptr;
    // The waypoint nearest the position, trying the neighbours of the current one (-1 none) first. Empty: -1.
    s32 (*pfnFindNearestWaypoint)(const Tevra_Vector_3& xPosition, s32 iCurrent) = nullptr;
    // A document picked up goes to the player's intelligence; false when it was not taken. Empty: not taken.
    bool (*pfnAddIntelDocument)(Tevra_Guid uPlayer) = nullptr;
    // The frame of the player's leach, scan and disarm. Empty: nothing.
    void (*pfnUpdateTasks)(Tevra_Guid uPlayer) = nullptr;
    // The player's intelligence and running work. Empty: none.
    void (*pfnGetTasks)(Tevra_Guid uPlayer, GLYNT_PlayerTasks& rxTasks) = nullptr;
};

class GLYNT_ServerPlayer_Hooks
{
public:
    static void SetHooks(const GLYNT_ServerPlayerHooks& xHooks);
    static const GLYNT_ServerPlayerHooks& Get();
};
