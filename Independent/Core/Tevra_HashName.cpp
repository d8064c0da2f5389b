/*
 * Turns names and byte buffers into 32-bit values by repeated multiplication by 31. Both name
 * functions share one loop, which ends at a given pointer or at the terminator; buffers are hashed
 * without folding.
 */
#include "Independent/Core/Tevra_HashName.h"

namespace
{
constexpr u32 TEVRA_HASH_BUFFER_SEED = 0x9E3779B9u;

u32 HashNameRange(const char* pcName, const char* pcEnd)
{
    u32 uHash = 0;
    for (const char* pc = pcName; pc != pcEnd && *pc; ++pc)
    {
        // "Ab" and "ab" both give 97 * 31 + 98 = 3105.
        s8 c = static_cast<s8>(*pc);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<s8>(c + ('a' - 'A'));
        else if (c == '\\')
            c = '/';
        // Characters 0x80..0xFF count as negative values, as the data files were hashed.
        uHash = uHash * 31u + static_cast<u32>(static_cast<s32>(c));
    }
    return uHash;
}
} // namespace

u32 Tevra_HashName(const char* pcName)
{
    return pcName ? HashNameRange(pcName, nullptr) : 0;
}

u32 Tevra_HashNameNoExtension(const char* pcName)
{
    if (!pcName)
        return 0;
    const char* pcLastStop = nullptr;
    for (const char* pc = pcName; *pc; ++pc)
        if (*pc == '.')
            pcLastStop = pc;
    // "a.b.c" is hashed as "a.b"; without a '.' the null end never matches and the terminator ends
    // the loop.
    return HashNameRange(pcName, pcLastStop);
}

u32 Tevra_HashBuffer(const void* pData, u32 uLength)
{
    u32 uHash = TEVRA_HASH_BUFFER_SEED;
    if (!pData)
        return uHash;
    const u8* pucBytes = static_cast<const u8*>(pData);
    for (u32 u = 0; u < uLength; ++u)
        uHash = uHash * 31u + pucBytes[u];
    return uHash;
}
