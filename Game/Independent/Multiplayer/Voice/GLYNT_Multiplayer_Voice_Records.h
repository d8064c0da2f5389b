#pragma once
// The records of the voice-chat bookkeeping: a channel (who speaks on it and who hears him), a player's mute list
// (the host's record of each player, a client's record of its own), and a client's talker (a player heard
// recently). No audio: a voice packet only says who speaks.
//
// Times are milliseconds of the engine's millisecond clock, compared by their unsigned difference (the clock
// wraps); a time of 0 means none.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

#include <vector>

class Tevra_Message;

class GLYNT_Multiplayer_Voice_Channel
{
public:
    static constexpr u32 RELEASE_MS = 650;

    explicit GLYNT_Multiplayer_Voice_Channel(s32 iMaxListeners);

    // Frees a channel whose speaker fell silent for longer than the release time-out. False when disabled.
    bool Update(u32 uNowMs);
    bool Init(u32 uChannelID);
    // Enabling empties the channel; disabling leaves speaker and listeners as they are.
    void SetEnabled(bool bEnabled);
    bool IsEnabled() const { return m_bEnabled; }
    bool HasSpeaker() const { return m_uSpeaker != TEVRA_GUID_UNREGISTERED; }
    u32 GetId() const { return m_uChannelID; }
    // No speaker, no listeners. False when disabled.
    bool Release();
    // A new speaker empties the listener list; the speaker again changes nothing. False when disabled.
    bool SetSpeaker(Tevra_Guid uSpeaker);
    bool AddListener(Tevra_Guid uListener);
    bool RemoveListener(Tevra_Guid uListener);
    bool IsListener(Tevra_Guid uPlayer) const;
    bool IsSpeaker(Tevra_Guid uPlayer) const { return m_uSpeaker == uPlayer; }
    Tevra_Guid GetSpeaker() const { return m_uSpeaker; }
    s32 GetNumListeners() const { return m_iNumListeners; }
    Tevra_Guid GetListener(s32 iIndex) const;
    // The voice packet to the speaker's machine, then to each listener's; the channel heard now.
    bool RouteVoiceData(const Tevra_Message& rxMessage, u32 uNowMs);
    void ClearLastVoiceTime() { m_uLastVoiceMs = 0; }
    u32 GetLastVoiceTime() const { return m_uLastVoiceMs; }

private:
    u32 m_uChannelID = 0;
    Tevra_Guid m_uSpeaker = TEVRA_GUID_UNREGISTERED;
    std::vector<Tevra_Guid> m_xListeners;
    s32 m_iNumListeners = 0;
    s32 m_iMaxListeners = 0;
    u32 m_uReleaseMs = RELEASE_MS;
    u32 m_uLastVoiceMs = 0;
    bool m_bEnabled = true;
};

// A player's GUID and the players he does not want to hear.
class GLYNT_Multiplayer_Voice_Player
{
public:
    explicit GLYNT_Multiplayer_Voice_Player(s32 iCapacity);
    virtual ~GLYNT_Multiplayer_Voice_Player() = default;

    virtual bool Init(Tevra_Guid uPlayer);
    Tevra_Guid GetGuid() const { return m_uPlayer; }
    bool Mute(Tevra_Guid uPlayer);
    bool Unmute(Tevra_Guid uPlayer);
    // The first n GUIDs (n clamped to 0..capacity); the rest of the list is emptied.
    bool SetMuteList(const Tevra_Guid* puPlayers, s32 iCount);
    bool IsMuted(Tevra_Guid uPlayer) const;
    s32 GetMuteCount() const { return m_iMuteCount; }
    s32 GetCapacity() const { return m_iCapacity; }
    const Tevra_Guid* GetMuteList() const { return m_xMuted.data(); }

protected:
    // The mute list as message data: 4 bytes a GUID.
    std::vector<u8> MuteListBytes() const;

private:
    Tevra_Guid m_uPlayer = TEVRA_GUID_UNREGISTERED;
    std::vector<Tevra_Guid> m_xMuted;
    s32 m_iMuteCount = 0;
    s32 m_iCapacity = 0;
};

// The host's record of a registered player: the channel he last talked on, and when his mute list went to his
// machine.
class GLYNT_Multiplayer_Voice_ServerPlayer : public GLYNT_Multiplayer_Voice_Player
{
public:
    using GLYNT_Multiplayer_Voice_Player::GLYNT_Multiplayer_Voice_Player;

    bool Init(Tevra_Guid uPlayer) override;
    void SetChannel(u32 uChannelID) { m_uChannelID = uChannelID; }
    u32 GetChannel() const { return m_uChannelID; }
    // Message 0x807C to the player's machine.
    bool SendMuteList(bool bGuaranteed, f32 fNowSeconds);
    // The player's mute list from his machine (0x8080).
    bool HandleMute(const Tevra_Message& rxMessage);
    void ClearPlayerStateTime() { m_fLastPlayerStateSeconds = 0.0f; }

private:
    u32 m_uChannelID = 0;
    f32 m_fLastPlayerStateSeconds = 0.0f;
};

// A client's record of its own player.
class GLYNT_Multiplayer_Voice_ClientPlayer : public GLYNT_Multiplayer_Voice_Player
{
public:
    using GLYNT_Multiplayer_Voice_Player::GLYNT_Multiplayer_Voice_Player;

    // The host's copy of this player's mute list (0x807C).
    bool HandlePlayerState(const Tevra_Message& rxMessage);
    // Message 0x8080 to the host.
    bool SendMuteList(bool bGuaranteed);
};

// A player a client heard recently.
class GLYNT_Multiplayer_Voice_Talker
{
public:
    static constexpr u32 TIMEOUT_MS = 650;

    bool Init(Tevra_Guid uPlayer);
    bool IsGuid(Tevra_Guid uPlayer) const { return m_uPlayer == uPlayer; }
    Tevra_Guid GetGuid() const { return m_uPlayer; }
    bool IsTimedOut(u32 uNowMs) const { return m_uTimeoutMs < uNowMs - m_uLastVoiceMs; }
    bool OnVoiceData(u32 uNowMs);

private:
    Tevra_Guid m_uPlayer = TEVRA_GUID_UNREGISTERED;
    u32 m_uTimeoutMs = TIMEOUT_MS;
    u32 m_uLastVoiceMs = 0;
};
