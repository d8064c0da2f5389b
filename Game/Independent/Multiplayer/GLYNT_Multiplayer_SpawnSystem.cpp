/*
 * Decides where a multiplayer player enters the level and whether his team may enter yet. Start
 * copies the level's start positions that suit the game mode into a table, and each request then
 * scores that table afresh against the players in play and recent danger marks. GetSpawnPosition
 * leads the way: direct requests are answered at once, the others must first pass the
 * reinforcement wave, then try a numbered zone, and fall back on the scored choice. Players,
 * zones, collision and drawing come through hooks, so these must be set before any of it gives
 * useful answers. All state is static and shared by the whole program.
 */
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"

#include <cmath>

namespace
{
constexpr f32 EYE_HEIGHT = 1.25f;          // the threat is measured to the point this far above a start point
constexpr f32 CLOSE_THREAT_RANGE = 25.0f;
constexpr f32 FAR_THREAT_RANGE = 65.0f;
// One over the 40 metres between the two ranges, so the threat falls from 1 at 25 metres to 0 at
// 65. Change it together with the ranges or the threat will jump at the edge.
constexpr f32 FAR_THREAT_FALLOFF = 0.025f;
constexpr f32 FRIEND_NEAR = 5.0f;
constexpr f32 FRIEND_FAR = 30.0f;
// One over the 25 metres between near and far, so a friend's worth reaches 0 just at FRIEND_FAR.
constexpr f32 FRIEND_FALLOFF = 0.04f;
constexpr f32 FRIEND_WEIGHT = 1.0f;        // the tuning values 10, held to 0..1 where they are used
// In the second pass of the choice, a position must be less dangerous by more than this to win on
// danger alone.
constexpr f32 SECOND_PASS_MARGIN = 0.2f;
constexpr f32 WAVE_JOIN_BEFORE = 1.0f;     // a team may spawn this long before its wave ...
constexpr f32 WAVE_JOIN_AFTER = 2.0f;      // ... and this long after it
constexpr f32 MIN_WAVE_INTERVAL = 0.1f;
constexpr f32 OVERLAY_HEIGHT = 2.0f;
constexpr f32 OVERLAY_NEAR = 2.0f;
constexpr f32 OVERLAY_FAR = 50.0f;
constexpr f32 OVERLAY_MIN_DEPTH = 0.1f;
constexpr u32 COLOUR_WHITE = 0xFFFFFFFFu;
constexpr u32 COLOUR_YELLOW = 0xFFFFFF00u;
constexpr u32 COLOUR_BLUE = 0xFF0000FFu;
constexpr u32 COLOUR_RED = 0xFFFF0000u;

// The state of one running game. Of axPositions only the first iNumberOfPositions entries mean
// anything; those behind them may be left over from an earlier game.
struct SpawnSystemState
{
    GLYNT_SpawnPosition axPositions[GLYNT_Multiplayer_SpawnSystem::MAX_POSITIONS];
    s32 iNumberOfPositions = 0;
    bool bActive = false;
    // The clock time from which the waves are counted; the first wave comes one interval after it.
    f32 fReinforcementStart = GLYNT_Multiplayer_SpawnSystem::REINFORCEMENT_START;
    bool bRenderSpawnPoints = false;
    GLYNT_Multiplayer_SpawnSystem::Hooks xHooks;
    // The blocked points already reported in this level: each is reported once, however often it is tried.
    Tevra_Vector_3 axReported[GLYNT_Multiplayer_SpawnSystem::MAX_POSITIONS];
    u32 uReported = 0;
};

SpawnSystemState s_xState;

// The start positions the choices begin at, when the program is told (see SetFirstStarts).
s32 s_aiFirstStarts[GLYNT_Multiplayer_SpawnSystem::MAX_FIRST_STARTS];
// Start and Reset leave this list alone, so it holds from game to game until SetFirstStarts
// replaces it.
u32 s_uFirstStarts = 0;
// Who was last placed at each listed start, and when: a player placed there a moment ago may not stand in the
// world yet (two joining in one frame, or his body placed on the next), so the start is not free for another.
struct GivenStart
{
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    f32 fTime = 0.0f;
};
// Runs parallel to s_aiFirstStarts: entry u belongs to the start listed at u.
GivenStart s_axGiven[GLYNT_Multiplayer_SpawnSystem::MAX_FIRST_STARTS];

void ForgetGivenStarts()
{
    for (GivenStart& rxGiven : s_axGiven)
        rxGiven = GivenStart();
}

GLYNT_Core_Data_GameRules& Rules()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules();
}

f32 Clamp01(f32 fValue)
{
    return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
}

// Without the hook every point counts as free, so no start is ever blocked by collision.
bool CanStandAt(const Tevra_Vector_3& xPoint)
{
    return !s_xState.xHooks.pfnCanStandAt || s_xState.xHooks.pfnCanStandAt(xPoint);
}

bool FindPlayer(Tevra_Guid uGuid, GLYNT_Multiplayer_SpawnSystem::Player& rxPlayer)
{
    return s_xState.xHooks.pfnFindPlayer && s_xState.xHooks.pfnFindPlayer(uGuid, rxPlayer);
}

