/*
 * Keeps the menu tree and runs its layout, fading, drawing and input answers. Moving, adding or
 * removing an item sets dirty flags down a whole subtree; the next Update or visible Draw
 * recomputes the absolute rectangle and calls OnRectChanged, which clears the flag. Both walk from
 * parent to child, and must, because a child derives its alpha and absolute rectangle from values
 * stored in its parent. Accept, back and similar actions climb the parent chain until an override
 * answers, whereas the four directions are answered at once with a move for the router.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

#include "Game/Independent/Camera/GLYNT_GameCamera.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
constexpr f32 FADE_EPSILON = 0.001f;
// Flash strength lost per second: a flash of 1 is gone after half a second.
constexpr f32 FLASH_DECAY = 2.0f;
constexpr f32 FLASH_THRESHOLD = 0.05f;
// For a unit direction, a component above this counts as lying along that axis, so a tiny error in
// the other component does not select a corner.
constexpr f32 EDGE_AXIS = 0.999f;

f32 Sign(f32 fValue)
{
    return fValue > 0.0f ? 1.0f : (fValue < 0.0f ? -1.0f : 0.0f);
}

// Lands exactly on fTo once it is within one step, so an animation ends instead of swinging around
// its target: with a step of 10 and a target of 95, 80 goes to 90 and then to 95. fMaxStep must
// not be negative.
f32 StepToward(f32 fFrom, f32 fTo, f32 fMaxStep)
{
    if (fTo > fFrom)
        return fTo - fFrom > fMaxStep ? fFrom + fMaxStep : fTo;
    return fFrom - fTo > fMaxStep ? fFrom - fMaxStep : fTo;
}

// Scripts are plain text: a narrow copy for the report (characters beyond ASCII become '?').
void NarrowCopy(const char16_t* pwcText, char* pcOut, u32 uCapacity)
{
    // uCapacity must be at least 1, because the terminator is written even for a null or empty
    // text.
    u32 u = 0;
    for (; pwcText && pwcText[u] && u + 1 < uCapacity; ++u)
        pcOut[u] = pwcText[u] < 0x80 ? static_cast<char>(pwcText[u]) : '?';
    pcOut[u] = '\0';
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem::GLYNT_HUDItem
//   The rectangle starts as (0, 0, 1, 1) while the parent adds the item, then becomes (0, 0, 10, 10).
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDItem::GLYNT_HUDItem(GLYNT_HUDItem* pxParent)
    : m_xRect(GLYNT_HUDRects::Make(0.0f, 0.0f, 1.0f, 1.0f)), m_xAbsoluteRect(m_xRect)
{
    // Virtual calls reach only the base versions here, so the item joins at layer 0; a derived
    // constructor that wants another layer calls SetLayer, which sorts it again.
    if (pxParent)
        pxParent->AddChild(this);
    const GLYNT_HUDRect xStart = GLYNT_HUDRects::Make(0.0f, 0.0f, 10.0f, 10.0f);
    if (GLYNT_HUDRects::Differs(xStart, m_xRect))
    {
        m_xRect = xStart;
        ComputeAbsoluteRect();
    }
    // OnRectChanged is left to the first Update or Draw, when the derived constructor has run and
    // its override can be reached.
    MarkDirty();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem::~GLYNT_HUDItem
//   Leaves the parent, then deletes the children front to back. A router focused on the item lets it go.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDItem::~GLYNT_HUDItem()
{
    if (m_pxParent)
        m_pxParent->RemoveChild(this);
    while (ChildNode* pxNode = m_xChildren.Front())
    {
        GLYNT_HUDItem* pxChild = pxNode->Data();
        TEVRA_ASSERT(pxChild->GetParent() == this, "Invalid child parent pointer.");
        m_xChildren.RemoveNode(pxNode);
        // With no parent set, the child's destructor skips its RemoveChild call into this item,
        // which is already being destroyed.
        pxChild->m_pxParent = nullptr;
        m_bDirty = true;
        // The child's own destructor deletes its children in turn, so the whole subtree goes;
        // items in the tree must therefore be heap objects.
        TEVRA_DELETE(pxChild);
    }
    GLYNT_HUDPlayerInputs::ForgetItem(this);
}

bool GLYNT_HUDItem::Draw()
{
    if (!IsVisible())
        return false;
    if (m_bDirty)
    {
        ComputeAbsoluteRect();
        OnRectChanged();
    }
    bool bDrawn = false;
    bool bSelfDrawn = false;
    for (ChildNode* pxNode = m_xChildren.Front(); pxNode; pxNode = pxNode->Next())
    {
        GLYNT_HUDItem* pxChild = pxNode->Data();
        TEVRA_ASSERT(pxChild->GetParent() == this, "Invalid child parent pointer.");
        // The item draws itself just before its first child of layer 0 or above: children at -10,
        // 0 and 5 give -10, self, 0, 5.
        if (!bSelfDrawn && pxChild->GetLayer() >= 0)
        {
            bDrawn |= DrawSelf();
            bSelfDrawn = true;
        }
        // The |= form calls every child even when something has already drawn, which a
        // short-circuiting || would not.
        bDrawn |= pxChild->Draw();
    }
    if (!bSelfDrawn)
        bDrawn |= DrawSelf();
    return bDrawn;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem::AddChild
//   Inserts the child before the first child of a higher layer, so that equal layers keep the order of adding. An
//   item already among the children is reported and left where it is.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem::AddChild(GLYNT_HUDItem* pxChild)
{
    if (!pxChild)
        return;
    if (!TEVRA_VERIFY(!IsChild(pxChild), "Already in the list."))
        return;
    if (pxChild->m_pxParent)
        pxChild->m_pxParent->RemoveChild(pxChild);
    ChildNode* pxNode = m_xChildren.Front();
    while (pxNode && pxNode->Data()->GetLayer() <= pxChild->GetLayer())
        pxNode = pxNode->Next();
    const bool bAdded = pxNode ? m_xChildren.InsertBefore(pxNode, pxChild) : m_xChildren.PushBack(pxChild);
    if (!bAdded)
        return;
    pxChild->m_pxParent = this;
    MarkDirty();
}

// Unlinks without deleting: the caller takes over the item. Its relative rectangle and layer are
// kept, which lets SetLayer remove it and add it again.
void GLYNT_HUDItem::RemoveChild(GLYNT_HUDItem* pxChild)
{
    if (!pxChild)
        return;
    TEVRA_ASSERT(pxChild->GetParent() == this, "Invalid child parent pointer.");
    if (ChildNode* pxNode = m_xChildren.Find(pxChild))
        m_xChildren.RemoveNode(pxNode);
    if (pxChild->m_pxParent == this)
        pxChild->m_pxParent = nullptr;
    MarkDirty();
}

bool GLYNT_HUDItem::IsChild(const GLYNT_HUDItem* pxChild) const
{
    return m_xChildren.Find(pxChild) != nullptr;
}

// The last node gives null, and passing that null back would start again at the front, so a loop
// has to stop on it.
GLYNT_HUDItem::ChildNode* GLYNT_HUDItem::GetNextChild(ChildNode* pxNode) const
{
    return pxNode ? pxNode->Next() : m_xChildren.Front();
}

GLYNT_HUDRect GLYNT_HUDItem::GetLocalRect() const
{
    return GLYNT_HUDRects::Make(0.0f, 0.0f, m_xRect.fWidth, m_xRect.fHeight);
}

GLYNT_HUDRect GLYNT_HUDItem::GetContentRect() const
{
    return GetLocalRect();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem::MoveTo
//   A non-instant move steps toward the target by at most 600 units per second in position and 1200 in size;
//   callers that animate call it each frame.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem::MoveTo(const GLYNT_HUDRect& rxTarget, bool bInstant)
{
    if (!GLYNT_HUDRects::Differs(rxTarget, m_xRect))
        return;
    if (bInstant)
    {
        m_xRect = rxTarget;
        GLYNT_HUDRects::ClampSize(m_xRect);
    }
    else
    {
        // A frame of 1/60 s allows 10 units in position and 20 in size.
        const f32 fStep = MOVE_RATE * Tevra_Timers::GetFrameTime();
        m_xRect.fX = StepToward(m_xRect.fX, rxTarget.fX, fStep);
        m_xRect.fY = StepToward(m_xRect.fY, rxTarget.fY, fStep);
        m_xRect.fWidth = StepToward(m_xRect.fWidth, rxTarget.fWidth, 2.0f * fStep);
        m_xRect.fHeight = StepToward(m_xRect.fHeight, rxTarget.fHeight, 2.0f * fStep);
        GLYNT_HUDRects::ClampSize(m_xRect);
    }
    // This item's absolute rectangle is current on return; those of its descendants wait for their
    // own Update or Draw.
    ComputeAbsoluteRect();
    MarkDirty();
}

// Only the position is converted, as sizes are the same in both systems: under a parent at (100,
// 50), an absolute (130, 70) is stored as (30, 20). The parent's absolute rectangle has to be
// current.
void GLYNT_HUDItem::SetAbsoluteRect(const GLYNT_HUDRect& rxRect)
{
    GLYNT_HUDRect xRelative = rxRect;
    if (m_pxParent)
    {
        xRelative.fX -= m_pxParent->m_xAbsoluteRect.fX;
        xRelative.fY -= m_pxParent->m_xAbsoluteRect.fY;
    }
    MoveTo(xRelative, true);
}

bool GLYNT_HUDItem::DrawSelf()
{
    return false;
}

bool GLYNT_HUDItem::UpdateSelf()
{
    return false;
}

// Clearing the flag here is why an override has to reach the base: otherwise Update and Draw would
// repeat the layout every frame.
bool GLYNT_HUDItem::OnRectChanged()
{
    m_bDirty = false;
    return true;
}

void GLYNT_HUDItem::Flash()
{
    m_fFlash = 1.0f;
}

void GLYNT_HUDItem::FadeIn()
{
    m_fFadeDirection = 1.0f;
}

void GLYNT_HUDItem::FadeOut()
{
    m_fFadeDirection = -1.0f;
}

void GLYNT_HUDItem::SetVisibility(f32 fVisibility)
{
    m_fVisibility = fVisibility;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem::GetHighlight
//   A fresh flash holds the highlight at 1 for a third of a second and then lets it fall with the flash; without
//   one a focused item is lit (steadily, or with the shared pulse).
// ---------------------------------------------------------------------------------------------------------------
f32 GLYNT_HUDItem::GetHighlight() const
{
    if (m_fFlash > FLASH_THRESHOLD)
    {
        const f32 fHighlight = 3.0f * m_fFlash;
        return fHighlight > 1.0f ? 1.0f : fHighlight;
    }
    if (!m_bFocused)
        return 0.0f;
    return m_bPulseWhenFocused ? GLYNT_HUD_Settings::GetPulse() : 1.0f;
}

f32 GLYNT_HUDItem::GetAlpha() const
{
    return m_fAlpha;
}

void GLYNT_HUDItem::SetVisible(bool bVisible, bool bInstant)
{
    const f32 fTarget = bVisible ? 1.0f : 0.0f;
    if (bInstant)
    {
        const bool bChanged = m_fVisibility != fTarget;
        m_fVisibility = fTarget;
        m_fFadeDirection = 0.0f;
        if (bChanged)
            MarkDirty();
        // Refreshed now so that IsVisible is right before the next Update; the children's alpha
        // follows when they update.
        UpdateAlpha();
        return;
    }
    // A target already reached gives direction 0, which also cancels a fade that has not moved
    // yet. The exact comparison works because finished fades are set to exactly 0 or 1.
    const f32 fDirection = m_fVisibility == fTarget ? 0.0f : (bVisible ? 1.0f : -1.0f);
    if (fDirection != m_fFadeDirection)
    {
        m_fFadeDirection = fDirection;
        // The flag carries a still hidden item past the early exit in Update, so it is laid out
        // before it shows.
        MarkDirty();
    }
}

// While the interface is hidden (a cutscene's, or the developer's setting) no item shows or updates its content.
bool GLYNT_HUDItem::IsVisible() const
{
    return m_fAlpha > VISIBLE_ALPHA && !GLYNT_GameCamera::IsHUDHideSet();
}

void GLYNT_HUDItem::SetFocused(bool bFocused)
{
    // The flag is stored before the hooks run, so they see the new state, and a repeated call with
    // the same value triggers neither.
    const bool bWas = m_bFocused;
    m_bFocused = bFocused;
    if (!bWas && bFocused)
        OnFocusGained();
    else if (bWas && !bFocused)
        OnFocusLost();
}

void GLYNT_HUDItem::SetEnabled(bool bEnabled)
{
    m_bEnabled = bEnabled;
}

bool GLYNT_HUDItem::IsFocused() const
{
    return m_bFocused;
}

bool GLYNT_HUDItem::IsEnabled() const
{
    return m_bEnabled;
}

s32 GLYNT_HUDItem::GetLayer() const
{
    return m_iLayer;
}

void GLYNT_HUDItem::SetLayer(s32 iLayer)
{
    if (iLayer == m_iLayer)
        return;
    m_iLayer = iLayer;
    if (GLYNT_HUDItem* pxParent = m_pxParent)
    {
        // Children are sorted only when inserted, so a new layer means leaving and rejoining,
        // behind siblings of the same layer. pxParent is a copy because RemoveChild clears
        // m_pxParent.
        pxParent->RemoveChild(this);
        pxParent->AddChild(this);
    }
}

const char16_t* GLYNT_HUDItem::GetHelpText() const
{
    return nullptr;
}

bool GLYNT_HUDItem::CanFocus() const
{
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem::GetEdgePoint
//   The middle of the edge facing an axis direction; the corner for a diagonal one.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDPoint GLYNT_HUDItem::GetEdgePoint(GLYNT_HUDPoint xDirection) const
{
    GLYNT_HUDPoint xPoint = GLYNT_HUDRects::GetCentre(m_xAbsoluteRect);
    const f32 fAbsX = xDirection.fX < 0.0f ? -xDirection.fX : xDirection.fX;
    const f32 fAbsY = xDirection.fY < 0.0f ? -xDirection.fY : xDirection.fY;
    // Direction (1, 0) moves x by half the width and leaves y at the middle; (0.7, 0.7) moves both
    // and gives a corner.
    if (fAbsY <= EDGE_AXIS)
        xPoint.fX += m_xAbsoluteRect.fWidth * 0.5f * Sign(xDirection.fX);
    if (fAbsX <= EDGE_AXIS)
        xPoint.fY += m_xAbsoluteRect.fHeight * 0.5f * Sign(xDirection.fY);
    return xPoint;
}

bool GLYNT_HUDItem::Adjust(s32 iStep)
{
    bool bAdjusted = false;
    for (ChildNode* pxNode = m_xChildren.Front(); pxNode; pxNode = pxNode->Next())
    {
        if (pxNode->Data()->IsVisible())
            bAdjusted |= pxNode->Data()->Adjust(iStep);
    }
    return bAdjusted;
}

// Unlike Adjust, this includes hidden children, so values below items not showing are reset too.
bool GLYNT_HUDItem::Reset()
{
    bool bReset = false;
    for (ChildNode* pxNode = m_xChildren.Front(); pxNode; pxNode = pxNode->Next())
        bReset |= pxNode->Data()->Reset();
    return bReset;
}

bool GLYNT_HUDItem::EvaluateScript(const char16_t* pwcScript)
{
    char acScript[128];
    NarrowCopy(pwcScript, acScript, sizeof(acScript));
    TEVRA_ASSERT_FORMATTED(false, ("Cannot evaluate script \"%s\"", acScript));
    return false;
}

GLYNT_HUDItem_MenuPage* GLYNT_HUDItem::AsPage()
{
    return nullptr;
}

GLYNT_HUDItem* GLYNT_HUDItem::GetFocusTarget()
{
    return this;
}

bool GLYNT_HUDItem::AllowsValue(s32 /*iValue*/) const
{
    return true;
}

