/*
 * Chooses and builds the player's view once per frame. Update has ChooseView pick one source
 * (developer fly camera, debug follow, third person, on foot, vehicle seat or turret), and the
 * chosen method sets the mode, target, followed point and desired orientation. The base class
 * update then runs on that state, with UpdateFirstPerson and UpdateThirdPerson turning it into a
 * published camera through Apply. Shake is added to the published camera afterwards, and the
 * turret spring is advanced last for the next frame. An owner must be set before the first Update,
 * and the developer switches are static, so all cameras share them.
 */
#include "Game/Independent/Camera/GLYNT_GameCamera.h"

#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Camera/GLYNT_GameCameraOwner.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"

#include <algorithm>
#include <cmath>

namespace
{
using Tevra_Maths::PI;
constexpr f32 QUARTER_TURN = 1.5707963f;
using Tevra_Maths::TWO_PI;
// The fly rates are radians per second at full input: about 117 degrees for pitch and 135 for yaw.
constexpr f32 FLY_PITCH_RATE = 2.0420352f;
constexpr f32 FLY_YAW_RATE = 2.3561945f;
constexpr f32 FLY_SPEED = 10.0f;
// Progress gained per second, so a transition from 0 to 1 takes 1 / 5 = 0.2 s.
constexpr f32 SEAT_TRANSITION_RATE = 5.0f;
constexpr f32 BODY_STEP = 1.0f / 128.0f;

using Tevra_Maths::AnglesOf;
using Tevra_Maths::MatrixOf;

Tevra_Quat QuatOf(const Tevra_Matrix& xMatrix)
{
    Tevra_Quat xQuat;
    xQuat.FromMatrix(xMatrix);
    return xQuat;
}

Tevra_Quat QuatOfAngles(f32 fPitch, f32 fYaw, f32 fRoll)
{
    return QuatOf(MatrixOf(Tevra_Euler_3(fPitch, fYaw, fRoll)));
}
} // namespace

// These switches belong to the class, not to one camera. Reset leaves them alone; only
// ResetDeveloperSwitches puts them all back.
bool GLYNT_GameCamera::s_bFlyCamera = false;
bool GLYNT_GameCamera::s_bMarketingCamera = false;
bool GLYNT_GameCamera::s_bHideHUD = false;
// A non-zero count asks the marketing camera for that many pictures around a full circle. The sign
// gives the direction of travel, and the count is set back to 0 once it has been taken up.
s32 GLYNT_GameCamera::s_iScreenShotCount = 0;
Tevra_Guid GLYNT_GameCamera::s_uDebugFollowGuid = TEVRA_GUID_UNREGISTERED;
bool GLYNT_GameCamera::s_bBehind = false;
bool GLYNT_GameCamera::s_bThirdPersonCamera = false;
bool GLYNT_GameCamera::s_bThirdPersonCameraRotates = true;

// A current zoom of 0 means that no projection has been set yet. It differs from the normal zoom
// of 1, so the first UpdateFieldOfView sends the projection even when nothing is zoomed.
GLYNT_GameCamera::GLYNT_GameCamera()
    : GLYNT_GenericGameCamera(false), m_pxOwner(nullptr), m_bTightDeathView(false), m_fEyeHeight(STANDING_EYE),
      m_fTransitionProgress(0.0f), m_fCurrentZoom(0.0f), m_bRefreshFieldOfView(false),
      m_uViewedGuid(TEVRA_GUID_UNREGISTERED), m_uDeathFocus(TEVRA_GUID_UNREGISTERED),
      m_uMarketingState(MARKETING_CAPTURE), m_fMarketingRadius(1.0f), m_fMarketingPitch(0.0f),
      m_fMarketingYaw(0.0f), m_iShotsLeft(0), m_fSmoothedTurretValue(0.0f), m_fTurretValue(0.0f),
      m_fTimeSinceKick(0.0f), m_fShotStep(0.0f), m_bConsoleTaken(false), m_fSeatFade(SEAT_FADE_START),
      m_bHasRun(false)
{
    m_xTurretSpring.Init(1.0f, 1.0f, 25.0f, 25.0f, 5.0f, 5.0f);
}

// Gives the console back if the camera is destroyed in the middle of a screenshot run.
GLYNT_GameCamera::~GLYNT_GameCamera()
{
    EndMarketingRun();
}

void GLYNT_GameCamera::ResetDeveloperSwitches()
{
    s_bFlyCamera = false;
    s_bMarketingCamera = false;
    s_bHideHUD = false;
    s_iScreenShotCount = 0;
    s_uDebugFollowGuid = TEVRA_GUID_UNREGISTERED;
    s_bBehind = false;
    s_bThirdPersonCamera = false;
    s_bThirdPersonCameraRotates = true;
}

// Binds the camera to its owner once: a null owner or a second call is refused and changes
// nothing. The pointer is kept and used every frame but not deleted here, so the owner has to stay
// alive for as long as the camera is updated.
void GLYNT_GameCamera::SetOwner(GLYNT_GameCameraOwner* pxOwner)
{
    if (!TEVRA_VERIFY(!m_pxOwner && pxOwner, "Invalid call to SetOwner"))
        return;
    m_pxOwner = pxOwner;
    m_uViewedGuid = pxOwner->GetCameraOwnerGuid();
    SetTarget(m_uViewedGuid);
    SetCameraIndex(pxOwner->GetCameraOwnerPlayerIndex());
}

// Returns the per-camera state to a standing, attached view. The owner, the viewed entity and the
// static developer switches are kept.
void GLYNT_GameCamera::Reset()
{
    GLYNT_GenericGameCamera::Reset();
    EndMarketingRun();
    m_fEyeHeight = STANDING_EYE;
    m_fTransitionProgress = 0.0f;
    m_fCurrentZoom = 0.0f;
    m_bTightDeathView = false;
    m_fTurretValue = 0.0f;
    m_fSmoothedTurretValue = 0.0f;
    m_fTimeSinceKick = 0.0f;
    m_xTurretSpring.Reset();
    m_fSeatFade = SEAT_FADE_START;
    m_uMarketingState = MARKETING_CAPTURE;
    m_uDeathFocus = TEVRA_GUID_UNREGISTERED;
    SetFlyAngles(Tevra_Euler_3());
    SetFlyForwardStep(0.0f);
    SetFlyStep(Tevra_Vector_3());
    // Uses the eye height assigned above, so it has to come after that assignment.
    SetAttachOffset(Tevra_Vector_3(0.0f, m_fEyeHeight, 0.0f));
    SetMode(MODE_ATTACHED, true);
    MarkDirty();
}

