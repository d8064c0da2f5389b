#pragma once
// GLYNT_Explosion_System: every explosion of the game (grenades, launched grenades, shells, claymores, satchel
// charges, trembler bombs, vehicles, scenery, mortar fields, minefields, explosion entities), driven by the table of
// explosion types (GLYNT_ExplosionType.h).
//
// On the host, Explode damages what lies within reach (type 3 damage records, full power inside the inner radius,
// falling linearly to nothing at the reach), shocks humans with a flash type, lets the AI hear it, and reaches the
// ragdolls, bomb sites and chained explosion entities through GLYNT_Explosion_World; SendExplosionMessage then tells
// every client, whose HandleClientMessage shows it with PlayExplosionEffects: the particle effect, the sound, the
// debris, the surface effects, and for each local player the shakes and the screen flash.
//
// Reach. The distance to an object is measured to its explosion target point when it has one (players and team-1
// NPCs), else to its body's box, with heights counting three times. Only a target point is shielded: with walls in
// the line the reach shrinks by half their summed stopping power. GetDamageFactor, for shock and flash, reaches
// from 0.2 of the outer radius (facing away) to all of it (facing the blast), shrunk by 0.8 of the stopping power
// between.
//
// Stateless apart from the table. Main thread only.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Message;

class GLYNT_Explosion_System
{
public:
    static constexpr f32 DAMAGE_FACTOR_LIFT = 1.0f;    // GetDamageFactor measures from this far above the blast
    static constexpr f32 SIGHT_LINE_LIFT = 0.25f;      // Explode's line to a target point starts this far up
    static constexpr f32 BODY_POINT_LIFT = 1.0f;       // an object without a body is aimed at this far above it
    static constexpr f32 HEIGHT_WEIGHT = 3.0f;         // vertical distances count this many times
    static constexpr f32 MIN_REACH_BEYOND_INNER = 0.1f;
    static constexpr s32 AI_TEAM_USARMY = 1;
    static constexpr s32 FLASH_IMMUNE_TEAM = 2;        // humans of this team ignore which way they face
    static constexpr f32 SURFACE_PLAYER_RADIUS = 20.0f;
    static constexpr f32 SURFACE_CENTRE_SHIFT = 2.5f;

    // ---- The host ----
    // The explosion of a type at a point. The owner is the actor or player responsible (999 for none); the weapon
    // type goes into the damage records (52 for none). Type 0 does nothing; a type outside the table is reported
    // and does nothing.
    static void Explode(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uExplosionType, u32 uWeaponType);
    // Tells every client; nothing for type 0 or a type outside the table.
    static void SendExplosionMessage(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                     u32 uExplosionType);
    // 0..1: how strongly an explosion reaches a target that faces the way given. uIgnore is the target's own body,
    // which never stands between it and the blast.
    static f32 GetDamageFactor(const Tevra_Vector_3& xTarget, const Tevra_Vector_3& xFacing,
                               const Tevra_Vector_3& xExplosion, u32 uExplosionType, bool bIgnoreFacing,
                               Tevra_Guid uIgnore = TEVRA_GUID_UNREGISTERED);
    // The AI hears an explosion its owner, a server actor, set off.
    static void MakeAISound(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uExplosionType);
    // The push a ragdoll with the box takes: false when the blast does not reach it.
    static bool GetRagdollPush(const Tevra_Vector_3& xPosition, const Tevra_BoundingBox& xBox, u32 uExplosionType,
                               Tevra_Vector_3& rxPush);

    // ---- A client ----
    // The effects of an explosion; the particle effect's ID (0 without one). Type 0, or a type outside the table
    // (reported), shows nothing.
    static u32 PlayExplosionEffects(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                    u32 uExplosionType);
    // The same for a type that arrived from another machine inside another record (a level object's create data,
    // a smoke trail): one outside the table is logged as remote input, not asserted, and shows nothing.
    static u32 PlayReceivedExplosionEffects(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                            u32 uExplosionType);
    // GLYNT_MSG_EXPLOSION from the host: checked (the host's own, 28 bytes, finite, type 0..19) and shown; a bad one
    // is reported and shows nothing. False for a refused or foreign message.
    static bool HandleClientMessage(Tevra_Message* pxMessage);
    static void PlayExplosionSound(const Tevra_Vector_3& xPosition, u32 uExplosionType);
    // Between the minimum and maximum fragments (inclusive), each with the four parameters.
    static void SpawnDebris(const Tevra_Vector_3& xPosition, u32 uMinimum, u32 uMaximum, f32 fA, f32 fB, f32 fC,
                            f32 fD);
    // Small, middle and large bursts on the level's triangles around the point (set 0 or 1).
    static void SpawnSurfaceEffects(const Tevra_Vector_3& xPosition, f32 fRadius, bool bSet);
};
