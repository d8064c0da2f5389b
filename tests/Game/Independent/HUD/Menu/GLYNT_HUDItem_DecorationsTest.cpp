// Frames, arrows and scrollbars laid out around their parent, and the tile rectangles they are made of: fitting
// a tile into its rectangle, the plain quad of a missing tile, and the split rectangle's two parts.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Decorations.h"

#include "MenuWidgetFixture.h"

namespace R = GLYNT_HUDRects;

namespace
{
using MenuDecorations = MenuWidgetFixture;

// The item is attached under pxRoot and handed back as a plain pointer, so a test that builds
// several parents under one root deletes the old one before it makes the next.
GLYNT_HUDItem* MakeParent(GLYNT_HUDItem* pxRoot, const GLYNT_HUDRect& rxRect)
{
    GLYNT_HUDItem* pxParent = TEVRA_NEW GLYNT_HUDItem(pxRoot);
    pxParent->MoveTo(rxRect, true);
    return pxParent;
}

// The rectangle a quad was drawn in, in virtual units (the screen is 1024 x 768 here).
GLYNT_HUDRect QuadRect(const RecordedQuad& rxQuad)
{
    return {rxQuad.fLeft, rxQuad.fTop, rxQuad.fWidth, rxQuad.fHeight};
}
} // namespace

TEST_F(MenuDecorations, AScrollbarShowsTheWindowAndSelectionInsideTheWhole)
{
    struct Case
    {
        const char* pcWhat;
        f32 fParentHeight;
        // The bar is vertical, so the expected values follow from the y and the height of these
        // extents. Their unit is free, since just the ratio to the whole counts.
        GLYNT_HUDRect xWhole, xWindow, xSelection;
        // Expected results in the bar's own coordinates: its thickness, then the top and bottom
        // edges of the thumb and of the selection mark.
        f32 fThickness, fThumbFrom, fThumbTo, fMarkFrom, fMarkTo;
    };
    const Case axCases[] = {
        {"class-0 bar beside 200 x 400", 400.0f, {0, 0, 1, 100}, {0, 25, 1, 50}, {0, 40, 1, 10},
         31.68f, 115.84f, 284.16f, 166.336f, 200.0f},
        // Three thicknesses do not fit in 60: the bar is a third of it.
        {"short parent", 60.0f, {0, 0, 1, 100}, {0, 0, 1, 100}, {0, 0, 1, 100}, 20.0f, 20.0f, 40.0f, 20.0f, 40.0f},
        // A window larger than the whole is drawn with the whole's size, starting no earlier.
        {"window beyond the whole", 400.0f, {0, 10, 1, 100}, {0, 0, 1, 300}, {0, 10, 1, 0},
         31.68f, 31.68f, 368.32f, 31.68f, 31.68f},
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_HUDItem* pxParent = MakeParent(m_pxRoot.get(), {100.0f, 50.0f, 200.0f, rxCase.fParentHeight});
        auto* pxBar = TEVRA_NEW GLYNT_HUDItem_Scrollbar(pxParent, 0, true);
        pxBar->SetWholeExtent(rxCase.xWhole);
        pxBar->SetWindowExtent(rxCase.xWindow);
        pxBar->SetSelectionExtent(rxCase.xSelection);
        Frame();
        Frame();
        const f32 c = rxCase.fThickness;
        const f32 n = rxCase.fParentHeight;
        // Rectangles are relative to the parent: the parent stands at (100, 50), yet the bar is
        // expected at (200, 0), which is just past the parent's right edge and level with its top.
        ExpectRect(pxBar->GetRect(), {200.0f, 0.0f, c, n}, rxCase.pcWhat);
        using B = GLYNT_HUDItem_Scrollbar;
        ExpectRect(pxBar->GetPiece(B::PIECE_START_CAP)->GetRect(), {0.0f, 0.0f, c, c}, rxCase.pcWhat);
        ExpectRect(pxBar->GetPiece(B::PIECE_END_CAP)->GetRect(), {0.0f, n - c, c, c}, rxCase.pcWhat);
        // The track is what the two square caps leave over: 400 - 2 * 31.68 = 336.64, or 60 - 2 *
        // 20 = 20 beside the short parent.
        ExpectRect(pxBar->GetPiece(B::PIECE_TRACK)->GetRect(), {0.0f, c, c, n - 2.0f * c}, rxCase.pcWhat);
        const GLYNT_HUDRect& rxThumb = pxBar->GetPiece(B::PIECE_THUMB)->GetRect();
        EXPECT_NEAR(rxThumb.fY, rxCase.fThumbFrom, 1e-3f) << rxCase.pcWhat;
        EXPECT_NEAR(rxThumb.fY + rxThumb.fHeight, rxCase.fThumbTo, 1e-3f) << rxCase.pcWhat;
        const GLYNT_HUDRect& rxMark = pxBar->GetPiece(B::PIECE_SELECTION)->GetRect();
        EXPECT_NEAR(rxMark.fY, rxCase.fMarkFrom, 1e-3f) << rxCase.pcWhat;
        // A selection of length 0 still has to show, so its mark is at least MIN_SIZE high. In the
        // third case the computed edges are both 31.68 and the expected bottom edge becomes 31.68
        // + MIN_SIZE.
        EXPECT_NEAR(rxMark.fY + rxMark.fHeight, std::max(rxCase.fMarkTo, rxCase.fMarkFrom + R::MIN_SIZE), 1e-3f)
            << rxCase.pcWhat;
        // The root outlives the loop, so the parent is removed here to keep one case's widgets out
        // of the next.
        TEVRA_DELETE(pxParent);
    }
}

