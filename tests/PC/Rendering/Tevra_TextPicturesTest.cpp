// Text and tiles drawn on the real OpenGL device at 160 x 120: a font rendered from DejaVu Sans by the content
// writer (through FreeType) and loaded from its FONT, FNTK and page texture files, laid out wrapped, justified,
// hyphenated, centred with a shadow, right-aligned and clipped; and two tiles of a code-made tile page.

#include "RenderTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Rendering/Tevra_CommandConsole_Display.h"
#include "Independent/Rendering/Tevra_DebugText.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/Core/Tevra_HashName.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/AssertCapture.h"
#include "Support/PictureCompare.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/Tevra_FontRenderer.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
namespace RC = Tevra_RenderContent;

// An absolute path, so the font must be installed on the machine that runs the tests. Each test
// asserts that the renderer's error text is empty before it uses the result.
constexpr char FONT_FILE[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Brings up the systems that text and tiles need, on top of the real device. Content is written
// into a temporary current directory, so the loaders find it by relative names.
class TextPictures : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        Tevra_FileAccess::Initialise();
        Tevra_Material_System::Initialise();
        Tevra_TextureManagement::Initialise();
        Tevra_TiledTextureManagement::Initialise();
        Tevra_Font_System::Initialise();
    }
    // Takes the systems down in the reverse of their start. The tiles refer to textures by index,
    // so they are released while texture management is still up, and the device goes last.
    void TearDown() override
    {
        Tevra_Font_System::Shutdown();
        Tevra_TiledTextureManagement::ReleaseAllTiles();
        Tevra_TextureManagement::Shutdown();
        Tevra_Material_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        GLDeviceTest::TearDown();
    }

    // The folders are made first because a stream does not create them. The stream is a temporary,
    // so the file is flushed and closed when the statement ends and a loader can read it straight
    // after.
    void Write(const std::string& xPath, const std::vector<u8>& xBytes)
    {
        const std::filesystem::path xFull = m_xFolder.Path() / xPath;
        std::filesystem::create_directories(xFull.parent_path());
        std::ofstream(xFull, std::ios::binary).write(reinterpret_cast<const char*>(xBytes.data()),
                                                     static_cast<std::streamsize>(xBytes.size()));
    }

    // As a member it is built before SetUp runs and outlasts TearDown, so the files stay in place
    // for as long as the systems are up.
    TempCurrentDirectory m_xFolder;
};

// Covers the whole target with opaque colours (every alpha is FF), so nothing drawn earlier can
// show in the picture. Texture -1 means that the quad has none.
void DrawBackground()
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(0.0f, 0.0f, 160.0f, 120.0f);
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(0xFF203048, 0xFF203048, 0xFF101418, 0xFF101418);
    xQuad.m_iTexture = -1;
    xQuad.m_iBlend = 0;
    xQuad.Render(true);
}

// Draws a tile at twice its size in texels, with white corners so that the page's own colours come
// through. The texture rectangle takes a corner and an extent, hence the differences, not the
// second corner.
void DrawTile(const Tevra_TextureTile& rxTile, f32 fX, f32 fY)
{
    Tevra_Quad2D xQuad = {};
    // The size comes from the share of the page that the tile covers: 0.0 to 0.5 of a page 16 wide
    // is 8 texels, drawn 16 wide.
    const f32 fWidth = (rxTile.m_fU1 - rxTile.m_fU0) * rxTile.m_fPageWidth;
    const f32 fHeight = (rxTile.m_fV1 - rxTile.m_fV0) * rxTile.m_fPageHeight;
    xQuad.SetRectangle(fX, fY, fWidth * 2.0f, fHeight * 2.0f);
    xQuad.SetTextureRectangle(rxTile.m_fU0, rxTile.m_fV0, rxTile.m_fU1 - rxTile.m_fU0, rxTile.m_fV1 - rxTile.m_fV0);
    xQuad.SetColours(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    xQuad.m_iTexture = rxTile.m_iTextureIndex;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
}
} // namespace

