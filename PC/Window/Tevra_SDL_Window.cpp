/*
 * Owns the main SDL window and passes SDL's events on to the engine. CreateMainWindow starts the
 * video subsystem, makes the window, and then builds the key table and installs the dialogs that
 * depend on it; DestroyMainWindow takes the window and dialogs down again. PumpMessages drains
 * SDL's queue through HandleEvent, which sends keys to the key translation, mouse movement and
 * buttons to the mouse buffer, and typed text to a character queue. Focus events set the active
 * flag, which decides whether the pump returns or keeps waiting. The character queue holds the
 * text of one pump, while the wheel value stays until it is cleared or replaced.
 */
#include "PC/Window/Tevra_SDL_Window.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Input/Tevra_Input.h"
#include "PC/Core/Tevra_SDL.h"
#include "PC/Window/Tevra_PlatformDialogs.h"
#include "PC/Window/Tevra_KeyTranslation.h"
#include "PC/Window/Tevra_Mouse.h"

#include <SDL.h>
#include <initializer_list>
#include <thread>

namespace
{
// Non-null exactly while the window exists; creation, destruction and resizing all test it.
SDL_Window* s_pxWindow = nullptr;
bool s_bFullScreen = true;
bool s_bActive = false;
bool s_bCloseRequested = false;
bool s_bPauseWhenInactive = false;
// The thread that last created the window. Until then it holds the id of no thread, so
// IsMainThread is false for every caller.
std::thread::id s_xMainThread;

// The outer rectangle in desktop coordinates. Right and bottom are left + width and top + height,
// one past the last pixel.
s32 s_iWindowLeft = 0;
s32 s_iWindowTop = 0;
s32 s_iWindowRight = 0;
s32 s_iWindowBottom = 0;
s32 s_iWindowWidth = 0;
s32 s_iWindowHeight = 0;

// Not zero-terminated: only the first s_uCharCount units are valid.
char16_t s_acCharQueue[Tevra_Windows::CHAR_QUEUE_SIZE];
u32 s_uCharCount = 0;
f32 s_fWheelDelta = 0.0f;

// The frame around the client area (0 where the video driver draws none).
void GetFrame(s32& riTop, s32& riLeft, s32& riBottom, s32& riRight)
{
    riTop = riLeft = riBottom = riRight = 0;
    // The sizes are zeroed again after a failure, so callers can add them without a check of their
    // own.
    if (s_pxWindow && SDL_GetWindowBordersSize(s_pxWindow, &riTop, &riLeft, &riBottom, &riRight) != 0)
        riTop = riLeft = riBottom = riRight = 0;
}

// Stores the window rectangle, frame included, from where the window is now.
void StoreWindowRect()
{
    s32 iX = 0;
    s32 iY = 0;
    s32 iClientWidth = 0;
    s32 iClientHeight = 0;
    SDL_GetWindowPosition(s_pxWindow, &iX, &iY);
    SDL_GetWindowSize(s_pxWindow, &iClientWidth, &iClientHeight);
    s32 iTop, iLeft, iBottom, iRight;
    GetFrame(iTop, iLeft, iBottom, iRight);
    // SDL gives the position and size of the client area, so the frame is added around it. A
    // client area of 800 x 600 at (100, 100) with a frame of 30 on top and 8 on the other sides
    // gives left 92, top 70, width 816, height 638, right 908 and bottom 708.
    s_iWindowLeft = iX - iLeft;
    s_iWindowTop = iY - iTop;
    s_iWindowWidth = iClientWidth + iLeft + iRight;
    s_iWindowHeight = iClientHeight + iTop + iBottom;
    s_iWindowRight = s_iWindowLeft + s_iWindowWidth;
    s_iWindowBottom = s_iWindowTop + s_iWindowHeight;
}

u32 LayoutCharacter(s32 iScancode)
{
    const SDL_Keycode iKey = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(iScancode));
    // SDL marks the keycodes of keys without a character, such as F1 or the arrows, with this bit;
    // the remaining keycodes are the character itself.
    return (iKey & SDLK_SCANCODE_MASK) ? 0 : static_cast<u32>(iKey);
}

