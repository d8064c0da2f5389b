/*
 * Ties one player's input, camera, inventory, HUD and player state together. InitialiseForLevel
 * builds the per-level parts and ShutdownForLevel takes them down, while ResetForSpawn restores
 * the values of a single life. Each frame UpdateCamera chooses between the player's own camera and
 * a remote one, and Update handles the controls, the fading effects and the player state. The
 * remote view pointer and its entity GUID are set and cleared together and steer both updates.
 * Vehicle questions go through one table of hooks shared by the controllers, with a fallback
 * answer where a hook is not set.
 */
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_Status.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity_Parts.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_DebugText.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"

f32 GLYNT_ControllerEntity::s_fCameraShakeScale = 1.0f;
bool GLYNT_ControllerEntity::s_bLookAcceleration = true;
bool GLYNT_ControllerEntity::s_bUseBotControls = false;
bool GLYNT_ControllerEntity::s_bBotHuntPlayers = false;
bool GLYNT_ControllerEntity::s_bBotTeleport = false;
s32 GLYNT_ControllerEntity::s_iBotSkill = 5;
bool GLYNT_ControllerEntity::s_bBotsSuppressed = false;
bool GLYNT_ControllerEntity::s_bUsePlayerState = true;

// Makes only the parts that are kept from level to level, the shake system and the line-of-sight
// manager. The inventory and the player state stay null until InitialiseForLevel, which is why the
// methods below test them before use.
GLYNT_ControllerEntity::GLYNT_ControllerEntity()
    : m_pxShakeSystem(std::make_unique<GLYNT_Camera_Shake_System>(GLYNT_GameContext::GetNumberLocalPlayers() == 1)),
      m_pxLOSManager(std::make_unique<GLYNT_Controller_LOSManager>(GetGuid())), m_iPlayerHealth(0),
      m_iSeatKind(SEAT_NONE), m_uVehicle(TEVRA_GUID_UNREGISTERED), m_iPendingSquadCommand(0),
      m_fSquadCommandDelay(0.0f), m_pxRemoteCameraView(nullptr), m_uRemoteCameraEntity(TEVRA_GUID_UNREGISTERED),
      m_bRemoteViewOn(true), m_bPictureInPicturePass(false), m_bBinocularZoom(false), m_bNightVision(false),
      m_bJumpRequest(false), m_bSwimming(false), m_bQuickSelectModifier(false), m_bEnteredVehicle(false),
      m_fBreath(1.0f), m_fTimeWithoutInput(0.0f), m_fPushStrength(0.0f), m_fPushX(0.0f), m_fPushZ(0.0f),
      m_fFlash(0.0f), m_uPlatform(TEVRA_GUID_UNREGISTERED), m_bPlatformValid(false), m_fPlatformReferenceYaw(0.0f),
      m_uSelectedEntity(TEVRA_GUID_UNREGISTERED), m_iHUDPrompt(0), m_uLevelStartFrame(0), m_fBotWanderPhase(0.0f),
      m_uBotRandomBits(0), m_uBotJumpCalls(0), m_uBotProneCalls(0), m_bBotButton5(false), m_afMessageStamps{},
      m_uMedic(TEVRA_GUID_UNREGISTERED), m_fMedicAttachTime(0.0f), m_fLastHealthSoundTime(-1000.0f), m_iTeam(0)
{
    m_xGameCamera.SetOwner(this);
}

// Defaulted here, where the headers included above make the owned parts complete types, as their
// deletion needs.
GLYNT_ControllerEntity::~GLYNT_ControllerEntity() = default;

