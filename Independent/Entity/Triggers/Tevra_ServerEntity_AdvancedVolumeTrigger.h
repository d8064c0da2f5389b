#pragma once
// Tevra_ServerEntity_AdvancedVolumeTrigger: fires its on-trigger block when something is inside one of its
// volumes and its un-trigger block when it leaves. Who counts as inside is the occupancy test IsVolumeOccupied,
// which the engine answers with "nobody": the game's kinds replace it, using the list types (which populations
// to look at) and the specific GUID (one entity the designer named; 999 for none).
//
// The occupied bit latches: entry while active fires once, exit un-fires once; while active it never fires twice
// without an exit between. With flag bit 1 an exit also deactivates the trigger.
//
// Record, after the trigger's (layout by the version word; current 3):
//   2, 3  u32 list types, u32 flags, u32 specific GUID, s32 volume count, the volumes (40 bytes each)
//   1     6 x f32 box, u32 list types, u32 flags, u32 specific GUID (one volume from the box)
//   0     6 x f32 box, u32 list types, u32 flags (specific GUID 999)
// Version 2 clears flag bit 1. A newer version is reported and read as version 3. A volume count that does not
// fit the record refuses it. Saved state: the trigger's 24 bytes, s32 3, list types, flags, GUID, count,
// volumes; the stream form writes the same after the trigger's stream form.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"
#include "Independent/Entity/Triggers/Tevra_TriggerVolume.h"

// The volume data shared by both halves of the volume triggers.
class Tevra_TriggerVolumeSet
{
public:
    static constexpr s32 CURRENT_VERSION = 3;
    enum eFlag : u32
    {
        FLAG_OCCUPIED = 1u << 0,
        FLAG_UNTRIGGER_DEACTIVATES = 1u << 1,
    };

    Tevra_TriggerVolumeSet() = default;
    ~Tevra_TriggerVolumeSet();
    Tevra_TriggerVolumeSet(const Tevra_TriggerVolumeSet&) = delete;
    Tevra_TriggerVolumeSet& operator=(const Tevra_TriggerVolumeSet&) = delete;

    // Reads the part after the version word by the given layout; false when the record was refused.
    bool Read(Tevra_Chunk_Stream& rxRecord, s32 iVersion);
    // s32 3, list types, flags, GUID, count, volumes.
    void Write(Tevra_Chunk_Stream& rxStream) const;
    // One volume from the box, unturned.
    bool SetSingleBox(const Tevra_BoundingBox& xBox);

    bool IsPointInside(const Tevra_Vector_3& xPoint) const;
    u32 GetSavedBytes() const { return 20 + Tevra_TriggerVolume::RECORD_BYTES * m_uNumberOfVolumes; }

    u32 m_uListTypes = 0;
    u32 m_uFlags = 0;
    Tevra_Guid m_uSpecificGuid = TEVRA_GUID_UNREGISTERED;
    u32 m_uNumberOfVolumes = 0;
    Tevra_TriggerVolume* m_pxVolumes = nullptr;

private:
    bool Allocate(u32 uCount);
};

class Tevra_ServerEntity_AdvancedVolumeTrigger : public Tevra_ServerEntity_Trigger
{
public:
    // From one box at run time (the game's kinds): list types 0, no specific GUID, flags 0, a run-time GUID.
    explicit Tevra_ServerEntity_AdvancedVolumeTrigger(const Tevra_BoundingBox& xBox);
    Tevra_ServerEntity_AdvancedVolumeTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES + m_xVolumes.GetSavedBytes(); }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;

    virtual bool IsPointInside(const Tevra_Vector_3& xPoint) const { return m_xVolumes.IsPointInside(xPoint); }
    virtual bool IsVolumeOccupied() { return false; }

    const Tevra_TriggerVolumeSet& GetVolumes() const { return m_xVolumes; }
    bool IsOccupied() const { return (m_xVolumes.m_uFlags & Tevra_TriggerVolumeSet::FLAG_OCCUPIED) != 0; }

protected:
    void OnUnTrigger() override;
    bool ShouldFire() override;
    bool ShouldUnFire() override;

    Tevra_TriggerVolumeSet m_xVolumes;
};
