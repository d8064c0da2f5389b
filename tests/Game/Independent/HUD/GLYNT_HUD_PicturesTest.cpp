// The HUD drawn on the real OpenGL device at 640 x 480 over a plain backdrop, with the content writer's tiles,
// pictures, fonts and texts: the radar with friends, a pinned zone, blips and the objective line; health, pips
// and stance; the reticule; the ammunition readout with equipment; a progress bar; the intel counter; a hit from
// the left; the action prompt and the timed text line. Compared with its reference within the default tolerance.

#include "HUDPictureFixture.h"
#include "HUDTestSupport.h"

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "Support/PictureCompare.h"

namespace
{
class HUDPictures : public HUDPictureFixture
{
protected:
    void SetUp() override
    {
        HUDPictureFixture::SetUp();
        Tevra_Random::Reset();
        Tevra_Timers::SetGameTimeScale(1.0f);
        GLYNT_HUD_Sounds::SetPlayer(&m_xSilence);
    }
    void TearDown() override
    {
        GLYNT_HUD_Sounds::SetPlayer(nullptr);
        HUDPictureFixture::TearDown();
    }

    GLYNT_HUD_Sounds::Player m_xSilence = {[](s32, f32, void*) {}, [](s32, void*) { return -1; }, [](s32, void*) {},
                                           nullptr};
};
} // namespace

TEST_F(HUDPictures, TheHUDMatchesItsReference)
{
    ASSERT_NO_FATAL_FAILURE(LoadHUDContent());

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
    DrawBackdrop();
    xHUD.Draw(true);
    xHUD.Draw(false);
    Tevra_Direct3D::FlushPrimitiveBatches();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/Independent/HUD/Pictures/hud.png"));
}
