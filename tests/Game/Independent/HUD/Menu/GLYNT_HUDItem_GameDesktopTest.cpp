// The game desktop: one pause desktop and router per local player in its part of the screen, the pages the player
// states open, the scoreboard's sound, and bad player indices.

#include "MenuTestSupport.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_CommandWheel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ListObjectives.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NoPausePage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerStatePages.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_SharedPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/Player/Control/GLYNT_Pause_PlayerStates.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>

namespace
{
using Slot = GLYNT_HUDItem_PlayerPauseDesktop;


// Tests call Initialise themselves because the player count, and in some the game type, differs.
// The fixture supplies the clock, records the sounds and takes the desktop down, even when an
// assertion ends a test early.
class GameDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game type is set before a desktop is made, since the split of the screen and the
        // objectives list depend on it.
        GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_MULTIPLAYER);
        // A plain function pointer can't capture the fixture, so the fixture travels through pUser
        // and is cast back here.
        m_xSoundPlayer.pfnOneShot = [](s32 eSoundID, f32 fVolume, void* pUser) {
            static_cast<GameDesktop*>(pUser)->m_xSounds.emplace_back(eSoundID, fVolume);
        };
        m_xSoundPlayer.pUser = this;
        GLYNT_HUD_Sounds::SetPlayer(&m_xSoundPlayer);
    }
    void TearDown() override
    {
        // Some tests have already destroyed the desktop by now, so Destroy has to accept being
        // called with none.
        GLYNT_HUDItem_GameDesktop::Destroy();
        // The sound player is a member of the fixture, so the global pointer to it must be cleared
        // before the fixture goes away.
        GLYNT_HUD_Sounds::SetPlayer(nullptr);
    }

    // Get is dereferenced unchecked, so a test calls Initialise before it uses this or the helpers
    // below.
    static GLYNT_HUDItem_GameDesktop& Desktop() { return *GLYNT_HUDItem_GameDesktop::Get(); }
    static GLYNT_HUDItem_MenuPage* PlayerPage(s32 iPlayer, s32 iSlot)
    {
        return Desktop().GetPlayerDesktop(iPlayer)->GetPage(iSlot);
    }
    static void Frame()
    {
        // The clock moves first, so that the update sees the new time.
        MenuClock::Frame(0.05f);
        GLYNT_HUDItem_GameDesktop::UpdateDesktop();
    }

    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
    GLYNT_HUD_Sounds::Player m_xSoundPlayer{};
    // Sound number and volume of the one-shots, in the order they were played.
    std::vector<std::pair<s32, f32>> m_xSounds;
};
} // namespace

TEST_F(GameDesktop, ThePlayerCountIsKeptToOneToFour)
{
    // Pairs of the count asked for and the count made: 0 is raised to 1 and 6 is cut to 4.
    const std::pair<s32, s32> axCases[] = {{0, 1}, {1, 1}, {3, 3}, {6, 4}};
    for (const auto& [iAsked, iMade] : axCases)
    {
        GLYNT_HUDItem_GameDesktop::Initialise(iAsked);
        EXPECT_EQ(Desktop().GetPlayerCount(), iMade) << iAsked;
        for (s32 i = 0; i < iMade; ++i)
        {
            EXPECT_NE(Desktop().GetPlayerDesktop(i), nullptr);
            ASSERT_NE(Desktop().GetPlayerInputs(i), nullptr);
            // Player IDs start at 1 while indices start at 0, so index i has ID 1 + i. Mixing the
            // two would find the neighbour's inputs.
            EXPECT_EQ(Desktop().GetPlayerInputs(i)->GetPlayerID(), 1 + i);
            EXPECT_EQ(GLYNT_HUDPlayerInputs::Find(1 + i), Desktop().GetPlayerInputs(i));
        }
        EXPECT_EQ(Desktop().GetPlayerDesktop(iMade), nullptr);
        // There is one desktop at a time, so it has to go before the next case can make its own.
        // Its inputs must leave the lookup with it.
        GLYNT_HUDItem_GameDesktop::Destroy();
        EXPECT_EQ(GLYNT_HUDPlayerInputs::Find(1), nullptr);
    }
}

