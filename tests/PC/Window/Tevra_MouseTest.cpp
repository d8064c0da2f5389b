/*
 * Queues mouse events by hand and checks where they come out. Events wait in the mouse buffer
 * until an input update or a direct Read takes them. Buttons and the wheel then show up as key
 * codes in Tevra_PC_Input, while movement is added up and reported as a speed scaled by the frame
 * rate. The mouse sits on top of the device layer, so the fixture creates that layer first and
 * releases it last.
 */
#include "PC/Window/Tevra_Mouse.h"

#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
using Event = Tevra_Mouse::Event;
using eField = Tevra_Mouse::eField;

class Mouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tevra_PC_Input::CreateDirectInput());
        ASSERT_TRUE(Tevra_Mouse::Initialise());
        Tevra_Input::ClearAll();
    }
    void TearDown() override
    {
        // The swap test ends with the buttons exchanged, so the default is put back for the tests
        // that follow.
        Tevra_Mouse::SetButtonsSwapped(false);
        // After NeedsTheDeviceLayer both layers are already gone, so this call and the next must
        // accept being made twice.
        Tevra_Mouse::Shutdown();
        Tevra_PC_Input::ReleaseDirectInput();
        Tevra_Input::ClearAll();
    }

    // One transfer at a chosen frame rate.
    void Transfer(f32 fFrameRate)
    {
        u8 auKeys[Tevra_PC_Input::NUM_KEY_CODES] = {};
        f32 afAnalogues[Tevra_PC_Input::NUM_ANALOGUES] = {};
        const char16_t* pcChars;
        u32 uCount;
        Tevra_PC_Input::UpdateFrame(fFrameRate, auKeys, afAnalogues, &pcChars, &uCount);
        // Only the speeds are kept from the transfer; the button tests ask Tevra_PC_Input::IsHeld
        // instead of reading auKeys.
        m_fSpeedX = afAnalogues[Tevra_Input::ANALOGUE_MOUSE_X];
        m_fSpeedY = afAnalogues[Tevra_Input::ANALOGUE_MOUSE_Y];
    }

    static void Button(u8 uButton, bool bDown) { Tevra_Mouse::QueueEvent(Event{eField::Button, uButton, bDown ? 0x80 : 0}); }

    f32 m_fSpeedX = 0.0f;
    f32 m_fSpeedY = 0.0f;
};
} // namespace

TEST_F(Mouse, NeedsTheDeviceLayer)
{
    Tevra_Mouse::Shutdown();
    Tevra_PC_Input::ReleaseDirectInput();
    AssertCapture xCapture;
    EXPECT_FALSE(Tevra_Mouse::Initialise());
    EXPECT_TRUE(xCapture.HasMessage("Tried to set up the mouse, but DirectInput has not been initialised."));
    EXPECT_FALSE(Tevra_Mouse::IsInitialised());
}

TEST_F(Mouse, MovementReadInOneFrameIsTheNextFramesSpeed)
{
    Tevra_Mouse::QueueEvent(Event{eField::X, 0, 10});
    Tevra_Mouse::QueueEvent(Event{eField::X, 0, 6});
    Tevra_Mouse::QueueEvent(Event{eField::Y, 0, -4});
    Transfer(30.0f); // reads the events
    EXPECT_EQ(m_fSpeedX, 0.0f);
    // The rate of this second transfer is the one that counts: the first one's 30 would give 16 x
    // 30 / 512 = 0.9375.
    Transfer(32.0f); // 16 counts x 32 per second / 512
    EXPECT_FLOAT_EQ(m_fSpeedX, 1.0f);
    EXPECT_FLOAT_EQ(m_fSpeedY, -0.25f);
    // The second transfer found no new events, so the speed drops back to zero here.
    Transfer(32.0f);
    EXPECT_EQ(m_fSpeedX, 0.0f);
}

TEST_F(Mouse, ButtonsAndWheelReachTheirSlotsThroughTheInputState)
{
    Button(0, true);
    Button(2, true);
    Button(2, false);
    Tevra_Mouse::QueueEvent(Event{eField::Wheel, 0, -120});
    Tevra_Input::UpdateKeyStates(); // the events are read after this frame's keys
    EXPECT_EQ(Tevra_Input::GetKeyState(425), 0);
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(425), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(427), 255); // pressed and released: latched for one frame
    EXPECT_EQ(Tevra_Input::GetKeyState(431), 255);
    // Button 0 has had no release and stays held, while the latched button 2 and wheel codes last
    // a single update.
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(425), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(427), 0);
    EXPECT_EQ(Tevra_Input::GetKeyState(431), 0);
}

TEST_F(Mouse, SwappingTheButtonsReleasesBothAndExchangesTheirCodes)
{
    Button(0, true);
    Transfer(60.0f);
    ASSERT_TRUE(Tevra_PC_Input::IsHeld(425));
    // Button 0 is still down at this point. Releasing both codes keeps 425 from staying held when
    // the later release of button 0 arrives as 426.
    Tevra_Mouse::SetButtonsSwapped(true);
    EXPECT_TRUE(Tevra_Mouse::AreButtonsSwapped());
    EXPECT_FALSE(Tevra_PC_Input::IsHeld(425));
    EXPECT_FALSE(Tevra_PC_Input::IsHeld(426));
    Button(0, true);
    Button(1, true);
    Transfer(60.0f);
    EXPECT_TRUE(Tevra_PC_Input::IsHeld(426));
    EXPECT_TRUE(Tevra_PC_Input::IsHeld(425));
    Button(0, false);
    Transfer(60.0f);
    EXPECT_FALSE(Tevra_PC_Input::IsHeld(426));
    EXPECT_TRUE(Tevra_PC_Input::IsHeld(425));
}

TEST_F(Mouse, AnOverflowedBufferTakesTheButtonsImmediateState)
{
    Button(0, true);
    Transfer(60.0f);
    ASSERT_TRUE(Tevra_PC_Input::IsHeld(425));
    // The release is lost among more events than the buffer holds; the buttons' state (all up) replaces it,
    // and the lost movement is not counted.
    for (u32 u = 0; u < Tevra_Mouse::BUFFER_SIZE; ++u)
        Tevra_Mouse::QueueEvent(Event{eField::X, 0, 1});
    // The loop has filled the buffer, so this release and the move after it find no room. Only the
    // 64 moves of one count are added up; a total of 1064 would mean the last move had been
    // counted.
    Button(0, false);
    Tevra_Mouse::QueueEvent(Event{eField::X, 0, 1000});
    s32 iDx;
    s32 iDy;
    Tevra_Mouse::Read(iDx, iDy);
    EXPECT_EQ(iDx, 64);
    EXPECT_FALSE(Tevra_PC_Input::IsHeld(425));
}