bool GLYNT_HUDItem::OnFocusGained()
{
    return true;
}

bool GLYNT_HUDItem::OnFocusLost()
{
    return true;
}

// A pointer to a virtual method still picks the parent's override, so the action climbs one level
// per call until some item answers for itself. A root that does not do so ends the climb with no
// operation, just the sound.
GLYNT_HUDInputResult GLYNT_HUDItem::ParentAnswer(GLYNT_HUDInputResult (GLYNT_HUDItem::*pfnAction)(), s32 iRootSound)
{
    if (m_pxParent)
        return (m_pxParent->*pfnAction)();
    GLYNT_HUDInputResult xResult;
    xResult.iSound = iRootSound;
    return xResult;
}

GLYNT_HUDInputResult GLYNT_HUDItem::OnAccept()
{
    return ParentAnswer(&GLYNT_HUDItem::OnAccept, GLYNT_HUDInputResult::SOUND_ACCEPT);
}

GLYNT_HUDInputResult GLYNT_HUDItem::OnAlternate()
{
    return ParentAnswer(&GLYNT_HUDItem::OnAlternate, GLYNT_HUDInputResult::SOUND_BACK);
}

GLYNT_HUDInputResult GLYNT_HUDItem::OnExtra()
{
    return ParentAnswer(&GLYNT_HUDItem::OnExtra, GLYNT_HUDInputResult::SOUND_ACCEPT);
}

