/*
 * Runs voice chat without audio: the host decides who holds a channel and who hears it, and a
 * client keeps a table of players it heard. While the talk key is held, UpdateClient sends the
 * client's GUID to the host, where ChooseChannel finds or claims a channel that forwards the
 * packet. A receiving client enters the speaker in its talker table, which UpdateClient turns into
 * voice flags through the hooks. Mute lists travel from client to host and take the player off
 * channels he may no longer hear. Initialise must come before SetLocalPlayer, AddPlayer and
 * Update, which do nothing without the state it creates.
 */
#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_Records.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

#include <memory>
#include <vector>

namespace
{
// The host's state. Initialise fills both pools to their full size; after that a record is taken
// or given back by moving a count. The records in use are the first m_uNumChannels and the first
// m_uNumPlayers, so a search must stop at the count, not at size().
struct VoiceServerHalf
{
    // The switch for the whole system, apart from each channel's own. Turning it off stops
    // routing, but UpdateServer goes on announcing the state.
    bool m_bEnabled = true;
    std::vector<std::unique_ptr<GLYNT_Multiplayer_Voice_Channel>> m_xChannels;
    u32 m_uNumChannels = 0;
    std::vector<std::unique_ptr<GLYNT_Multiplayer_Voice_ServerPlayer>> m_xPlayers;
    u32 m_uNumPlayers = 0;
    // When the state last went out, in seconds. At 0 the elapsed time is the whole clock, so the
    // state is due as soon as the clock passes SYSTEM_STATE_SECONDS.
    f32 m_fLastSystemStateSeconds = 0.0f;
};

// A client's state. The talkers in use are the first m_uNumTalkers, kept without gaps, and their
// order changes when one is removed.
struct VoiceClientHalf
{
    std::unique_ptr<GLYNT_Multiplayer_Voice_ClientPlayer> m_pxLocal;
    GLYNT_Multiplayer_Voice_Talker m_axTalkers[GLYNT_Multiplayer_Voice_System::NUM_TALKERS];
    u32 m_uNumTalkers = 0;
    // Stamped only when a packet was really created and handed over, so a failed attempt is tried
    // again at the next update instead of waiting out the interval.
    u32 m_uLastSendMs = 0;
};

std::unique_ptr<VoiceServerHalf> s_pxVoiceServer;
std::unique_ptr<VoiceClientHalf> s_pxVoiceClient;
// What the host said last; on until a host says otherwise.
bool s_bVoiceOn = true;
// Stays set through Shutdown and Initialise. The function pointers are tested before use: without
// pfnGetServerPlayer nobody may talk or hear, and without the flag hooks the talker table still
// works but sets no flags.
GLYNT_VoiceHooks s_xVoiceHooks;

u32 VoiceNowMs()
{
    return Tevra_Timers::GetMSecsSinceStart();
}

// For the coarse interval of the state messages only. From 16,777,216 ms on, about 4.7 hours, an
// f32 can no longer hold every whole millisecond, so the voice time-outs use VoiceNowMs instead.
f32 VoiceNowSeconds()
{
    return static_cast<f32>(Tevra_Timers::GetMSecsSinceStart()) / 1000.0f;
}

// Both ends of the range count as players. A client applies this before giving a speaker a talker
// slot.
bool IsVoicePlayerGuid(Tevra_Guid uPlayer)
{
    return uPlayer >= TEVRA_GUID_FIRST_PLAYER && uPlayer <= TEVRA_GUID_LAST_PLAYER;
}

// The speaker a voice packet names: its 4 bytes, or the trailer of a longer payload (the u32 that begins 6 bytes
// before its end). False for a packet too short to hold either.
bool ReadVoiceSpeaker(const Tevra_Message& rxMessage, Tevra_Guid& ruSpeaker)
{
    const u32 uSize = rxMessage.GetDataSize();
    // Rejects 0 to 3 bytes and 5. It must come before the subtraction below, which is unsigned and
    // would wrap for a size under 6.
    if (uSize != 4 && uSize < 6)
        return false;
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), uSize);
    // A payload of 10 bytes skips 4, reads bytes 4 to 7 and leaves the last 2 unread; one of 6
    // bytes skips nothing.
    xReader.Skip(uSize == 4 ? 0 : uSize - 6);
    ruSpeaker = xReader.ReadU32();
    return !xReader.Failed();
}
} // namespace