// Carries a capturing lambda through a plain function pointer by passing its address as the user
// pointer. The visitor lives only as long as this call, so the hook must not keep the pointer.
// Pass a temporary: with a named lambda F would be a reference type and F* would not compile.
template <class F> void ForEachPlayer(F&& xVisit)
{
    if (!s_xState.xHooks.pfnForEachPlayer)
        return;
    s_xState.xHooks.pfnForEachPlayer(
        [](const GLYNT_Multiplayer_SpawnSystem::Player& xPlayer, void* pUser) { (*static_cast<F*>(pUser))(xPlayer); },
        &xVisit);
}

// False also ends the walks over the zones, which count the index up from 0 until this refuses it.
// The hook must therefore refuse an index past the last zone, or those loops would not stop.
bool GetZone(u32 uKind, u32 uIndex, GLYNT_Multiplayer_SpawnSystem::Zone& rxZone)
{
    return s_xState.xHooks.pfnGetZone && s_xState.xHooks.pfnGetZone(uKind, uIndex, rxZone);
}

// Takes an index into the level's own list, not into the spawn table. The -1 that the choices use
// for "none" is refused here, so callers may pass it on unchecked.
bool GetStartPosition(s32 iIndex, Tevra_StartPosition& rxPosition)
{
    return iIndex >= 0 && static_cast<u32>(iIndex) < Tevra_StartPositions::GetNumberOfStartPositions() &&
           Tevra_StartPositions::GetStartPosition(static_cast<u32>(iIndex), rxPosition);
}

f32 Distance(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    return (xA - xB).Magnitude();
}

// A blocked point is an ordinary event in a level (a box pushed onto it, a start placed too low): one log line for
// each point, the first time it is met. Past the table's size nothing more is reported.
bool TakeFirstReport(const Tevra_Vector_3& xPoint)
{
    for (u32 u = 0; u < s_xState.uReported; ++u)
    {
        const Tevra_Vector_3& rxSeen = s_xState.axReported[u];
        // Exact comparison is enough, because the caller passes the point as it was before any
        // raising, and a stored start gives the same numbers each time.
        if (rxSeen.x == xPoint.x && rxSeen.y == xPoint.y && rxSeen.z == xPoint.z)
            return false;
    }
    if (s_xState.uReported >= GLYNT_Multiplayer_SpawnSystem::MAX_POSITIONS)
        return false;
    s_xState.axReported[s_xState.uReported++] = xPoint;
    return true;
}

// A uniform index below the count from the engine's stream.
u32 RandomIndex(u32 uCount)
{
    // The count must not be 0, as the remainder would divide by it; both ways here check for an
    // empty list first.
    return (Tevra_Random::Next() >> 1) % uCount;
}

// Whether another player was placed at the listed start within the hold time.
bool GivenToAnother(u32 uListed, Tevra_Guid uPlayer)
{
    const GivenStart& rxGiven = s_axGiven[uListed];
    const f32 fSince = GLYNT_Multiplayer_SpawnSystem::GetClock() - rxGiven.fTime;
    // A player is not held off by his own earlier placement. A negative time means the clock has
    // started again since the note was made, and such a note holds nothing.
    return rxGiven.uPlayer != TEVRA_GUID_UNREGISTERED && rxGiven.uPlayer != uPlayer && fSince >= 0.0f &&
           fSince < GLYNT_Multiplayer_SpawnSystem::GIVEN_HOLD_SECONDS;
}

// Notes the player placed at a start, when it is a listed one.
void NoteGiven(s32 iStart, Tevra_Guid uPlayer)
{
    // The loop runs on after a match, so a start that is listed twice is held at both places.
    for (u32 u = 0; u < s_uFirstStarts; ++u)
        if (s_aiFirstStarts[u] == iStart)
            s_axGiven[u] = {uPlayer, GLYNT_Multiplayer_SpawnSystem::GetClock()};
}

// The first listed start position a standing player fits on (raised as a spawn would be) and no other player was
// just placed at; -1 with none (or no list).
s32 FirstFreeStart(Tevra_Guid uPlayer)
{
    for (u32 u = 0; u < s_uFirstStarts; ++u)
    {
        Tevra_StartPosition xStart;
        // The raise works on the local copy, so only the index leaves this function and the caller
        // has to raise the point again for itself. A held start is passed over before any
        // collision test is made.
        if (GetStartPosition(s_aiFirstStarts[u], xStart) && !GivenToAnother(u, uPlayer) &&
            GLYNT_Multiplayer_SpawnSystem::RaiseBlockedPoint(xStart.m_xPosition))
            return s_aiFirstStarts[u];
    }
    return -1;
}

// A random level start position, or the first free listed one.
s32 RandomStartPosition(u32 uCount, Tevra_Guid uPlayer)
{
    const s32 iFirst = FirstFreeStart(uPlayer);
    return iFirst >= 0 ? iFirst : static_cast<s32>(RandomIndex(uCount));
}

// Where a walk over the spawn entries begins: at random, or at the entry of the first free listed start position.
u32 WalkStart(u32 uCount, Tevra_Guid uPlayer)
{
    const s32 iFirst = FirstFreeStart(uPlayer);
    // The listed start may be missing from the table, for instance when its mask excludes the game
    // mode; the walk then begins at random.
    for (u32 u = 0; iFirst >= 0 && u < uCount; ++u)
        if (s_xState.axPositions[u].m_iStartPosition == iFirst)
            return u;
    return RandomIndex(uCount);
}

