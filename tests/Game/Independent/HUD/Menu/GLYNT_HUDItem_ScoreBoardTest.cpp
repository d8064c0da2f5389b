// The scoreboard: ping bars, the rows' texts, the footer of a board without players, the page Tab shows and the
// keys that close it, and the mute hints of players on voice chat.

#include "MenuTestSupport.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreBoard.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// A cell without text may hand back null, which a string must not be built from. Null and an empty
// text both become an empty string here, so the checks below don't tell them apart.
std::u16string ScoreText(const char16_t* pwcText)
{
    return pwcText ? std::u16string(pwcText) : std::u16string();
}

// SetUp builds no desktop, because several tests need just a board without a parent. Those that
// need the page call ScoreboardPageInPlay. TearDown destroys the desktop in both cases.
class ScoreBoard : public ::testing::Test
{
protected:
    void SetUp() override { GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_MULTIPLAYER); }
    void TearDown() override { GLYNT_HUDItem_GameDesktop::Destroy(); }

    // A frame with the key held (or released), read the way the game frame reads it.
    static void KeyFrame(u32 uKey, bool bDown)
    {
        // The order matters: the key event first, then the key states taken from it, then the
        // clock, and the desktop last, so that its update sees this frame's key. Repeated calls
        // with bDown true stand for one long hold, not for several presses.
        if (bDown)
            Tevra_PC_Input::KeyDown(uKey);
        else
            Tevra_PC_Input::KeyUp(uKey);
        Tevra_Input::UpdateKeyStates();
        MenuClock::Frame(0.05f);
        GLYNT_HUDItem_GameDesktop::UpdateDesktop();
    }

    // A one-player desktop with its player in play; its scoreboard page (null when that slot holds another page).
    static GLYNT_HUDItem_ScoreboardPage* ScoreboardPageInPlay()
    {
        GLYNT_HUDItem_GameDesktop::Initialise(1);
        GLYNT_HUDItem_GameDesktop* pxDesktop = GLYNT_HUDItem_GameDesktop::Get();
        // The cast gives null when the slot holds another kind of page, so callers assert on the
        // result before using it.
        auto* pxPage = dynamic_cast<GLYNT_HUDItem_ScoreboardPage*>(
            pxDesktop->GetPlayerDesktop(0)->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_SCOREBOARD));
        // The playing page is opened beneath, so the player is in play before the scoreboard is
        // shown and returns there when it closes.
        pxDesktop->OpenPlayingPage(0);
        return pxPage;
    }

    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
};
} // namespace

TEST_F(ScoreBoard, PingBarsFallOneEverySixtyMillisecondsAndTheMissingOnesComeAfterTheColourCode)
{
    // One bar is lost per full 60 ms, counted down from five and kept between 0 and 5: 239 / 60 is
    // 3, which leaves 2 bars; 300 leaves none, 1000 stays at none, and a negative ping keeps all
    // five.
    const std::pair<s32, s32> axCases[] = {{0, 5}, {59, 5}, {60, 4}, {239, 2}, {299, 1}, {300, 0}, {1000, 0}, {-5, 5}};
    for (const auto& [iPing, iBars] : axCases)
    {
        EXPECT_EQ(GLYNT_HUDItem_ScoreboardRow::PingBars(iPing), iBars) << iPing;
        char16_t awcBars[GLYNT_HUDItem_ScoreboardRow::PING_CHARS] = {};
        GLYNT_HUDItem_ScoreboardRow::FormatPingBars(iPing, awcBars, GLYNT_HUDItem_ScoreboardRow::PING_CHARS);
        // The bars always add up to five. The colour code stands between those the player has and
        // those missing, and is there even when one side is empty.
        std::u16string xExpected(static_cast<std::size_t>(iBars), u'|');
        xExpected += GLYNT_HUDItem_ScoreboardRow::MISSING_BARS_COLOUR;
        xExpected += std::u16string(static_cast<std::size_t>(5 - iBars), u'|');
        EXPECT_EQ(std::u16string(awcBars), xExpected) << iPing;
    }
    // A short buffer is cut, never overrun.
    char16_t awcShort[3] = {u'x', u'x', u'x'};
    // The length counts the terminator, so three characters hold two bars and the end. The buffer
    // starts full of x, so the terminator must come from the formatter.
    GLYNT_HUDItem_ScoreboardRow::FormatPingBars(0, awcShort, 3);
    EXPECT_EQ(std::u16string(awcShort), u"||");
}

