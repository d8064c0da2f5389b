// The status panels: the bar, marker and value a panel shows for what it is given, its trend, the marks' flash,
// the hill's trend, the counters' highlight, and the in-play page showing each mode's panels.

#include "MenuTestSupport.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NoPausePage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StatPanelKinds.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TeamCounter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>
#include <string>

namespace
{
// Drives the status panels through a small menu tree under a test clock and checks what they show.
// The flow is to feed a value, mark count or player state, advance MenuClock, update the root item
// and then read the panel back. StatPanels sets the values on a bare panel by hand, while
// StatPanelCarriers makes real client players and lets the panels find the carriers themselves.
// The last test builds the whole desktop once per game mode. Nothing moves without a clock frame
// and an update, except where a test calls RefreshText or reads a timer directly.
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
    // No frame runs in this test, so the text is rebuilt by hand before each reading. The value 5
    // is held to the maximum of 0 and so shows as 0.
    m_pxPanel->RefreshText();
    EXPECT_FALSE(m_pxPanel->GetBarFill()->IsVisible());
    EXPECT_EQ(ValueText(), u"0");
    m_pxPanel->SetMarker(3.0f);
    // With no maximum there is no range to place the 3 in, so the marker rests at the left edge of
    // the bar's background.
    EXPECT_FLOAT_EQ(m_pxPanel->GetMarker()->GetRect().fX, m_pxPanel->GetBarBackground()->GetRect().fX);

    // Above the maximum the maximum shows, the bar full; counting down from there shows 0.
    m_pxPanel->SetValue(12.0f, 10.0f);
    m_pxPanel->RefreshText();
    EXPECT_EQ(ValueText(), u"10");
    EXPECT_TRUE(m_pxPanel->GetBarFill()->IsVisible());
    EXPECT_FLOAT_EQ(m_pxPanel->GetBarFill()->GetRect().fWidth, m_pxPanel->GetBarBackground()->GetRect().fWidth);
    // The second flag makes the text count down, showing the maximum less the value: 10 - 10 = 0.
    // The format applies to the value already held, so no new SetValue is needed.
    m_pxPanel->SetFormat(false, true, 0);
    m_pxPanel->RefreshText();
    EXPECT_EQ(ValueText(), u"0");

    // As a time the hours are dropped: 1 h 2 min 5 s shows 02:05.
    m_pxPanel->SetFormat(true, false, 0);
    // 3725 is 3600 + 2 * 60 + 5, and only the 3600 is lost. The maximum of 5000 lies above it, so
    // the clamp plays no part in the result.
    m_pxPanel->SetValue(3725.0f, 5000.0f);
    m_pxPanel->RefreshText();
    EXPECT_EQ(ValueText(), u"02:05");
}

TEST_F(StatPanels, TheTrendComparesTheLastTwoValues)
{
    m_pxPanel->SetValue(5.0f, 10.0f);
    // Both values arrive before the first update, so the comparison is between values set and not
    // between frames. The sign follows the earlier value less the later one: 5 then 3 gives 1, 3
    // then 4 gives -1.
    m_pxPanel->SetValue(3.0f, 10.0f);
    MenuClock::Frame(0.05f);
    m_pxRoot->Update();
    EXPECT_EQ(m_pxPanel->GetShownTrend(), 1);
    m_pxPanel->SetValue(4.0f, 10.0f);
    m_pxRoot->Update();
    EXPECT_EQ(m_pxPanel->GetShownTrend(), -1);
    // Setting the same value again still counts as a new value: 4 is now compared with 4, and the
    // trend drops to 0 instead of staying at -1.
    m_pxPanel->SetValue(4.0f, 10.0f);
    m_pxRoot->Update();
    EXPECT_EQ(m_pxPanel->GetShownTrend(), 0);
    // The arrow shows in king of the hill only.
    EXPECT_FALSE(m_pxPanel->GetTrendBox()->IsVisible());
}

