/*
 * Keeps the multiplayer score records, ranks them, and carries them from the host to the clients.
 * Each frame the table first matches its records to the live players, then the host sends changed
 * records, then team totals are added up from the records. On a client the message handler
 * overwrites those same records, so both sides run the same ranking and totals code. The static
 * front at the end forwards to one table object, which must be made by Initialise or Reset before
 * scores can be kept. Player, team and clock-check questions go through the hooks, which are
 * shared by the whole table code.
 */
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_ScorePacket.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>
#include <cmath>

namespace
{
GLYNT_ScoreHooks s_xScoreHooks;
GLYNT_Score_System_Base* s_pxScoringSystem = nullptr;

constexpr s32 PLAYERSTATE_STARTING = 0;
constexpr s32 PLAYERSTATE_SPECTATING = 1;

// Without a network this is false, so an offline machine takes the client path: it uses the client
// player list and sends nothing.
bool IsScoreHost()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer();
}

// The lower bound keeps out 999, the GUID that marks the end of a player list or an unregistered
// player.
bool IsScorePlayerGuid(Tevra_Guid uGuid)
{
    return uGuid >= 1000u && uGuid <= 99999u;
}

s32 TeamOf(Tevra_Guid uGuid)
{
    return s_xScoreHooks.pfnGetPlayerTeam ? s_xScoreHooks.pfnGetPlayerTeam(uGuid) : 0;
}

// Rounds halves away from zero and clamps to the s16 range, so 2.5 gives 3 and 40000 gives 32767.
// The clamp comes before the cast because converting a float outside the integer's range is
// undefined.
s32 RoundTeamScore(f32 fScore)
{
    // A NaN is the one value unequal to itself; it would pass both clamp comparisons and reach the
    // cast, so it becomes 0 here.
    if (!(fScore == fScore))
        return 0;
    const f32 fRounded = std::round(fScore);
    return fRounded < -32768.0f ? -32768 : (fRounded > 32767.0f ? 32767 : static_cast<s32>(fRounded));
}

// Score ranking: higher score, then (on a client once the game has ended and the awards' HEAD is in) the HEAD's
// leaders, more kills, fewer deaths, lower GUID.
bool RanksBefore(const GLYNT_PlayerScore* pxA, const GLYNT_PlayerScore* pxB)
{
    if (pxA->m_fScore != pxB->m_fScore)
        return pxA->m_fScore > pxB->m_fScore;
    // The host skips this step, and so does a client until the game is over and the head has
    // arrived. Until then a tie on score is settled by kills.
    if (!IsScoreHost() && GLYNT_GameContext::HasGameEnded() && GLYNT_Awards_System::IsHeadReceived())
    {
        const bool bA = GLYNT_Awards_System::IsLeader(pxA->m_uPlayerGuid);
        const bool bB = GLYNT_Awards_System::IsLeader(pxB->m_uPlayerGuid);
        // Leadership decides only when exactly one of the two is a leader; two leaders, or two
        // others, go on to kills.
        if (bA != bB)
            return bA;
    }
    if (pxA->m_iKills != pxB->m_iKills)
        return pxA->m_iKills > pxB->m_iKills;
    if (pxA->m_iDeaths != pxB->m_iDeaths)
        return pxA->m_iDeaths < pxB->m_iDeaths;
    // GUIDs are unique in the table, so this last step leaves no two records equal. std::sort is
    // not stable, and without it tied players could change places from one sort to the next.
    return pxA->m_uPlayerGuid < pxB->m_uPlayerGuid;
}

// Puts the records to send at the front, since WritePlayerScores takes them from there until its
// count is reached. Changed records come first, then those that have waited longest, with the GUID
// settling equal times.
bool SendsBefore(const GLYNT_PlayerScore* pxA, const GLYNT_PlayerScore* pxB)
{
    if (pxA->m_bChanged != pxB->m_bChanged)
        return pxA->m_bChanged;
    if (pxA->m_fLastSentTime != pxB->m_fLastSentTime)
        return pxA->m_fLastSentTime < pxB->m_fLastSentTime;
    return pxA->m_uPlayerGuid < pxB->m_uPlayerGuid;
}

