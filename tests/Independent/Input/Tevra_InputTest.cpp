/*
 * Drives the static keyboard state, its per-frame update and the text line editor, so the tests
 * share one global input state. Key events go in through KeyDown, KeyUp and Latch, and typed
 * characters through AddChar; UpdateKeyStates then builds the current frame from them and moves
 * the old one to the previous frame. The tests therefore call it between feeding events and
 * reading states. The fixture clears the keys on both sides of a test. The last test follows the
 * joystick hook through Initialise and Shutdown.
 */
#include "Independent/Input/Tevra_Input.h"

#include "Independent/Input/Tevra_PC_Input.h"
#include "PC/Window/Tevra_SDL_Window.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
class Input : public ::testing::Test
{
protected:
    void SetUp() override { Tevra_Input::ClearAll(); }
    void TearDown() override
    {
        // ClearAll is not relied on for typed characters: their queue belongs to Tevra_Windows and
        // is emptied by its own call.
        Tevra_Input::ClearAll();
        Tevra_Windows::ClearCharQueue();
    }
};

// Wraps the raw text in a string, so that EXPECT_EQ compares the characters up to the terminator
// and not two addresses.
std::u16string Line(const char16_t* pcText)
{
    return std::u16string(pcText);
}
} // namespace

TEST_F(Input, KeyPressedAndReleasedBetweenFramesIsDownForOneFrame)
{
    Tevra_PC_Input::KeyDown('w');
    // Both events arrive before the update, when the key is already up again. The press must still
    // show for one frame, or a quick tap would be lost at a low frame rate.
    Tevra_PC_Input::KeyUp('w');
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState('w'), 255);
    EXPECT_TRUE(Tevra_Input::IsKeyNewlyPressed('w'));
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState('w'), 0);
    EXPECT_EQ(Tevra_Input::GetPreviousKeyState('w'), 255);
}

TEST_F(Input, HeldKeyStaysDownUntilItsKeyUp)
{
    Tevra_PC_Input::KeyDown(Tevra_Input::KEY_LEFT_SHIFT);
    for (int i = 0; i < 3; ++i)
    {
        Tevra_Input::UpdateKeyStates();
        EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_LEFT_SHIFT), 255);
        // Newly pressed means down now and up in the frame before, so this holds for i = 0 only;
        // from i = 1 on, both frames read 255.
        EXPECT_EQ(Tevra_Input::IsKeyNewlyPressed(Tevra_Input::KEY_LEFT_SHIFT), i == 0);
        EXPECT_TRUE(Tevra_Input::IsAnyKeyDown());
        EXPECT_EQ(Tevra_Input::IsAnyKeyNewlyPressed(), i == 0);
    }
    Tevra_PC_Input::KeyUp(Tevra_Input::KEY_LEFT_SHIFT);
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_LEFT_SHIFT), 0);
    EXPECT_FALSE(Tevra_Input::IsAnyKeyDown());
}

TEST_F(Input, WheelAndOtherLatchedCodesLastOneFrame)
{
    Tevra_PC_Input::Latch(Tevra_Input::KEY_WHEEL_UP);
    Tevra_PC_Input::Latch(500); // a latch beyond the keyboard's codes still reaches its slot
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_WHEEL_UP), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(500), 255);
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_WHEEL_UP), 0);
    EXPECT_EQ(Tevra_Input::GetKeyState(500), 0);
}

TEST_F(Input, CodesOutsideTheKeyboardAndSlotZeroAreNeverSet)
{
    // The two routes have different limits: KeyDown drops 432, while the test above latches 500
    // with success. Latch in turn drops 533.
    Tevra_PC_Input::KeyDown(0);
    Tevra_PC_Input::KeyDown(432);
    Tevra_PC_Input::KeyDown(600);
    Tevra_PC_Input::Latch(533);
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(0), 0);
    EXPECT_EQ(Tevra_Input::GetKeyState(432), 0);
    EXPECT_FALSE(Tevra_Input::IsAnyKeyDown());
    EXPECT_EQ(Tevra_Input::GetKeyState(533), 0);
    EXPECT_FALSE(Tevra_Input::IsKeyNewlyPressed(533));
    EXPECT_EQ(Tevra_Input::GetAnalogue(39), 0.0f);
}

TEST_F(Input, ClearAllDropsHeldKeysAndBothFrames)
{
    Tevra_PC_Input::KeyDown('a');
    Tevra_Input::UpdateKeyStates();
    // The second update brings 'a' into the previous frame as well, so that the clear has
    // something to drop in both.
    Tevra_Input::UpdateKeyStates();
    ASSERT_EQ(Tevra_Input::GetPreviousKeyState('a'), 255);
    Tevra_Input::ClearAll();
    EXPECT_EQ(Tevra_Input::GetKeyState('a'), 0);
    EXPECT_EQ(Tevra_Input::GetPreviousKeyState('a'), 0);
    // If the clear had emptied the frames but kept the held key, this update would bring 'a' back
    // to 255.
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState('a'), 0);
}

