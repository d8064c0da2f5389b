// GLYNT_Dynamics_System: ragdoll permission and pushing out of vehicles.

#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_DetailLevel.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll.h"

#include <cmath>

bool GLYNT_Dynamics_System::IsRagdollAllowed(bool bRandomise)
{
    if (Tevra_DetailLevel > HIGHEST_RAGDOLL_DETAIL_LEVEL)
        return false;
    // The generator is advanced only when bRandomise is set and the detail level has passed.
    if (bRandomise && (Tevra_Random::Next() & 1) == 0)
        return false;
    return CanAddRagdoll();
}

bool GLYNT_Dynamics_System::CanAddRagdoll()
{
    // With a limit of 1, a single awake ragdoll is enough to refuse another.
    if (Tevra_Physics_Ragdoll::GetNumberOfAwakeRagdolls() >= MAX_AWAKE_RAGDOLLS)
        return false;
    return Tevra_Timers::GetFrameRate() > LOWEST_RAGDOLL_FRAME_RATE;
}

// -------------------------------------------------------------------------------------------------------------
// GLYNT_Dynamics_System::GetPushDirection
//   Inside the box only the smallest penetration survives. A face below the point (positive y, towards the
//   ground) is charged three times its distance, so a body is rather pushed sideways or up than into the floor.
// -------------------------------------------------------------------------------------------------------------
Tevra_Vector_3 GLYNT_Dynamics_System::GetPushDirection(const Tevra_Vector_3& xPoint, const Tevra_BoundingBox& xBox)
{
    f32 afResult[3];
    f32 afPenetration[3];
    bool bInside = true;
    for (u32 uAxis = 0; uAxis < 3; ++uAxis)
    {
        const f32 fValue = Tevra_GetAxis(xPoint, uAxis);
        const f32 fMin = xBox.GetMin(uAxis);
        const f32 fMax = xBox.GetMax(uAxis);
        // A point exactly on a face counts as outside it, so an inside point lies strictly between
        // the faces on all three axes.
        afResult[uAxis] = fValue >= fMax ? 1.0f : (fValue <= fMin ? -1.0f : 0.0f);
        if (afResult[uAxis] != 0.0f)
        {
            bInside = false;
            // Set although the axis is outside, because the sideways test after the loop reads the
            // x entry in either case.
            afPenetration[uAxis] = 0.0f;
            continue;
        }
        const f32 fToMax = fMax - fValue;
        const f32 fToMin = fValue - fMin;
        // Signed distance to the nearer face: in a range 0..4, 3 gives 1 and 1 gives -1; the
        // midpoint goes to the max side.
        afPenetration[uAxis] = fToMax <= fToMin ? fToMax : -fToMin;
    }
    if (bInside)
    {
        // With penetrations (1, 0.5, 2) the y entry becomes 1.5, so x wins and the result is (1,
        // 0, 0).
        f32 afWeighted[3] = {afPenetration[0], afPenetration[1] > 0.0f ? afPenetration[1] * 3.0f : afPenetration[1],
                             afPenetration[2]};
        for (u32 uAxis = 0; uAxis < 3; ++uAxis)
        {
            // An axis is dropped only for a strictly smaller one, so ties survive together: (1,
            // -1, 2) gives the diagonal (1, -1, 0).
            bool bKept = afWeighted[uAxis] != 0.0f;
            for (u32 uOther = 0; uOther < 3 && bKept; ++uOther)
                if (uOther != uAxis && afWeighted[uOther] != 0.0f &&
                    std::fabs(afWeighted[uAxis]) > std::fabs(afWeighted[uOther]))
                    bKept = false;
            afResult[uAxis] = bKept ? afWeighted[uAxis] : 0.0f;
        }
    }
    // Only a pure positive z result is bent: (0, 0, 2) with an x penetration of -3 becomes (-0.8,
    // 0, 2).
    if (afResult[0] == 0.0f && afResult[1] == 0.0f && afResult[2] > 0.0f)
        afResult[0] = afPenetration[0] > 0.0f ? 0.4f * afResult[2] : -0.4f * afResult[2];
    TEVRA_ASSERT(afResult[0] != 0.0f || afResult[1] != 0.0f || afResult[2] != 0.0f, "GetPushDirection failed.");
    // The vector is not normalised: outside, its parts are mostly -1, 0 or 1; inside, they are
    // weighted distances.
    return {afResult[0], afResult[1], afResult[2]};
}

bool GLYNT_Dynamics_System::PushActorAwayFromVehicle(Tevra_Vector_3& rxPosition, const Tevra_Dynamic_Object* pxActor,
                                                     const Tevra_Dynamic_Object* pxVehicle, f32 fTimeStep)
{
    if (!TEVRA_VERIFY(pxActor && pxVehicle, "Null dynamics block"))
        return false;
    const Tevra_BoundingBox& rxBox = pxVehicle->GetWorldBox();
    const Tevra_Vector_3 xDiagonal(rxBox.MaxX - rxBox.MinX, rxBox.MaxY - rxBox.MinY, rxBox.MaxZ - rxBox.MinZ);
    Tevra_Vector_3 xAway = pxActor->GetPosition() - pxVehicle->GetPosition();
    // The reach is measured in three dimensions, before the height is dropped: a 4 by 2 by 4 box
    // has a diagonal of 6, so actors beyond 3 units are left alone and rxPosition stays untouched.
    if (xAway.Magnitude() > xDiagonal.Magnitude() * 0.5f)
        return false;
    xAway.y = 0.0f;
    xAway.Normalise();
    // Starts from the actor's own position, not the value passed in rxPosition; a step of 0.05 s
    // moves it 0.2 units.
    rxPosition = pxActor->GetPosition() + xAway * (4.0f * fTimeStep);
    return true;
}