void GLYNT_GameCamera::CreateDynamicsBlock()
{
    GLYNT_GenericGameCamera::CreateDynamicsBlock();
    // The player's camera is kept out of other bodies too, not only out of the level.
    if (m_pxDynamicsBlock)
        m_pxDynamicsBlock->SetFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC, false);
}

void GLYNT_GameCamera::EnableCollision()
{
    SetCollisionEnabled(true);
    m_fSeatFade = SEAT_FADE_START;
}

void GLYNT_GameCamera::DisableCollision()
{
    SetCollisionEnabled(false);
}

// Records where the view is now, as the start of the slide into a seat. Call it before the seat
// view first moves the camera, or the slide begins from the wrong place.
void GLYNT_GameCamera::BeginSeatTransition()
{
    m_fTransitionProgress = 0.0f;
    m_xTransitionStartPosition = m_xPosition;
    m_xTransitionStartOrientation = m_xDesiredOrientation;
}

bool GLYNT_GameCamera::IsFirstPersonMode() const
{
    return m_uMode == MODE_FLY || m_uMode == MODE_FIRST_PERSON || m_uMode == MODE_ATTACHED;
}

// Zoom 1 is the normal view and 0 means not set yet, so neither counts as zoomed. The tolerance of
// 0.001 absorbs rounding around 1.
bool GLYNT_GameCamera::IsZoomed() const
{
    return std::fabs(m_fCurrentZoom - 1.0f) > 0.001f && m_fCurrentZoom != 0.0f;
}

// The fly camera, the hide switch and the third-person switch hide the HUD outright. A debug
// follow hides it too, except when it looks at the owner's own player from behind.
bool GLYNT_GameCamera::IsHUDHidden() const
{
    if (s_bFlyCamera || s_bHideHUD || s_bThirdPersonCamera)
        return true;
    if (s_uDebugFollowGuid == TEVRA_GUID_UNREGISTERED)
        return false;
    return !(m_pxOwner && m_uTarget == m_pxOwner->GetCameraOwnerGuid() && s_bBehind);
}

// Decides from the client's player state whether the body is shown instead of the player's eyes.
// Without an owner or a known state the answer is no.
bool GLYNT_GameCamera::IsShowingDeathView() const
{
    s32 iState = 0;
    bool bRefused = false;
    if (!m_pxOwner || !m_pxOwner->GetClientPlayerState(iState, bRefused))
        return false;
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    const Tevra_Guid uOwner = m_pxOwner->GetCameraOwnerGuid();
    switch (iState)
    {
    case GLYNT_GameCameraOwner::STATE_DYING:
        return true;
    case GLYNT_GameCameraOwner::STATE_SPAWN_PROTECT:
    case GLYNT_GameCameraOwner::STATE_PLAYING:
        return false;
    // A respawn under way shows no death view. Only outside the campaign, and only when the
    // respawn was refused, is the player treated like a dead one below.
    case GLYNT_GameCameraOwner::STATE_RESPAWNING:
        if (bCampaign || !bRefused)
            return false;
        [[fallthrough]];
    case GLYNT_GameCameraOwner::STATE_STARTING:
    case GLYNT_GameCameraOwner::STATE_SPECTATING:
    case GLYNT_GameCameraOwner::STATE_CALL_MEDIC:
    case GLYNT_GameCameraOwner::STATE_DEAD:
    case GLYNT_GameCameraOwner::STATE_ENDING:
        if (bCampaign)
            return true;
        // Outside the campaign the death view needs another entity to look at, and it gives way as
        // soon as the player is viewing somebody else.
        return m_uDeathFocus != TEVRA_GUID_UNREGISTERED && m_uDeathFocus != uOwner &&
               (m_uViewedGuid == TEVRA_GUID_UNREGISTERED || m_uViewedGuid == uOwner);
    default:
        TEVRA_FAIL("Unhandled player state.");
        return false;
    }
}

// Tells whether the orbit view is due. The rules must allow spectating, and there must be a viewed
// entity, an owner and a known player state.
bool GLYNT_GameCamera::IsSpectating() const
{
    s32 iState = 0;
    bool bRefused = false;
    if (!GLYNT_GameContext::GetCoreData().GetCurrentGameRules().m_bSpectatingAllowed ||
        m_uViewedGuid == TEVRA_GUID_UNREGISTERED || !m_pxOwner || !m_pxOwner->GetClientPlayerState(iState, bRefused))
        return false;
    switch (iState)
    {
    case GLYNT_GameCameraOwner::STATE_STARTING:
    case GLYNT_GameCameraOwner::STATE_SPECTATING:
    case GLYNT_GameCameraOwner::STATE_ENDING:
        return true;
    case GLYNT_GameCameraOwner::STATE_RESPAWNING:
        return !(GLYNT_GameContext::GetIsCampaign() || !bRefused);
    case GLYNT_GameCameraOwner::STATE_SPAWN_PROTECT:
    case GLYNT_GameCameraOwner::STATE_PLAYING:
    case GLYNT_GameCameraOwner::STATE_DYING:
        return false;
    // While dead or calling a medic, the death view has priority and spectating starts only once
    // it no longer applies. In the starting, spectating and ending states above, spectating wins,
    // because the view methods test it first.
    case GLYNT_GameCameraOwner::STATE_CALL_MEDIC:
    case GLYNT_GameCameraOwner::STATE_DEAD:
        return !IsShowingDeathView();
    default:
        TEVRA_FAIL("Unhandled player state.");
        return false;
    }
}

// Chooses whom the normal view looks at. Zero, the unregistered guid or an entity that can't be
// found all fall back to the owner, so the viewed guid is replaced on each call that has an owner.
void GLYNT_GameCamera::SetFollowEntity(Tevra_Guid uGuid)
{
    if (!m_pxOwner)
        return;
    const Tevra_Guid uOwner = m_pxOwner->GetCameraOwnerGuid();
    if (uGuid != 0 && uGuid != TEVRA_GUID_UNREGISTERED && Tevra_Entity_Renderable::FindEntity(uGuid, true))
    {
        if (uGuid != m_uViewedGuid)
        {
            const char16_t* pwcName = Tevra_Network::GetPlayerName(uGuid);
            Tevra_CommandConsole::Printf(u"Following Entity : [%d - %s]", static_cast<s32>(m_uViewedGuid),
                                         pwcName ? pwcName : u"");
        }
        m_uViewedGuid = uGuid;
        return;
    }
    if (uGuid != 0 && uGuid != TEVRA_GUID_UNREGISTERED)
        TEVRA_ASSERT(uGuid == uOwner, "Can't find entity For FollowCam.");
    m_uViewedGuid = uOwner;
}

