#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Graph.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <cmath>

namespace
{
// Fixed words of the node-link part: version, flags, target, source, n, distance scale, granted link, pause type,
// time scale, m.
constexpr u32 FIXED_PART_BYTES = 40;
// The graph record's fixed words in the saved form: form, flags, sample count.
constexpr u32 SAVED_GRAPH_HEADER_BYTES = 12;
// The words a clamped control-point graph adds after its points.
constexpr u32 CLAMP_WORDS = 3;

// Whether uBytes more bytes are left in the record; if not, the record is reported and given up.
bool CheckFits(Tevra_Chunk_Stream& rxRecord, Tevra_Guid uGuid, u64 uBytes, const char* pcWhat)
{
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    if (Tevra_InputRefusal::Verify(uBytes <= Tevra_EntityRecord::GetBytesLeft(rxRecord),
                                   "Node link %u: %s count does not fit the record", static_cast<unsigned>(uGuid),
                                   pcWhat))
        return true;
    Tevra_EntityRecord::Refuse(rxRecord);
    return false;
}

// Reports and gives the record up when the condition fails; the condition otherwise.
bool Accept(Tevra_Chunk_Stream& rxRecord, bool bCondition, Tevra_Guid uGuid, const char* pcWhat)
{
    if (Tevra_InputRefusal::Verify(bCondition, "Node link %u: %s", static_cast<unsigned>(uGuid), pcWhat))
        return true;
    Tevra_EntityRecord::Refuse(rxRecord);
    return false;
}
} // namespace

GLYNT_Gamescene_NodeLink::GLYNT_Gamescene_NodeLink(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_GamesceneNodeLink), GLYNT_Gamescene_NavWidget(uGuid)
{
}

GLYNT_Gamescene_NodeLink::~GLYNT_Gamescene_NodeLink()
{
    TEVRA_DELETE_ARRAY(m_pxTrackPoints);
    TEVRA_DELETE_ARRAY(m_pxOrientationKeys);
    TEVRA_DELETE_ARRAY(m_pfCumulativeDistances);
    TEVRA_DELETE_ARRAY(m_pxDistanceTimeGraphPoints);
    TEVRA_DELETE(m_pxSpeedGraph);
}

Tevra_Entity_Server* GLYNT_Gamescene_NodeLink::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    if (!CheckGuidFree(uGuid, rxRecord))
        return nullptr;
    GLYNT_Gamescene_NodeLink* pxLink = TEVRA_NEW GLYNT_Gamescene_NodeLink(uGuid);
    if (pxLink->ReadWidgetPart(rxRecord) && pxLink->ReadNavWidgetPart(rxRecord))
        pxLink->ReadNodeLinkPart(rxRecord);
    return FinishMaking(pxLink, rxRecord);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_NodeLink::ReadNodeLinkPart