TEST_F(TextPictures, TextAndTilesMatchTheirReference)
{
    // The last argument is the page's texture name as the font will ask for it.
    // "\fonts\dejavu11.tga" is found as graphics/fonts/dejavu11.tga, so the file written below
    // must keep the matching path.
    const Tevra_FontRenderer::Result xRendered =
        Tevra_FontRenderer::Render(FONT_FILE, 11, 32, 126, 128, "dejavu11.fnt", "\\fonts\\dejavu11.tga");
    ASSERT_TRUE(xRendered.xError.empty()) << xRendered.xError;
    Write("graphics/fonts/dejavu11.tga", RC::MakeTGA(xRendered.xPage, 32));

    // A tile page of four coloured squares with a white border, tiles for two of them.
    RC::Image xTilePage{16, 16, std::vector<u32>(256, 0xFFFFFFFF)};
    const u32 auQuarter[4] = {0xFFE04040, 0xFF40C040, 0xFF4060E0, 0xFFE0C020};
    // Running from 1 to 14 leaves the outer ring of texels white. The index picks a quarter by
    // halves: x 9, y 3 gives 0 * 2 + 1, the green one, and x 12, y 12 gives 1 * 2 + 1, the gold
    // one.
    for (u32 uY = 1; uY < 15; ++uY)
        for (u32 uX = 1; uX < 15; ++uX)
            xTilePage.xTexels[uY * 16 + uX] = auQuarter[(uY / 8) * 2 + uX / 8];
    Write("graphics/hud/icons.tga", RC::MakeTGA(xTilePage, 32));

    Tevra_ChunkWriter xWriter;
    RC::WriteTextureNames(xWriter, {"\\hud\\icons.tga"});
    // The tiles take the first and last quarters of the page. The green and blue quarters lie in
    // neither tile, so wrong texture coordinates would show as a wrong colour.
    RC::WriteTiledTexture(xWriter, "\\hud\\icons.tga",
                          {{0.0f, 0.0f, 0.5f, 0.5f, 16.0f, 16.0f, "red"}, {0.5f, 0.5f, 1.0f, 1.0f, 16.0f, 16.0f, "gold"}});
    RC::WriteFont(xWriter, xRendered.xFont);
    RC::WriteFontKerning(xWriter, xRendered.xKerning);
    xWriter.WriteEndMarker();
    xWriter.SaveToFile((m_xFolder.Path() / "ui.tvx").string());
    ASSERT_TRUE(Tevra_TextureManagement::LoadFileInGroup("ui.tvx", 1));
    // Comes after the load and before the first draw, because DrawTile takes the texture index
    // straight from the tile.
    Tevra_TiledTextureManagement::ReloadTileTextures();
    ASSERT_TRUE(Tevra_Font_System::IsInitialised());

    using FS = Tevra_Font_System;
    Tevra_Render::BeginFrame();
    DrawBackground();
    const f32 afBox[4] = {6.0f, 6.0f, 96.0f, 70.0f};
    // The box is 90 wide, too narrow for the last word on one line, so that word has to be
    // hyphenated as well as wrapped.
    FS::RenderText(u"Wrapped and justified text runs on: incomprehensibilities", afBox, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF,
                   FS::FLAG_WRAP | FS::FLAG_IN_RECT | FS::FLAG_JUSTIFY);
    // With no box the position is a point on the screen: the middle of the text when centred, and
    // its right end for the right-aligned line below.
    FS::RenderText(u"Shadow", nullptr, 128.0f, 8.0f, 1.0f, 1.0f, 0xFFFFE060, FS::FLAG_CENTRE | FS::FLAG_LIGHT_SHADOW);
    FS::RenderText(u"Right", nullptr, 154.0f, 24.0f, 1.0f, 1.0f, 0xFF80FF80, FS::FLAG_RIGHT);
    const f32 afClip[4] = {104.0f, 44.0f, 140.0f, 54.0f};
    // Here the position is an offset from the box's corner, so the text starts at x 106 and is cut
    // at the box's right edge, 140.
    FS::RenderText(u"Clipped", afClip, 2.0f, 0.0f, 1.0f, 1.0f, 0xFF80C0FF, FS::FLAG_IN_RECT);
    // The escape takes exactly four hex digits, so this is U+E000, the character 2, U+E000 and
    // then "Big", not one longer code.
    FS::RenderText(u"\uE0002\uE000Big", nullptr, 8.0f, 82.0f, 1.0f, 1.0f, 0xFFFF8080, 0);
    DrawTile(*Tevra_TiledTextureManagement::GetTileByKey(Tevra_HashName("red")), 110.0f, 80.0f);
    DrawTile(*Tevra_TiledTextureManagement::GetTileByKey(Tevra_HashName("gold")), 132.0f, 80.0f);
    // Quads are gathered into batches, so they must be sent to the device before the pixels are
    // read, or the last of them would be absent from the picture.
    Tevra_Direct3D::FlushPrimitiveBatches();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/text_and_tiles.png"));
}

