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

namespace
{
void WriteIndices(Tevra_ChunkWriter& rxWriter, const std::vector<u16>& xIndices)
{
    for (u16 uIndex : xIndices)
        rxWriter.WriteU16(uIndex);
}
} // namespace

std::vector<u8> MakeCharacterData(const Character& rxCharacter, s32 iVersion)
{
    Tevra_ChunkWriter xData(false);
    xData.WriteString(rxCharacter.xName.c_str());
    for (std::size_t u = 0; u < rxCharacter.xStrips.size(); ++u)
    {
        const CharacterStrip& rxStrip = rxCharacter.xStrips[u];
        xData.WriteU32(rxStrip.uTriangles);
        xData.WriteU32(rxStrip.uVertices);
        xData.WriteU32(static_cast<u32>(rxStrip.xIndices.size()));
        xData.WriteS32(rxStrip.iMaterial);
        if (u == 0)
        {
            xData.WriteBytes(rxCharacter.xVertices.data(), rxCharacter.xVertices.size());
            if (iVersion >= 2)
            {
                xData.WriteU8(static_cast<u8>(rxCharacter.xBoneMap.size()));
                xData.WriteBytes(rxCharacter.xBoneMap.data(), rxCharacter.xBoneMap.size());
            }
        }
        WriteIndices(xData, rxStrip.xIndices);
        if (iVersion >= 1)
            xData.WriteU8(u + 1 < rxCharacter.xStrips.size() ? 1 : 0);
    }
    return xData.GetData();
}

std::vector<u8> MakeObjectData(const ObjectLOD& rxObject, s32 iVersion)
{
    Tevra_ChunkWriter xData(false);
    xData.WriteU32(rxObject.uKey);
    xData.WriteU32(rxObject.uTriangles);
    xData.WriteU32(rxObject.uVertices);
    xData.WriteU32(static_cast<u32>(rxObject.xIndices.size()));
    xData.WriteS32(rxObject.iMaterial);
    xData.WriteBytes(rxObject.xVertices.data(), rxObject.xVertices.size());
    WriteIndices(xData, rxObject.xIndices);
    if (iVersion >= 1)
    {
        xData.WriteF32(rxObject.fLODDistance);
        xData.WriteU32(rxObject.uNextKey);
    }
    return xData.GetData();
}

std::vector<u8> MakeHierarchyData(const Hierarchy& rxHierarchy, s32 iVersion)
{
    Tevra_ChunkWriter xData(false);
    xData.WriteString(rxHierarchy.xName.c_str());
    xData.WriteU32(static_cast<u32>(rxHierarchy.xStrips.size()));
    xData.WriteU32(rxHierarchy.uVertices);
    xData.WriteU32(static_cast<u32>(rxHierarchy.xIndices.size()));
    for (const HierarchyStrip& rxStrip : rxHierarchy.xStrips)
    {
        xData.WriteU32(rxStrip.uTriangles);
        xData.WriteU32(rxStrip.uStartIndex);
        xData.WriteS32(rxStrip.iMaterial);
        xData.WriteU32(rxStrip.uLowestVertex);
        xData.WriteU32(rxStrip.uVertices);
        if (iVersion >= 1)
            xData.WriteU16(rxStrip.uNodeKey);
    }
    xData.WriteBytes(rxHierarchy.xVertices.data(), rxHierarchy.xVertices.size());
    WriteIndices(xData, rxHierarchy.xIndices);
    return xData.GetData();
}

std::vector<u8> MakeCarpetData(const std::vector<CarpetMesh>& xMeshes)
{
    Tevra_ChunkWriter xData(false);
    xData.WriteU32(static_cast<u32>(xMeshes.size()));
    for (const CarpetMesh& rxMesh : xMeshes)
    {
        xData.WriteU32(rxMesh.uTextureHash);
        for (f32 fValue : rxMesh.afBounds)
            xData.WriteF32(fValue);
        xData.WriteF32(rxMesh.fDrawDistance);
        for (std::size_t uCount : {rxMesh.xPolygons.size(), rxMesh.xBatches.size(), rxMesh.xPolygonStyles.size(),
                                   rxMesh.xNodes.size(), rxMesh.xStyles.size(), rxMesh.xVertices.size()})
            xData.WriteU32(static_cast<u32>(uCount));
        for (const auto& rxVertex : rxMesh.xVertices)
            for (f32 fValue : rxVertex)
                xData.WriteF32(fValue);
        for (const auto& rxPolygon : rxMesh.xPolygons)
            for (u32 uValue : rxPolygon)
                xData.WriteU32(uValue);
        for (const auto& rxStyle : rxMesh.xPolygonStyles)
            for (u32 uValue : rxStyle)
                xData.WriteU32(uValue);
        for (const auto& rxBatch : rxMesh.xBatches)
            for (u32 uValue : rxBatch)
                xData.WriteU32(uValue);
        for (const CarpetNode& rxNode : rxMesh.xNodes)
        {
            for (f32 fValue : rxNode.afBounds)
                xData.WriteF32(fValue);
            xData.WriteS32(rxNode.iBatch);
            xData.WriteS32(rxNode.iNextSibling);
            xData.WriteS32(rxNode.iFirstChild);
        }
        for (const auto& rxStyle : rxMesh.xStyles)
            for (f32 fValue : rxStyle)
                xData.WriteF32(fValue);
    }
    return xData.GetData();
}

void WritePCResource(Tevra_ChunkWriter& rxWriter, u32 uSubtype, const char* pcName, const std::vector<u8>& xData,
                     s32 iVersion, s32 iFlags)
{
    Tevra_ContentChunks::WriteResource(rxWriter, TEVRA_RESOURCE_PLATFORM, uSubtype, pcName, xData, iVersion, iFlags);
}
} // namespace Tevra_PCResourceChunks
