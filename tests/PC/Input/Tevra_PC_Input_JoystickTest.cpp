/*
 * Drives the joystick layer with SDL virtual devices and checks what reaches the engine's input
 * state. A test attaches a pad, selects it through the device list, sets raw axes, buttons or hats
 * on its own SDL handle and then runs Frame, after which the values are read from both Joystick
 * and Tevra_Input. Selection, device list and input state are static and shared between tests, so
 * the fixture clears them on both sides of a test. Activity detection is a separate path: it opens
 * the listed devices together and polls them without a selection.
 */
#include "PC/Input/Tevra_PC_Input_Joystick.h"

#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Support/AssertCapture.h"

#include <SDL.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
using Joystick = Tevra_PC_Input_Joystick;

// An SDL value that reads as the given value on the engine's -1000..1000 scale.
s16 SdlAxis(s32 iValue)
{
    // The factor maps 1000 to 32767, the largest s16, and -1000 to -32767. 650 becomes 21299 after
    // rounding, so a value read back can differ slightly from the one asked for.
    return static_cast<s16>(std::lround(iValue * 32.767));
}

// Owns the device layer and the virtual pads of one test. The handles in m_apxPads belong to the
// test and are separate from the selection made through Joystick.
class Joysticks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tevra_PC_Input::CreateDirectInput());
        Tevra_Input::ClearAll();
    }

    void TearDown() override
    {
        // The order runs from user to provider: selection and list go first, then the test's own
        // handles, then the devices, and the device layer last. Slots that a test has already
        // closed hold null and are skipped.
        Joystick::Release();
        Joystick::DestroyList();
        for (SDL_Joystick* pxPad : m_apxPads)
            if (pxPad)
                SDL_JoystickClose(pxPad);
        // Device indices move down after a detach, so index 0 is taken again until no device is
        // left.
        while (SDL_NumJoysticks() > 0)
            SDL_JoystickDetachVirtual(0);
        Tevra_PC_Input::ReleaseDirectInput();
        Tevra_Input::ClearAll();
    }

    // Attaches a virtual pad and opens a handle to drive it; returns its slot in m_apxPads.
    u32 Attach(const char* pcName, u16 uAxes, u16 uButtons, u16 uHats, u16 uProduct = 1)
    {
        // The description is zeroed first so that the fields not set below hold zero. Pads that
        // share a name within a test are given different product ids by the caller where they must
        // be told apart.
        SDL_VirtualJoystickDesc xDesc;
        std::memset(&xDesc, 0, sizeof(xDesc));
        xDesc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        xDesc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        xDesc.naxes = uAxes;
        xDesc.nbuttons = uButtons;
        xDesc.nhats = uHats;
        xDesc.vendor_id = 0x1234;
        xDesc.product_id = uProduct;
        xDesc.name = pcName;
        const s32 iDevice = SDL_JoystickAttachVirtualEx(&xDesc);
        EXPECT_GE(iDevice, 0) << SDL_GetError();
        // The slot is used without a bounds check: m_apxPads has room for four attaches in a test,
        // and a slot is not reused after its pad is closed.
        m_apxPads[m_uPads] = SDL_JoystickOpen(iDevice);
        EXPECT_NE(m_apxPads[m_uPads], nullptr) << SDL_GetError();
        return m_uPads++;
    }

    // The steps depend on one another and stop at the first failure. List index 0 is the device
    // reported last, so with several pads attached this selects the newest one.
    bool SelectFirst()
    {
        Tevra_JoystickGuid xGuid;
        return Joystick::CreateList() && Joystick::GetJoystickGuid(0, xGuid) && Joystick::Select(xGuid);
    }

    // One frame of the engine's input.
    static void Frame() { Tevra_Input::UpdateKeyStates(); }

    SDL_Joystick* m_apxPads[4] = {};
    u32 m_uPads = 0;
};
} // namespace

