#pragma once
// Writers of the wind kinds' records, matching their readers (Independent/Entity/Wind/Tevra_ServerEntity_Wind.h)
// and able to write every version they take (and any other number, for tests of the refusal): the activatable's
// header, the wind source part, the directional part, the volume part.

#include "Independent/Core/Tevra_Types.h"

#include <array>
#include <vector>

namespace Tevra_WindWriter
{
using Record = std::vector<u8>;

struct WindSource
{
    bool bActive = true;
    s32 iVersion = 1;
    f32 fStrength = 1.0f;
    std::array<f32, 3> afPosition = {0.0f, 0.0f, 0.0f}; // version 1
};
struct DirectionalSource
{
    WindSource xWind;
    s32 iVersion = 1;
    std::array<f32, 3> afDirection = {1.0f, 0.0f, 0.0f};
    std::array<f32, 4> afVariation = {0.0f, 0.0f, 1.0f, 1.0f}; // version 1: direction, strength, minimum, maximum
};
struct DirectionalVolume
{
    DirectionalSource xSource;
    s32 iVersion = 0;
    std::array<f32, 6> afBox = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
};

Record Write(const WindSource& xRecord);
Record Write(const DirectionalSource& xRecord);
Record Write(const DirectionalVolume& xRecord);
} // namespace Tevra_WindWriter
