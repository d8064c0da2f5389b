#pragma once
// The levels' pictures, drawn in code: the surface textures the demo levels' materials name ("\depot\*.tga":
// concrete, plaster, wood, painted metal, hazard stripes, brass, and the muzzle flash's glow, drawn added to the
// picture by its alpha), the fixed textures the renderers ask for
// ("\specialfx\spheremap1.bmp", "\graphicnovel\expattenuation.dds", "\graphicnovel\detail.dds",
// "\specialfx\splash.bmp", "\specialfx\corona.bmp", "\graphicnovel\shadow2.bmp", "\specialfx\heathaze.bmp",
// "\tools\fog.bmp") and the
// particle atlas "\specialfx\partclfx.tga" (four by four cells: a soft puff, a spark streak, a droplet and a glow
// in the first row, white, shaped by their alpha).
//
// Depot's sky: six faces "\sky\depot_*.tga" (below, south, north, east, west, above, the sky box's slot order),
// painted from the direction each texel shows.
//
// The detail texture is mid grey with a little grain: it is multiplied in at twice its value, so grey leaves the
// surface as it is.

#include "tools/ContentWriter/GLYNT_HUDContent.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <string>
#include <vector>

namespace GLYNT_LevelContent
{
// The surface textures by their engine names, in the order the levels' materials list them.
const std::vector<std::string>& SurfaceTextureNames();
Tevra_RenderContent::Image MakeSurface(const std::string& xName);
Tevra_RenderContent::Image MakeParticleAtlas();
// The unit direction of Depot's sun (x east, y down, z north): low over the east wall.
inline constexpr f32 SUN_DIRECTION[3] = {0.92f, -0.38f, 0.1f};
const std::vector<std::string>& SkyFaceNames();
Tevra_RenderContent::Image MakeSkyFace(u32 uFace);
std::vector<GLYNT_HUDContent::File> MakeFiles();
} // namespace GLYNT_LevelContent
