// The player-state pages in a player's pause desktop and the request pages they open: a press asks once, the
// footer says what can be pressed, the countdown and spawn-error titles, and the request pages' waits without a
// local player.

#include "MenuTestSupport.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerStatePages.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StateRequestPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/Player/Control/GLYNT_Pause_PlayerStates.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>

namespace
{
using StateSlot = GLYNT_HUDItem_PlayerPauseDesktop;

// Every test starts on a fresh one-player desktop. GoogleTest builds the two members before SetUp
// and destroys them after TearDown, so the core data guard already exists when the game type
// changes and outlives the desktop.
class PlayerStatePages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game type goes in first, so the desktop is built with the core data already
        // describing a multiplayer game.
        GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_MULTIPLAYER);
        GLYNT_HUDItem_GameDesktop::Initialise(1);
    }
    void TearDown() override { GLYNT_HUDItem_GameDesktop::Destroy(); }

    static GLYNT_HUDItem_MenuPage* StatePage(s32 iSlot)
    {
        return GLYNT_HUDItem_GameDesktop::Get()->GetPlayerDesktop(0)->GetPage(iSlot);
    }
    static GLYNT_HUDItem_MenuPage* Root() { return GLYNT_HUDItem_GameDesktop::Get()->GetPlayerInputRoot(0); }
    // The hint buttons a page's footer shows (none while it is hidden); its background is the page's own choice.
    static u32 FooterHints(const GLYNT_HUDItem_MenuPage* pxPage)
    {
        // Zero has two meanings for the caller: the footer is hidden, or it is shown without
        // buttons. A test that must tell them apart checks PART_FOOTER itself, as the respawning
        // dead page's test does.
        if (!(pxPage->GetPartFlags() & GLYNT_HUDItem_MenuPage::PART_FOOTER))
            return 0;
        return static_cast<const GLYNT_HUDItem_MenuFooter*>(pxPage->GetFooter())->GetHints() &
               ~GLYNT_HUDItem_MenuFooter::HINT_BACKGROUND;
    }
    // Takes the background bit out of the expected constants just as FooterHints takes it out of
    // the footer's value. Both sides of a comparison need the same mask.
    static constexpr u32 Buttons(u32 uHints) { return uHints & ~GLYNT_HUDItem_MenuFooter::HINT_BACKGROUND; }
    static void Frames(s32 iCount, f32 fSeconds = 0.05f)
    {
        for (s32 i = 0; i < iCount; ++i)
        {
            // The clock moves before the desktop updates, so each update already sees the new
            // time. Frames(5, 0.2f) therefore stands for one second of menu time.
            MenuClock::Frame(fSeconds);
            GLYNT_HUDItem_GameDesktop::UpdateDesktop();
        }
    }
    // Presses a menu key as the player's router carries it out on the focused item.
    static void Press(s32 iAction)
    {
        // Dispatch returns the focused item's answer and Apply carries it out. Tests that call
        // OnAccept or OnAlternate directly skip this second half, so what they see open afterwards
        // was opened by the page's own handler.
        GLYNT_HUDPlayerInputs* pxInputs = GLYNT_HUDItem_GameDesktop::Get()->GetPlayerInputs(0);
        pxInputs->Apply(pxInputs->Dispatch(iAction));
    }

    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
};

bool NameIs(const GLYNT_HUDItem_MenuPage* pxPage, const std::u16string& xName)
{
    // A missing page or a page without a name counts as a mismatch, so a failing test reports it
    // instead of reading through null. The comparison is by characters, not by pointer.
    return pxPage && pxPage->GetName() && xName == pxPage->GetName();
}
} // namespace

TEST_F(PlayerStatePages, TheFullSetHasAPageOfItsOwnForEachStateAPlayerChoosesIn)
{
    // The names are those of the pages in the slots: PAGE_DEAD answers "Join" because its slot
    // holds the join page, which carries the dead page inside it.
    const std::pair<s32, std::u16string> axSlots[] = {
        {StateSlot::PAGE_JOIN_GAME, u"JoinGame"},  {StateSlot::PAGE_SPECTATE, u"Spectate"},
        {StateSlot::PAGE_RESPAWNING, u"Respawning"}, {StateSlot::PAGE_CALL_MEDIC, u"CallMedic"},
        {StateSlot::PAGE_DEAD, u"Join"},           {StateSlot::PAGE_SPAWN_PARAMS, u"Spawnparams"},
    };
    for (const auto& [iSlot, xName] : axSlots)
        EXPECT_TRUE(NameIs(StatePage(iSlot), xName)) << iSlot;
    EXPECT_NE(dynamic_cast<GLYNT_HUDItem_JoinGamePage*>(StatePage(StateSlot::PAGE_JOIN_GAME)), nullptr);
    // The dead page class serves twice. In this slot it runs in respawn mode, while the joining
    // one is reached through the join page's GetDeadPage.
    const auto* pxRespawnDead = dynamic_cast<GLYNT_HUDItem_DeadPage*>(StatePage(StateSlot::PAGE_SPAWN_PARAMS));
    ASSERT_NE(pxRespawnDead, nullptr);
    EXPECT_TRUE(pxRespawnDead->IsRespawnMode());
    EXPECT_TRUE(pxRespawnDead->IsModal());
    // With these pages the player states leave joining to them.
    EXPECT_TRUE(GLYNT_HUDItem_GameDesktop::Get()->HandlesJoining());
}

