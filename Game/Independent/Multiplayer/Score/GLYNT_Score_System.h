#pragma once
// The multiplayer score table. The host's table is the true one: the multiplayer events change its counters and
// the host sends changed records to the remote clients twice a second in score messages; each client keeps a
// table of the same shape, its records made from its own player list and overwritten by those messages. Campaign
// games keep no table.
//
// GLYNT_Score_System is the static front over the one table object (GLYNT_Score_System_Base); without a table the
// quiet queries answer a neutral value. The table holds at most 32 player records, sorted in place on request.
//
// Score message 0x805F (host to every remote client), 5 + 8n bytes:
//
//   offset 0  s16  team 4 score, rounded (read back as unsigned)
//   offset 2  s16  team 5 score, rounded
//   offset 4  s8   n, the number of score packets (0..32)
//   offset 5  n x 8-byte GLYNT_ScorePacket
//
// In games without teams both team values are 0.

#include "Game/Independent/Multiplayer/Score/GLYNT_PlayerScore.h"

class Tevra_Message;
class Tevra_RecordReader;
class Tevra_RecordWriter;

enum eGLYNT_ScoreSort : s32
{
    GLYNT_SCORE_SORT_NONE = 0,
    GLYNT_SCORE_SORT_GUID = 1,
    GLYNT_SCORE_SORT_SCORE = 2,
    GLYNT_SCORE_SORT_SEND = 3,
    GLYNT_SCORE_SORT_SCOREBOARD = 4,
};

// What the table asks of the players above it. Empty members: no players, no teams.
struct GLYNT_ScoreHooks
{
    // The live server players, in order; 999 beyond the last.
    Tevra_Guid (*pfnGetServerPlayer)(u32 uIndex) = nullptr;
    // This machine's client players, in order; 999 beyond the last.
    Tevra_Guid (*pfnGetClientPlayer)(u32 uIndex) = nullptr;
    // The player's team (the server player's on the host, the client player's elsewhere); 0 when none.
    s32 (*pfnGetPlayerTeam)(Tevra_Guid uPlayer) = nullptr;
    // The player state of the player's client player entity; -1 when it has none.
    s32 (*pfnGetClientPlayerState)(Tevra_Guid uPlayer) = nullptr;
    // The entity system's check that a message is not older than the last accepted of its kind (and its stamp).
    bool (*pfnCheckMessageTimeStamp)(const Tevra_Message& rxMessage, f32* pfStamp) = nullptr;
};

class GLYNT_Score_System_Base
{
public:
    static constexpr u32 MAX_SCORES = 32;
    static constexpr f32 SEND_SECONDS = 0.5f;
    static constexpr f32 REFRESH_SECONDS = 4.0f;
    static constexpr f32 NO_TOP_SCORE = -1000.0f;
    static constexpr Tevra_Guid WINNER_TEAM_ALPHA = 1003;
    static constexpr Tevra_Guid WINNER_TEAM_BETA = 1004;

    GLYNT_Score_System_Base();
    ~GLYNT_Score_System_Base();
    GLYNT_Score_System_Base(const GLYNT_Score_System_Base&) = delete;
    GLYNT_Score_System_Base& operator=(const GLYNT_Score_System_Base&) = delete;

    // The player's record, made (at the end, all counters 0) when it has none; none when the table is full or the
    // GUID names no player.
    GLYNT_PlayerScore* AddPlayerScore(Tevra_Guid uGuid);
    void RemovePlayerScore(Tevra_Guid uGuid);
    GLYNT_PlayerScore* GetPlayerScoreByIndex(s32 iIndex) const;
    // The n-th record (from 0, in the current order) whose player is in the team.
    GLYNT_PlayerScore* GetPlayerScoreOfTeam(s32 iTeam, s32 iNth) const;
    // 1-based place by score; 0 without a record.
    s32 GetPlayerRank(Tevra_Guid uGuid);
    s32 GetNumPlayerScores() const { return m_iNumPlayerScores; }
    // Every GUID tied for the top score, in table order (room for 32); how many.
    s32 GetLeaders(Tevra_Guid* puGuids);
    GLYNT_PlayerScore* FindPlayerScore(Tevra_Guid uGuid) const;
    GLYNT_PlayerScore* GetNextPlayerScore(const GLYNT_PlayerScore* pxScore) const;
    GLYNT_TeamScore* GetTeamScoreForPlayer(Tevra_Guid uGuid);
    // In team games the record of team 4 or 5; none otherwise.
    GLYNT_TeamScore* GetTeamScore(s32 iTeam);
    f32 GetTopScore(Tevra_Guid uExcludedGuid);
    Tevra_Guid GetWinnerGuid();

