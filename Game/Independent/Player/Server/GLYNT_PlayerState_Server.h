#pragma once
// GLYNT_PlayerState_Server: the host's half of a player's life, one per server player. It decides which of the
// nine player states the player is in, runs the respawn handshake with the owning client, ends spawn protection,
// turns death into calling for a medic or dead, moves every player to Ending when the game is over, reveals
// campers, drops carried flags, balls and tags on request, and tells the owning client every state change.
//
// A life: Starting (just joined, not placed) -> Respawning (the host places the player and sends the respawn
// request; the client acknowledges) -> SpawnProtect (4 s, or until the first attack) -> Playing -> Dying (4 s) ->
// CallMedic (while a friendly medic is near, up to 60 s) or Dead -> Respawning.
//
// The client only asks. Its state requests are the ones its own pages send (Starting, Spectating, Playing,
// CallMedic, Dead) with a parameter of 0 or 1; Respawning, SpawnProtect, Dying and Ending are the host's to
// decide, and play is reached only through Respawning and a placement: the host leaves Respawning only after
// its respawn request went out and the client acknowledged it. Player messages are taken only from the player's
// own machine, each kind no older than the last one accepted.
//
// Messages (From = the player; To 3, the player's machine, unless said):
//   0x8073 STATEREQ          client: u8 state, u8 parameter
//   0x8074 STATESET          host, guaranteed: u8 state [, u8 team-spawn status when Dead in a team game]
//   0x8075 RESPAWNREQ        host, guaranteed: built by the player's respawn operation
//   0x8076 RESPAWNACK        client: no data read
//   0x8077 SPAWNERRORSET     host, guaranteed: u8 spawn error
//   0x8078 SPAWNPARAMSSET    host, guaranteed: packed player info, u16 n, n-byte inventory snapshot
//   0x8079 SPAWNPARAMSREQ    client: packed player info; taken only while the player chooses his kit (Starting,
//                            Spectating, CallMedic, Dead) and within the game's rules (the world's check)
//   0x8086 DROPFLAGREQ       client: no data read
//   0x8087 REVEALSET         host, To 2 (the client halves): f32 x, y, z of the camper
//   0x8088 TEAMSPAWNALLOWED  host, guaranteed: u8 team-spawn status

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <vector>

struct GLYNT_InventorySnapshot;
class Tevra_Message;

// What the state machine asks of its player (the server player implements it).
class GLYNT_PlayerState_Owner
{
public:
    virtual ~GLYNT_PlayerState_Owner() = default;
    virtual Tevra_Guid GetPlayerGuid() const = 0;
    virtual Tevra_Vector_3 GetStatePosition() const = 0;
    // The third column of the orientation (the facing), and the velocity when the player has a body.
    virtual Tevra_Vector_3 GetFacing() const = 0;
    virtual bool GetVelocity(Tevra_Vector_3& rxVelocity) const = 0;
    virtual f32 GetStateHealth() const = 0;
    virtual void SetStateHealth(f32 fHealth) = 0;
    virtual void ApplyStateProperties(const GLYNT_PlayerStateProperties& rxProperties) = 0;
    // Starting: a random start position of the level for the body (the spawn system's placement of kind 4).
    virtual void PlaceAtStartPosition() = 0;
    // The player's respawn operation: places the player at the target and builds the respawn request message;
    // none when the placement failed (riSpawnError says why).
    virtual Tevra_Message* Respawn(s32 iTarget, s32& riSpawnError, u16 uMessageId, Tevra_Guid uDestination) = 0;
    // The command flags of the current command (bit 0x20 the talk button).
    virtual u32 GetCommandFlags() const = 0;
    virtual bool IsInMissionArea() const = 0;
    virtual bool IsInServerPlayerList() const = 0;
    // A new loadout from the player info's weapon choices.
    virtual void SetLoadoutFromInfo(const GLYNT_PlayerInfo& rxInfo) = 0;
    // The inventory's snapshot; false without an inventory.
    virtual bool GetInventorySnapshot(GLYNT_InventorySnapshot& rxSnapshot) const = 0;
};

