// Draws arbitrary UTF-16 text through the game's font hooks, in every game font, with
// wrapping, alignment and clipping, into a quad sink in place of the device. A player's name line is built the way
// the game builds it from another machine's rank, team and name. Every character, icon code, colour code, rank
// and team must draw without a read outside the tables.
//
// Input: byte 0 font index, byte 1 flags, byte 2 rank, byte 3 team, bytes 4..7 colour, then the text
// as little-endian 16-bit units.

#include "FuzzSupport.h"

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "PC/Rendering/Tevra_GL.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
u64 s_uQuads = 0;
void CountQuad(const Tevra_Quad2D& rxQuad, void*)
{
    for (u32 u = 0; u < 4; ++u)
        if (rxQuad.m_afX[u] != rxQuad.m_afX[u])
            std::abort(); // a NaN corner
    ++s_uQuads;
}

// A font of ' '..'~', every character 9 pixels wide.
Tevra_Font* MakeFont(const char* pcName, f32 fHeight)
{
    Tevra_Font* pxFont = TEVRA_NEW Tevra_Font();
    std::strncpy(pxFont->m_szFileName, pcName, Tevra_Font::NAME_CHARS - 1);
    pxFont->m_fHeight = fHeight;
    pxFont->m_uNumGlyphPages = 1;
    pxFont->m_pxGlyphPages = TEVRA_NEW_ARRAY(Tevra_GlyphPage, 1);
    Tevra_GlyphPage& rxPage = pxFont->m_pxGlyphPages[0];
    rxPage.m_uFirstCharacter = 32;
    rxPage.m_uLastCharacter = 126;
    rxPage.m_uTextureWidth = rxPage.m_uTextureHeight = 256;
    rxPage.m_uNumGlyphs = 95;
    rxPage.m_pxGlyphs = TEVRA_NEW_ARRAY(Tevra_Glyph, 95);
    for (u32 u = 0; u < 95; ++u)
        rxPage.m_pxGlyphs[u] = {0.0f, 0.0f, 9.0f, static_cast<u16>(32 + u), 0xFFFF};
    return pxFont;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Render::SetScreenSize(640, 480);
    Tevra_Font_System::AddFont(MakeFont("\\fonts\\Prototype_20", 16.0f));
    Tevra_Font_System::AddFont(MakeFont("\\fonts\\Prototype_11", 10.0f));
    // Tiles for every icon but the last few rows, so that rows without a tile are met too.
    for (u32 u = 0; u + 5 < GLYNT_Project_Font::NUM_INLINE_ICONS; ++u)
    {
        const char* pcName = GLYNT_Project_Font::GetIcons()[u].pcTextureName;
        if (!pcName[0] || Tevra_TiledTextureManagement::FindTile(Tevra_HashName(pcName)) >= 0)
            continue;
        Tevra_TextureTile xTile;
        xTile.m_fU0 = 0.0f;
        xTile.m_fV0 = 0.0f;
        xTile.m_fU1 = 0.125f;
        xTile.m_fV1 = 0.125f;
        xTile.m_fPageWidth = xTile.m_fPageHeight = 256.0f;
        Tevra_TiledTextureManagement::AddTile(Tevra_HashName(pcName), xTile);
    }
    GLYNT_Project_Font::ResolveIconTiles();
    // Both fonts by their names; the other game fonts stay unloaded handles.
    GLYNT_Font_System::Initialise();
    Tevra_Project_Font_System xHooks;
    GLYNT_Project_Font::FillHooks(xHooks);
    Tevra_Font_System::SetProjectHooks(&xHooks);
    Tevra_Direct3D::SetQuadSink(&CountQuad, nullptr);
    GLYNT_HUD_Settings::UpdateScale();
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize < 8)
        return 0;
    // The font and the rank are the program's choices (the game checks another machine's rank before it draws
    // one): only valid ones are drawn.
    const s32 iFont = puData[0] % GLYNT_NUM_FONTS;
    const u32 uFlags = puData[1];
    const s32 iRank = puData[2] % GLYNT_Project_Font::NUM_RANKS;
    const s32 iTeam = static_cast<s8>(puData[3]);
    u32 uColour = 0;
    std::memcpy(&uColour, puData + 4, 4);
    std::vector<char16_t> xText;
    for (size_t u = 8; u + 1 < uSize && xText.size() < 2048; u += 2)
        xText.push_back(static_cast<char16_t>(puData[u] | (puData[u + 1] << 8)));
    xText.push_back(0);

    GLYNT_Font_System::SetFont(iFont);
    // Wrap, centre, right, bottom, vertical centre, justify, shadow: chosen by the flag byte.
    const u32 uTextFlags = ((uFlags & 1) ? Tevra_Font_System::FLAG_WRAP : 0) |
                           ((uFlags & 2) ? Tevra_Font_System::FLAG_CENTRE : 0) |
                           ((uFlags & 4) ? Tevra_Font_System::FLAG_RIGHT : 0) |
                           ((uFlags & 8) ? Tevra_Font_System::FLAG_BOTTOM : 0) |
                           ((uFlags & 16) ? Tevra_Font_System::FLAG_VCENTRE : 0) |
                           ((uFlags & 32) ? Tevra_Font_System::FLAG_JUSTIFY : 0) |
                           ((uFlags & 64) ? Tevra_Font_System::FLAG_SHADOW : 0);
    const f32 afRectangle[4] = {10.0f, 10.0f, 200.0f, 120.0f};
    GLYNT_Font_System::PrintWideInRect(afRectangle, 0.0f, 0.0f, 1.0f, 1.0f, uColour, uTextFlags, xText.data());
    GLYNT_Font_System::RenderText(xText.data(), nullptr, 300.0f, 200.0f, 1.0f, 0.5f, uColour, uTextFlags);
    GLYNT_HUD_Settings::DrawTextInRect(xText.data(), {0.0f, 0.0f, 300.0f, 100.0f}, 1.0f, uTextFlags, 1.0f, uColour);
    (void)GLYNT_HUD_Settings::GetTextWidth(xText.data(), 1.0f);

    // A player's name line from another machine: white, rank icon, blank, team colour, name, end of colour.
    std::vector<char16_t> xName = {0xEA93, GLYNT_Project_Font::GetRankGlyph(iRank), GLYNT_Project_Font::BLANK_ICON,
                                   GLYNT_Project_Font::GetTeamGlyph(iTeam)};
    xName.insert(xName.end(), xText.begin(), xText.end() - 1);
    xName.push_back(GLYNT_Project_Font::END_COLOUR);
    xName.push_back(GLYNT_Project_Font::GetWeaponGlyph(static_cast<u32>(iRank) & 0x3F));
    xName.push_back(0);
    GLYNT_Font_System::RenderText(xName.data(), nullptr, 20.0f, 300.0f, 1.0f, 1.0f, uColour, 0);
    (void)GLYNT_Project_Font::GetRankTextureHash(iRank);
    return 0;
}
