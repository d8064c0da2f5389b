/*
 * Turns render, lighting, shape and water data into chunks: each writer opens one chunk on the
 * caller's Tevra_ChunkWriter, writes its fields in a fixed order and closes it again. No state is
 * kept between calls. Where a writer takes a count, a negative one means the container's size,
 * while a given one changes the header alone and the body still holds every element. Light probes
 * take two steps: BuildGITree orders the samples and sets their split axes, then WriteGISamples
 * packs that result.
 */
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <algorithm>
#include <bit>
#include <functional>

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
    // Zero counts as a given value, so passing 0 with three lists writes a header of 0 followed by
    // all three lists.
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
        // A zero word between the colour and the settings; with it the body is 3 + 1 + 6 words,
        // which makes the 40 bytes.
        rxWriter.WriteU32(0);
        for (f32 fValue : {rxFog.fStart, rxFog.fEnd, rxFog.fMaximum, rxFog.fBlendFactor, rxFog.fGraphX, rxFog.fGraphY})
            rxWriter.WriteF32(fValue);
    }
    rxWriter.EndChunk();
}

void WriteLights(Tevra_ChunkWriter& rxWriter, const Lights& rxLights, s32 iVersion, s32 iCount)
{
    const u32 uCount = iCount >= 0 ? static_cast<u32>(iCount) : static_cast<u32>(rxLights.xLights.size());
    // Extra header values are u32 words, so the float settings travel as their bit patterns: 20.0f
    // goes out as 0x41A00000, not as the integer 20.
    rxWriter.BeginChunk(TEVRA_CHUNK_LITE, iVersion, 0,
                        {uCount, std::bit_cast<u32>(rxLights.afHeaderSettings[0]),
                         std::bit_cast<u32>(rxLights.afHeaderSettings[1]),
                         std::bit_cast<u32>(rxLights.afHeaderSettings[2])});
    for (f32 fValue : rxLights.afAmbient)
        rxWriter.WriteF32(fValue);
    // Three zero floats and a zero word follow the ambient colour, so the first light record
    // starts 28 bytes into the body.
    for (u32 u = 0; u < 3; ++u)
        rxWriter.WriteF32(0.0f);
    rxWriter.WriteU32(0);
    for (const Tevra_Light::Record& rxLight : rxLights.xLights)
    {
        for (const Tevra_Vector_3* pxVector : {&rxLight.m_xPos, &rxLight.m_xDirection})
        {
            rxWriter.WriteF32(pxVector->x);
            rxWriter.WriteF32(pxVector->y);
            rxWriter.WriteF32(pxVector->z);
        }
        for (f32 fValue : {rxLight.m_fRed, rxLight.m_fGreen, rxLight.m_fBlue, rxLight.m_fIntensity, rxLight.m_fRange,
                           rxLight.m_afToolValues[0], rxLight.m_afToolValues[1], rxLight.m_fDarkness,
                           rxLight.m_xClipBox.MinX, rxLight.m_xClipBox.MaxX, rxLight.m_xClipBox.MinY,
                           rxLight.m_xClipBox.MaxY, rxLight.m_xClipBox.MinZ, rxLight.m_xClipBox.MaxZ})
            rxWriter.WriteF32(fValue);
        rxWriter.WriteU32(rxLight.m_uFlags);
        // 84 is what has been written for this light: 6 position and direction floats, 14 more
        // floats and the flags word, 21 words in all. The fill brings the record up to its fixed
        // size, so a field added above must raise the 84 by its own size or every later record
        // shifts.
        rxWriter.WriteFill(TEVRA_LIGHT_RECORD_BYTES - 84);
    }
    rxWriter.EndChunk();
}

