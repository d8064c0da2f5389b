#pragma once
// Tevra_3dDecal_System: the 3D bullet holes of the level, 64 slots reused in creation order (the 65th decal since
// the last reset replaces the first). A decal is placed only where the surface is flat enough around the hit and
// no other 3D decal sits; otherwise the caller makes a flat decal instead. Decals never expire; a level reset
// clears them.
//
// The templates are the game's: it installs the lookup that gives a template by ID. The layers are drawn through
// the sorted render queue in three batches: holes, then caps, after the sky and before the level; blends after
// the entities.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_3dDecalTemplate;
class Tevra_3dDecal;

class Tevra_3dDecal_System
{
public:
    static constexpr u32 MAX_3D_DECALS = 64;
    // A polygon lies flat enough under a decal when its face normal is this close (squared) to the decal's normal
    // (about 18 degrees).
    static constexpr f32 FLATNESS_LIMIT = 0.1f;

    // The template of an ID, or null (the game reports an ID it does not have).
    using TemplateLookup = const Tevra_3dDecalTemplate* (*)(u32 uTemplateID);
    static void SetTemplateLookup(TemplateLookup pfnLookup);

    static void Initialise();
    static void Shutdown();
    static void ResetLevel();
    static bool IsInitialised();

    // True when a decal was placed; false (nothing changed) when the template or its hole shape is missing, the
    // box around the hit holds no level polygon or one that is not flat, or it overlaps a decal in place.
    static bool Create3dDecal(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xNormal, u32 uTemplateID,
                              f32 fAngle, f32 fScaleX, f32 fScaleY, f32 fScaleZ);

    // With exactly one camera in use the layers are pulled towards it; otherwise they keep their places.
    static void Update();
    static void RenderHolesAndCaps();
    static void RenderBlends();

    // Decals made since the last reset, and the slots in use (at most 64).
    static u32 GetCount();
    static u32 GetNumberInUse();
    static Tevra_3dDecal* GetDecal(u32 uSlot);
};
