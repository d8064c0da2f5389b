#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Spawn = GLYNT_Multiplayer_SpawnSystem;

constexpr u32 MASK_ALPHA = 0x55000002u; // team 4, multiplayer games
constexpr u32 MASK_BETA = 0x55000004u;  // team 5, multiplayer games
constexpr u32 MASK_CAMPAIGN = 0x55000080u;

// What the hooks answer: the players, the zones, the clock, where a standing player does not fit, what is drawn.
struct World
{
    std::vector<Spawn::Player> xPlayers;
    std::vector<Spawn::Zone> xHills;
    std::vector<Spawn::Zone> xSpawnZones;
    f32 fClock = 100.0f;
    f32 fFloorTop = 1e30f; // points below this y (deeper) are blocked: y grows downward
    std::vector<std::string> xTexts;
    u32 uBoxes = 0;
};
World s_xWorld;

std::string Narrow(const char16_t* pwcText)
{
    std::string xText;
    for (; *pwcText; ++pwcText)
        xText.push_back(static_cast<char>(*pwcText));
    return xText;
}

Spawn::Hooks WorldHooks()
{
    Spawn::Hooks xHooks;
    xHooks.pfnFindPlayer = [](Tevra_Guid uGuid, Spawn::Player& rxPlayer) {
        for (const Spawn::Player& xPlayer : s_xWorld.xPlayers)
        {
            if (xPlayer.m_uGuid == uGuid)
            {
                rxPlayer = xPlayer;
                return true;
            }
        }
        return false;
    };
    xHooks.pfnForEachPlayer = [](Spawn::PlayerVisitor pfnVisit, void* pUser) {
        for (const Spawn::Player& xPlayer : s_xWorld.xPlayers)
            pfnVisit(xPlayer, pUser);
    };
    xHooks.pfnGetZone = [](u32 uKind, u32 uIndex, Spawn::Zone& rxZone) {
        const std::vector<Spawn::Zone>& rxZones = uKind == Spawn::ZONE_HILL ? s_xWorld.xHills : s_xWorld.xSpawnZones;
        if (uIndex >= rxZones.size())
            return false;
        rxZone = rxZones[uIndex];
        rxZone.m_uIndex = uIndex;
        return true;
    };
    xHooks.pfnZoneSpawnPosition = [](u32, const Spawn::Zone& xZone, Tevra_Vector_3& rxPosition, Tevra_Matrix&) {
        rxPosition = Tevra_Vector_3(1000.0f + static_cast<f32>(xZone.m_iNumber), 0.0f, 0.0f);
        return true;
    };
    xHooks.pfnCanStandAt = [](const Tevra_Vector_3& xPoint) { return xPoint.y < s_xWorld.fFloorTop; };
    xHooks.pfnGetStandingBox = [](Tevra_BoundingBox& rxBox) {
        rxBox = Tevra_BoundingBox(-0.35f, 0.35f, -2.0f, 0.0f, -0.35f, 0.35f);
        return true;
    };
    xHooks.pfnGetClock = [] { return s_xWorld.fClock; };
    xHooks.pfnDrawText = [](const char16_t* pwcText, f32, f32, f32, u32) { s_xWorld.xTexts.push_back(Narrow(pwcText)); };
    xHooks.pfnDrawBox = [](const Tevra_BoundingBox&, const Tevra_Vector_3&, const Tevra_Matrix&, u32) {
        ++s_xWorld.uBoxes;
    };
    return xHooks;
}

Spawn::Player MakePlayer(Tevra_Guid uGuid, s32 iTeam, const Tevra_Vector_3& xPosition, bool bInPlay = true)
{
    Spawn::Player xPlayer;
    xPlayer.m_uGuid = uGuid;
    xPlayer.m_iTeam = iTeam;
    xPlayer.m_xPosition = xPosition;
    xPlayer.m_bInPlay = bInPlay;
    xPlayer.m_bAlive = true;
    return xPlayer;
}

class SpawnSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_eGameType = GLYNT_Core_Data::Get().GetGameType();
        GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_DM);
        m_xRules = Rules();
        Rules().m_bMultiplayerRules = 1;
        Rules().m_bTeamGame = 0;
        Rules().m_iRespawnWave = 0;
        s_xWorld = World();
        s_xWorld.xPlayers.push_back(MakePlayer(1000, GLYNT_TEAM_DEATHMATCH, Tevra_Vector_3(), false));
        Spawn::SetHooks(WorldHooks());
        Tevra_Random::Reset();
    }
    void TearDown() override
    {
        Spawn::SetFirstStarts(nullptr, 0);
        Spawn::Reset();
        Spawn::SetHooks({});
        Tevra_StartPositions::Reset();
        Rules() = m_xRules;
        GLYNT_Core_Data::Get().SetGameType(m_eGameType);
    }

    static GLYNT_Core_Data_GameRules& Rules() { return GLYNT_Core_Data::Get().GetCurrentGameRules(); }

    static void AddStart(s32 iIndex, const Tevra_Vector_3& xPosition, u32 uMask = 0)
    {
        Tevra_StartPositions::SetEnvironmentPosition(iIndex, {xPosition, Tevra_Matrix(), uMask});
    }

    s32 m_eGameType = 0;
    GLYNT_Core_Data_GameRules m_xRules;
};
} // namespace

// The wave clock: nothing to wait for before 60 s of game time; with a 30 s interval at 95 s the next wave is 25 s
// away and a team that uses waves waits; 0.8 s before the wave, and 1 s after it, it may spawn.
TEST_F(SpawnSystemTest, ReinforcementWavesOpenAroundEachWave)
{
    Rules().m_iRespawnWave = 30;
    Spawn::Start();
    struct Case
    {
        f32 fClock;
        f32 fToNextWave;
        bool bCanSpawn;
    };
    for (const Case& rxCase : {Case{50.0f, 0.0f, true}, Case{95.0f, 25.0f, false}, Case{119.2f, 0.8f, true},
                               Case{121.0f, 29.0f, true}})
    {
        s_xWorld.fClock = rxCase.fClock;
        EXPECT_NEAR(Spawn::GetTimeToNextWave(), rxCase.fToNextWave, 1e-3f) << rxCase.fClock;
        EXPECT_EQ(Spawn::CanSpawnNow(GLYNT_TEAM_DEATHMATCH), rxCase.bCanSpawn) << rxCase.fClock;
    }
    s_xWorld.fClock = 95.0f;
    AddStart(0, Tevra_Vector_3());
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    EXPECT_EQ(Spawn::GetSpawnPosition(0, xPosition, xOrientation, 1000), Spawn::SPAWN_NOT_NOW);
    // Without waves, or inactive, the answer follows.
    Spawn::Reset();
    EXPECT_FALSE(Spawn::CanSpawnNow(GLYNT_TEAM_DEATHMATCH));
    Rules().m_iRespawnWave = 0;
    EXPECT_TRUE(Spawn::CanSpawnNow(GLYNT_TEAM_DEATHMATCH));
}

