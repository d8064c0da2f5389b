#pragma once
// Votes of a multiplayer game: the players vote a player off the server (a player vote) or the game onto another
// map (a map vote). One player starts a vote; it runs for 60 s at most and passes as soon as a strict majority of
// the players has voted yes: the host then disconnects the player (reason 4, voted off) or changes the map.
//
// The host owns the votes. A client keeps a copy the host refreshes every 5 s, records its own yes votes and asks
// the host to start or cast one; the host takes a request as the vote of the sending machine's own player, never
// of the From it wrote. Votes of different types may run at once.
//
// Every player who may vote has a voter record: on the host every server player state makes one, on a client its
// own players' client states. A player without one cannot vote. The yes votes needed are 1 + N / 2 (rounded down)
// of the N voter records on the host, or of the N score records on a client. On a host that plays over the network
// with a player of its own, that player's yes decides the vote at once.
//
// Messages (little-endian):
//   0x803C  the host's line about a vote, to every player (To 5, From the player it is about, 999 for results):
//           512 bytes, a NUL-terminated UTF-16 text of at most 256 characters
//   0x803D  the host's state of the votes, to every client (To 8, From 999), 48 bytes:
//             offset  0  u32[3]  the initiator of the player, map and game vote (999: none runs)
//             offset 12  u32[3]  the yes votes the host counted for each
//             offset 24  f32[3]  the seconds each has left
//             offset 36  u8[3]   a flag byte for each (1 after a reset)
//             offset 39  u8      unused (0)
//             offset 40  u32     the target of the player vote
//             offset 44  u32     the map vote's mission (its identifier in the mission table)
//   0x803E  a client's yes vote (To 0): u32 vote type
//   0x803F  a client starts a player vote (To 0): u32 the target player
//   0x8040  a client starts a map vote (To 0): u32 the mission

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;
struct GLYNT_Mission;

enum eGLYNT_VotingType : s32
{
    GLYNT_VOTING_TYPE_PLAYER = 0,
    GLYNT_VOTING_TYPE_MAP = 1,
    GLYNT_VOTING_TYPE_GAME = 2, // a slot nothing starts
    GLYNT_VOTING_NUM_VOTE_TYPES = 3,
};

// The state message's data.
struct GLYNT_VotingState
{
    static constexpr u32 SIZE = 48;

    Tevra_Guid m_auInitiator[GLYNT_VOTING_NUM_VOTE_TYPES] = {TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED,
                                                             TEVRA_GUID_UNREGISTERED};
    u32 m_auYesCount[GLYNT_VOTING_NUM_VOTE_TYPES] = {};
    f32 m_afSecondsLeft[GLYNT_VOTING_NUM_VOTE_TYPES] = {};
    u8 m_aucFlags[GLYNT_VOTING_NUM_VOTE_TYPES] = {};
    Tevra_Guid m_uTarget = TEVRA_GUID_UNREGISTERED;
    u32 m_uMission = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when the data is short.
    bool Read(Tevra_RecordReader& rxReader);
};

// What the votes ask of the game above them. Empty members: no server players, plain names, nothing carried out.
struct GLYNT_VotingHooks
{
    // The host: whether a live server player has the GUID.
    bool (*pfnIsServerPlayer)(Tevra_Guid uPlayer) = nullptr;
    // A player's name for a vote's line: with his rank and his team's colour.
    void (*pfnFormatPlayerName)(Tevra_Guid uPlayer, char16_t* pwcName, u32 uCapacity) = nullptr;
    // The host: a player voted off (disconnected with the reason and removed from the network).
    void (*pfnDisconnectPlayer)(Tevra_Guid uPlayer, u32 uReason) = nullptr;
    // The host: the game moves to the mission.
    void (*pfnChangeMission)(const GLYNT_Mission* pxMission) = nullptr;
};

