/*
 * Keeps a local player's state in step with the host. HandleMessage checks what arrives and
 * records the state asked for in m_iRequestedState; Update compares it with m_iState once a frame
 * and lets ChangeState do the leaving and entering work, so m_iState changes nowhere else after
 * construction. Requests to the host go out through Send, which labels them with the owner's GUID.
 * The owner supplies the input and carries out the sounds, camera and night vision, so it must
 * stay usable until Shutdown has run. After Shutdown the menu is gone and Update does nothing.
 */
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Player/Control/GLYNT_Pause_PlayerStates.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerStateOwner.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cstring>

namespace
{
// One record shared by the local players' state objects, not one per player. Both pointers start
// null and are tested before each call, so nothing has to be installed first.
GLYNT_PlayerState_Client::ClientPlayerNotices s_xNotices;

bool IsMultiplayerRules()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules != 0;
}

// The game has started and not ended.
bool IsGameRunning()
{
    return GLYNT_GameContext::HasGameStarted() && !GLYNT_GameContext::HasGameEnded();
}

bool IsGameOver()
{
    return GLYNT_GameContext::HasGameEnded();
}

// Idle time counts only for a client of a running game over the external network.
bool CountsIdleTime()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsExternalNetworkActive() &&
           !Tevra_Network::IsServer() && IsGameRunning();
}

// The pause page of each player state.
s32 PageOfState(s32 iState)
{
    // Indexed directly by the player state, so the order of the entries must follow the state
    // numbers and the caller must have checked the range, as ChangeState does. States 2, 3 and 4
    // share the playing page; the respawning page is not in the table because Update opens it when
    // a spawn error is set.
    static const s32 s_aiPages[GLYNT_NUM_PLAYERSTATES] = {
        GLYNT_Pause_PlayerStates::STATE_JOINGAME,   GLYNT_Pause_PlayerStates::STATE_SPECTATE,
        GLYNT_Pause_PlayerStates::STATE_PLAYING,    GLYNT_Pause_PlayerStates::STATE_PLAYING,
        GLYNT_Pause_PlayerStates::STATE_PLAYING,    GLYNT_Pause_PlayerStates::STATE_DYING,
        GLYNT_Pause_PlayerStates::STATE_CALLMEDIC,  GLYNT_Pause_PlayerStates::STATE_DEAD,
        GLYNT_Pause_PlayerStates::STATE_AWARDS,
    };
    return s_aiPages[iState];
}
} // namespace

void GLYNT_PlayerState_Client::SetClientPlayerNotices(const ClientPlayerNotices& xNotices)
{
    // Replaces both pointers together: installing an empty record removes both notices.
    s_xNotices = xNotices;
}

GLYNT_PlayerState_Client::GLYNT_PlayerState_Client(GLYNT_PlayerStateOwner& rxOwner)
    : m_rxOwner(rxOwner), m_xProperties(GLYNT_PlayerStateProperties(0, false, false, IsMultiplayerRules())),
      m_iSpawnChoice(-1), m_iStateParameter(0), m_iState(GLYNT_PLAYERSTATE_STARTING),
      m_iRequestedState(GLYNT_PLAYERSTATE_STARTING), m_iSpawnError(0), m_fTimeInState(0.0f), m_fDropFlagTimer(0.0f),
      m_fRespawnSentTime(0.0f), m_bHasPlayed(false), m_bRespawnAcknowledged(false), m_bRespawnRequested(false),
      m_afStamps{}, m_bSpawnParametersAnswered(false), m_bSpawnParametersValid(false), m_fIdleTime(0.0f)
{
    // Made in the body, once the initialiser list has set the members, because the menu is handed
    // this object.
    m_pxMenu = std::make_unique<GLYNT_Pause_PlayerStates>(*this);
    // A client's own player may vote; the host's players vote through their server states.
    m_bVoter = Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsServer();
    // The decision is kept in m_bVoter, so the record is removed later by what was done here and
    // not by what the network says at that time.
    if (m_bVoter)
        GLYNT_Multiplayer_Voting_System::AddVoter(m_rxOwner.GetPlayerGuid());
}

GLYNT_PlayerState_Client::~GLYNT_PlayerState_Client()
{
    // Asks the owner for its GUID when a voter record is held, so the owner must still be able to
    // answer at this point.
    Shutdown();
}

