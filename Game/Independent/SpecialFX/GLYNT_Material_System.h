#pragma once
// GLYNT_Material_System: what surfaces look and sound like when they are hit, fallen on or walked over. The
// engine's materials carry a surface-type word; its low byte is the game's material type (0..15, the raw 9 read
// as 8), which picks a row of the tables here: an impact particle effect with a cap on how many of it live at
// once, impact, footstep and body-fall sounds, and bullet holes (a 3D hole on the surfaces that have them, a flat
// decal elsewhere).
//
// The hit-effect cap: with n live instances of a row's effect and the row's limit L, a new hit always makes one
// while n is at most L / 2; above that it makes one when a random integer in 0..L/2 is below L - n, so the
// chance falls linearly to nothing at L.
//
// Sounds and flat decals go through hooks (the sound system and the flat decal system by default) so that a
// test or a tool can watch them.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_Material_System
{
public:
    static constexpr u32 NUM_HIT_TYPES = 16;
    static constexpr u32 HIT_TYPE_UNKNOWN_ENTITY = 4; // an entity the client does not know reads as this row
    static constexpr u32 MATERIAL_TYPE_WATER = 5;
    static constexpr u32 DUST_EFFECT = 0xDA375B79;     // body falls and footsteps
    static constexpr u32 FLAT_BULLET_HOLE_DECAL = 21;  // the decal system picks one of its bullet holes
    static constexpr u32 LEFT_FOOTPRINT_DECAL = 16;
    static constexpr u32 RIGHT_FOOTPRINT_DECAL = 17;
    static constexpr u32 NUM_3D_BULLET_HOLES = 3;
    static constexpr f32 NO_CAMERA_DISTANCE = 1e30f;

    struct HitRow
    {
        u32 uEffectTemplate; // 0: none
        u32 uLimit;
        s32 iSoundBase;      // -1: silent
    };

    struct Hooks
    {
        // A positioned one-shot sound (outer radius first). Default: the sound system.
        bool (*pfnPlaySound3D)(s32 iSoundID, const Tevra_Vector_3& xPosition, f32 fOuterRadius, f32 fInnerRadius,
                               f32 fVolume, f32 fPitch) = nullptr;
        // A 2D one-shot sound. Default: the sound system.
        bool (*pfnPlaySound2D)(s32 iSoundID, f32 fVolume) = nullptr;
        // A flat decal of the template at the point on the surface with the normal. Default: none is made.
        void (*pfnCreateDecal)(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xNormal, u32 uTemplate,
                               f32 fScale, f32 fAngle) = nullptr;
    };
    // Null members take the defaults. The table is shared by every installer: one that links a single entry
    // takes the table (GetHooks), sets its entry and gives it back, so the entries others installed stay.
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    static const HitRow& GetHitRow(u32 uHitType);

    // The game material type of an engine material (0 for one that does not exist).
    static u32 GetMaterialType(s32 iMaterial);
    // The type of the surface at most 0.5 m straight below (+y) the point; false when nothing is there.
    static bool GetMaterialTypeBelow(const Tevra_Vector_3& xPosition, u32& ruType);

    // Impact particles, sound and bullet hole of a hit of the type (0..15; others are reported and dropped).
    // The direction is accepted and not used.
    static void CreateHitParticles(u32 uHitType, const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                   const Tevra_Vector_3& xNormal);
    // Dust and a thud where a body lands; the dust effect's ID or 0.
    static u32 CreateBodyFallParticles(const Tevra_Vector_3& xPosition);
    // A footstep's sound, print and dust; the material type found (5 in water), 0 when nothing was done.
    static u32 CreateFootstepParticles(const Tevra_Vector_3& xPosition, bool bLeftFoot, f32 fDecalAngle,
                                       u32 uUnused, bool bQuiet, bool b2DSound);
    static void PlayBodyHitSound(u32 uUnused, const Tevra_Vector_3& xPosition);

    // The squared distance to the nearest active camera; 1e30 with none.
    static f32 GetNearestCameraDistanceSquared(const Tevra_Vector_3& xPosition);

    // Whether one more hit effect may start while uLive of its kind live (one random draw above half the limit).
    static bool ShouldCreateHitEffect(u32 uLive, u32 uLimit);
};
