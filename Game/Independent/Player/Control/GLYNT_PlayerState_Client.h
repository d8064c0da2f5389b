#pragma once
// GLYNT_PlayerState_Client: a local player's half of the player state machine. The host decides the state and says
// so (GLYNT_MSG_PLAYER_STATESET); this half asks for states, answers respawn requests, asks for and receives its
// spawn parameters, and asks to drop a carried flag. What it sends are requests: the host judges each by the
// machine it came from. A state the host sets is entered at the next Update, so the actions of leaving and entering
// a state run at one point of the frame; of two state sets in a frame the last wins.
//
// Messages (To and From the player's GUID; little-endian):
//   GLYNT_MSG_PLAYER_STATEREQ       client to host, guaranteed   u8 state, u8 parameter
//   GLYNT_MSG_PLAYER_STATESET       host to client               u8 state [, u8 parameter]
//   GLYNT_MSG_PLAYER_RESPAWNREQ     host to client               (the spawn, read by the controller)
//   GLYNT_MSG_PLAYER_RESPAWNACK     client to host, guaranteed   f32 the host's own clock on the host, else the
//                                                                request's sent time
//   GLYNT_MSG_PLAYER_SPAWNERRORSET  host to client               u8 spawn error
//   GLYNT_MSG_PLAYER_SPAWNPARAMSSET host to client               packed player info, u16 n, n bytes of inventory
//                                                                snapshot, nothing after
//   GLYNT_MSG_PLAYER_SPAWNPARAMSREQ client to host, guaranteed   packed player info
//   GLYNT_MSG_PLAYER_DROPFLAGREQ    client to host               none
//   GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED host to client             u8 value

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Independent/Core/Tevra_Types.h"

#include <memory>

class GLYNT_Pause_PlayerStates;
class GLYNT_PlayerStateOwner;
class Tevra_Message;

class GLYNT_PlayerState_Client
{
public:
    static constexpr s32 SOUND_LEFT_RESPAWNING = 4040;
    static constexpr s32 SOUND_LEFT_DYING = 4041;
    static constexpr f32 DROP_FLAG_WAIT_SECONDS = 1.0f;
    static constexpr f32 LAG_SECONDS = 3.0f;
    static constexpr char16_t MENU_ICON = 0xE8B6;

    enum eStamp : u32
    {
        STAMP_TEAMSPAWNALLOWED = 0,
        STAMP_STATESET = 1,
        STAMP_RESPAWNREQ = 2,
        STAMP_SPAWNERROR = 3,
        STAMP_SPAWNPARAMS = 4,
        NUM_STAMPS = 5,
    };

    // The client players' notices (the client humans install them): a respawn begins, spawn parameters arrived.
    struct ClientPlayerNotices
    {
        void (*pfnRespawn)() = nullptr;
        void (*pfnSpawnParameters)() = nullptr;
    };
    static void SetClientPlayerNotices(const ClientPlayerNotices& xNotices);

    explicit GLYNT_PlayerState_Client(GLYNT_PlayerStateOwner& rxOwner);
    ~GLYNT_PlayerState_Client();
    GLYNT_PlayerState_Client(const GLYNT_PlayerState_Client&) = delete;
    GLYNT_PlayerState_Client& operator=(const GLYNT_PlayerState_Client&) = delete;

    // Deletes the menu object (also done by the destructor).
    void Shutdown();

    // True in SpawnProtect and Playing only.
    bool CanAct() const;
    // Asks the host for a state: 0, 1, 6 and 8 as they are, 2..4 as Playing, 5 and 7 as Dead. A state above 8 is
    // reported and nothing is sent; a parameter above 254 is reported and sent as its low 8 bits. True when the
    // message went out.
    bool RequestState(s32 iState, s32 iParameter);
    // Sends the player info; the answer is awaited. Returns whether the request is valid.
    bool RequestSpawnParams(const GLYNT_PlayerInfo& rxInfo);
    bool AreSpawnParametersAccepted() const { return m_bSpawnParametersAnswered && m_bSpawnParametersValid; }

