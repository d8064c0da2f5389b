/*
 * Keeps a scrolling table whose rows are held in a growing array and whose visible window is the
 * index range from m_iFirst to m_iLast. Input moves the selection, which scrolls the window just
 * far enough to contain it; both scroll directions end in ScrollToFirst, where the window is set
 * and the rows outside it are hidden. Each update refreshes if asked, feeds the scrollbar and then
 * lays everything out. Rows pass their index, focus and enabled state down to their cells, and
 * take their own size from them.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_List.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Decorations.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"

#include <algorithm>
#include <utility>

namespace R = GLYNT_HUDRects;

namespace
{
// How fast the first visible row settles at the top: a share of its offset per second.
constexpr f32 LIST_SETTLE_RATE = 0.03f;
} // namespace

// ---- Cell -----------------------------------------------------------------------------------------------------

void GLYNT_HUDItem_ListCell::SetRowIndex(s32 iRow)
{
    m_iRow = iRow;
    MarkDirty();
}

void GLYNT_HUDItem_ListCell::SetColumnIndex(s32 iColumn)
{
    m_iColumn = iColumn;
    MarkDirty();
}

f32 GLYNT_HUDItem_ListCell::GetPreferredHeight()
{
    // The base wants the height it already has. Since the row stretches its cells to the tallest,
    // a cell that can shrink again has to override this.
    return GetRect().fHeight;
}

// ---- Row ------------------------------------------------------------------------------------------------------

GLYNT_HUDItem_ListRow::~GLYNT_HUDItem_ListRow()
{
    m_xCells.Clear();
}

void GLYNT_HUDItem_ListRow::AddCell(GLYNT_HUDItem_ListCell* pxCell)
{
    // A cell built with this row as its parent is a child already; the separate cell list is what
    // fixes the left-to-right order.
    if (!IsChild(pxCell))
        AddChild(pxCell);
    m_xCells.PushBack(pxCell);
    MarkDirty();
}

void GLYNT_HUDItem_ListRow::SetRowIndex(s32 iRow)
{
    m_iRow = iRow;
    for (auto* pxNode = m_xCells.Front(); pxNode; pxNode = pxNode->Next())
        pxNode->Data()->SetRowIndex(iRow);
}

GLYNT_HUDItem_ListCell* GLYNT_HUDItem_ListRow::GetCell(s32 iColumn) const
{
    // Counts positions in the order of adding; the cell's own column number is not consulted.
    s32 i = 0;
    for (auto* pxNode = m_xCells.Front(); pxNode; pxNode = pxNode->Next(), ++i)
        if (i == iColumn)
            return pxNode->Data();
    return nullptr;
}

bool GLYNT_HUDItem_ListRow::UpdateSelf()
{
    for (auto* pxNode = m_xCells.Front(); pxNode; pxNode = pxNode->Next())
    {
        // Pushing the state down on each update also reaches cells that were added after the row
        // got its index or focus.
        GLYNT_HUDItem_ListCell* pxCell = pxNode->Data();
        // The cell's own setter marks it dirty: only pass the number on when it changed.
        if (pxCell->GetRowIndex() != m_iRow)
            pxCell->SetRowIndex(m_iRow);
        pxCell->SetFocused(IsFocused());
        pxCell->SetEnabled(IsEnabled());
    }
    return false;
}

bool GLYNT_HUDItem_ListRow::OnRectChanged()
{
    // The height has to be known before any cell is placed, hence two passes. Cells of 100 by 20
    // and 50 by 30 end up at x 0 and 100, both 30 high, in a row of 150 by 30. A row without cells
    // shrinks to nothing.
    f32 fHeight = 0.0f;
    for (auto* pxNode = m_xCells.Front(); pxNode; pxNode = pxNode->Next())
        fHeight = std::max(fHeight, pxNode->Data()->GetPreferredHeight());
    f32 fX = 0.0f;
    for (auto* pxNode = m_xCells.Front(); pxNode; pxNode = pxNode->Next())
    {
        GLYNT_HUDItem_ListCell* pxCell = pxNode->Data();
        const f32 fWidth = pxCell->GetRect().fWidth;
        pxCell->MoveTo(R::Make(fX, 0.0f, fWidth, fHeight), true);
        fX += fWidth;
    }
    SetSize({fX, fHeight});
    return GLYNT_HUDItem::OnRectChanged();
}

// ---- List -----------------------------------------------------------------------------------------------------

GLYNT_HUDItem_List::GLYNT_HUDItem_List(GLYNT_HUDItem* pxParent) : GLYNT_HUDItem(pxParent)
{
    m_pxBackground = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
    m_pxBackground->SetColour(0);
}

GLYNT_HUDItem_List::~GLYNT_HUDItem_List()
{
    // The rows are children: the base deletes them with the others.
    TEVRA_DELETE_ARRAY(m_ppxRows);
}

GLYNT_HUDItem_ListRow* GLYNT_HUDItem_List::GetRow(s32 iIndex) const
{
    return iIndex >= 0 && iIndex < m_iCount ? m_ppxRows[iIndex] : nullptr;
}

s32 GLYNT_HUDItem_List::IndexOf(const GLYNT_HUDItem_ListRow* pxRow) const
{
    for (s32 i = 0; i < m_iCount; ++i)
        if (m_ppxRows[i] == pxRow)
            return i;
    return -1;
}

void GLYNT_HUDItem_List::ClearWindow()
{
    // An empty list reports 0 for the first, last and selected row, so these indices alone do not
    // prove that a row exists; GetRow answers null then.
    m_iFirst = m_iLast = m_iSelected = 0;
}

bool GLYNT_HUDItem_List::CanFocus() const
{
    return IsVisible() && m_iCount > 0;
}

void GLYNT_HUDItem_List::SetVisible(bool bVisible, bool bInstant)
{
    // Compared before the base call, which changes the state being compared.
    if (bVisible != IsVisible())
        m_bRefreshNeeded = true;
    GLYNT_HUDItem::SetVisible(bVisible, bInstant);
}

void GLYNT_HUDItem_List::SetSelection(s32 iIndex)
{
    if (!m_iCount)
    {
        ClearWindow();
        return;
    }
    // Out-of-range indices land on the nearest row. SelectRow relies on this too: a row that is
    // not in the list gives -1 and so selects row 0.
    m_iSelected = std::clamp(iIndex, 0, m_iCount - 1);
    if (m_iSelected < m_iFirst)
        ScrollToFirst(m_iSelected);
    if (m_iLast < m_iSelected)
        ScrollToLast(m_iSelected);
    m_bRefreshNeeded = true;
}

void GLYNT_HUDItem_List::SelectRow(GLYNT_HUDItem_ListRow* pxRow)
{
    SetSelection(IndexOf(pxRow));
}

void GLYNT_HUDItem_List::ScrollToFirst(s32 iIndex)
{
    if (!m_iCount)
    {
        ClearWindow();
        return;
    }
    m_iFirst = std::clamp(iIndex, 0, m_iCount - 1);
    const f32 fRoom = GetRect().fHeight - 1.0f;
    // A row is visible when the rows above it leave room: the one that crosses the bottom edge counts.
    f32 fTaken = 0.0f;
    // Starting one before the first row leaves an empty window when the list is too low to show
    // anything. With a height of 101 and rows of 40, the room is 100: rows 0, 1 and 2 start at 0,
    // 40 and 80, so the last visible row is 2.
    m_iLast = m_iFirst - 1;
    for (s32 i = m_iFirst; i < m_iCount && fTaken < fRoom; ++i)
    {
        m_iLast = i;
        fTaken += m_ppxRows[i]->GetRect().fHeight;
    }
    // The order of these two tests matters: with an empty window the first puts the selection
    // before the window, and the second brings it back to the first row.
    if (m_iSelected > m_iLast)
        m_iSelected = m_iLast;
    if (m_iSelected < m_iFirst)
        m_iSelected = m_iFirst;
    for (s32 i = 0; i < m_iCount; ++i)
        m_ppxRows[i]->SetVisible(i >= m_iFirst && i <= m_iLast, true);
    m_bRefreshNeeded = true;
}

void GLYNT_HUDItem_List::ScrollToLast(s32 iIndex)
{
    if (!m_iCount)
    {
        ClearWindow();
        return;
    }
    const f32 fRoom = GetRect().fHeight - 1.0f;
    f32 fSum = 0.0f;
    s32 iFirst = 0;
    // Walks up from the wanted row until the sum exceeds the room, and starts the window at the
    // row that did it. With room 100 and rows of 40, row 5 gives 40, 80, 120, so the window starts
    // at row 3 and ScrollToFirst finds rows 3 to 5. When the sum never exceeds the room, the
    // window starts at row 0.
    for (s32 i = std::clamp(iIndex, 0, m_iCount - 1); i >= 0; --i)
    {
        fSum += m_ppxRows[i]->GetRect().fHeight;
        if (fSum > fRoom)
        {
            iFirst = i;
            break;
        }
    }
    ScrollToFirst(iFirst);
}

bool GLYNT_HUDItem_List::MoveSelectionUp(s32 iSteps)
{
    if (!m_iCount)
    {
        ClearWindow();
        return false;
    }
    // Only at the very top does the move fail, and OnUp then hands the input to the base;
    // MoveSelectionDown does the same at the end.
    if (m_iFirst == 0 && m_iSelected == 0)
    {
        m_bRefreshNeeded = true;
        return false;
    }
    // The target is worked out first because scrolling may itself move m_iSelected. From row 3 at
    // the top of the window, one step gives 2: the window then starts at 2, and SetSelection
    // selects it. A negative target is clamped in both calls.
    const s32 iSelected = m_iSelected - iSteps;
    if (iSelected < m_iFirst)
        ScrollToFirst(iSelected);
    SetSelection(iSelected);
    m_bRefreshNeeded = true;
    return true;
}

bool GLYNT_HUDItem_List::MoveSelectionDown(s32 iSteps)
{
    if (!m_iCount)
        return false;
    if (m_iLast == m_iCount - 1 && m_iSelected == m_iLast)
    {
        m_bRefreshNeeded = true;
        return false;
    }
    const s32 iSelected = m_iSelected + iSteps;
    if (iSelected > m_iLast)
        ScrollToLast(iSelected);
    SetSelection(iSelected);
    m_bRefreshNeeded = true;
    return true;
}

GLYNT_HUDInputResult GLYNT_HUDItem_List::OnUp()
{
    if (MoveSelectionUp(1))
        return {};
    return GLYNT_HUDItem::OnUp();
}

GLYNT_HUDInputResult GLYNT_HUDItem_List::OnDown()
{
    if (MoveSelectionDown(1))
        return {};
    return GLYNT_HUDItem::OnDown();
}

s32 GLYNT_HUDItem_List::CompareRows(GLYNT_HUDItem_ListRow*, GLYNT_HUDItem_ListRow*)
{
    return 0;
}

GLYNT_HUDItem_ListRow* GLYNT_HUDItem_List::CreateRow()
{
    return TEVRA_NEW GLYNT_HUDItem_ListRow(this);
}

GLYNT_HUDItem_ListRow* GLYNT_HUDItem_List::AddRow()
{
    GLYNT_HUDItem_ListRow* pxRow = CreateRow();
    if (!pxRow)
        return nullptr;
    MarkDirty();
    if (m_iCount == m_iCapacity)
    {
        // Grows by half plus 4, so an empty list can grow as well: 0, 4, 10, 19. Only the pointers
        // move; the rows stay where they are.
        const s32 iCapacity = m_iCapacity + m_iCapacity / 2 + 4;
        GLYNT_HUDItem_ListRow** ppxRows = TEVRA_NEW_ARRAY(GLYNT_HUDItem_ListRow*, static_cast<u32>(iCapacity));
        std::copy(m_ppxRows, m_ppxRows + m_iCount, ppxRows);
        TEVRA_DELETE_ARRAY(m_ppxRows);
        m_ppxRows = ppxRows;
        m_iCapacity = iCapacity;
    }
    m_ppxRows[m_iCount++] = pxRow;
    return pxRow;
}

void GLYNT_HUDItem_List::RemoveRow(GLYNT_HUDItem_ListRow* pxRow)
{
    const s32 iIndex = IndexOf(pxRow);
    if (iIndex < 0)
        return;
    // Closes the gap before the row is deleted, so the array no longer holds it: a, b, c, d
    // without b becomes a, c, d.
    std::copy(m_ppxRows + iIndex + 1, m_ppxRows + m_iCount, m_ppxRows + iIndex);
    --m_iCount;
    MarkDirty();
    TEVRA_DELETE(pxRow);
}

void GLYNT_HUDItem_List::Sort()
{
    // Swaps only on a result above 0, yet equal rows can still change places when another is
    // swapped past them: 2a, 2b, 1 becomes 1, 2b, 2a. A comparison that needs a fixed order has to
    // break ties. The selection is an index and does not follow its row.
    for (s32 p = 0; p < m_iCount; ++p)
        for (s32 r = p + 1; r < m_iCount; ++r)
            if (CompareRows(m_ppxRows[p], m_ppxRows[r]) > 0)
                std::swap(m_ppxRows[p], m_ppxRows[r]);
    for (s32 i = 0; i < m_iCount; ++i)
        m_ppxRows[i]->SetRowIndex(i);
    m_bRefreshNeeded = false;
}

void GLYNT_HUDItem_List::Refresh()
{
    // Sort and the refresh flag are private, so an override has to call this to get its rows
    // ordered and numbered and the request cleared.
    Sort();
}

void GLYNT_HUDItem_List::SetHeader(GLYNT_HUDItem_ListRow* pxRow)
{
    // Setting the same row again must not delete it. Null removes the header.
    if (m_pxHeader && m_pxHeader != pxRow)
        TEVRA_DELETE(m_pxHeader);
    m_pxHeader = pxRow;
    if (pxRow)
    {
        if (!IsChild(pxRow))
            AddChild(pxRow);
        pxRow->SetRowIndex(GLYNT_HUDItem_ListRow::HEADER_ROW);
    }
}

void GLYNT_HUDItem_List::SetFooter(GLYNT_HUDItem_ListRow* pxRow)
{
    if (m_pxFooter && m_pxFooter != pxRow)
        TEVRA_DELETE(m_pxFooter);
    m_pxFooter = pxRow;
    if (pxRow)
    {
        if (!IsChild(pxRow))
            AddChild(pxRow);
        pxRow->SetRowIndex(GLYNT_HUDItem_ListRow::FOOTER_ROW);
    }
}

void GLYNT_HUDItem_List::SetScrollbar(GLYNT_HUDItem_Scrollbar* pxScrollbar)
{
    if (m_pxScrollbar && m_pxScrollbar != pxScrollbar)
        TEVRA_DELETE(m_pxScrollbar);
    m_pxScrollbar = pxScrollbar;
    if (pxScrollbar && !IsChild(pxScrollbar))
        AddChild(pxScrollbar);
}

void GLYNT_HUDItem_List::UpdateScrollbar()
{
    if (!m_pxScrollbar)
        return;
    if (!m_iCount || !m_ppxRows[0] || (m_iFirst == 0 && m_iCount == m_iLast + 1))
    {
        m_pxScrollbar->SetVisible(false, true);
        return;
    }
    m_pxScrollbar->SetVisible(true, true);
    f32 fWhole = 0.0f;
    for (s32 i = 0; i < m_iCount; ++i)
        fWhole += m_ppxRows[i]->GetRect().fHeight;
    // The extents share the rows' coordinates, where rows above the window have negative tops. Six
    // rows of 40 with row 3 at 0 put the whole at -120 with height 240. The positions come from
    // the previous layout, since LayOut runs after this.
    const GLYNT_HUDRect& rxFirst = m_ppxRows[m_iFirst]->GetRect();
    m_pxScrollbar->SetWindowExtent(R::Make(0.0f, rxFirst.fY, 1.0f, GetRect().fHeight));
    m_pxScrollbar->SetWholeExtent(R::Make(0.0f, m_ppxRows[0]->GetRect().fY, 1.0f, fWhole));
    if (const GLYNT_HUDItem_ListRow* pxSelected = GetSelectedRow())
    {
        const GLYNT_HUDRect& rxSelected = pxSelected->GetRect();
        m_pxScrollbar->SetSelectionExtent(R::Make(0.0f, rxSelected.fY, 1.0f, rxSelected.fHeight));
    }
}

void GLYNT_HUDItem_List::LayOut()
{
    // Measures the window again with the current row heights. The second call pulls it back up
    // when the end of the list would leave space below: with room 100 and six rows of 40, a window
    // starting at row 5 moves to row 3.
    ScrollToFirst(m_iFirst);
    ScrollToLast(m_iLast);
    for (s32 i = 0; i < m_iCount; ++i)
        m_ppxRows[i]->SetFocused(i == m_iSelected && IsFocused());
    const f32 fHeight = GetRect().fHeight;
    if (m_pxHeader)
    {
        const GLYNT_HUDRect& rxRect = m_pxHeader->GetRect();
        m_pxHeader->MoveTo(R::Make(0.0f, -rxRect.fHeight, rxRect.fWidth, rxRect.fHeight), true);
    }
    if (m_pxFooter)
    {
        const GLYNT_HUDRect& rxRect = m_pxFooter->GetRect();
        m_pxFooter->MoveTo(R::Make(0.0f, fHeight, rxRect.fWidth, rxRect.fHeight), true);
    }
    if (m_iCount)
    {
        const f32 fTop = -m_ppxRows[m_iFirst]->GetRect().fY * Tevra_Timers::GetFrameTime() * LIST_SETTLE_RATE;
        f32 fY = fTop;
        // Hidden rows are placed as well, upward from the first visible one, because the scrollbar
        // reads the position of row 0.
        for (s32 i = m_iFirst - 1; i >= 0; --i)
        {
            const GLYNT_HUDRect& rxRect = m_ppxRows[i]->GetRect();
            fY -= rxRect.fHeight;
            m_ppxRows[i]->MoveTo(R::Make(0.0f, fY, rxRect.fWidth, rxRect.fHeight), true);
        }
        fY = fTop;
        for (s32 i = m_iFirst; i < m_iCount; ++i)
        {
            const GLYNT_HUDRect& rxRect = m_ppxRows[i]->GetRect();
            m_ppxRows[i]->MoveTo(R::Make(0.0f, fY, rxRect.fWidth, rxRect.fHeight), true);
            fY += rxRect.fHeight;
        }
    }
    m_pxBackground->MoveTo(GetLocalRect(), true);
    // The constructor's colour 0 has an empty top byte, so the background stays hidden until a
    // colour with a non-zero one is set.
    m_pxBackground->SetVisible((m_pxBackground->GetColour() >> 24) != 0, true);
}

bool GLYNT_HUDItem_List::UpdateSelf()
{
    // Scrolling inside LayOut sets the flag again, so a list with rows refreshes on each update;
    // an overridden Refresh should be written with that cost in mind.
    if (m_bRefreshNeeded)
        Refresh();
    UpdateScrollbar();
    LayOut();
    return false;
}
