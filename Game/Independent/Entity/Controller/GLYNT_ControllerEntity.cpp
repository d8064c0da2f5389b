/*
 * Turns one local player's bindings into movement, look, posture, weapon, use and squad-command
 * requests, and picks what that player's camera looks through. UpdateCamera places the view,
 * UpdateCameraModule finds the level modules it sees, and Update runs the controls. MakeSituation
 * gathers the controller's state (seat, zoom, push, permissions) into one value, which the input
 * object needs to read axes and posture. Weapon input goes straight to the inventory, while
 * changes to the world leave through SendGameMessage. The inventory and player state exist between
 * InitialiseForLevel and ShutdownForLevel, so methods that may run outside that span test them for
 * null.
 */
#include "Game/Independent/Entity/Controller/GLYNT_ControllerEntity.h"
#include "Game/Independent/Entity/Controller/GLYNT_PlayerState_Client.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_Status.h"

#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Controls/GLYNT_ControllerInventory.h"
#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Entity/Controller/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/Entity/Controller/GLYNT_ServerEntity_NetworkFPSPlayer.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_DebugText.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <algorithm>
#include <cmath>

namespace
{
using Tevra_Maths::PI;
// These class values are matched against the client entity's classification in SetAttachedVehicle,
// which decides the kind of seat the player gets.
constexpr u16 CLASS_WHEELED_VEHICLE = 0x8006;
constexpr u16 CLASS_HELICOPTER = 0x8007;
constexpr u16 CLASS_GUN_TURRET = 0x8008;
constexpr u16 CLASS_BOAT = 0x8010;
// Commands run from 1 to 16; 0 means that no command is pending.
constexpr s32 NUM_SQUAD_COMMANDS = 16;
// Commands 14 and 15 are addressed to the human the player is looking at; the others go out under
// the player's own GUID.
constexpr s32 SQUAD_COMMAND_AT_HUMAN_A = 14;
constexpr s32 SQUAD_COMMAND_AT_HUMAN_B = 15;
// Command 6 is the one whose message carries a position as well as the command number.
constexpr s32 SQUAD_COMMAND_POSITION = 6;
constexpr s32 CHAT_MODE_ALL = 0;
constexpr s32 CHAT_MODE_TEAM = 1;
constexpr f32 TEAM_LOOK_RANGE = 250.0f;

// Seconds between choosing a squad command and sending it (the speech plays meanwhile), by command 1..16.
constexpr f32 SQUAD_DELAYS[NUM_SQUAD_COMMANDS + 1] = {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 1.0f, 1.0f, 1.3f,
                                                      0.6f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f};

// Drops the low 8 bits of a 32-bit draw and scales the remaining 24 bits by 2^-24. An f32 holds 24
// bits exactly, so the result runs from 0 up to, but not including, 1.
f32 Random01()
{
    return static_cast<f32>(Tevra_Random::NextSecondary() >> 8) * (1.0f / 16777216.0f);
}

// Brings an angle into -PI..PI by whole turns, so that a difference of two yaws takes the short
// way round. Going from 3.1 to -3.1 gives -6.2, which becomes about 0.083. Both -PI and PI are
// left as they are.
f32 WrapAngle(f32 fAngle)
{
    while (fAngle > PI)
        fAngle -= 2.0f * PI;
    while (fAngle < -PI)
        fAngle += 2.0f * PI;
    return fAngle;
}

using Tevra_Maths::AnglesOf;

// Both 0 and the unregistered GUID count as no entity, so callers may pass a vehicle, platform or
// camera GUID that was not set and just test the result for null.
Tevra_Entity_Renderable* FindRenderable(Tevra_Guid uGuid)
{
    if (uGuid == TEVRA_GUID_UNREGISTERED || uGuid == 0)
        return nullptr;
    return Tevra_Entity_Renderable::FindEntity(uGuid, true);
}
} // namespace

// Multiplies the amplitude of new shakes; below 0.0001 StartCameraShake does nothing.
f32 GLYNT_ControllerEntity::s_fCameraShakeScale = 1.0f;
bool GLYNT_ControllerEntity::s_bLookAcceleration = true;
bool GLYNT_ControllerEntity::s_bUseBotControls = false;
bool GLYNT_ControllerEntity::s_bBotHuntPlayers = false;
bool GLYNT_ControllerEntity::s_bBotTeleport = false;
// UpdateBotMovement uses 40 minus this value as an unsigned modulus, so it must stay below 40.
s32 GLYNT_ControllerEntity::s_iBotSkill = 5;
// Raised for the length of the "AsPlayer" axis reads, so that they deliver the player's own input.
bool GLYNT_ControllerEntity::s_bBotsSuppressed = false;
// When false, no player state is created: GetPlayerStateProperties then returns its defaults and
// health alone decides whether input is disabled.
bool GLYNT_ControllerEntity::s_bUsePlayerState = true;

// Only the parts that live as long as the controller are made here. The inventory, HUD and player
// state belong to a level and are made in InitialiseForLevel. The shake system is told whether
// there is exactly one local player.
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

// Defined here because unique_ptr needs the complete types of what it deletes, and the headers
// included above supply them.
GLYNT_ControllerEntity::~GLYNT_ControllerEntity() = default;

s32 GLYNT_ControllerEntity::GetPlayerIndex() const
{
    // The result serves both as camera index and as player settings slot, so each path returns a
    // value from 0 to below TEVRA_MAX_NO_OF_CAMERAS. Outside internet play it is 0.
    if (!Tevra_Network::IsNetworkInitialised() || !IsInternetPlay())
        return 0;
    // The index among this machine's local players, which is also its camera's: the host's players carry the
    // GUIDs 1000 and on, but a joining machine's carry those the host gave them (1001 for the second machine's
    // first player), and its one view is still camera 0.
    const s32 iLocal = GLYNT_GameContext::GetLocalPlayerIndex(GetGuid());
    if (iLocal >= 0)
        return iLocal < static_cast<s32>(TEVRA_MAX_NO_OF_CAMERAS) ? iLocal : 0;
    // Fallback for a GUID that is not in the local player list. The subtraction is signed, so a
    // GUID below the first player's gives a negative index and ends as 0 instead of wrapping to a
    // huge one. With one local player, GUID 1001 gives index 1, which is out of range and also
    // ends as 0.
    const s32 iIndex = static_cast<s32>(GetGuid()) - static_cast<s32>(TEVRA_GUID_FIRST_PLAYER);
    return iIndex >= 0 && iIndex < static_cast<s32>(GLYNT_GameContext::GetNumberLocalPlayers()) &&
                   iIndex < static_cast<s32>(TEVRA_MAX_NO_OF_CAMERAS)
               ? iIndex
               : 0;
}

