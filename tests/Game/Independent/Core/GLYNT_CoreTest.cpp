/*
 * Steps the core's state machine with Update, which returns true while the game should go on and
 * false once it should end. States change either inside Update, as when leaving startup, or
 * directly through SetCoreState, which also does the work of entering the new state. The quit
 * flags and the pending settings change are static state that both paths act on.
 */
#include "Game/Independent/Core/GLYNT_Core.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

// Each test runs in a process of its own: the core's state starts fresh.

TEST(GLYNT_Core, StartupGoesToTheFrontEndByDefault)
{
    ASSERT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_STARTUP);
    GLYNT_Core::SetSettingsChangePending(true);
    EXPECT_TRUE(GLYNT_Core::Update());
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_FRONTEND);
    EXPECT_TRUE(GLYNT_Core::GetUseFrontEnd());
    EXPECT_FALSE(GLYNT_Core::GetSettingsChangePending()); // entering the front end clears it
    // The front end is a resting state: a further Update neither leaves it nor ends the loop.
    EXPECT_TRUE(GLYNT_Core::Update());
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_FRONTEND);
}

TEST(GLYNT_Core, WithoutTheFrontEndStartupGoesToTheDevelopmentFrontEndWhereAQuitRequestEndsTheGame)
{
    GLYNT_Core::SetUseFrontEnd(false);
    EXPECT_TRUE(GLYNT_Core::Update());
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND);
    EXPECT_TRUE(GLYNT_Core::Update()); // no choice made: it stays
    // This is only a request. The development front end's Update turns it into a real quit, so
    // GetQuit is true after that call.
    GLYNT_Core::SetQuitRequest();
    EXPECT_FALSE(GLYNT_Core::Update());
    EXPECT_TRUE(GLYNT_Core::GetQuit());
}

TEST(GLYNT_Core, QuitEndsTheLoopInTheSameFrameInEveryState)
{
    GLYNT_Core::SetCoreState(GLYNT_Core::GLYNT_CORE_STATE_INGAME);
    EXPECT_TRUE(GLYNT_Core::Update());
    // Unlike the request above, this takes effect in a running game too, and the state stays as it
    // was.
    GLYNT_Core::SetQuit();
    EXPECT_FALSE(GLYNT_Core::Update());
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_INGAME);
}

TEST(GLYNT_Core, AnUnknownStateIsReportedAndKept)
{
    AssertCapture xCapture;
    GLYNT_Core::SetCoreState(7);
    EXPECT_TRUE(xCapture.HasMessage("unhandled GLYNT_Core state"));
    EXPECT_EQ(GLYNT_Core::GetCoreState(), 7u);
    // An unknown state is reported again on update but does not end the loop.
    EXPECT_TRUE(GLYNT_Core::Update());
    EXPECT_TRUE(xCapture.HasMessage("unhandled game state"));
}

TEST(GLYNT_Core, EnteringAGameClearsThePendingSettings)
{
    GLYNT_Core::SetSettingsChangePending(true);
    // The entry work runs inside SetCoreState, so the flag is already clear without an Update.
    GLYNT_Core::SetCoreState(GLYNT_Core::GLYNT_CORE_STATE_INGAME);
    EXPECT_FALSE(GLYNT_Core::GetSettingsChangePending());
    EXPECT_EQ(GLYNT_Core::GetSettingsSendCooldown(), 0.0f);
}

TEST(GLYNT_Core, PreInitSilencesAssertionDialogs)
{
    // Start from false, so that the true read below can only be PreInit's doing.
    Tevra_Assert::SetIgnoreAll(false);
    EXPECT_TRUE(GLYNT_Core::PreInit());
    EXPECT_TRUE(Tevra_Assert::GetIgnoreAll());
    Tevra_Assert::SetIgnoreAll(false);
    EXPECT_EQ(std::u16string(GLYNT_Core::GetGameNameText()), u"GLYNT");
}
