/*
 * Offers a thrown medical kit to the players in every update until one takes it or it expires.
 * Whether a player may take it and what taking does are asked of the hooks, with a plain heal to
 * full as the fallback. A taken kit is destroyed at once and skips the shared update.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Medipack.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
// Without the player's own rules: a hurt player may take a kit, and taking one heals him to full.
bool CanCollect(Tevra_Guid uPlayer)
{
    // An installed hook replaces the fallback below entirely, health test included.
    if (const auto pfnCan = GLYNT_ServerEntity_Projectile::GetHooks().pfnCanCollectMedipack)
        return pfnCan(uPlayer);
    const GLYNT_ServerPlayerLink* pxPlayer = GLYNT_ServerPlayerLink::Find(uPlayer);
    return pxPlayer && pxPlayer->GetPlayerHealth() < pxPlayer->GetPlayerMaxHealth();
}

bool Use(Tevra_Guid uPlayer, Tevra_Guid uMedipack)
{
    if (const auto pfnUse = GLYNT_ServerEntity_Projectile::GetHooks().pfnUseMedipack)
        return pfnUse(uPlayer, uMedipack);
    GLYNT_ServerPlayerLink* pxPlayer = GLYNT_ServerPlayerLink::Find(uPlayer);
    if (!pxPlayer)
        return false;
    pxPlayer->RaisePlayerHealth(pxPlayer->GetPlayerMaxHealth());
    return true;
}
} // namespace

GLYNT_ServerEntity_Medipack::GLYNT_ServerEntity_Medipack(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Medipack), Tevra_ServerEntity_ProjectileObject(uGuid),
      GLYNT_ServerEntity_Projectile(uGuid, GLYNTEntityClass_Medipack)
{
    SetDamageable(false);
    // The result is ignored: the same rule that gives the kit its lifetime does not make it
    // damageable.
    SetUpPlaced(GetShape(), 3, 0.1f, LIFETIME);
}

u32 GLYNT_ServerEntity_Medipack::GetShape()
{
    return Tevra_HashName("objects\\pickups\\health\\medkit_large.tvx");
}

bool GLYNT_ServerEntity_Medipack::IsWithinReach(const Tevra_Vector_3& xOffset)
{
    // Halving the height doubles the vertical reach: about 1.67 straight up against 0.84 sideways.
    // An offset of (0.5, 0.8, 0.5) gives 0.25 + 0.16 + 0.25 = 0.66 and is within reach.
    const f32 fHalfY = xOffset.y * 0.5f;
    return xOffset.x * xOffset.x + fHalfY * fHalfY + xOffset.z * xOffset.z < REACH_SQUARED;
}

bool GLYNT_ServerEntity_Medipack::OfferToPlayers()
{
    GLYNT_ServerEntity_PhysicalObject* pxOwnHalf = this;
    const Tevra_Vector_3 xPosition = pxOwnHalf->GetPosition();
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_PhysicalObject* pxPlayer = xIterator.GetCurrent();
        if (pxPlayer->GetClassification() != GLYNTEntityClass_Player)
            continue;
        const Tevra_Guid uPlayer = pxPlayer->GetGuid();
        // Keeps the thrower from picking the kit up again as it leaves his hand; other players may
        // take it immediately.
        if ((uPlayer == GetOwner() && GetAge() < OWNER_DELAY) || !CanCollect(uPlayer))
            continue;
        Tevra_Vector_3 xPlayer;
        pxPlayer->GetPosition(xPlayer);
        // Reach is tested first because Use has an effect. When it returns false the loop goes on
        // to the next player.
        if (IsWithinReach(xPlayer - xPosition) && Use(uPlayer, GetGuid()))
        {
            OnDestroyed();
            return true;
        }
    }
    return false;
}

void GLYNT_ServerEntity_Medipack::Update()
{
    // A kit already pending destruction is not offered, so it cannot heal a second player.
    if (!IsDestroyPending() && OfferToPlayers())
        return;
    GLYNT_ServerEntity_Projectile::Update();
}

void GLYNT_ServerEntity_Medipack::WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_fCountdown;
}

void GLYNT_ServerEntity_Medipack::ReadKindChunk(Tevra_Chunk_Stream& rxCursor)
{
    f32 fCountdown = 0.0f;
    rxCursor >> fCountdown;
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        m_fCountdown = fCountdown;
}
