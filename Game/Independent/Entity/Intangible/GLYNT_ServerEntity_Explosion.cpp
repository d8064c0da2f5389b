/*
 * Sets off scripted explosions, either from the trigger or because another blast happened close
 * by. Both ways meet in Detonate, which marks the entity, hands the blast to GLYNT_Hazard and then
 * sends the effect message. SetOffChained can be entered again while a Detonate is still running,
 * so the entity list, the depth counter and the per-entity marks are shared by all nested calls.
 * The marks are what end the recursion, and they may only be cleared once the depth is back at
 * zero.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Explosion.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Intangible/GLYNT_Hazard.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <vector>

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Explosion, 3> s_xExplosionEntities;

// How deep the running chain is: an entity that went off stays marked until the outermost blast is over.
u32 s_uExplosionChainDepth = 0;
} // namespace

// Each live instance is one level of nesting. Its destructor runs on every way out, including the
// early return in Detonate, which keeps the depth balanced. A copy would lower the count without
// having raised it, so copying is deleted.
class GLYNT_ServerEntity_Explosion::ChainScope
{
public:
    ChainScope() { ++s_uExplosionChainDepth; }
    ~ChainScope();
    ChainScope(const ChainScope&) = delete;
    ChainScope& operator=(const ChainScope&) = delete;
};

GLYNT_ServerEntity_Explosion::GLYNT_ServerEntity_Explosion(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Explosion), Tevra_ServerEntity_Trigger(rxRecord)
{
    // Listed before any check of the record, so the destructor's Remove has its matching Add
    // whichever return is taken.
    s_xExplosionEntities.Add(this);
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    u32 uVersion = 0;
    rxRecord >> uVersion;
    if (Tevra_EntityRecord::IsRefused(rxRecord) ||
        !Tevra_InputRefusal::Verify(uVersion <= CURRENT_VERSION, "Unrecognised chunk version (%u)",
                                    static_cast<unsigned>(uVersion)))
        return;
    Tevra_Vector_3 xPosition;
    Tevra_Quat xOrientation;
    u16 uType = 0;
    u16 uDirectional = 0;
    f32 fRadius = DEFAULT_CHAIN_RADIUS;
    rxRecord >> xPosition;
    // Orientation and radius exist in version 2 only, at two separate places in the record. For
    // older versions the locals keep their defaults, and those are stored below.
    if (uVersion == 2)
        rxRecord >> xOrientation;
    rxRecord >> uType >> uDirectional;
    if (uVersion == 2)
        rxRecord >> fRadius;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    m_xPosition = xPosition;
    m_xOrientation = xOrientation;
    // Version 0 has a word in this place too; it is read to stay in step and then ignored. A value
    // other than 1 counts as not directional.
    m_bDirectional = uVersion >= 1 && uDirectional == 1;
    m_fChainRadius = fRadius;
    m_uExplosionType = uType;
    if (!Tevra_InputRefusal::Verify(uType < GLYNT_Hazard::NUM_EXPLOSION_TYPES, "Invalid explosion type %u (none taken)",
                                    static_cast<unsigned>(uType)))
        m_uExplosionType = 0;
}

GLYNT_ServerEntity_Explosion::~GLYNT_ServerEntity_Explosion()
{
    s_xExplosionEntities.Remove(this);
}

GLYNT_ServerEntity_Explosion::ChainScope::~ChainScope()
{
    // A nested scope, say depth 3 going to 2, leaves the marks alone; only the step to 0 clears
    // them, on every entity still listed.
    if (--s_uExplosionChainDepth != 0)
        return;
    for (Tevra_HashedList<GLYNT_ServerEntity_Explosion>::Iterator xIterator(&s_xExplosionEntities.GetList());
         !xIterator.Done(); xIterator.Next())
        xIterator.GetCurrent()->m_bWentOffInChain = false;
}

void GLYNT_ServerEntity_Explosion::OnTrigger()
{
    // With x and z both 0, a directional charge gets 0 in Detonate's side test and takes the first
    // branch.
    Detonate(Tevra_Vector_3(0.0f, -1.0f, 0.0f));
    Fire();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Explosion::Detonate
//   A directional charge throws its effect along its facing, to the side away from where the blast came from.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Explosion::Detonate(const Tevra_Vector_3& xDirection)
{
    // A directional charge never uses its own type here, so it goes off even when that type is 0.
    const u32 uType = m_bDirectional ? DIRECTIONAL_EXPLOSION : m_uExplosionType;
    if (uType == 0 || m_bWentOffInChain)
        return;
    ChainScope xChain;
    // Has to be set before Explode: the blast can lead back through SetOffChained to this same
    // charge.
    m_bWentOffInChain = true;
    GLYNT_Hazard::NoteFired("explosion", GetGuid());
    GLYNT_Hazard::Explode(m_xPosition, GLYNT_Hazard::NO_OWNER, uType, GLYNT_Hazard::WEAPON_NONE);
    if (!m_bDirectional)
    {
        GLYNT_Hazard::SendExplosionMessage(m_xPosition, xDirection, uType);
        return;
    }
    // This is the local z axis turned by the quaternion, with its y part left out. The identity
    // gives fX 0 and fZ 1; a blast travelling along (0, 0, -1) then gives -1 in the test, so the
    // effect is sent from z + 1 with direction (0, 0, -1).
    const Tevra_Quat& q = m_xOrientation;
    const f32 fX = 2.0f * (q.x * q.z + q.y * q.w);
    const f32 fZ = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    if (fZ * xDirection.z + fX * xDirection.x >= 0.0f)
        GLYNT_Hazard::SendExplosionMessage(Tevra_Vector_3(m_xPosition.x - fX, m_xPosition.y, m_xPosition.z - fZ),
                                           Tevra_Vector_3(fX, 0.0f, fZ), uType);
    else
        GLYNT_Hazard::SendExplosionMessage(Tevra_Vector_3(m_xPosition.x + fX, m_xPosition.y, m_xPosition.z + fZ),
                                           Tevra_Vector_3(-fX, 0.0f, -fZ), uType);
}

void GLYNT_ServerEntity_Explosion::SetOffChained(const Tevra_Vector_3& xPosition)
{
    // Held for the whole loop. Without it each Detonate below could be the outermost scope and
    // clear the marks when it ends, letting charges in reach of each other go off again.
    ChainScope xChain;
    // The list is read first: a charge that goes off may destroy or make entities.
    std::vector<Tevra_Guid> xCharges;
    for (Tevra_HashedList<GLYNT_ServerEntity_Explosion>::Iterator xIterator(&s_xExplosionEntities.GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        if (xIterator.GetCurrent()->m_bDirectional)
            xCharges.push_back(xIterator.GetCurrent()->GetGuid());
    }
    for (Tevra_Guid uGuid : xCharges)
    {
        // Looked up again by GUID, because a charge earlier in the loop may have removed this one
        // or set it off already.
        GLYNT_ServerEntity_Explosion* pxCharge = s_xExplosionEntities.Find(uGuid);
        if (!pxCharge || pxCharge->m_bWentOffInChain)
            continue;
        Tevra_Vector_3 xDirection = pxCharge->m_xPosition - xPosition;
        // The distance itself still counts: an offset of (3, 0, 4) gives 25, which a radius of 5
        // accepts. Written as a negated test so that a NaN distance is skipped.
        if (!(xDirection.MagnitudeSquared() <= pxCharge->m_fChainRadius * pxCharge->m_fChainRadius))
            continue;
        const f32 fDistance = xDirection.Magnitude();
        // A blast exactly at the charge keeps a zero direction instead of dividing by zero.
        if (fDistance > 0.0f)
            xDirection = xDirection * (1.0f / fDistance);
        pxCharge->Detonate(xDirection);
    }
}

void GLYNT_ServerEntity_Explosion::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    // Written as the current version whatever version was read: 4 + 12 + 16 + 2 + 2 + 4 bytes make
    // the 40 of OWN_BYTES.
    rxCursor << CURRENT_VERSION << m_xPosition << m_xOrientation << static_cast<u16>(m_uExplosionType)
             << static_cast<u16>(m_bDirectional ? 1 : 0) << m_fChainRadius;
}
