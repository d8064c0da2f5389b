#include "tools/ContentWriter/Tevra_PCResourceChunks.h"

#include "tools/ContentWriter/Tevra_ContentChunks.h"

namespace Tevra_PCResourceChunks
{
void WriteEnvironmentVertex(Tevra_ChunkWriter& rxWriter, const EnvironmentVertex& rxVertex, bool bHighEnd)
{
    for (f32 fValue : rxVertex.afPosition)
        rxWriter.WriteF32(fValue);
    rxWriter.WriteU32(rxVertex.uNormal);
    rxWriter.WriteU32(rxVertex.uColour);
    for (s16 iValue : rxVertex.aiTexture0)
        rxWriter.WriteU16(static_cast<u16>(iValue));
    for (s16 iValue : rxVertex.aiTexture1)
        rxWriter.WriteU16(static_cast<u16>(iValue));
    if (bHighEnd)
        rxWriter.WriteU32(rxVertex.uTangent);
}

std::vector<u8> MakeEnvironmentData(const Environment& rxEnvironment, bool bHighEnd)
{
    Tevra_ChunkWriter xData(false);
    xData.WriteU32(static_cast<u32>(rxEnvironment.xMeshes.size()));
    xData.WriteU32(static_cast<u32>(rxEnvironment.xStrips.size()));
    xData.WriteU32(static_cast<u32>(rxEnvironment.xBuffers.size()));
    for (const EnvironmentMesh& rxMesh : rxEnvironment.xMeshes)
    {
        xData.WriteU32(rxMesh.uNumberOfStrips);
        xData.WriteU32(rxMesh.uFirstStrip);
        xData.WriteU32(rxMesh.uBufferIndex);
    }
    for (const EnvironmentStrip& rxStrip : rxEnvironment.xStrips)
    {
        xData.WriteU32(rxStrip.uNumberOfTriangles);
        xData.WriteU32(rxStrip.uStartIndex);
        xData.WriteS32(rxStrip.iMaterial);
        xData.WriteU32(rxStrip.uLowestVertexUsed);
        xData.WriteU32(rxStrip.uNumberOfVertices);
    }
    for (const EnvironmentBuffer& rxBuffer : rxEnvironment.xBuffers)
    {
        xData.WriteU32(static_cast<u32>(rxBuffer.xVertices.size()));
        xData.WriteU32(static_cast<u32>(rxBuffer.xIndices.size()));
        for (const EnvironmentVertex& rxVertex : rxBuffer.xVertices)
            WriteEnvironmentVertex(xData, rxVertex, bHighEnd);
        for (u16 uIndex : rxBuffer.xIndices)
            xData.WriteU16(uIndex);
    }
    return xData.GetData();
}

void WriteEnvironment(Tevra_ChunkWriter& rxWriter, const Environment& rxEnvironment, bool bHighEnd,
                      const char* pcName, s32 iFlags)
{
    Tevra_ContentChunks::WriteResource(rxWriter, TEVRA_RESOURCE_PLATFORM,
                                       bHighEnd ? Tevra_Chunk_ResourceFile_PC::SUBTYPE_ENVIRONMENT_HIGHEND
                                                : Tevra_Chunk_ResourceFile_PC::SUBTYPE_ENVIRONMENT,
                                       pcName, MakeEnvironmentData(rxEnvironment, bHighEnd), 0, iFlags);
}

std::vector<u8> MakeReplaceableSoundsData(const std::vector<ReplaceableSound>& xEntries, u32 uVersion, s32 iCount)
{
    Tevra_ChunkWriter xData(false);
    xData.WriteU32(uVersion);
    xData.WriteU32(iCount < 0 ? static_cast<u32>(xEntries.size()) : static_cast<u32>(iCount));
    for (const ReplaceableSound& rxEntry : xEntries)
    {
        xData.WriteU32(rxEntry.uSoundID);
        xData.WriteU32(rxEntry.uOffset);
        xData.WriteU32(rxEntry.uSize);
    }
    return xData.GetData();
}
} // namespace Tevra_PCResourceChunks
