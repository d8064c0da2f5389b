// The awards page and the scoreboard panel it shares with the scoreboard page: the path from waiting through the
// outcome to the scoreboard, the one restart a server asks for, and the panel's lines of game information.

#include "MenuTestSupport.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_AwardPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreBoard.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreboardPanel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The page's hooks are called without a user pointer, so what they answer and count lives in these
// variables. SetUp resets them for each test.
s32 s_iAwardRestarts = 0;
bool s_bAwardOnServer = false;
bool AwardOnServer()
{
    return s_bAwardOnServer;
}
bool AwardRestart()
{
    ++s_iAwardRestarts;
    return true;
}

class AwardPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_MULTIPLAYER);
        s_iAwardRestarts = 0;
        s_bAwardOnServer = false;
        GLYNT_HUDItem_AwardPage::Hooks xHooks;
        xHooks.pfnIsGameRunningOnServer = &AwardOnServer;
        xHooks.pfnRequestRestart = &AwardRestart;
        GLYNT_HUDItem_AwardPage::SetHooks(xHooks);
        // A lambda without captures converts to the plain function pointer needed here; the
        // fixture comes back through pUser. The player's other callbacks stay null.
        m_xSoundPlayer.pfnOneShot = [](s32 eSoundID, f32, void* pUser) {
            static_cast<AwardPage*>(pUser)->m_xSounds.push_back(eSoundID);
        };
        m_xSoundPlayer.pUser = this;
        GLYNT_HUD_Sounds::SetPlayer(&m_xSoundPlayer);
        m_pxRoot = std::make_unique<GLYNT_HUDItem>(nullptr);
        m_pxRoot->MoveTo({0.0f, 0.0f, 1024.0f, 768.0f}, true);
    }
    void TearDown() override
    {
        // The root deletes the pages below it, so it goes while the hooks and the sound player are
        // still in place.
        m_pxRoot.reset();
        // Hooks are set for the whole class of pages, so without this the next test would inherit
        // them.
        GLYNT_HUDItem_AwardPage::SetHooks({});
        GLYNT_HUD_Sounds::SetPlayer(nullptr);
        GLYNT_Awards_System::ClearAll();
    }
    // The root owns the page. Open puts it into its waiting state, and tests call it again to
    // start the sequence over.
    GLYNT_HUDItem_AwardPage* MakePage()
    {
        auto* pxPage = TEVRA_NEW GLYNT_HUDItem_AwardPage(m_pxRoot.get(), 0);
        pxPage->Open();
        return pxPage;
    }
    // Updates for this many seconds in frames of 0.1 s.
    static void Run(GLYNT_HUDItem_AwardPage& rxPage, f32 fSeconds)
    {
        // Adding 0.1 repeatedly drifts in float. The margin of 0.001 prevents an extra frame when
        // the sum ends just short of the target, so 4.7 s is 47 frames.
        for (f32 f = 0.0f; f < fSeconds - 0.001f; f += 0.1f)
        {
            MenuClock::Frame(0.1f);
            rxPage.Update();
        }
    }

    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
    std::unique_ptr<GLYNT_HUDItem> m_pxRoot;
    GLYNT_HUD_Sounds::Player m_xSoundPlayer{};
    std::vector<s32> m_xSounds;
};
} // namespace

TEST_F(AwardPage, WithoutANetworkTheEmptyOutcomeStaysFiveSecondsThenTheScoreboardShowsSilently)
{
    GLYNT_HUDItem_AwardPage* pxPage = MakePage();
    // With no network there are no results to wait for, so the first frame already leaves the
    // waiting state.
    Run(*pxPage, 0.1f);
    EXPECT_EQ(pxPage->GetState(), GLYNT_HUDItem_AwardPage::STATE_OUTCOME);
    Run(*pxPage, 0.1f);
    EXPECT_TRUE(pxPage->GetOutcomeBox()->IsVisible());
    EXPECT_FALSE(pxPage->GetPanel()->IsVisible());
    EXPECT_EQ(pxPage->GetFocusTarget(), pxPage->GetOutcomeBox()->GetFocusTarget());
    // The outcome began at 0.1 s, so it has now stood for 4.8 s. The 0.4 s run after this takes it
    // to 5.2 s, past its five seconds.
    Run(*pxPage, 4.7f);
    EXPECT_EQ(pxPage->GetState(), GLYNT_HUDItem_AwardPage::STATE_OUTCOME);
    Run(*pxPage, 0.4f);
    ASSERT_EQ(pxPage->GetState(), GLYNT_HUDItem_AwardPage::STATE_SCOREBOARD);
    // A fade takes 0.2 s, so two frames are enough for the outcome box to stop being visible.
    Run(*pxPage, 0.2f);
    EXPECT_TRUE(pxPage->GetPanel()->IsVisible());
    EXPECT_FALSE(pxPage->GetOutcomeBox()->IsVisible());
    ASSERT_NE(pxPage->GetFocusTarget(), nullptr);
    EXPECT_TRUE(pxPage->GetFocusTarget()->IsVisible());
    EXPECT_TRUE(pxPage->GetPartFlags() & GLYNT_HUDItem_MenuPage::PART_FOOTER);
    EXPECT_TRUE(m_xSounds.empty());
    // Opened again, it starts over.
    pxPage->Open();
    EXPECT_EQ(pxPage->GetState(), GLYNT_HUDItem_AwardPage::STATE_WAITING);
}