// Starts a debug follow of an entity, or ends it when given zero or the unregistered guid. An
// entity that can't be found leaves a running follow as it was.
void GLYNT_GameCamera::SetDebugFollow(Tevra_Guid uGuid, bool bBehind)
{
    if (uGuid == 0 || uGuid == TEVRA_GUID_UNREGISTERED)
    {
        // Passing the unregistered guid with an unchanged behind setting prints nothing, so such a
        // call can be repeated without filling the console.
        const bool bQuiet = uGuid == TEVRA_GUID_UNREGISTERED && bBehind == s_bBehind;
        s_uDebugFollowGuid = TEVRA_GUID_UNREGISTERED;
        if (!bQuiet)
            Tevra_CommandConsole::PrintfNarrow("Debug Follow-cam disabled.");
        return;
    }
    if (Tevra_Entity_Renderable::FindEntity(uGuid, true))
    {
        // Ends the old follow first, then switches off the fly and marketing cameras. ChooseView
        // tests the fly camera before the follow, so a fly camera left on would hide the new
        // follow.
        SetDebugFollow(TEVRA_GUID_UNREGISTERED, false);
        s_uDebugFollowGuid = uGuid;
        s_bFlyCamera = false;
        s_bMarketingCamera = false;
        s_bBehind = bBehind;
        return;
    }
    // Repeating the request that is already active stays silent even while its entity can't be
    // found.
    if (uGuid == s_uDebugFollowGuid && bBehind == s_bBehind)
        return;
    Tevra_CommandConsole::PrintfNarrow("Can't find entity For Follow-cam.");
}

void GLYNT_GameCamera::SetFlyCam(bool bFly, bool bMarketing)
{
    // Fly camera and debug follow exclude each other, so setting either fly switch drops the
    // follow.
    s_uDebugFollowGuid = TEVRA_GUID_UNREGISTERED;
    if (s_bBehind)
        Tevra_CommandConsole::PrintfNarrow("Debug Follow-cam disabled.");
    s_bFlyCamera = bFly;
    s_bMarketingCamera = bMarketing;
}

// ---------------------------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_GameCamera::Update()
{
    m_bTightDeathView = false;
    // Marks the frame as having no heavy turret. Only UpdateTurretView overwrites it, and
    // UpdateTurretSpring reads it at the end of the frame to choose between tracking the gun and
    // settling.
    m_fTurretValue = NO_TRANSITION;
    // The fade falls by 2 per second of game time and stops at 0, so it holds still while the game
    // clock does.
    m_fSeatFade = std::max(0.0f, m_fSeatFade - 2.0f * Tevra_Timers::GetGameFrameTime());
    if (!TEVRA_VERIFY(m_pxOwner, "NULL owner"))
        return;
    // The order matters: ChooseView sets the mode and target that the base update works on, and
    // the shake needs the camera which that update has published.
    ChooseView();
    m_iBlockToIgnore = m_pxOwner->GetCameraBlockToIgnore();
    GLYNT_GenericGameCamera::Update();
    ApplyShake();
    UpdateTurretSpring();
    m_bHasRun = true;
}

void GLYNT_GameCamera::ChooseView()
{
    // A screenshot run left before its last shot must not leave the console switched off.
    if (!s_bFlyCamera || !s_bMarketingCamera)
        EndMarketingRun();
    if (s_bFlyCamera)
    {
        UpdateFlyCamera();
        return;
    }
    // Outside the fly camera the marketing state is always set back to capture, so the next
    // marketing run takes its centre from the view of that moment.
    m_uMarketingState = MARKETING_CAPTURE;
    // Zooming suspends the debug follow and brings back the player's own view. UpdateFieldOfView
    // still runs in this branch, so a weapon zoom picked up here takes effect on this test in the
    // next frame.
    if (s_uDebugFollowGuid != TEVRA_GUID_UNREGISTERED && !IsZoomed())
    {
        UpdateFieldOfView();
        SetTarget(s_uDebugFollowGuid);
        if (s_bBehind)
            UpdateBehindCamera();
        else
            UpdateSpectatorOrbit();
        return;
    }

    SetTarget(m_uViewedGuid);
    if (s_bThirdPersonCamera)
        UpdateThirdPersonCamera();
    else if (m_pxOwner->GetPlayerStateViewKind() == GLYNT_GameCameraOwner::VIEW_KIND_FLY)
        UpdateFlyCamera();
    else
    {
        switch (m_pxOwner->GetVehicleState())
        {
        case GLYNT_GameCameraOwner::VEHICLE_NONE:
            UpdateOnFoot();
            break;
        case GLYNT_GameCameraOwner::VEHICLE_HELICOPTER:
        case GLYNT_GameCameraOwner::VEHICLE_OTHER:
            UpdateSeatView();
            break;
        case GLYNT_GameCameraOwner::VEHICLE_GUN_TURRET:
            UpdateTurretView();
            break;
        default:
            TEVRA_FAIL("Unhandled vehicle state");
            break;
        }
    }
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(m_pxOwner->GetCameraOwnerPlayerIndex()));
    UpdateFieldOfView();
}

// Keeps the last followed point when the target can't be found, so the view stays where it was
// instead of jumping.
void GLYNT_GameCamera::FollowedPointFromRenderable()
{
    if (Tevra_Entity_Renderable* pxTarget = Tevra_Entity_Renderable::FindEntity(m_uTarget, true))
        m_xFollowedPoint = pxTarget->GetPosition();
}

