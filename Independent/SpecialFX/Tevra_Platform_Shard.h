#pragma once
// What the shard effects need of the platform: one effect's shards drawn as triangles (both faces, its texture,
// alpha blended, the colour given on every vertex) for each camera of the mask. Nothing without a render device.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Shard_Effect;

class Tevra_Platform_Shard
{
public:
    static void DrawEffect(const Tevra_Shard_Effect& rxEffect, u32 uColour, u32 uCameraMask);
};
