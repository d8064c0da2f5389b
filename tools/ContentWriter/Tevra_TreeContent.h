#pragma once
// The instanced trees' chunks (TRIS, TRTY; layouts drawn in PC/Botanical/Tevra_Chunk_Trees.h), the code-made
// demo tree (a trunk at two levels of detail, a crown of leaf cards, one imposter page), and ground cover made
// over a rectangle of floor for the carpet resource (Tevra_PCResourceChunks::MakeCarpetData).

#include "Independent/Core/Tevra_Types.h"
#include "PC/Botanical/Tevra_Botanical_TreeData.h"
#include "PC/Botanical/Tevra_Chunk_Trees.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <string>
#include <vector>

namespace Tevra_TreeContent
{
struct GeometryVertex
{
    f32 afPosition[3];
    f32 afNormal[3];
    u32 uColour;
    f32 fU, fV;
};
struct LeafVertex
{
    f32 afCentre[3];
    f32 afCorner[2];
    u32 uColour;
    f32 fU, fV;
};
struct Level
{
    std::string xTexture;
    f32 fNearStart = 0.0f, fNearEnd = 0.0f, fFarStart = 1.0f, fFarEnd = 1.0f, fMinimumFade = 0.0f;
    std::vector<GeometryVertex> xGeometry; // trunk levels
    std::vector<LeafVertex> xLeaves;       // leaf levels
    std::vector<u32> xIndices;
};
struct Page
{
    std::string xTexture;
    f32 fNear = 0.0f, fFar = 1.0f, fWidth = 1.0f, fHeight = 1.0f;
    f32 afUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};
struct TreeType
{
    u32 uId = 1;
    f32 fBlendStart = 0.0f, fBlendRange = 1.0f;
    u32 uLimit = 256;
    std::vector<Level> xGeometryA, xGeometryB, xLeaves;
    std::vector<Page> xPages;
};
struct InstanceSet
{
    u32 uTypeId = 1;
    std::vector<Tevra_Botanical_PackedInstance> xInstances;
};

void WriteInstanceSets(Tevra_ChunkWriter& rxWriter, const std::vector<InstanceSet>& xSets,
                       s32 iVersion = TEVRA_CHUNK_TREE_SETS_VERSION);
void WriteTreeTypes(Tevra_ChunkWriter& rxWriter, const std::vector<TreeType>& xTypes,
                    s32 iVersion = TEVRA_CHUNK_TREE_TYPES_VERSION);

// A tree standing at the point (y down), of the scale, turned by the heading (radians), lit from above with the
// ambient level (0..1.98).
Tevra_Botanical_PackedInstance MakeInstance(f32 fX, f32 fY, f32 fZ, f32 fScale, f32 fHeading, f32 fAmbient = 0.5f);

// The demo tree: trunk level A0 (12 sides) for blend [0, 0.45), A1 (5 sides) for [0.35, 0.85), the crown's leaf
// cards for [0, 0.85), and the imposter from blend 0.7 (fully in by 1); blends over fBlendRange metres from
// fBlendStart.
TreeType MakeDemoTree(u32 uId, f32 fBlendStart, f32 fBlendRange);
// The code-made textures of the demo tree and of the ground cover.
const std::vector<std::string>& TextureNames();
Tevra_RenderContent::Image MakeTexture(const std::string& xName);

// Ground cover over the floor rectangle at height y: a mesh of 2 x 2 m cells (two triangles each, one batch a
// cell, the R-tree a root over the cells), the blades per triangle, four blade styles of the grass atlas fading
// out from fFadeDistance, every polygon's seed from the base seed.
Tevra_PCResourceChunks::CarpetMesh MakeGroundCover(f32 fX0, f32 fZ0, f32 fX1, f32 fZ1, f32 fY, u32 uBlades,
                                                   u32 uSeed, f32 fFadeDistance, const std::string& xTexture);
} // namespace Tevra_TreeContent
