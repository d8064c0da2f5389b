/*
 * Turns a surface type into particles, sounds and marks for bullet hits, body falls and footsteps.
 * Hits arrive with their type already known, while falls and steps first measure the distance to
 * the nearest camera and then probe the ground below for its type. The type indexes the constant
 * tables, so it is brought into range or rejected before use. Sounds and flat decals go through
 * one shared set of hooks, looked up at the time of each event, so a change of hooks takes effect
 * from the next one.
 */
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"

#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/SpecialFX/Tevra_3dDecal_System.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
constexpr u32 ALL_CAMERAS = 0xF;
// Both ranges are squared because they are compared with GetNearestCameraDistanceSquared, which
// takes no square root.
constexpr f32 HEARING_RANGE_SQUARED = 900.0f; // 30 m
constexpr f32 DUST_RANGE_SQUARED = 400.0f;    // 20 m
constexpr f32 SURFACE_PROBE_LENGTH = 0.5f;
constexpr f32 SHALLOW_WATER_DEPTH = 0.4f;
using Tevra_Maths::TWO_PI;

// Indexed by material type. Row 10 is the silent one, and row 11 has a sound but no particles.
// Rows 12 to 15 repeat rows 2, 4, 6 and 7.
constexpr GLYNT_Material_System::HitRow s_axHitRows[GLYNT_Material_System::NUM_HIT_TYPES] = {
    {0x5E0B1286, 20, 1500}, {0x76C6B325, 20, 1529}, {0x5E0B1286, 20, 1500}, {0x76C6B325, 20, 1529},
    {0xC0F1A428, 20, 1506}, {0xF1AB0F75, 20, 1500}, {0xAF285618, 20, 1526}, {0xF83CCE2E, 10, 1500},
    {0xE52215BB, 20, 1500}, {0xE52215BB, 20, 1500}, {0xFB065160, 20, -1},   {0, 20, 1500},
    {0x5E0B1286, 20, 1500}, {0xC0F1A428, 20, 1506}, {0xAF285618, 20, 1526}, {0xF83CCE2E, 10, 1500},
};

// The first of five consecutive sound IDs for each type: type 5 starts at 1724, so a step on it
// plays one of 1724..1728. A new base needs all five IDs to exist.
constexpr s32 s_aiFootstepSoundBase[GLYNT_Material_System::NUM_HIT_TYPES] = {
    1700, 1700, 1706, 1712, 1718, 1724, 1730, 1706, 1700, 1700, 1700, 1700, 1706, 1718, 1730, 1706,
};

constexpr s32 s_aiBodyFallSound[GLYNT_Material_System::NUM_HIT_TYPES] = {
    1747, 1747, 1746, 1747, 1746, 1748, 1749, 1746, 1747, 1747, 1747, 1746, 1746, 1746, 1746, 1746,
};

// Matches the hook's signature, which takes the position by reference where the sound system wants
// a pointer, so that callers can choose between hook and default in one expression.
bool DefaultPlaySound3D(s32 iSoundID, const Tevra_Vector_3& xPosition, f32 fOuterRadius, f32 fInnerRadius,
                        f32 fVolume, f32 fPitch)
{
    return Tevra_Sound_System::PlayOneShotSound3D(iSoundID, &xPosition, fOuterRadius, fInnerRadius, fVolume, fPitch);
}

bool DefaultPlaySound2D(s32 iSoundID, f32 fVolume)
{
    return Tevra_Sound_System::PlayOneShotSound(iSoundID, fVolume);
}

// Starts with null entries: sounds then use the defaults above, and no flat decals are made until
// an installer sets that entry.
GLYNT_Material_System::Hooks s_xMaterialHooks;

// A small random integer 0..n-1: the upper 31 bits of a draw, reduced.
using Tevra_Maths::RandomBelow;

// The effect faces straight up, which is -y here. The failure text is passed in so that the assert
// tells a body fall from a footstep.
u32 CreateDust(const Tevra_Vector_3& xPosition, const char* pcFailure)
{
    const u32 uEffectID = Tevra_PFX_Entity_Effect::CreateEffect(xPosition, Tevra_Vector_3(0.0f, -1.0f, 0.0f),
                                                                GLYNT_Material_System::DUST_EFFECT, nullptr,
                                                                ALL_CAMERAS);
    TEVRA_ASSERT(uEffectID != TEVRA_PFX_INVALID_EFFECT_ID, pcFailure);
    return uEffectID;
}
} // namespace

void GLYNT_Material_System::SetHooks(const Hooks& xHooks)
{
    s_xMaterialHooks = xHooks;
}

const GLYNT_Material_System::Hooks& GLYNT_Material_System::GetHooks()
{
    return s_xMaterialHooks;
}

// An unknown type reads as row 0 here, whereas CreateHitParticles drops the whole hit.
const GLYNT_Material_System::HitRow& GLYNT_Material_System::GetHitRow(u32 uHitType)
{
    return s_axHitRows[uHitType < NUM_HIT_TYPES ? uHitType : 0];
}

