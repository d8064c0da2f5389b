#pragma once
// Writers of the spawners' records, matching their readers (Independent/Entity/Spawners/Tevra_Entity_Spawner.h) and
// able to write every version they take (and any other number, for tests of the refusal).

#include "Independent/Core/Tevra_Types.h"

#include <array>
#include <vector>

namespace Tevra_SpawnerWriter
{
using Record = std::vector<u8>;

struct Spawner
{
    s32 iVersion = 1;
    bool bActive = false;
    std::array<s32, 4> aiParameters = {0, 0, 1, 0}; // 3 and 4 from version 1
    std::array<f32, 2> afParameters = {1.0f, 0.0f};
    std::array<f32, 3> afPosition = {0.0f, 0.0f, 0.0f};
};
Record Write(const Spawner& xRecord);

struct TargetSpawner
{
    s32 iVersion = 1;
    u32 uTarget = 999;
    f32 fRadius = 30.0f;
    f32 fCameraDistance = 5.0f; // version 1
    Spawner xBase;
};
Record Write(const TargetSpawner& xRecord);

struct PointListSpawner
{
    s32 iVersion = 1;
    u32 uCount = 0xFFFFFFFF; // the number of points given unless set
    bool bCheck = true;      // version 1
    std::vector<std::array<f32, 3>> xPoints;
    Spawner xBase;
};
Record Write(const PointListSpawner& xRecord);
} // namespace Tevra_SpawnerWriter
