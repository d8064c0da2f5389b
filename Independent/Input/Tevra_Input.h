#pragma once
// The engine's controller state. Once per frame it is rebuilt from the platform's keyboard, mouse and joystick into
// 533 key slots (a byte each, 0 or 255) for this frame and the previous one, and 39 analogue values; everything
// above reads these (the game's controllers, the console, menus, development keys).
//
// Key slots: 0 never set; 1..431 keyboard (the character a key gives in the current layout, or its virtual key +
// 256); 416..421 left and right Shift, Alt, Ctrl; 425..429 mouse buttons 0..4; 430 and 431 wheel up and down (one
// frame); 433..436 joystick hat up, down, left, right; 449..464 joystick buttons 0..15.
// Analogue values: 1 and 2 mouse X and Y speed (counts per second / 512); 3 joystick X, 4 joystick Y negated (up
// is positive), 5 slider 0, 6 slider 1 negated, 23..26 joystick Z, Rx, Ry and Rz. The others stay 0 here.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Input
{
public:
    static constexpr u32 NUM_KEYS = 533;
    static constexpr u32 NUM_ANALOGUES = 39;
    static constexpr u8 KEY_DOWN = 255;
    static constexpr f32 ANALOGUE_MOVED_THRESHOLD = 0.01f;

    // Key slots with a fixed meaning.
    enum eKey : u32
    {
        KEY_BACKSPACE = 8,
        KEY_TAB = 9,
        KEY_ENTER = 13, // the main and the keypad Enter key both type a carriage return
        KEY_ESCAPE = 27,
        KEY_CTRL = 273, // either Ctrl key, by its virtual key
        KEY_PAGE_UP = 289,
        KEY_PAGE_DOWN = 290,
        KEY_END = 291,
        KEY_HOME = 292,
        KEY_LEFT = 293,
        KEY_UP = 294,
        KEY_RIGHT = 295,
        KEY_DOWN_ARROW = 296,
        KEY_DELETE = 302,
        KEY_KEYPAD_0 = 352,
        KEY_KEYPAD_9 = 361,
        KEY_LEFT_SHIFT = 416,
        KEY_RIGHT_SHIFT = 417,
        KEY_LEFT_ALT = 418,
        KEY_RIGHT_ALT = 419,
        KEY_LEFT_CTRL = 420,
        KEY_RIGHT_CTRL = 421,
        KEY_MOUSE_BUTTON_0 = 425,
        KEY_WHEEL_UP = 430,
        KEY_WHEEL_DOWN = 431,
        KEY_HAT_UP = 433,
        KEY_HAT_DOWN = 434,
        KEY_HAT_LEFT = 435,
        KEY_HAT_RIGHT = 436,
        KEY_JOYSTICK_BUTTON_0 = 449,
    };

    enum eAnalogue : u32
    {
        ANALOGUE_MOUSE_X = 1,
        ANALOGUE_MOUSE_Y = 2,
        ANALOGUE_JOYSTICK_X = 3,
        ANALOGUE_JOYSTICK_Y = 4,
        ANALOGUE_JOYSTICK_SLIDER_0 = 5,
        ANALOGUE_JOYSTICK_SLIDER_1 = 6,
        ANALOGUE_JOYSTICK_Z = 23,
        ANALOGUE_JOYSTICK_RX = 24,
        ANALOGUE_JOYSTICK_RY = 25,
        ANALOGUE_JOYSTICK_RZ = 26,
    };

    // The game's hook that picks the active joystick once the platform input has started. A hook installed while
    // the input runs is called at once.
    using JoystickHook = void (*)();
    static void SetJoystickHook(JoystickHook pfnHook);

    // Clears everything, starts the platform input, calls the game's joystick hook. Engine start-up.
    static void Initialise();
    // Stops the platform input.
    static void Shutdown();
    static bool IsInitialised();

    // Clears current and previous key states, the analogue values and the platform's held and latched keys (on
    // window activation and after a full-screen dialog).
    static void ClearAll();

    // The per-frame rebuild, at the start of every game frame.
    static void UpdateKeyStates();

    // Computed once per frame on first use. A key is newly pressed when it is down now and was up in the previous
    // frame; an analogue value has moved when its magnitude is above 0.01.
    static bool IsAnyKeyDown();
    static bool IsAnyKeyNewlyPressed();
    static bool IsAnyAnalogueMoved();

    static bool IsKeyNewlyPressed(u32 uSlot);
    // This frame's and the previous frame's byte of a slot (0 for a slot out of range).
    static u8 GetKeyState(u32 uSlot);
    static u8 GetPreviousKeyState(u32 uSlot);
    static f32 GetAnalogue(u32 uIndex);

    // The characters typed this frame.
    static const char16_t* GetChars();
    static u32 GetCharCount();

    // A filter returns non-zero for a key code or character it handles itself.
    using EditFilter = s32 (*)(u32 uCode);

    // Edits a wide text line of the given capacity (terminator included) with a cursor index: when the
    // characters are this frame's typed ones, first each editing key newly pressed this frame (Home, End, Left,
    // Right, Up, Down, Delete, Page Up, Page Down) that the filter leaves, then each character the filter leaves.
    static void EditTextLine(char16_t* pcText, u32 uCapacity, u32& ruCursor, EditFilter pfnFilter,
                             const char16_t* pcChars, u32 uCharCount);
    // Applies one key code or character to the line.
    static void ApplyEditKey(u32 uCode, char16_t* pcText, u32 uCapacity, u32& ruCursor);
};
