/*
 * Runs one player's life on the host as a state machine, from waiting to start through respawning,
 * protected spawn and play to dying, waiting dead and the end of the round. RequestState and the
 * per-frame rules choose the next state; Update then moves into it through EnterState, which does
 * the entry work and tells the client. Client messages come in through HandleMessage, which checks
 * the sender and the order of sending before it changes anything. A respawn is an exchange: the
 * owner is placed, a request goes out, and play waits for the client's acknowledgement. The owner
 * object supplies position, health and inventory, while the shared world object answers for teams,
 * devices and dropped items.
 */
#include "Game/Independent/Player/Server/GLYNT_PlayerState_Server.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ServerEntity_Armoury.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
// Stands in until Set installs another world, so Get has an object to return from the start.
GLYNT_PlayerState_World s_xNeutralWorld;
GLYNT_PlayerState_World* s_pxWorld = &s_xNeutralWorld;

// Indices into m_afTimeStamps and m_abTimeStampSet. The reset loop in EnterState counts to 3, so
// another stamp needs that count raised as well.
enum : u32
{
    STAMP_STATEREQ = 0,
    STAMP_RESPAWNACK = 1,
    STAMP_SPAWNPARAMSREQ = 2,
};

// A request the player may make, made when it cannot be taken: another machine's gets the rate-limited report; the
// host's own player can meet it in a race with a state change, which is no fault of this program, so a log line.
void ReportIgnored(const Tevra_Message& rxMessage, const char* pcReason)
{
    if (rxMessage.IsFromRemoteMachine())
        Tevra_Network_SenderCheck::Refuse(rxMessage, pcReason);
    else
        Tevra_PlatformLogfile::DebugPrintf("Player %u: %s.\n", static_cast<unsigned>(rxMessage.GetFrom()), pcReason);
}

// Left squared to save the root, so callers must compare it with a squared range.
f32 DistanceSquared(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    const Tevra_Vector_3 xD(xA.x - xB.x, xA.y - xB.y, xA.z - xB.z);
    return xD.DotProduct(xD);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The world
// ---------------------------------------------------------------------------------------------------------------

f32 GLYNT_PlayerState_World::GetLatency(Tevra_Guid uPlayer) const
{
    // A ping of 150 becomes 0.15; without a network the latency is 0.
    return Tevra_Network::IsNetworkInitialised() ? static_cast<f32>(Tevra_Network::GetPing(uPlayer)) * 0.001f : 0.0f;
}

GLYNT_PlayerState_World& GLYNT_PlayerState_World::Get()
{
    return *s_pxWorld;
}

// The pointer is kept, not owned: the object must live until another is set. Null puts the neutral
// world back.
void GLYNT_PlayerState_World::Set(GLYNT_PlayerState_World* pxWorld)
{
    s_pxWorld = pxWorld ? pxWorld : &s_xNeutralWorld;
}

// ---------------------------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------------------------

GLYNT_PlayerState_Server::GLYNT_PlayerState_Server(GLYNT_PlayerState_Owner* pxOwner) : m_pxOwner(pxOwner)
{
    m_xStateInfo.Clear();
    m_xProperties = GLYNT_PlayerStateProperties(GLYNT_PLAYERSTATE_STARTING, false, false, IsMultiplayer());
    // An owner is optional here; without one there is no GUID to register under and no position to
    // start the camper watch from.
    if (m_pxOwner)
    {
        m_xCamperAnchor = m_pxOwner->GetStatePosition();
        GLYNT_PlayerState_World::Get().AddPlayer(m_pxOwner->GetPlayerGuid(), !IsCampaign());
    }
    // The Starting entry actions, without telling the client (it has no player yet).
    m_eCurrentState = GLYNT_PLAYERSTATE_STARTING;
    // Equal to the current state, so Update sees no change waiting unless the RequestState below
    // asks for one.
    m_eNextState = GLYNT_PLAYERSTATE_STARTING;
    m_fLastRespawnRequestTime = 0.0f;
    m_bHasBeenInPlay = false;
    EndCarriedItem();
    RemoveOwnedDevices();
    // Single player does not wait in STARTING: the first Update enters RESPAWNING. In multiplayer
    // the player stays at the start position with no health until a request, or the end of the
    // game, moves him on.
    if (!IsMultiplayer())
        RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0);
    else if (m_pxOwner)
    {
        m_pxOwner->PlaceAtStartPosition();
        m_pxOwner->SetStateHealth(0.0f);
    }
}

// The owner is still asked for its GUID here, so it must be valid when this object is destroyed.
GLYNT_PlayerState_Server::~GLYNT_PlayerState_Server()
{
    if (!m_pxOwner)
        return;
    GLYNT_PlayerState_World::Get().RemovePlayer(m_pxOwner->GetPlayerGuid(), !IsCampaign());
    RemoveOwnedDevices();
}

bool GLYNT_PlayerState_Server::IsMultiplayer() const
{
    return GLYNT_GetCurrentGameRules().m_bMultiplayerRules != 0;
}

bool GLYNT_PlayerState_Server::IsCampaign() const
{
    return GLYNT_GameContext::GetIsCampaign();
}

// Relies on the order of the rule states: debriefing and whatever is numbered after it count as
// over. Single player never reports a finished game here.
bool GLYNT_PlayerState_Server::IsGameOver() const
{
    return IsMultiplayer() && GLYNT_GameContext::GetRuleState() >= GLYNT_GAME_RULE_STATE_DEBRIEFING;
}

// Does nothing in a campaign or without an owner, so the state code can call it without checking
// either.
void GLYNT_PlayerState_Server::RemoveOwnedDevices()
{
    if (m_pxOwner && !IsCampaign())
        GLYNT_PlayerState_World::Get().RemoveOwnedDevices(m_pxOwner->GetPlayerGuid());
}

// Setting the same item again keeps its carry time, which HandleDropFlag compares with
// DROP_AFTER_SECONDS; only a change starts it from zero. -1 means nothing is carried.
void GLYNT_PlayerState_Server::SetCarriedItem(s32 iItem)
{
    if (iItem != m_xStateInfo.m_iCarriedItem)
        m_xStateInfo.m_fCarryTime = 0.0f;
    m_xStateInfo.m_iCarriedItem = iItem;
}

