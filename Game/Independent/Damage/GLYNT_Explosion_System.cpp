/*
 * Works out what a blast does on the host. Explode drives the order: a sound for the AI, then
 * either a shock to humans for flash types, or damage to objects followed by ragdoll pushes and
 * chained explosions. Shock strength comes from GetDamageFactor, which weighs facing and cover,
 * while damage uses GetObjectFraction, which ignores facing; both end in FalloffFraction.
 * Ragdolls, chained explosions and the notice of damaged objects go to the installed
 * GLYNT_Explosion_World. Explode sends nothing to clients; SendExplosionMessage is a separate
 * call.
 */
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"

#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_LOS_Penetration.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Damage/GLYNT_ExplosionMessage.h"
#include "Game/Independent/Damage/GLYNT_ExplosionType.h"
#include "Game/Independent/Damage/GLYNT_Explosion_World.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Inventory/GLYNT_NetworkSecurity.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_LOS_Penetration.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SendRecord.h"

#include <algorithm>
#include <vector>

namespace
{
GLYNT_Explosion_World s_xDefaultWorld;
// Never null: it starts at the default world, and Install puts the default back when given null.
// The pointer does not own its target, so an installed world must outlive its use here.
GLYNT_Explosion_World* s_pxWorld = &s_xDefaultWorld;

constexpr f32 GLANCE_SHARE = 0.4f;       // reach per unit of (facing + 1.5): 0.2 facing away, 1.0 facing it
constexpr f32 GLANCE_OFFSET = 1.5f;
constexpr f32 SIGHT_SHIELDING = 0.8f;    // GetDamageFactor: share of the stopping power that shrinks the reach
constexpr f32 BLAST_SHIELDING = 0.5f;    // Explode: the same for target points
constexpr f32 RAGDOLL_LIFT = 2.0f;
constexpr f32 RAGDOLL_PUSH_SCALE = 0.05f;
constexpr f32 RAGDOLL_MAX_PUSH = 5.0f;

// The summed stopping power of what a line from the start, along the unit direction, meets within the distance;
// 0 when it meets nothing.
f32 StoppingPowerAlong(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, f32 fDistance,
                       Tevra_Guid uIgnore, const Tevra_LOS_Penetration_Material& rxProfile)
{
    // Written as a negated test so that NaN is turned away along with zero. At zero length there
    // is no direction to trace.
    if (!(fDistance > 0.0f))
        return 0.0f;
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xStart, xDirection, uIgnore, fDistance);
    // The results are read back through static calls, so they must be taken before another test is
    // run.
    Tevra_LOS_Penetration::Test(&xQuery, rxProfile);
    const u32 uHits = Tevra_LOS_Penetration::GetNumberOfHits();
    if (uHits == 0)
        return 0.0f;
    // The weights are cumulative, so the entry of the last hit is already the total.
    return Tevra_LOS_Penetration::GetCumulativeWeight(static_cast<s32>(uHits) - 1);
}

// What reaches a target d away: 1 inside the inner radius, falling linearly to 0 at the reach (which always lies
// a little beyond the inner radius).
f32 FalloffFraction(f32 fDistance, f32 fInner, f32 fReach)
{
    // Cover can shrink the reach to the inner radius or below it, which would make the divisor
    // zero or negative. Callers have already turned away distances beyond their own reach, so
    // raising it here cannot make the result negative.
    fReach = std::max(fReach, fInner + GLYNT_Explosion_System::MIN_REACH_BEYOND_INNER);
    if (fDistance < fInner)
        return 1.0f;
    return (fReach - fDistance) / (fReach - fInner);
}