GLYNT_HUDInputResult GLYNT_HUDItem::OnBack()
{
    return ParentAnswer(&GLYNT_HUDItem::OnBack, GLYNT_HUDInputResult::SOUND_BACK);
}

GLYNT_HUDInputResult GLYNT_HUDItem::OnTab()
{
    return ParentAnswer(&GLYNT_HUDItem::OnTab, GLYNT_HUDInputResult::SOUND_BACK);
}

GLYNT_HUDInputResult GLYNT_HUDItem::OnStart()
{
    return ParentAnswer(&GLYNT_HUDItem::OnStart, GLYNT_HUDInputResult::SOUND_ACCEPT);
}

GLYNT_HUDInputResult GLYNT_HUDItem::OnUp()
{
    return GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_MOVE_UP, nullptr, GLYNT_HUDInputResult::SOUND_NONE};
}

GLYNT_HUDInputResult GLYNT_HUDItem::OnDown()
{
    return GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_MOVE_DOWN, nullptr, GLYNT_HUDInputResult::SOUND_NONE};
}

GLYNT_HUDInputResult GLYNT_HUDItem::OnLeft()
{
    return GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_MOVE_LEFT, nullptr, GLYNT_HUDInputResult::SOUND_NONE};
}

GLYNT_HUDInputResult GLYNT_HUDItem::OnRight()
{
    return GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_MOVE_RIGHT, nullptr,
                                GLYNT_HUDInputResult::SOUND_NONE};
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem::Update
//   Hidden items that need no new layout stop after the fade: their content and children do not update.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem::Update()
{
    // Comes before the visibility test, or an item fading in from zero would not get past it once
    // its layout is done.
    UpdateAlpha();
    // Children below this point keep their last alpha; Draw also stops at the hidden item, so the
    // old value does not show.
    if (!IsVisible() && !m_bDirty)
        return false;
    m_fFlash -= FLASH_DECAY * Tevra_Timers::GetFrameTime();
    if (m_fFlash < 0.0f)
        m_fFlash = 0.0f;
    if (m_bDirty)
    {
        ComputeAbsoluteRect();
        OnRectChanged();
    }
    bool bUpdated = UpdateSelf();
    for (ChildNode* pxNode = m_xChildren.Front(); pxNode;)
    {
        // The child's update may re-sort it among its siblings (a page opening): take the next node first.
        ChildNode* pxNext = pxNode->Next();
        GLYNT_HUDItem* pxChild = pxNode->Data();
        TEVRA_ASSERT(pxChild->GetParent() == this, "Invalid child parent pointer.");
        bUpdated |= pxChild->Update();
        pxNode = pxNext;
    }
    return bUpdated;
}