// The result is used to pick a camera and a settings slot, so an index that is out of range falls
// back to 0 instead of being returned. Without a network, or outside internet play, it is 0 at
// once.
s32 GLYNT_ControllerEntity::GetPlayerIndex() const
{
    if (!Tevra_Network::IsNetworkInitialised() || !IsInternetPlay())
        return 0;
    // The index among this machine's local players, which is also its camera's: the host's players carry the
    // GUIDs 1000 and on, but a joining machine's carry those the host gave them (1001 for the second machine's
    // first player), and its one view is still camera 0.
    const s32 iLocal = GLYNT_GameContext::GetLocalPlayerIndex(GetGuid());
    if (iLocal >= 0)
        return iLocal < static_cast<s32>(TEVRA_MAX_NO_OF_CAMERAS) ? iLocal : 0;
    // Fallback for a GUID that is not in the local player list: its distance from the first
    // player's GUID. With players numbered from 1000, GUID 1002 gives 2, which counts only if
    // there are at least three local players and three cameras; otherwise the result is 0.
    const s32 iIndex = static_cast<s32>(GetGuid()) - static_cast<s32>(TEVRA_GUID_FIRST_PLAYER);
    return iIndex >= 0 && iIndex < static_cast<s32>(GLYNT_GameContext::GetNumberLocalPlayers()) &&
                   iIndex < static_cast<s32>(TEVRA_MAX_NO_OF_CAMERAS)
               ? iIndex
               : 0;
}

