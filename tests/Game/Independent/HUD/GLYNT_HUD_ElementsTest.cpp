// The HUD's elements: player status (health bar, pips, stance fade, hurt sounds), reticule, stealth meter, the
// progress bars, the intel counter, the weapon readout's sounds and counts, and the item placement table.

#include "HUDTestSupport.h"

#include "Game/Independent/HUD/GLYNT_HUD_Readouts.h"
#include "Game/Independent/HUD/GLYNT_HUD_Sprite.h"
#include "Game/Independent/HUD/GLYNT_HUD_Status.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

namespace
{
using Status = GLYNT_HUD_PlayerStatus;

// Keeps only the quads drawn without a texture, in draw order. The health bar is the one
// flat-coloured quad of the status step, so this separates it from the textured frame, icon and
// pips around it.
std::vector<RecordedQuad> Untextured(const std::vector<RecordedQuad>& xQuads)
{
    std::vector<RecordedQuad> xOut;
    for (const RecordedQuad& rxQuad : xQuads)
        if (rxQuad.iTexture == -1)
            xOut.push_back(rxQuad);
    return xOut;
}
} // namespace

// The limit itself still counts as healthy: 0.3 is green and 0.29 red. The width scales with
// health, so 0.3 gives 0.195 x 640 x 0.3 = 37.44 pixels and full health 124.8, while the right end
// stays at 0.956 x 640 = 611.84. The bar therefore empties towards the right, and its left edge
// has to be worked out from the width.
TEST_F(HUDFixture, TheHealthBarTurnsRedBelowThreeTenthsAndShrinksWithHealth)
{
    MakeHUD();
    struct Case
    {
        f32 fHealth;
        u32 uColour;
    };
    // Full health comes last on purpose: the split-view check below reuses it, and its expected
    // width carries no health factor.
    for (const Case& rxCase : {Case{0.3f, 0xC000FF00}, Case{0.29f, 0xC0FF0000}, Case{1.0f, 0xC000FF00}})
    {
        m_xSource.m_xPlayer.fHealth = rxCase.fHealth;
        Frame();
        Draw2D();
        const std::vector<RecordedQuad> xBars = Untextured(QuadsOf("status"));
        ASSERT_EQ(xBars.size(), 1u);
        EXPECT_EQ(xBars[0].uColour, rxCase.uColour) << rxCase.fHealth;
        EXPECT_NEAR(xBars[0].fWidth, 0.195f * 640.0f * rxCase.fHealth, 0.01f);
        EXPECT_NEAR(xBars[0].fLeft + xBars[0].fWidth, (0.985f - 0.029f) * 640.0f, 0.01f) << "right end fixed";
    }
    // Split views show a smaller bar beside the frame rather than none.
    Tevra_Camera::SetViewport(0.5f, 0.5f, 0.0f, 0.0f);
    // No Frame() runs between the viewport change and this draw, so the bar must take its size
    // from the view at draw time. A half-size view is 320 x 240, giving 62.4 x 4.32 pixels.
    Draw2D();
    const std::vector<RecordedQuad> xBars = Untextured(QuadsOf("status"));
    ASSERT_EQ(xBars.size(), 1u);
    EXPECT_NEAR(xBars[0].fWidth, 0.195f * 320.0f, 0.01f);
    EXPECT_NEAR(xBars[0].fHeight, 0.018f * 240.0f, 0.01f);
}

// The table fits neither plain rounding up nor down: 0.3 is 2.1 sevenths and counts 3, yet 0.15 is
// 1.05 sevenths and counts 1, and 0.01 counts none. Values above 1 stop at seven pips.
TEST_F(HUDFixture, PipsCountInSevenths)
{
    struct Case
    {
        f32 fValue;
        u32 uPips;
    };
    for (const Case& rxCase : {Case{1.0f, 7}, Case{0.3f, 3}, Case{0.15f, 1}, Case{0.01f, 0}, Case{5.0f, 7}})
        EXPECT_EQ(Status::CountPips(rxCase.fValue), rxCase.uPips) << rxCase.fValue;
    MakeHUD();
    m_xSource.m_xPlayer.fPipValue = 0.3f;
    Frame();
    Draw2D();
    const std::vector<RecordedQuad> xWith = QuadsOf("status");
    m_xSource.m_xPlayer.fPipValue = 0.0f;
    Frame();
    Draw2D();
    // Only the pip value differs between the two draws, so the difference of three quads is the
    // pips alone, one quad each.
    EXPECT_EQ(xWith.size(), QuadsOf("status").size() + 3u);
}

