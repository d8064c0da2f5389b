// Body-part chunks: the first byte picks HBPT or DAFN, the rest is the chunk's body (a DAFN name count first).
// Any body is read into the body-part table or the death-animation names, or refused, without reading past it; what
// is read is looked up and written back.

#include "FuzzSupport.h"

#include "Independent/Animation/Tevra_AnimationChunkFormat.h"
#include "Independent/Animation/Tevra_Hierarchy_BodyPart.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Hierarchy_BodyPart_System::Initialise();
    // Comes after the setup, so that only what the inputs cause is held to the abort.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    // The selector byte must be there before pucData[0] is read.
    if (uSize < 1 || uSize > 0x10000)
        return 0;
    // Only the lowest bit counts: an odd first byte picks DAFN, an even one HBPT.
    const bool bNames = pucData[0] & 1;
    Tevra_Chunk_Header xHeader;
    xHeader.m_uType = bNames ? TEVRA_CHUNK_DAFN : TEVRA_CHUNK_HBPT;
    xHeader.m_uHeaderBytes = bNames ? TEVRA_CHUNK_DAFN_HEADER_BYTES : TEVRA_CHUNK_HBPT_HEADER_BYTES;
    const u8* pucBody = pucData + 1;
    u32 uBody = static_cast<u32>(uSize - 1);
    if (bNames)
    {
        // Without four bytes for the count, the reads below would pass the end and uBody would
        // wrap round.
        if (uBody < 4)
            return 0;
        // Low byte first: 02 00 00 00 gives 2. The count is passed on unchecked, so it may
        // disagree with the names that follow.
        xHeader.m_auExtension[0] = static_cast<u32>(pucBody[0] | pucBody[1] << 8 | pucBody[2] << 16 | pucBody[3] << 24);
        pucBody += 4;
        uBody -= 4;
    }
    // The count's bytes are already off uBody: an 11-byte DAFN input gives the header bytes plus
    // 6.
    xHeader.m_iSize = static_cast<s32>(xHeader.m_uHeaderBytes + uBody);
    if (bNames)
        Tevra_Chunk_DeathAnimFileNames::Process(xHeader, pucBody, uBody);
    else
        Tevra_Chunk_HierarchyBodyPart::Process(xHeader, pucBody, uBody);

    // These lookups run whether or not the body was accepted, so they must also cope with a table
    // that lacks this key.
    Tevra_Hierarchy_BodyPart_System::GetSectionID(0x12345678u, "head");
    Tevra_Hierarchy_BodyPart_System::GetRandomAnimation(0x12345678u, "head", 1);
    const Tevra_Hierarchy_BodyPartTable xTable = Tevra_Hierarchy_BodyPart_System::GetTable();
    // Keys from the table itself reach records that were read; the two limits of 8 keep this to 64
    // lookups per input.
    for (s32 i = 0; i < xTable.m_iNumberOfRecords && i < 8; ++i)
        for (s32 j = 0; j < xTable.m_pxRecords[i].m_iNumberOfSkinHashes && j < 8; ++j)
            Tevra_Hierarchy_BodyPart_System::GetRandomAnimation(xTable.m_pxRecords[i].m_puSkinHashes[j], "head", 0);
    // The buffer is sized from the same table that Write puts out, so the two must agree.
    std::vector<u8> xBuffer(Tevra_Chunk_HierarchyBodyPart::GetChunkBufferSize(xTable));
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBuffer.size()), static_cast<void*>(xBuffer.data()));
    Tevra_Chunk_HierarchyBodyPart::Write(xStream);
    std::vector<u8> xNames(1 << 16);
    Tevra_Chunk_MemoryStream xNameStream(static_cast<u32>(xNames.size()), static_cast<void*>(xNames.data()));
    Tevra_Chunk_DeathAnimFileNames::Write(xNameStream);
    // The tables outlive the call, so they are emptied to keep one input from affecting the next.
    Tevra_Hierarchy_BodyPart_System::Reset();
    return 0;
}
