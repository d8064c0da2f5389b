#pragma once
// What a shape that breaks as a whole leaves where it stood: an animated skin under the shape's own name, drawn as
// the shape's box, and its one animation under the same name, in which the box tips over the foot of its +x side
// and comes to lie on the ground. The fragment system plays it once, the game lets it lie a while and fades it.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>

namespace GLYNT_FragmentContent
{
// Bone 0 the root at the shape's origin, bone 1 the hinge at (MaxX, MaxY, 0) carrying the box; the fall takes
// fSeconds, quickening as it goes.
void WriteToppling(Tevra_ChunkWriter& rxWriter, const std::string& xName, const Tevra_BoundingBox& xBox, f32 fSeconds);
} // namespace GLYNT_FragmentContent