TEST_F(AwardPage, WithoutResultsTheScoreboardComesAfterTenSecondsWithItsSound)
{
    // The started network is what makes the page wait, so it has to exist before the page is made
    // and last until the end of the test.
    MenuExternalNetwork xNetwork;
    ASSERT_TRUE(xNetwork.IsStarted());
    GLYNT_HUDItem_AwardPage* pxPage = MakePage();
    Run(*pxPage, 9.9f);
    EXPECT_EQ(pxPage->GetState(), GLYNT_HUDItem_AwardPage::STATE_WAITING);
    // There is nothing to focus while waiting, so callers have to cope with null here.
    EXPECT_EQ(pxPage->GetFocusTarget(), nullptr);
    // This brings the total from 9.9 s to 10.2 s, just past the ten-second limit.
    Run(*pxPage, 0.3f);
    EXPECT_EQ(pxPage->GetState(), GLYNT_HUDItem_AwardPage::STATE_SCOREBOARD);
    // Comparing the whole list also proves that the sound came once and that no other was played.
    EXPECT_EQ(m_xSounds, std::vector<s32>{GLYNT_HUDItem_AwardPage::SOUND_SCOREBOARD});
}

TEST_F(AwardPage, AcceptingOnAServersScoreboardAsksForOneRestartPerOpening)
{
    GLYNT_HUDItem_AwardPage* pxPage = MakePage();
    // Set after the page was opened, so the page has to ask whether it is on the server when the
    // button is accepted, not when it opens.
    s_bAwardOnServer = true;
    pxPage->OnAccept();
    EXPECT_EQ(s_iAwardRestarts, 0); // not on the scoreboard yet
    pxPage->GoToState(GLYNT_HUDItem_AwardPage::STATE_SCOREBOARD);
    Run(*pxPage, 0.1f);
    pxPage->OnAccept();
    // The second accept must be swallowed, because the request of this opening has already been
    // made.
    pxPage->OnAccept();
    EXPECT_EQ(s_iAwardRestarts, 1);
    EXPECT_TRUE(pxPage->IsRestartRequested());
    // Opening again forgets the earlier request, which allows the count to reach 2.
    pxPage->Open();
    pxPage->GoToState(GLYNT_HUDItem_AwardPage::STATE_SCOREBOARD);
    pxPage->OnAccept();
    EXPECT_EQ(s_iAwardRestarts, 2);
    // A client asks for none.
    s_bAwardOnServer = false;
    pxPage->Open();
    pxPage->GoToState(GLYNT_HUDItem_AwardPage::STATE_SCOREBOARD);
    pxPage->OnAccept();
    EXPECT_EQ(s_iAwardRestarts, 2);
}

TEST_F(AwardPage, ThePanelShowsTheLimitAndTheBoardsOfTheRules)
{
    auto* pxPanel = TEVRA_NEW GLYNT_HUDItem_ScoreboardPanel(m_pxRoot.get(), 0);
    // A reference to the current rules themselves: the changes below reach the panel the next time
    // it refreshes or updates.
    GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetCurrentGameRules();
    const struct
    {
        s32 eMode;
        s32 iLimit;
        const char16_t* pwcEnding;
    } axCases[] = {
        {GLYNT_GAME_TYPE_DM, 25, u" : 25  "},
        {GLYNT_GAME_TYPE_TKOTH, 3725, u" : 1:02:05  "},
    };
    for (const auto& rxCase : axCases)
    {
        // The mode decides how the limit reads. Deathmatch shows the bare number; the other mode
        // takes it as seconds, and 3725 = 3600 + 2 x 60 + 5 becomes 1:02:05.
        rxRules.m_eMode = rxCase.eMode;
        rxRules.m_iScoreLimit = rxCase.iLimit;
        pxPanel->RefreshInfo();
        const std::u16string xLine = pxPanel->GetInfoLine(GLYNT_HUDItem_ScoreboardPanel::INFO_LIMIT)->GetText();
        const std::u16string xEnding = rxCase.pwcEnding;
        // Without this check a shorter line would make the subtraction below wrap round, and
        // substr would throw.
        ASSERT_GE(xLine.size(), xEnding.size());
        EXPECT_EQ(xLine.substr(xLine.size() - xEnding.size()), xEnding) << rxCase.iLimit;
    }
    rxRules.m_iScoreLimit = 0;
    pxPanel->RefreshInfo();
    EXPECT_EQ(std::u16string(pxPanel->GetInfoLine(GLYNT_HUDItem_ScoreboardPanel::INFO_LIMIT)->GetText()).find(u"25"),
              std::u16string::npos);

    rxRules.m_bTeamGame = 1;
    // No time passes before the checks, so a single update has to switch the boards.
    pxPanel->Update();
    EXPECT_FALSE(pxPanel->GetBoard(0)->IsVisible());
    EXPECT_TRUE(pxPanel->GetBoard(1)->IsVisible());
    EXPECT_TRUE(pxPanel->GetBoard(2)->IsVisible());
    EXPECT_EQ(pxPanel->GetFocusTarget(), pxPanel->GetBoard(2));

    // A split view's panel has no information lines.
    auto* pxSmall = TEVRA_NEW GLYNT_HUDItem_ScoreboardPanel(m_pxRoot.get(), 1);
    EXPECT_EQ(pxSmall->GetInfoLine(GLYNT_HUDItem_ScoreboardPanel::INFO_MODE), nullptr);
    // Refreshing has to skip the lines that are null in this class and still answer true.
    EXPECT_TRUE(pxSmall->RefreshInfo());
}
