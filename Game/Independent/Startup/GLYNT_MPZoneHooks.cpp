#include "Game/Independent/Startup/GLYNT_MPZoneHooks.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPZone.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"

namespace
{
void DescribeZonePlayer(const GLYNT_ServerEntity_Player& rxPlayer, GLYNT_MPZone::Player& rxOut)
{
    rxOut.m_uGuid = rxPlayer.GetGuid();
    s32 iTeam = 0;
    rxOut.m_iTeam = GLYNT_ServerEntity_Player::GetLivePlayerTeam(rxOut.m_uGuid, iTeam) ? iTeam : 0;
    rxPlayer.GetPosition(rxOut.m_xPosition);
    rxOut.m_fHealth = rxPlayer.GetHealth();
    rxOut.m_bInPlay = rxPlayer.IsPlayerInPlay(false);
    rxOut.m_iCarriedItem = rxPlayer.GetPlayerState().GetStateInfo().m_iCarriedItem;
    if (const Tevra_Dynamic_Object* pxBody = rxPlayer.GetDynamicsBlock())
    {
        rxOut.m_bHasBody = true;
        rxOut.m_xWorldBox = pxBody->GetWorldBox();
    }
}

// One walk of the server's physical objects: the players among them that have their state machine.
void ForEachZonePlayer(void (*pfnVisit)(const GLYNT_MPZone::Player& rxPlayer, void* pUser), void* pUser)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIt(&GLYNT_ServerEntity_PhysicalObject::GetList(),
                                                                          true);
         !xIt.Done(); xIt.Next())
    {
        const GLYNT_ServerEntity_Player* pxPlayer = dynamic_cast<const GLYNT_ServerEntity_Player*>(xIt.GetCurrent());
        if (!pxPlayer || !pxPlayer->HasPlayerState())
            continue;
        GLYNT_MPZone::Player xPlayer;
        DescribeZonePlayer(*pxPlayer, xPlayer);
        pfnVisit(xPlayer, pUser);
    }
}

void TakeCarriedItem(Tevra_Guid uPlayer)
{
    GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    if (pxPlayer && pxPlayer->HasPlayerState())
        pxPlayer->GetPlayerState().EndCarriedItem();
}
} // namespace

void GLYNT_MPZoneHooks::Install()
{
    GLYNT_MPZone::Hooks xHooks = GLYNT_MPZone::GetHooks();
    xHooks.pfnForEachPlayer = &ForEachZonePlayer;
    xHooks.pfnTakeCarriedItem = &TakeCarriedItem;
    GLYNT_MPZone::SetHooks(xHooks);
}
