/*
 * Moves a thrown pack until it can be handed over, then gives its ammunition through the collect
 * hook and destroys it. Each update first damps a bounce, then looks for a recipient: the player
 * served by the owning NPC, or failing that a living player from the entity list. Deliver marks
 * the pack collected before destroying it, and the destructor reads that mark to decide whether
 * the ammunition is still owed. The projectile's own update runs last, and only for a pack that is
 * not about to be destroyed.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_AmmoPack.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
using Tevra_Maths::PI;
constexpr f32 SLIDE_KEPT = 0.15f;
// One of these flags is enough to count as touching, so a wall delivers the pack as well as the
// ground does.
constexpr u16 CONTACT_FLAGS = Tevra_Dynamic_Object::FLAG_ON_GROUND | Tevra_Dynamic_Object::FLAG_FLAT_GROUND |
                              Tevra_Dynamic_Object::FLAG_PUSHING_WALL;

using Tevra_Maths::SignOf;
} // namespace

// The two engine classes are virtual bases, so this most derived class has to construct them
// itself; initialisers for them in GLYNT_ServerEntity_Projectile are not used for a pack.
GLYNT_ServerEntity_AmmoPack::GLYNT_ServerEntity_AmmoPack(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_AmmoPack), Tevra_ServerEntity_ProjectileObject(uGuid),
      GLYNT_ServerEntity_Projectile(uGuid, GLYNTEntityClass_AmmoPack)
{
    SetDamageable(false);
    SetShape(GetShape());
    SetExtentsKind(6);
    UpdateCollisionObject();
    SetAngularVelocity(Tevra_Vector_3(PI, 0.0f, 0.0f));
    SetBounce(BOUNCE);
}

// ---------------------------------------------------------------------------------------------------------------
// ~GLYNT_ServerEntity_AmmoPack
//   The ammunition is the player's once the pack was thrown to him: a pack that goes untaken still gives it.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ServerEntity_AmmoPack::~GLYNT_ServerEntity_AmmoPack()
{
    if (IsCollected())
        return;
    TEVRA_ASSERT(false, "Destroying an ammo pack that the player failed to pick up ...giving ammo to player");
    // The recipient is looked up afresh, so nothing is given if the owner or his player can no
    // longer be found.
    const Tevra_Guid uRecipient = FindRecipient();
    const auto pfnCollect = GetHooks().pfnCollectAmmoPack;
    if (uRecipient != TEVRA_GUID_UNREGISTERED && pfnCollect)
        pfnCollect(uRecipient);
}

u32 GLYNT_ServerEntity_AmmoPack::GetShape()
{
    return Tevra_HashName("objects\\pickups\\ammo\\army_box.tvx");
}

f32 GLYNT_ServerEntity_AmmoPack::DeliveryDistanceSquared(const Tevra_Vector_3& xOffset)
{
    // Only the open range from 0 to 2 is flattened. An offset of (0.3, 1.5, 0.2) measures 0.09 + 0
    // + 0.04 = 0.13 and is in reach, while a y of exactly 2 or of -1 counts in full.
    const f32 fY = xOffset.y > 0.0f && xOffset.y < LEVEL_HEIGHT ? 0.0f : xOffset.y;
    return xOffset.x * xOffset.x + fY * fY + xOffset.z * xOffset.z;
}

Tevra_Guid GLYNT_ServerEntity_AmmoPack::FindRecipient() const
{
    const GLYNT_ServerEntity_Actor* pxOwner = GLYNT_ServerEntity_Actor::FindActor(GetOwner());
    // A pack whose owner is not an NPC with an AI system has no recipient, which sends Update down
    // the path where any living player may take it.
    if (!pxOwner || pxOwner->GetClassification() != GLYNTEntityClass_NPC || !pxOwner->GetAISystem())
        return TEVRA_GUID_UNREGISTERED;
    const Tevra_Guid uPlayer = pxOwner->GetAISystem()->GetServedPlayer();
    const GLYNT_ServerEntity_PhysicalObject* pxPlayer = GLYNT_ServerEntity_PhysicalObject::FindEntity(uPlayer);
    return pxPlayer && pxPlayer->GetClassification() == GLYNTEntityClass_Player ? uPlayer : TEVRA_GUID_UNREGISTERED;
}

bool GLYNT_ServerEntity_AmmoPack::IsTouching() const
{
    const Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    return pxBlock && (pxBlock->GetFlags() & CONTACT_FLAGS) != 0;
}

void GLYNT_ServerEntity_AmmoPack::Deliver(Tevra_Guid uPlayer)
{
    // The mark has to be set before the destruction, or the destructor would give the same
    // ammunition a second time.
    m_uFlags |= FLAG_COLLECTED;
    if (const auto pfnCollect = GetHooks().pfnCollectAmmoPack)
        pfnCollect(uPlayer);
    DestroyAndNotifyClients();
}

void GLYNT_ServerEntity_AmmoPack::DampBounce()
{
    const Tevra_Vector_3 xPrevious = m_xPreviousVelocity;
    Tevra_Vector_3 xCurrent = Tevra_ServerEntity_PhysicalObject::GetVelocity();
    if (xPrevious.x != 0.0f || xPrevious.y != 0.0f || xPrevious.z != 0.0f)
    {
        // Start from 15 % of the old velocity, then put the present speed back on the axes that
        // reversed. From (4, -6, 0) to (3.5, 0.9, 0), only y changed sign, so the result is (0.6,
        // 0.9, 0).
        Tevra_Vector_3 xDamped = xPrevious * SLIDE_KEPT;
        bool bReversed = false;
        f32* apfDamped[] = {&xDamped.x, &xDamped.y, &xDamped.z};
        const f32 afNow[] = {xCurrent.x, xCurrent.y, xCurrent.z};
        const f32 afBefore[] = {xPrevious.x, xPrevious.y, xPrevious.z};
        for (u32 u = 0; u < 3; ++u)
        {
            // An axis that has come to rest is no reversal, so a pack that merely stops is not
            // given a new velocity.
            if (SignOf(afNow[u]) != 0 && SignOf(afNow[u]) == -SignOf(afBefore[u]))
            {
                *apfDamped[u] = afNow[u];
                bReversed = true;
            }
        }
        if (bReversed)
        {
            SetVelocity(xDamped);
            xCurrent = xDamped;
        }
    }
    // Remember the damped velocity, not the one read at the top, so the next update compares with
    // what the pack was really set to.
    m_xPreviousVelocity = xCurrent;
}

void GLYNT_ServerEntity_AmmoPack::Update()
{
    DampBounce();
    GLYNT_ServerEntity_PhysicalObject* pxOwnHalf = this;
    const Tevra_Vector_3 xPosition = pxOwnHalf->GetPosition();
    const Tevra_Guid uRecipient = FindRecipient();
    if (uRecipient != TEVRA_GUID_UNREGISTERED)
    {
        Tevra_Vector_3 xPlayer;
        // FindRecipient has just found this entity, so the lookup needs no null test.
        GLYNT_ServerEntity_PhysicalObject::FindEntity(uRecipient)->GetPosition(xPlayer);
        const f32 fDistanceSquared = DeliveryDistanceSquared(xPlayer - xPosition);
        // The last distance starts at 1e30, so the first update cannot count as moving away.
        // Later, a growth from 1.0 to 1.1 delivers the pack although it is still out of reach.
        if (fDistanceSquared < REACH_SQUARED || fDistanceSquared > m_fLastDistanceSquared || IsTouching())
            Deliver(uRecipient);
        m_fLastDistanceSquared = fDistanceSquared;
    }
    else
    {
        // With no recipient, contact drops the distance test altogether: the first living player
        // in list order gets the pack, however far away he is. If there is none, it stays and
        // tries again next update.
        const bool bTouching = IsTouching();
        for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList(), true);
             !xIterator.Done(); xIterator.Next())
        {
            GLYNT_ServerEntity_PhysicalObject* pxPlayer = xIterator.GetCurrent();
            if (!IsLivingPlayer(*pxPlayer))
                continue;
            Tevra_Vector_3 xPlayer;
            pxPlayer->GetPosition(xPlayer);
            if (bTouching || DeliveryDistanceSquared(xPlayer - xPosition) < REACH_SQUARED)
            {
                Deliver(pxPlayer->GetGuid());
                break;
            }
        }
    }
    if (IsDestroyPending())
        return;
    GLYNT_ServerEntity_Projectile::Update();
}

// Three floats and one u32 make the 16 bytes GetKindChunkSize promises. The last distance is not
// saved, so a newly built pack that loads this starts its moving-away test afresh.
void GLYNT_ServerEntity_AmmoPack::WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_xPreviousVelocity << m_uFlags;
}

void GLYNT_ServerEntity_AmmoPack::ReadKindChunk(Tevra_Chunk_Stream& rxCursor)
{
    Tevra_Vector_3 xPrevious;
    u32 uFlags = 0;
    // Read into locals and commit only after the check, so a refused record leaves the members as
    // they were. Flag bits other than the collected one are dropped.
    rxCursor >> xPrevious >> uFlags;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    m_xPreviousVelocity = xPrevious;
    m_uFlags = uFlags & FLAG_COLLECTED;
}
