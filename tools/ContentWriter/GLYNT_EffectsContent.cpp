/*
 * Draws the effects' pictures texel by texel and packs them as files in memory; nothing here
 * touches the disk. The beam page and its tile records are made together, because the records'
 * texture coordinates come from the same tile size that placed the drawing. The decals start as a
 * full sheet of mid grey and get their marks drawn over it, so whatever stays undrawn has no
 * effect on a wall. MakeFiles runs the drawing functions and wraps their results as TGA images and
 * one chunk file.
 */
#include "tools/ContentWriter/GLYNT_EffectsContent.h"

#include "Game/Independent/SpecialFX/GLYNT_Beam_Templates.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <cmath>

namespace RC = Tevra_RenderContent;

namespace
{
constexpr u32 MID_GREY = 0xFF808080;

// Clamps the level to 0..1 before scaling, so a level out of range cannot spill into the next
// channel. Level 0.5 gives 127.5, which rounds up to 128, the same texel as MID_GREY.
u32 Grey(f32 fLevel)
{
    const u32 u = static_cast<u32>(std::lround(std::fmin(std::fmax(fLevel, 0.0f), 1.0f) * 255.0f));
    return 0xFF000000 | u << 16 | u << 8 | u;
}

// A smooth hole: dark in the middle, a darker rim, a lighter ring of chipped surface around it.
void DrawHole(RC::Image& rxImage, u32 uLeft, u32 uTop, u32 uSize, u32 uVariant)
{
    const f32 fCentre = static_cast<f32>(uSize) * 0.5f;
    // In a 32-pixel cell the four variants have radii 5.12, 5.76, 6.4 and 7.04. The ring reaches
    // 1.8 radii, at most 12.7 pixels, so it stays inside the 16 pixels from centre to cell edge.
    const f32 fRadius = static_cast<f32>(uSize) * (0.16f + 0.02f * static_cast<f32>(uVariant % 4));
    for (u32 y = 0; y < uSize; ++y)
        for (u32 x = 0; x < uSize; ++x)
        {
            const f32 fD = std::hypot(static_cast<f32>(x) + 0.5f - fCentre, static_cast<f32>(y) + 0.5f - fCentre);
            f32 fLevel = 0.5f;
            if (fD < fRadius)
                fLevel = 0.08f + 0.1f * fD / fRadius;
            else if (fD < fRadius * 1.8f)
                fLevel = 0.62f - 0.1f * (fD - fRadius) / fRadius;
            rxImage.xTexels[(uTop + y) * rxImage.uWidth + uLeft + x] = Grey(fLevel);
        }
}
} // namespace

RC::Image GLYNT_EffectsContent::MakeBeamPage(std::vector<RC::Tile>& rxTiles)
{
    constexpr u32 SIZE = 64;
    constexpr u32 TILE = 32;
    RC::Image xPage{SIZE, SIZE, std::vector<u32>(SIZE * SIZE, 0)};
    // Two square tiles side by side. A ribbon runs along the tile's diagonal from its top-left to its bottom-right
    // corner, and its edges lie half the tile away from it: the glow is brightest on the diagonal.
    const f32 afPeak[2] = {1.0f, 0.6f};
    // The page has room for two tiles and afPeak has two entries, so NUM_TRACERS must not exceed 2
    // unless both grow.
    for (u32 uTile = 0; uTile < GLYNT_Beam_Templates::NUM_TRACERS; ++uTile)
    {
        const u32 uLeft = uTile * TILE;
        for (u32 y = 0; y < TILE; ++y)
            for (u32 x = 0; x < TILE; ++x)
            {
                const f32 fU = (static_cast<f32>(x) + 0.5f) / TILE;
                const f32 fV = (static_cast<f32>(y) + 0.5f) / TILE;
                // Falls from 1 on the diagonal to 0 where u and v differ by half a tile. Eight
                // rows off the diagonal it is 0.5, squared 0.25, so the first tile's alpha there
                // is 64 and the second's 38.
                const f32 fAcross = std::fmax(0.0f, 1.0f - 2.0f * std::fabs(fU - fV));
                const f32 fLevel = afPeak[uTile] * fAcross * fAcross;
                const u32 uLevel = static_cast<u32>(std::lround(fLevel * 255.0f));
                xPage.xTexels[y * SIZE + uLeft + x] = uLevel << 24 | 0x00FFFFFF;
            }
        rxTiles.push_back({static_cast<f32>(uLeft) / SIZE, 0.0f, static_cast<f32>(uLeft + TILE) / SIZE,
                           static_cast<f32>(TILE) / SIZE, static_cast<f32>(SIZE), static_cast<f32>(SIZE),
                           GLYNT_Beam_Templates::TRACER_TILE_NAMES[uTile]});
    }
    return xPage;
}

