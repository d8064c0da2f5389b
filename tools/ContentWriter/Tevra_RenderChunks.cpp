#include "tools/ContentWriter/Tevra_RenderChunks.h"

namespace Tevra_RenderChunks
{
void WriteRenderSettings(Tevra_ChunkWriter& rxWriter, const char* pcSphereMap, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_REND, iVersion);
    rxWriter.WriteString(pcSphereMap);
    rxWriter.EndChunk();
}

void WriteModuleLinks(Tevra_ChunkWriter& rxWriter, const std::vector<std::vector<u32>>& xLinks, s32 iVersion,
                      s32 iModuleCount)
{
    const u32 uCount = iModuleCount >= 0 ? static_cast<u32>(iModuleCount) : static_cast<u32>(xLinks.size());
    rxWriter.BeginChunk(TEVRA_CHUNK_MLIN, iVersion, 0, {uCount});
    for (const std::vector<u32>& rxList : xLinks)
    {
        rxWriter.WriteU32(static_cast<u32>(rxList.size()));
        for (u32 uLinked : rxList)
            rxWriter.WriteU32(uLinked);
    }
    rxWriter.EndChunk();
}

void WriteFog(Tevra_ChunkWriter& rxWriter, const Fog& rxFog, s32 iFlags, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_FOG, iVersion, iFlags);
    if (iVersion == TEVRA_CHUNK_FOG_VERSION)
    {
        for (f32 fChannel : rxFog.afColour)
            rxWriter.WriteF32(fChannel);
        rxWriter.WriteU32(0);
        for (f32 fValue : {rxFog.fStart, rxFog.fEnd, rxFog.fMaximum, rxFog.fBlendFactor, rxFog.fGraphX, rxFog.fGraphY})
            rxWriter.WriteF32(fValue);
    }
    rxWriter.EndChunk();
}
} // namespace Tevra_RenderChunks
