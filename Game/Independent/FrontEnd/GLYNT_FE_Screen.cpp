/*
 * Runs the shared behaviour of front-end screens: the fade in and out, the frame step and the menu
 * logic that concrete screens build on. A screen's Update moves the transition level and then
 * calls the virtual HandleInput, while Draw turns that level into a value for the layout. A menu
 * is flattened once by Build into two arrays, items and parts, where each part holds the index of
 * its item. Its Update must run before the press and click queries of a frame, because they read
 * the selection, hover and moved flag it leaves behind. Lookups by name compare hashes, and an
 * unknown name gives -1, null or false, so a layout may lack elements.
 */
#include "Game/Independent/FrontEnd/GLYNT_FE_Screen.h"

#include "Game/Independent/FrontEnd/GLYNT_FE.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/UI/Tevra_UI_Element.h"
#include "Independent/UI/Tevra_UI_Layout.h"
#include "Independent/UI/Tevra_UI_System.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_FE_Screen
// ---------------------------------------------------------------------------------------------------------------
GLYNT_FE_Screen::GLYNT_FE_Screen(const char* pcPage) : m_pxLayout(Tevra_UI_System::FindLayout(pcPage))
{
}

void GLYNT_FE_Screen::HandleInput(bool)
{
}

bool GLYNT_FE_Screen::Update(bool bFirstFrame)
{
    // The layout's backdrop is hidden again each time the screen has a first frame; a layout
    // without one is left alone.
    if (bFirstFrame && m_pxLayout)
        if (Tevra_UI_Element* pxBackdrop = m_pxLayout->FindElement("backdrop"))
            pxBackdrop->SetVisible(false);
    if (m_bTransitionActive)
    {
        // The level moves by speed times frame time: at 5 per second, a frame of 0.02 s adds 0.1,
        // so ten such frames go from 0 to 1. The sign of the speed tells an enter from a leave.
        m_fTransitionLevel += m_fTransitionSpeed * Tevra_Timers::GetFrameTime();
        if (m_fTransitionSpeed > 0.0f && m_fTransitionLevel >= 1.0f)
        {
            m_fTransitionLevel = 1.0f;
            m_bTransitionActive = false;
        }
        else if (m_fTransitionSpeed < 0.0f && m_fTransitionLevel <= 0.0f)
        {
            // The end of a leave returns before HandleInput, so the screen's logic does not run on
            // the frame it finishes. An enter that ends goes on to handle input as usual.
            m_fTransitionLevel = 0.0f;
            m_bTransitionActive = false;
            return false;
        }
    }
    // The screen's logic runs through its transitions too (its first frame is the first of its enter); the
    // front end's actions are blocked while a transition runs.
    HandleInput(bFirstFrame);
    return true;
}

void GLYNT_FE_Screen::Draw()
{
    if (m_pxLayout)
    {
        // The sine eases the change: halfway, at 0.5, the layout gets sin(45 degrees), about 0.71,
        // and it slows towards 1. The clamp keeps the argument within a quarter wave.
        const f32 fLevel = m_fTransitionLevel < 0.0f ? 0.0f : (m_fTransitionLevel > 1.0f ? 1.0f : m_fTransitionLevel);
        m_pxLayout->Draw(std::sin(fLevel * 3.14159265f * 0.5f));
    }
    DrawExtra();
}

void GLYNT_FE_Screen::BeginEnter()
{
    m_fTransitionLevel = 0.0f;
    m_bTransitionActive = true;
    m_fTransitionSpeed = TRANSITION_SPEED;
}

