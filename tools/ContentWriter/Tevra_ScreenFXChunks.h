#pragma once
// The writers of the sky and screen-effect chunks: SKYB, WTHR, CRNA and FSX2 (each drawn in its reader's header in
// Independent/SpecialFX).

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/SpecialFX/Tevra_Chunk_Corona.h"
#include "Independent/SpecialFX/Tevra_Chunk_FSFX.h"
#include "Independent/SpecialFX/Tevra_Chunk_Skybox.h"
#include "Independent/SpecialFX/Tevra_StaticCorona_System.h"
#include "Independent/SpecialFX/Tevra_Chunk_WeatherSystem.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <initializer_list>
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

struct Weather
{
    u32 uFlags = 1; // sun glare
    Tevra_Vector_3 xSunPosition;
    Tevra_Vector_3 xGlareColour = Tevra_Vector_3(1.0f, 1.0f, 1.0f);
    u32 uGlowColour = 0xFF808080u;
    f32 fGlowIntensity = 0.605f;
    u32 uOldEntries = 0; // version 9: the old block's entries, skipped by the reader
};

void WriteWeather(Tevra_ChunkWriter& rxWriter, const Weather& rxWeather, s32 iVersion = TEVRA_CHUNK_WEATHER_VERSION);
// iCount < 0 writes the number of coronas given; another count is written as it stands (for broken chunks).
void WriteCoronas(Tevra_ChunkWriter& rxWriter, const std::vector<Tevra_StaticCorona>& xCoronas,
                  s32 iVersion = TEVRA_CHUNK_CORONA_VERSION, s32 iCount = -1);
// One component block of a post-effect template: its payload as the class's version lays it out.
struct PostEffectBlock
{
    u32 uType = 0;
    u32 uVersion = 1;
    u32 uEnableMask = 63;
    std::vector<u8> xPayload;
};
// A block whose payload is the floats given (most classes' layout).
PostEffectBlock FloatBlock(u32 uType, u32 uVersion, std::initializer_list<f32> xValues, u32 uEnableMask = 63);

struct PostEffectTemplate
{
    u32 uID = 0;
    std::string xName; // empty: the no-name word
    std::vector<PostEffectBlock> xBlocks;
};

void WritePostEffect(Tevra_ChunkWriter& rxWriter, const PostEffectTemplate& rxTemplate,
                     s32 iVersion = TEVRA_CHUNK_FSFX_VERSION);
void WriteSky(Tevra_ChunkWriter& rxWriter, const Sky& rxSky, s32 iVersion = TEVRA_CHUNK_SKYBOX_VERSION);
} // namespace Tevra_ScreenFXChunks
