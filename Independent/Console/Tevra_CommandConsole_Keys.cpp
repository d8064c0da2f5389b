#include "Independent/Console/Tevra_CommandConsole_Parts.h"

#include "Independent/Console/Tevra_CommandConsole_IO.h"
#include "Independent/Input/Tevra_Input.h"

using namespace Tevra_CommandConsole_Parts;

// The keys the console reads while it is down: Tab completes, Enter runs the line, Escape clears it, the page keys
// (and Ctrl with Home or End) move the display's window, the arrows walk the history. Every other key goes on to
// the text entry.

s32 Tevra_CommandConsole::HandleKey(u32 uCode)
{
    switch (uCode)
    {
    case Tevra_Input::KEY_TAB:
        Complete();
        return 1;
    case Tevra_Input::KEY_ENTER:
    {
        bool bResult = false;
        ExecuteLine(GetInputLine(), true, true, bResult, nullptr);
        return 1;
    }
    case Tevra_Input::KEY_ESCAPE:
        ClearInputLine();
        return 1;
    case Tevra_Input::KEY_PAGE_UP:
    case Tevra_Input::KEY_PAGE_DOWN:
        if (Tevra_CommandConsole_IO* pxIO = GetIO())
            pxIO->SetFirstLine(uCode == Tevra_Input::KEY_PAGE_DOWN, false);
        return 1;
    case Tevra_Input::KEY_HOME:
    case Tevra_Input::KEY_END:
        // With Ctrl the window jumps; alone the keys move the cursor in the text entry.
        if (Tevra_Input::GetKeyState(Tevra_Input::KEY_CTRL) == 0)
            break;
        if (Tevra_CommandConsole_IO* pxIO = GetIO())
            pxIO->SetFirstLine(uCode == Tevra_Input::KEY_END, true);
        return 1;
    case Tevra_Input::KEY_UP:
    case Tevra_Input::KEY_DOWN_ARROW:
        BrowseHistory(uCode == Tevra_Input::KEY_UP);
        return 1;
    default:
        break;
    }
    ForgetCompletion();
    return 0;
}
