/*
 * Reads the sphere-map name from a level's REND chunk and passes it to the renderer.
 * RegisterChunkReader ties Process to the chunk type and has to run before such a chunk is loaded.
 * Process returns false without touching the renderer when the version or the name is refused.
 */
#include "Independent/Rendering/Tevra_Chunk_RenderSettings.h"

#include "Independent/ChunkSystem/Tevra_Chunk_FileReader.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Render.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_RenderSettings::Process
//   The name is taken only when it was read whole inside the chunk: one cut short leaves the sphere map as it
//   was, and the loader refuses the chunk.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_RenderSettings::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    if (rxHeader.m_iVersion != TEVRA_CHUNK_RENDER_SETTINGS_VERSION)
    {
        Tevra_InputRefusal::Report("Unknown chunk version %d for render settings", static_cast<int>(rxHeader.m_iVersion));
        return false;
    }
    // Taken before the read, so the handle must stand at the start of the body, just past the
    // header.
    const u64 uChunkEnd = static_cast<u64>(Tevra_FileAccess::GetPosition(iFileHandle)) + rxHeader.GetBodyBytes();
    Tevra_Chunk_FileReader xStream(iFileHandle);
    Tevra_String xName;
    xStream >> xName;
    // The stream knows only the file handle, not the chunk's end, so a name running into the next
    // chunk reads without failing. With the end at 128, stopping at 128 passes and 132 is refused.
    if (xStream.HasFailed() || Tevra_FileAccess::GetPosition(iFileHandle) > uChunkEnd)
        return false;
    Tevra_Render::SetSphereMap(xName.GetText());
    return true;
}

void Tevra_Chunk_RenderSettings::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_REND, &Tevra_Chunk_RenderSettings::Process);
}
