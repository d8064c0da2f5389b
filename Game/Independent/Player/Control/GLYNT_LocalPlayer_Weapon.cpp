/*
 * Feeds a local player's weapon view and fire effect by asking the controller, the client human
 * and the controlled inventory anew at each call. The human and the inventory may be absent, and
 * then the getters answer with a default, a null or the controller's own value. Instances enter a
 * fixed table by player index when constructed and leave it when destroyed; the static functions
 * work through that table. The fire effect is moved by Update and drawn by Render, and belongs to
 * the instance.
 */
#include "Game/Independent/Player/Control/GLYNT_LocalPlayer_Weapon.h"

#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerInventory.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/FiringEffects/GLYNT_FirstPerson_Weapon_Fire_Effect.h"
#include "Game/Independent/SpecialFX/GLYNT_ShellCase.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
// The table does not own its entries; an empty slot is null, and every loop over it tests for
// that.
GLYNT_LocalPlayer_Weapon* s_apxPlayers[GLYNT_LocalPlayer_Weapon::MAX_LOCAL_PLAYERS] = {};

// These must agree with the state numbers GetClientPlayerState reports, since IsOutOfPlay compares
// against them.
constexpr s32 PLAYER_STATE_SPAWN_PROTECT = 3;
constexpr s32 PLAYER_STATE_PLAYING = 4;
} // namespace

GLYNT_LocalPlayer_Weapon::GLYNT_LocalPlayer_Weapon(GLYNT_ControllerEntity& rxController)
    : m_rxController(rxController)
{
    // The first-person effect sits on the primary slot of the player's actor.
    m_pxFirstPersonEffect = TEVRA_NEW GLYNT_FirstPerson_Weapon_Fire_Effect(this, true);
    const s32 iIndex = rxController.GetPlayerIndex();
    // The range test must come first, as the second test indexes the table. If either fails, the
    // instance still has its effect but m_uSlot stays MAX_LOCAL_PLAYERS, so Get, FindByGuid,
    // UpdateAll and RenderAll do not reach it.
    if (TEVRA_VERIFY(iIndex >= 0 && iIndex < static_cast<s32>(MAX_LOCAL_PLAYERS), "Local player index out of range") &&
        TEVRA_VERIFY(!s_apxPlayers[iIndex], "A local player's weapon is made twice"))
    {
        m_uSlot = static_cast<u32>(iIndex);
        s_apxPlayers[m_uSlot] = this;
    }
}

GLYNT_LocalPlayer_Weapon::~GLYNT_LocalPlayer_Weapon()
{
    // An instance that never registered has slot 4 and fails the first test, so destroying a
    // duplicate leaves the registered one in place.
    if (m_uSlot < MAX_LOCAL_PLAYERS && s_apxPlayers[m_uSlot] == this)
        s_apxPlayers[m_uSlot] = nullptr;
    // Pairs with TEVRA_NEW in the constructor; the instance itself comes from plain new in Create,
    // so the two must not be mixed.
    TEVRA_DELETE(m_pxFirstPersonEffect);
}

// The HUD source holds what the factory makes in a std::unique_ptr, which frees it with plain delete.
GLYNT_HUD_Weapon_Source* GLYNT_LocalPlayer_Weapon::Create(GLYNT_ControllerEntity& rxController)
{
    return new GLYNT_LocalPlayer_Weapon(rxController);
}

GLYNT_HUD* GLYNT_LocalPlayer_Weapon::GetHUD() const
{
    return m_pxHUD ? m_pxHUD : m_rxController.GetHUD();
}

void GLYNT_LocalPlayer_Weapon::UpdateAll()
{
    for (GLYNT_LocalPlayer_Weapon* pxPlayer : s_apxPlayers)
        if (pxPlayer)
            pxPlayer->Update();
}

void GLYNT_LocalPlayer_Weapon::RenderAll()
{
    for (GLYNT_LocalPlayer_Weapon* pxPlayer : s_apxPlayers)
        if (pxPlayer)
            pxPlayer->Render();
}

GLYNT_LocalPlayer_Weapon* GLYNT_LocalPlayer_Weapon::Get(u32 uPlayerIndex)
{
    // The index is unsigned, so a negative one converted on the way in becomes very large and
    // yields null like any other index from 4 up.
    return uPlayerIndex < MAX_LOCAL_PLAYERS ? s_apxPlayers[uPlayerIndex] : nullptr;
}

// Compares with the GUID each controller has now, not one stored at registration, so a changed
// GUID is found at once.
GLYNT_LocalPlayer_Weapon* GLYNT_LocalPlayer_Weapon::FindByGuid(Tevra_Guid uPlayer)
{
    for (GLYNT_LocalPlayer_Weapon* pxPlayer : s_apxPlayers)
        if (pxPlayer && pxPlayer->GetPlayerGuid() == uPlayer)
            return pxPlayer;
    return nullptr;
}

// Looked up by GUID on every call instead of being kept, so a human that comes or goes needs no
// notice here. Callers must test for null.
GLYNT_ClientEntity_Human* GLYNT_LocalPlayer_Weapon::GetHuman() const
{
    return GLYNT_ClientEntity_Human::FindClientHuman(m_rxController.GetGuid());
}

