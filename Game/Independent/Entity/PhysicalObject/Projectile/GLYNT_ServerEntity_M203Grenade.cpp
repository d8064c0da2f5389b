/*
 * Flies a launcher grenade nose first until its timer runs out, which the first contact brings
 * forward. Update shortens the timer of a touched grenade before the shared update, then turns a
 * grenade that is still alive along its velocity. Timer and destruction both end in
 * OnTimerExpired, where the game mode picks the explosion.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_M203Grenade.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
using Tevra_Maths::PI;
constexpr s32 CAMPAIGN_EXPLOSION = 5;
constexpr s32 MULTIPLAYER_EXPLOSION = 18;
} // namespace

GLYNT_ServerEntity_M203Grenade::GLYNT_ServerEntity_M203Grenade(Tevra_Guid uGuid, s32 iWeaponType)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_M203Grenade), Tevra_ServerEntity_ProjectileObject(uGuid),
      GLYNT_ServerEntity_Projectile(uGuid, GLYNTEntityClass_M203Grenade), m_iWeaponType(iWeaponType)
{
    SetDamageable(false);
    SetShape(SHAPE);
    SetExtentsKind(3);
    UpdateCollisionObject();
    SetAngularVelocity(Tevra_Vector_3(PI, 0.0f, 0.0f));
    SetTimer(FUSE);
}

void GLYNT_ServerEntity_M203Grenade::OnTimerExpired()
{
    // OnDestroyed comes here too, so a grenade already on its way out is left alone.
    if (IsDestroyPending())
        return;
    Explode(GLYNT_GameContext::GetIsCampaign() ? CAMPAIGN_EXPLOSION : MULTIPLAYER_EXPLOSION, m_iWeaponType);
}

void GLYNT_ServerEntity_M203Grenade::Update()
{
    if (GetProjectileFlags() & FLAG_TOUCHED)
        SetTimer(CONTACT_FUSE);
    GLYNT_ServerEntity_Projectile::Update();
    if (IsDestroyPending() || !GetDynamicsBlock())
        return;
    const Tevra_Vector_3 xVelocity = Tevra_ServerEntity_PhysicalObject::GetVelocity();
    // A zero velocity has no direction to turn to, so the grenade keeps its last orientation.
    if (xVelocity.MagnitudeSquared() > 0.0f)
    {
        Tevra_Matrix xOrientation;
        xOrientation.FromDirection(xVelocity);
        SetOrientation(xOrientation);
    }
}

void GLYNT_ServerEntity_M203Grenade::WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_iWeaponType;
}

void GLYNT_ServerEntity_M203Grenade::ReadKindChunk(Tevra_Chunk_Stream& rxCursor)
{
    s32 iWeaponType = 2;
    rxCursor >> iWeaponType;
    // A refused stream leaves the weapon type from construction in place; otherwise the loaded one
    // is what Explode later passes on.
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        m_iWeaponType = iWeaponType;
}