// Views a player who is not in a vehicle: the orbit when spectating, the death camera when dead,
// otherwise the eyes. If the owner has no renderable, the previous view stands.
void GLYNT_GameCamera::UpdateOnFoot()
{
    if (IsSpectating())
    {
        SetTarget(m_uViewedGuid);
        UpdateSpectatorOrbit();
        return;
    }
    if (IsShowingDeathView())
    {
        UpdateFollowedPointFromBody();
        UpdateDeathCamera();
        return;
    }
    const Tevra_Guid uOwner = m_pxOwner->GetCameraOwnerGuid();
    Tevra_Entity_Renderable* pxPlayer = Tevra_Entity_Renderable::FindEntity(uOwner, true);
    if (!pxPlayer)
        return;
    // Leaving the spectator or death view has to bring the view back to the owner, or the camera
    // would go on targeting the last entity watched.
    m_uViewedGuid = uOwner;
    SetTarget(uOwner);
    m_xFollowedPoint = pxPlayer->GetPosition();
    SetMode(MODE_FIRST_PERSON, true);

    f32 fEyeTarget = 0.0f;
    switch (m_pxOwner->GetCameraOwnerPosture())
    {
    case GLYNT_GameCameraOwner::POSTURE_STANDING:
        fEyeTarget = STANDING_EYE;
        break;
    case GLYNT_GameCameraOwner::POSTURE_CROUCHED:
        fEyeTarget = CROUCHED_EYE;
        break;
    case GLYNT_GameCameraOwner::POSTURE_PRONE:
        fEyeTarget = PRONE_EYE;
        break;
    default:
        TEVRA_FAIL("Unhandled posture");
        break;
    }
    const f32 fStep = (m_pxOwner->IsSlowEyeChange() ? SLOW_EYE_SPEED : EYE_SPEED) * Tevra_Timers::GetGameFrameTime();
    // The eye moves towards the posture's height at a fixed speed and lands exactly on it once
    // less than one step remains, so it can't overshoot and swing about the target.
    if (std::fabs(fEyeTarget - m_fEyeHeight) <= fStep)
        m_fEyeHeight = fEyeTarget;
    else
        m_fEyeHeight += fEyeTarget > m_fEyeHeight ? fStep : -fStep;

    m_xPosition = m_xFollowedPoint + Tevra_Vector_3(0.0f, m_fEyeHeight, 0.0f);
    f32 fRoll = 0.0f;
    const f32 fLeanSide = m_pxOwner->GetLeanSideways();
    const f32 fLeanDown = m_pxOwner->GetLeanDown();
    if (fLeanSide != 0.0f || fLeanDown != 0.0f)
    {
        // Lean out along last frame's right axis, as far as the level allows; the roll follows how far it got.
        const Tevra_Matrix& xLast = Tevra_Camera::GetCurrent().m_xOrientation;
        // The first column of the matrix is the view's right axis in world space.
        const Tevra_Vector_3 xRight(xLast.m[0], xLast.m[3], xLast.m[6]);
        Tevra_Vector_3 xLeanPoint = m_xPosition + xRight * (fLeanSide * 0.7f);
        xLeanPoint.y -= fLeanDown * 0.7f;
        Tevra_Vector_3 xReached;
        Collide(m_xPosition, xLeanPoint, xReached);
        const f32 fDx = xReached.x - m_xPosition.x;
        const f32 fDz = xReached.z - m_xPosition.z;
        const f32 fSign = fLeanSide > 0.0f ? 1.0f : (fLeanSide < 0.0f ? -1.0f : 0.0f);
        // The first 0.25 units of sideways travel give no roll. With a sideways lean of 1 and a
        // level view nothing blocks, the eye travels 0.7, so the roll is (0.7 - 0.25) * 0.25 =
        // 0.1125 radians. A wall that stops the lean at 0.25 or less leaves the view upright.
        fRoll = fSign * std::max(0.0f, std::sqrt(fDx * fDx + fDz * fDz) - 0.25f) * 0.25f;
        m_xPosition = xReached;
    }
    f32 fYaw = m_pxOwner->GetViewYaw();
    f32 fPlatformYaw = 0.0f;
    if (m_pxOwner->GetPlatformYawChange(fPlatformYaw))
        fYaw += fPlatformYaw;
    m_xDesiredOrientation = QuatOfAngles(m_pxOwner->GetViewPitch(), fYaw, fRoll);
    // The smoothed orientation is kept equal to the wanted one, so a later change to a
    // third-person mode starts from this view and not from an old one.
    m_xSmoothedOrientation = m_xDesiredOrientation;
}

// Views a player in a helicopter or other vehicle. The seat is read before the spectator and death
// tests because both of those views are placed around the followed point it supplies.
void GLYNT_GameCamera::UpdateSeatView()
{
    const Tevra_Guid uOwner = m_pxOwner->GetCameraOwnerGuid();
    m_uViewedGuid = uOwner;
    SetTarget(uOwner);
    Tevra_Vector_3 xSeat;
    Tevra_Matrix xSeatOrientation;
    bool bLowSeat = false;
    const bool bHasSeat = m_pxOwner->GetSeatView(xSeat, xSeatOrientation, bLowSeat);
    if (bHasSeat)
        m_xFollowedPoint = xSeat;
    if (IsSpectating())
    {
        UpdateSpectatorOrbit();
        return;
    }
    if (IsShowingDeathView())
    {
        Tevra_Euler_3 xAngles = AnglesOf(xSeatOrientation);
        // Turns the death view to face back along the seat. UpdateDeathCamera keeps this yaw when
        // it has no focus entity and replaces just the pitch.
        xAngles.y += PI;
        m_xDesiredOrientation = QuatOf(MatrixOf(xAngles));
        UpdateDeathCamera();
        return;
    }
    // Without a seat the camera stays where it was. The fade is restarted and the transition state
    // replaced, so the saved start of an old slide is not carried over.
    if (!bHasSeat)
    {
        m_fSeatFade = SEAT_FADE_START;
        m_fTransitionProgress = NO_TRANSITION;
        return;
    }

    SetMode(MODE_FIRST_PERSON, true);
    m_fEyeHeight = bLowSeat ? CROUCHED_EYE : STANDING_EYE;
    Tevra_Quat xSeatQuat = QuatOf(xSeatOrientation);
    const s32 iState = m_pxOwner->GetVehicleState();
    const f32 fEyeOffset = iState == GLYNT_GameCameraOwner::VEHICLE_HELICOPTER ? -0.8f : m_fEyeHeight;
    // The offset is turned by the seat's orientation, so the eye tilts with the vehicle.
    const Tevra_Vector_3 xEye = xSeat + xSeatOrientation.Transform(Tevra_Vector_3(0.0f, fEyeOffset, 0.0f));

    if (iState == GLYNT_GameCameraOwner::VEHICLE_HELICOPTER && m_fTransitionProgress < 1.0f)
    {
        // A passenger slides from where the view was into the seat over 0.2 s, turning to face out of the nearer
        // side; a stopped game clock ends it at once.
        const f32 fGameDelta = Tevra_Timers::GetGameFrameTime();
        // With the game clock stopped the frame time can't move the slide forward, so it is
        // finished at once.
        if (Tevra_Timers::GetGameTimeScale() == 0.0f)
            m_fTransitionProgress = 1.0f;
        else
            m_fTransitionProgress = std::min(1.0f, m_fTransitionProgress + SEAT_TRANSITION_RATE * fGameDelta);
        const f32 fP = m_fTransitionProgress;
        m_xPosition = xEye * fP + m_xTransitionStartPosition * (1.0f - fP);
        f32 fSide = -1.0f;
        Tevra_Vector_3 xVehicle;
        Tevra_Vector_3 xRight;
        // The side is measured from the camera's current point in the slide. At progress 1 that
        // point is the eye in the seat, so the seat decides the final side. Without a vehicle the
        // left side, -1, is used.
        if (m_pxOwner->GetSeatVehicle(xVehicle, xRight))
            fSide = (m_xPosition - xVehicle).DotProduct(xRight) > 0.0f ? 1.0f : -1.0f;
        Tevra_Quat xTurn;
        xTurn.FromAxisAngle(fSide > 0.0f ? -QUARTER_TURN : QUARTER_TURN, Tevra_Vector_3(0.0f, 1.0f, 0.0f));
        const Tevra_Quat xFacing = xSeatQuat.Multiply(xTurn);
        m_xDesiredOrientation.Slerp(m_xTransitionStartOrientation, xFacing, fP);
        // Hands the quarter turn to the owner as its view yaw. From the next frame the ordinary
        // branch builds the view from those angles, so it carries on from the facing reached here.
        if (m_fTransitionProgress >= 1.0f)
            m_pxOwner->SetViewAngles(0.0f, fSide > 0.0f ? -QUARTER_TURN : QUARTER_TURN);
    }
    else
    {
        m_xPosition = xEye;
        m_xDesiredOrientation =
            xSeatQuat.Multiply(QuatOfAngles(m_pxOwner->GetViewPitch(), m_pxOwner->GetViewYaw(), 0.0f));
    }
    m_xSmoothedOrientation = m_xDesiredOrientation;
}

