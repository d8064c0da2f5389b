// Fonts read from FONT and FNTK chunks written by the content writer; glyph lookup, widths and kerning; the text
// layout: wrapping, hyphenation, Japanese breaks, justification, alignment and the end values. Letters are drawn
// through the game's special-character hook here, which records where each one went; no device is needed.

#include "Independent/Rendering/Tevra_Font_System.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
namespace RC = Tevra_RenderContent;
using FS = Tevra_Font_System;

// A page of every character from first to last, each 10 pixels wide, 16 high.
RC::GlyphPage DensePage(u16 uFirst, u16 uLast, const std::string& xTexture = "\\fonts\\page.tga")
{
    RC::GlyphPage xPage{xTexture, uFirst, uLast, 256, 256, {}};
    for (u32 u = uFirst; u <= uLast; ++u)
        xPage.xGlyphs.push_back({static_cast<f32>(u % 16) / 16.0f, static_cast<f32>(u / 16 % 16) / 16.0f, 10.0f,
                                 static_cast<u16>(u)});
    return xPage;
}

struct Drawn
{
    char16_t wc;
    f32 fX, fY;
};
std::vector<Drawn> s_xDrawn;

// Every letter (and '-') is drawn through the game's hook, which records it.
Tevra_Glyph s_xLetterGlyph = {0.0f, 0.0f, 10.0f, 0, 0xFFFF};
const Tevra_Glyph* RecordedGlyph(char16_t wc, u32, const Tevra_GlyphPage**)
{
    return (wc >= u'a' && wc <= u'z') || wc == u'-' || wc == 0x3002 || wc == 0x300C ? &s_xLetterGlyph : nullptr;
}
void RecordDraw(const f32*, f32 fX, f32 fY, f32, u32, char16_t wc)
{
    s_xDrawn.push_back({wc, fX, fY});
}

class Fonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Material_System::Initialise();
        Tevra_TextureManagement::Initialise();
        FS::Initialise();
        m_iScreenWidth = Tevra_Render::GetScreenWidth();
        m_iScreenHeight = Tevra_Render::GetScreenHeight();
        Tevra_Render::SetScreenSize(640, 480);
        s_xDrawn.clear();
    }
    void TearDown() override
    {
        Tevra_Render::SetScreenSize(m_iScreenWidth, m_iScreenHeight);
        FS::SetProjectHooks(nullptr);
        FS::Shutdown();
        Tevra_TextureManagement::Shutdown();
        Tevra_Material_System::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    bool Load(Tevra_ChunkWriter& rxWriter)
    {
        rxWriter.WriteEndMarker();
        rxWriter.SaveToFile((m_xFolder.Path() / "font.tvx").string());
        AssertCapture xAsserts; // the page textures' files are not here
        return Tevra_Chunk_Loaders::LoadFile("font.tvx");
    }
    // The font of the layout tests: ' '..'~' dense, 10 pixels each, 16 high, letters recorded when drawn.
    void LoadLayoutFont()
    {
        Tevra_ChunkWriter xWriter;
        RC::WriteFont(xWriter, RC::Font{"layout.fnt", 16.0f, {DensePage(32, 126)}});
        ASSERT_TRUE(Load(xWriter));
        Tevra_Project_Font_System xHooks;
        xHooks.pfnGetSpecialGlyph = &RecordedGlyph;
        xHooks.pfnDrawSpecialCharacter = &RecordDraw;
        FS::SetProjectHooks(&xHooks);
    }
    static std::u16string Lines(const char16_t* pwcText, f32 fWidth)
    {
        std::u16string xOut;
        for (const char16_t* pwc = pwcText; *pwc;)
        {
            const char16_t* pwcNext = FS::GetNextLine(pwc, fWidth, 1.0f, nullptr, nullptr, nullptr);
            xOut += std::u16string(pwc, pwcNext) + u"|";
            pwc = pwcNext;
        }
        return xOut;
    }

    TempCurrentDirectory m_xFolder;
    s32 m_iScreenWidth = 0;
    s32 m_iScreenHeight = 0;
};
} // namespace