void GLYNT_PlayerState_Client::Shutdown()
{
    // A second call finds a null menu and a cleared voter flag and does nothing. GetMenu
    // dereferences this pointer and must not be used afterwards.
    m_pxMenu.reset();
    if (m_bVoter)
        GLYNT_Multiplayer_Voting_System::RemoveVoter(m_rxOwner.GetPlayerGuid());
    m_bVoter = false;
}

bool GLYNT_PlayerState_Client::CanAct() const
{
    return m_iState == GLYNT_PLAYERSTATE_SPAWNPROTECT || m_iState == GLYNT_PLAYERSTATE_PLAYING;
}

bool GLYNT_PlayerState_Client::Send(u16 uMessageId, const u8* pucData, u32 uSize, bool bGuaranteed)
{
    // False here or below means nothing was sent. True means the message was handed to the
    // network, not that the host received or accepted it.
    if (!Tevra_Network::IsNetworkInitialised())
        return false;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, 0);
    if (!pxMessage)
        return false;
    // A message without data may come with a null pointer, as the drop-flag request does, so the
    // copy is skipped for size 0.
    if (uSize)
        std::memcpy(pxMessage->GetData(), pucData, uSize);
    // The player's GUID goes in both fields, which tells the host which of a machine's local
    // players the request concerns.
    pxMessage->SetTo(m_rxOwner.GetPlayerGuid());
    pxMessage->SetFrom(m_rxOwner.GetPlayerGuid());
    pxMessage->SetGuaranteed(bGuaranteed);
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

bool GLYNT_PlayerState_Client::RequestState(s32 iState, s32 iParameter)
{
    // An invalid state ends the call, while an oversized parameter is only reported and then cut
    // to a byte. RequestState(3, 300) reports the 300 and sends the bytes 4 and 44, as 300 & 0xFF
    // is 44.
    if (!TEVRA_VERIFY(iState >= 0 && iState < GLYNT_NUM_PLAYERSTATES, "Invalid actor state requested."))
        return false;
    TEVRA_ASSERT(iParameter >= 0 && iParameter < 255, "Can't set the state parameters. value too big.");
    s32 iAsked = iState;
    // The stages of spawning and dying are not asked for singly: 2 to 4 become Playing and 5 or 7
    // becomes Dead. The state this object enters still comes from the host's answer.
    if (iState >= GLYNT_PLAYERSTATE_RESPAWNING && iState <= GLYNT_PLAYERSTATE_PLAYING)
        iAsked = GLYNT_PLAYERSTATE_PLAYING;
    else if (iState == GLYNT_PLAYERSTATE_DYING || iState == GLYNT_PLAYERSTATE_DEAD)
        iAsked = GLYNT_PLAYERSTATE_DEAD;
    const u8 aucData[2] = {static_cast<u8>(iAsked), static_cast<u8>(iParameter & 0xFF)};
    return Send(GLYNT_MSG_PLAYER_STATEREQ, aucData, 2, true);
}

bool GLYNT_PlayerState_Client::RequestSpawnParams(const GLYNT_PlayerInfo& rxInfo)
{
    u8 aucData[4 + 2 * GLYNT_PlayerInfo::NAME_SIZE] = {};
    const u32 uSize = rxInfo.GetPackedSize();
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    rxInfo.Pack(xWriter);
    // The flags wait for this request's answer before it goes: on the host the answer may come back within Send.
    m_bSpawnParametersAnswered = false;
    // Starts as true and is cleared by HandleSpawnParameters when the answer is malformed.
    // AreSpawnParametersAccepted also needs the answered flag, so it stays false while the request
    // is under way.
    m_bSpawnParametersValid = true;
    Send(GLYNT_MSG_PLAYER_SPAWNPARAMSREQ, aucData, uSize <= sizeof(aucData) ? uSize : 0, true);
    // Read after Send so that an answer handled inside it is reflected. When the answer comes
    // later, this is still the optimistic true and the caller has to look at
    // AreSpawnParametersAccepted.
    return m_bSpawnParametersValid;
}

