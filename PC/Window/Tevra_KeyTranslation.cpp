/*
 * Turns SDL scancodes into the virtual keys and set-1 scan codes of Windows, and those into the
 * key codes passed to Tevra_PC_Input. A constant table holds one row per supported key. Build
 * derives the character and modifier tables from it and must run before keys are reported, since
 * until then both are zero and no key has a character or a side code. ReportKey takes an SDL key
 * event through the row, the virtual key and the code, and remembers what each key-down sent so
 * that the key-up can release the same codes. FindScancodes goes the other way, from a virtual key
 * to the keys that can give it.
 */
#include "PC/Window/Tevra_KeyTranslation.h"

#include "Independent/Input/Tevra_PC_Input.h"

#include <SDL.h>
#include <array>
#include <cstring>

using namespace Tevra_VirtualKeys;

namespace
{
// How a key's character is found when the table is built.
enum eCharacterSource : u8
{
    CHARACTER_NONE,   // the key gives no character
    CHARACTER_FIXED,  // the key gives the same control character in every layout
    CHARACTER_LAYOUT, // the layout decides (letters, digits, punctuation)
};

// Several rows may share a virtual key. Return and keypad Enter even share the scan code 0x1C and
// differ only in the extended bit, so the virtual key alone does not identify a key.
struct KeyRow
{
    // Used directly as an array index when the row index is built, so it must lie in
    // 0..SDL_NUM_SCANCODES - 1.
    s32 iScancode;
    u8 uVirtualKey;
    u8 uScanCode;
    bool bExtended;
    eCharacterSource eSource;
    // Read only when eSource is CHARACTER_FIXED; the other helpers leave it 0.
    u8 uFixedCharacter;
    u8 uNumLockOffVirtualKey; // keypad keys: the navigation key they give while Num Lock is off, else 0
};

constexpr KeyRow Fixed(s32 iScancode, u8 uVirtualKey, u8 uScanCode, u8 uCharacter, bool bExtended = false)
{
    return KeyRow{iScancode, uVirtualKey, uScanCode, bExtended, CHARACTER_FIXED, uCharacter, 0};
}
// The character stays 0 here because Build asks the layout for it.
constexpr KeyRow Layout(s32 iScancode, u8 uVirtualKey, u8 uScanCode)
{
    return KeyRow{iScancode, uVirtualKey, uScanCode, false, CHARACTER_LAYOUT, 0, 0};
}
// With no character, such a key is reported by its virtual key plus VIRTUAL_KEY_CODE_BASE.
constexpr KeyRow Plain(s32 iScancode, u8 uVirtualKey, u8 uScanCode, bool bExtended = false)
{
    return KeyRow{iScancode, uVirtualKey, uScanCode, bExtended, CHARACTER_NONE, 0, 0};
}
// Keypad keys are not extended, which tells them from the navigation keys while Num Lock is off:
// keypad 7 then gives VK_HOME with scan code 0x47, as the Home key does, but only the Home key has
// the extended bit.
constexpr KeyRow Keypad(s32 iScancode, u8 uVirtualKey, u8 uScanCode, u8 uNumLockOffVirtualKey)
{
    return KeyRow{iScancode, uVirtualKey, uScanCode, false, CHARACTER_NONE, 0, uNumLockOffVirtualKey};
}

// Every key of a PC keyboard: its SDL scancode, the virtual key and the set-1 scan code (with the extended-key
// bit) that Windows reports for it. Letter, digit and punctuation keys carry the virtual key of their place on a
// US keyboard; their character comes from the current layout.
constexpr KeyRow s_axKeyRows[] = {
    Layout(SDL_SCANCODE_A, 'A', 0x1E), Layout(SDL_SCANCODE_B, 'B', 0x30), Layout(SDL_SCANCODE_C, 'C', 0x2E),
    Layout(SDL_SCANCODE_D, 'D', 0x20), Layout(SDL_SCANCODE_E, 'E', 0x12), Layout(SDL_SCANCODE_F, 'F', 0x21),
    Layout(SDL_SCANCODE_G, 'G', 0x22), Layout(SDL_SCANCODE_H, 'H', 0x23), Layout(SDL_SCANCODE_I, 'I', 0x17),
    Layout(SDL_SCANCODE_J, 'J', 0x24), Layout(SDL_SCANCODE_K, 'K', 0x25), Layout(SDL_SCANCODE_L, 'L', 0x26),
    Layout(SDL_SCANCODE_M, 'M', 0x32), Layout(SDL_SCANCODE_N, 'N', 0x31), Layout(SDL_SCANCODE_O, 'O', 0x18),
    Layout(SDL_SCANCODE_P, 'P', 0x19), Layout(SDL_SCANCODE_Q, 'Q', 0x10), Layout(SDL_SCANCODE_R, 'R', 0x13),
    Layout(SDL_SCANCODE_S, 'S', 0x1F), Layout(SDL_SCANCODE_T, 'T', 0x14), Layout(SDL_SCANCODE_U, 'U', 0x16),
    Layout(SDL_SCANCODE_V, 'V', 0x2F), Layout(SDL_SCANCODE_W, 'W', 0x11), Layout(SDL_SCANCODE_X, 'X', 0x2D),
    Layout(SDL_SCANCODE_Y, 'Y', 0x15), Layout(SDL_SCANCODE_Z, 'Z', 0x2C),

    Layout(SDL_SCANCODE_1, '1', 0x02), Layout(SDL_SCANCODE_2, '2', 0x03), Layout(SDL_SCANCODE_3, '3', 0x04),
    Layout(SDL_SCANCODE_4, '4', 0x05), Layout(SDL_SCANCODE_5, '5', 0x06), Layout(SDL_SCANCODE_6, '6', 0x07),
    Layout(SDL_SCANCODE_7, '7', 0x08), Layout(SDL_SCANCODE_8, '8', 0x09), Layout(SDL_SCANCODE_9, '9', 0x0A),
    Layout(SDL_SCANCODE_0, '0', 0x0B),

    Fixed(SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, '\r'), Fixed(SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, 27),
    Fixed(SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, '\b'), Fixed(SDL_SCANCODE_TAB, VK_TAB, 0x0F, '\t'),
    Fixed(SDL_SCANCODE_SPACE, VK_SPACE, 0x39, ' '),

    Layout(SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C), Layout(SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D),
    Layout(SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A), Layout(SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B),
    Layout(SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B), Layout(SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B),
    Layout(SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27), Layout(SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28),
    Layout(SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29), Layout(SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33),
    Layout(SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34), Layout(SDL_SCANCODE_SLASH, VK_OEM_2, 0x35),
    Layout(SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56),

    Plain(SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A),
    Plain(SDL_SCANCODE_F1, VK_F1 + 0, 0x3B), Plain(SDL_SCANCODE_F2, VK_F1 + 1, 0x3C),
    Plain(SDL_SCANCODE_F3, VK_F1 + 2, 0x3D), Plain(SDL_SCANCODE_F4, VK_F1 + 3, 0x3E),
    Plain(SDL_SCANCODE_F5, VK_F1 + 4, 0x3F), Plain(SDL_SCANCODE_F6, VK_F1 + 5, 0x40),
    Plain(SDL_SCANCODE_F7, VK_F1 + 6, 0x41), Plain(SDL_SCANCODE_F8, VK_F1 + 7, 0x42),
    Plain(SDL_SCANCODE_F9, VK_F1 + 8, 0x43), Plain(SDL_SCANCODE_F10, VK_F1 + 9, 0x44),
    Plain(SDL_SCANCODE_F11, VK_F1 + 10, 0x57), Plain(SDL_SCANCODE_F12, VK_F1 + 11, 0x58),
    Plain(SDL_SCANCODE_F13, VK_F13 + 0, 0x64), Plain(SDL_SCANCODE_F14, VK_F13 + 1, 0x65),
    Plain(SDL_SCANCODE_F15, VK_F13 + 2, 0x66), Plain(SDL_SCANCODE_F16, VK_F13 + 3, 0x67),
    Plain(SDL_SCANCODE_F17, VK_F13 + 4, 0x68), Plain(SDL_SCANCODE_F18, VK_F13 + 5, 0x69),
    Plain(SDL_SCANCODE_F19, VK_F13 + 6, 0x6A), Plain(SDL_SCANCODE_F20, VK_F13 + 7, 0x6B),
    Plain(SDL_SCANCODE_F21, VK_F13 + 8, 0x6C), Plain(SDL_SCANCODE_F22, VK_F13 + 9, 0x6D),
    Plain(SDL_SCANCODE_F23, VK_F13 + 10, 0x6E), Plain(SDL_SCANCODE_F24, VK_F13 + 11, 0x76),

    Plain(SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true), Plain(SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46),
    Plain(SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45), Plain(SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true),
    Plain(SDL_SCANCODE_HOME, VK_HOME, 0x47, true), Plain(SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true),
    Plain(SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true), Plain(SDL_SCANCODE_END, VK_END, 0x4F, true),
    Plain(SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true), Plain(SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true),
    Plain(SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true), Plain(SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true),
    Plain(SDL_SCANCODE_UP, VK_UP, 0x48, true),

    Plain(SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true), Plain(SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true),
    Plain(SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37), Plain(SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A),
    Plain(SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E), Fixed(SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, '\r', true),
    Keypad(SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 0x4F, VK_END), Keypad(SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, 0x50, VK_DOWN),
    Keypad(SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, 0x51, VK_NEXT), Keypad(SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0x4B, VK_LEFT),
    Keypad(SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, 0x4C, VK_CLEAR),
    Keypad(SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, 0x4D, VK_RIGHT),
    Keypad(SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47, VK_HOME), Keypad(SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0x48, VK_UP),
    Keypad(SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, 0x49, VK_PRIOR),
    Keypad(SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, 0x52, VK_INSERT),
    Keypad(SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, VK_DELETE),

    Plain(SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true), Plain(SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true),
    Plain(SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true), Plain(SDL_SCANCODE_SLEEP, VK_SLEEP, 0x5F, true),

    Plain(SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A), Plain(SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36),
    Plain(SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D), Plain(SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true),
    Plain(SDL_SCANCODE_LALT, VK_MENU, 0x38), Plain(SDL_SCANCODE_RALT, VK_MENU, 0x38, true),

    Plain(SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK, 0x6A, true),
    Plain(SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD, 0x69, true),
    Plain(SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH, 0x67, true),
    Plain(SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP, 0x68, true),
    Plain(SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH, 0x65, true),
    Plain(SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES, 0x66, true),
    Plain(SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME, 0x32, true),
    Plain(SDL_SCANCODE_MUTE, VK_VOLUME_MUTE, 0x20, true), Plain(SDL_SCANCODE_AUDIOMUTE, VK_VOLUME_MUTE, 0x20, true),
    Plain(SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN, 0x2E, true),
    Plain(SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP, 0x30, true),
    Plain(SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK, 0x19, true),
    Plain(SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK, 0x10, true),
    Plain(SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP, 0x24, true),
    Plain(SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE, 0x22, true),
    Plain(SDL_SCANCODE_MAIL, VK_LAUNCH_MAIL, 0x6C, true),
    Plain(SDL_SCANCODE_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT, 0x6D, true),
    Plain(SDL_SCANCODE_COMPUTER, VK_LAUNCH_APP1, 0x6B, true),
    Plain(SDL_SCANCODE_CALCULATOR, VK_LAUNCH_APP2, 0x21, true),
};

// The row of each SDL scancode, or -1.
std::array<s16, SDL_NUM_SCANCODES> BuildRowIndex()
{
    std::array<s16, SDL_NUM_SCANCODES> aiIndex{};
    // Row 0 is a real row (the A key), so an absent key needs -1 and not the zero the array starts
    // with.
    aiIndex.fill(-1);
    // If two rows named the same scancode, the later one would win here, while FindScancodes would
    // still list both.
    for (u32 u = 0; u < sizeof(s_axKeyRows) / sizeof(s_axKeyRows[0]); ++u)
        aiIndex[static_cast<u32>(s_axKeyRows[u].iScancode)] = static_cast<s16>(u);
    return aiIndex;
}
// Filled once during static initialisation and constant after that, so finding a row does not
// depend on Build.
const std::array<s16, SDL_NUM_SCANCODES> s_aiRowIndex = BuildRowIndex();

// Gives a pointer into the constant table, or null for a scancode that is out of range or has no
// row.
const KeyRow* FindRow(s32 iScancode)
{
    // The sign has to be tested before the cast below, which would turn a negative scancode into a
    // huge index.
    if (iScancode < 0 || iScancode >= SDL_NUM_SCANCODES)
        return nullptr;
    const s16 iRow = s_aiRowIndex[static_cast<u32>(iScancode)];
    return iRow < 0 ? nullptr : &s_axKeyRows[iRow];
}

// The translation table: the character of every (virtual key, scan code) pair, 0 for none.
u8 s_aauCharacters[256][256];
// The modifier side table: the side code of every (virtual key, extended bit) pair, 0 for none.
u32 s_aauModifierCodes[256][2];
// The key code and side code each scancode's key-down reported, so that its key-up releases the same slots.
u16 s_auHeldKeyCode[SDL_NUM_SCANCODES];
// Meaningful only while the same scancode's s_auHeldKeyCode is non-zero; a zero here then means
// that the held key has no side code.
u16 s_auHeldModifierCode[SDL_NUM_SCANCODES];

// The character a layout key gives: a code point the engine can hold in its character slots (Latin-1 without
// the C1 controls), else none.
u8 LayoutCharacter(Tevra_KeyTranslation::LayoutFunction pfnLayout, s32 iScancode)
{
    // Without a layout function each layout key counts as having no character, and GetKeyCode
    // falls back to its virtual key.
    const u32 uCodePoint = pfnLayout ? pfnLayout(iScancode) : 0;
    // The range is tested on the full code point, before it is narrowed. 0xE9 passes, but the euro
    // sign, 0x20AC, gives 0; cut to a byte first, it would have become 0xAC, a different
    // character.
    if (uCodePoint < 0x20 || uCodePoint == 0x7F || (uCodePoint >= 0x80 && uCodePoint < 0xA0) || uCodePoint > 0xFF)
        return 0;
    return static_cast<u8>(uCodePoint);
}

void ReportCode(u32 uCode, bool bDown)
{
    if (bDown)
        Tevra_PC_Input::KeyDown(uCode);
    else
        Tevra_PC_Input::KeyUp(uCode);
}
} // namespace