// A machine without a network counts as its own server, so GetCameraBlockToIgnore looks up server
// bodies in offline play too.
bool GLYNT_ControllerEntity::RunsServer() const
{
    return !Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer();
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::InitialiseForLevel()
{
    // ShutdownForLevel must have run since the last call, because it is what frees the inventory.
    TEVRA_ASSERT(!m_pxInventory, "Inventory not deleted.");
    m_pxInventory.reset(GLYNT_ControllerInventory::Create(GetGuid()));
    CreateHUD();
    m_xInput.Reset();
    m_fPushStrength = 0.0f;
    m_pxLOSManager->Reset();
    // Collision goes on before ResetForSpawn below, whose camera reset takes the collision body
    // back only when collision is enabled.
    m_xGameCamera.EnableCollision();
    Reset();
    m_xInput.BindControlSettings(GLYNT_GameContext::GetCoreData().GetPlayerSettings(static_cast<u32>(GetPlayerIndex())),
                                 GetPlayerIndex());
    ResetForSpawn();
    m_uLevelStartFrame = GLYNT_Entity_System::GetFrameCounter();
    // Made last, since the state is handed this controller and may ask it for things such as the
    // current weapon, which need the inventory created above.
    if (s_bUsePlayerState)
        CreatePlayerState();
}

void GLYNT_ControllerEntity::CreatePlayerState()
{
    m_pxPlayerState = std::make_unique<GLYNT_PlayerState_Client>(*this);
}

// The player state goes first, while the inventory it can ask about through the controller still
// exists. Freeing the inventory also satisfies the assert in the next InitialiseForLevel. The
// remote view is cleared because its pointer may refer to a view this controller does not own.
void GLYNT_ControllerEntity::ShutdownForLevel()
{
    m_pxPlayerState.reset();
    Release();
    DestroyHUD();
    m_pxInventory.reset();
    m_pxLOSManager->Reset();
    m_xGameCamera.DisableCollision();
    ClearRemoteCamera();
}

// Brings back the values of a fresh life: full health, standing, out of any vehicle, no flash or
// push. The inventory, the HUD and the player state are left alone. m_uHoverCamera is kept as
// well, so if one is still out, Update takes its view again after the ClearRemoteCamera call
// below.
void GLYNT_ControllerEntity::ResetForSpawn()
{
    m_iPlayerHealth = 100;
    m_iSeatKind = SEAT_NONE;
    m_uVehicle = TEVRA_GUID_UNREGISTERED;
    SetPosture(GLYNT_ControllerInput::POSTURE_STANDING);
    m_xInput.Reset();
    m_bQuickSelectModifier = false;
    m_bEnteredVehicle = false;
    m_bBinocularZoom = false;
    m_bNightVision = false;
    m_bJumpRequest = false;
    m_bSwimming = false;
    m_fFlash = 0.0f;
    m_fPushStrength = 0.0f;
    m_fTimeWithoutInput = 0.0f;
    m_fBreath = 1.0f;
    m_pxLOSManager->Reset();
    // The camera starts afresh with the player (and takes its collision body back when it has collision).
    m_xGameCamera.Reset();
    m_xGameCamera.Activate();
    m_uPlatform = TEVRA_GUID_UNREGISTERED;
    m_xPlatformAngles = Tevra_Euler_3();
    m_bPlatformValid = false;
    ClearRemoteCamera();
    m_uSelectedEntity = TEVRA_GUID_UNREGISTERED;
    m_iPendingSquadCommand = 0;
    m_fSquadCommandDelay = 0.0f;
}

// Pairs with RestoreAfterCheckpoint; without that second call the camera stays without collision
// until something else enables it.
void GLYNT_ControllerEntity::ReleaseForCheckpoint()
{
    m_xGameCamera.DisableCollision();
}

void GLYNT_ControllerEntity::RestoreAfterCheckpoint()
{
    m_xGameCamera.EnableCollision();
}

// Clears the pointer and the GUID together, as the view tests expect both or neither.
// m_bRemoteViewOn and m_uHoverCamera are not touched, so a caller that wants those changed does it
// itself.
void GLYNT_ControllerEntity::ClearRemoteCamera()
{
    m_pxRemoteCameraView = nullptr;
    m_uRemoteCameraEntity = TEVRA_GUID_UNREGISTERED;
}

// An unregistered GUID means the hover camera is gone; any other GUID makes it the remote view.
void GLYNT_ControllerEntity::SetHoverCamera(Tevra_Guid uCamera)
{
    if (uCamera == TEVRA_GUID_UNREGISTERED)
    {
        // The view is dropped only if it is the hover camera's own, so a player who is watching
        // another remote camera keeps it.
        if (m_uHoverCamera != TEVRA_GUID_UNREGISTERED && m_uRemoteCameraEntity == m_uHoverCamera)
        {
            ClearRemoteCamera();
            m_bRemoteViewOn = false;
        }
        m_uHoverCamera = TEVRA_GUID_UNREGISTERED;
        return;
    }
    // Remembered even if the view cannot be set yet, since Update uses this GUID to try again on
    // later frames.
    m_uHoverCamera = uCamera;
    m_xHoverCameraView.Init();
    m_xHoverCameraView.m_uTarget = uCamera;
    m_xHoverCameraView.m_iMode = 1;
    // The view lives in this controller, so the pointer stored by the call stays valid as long as
    // the controller does.
    SetRemoteCameraView(&m_xHoverCameraView, uCamera);
    m_bRemoteViewOn = m_pxRemoteCameraView != nullptr;
}

// Stores the pointer without copying the view, so the owner must keep the view alive until it is
// replaced or cleared. A null view, or a camera that cannot be found, also drops the view that was
// set before.
void GLYNT_ControllerEntity::SetRemoteCameraView(const GLYNT_CameraView* pxView, Tevra_Guid uCameraEntity)
{
    // The view is watched through the camera's own body (its client half on a machine that is not the host);
    // without one there is nothing to look through.
    Tevra_ServerEntity_PhysicalObject* pxBody =
        pxView ? Tevra_ServerEntity_PhysicalObject::FindEntity(uCameraEntity) : nullptr;
    // A server body counts only once it has its dynamics block; failing that, the camera's
    // renderable client half is enough.
    const bool bServerBody = pxBody && pxBody->GetDynamicsBlock();
    if (!pxView || (!bServerBody && !GLYNT_Controller_Parts::FindRenderable(uCameraEntity)))
    {
        ClearRemoteCamera();
        return;
    }
    m_pxRemoteCameraView = pxView;
    m_uRemoteCameraEntity = uCameraEntity;
    m_xGameCamera.MarkDirty();
}

// A view that is set but switched off is the picture-in-picture case: the player's own camera
// fills the screen, and the remote one is drawn when m_bPictureInPicturePass is set.
bool GLYNT_ControllerEntity::IsRemoteViewPictureInPicture() const
{
    return m_pxRemoteCameraView && m_uRemoteCameraEntity != TEVRA_GUID_UNREGISTERED && !m_bRemoteViewOn;
}

// A view that is on but not mode one passes neither this test nor the one above; Update deals with
// it by returning early.
bool GLYNT_ControllerEntity::IsRemoteViewFullScreen() const
{
    return m_pxRemoteCameraView && m_uRemoteCameraEntity != TEVRA_GUID_UNREGISTERED &&
           m_pxRemoteCameraView->IsModeOne() && m_bRemoteViewOn;
}

GLYNT_ControllerEntity::PlayerStateProperties GLYNT_ControllerEntity::GetPlayerStateProperties() const
{
    PlayerStateProperties xAllowed;
    // Without a player state the caller gets the default values of PlayerStateProperties.
    if (!m_pxPlayerState)
        return xAllowed;
    GLYNT_PlayerStateProperties xProperties;
    m_pxPlayerState->GetProperties(xProperties);
    xAllowed.bAllowMovement = xProperties.m_bControlsActive;
    xAllowed.bAllowFiring = xProperties.m_bWeaponsActive;
    xAllowed.bAllowItems = xProperties.m_bActionsActive;
    xAllowed.bAllowHUD = xProperties.m_bHUDVisible;
    xAllowed.iViewKind = xProperties.m_iViewMode;
    return xAllowed;
}

// On false both outputs are left untouched. Any nonzero spawn error is reported as a refused
// respawn.
bool GLYNT_ControllerEntity::GetClientPlayerState(s32& riState, bool& rbRespawnRefused) const
{
    if (!m_pxPlayerState)
        return false;
    riState = m_pxPlayerState->GetState();
    rbRespawnRefused = m_pxPlayerState->GetSpawnError() != 0;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// What the player state asks of the controller
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ControllerEntity::IsChatOpen() const
{
    return Tevra_Multiplayer_Comms_System::IsOpen();
}

s32 GLYNT_ControllerEntity::GetCurrentWeaponValue() const
{
    return m_pxInventory ? m_pxInventory->GetCurrentWeaponType() : 0;
}

// The client player's own team wins; m_iTeam answers only while that entity does not exist.
s32 GLYNT_ControllerEntity::GetTeam() const
{
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(GetGuid());
    return pxPlayer ? pxPlayer->GetTeam() : m_iTeam;
}

bool GLYNT_ControllerEntity::HasClientPlayer() const
{
    return Tevra_Entity_System::FindClientEntity(GetGuid()) != nullptr;
}

// A snapshot that comes while there is no inventory is refused with false and not kept for later.
bool GLYNT_ControllerEntity::ReadInventorySnapshot(const u8* pucData, u32 uSize)
{
    return m_pxInventory && m_pxInventory->ReadInventorySnapshot(pucData, uSize);
}

// ---------------------------------------------------------------------------------------------------------------
// First update: the camera
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::UpdateCamera()
{
    // The static Tevra_Camera calls below act on the current camera, so this player's has to be
    // selected first.
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));

    f32 fZoom = m_xGameCamera.GetCurrentZoom();
    // A zoom of 0 is taken as no zoom, which keeps it clear of the assert below.
    if (fZoom == 0.0f)
        fZoom = 1.0f;
    TEVRA_ASSERT(fZoom > 0.0f, "Unexpected zoom value");
    const f32 fWeaponZoom = m_pxInventory ? m_pxInventory->GetCurrentWeaponZoom() : 1.0f;
    // True when the camera is still zoomed further in than the weapon asks, that is, while zooming
    // out. Example: with the camera at 4 and the weapon back at 1 the nudge is applied, and
    // clearing the flag keeps it to once per lowering.
    if (fZoom > fWeaponZoom && m_bBinocularZoom)
    {
        // Lowering the binoculars ends with a small random offset of the view.
        m_bBinocularZoom = false;
        const f32 fR1 = GLYNT_Controller_Parts::Random01();
        const f32 fR2 = GLYNT_Controller_Parts::Random01();
        // With random values from 0 to 1 the pitch moves by -0.15 to 0 and the yaw by -0.01 to
        // 0.01; 0.5 for both gives -0.075 and 0.
        SetAngles(GetPitch() + fR1 * 0.15f - 0.15f, GetYaw() + fR2 * 0.02f - 0.01f);
    }
    // Arms the nudge above for the moment these binoculars are lowered.
    if (m_pxInventory && m_pxInventory->GetCurrentWeaponType() == BINOCULARS && fWeaponZoom > 1.0f)
        m_bBinocularZoom = true;

    Tevra_Entity_Renderable* pxRemote = GLYNT_Controller_Parts::FindRenderable(m_uRemoteCameraEntity);
    if (!m_pxRemoteCameraView || !pxRemote)
    {
        m_xGameCamera.Update();
        return;
    }
    m_xGameCamera.MarkDirty();
    // The remote camera is used when the player has switched to it, and also during the
    // picture-in-picture pass while it is switched off. In other cases the player's own camera is
    // updated at the end.
    if (m_bRemoteViewOn || m_bPictureInPicturePass)
    {
        Tevra_Camera::SetPosition(pxRemote->GetPosition());
        Tevra_Camera::SetOrientation(pxRemote->GetOrientation());
        Tevra_Camera::SetEntityToIgnore(0);
        Tevra_Camera::SetProjectionHorizontal(m_pxRemoteCameraView->m_fFieldOfView, m_pxRemoteCameraView->m_fZoom);
        return;
    }
    m_xGameCamera.Update();
}