TEST_F(Fonts, GlyphsAreFoundOnDenseAndSparsePagesWithCapitalsAndAStandIn)
{
    RC::GlyphPage xSparse{"\\fonts\\sparse.tga", 32, 97, 128, 128, {}};
    for (u16 u : {32, 40, 63, 65, 97})
        xSparse.xGlyphs.push_back({0.0f, 0.0f, static_cast<f32>(u), u});
    Tevra_ChunkWriter xWriter;
    RC::WriteFont(xWriter, RC::Font{"main.fnt", 16.0f, {DensePage('A', 'Z', "\\fonts\\caps.tga"), xSparse}});
    ASSERT_TRUE(Load(xWriter));
    const Tevra_Font* pxFont = FS::GetCurrentFont();
    ASSERT_NE(pxFont, nullptr);
    EXPECT_STREQ(pxFont->m_szFileName, "\\fonts\\main");
    EXPECT_EQ(FS::GetFontHandle("\\FONTS\\MAIN"), 0);

    const Tevra_GlyphPage* pxPage = nullptr;
    EXPECT_EQ(pxFont->GetGlyph(u'M', 0, &pxPage), &pxFont->m_pxGlyphPages[0].m_pxGlyphs[12]);
    EXPECT_EQ(pxPage, &pxFont->m_pxGlyphPages[0]);
    EXPECT_EQ(pxFont->GetGlyph(u'a', FS::FLAG_CAPITALS), pxFont->GetGlyph(u'A', 0));
    EXPECT_EQ(pxFont->GetGlyph(65, 0, &pxPage)->m_uCharacter, 65);
    EXPECT_EQ(pxFont->GetGlyph(63, 0)->m_fWidth, 63.0f) << "found by the search between the page's ends";
    AssertCapture xAsserts;
    InputRefusalCapture xRefusals;
    EXPECT_EQ(pxFont->GetGlyph(13, 0), nullptr);
    EXPECT_EQ(xRefusals.Count(), 0u) << "a carriage return is passed over silently";
    EXPECT_EQ(pxFont->GetGlyph(66 + 0x100, 0), nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("Undefined character (322) (0x142) encountered"));
    Tevra_Project_Font_System xHooks;
    xHooks.pfnGetReplacementCharacter = [](char16_t) -> char16_t { return u'?'; };
    FS::SetProjectHooks(&xHooks);
    EXPECT_EQ(pxFont->GetGlyph(66 + 0x100, 0)->m_uCharacter, u'?');
}

