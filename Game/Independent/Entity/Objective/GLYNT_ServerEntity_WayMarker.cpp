/*
 * Runs the mission's route of waymarkers, which players reach by coming close in an order set by
 * the sort index. GetWindow works out from the shared sorted list which markers can be reached
 * now, ShouldFire tests the players against a marker inside that window, and OnTrigger marks it
 * reached and tells the clients. The window is computed afresh on each call, so setting a marker's
 * reached flag is enough to move the route on. Linked markers widen the window into a chain, in
 * which a later marker may be reached before the earlier ones.
 */
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_WayMarker.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_AdvancedVolumeTrigger.h"
#include "Game/Independent/Entity/Objective/GLYNT_MissionEntityMessages.h"
#include "Game/Independent/Entity/Objective/GLYNT_ObjectiveRecords.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_WayMarker, GLYNT_ServerEntity_WayMarker::LIST_LOG2_BUCKETS> s_xServerWayMarkers;

bool IsPlacedForWayMarker(Tevra_Guid uPlayer)
{
    // The answer comes from the hook that the advanced volume triggers use. While no hook is
    // installed, every player counts as placed.
    const GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks& rxHooks = GLYNT_ServerEntity_AdvancedVolumeTrigger::GetHooks();
    return !rxHooks.pfnIsPlayerPlaced || rxHooks.pfnIsPlayerPlaced(uPlayer);
}
} // namespace

GLYNT_ServerEntity_WayMarker::GLYNT_ServerEntity_WayMarker(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_WayMarker), Tevra_ServerEntity_Trigger(rxRecord)
{
    s_xServerWayMarkers.Add(this);
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    u32 uVersion = 0;
    // The version is read and checked on its own because it decides whether the rest can be read
    // and how long it is.
    rxRecord >> uVersion;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    // A newer version is not read as the current one, unlike for conditions and objectives: its
    // body is left unread, and the marker keeps its default members but is still sorted and
    // announced.
    if (uVersion <= CURRENT_VERSION)
    {
        u16 uFlags = 0;
        u16 uSortIndex = 0;
        Tevra_Vector_3 xPosition;
        f32 fRadius = 5.0f;
        // A record older than the current version has no height tolerance and keeps this 5.0.
        f32 fHeightTolerance = 5.0f;
        rxRecord >> uFlags >> uSortIndex >> xPosition.x >> xPosition.y >> xPosition.z >> fRadius;
        if (uVersion == CURRENT_VERSION)
            rxRecord >> fHeightTolerance;
        if (Tevra_EntityRecord::IsRefused(rxRecord))
            return;
        // ShouldFire skips a player when the squared distance is >= the squared radius. With a NaN
        // on either side that comparison is false, so any placed player would reach the marker
        // from anywhere; an infinite radius would do the same.
        if (!Tevra_InputRefusal::Verify(std::isfinite(xPosition.x) && std::isfinite(xPosition.y) &&
                                            std::isfinite(xPosition.z) && std::isfinite(fRadius) &&
                                            std::isfinite(fHeightTolerance),
                                        "WayMarker %u: a position, radius or tolerance that is not a number",
                                        static_cast<unsigned>(uGuid)))
        {
            Tevra_EntityRecord::Refuse(rxRecord);
            return;
        }
        m_bLinked = (uFlags & FLAG_LINKED) != 0;
        m_bReached = (uFlags & FLAG_REACHED) != 0;
        // The alternate bit counts only in a current record; in an older one it is ignored even
        // when set.
        m_bAlternate = uVersion == CURRENT_VERSION && (uFlags & FLAG_ALTERNATE) != 0;
        m_uSortIndex = uSortIndex;
        m_xPosition = xPosition;
        m_fRadius = fRadius;
        m_fHeightTolerance = fHeightTolerance;
    }
    else
        Tevra_InputRefusal::Report("Wrong chunk version (WayMarker %u: %u)", static_cast<unsigned>(uGuid),
                                   static_cast<unsigned>(uVersion));
    RequestClientUpdate(false);
    // Remove is later given the same index, so m_uSortIndex must not change while the marker is
    // sorted.
    m_bSorted = GLYNT_Objective_System::GetWayMarkers().Add(uGuid, m_uSortIndex);
}