// ---------------------------------------------------------------------------------------------------------------
// Before the view is drawn: the level modules the camera stands in, their links and what of them the view holds
// become the camera's visible modules, which the level's renderers draw. A camera outside every module keeps
// what it saw last, and says so on the screen.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::UpdateCameraModule()
{
    const s32 iPlayer = GetPlayerIndex();
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(iPlayer));
    // A negative result means that no module holds the camera's position. The message counts from
    // 1, so player index 0 reads as camera 1.
    if (Tevra_Module_System::IsPointInModule(Tevra_Camera::GetCurrent().m_xPosition, -1) < 0)
        Tevra_DebugText::Print(0, iPlayer + 17, 0xFFFFFFFFu, 0, "Camera %d outside of modules", iPlayer + 1);
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Second update: the controls
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::UpdateRemoteView()
{
    if (!m_pxRemoteCameraView)
        return;
    Tevra_Entity_Renderable* pxPlayer = GLYNT_Controller_Parts::FindRenderable(GetGuid());
    Tevra_Entity_Renderable* pxCamera = GLYNT_Controller_Parts::FindRenderable(m_uRemoteCameraEntity);
    // The view cannot outlive the camera's client half, whose position and orientation
    // UpdateCamera reads.
    if (!pxCamera)
    {
        ClearRemoteCamera();
        return;
    }
    if (pxPlayer)
    {
        // Compares squared distances with one unit of slack. With a range of 20 the limit is 21 *
        // 21 = 441, so a player 20.5 away (420.25) keeps the view and one 22 away (484) loses it.
        // Without a renderable player the distance is not tested.
        const f32 fRange = m_pxRemoteCameraView->GetMaxRange() + 1.0f;
        if ((pxPlayer->GetPosition() - pxCamera->GetPosition()).MagnitudeSquared() > fRange * fRange)
            ClearRemoteCamera();
    }
}

