#pragma once
// GLYNT_ControllerEntity: the local player's hub, one per local player for the length of a game. It owns the
// player's camera, camera shake, aim manager and control reading, and the controlled inventory the weapons system
// supplies. Each frame its first update (UpdateCamera) places the camera; its second update (Update) reads the
// controls into the movement command of its base (the predicted network player), into the weapon input, use
// actions, squad commands and requests to the server, and keeps the remote camera view and the seat in order.
//
// Requests it sends (use, squad command, teleport, night vision, weapon pickup and swap) are only requests: the
// host judges each by the machine it came from. The weapon swap's notice to every client is the host's to send
// once it has accepted the swap.
//
// At each level start it makes the player's HUD over a source that reads the player for it, updates it once a
// frame and draws it in the render, each in the player's own viewport: the first-person weapon after the world
// (PreRender), the 2D HUD and the screen fade last (PostRender). While the player looks through a camera (its
// remote view on, or the small second view of a linked camera being drawn) the camera's overlay and signal bar
// take the place of the weapon, the HUD and the fade. The player's client entity places the controller when it is made from its create
// message (PlaceAt).
//
// The client player state and the weapon-fire effects belong to other systems; until they exist the steps that
// need them are skipped. Without a player state every action is allowed and nothing is faded.

#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Game/Independent/Camera/GLYNT_GameCamera.h"
#include "Game/Independent/Camera/GLYNT_GameCameraOwner.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInput.h"
#include "Game/Independent/Player/Control/GLYNT_WeaponInput.h"
#include "Game/Independent/Player/Movement/GLYNT_Entity_NetworkFPSPlayer.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerStateOwner.h"
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"

#include <memory>

class GLYNT_CameraView;
class GLYNT_HUD;
class GLYNT_HUD_RemoteCamera;
class GLYNT_HUD_Source;
class GLYNT_Camera_Shake_System;
class GLYNT_ControllerInventory;
class GLYNT_Controller_LOSManager;
class GLYNT_PlayerState_Client;

