#pragma once
// Keyboard translation. SDL names a physical key by its scancode; the engine's key codes are made from the
// virtual-key and scan codes a Windows keyboard gives for the same key, so that every key reaches the same one of
// the engine's key slots on every machine and the key codes kept in the save file stay valid.
//
// A key event carries the character the key gives in the current layout with no modifier and no lock key down,
// or its virtual key + 256 when it gives none; the numeric-keypad keys (virtual keys 96 to 111) always give
// virtual key + 256. Shift, Alt and Ctrl also report a side code: 416 left Shift, 417 right Shift (only with an
// extended Shift event, which a keyboard never sends: the right Shift key is not an extended key), 418 left Alt,
// 419 right Alt, 420 left Ctrl, 421 right Ctrl.

#include "Independent/Core/Tevra_Types.h"

// Windows virtual-key codes of the keys the platform layer names.
namespace Tevra_VirtualKeys
{
enum : u8
{
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_SLEEP = 0x5F,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F13 = 0x7C,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_BROWSER_BACK = 0xA6,
    VK_BROWSER_FORWARD = 0xA7,
    VK_BROWSER_REFRESH = 0xA8,
    VK_BROWSER_STOP = 0xA9,
    VK_BROWSER_SEARCH = 0xAA,
    VK_BROWSER_FAVORITES = 0xAB,
    VK_BROWSER_HOME = 0xAC,
    VK_VOLUME_MUTE = 0xAD,
    VK_VOLUME_DOWN = 0xAE,
    VK_VOLUME_UP = 0xAF,
    VK_MEDIA_NEXT_TRACK = 0xB0,
    VK_MEDIA_PREV_TRACK = 0xB1,
    VK_MEDIA_STOP = 0xB2,
    VK_MEDIA_PLAY_PAUSE = 0xB3,
    VK_LAUNCH_MAIL = 0xB4,
    VK_LAUNCH_MEDIA_SELECT = 0xB5,
    VK_LAUNCH_APP1 = 0xB6,
    VK_LAUNCH_APP2 = 0xB7,
    VK_OEM_1 = 0xBA,      // ;:
    VK_OEM_PLUS = 0xBB,   // =+
    VK_OEM_COMMA = 0xBC,  // ,<
    VK_OEM_MINUS = 0xBD,  // -_
    VK_OEM_PERIOD = 0xBE, // .>
    VK_OEM_2 = 0xBF,      // /?
    VK_OEM_3 = 0xC0,      // `~
    VK_OEM_4 = 0xDB,      // [{
    VK_OEM_5 = 0xDC,      // \|
    VK_OEM_6 = 0xDD,      // ]}
    VK_OEM_7 = 0xDE,      // '"
    VK_OEM_102 = 0xE2,    // the extra key of ISO keyboards
};
} // namespace Tevra_VirtualKeys

class Tevra_KeyTranslation
{
public:
    // The Windows identity of a key.
    struct Key
    {
        u8 uVirtualKey;
        u8 uScanCode;
        bool bExtended;
    };

    // The character an SDL scancode gives in the current layout, as a Unicode code point (0 when none).
    using LayoutFunction = u32 (*)(s32 iScancode);

    static constexpr u32 VIRTUAL_KEY_CODE_BASE = 256;
    static constexpr u32 KEYPAD_FIRST_VIRTUAL_KEY = 96;  // VK_NUMPAD0
    static constexpr u32 KEYPAD_LAST_VIRTUAL_KEY = 111;  // VK_DIVIDE
    // Key codes the mouse owns (buttons 425..429, wheel 430 and 431): a keyboard key never reports them.
    static constexpr u32 FIRST_MOUSE_CODE = 425;
    static constexpr u32 LAST_MOUSE_CODE = 431;

    // The key an SDL scancode stands for; false for a key the engine does not know. While Num Lock is off the
    // keypad digits and point give the navigation keys (Home, Up, ...), as on a Windows keyboard.
    static bool FromScancode(s32 iScancode, bool bNumLock, Key& rxKey);

    // Builds the translation table (256 virtual keys x 256 scan codes) from the layout and the modifier side
    // table. Run when the window is created and whenever the keyboard layout changes.
    static void Build(LayoutFunction pfnLayout);

    // The table's character for a key, 0 when it gives none.
    static u8 GetCharacter(u8 uVirtualKey, u8 uScanCode);
    // The engine key code of a key event.
    static u32 GetKeyCode(u8 uVirtualKey, u8 uScanCode);
    // The side code of a modifier key event (416..421), 0 for any other key.
    static u32 GetModifierCode(u8 uVirtualKey, bool bExtended);

    // Reports a key event to the input layer: the key code, then its side code. A key-up reports the codes its
    // key-down reported, so a key never sticks when Num Lock changes while it is held. Keys whose code would land on
    // the mouse's slots (the browser-stop, search, favourites, home and volume keys) are not reported at all.
    static void ReportKey(s32 iScancode, bool bNumLock, bool bDown);
    // Forgets which codes the held keys reported.
    static void ForgetHeldKeys();

    // Writes the SDL scancodes that give a virtual key (both keys for Shift, Ctrl and Alt, the keypad key and its
    // navigation twin, ...); returns how many were written.
    static u32 FindScancodes(u8 uVirtualKey, s32* piScancodes, u32 uMaxScancodes);
};