TEST_F(Fonts, WidthsTakeKerningWithinALineOnly)
{
    // 'A' kerns -2 before 'V' and +3 before 'A'; the table's pair list for 'A' starts at index 1.
    RC::GlyphPage xPage = DensePage(32, 126);
    xPage.xGlyphs['A' - 32].uKerningIndex = 1;
    xPage.xGlyphs['B' - 32].uKerningIndex = 60000; // beyond the table: no kerning, no read outside it
    xPage.xGlyphs['C' - 32].uKerningIndex = 6;     // a count running past the table's end
    Tevra_ChunkWriter xWriter;
    RC::WriteFont(xWriter, RC::Font{"kern.fnt", 16.0f, {xPage}});
    RC::WriteFontKerning(xWriter, {0, 2, u'V', static_cast<u16>(-2), u'A', 3, 500});
    ASSERT_TRUE(Load(xWriter));
    EXPECT_FLOAT_EQ(FS::GetKerning(u'A', u'V', 2.0f), -4.0f);
    EXPECT_FLOAT_EQ(FS::GetKerning(u'A', u'A', 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(FS::GetKerning(u'B', u'V', 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(FS::GetKerning(u'C', u'V', 1.0f), 0.0f);
    // "AV\nAAA": 20 - 2 = 18 against 30 + 3 + 3 = 36; nothing kerns across the line feed.
    EXPECT_FLOAT_EQ(FS::GetSubstringWidth(u"AV\nAAA", 1.0f, 100), 36.0f);
    EXPECT_FLOAT_EQ(FS::GetSubstringWidth(u"AAA\nVA", 1.0f, 100), 36.0f);
    EXPECT_FLOAT_EQ(FS::GetNarrowStringWidth("AV", 1.0f, 1), 10.0f);
    FS::SetFontScale(0, 2.0f);
    EXPECT_FLOAT_EQ(FS::GetFontHeight(), 32.0f);
}

TEST_F(Fonts, FontChunksAreCheckedAndAThirdFontIsRefused)
{
    AssertCapture xAsserts;
    InputRefusalCapture xRefusals;
    {
        Tevra_ChunkWriter xWriter;
        RC::WriteFont(xWriter, RC::Font{"old.fnt", 16.0f, {DensePage(32, 126)}}, 2);
        xWriter.WriteEndMarker();
        xWriter.SaveToFile((m_xFolder.Path() / "old.tvx").string());
        Tevra_Chunk_Loaders::LoadFile("old.tvx");
        EXPECT_TRUE(xRefusals.HasMessage("Unsupported version number"));
        EXPECT_FALSE(FS::IsInitialised());
    }
    // A file name of 100 characters without a NUL: the name is cut, never read beyond its field.
    Tevra_ChunkWriter xWriter;
    RC::Font xLong{std::string(99, 'n'), 16.0f, {DensePage(32, 126)}};
    RC::WriteFont(xWriter, xLong);
    const std::size_t uNameOffset = 8 + 16;
    xWriter.GetData()[uNameOffset + 99] = 'x';
    RC::WriteFont(xWriter, RC::Font{"second", 16.0f, {DensePage(32, 126)}});
    RC::WriteFont(xWriter, RC::Font{"third", 16.0f, {DensePage(32, 126)}});
    xWriter.WriteEndMarker();
    xWriter.SaveToFile((m_xFolder.Path() / "three.tvx").string());
    EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile("three.tvx"));
    EXPECT_EQ(std::string(FS::GetFont(0)->m_szFileName), "\\fonts\\" + std::string(92, 'n'));
    EXPECT_TRUE(xAsserts.HasMessage("Too many fonts loaded. May need to increase TEVRA_MAX_FONTS."));
    EXPECT_TRUE(xAsserts.HasMessage("ERROR - Could not process new font"));
    EXPECT_FALSE(FS::IsFontLoaded("\\fonts\\third"));

    // Glyph counts beyond the chunk are refused before storage is made.
    Tevra_ChunkWriter xHuge;
    RC::GlyphPage xPage = DensePage(32, 33);
    RC::WriteFont(xHuge, RC::Font{"huge", 16.0f, {xPage}});
    xHuge.PatchU32(8 + 16 + 100 + 8 + 100 + 8 + 4 + 8, 0x0FFFFFFF);
    xHuge.WriteEndMarker();
    xHuge.SaveToFile((m_xFolder.Path() / "huge.tvx").string());
    xAsserts.Clear();
    Tevra_Chunk_Loaders::LoadFile("huge.tvx");
    EXPECT_TRUE(xRefusals.HasMessage("glyph count"));
    EXPECT_EQ(xAsserts.Count(), 0u);
}

TEST_F(Fonts, LinesWrapAtSpacesHyphenateLongWordsAndAlwaysMoveOn)
{
    LoadLayoutFont();
    f32 fWidth = 0.0f;
    s32 iWords = 0;
    bool bHyphen = true;
    // Two five-letter words in 80 pixels: the first line's width leaves out the space.
    const char16_t* pwcNext = FS::GetNextLine(u"hello world", 80.0f, 1.0f, &fWidth, &iWords, &bHyphen);
    EXPECT_EQ(std::u16string(pwcNext), u"world");
    EXPECT_FLOAT_EQ(fWidth, 50.0f);
    EXPECT_EQ(iWords, 1);
    EXPECT_FALSE(bHyphen);
    // One long word: the part that fits with a '-' after it, the hyphen counted in the width.
    pwcNext = FS::GetNextLine(u"abcdefghij", 45.0f, 1.0f, &fWidth, &iWords, &bHyphen);
    EXPECT_EQ(std::u16string(pwcNext), u"defghij");
    EXPECT_FLOAT_EQ(fWidth, 40.0f);
    EXPECT_TRUE(bHyphen);
    // Narrower than one letter: one character per line; a text always comes to its end.
    EXPECT_EQ(Lines(u"abc", 5.0f), u"a|b|c|");
    // A line feed ends a line; the spaces after it are passed over.
    EXPECT_EQ(Lines(u"ab\n  cd", 1000.0f), u"ab\n  |cd|");
    EXPECT_EQ(Lines(u"one-two", 45.0f), u"one-|two|");
}

TEST_F(Fonts, JapaneseBreaksFollowTheirRules)
{
    LoadLayoutFont();
    {
        AssertCapture xAsserts;
        Tevra_LocalisedText::Initialise("no_such_file.tvx", 7);
    }
    ASSERT_EQ(Tevra_LocalisedText::GetLanguage(), 7u);
    // Never before the full stop U+3002, never after the opening bracket U+300C, never inside "ab".
    EXPECT_EQ(Lines(u"#$\u3002%", 25.0f), u"#|$\u3002|%|");
    EXPECT_EQ(Lines(u"#\u300C$%", 25.0f), u"#|\u300C$|%|");
    EXPECT_EQ(Lines(u"#ab", 25.0f), u"#|ab|");
    Tevra_LocalisedText::Shutdown();
    {
        AssertCapture xAsserts;
        Tevra_LocalisedText::Initialise("no_such_file.tvx", 0);
    }
    Tevra_LocalisedText::Shutdown();
}

TEST_F(Fonts, JustifiedLinesShareTheirSpareWidthAndAlignmentsMoveTheBlock)
{
    LoadLayoutFont();
    // "a b c d" wraps after "a b c " (50 pixels) in 60: the 10 to spare go 5 and 5 into the two gaps; the last line
    // is not stretched.
    const f32 afRectangle[4] = {100.0f, 50.0f, 160.0f, 200.0f};
    FS::RenderText(u"a b c d", afRectangle, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF,
                   FS::FLAG_WRAP | FS::FLAG_IN_RECT | FS::FLAG_JUSTIFY);
    ASSERT_EQ(s_xDrawn.size(), 4u);
    EXPECT_FLOAT_EQ(s_xDrawn[0].fX, 100.0f);
    EXPECT_FLOAT_EQ(s_xDrawn[1].fX, 125.0f);
    EXPECT_FLOAT_EQ(s_xDrawn[2].fX, 150.0f);
    EXPECT_FLOAT_EQ(s_xDrawn[3].fX, 100.0f);
    EXPECT_FLOAT_EQ(s_xDrawn[3].fY, 66.0f);
    EXPECT_FLOAT_EQ(FS::GetTextEndY(), 82.0f);

    // The gaps follow the words as the line was measured, whatever the text holds: spaces before the first word
    // are no gap, and a character the font lacks still belongs to its word. Either line ends flush at 160.
    struct Case
    {
        const char16_t* pwcText;
        f32 fA;
        f32 fB;
    };
    for (const Case& rxCase : {Case{u"  a b c d", 120.0f, 150.0f}, Case{u"a \u007f b c d", 100.0f, 150.0f}})
    {
        AssertCapture xAsserts;
        InputRefusalCapture xRefusals;
        s_xDrawn.clear();
        FS::RenderText(rxCase.pwcText, afRectangle, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF,
                       FS::FLAG_WRAP | FS::FLAG_IN_RECT | FS::FLAG_JUSTIFY);
        EXPECT_EQ(xAsserts.Count(), 0u);
        ASSERT_EQ(s_xDrawn.size(), 4u);
        EXPECT_FLOAT_EQ(s_xDrawn[0].fX, rxCase.fA);
        EXPECT_FLOAT_EQ(s_xDrawn[1].fX, rxCase.fB);
        EXPECT_FLOAT_EQ(s_xDrawn[2].fX, 100.0f);
    }

    // Centred in the rectangle with 0x100, centred on y without it.
    s_xDrawn.clear();
    FS::RenderText(u"ab", afRectangle, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF,
                   FS::FLAG_IN_RECT | FS::FLAG_VCENTRE | FS::FLAG_CENTRE);
    ASSERT_EQ(s_xDrawn.size(), 2u);
    EXPECT_FLOAT_EQ(s_xDrawn[0].fX, 120.0f);
    EXPECT_FLOAT_EQ(s_xDrawn[0].fY, 117.0f);
    s_xDrawn.clear();
    FS::RenderText(u"ab", nullptr, 300.0f, 100.0f, 1.0f, 1.0f, 0xFFFFFFFF, FS::FLAG_VCENTRE | FS::FLAG_RIGHT);
    ASSERT_EQ(s_xDrawn.size(), 2u);
    EXPECT_FLOAT_EQ(s_xDrawn[0].fX, 280.0f);
    EXPECT_FLOAT_EQ(s_xDrawn[0].fY, 92.0f);

    // Laying out only: nothing drawn, the end values still set (in screen fractions here).
    s_xDrawn.clear();
    EXPECT_FALSE(FS::RenderText(u"abc\nd", nullptr, 0.5f, 0.5f, 1.0f, 1.0f, 0xFFFFFFFF,
                                FS::FLAG_LAYOUT_ONLY | FS::FLAG_SCREEN_FRACTIONS));
    EXPECT_TRUE(s_xDrawn.empty());
    EXPECT_FLOAT_EQ(FS::GetTextEndX(), (320.0f + 10.0f) / 640.0f);
    EXPECT_FLOAT_EQ(FS::GetTextMaxX(), (320.0f + 30.0f) / 640.0f);
    EXPECT_FLOAT_EQ(FS::GetTextEndY(), (240.0f + 32.0f) / 480.0f);
}

TEST_F(Fonts, ASizeEscapeScalesTheTextWithoutShowingAndBadRectanglesAreRefused)
{
    LoadLayoutFont();
    FS::RenderText(u"\uE0002\uE000ab", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF, 0);
    ASSERT_EQ(s_xDrawn.size(), 2u);
    EXPECT_EQ(s_xDrawn[0].wc, u'a');
    EXPECT_FLOAT_EQ(s_xDrawn[1].fX, 20.0f);
    AssertCapture xAsserts;
    InputRefusalCapture xRefusals;
    s_xDrawn.clear();
    FS::RenderText(u"\uE0003ab", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF, 0);
    EXPECT_TRUE(xRefusals.HasMessage("Expected TEVRA_FONT_SIZE_SPECIAL_CHAR"));
    ASSERT_EQ(s_xDrawn.size(), 0u) << "the nine characters after the opening mark were all read as the number";
    const f32 afBackwards[4] = {100.0f, 0.0f, 50.0f, 10.0f};
    EXPECT_FALSE(FS::RenderText(u"ab", afBackwards, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF, 0));
    EXPECT_TRUE(xAsserts.HasMessage("Invalid Rectangle"));
    EXPECT_FLOAT_EQ(FS::GetTextWidth(u"ab\nabcd", nullptr, 1.0f, 0), 40.0f);
    EXPECT_FLOAT_EQ(FS::GetTextHeight(u"ab\nabcd", nullptr, 2.0f, 1.0f, 0), 48.0f);
}

TEST_F(Fonts, ThePrintCallsFormatTheirTextAndDrawItAtScaleOneOrInTheRectangle)
{
    LoadLayoutFont();
    FS::PrintAt(10.0f, 20.0f, 0xFFFFFFFF, 0, "%s%c", "ab", 'c');
    FS::PrintWideAt(10.0f, 40.0f, 0xFFFFFFFF, 0, u"%s", u"de");
    const f32 afRectangle[4] = {100.0f, 50.0f, 160.0f, 200.0f};
    FS::PrintWideInRect(afRectangle, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF, FS::FLAG_CENTRE, u"%s", u"fg");
    std::u16string xLetters;
    for (const Drawn& rxDrawn : s_xDrawn)
        xLetters += rxDrawn.wc;
    ASSERT_EQ(xLetters, u"abcdefg");
    EXPECT_FLOAT_EQ(s_xDrawn[2].fX, 30.0f) << "scale 1: ten pixels a letter";
    EXPECT_FLOAT_EQ(s_xDrawn[2].fY, 20.0f);
    EXPECT_FLOAT_EQ(s_xDrawn[3].fY, 40.0f);
    EXPECT_FLOAT_EQ(s_xDrawn[5].fX, 120.0f) << "centred in the rectangle";
    EXPECT_FLOAT_EQ(s_xDrawn[5].fY, 50.0f);
}
