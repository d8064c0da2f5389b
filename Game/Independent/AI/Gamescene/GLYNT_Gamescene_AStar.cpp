#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_AStar.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NavWidget.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// One search record per navigation widget; its place in the array is the widget's search index.
struct GLYNT_Gamescene_AStarRecord
{
    f32 m_fCostFromStart = 0.0f;
    f32 m_fHeuristic = 0.0f;
    f32 m_fTotal = 0.0f;
    u32 m_uIndex = 0;
    bool m_bOpen = false;
    bool m_bClosed = false;
    GLYNT_Gamescene_AStarRecord* m_pxParent = nullptr;
    Tevra_Guid m_uWidgetGuid = TEVRA_GUID_UNREGISTERED;
};

GLYNT_Gamescene_AStarRecord* s_pxAStarList = nullptr;
u32 s_uAStarListSize = 0;

void FreeRecords()
{
    TEVRA_DELETE_ARRAY(s_pxAStarList);
    s_pxAStarList = nullptr;
    s_uAStarListSize = 0;
}

// The widget's record, when the records hold one for it.
GLYNT_Gamescene_AStarRecord* FindRecord(const GLYNT_Gamescene_NavWidget& rxWidget)
{
    const u32 uIndex = rxWidget.GetAStarIndex();
    if (uIndex >= s_uAStarListSize || s_pxAStarList[uIndex].m_uWidgetGuid != rxWidget.GetGuid())
        return nullptr;
    return &s_pxAStarList[uIndex];
}

// Whether the records stand for exactly the live navigation widgets: a widget made or destroyed since they were
// built (a late spawn, a level's second batch of entities) has them built again.
bool RecordsMatchRegistry()
{
    if (!s_pxAStarList)
        return false;
    u32 uLive = 0;
    for (Tevra_HashedList<GLYNT_Gamescene_NavWidget>::Iterator xIt(&GLYNT_Gamescene_NavWidget::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        if (!FindRecord(*xIt.GetCurrent()))
            return false;
        ++uLive;
    }
    return uLive == s_uAStarListSize;
}

// One record per live navigation widget in the registry's walking order; false when there is none.
bool BuildRecords()
{
    FreeRecords();
    Tevra_HashedList<GLYNT_Gamescene_NavWidget>& rxList = GLYNT_Gamescene_NavWidget::GetList();
    u32 uLive = 0;
    for (Tevra_HashedList<GLYNT_Gamescene_NavWidget>::Iterator xIt(&rxList, true); !xIt.Done(); xIt.Next())
        ++uLive;
    if (uLive == 0)
        return false;
    s_pxAStarList = TEVRA_NEW_ARRAY(GLYNT_Gamescene_AStarRecord, uLive);
    if (!TEVRA_VERIFY(s_pxAStarList, "Out of memory"))
        return false;
    s_uAStarListSize = uLive;
    u32 uIndex = 0;
    for (Tevra_HashedList<GLYNT_Gamescene_NavWidget>::Iterator xIt(&rxList, true); !xIt.Done(); xIt.Next())
    {
        GLYNT_Gamescene_NavWidget* pxWidget = xIt.GetCurrent();
        s_pxAStarList[uIndex].m_uIndex = uIndex;
        s_pxAStarList[uIndex].m_uWidgetGuid = pxWidget->GetGuid();
        pxWidget->SetAStarIndex(uIndex);
        ++uIndex;
    }
    return true;
}

// Offers the neighbour a way through the current record: entering a node link costs its length, anything else
// nothing. A GUID that names no live navigation widget is passed over.
void Relax(GLYNT_Gamescene_AStarRecord& rxCurrent, Tevra_Guid uNeighbourGuid)
{
    const GLYNT_Gamescene_NavWidget* pxNeighbour = GLYNT_Gamescene_NavWidget::FindEntity(uNeighbourGuid);
    GLYNT_Gamescene_AStarRecord* pxRecord = pxNeighbour ? FindRecord(*pxNeighbour) : nullptr;
    if (!pxRecord)
        return;
    const f32 fStep = GLYNT_Gamescene_NodeLink::IsNodeLink(*pxNeighbour)
                          ? static_cast<const GLYNT_Gamescene_NodeLink*>(pxNeighbour)->GetLength()
                          : 0.0f;
    const f32 fCost = rxCurrent.m_fCostFromStart + fStep;
    if ((pxRecord->m_bOpen || pxRecord->m_bClosed) && !(fCost < pxRecord->m_fCostFromStart))
        return;
    // A closed record reached more cheaply is opened again.
    pxRecord->m_fCostFromStart = fCost;
    pxRecord->m_pxParent = &rxCurrent;
    pxRecord->m_fHeuristic = GLYNT_Gamescene_AStar::HEURISTIC;
    pxRecord->m_fTotal = fCost + GLYNT_Gamescene_AStar::HEURISTIC;
    pxRecord->m_bOpen = true;
    pxRecord->m_bClosed = false;
}

// The open record of least total, the first in index order among equals; none when nothing is open.
GLYNT_Gamescene_AStarRecord* SelectOpenRecord()
{
    GLYNT_Gamescene_AStarRecord* pxBest = nullptr;
    f32 fBest = GLYNT_Gamescene_AStar::MAX_TOTAL;
    for (u32 u = 0; u < s_uAStarListSize; ++u)
    {
        GLYNT_Gamescene_AStarRecord& rxRecord = s_pxAStarList[u];
        if (rxRecord.m_bOpen && rxRecord.m_fTotal < fBest)
        {
            pxBest = &rxRecord;
            fBest = rxRecord.m_fTotal;
        }
    }
    return pxBest;
}
} // namespace