TEST_F(PlayerStatePages, TheJoinGamePageAsksOnceAndHidesItsFooterWhileItWaits)
{
    GLYNT_HUDItem_GameDesktop::Get()->OpenJoinGamePage(0);
    Frames(1);
    auto* pxJoin = static_cast<GLYNT_HUDItem_JoinGamePage*>(StatePage(StateSlot::PAGE_JOIN_GAME));
    // The input root is the page that gets the player's keys, so comparing it shows which page is
    // on top. Footers are read after a frame, once the page has updated its parts.
    ASSERT_EQ(Root(), pxJoin);
    EXPECT_EQ(FooterHints(pxJoin), Buttons(GLYNT_HUDItem_JoinGamePage::HINTS));

    Press(GLYNT_HUDPlayerInputs::ACTION_ACCEPT);
    EXPECT_TRUE(pxJoin->IsAccepted());
    EXPECT_TRUE(NameIs(Root(), u"SpawnParamsPageReq"));
    EXPECT_TRUE(Root()->IsModal());
    Frames(1);
    EXPECT_EQ(FooterHints(pxJoin), 0u);
    // Spectating is not asked for beside a pending request.
    EXPECT_EQ(pxJoin->OnAlternate().iOperation, GLYNT_HUDInputResult::OPERATION_NONE);
    EXPECT_FALSE(pxJoin->IsSpectating());
    EXPECT_TRUE(NameIs(Root(), u"SpawnParamsPageReq"));

    // Opening the page again (the state came back) offers both buttons again; spectating asks for its own state.
    GLYNT_HUDItem_GameDesktop::Get()->OpenJoinGamePage(0);
    // Going to the playing page in between makes the next call a real opening. The accepted mark
    // is already gone when that call returns, before a frame has run.
    GLYNT_HUDItem_GameDesktop::Get()->OpenPlayingPage(0);
    GLYNT_HUDItem_GameDesktop::Get()->OpenJoinGamePage(0);
    EXPECT_FALSE(pxJoin->IsAccepted());
    Frames(1);
    EXPECT_EQ(Root(), pxJoin);
    pxJoin->OnAlternate();
    EXPECT_TRUE(pxJoin->IsSpectating());
    EXPECT_TRUE(NameIs(Root(), u"SpectateReq"));
}

TEST_F(PlayerStatePages, ARequestWithoutALocalPlayerCountsAsSentAndGivesUpAfterFiveSeconds)
{
    GLYNT_HUDItem_GameDesktop::Get()->OpenSpectatePage(0);
    auto* pxSpectate = static_cast<GLYNT_HUDItem_SpectatorPage*>(StatePage(StateSlot::PAGE_SPECTATE));
    Frames(1);
    EXPECT_EQ(FooterHints(pxSpectate), Buttons(GLYNT_HUDItem_SpectatorPage::HINTS));
    EXPECT_EQ(pxSpectate->GetMessageBoxPlacement(), 1);
    pxSpectate->OnAccept();
    auto* pxRequest = static_cast<GLYNT_HUDItem_StateRequestPage*>(Root());
    ASSERT_TRUE(NameIs(pxRequest, u"SpawnParamsPageReq"));
    EXPECT_EQ(pxRequest->GetKind(), GLYNT_HUDItem_StateRequestPage::KIND_SPAWN_PARAMS_PAGE);
    // The first frame sends the request. With the next 23 frames of 0.2 s it has waited 4.8 s and
    // is still open; two more make 5.2 s and it has closed. The checks stay clear of exactly 5.0
    // s, where float rounding could decide the result.
    Frames(1, 0.2f);
    EXPECT_TRUE(pxRequest->WasSent());
    Frames(23, 0.2f);
    EXPECT_TRUE(pxRequest->IsOpen());
    Frames(2, 0.2f);
    EXPECT_FALSE(pxRequest->IsOpen());
    EXPECT_EQ(Root(), pxSpectate);
    // The page stays answered until it is opened again.
    EXPECT_TRUE(pxSpectate->IsRequested());
    EXPECT_EQ(FooterHints(pxSpectate), 0u);
}