void WriteGISamples(Tevra_ChunkWriter& rxWriter, const GISolution& rxSolution, s32 iVersion, s32 iCount)
{
    const u32 uCount = iCount >= 0 ? static_cast<u32>(iCount) : static_cast<u32>(rxSolution.xSamples.size());
    // The header words are the count, then all offsets, then all scales, the floats again as bit
    // patterns.
    std::vector<u32> xHeader{uCount};
    for (f32 fValue : rxSolution.afOffset)
        xHeader.push_back(std::bit_cast<u32>(fValue));
    for (f32 fValue : rxSolution.afScale)
        xHeader.push_back(std::bit_cast<u32>(fValue));
    rxWriter.BeginChunk(TEVRA_CHUNK_GISN, iVersion, 0, xHeader);
    // Version 3 alone has this extra zero word ahead of the samples.
    if (iVersion == 3)
        rxWriter.WriteU32(0);
    for (const GISample& rxSample : rxSolution.xSamples)
    {
        rxWriter.WriteF32(rxSample.xPosition.x);
        // The axis replaces the two lowest mantissa bits of y, which moves y by a negligible
        // amount: 1.0f (0x3F800000) with axis 2 becomes 0x3F800002. Masking the axis keeps a stray
        // larger value from spilling into the rest of the float.
        rxWriter.WriteU32((std::bit_cast<u32>(rxSample.xPosition.y) & ~3u) | (rxSample.uAxis & 3u));
        rxWriter.WriteF32(rxSample.xPosition.z);
        rxWriter.WriteBytes(rxSample.aucCoefficients, sizeof(rxSample.aucCoefficients));
    }
    rxWriter.EndChunk();
}

// Heap order: the node at index i holds the median of its range on the widest axis; its lower half goes to 2i
// and its upper half to 2i + 1. Ranges are cut so that the tree stays complete enough for every index to be used.
std::vector<GISample> BuildGITree(std::vector<GISample> xSamples)
{
    // One element more than the input, because the root is at index 1 for the 2i and 2i + 1 child
    // rule to work. Empty input therefore still returns one element, and WriteGISamples counts
    // element 0 too.
    std::vector<GISample> xTree(xSamples.size() + 1);
    const u32 uCount = static_cast<u32>(xTree.size());
    // The size of the subtree under a node, in the implicit tree of uCount entries.
    std::function<u32(u32)> fnSubtree = [&](u32 uNode) -> u32 {
        // Counts by walking the indices, without looking at any samples. For six samples uCount is
        // 7: node 2 has children 4 and 5 and counts 3, node 3 has only child 6 and counts 2.
        return uNode >= uCount ? 0 : 1 + fnSubtree(2 * uNode) + fnSubtree(2 * uNode + 1);
    };
    std::function<void(u32, std::vector<GISample>)> fnPlace = [&](u32 uNode, std::vector<GISample> xRange) {
        // Ends the recursion below the leaves; the ranges are cut to the subtree sizes, so both
        // conditions become true together.
        if (xRange.empty() || uNode >= uCount)
            return;
        f32 afMin[3] = {1e30f, 1e30f, 1e30f};
        f32 afMax[3] = {-1e30f, -1e30f, -1e30f};
        for (const GISample& rxSample : xRange)
        {
            const f32 afP[3] = {rxSample.xPosition.x, rxSample.xPosition.y, rxSample.xPosition.z};
            for (u32 a = 0; a < 3; ++a)
            {
                afMin[a] = std::min(afMin[a], afP[a]);
                afMax[a] = std::max(afMax[a], afP[a]);
            }
        }
        // The comparison is strict, so equal extents keep the lower axis, and a range whose points
        // all coincide splits on x.
        u32 uAxis = 0;
        for (u32 a = 1; a < 3; ++a)
            if (afMax[a] - afMin[a] > afMax[uAxis] - afMin[uAxis])
                uAxis = a;
        auto fnCoordinate = [uAxis](const GISample& rxSample) {
            return uAxis == 0 ? rxSample.xPosition.x : (uAxis == 1 ? rxSample.xPosition.y : rxSample.xPosition.z);
        };
        std::sort(xRange.begin(), xRange.end(),
                  [&](const GISample& rxA, const GISample& rxB) { return fnCoordinate(rxA) < fnCoordinate(rxB); });
        // The cut follows the left subtree's size, not half the range. With six samples the root
        // takes sorted element 3, leaving three below and two above, exactly what nodes 2 and 3
        // can hold. A range always has 1 + left + right elements, so this index stays inside it.
        // Samples level with the node on the axis may end up on either side.
        const u32 uLower = fnSubtree(2 * uNode);
        GISample xNode = xRange[uLower];
        xNode.uAxis = uAxis;
        xTree[uNode] = xNode;
        fnPlace(2 * uNode, std::vector<GISample>(xRange.begin(), xRange.begin() + uLower));
        fnPlace(2 * uNode + 1, std::vector<GISample>(xRange.begin() + uLower + 1, xRange.end()));
    };
    fnPlace(1, std::move(xSamples));
    return xTree;
}

