/*
 * Muffles the sound by how deep the lowest camera is under the sea, and lays a colour tint over
 * the screen for goggles and dark levels. The sound half shares one filter handle:
 * CreateUnderwaterEQ must come before UpdateUnderwaterEQ has any effect, and DestroyUnderwaterEQ
 * makes the handle invalid again. The tint half keeps no state of its own; IsViewTintNeeded
 * answers whether a frame needs it, and RenderViewTint picks the colour, draws the quad and then
 * runs the night-vision effect.
 */
#include "Game/Independent/SpecialFX/GLYNT_SFX_Underwater.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/SpecialFX/GLYNT_Platform_SFX_NightVision.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "PC/Rendering/Tevra_GL.h"

#include <cmath>

namespace
{
s32 g_iUnderwaterEQHandle = TEVRA_INVALID_HANDLE;

// Values outside 0..1 are clamped first, so the result fits one byte and cannot spill into a
// neighbouring channel when packed. 0.5 becomes 127.5 and rounds to 128.
u32 UnderwaterByte(f32 fValue)
{
    const f32 fClamped = fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
    return static_cast<u32>(std::lround(fClamped * 255.0f));
}

void UnderwaterDrawTint(u32 uColour)
{
    Tevra_Quad2D xQuad = {};
    // The quad spans the whole virtual screen, not one player's part of it, and has the same
    // colour at its four corners.
    xQuad.SetRectangle(0.0f, 0.0f, static_cast<f32>(Tevra_VirtualScreen::GetWidth()),
                       static_cast<f32>(Tevra_VirtualScreen::GetHeight()));
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
    // The flush comes before the caller goes on to the night-vision effect, so the tint is not
    // left waiting in a batch behind it.
    Tevra_Direct3D::FlushPrimitiveBatches();
}
} // namespace

void GLYNT_SFX_Underwater::CreateUnderwaterEQ()
{
    // A handle still held here would be overwritten and could no longer be given back, so each
    // create needs a destroy before the next one.
    TEVRA_VERIFY(g_iUnderwaterEQHandle == TEVRA_INVALID_HANDLE, "handle leak");
    if (GLYNT_Core_Data::Get().GetNumLocalPlayers() == 1)
    {
        g_iUnderwaterEQHandle = Tevra_Sound_System::CreateEQFilter();
        TEVRA_VERIFY(g_iUnderwaterEQHandle != TEVRA_INVALID_HANDLE, "couldn't get handle for underwater EQ");
    }
    else
        g_iUnderwaterEQHandle = TEVRA_INVALID_HANDLE;
}

void GLYNT_SFX_Underwater::DestroyUnderwaterEQ()
{
    Tevra_Sound_System::DestroyEQFilter(g_iUnderwaterEQHandle);
    g_iUnderwaterEQHandle = TEVRA_INVALID_HANDLE;
}

s32 GLYNT_SFX_Underwater::GetUnderwaterEQHandle()
{
    return g_iUnderwaterEQHandle;
}

f32 GLYNT_SFX_Underwater::GetLevelForDepth(f32 fDepth)
{
    // Written as a negated test so that a NaN depth also gives 0. Below the surface, a depth of 1
    // gives 0.7, and from about 1.43 on the level stays at 1.
    if (!(fDepth > 0.0f))
        return 0.0f;
    const f32 fLevel = DEPTH_TO_LEVEL * fDepth;
    return fLevel < 1.0f ? fLevel : 1.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_SFX_Underwater::UpdateUnderwaterEQ
//   The deepest of the cameras decides: y grows downwards, so a camera is under the water when its y is past
//   the water height.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_SFX_Underwater::UpdateUnderwaterEQ()
{
    if (!GLYNT_GlobalParameters::IsSeaEnabled())
        return;
    // Starting at 0 means that cameras above the water, whose depth is negative, never count.
    // Depths of -2 and 0.5 leave 0.5, a filter level of 0.35.
    f32 fDeepest = 0.0f;
    for (u32 u = 0; u < Tevra_Camera::GetNumberOfCameras(); ++u)
    {
        const f32 fDepth = Tevra_Camera::GetCamera(u).m_xPosition.y - GLYNT_GlobalParameters::GetSeaHeight();
        if (fDepth > fDeepest)
            fDeepest = fDepth;
    }
    // With several local players no filter was taken, so there is nothing to set.
    if (g_iUnderwaterEQHandle == TEVRA_INVALID_HANDLE)
        return;
    // The filter is switched off explicitly once all cameras are out of the water, as it would
    // otherwise keep its last level.
    if (fDeepest > 0.0f)
        Tevra_Sound_System::SetEQFilter(g_iUnderwaterEQHandle, EQ_TYPE_UNDERWATER, GetLevelForDepth(fDeepest));
    else
        Tevra_Sound_System::SetEQFilter(g_iUnderwaterEQHandle, EQ_TYPE_OFF, 0.0f);
}

u32 GLYNT_SFX_Underwater::GetDarkLevelTint()
{
    // Component 3 is the alpha and goes into the top byte; components 0, 1 and 2 follow as red,
    // green and blue.
    return (UnderwaterByte(GLYNT_GlobalParameters::GetUnderwaterColour(3)) << 24) |
           (UnderwaterByte(GLYNT_GlobalParameters::GetUnderwaterColour(0)) << 16) |
           (UnderwaterByte(GLYNT_GlobalParameters::GetUnderwaterColour(1)) << 8) |
           UnderwaterByte(GLYNT_GlobalParameters::GetUnderwaterColour(2));
}

bool GLYNT_SFX_Underwater::IsViewTintNeeded(const bool* pbGoggles, u32 uCount)
{
    if (!pbGoggles)
        return false;
    const bool bDark = GLYNT_GlobalParameters::IsGlowAndUnderwaterSwitchSet();
    // In a dark level the first player is enough, with or without goggles; elsewhere one wearer is
    // needed. A count of zero gives false.
    for (u32 u = 0; u < uCount; ++u)
        if (pbGoggles[u] || bDark)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_SFX_Underwater::RenderViewTint
//   In a dark level each player without goggles is tinted in the level's colour (with the night-vision state
//   started afresh); the tint quad takes the last colour set. The night-vision passes run when some player was
//   not tinted, that is wears goggles.
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_SFX_Underwater::RenderViewTint(const bool* pbGoggles, u32 uCount)
{
    if (!pbGoggles)
        return 0;
    u32 uTinted = 0;
    // Outside dark levels this colour stands and the goggle flags are not read here;
    // IsViewTintNeeded is the method that looks at them.
    u32 uTint = GOGGLES_TINT;
    if (GLYNT_GlobalParameters::IsGlowAndUnderwaterSwitchSet())
    {
        if (uCount == 0)
            return 0;
        for (u32 u = 0; u < uCount; ++u)
        {
            if (pbGoggles[u])
            {
                uTint = DARK_GOGGLES_TINT;
                continue;
            }
            GLYNT_Platform_SFX_NightVision::Reset();
            uTint = GetDarkLevelTint();
            if (u < Tevra_Camera::GetNumberOfCameras())
            {
                Tevra_Camera::SetCurrentCamera(u);
                Tevra_Direct3D::SetCameraViewport();
            }
            Tevra_Direct3D::FlushPrimitiveBatches();
            ++uTinted;
        }
    }
    UnderwaterDrawTint(uTint);
    // With two players in a dark level and one wearing goggles, uTinted is 1, which is below 2, so
    // the effect runs. With neither wearing them it is 2 and the effect is skipped.
    if (uTinted < uCount)
        GLYNT_Platform_SFX_NightVision::RenderEffect();
    return uTint;
}
