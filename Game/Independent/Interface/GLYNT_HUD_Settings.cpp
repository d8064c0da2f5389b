/*
 * Gives HUD code a virtual screen of fixed size, with helpers that turn virtual rectangles, text
 * sizes and clip regions into pixels. Update runs once a frame, advancing the shared pulse and
 * refreshing the two scale factors; the drawing and text helpers read those factors, so they must
 * be current before anything is drawn. Clip regions are kept on a small fixed stack that saves the
 * camera and its viewport, and each push needs one matching pop.
 */
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_MiscRenderers.h"

#include <algorithm>
#include <cmath>

namespace
{
using Tevra_Maths::TWO_PI;
constexpr f32 PULSE_SPEED = 2.5f;

struct ClipEntry
{
    Tevra_Camera::Viewport xViewport;
    u32 uCamera;
};

struct OutlineStep
{
    f32 fX;
    f32 fY;
};

// Until the first UpdateScale, one virtual unit equals one pixel.
f32 s_fScaleX = 1.0f;
f32 s_fScaleY = 1.0f;
// Zero matches no real screen, so the first UpdateScale after a start or a Reset calls the size
// handler.
f32 s_fLastWidth = 0.0f;
f32 s_fLastHeight = 0.0f;
f32 s_fPulse = 0.7f;
f32 s_fPulsePhase = 0.0f;
void (*s_pfnSizeChanged)() = nullptr;

// Offsets in pixels, not virtual units, so the outline keeps its thickness at every resolution.
constexpr OutlineStep s_axOutline[] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}};
constexpr u32 OUTLINE_COLOUR = 0xFF000000;
constexpr f32 OUTLINE_SCALE = 1.0f;

ClipEntry s_axClipStack[GLYNT_HUD_Settings::CLIP_STACK_DEPTH] = {};
u32 s_uClipDepth = 0;
// Counts pushes refused because the stack was full, so that their pops are used up without
// removing somebody else's entry.
u32 s_uClipOverflow = 0;

bool IsClass(s32 iClass)
{
    return TEVRA_VERIFY(iClass >= 0 && iClass <= 2, "Invalid screen size.");
}

GLYNT_HUDPoint ByClass(s32 iClass, GLYNT_HUDPoint xFull, GLYNT_HUDPoint xSplit)
{
    // Classes 1 and 2 share the split values. An invalid class is reported and treated like class
    // 0.
    return (IsClass(iClass) && iClass != 0) ? xSplit : xFull;
}

u32 Channel(f32 f)
{
    return static_cast<u32>(std::lround(std::clamp(f, 0.0f, 255.0f)));
}
} // namespace

void GLYNT_HUD_Settings::Update(f32 fFrameTime)
{
    // The speed is applied twice, here and in the angle, so the angle grows by 6.25 radians a
    // second and a full pulse takes about one second.
    s_fPulsePhase += fFrameTime * PULSE_SPEED;
    f32 fAngle = PULSE_SPEED * s_fPulsePhase;
    if (fAngle > TWO_PI)
    {
        // Taking 2 pi / 2.5 from the phase takes exactly 2 pi from the angle, so the sine has no
        // jump while the phase stays small enough to keep its precision.
        s_fPulsePhase -= TWO_PI / PULSE_SPEED;
        fAngle = PULSE_SPEED * s_fPulsePhase;
    }
    // Swings between 0.4001 and 0.9999 around 0.7.
    s_fPulse = 0.7f + 0.2999f * std::sin(fAngle);
    UpdateScale();
}

void GLYNT_HUD_Settings::UpdateScale()
{
    const f32 fWidth = static_cast<f32>(Tevra_Render::GetScreenWidth());
    const f32 fHeight = static_cast<f32>(Tevra_Render::GetScreenHeight());
    // The scales are set before the handler runs, so it already sees the new ones.
    s_fScaleX = fWidth / VIRTUAL_WIDTH;
    s_fScaleY = fHeight / VIRTUAL_HEIGHT;
    if (fWidth != s_fLastWidth || fHeight != s_fLastHeight)
    {
        // The new size is stored only after the handler returns. A handler that called UpdateScale
        // itself would find the size still changed and be called again without end.
        if (s_pfnSizeChanged)
            s_pfnSizeChanged();
        s_fLastWidth = fWidth;
        s_fLastHeight = fHeight;
    }
}