void GLYNT_PlayerState_Client::GetProperties(GLYNT_PlayerStateProperties& rxProperties) const
{
    // The adjustments are made on the caller's copy. The stored record stays as the state defines
    // it, so weapons and controls come back as soon as the menu closes or the carried object is
    // gone.
    rxProperties = m_xProperties;
    rxProperties.FilterByRuleState(GLYNT_GameContext::GetRuleState(), IsMultiplayerRules());
    // Whatever the player carries takes away weapons and actions, unless the rules set
    // m_bOptionFlag33. He can still move, since the controls are left alone.
    if (m_rxOwner.HasClientPlayer() && m_rxOwner.GetCarryState() != -1 &&
        !GLYNT_Core_Data::Get().GetCurrentGameRules().m_bOptionFlag33)
    {
        rxProperties.m_bWeaponsActive = false;
        rxProperties.m_bActionsActive = false;
    }
    // Applied last so that an open menu overrides the steps before it. The null test covers calls
    // made after Shutdown.
    if (m_pxMenu && m_pxMenu->IsMenuShowing())
    {
        rxProperties.m_bWeaponsActive = false;
        rxProperties.m_bActionsActive = false;
        rxProperties.m_bControlsActive = false;
        rxProperties.m_bMenuShown = true;
        rxProperties.m_bZoomAllowed = false;
    }
}

void GLYNT_PlayerState_Client::StopScreenFade()
{
    // The negative rate gives a value below zero for a positive frame time, which the clamp turns
    // into no fade: at 0.02 seconds, -0.1 * 0.02 is -0.002 and becomes 0.
    m_xProperties.m_fFadeRate = -0.1f;
    f32 fFade = 0.0f + m_xProperties.m_fFadeRate * Tevra_Timers::GetFrameTime();
    m_xProperties.m_fFade = fFade < 0.0f ? 0.0f : (fFade > 1.0f ? 1.0f : fFade);
}