TEST_F(StatPanels, AChangedMarkCountFlashesForTwoSecondsAndTheLocalPlayersMarkPulsesOn)
{
    // Plays the given time in frames of 0.1 s. Rounding in f may add a frame, so the times used
    // below stay at least 0.2 s clear of the two-second edge.
    const auto Run = [this](f32 fSeconds) {
        for (f32 f = 0.0f; f < fSeconds; f += 0.1f)
        {
            MenuClock::Frame(0.1f);
            m_pxRoot->Update();
        }
    };
    m_pxPanel->SetPlayerMarks(1, false);
    Run(1.0f);
    EXPECT_GT(m_pxPanel->GetMarkFlash(), 0.0f);
    // Comes about halfway through the flash. If it started the flash again, some 0.8 s would be
    // left after the next 1.2 s; the expected 0 shows that the first flash simply ran out after
    // 2.2 s in all.
    m_pxPanel->SetPlayerMarks(1, false);
    Run(1.2f);
    EXPECT_EQ(m_pxPanel->GetMarkFlash(), 0.0f) << "the same count does not start it again";
    // A second carrier: the flash starts again; the local player among them keeps it going.
    m_pxPanel->SetPlayerMarks(2, true);
    EXPECT_FLOAT_EQ(m_pxPanel->GetMarkFlash(), GLYNT_HUDItem_StatPanel::MARK_FLASH_SECONDS);
    // Seven seconds is more than three flash lengths, so any time left here comes from the flash
    // being renewed for the local player.
    Run(7.0f);
    EXPECT_GT(m_pxPanel->GetMarkFlash(), 0.0f);
    // Going to no marks is itself a change of count. The 2.2 s that follow cover a whole flash,
    // whether or not this change starts one.
    m_pxPanel->SetPlayerMarks(0, false);
    Run(2.2f);
    EXPECT_EQ(m_pxPanel->GetMarkFlash(), 0.0f);
}

// Client players of both sides, some carrying, and a panel of each carrier kind seen by the first alpha player.
class StatPanelCarriers : public ::testing::Test
{
protected:
    static constexpr Tevra_Guid LOCAL = 1000, MATE = 1001, ENEMY = 1002;

