/*
 * Maps the game's font numbers to engine font handles, supplies text colours and converts between
 * safe-area fractions and pixels. Initialise must run first, since it fills the handle table that
 * SetFont reads. The conversions read the shared safe area and the current screen size on each
 * call, so a change to either takes effect at once. A typical print selects a font, converts its
 * rectangle, offsets and scale, and hands them to one of the two text calls, which apply the
 * platform's scale on the way to the engine.
 */
#include "Game/Independent/Interface/GLYNT_Font_System.h"

#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cmath>

namespace
{
constexpr const char* FONT_FILE = "fonts\\GLYNTFonts.tvx";
constexpr s32 FONT_LOAD_GROUP = 1;
constexpr f32 TEXT_REFERENCE_LINES = 768.0f;

// Indexed by game font: numbers 0 to 3 share one engine font and 4 is the smaller one. Several
// entries may name the same font.
const char* const s_apcFontNames[GLYNT_NUM_FONTS] = {"\\fonts\\Prototype_20", "\\fonts\\Prototype_20",
                                                      "\\fonts\\Prototype_20", "\\fonts\\Prototype_20",
                                                      "\\fonts\\Prototype_11"};

// Plain RGB with the top byte clear, because GetColour puts the alpha there with an OR.
constexpr u32 s_auColours[GLYNT_Font_System::NUM_COLOURS] = {
    0x802D26, 0x425194, 0x0D6F0D, 0xDFCEA7, 0x7B725E, 0xDFCEA7, 0x4F4A3F, 0xFFFFFF, 0xC0C0C0, 0x808080, 0xFF9864,
    0x202020, 0x7F7F7F, 0x401613, 0x21284A, 0x401613, 0x21284A, 0x7FA775, 0xDFCEA7, 0xFF2916, 0x4063FF};
// Holds indices into s_auColours, not colours: type 3 gives index 2, which is 0x0D6F0D.
constexpr u32 s_auTextTypeColours[GLYNT_Font_System::NUM_TEXT_TYPES] = {3, 1, 0, 2, 1, 0};

s32 s_aiFontHandles[GLYNT_NUM_FONTS] = {-1, -1, -1, -1, -1};
s32 s_iCurrentFont = GLYNT_FONT_DEFAULT;
f32 s_fCharacterSpacing = 0.0f;
// Leaves a margin of 2.5% on each side: on a 1920 by 1080 screen, x runs from 48 to 1872 and y
// from 27 to 1053.
GLYNT_Font_System::Rect s_xSafeArea = {0.025f, 0.025f, 0.975f, 0.975f};
GLYNT_Font_System::Rect s_xSafeRectPixels = {};

bool IsFont(s32 eFont)
{
    return eFont >= GLYNT_FONT_DEFAULT && eFont < GLYNT_NUM_FONTS;
}

f32 PlatformScale(f32 fScale)
{
    // Applied once, either in the text calls or in PixelsToFontScale. A scale from the latter
    // passed to the former is reduced twice, to 0.64.
    return GLYNT_Platform::IsFeatureEnabled() ? fScale * 0.8f : fScale;
}

f32 ScreenWidth()
{
    return static_cast<f32>(Tevra_Render::GetScreenWidth());
}

f32 ScreenHeight()
{
    return static_cast<f32>(Tevra_Render::GetScreenHeight());
}
} // namespace

void GLYNT_Font_System::Initialise()
{
    // The load group is shared engine state, so it is remembered here and put back after the load;
    // otherwise later textures would join the font group.
    const s32 iGroup = Tevra_TextureManagement::GetLoadGroup();
    Tevra_TextureManagement::SetLoadGroup(FONT_LOAD_GROUP);
    // A second start (the game started again in one run) finds its fonts loaded already.
    bool bLoaded = true;
    for (const char* pcName : s_apcFontNames)
        bLoaded = bLoaded && Tevra_Font_System::IsFontLoaded(pcName);
    if (!bLoaded && !Tevra_Chunk_Loaders::LoadFile(FONT_FILE))
        TEVRA_ASSERT_FORMATTED(0, ("Unable to load the game fonts from \"%s\"", FONT_FILE));
    Tevra_TextureManagement::SetLoadGroup(iGroup);
    // Runs after a failed load too, so the table always reflects what the engine answers for each
    // name.
    for (s32 i = 0; i < GLYNT_NUM_FONTS; ++i)
        s_aiFontHandles[i] = Tevra_Font_System::GetFontHandle(s_apcFontNames[i]);
    // Must follow the loop above, because it selects through the handles just stored.
    SetFont(GLYNT_FONT_DEFAULT);
    s_fCharacterSpacing = 0.0f;
}