TEST_F(ScoreBoard, ARowShowsItsValuesAndAHeaderOrFooterRowNoPingBars)
{
    GLYNT_HUDItem_ScoreBoard xBoard(nullptr, 0, 0);
    GLYNT_HUDItem_ScoreboardRow* pxRow = static_cast<GLYNT_HUDItem_ScoreboardRow*>(xBoard.AddRow());
    ASSERT_NE(pxRow, nullptr);
    pxRow->SetRowIndex(0);
    // Position, score, kills and deaths all get different numbers, so a value that lands in the
    // wrong column shows up as a wrong text.
    GLYNT_HUDItem_ScoreboardRow::Values xValues;
    xValues.uPlayer = 1001;
    xValues.iPosition = 2;
    xValues.pwcName = u"Ana";
    xValues.iPing = 130;
    xValues.iScore = 7;
    xValues.iKills = 8;
    xValues.iDeaths = 3;
    xValues.bCarries = true;
    pxRow->SetValues(xValues);
    EXPECT_EQ(pxRow->GetPlayerGuid(), 1001u);
    EXPECT_EQ(ScoreText(pxRow->GetCellText(1)), u"2");
    EXPECT_EQ(ScoreText(pxRow->GetCellText(3)), u"Ana");
    // Carrying adds a space and the glyph behind the score in the same cell; it has no column of
    // its own.
    EXPECT_EQ(ScoreText(pxRow->GetCellText(4)), std::u16string(u"7 ") + GLYNT_HUDItem_ScoreboardRow::CARRIER_GLYPH);
    EXPECT_EQ(ScoreText(pxRow->GetCellText(5)), u"8");
    EXPECT_EQ(ScoreText(pxRow->GetCellText(6)), u"3");
    // Ping 130 has two full 60 ms steps, so three bars, the colour code and two missing bars: six
    // characters, the code taking one.
    EXPECT_EQ(ScoreText(pxRow->GetCellText(2)).size(), 6u);
    // No place below 1; the footer row keeps no ping bars.
    xValues.iPosition = 0;
    pxRow->SetValues(xValues);
    EXPECT_EQ(ScoreText(pxRow->GetCellText(1)), u"");
    GLYNT_HUDItem_ScoreboardRow* pxFooter = xBoard.GetFooterRow();
    // The footer row gets the very values that gave the player row its bars, so the empty ping
    // cell comes from the kind of row and not from the ping.
    pxFooter->SetValues(xValues);
    EXPECT_EQ(ScoreText(pxFooter->GetCellText(2)), u"");
    pxRow->Clear();
    // A cleared row reports 999 as its player, which stands for no player; code that reads the
    // guid must not expect 0.
    EXPECT_EQ(pxRow->GetPlayerGuid(), 999u);
    EXPECT_EQ(ScoreText(pxRow->GetCellText(3)), u"");
    // Without a score there is nothing to fill in, and the row says so by returning false.
    EXPECT_FALSE(pxRow->SetFromScore(nullptr, 1));
}

TEST_F(ScoreBoard, ABoardWithoutPlayersCountsNoneInItsFooter)
{
    GLYNT_HUDItem_ScoreBoard xBoard(nullptr, 0, 0);
    xBoard.Refresh();
    // The footer row exists beside the counted rows, so an empty board has a row count of 0 and
    // still a footer to read.
    EXPECT_EQ(xBoard.GetRowCount(), 0);
    // Text 169 (none loaded here) followed by the count.
    EXPECT_EQ(ScoreText(xBoard.GetFooterRow()->GetCellText(3)), u"(0)");
    // The board's last constructor argument is not the team itself: 0 gives team 3 and 2 gives
    // team 5.
    EXPECT_EQ(xBoard.GetTeam(), 3);
    EXPECT_EQ(GLYNT_HUDItem_ScoreBoard(nullptr, 0, 2).GetTeam(), 5);
}