// Replaces the whole record, carried item and pickup delay included. The name is set after the
// copy, which would otherwise overwrite it.
void GLYNT_PlayerState_Server::SetStateInfo(const GLYNT_PlayerStateInfo& rxInfo, Tevra_Guid uPlayer)
{
    m_xStateInfo = rxInfo;
    // Over a real network the name is the unique one the server gave the connection.
    if (Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsExternalNetworkActive() &&
        GLYNT_Server::HasPlayer(uPlayer))
        m_xStateInfo.m_xPlayerInfo.SetName(GLYNT_Server::GetPlayerName(uPlayer));
}

// The pickup delay starts only if something was carried. STARTING and ENDING call this each frame,
// and without the test the delay would never run down there.
void GLYNT_PlayerState_Server::EndCarriedItem()
{
    if (m_xStateInfo.m_iCarriedItem != -1)
        m_xStateInfo.m_fFlagPickupDelay = static_cast<f32>(GLYNT_GetCurrentGameRules().m_iFlagPickupDelay);
    m_xStateInfo.m_iCarriedItem = -1;
    m_xStateInfo.m_fCarryTime = 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Requests and transitions
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_PlayerState_Server::RequestState(s32 eState, s32 iParameter)
{
    // Stored even when the switch leaves the state alone. Its meaning depends on where the player
    // goes: RESPAWNING reads it as the spawn target, DYING reads 1 as leave to call a medic.
    m_iRequestParameter = iParameter;
    const s32 eCurrent = m_eCurrentState;
    // The state asked for is a wish, turned here into the next step possible from the current
    // state. A later request before the next Update replaces an earlier one.
    switch (eState)
    {
    case GLYNT_PLAYERSTATE_RESPAWNING:
        m_eNextState = eCurrent != GLYNT_PLAYERSTATE_RESPAWNING ? GLYNT_PLAYERSTATE_RESPAWNING
                                                                : GLYNT_PLAYERSTATE_SPAWNPROTECT;
        break;
    // Only a protected player goes straight to PLAYING. A dead one is sent to RESPAWNING first,
    // and one already RESPAWNING gets no change, so asking cannot skip the acknowledgement.
    case GLYNT_PLAYERSTATE_PLAYING:
        if (eCurrent == GLYNT_PLAYERSTATE_SPAWNPROTECT)
            m_eNextState = GLYNT_PLAYERSTATE_PLAYING;
        else if (eCurrent != GLYNT_PLAYERSTATE_RESPAWNING)
            m_eNextState = GLYNT_PLAYERSTATE_RESPAWNING;
        break;
    // Entered directly only from DYING. From elsewhere the player passes through DYING first,
    // where the stored parameter and a medic nearby decide whether he gets to call.
    case GLYNT_PLAYERSTATE_CALLMEDIC:
        m_eNextState = eCurrent == GLYNT_PLAYERSTATE_DYING ? GLYNT_PLAYERSTATE_CALLMEDIC : GLYNT_PLAYERSTATE_DYING;
        break;
    // A death in play goes through DYING, so that its time runs and a medic may be called. Asked
    // for again while DYING or in CALLMEDIC, it cuts the wait short and goes to DEAD.
    case GLYNT_PLAYERSTATE_DEAD:
        if (eCurrent == GLYNT_PLAYERSTATE_SPAWNPROTECT || eCurrent == GLYNT_PLAYERSTATE_PLAYING)
            m_eNextState = GLYNT_PLAYERSTATE_DYING;
        else if (eCurrent != GLYNT_PLAYERSTATE_DEAD)
            m_eNextState = GLYNT_PLAYERSTATE_DEAD;
        break;
    case GLYNT_PLAYERSTATE_STARTING:
    case GLYNT_PLAYERSTATE_SPECTATING:
    case GLYNT_PLAYERSTATE_SPAWNPROTECT:
    case GLYNT_PLAYERSTATE_DYING:
    case GLYNT_PLAYERSTATE_ENDING:
        if (eCurrent != eState)
            m_eNextState = eState;
        break;
    default:
        TEVRA_FAIL("Invalid actor state requested.");
        if (eCurrent != GLYNT_PLAYERSTATE_STARTING)
            m_eNextState = GLYNT_PLAYERSTATE_STARTING;
        break;
    }
    return false;
}

// Built anew on each call and then filtered, so nothing filtered out earlier lingers. Update calls
// it each frame, which lets a change of the rule state reach the owner without a change of player
// state.
void GLYNT_PlayerState_Server::ApplyProperties(s32 eState, bool bRespawnSent)
{
    m_xProperties = GLYNT_PlayerStateProperties(eState, m_bHasBeenInPlay, bRespawnSent, IsMultiplayer());
    m_xProperties.FilterByRuleState(GLYNT_GameContext::GetRuleState(), IsMultiplayer());
    if (m_pxOwner)
        m_pxOwner->ApplyStateProperties(m_xProperties);
}

void GLYNT_PlayerState_Server::EnterState(s32 eState)
{
    // Leaving.
    switch (m_eCurrentState)
    {
    // Counted on leaving, so the count is of respawns gone through. HandleSpawnParams needs at
    // least one before it counts a team swap.
    case GLYNT_PLAYERSTATE_RESPAWNING: ++m_iRespawnCount; break;
    case GLYNT_PLAYERSTATE_SPAWNPROTECT: m_bHasAttacked = false; break;
    // Entering DYING removes nothing, so a dying player's devices last while he may still be
    // treated; they go when he leaves CALLMEDIC or enters DEAD.
    case GLYNT_PLAYERSTATE_CALLMEDIC: RemoveOwnedDevices(); break;
    default: break;
    }
    m_eCurrentState = eState;
    // Must come before the entry actions: some of them call RequestState, and setting this later
    // would wipe out their choice.
    m_eNextState = eState;
    m_fTimeInState = 0.0f;
    // Set before ApplyProperties, which builds the properties from this flag.
    if (eState == GLYNT_PLAYERSTATE_SPAWNPROTECT || eState == GLYNT_PLAYERSTATE_PLAYING)
        m_bHasBeenInPlay = true;
    // False is passed outright because m_bRespawnRequestSent may still hold the value of an
    // earlier respawn; for RESPAWNING it is cleared only further down.
    ApplyProperties(eState, false);

    switch (eState)
    {
    case GLYNT_PLAYERSTATE_STARTING:
        m_fLastRespawnRequestTime = 0.0f;
        m_bHasBeenInPlay = false;
        m_bHasAttacked = false;
        m_bRespawnRequestSent = false;
        m_bRespawnAcknowledged = false;
        m_iTeamSwapCount = 0;
        m_iRespawnCount = 0;
        // With the stamps forgotten, the first request of each kind is accepted whatever its sent
        // time.
        for (u32 u = 0; u < 3; ++u)
        {
            m_afTimeStamps[u] = 0.0f;
            m_abTimeStampSet[u] = false;
        }
        EndCarriedItem();
        RemoveOwnedDevices();
        // The state is not entered from inside this one; the request waits for the next Update.
        if (!IsMultiplayer())
            RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0);
        else if (m_pxOwner)
        {
            m_pxOwner->PlaceAtStartPosition();
            m_pxOwner->SetStateHealth(0.0f);
        }
        break;
    case GLYNT_PLAYERSTATE_SPECTATING:
        RemoveOwnedDevices();
        if (!IsMultiplayer())
        {
            TEVRA_FAIL("Can't spectate in campaign mode.");
            RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0);
        }
        break;
    case GLYNT_PLAYERSTATE_RESPAWNING:
        RemoveOwnedDevices();
        m_bRespawnRequestSent = false;
        m_bRespawnAcknowledged = false;
        // Both codes start equal at 0, so the first attempt that fails with another code differs
        // from the previous one and is reported to the client.
        m_iSpawnError = 0;
        m_iPreviousSpawnError = 0;
        // Players waiting dead learn whether their team may spawn now.
        for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
                 &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
             !xIterator.Done(); xIterator.Next())
        {
            // The list holds all physical objects; the cast picks out the players. Without an
            // owner the test below skips everyone.
            GLYNT_ServerPlayerLink* pxOther = dynamic_cast<GLYNT_ServerPlayerLink*>(xIterator.GetCurrent());
            if (!pxOther || !m_pxOwner || pxOther->GetPlayerGuid() == m_pxOwner->GetPlayerGuid() ||
                pxOther->GetPlayerStateValue() != GLYNT_PLAYERSTATE_DEAD)
                continue;
            const u8 uStatus = GLYNT_PlayerState_World::Get().GetTeamSpawnStatus(pxOther->GetPlayerGuid());
            if (Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer())
            {
                Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED, 1, 0);
                if (!pxMessage)
                    continue;
                static_cast<u8*>(pxMessage->GetData())[0] = uStatus;
                pxMessage->SetTo(TEVRA_GUID_PLAYER);
                // Sent in the waiting player's name, not this player's, because the status is
                // about his team.
                pxMessage->SetFrom(pxOther->GetPlayerGuid());
                pxMessage->SetGuaranteed(true);
                Tevra_Network::SendToServer(pxMessage, true, true);
            }
        }
        break;
    case GLYNT_PLAYERSTATE_SPAWNPROTECT:
        m_bHasAttacked = false;
        [[fallthrough]];
    case GLYNT_PLAYERSTATE_PLAYING:
        // The camper watch starts afresh on entering SPAWNPROTECT and again on entering PLAYING,
        // so standing still under protection does not count towards the camper time.
        m_fCarrierRevealCountdown = GLYNT_Core_Data::Get().GetGPSCamperTime();
        m_fCamperStillTime = 0.0f;
        m_fCamperRevealCountdown = 0.0f;
        if (m_pxOwner)
            m_xCamperAnchor = m_pxOwner->GetStatePosition();
        break;
    case GLYNT_PLAYERSTATE_DEAD:
        RemoveOwnedDevices();
        break;
    case GLYNT_PLAYERSTATE_ENDING:
        RemoveOwnedDevices();
        EndCarriedItem();
        break;
    default:
        break;
    }

    if (Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer())
    {
        u8 auData[2] = {static_cast<u8>(eState), 0};
        u32 uSize = 1;
        // Only a dead player in a team game gets the second byte, the team's spawn status he is
        // waiting on. The message is therefore one or two bytes long, and its size tells which.
        if (eState == GLYNT_PLAYERSTATE_DEAD && GLYNT_GetCurrentGameRules().m_bTeamGame && m_pxOwner)
        {
            auData[1] = GLYNT_PlayerState_World::Get().GetTeamSpawnStatus(m_pxOwner->GetPlayerGuid());
            uSize = 2;
        }
        SendToClient(GLYNT_MSG_PLAYER_STATESET, auData, uSize, true);
    }
}