// The host's systems around the state machine. The game installs one; every operation has a neutral default.
class GLYNT_PlayerState_World
{
public:
    virtual ~GLYNT_PlayerState_World() = default;
    // Seconds of latency of the player's machine (the ping of its connection by default).
    virtual f32 GetLatency(Tevra_Guid uPlayer) const;
    virtual void AddPlayer(Tevra_Guid /*uPlayer*/, bool /*bScoring*/) {}
    virtual void RemovePlayer(Tevra_Guid /*uPlayer*/, bool /*bScoring*/) {}
    // Destroys the claymores, satchel charges and medipacks the player owns.
    virtual void RemoveOwnedDevices(Tevra_Guid /*uPlayer*/) {}
    // The player's team-spawn status for STATESET and TEAMSPAWNALLOWED.
    virtual u8 GetTeamSpawnStatus(Tevra_Guid /*uPlayer*/) const { return 1; }
    // The game state's check of a player info a client sent; it may correct the record, false refuses it.
    virtual bool ValidatePlayerInfo(Tevra_Guid /*uPlayer*/, GLYNT_PlayerInfo& /*rxInfo*/) const { return true; }
    // A dropped carried item (2, 3 flags, 4 ball, 5 tag) becomes a pickup, and its dropped event is raised.
    virtual void DropCarriedItem(Tevra_Guid /*uPlayer*/, s32 /*iItem*/, const Tevra_Vector_3& /*xPosition*/,
                                 const Tevra_Vector_3& /*xThrow*/, f32 /*fLifetime*/)
    {
    }
    // A dying player leaves a health (kind 0) or ammunition (kind 1) pickup, thrown the given way.
    virtual void DropDeathPickup(Tevra_Guid /*uPlayer*/, s32 /*iKind*/, const Tevra_Vector_3& /*xPosition*/,
                                 const Tevra_Vector_3& /*xThrow*/, f32 /*fLifetime*/)
    {
    }
    // A dying player loses its carried item: the dropped event is raised always, the pickup made only when asked
    // (not outside the mission area).
    virtual void LoseCarriedItem(Tevra_Guid uPlayer, s32 iItem, const Tevra_Vector_3& xPosition,
                                 const Tevra_Vector_3& xThrow, f32 fLifetime, bool bMakePickup)
    {
        if (bMakePickup)
            DropCarriedItem(uPlayer, iItem, xPosition, xThrow, fLifetime);
    }
    // Seconds a dropped item lies before it returns ("SetFlagPickupLifetime" and the others, 15 by default).
    virtual f32 GetPickupLifetime(s32 /*iItem*/) const { return 15.0f; }
    virtual void CountCamping(Tevra_Guid /*uPlayer*/) {}

    static GLYNT_PlayerState_World& Get();
    static void Set(GLYNT_PlayerState_World* pxWorld);
};

class GLYNT_PlayerState_Server
{
public:
    static constexpr f32 SPAWN_PROTECT_SECONDS = 4.0f;
    static constexpr f32 DYING_SECONDS = 4.0f;
    static constexpr f32 CALL_MEDIC_SECONDS = 60.0f;
    static constexpr f32 RESPAWN_ACK_SECONDS = 0.5f;
    static constexpr f32 MAX_RESPAWN_LATENCY = 3.0f;
    // A respawn request unanswered this long is made again: the player's machine may not have had its player
    // yet to take the first.
    static constexpr f32 RESPAWN_RESEND_SECONDS = 5.0f;
    static constexpr f32 REVIVE_GIVE_UP_SECONDS = 5.0f;
    static constexpr f32 DROP_AFTER_SECONDS = 1.5f;
    static constexpr f32 MEDIC_RANGE_SQUARED = 2500.0f; // 50 m
    static constexpr f32 FALL_OUT_HEIGHT = 400.0f;
    static constexpr s32 SPAWN_TARGET_DEBRIEFING = 2;
    static constexpr s32 SPAWN_TARGET_REVIVE = 3;
    static constexpr s32 SPAWN_TARGET_ZONE_BASE = 9;
    static constexpr u32 TALK_BUTTON = 0x20;

    explicit GLYNT_PlayerState_Server(GLYNT_PlayerState_Owner* pxOwner);
    ~GLYNT_PlayerState_Server();
    GLYNT_PlayerState_Server(const GLYNT_PlayerState_Server&) = delete;
    GLYNT_PlayerState_Server& operator=(const GLYNT_PlayerState_Server&) = delete;

    // Once a frame from the player's update.
    void Update(f32 fFrameTime);
    // The host's own request (always false, as the table says the request is only recorded).
    bool RequestState(s32 eState, s32 iParameter);
    // Player messages routed to the player; true when consumed.
    bool HandleMessage(Tevra_Message* pxMessage);
    // The player attacked (attack messages end spawn protection).
    void NoteAttack() { m_bHasAttacked = true; }

