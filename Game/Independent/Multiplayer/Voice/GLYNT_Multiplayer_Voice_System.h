#pragma once
// The voice-chat bookkeeping of a network game (no audio is captured, coded or played).
//
// The host keeps 8 channels and a record of every registered player with his mute list. For each voice packet it
// finds the channel the speaker may talk on (his team's in a team game while he plays, the channel for everyone
// otherwise), collects its listeners when he takes it (the players who may hear him there and have not muted him)
// and forwards the packet to the speaker's machine and to each listener's. A channel is free again 650 ms after its
// last packet. A player who leaves is taken off every channel and out of every mute list.
//
// A client sends a voice packet at most every 100 ms while its talk key is held, keeps the players it heard in the
// last 650 ms (talkers; their client players carry the voice flag the markers show), and keeps its own player's
// mute list, which it reports to the host.
//
// Messages (little-endian):
//   79      a voice packet. Client to host (To 0, From the client's player): u32 the speaker. The host forwards
//           it unchanged (To 11, From the machine's player). A receiver takes the speaker from the 4 bytes, or
//           from a longer payload's trailer: the u32 that begins 6 bytes before its end; 1..3 or 5 bytes are
//           refused.
//   0x807A  the host's system state to every client (To 8): u8 voice on
//   0x807C  the host's copy of a player's mute list to his machine (To 11, From the player): n x u32
//   0x8080  a client's mute list to the host (To 0, From its player): n x u32

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;
class GLYNT_Multiplayer_Voice_Channel;
class GLYNT_Multiplayer_Voice_ServerPlayer;

// What the voice system asks of the game above it. Empty members: no players, no flags, no talk key.
struct GLYNT_VoiceHooks
{
    // The host: a live server player with a player state: whether he is in play (not counting a respawn) and his
    // team. False when there is none.
    bool (*pfnGetServerPlayer)(Tevra_Guid uPlayer, bool& rbInPlay, s32& riTeam) = nullptr;
    // A client: every client player's voice flag cleared, one player's set.
    void (*pfnClearVoiceFlags)() = nullptr;
    void (*pfnSetVoiceFlag)(Tevra_Guid uPlayer) = nullptr;
};

class GLYNT_Multiplayer_Voice_System
{
public:
    static constexpr u16 MSG_VOICEDATA = 79;
    static constexpr u16 MSG_SYSTEMSTATE = 0x807A;
    static constexpr u16 MSG_PLAYERSTATE = 0x807C;
    static constexpr u16 MSG_PLAYERMUTE = 0x8080;
    static constexpr u32 NUM_CHANNELS = 8;
    static constexpr u32 NUM_TALKERS = 8;
    static constexpr s32 CLIENT_MUTE_CAPACITY = 32;
    static constexpr u32 SEND_INTERVAL_MS = 100;
    static constexpr f32 SYSTEM_STATE_SECONDS = 2.0f;
    // The channels, in the order a speaker is given one.
    static constexpr u32 CHANNEL_TEAM_ALPHA = 0x1C9B3046;
    static constexpr u32 CHANNEL_TEAM_BETA = 0x056AF96F;
    static constexpr u32 CHANNEL_NOBODY = 0x4847DED2;
    static constexpr u32 CHANNEL_EVERYONE = 0x5DA2D43B;
    static constexpr u32 CHANNEL_IDS[NUM_CHANNELS] = {CHANNEL_TEAM_ALPHA, CHANNEL_TEAM_BETA, CHANNEL_NOBODY,
                                                      CHANNEL_EVERYONE,   0x80E75529,        0xB66D0F1A,
                                                      0xB66D0F39,         0xB66D0F58};
    // The action of the talk key and the mask it is read with.
    static constexpr u32 TALK_ACTION = 111;
    static constexpr u32 TALK_ACTION_MASK = 0x1E0;

    static void SetHooks(const GLYNT_VoiceHooks& xHooks);
    static const GLYNT_VoiceHooks& GetHooks();

    // ---- Life cycle ----
    // Frees what a previous start left; then, once the network runs, the host's half on a host (iPlayerLimit
    // records and listeners) and the client's half on every machine with a client.
    static void Initialise(s32 iPlayerLimit);
    static void Update();
    static void Reset();
    static void Shutdown();

    // ---- The host ----
    static bool IsServerReady();
    static bool AddPlayer(Tevra_Guid uPlayer);
    static bool RemovePlayer(Tevra_Guid uPlayer);
    static bool AddChannel(u32 uChannelID);
    static GLYNT_Multiplayer_Voice_ServerPlayer* FindPlayer(Tevra_Guid uPlayer);
    static GLYNT_Multiplayer_Voice_Channel* FindChannel(u32 uChannelID);
    static bool SetEnabled(bool bEnabled);
    static bool IsEnabled();
    static void SetChannelEnabled(u32 uChannelID, bool bEnabled);
    static bool CanSpeak(Tevra_Guid uPlayer, u32 uChannelID);
    static bool CanListen(Tevra_Guid uPlayer, u32 uChannelID);
    static bool CanTalk(Tevra_Guid uPlayer, u32 uChannelID);
    static bool CanHear(Tevra_Guid uPlayer, u32 uChannelID);
    static GLYNT_Multiplayer_Voice_Channel* ChooseChannel(Tevra_Guid uPlayer);
    static bool SendSystemState(bool bGuaranteed);
    // Voice packets and mute lists from the clients (79, 0x8080); false for another message.
    static bool HandleServerMessage(const Tevra_Message& rxMessage);

    // ---- A client ----
    static bool IsClientReady();
    static void SetLocalPlayer(Tevra_Guid uPlayer);
    // The local player's mute list to the host (when the client half runs).
    static bool SendLocalMuteList();
    static void SendVoiceData(bool bTalkKeyHeld);
    // The host's voice packets, system state and mute list (79, 0x807A, 0x807C); false for another message.
    static bool HandleClientMessage(const Tevra_Message& rxMessage);
    static bool IsVoiceOn();
    // The talker at an index: false (and 999) beyond the count.
    static bool GetPlayerByIndex(s32 iIndex, s32& riSecond, Tevra_Guid& ruPlayer);
    static s32 GetNumTalkers();
    static bool SetPlayerMuted(Tevra_Guid uPlayer, bool bMute);
    static bool IsPlayerMuted(Tevra_Guid uPlayer);

private:
    static bool SharedTalkTest(Tevra_Guid uPlayer, u32 uChannelID, bool bListening);
    static bool OnServerVoiceData(const Tevra_Message& rxMessage);
    static bool OnPlayerMute(const Tevra_Message& rxMessage);
    static bool OnClientVoiceData(const Tevra_Message& rxMessage);
    static bool OnSystemState(const Tevra_Message& rxMessage);
    static void UpdateServer();
    static void UpdateClient();
};