TEST_F(GameDesktop, SplitViewsLeaveAGapOnlyInALocalGame)
{
    // In a multiplayer game 32 units are left free between the upper and lower views: (768 - 32) /
    // 2 = 368, and the lower one starts at 400. A campaign splits the height into two of 384. With
    // three players the views are also halved in width, to 512, with no gap between left and
    // right.
    const struct
    {
        s32 iGameType;
        s32 iPlayers;
        std::vector<GLYNT_HUDRect> xRects;
        s32 iClass;
    } axCases[] = {
        {MENU_TEST_GAME_TYPE_MULTIPLAYER, 1, {{0, 0, 1024, 768}}, 0},
        {MENU_TEST_GAME_TYPE_MULTIPLAYER, 2, {{0, 0, 1024, 368}, {0, 400, 1024, 368}}, 1},
        {MENU_TEST_GAME_TYPE_CAMPAIGN, 2, {{0, 0, 1024, 384}, {0, 384, 1024, 384}}, 1},
        {MENU_TEST_GAME_TYPE_MULTIPLAYER, 3, {{0, 0, 512, 368}, {512, 0, 512, 368}, {0, 400, 512, 368}}, 2},
    };
    for (const auto& rxCase : axCases)
    {
        GLYNT_Core_Data::Get().SetGameType(rxCase.iGameType);
        GLYNT_HUDItem_GameDesktop::Initialise(rxCase.iPlayers);
        for (s32 i = 0; i < rxCase.iPlayers; ++i)
        {
            const GLYNT_HUDRect xRect = Desktop().GetPlayerDesktop(i)->GetAbsoluteRect();
            const GLYNT_HUDRect& rxExpected = rxCase.xRects[static_cast<size_t>(i)];
            EXPECT_EQ(xRect.fX, rxExpected.fX) << rxCase.iPlayers << " players, player " << i;
            EXPECT_EQ(xRect.fY, rxExpected.fY) << rxCase.iPlayers << " players, player " << i;
            EXPECT_EQ(xRect.fWidth, rxExpected.fWidth) << rxCase.iPlayers << " players, player " << i;
            EXPECT_EQ(xRect.fHeight, rxExpected.fHeight) << rxCase.iPlayers << " players, player " << i;
            EXPECT_EQ(Desktop().GetPlayerDesktop(i)->GetScreenClass(), rxCase.iClass);
        }
        GLYNT_HUDItem_GameDesktop::Destroy();
    }
}

TEST_F(GameDesktop, ItServesThePlayerStatesWhileItExists)
{
    GLYNT_HUDItem_GameDesktop::Initialise(1);
    // The cast turns the desktop into the interface type the player states hold, so that two
    // pointers of the same type are compared.
    EXPECT_EQ(GLYNT_Pause_PlayerStates::GetDesktop(), static_cast<GLYNT_PauseDesktop*>(&Desktop()));
    {
        AssertCapture xCapture;
        // A second Initialise is reported, and the player states must still point at the desktop
        // that Get returns.
        GLYNT_HUDItem_GameDesktop::Initialise(1);
        EXPECT_TRUE(xCapture.HasMessage("HUD game desktop already initialised."));
    }
    EXPECT_EQ(GLYNT_Pause_PlayerStates::GetDesktop(), static_cast<GLYNT_PauseDesktop*>(&Desktop()));
    GLYNT_HUDItem_GameDesktop::Destroy();
    EXPECT_EQ(GLYNT_Pause_PlayerStates::GetDesktop(), nullptr);
    EXPECT_FALSE(GLYNT_HUDItem_GameDesktop::Exists());
}