// The level is kept, unlike in BeginEnter, so a leave that interrupts an enter at 0.6 starts there
// without a jump and takes 0.12 s.
void GLYNT_FE_Screen::BeginLeave()
{
    m_bTransitionActive = true;
    m_fTransitionSpeed = -TRANSITION_SPEED;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_FE_Menu
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FE_Menu::Build(Tevra_UI_Layout* pxLayout, Tevra_UI_Element* pxMenuElement, bool bColouringOn)
{
    // Everything from an earlier build is reset except the two leave-at-end flags, which keep what
    // their setters gave them.
    m_uItemCount = 0;
    m_uPartCount = 0;
    m_iSelected = 0;
    m_iHoveredPart = -1;
    m_bColouringOn = bColouringOn;
    if (pxLayout && pxMenuElement)
    {
        for (Tevra_UI_Element* pxChild = pxMenuElement->GetFirstChild(); pxChild; pxChild = pxChild->GetNextSibling())
        {
            // Children that are not groups, such as plain texts or pictures, are no items and take
            // no index.
            if (pxChild->GetType() != Tevra_UI_Element::TYPE_GROUP)
                continue;
            if (m_uItemCount >= MAX_ITEMS)
                break;
            Item& rxItem = m_axItems[m_uItemCount];
            rxItem = Item();
            rxItem.pxElement = pxChild;
            rxItem.uNameHash = pxChild->GetNameHash();
            rxItem.fHighlight = m_uItemCount == 0 ? 1.0f : 0.0f;
            // The 128 parts are shared by the whole menu. Once they run out, later groups still
            // become items, but without parts.
            for (Tevra_UI_Element* pxPart = pxChild->GetFirstChild(); pxPart && m_uPartCount < MAX_PARTS;
                 pxPart = pxPart->GetNextSibling())
            {
                char acName[160];
                Tevra_String::Printf(acName, "%s.%s", sizeof(acName), true, pxChild->GetName(), pxPart->GetName());
                Part& rxPart = m_axParts[m_uPartCount++];
                rxPart = Part();
                rxPart.pxElement = pxPart;
                rxPart.uNameHash = Tevra_HashName(acName);
                // The item count goes up only after its parts are read, so here it is still the
                // index of the current item.
                rxPart.uItem = m_uItemCount;
                // A part named ColorSelector can still be hovered and clicked; the flag just keeps
                // Update from painting over its own colour.
                rxPart.bSelectable = !Tevra_String::Equals(pxPart->GetName(), "ColorSelector", false);
            }
            ++m_uItemCount;
        }
    }
    m_bActive = true;
    m_iExitCode = EXIT_ACTIVE;
    m_bMovedThisFrame = false;
}

void GLYNT_FE_Menu::Update()
{
    // The flag covers one frame and is set by the arrow keys alone. A mouse move onto an item
    // leaves it false, so one click can select an item and press it in the same frame.
    m_bMovedThisFrame = false;
    if (m_bActive)
    {
        if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_DOWN))
        {
            ChangeSelection(+1);
            m_iHoveredPart = -1;
            m_bMovedThisFrame = true;
        }
        if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_UP))
        {
            ChangeSelection(-1);
            m_iHoveredPart = -1;
            m_bMovedThisFrame = true;
        }
        // The mouse comes after the keys and so has the last word on the selection. Where enabled
        // items overlap, the one latest in the array wins.
        for (u32 u = 0; u < m_uItemCount; ++u)
            if (static_cast<s32>(u) != m_iSelected && m_axItems[u].bEnabled &&
                GLYNT_FE::IsMouseOver(m_axItems[u].pxElement))
            {
                SetSelection(u);
                m_iHoveredPart = -1;
            }
        // The hovered part is not cleared when the mouse moves off to empty space; it stays until
        // another part is hovered or the selection changes. Clicks are therefore tested against
        // the element again in GetClickedPart.
        for (u32 u = 0; u < m_uPartCount; ++u)
            if (m_axParts[u].bEnabled && m_axItems[m_axParts[u].uItem].bEnabled &&
                GLYNT_FE::IsMouseOver(m_axParts[u].pxElement))
                m_iHoveredPart = static_cast<s32>(u);
    }
    // Colouring is separate from input and also runs while the menu is inactive.
    if (!m_bColouringOn)
        return;
    for (u32 u = 0; u < m_uItemCount; ++u)
    {
        Item& rxItem = m_axItems[u];
        rxItem.pxElement->SetAlpha(rxItem.bEnabled ? 1.0f : 0.5f);
        rxItem.pxElement->SetColour(static_cast<s32>(u) == m_iSelected ? SELECTED_COLOUR : NORMAL_COLOUR, false);
    }
    for (u32 u = 0; u < m_uPartCount; ++u)
    {
        Part& rxPart = m_axParts[u];
        // Parts that inherit their colour follow the item, which was coloured just above, so
        // setting one here would break that link.
        if (!rxPart.bSelectable || (rxPart.pxElement->GetFlags() & Tevra_UI_Element::FLAG_INHERIT_COLOUR))
            continue;
        const bool bEnabled = rxPart.bEnabled && m_axItems[rxPart.uItem].bEnabled;
        rxPart.pxElement->SetColour(static_cast<s32>(u) == m_iHoveredPart ? SELECTED_COLOUR : NORMAL_COLOUR, false);
        rxPart.pxElement->SetAlpha(bEnabled ? 1.0f : 0.5f);
    }
}

