/*
 * Sorts the messages addressed to this machine's client by identifier and hands each to the system
 * that owns it; the first matching test in HandleMessage decides. Effects, message boxes and
 * mission conditions go through handlers installed at run time, and without one the message is
 * reported as unhandled. Score, award, event, voice and vote messages must first pass the check
 * that they are the host's own. The rest answers questions about player names, time-outs and
 * latency, mostly by role: the host asks the server layer, a client the hooks set by SetHooks.
 */
#include "Game/Independent/Network/GLYNT_Client.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Network/GLYNT_InternetSimulation.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
f32 s_fConnectionTimeout = 0.0f; // 0: not set
GLYNT_Client::Hooks s_xHooks;
GLYNT_Client::EffectMessageHandler s_pfnEffectMessageHandler = nullptr;
GLYNT_Client::EffectMessageHandler s_pfnMessageBoxHandler = nullptr;
GLYNT_Client::EffectMessageHandler s_pfnConditionHandler = nullptr;
// GetPlayerName returns a pointer into this one buffer, so a caller that keeps the text past the
// next unnamed lookup must copy it.
char16_t s_awcMiscName[64];

constexpr Tevra_Guid FIRST_PLAYER_GUID = 1000;
constexpr Tevra_Guid LAST_PLAYER_GUID = 99999;

bool IsPlayerGuid(Tevra_Guid uGuid)
{
    return uGuid >= FIRST_PLAYER_GUID && uGuid <= LAST_PLAYER_GUID;
}
} // namespace

void GLYNT_Client::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

// Sources are tried in order until one has a name. A GUID outside the player range is looked up as
// an object and otherwise formatted, so 42 without a named object reads "misc[42]".
const char16_t* GLYNT_Client::GetPlayerName(Tevra_Guid uPlayer)
{
    if (!IsPlayerGuid(uPlayer))
    {
        const char16_t* pwcName = s_xHooks.pfnGetObjectName ? s_xHooks.pfnGetObjectName(uPlayer) : nullptr;
        if (pwcName)
            return pwcName;
        Tevra_String::PrintfWide(s_awcMiscName, u"misc[%u]", 64, true, static_cast<unsigned>(uPlayer));
        return s_awcMiscName;
    }
    if (Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer())
    {
        // A player the server layer holds is asked there first, but only with the external network
        // active; otherwise the name comes from the player info hook below.
        if (Tevra_Network::IsExternalNetworkActive() && GLYNT_Server::HasPlayer(uPlayer))
            return GLYNT_Server::GetPlayerName(uPlayer);
        const GLYNT_Server::Hooks& rxServer = GLYNT_Server::GetHooks();
        const char16_t* pwcName = rxServer.pfnGetPlayerInfoName ? rxServer.pfnGetPlayerInfoName(uPlayer) : nullptr;
        return pwcName ? pwcName : u"Player";
    }
    const char16_t* pwcName = s_xHooks.pfnGetClientPlayerName ? s_xHooks.pfnGetClientPlayerName(uPlayer) : nullptr;
    return pwcName ? pwcName : u"Player";
}

// Compares the names GetPlayerName shows, so a player without a name is found as "Player". When
// two players share a name, the earlier index wins.
Tevra_Guid GLYNT_Client::FindPlayerByName(const char16_t* pwcName)
{
    if (!pwcName)
        return TEVRA_GUID_UNREGISTERED;
    const bool bServer = Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer();
    // The host walks the live server players, a client its own client players. Either hook may be
    // null, and then nobody is found.
    Tevra_Guid (*pfnPlayer)(u32) = bServer ? GLYNT_Server::GetHooks().pfnGetLivePlayer : s_xHooks.pfnGetClientPlayer;
    if (!pfnPlayer)
        return TEVRA_GUID_UNREGISTERED;
    // The loop has no other bound than the hook's answer: the hook must give
    // TEVRA_GUID_UNREGISTERED beyond its last player, or the walk does not end.
    for (u32 u = 0;; ++u)
    {
        const Tevra_Guid uPlayer = pfnPlayer(u);
        if (uPlayer == TEVRA_GUID_UNREGISTERED)
            return TEVRA_GUID_UNREGISTERED;
        if (GLYNT_Server::NamesEqualNoCase(GetPlayerName(uPlayer), pwcName))
            return uPlayer;
    }
}