void GLYNT_Multiplayer_Voice_System::SetHooks(const GLYNT_VoiceHooks& xHooks)
{
    s_xVoiceHooks = xHooks;
}

const GLYNT_VoiceHooks& GLYNT_Multiplayer_Voice_System::GetHooks()
{
    return s_xVoiceHooks;
}

// ---------------------------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Multiplayer_Voice_System::Initialise(s32 iPlayerLimit)
{
    // A second call starts afresh. If a client half existed, this also switches s_bVoiceOn off,
    // and it stays off until a state message from the host turns it on.
    Shutdown();
    // Without a network neither half is made, and Update then has nothing to do.
    if (!Tevra_Network::IsNetworkInitialised())
        return;
    if (Tevra_Network::IsServer())
    {
        s_pxVoiceServer = std::make_unique<VoiceServerHalf>();
        for (u32 u = 0; u < NUM_CHANNELS; ++u)
            s_pxVoiceServer->m_xChannels.push_back(std::make_unique<GLYNT_Multiplayer_Voice_Channel>(iPlayerLimit));
        // The limit serves twice: as the number of player records and as the mute capacity of
        // each, so one player has room to mute as many players as can be registered.
        for (s32 i = 0; i < iPlayerLimit; ++i)
            s_pxVoiceServer->m_xPlayers.push_back(std::make_unique<GLYNT_Multiplayer_Voice_ServerPlayer>(iPlayerLimit));
        // The channels must be added before any is disabled, because SetChannelEnabled looks the
        // id up among the added ones and silently ignores an unknown id. The order of CHANNEL_IDS
        // becomes the order in which ChooseChannel tries them.
        for (u32 uChannelID : CHANNEL_IDS)
            AddChannel(uChannelID);
        for (u32 u = 4; u < NUM_CHANNELS; ++u)
            SetChannelEnabled(CHANNEL_IDS[u], false);
    }
    // Every machine runs the client's message handler, a dedicated host's included.
    {
        s_pxVoiceClient = std::make_unique<VoiceClientHalf>();
        s_pxVoiceClient->m_pxLocal = std::make_unique<GLYNT_Multiplayer_Voice_ClientPlayer>(CLIENT_MUTE_CAPACITY);
    }
}

void GLYNT_Multiplayer_Voice_System::Update()
{
    if (s_pxVoiceServer)
        UpdateServer();
    if (s_pxVoiceClient)
        UpdateClient();
}

// Clears the times but keeps registrations, mute lists and the speakers and listeners of the
// channels. With the state time back at 0, UpdateServer soon announces the state again.
void GLYNT_Multiplayer_Voice_System::Reset()
{
    if (s_pxVoiceServer)
    {
        s_pxVoiceServer->m_fLastSystemStateSeconds = 0.0f;
        for (std::unique_ptr<GLYNT_Multiplayer_Voice_Channel>& rpxChannel : s_pxVoiceServer->m_xChannels)
            rpxChannel->ClearLastVoiceTime();
        for (std::unique_ptr<GLYNT_Multiplayer_Voice_ServerPlayer>& rpxPlayer : s_pxVoiceServer->m_xPlayers)
            rpxPlayer->ClearPlayerStateTime();
    }
    // The talkers of the last level time out at the next update.
    if (s_pxVoiceClient)
    {
        for (GLYNT_Multiplayer_Voice_Talker& rxTalker : s_pxVoiceClient->m_axTalkers)
            rxTalker.Init(TEVRA_GUID_UNREGISTERED);
    }
}

