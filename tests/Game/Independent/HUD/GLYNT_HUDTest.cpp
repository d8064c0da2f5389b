// The per-player HUD: the 2D pass's order and when it is skipped, hit indicators (placement, alpha, glow,
// lifetime, pause), the action prompt, the timed text line and its game message, and freeing the elements.

#include "HUDTestSupport.h"

#include "Game/Independent/HUD/GLYNT_HUD_Map.h"

#include <cmath>

namespace
{
using HUD = GLYNT_HUD;

} // namespace

TEST_F(HUDFixture, TheTwoDPassDrawsItsElementsInOrderUnlessHidden)
{
    MakeHUD();
    Frame();
    Draw2D();
    const std::vector<std::string> xOrder = {"map",    "platform", "status", "reticule", "readout", "outline",
                                             "stealth", "intel",    "leach",  "update",   "disarm",  "triggers",
                                             "markers", "hits",     "prompt", "text",     "flush"};
    EXPECT_EQ(Steps(), xOrder);
    EXPECT_FALSE(QuadsOf("status").empty());

    // The console's switch, and a second player's fresh Playing overlay, skip the whole pass.
    HUD::s_bHideHUD2D = true;
    Draw2D();
    EXPECT_TRUE(Steps().empty());
    HUD::s_bHideHUD2D = false;
    m_xSource.m_xRules.bPlayingOverlayRecent = true;
    Frame();
    Draw2D();
    EXPECT_FALSE(Steps().empty()) << "with one player the overlay never hides the HUD";
    m_xSource.m_xRules.uNumViews = 2;
    Frame();
    Draw2D();
    EXPECT_TRUE(Steps().empty());
}

TEST_F(HUDFixture, AHitIsShownOnTheEdgeItCameFrom)
{
    GLYNT_HUD& rxHUD = MakeHUD();
    const Tevra_Vector_3 xForward = Tevra_Camera::GetForwardVector(true);
    const Tevra_Vector_3 xRight = Tevra_Camera::GetRightVector(true);
    struct Case
    {
        Tevra_Vector_3 xDirection; // along the shot
        f32 fX, fY;
    };
    const Case axCases[] = {
        {xForward * -1.0f, 0.5f, 0.0f}, // from ahead: the top edge, centred
        {xForward, 0.5f, 1.0f},         // from behind: the bottom
        {xRight * -1.0f, 1.0f, 0.5f},   // from the right
        {xRight, 0.0f, 0.5f},
    };
    for (const Case& rxCase : axCases)
        rxHUD.AddHitIndicator(rxCase.xDirection);
    ASSERT_EQ(rxHUD.GetNumHitIndicators(), 4u);
    for (u32 u = 0; u < 4; ++u)
    {
        EXPECT_NEAR(rxHUD.GetHitIndicator(u).fX, axCases[u].fX, 1e-5f) << u;
        EXPECT_NEAR(rxHUD.GetHitIndicator(u).fY, axCases[u].fY, 1e-5f) << u;
    }
    // From straight above: the bottom edge, somewhere in the middle.
    for (u32 u = 0; u < 4; ++u)
        rxHUD.AddHitIndicator(Tevra_Vector_3(0.0f, 1.0f, 0.0f));
    for (u32 u = 4; u < 8; ++u)
    {
        EXPECT_EQ(rxHUD.GetHitIndicator(u).fY, 1.0f);
        EXPECT_GE(rxHUD.GetHitIndicator(u).fX, 0.3f);
        EXPECT_LT(rxHUD.GetHitIndicator(u).fX, 0.7f);
    }
    // A ninth is dropped; its map blip still comes.
    const u32 uBlips = rxHUD.GetMap()->GetNumLiveBlips();
    rxHUD.AddHitIndicator(xForward);
    EXPECT_EQ(rxHUD.GetNumHitIndicators(), 8u);
    EXPECT_EQ(rxHUD.GetMap()->GetNumLiveBlips(), uBlips + 1);
}

TEST_F(HUDFixture, HitPiecesFadeWithIntensityAndTheEdgeGlowsUntilTheHitIsOver)
{
    GLYNT_HUD& rxHUD = MakeHUD();
    rxHUD.AddHitIndicator(Tevra_Camera::GetForwardVector(true) * -1.0f);
    const s32 iGlowTexture = TextureOfTile(HUD::HIT_TILE);
    // Frames of 0.1 s: intensity 1 -> 0.6 after four, 0.2 after eight (alpha 0.2 x 140 = 28).
    struct Step
    {
        u32 uFrames;
        u32 uPieces; // six more a frame, up to 26
        u32 uPieceAlpha;
        s32 iGlowAlpha; // -1: no glow
    };
    for (const Step& rxStep : {Step{4, 24, 70, 44}, Step{4, 26, 28, -1}})
    {
        for (u32 u = 0; u < rxStep.uFrames; ++u)
            Frame(100);
        Draw2D();
        const std::vector<RecordedQuad> xQuads = QuadsOf("hits");
        ASSERT_FALSE(xQuads.empty());
        u32 uPieces = 0;
        s32 iGlow = -1;
        for (const RecordedQuad& rxQuad : xQuads)
        {
            if (rxQuad.iTexture == iGlowTexture)
                iGlow = static_cast<s32>(rxQuad.uColour >> 24);
            else
            {
                EXPECT_EQ(rxQuad.iTexture, -1) << "pieces carry no stale texture";
                EXPECT_EQ(rxQuad.uColour >> 24, rxStep.uPieceAlpha);
                ++uPieces;
            }
        }
        EXPECT_EQ(uPieces, rxStep.uPieces);
        EXPECT_EQ(iGlow, rxStep.iGlowAlpha);
    }
}

