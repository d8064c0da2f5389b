/*
 * Writes a global parameters chunk to memory and runs it through the game's own chunk reader, so a
 * test's sea takes the loading path.
 */
#include "LevelSea.h"

#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <gtest/gtest.h>

// A failed assertion returns from this function only; the calling test carries on.
void SetSea(bool bEnabled, f32 fHeight)
{
    GLYNT_ContentChunks::GlobalParameters xParameters;
    xParameters.fSeaHeight = fHeight;
    xParameters.uSwitches = bEnabled ? static_cast<u32>(GLYNT_GlobalParameters::SWITCH_SEA) : 0u;
    // Version 0 holds the sea's height and the switches alone.
    Tevra_ChunkWriter xWriter(false);
    ASSERT_TRUE(GLYNT_ContentChunks::WriteGlobalParameters(xWriter, xParameters, 0));
    xWriter.WriteEndMarker();
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xWriter.GetSize()), xWriter.GetData().data());
    Tevra_Chunk_Header xHeader;
    // The reader is given just the version, so ID and header must be consumed first.
    ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
    ASSERT_TRUE(xStream.GetNewChunkHeader(xHeader, GLYNT_GlobalParameters::HEADER_BYTES));
    ASSERT_TRUE(GLYNT_GlobalParameters::ReadChunk(xStream, xHeader.m_iVersion));
    xStream.EndChunkRead(false);
}
