/*
 * Keeps one program-wide array of start positions, indexed by the number each position has in the
 * level. SetPosition grows and fills it, GetPosition reads it and Reset frees it. The pointer and
 * the count change together, so the count always tells which entries exist.
 */
#include "Independent/World/Tevra_EnvironmentStartPositions.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
const Tevra_StartPosition s_xDefaultStartPosition = {Tevra_Vector_3(0.0f, -0.2f, 0.0f), Tevra_Matrix(), 0};

Tevra_StartPosition* s_pxStartPositions = nullptr;
u32 s_uNumberOfStartPositions = 0;
} // namespace

u32 Tevra_EnvironmentStartPositions::GetNumberOfPositions()
{
    return s_uNumberOfStartPositions;
}

const Tevra_StartPosition* Tevra_EnvironmentStartPositions::GetPosition(u32 uIndex)
{
    // The pointer holds only until the next SetPosition that grows the list, or Reset, as both
    // free the array.
    return uIndex < s_uNumberOfStartPositions ? &s_pxStartPositions[uIndex] : nullptr;
}

const Tevra_StartPosition& Tevra_EnvironmentStartPositions::GetDefaultPosition()
{
    return s_xDefaultStartPosition;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_EnvironmentStartPositions::SetPosition
//   Level files list the highest index first, so that the first chunk sizes the list. One that does not is still
//   read whole: the list grows and what it held is carried over.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_EnvironmentStartPositions::SetPosition(s32 iIndex, const Tevra_StartPosition& xPosition)
{
    if (!TEVRA_VERIFY(iIndex >= 0 && static_cast<u32>(iIndex) < MAX_START_POSITIONS, "Invalid start position index"))
        return false;
    const u32 uIndex = static_cast<u32>(iIndex);
    if (uIndex >= s_uNumberOfStartPositions)
    {
        // The new array is complete before the old one goes, so a failed allocation leaves the
        // list as it was. With 3 entries held, storing index 5 makes 6: 0 to 2 are copied, 3 to 5
        // get the default, and 5 is then overwritten below.
        Tevra_StartPosition* pxGrown = TEVRA_NEW_ARRAY(Tevra_StartPosition, uIndex + 1);
        if (!TEVRA_VERIFY(pxGrown, "Out of memory"))
            return false;
        for (u32 u = 0; u < uIndex + 1; ++u)
            pxGrown[u] = u < s_uNumberOfStartPositions ? s_pxStartPositions[u] : s_xDefaultStartPosition;
        TEVRA_DELETE_ARRAY(s_pxStartPositions);
        s_pxStartPositions = pxGrown;
        s_uNumberOfStartPositions = uIndex + 1;
    }
    // An index stored twice keeps the later position.
    s_pxStartPositions[uIndex] = xPosition;
    return true;
}

void Tevra_EnvironmentStartPositions::Reset()
{
    TEVRA_DELETE_ARRAY(s_pxStartPositions);
    s_pxStartPositions = nullptr;
    s_uNumberOfStartPositions = 0;
}