TEST_F(HUDFixture, AStanceChangeSwapsTheIconAtOnceAndFadesTheOldOneOver32Frames)
{
    GLYNT_HUD& rxHUD = MakeHUD();
    // Settles the starting stance first, so that the turret below is seen as a change with an old
    // icon to fade.
    Frame();
    EXPECT_EQ(rxHUD.GetPlayerStatus()->GetStance(), 0);
    m_xSource.m_xPlayer.eVehicle = GLYNT_HUD_VEHICLE_GUN_TURRET;
    Frame();
    EXPECT_EQ(rxHUD.GetPlayerStatus()->GetStance(), 4);
    EXPECT_EQ(rxHUD.GetPlayerStatus()->GetPreviousStanceAlpha(), 255u);
    // The old icon is at 255 in the very frame of the change, then needs 32 more. With a constant
    // whole-number step that means 8 a frame: 255 - 31 x 8 = 7 is left here, and the next frame
    // has to stop at 0 instead of wrapping the unsigned alpha.
    for (u32 u = 0; u < 31; ++u)
        Frame();
    EXPECT_GT(rxHUD.GetPlayerStatus()->GetPreviousStanceAlpha(), 0u);
    Frame();
    EXPECT_EQ(rxHUD.GetPlayerStatus()->GetPreviousStanceAlpha(), 0u);

    // A claymore in hand shows its own stance; a stance the HUD does not know is reported and shows standing.
    m_xSource.m_xPlayer.eVehicle = GLYNT_HUD_VEHICLE_NONE;
    m_xSource.m_xInventory.iWeaponType = 21;
    Frame();
    EXPECT_EQ(rxHUD.GetPlayerStatus()->GetStance(), 5);
    // The claymore goes away again so that the stance number alone decides what is shown and the
    // unknown 9 is reached.
    m_xSource.m_xInventory.iWeaponType = 1;
    m_xSource.m_xPlayer.iStance = 9;
    AssertCapture xAsserts;
    Frame();
    EXPECT_TRUE(xAsserts.HasMessage("Couldn't understand the player stance"));
    EXPECT_EQ(rxHUD.GetPlayerStatus()->GetStance(), 0);
}

TEST_F(HUDFixture, AHurtPlayerHearsHisHeartAndBreathAndSighsWhenHealed)
{
    MakeHUD();
    // The sounds follow fHealthValue, whereas the health bar's test drives fHealth; setting the
    // wrong one here would leave the player silent.
    m_xSource.m_xPlayer.fHealthValue = 0.4f;
    for (u32 u = 0; u < 45; ++u) // over five seconds: at least one breath
        Frame(125);
    // Comparing the whole list also proves that the loop is started once and not again on each of
    // the 45 frames.
    EXPECT_EQ(m_xLoops, std::vector<s32>{2077});
    u32 uBreaths = 0;
    for (const auto& rxSound : m_xSoundsPlayed)
        uBreaths += rxSound.first >= 2068 && rxSound.first <= 2073 ? 1 : 0;
    EXPECT_GE(uBreaths, 1u);
    // Each one-shot sound played so far was a breath, so no sigh may come while the player is
    // still hurt.
    EXPECT_EQ(uBreaths, m_xSoundsPlayed.size());

    m_xSoundsPlayed.clear();
    m_xSource.m_xPlayer.fHealthValue = 1.0f;
    Frame(125);
    ASSERT_EQ(m_xSoundsPlayed.size(), 1u);
    EXPECT_GE(m_xSoundsPlayed[0].first, 2074);
    EXPECT_LE(m_xSoundsPlayed[0].first, 2076);
    EXPECT_EQ(m_iLoopsStopped, 1);
}