class GLYNT_ControllerEntity : public GLYNT_Entity_NetworkFPSPlayer,
                               public GLYNT_GameCameraOwner,
                               public GLYNT_PlayerStateOwner
{
public:
    // The message kinds whose last accepted sent time the controller keeps (GetMessageTimeStamp).
    static constexpr u32 NUM_MESSAGE_STAMPS = 14;
    static constexpr s32 SOUND_EXPLOSION_SHOCK = 1661;
    static constexpr s32 SOUND_8055 = 1522;
    static constexpr s32 SOUND_HEALTH_RAISED = 1523;
    static constexpr f32 HEALTH_SOUND_GAP_SECONDS = 1.0f;
    static constexpr s32 CHAT_MESSAGE_BOX_KIND = 5;
    static constexpr s32 TEXT_SERVER = 166;
    static constexpr s32 TEXT_TEAM = 1032;

    // Where the controller's lines and notices go: the game's message boxes and HUD install these; a line is
    // dropped while none is installed.
    struct MessageSinks
    {
        void (*pfnShowText)(s32 iKind, s32 iPlayer, const char16_t* pwcText, f32 fArgument) = nullptr;
        void (*pfnHUDNotice)(s32 iPlayer, u32 uValue) = nullptr;
        bool (*pfnMessageBox)(Tevra_Message* pxMessage) = nullptr;
    };
    static void SetMessageSinks(const MessageSinks& xSinks);

    // What the vehicles tell the camera of a seated player: the seat's place and orientation in the world (with
    // bVehicleBase, a gun turret's own), and a gun turret's kind (0..2; -1 for none). Installed by the game's
    // start-up; without them the view stays at the vehicle's own place.
    struct SeatHooks
    {
        bool (*pfnGetSeatTransform)(Tevra_Guid uVehicle, Tevra_Guid uActor, Tevra_Vector_3& rxPosition,
                                    Tevra_Matrix& rxOrientation, bool bVehicleBase) = nullptr;
        s32 (*pfnGetTurretKind)(Tevra_Guid uTurret) = nullptr;
        // Whether the vehicle a seated player rides shows him that he may now get off (the few seconds after
        // leaving became allowed).
        bool (*pfnIsExitPromptShown)(Tevra_Guid uVehicle) = nullptr;
        // Whether the vehicle keeps the players who ride in or on it crouched: a player seated in such a car or
        // boat gets up crouched at once.
        bool (*pfnKeepsPlayersCrouched)(Tevra_Guid uVehicle) = nullptr;
        // The helicopter's type (-1 when it is not one): a black hawk's (type 1) seat is taken as a car's.
        s32 (*pfnGetHelicopterType)(Tevra_Guid uHelicopter) = nullptr;
    };
    static void SetSeatHooks(const SeatHooks& xHooks);

    enum eSeatKind : s32
    {
        SEAT_NONE = 0,
        SEAT_HELICOPTER = 1,
        SEAT_GUN_TURRET = 2,
        SEAT_OTHER = 3,
    };

    static constexpr u32 PAUSE_KEY_SLOT = 275;
    static constexpr u32 CTRL_KEY_SLOT = 273;
    static constexpr u32 CHAT_ALL_KEY_SLOT = 121;  // y
    static constexpr u32 CHAT_TEAM_KEY_SLOT = 117; // u
    static constexpr s32 NIGHT_VISION_ON_SOUND = 1914;
    static constexpr s32 NIGHT_VISION_OFF_SOUND = 1915;
    static constexpr s32 CHAT_OPEN_SOUND = 4013;
    static constexpr s32 CHAT_REFUSED_SOUND = 4014;
    static constexpr s32 BINOCULARS = 28;
    static constexpr f32 SPAWN_SEARCH_DISTANCE_SQUARED = 625.0f;
    static constexpr u32 VEHICLE_GRACE_FRAMES = 10;
    // The HUD prompt that tells a seated player he may get off.
    static constexpr s32 PROMPT_EXIT = 3;

    // What the player state lets the player do (everything without a player state).
    struct PlayerStateProperties
    {
        bool bAllowMovement = true;
        bool bAllowFiring = true;
        bool bAllowItems = true;
        bool bAllowHUD = true;
        s32 iViewKind = 0;
    };

    GLYNT_ControllerEntity();
    ~GLYNT_ControllerEntity() override;

    // The local player index: GUID - 1000 in network play, else 0.
    s32 GetPlayerIndex() const;
    static u32 GetInputMask(s32 iPlayerIndex) { return GLYNT_ControllerInput::GetInputMask(iPlayerIndex); }

    // ---- Lifecycle ----
    // At each level start and end (the base's own Initialise and Release are the command ring's).
    void InitialiseForLevel();
    void ShutdownForLevel();
    void ResetForSpawn();
    // Around a checkpoint load the camera's collision body is released and made again.
    void ReleaseForCheckpoint();
    void RestoreAfterCheckpoint();

    // ---- Messages from the host (GLYNT_ControllerEntity_Handler.cpp) ----
    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The stamp slot of a message kind: the controller's own, else the player state's; null for a kind without
    // one (those pass unfiltered).
    f32* GetMessageTimeStamp(u16 uMessageId);
    Tevra_Guid GetMedic() const { return m_uMedic; }

    // ---- The client player state ----
    // Made with the controller's level start (on unless switched off): the host's half of the player state tells
    // this half when the player plays; without it he may always act.
    static void SetUsePlayerState(bool bUse) { s_bUsePlayerState = bUse; }
    GLYNT_PlayerState_Client* GetPlayerState() { return m_pxPlayerState.get(); }
    void CreatePlayerState();

    // ---- The frame ----
    void UpdateCamera();
    void Update() override;
    // Just before the frame is drawn: the level modules the camera sees.
    void UpdateCameraModule();
    using GLYNT_Entity_NetworkFPSPlayer::Update;
    // Around the world in the player's view: the first-person weapon (before), the HUD and the fade (after).
    void PreRender();
    void PostRender();

    // ---- The player's HUD (null between levels) ----
    GLYNT_HUD* GetHUD() { return m_pxHUD.get(); }
    // Whether level starts make HUDs (on by default; tests of the controls run without the HUD's pictures).
    static void SetHUDEnabled(bool bEnabled) { s_bHUDEnabled = bEnabled; }
    // A shot hit the player along the direction (world space, unit): the HUD shows where it came from.
    void AddHitIndicator(const Tevra_Vector_3& xDirection);
    // The inventory's current weapon changed: the weapon view follows.
    void SetHUDWeaponState(s32 iWeaponType);
    // The fade over the view, 0 clear .. 1 black: the camera's seat fade, capped at 1.
    f32 GetScreenFade() const;

    // The player's client entity was made from its create message: the controller takes its place and facing
    // and starts playing from there.
    void PlaceAt(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation);

    // ---- What the base asks while it builds the command ----
    bool IsInputDisabled() override;
    void GetMoveAxes(f32& rfWalk, f32& rfStrafe) override;
    void GetLookAxes(f32& rfTurn, f32& rfLookUp) override;
    bool IsLookInverted() override { return true; }
    bool ConsumeJumpRequest() override;
    // The interpolator of this player's client actor (none while it has none): the prediction gives it its body's
    // shape, so that the guess beyond the newest predicted position stops at walls.
    Tevra_PosAndOriInterpolator* GetClientInterpolator() override;
    bool IsLeaning() override { return m_xInput.GetLeanTime() > 0.0f; }
    bool IsZoomed() override;
    bool GetButton5() override;
    void ConvertLookToAngles(f32& rfDPitch, f32& rfDYaw, f32 fLookUp, f32 fTurn, bool bMouse) override;
    void AddAngleOffsets(f32& rfDPitch, f32& rfDYaw) override;
    void GetMoveAxesAsPlayer(f32& rfWalk, f32& rfStrafe);
    void GetLookAxesAsPlayer(f32& rfTurn, f32& rfLookUp);
    bool IsProneKeyHeld();

    // ---- The second update's steps ----
    void UpdatePosture();
    void UpdateWeaponInput();
    void UpdateUseAction();
    void UpdateSquadCommand();
    void SendDebugTeleport();
    void UpdateChatKeys();

    void SetSquadCommand(s32 iCommand, bool bWithSpeech);
    // The same with the order's point given (a go-to order's place) in place of where the player aims.
    void SetSquadCommandAt(s32 iCommand, bool bWithSpeech, const Tevra_Vector_3& xPosition);
    void ToggleNightVision() override;
    void StartCameraShake(const Tevra_Vector_3& xPoint, f32 fStrength);
    // The player takes (a vehicle's GUID) or leaves (999) a seat.
    void SetAttachedVehicle(Tevra_Guid uVehicle);
    void SetPlatformEntity(Tevra_Guid uVehicle);
    // The nearest start position within 25 m of the point (or the nearest of all) replaces it.
    bool FindSpawnPosition(const Tevra_Entity* pxEntity, Tevra_Vector_3& rxPoint);
    PlayerStateProperties GetPlayerStateProperties() const;
    // For the inventory's accuracy: 1, the zoomed flag, 1, the body's speed when on foot, and the posture.
    void GetAimingState(f32& rfA, bool& rbZoomed, f32& rfB, f32& rfSpeed, s32& riPosture);

    // ---- Queries of other systems ----
    bool WasScoreboardPressed() const { return m_xInput.WasPressed(GLYNT_ControllerInput::BIND_SCOREBOARD); }
    bool IsScoreboardHeld() const override { return m_xInput.IsHeld(GLYNT_ControllerInput::BIND_SCOREBOARD); }
    bool WasPausePressed() const { return m_xInput.WasPressed(GLYNT_ControllerInput::BIND_PAUSE); }
    bool WasSquadMenuPressed() const;

    // ---- Remote camera view ----
    void SetRemoteCameraView(const GLYNT_CameraView* pxView, Tevra_Guid uCameraEntity);
    const GLYNT_CameraView* GetRemoteCameraView() const { return m_pxRemoteCameraView; }
    Tevra_Guid GetRemoteCameraEntity() const { return m_uRemoteCameraEntity; }
    void SetRemoteViewOn(bool bOn) { m_bRemoteViewOn = bOn; }
    bool IsRemoteViewOn() const { return m_bRemoteViewOn; }
    // The host's word on the player's hover camera (999: none): the view goes to it, full screen, or comes back.
    void SetHoverCamera(Tevra_Guid uCamera);
    Tevra_Guid GetHoverCamera() const { return m_uHoverCamera; }
    // The player's intelligence and timed work as the host last told this machine (GLYNT_MSG_PLAYER_TASKS).
    const GLYNT_PlayerTasks& GetToldTasks() const { return m_xToldTasks; }
    void SetPictureInPicturePass(bool bOn) { m_bPictureInPicturePass = bOn; }
    bool IsRemoteViewPictureInPicture() const;
    bool IsRemoteViewFullScreen() const;

    // ---- Values other systems set or read ----
    void SetSelectedEntityGuid(Tevra_Guid uGuid) { m_uSelectedEntity = uGuid; }
    // Tells the armoury the player uses (his selected entity) which weapons he takes; nothing without one.
    void SendArmouryLoadout(s32 ePrimary, s32 eSidearm, s32 eEquipment);
    Tevra_Guid GetSelectedEntityGuid() const { return m_uSelectedEntity; }
    bool GetViewFilterFlag() const { return m_bNightVision; }
    void SetBreath(f32 fBreath) { m_fBreath = fBreath; }
    f32 GetBreath() const { return m_fBreath; }
    void SetSwimming(bool bSwimming) { m_bSwimming = bSwimming; }
    void SetFlash(f32 fFlash) { m_fFlash = fFlash; }
    f32 GetFlash() const { return m_fFlash; }
    void SetPush(f32 fStrength, f32 fX, f32 fZ);
    f32 GetPushStrength() const { return m_fPushStrength; }
    void SetPlayerHealth(s32 iHealth) { m_iPlayerHealth = iHealth; }
    s32 GetSeatKind() const { return m_iSeatKind; }
    Tevra_Guid GetVehicle() const { return m_uVehicle; }
    s32 GetPendingSquadCommand() const { return m_iPendingSquadCommand; }
    f32 GetSquadCommandDelay() const { return m_fSquadCommandDelay; }
    s32 GetHUDPrompt() const { return m_iHUDPrompt; }
    f32 GetTimeWithoutInput() const { return m_fTimeWithoutInput; }
    bool IsBinocularZoom() const { return m_bBinocularZoom; }
    void SetBinocularZoom(bool bZoom) { m_bBinocularZoom = bZoom; }
    bool HasJumpRequest() const { return m_bJumpRequest; }

    GLYNT_GameCamera& GetGameCamera() { return m_xGameCamera; }
    GLYNT_Controller_LOSManager* GetLOSManager() { return m_pxLOSManager.get(); }
    GLYNT_ControllerInput& GetInput() { return m_xInput; }
    GLYNT_ControllerInventory* GetInventory() { return m_pxInventory.get(); }
    const GLYNT_WeaponInput& GetLastWeaponInput() const { return m_xLastWeaponInput; }

    // The global camera-shake setting (0 switches shakes off).
    static void SetCameraShakeScale(f32 fScale) { s_fCameraShakeScale = fScale; }
    static void SetLookAcceleration(bool bOn) { s_bLookAcceleration = bOn; }
    // The developer's bot controls: random, goal-seeking input in place of the player's.
    static void SetUseBotControls(bool bOn) { s_bUseBotControls = bOn; }
    static void SetBotSkill(s32 iSkill) { s_iBotSkill = iSkill < 0 ? 0 : (iSkill > 10 ? 10 : iSkill); }
    static void SetBotHuntPlayers(bool bOn) { s_bBotHuntPlayers = bOn; }
    static void SetBotTeleport(bool bOn) { s_bBotTeleport = bOn; }
    static bool* GetLookAccelerationVariable() { return &s_bLookAcceleration; }
    static bool* GetUseBotControlsVariable() { return &s_bUseBotControls; }
    static s32* GetBotSkillVariable() { return &s_iBotSkill; }
    static bool GetBotHuntPlayers() { return s_bBotHuntPlayers; }
    static bool GetBotTeleport() { return s_bBotTeleport; }

    // ---- GLYNT_GameCameraOwner ----
    Tevra_Guid GetCameraOwnerGuid() const override { return GetGuid(); }
    s32 GetCameraOwnerPlayerIndex() const override { return GetPlayerIndex(); }
    s32 GetCameraOwnerPosture() const override { return GetPosture(); }
    f32 GetViewPitch() const override { return GetPitch(); }
    f32 GetViewYaw() const override { return GetYaw(); }
    void SetViewAngles(f32 fPitch, f32 fYaw) override { SetAngles(fPitch, fYaw); }
    s32 GetVehicleState() const override { return m_iSeatKind; }
    bool IsSlowEyeChange() const override { return false; }
    f32 GetLeanSideways() const override { return m_xInput.GetLeanSideways(); }
    f32 GetLeanDown() const override { return m_xInput.GetLeanForward(); }
    bool GetPlatformYawChange(f32& rfYaw) const override;
    bool GetClientPlayerState(s32& riState, bool& rbRespawnRefused) const override;
    s32 GetPlayerStateViewKind() const override { return GetPlayerStateProperties().iViewKind; }
    bool IsCameraOwnerAlive() const override { return m_iPlayerHealth > 0; }
    GLYNT_Camera_Shake_System* GetCameraShakeSystem() override { return m_pxShakeSystem.get(); }

    // ---- GLYNT_PlayerStateOwner ----
    Tevra_Guid GetPlayerGuid() const override { return GetGuid(); }
    s32 GetLocalPlayerIndex() const override { return GetPlayerIndex(); }
    bool IsNightVisionOn() const override { return m_bNightVision; }
    void ClearFlash() override { m_fFlash = 0.0f; }
    void PlaySound(s32 iSoundID) override;
    void FollowOwnPlayer() override { m_xGameCamera.SetFollowEntity(GetGuid()); }
    bool HasSelectedEntity() const override { return m_uSelectedEntity != TEVRA_GUID_UNREGISTERED; }
    bool IsChatOpen() const override;
    s32 GetCurrentWeaponValue() const override;
    bool HadInputThisFrame() const override { return m_fTimeWithoutInput == 0.0f; }
    bool HasClientPlayer() const override;
    s32 GetCarryState() const override { return -1; }
    // The team his player entity on this machine holds (set by the host); the stored one without it.
    s32 GetTeam() const override;
    void SetTeam(s32 iTeam) { m_iTeam = iTeam; }
    bool HasMedic() const override { return m_uMedic != TEVRA_GUID_UNREGISTERED; }
    bool WasDropFlagKeyPressed() const override { return WasSquadMenuPressed(); }
    bool ReadInventorySnapshot(const u8* pucData, u32 uSize) override;
    f32 GetAimDistance() const override;
    bool GetCurrentWeaponZoom(f32& rfZoom) const override;
    bool GetSeatView(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation, bool& rbLowSeat) const override;
    bool GetSeatVehicle(Tevra_Vector_3& rxPosition, Tevra_Vector_3& rxRight) const override;
    bool GetTurretView(s32& riKind, Tevra_Vector_3& rxSeat, Tevra_Matrix& rxSeatOrientation,
                       Tevra_Vector_3& rxAim) const override;
    void GetLookInput(f32& rfPitch, f32& rfYaw) override;
    void GetFlyInputs(f32& rfLookX, f32& rfLookY, f32& rfForward, f32& rfSideways, f32& rfVertical) override;
    s32 GetCameraBlockToIgnore() const override;

protected:
    // Seated at a gun turret: the player takes its gun (the minigun of kind 1, else the .50 cal) and the weapon
    // input's turret request names it.
    void TakeTurretWeapon();
    bool IsExitPromptShown() const;
    bool KeepsPlayersCrouched() const;
    // Whether the player stands on a vehicle that keeps its riders crouched.
    bool IsOnCrouchingPlatform() const;
    // Whether a helicopter's seat is taken as a car's (the black hawk, which carries its riders standing).
    static bool IsHelicopterBoardedAsCar(Tevra_Guid uHelicopter);

    // Sends a game message from the player (From = the player's GUID unless given).
    virtual void SendGameMessage(u16 uMessageId, Tevra_Guid uTo, const u8* pucData, u32 uSize,
                                 Tevra_Guid uFrom = TEVRA_GUID_UNREGISTERED);

private:
    // The HUD's part of the level start, the level end and the frame (GLYNT_ControllerEntity_HUD.cpp).
    void CreateHUD();
    void DestroyHUD();
    void UpdateHUD();
    bool IsHUDShown() const;
    // The remote view is on, or the small second view of the linked camera is being drawn.
    bool IsLookingThroughRemoteCamera() const;
    void DrawRemoteCameraHUD() const;

    bool HandleSpawn(Tevra_Message* pxMessage);
    void HandleChatLine(const Tevra_Message& rxMessage);
    void HandleTell(const Tevra_Message& rxMessage);
    void HandleMedic(const Tevra_Message& rxMessage);
    void ShowText(s32 iKind, const char16_t* pwcText, f32 fArgument);
    GLYNT_ControllerInput::Situation MakeSituation(bool bAsPlayer) const;
    bool RunsServer() const;
    void UpdateRemoteView();
    void UseWeaponPickup();
    void SetHUDPrompt();
    void ClearRemoteCamera();
    bool AreBotControlsOn() const { return s_bUseBotControls && !s_bBotsSuppressed; }
    void UpdateBotMovement(f32& rfWalk, f32& rfStrafe);

    GLYNT_ControllerInput m_xInput;
    std::unique_ptr<GLYNT_Camera_Shake_System> m_pxShakeSystem;
    std::unique_ptr<GLYNT_Controller_LOSManager> m_pxLOSManager;
    std::unique_ptr<GLYNT_ControllerInventory> m_pxInventory;
    GLYNT_GameCamera m_xGameCamera;
    GLYNT_WeaponInput m_xLastWeaponInput;

    s32 m_iPlayerHealth;
    s32 m_iSeatKind;
    Tevra_Guid m_uVehicle;
    u32 m_uTurretMount = 1;
    s32 m_iPendingSquadCommand;
    f32 m_fSquadCommandDelay;
    Tevra_Vector_3 m_xCommandPosition;
    const GLYNT_CameraView* m_pxRemoteCameraView;
    Tevra_Guid m_uRemoteCameraEntity;
    GLYNT_CameraView m_xHoverCameraView;
    Tevra_Guid m_uHoverCamera = TEVRA_GUID_UNREGISTERED;
    GLYNT_PlayerTasks m_xToldTasks;
    bool m_bRemoteViewOn;
    bool m_bPictureInPicturePass;
    bool m_bBinocularZoom;
    bool m_bNightVision;
    bool m_bJumpRequest;
    bool m_bSwimming;
    bool m_bQuickSelectModifier;
    bool m_bEnteredVehicle;
    f32 m_fBreath;
    f32 m_fTimeWithoutInput;
    f32 m_fPushStrength;
    f32 m_fPushX;
    f32 m_fPushZ;
    f32 m_fFlash;
    Tevra_Euler_3 m_xPlatformAngles;
    Tevra_Guid m_uPlatform;
    bool m_bPlatformValid;
    f32 m_fPlatformReferenceYaw;
    Tevra_Guid m_uSelectedEntity;
    s32 m_iHUDPrompt;
    u32 m_uLevelStartFrame;
    f32 m_fBotWanderPhase;
    u32 m_uBotRandomBits;
    u32 m_uBotJumpCalls;
    u32 m_uBotProneCalls;
    bool m_bBotButton5;

    std::unique_ptr<GLYNT_PlayerState_Client> m_pxPlayerState;
    // The HUD reads its player through the source: the source outlives it.
    std::unique_ptr<GLYNT_HUD_Source> m_pxHUDSource;
    std::unique_ptr<GLYNT_HUD> m_pxHUD;
    std::unique_ptr<GLYNT_HUD_RemoteCamera> m_pxRemoteCameraHUD;
    f32 m_afMessageStamps[NUM_MESSAGE_STAMPS];
    Tevra_Guid m_uMedic;
    f32 m_fMedicAttachTime;
    f32 m_fLastHealthSoundTime;
    s32 m_iTeam;

    static bool s_bUsePlayerState;
    static bool s_bHUDEnabled;
    static f32 s_fCameraShakeScale;
    static bool s_bLookAcceleration;
    static bool s_bUseBotControls;
    static bool s_bBotHuntPlayers;
    static bool s_bBotTeleport;
    static s32 s_iBotSkill;
    static bool s_bBotsSuppressed; // set around the player's own reads of the controls
};