// Players who have not joined the play (no client player, Starting or Spectating) go after everyone else.
bool IsOnScoreboardBench(const GLYNT_PlayerScore* pxScore)
{
    // Without the hook the state is -1 for each player, so all are benched alike and the
    // scoreboard order falls back to the plain ranking.
    const s32 iState =
        s_xScoreHooks.pfnGetClientPlayerState ? s_xScoreHooks.pfnGetClientPlayerState(pxScore->m_uPlayerGuid) : -1;
    return iState < 0 || iState == PLAYERSTATE_STARTING || iState == PLAYERSTATE_SPECTATING;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Score_System_Base::GLYNT_Score_System_Base()
{
    m_axTeams[0].m_eTeam = GLYNT_TEAM_MP_ALPHA;
    m_axTeams[1].m_eTeam = GLYNT_TEAM_MP_BETA;
}

// The table owns its records, so pointers handed out by the find and index methods die with it.
GLYNT_Score_System_Base::~GLYNT_Score_System_Base()
{
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
        delete m_apxScores[i];
    m_iNumPlayerScores = 0;
}

// Asking twice for the same player returns the same record, so a GUID appears at most once in the
// table. RemovePlayerScore, which stops at the first match, depends on that.
GLYNT_PlayerScore* GLYNT_Score_System_Base::AddPlayerScore(Tevra_Guid uGuid)
{
    if (GLYNT_PlayerScore* pxScore = FindPlayerScore(uGuid))
        return pxScore;
    if (!TEVRA_VERIFY(IsScorePlayerGuid(uGuid), "Invalid player GUID."))
        return nullptr;
    // The table holds 32 records and no more: a 33rd player is refused, not written past its end.
    if (!TEVRA_VERIFY(m_iNumPlayerScores < static_cast<s32>(MAX_SCORES), "Too many player scores."))
        return nullptr;
    GLYNT_PlayerScore* pxScore = new GLYNT_PlayerScore();
    pxScore->m_uPlayerGuid = uGuid;
    m_apxScores[m_iNumPlayerScores++] = pxScore;
    // The new record sits at the end whatever its score. Dropping the sort type makes the next
    // SetSortType really sort, even if it asks for the order used last.
    m_eSortType = GLYNT_SCORE_SORT_NONE;
    return pxScore;
}

// Deletes the record, so pointers to it must not be used afterwards. An unknown GUID is reported
// as a failure, which is why the static front looks the player up first.
void GLYNT_Score_System_Base::RemovePlayerScore(Tevra_Guid uGuid)
{
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
    {
        if (m_apxScores[i]->m_uPlayerGuid != uGuid)
            continue;
        delete m_apxScores[i];
        // Closes the gap while keeping the order: removing index 1 of 4 moves 2 to 1 and 3 to 2,
        // then the freed slot 3 is cleared.
        for (s32 j = i + 1; j < m_iNumPlayerScores; ++j)
            m_apxScores[j - 1] = m_apxScores[j];
        m_apxScores[--m_iNumPlayerScores] = nullptr;
        m_eSortType = GLYNT_SCORE_SORT_NONE;
        return;
    }
    TEVRA_FAIL("Can't find score for player.");
}

GLYNT_PlayerScore* GLYNT_Score_System_Base::GetPlayerScoreByIndex(s32 iIndex) const
{
    return iIndex >= 0 && iIndex < m_iNumPlayerScores ? m_apxScores[iIndex] : nullptr;
}

// Counts iNth down on each team member passed. With members at indices 0, 2 and 3, an iNth of 1
// skips index 0 and returns the record at index 2. The result depends on the latest sort.
GLYNT_PlayerScore* GLYNT_Score_System_Base::GetPlayerScoreOfTeam(s32 iTeam, s32 iNth) const
{
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
    {
        if (TeamOf(m_apxScores[i]->m_uPlayerGuid) != iTeam)
            continue;
        if (iNth-- == 0)
            return m_apxScores[i];
    }
    return nullptr;
}

// Scores change without the table knowing: a ranking is always sorted afresh, never taken from an older sort.
s32 GLYNT_Score_System_Base::GetPlayerRank(Tevra_Guid uGuid)
{
    m_eSortType = GLYNT_SCORE_SORT_NONE;
    SetSortType(GLYNT_SCORE_SORT_SCORE);
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
        if (m_apxScores[i]->m_uPlayerGuid == uGuid)
            return i + 1;
    return 0;
}

// Compares each score with the first one after a fresh sort, so scores 7, 7 and 4 yield two GUIDs.
// The tie-breaks affect only the order of the output, not who is in it. The table is left in score
// order.
s32 GLYNT_Score_System_Base::GetLeaders(Tevra_Guid* puGuids)
{
    m_eSortType = GLYNT_SCORE_SORT_NONE;
    SetSortType(GLYNT_SCORE_SORT_SCORE);
    if (m_iNumPlayerScores == 0)
        return 0;
    s32 iCount = 0;
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
        if (m_apxScores[i]->m_fScore == m_apxScores[0]->m_fScore)
            puGuids[iCount++] = m_apxScores[i]->m_uPlayerGuid;
    return iCount;
}

GLYNT_PlayerScore* GLYNT_Score_System_Base::FindPlayerScore(Tevra_Guid uGuid) const
{
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
        if (m_apxScores[i]->m_uPlayerGuid == uGuid)
            return m_apxScores[i];
    return nullptr;
}

// Walks the table: null starts at the first record, and null comes back after the last. The
// position is searched again on each call, so a sort during the walk can make it skip or repeat
// records, and a record no longer in the table ends it.
GLYNT_PlayerScore* GLYNT_Score_System_Base::GetNextPlayerScore(const GLYNT_PlayerScore* pxScore) const
{
    if (!pxScore)
        return GetPlayerScoreByIndex(0);
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
        if (m_apxScores[i] == pxScore)
            return GetPlayerScoreByIndex(i + 1);
    return nullptr;
}

GLYNT_TeamScore* GLYNT_Score_System_Base::GetTeamScoreForPlayer(Tevra_Guid uGuid)
{
    return GetTeamScore(TeamOf(uGuid));
}

// The returned pointer refers to the table's own entry, so changes through it count at once.
// Callers must expect null in games without teams and for players outside the two teams.
GLYNT_TeamScore* GLYNT_Score_System_Base::GetTeamScore(s32 iTeam)
{
    if (!GLYNT_Score_System::IsTeamGame())
        return nullptr;
    if (iTeam == GLYNT_TEAM_MP_ALPHA)
        return &m_axTeams[0];
    if (iTeam == GLYNT_TEAM_MP_BETA)
        return &m_axTeams[1];
    return nullptr;
}

// In team games the excluded GUID plays no part and the higher team score is returned. Otherwise
// NO_TOP_SCORE comes back when no other player has a score above it, as when the excluded player
// is alone.
f32 GLYNT_Score_System_Base::GetTopScore(Tevra_Guid uExcludedGuid)
{
    if (GLYNT_Score_System::IsTeamGame())
        return std::max(m_axTeams[0].m_fScore, m_axTeams[1].m_fScore);
    f32 fTop = NO_TOP_SCORE;
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
        if (m_apxScores[i]->m_uPlayerGuid != uExcludedGuid && m_apxScores[i]->m_fScore > fTop)
            fTop = m_apxScores[i]->m_fScore;
    return fTop;
}

// A team win is told by one of two fixed GUID values rather than by a player's, so callers must
// check for a team game before treating the result as a player. A draw gives the unregistered
// GUID.
Tevra_Guid GLYNT_Score_System_Base::GetWinnerGuid()
{
    if (GLYNT_Score_System::IsTeamGame())
    {
        if (m_axTeams[0].m_fScore > m_axTeams[1].m_fScore)
            return WINNER_TEAM_ALPHA;
        if (m_axTeams[1].m_fScore > m_axTeams[0].m_fScore)
            return WINNER_TEAM_BETA;
        return TEVRA_GUID_UNREGISTERED;
    }
    m_eSortType = GLYNT_SCORE_SORT_NONE;
    SetSortType(GLYNT_SCORE_SORT_SCORE);
    // A single player cannot win, and this test also makes the read of the second record below
    // valid.
    if (m_iNumPlayerScores < 2)
        return TEVRA_GUID_UNREGISTERED;
    const GLYNT_PlayerScore* pxFirst = m_apxScores[0];
    // The leader needs a score above zero and no equal: 5 and 3 give a winner, while 5 and 5, or 0
    // and -2, give none.
    if (pxFirst->m_fScore > 0.0f && pxFirst->m_fScore != m_apxScores[1]->m_fScore)
        return pxFirst->m_uPlayerGuid;
    return TEVRA_GUID_UNREGISTERED;
}

// The order matters: the player list comes first so that new players have a record to send, and
// sending precedes the totals because on the host it refreshes the pings that the team averages
// use.
void GLYNT_Score_System_Base::Update(f32 fFrameTime)
{
    UpdatePlayerList();
    if (IsScoreHost())
        SendScores(fFrameTime);
    UpdateTeamTotals();
}

// Records stay in the table and are cleared in place, so pointers to them remain usable. The
// message time goes back to 0 along with the scores.
void GLYNT_Score_System_Base::Reset()
{
    m_fSendAccumulator = 0.0f;
    m_fMessageTimeStamp = 0.0f;
    m_eSortType = GLYNT_SCORE_SORT_NONE;
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
        m_apxScores[i]->Clear();
    m_axTeams[0] = GLYNT_TeamScore();
    m_axTeams[1] = GLYNT_TeamScore();
    // The assignments above replaced the whole team entries, so their team numbers must be set
    // again, as in the constructor.
    m_axTeams[0].m_eTeam = GLYNT_TEAM_MP_ALPHA;
    m_axTeams[1].m_eTeam = GLYNT_TEAM_MP_BETA;
}

// Returns the address of the stored time rather than its value, because the time check hook takes
// a pointer to the stamp.
f32* GLYNT_Score_System_Base::GetMessageTimeStamp(u16 uMessageId)
{
    if (uMessageId == GLYNT_Score_System::MSG_SCORE_FRAGMENTS)
        return &m_fMessageTimeStamp;
    TEVRA_FAIL("no timestamp assossiated with that type of scoring message.");
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Score_System_Base::HandleMessage
//   The size is checked against the count before anything is read or the message's time is taken as the newest,
//   so a malformed message changes nothing.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Score_System_Base::HandleMessage(const Tevra_Message& rxMessage)
{
    if (rxMessage.GetMessageId() != GLYNT_Score_System::MSG_SCORE_FRAGMENTS)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Unhandled message.");
    const u32 uSize = rxMessage.GetDataSize();
    const u8* pucData = static_cast<const u8*>(rxMessage.GetConstData());
    // The smallest message is the team scores plus the count byte, 4 + 1 = 5 bytes. This must hold
    // before the count byte at offset 4 can be read.
    const u32 uHeader = static_cast<u32>(GetTeamScoresSize() + GetPlayerScoresSize(0));
    if (!pucData || uSize < uHeader)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Unvalid server score message.");
    // Read as signed, so bytes from 128 up turn negative and are refused. The size must then match
    // exactly: three packets need 4 + 1 + 24 = 29 bytes, no more and no less.
    const s32 iCount = static_cast<s8>(pucData[GetTeamScoresSize()]);
    if (iCount < 0 || iCount > static_cast<s32>(MAX_SCORES) ||
        uSize != static_cast<u32>(GetTeamScoresSize() + GetPlayerScoresSize(iCount)))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Unvalid server score message.");
    // A message that fails the time check returns false without going through Refuse. With no hook
    // set, messages are taken in the order they arrive.
    if (s_xScoreHooks.pfnCheckMessageTimeStamp &&
        !s_xScoreHooks.pfnCheckMessageTimeStamp(rxMessage, GetMessageTimeStamp(rxMessage.GetMessageId())))
        return false;
    Tevra_RecordReader xReader(pucData, uSize);
    const s32 iRead = ReadTeamScores(xReader) + ReadPlayerScores(xReader);
    TEVRA_ASSERT(!xReader.Failed() && iRead == static_cast<s32>(uSize), "Unvalid server score message.");
    // Scores may have changed under the current order, so the next sort request must not be
    // skipped.
    m_eSortType = GLYNT_SCORE_SORT_NONE;
    return true;
}

// Skips the work when the order asked for is already noted. Since the table does not notice
// counters changing, callers that need a true order set the type to NONE first.
void GLYNT_Score_System_Base::SetSortType(s32 eType)
{
    if (eType == m_eSortType)
        return;
    m_eSortType = eType;
    Sort(eType);
}

// Reorders the pointer array and leaves the records where they are in memory. The comparisons must
// be strict, with false for equal records, or std::sort has undefined behaviour.
void GLYNT_Score_System_Base::Sort(s32 eType)
{
    GLYNT_PlayerScore** ppxBegin = m_apxScores;
    GLYNT_PlayerScore** ppxEnd = m_apxScores + m_iNumPlayerScores;
    switch (eType)
    {
    case GLYNT_SCORE_SORT_NONE:
        return;
    case GLYNT_SCORE_SORT_SCORE:
        std::sort(ppxBegin, ppxEnd, &RanksBefore);
        return;
    case GLYNT_SCORE_SORT_SEND:
        std::sort(ppxBegin, ppxEnd, &SendsBefore);
        return;
    case GLYNT_SCORE_SORT_SCOREBOARD:
        std::sort(ppxBegin, ppxEnd, [](const GLYNT_PlayerScore* pxA, const GLYNT_PlayerScore* pxB) {
            const bool bBenchA = IsOnScoreboardBench(pxA);
            const bool bBenchB = IsOnScoreboardBench(pxB);
            // When only one of the two is benched, A goes first exactly if B is the benched one.
            if (bBenchA != bBenchB)
                return bBenchB;
            return RanksBefore(pxA, pxB);
        });
        // Ranks are stored by this sort alone; the score sort leaves m_iRank as it was. Benched
        // players are numbered on after the others.
        for (s32 i = 0; i < m_iNumPlayerScores; ++i)
            m_apxScores[i]->m_iRank = i + 1;
        return;
    // After the failure report an unknown type falls through to GUID order, so the table still
    // ends up in a defined order.
    default:
        TEVRA_FAIL("Invalid sorting.");
        [[fallthrough]];
    case GLYNT_SCORE_SORT_GUID:
        std::sort(ppxBegin, ppxEnd, [](const GLYNT_PlayerScore* pxA, const GLYNT_PlayerScore* pxB) {
            return pxA->m_uPlayerGuid < pxB->m_uPlayerGuid;
        });
        return;
    }
}

// Flags the records only; the next due SendScores sends those whose GUID fits the packet.
void GLYNT_Score_System_Base::MarkAllChanged()
{
    SetSortType(GLYNT_SCORE_SORT_SCORE);
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
        m_apxScores[i]->m_bChanged = true;
}

// The hook has to return the unregistered GUID after its last player, as nothing else ends a
// search for an absent one. Without a hook nobody is listed, so each record counts as stale.
bool GLYNT_Score_System_Base::IsInPlayerList(Tevra_Guid uGuid, bool bServer) const
{
    Tevra_Guid (*pfnPlayer)(u32) = bServer ? s_xScoreHooks.pfnGetServerPlayer : s_xScoreHooks.pfnGetClientPlayer;
    if (!pfnPlayer)
        return false;
    for (u32 u = 0;; ++u)
    {
        const Tevra_Guid uPlayer = pfnPlayer(u);
        if (uPlayer == TEVRA_GUID_UNREGISTERED)
            return false;
        if (uPlayer == uGuid)
            return true;
    }
}

// Removes the first record (or every record) whose GUID is 999 or whose player is gone; whether one went.
bool GLYNT_Score_System_Base::RemoveFirstStale(bool bServer, bool bAll)
{
    bool bRemoved = false;
    for (s32 i = 0; i < m_iNumPlayerScores;)
    {
        const Tevra_Guid uGuid = m_apxScores[i]->m_uPlayerGuid;
        if (uGuid != TEVRA_GUID_UNREGISTERED && IsInPlayerList(uGuid, bServer))
        {
            ++i;
            continue;
        }
        // The index does not advance here: removal shifts the next record into this slot, and
        // stepping on would pass over it.
        RemovePlayerScore(uGuid);
        bRemoved = true;
        if (!bAll)
            return true;
    }
    return bRemoved;
}

void GLYNT_Score_System_Base::UpdatePlayerList()
{
    const bool bServer = IsScoreHost();
    // The host follows the server players and other machines follow their own client players,
    // which is why a client can have records before a score message arrives.
    Tevra_Guid (*pfnPlayer)(u32) = bServer ? s_xScoreHooks.pfnGetServerPlayer : s_xScoreHooks.pfnGetClientPlayer;
    if (pfnPlayer)
    {
        for (u32 u = 0;; ++u)
        {
            const Tevra_Guid uPlayer = pfnPlayer(u);
            if (uPlayer == TEVRA_GUID_UNREGISTERED)
                break;
            // The room check is made here so that a full table skips extra players quietly;
            // AddPlayerScore would report a failure for them on each frame.
            if (!FindPlayerScore(uPlayer) && m_iNumPlayerScores < static_cast<s32>(MAX_SCORES))
                AddPlayerScore(uPlayer);
        }
    }
    // One stale record a frame; the next frames take the others.
    RemoveFirstStale(bServer, false);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Score_System_Base::SendScores
//   Twice a second: the changed records, at least one, longest unsent first. A record unsent for 4 s counts as
//   changed. A player whose GUID does not fit the packet's 8 bits is left out rather than sent as another.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Score_System_Base::SendScores(f32 fFrameTime)
{
    // This runs before the timer test, so on the host stale records go on each frame and not just
    // when a message is due.
    RemoveFirstStale(true, true);
    m_fSendAccumulator += fFrameTime;
    if (m_fSendAccumulator < SEND_SECONDS)
        return;
    // The surplus is dropped, not carried over: with frames of 0.2 s the sum reaches 0.6 on the
    // third frame, the scores are sent, and counting restarts from 0.
    m_fSendAccumulator = 0.0f;
    const f32 fNow = Tevra_Timers::GetGlobalTime();
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
        if (fNow - m_apxScores[i]->m_fLastSentTime > REFRESH_SECONDS)
            m_apxScores[i]->m_bChanged = true;
    // Flags and send times have changed since any earlier send sort, so the noted type is cleared
    // to force a new one.
    m_eSortType = GLYNT_SCORE_SORT_NONE;
    SetSortType(GLYNT_SCORE_SORT_SEND);
    s32 iChanged = 0;
    s32 iSendable = 0;
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
    {
        GLYNT_PlayerScore* pxScore = m_apxScores[i];
        // Pings are refreshed for all records, including those that cannot be sent, because the
        // team averages use them too. They are capped at 1000.
        const u32 uPing = Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetPing(pxScore->m_uPlayerGuid) : 0u;
        pxScore->m_iPing = static_cast<s32>(uPing > 1000u ? 1000u : uPing);
        if (!GLYNT_ScorePacket::CanCarry(pxScore->m_uPlayerGuid))
            continue;
        ++iSendable;
        if (pxScore->m_bChanged)
            ++iChanged;
    }
    if (iSendable == 0)
        return;
    // With nothing changed, the record unsent for longest still goes out. With 2 changed records
    // the message is 4 + 1 + 16 = 21 bytes.
    const s32 iCount = iChanged > 0 ? iChanged : 1;
    const s32 iSize = GetTeamScoresSize() + GetPlayerScoresSize(iCount);
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_Score_System::MSG_SCORE_FRAGMENTS, static_cast<u32>(iSize), 0);
    // No record has been written yet, so the changed flags survive and the records are tried again
    // when the next send is due.
    if (!pxMessage)
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), pxMessage->GetDataSize());
    const s32 iWritten = WriteTeamScores(xWriter) + WritePlayerScores(iCount, xWriter, fNow);
    // The sizes agree only if as many sendable records were found as were counted. A message that
    // fails this check is still owned here and has to be freed.
    if (!TEVRA_VERIFY(!xWriter.Failed() && iWritten == iSize, "Invalid score packet."))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    pxMessage->SetTo(TEVRA_GUID_ALLREMOTECLIENTS);
    pxMessage->SetFrom(TEVRA_GUID_SERVER);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// Rebuilds kills, deaths and average ping from zero each time. Team scores are not derived from
// the players here and keep their value.
void GLYNT_Score_System_Base::UpdateTeamTotals()
{
    if (!GLYNT_Score_System::IsTeamGame())
        return;
    s32 aiMembers[2] = {};
    for (GLYNT_TeamScore& rxTeam : m_axTeams)
    {
        rxTeam.m_iAveragePing = 0;
        rxTeam.m_iKills = 0;
        rxTeam.m_iDeaths = 0;
    }
    for (s32 i = 0; i < m_iNumPlayerScores; ++i)
    {
        const GLYNT_PlayerScore* pxScore = m_apxScores[i];
        const s32 iTeam = TeamOf(pxScore->m_uPlayerGuid);
        if (iTeam != GLYNT_TEAM_MP_ALPHA && iTeam != GLYNT_TEAM_MP_BETA)
            continue;
        // Relies on the two team constants being consecutive: team 4 maps to index 0 and team 5 to
        // index 1.
        GLYNT_TeamScore& rxTeam = m_axTeams[iTeam - GLYNT_TEAM_MP_ALPHA];
        rxTeam.m_iKills += pxScore->m_iKills;
        rxTeam.m_iDeaths += pxScore->m_iDeaths;
        rxTeam.m_iAveragePing += pxScore->m_iPing;
        ++aiMembers[iTeam - GLYNT_TEAM_MP_ALPHA];
    }
    // The ping field held a sum until now: 40 and 80 from two members become 60. A team without
    // members stays at 0 and is not divided.
    for (s32 i = 0; i < 2; ++i)
        if (aiMembers[i] != 0)
            m_axTeams[i].m_iAveragePing /= aiMembers[i];
}

// The two values are written even without teams, as zeros, so that the count byte stays at offset
// 4.
s32 GLYNT_Score_System_Base::WriteTeamScores(Tevra_RecordWriter& rxWriter) const
{
    const bool bTeams = GLYNT_Score_System::IsTeamGame();
    rxWriter.WriteS16(static_cast<s16>(bTeams ? RoundTeamScore(m_axTeams[0].m_fScore) : 0));
    rxWriter.WriteS16(static_cast<s16>(bTeams ? RoundTeamScore(m_axTeams[1].m_fScore) : 0));
    return GetTeamScoresSize();
}

// Expects the table in send order, as it takes the first iCount records that fit the packet.
// Writing a record also clears its changed flag and stamps its send time, so this must run just
// once per message.
s32 GLYNT_Score_System_Base::WritePlayerScores(s32 iCount, Tevra_RecordWriter& rxWriter, f32 fNow)
{
    // The count is written before the records, so the caller must not ask for more than can be
    // sent; the returned size follows what was really written.
    rxWriter.WriteU8(static_cast<u8>(iCount));
    s32 iWritten = 0;
    for (s32 i = 0; i < m_iNumPlayerScores && iWritten < iCount; ++i)
    {
        GLYNT_PlayerScore* pxScore = m_apxScores[i];
        if (!GLYNT_ScorePacket::CanCarry(pxScore->m_uPlayerGuid))
            continue;
        GLYNT_ScorePacket xPacket;
        xPacket.Pack(*pxScore);
        xPacket.Write(rxWriter);
        pxScore->m_bChanged = false;
        pxScore->m_fLastSentTime = fNow;
        ++iWritten;
    }
    return GetPlayerScoresSize(iWritten);
}

s32 GLYNT_Score_System_Base::ReadTeamScores(Tevra_RecordReader& rxReader)
{
    m_axTeams[0].m_fScore = static_cast<f32>(rxReader.ReadU16());
    m_axTeams[1].m_fScore = static_cast<f32>(rxReader.ReadU16());
    return GetTeamScoresSize();
}

s32 GLYNT_Score_System_Base::ReadPlayerScores(Tevra_RecordReader& rxReader)
{
    const s32 iCount = static_cast<s8>(rxReader.ReadU8());
    for (s32 i = 0; i < iCount; ++i)
    {
        GLYNT_ScorePacket xPacket;
        xPacket.Read(rxReader);
        // Stops before a partly read packet can be copied into a record.
        if (rxReader.Failed())
            break;
        // A client's records come from its own player list: a packet for a player it does not know is skipped.
        if (GLYNT_PlayerScore* pxScore = FindPlayerScore(xPacket.GetPlayerGuid()))
            xPacket.Unpack(*pxScore);
    }
    return GetPlayerScoresSize(iCount < 0 ? 0 : iCount);
}

// ---------------------------------------------------------------------------------------------------------------
// The static front
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Score_System::SetHooks(const GLYNT_ScoreHooks& xHooks)
{
    s_xScoreHooks = xHooks;
}

const GLYNT_ScoreHooks& GLYNT_Score_System::GetHooks()
{
    return s_xScoreHooks;
}

// A second call without Shutdown in between is reported and leaves the existing table and its
// scores alone.
void GLYNT_Score_System::Initialise()
{
    if (!TEVRA_VERIFY(!s_pxScoringSystem, "Scoring system not shutdown."))
        return;
    s_pxScoringSystem = new GLYNT_Score_System_Base();
    s_pxScoringSystem->Reset();
}

bool GLYNT_Score_System::IsInitialised()
{
    return s_pxScoringSystem != nullptr;
}

// May be called without a table, since deleting null does nothing. Clearing the pointer lets
// Initialise run again and makes the queries below answer their neutral values.
void GLYNT_Score_System::Shutdown()
{
    delete s_pxScoringSystem;
    s_pxScoringSystem = nullptr;
}

bool GLYNT_Score_System::ShouldUseScoringSystem()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules != 0;
}

