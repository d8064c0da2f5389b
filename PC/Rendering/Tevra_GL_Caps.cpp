/*
 * Answers what the graphics device can do. ReadCaps asks the current GL context for its anisotropy
 * limit and keeps it in s_uMaxAnisotropy; the other queries return constants and need no device.
 * ReadCaps must run once a device is in place, since GetMaxAnisotropy answers 0 until then.
 */
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "PC/Rendering/Tevra_GL.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace
{
u32 s_uMaxAnisotropy = 0;
} // namespace

void Tevra_Direct3D_Caps::ReadCaps()
{
    if (!TEVRA_VERIFY(Tevra_Direct3D::D3DDevice, "Direct3D not initialised?"))
        return;
    // Cleared first, so that a context without the extension does not inherit the limit of an
    // earlier one.
    s_uMaxAnisotropy = 0;
    // The context is current whenever a GL device is; another device (a test's) has no anisotropy.
    if (SDL_GL_GetCurrentContext() && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
    {
        GLfloat fMax = 0.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fMax);
        // A limit of 1 means no anisotropy and is kept as 0; 16.0 becomes 16.
        s_uMaxAnisotropy = fMax > 1.0f ? static_cast<u32>(fMax) : 0;
    }
}

f32 Tevra_Direct3D_Caps::GetVertexShaderVersion()
{
    return 3.0f;
}

f32 Tevra_Direct3D_Caps::GetPixelShaderVersion()
{
    return 2.0f;
}

bool Tevra_Direct3D_Caps::HasVertexShaders()
{
    return true;
}

bool Tevra_Direct3D_Caps::HasPixelShadersAbove10()
{
    return true;
}

bool Tevra_Direct3D_Caps::HasHardwareTransformAndLighting()
{
    return true;
}

u32 Tevra_Direct3D_Caps::GetMaxAnisotropy()
{
    return s_uMaxAnisotropy;
}

u32 Tevra_Direct3D_Caps::GetMaxSimultaneousTextures()
{
    return Tevra_Direct3D_Device::NUM_TEXTURE_STAGES;
}

u32 Tevra_Direct3D_Caps::GetNumberOfVertexShaderConstants()
{
    return Tevra_Direct3D_Device::NUM_VERTEX_CONSTANTS;
}

bool Tevra_Direct3D_Caps::HasConditionalNonPowerOfTwoTextures()
{
    return true;
}

u32 Tevra_Direct3D_Caps::GetDepthBits()
{
    return 24;
}
