/*
 * Puts the progress display on screen from what GLYNT_ProgressDisplay holds, keeping nothing of
 * its own between frames. Draw requests the three textures, updates the fading alpha, then draws
 * background, bar and frame in that order, so that later quads cover earlier ones. Newly requested
 * textures are loaded after that, and the text, centred on the bar, comes last.
 */
#include "Game/Independent/HUD/GLYNT_HUD_ProgressDisplay.h"

#include "Game/Independent/Entity/Intangible/GLYNT_ProgressDisplay.h"
#include "Game/Independent/HUD/GLYNT_HUD_View.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cmath>

namespace
{
constexpr u32 TEXT_FLAGS = 0x20C5;

s32 RequestDisplayTexture(const char* pcName, bool& rbPending)
{
    // The -1 for an empty name or an uninitialised texture manager makes Draw skip that quad
    // alone.
    if (!pcName[0] || !Tevra_TextureManagement::IsInitialised())
        return -1;
    bool bNew = false;
    const s32 iTexture = Tevra_TextureManagement::RequestTexture(pcName, 1, &bNew);
    // One flag gathers the three requests, so a later texture that is not new must not clear it.
    rbPending = rbPending || bNew;
    return iTexture;
}

struct Placed
{
    f32 fX, fY, fWidth, fHeight;
};

// A quad's place: the display's corner (or the view's centre line) with the quad's size; the whole view when full
// screen.
Placed Place(const GLYNT_HUD_View& rxView, const GLYNT_ProgressSettings& rxSettings, const s32* piSize)
{
    if (rxSettings.uPlacement & GLYNT_ProgressSettings::PLACEMENT_FULL_SCREEN)
        return {rxView.X(0.0f), rxView.Y(0.0f), rxView.Width(1.0f), rxView.Height(1.0f)};
    const f32 fWidth = static_cast<f32>(piSize[0]);
    f32 fX = rxView.X(rxSettings.fX);
    // Only the horizontal place is centred; fY still counts. A quad 200 pixels wide in a view
    // centred on 512 starts at 412.
    if (rxSettings.uPlacement & GLYNT_ProgressSettings::PLACEMENT_CENTRE)
        fX = rxView.X(0.5f) - fWidth * 0.5f;
    return {fX, rxView.Y(rxSettings.fY), fWidth, static_cast<f32>(piSize[1])};
}
} // namespace

void GLYNT_HUD_ProgressDisplay::Draw()
{
    if (!GLYNT_ProgressDisplay::IsActive())
        return;
    const GLYNT_ProgressSettings& rxSettings = GLYNT_ProgressDisplay::GetSettings();
    bool bPending = false;
    s32 aiTextures[3];
    for (u32 u = 0; u < 3; ++u)
        aiTextures[u] = RequestDisplayTexture(rxSettings.aacTextures[u], bPending);
    // Done ahead of the visibility test, so the alpha is also updated while the display is active
    // but hidden.
    const u32 uAlpha = GLYNT_ProgressDisplay::UpdateAlpha(Tevra_Timers::GetGameTime());
    const u32 uWhite = (uAlpha << 24) | 0x00FFFFFFu;
    const f32 fProgress = GLYNT_ProgressDisplay::GetProgress();
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const Placed xBackground = Place(xView, rxSettings, rxSettings.aiBackgroundSize);
    const Placed xBar = Place(xView, rxSettings, rxSettings.aiBarSize);
    const Placed xFrame = Place(xView, rxSettings, rxSettings.aiFrameSize);
    if (rxSettings.bVisible)
    {
        if (aiTextures[0] >= 0)
            GLYNT_HUD_Draw::Textured(xBackground.fX, xBackground.fY, xBackground.fWidth, xBackground.fHeight,
                                     aiTextures[0], 0.0f, 0.0f, 1.0f, 1.0f, uWhite);
        // Progress cuts both the width and the right texture edge, so the picture is uncovered
        // rather than squeezed: at 0.25 a 400 pixel bar is 100 wide and shows its left quarter.
        if (aiTextures[1] >= 0 && fProgress > 0.0f)
            GLYNT_HUD_Draw::Textured(xBar.fX, xBar.fY, xBar.fWidth * fProgress, xBar.fHeight, aiTextures[1], 0.0f,
                                     0.0f, fProgress, 1.0f, uWhite);
        if (aiTextures[2] >= 0)
            GLYNT_HUD_Draw::Textured(xFrame.fX, xFrame.fY, xFrame.fWidth, xFrame.fHeight, aiTextures[2], 0.0f, 0.0f,
                                     1.0f, 1.0f, uWhite);
        GLYNT_HUD_Draw::Flush();
    }
    // Outside the visibility test, so a hidden display still gets its textures loaded.
    if (bPending)
        Tevra_TextureManagement::LoadPendingTextures();
    if (!rxSettings.bVisible || !rxSettings.bShowText || rxSettings.iText == 0)
        return;
    const char16_t* pwcText = Tevra_LocalisedText::GetText(rxSettings.iText);
    if (!pwcText || xView.fScreenWidth <= 0.0f || xView.fScreenHeight <= 0.0f)
        return;
    // The text's size follows the screen's width; its place is in screen fractions (the flags say so).
    const f32 fScale = ((rxSettings.fTextScale - 1.0f) * 0.001f + 0.001f) * xView.fScreenWidth;
    const f32 fCentreX = xBar.fX + xBar.fWidth * 0.5f;
    const f32 fCentreY = xBar.fY + xBar.fHeight * 0.5f;
    const u32 uColour = (uAlpha << 24) | (static_cast<u32>(rxSettings.afColour[0] * 255.0f) & 0xFFu) << 16 |
                        (static_cast<u32>(rxSettings.afColour[1] * 255.0f) & 0xFFu) << 8 |
                        (static_cast<u32>(rxSettings.afColour[2] * 255.0f) & 0xFFu);
    // The current font is shared state, so it is put back once the text is out.
    const s32 iPrevious = GLYNT_Font_System::GetCurrentFont();
    GLYNT_Font_System::SetFont(rxSettings.iFont);
    // At text scale 1 on a screen 1024 wide fScale is 1.024, so an offset of 0.1 moves the text
    // down about 26 pixels.
    GLYNT_Font_System::RenderText(pwcText, nullptr, fCentreX / xView.fScreenWidth,
                                  (rxSettings.fTextOffset * fScale * 256.0f + fCentreY) / xView.fScreenHeight, 1.0f,
                                  fScale, uColour, TEXT_FLAGS);
    GLYNT_Font_System::SetFont(iPrevious);
}