// Read from the current rules at each call rather than stored, so a change of rules alters how the
// table answers at once.
bool GLYNT_Score_System::IsTeamGame()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules().m_bTeamGame != 0;
}

GLYNT_Score_System_Base* GLYNT_Score_System::Get()
{
    return s_pxScoringSystem;
}

namespace
{
// A missing table is reported only under multiplayer rules; in other games the result is a quiet
// false. Either way, callers go on only when a table exists.
bool CheckInitialised()
{
    return TEVRA_VERIFY(s_pxScoringSystem || !GLYNT_Score_System::ShouldUseScoringSystem(),
                        "Scoring system not initialised.") &&
           s_pxScoringSystem;
}
} // namespace

GLYNT_PlayerScore* GLYNT_Score_System::AddPlayerScore(Tevra_Guid uGuid)
{
    return CheckInitialised() ? s_pxScoringSystem->AddPlayerScore(uGuid) : nullptr;
}

void GLYNT_Score_System::Update()
{
    if (CheckInitialised())
        s_pxScoringSystem->Update(Tevra_Timers::GetFrameTime());
}

void GLYNT_Score_System::Reset()
{
    if (!s_pxScoringSystem)
        Initialise();
    if (s_pxScoringSystem)
        s_pxScoringSystem->Reset();
}

