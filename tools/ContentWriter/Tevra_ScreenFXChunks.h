#pragma once
// The writers of the sky and screen-effect chunks: SKYB (drawn in Independent/SpecialFX/Tevra_Chunk_Skybox.h).

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/SpecialFX/Tevra_Chunk_Skybox.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>
#include <vector>

namespace Tevra_ScreenFXChunks
{
struct SkyObject
{
    Tevra_Vector_3 xOffset;
    Tevra_Matrix xOrientation;
    u32 uShapeID = 0;
    u32 uAnimationID = 0;
    u32 uAnimationWord = 0;
    u32 uFlags = 0;
};

struct Sky
{
    f32 afColour[3] = {255.0f, 255.0f, 255.0f};
    f32 fRotation = 0.0f;
    // As many names as the version carries (6, 7 or 8), in file order.
    std::vector<std::string> xNames;
    u32 uFlags = TEVRA_SKYBOX_FLAG_EXTRA_LAYERS; // versions 6..10; versions 4 and 5 write bit 0 as their word
    std::vector<SkyObject> xObjects;
    f32 afObjectColour[3] = {255.0f, 255.0f, 255.0f};
};

void WriteSky(Tevra_ChunkWriter& rxWriter, const Sky& rxSky, s32 iVersion = TEVRA_CHUNK_SKYBOX_VERSION);
} // namespace Tevra_ScreenFXChunks