// Returns false and leaves rxKey untouched when the scancode has no row, so callers must test the
// result before reading the key.
bool Tevra_KeyTranslation::FromScancode(s32 iScancode, bool bNumLock, Key& rxKey)
{
    const KeyRow* pxRow = FindRow(iScancode);
    if (!pxRow)
        return false;
    // Num Lock matters only to rows with a second virtual key: keypad 7 gives VK_NUMPAD0 + 7 with
    // it on and VK_HOME with it off, with scan code 0x47 both times.
    rxKey.uVirtualKey = (!bNumLock && pxRow->uNumLockOffVirtualKey) ? pxRow->uNumLockOffVirtualKey : pxRow->uVirtualKey;
    rxKey.uScanCode = pxRow->uScanCode;
    rxKey.bExtended = pxRow->bExtended;
    return true;
}

// Can be run again when the layout changes. It leaves the held codes alone, so a key pressed under
// the old layout still releases the code it was pressed with.
void Tevra_KeyTranslation::Build(LayoutFunction pfnLayout)
{
    // Cleared first because the loop stores only non-zero characters; a key that lost its
    // character in the new layout would otherwise keep the old one.
    std::memset(s_aauCharacters, 0, sizeof(s_aauCharacters));
    for (const KeyRow& rxRow : s_axKeyRows)
    {
        u8 uCharacter = 0;
        if (rxRow.eSource == CHARACTER_FIXED)
            uCharacter = rxRow.uFixedCharacter;
        else if (rxRow.eSource == CHARACTER_LAYOUT)
            uCharacter = LayoutCharacter(pfnLayout, rxRow.iScancode);
        // SDL_SCANCODE_BACKSLASH and SDL_SCANCODE_NONUSHASH share the pair (VK_OEM_5, 0x2B).
        // Skipping zeros keeps the first one's character when the second has none; when both have
        // one, the later row wins.
        if (uCharacter)
            s_aauCharacters[rxRow.uVirtualKey][rxRow.uScanCode] = uCharacter;
    }

    std::memset(s_aauModifierCodes, 0, sizeof(s_aauModifierCodes));
    s_aauModifierCodes[VK_SHIFT][0] = 416;
    s_aauModifierCodes[VK_SHIFT][1] = 417;
    // The rows mark the right Alt and right Ctrl as extended and the left ones as not, so Alt
    // gives 418 on the left and 419 on the right, and Ctrl 420 and 421.
    s_aauModifierCodes[VK_MENU][0] = 418;
    s_aauModifierCodes[VK_MENU][1] = 419;
    s_aauModifierCodes[VK_CONTROL][0] = 420;
    s_aauModifierCodes[VK_CONTROL][1] = 421;
}