    bool IsInPlay(bool bAllowRespawning) const;
    s32 GetTeam() const;
    bool IsCamperRevealed() const { return m_fCamperRevealCountdown > 0.0f; }
    bool IsFriendlyMedicNearby() const;
    void RemoveOwnedDevices();

    // The state of the server player with the GUID (0 when none), and its team (0 when none).
    static s32 GetActorPlayerState(Tevra_Guid uGuid);
    static s32 GetActorTeam(Tevra_Guid uGuid);

    // ---- State ----
    s32 GetCurrentState() const { return m_eCurrentState; }
    s32 GetNextState() const { return m_eNextState; }
    f32 GetTimeInState() const { return m_fTimeInState; }
    s32 GetRequestParameter() const { return m_iRequestParameter; }
    // Where the last respawn request placed the player (the spawn target; -1 before his first).
    s32 GetLastSpawnTarget() const { return m_iLastSpawnTarget; }
    s32 GetSpawnError() const { return m_iSpawnError; }
    s32 GetTeamSwapCount() const { return m_iTeamSwapCount; }
    s32 GetRespawnCount() const { return m_iRespawnCount; }
    bool HasBeenInPlay() const { return m_bHasBeenInPlay; }
    bool IsRespawnRequestSent() const { return m_bRespawnRequestSent; }
    const GLYNT_PlayerStateProperties& GetProperties() const { return m_xProperties; }
    GLYNT_PlayerStateInfo& GetStateInfo() { return m_xStateInfo; }
    const GLYNT_PlayerStateInfo& GetStateInfo() const { return m_xStateInfo; }
    // Replaces the whole record; in network games the name is then the one the server's player table holds.
    void SetStateInfo(const GLYNT_PlayerStateInfo& rxInfo, Tevra_Guid uPlayer);

    // ---- The carried item ----
    void SetCarriedItem(s32 iItem);
    void EndCarriedItem();
    // Death: health and ammunition pickups as asked (thrown backwards), then the carried item, which ends.
    void DropOnDeath(bool bDropHealth, bool bDropAmmo);

private:
    void EnterState(s32 eState);
    void RunStateUpdate();
    void UpdateRespawning();
    bool MakeRespawnRequest();
    // The last placement told to the client, told again.
    void ResendRespawnRequest();
    void CheckCamper();
    bool IsGameOver() const;
    bool IsMultiplayer() const;
    bool IsCampaign() const;
    void ApplyProperties(s32 eState, bool bRespawnSent);
    void SendToClient(u16 uMessageId, const u8* pData, u32 uSize, bool bGuaranteed);
    bool HandleStateRequest(const Tevra_Message& rxMessage);
    bool HandleSpawnParams(const Tevra_Message& rxMessage);
    // Starting, Spectating, CallMedic and Dead: the states whose pages let the player choose his kit.
    bool IsChoosingKit() const;
    void HandleDropFlag();
    Tevra_Vector_3 GetThrowVector() const;

    GLYNT_PlayerState_Owner* m_pxOwner;
    GLYNT_PlayerStateInfo m_xStateInfo;
    GLYNT_PlayerStateProperties m_xProperties;
    s32 m_eCurrentState = GLYNT_PLAYERSTATE_STARTING;
    s32 m_eNextState = GLYNT_PLAYERSTATE_STARTING;
    f32 m_fTimeInState = 0.0f;
    f32 m_fLastRespawnRequestTime = 0.0f;
    bool m_bHasBeenInPlay = false;
    bool m_bHasAttacked = false;
    bool m_bRespawnRequestSent = false;
    bool m_bRespawnAcknowledged = false;
    // The data of the last respawn request sent, for a request that goes unanswered.
    std::vector<u8> m_xRespawnRequestData;
    f32 m_afTimeStamps[3] = {};
    bool m_abTimeStampSet[3] = {};
    s32 m_iSpawnError = 0;
    s32 m_iPreviousSpawnError = 0;
    s32 m_iRequestParameter = 0;
    s32 m_iLastSpawnTarget = -1;
    s32 m_iTeamSwapCount = 0;
    s32 m_iRespawnCount = 0;
    f32 m_fLastFrameTime = 0.0f;
    f32 m_fCamperStillTime = 0.0f;
    f32 m_fCamperRevealCountdown = 0.0f;
    f32 m_fCarrierRevealCountdown = 0.0f;
    Tevra_Vector_3 m_xCamperAnchor;
};