// Runs the remote view first, then targeting, posture and look, then weapons and actions, and
// finally the HUD, the timers and the player state. Two early returns cut this short while a
// remote camera has the screen, so code added near the end does not run on those frames.
void GLYNT_ControllerEntity::Update()
{
    const u32 uMask = GetInputMask(GetPlayerIndex());
    if (GLYNT_Input::WasActionPressed(PAUSE_KEY_SLOT, uMask))
        Tevra_ScreenShot_System::RequestScreenShot();

    // May clear the view, so it comes before the tests of m_pxRemoteCameraView below.
    UpdateRemoteView();
    // The host's word on the hover camera may come before its client half: the view goes to it once it is here.
    if (m_uHoverCamera != TEVRA_GUID_UNREGISTERED && !m_pxRemoteCameraView)
        SetHoverCamera(m_uHoverCamera);
    if (m_pxRemoteCameraView)
    {
        if (m_xInput.WasPressed(GLYNT_ControllerInput::BIND_REMOTE_VIEW))
            m_bRemoteViewOn = !m_bRemoteViewOn;
        if (m_bRemoteViewOn)
        {
            // The use key leaves the view.
            UpdateUseAction();
            // The pointer is tested again because UpdateUseAction may have just cleared the view.
            // For a view that is not mode one the rest of the frame's update is skipped, the HUD
            // and the player state included.
            if (m_pxRemoteCameraView && !m_pxRemoteCameraView->IsModeOne())
                return;
        }
    }

    // The hover camera: launched, or recalled, by the player's server half on the host.
    if ((!m_pxRemoteCameraView || m_pxRemoteCameraView->IsModeOne()) &&
        m_xInput.WasPressed(GLYNT_ControllerInput::BIND_HOVER_CAMERA))
        SendGameMessage(GLYNT_MSG_HOVERCAM_REQUEST, GetGuid(), nullptr, 0);

    if (m_uSelectedEntity != TEVRA_GUID_UNREGISTERED)
        GLYNT_Input::DisableInputMask(uMask);

    m_bQuickSelectModifier = false;
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));

    // No assistance without an inventory, nor for weapon type 10 outside the campaign.
    f32 fAimAssist = m_pxInventory ? m_pxInventory->GetAimAssistFactor() : 0.0f;
    if (m_pxInventory && m_pxInventory->GetCurrentWeaponType() == 10 && !GLYNT_GameContext::GetIsCampaign())
        fAimAssist = 0.0f;
    m_pxLOSManager->Update(fAimAssist, m_iSeatKind != SEAT_NONE);

    LinkInterpolatorToBody();
    UpdatePosture();
    if (GLYNT_Controller_Parts::FindRenderable(GetGuid()))
        GLYNT_Entity_NetworkFPSPlayer::Update(m_xInput.IsMouseLook());

    // Posture and look have been updated by now, but weapons, HUD and player state wait until the
    // view is left. The use key was already handled above for this case.
    if (IsRemoteViewFullScreen())
        return;

    const f32 fGameDelta = Tevra_Timers::GetGameFrameTime();
    if (IsInputDisabled())
    {
        // Time without input adds up only while input is disabled and starts again from 0 on the
        // first frame it is back. Breath is refilled and the selection dropped in the meantime.
        m_fTimeWithoutInput += fGameDelta;
        m_fBreath = 1.0f;
        m_uSelectedEntity = TEVRA_GUID_UNREGISTERED;
    }
    else
    {
        m_fTimeWithoutInput = 0.0f;
        UpdateWeaponInput();
        UpdateUseAction();
        UpdateSquadCommand();
        SendDebugTeleport();
    }

    UpdateHUD();
    // The flash loses 0.1 per second of game time, so a full 1.0 takes ten seconds to fade; the
    // push strength below loses 1 per second. Both are clamped so that the last step cannot take
    // them below 0.
    if (m_fFlash > 0.0f)
        m_fFlash = std::max(0.0f, m_fFlash - fGameDelta * 0.1f);
    if (m_fPushStrength > 0.0f)
        m_fPushStrength = std::max(0.0f, m_fPushStrength - fGameDelta);

    // Stands outside the input test above, so the chat keys are handled even while input is
    // disabled.
    UpdateChatKeys();

    // Forgets a selected entity once its client half is gone, so the GUID does not go on masking
    // the input at the top of Update.
    if (m_uSelectedEntity != TEVRA_GUID_UNREGISTERED && !Tevra_Entity_System::FindClientEntity(m_uSelectedEntity))
        m_uSelectedEntity = TEVRA_GUID_UNREGISTERED;
    // A medic's link lapses 5 s after his last word.
    if (m_uMedic != TEVRA_GUID_UNREGISTERED && Tevra_Timers::GetRealTime() - m_fMedicAttachTime > 5.0f)
        m_uMedic = TEVRA_GUID_UNREGISTERED;
    if (m_pxPlayerState)
        m_pxPlayerState->Update();
}