u8 Tevra_KeyTranslation::GetCharacter(u8 uVirtualKey, u8 uScanCode)
{
    return s_aauCharacters[uVirtualKey][uScanCode];
}

// A key with a character is known by that character, any other by its virtual key moved up by
// VIRTUAL_KEY_CODE_BASE. Space gives 32, while F1, which has no character, gives VK_F1 plus the
// base. Return and keypad Enter both give 13, as the extended bit plays no part.
u32 Tevra_KeyTranslation::GetKeyCode(u8 uVirtualKey, u8 uScanCode)
{
    const u8 uCharacter = s_aauCharacters[uVirtualKey][uScanCode];
    // Virtual keys in the keypad range take the offset code even if the table holds a character
    // for them, so they cannot share a code with the main keys.
    if (uCharacter == 0 || (uVirtualKey >= KEYPAD_FIRST_VIRTUAL_KEY && uVirtualKey <= KEYPAD_LAST_VIRTUAL_KEY))
        return uVirtualKey + VIRTUAL_KEY_CODE_BASE;
    return uCharacter;
}

// Gives 0 for every virtual key except Shift, Alt and Ctrl, which ReportKey takes as no second
// code to send.
u32 Tevra_KeyTranslation::GetModifierCode(u8 uVirtualKey, bool bExtended)
{
    return s_aauModifierCodes[uVirtualKey][bExtended ? 1 : 0];
}

