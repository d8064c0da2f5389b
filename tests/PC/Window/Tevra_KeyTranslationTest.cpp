#include "PC/Window/Tevra_KeyTranslation.h"

#include "Independent/Input/Tevra_PC_Input.h"
#include "Support/AssertCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// A US keyboard: what SDL's default key map gives for the character keys.
u32 UsLayout(s32 iScancode)
{
    if (iScancode >= SDL_SCANCODE_A && iScancode <= SDL_SCANCODE_Z)
        return 'a' + static_cast<u32>(iScancode - SDL_SCANCODE_A);
    if (iScancode >= SDL_SCANCODE_1 && iScancode <= SDL_SCANCODE_9)
        return '1' + static_cast<u32>(iScancode - SDL_SCANCODE_1);
    switch (iScancode)
    {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_MINUS:
        return '-';
    case SDL_SCANCODE_EQUALS:
        return '=';
    case SDL_SCANCODE_LEFTBRACKET:
        return '[';
    case SDL_SCANCODE_RIGHTBRACKET:
        return ']';
    case SDL_SCANCODE_BACKSLASH:
        return '\\';
    case SDL_SCANCODE_SEMICOLON:
        return ';';
    case SDL_SCANCODE_APOSTROPHE:
        return '\'';
    case SDL_SCANCODE_GRAVE:
        return '`';
    case SDL_SCANCODE_COMMA:
        return ',';
    case SDL_SCANCODE_PERIOD:
        return '.';
    case SDL_SCANCODE_SLASH:
        return '/';
    default:
        return 0; // SDL gives keycodes with the scancode mask (or none) for the other keys
    }
}

// A German keyboard's differences: Y and Z change places, the minus key gives sharp s, the grave key a dead
// circumflex that SDL does not report; and a Cyrillic layout whose letters lie beyond 255.
u32 GermanLayout(s32 iScancode)
{
    switch (iScancode)
    {
    case SDL_SCANCODE_Y:
        return 'z';
    case SDL_SCANCODE_Z:
        return 'y';
    case SDL_SCANCODE_MINUS:
        return 0xDF;
    case SDL_SCANCODE_SEMICOLON:
        return 0xF6;
    case SDL_SCANCODE_GRAVE:
        return 0;
    default:
        return UsLayout(iScancode);
    }
}

u32 CyrillicLayout(s32 iScancode)
{
    return iScancode == SDL_SCANCODE_A ? 0x0444 : UsLayout(iScancode);
}

// The codes a key event reports, in order.
std::vector<u32> CodesOf(s32 iScancode, bool bNumLock)
{
    Tevra_KeyTranslation::Key xKey;
    if (!Tevra_KeyTranslation::FromScancode(iScancode, bNumLock, xKey))
        return {};
    std::vector<u32> xCodes{Tevra_KeyTranslation::GetKeyCode(xKey.uVirtualKey, xKey.uScanCode)};
    if (const u32 uSide = Tevra_KeyTranslation::GetModifierCode(xKey.uVirtualKey, xKey.bExtended))
        xCodes.push_back(uSide);
    return xCodes;
}

class KeyTranslation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_KeyTranslation::Build(&UsLayout);
        Tevra_PC_Input::ClearKeys();
    }
    void TearDown() override { Tevra_PC_Input::ClearKeys(); }
};
} // namespace

