/*
 * Keeps a set of key IDs in a fixed array, filled from the first free slot, with a count that
 * rises with each stored key.
 */
#include "Game/Independent/Inventory/GLYNT_Keycard_Manager.h"

#include "Independent/Debugging/Tevra_Assert.h"

bool GLYNT_Keycard_Manager::AddKeycard(s32 iKey)
{
    if (!TEVRA_VERIFY(m_iCount < MAX_KEYCARDS, "Can't add keycard to Manager. Are we holding more than 10?"))
        return false;
    // Key 0 would read as a free slot and be lost; a pickup never carries it.
    if (!TEVRA_VERIFY(iKey != 0, "Keycard 0 is not a key"))
        return false;
    if (HasKeycard(iKey))
        return true;
    for (s32& riSlot : m_aiKeys)
    {
        if (riSlot == 0)
        {
            riSlot = iKey;
            ++m_iCount;
            return true;
        }
    }
    // Reached only if the count disagrees with the slots, since a count below ten means one is
    // free.
    TEVRA_FAIL("Can't add keycard to Manager. We shouldn't be here in code!");
    return false;
}

bool GLYNT_Keycard_Manager::HasKeycard(s32 iKey) const
{
    // Without the zero test, key 0 would match a free slot and seem held.
    if (m_iCount == 0 || iKey == 0)
        return false;
    for (s32 iSlot : m_aiKeys)
        if (iSlot == iKey)
            return true;
    return false;
}
