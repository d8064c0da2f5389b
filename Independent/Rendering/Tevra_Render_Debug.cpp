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
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cmath>
#include <numbers>

namespace
{
// -1 means that no texture was handed out yet, and it is the value IsToolsFontLoaded tests
// against.
s32 s_iToolsFontTexture = -1;
s32 s_iToolsTextFont = -1;

// The debug display's switches and the animated objects drawn this frame and the last (matched by their
// animation, to sweep each over its move).
struct DebugObject
{
    // Serves as the object's identity from frame to frame: the lists here compare the address and
    // do not follow it.
    const Tevra_Animation* pxAnimation;
    Tevra_Vector_3 xCentre;
    f32 fRadius;
    bool bOnGround;
    // Holds a usable height just when bOnGround is set; otherwise it stays at 0 and
    // DrawObjectShadows passes the object over.
    f32 fGroundY;
};
u32 s_uDebugSwitches = 0;
// Filled by NoteDebugObject while the views are drawn, then handed on to the last frame's list by
// RenderDebugDisplay. The array is fixed, so objects beyond MAX_DEBUG_OBJECTS go without shadow
// and sweep for that frame.
DebugObject s_axDebugObjects[Tevra_Render::MAX_DEBUG_OBJECTS];
u32 s_uNumDebugObjects = 0;
DebugObject s_axLastDebugObjects[Tevra_Render::MAX_DEBUG_OBJECTS];
u32 s_uNumLastDebugObjects = 0;
// The alpha sits in the top byte: 0x1F is 31 of 255, about an eighth, so overlapping volumes stay
// see-through.
constexpr u32 DEBUG_VOLUME_ALPHA = 0x1F000000u;
constexpr u32 DEBUG_MOTION_COLOUR = 0x3000A0FFu;

// Packs the channels as alpha, red, green, blue from the top byte down. Each channel is held to
// 0..255 first, because a larger value would spill into the channel above it: (300, 128, -5)
// becomes 255, 128 and 0, which gives 0x1FFF8000.
u32 DebugVolumeColour(f32 fRed, f32 fGreen, f32 fBlue)
{
    const auto Channel = [](f32 fValue) { return fValue <= 0.0f ? 0u : (fValue >= 255.0f ? 255u : static_cast<u32>(fValue)); };
    return DEBUG_VOLUME_ALPHA | Channel(fRed) << 16 | Channel(fGreen) << 8 | Channel(fBlue);
}

// Draws two kinds of volume: lights flagged as markers, as a cone or a full sphere, and active
// photons, as spheres only.
void DrawLightVolumes()
{
    for (u32 u = 0; u < Tevra_Light::GetNumberOfLights(); ++u)
    {
        const Tevra_Light* pxLight = Tevra_Light::GetLight(u);
        // The range test is written as a negated comparison, so a range that is not a number is
        // dropped together with zero and negative ones.
        if (!pxLight || !(pxLight->m_xRecord.m_uFlags & Tevra_Light::FLAG_MARKER) || !(pxLight->m_xRecord.m_fRange > 0.0f))
            continue;
        const Tevra_Light::Record& rxRecord = pxLight->m_xRecord;
        // The second tool value is the light's cone angle (360 for a light that shines every way).
        Tevra_Vector_3 xDirection = rxRecord.m_xDirection;
        const f32 fLength = xDirection.Magnitude();
        // A cone needs a direction with some length and an angle strictly between 0 and 360. The
        // length test also guards the division below, which brings the direction to unit length; a
        // light that fails either test is drawn as a full sphere.
        const bool bCone = fLength > 0.0f && rxRecord.m_afToolValues[1] > 0.0f && rxRecord.m_afToolValues[1] < 360.0f;
        if (bCone)
            xDirection = xDirection * (1.0f / fLength);
        // The null direction and the 360 degrees go together, so both hang on the same bCone.
        Tevra_Platform_Render::DrawLightVolume(rxRecord.m_xPos, rxRecord.m_fRange, bCone ? &xDirection : nullptr,
                                               bCone ? rxRecord.m_afToolValues[1] : 360.0f,
                                               DebugVolumeColour(rxRecord.m_fRed, rxRecord.m_fGreen, rxRecord.m_fBlue));
    }
    Tevra_Photon::ForEachPhoton(
        [](Tevra_Photon& rxPhoton, void*) {
            // Photon colours are on another scale than the lights' and are multiplied by 510 to
            // reach the 0..255 range: 0.25 gives 127, 0.5 gives 255, and anything brighter is held
            // at 255 by DebugVolumeColour.
            if ((rxPhoton.m_uFlags & Tevra_Photon::FLAG_ACTIVE) && rxPhoton.m_fRange > 0.0f)
                Tevra_Platform_Render::DrawLightVolume(rxPhoton.m_xPos, rxPhoton.m_fRange, nullptr, 360.0f,
                                                       DebugVolumeColour(rxPhoton.m_fRed * 510.0f, rxPhoton.m_fGreen * 510.0f,
                                                                         rxPhoton.m_fBlue * 510.0f));
        },
        nullptr, false, true);
}

// A blob shadow half the object's bounding sphere to each side, on the ground found under it: lifted a few
// centimetres, so that the floor's own depth does not swallow it at a distance.
constexpr f32 DEBUG_SHADOW_LIFT = 0.05f;
void DrawObjectShadows()
{
    for (u32 u = 0; u < s_uNumDebugObjects; ++u)
    {
        const DebugObject& rxObject = s_axDebugObjects[u];
        if (!rxObject.bOnGround)
            continue;
        // A radius of 2 gives fHalf 1: the box spans -1..1 in x and z and -1..0 in y, so it ends
        // at the height it is placed at. Only x and z come from the object's centre; the height
        // comes from the ground found under it.
        const f32 fHalf = rxObject.fRadius * 0.5f;
        Tevra_Platform_Render::DrawBlobShadow(Tevra_BoundingBox(-fHalf, fHalf, -fHalf, 0.0f, -fHalf, fHalf),
                                              Tevra_Vector_3(rxObject.xCentre.x, rxObject.fGroundY - DEBUG_SHADOW_LIFT,
                                                             rxObject.xCentre.z));
    }
}

// Pairs each object with its entry of the last frame and draws the sphere swept between the two
// centres, at this frame's radius. An object that was not noted last frame has no starting point
// and gets no sweep.
void DrawObjectMotion()
{
    for (u32 u = 0; u < s_uNumDebugObjects; ++u)
    {
        const DebugObject& rxObject = s_axDebugObjects[u];
        for (u32 uLast = 0; uLast < s_uNumLastDebugObjects; ++uLast)
            if (s_axLastDebugObjects[uLast].pxAnimation == rxObject.pxAnimation)
            {
                Tevra_Platform_Render::DrawSweptSphere(s_axLastDebugObjects[uLast].xCentre, rxObject.xCentre,
                                                       rxObject.fRadius, DEBUG_MOTION_COLOUR);
                // NoteDebugObject keeps an animation from entering a list twice, so the first
                // match is the only one.
                break;
            }
    }
}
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
        // The axes are the columns of the matrix, not its rows: column 0 is drawn red, 1 green and
        // 2 blue. Each line runs fLength times the column to both sides of the position, so a unit
        // column gives a line of 2 x fLength, and a scaled matrix gives longer lines.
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
        // Divided by the number of rings less one, so that the first ring falls on one pole and
        // the last on the other.
        const f32 fPolar = static_cast<f32>(uRing) * std::numbers::pi_v<f32> / static_cast<f32>(SPHERE_RINGS - 1);
        for (u32 uPoint = 0; uPoint < SPHERE_RING_POINTS; ++uPoint)
        {
            // Divided by the full number of points, unlike the rings: a point at 2 pi would repeat
            // point 0. The modulo in the ring loop below closes the circle instead, joining point
            // 15 to point 0.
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
    // Each line of longitude goes from pole to pole without wrapping. With 9 rings of 16 points
    // that makes 16 x 8 = 128 lines, besides the 7 x 16 = 112 of the rings.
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
    // The box must have some extent along all three axes; a flat, inverted or empty one draws
    // nothing and leaves the current camera alone.
    if (!(xBox.MinX < xBox.MaxX && xBox.MinY < xBox.MaxY && xBox.MinZ < xBox.MaxZ))
        return;
    const Tevra_Vector_3 xCentre =
        xPosition + Tevra_Vector_3((xBox.MinX + xBox.MaxX) * 0.5f, (xBox.MinY + xBox.MaxY) * 0.5f,
                                   (xBox.MinZ + xBox.MaxZ) * 0.5f);
    const f32 fRadius = std::sqrt(xBox.MaxX * xBox.MaxX + xBox.MaxY * xBox.MaxY + xBox.MaxZ * xBox.MaxZ);
    // Kept because the search below changes the current camera, and the device's view has to
    // follow only if the search ends on a different one.
    const u32 uWasCurrent = Tevra_Camera::GetCurrentCameraIndex();
    bool bSeen = false;
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras() && !bSeen; ++uCamera)
    {
        // The activity and frustum tests take no camera argument, so each candidate has to be made
        // current before it can be asked.
        Tevra_Camera::SetCurrentCamera(uCamera);
        bSeen = Tevra_Camera::IsCameraActive() && Tevra_Camera::IsSphereInFrustum(xCentre, fRadius);
    }
    if (!bSeen)
        return;
    if (Tevra_Camera::GetCurrentCameraIndex() != uWasCurrent)
        Tevra_Platform_Render::SetCameraViewport();
    Tevra_Platform_Render::DrawDebugBox(xBox, xPosition, xMatrix, uColour, true, -1, 0);
}