TEST_F(PlayerStatePages, AnUnknownRequestKindIsReportedAndNamedAsUnknown)
{
    // The capture must exist before the call that reports. Kind 3 is one past RespawnReq at 2, and
    // it still gets a usable name besides the message.
    AssertCapture xCapture;
    EXPECT_EQ(std::u16string(GLYNT_HUDItem_StateRequestPage::NameOfKind(3)), u"UnknownReq");
    EXPECT_TRUE(xCapture.HasMessage("Unhandle player state request."));
    EXPECT_EQ(std::u16string(GLYNT_HUDItem_StateRequestPage::NameOfKind(2)), u"RespawnReq");
}

TEST_F(PlayerStatePages, TheJoiningDeadPageSendsTheChoicesThenAsksToPlayFromAboveTheRequest)
{
    GLYNT_HUDItem_GameDesktop::Get()->OpenDeadPage(0);
    auto* pxJoin = static_cast<GLYNT_HUDItem_JoinPage*>(StatePage(StateSlot::PAGE_DEAD));
    GLYNT_HUDItem_DeadPage* pxDead = pxJoin->GetDeadPage();
    // The root is the dead page inside the join page, not the join page that fills the slot.
    ASSERT_EQ(Root(), pxDead);
    Frames(1);
    EXPECT_EQ(FooterHints(pxDead), Buttons(GLYNT_HUDItem_DeadPage::HINTS_JOIN));
    // Back does nothing for a joining player.
    EXPECT_EQ(pxDead->OnBack().iOperation, GLYNT_HUDInputResult::OPERATION_NONE);
    EXPECT_TRUE(pxDead->IsOpen());

    Press(GLYNT_HUDPlayerInputs::ACTION_ACCEPT);
    GLYNT_HUDItem_SpawnParamsRequestPage* pxSend = pxDead->GetSpawnRequestPage();
    EXPECT_EQ(Root(), pxSend);
    // One frame sends the choices, but sent is not done. After 25 frames, about 5.0 s, the page
    // still waits; after 27, at 5.4 s, it has given up waiting and forwarded.
    Frames(1, 0.2f);
    EXPECT_TRUE(pxSend->WasSent());
    EXPECT_FALSE(pxSend->IsDone());
    Frames(24, 0.2f);
    EXPECT_FALSE(pxSend->IsDone());
    Frames(2, 0.2f);
    // Forwarding opens the respawn request on top while the sending page stays open beneath it, so
    // the root changes although nothing was closed.
    EXPECT_TRUE(pxSend->WasForwarded());
    EXPECT_TRUE(pxSend->IsOpen());
    EXPECT_EQ(Root(), pxSend->GetRespawnRequestPage());
    // A second accept while the choices travel asks nothing more.
    EXPECT_EQ(pxDead->OnAccept().iSound, GLYNT_HUDInputResult::SOUND_NONE);
}

TEST_F(PlayerStatePages, TheRespawningDeadPageClosesOnBackAndOnAccept)
{
    GLYNT_HUDItem_GameDesktop* pxDesktop = GLYNT_HUDItem_GameDesktop::Get();
    auto* pxDead = static_cast<GLYNT_HUDItem_DeadPage*>(StatePage(StateSlot::PAGE_SPAWN_PARAMS));
    // In respawn mode the page has no request page of its own, so accepting just closes it, where
    // the joining page would open one.
    EXPECT_EQ(pxDead->GetSpawnRequestPage(), nullptr);
    pxDesktop->SetSpawnParamsPageOpen(0, true);
    ASSERT_EQ(Root(), pxDead);
    Frames(1);
    // A footer without buttons, over the frame.
    EXPECT_NE(pxDead->GetPartFlags() & GLYNT_HUDItem_MenuPage::PART_FOOTER, 0u);
    EXPECT_EQ(FooterHints(pxDead), 0u);
    // No spectating from here.
    EXPECT_EQ(pxDead->OnAlternate().iOperation, GLYNT_HUDInputResult::OPERATION_NONE);
    EXPECT_EQ(Root(), pxDead);
    pxDead->OnBack();
    EXPECT_FALSE(pxDead->IsOpen());

    // Back has closed the page, so it is opened anew to try accept from the same starting point.
    pxDesktop->SetSpawnParamsPageOpen(0, true);
    ASSERT_TRUE(pxDead->IsOpen());
    pxDead->OnAccept();
    EXPECT_FALSE(pxDead->IsOpen());
}

