#pragma once
// GLYNT_ServerEntity_Player: the host's half of a human player, local or remote (single player and co-operative
// games included). A server human that owns the player's state machine (GLYNT_PlayerState_Server), keycards,
// visibility record and server inventory, takes the player's messages, can be harmed only while its state is
// Playing (and then through its body armour first), hurts itself on hard landings, drowns in campaign water,
// leaves the mission area at its peril, makes noise as it runs, picks up what it walks over and respawns where the
// spawn system places it. What it asks of the objectives, the events, its squad and its intelligence and
// bomb-disarm work goes through GLYNT_ServerPlayer_Hooks.
//
// The player's messages (every one from the player's own machine only, as the network front routes them):
//   39, 67                    the command layer (movement; GLYNT_ServerEntity_NetworkFPSPlayer)
//   0x8016, 0x802F, 0x8030, 0x8032, 0x8035, 0x808B
//                             the host's own notices for the player's client, relayed to its machine unchanged
//   0x8036, 0x8037, 0x8039    the state machine learns of the attack, then the server inventory takes it
//   0x8045                    an order to the player's squad (read by the squad)
//   0x8051                    u8: bit 0 is the client's flag (flag bit 2)
//   0x8073, 0x8076, 0x8079, 0x8086   the state machine
//   0x808E                    u8: the material type under the feet, 0..15 (another is refused and the last
//                             good one kept)
//   anything else             the server human
//
// Respawn request (0x8075, guaranteed, To 3): f32 x, y, z; f32 quaternion x, y, z, w; u16 n; u16 flags (bits 0..1
// posture, bit 2 the client's flag); then the n-byte inventory snapshot.

#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_NetworkFPSPlayer.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerState_Server.h"
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"
#include "Game/Independent/Inventory/GLYNT_Keycard_Manager.h"
#include "Game/Independent/Inventory/GLYNT_Visibility_Record.h"

class GLYNT_ServerEntity_Pickup;
class GLYNT_ServerInventory_System;

// The player's own words in its save data (36 bytes, little-endian):
//   +0  u32 attached vehicle GUID (999 none)   +4  f32 air 0..1   +8  s32 nearest waypoint (-1 none)
//   +12 u32 flags (bits 0..2)                  +16 5 x 32-bit further words, kept as stored; the third (+24) is
//                                                  the running time, f32 seconds
struct GLYNT_PlayerSaveWords
{
    static constexpr u32 SIZE = 36;
    static constexpr u32 NUM_FURTHER = 5;
    static constexpr u32 RUNNING_TIME_WORD = 2;

    Tevra_Guid m_uAttachedVehicle = TEVRA_GUID_UNREGISTERED;
    f32 m_fAir = 1.0f;
    s32 m_iNearestWaypoint = -1;
    u32 m_uFlags = 0;
    u32 m_auFurther[NUM_FURTHER] = {};

    void Write(Tevra_RecordWriter& rxWriter) const;
    // Fails the reader for air outside 0..1 (or not a number), flags beyond bit 2, a waypoint below -1 or a
    // running time that is not a finite, non-negative number.
    void Read(Tevra_RecordReader& rxReader);
};