void GLYNT_HUDItem::MarkDirty()
{
    m_bDirty = true;
    for (ChildNode* pxNode = m_xChildren.Front(); pxNode; pxNode = pxNode->Next())
        pxNode->Data()->MarkDirty();
}

void GLYNT_HUDItem::SetPosition(GLYNT_HUDPoint xPosition)
{
    // Changed on a copy, since MoveTo compares its target with m_xRect and would see no difference
    // after an edit in place.
    GLYNT_HUDRect xRect = m_xRect;
    GLYNT_HUDRects::SetPosition(xRect, xPosition);
    MoveTo(xRect, true);
}

void GLYNT_HUDItem::SetSize(GLYNT_HUDPoint xSize)
{
    GLYNT_HUDRect xRect = m_xRect;
    GLYNT_HUDRects::SetSize(xRect, xSize);
    MoveTo(xRect, true);
}

void GLYNT_HUDItem::SetAbsolutePosition(GLYNT_HUDPoint xPosition)
{
    GLYNT_HUDRect xRect = GetLocalRect();
    GLYNT_HUDRects::SetPosition(xRect, xPosition);
    SetAbsoluteRect(xRect);
}

// AddChild does not hand the player on, so items joining later need their own call.
void GLYNT_HUDItem::SetPlayer(s32 iPlayer)
{
    m_iPlayer = iPlayer;
    for (ChildNode* pxNode = m_xChildren.Front(); pxNode; pxNode = pxNode->Next())
        pxNode->Data()->SetPlayer(iPlayer);
}