// From the point to the nearest point of the box, axis by axis (0 along an axis where the point lies within it).
Tevra_Vector_3 ToNearestPoint(const Tevra_Vector_3& xPoint, const Tevra_BoundingBox& xBox)
{
    // The sign gives the direction: for a box from 2 to 5, a point at 0 gives 2 and a point at 7
    // gives -2.
    auto Axis = [](f32 fPoint, f32 fMin, f32 fMax) {
        if (fPoint < fMin)
            return fMin - fPoint;
        if (fPoint > fMax)
            return fMax - fPoint;
        return 0.0f;
    };
    return {Axis(xPoint.x, xBox.MinX, xBox.MaxX), Axis(xPoint.y, xBox.MinY, xBox.MaxY),
            Axis(xPoint.z, xBox.MinZ, xBox.MaxZ)};
}

Tevra_Vector_3 Raised(const Tevra_Vector_3& xPoint, f32 fHeight)
{
    // y grows downward: up is towards smaller y.
    return {xPoint.x, xPoint.y - fHeight, xPoint.z};
}

// Flash types shock the living humans that see the blast.
void ShockHumans(const Tevra_Vector_3& xPosition, u32 uType)
{
    // GUIDs are gathered before any shock is applied, so whatever a shock does to the list cannot
    // upset the walk. Each human is then looked up again, since it may be gone by its turn.
    std::vector<Tevra_Guid> xHumans;
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList(), true);
         !xIterator.Done(); xIterator.Next())
        xHumans.push_back(xIterator.GetCurrent()->GetGuid());
    for (Tevra_Guid uGuid : xHumans)
    {
        GLYNT_ServerEntity_Human* pxHuman = GLYNT_ServerEntity_Human::FindHuman(uGuid);
        if (!pxHuman || pxHuman->IsDestroyPending() || !(pxHuman->GetHealth() > 0.0f))
            continue;
        Tevra_Vector_3 xTarget;
        pxHuman->GetPosition(xTarget);
        // Without a dynamics block the human counts as facing along +z; otherwise the third column
        // of its orientation is used.
        Tevra_Vector_3 xFacing(0.0f, 0.0f, 1.0f);
        if (const Tevra_Dynamic_Object* pxBlock = pxHuman->GetDynamicsBlock())
        {
            const Tevra_Matrix& rxOrientation = pxBlock->GetOrientation();
            xFacing = Tevra_Vector_3(rxOrientation.Get(0, 2), rxOrientation.Get(1, 2), rxOrientation.Get(2, 2));
        }
        // For this team the reach stays at the full outer radius whichever way the human looks;
        // distance and cover still count.
        const bool bIgnoreFacing = pxHuman->GetTeam() == GLYNT_Explosion_System::FLASH_IMMUNE_TEAM;
        const f32 fFraction =
            GLYNT_Explosion_System::GetDamageFactor(xTarget, xFacing, xPosition, uType, bIgnoreFacing, uGuid);
        if (fFraction > 0.0f)
            pxHuman->ApplyExplosionShock(fFraction);
    }
}

