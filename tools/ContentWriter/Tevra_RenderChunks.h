#pragma once
// Writers of the render system's chunks, each matching its reader: REND (Tevra_Chunk_RenderSettings).

#include "Independent/Rendering/Tevra_Chunk_RenderSettings.h"
#include "Independent/Rendering/Tevra_Chunk_ModuleLinking.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <vector>

namespace Tevra_RenderChunks
{
// REND: the sphere-map texture name as a chunk string (null writes the no-string word: the default).
void WriteRenderSettings(Tevra_ChunkWriter& rxWriter, const char* pcSphereMap,
                         s32 iVersion = TEVRA_CHUNK_RENDER_SETTINGS_VERSION);

// MLIN: each module's link list, in module order; the header's module count is the number of lists unless given.
void WriteModuleLinks(Tevra_ChunkWriter& rxWriter, const std::vector<std::vector<u32>>& xLinks,
                      s32 iVersion = TEVRA_CHUNK_MODULE_LINKING_VERSION, s32 iModuleCount = -1);
} // namespace Tevra_RenderChunks