TEST(JoystickDeadZone, ThirtyPercentAroundTheCentreReadsZero)
{
    // The dead zone ends at 300 inclusive and the remaining 700 steps are stretched over the full
    // range: 650 gives (650 - 300) / 700 = 0.5. The output therefore starts near zero at 301
    // instead of jumping to 0.3.
    const struct
    {
        s32 iReading;
        f32 fValue;
    } axCases[] = {{0, 0.0f}, {300, 0.0f}, {-300, 0.0f}, {301, 1.0f / 700.0f}, {650, 0.5f},
                   {-650, -0.5f}, {1000, 1.0f}, {-1000, -1.0f}};
    for (const auto& rxCase : axCases)
        EXPECT_FLOAT_EQ(Joystick::ApplyDeadZone(rxCase.iReading), rxCase.fValue) << rxCase.iReading;
}

TEST_F(Joysticks, ListPutsTheLastReportedDeviceFirst)
{
    Attach("First Pad", 2, 4, 0, 1);
    Attach("Second Pad", 2, 4, 0, 2);
    ASSERT_TRUE(Joystick::CreateList());
    ASSERT_EQ(Joystick::GetCount(), 2u);
    EXPECT_STREQ(Joystick::GetJoystickName(0), "Second Pad");
    EXPECT_STREQ(Joystick::GetJoystickName(1), "First Pad");
    // One past the end is a quiet miss for the name and, below, for the id: an empty string and
    // false. GetJoystick differs, as a bad index there also raises an assert.
    EXPECT_STREQ(Joystick::GetJoystickName(2), "");

    Tevra_JoystickGuid xByName;
    Tevra_JoystickGuid xByIndex;
    ASSERT_TRUE(Joystick::FindJoystickByName("First Pad", xByName));
    ASSERT_TRUE(Joystick::GetJoystickGuid(1, xByIndex));
    EXPECT_EQ(xByName.iInstanceID, xByIndex.iInstanceID);
    EXPECT_FALSE(Joystick::FindJoystickByName("Missing Pad", xByName));
    EXPECT_FALSE(Joystick::GetJoystickGuid(2, xByIndex));

    AssertCapture xCapture;
    EXPECT_EQ(Joystick::GetJoystick(5), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("joystick index out of range"));
}

TEST_F(Joysticks, ActiveJoystickFillsAxesButtonsAndHat)
{
    const u32 uPad = Attach("Flight Stick", 8, 4, 1);
    ASSERT_TRUE(SelectFirst());
    EXPECT_STREQ(Joystick::GetProductName(), "Flight Stick");

    SDL_JoystickSetVirtualAxis(m_apxPads[uPad], 0, SdlAxis(650));  // X
    // Y and slider 1 arrive with their sign turned: full deflection of 1000 reads as -1.0, and 650
    // on axis 7 reads as -0.5 while the same 650 on axis 6 reads as 0.5.
    SDL_JoystickSetVirtualAxis(m_apxPads[uPad], 1, SdlAxis(1000)); // Y: down on the stick
    SDL_JoystickSetVirtualAxis(m_apxPads[uPad], 2, SdlAxis(-650)); // Z
    SDL_JoystickSetVirtualAxis(m_apxPads[uPad], 5, SdlAxis(200));  // Rz, inside the dead zone
    SDL_JoystickSetVirtualAxis(m_apxPads[uPad], 6, SdlAxis(650));  // slider 0
    SDL_JoystickSetVirtualAxis(m_apxPads[uPad], 7, SdlAxis(650));  // slider 1
    SDL_JoystickSetVirtualButton(m_apxPads[uPad], 2, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(m_apxPads[uPad], 0, SDL_HAT_RIGHTUP);
    Frame();

    // The tolerance covers the rounding in SdlAxis. The dead zone result further down is compared
    // exactly, because it has to be a true zero.
    EXPECT_NEAR(Tevra_Input::GetAnalogue(Tevra_Input::ANALOGUE_JOYSTICK_X), 0.5f, 1e-3f);
    EXPECT_NEAR(Tevra_Input::GetAnalogue(Tevra_Input::ANALOGUE_JOYSTICK_Y), -1.0f, 1e-3f);
    EXPECT_NEAR(Tevra_Input::GetAnalogue(Tevra_Input::ANALOGUE_JOYSTICK_Z), -0.5f, 1e-3f);
    EXPECT_EQ(Tevra_Input::GetAnalogue(Tevra_Input::ANALOGUE_JOYSTICK_RZ), 0.0f);
    EXPECT_NEAR(Tevra_Input::GetAnalogue(Tevra_Input::ANALOGUE_JOYSTICK_SLIDER_0), 0.5f, 1e-3f);
    EXPECT_NEAR(Tevra_Input::GetAnalogue(Tevra_Input::ANALOGUE_JOYSTICK_SLIDER_1), -0.5f, 1e-3f);
    EXPECT_NEAR(Joystick::GetZ(), -0.5f, 1e-3f);
    EXPECT_EQ(Joystick::GetButton(2), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_JOYSTICK_BUTTON_0 + 2), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_JOYSTICK_BUTTON_0), 0);
    EXPECT_TRUE(Tevra_Input::IsAnyAnalogueMoved());

    // A hat at 4500 lies on the boundary of up and right: both are set.
    EXPECT_EQ(Joystick::GetHat(), 4500);
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_HAT_UP), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_HAT_RIGHT), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_HAT_DOWN), 0);
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_HAT_LEFT), 0);

    SDL_JoystickSetVirtualHat(m_apxPads[uPad], 0, SDL_HAT_CENTERED);
    SDL_JoystickSetVirtualHat(m_apxPads[uPad], 0, SDL_HAT_LEFT);
    // The frame sees the last hat value set before it. Hat angles are hundredths of a degree
    // clockwise from up, so right-up is 4500 and left is 27000.
    Frame();
    EXPECT_EQ(Joystick::GetHat(), 27000);
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_HAT_LEFT), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_HAT_UP), 0);

    SDL_JoystickSetVirtualHat(m_apxPads[uPad], 0, SDL_HAT_CENTERED);
    Frame();
    EXPECT_EQ(Joystick::GetHat(), Joystick::HAT_CENTRED);
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_HAT_LEFT), 0);
}

