/*
 * Makes the interface's content in memory and writes it to a folder: tile pages with their tile
 * files, overlays, weapon pictures, fonts, texts and mouse pointers. Tiles start as lists of
 * TileArt, a name with a size and a drawing function. PackPage gives each a place on a page and a
 * clipped Canvas to draw on, and the records it collects become the tile file. Most tile names are
 * built by NameForKey so that they hash to the key the game looks up. MakeInterfaceFiles gathers
 * every group, with an empty list meaning failure, and WriteFiles stores the result.
 */
#include "tools/ContentWriter/GLYNT_HUDContent.h"

#include "tools/ContentWriter/GLYNT_EffectsContent.h"
#include "tools/ContentWriter/GLYNT_LevelContent.h"
#include "tools/ContentWriter/GLYNT_WeaponViewContent.h"

#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_Readouts.h"
#include "Game/Independent/HUD/GLYNT_HUD_Status.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Decorations.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"
#include "tools/ContentWriter/Tevra_FontRenderer.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace RC = Tevra_RenderContent;

namespace
{
// ---- Drawing on a picture -------------------------------------------------------------------------------------

struct Canvas
{
    // The picture is borrowed, so it must outlive the canvas. Because this is a reference, the
    // const drawing methods can still change the texels.
    RC::Image& rxImage;
    s32 iLeft;
    s32 iTop;
    s32 iWidth;
    s32 iHeight;