void Tevra_Render::DrawLightVolume(const Tevra_Vector_3& xPosition, f32 fRadius, const Tevra_Vector_3* pxDirection,
                                   f32 fConeAngle, u32 uColour)
{
    Tevra_Platform_Render::DrawLightVolume(xPosition, fRadius, pxDirection, fConeAngle, uColour);
}

void Tevra_Render::DrawSweptSphere(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, f32 fRadius, u32 uColour)
{
    Tevra_Platform_Render::DrawSweptSphere(xFrom, xTo, fRadius, uColour);
}

void Tevra_Render::DrawSprite(const Tevra_Vector_3& xPosition, s32 iTexture, f32 fSize, u32 uColour)
{
    Tevra_Platform_Render::DrawSprite(xPosition, iTexture, fSize, uColour);
}

void Tevra_Render::DrawBlobShadow(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition)
{
    Tevra_Platform_Render::DrawBlobShadow(xBox, xPosition);
}

// ---------------------------------------------------------------------------------------------------------------
// The debug display
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::SetDebugDisplay(u32 uSwitches)
{
    // Bits outside DEBUG_ALL are dropped, so GetDebugDisplay may return less than was passed in.
    s_uDebugSwitches = uSwitches & DEBUG_ALL;
    // Both lists are emptied, so a sweep cannot start from a place noted under the earlier
    // switches. The first frame after a change therefore shows no motion.
    s_uNumDebugObjects = 0;
    s_uNumLastDebugObjects = 0;
}

