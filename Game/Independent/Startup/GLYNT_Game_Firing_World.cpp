/*
 * Turns each question or request from the firing effects into a fresh lookup, by GUID for actors
 * and humans and by index for local players, and passes it on to the object found. No pointer is
 * kept between calls, so an entity that has gone is simply not found the next time. A failed
 * lookup gives a neutral answer (false, -1, 0, the unregistered GUID or a default vector) or
 * leaves the request without effect, so callers may ask about any GUID. The one piece of state
 * kept here is the tracer count.
 */
#include "Game/Independent/Startup/GLYNT_Game_Firing_World.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_LocalPlayer_Weapon.h"
#include "Game/Independent/Entity/Actor/GLYNT_ClientEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_Status.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Sound/GLYNT_SoundController.h"
#include "Game/Independent/SpecialFX/GLYNT_Beam_Templates.h"
#include "Game/Independent/FiringEffects/GLYNT_FirstPerson_Weapon_Fire_Effect.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/SpecialFX/Tevra_Beam.h"
#include "Independent/SpecialFX/Tevra_Beam_System.h"

namespace
{
// Raised only by CreateTracer and not reset here, so a reader that wants the tracers of one period
// compares two readings.
u32 s_uTracersMade = 0;

// Folds two cases into one null: no local player registered at the index, and a registered player
// that has no HUD.
GLYNT_HUD* FindHUD(u32 uPlayer)
{
    const GLYNT_LocalPlayer_Weapon* pxPlayer = GLYNT_LocalPlayer_Weapon::Get(uPlayer);
    return pxPlayer ? pxPlayer->GetHUD() : nullptr;
}
} // namespace

GLYNT_ClientEntity_Actor* GLYNT_Game_Firing_World::FindActor(Tevra_Guid uActor)
{
    // The cast gives null both when no entity was found and when the GUID belongs to a renderable
    // that is not an actor, so callers need only one test.
    return dynamic_cast<GLYNT_ClientEntity_Actor*>(Tevra_Entity_Renderable::FindEntity(uActor, true));
}

// ---------------------------------------------------------------------------------------------------------------
// The firer
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Game_Firing_World::IsKnownActor(Tevra_Guid uActor) const
{
    return FindActor(uActor) != nullptr;
}

void GLYNT_Game_Firing_World::NotifyAttack(Tevra_Guid uActor, u32 uWeaponType, bool bPrimaryFire, f32 fTime)
{
    if (GLYNT_ClientEntity_Actor* pxActor = FindActor(uActor))
        pxActor->NotifyAttack(static_cast<s32>(uWeaponType), bPrimaryFire, fTime);
}

// The index of the first local player is 0, so callers must compare with -1 and not test the
// result as a truth value.
s32 GLYNT_Game_Firing_World::GetLocalPlayerOf(Tevra_Guid uActor) const
{
    const GLYNT_LocalPlayer_Weapon* pxPlayer = GLYNT_LocalPlayer_Weapon::FindByGuid(uActor);
    return pxPlayer ? pxPlayer->GetPlayerIndex() : -1;
}

bool GLYNT_Game_Firing_World::GetMuzzlePosition(Tevra_Guid uActor, bool bPrimaryFire, Tevra_Vector_3& rxPosition) const
{
    const GLYNT_ClientEntity_Actor* pxActor = FindActor(uActor);
    Tevra_Matrix xOrientation;
    // GetMuzzle also yields an orientation, which is dropped here. Without an actor the test stops
    // before GetMuzzle and rxPosition keeps the caller's value, so the result must be checked
    // before the position is used.
    return pxActor && pxActor->GetMuzzle(bPrimaryFire, rxPosition, xOrientation);
}

// The default vector for an unknown actor cannot be told from a real position; IsKnownActor gives
// the difference.
Tevra_Vector_3 GLYNT_Game_Firing_World::GetActorPosition(Tevra_Guid uActor) const
{
    GLYNT_ClientEntity_Actor* pxActor = FindActor(uActor);
    return pxActor ? pxActor->GetPosition() : Tevra_Vector_3();
}

u32 GLYNT_Game_Firing_World::GetFramesAlive(Tevra_Guid uActor) const
{
    const GLYNT_ClientEntity_Actor* pxActor = FindActor(uActor);
    return pxActor ? pxActor->GetFramesAlive() : 0;
}

// Team 0 is also the answer for an unknown actor, so it does not prove that the actor exists.
s32 GLYNT_Game_Firing_World::GetTeam(Tevra_Guid uActor) const
{
    GLYNT_ClientEntity_Actor* pxActor = FindActor(uActor);
    return pxActor ? pxActor->GetTeam() : 0;
}

