/*
 * Keeps a client trigger's occupancy in one flag bit and answers the fire and un-fire questions
 * from its changes. ShouldFire and ShouldUnFire compare that stored bit with a fresh volume test,
 * so staying inside or outside gives no further answer. The camera-driven kind supplies the volume
 * test and adds a step after the base update, which releases the bit once the trigger is inactive.
 */
#include "Independent/Entity/Triggers/Tevra_ClientEntity_ClientVolumeTrigger.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_ClientVolumeTrigger.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_AdvancedVolumeTrigger
// ---------------------------------------------------------------------------------------------------------------
Tevra_ClientEntity_AdvancedVolumeTrigger::Tevra_ClientEntity_AdvancedVolumeTrigger(Tevra_Chunk_Stream& rxRecord)
    : Tevra_ClientEntity_Trigger(rxRecord)
{
    s32 iVersion = 0;
    rxRecord >> iVersion;
    // A record that is already refused passes this check, so an earlier failure does not bring a
    // second complaint about the version.
    Tevra_InputRefusal::Verify(iVersion == Tevra_TriggerVolumeSet::CURRENT_VERSION ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "Tevra_ClientEntity_AdvancedVolumeTrigger - incompatible chunk version number %d",
                               static_cast<int>(iVersion));
    m_xVolumes.Read(rxRecord, Tevra_TriggerVolumeSet::CURRENT_VERSION);
}

bool Tevra_ClientEntity_AdvancedVolumeTrigger::ShouldFire()
{
    if (IsOccupied() || !IsVolumeOccupied())
        return false;
    // Setting the bit before answering yes makes this an edge test: the next call finds the
    // trigger occupied and says no until the bit is cleared.
    m_xVolumes.m_uFlags |= Tevra_TriggerVolumeSet::FLAG_OCCUPIED;
    return true;
}

bool Tevra_ClientEntity_AdvancedVolumeTrigger::ShouldUnFire()
{
    if (!IsOccupied() || IsVolumeOccupied())
        return false;
    m_xVolumes.m_uFlags &= ~Tevra_TriggerVolumeSet::FLAG_OCCUPIED;
    return true;
}

void Tevra_ClientEntity_AdvancedVolumeTrigger::OnUnTrigger()
{
    // The base reaction runs before the deactivation, so it still sees the trigger's active state.
    Tevra_ClientEntity_Trigger::OnUnTrigger();
    // The IsActive test matters for the call from the camera kind's Update, which comes when the
    // trigger is already inactive: OnDeactivate must not run for it again.
    if ((m_xVolumes.m_uFlags & Tevra_TriggerVolumeSet::FLAG_UNTRIGGER_DEACTIVATES) && IsActive())
    {
        OnDeactivate();
        SetActive(false);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_ClientVolumeTrigger
// ---------------------------------------------------------------------------------------------------------------
Tevra_ClientEntity_ClientVolumeTrigger::Tevra_ClientEntity_ClientVolumeTrigger(Tevra_Chunk_Stream& rxRecord)
    : Tevra_ClientEntity_AdvancedVolumeTrigger(rxRecord)
{
    s32 iVersion = 0;
    rxRecord >> iVersion;
    Tevra_InputRefusal::Verify(iVersion <= Tevra_ServerEntity_ClientVolumeTrigger::CURRENT_VERSION ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "Tevra_ClientEntity_ClientVolumeTrigger - incompatible chunk version number %d",
                               static_cast<int>(iVersion));
}

bool Tevra_ClientEntity_ClientVolumeTrigger::IsVolumeOccupied()
{
    for (u32 u = 0; u < Tevra_Camera::GetNumberOfCameras(); ++u)
    {
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(u);
        if (rxCamera.m_bActive && IsPointInside(rxCamera.m_xPosition))
            return true;
    }
    return false;
}

void Tevra_ClientEntity_ClientVolumeTrigger::Update()
{
    Tevra_ClientEntity_AdvancedVolumeTrigger::Update();
    if (IsDestroyPending() || !IsOccupied() || IsActive())
        return;
    // The bit is cleared by hand because ShouldUnFire would still say no with a camera inside.
    // Clearing it also limits this to one un-fire, since the next update returns at the occupancy
    // test above.
    m_xVolumes.m_uFlags &= ~Tevra_TriggerVolumeSet::FLAG_OCCUPIED;
    OnUnTrigger();
}
