// Lists of rows and cells: the visible window, moving the selection, sorting, removing, the scrollbar the list
// feeds, and the rows sized to their cells and text cells.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Decorations.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextCell.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"

#include "MenuWidgetFixture.h"

#include <string>
#include <vector>

namespace
{
using MenuList = MenuWidgetFixture;

// A cell that prefers the height it is given.
class FixedCell : public GLYNT_HUDItem_ListCell
{
public:
    // Takes its size at once. A row reads the width from the cell's rectangle and asks for the
    // height through GetPreferredHeight, so both are known before the first frame.
    FixedCell(GLYNT_HUDItem* pxParent, f32 fWidth, f32 fHeight) : GLYNT_HUDItem_ListCell(pxParent), m_fHeight(fHeight)
    {
        MoveTo({0.0f, 0.0f, fWidth, fHeight}, true);
    }
    f32 GetPreferredHeight() override { return m_fHeight; }
    f32 m_fHeight;
};

// Rows ordered by a key each carries.
class KeyedRow : public GLYNT_HUDItem_ListRow
{
public:
    explicit KeyedRow(GLYNT_HUDItem* pxParent) : GLYNT_HUDItem_ListRow(pxParent) {}
    s32 m_iKey = 0;
};

class KeyedList : public GLYNT_HUDItem_List
{
public:
    using GLYNT_HUDItem_List::GLYNT_HUDItem_List;
    // AddRow gets its rows from here, which is what makes the casts from list row to KeyedRow
    // valid in this file. An override returning another type would break them.
    GLYNT_HUDItem_ListRow* CreateRow() override { return TEVRA_NEW KeyedRow(this); }
    // Negative puts the first row ahead, so keys ascend. While sorting is off every pair counts as
    // equal and the rows keep their places. The plain difference is enough for the small keys used
    // here.
    s32 CompareRows(GLYNT_HUDItem_ListRow* pxA, GLYNT_HUDItem_ListRow* pxB) override
    {
        return m_bSorted ? static_cast<KeyedRow*>(pxA)->m_iKey - static_cast<KeyedRow*>(pxB)->m_iKey : 0;
    }
    bool m_bSorted = false;
};

// A list 30 high of rows each 10 high, keyed in the order given.
KeyedList* MakeList(GLYNT_HUDItem* pxRoot, const std::vector<s32>& rxKeys, f32 fHeight = 30.0f)
{
    KeyedList* pxList = TEVRA_NEW KeyedList(pxRoot);
    pxList->MoveTo({100.0f, 100.0f, 200.0f, fHeight}, true);
    for (s32 iKey : rxKeys)
    {
        KeyedRow* pxRow = static_cast<KeyedRow*>(pxList->AddRow());
        pxRow->m_iKey = iKey;
        // The only cell of the row, so its height of 10 becomes the row's and a list 30 high shows
        // 30 / 10 = 3 rows.
        pxRow->AddCell(TEVRA_NEW FixedCell(pxRow, 200.0f, 10.0f));
    }
    return pxList;
}

// Reads the rows by index, so the result is the list's current order and not the order of adding.
std::vector<s32> Keys(const KeyedList& rxList)
{
    std::vector<s32> xKeys;
    for (s32 i = 0; i < rxList.GetRowCount(); ++i)
        xKeys.push_back(static_cast<KeyedRow*>(rxList.GetRow(i))->m_iKey);
    return xKeys;
}
} // namespace

