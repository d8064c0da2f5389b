// The game's fonts, colours and inline characters, drawn through the engine's fonts and text layout into a quad
// recorder that takes the place of the device's batches.

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include "GameFontFixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using FS = GLYNT_Font_System;
using PF = GLYNT_Project_Font;

// The string starts with a colour code, which draws no quad, so the three quads are the icon, A
// and b. The call's red has alpha 0x80: the icon keeps only that alpha and goes white, while the
// letters take the code's colour whole, alpha included.
TEST_F(GameFontFixture, ANameWithARankIconKeepsTheIconsColoursAndDrawsTheNameInTheCodesColour)
{
    const std::u16string xName = std::u16string(u"\uEA93") + PF::GetRankGlyph(5) + u"Ab";
    Draw(xName, 0x80FF0000);
    ASSERT_EQ(m_xQuads.size(), 3u);
    EXPECT_EQ(m_xQuads[0].iTexture, m_iIconTexture);
    EXPECT_EQ(m_xQuads[0].uColour, 0x80FFFFFFu) << "white with the text's alpha";
    EXPECT_FLOAT_EQ(m_xQuads[0].fWidth, 32.0f);
    // The icon is 32 high on a 16 high line, so centring lifts its top 8 above the line's top.
    EXPECT_FLOAT_EQ(m_xQuads[0].fTop, TOP + (16.0f - 32.0f) * 0.5f) << "centred on the line";
    EXPECT_EQ(m_xQuads[1].uColour, 0xFFFFFFFFu);
    EXPECT_EQ(m_xQuads[2].uColour, 0xFFFFFFFFu);
    // The icon's advance is a hair more than its width. At 32 a float comparison allows only about
    // 0.000015, so the 0.0001 has to be in the expected value.
    EXPECT_FLOAT_EQ(m_xQuads[1].fLeft, 32.0f + 0.0001f);
}

TEST_F(GameFontFixture, AColourCodeChangesWhatFollowsAndIconsKeepTheCallsColour)
{
    Draw(u"A\uEA95B\uE856\uEAA0C\uEAA3", 0xFF112233);
    ASSERT_EQ(m_xQuads.size(), 4u);
    EXPECT_EQ(m_xQuads[0].uColour, 0xFF112233u);
    EXPECT_EQ(m_xQuads[1].uColour, 0xFF802D26u);
    EXPECT_EQ(m_xQuads[2].iTexture, m_iIconTexture);
    // The icon stands between the code and the reset, where a letter would still be 802D26. Unlike
    // the rank icon above it takes the call's red, green and blue too, not just the alpha.
    EXPECT_EQ(m_xQuads[2].uColour, 0xFF112233u) << "a tinted icon takes the call's colour, not the code's";
    EXPECT_EQ(m_xQuads[3].uColour, 0xFF112233u) << "back to the call's colour";
    // Another call starts in its own colour.
    Draw(u"D", 0xFF445566);
    EXPECT_EQ(m_xQuads.back().uColour, 0xFF445566u);
}