    // The order matters: game type and hooks first, then the systems, then the players, and the
    // panels last, so that everything a panel looks up exists before its first update.
    void SetUp() override
    {
        GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_CTF);
        // The current hooks are copied and only one is replaced, so the others keep working during
        // the test. TearDown puts a default set back.
        GLYNT_ClientHuman_Hooks xHooks = GLYNT_ClientHuman_Hooks::Get();
        xHooks.pfnIsMultiplayerGame = [] { return true; };
        GLYNT_ClientHuman_Hooks::Set(xHooks);
        GLYNT_Score_System::Initialise();
        Tevra_ClassifiedList_System::Initialise();
        Tevra_Entity_System::Init();
        for (const auto& [uGuid, iTeam] : {std::pair{LOCAL, GLYNT_TEAM_MP_ALPHA}, std::pair{MATE, GLYNT_TEAM_MP_ALPHA},
                                           std::pair{ENEMY, GLYNT_TEAM_MP_BETA}})
        {
            // The player's constructor takes no GUID. It has to be announced just before each
            // player is made, or Carry could not find that player by it afterwards.
            Tevra_Entity_System::SetPendingClientGuid(uGuid);
            m_xPlayers.push_back(std::make_unique<GLYNT_ClientEntity_Player>());
            Carry(uGuid, iTeam, -1);
        }
        m_pxRoot = std::make_unique<GLYNT_HUDItem>(nullptr);
        m_pxRoot->MoveTo({0.0f, 0.0f, 1024.0f, 768.0f}, true);
        m_pxOwnCarriers = TEVRA_NEW GLYNT_HUDItem_TeamCarriersPanel(m_pxRoot.get(), 0);
        m_pxOtherCarriers = TEVRA_NEW GLYNT_HUDItem_EnemyCarriersPanel(m_pxRoot.get(), 0);
        m_pxOwnCarrier = TEVRA_NEW GLYNT_HUDItem_TeamCarrierPanel(m_pxRoot.get(), 0);
        m_pxOwnHill = TEVRA_NEW GLYNT_HUDItem_TeamHillPanel(m_pxRoot.get(), 0);
        // The viewing player is set once, on the root. The panels are not told separately, and
        // AreMarksLocal depends on this being the GUID of LOCAL.
        m_pxRoot->SetPlayer(static_cast<s32>(LOCAL));
    }
    // Undoes SetUp from the end backwards: the panels go before the players they look at, and the
    // players before the entity system that registers them. The core data guard and the clock are
    // members and outlive all of this.
    void TearDown() override
    {
        m_pxRoot.reset();
        m_xPlayers.clear();
        Tevra_Entity_System::Shutdown();
        Tevra_ClassifiedList_System::Shutdown();
        GLYNT_Score_System::Shutdown();
        GLYNT_ClientHuman_Hooks::Set(GLYNT_ClientHuman_Hooks());
    }
    // Replaces a player's whole state, so the team has to be given each time even when only the
    // item changes; -1 stands for empty hands. Works only for the GUIDs SetUp made players for,
    // since the entity found is used at once. Each call stamps its state one second later than the
    // one before.
    void Carry(Tevra_Guid uGuid, s32 iTeam, s32 iItem)
    {
        GLYNT_PlayerStateInfo xInfo;
        xInfo.Clear();
        xInfo.m_xPlayerInfo.SetTeam(iTeam);
        xInfo.m_iCarriedItem = iItem;
        GLYNT_ClientEntity_Player::FindEntity(uGuid)->SetPlayerInfo(xInfo, m_fTime += 1.0f);
    }
    // One frame of 0.1 s, short enough that a two-second flash started in it can still be seen
    // afterwards.
    void Step()
    {
        MenuClock::Frame(0.1f);
        m_pxRoot->Update();
    }
    static std::u16string Marks(const GLYNT_HUDItem_StatPanel* pxPanel)
    {
        return pxPanel->GetMarksBox()->GetText();
    }

    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
    f32 m_fTime = 0.0f;
    std::vector<std::unique_ptr<GLYNT_ClientEntity_Player>> m_xPlayers;
    std::unique_ptr<GLYNT_HUDItem> m_pxRoot;
    GLYNT_HUDItem_StatPanel* m_pxOwnCarriers = nullptr;
    GLYNT_HUDItem_StatPanel* m_pxOtherCarriers = nullptr;
    GLYNT_HUDItem_StatPanel* m_pxOwnCarrier = nullptr;
    GLYNT_HUDItem_StatPanel* m_pxOwnHill = nullptr;
};

TEST_F(StatPanelCarriers, EachSideCountsItsOwnCarriersAndMarksTheLocalPlayerAmongThem)
{
    Step();
    EXPECT_EQ(m_pxOwnCarriers->GetMarkCount(), 0);
    EXPECT_EQ(Marks(m_pxOwnCarriers), u"");
    EXPECT_EQ(Marks(m_pxOwnHill), u"0/2") << "nobody on a hill, two of the side";

    // The team mate takes the flag: one carrier of the own side, not the local player; the other side has none.
    Carry(MATE, GLYNT_TEAM_MP_ALPHA, 3);
    Step();
    EXPECT_EQ(m_pxOwnCarriers->GetMarkCount(), 1);
    EXPECT_FALSE(m_pxOwnCarriers->AreMarksLocal());
    // One carrier gives a text of exactly one character, taken from Unicode's private use area, so
    // it only has a shape in a font that supplies one.
    EXPECT_EQ(Marks(m_pxOwnCarriers), std::u16string(1, char16_t(0xE830)));
    EXPECT_GT(m_pxOwnCarriers->GetMarkFlash(), 0.0f);
    EXPECT_EQ(m_pxOtherCarriers->GetMarkCount(), 0);
    EXPECT_EQ(m_pxOwnCarrier->GetMarkCount(), 1);
    EXPECT_FALSE(m_pxOwnCarrier->AreMarksLocal());

    // The local player takes one too, the enemy another.
    Carry(LOCAL, GLYNT_TEAM_MP_ALPHA, 2);
    Carry(ENEMY, GLYNT_TEAM_MP_BETA, 2);
    // The mate still holds item 3 from the step before, since a state lasts until Carry replaces
    // it. That makes two on the own side, and shows that items 2 and 3 both count as carried.
    Step();
    EXPECT_EQ(m_pxOwnCarriers->GetMarkCount(), 2);
    EXPECT_TRUE(m_pxOwnCarriers->AreMarksLocal());
    EXPECT_EQ(m_pxOtherCarriers->GetMarkCount(), 1);
    EXPECT_FALSE(m_pxOtherCarriers->AreMarksLocal());
    EXPECT_EQ(m_pxOwnCarrier->GetMarkCount(), 1) << "the first carrier found is marked";

    // All dropped.
    for (const auto& [uGuid, iTeam] : {std::pair{LOCAL, GLYNT_TEAM_MP_ALPHA}, std::pair{MATE, GLYNT_TEAM_MP_ALPHA},
                                       std::pair{ENEMY, GLYNT_TEAM_MP_BETA}})
        Carry(uGuid, iTeam, -1);
    // Counts and mark text must be empty after this single frame, although a flash lasts two
    // seconds: the marks do not wait for it to end.
    Step();
    EXPECT_EQ(m_pxOwnCarriers->GetMarkCount(), 0);
    EXPECT_EQ(Marks(m_pxOwnCarriers), u"");
    EXPECT_EQ(m_pxOwnCarrier->GetMarkCount(), 0);
}

