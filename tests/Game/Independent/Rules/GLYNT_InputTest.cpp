/*
 * Checks the game's input layer, which puts a mask of enabled bits in front of the engine's key
 * states. Key events are fed to the platform input, UpdateKeyStates turns them into a frame, and
 * the game's queries then answer from that frame if the caller's bits are enabled. The mask is
 * static, so the fixture clears it around each test.
 */
#include "Game/Independent/Rules/GLYNT_Input.h"

#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"

#include <gtest/gtest.h>

namespace
{
class GameInput : public ::testing::Test
{
protected:
    void SetUp() override { GLYNT_Input::ClearInput(); }
    void TearDown() override { GLYNT_Input::ClearInput(); }

    // Frame 1: 'a' and 'b' down; frame 2: 'a' held, 'b' released, 'c' newly pressed.
    static void TwoFrames()
    {
        // Key events only count once UpdateKeyStates runs. Pressed and released compare two
        // frames, so it takes two updates to have a held, a released and a new key at once.
        Tevra_PC_Input::KeyDown('a');
        Tevra_PC_Input::KeyDown('b');
        Tevra_Input::UpdateKeyStates();
        Tevra_PC_Input::KeyUp('b');
        Tevra_PC_Input::KeyDown('c');
        Tevra_Input::UpdateKeyStates();
    }
};
} // namespace

TEST_F(GameInput, MaskBitsAreEnabledAndDisabled)
{
    EXPECT_EQ(GLYNT_Input::GetInputMask(), GLYNT_Input::ALL_BITS);
    GLYNT_Input::DisableInputMask(GLYNT_Input::ALL_BITS);
    GLYNT_Input::EnableInputMask(GLYNT_Input::MENU_BITS);
    // One enabled bit is enough: bit 1 is off here, yet the combined mask counts as enabled
    // because the menu bits are on.
    EXPECT_TRUE(GLYNT_Input::IsInputMaskEnabled(GLYNT_Input::MENU_BITS | 1));
    EXPECT_TRUE(GLYNT_Input::IsInputMaskDisabled(1));
    EXPECT_FALSE(GLYNT_Input::IsInputMaskDisabled(GLYNT_Input::MENU_BITS));
}

TEST_F(GameInput, QueriesAnswerTheFrameWhenTheCallersBitsAreEnabled)
{
    TwoFrames();
    EXPECT_TRUE(GLYNT_Input::IsActionDown('a', 1));
    EXPECT_FALSE(GLYNT_Input::WasActionPressed('a', 1));
    EXPECT_TRUE(GLYNT_Input::WasActionPressed('c', 1));
    EXPECT_TRUE(GLYNT_Input::WasActionReleased('b', 1));
    EXPECT_TRUE(GLYNT_Input::WasActionReleasedUngated('b'));
    // A key has no half-way state: it reads 255 when down and 0 when up.
    EXPECT_EQ(GLYNT_Input::GetActionState('a', 1), 255);
    EXPECT_EQ(GLYNT_Input::GetActionStateUngated('a'), 255);
    EXPECT_TRUE(GLYNT_Input::IsAnyKeyDown(1));
    EXPECT_TRUE(GLYNT_Input::IsAnyKeyNewlyPressed(1));
    EXPECT_FALSE(GLYNT_Input::IsAnyAnalogueMoved(1));
    EXPECT_EQ(GLYNT_Input::GetAxisValue(Tevra_Input::ANALOGUE_JOYSTICK_X, 1), 0.0f);
}

TEST_F(GameInput, GatedQueriesAnswerAsIfNothingWerePressed)
{
    TwoFrames();
    // The keys are the same as in the test before; only the mask differs, so each changed answer
    // is due to the gate.
    GLYNT_Input::DisableInputMask(GLYNT_Input::ALL_BITS);
    GLYNT_Input::EnableInputMask(GLYNT_Input::MENU_BITS);
    EXPECT_FALSE(GLYNT_Input::IsActionDown('a', 1));
    EXPECT_FALSE(GLYNT_Input::WasActionPressed('c', 1));
    EXPECT_FALSE(GLYNT_Input::WasActionReleased('b', 1));
    EXPECT_EQ(GLYNT_Input::GetActionState('a', 1), 0);
    EXPECT_FALSE(GLYNT_Input::IsAnyKeyDown(1));
    EXPECT_FALSE(GLYNT_Input::IsAnyKeyNewlyPressed(1));
    EXPECT_FALSE(GLYNT_Input::GetSystemKeyState(256 + 'A', 1));
    // Menu input still sees the keys, and the ungated forms always do.
    EXPECT_TRUE(GLYNT_Input::IsActionDown('a', GLYNT_Input::MENU_BITS));
    EXPECT_EQ(GLYNT_Input::GetActionStateUngated('a'), 255);
}

TEST_F(GameInput, ActionsBeyondTheKeySlotsAreNeverDown)
{
    TwoFrames();
    Tevra_PC_Input::Latch(532);
    Tevra_Input::UpdateKeyStates();
    // 532 is the last slot and still answers; 533 and above must give false or zero and not read
    // past the key states.
    EXPECT_TRUE(GLYNT_Input::IsActionDown(532, 1));
    EXPECT_FALSE(GLYNT_Input::IsActionDown(533, 1));
    EXPECT_FALSE(GLYNT_Input::WasActionPressed(533, 1));
    EXPECT_FALSE(GLYNT_Input::WasActionReleased(533, 1));
    EXPECT_EQ(GLYNT_Input::GetActionState(600, 1), 0);
    EXPECT_EQ(GLYNT_Input::GetAxisValue(533, 1), 0.0f);
}

TEST_F(GameInput, StartStopAndClearSetTheMask)
{
    GLYNT_Input::DisableInputMask(GLYNT_Input::ALL_BITS);
    GLYNT_Input::InitInput();
    EXPECT_TRUE(Tevra_Input::IsInitialised());
    EXPECT_EQ(GLYNT_Input::GetInputMask(), GLYNT_Input::ALL_BITS);
    GLYNT_Input::ShutdownInput();
    EXPECT_FALSE(Tevra_Input::IsInitialised());
    // Shutdown leaves every bit disabled, and ClearInput enables them again without starting the
    // input system.
    EXPECT_EQ(GLYNT_Input::GetInputMask(), 0u);
    GLYNT_Input::ClearInput();
    EXPECT_EQ(GLYNT_Input::GetInputMask(), GLYNT_Input::ALL_BITS);
}
