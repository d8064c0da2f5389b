/*
 * Checks that message boxes and questions report NotShown under the headless driver, and that the
 * clipboard can be set only while the main window exists.
 */
#include "PC/Window/Tevra_PlatformDialogs.h"

#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "PC/Core/Tevra_SDL.h"
#include "PC/Window/Tevra_SDL_Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

// Tests run with the headless video driver: every box must come back at once, never wait for a click.
TEST(PlatformDialogs, HeadlessBoxesReturnNotShownAtOnce)
{
    // This must stop the test on failure: with a real video driver the box below would wait for a
    // click and hang the run.
    ASSERT_TRUE(Tevra_SDL::IsHeadless());
    EXPECT_FALSE(Tevra_PlatformDialogs::ShowErrorBox("text", "Error"));

    // The same must hold with the window in place, for the dialogs reached through
    // Tevra_PlatformDebug.
    ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
    EXPECT_TRUE(Tevra_SDL::IsHeadless());
    EXPECT_EQ(Tevra_PlatformDebug::ShowAssertDialog("Assertion failed: x\r\n"),
              Tevra_PlatformDebug::eDialogResult::NotShown);
    EXPECT_EQ(Tevra_PlatformDebug::AskYesNo("Would you like to quit now?", "Assertion recovery"),
              Tevra_PlatformDebug::eYesNo::NotShown);
    Tevra_Windows::DestroyMainWindow();
}

TEST(PlatformDialogs, ClipboardNeedsTheWindowAndHoldsTheText)
{
    EXPECT_FALSE(Tevra_PlatformDebug::SetClipboardText("before the window"));
    ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
    EXPECT_TRUE(Tevra_PlatformDebug::SetClipboardText("Assertion failed: 1 == 2"));
    // SDL hands over a copy that the caller must release with SDL_free.
    char* pcText = SDL_GetClipboardText();
    EXPECT_STREQ(pcText, "Assertion failed: 1 == 2");
    SDL_free(pcText);
    Tevra_Windows::DestroyMainWindow();
    // The services go with the window.
    EXPECT_FALSE(Tevra_PlatformDebug::SetClipboardText("after the window"));
}
