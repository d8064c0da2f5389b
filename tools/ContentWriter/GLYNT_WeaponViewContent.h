#pragma once
// The first-person weapon's content, drawn as boxes with its own textures and materials: the skins "left_arm" and
// "right_arm" (a shoulder and a hand each, made around the eye's place in the weapon view; the right hand holds
// the marker "trigger", the left "trigger_left"), the rifle "fp_rifle" (its muzzle 0x0001A7D2 at the end of the
// barrel, its ejection port 0x03CEFCA1 on the right side, a "lens" marker) and, for every action the
// rifle's tables name, an animation of each of the three: the rifle kicks back on "fire", the arms sway on the
// idles and bob on the movement cycles; the rest hold still.

#include "tools/ContentWriter/GLYNT_HUDContent.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <vector>

namespace GLYNT_WeaponViewContent
{
// The skins, their section boxes and markers, and the animations, into one resource file's chunks.
void Write(Tevra_ChunkWriter& rxWriter);
// The scope overlays "\HUD\Overlays\O_*.tga" the inventory asks for: black with a clear round sight and a
// cross-hair (two sights for the binoculars, a green tint for the night-vision ones).
std::vector<GLYNT_HUDContent::File> MakeOverlayFiles();
} // namespace GLYNT_WeaponViewContent