void GLYNT_Game_Firing_World::FireWeaponEffect(Tevra_Guid uActor, bool bPrimaryFire, u32 uWeaponType)
{
    GLYNT_ClientEntity_Actor* pxActor = FindActor(uActor);
    // The effects are asked for per fire mode, and an actor may have none for this one; that case
    // and a missing actor both end in the same null test.
    if (GLYNT_Weapon_Fire_Effect* pxEffect = pxActor ? pxActor->GetWeaponFireEffects(bPrimaryFire) : nullptr)
        pxEffect->Fire(static_cast<s32>(uWeaponType), true);
}

void GLYNT_Game_Firing_World::EjectShellCase(Tevra_Guid uActor, u32 uWeaponType)
{
    if (GLYNT_ClientEntity_Actor* pxActor = FindActor(uActor))
        pxActor->EjectShellCase(static_cast<s32>(uWeaponType));
}

void GLYNT_Game_Firing_World::PlayFireSound(Tevra_Guid uActor, s32 iBase, u32 uCount, bool b2D,
                                            const Tevra_Vector_3& xPosition)
{
    GLYNT_ClientEntity_Actor* pxActor = FindActor(uActor);
    // An empty block has no sound to pick from, so a count of 0 stops before the random choice.
    if (!pxActor || uCount == 0)
        return;
    // The 2D sound ignores xPosition; only the 3D one is placed in the world.
    if (b2D)
        pxActor->GetSoundController().PlayRandomSoundFromBlock(iBase, static_cast<s32>(uCount), 1.0f);
    else
        pxActor->GetSoundController().PlayRandomSoundFromBlock3D(iBase, static_cast<s32>(uCount), xPosition, 1.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Local players
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Game_Firing_World::GetNumLocalPlayers() const
{
    // The result is the highest registered index plus one, not the number of players. With players
    // at 0 and 2 it is 3, so that a loop below it still reaches player 2; the empty slot 1 is then
    // handled by the null checks of the other methods.
    u32 uCount = 0;
    for (u32 uPlayer = 0; uPlayer < GLYNT_LocalPlayer_Weapon::MAX_LOCAL_PLAYERS; ++uPlayer)
        if (GLYNT_LocalPlayer_Weapon::Get(uPlayer))
            uCount = uPlayer + 1;
    return uCount;
}

Tevra_Guid GLYNT_Game_Firing_World::GetLocalPlayerHuman(u32 uPlayer) const
{
    const GLYNT_LocalPlayer_Weapon* pxPlayer = GLYNT_LocalPlayer_Weapon::Get(uPlayer);
    // A registered local player without a human counts as having none, although its player GUID
    // may be known.
    return pxPlayer && pxPlayer->GetHuman() ? pxPlayer->GetPlayerGuid() : TEVRA_GUID_UNREGISTERED;
}

bool GLYNT_Game_Firing_World::HasHUDWeapon(u32 uPlayer) const
{
    const GLYNT_LocalPlayer_Weapon* pxPlayer = GLYNT_LocalPlayer_Weapon::Get(uPlayer);
    return pxPlayer && pxPlayer->GetHUDWeapon();
}

void GLYNT_Game_Firing_World::FireFirstPersonEffect(u32 uPlayer, u32 uWeaponType)
{
    if (GLYNT_LocalPlayer_Weapon* pxPlayer = GLYNT_LocalPlayer_Weapon::Get(uPlayer))
        pxPlayer->GetFirstPersonEffect().Fire(static_cast<s32>(uWeaponType), true);
}

void GLYNT_Game_Firing_World::EjectFirstPersonShellCase(u32 uPlayer, u32 uWeaponType)
{
    // The shell case is chosen by the weapon type passed in, not by asking the weapon in view for
    // its type. Both the HUD weapon and the type's properties must be found before anything is
    // ejected.
    const GLYNT_LocalPlayer_Weapon* pxPlayer = GLYNT_LocalPlayer_Weapon::Get(uPlayer);
    GLYNT_HUD_Weapon* pxWeapon = pxPlayer ? pxPlayer->GetHUDWeapon() : nullptr;
    const GLYNT_Weapon_Properties* pxProperties =
        GLYNT_Weapon_Properties::GetProperties(static_cast<GLYNT_Weapon_Type>(uWeaponType));
    if (pxWeapon && pxProperties)
        pxWeapon->EjectShellCase(pxProperties->m_pxModelProperties->m_uShellCaseModel);
}

void GLYNT_Game_Firing_World::SetReticuleFired(u32 uPlayer)
{
    // A player may lack the HUD, or have a HUD that gives no reticule; either way the shot is
    // simply not shown.
    const GLYNT_HUD* pxHUD = FindHUD(uPlayer);
    if (GLYNT_HUD_Reticule* pxReticule = pxHUD ? pxHUD->GetReticule() : nullptr)
        pxReticule->SetFired();
}

void GLYNT_Game_Firing_World::AddMapBlip(u32 uPlayer, const Tevra_Vector_3& xVector)
{
    if (GLYNT_HUD* pxHUD = FindHUD(uPlayer))
        pxHUD->AddMapBlip(xVector);
}

// The controller shows it with the player's camera current (the indicator sits at its view's edge).
void GLYNT_Game_Firing_World::AddHitIndicator(u32 uPlayer, const Tevra_Vector_3& xDirection)
{
    if (GLYNT_LocalPlayer_Weapon* pxPlayer = GLYNT_LocalPlayer_Weapon::Get(uPlayer))
        pxPlayer->GetController().AddHitIndicator(xDirection);
}

void GLYNT_Game_Firing_World::ShakeCamera(u32 uPlayer, f32 fStrength)
{
    // The shake is started with the position of the player's own human, so the caller supplies
    // only the strength.
    if (GLYNT_LocalPlayer_Weapon* pxPlayer = GLYNT_LocalPlayer_Weapon::Get(uPlayer))
        pxPlayer->GetController().StartCameraShake(pxPlayer->GetHumanPosition(), fStrength);
}

void GLYNT_Game_Firing_World::PlayLocalSound(u32 uPlayer, s32 iSoundID)
{
    if (GLYNT_LocalPlayer_Weapon* pxPlayer = GLYNT_LocalPlayer_Weapon::Get(uPlayer))
        pxPlayer->GetController().PlaySound(iSoundID);
}

// ---------------------------------------------------------------------------------------------------------------
// Hit humans and the rules
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Game_Firing_World::FindHuman(Tevra_Guid uHuman, Human& rxHuman) const
{
    // When the GUID is not a client human, rxHuman is left untouched.
    GLYNT_ClientEntity_Human* pxHuman = GLYNT_ClientEntity_Human::FindClientHuman(uHuman);
    if (!pxHuman)
        return false;
    // Starting from a fresh record keeps values of an earlier human out when the caller uses one
    // record for several hits.
    rxHuman = Human();
    rxHuman.xPosition = pxHuman->GetPosition();
    rxHuman.iTeam = pxHuman->GetTeam();
    // A human need not be a player. For the others bHasPlayerState keeps its default, and it must
    // be tested before uPlayerState is used.
    if (const GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uHuman))
    {
        rxHuman.bHasPlayerState = true;
        rxHuman.uPlayerState = static_cast<u32>(pxPlayer->GetProperties().m_iState);
    }
    // This is -1 for a human that no local player on this machine controls.
    rxHuman.iLocalPlayer = GetLocalPlayerOf(uHuman);
    return true;
}

void GLYNT_Game_Firing_World::PlayPainSound(Tevra_Guid uHuman)
{
    if (GLYNT_ClientEntity_Human* pxHuman = GLYNT_ClientEntity_Human::FindClientHuman(uHuman))
        pxHuman->PlayPainSound(false);
}

bool GLYNT_Game_Firing_World::IsSinglePlayerGame() const
{
    return !GLYNT_Core_Data::Get().GetNetworkGame();
}

bool GLYNT_Game_Firing_World::IsFriendlyFireAllowed() const
{
    // The rules are read at each call, so a change of the current rules applies from the next hit.
    return GLYNT_Core_Data::Get().GetCurrentGameRules().m_bFriendlyFire != 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tracers
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Game_Firing_World::GetTracersMade()
{
    return s_uTracersMade;
}

void GLYNT_Game_Firing_World::CreateTracer(u32 uTemplate, const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd,
                                           f32 fFadeRate, Tevra_Guid uHiddenFrom)
{
    // An unknown template makes no beam and leaves the count as it was.
    const Tevra_BeamTemplate* pxTemplate = GLYNT_Beam_Templates::GetTracer(uTemplate);
    if (!pxTemplate)
        return;
    if (Tevra_Beam* pxBeam = Tevra_Beam_System::CreateBeam(xStart, xEnd, *pxTemplate))
    {
        // Only beams really created and hidden from nobody are counted: three beams, one of them
        // hidden from its firer, raise the count by two.
        if (uHiddenFrom == TEVRA_GUID_UNREGISTERED)
            ++s_uTracersMade;
        // Both values are set on this beam alone; the template is constant and shared by later
        // tracers.
        pxBeam->m_fFadeRate = fFadeRate;
        pxBeam->m_uHiddenFromGuid = uHiddenFrom;
    }
}
