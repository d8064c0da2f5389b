/*
 * Runs a hand grenade from the throw to its end, with the type choosing shape, fuse and outcome.
 * Update first damps any bounce, then ends an old smoke grenade or advances its smoke clock, then
 * lets the shared update run and compares the fuse before and after it to time the warnings to
 * NPCs. Contact can shorten the fuse; when it runs out the grenade explodes or, for smoke, stays
 * in the world as a cloud that TestLineOfSight tests against.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Grenade.h"

#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_LOS_Penetration.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <cmath>

namespace
{
using Tevra_Maths::HALF_PI;
// Seconds left on the fuse at which NPCs may be warned.
constexpr f32 WARNING_TIMES[] = {1.0f, 0.5f};

bool IsKnownType(s32 iGrenadeType)
{
    switch (iGrenadeType)
    {
    case GLYNT_ServerEntity_Grenade::TYPE_FRAG:
    case GLYNT_ServerEntity_Grenade::TYPE_FLASH:
    case GLYNT_ServerEntity_Grenade::TYPE_SMOKE:
    case GLYNT_ServerEntity_Grenade::TYPE_DUD:
        return true;
    default:
        return false;
    }
}

// The sign of a value with zero a sign of its own.
using Tevra_Maths::SignOf;
} // namespace

GLYNT_ServerEntity_Grenade::GLYNT_ServerEntity_Grenade(Tevra_Guid uGuid, s32 iGrenadeType)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Grenade), Tevra_ServerEntity_ProjectileObject(uGuid),
      GLYNT_ServerEntity_Projectile(uGuid, GLYNTEntityClass_Grenade)
{
    SetDamageable(false);
    SetExtentsKind(3);
    SetAngularVelocity(Tevra_Vector_3(HALF_PI * 2.0f, 0.0f, 0.0f));
    SetBounce(BOUNCE);
    TEVRA_ASSERT(IsKnownType(iGrenadeType), "Unhandled grenade type");
    // The type comes before the timer below, because GetFuse is asked about the stored
    // m_iGrenadeType.
    SetGrenadeType(iGrenadeType);
    SetTimer(GetFuse(m_iGrenadeType));
}

void GLYNT_ServerEntity_Grenade::SetGrenadeType(s32 iGrenadeType)
{
    m_iGrenadeType = iGrenadeType;
    SetShape(GetShape(iGrenadeType));
    UpdateCollisionObject();
}

f32 GLYNT_ServerEntity_Grenade::GetFuse(s32 iGrenadeType)
{
    return iGrenadeType == TYPE_SMOKE ? 3.5f : 5.0f;
}

s32 GLYNT_ServerEntity_Grenade::GetExplosionType(s32 iGrenadeType)
{
    switch (iGrenadeType)
    {
    case TYPE_FLASH: return 6;
    case TYPE_DUD: return 0;
    default: return 1;
    }
}

u32 GLYNT_ServerEntity_Grenade::GetShape(s32 iGrenadeType)
{
    switch (iGrenadeType)
    {
    case TYPE_FLASH: return 0x0AE866F1u;
    case TYPE_SMOKE: return 0xD10968F0u;
    case TYPE_DUD: return 0x64971757u;
    default: return 0xD9E3FB35u;
    }
}

void GLYNT_ServerEntity_Grenade::OnTimerExpired()
{
    if (IsDestroyPending())
        return;
    // Smoke does not destroy the entity here: the flag makes IsSmokeBurning true, Update then
    // advances m_fSmokeTime from 0, and the entity stays until its age passes SMOKE_LIFETIME.
    if (m_iGrenadeType == TYPE_SMOKE)
    {
        SetFlag(FLAG_SMOKE, true);
        m_fSmokeTime = 0.0f;
        return;
    }
    TEVRA_ASSERT(IsKnownType(m_iGrenadeType), "Unhandled grenade type");
    Explode(GetExplosionType(m_iGrenadeType), m_iGrenadeType);
}

// ---------------------------------------------------------------------------------------------------------------
// OnContact
//   The first touch shortens the fuse; one right after the throw (a wall in the thrower's face) leaves more time
//   so the grenade does not go off in his hand.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Grenade::OnContact()
{
    // Later touches must not shorten the fuse again. The flag is set by the base OnContact at the
    // end of this method.
    if (GetProjectileFlags() & FLAG_TOUCHED)
        return;
    f32 fLimit = 0.0f;
    switch (m_iGrenadeType)
    {
    case TYPE_SMOKE: fLimit = 1.0f; break;
    case TYPE_DUD: fLimit = GetTimer(); break;
    // Thrown with 5 s and touched at age 0.1, the fuse drops from 4.9 to 3.5; touched at age 1 it
    // drops from 4 to 2.
    default: fLimit = GetAge() <= EARLY_CONTACT_AGE ? 3.5f : 2.0f; break;
    }
    // The limit can shorten the fuse but not extend it: with 1.5 s left, a limit of 2 changes
    // nothing. Type 49 uses its own timer as the limit, so it fails this test.
    if (GetTimer() > fLimit)
        SetTimer(fLimit);
    GLYNT_ServerEntity_Projectile::OnContact();
}

// ---------------------------------------------------------------------------------------------------------------
// DampBounce
//   The dynamics reflect the velocity on a bounce; the grenade keeps only 35 % of the speed it had before it, turned
//   back on the axes that reversed, and no more than 6 once it has reversed.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Grenade::DampBounce()
{
    const Tevra_Vector_3 xPrevious = m_xPreviousVelocity;
    Tevra_Vector_3 xCurrent = Tevra_ServerEntity_PhysicalObject::GetVelocity();
    if (xPrevious.x != 0.0f || xPrevious.y != 0.0f || xPrevious.z != 0.0f)
    {
        Tevra_Vector_3 xDamped = xPrevious * BOUNCE;
        bool bReversed = false;
        f32* apfDamped[] = {&xDamped.x, &xDamped.y, &xDamped.z};
        const f32 afNow[] = {xCurrent.x, xCurrent.y, xCurrent.z};
        const f32 afBefore[] = {xPrevious.x, xPrevious.y, xPrevious.z};
        for (u32 u = 0; u < 3; ++u)
        {
            // An axis that has come to a stop is not a reversal, hence the test against 0. With
            // (10, -8, 0) before and (7, 6, 0) now, y alone has reversed, and the damped velocity
            // is (3.5, 2.8, 0).
            if (SignOf(afNow[u]) == -SignOf(afBefore[u]) && SignOf(afNow[u]) != 0)
            {
                *apfDamped[u] = -*apfDamped[u];
                bReversed = true;
            }
        }
        if (bReversed)
        {
            SetVelocity(xDamped);
            xCurrent = xDamped;
        }
    }
    // The cap needs the whole direction to have turned back, not just one axis. Falling at 20 and
    // bouncing straight up gives 7 after damping, which is cut to 6; the glancing bounce from (10,
    // -8, 0) to (3.5, 2.8, 0) has a positive product and is not capped.
    if (xPrevious.DotProduct(xCurrent) < 0.0f)
    {
        const f32 fSpeed = xCurrent.Magnitude();
        if (fSpeed > MAX_SPEED_AFTER_BOUNCE)
        {
            xCurrent = xCurrent * (MAX_SPEED_AFTER_BOUNCE / fSpeed);
            SetVelocity(xCurrent);
        }
    }
    // Keeps the damped velocity, not the reflected one, so the next update does not compare
    // against a speed the grenade no longer has.
    m_xPreviousVelocity = xCurrent;
}

void GLYNT_ServerEntity_Grenade::Update()
{
    DampBounce();
    // The age runs from the throw, so smoke that starts at 3.5 s lasts about 36.5 s.
    if (m_iGrenadeType == TYPE_SMOKE && !IsDestroyPending() && GetAge() > SMOKE_LIFETIME)
    {
        DestroyAndNotifyClients();
        return;
    }
    if (IsSmokeBurning())
        m_fSmokeTime += Tevra_Timers::GetGameFrameTime();
    // Taken before the base update, so that the pair shows which warning times this update passed.
    const f32 fFuseBefore = GetTimer();
    GLYNT_ServerEntity_Projectile::Update();
    if (m_iGrenadeType != TYPE_FRAG || IsDestroyPending())
        return;
    const f32 fFuseAfter = GetTimer();
    for (const f32 fWarning : WARNING_TIMES)
    {
        // A fuse going from 1.01 to 0.99 passes 1.0 here; the next update starts below it and does
        // not warn again. A long step from 1.1 to 0.4 passes both times and gives two rounds of
        // warnings.
        if (!(fFuseBefore > fWarning && fWarning >= fFuseAfter))
            continue;
        const Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
        for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList(), true);
             !xIterator.Done(); xIterator.Next())
        {
            GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
            if (pxObject->GetClassification() != GLYNTEntityClass_NPC)
                continue;
            // Rolled separately for every NPC and warning time; a value above 0.4 gives the chance
            // of 0.6.
            if (Tevra_Random::ToUnitFloat(Tevra_Random::Next()) > WARNING_CHANCE_ABOVE)
                GLYNT_AI_SoundLists::WarnOfGrenade(pxObject->GetGuid(), xPosition);
        }
    }
}

bool GLYNT_ServerEntity_Grenade::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) const
{
    if (m_iGrenadeType == TYPE_SMOKE)
        return GLYNT_LOS_Penetration::IntersectSmoke(xQuery, rxResult, Tevra_ServerEntity_PhysicalObject::GetPosition(),
                                                     m_fSmokeTime);
    return GLYNT_ServerEntity_Projectile::TestLineOfSight(xQuery, rxResult);
}

void GLYNT_ServerEntity_Grenade::WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const
{
    // Five words, 1 + 3 + 1, which must agree with GetKindChunkSize and with the reading order in
    // ReadKindChunk.
    rxCursor << m_iGrenadeType << m_xPreviousVelocity << m_fSmokeTime;
}

void GLYNT_ServerEntity_Grenade::ReadKindChunk(Tevra_Chunk_Stream& rxCursor)
{
    s32 iType = TYPE_FRAG;
    Tevra_Vector_3 xPrevious;
    f32 fSmokeTime = 0.0f;
    rxCursor >> iType >> xPrevious >> fSmokeTime;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    // An unknown type becomes a fragmentation grenade, and the other words read are still used.
    if (!Tevra_InputRefusal::Verify(IsKnownType(iType), "Unhandled grenade type %d", static_cast<int>(iType)))
        iType = TYPE_FRAG;
    // Goes through the setter so that shape and collision object match the loaded type, not the
    // one given at construction. It leaves the timer alone.
    SetGrenadeType(iType);
    m_xPreviousVelocity = xPrevious;
    m_fSmokeTime = fSmokeTime;
}
