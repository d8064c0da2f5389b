/*
 * Draws full-screen overlays: a one-quad fade and the loading screen. BeginLoadingScreen sets up
 * one shared bar, registers it and a background callback with the chunk loader and draws the first
 * frames itself; EndLoadingScreen takes the registration back. A flag pairs the two, so a repeated
 * Begin or a lone End does nothing.
 */
#include "Game/Independent/Interface/GLYNT_Menus.h"

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/UI/Tevra_ProgressBar.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"

#include <cmath>

u32 GLYNT_Menus::GetScreenFadeAlpha(f32 fFraction, u32 uColour)
{
    // Written as a negation so that NaN, which fails the comparison, also ends here and never
    // reaches the integer cast.
    if (!(fFraction > 0.0f))
        return 0;
    // An alpha of 0x80 at 0.5 gives 64; 0xFF at 2 gives 510, which is held to 255 so that it
    // cannot spill out of the alpha byte.
    const f32 fAlpha = std::round(static_cast<f32>(uColour >> 24) * fFraction);
    return fAlpha >= 255.0f ? 255u : static_cast<u32>(fAlpha);
}

void GLYNT_Menus::DrawScreenFade(f32 fFraction, u32 uColour)
{
    const u32 uAlpha = GetScreenFadeAlpha(fFraction, uColour);
    // A small positive fraction can end here too: 255 x 0.001 = 0.255 rounds to 0.
    if (uAlpha == 0)
        return;
    Tevra_Direct3D::FlushPrimitiveBatches();
    const u32 uFaded = (uAlpha << 24) | (uColour & 0x00FFFFFFu);
    Tevra_Quad2D::FillScreen(uFaded);
    Tevra_Direct3D::FlushPrimitiveBatches();
}

namespace
{
constexpr u32 LOADING_TEXT_ID = 1;
constexpr u32 LOADING_TEXT_COLOUR = 0xFFEFDEB7u;
constexpr u32 LOADING_BAR_COLOUR = 0xFFAA0000u;
constexpr u32 LOADING_BACKGROUND = 0xFF101820u;
constexpr u32 LOADING_FLAGS = 0x145; // screen fractions, centred, in the rectangle

Tevra_ProgressBar* LoadingBar()
{
    // Built on first use, so the progress can be read before a loading screen has been shown.
    static Tevra_ProgressBar s_xBar;
    return &s_xBar;
}
bool s_bLoadingScreenUp = false;

// The screen behind the bar: the background and the loading text (the loader draws the bar itself).
void DrawLoadingScreen(f32)
{
    Tevra_Quad2D::FillScreen(LOADING_BACKGROUND);
    Tevra_Direct3D::FlushPrimitiveBatches();
    const s32 iFont = GLYNT_Font_System::GetFont(1);
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(LOADING_TEXT_ID);
    // Without the font or the text the background is still drawn.
    if (iFont >= 0 && pwcText)
    {
        const s32 iPrevious = Tevra_Font_System::GetCurrentFontHandle();
        Tevra_Font_System::SelectFont(iFont);
        const f32 afRect[4] = {0.0f, 0.8f, 1.0f, 0.9f};
        Tevra_Font_System::RenderText(pwcText, afRect, 0.0f, 0.0f, 1.0f, 1.0f, LOADING_TEXT_COLOUR, LOADING_FLAGS);
        // The font selection is shared state, so the caller's font is put back.
        if (iPrevious >= 0)
            Tevra_Font_System::SelectFont(iPrevious);
    }
    Tevra_Direct3D::FlushPrimitiveBatches();
}
} // namespace

void GLYNT_Menus::BeginLoadingScreen()
{
    // A second call while the screen is up would reset the bar in the middle of a load.
    if (!Tevra_Platform_Render::HasDevice() || s_bLoadingScreenUp)
        return;
    Tevra_ProgressBar* pxBar = LoadingBar();
    pxBar->SetPosition(0.1f, 0.95f);
    pxBar->SetSize(0.8f, 0.02f);
    pxBar->SetColours(LOADING_BAR_COLOUR, LOADING_BAR_COLOUR);
    pxBar->Reset();
    Tevra_Chunk_Loaders::EnableLoadingBar(pxBar, 1.0f, &DrawLoadingScreen);
    // These frames are begun and ended here, so the call belongs between frames and not inside
    // one.
    for (u32 u = 0; u < 3; ++u)
    {
        Tevra_Render::BeginFrame();
        DrawLoadingScreen(0.0f);
        pxBar->Draw();
        Tevra_Direct3D::FlushPrimitiveBatches();
        Tevra_Render::EndFrame();
    }
    s_bLoadingScreenUp = true;
}

void GLYNT_Menus::EndLoadingScreen()
{
    if (!s_bLoadingScreenUp)
        return;
    Tevra_Chunk_Loaders::DisableLoadingBar();
    s_bLoadingScreenUp = false;
}

bool GLYNT_Menus::IsLoadingScreenUp()
{
    return s_bLoadingScreenUp;
}

f32 GLYNT_Menus::GetLoadingProgress()
{
    return LoadingBar()->GetProgress();
}
