/*
 * Counts a placed mine's arming delay down in Update and, once it has run out, searches the
 * physical object list for a living player or NPC in the trigger zone. A find calls OnDestroyed,
 * which explodes the mine through GoOff and leaves it pending destruction. The delay is saved, so
 * a loaded mine goes on arming from where it was.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Claymore.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <cmath>

namespace
{
constexpr s32 CLAYMORE_EXPLOSION = 9;
constexpr s32 CLAYMORE_WEAPON = 21;
} // namespace

GLYNT_ServerEntity_Claymore::GLYNT_ServerEntity_Claymore(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Claymore), Tevra_ServerEntity_ProjectileObject(uGuid),
      GLYNT_ServerEntity_Projectile(uGuid, GLYNTEntityClass_Claymore)
{
    // One answer from the rules decides both things: the mine takes damage and its timer is set to
    // LIFETIME, or it takes none and the timer is set to 0.
    SetDamageable(SetUpPlaced(SHAPE, 7, 0.01f, LIFETIME));
}

bool GLYNT_ServerEntity_Claymore::IsInTriggerZone(const Tevra_Vector_3& xOffset) const
{
    const Tevra_Vector_3 xForward = GetForward();
    // With forward (0, 0, 1) an offset of (1, 1, 3) is inside: height 1, squared distance 11
    // against 16, forward product 3. An offset of (0, 0, -1) is near enough but gives -1, so it is
    // behind.
    return std::fabs(xOffset.y) <= TRIGGER_HEIGHT && xOffset.MagnitudeSquared() <= TRIGGER_RANGE * TRIGGER_RANGE &&
           xForward.x * xOffset.x + xForward.z * xOffset.z > 0.0f;
}

void GLYNT_ServerEntity_Claymore::OnDestroyed()
{
    GoOff(CLAYMORE_EXPLOSION, CLAYMORE_WEAPON);
}

void GLYNT_ServerEntity_Claymore::Update()
{
    if (m_fArmingDelay > 0.0f)
    {
        m_fArmingDelay -= Tevra_Timers::GetGameFrameTime();
        GLYNT_ServerEntity_Projectile::Update();
        return;
    }
    GLYNT_ServerEntity_PhysicalObject* pxOwnHalf = this;
    const Tevra_Vector_3 xPosition = pxOwnHalf->GetPosition();
    // The pending test ends the search after the first human found, so two humans in the zone do
    // not set it off twice.
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done() && !IsDestroyPending(); xIterator.Next())
    {
        GLYNT_ServerEntity_PhysicalObject* pxHuman = xIterator.GetCurrent();
        const u16 uClass = pxHuman->GetClassification();
        if ((uClass != GLYNTEntityClass_Player && uClass != GLYNTEntityClass_NPC) || !(pxHuman->GetHealth() > 0.0f))
            continue;
        Tevra_Vector_3 xHuman;
        pxHuman->GetPosition(xHuman);
        if (IsInTriggerZone(xHuman - xPosition))
            OnDestroyed();
    }
    if (IsDestroyPending())
        return;
    GLYNT_ServerEntity_Projectile::Update();
}

void GLYNT_ServerEntity_Claymore::FillCreateExtra(GLYNT_Projectile_CreateData& rxData) const
{
    rxData.m_uOwner = GetOwner();
}

void GLYNT_ServerEntity_Claymore::WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_fArmingDelay;
}

void GLYNT_ServerEntity_Claymore::ReadKindChunk(Tevra_Chunk_Stream& rxCursor)
{
    f32 fDelay = ARMING_DELAY;
    rxCursor >> fDelay;
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        m_fArmingDelay = fDelay;
}