// Both ends of the range, 0 and 36000, are directions. The value 1 lies between them and still
// counts as centred, so a plain range check would not be enough.
TEST(JoystickHat, ValuesThatCountAsCentred)
{
    EXPECT_TRUE(Joystick::IsHatCentred(-1));
    EXPECT_TRUE(Joystick::IsHatCentred(1));
    EXPECT_TRUE(Joystick::IsHatCentred(36001));
    EXPECT_FALSE(Joystick::IsHatCentred(0));
    EXPECT_FALSE(Joystick::IsHatCentred(36000));
}

TEST_F(Joysticks, AnalogueAtTheThresholdHasNotMoved)
{
    const u32 uPad = Attach("Pad", 2, 2, 0);
    ASSERT_TRUE(SelectFirst());
    SDL_JoystickSetVirtualAxis(m_apxPads[uPad], 0, SdlAxis(307)); // (307 - 300) / 700 = 0.01
    Frame();
    // Pins the reading to exactly 307 first. With 306 the value would be below the threshold and
    // the next check would pass without testing the boundary. The movement test is a strict
    // comparison: 308 gives 8 / 700, about 0.0114, and counts.
    ASSERT_FLOAT_EQ(Tevra_Input::GetAnalogue(Tevra_Input::ANALOGUE_JOYSTICK_X), 0.01f);
    EXPECT_FALSE(Tevra_Input::IsAnyAnalogueMoved());
    SDL_JoystickSetVirtualAxis(m_apxPads[uPad], 0, SdlAxis(308));
    Frame();
    EXPECT_TRUE(Tevra_Input::IsAnyAnalogueMoved());
}