TEST_F(MenuDecorations, AScrollbarFollowsItsExtentsAndItsPiecesDrawInOrder)
{
    // With the parent at the origin, the bar's local y equals the screen y, which lets the
    // recorded quads be compared with the piece rectangles below.
    GLYNT_HUDItem* pxParent = MakeParent(m_pxRoot.get(), {0.0f, 0.0f, 200.0f, 400.0f});
    auto* pxBar = TEVRA_NEW GLYNT_HUDItem_Scrollbar(pxParent, 0, true);
    pxBar->SetWholeExtent({0, 0, 1, 100});
    pxBar->SetWindowExtent({0, 0, 1, 50});
    pxBar->SetSelectionExtent({0, 0, 1, 10});
    Frame();
    // The change comes after a finished layout, so the setter itself has to cause a new one. The
    // window now starts at 50 of 100, which puts the thumb half way down the track, at 31.68 +
    // 168.32 = 200.
    pxBar->SetWindowExtent({0, 50, 1, 50});
    Frame();
    const GLYNT_HUDRect& rxThumb = pxBar->GetPiece(GLYNT_HUDItem_Scrollbar::PIECE_THUMB)->GetRect();
    EXPECT_NEAR(rxThumb.fY, 31.68f + 336.64f * 0.5f, 1e-3f) << "a new window extent is laid out";
    DrawRoot();
    // The order of the quads is the order of drawing, and later quads cover earlier ones. The
    // count is asserted because the next lines index into the list.
    ASSERT_EQ(m_xQuads.size(), 5u) << "track, thumb, selection mark and two caps, as plain quads";
    EXPECT_NEAR(m_xQuads[0].fHeight, 336.64f, 1e-2f) << "the track first";
    EXPECT_NEAR(m_xQuads[1].fTop, rxThumb.fY, 1e-2f) << "then the thumb over it";
    for (const RecordedQuad& rxQuad : m_xQuads)
        EXPECT_EQ(rxQuad.iTexture, Tevra_Quad2D::TEXTURE_NONE);
}