TEST_F(GameFontFixture, BlanksCaretsAndTheReservedCode)
{
    // E817 is the blank icon and B is a letter of its own. The blank still moves the pen, so B
    // starts 20 after A.
    Draw(u"A\uE817B", 0xFFFFFFFF);
    ASSERT_EQ(m_xQuads.size(), 2u) << "the blank draws nothing";
    EXPECT_FLOAT_EQ(m_xQuads[1].fLeft - m_xQuads[0].fLeft, 20.0f) << "a letter and a space";

    Draw(u"\uEAA1", 0xFF000000);
    // One quad and not three: Draw leaves only its own call's quads in the recorder.
    ASSERT_EQ(m_xQuads.size(), 1u);
    EXPECT_EQ(m_xQuads[0].iTexture, Tevra_Quad2D::TEXTURE_NONE);
    // The caret is a plain untextured quad that ignores the call's black and stays white. On the
    // 16 high line it is 3.2 wide and 12.8 high, and starts 0.8 below the line's top.
    EXPECT_EQ(m_xQuads[0].uColour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(m_xQuads[0].fWidth, 0.2f * 16.0f);
    EXPECT_FLOAT_EQ(m_xQuads[0].fHeight, 0.8f * 16.0f);
    EXPECT_FLOAT_EQ(m_xQuads[0].fTop, TOP + 0.05f * 16.0f);

    // The reserved code is reported as refused input, not as an assert, so this capture has to be
    // alive before the Draw call.
    InputRefusalCapture xRefusals;
    Draw(u"\uEAA2", 0xFFFFFFFF);
    EXPECT_TRUE(m_xQuads.empty());
    EXPECT_TRUE(xRefusals.HasMessage("Special char colouring not implemented yet."));
}

TEST_F(GameFontFixture, TheSmallFontShrinksIconsButOnlyPadButtonsAdvanceLess)
{
    FS::SetFont(GLYNT_FONT_SMALL);
    // Both icons are drawn at 32 x 0.7 = 22.4, but only E801 moves the pen by 22.4. After E8A1 the
    // letter starts at the full 32, so a change that ties the advance to the drawn width breaks
    // the second case.
    for (const auto& [wcIcon, fAdvance] : {std::pair{u'\uE801', 32.0f * 0.7f}, std::pair{u'\uE8A1', 32.0f}})
    {
        Draw(std::u16string(1, wcIcon) + u"A", 0xFFFFFFFF);
        ASSERT_EQ(m_xQuads.size(), 2u);
        EXPECT_FLOAT_EQ(m_xQuads[0].fWidth, 32.0f * 0.7f) << static_cast<int>(wcIcon);
        EXPECT_NEAR(m_xQuads[1].fLeft, fAdvance, 1e-4f) << static_cast<int>(wcIcon);
    }
    // A weapon icon sits lower by its offset.
    Draw(u"\uE8A1", 0xFFFFFFFF);
    // The small font's line is 10 high. The offset of 10 shrinks to 7 and centring the 22.4 high
    // icon gives -6.2, so the top lands 0.8 below TOP.
    EXPECT_FLOAT_EQ(m_xQuads[0].fTop, TOP + 10.0f * 0.7f + (10.0f - 32.0f * 0.7f) * 0.5f);
}

TEST_F(GameFontFixture, FontIndexesOutsideTheTableAreReportedAndTheFontKept)
{
    FS::SetFont(GLYNT_FONT_SMALL);
    const s32 iSmall = Tevra_Font_System::GetCurrentFontHandle();
    // The two handles must differ, or the loop below could not tell a kept small font from a fall
    // back to the default one.
    EXPECT_NE(iSmall, FS::GetFont(GLYNT_FONT_DEFAULT));
    for (s32 iFont : {5, -1, 1000000})
    {
        // A fresh capture for each index makes every bad index report for itself. SetFont answers
        // the handle still in use, whereas GetFont answers -1 for the same index.
        AssertCapture xAsserts;
        EXPECT_EQ(FS::SetFont(iFont), iSmall);
        EXPECT_EQ(FS::GetCurrentFont(), GLYNT_FONT_SMALL);
        EXPECT_EQ(FS::GetFont(iFont), -1);
        EXPECT_TRUE(xAsserts.HasMessage("Invalid font"));
    }
}

TEST(GameFontTables, ColoursTextTypesWeaponsRanksAndTeams)
{
    // Indexes on either side of the table, 21 and -1, share one fallback colour, while 20 still
    // has its own.
    EXPECT_EQ(FS::GetColour(21, 1.0f), 0xFFDFCEA7u);
    EXPECT_EQ(FS::GetColour(-1, 1.0f), 0xFFDFCEA7u);
    // 0.5 x 255 = 127.5 is cut to 0x7F here and in PackColour, but ScaleAlpha below rounds the
    // same product up to 0x80. The two roundings are not interchangeable.
    EXPECT_EQ(FS::GetColour(0, 0.5f), 0x7F802D26u) << "alpha truncated";
    EXPECT_EQ(FS::GetColour(20, 1.0f), 0xFF4063FFu);
    EXPECT_EQ(FS::GetTextTypeColourIndex(3), 2u);
    EXPECT_EQ(FS::GetTextTypeColourIndex(6), 4u);
    EXPECT_EQ(FS::GetTextTypeColourIndex(-1), 4u);
    EXPECT_EQ(FS::ScaleAlpha(0xFF123456, 0.5f), 0x80123456u);
    EXPECT_EQ(FS::PackColour(1.0f, 0.5f, 0.0f, 1.0f), 0xFF7F00FFu);
    // The low bit is dropped in both calls. Together with 0x200 it is also reported, which the
    // capture below checks.
    EXPECT_EQ(FS::CheckTextFormat(0x81), 0x80u);
    {
        AssertCapture xAsserts;
        EXPECT_EQ(FS::CheckTextFormat(0x201), 0x200u);
        EXPECT_TRUE(xAsserts.HasMessage("Capitalised"));
    }

    // The glyph can't be computed from the weapon code: code 1 gives E8A1, but code 9 gives E8AA
    // and not E8A9, and later codes drift further. Codes without an icon give E856, which code 20
    // also has as its own.
    const std::pair<u32, char16_t> axWeapons[] = {{1, 0xE8A1}, {9, 0xE8AA}, {19, 0xE8B4}, {20, 0xE856}, {21, 0xE8B6},
                                                  {29, 0xE8BB}, {33, 0xE8BC}, {35, 0xE8BD}, {0, 0xE856}, {34, 0xE856},
                                                  {36, 0xE856}, {63, 0xE856}};
    for (const auto& [uCode, wcGlyph] : axWeapons)
        EXPECT_EQ(static_cast<int>(PF::GetWeaponGlyph(uCode)), static_cast<int>(wcGlyph)) << uCode;

    // Rank 19 is the last one accepted, at E8C0 + 19 = E8D3. Ranks outside the table are reported
    // and drawn as E8C0.
    EXPECT_EQ(PF::GetRankGlyph(19), u'\uE8D3');
    EXPECT_EQ(PF::GetRankTextureHash(1), Tevra_HashName("icon_pv2.tga"));
    {
        AssertCapture xAsserts;
        EXPECT_EQ(PF::GetRankGlyph(20), u'\uE8C0');
        EXPECT_EQ(PF::GetRankGlyph(-3), u'\uE8C0');
        EXPECT_TRUE(xAsserts.HasMessage("Invalid Rank"));
    }
    EXPECT_EQ(PF::GetTeamGlyph(0), u'\uEA9A');
    EXPECT_EQ(PF::GetTeamGlyph(4), u'\uEA9D');
    // A team number outside the table gets a glyph of its own, EA91, so a caller need not check
    // for a missing one.
    EXPECT_EQ(PF::GetTeamGlyph(-7), u'\uEA91');

    // Every row has its own character in the icon range; only the blank has no tile name.
    std::set<char16_t> xSeen;
    for (u32 u = 0; u < PF::NUM_INLINE_ICONS; ++u)
    {
        const GLYNT_InlineIcon& rxIcon = PF::GetIcons()[u];
        // The insert fails on a character already seen. Two rows with one character would leave
        // text no way to name the second icon.
        EXPECT_TRUE(xSeen.insert(rxIcon.wcCharacter).second) << static_cast<int>(rxIcon.wcCharacter);
        EXPECT_GE(rxIcon.wcCharacter, 0xE801);
        EXPECT_LE(rxIcon.wcCharacter, 0xE8D3);
        // Comparing the two conditions checks both directions: the blank must have an empty name,
        // and a row with an empty name must be the blank.
        EXPECT_EQ(rxIcon.pcTextureName[0] == 0, rxIcon.wcCharacter == PF::BLANK_ICON);
    }
}