TEST_F(Joysticks, ControlsAreNamedByTheirSlotsAndButtonsBeyondSixteenHaveNone)
{
    const u32 uPad = Attach("Big Pad", 8, 24, 1);
    ASSERT_TRUE(SelectFirst());
    EXPECT_STREQ(Joystick::GetObjectName(Joystick::OBJECT_X_AXIS), "X Axis");
    EXPECT_STREQ(Joystick::GetObjectName(Joystick::OBJECT_RZ_AXIS), "Z Rotation");
    EXPECT_STREQ(Joystick::GetObjectName(Joystick::OBJECT_SLIDER_1), "Slider 1");
    // Button 15 is the last of the sixteen button slots, although this pad has 24 buttons. The
    // four hat directions are objects of their own but share the name of the hat.
    EXPECT_STREQ(Joystick::GetObjectName(Joystick::OBJECT_BUTTON_0 + 15), "Button 15");
    EXPECT_STREQ(Joystick::GetObjectName(Joystick::OBJECT_HAT), "Hat Switch");
    EXPECT_STREQ(Joystick::GetObjectName(Joystick::OBJECT_HAT_UP + 3), "Hat Switch");

    // The name of the control behind an engine input.
    EXPECT_STREQ(Joystick::GetObjectName(Tevra_PC_Input::GetJoystickObjectForAnalogue(25)), "Y Rotation");
    EXPECT_STREQ(Joystick::GetObjectName(Tevra_PC_Input::GetJoystickObjectForKey(449 + 3)), "Button 3");
    EXPECT_STREQ(Joystick::GetObjectName(Tevra_PC_Input::GetJoystickObjectForKey(436)), "Hat Switch");
    EXPECT_EQ(Tevra_PC_Input::GetJoystickObjectForAnalogue(1), -1);
    // Key 449 is button 0 and 464 is button 15, so 465 is the first key past the button slots. An
    // input without a joystick object gives -1.
    EXPECT_EQ(Tevra_PC_Input::GetJoystickObjectForKey(465), -1);

    // Button 20 exists on the device but has no slot: pressing it sets nothing.
    SDL_JoystickSetVirtualButton(m_apxPads[uPad], 20, SDL_PRESSED);
    Frame();
    EXPECT_FALSE(Tevra_Input::IsAnyKeyDown());

    AssertCapture xCapture;
    // Numbers outside the object enum return null and raise one assert apiece, hence the count of
    // two.
    EXPECT_EQ(Joystick::GetObjectName(25), nullptr);
    EXPECT_EQ(Joystick::GetObjectName(30), nullptr);
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_TRUE(xCapture.HasMessage("object enum out of range"));
}

TEST_F(Joysticks, ADeviceNamesOnlyTheControlsItHas)
{
    // Two axes and three buttons make Y and button 2 the last controls of their kind. Asking for a
    // valid object that the device lacks gives null, so callers have to expect null even for
    // numbers within the enum.
    Attach("Small Pad", 2, 3, 0);
    ASSERT_TRUE(SelectFirst());
    EXPECT_STREQ(Joystick::GetObjectName(Joystick::OBJECT_Y_AXIS), "Y Axis");
    EXPECT_EQ(Joystick::GetObjectName(Joystick::OBJECT_Z_AXIS), nullptr);
    EXPECT_EQ(Joystick::GetObjectName(Joystick::OBJECT_SLIDER_0), nullptr);
    EXPECT_STREQ(Joystick::GetObjectName(Joystick::OBJECT_BUTTON_0 + 2), "Button 2");
    EXPECT_EQ(Joystick::GetObjectName(Joystick::OBJECT_BUTTON_0 + 3), nullptr);
    EXPECT_EQ(Joystick::GetObjectName(Joystick::OBJECT_HAT), nullptr);
}

TEST_F(Joysticks, UnpluggedJoystickReadsNeutralUntilItIsBack)
{
    u32 uPad = Attach("Pad", 2, 2, 1);
    ASSERT_TRUE(SelectFirst());
    SDL_JoystickSetVirtualButton(m_apxPads[uPad], 0, SDL_PRESSED);
    Frame();
    ASSERT_EQ(Joystick::GetButton(0), 255);

    // The test's handle is closed before the device goes away, and the slot is set to null so that
    // TearDown does not close it a second time.
    SDL_JoystickClose(m_apxPads[uPad]);
    m_apxPads[uPad] = nullptr;
    SDL_JoystickDetachVirtual(0);
    // Two frames are run so that both the frame that meets the loss and a later one without a
    // device are covered. The button was held when the pad vanished and must not stick at 255.
    for (int i = 0; i < 2; ++i)
    {
        Frame();
        EXPECT_EQ(Joystick::GetButton(0), 0);
        EXPECT_EQ(Joystick::GetHat(), Joystick::HAT_CENTRED);
    }

    // The pad comes back with the same name and product id but in a new slot of m_apxPads, which
    // is why uPad is assigned again.
    uPad = Attach("Pad", 2, 2, 1);
    SDL_JoystickSetVirtualButton(m_apxPads[uPad], 1, SDL_PRESSED);
    Frame(); // takes the device up and reports nothing yet
    EXPECT_EQ(Joystick::GetButton(1), 0);
    // The button has stayed down since before the device was taken up, so this frame reports it
    // without a new press.
    Frame();
    EXPECT_EQ(Joystick::GetButton(1), 255);
}

