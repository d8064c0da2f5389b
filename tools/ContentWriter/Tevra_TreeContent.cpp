#include "tools/ContentWriter/Tevra_TreeContent.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "PC/Carpet/Tevra_GL_Carpet_Blades.h"

#include <algorithm>
#include <cmath>

namespace RC = Tevra_RenderContent;

namespace
{
constexpr u32 TREE_TEXTURE_SIZE = 64;
constexpr f32 TREE_PI = 3.14159265f;

u32 TreeColour(f32 fRed, f32 fGreen, f32 fBlue, f32 fAlpha)
{
    auto Channel = [](f32 fValue) { return static_cast<u32>(std::lround(std::clamp(fValue, 0.0f, 1.0f) * 255.0f)); };
    return Channel(fAlpha) << 24 | Channel(fRed) << 16 | Channel(fGreen) << 8 | Channel(fBlue);
}

f32 TreeGrain(u32 x, u32 y, u32 uSeed)
{
    u32 u = x * 73856093u ^ y * 19349663u ^ uSeed * 83492791u;
    u ^= u >> 13;
    u *= 0x5bd1e995u;
    u ^= u >> 15;
    return static_cast<f32>(u & 0xFFFFu) / 65535.0f;
}

template <class Function> RC::Image TreeDraw(Function fnTexel)
{
    RC::Image xImage;
    xImage.uWidth = TREE_TEXTURE_SIZE;
    xImage.uHeight = TREE_TEXTURE_SIZE;
    xImage.xTexels.resize(static_cast<std::size_t>(TREE_TEXTURE_SIZE) * TREE_TEXTURE_SIZE);
    for (u32 y = 0; y < TREE_TEXTURE_SIZE; ++y)
        for (u32 x = 0; x < TREE_TEXTURE_SIZE; ++x)
            xImage.xTexels[y * TREE_TEXTURE_SIZE + x] = fnTexel(x, y);
    return xImage;
}

s8 TreeByte(f32 fValue, f32 fScale)
{
    return static_cast<s8>(std::clamp(std::lround(fValue * fScale), -128L, 127L));
}

void WriteTreeLevel(Tevra_ChunkWriter& rxWriter, const Tevra_TreeContent::Level& rxLevel, bool bLeaves)
{
    rxWriter.WriteString(rxLevel.xTexture.empty() ? nullptr : rxLevel.xTexture.c_str());
    for (f32 fValue : {rxLevel.fNearStart, rxLevel.fNearEnd, rxLevel.fFarStart, rxLevel.fFarEnd, rxLevel.fMinimumFade})
        rxWriter.WriteF32(fValue);
    rxWriter.WriteU32(static_cast<u32>(bLeaves ? rxLevel.xLeaves.size() : rxLevel.xGeometry.size()));
    rxWriter.WriteU32(static_cast<u32>(rxLevel.xIndices.size()));
    if (bLeaves)
        for (const Tevra_TreeContent::LeafVertex& rxVertex : rxLevel.xLeaves)
        {
            for (f32 fValue : rxVertex.afCentre)
                rxWriter.WriteF32(fValue);
            for (f32 fValue : rxVertex.afCorner)
                rxWriter.WriteF32(fValue);
            rxWriter.WriteU32(rxVertex.uColour);
            rxWriter.WriteF32(rxVertex.fU);
            rxWriter.WriteF32(rxVertex.fV);
        }
    else
        for (const Tevra_TreeContent::GeometryVertex& rxVertex : rxLevel.xGeometry)
        {
            for (f32 fValue : rxVertex.afPosition)
                rxWriter.WriteF32(fValue);
            for (f32 fValue : rxVertex.afNormal)
                rxWriter.WriteF32(fValue);
            rxWriter.WriteU32(rxVertex.uColour);
            rxWriter.WriteF32(rxVertex.fU);
            rxWriter.WriteF32(rxVertex.fV);
        }
    for (u32 uIndex : rxLevel.xIndices)
        rxWriter.WriteU32(uIndex);
}

// A tapering trunk of the sides, from the ground (y 0) up to y -3.
Tevra_TreeContent::Level MakeTrunk(u32 uSides)
{
    Tevra_TreeContent::Level xLevel;
    xLevel.xTexture = "\\trees\\bark.tga";
    constexpr f32 HEIGHT = 3.0f;
    for (u32 uRing = 0; uRing < 2; ++uRing)
        for (u32 uSide = 0; uSide <= uSides; ++uSide)
        {
            const f32 fAngle = 2.0f * TREE_PI * static_cast<f32>(uSide) / static_cast<f32>(uSides);
            const f32 fRadius = uRing ? 0.09f : 0.2f;
            Tevra_TreeContent::GeometryVertex xVertex = {};
            xVertex.afPosition[0] = std::cos(fAngle) * fRadius;
            xVertex.afPosition[1] = uRing ? -HEIGHT : 0.0f;
            xVertex.afPosition[2] = std::sin(fAngle) * fRadius;
            xVertex.afNormal[0] = std::cos(fAngle);
            xVertex.afNormal[2] = std::sin(fAngle);
            xVertex.uColour = 0xFFFFFFFFu;
            xVertex.fU = static_cast<f32>(uSide) / static_cast<f32>(uSides);
            xVertex.fV = uRing ? 0.0f : 2.0f;
            xLevel.xGeometry.push_back(xVertex);
        }
    for (u32 uSide = 0; uSide < uSides; ++uSide)
    {
        const u32 uBottom = uSide, uTop = uSides + 1 + uSide;
        for (u32 uIndex : {uBottom, uTop, uBottom + 1, uBottom + 1, uTop, uTop + 1})
            xLevel.xIndices.push_back(uIndex);
    }
    return xLevel;
}

// The crown: leaf cards round a point above the trunk, spread by a fixed sequence.
Tevra_TreeContent::Level MakeCrown()
{
    Tevra_TreeContent::Level xLevel;
    xLevel.xTexture = "\\trees\\leaves.tga";
    constexpr u32 CARDS = 36;
    for (u32 uCard = 0; uCard < CARDS; ++uCard)
    {
        const f32 fT = static_cast<f32>(uCard);
        const f32 fAngle = fT * 2.39996f;
        const f32 fRing = 1.1f * std::sqrt((fT + 0.5f) / CARDS);
        const f32 afCentre[3] = {std::cos(fAngle) * fRing, -3.3f + 0.9f * std::sin(fT * 1.7f) * (1.2f - fRing),
                                 std::sin(fAngle) * fRing};
        const u32 uFirst = static_cast<u32>(xLevel.xLeaves.size());
        const f32 afCorners[4][4] = {{-0.7f, -0.7f, 0.0f, 0.0f}, {0.7f, -0.7f, 1.0f, 0.0f},
                                     {-0.7f, 0.7f, 0.0f, 1.0f}, {0.7f, 0.7f, 1.0f, 1.0f}};
        for (const auto& rafCorner : afCorners)
        {
            Tevra_TreeContent::LeafVertex xVertex = {};
            std::copy(afCentre, afCentre + 3, xVertex.afCentre);
            xVertex.afCorner[0] = rafCorner[0];
            xVertex.afCorner[1] = rafCorner[1];
            xVertex.uColour = 0xFFFFFFFFu;
            xVertex.fU = rafCorner[2];
            xVertex.fV = rafCorner[3];
            xLevel.xLeaves.push_back(xVertex);
        }
        for (u32 uIndex : {0u, 1u, 2u, 1u, 3u, 2u})
            xLevel.xIndices.push_back(uFirst + uIndex);
    }
    return xLevel;
}
} // namespace

