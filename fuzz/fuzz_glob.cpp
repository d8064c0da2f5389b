// The level's global parameters: the first byte is the glob chunk's version, the rest its body. Any body is read
// whole or refused without reading past the chunk, and a refused chunk changes no value.

#include "FuzzSupport.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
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
    if (uSize < 1 || uSize > 0x10000)
        return 0;
    const s32 iVersion = static_cast<s8>(pData[0]);
    const size_t uBody = uSize - 1;
    std::vector<u8> xFile(16 + uBody + 16, 0);
    const u32 auHeader[4] = {GLYNT_CHUNK_GLOB, static_cast<u32>(16 + uBody), static_cast<u32>(iVersion), 0};
    for (u32 u = 0; u < 16; ++u)
        xFile[u] = static_cast<u8>(auHeader[u / 4] >> (8 * (u % 4)));
    if (uBody)
        std::memcpy(xFile.data() + 16, pData + 1, uBody);

    GLYNT_GlobalParameters::ResetToDefaults();
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xFile.size()), static_cast<const void*>(xFile.data()));
    Tevra_Chunk_Header xHeader;
    if (!xStream.GetNewChunkID(xHeader) || !xStream.GetNewChunkHeader(xHeader, GLYNT_CHUNK_GLOB_HEADER_BYTES))
        return 0;
    const bool bRead = GLYNT_GlobalParameters::ReadChunk(xStream, xHeader.m_iVersion);
    xStream.EndChunkRead(false);
    if (!bRead && (GLYNT_GlobalParameters::GetMissionVolumeNearDistance() != 40.0f ||
                   GLYNT_GlobalParameters::GetSwitches() != 0))
        std::abort();
    return 0;
}
