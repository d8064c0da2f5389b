/*
 * Generates box, crossed-quad, sphere, skinned-column and per-node box meshes as vertex arrays
 * with 16-bit triangle strip indices. Each builder emits its surface as short runs of indices, and
 * AppendRun chains those runs into one strip. BoxFaces supplies the corners for boxes and for the
 * closed ends of the column, and MakeNodeBoxes in turn wraps MakeBoxLevel. Vertices are repeated
 * wherever a normal or a texture coordinate differs, and a mesh has to stay within 65536 of them
 * for its indices to reach them all.
 */
#include "tools/ContentWriter/Tevra_MeshContent.h"

#include "Independent/Core/Tevra_Maths.h"

#include <cmath>

namespace
{
// The four corners of a face in strip order, counter-clockwise seen from outside: with u x v = n, the corners
// -u-v, +u-v, -u+v, +u+v.
struct Face
{
    Tevra_Vector_3 axCorners[4];
    Tevra_Vector_3 xNormal;
};

// Right-handed: x cross y gives z. BoxFaces and MakeChainColumn derive side axes from it and
// MakeSphereLevel its winding test, so swapping the operands turns their faces inside out.
Tevra_Vector_3 Cross(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    return {xA.y * xB.z - xA.z * xB.y, xA.z * xB.x - xA.x * xB.z, xA.x * xB.y - xA.y * xB.x};
}

// Each face follows from its normal n: u is a world axis across it and v = n x u, which makes u x
// v = n. For n = (1, 0, 0) that is u = (0, 1, 0) and v = (0, 0, 1). A zero half size flattens the
// box along that axis, which MakeChainColumn uses for its ends.
std::vector<Face> BoxFaces(const Tevra_Vector_3& xCentre, const Tevra_Vector_3& xHalf)
{
    const Tevra_Vector_3 axNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Face> xFaces;
    for (const Tevra_Vector_3& rxN : axNormals)
    {
        // u must not be parallel to the normal, or the cross product would be zero and the face
        // would shrink to a line; hence x instead of y for the two faces along y.
        const Tevra_Vector_3 xU = std::fabs(rxN.y) > 0.5f ? Tevra_Vector_3(1, 0, 0) : Tevra_Vector_3(0, 1, 0);
        const Tevra_Vector_3 xV = Cross(rxN, xU);
        // The vectors passed in are unit axes, so this yields the signed half size along one axis:
        // (-1, 0, 0) with a half size of 2 in x gives (-2, 0, 0).
        auto fnScale = [&](const Tevra_Vector_3& xA) {
            return Tevra_Vector_3(xA.x * xHalf.x, xA.y * xHalf.y, xA.z * xHalf.z);
        };
        const Tevra_Vector_3 xMid = xCentre + fnScale(rxN);
        Face xFace;
        xFace.xNormal = rxN;
        xFace.axCorners[0] = xMid - fnScale(xU) - fnScale(xV);
        xFace.axCorners[1] = xMid + fnScale(xU) - fnScale(xV);
        xFace.axCorners[2] = xMid - fnScale(xU) + fnScale(xV);
        xFace.axCorners[3] = xMid + fnScale(xU) + fnScale(xV);
        xFaces.push_back(xFace);
    }
    return xFaces;
}

// Appends a run of strip indices, joined to what is there by a degenerate pair that keeps the winding.
void AppendRun(std::vector<u16>& rxIndices, const std::vector<u16>& xRun)
{
    // The first run needs no join and an empty run adds nothing. Joining 4 5 6 7 to 0 1 2 3 gives
    // 0 1 2 3 3 4 4 5 6 7: the four triangles in between each repeat an index and cover no area.
    if (!rxIndices.empty() && !xRun.empty())
    {
        const u16 uLast = rxIndices.back();
        rxIndices.push_back(uLast);
        rxIndices.push_back(xRun.front());
        // Every second triangle of a strip is flipped, so a run has to start at an even place. The
        // builders here append runs of even length, which the pair keeps even; after 5 indices the
        // pair would make 7, and this extra one 8.
        if (rxIndices.size() % 2 != 0)
            rxIndices.push_back(xRun.front());
    }
    rxIndices.insert(rxIndices.end(), xRun.begin(), xRun.end());
}
} // namespace