bool GLYNT_ControllerEntity::RunsServer() const
{
    // Without a network this machine counts as the server, so single-player code takes the same
    // path as a host.
    return !Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer();
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::InitialiseForLevel()
{
    // Initialising twice without ShutdownForLevel in between trips this assert.
    TEVRA_ASSERT(!m_pxInventory, "Inventory not deleted.");
    m_pxInventory.reset(GLYNT_ControllerInventory::Create(GetGuid()));
    CreateHUD();
    m_xInput.Reset();
    m_fPushStrength = 0.0f;
    m_pxLOSManager->Reset();
    m_xGameCamera.EnableCollision();
    Reset();
    m_xInput.BindControlSettings(GLYNT_GameContext::GetCoreData().GetPlayerSettings(static_cast<u32>(GetPlayerIndex())),
                                 GetPlayerIndex());
    ResetForSpawn();
    // SetAttachedVehicle measures its grace period for vehicles that have not arrived yet from
    // this frame.
    m_uLevelStartFrame = GLYNT_Entity_System::GetFrameCounter();
    // The player state comes last because it calls back into this controller, and by now the
    // inventory, HUD and spawn values are in place.
    if (s_bUsePlayerState)
        CreatePlayerState();
}

void GLYNT_ControllerEntity::CreatePlayerState()
{
    m_pxPlayerState = std::make_unique<GLYNT_PlayerState_Client>(*this);
}

void GLYNT_ControllerEntity::ShutdownForLevel()
{
    // The player state holds a reference to this controller and can ask about the inventory, so it
    // goes before either is torn down.
    m_pxPlayerState.reset();
    Release();
    DestroyHUD();
    m_pxInventory.reset();
    m_pxLOSManager->Reset();
    m_xGameCamera.DisableCollision();
    ClearRemoteCamera();
}

void GLYNT_ControllerEntity::ResetForSpawn()
{
    // Health must be above zero before the next Update, because IsInputDisabled treats zero or
    // less as a player who cannot act.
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
    // With no valid reference angles, the first AddAngleOffsets on a new platform just records
    // them and does not turn the player.
    m_bPlatformValid = false;
    ClearRemoteCamera();
    m_uSelectedEntity = TEVRA_GUID_UNREGISTERED;
    // A command still waiting for its speech to end is dropped, so that it is not sent on behalf
    // of the newly spawned player.
    m_iPendingSquadCommand = 0;
    m_fSquadCommandDelay = 0.0f;
}

void GLYNT_ControllerEntity::ReleaseForCheckpoint()
{
    // Pairs with RestoreAfterCheckpoint. The camera's collision is the one thing given up around a
    // checkpoint here; view, seat and input state stay as they are.
    m_xGameCamera.DisableCollision();
}

void GLYNT_ControllerEntity::RestoreAfterCheckpoint()
{
    m_xGameCamera.EnableCollision();
}

void GLYNT_ControllerEntity::ClearRemoteCamera()
{
    // Pointer and GUID are cleared together, since the view methods test both. m_bRemoteViewOn is
    // left alone, so the player's last choice of full or inset view applies to the next camera
    // too.
    m_pxRemoteCameraView = nullptr;
    m_uRemoteCameraEntity = TEVRA_GUID_UNREGISTERED;
}

void GLYNT_ControllerEntity::SetRemoteCameraView(const GLYNT_CameraView* pxView, Tevra_Guid uCameraEntity)
{
    // The view is watched through the camera's own body; without one there is nothing to look through.
    Tevra_ServerEntity_PhysicalObject* pxBody =
        pxView ? Tevra_ServerEntity_PhysicalObject::FindEntity(uCameraEntity) : nullptr;
    // A null view, an unknown camera or a body without a dynamics block ends the view currently
    // being watched; the old one is not kept.
    if (!pxBody || !pxBody->GetDynamicsBlock())
    {
        ClearRemoteCamera();
        return;
    }
    // The view is borrowed, not owned. UpdateRemoteView drops the pointer once the camera's
    // renderable can no longer be found, which keeps later uses in Update from reading a view
    // whose camera has gone.
    m_pxRemoteCameraView = pxView;
    m_uRemoteCameraEntity = uCameraEntity;
    m_xGameCamera.MarkDirty();
}

bool GLYNT_ControllerEntity::IsRemoteViewPictureInPicture() const
{
    // The inset view is the state in which a remote camera is set but its view has been toggled
    // off with the remote view key.
    return m_pxRemoteCameraView && m_uRemoteCameraEntity != TEVRA_GUID_UNREGISTERED && !m_bRemoteViewOn;
}

bool GLYNT_ControllerEntity::IsRemoteViewFullScreen() const
{
    // Full screen also needs the view to be in mode one. A camera in another mode with its view on
    // answers false both here and in IsRemoteViewPictureInPicture.
    return m_pxRemoteCameraView && m_uRemoteCameraEntity != TEVRA_GUID_UNREGISTERED &&
           m_pxRemoteCameraView->IsModeOne() && m_bRemoteViewOn;
}

GLYNT_ControllerEntity::PlayerStateProperties GLYNT_ControllerEntity::GetPlayerStateProperties() const
{
    PlayerStateProperties xAllowed;
    // Without a player state the struct's own defaults decide what is allowed.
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

bool GLYNT_ControllerEntity::GetClientPlayerState(s32& riState, bool& rbRespawnRefused) const
{
    // On false neither output is written, so the caller must not read them.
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

bool GLYNT_ControllerEntity::HasClientPlayer() const
{
    return Tevra_Entity_System::FindClientEntity(GetGuid()) != nullptr;
}

bool GLYNT_ControllerEntity::ReadInventorySnapshot(const u8* pucData, u32 uSize)
{
    // False also when there is no inventory to read into, so a caller cannot take the snapshot as
    // applied.
    return m_pxInventory && m_pxInventory->ReadInventorySnapshot(pucData, uSize);
}

// ---------------------------------------------------------------------------------------------------------------
// First update: the camera
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::UpdateCamera()
{
    // The current camera is global state. The Tevra_Camera setters used below name no camera, so
    // this player's must be selected first.
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));

    f32 fZoom = m_xGameCamera.GetCurrentZoom();
    // A zoom of 0 stands for no zoom; as 1 it satisfies the assert and compares properly with the
    // weapon's zoom.
    if (fZoom == 0.0f)
        fZoom = 1.0f;
    TEVRA_ASSERT(fZoom > 0.0f, "Unexpected zoom value");
    const f32 fWeaponZoom = m_pxInventory ? m_pxInventory->GetCurrentWeaponZoom() : 1.0f;
    // The flag remembers that binoculars were zoomed in. When they are lowered the weapon's zoom
    // drops first: if it falls from 4 to 1 while the camera is still at 3.5, then 3.5 > 1 marks
    // the moment, and clearing the flag makes it happen once.
    if (fZoom > fWeaponZoom && m_bBinocularZoom)
    {
        // Lowering the binoculars ends with a small random offset of the view.
        m_bBinocularZoom = false;
        // Draws of 0..1 shift the pitch by -0.15 up to 0 and the yaw by -0.01 up to 0.01, so draws
        // of 0.5 and 0.5 give -0.075 and 0.
        const f32 fR1 = Random01();
        const f32 fR2 = Random01();
        SetAngles(GetPitch() + fR1 * 0.15f - 0.15f, GetYaw() + fR2 * 0.02f - 0.01f);
    }
    // Set after the test above, so raising the binoculars cannot set off the lowering offset in
    // the same call.
    if (m_pxInventory && m_pxInventory->GetCurrentWeaponType() == BINOCULARS && fWeaponZoom > 1.0f)
        m_bBinocularZoom = true;

    Tevra_Entity_Renderable* pxRemote = FindRenderable(m_uRemoteCameraEntity);
    // The remote view needs both its settings and a renderable to take the position from. If
    // either is missing, the player's own camera is used.
    if (!m_pxRemoteCameraView || !pxRemote)
    {
        m_xGameCamera.Update();
        return;
    }
    m_xGameCamera.MarkDirty();
    if (m_bRemoteViewOn || m_bPictureInPicturePass)
    {
        Tevra_Camera::SetPosition(pxRemote->GetPosition());
        Tevra_Camera::SetOrientation(pxRemote->GetOrientation());
        Tevra_Camera::SetEntityToIgnore(0);
        Tevra_Camera::SetProjectionHorizontal(m_pxRemoteCameraView->m_fFieldOfView, m_pxRemoteCameraView->m_fZoom);
        return;
    }
    // The remote view is toggled off and this is not the inset pass, so the main picture stays
    // with the player.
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
    // UpdateModuleIndex is given no camera and works on the current one, so the selection has to
    // come before it.
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(iPlayer));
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
    Tevra_Entity_Renderable* pxPlayer = FindRenderable(GetGuid());
    Tevra_Entity_Renderable* pxCamera = FindRenderable(m_uRemoteCameraEntity);
    // Must come before the range test, which reads the view's settings: once the camera entity is
    // gone the pointer is not to be used again.
    if (!pxCamera)
    {
        ClearRemoteCamera();
        return;
    }
    // With no renderable for the player the distance cannot be measured, and the view stays.
    if (pxPlayer)
    {
        // The limit is one unit beyond the camera's own range, so a player standing right at the
        // edge does not lose the view at once. For a range of 20 the view ends beyond 21, tested
        // as 441 on squared lengths.
        const f32 fRange = m_pxRemoteCameraView->GetMaxRange() + 1.0f;
        if ((pxPlayer->GetPosition() - pxCamera->GetPosition()).MagnitudeSquared() > fRange * fRange)
            ClearRemoteCamera();
    }
}

