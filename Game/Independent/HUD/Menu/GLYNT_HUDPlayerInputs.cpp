/*
 * Carries one player's menu keys to the item he has focused and acts on the answer. Update runs
 * the chain: it takes the player's top page from the desktop as input root, repairs or finds the
 * focus, steps the key records until one fires, hands that action to the focused item through
 * Dispatch, and lets Apply play the sound and move the focus. The root is then read again, since
 * the action may have changed the page. The routers stand in a shared list by player ID, which
 * ForgetItem walks to clear their pointers to an item.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"

#include <cmath>

namespace
{
constexpr u32 TABLE_LOG2_BUCKETS = 2;
constexpr f32 NEAR_DISTANCE = 10.0f;
// Compared with a dot product whose second vector is not normalised, so this is a distance ahead
// in layout units and not a cosine.
constexpr f32 AHEAD_DOT = 0.03f;
constexpr f32 NO_DIRECTION = 0.0001f;

// The routers by player ID. It exists while any router does, so that nothing of it outlives the game.
Tevra_HashedList<GLYNT_HUDPlayerInputs>* s_pxRouters = nullptr;
// Counts the living routers, including one that was kept out of the list because its ID was taken.
// The list is deleted with the last of them.
u32 s_uRouterCount = 0;

// Unit vectors with y growing downwards. Down is the default case; Apply has already dealt with
// the operations for nothing and for focus when it calls this.
GLYNT_HUDPoint DirectionOf(s32 iOperation)
{
    switch (iOperation)
    {
    case GLYNT_HUDInputResult::OPERATION_MOVE_LEFT: return GLYNT_HUDPoint{-1.0f, 0.0f};
    case GLYNT_HUDInputResult::OPERATION_MOVE_RIGHT: return GLYNT_HUDPoint{1.0f, 0.0f};
    case GLYNT_HUDInputResult::OPERATION_MOVE_UP: return GLYNT_HUDPoint{0.0f, -1.0f};
    default: return GLYNT_HUDPoint{0.0f, 1.0f};
    }
}
} // namespace

GLYNT_HUDPlayerInputs::GLYNT_HUDPlayerInputs(s32 iPlayerIndex, s32 iPlayerID, const s32 aiKeys[NUM_ACTIONS])
    : m_iPlayerIndex(iPlayerIndex), m_iPlayerID(iPlayerID)
{
    // The keys must come in action order. That order is also the priority: Update carries out the
    // first action that fires, and of several actions with one key the first owns it.
    for (s32 i = 0; i < NUM_ACTIONS; ++i)
        m_axActions[i].iKey = aiKeys[i];
    if (!s_pxRouters)
        s_pxRouters = TEVRA_NEW Tevra_HashedList<GLYNT_HUDPlayerInputs>(TABLE_LOG2_BUCKETS);
    ++s_uRouterCount;
    // The count above rises even if the ID is taken, because the destructor lowers it for such a
    // router too. The second router is reported and stays out of the list, so Find goes on
    // returning the first.
    if (TEVRA_VERIFY(!s_pxRouters->FindObject(GetGuid()), "object already exists in list"))
        s_pxRouters->Add(this);
}

GLYNT_HUDPlayerInputs::~GLYNT_HUDPlayerInputs()
{
    // The pointer is only cleared; the item is not told that it lost the focus.
    m_pxFocused = nullptr;
    if (!s_pxRouters)
        return;
    // The comparison with this matters for a router refused as a duplicate: it must not remove the
    // one that holds the ID.
    if (s_pxRouters->FindObject(GetGuid()) == this)
        s_pxRouters->Remove(this);
    if (--s_uRouterCount == 0)
        TEVRA_DELETE(s_pxRouters);
}

GLYNT_HUDPlayerInputs* GLYNT_HUDPlayerInputs::Find(s32 iPlayerID)
{
    if (!s_pxRouters || iPlayerID == NO_ROUTER_PLAYER)
        return nullptr;
    // The player ID serves as the GUID of the list, so it has to agree with what GetGuid returns
    // for the router.
    return s_pxRouters->FindObject(static_cast<u32>(iPlayerID));
}

// Works on addresses alone and calls nothing on the item. The previous root is cleared too, so
// that a new page which happens to get the same address still counts as a change in TakeRoot.
void GLYNT_HUDPlayerInputs::ForgetItem(const GLYNT_HUDItem* pxItem)
{
    if (!s_pxRouters)
        return;
    for (Tevra_HashedList<GLYNT_HUDPlayerInputs>::Iterator xIt(s_pxRouters); !xIt.Done(); xIt.Next())
    {
        GLYNT_HUDPlayerInputs* pxRouter = xIt.GetCurrent();
        if (pxRouter->m_pxFocused == pxItem)
            pxRouter->m_pxFocused = nullptr;
        if (pxRouter->m_pxInputRoot == pxItem)
            pxRouter->m_pxInputRoot = nullptr;
        if (pxRouter->m_pxPreviousRoot == pxItem)
            pxRouter->m_pxPreviousRoot = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDPlayerInputs::StepAction
//   A pressed key fires at once, again after a third of a second, then every 2/15 s while it is held.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDPlayerInputs::StepAction(ActionRecord& rxRecord, bool bDown, f32 fFrameTime)
{
    // Releasing the key resets the record, so the next press fires at once: the timer starts from
    // 0 and the frame time takes it to 0 or below.
    if (!bDown)
    {
        rxRecord.iRepeatCount = 0;
        rxRecord.bFired = false;
        rxRecord.fRepeatTimer = 0.0f;
        return false;
    }
    rxRecord.fRepeatTimer -= fFrameTime;
    rxRecord.bFired = rxRecord.fRepeatTimer <= 0.0f;
    if (rxRecord.bFired)
    {
        // The timer is set anew and the overshoot is lost. With frames of 0.1 s and a first wait
        // of 1/3 s, the repeat comes in the fourth frame after the press, at 0.4 s. A long frame
        // still fires once.
        rxRecord.fRepeatTimer = rxRecord.iRepeatCount == 0 ? FIRST_REPEAT_SECONDS : REPEAT_SECONDS;
        ++rxRecord.iRepeatCount;
    }
    return rxRecord.bFired;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDPlayerInputs::GetEventFeedCorners
//   Low, the feed runs from y 640 down to 758, just above the bottom of the screen; high, it lies below the top
//   edge's readouts. Both 744 wide from x 24.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDPlayerInputs::GetEventFeedCorners(s32 iPlacement, f32 afCorners[4])
{
    static constexpr f32 LEFT = 24.0f;
    static constexpr f32 RIGHT = LEFT + 744.0f;
    const bool bHigh = iPlacement > 0;
    // The corners are left, top, right and bottom as fractions of 1024 by 768. Low gives about
    // 0.023, 0.833, 0.75 and 0.987; high has its top at 84 / 768 = 0.109 and its bottom at 286 /
    // 768 = 0.372.
    afCorners[0] = LEFT / 1024.0f;
    afCorners[1] = (bHigh ? 84.0f : 640.0f) / 768.0f;
    afCorners[2] = RIGHT / 1024.0f;
    afCorners[3] = (bHigh ? 84.0f + 202.0f : 758.0f) / 768.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDPlayerInputs::Update
//   The event feed goes where the top page wants it (on an external network, where the feed shows other
//   machines' events); then root, focus upkeep, then the first menu key that fires is carried out. A change of the
//   top page (before or because of the action) drops the focus and holds the keys for LOCK_SECONDS outside
//   campaign games.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDPlayerInputs::Update()
{
    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    if (GLYNT_NetworkRole::IsExternalNetworkActive())
    {
        f32 afCorners[4];
        // This still uses the root from the previous call, as TakeRoot comes further down. Without
        // a root the placement is 1, the high position.
        GetEventFeedCorners(m_pxInputRoot ? m_pxInputRoot->GetMessageBoxPlacement() : 1, afCorners);
        GLYNT_GameContext::PlaceEventFeed(afCorners);
    }
    GLYNT_HUDItem_GameDesktop* pxDesktop =
        GLYNT_HUDItem_GameDesktop::Exists() ? GLYNT_HUDItem_GameDesktop::Get() : nullptr;

    GLYNT_HUDItem_MenuPage* pxRoot = pxDesktop ? pxDesktop->GetPlayerInputRoot(m_iPlayerIndex) : nullptr;
    // A root change has just set the lock to its full length, so the lock runs down only in calls
    // where the root stayed the same.
    if (!TakeRoot(pxRoot))
    {
        m_fLockTimer -= fFrameTime;
        if (m_fLockTimer < 0.0f)
            m_fLockTimer = 0.0f;
    }

    if (m_pxFocused)
    {
        GLYNT_HUDItem* pxParent = m_pxFocused->GetParent();
        // An item can be disabled or hidden while it holds the focus. Dropping it here lets the
        // search below find another one in the same call.
        if (!m_pxFocused->CanFocus() || !m_pxFocused->IsVisible())
        {
            DropFocus();
        }
        else if (pxParent && !pxParent->IsVisible())
        {
            TEVRA_FAIL("wow. That guy should be invisible.");
            DropFocus();
        }
    }

    if (!m_pxFocused)
    {
        // A page's own target goes first, and the desktop's default is asked only when there is no
        // page. If the page names no target, the page itself becomes the candidate.
        GLYNT_HUDItem* pxCandidate = m_pxInputRoot ? m_pxInputRoot->GetFocusTarget()
                                     : pxDesktop   ? pxDesktop->GetPlayerDefaultFocus(m_iPlayerIndex)
                                                   : nullptr;
        if (!pxCandidate)
            pxCandidate = m_pxInputRoot;
        // A candidate that cannot take the focus leaves it empty, and the search runs again in the
        // next call.
        if (!pxCandidate || pxCandidate->CanFocus())
            SetFocus(pxCandidate);
    }

    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    // Campaign games ignore the lock. While it holds elsewhere, the records are not stepped, so
    // their repeat timers stand still.
    if (m_fLockTimer <= 0.0f || bCampaign)
    {
        // Lets the page receive the keys even if it cannot take the focus. The pointer is set
        // directly because SetFocus would refuse such a page, and the page is not marked as
        // focused.
        if (!bCampaign && !m_pxFocused)
            m_pxFocused = m_pxInputRoot;
        for (s32 i = 0; i < NUM_ACTIONS; ++i)
        {
            ActionRecord& rxRecord = m_axActions[i];
            // An action whose key belongs to an earlier one counts as released, which also keeps
            // its record reset.
            const bool bDown = !IsKeyTakenBefore(i) &&
                               GLYNT_Input::IsActionDown(static_cast<u32>(rxRecord.iKey), MENU_INPUT_BITS);
            // The first action that fires with a focus ends the loop, so the records after it are
            // not stepped in this frame. Without a focus the firing is used up with no effect.
            if (StepAction(rxRecord, bDown, fFrameTime) && m_pxFocused)
            {
                m_iLastAction = i;
                ++m_uActionCount;
                Apply(Dispatch(i));
                break;
            }
        }
    }

    // The desktop is fetched afresh because the action may have removed it or opened another page.
    // Taking the new root now starts the lock before the next frame's keys are read.
    pxDesktop = GLYNT_HUDItem_GameDesktop::Exists() ? GLYNT_HUDItem_GameDesktop::Get() : nullptr;
    TakeRoot(pxDesktop ? pxDesktop->GetPlayerInputRoot(m_iPlayerIndex) : nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDPlayerInputs::IsKeyTakenBefore
//   Several keyboard actions share Enter: the first of them owns the key, so that holding it repeats that action
//   and never runs the others in the frames after.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDPlayerInputs::IsKeyTakenBefore(s32 iAction) const
{
    // With the keys Enter, Escape, Enter, action 2 is refused because action 0 has the same key,
    // while 0 and 1 pass.
    for (s32 i = 0; i < iAction; ++i)
    {
        if (m_axActions[i].iKey == m_axActions[iAction].iKey)
            return true;
    }
    return false;
}

bool GLYNT_HUDPlayerInputs::TakeRoot(GLYNT_HUDItem_MenuPage* pxRoot)
{
    m_pxInputRoot = pxRoot;
    if (pxRoot == m_pxPreviousRoot)
        return false;
    // Outside the campaign, a key still held from the old page cannot act on the new one until
    // this has run out.
    m_fLockTimer = LOCK_SECONDS;
    DropFocus();
    m_pxPreviousRoot = pxRoot;
    return true;
}

void GLYNT_HUDPlayerInputs::DropFocus()
{
    if (m_pxFocused)
        m_pxFocused->SetFocused(false);
    m_pxFocused = nullptr;
}

void GLYNT_HUDPlayerInputs::SetFocus(GLYNT_HUDItem* pxItem)
{
    // An item that cannot take the focus leaves the present one in place, while null passes the
    // test and clears it.
    if (pxItem == m_pxFocused || (pxItem && !pxItem->CanFocus()))
        return;
    if (m_pxFocused)
        m_pxFocused->SetFocused(false);
    m_pxFocused = pxItem;
    if (m_pxFocused)
        m_pxFocused->SetFocused(true);
}

GLYNT_HUDInputResult GLYNT_HUDPlayerInputs::Dispatch(s32 iAction)
{
    if (!TEVRA_VERIFY(iAction >= 0 && iAction < NUM_ACTIONS, "Unhandled action.") || !m_pxFocused)
        return GLYNT_HUDInputResult{};
    switch (iAction)
    {
    case ACTION_ACCEPT: return m_pxFocused->OnAccept();
    case ACTION_BACK: return m_pxFocused->OnBack();
    case ACTION_EXTRA: return m_pxFocused->OnExtra();
    case ACTION_ALTERNATE: return m_pxFocused->OnAlternate();
    case ACTION_TAB: return m_pxFocused->OnTab();
    case ACTION_START: return m_pxFocused->OnStart();
    case ACTION_UP: return m_pxFocused->OnUp();
    case ACTION_DOWN: return m_pxFocused->OnDown();
    case ACTION_LEFT: return m_pxFocused->OnLeft();
    default: return m_pxFocused->OnRight();
    }
}

void GLYNT_HUDPlayerInputs::Apply(const GLYNT_HUDInputResult& rxResult)
{
    // The check relies on these two being the lowest and highest operations. A result outside them
    // is dropped whole, sound included.
    if (!TEVRA_VERIFY(rxResult.iOperation >= GLYNT_HUDInputResult::OPERATION_NONE &&
                          rxResult.iOperation <= GLYNT_HUDInputResult::OPERATION_MOVE_DOWN,
                      "Unhandled operation."))
        return;
    // The sounds are bits, so one result can ask for both. They are played before the operation
    // and also when there is none.
    if (rxResult.iSound & GLYNT_HUDInputResult::SOUND_ACCEPT)
        GLYNT_HUD_Sounds::PlayOneShot(static_cast<s32>(SOUND_ACCEPT), SOUND_VOLUME);
    if (rxResult.iSound & GLYNT_HUDInputResult::SOUND_BACK)
        GLYNT_HUD_Sounds::PlayOneShot(static_cast<s32>(SOUND_BACK), SOUND_VOLUME);
    if (rxResult.iOperation == GLYNT_HUDInputResult::OPERATION_NONE)
        return;
    if (rxResult.iOperation == GLYNT_HUDInputResult::OPERATION_FOCUS)
    {
        // A focus operation without an item returns the focus to the page.
        SetFocus(rxResult.pxItem ? rxResult.pxItem : m_pxInputRoot);
        return;
    }
    // Null means that no sibling lies that way, and the focus stays where it is.
    if (GLYNT_HUDItem* pxNearest = FindNearest(DirectionOf(rxResult.iOperation)))
        SetFocus(pxNearest);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDPlayerInputs::FindNearest
//   Among the focused item's siblings only: the closest one whose facing edge lies ahead in the direction, or
//   within 10 units whatever the direction. The first of equal distances wins.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDItem* GLYNT_HUDPlayerInputs::FindNearest(GLYNT_HUDPoint xDirection) const
{
    if (!m_pxFocused)
        return nullptr;
    // Giving back the focused item, here and for one without a parent, means no move: SetFocus
    // ignores the item that already has the focus.
    if (std::sqrt(xDirection.fX * xDirection.fX + xDirection.fY * xDirection.fY) < NO_DIRECTION)
        return m_pxFocused;
    const GLYNT_HUDItem* pxParent = m_pxFocused->GetParent();
    if (!pxParent)
        return m_pxFocused;
    // Distances run between facing edges: for a move right, from this item's right edge to the
    // left edge of the candidate.
    const GLYNT_HUDPoint xFrom = m_pxFocused->GetEdgePoint(xDirection);
    const GLYNT_HUDPoint xBack{-xDirection.fX, -xDirection.fY};
    GLYNT_HUDItem* pxBest = nullptr;
    f32 fBest = 0.0f;
    for (GLYNT_HUDItem::ChildNode* pxNode = pxParent->GetNextChild(nullptr); pxNode;
         pxNode = pxParent->GetNextChild(pxNode))
    {
        GLYNT_HUDItem* pxCandidate = pxNode->Data();
        if (pxCandidate == m_pxFocused || !pxCandidate->CanFocus())
            continue;
        const GLYNT_HUDPoint xTo = pxCandidate->GetEdgePoint(xBack);
        const GLYNT_HUDPoint xV{xTo.fX - xFrom.fX, xTo.fY - xFrom.fY};
        const f32 fDistance = std::sqrt(xV.fX * xV.fX + xV.fY * xV.fY);
        // Moving right from an edge at 100, 50: a candidate edge at 140, 60 gives the vector 40,
        // 10, a distance of about 41.2 and a dot product of 40, so it stays in. One at 100, 90 is
        // 40 away with a dot product of 0 and is skipped.
        if (fDistance > NEAR_DISTANCE && xDirection.fX * xV.fX + xDirection.fY * xV.fY < AHEAD_DOT)
            continue;
        if (!pxBest || fDistance < fBest)
        {
            pxBest = pxCandidate;
            fBest = fDistance;
        }
    }
    return pxBest;
}
