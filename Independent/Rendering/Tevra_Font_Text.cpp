// Text layout and drawing of the font system: lines, wrapping, alignment, justification, clipping, shadows.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"

#include <cmath>

namespace
{
using FS = Tevra_Font_System;

// Takes the place of the wrap width when FLAG_WRAP is off: line widths stay far below it, so
// NextLine then ends a line only at a line feed or at the text's end.
constexpr f32 NO_WRAP_WIDTH = 1e30f;
// In pixels, and added after the glyph is cut, so a shadow can reach 1.5 pixels past the
// rectangle's right and bottom edges.
constexpr f32 SHADOW_OFFSET = 1.5f;
constexpr u32 LANGUAGE_JAPANESE = 7;
constexpr u32 MAX_SIZE_ESCAPE_CHARS = 9;

// Kept between calls until SetTextOption changes it; SetQuadAndRender copies it into the quad for
// each glyph.
s32 s_iTextBlendMode = 1;
// One quad serves all glyphs and shadows. Its rectangles, colours, texture and blend mode are
// overwritten at each draw, so values set through GetTextQuad last only for its other members.
Tevra_Quad2D s_xTextQuad = {};
// The three results hold pixels while RenderText runs and the caller's units once it finishes. A
// call that returns before the layout leaves the previous call's values here.
f32 s_fTextEndX = 0.0f;
f32 s_fTextEndY = 0.0f;
f32 s_fTextMaxX = 0.0f;
// RenderText sets both colours alike. SetTextColour then changes only this one, so glyphs drawn
// later in the same call take the new colour while s_uCallColour still holds the one passed in.
u32 s_uCurrentColour = 0;
u32 s_uCallColour = 0;
// DrawGlyph and DrawCharacter read the flags from here rather than from a parameter, so RenderText
// must store them before it draws.
u32 s_uCurrentFlags = 0;

// One laid-out line: its characters run from its start to End; the next line starts at Next.
struct Line
{
    // One past the line's last character. A line feed or space at which the line broke lies before
    // it, and RenderText tests pwcEnd[-1] to recognise a line feed.
    const char16_t* pwcEnd;
    const char16_t* pwcNext;
    // In pixels: leaves out the space or line feed at which the line broke, and includes the added
    // '-' when bHyphen is set.
    f32 fWidth;
    s32 iWords;
    // The '-' is not in the text, so whoever draws the line has to add it.
    bool bHyphen;
};

// Positions and lengths between the caller's units and pixels.
struct Units
{
    u32 uFlags;
    f32 fScreenWidth;
    f32 fScreenHeight;
    Tevra_Camera::Viewport xViewport;

