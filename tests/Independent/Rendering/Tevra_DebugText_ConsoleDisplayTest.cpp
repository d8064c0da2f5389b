// Debug text's limits and frame counts, the timed messages, and the console display's slide, blink and paging,
// without a device.

#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Rendering/Tevra_CommandConsole_Display.h"
#include "Independent/Rendering/Tevra_DebugText.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <string>

// Checks the debug text, its timed messages and the sliding console through their static calls,
// with counts and positions read back instead of pixels. Print fills blocks that RenderAll ages
// and drops, while the message manager's Update turns live messages into such blocks. That state
// is shared by the whole program, so the text tests call Shutdown first and last. The display is
// stepped with UpdateBy, so its timing does not depend on a real clock.
TEST(DebugText, BlocksLastTheirFramesAndTheLimitsDropTheRest)
{
    Tevra_DebugText::Shutdown();
    AssertCapture xAsserts;
    // The top byte of the flags is the block's life in frames: 3 here, so "abcd" survives until
    // the third RenderAll.
    Tevra_DebugText::Print(40, 1, 0xFFFFFFFF, Tevra_DebugText::FLAG_RIGHT | (3u << 24), "abcd");
    // With "abcd" these make 17 prints against a limit of 16 blocks, so one is dropped and
    // reported.
    for (s32 i = 1; i < 17; ++i)
        Tevra_DebugText::Print(0, i, 0xFFFFFFFF, 0, "line %d", i);
    EXPECT_EQ(Tevra_DebugText::GetNumBlocks(), 16u);
    EXPECT_TRUE(xAsserts.HasMessage("Exceeded maximum number of debug text blocks"));
    for (u32 uFrame = 0; uFrame < 3; ++uFrame)
    {
        EXPECT_STREQ(Tevra_DebugText::GetBlockText(0), "abcd") << uFrame;
        Tevra_DebugText::RenderAll();
    }
    EXPECT_EQ(Tevra_DebugText::GetNumBlocks(), 0u);

    // 512 characters a frame, terminators included: a long text is cut, and then nothing more fits.
    xAsserts.Clear();
    const std::string xLong(600, 'x');
    Tevra_DebugText::Print(0, 0, 0xFFFFFFFF, 0, "%s", xLong.c_str());
    EXPECT_EQ(std::string(Tevra_DebugText::GetBlockText(0)).size(), 511u);
    Tevra_DebugText::Print(0, 1, 0xFFFFFFFF, 0, "more");
    EXPECT_EQ(Tevra_DebugText::GetNumBlocks(), 1u);
    EXPECT_TRUE(xAsserts.HasMessage("exceeded max number of characters"));
    Tevra_DebugText::Print(0, 0, 0x00FFFFFF, 0, "clear");
    Tevra_DebugText::RenderAll();
    // The character budget is counted per frame, so this print follows a RenderAll to find room
    // again. The colour's top byte is its alpha, 0 here, which is reported.
    Tevra_DebugText::Print(0, 0, 0x00FFFFFF, 0, "clear");
    EXPECT_TRUE(xAsserts.HasMessage("fully alpha'd"));
    Tevra_DebugText::Shutdown();
}