GLYNT_ServerEntity_WayMarker::~GLYNT_ServerEntity_WayMarker()
{
    // An entry left behind would make GetWindow meet a GUID without a marker, stop there and
    // report no window, which would hold up the whole route.
    if (m_bSorted)
        GLYNT_Objective_System::GetWayMarkers().Remove(GetGuid(), m_uSortIndex);
    s_xServerWayMarkers.Remove(this);
}

Tevra_Entity_Server* GLYNT_ServerEntity_WayMarker::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    GLYNT_ServerEntity_WayMarker* pxMarker = TEVRA_NEW GLYNT_ServerEntity_WayMarker(uGuid, rxRecord);
    if (!pxMarker || !Tevra_EntityRecord::IsRefused(rxRecord))
        return pxMarker;
    Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_WayMarker, uGuid);
    pxMarker->Destroy();
    return nullptr;
}

GLYNT_ServerEntity_WayMarker* GLYNT_ServerEntity_WayMarker::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerWayMarkers.Find(uGuid);
}

bool GLYNT_ServerEntity_WayMarker::HandleMessage(Tevra_Message* pxMessage)
{
    return GLYNT_HandleMissionEntityMessage(*this, pxMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_WayMarker::GetWindow
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_WayMarker::GetWindow(u32& ruFirst, u32& ruLast)
{
    // Both ends stay at NO_WINDOW unless a current marker is found. The result is an inclusive
    // range of sort indices.
    ruFirst = ruLast = NO_WINDOW;
    const GLYNT_SortedGuidList& rxList = GLYNT_Objective_System::GetWayMarkers();
    const GLYNT_ServerEntity_WayMarker* pxCurrent = nullptr;
    for (u32 u = 0; u < GLYNT_SortedGuidList::uSIZE; ++u)
    {
        const Tevra_Guid uGuid = rxList.Get(u);
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            break;
        const GLYNT_ServerEntity_WayMarker* pxMarker = FindEntity(uGuid);
        if (!TEVRA_VERIFY(pxMarker, "Couldn't find WayMarker"))
            break;
        // Reached markers are passed over and the first unreached one settles the search. If it is
        // inactive there is no window at all: a later active marker does not take its place, so
        // the route waits for this one.
        if (!pxMarker->m_bReached)
        {
            if (pxMarker->IsActive())
                pxCurrent = pxMarker;
            break;
        }
    }
    if (!pxCurrent)
        return;
    // An unlinked current marker is a window of its own: index 2 gives 2..2.
    ruFirst = ruLast = pxCurrent->m_uSortIndex;
    if (!pxCurrent->m_bLinked)
        return;
    // Sort indices serve as list positions here. With markers 2 and 3 linked, 4 unlinked and all
    // active, the window is 2..4: 4 is taken in before its missing link ends the chain.
    for (u32 u = pxCurrent->m_uSortIndex + 1; u < GLYNT_SortedGuidList::uSIZE; ++u)
    {
        const Tevra_Guid uGuid = rxList.Get(u);
        const GLYNT_ServerEntity_WayMarker* pxMarker =
            uGuid == TEVRA_GUID_UNREGISTERED ? nullptr : FindEntity(uGuid);
        // An empty position or an inactive marker ends the chain before it. A marker already
        // reached does not, so the markers behind it stay within reach.
        if (!pxMarker || !pxMarker->IsActive())
            break;
        ruLast = u;
        if (!pxMarker->m_bLinked)
            break;
    }
}

bool GLYNT_ServerEntity_WayMarker::ShouldFire()
{
    // An alternate marker is not reached by coming close; it needs a trigger from elsewhere. These
    // cheap tests also spare the list walks below.
    if (m_bReached || !IsActive() || m_bAlternate)
        return false;
    u32 uFirst = NO_WINDOW, uLast = NO_WINDOW;
    GetWindow(uFirst, uLast);
    if (m_uSortIndex < uFirst || m_uSortIndex > uLast)
        return false;
    // Comparing squares avoids a square root. The distance includes height, and the height
    // tolerance plays no part in it. A radius of 5 gives 25, so a player 3 along and 4 across is
    // exactly on the edge and does not count.
    const f32 fRadiusSquared = m_fRadius * m_fRadius;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_PhysicalObject* pxPlayer = xIterator.GetCurrent();
        // The list holds physical objects of other classes too, so players are picked out by
        // classification.
        if (pxPlayer->GetClassification() != GLYNTEntityClass_Player || !IsPlacedForWayMarker(pxPlayer->GetGuid()))
            continue;
        if ((pxPlayer->GetPosition() - m_xPosition).MagnitudeSquared() >= fRadiusSquared)
            continue;
        // Running ahead along a linked chain reaches the markers skipped on the way.
        const GLYNT_SortedGuidList& rxList = GLYNT_Objective_System::GetWayMarkers();
        // If the window is 2..4 and a player enters 4 first, markers 2 and 3 are triggered here in
        // that order, each firing and updating its clients. This marker is not triggered here; the
        // returned true reports it. Earlier markers that are inactive or unlinked are left as they
        // are.
        for (u32 u = 0; u < m_uSortIndex && u < GLYNT_SortedGuidList::uSIZE; ++u)
        {
            GLYNT_ServerEntity_WayMarker* pxEarlier = FindEntity(rxList.Get(u));
            if (pxEarlier && pxEarlier != this && pxEarlier->IsActive() && !pxEarlier->m_bReached &&
                pxEarlier->m_bLinked)
                pxEarlier->OnTrigger();
        }
        return true;
    }
    return false;
}

void GLYNT_ServerEntity_WayMarker::OnTrigger()
{
    TEVRA_ASSERT(IsActive(), "Called OnTrigger for inactive WayMarker.");
    if (m_bReached)
        return;
    // Set before Fire and the send, so that the update carries the done bit, a repeated trigger
    // returns early and GetWindow already looks past this marker.
    m_bReached = true;
    Fire();
    SendClientUpdate();
    RequestBurstUpdate();
}

void GLYNT_ServerEntity_WayMarker::OnUnTrigger()
{
    TEVRA_ASSERT(IsActive(), "Called OnUnTrigger for inactive WayMarker.");
}

void GLYNT_ServerEntity_WayMarker::SendClientUpdate()
{
    GLYNT_Objective_UpdateData xData;
    // Only the two state bits are filled in; the position and sort index reach a client through
    // the create record.
    xData.m_uState = (m_bReached ? GLYNT_Objective_UpdateData::BIT_DONE : 0u) |
                     (IsActive() ? GLYNT_Objective_UpdateData::BIT_ACTIVE : 0u);
    GLYNT_ObjectiveRecords::SendToClientHalves(GetGuid(), GLYNTEntityClass_WayMarker, TEVRA_MSG_CLIENTUPDATE, xData,
                                               false, TEVRA_GUID_UNREGISTERED);
}

void GLYNT_ServerEntity_WayMarker::SendCreateMessage(Tevra_Guid uPlayer) const
{
    if (!TEVRA_VERIFY(uPlayer != TEVRA_GUID_UNREGISTERED,
                      "sending guaranteed creation message to multiple clients - possible bandwidth wastage"))
        return;
    // The radius and the link flag are not filled in: the reach test and the chain are worked out
    // in this class on the server.
    GLYNT_WayMarker_CreateData xData;
    xData.m_uSortIndex = m_uSortIndex;
    xData.m_bReached = m_bReached;
    xData.m_bActive = IsActive();
    xData.m_bAlternate = m_bAlternate;
    xData.m_fHeightTolerance = m_fHeightTolerance;
    xData.m_xPosition = m_xPosition;
    GLYNT_ObjectiveRecords::SendToClientHalves(GetGuid(), GLYNTEntityClass_WayMarker, GLYNT_MSG_CLIENTCREATE, xData,
                                               true, uPlayer);
}

void GLYNT_ServerEntity_WayMarker::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    const u16 uFlags = static_cast<u16>((m_bLinked ? FLAG_LINKED : 0u) | (m_bReached ? FLAG_REACHED : 0u) |
                                        (m_bAlternate ? FLAG_ALTERNATE : 0u));
    // The order and widths have to match the constructor's reads: after the version, two u16
    // values, then five floats. A sort index that was loaded came from a u16, so narrowing it
    // again loses nothing.
    rxCursor << CURRENT_VERSION << uFlags << static_cast<u16>(m_uSortIndex) << m_xPosition.x << m_xPosition.y
             << m_xPosition.z << m_fRadius << m_fHeightTolerance;
}