// Appends UTF-8 text to the character queue as UTF-16 code units.
void AddText(const char* pcText)
{
    // Read as unsigned bytes, because with a signed char the bytes from 0x80 up would be negative
    // and pass the ASCII test.
    const unsigned char* pc = reinterpret_cast<const unsigned char*>(pcText);
    while (*pc)
    {
        u32 uCodePoint;
        u32 uFollowing;
        if (*pc < 0x80)
        {
            uCodePoint = *pc;
            uFollowing = 0;
        }
        else if ((*pc & 0xE0) == 0xC0)
        {
            // The lead byte keeps its low 5, 4 or 3 bits for a sequence of 2, 3 or 4 bytes; each
            // following byte adds 6 more.
            uCodePoint = *pc & 0x1F;
            uFollowing = 1;
        }
        else if ((*pc & 0xF0) == 0xE0)
        {
            uCodePoint = *pc & 0x0F;
            uFollowing = 2;
        }
        else if ((*pc & 0xF8) == 0xF0)
        {
            uCodePoint = *pc & 0x07;
            uFollowing = 3;
        }
        else
        {
            ++pc; // not a lead byte
            continue;
        }
        ++pc;
        bool bValid = true;
        for (u32 u = 0; u < uFollowing; ++u, ++pc)
        {
            // The terminating zero fails this test too, so a sequence cut short does not run past
            // the end of the text. The byte that failed is not skipped: the outer loop looks at it
            // again as a possible lead byte.
            if ((*pc & 0xC0) != 0x80)
            {
                bValid = false;
                break;
            }
            uCodePoint = (uCodePoint << 6) | (*pc & 0x3F);
        }
        if (!bValid)
            continue;
        // Code points beyond 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
        // upper bits, 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
        if (uCodePoint >= 0x10000)
        {
            uCodePoint -= 0x10000;
            Tevra_Windows::AddChar(static_cast<char16_t>(0xD800 + (uCodePoint >> 10)));
            Tevra_Windows::AddChar(static_cast<char16_t>(0xDC00 + (uCodePoint & 0x3FF)));
        }
        else
        {
            Tevra_Windows::AddChar(static_cast<char16_t>(uCodePoint));
        }
    }
}

// The control characters a key gives as typed text (backspace, tab, return, escape), which SDL's text events
// leave out.
void AddKeyCharacter(SDL_Scancode eScancode)
{
    // Called for key-downs only, and SDL repeats those while a key is held, so a held backspace
    // goes on adding characters.
    switch (eScancode)
    {
    case SDL_SCANCODE_BACKSPACE:
        Tevra_Windows::AddChar(u'\b');
        break;
    case SDL_SCANCODE_TAB:
        Tevra_Windows::AddChar(u'\t');
        break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        Tevra_Windows::AddChar(u'\r');
        break;
    case SDL_SCANCODE_ESCAPE:
        Tevra_Windows::AddChar(char16_t{27});
        break;
    default:
        break;
    }
}

void QueueMouseButton(u8 uSdlButton, bool bDown)
{
    // The engine's buttons are left, right, middle, then the two side buttons.
    u8 uButton;
    // SDL counts the middle button before the right one, so the numbers are mapped one by one.
    // Buttons beyond these five are dropped.
    switch (uSdlButton)
    {
    case SDL_BUTTON_LEFT:
        uButton = 0;
        break;
    case SDL_BUTTON_RIGHT:
        uButton = 1;
        break;
    case SDL_BUTTON_MIDDLE:
        uButton = 2;
        break;
    case SDL_BUTTON_X1:
        uButton = 3;
        break;
    case SDL_BUTTON_X2:
        uButton = 4;
        break;
    default:
        return;
    }
    Tevra_Mouse::QueueEvent(Tevra_Mouse::Event{Tevra_Mouse::eField::Button, uButton, bDown ? 0x80 : 0});
}

void HandleWindowEvent(const SDL_WindowEvent& rxEvent)
{
    switch (rxEvent.event)
    {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // In full screen the rectangle stays as CreateMainWindow set it.
        if (!s_bFullScreen && s_pxWindow)
            StoreWindowRect();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        s_bActive = true;
        Tevra_Input::ClearAll();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // With pausing on, PumpMessages now keeps its caller waiting until the focus returns or a
        // quit event arrives.
        s_bActive = false;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // The window stays: the program ends only when the game says so.
        break;
    default:
        break;
    }
}
} // namespace