TEST_F(Joysticks, SelectingTwiceOrWithoutTheDeviceLayerFails)
{
    Attach("Pad", 2, 2, 0);
    ASSERT_TRUE(SelectFirst());
    Tevra_JoystickGuid xGuid;
    ASSERT_TRUE(Joystick::GetJoystickGuid(0, xGuid));
    {
        // The inner scope ends this capture before the second one further down is created.
        AssertCapture xCapture;
        EXPECT_FALSE(Joystick::Select(xGuid));
        EXPECT_TRUE(xCapture.HasMessage("device already initialised"));
    }
    Joystick::Release();
    EXPECT_FALSE(Joystick::IsSelected());
    // With nothing selected any more, the refusal comes from the id: a default one matches no
    // listed device.
    EXPECT_FALSE(Joystick::Select(Tevra_JoystickGuid{}));

    Joystick::DestroyList();
    // The loop runs by reference so that the closed slots become null, which TearDown relies on.
    // The device layer is released here and once more in TearDown.
    for (SDL_Joystick*& rpxPad : m_apxPads)
        if (rpxPad)
            SDL_JoystickClose(rpxPad), rpxPad = nullptr;
    SDL_JoystickDetachVirtual(0);
    Tevra_PC_Input::ReleaseDirectInput();
    AssertCapture xCapture;
    // The id was valid earlier, so the message is what tells the missing device layer apart from
    // an unknown device.
    EXPECT_FALSE(Joystick::Select(xGuid));
    EXPECT_TRUE(xCapture.HasMessage("Tried to set up joystick, but DirectInput has not been initialised."));
}

TEST_F(Joysticks, ActivityDetectionFlagsTheDeviceThatIsPressed)
{
    const u32 uFirst = Attach("First Pad", 2, 4, 1, 1);
    const u32 uSecond = Attach("Second Pad", 2, 4, 1, 2);
    ASSERT_TRUE(Joystick::CreateList());
    ASSERT_TRUE(Joystick::OpenAll());
    {
        AssertCapture xCapture;
        EXPECT_FALSE(Joystick::OpenAll());
        EXPECT_TRUE(xCapture.HasMessage("device status array already allocated"));
    }
    // A poll of idle pads sets no flag. Flags follow the list order, which is the reverse of the
    // attach order: uFirst is flag 1 and uSecond is flag 0.
    Joystick::PollAll();
    EXPECT_EQ(Joystick::GetActivityFlags()[0], 0);
    EXPECT_EQ(Joystick::GetActivityFlags()[1], 0);

    SDL_JoystickSetVirtualButton(m_apxPads[uFirst], 3, SDL_PRESSED); // the first pad is index 1 in the list
    Joystick::PollAll();
    EXPECT_EQ(Joystick::GetActivityFlags()[0], 0);
    EXPECT_EQ(Joystick::GetActivityFlags()[1], 1);
    SDL_JoystickSetVirtualHat(m_apxPads[uSecond], 0, SDL_HAT_DOWN);
    Joystick::PollAll();
    EXPECT_EQ(Joystick::GetActivityFlags()[0], 1);

    Joystick::CloseAll();
    // The flag array does not outlive CloseAll, so a pointer obtained earlier must not be kept
    // past it.
    EXPECT_EQ(Joystick::GetActivityFlags(), nullptr);
}
