#pragma once
// The HUD's pictures on the real OpenGL device at 640 x 480: a window and device, the texture, tile and font
// systems, the content writer's HUD tiles, pictures, fonts and English texts loaded from a temporary folder, a clock
// the test drives, and the plain backdrop the pictures are drawn over. Torn down in the reverse order.

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_HUDContent.h"

#include <gtest/gtest.h>
#include <memory>

class HUDPictureFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_VirtualScreen::Set(640, 480);
        Tevra_VirtualScreen::SetOffset(0.0f, 0.0f);
        Tevra_Camera::ResetTable();
        ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
        ASSERT_TRUE(Tevra_Direct3D::CreateDevice()) << Tevra_Direct3D::GetCreateFailure();
        Tevra_FileAccess::Initialise();
        Tevra_Material_System::Initialise();
        Tevra_TextureManagement::Initialise();
        Tevra_TiledTextureManagement::Initialise();
        Tevra_Font_System::Initialise();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::SetViewport(1.0f, 1.0f, 0.0f, 0.0f);
        m_pxClock = std::make_unique<TestClock>();
    }
    void TearDown() override
    {
        m_pxClock.reset();
        Tevra_Font_System::SetProjectHooks(nullptr);
        GLYNT_Font_System::Shutdown();
        Tevra_Font_System::Shutdown();
        Tevra_LocalisedText::Shutdown();
        Tevra_TiledTextureManagement::ReleaseAllTiles();
        GLYNT_Project_Font::ResolveIconTiles();
        Tevra_TextureManagement::Shutdown();
        Tevra_Material_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        Tevra_Direct3D::ReleaseDevice();
        Tevra_Windows::DestroyMainWindow();
        Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
        Tevra_Camera::ResetTable();
    }

    // The content writer's HUD files written to the test's folder and loaded: the game fonts with their hooks,
    // the three HUD tile pages and the English texts. Call with ASSERT_NO_FATAL_FAILURE.
    void LoadHUDContent()
    {
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(m_xFolder.Path().string()));
        GLYNT_Font_System::Initialise();
        GLYNT_Project_Font::FillHooks(m_xHooks);
        Tevra_Font_System::SetProjectHooks(&m_xHooks);
        for (const char* pcFile : {"Graphics/Tiles/GLYNTTile_HUD2D.tvx", "Graphics/Tiles/GLYNTTile_MapIcons.tvx",
                                   "Graphics/Tiles/GLYNTTile_MiscIcons.tvx"})
            ASSERT_TRUE(Tevra_TextureManagement::LoadFileInGroup(pcFile, 1)) << pcFile;
        Tevra_TiledTextureManagement::ReloadTileTextures();
        GLYNT_Project_Font::ResolveIconTiles();
        ASSERT_TRUE(Tevra_LocalisedText::Initialise("Text/English.tvx", 0));
    }

    // The whole screen in a plain gradient, drawn and flushed.
    static void DrawBackdrop()
    {
        Tevra_Quad2D xQuad = {};
        xQuad.SetRectangle(0.0f, 0.0f, 640.0f, 480.0f);
        xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
        xQuad.SetColours(0xFF50607A, 0xFF50607A, 0xFF3A3428, 0xFF3A3428);
        xQuad.m_iTexture = -1;
        xQuad.m_iBlend = 0;
        xQuad.Render(true);
        Tevra_Direct3D::FlushPrimitiveBatches();
    }

    TempCurrentDirectory m_xFolder;
    std::unique_ptr<TestClock> m_pxClock;
    Tevra_Project_Font_System m_xHooks = {};
};