// Decides on the identifier alone and lets unlisted ones through, so a new message that needs a
// live player to make sense has to be added to this list.
bool GLYNT_Client::IsWithheldWhileJoining(u16 uMessageId)
{
    switch (uMessageId)
    {
    case TEVRA_MSG_CLIENTUPDATE:
    case TEVRA_MSG_CLIENTUPDATE_PACKAGE:
    case GLYNT_MSG_CLIENTCREATE:
    case 0x8036: // the attack message
    case GLYNT_MSG_EXPLOSION:
    case 0x804A: // smoke trails
    case 0x8059:
    case 0x805F: // score fragments
    case 0x8063: // frag, flag and bomb events
    case 0x8064:
    case 0x8065:
    case GLYNT_MSG_GAME_SETTINGSSET:
        return true;
    default:
        return false;
    }
}

bool GLYNT_Client::MayReceiveMessage(const Tevra_Message* pxMessage, Tevra_Guid uPlayer)
{
    if (!pxMessage)
        return false;
    // The live test comes first, so the list restricts only players who are not live yet.
    return GLYNT_Server::IsLivePlayer(uPlayer) || !IsWithheldWhileJoining(pxMessage->GetMessageId());
}

bool GLYNT_Client::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    // Both ends belong to the range. An identifier inside this range or the next one never reaches
    // the tests below, so a single test for it there would have no effect.
    if (uMessageId >= GLYNT_MSG_CLIENT_TERMINATED && uMessageId <= GLYNT_MSG_JOINGAME_RETRYREQ)
        return GLYNT_GameContext::HandleConnectionMessage(pxMessage);
    if (uMessageId >= GLYNT_MSG_GAME_RESTART && uMessageId <= GLYNT_MSG_GAME_RESERVED_8071)
        return GLYNT_GameContext::HandleGameStateMessage(pxMessage);
    // The return value is the installed handler's own; with no handler the message goes the same
    // way as an unknown identifier at the end.
    if (uMessageId == GLYNT_MSG_INVENTORY_ATTACK_MESSAGE || uMessageId == GLYNT_MSG_SMOKETRAIL ||
        uMessageId == GLYNT_MSG_EXPLOSION || uMessageId == GLYNT_MSG_HEATHAZE_ON || uMessageId == GLYNT_MSG_HEATHAZE_OFF)
        return s_pfnEffectMessageHandler ? s_pfnEffectMessageHandler(pxMessage)
                                         : GLYNT_Server::ReportUnhandled(*pxMessage);
    if (uMessageId == GLYNT_MSG_MESSAGEBOX)
        return s_pfnMessageBoxHandler ? s_pfnMessageBoxHandler(pxMessage) : GLYNT_Server::ReportUnhandled(*pxMessage);
    // No host check here, because this pair holds a request as well as the host's settings; the
    // simulation's handler tells by role which of the two it accepts.
    if (uMessageId == GLYNT_MSG_NETSIM_REQUEST || uMessageId == GLYNT_MSG_NETSIM_SETTINGS)
        return GLYNT_InternetSimulation::HandleMessage(pxMessage);
    if (uMessageId == GLYNT_MSG_OBJECTIVE_CONDITION || uMessageId == GLYNT_MSG_PROGRESS_DISPLAY)
        return s_pfnConditionHandler ? s_pfnConditionHandler(pxMessage) : GLYNT_Server::ReportUnhandled(*pxMessage);
    // The score table, the awards and the events are the host's word: on the host another machine's copy
    // (addressed to a player here) is refused.
    if (uMessageId == GLYNT_Score_System::MSG_SCORE_FRAGMENTS)
        return Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage) && GLYNT_Score_System::HandleMessage(*pxMessage);
    // The check stands left of the &&, so a refused message never reaches the system and the
    // result is false. The tests below keep the same order.
    if (uMessageId >= GLYNT_Awards_System::MSG_HEAD && uMessageId <= GLYNT_Awards_System::MSG_TAIL)
        return Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage) && GLYNT_Awards_System::HandleMessage(*pxMessage);
    if (uMessageId >= 0x8063 && uMessageId <= 0x8065)
        return Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage) &&
               GLYNT_Multiplayer_EventSystem::HandleMessage(*pxMessage);
    // Voice data has an identifier tested on its own; the voice states form a range.
    if (uMessageId == GLYNT_Multiplayer_Voice_System::MSG_VOICEDATA ||
        (uMessageId >= GLYNT_Multiplayer_Voice_System::MSG_SYSTEMSTATE &&
         uMessageId <= GLYNT_Multiplayer_Voice_System::MSG_PLAYERSTATE))
        return Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage) && HandleVoice(*pxMessage);
    if (uMessageId == GLYNT_Multiplayer_Voting_System::MSG_VOTING_STATE)
        return Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage) && HandleVotingState(*pxMessage);
    return GLYNT_Server::ReportUnhandled(*pxMessage);
}