    // The property record of the state, adjusted for this frame: the rule state's limits, a carrier's weapons, an
    // open menu.
    void GetProperties(GLYNT_PlayerStateProperties& rxProperties) const;
    // The fade of a spawn, stopped at once.
    void StopScreenFade();

    // The host's player-state messages; true when handled. Stale and malformed messages are dropped (reported).
    bool HandleMessage(Tevra_Message* pxMessage);
    // The stamp slot of one of the player-state messages; null for another ID.
    f32* GetMessageTimeStamp(u16 uMessageId);

    // Once per frame from the controller.
    void Update();

    s32 GetState() const { return m_iState; }
    s32 GetRequestedState() const { return m_iRequestedState; }
    s32 GetStateParameter() const { return m_iStateParameter; }
    // The teams the host lets the player change to, as it last said while he was dead (bit 0 team 4, bit 1 team 5,
    // bit 2 the spectators); every team until it has said.
    static constexpr u8 ALL_TEAMS = 7;
    u8 GetTeamPermission() const { return m_uTeamPermission; }
    s32 GetSpawnChoice() const { return m_iSpawnChoice; }
    // The spawn zone the player's pages chose for his next spawn (-1 none); the host's answer replaces it.
    void SetSpawnChoice(s32 iZone) { m_iSpawnChoice = iZone; }
    // The player the local player watches while he waits (TEVRA_GUID_UNREGISTERED none).
    Tevra_Guid GetSpectateTarget() const { return m_uSpectateTarget; }
    void SetSpectateTarget(Tevra_Guid uTarget) { m_uSpectateTarget = uTarget; }
    s32 GetSpawnError() const { return m_iSpawnError; }
    f32 GetTimeInState() const { return m_fTimeInState; }
    bool HasPlayed() const { return m_bHasPlayed; }
    bool IsRespawnAcknowledged() const { return m_bRespawnAcknowledged; }
    bool IsRespawnRequested() const { return m_bRespawnRequested; }
    // The idle time; 0 unless this machine is a client of a game over the external network that runs.
    f32 GetIdleTime() const;
    const GLYNT_PlayerInfo& GetSpawnPlayerInfo() const { return m_xSpawnPlayerInfo; }
    GLYNT_PlayerStateOwner& GetOwner() const { return m_rxOwner; }
    GLYNT_Pause_PlayerStates& GetMenu() { return *m_pxMenu; }

private:
    void ChangeState(s32 iNewState);
    void SwitchNightVisionOff();
    void UpdateMenuAndIdle();
    void UpdateDropFlag();
    bool Send(u16 uMessageId, const u8* pucData, u32 uSize, bool bGuaranteed);
    bool HandleSpawnParameters(const Tevra_Message& rxMessage);
    // A mask from the host; anything beyond the three team bits is reported and leaves the mask as it was.
    void TakeTeamPermission(const Tevra_Message& rxMessage, u8 uMask);

    GLYNT_PlayerStateOwner& m_rxOwner;
    std::unique_ptr<GLYNT_Pause_PlayerStates> m_pxMenu;
    GLYNT_PlayerStateProperties m_xProperties;
    s32 m_iSpawnChoice;
    Tevra_Guid m_uSpectateTarget = TEVRA_GUID_UNREGISTERED;
    s32 m_iStateParameter;
    u8 m_uTeamPermission = ALL_TEAMS;
    s32 m_iState;
    s32 m_iRequestedState;
    s32 m_iSpawnError;
    f32 m_fTimeInState;
    f32 m_fDropFlagTimer;
    f32 m_fRespawnSentTime;
    bool m_bHasPlayed;
    bool m_bRespawnAcknowledged;
    bool m_bRespawnRequested;
    f32 m_afStamps[NUM_STAMPS];
    bool m_bSpawnParametersAnswered;
    bool m_bSpawnParametersValid;
    f32 m_fIdleTime;
    bool m_bVoter = false; // holds a voter record for its player
    GLYNT_PlayerInfo m_xSpawnPlayerInfo;
};