void Tevra_TreeContent::WriteInstanceSets(Tevra_ChunkWriter& rxWriter, const std::vector<InstanceSet>& xSets,
                                          s32 iVersion)
{
    rxWriter.BeginChunk(Tevra_Chunk_Trees::GetSetsChunkID(), iVersion);
    rxWriter.WriteU32(static_cast<u32>(xSets.size()));
    for (const InstanceSet& rxSet : xSets)
    {
        rxWriter.WriteU32(rxSet.uTypeId);
        rxWriter.WriteU32(static_cast<u32>(rxSet.xInstances.size()));
        for (const Tevra_Botanical_PackedInstance& rxInstance : rxSet.xInstances)
        {
            u8 aucRecord[Tevra_Botanical_PackedInstance::BYTES];
            Tevra_RecordWriter xRecord(aucRecord, sizeof(aucRecord));
            rxInstance.Write(xRecord);
            rxWriter.WriteBytes(aucRecord, sizeof(aucRecord));
        }
    }
    rxWriter.EndChunk();
}

void Tevra_TreeContent::WriteTreeTypes(Tevra_ChunkWriter& rxWriter, const std::vector<TreeType>& xTypes, s32 iVersion)
{
    rxWriter.BeginChunk(Tevra_Chunk_Trees::GetTypesChunkID(), iVersion);
    rxWriter.WriteU32(static_cast<u32>(xTypes.size()));
    for (const TreeType& rxType : xTypes)
    {
        rxWriter.WriteU32(rxType.uId);
        rxWriter.WriteF32(rxType.fBlendStart);
        rxWriter.WriteF32(rxType.fBlendRange);
        rxWriter.WriteU32(rxType.uLimit);
        for (std::size_t uCount : {rxType.xGeometryA.size(), rxType.xGeometryB.size(), rxType.xLeaves.size(),
                                   rxType.xPages.size()})
            rxWriter.WriteU32(static_cast<u32>(uCount));
        for (const Level& rxLevel : rxType.xGeometryA)
            WriteTreeLevel(rxWriter, rxLevel, false);
        for (const Level& rxLevel : rxType.xGeometryB)
            WriteTreeLevel(rxWriter, rxLevel, false);
        for (const Level& rxLevel : rxType.xLeaves)
            WriteTreeLevel(rxWriter, rxLevel, true);
        for (const Page& rxPage : rxType.xPages)
        {
            rxWriter.WriteString(rxPage.xTexture.empty() ? nullptr : rxPage.xTexture.c_str());
            for (f32 fValue : {rxPage.fNear, rxPage.fFar, rxPage.fWidth, rxPage.fHeight, rxPage.afUV[0], rxPage.afUV[1],
                               rxPage.afUV[2], rxPage.afUV[3]})
                rxWriter.WriteF32(fValue);
        }
    }
    rxWriter.EndChunk();
}