// Maps -1..1 to 0..255 with rounding, x in the red byte and z in the blue: (0, 1, 0) becomes
// 0xFF80FF80. The clamp keeps a component slightly beyond unit length from spilling into its
// neighbour's bits.
u32 Tevra_MeshContent::PackNormal(const Tevra_Vector_3& xNormal)
{
    auto fnChannel = [](f32 f) {
        const f32 fValue = (f * 0.5f + 0.5f) * 255.0f + 0.5f;
        return static_cast<u32>(fValue < 0.0f ? 0.0f : (fValue > 255.0f ? 255.0f : fValue));
    };
    return 0xFF000000u | (fnChannel(xNormal.x) << 16) | (fnChannel(xNormal.y) << 8) | fnChannel(xNormal.z);
}

Tevra_PlatformRenderObject::LevelData Tevra_MeshContent::ObjectLevel::Data() const
{
    // These are the addresses of this level's own vectors, so they hold only while the level lives
    // and its vectors are not resized.
    return {xVertices.data(), static_cast<u32>(xVertices.size()), xIndices.data(), static_cast<u32>(xIndices.size()),
            iMaterial, fLODDistance};
}

// Each face has its own four vertices, as the three faces meeting at a corner differ in normal.
// That makes 24 vertices and 4 + 5 * 6 = 34 indices: 32 triangles, 12 of them with area.
Tevra_MeshContent::ObjectLevel Tevra_MeshContent::MakeBoxLevel(const Tevra_Vector_3& xCentre,
                                                               const Tevra_Vector_3& xHalf, f32 fLODDistance,
                                                               s32 iMaterial)
{
    ObjectLevel xLevel;
    xLevel.iMaterial = iMaterial;
    xLevel.fLODDistance = fLODDistance;
    for (const Face& rxFace : BoxFaces(xCentre, xHalf))
    {
        std::vector<u16> xRun;
        for (u32 u = 0; u < 4; ++u)
        {
            const Tevra_Vector_3& rxP = rxFace.axCorners[u];
            const s16 iU = (u & 1) ? 3277 : 0; // 0 and 1 in the stored scale
            const s16 iV = (u & 2) ? 3277 : 0;
            xRun.push_back(static_cast<u16>(xLevel.xVertices.size()));
            xLevel.xVertices.push_back({rxP.x, rxP.y, rxP.z, PackNormal(rxFace.xNormal), iU, iV});
        }
        AppendRun(xLevel.xIndices, xRun);
    }
    return xLevel;
}

Tevra_MeshContent::ObjectLevel Tevra_MeshContent::MakeCrossedQuadsLevel(const Tevra_BoundingBox& xBox, s32 iMaterial)
{
    ObjectLevel xLevel;
    xLevel.iMaterial = iMaterial;
    const Tevra_Vector_3 xMid((xBox.MinX + xBox.MaxX) * 0.5f, (xBox.MinY + xBox.MaxY) * 0.5f,
                              (xBox.MinZ + xBox.MaxZ) * 0.5f);
    // Each quad by its normal and its two half-extents u and v with u x v = normal.
    const Tevra_Vector_3 xHalfX((xBox.MaxX - xBox.MinX) * 0.5f, 0, 0);
    const Tevra_Vector_3 xHalfY(0, (xBox.MaxY - xBox.MinY) * 0.5f, 0);
    const Tevra_Vector_3 xHalfZ(0, 0, (xBox.MaxZ - xBox.MinZ) * 0.5f);
    const struct
    {
        Tevra_Vector_3 xNormal, xU, xV;
    } axQuads[3] = {{{0, 1, 0}, xHalfZ, xHalfX}, {{1, 0, 0}, xHalfY, xHalfZ}, {{0, 0, 1}, xHalfX, xHalfY}};
    for (const auto& rxQuad : axQuads)
        for (const bool bBack : {false, true})
        {
            // The back face: the same corners in the other winding, facing the other way.
            const Tevra_Vector_3 xNormal = bBack ? rxQuad.xNormal * -1.0f : rxQuad.xNormal;
            // Swapping the corners within each pair (1, 0, 3, 2) reverses the winding. A corner
            // keeps its texture coordinates on both sides, so the picture appears mirrored from
            // behind.
            const u32 auOrder[4] = {bBack ? 1u : 0u, bBack ? 0u : 1u, bBack ? 3u : 2u, bBack ? 2u : 3u};
            std::vector<u16> xRun;
            for (const u32 u : auOrder)
            {
                const Tevra_Vector_3 xP =
                    xMid + rxQuad.xU * ((u & 1) ? 1.0f : -1.0f) + rxQuad.xV * ((u & 2) ? 1.0f : -1.0f);
                xRun.push_back(static_cast<u16>(xLevel.xVertices.size()));
                xLevel.xVertices.push_back({xP.x, xP.y, xP.z, PackNormal(xNormal), static_cast<s16>((u & 1) ? 3277 : 0),
                                            static_cast<s16>((u & 2) ? 3277 : 0)});
            }
            AppendRun(xLevel.xIndices, xRun);
        }
    return xLevel;
}