    void Update(f32 fFrameTime);
    void Reset();
    f32* GetMessageTimeStamp(u16 uMessageId);
    bool HandleMessage(const Tevra_Message& rxMessage);
    void SetSortType(s32 eType);
    s32 GetSortType() const { return m_eSortType; }
    void MarkAllChanged();
    void UpdatePlayerList();
    void SendScores(f32 fFrameTime);
    void UpdateTeamTotals();

    // The two sections of the score message; each returns the bytes it wrote or read.
    s32 WriteTeamScores(Tevra_RecordWriter& rxWriter) const;
    s32 WritePlayerScores(s32 iCount, Tevra_RecordWriter& rxWriter, f32 fNow);
    s32 ReadTeamScores(Tevra_RecordReader& rxReader);
    s32 ReadPlayerScores(Tevra_RecordReader& rxReader);
    static s32 GetPlayerScoresSize(s32 iCount) { return 1 + static_cast<s32>(8 * iCount); }
    static s32 GetTeamScoresSize() { return 4; }

private:
    void Sort(s32 eType);
    bool IsInPlayerList(Tevra_Guid uGuid, bool bServer) const;
    bool RemoveFirstStale(bool bServer, bool bAll);

    GLYNT_PlayerScore* m_apxScores[MAX_SCORES] = {};
    s32 m_iNumPlayerScores = 0;
    s32 m_eSortType = GLYNT_SCORE_SORT_NONE;
    f32 m_fSendAccumulator = 0.0f;
    f32 m_fMessageTimeStamp = 0.0f;
    GLYNT_TeamScore m_axTeams[2];
};

class GLYNT_Score_System
{
public:
    static constexpr u16 MSG_SCORE_FRAGMENTS = 0x805F;

    static void SetHooks(const GLYNT_ScoreHooks& xHooks);
    static const GLYNT_ScoreHooks& GetHooks();

    static void Initialise();
    static bool IsInitialised();
    static void Shutdown();
    // The current rules keep score (multiplayer rules).
    static bool ShouldUseScoringSystem();
    // The current rules are a team game.
    static bool IsTeamGame();

    static GLYNT_PlayerScore* AddPlayerScore(Tevra_Guid uGuid);
    static void Update();
    // Makes the table when there is none, then resets it.
    static void Reset();
    static void MarkAllChanged();
    static void SetSortType(s32 eType);
    // A client's score message; true when there is no table.
    static bool HandleMessage(const Tevra_Message& rxMessage);

    static void RemovePlayerScore(Tevra_Guid uGuid);
    static GLYNT_PlayerScore* FindPlayerScore(Tevra_Guid uGuid);
    static GLYNT_PlayerScore* GetPlayerScoreByIndex(s32 iIndex);
    static GLYNT_PlayerScore* GetPlayerScoreOfTeam(s32 iTeam, s32 iNth);
    static GLYNT_PlayerScore* GetNextPlayerScore(const GLYNT_PlayerScore* pxScore);
    static s32 GetNumPlayerScores();
    static s32 GetPlayerRank(Tevra_Guid uGuid);
    static s32 GetLeaders(Tevra_Guid* puGuids);
    static GLYNT_TeamScore* GetTeamScore(s32 iTeam);
    static GLYNT_TeamScore* GetTeamScoreForPlayer(Tevra_Guid uGuid);
    static f32 GetTopScore(Tevra_Guid uExcludedGuid);
    static Tevra_Guid GetWinnerGuid();

    // The table itself (tests and the status report); none without one.
    static GLYNT_Score_System_Base* Get();
};