//   Every count is checked against the bytes the record still holds before storage is made for it, and what the
//   link's operations rely on (rising distances and times, shares within 0..1, a sampled speed graph) is checked
//   here, so that nothing a file holds can reach an assertion later.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_NodeLink::ReadNodeLinkPart(Tevra_Chunk_Stream& rxRecord)
{
    const Tevra_Guid uGuid = GetGuid();
    s32 iVersion = 0;
    rxRecord >> iVersion;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    if (!Accept(rxRecord, iVersion != 0, uGuid, "Unable to create distance\\time graph. Please reexport") ||
        !Accept(rxRecord, iVersion > 0 && iVersion <= NODELINK_VERSION, uGuid, "Invalid version number"))
        return false;

    rxRecord >> m_uNodeLinkFlags >> m_uTargetWidgetGuid >> m_uSourceWidgetGuid >> m_iNumberOfTrackPoints;
    if (iVersion < 3)
        m_uNodeLinkFlags &= ~FLAG_TAKEDOWN;
    if (iVersion < 4)
        m_uNodeLinkFlags &= ~FLAG_CIVILIAN;
    if (iVersion < 5)
        m_uNodeLinkFlags &= ~FLAG_VEHICLE;
    if (Tevra_EntityRecord::IsRefused(rxRecord) ||
        !Accept(rxRecord, m_iNumberOfTrackPoints >= MIN_TRACK_POINTS, uGuid,
                "Node links should have at least 4 points."))
        return false;

    // Points, keys and distances come one after the other: one check covers them all.
    const u64 uPoints = static_cast<u64>(m_iNumberOfTrackPoints);
    const u64 uKeyBytes = HasOrientationTrack() ? 16 * (uPoints - 2) : 0;
    if (!CheckFits(rxRecord, uGuid, 12 * uPoints + uKeyBytes + 4 * (uPoints - 1), "track point"))
        return false;
    m_pxTrackPoints = TEVRA_NEW_ARRAY(Tevra_Vector_3, uPoints);
    for (s32 i = 0; i < m_iNumberOfTrackPoints; ++i)
        rxRecord >> m_pxTrackPoints[i];
    if (HasOrientationTrack())
    {
        m_pxOrientationKeys = TEVRA_NEW_ARRAY(Tevra_Quat, uPoints - 2);
        for (s32 i = 0; i < m_iNumberOfTrackPoints - 2; ++i)
            rxRecord >> m_pxOrientationKeys[i];
    }
    m_pfCumulativeDistances = TEVRA_NEW_ARRAY(f32, uPoints - 1);
    bool bDistancesRise = true;
    for (s32 i = 0; i < m_iNumberOfTrackPoints - 1; ++i)
    {
        rxRecord >> m_pfCumulativeDistances[i];
        const f32 fPrevious = i > 0 ? m_pfCumulativeDistances[i - 1] : 0.0f;
        // Also false for a distance that is not a number.
        bDistancesRise = bDistancesRise && std::isfinite(m_pfCumulativeDistances[i]) &&
                         m_pfCumulativeDistances[i] >= fPrevious;
    }
    // A falling or negative length would let the path search go round a loop for ever.
    if (!Accept(rxRecord, bDistancesRise, uGuid, "cumulative distances must rise from 0"))
        return false;

    rxRecord >> m_fDistanceScale >> m_uGrantedLinkGuid;
    if (iVersion >= 2)
        rxRecord >> m_ePauseType;
    if (!ReadSpeedGraph(rxRecord))
        return false;

    rxRecord >> m_fTimeScale >> m_uNumDistanceTimeGraphEntries;
    if (Tevra_EntityRecord::IsRefused(rxRecord) ||
        !Accept(rxRecord, m_uNumDistanceTimeGraphEntries >= MIN_DISTANCE_TIME_ENTRIES, uGuid,
                "This value should be at least 2") ||
        !CheckFits(rxRecord, uGuid, 8 * static_cast<u64>(m_uNumDistanceTimeGraphEntries), "distance/time entry"))
        return false;
    m_pxDistanceTimeGraphPoints = TEVRA_NEW_ARRAY(DistanceTimeEntry, m_uNumDistanceTimeGraphEntries);
    bool bEntriesInOrder = true;
    for (u32 u = 0; u < m_uNumDistanceTimeGraphEntries; ++u)
    {
        DistanceTimeEntry& rxEntry = m_pxDistanceTimeGraphPoints[u];
        rxRecord >> rxEntry.m_fDistanceProportion >> rxEntry.m_fCumulativeTime;
        // Times count from the link's start: a negative total would put the transition points off the link.
        const f32 fPrevious = u > 0 ? m_pxDistanceTimeGraphPoints[u - 1].m_fCumulativeTime : 0.0f;
        bEntriesInOrder = bEntriesInOrder && rxEntry.m_fDistanceProportion >= 0.0f &&
                          rxEntry.m_fDistanceProportion <= 1.0f && std::isfinite(rxEntry.m_fCumulativeTime) &&
                          rxEntry.m_fCumulativeTime >= fPrevious;
    }
    return !Tevra_EntityRecord::IsRefused(rxRecord) &&
           Accept(rxRecord, bEntriesInOrder, uGuid,
                  "distance/time entries must rise in time from 0 with shares in 0..1");
}