f32* GLYNT_PlayerState_Client::GetMessageTimeStamp(u16 uMessageId)
{
    // The pointer leads into this object, so the caller's time check can update the slot in place.
    // HandleMessage treats null as an unknown message, so a new kind needs a slot here as well as
    // a case there.
    switch (uMessageId)
    {
    case GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED: return &m_afStamps[STAMP_TEAMSPAWNALLOWED];
    case GLYNT_MSG_PLAYER_STATESET: return &m_afStamps[STAMP_STATESET];
    case GLYNT_MSG_PLAYER_RESPAWNREQ: return &m_afStamps[STAMP_RESPAWNREQ];
    case GLYNT_MSG_PLAYER_SPAWNERRORSET: return &m_afStamps[STAMP_SPAWNERROR];
    case GLYNT_MSG_PLAYER_SPAWNPARAMSSET: return &m_afStamps[STAMP_SPAWNPARAMS];
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_PlayerState_Client::HandleMessage
//   Every message is checked against its kind's stamp and its size before it changes anything.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_PlayerState_Client::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "Wrong message."))
        return false;
    f32* pfStamp = GetMessageTimeStamp(pxMessage->GetMessageId());
    if (!pfStamp)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "No timestamp for that type of message.");
    // A message whose size is wrong is refused before it can move the stamp.
    const u32 uSize = pxMessage->GetDataSize();
    const u8* pucData = static_cast<const u8*>(pxMessage->GetConstData());
    const u16 uMessageId = pxMessage->GetMessageId();
    // These three kinds have their first byte read below. The respawn request needs no size test
    // because its data is not read here, and the spawn parameters are measured in
    // HandleSpawnParameters.
    const bool bByteMessage = uMessageId == GLYNT_MSG_PLAYER_STATESET || uMessageId == GLYNT_MSG_PLAYER_SPAWNERRORSET ||
                              uMessageId == GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED;
    if (bByteMessage && (uSize < 1 || !pucData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size.");
    // The byte becomes m_iRequestedState and later an index into the page table, so a value out of
    // range must not get past this point.
    if (uMessageId == GLYNT_MSG_PLAYER_STATESET && pucData[0] >= GLYNT_NUM_PLAYERSTATES)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid player state.");
    // From here on the stamp may have moved, so tests that are to leave it untouched belong above
    // this line.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, pfStamp))
        return false;

    switch (uMessageId)
    {
    case GLYNT_MSG_PLAYER_STATESET:
    {
        const s32 iState = pucData[0];
        // The parameter byte is optional; a one-byte message resets the parameter to 0 instead of
        // keeping the last one.
        m_iStateParameter = uSize > 1 ? pucData[1] : 0;
        // For the dead state the parameter is also the mask of teams the player may change to. A
        // missing byte leaves the mask as it was.
        if (iState == GLYNT_PLAYERSTATE_DEAD && uSize > 1)
            TakeTeamPermission(*pxMessage, pucData[1]);
        // Only a note for the next Update. Entering the state here would run its sounds, notices
        // and menu changes in the middle of message handling.
        if (iState != m_iState)
            m_iRequestedState = iState;
        return true;
    }
    case GLYNT_MSG_PLAYER_RESPAWNREQ:
    {
        // Entering Respawning clears this flag and the acknowledged one, so each respawn starts
        // with both false.
        m_bRespawnRequested = true;
        const f32 fTime = Tevra_Network::IsServer() ? Tevra_Timers::GetRealTime() : pxMessage->GetSentTime();
        u8 aucData[4];
        Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
        xWriter.WriteF32(fTime);
        Send(GLYNT_MSG_PLAYER_RESPAWNACK, aucData, sizeof(aucData), true);
        m_bRespawnAcknowledged = true;
        // Taken from this machine's own clock, unlike the time sent in the acknowledgement, which
        // on a client is the request's sent time.
        m_fRespawnSentTime = Tevra_Timers::GetRealTime();
        return true;
    }
    case GLYNT_MSG_PLAYER_SPAWNERRORSET:
        m_iSpawnError = pucData[0];
        return true;
    case GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED:
        // Tested against the state already entered. In other states the message counts as handled
        // but changes nothing.
        if (m_iState == GLYNT_PLAYERSTATE_DEAD)
        {
            m_iStateParameter = pucData[0];
            TakeTeamPermission(*pxMessage, pucData[0]);
        }
        return true;
    case GLYNT_MSG_PLAYER_SPAWNPARAMSSET:
        return HandleSpawnParameters(*pxMessage);
    default:
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Unhandled message.");
    }
}

void GLYNT_PlayerState_Client::TakeTeamPermission(const Tevra_Message& rxMessage, u8 uMask)
{
    // With three team bits the largest valid mask is 7. A value such as 9 is refused as a whole,
    // not trimmed to its lower bits.
    if (uMask > ALL_TEAMS)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid team permission.");
        return;
    }
    m_uTeamPermission = uMask;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_PlayerState_Client::HandleSpawnParameters
//   The record, the count and the snapshot must fill the message exactly before the snapshot reaches the
//   inventory: an answer that does not add up changes nothing but the answer's flags.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_PlayerState_Client::HandleSpawnParameters(const Tevra_Message& rxMessage)
{
    const u32 uSize = rxMessage.GetDataSize();
    if (uSize == 0 || !rxMessage.GetConstData())
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Empty Message.");
    // Set before the data is read, so a malformed answer also ends the wait. It then counts as
    // answered but not valid, and AreSpawnParametersAccepted gives false.
    m_bSpawnParametersAnswered = true;
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), uSize);
    GLYNT_PlayerInfo xInfo;
    xInfo.Clear();
    const bool bInfo = xInfo.Unpack(xReader);
    const u16 uCount = xReader.ReadU16();
    // The order matters: the tests run from left to right, so the inventory is given the bytes
    // only when the info was read and exactly uCount bytes are left. With a count of 40 and 41
    // bytes remaining, the snapshot is never read.
    if (!bInfo || xReader.Failed() || xReader.GetRemaining() != uCount ||
        !m_rxOwner.ReadInventorySnapshot(xReader.ReadSpan(uCount), uCount))
    {
        m_bSpawnParametersValid = false;
        // The comma expression reports the refusal and still returns true, because the message was
        // consumed.
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message data."), true;
    }
    const Tevra_Guid uFrom = rxMessage.GetFrom();
    const u32 uLocalPlayers = GLYNT_Core_Data::Get().GetNumLocalPlayers();
    // The first comparison keeps the subtraction from wrapping below zero. A local player count of
    // 0 is treated as 1, so the first player GUID is still accepted.
    if (uFrom >= TEVRA_GUID_FIRST_PLAYER && uFrom - TEVRA_GUID_FIRST_PLAYER < (uLocalPlayers ? uLocalPlayers : 1u))
    {
        m_xSpawnPlayerInfo = xInfo;
        m_iSpawnChoice = xInfo.GetSpawnZone();
        m_iStateParameter = xInfo.GetTeam() == GLYNT_TEAM_MP_ALPHA ? 1 : xInfo.GetTeam() == GLYNT_TEAM_MP_BETA ? 2 : 0;
    }
    // Called after the stored info is up to date, so the receiver can read the new values from
    // this object.
    if (s_xNotices.pfnSpawnParameters)
        s_xNotices.pfnSpawnParameters();
    return true;
}

