#pragma once
// Writers of the render system's chunks, each matching its reader: REND (Tevra_Chunk_RenderSettings).

#include "Independent/Rendering/Tevra_Chunk_RenderSettings.h"
#include "Independent/Rendering/Tevra_Chunk_ModuleLinking.h"
#include "Independent/Rendering/Tevra_Fog.h"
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

// "FOG ": the flags word (fog on, curve) and the 40-byte body of version 1 (other versions get no body).
struct Fog
{
    f32 afColour[3] = {0.5f, 0.5f, 0.5f};
    f32 fStart = 0.0f;
    f32 fEnd = 100.0f;
    f32 fMaximum = 1.0f;
    f32 fBlendFactor = 0.0f;
    f32 fGraphX = 0.5f;
    f32 fGraphY = 0.5f;
};
void WriteFog(Tevra_ChunkWriter& rxWriter, const Fog& rxFog, s32 iFlags, s32 iVersion = TEVRA_CHUNK_FOG_VERSION);
} // namespace Tevra_RenderChunks