class GLYNT_ServerEntity_Player : public GLYNT_ServerEntity_Human,
                                  public GLYNT_ServerEntity_NetworkFPSPlayer,
                                  public GLYNT_ServerPlayerLink,
                                  public GLYNT_PlayerState_Owner
{
public:
    static constexpr u32 FLAG_REFRESH_WAYPOINT = 1u;
    static constexpr u32 FLAG_IGNORE_LANDING = 2u;
    static constexpr u32 FLAG_CLIENT = 4u;
    static constexpr s32 NUM_FLOOR_MATERIALS = 16;
    static constexpr f32 FALL_DAMAGE_SPEED = 10.85f;
    static constexpr f32 FALL_DAMAGE_SCALE = 0.30395138f;
    static constexpr f32 AIR_SECONDS = 30.0f;
    static constexpr f32 MISSION_AREA_SECONDS = 10.0f;
    static constexpr f32 NOISE_INTERVAL = 0.5f;
    static constexpr u32 CREATE_SIZE = 216;
    static constexpr f32 LEAN_RECOVERY_SECONDS = 1.0f;
    static constexpr f32 HOVER_CAMERA_CLEARANCE = 2.0f;
    static constexpr u32 STAND_UP_FRAMES = 16; // how often a squeezed body tries to stand up again
    static constexpr s32 BOX_STANDING = 0;
    static constexpr s32 BOX_LOW_STANDING = 4;  // the lower standing box a body is squeezed into

    // Lean actions.
    enum : s32
    {
        LEAN_ACTION_NONE = 0,
        LEAN_ACTION_LEANING = 37,
        LEAN_ACTION_RELEASED = 38,
        LEAN_ACTION_RECOVERING = 40,
    };

    // Campaign spawn states.
    enum : s32
    {
        CAMPAIGN_NEW = 0,
        CAMPAIGN_SPAWNED = 1,
        CAMPAIGN_PLACED = 2,
        CAMPAIGN_JOINED = 3,
        CAMPAIGN_RESTORED = 4,
        CAMPAIGN_DIED = 5,
    };

    explicit GLYNT_ServerEntity_Player(Tevra_Guid uGuid);
    ~GLYNT_ServerEntity_Player() override;

    // A player who joined: its state info (the player info among it) and a new inventory from its loadout.
    static GLYNT_ServerEntity_Player* CreateFromJoin(Tevra_Guid uGuid, const GLYNT_PlayerStateInfo& rxJoin);
    // The live server player with the GUID.
    static GLYNT_ServerEntity_Player* FindPlayer(Tevra_Guid uGuid);

    // ---- The entity ----------------------------------------------------------------------------------------
    bool HandleMessage(Tevra_Message* pxMessage) override;
    using GLYNT_ServerEntity_Human::GetPosture;
    using GLYNT_ServerEntity_Human::SetPosture;
    using GLYNT_ServerEntity_Human::GetHealth;
    using GLYNT_ServerEntity_Human::SetHealth;
    void Update() override;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override;
    using GLYNT_ServerEntity_Human::ApplyDamage;
    s32 GetTeam() const override;
    bool GetExplosionTargetPoint(Tevra_Vector_3& rxPoint) const override;
    bool CanPickUp(s32 iPickupKind) const override;
    bool PickUp(Tevra_Guid uPickup, s32 iPickupKind, s32 iFlagTeam, bool bDropped) override;
    bool OnLevelRestart() override;
    void OnDestroyed() override;
    void ApplyExplosionShock(f32 fStrength) override;
    void RequestDyingState(u32 uFlag) override;

    // ---- The player's own operations ----------------------------------------------------------------------
    void DamageArmour(const GLYNT_DamageRecord& rxRecord);
    // The landing check: without ground contact the vertical speed is sampled; on contact a hard one hurts.
    void UpdateFalling(bool bOnGround, f32 fVerticalSpeed);
    bool RestoreHealth();
    void RefillAmmo();
    // A new server inventory filled from the player info; its current weapon the given one (49: the first held).
    void SetLoadout(GLYNT_Weapon_Type eCurrent);
    // Sets a higher health and tells the owning client (at most once a frame).
    void RaiseHealth(f32 fHealth);
    bool IsPlaced() const;
    // Launches a hover camera a metre in front (nothing within 2 m along the facing), or recalls the one there is.
    // True when a camera was made or removed. The local controller steers it while it is in camera mode.
    bool ToggleHoverCamera();
    void SendHoverCamera();
    Tevra_Guid GetHoverCamera() const { return m_uHoverCamera; }
    // Set by the local controller: while on, the player's direct commands steer its hover camera.
    void SetHoverCameraMode(bool bOn) { m_bHoverCameraMode = bOn; }
    // The vehicle the client halves show the player in (999: none); a change goes to every client's copy (0x8043).
    void SetAttachedVehicle(Tevra_Guid uVehicle);
    Tevra_Guid GetAttachedVehicle() const { return m_uAttachedVehicle; }
    // The vehicle he stands on without a seat, and which carries him along (999: none); the vehicle keeps it.
    void SetSemiAttachedVehicle(Tevra_Guid uVehicle) { m_uSemiAttachedVehicle = uVehicle; }
    Tevra_Guid GetSemiAttachedVehicle() const { return m_uSemiAttachedVehicle; }

    // ---- What the clients see -------------------------------------------------------------------------------
    // The player's update record (GLYNT_ClientUpdateMessage_Player, 68 bytes); false for a short buffer.
    bool FillPlayerUpdate(u8* pRecord, u32 uSize) const;
    // The player's create record (216 bytes: update record, human create record, state record, vehicle).
    bool FillCreateRecord(u8* pRecord, u32 uSize) const;
    void SendClientUpdate() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;

    // ---- Save data: the state record (124 bytes), the squad's record (72), the player's words, the command layer's,
    // then the human's (whose actor record carries the server inventory) -----------------------------------------
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    // Refuses (the record given up, reported) data whose state record or words are out of range. A restored
    // player respawns where it was saved (campaign spawn state 4).
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    bool HasOwnServerInventory() const override { return true; }
    // With internet play his commands move his body, seated or not.
    bool IsBodyAlwaysOwnerMoved() const override { return IsMovedByCommands(); }
    // The squad takes up its stored order, then the human's own step.
    void OnLoadedFromSave() override;
    // The entity factory's maker for a player in a level or a saved game: it reads the record, then plays.
    static Tevra_Entity_Server* CreateFromLevel(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    f32 GetRunningTime() const { return m_fRunningTime; }
    // The mission volumes' verdict: 0 inside, 1 outside (10 s to come back), 2 out at once. Too long out fails a
    // campaign's mission (the co-operative area a co-operative game's) and kills a player elsewhere.
    void SetMissionAreaState(s32 iState) { m_iMissionAreaState = iState; }
    void SetCoopMissionAreaState(s32 iState);
    // The player's orientation turned by the vehicle it is shown in (its own when the vehicle cannot be found).
    Tevra_Matrix GetOverallOrientation() const;
    // The intelligence gathered and the leach, scan or disarm running (none without those systems).
    GLYNT_PlayerTasks GetTasks() const;
    // The pickup's weapon type and rounds, for the weapon pickup (kind 7); set by the pickup before PickUp.
    void SetPickupWeapon(GLYNT_Weapon_Type eType, u16 uRounds);
    void SetPickupKeycard(s32 iKey) { m_iPickupKeycard = iKey; }

    // False only while the player is being made (its state machine comes last).
    bool HasPlayerState() const { return m_pxPlayerState != nullptr; }
    GLYNT_PlayerState_Server& GetPlayerState() { return *m_pxPlayerState; }
    const GLYNT_PlayerState_Server& GetPlayerState() const { return *m_pxPlayerState; }
    GLYNT_ServerInventory_System* GetInventory() const;
    GLYNT_Keycard_Manager& GetKeycards() { return m_xKeycards; }
    GLYNT_Visibility_Record& GetVisibility() { return m_xVisibility; }
    f32 GetArmour() const { return m_fArmour; }
    void SetArmour(f32 fArmour) { m_fArmour = fArmour; }
    s32 GetFloorMaterial() const { return m_iFloorMaterial; }
    u32 GetPlayerFlags() const { return m_uFlags; }
    s32 GetCampaignSpawnState() const { return m_iCampaignSpawnState; }
    void SetCampaignSpawnState(s32 iState) { m_iCampaignSpawnState = iState; }
    f32 GetAir() const { return m_fAir; }
    u32 GetShotCount() const { return m_uShots; }
    u32 GetEnemyHitCount() const { return m_uEnemyHits; }

    // ---- GLYNT_ServerPlayerLink ------------------------------------------------------------------------------
    Tevra_Guid GetPlayerGuid() const override { return GetGuid(); }
    Tevra_Vector_3 GetNetworkPosition() const override;
    s32 GetPlayerTeam() const override { return GetTeam(); }
    s32 GetPlayerSkill() const override;
    s32 GetPlayerStateValue() const override { return m_pxPlayerState->GetCurrentState(); }
    bool IsPlayerInPlay(bool bAllowRespawning) const override { return m_pxPlayerState->IsInPlay(bAllowRespawning); }
    void RequestPlayerState(s32 iState, s32 iParameter) override { m_pxPlayerState->RequestState(iState, iParameter); }
    f32 GetPlayerHealth() const override { return GetHealth(); }
    f32 GetPlayerMaxHealth() const override { return GetMaxHealth(); }
    void RaisePlayerHealth(f32 fHealth) override { RaiseHealth(fHealth); }
    void CountShot(bool bEnemyHit) override;
    void RaiseVisibility(f32 fNoise, f32 fFlash) override;
    void NoteAttack() override { m_pxPlayerState->NoteAttack(); }

    // ---- GLYNT_PlayerState_Owner ----------------------------------------------------------------------------
    Tevra_Vector_3 GetStatePosition() const override { return Tevra_ServerEntity_PhysicalObject::GetPosition(); }
    Tevra_Vector_3 GetFacing() const override;
    using Tevra_ServerEntity_PhysicalObject::GetVelocity;
    bool GetVelocity(Tevra_Vector_3& rxVelocity) const override;
    f32 GetStateHealth() const override { return GetHealth(); }
    void SetStateHealth(f32 fHealth) override { SetHealth(fHealth); }
    void ApplyStateProperties(const GLYNT_PlayerStateProperties& rxProperties) override;
    void PlaceAtStartPosition() override;
    Tevra_Message* Respawn(s32 iTarget, s32& riSpawnError, u16 uMessageId, Tevra_Guid uDestination) override;
    u32 GetCommandFlags() const override { return m_uCommandFlags; }
    bool IsInMissionArea() const override { return m_iMissionAreaState == 0; }
    bool IsInServerPlayerList() const override { return FindPlayer(GetGuid()) == this; }
    void SetLoadoutFromInfo(const GLYNT_PlayerInfo& rxInfo) override;
    bool GetInventorySnapshot(GLYNT_InventorySnapshot& rxSnapshot) const override;

    // The live-player source of the game's server and client layers.
    static bool IsLivePlayer(Tevra_Guid uGuid);
    static bool GetLivePlayerTeam(Tevra_Guid uGuid, s32& riTeam);
    static const char16_t* GetLivePlayerName(Tevra_Guid uGuid);
    static Tevra_Guid GetLivePlayer(u32 uIndex);

    // The command layer's flags of the current command (the talk button among them).
    void SetCommandFlags(u32 uFlags) { m_uCommandFlags = uFlags; }

    // ---- The command layer (GLYNT_ServerEntity_NetworkFPSPlayer) -------------------------------------------------
    // Whether the body's box for the posture fits where the player stands.
    bool CanChangePosture(s32 iPosture) override;
    // The posture, the body's box and how visible the posture leaves the player.
    void ChangePosture(s32 iPosture) override;
    void SetZoomed(bool bZoomed) override { m_bZoomed = bZoomed; }
    // The command's buttons become the command flags; the lean button leans by the walk and strafe axes.
    void ProcessCommandActions(const GLYNT_PlayerCommand& xCommand) override;
    Tevra_Dynamic_Object* GetDynamicObject() const override { return GetDynamicsBlock(); }
    bool IsDead() const override { return GetHealth() <= 0.0f; }
    s32 GetLeanAction() const { return m_iLeanAction; }
    f32 GetLeanAmount() const { return m_fLeanAmount; }
    f32 GetLeanForward() const { return m_fLeanForward; }

private:
    void SendToOwningClient(u16 uMessageId, const u8* pData, u32 uSize);
    // The player's machine asks to take the weapon pickup he looks at (GLYNT_MSG_INVENTORY_PICKUP_WEAPON).
    void HandleWeaponSwapRequest(const Tevra_Message& rxMessage);
    bool CheckWeaponPickupGive(const Tevra_Message& rxMessage);
    GLYNT_ServerEntity_Pickup* FindWeaponPickupInView(u32 uWeaponType) const;
    // The command layer's answers go only to a machine that can take them.
    void SendToClientHalf(u16 uMessageId, const u8* pucData, u32 uSize) override;
    // Passes the player's direct command on to its hover camera; false when there is no camera to steer.
    bool SteerHoverCamera(const Tevra_Message& rxMessage);
    void UpdateAir(f32 fFrameTime);
    // Leaning ends while the body floats, and comes back only after a second on its feet.
    void UpdateLean(f32 fFrameTime);
    void UpdateMissionArea(f32 fFrameTime);
    // Every 16th frame: the lower standing box goes back to the full one where that fits.
    void StandUpIfRoom();
    // Damage past the check of whether the player can be harmed now: armour first, then the body.
    void ApplyPlayerDamage(const GLYNT_DamageRecord& rxRecord);
    // Every player of this machine has a server player placed in the world.
    static bool AreLocalPlayersSpawned();
public:
    // Movement noise: above 3 m/s the floor's noise is raised every 0.5 s; nearly still restarts the count.
    void UpdateNoise(f32 fFrameTime, f32 fSpeedSquared);

private:

    GLYNT_PlayerState_Server* m_pxPlayerState = nullptr;
    GLYNT_PlayerStateProperties m_xCurrentProperties;
    bool m_bPropertiesApplied = false;
    f32 m_fPreviousVerticalSpeed = 0.0f;
    f32 m_fAir = 1.0f;
    f32 m_fLastReportedAir = 1.0f;
    f32 m_fNoiseTimer = 0.0f;
    Tevra_Vector_3 m_xLastPosition;
    u32 m_uFlags = 0;
    s32 m_iCampaignSpawnState = CAMPAIGN_NEW;
    f32 m_fExplosionShock = 0.0f;
    s32 m_iMissionAreaState = 0;
    s32 m_iCoopMissionAreaState = 0;
    f32 m_fMissionAreaTimer = 0.0f;
    [[maybe_unused]] f32 m_fCoopMissionAreaTimer = 0.0f;
    f32 m_fArmour = 1.0f;
    s32 m_iFloorMaterial = 0;
    Tevra_Guid m_uAttachedVehicle = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uSemiAttachedVehicle = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uHoverCamera = TEVRA_GUID_UNREGISTERED;
    bool m_bHoverCameraMode = false;
    s32 m_iNearestWaypoint = -1;
    u32 m_auSaveWords[GLYNT_PlayerSaveWords::NUM_FURTHER] = {};
    f32 m_fRunningTime = 0.0f;
    GLYNT_PlayerTasks m_xSentTasks; // the timed work the player's machine was last told of
    u32 m_uShots = 0;
    u32 m_uEnemyHits = 0;
    u32 m_uCommandFlags = 0;
    bool m_bZoomed = false;
    s32 m_iLeanAction = 0; // 0 none, 37 leaning, 38 and 40 recovering
    f32 m_fLeanAmount = 0.0f;
    f32 m_fLeanForward = 0.0f;
    f32 m_fLeanRecoveryTime = 0.0f;
    u32 m_uLastHealthFrame = 0xFFFFFFFFu;
    GLYNT_Weapon_Type m_ePickupWeapon = GLYNT_NUM_REAL_WEAPONS;
    u16 m_uPickupRounds = 0;
    s32 m_iPickupKeycard = 0;
    GLYNT_Keycard_Manager m_xKeycards;
    GLYNT_Visibility_Record m_xVisibility;
};