// The host's voice packets and voice state. A machine that runs no voice chat, or has not joined yet and so does
// not know the game type, lets them pass unread.
bool GLYNT_Client::HandleVoice(const Tevra_Message& rxMessage)
{
    // True counts the packet as handled, so a machine without voice chat does not report each one
    // as unhandled.
    if (!GLYNT_Multiplayer_Voice_System::IsClientReady())
        return true;
    return GLYNT_Multiplayer_Voice_System::HandleClientMessage(rxMessage);
}

// The host's state of the votes, whole or refused.
bool GLYNT_Client::HandleVotingState(const Tevra_Message& rxMessage)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    GLYNT_VotingState xState;
    // The size must match exactly, so a longer message is refused as well as a shorter one. The
    // state is read into a local copy, and a failed read leaves the running votes untouched.
    if (rxMessage.GetDataSize() != GLYNT_VotingState::SIZE || !xState.Read(xReader))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
    GLYNT_Multiplayer_Voting_System::ApplyState(xState);
    return true;
}

// Replaces the handler set before; null removes it, after which effect messages are reported as
// unhandled.
void GLYNT_Client::SetEffectMessageHandler(EffectMessageHandler pfnHandler)
{
    s_pfnEffectMessageHandler = pfnHandler;
}

void GLYNT_Client::SetMessageBoxHandler(EffectMessageHandler pfnHandler)
{
    s_pfnMessageBoxHandler = pfnHandler;
}

void GLYNT_Client::SetConditionHandler(EffectMessageHandler pfnHandler)
{
    s_pfnConditionHandler = pfnHandler;
}

// Reports on each call made before a time-out is set; HasConnectionTimeout asks the same without a
// report.
f32 GLYNT_Client::GetConnectionTimeout()
{
    if (!TEVRA_VERIFY(s_fConnectionTimeout > 0.0f, "Connection timeout not set"))
        return DEFAULT_CONNECTION_TIMEOUT;
    return s_fConnectionTimeout;
}

bool GLYNT_Client::HasConnectionTimeout()
{
    return s_fConnectionTimeout > 0.0f;
}

void GLYNT_Client::SetConnectionTimeout(f32 fSeconds)
{
    // Zero, negative values and NaN all fail this comparison, and the earlier time-out stays in
    // force. Zero must stay out because it marks the unset state.
    if (!TEVRA_VERIFY(fSeconds > 0.0f, "Invalid connection timeout"))
        return;
    s_fConnectionTimeout = fSeconds;
    // The transport counts in whole milliseconds: 2.5 s is passed on as 2500. The 10 s default
    // does not come through here; it is only what GetConnectionTimeout answers while unset.
    Tevra_NetTransport_System::SetTimeout(static_cast<u32>(fSeconds * 1000.0f));
}

// Whole seconds of silence: 2.9 s reads 2.
f32 GLYNT_Client::GetLatencyToServer()
{
    // The initialised test stands first, so the other two questions are put only to a running
    // network.
    if (!Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer() ||
        !Tevra_Network::IsExternalNetworkActive())
        return 0.0f;
    // Seen from a client, machine 0 is the server. The division is done on integers before the
    // cast, so 999 ms gives 0.
    return static_cast<f32>(Tevra_Network::GetTimeSinceLastReceived(0) / 1000u);
}

f32 GLYNT_Client::GetPlayerLatency(Tevra_Guid uPlayer)
{
    if (!Tevra_Network::IsNetworkInitialised() || !Tevra_Network::IsServer() ||
        !Tevra_Network::IsExternalNetworkActive())
        return 0.0f;
    // Silence is measured per machine, so the player's GUID has to be turned into a machine index
    // first.
    const s32 iMachine = Tevra_Network::FindMachineOfPlayer(uPlayer, true);
    // Machine 0 is the host itself, which receives nothing from its own players over the network.
    if (iMachine == 0)
        return 0.0f;
    // A remote player holds a place in the network's list of players, below its maximum. The machine index is no
    // player index: a dedicated host has one machine more than it has players, so its last machine's index
    // equals the player maximum.
    u32 uIndex = 0;
    const u32 uPlayers = Tevra_Network::GetNumberOfPlayers();
    while (uIndex < uPlayers && Tevra_Network::GetPlayerGuid(uIndex) != uPlayer)
        ++uIndex;
    // A search without a match ends with uIndex equal to uPlayers: with three players listed at 0
    // to 2, an unknown one leaves 3 and fails here. A machine index below zero fails too, before
    // it could be used in the query below.
    if (!TEVRA_VERIFY(iMachine > 0 && uIndex < uPlayers && uIndex < Tevra_Network::GetMaxNumberOfPlayers(),
                      "Invalid machine."))
        return INVALID_MACHINE_LATENCY;
    return static_cast<f32>(Tevra_Network::GetTimeSinceLastReceived(iMachine) / 1000u);
}

bool GLYNT_Client::IsConnected()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsConnected();
}
