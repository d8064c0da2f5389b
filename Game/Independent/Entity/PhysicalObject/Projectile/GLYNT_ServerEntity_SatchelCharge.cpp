/*
 * Runs a placed charge that waits until a countdown is started, then explodes. Detonate only sets
 * the countdown; Update wears it down by frame time and calls OnDestroyed once it falls below
 * zero. The countdown is saved too, so a running one carries on after a load.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_SatchelCharge.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
constexpr s32 SATCHEL_EXPLOSION = 8;
constexpr s32 SATCHEL_WEAPON = 19;
constexpr f32 THREAT_FROM = 0.5f;
constexpr f32 THREAT_TO = 3.0f;
} // namespace

GLYNT_ServerEntity_SatchelCharge::GLYNT_ServerEntity_SatchelCharge(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_SatchelCharge), Tevra_ServerEntity_ProjectileObject(uGuid),
      GLYNT_ServerEntity_Projectile(uGuid, GLYNTEntityClass_SatchelCharge)
{
    // True comes back only where explosives are destructible, so a charge that can be damaged also
    // has a limited lifetime.
    SetDamageable(SetUpPlaced(SHAPE, 3, 0.1f, LIFETIME));
}

void GLYNT_ServerEntity_SatchelCharge::Detonate()
{
    // Each charge draws its own fraction, which spreads out charges set off together; calling
    // again restarts the delay.
    m_fCountdown = MIN_DELAY + Tevra_Random::ToUnitFloat(Tevra_Random::Next());
}

bool GLYNT_ServerEntity_SatchelCharge::IsThreat() const
{
    const auto pfnGetWeapon = GetHooks().pfnGetPlayerWeapon;
    s32 iWeapon = 0;
    f32 fTimer = 0.0f;
    if (!pfnGetWeapon || !pfnGetWeapon(GetOwner(), iWeapon, fTimer))
        return false;
    // Both bounds are exclusive: a timer of 1.2 counts, 0.5 does not.
    return iWeapon == DETONATOR && fTimer > THREAT_FROM && fTimer < THREAT_TO;
}

void GLYNT_ServerEntity_SatchelCharge::OnDestroyed()
{
    GoOff(SATCHEL_EXPLOSION, SATCHEL_WEAPON);
}

void GLYNT_ServerEntity_SatchelCharge::Update()
{
    if (m_fCountdown > 0.0f)
    {
        m_fCountdown -= Tevra_Timers::GetGameFrameTime();
        if (m_fCountdown < 0.0f)
            OnDestroyed();
    }
    // A charge that has just gone off must skip the shared update.
    if (IsDestroyPending())
        return;
    GLYNT_ServerEntity_Projectile::Update();
}

void GLYNT_ServerEntity_SatchelCharge::WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_fCountdown;
}

void GLYNT_ServerEntity_SatchelCharge::ReadKindChunk(Tevra_Chunk_Stream& rxCursor)
{
    f32 fCountdown = 0.0f;
    rxCursor >> fCountdown;
    // A refused read leaves the current countdown untouched.
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        m_fCountdown = fCountdown;
}