// Views a player on a gun turret. When no turret view is available, the method leaves the camera
// and the turret value untouched, and UpdateTurretSpring then treats the frame as one without a
// heavy turret.
void GLYNT_GameCamera::UpdateTurretView()
{
    m_uViewedGuid = m_pxOwner->GetCameraOwnerGuid();
    SetTarget(m_uViewedGuid);
    s32 iKind = 0;
    Tevra_Vector_3 xSeat;
    Tevra_Matrix xSeatOrientation;
    Tevra_Vector_3 xAim;
    if (!m_pxOwner->GetTurretView(iKind, xSeat, xSeatOrientation, xAim))
        return;
    if (IsSpectating())
    {
        UpdateSpectatorOrbit();
        return;
    }
    if (IsShowingDeathView())
    {
        UpdateFollowedPointFromBody();
        UpdateDeathCamera();
        return;
    }
    m_xFollowedPoint = xSeat;
    SetMode(MODE_FIRST_PERSON, true);
    m_fEyeHeight = STANDING_EYE;

    f32 fEyeAbove = 1.6f;
    switch (iKind)
    {
    case GLYNT_GameCameraOwner::TURRET_KIND_STANDARD:
        break;
    case GLYNT_GameCameraOwner::TURRET_KIND_LOW:
        fEyeAbove = 0.9f;
        break;
    case GLYNT_GameCameraOwner::TURRET_KIND_HEAVY:
        // The heavy turret's view shakes on its spring when the gun swings hard.
        m_fTurretValue = xAim.y;
        // Changes the seat position and orientation in place, so it must come before the angles
        // and the eye are worked out from them below. The spring was last advanced at the end of
        // the previous frame.
        m_xTurretSpring.Apply(xSeat, xSeatOrientation);
        fEyeAbove = 1.1f;
        break;
    default:
        TEVRA_FAIL("Unhandled turret type");
        break;
    }
    Tevra_Euler_3 xAngles = AnglesOf(xSeatOrientation);
    xAngles.x += m_pxOwner->GetViewPitch();
    xAngles.y += m_pxOwner->GetViewYaw();
    // Unlike the vehicle seat, this offset runs along the world's vertical axis and does not tilt
    // with the turret.
    const Tevra_Vector_3 xEye = xSeat + Tevra_Vector_3(0.0f, -fEyeAbove, 0.0f);
    const Tevra_Quat xWanted = QuatOf(MatrixOf(xAngles));
    if (m_fTransitionProgress < 1.0f)
    {
        // A turret's transition completes in its first frame.
        m_fTransitionProgress = 1.0f;
        m_xPosition = xEye;
        // At a blend of 1 the result is the wanted orientation, so the saved start has no visible
        // effect.
        m_xDesiredOrientation.Slerp(m_xTransitionStartOrientation, xWanted, 1.0f);
    }
    else
    {
        m_xPosition = xEye;
        m_xDesiredOrientation = xWanted;
    }
    m_xSmoothedOrientation = m_xDesiredOrientation;
}

// Compares the heavy turret's aim with a slowly following average and kicks the view when the two
// drift far apart. Frames without a heavy turret clear the average and the timer, so after
// mounting no kick comes for the first 2 seconds.
void GLYNT_GameCamera::UpdateTurretSpring()
{
    const f32 fDelta = Tevra_Timers::GetGameFrameTime();
    if (m_fTurretValue != NO_TRANSITION)
    {
        // The share of the new value is kept between 0.01 and 1. A frame of 0.1 s gives 0.05,
        // while 1/60 s would give 0.0083 and is raised to 0.01.
        const f32 fD = std::clamp(0.5f * fDelta, 0.01f, 1.0f);
        m_fSmoothedTurretValue = (1.0f - fD) * m_fSmoothedTurretValue + fD * m_fTurretValue;
        m_fTimeSinceKick += fDelta;
        const f32 fSwing = m_fTurretValue - m_fSmoothedTurretValue;
        if (m_fTimeSinceKick > 2.0f && std::fabs(fSwing) > 0.235619f)
        {
            // A swing of more than 13.5 degrees kicks the view round the vertical axis for a quarter second.
            GLYNT_Dynamics_Push xPush;
            xPush.m_xAngularPush = Tevra_Vector_3(0.0f, (fSwing + 0.001f) > 0.0f ? QUARTER_TURN : -QUARTER_TURN, 0.0f);
            xPush.m_fDuration = 0.25f;
            m_xTurretSpring.AddPush(xPush);
            // The average jumps to the current aim and the timer restarts. The same swing
            // therefore can't kick again, and kicks stay more than 2 seconds apart.
            m_fSmoothedTurretValue = m_fTurretValue;
            m_fTimeSinceKick = 0.0f;
        }
        const f32 fT = m_fTimeSinceKick;
        // Two parameters grow with the time since the last kick. At 0 s they are 5 and 1, the same
        // as in the idle branch below, and after 2 s they have reached 35 and 3.
        m_xTurretSpring.SetParameters(1.0f, 1.0f, 5.0f, 15.0f * fT + 5.0f, 1.0f, fT + 1.0f);
    }
    else
    {
        m_fSmoothedTurretValue = 0.0f;
        m_fTimeSinceKick = 0.0f;
        m_xTurretSpring.SetParameters(1.0f, 1.0f, 5.0f, 5.0f, 1.0f, 1.0f);
    }
    m_xTurretSpring.Update();
}

