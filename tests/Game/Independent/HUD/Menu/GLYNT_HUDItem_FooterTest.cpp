// The menu footer's hint buttons, the page parts made from the widgets, and the value selector's arrows, focus
// and help text.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Decorations.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PageParts.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextSelector.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Support/AssertCapture.h"

#include "MenuWidgetFixture.h"

#include <string>

namespace
{
using MenuFooter = MenuWidgetFixture;

// A selector over a number 0..2 that steps while it can.
class CountSelector : public GLYNT_HUDItem_TextSelector
{
public:
    using GLYNT_HUDItem_TextSelector::GLYNT_HUDItem_TextSelector;
    // The result tells the selector whether the value moved, and it flashes an arrow just for
    // true. From 1 a step right gives 2 and true; from 2 it is clamped to 2 and gives false. The
    // text is written either way, so a call that changes nothing still fills the value box.
    bool Adjust(s32 iStep) override
    {
        const s32 iValue = std::clamp(m_iValue + iStep, 0, 2);
        const bool bChanged = iValue != m_iValue;
        m_iValue = iValue;
        GetValueBox()->SetText(u"%d", m_iValue);
        return bChanged;
    }
    // Starting in the middle leaves room for a step both ways.
    s32 m_iValue = 1;
};

// A page-like parent that can take the focus.
class FocusableItem : public GLYNT_HUDItem
{
public:
    using GLYNT_HUDItem::GLYNT_HUDItem;
    bool CanFocus() const override { return true; }
};
} // namespace

TEST_F(MenuFooter, TheHintMaskShowsUpToFourHintsInBitOrder)
{
    WriteTexts({{1423, u"%lc Back"}, {1422, u"%lc Select"}, {1418, u"%lc Scores"}, {1421, u"%lc Cancel %s"}});
    auto* pxFooter = TEVRA_NEW GLYNT_HUDItem_MenuFooter(m_pxRoot.get(), 0);
    ExpectRect(pxFooter->GetRect(), {0.0f, 640.0f, 1024.0f, 128.0f}, "class 0 footer");
    // The bits 0x1, 0x2, 0x100 and 0x200 fill the four buttons from the lowest up. The remaining
    // bit, 0x40000000, takes no button and turns the background on.
    pxFooter->SetHints(0x40000303);
    Frame();
    const u32 auHints[4] = {0x1, 0x2, 0x100, 0x200};
    // The glyph takes the place of %lc in the text. The 0x200 hint has two glyphs joined by a
    // slash and uses the same "Scores" text as 0x100.
    const char16_t* apwcTexts[4] = {u"\uE801 Back", u"\uE801 Select", u"\uE804 Scores", u"\uE816/\uE804 Scores  "};
    for (u32 u = 0; u < 4; ++u)
    {
        const GLYNT_HUDItem_HintButton* pxButton = pxFooter->GetButton(u);
        EXPECT_TRUE(pxButton->IsVisible()) << u;
        EXPECT_EQ(pxButton->GetHint(), auHints[u]);
        // Both sides are compared as strings, because comparing the bare pointers would test
        // addresses.
        EXPECT_EQ(std::u16string(pxButton->GetText()), apwcTexts[u]);
    }
    EXPECT_TRUE(pxFooter->GetBackground()->IsVisible());
    ExpectRect(pxFooter->GetButton(2)->GetAbsoluteRect(), {48.0f, 640.0f, 400.0f, 48.0f}, "third button");

    // Fewer hints leave buttons over; a text that names more than its glyph shows the rest as it stands.
    pxFooter->SetHints(0x20);
    Frame();
    EXPECT_TRUE(pxFooter->GetButton(0)->IsVisible());
    EXPECT_EQ(std::u16string(pxFooter->GetButton(0)->GetText()), u"\uE802 Cancel %s");
    for (u32 u = 1; u < 4; ++u)
        EXPECT_FALSE(pxFooter->GetButton(u)->IsVisible()) << u;
    EXPECT_FALSE(pxFooter->GetBackground()->IsVisible());
    // Adding and removing work on single bits of the current mask: 0x20 with 0x1 gives 0x21, and
    // taking 0x20 away leaves 0x1.
    pxFooter->AddHints(0x1);
    EXPECT_EQ(pxFooter->GetHints(), 0x21u);
    pxFooter->RemoveHints(0x20);
    EXPECT_EQ(pxFooter->GetHints(), 0x1u);

    AssertCapture xAsserts;
    // A button takes a hint from a fixed set of bits; 0x400 is not one of them and is reported.
    pxFooter->GetButton(0)->SetHint(0x400);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid hint type."));
}