TEST(DebugText, TimedMessagesFadeAndGo)
{
    Tevra_Timers::Initialise();
    Tevra_DebugText::Shutdown();
    Tevra_DebugText_Manager::Initialise();
    Tevra_DebugText_Manager::Add("short", 0.0f);
    Tevra_DebugText_Manager::Add("long", 100.0f);
    // A null text adds no message, so the count stays at two.
    Tevra_DebugText_Manager::Add(nullptr, 1.0f);
    EXPECT_EQ(Tevra_DebugText_Manager::GetNumMessages(), 2u);
    // A message of 0 seconds is gone at the first Update; the one that remains is printed as a
    // debug text block.
    Tevra_DebugText_Manager::Update();
    EXPECT_EQ(Tevra_DebugText_Manager::GetNumMessages(), 1u);
    ASSERT_EQ(Tevra_DebugText::GetNumBlocks(), 1u);
    EXPECT_STREQ(Tevra_DebugText::GetBlockText(0), "long");
    AssertCapture xAsserts;
    // "long" is still held, so 45 more would make 46; the count stops at MAX_MESSAGES.
    for (u32 u = 0; u < 45; ++u)
        Tevra_DebugText_Manager::Add("many", 5.0f);
    EXPECT_EQ(Tevra_DebugText_Manager::GetNumMessages(), Tevra_DebugText_Manager::MAX_MESSAGES);
    EXPECT_TRUE(xAsserts.HasMessage("Out of elements in Tevra_DebugText_Manager"));
    Tevra_DebugText_Manager::Shutdown();
    Tevra_DebugText::Shutdown();
    Tevra_Timers::Shutdown();
}

TEST(ConsoleDisplay, OpensTo400PixelsInHalfASecondAndPagesByTen)
{
    Tevra_Render::SetScreenSize(1024, 768);
    Tevra_CommandConsole_Display xDisplay;
    xDisplay.SetDown(true, false);
    // 400 pixels in 0.5 s is 800 a second: four steps of 0.1 s give 320, the fifth 400, and the
    // sixth is held there.
    for (u32 u = 0; u < 4; ++u)
        xDisplay.UpdateBy(0.1f);
    EXPECT_FLOAT_EQ(xDisplay.GetPosY(), 320.0f);
    xDisplay.UpdateBy(0.1f);
    EXPECT_FLOAT_EQ(xDisplay.GetPosY(), 400.0f);
    xDisplay.UpdateBy(0.1f);
    EXPECT_FLOAT_EQ(xDisplay.GetPosY(), 400.0f);
    // The cursor: off for 0.65 s, on for 0.2 s.
    EXPECT_FALSE(xDisplay.IsCursorOn());
    // The blink has run 0.6 s so far; this step makes 0.7, past 0.65. The next makes 0.95, past
    // 0.85, so the cursor is off again.
    xDisplay.UpdateBy(0.1f);
    EXPECT_TRUE(xDisplay.IsCursorOn());
    xDisplay.UpdateBy(0.25f);
    EXPECT_FALSE(xDisplay.IsCursorOn());
    xDisplay.SetDown(false, false);
    xDisplay.UpdateBy(0.25f);
    EXPECT_FLOAT_EQ(xDisplay.GetPosY(), 200.0f);
    // With the second argument true the console jumps to its end position without an UpdateBy.
    xDisplay.SetDown(true, true);
    EXPECT_FLOAT_EQ(xDisplay.GetPosY(), 400.0f);
    xDisplay.SetDown(false, true);
    EXPECT_FLOAT_EQ(xDisplay.GetPosY(), 0.0f);

    // 64 lines of output, the window at the newest: three pages up show 30 lines further back; down never
    // passes the newest 14.
    Tevra_CommandConsole::Initialise();
    for (u32 u = 0; u < 70; ++u)
        Tevra_CommandConsole::OutputLine(u"line");
    ASSERT_EQ(Tevra_CommandConsole::GetNumOutputLines(), 64u);
    // Six steps of ten would pass the limit from any start; the first line stops at 64 - 14 = 50.
    for (u32 u = 0; u < 6; ++u)
        xDisplay.SetFirstLine(true, false);
    EXPECT_EQ(xDisplay.GetFirstLine(), 50u);
    for (u32 u = 0; u < 3; ++u)
        xDisplay.SetFirstLine(false, false);
    EXPECT_EQ(xDisplay.GetFirstLine(), 20u);
    for (u32 u = 0; u < 5; ++u)
        xDisplay.SetFirstLine(true, false);
    EXPECT_EQ(xDisplay.GetFirstLine(), 50u);
    Tevra_CommandConsole::Shutdown();
    Tevra_Render::SetScreenSize(1024, 768);
}