// Steps until an enabled item is found, wrapping round at the ends. With three items, 2 selected
// and item 0 disabled, +1 goes to 3, wraps to 0 and moves on to 1. The tries are limited to the
// item count, so a menu with nothing enabled ends in the assert instead of looping for ever.
void GLYNT_FE_Menu::ChangeSelection(s32 iDelta)
{
    if (m_uItemCount == 0)
        return;
    const s32 iCount = static_cast<s32>(m_uItemCount);
    for (s32 iTry = 0; iTry < iCount; ++iTry)
    {
        m_iSelected += iDelta;
        if (m_iSelected >= iCount)
        {
            // With the leave flag set, the selection stays on the last item and the menu turns
            // inactive. The exit code tells the owner which end was passed, and presses are
            // ignored until Activate or Build turns the menu on again.
            if (m_bLeaveAtBottom)
            {
                m_iSelected = iCount - 1;
                m_bActive = false;
                m_iExitCode = EXIT_PAST_LAST;
                return;
            }
            m_iSelected = 0;
        }
        else if (m_iSelected < 0)
        {
            if (m_bLeaveAtTop)
            {
                m_iSelected = 0;
                m_bActive = false;
                m_iExitCode = EXIT_BEFORE_FIRST;
                return;
            }
            m_iSelected = iCount - 1;
        }
        if (m_axItems[m_iSelected].bEnabled)
        {
            SetSelection(static_cast<u32>(m_iSelected));
            return;
        }
    }
    TEVRA_FAIL("ChangeSelection failed - No enabled menu items!");
}

// Does not check whether the item is enabled; callers that care test it first. An index out of
// range changes nothing.
void GLYNT_FE_Menu::SetSelection(u32 uIndex)
{
    if (uIndex >= m_uItemCount)
        return;
    m_iSelected = static_cast<s32>(uIndex);
    for (u32 u = 0; u < m_uItemCount; ++u)
        m_axItems[u].fHighlight = u == uIndex ? 1.0f : 0.0f;
}

void GLYNT_FE_Menu::Activate(bool bActive, s32 iPosition)
{
    m_bActive = bActive;
    for (u32 u = 0; u < m_uItemCount; ++u)
        m_axItems[u].fHighlight = 0.0f;
    // Without the count test an empty menu would get a selection of -1. Positions other than 1 and
    // 2 keep the current selection.
    if (iPosition == 1 && m_uItemCount > 0)
        m_iSelected = static_cast<s32>(m_uItemCount) - 1;
    else if (iPosition == 2)
        m_iSelected = 0;
    m_iExitCode = bActive ? EXIT_ACTIVE : EXIT_NONE;
}

s32 GLYNT_FE_Menu::GetPressedItem() const
{
    // An arrow step in this frame blocks the press, so a key that moves the selection cannot also
    // trigger the item it lands on.
    if (m_bMovedThisFrame || !m_bActive || m_iSelected < 0 || m_iSelected >= static_cast<s32>(m_uItemCount))
        return -1;
    const Item& rxItem = m_axItems[m_iSelected];
    if (!rxItem.bEnabled || !rxItem.pxElement)
        return -1;
    if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_ACCEPT) || GLYNT_FE::IsMouseClickOn(rxItem.pxElement))
        return m_iSelected;
    return -1;
}

s32 GLYNT_FE_Menu::FindItem(const char* pcName) const
{
    const u32 uHash = Tevra_HashName(pcName);
    for (u32 u = 0; u < m_uItemCount; ++u)
        if (m_axItems[u].uNameHash == uHash)
            return static_cast<s32>(u);
    return -1;
}

s32 GLYNT_FE_Menu::FindPart(const char* pcName) const
{
    const u32 uHash = Tevra_HashName(pcName);
    for (u32 u = 0; u < m_uPartCount; ++u)
        if (m_axParts[u].uNameHash == uHash)
            return static_cast<s32>(u);
    return -1;
}

bool GLYNT_FE_Menu::IsItemPressed(const char* pcName) const
{
    const s32 iItem = FindItem(pcName);
    // The test for 0 or more matters: GetPressedItem gives -1 for no press, which an unknown
    // name's -1 would otherwise match.
    return iItem >= 0 && iItem == m_iSelected && GetPressedItem() == iItem;
}

// Meant for keys such as left and right on the selected item. It looks at selection, enabled state
// and action, not at the active or moved flags.
bool GLYNT_FE_Menu::IsItemActivatedBy(const char* pcName, s32 iAction) const
{
    const s32 iItem = FindItem(pcName);
    return iItem >= 0 && iItem == m_iSelected && m_axItems[iItem].bEnabled && GLYNT_FE::IsActionPressed(iAction);
}