TEST_F(KeyTranslation, EveryKindOfKeyReachesItsSlot)
{
    struct Case
    {
        s32 iScancode;
        bool bNumLock;
        std::vector<u32> xCodes;
    };
    const Case axCases[] = {
        {SDL_SCANCODE_A, true, {'a'}},
        {SDL_SCANCODE_Z, true, {'z'}},
        {SDL_SCANCODE_1, true, {'1'}},
        {SDL_SCANCODE_0, true, {'0'}},
        {SDL_SCANCODE_SLASH, true, {'/'}},
        {SDL_SCANCODE_SPACE, true, {' '}},
        {SDL_SCANCODE_RETURN, true, {13}},
        {SDL_SCANCODE_KP_ENTER, true, {13}},
        {SDL_SCANCODE_BACKSPACE, true, {8}},
        {SDL_SCANCODE_TAB, true, {9}},
        {SDL_SCANCODE_ESCAPE, true, {27}},
        // Keys without a character: virtual key + 256.
        {SDL_SCANCODE_PAGEUP, true, {289}},
        {SDL_SCANCODE_PAGEDOWN, true, {290}},
        {SDL_SCANCODE_END, true, {291}},
        {SDL_SCANCODE_HOME, true, {292}},
        {SDL_SCANCODE_LEFT, true, {293}},
        {SDL_SCANCODE_UP, true, {294}},
        {SDL_SCANCODE_RIGHT, true, {295}},
        {SDL_SCANCODE_DOWN, true, {296}},
        {SDL_SCANCODE_INSERT, true, {301}},
        {SDL_SCANCODE_DELETE, true, {302}},
        {SDL_SCANCODE_F1, true, {368}},
        {SDL_SCANCODE_F12, true, {379}},
        {SDL_SCANCODE_CAPSLOCK, true, {276}},
        {SDL_SCANCODE_PAUSE, true, {275}},
        {SDL_SCANCODE_NUMLOCKCLEAR, true, {400}},
        {SDL_SCANCODE_LGUI, true, {347}},
        // Keypad keys always give virtual key + 256; with Num Lock off the digits are the navigation keys.
        {SDL_SCANCODE_KP_7, true, {359}},
        {SDL_SCANCODE_KP_0, true, {352}},
        {SDL_SCANCODE_KP_PERIOD, true, {366}},
        {SDL_SCANCODE_KP_MULTIPLY, true, {362}},
        {SDL_SCANCODE_KP_PLUS, true, {363}},
        {SDL_SCANCODE_KP_MINUS, false, {365}},
        {SDL_SCANCODE_KP_DIVIDE, true, {367}},
        {SDL_SCANCODE_KP_7, false, {292}},
        {SDL_SCANCODE_KP_5, false, {268}},
        {SDL_SCANCODE_KP_PERIOD, false, {302}},
        // Modifiers: the shared virtual key, then the side code.
        {SDL_SCANCODE_LSHIFT, true, {272, 416}},
        {SDL_SCANCODE_RSHIFT, true, {272, 416}},
        {SDL_SCANCODE_LCTRL, true, {273, 420}},
        {SDL_SCANCODE_RCTRL, true, {273, 421}},
        {SDL_SCANCODE_LALT, true, {274, 418}},
        {SDL_SCANCODE_RALT, true, {274, 419}},
    };
    for (const Case& rxCase : axCases)
        EXPECT_EQ(CodesOf(rxCase.iScancode, rxCase.bNumLock), rxCase.xCodes)
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(rxCase.iScancode)) << " num lock " << rxCase.bNumLock;

    EXPECT_TRUE(CodesOf(SDL_SCANCODE_UNKNOWN, true).empty());
    EXPECT_TRUE(CodesOf(-1, true).empty());
    EXPECT_TRUE(CodesOf(SDL_NUM_SCANCODES, true).empty());
}

TEST_F(KeyTranslation, OnlyAnExtendedShiftGivesTheRightShiftCode)
{
    EXPECT_EQ(Tevra_KeyTranslation::GetModifierCode(0x10, true), 417u);
    EXPECT_EQ(Tevra_KeyTranslation::GetModifierCode(0x10, false), 416u);
    EXPECT_EQ(Tevra_KeyTranslation::GetModifierCode('A', false), 0u);
}

