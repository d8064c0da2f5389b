/*
 * Serialises renderer resources into byte blocks and wraps them in resource chunks.
 * MakeModuleGeometry converts collision polygons into drawable environment geometry, and
 * MakeEnvironmentData and WriteEnvironment take that result to a chunk. The other Make functions
 * write structures that the caller has already filled, for a given format version where the layout
 * depends on one, and WritePCResource puts such a block into a chunk. Replaceable sounds have
 * their own chunk writer, because their table stores positions in the final output.
 */
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"

#include "tools/ContentWriter/Tevra_ContentChunks.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

#include <algorithm>
#include <cmath>

namespace Tevra_PCResourceChunks
{
namespace
{
// A unit vector packed as 0..1 per component into the red, green and blue bytes.
u32 PackDirection(const Tevra_Vector_3& xDirection)
{
    // x goes to bits 16 to 23, y to 8 to 15 and z to 0 to 7. A component of 0 gives 127.5 and
    // rounds to 128, so (0, -1, 0) packs to 0xFF800080.
    const f32 afValues[3] = {xDirection.x, xDirection.y, xDirection.z};
    u32 uPacked = 0xFF000000u;
    for (u32 c = 0; c < 3; ++c)
    {
        const f32 fByte = std::round((std::clamp(afValues[c], -1.0f, 1.0f) * 0.5f + 0.5f) * 255.0f);
        uPacked |= static_cast<u32>(fByte) << (16 - 8 * c);
    }
    return uPacked;
}

// A texture coordinate in the environment's 16-bit form (one unit is 3276.8 steps, with a half-step bias).
s16 PackTextureCoordinate(f32 fValue)
{
    // 0 is stored as 0 and 1 as 3277. Clamping comes before the cast, since converting a float
    // outside the range of s16 is undefined; coordinates beyond about 10 either way therefore stop
    // at the limit.
    const f32 fStep = std::round((fValue + 0.000152587891f) / 0.000305180438f);
    return static_cast<s16>(std::clamp(fStep, -32767.0f, 32767.0f));
}

// A zero vector has no direction, so the result is straight up (y points down) and no division by
// zero takes place. This covers polygons without area and repeated corners.
Tevra_Vector_3 Normalised(const Tevra_Vector_3& xVector)
{
    const f32 fLength = std::sqrt(xVector.DotProduct(xVector));
    return fLength > 0.0f ? xVector * (1.0f / fLength) : Tevra_Vector_3(0.0f, -1.0f, 0.0f);
}
} // namespace

// Each module becomes one mesh and each polygon one strip with its own vertices, because normal,
// shade and material belong to the polygon. Modules and polygons keep their order.
Environment MakeModuleGeometry(const Tevra_CollisionChunks::Environment& rxModules)
{
    constexpr f32 TEXTURE_REPEAT = 4.0f;
    Environment xEnvironment;
    for (const Tevra_CollisionChunks::Module& rxModule : rxModules.xModules)
    {
        const Tevra_CollisionChunks::Mesh& rxMesh = rxModule.xMesh;
        // A module's strips share one buffer pair: a module that does not fit the current one starts the next.
        u32 uModuleCorners = 0;
        for (const Tevra_CollisionChunks::Polygon& rxPolygon : rxMesh.xPolygons)
            uModuleCorners += rxPolygon.auIndices[3] == TEVRA_COLLISION_MESH_TRIANGLE ? 3 : 4;
        // 65536 is the number of vertices a 16-bit index can tell apart. The whole module is
        // counted first, as a mesh names just one buffer: with 65000 vertices in use, a module of
        // 600 corners opens a new one. A single module must itself stay within the limit.
        if (xEnvironment.xBuffers.empty() || xEnvironment.xBuffers.back().xVertices.size() + uModuleCorners > 65536)
            xEnvironment.xBuffers.emplace_back();
        EnvironmentMesh xMesh;
        // Recorded before any strip of the module is added, so its strips form one unbroken range
        // from here.
        xMesh.uFirstStrip = static_cast<u32>(xEnvironment.xStrips.size());
        xMesh.uBufferIndex = static_cast<u32>(xEnvironment.xBuffers.size() - 1);
        for (const Tevra_CollisionChunks::Polygon& rxPolygon : rxMesh.xPolygons)
        {
            const u32 uCorners = rxPolygon.auIndices[3] == TEVRA_COLLISION_MESH_TRIANGLE ? 3 : 4;
            // The reference stays valid through the loop body, as buffers are added only between
            // modules.
            EnvironmentBuffer& rxBuffer = xEnvironment.xBuffers.back();

            Tevra_Vector_3 axPoints[4];
            for (u32 u = 0; u < uCorners; ++u)
                axPoints[u] = rxMesh.xVertices[rxPolygon.auIndices[u]] + rxModule.xOffset;
            // The first three corners decide the normal for the whole polygon, so the fourth
            // corner of a quad is expected to lie in their plane.
            const Tevra_Vector_3 xNormal =
                Normalised((axPoints[1] - axPoints[0]).CrossProduct(axPoints[2] - axPoints[0]));
            const Tevra_Vector_3 xTangent = Normalised(axPoints[1] - axPoints[0]);
            // Lit from above (y points down): faces turned up are brightest. The renderers double the pre-lit
            // colour (0.5 shows the texture as it is), so it is stored at half the shade.
            const f32 fShade = 0.5f * (0.55f + 0.35f * std::max(0.0f, -xNormal.y) + 0.1f * std::fabs(xNormal.x));
            const u32 uGrey = static_cast<u32>(std::round(std::clamp(fShade, 0.0f, 1.0f) * 255.0f));
            const f32 fAbsX = std::fabs(xNormal.x), fAbsY = std::fabs(xNormal.y), fAbsZ = std::fabs(xNormal.z);
            const u32 uFirstVertex = static_cast<u32>(rxBuffer.xVertices.size());
            for (u32 u = 0; u < uCorners; ++u)
            {
                const Tevra_Vector_3& rxPoint = axPoints[u];
                // The texture is projected along the axis the polygon faces most: x and z by
                // default for floors and ceilings, z and y when facing x, x and y when facing z.
                // On a tie x comes first, then z. The choice depends on the polygon's normal, so
                // its corners cannot end up in different projections.
                f32 fU = rxPoint.x, fV = rxPoint.z;
                if (fAbsX >= fAbsY && fAbsX >= fAbsZ)
                    fU = rxPoint.z, fV = rxPoint.y;
                else if (fAbsZ >= fAbsY)
                    fU = rxPoint.x, fV = rxPoint.y;
                EnvironmentVertex xVertex;
                xVertex.afPosition[0] = rxPoint.x;
                xVertex.afPosition[1] = rxPoint.y;
                xVertex.afPosition[2] = rxPoint.z;
                xVertex.uNormal = PackDirection(xNormal);
                xVertex.uColour = 0xFF000000u | uGrey << 16 | uGrey << 8 | uGrey;
                // Derived from the absolute position, so the texture runs on across neighbouring
                // polygons and modules. One repeat spans 4 units: a point at x = 8 gets the
                // coordinate 2.
                xVertex.aiTexture0[0] = PackTextureCoordinate(fU / TEXTURE_REPEAT);
                xVertex.aiTexture0[1] = PackTextureCoordinate(fV / TEXTURE_REPEAT);
                // The second texture set is a plain copy of the first.
                xVertex.aiTexture1[0] = xVertex.aiTexture0[0];
                xVertex.aiTexture1[1] = xVertex.aiTexture0[1];
                xVertex.uTangent = PackDirection(xTangent);
                rxBuffer.xVertices.push_back(xVertex);
            }
            // A quad a, b, c, d as the strip a, b, d, c: its two triangles keep the polygon's winding.
            EnvironmentStrip xStrip;
            xStrip.uNumberOfTriangles = uCorners - 2;
            // Start and vertex range are relative to this module's buffer, and the indices below
            // already include uFirstVertex.
            xStrip.uStartIndex = static_cast<u32>(rxBuffer.xIndices.size());
            xStrip.uLowestVertexUsed = uFirstVertex;
            xStrip.uNumberOfVertices = uCorners;
            xStrip.iMaterial = rxPolygon.sMaterial;
            for (u32 uCorner : uCorners == 4 ? std::vector<u32>{0, 1, 3, 2} : std::vector<u32>{0, 1, 2})
                rxBuffer.xIndices.push_back(static_cast<u16>(uFirstVertex + uCorner));
            xEnvironment.xStrips.push_back(xStrip);
            ++xMesh.uNumberOfStrips;
        }
        xEnvironment.xMeshes.push_back(xMesh);
    }
    return xEnvironment;
}

// Takes 28 bytes, or 32 with the tangent that only the high-end form carries. Nothing in the
// vertex tells the two apart, so bHighEnd must match the resource's subtype.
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

// The three counts come first, then the mesh, strip and buffer tables in the same order. Each
// buffer carries its own two counts, followed by its vertices and then its indices.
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
        // The material sits between the start index and the vertex range, and each field is 32
        // bits wide.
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
    // One flag picks both the subtype and the vertex size, which keeps the announced format and
    // the data in agreement.
    Tevra_ContentChunks::WriteResource(rxWriter, TEVRA_RESOURCE_PLATFORM,
                                       bHighEnd ? Tevra_Chunk_ResourceFile_PC::SUBTYPE_ENVIRONMENT_HIGHEND
                                                : Tevra_Chunk_ResourceFile_PC::SUBTYPE_ENVIRONMENT,
                                       pcName, MakeEnvironmentData(rxEnvironment, bHighEnd), 0, iFlags);
}

