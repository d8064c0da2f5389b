/*
 * Keeps the input state of one frame and the frame before, and edits a line of text from it.
 * UpdateKeyStates() is meant to run once a frame: it moves the current keys to the previous set
 * and has the PC half fill in new keys, analogues and typed characters. The queries compare the
 * two sets, and the "any" queries cache their answer until the next update or ClearAll().
 * EditTextLine() feeds the frame's editing keys and then its characters through ApplyEditKey(),
 * which changes the caller's buffer and cursor in place.
 */
#include "Independent/Input/Tevra_Input.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Input/Tevra_PC_Input.h"

#include <cmath>
#include <cstring>

namespace
{
u8 s_auCurrent[Tevra_Input::NUM_KEYS];
u8 s_auPrevious[Tevra_Input::NUM_KEYS];
f32 s_afAnalogues[Tevra_Input::NUM_ANALOGUES];
// Set by the PC half in each update and not owned here. EditTextLine() also compares against it to
// recognise this frame's own characters.
const char16_t* s_pcChars = nullptr;
u32 s_uCharCount = 0;
bool s_bInputInitialised = false;
Tevra_Input::JoystickHook s_pfnJoystickHook = nullptr;

// The three "any" answers, each computed at most once per frame.
bool s_bAnyKeyDown = false;
// The Known flags say whether the stored answer belongs to this frame; code that changes the key
// or analogue arrays must call ForgetAnswers().
bool s_bAnyKeyDownKnown = false;
bool s_bAnyKeyNewlyPressed = false;
bool s_bAnyKeyNewlyPressedKnown = false;
bool s_bAnyAnalogueMoved = false;
bool s_bAnyAnalogueMovedKnown = false;

// The editing keys the line editor takes from the key slots, in the order it applies them.
constexpr u32 s_auEditKeys[] = {Tevra_Input::KEY_HOME,       Tevra_Input::KEY_END,       Tevra_Input::KEY_LEFT,
                                Tevra_Input::KEY_RIGHT,      Tevra_Input::KEY_UP,        Tevra_Input::KEY_DOWN_ARROW,
                                Tevra_Input::KEY_DELETE,     Tevra_Input::KEY_PAGE_UP,   Tevra_Input::KEY_PAGE_DOWN};

void ForgetAnswers()
{
    s_bAnyKeyDownKnown = false;
    s_bAnyKeyNewlyPressedKnown = false;
    s_bAnyAnalogueMovedKnown = false;
}

// Stops at the capacity, so text without a terminator is not read past its buffer.
u32 TextLength(const char16_t* pcText, u32 uCapacity)
{
    u32 uLength = 0;
    while (uLength < uCapacity && pcText[uLength])
        ++uLength;
    return uLength;
}
} // namespace

void Tevra_Input::SetJoystickHook(JoystickHook pfnHook)
{
    s_pfnJoystickHook = pfnHook;
    // The game installs its hooks after the input has started: the joystick is picked then.
    if (s_bInputInitialised && s_pfnJoystickHook)
        s_pfnJoystickHook();
}

void Tevra_Input::Initialise()
{
    ClearAll();
    s_pcChars = nullptr;
    s_uCharCount = 0;
    Tevra_PC_Input::Initialise();
    if (s_pfnJoystickHook)
        s_pfnJoystickHook();
    // Set after the hook has run. A hook installed earlier is called above, a later one by
    // SetJoystickHook(), so either order picks the joystick.
    s_bInputInitialised = true;
}

void Tevra_Input::Shutdown()
{
    Tevra_PC_Input::Shutdown();
    s_pcChars = nullptr;
    s_uCharCount = 0;
    s_bInputInitialised = false;
}

bool Tevra_Input::IsInitialised()
{
    return s_bInputInitialised;
}

void Tevra_Input::ClearAll()
{
    // With both sets cleared nothing counts as pressed or newly pressed. A key reported as held in
    // the next update will then look newly pressed.
    std::memset(s_auCurrent, 0, sizeof(s_auCurrent));
    std::memset(s_auPrevious, 0, sizeof(s_auPrevious));
    std::memset(s_afAnalogues, 0, sizeof(s_afAnalogues));
    Tevra_PC_Input::ClearKeys();
    ForgetAnswers();
}