u32 GLYNT_Material_System::GetMaterialType(s32 iMaterial)
{
    const Tevra_Material* pxMaterial = Tevra_Material_System::GetMaterial(iMaterial);
    if (!pxMaterial)
        return 0;
    // The word comes from a level file: a type beyond the tables reads as the plain type 0.
    const u32 uType = pxMaterial->m_uSurfaceType & 0xFFu;
    // Types 8 and 9 count as one surface, so row 9 of the tables is not reached through this
    // function.
    if (uType == 9)
        return 8;
    return uType < NUM_HIT_TYPES ? uType : 0;
}

// When nothing is hit, ruType is left as it was, so a caller must test the result before using the
// type.
bool GLYNT_Material_System::GetMaterialTypeBelow(const Tevra_Vector_3& xPosition, u32& ruType)
{
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xPosition, Tevra_Vector_3(0.0f, 1.0f, 0.0f), TEVRA_GUID_UNREGISTERED,
                           SURFACE_PROBE_LENGTH);
    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
    // A distance equal to the probe length counts as a miss, so only a surface nearer than 0.5 m
    // is accepted.
    if (rxResult.m_fDistance >= SURFACE_PROBE_LENGTH)
        return false;
    ruType = rxResult.m_uMaterial == Tevra_LOS_Result::NO_MATERIAL ? 0 : GetMaterialType(rxResult.m_uMaterial);
    return true;
}

// With a limit of 20, up to 10 live effects always allow another; at 11 the draw from 0..10 must
// be below 9, a chance of 9 in 11, and at 19 it is 1 in 11. The first test also keeps uLimit -
// uLive from wrapping below zero.
bool GLYNT_Material_System::ShouldCreateHitEffect(u32 uLive, u32 uLimit)
{
    if (uLive >= uLimit)
        return false;
    const u32 uHalf = uLimit / 2;
    return uLive <= uHalf || RandomBelow(uHalf + 1) < uLimit - uLive;
}

void GLYNT_Material_System::CreateHitParticles(u32 uHitType, const Tevra_Vector_3& xPosition,
                                               const Tevra_Vector_3& /*xDirection*/, const Tevra_Vector_3& xNormal)
{
    // The type comes from a shot record that may have crossed the network: it indexes the tables only when valid.
    if (!TEVRA_VERIFY(uHitType < NUM_HIT_TYPES, "hit type out of range"))
        return;
    const HitRow& rxRow = s_axHitRows[uHitType];
    if (rxRow.uEffectTemplate != 0)
    {
        const Tevra_PFX_EffectTemplate* pxTemplate = Tevra_PFX_System::GetEffectTemplate(rxRow.uEffectTemplate);
        // A missing template ends the hit here, without sound or bullet hole. Reaching the effect
        // cap below skips the particles alone.
        if (!pxTemplate)
            return;
        if (ShouldCreateHitEffect(pxTemplate->GetNumInstances(), rxRow.uLimit))
        {
            const u32 uEffectID = Tevra_PFX_Entity_Effect::CreateEffect(xPosition, xNormal, rxRow.uEffectTemplate,
                                                                        nullptr, ALL_CAMERAS);
            TEVRA_ASSERT(uEffectID != TEVRA_PFX_INVALID_EFFECT_ID, "Couldn't create hit particles");
        }
    }

    // One of three consecutive sounds is picked, so a base of 1529 plays 1529, 1530 or 1531. The
    // sign test keeps the silent row from producing a small positive or negative ID.
    if (rxRow.iSoundBase >= 0)
        (s_xMaterialHooks.pfnPlaySound3D ? s_xMaterialHooks.pfnPlaySound3D : DefaultPlaySound3D)(
            rxRow.iSoundBase + static_cast<s32>(RandomBelow(3)), xPosition, 40.0f, 4.0f, 2.0f + Tevra_Random::GetFloat(),
            0.9f + 0.2f * Tevra_Random::GetFloat());

    // The 3D hole is tried for these two types, and only with a single camera in use. If none can
    // be created, control falls through to the flat decal, so the hit can still leave a mark.
    if ((uHitType == 7 || uHitType == 15) && Tevra_Camera::GetNumberOfCameras() == 1)
    {
        const u32 uTemplate = RandomBelow(NUM_3D_BULLET_HOLES);
        const f32 fAngle = Tevra_Random::GetFloat() * TWO_PI;
        if (Tevra_3dDecal_System::Create3dDecal(xPosition, xNormal, uTemplate, fAngle, 1.0f, 1.0f, 1.0f))
            return;
    }
    if (s_xMaterialHooks.pfnCreateDecal)
        s_xMaterialHooks.pfnCreateDecal(xPosition, xNormal, FLAT_BULLET_HOLE_DECAL, 1.0f, 0.0f);
}

