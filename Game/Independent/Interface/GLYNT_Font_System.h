#pragma once
// The game's fonts and text colours: five game fonts over the engine's fonts, the title-safe area and its
// conversions to pixels, the 21-entry colour table and the colours of the text types.

#include "Independent/Core/Tevra_Types.h"

enum eGLYNT_Font : s32
{
    GLYNT_FONT_DEFAULT = 0,
    GLYNT_FONT_SMALL = 4,
    GLYNT_NUM_FONTS = 5,
};

class GLYNT_Font_System
{
public:
    static constexpr u32 NUM_COLOURS = 21;
    static constexpr u32 DEFAULT_COLOUR = 3;
    static constexpr u32 NUM_TEXT_TYPES = 6;
    static constexpr u32 OTHER_TEXT_TYPE_COLOUR = 4;
    static constexpr u32 TEXTFORMAT_CAPITALISED = 0x200;

    struct Rect
    {
        f32 fLeft;
        f32 fTop;
        f32 fRight;
        f32 fBottom;
    };

    // Loads the font file into texture load group 1, finds the engine font of each game font, selects font 0 and
    // clears the extra character spacing.
    static void Initialise();
    // Forgets the engine fonts (the engine frees the fonts themselves).
    static void Shutdown();

    // Selects a game font and answers the engine handle now current. An index outside 0..4 is reported and the
    // current font kept.
    static s32 SetFont(s32 eFont);
    // The engine handle of a game font, -1 for an index outside 0..4 (reported) or a font not loaded.
    static s32 GetFont(s32 eFont);
    static s32 GetCurrentFont();

    // The engine's text calls with the same arguments.
    static bool RenderText(const char16_t* pwcText, const f32* pfRectangle, f32 fX, f32 fY, f32 fLineSpacing,
                           f32 fScale, u32 uColour, u32 uFlags);
    static bool PrintWideInRect(const f32* pfRectangle, f32 fX, f32 fY, f32 fLineSpacing, f32 fScale, u32 uColour,
                                u32 uFlags, const char16_t* pwcText);

    // Colours: the table's RGB with alpha x 255 (truncated); a bad index takes colour 3.
    static u32 GetColour(s32 iIndex, f32 fAlpha);
    static u32 GetTextTypeColour(s32 iType, f32 fAlpha);
    static u32 GetTextTypeColourIndex(s32 iType);
    // The alpha byte times the factor, rounded; RGB unchanged.
    static u32 ScaleAlpha(u32 uColour, f32 fFactor);
    // Four fractions from the highest byte down, and back (each x 255 + 0.00001, truncated).
    static void SplitColour(u32 uColour, f32& rfA, f32& rfB, f32& rfC, f32& rfD);
    static u32 PackColour(f32 fA, f32 fB, f32 fC, f32 fD);

    // The title-safe area as fractions of the screen, and conversions from fractions of it to pixels.
    static void SetSafeArea(const Rect& rxRect);
    static const Rect& GetSafeArea();
    static f32 SafeWidthToPixels(f32 f);
    static f32 SafeHeightToPixels(f32 f);
    static f32 SafeXToPixels(f32 f);
    static void SafeRectToPixels(const Rect& rxIn, Rect& rxOut);
    static const Rect& SafeRectToPixels(const Rect& rxIn);
    static f32 SafeScaleToFontScale(f32 fScale);
    static f32 PixelsToSafeY(f32 fY);
    static f32 PixelsToFontScale(f32 fHeight);

    // The format with bit 0 (screen fractions) cleared. Capitalised text is reported (its spacing is wrong) and
    // keeps the flag.
    static u32 CheckTextFormat(u32 uFormat);

    static void SetCharacterSpacing(f32 fSpacing);
    static f32 GetCharacterSpacing();
};
