#pragma once
// Tables on the menu desktop: a scrolling list of rows, each row a strip of cells. The list owns its rows, keeps
// the selection and the visible window, lays the rows out top to bottom and sorts them through an overridable
// comparison; it drives an optional header row, footer row and scrollbar. Derived lists rebuild their rows from
// the game in Refresh, make their own rows in CreateRow and order them in CompareRows.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

class GLYNT_HUDItem_Scrollbar;
class GLYNT_HUDItem_SimpleTileRect;

// A cell of a row: knows its row and column.
class GLYNT_HUDItem_ListCell : public GLYNT_HUDItem
{
public:
    explicit GLYNT_HUDItem_ListCell(GLYNT_HUDItem* pxParent) : GLYNT_HUDItem(pxParent) {}

    virtual void SetRowIndex(s32 iRow);
    virtual void SetColumnIndex(s32 iColumn);
    // The height the cell wants; the row takes the largest of its cells'.
    virtual f32 GetPreferredHeight();
    s32 GetRowIndex() const { return m_iRow; }
    s32 GetColumnIndex() const { return m_iColumn; }

private:
    s32 m_iRow = 0;
    s32 m_iColumn = 0;
};

class GLYNT_HUDItem_ListRow : public GLYNT_HUDItem
{
public:
    static constexpr s32 HEADER_ROW = -1;
    static constexpr s32 FOOTER_ROW = -2;

    explicit GLYNT_HUDItem_ListRow(GLYNT_HUDItem* pxParent) : GLYNT_HUDItem(pxParent) {}
    ~GLYNT_HUDItem_ListRow() override;

    bool UpdateSelf() override;
    // Sizes the row to its cells and places them left to right in the order they were added.
    bool OnRectChanged() override;

    void AddCell(GLYNT_HUDItem_ListCell* pxCell);
    void SetRowIndex(s32 iRow);
    s32 GetRowIndex() const { return m_iRow; }
    GLYNT_HUDItem_ListCell* GetCell(s32 iColumn) const;

private:
    GLYNT_LinkList<GLYNT_HUDItem_ListCell> m_xCells;
    s32 m_iRow = 0;
};

class GLYNT_HUDItem_List : public GLYNT_HUDItem
{
public:
    explicit GLYNT_HUDItem_List(GLYNT_HUDItem* pxParent);
    ~GLYNT_HUDItem_List() override;

    bool UpdateSelf() override;
    void SetVisible(bool bVisible, bool bInstant) override;
    bool CanFocus() const override;
    GLYNT_HUDInputResult OnUp() override;
    GLYNT_HUDInputResult OnDown() override;

    virtual void SetSelection(s32 iIndex);
    virtual void SelectRow(GLYNT_HUDItem_ListRow* pxRow);
    virtual bool MoveSelectionUp(s32 iSteps);
    virtual bool MoveSelectionDown(s32 iSteps);
    // Above 0 when row a goes after row b; the base keeps the order of adding.
    virtual s32 CompareRows(GLYNT_HUDItem_ListRow* pxA, GLYNT_HUDItem_ListRow* pxB);
    virtual GLYNT_HUDItem_ListRow* AddRow();
    // A row that is not in the list changes nothing.
    virtual void RemoveRow(GLYNT_HUDItem_ListRow* pxRow);
    // The base sorts the rows.
    virtual void Refresh();
    virtual GLYNT_HUDItem_ListRow* CreateRow();
    virtual void ScrollToFirst(s32 iIndex);
    virtual void ScrollToLast(s32 iIndex);

    // The header sits above the list, the footer below it; each replaces (and deletes) the one before.
    void SetHeader(GLYNT_HUDItem_ListRow* pxRow);
    void SetFooter(GLYNT_HUDItem_ListRow* pxRow);
    void SetScrollbar(GLYNT_HUDItem_Scrollbar* pxScrollbar);

    GLYNT_HUDItem_ListRow* GetRow(s32 iIndex) const;
    s32 GetRowCount() const { return m_iCount; }
    GLYNT_HUDItem_ListRow* GetSelectedRow() const { return GetRow(m_iSelected); }
    s32 GetFirstVisible() const { return m_iFirst; }
    s32 GetLastVisible() const { return m_iLast; }
    s32 GetSelection() const { return m_iSelected; }
    GLYNT_HUDItem_SimpleTileRect* GetBackground() const { return m_pxBackground; }
    GLYNT_HUDItem_Scrollbar* GetScrollbar() const { return m_pxScrollbar; }
    void RequestRefresh() { m_bRefreshNeeded = true; }

private:
    void ClearWindow();
    s32 IndexOf(const GLYNT_HUDItem_ListRow* pxRow) const;
    void Sort();
    void UpdateScrollbar();
    void LayOut();

    s32 m_iFirst = 0;
    s32 m_iLast = 0;
    s32 m_iSelected = 0;
    s32 m_iCount = 0;
    s32 m_iCapacity = 0;
    GLYNT_HUDItem_ListRow** m_ppxRows = nullptr;
    bool m_bRefreshNeeded = false;
    GLYNT_HUDItem_SimpleTileRect* m_pxBackground = nullptr;
    GLYNT_HUDItem_ListRow* m_pxHeader = nullptr;
    GLYNT_HUDItem_ListRow* m_pxFooter = nullptr;
    GLYNT_HUDItem_Scrollbar* m_pxScrollbar = nullptr;
};
