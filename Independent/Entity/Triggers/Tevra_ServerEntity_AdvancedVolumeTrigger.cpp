/*
 * Keeps a list of boxes and turns an occupancy test into single enter and leave events. The volume
 * set reads old and new record layouts into one array that it alone owns, and writes only the
 * newest layout. The trigger takes the version word and passes it to the set; later ShouldFire and
 * ShouldUnFire compare the occupied bit with IsVolumeOccupied and flip it when the two differ.
 * That bit sits in the saved flags, so the latch is saved with them.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_AdvancedVolumeTrigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
constexpr s32 VERSION_WITH_GUID = 1;
constexpr s32 VERSION_VOLUMES = 2;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_TriggerVolumeSet
// ---------------------------------------------------------------------------------------------------------------
Tevra_TriggerVolumeSet::~Tevra_TriggerVolumeSet()
{
    TEVRA_DELETE_ARRAY(m_pxVolumes);
}

// Replaces the whole array; a count of 0 succeeds and leaves it empty. Pointer and count are
// cleared before the new allocation, so after a failure the loops over the volumes run zero times
// instead of touching freed memory.
bool Tevra_TriggerVolumeSet::Allocate(u32 uCount)
{
    TEVRA_DELETE_ARRAY(m_pxVolumes);
    m_pxVolumes = nullptr;
    m_uNumberOfVolumes = 0;
    if (uCount == 0)
        return true;
    m_pxVolumes = TEVRA_NEW_ARRAY(Tevra_TriggerVolume, uCount);
    if (!TEVRA_VERIFY(m_pxVolumes, "Out of memory"))
        return false;
    m_uNumberOfVolumes = uCount;
    return true;
}

bool Tevra_TriggerVolumeSet::SetSingleBox(const Tevra_BoundingBox& xBox)
{
    if (!Allocate(1))
        return false;
    m_pxVolumes[0].m_xBox = xBox;
    m_pxVolumes[0].m_xRotation = Tevra_Quat();
    return true;
}

// Expects the version word to be consumed already. Layouts from version 2 on hold a counted list,
// older ones a single box that comes before the list types.
bool Tevra_TriggerVolumeSet::Read(Tevra_Chunk_Stream& rxRecord, s32 iVersion)
{
    if (iVersion >= VERSION_VOLUMES)
    {
        s32 iCount = 0;
        rxRecord >> m_uListTypes >> m_uFlags >> m_uSpecificGuid >> iCount;
        // The count is signed in the record and must pass this check before the cast: as a u32, -1
        // would become 4294967295 volumes.
        if (!Tevra_EntityRecord::CheckCount(rxRecord, iCount, Tevra_TriggerVolume::RECORD_BYTES, "trigger volume"))
            return false;
        if (!Allocate(static_cast<u32>(iCount)))
        {
            Tevra_EntityRecord::Refuse(rxRecord);
            return false;
        }
        for (u32 u = 0; u < m_uNumberOfVolumes; ++u)
            m_pxVolumes[u].Read(rxRecord);
        // Flags 3 in a version 2 record become 1 here, while a version 3 record keeps both bits.
        if (iVersion == VERSION_VOLUMES)
            m_uFlags &= ~FLAG_UNTRIGGER_DEACTIVATES;
        return !Tevra_EntityRecord::IsRefused(rxRecord);
    }
    Tevra_BoundingBox xBox;
    rxRecord >> xBox >> m_uListTypes >> m_uFlags;
    m_uSpecificGuid = TEVRA_GUID_UNREGISTERED;
    if (iVersion >= VERSION_WITH_GUID)
        rxRecord >> m_uSpecificGuid;
    // The box becomes a list of one, so the point test and Write need no case for old records.
    if (!SetSingleBox(xBox))
        Tevra_EntityRecord::Refuse(rxRecord);
    return !Tevra_EntityRecord::IsRefused(rxRecord);
}

void Tevra_TriggerVolumeSet::Write(Tevra_Chunk_Stream& rxStream) const
{
    // Five 4-byte words, then 40 bytes a volume: two volumes make 100 bytes. GetSavedBytes
    // computes the same sum and must change along with this layout.
    rxStream << CURRENT_VERSION << m_uListTypes << m_uFlags << m_uSpecificGuid << m_uNumberOfVolumes;
    for (u32 u = 0; u < m_uNumberOfVolumes; ++u)
        m_pxVolumes[u].Write(rxStream);
}

// The volumes act as a union: the first hit ends the search, and an empty set contains no point.
bool Tevra_TriggerVolumeSet::IsPointInside(const Tevra_Vector_3& xPoint) const
{
    for (u32 u = 0; u < m_uNumberOfVolumes; ++u)
    {
        if (m_pxVolumes[u].TestPoint(xPoint))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_AdvancedVolumeTrigger
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_AdvancedVolumeTrigger::Tevra_ServerEntity_AdvancedVolumeTrigger(const Tevra_BoundingBox& xBox)
    : Tevra_Entity_Server(TEVRA_GUID_UNREGISTERED, TevraEntityClass_AdvancedVolumeTrigger)
{
    m_xVolumes.SetSingleBox(xBox);
}

Tevra_ServerEntity_AdvancedVolumeTrigger::Tevra_ServerEntity_AdvancedVolumeTrigger(Tevra_Guid uGuid,
                                                                                   Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_AdvancedVolumeTrigger), Tevra_ServerEntity_Trigger(rxRecord)
{
    s32 iVersion = 0;
    rxRecord >> iVersion;
    if (iVersion > Tevra_TriggerVolumeSet::CURRENT_VERSION)
    {
        // A newer volume set is read as the newest this code knows.
        Tevra_InputRefusal::Report("Tevra_ServerEntity_AdvancedVolumeTrigger - incompatible chunk version number %d",
                                   static_cast<int>(iVersion));
        iVersion = Tevra_TriggerVolumeSet::CURRENT_VERSION;
    }
    m_xVolumes.Read(rxRecord, iVersion);
}

bool Tevra_ServerEntity_AdvancedVolumeTrigger::ShouldFire()
{
    // The latch is tested first, so IsVolumeOccupied is not asked again for an entry that has
    // already fired.
    if (IsOccupied() || !IsVolumeOccupied())
        return false;
    m_xVolumes.m_uFlags |= Tevra_TriggerVolumeSet::FLAG_OCCUPIED;
    return true;
}

bool Tevra_ServerEntity_AdvancedVolumeTrigger::ShouldUnFire()
{
    if (!IsOccupied() || IsVolumeOccupied())
        return false;
    m_xVolumes.m_uFlags &= ~Tevra_TriggerVolumeSet::FLAG_OCCUPIED;
    return true;
}

void Tevra_ServerEntity_AdvancedVolumeTrigger::OnUnTrigger()
{
    // The base reaction runs while the trigger is still active. The flag is tested afterwards, so
    // OnDeactivate is skipped if the trigger is inactive by then.
    Tevra_ServerEntity_Trigger::OnUnTrigger();
    if ((m_xVolumes.m_uFlags & Tevra_TriggerVolumeSet::FLAG_UNTRIGGER_DEACTIVATES) && IsActive())
    {
        OnDeactivate();
        // An override of OnDeactivate need not clear the flag itself, so it is cleared here as
        // well.
        SetActive(false);
    }
}

void Tevra_ServerEntity_AdvancedVolumeTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    m_xVolumes.Write(rxCursor);
}

void Tevra_ServerEntity_AdvancedVolumeTrigger::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    Tevra_ServerEntity_Trigger::WriteToStream(rxStream);
    m_xVolumes.Write(rxStream);
}
