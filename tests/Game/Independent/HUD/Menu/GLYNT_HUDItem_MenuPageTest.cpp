// Menu pages: the open-page list (modal pages in front, a second page behind the first), the page scripts, the
// page-part flags, the focus target, and a page that is not a child.

#include "MenuTestSupport.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Desktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ModalPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NamedPage.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>

namespace
{
// Drives menu pages through one desktop that is open from the start. Page and Modal create closed
// pages as its children; opening one, through the parent or on the page itself, enters it in the
// parent's open list. The front of that list takes the input, and GetInputRoot follows it down
// through nested pages, giving the desktop itself when nothing is open. The tests therefore check
// the list's order and the input root together after each opening or closing.
class MenuPage : public ::testing::Test
{
protected:
    // The body runs after all members are built, so the desktop can be opened here although it is
    // declared further down.
    MenuPage() { m_xDesktop.Open(); }

    GLYNT_HUDItem_MenuPage* Page(const char16_t* pwcName)
    {
        return TEVRA_NEW GLYNT_HUDItem_NamedPage(pwcName, &m_xDesktop, 0);
    }
    GLYNT_HUDItem_MenuPage* Modal(const char16_t* pwcName)
    {
        return TEVRA_NEW GLYNT_HUDItem_ModalPage(pwcName, &m_xDesktop, 0, 0);
    }
    // Copies the list from front to back, so the first element is the page that gets the input,
    // and the copy stays valid when pages close later.
    std::vector<GLYNT_HUDItem_MenuPage*> OpenList() const
    {
        std::vector<GLYNT_HUDItem_MenuPage*> xPages;
        for (auto* pxNode = m_xDesktop.GetOpenPages().Front(); pxNode; pxNode = pxNode->Next())
            xPages.push_back(pxNode->Data());
        return xPages;
    }

    // Members are destroyed in reverse order, so the desktop and its pages go before the clock and
    // the core data guard. Keep the desktop last.
    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
    GLYNT_HUDItem_Desktop m_xDesktop{nullptr, GLYNT_HUDItem_Desktop::VIEWPORT_FULL, 0, false};
};
} // namespace

TEST_F(MenuPage, APageIsClosedAndHiddenUntilOpened)
{
    GLYNT_HUDItem_MenuPage* pxPage = Page(u"Scoreboard");
    EXPECT_FALSE(pxPage->IsOpen());
    EXPECT_FALSE(pxPage->IsVisible());
    const GLYNT_HUDRect xRect = pxPage->GetRect();
    EXPECT_EQ(xRect.fWidth, 1024.0f);
    EXPECT_EQ(xRect.fHeight, 768.0f);
    // With no page open the desktop takes the input itself.
    EXPECT_EQ(m_xDesktop.GetInputRoot(), &m_xDesktop);

    m_xDesktop.SetChildPageOpen(pxPage, true);
    EXPECT_TRUE(pxPage->IsOpen());
    EXPECT_TRUE(pxPage->IsVisible());
    EXPECT_EQ(pxPage->GetLayer(), GLYNT_HUDItem_MenuPage::LAYER_OPEN);
    EXPECT_EQ(m_xDesktop.GetInputRoot(), pxPage);
}

TEST_F(MenuPage, AModalPageGoesInFrontAndASecondPageBehindTheFirst)
{
    GLYNT_HUDItem_MenuPage* pxA = Page(u"A");
    GLYNT_HUDItem_MenuPage* pxB = Page(u"B");
    GLYNT_HUDItem_MenuPage* pxModal = Modal(u"Interrupt");
    m_xDesktop.SetChildPageOpen(pxA, true);
    pxB->Open(); // directly: the page tells its parent
    // The later page goes behind the first, so opening B does not take the input away from A.
    EXPECT_EQ(OpenList(), (std::vector<GLYNT_HUDItem_MenuPage*>{pxA, pxB}));
    EXPECT_EQ(m_xDesktop.GetInputRoot(), pxA);

    m_xDesktop.SetChildPageOpen(pxModal, true);
    EXPECT_EQ(OpenList(), (std::vector<GLYNT_HUDItem_MenuPage*>{pxModal, pxA, pxB}));
    EXPECT_EQ(m_xDesktop.GetInputRoot(), pxModal);
    EXPECT_EQ(pxModal->GetLayer(), GLYNT_HUDItem_MenuPage::LAYER_OPEN_MODAL);

    // The non-modal pages close; the modal one stays.
    m_xDesktop.CloseNonModalChildPages();
    EXPECT_EQ(OpenList(), (std::vector<GLYNT_HUDItem_MenuPage*>{pxModal}));
    EXPECT_FALSE(pxA->IsOpen());
    EXPECT_FALSE(pxB->IsOpen());

    // Opened while the modal page is still in front, A has to wait behind it and gets the input
    // only when that page closes.
    m_xDesktop.SetChildPageOpen(pxA, true);
    pxModal->Close();
    EXPECT_EQ(OpenList(), (std::vector<GLYNT_HUDItem_MenuPage*>{pxA}));
    EXPECT_EQ(m_xDesktop.GetInputRoot(), pxA);
}