// One object's share of the blast: its damage fraction, 0 when out of reach.
f32 GetObjectFraction(const GLYNT_ServerEntity_PhysicalObject& rxObject, const Tevra_Vector_3& xPosition,
                      const GLYNT_ExplosionType& rxType)
{
    Tevra_Vector_3 xOffset;
    Tevra_Vector_3 xTargetPoint;
    // The distance is measured to the object's own target point if it has one, else to the nearest
    // point of its world box, else to a point raised above its position. Only the first kind is
    // tested for cover below.
    const bool bPoint = rxObject.GetExplosionTargetPoint(xTargetPoint);
    if (bPoint)
        xOffset = xTargetPoint - xPosition;
    else if (const Tevra_Dynamic_Object* pxBlock = rxObject.GetDynamicsBlock())
        xOffset = ToNearestPoint(xPosition, pxBlock->GetWorldBox());
    else
        xOffset = Raised(rxObject.GetPosition(), GLYNT_Explosion_System::BODY_POINT_LIFT) - xPosition;

    // The height weight applies to the distance only. The plain offset is kept because the line of
    // sight needs the true direction.
    Tevra_Vector_3 xWeighted = xOffset;
    xWeighted.y *= GLYNT_Explosion_System::HEIGHT_WEIGHT;
    const f32 fDistance = xWeighted.Magnitude();
    if (fDistance > rxType.m_fOuterRadius)
        return 0.0f;

    f32 fReach = rxType.m_fOuterRadius;
    if (bPoint)
    {
        // Walls between the blast and a target point shield it. The line runs towards the point itself; the
        // target's own body is not in the way.
        Tevra_Vector_3 xDirection = xOffset;
        const f32 fLength = xDirection.Normalise();
        const f32 fPower =
            StoppingPowerAlong(Raised(xPosition, GLYNT_Explosion_System::SIGHT_LINE_LIFT), xDirection, fLength,
                               rxObject.GetGuid(), GLYNT_LOS_Penetration::GetExplosionReachProfile());
        if (fPower > 0.0f)
        {
            // A stopping power of 0.5 gives a factor of 0.75, so an outer radius of 10 shrinks to
            // 7.5. The factor stays in range only for a stopping power of up to 2.
            const f32 fFactor = 1.0f - BLAST_SHIELDING * fPower;
            TEVRA_ASSERT(fFactor >= 0.0f && fFactor <= 1.0f, "Factor out of range");
            fReach *= fFactor;
            if (fDistance > fReach)
                return 0.0f;
        }
    }
    // Type 1 (inner 3, outer 10) at a distance of 6.5 gives 0.5 in the open. With the reach cut to
    // 7.5 it gives 1 / 4.5, about 0.22, because the inner radius is not shrunk here.
    const f32 fFraction = FalloffFraction(fDistance, rxType.m_fInnerRadius, fReach);
    TEVRA_ASSERT(fFraction >= 0.0f && fFraction <= 1.0f, "Unexpected result");
    return fFraction;
}

void DamageObjects(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uType, u32 uWeapon)
{
    const GLYNT_ExplosionType& rxType = GLYNT_GetExplosionType(uType);
    // The list is read first: damage can destroy objects, make new ones and set off further explosions.
    std::vector<Tevra_Guid> xObjects;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
        xObjects.push_back(xIterator.GetCurrent()->GetGuid());

    for (Tevra_Guid uGuid : xObjects)
    {
        // An earlier victim's damage may have destroyed this object or used up its health, so both
        // are checked at its turn and not when the list was made.
        GLYNT_ServerEntity_PhysicalObject* pxObject = GLYNT_ServerEntity_PhysicalObject::FindEntity(uGuid, true);
        if (!pxObject || !(pxObject->GetHealth() > 0.0f))
            continue;
        const f32 fFraction = GetObjectFraction(*pxObject, xPosition, rxType);
        if (!(fFraction > 0.0f))
            continue;
        GLYNT_DamageRecord xRecord;
        // Type 1 has a power of 250, so a fraction of 0.5 deals 125.
        xRecord.m_fAmount = rxType.m_fPower * fFraction;
        xRecord.m_iHitLocation = GLYNT_HIT_LOCATION_NONE;
        xRecord.m_iHitDetail = -1;
        xRecord.m_xOrigin = xPosition;
        xRecord.m_uAttacker = uOwner;
        xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_EXPLOSION;
        xRecord.m_uSubType = uType;
        xRecord.m_uWeaponType = uWeapon;
        // The world is told before the sparing test, so it also hears of victims that then take no
        // damage.
        s_pxWorld->OnObjectDamaged(uGuid, xRecord);
        // While the network stalls, a blast of the host machine's own player spares the players of other
        // machines (their view of the world lags the host's).
        if (GLYNT_NetworkSecurity::SparesVictim(uOwner, uGuid))
            continue;
        // The bomb site may have changed the world: the object is looked up again.
        pxObject = GLYNT_ServerEntity_PhysicalObject::FindEntity(uGuid, true);
        if (pxObject)
            pxObject->ApplyDamage(xRecord);
    }
}
} // namespace

void GLYNT_Explosion_World::Install(GLYNT_Explosion_World* pxWorld)
{
    s_pxWorld = pxWorld ? pxWorld : &s_xDefaultWorld;
}