void GLYNT_Font_System::Shutdown()
{
    // With the handles back at -1, Initialise has to run again before a font can be selected
    // usefully.
    for (s32& riHandle : s_aiFontHandles)
        riHandle = -1;
    s_iCurrentFont = GLYNT_FONT_DEFAULT;
}

s32 GLYNT_Font_System::SetFont(s32 eFont)
{
    // An unknown index would read past the table: keep the font in use.
    if (!TEVRA_VERIFY(IsFont(eFont), "Invalid font"))
        return Tevra_Font_System::GetCurrentFontHandle();
    s_iCurrentFont = eFont;
    Tevra_Font_System::SelectFont(s_aiFontHandles[eFont]);
    return Tevra_Font_System::GetCurrentFontHandle();
}

s32 GLYNT_Font_System::GetFont(s32 eFont)
{
    if (!TEVRA_VERIFY(IsFont(eFont), "Invalid font"))
        return -1;
    return s_aiFontHandles[eFont];
}

s32 GLYNT_Font_System::GetCurrentFont()
{
    return s_iCurrentFont;
}

bool GLYNT_Font_System::RenderText(const char16_t* pwcText, const f32* pfRectangle, f32 fX, f32 fY,
                                   f32 fLineSpacing, f32 fScale, u32 uColour, u32 uFlags)
{
    return Tevra_Font_System::RenderText(pwcText, pfRectangle, fX, fY, fLineSpacing, PlatformScale(fScale), uColour,
                                         uFlags);
}

bool GLYNT_Font_System::PrintWideInRect(const f32* pfRectangle, f32 fX, f32 fY, f32 fLineSpacing, f32 fScale,
                                        u32 uColour, u32 uFlags, const char16_t* pwcText)
{
    // Adds the in-rectangle flag itself, so callers need not pass it. The text comes last here but
    // first in the engine's call.
    return Tevra_Font_System::RenderText(pwcText, pfRectangle, fX, fY, fLineSpacing, PlatformScale(fScale), uColour,
                                         uFlags | Tevra_Font_System::FLAG_IN_RECT);
}

u32 GLYNT_Font_System::GetColour(s32 iIndex, f32 fAlpha)
{
    const u32 uRGB = (iIndex >= 0 && iIndex < static_cast<s32>(NUM_COLOURS)) ? s_auColours[iIndex]
                                                                               : s_auColours[DEFAULT_COLOUR];
    // Clamped before the conversion, so the byte cannot overflow into other bits. A NaN alpha
    // becomes 0, since fmax returns the other operand. Half alpha gives 127.5, cut to 0x7F.
    const f32 fByte = std::fmin(std::fmax(fAlpha, 0.0f), 1.0f) * 255.0f;
    return (static_cast<u32>(fByte) << 24) | uRGB;
}

u32 GLYNT_Font_System::GetTextTypeColourIndex(s32 iType)
{
    return (iType >= 0 && iType < static_cast<s32>(NUM_TEXT_TYPES)) ? s_auTextTypeColours[iType]
                                                                     : OTHER_TEXT_TYPE_COLOUR;
}

u32 GLYNT_Font_System::GetTextTypeColour(s32 iType, f32 fAlpha)
{
    return GetColour(static_cast<s32>(GetTextTypeColourIndex(iType)), fAlpha);
}

u32 GLYNT_Font_System::ScaleAlpha(u32 uColour, f32 fFactor)
{
    // Works on the byte and rounds, unlike GetColour: 0xFF at a factor of 0.5 gives 127.5, which
    // becomes 0x80. The clamp lets a factor above 1 brighten only as far as 255.
    const f32 fAlpha = std::fmin(std::fmax(static_cast<f32>(uColour >> 24) * fFactor, 0.0f), 255.0f);
    return (static_cast<u32>(std::lround(fAlpha)) << 24) | (uColour & 0x00FFFFFFu);
}

void GLYNT_Font_System::SplitColour(u32 uColour, f32& rfA, f32& rfB, f32& rfC, f32& rfD)
{
    rfA = static_cast<f32>((uColour >> 24) & 0xFF) / 255.0f;
    rfB = static_cast<f32>((uColour >> 16) & 0xFF) / 255.0f;
    rfC = static_cast<f32>((uColour >> 8) & 0xFF) / 255.0f;
    rfD = static_cast<f32>(uColour & 0xFF) / 255.0f;
}