// Nothing is queued: if the owning client is not ready the message is simply not made, guaranteed
// or not. A caller that depends on an answer has to ask again, as UpdateRespawning does. pData
// must hold uSize bytes.
void GLYNT_PlayerState_Server::SendToClient(u16 uMessageId, const u8* pData, u32 uSize, bool bGuaranteed)
{
    if (!m_pxOwner || !GLYNT_ServerPlayerLink::IsOwningClientReady(m_pxOwner->GetPlayerGuid()))
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, 0);
    if (!pxMessage)
        return;
    u8* pDestination = static_cast<u8*>(pxMessage->GetData());
    for (u32 u = 0; u < uSize; ++u)
        pDestination[u] = pData[u];
    pxMessage->SetTo(TEVRA_GUID_PLAYER);
    pxMessage->SetFrom(m_pxOwner->GetPlayerGuid());
    pxMessage->SetGuaranteed(bGuaranteed);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_PlayerState_Server::Update(f32 fFrameTime)
{
    if (m_pxOwner)
        m_xStateInfo.m_xPlayerInfo.SetTalk((m_pxOwner->GetCommandFlags() & TALK_BUTTON) != 0);
    // Runs down to 0 and no further: 0.01 left and a frame of 0.03 give -0.02, which becomes 0.
    m_xStateInfo.m_fFlagPickupDelay -= fFrameTime;
    if (m_xStateInfo.m_fFlagPickupDelay < 0.0f)
        m_xStateInfo.m_fFlagPickupDelay = 0.0f;
    if (m_xStateInfo.m_iCarriedItem != -1)
        m_xStateInfo.m_fCarryTime += fFrameTime;
    else
        m_xStateInfo.m_fCarryTime = 0.0f;

    // Without a network this machine counts as the server.
    const bool bServer = !Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer();
    // Entered directly, since the rules can withdraw spectating at any time. EnterState makes both
    // state fields equal, so the test below does not enter it again, and a request still waiting
    // is dropped.
    if (bServer && m_eCurrentState == GLYNT_PLAYERSTATE_SPECTATING && !GLYNT_GetCurrentGameRules().m_bSpectatingAllowed)
        EnterState(GLYNT_PLAYERSTATE_RESPAWNING);
    ApplyProperties(m_eCurrentState, m_bRespawnRequestSent);
    if (m_eNextState != m_eCurrentState)
        EnterState(m_eNextState);
    // Added after the change of state, so on its first frame a state already sees one frame time
    // rather than 0.
    m_fTimeInState += fFrameTime;
    // Kept for CheckCamper, which is reached through RunStateUpdate and gets no frame time passed
    // in.
    m_fLastFrameTime = fFrameTime;
    // Runs after the change, so a state chosen in here is entered by the next Update.
    RunStateUpdate();
}