TEST_F(HUDFixture, TheReticuleOpensWithTheSpreadAndHidesWithout)
{
    // The expected 0.923077 is 12/13. The result is held between 0.2 and 4, but a spread of
    // exactly 0 is a case of its own: it returns NOT_SHOWN and is not raised to 0.2.
    EXPECT_NEAR(GLYNT_HUD_Reticule::SpreadFor(1.0f), 0.923077f, 1e-5f);
    EXPECT_EQ(GLYNT_HUD_Reticule::SpreadFor(0.0f), GLYNT_HUD_Reticule::NOT_SHOWN);
    EXPECT_EQ(GLYNT_HUD_Reticule::SpreadFor(1e9f), 4.0f);
    EXPECT_EQ(GLYNT_HUD_Reticule::SpreadFor(0.01f), 0.2f);

    GLYNT_HUD& rxHUD = MakeHUD();
    Frame();
    Draw2D();
    EXPECT_EQ(QuadsOf("reticule").size(), 5u) << "centre and four lines";
    rxHUD.GetReticule()->SetFired();
    Frame();
    Draw2D();
    EXPECT_EQ(QuadsOf("reticule").size(), 10u) << "drawn again while the shot echoes";
    m_xSource.m_xAim.bFriendlyActor = true;
    Frame();
    Draw2D();
    EXPECT_EQ(QuadsOf("reticule").size(), 1u) << "a friend under the crosshair: the centre alone";
    // The friend flag is cleared first, so the empty result below can only come from the zero
    // spread.
    m_xSource.m_xAim.bFriendlyActor = false;
    m_xSource.m_xInventory.fSpread = 0.0f;
    Frame();
    Draw2D();
    EXPECT_TRUE(QuadsOf("reticule").empty());
}

TEST_F(HUDFixture, TheStealthMeterShowsTwelveStages)
{
    struct Case
    {
        f32 fDetectability;
        u32 uStage; // 0-based
    };
    // The stages are held to 0..11 at both ends. A detectability of 0 is already stage 1; only a
    // negative value reaches stage 0.
    for (const Case& rxCase : {Case{0.95f, 11}, Case{1.0f, 11}, Case{0.0f, 1}, Case{0.5f, 7}, Case{-3.0f, 0}})
        EXPECT_EQ(GLYNT_HUD_StealthMeter::StageFor(rxCase.fDetectability), rxCase.uStage) << rxCase.fDetectability;
    MakeHUD();
    m_xSource.m_xPlayer.fDetectability = 0.95f;
    Frame();
    Draw2D();
    const std::vector<RecordedQuad> xQuads = QuadsOf("stealth");
    ASSERT_EQ(xQuads.size(), 1u);
    // The file names count from 1, so stage index 11 is Stage12.
    EXPECT_EQ(xQuads[0].iTexture, Tevra_TextureManagement::RequestTexture("\\HUD\\OVERLAYS\\O_Stealth_Stage12.tga", 1));
    EXPECT_NEAR(xQuads[0].fLeft, 0.005f * 640.0f, 0.01f);
    EXPECT_NEAR(xQuads[0].fTop, 0.754f * 480.0f, 0.01f);
}

TEST_F(HUDFixture, ProgressBarsGrowFromTheLeftOfTheCentredFullBar)
{
    MakeHUD();
    struct Case
    {
        const char* pcStep;
        // Pointers to members let one loop drive three bars that each have their own flag and
        // progress field in the player data.
        bool GLYNT_HUD_Player::*pbRunning;
        f32 GLYNT_HUD_Player::*pfProgress;
        u32 uLeft, uRight;
    };
    const Case axCases[] = {
        {"disarm", &GLYNT_HUD_Player::bDisarming, &GLYNT_HUD_Player::fDisarmProgress, 0xAAFF0000, 0xAA00FF00},
        {"leach", &GLYNT_HUD_Player::bLeaching, &GLYNT_HUD_Player::fLeachProgress, 0x88008800, 0x88008800},
        {"update", &GLYNT_HUD_Player::bUpdating, &GLYNT_HUD_Player::fUpdateProgress, 0xAAFF0000, 0xAA00FF00},
    };
    for (const Case& rxCase : axCases)
    {
        Draw2D();
        EXPECT_TRUE(QuadsOf(rxCase.pcStep).empty()) << rxCase.pcStep;
        m_xSource.m_xPlayer.*rxCase.pbRunning = true;
        m_xSource.m_xPlayer.*rxCase.pfProgress = 0.5f;
        Frame();
        Draw2D();
        const std::vector<RecordedQuad> xQuads = QuadsOf(rxCase.pcStep);
        ASSERT_EQ(xQuads.size(), 1u) << rxCase.pcStep;
        // The full bar is 0.244 of the view wide and centred, so it starts at 0.5 - 0.122 = 0.378.
        // At half progress it covers 0.122 and ends at the middle of the view.
        EXPECT_NEAR(xQuads[0].fLeft / 640.0f, 0.378f, 0.0005f);
        EXPECT_NEAR(xQuads[0].fWidth / 640.0f, 0.122f, 0.0005f);
        EXPECT_EQ(xQuads[0].uColour, rxCase.uLeft);
        m_xSource.m_xPlayer.*rxCase.pbRunning = false;
        Frame();
    }
}