// The threat of an enemy by its distance to the point 1.25 m above the start: 16 at 10 m, 0.5 at 45 m, 0 at 70 m.
TEST_F(SpawnSystemTest, ThreatFallsWithDistance)
{
    const Tevra_Vector_3 xStart(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(Spawn::GetThreat(Tevra_Vector_3(0.0f, -1.25f, 10.0f), xStart), 16.0f, 1e-4f);
    EXPECT_NEAR(Spawn::GetThreat(Tevra_Vector_3(0.0f, -1.25f, 45.0f), xStart), 0.5f, 1e-4f);
    EXPECT_EQ(Spawn::GetThreat(Tevra_Vector_3(0.0f, -1.25f, 70.0f), xStart), 0.0f);
}

// A death 5 s ago marks the positions near it: with no enemy about, danger 0.75, so the choice goes to an unmarked
// position whichever way the walk starts; after 20 s the mark weighs nothing. A position never marked has no mark's
// weight even early in a game.
TEST_F(SpawnSystemTest, DeathsMarkNearbyPositionsDangerous)
{
    AddStart(0, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    AddStart(1, Tevra_Vector_3(100.0f, 0.0f, 0.0f));
    Spawn::Start();
    s_xWorld.xPlayers.push_back(MakePlayer(1001, GLYNT_TEAM_DEATHMATCH, Tevra_Vector_3(3.0f, 0.0f, 0.0f), false));
    s_xWorld.fClock = 30.0f;
    Spawn::MarkDangerNear(1001);
    s_xWorld.fClock = 35.0f;
    for (u32 u = 0; u < 8; ++u)
    {
        Tevra_Vector_3 xPosition;
        Tevra_Matrix xOrientation;
        ASSERT_EQ(Spawn::GetSpawnPosition(0, xPosition, xOrientation, 1000), Spawn::SPAWN_OK);
        EXPECT_EQ(xPosition.x, 100.0f);
    }
    EXPECT_NEAR(Spawn::GetPosition(0)->m_fDangerScore, 0.75f, 1e-5f);
    EXPECT_EQ(Spawn::GetPosition(1)->m_fDangerScore, 0.0f);
    s_xWorld.fClock = 60.0f;
    Spawn::GetPosition(0)->Score(GLYNT_TEAM_DEATHMATCH);
    EXPECT_EQ(Spawn::GetPosition(0)->m_fDangerScore, 0.0f);

    s_xWorld.fClock = 5.0f;
    Spawn::GetPosition(1)->Score(GLYNT_TEAM_DEATHMATCH);
    EXPECT_EQ(Spawn::GetPosition(1)->m_fDangerScore, 0.0f);
}

// In team games a safe position near the most friends wins; enemies near a position make it dangerous.
TEST_F(SpawnSystemTest, TeamPlayersSpawnNearFriendsAwayFromEnemies)
{
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_TDM);
    Rules().m_bMultiplayerRules = 1;
    Rules().m_bTeamGame = 1;
    Rules().m_iRespawnWave = 0;
    for (s32 i = 0; i < 3; ++i)
        AddStart(i, Tevra_Vector_3(200.0f * static_cast<f32>(i), 0.0f, 0.0f), MASK_ALPHA);
    AddStart(3, Tevra_Vector_3(0.0f, 0.0f, 10.0f), MASK_BETA);
    Spawn::Start();
    EXPECT_EQ(Spawn::GetNumberOfPositions(), 4u);
    s_xWorld.xPlayers = {MakePlayer(1000, GLYNT_TEAM_MP_ALPHA, Tevra_Vector_3(), false),
                         MakePlayer(1001, GLYNT_TEAM_MP_ALPHA, Tevra_Vector_3(203.0f, 0.0f, 0.0f)),
                         MakePlayer(1002, GLYNT_TEAM_MP_BETA, Tevra_Vector_3(400.0f, -1.25f, 10.0f))};
    for (u32 u = 0; u < 6; ++u)
    {
        Tevra_Vector_3 xPosition;
        Tevra_Matrix xOrientation;
        ASSERT_EQ(Spawn::GetSpawnPosition(0, xPosition, xOrientation, 1000), Spawn::SPAWN_OK);
        EXPECT_EQ(xPosition.x, 200.0f);
    }
    EXPECT_TRUE(Spawn::GetPosition(3)->m_bBlocked); // beta's position does not serve alpha
    EXPECT_NEAR(Spawn::GetPosition(2)->m_fDangerScore, 16.0f, 1e-3f); // the enemy 10 m off its raised point
    EXPECT_NEAR(Spawn::GetPosition(1)->m_fFriendScore, 1.0f, 1e-5f);
}

// A blocked point is raised 0.1 m at a time until a standing player fits; one that stays blocked after 1 m is
// refused, and a level where every point is so gives "no position" (the "any" request is still served). Either is
// an ordinary event of play: a log line for the point, once, and never an assertion.
TEST_F(SpawnSystemTest, BlockedPointsAreRaisedOrRefusedWithOneLineEach)
{
    AddStart(0, Tevra_Vector_3(1.0f, 0.0f, 2.0f));
    Spawn::Start();
    s_xWorld.fFloorTop = -0.35f;
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    DebugOutputCapture xOutput;
    for (u32 u = 0; u < 3; ++u)
    {
        ASSERT_EQ(Spawn::GetSpawnPosition(21, xPosition, xOrientation, 1000), Spawn::SPAWN_OK);
        EXPECT_NEAR(xPosition.y, -0.4f, 1e-5f);
    }
    EXPECT_EQ(xOutput.Text(), "SPAWNING : spawn point (1.00, 2.00) blocked. raised by 0.40 meters\n");

    Spawn::Start(); // a new level reports again
    s_xWorld.fFloorTop = -1.5f;
    xOutput.Clear();
    for (const s32 iType : {0, 1, 3, 4, 21, 1, 4})
    {
        xPosition = Tevra_Vector_3();
        EXPECT_EQ(Spawn::GetSpawnPosition(iType, xPosition, xOrientation, 1000), Spawn::SPAWN_NO_POSITION) << iType;
    }
    EXPECT_EQ(Spawn::GetSpawnPosition(2, xPosition, xOrientation, 1000), Spawn::SPAWN_OK);
    // The level's start and the given position (the origin), one line each.
    const std::string& rxText = xOutput.Text();
    EXPECT_EQ(std::count(rxText.begin(), rxText.end(), '\n'), 2) << rxText;
    EXPECT_NE(rxText.find("SPAWNING : spawn point (1.00, 2.00) blocked after 1.00 meters: another point is chosen. "
                          "Think of raising the spawn point off the ground in tools.\n"),
              std::string::npos)
        << rxText;
    EXPECT_NE(rxText.find("spawn point (0.00, 0.00) blocked after"), std::string::npos) << rxText;
    EXPECT_EQ(Spawn::GetSpawnPosition(22, xPosition, xOrientation, 1000), Spawn::SPAWN_NO_POSITION);
    EXPECT_EQ(Spawn::GetSpawnPosition(0, xPosition, xOrientation, 999), Spawn::SPAWN_NO_POSITION);
}

// A random start that stays blocked (start 1 lies 5 m into the ground) is passed for the next free one: every
// random placement lands on a free start, and the blocked one is reported once however often it is drawn.
TEST_F(SpawnSystemTest, ARandomStartThatStaysBlockedGivesWayToAFreeOne)
{
    AddStart(0, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    AddStart(1, Tevra_Vector_3(50.0f, 5.0f, 0.0f));
    AddStart(2, Tevra_Vector_3(100.0f, 0.0f, 0.0f));
    Spawn::Start();
    s_xWorld.fFloorTop = 2.0f;
    DebugOutputCapture xOutput;
    std::vector<f32> xSeen;
    for (u32 u = 0; u < 30; ++u)
    {
        for (const s32 iType : {1, 2, 4})
        {
            Tevra_Vector_3 xPosition;
            Tevra_Matrix xOrientation;
            ASSERT_EQ(Spawn::GetSpawnPosition(iType, xPosition, xOrientation, 1000), Spawn::SPAWN_OK) << iType;
            EXPECT_NE(xPosition.x, 50.0f) << iType;
            xSeen.push_back(xPosition.x);
        }
    }
    EXPECT_NE(std::count(xSeen.begin(), xSeen.end(), 0.0f), 0);
    EXPECT_NE(std::count(xSeen.begin(), xSeen.end(), 100.0f), 0);
    const std::string& rxText = xOutput.Text();
    EXPECT_NE(rxText.find("spawn point (50.00, 0.00) blocked after 1.00 meters"), std::string::npos) << rxText;
    EXPECT_EQ(std::count(rxText.begin(), rxText.end(), '\n'), 1) << rxText;
}

// Zone requests: a hill nobody holds refuses both teams (5) once the wave allows spawning; an inactive hill is 4;
// a spawn zone of the team places there; one that is another team's passes the request on, and with no zone left
// (or type 19: there is no zone 10) the scored choice answers.
TEST_F(SpawnSystemTest, ZonesServeTheirTeams)
{
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_TKOTH);
    Rules().m_bMultiplayerRules = 1;
    Rules().m_bTeamGame = 1;
    Rules().m_iRespawnWave = 20;
    AddStart(0, Tevra_Vector_3(7.0f, 0.0f, 0.0f));
    Spawn::Start();
    s_xWorld.fClock = 40.0f; // before the first wave
    s_xWorld.xPlayers = {MakePlayer(1000, GLYNT_TEAM_MP_ALPHA, Tevra_Vector_3(), false),
                         MakePlayer(1001, GLYNT_TEAM_MP_BETA, Tevra_Vector_3(), false)};
    Spawn::Zone xHill;
    xHill.m_iNumber = 1;
    xHill.m_bActive = true;
    xHill.m_iTeam = 0;
    Spawn::Zone xClosed = xHill;
    xClosed.m_iNumber = 2;
    xClosed.m_bActive = false;
    s_xWorld.xHills = {xHill, xClosed};
    Spawn::Zone xAlphaZone;
    xAlphaZone.m_iNumber = 3;
    xAlphaZone.m_bActive = true;
    xAlphaZone.m_iTeam = GLYNT_TEAM_MP_ALPHA;
    s_xWorld.xSpawnZones = {xAlphaZone};

    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    for (const Tevra_Guid uPlayer : {1000u, 1001u})
        EXPECT_EQ(Spawn::GetSpawnPosition(6, xPosition, xOrientation, uPlayer), Spawn::SPAWN_NOT_YOUR_ZONE);
    EXPECT_EQ(Spawn::GetSpawnPosition(7, xPosition, xOrientation, 1000), Spawn::SPAWN_NO_ZONE);
    ASSERT_EQ(Spawn::GetSpawnPosition(12, xPosition, xOrientation, 1000), Spawn::SPAWN_OK);
    EXPECT_EQ(xPosition.x, 1003.0f);
    ASSERT_EQ(Spawn::GetSpawnPosition(12, xPosition, xOrientation, 1001), Spawn::SPAWN_OK);
    EXPECT_EQ(xPosition.x, 7.0f);
    ASSERT_EQ(Spawn::GetSpawnPosition(19, xPosition, xOrientation, 1000), Spawn::SPAWN_OK);
    EXPECT_EQ(xPosition.x, 7.0f);

    // Once a team holds the hill only that team waits for its waves.
    s_xWorld.xHills[0].m_iTeam = GLYNT_TEAM_MP_BETA;
    s_xWorld.fClock = 65.0f;
    EXPECT_TRUE(Spawn::CanSpawnNow(GLYNT_TEAM_MP_ALPHA));
    EXPECT_FALSE(Spawn::CanSpawnNow(GLYNT_TEAM_MP_BETA));
}

// Told where to begin (a program setting for runs that repeat), a random start position is the first listed one a
// standing player fits on, and the scored choice walks from it: with nobody about, that one, every time. A listed
// start that is blocked (start 2 lies 5 m into the ground, deeper than a spawn is ever raised) is passed over; one
// past the level's count, or none free, leaves it to the random draws.
TEST_F(SpawnSystemTest, FirstStartsDecideWhereTheChoicesBegin)
{
    AddStart(0, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    AddStart(1, Tevra_Vector_3(50.0f, 0.0f, 0.0f));
    AddStart(2, Tevra_Vector_3(100.0f, 5.0f, 0.0f));
    AddStart(3, Tevra_Vector_3(150.0f, 0.0f, 0.0f));
    Spawn::Start();
    s_xWorld.fFloorTop = 2.0f;
    const auto Where = [](s32 iType) {
        Tevra_Vector_3 xPosition;
        Tevra_Matrix xOrientation;
        EXPECT_EQ(Spawn::GetSpawnPosition(iType, xPosition, xOrientation, 1000), Spawn::SPAWN_OK) << iType;
        return xPosition.x;
    };
    struct Case
    {
        std::vector<s32> xStarts;
        f32 fX;
    };
    for (const Case& rxCase : {Case{{3, 1}, 150.0f}, Case{{2, 1}, 50.0f}, Case{{9, 2, 0}, 0.0f}})
    {
        Spawn::SetFirstStarts(rxCase.xStarts.data(), static_cast<u32>(rxCase.xStarts.size()));
        for (u32 u = 0; u < 6; ++u)
        {
            EXPECT_EQ(Where(4), rxCase.fX) << rxCase.xStarts[0];
            EXPECT_EQ(Where(0), rxCase.fX) << rxCase.xStarts[0];
        }
    }
    // A second player placed a moment after the first, before the first stands in the world, is given the next
    // listed start; the first, asking again, his own; once the hold is over the first start is free for anyone.
    s_xWorld.xPlayers.push_back(MakePlayer(1001, GLYNT_TEAM_DEATHMATCH, Tevra_Vector_3(), false));
    const s32 aiTwo[] = {1, 3};
    Spawn::SetFirstStarts(aiTwo, 2);
    const auto WhereFor = [](Tevra_Guid uPlayer) {
        Tevra_Vector_3 xPosition;
        Tevra_Matrix xOrientation;
        EXPECT_EQ(Spawn::GetSpawnPosition(0, xPosition, xOrientation, uPlayer), Spawn::SPAWN_OK) << uPlayer;
        return xPosition.x;
    };
    s_xWorld.fClock = 20.0f;
    EXPECT_EQ(WhereFor(1000), 50.0f);
    s_xWorld.fClock = 21.0f;
    EXPECT_EQ(WhereFor(1001), 150.0f);
    EXPECT_EQ(WhereFor(1000), 50.0f);
    s_xWorld.fClock = 21.0f + Spawn::GIVEN_HOLD_SECONDS;
    EXPECT_EQ(WhereFor(1001), 50.0f);
    s_xWorld.xPlayers.pop_back();
    // An enemy standing at the listed start does not send the scored choice elsewhere.
    s_xWorld.xPlayers.push_back(MakePlayer(1002, GLYNT_TEAM_DEATHMATCH, Tevra_Vector_3(50.0f, 0.0f, 2.0f), true));
    s_xWorld.fClock = 60.0f;
    const s32 aiOne[] = {1};
    Spawn::SetFirstStarts(aiOne, 1);
    EXPECT_EQ(WhereFor(1000), 50.0f);
    s_xWorld.xPlayers.pop_back();
    // Drawn at random again, the choices spread over the free starts.
    for (const std::vector<s32>& rxStarts : {std::vector<s32>{}, std::vector<s32>{2}})
    {
        Spawn::SetFirstStarts(rxStarts.data(), static_cast<u32>(rxStarts.size()));
        std::vector<f32> xSeen;
        for (u32 u = 0; u < 24; ++u)
            xSeen.push_back(Where(0));
        EXPECT_NE(std::count(xSeen.begin(), xSeen.end(), xSeen.front()), 24) << rxStarts.size();
    }
}

// Start collects the level's positions that serve the current game type, at most 128; the overlay draws each one
// with its index and scores, and the console command switches it.
TEST_F(SpawnSystemTest, StartCollectsServingPositionsAndTheOverlayShowsThem)
{
    for (s32 i = 0; i < 140; ++i)
        AddStart(i, Tevra_Vector_3(static_cast<f32>(i), 0.0f, 5.0f), i == 1 ? MASK_CAMPAIGN : 0u);
    Spawn::Start();
    EXPECT_EQ(Spawn::GetNumberOfPositions(), 128u);
    EXPECT_EQ(Spawn::GetPosition(1)->m_iStartPosition, 2);
    EXPECT_EQ(Spawn::GetAvailablePosition(-1), Spawn::GetPosition(127));
    EXPECT_EQ(Spawn::GetAvailablePosition(128), Spawn::GetPosition(0));

    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Spawn::RenderSpawnPoints();
    ASSERT_GE(s_xWorld.xTexts.size(), 2u);
    EXPECT_EQ(s_xWorld.xTexts[0], "[0]");
    EXPECT_EQ(s_xWorld.xTexts[1], "D(0.000)-F(0.000)");
    EXPECT_EQ(s_xWorld.uBoxes * 2, s_xWorld.xTexts.size());
    Tevra_Camera::ResetTable();

    Tevra_CommandConsole::Initialise();
    EXPECT_TRUE(Spawn::RenderSpawnPointsCommand(true, false, false));
    EXPECT_TRUE(Spawn::IsRenderingSpawnPoints());
    Spawn::RenderSpawnPointsCommand(false, false, false);
    EXPECT_FALSE(Spawn::IsRenderingSpawnPoints());
    Tevra_CommandConsole::Shutdown();
}