GLYNT_Explosion_World& GLYNT_Explosion_World::Get()
{
    return *s_pxWorld;
}

f32 GLYNT_Explosion_System::GetDamageFactor(const Tevra_Vector_3& xTarget, const Tevra_Vector_3& xFacing,
                                            const Tevra_Vector_3& xExplosion, u32 uExplosionType, bool bIgnoreFacing,
                                            Tevra_Guid uIgnore)
{
    if (!TEVRA_VERIFY(IsValidExplosionType(uExplosionType), "Invalid explosion type"))
        return 0.0f;
    const GLYNT_ExplosionType& rxType = GLYNT_GetExplosionType(uExplosionType);
    // The raised source serves both the distance and the line of sight, so the two agree.
    const Tevra_Vector_3 xSource = Raised(xExplosion, DAMAGE_FACTOR_LIFT);
    Tevra_Vector_3 xDirection = xTarget - xSource;
    const f32 fDistance = xDirection.Normalise();
    if (fDistance > rxType.m_fOuterRadius)
        return 0.0f;

    f32 fReach = rxType.m_fOuterRadius;
    // The direction runs from blast to target, so it is negated to compare it with the facing.
    // With an outer radius of 30 the reach is 30 when facing the blast, 18 side-on and 6 when
    // facing away.
    if (!bIgnoreFacing)
    {
        // Facing the blast takes it all; facing away, a fifth of the reach.
        fReach = (xFacing.DotProduct(xDirection * -1.0f) + GLANCE_OFFSET) * rxType.m_fOuterRadius * GLANCE_SHARE;
        if (fDistance > fReach)
            return 0.0f;
    }

    f32 fInner = rxType.m_fInnerRadius;
    const f32 fPower = StoppingPowerAlong(xSource, xDirection, fDistance, uIgnore,
                                          GLYNT_LOS_Penetration::GetExplosionFractionProfile());
    if (fPower > 0.0f)
    {
        const f32 fFactor = 1.0f - SIGHT_SHIELDING * fPower;
        TEVRA_ASSERT(fFactor >= 0.0f && fFactor <= 1.0f, "Factor out of range");
        fReach *= fFactor;
        if (fDistance > fReach)
            return 0.0f;
        // Unlike in GetObjectFraction, cover shrinks the inner radius too. For radii 6 and 30, a
        // stopping power of 0.5 gives a factor of 0.6 and so 3.6 and 18; at a distance of 10 that
        // leaves 8 / 14.4, about 0.56.
        fInner *= fFactor;
    }
    return FalloffFraction(fDistance, fInner, fReach);
}

void GLYNT_Explosion_System::MakeAISound(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uExplosionType)
{
    const GLYNT_ServerEntity_Actor* pxActor =
        dynamic_cast<const GLYNT_ServerEntity_Actor*>(GLYNT_ServerEntity_PhysicalObject::FindEntity(uOwner, true));
    // A blast whose owner is gone or is not an actor makes no sound for the AI, because the list
    // is chosen by the owner's team.
    if (!pxActor)
        return;
    const GLYNT_ExplosionType& rxType = GLYNT_GetExplosionType(uExplosionType);
    GLYNT_AI_SoundRecord xRecord;
    xRecord.m_uSource = uOwner;
    xRecord.m_xPosition = xPosition;
    // The range is stored squared, so a radius of 30 goes in as 900.
    xRecord.m_fRangeSquared = rxType.m_fAISoundRadius * rxType.m_fAISoundRadius;
    xRecord.m_iKind = 0;
    // Lists 3 and 4 take blasts of this team and 0 and 1 those of all others; the higher of each
    // pair is for types that do damage. A frag grenade of this team goes to list 4 and its flash
    // grenade to list 3.
    const u32 uList = (pxActor->GetTeam() == AI_TEAM_USARMY ? 3u : 0u) + (rxType.m_fPower > 0.0f ? 1u : 0u);
    GLYNT_AI_SoundLists::AddSound(uList, xRecord);
}