void GLYNT_Gamescene_AStar::Initialise()
{
    TEVRA_ASSERT(!s_pxAStarList, "Sanity check");
    FreeRecords();
}

void GLYNT_Gamescene_AStar::Reset()
{
    FreeRecords();
}

void GLYNT_Gamescene_AStar::Shutdown()
{
    FreeRecords();
}

u32 GLYNT_Gamescene_AStar::GetRecordCount()
{
    return s_uAStarListSize;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_AStar::FindNextWidget
//   The heuristic is the same for every record, so this is a search by cost alone: the way found has the least
//   total length of node links entered. The costs are never negative (a link's length is checked when it is
//   read), so every record is closed for good once its cheapest way is known and the search ends.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_AStar::FindNextWidget(const GLYNT_Gamescene_NavWidget* pxStart, Tevra_Guid uGoalGuid,
                                           Tevra_Guid& ruNext)
{
    if (!TEVRA_VERIFY(pxStart, "Sanity check"))
        return false;
    if (pxStart->GetGuid() == uGoalGuid)
        return false;
    if (!RecordsMatchRegistry() && !BuildRecords())
        return false;
    // A start pending destruction has no record.
    GLYNT_Gamescene_AStarRecord* pxStartRecord = FindRecord(*pxStart);
    if (!pxStartRecord)
        return false;

    for (u32 u = 0; u < s_uAStarListSize; ++u)
    {
        s_pxAStarList[u].m_bOpen = false;
        s_pxAStarList[u].m_bClosed = false;
    }
    pxStartRecord->m_fCostFromStart = 0.0f;
    pxStartRecord->m_fHeuristic = HEURISTIC;
    pxStartRecord->m_fTotal = HEURISTIC;
    pxStartRecord->m_pxParent = nullptr;
    pxStartRecord->m_bOpen = true;

    while (GLYNT_Gamescene_AStarRecord* pxCurrent = SelectOpenRecord())
    {
        if (pxCurrent->m_uWidgetGuid == uGoalGuid)
        {
            // Back along the way to the step just after the start.
            const GLYNT_Gamescene_AStarRecord* pxStep = pxCurrent;
            while (pxStep->m_pxParent && pxStep->m_pxParent != pxStartRecord)
                pxStep = pxStep->m_pxParent;
            ruNext = pxStep->m_uWidgetGuid;
            return true;
        }
        const GLYNT_Gamescene_NavWidget* pxWidget = GLYNT_Gamescene_NavWidget::FindEntity(pxCurrent->m_uWidgetGuid);
        if (pxWidget)
        {
            // A node link leads on to its target, then to the links it may branch into.
            if (GLYNT_Gamescene_NodeLink::IsNodeLink(*pxWidget))
                Relax(*pxCurrent, static_cast<const GLYNT_Gamescene_NodeLink*>(pxWidget)->GetTargetWidget());
            for (u32 u = 0; u < pxWidget->GetNumberLinks(); ++u)
                Relax(*pxCurrent, pxWidget->GetLink(u));
        }
        pxCurrent->m_bClosed = true;
        pxCurrent->m_bOpen = false;
    }
    return false;
}
