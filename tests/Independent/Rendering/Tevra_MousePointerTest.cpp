/*
 * Drives the mouse pointer through its static interface and checks where it ends up, what movement
 * it reports and how long it has been idle. The fixture fixes the screen at 1000 x 700 with the
 * pointer in the centre, so pixel and text cell results can be worked out by hand. Moves change
 * the position at once, while the cell movement and the idle time are read after an Update.
 * Screen, input and pointer state are shared by the whole program, so the fixture puts back the
 * screen size and clears the input after a test.
 */
#include "Independent/Rendering/Tevra_MousePointer.h"

#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"

#include <gtest/gtest.h>

namespace
{
// A 1000 x 700 screen: a text cell is 10 x 14 pixels, 100 x 50 of them.
class MousePointer : public ::testing::Test
{
protected:
    // The first test ends with the pointer disabled and at half speed, so both are set again here.
    // The screen comes before the position because SetPosition holds the pointer to the current
    // screen.
    void SetUp() override
    {
        m_iWidth = Tevra_VirtualScreen::GetWidth();
        m_iHeight = Tevra_VirtualScreen::GetHeight();
        Tevra_VirtualScreen::Set(1000, 700);
        Tevra_Input::ClearAll();
        Tevra_MousePointer::SetEnabled(true);
        Tevra_MousePointer::SetSpeed(1.0f);
        Tevra_MousePointer::SetPosition(500, 350);
        Tevra_MousePointer::Update(0.0f, true);
        Tevra_MousePointer::Update(0.0f, true);
    }
    void TearDown() override
    {
        Tevra_VirtualScreen::Set(m_iWidth, m_iHeight);
        Tevra_Input::ClearAll();
        Tevra_MousePointer::SetPosition(500, 350);
    }
    s32 m_iWidth = 0;
    s32 m_iHeight = 0;
};

void Position(s32& riX, s32& riY)
{
    Tevra_MousePointer::GetPosition(riX, riY);
}
} // namespace

TEST_F(MousePointer, FollowsTheMouseInsideTheScreen)
{
    // A full width to the right from the centre stops at the edge; the movement is what the pointer did.
    Tevra_MousePointer::Move(1000, 0);
    // x is already at 1000 and stays there; y would be 350 - 1000 = -650 and is held to 0.
    Tevra_MousePointer::Move(300, -1000);
    s32 iX = 0;
    s32 iY = 0;
    Position(iX, iY);
    EXPECT_EQ(iX, 1000);
    EXPECT_EQ(iY, 0);
    EXPECT_NE(Tevra_MousePointer::Update(0.1f, false), 0u);
    f32 fCellX = 0.0f;
    f32 fCellY = 0.0f;
    Tevra_MousePointer::GetTextCellMovement(fCellX, fCellY);
    // From the centre the pointer really moved 500 pixels right and 350 up: 500 / 10 = 50 cells
    // and -350 / 14 = -25, not the distances asked for.
    EXPECT_FLOAT_EQ(fCellX, 50.0f);
    EXPECT_FLOAT_EQ(fCellY, -25.0f);
    Tevra_MousePointer::GetTextCell(fCellX, fCellY);
    EXPECT_FLOAT_EQ(fCellX, 100.0f);
    EXPECT_FLOAT_EQ(fCellY, 0.0f);

    // Inclusive edges, in pixels and in cells.
    EXPECT_TRUE(Tevra_MousePointer::IsInside(900, 0, 100, 10));
    // The pointer is at (1000, 0). This rectangle ends at 900 + 99 = 999 and starts at y = 1, so
    // it misses on both axes.
    EXPECT_FALSE(Tevra_MousePointer::IsInside(900, 1, 99, 10));
    EXPECT_TRUE(Tevra_MousePointer::IsInsideTextCells(90.0f, 0.0f, 10.0f, 1.0f));
    EXPECT_FALSE(Tevra_MousePointer::IsInsideTextCells(90.0f, 0.5f, 9.0f, 1.0f));

    // Half speed; disabled, nothing moves.
    Tevra_MousePointer::SetPosition(500, 350);
    Tevra_MousePointer::SetSpeed(0.5f);
    // 200 * 0.5 = 100 and 140 * 0.5 = 70, added to (500, 350).
    Tevra_MousePointer::Move(200, 140);
    Position(iX, iY);
    EXPECT_EQ(iX, 600);
    EXPECT_EQ(iY, 420);
    Tevra_MousePointer::SetEnabled(false);
    Tevra_MousePointer::Move(200, 140);
    Position(iX, iY);
    EXPECT_EQ(iX, 600);
    // Setting a position still works while disabled, and is held to the screen on both axes.
    Tevra_MousePointer::SetPosition(-50, 5000);
    Position(iX, iY);
    EXPECT_EQ(iX, 0);
    EXPECT_EQ(iY, 700);
}

TEST_F(MousePointer, IdleTimeGrowsWithoutMovementOrButtons)
{
    for (u32 u = 0; u < 20; ++u)
        EXPECT_EQ(Tevra_MousePointer::Update(0.1f, false), 0u);
    // Twenty steps of 0.1 add up with rounding, hence the tolerance.
    EXPECT_NEAR(Tevra_MousePointer::GetIdleTime(), 2.0f, 1e-5f);
    EXPECT_NE(Tevra_MousePointer::Update(0.1f, true), 0u);
    EXPECT_EQ(Tevra_MousePointer::GetIdleTime(), 0.0f);
    // Builds up idle time first, so that the zero below shows a reset by movement alone.
    Tevra_MousePointer::Update(0.5f, false);
    Tevra_MousePointer::Move(2, 0); // 0.002 of the width: movement
    EXPECT_NE(Tevra_MousePointer::Update(0.5f, false), 0u);
    EXPECT_EQ(Tevra_MousePointer::GetIdleTime(), 0.0f);

    // A mouse button going down (0 to 3) or the wheel counts; button 4 does not.
    struct Case
    {
        // Key codes 425 to 428 are buttons 0 to 3, 429 is button 4 and 431 is the wheel.
        u32 uKey;
        bool bCounts;
    };
    for (const Case& rxCase : {Case{425, true}, Case{428, true}, Case{429, false}, Case{431, true}})
    {
        // Without the clear, a button latched for an earlier case could still count in this one.
        Tevra_Input::ClearAll();
        Tevra_PC_Input::Latch(rxCase.uKey);
        Tevra_Input::UpdateKeyStates();
        EXPECT_EQ(Tevra_MousePointer::IsButtonDown(), rxCase.bCounts) << rxCase.uKey;
    }
}