void GLYNT_Score_System::MarkAllChanged()
{
    if (CheckInitialised())
        s_pxScoringSystem->MarkAllChanged();
}

void GLYNT_Score_System::SetSortType(s32 eType)
{
    if (CheckInitialised())
        s_pxScoringSystem->SetSortType(eType);
}

// Without a table the message counts as handled, so true does not prove that scores were read.
bool GLYNT_Score_System::HandleMessage(const Tevra_Message& rxMessage)
{
    if (!s_pxScoringSystem)
        return true;
    return s_pxScoringSystem->HandleMessage(rxMessage);
}

// Looks the player up first because the table's own removal reports an unknown GUID as a failure.
void GLYNT_Score_System::RemovePlayerScore(Tevra_Guid uGuid)
{
    if (s_pxScoringSystem && s_pxScoringSystem->FindPlayerScore(uGuid))
        s_pxScoringSystem->RemovePlayerScore(uGuid);
}

GLYNT_PlayerScore* GLYNT_Score_System::FindPlayerScore(Tevra_Guid uGuid)
{
    return s_pxScoringSystem ? s_pxScoringSystem->FindPlayerScore(uGuid) : nullptr;
}

GLYNT_PlayerScore* GLYNT_Score_System::GetPlayerScoreByIndex(s32 iIndex)
{
    return s_pxScoringSystem ? s_pxScoringSystem->GetPlayerScoreByIndex(iIndex) : nullptr;
}

