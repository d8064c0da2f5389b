#pragma once
// Code-made meshes for the object, character and object-hierarchy renderers, in the vertex forms those renderers
// store (Tevra_PlatformRenderObject, Tevra_PlatformRenderCharacter, Tevra_Platform_RenderObjectHierarchy): boxes
// as single triangle strips (faces joined by degenerate triangles), and a skinned column along a chain of bones.
// Faces wind counter-clockwise seen from outside, the winding the renderers draw with culling preset 1.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "PC/Rendering/Tevra_Platform_RenderObjectHierarchy.h"

#include <vector>

namespace Tevra_MeshContent
{
// An ARGB word for a unit normal (each channel 2c - 1).
u32 PackNormal(const Tevra_Vector_3& xNormal);

struct ObjectLevel
{
    std::vector<Tevra_PlatformRenderObject::Vertex> xVertices;
    std::vector<u16> xIndices;
    s32 iMaterial = -1;
    f32 fLODDistance = 0.0f;
    Tevra_PlatformRenderObject::LevelData Data() const;
};
// A box of the half sizes about the centre.
ObjectLevel MakeBoxLevel(const Tevra_Vector_3& xCentre, const Tevra_Vector_3& xHalf, f32 fLODDistance,
                         s32 iMaterial = -1);
// A sphere of the radius about the centre in bands of latitude (smooth normals; u runs once around, v from top
// to bottom).
ObjectLevel MakeSphereLevel(const Tevra_Vector_3& xCentre, f32 fRadius, u32 uBands, u32 uSegments, s32 iMaterial = -1);
// Three quads through the box's middle, each drawn from both sides and textured 0..1: two lengthways along z (in
// the x-z and y-z planes) and one across z (in the x-y plane); the shape of a flame or a flash seen from anywhere.
ObjectLevel MakeCrossedQuadsLevel(const Tevra_BoundingBox& xBox, s32 iMaterial = -1);

struct CharacterMesh
{
    std::vector<Tevra_PlatformRenderCharacter::Vertex> xVertices;
    std::vector<u16> xIndices;
};
// A square column of the half width down a chain of bones one unit apart along y (bone k at y = k): ring k of
// the column follows bone k alone, the two ends are closed.
CharacterMesh MakeChainColumn(u32 uBones, f32 fHalfWidth);

struct HierarchyMesh
{
    std::vector<Tevra_Platform_RenderObjectHierarchy::Vertex> xVertices;
    std::vector<u16> xIndices;
    std::vector<Tevra_HierarchyStrip> xStrips;
};
// One box per node, in the node's own space, each its own strip of the node's key.
HierarchyMesh MakeNodeBoxes(const std::vector<Tevra_Vector_3>& xHalfSizes);
} // namespace Tevra_MeshContent