TEST(HillTrend, ASideRisesWhileItOutnumbersTheOtherAndTheOtherSideFallsWhenOutnumbered)
{
    struct Case
    {
        s32 iSide, iOther;
        // Picks the rule for a side that is outnumbered but still has somebody on the hill: the
        // own side holds at 0, as with 1 against 3, while the other side falls, as with 1 against
        // 2.
        bool bOwnSide;
        s32 iTrend;
    };
    // More players than the other side gives 1 for either side, and nobody there gives -1 for
    // either, even at 0 against 0. An equal, non-zero number gives 0.
    for (const Case& rxCase : {Case{2, 1, true, 1}, Case{1, 1, true, 0}, Case{1, 3, true, 0}, Case{0, 0, true, -1},
                               Case{0, 2, true, -1}, Case{2, 1, false, 1}, Case{1, 2, false, -1},
                               Case{1, 1, false, 0}, Case{0, 0, false, -1}})
        EXPECT_EQ(GLYNT_StatPanelSource::HillTrend(rxCase.iSide, rxCase.iOther, rxCase.bOwnSide), rxCase.iTrend)
            << rxCase.iSide << " against " << rxCase.iOther << (rxCase.bOwnSide ? " own" : " other");
    // Without a hill in play the panel compares its values.
    EXPECT_EQ(GLYNT_StatPanelSource::GetHillTrend(GLYNT_TEAM_MP_ALPHA, true), GLYNT_HUDItem_StatPanel::TREND_COMPARE);
}

TEST(TeamCounter, ANewCountOrComingIntoViewHighlightsTheCountForTwoSeconds)
{
    MenuClock xClock;
    GLYNT_HUDItem xRoot(nullptr);
    auto* pxCounter = TEVRA_NEW GLYNT_HUDItem_TeamCounter(&xRoot, 0);
    pxCounter->MoveTo({900.0f, 176.0f, 56.0f, 56.0f}, true);
    const auto Run = [&](f32 fSeconds) {
        for (f32 f = 0.0f; f < fSeconds; f += 0.1f)
        {
            MenuClock::Frame(0.1f);
            xRoot.Update();
        }
    };
    // Outlasts any highlight the new counter may start with, so that what follows begins from a
    // plain count.
    Run(2.2f);
    EXPECT_FALSE(pxCounter->GetCountBox()->IsFocused());
    pxCounter->SetCount(1);
    Run(2.2f);
    pxCounter->SetCount(1);
    // A single frame, as 0.1 is not below 0.1 on the second pass. A highlight started by the
    // repeated count would still be on.
    Run(0.1f);
    EXPECT_FALSE(pxCounter->GetCountBox()->IsFocused()) << "the same count";
    pxCounter->SetCount(2);
    // Brackets the two seconds from both sides: still lit after 1.8 s, out after 2.2 s. The
    // highlight is read as the focus of the count box.
    Run(1.8f);
    EXPECT_TRUE(pxCounter->GetCountBox()->IsFocused());
    EXPECT_EQ(std::u16string(pxCounter->GetCountBox()->GetText()), u"2");
    Run(0.4f);
    EXPECT_FALSE(pxCounter->GetCountBox()->IsFocused());

    pxCounter->SetVisible(false, true);
    pxCounter->SetVisible(true, false);
    // The full time is there as soon as the counter is shown, before any frame has run.
    EXPECT_FLOAT_EQ(pxCounter->GetFlashTime(), GLYNT_HUDItem_TeamCounter::FLASH_SECONDS);
    pxCounter->SetVisible(true, true);
    // Uses up about half a second, so that a restart by the next call would be noticed: roughly
    // 1.5 s should remain, not the full two.
    Run(0.5f);
    pxCounter->SetVisible(true, true);
    EXPECT_LT(pxCounter->GetFlashTime(), GLYNT_HUDItem_TeamCounter::FLASH_SECONDS) << "already in view";
}