class GLYNT_Multiplayer_Voting_System
{
public:
    static constexpr u16 MSG_VOTING_MESSAGE = 0x803C;
    static constexpr u16 MSG_VOTING_STATE = 0x803D;
    static constexpr u16 MSG_CASTVOTE = 0x803E;
    static constexpr u16 MSG_STARTPLAYERVOTE = 0x803F;
    static constexpr u16 MSG_STARTMAPVOTE = 0x8040;
    static constexpr u32 ANY_VOTE_TYPE = GLYNT_VOTING_NUM_VOTE_TYPES;
    static constexpr f32 VOTE_SECONDS = 60.0f;
    static constexpr f32 BROADCAST_SECONDS = 5.0f;
    static constexpr u32 MAX_VOTERS = 64;
    static constexpr u32 TEXT_CHARACTERS = 256;
    static constexpr u32 MESSAGE_SIZE = 2 * TEXT_CHARACTERS;
    // What a yes of the host's own player counts on a host that plays over the network.
    static constexpr u32 HOST_YES_COUNT = 10000;
    // The reason a player voted off is given.
    static constexpr u32 REASON_VOTED = 4;
    // The lines of a vote: started (player, map), a yes (player, map), passed (player, map), failed (player, map).
    static constexpr s32 TEXT_PLAYER_VOTE_STARTED = 1087;
    static constexpr s32 TEXT_MAP_VOTE_STARTED = 1088;
    static constexpr s32 TEXT_PLAYER_VOTE_CAST = 1090;
    static constexpr s32 TEXT_MAP_VOTE_CAST = 1091;
    static constexpr s32 TEXT_PLAYER_VOTE_PASSED = 1093;
    static constexpr s32 TEXT_MAP_VOTE_PASSED = 1094;
    static constexpr s32 TEXT_PLAYER_VOTE_FAILED = 1096;
    static constexpr s32 TEXT_MAP_VOTE_FAILED = 1097;

    static void SetHooks(const GLYNT_VotingHooks& xHooks);
    static const GLYNT_VotingHooks& GetHooks();

    // No vote runs, every yes is forgotten, no target and no mission.
    static void Reset();
    // A vote of the type runs (ANY_VOTE_TYPE: a vote of any type).
    static bool IsVoteInProgress(u32 uType);
    static bool GetPlayerVote(u32 uType, Tevra_Guid uPlayer);
    static void SetPlayerVote(u32 uType, Tevra_Guid uPlayer);
    // The yes votes of the voter records (HOST_YES_COUNT once the host's own player said yes, see above).
    static u32 CountYesVotes(u32 uType);
    // The yes votes a vote needs.
    static u32 CountVotes(u32 uType);

    // Called on any machine: the host carries them out, a client records its own yes and asks the host.
    static void StartPlayerVote(Tevra_Guid uInitiator, Tevra_Guid uTarget);
    static void StartMapVote(Tevra_Guid uInitiator, u32 uMission);
    static void CastVote(u32 uType, Tevra_Guid uVoter);

    // The host's step: the votes' time runs, a vote that has its yes votes or its time passes or fails; the state
    // goes to the clients every 5 s.
    static void Update(f32 fFrameTime);
    // A client: the host's state message.
    static void ApplyState(const GLYNT_VotingState& rxState);

    static void AddVoter(Tevra_Guid uPlayer);
    static void RemoveVoter(Tevra_Guid uPlayer);
    static bool HasVoter(Tevra_Guid uPlayer);

    // What runs: a vote's initiator (999: none), yes votes last counted, seconds left; the player vote's target
    // and the map vote's mission.
    static Tevra_Guid GetInitiator(u32 uType);
    static u32 GetYesCount(u32 uType);
    static f32 GetSecondsLeft(u32 uType);
    static Tevra_Guid GetTarget();
    static u32 GetMission();
    // The state as the host sends it.
    static GLYNT_VotingState MakeState();

    // The mission's name in the current language (its level's name when it has none); empty for a mission the
    // table does not hold.
    static void GetMissionName(u32 uMission, char16_t* pwcName, u32 uCapacity);

private:
    static bool IsHost();
    static Tevra_Guid GetHostPlayer();
    static bool IsServerPlayer(Tevra_Guid uPlayer);
    static void Resolve(u32 uType);
    static void SendText(Tevra_Guid uFrom, s32 iTextID, const char16_t* pwcFirst, const char16_t* pwcSecond,
                         s32 iNumber, bool bWithNumber);
    static void SendState();
    static void SendRequest(u16 uMessageId, Tevra_Guid uFrom, u32 uWord);
};