TEST_F(ScoreBoard, TheKeyShowsTheScoreboardPageWhileItIsHeld)
{
    GLYNT_HUDItem_ScoreboardPage* pxPage = ScoreboardPageInPlay();
    ASSERT_NE(pxPage, nullptr);
    GLYNT_HUDItem_GameDesktop* pxDesktop = GLYNT_HUDItem_GameDesktop::Get();
    pxDesktop->ShowScoreboard(0, true);
    // Outside team games one board for everybody, in team games one per team.
    for (const u8 bTeamGame : {u8{0}, u8{1}})
    {
        // The rule changes while the page stays open. The page picks its boards during its update,
        // so a frame has to pass before their visibility is checked.
        GLYNT_Core_Data::Get().GetCurrentGameRules().m_bTeamGame = bTeamGame;
        MenuClock::Frame(0.05f);
        GLYNT_HUDItem_GameDesktop::UpdateDesktop();
        EXPECT_EQ(pxDesktop->GetPlayerInputRoot(0), pxPage);
        EXPECT_EQ(pxPage->GetBoard(0)->IsVisible(), bTeamGame == 0);
        EXPECT_EQ(pxPage->GetBoard(1)->IsVisible(), bTeamGame != 0);
        EXPECT_EQ(pxPage->GetBoard(2)->IsVisible(), bTeamGame != 0);
    }
    pxDesktop->ShowScoreboard(0, false);
    // Hiding takes effect within the call. No frame runs before the page is seen closed and the
    // playing page has the input again.
    EXPECT_FALSE(pxPage->IsOpen());
    EXPECT_EQ(pxDesktop->GetPlayerInputRoot(0),
              pxDesktop->GetPlayerDesktop(0)->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_PLAYING));
}

TEST_F(ScoreBoard, EveryColumnFitsItsBoard)
{
    GLYNT_HUDItem_ScoreboardPage* pxPage = ScoreboardPageInPlay();
    ASSERT_NE(pxPage, nullptr);
    GLYNT_HUDItem_GameDesktop* pxDesktop = GLYNT_HUDItem_GameDesktop::Get();
    pxDesktop->ShowScoreboard(0, true);
    for (const u8 bTeamGame : {u8{0}, u8{1}})
    {
        GLYNT_Core_Data::Get().GetCurrentGameRules().m_bTeamGame = bTeamGame;
        GLYNT_HUDItem_ScoreBoard* pxBoard = pxPage->GetBoard(bTeamGame ? 1 : 0);
        // Settled; the footer has the columns every row has.
        for (s32 iFrame = 0; iFrame < 20; ++iFrame)
        {
            MenuClock::Frame(0.05f);
            GLYNT_HUDItem_GameDesktop::UpdateDesktop();
        }
        const GLYNT_HUDRect& rxBoard = pxBoard->GetAbsoluteRect();
        const std::vector<GLYNT_HUDItem_ListRow*> xRows = {pxBoard->GetFooterRow()};
        for (const GLYNT_HUDItem_ListRow* pxShown : xRows)
        {
            ASSERT_NE(pxShown, nullptr);
            // Starts at the board's left edge, so a row without a visible cell fails the width
            // check below instead of passing it.
            f32 fRight = rxBoard.fX;
            for (s32 iColumn = 0; iColumn < GLYNT_HUDItem_ScoreboardRow::NUM_COLUMNS; ++iColumn)
            {
                const GLYNT_HUDItem_ListCell* pxCell = pxShown->GetCell(iColumn);
                ASSERT_NE(pxCell, nullptr);
                // A hidden column takes no part in the layout check, since its rectangle need not
                // lie within the board.
                if (!pxCell->IsVisible())
                    continue;
                const GLYNT_HUDRect& rxCell = pxCell->GetAbsoluteRect();
                // The hundredth allows for float rounding in the absolute positions. The check on
                // the filled width is looser, at one unit, as the widths of all the columns add up
                // in it.
                EXPECT_GE(rxCell.fX, rxBoard.fX - 0.01f) << "team " << int(bTeamGame) << " column " << iColumn;
                EXPECT_LE(rxCell.fX + rxCell.fWidth, rxBoard.fX + rxBoard.fWidth + 0.01f)
                    << "team " << int(bTeamGame) << " column " << iColumn;
                fRight = std::max(fRight, rxCell.fX + rxCell.fWidth);
            }
            // The columns fill the board's width.
            EXPECT_NEAR(fRight, rxBoard.fX + rxBoard.fWidth, 1.0f) << "team " << int(bTeamGame);
        }
    }
}

