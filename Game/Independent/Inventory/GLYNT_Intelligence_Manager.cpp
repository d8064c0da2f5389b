/*
 * Keeps one player's intelligence score and runs the timed work that adds to it. Every gain passes
 * through AddItem, which fills a fixed list per kind and a running sum of points. StartLeach and
 * StartScan record a target and a start time through Start, Update advances the work, and Complete
 * pays out. Both kinds of work share one target, start time and progress, so starting either
 * replaces whatever was running.
 */
#include "Game/Independent/Inventory/GLYNT_Intelligence_Manager.h"

#include "Game/Independent/Inventory/GLYNT_TimedWork_Links.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_Timers.h"

GLYNT_Intelligence_Manager::GLYNT_Intelligence_Manager(Tevra_Guid uOwner) : m_uOwner(uOwner)
{
}

bool GLYNT_Intelligence_Manager::AddItem(const GLYNT_IntelItem& xItem, s32& riPoints)
{
    GLYNT_IntelItem* pxList = nullptr;
    u32 uCapacity = 0;
    switch (xItem.m_iKind)
    {
    case GLYNT_INTEL_DOCUMENT: pxList = m_axDocuments, uCapacity = MAX_INTEL_DOCS; break;
    case GLYNT_INTEL_PC: pxList = m_axPCs, uCapacity = MAX_INTEL_PCS; break;
    case GLYNT_INTEL_NPC: pxList = m_axNPCs, uCapacity = MAX_INTEL_NPCS; break;
    // Leaves before the kind is used as an index into the counts and points.
    default: riPoints = 0; return false;
    }
    u32& ruCount = m_auCounts[xItem.m_iKind];
    // Set before the capacity test, so a refused item still reports the kind's unchanged points.
    riPoints = m_aiPoints[xItem.m_iKind];
    if (ruCount >= uCapacity)
        return false;
    pxList[ruCount++] = xItem;
    // Two documents of 20 bring their kind to 40; a computer of 50 then leaves that 40 alone and
    // makes the total 90.
    m_aiPoints[xItem.m_iKind] += xItem.m_iValue;
    riPoints = m_aiPoints[xItem.m_iKind];
    return true;
}

bool GLYNT_Intelligence_Manager::AddDocument()
{
    s32 iPoints;
    return AddItem({GLYNT_INTEL_DOCUMENT, DOCUMENT_VALUE}, iPoints);
}

bool GLYNT_Intelligence_Manager::Start(Tevra_Guid uTarget, const Tevra_Vector_3& xPosition)
{
    m_uTarget = uTarget;
    m_xTargetPosition = xPosition;
    m_fStartTime = Tevra_Timers::GetGameTime();
    m_fProgress = 0.0f;
    return true;
}

bool GLYNT_Intelligence_Manager::StartLeach(Tevra_Guid uPC)
{
    Tevra_Vector_3 xPosition;
    // Looked up before Start, so a missing target leaves work already running untouched.
    if (!GLYNT_TimedWork_Links::GetObjectPosition(uPC, xPosition))
        return false;
    Start(uPC, xPosition);
    // Exactly one flag may be set, because Complete tests leaching first and would pay a scan as a
    // leach.
    m_bLeaching = true;
    m_bScanning = false;
    return true;
}

bool GLYNT_Intelligence_Manager::StartScan(Tevra_Guid uNPC)
{
    Tevra_Vector_3 xPosition;
    if (!GLYNT_TimedWork_Links::GetNPCPosition(uNPC, xPosition))
        return false;
    Start(uNPC, xPosition);
    m_bScanning = true;
    m_bLeaching = false;
    return true;
}

void GLYNT_Intelligence_Manager::Update()
{
    if (!m_bLeaching && !m_bScanning)
        return;
    if (!GLYNT_TimedWork_Links::Advance(m_uOwner, m_xTargetPosition, m_fStartTime, m_fProgress))
    {
        // Abandoned: the progress keeps its last value until the next start.
        m_bLeaching = false;
        m_bScanning = false;
        return;
    }
    if (m_fProgress >= GLYNT_TimedWork_Links::COMPLETE)
        Complete();
}

void GLYNT_Intelligence_Manager::Complete()
{
    s32 iPoints;
    if (m_bLeaching)
    {
        // Cleared so that the next Update returns early; otherwise the finished work would pay out
        // again on each call. A full list costs only the points, as the message and event below
        // still go out.
        m_bLeaching = false;
        AddItem({GLYNT_INTEL_PC, PC_VALUE}, iPoints);
        GLYNT_TimedWork_Links::SendToTargetClients(GLYNT_MSG_PICKUP_DISABLEUSE, m_uTarget);
        GLYNT_TimedWork_Links::RaiseEvent(m_uOwner, GLYNT_TIMEDWORK_EVENT_PC_LEACHED);
        return;
    }
    m_bScanning = false;
    AddItem({GLYNT_INTEL_NPC, NPC_VALUE}, iPoints);
    GLYNT_TimedWork_Links::SendToTargetClients(GLYNT_MSG_NPC_CLEAR_SCAN_MARK, m_uTarget);
    GLYNT_TimedWork_Links::RaiseEvent(m_uOwner, GLYNT_TIMEDWORK_EVENT_NPC_SCANNED);
}

u32 GLYNT_Intelligence_Manager::GetTotalPoints() const
{
    const s32 iTotal = m_aiPoints[GLYNT_INTEL_DOCUMENT] + m_aiPoints[GLYNT_INTEL_PC] + m_aiPoints[GLYNT_INTEL_NPC];
    // AddItem takes negative values too; a sum of -10 gives 0 here instead of wrapping to a huge
    // unsigned number.
    return iTotal > 0 ? static_cast<u32>(iTotal) : 0u;
}

s32 GLYNT_Intelligence_Manager::GetPoints(s32 iKind) const
{
    return iKind >= 0 && iKind < GLYNT_NUM_INTEL_KINDS ? m_aiPoints[iKind] : 0;
}

u32 GLYNT_Intelligence_Manager::GetCount(s32 iKind) const
{
    return iKind >= 0 && iKind < GLYNT_NUM_INTEL_KINDS ? m_auCounts[iKind] : 0u;
}
