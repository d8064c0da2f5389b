#pragma once
// Writers of the own parts of the pickup's and the glass's level records (the kinds' parts of ENTI bodies, after
// the parts of their bases), each matching its reader and able to write every version the reader takes. The
// layouts are drawn in Independent/Entity/PhysicalObject/Tevra_ServerEntity_PickupObject.h and
// Independent/Entity/Glass/Tevra_GlassRecord.h.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <array>
#include <string>
#include <vector>

namespace Tevra_PickupGlassRecords
{
using Record = std::vector<u8>;

// Version 0: the value only; 1 adds the collect animation; 2 its value.
struct Pickup
{
    s32 iVersion = 2;
    u32 uValue = 0;
    u32 uCollectAnimID = 0;
    u32 uCollectAnimValue = 0;
};
Record Write(const Pickup& xRecord);

// The glass value is written from version 4; an empty texture name is written as the no-string word.
struct Glass
{
    s32 iVersion = 4;
    f32 fWidth = 1.0f;
    f32 fHeight = 1.0f;
    Tevra_Matrix xOrientation;
    Tevra_Vector_3 xOrigin;
    u32 uColour = 0x70AFAFFF;
    std::array<f32, 4> afU = {0.0f, 1.0f, 0.0f, 1.0f};
    std::array<f32, 4> afV = {0.0f, 0.0f, 1.0f, 1.0f};
    s32 iGlassValue = 1;
    std::string xTextureName;
};
Record Write(const Glass& xRecord);
} // namespace Tevra_PickupGlassRecords
