/*
 * Holds the loaded bitmap fonts in a small table of slots, whose indices serve as handles, and
 * answers glyph, width and kerning queries for the current one. A FONT chunk is read into a new
 * font, which AddFont puts in a free slot and makes current; a FNTK chunk then hangs its table on
 * the current font, so it has to follow its font. Width queries ask the game's hooks first and
 * then look through the font's pages by way of GetGlyph. The slots, the current index and the
 * hooks are shared, unguarded state, so calls from several threads need outside ordering.
 */
#include "Independent/Rendering/Tevra_Font_System.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cstring>

namespace
{
constexpr u32 FONT_CHUNK = Tevra_MakeChunkID("FONT");
constexpr u32 FNTK_CHUNK = Tevra_MakeChunkID("FNTK");
// Three floats and two 16-bit values, as ProcessFont reads them.
constexpr u32 GLYPH_BYTES = 16;
// The bytes a page takes before its glyphs: the name, four 32-bit words, two 16-bit character
// codes and the glyph count, 100 + 16 + 4 + 4 = 124. It must match the reads in ProcessFont, since
// the page count is checked against it.
constexpr u32 PAGE_HEADER_BYTES = Tevra_GlyphPage::NAME_CHARS + 4 * 4 + 2 * 2 + 4;
constexpr char FONT_FOLDER[] = "\\fonts\\";

// The table owns its fonts, and a null entry is a free slot.
Tevra_Font* s_apxFonts[Tevra_Font_System::TEVRA_MAX_FONTS] = {};
// Stays within the table, but the slot it names can be empty, before the first font or after
// UnloadFont, so users of GetCurrentFont must check for null.
s32 s_iCurrentFont = 0;
// Set by the first successful AddFont, not by Initialise, and cleared only by Shutdown; unloading
// a font leaves it true.
bool s_bInitialised = false;
Tevra_Project_Font_System s_xFontHooks;
} // namespace