TEST_F(MenuList, RowsOfTenInAListThirtyHighShowThreeAtATime)
{
    KeyedList* pxList = MakeList(m_pxRoot.get(), {0, 1, 2, 3, 4, 5, 6});
    Frame();
    // Comes after a frame, so that the rows have taken their heights from their cells before the
    // window is counted.
    pxList->ScrollToFirst(0);
    EXPECT_EQ(pxList->GetFirstVisible(), 0);
    EXPECT_EQ(pxList->GetLastVisible(), 2);
    for (s32 i = 0; i < pxList->GetRowCount(); ++i)
        EXPECT_EQ(pxList->GetRow(i)->IsVisible(), i <= 2) << i;

    struct Step
    {
        bool bDown;
        bool bMoved;
        s32 iSelected, iFirst, iLast;
    };
    // Down through the list and back: the window follows the selection; at either end nothing moves.
    const Step axSteps[] = {{true, true, 1, 0, 2},   {true, true, 2, 0, 2},   {true, true, 3, 1, 3},
                            {true, true, 4, 2, 4},   {true, true, 5, 3, 5},   {true, true, 6, 4, 6},
                            {true, false, 6, 4, 6},  {false, true, 5, 4, 6},  {false, true, 4, 4, 6},
                            {false, true, 3, 3, 5}};
    // Each step starts from the state the last one left. Selecting 3 pushes the window from 0..2
    // to 1..3. On the way back 5 and 4 still lie in 4..6, so the window first moves when 3 is
    // selected.
    for (const Step& rxStep : axSteps)
    {
        EXPECT_EQ(rxStep.bDown ? pxList->MoveSelectionDown(1) : pxList->MoveSelectionUp(1), rxStep.bMoved);
        EXPECT_EQ(pxList->GetSelection(), rxStep.iSelected);
        EXPECT_EQ(pxList->GetFirstVisible(), rxStep.iFirst) << "selected " << rxStep.iSelected;
        EXPECT_EQ(pxList->GetLastVisible(), rxStep.iLast) << "selected " << rxStep.iSelected;
    }
    // Setting the selection directly also brings the window back, from 3..5 to a first row of 0.
    pxList->SetSelection(0);
    EXPECT_FALSE(pxList->MoveSelectionUp(1));
    EXPECT_EQ(pxList->GetFirstVisible(), 0);

    // The up and down actions move the selection while they can, then move the focus.
    EXPECT_EQ(pxList->OnUp().iOperation, GLYNT_HUDInputResult::OPERATION_MOVE_UP);
    // Kept in a variable because OnDown itself moves the selection; calling it once for each check
    // would move it twice.
    const GLYNT_HUDInputResult xDown = pxList->OnDown();
    EXPECT_EQ(xDown.iOperation, GLYNT_HUDInputResult::OPERATION_NONE);
    EXPECT_EQ(xDown.iSound, GLYNT_HUDInputResult::SOUND_NONE);
    EXPECT_EQ(pxList->GetSelection(), 1);
}

