/*
 * Drives the main window by pushing made-up SDL events and letting PumpMessages handle them. The
 * pump spreads them over the key state, the character queue, the wheel delta, the mouse buffer and
 * the active flag. Key codes are read through Tevra_Input after UpdateKeyStates, so the usual
 * order is push, pump, update, then check. Characters, the wheel delta and held keys can be
 * checked straight after the pump.
 */
#include "PC/Window/Tevra_SDL_Window.h"

#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "PC/Window/Tevra_Mouse.h"
#include "Support/AssertCapture.h"

#include <SDL.h>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
class Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
        Tevra_Input::ClearAll();
    }
    void TearDown() override
    {
        Tevra_Windows::DestroyMainWindow();
        Tevra_Input::ClearAll();
    }

    // Num Lock is taken from the modifiers in the event itself, so keypad keys give their digit
    // codes unless a test passes KMOD_NONE.
    static void PushKey(SDL_Scancode eScancode, bool bDown, u16 uModifiers = KMOD_NUM)
    {
        SDL_Event xEvent{};
        xEvent.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        xEvent.key.keysym.scancode = eScancode;
        xEvent.key.keysym.mod = uModifiers;
        xEvent.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&xEvent);
    }

    static void PushText(const char* pcText)
    {
        SDL_Event xEvent{};
        xEvent.type = SDL_TEXTINPUT;
        // The text field of an SDL 2 event is a fixed 32 bytes with its terminator, and longer
        // text is cut off here, so it has to be split over several pushes.
        SDL_strlcpy(xEvent.text.text, pcText, sizeof(xEvent.text.text));
        SDL_PushEvent(&xEvent);
    }

    static void PushWindowEvent(u8 uWhat)
    {
        SDL_Event xEvent{};
        xEvent.type = SDL_WINDOWEVENT;
        xEvent.window.event = uWhat;
        // The event names its window by ID, so the main window must exist before this is called.
        xEvent.window.windowID = SDL_GetWindowID(Tevra_Windows::GetWindowHandle());
        SDL_PushEvent(&xEvent);
    }

    // Copies the queue by its count, so the result stays valid after the next pump has emptied the
    // queue.
    static std::u16string Typed()
    {
        return std::u16string(Tevra_Windows::GetCharQueue(), Tevra_Windows::GetCharCount());
    }
};
} // namespace

TEST_F(Window, SubwindowHasTheVirtualScreensClientArea)
{
    EXPECT_TRUE(Tevra_Windows::IsCreated());
    EXPECT_FALSE(Tevra_Windows::IsFullScreen());
    EXPECT_TRUE(Tevra_Windows::IsActive());
    EXPECT_TRUE(Tevra_Windows::GetPauseWhenInactive());
    s32 iWidth = 0;
    s32 iHeight = 0;
    SDL_GetWindowSize(Tevra_Windows::GetWindowHandle(), &iWidth, &iHeight);
    EXPECT_EQ(iWidth, 1024);
    EXPECT_EQ(iHeight, 768);
    EXPECT_STREQ(SDL_GetWindowTitle(Tevra_Windows::GetWindowHandle()), "GLYNT WB");
    EXPECT_EQ(Tevra_Windows::GetWindowRight() - Tevra_Windows::GetWindowLeft(), Tevra_Windows::GetWindowWidth());
    // The window's own size may include a border around the client area, so it is only required to
    // be at least as large.
    EXPECT_GE(Tevra_Windows::GetWindowWidth(), 1024);

    Tevra_Windows::SetClientSize(800, 600);
    SDL_GetWindowSize(Tevra_Windows::GetWindowHandle(), &iWidth, &iHeight);
    EXPECT_EQ(iWidth, 800);
    EXPECT_EQ(iHeight, 600);
    EXPECT_GE(Tevra_Windows::GetWindowWidth(), 800);

    // There is one main window: a second creation is reported and changes nothing.
    AssertCapture xCapture;
    // The call still returns true because a window is there, but the request for full screen is
    // ignored. The capture has to be alive before it, or the assertion would fail the test.
    EXPECT_TRUE(Tevra_Windows::CreateMainWindow(true));
    EXPECT_TRUE(xCapture.HasMessage("The main window already exists"));
    EXPECT_FALSE(Tevra_Windows::IsFullScreen());
}

