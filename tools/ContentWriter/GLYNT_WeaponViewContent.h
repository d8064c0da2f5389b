#pragma once
// The first-person weapon's content: the skins "left_arm" and "right_arm" (a shoulder and a hand each; the right
// hand holds the marker "trigger", the left "trigger_left"), the rifle "fp_rifle" (its muzzle 0x0001A7D2 at the
// end of the barrel, its ejection port 0x03CEFCA1 on the right side, a "lens" marker) and, for every action the
// rifle's tables name, an animation of each of the three: the rifle kicks back on "fire", the arms sway on the
// idles and bob on the movement cycles; the rest hold still.

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

namespace GLYNT_WeaponViewContent
{
// The skins, their section boxes and markers, and the animations, into one resource file's chunks.
void Write(Tevra_ChunkWriter& rxWriter);
} // namespace GLYNT_WeaponViewContent