void GLYNT_Explosion_System::Explode(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uExplosionType,
                                     u32 uWeaponType)
{
    // Type 0 is tested first so that it ends quietly, without being reported as invalid.
    if (uExplosionType == GLYNT_EXPLOSION_NONE || !TEVRA_VERIFY(IsValidExplosionType(uExplosionType),
                                                                 "Invalid explosion type"))
        return;
    const GLYNT_ExplosionType& rxType = GLYNT_GetExplosionType(uExplosionType);
    // Comes before the early returns, so flash types and types without power are heard as well.
    MakeAISound(xPosition, uOwner, uExplosionType);
    if (rxType.m_ucFlash)
    {
        ShockHumans(xPosition, uExplosionType);
        return;
    }
    // Type 11 has no power and stops here: it is heard, but damages nothing, pushes no ragdolls
    // and sets off no chain.
    if (!(rxType.m_fOuterRadius > 0.0f) || !(rxType.m_fPower > 0.0f))
        return;
    DamageObjects(xPosition, uOwner, uExplosionType, uWeaponType);
    // Ragdolls and chained explosions come last, so they act on the world as the damage left it.
    s_pxWorld->PushRagdolls(xPosition, uExplosionType);
    s_pxWorld->SetOffChainedExplosions(xPosition);
}

// rxPush is written only when the answer is true; on false the caller's value is untouched.
bool GLYNT_Explosion_System::GetRagdollPush(const Tevra_Vector_3& xPosition, const Tevra_BoundingBox& xBox,
                                            u32 uExplosionType, Tevra_Vector_3& rxPush)
{
    if (!TEVRA_VERIFY(IsValidExplosionType(uExplosionType), "Invalid explosion type"))
        return false;
    const GLYNT_ExplosionType& rxType = GLYNT_GetExplosionType(uExplosionType);
    const f32 fDistanceSquared = xBox.DistanceSquaredTo(xPosition);
    // The bound is strict, so a box exactly at the outer radius gets no push. Type 0, with a
    // radius of 0, always ends here.
    if (!(fDistanceSquared < rxType.m_fOuterRadius * rxType.m_fOuterRadius))
        return false;
    const f32 fDistance = __builtin_sqrtf(fDistanceSquared);
    f32 fFraction = 1.0f;
    // Getting here with the distance at or past the inner radius means the outer radius is larger,
    // so the divisor is positive.
    if (fDistance >= rxType.m_fInnerRadius)
        fFraction = (rxType.m_fOuterRadius - fDistance) / (rxType.m_fOuterRadius - rxType.m_fInnerRadius);
    // Aiming at a point above the box's centre tilts the push upward.
    Tevra_Vector_3 xDirection = Raised(xBox.GetCentre(), RAGDOLL_LIFT) - xPosition;
    xDirection.Normalise();
    // Type 1 at a distance of 6.5 gives 250 * 0.5 * 0.05 = 6.25, capped at 5; at a distance of 9
    // it gives about 1.79.
    const f32 fMagnitude = std::clamp(rxType.m_fPower * fFraction * RAGDOLL_PUSH_SCALE, 0.0f, RAGDOLL_MAX_PUSH);
    rxPush = xDirection * fMagnitude;
    return true;
}

void GLYNT_Explosion_System::SendExplosionMessage(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                                  u32 uExplosionType)
{
    // Read would accept type 0, so it is stopped here, where there is nothing to show. The range
    // check also keeps the signed value below within what Read accepts.
    if (uExplosionType == GLYNT_EXPLOSION_NONE || !TEVRA_VERIFY(IsValidExplosionType(uExplosionType),
                                                                 "Invalid explosion type"))
        return;
    GLYNT_ExplosionMessageRecord xRecord;
    xRecord.m_xPosition = xPosition;
    xRecord.m_xDirection = xDirection;
    xRecord.m_iExplosionType = static_cast<s32>(uExplosionType);
    Tevra_SendRecordToAllClients(GLYNT_MSG_EXPLOSION, xRecord);
}