// ---------------------------------------------------------------------------------------------------------------
// What the camera asks
// ---------------------------------------------------------------------------------------------------------------
f32 GLYNT_ControllerEntity::GetAimDistance() const
{
    return m_pxLOSManager->GetAimDistance();
}

// Returns false and leaves rfZoom as it was when there is no inventory; the caller has to supply
// its own default.
bool GLYNT_ControllerEntity::GetCurrentWeaponZoom(f32& rfZoom) const
{
    if (!m_pxInventory)
        return false;
    rfZoom = m_pxInventory->GetCurrentWeaponZoom();
    return true;
}

namespace
{
// One table for all controllers, in static storage. Each use below tests its pointer first, so the
// methods can be called before SetSeatHooks.
GLYNT_ControllerEntity::SeatHooks s_xSeatHooks;
} // namespace

// Replaces the whole table, so a hook left null in xHooks is removed and not kept from before.
void GLYNT_ControllerEntity::SetSeatHooks(const SeatHooks& xHooks)
{
    s_xSeatHooks = xHooks;
}

// Needs m_uVehicle to be the gun already, since the kind is asked of it. Kind 1 gives mount 2 and
// the minigun; every other kind, and a missing hook, gives mount 1 and the fifty-calibre gun.
void GLYNT_ControllerEntity::TakeTurretWeapon()
{
    const s32 iKind = s_xSeatHooks.pfnGetTurretKind ? s_xSeatHooks.pfnGetTurretKind(m_uVehicle) : 0;
    m_uTurretMount = iKind == 1 ? 2u : 1u;
    if (m_pxInventory)
        m_pxInventory->HoldMountedWeapon(iKind == 1 ? GLYNT_WEAPON_MINIGUN : GLYNT_WEAPON_FIFTYCAL);
}