// A modifier goes out under two codes, the general one and then the one for its side: right Ctrl
// sends VK_CONTROL plus VIRTUAL_KEY_CODE_BASE, then 421. Other keys send at most one.
void Tevra_KeyTranslation::ReportKey(s32 iScancode, bool bNumLock, bool bDown)
{
    Key xKey;
    // Besides dropping unknown keys, this guarantees that the scancode is a valid index into the
    // held arrays below.
    if (!FromScancode(iScancode, bNumLock, xKey))
        return;
    const u32 uIndex = static_cast<u32>(iScancode);
    u32 uCode;
    u32 uModifierCode;
    if (bDown)
    {
        uCode = GetKeyCode(xKey.uVirtualKey, xKey.uScanCode);
        uModifierCode = GetModifierCode(xKey.uVirtualKey, xKey.bExtended);
        // Zero marks a key that is not held, so a key code must be non-zero and fit in 16 bits.
        // Keeping it matters when the state changes during a press: keypad 7 pressed with Num Lock
        // on and let go with it off must release VK_NUMPAD0 + 7, not VK_HOME.
        s_auHeldKeyCode[uIndex] = static_cast<u16>(uCode);
        s_auHeldModifierCode[uIndex] = static_cast<u16>(uModifierCode);
    }
    else
    {
        // A key-up without its key-down (held before the window had the keyboard) releases what it gives now.
        uCode = s_auHeldKeyCode[uIndex] ? s_auHeldKeyCode[uIndex] : GetKeyCode(xKey.uVirtualKey, xKey.uScanCode);
        // The test is on the held key code because a held modifier code of 0 is normal for keys
        // that are not modifiers.
        uModifierCode = s_auHeldKeyCode[uIndex] ? s_auHeldModifierCode[uIndex]
                                                : GetModifierCode(xKey.uVirtualKey, xKey.bExtended);
        // Cleared once read, so that a second key-up without a key-down is translated afresh and
        // not from an old press.
        s_auHeldKeyCode[uIndex] = 0;
        s_auHeldModifierCode[uIndex] = 0;
    }

    // The browser and volume keys whose code falls on the mouse buttons or the wheel would act as clicks.
    if (uCode < FIRST_MOUSE_CODE || uCode > LAST_MOUSE_CODE)
        ReportCode(uCode, bDown);
    // The mouse range test above does not cover the side code, which is sent whenever there is
    // one.
    if (uModifierCode)
        ReportCode(uModifierCode, bDown);
}