TEST_F(GameDesktop, EachStatePageOpensAboveThe3DPage)
{
    GLYNT_HUDItem_GameDesktop::Initialise(1);
    GLYNT_HUDItem_PlayerPauseDesktop* pxPlayer = Desktop().GetPlayerDesktop(0);
    GLYNT_HUDItem_MenuPage* px3D = pxPlayer->GetPage(Slot::PAGE_3D);
    Frame();
    EXPECT_TRUE(px3D->IsOpen());
    EXPECT_EQ(px3D->GetLayer(), Slot::LAYER_3D_PAGE);
    // With no state page open yet, the 3D page at the bottom takes the input.
    EXPECT_EQ(Desktop().GetPlayerInputRoot(0), px3D);

    using Opener = void (GLYNT_HUDItem_GameDesktop::*)(s32);
    const std::pair<Opener, s32> axOpeners[] = {
        {&GLYNT_HUDItem_GameDesktop::OpenJoinGamePage, Slot::PAGE_JOIN_GAME},
        {&GLYNT_HUDItem_GameDesktop::OpenPlayingPage, Slot::PAGE_PLAYING},
        {&GLYNT_HUDItem_GameDesktop::OpenDyingPage, Slot::PAGE_DYING},
        {&GLYNT_HUDItem_GameDesktop::OpenDeadPage, Slot::PAGE_DEAD},
        {&GLYNT_HUDItem_GameDesktop::OpenAwardsPage, Slot::PAGE_AWARDS},
    };
    // The openers run one after another on the same desktop, so each turn also checks that the
    // page of the turn before was closed.
    for (const auto& [pfnOpen, iSlot] : axOpeners)
    {
        (Desktop().*pfnOpen)(0);
        Frame();
        // The dead state's join page opens its dead page above itself.
        GLYNT_HUDItem_MenuPage* pxExpected = pxPlayer->GetPage(iSlot);
        // The page in this slot is a join page, and the one that takes the input is its own dead
        // page, which has no slot in the player's desktop.
        if (iSlot == Slot::PAGE_DEAD)
            pxExpected = static_cast<GLYNT_HUDItem_JoinPage*>(pxExpected)->GetDeadPage();
        EXPECT_EQ(Desktop().GetPlayerInputRoot(0), pxExpected) << iSlot;
        EXPECT_TRUE(px3D->IsOpen()) << iSlot;
        // The page the state left is closed.
        s32 iOpen = 0;
        // A slot may be empty, so the pointer is tested before the page is asked.
        for (s32 i = 0; i < Slot::NUM_PAGES; ++i)
            iOpen += pxPlayer->GetPage(i) && pxPlayer->GetPage(i)->IsOpen() ? 1 : 0;
        // The two are the 3D page and the page of the state. The dead page does not raise the
        // count, because it is reached through its join page and not through a slot.
        EXPECT_EQ(iOpen, 2) << iSlot;
    }
}

TEST_F(GameDesktop, AModalPageStaysOnTopWhenTheStateChanges)
{
    GLYNT_HUDItem_GameDesktop::Initialise(1);
    // The modal page is opened before the state changes. The playing page then opens beneath it
    // and gets the input when the modal page closes.
    Desktop().SetSpawnParamsPageOpen(0, true);
    Desktop().OpenPlayingPage(0);
    Frame();
    EXPECT_TRUE(PlayerPage(0, Slot::PAGE_PLAYING)->IsOpen());
    EXPECT_EQ(Desktop().GetPlayerInputRoot(0), PlayerPage(0, Slot::PAGE_SPAWN_PARAMS));
    EXPECT_TRUE(Desktop().IsInputRootModal(0));
    Desktop().SetSpawnParamsPageOpen(0, false);
    Frame();
    EXPECT_EQ(Desktop().GetPlayerInputRoot(0), PlayerPage(0, Slot::PAGE_PLAYING));
    EXPECT_FALSE(Desktop().IsInputRootModal(0));
}