TEST_F(HUDFixture, TheIntelCounterCountsUpThenStaysRedThreeSecondsAndFadesOverFive)
{
    GLYNT_HUD& rxHUD = MakeHUD();
    const GLYNT_HUD_Intel_Readout& rxIntel = *rxHUD.GetIntelReadout();
    Draw2D();
    EXPECT_TRUE(QuadsOf("intel").empty()) << "nothing picked up yet";
    m_xSource.m_xPlayer.uIntel = 3;
    // The shown count climbs by one a frame here instead of jumping to 3.
    for (u32 u = 1; u <= 3; ++u)
    {
        Frame(125);
        EXPECT_EQ(rxIntel.GetShownCount(), u);
    }
    // Frames of 125 ms are exact in binary, so 24 of them make 3 s without rounding drift and the
    // colour is still fully opaque at the boundary.
    for (u32 u = 0; u < 24; ++u) // 3 s
        Frame(125);
    EXPECT_EQ(rxIntel.GetColour(), 0xFFFF0000u);
    for (u32 u = 0; u < 20; ++u) // 2.5 s into the fade
        Frame(125);
    // Half of the five-second fade leaves 255 x 0.5 = 127.5, and the tolerance accepts either
    // whole number beside it.
    EXPECT_NEAR(static_cast<f32>(rxIntel.GetColour() >> 24), 127.5f, 1.0f);
    for (u32 u = 0; u < 20; ++u)
        Frame(125);
    EXPECT_EQ(rxIntel.GetColour() >> 24, 0u);
    Draw2D();
    EXPECT_TRUE(QuadsOf("intel").empty());
}

TEST_F(HUDFixture, TheWeaponReadoutSoundsHeavyWeaponsAndModesAndShowsItsCounts)
{
    MakeHUD();
    struct Case
    {
        s32 iWeapon;
        s32 iMode;
        std::vector<std::pair<s32, f32>> xSounds;
    };
    // The rows form a chain, each compared with the state the one before it left, so their order
    // matters. Weapon 49 must not replace weapon 2 as the remembered one: the next row returns to
    // 2 with a new mode and expects the mode sound alone. Going on to mode 4 is silent.
    const Case axCases[] = {
        {23, 0, {{1037, 0.65f}}}, // taking up the heavy gun
        {1, 0, {{1037, 0.65f}}},  // and putting it down
        {2, 0, {}},
        {49, 0, {}}, // no selection: nothing changes
        {2, 1, {{1036, 1.0f}}},
        {2, 4, {}},
    };
    for (const Case& rxCase : axCases)
    {
        m_xSoundsPlayed.clear();
        m_xSource.m_xInventory.iWeaponType = rxCase.iWeapon;
        m_xSource.m_xInventory.iMode = rxCase.iMode;
        Frame();
        EXPECT_EQ(m_xSoundsPlayed, rxCase.xSounds) << rxCase.iWeapon << " " << rxCase.iMode;
    }
    // The spare count and the mode sprite show only for weapons that take ammunition.
    Draw2D();
    const std::size_t uWithSpare = QuadsOf("readout").size();
    m_xSource.m_xInventory.iSpare = -1;
    Frame();
    Draw2D();
    // A spare count of -1 marks a weapon without ammunition. The readout loses 1 + 5 x 2 = 11
    // quads, since "90" is two digits.
    EXPECT_EQ(QuadsOf("readout").size(), uWithSpare - 1u - 5u * 2u) << "the mode sprite and \"90\" five times";
}