TEST_F(MenuDecorations, ArrowsSitAroundTheirParentAndFlashOneByOne)
{
    GLYNT_HUDItem* pxParent = MakeParent(m_pxRoot.get(), {300.0f, 300.0f, 100.0f, 20.0f});
    auto* pxArrows = TEVRA_NEW GLYNT_HUDItem_Arrows(pxParent, 0);
    Frame();
    for (s32 i = 0; i < 4; ++i)
    {
        const GLYNT_HUDRect& rxArrow = pxArrows->GetArrow(i)->GetRect();
        EXPECT_NEAR(std::min(rxArrow.fWidth, rxArrow.fHeight), R::MIN_SIZE, 1e-6f)
            << "without gap and size an arrow is a hairline";
    }
    // Gap and size are fields written directly, so the parent is marked dirty by hand to have the
    // arrows laid out again.
    pxArrows->m_xGap = {24.0f, 0.0f};
    pxArrows->m_xArrowSize = {24.0f, 24.0f};
    pxParent->MarkDirty();
    Frame();
    // Right of a parent 100 wide, the arrow starts at 100 + gap 24 = 124 and takes the parent's
    // height. On the left it starts at -(24 + 24) = -48.
    ExpectRect(pxArrows->GetArrow(0)->GetRect(), {124.0f, 0.0f, 24.0f, 20.0f}, "right");
    ExpectRect(pxArrows->GetArrow(1)->GetRect(), {-48.0f, 0.0f, 24.0f, 20.0f}, "left");
    // The upper and lower arrows span the parent plus the horizontal gap on both sides, 24 + 100 +
    // 24 = 148. The vertical gap is 0, so they touch the parent at y 20 and y 0.
    ExpectRect(pxArrows->GetArrow(2)->GetRect(), {-24.0f, 20.0f, 148.0f, 24.0f}, "below");
    ExpectRect(pxArrows->GetArrow(3)->GetRect(), {-24.0f, -24.0f, 148.0f, 24.0f}, "above");
    // Quadrants by arrow index, in the order right, left, below, above. The index and the quadrant
    // differ, except for arrow 2.
    const s32 aiQuadrants[4] = {3, 1, 2, 0};
    for (s32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pxArrows->GetArrow(i)->GetQuadrant(), aiQuadrants[i]);
        EXPECT_GE(pxArrows->GetArrow(i)->GetTileHandle(), 0) << "the arrow tile is in the content";
    }

    // Both calls work on one index and take effect without a Frame; the flash begins at full
    // highlight and leaves arrow 0 alone.
    pxArrows->SetArrowVisible(2, false);
    pxArrows->FlashArrow(1);
    EXPECT_FALSE(pxArrows->GetArrow(2)->IsVisible());
    EXPECT_FLOAT_EQ(pxArrows->GetArrow(1)->GetHighlight(), 1.0f);
    EXPECT_FLOAT_EQ(pxArrows->GetArrow(0)->GetHighlight(), 0.0f);
}

