#pragma once
// Writers of the PC resource file's data (RSCF resources of type 0), each matching its loader in
// PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC: the environment geometry (subtypes 0 and 7) and the
// replaceable-sound table (subtype 3).

#include "Independent/Core/Tevra_Types.h"
#include "PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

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
} // namespace Tevra_PCResourceChunks
