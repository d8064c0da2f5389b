// The status panels: the bar, marker and value a panel shows for what it is given, its trend, and the in-play
// page showing the two sides' scores in team deathmatch only.

#include "MenuTestSupport.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NoPausePage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StatPanel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class StatPanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxRoot = std::make_unique<GLYNT_HUDItem>(nullptr);
        m_pxRoot->MoveTo({0.0f, 0.0f, 1024.0f, 768.0f}, true);
        m_pxPanel = TEVRA_NEW GLYNT_HUDItem_StatPanel(m_pxRoot.get(), 0);
        m_pxPanel->MoveTo({100.0f, 100.0f, 200.0f, 70.0f}, true);
    }
    std::u16string ValueText() const { return m_pxPanel->GetValueBox()->GetText(); }

    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
    std::unique_ptr<GLYNT_HUDItem> m_pxRoot;
    GLYNT_HUDItem_StatPanel* m_pxPanel = nullptr;
};
} // namespace

TEST_F(StatPanels, TheValueStaysWithinItsMaximumAndTheBarFollowsIt)
{
    // Without a maximum: no fill, the marker at the bar's first hundredth.
    m_pxPanel->SetValue(5.0f, 0.0f);
    m_pxPanel->RefreshText();
    EXPECT_FALSE(m_pxPanel->GetBarFill()->IsVisible());
    EXPECT_EQ(ValueText(), u"0");
    m_pxPanel->SetMarker(3.0f);
    EXPECT_FLOAT_EQ(m_pxPanel->GetMarker()->GetRect().fX, m_pxPanel->GetBarBackground()->GetRect().fX);

    // Above the maximum the maximum shows, the bar full; counting down from there shows 0.
    m_pxPanel->SetValue(12.0f, 10.0f);
    m_pxPanel->RefreshText();
    EXPECT_EQ(ValueText(), u"10");
    EXPECT_TRUE(m_pxPanel->GetBarFill()->IsVisible());
    EXPECT_FLOAT_EQ(m_pxPanel->GetBarFill()->GetRect().fWidth, m_pxPanel->GetBarBackground()->GetRect().fWidth);
    m_pxPanel->SetFormat(false, true, 0);
    m_pxPanel->RefreshText();
    EXPECT_EQ(ValueText(), u"0");

    // As a time the hours are dropped: 1 h 2 min 5 s shows 02:05.
    m_pxPanel->SetFormat(true, false, 0);
    m_pxPanel->SetValue(3725.0f, 5000.0f);
    m_pxPanel->RefreshText();
    EXPECT_EQ(ValueText(), u"02:05");
}

TEST_F(StatPanels, TheTrendComparesTheLastTwoValues)
{
    m_pxPanel->SetValue(5.0f, 10.0f);
    m_pxPanel->SetValue(3.0f, 10.0f);
    MenuClock::Frame(0.05f);
    m_pxRoot->Update();
    EXPECT_EQ(m_pxPanel->GetShownTrend(), 1);
    m_pxPanel->SetValue(4.0f, 10.0f);
    m_pxRoot->Update();
    EXPECT_EQ(m_pxPanel->GetShownTrend(), -1);
    m_pxPanel->SetValue(4.0f, 10.0f);
    m_pxRoot->Update();
    EXPECT_EQ(m_pxPanel->GetShownTrend(), 0);
    // The arrow shows in king of the hill only.
    EXPECT_FALSE(m_pxPanel->GetTrendBox()->IsVisible());
}

TEST(InPlayStatusPanels, TeamDeathmatchShowsBothSidesScoresAndOtherModesNeither)
{
    CoreDataGuard xCoreData;
    MenuClock xClock;
    for (const s32 eGameType : {GLYNT_GAME_TYPE_TDM, GLYNT_GAME_TYPE_FFA})
    {
        GLYNT_Core_Data::Get().SetGameType(eGameType);
        GLYNT_HUDItem_GameDesktop::Initialise(1);
        auto* pxPage = static_cast<GLYNT_HUDItem_NoPausePage*>(
            GLYNT_HUDItem_GameDesktop::Get()->GetPlayerDesktop(0)->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_PLAYING));
        GLYNT_HUDItem_GameDesktop::Get()->OpenPlayingPage(0);
        MenuClock::Frame(0.05f);
        GLYNT_HUDItem_GameDesktop::UpdateDesktop();
        const bool bShown = eGameType == GLYNT_GAME_TYPE_TDM;
        ASSERT_NE(pxPage->GetTeamScorePanel(), nullptr);
        EXPECT_EQ(pxPage->GetTeamScorePanel()->IsVisible(), bShown) << eGameType;
        EXPECT_EQ(pxPage->GetEnemyScorePanel()->IsVisible(), bShown) << eGameType;
        GLYNT_HUDItem_GameDesktop::Destroy();
    }
}