    void Set(s32 iX, s32 iY, u32 uColour) const
    {
        // Coordinates are relative to the canvas, and anything outside it is dropped. This keeps a
        // tile's drawing off its neighbours on the page, so shapes may run over the edge on
        // purpose.
        if (iX < 0 || iY < 0 || iX >= iWidth || iY >= iHeight)
            return;
        // The colour replaces the old texel, alpha included, with no blending. Later shapes cover
        // earlier ones, and drawing with a clear colour would cut a hole.
        rxImage.xTexels[static_cast<u32>(iTop + iY) * rxImage.uWidth + static_cast<u32>(iLeft + iX)] = uColour;
    }
    void Fill(s32 iX, s32 iY, s32 iW, s32 iH, u32 uColour) const
    {
        // A width or height of zero or less draws nothing, which the tent letters' unused bars
        // rely on.
        for (s32 y = iY; y < iY + iH; ++y)
            for (s32 x = iX; x < iX + iW; ++x)
                Set(x, y, uColour);
    }
    void Frame(s32 iX, s32 iY, s32 iW, s32 iH, s32 iThick, u32 uColour) const
    {
        // The border lies inside the given rectangle, and the texels within it are left as they
        // were.
        Fill(iX, iY, iW, iThick, uColour);
        Fill(iX, iY + iH - iThick, iW, iThick, uColour);
        Fill(iX, iY, iThick, iH, uColour);
        Fill(iX + iW - iThick, iY, iThick, iH, uColour);
    }
    // A disc (or a ring with an inner radius) about the centre, in pixels.
    void Disc(f32 fCX, f32 fCY, f32 fOuter, f32 fInner, u32 uColour) const
    {
        for (s32 y = 0; y < iHeight; ++y)
            for (s32 x = 0; x < iWidth; ++x)
            {
                // Distances are taken from pixel centres, so a disc about (16, 16) in a 32-pixel
                // tile comes out symmetrical. Both radii are inclusive, and an inner radius of 0
                // gives a full disc.
                const f32 fD = std::hypot(static_cast<f32>(x) + 0.5f - fCX, static_cast<f32>(y) + 0.5f - fCY);
                if (fD <= fOuter && fD >= fInner)
                    Set(x, y, uColour);
            }
    }
    // A triangle pointing up, its tip at the top middle.
    void Arrow(u32 uColour) const
    {
        for (s32 y = 0; y < iHeight; ++y)
        {
            // Half the width of this row, growing evenly to half the canvas in the last one. On a
            // 32 x 32 canvas the top row's half is 0.5, which lights pixels 15 and 16, and the
            // bottom row's is 16, which lights them all.
            const f32 fHalf = (static_cast<f32>(y) + 1.0f) * static_cast<f32>(iWidth) * 0.5f / static_cast<f32>(iHeight);
            const f32 fMid = static_cast<f32>(iWidth) * 0.5f;
            for (s32 x = 0; x < iWidth; ++x)
                if (std::fabs(static_cast<f32>(x) + 0.5f - fMid) <= fHalf)
                    Set(x, y, uColour);
        }
    }
};

constexpr u32 WHITE = 0xFFFFFFFF;
// White at about three quarters opacity, so it takes its tone from what lies behind it.
constexpr u32 GREY = 0xC0FFFFFF;
constexpr u32 CLEAR = 0x00000000;

struct TileArt
{
    std::string xName;
    s32 iWidth;
    s32 iHeight;
    // Called by PackPage after the function that built the list has returned, so the drawing
    // functions must capture their values by copy and not by reference.
    std::function<void(const Canvas&)> pfnDraw;
};

// Packs the tiles in rows onto a square page, draws them and answers the page and its tile records.
RC::Image PackPage(u32 uSize, const std::vector<TileArt>& xArt, std::vector<RC::Tile>& rxTiles)
{
    RC::Image xPage{uSize, uSize, std::vector<u32>(uSize * uSize, CLEAR)};
    s32 iX = 0, iY = 0, iRow = 0;
    const f32 fSize = static_cast<f32>(uSize);
    for (const TileArt& rxArt : xArt)
    {
        // Each tile takes two pixels more than its size each way, one clear pixel on every side,
        // so that filtering at its edge does not pick up a neighbour. A tile has to be at most
        // uSize - 2 wide, because a new row is the one remedy for a tile that does not fit.
        if (iX + rxArt.iWidth + 2 > static_cast<s32>(uSize))
        {
            iX = 0;
            // The next row starts below the tallest tile of the finished one, so tiles of similar
            // height next to each other in the list waste the least space.
            iY += iRow + 2;
            iRow = 0;
        }
        if (iY + rxArt.iHeight + 2 > static_cast<s32>(uSize))
        {
            std::fprintf(stderr, "tile page full at %s\n", rxArt.xName.c_str());
            std::abort(); // the page sizes are chosen in this file: a full page is a mistake here
        }
        const Canvas xCanvas{xPage, iX + 1, iY + 1, rxArt.iWidth, rxArt.iHeight};
        rxArt.pfnDraw(xCanvas);
        // The record covers the tile without its clear border. The first tile on a 512 page, 128 x
        // 28, gets u 1/512..129/512 and v 1/512..29/512.
        rxTiles.push_back({static_cast<f32>(iX + 1) / fSize, static_cast<f32>(iY + 1) / fSize,
                           static_cast<f32>(iX + 1 + rxArt.iWidth) / fSize, static_cast<f32>(iY + 1 + rxArt.iHeight) / fSize,
                           fSize, fSize, rxArt.xName});
        iX += rxArt.iWidth + 2;
        iRow = std::max(iRow, rxArt.iHeight);
    }
    return xPage;
}

std::vector<u8> TileFile(const std::string& xPageName, const std::vector<RC::Tile>& xTiles)
{
    Tevra_ChunkWriter xWriter;
    // The page name given here is the one the tile records refer to, and its spelling must lead to
    // the path under which PagePath stores the picture.
    RC::WriteTextureNames(xWriter, {xPageName});
    RC::WriteTiledTexture(xWriter, xPageName, xTiles);
    xWriter.WriteEndMarker();
    return xWriter.GetData();
}

// "\HUD\Tiles\x.tga" lies at "Graphics/hud/tiles/x.tga": one spelling on disk for each folder, which the
// engine finds whatever case it asks in.
std::string PagePath(const std::string& xName)
{
    // The name has to begin with a backslash, which becomes the slash after "Graphics".
    // "\HUD\Overlays\O_Stealth_Stage1.tga" turns into
    // "Graphics/hud/overlays/o_stealth_stage1.tga".
    std::string xPath = xName;
    std::replace(xPath.begin(), xPath.end(), '\\', '/');
    std::transform(xPath.begin(), xPath.end(), xPath.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    return "Graphics" + xPath;
}

// ---- The tiles ------------------------------------------------------------------------------------------------

// A map pin: a round head over a point at the bottom middle, the head hollow or full.
void MarkerPin(const Canvas& c, bool bHollow)
{
    c.Disc(16.0f, 11.0f, 10.5f, bHollow ? 8.0f : 0.0f, WHITE);
    for (s32 y = 19; y < 32; ++y)
    {
        // The point narrows from 14 pixels in row 19 to 2 pixels in row 31. Row 19 lies just below
        // the hollow head's inner radius of 8 about row 11, so the hole stays clear.
        const s32 iHalf = (31 - y) / 2;
        c.Fill(16 - iHalf - 1, y, 2 * iHalf + 2, 1, WHITE);
    }
}

std::vector<TileArt> HUD2DArt()
{
    using HS = GLYNT_HUD_PlayerStatus;
    std::vector<TileArt> xArt;
    // Builds the tile's name from the prefix and the key, so the readable prefix can change freely
    // while the lookup still finds the tile.
    const auto Add = [&](const std::string& xPrefix, u32 uKey, s32 iW, s32 iH, std::function<void(const Canvas&)> pfn) {
        xArt.push_back({GLYNT_HUDContent::NameForKey(xPrefix, uKey), iW, iH, std::move(pfn)});
    };
    // The action prompt's backing: a bar with a bright edge.
    Add("prompt_", GLYNT_HUD::PROMPT_TILE, 128, 28, [](const Canvas& c) {
        c.Fill(0, 0, c.iWidth, c.iHeight, 0x90303030);
        c.Frame(0, 0, c.iWidth, c.iHeight, 2, WHITE);
    });
    // Surveillance-camera markers: corner brackets closing in.
    for (u32 u = 0; u < 4; ++u)
        Add("marker_", GLYNT_HUD::MARKER_TILES[u], 32, 32, [u](const Canvas& c) {
            // Each step moves the brackets two pixels inwards. Corner bit 0 means right and bit 1
            // means bottom. At u = 3 the arms cover pixels 6..15 and 16..25, so they meet and
            // close a square.
            const s32 i = static_cast<s32>(u) * 2;
            for (s32 iCorner = 0; iCorner < 4; ++iCorner)
            {
                const s32 iX = (iCorner & 1) ? 32 - i - 10 : i;
                const s32 iY = (iCorner & 2) ? 32 - i - 10 : i;
                c.Fill(iX, (iCorner & 2) ? iY + 8 : iY, 10, 2, WHITE);
                c.Fill((iCorner & 1) ? iX + 8 : iX, iY, 2, 10, WHITE);
            }
        });
    // Stances: standing, crouching, prone, helicopter, turret, claymore in hand.
    const s32 aiStanceHeights[3] = {56, 40, 14};
    for (u32 u = 0; u < HS::NUM_STANCES; ++u)
        Add("stance_", HS::STANCE_TILES[u], 48, 60, [u, aiStanceHeights](const Canvas& c) {
            if (u < 3)
            {
                // The figures stand on the tile's bottom edge, so a lower stance starts further
                // down: the crouching body is 40 high and fills rows 20..59.
                const s32 iH = aiStanceHeights[u];
                const s32 iW = u == 2 ? 40 : 14;
                c.Fill((48 - iW) / 2, 60 - iH, iW, iH, WHITE);
                c.Disc(u == 2 ? 8.0f : 24.0f, static_cast<f32>(60 - iH) - (u == 2 ? -7.0f : 6.0f), 6.0f, 0.0f, WHITE);
            }
            else if (u == 3)
            {
                c.Fill(4, 20, 40, 3, WHITE);
                c.Fill(14, 26, 22, 20, WHITE);
                c.Fill(34, 32, 12, 4, WHITE);
            }
            else if (u == 4)
            {
                c.Fill(10, 36, 28, 24, WHITE);
                c.Fill(22, 28, 24, 6, WHITE);
            }
            else
            {
                c.Fill(8, 44, 32, 14, WHITE);
                c.Fill(20, 34, 8, 10, WHITE);
            }
        });
    Add("health_frame_", HS::FRAME_TILE, 236, 22, [](const Canvas& c) {
        // The middle stays clear, so that what is drawn behind the frame shows through. The health
        // sign is placed from the right edge and moves along if the width changes.
        c.Frame(0, 0, c.iWidth, c.iHeight, 2, WHITE);
        c.Fill(c.iWidth - 28, 6, 16, 10, WHITE); // a cross: the health sign
        c.Fill(c.iWidth - 23, 2, 6, 18, WHITE);
    });
    Add("pip_first_", HS::FIRST_PIP_TILE, 14, 14, [](const Canvas& c) { c.Disc(7.0f, 7.0f, 6.5f, 0.0f, WHITE); });
    Add("pip_", HS::PIP_TILE, 12, 12, [](const Canvas& c) { c.Disc(6.0f, 6.0f, 5.0f, 2.5f, WHITE); });
    // Reticule.
    Add("ret_centre_", GLYNT_HUD_Reticule::CENTRE_TILE, 8, 8, [](const Canvas& c) { c.Disc(4.0f, 4.0f, 2.0f, 0.0f, WHITE); });
    Add("ret_friend_", GLYNT_HUD_Reticule::FRIENDLY_TILE, 16, 16, [](const Canvas& c) { c.Disc(8.0f, 8.0f, 7.5f, 5.5f, WHITE); });
    Add("ret_line_", GLYNT_HUD_Reticule::LINE_TILE, 16, 2, [](const Canvas& c) { c.Fill(0, 0, 16, 2, WHITE); });
    Add("ret_line_nv_", GLYNT_HUD_Reticule::FILTERED_LINE_TILE, 16, 2, [](const Canvas& c) { c.Fill(0, 0, 16, 2, GREY); });
    // Ammunition frame, fire modes and equipment.
    using WR = GLYNT_HUD_WeaponReadout;
    Add("ammo_frame_", WR::FRAME_TILE, 112, 64, [](const Canvas& c) {
        c.Fill(0, 0, c.iWidth, c.iHeight, 0x60000000);
        c.Frame(0, 0, c.iWidth, c.iHeight, 2, WHITE);
    });
    for (u32 u = 0; u < 3; ++u)
        Add("mode_", WR::MODE_TILES[u], 24, 24, [u](const Canvas& c) {
            // One, three or five upright bars, four pixels apart. The fifth ends at pixel 20,
            // inside the 24-pixel tile.
            for (u32 uDot = 0; uDot < (u == 0 ? 1u : (u == 1 ? 3u : 5u)); ++uDot)
                c.Fill(2 + static_cast<s32>(uDot) * 4, 4, 3, 16, WHITE);
        });
    for (u32 u = 0; u < WR::NUM_EQUIPMENT; ++u)
        Add("equip_", WR::EQUIPMENT_TILES[u], 32, 32, [u](const Canvas& c) {
            // Item 4 is an open square and item 1 a ring; the others share a plain full disc and
            // cannot be told apart by shape.
            if (u == 4)
                c.Frame(2, 2, 28, 28, 2, WHITE);
            else
                c.Disc(16.0f, 16.0f, 11.0f, u == 1 ? 6.0f : 0.0f, WHITE);
        });
    // The hit glow: red light from the top edge.
    xArt.push_back({"hit_over.tga", 64, 64, [](const Canvas& c) {
                        for (s32 y = 0; y < 64; ++y)
                        {
                            // Whole-number fading from 255 in row 0 through 129 in row 31 to 0 in
                            // row 63. The last row must reach 0, or the glow would end in a
                            // visible line.
                            const u32 uAlpha = static_cast<u32>(255 * (63 - y) / 63);
                            c.Fill(0, y, 64, 1, (uAlpha << 24) | 0x00FF2020);
                        }
                    }});
    Add("remote_cam_", GLYNT_HUD_RemoteCamera::ICON_TILE, 24, 16, [](const Canvas& c) {
        c.Fill(0, 4, 16, 10, WHITE);
        c.Arrow(WHITE);
    });
    Add("outline_a_", 0xBB99220F, 16, 16, [](const Canvas& c) { c.Frame(0, 0, 16, 16, 1, WHITE); });
    return xArt;
}

// The in-game menus' tiles: the frame's nine pieces (stretched over the page: a dark pane with a bright rim on
// the outer sides), the score boards' frame pieces (drawn for the top-left corner, the top edge and the left edge;
// the others are their mirror images), the map's zone markers, their rim and the carried-flag icon, and the
// status panels' pieces.
std::vector<TileArt> MenuArt()
{
    using Frame = GLYNT_HUDItem_Frame;
    // Shared by the menu frame and the board frames, so that both kinds of pane have the same
    // colour and the same see-through strength.
    constexpr u32 PANE = 0xC0182028;
    constexpr u32 RIM = 0xFFB8C8D8;
    std::vector<TileArt> xArt;
    const auto Add = [&](const std::string& xPrefix, u32 uKey, s32 iW, s32 iH, std::function<void(const Canvas&)> pfn) {
        xArt.push_back({GLYNT_HUDContent::NameForKey(xPrefix, uKey), iW, iH, std::move(pfn)});
    };
    // Which sides of each piece lie on the frame's outside: left, top, right, bottom.
    static constexpr bool OUTSIDE[Frame::NUM_PIECES][4] = {
        {true, true, false, false},  {false, true, true, false},  {true, false, false, true},
        {false, false, true, true},  {false, true, false, false}, {false, false, false, true},
        {true, false, false, false}, {false, false, true, false}, {false, false, false, false}};
    // Row i of OUTSIDE describes PIECE_TILES[i], so both lists must keep one order: the corners
    // top left, top right, bottom left and bottom right, then the top, bottom, left and right
    // edges and the middle. The middle has no outer side and stays a plain pane.
    for (s32 i = 0; i < Frame::NUM_PIECES; ++i)
        Add("menu_frame_", Frame::PIECE_TILES[i], 16, 16, [i](const Canvas& c) {
            c.Fill(0, 0, 16, 16, PANE);
            if (OUTSIDE[i][0])
                c.Fill(0, 0, 2, 16, RIM);
            if (OUTSIDE[i][1])
                c.Fill(0, 0, 16, 2, RIM);
            if (OUTSIDE[i][2])
                c.Fill(14, 0, 2, 16, RIM);
            if (OUTSIDE[i][3])
                c.Fill(0, 14, 16, 2, RIM);
        });
    // Board frames: A a single rim, B a double one; the side piece is shared.
    for (const bool bDouble : {false, true})
    {
        const u32 uCorner = bDouble ? GLYNT_HUDItem_BoardFrameB::CORNER_TILE : GLYNT_HUDItem_BoardFrameA::CORNER_TILE;
        const u32 uTop = bDouble ? GLYNT_HUDItem_BoardFrameB::TOP_TILE : GLYNT_HUDItem_BoardFrameA::TOP_TILE;
        Add("board_corner_", uCorner, 32, 32, [bDouble](const Canvas& c) {
            c.Fill(0, 0, 32, 32, PANE);
            c.Fill(0, 0, 32, 3, WHITE);
            c.Fill(0, 0, 3, 32, WHITE);
            if (bDouble)
            {
                // The inner line lies at pixels 6 and 7 here and in the top piece, and the rim is
                // three pixels thick in both, so the lines run on without a step where the pieces
                // meet.
                c.Fill(6, 6, 26, 2, GREY);
                c.Fill(6, 6, 2, 26, GREY);
            }
        });
        Add("board_top_", uTop, 32, 32, [bDouble](const Canvas& c) {
            c.Fill(0, 0, 32, 32, PANE);
            c.Fill(0, 0, 32, 3, WHITE);
            if (bDouble)
                c.Fill(0, 6, 32, 2, GREY);
        });
    }
    Add("board_side_", GLYNT_HUDItem_BoardFrameA::SIDE_TILE, 32, 32, [](const Canvas& c) {
        c.Fill(0, 0, 32, 32, PANE);
        // The rim is as thick as the corner's left edge, which it continues. There is no inner
        // line, because both board frames use this piece.
        c.Fill(0, 0, 3, 32, WHITE);
    });
    // Zone markers: the bar's fill shape, the hill's badge, the rim around both, and the carried flag.
    Add("zone_marker_", 0x428C5188, 32, 32, [](const Canvas& c) { c.Disc(16.0f, 16.0f, 15.5f, 0.0f, WHITE); });
    Add("zone_hill_", 0xE848F5A7, 32, 32, [](const Canvas& c) {
        c.Disc(16.0f, 16.0f, 15.5f, 0.0f, WHITE);
        // A dark triangle, one pixel wide in row 10 and 19 pixels wide in row 19, centred on
        // column 16. It is drawn after the disc because it has to cover it.
        for (s32 y = 0; y < 10; ++y)
            c.Fill(16 - y, 10 + y, 2 * y + 1, 1, 0xFF404040);
    });
    // The outer radius equals that of the zone marker, so the rim lies exactly on the marker's
    // edge when both are drawn in the same place.
    Add("zone_rim_", 0x06979F7A, 32, 32, [](const Canvas& c) { c.Disc(16.0f, 16.0f, 15.5f, 13.0f, WHITE); });
    Add("flag_", 0xA35C38C3, 32, 32, [](const Canvas& c) {
        c.Fill(6, 3, 3, 27, WHITE);
        c.Fill(9, 4, 18, 12, WHITE);
    });
    // The status panels: the frame around a panel's bar (its inside clear, so the bar shows through), a counter's
    // plain badge and the bomb site's icon (a round charge with its fuse).
    Add("stat_frame_", 0xB2A24362, 64, 16, [](const Canvas& c) { c.Frame(0, 0, 64, 16, 2, WHITE); });
    Add("counter_", 0xE53E1C0E, 32, 32, [](const Canvas& c) { c.Disc(16.0f, 16.0f, 15.5f, 12.5f, WHITE); });
    Add("bomb_site_", 0x17BEB420, 32, 32, [](const Canvas& c) {
        c.Disc(14.0f, 18.0f, 12.5f, 9.0f, WHITE);
        c.Fill(20, 3, 3, 8, WHITE);
        c.Fill(23, 2, 5, 3, WHITE);
    });
    // The markers a flag bay and a hill show over the world: a pin whose head holds a dark dot, only the rim of the
    // head while the bay's flag is away.
    xArt.push_back({"kzv_icon_entity_base.tga", 32, 32, [](const Canvas& c) {
                        // The pin comes first: drawn after it, the dot would be covered by the
                        // full head. These markers carry plain file names and not names built from
                        // a key.
                        MarkerPin(c, false);
                        c.Disc(16.0f, 11.0f, 4.0f, 0.0f, 0xFF202020);
                    }});
    xArt.push_back({"kzv_icon_entity_base_empty.tga", 32, 32, [](const Canvas& c) { MarkerPin(c, true); }});
    // The tents A to D, on the map and as their markers over the world: a pin with the tent's block letter, 9 x 11
    // pixels, in its head.
    static constexpr s32 LETTER_BARS[4][5][4] = {
        {{12, 6, 2, 11}, {18, 6, 2, 11}, {12, 6, 8, 2}, {12, 11, 8, 2}, {0, 0, 0, 0}},  // A
        {{12, 6, 2, 11}, {12, 6, 7, 2}, {12, 11, 7, 2}, {12, 15, 7, 2}, {18, 7, 2, 9}}, // B
        {{12, 6, 2, 11}, {12, 6, 8, 2}, {12, 15, 8, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}},    // C
        {{12, 6, 2, 11}, {12, 6, 6, 2}, {12, 15, 6, 2}, {18, 8, 2, 7}, {0, 0, 0, 0}},   // D
    };
    // Makes "A_psp.tga" to "D_psp.tga". Each letter is up to five bars given as x, y, width and
    // height within the tile; the rows of zeros fill up the table and draw nothing.
    for (s32 iLetter = 0; iLetter < 4; ++iLetter)
        xArt.push_back({std::string(1, static_cast<char>('A' + iLetter)) + "_psp.tga", 32, 32,
                        [iLetter](const Canvas& c) {
                            MarkerPin(c, false);
                            for (const auto& aiBar : LETTER_BARS[iLetter])
                                c.Fill(aiBar[0], aiBar[1], aiBar[2], aiBar[3], 0xFF202020);
                        }});
    return xArt;
}

// The radar's icons, one 32 x 32 cell each; shapes sized so that the icon's scale gives a sensible size.
std::vector<TileArt> MapArt()
{
    std::vector<TileArt> xArt;
    std::set<u32> xDone;
    const auto Add = [&](const std::string& xPrefix, u32 uKey, std::function<void(const Canvas&)> pfn) {
        // A key met a second time is skipped, so the first drawing wins. The icons with a shape of
        // their own therefore have to be added before the list of plain squares.
        if (xDone.insert(uKey).second)
            xArt.push_back({GLYNT_HUDContent::NameForKey(xPrefix, uKey), 32, 32, std::move(pfn)});
    };
    Add("map_player_", 0xDAD82603, [](const Canvas& c) { c.Arrow(WHITE); });
    Add("map_pointer_", 0x06308DC6, [](const Canvas& c) {
        // A smaller canvas inside the tile, for an arrow that does not fill it. Its corner is
        // given in page coordinates, so the tile's own corner has to be added to the offset.
        const Canvas xInner{c.rxImage, c.iLeft + 8, c.iTop + 4, 16, 14};
        xInner.Arrow(WHITE);
    });
    Add("map_blip_", 0xFB167304, [](const Canvas& c) {
        // A slanting block six rows high: each row is one pixel wider than the one above, and the
        // left edge moves out by a pixel every second row.
        for (s32 y = 0; y < 6; ++y)
            c.Fill(10 - y / 2, 8 + y, 12 + y, 1, WHITE);
    });
    Add("map_needle_", 0xFC066643, [](const Canvas& c) {
        c.Fill(15, 1, 2, 10, 0xFFFF4040);
        c.Disc(16.0f, 16.0f, 15.5f, 14.5f, 0x80FFFFFF);
    });
    Add("map_target_", 0x5D9FA326, [](const Canvas& c) {
        c.Disc(16.0f, 16.0f, 7.0f, 4.0f, WHITE);
        c.Fill(15, 6, 2, 20, WHITE);
        c.Fill(6, 15, 20, 2, WHITE);
    });
    Add("map_zone_", 0x749C040B, [](const Canvas& c) { c.Disc(16.0f, 16.0f, 5.0f, 3.5f, WHITE); });
    Add("map_claymore_", 0xCC233D99, [](const Canvas& c) {
        const Canvas xInner{c.rxImage, c.iLeft + 8, c.iTop + 10, 16, 12};
        xInner.Arrow(WHITE);
    });
    // Every other icon: a small filled square with a dark edge.
    static constexpr u32 OTHERS[] = {0x674B1F1D, 0xF6D81623, 0x90639410, 0xA685EA84, 0xE9744A62, 0x2F8CA068,
                                     0x070AB9D3, 0x3D0822E4, 0xB3F4523D, 0xD1565DEB, 0xF4ADA4F6, 0x183B9C29,
                                     0x56E266FA, 0xE1A92D96, 0xF6F2E64F, 0x53BF712B, 0x841DA4D6, 0xAEF55F2C,
                                     0xA9A5C0BA, 0xC0EF9299, 0x1FF5189B};
    for (u32 uKey : OTHERS)
        Add("map_icon_", uKey, [](const Canvas& c) {
            // The dark square is two pixels larger on each side than the white one over it, which
            // leaves the edge that sets the icon off from a light map.
            c.Fill(8, 8, 16, 16, 0xFF202020);
            c.Fill(10, 10, 12, 12, WHITE);
        });
    return xArt;
}

// The icons drawn inside text: a rounded badge each, with a mark that differs by row.
std::vector<TileArt> InlineIconArt()
{
    std::vector<TileArt> xArt;
    std::set<std::string> xDone;
    const GLYNT_InlineIcon* pxIcons = GLYNT_Project_Font::GetIcons();
    for (u32 u = 0; u < GLYNT_Project_Font::NUM_INLINE_ICONS; ++u)
    {
        // The texture name must point to a string, since a null pointer cannot become a
        // std::string. An empty one marks an entry without a tile, and entries that share a
        // texture get one tile between them.
        const std::string xName = pxIcons[u].pcTextureName;
        if (xName.empty() || !xDone.insert(xName).second)
            continue;
        // Counted after the insertion, so the first badge has mark 1. Six bits make the first 63
        // badges differ from each other. Mark 5, for instance, has bits 0 and 2 set and shows the
        // left and right squares of the upper row.
        const u32 uMark = static_cast<u32>(xDone.size());
        xArt.push_back({xName, 24, 24, [uMark](const Canvas& c) {
                            c.Disc(12.0f, 12.0f, 11.5f, 0.0f, 0xFF304860);
                            c.Disc(12.0f, 12.0f, 11.5f, 10.0f, WHITE);
                            for (u32 uBit = 0; uBit < 6; ++uBit)
                                if (uMark & (1u << uBit))
                                    c.Fill(5 + static_cast<s32>(uBit % 3) * 5, 7 + static_cast<s32>(uBit / 3) * 6, 4, 4, WHITE);
                        }});
    }
    return xArt;
}

// ---- Overlays and pictures ------------------------------------------------------------------------------------

// A stealth stage: the radar's ring, lit clockwise from the top one twelfth a stage.
RC::Image StealthStage(u32 uStage)
{
    RC::Image xImage{64, 64, std::vector<u32>(64 * 64, CLEAR)};
    const Canvas xCanvas{xImage, 0, 0, 64, 64};
    // The dark backing goes in first, and the ring's texels then replace it where the two overlap.
    xCanvas.Disc(32.0f, 32.0f, 30.0f, 0.0f, 0x50000000);
    for (s32 y = 0; y < 64; ++y)
        for (s32 x = 0; x < 64; ++x)
        {
            const f32 fDX = static_cast<f32>(x) + 0.5f - 32.0f;
            const f32 fDY = static_cast<f32>(y) + 0.5f - 32.0f;
            const f32 fD = std::hypot(fDX, fDY);
            if (fD > 31.5f || fD < 28.0f)
                continue;
            // Swapping the usual arguments and negating y makes the angle 0 at the top and lets it
            // grow clockwise, since y runs downwards in the picture. The point to the right of the
            // centre gives 0.25. The left half comes out negative and is moved up by a whole turn.
            f32 fTurn = std::atan2(fDX, -fDY) / 6.2831853f;
            if (fTurn < 0.0f)
                fTurn += 1.0f;
            // Stage 3 lights the turns below 0.25, the upper right quarter, and stage 12 lights
            // the whole ring.
            const bool bLit = fTurn * 12.0f < static_cast<f32>(uStage);
            xCanvas.Set(x, y, bLit ? WHITE : 0x60FFFFFF);
        }
    return xImage;
}

// The frame art over the whole screen: corner brackets, clear elsewhere.
RC::Image FrameArt()
{
    RC::Image xImage{128, 96, std::vector<u32>(128 * 96, CLEAR)};
    const Canvas xCanvas{xImage, 0, 0, 128, 96};
    for (s32 iCorner = 0; iCorner < 4; ++iCorner)
    {
        // The right brackets start at 114 and end at 125, the left ones start at 2, so each side
        // keeps the same two-pixel margin.
        const s32 iX = (iCorner & 1) ? 128 - 14 : 2;
        const s32 iY = (iCorner & 2) ? 96 - 14 : 2;
        xCanvas.Fill(iX, (iCorner & 2) ? iY + 11 : iY, 12, 1, 0xA0FFFFFF);
        xCanvas.Fill((iCorner & 1) ? iX + 11 : iX, iY, 1, 12, 0xA0FFFFFF);
    }
    return xImage;
}

RC::Image Overlay(u32 uEdge)
{
    RC::Image xImage{64, 64, std::vector<u32>(64 * 64, CLEAR)};
    const Canvas xCanvas{xImage, 0, 0, 64, 64};
    // The edge colour brings its own alpha, and the inside stays fully clear so that the view
    // below remains visible.
    xCanvas.Frame(0, 0, 64, 64, 3, uEdge);
    return xImage;
}

// A gun's side view, longer for bigger weapons.
RC::Image WeaponPicture(u32 uLength)
{
    RC::Image xImage{64, 32, std::vector<u32>(64 * 32, CLEAR)};
    const Canvas xCanvas{xImage, 0, 0, 64, 32};
    // The barrel starts at pixel 2, so 60 is the longest that still leaves a margin in a picture
    // 64 wide.
    const s32 iLength = static_cast<s32>(std::clamp(uLength, 20u, 60u));
    xCanvas.Fill(2, 12, iLength, 6, WHITE);
    xCanvas.Fill(8, 18, 6, 10, WHITE);
    // Drawn last, so it replaces the left end of the barrel in rows 14..17 with the fainter white.
    xCanvas.Fill(2, 14, 6, 10, GREY);
    return xImage;
}

void AddTileFile(std::vector<GLYNT_HUDContent::File>& rxFiles, const std::string& xFile, const std::string& xPage,
                 u32 uPageSize, const std::vector<TileArt>& xArt)
{
    std::vector<RC::Tile> xTiles;
    // PackPage fills xTiles while it draws, so it must run before the tile file is built from
    // them. Both files are named from the same xPage, which keeps them together.
    const RC::Image xImage = PackPage(uPageSize, xArt, xTiles);
    rxFiles.push_back({PagePath(xPage), RC::MakeTGA(xImage, 32)});
    rxFiles.push_back({xFile, TileFile(xPage, xTiles)});
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDContent::NameForKey
//   The hash is h = h x 31 + c over the characters (capitals as small letters). After the prefix, seven more
//   characters each add c x 31^k: with c taken from '_' (95) .. '}' (125), the seven digits of base 31 reach every
//   32-bit value, and none of those characters is changed by the hash.
// ---------------------------------------------------------------------------------------------------------------
std::string GLYNT_HUDContent::NameForKey(const std::string& xPrefix, u32 uKey)
{
    // Seven is the smallest length that works: 31^6 is about 888 million, fewer than the 2^32
    // keys, while 31^7 is above that.
    constexpr u32 DIGITS = 7;
    constexpr u32 BASE = 95;
    u32 uPower = 1;
    u32 uOnes = 0; // sum of 31^k, k < 7
    for (u32 u = 0; u < DIGITS; ++u)
    {
        uOnes += uPower;
        // Wraps at 32 bits by intention, as the hash does. After the loop it holds 31^7 modulo
        // 2^32, the factor by which seven more characters multiply the prefix's hash.
        uPower *= 31u;
    }
    const u32 uPrefix = Tevra_HashName(xPrefix.c_str());
    // What the suffix still has to add once the prefix and seven characters of value 95 are
    // counted. The cast keeps a negative difference within 32 bits, where the hash's arithmetic
    // takes place.
    u64 uRest = static_cast<u32>(uKey - uPrefix * uPower - BASE * uOnes);
    std::string xSuffix(DIGITS, '_');
    for (u32 u = 0; u < DIGITS; ++u)
    {
        // The last character weighs 31^0, so the digits are filled in from the back. A rest of 32
        // has the digits 1 and 1 and ends the name in two characters of code 96, after five
        // underscores.
        xSuffix[DIGITS - 1 - u] = static_cast<char>(BASE + uRest % 31u);
        uRest /= 31u;
    }
    return xPrefix + xSuffix;
}

std::vector<GLYNT_HUDContent::File> GLYNT_HUDContent::MakeFiles()
{
    std::vector<File> xFiles;
    std::vector<TileArt> xHUD2D = HUD2DArt();
    // The menu tiles share the HUD's page, so the two lists together have to fit into 512 x 512;
    // PackPage ends the program if they do not.
    for (TileArt& rxArt : MenuArt())
        xHUD2D.push_back(std::move(rxArt));
    AddTileFile(xFiles, "Graphics/Tiles/GLYNTTile_HUD2D.tvx", "\\hud\\tiles\\hud2d.tga", 512, xHUD2D);
    // Each cell takes 34 pixels with its border, so a 256 page holds seven rows of seven. More
    // than 49 icons need a larger page.
    AddTileFile(xFiles, "Graphics/Tiles/GLYNTTile_MapIcons.tvx", "\\hud\\tiles\\mapicons.tga", 256, MapArt());
    AddTileFile(xFiles, "Graphics/Tiles/GLYNTTile_MiscIcons.tvx", "\\hud\\tiles\\miscicons.tga", 512, InlineIconArt());
    // The weapon view's tiles come with the weapon view: its files hold none yet.
    for (const char* pcPath : {"Graphics/Tiles/GLYNTTile_HUD3D.tvx", "Graphics/Tiles/GLYNTTile_Weapons.tvx"})
    {
        // The end marker alone makes a well-formed file without tiles, so the two paths exist for
        // whoever opens them.
        Tevra_ChunkWriter xEmpty;
        xEmpty.WriteEndMarker();
        xFiles.push_back({pcPath, xEmpty.GetData()});
    }

    // The stages count from 1, in the file names as well as in the number of lit twelfths. There
    // is no picture for stage 0.
    for (u32 u = 1; u <= GLYNT_HUD_StealthMeter::NUM_STAGES; ++u)
        xFiles.push_back({PagePath("\\HUD\\Overlays\\O_Stealth_Stage" + std::to_string(u) + ".tga"),
                          RC::MakeTGA(StealthStage(u), 32)});
    xFiles.push_back({PagePath("\\HUD\\Overlays\\O_Fullscrn_Combined.tga"), RC::MakeTGA(FrameArt(), 32)});
    xFiles.push_back({PagePath("\\HUD\\Overlays\\O_RemoteCameraFS.tga"), RC::MakeTGA(Overlay(0xC0508FEF), 32)});
    xFiles.push_back({PagePath("\\HUD\\Overlays\\O_RemoteCameraP2P.tga"), RC::MakeTGA(Overlay(0xC0FFFFFF), 32)});
    xFiles.push_back({PagePath("\\HUD\\Overlays\\O_RemoteCameraStatic.tga"), RC::MakeTGA(Overlay(0xC0888888), 32)});

    std::set<std::string> xPictures;
    for (s32 i = 0; i < GLYNT_HUD_WeaponReadout::NUM_WEAPON_TYPES; ++i)
    {
        const std::string xName = GLYNT_HUD_WeaponReadout::GetPictureName(i);
        // Weapon types may share a picture or have none. A shared one is drawn once, with the
        // length of the first type that names it.
        if (xName.empty() || !xPictures.insert(xName).second)
            continue;
        // The length grows by one pixel with each type number, until WeaponPicture's limit of 60
        // holds it from type 40 on.
        xFiles.push_back({PagePath(xName), RC::MakeTGA(WeaponPicture(20u + static_cast<u32>(i)), 32)});
    }
    return xFiles;
}

std::vector<GLYNT_HUDContent::File> GLYNT_HUDContent::MakeFontFiles(const std::string& xFontPath, std::string* pxError)
{
    struct GameFont
    {
        const char* pcName;
        u32 uHeight;
        const char* pcTexture;
    };
    static constexpr GameFont FONTS[] = {{"Prototype_20.fnt", 20, "\\fonts\\prototype_20.tga"},
                                         {"Prototype_11.fnt", 11, "\\fonts\\prototype_11.tga"}};
    std::vector<File> xFiles;
    // One writer for all fonts: they go into a single chunk file, while each font keeps a texture
    // page of its own.
    Tevra_ChunkWriter xWriter;
    for (const GameFont& rxFont : FONTS)
    {
        const Tevra_FontRenderer::Result xResult =
            Tevra_FontRenderer::Render(xFontPath, rxFont.uHeight, 32, 126, 256, rxFont.pcName, rxFont.pcTexture);
        // One failed font throws away the fonts already made, so the caller gets all of them or an
        // empty list. The reason is handed over if the caller gave a place for it.
        if (!xResult.xError.empty())
        {
            if (pxError)
                *pxError = xResult.xError;
            return {};
        }
        RC::WriteFont(xWriter, xResult.xFont);
        RC::WriteFontKerning(xWriter, xResult.xKerning);
        xFiles.push_back({PagePath(rxFont.pcTexture), RC::MakeTGA(xResult.xPage, 32)});
    }
    // Closes the chunk file after the last font; written inside the loop it would end the file
    // after the first one.
    xWriter.WriteEndMarker();
    xFiles.push_back({"fonts/GLYNTFonts.tvx", xWriter.GetData()});
    return xFiles;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDContent::MakeTextFiles
//   Every ID gets a text, so that no lookup of the built game finds a hole; those the game does not show yet read
//   "#<ID>".
// ---------------------------------------------------------------------------------------------------------------
std::vector<GLYNT_HUDContent::File> GLYNT_HUDContent::MakeTextFiles()
{
    std::vector<std::u16string> xTexts;
    for (s32 i = 0; i < GLYNT_Text_Enums::GLYNT_TEXT_ID_NUM_TAGS; ++i)
    {
        const std::string xPlaceholder = std::string("#").append(std::to_string(i));
        // Building the string from the iterators widens each character to 16 bits, which is right
        // for these plain ASCII digits.
        xTexts.emplace_back(xPlaceholder.begin(), xPlaceholder.end());
    }
    const std::pair<s32, const char16_t*> axShown[] = {
        {1, u"Loading"},
        {2, u"Use the turret"},
        {3, u"Take a seat"},
        {4, u"Jump out"},
        {5, u"Use the mounted gun"},
        {6, u"Take him down"},
        {7, u"Use"},
        {8, u"Copying the data"},
        {14, u"Bomb disarmed"},
        {15, u"Checkpoint reached"},
        {169, u"Players "},
        {245, u"None"},
        {258, u"Primary weapon"},
        {259, u"Sidearm"},
        {260, u"Equipment"},
        {269, u"M16"},
        {270, u"M16 with M203"},
        {271, u"CAR-15"},
        {272, u"CAR-15 with M203"},
        {273, u"Dashkov 12"},
        {274, u"Shotgun"},
        {275, u"Shavoff 7"},
        {276, u"Barrett"},
        {277, u"M249"},
        {278, u"Satchel charges"},
        {279, u"AT4"},
        {280, u"Claymore"},
        {281, u"M21"},
        {282, u"M24"},
        {283, u"MCRT"},
        {284, u"M60"},
        {285, u"M240"},
        {286, u"Colt .45"},
        {287, u"G3"},
        {288, u"CAG 10"},
        {289, u"PSG1"},
        {501, u"New objective"},
        {503, u"You cannot come into play here yet"},
        {504, u"Reinforcements in %d seconds"},
        {505, u"Reinforcements in %d"},
        {528, u"%s joined the game"},
        {529, u"%s left the game"},
        {642, u"Data copied"},
        {643, u"Body searched"},
        {682, u"Follow the marker"},
        {683, u"Hold the position"},
        {745, u"Medical kit"},
        {1024, u"-"},
        {1025, u"Name"},
        {1034, u"Assault"},
        {1035, u"Gunner"},
        {1036, u"Sniper"},
        {1037, u"Medic"},
        {1038, u"Regular"},
        {1039, u"Veteran"},
        {1040, u"Militia"},
        {1041, u"Rangers"},
        {1044, u"Spawn point"},
        {1052, u"Scoreboard"},
        {1057, u"Awards"},
        {1059, u"Join the game"},
        {1060, u"Spectating"},
        {1061, u"Waiting for a medic"},
        {1063, u"Choose your kit"},
        {1073, u"Watch another player"},
        {1074, u"Choose your role"},
        {1075, u"Choose your class"},
        {1076, u"Choose your side"},
        {1081, u"Sending your choices"},
        {1082, u"Asking the host"},
        {1083, u"Choose where you come into play"},
        {1087, u"%s wants %s voted off: %d votes needed"},
        {1088, u"%s wants to play %s: %d votes needed"},
        {1090, u"%s votes %s off: %d votes needed"},
        {1091, u"%s votes for %s: %d votes needed"},
        {1093, u"%s was voted off"},
        {1094, u"The players chose %s"},
        {1096, u"%s stays: the vote needed %d votes"},
        {1097, u"%s was not chosen: the vote needed %d votes"},
        {1206, u"You won"},
        {1207, u"You share the win"},
        {1208, u"You lost"},
        {1209, u"Team 2 won"},
        {1210, u"Team 1 won"},
        {1211, u"A draw"},
        {1215, u"Objective complete"},
        {1417, u"Either side"},
        {1419, u"%lc Back"},
        {1423, u"%lc Accept"},
        {1436, u"Score limit"},
        {1437, u"Time limit"},
        {1443, u"Players"},
        {1444, u"Tent A"},
        {1445, u"Tent B"},
        {1446, u"Tent C"},
        {1447, u"Tent D"},
        {1448, u"Spawn point"},
        {1449, u"The starting points"},
        {1454, u"Help your team mate"},
    };
    // Replaces placeholders at their IDs without a range check, so every ID in the table must be
    // below GLYNT_TEXT_ID_NUM_TAGS; the highest is 1454. If an ID were listed twice, the later
    // text would win.
    for (const auto& [iID, pwcText] : axShown)
        xTexts[static_cast<std::size_t>(iID)] = pwcText;

    std::vector<File> xFiles;
    Tevra_ChunkWriter xGame;
    // The game's texts, the HUD page and the mission page go into one file through one writer, and
    // the end marker follows once the last page is in.
    Tevra_ContentChunks::WriteLocalText(xGame, xTexts);
    Tevra_ContentChunks::WriteTextPage(xGame, GLYNT_HUD::TEXT_PAGE, 0, "hud",
                                       {u"Objective complete", u"Objective failed", u"Checkpoint reached",
                                        u"Alarm raised", u"Reinforcements are coming"});
    // The mission texts: objectives' descriptions and conditions' outcomes name their texts on this page.
    {
        std::vector<std::u16string> xMission;
        // The page has 172 texts, numbered 0 to 171. The position in the list is the text's
        // number, so a real text must replace its placeholder and not be inserted.
        for (s32 i = 0; i <= 171; ++i)
        {
            const std::string xPlaceholder = std::string("#").append(std::to_string(i));
            xMission.emplace_back(xPlaceholder.begin(), xPlaceholder.end());
        }
        xMission[1] = u"Open the door";
        xMission[2] = u"Copy the data at the terminal";
        xMission[3] = u"Reach the landing";
        xMission[4] = u"Mission accomplished";
        xMission[5] = u"The terminal is destroyed";
        Tevra_ContentChunks::WriteTextPage(xGame, Tevra_HashName("GLYNT_OBJECT"), 0, "GLYNT_OBJECT", xMission);
    }
    xGame.WriteEndMarker();
    xFiles.push_back({"Text/English.tvx", xGame.GetData()});
    // The front end's page, named by the layouts that take their texts from it.
    {
        std::vector<std::u16string> xFrontEnd;
        // The bound is the highest number used below, so a text above 104 needs a longer page
        // first.
        for (s32 i = 0; i <= 104; ++i)
        {
            const std::string xPlaceholder = std::string("#").append(std::to_string(i));
            xFrontEnd.emplace_back(xPlaceholder.begin(), xPlaceholder.end());
        }
        xFrontEnd[99] = u"On";
        xFrontEnd[101] = u"Off";
        xFrontEnd[103] = u"Unapplied changes";
        xFrontEnd[104] = u"Apply your changes before leaving?";
        Tevra_ChunkWriter xFrontEndText;
        Tevra_ContentChunks::WriteTextPage(xFrontEndText, Tevra_HashName("FrontEnd"), 0, "FrontEnd", xFrontEnd);
        xFrontEndText.WriteEndMarker();
        xFiles.push_back({"Text/GLYNT_FE_English.tvx", xFrontEndText.GetData()});
    }
    // The cutscene texts: the subtitles of Depot's intro, by the hashes of their names.
    {
        Tevra_ChunkWriter xCutsceneText;
        // Each text is stored under the hash of its name and not by position, so the order of the
        // entries does not matter, but changing a name's spelling changes its key.
        Tevra_ContentChunks::WriteHashedText(xCutsceneText,
                                             {{Tevra_HashName("DEPOT_INTRO_1"), u"The depot. Nobody has come this way in days."},
                                              {Tevra_HashName("DEPOT_INTRO_2"), u"Our man is already inside. Find the terminal."}});
        xCutsceneText.WriteEndMarker();
        xFiles.push_back({"Text/CSText/CS_En.tvx", xCutsceneText.GetData()});
    }
    return xFiles;
}

bool GLYNT_HUDContent::WriteFiles(const std::string& xFolder, const std::vector<File>& xFiles)
{
    for (const File& rxFile : xFiles)
    {
        const std::filesystem::path xPath = std::filesystem::path(xFolder) / rxFile.xPath;
        // A failure to make the folder is not tested here: opening the file then fails as well,
        // and the stream's state after the write reports it.
        std::error_code xError;
        std::filesystem::create_directories(xPath.parent_path(), xError);
        // Binary mode keeps line-feed bytes in pictures and chunks from being translated on
        // Windows. A file that is already there is overwritten.
        std::ofstream xOut(xPath, std::ios::binary);
        xOut.write(reinterpret_cast<const char*>(rxFile.xBytes.data()), static_cast<std::streamsize>(rxFile.xBytes.size()));
        // Stops at the first failure. The files written before it stay in the folder, so a false
        // result can leave a partial set.
        if (!xOut)
            return false;
    }
    return true;
}

std::vector<GLYNT_HUDContent::File> GLYNT_HUDContent::MakePointerFiles()
{
    std::vector<File> xFiles;
    for (const u32 uKind : {0u, 1u, 2u})
    {
        RC::Image xPointer;
        xPointer.uWidth = 32;
        xPointer.uHeight = 32;
        // Starts fully clear; the loops below set just the pointer's own pixels to opaque white.
        xPointer.xTexels.assign(32 * 32, 0x00000000u);
        for (s32 iY = 0; iY < 32; ++iY)
        {
            for (s32 iX = 0; iX < 32; ++iX)
            {
                bool bOn = false;
                // Kind 0 is a cross of two-pixel lines with a gap of 8 x 8 in the middle, so that
                // the spot it points at stays visible. Kind 1 is an arrow with its tip at (4, 3),
                // growing to 11 pixels and then narrowing. Kind 2 is a slanting stroke that ends
                // in a block at the lower right.
                if (uKind == 0)
                    bOn = (iX == 15 || iX == 16 || iY == 15 || iY == 16) && (iX < 12 || iX > 19 || iY < 12 || iY > 19);
                else if (uKind == 1)
                    bOn = iX >= 4 && iY >= 3 && iX - 4 <= (iY - 3) && iY < 24 && (iX - 4) + (iY - 3) / 2 < 16;
                else
                    bOn = (iX >= 16 && iY >= 15 && iX - iY >= 0 && iX - iY <= 2 && iX < 28) || (iX >= 26 && iY >= 24);
                if (bOn)
                    xPointer.xTexels[static_cast<std::size_t>(iY * 32 + iX)] = 0xFFFFFFFFu;
            }
        }
        // Listed in the order of the kinds drawn above, as the kind is the index. The names go
        // through PagePath like those of the other pictures, although these are stored as DDS.
        const char* const apcNames[] = {"\\tools\\cursor.dds", "\\tools\\arrow.dds", "\\tools\\eyedropper.dds"};
        xFiles.push_back({PagePath(apcNames[uKind]), RC::MakeDDS(xPointer, 32)});
    }
    return xFiles;
}

std::vector<GLYNT_HUDContent::File> GLYNT_HUDContent::MakeInterfaceFiles(std::string* pxError)
{
    // The fonts come first because they depend on a file of the system: without that font
    // installed there is nothing to return, and no other work has been done in vain. MakeFontFiles
    // has already set the error text by then.
    std::vector<File> xFiles = MakeFontFiles("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", pxError);
    if (xFiles.empty())
        return {};
    // Each group is taken by value, since the elements of an initializer list are constant. The
    // copy can then give up its byte buffers to xFiles.
    for (std::vector<File> xMore : {MakeTextFiles(), MakeFiles(), GLYNT_EffectsContent::MakeFiles(),
                                      GLYNT_WeaponViewContent::MakeOverlayFiles(), GLYNT_LevelContent::MakeFiles()})
        xFiles.insert(xFiles.end(), std::make_move_iterator(xMore.begin()), std::make_move_iterator(xMore.end()));
    // The engine's debug text draws with its own fixed-pitch grid.
    const RC::Image xDebugFont =
        Tevra_FontRenderer::RenderDebugFontGrid("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    // An image without texels is how the renderer's failure shows here. The whole set is given up,
    // so an empty list stays the one sign of failure.
    if (xDebugFont.xTexels.empty())
    {
        if (pxError)
            *pxError = "the debug text's font could not be drawn";
        return {};
    }
    xFiles.push_back({PagePath("\\tools\\font.dds"), RC::MakeDDS(xDebugFont, 32)});
    const std::vector<File> xPointers = MakePointerFiles();
    xFiles.insert(xFiles.end(), xPointers.begin(), xPointers.end());
    // The chat filter's word list, read at every start: a chunk file that lists no words.
    Tevra_ChunkWriter xWords;
    xWords.WriteEndMarker();
    xFiles.push_back({"Text/bndwrds.tvx", xWords.GetData()});
    return xFiles;
}

bool GLYNT_HUDContent::WriteFiles(const std::string& xFolder)
{
    // The reason for a failure is not asked for, so false can mean that the content could not be
    // made or that a file could not be written. A caller who needs the reason calls
    // MakeInterfaceFiles and the other WriteFiles itself.
    const std::vector<File> xFiles = MakeInterfaceFiles(nullptr);
    return !xFiles.empty() && WriteFiles(xFolder, xFiles);
}