// The console, down over the whole 160 x 120 screen, with its output lines and input line in the DejaVu font, and
// debug text over it in the fixed-pitch grid font (right-aligned, centred, and a block kept for two frames).
TEST_F(TextPictures, TheConsoleAndDebugTextMatchTheirReference)
{
    const Tevra_FontRenderer::Result xRendered =
        Tevra_FontRenderer::Render(FONT_FILE, 11, 32, 126, 128, "dejavu11.fnt", "\\fonts\\dejavu11.tga");
    ASSERT_TRUE(xRendered.xError.empty()) << xRendered.xError;
    Write("graphics/fonts/dejavu11.tga", RC::MakeTGA(xRendered.xPage, 32));
    const RC::Image xGrid = Tevra_FontRenderer::RenderDebugFontGrid("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_EQ(xGrid.uWidth, 256u);
    Write("graphics/tools/font.dds", RC::MakeDDS(xGrid, 32));
    Tevra_ChunkWriter xWriter;
    // No kerning chunk is written here, unlike in the test above, so the console's lines are laid
    // out from the font chunk alone.
    RC::WriteFont(xWriter, xRendered.xFont);
    xWriter.WriteEndMarker();
    xWriter.SaveToFile((m_xFolder.Path() / "fonts.tvx").string());
    ASSERT_TRUE(Tevra_TextureManagement::LoadFileInGroup("fonts.tvx", 1));

    Tevra_CommandConsole::ProjectHooks xHooks = {};
    // A lambda without captures converts to the plain function pointer that the hook needs. The
    // hooks are set before Initialise so that the console gets this display as its IO.
    xHooks.pfnCreateIO = []() -> Tevra_CommandConsole_IO* { return TEVRA_NEW Tevra_CommandConsole_Display(); };
    Tevra_CommandConsole::SetProjectHooks(&xHooks);
    Tevra_CommandConsole::Initialise();
    Tevra_CommandConsole::SetTextBorder(1.0f);
    Tevra_CommandConsole::ClearOutput();
    for (const char16_t* pwcLine : {u"Console ready.", u"map FrontEnd", u"Loading level...", u"3 players"})
        Tevra_CommandConsole::OutputLine(pwcLine);
    Tevra_CommandConsole::SetInputLine(u"quit");
    // The cast holds because the hook above created exactly this type.
    auto* pxDisplay = static_cast<Tevra_CommandConsole_Display*>(Tevra_CommandConsole::GetIO());
    pxDisplay->SetDown(true, true);
    pxDisplay->UpdateBy(0.7f); // the cursor shows

    // A frame before: a block for two frames and one for this frame only.
    Tevra_DebugText::Initialise();
    // The top byte of the flags carries the number of frames to keep the block, here 2. With that
    // byte at zero, as for "gone", the block lasts one frame.
    Tevra_DebugText::Print(8, 7, 0xFF40FF40, Tevra_DebugText::FLAG_CENTRE | (2u << 24), "centred");
    Tevra_DebugText::Print(0, 3, 0xFFFF00FF, 0, "gone");
    Tevra_Render::BeginFrame();
    Tevra_Render::EndFrame(); // the frame's end draws the debug text
    // "gone" has had its one frame and "centred" has one left.
    EXPECT_EQ(Tevra_DebugText::GetNumBlocks(), 1u);

    // No "\console\consbk.dds": the panel is plain.
    AssertCapture xAsserts;
    Tevra_Render::BeginFrame();
    DrawBackground();
    Tevra_CommandConsole::Draw();
    Tevra_Direct3D::FlushPrimitiveBatches();
    EXPECT_TRUE(xAsserts.HasMessage("Failed to find texture '\\console\\consbk.dds'"));
    Tevra_DebugText::Print(16, 0, 0xFFFF4040, Tevra_DebugText::FLAG_RIGHT, "fps %d", 60);
    Tevra_DebugText::Print(0, 5, 0xFF2040FF, 0, "a b");
    // Called by hand because the frame's end would draw the text too late for the picture, which
    // is read on the next line.
    Tevra_DebugText::RenderAll();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    // The two new blocks had one frame and "centred" has now used its second, so none is left.
    EXPECT_EQ(Tevra_DebugText::GetNumBlocks(), 0u);
    Tevra_CommandConsole::Shutdown();
    // Clears the pointer to this test's local hooks, after the console has shut down.
    Tevra_CommandConsole::SetProjectHooks(nullptr);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/console_and_debug_text.png"));
}