u32 GLYNT_Material_System::CreateBodyFallParticles(const Tevra_Vector_3& xPosition)
{
    const f32 fDistance = GetNearestCameraDistanceSquared(xPosition);
    // With no active camera the distance is 1e30, so this test also ends the call before the
    // ground probe is made.
    if (fDistance >= HEARING_RANGE_SQUARED)
        return 0;
    u32 uType = 0;
    if (!GetMaterialTypeBelow(xPosition, uType))
        return 0;
    // Water keeps its own entry. For other ground the entry is drawn from the whole table, and a
    // draw of 5 becomes 0 so that the water entry is not used on land.
    u32 uEntry = MATERIAL_TYPE_WATER;
    if (uType != MATERIAL_TYPE_WATER)
    {
        uEntry = RandomBelow(NUM_HIT_TYPES);
        if (uEntry == MATERIAL_TYPE_WATER)
            uEntry = 0;
    }
    (s_xMaterialHooks.pfnPlaySound3D ? s_xMaterialHooks.pfnPlaySound3D : DefaultPlaySound3D)(
        s_aiBodyFallSound[uEntry], xPosition, -1.0f, -1.0f, 1.0f, 1.0f);
    // The sound has already played by now: between 20 m and 30 m a fall is heard but raises no
    // dust, and the result is 0.
    if (fDistance > DUST_RANGE_SQUARED)
        return 0;
    return CreateDust(xPosition, "Couldn't create body fall particles");
}

// A result of 0 can mean plain ground as well as no step at all, because type 0 is returned like
// the others.
u32 GLYNT_Material_System::CreateFootstepParticles(const Tevra_Vector_3& xPosition, bool bLeftFoot, f32 fDecalAngle,
                                                   u32 /*uUnused*/, bool bQuiet, bool b2DSound)
{
    const f32 fDistance = GetNearestCameraDistanceSquared(xPosition);
    if (fDistance > HEARING_RANGE_SQUARED)
        return 0;
    auto pfnPlay3D = s_xMaterialHooks.pfnPlaySound3D ? s_xMaterialHooks.pfnPlaySound3D : DefaultPlaySound3D;

    // The sea is tested before the ground probe, as it has no need of a surface below. Since y
    // points down, a larger y than the sea height means under water: with the sea at 2.0, a foot
    // at 2.3 is 0.3 deep and plays 1740..1743, and one at 2.5 plays 1724..1727. This path leaves
    // no print or dust and ignores bQuiet and b2DSound.
    if (GLYNT_GlobalParameters::IsSeaEnabled() && xPosition.y > GLYNT_GlobalParameters::GetSeaHeight())
    {
        const f32 fDepth = xPosition.y - GLYNT_GlobalParameters::GetSeaHeight();
        const s32 iBase = fDepth < SHALLOW_WATER_DEPTH ? 1740 : 1724;
        pfnPlay3D(iBase + static_cast<s32>(RandomBelow(4)), xPosition, -1.0f, -1.0f, 1.0f, 1.0f);
        return MATERIAL_TYPE_WATER;
    }

    u32 uType = 0;
    if (!GetMaterialTypeBelow(xPosition, uType))
        return 0;
    const s32 iSound = s_aiFootstepSoundBase[uType] + static_cast<s32>(RandomBelow(5));
    const f32 fVolume = bQuiet ? 0.7f : 1.0f;
    if (b2DSound)
        (s_xMaterialHooks.pfnPlaySound2D ? s_xMaterialHooks.pfnPlaySound2D : DefaultPlaySound2D)(iSound, fVolume);
    else
        pfnPlay3D(iSound, xPosition, -1.0f, -1.0f, fVolume, 1.0f);

    // Prints are left on type 1 alone, while dust rises from types 0 and 1 and only within 20 m of
    // a camera.
    if (uType == 1 && s_xMaterialHooks.pfnCreateDecal)
        s_xMaterialHooks.pfnCreateDecal(xPosition, Tevra_Vector_3(0.0f, -1.0f, 0.0f),
                                        bLeftFoot ? LEFT_FOOTPRINT_DECAL : RIGHT_FOOTPRINT_DECAL, 1.0f, fDecalAngle);
    if (uType <= 1 && fDistance <= DUST_RANGE_SQUARED)
        CreateDust(xPosition, "Couldn't create footstep particles");
    return uType;
}

// Picks one of 1509, 1510 and 1511 without a range test or ground probe, so the surface has no
// influence on it.
void GLYNT_Material_System::PlayBodyHitSound(u32 /*uUnused*/, const Tevra_Vector_3& xPosition)
{
    (s_xMaterialHooks.pfnPlaySound3D ? s_xMaterialHooks.pfnPlaySound3D : DefaultPlaySound3D)(
        1509 + static_cast<s32>(RandomBelow(3)), xPosition, -1.0f, -1.0f, 1.0f, 1.0f);
}

// Starting from a value far above both ranges lets callers treat having no active camera as being
// too far away, with no separate check.
f32 GLYNT_Material_System::GetNearestCameraDistanceSquared(const Tevra_Vector_3& xPosition)
{
    f32 fNearest = NO_CAMERA_DISTANCE;
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(uCamera);
        if (!rxCamera.m_bActive)
            continue;
        const f32 fDistance = (rxCamera.m_xPosition - xPosition).MagnitudeSquared();
        if (fDistance < fNearest)
            fNearest = fDistance;
    }
    return fNearest;
}
