// The sniper scope drawn by the first-person weapon on the real OpenGL device at 160 x 120, in the top-left view of
// a four-way split over a plain backdrop: the demo's scope picture with its black sides kept inside that view (the
// other views keep their backdrop). Compared with its reference within the default tolerance.

#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Source.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/AssertCapture.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_WeaponViewContent.h"

#include <gtest/gtest.h>

TEST(GLYNT_HUD_WeaponPicture, TheScopeInASplitViewMatchesItsReference)
{
    ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(160, 120));
    Tevra_Camera::ResetTable();
    Tevra_FileAccess::Initialise();
    Tevra_Material_System::Initialise();
    Tevra_TextureManagement::Initialise();
    {
        TempCurrentDirectory xFolder;
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(xFolder.Path().string(), GLYNT_WeaponViewContent::MakeOverlayFiles()));
        const char* pcScope = "\\HUD\\Overlays\\O_M21.TGA";
        Tevra_TextureManagement::RequestTexture(pcScope, Tevra_TextureManagement::LOAD_GROUP_PERMANENT);
        Tevra_TextureManagement::LoadPendingTextures();

        GLYNT_HUD_Weapon_Source xSource;
        GLYNT_HUD_Weapon xWeapon(nullptr, &xSource);
        {
            AssertCapture xAsserts; // no arm skins here: only the overlay is drawn
            xWeapon.SetWeapon(7);
        }
        ASSERT_TRUE(xWeapon.SetOverlay(pcScope));
        xWeapon.SetScopeView(true);

        Tevra_Render::BeginFrame();
        Tevra_Direct3D::SetFullScreenViewport();
        Tevra_Quad2D xBackdrop = {};
        xBackdrop.SetRectangle(0.0f, 0.0f, 160.0f, 120.0f);
        xBackdrop.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
        xBackdrop.SetColours(0xFF6A8CB0, 0xFF6A8CB0, 0xFF5C5040, 0xFF5C5040);
        xBackdrop.m_iTexture = -1;
        xBackdrop.m_iBlend = 0;
        xBackdrop.Render(true);
        Tevra_Direct3D::FlushPrimitiveBatches();
        Tevra_Camera::SetNumberOfCameras(2);
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::SetViewport(0.5f, 0.5f, 0.0f, 0.0f); // the top-left quarter: view split 2
        xWeapon.Draw();
        Tevra_Direct3D::FlushPrimitiveBatches();
        const Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/Independent/HUD/Pictures/scope_split.png"));
    }
    Tevra_TextureManagement::Shutdown();
    Tevra_Material_System::Shutdown();
    Tevra_FileAccess::Shutdown();
    PictureDevice::Close();
}