TEST_F(GameDesktop, TheScoreboardSoundPlaysOnceForEachChange)
{
    GLYNT_HUDItem_GameDesktop::Initialise(1);
    Desktop().SetScoreboardPageOpen(0, true);
    // Opening an open page changes nothing, so it must make no sound. Closing makes one of its
    // own, which brings the total to two after four calls.
    Desktop().SetScoreboardPageOpen(0, true);
    EXPECT_TRUE(PlayerPage(0, Slot::PAGE_SCOREBOARD)->IsOpen());
    ASSERT_EQ(m_xSounds.size(), 1u);
    EXPECT_EQ(m_xSounds[0], (std::pair<s32, f32>{1121, 1.0f}));
    Desktop().SetScoreboardPageOpen(0, false);
    Desktop().SetScoreboardPageOpen(0, false);
    EXPECT_EQ(m_xSounds.size(), 2u);
    EXPECT_FALSE(PlayerPage(0, Slot::PAGE_SCOREBOARD)->IsOpen());

    // The awards close the scoreboard.
    Desktop().OpenScoreboardPage(0);
    // The scoreboard is open at this point, and the awards page has to close it without a separate
    // call.
    Desktop().OpenAwardsPage(0);
    EXPECT_FALSE(PlayerPage(0, Slot::PAGE_SCOREBOARD)->IsOpen());
    EXPECT_TRUE(PlayerPage(0, Slot::PAGE_AWARDS)->IsOpen());
}

TEST_F(GameDesktop, InACampaignTheScoreboardKeyShowsTheObjectivesInPlay)
{
    GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_CAMPAIGN);
    GLYNT_HUDItem_GameDesktop::Initialise(1);
    // The cast relies on the playing slot holding a page of this type; it gives access to the
    // objectives list and the command wheel.
    auto* pxPlaying = static_cast<GLYNT_HUDItem_NoPausePage*>(PlayerPage(0, Slot::PAGE_PLAYING));
    ASSERT_NE(pxPlaying->GetObjectivesList(), nullptr);
    // Not in play: nothing shows.
    Desktop().ShowScoreboard(0, true);
    EXPECT_FALSE(pxPlaying->AreObjectivesShown());

    Desktop().OpenPlayingPage(0);
    // The wheel is asked for once. The objectives hide it while they show, and it comes back
    // without a second request, so the page has to remember that it was wanted.
    Desktop().ShowCommandWheel(0, true);
    Frame();
    EXPECT_TRUE(pxPlaying->GetCommandWheel()->IsVisible());
    Desktop().ShowScoreboard(0, true);
    Frame();
    EXPECT_TRUE(pxPlaying->GetObjectivesList()->IsVisible());
    EXPECT_FALSE(pxPlaying->GetCommandWheel()->IsVisible());
    Desktop().ShowScoreboard(0, false);
    Frame();
    EXPECT_FALSE(pxPlaying->GetObjectivesList()->IsVisible());
    EXPECT_TRUE(pxPlaying->GetCommandWheel()->IsVisible());
    // In a campaign the key must not open the scoreboard page as well.
    EXPECT_FALSE(PlayerPage(0, Slot::PAGE_SCOREBOARD)->IsOpen());
}