void GLYNT_HUD_Settings::SetSizeChangedHandler(void (*pfnHandler)())
{
    s_pfnSizeChanged = pfnHandler;
}

f32 GLYNT_HUD_Settings::GetScaleX()
{
    return s_fScaleX;
}

f32 GLYNT_HUD_Settings::GetScaleY()
{
    return s_fScaleY;
}

f32 GLYNT_HUD_Settings::GetPulse()
{
    return s_fPulse;
}

void GLYNT_HUD_Settings::Reset()
{
    // The size handler is kept, and because the last size is cleared it runs on the next update.
    // Saved clip regions are dropped without being restored.
    s_fScaleX = s_fScaleY = 1.0f;
    s_fLastWidth = s_fLastHeight = 0.0f;
    s_fPulse = 0.7f;
    s_fPulsePhase = 0.0f;
    s_uClipDepth = 0;
    s_uClipOverflow = 0;
}

f32 GLYNT_HUD_Settings::GetTextFactor(s32 iClass)
{
    return (IsClass(iClass) && iClass != 0) ? 0.95f : 1.0f;
}

GLYNT_HUDPoint GLYNT_HUD_Settings::GetMargin(s32 iClass)
{
    return ByClass(iClass, {2.0f, 2.0f}, {1.0f, 1.0f});
}

GLYNT_HUDPoint GLYNT_HUD_Settings::GetUnitSize(s32 iClass)
{
    return ByClass(iClass, {48.0f, 48.0f}, {38.0f, 38.0f});
}

GLYNT_HUDPoint GLYNT_HUD_Settings::GetSmallUnitSize(s32 iClass)
{
    return ByClass(iClass, {24.0f, 24.0f}, {16.0f, 16.0f});
}

GLYNT_HUDPoint GLYNT_HUD_Settings::GetOffset(s32 iClass)
{
    return ByClass(iClass, {-16.0f, -24.0f}, {-8.0f, -16.0f});
}

GLYNT_HUDPoint GLYNT_HUD_Settings::ScaleByUnit(s32 iClass, GLYNT_HUDPoint xPoint)
{
    const GLYNT_HUDPoint xUnit = GetUnitSize(iClass);
    // Turns a position counted in units into virtual coordinates: {2, 1} gives {96, 48} for class
    // 0 and {76, 38} for the others.
    return {xPoint.fX * xUnit.fX, xPoint.fY * xUnit.fY};
}

u32 GLYNT_HUD_Settings::PackColour(u32 uRed, u32 uGreen, u32 uBlue, u32 uAlpha)
{
    // Each channel is capped first; a value above 255 would otherwise spill into the channel above
    // it.
    return (std::min(uAlpha, 255u) << 24) | (std::min(uRed, 255u) << 16) | (std::min(uGreen, 255u) << 8) |
           std::min(uBlue, 255u);
}

// Expects channels from 0 to 255, while the float UnpackColour returns 0 to 1, so unpacked values
// must be multiplied by 255 before they come back here.
u32 GLYNT_HUD_Settings::PackColour(f32 fRed, f32 fGreen, f32 fBlue, f32 fAlpha)
{
    return PackColour(Channel(fRed), Channel(fGreen), Channel(fBlue), Channel(fAlpha));
}

