#include "tools/ContentWriter/Tevra_RenderChunks.h"

namespace Tevra_RenderChunks
{
void WriteRenderSettings(Tevra_ChunkWriter& rxWriter, const char* pcSphereMap, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_REND, iVersion);
    rxWriter.WriteString(pcSphereMap);
    rxWriter.EndChunk();
}
} // namespace Tevra_RenderChunks
