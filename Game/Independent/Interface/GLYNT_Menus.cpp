#include "Game/Independent/Interface/GLYNT_Menus.h"

#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"

#include <cmath>

u32 GLYNT_Menus::GetScreenFadeAlpha(f32 fFraction, u32 uColour)
{
    if (!(fFraction > 0.0f))
        return 0;
    const f32 fAlpha = std::round(static_cast<f32>(uColour >> 24) * fFraction);
    return fAlpha >= 255.0f ? 255u : static_cast<u32>(fAlpha);
}

void GLYNT_Menus::DrawScreenFade(f32 fFraction, u32 uColour)
{
    const u32 uAlpha = GetScreenFadeAlpha(fFraction, uColour);
    if (uAlpha == 0)
        return;
    Tevra_Direct3D::FlushPrimitiveBatches();
    const u32 uFaded = (uAlpha << 24) | (uColour & 0x00FFFFFFu);
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(0.0f, 0.0f, static_cast<f32>(Tevra_Render::GetScreenWidth()),
                       static_cast<f32>(Tevra_Render::GetScreenHeight()));
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(uFaded, uFaded, uFaded, uFaded);
    xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
    Tevra_Direct3D::FlushPrimitiveBatches();
}