TEST_F(MenuDecorations, ABoardFrameFramesItsContentWithOverlappingPieces)
{
    GLYNT_HUDItem* pxParent = MakeParent(m_pxRoot.get(), {100.0f, 100.0f, 300.0f, 200.0f});
    auto* pxFrame = TEVRA_NEW GLYNT_HUDItem_BoardFrameA(pxParent, 0);
    EXPECT_EQ(pxFrame->GetLayer(), -10) << "drawn before its parent";
    Frame();
    // A = (48, 0, 204, 200), B = (0, -48, 300, 296); every piece grown by one unit each way.
    const GLYNT_HUDRect axExpected[8] = {{-1, -49, 50, 50},  {251, -49, 50, 50},  {-1, 199, 50, 50},
                                         {251, 199, 50, 50}, {47, -49, 206, 50},  {47, 199, 206, 50},
                                         {-1, -1, 50, 202},  {251, -1, 50, 202}};
    // Pieces 0 to 3 are the corners (top left, top right, bottom left, bottom right), then come
    // top, bottom, left and right. Growing them by one unit makes neighbours overlap by two: the
    // top left corner ends at x 49 and the top edge begins at 47, so no seam can open between
    // them.
    for (s32 i = 0; i < 8; ++i)
    {
        ExpectRect(pxFrame->GetPiece(i)->GetRect(), axExpected[i], "piece");
        EXPECT_TRUE(pxFrame->GetPiece(i)->IsVisible()) << i;
    }
    EXPECT_FALSE(pxFrame->GetPiece(8)->IsVisible()) << "the centre has no tile";
    // Piece 3 is the bottom right corner, which is drawn mirrored both ways.
    EXPECT_TRUE(pxFrame->GetPiece(3)->GetFlipX() && pxFrame->GetPiece(3)->GetFlipY());

    // The mask hides the pieces at once, but it lasts just until the next layout. Code that wants
    // pieces to stay hidden has to set it again after that.
    pxFrame->SetPieceMask(0);
    for (s32 i = 0; i < GLYNT_HUDItem_Frame::NUM_PIECES; ++i)
        EXPECT_FALSE(pxFrame->GetPiece(i)->IsVisible()) << i;
    pxParent->MarkDirty();
    Frame();
    EXPECT_TRUE(pxFrame->GetPiece(0)->IsVisible()) << "the next layout shows every piece with a tile again";
    EXPECT_FALSE(pxFrame->GetPiece(8)->IsVisible());

    // The frame draws before its parent's own drawing and only while it has a parent.
    DrawRoot();
    EXPECT_EQ(m_xQuads.size(), 8u);
    for (const RecordedQuad& rxQuad : m_xQuads)
        EXPECT_EQ(rxQuad.uColour, 0xFFFFFFFFu);
    // Once removed, the frame no longer belongs to the parent, so the test deletes it itself.
    pxParent->RemoveChild(pxFrame);
    EXPECT_FALSE(pxFrame->IsVisible());
    TEVRA_DELETE(pxFrame);
}

// The same widget goes through the cases in turn, so the last one also shows that a tile found
// earlier is dropped when the new key has none.
TEST_F(MenuDecorations, ATileIsFittedIntoItsRectangleAndAMissingTileDrawsAPlainQuad)
{
    // A 64 x 32 pixel tile of a 512-pixel page.
    Tevra_TextureTile xTile;
    xTile.m_fU0 = 0.0f;
    xTile.m_fV0 = 0.0f;
    xTile.m_fU1 = 64.0f / 512.0f;
    xTile.m_fV1 = 32.0f / 512.0f;
    constexpr u32 WIDE_TILE = 0x12345678;
    const s32 iHandle = Tevra_TiledTextureManagement::AddTile(WIDE_TILE, xTile);
    ASSERT_GE(iHandle, 0);
    // The index 3 is what the drawn quads must carry in the cases that find the tile.
    Tevra_TiledTextureManagement::GetTile(iHandle)->m_iTextureIndex = 3; // as if its page were loaded

    auto* pxTile = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(m_pxRoot.get());
    pxTile->MoveTo({100.0f, 100.0f, 100.0f, 100.0f}, true);
    pxTile->SetColour(0xFF80FF80);
    struct Case
    {
        const char* pcWhat;
        u32 uTile;
        s32 iVAnchor;
        GLYNT_HUDRect xDrawn;
        s32 iTexture;
    };
    // The tile is twice as wide as high, so in a 100 x 100 rectangle it fills the width and gets a
    // height of 50. The 50 units left over are split by the vertical anchor: 0 starts it at 100 +
    // 25, -1 at 100 and 1 at 150. With no tile there is no aspect to keep, and the plain quad
    // fills the rectangle.
    const Case axCases[] = {
        {"centred", WIDE_TILE, 0, {100, 125, 100, 50}, 3},
        {"at the top", WIDE_TILE, -1, {100, 100, 100, 50}, 3},
        {"at the bottom", WIDE_TILE, 1, {100, 150, 100, 50}, 3},
        {"missing tile", 0x0BADF00D, 0, {100, 100, 100, 100}, Tevra_Quad2D::TEXTURE_NONE},
    };
    for (const Case& rxCase : axCases)
    {
        pxTile->SetTile(rxCase.uTile);
        pxTile->SetAnchors(0, rxCase.iVAnchor);
        Frame();
        DrawRoot();
        // The count stays at 1 through the loop, so DrawRoot records into an empty list on each
        // call.
        ASSERT_EQ(m_xQuads.size(), 1u) << rxCase.pcWhat;
        ExpectRect(QuadRect(m_xQuads[0]), rxCase.xDrawn, rxCase.pcWhat);
        EXPECT_EQ(m_xQuads[0].iTexture, rxCase.iTexture) << rxCase.pcWhat;
        EXPECT_EQ(m_xQuads[0].uColour, 0xFF80FF80u) << rxCase.pcWhat;
    }
    pxTile->SetColour(0);
    Frame();
    DrawRoot();
    EXPECT_TRUE(m_xQuads.empty()) << "colour 0 draws nothing";

    AssertCapture xAsserts;
    // The quadrant is limited rather than wrapped: 5 ends as 3, where taking it modulo 4 would
    // give 1. The call also reports the bad value.
    pxTile->SetQuadrant(5);
    EXPECT_EQ(pxTile->GetQuadrant(), 3);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid quadrant."));
}