// Moves the followed point towards the body bit by bit, which softens sudden movement of the body.
// A missing body leaves the point where it was.
void GLYNT_GameCamera::UpdateFollowedPointFromBody()
{
    Tevra_Entity_Renderable* pxBody = Tevra_Entity_Renderable::FindEntity(m_uTarget, true);
    if (!pxBody)
        return;
    const Tevra_Vector_3& xBody = pxBody->GetPosition();
    // Before the first completed Update the followed point has no meaningful earlier value, so it
    // is placed on the body directly instead of gliding in from elsewhere.
    if (!m_bHasRun)
    {
        m_xFollowedPoint = xBody;
        return;
    }
    // Follow the body in fixed steps so the pull does not depend on the frame rate.
    const f32 fK = m_bTightDeathView ? 0.5f : 0.05f;
    // Each step closes a fixed share of the gap. With a share of 0.05, a frame of 1/64 s runs two
    // steps and leaves 0.95 * 0.95 = 0.9025 of the distance.
    for (f32 fTime = Tevra_Timers::GetFrameTime(); fTime > 0.0f; fTime -= BODY_STEP)
        m_xFollowedPoint = m_xFollowedPoint * (1.0f - fK) + xBody * fK;
}

// Sets up a third-person view of the followed point, which the caller must have updated first.
// With a focus entity the view turns gradually towards it; otherwise it takes a fixed pitch and
// keeps its yaw.
void GLYNT_GameCamera::UpdateDeathCamera()
{
    SetMode(MODE_THIRD_PERSON, true);
    const f32 fZ = m_bTightDeathView ? -1.4f : -4.2f;
    Tevra_Entity_Renderable* pxFocus = nullptr;
    if (!m_bTightDeathView && m_uDeathFocus != TEVRA_GUID_UNREGISTERED && m_uDeathFocus != m_uTarget)
        pxFocus = Tevra_Entity_Renderable::FindEntity(m_uDeathFocus, true);
    SetMinimumDistance(m_bTightDeathView ? 0.1f : 1.0f);
    SetFollowPivotOffset(Tevra_Vector_3(0.0f, -1.2f, 0.0f));
    SetFollowCameraOffset(Tevra_Vector_3(0.0f, 0.0f, fZ));
    if (!pxFocus)
    {
        const f32 fRatio = -1.2f / std::fabs(fZ);
        // The pitch comes from the pivot height over the camera distance: -1.2 / 4.2 = -0.286,
        // whose arcsine is about -0.29 radians or -16.6 degrees. The range test keeps asin from
        // being given a value it has no result for.
        const f32 fPitch = (fRatio < -1.0f || fRatio > 1.0f) ? -QUARTER_TURN : std::asin(fRatio);
        Tevra_Vector_3 xAngles = Tevra_Quat::ToEuler(m_xDesiredOrientation);
        m_xDesiredOrientation = Tevra_Quat::FromEuler(fPitch, xAngles.y, xAngles.z);
        return;
    }
    Tevra_Vector_3 xDirection = pxFocus->GetPosition() - (m_xFollowedPoint + Tevra_Vector_3(0.0f, -1.9f, 0.0f));
    // A focus exactly at the reference point gives no direction to look in, so the orientation
    // stays as it is.
    if (xDirection.Normalise() == 0.0f)
        return;
    Tevra_Matrix xLook;
    xLook.FromDirection(xDirection);
    Tevra_Euler_3 xAngles = AnglesOf(xLook);
    xAngles.x -= 0.3f;
    Tevra_Quat xBlend;
    // Goes a tenth of the way to the focus in each call. UpdateThirdPerson smooths the result once
    // more, so the turn starts softly.
    xBlend.Slerp(m_xDesiredOrientation, QuatOf(MatrixOf(xAngles)), 0.1f);
    m_xDesiredOrientation = xBlend;
}

// Circles the target under the player's look input. The input is scaled by 2 and not by the frame
// time, so it is taken as an amount for this frame.
void GLYNT_GameCamera::UpdateSpectatorOrbit()
{
    SetMode(MODE_ORBIT, true);
    f32 fDx = 0.0f;
    f32 fDy = 0.0f;
    m_pxOwner->GetLookInput(fDx, fDy);
    // Yaw is brought back into the range -PI to PI by one full turn: 3.1 + 2 * 0.05 = 3.2 becomes
    // about -3.083. One correction is enough as long as a single frame adds less than a full turn.
    f32 fYaw = m_xOrbitAngles.y + 2.0f * fDy;
    if (fYaw > PI)
        fYaw -= TWO_PI;
    else if (fYaw < -PI)
        fYaw += TWO_PI;
    // Stopping at 0.9 radians, about 52 degrees, keeps the orbit away from the poles, where yaw
    // would just spin the view.
    const f32 fPitch = std::clamp(m_xOrbitAngles.x + 2.0f * fDx, -0.9f, 0.9f);
    SetMinimumDistance(1.0f);
    SetOrbitAngles(Tevra_Euler_3(fPitch, fYaw, 0.0f));
    SetOrbitPivotOffset(Tevra_Vector_3(0.0f, -1.2f, 0.0f));
    SetOrbitDistance(10.0f);
}