Tevra_Botanical_PackedInstance Tevra_TreeContent::MakeInstance(f32 fX, f32 fY, f32 fZ, f32 fScale, f32 fHeading,
                                                               f32 fAmbient)
{
    Tevra_Botanical_PackedInstance xInstance;
    xInstance.m_afPosition[0] = fX;
    xInstance.m_afPosition[1] = fY;
    xInstance.m_afPosition[2] = fZ;
    const f32 fCos = std::cos(fHeading) * fScale, fSin = std::sin(fHeading) * fScale;
    const f32 afRotation[9] = {fCos, 0.0f, fSin, 0.0f, fScale, 0.0f, -fSin, 0.0f, fCos};
    for (u32 u = 0; u < 9; ++u)
        xInstance.m_acRotation[u] = TreeByte(afRotation[u], 32.0f);
    // Lit from above (a normal pointing up has y -1): warmer red, greener green.
    const f32 afTint[3] = {0.9f, 1.0f, 0.8f};
    s8* const apcChannels[3] = {xInstance.m_acSphericalR, xInstance.m_acSphericalG, xInstance.m_acSphericalB};
    for (u32 uChannel = 0; uChannel < 3; ++uChannel)
    {
        apcChannels[uChannel][0] = TreeByte(0.05f * afTint[uChannel], 64.0f);
        apcChannels[uChannel][1] = TreeByte(-0.2f * afTint[uChannel], 64.0f);
        apcChannels[uChannel][2] = TreeByte(0.05f * afTint[uChannel], 64.0f);
        apcChannels[uChannel][3] = TreeByte(fAmbient * afTint[uChannel], 64.0f);
    }
    return xInstance;
}

Tevra_TreeContent::TreeType Tevra_TreeContent::MakeDemoTree(u32 uId, f32 fBlendStart, f32 fBlendRange)
{
    TreeType xType;
    xType.uId = uId;
    xType.fBlendStart = fBlendStart;
    xType.fBlendRange = fBlendRange;
    Level xNear = MakeTrunk(12);
    xNear.fNearStart = 0.0f, xNear.fNearEnd = 0.0f, xNear.fFarStart = 0.35f, xNear.fFarEnd = 0.45f;
    Level xFar = MakeTrunk(5);
    xFar.fNearStart = 0.35f, xFar.fNearEnd = 0.45f, xFar.fFarStart = 0.75f, xFar.fFarEnd = 0.85f;
    xType.xGeometryA = {xNear, xFar};
    Level xCrown = MakeCrown();
    xCrown.fNearStart = 0.0f, xCrown.fNearEnd = 0.0f, xCrown.fFarStart = 0.75f, xCrown.fFarEnd = 0.85f;
    xType.xLeaves = {xCrown};
    Page xPage;
    xPage.xTexture = "\\trees\\imposter.tga";
    xPage.fNear = 0.7f;
    xPage.fFar = 0.85f;
    xPage.fWidth = 2.8f;
    xPage.fHeight = 4.6f;
    xType.xPages = {xPage};
    return xType;
}

