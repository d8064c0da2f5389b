#pragma once
// The one main window and its message pump, over SDL. The window runs full screen at the desktop's size, or with
// "-subwindow" as a framed window with a 1024 x 768 client area, centred. The pump dispatches every pending event
// each frame; while the window is inactive and the game has asked for it (pause-when-inactive), it keeps handling
// events every 5 ms until the window is active again, so that a local game stands still in the background.
//
// Closing the window does nothing: the program ends only when the game says so. Keyboard events become engine key
// codes (Tevra_KeyTranslation); typed text fills a queue of 100 UTF-16 characters per frame; the wheel and the
// mouse go to the input layer.

#include "Independent/Core/Tevra_Types.h"

struct SDL_Window;
union SDL_Event;

class Tevra_Windows
{
public:
    static constexpr u32 CHAR_QUEUE_SIZE = 100;
    static constexpr s32 SUBWINDOW_CLIENT_WIDTH = 1024;
    static constexpr s32 SUBWINDOW_CLIENT_HEIGHT = 768;
    static constexpr u32 INACTIVE_SLEEP_MS = 5;
    static constexpr s32 WHEEL_DELTA = 120; // the wheel amount of one notch
    static constexpr const char* WINDOW_TITLE = "GLYNT WB";

    // Starts SDL's video, creates and shows the window, builds the key tables, installs the dialog services,
    // sets the active and pause-when-inactive flags and records the main thread. False when the window could
    // not be made (the reason goes to the debugger output).
    static bool CreateMainWindow(bool bFullScreen);
    static void DestroyMainWindow();
    static bool IsCreated();

    // One platform frame of event handling.
    static void PumpMessages();
    // True once after the close box (or the desktop's own quit, such as logging out) asked the program to end;
    // the window itself stays until the game ends.
    static bool TakeCloseRequest();
    // Handles one event as the window does; the pump's dispatch.
    static void HandleEvent(const SDL_Event& rxEvent);

    // In windowed mode, resizes the window so that its client area has the given size, keeping it on screen.
    static void SetClientSize(s32 iWidth, s32 iHeight);

    static bool IsMainThread();
    static SDL_Window* GetWindowHandle();
    static bool IsFullScreen();
    static bool IsActive();

    static void SetPauseWhenInactive(bool bPause);
    static bool GetPauseWhenInactive();

    // The window rectangle (frame included) and its size.
    static s32 GetWindowLeft();
    static s32 GetWindowTop();
    static s32 GetWindowRight();
    static s32 GetWindowBottom();
    static s32 GetWindowWidth();
    static s32 GetWindowHeight();

    // Rebuilds the key translation from the current keyboard layout.
    static void BuildKeyTranslation();

    // The characters typed since the start of this frame's pump.
    static const char16_t* GetCharQueue();
    static u32 GetCharCount();
    // Appends one character; characters beyond the 100th of a frame are dropped.
    static void AddChar(char16_t cChar);
    // Empties the queue (the pump does at its start).
    static void ClearCharQueue();

    // The signed wheel amount of the last wheel event (120 per notch), taken and cleared by the input update.
    static f32 GetWheelDelta();
    static void ClearWheelDelta();
};
