#pragma once
// The hashes of one of the name lists of GLYNT_AnimationNames.h, worked out on first use and kept.

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Types.h"

#include <array>
#include <cstddef>

template <const auto& Names> const u32* GLYNT_NameHashes()
{
    static const auto s_auHashes = [] {
        std::array<u32, std::size(Names)> auHashes{};
        for (std::size_t u = 0; u < std::size(Names); ++u)
            auHashes[u] = Tevra_HashName(Names[u]);
        return auHashes;
    }();
    return s_auHashes.data();
}
