#pragma once
// Bitmap fonts: at most two, each made of glyph pages (textures with a table of glyph rectangles), an optional
// kerning table, a pixel height and a scale; the current font serves every query. Characters are 16-bit (UTF-16
// code units); 8-bit texts are widened byte by byte. The game plugs in through Tevra_Project_Font_System: inline
// icons (special characters) with their own glyph, width and drawing, extra kerning, and the stand-in for a
// character the font lacks.
//
// The same class lays out and draws wide text (Tevra_Font_Text.cpp): line breaks at line feeds, word wrap at a
// width with hyphenation of long words, Japanese line-breaking rules for language 7, block and line alignment,
// justification, clipping to a rectangle, a drop shadow, and the place where the text ended.
//
// FONT (header 16 bytes; version 3 only): file name (100 bytes, NUL-terminated), f32 height, u32 page count, then
//   per page: texture name (100 bytes), u32 texture slot (replaced by the texture index), u32 reserved, u16 first
//   and u16 last character, u32 texture width and height, u32 glyph count, then the 16-byte glyphs: f32 u, f32 v,
//   f32 width, u16 character, u16 kerning index (0xFFFF none).
// FNTK (header 16 bytes; version 0): u32 count n, then n u16 values: the kerning table of the font read just
//   before it. At a glyph's kerning index: a count m, then m pairs (u16 second character, s16 amount).

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

struct Tevra_Glyph
{
    f32 m_fU;
    f32 m_fV;
    f32 m_fWidth;
    u16 m_uCharacter;
    u16 m_uKerningIndex;
};

struct Tevra_GlyphPage
{
    static constexpr u32 NAME_CHARS = 100;

    char m_szTextureName[NAME_CHARS] = {};
    s32 m_iTextureIndex = -1;
    Tevra_Glyph* m_pxGlyphs = nullptr;
    u16 m_uFirstCharacter = 0;
    u16 m_uLastCharacter = 0;
    u32 m_uTextureWidth = 0;
    u32 m_uTextureHeight = 0;
    u32 m_uNumGlyphs = 0;
};

class Tevra_Font
{
public:
    static constexpr u32 NAME_CHARS = 100;

    Tevra_Font() = default;
    ~Tevra_Font();
    Tevra_Font(const Tevra_Font&) = delete;
    Tevra_Font& operator=(const Tevra_Font&) = delete;

    // The glyph of a character (and its page), the game's special glyphs first; with flag 0x200 small letters
    // take the capitals' glyphs. A character the font lacks is reported (not a carriage return) and the game's
    // stand-in looked up instead.
    const Tevra_Glyph* GetGlyph(char16_t wcCharacter, u32 uFlags, const Tevra_GlyphPage** ppxPage = nullptr,
                                bool* pbSpecial = nullptr) const;

    f32 m_fHeight = 0.0f;
    Tevra_GlyphPage* m_pxGlyphPages = nullptr;
    u32 m_uNumGlyphPages = 0;
    char m_szFileName[NAME_CHARS] = {};
    f32 m_fScale = 1.0f;
    u16* m_pxKerningData = nullptr;
    u32 m_uNumKerningValues = 0;

private:
    const Tevra_Glyph* FindGlyph(char16_t wcCharacter, const Tevra_GlyphPage** ppxPage) const;
};

// The game's side of the fonts; every hook may be left empty.
struct Tevra_Project_Font_System
{
    // A special character's glyph (and page), or null.
    const Tevra_Glyph* (*pfnGetSpecialGlyph)(char16_t wcCharacter, u32 uFlags, const Tevra_GlyphPage** ppxPage) =
        nullptr;
    // A special character's width at the scale, 0 for an ordinary one.
    f32 (*pfnGetSpecialCharacterWidth)(char16_t wcCharacter, f32 fScale) = nullptr;
    f32 (*pfnGetExtraKerning)(char16_t wcFirst, char16_t wcSecond, f32 fScale) = nullptr;
    // The stand-in for a character the font lacks, 0 for none.
    char16_t (*pfnGetReplacementCharacter)(char16_t wcCharacter) = nullptr;
    // Draws a special character at (x, y) in pixels, clipped to the rectangle (left, top, right, bottom), through
    // the text's quad (Tevra_Font_System::GetTextQuad). The colour is the one the text call was given.
    void (*pfnDrawSpecialCharacter)(const f32* pfRectangle, f32 fX, f32 fY, f32 fScale, u32 uColour,
                                    char16_t wcCharacter) = nullptr;
};