u32 GLYNT_Font_System::PackColour(f32 fA, f32 fB, f32 fC, f32 fD)
{
    const auto Byte = [](f32 f) {
        // The small addition lifts a product that float rounding left just below a whole number;
        // truncation would otherwise lose one step between SplitColour and here.
        return static_cast<u32>(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f + 0.00001f) & 0xFFu;
    };
    return (Byte(fA) << 24) | (Byte(fB) << 16) | (Byte(fC) << 8) | Byte(fD);
}

void GLYNT_Font_System::SetSafeArea(const Rect& rxRect)
{
    // Taken as given. PixelsToSafeY divides by the area's height, so the bottom must differ from
    // the top.
    s_xSafeArea = rxRect;
}

const GLYNT_Font_System::Rect& GLYNT_Font_System::GetSafeArea()
{
    return s_xSafeArea;
}

f32 GLYNT_Font_System::SafeWidthToPixels(f32 f)
{
    // A length, with no origin added. At a width of 1920 with the default area, 0.5 gives 912
    // pixels, while SafeXToPixels gives the position 960.
    return (s_xSafeArea.fRight - s_xSafeArea.fLeft) * ScreenWidth() * f;
}

f32 GLYNT_Font_System::SafeHeightToPixels(f32 f)
{
    return (s_xSafeArea.fBottom - s_xSafeArea.fTop) * ScreenHeight() * f;
}

f32 GLYNT_Font_System::SafeXToPixels(f32 f)
{
    return (s_xSafeArea.fLeft + (s_xSafeArea.fRight - s_xSafeArea.fLeft) * f) * ScreenWidth();
}

void GLYNT_Font_System::SafeRectToPixels(const Rect& rxIn, Rect& rxOut)
{
    const f32 fWidth = s_xSafeArea.fRight - s_xSafeArea.fLeft;
    const f32 fHeight = s_xSafeArea.fBottom - s_xSafeArea.fTop;
    // Copied first so that the input and output may be the same rectangle.
    const Rect xIn = rxIn;
    rxOut.fLeft = (s_xSafeArea.fLeft + fWidth * xIn.fLeft) * ScreenWidth();
    rxOut.fRight = (s_xSafeArea.fLeft + fWidth * xIn.fRight) * ScreenWidth();
    rxOut.fTop = (s_xSafeArea.fTop + fHeight * xIn.fTop) * ScreenHeight();
    rxOut.fBottom = (s_xSafeArea.fTop + fHeight * xIn.fBottom) * ScreenHeight();
}

const GLYNT_Font_System::Rect& GLYNT_Font_System::SafeRectToPixels(const Rect& rxIn)
{
    // The result lives in one shared buffer: a second call changes what an earlier reference
    // shows, so copy it before converting another rectangle.
    SafeRectToPixels(rxIn, s_xSafeRectPixels);
    return s_xSafeRectPixels;
}

f32 GLYNT_Font_System::SafeScaleToFontScale(f32 fScale)
{
    // Scale 1 means natural size on 768 lines with the whole screen safe. At 1080 lines with the
    // default area it becomes about 1.336. The platform factor is left to the text calls.
    return ScreenHeight() / TEXT_REFERENCE_LINES * (s_xSafeArea.fBottom - s_xSafeArea.fTop) * fScale;
}

f32 GLYNT_Font_System::PixelsToSafeY(f32 fY)
{
    // The inverse of the vertical mapping in SafeRectToPixels, without a clamp: at 1080 lines, 540
    // gives 0.5 and pixel 0 gives a small negative value.
    return (fY / ScreenHeight() - s_xSafeArea.fTop) / (s_xSafeArea.fBottom - s_xSafeArea.fTop);
}

f32 GLYNT_Font_System::PixelsToFontScale(f32 fHeight)
{
    // Ignores the safe area and already includes the platform factor.
    return PlatformScale(fHeight / TEXT_REFERENCE_LINES);
}

u32 GLYNT_Font_System::CheckTextFormat(u32 uFormat)
{
    TEVRA_ASSERT(!(uFormat & TEXTFORMAT_CAPITALISED), "TO DO : fix Capitalised font spacings. it's broken.");
    return uFormat & ~Tevra_Font_System::FLAG_SCREEN_FRACTIONS;
}

void GLYNT_Font_System::SetCharacterSpacing(f32 fSpacing)
{
    s_fCharacterSpacing = fSpacing;
}

f32 GLYNT_Font_System::GetCharacterSpacing()
{
    return s_fCharacterSpacing;
}
