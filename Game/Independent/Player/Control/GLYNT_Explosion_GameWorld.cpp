/*
 * Answers an explosion's questions about the running game and hands its effects to the systems
 * that act on them. Local players are looked up by index through the game context at each call, so
 * no controller pointer is kept between calls, and the class adds no fields to its base. Client
 * player positions come from the network's player list instead. Chained charges, bomb sites and
 * debris are reached through static functions.
 */
#include "Game/Independent/Player/Control/GLYNT_Explosion_GameWorld.h"

#include "Game/Independent/Camera/GLYNT_GameCamera.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Damage/GLYNT_ExplosionType.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Explosion.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_ExplosionDebris.h"
#include "Independent/Network/Tevra_Network.h"

u32 GLYNT_Explosion_GameWorld::GetNumLocalPlayers() const
{
    return GLYNT_GameContext::GetNumberLocalPlayers();
}

bool GLYNT_Explosion_GameWorld::GetLocalPlayerView(u32 uPlayer, LocalPlayerView& rxView)
{
    GLYNT_ControllerEntity* pxController = GLYNT_GameContext::GetLocalPlayer(uPlayer);
    // On false rxView has not been written, so the caller must not read it.
    if (!pxController)
        return false;
    const GLYNT_GameCamera& rxCamera = pxController->GetGameCamera();
    const Tevra_Matrix& rxOrientation = rxCamera.GetOrientationMatrix();
    rxView.m_xCameraPosition = rxCamera.GetPosition();
    rxView.m_xViewAxis = Tevra_Vector_3(rxOrientation.Get(0, 2), rxOrientation.Get(1, 2), rxOrientation.Get(2, 2));
    rxView.m_uBody = pxController->GetGuid();
    rxView.m_pxShakes = pxController->GetCameraShakeSystem();
    const GLYNT_PlayerState_Client* pxState = pxController->GetPlayerState();
    rxView.m_bMayBeFlashed = !pxState || pxState->CanAct();
    return true;
}

void GLYNT_Explosion_GameWorld::SetLocalPlayerFlash(u32 uPlayer, f32 fFlash)
{
    if (GLYNT_ControllerEntity* pxController = GLYNT_GameContext::GetLocalPlayer(uPlayer))
        pxController->SetFlash(fFlash);
}

u32 GLYNT_Explosion_GameWorld::GetClientPlayerPositions(Tevra_Vector_3* pxPositions, u32 uMax) const
{
    if (!pxPositions || !Tevra_Network::IsNetworkInitialised())
        return 0;
    u32 uCount = 0;
    // uCount numbers the entries written, not the players: with uMax 2 and no client entity for
    // player 1, players 0 and 2 fill entries 0 and 1 and the loop ends before player 3.
    for (u32 u = 0; u < Tevra_Network::GetNumberOfPlayers() && uCount < uMax; ++u)
    {
        GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(Tevra_Network::GetPlayerGuid(u));
        if (pxPlayer)
            pxPositions[uCount++] = pxPlayer->GetPosition();
    }
    return uCount;
}

GLYNT_Explosion_GameWorld& GLYNT_Explosion_GameWorld::GetInstance()
{
    static GLYNT_Explosion_GameWorld s_xWorld;
    return s_xWorld;
}

void GLYNT_Explosion_GameWorld::SetOffChainedExplosions(const Tevra_Vector_3& xPosition)
{
    GLYNT_ServerEntity_Explosion::SetOffChained(xPosition);
}

// The bomb sites have their own names for these two values, and OnObjectDamaged passes the record
// on untranslated, so a mismatch has to stop the build.
static_assert(GLYNT_MPBombSite::EXPLOSION_BAZOOKA_SHELL == GLYNT_EXPLOSION_BAZOOKA_SHELL &&
                  GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE == GLYNT_EXPLOSION_SATCHEL_CHARGE,
              "the bomb sites' explosion types");

void GLYNT_Explosion_GameWorld::OnObjectDamaged(Tevra_Guid uObject, const GLYNT_DamageRecord& xRecord)
{
    // No test is made here of whether uObject is a bomb site.
    GLYNT_ServerEntity_MPBombSite::OnExplosionDamage(uObject, xRecord);
}

void GLYNT_Explosion_GameWorld::SpawnFragment(const Tevra_Vector_3& xPosition, f32 fA, f32 fB, f32 fC, f32 fD,
                                              u32 /*uFlags*/)
{
    GLYNT_ClientEntity_ExplosionDebris::Spawn(xPosition, fA, fB, fC, fD);
}
