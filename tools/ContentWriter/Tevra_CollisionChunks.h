#pragma once
// Writers of the level's collision data, matching their readers: the collision mesh's stored form (versions 3, 4
// and 7), the module list (EMOD) and the bounding-box trees (LBAB), with the builder of the LB AABB trees. The
// layouts are in Independent/Mesh/Tevra_CollisionFormat.h and Independent/Core/Tevra_LBAABB_Tree.h.

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"

#include <string>
#include <vector>

class Tevra_LBAABB_Tree;

namespace Tevra_CollisionChunks
{
struct Polygon
{
    u16 auIndices[4] = {0, 0, 0, TEVRA_COLLISION_MESH_TRIANGLE};
    u16 usFlags = 0;
    s16 sMaterial = -1;
};

struct Mesh
{
    std::vector<Tevra_Vector_3> xVertices;
    std::vector<Polygon> xPolygons;
    u16 usOverallFlags = 0;
    s16 sOverallMaterial = -1;
    // The per-polygon tables are written when asked for, or when some polygon differs from the overall value.
    bool bPolygonFlags = false;
    bool bPolygonMaterials = false;

    u16 AddVertex(const Tevra_Vector_3& xVertex);
    // A triangle or quad of new vertices; its normal is (b - a) x (c - a), so wind it to face outwards.
    void AddTriangle(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC, u16 usFlags = 0,
                     s16 sMaterial = -1);
    void AddQuad(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC,
                 const Tevra_Vector_3& xD, u16 usFlags = 0, s16 sMaterial = -1);
    // A solid block: its six faces as quads facing outwards.
    void AddBox(const Tevra_BoundingBox& xBox, u16 usFlags = 0, s16 sMaterial = -1);
    // The vertices' bounds, an axis whose ends meet given a thickness of 0.001 as the reader does.
    Tevra_BoundingBox ComputeBox() const;
    // The polygon's points' bounds, moved by the offset.
    Tevra_BoundingBox PolygonBox(u32 uPolygon, const Tevra_Vector_3& xOffset) const;
};

// The stored form: box and radius from the vertices, flags and materials as they stand (an older version's
// flags are written in that version's layout by the caller).
std::vector<u8> MakeCollisionMesh(const Mesh& rxMesh, s32 iVersion = TEVRA_CHUNK_COLLISON_MESH_CHUNK_VERSION);

// An LB AABB tree over the boxes (at least one) in heap layout, and the object at each leaf: leaf i holds object
// rxOrder[i]. Every decoded box holds its objects' boxes. False when there are no boxes or the tree would be too
// deep to walk.
bool BuildLBTree(const std::vector<Tevra_BoundingBox>& xBoxes, Tevra_LBAABB_Tree& rxTree, std::vector<u32>& rxOrder);
// The tree's stream form, its root moved by the offset.
void WriteLBTree(Tevra_ChunkWriter& rxWriter, const Tevra_LBAABB_Tree& rxTree,
                 const Tevra_Vector_3& xOffset = Tevra_Vector_3());

// EMOD from stored meshes (an empty mesh writes size 0); a count other than the modules' writes that count.
struct StoredModule
{
    std::string xName;
    Tevra_Vector_3 xOffset;
    u32 uRegion = 0;
    u32 uRequiredRegions = 1;
    u32 uFlags = 0;
    std::vector<u8> xMesh;
};
void WriteModuleList(Tevra_ChunkWriter& rxWriter, const std::string& xEnvironment,
                     const std::vector<StoredModule>& xModules,
                     s32 iVersion = TEVRA_CHUNK_ENVIRONMENT_MODULELIST_VERSION, s64 iCount = -1);
// LBAB from built trees: the module tree, the module of each of its leaves, then each module's tree or none.
void WriteEnvironmentTrees(Tevra_ChunkWriter& rxWriter, const Tevra_LBAABB_Tree& rxModuleTree,
                           const std::vector<u32>& xLeafModules,
                           const std::vector<const Tevra_LBAABB_Tree*>& xPolygonTrees,
                           s32 iVersion = TEVRA_CHUNK_ENVIRONMENT_LBAABB_VERSION);

// A whole level's collision: EMOD, then LBAB with the trees built here. Each module's polygons are stored in the
// order of its tree's leaves. False when a module has no polygons or a tree cannot be built.
struct Module
{
    std::string xName;
    Tevra_Vector_3 xOffset;
    u32 uRegion = 0;
    u32 uRequiredRegions = 1;
    u32 uFlags = 0;
    Mesh xMesh;
};
struct Environment
{
    std::string xName;
    std::vector<Module> xModules;
};
bool WriteEnvironment(Tevra_ChunkWriter& rxWriter, const Environment& rxEnvironment);
} // namespace Tevra_CollisionChunks