TEST_F(ScoreBoard, BackOrAFreshTabClosesThePageButTheHeldTabThatShowedItDoesNot)
{
    GLYNT_HUDItem_ScoreboardPage* pxPage = ScoreboardPageInPlay();
    ASSERT_NE(pxPage, nullptr);
    GLYNT_HUDItem_GameDesktop* pxDesktop = GLYNT_HUDItem_GameDesktop::Get();
    // Both keys go through the same steps in turn. The page is first shown with Tab held, as in
    // play, and then closed by a fresh press of the key under test.
    for (const u32 uKey : {u32{Tevra_Input::KEY_TAB}, u32{Tevra_Input::KEY_BACKSPACE}})
    {
        // Tab held shows the page; a second past the menu keys' hold it is still open.
        pxDesktop->ShowScoreboard(0, true);
        // Twenty frames of 0.05 s keep Tab down for a full second. Tab also closes the page, so a
        // hold taken for a new press would shut it here.
        for (s32 i = 0; i < 20; ++i)
            KeyFrame(Tevra_Input::KEY_TAB, true);
        ASSERT_TRUE(pxPage->IsOpen());
        EXPECT_EQ(pxPage->GetPartFlags(), GLYNT_HUDItem_MenuPage::PART_FRAME | GLYNT_HUDItem_MenuPage::PART_FOOTER);
        // The select hint; the framed page draws no footer background.
        EXPECT_EQ(static_cast<GLYNT_HUDItem_MenuFooter*>(pxPage->GetFooter())->GetHints(), 0x200u);
        // Tab is let go and the page shown anew, now with no key down, so the next press is
        // clearly a fresh one.
        KeyFrame(Tevra_Input::KEY_TAB, false);
        pxDesktop->ShowScoreboard(0, false);
        pxDesktop->ShowScoreboard(0, true);
        // Half a second with the key up. The page must not close by itself in that time, or the
        // press below would prove nothing.
        for (s32 i = 0; i < 10; ++i)
            KeyFrame(uKey, false);
        ASSERT_TRUE(pxPage->IsOpen());
        KeyFrame(uKey, true);
        EXPECT_FALSE(pxPage->IsOpen()) << uKey;
        // The key is released and the request to show the page withdrawn, so the second pass
        // starts from the same state as the first.
        KeyFrame(uKey, false);
        pxDesktop->ShowScoreboard(0, false);
    }
}

TEST_F(ScoreBoard, AnotherPlayerOnVoiceChatCanBeMutedOrHeardAgain)
{
    GLYNT_HUDItem_ScoreBoard xBoard(nullptr, 0, 0);
    GLYNT_HUDItem_ScoreboardRow* pxRow = static_cast<GLYNT_HUDItem_ScoreboardRow*>(xBoard.AddRow());
    ASSERT_NE(pxRow, nullptr);
    pxRow->SetRowIndex(0);
    GLYNT_HUDItem_ScoreboardRow::Values xValues;
    xValues.uPlayer = 1001;
    xValues.pwcName = u"Ana";
    xValues.bVoiceShown = true;
    xValues.bTalking = true;
    pxRow->SetValues(xValues);
    // Without a network game no one can be muted, and the speaker mark stays hidden.
    EXPECT_EQ(GLYNT_HUDItem_ScoreboardPage::GetVoiceHint(pxRow), 0u);
    EXPECT_FALSE(pxRow->GetSpeakerBox()->IsVisible());

    MenuExternalNetwork xNetwork;
    ASSERT_TRUE(xNetwork.IsStarted());
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_DM);
    GLYNT_Core_Data::Get().SetNetworkGame(true);
    // The values are the same as before and the row takes them again. What differs is the network
    // game, so the mark that now appears depends on it and not on the values alone.
    pxRow->SetValues(xValues);
    EXPECT_TRUE(pxRow->GetSpeakerBox()->IsVisible());
    EXPECT_EQ(ScoreText(pxRow->GetSpeakerBox()->GetText()),
              std::u16string(1, GLYNT_HUDItem_ScoreboardRow::SPEAKER_TALKING_GLYPH));
    EXPECT_EQ(GLYNT_HUDItem_ScoreboardPage::GetVoiceHint(pxRow), GLYNT_HUDItem_ScoreboardPage::HINT_MUTE);
    // Only the muted mark changes, which turns the hint from muting into its opposite.
    xValues.bMuted = true;
    pxRow->SetValues(xValues);
    EXPECT_EQ(GLYNT_HUDItem_ScoreboardPage::GetVoiceHint(pxRow), GLYNT_HUDItem_ScoreboardPage::HINT_UNMUTE);
    // No hint for a player without voice, for the header or footer, or for no row.
    xValues.bVoiceShown = false;
    pxRow->SetValues(xValues);
    EXPECT_EQ(GLYNT_HUDItem_ScoreboardPage::GetVoiceHint(pxRow), 0u);
    EXPECT_FALSE(pxRow->GetSpeakerBox()->IsVisible());
    xValues.bVoiceShown = true;
    // The footer gets a real player number and voice, so the missing hint comes from its being the
    // footer row, not from empty values.
    xBoard.GetFooterRow()->SetValues(xValues);
    EXPECT_EQ(GLYNT_HUDItem_ScoreboardPage::GetVoiceHint(xBoard.GetFooterRow()), 0u);
    EXPECT_EQ(GLYNT_HUDItem_ScoreboardPage::GetVoiceHint(nullptr), 0u);
}
