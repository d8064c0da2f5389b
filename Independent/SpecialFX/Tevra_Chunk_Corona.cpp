/*
 * Loads a level's static coronas from a chunk body into the corona system. Read fetches the body
 * from the file and hands it to Parse, which checks the version and the count before it asks for
 * room, then fills consecutive slots from the first one it was given. The reader moves through the
 * body in order, so each entry has to be consumed whole, kept or not, for the next to line up.
 */
#include "Independent/SpecialFX/Tevra_Chunk_Corona.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/SpecialFX/Tevra_StaticCorona_System.h"

bool Tevra_Chunk_Corona::Read(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Corona chunk could not be read"))
        return true;
    // The result is not looked at, so Read returns true for a chunk that Parse refused as well.
    Parse(rxHeader, xBody.GetBytes(), xBody.GetSize());
    return true;
}

s32 Tevra_Chunk_Corona::Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 iVersion = rxHeader.m_iVersion;
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= TEVRA_CHUNK_CORONA_VERSION,
                                    "Unknown corona chunk version %d - refusing it.", static_cast<int>(iVersion)))
        return -1;
    const u32 uCount = rxHeader.GetWord(16);
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    if (iVersion >= 1)
        xReader.Skip(4);
    // A version 2 entry takes at least 48 + 12 + 4 = 64 bytes, its string being 4 at the shortest.
    // A 196-byte body leaves 192 after the first skip, so at most 3 entries pass. Dividing the
    // remaining bytes avoids the overflow that count times entry size could have.
    const u32 uEntryBytes = TEVRA_CHUNK_CORONA_ENTRY_BYTES + (iVersion >= 1 ? 12u : 0u) + (iVersion >= 2 ? 4u : 0u);
    if (!Tevra_InputRefusal::Verify(!xReader.Failed() && uCount <= xReader.GetRemaining() / uEntryBytes,
                                    "Corona chunk's %u entries run past it - refusing it.", uCount))
        return -1;
    // Room for them all, or for none: the entries are then read and skipped.
    const s32 iFirst = uCount ? Tevra_StaticCorona_System::AllocateCoronas(static_cast<s32>(uCount)) : 0;
    s32 iTaken = 0;
    for (u32 uEntry = 0; uEntry < uCount; ++uEntry)
    {
        Tevra_StaticCorona xEntry;
        if (iVersion >= 1)
            xReader.Skip(12);
        for (f32& rfValue : xEntry.m_afColour)
            rfValue = xReader.ReadF32();
        xEntry.m_fSize = xReader.ReadF32();
        const s32 iLocalTexture = xReader.ReadS32();
        for (f32& rfValue : xEntry.m_afPosition)
            rfValue = xReader.ReadF32();
        for (f32& rfValue : xEntry.m_afDirection)
            rfValue = xReader.ReadF32();
        xEntry.m_uFlags = xReader.ReadU32() & Tevra_StaticCorona::STORED_FLAGS;
        if (iVersion >= 2)
        {
            char acDropped[Tevra_RenderChunk::NAME_CHARS];
            Tevra_RenderChunk::ReadString(xReader, acDropped, sizeof(acDropped));
        }
        // Entries stored before the cut stay in place and are counted in the result.
        if (!Tevra_InputRefusal::Verify(!xReader.Failed(), "Corona chunk cut short - refusing the rest."))
            break;
        if (iFirst < 0)
            continue;
        Tevra_StaticCorona* pxCorona = Tevra_StaticCorona_System::GetCorona(iFirst + static_cast<s32>(uEntry));
        if (!pxCorona)
            continue;
        xEntry.m_iTexture = iLocalTexture == -1 ? -1 : Tevra_TextureManagement::ConvertTextureIndex(iLocalTexture);
        // The slot's own handle is carried over, as the whole-record copy that follows would
        // otherwise replace it with the default of a new entry.
        xEntry.m_iCoronaHandle = pxCorona->m_iCoronaHandle;
        *pxCorona = xEntry;
        Tevra_StaticCorona_System::UpdateCorona(*pxCorona);
        ++iTaken;
    }
    return iTaken;
}

void Tevra_Chunk_Corona::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_CRNA, &Tevra_Chunk_Corona::Read);
}