    // Screen size and viewport are read once, so that all conversions of one text call agree with
    // each other.
    explicit Units(u32 uTextFlags)
        : uFlags(uTextFlags), fScreenWidth(static_cast<f32>(Tevra_Render::GetScreenWidth())),
          fScreenHeight(static_cast<f32>(Tevra_Render::GetScreenHeight())),
          xViewport(Tevra_Camera::GetCurrent().m_xViewport)
    {
    }
    // Fractions become pixels first, then the viewport shrinks and moves them. With a screen 1000
    // wide and a viewport of left 0.5 and width 0.5, a fraction of 0.5 becomes 500 and then 500 +
    // 0.5 * 500 = 750.
    f32 X(f32 f) const
    {
        if (uFlags & FS::FLAG_SCREEN_FRACTIONS)
            f *= fScreenWidth;
        if (uFlags & FS::FLAG_VIEWPORT)
            f = xViewport.fLeft * fScreenWidth + xViewport.fWidth * f;
        return f;
    }
    f32 Y(f32 f) const
    {
        if (uFlags & FS::FLAG_SCREEN_FRACTIONS)
            f *= fScreenHeight;
        if (uFlags & FS::FLAG_VIEWPORT)
            f = xViewport.fTop * fScreenHeight + xViewport.fHeight * f;
        return f;
    }
    // Undoes X in the opposite order: 750 in the same example gives (750 - 500) / 0.5 = 500, then
    // 500 / 1000 = 0.5. A zero viewport or screen size skips its step instead of dividing by zero.
    f32 BackX(f32 f) const
    {
        if ((uFlags & FS::FLAG_VIEWPORT) && xViewport.fWidth != 0.0f)
            f = (f - xViewport.fLeft * fScreenWidth) / xViewport.fWidth;
        if ((uFlags & FS::FLAG_SCREEN_FRACTIONS) && fScreenWidth != 0.0f)
            f /= fScreenWidth;
        return f;
    }
    f32 BackY(f32 f) const
    {
        if ((uFlags & FS::FLAG_VIEWPORT) && xViewport.fHeight != 0.0f)
            f = (f - xViewport.fTop * fScreenHeight) / xViewport.fHeight;
        if ((uFlags & FS::FLAG_SCREEN_FRACTIONS) && fScreenHeight != 0.0f)
            f /= fScreenHeight;
        return f;
    }
    // Lengths: the viewport's origin does not move them.
    f32 BackWidth(f32 f) const { return BackX(f) - BackX(0.0f); }
    // Subtracting the converted zero cancels the origin. On a screen 800 high with viewport top
    // and height 0.5, 200 pixels give -400 - (-800) = 400, or 0.5 as a fraction.
    f32 BackHeight(f32 f) const { return BackY(f) - BackY(0.0f); }
};

// The size escape at the start of a text: U+E000, up to 9 characters of a number, U+E000. It is read and passed
// over, so it scales the text without showing; a missing close is reported and the characters read so far
// form the number.
const char16_t* ReadSizeEscape(const char16_t* pwcText, f32& rfFactor)
{
    // Set before any test, so the factor stays 1 when there is no escape or its number is
    // unreadable, zero or negative.
    rfFactor = 1.0f;
    if (pwcText[0] != FS::TEVRA_FONT_SIZE_SPECIAL_CHAR)
        return pwcText;
    char acNumber[MAX_SIZE_ESCAPE_CHARS + 1] = {};
    u32 u = 0;
    const char16_t* pwc = pwcText + 1;
    // Stopping at the terminator keeps the read inside the text, and the zeroed buffer has one
    // char more than the limit, so the number is always terminated. Only the low byte of each
    // character is kept.
    for (; u < MAX_SIZE_ESCAPE_CHARS && pwc[u] != 0 && pwc[u] != FS::TEVRA_FONT_SIZE_SPECIAL_CHAR; ++u)
        acNumber[u] = static_cast<char>(pwc[u] & 0xFF);
    const bool bClosed = pwc[u] == FS::TEVRA_FONT_SIZE_SPECIAL_CHAR;
    // The text comes from files and other machines: an open escape is the text's fault.
    Tevra_InputRefusal::Verify(bClosed, "Expected TEVRA_FONT_SIZE_SPECIAL_CHAR");
    f32 fValue = 0.0f;
    if (Tevra_String::ConvertToFloat(acNumber, fValue) && fValue > 0.0f)
        rfFactor = fValue;
    // For an escape holding "1.5", u is 3 and the result is five characters past the start.
    // Without a close nothing more is skipped, so the pointer cannot pass the terminator.
    return pwc + u + (bClosed ? 1 : 0);
}

f32 CharacterWidth(char16_t wc, f32 fScale)
{
    return FS::GetCharacterWidth(wc, fScale);
}

bool IsJapaneseNoBreakBefore(char16_t wc)
{
    // Full stop, exclamation and question marks, the long vowel mark and closing brackets must
    // stay on the line of the character before them.
    return wc == 0x3002 || wc == u'!' || wc == u'?' || wc == 0x30FC || wc == 0x300D || wc == 0x300F || wc == u')';
}

bool IsJapaneseNoBreakAfter(char16_t wc)
{
    // An opening bracket must not be left at the end of a line, away from what it encloses.
    return wc == 0x300C || wc == 0x300E || wc == u'(';
}

// ---------------------------------------------------------------------------------------------------------------
// NextLine
//   Breaks at line feeds, after spaces, after hyphens, and in the middle of a long word where the part and a '-'
//   still fit (a hyphenated break). Japanese text breaks between characters where its rules allow. Spaces at the
//   start of the next line are passed over. A line always takes at least one character, so a text always ends.
// ---------------------------------------------------------------------------------------------------------------
Line NextLine(const char16_t* pwcText, f32 fWidth, f32 fScale)
{
    enum eKind
    {
        // The initial state, and the only one in which a long word may be cut. Once a space or
        // hyphen has offered a break, later characters no longer replace it with a cut inside a
        // word.
        KIND_MID,
        KIND_SPACE,
        KIND_HYPHEN,
    };
    const bool bJapanese = Tevra_LocalisedText::GetLanguage() == LANGUAGE_JAPANESE;
    const f32 fHyphenWidth = CharacterWidth(u'-', fScale);
    f32 fW = 0.0f;
    f32 fKern = 0.0f;
    // The latest place where the line may end. The loop runs on until a character does not fit,
    // then the line falls back to this place and to the width stored with it.
    const char16_t* pwcBreak = nullptr;
    f32 fBreakWidth = 0.0f;
    eKind eKindOfBreak = KIND_MID;
    s32 iWords = 0;
    bool bInWord = false;
    const char16_t* pwc = pwcText;
    auto SkipSpaces = [](const char16_t* pwcAt) {
        while (*pwcAt == u' ')
            ++pwcAt;
        return pwcAt;
    };
    for (; *pwc; ++pwc)
    {
        const char16_t wc = pwc[0];
        const char16_t wcNext = pwc[1];
        // Tested before the width, so a line feed ends even a full line and never counts towards
        // its width.
        if (wc == u'\n')
            return Line{pwc + 1, SkipSpaces(pwc + 1), fW, iWords + (bInWord ? 1 : 0), false};
        const f32 fCharacterWidth = CharacterWidth(wc, fScale);
        // A character that fits exactly stays on the line. The kerning owed from the previous
        // character is part of the test.
        if (fW + fKern + fCharacterWidth > fWidth)
            break;
        if (bJapanese)
        {
            // Letters and digits next to each other stay together, so a Latin word or a number
            // inside Japanese text is not split.
            const bool bMayBreak = !IsJapaneseNoBreakBefore(wcNext) && !IsJapaneseNoBreakAfter(wc) &&
                                   !(FS::IsAlphanumeric(wc) && FS::IsAlphanumeric(wcNext));
            if (bMayBreak)
            {
                pwcBreak = pwc + 1;
                fBreakWidth = fW + fKern + fCharacterWidth;
                // Counts the piece before this character; the character itself is counted at the
                // next break or at the line's end. Three characters that may each break thus count
                // as three words.
                iWords += bInWord ? 1 : 0;
                bInWord = false;
            }
        }
        else if (wc == u' ')
        {
            iWords += bInWord ? 1 : 0;
            bInWord = false;
            // The break lies after the space but the width stops before it, so this space does not
            // shift centred or right-aligned lines.
            pwcBreak = pwc + 1;
            fBreakWidth = fW;
            eKindOfBreak = KIND_SPACE;
        }
        else if (wc == u'-')
        {
            // The hyphen stays on this line, so its width and kerning are included, unlike a
            // space's.
            pwcBreak = pwc + 1;
            fBreakWidth = fW + fKern + fCharacterWidth;
            eKindOfBreak = KIND_HYPHEN;
        }
        else if (eKindOfBreak == KIND_MID && fW != 0.0f && fW + fKern + fHyphenWidth <= fWidth)
        {
            // The cut lies before this character. With characters 10 wide, a '-' 5 wide, no
            // kerning and a limit of 30, "abcdef" is cut before the c at width 20, and the added
            // '-' makes it 25.
            pwcBreak = pwc;
            fBreakWidth = fW;
        }
        if (wc != u' ')
            bInWord = true;
        // Kerning towards the next character is held back until that character is placed, so the
        // last character of a line adds none.
        fW += fKern + fCharacterWidth;
        fKern = FS::GetKerning(wc, wcNext, fScale);
    }
    // The rest of the text fits. For an empty text this returns the pointer it was given, so
    // callers that loop test for the terminator first.
    if (!*pwc)
        return Line{pwc, pwc, fW, iWords + (bInWord ? 1 : 0), false};
    if (!pwcBreak)
    {
        // Nothing fits but the line's characters so far: they form the line, or the first character alone.
        Tevra_InputRefusal::Verify(pwc <= pwcText + 1, "wszCurPos <= wszString + 1");
        // Even the first character is too wide: it is taken alone and may exceed the limit,
        // because a line of no characters would make the callers loop forever.
        if (pwc == pwcText)
            return Line{pwc + 1, SkipSpaces(pwc + 1), CharacterWidth(*pwc, fScale), 1, false};
        return Line{pwc, SkipSpaces(pwc), fW, iWords + (bInWord ? 1 : 0), false};
    }
    TEVRA_ASSERT(pwcBreak > pwcText, "wszCurPos > wszString");
    // After a space break the word under way moves to the next line and is not counted; after any
    // other break its first part stays here and is.
    Line xLine{pwcBreak, SkipSpaces(pwcBreak), fBreakWidth, iWords + (eKindOfBreak == KIND_SPACE ? 0 : (bInWord ? 1 : 0)),
               false};
    if (eKindOfBreak == KIND_MID && !bJapanese)
    {
        xLine.bHyphen = true;
        xLine.fWidth += FS::GetKerning(pwcBreak[-1], u'-', fScale) + fHyphenWidth;
    }
    return xLine;
}

f32 LineHeight(const Tevra_Font& rxFont, f32 fGlyphScale)
{
    // DrawGlyph computes a cell's height from the same factors; a change here must be made there
    // too, or lines and glyphs no longer match.
    return rxFont.m_fHeight * Tevra_Platform::GetFontScale() * fGlyphScale;
}

f32 MeasureTextHeight(const char16_t* pwcText, f32 fRectangleWidth, f32 fLineSpacing, f32 fGlyphScale, u32 uFlags)
{
    const Tevra_Font* pxFont = FS::GetCurrentFont();
    const f32 fLineHeight = LineHeight(*pxFont, fGlyphScale);
    u32 uExtraLines = 0;
    if (uFlags & FS::FLAG_WRAP)
    {
        for (const char16_t* pwc = pwcText; *pwc;)
        {
            pwc = NextLine(pwc, fRectangleWidth, fGlyphScale).pwcNext;
            // Counts only lines that hold something after the first, so a line feed at the very
            // end adds none here, whereas the unwrapped branch counts each line feed.
            uExtraLines += *pwc ? 1 : 0;
        }
    }
    else
        for (const char16_t* pwc = pwcText; *pwc; ++pwc)
            uExtraLines += *pwc == u'\n' ? 1 : 0;
    // The last line takes its full height, not its spacing: three lines of height 20 at spacing
    // 1.5 give 20 + 20 * 1.5 * 2 = 80. An empty text still measures one line.
    return fLineHeight + fLineHeight * fLineSpacing * static_cast<f32>(uExtraLines);
}

f32 MaxLineWidth(const char16_t* pwcText, f32 fWidth, f32 fGlyphScale)
{
    f32 fWidest = 0.0f;
    for (const char16_t* pwc = pwcText; *pwc;)
    {
        // RenderText breaks its lines with the same function, so for equal width and scale the
        // measured lines are the drawn ones.
        const Line xLine = NextLine(pwc, fWidth, fGlyphScale);
        fWidest = xLine.fWidth > fWidest ? xLine.fWidth : fWidest;
        pwc = xLine.pwcNext;
    }
    return fWidest;
}

// The rectangle in pixels: the one given, or the screen. False (reported when negative) for no area.
bool PixelRectangle(const Units& rxUnits, const f32* pfRectangle, f32 afPixels[4])
{
    if (pfRectangle)
    {
        afPixels[0] = rxUnits.X(pfRectangle[0]);
        afPixels[1] = rxUnits.Y(pfRectangle[1]);
        afPixels[2] = rxUnits.X(pfRectangle[2]);
        afPixels[3] = rxUnits.Y(pfRectangle[3]);
    }
    else
    {
        // Without a rectangle the whole screen is used, even when FLAG_VIEWPORT is set.
        afPixels[0] = 0.0f;
        afPixels[1] = 0.0f;
        afPixels[2] = rxUnits.fScreenWidth;
        afPixels[3] = rxUnits.fScreenHeight;
    }
    const f32 fWidth = afPixels[2] - afPixels[0];
    const f32 fHeight = afPixels[3] - afPixels[1];
    TEVRA_ASSERT(fWidth >= 0.0f && fHeight >= 0.0f, "Invalid Rectangle");
    return fWidth > 0.0f && fHeight > 0.0f;
}

// Takes edges, while the quad wants a corner and a size. Every value is set anew because the quad
// still holds the previous glyph's.
void SetQuadAndRender(f32 fLeft, f32 fTop, f32 fRight, f32 fBottom, f32 fU0, f32 fV0, f32 fU1, f32 fV1, s32 iTexture,
                      u32 uColour)
{
    Tevra_Quad2D& rxQuad = s_xTextQuad;
    rxQuad.SetRectangle(fLeft, fTop, fRight - fLeft, fBottom - fTop);
    rxQuad.SetTextureRectangle(fU0, fV0, fU1 - fU0, fV1 - fV0);
    rxQuad.SetColours(uColour, uColour, uColour, uColour);
    rxQuad.m_iTexture = iTexture;
    rxQuad.m_iBlend = s_iTextBlendMode;
    rxQuad.Render(true);
}

// One glyph cell at (x, y), cut to the rectangle with its texture coordinates cut in proportion.
bool DrawGlyph(const f32 afRectangle[4], f32 fX, f32 fY, f32 fScale, const Tevra_Glyph& rxGlyph,
               const Tevra_GlyphPage& rxPage)
{
    const Tevra_Font* pxFont = FS::GetCurrentFont();
    f32 fRight = fX + rxGlyph.m_fWidth * fScale;
    f32 fBottom = fY + pxFont->m_fHeight * Tevra_Platform::GetFontScale() * fScale;
    f32 fU0 = rxGlyph.m_fU;
    // The texture span comes from the unscaled glyph width, since scaling changes only the size on
    // screen.
    f32 fU1 = fU0 + rxGlyph.m_fWidth / static_cast<f32>(rxPage.m_uTextureWidth);
    f32 fV0 = rxGlyph.m_fV;
    f32 fV1 = fV0 + pxFont->m_fHeight / static_cast<f32>(rxPage.m_uTextureHeight);
    // A cell that only touches an edge is dropped. Whatever passes has a positive extent across
    // each edge that cuts it, so the divisions below cannot be by zero.
    if (fX >= afRectangle[2] || fY >= afRectangle[3] || fRight <= afRectangle[0] || fBottom <= afRectangle[1])
        return false;
    if (fX < afRectangle[0])
    {
        // For a cell from 90 to 110 with U from 0.2 to 0.4 and a left edge at 95, U starts at 0.2
        // + 5 / 20 * 0.2 = 0.25.
        fU0 += (afRectangle[0] - fX) / (fRight - fX) * (fU1 - fU0);
        fX = afRectangle[0];
    }
    if (fRight > afRectangle[2])
    {
        // Works on the part left by the cut above. With a right edge at 105, U ends at 0.25 + 10 /
        // 15 * 0.15 = 0.35. The old right side is needed here, so it is moved afterwards.
        fU1 = fU0 + (afRectangle[2] - fX) / (fRight - fX) * (fU1 - fU0);
        fRight = afRectangle[2];
    }
    if (fY < afRectangle[1])
    {
        fV0 += (afRectangle[1] - fY) / (fBottom - fY) * (fV1 - fV0);
        fY = afRectangle[1];
    }
    if (fBottom > afRectangle[3])
    {
        fV1 = fV0 + (afRectangle[3] - fY) / (fBottom - fY) * (fV1 - fV0);
        fBottom = afRectangle[3];
    }
    if (s_uCurrentFlags & (FS::FLAG_SHADOW | FS::FLAG_LIGHT_SHADOW))
    {
        // The light shadow wins when both flags are set.
        const f32 fShare = (s_uCurrentFlags & FS::FLAG_LIGHT_SHADOW) ? 64.0f : 160.0f;
        // The shadow fades with the text: alpha 255 gives 160, or 64 when light, and alpha 128
        // gives 80. The other colour bytes stay zero. It is drawn first so that the glyph lies
        // over it.
        const u32 uAlpha = static_cast<u32>(std::lround(static_cast<f32>(s_uCurrentColour >> 24) / 255.0f * fShare));
        SetQuadAndRender(fX + SHADOW_OFFSET, fY + SHADOW_OFFSET, fRight + SHADOW_OFFSET, fBottom + SHADOW_OFFSET, fU0,
                         fV0, fU1, fV1, rxPage.m_iTextureIndex, uAlpha << 24);
    }
    SetQuadAndRender(fX, fY, fRight, fBottom, fU0, fV0, fU1, fV1, rxPage.m_iTextureIndex, s_uCurrentColour);
    return true;
}

// Draws one character at the pen (unless laying out only); true when something was drawn.
bool DrawCharacter(const f32 afRectangle[4], f32 fPenX, f32 fY, f32 fSizeScale, f32 fGlyphScale, char16_t wc,
                   const Tevra_Glyph& rxGlyph, const Tevra_GlyphPage* pxPage, bool bSpecial)
{
    // RenderText still moves the pen, so the end positions come out as usual although nothing
    // counts as drawn.
    if (s_uCurrentFlags & FS::FLAG_LAYOUT_ONLY)
        return false;
    if (bSpecial)
    {
        // The hook gets the size without the font's own scale, and the call's colour rather than
        // the current one. The character counts as drawn even when no hook is set.
        if (FS::Hooks().pfnDrawSpecialCharacter)
            FS::Hooks().pfnDrawSpecialCharacter(afRectangle, fPenX, fY, fSizeScale, s_uCallColour, wc);
        return true;
    }
    return pxPage && DrawGlyph(afRectangle, fPenX, fY, fGlyphScale, rxGlyph, *pxPage);
}
} // namespace