void GLYNT_PlayerState_Server::RunStateUpdate()
{
    const bool bGameOver = IsGameOver();
    switch (m_eCurrentState)
    {
    case GLYNT_PLAYERSTATE_STARTING:
        EndCarriedItem();
        // At the end of the game a player not in play goes to RESPAWNING rather than ENDING: he is
        // first placed with the debriefing target, and UpdateRespawning then moves him on. One in
        // play goes to ENDING directly.
        if (bGameOver)
            RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0);
        break;
    case GLYNT_PLAYERSTATE_SPECTATING:
    case GLYNT_PLAYERSTATE_DEAD:
        if (bGameOver)
            RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0);
        break;
    case GLYNT_PLAYERSTATE_RESPAWNING:
        UpdateRespawning();
        break;
    case GLYNT_PLAYERSTATE_SPAWNPROTECT:
        // Protection ends with its time or with the first attack, which HandleMessage notes in
        // m_bHasAttacked.
        if (bGameOver)
            m_eNextState = GLYNT_PLAYERSTATE_ENDING;
        else if (m_fTimeInState >= SPAWN_PROTECT_SECONDS || m_bHasAttacked)
        {
            m_eNextState = GLYNT_PLAYERSTATE_PLAYING;
            // A 1 left over from a request would otherwise survive into play. The fall below the
            // level sets DYING without touching the parameter, so the old 1 would then allow a
            // call for a medic.
            m_iRequestParameter = 0;
        }
        break;
    case GLYNT_PLAYERSTATE_PLAYING:
        if (bGameOver)
        {
            m_eNextState = GLYNT_PLAYERSTATE_ENDING;
            break;
        }
        if (m_pxOwner && m_pxOwner->GetStateHealth() <= 0.0f)
        {
            TEVRA_FAIL("Should never catch this. All matters of Death should be triggered by HandleDamage() Function.");
            m_eNextState = GLYNT_PLAYERSTATE_DYING;
        }
        // y grows downward: far below the level.
        if (m_pxOwner && !IsCampaign() && m_pxOwner->GetStatePosition().y > FALL_OUT_HEIGHT)
            m_eNextState = GLYNT_PLAYERSTATE_DYING;
        CheckCamper();
        break;
    case GLYNT_PLAYERSTATE_DYING:
        // The medic is looked for once, when the dying time is up, as each branch leaves the
        // state. The death must have been requested with parameter 1; otherwise, or with no medic
        // in range, the player is dead.
        if (m_fTimeInState > DYING_SECONDS)
        {
            if (bGameOver)
                RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0);
            else if (m_iRequestParameter == 1 && IsFriendlyMedicNearby())
                RequestState(GLYNT_PLAYERSTATE_CALLMEDIC, 0);
            else
                RequestState(GLYNT_PLAYERSTATE_DEAD, 0);
        }
        break;
    case GLYNT_PLAYERSTATE_CALLMEDIC:
        // The same end as for the other waiting states; otherwise a call nobody answers runs out
        // into DEAD.
        if (bGameOver)
            RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0);
        else if (m_fTimeInState > CALL_MEDIC_SECONDS)
            RequestState(GLYNT_PLAYERSTATE_DEAD, 0);
        break;
    case GLYNT_PLAYERSTATE_ENDING:
        EndCarriedItem();
        break;
    default:
        TEVRA_FAIL("Invalid player state.");
        break;
    }
}

void GLYNT_PlayerState_Server::UpdateRespawning()
{
    if (!m_pxOwner)
        return;
    const f32 fLatency = GLYNT_PlayerState_World::Get().GetLatency(m_pxOwner->GetPlayerGuid());
    // While the latency is over the limit no placement is made, and the test comes round again
    // next frame.
    if (!m_bRespawnRequestSent && fLatency <= MAX_RESPAWN_LATENCY)
    {
        // A revive that keeps failing with error 2 is given up after a while. Target 0 lets
        // MakeRespawnRequest fall back on the player's chosen spawn zone.
        if (m_iSpawnError == 2 && m_iRequestParameter == SPAWN_TARGET_REVIVE && m_fTimeInState > REVIVE_GIVE_UP_SECONDS)
            m_iRequestParameter = 0;
        m_bRespawnRequestSent = MakeRespawnRequest();
        // Attempts repeat each frame, so only a change of code is sent. With results 4, 4, 1 after
        // the initial 0, the client hears 4 once and 1 once.
        if (!m_bRespawnRequestSent && IsMultiplayer() && m_iSpawnError != m_iPreviousSpawnError)
        {
            const u8 uError = static_cast<u8>(m_iSpawnError);
            SendToClient(GLYNT_MSG_PLAYER_SPAWNERRORSET, &uError, 1, true);
        }
        return;
    }
    // Play is reached only from a placement the host made and the client acknowledged.
    if (!m_bRespawnRequestSent)
        return;
    // Each resend sets the time in state back to 0, so the request is repeated every
    // RESPAWN_RESEND_SECONDS or so until the client answers, latency permitting.
    if (!m_bRespawnAcknowledged)
    {
        if (m_fTimeInState > RESPAWN_RESEND_SECONDS && fLatency <= MAX_RESPAWN_LATENCY)
            ResendRespawnRequest();
        return;
    }
    // HandleMessage set the time in state to 0 on the acknowledgement, so RESPAWN_ACK_SECONDS
    // counts from there. A finished game does not wait for it.
    if (IsGameOver())
        m_eNextState = GLYNT_PLAYERSTATE_ENDING;
    else if (m_fTimeInState > RESPAWN_ACK_SECONDS)
        m_eNextState = GLYNT_PLAYERSTATE_SPAWNPROTECT;
    else
        return;
    // The spawn target is used up. Left in place, it would be taken for the parameter of whatever
    // comes next.
    m_iRequestParameter = 0;
}