GLYNT_ControlledInventory_System* GLYNT_LocalPlayer_Weapon::GetControlledInventory() const
{
    // The cast gives null both for a missing inventory and for one of another class, so one test
    // covers the two cases.
    auto* pxInventory = dynamic_cast<GLYNT_PlayerInventory*>(m_rxController.GetInventory());
    return pxInventory ? &pxInventory->GetControlled() : nullptr;
}

void GLYNT_LocalPlayer_Weapon::Update()
{
    // Between shots there is nothing to move.
    if (!m_pxFirstPersonEffect->IsIdle())
        m_pxFirstPersonEffect->Update();
}

void GLYNT_LocalPlayer_Weapon::Render()
{
    // Unlike Update, this has no idle test; the effect is asked to render every time.
    m_pxFirstPersonEffect->Render();
}

void GLYNT_LocalPlayer_Weapon::ResetFirstPersonEffect()
{
    m_pxFirstPersonEffect->Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// The fire effect's controller
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_LocalPlayer_Weapon::GetPlayerIndex() const
{
    return m_rxController.GetPlayerIndex();
}

bool GLYNT_LocalPlayer_Weapon::IsFirstPersonView() const
{
    return m_rxController.GetGameCamera().IsFirstPersonMode();
}

GLYNT_HUD_Weapon* GLYNT_LocalPlayer_Weapon::GetHUDWeapon() const
{
    const GLYNT_HUD* pxHUD = GetHUD();
    // Null when there is no HUD, or when the HUD itself returns no weapon view.
    return pxHUD ? pxHUD->GetWeapon() : nullptr;
}

GLYNT_Weapon_Fire_Effect_Owner* GLYNT_LocalPlayer_Weapon::GetDrivenActor() const
{
    // Accepts an entity with the controller's GUID only if it is a client actor; a missing entity
    // or one of another class gives null.
    return dynamic_cast<GLYNT_ClientEntity_Actor*>(Tevra_Entity_Renderable::FindEntity(m_rxController.GetGuid(), true));
}

// ---------------------------------------------------------------------------------------------------------------
// The weapon view's source
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid GLYNT_LocalPlayer_Weapon::GetPlayerGuid() const
{
    return m_rxController.GetGuid();
}

Tevra_Vector_3 GLYNT_LocalPlayer_Weapon::GetHumanPosition() const
{
    GLYNT_ClientEntity_Human* pxHuman = GetHuman();
    return pxHuman ? pxHuman->GetPosition() : Tevra_Vector_3();
}

Tevra_Vector_3 GLYNT_LocalPlayer_Weapon::GetHumanVelocity() const
{
    GLYNT_ClientEntity_Human* pxHuman = GetHuman();
    return pxHuman ? pxHuman->GetVelocity() : Tevra_Vector_3();
}

s32 GLYNT_LocalPlayer_Weapon::GetStance() const
{
    const GLYNT_ClientEntity_Human* pxHuman = GetHuman();
    // The controller's posture stands in while there is no client human, so both must number the
    // postures alike.
    return pxHuman ? pxHuman->GetPosture() : m_rxController.GetPosture();
}

Tevra_Guid GLYNT_LocalPlayer_Weapon::GetVehicleGuid() const
{
    const GLYNT_ClientEntity_Human* pxHuman = GetHuman();
    return pxHuman ? pxHuman->GetVehicleAttachedTo() : TEVRA_GUID_UNREGISTERED;
}

s32 GLYNT_LocalPlayer_Weapon::GetSeatIndex() const
{
    // The value returned is the seat kind itself, with SEAT_NONE turned into -1 for the weapon
    // view.
    return m_rxController.GetSeatKind() == GLYNT_ControllerEntity::SEAT_NONE ? -1 : m_rxController.GetSeatKind();
}

void GLYNT_LocalPlayer_Weapon::DoFootstep(s32 iSide)
{
    // Side 0 passes true and any other value false; without a human the step is dropped.
    if (GLYNT_ClientEntity_Human* pxHuman = GetHuman())
        pxHuman->UpdateFootstep(iSide == 0, false, true);
}

// Out of play while dead, and while the player state is neither spawn protection nor play.
bool GLYNT_LocalPlayer_Weapon::IsOutOfPlay() const
{
    // Death is tested first, so a dead player is out of play whatever his state says.
    if (!m_rxController.IsCameraOwnerAlive())
        return true;
    s32 iState = 0;
    bool bRefused = false;
    // With no state to read, a living player counts as in play. bRefused is filled by the call but
    // not used. Alive in state 4 gives false, alive in state 2 gives true.
    if (!m_rxController.GetClientPlayerState(iState, bRefused))
        return false;
    return iState != PLAYER_STATE_SPAWN_PROTECT && iState != PLAYER_STATE_PLAYING;
}

bool GLYNT_LocalPlayer_Weapon::IsInputHeld() const
{
    return m_rxController.IsInputDisabled();
}

// The movement pair (forward, sideways) and the look pair (turn, up).
void GLYNT_LocalPlayer_Weapon::GetSwayInputs(f32& rfP1, f32& rfP2, f32& rfQ1, f32& rfQ2) const
{
    m_rxController.GetMoveAxes(rfP1, rfP2);
    m_rxController.GetLookAxes(rfQ1, rfQ2);
}

Tevra_Vector_3 GLYNT_LocalPlayer_Weapon::GetShakeOffset() const
{
    const GLYNT_Camera_Shake_System* pxShakes = m_rxController.GetCameraShakeSystem();
    return pxShakes ? pxShakes->GetPositionOffset() : Tevra_Vector_3();
}

GLYNT_Camera_Shake_System* GLYNT_LocalPlayer_Weapon::GetShakeSystem() const
{
    return m_rxController.GetCameraShakeSystem();
}

bool GLYNT_LocalPlayer_Weapon::IsFirstPersonCamera() const
{
    // The same answer as IsFirstPersonView, given to the other interface; a change to one belongs
    // in both.
    return m_rxController.GetGameCamera().IsFirstPersonMode();
}

// Spawn protection and a call for a medic blink the weapon in multiplayer games.
bool GLYNT_LocalPlayer_Weapon::IsBlinking() const
{
    const GLYNT_PlayerState_Client* pxState = m_rxController.GetPlayerState();
    if (!pxState || !GLYNT_ClientHuman_Hooks::IsMultiplayerGame())
        return false;
    GLYNT_PlayerStateProperties xProperties;
    pxState->GetProperties(xProperties);
    return xProperties.m_bProtectedOrCallingMedic;
}

// The aim blend is how far the weapon has come up to the eye.
f32 GLYNT_LocalPlayer_Weapon::GetAimBlend() const
{
    const GLYNT_ControlledInventory_System* pxInventory = GetControlledInventory();
    f32 fProgress = 0.0f;
    if (!pxInventory || !pxInventory->GetCurrentWeaponZoomProgress(fProgress))
        return 0.0f;
    // Holds the blend within 0 to 1: a progress of 1.2 gives 1, -0.1 gives 0 and 0.4 passes
    // unchanged. No inventory or no progress has already given 0.
    return fProgress < 0.0f ? 0.0f : (fProgress > 1.0f ? 1.0f : fProgress);
}

bool GLYNT_LocalPlayer_Weapon::GetWeaponSwitch(f32& rfBlend, bool& rbReverse) const
{
    // Both outputs are set before the early return, so a missing inventory leaves a blend of 0 and
    // no reverse.
    rfBlend = 0.0f;
    rbReverse = false;
    const GLYNT_ControlledInventory_System* pxInventory = GetControlledInventory();
    bool bDrawing = false;
    if (!pxInventory || !pxInventory->GetCurrentWeaponAim(bDrawing, rfBlend))
        return false;
    // Drawing runs the switch forwards; when the weapon is not being drawn, it runs in reverse.
    rbReverse = !bDrawing;
    return true;
}

void GLYNT_LocalPlayer_Weapon::DoAttackOnAnimFlag()
{
    if (GLYNT_ControlledInventory_System* pxInventory = GetControlledInventory())
        pxInventory->GetCurrentWeaponTarget();
}

bool GLYNT_LocalPlayer_Weapon::GetWaterHeight(f32& rfHeight) const
{
    // The height is written even when the sea is disabled, so the caller must go by the return
    // value.
    rfHeight = GLYNT_GlobalParameters::GetSeaHeight();
    return GLYNT_GlobalParameters::IsSeaEnabled();
}

f32 GLYNT_LocalPlayer_Weapon::TestGround(const Tevra_Vector_3& xStart, f32 fLength) const
{
    // Written as a negation so that a NaN length is caught along with zero and negative ones; it
    // also keeps the division below from dividing by zero.
    if (!(fLength > 0.0f))
        return 1.0f;
    Tevra_LOS_Query xQuery;
    // The probe runs from xStart along +y, the direction this method takes as towards the ground.
    xQuery.SetWithDistance(xStart, Tevra_Vector_3(0.0f, 1.0f, 0.0f), GetPlayerGuid(), fLength);
    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
    // The result is the fraction of the probe that is free: with length 2, a hit at 0.5 gives
    // 0.25, while a distance of 2 or more gives 1, the same as no ground in reach.
    return rxResult.m_fDistance >= fLength ? 1.0f : rxResult.m_fDistance / fLength;
}

void GLYNT_LocalPlayer_Weapon::PlaySound(u32 uSoundID, f32 fVolume)
{
    Tevra_Sound_System::PlayOneShotSound(static_cast<s32>(uSoundID), fVolume);
}

// The weapon view's ejected cases fly in the world, where every view sees them.
void GLYNT_LocalPlayer_Weapon::CreateShellCase(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                               const Tevra_Vector_3& xVelocity, Tevra_Guid uPlayer, u32 uKind)
{
    // Eject takes the orientation before the position, the reverse of this method's own order.
    GLYNT_ShellCase::Eject(xOrientation, xPosition, xVelocity, uPlayer, uKind);
}