void GLYNT_ControllerEntity::Update()
{
    // The order of the steps below matters: the remote view is settled first, then the
    // line-of-sight results, then posture and the network player, and after those the weapon, use
    // and squad input that read the results. The early returns for a remote view skip what follows
    // them, the timers and the player state update included.
    const u32 uMask = GetInputMask(GetPlayerIndex());
    if (GLYNT_Input::WasActionPressed(PAUSE_KEY_SLOT, uMask))
        Tevra_ScreenShot_System::RequestScreenShot();

    // Runs before the toggle and use keys, so that these do not act on a view that has just been
    // lost.
    UpdateRemoteView();
    if (m_pxRemoteCameraView)
    {
        if (m_xInput.WasPressed(GLYNT_ControllerInput::BIND_REMOTE_VIEW))
            m_bRemoteViewOn = !m_bRemoteViewOn;
        if (m_bRemoteViewOn)
        {
            // The use key leaves the view.
            UpdateUseAction();
            // The pointer is tested again because UpdateUseAction may have just cleared it. A view
            // in mode one goes on to posture and the network player and stops at
            // IsRemoteViewFullScreen further down, so the call above is the one that handles its
            // use key.
            if (m_pxRemoteCameraView && !m_pxRemoteCameraView->IsModeOne())
                return;
        }
    }

    // The player's input mask is switched off frame after frame while an entity is selected. The
    // selection ends when input is disabled or when the entity no longer exists on the client.
    if (m_uSelectedEntity != TEVRA_GUID_UNREGISTERED)
        GLYNT_Input::DisableInputMask(uMask);

    // Cleared here and set again in UpdateWeaponInput, so it holds just for frames in which the
    // modifier is really held on a weapon with modes.
    m_bQuickSelectModifier = false;
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));

    f32 fAimAssist = m_pxInventory ? m_pxInventory->GetAimAssistFactor() : 0.0f;
    // Weapon type 10 gets no aim assist outside the campaign.
    if (m_pxInventory && m_pxInventory->GetCurrentWeaponType() == 10 && !GLYNT_GameContext::GetIsCampaign())
        fAimAssist = 0.0f;
    // The weapon, use and squad steps below read their targets and distances from this manager, so
    // it has to run before them, with this player's camera selected.
    m_pxLOSManager->Update(fAimAssist, m_iSeatKind != SEAT_NONE);

    LinkInterpolatorToBody();
    // Settled before the network player's update, so that the update works with the posture chosen
    // this frame.
    UpdatePosture();
    if (FindRenderable(GetGuid()))
        GLYNT_Entity_NetworkFPSPlayer::Update(m_xInput.IsMouseLook());

    if (IsRemoteViewFullScreen())
        return;

    const f32 fGameDelta = Tevra_Timers::GetGameFrameTime();
    // While input is disabled the weapon, use and squad steps do not run. A squad command's delay
    // therefore stands still and goes on when input returns.
    if (IsInputDisabled())
    {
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
    // The flash fades by 0.1 per second of game time, so a full flash of 1.0 lasts 10 seconds.
    if (m_fFlash > 0.0f)
        m_fFlash = std::max(0.0f, m_fFlash - fGameDelta * 0.1f);
    // The push loses 1.0 per second, so its strength is also the time it lasts: a push of 2.0
    // works for 2 seconds.
    if (m_fPushStrength > 0.0f)
        m_fPushStrength = std::max(0.0f, m_fPushStrength - fGameDelta);

    UpdateChatKeys();

    // Without this, an entity that disappears while selected would keep the player's input
    // switched off.
    if (m_uSelectedEntity != TEVRA_GUID_UNREGISTERED && !Tevra_Entity_System::FindClientEntity(m_uSelectedEntity))
        m_uSelectedEntity = TEVRA_GUID_UNREGISTERED;
    // A medic's link lapses 5 s after his last word.
    if (m_uMedic != TEVRA_GUID_UNREGISTERED && Tevra_Timers::GetRealTime() - m_fMedicAttachTime > 5.0f)
        m_uMedic = TEVRA_GUID_UNREGISTERED;
    if (m_pxPlayerState)
        m_pxPlayerState->Update();
}

// ---------------------------------------------------------------------------------------------------------------
// Movement, look and posture
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ControllerInput::Situation GLYNT_ControllerEntity::MakeSituation(bool bAsPlayer) const
{
    // The input object gets this value instead of reaching into the controller. For reads "as
    // player", movement counts as allowed and the fly and follow cameras as off, so the keys can
    // be read to steer a free camera while the player's body is not allowed to move.
    GLYNT_ControllerInput::Situation xSituation;
    const PlayerStateProperties xProperties = GetPlayerStateProperties();
    xSituation.bMovementAllowed = bAsPlayer || xProperties.bAllowMovement;
    xSituation.bFlyCamera = !bAsPlayer && GLYNT_GameCamera::IsFlyCamOn();
    xSituation.bFollowCamera = !bAsPlayer && GLYNT_GameCamera::GetDebugFollowGuid() != TEVRA_GUID_UNREGISTERED;
    xSituation.bFollowFromBehind = GLYNT_GameCamera::IsDebugFollowBehind();
    // Without an inventory the zoom flag and weapon type keep the struct's defaults.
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
    // World y grows downwards, so a camera y greater than the sea height lies below the surface:
    // with the sea at 0, a camera at y = 2 is under water.
    xSituation.bUnderSea = GLYNT_GlobalParameters::IsSeaEnabled() &&
                           Tevra_Camera::GetCurrent().m_xPosition.y > GLYNT_GlobalParameters::GetSeaHeight();
    xSituation.bSwimming = m_bSwimming;
    xSituation.bSeated = m_iSeatKind != SEAT_NONE;
    xSituation.bConsoleOpen = Tevra_CommandConsole::IsInitialised() && Tevra_CommandConsole::IsDown();
    return xSituation;
}

bool GLYNT_ControllerEntity::IsInputDisabled()
{
    // Dead players cannot act. The player state can forbid acting as well, but when there is none
    // health decides alone.
    return m_iPlayerHealth <= 0 || (m_pxPlayerState && !m_pxPlayerState->CanAct());
}

Tevra_PosAndOriInterpolator* GLYNT_ControllerEntity::GetClientInterpolator()
{
    const GLYNT_ClientEntity_Player* pxActor = GLYNT_ClientEntity_Player::FindEntity(GetGuid());
    return pxActor ? pxActor->GetPositionInterpolator() : nullptr;
}

void GLYNT_ControllerEntity::GetMoveAxes(f32& rfWalk, f32& rfStrafe)
{
    m_xInput.GetMoveAxes(rfWalk, rfStrafe, MakeSituation(false));
    // For a bot, both axes just read are overwritten with its own.
    if (AreBotControlsOn())
        UpdateBotMovement(rfWalk, rfStrafe);
}

void GLYNT_ControllerEntity::GetMoveAxesAsPlayer(f32& rfWalk, f32& rfStrafe)
{
    // The flag goes back to false, not to its earlier value, so the "AsPlayer" reads must not be
    // nested. GetFlyInputs calls them one after the other for that reason.
    s_bBotsSuppressed = true;
    m_xInput.GetMoveAxes(rfWalk, rfStrafe, MakeSituation(true));
    s_bBotsSuppressed = false;
}

