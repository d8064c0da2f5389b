/*
 * Sorts players and pickups into inside, near or outside according to their distance from the
 * active mission volumes, and in co-op also grades how far apart the two players are.
 * UpdateVolumes drives the pass from one countdown shared by all volumes, so a second call in a
 * frame would take the frame time off twice. ClassifyPoint judges a point against one entity's
 * boxes, and ClassifyAmongVolumes merges those answers over the list. Pickups are given their
 * state directly, players through the hooks, which have to be set before players get any.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_MissionVolume.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_MissionVolume, GLYNT_ServerEntity_MissionVolume::LIST_LOG2_BUCKETS>
    s_xMissionVolumes;
GLYNT_ServerEntity_MissionVolume::Hooks s_xMissionVolumeHooks;
f32 s_fMissionVolumeCountdown = GLYNT_ServerEntity_MissionVolume::UPDATE_SECONDS;

// Other objects are turned away by classification. If no placement hook is set, every player
// counts as placed.
bool IsPlacedInMissionArea(const GLYNT_ServerEntity_PhysicalObject& rxObject)
{
    if (rxObject.GetClassification() != GLYNTEntityClass_Player)
        return false;
    const GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks& rxHooks = GLYNT_ServerEntity_AdvancedVolumeTrigger::GetHooks();
    return !rxHooks.pfnIsPlayerPlaced || rxHooks.pfnIsPlayerPlaced(rxObject.GetGuid());
}
} // namespace

void GLYNT_ServerEntity_MissionVolume::SetHooks(const Hooks& xHooks)
{
    s_xMissionVolumeHooks = xHooks;
}

GLYNT_ServerEntity_MissionVolume::GLYNT_ServerEntity_MissionVolume(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_MissionVolume), GLYNT_ServerEntity_AdvancedVolumeTrigger(uGuid, rxRecord)
{
    SetClassification(GLYNTEntityClass_MissionVolume);
    s_xMissionVolumes.Add(this);
    // Set before the record is checked, so that a volume whose record is refused is still taken
    // off the list by the destructor.
    m_bListed = true;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    u32 uVersion = 0;
    f32 fWarning = 10.0f;
    rxRecord >> uVersion >> fWarning;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    // The result is not used: a higher version is reported, but its warning distance, already read
    // in the one known layout, is still taken.
    Tevra_InputRefusal::Verify(uVersion <= CURRENT_VERSION, "Unhandled version (mission volume %u: %u, read as 0)",
                               static_cast<unsigned>(uGuid), static_cast<unsigned>(uVersion));
    // A NaN distance would fail the comparison in ClassifyPoint for every point, and an infinite
    // one would make every finite distance near, so the record is refused.
    if (!Tevra_InputRefusal::Verify(std::isfinite(fWarning), "mission volume %u: a warning distance that is not a number",
                                    static_cast<unsigned>(uGuid)))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return;
    }
    m_fWarningDistance = fWarning;
}

GLYNT_ServerEntity_MissionVolume::~GLYNT_ServerEntity_MissionVolume()
{
    if (m_bListed)
        s_xMissionVolumes.Remove(this);
}

Tevra_Entity_Server* GLYNT_ServerEntity_MissionVolume::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    GLYNT_ServerEntity_MissionVolume* pxVolume = TEVRA_NEW GLYNT_ServerEntity_MissionVolume(uGuid, rxRecord);
    // The refusal mark on the stream is the constructor's only way to report failure. The
    // half-made volume is destroyed and the caller gets null.
    if (!pxVolume || !Tevra_EntityRecord::IsRefused(rxRecord))
        return pxVolume;
    Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_MissionVolume, uGuid);
    pxVolume->Destroy();
    return nullptr;
}

u32 GLYNT_ServerEntity_MissionVolume::GetChunkBufferSize() const
{
    // OWN_BYTES has to match the version and warning distance that the writers below append to the
    // base's data.
    return GLYNT_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() + OWN_BYTES;
}

void GLYNT_ServerEntity_MissionVolume::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_ServerEntity_AdvancedVolumeTrigger::WriteChunkBuffer(rxCursor);
    // Same order as the constructor reads them, after the base trigger's part.
    rxCursor << CURRENT_VERSION << m_fWarningDistance;
}

void GLYNT_ServerEntity_MissionVolume::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    GLYNT_ServerEntity_AdvancedVolumeTrigger::WriteToStream(rxStream);
    rxStream << CURRENT_VERSION << m_fWarningDistance;
}

// Gives the state for this entity alone, without looking at whether it is active;
// ClassifyAmongVolumes does that. An entity with no boxes puts every point outside.
s32 GLYNT_ServerEntity_MissionVolume::ClassifyPoint(const Tevra_Vector_3& xPoint) const
{
    const Tevra_TriggerVolumeSet& rxVolumes = GetVolumes();
    if (rxVolumes.m_uNumberOfVolumes == 0)
        return STATE_OUTSIDE;
    f32 fNearest = 0.0f;
    for (u32 u = 0; u < rxVolumes.m_uNumberOfVolumes; ++u)
    {
        const f32 fDistance = rxVolumes.m_pxVolumes[u].DistanceSquared(xPoint);
        // A squared distance of exactly 0 is taken as being in the box, and no other box can
        // better that.
        if (fDistance == 0.0f)
            return STATE_INSIDE;
        // The first box always sets the value, since the starting 0 would otherwise pass for the
        // nearest distance.
        if (u == 0 || fDistance < fNearest)
            fNearest = fDistance;
    }
    // Squares are compared, which saves a root. With a warning distance of 10, a nearest square of
    // 64 is below 100 and so near, while exactly 100 is outside.
    return fNearest < m_fWarningDistance * m_fWarningDistance ? STATE_NEAR : STATE_OUTSIDE;
}

// The best state over the active volumes wins. Inside ends the search; near is only remembered,
// because a later volume may still contain the point. With no active volume the answer is outside.
s32 GLYNT_ServerEntity_MissionVolume::ClassifyAmongVolumes(const Tevra_Vector_3& xPoint)
{
    s32 iState = STATE_OUTSIDE;
    for (Tevra_HashedList<GLYNT_ServerEntity_MissionVolume>::Iterator xIterator(&s_xMissionVolumes.GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_MissionVolume* pxVolume = xIterator.GetCurrent();
        if (!pxVolume->IsActive())
            continue;
        const s32 iVolume = pxVolume->ClassifyPoint(xPoint);
        if (iVolume == STATE_INSIDE)
            return STATE_INSIDE;
        if (iVolume == STATE_NEAR)
            iState = STATE_NEAR;
    }
    return iState;
}

void GLYNT_ServerEntity_MissionVolume::ResetCountdown()
{
    // The next pass then comes after a full interval, whatever was left of the current one.
    s_fMissionVolumeCountdown = UPDATE_SECONDS;
}

void GLYNT_ServerEntity_MissionVolume::UpdatePickups()
{
    // When this returns early, the pickups keep the state they were last given.
    if (GLYNT_GameContext::GetIsCampaign() || !s_xMissionVolumeHooks.pfnAreMissionVolumesInUse ||
        !s_xMissionVolumeHooks.pfnAreMissionVolumesInUse())
        return;
    for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIterator(&GLYNT_ServerEntity_Pickup::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_Pickup* pxPickup = xIterator.GetCurrent();
        // The qualified name calls the engine class's own GetPosition and bypasses any override in
        // a derived class.
        pxPickup->SetMissionAreaState(ClassifyAmongVolumes(pxPickup->Tevra_ServerEntity_PhysicalObject::GetPosition()));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MissionVolume::UpdateVolumes
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MissionVolume::UpdateVolumes()
{
    s_fMissionVolumeCountdown -= Tevra_Timers::GetGameFrameTime();
    // Exactly 0 still waits for the next frame. The countdown then restarts at the full interval
    // and the overshoot is dropped, so passes are never closer together than UPDATE_SECONDS of
    // game time.
    if (s_fMissionVolumeCountdown >= 0.0f)
        return;
    s_fMissionVolumeCountdown = UPDATE_SECONDS;
    const Hooks& rxHooks = s_xMissionVolumeHooks;
    if (!GLYNT_GameContext::GetIsCampaign())
        UpdatePickups();
    const Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>& rxObjects = GLYNT_ServerEntity_PhysicalObject::GetList();
    if (rxHooks.pfnAreMissionVolumesInUse && rxHooks.pfnAreMissionVolumesInUse() && rxHooks.pfnSetMissionAreaState)
    {
        for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&rxObjects, true);
             !xIterator.Done(); xIterator.Next())
        {
            const GLYNT_ServerEntity_PhysicalObject* pxPlayer = xIterator.GetCurrent();
            // A player who is not placed gets no call and so no new state from this pass.
            if (IsPlacedInMissionArea(*pxPlayer))
                rxHooks.pfnSetMissionAreaState(pxPlayer->GetGuid(), ClassifyAmongVolumes(pxPlayer->GetPosition()));
        }
    }
    if (GLYNT_GameContext::GetGameTypeID() != GLYNT_GAME_TYPE_COOP || !rxHooks.pfnSetCoopSeparationState)
        return;
    const GLYNT_ServerEntity_PhysicalObject* apxPlayers[2] = {nullptr, nullptr};
    // The pair is looked up by the first two player GUIDs; an entity of another classification
    // under such a GUID leaves its slot null.
    for (u32 u = 0; u < 2; ++u)
    {
        const GLYNT_ServerEntity_PhysicalObject* pxObject =
            GLYNT_ServerEntity_PhysicalObject::FindEntity(TEVRA_GUID_FIRST_PLAYER + u);
        if (pxObject && pxObject->GetClassification() == GLYNTEntityClass_Player)
        {
            apxPlayers[u] = pxObject;
            // Each player found is set to inside first, so the early returns below leave no old
            // warning behind when the partner is missing, not placed or back in range.
            rxHooks.pfnSetCoopSeparationState(pxObject->GetGuid(), STATE_INSIDE);
        }
    }
    if (!apxPlayers[0] || !apxPlayers[1] || !IsPlacedInMissionArea(*apxPlayers[0]) || !IsPlacedInMissionArea(*apxPlayers[1]))
        return;
    // These distances stand when no hook supplies others.
    f32 fWarning = 40.0f;
    f32 fExtra = 10.0f;
    if (rxHooks.pfnGetCoopDistances)
        rxHooks.pfnGetCoopDistances(fWarning, fExtra);
    const f32 fDistance = (apxPlayers[0]->GetPosition() - apxPlayers[1]->GetPosition()).Magnitude();
    if (fDistance <= fWarning)
        return;
    // With 40 and 10, a distance of 35 has already returned as inside, 45 is near, exactly 50 is
    // still near and 51 is outside.
    const s32 iState = fDistance > fWarning + fExtra ? STATE_OUTSIDE : STATE_NEAR;
    // Both players get the same state, replacing the inside set earlier in this pass, so the hook
    // is called twice for each of them.
    for (const GLYNT_ServerEntity_PhysicalObject* pxPlayer : apxPlayers)
        rxHooks.pfnSetCoopSeparationState(pxPlayer->GetGuid(), iState);
}