TEST_F(KeyTranslation, CharactersComeFromTheCurrentLayout)
{
    Tevra_KeyTranslation::Build(&GermanLayout);
    EXPECT_EQ(CodesOf(SDL_SCANCODE_Y, true), std::vector<u32>{'z'});
    EXPECT_EQ(CodesOf(SDL_SCANCODE_Z, true), std::vector<u32>{'y'});
    EXPECT_EQ(CodesOf(SDL_SCANCODE_MINUS, true), std::vector<u32>{0xDF});
    EXPECT_EQ(CodesOf(SDL_SCANCODE_SEMICOLON, true), std::vector<u32>{0xF6});
    // A key that gives no character in the layout falls back to its virtual key (VK_OEM_3).
    EXPECT_EQ(CodesOf(SDL_SCANCODE_GRAVE, true), std::vector<u32>{0xC0 + 256});

    Tevra_KeyTranslation::Build(&CyrillicLayout);
    EXPECT_EQ(CodesOf(SDL_SCANCODE_A, true), std::vector<u32>{'A' + 256});

    // Without a layout only the fixed control characters remain.
    Tevra_KeyTranslation::Build(nullptr);
    EXPECT_EQ(CodesOf(SDL_SCANCODE_B, true), std::vector<u32>{'B' + 256});
    EXPECT_EQ(CodesOf(SDL_SCANCODE_RETURN, true), std::vector<u32>{13});
}

TEST_F(KeyTranslation, ReportedKeysSetAndReleaseTheirSlots)
{
    Tevra_KeyTranslation::ReportKey(SDL_SCANCODE_LSHIFT, true, true);
    EXPECT_TRUE(Tevra_PC_Input::IsHeld(272));
    EXPECT_TRUE(Tevra_PC_Input::IsHeld(416));
    Tevra_KeyTranslation::ReportKey(SDL_SCANCODE_LSHIFT, true, false);
    EXPECT_FALSE(Tevra_PC_Input::IsHeld(272));
    EXPECT_FALSE(Tevra_PC_Input::IsHeld(416));
    EXPECT_TRUE(Tevra_PC_Input::IsLatched(416));

    // Num Lock switched off while keypad 8 is held: the key-up still releases the code its key-down set.
    Tevra_KeyTranslation::ReportKey(SDL_SCANCODE_KP_8, true, true);
    EXPECT_TRUE(Tevra_PC_Input::IsHeld(360));
    Tevra_KeyTranslation::ReportKey(SDL_SCANCODE_KP_8, false, false);
    EXPECT_FALSE(Tevra_PC_Input::IsHeld(360));
    EXPECT_FALSE(Tevra_PC_Input::IsHeld(294));
}

TEST_F(KeyTranslation, MediaKeysNeverActAsMouseButtonsOrWheel)
{
    const s32 aiMediaKeys[] = {SDL_SCANCODE_AC_STOP,   SDL_SCANCODE_AC_SEARCH,  SDL_SCANCODE_AC_BOOKMARKS,
                               SDL_SCANCODE_AC_HOME,   SDL_SCANCODE_MUTE,       SDL_SCANCODE_VOLUMEDOWN,
                               SDL_SCANCODE_VOLUMEUP,  SDL_SCANCODE_AUDIOMUTE};
    for (s32 iScancode : aiMediaKeys)
        Tevra_KeyTranslation::ReportKey(iScancode, true, true);
    for (u32 uCode = 425; uCode <= 431; ++uCode)
    {
        EXPECT_FALSE(Tevra_PC_Input::IsHeld(uCode)) << uCode;
        EXPECT_FALSE(Tevra_PC_Input::IsLatched(uCode)) << uCode;
    }
    // Browser back still has a slot of its own.
    Tevra_KeyTranslation::ReportKey(SDL_SCANCODE_AC_BACK, true, true);
    EXPECT_TRUE(Tevra_PC_Input::IsHeld(0xA6 + 256));
}

TEST_F(KeyTranslation, VirtualKeysFindTheirScancodes)
{
    s32 aiScancodes[4];
    ASSERT_EQ(Tevra_KeyTranslation::FindScancodes(0x10, aiScancodes, 4), 2u);
    EXPECT_EQ(aiScancodes[0], SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(aiScancodes[1], SDL_SCANCODE_RSHIFT);
    // Home is the Home key and keypad 7 without Num Lock.
    EXPECT_EQ(Tevra_KeyTranslation::FindScancodes(0x24, aiScancodes, 4), 2u);
    EXPECT_EQ(Tevra_KeyTranslation::FindScancodes(0x24, aiScancodes, 1), 1u);
    EXPECT_EQ(Tevra_KeyTranslation::FindScancodes(0, aiScancodes, 4), 0u);
}
