/*
 * Draws light sprites as quads turned to face the camera, added over the picture. BeginCoronas
 * sets the render states once, DrawCorona builds and submits one quad for each camera picked by
 * the mask, and EndCoronas turns depth writes back on. DrawCorona itself requests just the
 * texture, so it belongs between the other two.
 */
#include "Independent/SpecialFX/Tevra_Platform_Corona.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/SpecialFX/Tevra_Corona_System.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cmath>

namespace
{
constexpr u32 CORONA_FVF = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::Tex(1);

u32 Channel(f32 fValue)
{
    // Both limits are tested before the cast, since converting an out-of-range float to u32 is
    // undefined; the negated test also sends NaN to 0.
    const f32 fRounded = std::nearbyint(fValue);
    if (!(fRounded > 0.0f))
        return 0;
    return fRounded >= 255.0f ? 255u : static_cast<u32>(fRounded);
}
} // namespace

void Tevra_Platform_Corona::BuildSprite(const Tevra_Corona& rxCorona, f32 fBrightness, const Tevra_Vector_3& xRight,
                                        const Tevra_Vector_3& xUp, Vertex (&axOut)[4])
{
    // Colours are on a 0 to 255 scale with alpha full: (255, 128, 0) at brightness 0.5 gives
    // 127.5, 64 and 0, packed as 0xFF804000.
    const u32 uColour = 0xFF000000u | Channel(rxCorona.m_afColour[0] * fBrightness) << 16 |
                        Channel(rxCorona.m_afColour[1] * fBrightness) << 8 | Channel(rxCorona.m_afColour[2] * fBrightness);
    // The size is half the quad's side: with unit axes, size 2 spans 4 units.
    const Tevra_Vector_3 xR = xRight * rxCorona.m_fSize;
    const Tevra_Vector_3 xU = xUp * rxCorona.m_fSize;
    // The corners run round the edge, so the fan's triangles 0-1-2 and 0-2-3 fill the quad.
    const Tevra_Vector_3 axCorners[4] = {rxCorona.m_xPosition - xR - xU, rxCorona.m_xPosition + xR - xU,
                                         rxCorona.m_xPosition + xR + xU, rxCorona.m_xPosition - xR + xU};
    const f32 afUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (u32 u = 0; u < 4; ++u)
        axOut[u] = Vertex{axCorners[u].x, axCorners[u].y, axCorners[u].z, uColour, afUV[u][0], afUV[u][1]};
}

void Tevra_Platform_Corona::BeginCoronas()
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestCullMode(0);
    Tevra_Direct3D_Shaders::SetFixedFunction(CORONA_FVF);
    // With depth writes off, overlapping sprites add up instead of hiding one another.
    rxStates.RequestZWriteEnable(false);
    rxStates.RequestAlphaBlendEnable(true);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ADDITIVE);
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
}

void Tevra_Platform_Corona::DrawCorona(const Tevra_Corona& rxCorona, u32 uCameraMask)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    if (rxCorona.m_iTexture == Tevra_Render_States::TEXTURE_STALE)
        rxStates.MarkTextureStale(0);
    else
        rxStates.RequestTextureIndex(0, rxCorona.m_iTexture);
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        // Bit n stands for camera n: a mask of 5 draws for cameras 0 and 2.
        if (!(uCameraMask & (1u << uCamera)))
            continue;
        // The camera is made current first, because the viewport, brightness and axes below are
        // taken from the current one.
        Tevra_Camera::SetCurrentCamera(uCamera);
        Tevra_Direct3D::SetCameraViewport();
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
        const f32 fBrightness =
            Tevra_Corona_System::ComputeBrightness(rxCorona, rxCamera.m_xPosition, Tevra_Camera::GetForwardVector(false));
        Vertex axSprite[4];
        BuildSprite(rxCorona, fBrightness, Tevra_Camera::GetRightVector(false), Tevra_Camera::GetUpVector(), axSprite);
        pxDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, 2, axSprite, sizeof(Vertex));
        Tevra_Render::AddPolygons(2, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
    }
}

void Tevra_Platform_Corona::EndCoronas()
{
    if (Tevra_Direct3D::D3DDevice)
        Tevra_Render_States::Get().RequestZWriteEnable(true);
}