class Tevra_Quad2D;

class Tevra_Font_System
{
public:
    static constexpr s32 TEVRA_MAX_FONTS = 2;
    static constexpr s32 FONT_VERSION = 3;
    static constexpr s32 KERNING_VERSION = 0;
    static constexpr char16_t TEVRA_FONT_SIZE_SPECIAL_CHAR = 0xE000;

    // Text flags.
    static constexpr u32 FLAG_SCREEN_FRACTIONS = 0x1;
    static constexpr u32 FLAG_CENTRE = 0x4;
    static constexpr u32 FLAG_RIGHT = 0x8;
    static constexpr u32 FLAG_VIEWPORT = 0x10;
    static constexpr u32 FLAG_BOTTOM = 0x20;
    static constexpr u32 FLAG_VCENTRE = 0x40;
    static constexpr u32 FLAG_WRAP = 0x80;
    static constexpr u32 FLAG_IN_RECT = 0x100;
    static constexpr u32 FLAG_CAPITALS = 0x200;
    static constexpr u32 FLAG_LAYOUT_ONLY = 0x400;
    static constexpr u32 FLAG_JUSTIFY = 0x800;
    static constexpr u32 FLAG_FORMAT = 0x1000;
    static constexpr u32 FLAG_SHADOW = 0x2000;
    static constexpr u32 FLAG_LIGHT_SHADOW = 0x4000;

    static void Initialise();
    static void Shutdown();
    static bool IsInitialised();
    static void SetProjectHooks(const Tevra_Project_Font_System* pxHooks);

    // Takes the font (owned from then on); false when both slots are taken.
    static bool AddFont(Tevra_Font* pxFont);
    static void UnloadFont(s32 iHandle);
    static s32 FindFontInternal(const char* pcName);
    static s32 GetFontHandle(const char* pcName);
    static bool IsFontLoaded(const char* pcName);
    static Tevra_Font* GetFont(s32 iHandle);
    static Tevra_Font* GetCurrentFont();
    static s32 GetCurrentFontHandle();
    static void SelectFont(s32 iHandle);
    static void SetFontScale(s32 iHandle, f32 fScale);
    // Attaches a kerning table (owned from then on) to the current font.
    static bool SetKerningData(u16* puTable, u32 uCount);

    static f32 GetCharacterWidth(char16_t wcCharacter, f32 fScale);
    static f32 GetScaledCharacterWidth(char16_t wcCharacter, f32 fScale);
    static f32 GetNarrowCharacterWidth(char cCharacter, f32 fScale);
    static f32 GetKerning(char16_t wcFirst, char16_t wcSecond, f32 fScale);
    static f32 GetFontHeight();
    static f32 GetSubstringWidth(const char16_t* pwcText, f32 fScale, u32 uCount);
    static f32 GetNarrowStringWidth(const char* pcText, f32 fScale, u32 uCount);
    static bool IsAlphanumeric(char16_t wcCharacter);

    // ---- Text (Tevra_Font_Text.cpp) ----
    // pfRectangle: left, top, right, bottom, or null for the whole screen. True when any glyph was drawn.
    static bool RenderText(const char16_t* pwcText, const f32* pfRectangle, f32 fX, f32 fY, f32 fLineSpacing,
                           f32 fScale, u32 uColour, u32 uFlags);
    static void RenderNarrowText(const char* pcText, const f32* pfRectangle, f32 fX, f32 fY, f32 fLineSpacing,
                                 f32 fScale, u32 uColour, u32 uFlags);
    template <class... Args>
    static void PrintWide(f32 fX, f32 fY, f32 fScale, u32 uColour, u32 uFlags, const char16_t* pwcFormat,
                          Args... xArgs);
    template <class... Args>
    static void PrintWideAt(f32 fX, f32 fY, u32 uColour, u32 uFlags, const char16_t* pwcFormat, Args... xArgs)
    {
        PrintWide(fX, fY, 1.0f, uColour, uFlags, pwcFormat, xArgs...);
    }
    template <class... Args>
    static void PrintWideInRect(const f32* pfRectangle, f32 fX, f32 fY, f32 fLineSpacing, f32 fScale, u32 uColour,
                                u32 uFlags, const char16_t* pwcFormat, Args... xArgs);
    template <class... Args>
    static void Print(f32 fX, f32 fY, f32 fScale, u32 uColour, u32 uFlags, const char* pcFormat, Args... xArgs);
    template <class... Args>
    static void PrintAt(f32 fX, f32 fY, u32 uColour, u32 uFlags, const char* pcFormat, Args... xArgs)
    {
        Print(fX, fY, 1.0f, uColour, uFlags, pcFormat, xArgs...);
    }
    template <class... Args>
    static void PrintInRect(const f32* pfRectangle, f32 fX, f32 fY, f32 fLineSpacing, f32 fScale, u32 uColour,
                            u32 uFlags, const char* pcFormat, Args... xArgs);