// Lines are placed from the last one up, each taking its height plus a gap of 2 below it. In a
// space of 100 the tops are 100 - 12 = 88, 88 - 12 = 76, 76 - 22 = 54 and 54 - 12 = 42. In 50 they
// are 38, 26 and 4, and the first line would start at -8, so it is dropped and the result is 1.
TEST(ObjectivesList, TheColumnRestsOnTheBottomAndDropsTheFirstLinesThatDoNotFit)
{
    const f32 afHeights[4] = {10.0f, 20.0f, 10.0f, 10.0f};
    const struct
    {
        f32 fSpace;
        // Index of the first line that fits. It equals the line count, 4, when none does, as in a
        // space of 11 where the last line needs 12. In 24 two lines fit exactly, the upper one at
        // 0.
        u32 uFirst;
        f32 afTop[4];
    } axCases[] = {
        {100.0f, 0, {42.0f, 54.0f, 76.0f, 88.0f}},
        {50.0f, 1, {0.0f, 4.0f, 26.0f, 38.0f}},
        {24.0f, 2, {0.0f, 0.0f, 0.0f, 12.0f}},
        {11.0f, 4, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& rxCase : axCases)
    {
        f32 afTop[4] = {};
        const u32 uFirst = GLYNT_HUDItem_ListObjectives::StackFromBottom(afHeights, 4, rxCase.fSpace, 2.0f, afTop);
        EXPECT_EQ(uFirst, rxCase.uFirst) << rxCase.fSpace;
        // Tops of dropped lines are not checked; the zeros in the table just fill their places.
        for (u32 u = uFirst; u < 4; ++u)
            EXPECT_FLOAT_EQ(afTop[u], rxCase.afTop[u]) << rxCase.fSpace << " line " << u;
    }
}

TEST_F(GameDesktop, ABadPlayerIndexIsReportedAndChangesNothing)
{
    GLYNT_HUDItem_GameDesktop::Initialise(2);
    // The capture starts after Initialise, so it counts the reports of the calls below and no
    // others.
    AssertCapture xCapture;
    Desktop().OpenPlayingPage(2);
    Desktop().OpenDeadPage(-1);
    Desktop().SetScoreboardPageOpen(5, true);
    // For a bad index the input root counts as modal although the root itself is null, so a caller
    // has to test the root before using it.
    EXPECT_TRUE(Desktop().IsInputRootModal(2));
    EXPECT_EQ(Desktop().GetPlayerInputRoot(4), nullptr);
    // One report for each of the five calls above, the two queries included.
    EXPECT_EQ(xCapture.Count(), 5u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid player index."));
    for (s32 i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(PlayerPage(i, Slot::PAGE_PLAYING)->IsOpen());
        EXPECT_FALSE(PlayerPage(i, Slot::PAGE_DEAD)->IsOpen());
        EXPECT_FALSE(PlayerPage(i, Slot::PAGE_SCOREBOARD)->IsOpen());
    }
    EXPECT_TRUE(m_xSounds.empty());
    // The all-players form of the announcements is no bad index.
    xCapture.Clear();
    // Here -1 stands for every player, unlike in OpenDeadPage, where it was reported as a bad
    // index.
    Desktop().RefreshPlayingPage(-1);
    Desktop().PostAnnouncement(1, 0, -1);
    EXPECT_EQ(xCapture.Count(), 0u);
}

TEST_F(GameDesktop, ASharedModalPageTakesEveryPlayersInput)
{
    GLYNT_HUDItem_GameDesktop::Initialise(2);
    GLYNT_HUDItem_SharedPauseDesktop* pxShared = Desktop().GetSharedDesktop();
    ASSERT_NE(pxShared, nullptr);
    // Both players get a playing page first, so that there is something for the shared page to
    // take the input from and give it back to.
    Desktop().OpenPlayingPage(0);
    Desktop().OpenPlayingPage(1);
    Desktop().SetConnectionPageOpen(true);
    EXPECT_EQ(Desktop().GetPlayerInputRoot(0), pxShared->GetConnectionPage());
    EXPECT_EQ(Desktop().GetPlayerInputRoot(1), pxShared->GetConnectionPage());
    // Closing the shared page gives the input back at once, without a Frame.
    Desktop().SetSharedPageOpen(false, 0);
    EXPECT_EQ(Desktop().GetPlayerInputRoot(1), PlayerPage(1, Slot::PAGE_PLAYING));
    // The pause page is shared but not modal.
    Desktop().SetSharedPausePageOpen(true);
    // The pause page counts as open for the player, yet the input root stays the player's own
    // page, because a shared page takes the input just when it is modal.
    EXPECT_TRUE(Desktop().IsPausePageOpen(0));
    EXPECT_EQ(Desktop().GetPlayerInputRoot(0), PlayerPage(0, Slot::PAGE_PLAYING));
}