void WriteShape(Tevra_ChunkWriter& rxWriter, const Shape& rxShape)
{
    u32 uParts = 0;
    // The optionals are tested for presence, not value, so a render parameter of 0 still sets its
    // bit and is written. The mask goes out ahead of the parts, and the tests below must match
    // these and keep their order, since nothing else in the chunk marks where a part begins.
    uParts |= rxShape.xLOSMesh ? TEVRA_SHAPE_PART_LOS_MESH : 0u;
    uParts |= rxShape.bRenderData ? TEVRA_SHAPE_PART_RENDER_DATA : 0u;
    uParts |= rxShape.uRenderParameter ? TEVRA_SHAPE_PART_RENDER_PARAMETER : 0u;
    uParts |= rxShape.xSecondaryMesh ? TEVRA_SHAPE_PART_SECONDARY_MESH : 0u;
    rxWriter.BeginChunk(TEVRA_CHUNK_SHAP, 0);
    rxWriter.WriteU32(rxShape.uShapeID);
    rxWriter.WriteU32(uParts);
    if (rxShape.xLOSMesh)
    {
        const std::vector<u8> xBytes = Tevra_CollisionChunks::MakeCollisionMesh(*rxShape.xLOSMesh);
        rxWriter.WriteBytes(xBytes.data(), xBytes.size());
    }
    if (rxShape.bRenderData)
        rxWriter.WriteFill(TEVRA_PC_SHAPE_RENDER_DATA_BYTES);
    if (rxShape.uRenderParameter)
        rxWriter.WriteU32(*rxShape.uRenderParameter);
    if (rxShape.xSecondaryMesh)
    {
        const std::vector<u8> xBytes = Tevra_CollisionChunks::MakeCollisionMesh(*rxShape.xSecondaryMesh);
        rxWriter.WriteBytes(xBytes.data(), xBytes.size());
    }
    rxWriter.EndChunk();
}

void WriteShapeData(Tevra_ChunkWriter& rxWriter, u32 uShapeID, u32 uFlags, const Tevra_BoundingBox& xBox)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_SHPD, 0);
    rxWriter.WriteU32(uShapeID);
    rxWriter.WriteU32(uFlags);
    // Without the flag the box argument is ignored and the body ends after the two words. The box
    // goes out as a minimum and maximum pair for each axis, not as two corners.
    if (uFlags & TEVRA_SHAPE_DATA_FLAGS_HAS_CUSTOM_BB)
        for (f32 fValue : {xBox.MinX, xBox.MaxX, xBox.MinY, xBox.MaxY, xBox.MinZ, xBox.MaxZ})
            rxWriter.WriteF32(fValue);
    rxWriter.EndChunk();
}

