/*
 * Holds the voice chat records: channels that pass one speaker's voice to a set of listeners, mute
 * lists, and the time a talker was last heard. Lists are arrays sized once at construction plus a
 * count, and only entries below the count are valid. The client record sends its mute list to the
 * server, where the server record takes it over; the server record sends its own list as player
 * state, which replaces the client's copy. Both directions use the same plain run of 32-bit GUIDs.
 */
#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_Records.h"

#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

#include <cstring>

namespace
{
// A message with the given data, sent stamped and freed; false when the pool has none.
bool SendVoiceRecordMessage(u16 uMessageId, const std::vector<u8>& xData, Tevra_Guid uTo, Tevra_Guid uFrom,
                            bool bGuaranteed)
{
    // An empty list still makes a message, of size 0, which is how the other side learns that
    // nobody is muted.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), 0);
    if (!pxMessage)
        return false;
    if (!xData.empty())
        std::memcpy(pxMessage->GetData(), xData.data(), xData.size());
    pxMessage->SetTo(uTo);
    pxMessage->SetFrom(uFrom);
    pxMessage->SetGuaranteed(bGuaranteed);
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

// The GUIDs a mute-list message carries: whole GUIDs only, at most uCapacity of them.
std::vector<Tevra_Guid> ReadVoiceGuids(const Tevra_Message& rxMessage, u32 uCapacity)
{
    // Division drops a partial GUID at the end: 10 bytes hold two GUIDs and the last 2 bytes are
    // ignored.
    const u32 uCount = rxMessage.GetDataSize() / 4;
    std::vector<Tevra_Guid> xGuids;
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    for (u32 u = 0; u < uCount && u < uCapacity; ++u)
        xGuids.push_back(xReader.ReadU32());
    // A failed read gives an empty list rather than a partial one.
    if (xReader.Failed())
        xGuids.clear();
    return xGuids;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Multiplayer_Voice_Channel
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Multiplayer_Voice_Channel::GLYNT_Multiplayer_Voice_Channel(s32 iMaxListeners)
    : m_xListeners(static_cast<std::size_t>(iMaxListeners > 0 ? iMaxListeners : 0), TEVRA_GUID_UNREGISTERED),
      m_iMaxListeners(iMaxListeners > 0 ? iMaxListeners : 0)
{
}

// Frees the channel once its speaker has been silent longer than the release time. SetSpeaker
// leaves the voice time at 0, so RouteVoiceData should stamp it before the next call here measures
// the silence.
bool GLYNT_Multiplayer_Voice_Channel::Update(u32 uNowMs)
{
    if (!m_bEnabled)
        return false;
    // The silence is an unsigned difference, so it stays right when the millisecond clock wraps: a
    // last voice at 4294967290 and a time of 10 give 16 ms.
    if (!HasSpeaker())
        m_uLastVoiceMs = 0;
    else if (uNowMs - m_uLastVoiceMs > m_uReleaseMs)
        Release();
    return true;
}

bool GLYNT_Multiplayer_Voice_Channel::Init(u32 uChannelID)
{
    m_uChannelID = uChannelID;
    m_uLastVoiceMs = 0;
    Release();
    return true;
}

void GLYNT_Multiplayer_Voice_Channel::SetEnabled(bool bEnabled)
{
    if (m_bEnabled == bEnabled)
        return;
    // The flag is set before Release because Release refuses a disabled channel; a channel being
    // switched on thus starts without speaker or listeners.
    m_bEnabled = bEnabled;
    Release();
}

bool GLYNT_Multiplayer_Voice_Channel::Release()
{
    if (!m_bEnabled)
        return false;
    m_uLastVoiceMs = 0;
    // Only the count is reset and old GUIDs stay in the array, so readers must stop at
    // m_iNumListeners.
    m_iNumListeners = 0;
    m_uSpeaker = TEVRA_GUID_UNREGISTERED;
    return true;
}

// A change of speaker empties the listener list, so listeners have to be added after this call.
// Naming the current speaker again changes nothing and still returns true.
bool GLYNT_Multiplayer_Voice_Channel::SetSpeaker(Tevra_Guid uSpeaker)
{
    if (!m_bEnabled)
        return false;
    if (uSpeaker != m_uSpeaker)
    {
        m_uSpeaker = uSpeaker;
        m_uLastVoiceMs = 0;
        m_iNumListeners = 0;
    }
    return true;
}

bool GLYNT_Multiplayer_Voice_Channel::AddListener(Tevra_Guid uListener)
{
    if (!m_bEnabled)
        return false;
    // Room is checked before duplicates, so on a full channel even a present listener is reported
    // as one too many. A duplicate on a channel with room just returns false.
    if (!TEVRA_VERIFY(m_iNumListeners < m_iMaxListeners, "Too many listeners."))
        return false;
    if (IsListener(uListener))
        return false;
    TEVRA_ASSERT(uListener != TEVRA_GUID_UNREGISTERED, "Invalid Guid");
    m_xListeners[static_cast<std::size_t>(m_iNumListeners++)] = uListener;
    return true;
}

bool GLYNT_Multiplayer_Voice_Channel::RemoveListener(Tevra_Guid uListener)
{
    if (!m_bEnabled)
        return false;
    TEVRA_ASSERT(uListener != TEVRA_GUID_UNREGISTERED, "Invalid Guid");
    for (s32 i = 0; i < m_iNumListeners; ++i)
    {
        if (m_xListeners[static_cast<std::size_t>(i)] != uListener)
            continue;
        // The last listener fills the gap, so the order is not kept: removing B from A, B, C, D
        // leaves A, D, C. If the removed one is last, it is copied onto itself and then cleared.
        m_xListeners[static_cast<std::size_t>(i)] = m_xListeners[static_cast<std::size_t>(--m_iNumListeners)];
        m_xListeners[static_cast<std::size_t>(m_iNumListeners)] = TEVRA_GUID_UNREGISTERED;
        return true;
    }
    return false;
}

bool GLYNT_Multiplayer_Voice_Channel::IsListener(Tevra_Guid uPlayer) const
{
    if (!m_bEnabled)
        return false;
    for (s32 i = 0; i < m_iNumListeners; ++i)
    {
        if (m_xListeners[static_cast<std::size_t>(i)] == uPlayer)
            return true;
    }
    return false;
}

Tevra_Guid GLYNT_Multiplayer_Voice_Channel::GetListener(s32 iIndex) const
{
    return iIndex >= 0 && iIndex < m_iNumListeners ? m_xListeners[static_cast<std::size_t>(iIndex)]
                                                   : TEVRA_GUID_UNREGISTERED;
}

// Passes a voice message on to the speaker as well as the listeners, so three listeners mean four
// forwards. A message with another ID or from another sender is refused and does not renew the
// voice time, so it cannot keep the channel occupied.
bool GLYNT_Multiplayer_Voice_Channel::RouteVoiceData(const Tevra_Message& rxMessage, u32 uNowMs)
{
    if (!TEVRA_VERIFY(rxMessage.GetMessageId() == TEVRA_MSG_VOICEDATA, "Wrong Message ID."))
        return false;
    if (!TEVRA_VERIFY(rxMessage.GetFrom() == m_uSpeaker, "Wrong Channel."))
        return false;
    Tevra_Network::ForwardMessage(&rxMessage, TEVRA_GUID_PLAYERCLIENT, m_uSpeaker, false);
    for (s32 i = 0; i < m_iNumListeners; ++i)
        Tevra_Network::ForwardMessage(&rxMessage, TEVRA_GUID_PLAYERCLIENT, m_xListeners[static_cast<std::size_t>(i)],
                                      false);
    m_uLastVoiceMs = uNowMs;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Multiplayer_Voice_Player
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Multiplayer_Voice_Player::GLYNT_Multiplayer_Voice_Player(s32 iCapacity)
    : m_xMuted(static_cast<std::size_t>(iCapacity > 0 ? iCapacity : 0), TEVRA_GUID_UNREGISTERED),
      m_iCapacity(iCapacity > 0 ? iCapacity : 0)
{
}

// Empties the list by its count and keeps the capacity chosen at construction.
bool GLYNT_Multiplayer_Voice_Player::Init(Tevra_Guid uPlayer)
{
    m_uPlayer = uPlayer;
    m_iMuteCount = 0;
    return true;
}

bool GLYNT_Multiplayer_Voice_Player::Mute(Tevra_Guid uPlayer)
{
    // A capacity of 0, which the constructor also uses for negative values, counts as not
    // initialised and refuses changes to the list.
    if (!TEVRA_VERIFY(m_iCapacity > 0, "Not initialised."))
        return false;
    if (!TEVRA_VERIFY(m_iMuteCount < m_iCapacity, "Too many Players."))
        return false;
    if (IsMuted(uPlayer))
        return false;
    TEVRA_ASSERT(uPlayer != TEVRA_GUID_UNREGISTERED, "Invalid Guid");
    m_xMuted[static_cast<std::size_t>(m_iMuteCount++)] = uPlayer;
    return true;
}

bool GLYNT_Multiplayer_Voice_Player::Unmute(Tevra_Guid uPlayer)
{
    if (!TEVRA_VERIFY(m_iCapacity > 0, "Not initialised."))
        return false;
    TEVRA_ASSERT(uPlayer != TEVRA_GUID_UNREGISTERED, "Invalid Guid");
    for (s32 i = 0; i < m_iMuteCount; ++i)
    {
        if (m_xMuted[static_cast<std::size_t>(i)] != uPlayer)
            continue;
        // Same gap filling as in the channel's listener list: the last entry moves into the freed
        // place, so indices do not survive an unmute.
        m_xMuted[static_cast<std::size_t>(i)] = m_xMuted[static_cast<std::size_t>(--m_iMuteCount)];
        m_xMuted[static_cast<std::size_t>(m_iMuteCount)] = TEVRA_GUID_UNREGISTERED;
        return true;
    }
    return false;
}

// Replaces the whole list. With a capacity of 4, six GUIDs are cut to the first four, while two
// fill slots 0 and 1 and reset the others. A null pointer or a negative count empties it.
bool GLYNT_Multiplayer_Voice_Player::SetMuteList(const Tevra_Guid* puPlayers, s32 iCount)
{
    if (!TEVRA_VERIFY(m_iCapacity > 0, "Not initialised."))
        return false;
    const s32 iKept = iCount < 0 ? 0 : (iCount > m_iCapacity ? m_iCapacity : iCount);
    for (s32 i = 0; i < m_iCapacity; ++i)
        m_xMuted[static_cast<std::size_t>(i)] = i < iKept && puPlayers ? puPlayers[i] : TEVRA_GUID_UNREGISTERED;
    m_iMuteCount = puPlayers ? iKept : 0;
    return true;
}

bool GLYNT_Multiplayer_Voice_Player::IsMuted(Tevra_Guid uPlayer) const
{
    for (s32 i = 0; i < m_iMuteCount; ++i)
    {
        if (m_xMuted[static_cast<std::size_t>(i)] == uPlayer)
            return true;
    }
    return false;
}

// Four bytes for each muted player in list order, with no count in front; the receiver works the
// number out from the message size.
std::vector<u8> GLYNT_Multiplayer_Voice_Player::MuteListBytes() const
{
    std::vector<u8> xData(4 * static_cast<std::size_t>(m_iMuteCount));
    Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
    for (s32 i = 0; i < m_iMuteCount; ++i)
        xWriter.WriteU32(m_xMuted[static_cast<std::size_t>(i)]);
    return xData;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Multiplayer_Voice_ServerPlayer and GLYNT_Multiplayer_Voice_ClientPlayer
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_Voice_ServerPlayer::Init(Tevra_Guid uPlayer)
{
    GLYNT_Multiplayer_Voice_Player::Init(uPlayer);
    m_uChannelID = 0;
    m_fLastPlayerStateSeconds = 0.0f;
    return true;
}

bool GLYNT_Multiplayer_Voice_ServerPlayer::SendMuteList(bool bGuaranteed, f32 fNowSeconds)
{
    if (!SendVoiceRecordMessage(GLYNT_Multiplayer_Voice_System::MSG_PLAYERSTATE, MuteListBytes(),
                                TEVRA_GUID_PLAYERCLIENT, GetGuid(), bGuaranteed))
        return false;
    // Noted only after the message was made, so a failed send leaves the earlier time in place.
    m_fLastPlayerStateSeconds = fNowSeconds;
    return true;
}

bool GLYNT_Multiplayer_Voice_ServerPlayer::HandleMute(const Tevra_Message& rxMessage)
{
    if (!TEVRA_VERIFY(rxMessage.GetMessageId() == GLYNT_Multiplayer_Voice_System::MSG_PLAYERMUTE,
                      "Wrong message ID."))
        return false;
    // The capacity limits how many GUIDs are read, whatever the message size. An empty message
    // clears the mute list.
    const std::vector<Tevra_Guid> xMuted = ReadVoiceGuids(rxMessage, static_cast<u32>(GetCapacity()));
    return SetMuteList(xMuted.data(), static_cast<s32>(xMuted.size()));
}

bool GLYNT_Multiplayer_Voice_ClientPlayer::HandlePlayerState(const Tevra_Message& rxMessage)
{
    if (!TEVRA_VERIFY(rxMessage.GetMessageId() == GLYNT_Multiplayer_Voice_System::MSG_PLAYERSTATE,
                      "Wrong Message ID."))
        return false;
    // The host's word about this machine's own player; a copy about another is not this list.
    if (rxMessage.GetFrom() != GetGuid() && rxMessage.GetTo() != GetGuid())
    {
        Tevra_NetTransport_System::LogRemote("voice: mute list of another player");
        return false;
    }
    // Odd sizes and overlong lists are logged but not refused: the whole GUIDs that fit are kept.
    // With a capacity of 8, a message of 42 bytes holds 10 GUIDs, causes both log lines and keeps
    // 8.
    const u32 uSize = rxMessage.GetDataSize();
    if (uSize % 4 != 0)
        Tevra_NetTransport_System::LogRemote("voice: mute list of %u bytes", static_cast<unsigned>(uSize));
    if (uSize / 4 > static_cast<u32>(GetCapacity()))
        Tevra_NetTransport_System::LogRemote("voice: %u muted players kept as %d", static_cast<unsigned>(uSize / 4),
                                             static_cast<int>(GetCapacity()));
    const std::vector<Tevra_Guid> xMuted = ReadVoiceGuids(rxMessage, static_cast<u32>(GetCapacity()));
    SetMuteList(xMuted.data(), static_cast<s32>(xMuted.size()));
    return true;
}

// Sends the complete list each time, not the latest change, so one message that arrives is enough
// to bring the server up to date.
bool GLYNT_Multiplayer_Voice_ClientPlayer::SendMuteList(bool bGuaranteed)
{
    return SendVoiceRecordMessage(GLYNT_Multiplayer_Voice_System::MSG_PLAYERMUTE, MuteListBytes(), TEVRA_GUID_SERVER,
                                  GetGuid(), bGuaranteed);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Multiplayer_Voice_Talker
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_Voice_Talker::Init(Tevra_Guid uPlayer)
{
    m_uPlayer = uPlayer;
    m_uLastVoiceMs = 0;
    return true;
}

// Overwrites the time unconditionally, so the latest call counts. A value of 0 is also what Init
// sets before any voice was heard.
bool GLYNT_Multiplayer_Voice_Talker::OnVoiceData(u32 uNowMs)
{
    m_uLastVoiceMs = uNowMs;
    return true;
}