bool GLYNT_PlayerState_Server::MakeRespawnRequest()
{
    m_fLastRespawnRequestTime = Tevra_Timers::GetGameTime();
    s32 iTarget = m_iRequestParameter;
    // Debriefing overrides any target, then a target asked for counts, and only target 0 outside a
    // campaign looks at the chosen zone. Zone 3 becomes SPAWN_TARGET_ZONE_BASE + 3; a zone outside
    // 0 to 11 leaves the target at 0. m_iRequestParameter itself is not changed, so a retry
    // chooses again.
    if (GLYNT_GameContext::GetRuleState() >= GLYNT_GAME_RULE_STATE_DEBRIEFING)
        iTarget = SPAWN_TARGET_DEBRIEFING;
    else if (iTarget == 0 && !IsCampaign())
    {
        const s32 iZone = m_xStateInfo.m_xPlayerInfo.GetSpawnZone();
        if (iZone >= 0 && iZone <= 11)
            iTarget = iZone + SPAWN_TARGET_ZONE_BASE;
    }
    // Saved before Respawn writes the new code, for the comparison in UpdateRespawning.
    m_iPreviousSpawnError = m_iSpawnError;
    // Places the player and builds the message in one call. A null result means no placement, with
    // the reason in m_iSpawnError.
    Tevra_Message* pxMessage =
        m_pxOwner->Respawn(iTarget, m_iSpawnError, GLYNT_MSG_PLAYER_RESPAWNREQ, TEVRA_GUID_PLAYER);
    if (!pxMessage)
    {
        // These two codes drop the chosen zone, so that the next attempt does not ask for it
        // again.
        if (m_iSpawnError == 4 || m_iSpawnError == 5)
            m_xStateInfo.m_xPlayerInfo.SetSpawnZone(GLYNT_PlayerInfo::SPAWN_ZONE_NONE);
        return false;
    }
    pxMessage->SetGuaranteed(true);
    m_iLastSpawnTarget = iTarget;
    // Starts the wait after which the request is sent again.
    m_fTimeInState = 0.0f;
    m_fLastRespawnRequestTime = Tevra_Timers::GetGameTime();
    // The bytes are copied while the message is still held here, since sending or freeing it gives
    // it up. ResendRespawnRequest builds its message from them and so need not place the player a
    // second time.
    const u8* pucData = static_cast<const u8*>(pxMessage->GetConstData());
    m_xRespawnRequestData.assign(pucData, pucData + pxMessage->GetDataSize());
    pxMessage->SetTo(TEVRA_GUID_PLAYER);
    pxMessage->SetFrom(m_pxOwner->GetPlayerGuid());
    // The request stands made before it goes out: the host's own player answers while the message is delivered,
    // and that acknowledgement must find the request already made.
    m_bRespawnRequestSent = true;
    // A machine not yet able to take it does not answer, and is asked again after a while.
    if (GLYNT_ServerPlayerLink::IsOwningClientReady(m_pxOwner->GetPlayerGuid()))
        Tevra_Network::SendToServer(pxMessage, true, true);
    else
        Tevra_Network::FreeMessage(pxMessage);
    // True even if the message was freed unsent: the placement stands, and the resend brings the
    // request to the client later.
    return true;
}

void GLYNT_PlayerState_Server::ResendRespawnRequest()
{
    // The player stays where the first request placed him; only the message goes again.
    m_fTimeInState = 0.0f;
    m_fLastRespawnRequestTime = Tevra_Timers::GetGameTime();
    // If the client is still not ready nothing goes out, but the wait has started again, so the
    // next try follows after the same time.
    SendToClient(GLYNT_MSG_PLAYER_RESPAWNREQ, m_xRespawnRequestData.data(),
                 static_cast<u32>(m_xRespawnRequestData.size()), true);
}

bool GLYNT_PlayerState_Server::IsInPlay(bool bAllowRespawning) const
{
    switch (m_eCurrentState)
    {
    case GLYNT_PLAYERSTATE_SPAWNPROTECT:
    case GLYNT_PLAYERSTATE_PLAYING: return true;
    // With bAllowRespawning a player counts as in play once the host has placed him, before the
    // client has acknowledged it.
    case GLYNT_PLAYERSTATE_RESPAWNING: return bAllowRespawning && m_bRespawnRequestSent;
    default: return false;
    }
}

// The team the player chose counts only in a multiplayer team game; in other modes a fixed team is
// returned whatever his info says.
s32 GLYNT_PlayerState_Server::GetTeam() const
{
    if (!IsMultiplayer())
        return GLYNT_TEAM_USARMY;
    if (!GLYNT_GetCurrentGameRules().m_bTeamGame)
        return GLYNT_TEAM_DEATHMATCH;
    return m_xStateInfo.m_xPlayerInfo.GetTeam();
}

bool GLYNT_PlayerState_Server::IsFriendlyMedicNearby() const
{
    if (!GLYNT_GetCurrentGameRules().m_bTeamGame || !m_pxOwner)
        return false;
    const Tevra_Vector_3 xHere = m_pxOwner->GetStatePosition();
    const s32 iTeam = GetTeam();
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerPlayerLink* pxOther = dynamic_cast<const GLYNT_ServerPlayerLink*>(xIterator.GetCurrent());
        if (!pxOther || pxOther->GetPlayerGuid() == m_pxOwner->GetPlayerGuid())
            continue;
        const s32 eState = pxOther->GetPlayerStateValue();
        if (eState < 0 || eState >= GLYNT_NUM_PLAYERSTATES)
        {
            TEVRA_FAIL("Invalid actor state requested.");
            continue;
        }
        // Only someone in play can come to help; a player still being placed does not count.
        if (eState != GLYNT_PLAYERSTATE_SPAWNPROTECT && eState != GLYNT_PLAYERSTATE_PLAYING)
            continue;
        // Skill 0 is what marks a medic in this test.
        if (GLYNT_IsHostileTeam(iTeam, pxOther->GetPlayerTeam()) || pxOther->GetPlayerSkill() != 0)
            continue;
        // Both sides are squared, and exactly at the range is too far. One match is enough, so the
        // search ends there.
        if (DistanceSquared(xHere, pxOther->GetNetworkPosition()) < MEDIC_RANGE_SQUARED)
            return true;
    }
    return false;
}