TEST_F(MenuPage, ClosingAPageClosesItsOpenChildPages)
{
    GLYNT_HUDItem_MenuPage* pxOuter = Page(u"Outer");
    // The outer page is the parent, so it and not the desktop keeps this page in its open list.
    GLYNT_HUDItem_MenuPage* pxInner = TEVRA_NEW GLYNT_HUDItem_NamedPage(u"Inner", pxOuter, 0);
    m_xDesktop.SetChildPageOpen(pxOuter, true);
    pxOuter->SetChildPageOpen(pxInner, true);
    EXPECT_EQ(m_xDesktop.GetInputRoot(), pxInner);
    // The desktop closes only the outer page; the inner one has to be closed by its own parent.
    m_xDesktop.SetChildPageOpen(pxOuter, false);
    EXPECT_FALSE(pxInner->IsOpen());
    EXPECT_FALSE(pxInner->IsVisible());
    EXPECT_EQ(m_xDesktop.GetInputRoot(), &m_xDesktop);
}

TEST_F(MenuPage, ScriptsOpenAndCloseChildPagesByAPartOfTheirName)
{
    GLYNT_HUDItem_MenuPage* pxScores = Page(u"Scoreboard");
    GLYNT_HUDItem_MenuPage* pxChat = Page(u"ChatBox");
    // The name is matched without regard to case, and a part is enough: "score" finds Scoreboard.
    EXPECT_TRUE(m_xDesktop.EvaluateScript(u"Open score"));
    EXPECT_TRUE(pxScores->IsOpen());
    EXPECT_TRUE(m_xDesktop.EvaluateScript(u"open CHAT"));
    EXPECT_TRUE(pxChat->IsOpen());
    EXPECT_TRUE(m_xDesktop.EvaluateScript(u"Close Chat"));
    EXPECT_FALSE(pxChat->IsOpen());
    {
        AssertCapture xCapture;
        // One letter too many: "scores" does not occur in "Scoreboard", so no page matches. The
        // script is refused with exactly one report, and the block ends the capture before the
        // later scripts run.
        EXPECT_FALSE(m_xDesktop.EvaluateScript(u"Open scores"));
        EXPECT_TRUE(xCapture.HasMessage("Cannot evaluate script \"Open scores\""));
        EXPECT_EQ(xCapture.Count(), 1u);
    }
    EXPECT_EQ(OpenList(), (std::vector<GLYNT_HUDItem_MenuPage*>{pxScores}));

    // "Close" alone closes the page itself.
    EXPECT_TRUE(pxScores->EvaluateScript(u"Close"));
    EXPECT_FALSE(pxScores->IsOpen());
    EXPECT_TRUE(OpenList().empty());
}

TEST_F(MenuPage, PartFlagsShowTheFrameTitleAndFooter)
{
    GLYNT_HUDItem_MenuPage* pxPage = Page(u"Parts");
    // A footer without the page's frame has a background of its own.
    const struct
    {
        // A sum of 1 for the frame, 2 for the title and 4 for the footer, so 5 is frame and footer
        // without a title.
        u32 uFlags;
        bool bFrame, bTitle, bFooter, bFooterBackground;
    } axCases[] = {{0, false, false, false, false},
                   {5, true, false, true, false},
                   {4, false, false, true, true},
                   {2, false, true, false, false},
                   {7, true, true, true, false}};
    for (const auto& rxCase : axCases)
    {
        // The same page goes through all the cases, so the flags must also switch parts off: going
        // from 5 to 4 hides the frame and gives the footer its own background.
        pxPage->SetPartFlags(rxCase.uFlags);
        EXPECT_EQ(pxPage->GetFrame()->GetVisibility() == 1.0f, rxCase.bFrame) << rxCase.uFlags;
        EXPECT_EQ(pxPage->GetTitle()->GetVisibility() == 1.0f, rxCase.bTitle) << rxCase.uFlags;
        EXPECT_EQ(pxPage->GetFooter()->GetVisibility() == 1.0f, rxCase.bFooter) << rxCase.uFlags;
        if (rxCase.bFooter)
            EXPECT_EQ((static_cast<GLYNT_HUDItem_MenuFooter*>(pxPage->GetFooter())->GetHints() &
                       GLYNT_HUDItem_MenuFooter::HINT_BACKGROUND) != 0,
                      rxCase.bFooterBackground)
                << rxCase.uFlags;
    }
}

