// The mission-data chunk of a level file: any body is either read into the mission entry or refused, without
// reading past the chunk, and the entry's texts are freed with it.

#include "FuzzSupport.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_MissionData.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"

#include <cstddef>
#include <cstdint>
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
    if (uSize > 0x10000)
        return 0;
    // The chunk: a 16-byte header whose size covers the fuzzed body, then the end marker.
    std::vector<u8> xFile(16 + uSize + 16, 0);
    const u32 uChunkSize = static_cast<u32>(16 + uSize);
    const u32 auHeader[4] = {GLYNT_CHUNK_MISD, uChunkSize, static_cast<u32>(GLYNT_CHUNK_MISD_VERSION), 0};
    for (u32 u = 0; u < 16; ++u)
        xFile[u] = static_cast<u8>(auHeader[u / 4] >> (8 * (u % 4)));
    if (uSize)
        std::memcpy(xFile.data() + 16, pData, uSize);

    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xFile.size()), static_cast<const void*>(xFile.data()));
    Tevra_Chunk_Header xHeader;
    if (!xStream.GetNewChunkID(xHeader) || !xStream.GetNewChunkHeader(xHeader, GLYNT_CHUNK_MISD_HEADER_BYTES))
        return 0;
    GLYNT_Mission* pxMission = GLYNT_Mission::Create();
    GLYNT_Chunk_MissionData::Read(xStream, xHeader, *pxMission);
    xStream.EndChunkRead(false);
    GLYNT_Mission::Destroy(pxMission);
    return 0;
}