void Tevra_Input::UpdateKeyStates()
{
    ForgetAnswers();
    // The copy must come before the clearing, or the previous set would be lost and each held key
    // would seem newly pressed every frame.
    std::memcpy(s_auPrevious, s_auCurrent, sizeof(s_auCurrent));
    std::memset(s_auCurrent, 0, sizeof(s_auCurrent));
    std::memset(s_afAnalogues, 0, sizeof(s_afAnalogues));
    Tevra_PC_Input::UpdateFrame(Tevra_Timers::GetFrameRate(), s_auCurrent, s_afAnalogues, &s_pcChars, &s_uCharCount);
    // Slot 0 is blanked in both sets, so whatever the PC half writes there never counts as a key.
    s_auCurrent[0] = 0;
    s_auPrevious[0] = 0;
}

bool Tevra_Input::IsAnyKeyDown()
{
    if (!s_bAnyKeyDownKnown)
    {
        s_bAnyKeyDown = false;
        for (u32 u = 0; u < NUM_KEYS && !s_bAnyKeyDown; ++u)
            s_bAnyKeyDown = s_auCurrent[u] != 0;
        s_bAnyKeyDownKnown = true;
    }
    return s_bAnyKeyDown;
}

bool Tevra_Input::IsAnyKeyNewlyPressed()
{
    if (!s_bAnyKeyNewlyPressedKnown)
    {
        s_bAnyKeyNewlyPressed = false;
        for (u32 u = 0; u < NUM_KEYS && !s_bAnyKeyNewlyPressed; ++u)
            s_bAnyKeyNewlyPressed = s_auCurrent[u] != 0 && s_auPrevious[u] == 0;
        s_bAnyKeyNewlyPressedKnown = true;
    }
    return s_bAnyKeyNewlyPressed;
}

bool Tevra_Input::IsAnyAnalogueMoved()
{
    if (!s_bAnyAnalogueMovedKnown)
    {
        s_bAnyAnalogueMoved = false;
        // Starts at 1, so analogue 0 never counts as movement; fabs lets either direction pass the
        // threshold.
        for (u32 u = 1; u < NUM_ANALOGUES && !s_bAnyAnalogueMoved; ++u)
            s_bAnyAnalogueMoved = std::fabs(s_afAnalogues[u]) > ANALOGUE_MOVED_THRESHOLD;
        s_bAnyAnalogueMovedKnown = true;
    }
    return s_bAnyAnalogueMoved;
}

bool Tevra_Input::IsKeyNewlyPressed(u32 uSlot)
{
    // True for the one frame in which the slot goes from zero to non-zero; a slot out of range is
    // simply not pressed.
    return uSlot < NUM_KEYS && s_auCurrent[uSlot] != 0 && s_auPrevious[uSlot] == 0;
}

u8 Tevra_Input::GetKeyState(u32 uSlot)
{
    return uSlot < NUM_KEYS ? s_auCurrent[uSlot] : 0;
}

u8 Tevra_Input::GetPreviousKeyState(u32 uSlot)
{
    return uSlot < NUM_KEYS ? s_auPrevious[uSlot] : 0;
}

f32 Tevra_Input::GetAnalogue(u32 uIndex)
{
    return uIndex < NUM_ANALOGUES ? s_afAnalogues[uIndex] : 0.0f;
}

const char16_t* Tevra_Input::GetChars()
{
    return s_pcChars;
}

u32 Tevra_Input::GetCharCount()
{
    return s_uCharCount;
}

