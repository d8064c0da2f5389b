/*
 * Tests a line against a client human and, on the way, tells the aim assist how near a local
 * player's aim passes him. His state first rules him out or picks a box: wide for a medic call,
 * low for a corpse, his posture's for a coarse query, roomy otherwise. The line must meet that box
 * nearer than the hit already in rxResult. A coarse query on a living human then takes the box as
 * its answer, while the others go on to m_pxBody. Y grows downwards, with the position at his
 * feet, so heights are subtracted.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"

#include "Game/Independent/Animation/GLYNT_HumanPosableAnimation.h"
#include "Game/Independent/Controls/GLYNT_AimAssist.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Core/Tevra_LOS.h"

#include <algorithm>

namespace
{
// Predefined boxes of a human by posture (the game's collision boxes 0..2).
constexpr Tevra_BoundingBox POSTURE_BOXES[GLYNT_HUMAN_NUM_POSTURES] = {
    {-0.35f, 0.35f, -2.0f, 0.0f, -0.35f, 0.35f},
    {-0.35f, 0.35f, -1.3f, 0.0f, -0.35f, 0.35f},
    {-0.35f, 0.35f, -0.6f, 0.0f, -0.35f, 0.35f},
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Line tests against the body
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// How far the centre of a human and his vertical line run above his feet, by posture.
constexpr f32 CENTRE_HEIGHTS[GLYNT_HUMAN_NUM_POSTURES] = {1.5f, 0.7f, 0.0f};
} // namespace

bool GLYNT_ClientEntity_Human::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    const bool bCallingMedic = IsCallingMedic();
    // A dead NPC counts here only while no ragdoll stands in for him, since the ragdoll entity
    // answers line tests itself.
    const bool bCorpse = GetClassification() == GLYNTEntityClass_NPC && !IsAlive() && m_iRagdollKey < 0 && !IsHidden();
    if (!bCorpse && !bCallingMedic && (IsHidden() || !IsAlive()))
        return false;
    // A line that ignores a vehicle ignores its riders too, or a shot from inside would stop at
    // them.
    if (IsRidingVehicle() && xQuery.m_uEntityToIgnore == GetVehicleAttachedTo())
        return false;
    const Tevra_Vector_3 xPosition = GetPosition();

    // A local player's aim line asks how near it passes the human's upright line: the crosshair tracks him.
    f32 fTargetFactor = 0.0f;
    bool bNear = false;
    if (!bCorpse && GLYNT_AimAssist::IsQueryRunning() && GLYNT_AimAssist::IsInterestedInTeam(GetTeam()))
    {
        const f32 fCentre = CENTRE_HEIGHTS[std::clamp(m_iPosture, 0, 2)];
        const Tevra_Vector_3 xCentre = xPosition - Tevra_Vector_3(0.0f, fCentre, 0.0f);
        // Within 2 units of his centre the aim assist is left out, and both values keep their "not
        // near" defaults.
        if ((xQuery.m_xStart - xCentre).MagnitudeSquared() > 4.0f)
        {
            // The upright line starts 0.2 above the feet and runs up by the centre height: 0.2 to
            // 1.7 standing, 0.2 to 0.9 at posture 1, a single point at posture 2.
            const Tevra_Vector_3 xTop = xPosition - Tevra_Vector_3(0.0f, 0.2f, 0.0f);
            const f32 fDistanceSquared = Tevra_LOS::SegmentSegmentDistanceSquared(
                xQuery.m_xStart, xQuery.m_xDirection, xTop, Tevra_Vector_3(0.0f, -fCentre, 0.0f));
            fTargetFactor = GLYNT_AimAssist::GetStickinessFalloff(fDistanceSquared);
            bNear = GLYNT_AimAssist::IsWithinTargetRange(fDistanceSquared);
        }
    }
    // Used on misses as well as hits, because an aim line that passes close by must still count
    // for the aim assist.
    const auto Report = [&](f32 fDistance) {
        if (fTargetFactor > 0.0f)
            GLYNT_AimAssist::InformStickiness(fTargetFactor, fDistance);
        if (bNear)
            GLYNT_AimAssist::InformTarget(GetGuid(), fDistance);
    };

    Tevra_BoundingBox xBox;
    // A medic call turns the coarse answer off, so even a coarse query has to meet the body
    // itself.
    const bool bBoxMode = xQuery.m_bCoarse && !bCallingMedic;
    if (bCallingMedic)
    {
        // Wide around the body (or the ragdoll that shows it): a medic need not aim at the wound.
        Tevra_Vector_3 xCentre = xPosition;
        GetBonePosition(4, &xCentre);
        // The box reaches 2.5 up but only 1.5 down: a bone at y 10 gives 7.5 to 11.5.
        xBox = Tevra_BoundingBox(xCentre.x - 2.5f, xCentre.x + 2.5f, xCentre.y - 2.5f, xCentre.y + 1.5f,
                                 xCentre.z - 2.5f, xCentre.z + 2.5f);
    }
    else if (bCorpse)
    {
        if (!PrimaryFinished())
            return false;
        Tevra_Vector_3 xCentre = xPosition;
        GetBonePosition(3, &xCentre);
        xBox = Tevra_BoundingBox(xCentre.x - 1.0f, xCentre.x + 1.0f, xCentre.y - 0.5f, xCentre.y + 0.5f,
                                 xCentre.z - 1.0f, xCentre.z + 1.0f);
    }
    else if (bBoxMode)
    {
        // The clamp keeps an odd posture value inside the three-entry table.
        const Tevra_BoundingBox& rxPosture = POSTURE_BOXES[std::clamp(m_iPosture, 0, 2)];
        xBox = Tevra_BoundingBox(xPosition.x + rxPosture.MinX, xPosition.x + rxPosture.MaxX,
                                 xPosition.y + rxPosture.MinY, xPosition.y + rxPosture.MaxY,
                                 xPosition.z + rxPosture.MinZ, xPosition.z + rxPosture.MaxZ);
    }
    else
    {
        // Much wider than the posture boxes, as it only sorts out lines that cannot touch a limb;
        // the body test decides.
        xBox = Tevra_BoundingBox(xPosition.x - 1.5f, xPosition.x + 1.5f, xPosition.y - 2.0f, xPosition.y,
                                 xPosition.z - 1.5f, xPosition.z + 1.5f);
    }
    const f32 fToHuman = (xPosition - xQuery.m_xStart).Magnitude();
    f32 fFraction = 0.0f;
    Tevra_Vector_3 xNormal;
    bool bInside = false;
    // An equal distance is refused too, so of two hits at the same distance the first one found
    // stays. A refusal here leaves rxResult untouched.
    if (!Tevra_LOS::SegmentIntersectsBox(xQuery.m_xStart, xQuery.m_xDirection, xBox, &fFraction, nullptr, &bInside,
                                         &xNormal) ||
        fFraction < 0.0f || fFraction >= rxResult.m_fDistance || fFraction > xQuery.m_fMaxDistance)
    {
        Report(fToHuman);
        return false;
    }
    // A coarse query on a corpse also has bBoxMode set, yet its box is only a rough filter, so it
    // must go on to the body test.
    if (bBoxMode && !bCorpse)
    {
        rxResult.m_fDistance = fFraction;
        rxResult.m_uEntity = GetGuid();
        // No bone was tested, so none is named.
        rxResult.m_iBone = -1;
        rxResult.m_xNormal = xNormal;
        rxResult.m_bStartedInside = bInside;
        Report(fFraction);
        return true;
    }
    if (!m_pxBody || !m_pxBody->IntersectRay(xPosition, m_xBodyAlignment, xQuery, rxResult))
    {
        Report(fToHuman);
        return false;
    }
    // The body test is not given the GUID, so the owner of the hit is filled in here.
    rxResult.m_uEntity = GetGuid();
    Report(rxResult.m_fDistance);
    return true;
}
