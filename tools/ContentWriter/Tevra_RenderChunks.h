#pragma once
// Writers of the render system's chunks, each matching its reader: REND (Tevra_Chunk_RenderSettings).

#include "Independent/Rendering/Tevra_Chunk_RenderSettings.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

namespace Tevra_RenderChunks
{
// REND: the sphere-map texture name as a chunk string (null writes the no-string word: the default).
void WriteRenderSettings(Tevra_ChunkWriter& rxWriter, const char* pcSphereMap,
                         s32 iVersion = TEVRA_CHUNK_RENDER_SETTINGS_VERSION);
} // namespace Tevra_RenderChunks
