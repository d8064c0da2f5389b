#pragma once
// Writers of the PC resource file's data (RSCF resources of type 0), each matching its loader in
// PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC: the environment geometry (subtypes 0 and 7), character strips (1),
// object levels of detail (2), the replaceable-sound table (3), object hierarchies (5) and ground cover (6).
// Vertices are given as the bytes the file holds, so that a test can make any count disagree with them.

#include "Independent/Core/Tevra_Types.h"
#include "PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"

#include <array>
#include <string>
#include <vector>

namespace Tevra_PCResourceChunks
{
// An environment vertex: the standard 28 bytes, and the tangent the high-end format adds.
struct EnvironmentVertex
{
    f32 afPosition[3] = {};
    u32 uNormal = 0xFF808080u; // packed 0..1 per component, alpha unused
    u32 uColour = 0xFFFFFFFFu; // pre-lit ARGB; alpha blends the two textures
    s16 aiTexture0[2] = {};
    s16 aiTexture1[2] = {};
    u32 uTangent = 0xFF808080u;
};

struct EnvironmentMesh
{
    u32 uNumberOfStrips = 0;
    u32 uFirstStrip = 0;
    u32 uBufferIndex = 0;
};

// As stored: the material is the file-local number.
struct EnvironmentStrip
{
    u32 uNumberOfTriangles = 0;
    u32 uStartIndex = 0;
    s32 iMaterial = -1;
    u32 uLowestVertexUsed = 0;
    u32 uNumberOfVertices = 0;
};

struct EnvironmentBuffer
{
    std::vector<EnvironmentVertex> xVertices;
    std::vector<u16> xIndices;
};

struct Environment
{
    std::vector<EnvironmentMesh> xMeshes;
    std::vector<EnvironmentStrip> xStrips;
    std::vector<EnvironmentBuffer> xBuffers;
};

// The drawable form of a level's collision modules: mesh i draws module i, each polygon one strip of its own
// vertices (moved by its module's offset) with its face's normal and tangent, a pre-lit grey shaded by how the face
// turns to a light from above, and texture coordinates mapped from the plane the face turns to most (one repeat
// every four units). Polygons wind as the collision mesh winds them. A module's strips share a buffer pair of at
// most 65536 vertices (a larger module is not drawable).
Environment MakeModuleGeometry(const Tevra_CollisionChunks::Environment& rxModules);

// The data of subtype 0 (28-byte vertices) or 7 (32-byte vertices).
std::vector<u8> MakeEnvironmentData(const Environment& rxEnvironment, bool bHighEnd);
// The vertex as the file holds it: 28 bytes, or 32 with the tangent.
void WriteEnvironmentVertex(Tevra_ChunkWriter& rxWriter, const EnvironmentVertex& rxVertex, bool bHighEnd);
// The RSCF chunk of an environment, with the dual-texture flag unless other flags are given.
void WriteEnvironment(Tevra_ChunkWriter& rxWriter, const Environment& rxEnvironment, bool bHighEnd,
                      const char* pcName = "environment",
                      s32 iFlags = Tevra_Chunk_ResourceFile_PC::ENV_FLAG_DUALTEXTURE);

// Subtype 3: the table of replaceable sounds.
struct ReplaceableSound
{
    u32 uSoundID = 0;
    u32 uOffset = 0;
    u32 uSize = 0;
};
std::vector<u8> MakeReplaceableSoundsData(const std::vector<ReplaceableSound>& xEntries,
                                          u32 uVersion = Tevra_Chunk_ResourceFile_PC::REPLACEABLE_SOUNDS_VERSION,
                                          s32 iCount = -1);

// A subtype-3 resource that carries its sounds: the table, then each sound's RIFF WAVE image right after it in the
// same resource, each entry's offset counted from the start of the file being written (so the file must be
// written plain, not compressed).
struct ReplaceableImage
{
    u32 uSoundID = 0;
    std::vector<u8> xImage;
};
void WriteReplaceableSounds(Tevra_ChunkWriter& rxWriter, const char* pcName, const std::vector<ReplaceableImage>& xSounds);

// Subtype 1: a skin's strips. The first strip carries the vertices (64 bytes each) and, from version 2, the bone
// map; from version 1 a byte after each strip says whether another follows.
struct CharacterStrip
{
    u32 uTriangles = 0;
    u32 uVertices = 0;
    s32 iMaterial = -1;
    std::vector<u16> xIndices;
};
struct Character
{
    std::string xName;
    std::vector<u8> xVertices;
    std::vector<u8> xBoneMap;
    std::vector<CharacterStrip> xStrips;
};
std::vector<u8> MakeCharacterData(const Character& rxCharacter, s32 iVersion);

// Subtype 2: one level of detail of a shape (20-byte vertices); from version 1 its distance and next key.
struct ObjectLOD
{
    u32 uKey = 0;
    u32 uTriangles = 0;
    u32 uVertices = 0;
    s32 iMaterial = -1;
    std::vector<u8> xVertices;
    std::vector<u16> xIndices;
    f32 fLODDistance = 0.0f;
    u32 uNextKey = 0;
};
std::vector<u8> MakeObjectData(const ObjectLOD& rxObject, s32 iVersion);

// Subtype 5: an object hierarchy (24-byte vertices; 32 in version 0, which has no node keys).
struct HierarchyStrip
{
    u32 uTriangles = 0;
    u32 uStartIndex = 0;
    s32 iMaterial = -1;
    u32 uLowestVertex = 0;
    u32 uVertices = 0;
    u16 uNodeKey = 0;
};
struct Hierarchy
{
    std::string xName;
    std::vector<HierarchyStrip> xStrips;
    u32 uVertices = 0;
    std::vector<u8> xVertices;
    std::vector<u16> xIndices;
};
std::vector<u8> MakeHierarchyData(const Hierarchy& rxHierarchy, s32 iVersion);

// Subtype 6: ground-cover meshes.
struct CarpetNode
{
    std::array<f32, 6> afBounds = {};
    s32 iBatch = -1;
    s32 iNextSibling = -1;
    s32 iFirstChild = -1;
};
struct CarpetMesh
{
    u32 uTextureHash = 0;
    std::array<f32, 6> afBounds = {};
    f32 fDrawDistance = 50.0f;
    std::vector<std::array<f32, 7>> xVertices;     // density, blue, green, red, x, y, z
    std::vector<std::array<u32, 8>> xPolygons;     // two unused, blades, seed, polygon style, A, B, C
    std::vector<std::array<u32, 16>> xPolygonStyles;
    std::vector<std::array<u32, 2>> xBatches;      // first polygon, polygon count
    std::vector<CarpetNode> xNodes;
    std::vector<std::array<f32, 10>> xStyles;
};
std::vector<u8> MakeCarpetData(const std::vector<CarpetMesh>& xMeshes);

// The RSCF chunk of any type-0 resource.
void WritePCResource(Tevra_ChunkWriter& rxWriter, u32 uSubtype, const char* pcName, const std::vector<u8>& xData,
                     s32 iVersion = 0, s32 iFlags = 0);
} // namespace Tevra_PCResourceChunks