Tevra_Font::~Tevra_Font()
{
    // The glyph arrays hang on the pages and must go before the page array. A font given up
    // halfway through loading also ends here: its later pages still have null glyph pointers, and
    // the page array itself may be null.
    for (u32 u = 0; m_pxGlyphPages && u < m_uNumGlyphPages; ++u)
        TEVRA_DELETE_ARRAY(m_pxGlyphPages[u].m_pxGlyphs);
    TEVRA_DELETE_ARRAY(m_pxGlyphPages);
    TEVRA_DELETE_ARRAY(m_pxKerningData);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Font::FindGlyph
//   Dense pages (one glyph per code from first to last) are indexed directly; sparse ones are searched, both ends
//   having been compared first.
// ---------------------------------------------------------------------------------------------------------------
const Tevra_Glyph* Tevra_Font::FindGlyph(char16_t wcCharacter, const Tevra_GlyphPage** ppxPage) const
{
    const u32 uCharacter = wcCharacter;
    for (u32 uPage = 0; uPage < m_uNumGlyphPages; ++uPage)
    {
        const Tevra_GlyphPage& rxPage = m_pxGlyphPages[uPage];
        // Skipping empty pages also keeps m_uNumGlyphs - 1 below from wrapping round.
        if (rxPage.m_uNumGlyphs == 0 || uCharacter < rxPage.m_uFirstCharacter || uCharacter > rxPage.m_uLastCharacter)
            continue;
        const Tevra_Glyph* pxFound = nullptr;
        // For first 32 and last 126 the span is 95; a page with 95 glyphs is dense, and 'A' (65)
        // is then at index 65 - 32 = 33.
        const u32 uSpan = static_cast<u32>(rxPage.m_uLastCharacter - rxPage.m_uFirstCharacter) + 1;
        if (uSpan == rxPage.m_uNumGlyphs || uCharacter == rxPage.m_uFirstCharacter)
            pxFound = &rxPage.m_pxGlyphs[uCharacter - rxPage.m_uFirstCharacter];
        else if (uCharacter == rxPage.m_uLastCharacter)
            pxFound = &rxPage.m_pxGlyphs[rxPage.m_uNumGlyphs - 1];
        else
        {
            u32 uLow = 0;
            u32 uHigh = rxPage.m_uNumGlyphs - 1;
            // The search needs the glyphs in ascending order of character. Low and high stay
            // strictly outside the wanted code, both ends having been ruled out, so the loop stops
            // when they are neighbours. With codes 10, 20, 30, 40, 50 and 35 wanted, the middle 2
            // (30) moves low to 2, the middle 3 (40) moves high to 3, and nothing is found.
            while (uHigh > uLow + 1)
            {
                const u32 uMiddle = (uLow + uHigh) / 2;
                const u32 uAt = rxPage.m_pxGlyphs[uMiddle].m_uCharacter;
                if (uAt == uCharacter)
                {
                    pxFound = &rxPage.m_pxGlyphs[uMiddle];
                    break;
                }
                if (uCharacter < uAt)
                    uHigh = uMiddle;
                else
                    uLow = uMiddle;
            }
        }
        // A miss is not final: page ranges may overlap, so the remaining pages are tried as well.
        if (pxFound)
        {
            if (ppxPage)
                *ppxPage = &rxPage;
            return pxFound;
        }
    }
    return nullptr;
}

const Tevra_Glyph* Tevra_Font::GetGlyph(char16_t wcCharacter, u32 uFlags, const Tevra_GlyphPage** ppxPage,
                                        bool* pbSpecial) const
{
    if (pbSpecial)
        *pbSpecial = false;
    // The terminator has no glyph and must not be reported as a missing character.
    if (wcCharacter == 0)
        return nullptr;
    // The hook sees the character as written, before any change to capitals, and its glyph wins
    // over one the font has for the same code.
    if (s_xFontHooks.pfnGetSpecialGlyph)
        if (const Tevra_Glyph* pxSpecial = s_xFontHooks.pfnGetSpecialGlyph(wcCharacter, uFlags, ppxPage))
        {
            if (pbSpecial)
                *pbSpecial = true;
            return pxSpecial;
        }
    if ((uFlags & Tevra_Font_System::FLAG_CAPITALS) && wcCharacter >= u'a' && wcCharacter <= u'z')
        wcCharacter = static_cast<char16_t>(wcCharacter - u'a' + u'A');
    if (const Tevra_Glyph* pxGlyph = FindGlyph(wcCharacter, ppxPage))
        return pxGlyph;
    // Carriage returns of CR LF texts pass without a report or a replacement.
    if (wcCharacter == 13)
        return nullptr;
    // Texts come from files and other machines: a character the font lacks is the text's, reported at a limited
    // rate and drawn as its replacement.
    Tevra_InputRefusal::Report("Undefined character (%i) (0x%x) encountered", static_cast<int>(wcCharacter),
                               static_cast<unsigned>(wcCharacter));
    const char16_t wcReplacement =
        s_xFontHooks.pfnGetReplacementCharacter ? s_xFontHooks.pfnGetReplacementCharacter(wcCharacter) : 0;
    // A replacement equal to the character has just failed the lookup, so searching again would be
    // pointless.
    if (wcReplacement == 0 || wcReplacement == wcCharacter)
        return nullptr;
    if ((uFlags & Tevra_Font_System::FLAG_CAPITALS) && wcReplacement >= u'a' && wcReplacement <= u'z')
        return FindGlyph(static_cast<char16_t>(wcReplacement - u'a' + u'A'), ppxPage);
    // FindGlyph is called rather than GetGlyph, so a replacement that is lacking too gives null
    // without another report or an endless chain of replacements.
    return FindGlyph(wcReplacement, ppxPage);
}

void Tevra_Font_System::Initialise()
{
    // Only the chunk readers are registered here; IsInitialised stays false until a font has been
    // added.
    Tevra_Chunk_Loaders::RegisterChunkReader(FONT_CHUNK, &ProcessFont);
    Tevra_Chunk_Loaders::RegisterChunkReader(FNTK_CHUNK, &ProcessFontKerning);
}

void Tevra_Font_System::Shutdown()
{
    for (Tevra_Font*& rpxFont : s_apxFonts)
    {
        TEVRA_DELETE(rpxFont);
        rpxFont = nullptr;
    }
    s_iCurrentFont = 0;
    s_bInitialised = false;
}

bool Tevra_Font_System::IsInitialised()
{
    return s_bInitialised;
}

void Tevra_Font_System::SetProjectHooks(const Tevra_Project_Font_System* pxHooks)
{
    // The hooks are copied, so the caller's structure need not outlive the call; null puts back
    // the empty set.
    s_xFontHooks = pxHooks ? *pxHooks : Tevra_Project_Font_System{};
}

const Tevra_Project_Font_System& Tevra_Font_System::Hooks()
{
    return s_xFontHooks;
}

bool Tevra_Font_System::AddFont(Tevra_Font* pxFont)
{
    TEVRA_ASSERT_FORMATTED(FindFontInternal(pxFont->m_szFileName) < 0,
                           ("Font '%s' already exists.", pxFont->m_szFileName));
    for (s32 i = 0; i < TEVRA_MAX_FONTS; ++i)
        if (!s_apxFonts[i])
        {
            s_apxFonts[i] = pxFont;
            // The newest font becomes current, which is how the kerning chunk after it finds the
            // right font.
            s_iCurrentFont = i;
            s_bInitialised = true;
            return true;
        }
    TEVRA_FAIL("Too many fonts loaded. May need to increase TEVRA_MAX_FONTS.");
    // On failure the font still belongs to the caller.
    return false;
}

void Tevra_Font_System::UnloadFont(s32 iHandle)
{
    Tevra_Font* pxFont = GetFont(iHandle);
    // Only the texture of page 0 is released below, hence the limit to fonts of one page. An empty
    // or invalid handle returns quietly.
    if (!pxFont || !TEVRA_VERIFY(pxFont->m_uNumGlyphPages == 1, "Only fonts of one page can be unloaded"))
        return;
    Tevra_TextureManagement::ReleaseTexture(pxFont->m_pxGlyphPages[0].m_iTextureIndex);
    TEVRA_DELETE(pxFont);
    // This frees the slot for the next AddFont. The current index is not moved, so GetCurrentFont
    // returns null if this font was the current one.
    s_apxFonts[iHandle] = nullptr;
}

s32 Tevra_Font_System::FindFontInternal(const char* pcName)
{
    // A null name fails the loop condition at once and gives -1. Names are compared in their
    // stored form, with the folder and without the extension.
    for (s32 i = 0; pcName && i < TEVRA_MAX_FONTS; ++i)
        if (s_apxFonts[i] && Tevra_String::Equals(s_apxFonts[i]->m_szFileName, pcName, true))
            return i;
    return -1;
}

s32 Tevra_Font_System::GetFontHandle(const char* pcName)
{
    const s32 iHandle = FindFontInternal(pcName);
    // Use this where the font must be present; IsFontLoaded asks the same question without
    // asserting.
    TEVRA_ASSERT_FORMATTED(iHandle >= 0, ("font '%s' not loaded", pcName ? pcName : ""));
    return iHandle;
}

bool Tevra_Font_System::IsFontLoaded(const char* pcName)
{
    return FindFontInternal(pcName) >= 0;
}

Tevra_Font* Tevra_Font_System::GetFont(s32 iHandle)
{
    return iHandle >= 0 && iHandle < TEVRA_MAX_FONTS ? s_apxFonts[iHandle] : nullptr;
}

Tevra_Font* Tevra_Font_System::GetCurrentFont()
{
    return s_apxFonts[s_iCurrentFont];
}

s32 Tevra_Font_System::GetCurrentFontHandle()
{
    return s_iCurrentFont;
}

void Tevra_Font_System::SelectFont(s32 iHandle)
{
    if (GetFont(iHandle))
    {
        s_iCurrentFont = iHandle;
        return;
    }
    // Slot 0 is taken without a check, so there may be no current font afterwards.
    s_iCurrentFont = 0;
    TEVRA_FAIL("ERROR - No font available for selection with that handle!\nTrying to revert to default font.");
}

void Tevra_Font_System::SetFontScale(s32 iHandle, f32 fScale)
{
    if (Tevra_Font* pxFont = GetFont(iHandle))
        pxFont->m_fScale = fScale;
}

bool Tevra_Font_System::SetKerningData(u16* puTable, u32 uCount)
{
    Tevra_Font* pxFont = GetCurrentFont();
    // When this returns false the table has not been taken over, and the caller must free it.
    if (!pxFont)
        return false;
    // The outcome of this check is not acted on: an earlier table is deleted and replaced either
    // way.
    Tevra_InputRefusal::Verify(!pxFont->m_pxKerningData, "!pxFont->m_pxKerningData");
    TEVRA_DELETE_ARRAY(pxFont->m_pxKerningData);
    pxFont->m_pxKerningData = puTable;
    pxFont->m_uNumKerningValues = uCount;
    return true;
}

f32 Tevra_Font_System::GetCharacterWidth(char16_t wcCharacter, f32 fScale)
{
    if (s_xFontHooks.pfnGetSpecialCharacterWidth)
    {
        const f32 fSpecial = s_xFontHooks.pfnGetSpecialCharacterWidth(wcCharacter, fScale);
        // A width of 0 means an ordinary character, which is then measured from the font.
        if (fSpecial > 0.0f)
            return fSpecial;
    }
    const Tevra_Font* pxFont = GetCurrentFont();
    // For a character the font lacks this may be the glyph of its replacement, so the width fits
    // what stands in for it; with no glyph at all the width is 0. The font's own scale is not
    // applied here but in GetScaledCharacterWidth.
    const Tevra_Glyph* pxGlyph = pxFont ? pxFont->GetGlyph(wcCharacter, 0) : nullptr;
    return pxGlyph ? pxGlyph->m_fWidth * fScale : 0.0f;
}

f32 Tevra_Font_System::GetScaledCharacterWidth(char16_t wcCharacter, f32 fScale)
{
    const Tevra_Font* pxFont = GetCurrentFont();
    return GetCharacterWidth(wcCharacter, fScale * (pxFont ? pxFont->m_fScale : 1.0f));
}

f32 Tevra_Font_System::GetNarrowCharacterWidth(char cCharacter, f32 fScale)
{
    // The step through u8 matters where char is signed: byte 0xE9 would otherwise be sign-extended
    // to 0xFFE9 instead of 0x00E9.
    return GetScaledCharacterWidth(static_cast<char16_t>(static_cast<u8>(cCharacter)), fScale);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Font_System::GetKerning
//   The pair list is read only as far as the table holds it: an index or count from the file that points past
//   the table gives no kerning.
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_Font_System::GetKerning(char16_t wcFirst, char16_t wcSecond, f32 fScale)
{
    f32 fKerning = 0.0f;
    const Tevra_Font* pxFont = GetCurrentFont();
    if (pxFont && pxFont->m_pxKerningData)
        if (const Tevra_Glyph* pxGlyph = pxFont->GetGlyph(wcFirst, 0))
        {
            const u32 uIndex = pxGlyph->m_uKerningIndex;
            const u32 uTable = pxFont->m_uNumKerningValues;
            if (uIndex != 0xFFFF && uIndex < uTable)
            {
                const u32 uPairs = pxFont->m_pxKerningData[uIndex];
                // A list at index 4 has its count at 4, the first pair at 5 and 6, the second at 7
                // and 8. The bound tests the amount's position, the higher of the two, so a pair
                // cut off by the end of the table is not read.
                for (u32 u = 0; u < uPairs && uIndex + 2 + 2 * u < uTable; ++u)
                    if (pxFont->m_pxKerningData[uIndex + 1 + 2 * u] == wcSecond)
                    {
                        // Amounts are signed though stored in a u16 table: 0xFFFE is -2 and draws
                        // the pair closer together.
                        fKerning = static_cast<f32>(static_cast<s16>(pxFont->m_pxKerningData[uIndex + 2 + 2 * u])) *
                                   fScale;
                        break;
                    }
            }
        }
    // The game's kerning is added to the table's, and is asked for even when there is no font or
    // no table.
    if (s_xFontHooks.pfnGetExtraKerning)
        fKerning += s_xFontHooks.pfnGetExtraKerning(wcFirst, wcSecond, fScale);
    return fKerning;
}

f32 Tevra_Font_System::GetFontHeight()
{
    const Tevra_Font* pxFont = GetCurrentFont();
    return pxFont ? pxFont->m_fHeight * pxFont->m_fScale * Tevra_Platform::GetFontScale() : 0.0f;
}

namespace
{
template <class Char> f32 StringWidth(const Char* pText, f32 fScale, u32 uCount)
{
    if (!pText)
        return 0.0f;
    const Tevra_Font* pxFont = Tevra_Font_System::GetCurrentFont();
    const f32 fFontScale = pxFont ? pxFont->m_fScale : 1.0f;
    f32 fLine = 0.0f;
    f32 fWidest = 0.0f;
    char16_t wcPrevious = 0;
    // Stops at the count or at the terminator, whichever comes first, so a count beyond the end of
    // the text is allowed.
    for (u32 u = 0; u < uCount && pText[u] != 0; ++u)
    {
        const char16_t wc = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(pText[u]));
        if (wc == u'\n')
        {
            fWidest = fLine > fWidest ? fLine : fWidest;
            fLine = 0.0f;
        }
        else
        {
            // The first character of a line has nothing before it to be kerned with, and a pair
            // split by a line feed is not kerned.
            if (fLine != 0.0f && wcPrevious != u'\n')
                fLine += Tevra_Font_System::GetKerning(wcPrevious, wc, fScale);
            fLine += Tevra_Font_System::GetCharacterWidth(wc, fScale * fFontScale);
        }
        wcPrevious = wc;
    }
    // The last line has no line feed to record it, so it is compared here. With widths A 10, B 12,
    // C 8, kerning -1 for A and B and no other kerning, "AB\nC" gives lines of 10 - 1 + 12 = 21
    // and 8, and the result is 21.
    return fLine > fWidest ? fLine : fWidest;
}
} // namespace

f32 Tevra_Font_System::GetSubstringWidth(const char16_t* pwcText, f32 fScale, u32 uCount)
{
    return StringWidth(pwcText, fScale, uCount);
}

f32 Tevra_Font_System::GetNarrowStringWidth(const char* pcText, f32 fScale, u32 uCount)
{
    return StringWidth(pcText, fScale, uCount);
}

bool Tevra_Font_System::IsAlphanumeric(char16_t wc)
{
    // The second row holds the full-width forms of the same letters and digits. Accented letters
    // do not count.
    return (wc >= u'A' && wc <= u'Z') || (wc >= u'a' && wc <= u'z') || (wc >= u'0' && wc <= u'9') ||
           (wc >= 0xFF21 && wc <= 0xFF3A) || (wc >= 0xFF41 && wc <= 0xFF5A) || (wc >= 0xFF10 && wc <= 0xFF19);
}

// ---------------------------------------------------------------------------------------------------------------
// FONT
//   Names come from 100-byte fields that may lack their NUL: they are read up to the field's end at most, and the
//   font's name ("\fonts\" + the file name up to its first '.') is cut to fit its own 100 bytes. Page and glyph
//   counts are checked against the chunk before storage is made; a page of no glyphs or a texture of no size is
//   refused.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Font_System::ProcessFont(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    if (rxHeader.m_iVersion != FONT_VERSION)
    {
        Tevra_InputRefusal::Report("Unsupported version number");
        return false;
    }
    Tevra_RenderChunkBody xBody(rxHeader, iFileHandle);
    if (!xBody.IsRead())
        return false;
    Tevra_RecordReader& rxReader = xBody.Reader();
    Tevra_Font* pxFont = TEVRA_NEW Tevra_Font();
    char acFileName[Tevra_Font::NAME_CHARS];
    Tevra_RenderChunk::ReadFixedText(rxReader, Tevra_Font::NAME_CHARS, acFileName, sizeof(acFileName));
    // The cut is at the first dot, so "menu.big.fnt" is stored as "\fonts\menu", and that is the
    // name to look the font up by.
    if (char* pcDot = std::strchr(acFileName, '.'))
        *pcDot = 0;
    Tevra_String::Printf(pxFont->m_szFileName, "%s%s", Tevra_Font::NAME_CHARS, true, FONT_FOLDER, acFileName);
    pxFont->m_fHeight = rxReader.ReadF32();
    const u32 uNumPages = rxReader.ReadU32();
    // A count that does not fit a signed 32-bit value is handed over as -1.
    bool bGood = Tevra_RenderChunk::CheckCount(rxReader, static_cast<s32>(uNumPages > 0x7FFFFFFF ? 0xFFFFFFFF : uNumPages),
                                               PAGE_HEADER_BYTES, FONT_CHUNK, "page count");
    if (bGood && uNumPages)
    {
        pxFont->m_pxGlyphPages = TEVRA_NEW_ARRAY(Tevra_GlyphPage, uNumPages);
        bGood = TEVRA_VERIFY(pxFont->m_pxGlyphPages, "out of memory");
        // The count is set as soon as the array exists, so the destructor frees the glyphs of the
        // pages read so far if a later page is refused.
        pxFont->m_uNumGlyphPages = bGood ? uNumPages : 0;
    }
    for (u32 uPage = 0; bGood && uPage < uNumPages; ++uPage)
    {
        Tevra_GlyphPage& rxPage = pxFont->m_pxGlyphPages[uPage];
        Tevra_RenderChunk::ReadFixedText(rxReader, Tevra_GlyphPage::NAME_CHARS, rxPage.m_szTextureName,
                                         Tevra_GlyphPage::NAME_CHARS);
        // These two words are stepped over; without the reads every later field would be taken
        // from the wrong place.
        rxReader.ReadU32();
        rxReader.ReadU32();
        rxPage.m_uFirstCharacter = rxReader.ReadU16();
        rxPage.m_uLastCharacter = rxReader.ReadU16();
        rxPage.m_uTextureWidth = rxReader.ReadU32();
        rxPage.m_uTextureHeight = rxReader.ReadU32();
        const u32 uGlyphs = rxReader.ReadU32();
        bGood = Tevra_RenderChunk::CheckCount(rxReader, static_cast<s32>(uGlyphs > 0x7FFFFFFF ? 0xFFFFFFFF : uGlyphs),
                                              GLYPH_BYTES, FONT_CHUNK, "glyph count");
        // FindGlyph relies on these conditions: a first character above the last would make its
        // span meaningless.
        if (bGood && (uGlyphs == 0 || rxPage.m_uTextureWidth == 0 || rxPage.m_uTextureHeight == 0 ||
                      rxPage.m_uFirstCharacter > rxPage.m_uLastCharacter))
        {
            Tevra_InputRefusal::Report("Font page without glyphs, texture size or character range - refusing the font.");
            bGood = false;
        }
        if (!bGood)
            break;
        rxPage.m_pxGlyphs = TEVRA_NEW_ARRAY(Tevra_Glyph, uGlyphs);
        if (!TEVRA_VERIFY(rxPage.m_pxGlyphs, "out of memory"))
        {
            bGood = false;
            break;
        }
        rxPage.m_uNumGlyphs = uGlyphs;
        for (u32 u = 0; u < uGlyphs; ++u)
        {
            Tevra_Glyph& rxGlyph = rxPage.m_pxGlyphs[u];
            rxGlyph.m_fU = rxReader.ReadF32();
            rxGlyph.m_fV = rxReader.ReadF32();
            rxGlyph.m_fWidth = rxReader.ReadF32();
            rxGlyph.m_uCharacter = rxReader.ReadU16();
            rxGlyph.m_uKerningIndex = rxReader.ReadU16();
        }
        rxPage.m_iTextureIndex = Tevra_TextureManagement::FindTexture(Tevra_HashNameNoExtension(rxPage.m_szTextureName));
        // A texture that is already known is reused; a request is made only when the search finds
        // none.
        if (rxPage.m_iTextureIndex == -1)
            rxPage.m_iTextureIndex =
                Tevra_TextureManagement::RequestTexture(rxPage.m_szTextureName, Tevra_TextureManagement::GetLoadGroup());
    }
    // Reads inside the loops are not tested one by one; a reader that has run dry is caught here,
    // before the font can reach the table.
    if (!bGood || rxReader.Failed())
    {
        TEVRA_DELETE(pxFont);
        return false;
    }
    if (!AddFont(pxFont))
    {
        TEVRA_FAIL("ERROR - Could not process new font");
        // AddFont has not taken the font, so it is still this method's to delete.
        TEVRA_DELETE(pxFont);
    }
    return true;
}

bool Tevra_Font_System::ProcessFontKerning(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    Tevra_InputRefusal::Verify(rxHeader.m_iVersion == KERNING_VERSION, "Unsupported version number");
    Tevra_RenderChunkBody xBody(rxHeader, iFileHandle);
    if (!xBody.IsRead())
        return false;
    Tevra_RecordReader& rxReader = xBody.Reader();
    const u32 uCount = rxReader.ReadU32();
    if (!Tevra_RenderChunk::CheckCount(rxReader, static_cast<s32>(uCount > 0x7FFFFFFF ? 0xFFFFFFFF : uCount), 2,
                                       FNTK_CHUNK, "kerning count"))
        return false;
    // An empty table is accepted and leaves the font's present kerning as it is.
    if (uCount == 0)
        return true;
    u16* puTable = TEVRA_NEW_ARRAY(u16, uCount);
    if (!TEVRA_VERIFY(puTable, "out of memory"))
        return false;
    for (u32 u = 0; u < uCount; ++u)
        puTable[u] = rxReader.ReadU16();
    // Ownership passes to the font only on success; with no current font the table is freed here.
    if (!SetKerningData(puTable, uCount))
        TEVRA_DELETE_ARRAY(puTable);
    return true;
}
