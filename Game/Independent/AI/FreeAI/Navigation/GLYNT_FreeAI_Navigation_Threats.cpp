// The navigation layer's threats: made, listed by id, moved, destroyed, and applied to the cost multipliers
// before a covert or multi-route search.

#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
constexpr u32 THREAT_LIST_LOG2_BUCKETS = 3;

// Threats by id. Its buckets are made with the first threat and given back when the last level's threats go.
Tevra_HashedList<GLYNT_AI_Navigation_Threat> s_xThreatList;
// Ids are never reused within a run.
s32 s_iNextThreatId = GLYNT_AI_Navigation::FIRST_THREAT_ID;

void FreeList(GLYNT_AI_Navigation_Threat::WaypointList& rxList)
{
    TEVRA_DELETE_ARRAY(rxList.m_piWaypoints);
    rxList.m_iCount = 0;
}
} // namespace

// Area multipliers, picked by CreateThreat's iStrength; cover gets the reciprocal. Strength 1
// gives 2.0 for the area and 1 / 2.0 = 0.5 for cover, before the lower limit there. Every entry is
// above 1, so a waypoint raised by one area can still be raised by a stronger one.
const f32 GLYNT_AI_Navigation::s_afThreatStrength[NUM_THREAT_STRENGTHS] = {1.5f, 2.0f, 2.5f, 3.0f, 10.0f, 1000.0f};

GLYNT_AI_Navigation_Threat::~GLYNT_AI_Navigation_Threat()
{
    FreeList(m_xAreaList);
    FreeList(m_xCoverList);
    FreeList(m_xExtendedCoverList);
}

void GLYNT_AI_Navigation_Threat::SetPosition(const Tevra_Vector_3& xPosition)
{
    // A static threat's waypoint lists were collected once, around the position given to
    // CreateThreat, so moving it would leave them describing the old place. Other types need only
    // the new position, since ApplyThreat collects their waypoints afresh.
    if (!TEVRA_VERIFY(m_eType != TYPE_STATIC, "Cannot move static threats"))
        return;
    m_xPosition = xPosition;
}

bool GLYNT_AI_Navigation::CopySearchList(GLYNT_AI_Navigation_Threat::WaypointList& rxList)
{
    FreeList(rxList);
    const s32 iCount = GetSearchListSize();
    if (iCount == 0)
        return true;
    rxList.m_piWaypoints = TEVRA_NEW_ARRAY(s32, iCount);
    if (!TEVRA_VERIFY(rxList.m_piWaypoints, "Out of memory for a threat's waypoints"))
        return false;
    const u32* puList = GetSearchList();
    for (s32 i = 0; i < iCount; ++i)
        rxList.m_piWaypoints[i] = static_cast<s32>(puList[i]);
    // Written last: if the allocation fails, the count is still 0 and ApplyThreat walks an empty
    // list.
    rxList.m_iCount = iCount;
    return true;
}

s32 GLYNT_AI_Navigation::CreateThreat(const Tevra_Vector_3& xPosition, s32 iOwner, s32 eType, s32 iStrength,
                                      bool bCoverEffect, bool bAreaEffect, f32 fAreaRadius, f32 fCoverRadius,
                                      bool bExtendedCover)
{
    if (!TEVRA_VERIFY(iStrength >= 0 && iStrength < NUM_THREAT_STRENGTHS, "Invalid threat strength"))
        return -1;
    if (s_xThreatList.GetBucketCount() == 0)
        s_xThreatList.Initialise(THREAT_LIST_LOG2_BUCKETS);
    GLYNT_AI_Navigation_Threat* pxThreat = TEVRA_NEW GLYNT_AI_Navigation_Threat();
    if (!pxThreat)
        return -1;
    pxThreat->m_xPosition = xPosition;
    pxThreat->m_iOwner = iOwner;
    pxThreat->m_eType = eType;
    pxThreat->m_fAreaRadius = fAreaRadius;
    pxThreat->m_fCoverRadius = fCoverRadius;
    pxThreat->m_bCoverEffect = bCoverEffect;
    pxThreat->m_bAreaEffect = bAreaEffect;
    pxThreat->m_bExtendedCover = bExtendedCover;
    pxThreat->m_fAreaMultiplier = s_afThreatStrength[iStrength];
    const f32 fCover = 1.0f / pxThreat->m_fAreaMultiplier;
    // The lower limit matters most for the strongest threats, whose reciprocal is smallest:
    // strength 5 gives 1 / 1000 = 0.001 before it.
    pxThreat->m_fCoverMultiplier = fCover < MIN_COVER_MULTIPLIER ? MIN_COVER_MULTIPLIER : fCover;
    TEVRA_ASSERT(bCoverEffect || bAreaEffect, "Threat has no effect - no area effect and no cover effect");

    // A static threat pays for its collections once.
    if (eType == GLYNT_AI_Navigation_Threat::TYPE_STATIC)
    {
        GLYNT_AI_Navigation* pxLayer = GetInstance();
        if (bAreaEffect)
        {
            // Collections share one search list, so each result is copied out before the next
            // collection starts.
            pxLayer->CollectWaypointsInRadius(xPosition, fAreaRadius);
            CopySearchList(pxThreat->m_xAreaList);
        }
        if (bCoverEffect)
        {
            pxLayer->CollectIndirectCoverWaypoints(*pxThreat, fCoverRadius, false);
            CopySearchList(pxThreat->m_xCoverList);
            if (bExtendedCover)
            {
                pxLayer->CollectIndirectCoverWaypoints(*pxThreat, fCoverRadius, true);
                CopySearchList(pxThreat->m_xExtendedCoverList);
            }
        }
    }

    // Set before Add, since the list finds threats by this id. The number is used up even if Add
    // fails, so ids can have gaps.
    pxThreat->m_iId = s_iNextThreatId++;
    if (!s_xThreatList.Add(pxThreat))
    {
        TEVRA_DELETE(pxThreat);
        return -1;
    }
    return pxThreat->m_iId;
}