GLYNT_ControllerEntity* GLYNT_HUDItem::GetLocalPlayer() const
{
    return GLYNT_GameContext::GetLocalPlayerForEntity(static_cast<Tevra_Guid>(m_iPlayer));
}

s32 GLYNT_HUDItem::GetLocalPlayerIndex() const
{
    if (m_iPlayer > 0 && GLYNT_GameContext::IsLocalPlayerEntity(static_cast<Tevra_Guid>(m_iPlayer)))
        return GLYNT_GameContext::GetLocalPlayerIndex(static_cast<Tevra_Guid>(m_iPlayer));
    if (m_iPlayer < FIRST_GUID_PLAYER)
    {
        // Player 3 gives 2; 0 gives -1, raised to 0; 9 gives 8, lowered to 3.
        const s32 iIndex = m_iPlayer - 1;
        return iIndex < 0 ? 0 : (iIndex > 3 ? 3 : iIndex);
    }
    TEVRA_FAIL("Can't find player");
    return 0;
}

GLYNT_HUDPlayerInputs* GLYNT_HUDItem::GetPlayerInputs() const
{
    return GLYNT_HUDPlayerInputs::Find(m_iPlayer);
}

void GLYNT_HUDItem::DrawOutline() const
{
    GLYNT_HUD_Settings::DrawRectOutline(m_xAbsoluteRect, GLYNT_HUD_Settings::PackColour(255u, 0u, 0u, 255u));
}