TEST_F(PlayerStatePages, TheWaveCountdownCountsWholeSecondsUpAndSaysSoonFromFive)
{
    // The number shown is the whole part plus one: 4.2 gives 5, 5.0 gives 6, and a countdown at
    // 0.0 still shows 1. The text depends on the time itself, not on the number shown: 4.2 takes
    // 505, while exactly 5.0 still takes 504.
    const struct
    {
        f32 fSeconds;
        s32 iShown;
        s32 iText;
    } axCases[] = {{4.2f, 5, 505}, {7.9f, 8, 504}, {0.0f, 1, 505}, {5.0f, 6, 504}, {3.99f, 4, 505}};
    for (const auto& rxCase : axCases)
    {
        EXPECT_EQ(GLYNT_PlayerStatePageText::WaveCountdownSeconds(rxCase.fSeconds), rxCase.iShown) << rxCase.fSeconds;
        // A null buffer of length 0 asks for the text's number alone, so the formatter has to
        // accept having nowhere to write.
        EXPECT_EQ(GLYNT_PlayerStatePageText::FormatWaveCountdown(rxCase.fSeconds, nullptr, 0), rxCase.iText)
            << rxCase.fSeconds;
    }
}

TEST_F(PlayerStatePages, TheRespawningTitleShowsOnlyForASpawnError)
{
    auto* pxPage = static_cast<GLYNT_HUDItem_RespawningPage*>(StatePage(StateSlot::PAGE_RESPAWNING));
    // No error comes first and again last, so the title is seen to stay away and also to go away
    // after an error.
    const std::pair<s32, bool> axErrors[] = {{0, false}, {2, true}, {3, true}, {4, true}, {5, true}, {0, false}};
    for (const auto& [iError, bTitle] : axErrors)
    {
        pxPage->ShowSpawnError(iError, 4.2f);
        EXPECT_EQ((pxPage->GetPartFlags() & GLYNT_HUDItem_MenuPage::PART_TITLE) != 0, bTitle) << iError;
    }
    AssertCapture xCapture;
    // A valid error puts the title up first. Without it the last check would pass even if the
    // invalid error 9 left the title as it was.
    pxPage->ShowSpawnError(3, 1.0f);
    pxPage->ShowSpawnError(9, 1.0f);
    EXPECT_TRUE(xCapture.HasMessage("Invalid spawn error."));
    EXPECT_EQ(pxPage->GetPartFlags() & GLYNT_HUDItem_MenuPage::PART_TITLE, 0u);
}

TEST_F(PlayerStatePages, TheCallMedicFooterWaitsTwoSecondsAndSaysWhetherAMedicComes)
{
    GLYNT_HUDItem_GameDesktop::Get()->OpenCallMedicPage(0);
    auto* pxPage = static_cast<GLYNT_HUDItem_CallMedicPage*>(StatePage(StateSlot::PAGE_CALL_MEDIC));
    const struct
    {
        f32 fOpen;
        bool bMedic;
        // The limit is exclusive: exactly 2.0 s still shows nothing, 2.01 s shows the footer. The
        // two results differ in the bit 0x2, present when no medic comes.
        u32 uHints;
    } axCases[] = {{0.0f, true, 0u}, {2.0f, false, 0u}, {2.01f, true, 0x40000010u}, {7.0f, false, 0x40000012u}};
    for (const auto& rxCase : axCases)
        EXPECT_EQ(pxPage->FooterHints(rxCase.fOpen, rxCase.bMedic), rxCase.uHints) << rxCase.fOpen;

    // Five frames make 1.0 s, inside the wait, so the accept below is ignored. Six more make 2.2
    // s, the footer appears and the same accept opens the request.
    Frames(5, 0.2f);
    EXPECT_EQ(FooterHints(pxPage), 0u);
    // Giving up is offered only once the footer shows its button.
    pxPage->OnAccept();
    EXPECT_EQ(Root(), pxPage);
    Frames(6, 0.2f);
    EXPECT_EQ(FooterHints(pxPage), Buttons(GLYNT_HUDItem_CallMedicPage::HINTS_NO_MEDIC));
    pxPage->OnAccept();
    EXPECT_TRUE(NameIs(Root(), u"SpawnParamsPageReq"));
    Frames(1);
    EXPECT_EQ(FooterHints(pxPage), 0u);
}
