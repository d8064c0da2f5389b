#pragma once
// A cell of a list row that shows a text over a tinted background; the background lights up while the row has
// the focus.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_List.h"

class GLYNT_HUDItem_SimpleTileRect;
class GLYNT_HUDItem_TextButton;

class GLYNT_HUDItem_TextCell : public GLYNT_HUDItem_ListCell
{
public:
    // A localised text box with no text yet.
    GLYNT_HUDItem_TextCell(GLYNT_HUDItem* pxParent, s32 iClass, s32 iAlignment);
    // A buffered text box of that many characters.
    GLYNT_HUDItem_TextCell(GLYNT_HUDItem* pxParent, s32 iClass, u32 uCharacters, s32 iAlignment);

    bool UpdateSelf() override;
    bool OnRectChanged() override;
    // One unit; a wrapping text takes as many whole units as its lines need, plus one.
    f32 GetPreferredHeight() override;

    // Replaces (and deletes) the cell's text item.
    void SetTextItem(GLYNT_HUDItem_TextButton* pxItem, s32 iAlignment);
    GLYNT_HUDItem_TextButton* GetTextItem() const { return m_pxText; }
    void SetBackgroundColour(u32 uColour);
    GLYNT_HUDItem_SimpleTileRect* GetBackground() const { return m_pxBackground; }

private:
    explicit GLYNT_HUDItem_TextCell(GLYNT_HUDItem* pxParent, s32 iClass);

    GLYNT_HUDItem_TextButton* m_pxText = nullptr;
    GLYNT_HUDItem_SimpleTileRect* m_pxBackground = nullptr;
    s32 m_iClass;
};
