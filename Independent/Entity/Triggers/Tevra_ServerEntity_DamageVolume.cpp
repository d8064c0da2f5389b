/*
 * Holds the data and the on/off state of damage areas. The single-box kind registers itself in a
 * list shared by its instances, which Find searches by GUID, and flips its enabled flag on
 * activation messages. The multi-volume kind loads an array of volumes and, while active, has
 * Update call the ApplyDamage hook, where a derived class can use IntersectsBox. For solid volumes
 * a test without a hit sets FLAG_SPENT, which stops Update from calling the hook until
 * OnDeactivate clears it.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DamageVolume.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// Oldest version read without a report; versions 2 and 3 hold the same fields and differ only in
// whether flag C counts.
constexpr s32 FIRST_VERSION = 2;

Tevra_EntityKindList<Tevra_ServerEntity_DamageVolume, 2> s_xDamageVolumes;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_DamageVolume
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_DamageVolume::Tevra_ServerEntity_DamageVolume(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_DamageVolume)
{
    Join();
}

Tevra_ServerEntity_DamageVolume::Tevra_ServerEntity_DamageVolume(Tevra_Guid uGuid, const Tevra_BoundingBox& xBox)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_DamageVolume), m_xBox(xBox)
{
    Join();
}

Tevra_ServerEntity_DamageVolume::Tevra_ServerEntity_DamageVolume(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_DamageVolume)
{
    // Joining comes before reading, so the volume is in the list even when its record is reported,
    // and the destructor's Remove has an entry to match.
    Join();
    // During construction this call reaches this class's own ReadChunkBuffer, even if a derived
    // class overrides it.
    ReadChunkBuffer(rxRecord);
}

void Tevra_ServerEntity_DamageVolume::Join()
{
    s_xDamageVolumes.Add(this);
    StopClientUpdates();
}

Tevra_ServerEntity_DamageVolume::~Tevra_ServerEntity_DamageVolume()
{
    s_xDamageVolumes.Remove(this);
}

Tevra_ServerEntity_DamageVolume* Tevra_ServerEntity_DamageVolume::Find(Tevra_Guid uGuid)
{
    return s_xDamageVolumes.Find(uGuid);
}

// Points on a face count as inside. A box whose minimum exceeds its maximum on some axis contains
// nothing.
bool Tevra_ServerEntity_DamageVolume::Contains(const Tevra_Vector_3& xPoint) const
{
    return xPoint.x >= m_xBox.MinX && xPoint.x <= m_xBox.MaxX && xPoint.y >= m_xBox.MinY && xPoint.y <= m_xBox.MaxY &&
           xPoint.z >= m_xBox.MinZ && xPoint.z <= m_xBox.MaxZ;
}

bool Tevra_ServerEntity_DamageVolume::HandleMessage(Tevra_Message* pxMessage)
{
    if (pxMessage && (pxMessage->GetMessageId() == TEVRA_MSG_ACTIVATE ||
                      pxMessage->GetMessageId() == TEVRA_MSG_DEACTIVATE))
    {
        // The message is consumed either way; a sender that fails the check leaves the flag as it
        // was.
        if (Tevra_Network_SenderCheck::Check(*pxMessage, GetGuid()))
            m_bEnabled = pxMessage->GetMessageId() == TEVRA_MSG_ACTIVATE;
        return true;
    }
    return Tevra_Entity_Server::HandleMessage(pxMessage);
}

void Tevra_ServerEntity_DamageVolume::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    rxCursor >> iVersion;
    Tevra_InputRefusal::Verify((FIRST_VERSION <= iVersion && iVersion <= CURRENT_VERSION) ||
                                   Tevra_EntityRecord::IsRefused(rxCursor),
                               "Unsupported chunk version. (%d)", static_cast<int>(iVersion));
    u32 uFlags = 0;
    rxCursor >> m_xBox >> m_fDamage >> uFlags >> m_uListBits >> m_iExtra;
    m_bFlagA = (uFlags & FLAG_A) != 0;
    m_bEnabled = (uFlags & FLAG_ENABLED) != 0;
    // Flags of 7 set all three booleans in a version 3 record, but only A and enabled in a version
    // 2 record.
    m_bFlagC = iVersion >= CURRENT_VERSION && (uFlags & FLAG_C) != 0;
}

void Tevra_ServerEntity_DamageVolume::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // Rebuilt from the three booleans, so other bits found in a record are not written back.
    const u32 uFlags = (m_bFlagA ? FLAG_A : 0u) | (m_bEnabled ? FLAG_ENABLED : 0u) | (m_bFlagC ? FLAG_C : 0u);
    rxCursor << CURRENT_VERSION << m_xBox << m_fDamage << uFlags << m_uListBits << m_iExtra;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_MultiDamageVolume
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_MultiDamageVolume::Tevra_ServerEntity_MultiDamageVolume(Tevra_Guid uGuid,
                                                                           Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_MultiDamageVolume), Tevra_ServerEntity_Activatable(rxRecord)
{
    s32 iVersion = 0;
    rxRecord >> iVersion;
    // The IsRefused term in these checks keeps a record that was already refused from also being
    // reported for its version, flags or count.
    Tevra_InputRefusal::Verify(iVersion <= CURRENT_VERSION || Tevra_EntityRecord::IsRefused(rxRecord),
                               "Tevra_ServerEntity_MultiDamageVolume - incompatible chunk version number (%d)",
                               static_cast<int>(iVersion));
    s32 iCount = 0;
    rxRecord >> m_uListBits >> m_uFlags >> iCount >> m_fDamage;
    // A volume that blocks (dynamics when active) must kill outright: one that asks for the first without the
    // second is taken as killing outright, with a report.
    if (!Tevra_InputRefusal::Verify(!(m_uFlags & FLAG_USES_DYNAMICS_WHEN_ACTIVE) || (m_uFlags & FLAG_INSTANT_DEATH) ||
                                        Tevra_EntityRecord::IsRefused(rxRecord),
                                    "Instant death must be on if dynamics are on (damage volume flags 0x%x)",
                                    static_cast<unsigned>(m_uFlags)))
        m_uFlags |= FLAG_INSTANT_DEATH;
    // A count of 0 or less refuses the record and ends the read, so a negative count never reaches
    // the cast to u32 that sizes the array.
    if (!Tevra_InputRefusal::Verify(iCount > 0 || Tevra_EntityRecord::IsRefused(rxRecord),
                                    "This should always be positive (damage volume count %d)",
                                    static_cast<int>(iCount)))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return;
    }
    if (!Tevra_EntityRecord::CheckCount(rxRecord, iCount, Tevra_TriggerVolume::RECORD_BYTES, "damage volume"))
        return;
    m_pxVolumes = TEVRA_NEW_ARRAY(Tevra_TriggerVolume, static_cast<u32>(iCount));
    if (!TEVRA_VERIFY(m_pxVolumes, "Out of memory"))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return;
    }
    // Set only after the allocation has succeeded. On the earlier returns it stays 0, so the loops
    // and GetVolume never touch the null array.
    m_uNumberOfVolumes = static_cast<u32>(iCount);
    for (u32 u = 0; u < m_uNumberOfVolumes; ++u)
        m_pxVolumes[u].Read(rxRecord);
}

Tevra_ServerEntity_MultiDamageVolume::Tevra_ServerEntity_MultiDamageVolume(const Tevra_BoundingBox& xBox)
    : Tevra_Entity_Server(TEVRA_GUID_UNREGISTERED, TevraEntityClass_MultiDamageVolume)
{
    m_pxVolumes = TEVRA_NEW_ARRAY(Tevra_TriggerVolume, 1);
    if (!TEVRA_VERIFY(m_pxVolumes, "Out of memory"))
        return;
    m_uNumberOfVolumes = 1;
    m_pxVolumes[0].m_xBox = xBox;
}

Tevra_ServerEntity_MultiDamageVolume::~Tevra_ServerEntity_MultiDamageVolume()
{
    TEVRA_DELETE_ARRAY(m_pxVolumes);
}

void Tevra_ServerEntity_MultiDamageVolume::Update()
{
    if (IsDestroyPending())
        return;
    TEVRA_ASSERT(!(m_uFlags & FLAG_USES_DYNAMICS_WHEN_ACTIVE) || (m_uFlags & FLAG_INSTANT_DEATH),
                 "Instant death must be on if dynamics are on.");
    if (!IsActive())
        return;
    if ((m_uFlags & FLAG_USES_DYNAMICS_WHEN_ACTIVE) && (m_uFlags & FLAG_SPENT))
        return;
    ApplyDamage();
}

bool Tevra_ServerEntity_MultiDamageVolume::IntersectsBox(const Tevra_BoundingBox& xBox)
{
    const bool bSolid = (m_uFlags & FLAG_USES_DYNAMICS_WHEN_ACTIVE) != 0;
    Tevra_BoundingBox xTested = xBox;
    if (bSolid)
    {
        // Grown on every side so that a box just short of a solid volume still counts: with an
        // unrotated volume starting at x = 5 and a box ending at 4.995, the grown box ends at
        // 5.005 and overlaps.
        xTested.MinX -= SOLID_MARGIN;
        xTested.MinY -= SOLID_MARGIN;
        xTested.MinZ -= SOLID_MARGIN;
        xTested.MaxX += SOLID_MARGIN;
        xTested.MaxY += SOLID_MARGIN;
        xTested.MaxZ += SOLID_MARGIN;
    }
    for (u32 u = 0; u < m_uNumberOfVolumes; ++u)
    {
        if (m_pxVolumes[u].Intersects(xTested))
            return true;
    }
    // Set when a test misses every volume. Update reads the flag, not this method, so further
    // tests within the same ApplyDamage still run.
    if (bSolid)
        m_uFlags |= FLAG_SPENT;
    return false;
}

void Tevra_ServerEntity_MultiDamageVolume::OnActivate()
{
    SetActive(true);
}

void Tevra_ServerEntity_MultiDamageVolume::OnDeactivate()
{
    // Cleared here so that the next activation lets solid volumes hurt again.
    m_uFlags &= ~FLAG_SPENT;
    SetActive(false);
}

void Tevra_ServerEntity_MultiDamageVolume::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    // These five 4-byte fields are the 20 bytes counted in GetChunkBufferSize and must keep the
    // order the record constructor reads. The flags go out whole, so the spent state is saved too.
    rxCursor << CURRENT_VERSION << m_uListBits << m_uFlags << m_uNumberOfVolumes << m_fDamage;
    for (u32 u = 0; u < m_uNumberOfVolumes; ++u)
        m_pxVolumes[u].Write(rxCursor);
}