void WriteShapeSounds(Tevra_ChunkWriter& rxWriter, const std::vector<Tevra_Shapes::ShapeSound>& xEntries)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_SHSN, 0, 0, {static_cast<u32>(xEntries.size())});
    for (const Tevra_Shapes::ShapeSound& rxEntry : xEntries)
    {
        rxWriter.WriteU32(rxEntry.uShapeID);
        rxWriter.WriteU32(rxEntry.uValue);
        rxWriter.WriteU32(rxEntry.uSoundID);
    }
    rxWriter.EndChunk();
}
void WriteWaterController(Tevra_ChunkWriter& rxWriter, const Tevra_Water_Controller& rxController,
                          const WaterTextures& rxTextures, s32 iVersion)
{
    const Tevra_Water_Controller& c = rxController;
    rxWriter.BeginChunk(Tevra_MakeChunkID("WTCN"), iVersion);
    const auto Vector = [&](const Tevra_Vector_3& xVector) {
        rxWriter.WriteF32(xVector.x);
        rxWriter.WriteF32(xVector.y);
        rxWriter.WriteF32(xVector.z);
    };
    for (f32 fValue : {c.m_fWaterCycleScale1, c.m_fWaterCycleScale2, c.m_fWaterCycleScale3})
        rxWriter.WriteF32(fValue);
    Vector(c.m_xWaveFrequencyX);
    Vector(c.m_xWaveFrequencyZ);
    Vector(c.m_xWaveAmplitude);
    for (f32 fValue : {c.m_fWaveFadeDistance, c.m_fDistance2, c.m_fDistance3, c.m_fReserved60, c.m_fBrightnessBase,
                       c.m_fBrightnessPerHeight, c.m_fVertexAlpha, c.m_fGlintStrength})
        rxWriter.WriteF32(fValue);
    // The flag takes one byte and three of padding, so the fields after it stay on four-byte
    // steps.
    rxWriter.WriteU8(c.m_bUseWeatherLight ? 1 : 0);
    rxWriter.WriteFill(3);
    Vector(c.m_xLightDirection);
    for (f32 fValue : {c.m_fGlintOffsetU, c.m_fGlintOffsetV, c.m_fGlintScaleU, c.m_fGlintScaleV})
        rxWriter.WriteF32(fValue);
    rxWriter.WriteU32(c.m_uFlags);
    for (f32 fValue : {c.m_fSkyV_Scale, c.m_fSkyV_Offset, c.m_fNormalY, c.m_fReflectionStrength, c.m_fReserved132,
                       c.m_fDepthFadeNear, c.m_fDepthFadeFar})
        rxWriter.WriteF32(fValue);
    // Both tests exclude versions instead of comparing order: version 1 skips both pairs, version
    // 2 adds the scroll speeds, and any other value, 0 included, writes both. The strings follow
    // directly, so their position depends on the version, 8 bytes later for each pair.
    if (iVersion != 1)
    {
        rxWriter.WriteF32(c.m_fScrollSpeedU);
        rxWriter.WriteF32(c.m_fScrollSpeedV);
    }
    if (iVersion != 1 && iVersion != 2)
    {
        rxWriter.WriteF32(c.m_fGlintHeightScale);
        rxWriter.WriteF32(c.m_fPixelAlphaParam);
    }
    // c_str() is never null, so a missing name goes out as an empty string and not as the null
    // that WriteRenderSettings can pass on.
    for (const std::string* pxName : {&rxTextures.xBase, &rxTextures.xReflection, &rxTextures.xGlint})
        rxWriter.WriteString(pxName->c_str());
    rxWriter.WriteString("");
    rxWriter.EndChunk();
}

void WriteWaterPacket(Tevra_ChunkWriter& rxWriter, s32 iModule, const std::vector<WaterVertex>& xVertices,
                      s32 iVersion, s64 iCount)
{
    // The count is an s64 so that a caller can give any u32 value, even 0xFFFFFFFF, and still have
    // negative numbers mean the vertex count.
    const u32 uCount = iCount >= 0 ? static_cast<u32>(iCount) : static_cast<u32>(xVertices.size());
    rxWriter.BeginChunk(Tevra_MakeChunkID("WTPK"), iVersion, 0, {static_cast<u32>(iModule), uCount});
    // Eight floats a vertex, 32 bytes, with the colours written as floats on the scale they came
    // in.
    for (const WaterVertex& rxVertex : xVertices)
        for (f32 fValue : {rxVertex.x, rxVertex.y, rxVertex.z, rxVertex.fRed, rxVertex.fGreen, rxVertex.fBlue,
                           rxVertex.u, rxVertex.v})
            rxWriter.WriteF32(fValue);
    rxWriter.EndChunk();
}
} // namespace Tevra_RenderChunks