void GLYNT_HUD_Settings::UnpackColour(u32 uColour, f32& rfRed, f32& rfGreen, f32& rfBlue, f32& rfAlpha)
{
    constexpr f32 INV = 1.0f / 255.0f;
    rfAlpha = static_cast<f32>((uColour >> 24) & 0xFF) * INV;
    rfRed = static_cast<f32>((uColour >> 16) & 0xFF) * INV;
    rfGreen = static_cast<f32>((uColour >> 8) & 0xFF) * INV;
    rfBlue = static_cast<f32>(uColour & 0xFF) * INV;
}

void GLYNT_HUD_Settings::UnpackColour(u32 uColour, u32& ruRed, u32& ruGreen, u32& ruBlue, u32& ruAlpha)
{
    ruAlpha = (uColour >> 24) & 0xFF;
    ruRed = (uColour >> 16) & 0xFF;
    ruGreen = (uColour >> 8) & 0xFF;
    ruBlue = uColour & 0xFF;
}

u32 GLYNT_HUD_Settings::FadeColour(u32 uColour, f32 fFactor)
{
    // Nearly full strength returns the colour as it is and skips the conversion.
    if (fFactor > 0.999f)
        return uColour;
    f32 fRed, fGreen, fBlue, fAlpha;
    UnpackColour(uColour, fRed, fGreen, fBlue, fAlpha);
    // Only alpha changes, rounded and clamped: 0x80 at a factor of 0.5 becomes 0x40, and a
    // negative factor gives 0.
    return (Channel(fAlpha * fFactor * 255.0f) << 24) | (uColour & 0x00FFFFFFu);
}

u32 GLYNT_HUD_Settings::BlendColours(u32 uFrom, u32 uTo, f32 fT)
{
    f32 afFrom[4], afTo[4];
    UnpackColour(uFrom, afFrom[0], afFrom[1], afFrom[2], afFrom[3]);
    UnpackColour(uTo, afTo[0], afTo[1], afTo[2], afTo[3]);
    f32 afOut[4];
    // Alpha is blended like the other channels. The factor is not clamped, but PackColour clamps
    // each result. A quarter of the way from 0xFF000000 to 0xFFFFFFFF gives 63.75 per colour
    // channel, so 0xFF404040.
    for (u32 u = 0; u < 4; ++u)
        afOut[u] = ((1.0f - fT) * afFrom[u] + fT * afTo[u]) * 255.0f;
    return PackColour(afOut[0], afOut[1], afOut[2], afOut[3]);
}

void GLYNT_HUD_Settings::ToScreenCorners(const GLYNT_HUDRect& rxRect, f32 afCorners[4])
{
    // Left, top, right, bottom: the order the text calls take for a rectangle.
    afCorners[0] = rxRect.fX * s_fScaleX;
    afCorners[1] = rxRect.fY * s_fScaleY;
    afCorners[2] = (rxRect.fX + rxRect.fWidth) * s_fScaleX;
    afCorners[3] = (rxRect.fY + rxRect.fHeight) * s_fScaleY;
}

void GLYNT_HUD_Settings::ToNormalisedCorners(const GLYNT_HUDRect& rxRect, f32 afCorners[4])
{
    // Fractions of the whole screen, so the result does not depend on the current scale factors.
    afCorners[0] = rxRect.fX / VIRTUAL_WIDTH;
    afCorners[1] = rxRect.fY / VIRTUAL_HEIGHT;
    afCorners[2] = (rxRect.fX + rxRect.fWidth) / VIRTUAL_WIDTH;
    afCorners[3] = (rxRect.fY + rxRect.fHeight) / VIRTUAL_HEIGHT;
}

void GLYNT_HUD_Settings::SetQuadRect(const GLYNT_HUDRect& rxRect, Tevra_Quad2D& rxQuad)
{
    rxQuad.SetRectangle(rxRect.fX * s_fScaleX, rxRect.fY * s_fScaleY, rxRect.fWidth * s_fScaleX,
                        rxRect.fHeight * s_fScaleY);
}

f32 GLYNT_HUD_Settings::ScaleX(f32 fValue)
{
    return fValue * s_fScaleX;
}

