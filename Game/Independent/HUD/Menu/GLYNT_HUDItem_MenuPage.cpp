/*
 * Runs menu pages as a tree in which a page keeps a list of its open child pages, the front one on
 * top. Opening or closing may start at the page or at its parent: the page's Open and Close tell
 * the parent, and the parent's SetChildPageOpen calls the page. Membership of the list is what
 * ends that exchange, so the list has to change before the page is called. Drawing follows the
 * same list from back to front until it reaches the player's input root, filtered by one draw pass
 * shared between pages. Scripts and input handlers supply default behaviour that derived pages can
 * override.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PageParts.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
constexpr s32 FRAME_COLOUR = 11;
constexpr f32 FRAME_ALPHA = 0.63f;
constexpr s32 LAYER_PARTS = 10;

// One value for all pages, read by IsPassAdmitted on each draw, so it has to be set before the
// pages of a pass are drawn.
s32 s_iDrawPass = GLYNT_HUDItem_MenuPage::DRAW_PASS_ANY;

// Folds A to Z only; accented and other letters have to match exactly.
char16_t Lower(char16_t wc)
{
    return (wc >= u'A' && wc <= u'Z') ? static_cast<char16_t>(wc - u'A' + u'a') : wc;
}

// Where pwcNeedle first occurs in pwcText ignoring case; null when it does not.
const char16_t* FindNoCase(const char16_t* pwcText, const char16_t* pwcNeedle)
{
    if (!pwcText || !pwcNeedle)
        return nullptr;
    for (const char16_t* pwcStart = pwcText;; ++pwcStart)
    {
        u32 u = 0;
        while (pwcNeedle[u] && pwcStart[u] && Lower(pwcStart[u]) == Lower(pwcNeedle[u]))
            ++u;
        // Tested before the end of the text, so a match that ends with the text still counts and
        // an empty needle matches at the start, even in an empty text.
        if (!pwcNeedle[u])
            return pwcStart;
        if (!*pwcStart)
            return nullptr;
    }
}

bool EqualsNoCase(const char16_t* pwcA, const char16_t* pwcB)
{
    // A match at the start shows that pwcB is a prefix, and the terminator test below rules out
    // anything longer: "Close Audio" fails against "Close" because a blank follows. pwcA must not
    // be null, since a null result would then equal it.
    const char16_t* pwcFound = FindNoCase(pwcA, pwcB);
    if (pwcFound != pwcA)
        return false;
    u32 u = 0;
    while (pwcB[u])
        ++u;
    return pwcA[u] == u'\0';
}

// The text after the first occurrence of pwcCommand; null when the command is not in the text.
const char16_t* AfterCommand(const char16_t* pwcScript, const char16_t* pwcCommand)
{
    // The command may stand anywhere in the script: "Open Audio" and "x Open Audio" both give
    // "Audio".
    const char16_t* pwcFound = FindNoCase(pwcScript, pwcCommand);
    if (!pwcFound)
        return nullptr;
    u32 u = 0;
    while (pwcCommand[u])
        ++u;
    return pwcFound + u;
}
} // namespace

void GLYNT_HUDItem_MenuPage::SetDrawPass(s32 iPass)
{
    s_iDrawPass = iPass;
}

s32 GLYNT_HUDItem_MenuPage::GetDrawPass()
{
    return s_iDrawPass;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_MenuPage::GLYNT_HUDItem_MenuPage
//   A new page covers its parent (the screen without one) and is closed and hidden.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDItem_MenuPage::GLYNT_HUDItem_MenuPage(const char16_t* pwcName, GLYNT_HUDItem* pxParent, s32 iClass,
                                               u32 uPartFlags)
    : GLYNT_HUDItem(pxParent), m_iClass(iClass), m_pwcName(pwcName), m_uPartFlags(uPartFlags)
{
    // The parts have to exist before the MoveTo below, because OnRectChanged uses the frame
    // without a null test. The frame is put on layer 0, beneath the title and the footer.
    m_pxFooter = GLYNT_HUDItem_PageParts::CreateFooter(this, iClass);
    m_pxFrame = GLYNT_HUDItem_PageParts::CreateFrame(this, GLYNT_Font_System::GetColour(FRAME_COLOUR, FRAME_ALPHA));
    m_pxTitle = GLYNT_HUDItem_PageParts::CreateTitle(this, iClass);
    m_pxFrame->SetLayer(0);
    m_pxFooter->SetLayer(LAYER_PARTS);
    m_pxTitle->SetLayer(LAYER_PARTS);

    MoveTo(pxParent ? pxParent->GetLocalRect()
                    : GLYNT_HUDRects::Make(0.0f, 0.0f, GLYNT_HUD_Settings::VIRTUAL_WIDTH,
                                           GLYNT_HUD_Settings::VIRTUAL_HEIGHT),
           true);
    m_pxFrame->MoveTo(GetLocalRect(), true);

    m_pxFrame->SetVisible(false, true);
    m_pxTitle->SetVisible(false, true);
    m_pxFooter->SetVisible(false, true);
    m_pxFooter->SetVisible(true, true);
    SetVisible(false, true);
    ApplyPartFlags(uPartFlags);
    // Close() here is the page's own: a derived page is not built yet.
    GLYNT_HUDItem_MenuPage::Close();
}

GLYNT_HUDItem_MenuPage::~GLYNT_HUDItem_MenuPage()
{
    // Besides closing the child pages, this takes the page out of its parent's open list, which
    // would otherwise keep a pointer to a destroyed page.
    GLYNT_HUDItem_MenuPage::Close();
    m_xOpenPages.Clear();
}

// An override decides three things together: the layer given by Open, the place in the parent's
// open list, and whether CloseNonModalChildPages spares the page.
bool GLYNT_HUDItem_MenuPage::IsModal() const
{
    return false;
}

GLYNT_HUDItem_MenuPage* GLYNT_HUDItem_MenuPage::FindChildPage(const char16_t* pwcName)
{
    // Searches direct children, open or closed. The first match wins, so among pages whose names
    // share the text the child order decides.
    for (ChildNode* pxNode = GetNextChild(nullptr); pxNode; pxNode = GetNextChild(pxNode))
    {
        GLYNT_HUDItem_MenuPage* pxPage = pxNode->Data()->AsPage();
        if (pxPage && pxPage->MatchesName(pwcName))
            return pxPage;
    }
    return nullptr;
}

bool GLYNT_HUDItem_MenuPage::DrawsInFirstPass() const
{
    return false;
}

bool GLYNT_HUDItem_MenuPage::DrawsInSecondPass() const
{
    return true;
}

s32 GLYNT_HUDItem_MenuPage::GetMessageBoxPlacement() const
{
    return 0;
}

bool GLYNT_HUDItem_MenuPage::MatchesName(const char16_t* pwcText) const
{
    // The given text is sought inside the name, not the other way round: "audio" finds a page
    // named "OptionsAudio". An empty text matches a page with any name, and a null one matches
    // none.
    return FindNoCase(m_pwcName, pwcText) != nullptr;
}

void GLYNT_HUDItem_MenuPage::Close()
{
    // SetChildPageOpen removes the child and calls its Close, which does the same for that child's
    // own pages, so the whole open subtree closes.
    while (PageList::Node* pxNode = m_xOpenPages.Front())
    {
        GLYNT_HUDItem_MenuPage* pxChild = pxNode->Data();
        SetChildPageOpen(pxChild, false);
        pxChild->SetVisible(false, true);
        // A page that is not a child (refused above) must still leave the list, or this would never end.
        if (PageList::Node* pxLeft = m_xOpenPages.Find(pxChild))
            m_xOpenPages.RemoveNode(pxLeft);
    }
    m_bOpen = false;
    SetVisible(false, true);
    MarkDirty();
    // If the parent still lists this page, it removes it and calls Close a second time; that call
    // finds the page gone from the list and ends. An override of Close must therefore bear running
    // twice. When the parent starts the closing, the page has already left the list and Close runs
    // once.
    if (GLYNT_HUDItem_MenuPage* pxParent = GetParent() ? GetParent()->AsPage() : nullptr)
        pxParent->CloseChildPage(this);
}

void GLYNT_HUDItem_MenuPage::Open()
{
    SetLayer(IsModal() ? LAYER_OPEN_MODAL : LAYER_OPEN);
    m_bOpen = true;
    SetVisible(true, true);
    MarkDirty();
    // Closes child pages left open from before, so a page opens without them.
    Reset();
    // A page not yet listed is inserted by its parent and gets Open called again, which then finds
    // it listed and stops. Open, and the Reset within it, can thus run twice for one request.
    if (GLYNT_HUDItem_MenuPage* pxParent = GetParent() ? GetParent()->AsPage() : nullptr)
        pxParent->OpenChildPage(this);
}

void GLYNT_HUDItem_MenuPage::OpenChildPage(GLYNT_HUDItem_MenuPage* pxPage)
{
    SetChildPageOpen(pxPage, true);
}

void GLYNT_HUDItem_MenuPage::CloseChildPage(GLYNT_HUDItem_MenuPage* pxPage)
{
    SetChildPageOpen(pxPage, false);
}

bool GLYNT_HUDItem_MenuPage::IsPassAdmitted() const
{
    switch (s_iDrawPass)
    {
    case DRAW_PASS_FIRST: return DrawsInFirstPass();
    case DRAW_PASS_SECOND: return DrawsInSecondPass();
    // Outside the two numbered passes a page has to take part in both to be drawn. With the
    // defaults above (first false, second true) a page draws in the second pass alone.
    default: return DrawsInFirstPass() && DrawsInSecondPass();
    }
}

bool GLYNT_HUDItem_MenuPage::Draw()
{
    return DrawPage();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_MenuPage::DrawPage
//   The player's input root draws as a whole; a page above it draws only its open child pages, back to front, so
//   that the page on top is drawn last.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_MenuPage::DrawPage()
{
    if (!IsVisible() || !IsPassAdmitted())
        return false;
    const GLYNT_HUDPlayerInputs* pxInputs = GetPlayerInputs();
    // A page without player inputs also draws as a whole, since there is no input root to descend
    // to.
    if (!pxInputs || pxInputs->GetInputRoot() == this)
        return GLYNT_HUDItem::Draw();
    // On this path the page's own frame, title and footer are not drawn. Each child applies the
    // same rules in turn, so the descent goes on until a page is the input root.
    for (PageList::Node* pxNode = m_xOpenPages.Back(); pxNode; pxNode = pxNode->Prev())
        pxNode->Data()->Draw();
    return false;
}

bool GLYNT_HUDItem_MenuPage::UpdateSelf()
{
    GLYNT_HUDItem_PageParts::SetFooterBackground(m_pxFooter, (m_uPartFlags & PART_FRAME) == 0);
    // Visibility follows the open state on each update, so hiding or showing a page through
    // SetVisible alone does not last; use Open or Close.
    SetVisible(m_bOpen, true);
    return false;
}

bool GLYNT_HUDItem_MenuPage::OnRectChanged()
{
    m_pxFrame->MoveTo(GetLocalRect(), true);
    return GLYNT_HUDItem::OnRectChanged();
}

bool GLYNT_HUDItem_MenuPage::CanFocus() const
{
    // A page without a parent can take the focus even while hidden. Any other page needs to be
    // visible itself and to have a parent that can take it.
    if (!GetParent())
        return true;
    return GetParent()->CanFocus() && IsVisible();
}

bool GLYNT_HUDItem_MenuPage::Reset()
{
    // Closes the child pages as Close does, but leaves this page's own open state alone and does
    // not tell the parent. A child still listed after the call is removed by hand, or the loop
    // would not end.
    while (PageList::Node* pxNode = m_xOpenPages.Front())
    {
        GLYNT_HUDItem_MenuPage* pxChild = pxNode->Data();
        SetChildPageOpen(pxChild, false);
        if (PageList::Node* pxLeft = m_xOpenPages.Find(pxChild))
            m_xOpenPages.RemoveNode(pxLeft);
    }
    return GLYNT_HUDItem::Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_MenuPage::EvaluateScript
//   "Open <name>", "Close" and "Close <name>"; a name that matches no child page falls through to the next form
//   and finally to the item's report.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_MenuPage::EvaluateScript(const char16_t* pwcScript)
{
    // The trailing blank belongs to the command, so the remainder is the bare page name. A page
    // that is already open also counts as handled.
    if (const char16_t* pwcName = AfterCommand(pwcScript, u"Open "))
    {
        if (GLYNT_HUDItem_MenuPage* pxPage = FindChildPage(pwcName))
        {
            SetChildPageOpen(pxPage, true);
            return true;
        }
    }
    // Needs the whole script to match, so that "Close Audio" does not close this page. That script
    // goes on to the form below, where "Audio" names the child to close.
    if (pwcScript && EqualsNoCase(pwcScript, u"Close"))
    {
        Close();
        return true;
    }
    if (const char16_t* pwcName = AfterCommand(pwcScript, u"Close "))
    {
        if (GLYNT_HUDItem_MenuPage* pxPage = FindChildPage(pwcName))
        {
            SetChildPageOpen(pxPage, false);
            return true;
        }
    }
    return GLYNT_HUDItem::EvaluateScript(pwcScript);
}

// Lets code that walks a list of items tell pages from other items without a cast, as
// FindChildPage and GetFocusTarget do.
GLYNT_HUDItem_MenuPage* GLYNT_HUDItem_MenuPage::AsPage()
{
    return this;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_MenuPage::GetFocusTarget
//   The last child (child pages aside) that offers a focusable item; a child that offers nothing clears the choice.
//   Without a choice, a page with a footer takes the focus itself.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDItem* GLYNT_HUDItem_MenuPage::GetFocusTarget()
{
    GLYNT_HUDItem* pxChoice = nullptr;
    for (ChildNode* pxNode = GetNextChild(nullptr); pxNode; pxNode = GetNextChild(pxNode))
    {
        GLYNT_HUDItem* pxChild = pxNode->Data();
        if (pxChild->AsPage())
            continue;
        GLYNT_HUDItem* pxTarget = pxChild->GetFocusTarget();
        // A target that cannot take the focus leaves an earlier choice standing. Children offering
        // A, then nothing, then an unfocusable B end with no choice: A is cleared by the second
        // child and B does not replace it.
        if (!pxTarget)
            pxChoice = nullptr;
        else if (pxTarget->CanFocus())
            pxChoice = pxTarget;
    }
    if (pxChoice)
        return pxChoice;
    return (m_uPartFlags & PART_FOOTER) ? this : nullptr;
}

namespace
{
// The default answer to a button: a sound, with no operation and no target. Accept, back and the
// others therefore leave the page as it is unless a derived page overrides them.
GLYNT_HUDInputResult PageStop(s32 iSound)
{
    return GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_NONE, nullptr, iSound};
}
} // namespace

GLYNT_HUDInputResult GLYNT_HUDItem_MenuPage::OnAccept()
{
    return PageStop(GLYNT_HUDInputResult::SOUND_ACCEPT);
}

GLYNT_HUDInputResult GLYNT_HUDItem_MenuPage::OnAlternate()
{
    return PageStop(GLYNT_HUDInputResult::SOUND_BACK);
}

GLYNT_HUDInputResult GLYNT_HUDItem_MenuPage::OnExtra()
{
    return PageStop(GLYNT_HUDInputResult::SOUND_ACCEPT);
}

GLYNT_HUDInputResult GLYNT_HUDItem_MenuPage::OnBack()
{
    return PageStop(GLYNT_HUDInputResult::SOUND_BACK);
}

GLYNT_HUDInputResult GLYNT_HUDItem_MenuPage::OnTab()
{
    return PageStop(GLYNT_HUDInputResult::SOUND_BACK);
}

GLYNT_HUDInputResult GLYNT_HUDItem_MenuPage::OnStart()
{
    return PageStop(GLYNT_HUDInputResult::SOUND_ACCEPT);
}

GLYNT_HUDInputResult GLYNT_HUDItem_MenuPage::OnUp()
{
    // Sends the focus from the page to its content. The target is the page itself when nothing
    // else offers and it has a footer, and null when it has no footer either.
    return GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_FOCUS, GetFocusTarget(),
                                GLYNT_HUDInputResult::SOUND_NONE};
}

GLYNT_HUDInputResult GLYNT_HUDItem_MenuPage::OnDown()
{
    // Calls the virtual OnUp, as left and right do, so overriding OnUp alone changes all four
    // directions.
    return OnUp();
}

GLYNT_HUDInputResult GLYNT_HUDItem_MenuPage::OnLeft()
{
    return OnUp();
}

GLYNT_HUDInputResult GLYNT_HUDItem_MenuPage::OnRight()
{
    return OnUp();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_MenuPage::SetChildPageOpen
//   Modal pages go in front of the list; a non-modal page goes behind the first non-modal one, so that the page
//   already on top stays there. The list test ends the calls back from the page's own Open and Close.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_MenuPage::SetChildPageOpen(GLYNT_HUDItem_MenuPage* pxPage, bool bOpen)
{
    if (!pxPage)
        return;
    if (!TEVRA_VERIFY(pxPage->GetParent() == this, "Not a child of the page."))
        return;
    if (bOpen)
    {
        if (m_xOpenPages.Find(pxPage))
            return;
        if (pxPage->IsModal())
        {
            m_xOpenPages.PushFront(pxPage);
        }
        else
        {
            // With M modal and the list M, A, B, opening C gives M, A, C, B: C lands beneath A,
            // which keeps the input. If the list is empty or holds modal pages alone, the new page
            // goes to the back.
            PageList::Node* pxNode = m_xOpenPages.Front();
            while (pxNode && pxNode->Data()->IsModal())
                pxNode = pxNode->Next();
            if (pxNode)
                m_xOpenPages.InsertAfter(pxNode, pxPage);
            else
                m_xOpenPages.PushBack(pxPage);
        }
        // Has to follow the insertion: the page's Open calls back into this method, and finding
        // the page listed is what stops it.
        pxPage->Open();
        return;
    }
    PageList::Node* pxNode = m_xOpenPages.Find(pxPage);
    if (!pxNode)
        return;
    // Removed before Close for the same reason: the call back from Close then finds nothing to do.
    m_xOpenPages.RemoveNode(pxNode);
    pxPage->Close();
}

void GLYNT_HUDItem_MenuPage::SetTitle(const char16_t* pwcText)
{
    GLYNT_HUDItem_PageParts::SetTitleText(m_pxTitle, pwcText);
}

void GLYNT_HUDItem_MenuPage::SetPartFlags(u32 uFlags)
{
    ApplyPartFlags(uFlags);
}

void GLYNT_HUDItem_MenuPage::ApplyPartFlags(u32 uFlags)
{
    // Visibility is set even when the flags are unchanged, which the constructor relies on because
    // its initialiser has already stored them. Only a real change marks the page dirty.
    m_pxFrame->SetVisible((uFlags & PART_FRAME) != 0, true);
    if (uFlags & PART_FOOTER)
    {
        m_pxFooter->SetVisible(true, true);
        // The footer gets its own background only without a frame, since the frame covers the
        // whole page rect and would tint the strip already.
        GLYNT_HUDItem_PageParts::SetFooterBackground(m_pxFooter, (uFlags & PART_FRAME) == 0);
    }
    else
    {
        m_pxFooter->SetVisible(false, true);
    }
    m_pxTitle->SetVisible((uFlags & PART_TITLE) != 0, true);
    if (uFlags != m_uPartFlags)
        MarkDirty();
    m_uPartFlags = uFlags;
}

f32 GLYNT_HUDItem_MenuPage::GetStackTop(s32 iFirst, s32 iLast, f32 fUnits) const
{
    const f32 fUnitHeight = GLYNT_HUD_Settings::GetUnitSize(m_iClass).fY;
    // With a page height of 768, a footer of 64 and a unit height of 32, rows 0 to 3 at 1.5 units
    // start at 768 - 64 - 16 - 4 * 1.5 * 32 = 496. The footer's height is taken off even while it
    // is hidden.
    return GetRect().fHeight - m_pxFooter->GetRect().fHeight - fUnitHeight * 0.5f -
           static_cast<f32>(iLast - iFirst + 1) * fUnits * fUnitHeight;
}

void GLYNT_HUDItem_MenuPage::CloseNonModalChildPages()
{
    PageList::Node* pxNode = m_xOpenPages.Front();
    while (pxNode)
    {
        PageList::Node* pxNext = pxNode->Next();
        if (!pxNode->Data()->IsModal())
        {
            SetChildPageOpen(pxNode->Data(), false);
            // Closing one page may close others: start again from the front.
            pxNext = m_xOpenPages.Front();
            // Steps over the modal pages at the front to the next page to close. The loop ends
            // because each round leaves the list at least one page shorter.
            while (pxNext && pxNext->Data()->IsModal())
                pxNext = pxNext->Next();
        }
        pxNode = pxNext;
    }
}

GLYNT_HUDItem_MenuPage* GLYNT_HUDItem_MenuPage::GetFrontPage() const
{
    // While a modal page is open this is the one opened last, because modal pages are pushed to
    // the front.
    return m_xOpenPages.Front() ? m_xOpenPages.Front()->Data() : nullptr;
}
