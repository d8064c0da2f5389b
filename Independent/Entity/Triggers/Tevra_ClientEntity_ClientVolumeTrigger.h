#pragma once
// The client halves of the volume triggers.
//
// Tevra_ClientEntity_AdvancedVolumeTrigger mirrors the advanced volume trigger's data and its occupancy latch on a
// client; its own occupancy test answers "nobody" and it sends no blocks (the game's client kinds build on it).
// Its record: the client trigger's, then s32 version (exactly 3) and the version-3 volume data.
//
// Tevra_ClientEntity_ClientVolumeTrigger evaluates the trigger on its machine: the volume counts as occupied
// while any active camera in use (split screen included) is inside, and it sends that machine's blocks. A trigger
// deactivated while occupied un-fires on its next update. Its record: the advanced one's, then s32 version 0.

#include "Independent/Entity/Triggers/Tevra_ClientEntity_Activatable.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_AdvancedVolumeTrigger.h"

class Tevra_ClientEntity_AdvancedVolumeTrigger : public Tevra_ClientEntity_Trigger
{
public:
    explicit Tevra_ClientEntity_AdvancedVolumeTrigger(Tevra_Chunk_Stream& rxRecord);

    bool IsPointInside(const Tevra_Vector_3& xPoint) const { return m_xVolumes.IsPointInside(xPoint); }
    virtual bool IsVolumeOccupied() { return false; }

    const Tevra_TriggerVolumeSet& GetVolumes() const { return m_xVolumes; }
    bool IsOccupied() const { return (m_xVolumes.m_uFlags & Tevra_TriggerVolumeSet::FLAG_OCCUPIED) != 0; }

protected:
    void OnUnTrigger() override;
    bool ShouldFire() override;
    bool ShouldUnFire() override;

    Tevra_TriggerVolumeSet m_xVolumes;
};

class Tevra_ClientEntity_ClientVolumeTrigger : public Tevra_ClientEntity_AdvancedVolumeTrigger
{
public:
    explicit Tevra_ClientEntity_ClientVolumeTrigger(Tevra_Chunk_Stream& rxRecord);

    void Update() override;
    bool IsVolumeOccupied() override;

protected:
    bool MaySendMessageBlocks() const override { return true; }
};