// Builds the table alone, with the offsets and sizes as the entries give them. A non-negative
// iCount changes only the stated number, not the entries that follow.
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

void WriteReplaceableSounds(Tevra_ChunkWriter& rxWriter, const char* pcName, const std::vector<ReplaceableImage>& xSounds)
{
    constexpr u32 ENTRY_BYTES = 12;
    // The size has to be known before the chunk begins: 8 bytes for version and count, 12 per
    // sound, then the images. Two sounds of 100 and 50 bytes make 8 + 24 + 150 = 182.
    u64 uDataBytes = 8 + static_cast<u64>(xSounds.size()) * ENTRY_BYTES;
    for (const ReplaceableImage& rxSound : xSounds)
        uDataBytes += rxSound.xImage.size();
    rxWriter.BeginChunk(TEVRA_CHUNK_RSCF, 0, 0,
                        {TEVRA_RESOURCE_PLATFORM, Tevra_Chunk_ResourceFile_PC::SUBTYPE_REPLACEABLE_SOUNDS,
                         static_cast<u32>(uDataBytes)});
    rxWriter.WriteString(pcName);
    // The data starts here; the first image follows the table.
    u64 uOffset = rxWriter.GetSize() + 8 + static_cast<u64>(xSounds.size()) * ENTRY_BYTES;
    rxWriter.WriteU32(Tevra_Chunk_ResourceFile_PC::REPLACEABLE_SOUNDS_VERSION);
    rxWriter.WriteU32(static_cast<u32>(xSounds.size()));
    for (const ReplaceableImage& rxSound : xSounds)
    {
        rxWriter.WriteU32(rxSound.uSoundID);
        rxWriter.WriteU32(static_cast<u32>(uOffset));
        rxWriter.WriteU32(static_cast<u32>(rxSound.xImage.size()));
        uOffset += rxSound.xImage.size();
    }
    // Must follow the order of the table with no gaps, as the offsets were summed on that basis.
    for (const ReplaceableImage& rxSound : xSounds)
        rxWriter.WriteBytes(rxSound.xImage.data(), rxSound.xImage.size());
    rxWriter.EndChunk();
}

