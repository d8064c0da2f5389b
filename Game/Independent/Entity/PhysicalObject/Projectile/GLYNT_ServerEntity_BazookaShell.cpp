/*
 * Flies a shell under its own drive and detonates it when it touches something or its fuse runs
 * out. The first update chooses a homing behaviour from the owner's script; later ones drift,
 * steer or hold course by it. Steering can fall back to drifting when the target is lost or badly
 * placed, and no update turns homing on again after that. Turning comes before the drive velocity
 * is set, because the drive follows the nose. A touched shell skips all of this and only runs its
 * timer out.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_BazookaShell.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
using Tevra_Maths::PI;
constexpr s32 EXPLOSION = 2;
constexpr f32 AIM_CONE = 0.05f;
constexpr f32 SAME_POINT_SQUARED = 1e-6f;
// Below zero, so the timer of a touched shell has already run out when the projectile's update is
// entered.
constexpr f32 CONTACT_FUSE = -0.01f;

f32 UnitRandom()
{
    return Tevra_Random::ToUnitFloat(Tevra_Random::Next());
}
} // namespace

GLYNT_ServerEntity_BazookaShell::GLYNT_ServerEntity_BazookaShell(Tevra_Guid uGuid, s32 iWeaponType)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_BazookaShell), Tevra_ServerEntity_ProjectileObject(uGuid),
      GLYNT_ServerEntity_Projectile(uGuid, GLYNTEntityClass_BazookaShell), m_iWeaponType(iWeaponType)
{
    // Two separate statements fix the order of the draws, which arguments of a single call would
    // not.
    const f32 fR1 = UnitRandom();
    const f32 fR2 = UnitRandom();
    // With draws from 0 to 1, x gets -0.00005 to 0.00045, so it leans to the positive side, while
    // y gets -0.00035 to 0.00035, even about zero.
    m_xDrift = Tevra_Vector_3((fR1 - 0.1f) * 0.0005f, (fR2 - 0.5f) * 0.0007f, 0.0f);
    SetDamageable(false);
    SetShape(SHAPE);
    SetExtentsKind(3);
    UpdateCollisionObject();
    SetTimer(FUSE);
    // The drive velocity set in each update carries the shell along its nose; gravity would pull
    // it off that line.
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_GRAVITY, false);
    SetAngularVelocity(Tevra_Vector_3(0.0f, 0.0f, PI));
}

f32 GLYNT_ServerEntity_BazookaShell::GetSpeed(s32 iWeaponType, f32 fFlightTime, s32 eBehaviour)
{
    const f32 fFactor = eBehaviour == GLYNT_PROJECTILE_HOMING_BEHAVIOUR_HIT ? HIT_SPEED_FACTOR : 1.0f;
    const f32 fMaximum = iWeaponType == 22 ? 80.0f : 50.0f;
    const f32 fMinimum = iWeaponType == 22 ? 40.0f : 20.0f;
    // The speed climbs evenly for two seconds and then holds. Weapon type 22 after 1 second has fT
    // = 0.5 and flies at 40 + 40 * 0.5 = 60, another type at 20 + 30 * 0.5 = 35, before the factor
    // for a scripted hit.
    f32 fT = fFlightTime * 0.5f;
    fT = fT < 0.0f ? 0.0f : (fT > 1.0f ? 1.0f : fT);
    return (fMinimum + (fMaximum - fMinimum) * fT) * fFactor;
}

void GLYNT_ServerEntity_BazookaShell::OnTimerExpired()
{
    // A shell already waiting to be destroyed must not explode a second time.
    if (IsDestroyPending())
        return;
    Explode(EXPLOSION, m_iWeaponType);
}

void GLYNT_ServerEntity_BazookaShell::Update()
{
    if (GetProjectileFlags() & FLAG_TOUCHED)
    {
        // A timer that has already run out is left alone. Returning here also means no more
        // steering and no new drive velocity after contact.
        if (GetTimer() > 0.0f)
            SetTimer(CONTACT_FUSE);
        GLYNT_ServerEntity_Projectile::Update();
        return;
    }
    // Each path through DecideHoming leaves the undecided state, so the script is asked once per
    // shell.
    if (m_eHomingBehaviour == GLYNT_PROJECTILE_HOMING_BEHAVIOUR_UNDECIDED)
        DecideHoming();
    switch (m_eHomingBehaviour)
    {
    case GLYNT_PROJECTILE_HOMING_BEHAVIOUR_NONE: Drift(); break;
    case GLYNT_PROJECTILE_HOMING_BEHAVIOUR_HIT:
    case GLYNT_PROJECTILE_HOMING_BEHAVIOUR_TRY_TO_MISS:
    case GLYNT_PROJECTILE_HOMING_BEHAVIOUR_SHOT_TARGET: Steer(); break;
    // A locked shell was aimed once at its shot target and now flies straight, with neither drift
    // nor correction.
    case GLYNT_PROJECTILE_HOMING_BEHAVIOUR_LOCKED: break;
    default:
        TEVRA_FAIL("Unhandled homing behaviour");
        Drift();
        break;
    }
    // The behaviour is read again after the switch, so a hit shell that gave up in Steer loses its
    // speed factor in this same update. FUSE less the timer is the time flown.
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->SetDriveVelocity(GetForward() * GetSpeed(m_iWeaponType, FUSE - GetTimer(), m_eHomingBehaviour));
    GLYNT_ServerEntity_Projectile::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// DecideHoming
//   Only an NPC's shell homes, and only on a specified shot of its script.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_BazookaShell::DecideHoming()
{
    GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(GetOwner());
    Tevra_Guid uTarget = TEVRA_GUID_UNREGISTERED;
    u8 uShot = 0;
    if (!pxNPC || !pxNPC->GetNextSpecifiedShot(uTarget, uShot))
    {
        m_eHomingBehaviour = GLYNT_PROJECTILE_HOMING_BEHAVIOUR_NONE;
        return;
    }
    m_uTarget = uTarget;
    const bool bHit = uShot != 0;
    const auto pfnShotTarget = GetHooks().pfnGetScriptedShotTarget;
    // The hook is asked only for a shot meant to miss. What it returns replaces the target, and
    // Steer then finds it through the position hook, not as an actor.
    const Tevra_Guid uShotTarget = !bHit && pfnShotTarget ? pfnShotTarget(GetOwner()) : TEVRA_GUID_UNREGISTERED;
    if (uShotTarget != TEVRA_GUID_UNREGISTERED)
    {
        m_eHomingBehaviour = GLYNT_PROJECTILE_HOMING_BEHAVIOUR_SHOT_TARGET;
        m_uTarget = uShotTarget;
        return;
    }
    m_eHomingBehaviour = bHit ? GLYNT_PROJECTILE_HOMING_BEHAVIOUR_HIT : GLYNT_PROJECTILE_HOMING_BEHAVIOUR_TRY_TO_MISS;
    Tevra_Matrix xOrientation;
    // Scripted hits and misses leave slightly off the line of fire, at random within the cone. A
    // shot target has returned above and is not disturbed.
    xOrientation.FromDirection(Tevra_Maths::RandomDirectionInCone(GetForward(), AIM_CONE, 0.0f));
    TurnTo(xOrientation);
}

// Turns go through here so that the orientation and the angles derived from it are set together;
// without a dynamics block the shell keeps its heading.
void GLYNT_ServerEntity_BazookaShell::TurnTo(const Tevra_Matrix& xOrientation)
{
    if (!GetDynamicsBlock())
        return;
    SetOrientation(xOrientation);
    InitialiseAngles();
}

// ---------------------------------------------------------------------------------------------------------------
// Drift
//   The same turn in every update, whatever the frame time: a shell's curve depends on the frame rate.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_BazookaShell::Drift()
{
    if (!GetDynamicsBlock())
        return;
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(GetOrientation());
    xAngles.x += m_xDrift.x;
    xAngles.y += m_xDrift.y;
    xAngles.z += m_xDrift.z;
    Tevra_Matrix xOrientation;
    xAngles.ToMatrix(xOrientation);
    TurnTo(xOrientation);
}

void GLYNT_ServerEntity_BazookaShell::Steer()
{
    Tevra_Vector_3 xTarget;
    f32 fTargetSize = 0.0f;
    if (m_eHomingBehaviour == GLYNT_PROJECTILE_HOMING_BEHAVIOUR_SHOT_TARGET)
    {
        const auto pfnPosition = GetHooks().pfnGetShotTargetPosition;
        if (!pfnPosition || !pfnPosition(m_uTarget, xTarget))
        {
            m_eHomingBehaviour = GLYNT_PROJECTILE_HOMING_BEHAVIOUR_NONE;
            return;
        }
    }
    else
    {
        const GLYNT_ServerEntity_Actor* pxTarget = GLYNT_ServerEntity_Actor::FindActor(m_uTarget);
        // Written as "not above zero" so that a health that is not a number also ends the homing.
        if (!pxTarget || !(pxTarget->GetHealth() > 0.0f))
        {
            m_eHomingBehaviour = GLYNT_PROJECTILE_HOMING_BEHAVIOUR_NONE;
            return;
        }
        pxTarget->GetPosition(xTarget);
        if (const Tevra_Dynamic_Object* pxBlock = pxTarget->GetDynamicsBlock())
        {
            const Tevra_BoundingBox& xBox = pxBlock->GetWorldBox();
            // The size is the diagonal of the world box: 0.6 by 1.8 by 0.6 gives about 2. Without
            // a dynamics block it stays 0.
            fTargetSize = Tevra_Vector_3(xBox.MaxX - xBox.MinX, xBox.MaxY - xBox.MinY, xBox.MaxZ - xBox.MinZ).Magnitude();
        }
    }
    const Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    Tevra_Vector_3 xDirection = xTarget - xPosition;
    const f32 fDistance = xDirection.Normalise();
    const Tevra_Vector_3 xForward = GetForward();
    // A target too near, or outside the cone ahead of the nose, is given up and the shell drifts
    // from the next update. A shot target is exempt and may lie in any direction.
    if (m_eHomingBehaviour != GLYNT_PROJECTILE_HOMING_BEHAVIOUR_SHOT_TARGET &&
        (fDistance < HOMING_MIN_DISTANCE || xForward.DotProduct(xDirection) < HOMING_CONE_COSINE))
    {
        m_eHomingBehaviour = GLYNT_PROJECTILE_HOMING_BEHAVIOUR_NONE;
        return;
    }
    Tevra_Vector_3 xAim = xDirection;
    if (m_eHomingBehaviour == GLYNT_PROJECTILE_HOMING_BEHAVIOUR_TRY_TO_MISS)
    {
        // This is the point the shell would reach at the target's distance if it held its course.
        // Its side of the target is the side to miss on.
        Tevra_Vector_3 xAhead = xPosition + xForward * fDistance;
        // A shell heading straight at the target has no such side, so one is picked at random in x
        // and z. Should the random step be almost nothing too, a fixed step keeps the vector below
        // from being normalised at zero length.
        if ((xAhead - xTarget).MagnitudeSquared() < SAME_POINT_SQUARED)
        {
            xAhead.x += UnitRandom() * 2.0f - 1.0f;
            xAhead.z += UnitRandom() * 2.0f - 1.0f;
            if ((xAhead - xTarget).MagnitudeSquared() < SAME_POINT_SQUARED)
            {
                xAhead.x += 1.0f;
                xAhead.z += 1.0f;
            }
        }
        Tevra_Vector_3 xAway = xAhead - xTarget;
        xAway.Normalise();
        // Aim one target size to that side. From the origin, heading along z at a target at (1, 0,
        // 10) of size 2, the point ahead is (0, 0, 10.05) and the aim point about (-1, 0, 10.1).
        xAim = xTarget + xAway * fTargetSize - xPosition;
        xAim.Normalise();
        // A smaller cosine means further off the target, so a heading already wider than the aim
        // needs no more steering. In the example above 0.995 is not below 0.98, and the shell goes
        // on turning away.
        if (xForward.DotProduct(xDirection) < xAim.DotProduct(xDirection))
        {
            m_eHomingBehaviour = GLYNT_PROJECTILE_HOMING_BEHAVIOUR_NONE;
            return;
        }
    }
    Tevra_Matrix xWanted;
    xWanted.FromDirection(xAim);
    if (m_eHomingBehaviour == GLYNT_PROJECTILE_HOMING_BEHAVIOUR_SHOT_TARGET)
    {
        // Turn the whole way at once instead of blending, then lock, so the target's position is
        // not asked for again. The spin given by the constructor is stopped as well.
        TurnTo(xWanted);
        m_eHomingBehaviour = GLYNT_PROJECTILE_HOMING_BEHAVIOUR_LOCKED;
        SetAngularVelocity(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        return;
    }
    if (!GetDynamicsBlock())
        return;
    Tevra_Quat xFrom, xTo, xBlend;
    xFrom.FromMatrix(GetOrientation());
    xTo.FromMatrix(xWanted);
    // The same share of the remaining turn is taken in each update, whatever the frame time, so
    // the path bends more sharply at a higher update rate.
    xBlend.Slerp(xFrom, xTo, STEER_BLEND);
    Tevra_Matrix xOrientation;
    xBlend.ToMatrix(xOrientation);
    TurnTo(xOrientation);
}

void GLYNT_ServerEntity_BazookaShell::FillCreateExtra(GLYNT_Projectile_CreateData& rxData) const
{
    rxData.m_bWeaponType31 = m_iWeaponType == 31;
}

void GLYNT_ServerEntity_BazookaShell::WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_iWeaponType << m_eHomingBehaviour << m_uTarget << m_xDrift;
}

void GLYNT_ServerEntity_BazookaShell::ReadKindChunk(Tevra_Chunk_Stream& rxCursor)
{
    s32 iWeaponType = 22, eBehaviour = 0;
    u32 uTarget = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 xDrift;
    // The order must match WriteKindChunk. The values wait in locals until the record is accepted,
    // so a refused one leaves the constructed shell unchanged.
    rxCursor >> iWeaponType >> eBehaviour >> uTarget >> xDrift;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    m_iWeaponType = iWeaponType;
    m_eHomingBehaviour = eBehaviour;
    m_uTarget = uTarget;
    m_xDrift = xDrift;
}