s32 GLYNT_FE_Menu::GetClickedPart() const
{
    if (m_bMovedThisFrame || !m_bActive || m_iHoveredPart < 0 || !m_axParts[m_iHoveredPart].bEnabled)
        return -1;
    return GLYNT_FE::IsMouseClickOn(m_axParts[m_iHoveredPart].pxElement) ? m_iHoveredPart : -1;
}

bool GLYNT_FE_Menu::IsPartClicked(const char* pcName) const
{
    const s32 iPart = FindPart(pcName);
    // As with items, a missing part's -1 must be ruled out first, since no hover and no click are
    // -1 too.
    return iPart >= 0 && iPart == m_iHoveredPart && GetClickedPart() == iPart;
}

// Ignores selection and enabled state, so a click on a dimmed item counts here.
bool GLYNT_FE_Menu::IsAnyItemClicked() const
{
    for (u32 u = 0; u < m_uItemCount; ++u)
        if (GLYNT_FE::IsMouseClickOn(m_axItems[u].pxElement))
            return true;
    return false;
}

// Disabling the selected item does not move the selection; the item just stops reacting to
// presses.
void GLYNT_FE_Menu::SetItemEnabled(const char* pcName, bool bEnabled)
{
    const s32 iItem = FindItem(pcName);
    if (iItem >= 0)
        m_axItems[iItem].bEnabled = bEnabled;
}

bool GLYNT_FE_Menu::IsItemEnabled(const char* pcName) const
{
    const s32 iItem = FindItem(pcName);
    return iItem >= 0 && m_axItems[iItem].bEnabled;
}

void GLYNT_FE_Menu::SetPartEnabled(const char* pcName, bool bEnabled)
{
    const s32 iPart = FindPart(pcName);
    if (iPart >= 0)
        m_axParts[iPart].bEnabled = bEnabled;
}

bool GLYNT_FE_Menu::IsPartEnabled(const char* pcName) const
{
    const s32 iPart = FindPart(pcName);
    return iPart >= 0 && m_axParts[iPart].bEnabled;
}

Tevra_UI_Element* GLYNT_FE_Menu::GetPartElement(const char* pcName) const
{
    return GetPartElement(FindPart(pcName));
}

Tevra_UI_Element* GLYNT_FE_Menu::GetPartElement(s32 iPart) const
{
    return iPart >= 0 && iPart < static_cast<s32>(m_uPartCount) ? m_axParts[iPart].pxElement : nullptr;
}

void GLYNT_FE_Menu::SetPartText(const char* pcName, const char* pcText)
{
    Tevra_UI_Element* pxElement = GetPartElement(pcName);
    // The type is checked before the cast, so a name that belongs to a picture or group is passed
    // over.
    if (pxElement && pxElement->GetType() == Tevra_UI_Element::TYPE_TEXT)
        static_cast<Tevra_UI_TextElement*>(pxElement)->SetText(pcText);
}

void GLYNT_FE_Menu::SetPartText(const char* pcName, const char16_t* pwcText)
{
    Tevra_UI_Element* pxElement = GetPartElement(pcName);
    if (pxElement && pxElement->GetType() == Tevra_UI_Element::TYPE_TEXT)
        static_cast<Tevra_UI_TextElement*>(pxElement)->SetText(pwcText);
}

// With colouring on, the next Update paints over this for a selectable part that does not inherit
// its colour.
void GLYNT_FE_Menu::SetPartColour(const char* pcName, u32 uRGB)
{
    if (Tevra_UI_Element* pxElement = GetPartElement(pcName))
        pxElement->SetColour(uRGB, false);
}

const char* GLYNT_FE_Menu::GetSelectedName() const
{
    if (m_iSelected < 0 || m_iSelected >= static_cast<s32>(m_uItemCount))
        return "";
    return m_axItems[m_iSelected].pxElement->GetName();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_FE_MenuScreen
// ---------------------------------------------------------------------------------------------------------------
GLYNT_FE_MenuScreen::GLYNT_FE_MenuScreen(const char* pcPage, const char* pcMenuElement, bool bColouringOn)
    : GLYNT_FE_Screen(pcPage)
{
    // The base constructor has already looked up the layout. If it is missing, Build gets null and
    // the menu stays empty, so its queries simply find nothing.
    m_xMenu.Build(m_pxLayout, m_pxLayout ? m_pxLayout->FindElement(pcMenuElement) : nullptr, bColouringOn);
}

void GLYNT_FE_MenuScreen::HandleInput(bool)
{
    m_xMenu.Update();
}