void GLYNT_PlayerState_Server::CheckCamper()
{
    if (!m_pxOwner || IsCampaign())
        return;
    const Tevra_Guid uGuid = m_pxOwner->GetPlayerGuid();
    if (Tevra_Network::IsNetworkInitialised())
    {
        // A machine with more than two players is left out of the watch; one or two are still
        // watched.
        const s32 iMachine = Tevra_Network::FindMachineOfPlayer(uGuid, true);
        if (iMachine >= 0 && Tevra_Network::GetMachinePlayerCount(iMachine) > 2)
            return;
    }
    const GLYNT_Core_Data_GameRules& rxRules = GLYNT_GetCurrentGameRules();
    const f32 fFrameTime = m_fLastFrameTime;
    const s32 iCarried = m_xStateInfo.m_iCarriedItem;
    // With m_bShowCampers all players are watched; with only m_bShowFlagCampers just those
    // carrying something.
    const bool bWatch = rxRules.m_bShowCampers || (rxRules.m_bShowFlagCampers && iCarried != -1);
    m_fCamperRevealCountdown -= fFrameTime;
    if (m_fCamperRevealCountdown < 0.0f)
        m_fCamperRevealCountdown = 0.0f;
    const Tevra_Vector_3 xHere = m_pxOwner->GetStatePosition();
    bool bReport = false;
    if (bWatch)
    {
        // The anchor stays put while the player moves inside the radius, so small steps do not
        // restart the time. With radius 5, a move of 3 and 4 gives 25, which is not more than 25
        // and still counts as staying; any further moves the anchor and starts from 0.
        if (DistanceSquared(m_xCamperAnchor, xHere) > rxRules.m_fCamperRadius * rxRules.m_fCamperRadius)
        {
            m_xCamperAnchor = xHere;
            m_fCamperStillTime = 0.0f;
        }
        else
        {
            m_fCamperStillTime += fFrameTime;
            bReport = m_fCamperStillTime > rxRules.m_fCamperTimer;
        }
    }
    else
    {
        // The anchor follows an unwatched player, so when a watch begins he starts from where he
        // is with no time against him.
        m_xCamperAnchor = xHere;
        m_fCamperStillTime = 0.0f;
    }
    const f32 fGPSCamperTime = GLYNT_Core_Data::Get().GetGPSCamperTime();
    // A camper time of about 1 or less switches off the regular reveal of carriers.
    if (fGPSCamperTime > 1.0001f && rxRules.m_bShowFlagCampers)
    {
        // Items 4 and 5 are revealed at intervals however much their carrier moves; for anyone
        // else the countdown is held full, so picking one up starts a whole interval. With a time
        // of 10, the report comes just after 10 seconds of carrying.
        if (iCarried == 4 || iCarried == 5)
            m_fCarrierRevealCountdown -= fFrameTime;
        else
            m_fCarrierRevealCountdown = fGPSCamperTime;
        if (m_fCarrierRevealCountdown < 0.0f)
        {
            m_fCarrierRevealCountdown = fGPSCamperTime;
            bReport = true;
        }
    }
    else
        m_fCarrierRevealCountdown = fGPSCamperTime;
    if (!bReport)
        return;
    // Lasts 3 seconds longer than the camper timer. With a timer of 20 this is 23, so a player who
    // stays put is reported again, after about 20 more seconds, before it has run out.
    m_fCamperRevealCountdown = rxRules.m_fCamperTimer + 3.0f;
    GLYNT_PlayerState_World::Get().CountCamping(uGuid);
    // One report restarts both watches, whichever of them caused it. Otherwise a player standing
    // still would be reported and counted again every frame.
    m_fCarrierRevealCountdown = fGPSCamperTime;
    m_xCamperAnchor = xHere;
    m_fCamperStillTime = 0.0f;
    // Comes after the count and the resets, so camping is counted without a network too; only the
    // message is left out.
    if (!Tevra_Network::IsNetworkInitialised())
        return;
    // Twelve bytes are the three coordinates at four bytes each, in the order x, y, z.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_PLAYER_REVEALSET, 12, 0);
    if (!pxMessage)
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), 12);
    xWriter.WriteF32(m_xCamperAnchor.x);
    xWriter.WriteF32(m_xCamperAnchor.y);
    xWriter.WriteF32(m_xCamperAnchor.z);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(uGuid);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_PlayerState_Server::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "Empty message.") || !m_pxOwner)
        return false;
    const Tevra_Message& rxMessage = *pxMessage;
    const u16 uId = rxMessage.GetMessageId();
    // A player's requests come only from the player's own machine.
    if (!Tevra_Network_SenderCheck::MaySpeakFor(rxMessage, m_pxOwner->GetPlayerGuid()))
        return !Tevra_Network_SenderCheck::Refuse(rxMessage, "player message from another machine");
    s32 iStamp = -1;
    // Only the three requests with a stamp go on past this switch; attacks and dropping the flag
    // are dealt with here and return.
    switch (uId)
    {
    case GLYNT_MSG_PLAYER_STATEREQ: iStamp = STAMP_STATEREQ; break;
    case GLYNT_MSG_PLAYER_RESPAWNACK: iStamp = STAMP_RESPAWNACK; break;
    case GLYNT_MSG_PLAYER_SPAWNPARAMSREQ: iStamp = STAMP_SPAWNPARAMSREQ; break;
    // The attack itself is not handled here. It is only noted, and ends spawn protection at the
    // next update; entering SPAWNPROTECT clears the note, so earlier attacks do not count.
    case GLYNT_MSG_INVENTORY_ATTACK_MESSAGE:
    case GLYNT_MSG_INVENTORY_SPECIAL_ATTACK:
    case GLYNT_MSG_INVENTORY_USE_STOP:
        m_bHasAttacked = true;
        return true;
    case GLYNT_MSG_PLAYER_DROPFLAGREQ:
        HandleDropFlag();
        return true;
    default:
        TEVRA_FAIL("Unhandled message.");
        return false;
    }
    // A request sent before the last one of its kind is dropped, so late arrivals cannot undo
    // newer ones. After one sent at 12.5, another from 12.4 is ignored and one from 12.5 still
    // passes. Each kind has its own stamp.
    if (m_abTimeStampSet[iStamp] && rxMessage.GetSentTime() < m_afTimeStamps[iStamp])
        return false;
    // Taken before the request is handled, so even one refused further down makes older ones out
    // of date.
    m_afTimeStamps[iStamp] = rxMessage.GetSentTime();
    m_abTimeStampSet[iStamp] = true;
    switch (uId)
    {
    case GLYNT_MSG_PLAYER_STATEREQ:
        return HandleStateRequest(rxMessage);
    case GLYNT_MSG_PLAYER_RESPAWNACK:
        // Only the answer to a respawn request the host sent counts.
        if (m_eCurrentState != GLYNT_PLAYERSTATE_RESPAWNING || !m_bRespawnRequestSent)
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Not in respawn state.");
            return true;
        }
        // The time in state now counts from the acknowledgement. A second answer, as a resend may
        // bring, starts that wait again.
        m_bRespawnAcknowledged = true;
        m_fTimeInState = 0.0f;
        return true;
    case GLYNT_MSG_PLAYER_SPAWNPARAMSREQ:
        return HandleSpawnParams(rxMessage);
    default:
        return false;
    }
}