    static f32 GetTextHeight(const char16_t* pwcText, const f32* pfRectangle, f32 fLineSpacing, f32 fScale,
                             u32 uFlags);
    static f32 GetTextWidth(const char16_t* pwcText, const f32* pfRectangle, f32 fScale, u32 uFlags);
    // Where the next line starts, with the line's width, its word count and whether it ends in a hyphen.
    static const char16_t* GetNextLine(const char16_t* pwcText, f32 fWidth, f32 fScale, f32* pfLineWidth,
                                       s32* piWordCount, bool* pbHyphen);
    static const char16_t* FitStringToWidth(const char16_t* pwcText, f32 fWidth, f32 fScale, f32* pfLineWidth,
                                            s32* piWordCount);
    static s32 SetTextOption(s32 iBlendMode);
    static f32 GetTextEndX();
    static f32 GetTextEndY();
    static f32 GetTextMaxX();
    static Tevra_Quad2D& GetTextQuad();
    // The colour the glyphs that follow are drawn in, for the rest of the text call (a special character may
    // change it), and the colour the call was given.
    static void SetTextColour(u32 uColour);
    static u32 GetTextCallColour();

    static bool ProcessFont(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessFontKerning(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);

    static const Tevra_Project_Font_System& Hooks();

private:
    static constexpr u32 PRINT_CHARS = 256;
};

#include "Independent/Core/Tevra_String.h"

template <class... Args>
void Tevra_Font_System::PrintWide(f32 fX, f32 fY, f32 fScale, u32 uColour, u32 uFlags, const char16_t* pwcFormat,
                                  Args... xArgs)
{
    char16_t awcText[PRINT_CHARS];
    Tevra_String::PrintfWide(awcText, pwcFormat, PRINT_CHARS, true, xArgs...);
    RenderText(awcText, nullptr, fX, fY, 1.0f, fScale, uColour, uFlags | FLAG_FORMAT);
}

template <class... Args>
void Tevra_Font_System::PrintWideInRect(const f32* pfRectangle, f32 fX, f32 fY, f32 fLineSpacing, f32 fScale,
                                        u32 uColour, u32 uFlags, const char16_t* pwcFormat, Args... xArgs)
{
    char16_t awcText[PRINT_CHARS];
    Tevra_String::PrintfWide(awcText, pwcFormat, PRINT_CHARS, true, xArgs...);
    RenderText(awcText, pfRectangle, fX, fY, fLineSpacing, fScale, uColour, uFlags | FLAG_FORMAT | FLAG_IN_RECT);
}

template <class... Args>
void Tevra_Font_System::Print(f32 fX, f32 fY, f32 fScale, u32 uColour, u32 uFlags, const char* pcFormat,
                              Args... xArgs)
{
    char acText[PRINT_CHARS];
    Tevra_String::Printf(acText, pcFormat, PRINT_CHARS, true, xArgs...);
    RenderNarrowText(acText, nullptr, fX, fY, 1.0f, fScale, uColour, uFlags | FLAG_FORMAT);
}

template <class... Args>
void Tevra_Font_System::PrintInRect(const f32* pfRectangle, f32 fX, f32 fY, f32 fLineSpacing, f32 fScale,
                                    u32 uColour, u32 uFlags, const char* pcFormat, Args... xArgs)
{
    char acText[PRINT_CHARS];
    Tevra_String::Printf(acText, pcFormat, PRINT_CHARS, true, xArgs...);
    RenderNarrowText(acText, pfRectangle, fX, fY, fLineSpacing, fScale, uColour, uFlags | FLAG_FORMAT | FLAG_IN_RECT);
}
