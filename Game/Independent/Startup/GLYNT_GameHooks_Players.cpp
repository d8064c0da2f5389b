#include "Game/Independent/Startup/GLYNT_GameHooks_Players.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerState_Server.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Rules/GLYNT_Multiplayer_ItemSettings.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"

namespace
{
// The pickups an actor leaves are pickup items of the same numbers: a weapon of its type, a keycard of its number.
static_assert(GLYNT_ServerEntity_NPC::WEAPON_PICKUP_KIND == GLYNT_PICKUPITEM_WEAPON);
static_assert(GLYNT_ServerEntity_NPC::ITEM_PICKUP_KIND == GLYNT_PICKUPITEM_KEYCARD);

// The host's world around the player state machines. A player's health and ammunition pickups fly off the way
// the machine threw them; the spawn parameters a machine sends are checked against the game's rules.
class PlayerStateWorld : public GLYNT_PlayerState_World
{
public:
    bool ValidatePlayerInfo(Tevra_Guid uPlayer, GLYNT_PlayerInfo& rxInfo) const override
    {
        return GLYNT_Game_State::ValidatePlayerInfo(uPlayer, rxInfo);
    }
    // What a dead player's machine is told of the teams he may change to.
    u8 GetTeamSpawnStatus(Tevra_Guid uPlayer) const override { return GLYNT_Game_State::CanChangeTeam(uPlayer); }
    // Every player's server state makes his voter record; outside campaign games also his score record and award
    // statistics. It takes them away when it goes.
    void AddPlayer(Tevra_Guid uPlayer, bool bScoring) override
    {
        GLYNT_Multiplayer_Voting_System::AddVoter(uPlayer);
        if (!bScoring)
            return;
        if (GLYNT_Score_System::IsInitialised())
            GLYNT_Score_System::AddPlayerScore(uPlayer);
        GLYNT_Awards_System::AddPlayer(uPlayer);
    }
    void RemovePlayer(Tevra_Guid uPlayer, bool bScoring) override
    {
        GLYNT_Multiplayer_Voting_System::RemoveVoter(uPlayer);
        if (!bScoring)
            return;
        GLYNT_Score_System::RemovePlayerScore(uPlayer);
        GLYNT_Awards_System::RemovePlayer(uPlayer);
    }
    void RemoveOwnedDevices(Tevra_Guid uPlayer) override { GLYNT_ServerEntity_Projectile::RemoveOwnedDevices(uPlayer); }
    void DropDeathPickup(Tevra_Guid /*uPlayer*/, s32 iKind, const Tevra_Vector_3& xPosition,
                         const Tevra_Vector_3& xThrow, f32 fLifetime) override
    {
        GLYNT_ServerEntity_Pickup::CreatePickup(iKind, xPosition, fLifetime, xThrow);
    }
    // The host's lifetimes of dropped flags, balls and tags.
    f32 GetPickupLifetime(s32 iItem) const override
    {
        return static_cast<f32>(GLYNT_Multiplayer_ItemSettings::GetPickupLifetime(iItem));
    }
};
PlayerStateWorld s_xPlayerStateWorld;

// The actor frees its inventories with delete.
GLYNT_ActorInventory* CreateServerInventory(Tevra_Guid uOwner)
{
    return new GLYNT_ServerInventory_System(uOwner);
}

void CreatePickup(u32 uKind, u32 uValue, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                  f32 fLifetime)
{
    GLYNT_ServerEntity_Pickup::CreatePickup(static_cast<s32>(uKind), xPosition, fLifetime, Tevra_Vector_3(),
                                            xOrientation, uValue);
}

// A network client learns the game type with the host's acknowledgement, so its humans follow the host's rules.
bool IsMultiplayerGame()
{
    return !GLYNT_GameContext::GetIsCampaign();
}

bool IsRankedGame()
{
    return GLYNT_GameContext::GetCoreData().GetIsRanked();
}

bool GetSeaLevel(f32& rfSeaLevel)
{
    return GLYNT_GlobalParameters::GetSeaLevel(rfSeaLevel);
}

// Only the machine that runs the server has server humans: elsewhere none is found and none is inactive.
bool IsServerHumanInactive(Tevra_Guid uGuid)
{
    const GLYNT_ServerEntity_Human* pxHuman = GLYNT_ServerEntity_Human::FindHuman(uGuid);
    return pxHuman && !pxHuman->IsActive();
}

u32 GetTextColour(s32 iIndex, f32 fAlpha)
{
    return GLYNT_Font_System::GetColour(iIndex, fAlpha);
}

u32 GetTeamTextColour(s32 iTeam, f32 fAlpha)
{
    return GLYNT_GetTeamColour(iTeam, fAlpha);
}

f32 GetCamperTimer()
{
    return GLYNT_GameContext::GetCoreData().GetCurrentGameRules().m_fCamperHUDTimer;
}
} // namespace

void GLYNT_GameHooks_Players::Install()
{
    GLYNT_PlayerState_World::Set(&s_xPlayerStateWorld);

    GLYNT_ActorHooks xActor = GLYNT_Actor_Hooks::Get();
    xActor.pfnCreateServerInventory = &CreateServerInventory;
    xActor.pfnCreatePickup = &CreatePickup;
    GLYNT_Actor_Hooks::SetHooks(xActor);

    GLYNT_ClientHuman_Hooks xHuman = GLYNT_ClientHuman_Hooks::Get();
    xHuman.pfnIsMultiplayerGame = &IsMultiplayerGame;
    xHuman.pfnIsRankedGame = &IsRankedGame;
    xHuman.pfnGetSeaLevel = &GetSeaLevel;
    xHuman.pfnIsServerHumanInactive = &IsServerHumanInactive;
    xHuman.pfnGetTextColour = &GetTextColour;
    xHuman.pfnGetTeamTextColour = &GetTeamTextColour;
    xHuman.pfnGetCamperTimer = &GetCamperTimer;
    GLYNT_ClientHuman_Hooks::Set(xHuman);
}

void GLYNT_GameHooks_Players::Remove()
{
    GLYNT_PlayerState_World::Set(nullptr);

    GLYNT_ActorHooks xActor = GLYNT_Actor_Hooks::Get();
    xActor.pfnCreateServerInventory = nullptr;
    xActor.pfnCreatePickup = nullptr;
    GLYNT_Actor_Hooks::SetHooks(xActor);

    GLYNT_ClientHuman_Hooks xHuman = GLYNT_ClientHuman_Hooks::Get();
    xHuman.pfnIsMultiplayerGame = nullptr;
    xHuman.pfnIsRankedGame = nullptr;
    xHuman.pfnGetSeaLevel = nullptr;
    xHuman.pfnIsServerHumanInactive = nullptr;
    xHuman.pfnGetTextColour = nullptr;
    xHuman.pfnGetTeamTextColour = nullptr;
    xHuman.pfnGetCamperTimer = nullptr;
    GLYNT_ClientHuman_Hooks::Set(xHuman);
}