bool GLYNT_PlayerState_Server::HandleStateRequest(const Tevra_Message& rxMessage)
{
    // Two bytes: the state, then its parameter. Both are read before the one test, which catches a
    // message too short for either.
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    const s32 eState = xReader.ReadU8();
    s32 iParameter = xReader.ReadU8();
    if (xReader.Failed())
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
        return true;
    }
    // The states a client's pages ask for; the others are the host's to decide.
    switch (eState)
    {
    case GLYNT_PLAYERSTATE_STARTING:
    case GLYNT_PLAYERSTATE_SPECTATING:
    case GLYNT_PLAYERSTATE_PLAYING:
    case GLYNT_PLAYERSTATE_CALLMEDIC:
    case GLYNT_PLAYERSTATE_DEAD:
        break;
    default:
        Tevra_Network_SenderCheck::Refuse(rxMessage, "player state the client may not ask for");
        return true;
    }
    // A client cannot leave ENDING by asking; the request is dropped without a report.
    if (m_eCurrentState == GLYNT_PLAYERSTATE_ENDING)
        return true;
    // The parameter may only allow calling for a medic; a spawn target (revive in place above all) is the
    // host's choice.
    if (iParameter != 0 && iParameter != 1)
    {
        // Only the parameter is refused. DEAD with parameter 7 goes on as DEAD with 0, so no call
        // for a medic follows.
        Tevra_Network_SenderCheck::Refuse(rxMessage, "player state parameter the client may not give");
        iParameter = 0;
    }
    RequestState(eState, iParameter);
    return true;
}

bool GLYNT_PlayerState_Server::IsChoosingKit() const
{
    switch (m_eCurrentState)
    {
    case GLYNT_PLAYERSTATE_STARTING:
    case GLYNT_PLAYERSTATE_SPECTATING:
    case GLYNT_PLAYERSTATE_CALLMEDIC:
    case GLYNT_PLAYERSTATE_DEAD: return true;
    default: return false;
    }
}

bool GLYNT_PlayerState_Server::HandleSpawnParams(const Tevra_Message& rxMessage)
{
    // An empty message counts as handled and changes nothing.
    if (rxMessage.GetDataSize() == 0)
        return true;
    if (!m_pxOwner->IsInServerPlayerList())
        return false;
    // A new kit is a fresh, full inventory: it is chosen only while the player waits to come into play, never
    // taken by a player who is being placed, plays or dies; in a campaign a player in play takes at an armoury
    // the loadout it has just given him.
    const bool bAtArmoury = IsCampaign() && m_eCurrentState == GLYNT_PLAYERSTATE_PLAYING;
    if (!IsChoosingKit() && !bAtArmoury)
    {
        ReportIgnored(rxMessage, "spawn parameters outside the states that choose them");
        return true;
    }
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    // Unpacked into a copy, so a message refused at any of the checks below leaves the stored info
    // as it was.
    GLYNT_PlayerInfo xInfo = m_xStateInfo.m_xPlayerInfo;
    if (!xInfo.Unpack(xReader))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "player info refused");
        return true;
    }
    // Only the campaign player in play gets this far without choosing a kit, so all three weapon
    // slots must match what an armoury gave him.
    if (!IsChoosingKit())
    {
        const s32 aiKit[GLYNT_Armoury_TakeWeaponsData::NUM_SLOTS] = {xInfo.GetWeapon(0), xInfo.GetWeapon(1),
                                                                     xInfo.GetWeapon(2)};
        if (!GLYNT_ServerEntity_Armoury::IsLoadoutTakenHere(m_pxOwner->GetPlayerGuid(), aiKit))
        {
            ReportIgnored(rxMessage, "a kit in play that no armoury in reach gave");
            return true;
        }
    }
    if (!GLYNT_PlayerState_World::Get().ValidatePlayerInfo(m_pxOwner->GetPlayerGuid(), xInfo))
    {
        ReportIgnored(rxMessage, "spawn parameters outside the game's rules");
        return true;
    }
    // Compared before the stored info is overwritten, or the teams would always match. The choice
    // before the first completed respawn is not counted as a swap.
    if (!IsCampaign() && GLYNT_GetCurrentGameRules().m_bTeamGame && m_iRespawnCount >= 1 &&
        xInfo.GetTeam() != m_xStateInfo.m_xPlayerInfo.GetTeam())
        ++m_iTeamSwapCount;
    m_xStateInfo.m_xPlayerInfo = xInfo;
    m_pxOwner->SetLoadoutFromInfo(xInfo);

    GLYNT_InventorySnapshot xSnapshot;
    const bool bInventory = m_pxOwner->GetInventorySnapshot(xSnapshot);
    const u32 uSnapshot = bInventory ? xSnapshot.GetSize() : 0;
    // Packed info, two bytes for the snapshot's length, then the snapshot. Info of 40 bytes and a
    // snapshot of 100 make 142; without an inventory the length is written as 0 and nothing
    // follows.
    const u32 uSize = xInfo.GetPackedSize() + 2 + uSnapshot;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_PLAYER_SPAWNPARAMSSET, uSize, 0);
    if (!pxMessage)
        return true;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    Tevra_RecordWriter xWriter(pData, uSize);
    xInfo.Pack(xWriter);
    xWriter.WriteU16(static_cast<u16>(uSnapshot));
    const u32 uAt = xWriter.GetPosition();
    // The snapshot goes straight into the buffer behind the writer's position, so the writer does
    // not advance over it. Its failure is passed to the writer to leave one test for both.
    if (bInventory && !xSnapshot.Write(pData + uAt, uSnapshot))
        xWriter.Fail();
    // The bytes written and the snapshot must fill the message exactly, 42 + 100 = 142 in the
    // example above. If not, the message is freed unsent, though the host has already taken over
    // the new info.
    if (!TEVRA_VERIFY(!xWriter.Failed() && uAt + uSnapshot == uSize, "Invalid chukn buffer size calculation."))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return true;
    }
    pxMessage->SetTo(TEVRA_GUID_PLAYER);
    pxMessage->SetFrom(m_pxOwner->GetPlayerGuid());
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