GLYNT_PlayerScore* GLYNT_Score_System::GetPlayerScoreOfTeam(s32 iTeam, s32 iNth)
{
    return s_pxScoringSystem ? s_pxScoringSystem->GetPlayerScoreOfTeam(iTeam, iNth) : nullptr;
}

GLYNT_PlayerScore* GLYNT_Score_System::GetNextPlayerScore(const GLYNT_PlayerScore* pxScore)
{
    return s_pxScoringSystem ? s_pxScoringSystem->GetNextPlayerScore(pxScore) : nullptr;
}

s32 GLYNT_Score_System::GetNumPlayerScores()
{
    return s_pxScoringSystem ? s_pxScoringSystem->GetNumPlayerScores() : 0;
}

s32 GLYNT_Score_System::GetPlayerRank(Tevra_Guid uGuid)
{
    return s_pxScoringSystem ? s_pxScoringSystem->GetPlayerRank(uGuid) : 0;
}

s32 GLYNT_Score_System::GetLeaders(Tevra_Guid* puGuids)
{
    return s_pxScoringSystem ? s_pxScoringSystem->GetLeaders(puGuids) : 0;
}

GLYNT_TeamScore* GLYNT_Score_System::GetTeamScore(s32 iTeam)
{
    return s_pxScoringSystem ? s_pxScoringSystem->GetTeamScore(iTeam) : nullptr;
}

GLYNT_TeamScore* GLYNT_Score_System::GetTeamScoreForPlayer(Tevra_Guid uGuid)
{
    return s_pxScoringSystem ? s_pxScoringSystem->GetTeamScoreForPlayer(uGuid) : nullptr;
}

// Without a table the answer is 0, not the NO_TOP_SCORE that a table with no other players
// returns.
f32 GLYNT_Score_System::GetTopScore(Tevra_Guid uExcludedGuid)
{
    return s_pxScoringSystem ? s_pxScoringSystem->GetTopScore(uExcludedGuid) : 0.0f;
}

Tevra_Guid GLYNT_Score_System::GetWinnerGuid()
{
    return s_pxScoringSystem ? s_pxScoringSystem->GetWinnerGuid() : TEVRA_GUID_UNREGISTERED;
}