TEST_F(MenuDecorations, ASplitRectangleSharesItsRectangleAlongTheFill)
{
    auto* pxSplit = TEVRA_NEW GLYNT_HUDItem_SplitTileRect(m_pxRoot.get(), true);
    pxSplit->MoveTo({0.0f, 0.0f, 40.0f, 100.0f}, true);
    // With aspect fitting off, the two parts cover the full 100 units of height, so their shares
    // can be checked directly.
    pxSplit->SetKeepAspect(false);
    pxSplit->SetPartColour(0, 0xFFFF0000);
    pxSplit->SetPartColour(1, 0xFF0000FF);
    for (const f32 fFill : {0.0f, 0.25f, 1.0f})
    {
        pxSplit->SetFill(fFill);
        Frame();
        DrawRoot();
        // Heights are summed by colour instead of by quad index, so the test does not depend on
        // whether an empty part, at fill 0 or 1, is drawn as a flat quad or left out. At 0.25 the
        // sums are 25 and 75.
        f32 afHeights[2] = {0.0f, 0.0f};
        for (const RecordedQuad& rxQuad : m_xQuads)
            afHeights[rxQuad.uColour == 0xFFFF0000u ? 0 : 1] += rxQuad.fHeight;
        EXPECT_NEAR(afHeights[0], 100.0f * fFill, 1e-3f) << "part 0 at fill " << fFill;
        EXPECT_NEAR(afHeights[1], 100.0f * (1.0f - fFill), 1e-3f) << "part 1 at fill " << fFill;
    }
}

TEST_F(MenuDecorations, TheContentWriterDrawsEveryMenuTile)
{
    using F = GLYNT_HUDItem_Frame;
    // Starting from the frame's own table means that a tile added there is checked without a
    // change here. The keys below are listed by hand.
    std::vector<u32> xKeys(std::begin(F::PIECE_TILES), std::end(F::PIECE_TILES));
    // The board frames, the selector arrow, the zone marker with its hill badge and rim, and the carried flag.
    xKeys.insert(xKeys.end(), {GLYNT_HUDItem_BoardFrameA::CORNER_TILE, GLYNT_HUDItem_BoardFrameA::TOP_TILE,
                               GLYNT_HUDItem_BoardFrameA::SIDE_TILE, GLYNT_HUDItem_BoardFrameB::CORNER_TILE,
                               GLYNT_HUDItem_BoardFrameB::TOP_TILE, GLYNT_HUDItem_Arrows::ARROW_TILE, 0x428C5188u,
                               0xE848F5A7u, 0x06979F7Au, 0xA35C38C3u});
    // FindTile gives a negative handle for a key the content lacks; the key is printed in hex, as
    // it is written above.
    for (u32 uKey : xKeys)
        EXPECT_GE(Tevra_TiledTextureManagement::FindTile(uKey), 0) << std::hex << uKey;
}