void GLYNT_PlayerState_Client::SwitchNightVisionOff()
{
    // The owner offers only a toggle, so it is used when night vision is on; otherwise it would
    // switch it on. A campaign keeps night vision, but the flash is cleared in either case.
    if (!GLYNT_GameContext::GetIsCampaign() && m_rxOwner.IsNightVisionOn())
        m_rxOwner.ToggleNightVision();
    m_rxOwner.ClearFlash();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_PlayerState_Client::ChangeState
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_PlayerState_Client::ChangeState(s32 iNewState)
{
    if (!TEVRA_VERIFY(iNewState >= 0 && iNewState < GLYNT_NUM_PLAYERSTATES, "Invalid player state."))
        return;
    // Actions for leaving depend on the old state, so this switch has to run before m_iState is
    // overwritten.
    switch (m_iState)
    {
    case GLYNT_PLAYERSTATE_SPECTATING:
        m_rxOwner.FollowOwnPlayer();
        break;
    case GLYNT_PLAYERSTATE_RESPAWNING:
        if (GLYNT_GameContext::GetGameTypeID() != GLYNT_GAME_TYPE_SINGLEPLAYER)
            m_rxOwner.PlaySound(SOUND_LEFT_RESPAWNING);
        m_iSpawnError = 0;
        break;
    case GLYNT_PLAYERSTATE_DYING:
        m_rxOwner.PlaySound(SOUND_LEFT_DYING);
        break;
    default:
        break;
    }

    m_iState = iNewState;
    m_fTimeInState = 0.0f;
    // Once set, this holds through dying, death and later respawns until Starting clears it. It is
    // worked out before the property record, which takes it as an input.
    m_bHasPlayed = m_bHasPlayed || iNewState == GLYNT_PLAYERSTATE_SPAWNPROTECT || iNewState == GLYNT_PLAYERSTATE_PLAYING;
    if (iNewState == GLYNT_PLAYERSTATE_STARTING)
        m_bHasPlayed = false;
    m_xProperties = GLYNT_PlayerStateProperties(iNewState, m_bHasPlayed, false, IsMultiplayerRules());

    switch (iNewState)
    {
    case GLYNT_PLAYERSTATE_STARTING:
        SwitchNightVisionOff();
        m_bRespawnAcknowledged = false;
        m_iSpawnChoice = -1;
        m_fRespawnSentTime = 0.0f;
        // Clears slots 0 to 3, so messages after a new start are not compared with times from
        // before it. The loop ends ahead of STAMP_SPAWNPARAMS, whose slot keeps its time.
        for (u32 u = 0; u < STAMP_SPAWNPARAMS; ++u)
            m_afStamps[u] = 0.0f;
        m_fIdleTime = 0.0f;
        m_rxOwner.FollowOwnPlayer();
        break;
    case GLYNT_PLAYERSTATE_RESPAWNING:
        SwitchNightVisionOff();
        m_rxOwner.FollowOwnPlayer();
        m_bRespawnAcknowledged = false;
        m_bRespawnRequested = false;
        if (s_xNotices.pfnRespawn)
            s_xNotices.pfnRespawn();
        break;
    case GLYNT_PLAYERSTATE_SPAWNPROTECT:
        SwitchNightVisionOff();
        m_rxOwner.FollowOwnPlayer();
        break;
    // The one state entered without switching night vision off, so what the player turned on under
    // spawn protection stays on.
    case GLYNT_PLAYERSTATE_PLAYING:
        m_rxOwner.FollowOwnPlayer();
        break;
    default:
        SwitchNightVisionOff();
        break;
    }
    if (!m_pxMenu)
        return;
    const s32 iPage = PageOfState(iNewState);
    // Depends on the numbering of the menu's pages: those up to the spectate page are set, later
    // ones are entered. A page added to that enumeration has to be placed with this in mind.
    if (iPage <= GLYNT_Pause_PlayerStates::STATE_SPECTATE)
        m_pxMenu->SetState(iPage);
    else
        m_pxMenu->EnterState(iPage);
}

f32 GLYNT_PlayerState_Client::GetIdleTime() const
{
    return CountsIdleTime() ? m_fIdleTime : 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_PlayerState_Client::UpdateMenuAndIdle
//   An idle player is warned at the lower limit and disconnected at the upper one.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_PlayerState_Client::UpdateMenuAndIdle()
{
    GLYNT_Pause_PlayerStates::MenuInputs& rxInputs = m_pxMenu->GetMenuInputs();
    rxInputs.bEntitySelected = m_rxOwner.HasSelectedEntity();
    // The scoreboard key: in a campaign it shows the mission's objectives.
    rxInputs.iScoreboard = IsGameOver() ? 0 : m_rxOwner.IsScoreboardHeld() ? 1 : -1;
    // A campaign skips chat, lag and idle handling, so those inputs keep whatever values they had.
    if (!GLYNT_GameContext::GetIsCampaign())
    {
        rxInputs.bChatOpen = m_rxOwner.IsChatOpen();
        rxInputs.bLagging = Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsExternalNetworkActive() &&
                            Tevra_Network::GetPingSeconds() > LAG_SECONDS;
        if (CountsIdleTime() && !m_rxOwner.HadInputThisFrame())
            m_fIdleTime += Tevra_Timers::GetGameFrameTime();
        else
            m_fIdleTime = 0.0f;
        const GLYNT_Core_Data& rxCore = GLYNT_Core_Data::Get();
        const s32 iMin = rxCore.GetControllerMinIdleTime();
        const s32 iMax = rxCore.GetControllerMaxIdleTime();
        // Both limits must be positive for idle handling; if either is 0 or less, nobody is warned
        // or disconnected.
        if (iMin > 0 && iMax > 0)
        {
            // Read through GetIdleTime, which gives 0 on a host or outside a running game. With
            // limits of 60 and 90, a client without input for 60 seconds sees the warning and is
            // disconnected at 90.
            const f32 fIdle = GetIdleTime();
            rxInputs.bIdleWarning = fIdle >= static_cast<f32>(iMin);
            if (fIdle >= static_cast<f32>(iMax))
            {
                // Starts the count afresh, so the next frame does not ask for the disconnection
                // again.
                m_fIdleTime = 0.0f;
                GLYNT_GameContext::TerminateConnection(GLYNT_CONNECTION_PROBLEM_PLAYER_INACTIVITY);
            }
        }
        else
            rxInputs.bIdleWarning = false;
    }
    rxInputs.awcIcon[0] = MENU_ICON;
    rxInputs.awcIcon[1] = 0;
    rxInputs.iWeaponValue = m_rxOwner.GetCurrentWeaponValue();
    // Comes last so that the menu works with this frame's inputs.
    m_pxMenu->Update();
}

void GLYNT_PlayerState_Client::UpdateDropFlag()
{
    if (GLYNT_GameContext::GetIsCampaign() || !CanAct())
        return;
    // Runs down only while the player can act; spectating or being dead pauses the wait.
    m_fDropFlagTimer -= Tevra_Timers::GetGameFrameTime();
    // The key is not looked at during the wait, so a press made then is lost and not saved for
    // later.
    if (m_fDropFlagTimer > 0.0f)
        return;
    m_fDropFlagTimer = 0.0f;
    const s32 iCarry = m_rxOwner.HasClientPlayer() ? m_rxOwner.GetCarryState() : -1;
    // Send stands last in the condition, so it runs only when everything else holds, and the
    // one-second wait starts only if the message went out. A failed send can be repeated on the
    // next press.
    if (m_rxOwner.WasDropFlagKeyPressed() && !m_pxMenu->IsMenuShowing() && iCarry >= 2 && iCarry <= 5 &&
        Send(GLYNT_MSG_PLAYER_DROPFLAGREQ, nullptr, 0, false))
        m_fDropFlagTimer = DROP_FLAG_WAIT_SECONDS;
}

void GLYNT_PlayerState_Client::Update()
{
    if (!m_pxMenu)
        return;
    UpdateMenuAndIdle();
    UpdateDropFlag();
    // Renewed each frame because the multiplayer rules may have changed since the state was
    // entered. ChangeState builds it again when a new state follows.
    m_xProperties = GLYNT_PlayerStateProperties(m_iState, m_bHasPlayed, false, IsMultiplayerRules());
    // Runs after the menu and drop-flag steps, which therefore still see the old state in the
    // frame of a change.
    if (m_iRequestedState != m_iState)
        ChangeState(m_iRequestedState);
    // Added after a possible change, so a state entered in this frame already holds one frame's
    // time at its end.
    m_fTimeInState += Tevra_Timers::GetGameFrameTime();
    // Repeated each frame while the error stands. Leaving Respawning sets the error back to 0,
    // which ends it.
    if (m_iState == GLYNT_PLAYERSTATE_RESPAWNING && m_iSpawnError != 0)
        m_pxMenu->EnterState(GLYNT_Pause_PlayerStates::STATE_RESPAWNING);
}