void GLYNT_GameCamera::UpdateBehindCamera()
{
    SetMode(MODE_BEHIND, true);
    Tevra_Vector_3 xTarget(0.0f, -2.0f, -5.5f);
    // Crouched and prone postures bring the camera lower and closer. The posture is the owner's,
    // even when the debug follow targets another entity.
    switch (m_pxOwner->GetCameraOwnerPosture())
    {
    case GLYNT_GameCameraOwner::POSTURE_CROUCHED:
        xTarget = Tevra_Vector_3(0.0f, -1.75f, -2.25f);
        break;
    case GLYNT_GameCameraOwner::POSTURE_PRONE:
        xTarget = Tevra_Vector_3(0.0f, -0.75f, -1.25f);
        break;
    default:
        break;
    }
    // The offset closes this share of its gap per frame: about 0.067 at 1/60 s, and all of it from
    // 0.25 s upwards. The lower limit keeps it moving even when the frame time is close to zero.
    const f32 fE = std::clamp(4.0f * Tevra_Timers::GetFrameTime(), 0.0025f, 1.0f);
    m_xBehindOffset = m_xBehindOffset + (xTarget - m_xBehindOffset) * fE;
    m_xBehindAngleOffset.x -= m_xBehindAngleOffset.x * fE;
    m_xBehindAngleOffset.y -= m_xBehindAngleOffset.y * fE;
    m_xBehindAngleOffset.z -= m_xBehindAngleOffset.z * fE;
}

void GLYNT_GameCamera::UpdateThirdPersonCamera()
{
    SetFollowPivotOffset(Tevra_Vector_3(0.0f, -1.7f, 0.0f));
    SetFollowCameraOffset(Tevra_Vector_3(0.0f, -1.7f, -3.5f));
    SetMode(s_bThirdPersonCameraRotates ? MODE_FOLLOW : MODE_THIRD_PERSON, true);
    FollowedPointFromRenderable();
}

void GLYNT_GameCamera::UpdateFlyCamera()
{
    // The developer cameras run on the real clock, so they keep moving while the game stands still.
    const f32 fDelta = Tevra_Timers::GetFrameTime();
    // On entry the camera takes over the player's yaw and a pitch held to 0.3 radians either way,
    // so flight starts near level. This happens only on the change of mode; afterwards the fly
    // angles are its own.
    if (m_uMode != MODE_FLY)
    {
        SetFlyAngles(Tevra_Euler_3(std::clamp(m_pxOwner->GetViewPitch(), -0.3f, 0.3f), m_pxOwner->GetViewYaw(), 0.0f));
        SetMode(MODE_FLY, true);
    }
    f32 fLookX = 0.0f;
    f32 fLookY = 0.0f;
    f32 fForward = 0.0f;
    f32 fSideways = 0.0f;
    f32 fVertical = 0.0f;
    m_pxOwner->GetFlyInputs(fLookX, fLookY, fForward, fSideways, fVertical);
    if (s_bMarketingCamera)
    {
        UpdateMarketing(fLookX, fLookY, fForward, fDelta);
        return;
    }
    m_uMarketingState = MARKETING_CAPTURE;
    SetFlyAngles(Tevra_Euler_3(m_xFlyAngles.x + FLY_PITCH_RATE * fDelta * fLookX,
                               m_xFlyAngles.y + FLY_YAW_RATE * fDelta * fLookY, 0.0f));
    // Forward travel is passed on separately, which is why the third component of the step below
    // stays 0. At full input a 0.02 s frame moves 10 * 0.02 = 0.2 units.
    SetFlyForwardStep(FLY_SPEED * fDelta * fForward);
    SetFlyStep(Tevra_Vector_3(FLY_SPEED * fDelta * fSideways, FLY_SPEED * fDelta * fVertical, 0.0f));
}

// Runs the marketing camera as a small state machine: capture a centre, orbit it by hand, switch
// the console off, then shoot a ring of pictures. Every state ends in the same placement code at
// the bottom.
void GLYNT_GameCamera::UpdateMarketing(f32 fLookX, f32 fLookY, f32 fForward, f32 fDelta)
{
    switch (m_uMarketingState)
    {
    case MARKETING_CAPTURE:
    {
        const Tevra_Camera::Record& rxRecord = Tevra_Camera::GetCurrent();
        m_xMarketingCentre = rxRecord.m_xPosition;
        m_fMarketingRadius = 1.0f;
        const Tevra_Euler_3 xAngles = AnglesOf(rxRecord.m_xOrientation);
        m_fMarketingPitch = xAngles.x;
        m_fMarketingYaw = xAngles.y;
        m_uMarketingState = MARKETING_ORBIT;
        // A picture count entered before the centre was captured is dropped here; only one set
        // during the orbit starts a run.
        s_iScreenShotCount = 0;
        break;
    }
    case MARKETING_ORBIT:
        // The fly angles hold what this method wrote at the end of the last frame, so they act as
        // the orbit's memory between frames.
        m_fMarketingPitch = std::clamp(m_xFlyAngles.x + FLY_PITCH_RATE * fDelta * fLookX, -1.5707963f, 1.5707963f);
        m_fMarketingYaw = m_xFlyAngles.y + FLY_YAW_RATE * fDelta * fLookY;
        m_fMarketingRadius = std::max(0.0f, m_fMarketingRadius - FLY_SPEED * fDelta * fForward);
        if (s_iScreenShotCount != 0)
        {
            const s32 iCount = s_iScreenShotCount;
            m_iShotsLeft = std::abs(iCount);
            // The pictures share one full turn evenly. A count of -8 gives 8 shots with a step of
            // -45 degrees, and the last one is back at the starting yaw.
            m_fShotStep = TWO_PI / static_cast<f32>(m_iShotsLeft) * (iCount > 0 ? 1.0f : -1.0f);
            s_iScreenShotCount = 0;
            m_uMarketingState = MARKETING_START_SHOTS;
        }
        break;
    case MARKETING_START_SHOTS:
        // Typing must not land in the pictures.
        Tevra_CommandConsole::Enable(false);
        m_bConsoleTaken = true;
        m_uMarketingState = MARKETING_SHOOTING;
        break;
    case MARKETING_SHOOTING:
        // Waits until the previous picture has been taken. Turning earlier would move the camera
        // while that request is still open.
        if (!Tevra_ScreenShot_System::IsScreenShotRequested())
        {
            if (m_iShotsLeft > 0)
            {
                m_fMarketingYaw += m_fShotStep;
                --m_iShotsLeft;
                Tevra_ScreenShot_System::RequestScreenShot();
            }
            else
            {
                // Reached once no shots are left and the last request is done, so the console
                // returns only after the final picture.
                m_uMarketingState = MARKETING_ORBIT;
                EndMarketingRun();
            }
        }
        break;
    default:
        break;
    }
    SetFlyAngles(Tevra_Euler_3(m_fMarketingPitch, m_fMarketingYaw, 0.0f));
    SetFlyForwardStep(0.0f);
    SetFlyStep(Tevra_Vector_3());
    // Circle the centre, looking at it.
    const Tevra_Matrix xTurn = MatrixOf(Tevra_Euler_3(m_fMarketingPitch, m_fMarketingYaw, 0.0f));
    // The third column of the matrix is the forward axis. Stepping back along it by the radius
    // puts the centre straight ahead, and at radius 0 the camera sits on the centre.
    m_xPosition = m_xMarketingCentre - Tevra_Vector_3(xTurn.m[2], xTurn.m[5], xTurn.m[8]) * m_fMarketingRadius;
}