bool GLYNT_Gamescene_NodeLink::ReadSpeedGraph(Tevra_Chunk_Stream& rxRecord)
{
    const Tevra_Guid uGuid = GetGuid();
    u32 uForm = 0;
    rxRecord >> uForm;
    if (Tevra_EntityRecord::IsRefused(rxRecord) ||
        !Accept(rxRecord, uForm <= GRAPH_FORM_SAMPLES, uGuid, "unknown speed graph form"))
        return false;
    if (uForm == GRAPH_FORM_SAMPLES)
    {
        u32 uFlags = 0;
        rxRecord >> uFlags;
        if (!Accept(rxRecord, (uFlags & GRAPH_FLAG_SAMPLES) != 0, uGuid,
                    "Should not be loading spline data outside tools"))
            return false;
    }
    else
    {
        // The editor's control points: only the samples are kept.
        u32 uControlPoints = uForm;
        if (uForm >= GRAPH_FORM_CONTROL_POINTS)
            rxRecord >> uControlPoints;
        const u64 uSkipped = 8 * static_cast<u64>(uControlPoints) +
                             (uForm == GRAPH_FORM_CONTROL_POINTS_CLAMPED ? 4 * CLAMP_WORDS : 0);
        if (!CheckFits(rxRecord, uGuid, uSkipped, "speed graph control point"))
            return false;
        rxRecord.Skip(static_cast<u32>(uSkipped));
    }
    u32 uSamples = 0;
    rxRecord >> uSamples;
    // The speed lookups need a sample to give.
    if (Tevra_EntityRecord::IsRefused(rxRecord) ||
        !Accept(rxRecord, uSamples > 0, uGuid, "speed graph has no samples") ||
        !CheckFits(rxRecord, uGuid, 4 * static_cast<u64>(uSamples), "speed graph sample"))
        return false;
    m_pxSpeedGraph = TEVRA_NEW Tevra_Graph(1);
    if (!Accept(rxRecord, m_pxSpeedGraph->SetNumSamples(uSamples), uGuid, "no storage for the speed graph"))
        return false;
    for (u32 u = 0; u < uSamples; ++u)
    {
        f32 fSample = 0.0f;
        rxRecord >> fSample;
        m_pxSpeedGraph->SetSample(u, &fSample);
    }
    return !Tevra_EntityRecord::IsRefused(rxRecord);
}

// ---------------------------------------------------------------------------------------------------------------
// Saving: the create data in version 5, the speed graph in its sampled form.
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Gamescene_NodeLink::GetSavedSpeedSampleCount() const
{
    if (!m_pxSpeedGraph)
        return 1;
    // A graph read from a level holds its samples only: every one is kept, so that a restored link walks its
    // actors at the same pace along its whole length. A graph still holding its curve saves one value when the
    // curve is flat, its two ends when it is a single span, else its samples.
    const u32 uSamples = m_pxSpeedGraph->GetNumSamples() > 0 ? m_pxSpeedGraph->GetNumSamples() : 1;
    const Tevra_GraphControlPoint* pxFirst = m_pxSpeedGraph->GetControlPoints();
    if (!pxFirst)
        return uSamples;
    const f32 fStart = m_pxSpeedGraph->Evaluate(0.0f);
    u32 uPoints = 0;
    bool bFlat = true;
    for (const Tevra_GraphControlPoint* pxPoint = pxFirst; pxPoint; pxPoint = pxPoint->m_pxNext)
    {
        ++uPoints;
        bFlat = bFlat && pxPoint->m_fY == fStart;
    }
    if (bFlat)
        return 1;
    if (uPoints == 4)
        return 2;
    return uSamples;
}

f32 GLYNT_Gamescene_NodeLink::GetSavedSpeedSample(u32 uIndex) const
{
    if (!m_pxSpeedGraph)
        return 0.0f;
    // A curve saved in one or two values gives its ends; otherwise the samples are saved as they are.
    if (m_pxSpeedGraph->GetControlPoints() && GetSavedSpeedSampleCount() <= 2)
        return m_pxSpeedGraph->Evaluate(uIndex == 0 ? 0.0f : 1.0f);
    return m_pxSpeedGraph->GetNumSamples() > uIndex ? m_pxSpeedGraph->GetSample(uIndex)[0] : 0.0f;
}

u32 GLYNT_Gamescene_NodeLink::GetChunkBufferSize() const
{
    TEVRA_ASSERT(m_iNumberOfTrackPoints > 3, "Node links should have at least 4 points.");
    const u32 uPoints = m_iNumberOfTrackPoints > 0 ? static_cast<u32>(m_iNumberOfTrackPoints) : 0u;
    const u32 uKeyBytes = HasOrientationTrack() && uPoints >= 2 ? 16 * (uPoints - 2) : 0;
    const u32 uDistanceBytes = uPoints >= 1 ? 4 * (uPoints - 1) : 0;
    return GLYNT_Gamescene_NavWidget::GetChunkBufferSize() + FIXED_PART_BYTES + 12 * uPoints + uKeyBytes +
           uDistanceBytes + SAVED_GRAPH_HEADER_BYTES + 4 * GetSavedSpeedSampleCount() +
           8 * m_uNumDistanceTimeGraphEntries;
}