namespace
{
// Writes no count; callers put it in their header beforehand.
void WriteIndices(Tevra_ChunkWriter& rxWriter, const std::vector<u16>& xIndices)
{
    for (u16 uIndex : xIndices)
        rxWriter.WriteU16(uIndex);
}
} // namespace

// Vertices and the bone map are shared by all strips and written once, inside the first strip. A
// character without strips therefore consists of its name alone.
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
            // The map's length is a single byte, so it can hold at most 255 entries.
            if (iVersion >= 2)
            {
                xData.WriteU8(static_cast<u8>(rxCharacter.xBoneMap.size()));
                xData.WriteBytes(rxCharacter.xBoneMap.data(), rxCharacter.xBoneMap.size());
            }
        }
        WriteIndices(xData, rxStrip.xIndices);
        // Says whether another strip follows, since the data holds no strip count: three strips
        // end in 1, 1 and 0.
        if (iVersion >= 1)
            xData.WriteU8(u + 1 < rxCharacter.xStrips.size() ? 1 : 0);
    }
    return xData.GetData();
}

// The vertices are copied as raw bytes while their number comes from uVertices, so the caller has
// to keep the two consistent. From version 1 on, the LOD distance and the key of the next object
// follow the indices.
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

// The strips share one vertex block and one index list, both written after the strip table.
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
        // The node key lengthens a strip record from 20 to 22 bytes, so the version alone tells
        // where the next record starts.
        if (iVersion >= 1)
            xData.WriteU16(rxStrip.uNodeKey);
    }
    xData.WriteBytes(rxHierarchy.xVertices.data(), rxHierarchy.xVertices.size());
    WriteIndices(xData, rxHierarchy.xIndices);
    return xData.GetData();
}

// Meshes follow one another, each as a header with six counts and then six blocks. The counts are
// not in the order of the blocks: vertices are counted last but written first, and batches are
// counted second but written fourth. A change to either sequence has to keep that pairing in mind.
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
        // A node is written field by field: its bounds, then its batch, next sibling and first
        // child as signed numbers.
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

// iVersion should be the one the data was made with, as the Make functions vary their layout by it
// and the bytes themselves do not record it.
void WritePCResource(Tevra_ChunkWriter& rxWriter, u32 uSubtype, const char* pcName, const std::vector<u8>& xData,
                     s32 iVersion, s32 iFlags)
{
    Tevra_ContentChunks::WriteResource(rxWriter, TEVRA_RESOURCE_PLATFORM, uSubtype, pcName, xData, iVersion, iFlags);
}
} // namespace Tevra_PCResourceChunks
