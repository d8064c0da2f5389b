#pragma once
// The game's server layer: the handler of messages addressed to the server (To 0) on the machine that hosts,
// and the table of connected players with their ranks and unique names.
//
// The handler passes the engine's player connected and disconnected messages and the join handshake to the
// game connection, the clients' state, clock, settings and speed requests to the rule states, relays team chat
// to the sender's team, and hands checkpoint-save requests, votes, voice chat and the network-condition
// settings to the systems that own them. What a client claims is judged by the machine it came from: a vote or
// a chat line speaks for that machine's own player, and a checkpoint save is the host's own request.
//
// The player table holds 32 slots (GUID, rank, name). The connect hook fills a slot, the disconnect hook frees
// it; names are unique among the occupied slots when compared without regard to the case of A to Z: a second
// "Bob" becomes "Bob(1)", a third "Bob(2)".

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class GLYNT_Server
{
public:
    static constexpr u32 MAX_PLAYERS = 32;
    static constexpr u32 NAME_SIZE = 32; // characters, terminator included
    // The game texts of the lines every client is shown when a player joins or leaves (one name placeholder).
    static constexpr s32 TEXT_PLAYER_JOINED = 528;
    static constexpr s32 TEXT_PLAYER_LEFT = 529;
    static constexpr u32 ANNOUNCEMENT_SIZE = 256;

    // The live server players (the server player entities) and the systems the handler hands messages to. A
    // null member: no such player or system. Without pfnIsLivePlayer every connected player counts as live.
    struct Hooks
    {
        bool (*pfnIsLivePlayer)(Tevra_Guid uPlayer) = nullptr;
        // The team of a live server player; false when there is none.
        bool (*pfnGetPlayerTeam)(Tevra_Guid uPlayer, s32& riTeam) = nullptr;
        // The name in a live server player's player info; none when there is no such player.
        const char16_t* (*pfnGetPlayerInfoName)(Tevra_Guid uPlayer) = nullptr;
        // The live server players, in order; 999 beyond the last.
        Tevra_Guid (*pfnGetLivePlayer)(u32 uIndex) = nullptr;
        // Voting: vote type or target GUID or mission, and the player who voted or started the vote.
        bool (*pfnCastVote)(s32 iVoteType, Tevra_Guid uVoter) = nullptr;
        bool (*pfnStartPlayerVote)(Tevra_Guid uInitiator, Tevra_Guid uTarget) = nullptr;
        bool (*pfnStartMapVote)(Tevra_Guid uInitiator, u32 uMission) = nullptr;
        // Voice chat (data and state messages) and the network-condition settings.
        bool (*pfnVoiceMessage)(Tevra_Message* pxMessage) = nullptr;
        bool (*pfnVoiceStateMessage)(Tevra_Message* pxMessage) = nullptr;
        bool (*pfnInternetSimulationMessage)(Tevra_Message* pxMessage) = nullptr;
        // The voice system hears of players joining and leaving.
        void (*pfnVoicePlayerConnected)(Tevra_Guid uPlayer) = nullptr;
        void (*pfnVoicePlayerDisconnected)(Tevra_Guid uPlayer) = nullptr;
        // Every dead server player may spawn again (a player the table did not hold has gone).
        void (*pfnNotifyDeadPlayers)() = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();
    // Told of each player joining (text 528) or leaving (529), with his GUID: the game's message boxes carry the
    // line to every machine's event feed.
    using AnnouncementHook = void (*)(s32 iTextID, Tevra_Guid uPlayer);
    static void SetAnnouncementHook(AnnouncementHook pfnHook);

    // True when the message was handled; an unknown ID is reported and dropped.
    static bool HandleMessage(Tevra_Message* pxMessage);
    // The report of a message no dispatcher handles (rate-limited for another machine's); false.
    static bool ReportUnhandled(const Tevra_Message& xMessage);

    // ---- The player table -------------------------------------------------------------------------------------
    // A player's machine connected: the GUID takes the first free slot (any slot it already held is freed
    // first), with its name cut to 31 characters and made unique. A full table stores no name ("can't store
    // player name"); the connection is not affected.
    static void AddPlayer(Tevra_Guid uPlayer, const char16_t* pwcName, s32 iRank);
    static void RemovePlayer(Tevra_Guid uPlayer);
    static void ClearPlayerTable();
    // The rank held for the player, 0 when it has no slot.
    static s32 GetPlayerRank(Tevra_Guid uPlayer);
    // The player's name in the table; none when it has no slot.
    static const char16_t* GetPlayerName(Tevra_Guid uPlayer);
    static bool HasPlayer(Tevra_Guid uPlayer);

    // Whether a live server player (see Hooks) has this GUID.
    static bool IsLivePlayer(Tevra_Guid uPlayer);

    // The host's request for a checkpoint save, taken (and cleared) by the in-game save system. The host raises
    // it itself when a campaign's players have all spawned (the save at the start of a level).
    static bool TakeCheckpointSaveRequest();
    // A quiet request (the level's first placement) saves without telling the players; a request that is not
    // quiet, in the same frame or later, makes the save shown.
    static void RequestCheckpointSave(bool bQuiet = false);
    static bool IsCheckpointSaveQuiet();

    // A-Z compared without regard to case; other characters as they are.
    static bool NamesEqualNoCase(const char16_t* pwcA, const char16_t* pwcB);

private:
    static void MakeNameUnique(Tevra_Guid uPlayer, u32 uFirstSuffix);
    static bool RelayTeamTalk(Tevra_Message* pxMessage);
};