TEST_F(MenuPage, TheFocusTargetIsAFocusableChildOrThePageWithAFooter)
{
    GLYNT_HUDItem_MenuPage* pxPage = Page(u"Focus");
    m_xDesktop.SetChildPageOpen(pxPage, true);
    // With neither a focusable child nor a footer there is nothing to focus, and the answer is
    // null.
    EXPECT_EQ(pxPage->GetFocusTarget(), nullptr);
    pxPage->SetPartFlags(GLYNT_HUDItem_MenuPage::PART_FOOTER);
    EXPECT_EQ(pxPage->GetFocusTarget(), pxPage);
    EXPECT_TRUE(pxPage->CanFocus());

    RecordingItem* pxFirst = TEVRA_NEW RecordingItem(pxPage, "first");
    RecordingItem* pxSecond = TEVRA_NEW RecordingItem(pxPage, "second");
    // Of two focusable children the one added later is chosen. Both also come before the page
    // itself, though its footer is still shown.
    EXPECT_EQ(pxPage->GetFocusTarget(), pxSecond);
    pxSecond->m_bFocusable = false;
    EXPECT_EQ(pxPage->GetFocusTarget(), pxFirst);
    // A direction key on the page focuses its target; button keys stop at the page.
    EXPECT_EQ(pxPage->OnLeft().iOperation, GLYNT_HUDInputResult::OPERATION_FOCUS);
    // Asking again gives the same item, because the result only requests the focus and the call
    // does not move it.
    EXPECT_EQ(pxPage->OnLeft().pxItem, pxFirst);
    EXPECT_EQ(pxFirst->OnBack().iSound, GLYNT_HUDInputResult::SOUND_BACK);
    EXPECT_EQ(pxFirst->OnBack().iOperation, GLYNT_HUDInputResult::OPERATION_NONE);
}

TEST_F(MenuPage, OpeningAPageThatIsNotAChildIsReportedAndChangesNothing)
{
    GLYNT_HUDItem_MenuPage* pxOwn = Page(u"Own");
    GLYNT_HUDItem_MenuPage* pxOther = Page(u"Other");
    // A child of Other, so for Own it is a stranger even though both belong to the same desktop.
    GLYNT_HUDItem_MenuPage* pxNested = TEVRA_NEW GLYNT_HUDItem_NamedPage(u"Nested", pxOther, 0);
    m_xDesktop.SetChildPageOpen(pxOwn, true);
    // Starts after the valid opening, so it catches only what the wrong one reports.
    AssertCapture xCapture;
    pxOwn->SetChildPageOpen(pxNested, true);
    EXPECT_TRUE(xCapture.HasMessage("Not a child of the page."));
    EXPECT_FALSE(pxNested->IsOpen());
    EXPECT_TRUE(pxOwn->GetOpenPages().IsEmpty());
    EXPECT_EQ(m_xDesktop.GetInputRoot(), pxOwn);
}

TEST_F(MenuPage, AnAnsweredInterruptButtonClosesItsModalPage)
{
    auto* pxModal = static_cast<GLYNT_HUDItem_ModalPage*>(Modal(u"Interrupt"));
    auto* pxYes = TEVRA_NEW GLYNT_HUDItem_InterruptButton(pxModal);
    auto* pxNo = TEVRA_NEW GLYNT_HUDItem_InterruptButton(pxModal);
    // The two widths differ, so a button placed by the other one's width would show up below.
    pxYes->SetSize(GLYNT_HUDPoint{200.0f, 40.0f});
    pxNo->SetSize(GLYNT_HUDPoint{100.0f, 40.0f});
    pxModal->SetInterruptButtons(pxYes, pxNo);
    m_xDesktop.SetChildPageOpen(pxModal, true);
    MenuClock::Frame(0.05f);
    m_xDesktop.Update();
    // Half a unit in from the sides, standing on the bottom edge.
    const f32 fHalfUnit = GLYNT_HUD_Settings::GetUnitSize(0).fX * 0.5f;
    EXPECT_EQ(pxYes->GetRect().fX, fHalfUnit);
    EXPECT_EQ(pxYes->GetRect().fY, 768.0f - 40.0f);
    // The right button is placed from its right edge: 1024 less half a unit, less its own width of
    // 100.
    EXPECT_EQ(pxNo->GetRect().fX, 1024.0f - fHalfUnit - 100.0f);
    EXPECT_TRUE(pxModal->IsOpen());

    // Backing out of a button counts as an answer too. The page is looked at after the desktop's
    // next update.
    pxNo->OnBack();
    m_xDesktop.Update();
    EXPECT_FALSE(pxModal->IsOpen());
    EXPECT_EQ(m_xDesktop.GetInputRoot(), &m_xDesktop);
}