void GLYNT_HUD_Settings::DrawQuad(Tevra_Quad2D& rxQuad)
{
    // The first corner stands for the whole quad: a gradient whose first colour is 0 is not drawn,
    // whatever the other corners hold.
    if (rxQuad.m_auColour[0] != 0)
        rxQuad.Render(false);
}

void GLYNT_HUD_Settings::DrawQuadOutlined(Tevra_Quad2D& rxQuad, bool bOutlined)
{
    if (bOutlined)
        for (const OutlineStep& rxStep : s_axOutline)
        {
            // A fresh copy for each step keeps the offsets from adding up and leaves the caller's
            // quad where it was.
            Tevra_Quad2D xCopy = rxQuad;
            for (u32 u = 0; u < 4; ++u)
            {
                xCopy.m_afX[u] += rxStep.fX * OUTLINE_SCALE;
                xCopy.m_afY[u] += rxStep.fY * OUTLINE_SCALE;
            }
            // Replaces all four corner colours, so the outline is opaque black whatever the quad's
            // own alpha.
            xCopy.SetColours(OUTLINE_COLOUR, OUTLINE_COLOUR, OUTLINE_COLOUR, OUTLINE_COLOUR);
            DrawQuad(xCopy);
        }
    // Drawn last so that it covers the middle of the shifted copies and leaves just their edges
    // showing.
    DrawQuad(rxQuad);
}

void GLYNT_HUD_Settings::DrawRectOutline(const GLYNT_HUDRect& rxRect, u32 uColour)
{
    f32 afCorners[4];
    ToScreenCorners(rxRect, afCorners);
    const f32 fLeft = afCorners[0];
    const f32 fTop = afCorners[1];
    const f32 fRight = afCorners[2];
    const f32 fBottom = afCorners[3];
    using Lines = Tevra_Direct3D_MiscRenderers;
    Lines::DrawLine2D(fLeft, fTop, fRight, fTop, uColour);
    Lines::DrawLine2D(fRight, fTop, fRight, fBottom, uColour);
    Lines::DrawLine2D(fRight, fBottom, fLeft, fBottom, uColour);
    Lines::DrawLine2D(fLeft, fBottom, fLeft, fTop, uColour);
}

bool GLYNT_HUD_Settings::ProjectPoint(const Tevra_Vector_3& rxWorld, Tevra_Vector_3& rxScreen)
{
    // The projection works in place, so the world position is copied first. The output is
    // therefore written even when the result is false.
    rxScreen = rxWorld;
    return Tevra_Camera::ProjectToScreen(rxScreen, true);
}

f32 GLYNT_HUD_Settings::FitScale(const GLYNT_HUDRect& rxRect, GLYNT_HUDPoint xSize)
{
    // A side of almost no size counts as ratio 1, which avoids a division by zero but also caps
    // the answer at 1. Otherwise the tighter side wins: 200 by 50 in a 100 by 50 rectangle gives
    // 0.5.
    const f32 fY = xSize.fY > 0.01f ? rxRect.fHeight / xSize.fY : 1.0f;
    const f32 fX = xSize.fX > 0.01f ? rxRect.fWidth / xSize.fX : 1.0f;
    return std::min(fY, fX);
}

f32 GLYNT_HUD_Settings::GetTextWidth(const char16_t* pwcText, f32 fSize)
{
    if (!pwcText)
        return 0.0f;
    // Text size follows the vertical scale, but the measured width is horizontal, so it is divided
    // by the horizontal scale to return to virtual units.
    return Tevra_Font_System::GetTextWidth(pwcText, nullptr, fSize * s_fScaleY, 0) / s_fScaleX;
}