TEST_F(HUDFixture, HitsAndTheTextLineRunOnGameTimeAndStandStillWhilePaused)
{
    GLYNT_HUD& rxHUD = MakeHUD();
    rxHUD.AddHitIndicator(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    rxHUD.ShowText(PAGE_TEXT);
    Tevra_Timers::SetGameTimeScale(0.0f);
    for (u32 u = 0; u < 30; ++u)
        Frame(200);
    EXPECT_EQ(rxHUD.GetNumHitIndicators(), 1u);
    EXPECT_EQ(rxHUD.GetTextID(), PAGE_TEXT);

    // Frames of an eighth of a second add up exactly.
    Tevra_Timers::SetGameTimeScale(1.0f);
    for (u32 u = 0; u < 8; ++u)
        Frame(125);
    EXPECT_EQ(rxHUD.GetNumHitIndicators(), 1u) << "1 s of game time leaves it at 0";
    Frame(125);
    EXPECT_EQ(rxHUD.GetNumHitIndicators(), 0u);

    // Showing the text again restarts its five seconds.
    for (u32 u = 0; u < 20; ++u)
        Frame(125);
    rxHUD.ShowText(PAGE_TEXT);
    for (u32 u = 0; u < 39; ++u)
        Frame(125);
    EXPECT_EQ(rxHUD.GetTextID(), PAGE_TEXT);
    Frame(125);
    EXPECT_EQ(rxHUD.GetTextID(), HUD::NO_TEXT);
}

TEST_F(HUDFixture, TheTextLineShowsTheHUDPageAndTheServersIdIsChecked)
{
    GLYNT_HUD& rxHUD = MakeHUD();
    for (s32 iBad : {GLYNT_Text_Enums::GLYNT_TEXT_ID_NUM_TAGS, -1})
    {
        AssertCapture xAsserts;
        rxHUD.OnShowTextMessage(iBad);
        EXPECT_TRUE(xAsserts.HasMessage("Invalid HUD text ID"));
        EXPECT_EQ(rxHUD.GetTextID(), HUD::NO_TEXT);
    }
    rxHUD.OnShowTextMessage(PAGE_TEXT);
    Draw2D();
    const std::vector<RecordedQuad> xText = QuadsOf("text");
    ASSERT_EQ(xText.size(), 5u) << "the five letters of the page's text";
    EXPECT_EQ(xText[0].uColour, HUD::TEXT_COLOUR);

    // Without the page: reported, nothing drawn.
    Tevra_LocalisedText::Shutdown();
    AssertCapture xAsserts;
    Draw2D();
    EXPECT_TRUE(xAsserts.HasMessage("No text page"));
    EXPECT_TRUE(QuadsOf("text").empty());
}

TEST_F(HUDFixture, ThePromptKindPicksItsTextOnTheBackingTile)
{
    EXPECT_EQ(HUD::GetPromptText(0), -1);
    EXPECT_EQ(HUD::GetPromptText(1), 2);
    EXPECT_EQ(HUD::GetPromptText(7), 682);
    EXPECT_EQ(HUD::GetPromptText(9), 1454);
    EXPECT_EQ(HUD::GetPromptText(10), -1);

    GLYNT_HUD& rxHUD = MakeHUD();
    Draw2D();
    EXPECT_TRUE(QuadsOf("prompt").empty());
    rxHUD.SetActionPrompt(9);
    Draw2D();
    const std::vector<RecordedQuad> xQuads = QuadsOf("prompt");
    ASSERT_EQ(xQuads.size(), 1u + 6u * 2u) << "the tile, then \"DISARM\" with its shadow";
    EXPECT_EQ(xQuads[0].iTexture, TextureOfTile(HUD::PROMPT_TILE));
    EXPECT_EQ(xQuads[0].uColour, 0xFF40E0FFu) << "the opaque HUD colour";
    EXPECT_NEAR(xQuads[0].fLeft, (0.5f - 0.15f) * 640.0f, 0.01f);
    EXPECT_NEAR(xQuads[0].fTop, (0.85f - 0.0325f) * 480.0f, 0.01f);

    // A co-operative game hides it while the shared message box talks.
    m_xSource.m_xRules.iGameType = 1;
    m_xSource.m_xRules.bSharedMessageShowing = true;
    Frame();
    Draw2D();
    EXPECT_TRUE(QuadsOf("prompt").empty());
}

TEST_F(HUDFixture, FreeingTheElementsAtAResetAndAgainAtTearDownFreesEachOnce)
{
    m_xSource.m_xRules.bMultiplayerRules = true;
    GLYNT_HUD& rxHUD = MakeHUD();
    ASSERT_NE(rxHUD.GetItemCoords(), nullptr);
    rxHUD.DestroyElements(); // level reset
    EXPECT_EQ(rxHUD.GetMap(), nullptr);
    EXPECT_EQ(rxHUD.GetPlayerStatus(), nullptr);
    // The HUD runs on without them until it goes; the outline comes back with the multiplayer rules.
    rxHUD.AddHitIndicator(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    Frame();
    Draw2D();
    EXPECT_NE(rxHUD.GetItemCoords(), nullptr);
    rxHUD.DestroyElements(); // tear-down; the destructor runs it once more
    m_pxHUD.reset();
}