TEST_F(MenuList, TheListLaysOutItsRowsAndFeedsItsScrollbar)
{
    KeyedList* pxList = MakeList(m_pxRoot.get(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    auto* pxBar = TEVRA_NEW GLYNT_HUDItem_Scrollbar(pxList, 0, true);
    pxList->SetScrollbar(pxBar);
    // Made without a parent. SetHeader places it in the list and gives it the header index, so it
    // is not counted among the rows.
    auto* pxHeader = TEVRA_NEW GLYNT_HUDItem_ListRow(nullptr);
    pxHeader->AddCell(TEVRA_NEW FixedCell(pxHeader, 200.0f, 12.0f));
    pxList->SetHeader(pxHeader);
    EXPECT_EQ(pxHeader->GetRowIndex(), GLYNT_HUDItem_ListRow::HEADER_ROW);
    pxList->SetSelection(5);
    Frame();
    Frame();
    // The window moves just far enough to show row 5 as its last: 5 - 3 + 1 = 3.
    EXPECT_EQ(pxList->GetFirstVisible(), 3);
    EXPECT_EQ(pxList->GetLastVisible(), 5);
    // Rows stack from the first visible one at the top; the header sits above the list.
    for (s32 i = 0; i < 10; ++i)
        EXPECT_NEAR(pxList->GetRow(i)->GetRect().fY, 10.0f * static_cast<f32>(i - 3), 1e-3f) << i;
    ExpectRect(pxHeader->GetRect(), {0.0f, -12.0f, 200.0f, 12.0f}, "header");
    EXPECT_TRUE(pxBar->IsVisible());
    ExpectRect(pxBar->GetRect(), {200.0f, 0.0f, 10.0f, 30.0f}, "bar beside the list, a third of it thick");
    // Window 30..60 of 0..100, the selection 50..60; the bar's inner length is 10.
    const GLYNT_HUDRect& rxThumb = pxBar->GetPiece(GLYNT_HUDItem_Scrollbar::PIECE_THUMB)->GetRect();
    // The bar is 30 long and keeps 10 free at each end, so the inner part starts at 10. The window
    // starts at 30 of 100, which puts the thumb at 10 + 3 = 13 with a height of 3.
    EXPECT_NEAR(rxThumb.fY, 10.0f + 10.0f * 0.3f, 1e-3f);
    EXPECT_NEAR(rxThumb.fHeight, 10.0f * 0.3f, 1e-3f);
    const GLYNT_HUDRect& rxMark = pxBar->GetPiece(GLYNT_HUDItem_Scrollbar::PIECE_SELECTION)->GetRect();
    // The selected row starts at 50 of 100, so its mark is at 10 + 5 = 15.
    EXPECT_NEAR(rxMark.fY, 10.0f + 10.0f * 0.5f, 1e-3f);

    // Everything in view: no scrollbar.
    pxList->MoveTo({100.0f, 100.0f, 200.0f, 200.0f}, true);
    // Ten rows of 10 need 100 and the list is now 200 high. The window still began at row 3, so it
    // is taken back to the top.
    pxList->ScrollToFirst(0);
    Frame();
    EXPECT_FALSE(pxBar->IsVisible());
}

TEST_F(MenuList, RowsSortByTheirComparisonAndKeepTheirOrderWithoutOne)
{
    // The key 1 appears twice, so sorting has to cope with equal keys and keep both rows.
    KeyedList* pxList = MakeList(m_pxRoot.get(), {3, 1, 2, 1});
    pxList->Refresh();
    EXPECT_EQ(Keys(*pxList), (std::vector<s32>{3, 1, 2, 1})) << "a comparison answering 0 keeps the order";
    pxList->m_bSorted = true;
    pxList->Refresh();
    EXPECT_EQ(Keys(*pxList), (std::vector<s32>{1, 1, 2, 3}));
    for (s32 i = 0; i < pxList->GetRowCount(); ++i)
        EXPECT_EQ(pxList->GetRow(i)->GetRowIndex(), i);

    // Removing a row that is not in the list changes nothing; removing one closes the gap.
    GLYNT_HUDItem_ListRow xStranger(nullptr);
    // The stranger lives on the stack and has no parent, so the list must neither drop a row of
    // its own nor take hold of this one.
    pxList->RemoveRow(&xStranger);
    EXPECT_EQ(pxList->GetRowCount(), 4);
    pxList->RemoveRow(pxList->GetRow(0));
    EXPECT_EQ(pxList->GetRowCount(), 3);
    EXPECT_EQ(Keys(*pxList), (std::vector<s32>{1, 2, 3}));
    // Three rows are left, so 3 is the first index past the end. Both ends give null instead of a
    // row.
    EXPECT_EQ(pxList->GetRow(3), nullptr);
    EXPECT_EQ(pxList->GetRow(-1), nullptr);

    // The array grows as rows are added.
    for (s32 i = 0; i < 40; ++i)
        pxList->AddRow();
    // The 3 rows left and the 40 new ones make 43. The last is then fetched to show that it can be
    // reached.
    EXPECT_EQ(pxList->GetRowCount(), 43);
    EXPECT_NE(pxList->GetRow(42), nullptr);
}

TEST_F(MenuList, AnEmptyListTakesNoFocusAndHidesItsScrollbar)
{
    KeyedList* pxList = MakeList(m_pxRoot.get(), {});
    auto* pxBar = TEVRA_NEW GLYNT_HUDItem_Scrollbar(pxList, 0, true);
    pxList->SetScrollbar(pxBar);
    Frame();
    EXPECT_FALSE(pxList->CanFocus());
    EXPECT_FALSE(pxBar->IsVisible());
    EXPECT_FALSE(pxList->MoveSelectionDown(1));
    EXPECT_FALSE(pxList->MoveSelectionUp(1));
    // An index outside the rows is not kept: the selection stays at 0 although no row 0 exists.
    pxList->SetSelection(3);
    EXPECT_EQ(pxList->GetSelection(), 0);
    EXPECT_EQ(pxList->GetFirstVisible(), 0);
    // First and last are both 0 here, just as they would be with one row in view, so the window
    // cannot tell whether a list is empty; the null selected row can.
    EXPECT_EQ(pxList->GetLastVisible(), 0);
    EXPECT_EQ(pxList->GetSelectedRow(), nullptr);
    // A row without cells is enough to make the list focusable, since the row count decides and
    // not the height.
    pxList->AddRow();
    EXPECT_TRUE(pxList->CanFocus());
}

TEST_F(MenuList, ARowTakesTheTallestCellAndPlacesThemLeftToRight)
{
    auto* pxRow = TEVRA_NEW GLYNT_HUDItem_ListRow(m_pxRoot.get());
    Frame();
    EXPECT_NEAR(pxRow->GetRect().fHeight, 0.0f, 1e-3f) << "no cells, no height";
    pxRow->AddCell(TEVRA_NEW FixedCell(pxRow, 50.0f, 12.0f));
    pxRow->AddCell(TEVRA_NEW FixedCell(pxRow, 70.0f, 20.0f));
    // Prefers no height at all, yet is stretched to the row's 20 below. The widths add up to 50 +
    // 70 + 30 = 150, which puts this cell at 50 + 70 = 120.
    pxRow->AddCell(TEVRA_NEW FixedCell(pxRow, 30.0f, 0.0f));
    Frame();
    ExpectRect(pxRow->GetRect(), {0.0f, 0.0f, 150.0f, 20.0f}, "row");
    ExpectRect(pxRow->GetCell(1)->GetRect(), {50.0f, 0.0f, 70.0f, 20.0f}, "second cell");
    ExpectRect(pxRow->GetCell(2)->GetRect(), {120.0f, 0.0f, 30.0f, 20.0f}, "third cell");
    EXPECT_EQ(pxRow->GetCell(3), nullptr);
    // Index and focus are set on the row alone; the cells have taken them over once the next frame
    // has run.
    pxRow->SetRowIndex(7);
    pxRow->SetFocused(true);
    Frame();
    EXPECT_EQ(pxRow->GetCell(2)->GetRowIndex(), 7);
    EXPECT_TRUE(pxRow->GetCell(0)->IsFocused());
}

TEST_F(MenuList, ATextCellPrefersWholeUnitsForWrappingText)
{
    auto* pxRow = TEVRA_NEW GLYNT_HUDItem_ListRow(m_pxRoot.get());
    auto* pxCell = TEVRA_NEW GLYNT_HUDItem_TextCell(pxRow, 0, 128u, -1);
    pxRow->AddCell(pxCell);
    pxCell->MoveTo({0.0f, 0.0f, 100.0f, 30.0f}, true);
    EXPECT_NEAR(pxCell->GetPreferredHeight(), 30.0f, 1e-3f) << "a text that does not wrap keeps the cell's height";
    auto* pxText = static_cast<GLYNT_HUDItem_BufferedTextBox*>(pxCell->GetTextItem());
    EXPECT_EQ(pxText->m_uFlags, 0x22142u) << "left-aligned";
    pxText->m_uFlags |= GLYNT_HUDItem_TextButton::FLAG_NO_FIT;
    // Eleven words, one a line of 16 in a cell 100 wide: more than three units of 48, so the cell takes four.
    pxText->m_fTextScale = 1.0f;
    std::u16string xText;
    for (s32 i = 0; i < 11; ++i)
        xText += u"WWWWWWWWW ";
    // The words go in as an argument and not as the format itself.
    pxText->SetText(u"%s", xText.c_str());
    Frame();
    const f32 fHeight = pxText->MeasureTextHeight();
    // Eleven lines of 16 are 176, between 144 and 192. Both bounds are asserted first, because
    // rounding up to four units is only put to the test when the text does not fill them exactly.
    ASSERT_GT(fHeight, 3.0f * 48.0f);
    ASSERT_LT(fHeight, 4.0f * 48.0f);
    EXPECT_NEAR(pxCell->GetPreferredHeight(), 4.0f * 48.0f, 1e-3f);
    // The text changed inside the cell, so the row is marked to be laid out again before its
    // height is read.
    pxRow->MarkDirty();
    Frame();
    EXPECT_NEAR(pxRow->GetRect().fHeight, 4.0f * 48.0f, 1e-3f) << "the row follows";
}
