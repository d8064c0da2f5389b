/*
 * Pauses a running game in different ways and checks what the pause does to game time, input, the
 * connection and sounding voices. Each case first runs frames until Playing() holds, sets a pause
 * state, and then reads the timers and systems that the frame loop updates. A local player pause
 * brings the game time scale to 0, a hosted game keeps it at 1, and the failure pause also ends
 * the connection.
 */
#include "Game/Independent/Startup/GLYNT_Pause_States.h"

#include "GameCoreTestSupport.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
using Pause = GLYNT_Pause_States;
using PauseStates = GameCoreTest;

// The rules reaching their playing state is not enough: the core must also have finished its
// entry, so both are required before a test pauses.
bool Playing()
{
    return GLYNT_Game_State::GetState() == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING &&
           GLYNT_Core_State::IsEntryDone();
}
} // namespace

TEST_F(PauseStates, APlayerPauseStopsTheGameTimeOfALocalGameUntilThePauseEnds)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&Playing));
    Pause::SetPauseState(Pause::GLYNT_PAUSE_STATE_PLAYER, 1);
    EXPECT_EQ(Pause::GetPausingPlayer(), 1);
    EXPECT_TRUE(GLYNT_Game_Core::IsScreenEffectActive());
    Frame(); // the frame measured before the pause still counts
    // Both baselines are read after that frame, so the five frames that follow are wholly paused:
    // game time must stay equal while real time must grow.
    const f32 fGameTime = GLYNT_Game_State::GetGameTimeInState();
    const f32 fRealTime = GLYNT_Game_State::GetTimeInState();
    Frames(5);
    EXPECT_EQ(Tevra_Timers::GetGameTimeScale(), 0.0f);
    EXPECT_FLOAT_EQ(GLYNT_Game_State::GetGameTimeInState(), fGameTime);
    EXPECT_GT(GLYNT_Game_State::GetTimeInState(), fRealTime);
    // The pause menu runs over the paused game: the frame ends with the menus' input only.
    EXPECT_EQ(GLYNT_Input::GetInputMask(), GLYNT_Input::MENU_BITS);

    // Leaving the pause restores the speed on the next frame, from the rules.
    Pause::SetPauseState(Pause::GLYNT_PAUSE_STATE_NO_PAUSE, 0);
    // The call alone leaves the scale at 0; the next Frame() brings it back to 1.
    EXPECT_EQ(Tevra_Timers::GetGameTimeScale(), 0.0f);
    Frame();
    EXPECT_EQ(Tevra_Timers::GetGameTimeScale(), 1.0f);
    EXPECT_FALSE(GLYNT_Game_Core::IsScreenEffectActive());
}

TEST_F(PauseStates, WithOtherMachinesInTheGameThePauseMenuLeavesTheWorldRunning)
{
    HostGame();
    ASSERT_TRUE(RunUntil(&Playing));
    Pause::SetPauseState(Pause::GLYNT_PAUSE_STATE_PLAYER, 0);
    Frame();
    // One paused frame has already run, so any growth from here happens under the pause.
    const f32 fGameTime = GLYNT_Game_State::GetGameTimeInState();
    Frames(5);
    EXPECT_EQ(Tevra_Timers::GetGameTimeScale(), 1.0f);
    EXPECT_GT(GLYNT_Game_State::GetGameTimeInState(), fGameTime);
}

TEST_F(PauseStates, TheFailurePauseFreezesTheGameAndEndsTheConnectionTowardsTheFrontEnd)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&Playing));
    {
        AssertCapture xCapture;
        // The failure pause is entered on top of a player pause, and the message is looked up
        // while the capture is still in scope.
        Pause::SetPauseState(Pause::GLYNT_PAUSE_STATE_PLAYER, 0);
        Pause::EnterFailurePause();
        EXPECT_TRUE(xCapture.HasMessage("Unexpected state"));
    }
    EXPECT_EQ(Pause::GetPauseState(), Pause::GLYNT_PAUSE_STATE_SYSTEM);
    // No frame runs after EnterFailurePause(), so the scale, the mask and the termination must all
    // be in place when it returns.
    EXPECT_EQ(Tevra_Timers::GetGameTimeScale(), 0.0f);
    // Unlike the player pause, which leaves MENU_BITS, no input remains at all.
    EXPECT_EQ(GLYNT_Input::GetInputMask(), 0u);
    EXPECT_EQ(GLYNT_Core_State::GetState(), GLYNT_Core_State::GLYNT_GAMECONNECTION_TERMINATED);
    EXPECT_EQ(GLYNT_Core_State::GetReason(), GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND);
}

// The pause holds every sound where it is, at its own pitch; leaving it lets them go on with the game's speed.
TEST_F(PauseStates, ThePauseHoldsEverySoundUntilItEnds)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&Playing));
    s32 iSound = Tevra_Sound_System::CreateSound(1123); // from the test's bank, loaded at game start
    ASSERT_TRUE(Tevra_Sound_System::PlaySound(iSound, true));
    const s32 iVoice = Tevra_Sound_System::GetSoundVoice(iSound);
    // A voice of -1 would make the GetVoiceInfo() checks below meaningless, so the test stops
    // here.
    ASSERT_NE(iVoice, -1);

    Pause::SetPauseState(Pause::GLYNT_PAUSE_STATE_PLAYER, 0);
    Frames(3);
    EXPECT_TRUE(Tevra_DirectSound::GetVoiceInfo(iVoice).bPaused);
    EXPECT_EQ(Tevra_Sound_System::GetPitchScale(), 1.0f); // not the stopped game's 0

    Pause::SetPauseState(Pause::GLYNT_PAUSE_STATE_NO_PAUSE, 0);
    Frames(2);
    EXPECT_FALSE(Tevra_DirectSound::GetVoiceInfo(iVoice).bPaused);
    // A voice can be held by the pause or by a zero pitch; both holds must be gone.
    EXPECT_FALSE(Tevra_DirectSound::GetVoiceInfo(iVoice).bHeldByZeroPitch);
    EXPECT_TRUE(Tevra_Sound_System::IsSoundPlaying(iSound));
    Tevra_Sound_System::DestroySound(iSound);
}
