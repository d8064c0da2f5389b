#pragma once
// The keycards a player carries (at most ten). Doors and volumes that want a key ask it; keycard pickups add to
// it. IDs come from the pickups; 0 marks a free slot.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Keycard_Manager
{
public:
    static constexpr s32 MAX_KEYCARDS = 10;

    // False when ten are held (the pickup stays where it is); a key already held is not stored twice.
    bool AddKeycard(s32 iKey);
    bool HasKeycard(s32 iKey) const;
    bool HasAnyKeycard() const { return m_iCount > 0; }
    s32 GetCount() const { return m_iCount; }

private:
    s32 m_iCount = 0;
    s32 m_aiKeys[MAX_KEYCARDS] = {};
};