// A danger mark older than the hold time near the player is cleared (he has been there since); a younger one
// stays.
void ClearStaleDanger(GLYNT_SpawnPosition& rxEntry, const GLYNT_Multiplayer_SpawnSystem::Player& xPlayer)
{
    const f32 fNow = GLYNT_Multiplayer_SpawnSystem::GetClock();
    if (rxEntry.m_fDangerTime != 0.0f && fNow - rxEntry.m_fDangerTime < GLYNT_Multiplayer_SpawnSystem::DANGER_HOLD_SECONDS)
    {
        rxEntry.m_fVisitTime = 0.0f;
        return;
    }
    Tevra_StartPosition xStart;
    // The distance is taken from the place in the player record, which was read before he is
    // placed, not from the start he is about to get.
    if (GetStartPosition(rxEntry.m_iStartPosition, xStart) &&
        Distance(xPlayer.m_xPosition, xStart.m_xPosition) <= GLYNT_Multiplayer_SpawnSystem::MARK_RADIUS)
    {
        rxEntry.m_fVisitTime = fNow;
        rxEntry.m_fDangerTime = 0.0f;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_SpawnPosition::Score
//   A danger time of 0 means the position was never marked: it carries no mark's weight (the clock itself may be
//   below the fade time early in a game).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_SpawnPosition::Score(s32 iTeam)
{
    // The scores are cleared before the blocked test, so a blocked entry ends with danger 0 just
    // like a safe one. Callers must look at m_bBlocked before they trust a score.
    m_fDangerScore = 0.0f;
    m_fFriendScore = 0.0f;
    m_fTotalScore = 0.0f;
    Tevra_StartPosition xStart;
    // The mask is read only when the start was found; an index the level does not have counts as
    // blocked.
    m_bBlocked = !GetStartPosition(m_iStartPosition, xStart) ||
                 !GLYNT_Multiplayer_SpawnSystem::IsPositionAllowed(xStart.m_uValue, iTeam);
    if (!m_bBlocked)
    {
        // Only a copy is raised. The distances below are measured to the start as it stands in the
        // level.
        Tevra_Vector_3 xRaised = xStart.m_xPosition;
        m_bBlocked = !GLYNT_Multiplayer_SpawnSystem::RaiseBlockedPoint(xRaised);
    }
    if (m_bBlocked)
        return;

    f32 fThreats = 0.0f;
    f32 fFriends = 0.0f;
    const bool bTeamGame = Rules().m_bTeamGame != 0;
    ForEachPlayer([&](const GLYNT_Multiplayer_SpawnSystem::Player& xPlayer) {
        if (!xPlayer.m_bInPlay)
            return;
        // A hostile player adds only threat and is never counted among the friends. Threats add
        // up, so two distant enemies can outweigh a nearer one.
        if (GLYNT_IsHostileTeam(iTeam, xPlayer.m_iTeam))
        {
            fThreats += GLYNT_Multiplayer_SpawnSystem::GetThreat(xPlayer.m_xPosition, xStart.m_xPosition);
            return;
        }
        // A friend counts 1 up to 5 metres and fades to 0 at 30: at 15 metres he counts 1 - 10 *
        // 0.04 = 0.6.
        const f32 fDistance = Distance(xPlayer.m_xPosition, xStart.m_xPosition);
        if (fDistance <= FRIEND_NEAR)
            fFriends += 1.0f;
        else if (fDistance <= FRIEND_FAR)
            fFriends += 1.0f - (fDistance - FRIEND_NEAR) * FRIEND_FALLOFF;
    });
    // 0 right after a danger mark, rising to 1 as the mark fades out. The clamp also holds it at 0
    // if the clock is behind the mark.
    const f32 fMark =
        m_fDangerTime == 0.0f
            ? 1.0f
            : Clamp01((GLYNT_Multiplayer_SpawnSystem::GetClock() - m_fDangerTime) /
                      GLYNT_Multiplayer_SpawnSystem::DANGER_FADE_SECONDS);
    // A mark adds danger of its own and up to doubles the threats. With threats of 0.5, a fresh
    // mark gives 1 + 2 * 0.5 = 2, a half-faded one 0.5 + 1.5 * 0.5 = 1.25, and no mark just 0.5.
    m_fDangerScore = (1.0f - fMark) + (2.0f - fMark) * fThreats;
    // With the weight at 1 this is simply the sum of the friends. Outside team games it stays 0,
    // so the first position in walking order wins among the safe ones.
    if (bTeamGame)
        m_fFriendScore = (1.0f - FRIEND_WEIGHT) + (2.0f - FRIEND_WEIGHT) * fFriends;
    m_fTotalScore = m_fDangerScore + m_fFriendScore;
}

// ---------------------------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Multiplayer_SpawnSystem::SetHooks(const Hooks& xHooks)
{
    // Copied whole. Any function pointer may be null, as each call in this code tests it first.
    s_xState.xHooks = xHooks;
}

const GLYNT_Multiplayer_SpawnSystem::Hooks& GLYNT_Multiplayer_SpawnSystem::GetHooks()
{
    return s_xState.xHooks;
}

void GLYNT_Multiplayer_SpawnSystem::Reset()
{
    // The hooks, the list of first starts and the overlay switch are kept. Once inactive, a team
    // that spawns in waves is refused until Start runs again.
    ForgetGivenStarts();
    s_xState.uReported = 0;
    s_xState.bActive = false;
    s_xState.iNumberOfPositions = 0;
    s_xState.fReinforcementStart = REINFORCEMENT_START;
}

void GLYNT_Multiplayer_SpawnSystem::Start()
{
    // The places given in another game say nothing of this one (its clock starts again).
    ForgetGivenStarts();
    s_xState.uReported = 0;
    s_xState.iNumberOfPositions = 0;
    s_xState.bActive = true;
    s_xState.fReinforcementStart = REINFORCEMENT_START;
    const bool bMultiplayerRules = Rules().m_bMultiplayerRules != 0;
    const s32 eGameType = GLYNT_Core_Data::Get().GetGameType();
    const u32 uCount = Tevra_StartPositions::GetNumberOfStartPositions();
    // Starts beyond the table's size are left out of the scored choice, though the random-start
    // requests still reach them because they draw from the level's full list.
    for (u32 u = 0; u < uCount && s_xState.iNumberOfPositions < static_cast<s32>(MAX_POSITIONS); ++u)
    {
        Tevra_StartPosition xStart;
        Tevra_StartPositions::GetStartPosition(u, xStart);
        // A mask of 0 suits every mode. Only the mode is filtered here, since it holds for the
        // whole game; the team is tested in Score, because it differs from one request to the
        // next.
        if (xStart.m_uValue != 0 && bMultiplayerRules && !GLYNT_Mission_Table::MaskHasGameMode(xStart.m_uValue, eGameType))
            continue;
        GLYNT_SpawnPosition& rxEntry = s_xState.axPositions[s_xState.iNumberOfPositions++];
        rxEntry = GLYNT_SpawnPosition();
        // The level index is kept because skipped starts shift the table: if start 1 of 0, 1 and 2
        // is left out, entry 1 stands for start 2.
        rxEntry.m_iStartPosition = static_cast<s32>(u);
    }
}

void GLYNT_Multiplayer_SpawnSystem::SetFirstStarts(const s32* piStarts, u32 uCount)
{
    // A null pointer or a count of 0 clears the list, and starts past MAX_FIRST_STARTS are
    // dropped.
    s_uFirstStarts = 0;
    for (u32 u = 0; piStarts && u < uCount && u < MAX_FIRST_STARTS; ++u)
        s_aiFirstStarts[s_uFirstStarts++] = piStarts[u];
    // The holds are kept by place in the list, so under a new list they would belong to the wrong
    // starts.
    ForgetGivenStarts();
}

bool GLYNT_Multiplayer_SpawnSystem::IsActive()
{
    return s_xState.bActive;
}

u32 GLYNT_Multiplayer_SpawnSystem::GetNumberOfPositions()
{
    return static_cast<u32>(s_xState.iNumberOfPositions);
}

GLYNT_SpawnPosition* GLYNT_Multiplayer_SpawnSystem::GetPosition(u32 uIndex)
{
    return uIndex < GetNumberOfPositions() ? &s_xState.axPositions[uIndex] : nullptr;
}

GLYNT_SpawnPosition* GLYNT_Multiplayer_SpawnSystem::GetAvailablePosition(s32 iIndex)
{
    const s32 iCount = s_xState.iNumberOfPositions;
    if (iCount == 0)
        return nullptr;
    // Wraps by one round only, which serves stepping past either end: with 8 entries, -1 gives 7
    // and 8 gives 0, but 17 becomes 9 and fails the check below.
    if (iIndex < 0)
        iIndex += iCount;
    else if (iIndex >= iCount)
        iIndex -= iCount;
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < iCount, "Invalid start position index."))
        return nullptr;
    return &s_xState.axPositions[iIndex];
}

