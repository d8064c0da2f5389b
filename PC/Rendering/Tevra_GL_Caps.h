#pragma once
// What the device can do, read once after it is made. The OpenGL 3.3 device offers everything the renderers
// ask about, so every choice takes its most capable path: vertex shaders 3.0, pixel shaders 2.0, hardware
// transform and lighting, 256 vertex constants (the batch sizes of the trees and the ground cover follow from
// it), textures of any size, 24-bit depth textures. Only the anisotropy depends on the context.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Direct3D_Caps
{
public:
    // Reads the values from the device; reported when there is none.
    static void ReadCaps();

    static f32 GetVertexShaderVersion();
    static f32 GetPixelShaderVersion();
    static bool HasVertexShaders();
    static bool HasPixelShadersAbove10();
    static bool HasHardwareTransformAndLighting();
    static u32 GetMaxAnisotropy(); // 0 when there is no anisotropic filtering
    static u32 GetMaxSimultaneousTextures();
    static u32 GetNumberOfVertexShaderConstants();
    static bool HasConditionalNonPowerOfTwoTextures();
    static u32 GetDepthBits();
};