TEST_F(MenuFooter, APagesPartsAreAFrameATitleAndAFooter)
{
    GLYNT_HUDItem* pxPage = TEVRA_NEW GLYNT_HUDItem(m_pxRoot.get());
    pxPage->MoveTo({0.0f, 0.0f, 1024.0f, 768.0f}, true);
    GLYNT_HUDItem* pxFrame = GLYNT_HUDItem_PageParts::CreateFrame(pxPage, 0xA0102030);
    GLYNT_HUDItem* pxTitle = GLYNT_HUDItem_PageParts::CreateTitle(pxPage, 0);
    GLYNT_HUDItem* pxFooter = GLYNT_HUDItem_PageParts::CreateFooter(pxPage, 0);
    // The percent sign has to come out as written, so the title must not be treated as a format
    // string.
    GLYNT_HUDItem_PageParts::SetTitleText(pxTitle, u"100% SCORE");
    GLYNT_HUDItem_PageParts::SetFooterBackground(pxFooter, true);
    // The create functions return the base type, so these casts rely on the title being a buffered
    // text box and the footer a menu footer. A change of either type has to be followed here.
    EXPECT_EQ(std::u16string(static_cast<GLYNT_HUDItem_BufferedTextBox*>(pxTitle)->GetText()), u"100% SCORE");
    EXPECT_EQ(static_cast<GLYNT_HUDItem_MenuFooter*>(pxFooter)->GetHints(), GLYNT_HUDItem_MenuFooter::HINT_BACKGROUND);
    // The title keeps a margin of 48 on both sides: 48 + 928 + 48 = 1024.
    ExpectRect(pxTitle->GetRect(), {48.0f, 32.0f, 928.0f, 82.0f}, "title");
    EXPECT_EQ(pxTitle->GetLayer(), 10);
    Frame();
    DrawRoot();
    ASSERT_FALSE(m_xQuads.empty());
    EXPECT_EQ(m_xQuads[0].uColour, 0xA0102030u) << "the frame covers the page first";
    ExpectRect({m_xQuads[0].fLeft, m_xQuads[0].fTop, m_xQuads[0].fWidth, m_xQuads[0].fHeight},
               {0.0f, 0.0f, 1024.0f, 768.0f});
    (void)pxFrame;
}

TEST_F(MenuFooter, ASelectorStepsItsValueAndFlashesTheArrowOfTheStep)
{
    auto* pxPage = TEVRA_NEW FocusableItem(m_pxRoot.get());
    pxPage->MoveTo({0.0f, 0.0f, 1024.0f, 768.0f}, true);
    auto* pxSelector = TEVRA_NEW CountSelector(pxPage, 0);
    // The selector is centred in the page, (1024 - 480) / 2 = 272.
    ExpectRect(pxSelector->GetRect(), {272.0f, 0.0f, 480.0f, 96.0f}, "class 0 selector");
    Frame();
    // Nothing but Adjust writes this text, so the selector must have called it before any key was
    // pressed, in a way that left the value at 1.
    EXPECT_EQ(std::u16string(pxSelector->GetValueBox()->GetText()), u"1");
    EXPECT_FALSE(pxSelector->GetLabelBox()->IsVisible());
    ExpectRect(pxSelector->GetValueBox()->GetRect(), {480.0f, 0.0f, 480.0f, 48.0f}, "value box");
    GLYNT_HUDItem_Arrows* pxArrows = pxSelector->GetArrows();
    // Arrows 2 and 3 point down and up; the value steps sideways, so they stay hidden.
    EXPECT_FALSE(pxArrows->GetArrow(2)->IsVisible());
    EXPECT_FALSE(pxArrows->GetArrow(3)->IsVisible());
    EXPECT_TRUE(pxArrows->GetArrow(0)->IsVisible());

    struct Step
    {
        bool bRight;
        s32 iValue;
        s32 iFlashed; // -1: no arrow flashes
    };
    // The value goes 1 to 2, stays at 2 against the limit, then returns to 1. The blocked step in
    // the middle must flash nothing.
    for (const Step& rxStep : {Step{true, 2, 0}, Step{true, 2, -1}, Step{false, 1, 1}})
    {
        // An earlier flash has to fade first, or the blocked step would still see the arrow lit by
        // the step before it.
        for (s32 i = 0; i < 5; ++i)
            Frame(200); // every flash over
        const GLYNT_HUDInputResult xResult = rxStep.bRight ? pxSelector->OnRight() : pxSelector->OnLeft();
        // The key press is dealt with inside the selector, so it asks the caller for no operation,
        // even when the value is at its limit.
        EXPECT_EQ(xResult.iOperation, GLYNT_HUDInputResult::OPERATION_NONE);
        EXPECT_EQ(pxSelector->m_iValue, rxStep.iValue);
        for (s32 i = 0; i < 2; ++i)
            EXPECT_EQ(pxArrows->GetArrow(i)->GetHighlight() > 0.5f, i == rxStep.iFlashed) << i;
    }

    EXPECT_TRUE(pxSelector->CanFocus());
    // Focus is refused at once, while the arrows and the text colour are checked after the next
    // Frame.
    pxSelector->SetSelectable(false);
    EXPECT_FALSE(pxSelector->CanFocus());
    Frame();
    EXPECT_FALSE(pxArrows->IsVisible()) << "a value that cannot change shows no arrows";
    EXPECT_EQ(pxSelector->GetValueBox()->m_uColour, GLYNT_Font_System::GetColour(6, 1.0f));
    pxSelector->GetLabelBox()->SetText(u"Team");
    // No separate help text was set, so the label's text serves as the help.
    EXPECT_EQ(std::u16string(pxSelector->GetHelpText()), u"Team");
    pxSelector->SetRowY(200.0f);
    EXPECT_NEAR(pxSelector->GetRect().fY, 200.0f, 1e-3f);
}