bool GLYNT_ControllerEntity::IsExitPromptShown() const
{
    return m_iSeatKind != SEAT_NONE && s_xSeatHooks.pfnIsExitPromptShown &&
           s_xSeatHooks.pfnIsExitPromptShown(m_uVehicle);
}

bool GLYNT_ControllerEntity::KeepsPlayersCrouched() const
{
    return m_iSeatKind != SEAT_NONE && s_xSeatHooks.pfnKeepsPlayersCrouched &&
           s_xSeatHooks.pfnKeepsPlayersCrouched(m_uVehicle);
}

// Asks the same hook as KeepsPlayersCrouched, but about the platform under the player, so no seat
// is needed.
bool GLYNT_ControllerEntity::IsOnCrouchingPlatform() const
{
    return m_uPlatform != TEVRA_GUID_UNREGISTERED && s_xSeatHooks.pfnKeepsPlayersCrouched &&
           s_xSeatHooks.pfnKeepsPlayersCrouched(m_uPlatform);
}

// Type 1 is the one boarded like a car; without the hook the answer is false.
bool GLYNT_ControllerEntity::IsHelicopterBoardedAsCar(Tevra_Guid uHelicopter)
{
    return s_xSeatHooks.pfnGetHelicopterType && s_xSeatHooks.pfnGetHelicopterType(uHelicopter) == 1;
}

