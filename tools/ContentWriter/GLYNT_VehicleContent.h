#pragma once
// The vehicles' content, made in code: one pack (its own material, the painted metal) holding the gun turrets'
// skins "turret_mg", "turret_aa" and "turret_grenade" (the game's turret types 0, 1 and 2): a post (bone 0), a
// yoke that turns about the vertical 1 m up (bone 1, the pan) and the gun on it (bone 2, the tilt), drawn as boxes
// of painted metal, with the markers "bloke1" (where the gunner stands, 1 m behind the post on the ground, turning
// with the yoke), "detach1" (where he is put down, 1.5 m to the post's right) and "muzzle" (the gun's end).
//
// Each type's animations, named so that the game finds them under its fixed IDs: the rest pose, the firing pose
// (the gun kicked back 5 cm), the pan (only the yoke: a whole clockwise turn over the animation's length, so that
// the pan position p shows the heading 2 pi p) and the tilt (only the gun: from 45 degrees up at 0 to 45 degrees
// down at 1).

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>

namespace GLYNT_VehicleContent
{
constexpr const char* METAL_TEXTURE = "\\depot\\metal.tga";
constexpr float PIVOT_HEIGHT = 1.0f;
// The animations of turret type t: rest, pan, tilt, fire.
const char* GetTurretAnimationName(int iType, int iState);
void Write(Tevra_ChunkWriter& rxWriter);
} // namespace GLYNT_VehicleContent