const char16_t* Tevra_Font_System::GetNextLine(const char16_t* pwcText, f32 fWidth, f32 fScale, f32* pfLineWidth,
                                               s32* piWordCount, bool* pbHyphen)
{
    // The outputs are left untouched and the pointer does not advance, so a caller's loop must not
    // rely on progress here.
    if (!pwcText || !GetCurrentFont())
        return pwcText;
    const Line xLine = NextLine(pwcText, fWidth, fScale);
    if (pfLineWidth)
        *pfLineWidth = xLine.fWidth;
    if (piWordCount)
        *piWordCount = xLine.iWords;
    if (pbHyphen)
        *pbHyphen = xLine.bHyphen;
    return xLine.pwcNext;
}

const char16_t* Tevra_Font_System::FitStringToWidth(const char16_t* pwcText, f32 fWidth, f32 fScale,
                                                    f32* pfLineWidth, s32* piWordCount)
{
    const Tevra_Font* pxFont = GetCurrentFont();
    // GetNextLine expects the complete glyph scale, so the font's own scale is multiplied in here.
    return GetNextLine(pwcText, fWidth, fScale * (pxFont ? pxFont->m_fScale : 1.0f), pfLineWidth, piWordCount,
                       nullptr);
}

s32 Tevra_Font_System::SetTextOption(s32 iBlendMode)
{
    // The old mode is returned so that the caller can restore it.
    const s32 iPrevious = s_iTextBlendMode;
    s_iTextBlendMode = iBlendMode;
    return iPrevious;
}

