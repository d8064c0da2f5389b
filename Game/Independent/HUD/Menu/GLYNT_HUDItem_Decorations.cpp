/*
 * Builds frames, arrows and a scrollbar around or beside a parent item, each out of child tile
 * rects made in its constructor. The layout happens in the OnRectChanged methods, which read the
 * parent's rectangle and move the children. Frames and arrows take cells from the ring between an
 * inner and an outer rectangle, through RingEdges and RingCell. The scrollbar instead maps stored
 * extents onto a track between two end pieces, and its setters mark it dirty when an extent
 * differs.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Decorations.h"

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"

#include <algorithm>

namespace R = GLYNT_HUDRects;

namespace
{
// Column and row edges of a ring between an inner rectangle A and an outer one B.
struct RingEdgeSet
{
    f32 afX[4];
    f32 afY[4];
};

// Lists the edges in rising order: outer start, inner start, inner end, outer end. An inner
// rectangle at 10, 10 of 80 x 40 in an outer one at 5, 5 of 90 x 50 gives X edges 5, 10, 90, 95
// and Y edges 5, 10, 50, 55.
RingEdgeSet RingEdges(const GLYNT_HUDRect& rxInner, const GLYNT_HUDRect& rxOuter)
{
    return {{rxOuter.fX, rxInner.fX, rxInner.fX + rxInner.fWidth, rxOuter.fX + rxOuter.fWidth},
            {rxOuter.fY, rxInner.fY, rxInner.fY + rxInner.fHeight, rxOuter.fY + rxOuter.fHeight}};
}

// The indices name edges, not cells. With the edges above, 1, 0, 2, 1 is the top middle cell, from
// corner 10, 5 to corner 90, 10.
GLYNT_HUDRect RingCell(const RingEdgeSet& rxEdges, s32 iX0, s32 iY0, s32 iX1, s32 iY1)
{
    return R::FromCorners({rxEdges.afX[iX0], rxEdges.afY[iY0]}, {rxEdges.afX[iX1], rxEdges.afY[iY1]});
}
} // namespace

// ---- Frame ----------------------------------------------------------------------------------------------------

GLYNT_HUDItem_Frame::GLYNT_HUDItem_Frame(GLYNT_HUDItem* pxParent, u32 uPieceMask)
    : GLYNT_HUDItem(pxParent), m_uPieceMask(uPieceMask), m_apxPieces{}
{
    for (s32 i = 0; i < NUM_PIECES; ++i)
    {
        m_apxPieces[i] = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
        m_apxPieces[i]->SetTile(PIECE_TILES[i]);
        m_apxPieces[i]->SetKeepAspect(false);
    }
    SetLayer(-10);
    MarkDirty();
}

// Bit i belongs to piece i in the order of CELLS in OnRectChanged, so a mask of 0x0F shows the
// four corners and hides the rest.
void GLYNT_HUDItem_Frame::SetPieceMask(u32 uMask)
{
    m_uPieceMask = uMask;
    for (s32 i = 0; i < NUM_PIECES; ++i)
        m_apxPieces[i]->SetVisible((uMask >> i) & 1u, true);
}

u32 GLYNT_HUDItem_Frame::GetPieceMask(u32)
{
    return m_uPieceMask;
}

void GLYNT_HUDItem_Frame::SetColour(u32 uColour)
{
    m_uColour = uColour;
    for (GLYNT_HUDItem_SimpleTileRect* pxPiece : m_apxPieces)
        pxPiece->SetColour(uColour);
}

// The frame's colour is put on the pieces again at each draw, so a colour set directly on a piece
// does not last; change it through SetColour.
bool GLYNT_HUDItem_Frame::DrawSelf()
{
    for (GLYNT_HUDItem_SimpleTileRect* pxPiece : m_apxPieces)
        pxPiece->SetColour(m_uColour);
    return false;
}

// A frame without a parent has nothing to surround and counts as not visible.
bool GLYNT_HUDItem_Frame::IsVisible() const
{
    return GetParent() && GLYNT_HUDItem::IsVisible();
}

// Lays the pieces around the parent's content rectangle: m_xInset shifts the inner edge of the
// ring, and m_xCornerSize sets how far the ring reaches out from there.
bool GLYNT_HUDItem_Frame::OnRectChanged()
{
    GLYNT_HUDRect xContent = {0.0f, 0.0f, 1.0f, 1.0f};
    if (GetParent())
        xContent = GetParent()->GetContentRect();
    GLYNT_HUDRect xInner = xContent;
    R::Inflate(xInner, m_xInset);
    GLYNT_HUDRect xOuter = xInner;
    R::Inflate(xOuter, m_xCornerSize);
    const RingEdgeSet xEdges = RingEdges(xInner, xOuter);
    // Edge indices for RingCell: four corners (top left, top right, bottom left, bottom right),
    // then top, bottom, left, right and the centre. The tile set-up of the board frames and the
    // mask bits depend on this order.
    static constexpr s32 CELLS[NUM_PIECES][4] = {{0, 0, 1, 1}, {2, 0, 3, 1}, {0, 2, 1, 3}, {2, 2, 3, 3}, {1, 0, 2, 1},
                                                 {1, 2, 2, 3}, {0, 1, 1, 2}, {2, 1, 3, 2}, {1, 1, 2, 2}};
    for (s32 i = 0; i < NUM_PIECES; ++i)
    {
        GLYNT_HUDItem_SimpleTileRect* pxPiece = m_apxPieces[i];
        // A piece with a negative tile handle has nothing to draw and is hidden.
        pxPiece->SetVisible(pxPiece->GetTileHandle() >= 0, true);
        GLYNT_HUDRect xPiece = RingCell(xEdges, CELLS[i][0], CELLS[i][1], CELLS[i][2], CELLS[i][3]);
        // Neighbouring pieces overlap so that no seam shows between them.
        R::Inflate(xPiece, {1.0f, 1.0f});
        pxPiece->MoveTo(xPiece, true);
    }
    return GLYNT_HUDItem::OnRectChanged();
}

// ---- Board frames ---------------------------------------------------------------------------------------------

GLYNT_HUDItem_BoardFrameA::GLYNT_HUDItem_BoardFrameA(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_BoardFrameA(pxParent, iClass, CORNER_TILE, TOP_TILE, SIDE_TILE)
{
}

// Three tiles make the whole border: the corner is mirrored for the other three corners, the top
// for the bottom, and the left side for the right. The Frame constructor has already run and given
// the pieces its own tiles, which are replaced here.
GLYNT_HUDItem_BoardFrameA::GLYNT_HUDItem_BoardFrameA(GLYNT_HUDItem* pxParent, s32 iClass, u32 uCornerTile,
                                                     u32 uTopTile, u32 uSideTile)
    : GLYNT_HUDItem_Frame(pxParent, ALL_PIECES), m_iClass(iClass)
{
    struct PieceSetUp
    {
        u32 uTile;
        bool bFlipX;
        bool bFlipY;
    };
    const PieceSetUp axSetUp[NUM_PIECES] = {{uCornerTile, false, false}, {uCornerTile, true, false},
                                            {uCornerTile, false, true},  {uCornerTile, true, true},
                                            {uTopTile, false, false},    {uTopTile, false, true},
                                            {uSideTile, false, false},   {uSideTile, true, false},
                                            {0, false, false}};
    for (s32 i = 0; i < NUM_PIECES; ++i)
    {
        m_apxPieces[i]->SetTile(axSetUp[i].uTile);
        m_apxPieces[i]->SetFlips(axSetUp[i].bFlipX, axSetUp[i].bFlipY);
    }
    const GLYNT_HUDPoint xUnit = GLYNT_HUD_Settings::GetUnitSize(iClass);
    // Across, the inset and the corner size cancel out, so the side pieces lie within the
    // content's width. Up and down there is no inset, so the top and bottom rows lie outside its
    // height.
    m_xInset = {-xUnit.fX, 0.0f};
    m_xCornerSize = xUnit;
    SetColour(0xFFFFFFFF);
}

GLYNT_HUDItem_BoardFrameB::GLYNT_HUDItem_BoardFrameB(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_BoardFrameA(pxParent, iClass, CORNER_TILE, TOP_TILE, SIDE_TILE)
{
}

// ---- Arrows ---------------------------------------------------------------------------------------------------

GLYNT_HUDItem_Arrows::GLYNT_HUDItem_Arrows(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem(pxParent), m_apxArrows{}, m_iClass(iClass)
{
    // The arrows share one tile, and each shows a different quadrant of it. The order must fit the
    // places given in OnRectChanged: 0 right, 1 left, 2 below, 3 above.
    static constexpr s32 QUADRANTS[4] = {3, 1, 2, 0};
    for (s32 i = 0; i < 4; ++i)
    {
        m_apxArrows[i] = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
        m_apxArrows[i]->SetColour(GLYNT_Font_System::GetColour(4, 1.0f));
        m_apxArrows[i]->SetTile(ARROW_TILE);
        m_apxArrows[i]->SetQuadrant(QUADRANTS[i]);
    }
}

void GLYNT_HUDItem_Arrows::SetArrowVisible(s32 iArrow, bool bVisible)
{
    TEVRA_ASSERT(iArrow >= 0 && iArrow < 4, "Invalid arrow.");
    // The clamp keeps the index inside the array even where the assert does not stop the program:
    // 7 would act on arrow 3 and -1 on arrow 0.
    m_apxArrows[std::clamp(iArrow, 0, 3)]->SetVisible(bVisible, true);
}

void GLYNT_HUDItem_Arrows::FlashArrow(s32 iArrow)
{
    TEVRA_ASSERT(iArrow >= 0 && iArrow < 4, "Invalid arrow.");
    m_apxArrows[std::clamp(iArrow, 0, 3)]->Flash();
}

bool GLYNT_HUDItem_Arrows::OnRectChanged()
{
    GLYNT_HUDRect xParent = {0.0f, 0.0f, 1.0f, 1.0f};
    if (GetParent())
        xParent = GetParent()->GetLocalRect();
    // The gap is added before the arrow size, so the arrows stand off from the parent by m_xGap.
    // Each fills the full length of its side of the ring.
    GLYNT_HUDRect xInner = xParent;
    R::Inflate(xInner, m_xGap);
    GLYNT_HUDRect xOuter = xInner;
    R::Inflate(xOuter, m_xArrowSize);
    const RingEdgeSet xEdges = RingEdges(xInner, xOuter);
    m_apxArrows[0]->MoveTo(RingCell(xEdges, 2, 1, 3, 2), true);
    m_apxArrows[1]->MoveTo(RingCell(xEdges, 0, 1, 1, 2), true);
    m_apxArrows[2]->MoveTo(RingCell(xEdges, 1, 2, 2, 3), true);
    m_apxArrows[3]->MoveTo(RingCell(xEdges, 1, 0, 2, 1), true);
    return GLYNT_HUDItem::OnRectChanged();
}

// ---- Scrollbar ------------------------------------------------------------------------------------------------

GLYNT_HUDItem_Scrollbar::GLYNT_HUDItem_Scrollbar(GLYNT_HUDItem* pxParent, s32 iClass, bool bVertical)
    : GLYNT_HUDItem(pxParent), m_bVertical(bVertical), m_iClass(iClass), m_apxPieces{}
{
    // One entry per piece, in the order of afSpans in OnRectChanged: track, window, selection,
    // start piece, end piece.
    static constexpr struct
    {
        s32 iColour;
        f32 fAlpha;
    } COLOURS[NUM_PIECES] = {{6, 0.63f}, {4, 0.63f}, {5, 0.63f}, {3, 0.8f}, {3, 0.8f}};
    for (s32 i = 0; i < NUM_PIECES; ++i)
    {
        m_apxPieces[i] = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
        m_apxPieces[i]->SetColour(GLYNT_Font_System::GetColour(COLOURS[i].iColour, COLOURS[i].fAlpha));
    }
}

void GLYNT_HUDItem_Scrollbar::SetExtent(GLYNT_HUDRect& rxStored, const GLYNT_HUDRect& rxExtent)
{
    // Compared before the new value is stored, so setting the same extent again on each update
    // causes no new layout.
    if (R::Differs(rxStored, rxExtent))
        MarkDirty();
    rxStored = rxExtent;
}

void GLYNT_HUDItem_Scrollbar::SetWholeExtent(const GLYNT_HUDRect& rxExtent)
{
    SetExtent(m_xWhole, rxExtent);
}

void GLYNT_HUDItem_Scrollbar::SetWindowExtent(const GLYNT_HUDRect& rxExtent)
{
    SetExtent(m_xWindow, rxExtent);
}

void GLYNT_HUDItem_Scrollbar::SetSelectionExtent(const GLYNT_HUDRect& rxExtent)
{
    SetExtent(m_xSelection, rxExtent);
}

bool GLYNT_HUDItem_Scrollbar::OnRectChanged()
{
    GLYNT_HUDItem::OnRectChanged();
    // Limits copies, so the stored extents stay as they were set and count in full again if the
    // whole extent grows later.
    GLYNT_HUDRect xWindow = m_xWindow;
    GLYNT_HUDRect xSelection = m_xSelection;
    R::Limit(xWindow, m_xWhole);
    R::Limit(xSelection, m_xWhole);

    GLYNT_HUDRect xParent = {0.0f, 0.0f, 1.0f, 1.0f};
    if (GetParent())
        xParent = GetParent()->GetLocalRect();
    const GLYNT_HUDPoint xUnit = GLYNT_HUD_Settings::GetUnitSize(m_iClass);
    f32 fThick = 0.66f * (m_bVertical ? xUnit.fY : xUnit.fX);
    const f32 fParentLength = m_bVertical ? xParent.fHeight : xParent.fWidth;
    // A short parent gets a thinner bar, so that both end pieces and some track still fit: with a
    // length of 30 and a thickness of 13.2, 39.6 is too much and the thickness becomes 10.
    if (3.0f * fThick > fParentLength)
        fThick = fParentLength / 3.0f;
    // Places the bar just outside the parent, along its right edge when vertical and along its
    // bottom edge otherwise.
    MoveTo(m_bVertical ? R::Make(xParent.fWidth, 0.0f, fThick, xParent.fHeight)
                       : R::Make(0.0f, xParent.fHeight, xParent.fWidth, fThick),
           true);

    // Read after the MoveTo above, because the spans are measured on the bar's new size.
    const GLYNT_HUDRect xLocal = GetLocalRect();
    const f32 fLength = m_bVertical ? xLocal.fHeight : xLocal.fWidth;
    const f32 fInner = fLength - 2.0f * fThick;
    // Start and length of a span along the bar's axis.
    const auto Along = [this](const GLYNT_HUDRect& rxRect, f32& rfStart, f32& rfLength) {
        rfStart = m_bVertical ? rxRect.fY : rxRect.fX;
        rfLength = m_bVertical ? rxRect.fHeight : rxRect.fWidth;
    };
    f32 fWholeStart, fWholeLength, fStart, fSpan;
    Along(m_xWhole, fWholeStart, fWholeLength);
    // Maps a position in the whole extent onto the track between the end pieces; the whole extent
    // needs a length other than 0 along this axis. With a bar of 200, a thickness of 10 and a
    // whole of 0 to 1000, a window from 250 to 500 runs from 10 + 180 * 0.25 = 55 to 100, a length
    // of 45.
    const auto Map = [&](f32 fT) { return fThick + fInner * (fT - fWholeStart) / fWholeLength; };
    Along(xWindow, fStart, fSpan);
    const f32 fA1 = Map(fStart), fA2 = Map(fStart + fSpan);
    Along(xSelection, fStart, fSpan);
    const f32 fB1 = Map(fStart), fB2 = Map(fStart + fSpan);

    // (start along the bar, length along it) for each piece; across the bar each is the thickness.
    const f32 afSpans[NUM_PIECES][2] = {
        {fThick, fInner}, {fA1, fA2 - fA1}, {fB1, fB2 - fB1}, {0.0f, fThick}, {fLength - fThick, fThick}};
    for (s32 i = 0; i < NUM_PIECES; ++i)
        m_apxPieces[i]->MoveTo(m_bVertical ? R::Make(0.0f, afSpans[i][0], fThick, afSpans[i][1])
                                           : R::Make(afSpans[i][0], 0.0f, afSpans[i][1], fThick),
                               true);
    return true;
}
