/*
 * Writes the animation chunks into a Tevra_ChunkWriter by two routes. ATBL, ATEX and TXAN are laid
 * out here field by field between BeginChunk and EndChunk, so the order of the calls is the file
 * format. HBPT and DAFN go through the engine's own writers into a temporary memory stream, whose
 * bytes are then appended. Entry counts are not checked against the state counts, so callers must
 * fill the structs consistently.
 */
#include "tools/ContentWriter/Tevra_AnimationChunks.h"

#include "Independent/Animation/Tevra_Hierarchy_BodyPart.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_HashName.h"

namespace Tevra_AnimationChunks
{
namespace
{
// Appends what an engine writer puts into a memory stream of the size it needs.
template <class WriteFunction> void WriteThroughEngine(Tevra_ChunkWriter& rxWriter, u32 uBytes, WriteFunction xWrite)
{
    // The engine writer fills a buffer of the size it asked for, and Tell() then gives the bytes
    // really used, so an unused tail never reaches the output.
    std::vector<u8> xBuffer(uBytes);
    Tevra_Chunk_MemoryStream xStream(uBytes, static_cast<void*>(xBuffer.data()));
    xWrite(xStream);
    rxWriter.WriteBytes(xBuffer.data(), static_cast<std::size_t>(xStream.Tell()));
}
} // namespace

void WriteAnimTablePage(Tevra_ChunkWriter& rxWriter, const AnimTablePage& rxPage, s32 iVersion, bool bHeaderOnly)
{
    // The two state counts are header extension words, so they are present even when bHeaderOnly
    // leaves the body out: 16 bytes of common header plus 8 make 24.
    rxWriter.BeginChunk(TEVRA_CHUNK_ATBL, iVersion, 0, {rxPage.uPrimaryStates, rxPage.uSecondaryStates});
    if (!bHeaderOnly)
    {
        rxWriter.WriteU32(Tevra_HashName(rxPage.xTable.c_str()));
        // A slave page stores two words here, the slave name's hash and the master's hash; any
        // other page stores a single 0, so the following fields start one word earlier.
        rxWriter.WriteU32(rxPage.xMaster ? Tevra_HashName(TEVRA_ANIMTABLE_SLAVE_NAME) : 0u);
        if (rxPage.xMaster)
            rxWriter.WriteU32(Tevra_HashName(rxPage.xMaster->c_str()));
        rxWriter.WriteU32(Tevra_HashName(rxPage.xWeaponState.c_str()));
        for (const std::string& rxEntry : rxPage.xEntries)
            rxWriter.WriteU32(Tevra_HashName(rxEntry.c_str()));
    }
    rxWriter.EndChunk();
}

void WriteExportedAnimTable(Tevra_ChunkWriter& rxWriter, const ExportedAnimTable& rxTable, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_ATEX, iVersion);
    // Unlike ATBL, the page and state counts belong to the body, and the entries are ready-made
    // IDs that are not hashed. With 2 pages, 3 primary and 4 secondary states, xEntries must hold
    // 24 words.
    rxWriter.WriteU32(Tevra_HashName(rxTable.xTable.c_str()));
    rxWriter.WriteU32(rxTable.uPages);
    rxWriter.WriteU32(rxTable.uPrimaryStates);
    rxWriter.WriteU32(rxTable.uSecondaryStates);
    for (u32 uEntry : rxTable.xEntries)
        rxWriter.WriteU32(uEntry);
    rxWriter.EndChunk();
}

void WriteTextureAnimation(Tevra_ChunkWriter& rxWriter, const TextureAnimation& rxAnimation, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_TXAN, iVersion);
    rxWriter.WriteString(rxAnimation.xName.c_str());
    rxWriter.WriteU32(static_cast<u32>(rxAnimation.xSequences.size()));
    for (const TextureSequence& rxSequence : rxAnimation.xSequences)
    {
        rxWriter.WriteF32(rxSequence.fDuration);
        rxWriter.WriteU32(rxSequence.uFlags);
        rxWriter.WriteU32(static_cast<u32>(rxSequence.xFrames.size()));
        for (const TextureFrame& rxFrame : rxSequence.xFrames)
        {
            rxWriter.WriteF32(rxFrame.fU);
            rxWriter.WriteF32(rxFrame.fV);
            rxWriter.WriteF32(rxFrame.fStart);
            // Below this version a frame is 12 bytes; from it on the two flag words make it 20.
            if (iVersion >= TEVRA_CHUNK_TEXTUREANIMATION_FLAGS_VERSION)
            {
                rxWriter.WriteU32(rxFrame.uSetFlags);
                rxWriter.WriteU32(rxFrame.uClearFlags);
            }
        }
    }
    rxWriter.EndChunk();
}

void WriteBodyParts(Tevra_ChunkWriter& rxWriter, const Tevra_Hierarchy_BodyPartTable& rxTable)
{
    WriteThroughEngine(rxWriter, Tevra_Chunk_HierarchyBodyPart::GetChunkBufferSize(rxTable),
                       [&](Tevra_Chunk_Stream& rxStream) { Tevra_Chunk_HierarchyBodyPart::Write(rxStream, rxTable); });
}

void WriteDeathAnimFileNames(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xNames)
{
    // These pointers borrow the text of xNames, which must stay unchanged until the write is done.
    std::vector<const char*> xTexts;
    for (const std::string& rxName : xNames)
        xTexts.push_back(rxName.c_str());
    const u32 uCount = static_cast<u32>(xTexts.size());
    WriteThroughEngine(rxWriter, Tevra_Chunk_DeathAnimFileNames::GetChunkBufferSize(xTexts.data(), uCount),
                       [&](Tevra_Chunk_Stream& rxStream) {
                           Tevra_Chunk_DeathAnimFileNames::Write(rxStream, xTexts.data(), uCount);
                       });
}
} // namespace Tevra_AnimationChunks
