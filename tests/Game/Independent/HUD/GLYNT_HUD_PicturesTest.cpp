// The HUD drawn on the real OpenGL device at 640 x 480 over a plain backdrop, with the content writer's tiles,
// pictures, fonts and texts: the radar with friends, a pinned zone, blips and the objective line; health, pips
// and stance; the reticule; the ammunition readout with equipment; a progress bar; the intel counter; a hit from
// the left; the action prompt and the timed text line. Compared with its reference within the default tolerance.

#include "HUDTestSupport.h"

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "Support/PictureCompare.h"

namespace
{
class HUDPictures : public ::testing::Test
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
        Tevra_Random::Reset();
        m_pxClock = std::make_unique<TestClock>();
        Tevra_Timers::SetGameTimeScale(1.0f);
        GLYNT_HUD_Sounds::SetPlayer(&m_xSilence);
    }
    void TearDown() override
    {
        GLYNT_HUD_Sounds::SetPlayer(nullptr);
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

    static void Backdrop()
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
    GLYNT_HUD_Sounds::Player m_xSilence = {[](s32, f32, void*) {}, [](s32, void*) { return -1; }, [](s32, void*) {},
                                           nullptr};
};
} // namespace

TEST_F(HUDPictures, TheHUDMatchesItsReference)
{
    ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(m_xFolder.Path().string()));
    GLYNT_Font_System::Initialise();
    Tevra_Project_Font_System xHooks;
    GLYNT_Project_Font::FillHooks(xHooks);
    Tevra_Font_System::SetProjectHooks(&xHooks);
    for (const char* pcFile : {"Graphics/Tiles/GLYNTTile_HUD2D.tvx", "Graphics/Tiles/GLYNTTile_MapIcons.tvx",
                               "Graphics/Tiles/GLYNTTile_MiscIcons.tvx"})
        ASSERT_TRUE(Tevra_TextureManagement::LoadFileInGroup(pcFile, 1)) << pcFile;
    Tevra_TiledTextureManagement::ReloadTileTextures();
    GLYNT_Project_Font::ResolveIconTiles();
    ASSERT_TRUE(Tevra_LocalisedText::Initialise("Text/English.tvx", 0));

    const Tevra_Vector_3 xForward = Tevra_Camera::GetForwardVector(true);
    const Tevra_Vector_3 xRight = Tevra_Camera::GetRightVector(true);
    FakeHUDSource xSource;
    xSource.m_xPlayer.fHealth = 0.6f;
    xSource.m_xPlayer.fPipValue = 0.45f;
    xSource.m_xPlayer.iStance = 1;
    xSource.m_xPlayer.uIntel = 2;
    xSource.m_xPlayer.bDisarming = true;
    xSource.m_xPlayer.fDisarmProgress = 0.6f;
    xSource.m_xPlayer.bEquipmentDisplay = true;
    xSource.m_xInventory.auEquipment[0] = 2;
    xSource.m_xInventory.auEquipment[2] = 12;
    xSource.m_xInventory.uWeaponCount = 1;
    xSource.m_xAim.uPlayer = 1002;
    xSource.m_xAim.bPlayerFound = true;
    xSource.m_xAim.fHealth = 0.8f;
    xSource.m_xAim.pwcName = u"\uEA98Baker";
    GLYNT_HUD_MapEntity xMate;
    xMate.eKind = GLYNT_MAP_HUMAN;
    xMate.iIcon = 1;
    xMate.iTeam = 1;
    xMate.bIsPlayer = true;
    xMate.uGuid = 1002;
    xMate.xPosition = xForward * 12.0f + xRight * 6.0f;
    GLYNT_HUD_MapEntity xZone;
    xZone.eKind = GLYNT_MAP_SPAWN_ZONE;
    xZone.iIcon = 29;
    xZone.iTeam = 1;
    xZone.xPosition = xRight * -50.0f;
    GLYNT_HUD_MapEntity xPickup;
    xPickup.eKind = GLYNT_MAP_PICKUP;
    xPickup.iIcon = 14;
    xPickup.iPickupKind = 4;
    xPickup.xPosition = xForward * -10.0f;
    xSource.m_xEntities = {xMate, xZone, xPickup};
    xSource.m_xWaymarker.bPresent = true;
    xSource.m_xWaymarker.xPosition = xForward * 20.0f - xRight * 8.0f;

    GLYNT_HUD xHUD(&xSource);
    xHUD.AddHitIndicator(xRight); // from the left
    xHUD.AddMapBlip(xForward * -1.0f);
    xHUD.SetActionPrompt(9);
    xHUD.ShowText(0);
    for (u32 u = 0; u < 3; ++u)
    {
        m_pxClock->AdvanceMs(100);
        Tevra_Timers::UpdateFrameTime();
        xHUD.Update();
    }

    Tevra_Render::BeginFrame();
    Backdrop();
    xHUD.Draw(true);
    xHUD.Draw(false);
    Tevra_Direct3D::FlushPrimitiveBatches();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/Independent/HUD/Pictures/hud.png"));
}
