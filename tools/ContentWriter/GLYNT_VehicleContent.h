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
//
// The humvee (wheeled vehicle type 1, skin "wv_truck"): a body on four wheels (bones 1..4) with a cab, its driver
// ("humvee_driver_ranger" or "_delta" on the marker "driver") and an open bed whose "bloke1" carries the .50 cal;
// "detach1" beside the bed, "exhaust" at the back, "trail1".."trail4" under the wheels, "damage" over the engine. Its animations: standing,
// driving, six wreck poses, the front wheels' steering and the wheels' roll, named in its row ("wv_truck") of the
// animation table "wheeled_vehicle".
//
// The transport little bird (helicopter type 0, skin "heli_transport") with its rotors, canopy and pilot as parts,
// the gun little bird (type 2, "heli_scout") with its two pods angled down, the black hawk (type 1,
// "heli_gunship") with its parts, five cabin seats and the four rope arms "rope1".."rope4", the fast ropes' three
// segment skins with their thrown, in-use and let-go animations, and the target boat (boat type 2, skin
// "boat_patrol") with its rest, death and down poses.

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>

namespace GLYNT_VehicleContent
{
constexpr const char* METAL_TEXTURE = "\\depot\\metal.tga";
constexpr float PIVOT_HEIGHT = 1.0f;
// The humvee (wheeled vehicle type 1), its drivers and its row of the "wheeled_vehicle" table.
constexpr int HUMVEE_TYPE = 1;
constexpr unsigned WHEELED_PRIMARY_STATES = 10;
constexpr unsigned WHEELED_COLUMNS = 6;
// The animations of turret type t: rest, pan, tilt, fire.
const char* GetTurretAnimationName(int iType, int iState);
void Write(Tevra_ChunkWriter& rxWriter);
} // namespace GLYNT_VehicleContent
