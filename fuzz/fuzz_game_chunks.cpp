// The game's level chunks that have no reader target of their own: the first byte chooses the chunk (even: weap,
// odd: rqts), the second is its version, the rest its body. Any body is read whole or refused without reading past
// the chunk; a refused chunk leaves the tables as they were.

#include "FuzzSupport.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_RequiredTannoySounds.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_WeaponDamageTable.h"
#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    if (uSize < 2 || uSize > 0x10000)
        return 0;
    const bool bWeap = (pData[0] & 1u) == 0;
    const s32 iVersion = static_cast<s8>(pData[1]);
    const size_t uBody = uSize - 2;
    std::vector<u8> xFile(16 + uBody + 16, 0);
    const u32 auHeader[4] = {bWeap ? GLYNT_CHUNK_WEAP : GLYNT_CHUNK_RQTS, static_cast<u32>(16 + uBody),
                             static_cast<u32>(iVersion), 0};
    for (u32 u = 0; u < 16; ++u)
        xFile[u] = static_cast<u8>(auHeader[u / 4] >> (8 * (u % 4)));
    if (uBody)
        std::memcpy(xFile.data() + 16, pData + 2, uBody);

    GLYNT_Damage_System::ResetWeaponDamageFactors();
    GLYNT_Chunk_RequiredTannoySounds::Reset();
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xFile.size()), static_cast<const void*>(xFile.data()));
    Tevra_Chunk_Header xHeader;
    if (!xStream.GetNewChunkID(xHeader) || !xStream.GetNewChunkHeader(xHeader, 16))
        return 0;
    const f32 fBefore = GLYNT_GetWeaponDamageFactor(static_cast<GLYNT_Weapon_Type>(0), 0);
    const bool bRead = bWeap ? GLYNT_Chunk_WeaponDamageTable::Process(xStream, xHeader)
                             : GLYNT_Chunk_RequiredTannoySounds::Process(xStream, xHeader);
    xStream.EndChunkRead(false);
    if (!bRead && (GLYNT_Chunk_RequiredTannoySounds::AreLoaded() ||
                   GLYNT_GetWeaponDamageFactor(static_cast<GLYNT_Weapon_Type>(0), 0) != fBefore))
        std::abort();
    return 0;
}
