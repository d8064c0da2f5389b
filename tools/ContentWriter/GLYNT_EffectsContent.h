#pragma once
// The effects' content, drawn in code: the beam tile file "graphics\beams.tvx" with its page and the two tracer
// tiles, and the decal textures "\specialfx\blood_decal.tga" and "\specialfx\dec_gry.tga".
//
// Decals are drawn multiplying the surface by twice the texel, so the decal textures are mid grey (128) wherever
// they leave the wall as it is: darker marks darken it, lighter ones lighten it.

#include "tools/ContentWriter/GLYNT_HUDContent.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <vector>

namespace GLYNT_EffectsContent
{
// The beam tile page: two square tiles, white, their opacity brightest along the diagonal a ribbon runs on.
Tevra_RenderContent::Image MakeBeamPage(std::vector<Tevra_RenderContent::Tile>& rxTiles);
// 256 x 256: bullet holes in a 4 x 4 grid of 32-pixel cells in the top-left quarter; a footprint in the cell of
// templates 16..19 (u 0.5..0.95, v 0..0.45); mid grey elsewhere.
Tevra_RenderContent::Image MakeGreyDecals();
// 64 x 64: a dark red splash on mid grey.
Tevra_RenderContent::Image MakeBloodDecal();

std::vector<GLYNT_HUDContent::File> MakeFiles();
} // namespace GLYNT_EffectsContent