TEST(InPlayStatusPanels, EachModeShowsItsOwnPanelsAndNoOthers)
{
    using Page = GLYNT_HUDItem_NoPausePage;
    CoreDataGuard xCoreData;
    MenuClock xClock;
    struct Case
    {
        s32 eGameType;
        // The complete set for the mode: a panel not listed must be hidden, so an extra panel
        // fails the test just as a missing one does. An empty set expects no panel at all.
        std::set<s32> xShown;
    };
    const Case axCases[] = {
        {GLYNT_GAME_TYPE_DM, {}},
        {GLYNT_GAME_TYPE_TDM, {Page::PANEL_TEAM_SCORE, Page::PANEL_ENEMY_SCORE}},
        {GLYNT_GAME_TYPE_CTF, {Page::PANEL_TEAM_CARRIERS, Page::PANEL_ENEMY_CARRIERS}},
        {GLYNT_GAME_TYPE_TKOTH, {Page::PANEL_TEAM_HILL, Page::PANEL_ENEMY_HILL}},
        {GLYNT_GAME_TYPE_SAD, {}},
        {GLYNT_GAME_TYPE_FB, {Page::PANEL_TEAM_CARRIER, Page::PANEL_ENEMY_CARRIER}},
        {GLYNT_GAME_TYPE_FFA, {Page::PANEL_PLAYER_SCORE}},
        {GLYNT_GAME_TYPE_TAG, {Page::PANEL_PLAYER_TIME}},
        {GLYNT_GAME_TYPE_TTAG, {Page::PANEL_TEAM_TIME, Page::PANEL_ENEMY_TIME}},
    };
    for (const Case& rxCase : axCases)
    {
        // Set before the desktop is built. Building and destroying a desktop for each mode keeps
        // one mode's visible panels from carrying over into the next.
        GLYNT_Core_Data::Get().SetGameType(rxCase.eGameType);
        GLYNT_HUDItem_GameDesktop::Initialise(1);
        // The cast is unchecked and relies on the desktop keeping a page of this type under
        // PAGE_PLAYING.
        auto* pxPage = static_cast<Page*>(
            GLYNT_HUDItem_GameDesktop::Get()->GetPlayerDesktop(0)->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_PLAYING));
        GLYNT_HUDItem_GameDesktop::Get()->OpenPlayingPage(0);
        MenuClock::Frame(0.05f);
        // One update after opening the page lets it settle which panels show before they are read.
        GLYNT_HUDItem_GameDesktop::UpdateDesktop();
        for (s32 i = 0; i < Page::NUM_STATUS_PANELS; ++i)
        {
            ASSERT_NE(pxPage->GetStatusPanel(i), nullptr) << i;
            EXPECT_EQ(pxPage->GetStatusPanel(i)->IsVisible(), rxCase.xShown.count(i) == 1)
                << "panel " << i << " in game type " << rxCase.eGameType;
        }
        GLYNT_HUDItem_GameDesktop::Destroy();
    }
}