// Does not use the fixture, whose SetUp would already have made a subwindow; this test therefore
// has to destroy its window itself.
TEST(MainWindow, FullScreenCoversTheDesktop)
{
    ASSERT_TRUE(Tevra_Windows::CreateMainWindow(true));
    SDL_DisplayMode xMode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &xMode), 0);
    EXPECT_TRUE(Tevra_Windows::IsFullScreen());
    EXPECT_EQ(Tevra_Windows::GetWindowWidth(), xMode.w);
    EXPECT_EQ(Tevra_Windows::GetWindowHeight(), xMode.h);
    // A client size request changes nothing in full screen.
    Tevra_Windows::SetClientSize(640, 480);
    EXPECT_EQ(Tevra_Windows::GetWindowWidth(), xMode.w);
    Tevra_Windows::DestroyMainWindow();
    EXPECT_FALSE(Tevra_Windows::IsCreated());
}

TEST_F(Window, MainThreadIsTheOneThatMadeTheWindow)
{
    EXPECT_TRUE(Tevra_Windows::IsMainThread());
    // Starts as true so that the check below fails if the thread never writes its answer.
    bool bOtherIsMain = true;
    std::thread xOther([&] { bOtherIsMain = Tevra_Windows::IsMainThread(); });
    // Joining first makes the thread's write visible and finished before the result is read.
    xOther.join();
    EXPECT_FALSE(bOtherIsMain);
}

TEST_F(Window, KeyEventsReachTheInputState)
{
    PushKey(SDL_SCANCODE_LSHIFT, true);
    PushKey(SDL_SCANCODE_KP_4, true);
    // The release comes before any update, so the key shows up only because its press was latched.
    // Its code is the virtual key 0x64 plus 256, which is 356.
    PushKey(SDL_SCANCODE_KP_4, false);
    Tevra_Windows::PumpMessages();
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(272), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(416), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(356), 255); // keypad 4, pressed and released within the frame
    PushKey(SDL_SCANCODE_LSHIFT, false);
    Tevra_Windows::PumpMessages();
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(416), 0);
    EXPECT_EQ(Tevra_Input::GetKeyState(356), 0);

    // Without Num Lock keypad 4 is the Left key.
    PushKey(SDL_SCANCODE_KP_4, true, KMOD_NONE);
    Tevra_Windows::PumpMessages();
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_LEFT), 255);
}

TEST_F(Window, TypedTextFillsTheCharacterQueueForOneFrame)
{
    PushText("h\xC3\xA9");       // "hé"
    PushText("\xF0\x9F\x98\x80"); // one character beyond 16 bits: a surrogate pair
    // SDL sends no text event for Backspace and Return, so their characters must come from the key
    // events.
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_RETURN, true);
    Tevra_Windows::PumpMessages();
    EXPECT_EQ(Typed(), std::u16string(u"h\u00E9\xD83D\xDE00\b\r"));
    // A pump without any events still empties the queue, so characters not read within their frame
    // are gone.
    Tevra_Windows::PumpMessages();
    EXPECT_EQ(Tevra_Windows::GetCharCount(), 0u);
}

TEST_F(Window, CharactersBeyondTheHundredthOfAFrameAreDropped)
{
    // Ten pushes of ten characters fill the queue exactly; the X is number 101 and is dropped,
    // leaving the last 9 at the end.
    for (int i = 0; i < 10; ++i)
        PushText("0123456789");
    PushText("X");
    Tevra_Windows::PumpMessages();
    ASSERT_EQ(Tevra_Windows::GetCharCount(), 100u);
    EXPECT_EQ(Typed().back(), u'9');
}

TEST_F(Window, WheelReadsAsItsSlotForExactlyOneFrame)
{
    SDL_Event xEvent{};
    xEvent.type = SDL_MOUSEWHEEL;
    xEvent.wheel.y = -2;
    xEvent.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&xEvent);
    Tevra_Windows::PumpMessages();
    // Each notch counts 120, so -2 gives -240. Reading the delta does not use it up, since the
    // update below still sees the wheel.
    EXPECT_EQ(Tevra_Windows::GetWheelDelta(), -240.0f);
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_WHEEL_DOWN), 255);
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_WHEEL_UP), 0);
    // The update has turned the delta into a key state and reset it, which keeps one turn from
    // counting in two frames.
    EXPECT_EQ(Tevra_Windows::GetWheelDelta(), 0.0f);
    Tevra_Windows::PumpMessages();
    Tevra_Input::UpdateKeyStates();
    EXPECT_EQ(Tevra_Input::GetKeyState(Tevra_Input::KEY_WHEEL_DOWN), 0);
}