f32 Tevra_Font_System::GetTextEndX()
{
    return s_fTextEndX;
}

f32 Tevra_Font_System::GetTextEndY()
{
    return s_fTextEndY;
}

f32 Tevra_Font_System::GetTextMaxX()
{
    return s_fTextMaxX;
}

Tevra_Quad2D& Tevra_Font_System::GetTextQuad()
{
    return s_xTextQuad;
}

void Tevra_Font_System::SetTextColour(u32 uColour)
{
    // Holds until the next RenderText, which overwrites it with its own colour.
    s_uCurrentColour = uColour;
}

u32 Tevra_Font_System::GetTextCallColour()
{
    return s_uCallColour;
}

f32 Tevra_Font_System::GetTextHeight(const char16_t* pwcText, const f32* pfRectangle, f32 fLineSpacing, f32 fScale,
                                     u32 uFlags)
{
    const Tevra_Font* pxFont = GetCurrentFont();
    if (!pwcText || !pxFont || !IsInitialised())
        return 0.0f;
    f32 fFactor = 1.0f;
    pwcText = ReadSizeEscape(pwcText, fFactor);
    const Units xUnits(uFlags);
    f32 afRectangle[4];
    if (!PixelRectangle(xUnits, pfRectangle, afRectangle))
        return 0.0f;
    const f32 fGlyphScale = fFactor * fScale * pxFont->m_fScale;
    // The measured height is a length, so it is converted without the viewport's origin.
    return xUnits.BackHeight(MeasureTextHeight(pwcText, afRectangle[2] - afRectangle[0], fLineSpacing, fGlyphScale, uFlags));
}