Tevra_MeshContent::ObjectLevel Tevra_MeshContent::MakeSphereLevel(const Tevra_Vector_3& xCentre, f32 fRadius,
                                                                  u32 uBands, u32 uSegments, s32 iMaterial)
{
    using Tevra_Maths::PI;
    ObjectLevel xLevel;
    xLevel.iMaterial = iMaterial;
    // Band 0 is the pole at y = -1 and band uBands the one at y = +1. Both counts must be above 0,
    // as they are divisors.
    auto fnDirection = [&](u32 uBand, u32 uSegment) {
        const f32 fTheta = PI * static_cast<f32>(uBand) / static_cast<f32>(uBands);
        const f32 fPhi = 2.0f * PI * static_cast<f32>(uSegment) / static_cast<f32>(uSegments);
        return Tevra_Vector_3(std::sin(fTheta) * std::cos(fPhi), -std::cos(fTheta), std::sin(fTheta) * std::sin(fPhi));
    };
    // The order within a band's strip that winds counter-clockwise seen from outside, taken from a band away
    // from the poles.
    const u32 uMiddle = uBands / 2;
    const Tevra_Vector_3 xA = fnDirection(uMiddle, 0);
    const Tevra_Vector_3 xCross = Cross(fnDirection(uMiddle + 1, 0) - xA, fnDirection(uMiddle, 1) - xA);
    // The trial triangle has the outward direction xA at its first corner, so a positive dot
    // product means that upper, lower, next upper faces out. It needs at least 2 bands and 3
    // segments to have a clear sign.
    const bool bUpperFirst = xCross.x * xA.x + xCross.y * xA.y + xCross.z * xA.z > 0.0f;
    auto fnVertex = [&](u32 uBand, u32 uSegment) {
        const Tevra_Vector_3 xN = fnDirection(uBand, uSegment);
        const Tevra_Vector_3 xP = xCentre + xN * fRadius;
        // Segment uSegments lies where segment 0 does but stores u = 3277 instead of 0; without
        // this second column the last strip section would run the texture backwards.
        const s16 iU = static_cast<s16>(3277 * uSegment / uSegments);
        const s16 iV = static_cast<s16>(3277 * uBand / uBands);
        xLevel.xVertices.push_back({xP.x, xP.y, xP.z, PackNormal(xN), iU, iV});
        return static_cast<u16>(xLevel.xVertices.size() - 1);
    };
    for (u32 uBand = 0; uBand < uBands; ++uBand)
    {
        std::vector<u16> xRun;
        for (u32 uSegment = 0; uSegment <= uSegments; ++uSegment)
        {
            // Both edges of the band are emitted anew, so inner rings exist twice: 8 bands of 12
            // segments take 8 * 13 * 2 = 208 vertices.
            const u16 uUpper = fnVertex(uBand, uSegment);
            const u16 uLower = fnVertex(uBand + 1, uSegment);
            xRun.push_back(bUpperFirst ? uUpper : uLower);
            xRun.push_back(bUpperFirst ? uLower : uUpper);
        }
        AppendRun(xLevel.xIndices, xRun);
    }
    return xLevel;
}