bool Tevra_Windows::CreateMainWindow(bool bFullScreen)
{
    if (!TEVRA_VERIFY(!s_pxWindow, "The main window already exists"))
        return true;
    // Every successful start must be matched by one QuitSubSystem: on the failure path below or in
    // DestroyMainWindow.
    if (!Tevra_SDL::InitSubSystem(SDL_INIT_VIDEO))
        return false;
    s_bFullScreen = bFullScreen;

    u32 uFlags = SDL_WINDOW_SHOWN;
    s32 iX;
    s32 iY;
    s32 iWidth;
    s32 iHeight;
    if (bFullScreen)
    {
        SDL_DisplayMode xMode;
        if (SDL_GetDesktopDisplayMode(0, &xMode) != 0)
        {
            // When the desktop mode cannot be read, the size of the windowed mode stands in for
            // it.
            xMode.w = SUBWINDOW_CLIENT_WIDTH;
            xMode.h = SUBWINDOW_CLIENT_HEIGHT;
        }
        iX = 0;
        iY = 0;
        iWidth = xMode.w;
        iHeight = xMode.h;
        uFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    else
    {
        iX = SDL_WINDOWPOS_CENTERED;
        iY = SDL_WINDOWPOS_CENTERED;
        iWidth = SUBWINDOW_CLIENT_WIDTH;
        iHeight = SUBWINDOW_CLIENT_HEIGHT;
    }

    // The window is made for the render device: an OpenGL 3.3 core context, double-buffered, asked for the back
    // buffer's formats (8-bit colour and alpha, 24-bit depth, 8-bit stencil) so that frames can be drawn straight
    // into it; a driver without them gets its own, and the device draws into a back buffer of its own. Where the
    // video driver has no OpenGL the window is made without, and the device says why it cannot draw.
    const auto SetContextAttributes = []() {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    };
    // The attributes must be set before SDL_CreateWindow, which uses them to choose the window's
    // pixel format.
    SetContextAttributes();
    for (const SDL_GLattr eChannel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE, SDL_GL_ALPHA_SIZE})
        SDL_GL_SetAttribute(eChannel, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    s_pxWindow = SDL_CreateWindow(WINDOW_TITLE, iX, iY, iWidth, iHeight, uFlags | SDL_WINDOW_OPENGL);
    if (!s_pxWindow)
    {
        // The reset inside drops the colour, depth and stencil sizes of the first try, so the
        // second asks only for the context version, the profile and double buffering.
        SetContextAttributes();
        s_pxWindow = SDL_CreateWindow(WINDOW_TITLE, iX, iY, iWidth, iHeight, uFlags | SDL_WINDOW_OPENGL);
    }
    if (!s_pxWindow)
        s_pxWindow = SDL_CreateWindow(WINDOW_TITLE, iX, iY, iWidth, iHeight, uFlags);
    Tevra_SDL::KeepLoadedLibraries();
    if (!s_pxWindow)
    {
        Tevra_PlatformLogfile::DebugPrintf("The main window could not be created: %s\n", SDL_GetError());
        Tevra_SDL::QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (bFullScreen)
    {
        // A full-screen window has no frame, so the rectangle is the desktop size at the origin
        // and is not measured.
        s_iWindowLeft = 0;
        s_iWindowTop = 0;
        s_iWindowWidth = iWidth;
        s_iWindowHeight = iHeight;
        s_iWindowRight = iWidth;
        s_iWindowBottom = iHeight;
    }
    else
    {
        StoreWindowRect();
    }

    // No pointer is drawn over the window; typed text arrives as text events.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    // Needs the video subsystem running, since the characters come from SDL's current layout, and
    // must come before the first key event is handled.
    BuildKeyTranslation();
    Tevra_PlatformDialogs::Install();
    // Assumed active until a focus-lost event says otherwise; if this were false, the first
    // PumpMessages would wait for a focus event.
    s_bActive = true;
    s_bPauseWhenInactive = true;
    s_xMainThread = std::this_thread::get_id();
    s_uCharCount = 0;
    s_fWheelDelta = 0.0f;
    return true;
}

void Tevra_Windows::DestroyMainWindow()
{
    if (!s_pxWindow)
        return;
    // Done while the window still exists, because the dialogs use it as their parent.
    Tevra_PlatformDialogs::Remove();
    SDL_StopTextInput();
    SDL_DestroyWindow(s_pxWindow);
    // Makes a second call do nothing and lets CreateMainWindow run again.
    s_pxWindow = nullptr;
    s_bActive = false;
    // What was typed into the window and not yet taken goes with it.
    ClearCharQueue();
    s_fWheelDelta = 0.0f;
    Tevra_SDL::QuitSubSystem(SDL_INIT_VIDEO);
}

bool Tevra_Windows::IsCreated()
{
    return s_pxWindow != nullptr;
}

void Tevra_Windows::PumpMessages()
{
    // Typed text lasts until the next pump, so it has to be read between two calls.
    ClearCharQueue();
    for (;;)
    {
        SDL_Event xEvent;
        while (SDL_PollEvent(&xEvent))
        {
            // A quit event only cuts this pass short and is kept for the game to take; the game decides when the
            // program ends.
            if (xEvent.type == SDL_QUIT)
            {
                // Events behind the quit event stay in SDL's queue for the next call. The return
                // also ends the wait of an inactive window.
                s_bCloseRequested = true;
                return;
            }
            HandleEvent(xEvent);
        }
        // While the window is inactive and pausing is on, the loop keeps polling with a sleep
        // between passes, so the focus-gained event that ends the wait can still be handled.
        if (!s_bPauseWhenInactive || s_bActive)
            return;
        SDL_Delay(INACTIVE_SLEEP_MS);
    }
}

bool Tevra_Windows::TakeCloseRequest()
{
    // Reading clears the flag, so several quit events before one call count as a single request.
    const bool bRequested = s_bCloseRequested;
    s_bCloseRequested = false;
    return bRequested;
}

void Tevra_Windows::HandleEvent(const SDL_Event& rxEvent)
{
    switch (rxEvent.type)
    {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(rxEvent.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const bool bDown = rxEvent.type == SDL_KEYDOWN;
        // Num Lock is taken from the event itself, so it is the state at the time of the key press
        // and not at the time of the pump.
        Tevra_KeyTranslation::ReportKey(rxEvent.key.keysym.scancode, (rxEvent.key.keysym.mod & KMOD_NUM) != 0,
                                        bDown);
        if (bDown)
            AddKeyCharacter(rxEvent.key.keysym.scancode);
        break;
    }
    case SDL_TEXTINPUT:
        AddText(rxEvent.text.text);
        break;
    case SDL_KEYMAPCHANGED:
        BuildKeyTranslation();
        break;
    case SDL_MOUSEWHEEL:
    {
        // A flipped wheel reports the opposite sign; turning it back gives the same direction on
        // every system setting.
        s32 iAmount = rxEvent.wheel.y;
        if (rxEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            iAmount = -iAmount;
        // Purely horizontal scrolling has y = 0 and leaves the value alone. A new movement
        // replaces the old value and is not added to it.
        if (iAmount != 0)
            s_fWheelDelta = static_cast<f32>(iAmount * WHEEL_DELTA);
        break;
    }
    case SDL_MOUSEMOTION:
        // Each axis takes its own place in the mouse buffer, so 32 diagonal movements fill its 64
        // places; an axis that did not move takes none.
        if (rxEvent.motion.xrel)
            Tevra_Mouse::QueueEvent(Tevra_Mouse::Event{Tevra_Mouse::eField::X, 0, rxEvent.motion.xrel});
        if (rxEvent.motion.yrel)
            Tevra_Mouse::QueueEvent(Tevra_Mouse::Event{Tevra_Mouse::eField::Y, 0, rxEvent.motion.yrel});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        QueueMouseButton(rxEvent.button.button, rxEvent.type == SDL_MOUSEBUTTONDOWN);
        break;
    default:
        break;
    }
}

void Tevra_Windows::SetClientSize(s32 iWidth, s32 iHeight)
{
    if (s_bFullScreen || !s_pxWindow)
        return;
    s32 iTop, iLeft, iBottom, iRight;
    GetFrame(iTop, iLeft, iBottom, iRight);
    const s32 iWindowWidth = iWidth + iLeft + iRight;
    const s32 iWindowHeight = iHeight + iTop + iBottom;

    SDL_Rect xScreen{0, 0, iWindowWidth, iWindowHeight};
    const s32 iDisplay = SDL_GetWindowDisplayIndex(s_pxWindow);
    // Without known screen bounds, a screen of exactly the window's size at the origin is assumed,
    // so the checks below move a window with a positive left or top to 0.
    if (iDisplay < 0 || SDL_GetDisplayBounds(iDisplay, &xScreen) != 0)
        xScreen = SDL_Rect{0, 0, iWindowWidth, iWindowHeight};

    // The window keeps its place unless it would pass the right or bottom edge of the screen.
    s32 iNewLeft = s_iWindowLeft;
    s32 iNewTop = s_iWindowTop;
    // On a screen 1920 wide, a window 816 wide at 1500 would end at 2316 and is moved to 1104. One
    // wider than the screen starts at its left edge. A window already past the left or top edge is
    // not pulled back.
    if (iNewLeft + iWindowWidth > xScreen.x + xScreen.w)
        iNewLeft = iWindowWidth > xScreen.w ? xScreen.x : xScreen.x + xScreen.w - iWindowWidth;
    if (iNewTop + iWindowHeight > xScreen.y + xScreen.h)
        iNewTop = iWindowHeight > xScreen.h ? xScreen.y : xScreen.y + xScreen.h - iWindowHeight;

    SDL_SetWindowSize(s_pxWindow, iWidth, iHeight);
    // SDL places the client area, so the frame's left and top are added back to the outer corner,
    // the reverse of StoreWindowRect.
    SDL_SetWindowPosition(s_pxWindow, iNewLeft + iLeft, iNewTop + iTop);
    // Stored at once, so the getters give the new rectangle before the move and resize events are
    // pumped.
    s_iWindowLeft = iNewLeft;
    s_iWindowTop = iNewTop;
    s_iWindowWidth = iWindowWidth;
    s_iWindowHeight = iWindowHeight;
    s_iWindowRight = iNewLeft + iWindowWidth;
    s_iWindowBottom = iNewTop + iWindowHeight;
}

bool Tevra_Windows::IsMainThread()
{
    return std::this_thread::get_id() == s_xMainThread;
}

SDL_Window* Tevra_Windows::GetWindowHandle()
{
    return s_pxWindow;
}

bool Tevra_Windows::IsFullScreen()
{
    return s_bFullScreen;
}

bool Tevra_Windows::IsActive()
{
    return s_bActive;
}

void Tevra_Windows::SetPauseWhenInactive(bool bPause)
{
    // Takes effect at the pump's next check, after it has drained the event queue.
    s_bPauseWhenInactive = bPause;
}

bool Tevra_Windows::GetPauseWhenInactive()
{
    return s_bPauseWhenInactive;
}

s32 Tevra_Windows::GetWindowLeft()
{
    return s_iWindowLeft;
}

s32 Tevra_Windows::GetWindowTop()
{
    return s_iWindowTop;
}

s32 Tevra_Windows::GetWindowRight()
{
    return s_iWindowRight;
}

s32 Tevra_Windows::GetWindowBottom()
{
    return s_iWindowBottom;
}

s32 Tevra_Windows::GetWindowWidth()
{
    // Includes the frame, so it can be larger than the width passed to SetClientSize.
    return s_iWindowWidth;
}

s32 Tevra_Windows::GetWindowHeight()
{
    return s_iWindowHeight;
}

void Tevra_Windows::BuildKeyTranslation()
{
    Tevra_KeyTranslation::Build(&LayoutCharacter);
}

const char16_t* Tevra_Windows::GetCharQueue()
{
    // Points at the one shared array, which the next pump overwrites; read no more than
    // GetCharCount units.
    return s_acCharQueue;
}

u32 Tevra_Windows::GetCharCount()
{
    return s_uCharCount;
}

void Tevra_Windows::AddChar(char16_t cChar)
{
    // Once the queue is full, further characters are dropped and the earlier ones kept.
    if (s_uCharCount < CHAR_QUEUE_SIZE)
        s_acCharQueue[s_uCharCount++] = cChar;
}

void Tevra_Windows::ClearCharQueue()
{
    s_uCharCount = 0;
}

f32 Tevra_Windows::GetWheelDelta()
{
    // The pump does not reset this, so a reader that has used the movement must call
    // ClearWheelDelta or it will see the same value again.
    return s_fWheelDelta;
}

void Tevra_Windows::ClearWheelDelta()
{
    s_fWheelDelta = 0.0f;
}