void GLYNT_ControllerEntity::UpdateBotMovement(f32& rfWalk, f32& rfStrafe)
{
    // Wander: two slow waves with a little noise.
    m_fBotWanderPhase += Tevra_Timers::GetGameFrameTime();
    // The phase runs from -240 to 240 in seconds of game time, which keeps the f32 small enough
    // for a frame's time to add up precisely.
    if (m_fBotWanderPhase > 240.0f)
        m_fBotWanderPhase = -240.0f;
    // Both draws are stretched from 0..1 to -1..1, which moves the waves by up to about a quarter
    // and two fifths of a radian.
    const f32 fU1 = Random01() * 2.0f - 1.0f;
    const f32 fU2 = Random01() * 2.0f - 1.0f;
    // The added 0.5 makes the bot favour going forward. The sine lies above -0.5 for 240 of its
    // 360 degrees, so leaving the noise aside the bot walks forward two thirds of the time and
    // backs away at no more than half speed.
    rfWalk = std::clamp(std::sin(m_fBotWanderPhase + fU1 * 0.24248302f) + 0.5f, -1.0f, 1.0f);
    const f32 fWanderStrafe = std::cos(m_fBotWanderPhase + fU2 * 0.42881647f);
    rfStrafe = fWanderStrafe;

    // The bot's whims change now and then; a skilled bot drops them sooner.
    const u32 uSkill = static_cast<u32>(s_iBotSkill);
    // At skill 5 this is one call in 35; a higher skill makes the modulus smaller and changes more
    // frequent.
    if (Tevra_Random::NextSecondary() % (40 - uSkill) == 0)
    {
        // Above skill 4 a change first wipes the bits that are set, and new ones are drawn at a
        // later change. At skill 4 or below bits are added and stay until something else clears
        // them.
        if (m_uBotRandomBits && uSkill > 4)
            m_uBotRandomBits = 0;
        else
        {
            // At skill 5 this bit comes up in one draw out of 7. The two below have fixed chances
            // of one in 6 and one in 8.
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
    // The cases exclude one another in order: under 1 unit ahead means full reverse, under 3 means
    // half speed, and the whim in bit 4, which reverses the walk, is looked at when neither
    // applies. At half speed a walk of 0.8 becomes 0.4.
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
    // A human player gets true at once; the random choice below is for bots.
    if (!AreBotControlsOn())
        return true;
    // In 2 of 101 calls the bot draws a new value, which is true 50 times in 101. In between the
    // last value holds, so the button stays put for about 50 calls on average and does not
    // flicker.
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
    // Raised around the read as in GetMoveAxesAsPlayer.
    s_bBotsSuppressed = true;
    m_xInput.GetLookAxes(rfTurn, rfLookUp, Tevra_Timers::GetFrameTime(), MakeSituation(true));
    s_bBotsSuppressed = false;
}

// This method receives turn before look-up, while the input object takes look-up first. The
// outputs are pitch, then yaw, in both. Swapping either pair would exchange the two directions of
// looking.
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
    // The look-up axis changes sign before it is converted to angles. GetFlyInputs hands the same
    // axis on with its sign unchanged.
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
    // The outputs are named after the axis of rotation: turning about x is pitch, so it takes the
    // look-up axis, and turning about y is yaw.
    rfLookX = fLookUp;
    rfLookY = fTurn;
    GetMoveAxesAsPlayer(rfForward, rfSideways);
    rfVertical = 0.0f;
    // Crouch means down and wins when jump is held too.
    if (m_xInput.IsHeld(GLYNT_ControllerInput::BIND_CROUCH))
        rfVertical = -1.0f;
    else if (m_xInput.IsHeld(GLYNT_ControllerInput::BIND_JUMP))
        rfVertical = 1.0f;
}

void GLYNT_ControllerEntity::AddAngleOffsets(f32& /*rfDPitch*/, f32& rfDYaw)
{
    Tevra_Entity_Renderable* pxPlatform = FindRenderable(m_uPlatform);
    if (!pxPlatform)
        return;
    // A platform yaw that goes from 0.5 to 0.6 adds 0.1 to the player's yaw. The wrap keeps a
    // platform passing PI from spinning the player almost a full turn, and pitch is left alone.
    const Tevra_Euler_3 xAngles = AnglesOf(pxPlatform->GetOrientation());
    // Turn with the vehicle the player stands on.
    if (m_bPlatformValid)
        rfDYaw += WrapAngle(xAngles.y - m_xPlatformAngles.y);
    // The reference moves along with each call that finds the platform, so a second call in the
    // same frame adds nothing more.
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
    // The reference starts out invalid. If the platform's renderable is not there yet, it stays
    // so, and AddAngleOffsets records the angles when the renderable first turns up.
    m_xPlatformAngles = Tevra_Euler_3();
    m_bPlatformValid = false;
    m_uPlatform = uVehicle;
    m_bEnteredVehicle = false;
    if (Tevra_Entity_Renderable* pxPlatform = FindRenderable(uVehicle))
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
    // A bot jumps on every 128th call. The counter advances just on this path, so it measures
    // calls made under bot control.
    if (AreBotControlsOn())
        return ++m_uBotJumpCalls % 128 == 0;
    // Reading the request clears it, which turns one key press into one jump.
    const bool bJump = m_bJumpRequest;
    m_bJumpRequest = false;
    return bJump;
}

bool GLYNT_ControllerEntity::IsZoomed()
{
    return m_pxInventory && m_pxInventory->IsCurrentWeaponZoomed();
}

bool GLYNT_ControllerEntity::IsProneKeyHeld()
{
    // A bot reports the key as held for one call in 512.
    if (AreBotControlsOn() && GetPlayerStateProperties().bAllowMovement)
        return ++m_uBotProneCalls % 512 == 0;
    return m_xInput.IsProneKeyHeld(MakeSituation(false));
}

void GLYNT_ControllerEntity::UpdatePosture()
{
    const GLYNT_ControllerInput::Situation xSituation = MakeSituation(false);
    const s32 iPosture = GetPosture();
    // The input object only proposes a posture; the stored one changes below if there is room for
    // it.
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
    // The posture is read again because it may just have changed, and the lean has to fit the new
    // one.
    m_xInput.UpdateLean(GetPosture(), Tevra_Timers::GetGameFrameTime(), Tevra_Timers::GetFrameTime(), xSituation);
}

void GLYNT_ControllerEntity::SetPush(f32 fStrength, f32 fX, f32 fZ)
{
    // Replaces a push still under way; the strengths are not added up. Update then wears the
    // strength down.
    m_fPushStrength = fStrength;
    m_fPushX = fX;
    m_fPushZ = fZ;
}

// ---------------------------------------------------------------------------------------------------------------
// Weapon input
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::UpdateWeaponInput()
{
    using Input = GLYNT_ControllerInput;
    using Weapon = GLYNT_WeaponInput;
    if (!m_pxInventory)
        return;

    // Sitting at a gun turret takes its weapon; leaving it gives the previous one back.
    const s32 iWeapon = m_pxInventory->GetCurrentWeaponType();
    // Weapon types 23 and 24 are the ones that belong to a gun turret.
    const bool bTurretWeapon = iWeapon == 23 || iWeapon == 24;
    // True when the seat and the weapon disagree in either direction, so the same request serves
    // for sitting down and for leaving. It repeats until the inventory has switched, and it comes
    // before the permission test so that the swap does not depend on being allowed to fire.
    if ((m_iSeatKind == SEAT_GUN_TURRET) != bTurretWeapon)
    {
        Weapon xTurret;
        xTurret.m_uFlags = Weapon::BASE_FLAGS | (1u << Weapon::TURRET_SHIFT);
        m_pxInventory->HandleInput(xTurret);
    }

    const PlayerStateProperties xProperties = GetPlayerStateProperties();
    if (!xProperties.bAllowFiring && !xProperties.bAllowItems)
        return;

    Weapon xInput;
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));
    const Tevra_Vector_3 xCamera = Tevra_Camera::GetCurrent().m_xPosition;
    Tevra_Vector_3 xDirection = Tevra_Camera::GetForwardVector(false);
    Tevra_Vector_3 xOrigin = xCamera;
    Tevra_Entity_Renderable* pxActor = FindRenderable(GetGuid());
    if (!m_xGameCamera.IsFirstPersonMode() && pxActor)
    {
        // Seen from behind, the shot leaves the eye towards what the crosshair is on.
        static constexpr f32 EYES[3] = {-1.7f, -1.1f, -0.55f};
        // The eye heights are negative because y grows downwards. The clamp keeps the posture
        // inside the table of three.
        const s32 iPosture = std::clamp(GetPosture(), 0, 2);
        xOrigin = pxActor->GetPosition() + Tevra_Vector_3(0.0f, EYES[iPosture], 0.0f);
        Tevra_LOS_Query xQuery;
        xQuery.SetWithDistance(xCamera, xDirection, GetGuid(), TEAM_LOOK_RANGE);
        const Tevra_LOS_Result& rxHit = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
        // With nothing hit inside 250 units the camera's own direction is kept.
        if (rxHit.m_fDistance < TEAM_LOOK_RANGE)
        {
            Tevra_Vector_3 xToHit = xCamera + xDirection * rxHit.m_fDistance - xOrigin;
            const f32 fLength = xToHit.Normalise();
            // The hit must lie ahead of the eye and more than 0.3 from it. With the camera 3
            // behind the eye and something hit after 2, the point lies 1 behind the eye; aiming at
            // it would turn the shot backwards, so the camera's direction stays.
            if (xToHit.DotProduct(xDirection) > 0.0f && fLength > 0.3f)
                xDirection = xToHit;
        }
    }
    xInput.m_xAimOrigin = xOrigin;
    xInput.m_xAimDirection = xDirection;
    xInput.m_xAimOriginCopy = xOrigin;
    xInput.m_xAimDirectionCopy = xDirection;
    // The vehicle the player sits in comes before one he merely stands on. Without either, the
    // body position is the player's own.
    const Tevra_Guid uCarrier = m_uVehicle != TEVRA_GUID_UNREGISTERED ? m_uVehicle : m_uPlatform;
    if (Tevra_Entity_Renderable* pxCarrier = FindRenderable(uCarrier))
    {
        xInput.m_xBodyPosition = pxCarrier->GetPosition();
        xInput.m_uVehicle = uCarrier;
    }
    else if (pxActor)
        xInput.m_xBodyPosition = pxActor->GetPosition();
    xInput.m_uAimAssistTarget = m_pxLOSManager->GetAimAssistTarget();

    const bool bModifier = m_xInput.IsHeld(Input::BIND_MODIFIER);
    if (xProperties.bAllowFiring)
    {
        // The first frame of a press sends just FIRE_PRESSED and later frames FIRE_HELD, so the
        // two flags do not come together.
        if (m_xInput.WasPressed(Input::BIND_FIRE))
            xInput.m_uFlags |= Weapon::FIRE_PRESSED;
        else if (m_xInput.IsHeld(Input::BIND_FIRE))
            xInput.m_uFlags |= Weapon::FIRE_HELD;
        xInput.m_uFlags &= ~Weapon::BIT_13;
        // Automatic reload acts as if the key were pressed, and does so in each frame in which the
        // setting is on and no ammunition is loaded.
        if (m_xInput.WasPressed(Input::BIND_RELOAD))
            xInput.m_uFlags |= Weapon::RELOAD;
        else if (GLYNT_GameContext::GetCoreData().GetPlayerSettings(static_cast<u32>(GetPlayerIndex())).m_bAutoReload &&
                 m_pxInventory->GetLoadedAmmo() == 0)
            xInput.m_uFlags |= Weapon::RELOAD;
        if (m_xInput.IsHeld(Input::BIND_AIM))
        {
            // The aim field holds 1 for plain aiming; two other keys pressed during it turn it
            // into 2 or 3. Because they have this second meaning, their normal actions are blocked
            // by bAiming further down.
            u32 uAim = 1;
            if (m_xInput.WasPressed(Input::BIND_WEAPON_D))
                uAim = 2;
            else if (m_xInput.WasPressed(Input::BIND_NIGHT_VISION))
                uAim = 3;
            xInput.m_uFlags |= uAim << Weapon::AIM_SHIFT;
        }
        if (m_xInput.WasPressed(Input::BIND_WEAPON_C))
            xInput.m_uFlags |= Weapon::WEAPON_KEY_C;
        if (m_pxInventory->HasSelectableModes() && bModifier)
        {
            m_bQuickSelectModifier = true;
            if (m_xInput.WasPressed(Input::BIND_MODE_STEP) || m_xInput.WasPressed(Input::BIND_MODE_STEP_B))
                xInput.m_uFlags |= Weapon::MODE_STEP_PRESSED;
            else if (m_xInput.IsHeld(Input::BIND_MODE_STEP) || m_xInput.IsHeld(Input::BIND_MODE_STEP_B))
                xInput.m_uFlags |= Weapon::MODE_STEP_HELD;
            // 0 means no choice of mode. If several mode keys go down in the same frame, 3 comes
            // before 1 and 1 before 2.
            u32 uMode = 0;
            if (m_xInput.WasPressed(Input::BIND_MODE_3) || m_xInput.WasPressed(Input::BIND_MODE_3_B))
                uMode = 3;
            else if (m_xInput.WasPressed(Input::BIND_MODE_1) || m_xInput.WasPressed(Input::BIND_MODE_1_B))
                uMode = 1;
            else if (m_xInput.WasPressed(Input::BIND_MODE_2) || m_xInput.WasPressed(Input::BIND_MODE_2_B))
                uMode = 2;
            xInput.m_uFlags |= uMode << Weapon::MODE_SELECT_SHIFT;
        }
    }
    // Taken from the flags after the firing block. When firing is not allowed the aim field is not
    // filled in from the key there.
    const bool bAiming = (xInput.m_uFlags & Weapon::AIM_MASK) != 0;
    // While the squad menu key or the modifier is held, the item keys belong to those and must not
    // change weapons too.
    if (xProperties.bAllowItems && !m_xInput.IsHeld(Input::BIND_SQUAD_MENU) && !bModifier)
    {
        // The inventory can ask for a change itself, which then counts as this key.
        if (m_xInput.WasPressed(Input::BIND_WEAPON_B) || m_pxInventory->ShouldChangeWeapon())
            xInput.m_uFlags |= Weapon::WEAPON_KEY_B;
        if (m_xInput.WasPressed(Input::BIND_WEAPON_A))
            xInput.m_uFlags |= Weapon::WEAPON_KEY_A;
        if (m_xInput.WasPressed(Input::BIND_NIGHT_VISION) && !bAiming)
            ToggleNightVision();
        if (m_xInput.WasPressed(Input::BIND_WEAPON_D) && !bAiming)
            xInput.m_uFlags |= Weapon::WEAPON_KEY_D;
        if (m_xInput.WasPressed(Input::BIND_WEAPON_E))
            xInput.m_uFlags |= Weapon::WEAPON_KEY_E;
    }
    // Keeps the player's input of this frame; the separate turret request above is not recorded.
    m_xLastWeaponInput = xInput;
    m_pxInventory->HandleInput(xInput);
}