f32 GLYNT_Multiplayer_SpawnSystem::GetClock()
{
    return s_xState.xHooks.pfnGetClock ? s_xState.xHooks.pfnGetClock() : GLYNT_GameContext::GetClockElapsed();
}

// ---------------------------------------------------------------------------------------------------------------
// Checks and measures
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_SpawnSystem::IsPositionAllowed(u32 uMask, s32 iTeam)
{
    // A start without a mask, or a game without multiplayer rules, is open to every team;
    // otherwise both team and mode must match.
    if (uMask == 0 || !Rules().m_bMultiplayerRules)
        return true;
    return GLYNT_Mission_Table::MaskHasTeam(uMask, iTeam) &&
           GLYNT_Mission_Table::MaskHasGameMode(uMask, GLYNT_Core_Data::Get().GetGameType());
}

bool GLYNT_Multiplayer_SpawnSystem::RaiseBlockedPoint(Tevra_Vector_3& rxPoint)
{
    // Smaller y is higher, so lifting subtracts. The point is tried on the ground first and then
    // at each step up to RAISE_STEPS. On failure rxPoint stays at the highest point tried, which
    // the always-served random request relies on.
    const Tevra_Vector_3 xGround = rxPoint;
    for (u32 uStep = 0; uStep <= RAISE_STEPS; ++uStep)
    {
        // Each lift is worked out from the ground rather than added to the last one, so rounding
        // errors do not build up.
        const f32 fLift = static_cast<f32>(uStep) * RAISE_STEP;
        rxPoint = Tevra_Vector_3(xGround.x, xGround.y - fLift, xGround.z);
        if (!CanStandAt(rxPoint))
            continue;
        // The small margin keeps rounding from hiding a lift that just reaches the limit. The lift
        // is tested first so that minor raises take no place in the table of reported points.
        if (fLift >= RAISE_REPORT_LIFT - 0.001f && TakeFirstReport(xGround))
            Tevra_PlatformLogfile::DebugPrintf("SPAWNING : spawn point (%4.2f, %4.2f) blocked. raised by %.2f meters\n",
                                               static_cast<double>(xGround.x), static_cast<double>(xGround.z),
                                               static_cast<double>(fLift));
        return true;
    }
    if (TakeFirstReport(xGround))
        Tevra_PlatformLogfile::DebugPrintf("SPAWNING : spawn point (%4.2f, %4.2f) blocked after %.2f meters: another "
                                           "point is chosen. Think of raising the spawn point off the ground in "
                                           "tools.\n",
                                           static_cast<double>(xGround.x), static_cast<double>(xGround.z),
                                           static_cast<double>(RAISE_STEP * static_cast<f32>(RAISE_STEPS)));
    return false;
}

