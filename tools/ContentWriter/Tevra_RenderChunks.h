#pragma once
// Writers of the render system's chunks, each matching its reader: REND (Tevra_Chunk_RenderSettings).

#include "Independent/Rendering/Tevra_Chunk_RenderSettings.h"
#include "Independent/World/Tevra_Chunk_ModuleLinking.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_Water.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"

#include <optional>
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>
#include <vector>

namespace Tevra_RenderChunks
{
// REND: the sphere-map texture name as a chunk string (null writes the no-string word: the default).
void WriteRenderSettings(Tevra_ChunkWriter& rxWriter, const char* pcSphereMap,
                         s32 iVersion = TEVRA_CHUNK_RENDER_SETTINGS_VERSION);

// MLIN: each module's link list, in module order; the header's module count is the number of lists unless given.
void WriteModuleLinks(Tevra_ChunkWriter& rxWriter, const std::vector<std::vector<u32>>& xLinks,
                      s32 iVersion = TEVRA_CHUNK_MODULE_LINKING_VERSION, s32 iModuleCount = -1);

// "FOG ": the flags word (fog on, curve) and the 40-byte body of version 1 (other versions get no body).
struct Fog
{
    f32 afColour[3] = {0.5f, 0.5f, 0.5f};
    f32 fStart = 0.0f;
    f32 fEnd = 100.0f;
    f32 fMaximum = 1.0f;
    f32 fBlendFactor = 0.0f;
    f32 fGraphX = 0.5f;
    f32 fGraphY = 0.5f;
};
void WriteFog(Tevra_ChunkWriter& rxWriter, const Fog& rxFog, s32 iFlags, s32 iVersion = TEVRA_CHUNK_FOG_VERSION);

// LITE: the ambient colour and the light records (the header's count is the number of records unless given).
struct Lights
{
    f32 afAmbient[3] = {0.2f, 0.2f, 0.2f};
    f32 afHeaderSettings[3] = {20.0f, 20.0f, 20.0f};
    std::vector<Tevra_Light::Record> xLights;
};
void WriteLights(Tevra_ChunkWriter& rxWriter, const Lights& rxLights, s32 iVersion = TEVRA_CHUNK_LIGHT_VERSION,
                 s32 iCount = -1);

// GISN: samples in tree order, element 0 included (it is never visited); the coefficients are quantised with
// the offsets and scales. The split axis of each sample goes into the two low bits of its y.
struct GISample
{
    Tevra_Vector_3 xPosition;
    u32 uAxis = 0;
    u8 aucCoefficients[Tevra_LightingCoefficients::NUM_COEFFICIENTS] = {};
};
struct GISolution
{
    f32 afOffset[Tevra_LightingCoefficients::NUM_COEFFICIENTS] = {};
    f32 afScale[Tevra_LightingCoefficients::NUM_COEFFICIENTS] = {};
    std::vector<GISample> xSamples;
};
void WriteGISamples(Tevra_ChunkWriter& rxWriter, const GISolution& rxSolution,
                    s32 iVersion = TEVRA_CHUNK_GISN_VERSION, s32 iCount = -1);
// Samples for the points, arranged as a k-d tree (median split on the widest axis) behind an unused element 0.
std::vector<GISample> BuildGITree(std::vector<GISample> xSamples);

// SHAP: the parts present are those given (the render-data block is 260 zero bytes).
struct Shape
{
    u32 uShapeID = 0;
    std::optional<Tevra_CollisionChunks::Mesh> xLOSMesh;
    bool bRenderData = false;
    std::optional<u32> uRenderParameter;
    std::optional<Tevra_CollisionChunks::Mesh> xSecondaryMesh;
};
void WriteShape(Tevra_ChunkWriter& rxWriter, const Shape& rxShape);
// SHPD: the box is written when the flags carry bit 0.
void WriteShapeData(Tevra_ChunkWriter& rxWriter, u32 uShapeID, u32 uFlags, const Tevra_BoundingBox& xBox = {});
// SHSN: entries of shape id, second value, sound id.
void WriteShapeSounds(Tevra_ChunkWriter& rxWriter, const std::vector<Tevra_Shapes::ShapeSound>& xEntries);
// WTCN: the controller's block as the version lays it out, then the three texture names (empty: none) and the
// unused fourth string. Versions outside 1..3 get the version 3 block.
struct WaterTextures
{
    std::string xBase;
    std::string xReflection;
    std::string xGlint;
};
void WriteWaterController(Tevra_ChunkWriter& rxWriter, const Tevra_Water_Controller& rxController,
                          const WaterTextures& rxTextures, s32 iVersion = 3);

// WTPK: one packet. The header's count is the number of vertices unless given.
struct WaterVertex
{
    f32 x, y, z;
    f32 fRed, fGreen, fBlue; // 0..255
    f32 u, v;
};
void WriteWaterPacket(Tevra_ChunkWriter& rxWriter, s32 iModule, const std::vector<WaterVertex>& xVertices,
                      s32 iVersion = Tevra_Water::WTPK_VERSION, s64 iCount = -1);
} // namespace Tevra_RenderChunks
