#pragma once
// Decorations laid around their parent item: the nine-piece frame and its two board kinds, the four arrows of a
// value box, and the scrollbar beside a list. Each is a child of what it decorates and lays its pieces out again
// whenever the parent's rectangle changes.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"

// Four corners, four edges and a centre around the parent's content rectangle.
class GLYNT_HUDItem_Frame : public GLYNT_HUDItem
{
public:
    static constexpr s32 NUM_PIECES = 9; // corners TL, TR, BL, BR; edges top, bottom, left, right; centre
    static constexpr u32 ALL_PIECES = 511;
    static constexpr u32 PIECE_TILES[NUM_PIECES] = {0xA856F1B3, 0xA8AB7EB9, 0x899FB685, 0x89F4438B, 0x3F217299,
                                                     0x3E23CB87, 0x3EB0B691, 0x3F054397, 0x3E31E308};

    GLYNT_HUDItem_Frame(GLYNT_HUDItem* pxParent, u32 uPieceMask);

    bool DrawSelf() override;
    bool OnRectChanged() override;
    bool IsVisible() const override;

    // Shows or hides each piece at once by its bit. The next layout shows again every piece that has a tile.
    virtual void SetPieceMask(u32 uMask);
    virtual u32 GetPieceMask(u32 uIgnored);

    void SetColour(u32 uColour);
    u32 GetColour() const { return m_uColour; }
    GLYNT_HUDItem_SimpleTileRect* GetPiece(s32 iPiece) const { return m_apxPieces[iPiece]; }

    // Read at the next layout: the width of the side columns and height of the top and bottom rows, and what is
    // added to each side of the content before the frame is built around it.
    GLYNT_HUDPoint m_xCornerSize = {1.0f, 1.0f};
    GLYNT_HUDPoint m_xInset = {0.0f, 0.0f};

protected:
    u32 m_uPieceMask;
    u32 m_uColour = 0xFFCCCCCC;
    GLYNT_HUDItem_SimpleTileRect* m_apxPieces[NUM_PIECES];
};

// The frames of the score boards: mirrored corner and edge tiles, no centre, one unit size of the class thick,
// with the side columns over the outermost strip of the content.
class GLYNT_HUDItem_BoardFrameA : public GLYNT_HUDItem_Frame
{
public:
    static constexpr u32 CORNER_TILE = 0xE7AC628D;
    static constexpr u32 TOP_TILE = 0x1FE87DDD;
    static constexpr u32 SIDE_TILE = 0xD877D582;
    GLYNT_HUDItem_BoardFrameA(GLYNT_HUDItem* pxParent, s32 iClass);

    s32 GetClass() const { return m_iClass; }

protected:
    GLYNT_HUDItem_BoardFrameA(GLYNT_HUDItem* pxParent, s32 iClass, u32 uCornerTile, u32 uTopTile, u32 uSideTile);
    s32 m_iClass;
};

class GLYNT_HUDItem_BoardFrameB : public GLYNT_HUDItem_BoardFrameA
{
public:
    static constexpr u32 CORNER_TILE = 0x772B2AF0;
    static constexpr u32 TOP_TILE = 0xD956485A;
    GLYNT_HUDItem_BoardFrameB(GLYNT_HUDItem* pxParent, s32 iClass);
};

// Arrows right (0), left (1), below (2) and above (3) the parent's rectangle.
class GLYNT_HUDItem_Arrows : public GLYNT_HUDItem
{
public:
    static constexpr u32 ARROW_TILE = 0x06308DC6;
    GLYNT_HUDItem_Arrows(GLYNT_HUDItem* pxParent, s32 iClass);

    bool DrawSelf() override { return false; }
    bool OnRectChanged() override;

    void SetArrowVisible(s32 iArrow, bool bVisible);
    void FlashArrow(s32 iArrow);
    GLYNT_HUDItem_SimpleTileRect* GetArrow(s32 iArrow) const { return m_apxArrows[iArrow]; }
    s32 GetClass() const { return m_iClass; }

    // Written by the owner; read at the next layout.
    GLYNT_HUDPoint m_xGap = {0.0f, 0.0f};
    GLYNT_HUDPoint m_xArrowSize = {0.0f, 0.0f};

private:
    GLYNT_HUDItem_SimpleTileRect* m_apxArrows[4];
    s32 m_iClass;
};

// A bar right of (vertical) or below its parent showing where the visible window and the selection lie in the
// whole content. Extents are rectangles of which only the axis of the bar matters.
class GLYNT_HUDItem_Scrollbar : public GLYNT_HUDItem
{
public:
    GLYNT_HUDItem_Scrollbar(GLYNT_HUDItem* pxParent, s32 iClass, bool bVertical);

    bool OnRectChanged() override;

    virtual void SetWholeExtent(const GLYNT_HUDRect& rxExtent);
    virtual void SetWindowExtent(const GLYNT_HUDRect& rxExtent);
    virtual void SetSelectionExtent(const GLYNT_HUDRect& rxExtent);

    enum Piece
    {
        PIECE_TRACK,
        PIECE_THUMB,
        PIECE_SELECTION,
        PIECE_START_CAP,
        PIECE_END_CAP,
        NUM_PIECES
    };
    GLYNT_HUDItem_SimpleTileRect* GetPiece(Piece ePiece) const { return m_apxPieces[ePiece]; }

private:
    void SetExtent(GLYNT_HUDRect& rxStored, const GLYNT_HUDRect& rxExtent);

    GLYNT_HUDRect m_xWhole = {0.0f, 0.0f, 1.0f, 1.0f};
    GLYNT_HUDRect m_xWindow = {0.0f, 0.0f, 1.0f, 1.0f};
    GLYNT_HUDRect m_xSelection = {0.0f, 0.0f, 1.0f, 1.0f};
    bool m_bVertical;
    s32 m_iClass;
    GLYNT_HUDItem_SimpleTileRect* m_apxPieces[NUM_PIECES];
};
