#pragma once
// The vegetation chunks: templates (BOTT) and placed instances (BOTI), in every version the engine reads; the
// layouts are drawn in Independent/Botanicals/Tevra_Chunk_Botanicals.h.

#include "Independent/Botanicals/Tevra_Chunk_Botanicals.h"
#include "Independent/Core/Tevra_Types.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>
#include <vector>

namespace Tevra_BotanicalsContent
{
struct Template
{
    std::string xName = "bush";
    std::string xText1;
    std::string xText2;
    u32 uKind = 1;
    u32 uKey = 0;
    // Version 1 stores options 0 and 1 as bytes, so only their low 8 bits reach it; 2 and 3 need version 3.
    u32 auOptions[4] = {1, 0, 0, 0};
    f32 afPlacement[6] = {0.0f, 0.0f, 0.0f, 360.0f, 1.0f, 1.0f}; // P0..P5
    u32 uShapeId = 0;
};

struct Instance
{
    u32 uTemplateKey = 0;
    f32 afPosition[3] = {};
    f32 afRotation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    f32 fScale = 1.0f;
    u32 uFlags = 0;   // from version 3
    s32 iModule = -1; // version 4
};

// iCount < 0: the number of records given.
void WriteTemplates(Tevra_ChunkWriter& rxWriter, const std::vector<Template>& xTemplates,
                    s32 iVersion = TEVRA_CHUNK_BOTANICALS_TEMPLATES_CURRENT_VERSION, u32 uNextKey = 0,
                    s32 iCount = -1);
void WriteInstances(Tevra_ChunkWriter& rxWriter, const std::vector<Instance>& xInstances,
                    s32 iVersion = TEVRA_CHUNK_BOTANICALS_INSTANCES_CURRENT_VERSION, s32 iCount = -1);
} // namespace Tevra_BotanicalsContent
