/*
 * Takes the current camera's viewport as a plain snapshot and puts HUD quads on the screen. A
 * caller asks for the view, turns view fractions into pixels with it, and hands those pixels to
 * the draw functions. These fill in a quad and render it at once, keeping no state between calls.
 * The remaining two functions pass batching and viewport changes on to the renderer.
 */
#include "Game/Independent/HUD/GLYNT_HUD_View.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"

GLYNT_HUD_View GLYNT_HUD_View::Current()
{
    // The values are copied out, so a view kept across a change of camera or screen size goes
    // stale; take a new one for each camera.
    const Tevra_Camera::Viewport& rxViewport = Tevra_Camera::GetCurrent().m_xViewport;
    return {static_cast<f32>(Tevra_Render::GetScreenWidth()),
            static_cast<f32>(Tevra_Render::GetScreenHeight()),
            rxViewport.fLeft,
            rxViewport.fTop,
            rxViewport.fWidth,
            rxViewport.fHeight};
}

void GLYNT_HUD_Draw::Rectangle(f32 fX, f32 fY, f32 fWidth, f32 fHeight, u32 uColour)
{
    Rectangle(fX, fY, fWidth, fHeight, uColour, uColour, uColour, uColour);
}

void GLYNT_HUD_Draw::Rectangle(f32 fX, f32 fY, f32 fWidth, f32 fHeight, u32 uTopLeft, u32 uTopRight,
                               u32 uBottomLeft, u32 uBottomRight)
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(fX, fY, fWidth, fHeight);
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(uTopLeft, uTopRight, uBottomLeft, uBottomRight);
    xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
}

void GLYNT_HUD_Draw::Textured(f32 fX, f32 fY, f32 fWidth, f32 fHeight, s32 iTexture, f32 fU, f32 fV, f32 fUWidth,
                              f32 fVHeight, u32 uColour)
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(fX, fY, fWidth, fHeight);
    // The last two values are a width and a height, not a far corner: 0, 0, 1, 1 covers the whole
    // texture once.
    xQuad.SetTextureRectangle(fU, fV, fUWidth, fVHeight);
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = iTexture;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
}

void GLYNT_HUD_Draw::Flush()
{
    Tevra_Direct3D::FlushPrimitiveBatches();
}

void GLYNT_HUD_Draw::UseCameraViewport()
{
    // A camera that has no part of the screen (not one of the views in use) leaves the viewport as it is.
    if (Tevra_Camera::GetCurrent().m_xViewport.fHeight > 0.0001f)
        Tevra_Direct3D::SetCameraViewport();
}