RC::Image GLYNT_EffectsContent::MakeGreyDecals()
{
    constexpr u32 SIZE = 256;
    RC::Image xImage{SIZE, SIZE, std::vector<u32>(SIZE * SIZE, MID_GREY)};
    // Fifteen cells, so the sixteenth, at (96, 96), stays mid grey. The column also picks the
    // variant, which makes the holes grow from left to right.
    for (u32 uCell = 0; uCell < 15; ++uCell)
        DrawHole(xImage, (uCell % 4) * 32, (uCell / 4) * 32, 32, uCell);
    // A footprint: an oval sole and a heel, darker than the surface.
    const f32 fLeft = 0.5f * SIZE, fTop = 0.0f, fWidth = 0.45f * SIZE, fHeight = 0.45f * SIZE;
    for (u32 y = 0; y < static_cast<u32>(fHeight); ++y)
        for (u32 x = static_cast<u32>(fLeft); x < static_cast<u32>(fLeft + fWidth); ++x)
        {
            const f32 fU = (static_cast<f32>(x) + 0.5f - fLeft) / fWidth;
            const f32 fV = (static_cast<f32>(y) + 0.5f - fTop) / fHeight;
            // The sole spans v 0.04..0.60 and the heel 0.62..0.94, which leaves a thin strip of
            // mid grey between them.
            const f32 fSole = std::hypot((fU - 0.5f) / 0.28f, (fV - 0.32f) / 0.28f);
            const f32 fHeel = std::hypot((fU - 0.5f) / 0.2f, (fV - 0.78f) / 0.16f);
            if (fSole < 1.0f || fHeel < 1.0f)
                xImage.xTexels[y * SIZE + x] = Grey(0.36f);
        }
    return xImage;
}

RC::Image GLYNT_EffectsContent::MakeBloodDecal()
{
    constexpr u32 SIZE = 64;
    RC::Image xImage{SIZE, SIZE, std::vector<u32>(SIZE * SIZE, MID_GREY)};
    for (u32 y = 0; y < SIZE; ++y)
        for (u32 x = 0; x < SIZE; ++x)
        {
            const f32 fX = static_cast<f32>(x) + 0.5f - 32.0f;
            const f32 fY = static_cast<f32>(y) + 0.5f - 32.0f;
            const f32 fAngle = std::atan2(fY, fX);
            // Whole multiples of the angle make the outline close where atan2 jumps from pi to
            // -pi. The radius stays within 10..26, so the splash cannot touch the texture's edge
            // at 32.
            const f32 fRadius = 18.0f + 5.0f * std::sin(5.0f * fAngle) + 3.0f * std::cos(3.0f * fAngle);
            if (std::hypot(fX, fY) < fRadius)
                xImage.xTexels[y * SIZE + x] = 0xFF500808;
        }
    return xImage;
}

std::vector<GLYNT_HUDContent::File> GLYNT_EffectsContent::MakeFiles()
{
    std::vector<GLYNT_HUDContent::File> xFiles;
    std::vector<RC::Tile> xTiles;
    // This call also fills xTiles, so it has to come before the tile records are written.
    const RC::Image xPage = MakeBeamPage(xTiles);
    const std::string xPageName = "\\specialfx\\beams.tga";
    Tevra_ChunkWriter xWriter;
    RC::WriteTextureNames(xWriter, {xPageName});
    RC::WriteTiledTexture(xWriter, xPageName, xTiles);
    xWriter.WriteEndMarker();
    xFiles.push_back({"Graphics/specialfx/beams.tga", RC::MakeTGA(xPage, 32)});
    xFiles.push_back({"Graphics/beams.tvx", xWriter.GetData()});
    xFiles.push_back({"Graphics/specialfx/dec_gry.tga", RC::MakeTGA(MakeGreyDecals(), 32)});
    xFiles.push_back({"Graphics/specialfx/blood_decal.tga", RC::MakeTGA(MakeBloodDecal(), 32)});
    return xFiles;
}