bool GLYNT_ControllerEntity::GetSeatView(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                                         bool& rbLowSeat) const
{
    // The player's seat in the vehicle; while the seat cannot be had yet, the vehicle's own place.
    Tevra_Entity_Renderable* pxVehicle = GLYNT_Controller_Parts::FindRenderable(m_uVehicle);
    if (m_iSeatKind == SEAT_NONE || !pxVehicle)
        return false;
    // A vehicle that keeps its riders crouched seats them low.
    rbLowSeat = KeepsPlayersCrouched();
    // The last argument selects the seat itself (false) or the gun's base (true, used by
    // GetTurretView). If the hook is missing or has no seat to give, the lines below set both
    // outputs from the vehicle.
    if (s_xSeatHooks.pfnGetSeatTransform &&
        s_xSeatHooks.pfnGetSeatTransform(m_uVehicle, GetGuid(), rxPosition, rxOrientation, false))
        return true;
    rxPosition = pxVehicle->GetPosition();
    rxOrientation = pxVehicle->GetOrientation();
    return true;
}

// Tests only that the vehicle can be found, not m_iSeatKind; on false both outputs are untouched.
bool GLYNT_ControllerEntity::GetSeatVehicle(Tevra_Vector_3& rxPosition, Tevra_Vector_3& rxRight) const
{
    Tevra_Entity_Renderable* pxVehicle = GLYNT_Controller_Parts::FindRenderable(m_uVehicle);
    if (!pxVehicle)
        return false;
    rxPosition = pxVehicle->GetPosition();
    const Tevra_Matrix& rxOrientation = pxVehicle->GetOrientation();
    // Elements 0, 3 and 6 make up the vehicle's x axis; an identity orientation gives (1, 0, 0).
    rxRight = Tevra_Vector_3(rxOrientation.m[0], rxOrientation.m[3], rxOrientation.m[6]);
    return true;
}

// Gives the ID of the body the camera's collision should pass through: the vehicle while seated,
// otherwise the player's own. The result is -1 when there is none, which includes any machine that
// does not run the server.
s32 GLYNT_ControllerEntity::GetCameraBlockToIgnore() const
{
    const Tevra_Guid uIgnore = m_iSeatKind != SEAT_NONE ? m_uVehicle : GetGuid();
    if (!RunsServer())
        return -1;
    if (Tevra_ServerEntity_PhysicalObject* pxObject = Tevra_ServerEntity_PhysicalObject::FindEntity(uIgnore))
        if (Tevra_Dynamic_Object* pxBlock = pxObject->GetDynamicsBlock())
            return pxBlock->GetID();
    return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ControllerEntity::GetTurretView
//   The gunner's place on the gun, turned by the gun's base: a light gun is aimed in its base's frame, so the view
//   turns with the base. The heavy gun (kind 2) is aimed by the view as it stands in the world, so its view is not
//   turned; its aim gives the spring the gun's swing.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ControllerEntity::GetTurretView(s32& riKind, Tevra_Vector_3& rxSeat, Tevra_Matrix& rxSeatOrientation,
                                           Tevra_Vector_3& rxAim) const
{
    if (m_iSeatKind != SEAT_GUN_TURRET || !s_xSeatHooks.pfnGetSeatTransform || !s_xSeatHooks.pfnGetTurretKind)
        return false;
    const s32 iKind = s_xSeatHooks.pfnGetTurretKind(m_uVehicle);
    Tevra_Matrix xSeatOrientation;
    Tevra_Matrix xBaseOrientation;
    Tevra_Vector_3 xBase;
    // The seat call supplies the position and the base call the orientation; the seat's
    // orientation and the base's position are discarded. rxSeat may already be written when this
    // returns false, so a caller must use the outputs only on true.
    if (iKind < 0 || !s_xSeatHooks.pfnGetSeatTransform(m_uVehicle, GetGuid(), rxSeat, xSeatOrientation, false) ||
        !s_xSeatHooks.pfnGetSeatTransform(m_uVehicle, GetGuid(), xBase, xBaseOrientation, true))
        return false;
    riKind = iKind;
    rxSeatOrientation = iKind == 2 ? Tevra_Matrix::Identity : xBaseOrientation;
    // The aim is the view's pitch and yaw, with the third angle fixed at 0.
    rxAim = Tevra_Vector_3(GetViewPitch(), GetViewYaw(), 0.0f);
    return true;
}