void GLYNT_HUDItem::DrawOwnOutline() const
{
    if (m_uOutlineColour >> 24)
        GLYNT_HUD_Settings::DrawRectOutline(m_xAbsoluteRect, m_uOutlineColour);
}

void GLYNT_HUDItem::UpdateAlpha()
{
    if (m_fFadeDirection > FADE_EPSILON || m_fFadeDirection < -FADE_EPSILON)
    {
        // At 1/60 s per frame the visibility moves by about 0.083, so a full fade takes about 12
        // frames.
        m_fVisibility += Tevra_Timers::GetFrameTime() * m_fFadeDirection * FADE_RATE;
        if (m_fVisibility < 0.0f)
        {
            m_fVisibility = 0.0f;
            m_fFadeDirection = 0.0f;
        }
        else if (m_fVisibility > 1.0f)
        {
            m_fVisibility = 1.0f;
            m_fFadeDirection = 0.0f;
        }
    }
    // Alpha multiplies down the tree: 0.5 under a parent at 0.5 gives 0.25. The parent's value is
    // its last stored one, hence parents update first.
    m_fAlpha = m_pxParent ? m_fVisibility * m_pxParent->GetAlpha() : m_fVisibility;
}

// Looks one level up only, so the parent's absolute rectangle must already be current. The dirty
// flag stays set; OnRectChanged clears it.
void GLYNT_HUDItem::ComputeAbsoluteRect()
{
    m_xAbsoluteRect = m_xRect;
    if (m_pxParent)
        GLYNT_HUDRects::Offset(m_xAbsoluteRect, GLYNT_HUDRects::GetPosition(m_pxParent->m_xAbsoluteRect));
}