// Needs at least one bone, because the far end uses uBones - 1. Three bones give 4 * 3 * 2 side
// vertices and 8 for the ends, 32 in all.
Tevra_MeshContent::CharacterMesh Tevra_MeshContent::MakeChainColumn(u32 uBones, f32 fHalfWidth)
{
    CharacterMesh xMesh;
    auto fnVertex = [&](const Tevra_Vector_3& xP, const Tevra_Vector_3& xN, u32 uBone) {
        Tevra_PlatformRenderCharacter::Vertex xVertex = {};
        xVertex.afPosition[0] = xP.x;
        xVertex.afPosition[1] = xP.y;
        xVertex.afPosition[2] = xP.z;
        xVertex.afNormal[0] = xN.x;
        xVertex.afNormal[1] = xN.y;
        xVertex.afNormal[2] = xN.z;
        // The stored index is the bone number times 3, so bone 2 is written as 6. The other bone
        // slots stay zero from the initialiser, leaving the full weight on this one.
        xVertex.afBoneIndex[0] = static_cast<f32>(uBone * 3);
        xVertex.afBoneWeight[0] = 1.0f;
        xMesh.xVertices.push_back(xVertex);
        return static_cast<u16>(xMesh.xVertices.size() - 1);
    };
    // The four sides, ring by ring down the chain.
    const Tevra_Vector_3 xDown(0.0f, 1.0f, 0.0f);
    const Tevra_Vector_3 axSides[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (const Tevra_Vector_3& rxN : axSides)
    {
        // With u = down x n, the order -u, +u, then the next ring's -u turns about n, so each side
        // faces outwards.
        const Tevra_Vector_3 xU = Cross(xDown, rxN);
        std::vector<u16> xRun;
        for (u32 uRing = 0; uRing < uBones; ++uRing)
        {
            const Tevra_Vector_3 xMid = rxN * fHalfWidth + xDown * static_cast<f32>(uRing);
            xRun.push_back(fnVertex(xMid - xU * fHalfWidth, rxN, uRing));
            xRun.push_back(fnVertex(xMid + xU * fHalfWidth, rxN, uRing));
        }
        AppendRun(xMesh.xIndices, xRun);
    }
    // The two ends.
    const Tevra_Vector_3 xHalf(fHalfWidth, 0.0f, fHalfWidth);
    for (const Face& rxFace : BoxFaces(Tevra_Vector_3(0.0f, 0.0f, 0.0f), xHalf))
    {
        // With a zero half height the four side faces have no area; only the two along y serve as
        // ends.
        if (std::fabs(rxFace.xNormal.y) < 0.5f)
            continue;
        const u32 uBone = rxFace.xNormal.y > 0.0f ? uBones - 1 : 0;
        const Tevra_Vector_3 xShift = xDown * static_cast<f32>(uBone);
        std::vector<u16> xRun;
        for (const Tevra_Vector_3& rxP : rxFace.axCorners)
            xRun.push_back(fnVertex(rxP + xShift, rxFace.xNormal, uBone));
        AppendRun(xMesh.xIndices, xRun);
    }
    return xMesh;
}

// Boxes of different nodes are not joined, so each strip can be drawn alone. The second node
// starts at index 34 and vertex 24; 2730 nodes (65520 vertices) are the most that 16-bit indices
// can address.
Tevra_MeshContent::HierarchyMesh Tevra_MeshContent::MakeNodeBoxes(const std::vector<Tevra_Vector_3>& xHalfSizes)
{
    HierarchyMesh xMesh;
    for (u32 uNode = 0; uNode < xHalfSizes.size(); ++uNode)
    {
        const ObjectLevel xBox = MakeBoxLevel(Tevra_Vector_3(0.0f, 0.0f, 0.0f), xHalfSizes[uNode], 0.0f);
        const u32 uFirstVertex = static_cast<u32>(xMesh.xVertices.size());
        const u32 uFirstIndex = static_cast<u32>(xMesh.xIndices.size());
        for (const Tevra_PlatformRenderObject::Vertex& rxV : xBox.xVertices)
            xMesh.xVertices.push_back({rxV.fX, rxV.fY, rxV.fZ, rxV.uNormal, rxV.iU, rxV.iV, 1.0f});
        for (u16 uIndex : xBox.xIndices)
            xMesh.xIndices.push_back(static_cast<u16>(uIndex + uFirstVertex));
        Tevra_HierarchyStrip xStrip;
        // A strip of n indices holds n - 2 triangles, the degenerate ones included: 34 indices
        // count as 32.
        xStrip.m_uNumberOfTriangles = static_cast<u32>(xBox.xIndices.size()) - 2;
        xStrip.m_uStartVertexIndex = uFirstIndex;
        xStrip.m_uLowestVertexUsed = uFirstVertex;
        xStrip.m_uNumberOfVertices = static_cast<u32>(xBox.xVertices.size());
        xStrip.m_uNodeKey = static_cast<u16>(uNode);
        xMesh.xStrips.push_back(xStrip);
    }
    return xMesh;
}
