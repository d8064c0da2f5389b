// The render core's debug drawing (lines, axes, wire spheres and boxes, drawn at once through the platform's
// debug lines) and the tools font.

#include "Independent/Rendering/Tevra_Render.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_2.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cmath>
#include <numbers>

namespace
{
s32 s_iToolsFontTexture = -1;
s32 s_iToolsTextFont = -1;
} // namespace

void Tevra_Render::DrawLine3D(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour)
{
    Tevra_Platform_Render::DrawLine3D(xFrom, xTo, uColour);
}

void Tevra_Render::DrawLine2D(const Tevra_Vector_2& xFrom, const Tevra_Vector_2& xTo, u32 uColour)
{
    Tevra_Platform_Render::DrawLine2D(xFrom.x, xFrom.y, xTo.x, xTo.y, uColour);
}

void Tevra_Render::DrawLine2D(f32 fFromX, f32 fFromY, f32 fToX, f32 fToY, u32 uColour)
{
    Tevra_Platform_Render::DrawLine2D(fFromX, fFromY, fToX, fToY, uColour);
}

void Tevra_Render::DrawPolygon(const Tevra_Vector_3* pxPoints, s32 iNumPoints, u32 uColour, bool bOutline)
{
    const u32 auColours[4] = {uColour, uColour, uColour, uColour};
    Tevra_Platform_Render::DrawPolygon(pxPoints, iNumPoints, auColours, bOutline);
}

void Tevra_Render::DrawWorldQuad(f32 fWidth, f32 fHeight, const Tevra_Matrix& xOrientation,
                                 const Tevra_Vector_3& xCentre, u32 uColour)
{
    Tevra_Platform_Render::DrawWorldQuad(fWidth, fHeight, xOrientation, xCentre, uColour, -1, nullptr, nullptr, false);
}

void Tevra_Render::DrawAxes(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xMatrix, f32 fLength)
{
    static constexpr u32 AXIS_COLOURS[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (u32 uColumn = 0; uColumn < 3; ++uColumn)
    {
        const Tevra_Vector_3 xAxis(xMatrix.Get(0, uColumn), xMatrix.Get(1, uColumn), xMatrix.Get(2, uColumn));
        DrawLine3D(xPosition - xAxis * fLength, xPosition + xAxis * fLength, AXIS_COLOURS[uColumn]);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render::DrawSphere
//   Ring i lies at the polar angle i x pi / 8 from the top (y), point j of a ring at the azimuth j x 2 pi / 16 from
//   z towards x. Rings 0 and 8 are the poles: only the lines of longitude reach them.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::DrawSphere(const Tevra_Vector_3& xCentre, f32 fRadius, u32 uColour)
{
    Tevra_Vector_3 axPoints[SPHERE_RINGS][SPHERE_RING_POINTS];
    for (u32 uRing = 0; uRing < SPHERE_RINGS; ++uRing)
    {
        const f32 fPolar = static_cast<f32>(uRing) * std::numbers::pi_v<f32> / static_cast<f32>(SPHERE_RINGS - 1);
        for (u32 uPoint = 0; uPoint < SPHERE_RING_POINTS; ++uPoint)
        {
            const f32 fAzimuth =
                static_cast<f32>(uPoint) * 2.0f * std::numbers::pi_v<f32> / static_cast<f32>(SPHERE_RING_POINTS);
            axPoints[uRing][uPoint] =
                xCentre + Tevra_Vector_3(fRadius * std::sin(fPolar) * std::sin(fAzimuth), fRadius * std::cos(fPolar),
                                         fRadius * std::sin(fPolar) * std::cos(fAzimuth));
        }
    }
    for (u32 uRing = 1; uRing + 1 < SPHERE_RINGS; ++uRing)
        for (u32 uPoint = 0; uPoint < SPHERE_RING_POINTS; ++uPoint)
            DrawLine3D(axPoints[uRing][uPoint], axPoints[uRing][(uPoint + 1) % SPHERE_RING_POINTS], uColour);
    for (u32 uPoint = 0; uPoint < SPHERE_RING_POINTS; ++uPoint)
        for (u32 uRing = 0; uRing + 1 < SPHERE_RINGS; ++uRing)
            DrawLine3D(axPoints[uRing][uPoint], axPoints[uRing + 1][uPoint], uColour);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render::DrawBox
//   The cameras are tried in turn for one that is active and sees a sphere round the box; the one found stays
//   current, and its view is set on the device when it was not the current camera before.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::DrawBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xMatrix,
                           u32 uColour)
{
    if (!(xBox.MinX < xBox.MaxX && xBox.MinY < xBox.MaxY && xBox.MinZ < xBox.MaxZ))
        return;
    const Tevra_Vector_3 xCentre =
        xPosition + Tevra_Vector_3((xBox.MinX + xBox.MaxX) * 0.5f, (xBox.MinY + xBox.MaxY) * 0.5f,
                                   (xBox.MinZ + xBox.MaxZ) * 0.5f);
    const f32 fRadius = std::sqrt(xBox.MaxX * xBox.MaxX + xBox.MaxY * xBox.MaxY + xBox.MaxZ * xBox.MaxZ);
    const u32 uWasCurrent = Tevra_Camera::GetCurrentCameraIndex();
    bool bSeen = false;
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras() && !bSeen; ++uCamera)
    {
        Tevra_Camera::SetCurrentCamera(uCamera);
        bSeen = Tevra_Camera::IsCameraActive() && Tevra_Camera::IsSphereInFrustum(xCentre, fRadius);
    }
    if (!bSeen)
        return;
    if (Tevra_Camera::GetCurrentCameraIndex() != uWasCurrent)
        Tevra_Platform_Render::SetCameraViewport();
    Tevra_Platform_Render::DrawDebugBox(xBox, xPosition, xMatrix, uColour, true, -1, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// The tools font
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::LoadToolsFont()
{
    s_iToolsFontTexture =
        Tevra_TextureManagement::RequestTexture(TOOLS_FONT_TEXTURE, Tevra_TextureManagement::GetLoadGroup());
}

bool Tevra_Render::IsToolsFontLoaded()
{
    return s_iToolsFontTexture != -1;
}

s32 Tevra_Render::GetToolsFontTexture()
{
    return s_iToolsFontTexture;
}

void Tevra_Render::LoadToolsTextFont()
{
    if (!Tevra_Font_System::IsFontLoaded(TOOLS_TEXT_FONT))
    {
        const s32 iGroup = Tevra_TextureManagement::GetLoadGroup();
        Tevra_TextureManagement::SetLoadGroup(TOOLS_TEXT_FONT_LOAD_GROUP);
        const bool bLoaded = Tevra_Chunk_Loaders::LoadFile(TOOLS_TEXT_FONT_FILE);
        Tevra_TextureManagement::SetLoadGroup(iGroup);
        TEVRA_ASSERT_FORMATTED(bLoaded, ("Unable to load the tools font from \"%s\"", TOOLS_TEXT_FONT_FILE));
    }
    s_iToolsTextFont = Tevra_Font_System::FindFontInternal(TOOLS_TEXT_FONT);
}

s32 Tevra_Render::GetToolsTextFont()
{
    return s_iToolsTextFont;
}