void GLYNT_Multiplayer_Voice_System::Shutdown()
{
    s_pxVoiceServer.reset();
    // Tested before the client half is freed, so that only a machine that had one loses the flag.
    // A Shutdown before the first Initialise leaves voice on.
    if (s_pxVoiceClient)
        s_bVoiceOn = false;
    s_pxVoiceClient.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// The host's tables
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_Voice_System::IsServerReady()
{
    return s_pxVoiceServer != nullptr;
}

// Takes the next free record. False without a host half, when the pool is full, or when the GUID
// is already registered; in the last case the existing record and its mute list stay as they are.
bool GLYNT_Multiplayer_Voice_System::AddPlayer(Tevra_Guid uPlayer)
{
    if (!s_pxVoiceServer)
        return false;
    VoiceServerHalf& rxServer = *s_pxVoiceServer;
    if (!TEVRA_VERIFY(rxServer.m_uNumPlayers < rxServer.m_xPlayers.size(), "Too many players registered."))
        return false;
    TEVRA_ASSERT(uPlayer != TEVRA_GUID_UNREGISTERED, "Invalid Guid");
    if (FindPlayer(uPlayer))
        return false;
    rxServer.m_xPlayers[rxServer.m_uNumPlayers++]->Init(uPlayer);
    return true;
}

bool GLYNT_Multiplayer_Voice_System::RemovePlayer(Tevra_Guid uPlayer)
{
    if (!s_pxVoiceServer)
        return false;
    VoiceServerHalf& rxServer = *s_pxVoiceServer;
    TEVRA_ASSERT(uPlayer != TEVRA_GUID_UNREGISTERED, "Invalid Guid");
    u32 uIndex = 0;
    while (uIndex < rxServer.m_uNumPlayers && rxServer.m_xPlayers[uIndex]->GetGuid() != uPlayer)
        ++uIndex;
    if (uIndex == rxServer.m_uNumPlayers)
        return false;
    // The last registered record fills the gap; the freed one goes to the first free slot.
    std::swap(rxServer.m_xPlayers[uIndex], rxServer.m_xPlayers[--rxServer.m_uNumPlayers]);
    // The count is already lowered, so this slot is the freed record, even when the player was the
    // last one and the swap exchanged it with itself. With players A, B, C, removing A leaves C, B
    // and a free slot 2.
    rxServer.m_xPlayers[rxServer.m_uNumPlayers]->Init(TEVRA_GUID_UNREGISTERED);
    // Takes him off the others' mute lists and sends each changed list to its owner, guaranteed.
    // Otherwise a later player registered under the same GUID would start out muted. He is no
    // longer within the count, so his own record is not visited.
    for (u32 u = 0; u < rxServer.m_uNumPlayers; ++u)
    {
        GLYNT_Multiplayer_Voice_ServerPlayer& rxOther = *rxServer.m_xPlayers[u];
        if (rxOther.IsMuted(uPlayer) && rxOther.Unmute(uPlayer))
            rxOther.SendMuteList(true, VoiceNowSeconds());
    }
    // He hears nothing more and holds no channel: forwarding to a player without a machine would go nowhere.
    for (std::unique_ptr<GLYNT_Multiplayer_Voice_Channel>& rpxChannel : rxServer.m_xChannels)
    {
        if (rpxChannel->IsSpeaker(uPlayer))
            rpxChannel->Release();
        else if (rpxChannel->IsListener(uPlayer))
            rpxChannel->RemoveListener(uPlayer);
    }
    return true;
}

bool GLYNT_Multiplayer_Voice_System::AddChannel(u32 uChannelID)
{
    if (!s_pxVoiceServer)
        return false;
    VoiceServerHalf& rxServer = *s_pxVoiceServer;
    if (!TEVRA_VERIFY(rxServer.m_uNumChannels < rxServer.m_xChannels.size(), "Too many channels."))
        return false;
    if (FindChannel(uChannelID))
        return false;
    rxServer.m_xChannels[rxServer.m_uNumChannels++]->Init(uChannelID);
    return true;
}

// Searches registered records only. The pointer must not be kept across RemovePlayer or Shutdown:
// the first hands the record back for reuse, the second frees it.
GLYNT_Multiplayer_Voice_ServerPlayer* GLYNT_Multiplayer_Voice_System::FindPlayer(Tevra_Guid uPlayer)
{
    if (!s_pxVoiceServer)
        return nullptr;
    for (u32 u = 0; u < s_pxVoiceServer->m_uNumPlayers; ++u)
    {
        if (s_pxVoiceServer->m_xPlayers[u]->GetGuid() == uPlayer)
            return s_pxVoiceServer->m_xPlayers[u].get();
    }
    return nullptr;
}

GLYNT_Multiplayer_Voice_Channel* GLYNT_Multiplayer_Voice_System::FindChannel(u32 uChannelID)
{
    if (!s_pxVoiceServer)
        return nullptr;
    for (u32 u = 0; u < s_pxVoiceServer->m_uNumChannels; ++u)
    {
        if (s_pxVoiceServer->m_xChannels[u]->GetId() == uChannelID)
            return s_pxVoiceServer->m_xChannels[u].get();
    }
    return nullptr;
}

// False means there was no change or no host half, and then no message is sent. The message is not
// guaranteed, because UpdateServer repeats the state at intervals and so makes up for a lost one.
bool GLYNT_Multiplayer_Voice_System::SetEnabled(bool bEnabled)
{
    if (!s_pxVoiceServer || s_pxVoiceServer->m_bEnabled == bEnabled)
        return false;
    // Must be set before SendSystemState, which reads the field for its payload.
    s_pxVoiceServer->m_bEnabled = bEnabled;
    if (!bEnabled)
    {
        for (u32 u = 0; u < s_pxVoiceServer->m_uNumChannels; ++u)
            s_pxVoiceServer->m_xChannels[u]->Release();
    }
    SendSystemState(false);
    return true;
}

// The host's switch, so it is false on a machine without a host half. A client asks IsVoiceOn,
// which holds what the host announced.
bool GLYNT_Multiplayer_Voice_System::IsEnabled()
{
    return s_pxVoiceServer && s_pxVoiceServer->m_bEnabled;
}

void GLYNT_Multiplayer_Voice_System::SetChannelEnabled(u32 uChannelID, bool bEnabled)
{
    if (GLYNT_Multiplayer_Voice_Channel* pxChannel = FindChannel(uChannelID))
        pxChannel->SetEnabled(bEnabled);
}

// ---------------------------------------------------------------------------------------------------------------
// Who may talk and hear
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_Voice_System::SharedTalkTest(Tevra_Guid uPlayer, u32 uChannelID, bool /*bListening*/)
{
    if (!IsEnabled())
        return false;
    bool bInPlay = false;
    s32 iTeam = 0;
    if (!s_xVoiceHooks.pfnGetServerPlayer || !s_xVoiceHooks.pfnGetServerPlayer(uPlayer, bInPlay, iTeam))
        return false;
    const bool bEnded = GLYNT_GameContext::HasGameEnded();
    switch (uChannelID)
    {
    case CHANNEL_TEAM_ALPHA:
        return bInPlay && !bEnded && iTeam == GLYNT_TEAM_MP_ALPHA;
    case CHANNEL_TEAM_BETA:
        return bInPlay && !bEnded && iTeam == GLYNT_TEAM_MP_BETA;
    case CHANNEL_EVERYONE:
    {
        const GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetCurrentGameRules();
        // Without multiplayer rules or teams, everyone is admitted. In a team game this channel is
        // for players out of play once the game has ended: a player out of play before the end
        // gets no channel at all, and neither does one still in play after it, since the team
        // channels close at the end.
        return !rxRules.m_bMultiplayerRules || !rxRules.m_bTeamGame || (!bInPlay && bEnded);
    }
    default:
        return false;
    }
}

bool GLYNT_Multiplayer_Voice_System::CanSpeak(Tevra_Guid uPlayer, u32 uChannelID)
{
    const GLYNT_Multiplayer_Voice_Channel* pxChannel = FindChannel(uChannelID);
    if (!IsEnabled() || !pxChannel || !pxChannel->IsEnabled() || !FindPlayer(uPlayer))
        return false;
    // One speaker at a time: whoever claimed the channel first keeps it until it is released. The
    // present speaker passes too, which lets UpdateServer test him again through CanTalk.
    return !pxChannel->HasSpeaker() || pxChannel->IsSpeaker(uPlayer);
}

bool GLYNT_Multiplayer_Voice_System::CanListen(Tevra_Guid uPlayer, u32 uChannelID)
{
    const GLYNT_Multiplayer_Voice_Channel* pxChannel = FindChannel(uChannelID);
    const GLYNT_Multiplayer_Voice_ServerPlayer* pxPlayer = FindPlayer(uPlayer);
    if (!IsEnabled() || !pxChannel || !pxChannel->IsEnabled() || !pxPlayer)
        return false;
    // Depends on the present speaker, so the answer is good only for as long as he holds the
    // channel.
    return !pxChannel->IsSpeaker(uPlayer) && !pxPlayer->IsMuted(pxChannel->GetSpeaker());
}

bool GLYNT_Multiplayer_Voice_System::CanTalk(Tevra_Guid uPlayer, u32 uChannelID)
{
    return SharedTalkTest(uPlayer, uChannelID, false) && CanSpeak(uPlayer, uChannelID);
}

// A listener need not hold his own talk key: everyone the channel admits hears its speaker.
bool GLYNT_Multiplayer_Voice_System::CanHear(Tevra_Guid uPlayer, u32 uChannelID)
{
    return SharedTalkTest(uPlayer, uChannelID, true) && CanListen(uPlayer, uChannelID);
}

// Gives the channel the player already holds, or claims a free one for him and builds its listener
// list. Null when he is not registered or no channel takes him.
GLYNT_Multiplayer_Voice_Channel* GLYNT_Multiplayer_Voice_System::ChooseChannel(Tevra_Guid uPlayer)
{
    GLYNT_Multiplayer_Voice_ServerPlayer* pxPlayer = FindPlayer(uPlayer);
    if (!pxPlayer)
        return nullptr;
    GLYNT_Multiplayer_Voice_Channel* pxKept = FindChannel(pxPlayer->GetChannel());
    // A held channel is kept without asking again whether he may talk; UpdateServer does that on
    // its step and releases the channel if not.
    if (pxKept && pxKept->IsEnabled() && pxKept->IsSpeaker(uPlayer))
        return pxKept;
    pxPlayer->SetChannel(0);
    GLYNT_Multiplayer_Voice_Channel* pxChannel = nullptr;
    // The first channel in table order wins. In a game without teams a player in play whose team
    // is GLYNT_TEAM_MP_ALPHA passes both the team channel and CHANNEL_EVERYONE, and the order
    // decides between them.
    for (u32 u = 0; u < s_pxVoiceServer->m_uNumChannels && !pxChannel; ++u)
    {
        if (CanTalk(uPlayer, s_pxVoiceServer->m_xChannels[u]->GetId()))
            pxChannel = s_pxVoiceServer->m_xChannels[u].get();
    }
    if (!pxChannel)
        return nullptr;
    // The speaker must be set before the listeners are gathered: CanHear leaves out the speaker
    // himself and the players who muted him, and it reads him from the channel.
    pxChannel->SetSpeaker(uPlayer);
    pxPlayer->SetChannel(pxChannel->GetId());
    // The list is made once per claim. A player who may hear the channel only later, for instance
    // after unmuting the speaker, joins at the next claim.
    for (u32 u = 0; u < s_pxVoiceServer->m_uNumPlayers; ++u)
    {
        const Tevra_Guid uListener = s_pxVoiceServer->m_xPlayers[u]->GetGuid();
        if (CanHear(uListener, pxChannel->GetId()))
            pxChannel->AddListener(uListener);
    }
    return pxChannel;
}

// ---------------------------------------------------------------------------------------------------------------
// The host's messages and step
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_Voice_System::SendSystemState(bool bGuaranteed)
{
    if (!s_pxVoiceServer)
        return false;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(MSG_SYSTEMSTATE, 1, 0);
    if (!pxMessage)
        return false;
    static_cast<u8*>(pxMessage->GetData())[0] = s_pxVoiceServer->m_bEnabled ? 1 : 0;
    pxMessage->SetTo(TEVRA_GUID_ALLCLIENTS);
    pxMessage->SetFrom(TEVRA_GUID_SERVER);
    pxMessage->SetGuaranteed(bGuaranteed);
    Tevra_Network::SendToServer(pxMessage, true, true);
    // Stamped only after a message went out. If none could be created the old time stands, and
    // UpdateServer tries again on its next step while the state is still due.
    s_pxVoiceServer->m_fLastSystemStateSeconds = VoiceNowSeconds();
    return true;
}

bool GLYNT_Multiplayer_Voice_System::HandleServerMessage(const Tevra_Message& rxMessage)
{
    if (rxMessage.GetMessageId() == MSG_VOICEDATA)
        return OnServerVoiceData(rxMessage);
    if (rxMessage.GetMessageId() == MSG_PLAYERMUTE)
        return OnPlayerMute(rxMessage);
    Tevra_NetTransport_System::LogRemote("voice: unhandled message 0x%04X", static_cast<unsigned>(rxMessage.GetMessageId()));
    return false;
}

// Each voice packet both claims or keeps the channel and gets forwarded on it. False when voice is
// off, the packet is malformed or the sender gets no channel, for example because another player
// holds it.
bool GLYNT_Multiplayer_Voice_System::OnServerVoiceData(const Tevra_Message& rxMessage)
{
    if (!IsEnabled())
        return false;
    // A packet no receiver could read goes no further.
    Tevra_Guid uNamed = TEVRA_GUID_UNREGISTERED;
    if (!ReadVoiceSpeaker(rxMessage, uNamed))
    {
        Tevra_NetTransport_System::LogRemote("voice: packet of %u bytes", static_cast<unsigned>(rxMessage.GetDataSize()));
        return false;
    }
    const Tevra_Guid uSpeaker = rxMessage.GetFrom();
    if (GLYNT_Multiplayer_Voice_Channel* pxChannel = ChooseChannel(uSpeaker))
        return pxChannel->RouteVoiceData(rxMessage, VoiceNowMs());
    if (GLYNT_Multiplayer_Voice_ServerPlayer* pxPlayer = FindPlayer(uSpeaker))
        pxPlayer->SetChannel(0);
    return false;
}

bool GLYNT_Multiplayer_Voice_System::OnPlayerMute(const Tevra_Message& rxMessage)
{
    const Tevra_Guid uPlayer = rxMessage.GetFrom();
    GLYNT_Multiplayer_Voice_ServerPlayer* pxPlayer = FindPlayer(uPlayer);
    if (!pxPlayer)
    {
        Tevra_NetTransport_System::LogRemote("voice: mute list of player %u, who is not registered",
                                             static_cast<unsigned>(uPlayer));
        return false;
    }
    // The new list must be stored first, since CanHear below judges by it. FindPlayer returned a
    // record, so the host half exists and needs no test of its own.
    pxPlayer->HandleMute(rxMessage);
    for (u32 u = 0; u < s_pxVoiceServer->m_uNumChannels; ++u)
    {
        GLYNT_Multiplayer_Voice_Channel& rxChannel = *s_pxVoiceServer->m_xChannels[u];
        // Takes effect at once, in the middle of a transmission, without waiting for a new claim.
        // It only removes listeners and never adds one.
        if (rxChannel.IsEnabled() && !CanHear(uPlayer, rxChannel.GetId()))
            rxChannel.RemoveListener(uPlayer);
    }
    return true;
}

void GLYNT_Multiplayer_Voice_System::UpdateServer()
{
    VoiceServerHalf& rxServer = *s_pxVoiceServer;
    const f32 fSince = VoiceNowSeconds() - rxServer.m_fLastSystemStateSeconds;
    // A negative difference means that the millisecond clock wrapped and the seconds fell back to
    // near 0; without that test the state would not be sent again until the clock caught up. This
    // runs before the enabled test so that clients also keep hearing that voice is off.
    if (fSince < 0.0f || fSince > SYSTEM_STATE_SECONDS)
        SendSystemState(false);
    if (!rxServer.m_bEnabled)
        return;
    const u32 uNowMs = VoiceNowMs();
    for (u32 u = 0; u < rxServer.m_uNumChannels; ++u)
    {
        GLYNT_Multiplayer_Voice_Channel& rxChannel = *rxServer.m_xChannels[u];
        if (!rxChannel.IsEnabled())
            continue;
        // Frees a silent channel first, so the test below sees only a speaker who is still active.
        rxChannel.Update(uNowMs);
        // The speaker passes the one-speaker rule on his own channel, so this fails when the game
        // no longer admits him. A player who goes out of play in a running team game loses his
        // team channel here.
        if (rxChannel.HasSpeaker() && !CanTalk(rxChannel.GetSpeaker(), rxChannel.GetId()))
            rxChannel.Release();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// A client
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_Voice_System::IsClientReady()
{
    return s_pxVoiceClient != nullptr;
}

// Acts on the present client half only. Initialise makes a new one without a player, so this has
// to be called again after it.
void GLYNT_Multiplayer_Voice_System::SetLocalPlayer(Tevra_Guid uPlayer)
{
    if (s_pxVoiceClient)
        s_pxVoiceClient->m_pxLocal->Init(uPlayer);
}

bool GLYNT_Multiplayer_Voice_System::SendLocalMuteList()
{
    return s_pxVoiceClient && s_pxVoiceClient->m_pxLocal->SendMuteList(true);
}

void GLYNT_Multiplayer_Voice_System::SendVoiceData(bool bTalkKeyHeld)
{
    if (!s_pxVoiceClient || !s_bVoiceOn || !bTalkKeyHeld)
        return;
    const u32 uNowMs = VoiceNowMs();
    // The unsigned difference holds across the clock's wrap: a last send at 4294967290 and a time
    // of 10 give 16 ms. The comparison is strict, so a packet exactly SEND_INTERVAL_MS after the
    // last one waits.
    if (uNowMs - s_pxVoiceClient->m_uLastSendMs <= SEND_INTERVAL_MS)
        return;
    const Tevra_Guid uClient = Tevra_Network::GetClientID();
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(MSG_VOICEDATA, 4, 0);
    if (!pxMessage)
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), 4);
    // The four-byte form of the packet, which ReadVoiceSpeaker reads from its start.
    xWriter.WriteU32(uClient);
    pxMessage->SetTo(TEVRA_GUID_SERVER);
    pxMessage->SetFrom(uClient);
    pxMessage->SetGuaranteed(false);
    Tevra_Network::SendToServer(pxMessage, true, true);
    s_pxVoiceClient->m_uLastSendMs = uNowMs;
}

bool GLYNT_Multiplayer_Voice_System::HandleClientMessage(const Tevra_Message& rxMessage)
{
    switch (rxMessage.GetMessageId())
    {
    case MSG_VOICEDATA:
        return OnClientVoiceData(rxMessage);
    case MSG_SYSTEMSTATE:
        return OnSystemState(rxMessage);
    case MSG_PLAYERSTATE:
        // Without a client half the message counts as handled, since there is no record to update.
        return s_pxVoiceClient ? s_pxVoiceClient->m_pxLocal->HandlePlayerState(rxMessage) : true;
    default:
        Tevra_NetTransport_System::LogRemote("voice: unhandled message 0x%04X",
                                             static_cast<unsigned>(rxMessage.GetMessageId()));
        return false;
    }
}

bool GLYNT_Multiplayer_Voice_System::OnClientVoiceData(const Tevra_Message& rxMessage)
{
    // Packets still under way when voice goes off are dropped quietly and count as handled, not as
    // errors.
    if (!s_pxVoiceClient || !s_bVoiceOn)
        return true;
    Tevra_Guid uSpeaker = TEVRA_GUID_UNREGISTERED;
    if (!ReadVoiceSpeaker(rxMessage, uSpeaker) || !IsVoicePlayerGuid(uSpeaker))
    {
        Tevra_NetTransport_System::LogRemote("Invalid voice data player.");
        return false;
    }
    VoiceClientHalf& rxClient = *s_pxVoiceClient;
    const u32 uNowMs = VoiceNowMs();
    // A known speaker only has his time renewed, so he holds one slot however many packets arrive.
    for (u32 u = 0; u < rxClient.m_uNumTalkers; ++u)
    {
        if (rxClient.m_axTalkers[u].IsGuid(uSpeaker))
            return rxClient.m_axTalkers[u].OnVoiceData(uNowMs);
    }
    // A new speaker is turned away while the table is full; a slot comes free when UpdateClient
    // drops a talker who timed out.
    if (rxClient.m_uNumTalkers >= NUM_TALKERS)
    {
        Tevra_NetTransport_System::LogRemote("Too many voice channels in use.");
        return false;
    }
    GLYNT_Multiplayer_Voice_Talker& rxTalker = rxClient.m_axTalkers[rxClient.m_uNumTalkers++];
    rxTalker.Init(uSpeaker);
    return rxTalker.OnVoiceData(uNowMs);
}

bool GLYNT_Multiplayer_Voice_System::OnSystemState(const Tevra_Message& rxMessage)
{
    const u32 uSize = rxMessage.GetDataSize();
    if (uSize == 0)
    {
        Tevra_NetTransport_System::LogRemote("voice: Empty message.");
        return false;
    }
    // A longer message is logged but still obeyed by its first byte; only an empty one leaves the
    // flag unchanged.
    if (uSize != 1)
        Tevra_NetTransport_System::LogRemote("voice: Invalid message size.");
    // Switching off leaves the talker table alone. New packets are then ignored, and the talkers
    // already there run out in UpdateClient.
    s_bVoiceOn = static_cast<const u8*>(rxMessage.GetConstData())[0] != 0;
    return true;
}

void GLYNT_Multiplayer_Voice_System::UpdateClient()
{
    VoiceClientHalf& rxClient = *s_pxVoiceClient;
    const u32 uNowMs = VoiceNowMs();
    for (u32 u = 0; u < rxClient.m_uNumTalkers;)
    {
        if (rxClient.m_axTalkers[u].IsTimedOut(uNowMs))
        {
            // Keeps the table without gaps: if A of A, B, C times out, C moves to slot 0 and the
            // count becomes 2. When the last talker times out he is copied onto himself and then
            // cleared.
            rxClient.m_axTalkers[u] = rxClient.m_axTalkers[--rxClient.m_uNumTalkers];
            rxClient.m_axTalkers[rxClient.m_uNumTalkers].Init(TEVRA_GUID_UNREGISTERED);
            // The talker moved into the gap is looked at on the next update.
        }
        ++u;
    }
    // The flags are rebuilt on each update, cleared first and then set for the talkers left. That
    // is how a dropped talker loses his flag.
    if (s_xVoiceHooks.pfnClearVoiceFlags)
        s_xVoiceHooks.pfnClearVoiceFlags();
    for (u32 u = 0; u < rxClient.m_uNumTalkers; ++u)
    {
        const Tevra_Guid uPlayer = rxClient.m_axTalkers[u].GetGuid();
        // A slot within the count can be unregistered, because Reset blanks the talkers without
        // lowering the count.
        if (uPlayer != TEVRA_GUID_UNREGISTERED && s_xVoiceHooks.pfnSetVoiceFlag)
            s_xVoiceHooks.pfnSetVoiceFlag(uPlayer);
    }
    SendVoiceData(GLYNT_Input::IsActionDown(TALK_ACTION, TALK_ACTION_MASK));
}

bool GLYNT_Multiplayer_Voice_System::IsVoiceOn()
{
    return s_bVoiceOn;
}

// For walking the table from 0 to GetNumTalkers() - 1. An index does not stay with a player,
// because removing a talker moves the last one into his place. On failure the outputs are already
// set to 0 and unregistered.
bool GLYNT_Multiplayer_Voice_System::GetPlayerByIndex(s32 iIndex, s32& riSecond, Tevra_Guid& ruPlayer)
{
    riSecond = 0;
    ruPlayer = TEVRA_GUID_UNREGISTERED;
    if (!s_pxVoiceClient || iIndex < 0 || static_cast<u32>(iIndex) >= s_pxVoiceClient->m_uNumTalkers)
        return false;
    ruPlayer = s_pxVoiceClient->m_axTalkers[iIndex].GetGuid();
    return true;
}

s32 GLYNT_Multiplayer_Voice_System::GetNumTalkers()
{
    return s_pxVoiceClient ? static_cast<s32>(s_pxVoiceClient->m_uNumTalkers) : 0;
}

bool GLYNT_Multiplayer_Voice_System::SetPlayerMuted(Tevra_Guid uPlayer, bool bMute)
{
    if (!s_bVoiceOn || !s_pxVoiceClient)
        return false;
    GLYNT_Multiplayer_Voice_ClientPlayer& rxLocal = *s_pxVoiceClient->m_pxLocal;
    if (bMute)
        rxLocal.Mute(uPlayer);
    else
        rxLocal.Unmute(uPlayer);
    // Sends the whole list, not the change, so the host's copy is replaced by this one. The result
    // tells whether the list was sent, not whether the mute itself changed anything.
    return rxLocal.SendMuteList(true);
}

bool GLYNT_Multiplayer_Voice_System::IsPlayerMuted(Tevra_Guid uPlayer)
{
    // The check doubles as the guard: without a client half the right side is not evaluated and
    // the answer is false.
    return TEVRA_VERIFY(s_pxVoiceClient, "No voice client.") && s_pxVoiceClient->m_pxLocal->IsMuted(uPlayer);
}