TEST_F(Window, ClosingTheWindowDoesNotCloseItAndAQuitEventOnlyCutsThePumpShort)
{
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event xQuit{};
    xQuit.type = SDL_QUIT;
    SDL_PushEvent(&xQuit);
    PushText("a");
    EXPECT_FALSE(Tevra_Windows::TakeCloseRequest());
    Tevra_Windows::PumpMessages();
    EXPECT_TRUE(Tevra_Windows::IsCreated());
    // The quit event ended the pass before the text was handled, so nothing has been typed yet.
    EXPECT_EQ(Tevra_Windows::GetCharCount(), 0u);
    Tevra_Windows::PumpMessages(); // the events after the quit event wait for the next pass
    EXPECT_EQ(Typed(), u"a");
    // The request is kept for the game, which takes it once.
    EXPECT_TRUE(Tevra_Windows::TakeCloseRequest());
    // The first call cleared the request, so the game does not act twice on the same closing.
    EXPECT_FALSE(Tevra_Windows::TakeCloseRequest());
}

TEST_F(Window, InactiveWindowHoldsThePumpUntilItIsActivatedAgain)
{
    PushKey(SDL_SCANCODE_A, true);
    Tevra_Windows::PumpMessages();
    ASSERT_TRUE(Tevra_PC_Input::IsHeld('a'));

    // With pause-when-inactive clear, losing the focus does not hold the pump.
    Tevra_Windows::SetPauseWhenInactive(false);
    // No other thread is running yet to bring the focus back, so a pump that waited here would
    // hang the test.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Tevra_Windows::PumpMessages();
    EXPECT_FALSE(Tevra_Windows::IsActive());

    // With it set, the pump keeps handling events until the focus comes back, which clears all input.
    Tevra_Windows::SetPauseWhenInactive(true);
    // The main thread will be held inside PumpMessages, so the focus event has to come from
    // another thread, which SDL_PushEvent allows. The short sleep gives the pump time to start
    // waiting.
    std::thread xActivator([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    Tevra_Windows::PumpMessages();
    xActivator.join();
    EXPECT_TRUE(Tevra_Windows::IsActive());
    // No key-up was ever pushed for this key. Clearing on activation matters because a key let go
    // while another window has the focus would otherwise stay held.
    EXPECT_FALSE(Tevra_PC_Input::IsHeld('a'));
}

TEST_F(Window, MouseEventsGoToTheMouseBuffer)
{
    // The window fixture sets up neither the device layer nor the mouse, so both are created here,
    // in the order the mouse needs.
    ASSERT_TRUE(Tevra_PC_Input::CreateDirectInput());
    ASSERT_TRUE(Tevra_Mouse::Initialise());
    SDL_Event xEvent{};
    xEvent.type = SDL_MOUSEMOTION;
    xEvent.motion.xrel = 7;
    xEvent.motion.yrel = -3;
    SDL_PushEvent(&xEvent);
    // SDL_Event is a union, so it is reset to keep the motion values from being read as button
    // fields.
    xEvent = SDL_Event{};
    xEvent.type = SDL_MOUSEBUTTONDOWN;
    xEvent.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&xEvent);
    Tevra_Windows::PumpMessages();
    s32 iDx;
    s32 iDy;
    Tevra_Mouse::Read(iDx, iDy);
    EXPECT_EQ(iDx, 7);
    EXPECT_EQ(iDy, -3);
    // SDL numbers the right button 3, but it must arrive as the mouse layer's button 1, whose code
    // is 426. Read applies button events as well as returning the movement, so no key update is
    // needed.
    EXPECT_TRUE(Tevra_PC_Input::IsHeld(426));
    Tevra_Mouse::Shutdown();
    Tevra_PC_Input::ReleaseDirectInput();
}
