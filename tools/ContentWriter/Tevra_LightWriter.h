#pragma once
// Writers of the level's effect kinds (lamps, texture-animation controls). The destructible light: its own part of a
// level record, matching its reader
// (Independent/Entity/Light/Tevra_LightRecords.h) and able to write every version the reader takes (and any other
// number, for tests of the refusal). A field a version does not have is not written; versions 1 and 2 write the
// colour as it is given (the reader scales a colour in 0..1).

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Volume.h"

#include <vector>

namespace Tevra_LightWriter
{
using Record = std::vector<u8>;

struct DestructibleLight
{
    s32 iVersion = 5;
    f32 fRange = 8.0f;
    f32 afColour[3] = {128.0f, 128.0f, 128.0f};
    f32 fBrightness = 1.0f;                                  // from version 2
    Tevra_BoundingBox xLightBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // from version 3
    f32 fCoronaSize = 0.5f;                                  // from version 4
    u32 uCoronaTexture = 0;                                  // from version 4
    u32 uFlags = 0;                                          // from version 1
};
Record Write(const DestructibleLight& xRecord);

// The advanced light's record: its own part (versions 2..4; 2 and 3 without the marker word), then the
// destructible light's part. The 28 words in their order (Independent/Entity/Light/Tevra_AdvancedLightRecords.h).
struct AdvancedLight
{
    s32 iVersion = 4;
    std::vector<f32> xWords = {-1, -1, -1, -1, 0, 0, 0, 255, 255, 255, 1, 1, 1, 1, -1, -1, -1, -1,
                               10, 10, 1, 1, 1, 1, -1, -1, -1, -1};
    u32 uFlags = 15;
    u32 uAttachGuid = 999;
    f32 afAttachOffset[3] = {0.0f, 0.0f, 0.0f};
    u32 uAttachMarker = 0; // from version 4
    DestructibleLight xLight;
};
Record Write(const AdvancedLight& xRecord);

// Class 43, the texture-animation control (Independent/Entity/Effects): version 0 (any other for tests of the
// refusal), the animation's name hash, the sequence and the speed.
struct TextureAnimationControl
{
    s32 iVersion = 0;
    u32 uAnimHash = 0;
    u32 uSequence = 0;
    f32 fSpeed = 1.0f;
};
Record Write(const TextureAnimationControl& xRecord);

// Class 33, the placed particle effect (Independent/Entity/ParticleGenerator/Tevra_PFX_EntityRecord.h), in every
// version: 7 and 6 pack the rotation with Tevra_Quat::Compress32, 5 writes the older packed word as given, 0 to 4
// write the rotation's full matrix. Any other number writes version 7's layout, for tests of the refusal.
struct ParticleEffect
{
    s32 iVersion = 7;
    Tevra_Vector_3 xPosition;
    Tevra_Quat xRotation;
    u32 uOldPackedRotation = 0x400; // version 5: the identity
    u32 uTemplateHash = 0;
    Tevra_Vector_3 axVectors[2];
    f32 fStartAge = 0.0f; // version 7
    u32 uFlags = 1;       // bit 0 active, bit 1 option A, bit 2 option B; from version 1
    Tevra_PFX_Volume xVolume; // from version 2
};
Record Write(const ParticleEffect& xRecord);
} // namespace Tevra_LightWriter