void GLYNT_Gamescene_NodeLink::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    TEVRA_ASSERT(m_iNumberOfTrackPoints > 3, "Node links should have at least 4 points.");
    GLYNT_Gamescene_NavWidget::WriteChunkBuffer(rxCursor);
    rxCursor << NODELINK_VERSION << m_uNodeLinkFlags << m_uTargetWidgetGuid << m_uSourceWidgetGuid
             << m_iNumberOfTrackPoints;
    for (s32 i = 0; i < m_iNumberOfTrackPoints; ++i)
        rxCursor << m_pxTrackPoints[i];
    if (HasOrientationTrack())
        for (s32 i = 0; i < m_iNumberOfTrackPoints - 2; ++i)
            rxCursor << m_pxOrientationKeys[i];
    for (s32 i = 0; i < m_iNumberOfTrackPoints - 1; ++i)
        rxCursor << m_pfCumulativeDistances[i];
    rxCursor << m_fDistanceScale << m_uGrantedLinkGuid << m_ePauseType;

    const u32 uSamples = GetSavedSpeedSampleCount();
    rxCursor << static_cast<u32>(GRAPH_FORM_SAMPLES) << GRAPH_FLAG_SAMPLES << uSamples;
    for (u32 u = 0; u < uSamples; ++u)
        rxCursor << GetSavedSpeedSample(u);

    rxCursor << m_fTimeScale << m_uNumDistanceTimeGraphEntries;
    for (u32 u = 0; u < m_uNumDistanceTimeGraphEntries; ++u)
        rxCursor << m_pxDistanceTimeGraphPoints[u].m_fDistanceProportion
                 << m_pxDistanceTimeGraphPoints[u].m_fCumulativeTime;
}

// ---------------------------------------------------------------------------------------------------------------
// The track
// ---------------------------------------------------------------------------------------------------------------
const Tevra_Vector_3& GLYNT_Gamescene_NodeLink::GetTrackPoint(s32 iIndex) const
{
    static const Tevra_Vector_3 s_xNone;
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < m_iNumberOfTrackPoints, "Sanity check"))
        return s_xNone;
    return m_pxTrackPoints[iIndex];
}

const GLYNT_Gamescene_NodeLink::DistanceTimeEntry& GLYNT_Gamescene_NodeLink::GetDistanceTimeEntry(u32 uIndex) const
{
    static const DistanceTimeEntry s_xNone = {0.0f, 0.0f};
    if (!TEVRA_VERIFY(uIndex < m_uNumDistanceTimeGraphEntries, "Sanity check"))
        return s_xNone;
    return m_pxDistanceTimeGraphPoints[uIndex];
}

f32 GLYNT_Gamescene_NodeLink::GetLength() const
{
    if (!TEVRA_VERIFY(m_pfCumulativeDistances && m_iNumberOfTrackPoints >= MIN_TRACK_POINTS, "Sanity check"))
        return 0.0f;
    return m_pfCumulativeDistances[m_iNumberOfTrackPoints - 3];
}

f32 GLYNT_Gamescene_NodeLink::GetCumulativeDistance(s32 iIndex) const
{
    if (iIndex == -1)
        return GetLength();
    // n - 1 distances: 0 to n - 2.
    if (!TEVRA_VERIFY(m_pfCumulativeDistances && iIndex >= 0 && iIndex < m_iNumberOfTrackPoints - 1,
                      "Sanity check"))
        return 0.0f;
    return m_pfCumulativeDistances[iIndex];
}