const std::vector<std::string>& Tevra_TreeContent::TextureNames()
{
    static const std::vector<std::string> s_xNames = {"\\trees\\bark.tga", "\\trees\\leaves.tga",
                                                      "\\trees\\imposter.tga", "\\depot\\grass.tga"};
    return s_xNames;
}

// Each texture's alpha is grainy where it is solid, so that a level, an imposter or a blade dissolves texel by
// texel as its alpha cut rises.
RC::Image Tevra_TreeContent::MakeTexture(const std::string& xName)
{
    const f32 S = static_cast<f32>(TREE_TEXTURE_SIZE);
    if (xName == "\\trees\\bark.tga")
        return TreeDraw([](u32 x, u32 y) {
            const f32 fLevel = 0.42f + 0.1f * std::sin(static_cast<f32>(x) * 0.8f) + 0.08f * TreeGrain(x, y, 21);
            return TreeColour(fLevel, fLevel * 0.7f, fLevel * 0.45f, 0.3f + 0.7f * TreeGrain(x, y, 22));
        });
    if (xName == "\\trees\\leaves.tga")
        return TreeDraw([S](u32 x, u32 y) {
            const f32 fX = (static_cast<f32>(x) + 0.5f) / S - 0.5f, fY = (static_cast<f32>(y) + 0.5f) / S - 0.5f;
            const f32 fLobes = 0.36f + 0.08f * std::cos(5.0f * std::atan2(fY, fX));
            if (std::hypot(fX, fY) > fLobes)
                return TreeColour(0.2f, 0.35f, 0.1f, 0.0f);
            const f32 fShade = 0.3f + 0.15f * TreeGrain(x, y, 23);
            return TreeColour(fShade * 0.6f, fShade * 1.3f, fShade * 0.4f, 0.35f + 0.65f * TreeGrain(x, y, 24));
        });
    if (xName == "\\trees\\imposter.tga")
        return TreeDraw([S](u32 x, u32 y) {
            const f32 fX = (static_cast<f32>(x) + 0.5f) / S - 0.5f, fY = (static_cast<f32>(y) + 0.5f) / S;
            const f32 fAlpha = 0.55f + 0.45f * TreeGrain(x, y, 25);
            if (std::hypot(fX / 0.46f, (fY - 0.32f) / 0.3f) < 1.0f)
                return TreeColour(0.18f, 0.42f, 0.12f, fAlpha);
            if (std::fabs(fX) < 0.05f && fY > 0.5f)
                return TreeColour(0.4f, 0.28f, 0.18f, fAlpha);
            return TreeColour(0.2f, 0.35f, 0.1f, 0.0f);
        });
    // The grass atlas: four cells of blades, each a tapering stroke.
    return TreeDraw([S](u32 x, u32 y) {
        const f32 fCellX = std::fmod(static_cast<f32>(x), S / 2.0f) / (S / 2.0f);
        const f32 fCellY = std::fmod(static_cast<f32>(y), S / 2.0f) / (S / 2.0f);
        const u32 uCell = (x * 2 / TREE_TEXTURE_SIZE) + 2 * (y * 2 / TREE_TEXTURE_SIZE);
        bool bBlade = false;
        for (u32 uStroke = 0; uStroke < 4; ++uStroke)
        {
            const f32 fBase = 0.15f + 0.23f * static_cast<f32>(uStroke) + 0.04f * static_cast<f32>(uCell);
            const f32 fLean = (static_cast<f32>(uStroke % 2) - 0.5f) * 0.25f * (1.0f - fCellY);
            const f32 fHalf = 0.07f * fCellY + 0.01f;
            bBlade = bBlade || std::fabs(fCellX - fBase - fLean) < fHalf;
        }
        if (!bBlade || fCellY < 0.05f)
            return TreeColour(0.3f, 0.5f, 0.2f, 0.0f);
        const f32 fShade = 0.28f + 0.2f * fCellY + 0.06f * static_cast<f32>(uCell);
        return TreeColour(fShade * 0.75f, fShade * 1.25f, fShade * 0.45f, 0.3f + 0.7f * TreeGrain(x, y, 26));
    });
}

