#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"

#include "Game/Independent/AI/Movement/GLYNT_AI_TurretBody.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
// The turret's gun as a body would be turned: the movement's pitch is the negative of the turret's.
Tevra_Matrix TurretGunOrientation(const GLYNT_AI_TurretBody& rxTurret)
{
    return Tevra_Maths::MatrixOf(Tevra_Euler_3(-rxTurret.GetTurretPitch(), rxTurret.GetTurretYaw(), 0.0f));
}

// Turns an angle towards its target the shorter way round by at most the step; true once it is there.
bool TurretStep(f32& rfAngle, f32 fTarget, f32 fStep)
{
    f32 fDifference = std::remainder(fTarget - rfAngle, Tevra_Maths::TWO_PI);
    if (std::fabs(fDifference) <= fStep)
    {
        rfAngle += fDifference;
        return true;
    }
    rfAngle += fDifference > 0.0f ? fStep : -fStep;
    return false;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Movement_Turret::GunnerMayTurn
//   An AI gunner (an actor above the players' guids) that is alive and ready, or a player, turns the gun.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_AI_Movement_Turret::GunnerMayTurn() const
{
    if (!m_pxOwner)
        return false;
    const GLYNT_ServerEntity_Actor* pxGunner = GLYNT_ServerEntity_Actor::FindActor(m_pxOwner->GetAttachedActorGuid(0));
    if (!pxGunner)
        return false;
    if (pxGunner->IsPlayer())
        return true;
    return pxGunner->GetGuid() > 99998 && pxGunner->IsReadyGunner();
}

bool GLYNT_AI_Movement_Turret::CanUpdate() const
{
    if (!m_pxOwner)
        return false;
    const GLYNT_ServerEntity_Actor* pxGunner = GLYNT_ServerEntity_Actor::FindActor(m_pxOwner->GetAttachedActorGuid(0));
    return pxGunner && pxGunner->GetHealth() > 0.0f;
}

void GLYNT_AI_Movement_Turret::GetOrientationInParent(Tevra_Matrix& rxOrientation) const
{
    const GLYNT_AI_TurretBody* pxTurret = dynamic_cast<const GLYNT_AI_TurretBody*>(m_pxOwner);
    if (!pxTurret)
    {
        GLYNT_AI_Movement::GetOrientationInParent(rxOrientation);
        return;
    }
    GetOrientation().Multiply(TurretGunOrientation(*pxTurret), rxOrientation);
}

f32 GLYNT_AI_Movement_Turret::GetHeadingInParent() const
{
    const GLYNT_AI_TurretBody* pxTurret = dynamic_cast<const GLYNT_AI_TurretBody*>(m_pxOwner);
    if (!pxTurret)
        return GLYNT_AI_Movement::GetHeadingInParent();
    return std::remainder(pxTurret->GetTurretYaw(), Tevra_Maths::TWO_PI);
}

// The target angles stand for a direction; the turret's gun turns towards it while its gunner lets it.
bool GLYNT_AI_Movement_Turret::TurnTowards(const Tevra_Euler_3& xTarget, bool /*bInstantly*/)
{
    if (!GunnerMayTurn())
        return false;
    const Tevra_Matrix xTarget3 = Tevra_Maths::MatrixOf(xTarget);
    const Tevra_Vector_3 xDirection(xTarget3.Get(0, 2), xTarget3.Get(1, 2), xTarget3.Get(2, 2));
    return TurnTowards(xDirection, TURN_RATE * Tevra_Timers::GetGameFrameTime());
}

bool GLYNT_AI_Movement_Turret::FaceTarget(const Tevra_Vector_3& xPosition, f32 fRate)
{
    if (!TEVRA_VERIFY(GetPosition() != xPosition, "Turret trying to face own position"))
        return false;
    TEVRA_ASSERT(Tevra_Vector_3(0.0f, 0.0f, 0.0f) != xPosition, "Turret trying to face origin. Possible bug?");
    // The gun pivots a metre above the turret's position (y points down).
    const Tevra_Vector_3 xPivot = GetPosition() - Tevra_Vector_3(0.0f, PIVOT_HEIGHT, 0.0f);
    return TurnTowards(xPosition - xPivot, fRate);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Movement_Turret::TurnTowards
//   The direction in the turret's base frame gives the wanted yaw and pitch; each turns by at most the rate, then
//   the limits hold them. It is there only when both arrived and no limit moved either by more than 0.1.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_AI_Movement_Turret::TurnTowards(const Tevra_Vector_3& xDirection, f32 fRate)
{
    GLYNT_AI_TurretBody* pxTurret = dynamic_cast<GLYNT_AI_TurretBody*>(m_pxOwner);
    if (!TEVRA_VERIFY(pxTurret, "Object that isn't a turret turning with turret code."))
        return false;
    const Tevra_Vector_3 xLocal = GetOrientation().TransformTransposed(xDirection);
    const f32 fLength = xLocal.Magnitude();
    if (!(fLength > 0.0f))
        return false;
    const f32 fWantedYaw = std::atan2(xLocal.x, xLocal.z);
    // In the turret's own sign: the negative of the AI's pitch, so positive downwards (y points down).
    const f32 fWantedPitch = std::asin(std::clamp(xLocal.y / fLength, -1.0f, 1.0f));

    f32 fYaw = pxTurret->GetTurretYaw();
    f32 fPitch = pxTurret->GetTurretPitch();
    const bool bYawArrived = TurretStep(fYaw, fWantedYaw, fRate);
    const bool bPitchArrived = TurretStep(fPitch, fWantedPitch, fRate);

    if (fYaw > Tevra_Maths::TWO_PI)
        fYaw -= Tevra_Maths::TWO_PI;
    else if (fYaw < 0.0f)
        fYaw += Tevra_Maths::TWO_PI;
    const f32 fTurnedYaw = fYaw;
    const f32 fTurnedPitch = fPitch;
    const f32 fFirstYawLimit = pxTurret->GetYawLimit(0);
    const f32 fSecondYawLimit = pxTurret->GetYawLimit(1);
    if (fYaw < Tevra_Maths::PI)
    {
        if (fYaw > fSecondYawLimit)
            fYaw = fSecondYawLimit;
    }
    else if (fYaw < Tevra_Maths::TWO_PI - fFirstYawLimit)
        fYaw = Tevra_Maths::TWO_PI - fFirstYawLimit;
    fPitch = std::clamp(fPitch, -pxTurret->GetPitchLimit(1), pxTurret->GetPitchLimit(0));

    pxTurret->SetTurretYaw(fYaw);
    pxTurret->SetTurretPitch(fPitch);
    return bYawArrived && bPitchArrived && std::fabs(fYaw - fTurnedYaw) <= CLAMP_TOLERANCE &&
           std::fabs(fPitch - fTurnedPitch) <= CLAMP_TOLERANCE;
}