f32 GLYNT_Multiplayer_SpawnSystem::GetThreat(const Tevra_Vector_3& xEnemy, const Tevra_Vector_3& xStart)
{
    const f32 fDistance = Distance(xEnemy, Tevra_Vector_3(xStart.x, xStart.y - EYE_HEIGHT, xStart.z));
    // Close by, the threat grows by 1 for each metre: 1 at 25 metres, 16 at 10, 26 at 0. Further
    // out it stays below 1, for example 1 - 20 * 0.025 = 0.5 at 45 metres, so one close enemy
    // outweighs several far ones.
    if (fDistance <= CLOSE_THREAT_RANGE)
        return 1.0f + (CLOSE_THREAT_RANGE - fDistance);
    if (fDistance <= FAR_THREAT_RANGE)
        return 1.0f - (fDistance - CLOSE_THREAT_RANGE) * FAR_THREAT_FALLOFF;
    return 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// The choice
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_Multiplayer_SpawnSystem::ChooseSpawnPosition(const Player& xPlayer)
{
    const u32 uCount = GetNumberOfPositions();
    if (uCount == 0)
        return -1;
    // Players move, marks fade and the last scoring may have been for another team, so nothing is
    // reused from an earlier request.
    for (u32 u = 0; u < uCount; ++u)
        s_xState.axPositions[u].Score(xPlayer.m_iTeam);

    // A run that lists its starts means them: the first free listed one his team may use is his, whoever stands
    // near it (otherwise an enemy in sight of it would send him elsewhere, and the run would not repeat).
    const s32 iListed = FirstFreeStart(xPlayer.m_uGuid);
    for (u32 u = 0; iListed >= 0 && u < uCount; ++u)
    {
        const GLYNT_SpawnPosition& rxEntry = s_xState.axPositions[u];
        if (rxEntry.m_iStartPosition == iListed && !rxEntry.m_bBlocked)
            return iListed;
    }

    // First the safe positions, the one nearest the most friends; the first in walking order wins ties.
    const GLYNT_SpawnPosition* pxKept = nullptr;
    u32 uStart = WalkStart(uCount, xPlayer.m_uGuid);
    for (u32 u = 0; u < uCount; ++u)
    {
        const GLYNT_SpawnPosition& rxEntry = s_xState.axPositions[(uStart + u) % uCount];
        // Safe means a danger of exactly 0: no mark that is still fading and no enemy within
        // threat range.
        if (rxEntry.m_bBlocked || rxEntry.m_fDangerScore > 0.0f)
            continue;
        // The strict comparison keeps the earlier entry on a tie, which lets the random beginning
        // of the walk spread players over equal positions.
        if (!pxKept || rxEntry.m_fFriendScore > pxKept->m_fFriendScore)
            pxKept = &rxEntry;
    }
    if (pxKept)
        return pxKept->m_iStartPosition;

    // Then the least dangerous.
    uStart = WalkStart(uCount, xPlayer.m_uGuid);
    // Reached only when each open position carries some danger. Without a listed start the walk
    // begins at a newly drawn entry.
    for (u32 u = 0; u < uCount; ++u)
    {
        const GLYNT_SpawnPosition& rxEntry = s_xState.axPositions[(uStart + u) % uCount];
        if (rxEntry.m_bBlocked)
            continue;
        // The margin keeps small differences from deciding on danger alone: against a kept danger
        // of 1.0, a position at 0.7 replaces it outright, while one at 0.9 does not.
        if (!pxKept || pxKept->m_fDangerScore - rxEntry.m_fDangerScore > SECOND_PASS_MARGIN ||
            (pxKept->m_fDangerScore > rxEntry.m_fDangerScore && pxKept->m_fFriendScore > rxEntry.m_fFriendScore))
            pxKept = &rxEntry;
    }
    // -1 here means that every position is blocked.
    return pxKept ? pxKept->m_iStartPosition : -1;
}

s32 GLYNT_Multiplayer_SpawnSystem::PlaceAtChosen(s32 iStartPosition, const Player& xPlayer,
                                                 Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation)
{
    // Old marks are cleared before the start is looked up, so this happens even when the placement
    // then fails.
    for (u32 u = 0; u < GetNumberOfPositions(); ++u)
        ClearStaleDanger(s_xState.axPositions[u], xPlayer);
    Tevra_StartPosition xStart;
    if (!GetStartPosition(iStartPosition, xStart))
        return SPAWN_NO_POSITION;
    rxPosition = xStart.m_xPosition;
    rxOrientation = xStart.m_xOrientation;
    // The choice raised only a copy, so the raise is repeated to get the real height. On failure
    // the outputs have already been written, and the caller must go by the result.
    if (!RaiseBlockedPoint(rxPosition))
        return SPAWN_NO_POSITION;
    // Noted only once the point is known to fit, so a failed placement holds no start against
    // others.
    NoteGiven(iStartPosition, xPlayer.m_uGuid);
    return SPAWN_OK;
}

s32 GLYNT_Multiplayer_SpawnSystem::ScoredChoice(const Player& xPlayer, Tevra_Vector_3& rxPosition,
                                                Tevra_Matrix& rxOrientation)
{
    const s32 iChosen = ChooseSpawnPosition(xPlayer);
    if (iChosen < 0)
        return SPAWN_NO_POSITION;
    return PlaceAtChosen(iChosen, xPlayer, rxPosition, rxOrientation);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Multiplayer_SpawnSystem::SpawnAtZone
//   Hills: the first hill with the number decides. Spawn zones: one that is inactive or not the team's passes the
//   request on to the next zone with the number. rbFound says a zone decided.
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_Multiplayer_SpawnSystem::SpawnAtZone(u32 uKind, s32 iNumber, const Player& xPlayer,
                                               Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation, bool& rbFound)
{
    rbFound = false;
    Zone xZone;
    for (u32 u = 0; GetZone(uKind, u, xZone); ++u)
    {
        if (xZone.m_iNumber != iNumber)
            continue;
        if (uKind == ZONE_HILL)
        {
            rbFound = true;
            // An inactive hill or another team's hill is a final answer: rbFound is already true,
            // so the caller refuses the request instead of choosing some other position.
            if (!xZone.m_bActive)
                return SPAWN_NO_ZONE;
            if (xZone.m_iTeam != xPlayer.m_iTeam)
                return SPAWN_NOT_YOUR_ZONE;
        }
        else if (!xZone.m_bActive || xZone.m_iTeam != xPlayer.m_iTeam || xZone.m_bContested)
        {
            // A contested zone is passed over as well. If no zone with the number is left, rbFound
            // stays false and the caller falls back on the scored choice.
            continue;
        }
        rbFound = true;
        const Hooks& rxHooks = s_xState.xHooks;
        // The zone has decided even when no point is found in it, or no hook is there to look for
        // one; that failure is not made good by a scored position.
        return rxHooks.pfnZoneSpawnPosition && rxHooks.pfnZoneSpawnPosition(uKind, xZone, rxPosition, rxOrientation)
                   ? SPAWN_OK
                   : SPAWN_NO_POSITION;
    }
    return SPAWN_NO_POSITION;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Multiplayer_SpawnSystem::GetSpawnPosition
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_Multiplayer_SpawnSystem::GetSpawnPosition(s32 iType, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                                                    Tevra_Guid uPlayer)
{
    Player xPlayer;
    // An unknown player gets nothing, even when the request brings its own position.
    if (!FindPlayer(uPlayer, xPlayer))
        return SPAWN_NO_POSITION;

    // The cases below all return from inside the switch, before the wave test, so these requests
    // are served at any time.
    switch (iType)
    {
    case REQUEST_RANDOM_START:
    case REQUEST_ANY_RANDOM_START:
    case REQUEST_PLACE_AT_START:
    {
        const u32 uCount = Tevra_StartPositions::GetNumberOfStartPositions();
        if (!TEVRA_VERIFY(uCount > 0, "no start positions."))
            return SPAWN_NO_POSITION;
        // The drawn start first; when no standing player fits there, the next ones in turn.
        const u32 uFirst = static_cast<u32>(RandomStartPosition(uCount, uPlayer));
        // Goes once round the level's list: with 5 starts and a draw of 3 the order is 3, 4, 0, 1,
        // 2. Team masks and danger play no part here.
        for (u32 u = 0; u < uCount; ++u)
        {
            Tevra_StartPosition xStart;
            const s32 iStart = static_cast<s32>((uFirst + u) % uCount);
            if (!GetStartPosition(iStart, xStart))
                continue;
            rxPosition = xStart.m_xPosition;
            rxOrientation = xStart.m_xOrientation;
            if (RaiseBlockedPoint(rxPosition))
            {
                NoteGiven(iStart, uPlayer);
                return SPAWN_OK;
            }
        }
        if (iType != REQUEST_ANY_RANDOM_START)
            return SPAWN_NO_POSITION;
        // Served even so: at the drawn start, raised as far as it goes.
        Tevra_StartPosition xStart;
        GetStartPosition(static_cast<s32>(uFirst), xStart);
        rxPosition = xStart.m_xPosition;
        rxOrientation = xStart.m_xOrientation;
        // This fails again, as it did in the loop, and the result is ignored on purpose: the call
        // is made for the height it leaves in rxPosition.
        RaiseBlockedPoint(rxPosition);
        return SPAWN_OK;
    }
    case REQUEST_GIVEN_POSITION:
        // rxPosition is input as well as output here, and the orientation stays as the caller gave
        // it.
        return RaiseBlockedPoint(rxPosition) ? SPAWN_OK : SPAWN_NO_POSITION;
    case REQUEST_COOP_FIRST_START:
    case REQUEST_COOP_SECOND_START:
    {
        Tevra_StartPosition xStart;
        // The distance from the first of these request values is the level index, so the first
        // takes start 0 and the values must stay in sequence.
        if (!GetStartPosition(iType - REQUEST_COOP_FIRST_START, xStart))
            return SPAWN_NO_POSITION;
        rxPosition = xStart.m_xPosition;
        rxOrientation = xStart.m_xOrientation;
        return RaiseBlockedPoint(rxPosition) ? SPAWN_OK : SPAWN_NO_POSITION;
    }
    default:
        break;
    }

    // From here on the waves apply, both to zones and to the scored choice.
    if (!CanSpawnNow(xPlayer.m_iTeam))
        return SPAWN_NOT_NOW;
    // Relies on the hill requests coming before the spawn zone requests: whatever lies in this
    // range above the last hill is taken as a spawn zone.
    if (iType >= REQUEST_HILL_FIRST && iType <= REQUEST_SPAWN_ZONE_LAST)
    {
        bool bFound = false;
        const bool bHill = iType <= REQUEST_HILL_LAST;
        const s32 iZone = bHill ? iType - REQUEST_HILL_FIRST : iType - REQUEST_SPAWN_ZONE_FIRST;
        const s32 iResult =
            SpawnAtZone(bHill ? ZONE_HILL : ZONE_SPAWN, iZone, xPlayer, rxPosition, rxOrientation, bFound);
        // The scored choice below serves only when no zone has decided; a refusal by a zone is
        // handed back as it is.
        if (bFound)
            return iResult;
    }
    return ScoredChoice(xPlayer, rxPosition, rxOrientation);
}

void GLYNT_Multiplayer_SpawnSystem::MarkDangerNear(Tevra_Guid uPlayer)
{
    Player xPlayer;
    // A dead player marks nothing.
    if (!FindPlayer(uPlayer, xPlayer) || !xPlayer.m_bAlive)
        return;
    const f32 fNow = GetClock();
    for (u32 u = 0; u < GetNumberOfPositions(); ++u)
    {
        GLYNT_SpawnPosition& rxEntry = s_xState.axPositions[u];
        Tevra_StartPosition xStart;
        if (!GetStartPosition(rxEntry.m_iStartPosition, xStart) ||
            Distance(xPlayer.m_xPosition, xStart.m_xPosition) > MARK_RADIUS)
            continue;
        // Marking again restarts the fade. Until the mark has faded out, the position has a danger
        // above 0 and cannot be taken in the first pass of the choice.
        rxEntry.m_fDangerTime = fNow;
        rxEntry.m_fVisitTime = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Reinforcement waves
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_SpawnSystem::IsUsingReinforcements(s32 iTeam)
{
    if (Rules().m_iRespawnWave <= 0)
        return false;
    if (iTeam == GLYNT_TEAM_DEATHMATCH)
        return true;
    // Names the team that holds the objective by itself. At the end, 0 puts every team on waves,
    // while a holder puts only his own team on them and lets the others spawn freely.
    s32 iFound = 0; // nobody
    switch (GLYNT_Core_Data::Get().GetGameType())
    {
    case GLYNT_GAME_TYPE_TKOTH:
    {
        Zone xZone;
        for (u32 u = 0; GetZone(ZONE_HILL, u, xZone); ++u)
        {
            // The first active hill decides, and later ones are not looked at. If its team is 0,
            // it counts as held by nobody.
            if (xZone.m_bActive)
            {
                iFound = xZone.m_iTeam;
                break;
            }
        }
        break;
    }
    case GLYNT_GAME_TYPE_FB:
    case GLYNT_GAME_TYPE_TTAG:
    {
        bool bTwoTeams = false;
        ForEachPlayer([&](const Player& xPlayer) {
            if (!xPlayer.m_bAlive || xPlayer.m_iCarriedItem == -1)
                return;
            // iFound keeps only the last carrier's team, so the flag has to remember that two
            // teams were seen. With carriers on both sides nobody holds the objective alone, and
            // all teams wait for the wave.
            if (iFound != 0 && iFound != xPlayer.m_iTeam)
                bTwoTeams = true;
            iFound = xPlayer.m_iTeam;
        });
        if (bTwoTeams)
            iFound = 0;
        break;
    }
    default:
        break;
    }
    return iFound == 0 || iFound == iTeam;
}

f32 GLYNT_Multiplayer_SpawnSystem::GetTimeToNextWave()
{
    const f32 fInterval = static_cast<f32>(Rules().m_iRespawnWave);
    const f32 fTime = GetClock() - s_xState.fReinforcementStart;
    // Guards the division below against an interval of 0. CanSpawnNow reads the 0 returned here as
    // permission to spawn.
    if (fTime < 0.0f || fInterval <= MIN_WAVE_INTERVAL)
        return 0.0f;
    // With an interval of 10 and 23 seconds gone, the next wave is at (2 + 1) * 10 = 30, so 7 are
    // left. Exactly on a wave the result is a full interval, not 0.
    return (std::floor(fTime / fInterval) + 1.0f) * fInterval - fTime;
}

bool GLYNT_Multiplayer_SpawnSystem::CanSpawnNow(s32 iTeam)
{
    if (!IsUsingReinforcements(iTeam))
        return true;
    // While waves are in use nobody spawns before Start has run.
    if (!s_xState.bActive)
        return false;
    const f32 fInterval = static_cast<f32>(Rules().m_iRespawnWave);
    const f32 fLeft = GetTimeToNextWave();
    // The window lies around the wave: with an interval of 10 it is open from 9 to 12 seconds,
    // when at most 1 or at least 8 are left. At an interval of 3 or less the two halves meet and
    // it never closes.
    return fLeft <= WAVE_JOIN_BEFORE || fLeft >= fInterval - WAVE_JOIN_AFTER;
}

// ---------------------------------------------------------------------------------------------------------------
// The overlay
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_SpawnSystem::IsRenderingSpawnPoints()
{
    return s_xState.bRenderSpawnPoints;
}

bool GLYNT_Multiplayer_SpawnSystem::RenderSpawnPointsCommand(bool bValue, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Tevra_CommandConsole::Printf(u"Render spawn points");
        return true;
    }
    // Without a parameter the command only reports the switch, and with help it leaves it
    // unchanged.
    if (!bNoParam)
        s_xState.bRenderSpawnPoints = bValue;
    Tevra_CommandConsole::Printf(u"Render spawn points : %s.", s_xState.bRenderSpawnPoints ? u"on" : u"off");
    return true;
}

void GLYNT_Multiplayer_SpawnSystem::RenderSpawnPoints()
{
    const Hooks& rxHooks = s_xState.xHooks;
    Tevra_BoundingBox xStandingBox;
    // Without a text hook or a standing box nothing is drawn. The switch is not tested here, so
    // the caller has to ask IsRenderingSpawnPoints.
    if (!rxHooks.pfnDrawText || !rxHooks.pfnGetStandingBox || !rxHooks.pfnGetStandingBox(xStandingBox) ||
        Tevra_Camera::GetCurrentCameraIndex() >= TEVRA_MAX_NO_OF_CAMERAS)
        return;
    const bool bTeamGame = Rules().m_bTeamGame != 0;
    // Keeps the line step below from dividing by 0.
    const f32 fFontHeight = rxHooks.fFontHeight > 0.0f ? rxHooks.fFontHeight : 1.0f;
    for (u32 u = 0; u < GetNumberOfPositions(); ++u)
    {
        GLYNT_SpawnPosition& rxEntry = s_xState.axPositions[u];
        Tevra_StartPosition xStart;
        if (!GetStartPosition(rxEntry.m_iStartPosition, xStart))
            continue;
        Tevra_Vector_3 xScreen(xStart.m_xPosition.x, xStart.m_xPosition.y - OVERLAY_HEIGHT, xStart.m_xPosition.z);
        // The projection writes its result over the world point; from here on x and y are the
        // screen place and z is the depth.
        const bool bOnScreen = Tevra_Camera::ProjectToScreen(xScreen, false);
        if (xScreen.z < OVERLAY_MIN_DEPTH || !bOnScreen)
            continue;
        // 1 at 2 metres of depth and 0 at 50, so the text shrinks from 0.9 to 0.2: at a depth of
        // 26 the fade is 0.5 and the size 0.55.
        const f32 fFade = Clamp01((OVERLAY_FAR - xScreen.z) / (OVERLAY_FAR - OVERLAY_NEAR));
        const f32 fSize = 0.7f * fFade + 0.2f;
        const f32 fStep = fSize * 1.05f / fFontHeight;
        f32 fY = xScreen.y;
        char16_t awcLine[48];
        // Draws whatever awcLine holds at that moment and moves fY down a line, so the text must
        // be written before each call.
        auto DrawLine = [&](u32 uColour) {
            rxHooks.pfnDrawText(awcLine, xScreen.x, fY, fSize, uColour);
            fY += fStep;
        };
        auto DrawScores = [&](s32 iTeam, u32 uColour) {
            // This overwrites the scores in the shared table, leaving those of the last team
            // drawn. The choice does not depend on them, as it scores every entry again first.
            rxEntry.Score(iTeam);
            if (rxEntry.m_bBlocked)
            {
                Tevra_String::PrintfWide(awcLine, u"Occupied!", 48, true);
                DrawLine(COLOUR_YELLOW);
                return;
            }
            Tevra_String::PrintfWide(awcLine, u"D(%.3f)-F(%.3f)", 48, true, static_cast<double>(rxEntry.m_fDangerScore),
                                     static_cast<double>(rxEntry.m_fFriendScore));
            DrawLine(uColour);
        };
        const u32 uMask = xStart.m_uValue;
        // A start whose mask names neither of the two teams is drawn like an unmasked one, with a
        // single white line for the deathmatch team.
        const bool bTeamPosition = bTeamGame && uMask != 0 &&
                                   (GLYNT_Mission_Table::MaskHasTeam(uMask, GLYNT_TEAM_MP_ALPHA) ||
                                    GLYNT_Mission_Table::MaskHasTeam(uMask, GLYNT_TEAM_MP_BETA));
        if (rxHooks.pfnDrawBox)
            rxHooks.pfnDrawBox(xStandingBox, xStart.m_xPosition, xStart.m_xOrientation, COLOUR_WHITE);
        // The number shown is the place in the spawn table, which can differ from the level's
        // start index.
        Tevra_String::PrintfWide(awcLine, u"[%d]", 48, true, static_cast<s32>(u));
        DrawLine(COLOUR_WHITE);
        if (bTeamPosition)
        {
            DrawScores(GLYNT_TEAM_MP_ALPHA, COLOUR_BLUE);
            DrawScores(GLYNT_TEAM_MP_BETA, COLOUR_RED);
        }
        else
        {
            DrawScores(GLYNT_TEAM_DEATHMATCH, COLOUR_WHITE);
        }
    }
}
