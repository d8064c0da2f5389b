#pragma once
// Tevra_Key_Combination: a key with the Shift and Ctrl states it needs, for shortcuts. Modifier bit 1 is Shift
// (key slot 272), bit 2 is Ctrl (key slot 273). Each modifier to check must be down when it is to be pressed and
// up when it is not; a modifier left unchecked may be either. Key slots above 532 never fire.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Key_Combination
{
public:
    static constexpr u32 MODIFIER_SHIFT = 1;
    static constexpr u32 MODIFIER_CTRL = 2;
    static constexpr u32 SHIFT_KEY = 272;
    static constexpr u32 CTRL_KEY = 273;
    static constexpr u32 LAST_KEY = 532;

    // Every modifier to press must also be checked ("Silly combination of flags" otherwise).
    Tevra_Key_Combination(u32 uKey, u32 uModifiersToPress, u32 uModifiersToCheck);

    bool ModifiersMatch() const;
    // Down in this frame's key states, with the modifiers matching.
    bool IsDown() const;
    // Down now and up in the previous frame, with the modifiers matching.
    bool WasPressed() const;

    u32 GetKey() const { return m_uKey; }

private:
    u32 m_uKey;
    u32 m_uModifiersToPress;
    u32 m_uModifiersToCheck;
};