Tevra_PCResourceChunks::CarpetMesh Tevra_TreeContent::MakeGroundCover(f32 fX0, f32 fZ0, f32 fX1, f32 fZ1, f32 fY,
                                                                      u32 uBlades, u32 uSeed, f32 fFadeDistance,
                                                                      const std::string& xTexture)
{
    Tevra_PCResourceChunks::CarpetMesh xMesh;
    xMesh.uTextureHash = Tevra_HashNameNoExtension(xTexture.c_str());
    constexpr f32 TALLEST = 1.0f;
    xMesh.afBounds = {fX0, fX1, fY - TALLEST, fY, fZ0, fZ1};
    xMesh.fDrawDistance = fFadeDistance + 2.0f;
    const u32 uColumns = std::max(1u, static_cast<u32>(std::ceil((fX1 - fX0) / 2.0f)));
    const u32 uRows = std::max(1u, static_cast<u32>(std::ceil((fZ1 - fZ0) / 2.0f)));
    const f32 fCellX = (fX1 - fX0) / static_cast<f32>(uColumns), fCellZ = (fZ1 - fZ0) / static_cast<f32>(uRows);
    for (u32 uRow = 0; uRow <= uRows; ++uRow)
        for (u32 uColumn = 0; uColumn <= uColumns; ++uColumn)
        {
            const f32 fTint = 0.05f * static_cast<f32>((uRow * 7 + uColumn * 3) % 4);
            xMesh.xVertices.push_back({1.0f, 0.35f, 0.55f + fTint, 0.45f, fX0 + fCellX * static_cast<f32>(uColumn), fY,
                                       fZ0 + fCellZ * static_cast<f32>(uRow)});
        }
    std::array<u32, 16> auPolygonStyle = {};
    for (u32 u = 0; u < 16; ++u)
        auPolygonStyle[u] = (u * 3) % 4;
    xMesh.xPolygonStyles = {auPolygonStyle};
    for (u32 uStyle = 0; uStyle < 4; ++uStyle)
    {
        const f32 fU = 0.5f * static_cast<f32>(uStyle % 2), fV = 0.5f * static_cast<f32>(uStyle / 2);
        xMesh.xStyles.push_back({0.3f + 0.05f * static_cast<f32>(uStyle), 0.35f + 0.1f * static_cast<f32>(uStyle), fU,
                                 fU + 0.5f, fV, fV + 0.5f, 0.0f, fFadeDistance, 0.0f, 3.0f});
    }
    xMesh.xNodes.push_back(Tevra_PCResourceChunks::CarpetNode{xMesh.afBounds, -1, -1, uRows * uColumns != 0 ? 1 : -1});
    for (u32 uRow = 0; uRow < uRows; ++uRow)
        for (u32 uColumn = 0; uColumn < uColumns; ++uColumn)
        {
            const u32 uCell = uRow * uColumns + uColumn;
            const u32 uA = uRow * (uColumns + 1) + uColumn, uB = uA + 1, uC = uA + uColumns + 1, uD = uC + 1;
            const u32 uFirst = static_cast<u32>(xMesh.xPolygons.size());
            xMesh.xPolygons.push_back({0, 0, uBlades, uSeed + 2 * uCell, 0, uA, uB, uC});
            xMesh.xPolygons.push_back({0, 0, uBlades, uSeed + 2 * uCell + 1, 0, uB, uD, uC});
            xMesh.xBatches.push_back({uFirst, 2});
            const f32 fX = fX0 + fCellX * static_cast<f32>(uColumn), fZ = fZ0 + fCellZ * static_cast<f32>(uRow);
            const bool bLast = uCell + 1 == uRows * uColumns;
            xMesh.xNodes.push_back(Tevra_PCResourceChunks::CarpetNode{
                {fX, fX + fCellX, fY - TALLEST, fY, fZ, fZ + fCellZ}, static_cast<s32>(uCell),
                bLast ? -1 : static_cast<s32>(uCell + 2), -1});
        }
    return xMesh;
}