f32 Tevra_Font_System::GetTextWidth(const char16_t* pwcText, const f32* pfRectangle, f32 fScale, u32 uFlags)
{
    const Tevra_Font* pxFont = GetCurrentFont();
    if (!pwcText || !pxFont || !IsInitialised())
        return 0.0f;
    f32 fFactor = 1.0f;
    pwcText = ReadSizeEscape(pwcText, fFactor);
    const Units xUnits(uFlags);
    f32 afRectangle[4];
    if (!PixelRectangle(xUnits, pfRectangle, afRectangle))
    {
        TEVRA_FAIL("Invalid clip-rectangle");
        return 0.0f;
    }
    const f32 fGlyphScale = fFactor * fScale * pxFont->m_fScale;
    // Without wrapping the rectangle's width does not limit the lines, yet the rectangle must
    // still have an area to get this far.
    const f32 fWidth = (uFlags & FLAG_WRAP) ? afRectangle[2] - afRectangle[0] : NO_WRAP_WIDTH;
    return xUnits.BackWidth(MaxLineWidth(pwcText, fWidth, fGlyphScale));
}

void Tevra_Font_System::RenderNarrowText(const char* pcText, const f32* pfRectangle, f32 fX, f32 fY,
                                         f32 fLineSpacing, f32 fScale, u32 uColour, u32 uFlags)
{
    if (!pcText)
        return;
    char16_t awcText[PRINT_CHARS];
    u32 u = 0;
    // One place is kept for the terminator, so longer text is cut. The cast through u8 keeps bytes
    // above 0x7F from being sign-extended: 0xE9 becomes U+00E9, not U+FFE9.
    for (; u + 1 < PRINT_CHARS && pcText[u]; ++u)
        awcText[u] = static_cast<char16_t>(static_cast<u8>(pcText[u]));
    awcText[u] = 0;
    RenderText(awcText, pfRectangle, fX, fY, fLineSpacing, fScale, uColour, uFlags);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Font_System::RenderText
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Font_System::RenderText(const char16_t* pwcText, const f32* pfRectangle, f32 fX, f32 fY, f32 fLineSpacing,
                                   f32 fScale, u32 uColour, u32 uFlags)
{
    // The shared state is set before the checks, so it changes even when the call returns false
    // without drawing.
    s_uCurrentColour = uColour;
    s_uCallColour = uColour;
    s_uCurrentFlags = uFlags;
    const Tevra_Font* pxFont = GetCurrentFont();
    if (!pwcText || !pxFont || !IsInitialised())
        return false;
    f32 fSizeFactor = 1.0f;
    pwcText = ReadSizeEscape(pwcText, fSizeFactor);
    const f32 fGlyphScale = fSizeFactor * fScale * pxFont->m_fScale;
    const f32 fLineHeight = LineHeight(*pxFont, fGlyphScale);
    const f32 fLineAdvance = fLineHeight * fLineSpacing;
    const Units xUnits(uFlags);
    f32 afRectangle[4];
    if (!PixelRectangle(xUnits, pfRectangle, afRectangle))
        return false;
    const f32 fRectangleWidth = afRectangle[2] - afRectangle[0];
    const f32 fRectangleHeight = afRectangle[3] - afRectangle[1];
    const f32 fWrapWidth = (uFlags & FLAG_WRAP) ? fRectangleWidth : NO_WRAP_WIDTH;

    // The whole height is needed before the first line is placed, because vertical centring and
    // bottom alignment move the start.
    const f32 fTextHeight = MeasureTextHeight(pwcText, fRectangleWidth, fLineSpacing, fGlyphScale, uFlags);
    f32 fCurX = xUnits.X(fX);
    f32 fCurY = xUnits.Y(fY);
    if (uFlags & FLAG_IN_RECT)
    {
        // x and y are offsets inside the rectangle; with wrapping the lines start at its left edge.
        fCurX = afRectangle[0] + ((uFlags & FLAG_WRAP) ? 0.0f : xUnits.X(fX) - xUnits.X(0.0f));
        // The rectangle's corner already contains the viewport's origin; subtracting the converted
        // zero keeps it from being added twice.
        fCurY = afRectangle[1] + xUnits.Y(fY) - xUnits.Y(0.0f);
    }
    s_fTextMaxX = fCurX;
    s_fTextEndY = fCurY;
    // Without FLAG_IN_RECT, y is the text's middle: y 100 and height 40 start the text at 80.
    if (uFlags & FLAG_VCENTRE)
        fCurY += (uFlags & FLAG_IN_RECT) ? (fRectangleHeight - fTextHeight) * 0.5f : -fTextHeight * 0.5f;
    if (uFlags & FLAG_BOTTOM)
    {
        fCurY += (uFlags & FLAG_IN_RECT) ? fRectangleHeight - fTextHeight : -fTextHeight;
        // For bottom-aligned text the reported end is the top of the block, where text stacked
        // above it would finish; the end of the function leaves it as it is.
        s_fTextEndY = fCurY;
    }

    bool bDrawn = false;
    f32 fPenX = fCurX;
    for (const char16_t* pwcLine = pwcText; *pwcLine;)
    {
        const Line xLine = NextLine(pwcLine, fWrapWidth, fGlyphScale);
        fPenX = fCurX;
        if (uFlags & FLAG_CENTRE)
            fPenX += (uFlags & FLAG_IN_RECT) ? (fRectangleWidth - xLine.fWidth) * 0.5f : -xLine.fWidth * 0.5f;
        if (uFlags & FLAG_RIGHT)
            fPenX += (uFlags & FLAG_IN_RECT) ? fRectangleWidth - xLine.fWidth : -xLine.fWidth;
        const bool bEndsWithLineFeed = xLine.pwcEnd > pwcLine && xLine.pwcEnd[-1] == u'\n';
        f32 fExtra = 0.0f;
        // The last line, a line ended by a line feed and a single word keep their natural width.
        // Without FLAG_WRAP every line is one of the first two, so justification then has no
        // effect.
        if ((uFlags & FLAG_JUSTIFY) && xLine.iWords > 1 && *xLine.pwcNext && !bEndsWithLineFeed)
            fExtra = fRectangleWidth - xLine.fWidth;
        s32 iWordsRemaining = xLine.iWords;

        // Lines wholly above or below the rectangle are not walked, but their measured width still
        // moves the pen, so they count in the reported end and maximum.
        if (fCurY <= afRectangle[3] && fCurY + fLineHeight >= afRectangle[1])
        {
            f32 fKern = 0.0f;
            // The gaps are counted as the line was measured: a run of spaces after a word is one gap, spaces
            // before the line's first word are none, and a character without a glyph still belongs to its word
            // (the text may hold any character, so the count must not depend on what the font has).
            bool bInSpaces = true;
            char16_t wcLast = 0;
            const char16_t* pwc = pwcLine;
            for (; pwc < xLine.pwcEnd && fPenX <= afRectangle[2]; ++pwc)
            {
                const char16_t wc = *pwc;
                if (wc == u'\n')
                    continue;
                const Tevra_GlyphPage* pxPage = nullptr;
                bool bSpecial = false;
                const Tevra_Glyph* pxGlyph = pxFont->GetGlyph(wc, uFlags, &pxPage, &bSpecial);
                if (wc == u' ' && !bInSpaces && fExtra != 0.0f)
                {
                    TEVRA_ASSERT(iWordsRemaining > 0, "iNumWordsRemaining");
                    // Lowered first, so it now equals the number of gaps still to fill, this one
                    // included.
                    --iWordsRemaining;
                    f32 fGap = 0.0f;
                    if (iWordsRemaining > 1)
                    {
                        // Sharing out what is left keeps gaps whole without losing pixels: 10 over
                        // four words gives 3, then round(7 / 2) = 4, then the last 3.
                        fGap = std::round(fExtra / static_cast<f32>(iWordsRemaining));
                        TEVRA_ASSERT(fGap <= fExtra, "fAdditionalSpacing <= fWordSpacingRemaining");
                    }
                    else
                        fGap = std::trunc(fExtra);
                    // The last gap leaves at most a fraction of a pixel. A space ending the line
                    // may come here once more, with the count going from 1 to 0, and then adds
                    // nothing.
                    fPenX += fGap;
                    fExtra -= fGap;
                }
                bInSpaces = wc == u' ';
                if (!pxGlyph)
                    continue;
                // Added only once another glyph follows, as in NextLine, so kerning towards the
                // next line's first character is never applied.
                fPenX += fKern;
                bDrawn |= DrawCharacter(afRectangle, fPenX, fCurY, fSizeFactor * fScale, fGlyphScale, wc, *pxGlyph,
                                        pxPage, bSpecial);
                fPenX += GetCharacterWidth(wc, fGlyphScale);
                fKern = GetKerning(wc, pwc[1], fGlyphScale);
                wcLast = wc;
            }
            if (xLine.bHyphen)
            {
                // The kerning left from the loop points at the next text character, not at the
                // '-', so the pair is looked up anew, as NextLine did for the width.
                fPenX += GetKerning(wcLast, u'-', fGlyphScale);
                const Tevra_GlyphPage* pxPage = nullptr;
                bool bSpecial = false;
                if (const Tevra_Glyph* pxHyphen = pxFont->GetGlyph(u'-', uFlags, &pxPage, &bSpecial))
                {
                    bDrawn |= DrawCharacter(afRectangle, fPenX, fCurY, fSizeFactor * fScale, fGlyphScale, u'-',
                                            *pxHyphen, pxPage, bSpecial);
                    fPenX += GetCharacterWidth(u'-', fGlyphScale);
                }
            }
            // A line cut at the rectangle's right edge keeps the gaps it did not reach.
            if ((uFlags & FLAG_JUSTIFY) && pwc >= xLine.pwcEnd)
            {
                // The gaps must have used up the extra width, apart from the fraction cut off at
                // the last one.
                TEVRA_ASSERT(fExtra < 1.0f, "fWordSpacingRemaining < 1.0f");
                TEVRA_ASSERT(fExtra == 0.0f || iWordsRemaining <= 1, "iNumWordsRemaining <= 1");
            }
        }
        else
            fPenX += xLine.fWidth;
        s_fTextEndX = fPenX;
        s_fTextMaxX = fPenX > s_fTextMaxX ? fPenX : s_fTextMaxX;
        fCurY += fLineAdvance;
        pwcLine = xLine.pwcNext;
    }
    // Otherwise the end is one line advance below the last line's top, where following text can
    // start.
    if (!(uFlags & FLAG_BOTTOM))
        s_fTextEndY = fCurY;
    // Converted only now, because the maximum above is compared in pixels.
    s_fTextEndX = xUnits.BackX(s_fTextEndX);
    s_fTextEndY = xUnits.BackY(s_fTextEndY);
    s_fTextMaxX = xUnits.BackX(s_fTextMaxX);
    return bDrawn;
}