// Facing plus an upward part, as y grows downward, scaled to length 2, plus half the player's
// velocity. Facing (0, 0, 1) becomes (0, -1, 1) and then about (0, -1.41, 1.41); running at (0, 0,
// 4) makes it (0, -1.41, 3.41). Needs an owner.
Tevra_Vector_3 GLYNT_PlayerState_Server::GetThrowVector() const
{
    Tevra_Vector_3 xThrow = m_pxOwner->GetFacing();
    xThrow.y -= 1.0f;
    const f32 fLength = std::sqrt(xThrow.DotProduct(xThrow));
    // Facing straight down, (0, 1, 0), cancels the upward part and leaves length 0, which must not
    // be divided by; the velocity alone then gives the throw.
    if (fLength > 0.0f)
        xThrow = Tevra_Vector_3(xThrow.x / fLength * 2.0f, xThrow.y / fLength * 2.0f, xThrow.z / fLength * 2.0f);
    Tevra_Vector_3 xVelocity;
    if (m_pxOwner->GetVelocity(xVelocity))
        xThrow = Tevra_Vector_3(xThrow.x + xVelocity.x * 0.5f, xThrow.y + xVelocity.y * 0.5f,
                                xThrow.z + xVelocity.z * 0.5f);
    return xThrow;
}

void GLYNT_PlayerState_Server::HandleDropFlag()
{
    const s32 iItem = m_xStateInfo.m_iCarriedItem;
    // Only items 2 to 5 can be dropped on request, after being carried for a minimum time and
    // inside the mission area. Otherwise nothing happens and the player keeps the item.
    if (iItem < 2 || iItem > 5 || m_xStateInfo.m_fCarryTime < DROP_AFTER_SECONDS || !m_pxOwner->IsInMissionArea())
        return;
    Tevra_Vector_3 xDrop = m_pxOwner->GetStatePosition();
    // Smaller y is higher, so the item starts a little above the player's position.
    xDrop.y -= 0.3f;
    GLYNT_PlayerState_World& rxWorld = GLYNT_PlayerState_World::Get();
    rxWorld.DropCarriedItem(m_pxOwner->GetPlayerGuid(), iItem, xDrop, GetThrowVector(), rxWorld.GetPickupLifetime(iItem));
    // Also starts the pickup delay, as the item was still set until now.
    EndCarriedItem();
}

// The owner must be set, as it is used without a test. The flags cover only the health and ammo
// pickups; a carried item from 2 to 5 is lost in any case.
void GLYNT_PlayerState_Server::DropOnDeath(bool bDropHealth, bool bDropAmmo)
{
    Tevra_Vector_3 xDrop = m_pxOwner->GetStatePosition();
    xDrop.y -= 0.3f;
    const Tevra_Vector_3 xThrow = GetThrowVector();
    // The pickups are thrown the opposite way to the carried item, so they do not all fly to one
    // spot. The whole vector is turned round, its upward part included.
    const Tevra_Vector_3 xBackwards(-xThrow.x, -xThrow.y, -xThrow.z);
    GLYNT_PlayerState_World& rxWorld = GLYNT_PlayerState_World::Get();
    const Tevra_Guid uPlayer = m_pxOwner->GetPlayerGuid();
    // Both pickups use the lifetime of item 2, while the carried item below asks for its own.
    const f32 fLifetime = rxWorld.GetPickupLifetime(2);
    if (bDropHealth)
        rxWorld.DropDeathPickup(uPlayer, 0, xDrop, xBackwards, fLifetime);
    if (bDropAmmo)
        rxWorld.DropDeathPickup(uPlayer, 1, xDrop, xBackwards, fLifetime);
    const s32 iItem = m_xStateInfo.m_iCarriedItem;
    // Unlike HandleDropFlag this does not stop outside the mission area: a dead player cannot keep
    // the item, so the world is told where he was and deals with it.
    if (iItem >= 2 && iItem <= 5)
        rxWorld.LoseCarriedItem(uPlayer, iItem, xDrop, xThrow, rxWorld.GetPickupLifetime(iItem),
                                m_pxOwner->IsInMissionArea());
    EndCarriedItem();
}

// Gives 0 when no player has the GUID, so callers need not look the player up first.
s32 GLYNT_PlayerState_Server::GetActorPlayerState(Tevra_Guid uGuid)
{
    const GLYNT_ServerPlayerLink* pxPlayer = GLYNT_ServerPlayerLink::Find(uGuid);
    return pxPlayer ? pxPlayer->GetPlayerStateValue() : 0;
}

// As with the state, an unknown GUID gives 0.
s32 GLYNT_PlayerState_Server::GetActorTeam(Tevra_Guid uGuid)
{
    const GLYNT_ServerPlayerLink* pxPlayer = GLYNT_ServerPlayerLink::Find(uGuid);
    return pxPlayer ? pxPlayer->GetPlayerTeam() : 0;
}
