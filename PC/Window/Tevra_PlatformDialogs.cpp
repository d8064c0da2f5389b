/*
 * Gives the debug layer its message boxes, its clipboard access and the steps to take around a
 * modal dialog, as a set of function pointers that Install hands over and Remove replaces with
 * null. Each box strips its text, fills an SDL_MessageBoxData and goes through ShowBox. The button
 * ids of the assert and yes/no boxes are the values of the result enums, so the id SDL returns is
 * cast straight back.
 */
#include "PC/Window/Tevra_PlatformDialogs.h"

#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Input/Tevra_Input.h"
#include "PC/Core/Tevra_SDL.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Window/Tevra_Mouse.h"

#include <SDL.h>
#include <string>

namespace
{
using eDialogResult = Tevra_PlatformDebug::eDialogResult;
using eYesNo = Tevra_PlatformDebug::eYesNo;

constexpr const char* ASSERT_CAPTION = "Assert Fired!";
constexpr const char* BREAK_NOTE =
    "Selecting 'Break' will stop the program and copy this information to the clipboard.";

// The dialog texts are written with CR LF line ends; SDL's boxes break lines on LF alone.
std::string WithoutCarriageReturns(const char* pcText)
{
    std::string xText;
    // A null text counts as empty. Every CR is dropped wherever it stands, so "a\r\nb" becomes
    // "a\nb".
    for (const char* pc = pcText ? pcText : ""; *pc; ++pc)
        if (*pc != '\r')
            xText += *pc;
    return xText;
}

// Shows a box; with bNeedButton it is shown again until one of its buttons ends it (Escape and the close box end
// nothing). False when no box can be shown.
bool ShowBox(const SDL_MessageBoxData& rxData, bool bNeedButton, s32& riButton)
{
    // riButton is not written on this path; callers may read it only after a true result.
    if (Tevra_SDL::IsHeadless())
        return false;
    for (;;)
    {
        // SDL reports -1 when a box closes without a button. Button ids must therefore not be
        // negative, or a box that needs an answer would come up again after every choice.
        riButton = -1;
        if (SDL_ShowMessageBox(&rxData, &riButton) != 0)
            return false;
        if (riButton >= 0 || !bNeedButton)
            return true;
    }
}

// Return chooses "Ignore Always". No button is marked for Escape, so closing the box that way
// brings it up again.
eDialogResult ShowAssertDialog(const char* pcText)
{
    // "Disable Asserts" is hidden: it is not offered.
    const SDL_MessageBoxButtonData axButtons[] = {
        {0, static_cast<s32>(eDialogResult::Break), "Break"},
        {0, static_cast<s32>(eDialogResult::IgnoreOnce), "Ignore Once"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<s32>(eDialogResult::IgnoreAlways), "Ignore Always"},
    };
    // Kept in a named local because xData holds only a pointer to the characters, which must stay
    // valid until ShowBox returns.
    const std::string xText = WithoutCarriageReturns(pcText) + "\n\n" + BREAK_NOTE;
    const SDL_MessageBoxData xData{SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                   Tevra_Windows::GetWindowHandle(),
                                   ASSERT_CAPTION,
                                   xText.c_str(),
                                   static_cast<s32>(sizeof(axButtons) / sizeof(axButtons[0])),
                                   axButtons,
                                   nullptr};
    s32 iButton;
    if (!ShowBox(xData, true, iButton))
        return eDialogResult::NotShown;
    return static_cast<eDialogResult>(iButton);
}

// Neither button is marked as the default for Return or Escape, and the question repeats until one
// is chosen, so the result is Yes, No or NotShown.
eYesNo AskYesNo(const char* pcText, const char* pcCaption)
{
    const SDL_MessageBoxButtonData axButtons[] = {
        {0, static_cast<s32>(eYesNo::Yes), "Yes"},
        {0, static_cast<s32>(eYesNo::No), "No"},
    };
    const std::string xText = WithoutCarriageReturns(pcText);
    const SDL_MessageBoxData xData{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                   Tevra_Windows::GetWindowHandle(),
                                   pcCaption ? pcCaption : "",
                                   xText.c_str(),
                                   2,
                                   axButtons,
                                   nullptr};
    s32 iButton;
    if (!ShowBox(xData, true, iButton))
        return eYesNo::NotShown;
    return static_cast<eYesNo>(iButton);
}

bool SetClipboardText(const char* pcText)
{
    // SDL's clipboard belongs to the video subsystem and cannot be used before that is up. A null
    // text is set as an empty one.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    return SDL_SetClipboardText(pcText ? pcText : "") == 0;
}

// The pointer belongs to the game while it runs; a dialog needs it back.
void BeforeModalDialog()
{
    Tevra_Mouse::SetCaptured(false);
}

// Keys held while a full-screen dialog was up would stick.
void AfterModalDialog()
{
    // Has no effect on the pointer while the mouse is not set up, so a dialog shown before
    // Tevra_Mouse::Initialise leaves it free.
    Tevra_Mouse::SetCaptured(true);
    if (Tevra_Windows::IsFullScreen())
        Tevra_Input::ClearAll();
}
} // namespace

void Tevra_PlatformDialogs::Install()
{
    Tevra_PlatformDebug::DialogServices xServices;
    xServices.pfnShowAssertDialog = &ShowAssertDialog;
    xServices.pfnAskYesNo = &AskYesNo;
    xServices.pfnSetClipboardText = &SetClipboardText;
    xServices.pfnBeforeModalDialog = &BeforeModalDialog;
    xServices.pfnAfterModalDialog = &AfterModalDialog;
    Tevra_PlatformDebug::SetDialogServices(&xServices);
}

void Tevra_PlatformDialogs::Remove()
{
    Tevra_PlatformDebug::SetDialogServices(nullptr);
}

// Return and Escape both press OK, and closing the box any other way also counts as shown, because
// no particular button is needed. The button id is therefore ignored.
bool Tevra_PlatformDialogs::ShowErrorBox(const char* pcText, const char* pcCaption)
{
    const SDL_MessageBoxButtonData xButton{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                           0, "OK"};
    const std::string xText = WithoutCarriageReturns(pcText);
    // Before the main window exists the handle is null, and SDL then shows the box without a
    // parent.
    const SDL_MessageBoxData xData{SDL_MESSAGEBOX_ERROR,  Tevra_Windows::GetWindowHandle(), pcCaption ? pcCaption : "",
                                   xText.c_str(),         1,
                                   &xButton,              nullptr};
    s32 iButton;
    return ShowBox(xData, false, iButton);
}