// ---------------------------------------------------------------------------------------------------------------
// Use action
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::SetHUDPrompt()
{
    // The order decides what is shown: a seated player or one with a selected entity gets no
    // prompt, even with a use target in view. Otherwise the prompt number is the kind of that
    // target, and 0 means no prompt.
    if (m_iSeatKind != SEAT_NONE)
        m_iHUDPrompt = 0;
    else if (m_uSelectedEntity != TEVRA_GUID_UNREGISTERED)
        m_iHUDPrompt = 0;
    else if (m_pxLOSManager->GetUseTarget() != TEVRA_GUID_UNREGISTERED)
        m_iHUDPrompt = m_pxLOSManager->GetUseTargetKind();
    else
        m_iHUDPrompt = 0;
}

void GLYNT_ControllerEntity::UpdateUseAction()
{
    using Input = GLYNT_ControllerInput;
    bool bUse = false;
    bool bJump = false;
    // With the modifier held these keys are left alone. When use and jump are pressed in the same
    // frame, use wins.
    if (!m_xInput.IsHeld(Input::BIND_MODIFIER))
    {
        bUse = m_xInput.WasPressed(Input::BIND_USE);
        if (!bUse)
            bJump = m_xInput.WasPressed(Input::BIND_JUMP);
    }

    f32 fProgress = 0.0f;
    // While the inventory reports a use in progress, a new use press is ignored but a jump is
    // still noted. At a gun turret that has not finished, the jump is dropped as well and the
    // prompt is cleared.
    if (m_pxInventory && m_pxInventory->GetProgressUse(fProgress))
    {
        if (m_iSeatKind == SEAT_GUN_TURRET && fProgress < 1.0f)
        {
            m_iHUDPrompt = 0;
            return;
        }
        // Added with |= because the request has to survive until ConsumeJumpRequest reads it,
        // which may be in a later step.
        m_bJumpRequest |= bJump;
        return;
    }

    // Set by SetAttachedVehicle for wheeled vehicles and boats. The next pass that gets here
    // crouches the player and counts as a use press, which for a seated player sends the request
    // to his vehicle. A jump pressed in that pass prevents it, because the flag is cleared either
    // way.
    if (!bJump && m_bEnteredVehicle && m_iSeatKind != SEAT_NONE)
    {
        SetPosture(GLYNT_ControllerInput::POSTURE_CROUCHED);
        bUse = true;
    }
    m_bEnteredVehicle = false;

    // Leaving a surveillance view uses up the key press, so it does not also act on whatever the
    // player's body faces.
    if (bUse && m_pxRemoteCameraView && !m_pxRemoteCameraView->IsModeOne())
    {
        ClearRemoteCamera();
        return;
    }

    m_bJumpRequest |= bJump;
    if (!bUse)
    {
        SetHUDPrompt();
        return;
    }

    // For a seated player the use key concerns his vehicle, whatever he is looking at.
    if (m_iSeatKind != SEAT_NONE)
    {
        SendGameMessage(GLYNT_MSG_USE_REQUEST, m_uVehicle, nullptr, 0);
        return;
    }
    const Tevra_Guid uTarget = m_pxLOSManager->GetUseTarget();
    if (uTarget == TEVRA_GUID_UNREGISTERED)
        return;
    switch (m_pxLOSManager->GetUseTargetKind())
    {
    case GLYNT_UseTarget::USE_SELECT:
        // From the next Update on this switches off the player's input mask and hides the use
        // prompt.
        m_uSelectedEntity = uTarget;
        break;
    case GLYNT_UseTarget::USE_WATCH_CAMERA:
    {
        // The surveillance camera's view becomes the player's, through the camera's body.
        GLYNT_UseTarget* pxCamera = GLYNT_UseTarget::FindByGuid(uTarget);
        // If the target has gone there is no view to pass, and SetRemoteCameraView then ends the
        // current one.
        SetRemoteCameraView(pxCamera ? pxCamera->GetCameraView() : nullptr, uTarget);
        break;
    }
    case GLYNT_UseTarget::USE_WEAPON_PICKUP:
        UseWeaponPickup();
        break;
    case GLYNT_UseTarget::USE_SERVER_PICKUP:
    case GLYNT_UseTarget::USE_HUMAN:
    case GLYNT_UseTarget::USE_SERVER_PICKUP_B:
        // These go through the player's server half, which acts on them on the host.
        break;
    default:
        // Other kinds of target are left to the server, which is asked to use them by GUID.
        SendGameMessage(GLYNT_MSG_USE_REQUEST, uTarget, nullptr, 0);
        break;
    }
}