void Tevra_Input::EditTextLine(char16_t* pcText, u32 uCapacity, u32& ruCursor, EditFilter pfnFilter,
                               const char16_t* pcChars, u32 uCharCount)
{
    if (!pcText || uCapacity == 0)
        return;
    // The key slots describe this frame, so editing keys apply only when the caller passes this
    // frame's own characters. Text from elsewhere is inserted without them.
    if (pcChars && pcChars == s_pcChars)
    {
        // The filter sees each code first, and returning true keeps it from the line.
        for (u32 uKey : s_auEditKeys)
            if (IsKeyNewlyPressed(uKey) && !(pfnFilter && pfnFilter(uKey)))
                ApplyEditKey(uKey, pcText, uCapacity, ruCursor);
    }
    for (u32 u = 0; pcChars && u < uCharCount; ++u)
        if (!(pfnFilter && pfnFilter(pcChars[u])))
            ApplyEditKey(pcChars[u], pcText, uCapacity, ruCursor);
}

void Tevra_Input::ApplyEditKey(u32 uCode, char16_t* pcText, u32 uCapacity, u32& ruCursor)
{
    if (!pcText || uCapacity == 0)
        return;
    const u32 uLength = TextLength(pcText, uCapacity);

    if (uCode == KEY_BACKSPACE)
    {
        // A cursor at or past the capacity marks the whole line as selected: backspace and delete
        // empty it, and a typed character replaces it.
        if (ruCursor >= uCapacity)
        {
            ruCursor = 0;
            pcText[0] = 0;
        }
        else if (ruCursor > 0 && ruCursor <= uLength)
        {
            // The count includes the terminator. In "abc" with the cursor at 2, "c" and the NUL
            // move down one place, giving "ac" and cursor 1.
            std::memmove(pcText + ruCursor - 1, pcText + ruCursor, (uLength - ruCursor + 1) * sizeof(char16_t));
            --ruCursor;
        }
        return;
    }

    // Codes accepted here return before the switch, so editing keys must lie outside these ranges.
    if ((uCode >= 32 && uCode <= 255) || (uCode >= KEY_KEYPAD_0 && uCode <= KEY_KEYPAD_9))
    {
        const char16_t cChar = uCode >= KEY_KEYPAD_0 ? static_cast<char16_t>(u'0' + (uCode - KEY_KEYPAD_0))
                                                     : static_cast<char16_t>(uCode);
        if (ruCursor >= uCapacity)
        {
            pcText[0] = cChar;
            if (uCapacity > 1)
                pcText[1] = 0;
            ruCursor = 1;
            return;
        }
        // One place stays reserved for the terminator, so a capacity of 8 holds 7 characters and
        // further ones are dropped.
        if (uLength >= uCapacity - 1)
            return; // the line is full
        // A cursor beyond the text is pulled back to its end, so no gap opens up.
        if (ruCursor >= uLength)
        {
            pcText[uLength] = cChar;
            pcText[uLength + 1] = 0;
            ruCursor = uLength + 1;
            return;
        }
        // Opens a gap, terminator included: "abd" with the cursor at 2 and a typed "c" becomes
        // "abcd" with the cursor at 3.
        std::memmove(pcText + ruCursor + 1, pcText + ruCursor, (uLength - ruCursor + 1) * sizeof(char16_t));
        pcText[ruCursor] = cChar;
        ++ruCursor;
        return;
    }

    switch (uCode)
    {
    case KEY_END:
        ruCursor = uLength;
        break;
    case KEY_HOME:
        ruCursor = 0;
        break;
    case KEY_LEFT:
        // From the selected state, left acts as if the cursor stood at the end: "abc" gives 2.
        if (ruCursor >= uCapacity)
            ruCursor = uLength > 0 ? uLength - 1 : 0;
        else if (ruCursor > 0)
            --ruCursor;
        break;
    case KEY_RIGHT:
        if (ruCursor < uLength)
            ++ruCursor;
        break;
    case KEY_DELETE:
        if (ruCursor >= uCapacity)
        {
            ruCursor = 0;
            pcText[0] = 0;
        }
        else if (ruCursor < uLength)
        {
            // Closes the gap from the right and leaves the cursor alone: "abc" with the cursor at
            // 1 becomes "ac".
            std::memmove(pcText + ruCursor, pcText + ruCursor + 1, (uLength - ruCursor) * sizeof(char16_t));
        }
        break;
    default:
        break;
    }
}