// Ends a screenshot run and returns the console. ChooseView calls it in every frame without the
// marketing camera, so it must do nothing when there is no run to end.
void GLYNT_GameCamera::EndMarketingRun()
{
    // The flag records that this camera switched the console off. Without the test, the call would
    // switch on a console that something else had disabled.
    if (!m_bConsoleTaken)
        return;
    m_bConsoleTaken = false;
    m_iShotsLeft = 0;
    if (m_uMarketingState == MARKETING_START_SHOTS || m_uMarketingState == MARKETING_SHOOTING)
        m_uMarketingState = MARKETING_ORBIT;
    // The destructor also comes through here, possibly when the console is not initialised, so
    // that is checked before it is used.
    if (Tevra_CommandConsole::IsInitialised())
        Tevra_CommandConsole::Enable(true);
}

// Divides the base field of view by the weapon's zoom, so a zoom of 2 halves it. Death and
// spectator views use zoom 1, whatever weapon the owner holds.
void GLYNT_GameCamera::UpdateFieldOfView()
{
    f32 fZoom = 1.0f;
    if (!IsShowingDeathView() && !IsSpectating())
    {
        f32 fWeaponZoom = 1.0f;
        if (m_pxOwner->GetCurrentWeaponZoom(fWeaponZoom))
            fZoom = fWeaponZoom;
    }
    // The projection is sent only when the zoom changes or a refresh was asked for.
    if (fZoom == m_fCurrentZoom && !m_bRefreshFieldOfView)
        return;
    if (!TEVRA_VERIFY(fZoom != 0.0f, "Division by zero"))
        fZoom = 1.0f;
    m_fCurrentZoom = fZoom;
    Tevra_Camera::SetProjectionHorizontal(BASE_FIELD_OF_VIEW / fZoom, 1.0f);
    m_bRefreshFieldOfView = false;
}

// Adds the owner's shake to the camera that has just been published. It relies on the base update
// having run earlier in the same frame.
void GLYNT_GameCamera::ApplyShake()
{
    GLYNT_Camera_Shake_System* pxShake = m_pxOwner->GetCameraShakeSystem();
    if (!pxShake)
        return;
    // Once the owner is dead, just the persistent shakes go on.
    if (!m_pxOwner->IsCameraOwnerAlive())
        pxShake->DropNonPersistent();
    pxShake->Update(Tevra_Timers::GetGameFrameTime(), m_pxOwner->GetAimDistance());
    // The shake system was advanced above in every mode, so shakes run out on time even while a
    // view that doesn't show them is active.
    if (m_uMode != MODE_FIRST_PERSON && m_uMode != MODE_ATTACHED)
        return;
    // Straight into the camera table, after Apply, so the shake never feeds back into the next frame's view.
    const Tevra_Camera::Record& rxRecord = Tevra_Camera::GetCurrent();
    // The position offset is turned by the view's orientation, so a shake to the side follows the
    // way the camera faces.
    const Tevra_Vector_3 xPosition = rxRecord.m_xPosition + rxRecord.m_xOrientation.Transform(pxShake->GetPositionOffset());
    Tevra_Euler_3 xAngles = AnglesOf(rxRecord.m_xOrientation);
    const Tevra_Euler_3& xOffset = pxShake->GetRotationOffset();
    xAngles.x += xOffset.x;
    xAngles.y += xOffset.y;
    xAngles.z += xOffset.z;
    Tevra_Camera::SetPosition(xPosition);
    Tevra_Camera::SetOrientation(MatrixOf(xAngles));
}

// ---------------------------------------------------------------------------------------------------------------
// The two mode updates this camera supplies
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_GameCamera::UpdateFirstPerson()
{
    // An attached camera takes its orientation from the entity and keeps the last one if the
    // entity is gone. The other modes use the desired orientation, and the range test depends on
    // the order of the mode values, so a mode added outside that range would fail here.
    if (m_uMode == MODE_ATTACHED)
    {
        if (Tevra_Entity_Renderable* pxTarget = Tevra_Entity_Renderable::FindEntity(m_uTarget, true))
            m_xOrientation = pxTarget->GetOrientation();
    }
    else if (m_uMode >= MODE_FLY && m_uMode <= MODE_FOLLOW)
        m_xDesiredOrientation.ToMatrix(m_xOrientation);
    else
        TEVRA_FAIL("Unhandled camera type.");
    Apply();
}

// Places the camera behind the followed point and pulls it in where something is in the way. It
// needs the followed point, both offsets and the minimum distance to have been set by the view
// chosen this frame.
void GLYNT_GameCamera::UpdateThirdPerson()
{
    Tevra_Quat xSmoothed;
    // Halves the gap between the smoothed and the desired orientation in each call: a 40 degree
    // turn leaves 20, then 10.
    xSmoothed.Slerp(m_xDesiredOrientation, m_xSmoothedOrientation, 0.5f);
    m_xSmoothedOrientation = xSmoothed;
    m_xSmoothedOrientation.ToMatrix(m_xOrientation);
    // The sideways and forward parts of the pivot turn with the view, but its height stays on the
    // world's vertical axis, so looking up or down does not move the pivot off the body's height.
    const Tevra_Vector_3 xPivot =
        m_xFollowedPoint + m_xOrientation.Transform(Tevra_Vector_3(m_xFollowPivotOffset.x, 0.0f, m_xFollowPivotOffset.z)) +
        Tevra_Vector_3(0.0f, m_xFollowPivotOffset.y, 0.0f);
    const Tevra_Vector_3 xWanted = m_xFollowedPoint + m_xOrientation.Transform(m_xFollowCameraOffset);
    // The sweep starts at the pivot, so an obstacle between the body and the wanted place stops
    // the camera on the body's side of it.
    Collide(xPivot, xWanted, m_xPosition);
    if (m_fMinimumDistance > (xPivot - m_xPosition).Magnitude())
    {
        // Too close to the body: do not draw it this frame.
        m_uHiddenEntity = m_uTarget;
        Apply();
        // The hidden entity has to be set while Apply runs and cleared straight after, or the body
        // would stay hidden in later frames when the camera has room again.
        m_uHiddenEntity = 0;
    }
    else
        Apply();
}