void GLYNT_ControllerEntity::UseWeaponPickup()
{
    GLYNT_UseTarget* pxPickup = GLYNT_UseTarget::FindByGuid(m_pxLOSManager->GetUseTarget());
    s32 iPickupWeapon = 0;
    u16 usAmmo = 0;
    if (!pxPickup || !m_pxInventory || !pxPickup->GetPickupWeapon(iPickupWeapon, usAmmo))
        return;
    const Tevra_Guid uOwner = m_pxInventory->GetOwnerGuid();
    const s32 iCurrent = m_pxInventory->GetCurrentWeaponType();
    u8 aucData[8];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    // The record is 4 bytes of weapon type and two 2-byte fields, which fill the 8 bytes exactly
    // in both cases below.
    xWriter.WriteU32(static_cast<u32>(iPickupWeapon));
    // With fewer than two weapons and a different type on the ground, the weapon is simply added
    // and the pickup is marked as taken. Otherwise the record goes out as an exchange or refill.
    if (m_pxInventory->GetNumWeapons() < 2 && iPickupWeapon != iCurrent)
    {
        xWriter.WriteU16(0xFFFF);
        xWriter.WriteU16(0xFFFF);
        SendGameMessage(GLYNT_MSG_INVENTORY_GIVE_WEAPON, uOwner, aucData, sizeof(aucData));
        pxPickup->SetTaken();
        return;
    }
    // Only a current weapon of class 0 to 3 can be handed over; with another in hand nothing is
    // sent.
    const s32 iClass = m_pxInventory->GetCurrentWeaponClass();
    if (iClass < 0 || iClass > 3)
        return;
    xWriter.WriteU16(usAmmo);
    xWriter.WriteU16(0);
    // Type and loaded ammunition are read before the message goes out, because handling it may put
    // another weapon in the player's hand. The comparison below depends on the old type.
    const s32 iLoaded = m_pxInventory->GetLoadedAmmo();
    SendGameMessage(GLYNT_MSG_INVENTORY_PICKUP_WEAPON, uOwner, aucData, sizeof(aucData));
    if (m_pxInventory->GetCurrentWeaponType() == iCurrent)
        pxPickup->SetTaken();
    else
        // The host tells every machine of the swap once it has accepted it.
        pxPickup->TakeSwappedWeapon(iCurrent, iLoaded);
}

// ---------------------------------------------------------------------------------------------------------------
// Squad commands, night vision, chat, teleport
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::SetSquadCommand(s32 iCommand, bool bWithSpeech)
{
    // 0 is ignored quietly, while a number above 16 fails the check below before it can index past
    // the delay table. A new command replaces one still waiting.
    if (iCommand == 0 || IsInputDisabled())
        return;
    if (!TEVRA_VERIFY(iCommand > 0 && iCommand <= NUM_SQUAD_COMMANDS, "unhandled voice command"))
        return;
    m_iPendingSquadCommand = iCommand;
    // The place is taken when the command is chosen, not when it is sent, because the player may
    // look elsewhere while the speech plays.
    m_xCommandPosition = m_pxLOSManager->GetTargetPosition();
    // The table has an unused entry 0, so the command number is the index: command 9 waits 1.3
    // seconds, while 14 and 15 wait not at all.
    m_fSquadCommandDelay = bWithSpeech ? SQUAD_DELAYS[iCommand] : 0.0f;
}

