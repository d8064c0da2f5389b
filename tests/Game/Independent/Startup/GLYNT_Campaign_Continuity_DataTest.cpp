// How a campaign level went, as its end gathers it: the outcome of a failed, a quit and a won level, the full data
// only after a win, the game clock held to a day, and a squad score that stays defined without a squad.

#include "Game/Independent/Startup/GLYNT_Campaign_Continuity_Data.h"

#include "GameCoreTestSupport.h"

#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Support/AssertCapture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using Continuity = GLYNT_Campaign_Continuity_Data;
using ContinuityTest = GameCoreTest;

bool CcdPlaying()
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(1000);
    return GLYNT_Game_State::GetState() == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING &&
           GLYNT_Core_State::IsEntryDone() && pxPlayer && pxPlayer->IsPlaced();
}
} // namespace

TEST(ContinuityScore, TheSquadScoreWeighsHealthAndLossesAndStaysDefinedWithoutASquad)
{
    struct Case
    {
        f32 fHealth;
        u32 uLiving, uLosses, uSquad, uPlayers;
        f32 fScore;
    };
    const Case axCases[] = {
        // A whole squad of 3 and a whole player: everything kept.
        {4.0f, 3, 0, 3, 1, 1.0f},
        // One of the three lost: ((3 + 0) / 4 + 2 / 3) / 2.
        {3.0f, 2, 1, 3, 1, (0.75f + 2.0f / 3.0f) * 0.5f},
        // No squad at all: the player's health alone, nothing to lose.
        {1.0f, 0, 0, 0, 1, 1.0f},
        {0.5f, 0, 0, 0, 1, 0.75f},
        {1.5f, 0, 0, 0, 2, (0.75f + 1.0f) * 0.5f},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.fHealth);
        const f32 fScore =
            Continuity::ComputeSquadScore(rxCase.fHealth, rxCase.uLiving, rxCase.uLosses, rxCase.uSquad, rxCase.uPlayers);
        EXPECT_TRUE(std::isfinite(fScore));
        EXPECT_NEAR(fScore, rxCase.fScore, 1e-5f);
    }
}

TEST(ContinuityScore, TheGameClockIsHeldToADay)
{
    struct Case
    {
        f32 fSeconds;
        s32 iStored;
        bool bReported;
    };
    const Case axCases[] = {
        {100.4f, 100, false}, {100.6f, 101, false}, {90000.0f, 86400, true}, {0.0f, 0, true}, {-5.0f, 0, true},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.fSeconds);
        AssertCapture xAsserts;
        EXPECT_EQ(Continuity::ClampGameClock(rxCase.fSeconds), rxCase.iStored);
        EXPECT_EQ(xAsserts.HasMessage("Unexpected value for game clock"), rxCase.bReported);
    }
}

// A failed level: outcome 0, and every read of the full data is reported. A level left undecided: outcome 2.
TEST_F(ContinuityTest, AFailedOrUndecidedLevelGivesItsOutcomeButNoFullData)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&CcdPlaying));

    Continuity::GatherData();
    EXPECT_TRUE(Continuity::IsDataValid());
    EXPECT_FALSE(Continuity::IsFullDataValid());
    EXPECT_EQ(Continuity::GetOutcome(), Continuity::OUTCOME_ENDED);
    EXPECT_EQ(Continuity::GetMission(), GLYNT_Core_Data::Get().GetCurrentMission());
    Continuity::FinishedWithData();
    EXPECT_FALSE(Continuity::IsDataValid());

    {
        AssertCapture xAsserts;
        GLYNT_Objective_System::SetMissionResult(false);
    }
    Continuity::GatherData();
    EXPECT_EQ(Continuity::GetOutcome(), Continuity::OUTCOME_FAILED);
    {
        AssertCapture xAsserts;
        Continuity::GetSquadScore();
        Continuity::GetGameClock();
        Continuity::GetPlayerValue(1, Continuity::VALUE_ENEMY_KILLS);
        EXPECT_EQ(xAsserts.Count(), 3u);
        EXPECT_TRUE(xAsserts.HasMessage("Full continuity data not valid!"));
    }
    // Gathered twice without the next map in between: the neglect is reported.
    {
        AssertCapture xAsserts;
        Continuity::GatherData();
        EXPECT_TRUE(xAsserts.HasMessage("neglected to call"));
    }
    Continuity::FinishedWithData();
    AssertCapture xAsserts;
    Continuity::GetOutcome();
    EXPECT_TRUE(xAsserts.HasMessage("Continuity Data not valid!"));
}

// A won level: outcome 1 and the full data: one player, the time played, his credits, a defined squad score.
TEST_F(ContinuityTest, AWonLevelGivesTheFullData)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&CcdPlaying));
    Frames(20);
    Continuity::CreditPlayer(1000, true);
    Continuity::CreditPlayer(1000, true);
    Continuity::CreditPlayer(1001, true); // not in this game: no record of his
    Continuity::CreditPlayer(55, true);   // no player: nobody's
    {
        AssertCapture xAsserts;
        GLYNT_Objective_System::SetMissionResult(true);
    }
    Continuity::GatherData();
    ASSERT_TRUE(Continuity::IsFullDataValid());
    EXPECT_EQ(Continuity::GetOutcome(), Continuity::OUTCOME_SUCCEEDED);
    EXPECT_EQ(Continuity::GetNumberOfPlayers(), 1u);
    EXPECT_GT(Continuity::GetGameClock(), 0);
    EXPECT_LE(Continuity::GetGameClock(), Continuity::MAX_GAME_CLOCK);
    EXPECT_EQ(Continuity::GetPlayerValue(1, Continuity::VALUE_ENEMY_KILLS), 2);
    EXPECT_EQ(Continuity::GetPlayerValue(0, Continuity::VALUE_ENEMY_KILLS), 2);
    EXPECT_TRUE(std::isfinite(Continuity::GetSquadScore()));
    EXPECT_GT(Continuity::GetSquadScore(), 0.0f);
    EXPECT_EQ(Continuity::GetSecondScore(), 0.0f);
    {
        AssertCapture xAsserts;
        EXPECT_EQ(Continuity::GetPlayerValue(2, Continuity::VALUE_ENEMY_KILLS), 0);
        EXPECT_TRUE(xAsserts.HasMessage("Invalid player number"));
    }
    Continuity::FinishedWithData();
    // The test's own end is no won level.
    GLYNT_Objective_System::Reset();
}
