/*
 * Checks how a key with modifier flags is matched against the current input frame. Frame replaces
 * the held keys and runs one update, so two calls in a row set up the previous and current frames
 * that WasPressed depends on. The second constructor argument gives the modifiers wanted down, and
 * the third says which modifiers are looked at.
 */
#include "Independent/Input/Tevra_Key_Combination.h"

#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
class KeyCombination : public ::testing::Test
{
protected:
    void SetUp() override { Tevra_Input::ClearAll(); }
    void TearDown() override { Tevra_Input::ClearAll(); }

    // One frame with exactly these keys held.
    static void Frame(std::initializer_list<u32> xHeld)
    {
        // Drops the held keys but not the frames already built. WasPressed needs the previous
        // frame, as the two equal frames in the first test show.
        Tevra_PC_Input::ClearKeys();
        for (u32 uKey : xHeld)
            Tevra_PC_Input::KeyDown(uKey);
        Tevra_Input::UpdateKeyStates();
    }
};
} // namespace

TEST_F(KeyCombination, CheckedModifiersMustMatchAndUncheckedOnesMayBeEither)
{
    constexpr u32 S = 's';
    constexpr u32 SHIFT = Tevra_Key_Combination::SHIFT_KEY;
    constexpr u32 CTRL = Tevra_Key_Combination::CTRL_KEY;
    // Ctrl+S with Shift checked but not pressed: fires only while Shift is up.
    const Tevra_Key_Combination xCtrlS(S, Tevra_Key_Combination::MODIFIER_CTRL,
                                       Tevra_Key_Combination::MODIFIER_CTRL | Tevra_Key_Combination::MODIFIER_SHIFT);
    // S with nothing checked: any modifiers.
    const Tevra_Key_Combination xAnyS(S, 0, 0);
    struct Case
    {
        std::initializer_list<u32> xHeld;
        bool bCtrlS;
        bool bAnyS;
    };
    const Case axCases[] = {
        {{S, CTRL}, true, true},        {{S, CTRL, SHIFT}, false, true}, {{S}, false, true},
        {{S, SHIFT}, false, true},      {{CTRL}, false, false},
    };
    for (const Case& rxCase : axCases)
    {
        // The empty frame lets S go up between cases; otherwise S held over from the last case
        // would not count as newly pressed.
        Frame({});
        Frame(rxCase.xHeld);
        EXPECT_EQ(xCtrlS.IsDown(), rxCase.bCtrlS);
        EXPECT_EQ(xCtrlS.WasPressed(), rxCase.bCtrlS);
        EXPECT_EQ(xAnyS.IsDown(), rxCase.bAnyS);
    }
    // Held over a second frame: down, but no longer newly pressed.
    Frame({S, CTRL});
    Frame({S, CTRL});
    EXPECT_TRUE(xCtrlS.IsDown());
    EXPECT_FALSE(xCtrlS.WasPressed());
}

TEST_F(KeyCombination, KeysAbove532NeverFireAndSillyFlagsAreAsserted)
{
    Tevra_PC_Input::Latch(Tevra_Key_Combination::LAST_KEY);
    Tevra_Input::UpdateKeyStates();
    EXPECT_TRUE(Tevra_Key_Combination(Tevra_Key_Combination::LAST_KEY, 0, 0).WasPressed());
    // 533 is the first code out of range, and 0xFFFFFFFF is the largest u32, where adding an
    // offset would wrap round to a small index.
    for (const u32 uKey : {533u, 600u, 0xFFFFFFFFu})
    {
        const Tevra_Key_Combination xBeyond(uKey, 0, 0);
        EXPECT_FALSE(xBeyond.IsDown()) << uKey;
        EXPECT_FALSE(xBeyond.WasPressed()) << uKey;
    }
    AssertCapture xAsserts;
    // Shift is wanted down but not checked, so the flag could have no effect. The constructor
    // itself asserts, which is why the capture is set up first.
    Tevra_Key_Combination xSilly('a', Tevra_Key_Combination::MODIFIER_SHIFT, 0);
    EXPECT_TRUE(xAsserts.HasMessage("Silly combination of flags"));
}
