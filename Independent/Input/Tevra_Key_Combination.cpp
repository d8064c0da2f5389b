/*
 * Answers whether a shortcut is down or newly pressed from the key bytes Tevra_Input holds for
 * this frame and the last, so its answers change only when those are rebuilt or cleared.
 */
#include "Independent/Input/Tevra_Key_Combination.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Input/Tevra_Input.h"

Tevra_Key_Combination::Tevra_Key_Combination(u32 uKey, u32 uModifiersToPress, u32 uModifiersToCheck)
    : m_uKey(uKey), m_uModifiersToPress(uModifiersToPress), m_uModifiersToCheck(uModifiersToCheck)
{
    // ModifiersMatch skips unchecked modifiers, so one wanted but unchecked would be ignored:
    // press 3 with check 1 gives 1, not 3, and asserts.
    TEVRA_ASSERT((uModifiersToPress & uModifiersToCheck) == uModifiersToPress, "Silly combination of flags");
}

bool Tevra_Key_Combination::ModifiersMatch() const
{
    struct Modifier
    {
        u32 uBit;
        u32 uKey;
    };
    constexpr Modifier axModifiers[] = {{MODIFIER_SHIFT, SHIFT_KEY}, {MODIFIER_CTRL, CTRL_KEY}};
    for (const Modifier& rxModifier : axModifiers)
    {
        if ((m_uModifiersToCheck & rxModifier.uBit) == 0)
            continue;
        const bool bDown = Tevra_Input::GetKeyState(rxModifier.uKey) != 0;
        if (bDown != ((m_uModifiersToPress & rxModifier.uBit) != 0))
            return false;
    }
    return true;
}

bool Tevra_Key_Combination::IsDown() const
{
    return m_uKey <= LAST_KEY && Tevra_Input::GetKeyState(m_uKey) != 0 && ModifiersMatch();
}

bool Tevra_Key_Combination::WasPressed() const
{
    // Only the key itself needs a fresh press: Ctrl may already be held, but adding Ctrl after the
    // key does not fire.
    return m_uKey <= LAST_KEY && Tevra_Input::GetKeyState(m_uKey) != 0 &&
           Tevra_Input::GetPreviousKeyState(m_uKey) == 0 && ModifiersMatch();
}