GLYNT_AI_Navigation_Threat* GLYNT_AI_Navigation::FindThreat(s32 iThreatId)
{
    // Turns away ids that were never handed out, such as the -1 CreateThreat returns on failure,
    // before the cast to u32 would make a negative one large.
    if (iThreatId < FIRST_THREAT_ID || s_xThreatList.GetBucketCount() == 0)
        return nullptr;
    return s_xThreatList.FindObject(static_cast<u32>(iThreatId));
}

void GLYNT_AI_Navigation::DestroyThreat(s32 iThreatId)
{
    if (iThreatId == static_cast<s32>(TEVRA_GUID_UNREGISTERED))
        return;
    // A second call with the same id does nothing, since ids are not reused and the lookup finds
    // no threat.
    GLYNT_AI_Navigation_Threat* pxThreat = FindThreat(iThreatId);
    if (!pxThreat)
        return;
    s_xThreatList.Remove(pxThreat);
    TEVRA_DELETE(pxThreat);
}

void GLYNT_AI_Navigation::DestroyAllThreats()
{
    while (s_xThreatList.GetCount() > 0)
    {
        // A new iterator each round, as the entry the last one stood on has been removed and
        // deleted.
        Tevra_HashedList<GLYNT_AI_Navigation_Threat>::Iterator xIterator(&s_xThreatList);
        GLYNT_AI_Navigation_Threat* pxThreat = xIterator.GetCurrent();
        s_xThreatList.Remove(pxThreat);
        TEVRA_DELETE(pxThreat);
    }
    s_xThreatList.Shutdown();
}

void GLYNT_AI_Navigation::ApplyThreats(s32 iSearcher)
{
    if (s_xThreatList.GetBucketCount() == 0)
        return;
    // The order of the threats does not change the outcome as long as cover multipliers stay below
    // 1: a waypoint in some threat's cover ends no higher than the lowest of those, and any other
    // is raised to the highest area multiplier.
    for (Tevra_HashedList<GLYNT_AI_Navigation_Threat>::Iterator xIterator(&s_xThreatList); !xIterator.Done();
         xIterator.Next())
    {
        const GLYNT_AI_Navigation_Threat* pxThreat = xIterator.GetCurrent();
        // A threat with owner 0 counts for every searcher; any other counts only for its owner.
        if (pxThreat->m_iOwner == iSearcher || pxThreat->m_iOwner == 0)
            ApplyThreat(*pxThreat);
    }
}

void GLYNT_AI_Navigation::ApplyThreat(const GLYNT_AI_Navigation_Threat& rxThreat)
{
    const bool bStatic = rxThreat.m_eType == GLYNT_AI_Navigation_Threat::TYPE_STATIC;
    // A static threat's own list, or what a fresh collection just put in the search list.
    auto ForEachWaypoint = [&](const GLYNT_AI_Navigation_Threat::WaypointList& rxList, auto&& fnApply) {
        const s32 iCount = bStatic ? rxList.m_iCount : GetSearchListSize();
        for (s32 i = 0; i < iCount; ++i)
        {
            const s32 iWaypoint = bStatic ? rxList.m_piWaypoints[i] : static_cast<s32>(GetSearchList()[i]);
            // A static list may be much older than this search, so its indexes are checked against
            // the present waypoint count before they reach the cost array.
            if (iWaypoint >= 0 && iWaypoint < m_iNumWaypoints)
                fnApply(m_pfCostMultipliers[iWaypoint]);
        }
    };
    // The area raises what is not already dearer, and never what cover has made cheaper.
    auto RaiseToArea = [&](f32& rfMultiplier) {
        // Multipliers replace one another and do not build up: a waypoint at 1.0 under areas of
        // 2.0 and 3.0 ends at 3.0, not 6.0.
        if (rfMultiplier >= 1.0f && rfMultiplier < rxThreat.m_fAreaMultiplier)
            rfMultiplier = rxThreat.m_fAreaMultiplier;
    };
    auto LowerToCover = [&](f32& rfMultiplier) {
        if (rfMultiplier > rxThreat.m_fCoverMultiplier)
            rfMultiplier = rxThreat.m_fCoverMultiplier;
    };

    if (rxThreat.m_bAreaEffect)
    {
        if (!bStatic)
            CollectWaypointsInRadius(rxThreat.m_xPosition, rxThreat.m_fAreaRadius);
        ForEachWaypoint(rxThreat.m_xAreaList, RaiseToArea);
    }
    // Cover is applied after the area so that a sheltered waypoint inside the radius ends up
    // cheap: at strength 1 it goes from 1.0 to 2.0 and then to 0.5, if the lower limit allows.
    if (rxThreat.m_bCoverEffect && rxThreat.m_bExtendedCover)
    {
        if (!bStatic)
            CollectIndirectCoverWaypoints(rxThreat, rxThreat.m_fCoverRadius, true);
        ForEachWaypoint(rxThreat.m_xExtendedCoverList, LowerToCover);
    }
    if (rxThreat.m_bCoverEffect)
    {
        if (!bStatic)
            CollectIndirectCoverWaypoints(rxThreat, rxThreat.m_fCoverRadius, false);
        ForEachWaypoint(rxThreat.m_xCoverList, LowerToCover);
    }
}