void GLYNT_ControllerEntity::UpdateSquadCommand()
{
    // The frame in which the delay runs out still returns, and the command leaves in the next one.
    // With frames of 0.25 seconds, a delay of 0.5 takes two passes and the third sends.
    if (m_fSquadCommandDelay > 0.0f)
    {
        m_fSquadCommandDelay -= Tevra_Timers::GetGameFrameTime();
        return;
    }
    const s32 iCommand = m_iPendingSquadCommand;
    if (iCommand == 0)
        return;
    // Zeroed because most commands fill just the first 4 bytes, yet all 16 are sent.
    u8 aucData[16] = {};
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xWriter.WriteU32(static_cast<u32>(iCommand));
    if (iCommand == SQUAD_COMMAND_AT_HUMAN_A || iCommand == SQUAD_COMMAND_AT_HUMAN_B)
    {
        // The human is looked up when sending. If no one is targeted by then, the command is
        // dropped, since the pending number is cleared below.
        const Tevra_Guid uHuman = m_pxLOSManager->GetCommandTarget();
        if (uHuman != TEVRA_GUID_UNREGISTERED)
            SendGameMessage(GLYNT_MSG_ACTION_COMMAND, uHuman, aucData, sizeof(aucData));
    }
    else if (iCommand >= 1 && iCommand <= NUM_SQUAD_COMMANDS)
    {
        if (iCommand == SQUAD_COMMAND_POSITION)
        {
            // A position of all zeros counts as not set.
            TEVRA_ASSERT(m_xCommandPosition != Tevra_Vector_3(), "m_xCommandPosition not set.");
            xWriter.WriteF32(m_xCommandPosition.x);
            xWriter.WriteF32(m_xCommandPosition.y);
            xWriter.WriteF32(m_xCommandPosition.z);
        }
        SendGameMessage(GLYNT_MSG_ACTION_COMMAND, GetGuid(), aucData, sizeof(aucData));
    }
    else
        TEVRA_FAIL("unhandled voice command");
    m_iPendingSquadCommand = 0;
    m_fSquadCommandDelay = 0.0f;
}

void GLYNT_ControllerEntity::ToggleNightVision()
{
    m_bNightVision = !m_bNightVision;
    Tevra_Sound_System::PlayOneShotSound(m_bNightVision ? NIGHT_VISION_ON_SOUND : NIGHT_VISION_OFF_SOUND, 1.0f);
    const u8 ucOn = m_bNightVision ? 1 : 0;
    // The message carries the new state, not a request to flip it, so the receiver does not depend
    // on knowing the previous one.
    SendGameMessage(GLYNT_MSG_NIGHT_VISION, GetGuid(), &ucOn, 1);
}

void GLYNT_ControllerEntity::UpdateChatKeys()
{
    const GLYNT_Core_Data_GameRules& rxRules = GLYNT_GameContext::GetCoreData().GetCurrentGameRules();
    // Chat needs multiplayer rules and a single local player. If that stops being true while a
    // chat line is open, the line is closed.
    if (!rxRules.m_bMultiplayerRules || GLYNT_GameContext::GetNumberLocalPlayers() != 1)
    {
        if (Tevra_Multiplayer_Comms_System::IsOpen())
            Tevra_Multiplayer_Comms_System::CloseChatLine();
        return;
    }
    // An open line keeps the chat keys from opening another one on top of it.
    if (Tevra_Multiplayer_Comms_System::IsOpen())
        return;
    s32 iMode = -1;
    if (m_xInput.WasSlotPressed(CHAT_ALL_KEY_SLOT))
        iMode = CHAT_MODE_ALL;
    else if (m_xInput.WasSlotPressed(CHAT_TEAM_KEY_SLOT) && rxRules.m_bTeamGame)
        iMode = CHAT_MODE_TEAM;
    if (iMode < 0)
        return;
    // During the cooldown after sending, the key gives the refusal sound and opens nothing.
    if (Tevra_Multiplayer_Comms_System::GetSendCooldown() > 0.0f)
    {
        Tevra_Sound_System::PlayOneShotSound(CHAT_REFUSED_SOUND, 1.0f);
        return;
    }
    Tevra_Multiplayer_Comms_System::OpenChatLine(GetGuid(), static_cast<u32>(iMode));
    // Opening can fail, so the sound waits for the line to be really open.
    if (Tevra_Multiplayer_Comms_System::IsOpen())
        Tevra_Sound_System::PlayOneShotSound(CHAT_OPEN_SOUND, 1.0f);
}

void GLYNT_ControllerEntity::SendDebugTeleport()
{
    if (!m_xInput.IsSlotHeld(CTRL_KEY_SLOT) || !m_xInput.WasPressed(GLYNT_ControllerInput::BIND_DEBUG_TELEPORT))
        return;
    const Tevra_Vector_3 xTarget = m_pxLOSManager->GetTargetPosition();
    // A target less than 0.1 from the world origin (0.01 squared) counts as no target.
    if (xTarget.MagnitudeSquared() <= 0.01f)
        return;
    // Three coordinates and the yaw, 4 bytes each, fill the 16 bytes exactly.
    u8 aucData[16];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xWriter.WriteF32(xTarget.x);
    xWriter.WriteF32(xTarget.y);
    xWriter.WriteF32(xTarget.z);
    xWriter.WriteF32(GetYaw());
    SendGameMessage(GLYNT_MSG_PLACE_AT, GetGuid(), aucData, sizeof(aucData));
}

bool GLYNT_ControllerEntity::WasSquadMenuPressed() const
{
    // With the modifier held the same key does not count as the squad menu.
    return m_xInput.WasPressed(GLYNT_ControllerInput::BIND_SQUAD_MENU) &&
           !m_xInput.IsHeld(GLYNT_ControllerInput::BIND_MODIFIER);
}

void GLYNT_ControllerEntity::SendGameMessage(u16 uMessageId, Tevra_Guid uTo, const u8* pucData, u32 uSize,
                                             Tevra_Guid uFrom)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, GetClassification());
    // When no message can be created the request is dropped without telling the caller.
    if (!pxMessage)
        return;
    // The payload is copied, so callers can pass local buffers. With a size of 0 the loop does not
    // run, which is why a null pointer is fine for the use requests.
    u8* pucTarget = static_cast<u8*>(pxMessage->GetData());
    for (u32 u = 0; u < uSize; ++u)
        pucTarget[u] = pucData[u];
    pxMessage->SetTo(uTo);
    // An unregistered sender stands for this player.
    pxMessage->SetFrom(uFrom == TEVRA_GUID_UNREGISTERED ? GetGuid() : uFrom);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Camera shake, seats, spawning
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::StartCameraShake(const Tevra_Vector_3& xPoint, f32 fStrength)
{
    // No shake starts while the player stands on a platform.
    if (!m_pxShakeSystem || m_uPlatform != TEVRA_GUID_UNREGISTERED)
        return;
    const f32 fScale = s_fCameraShakeScale;
    if (fScale < 0.0001f)
        return;
    Tevra_Matrix xView;
    // The point is turned into view space with the player's pitch and yaw and no roll, so the kick
    // comes from the proper side of the screen.
    Tevra_Euler_3(GetPitch(), GetYaw(), 0.0f).ToMatrix(xView);
    const Tevra_Vector_3 xInView = xView.Transform(xPoint);
    // A strength of 24 gives 0.3 and one of 80 gives 1.0; weaker and stronger ones are held at
    // these ends. At scale 1 the amplitude therefore runs from 2.4 to 8.
    const f32 fS = std::clamp(fStrength * 0.0125f, 0.3f, 1.0f);
    const f32 fAmplitude = fS * fScale * 8.0f;
    auto* pxKick = new GLYNT_CameraShake_Kick();
    m_pxShakeSystem->AddShake(pxKick);
    pxKick->Start(xInView.x, xInView.y, xInView.z, 0.2f, Random01() * 0.2f - 0.1f, 0.0f, fAmplitude,
                  fAmplitude * 20.0f, fAmplitude * 0.1f);
    // At scale 1 this gives 36 to 120. The clamp matters for scales above 2.125, where a
    // full-strength shake would pass 255 and no longer fit the byte.
    pxKick->m_uLevel = static_cast<u8>(std::clamp(std::lround(fAmplitude * 15.0f), 0L, 255L));
}