// Sends no key-up for the keys it forgets. A key-up that arrives later is translated with the
// layout tables and Num Lock state of that moment.
void Tevra_KeyTranslation::ForgetHeldKeys()
{
    std::memset(s_auHeldKeyCode, 0, sizeof(s_auHeldKeyCode));
    std::memset(s_auHeldModifierCode, 0, sizeof(s_auHeldModifierCode));
}

// Lists the scancodes in table order and returns how many were written. A virtual key may have
// several: VK_SHIFT gives the left and then the right Shift, and VK_HOME gives the Home key and
// then keypad 7, matched by its Num Lock off key.
u32 Tevra_KeyTranslation::FindScancodes(u8 uVirtualKey, s32* piScancodes, u32 uMaxScancodes)
{
    u32 uFound = 0;
    // Zero has to be refused here, because rows without a Num Lock alternative hold 0 in that
    // field and would all match.
    if (uVirtualKey == 0)
        return 0;
    for (const KeyRow& rxRow : s_axKeyRows)
    {
        if (rxRow.uVirtualKey != uVirtualKey && rxRow.uNumLockOffVirtualKey != uVirtualKey)
            continue;
        // Matches beyond the caller's array are counted but not written, so with uMaxScancodes 0
        // the pointer is never used.
        if (uFound < uMaxScancodes)
            piScancodes[uFound] = rxRow.iScancode;
        ++uFound;
    }
    // The count may have passed the limit: VK_RETURN has two rows, so with room for one uFound
    // reaches 2 and 1 is returned. The caller cannot tell from this that the list was cut short.
    return uFound < uMaxScancodes ? uFound : uMaxScancodes;
}