f32 GLYNT_HUD_Settings::DrawTextInRect(const char16_t* pwcText, const GLYNT_HUDRect& rxRect, f32 fSize, u32 uFlags,
                                       f32 fDrawFactor, u32 uColour)
{
    if (!pwcText)
        return 0.0f;
    f32 afPixels[4];
    ToScreenCorners(rxRect, afPixels);
    const u32 uInRect = uFlags | Tevra_Font_System::FLAG_IN_RECT;
    // The draw factor goes where the engine takes its line spacing. The height call below must get
    // the same rectangle, factor, size and flags, or it would measure a different layout from the
    // one printed.
    Tevra_Font_System::RenderText(pwcText, afPixels, 0.0f, 0.0f, fDrawFactor, fSize * s_fScaleY, uColour, uInRect);
    return Tevra_Font_System::GetTextHeight(pwcText, afPixels, fDrawFactor, fSize * s_fScaleY, uInRect) / s_fScaleY;
}

bool GLYNT_HUD_Settings::SetClippingRegion(f32 fWidth, f32 fHeight, f32 fLeft, f32 fTop)
{
    // Written as a negated "all good" test so that a NaN is refused too. Sizes and position are
    // fractions of the screen.
    if (!(fWidth > 0.001f && fHeight > 0.001f && fLeft >= 0.0f && fLeft <= 1.0f && fTop >= 0.0f && fTop <= 1.0f))
    {
        TEVRA_FAIL("Invalid clipping region.");
        return false;
    }
    // Primitives already queued belong to the old region, so they are sent out before the viewport
    // changes.
    Tevra_Direct3D::FlushPrimitiveBatches();
    Tevra_Camera::SetViewport(fWidth, fHeight, fLeft, fTop);
    Tevra_Direct3D::SetCameraViewport();
    Tevra_Direct3D::FlushPrimitiveBatches();
    return true;
}

bool GLYNT_HUD_Settings::PushClippingRegion(const GLYNT_HUDRect& rxRect)
{
    if (s_uClipDepth >= CLIP_STACK_DEPTH)
    {
        TEVRA_FAIL("Out of clipping region stack space.");
        // The caller still has to pop after a refused push; this count is what absorbs that pop.
        ++s_uClipOverflow;
        return false;
    }
    ClipEntry& rxEntry = s_axClipStack[s_uClipDepth++];
    // Saved before the new region is set, since that replaces the current viewport.
    rxEntry.uCamera = Tevra_Camera::GetCurrentCameraIndex();
    rxEntry.xViewport = Tevra_Camera::GetCurrent().m_xViewport;
    // The rectangle replaces the region in force and is not cut to it, so a nested region can
    // reach outside its parent. True means an entry was saved, even if the rectangle itself was
    // refused.
    SetClippingRegion(rxRect.fWidth / VIRTUAL_WIDTH, rxRect.fHeight / VIRTUAL_HEIGHT, rxRect.fX / VIRTUAL_WIDTH,
                      rxRect.fY / VIRTUAL_HEIGHT);
    return true;
}

// A pop with nothing pushed has nothing saved to go back to: it is reported and changes nothing.
bool GLYNT_HUD_Settings::PopClippingRegion()
{
    // Refused pushes are the innermost ones, so they are undone first. With a full stack and one
    // refused push, the first pop only lowers this count and the second restores the top entry.
    if (s_uClipOverflow > 0)
    {
        TEVRA_FAIL("Out of clipping region stack space.");
        --s_uClipOverflow;
        return false;
    }
    if (s_uClipDepth == 0)
    {
        TEVRA_FAIL("Invalid stack pointer. Did a Pop without doing a Push first.");
        return false;
    }
    const ClipEntry& rxEntry = s_axClipStack[--s_uClipDepth];
    // The viewport was read from this camera, so the camera is made current again before its
    // viewport is put back.
    Tevra_Camera::SetCurrentCamera(rxEntry.uCamera);
    SetClippingRegion(rxEntry.xViewport.fWidth, rxEntry.xViewport.fHeight, rxEntry.xViewport.fLeft,
                      rxEntry.xViewport.fTop);
    return true;
}

u32 GLYNT_HUD_Settings::GetClippingDepth()
{
    // Counts saved entries only, without refused pushes.
    return s_uClipDepth;
}