f32 GLYNT_Gamescene_NodeLink::GetTotalTime() const
{
    if (!TEVRA_VERIFY(m_pxDistanceTimeGraphPoints, "Unhandled null pointer"))
        return 0.0f;
    return m_pxDistanceTimeGraphPoints[m_uNumDistanceTimeGraphEntries - 1].m_fCumulativeTime;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_NodeLink::GetDistanceProportionAtTime
//   Linear by time between the two entries around it. At and after the last entry's time the actor has covered
//   the whole link (1.0), so an actor that ends a step exactly on the total time stands at the link's end.
// ---------------------------------------------------------------------------------------------------------------
f32 GLYNT_Gamescene_NodeLink::GetDistanceProportionAtTime(f32 fTime) const
{
    if (!TEVRA_VERIFY(m_pxDistanceTimeGraphPoints, "This should not be NULL"))
        return 0.0f;
    const DistanceTimeEntry* pxEntries = m_pxDistanceTimeGraphPoints;
    if (!(fTime < pxEntries[m_uNumDistanceTimeGraphEntries - 1].m_fCumulativeTime))
        return 1.0f;
    if (fTime <= pxEntries[0].m_fCumulativeTime)
        return pxEntries[0].m_fDistanceProportion;
    for (u32 u = 1; u < m_uNumDistanceTimeGraphEntries; ++u)
    {
        if (pxEntries[u].m_fCumulativeTime <= fTime)
            continue;
        // The times rise (checked when read), so the span is positive.
        const DistanceTimeEntry& rxFrom = pxEntries[u - 1];
        const DistanceTimeEntry& rxTo = pxEntries[u];
        const f32 fAlpha = (fTime - rxFrom.m_fCumulativeTime) / (rxTo.m_fCumulativeTime - rxFrom.m_fCumulativeTime);
        return (1.0f - fAlpha) * rxFrom.m_fDistanceProportion + fAlpha * rxTo.m_fDistanceProportion;
    }
    return 1.0f;
}

s32 GLYNT_Gamescene_NodeLink::FindSegment(f32 fDistance) const
{
    const s32 iLastSegment = m_iNumberOfTrackPoints - 4;
    for (s32 i = 0; i < iLastSegment; ++i)
        if (m_pfCumulativeDistances[i + 1] >= fDistance)
            return i;
    return iLastSegment;
}

void GLYNT_Gamescene_NodeLink::GetPositionAtProportion(f32 fProportion, Tevra_Vector_3& rxPosition,
                                                       Tevra_Quat* pxOrientation) const
{
    if (!TEVRA_VERIFY(m_iNumberOfTrackPoints >= MIN_TRACK_POINTS && m_pxTrackPoints && m_pfCumulativeDistances,
                      "m_iNumberOfTrackPoints >= 4"))
        return;
    if (fProportion < 0.0f)
    {
        TEVRA_FAIL("Attempting to find position before start of link");
        fProportion = 0.0f;
    }
    if (fProportion > 1.0f)
        fProportion = 1.0f;

    const f32 fDistance = fProportion * GetLength();
    const s32 iSegment = FindSegment(fDistance);
    const f32 fStart = m_pfCumulativeDistances[iSegment];
    const f32 fSpan = m_pfCumulativeDistances[iSegment + 1] - fStart;
    f32 fU = fSpan > 0.0f && fDistance > fStart ? (fDistance - fStart) / fSpan : 0.0f;
    // Rounding must not carry u past the segment's end.
    fU = fU < 1.0f ? fU : 1.0f;
    Tevra_Cutscene_Track::EvaluateCubicSpline(&m_pxTrackPoints[iSegment], fU, rxPosition);

    if (pxOrientation && m_pxOrientationKeys)
    {
        if (fU > 0.0f)
            pxOrientation->Slerp(m_pxOrientationKeys[iSegment], m_pxOrientationKeys[iSegment + 1], fU);
        else
            *pxOrientation = m_pxOrientationKeys[iSegment];
    }
}

f32 GLYNT_Gamescene_NodeLink::GetPositionAtTime(f32 fTime, Tevra_Vector_3& rxPosition,
                                                Tevra_Quat* pxOrientation) const
{
    GetPositionAtProportion(GetDistanceProportionAtTime(fTime), rxPosition, pxOrientation);
    const f32 fTotal = GetTotalTime();
    return fTime > fTotal ? fTime - fTotal : 0.0f;
}

f32 GLYNT_Gamescene_NodeLink::GetTransitionTime() const
{
    const f32 fTotal = GetTotalTime();
    return fTotal < 2.0f ? fTotal * 0.5f : 1.0f;
}

void GLYNT_Gamescene_NodeLink::GetTransitionPoints(Tevra_Vector_3& rxFirst, Tevra_Vector_3& rxSecond) const
{
    const f32 fTotal = GetTotalTime();
    const f32 fHalf = fTotal * 0.5f;
    f32 fExcess = GetPositionAtTime(fHalf < 1.0f ? fHalf : 1.0f, rxFirst, nullptr);
    TEVRA_ASSERT(fExcess == 0.0f, "Sanity check");
    fExcess = GetPositionAtTime(fTotal < 2.0f ? fTotal : 2.0f, rxSecond, nullptr);
    TEVRA_ASSERT(fExcess == 0.0f, "Sanity check");
}

void GLYNT_Gamescene_NodeLink::GetTrackPointAtTime(f32 fTime, Tevra_Vector_3& rxPosition) const
{
    if (!TEVRA_VERIFY(m_iNumberOfTrackPoints >= MIN_TRACK_POINTS && m_pxTrackPoints && m_pfCumulativeDistances,
                      "Sanity check"))
        return;
    // A time scale of 0 (a link authored without one) keeps the first segment.
    const f32 fDistance = m_fTimeScale > 0.0f ? fTime / m_fTimeScale : 0.0f;
    rxPosition = m_pxTrackPoints[FindSegment(fDistance)];
}

// ---------------------------------------------------------------------------------------------------------------
// The speed graph
// ---------------------------------------------------------------------------------------------------------------
f32 GLYNT_Gamescene_NodeLink::GetSpeedAtTime(f32 fTime) const
{
    if (!TEVRA_VERIFY(m_pxSpeedGraph, "Unhandled null pointer"))
        return 0.0f;
    return m_pxSpeedGraph->GetDiscreteSample(GetDistanceProportionAtTime(fTime));
}

f32 GLYNT_Gamescene_NodeLink::GetAverageSpeed() const
{
    const u32 uSamples = m_pxSpeedGraph ? m_pxSpeedGraph->GetNumSamples() : 0;
    if (!TEVRA_VERIFY(uSamples, "No samples"))
        return 0.0f;
    const f32 fFirst = m_pxSpeedGraph->GetSample(0)[0];
    if (uSamples == 1)
        return fFirst;
    // The trapezoidal mean over evenly spread samples: the ends count half.
    f32 fSum = (fFirst + m_pxSpeedGraph->GetSample(uSamples - 1)[0]) * 0.5f;
    for (u32 u = 1; u + 1 < uSamples; ++u)
        fSum += m_pxSpeedGraph->GetSample(u)[0];
    return fSum / static_cast<f32>(uSamples - 1);
}

bool GLYNT_Gamescene_NodeLink::GetDirection(Tevra_Vector_3& rxStart, Tevra_Matrix& rxRotation) const
{
    const GLYNT_Gamescene_Widget* pxSourceWidget = GLYNT_Gamescene_Widget::FindEntity(m_uSourceWidgetGuid);
    const GLYNT_Gamescene_Widget* pxTargetWidget = GLYNT_Gamescene_Widget::FindEntity(m_uTargetWidgetGuid);
    if (!pxSourceWidget || !pxTargetWidget)
    {
        // The level names an end that does not exist: its data is at fault, not the program.
        Tevra_InputRefusal::Report("Node link %u: its %s widget %u does not exist", static_cast<unsigned>(GetGuid()),
                                   pxSourceWidget ? "target" : "source",
                                   static_cast<unsigned>(pxSourceWidget ? m_uTargetWidgetGuid : m_uSourceWidgetGuid));
        rxStart = m_iNumberOfTrackPoints >= MIN_TRACK_POINTS ? m_pxTrackPoints[1] : GetPosition();
        rxRotation = Tevra_Matrix::Identity;
        return false;
    }
    rxStart = pxSourceWidget->GetPosition();
    rxRotation.FromDirection(pxTargetWidget->GetPosition() - rxStart);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Gamescene_NodeLink* GLYNT_Gamescene_NodeLink::FindEntity(Tevra_Guid uGuid)
{
    GLYNT_Gamescene_NavWidget* pxWidget = GLYNT_Gamescene_NavWidget::FindEntity(uGuid);
    return pxWidget && IsNodeLink(*pxWidget) ? static_cast<GLYNT_Gamescene_NodeLink*>(pxWidget) : nullptr;
}

bool GLYNT_Gamescene_NodeLink::IsNodeLink(const GLYNT_Gamescene_NavWidget& rxWidget)
{
    return rxWidget.GetClassification() == GLYNTEntityClass_GamesceneNodeLink;
}