u32 Tevra_Render::GetDebugDisplay()
{
    return s_uDebugSwitches;
}

// Gathers the objects for RenderDebugDisplay and draws nothing itself. It has work to do only
// while the shadows or the sweeps are switched on, as the other switches do not use the list.
void Tevra_Render::NoteDebugObject(Tevra_Animation& rxAnimation, u32 uRenderFlags, const Tevra_Vector_3& xCentre,
                                   f32 fRadius)
{
    // An extra view of the current camera draws the objects again: they are noted once.
    if (!(s_uDebugSwitches & (DEBUG_BLOB_SHADOWS | DEBUG_OBJECT_MOTION)) || IsSingleView() ||
        s_uNumDebugObjects >= MAX_DEBUG_OBJECTS)
        return;
    // The first camera that draws the object fixes its entry; later ones leave the centre and
    // radius as they are.
    for (u32 u = 0; u < s_uNumDebugObjects; ++u)
        if (s_axDebugObjects[u].pxAnimation == &rxAnimation)
            return; // drawn again for another camera
    DebugObject& rxObject = s_axDebugObjects[s_uNumDebugObjects++];
    // The whole entry is overwritten, as the slot still holds an object of an earlier frame. It
    // starts off the ground, which is how it stays when shadows are off or the object is flagged
    // to cast none.
    rxObject = DebugObject{&rxAnimation, xCentre, fRadius, false, 0.0f};
    if ((s_uDebugSwitches & DEBUG_BLOB_SHADOWS) && !(uRenderFlags & RENDER_NO_SHADOW))
        rxObject.bOnGround = FindShadowPlane(rxAnimation, rxObject.fGroundY);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render::RenderDebugDisplay
//   The objects noted while this view was drawn become the last frame's, for the next frame's sweeps.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::RenderDebugDisplay()
{
    // Nothing has to be handed on here: without switches no object is noted, and SetDebugDisplay
    // has emptied both lists.
    if (!s_uDebugSwitches)
        return;
    if (s_uDebugSwitches & DEBUG_LIGHT_VOLUMES)
        DrawLightVolumes();
    if (s_uDebugSwitches & DEBUG_BLOB_SHADOWS)
        DrawObjectShadows();
    if (s_uDebugSwitches & DEBUG_OBJECT_MOTION)
        DrawObjectMotion();
    if (s_uDebugSwitches & DEBUG_LIGHT_MARKERS)
        Tevra_Platform_Render::RenderLightMarkers();
    // This must come after DrawObjectMotion, which still needs the old places. An object at x = 1
    // last frame and x = 3 now is swept from 1 to 3, and only then does 3 become the next start;
    // copied earlier, the sweep would have no length.
    for (u32 u = 0; u < s_uNumDebugObjects; ++u)
        s_axLastDebugObjects[u] = s_axDebugObjects[u];
    s_uNumLastDebugObjects = s_uNumDebugObjects;
    s_uNumDebugObjects = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The tools font
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::LoadToolsFont()
{
    // The texture is requested in whatever load group is current, unlike the text font below,
    // which brings its own group.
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
    // A font that is already there is not loaded again; the lookup at the end runs in both cases,
    // so the index is refreshed either way.
    if (!Tevra_Font_System::IsFontLoaded(TOOLS_TEXT_FONT))
    {
        const s32 iGroup = Tevra_TextureManagement::GetLoadGroup();
        // The load group is shared state that other requests read as well. It is switched just for
        // this file and put back before the result is checked, so a failed load does not leave it
        // changed.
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