void GLYNT_ControllerEntity::SetAttachedVehicle(Tevra_Guid uVehicle)
{
    // Repeated notices for the same vehicle must not reset the view angles or start the seat
    // transition again.
    if (uVehicle == m_uVehicle)
        return;
    if (uVehicle == TEVRA_GUID_UNREGISTERED)
    {
        m_bEnteredVehicle = false;
        m_iHUDPrompt = 0;
        m_iSeatKind = SEAT_NONE;
        m_uVehicle = TEVRA_GUID_UNREGISTERED;
        m_xGameCamera.RestartSeatTransition();
        const Tevra_Euler_3 xAngles =
            AnglesOf(Tevra_Camera::GetCamera(static_cast<u32>(GetPlayerIndex())).m_xOrientation);
        SetAngles(xAngles.x, xAngles.y);
        return;
    }

    Tevra_Entity_Client* pxVehicle = Tevra_Entity_System::FindClientEntity(uVehicle);
    if (!pxVehicle)
    {
        // Seat notices may come before the vehicle itself right after a level load.
        TEVRA_ASSERT(GLYNT_Entity_System::GetFrameCounter() - m_uLevelStartFrame < VEHICLE_GRACE_FRAMES,
                     "Attaching to Unknown Vehicle");
        // Nothing has been changed yet, so a later notice for the same vehicle is not mistaken for
        // a repeat and can still seat the player.
        return;
    }
    switch (pxVehicle->GetClassification())
    {
    case CLASS_WHEELED_VEHICLE:
    case CLASS_BOAT:
        m_uVehicle = uVehicle;
        m_iSeatKind = SEAT_OTHER;
        // The look starts at zero here, while a helicopter seat keeps the angles the player had.
        SetAngles(0.0f, 0.0f);
        // Makes the next UpdateUseAction crouch the player and send the use request.
        m_bEnteredVehicle = true;
        break;
    case CLASS_HELICOPTER:
        m_iSeatKind = SEAT_HELICOPTER;
        m_uVehicle = uVehicle;
        break;
    case CLASS_GUN_TURRET:
    {
        m_iSeatKind = SEAT_GUN_TURRET;
        m_uVehicle = uVehicle;
        if (Tevra_Entity_Renderable* pxTurret = FindRenderable(uVehicle))
        {
            const Tevra_Euler_3 xAngles = AnglesOf(pxTurret->GetOrientation());
            // The look starts along the turret, with the yaw's sign reversed. If the turret has no
            // renderable, the player's angles stay as they were.
            SetAngles(xAngles.x, -xAngles.y);
        }
        break;
    }
    default:
        // An unknown class leaves the current seat and vehicle as they were and starts no
        // transition.
        TEVRA_FAIL("Trying to attach/detach to unknown type of actor");
        return;
    }
    m_xGameCamera.BeginSeatTransition();
}

bool GLYNT_ControllerEntity::FindSpawnPosition(const Tevra_Entity* pxEntity, Tevra_Vector_3& rxPoint)
{
    // rxPoint is both the place to search around and the result; on false it is left unchanged.
    const u32 uCount = Tevra_StartPositions::GetNumberOfStartPositions();
    if (!pxEntity || uCount == 0)
        return false;
    // The random start is wrapped into range below, so the loop visits each position once,
    // beginning at a varying place.
    const u32 uStart = (Tevra_Random::Next() >> 1) % (uCount + 1);
    bool bNear = false;
    Tevra_Vector_3 xNear;
    bool bHaveNearest = false;
    Tevra_Vector_3 xNearest;
    f32 fNearest = 0.0f;
    for (u32 u = 0; u < uCount; ++u)
    {
        Tevra_StartPosition xPosition;
        Tevra_StartPositions::GetStartPosition((uStart + u) % uCount, xPosition);
        const f32 fDistance = (xPosition.m_xPosition - rxPoint).MagnitudeSquared();
        // A later position within range replaces an earlier one, so the last near one visited
        // wins. With two near positions A and B, starting at A yields B, and the random start is
        // what varies the choice.
        if (fDistance < SPAWN_SEARCH_DISTANCE_SQUARED)
        {
            xNear = xPosition.m_xPosition;
            bNear = true;
        }
        if (!bHaveNearest || fDistance < fNearest)
        {
            xNearest = xPosition.m_xPosition;
            fNearest = fDistance;
            bHaveNearest = true;
        }
    }
    // If none lies within the search distance, the nearest start position is used, so with at
    // least one position the search succeeds.
    rxPoint = bNear ? xNear : xNearest;
    return true;
}

void GLYNT_ControllerEntity::GetAimingState(f32& rfA, bool& rbZoomed, f32& rfB, f32& rfSpeed, s32& riPosture)
{
    rfA = 1.0f;
    rbZoomed = IsZoomed();
    rfB = 1.0f;
    rfSpeed = 0.0f;
    // A seated player reports a speed of 0, as does one without a prediction body.
    if (m_iSeatKind == SEAT_NONE)
        if (Tevra_Dynamic_Object* pxBody = GetPredictionBody())
            rfSpeed = pxBody->GetVelocity().Magnitude();
    riPosture = GetPosture();
}

// ---------------------------------------------------------------------------------------------------------------
// What the camera asks
// ---------------------------------------------------------------------------------------------------------------
f32 GLYNT_ControllerEntity::GetAimDistance() const
{
    return m_pxLOSManager->GetAimDistance();
}

bool GLYNT_ControllerEntity::GetCurrentWeaponZoom(f32& rfZoom) const
{
    // On false the output is not written.
    if (!m_pxInventory)
        return false;
    rfZoom = m_pxInventory->GetCurrentWeaponZoom();
    return true;
}

bool GLYNT_ControllerEntity::GetSeatView(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                                         bool& rbLowSeat) const
{
    // The vehicle's seat: until the vehicles give their seats, the vehicle's own place.
    Tevra_Entity_Renderable* pxVehicle = FindRenderable(m_uVehicle);
    // Both a seat and a vehicle that can be found are needed; otherwise the outputs stay
    // untouched.
    if (m_iSeatKind == SEAT_NONE || !pxVehicle)
        return false;
    rxPosition = pxVehicle->GetPosition();
    rxOrientation = pxVehicle->GetOrientation();
    rbLowSeat = false;
    return true;
}

bool GLYNT_ControllerEntity::GetSeatVehicle(Tevra_Vector_3& rxPosition, Tevra_Vector_3& rxRight) const
{
    Tevra_Entity_Renderable* pxVehicle = FindRenderable(m_uVehicle);
    if (!pxVehicle)
        return false;
    rxPosition = pxVehicle->GetPosition();
    const Tevra_Matrix& rxOrientation = pxVehicle->GetOrientation();
    // Elements 0, 3 and 6 lie three apart, which takes one component from each group of three in
    // the matrix.
    rxRight = Tevra_Vector_3(rxOrientation.m[0], rxOrientation.m[3], rxOrientation.m[6]);
    return true;
}

s32 GLYNT_ControllerEntity::GetCameraBlockToIgnore() const
{
    // A seated player's camera must see past the vehicle, otherwise past the player's own body.
    const Tevra_Guid uIgnore = m_iSeatKind != SEAT_NONE ? m_uVehicle : GetGuid();
    // The body is looked up among the server's entities, so a machine that does not run the server
    // returns -1, as it does when no body is found.
    if (!RunsServer())
        return -1;
    if (Tevra_ServerEntity_PhysicalObject* pxObject = Tevra_ServerEntity_PhysicalObject::FindEntity(uIgnore))
        if (Tevra_Dynamic_Object* pxBlock = pxObject->GetDynamicsBlock())
            return pxBlock->GetID();
    return -1;
}

bool GLYNT_ControllerEntity::GetTurretView(s32& /*riKind*/, Tevra_Vector_3& /*rxSeat*/,
                                           Tevra_Matrix& /*rxSeatOrientation*/, Tevra_Vector_3& /*rxAim*/) const
{
    // The client gun turret gives its kind, seat and aim; until it exists a turret seat shows nothing new.
    return false;
}
