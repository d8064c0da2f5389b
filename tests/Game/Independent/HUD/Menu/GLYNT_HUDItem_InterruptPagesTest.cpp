// The shared and player desktops' interrupt pages: the idle bar and its warning, and the chat page that sends a
// line left alone for 10 seconds, drops one backed out of, and names the chat mode in its title.

#include "MenuWidgetFixture.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ChatBoxPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_InterruptPages.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TimeBarPanel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Support/CoreDataGuard.h"

#include <string>
#include <vector>

namespace
{
using Comms = Tevra_Multiplayer_Comms_System;

std::vector<std::u16string> s_xInterruptSent;
bool InterruptTakeLine(const char16_t* pwcLine, u32)
{
    s_xInterruptSent.push_back(pwcLine);
    return true;
}

std::u16string InterruptText(const GLYNT_HUDItem* pxItem)
{
    const auto* pxText = static_cast<const GLYNT_HUDItem_TextButton*>(pxItem);
    const char16_t* pwcText = pxText ? pxText->GetText() : nullptr;
    return pwcText ? pwcText : u"";
}

class InterruptPages : public MenuWidgetFixture
{
protected:
    void SetUp() override
    {
        MenuWidgetFixture::SetUp();
        WriteTexts({{1054, u"Say"}, {1055, u"Say to team"}, {1432, u"Idle"}, {1433, u"Move or be removed"}});
        m_pxOwner = TEVRA_NEW GLYNT_HUDItem_MenuPage(u"Owner", m_pxRoot.get(), 0, 0);
        m_pxOwner->MoveTo({0.0f, 0.0f, 1024.0f, 768.0f}, true);
        m_pxOwner->Open();
        s_xInterruptSent.clear();
        Comms::Initialise();
        Comms::ProjectHooks xHooks;
        xHooks.pfnTakeLine = &InterruptTakeLine;
        Comms::SetProjectHooks(xHooks);
    }
    void TearDown() override
    {
        Comms::SetProjectHooks({});
        Comms::Initialise();
        MenuWidgetFixture::TearDown();
    }
    // Frames of the menus and the chat system together, as the game runs them.
    void ChatFrames(u32 uCount, u32 uMilliseconds = 100)
    {
        for (u32 u = 0; u < uCount; ++u)
        {
            Frame(uMilliseconds);
            Comms::Update();
        }
    }

    CoreDataGuard m_xCoreData;
    GLYNT_HUDItem_MenuPage* m_pxOwner = nullptr; // the root owns it
};
} // namespace

TEST_F(InterruptPages, TheIdleBarCountsDownToRemovalAndWarnsFromTheShortestIdleTime)
{
    GLYNT_Core_Data::Get().SetControllerMinIdleTime(30);
    GLYNT_Core_Data::Get().SetControllerMaxIdleTime(60);
    auto* pxPage = TEVRA_NEW GLYNT_HUDItem_ControllerIdlePage(m_pxOwner, 0);
    m_pxOwner->SetChildPageOpen(pxPage, true);
    EXPECT_EQ(std::u16string(pxPage->GetName()), u"Controller Idle");
    EXPECT_EQ(InterruptText(pxPage->GetTitle()), u"Idle");

    // Without a local player the page shows an empty bar; here it is shown a player's idle time, and the bar
    // takes it at its next update.
    Frame();
    GLYNT_HUDItem_TimeBarPanel* pxBar = pxPage->GetTimeBar();
    EXPECT_FLOAT_EQ(pxBar->GetMaximum(), 1.0f);
    pxPage->ShowIdleTime(45.0f);
    pxBar->Update();
    EXPECT_FLOAT_EQ(pxBar->GetValue(), 15.0f);
    EXPECT_FLOAT_EQ(pxBar->GetMaximum(), 60.0f);
    EXPECT_EQ(InterruptText(pxBar->GetValueBox()), u"00:15");
    EXPECT_NEAR(pxBar->GetBarFill()->GetRect().fWidth, 0.25f * pxBar->GetBarBackground()->GetRect().fWidth, 0.01f);
    EXPECT_TRUE(pxBar->GetBarFill()->IsVisible());
    EXPECT_EQ(InterruptText(pxPage->GetTextBox()), u"Move or be removed");

    pxPage->ShowIdleTime(29.0f);
    pxBar->Update();
    EXPECT_EQ(InterruptText(pxBar->GetValueBox()), u"00:31");
    EXPECT_EQ(InterruptText(pxPage->GetTextBox()), u"");

    // Past the longest time the bar is empty and the time stays at 0.
    pxPage->ShowIdleTime(75.0f);
    pxBar->Update();
    EXPECT_EQ(InterruptText(pxBar->GetValueBox()), u"00:00");
    EXPECT_FALSE(pxBar->GetBarFill()->IsVisible());
}

TEST_F(InterruptPages, AChatLineLeftAloneForTenSecondsIsSentAndEachKeystrokeWaitsAgain)
{
    auto* pxPage = TEVRA_NEW GLYNT_HUDItem_ChatBoxPage(m_pxOwner, 0);
    Comms::Open(1000, Comms::MODE_TALK);
    m_pxOwner->SetChildPageOpen(pxPage, true);
    ChatFrames(10); // past the chat system's send cool-down
    Comms::EditLine(u"on my way", 9);
    ChatFrames(95);
    Comms::EditLine(u"!", 1);
    ChatFrames(95);
    EXPECT_TRUE(pxPage->IsOpen());
    EXPECT_EQ(InterruptText(pxPage->GetInput()), u"on my way!\uEAA1\uEA90\uEAA0"); // the caret at the end
    EXPECT_TRUE(s_xInterruptSent.empty());
    ChatFrames(10);
    EXPECT_FALSE(pxPage->IsOpen());
    EXPECT_FALSE(Comms::IsOpen());
    EXPECT_EQ(s_xInterruptSent, std::vector<std::u16string>{u"on my way!"});
}

TEST_F(InterruptPages, TheChatTitleFollowsTheModeAndBackDropsTheLine)
{
    auto* pxPage = TEVRA_NEW GLYNT_HUDItem_ChatBoxPage(m_pxOwner, 0);
    Comms::Open(1000, Comms::MODE_TEAMTALK);
    m_pxOwner->SetChildPageOpen(pxPage, true);
    ChatFrames(10);
    EXPECT_TRUE(pxPage->IsTeamChat());
    EXPECT_EQ(InterruptText(pxPage->GetTitle()), u"Say to team");
    Comms::EditLine(u"flank left", 10);
    ChatFrames(1);
    pxPage->OnBack();
    EXPECT_FALSE(pxPage->IsOpen());
    EXPECT_FALSE(Comms::IsOpen());
    EXPECT_TRUE(s_xInterruptSent.empty());

    // Accepted, the line goes at once.
    Comms::Open(1000, Comms::MODE_TALK);
    m_pxOwner->SetChildPageOpen(pxPage, true);
    ChatFrames(1);
    EXPECT_EQ(InterruptText(pxPage->GetTitle()), u"Say");
    Comms::EditLine(u"hello", 5);
    ChatFrames(1);
    pxPage->OnAccept();
    EXPECT_FALSE(pxPage->IsOpen());
    EXPECT_EQ(s_xInterruptSent, std::vector<std::u16string>{u"hello"});
}