TEST_F(Input, EditKeysApplyToALine)
{
    struct Case
    {
        const char16_t* pcBefore;
        u32 uCursorBefore;
        u32 uCode;
        const char16_t* pcAfter;
        u32 uCursorAfter;
    };
    constexpr u32 CAPACITY = 6; // five characters and the terminator
    // A cursor equal to CAPACITY acts as if the whole line were selected: Backspace and Delete
    // empty it, 'z' replaces "abc" with "z", and Left drops the selection and lands on 2, one
    // before the end. Codes 31 and 256 insert nothing, while 0xE9 does.
    const Case axCases[] = {
        {u"abc", 3, Tevra_Input::KEY_BACKSPACE, u"ab", 2},
        {u"abc", 1, Tevra_Input::KEY_BACKSPACE, u"bc", 0},
        {u"abc", 0, Tevra_Input::KEY_BACKSPACE, u"abc", 0},
        {u"abc", CAPACITY, Tevra_Input::KEY_BACKSPACE, u"", 0},
        {u"abc", 3, 'd', u"abcd", 4},
        {u"abc", 1, 'x', u"axbc", 2},
        {u"abc", 0, 0xE9, u"\u00E9abc", 1},
        {u"abcde", 2, 'x', u"abcde", 2}, // the line is full
        {u"abc", CAPACITY, 'z', u"z", 1},
        {u"abc", 3, Tevra_Input::KEY_KEYPAD_0 + 7, u"abc7", 4},
        {u"abc", 3, 31, u"abc", 3},
        {u"abc", 3, 256, u"abc", 3},
        {u"abc", 1, Tevra_Input::KEY_END, u"abc", 3},
        {u"abc", 2, Tevra_Input::KEY_HOME, u"abc", 0},
        {u"abc", 2, Tevra_Input::KEY_LEFT, u"abc", 1},
        {u"abc", 0, Tevra_Input::KEY_LEFT, u"abc", 0},
        {u"abc", CAPACITY, Tevra_Input::KEY_LEFT, u"abc", 2},
        {u"abc", 2, Tevra_Input::KEY_RIGHT, u"abc", 3},
        {u"abc", 3, Tevra_Input::KEY_RIGHT, u"abc", 3},
        {u"abc", 1, Tevra_Input::KEY_DELETE, u"ac", 1},
        {u"abc", 3, Tevra_Input::KEY_DELETE, u"abc", 3},
        {u"abc", CAPACITY, Tevra_Input::KEY_DELETE, u"", 0},
        {u"abc", 1, Tevra_Input::KEY_UP, u"abc", 1},
    };
    for (const Case& rxCase : axCases)
    {
        char16_t acLine[CAPACITY] = {};
        // copy writes no terminator. The zeroed array supplies it, and the limit of 5 leaves the
        // last element alone, so "abcde" still ends in a zero.
        std::u16string(rxCase.pcBefore).copy(acLine, CAPACITY - 1);
        u32 uCursor = rxCase.uCursorBefore;
        Tevra_Input::ApplyEditKey(rxCase.uCode, acLine, CAPACITY, uCursor);
        EXPECT_EQ(Line(acLine), Line(rxCase.pcAfter)) << "code " << rxCase.uCode;
        EXPECT_EQ(uCursor, rxCase.uCursorAfter) << "code " << rxCase.uCode;
    }
}

TEST_F(Input, LineEditorAppliesNewEditKeysBeforeTypedCharactersAndHonoursItsFilter)
{
    char16_t acLine[16] = u"ab";
    u32 uCursor = 2;
    // Home takes the cursor from 2 to 0, then 'x' goes in at the front: "xab", cursor 1. With the
    // characters applied first the result would be "abx" and cursor 0.
    Tevra_PC_Input::KeyDown(Tevra_Input::KEY_HOME);
    Tevra_Windows::AddChar(u'x');
    Tevra_Windows::AddChar(u'#');
    Tevra_Input::UpdateKeyStates();
    ASSERT_EQ(Tevra_Input::GetCharCount(), 2u);

    // A nonzero result rejects the code, so '#' counts among the two queued characters but does
    // not reach the line.
    const Tevra_Input::EditFilter pfnFilter = [](u32 uCode) -> s32 { return uCode == u'#'; };
    Tevra_Input::EditTextLine(acLine, 16, uCursor, pfnFilter, Tevra_Input::GetChars(), Tevra_Input::GetCharCount());
    EXPECT_EQ(Line(acLine), u"xab");
    EXPECT_EQ(uCursor, 1u);

    // Home is held, not newly pressed, in the next frame; characters from elsewhere skip the editing keys.
    Tevra_Input::UpdateKeyStates();
    const char16_t acTyped[] = {u'y'};
    // The null filter lets 'y' through, and it goes in at cursor 1. Had Home acted again, the line
    // would be "yxab".
    Tevra_Input::EditTextLine(acLine, 16, uCursor, nullptr, acTyped, 1);
    EXPECT_EQ(Line(acLine), u"xyab");
    EXPECT_EQ(uCursor, 2u);
}

namespace
{
// The hook takes no argument, so its count lives here. It outlasts a test and has to be zeroed
// before use.
u32 s_uJoystickHookCalls = 0;
void CountJoystickHook()
{
    ++s_uJoystickHookCalls;
}
} // namespace

TEST_F(Input, TheJoystickHookRunsAtStartAndAtOnceWhenInstalledWhileTheInputRuns)
{
    s_uJoystickHookCalls = 0;
    Tevra_Input::SetJoystickHook(&CountJoystickHook);
    EXPECT_EQ(s_uJoystickHookCalls, 0u); // not started: it waits for the start
    Tevra_Input::Initialise();
    EXPECT_EQ(s_uJoystickHookCalls, 1u);
    Tevra_Input::SetJoystickHook(nullptr);
    Tevra_Input::SetJoystickHook(&CountJoystickHook); // the game installs its hooks after the engine's start
    EXPECT_EQ(s_uJoystickHookCalls, 2u);
    Tevra_Input::Shutdown();
    // Take the hook off again, so that a later start in the same process does not call it.
    Tevra_Input::SetJoystickHook(nullptr);
}
