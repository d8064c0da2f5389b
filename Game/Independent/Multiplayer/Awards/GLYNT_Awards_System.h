#pragma once
// The end of a multiplayer game: the result and its awards. The host keeps a statistics record per player (made
// when the player's server state is made, fed by the events); while the game stands in its Awards state it sends
// every client the result in a HEAD, the records in FRAGMENTs and a TAIL, again every 2.5 s. Each client (the
// host's own included) takes them into a list of its own, works out who won each award, ties shared, and the
// end-of-game text of each player.
//
// Messages, host to every client, little-endian; the magic words read "0HWA" .. "1TWA" as bytes:
//
//   HEAD 0x8060, 16 + 4m bytes (m at most 32):
//     0   u32  0x41574830
//     4   s16  result kind: 4 or 5 the team that won, 0 a drawn team game, 3 a game without teams
//     6   u16  the number of statistics records the host keeps
//     8   u32  m, the number of leaders (0 in team games; only the low 16 bits are read)
//     12  4m   leader GUIDs
//     12+4m u32 0x41574831
//
//   FRAGMENT 0x8061, 12 + the records' bytes:
//     0   u32  0x41574630
//     4   u32  n, the number of records
//     8   n x (u32 player GUID, the record's chunk: GLYNT_AwardPlayerStats.h)
//     ... u32  0x41574631
//
//   TAIL 0x8062, 8 bytes: 0x41575430, 0x41575431.
//
// Every size and magic word is checked before a value is taken; a message that fails a check changes nothing.

#include "Game/Independent/Multiplayer/Awards/GLYNT_AwardPlayerStats.h"

#include <vector>

class Tevra_Message;

// What the awards ask of the players above them. Empty members: no team (3), no name, no client player.
struct GLYNT_AwardsHooks
{
    // The team of the player's server entity; false when there is none.
    bool (*pfnGetServerPlayerTeam)(Tevra_Guid uPlayer, s32& riTeam) = nullptr;
    // The player's display name (with his team's glyph) into the buffer.
    void (*pfnGetPlayerName)(Tevra_Guid uPlayer, char16_t* pwcName, u32 uCapacity) = nullptr;
    // Whether this machine has a client player entity of the GUID.
    bool (*pfnHasClientPlayer)(Tevra_Guid uPlayer) = nullptr;
};

class GLYNT_AwardResult
{
public:
    GLYNT_AwardResult(s32 eType, std::vector<Tevra_Guid> xGuids, s32 iNumWinners)
        : m_eAwardType(eType), m_xGuids(std::move(xGuids)), m_iNumWinners(iNumWinners)
    {
    }
    s32 GetAwardType() const { return m_eAwardType; }
    s32 GetNumPlayers() const { return static_cast<s32>(m_xGuids.size()); }
    s32 GetNumWinners() const { return m_iNumWinners; }
    // The GUID at place i of the players in descending order of value; 999 outside 0..number - 1.
    Tevra_Guid GetWinnerGuid(s32 iIndex) const;
    s32 GetAwardName() const { return GLYNT_Award::GetNameTextId(m_eAwardType); }
    s32 GetAwardDescription() const { return GLYNT_Award::GetDescriptionTextId(m_eAwardType); }

private:
    s32 m_eAwardType;
    std::vector<Tevra_Guid> m_xGuids;
    s32 m_iNumWinners;
};

class GLYNT_Awards_System
{
public:
    static constexpr u16 MSG_HEAD = 0x8060;
    static constexpr u16 MSG_FRAGMENT = 0x8061;
    static constexpr u16 MSG_TAIL = 0x8062;
    static constexpr u32 MAGIC_HEAD_START = 0x41574830;
    static constexpr u32 MAGIC_HEAD_END = 0x41574831;
    static constexpr u32 MAGIC_FRAGMENT_START = 0x41574630;
    static constexpr u32 MAGIC_FRAGMENT_END = 0x41574631;
    static constexpr u32 MAGIC_TAIL_START = 0x41575430;
    static constexpr u32 MAGIC_TAIL_END = 0x41575431;
    static constexpr u32 MAX_PLAYERS = 32;
    // Records per FRAGMENT: a message's data stays below the transport's 2047 bytes.
    static constexpr u32 RECORDS_PER_FRAGMENT = 3;
    static constexpr f32 RESEND_SECONDS = 2.5f;

    enum eResultKind : s32
    {
        RESULT_DRAW = 0,
        RESULT_NO_TEAMS = 3,
        RESULT_TEAM_ALPHA = 4,
        RESULT_TEAM_BETA = 5,
    };

    static void SetHooks(const GLYNT_AwardsHooks& xHooks);

    // ---- The host ----
    // The player's statistics record, made when it has none; none when the list is full.
    static GLYNT_AwardPlayerStats* AddPlayer(Tevra_Guid uGuid);
    static void RemovePlayer(Tevra_Guid uGuid);
    static GLYNT_AwardPlayerStats* FindPlayerStats(Tevra_Guid uGuid);
    static GLYNT_AwardPlayerStats* GetPlayerStatsByIndex(s32 iIndex);
    static s32 GetNumPlayerStats();
    static void Reset();
    static void ClearStatistics();
    static void DestroyStatistics();
    static void StartSending(bool bOnOff);
    static bool IsSending();
    static void Update();
    static void SendUpdate();
    static bool SendHead();
    // The records at places first .. first + count - 1 of the list; false when none was sent.
    static bool SendFragment(s32 iFirst, s32 iCount);
    static bool SendTail();

    // ---- Every machine with a client ----
    static bool HandleMessage(const Tevra_Message& rxMessage);
    static GLYNT_AwardPlayerStats* FindPlayerAwards(Tevra_Guid uGuid);
    static GLYNT_AwardPlayerStats* AddPlayerAwards(Tevra_Guid uGuid);
    static s32 GetNumReceived();
    static void BuildResults();
    static s32 GetNumResults();
    static const GLYNT_AwardResult* GetResult(s32 iIndex);
    static const GLYNT_AwardResult* FindAwardResult(s32 eType);
    static bool IsHeadReceived();
    static s32 GetResultKind();
    static bool IsLeader(Tevra_Guid uGuid);
    // The text ID of the player's end-of-game line (1206..1211); -1 before the HEAD or without a client player.
    static s32 GetEndOfGameTextId(Tevra_Guid uGuid);
    static void ClearReceived();
    static void ClearAll();
    // Random records for the awards pages where no game runs.
    static void FillTestAwards();
    // The results as the console prints them, one line a result with a winner (for reports).
    static void PrintResults(void (*pfnLine)(const char* pcLine));

private:
    static bool HandleHead(const Tevra_Message& rxMessage);
    static bool HandleFragment(const Tevra_Message& rxMessage);
    static bool HandleTail(const Tevra_Message& rxMessage);
};
