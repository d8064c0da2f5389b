/*
 * Finds a state's page by a linear search over the state-name hashes. The hashes are worked out on
 * the first call and kept in row order, so a matching position is also the row holding the page.
 */
#include "Game/Independent/Animation/GLYNT_Project_AnimTable.h"

#include "Game/Independent/Animation/GLYNT_AnimationNames.h"
#include "Independent/Core/Tevra_HashName.h"

#include <array>

s32 GLYNT_Project_AnimTable::ConvertState(u32 uStateHash)
{
    static const auto s_auHashes = [] {
        std::array<u32, NUM_GLYNT_ANIMATION_STATES> auHashes{};
        for (u32 u = 0; u < NUM_GLYNT_ANIMATION_STATES; ++u)
            auHashes[u] = Tevra_HashName(GLYNT_ANIMATION_STATE_NAMES[u].pcName);
        return auHashes;
    }();
    for (u32 u = 0; u < NUM_GLYNT_ANIMATION_STATES; ++u)
        if (s_auHashes[u] == uStateHash)
            return GLYNT_ANIMATION_STATE_NAMES[u].iPage;
    return -1;
}
