/*
 * Writes two fonts and one page of icon tiles into a temporary current directory, loads them
 * through the engine, and then swaps the renderer's quad output for a list in the fixture. Draw
 * empties that list and renders one string, so a test reads the quads of its latest call. The
 * setup order matters: files go to disk before the systems that load them start, and icons are
 * resolved after their tiles exist. TearDown takes the sink and hooks away first, then shuts the
 * systems down.
 */
#pragma once
// Test support for the game's text: the two game fonts and an icon tile for every inline icon, loaded from files
// the content writer makes, the game's font hooks installed, and every quad recorded instead of batched.

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/AssertCapture.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct RecordedQuad
{
    f32 fLeft, fTop, fWidth, fHeight;
    u32 uColour;
    s32 iTexture;
};

class GameFontFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace RC = Tevra_RenderContent;
        Tevra_FileAccess::Initialise();
        Tevra_Material_System::Initialise();
        Tevra_TextureManagement::Initialise();
        Tevra_TiledTextureManagement::Initialise();
        Tevra_Font_System::Initialise();
        Tevra_Render::SetScreenSize(1024, 768);

        // Large font: 10 pixels a character, 16 high; small font: 10 high.
        Tevra_ChunkWriter xFonts;
        RC::WriteFont(xFonts, RC::Font{"Prototype_20.fnt", 16.0f, {Page("\\fonts\\p20.tga")}});
        RC::WriteFont(xFonts, RC::Font{"Prototype_11.fnt", 10.0f, {Page("\\fonts\\p11.tga")}});
        Save("fonts/GLYNTFonts.tvx", xFonts);
        // Every icon a 32 x 32 tile of one 256 x 256 page.
        std::vector<RC::Tile> xTiles;
        // Icons without a texture name get no tile. The rest share one rectangle of the page,
        // 0.125 of 256 on a side, which is 32 pixels.
        for (u32 u = 0; u < GLYNT_Project_Font::NUM_INLINE_ICONS; ++u)
            if (const char* pcName = GLYNT_Project_Font::GetIcons()[u].pcTextureName; pcName[0])
                xTiles.push_back({0.125f, 0.25f, 0.25f, 0.375f, 256.0f, 256.0f, pcName});
        Tevra_ChunkWriter xTileFile;
        RC::WriteTiledTexture(xTileFile, "icons.tga", xTiles);
        Save("icons.tvx", xTileFile);
        {
            // The capture ends with this block, so it covers the loading and not the drawing a
            // test does later.
            AssertCapture xAsserts; // the page pictures are not here
            GLYNT_Font_System::Initialise();
            Tevra_Chunk_Loaders::LoadFile("icons.tvx");
            Tevra_TiledTextureManagement::ReloadTileTextures();
        }
        // Must follow the tile load, because an icon's iTile is looked up among the loaded tiles.
        GLYNT_Project_Font::ResolveIconTiles();
        // All icon tiles sit on one page, so the texture of this one icon identifies the quads of
        // any icon.
        m_iIconTexture = Tevra_TiledTextureManagement::GetTile(GLYNT_Project_Font::FindIcon(0xE8C0)->iTile)->m_iTextureIndex;
        Tevra_Project_Font_System xHooks;
        GLYNT_Project_Font::FillHooks(xHooks);
        Tevra_Font_System::SetProjectHooks(&xHooks);
        Tevra_Direct3D::SetQuadSink(&Record, this);
    }
    void TearDown() override
    {
        // The sink holds a raw pointer to this fixture, so it goes before anything else is taken
        // down.
        Tevra_Direct3D::SetQuadSink(nullptr, nullptr);
        Tevra_Font_System::SetProjectHooks(nullptr);
        GLYNT_Font_System::Shutdown();
        Tevra_Font_System::Shutdown();
        Tevra_TiledTextureManagement::ReleaseAllTiles();
        // Resolving again after the release keeps this test's tile indices from staying in the
        // icon table, which is static and outlives the fixture.
        GLYNT_Project_Font::ResolveIconTiles();
        Tevra_TextureManagement::Shutdown();
        Tevra_Material_System::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    // Draws the text at the left edge, TOP pixels down, recording only its quads.
    static constexpr f32 TOP = 100.0f;
    void Draw(const std::u16string& xText, u32 uColour)
    {
        m_xQuads.clear();
        GLYNT_Font_System::RenderText(xText.c_str(), nullptr, 0.0f, TOP, 1.0f, 1.0f, uColour, 0);
    }

    static Tevra_RenderContent::GlyphPage Page(const std::string& xTexture)
    {
        Tevra_RenderContent::GlyphPage xPage{xTexture, 32, 126, 256, 256, {}};
        // Both ends are included, giving 95 glyphs, which must match the 32 to 126 range declared
        // for the page.
        for (u32 u = 32; u <= 126; ++u)
            xPage.xGlyphs.push_back({0.0f, 0.0f, 10.0f, static_cast<u16>(u)});
        return xPage;
    }
    // Finishes the writer with its end marker, so a writer is saved once and gets no more chunks
    // afterwards.
    void Save(const std::string& xPath, Tevra_ChunkWriter& rxWriter)
    {
        std::filesystem::create_directories((m_xFolder.Path() / xPath).parent_path());
        rxWriter.WriteEndMarker();
        rxWriter.SaveToFile((m_xFolder.Path() / xPath).string());
    }
    static void Record(const Tevra_Quad2D& rxQuad, void* pUser)
    {
        // Corner 1 gives the right edge and corner 3 the bottom. Corners at x 10 and 20 and y 100
        // and 116 become left 10, top 100, width 10, height 16. The colour is that of corner 0.
        static_cast<GameFontFixture*>(pUser)->m_xQuads.push_back(
            {rxQuad.m_afX[0], rxQuad.m_afY[0], rxQuad.m_afX[1] - rxQuad.m_afX[0], rxQuad.m_afY[3] - rxQuad.m_afY[0],
             rxQuad.m_auColour[0], rxQuad.m_iTexture});
    }

    TempCurrentDirectory m_xFolder;
    std::vector<RecordedQuad> m_xQuads;
    s32 m_iIconTexture = -1;
};
