/*
 * Turns the player's bindings, or a bot's made-up input, into walk, strafe, look, jump and posture
 * values. MakeSituation gathers the controller's state into one structure, and m_xInput interprets
 * the bindings against it. The AsPlayer variants read the same input with bots suppressed and the
 * movement and camera restrictions lifted. Platform tracking runs alongside: SetPlatformEntity
 * records a vehicle's angles and AddAngleOffsets adds its later yaw changes to the view. Several
 * bot decisions depend on call counts or per-call dice, so calling those methods more often
 * changes how bots behave.
 */
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity_Parts.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_NetworkFPSPlayer.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <algorithm>
#include <cmath>

namespace
{
using Tevra_Maths::AnglesOf;
using Tevra_Maths::PI;

// Brings an angle into -PI to PI by whole turns, leaving both ends as they are. A yaw going from
// 3.1 to -3.1 differs by -6.2, which becomes about 0.08: the short way round instead of nearly a
// full turn back.
f32 WrapAngle(f32 fAngle)
{
    while (fAngle > PI)
        fAngle -= 2.0f * PI;
    while (fAngle < -PI)
        fAngle += 2.0f * PI;
    return fAngle;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Movement, look and posture
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ControllerInput::Situation GLYNT_ControllerEntity::MakeSituation(bool bAsPlayer) const
{
    // Built afresh on each call, so it reflects the controller at that moment. m_pxLOSManager must
    // exist by then; the inventory may be missing, which leaves the weapon fields at their
    // defaults.
    GLYNT_ControllerInput::Situation xSituation;
    const PlayerStateProperties xProperties = GetPlayerStateProperties();
    // Reading as the player ignores the state's movement ban and hides the fly and follow cameras,
    // so the input is not withheld while one of those cameras is active.
    xSituation.bMovementAllowed = bAsPlayer || xProperties.bAllowMovement;
    xSituation.bFlyCamera = !bAsPlayer && GLYNT_GameCamera::IsFlyCamOn();
    xSituation.bFollowCamera = !bAsPlayer && GLYNT_GameCamera::GetDebugFollowGuid() != TEVRA_GUID_UNREGISTERED;
    xSituation.bFollowFromBehind = GLYNT_GameCamera::IsDebugFollowBehind();
    if (m_pxInventory)
    {
        xSituation.bWeaponZoomed = m_pxInventory->IsCurrentWeaponZoomed();
        xSituation.iWeaponType = m_pxInventory->GetCurrentWeaponType();
    }
    xSituation.bCampaign = GLYNT_GameContext::GetIsCampaign();
    xSituation.fPushStrength = m_fPushStrength;
    xSituation.fPushX = m_fPushX;
    xSituation.fPushZ = m_fPushZ;
    xSituation.fYaw = GetYaw();
    xSituation.bLookAcceleration = s_bLookAcceleration;
    xSituation.bInTurret = m_iSeatKind == SEAT_GUN_TURRET;
    xSituation.fCameraZoom = m_xGameCamera.GetCurrentZoom();
    xSituation.bBinocularZoom = m_bBinocularZoom;
    xSituation.fLookSpeedScale = m_pxLOSManager->GetLookSpeedScale();
    xSituation.bUnderSea = GLYNT_GlobalParameters::IsSeaEnabled() &&
                           Tevra_Camera::GetCurrent().m_xPosition.y > GLYNT_GlobalParameters::GetSeaHeight();
    xSituation.bSwimming = m_bSwimming;
    xSituation.bSeated = m_iSeatKind != SEAT_NONE;
    xSituation.bConsoleOpen = Tevra_CommandConsole::IsInitialised() && Tevra_CommandConsole::IsDown();
    return xSituation;
}

bool GLYNT_ControllerEntity::IsInputDisabled()
{
    // With no player state attached, health alone decides.
    return m_iPlayerHealth <= 0 || (m_pxPlayerState && !m_pxPlayerState->CanAct());
}

Tevra_PosAndOriInterpolator* GLYNT_ControllerEntity::GetClientInterpolator()
{
    // Looked up by GUID on each call rather than cached, so the result is null whenever the client
    // has no player entity for this controller.
    const GLYNT_ClientEntity_Player* pxActor = GLYNT_ClientEntity_Player::FindEntity(GetGuid());
    return pxActor ? pxActor->GetPositionInterpolator() : nullptr;
}

void GLYNT_ControllerEntity::GetMoveAxes(f32& rfWalk, f32& rfStrafe)
{
    m_xInput.GetMoveAxes(rfWalk, rfStrafe, MakeSituation(false));
    // The bot step runs last and replaces both axes outright, so nothing read from the bindings
    // survives while bot controls are on.
    if (AreBotControlsOn())
        UpdateBotMovement(rfWalk, rfStrafe);
}

void GLYNT_ControllerEntity::GetMoveAxesAsPlayer(f32& rfWalk, f32& rfStrafe)
{
    // The flag is static, so it affects every controller while it is up. It is cleared to false
    // rather than restored, so these AsPlayer calls must follow one another and not nest.
    s_bBotsSuppressed = true;
    m_xInput.GetMoveAxes(rfWalk, rfStrafe, MakeSituation(true));
    s_bBotsSuppressed = false;
}

void GLYNT_ControllerEntity::UpdateBotMovement(f32& rfWalk, f32& rfStrafe)
{
    // Wander: two slow waves with a little noise.
    m_fBotWanderPhase += Tevra_Timers::GetGameFrameTime();
    // Keeps the phase between -240 and 240, so it stays small enough for a short frame time to
    // still register when added.
    if (m_fBotWanderPhase > 240.0f)
        m_fBotWanderPhase = -240.0f;
    const f32 fU1 = GLYNT_Controller_Parts::Random01() * 2.0f - 1.0f;
    const f32 fU2 = GLYNT_Controller_Parts::Random01() * 2.0f - 1.0f;
    // The 0.5 offset biases the bot forwards: the sine's -1 to 1 becomes -0.5 to 1.5, then is
    // clamped to 1, so it walks ahead more than it retreats.
    rfWalk = std::clamp(std::sin(m_fBotWanderPhase + fU1 * 0.24248302f) + 0.5f, -1.0f, 1.0f);
    const f32 fWanderStrafe = std::cos(m_fBotWanderPhase + fU2 * 0.42881647f);
    rfStrafe = fWanderStrafe;

    // The bot's whims change now and then; a skilled bot drops them sooner.
    const u32 uSkill = static_cast<u32>(s_iBotSkill);
    // The chance per call grows with skill: one in 40 at skill 0, one in 30 at skill 10.
    if (Tevra_Random::NextSecondary() % (40 - uSkill) == 0)
    {
        // Above skill 4, whims already held are all dropped at the next hit. At 4 or below this
        // step only adds bits, each on its own roll, so several can be set together.
        if (m_uBotRandomBits && uSkill > 4)
            m_uBotRandomBits = 0;
        else
        {
            if (Tevra_Random::NextSecondary() % (uSkill + 2) == 0)
                m_uBotRandomBits |= 1;
            if (Tevra_Random::NextSecondary() % 6 == 0)
                m_uBotRandomBits |= 2;
            if (Tevra_Random::NextSecondary() % 8 == 0)
                m_uBotRandomBits |= 4;
        }
    }

    // Keep off walls: back away from one right ahead, slow down near one.
    const f32 fAhead = m_pxLOSManager->GetAimDistance();
    // Distance tests apply only when walking forwards, and come before the reversal whim, so a
    // nearby wall takes precedence over bit 4.
    if (rfWalk > 0.0f && fAhead < 1.0f)
    {
        rfWalk = -1.0f;
        rfStrafe = fWanderStrafe;
    }
    else if (rfWalk > 0.0f && fAhead < 3.0f)
    {
        rfWalk *= 0.5f;
        rfStrafe = (rfStrafe + fWanderStrafe) * 0.5f;
    }
    else if (m_uBotRandomBits & 4)
        rfWalk = -rfWalk;
    rfWalk = std::clamp(rfWalk, -1.0f, 1.0f);
    rfStrafe = std::clamp(rfStrafe, -1.0f, 1.0f);
}

bool GLYNT_ControllerEntity::GetButton5()
{
    // A human gets true at once. A bot holds its last answer and rerolls it on about 2 calls in
    // 101, with close to even odds, so the state lasts instead of flickering.
    if (!AreBotControlsOn())
        return true;
    if (Tevra_Random::NextSecondary() % 101 < 2)
        m_bBotButton5 = Tevra_Random::NextSecondary() % 101 < 50;
    return m_bBotButton5;
}

void GLYNT_ControllerEntity::GetLookAxes(f32& rfTurn, f32& rfLookUp)
{
    m_xInput.GetLookAxes(rfTurn, rfLookUp, Tevra_Timers::GetFrameTime(), MakeSituation(false));
}

void GLYNT_ControllerEntity::GetLookAxesAsPlayer(f32& rfTurn, f32& rfLookUp)
{
    s_bBotsSuppressed = true;
    m_xInput.GetLookAxes(rfTurn, rfLookUp, Tevra_Timers::GetFrameTime(), MakeSituation(true));
    s_bBotsSuppressed = false;
}

void GLYNT_ControllerEntity::ConvertLookToAngles(f32& rfDPitch, f32& rfDYaw, f32 fTurn, f32 fLookUp, bool bMouse)
{
    // The command builder does not know the bindings: mouse look is the player's setting.
    m_xInput.ConvertLookToAngles(rfDPitch, rfDYaw, fLookUp, fTurn, bMouse || m_xInput.IsMouseLook(),
                                 Tevra_Timers::GetFrameTime(), MakeSituation(false));
}

void GLYNT_ControllerEntity::GetLookInput(f32& rfPitch, f32& rfYaw)
{
    f32 fTurn = 0.0f;
    f32 fLookUp = 0.0f;
    GetLookAxesAsPlayer(fTurn, fLookUp);
    // Look-up is negated before conversion, so the same stick movement pitches the opposite way
    // from an unnegated pass through ConvertLookToAngles.
    fLookUp = -fLookUp;
    m_xInput.ConvertLookToAngles(rfPitch, rfYaw, fLookUp, fTurn, m_xInput.IsMouseLook(), Tevra_Timers::GetFrameTime(),
                                 MakeSituation(true));
}

void GLYNT_ControllerEntity::GetFlyInputs(f32& rfLookX, f32& rfLookY, f32& rfForward, f32& rfSideways,
                                          f32& rfVertical)
{
    f32 fTurn = 0.0f;
    f32 fLookUp = 0.0f;
    GetLookAxesAsPlayer(fTurn, fLookUp);
    // X receives the look-up axis and Y the turn axis, because they stand for rotation about those
    // axes rather than screen directions.
    rfLookX = fLookUp;
    rfLookY = fTurn;
    GetMoveAxesAsPlayer(rfForward, rfSideways);
    rfVertical = 0.0f;
    // Crouch is tested first, so holding both keys gives -1.
    if (m_xInput.IsHeld(GLYNT_ControllerInput::BIND_CROUCH))
        rfVertical = -1.0f;
    else if (m_xInput.IsHeld(GLYNT_ControllerInput::BIND_JUMP))
        rfVertical = 1.0f;
}

void GLYNT_ControllerEntity::AddAngleOffsets(f32& /*rfDPitch*/, f32& rfDYaw)
{
    Tevra_Entity_Renderable* pxPlatform = GLYNT_Controller_Parts::FindRenderable(m_uPlatform);
    if (!pxPlatform)
        return;
    const Tevra_Euler_3 xAngles = AnglesOf(pxPlatform->GetOrientation());
    // Turn with the vehicle the player stands on.
    if (m_bPlatformValid)
        rfDYaw += WrapAngle(xAngles.y - m_xPlatformAngles.y);
    m_xPlatformAngles = xAngles;
    m_bPlatformValid = true;
}

bool GLYNT_ControllerEntity::GetPlatformYawChange(f32& rfYaw) const
{
    // The view angles already follow the platform (AddAngleOffsets); the camera adds nothing more.
    rfYaw = 0.0f;
    return false;
}

void GLYNT_ControllerEntity::SetPlatformEntity(Tevra_Guid uVehicle)
{
    // The old baseline goes before the new vehicle is looked up. Kept, it would turn a player
    // stepping from a vehicle at yaw 0.5 to one at 2.0 by 1.5. If the lookup finds nothing,
    // AddAngleOffsets sets the baseline once the entity appears.
    m_xPlatformAngles = Tevra_Euler_3();
    m_bPlatformValid = false;
    m_uPlatform = uVehicle;
    m_bEnteredVehicle = false;
    if (Tevra_Entity_Renderable* pxPlatform = GLYNT_Controller_Parts::FindRenderable(uVehicle))
    {
        m_xPlatformAngles = AnglesOf(pxPlatform->GetOrientation());
        m_fPlatformReferenceYaw = m_xPlatformAngles.y;
        m_bPlatformValid = true;
    }
}

bool GLYNT_ControllerEntity::ConsumeJumpRequest()
{
    if (!GetPlayerStateProperties().bAllowMovement)
        return false;
    if (AreBotControlsOn())
        return ++m_uBotJumpCalls % 128 == 0;
    const bool bJump = m_bJumpRequest;
    // Reading the request clears it, so one press gives one jump, and a second caller in the same
    // frame would get false.
    m_bJumpRequest = false;
    return bJump;
}

bool GLYNT_ControllerEntity::IsZoomed()
{
    return m_pxInventory && m_pxInventory->IsCurrentWeaponZoomed();
}

bool GLYNT_ControllerEntity::IsProneKeyHeld()
{
    // Bots report the key held for a single call in 512. When movement is barred the real binding
    // is read instead, even with bot controls on.
    if (AreBotControlsOn() && GetPlayerStateProperties().bAllowMovement)
        return ++m_uBotProneCalls % 512 == 0;
    return m_xInput.IsProneKeyHeld(MakeSituation(false));
}

void GLYNT_ControllerEntity::UpdatePosture()
{
    // One situation serves the whole update, so the posture, platform and lean steps agree on
    // whether the player is seated or swimming.
    const GLYNT_ControllerInput::Situation xSituation = MakeSituation(false);
    const s32 iPosture = GetPosture();
    const s32 iWanted = m_xInput.UpdatePosture(iPosture, Tevra_Timers::GetFrameTime(), xSituation);
    if (iWanted != iPosture)
    {
        // The host's player decides whether there is room to change; without it here, the host checks the
        // command.
        auto* pxServer = dynamic_cast<GLYNT_ServerEntity_NetworkFPSPlayer*>(
            Tevra_Entity_System::FindServerEntity(GetGuid()));
        if (!pxServer || pxServer->CanChangePosture(iWanted))
            SetPosture(iWanted);
    }
    // A player standing on a vehicle that keeps its riders crouched (a black hawk's floor) crouches.
    if (!xSituation.bSeated && !xSituation.bSwimming && IsOnCrouchingPlatform())
        SetPosture(GLYNT_ControllerInput::POSTURE_CROUCHED);
    // Lean comes last and fetches the posture again, so it works from the posture just settled and
    // not the one held at the start.
    m_xInput.UpdateLean(GetPosture(), Tevra_Timers::GetGameFrameTime(), Tevra_Timers::GetFrameTime(), xSituation);
}

void GLYNT_ControllerEntity::SetPush(f32 fStrength, f32 fX, f32 fZ)
{
    // Only stored here; the push reaches the input code through the next MakeSituation and stays
    // in force until another call replaces it.
    m_fPushStrength = fStrength;
    m_fPushX = fX;
    m_fPushZ = fZ;
}