TEST_F(HUDFixture, ItemRectanglesFollowTheNumberOfPlayersAndTheView)
{
    m_xSource.m_xRules.bMultiplayerRules = true;
    GLYNT_HUD& rxHUD = MakeHUD();
    const GLYNT_HUD_Item_Coords& rxCoords = *rxHUD.GetItemCoords();
    GLYNT_HUD_Item_Coords::Rect xRect;
    u32 uFlags = 0;
    ASSERT_TRUE(rxCoords.GetItemRect(0, 1, xRect, uFlags));
    EXPECT_EQ(uFlags, 0x11u);
    EXPECT_FLOAT_EQ(xRect.fLeft, 63.0f * 0.625f);
    EXPECT_FLOAT_EQ(xRect.fBottom, 624.0f * 0.625f);
    // The view's offset is added after scaling, and the scale stays 0.625 although the view is
    // halved: 33 x 0.625 + 320 = 340.625 and 210 x 0.625 + 240 = 371.25.
    Tevra_Camera::SetViewport(0.5f, 0.5f, 0.5f, 0.5f);
    ASSERT_TRUE(rxCoords.GetItemRect(15, 3, xRect, uFlags));
    EXPECT_FLOAT_EQ(xRect.fLeft, 33.0f * 0.625f + 320.0f);
    EXPECT_FLOAT_EQ(xRect.fTop, 210.0f * 0.625f + 240.0f);
    // Item 15 was accepted above, so 16 is the first index past the table.
    EXPECT_FALSE(rxCoords.GetItemRect(16, 1, xRect, uFlags));
    EXPECT_FALSE(rxCoords.GetItemRect(0, 0, xRect, uFlags));
    AssertCapture xAsserts;
    EXPECT_FALSE(rxCoords.GetItemRect(0, 5, xRect, uFlags));
    EXPECT_TRUE(xAsserts.HasMessage("Invalid number of players"));
}

TEST_F(HUDFixture, RectangleOutlinesAreFourLinesAlongTheEdges)
{
    // No HUD is made in this test, so the scale is set by hand before anything is drawn with it.
    GLYNT_HUD_Settings::UpdateScale();
    m_xQuads.clear();
    GLYNT_HUD_Settings::DrawRectOutline({0.0f, 0.0f, 512.0f, 384.0f}, 0xFFFF0000);
    ASSERT_EQ(m_xQuads.size(), 4u);
    for (const RecordedQuad& rxQuad : m_xQuads)
    {
        EXPECT_EQ(rxQuad.uColour, 0xFFFF0000u);
        EXPECT_EQ(rxQuad.iTexture, -1);
    }
    // The top line covers the pixel row 0 from pixel 0 to pixel 320 inclusive.
    EXPECT_NEAR(m_xQuads[0].fLeft, 0.0f, 1e-4f);
    EXPECT_NEAR(m_xQuads[0].fTop, 0.0f, 1e-4f);
    EXPECT_NEAR(m_xQuads[0].fWidth, 321.0f, 1e-4f);
    EXPECT_NEAR(m_xQuads[0].fHeight, 1.0f, 1e-4f);
}

TEST_F(HUDFixture, ASpriteOutlineSitsEvenlyRoundTheSprite)
{
    GLYNT_HUD_Sprite xSprite(GLYNT_HUD_WeaponReadout::EQUIPMENT_TILES[4]);
    m_xQuads.clear();
    xSprite.Draw(0.5f, 0.5f, GLYNT_HUD_Sprite::WHOLE, 0.0f, 0xFF123456, 0.0f, GLYNT_HUD_Sprite::OUTLINE);
    ASSERT_EQ(m_xQuads.size(), 5u);
    // The four outline copies are drawn first and the sprite last, on top of them, so only a rim
    // of two pixels stays visible on each side.
    const RecordedQuad& rxSprite = m_xQuads[4];
    EXPECT_EQ(rxSprite.uColour, 0xFF123456u);
    // A 32-texel tile of a 512 page is 32 reference pixels: 20 x 20 at 640 x 480, centred on the view.
    EXPECT_NEAR(rxSprite.fWidth, 20.0f, 1e-3f);
    EXPECT_NEAR(rxSprite.fLeft, 310.0f, 1e-3f);
    const f32 afOffsets[4][2] = {{-2.0f, 0.0f}, {0.0f, -2.0f}, {2.0f, 0.0f}, {0.0f, 2.0f}};
    for (u32 u = 0; u < 4; ++u)
    {
        EXPECT_EQ(m_xQuads[u].uColour, GLYNT_HUD_Sprite::OUTLINE_COLOUR);
        EXPECT_NEAR(m_xQuads[u].fLeft - rxSprite.fLeft, afOffsets[u][0], 1e-3f) << u;
        EXPECT_NEAR(m_xQuads[u].fTop - rxSprite.fTop, afOffsets[u][1], 1e-3f) << u;
    }
}
