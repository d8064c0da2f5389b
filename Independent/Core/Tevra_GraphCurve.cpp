// The curve half of Tevra_Graph: control points and the spline through them.

#include "Independent/Core/Tevra_Graph.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

void Tevra_Graph::FreeCurve()
{
    if (!m_pxGraphSourceData)
        return;
    Tevra_GraphControlPoint* pxPoint = m_pxGraphSourceData->m_pxFirst;
    while (pxPoint)
    {
        // The link is read before the point that holds it is deleted.
        Tevra_GraphControlPoint* pxNext = pxPoint->m_pxNext;
        TEVRA_DELETE(pxPoint);
        pxPoint = pxNext;
    }
    TEVRA_DELETE(m_pxGraphSourceData);
}

// A start of 2 and an end of 5 give the points (-1, -1), (0, 2), (1, 5), (2, 8), which lie on one
// line, so the curve begins as a straight ramp. Any earlier curve and its clamping are dropped.
void Tevra_Graph::Initialise(u32 uSamples, f32 fStart, f32 fEnd)
{
    FreeCurve();
    m_pxGraphSourceData = TEVRA_NEW Tevra_GraphSourceData;
    SetNumSamples(uSamples);
    // The leftmost point has to be added first, because AddControlPoint never places a later one
    // ahead of the head.
    AddControlPoint(2.0f * fStart - fEnd, -1.0f);
    AddControlPoint(fStart, 0.0f);
    AddControlPoint(fEnd, 1.0f);
    AddControlPoint(2.0f * fEnd - fStart, 2.0f);
    UpdateEndPoints();
    UpdateDiscreteSamples();
}

// Note the argument order, value before x. The graph owns the returned point. Neither the phantom
// points nor the discrete samples are refreshed here; call UpdateEndPoints and then
// UpdateDiscreteSamples after editing.
Tevra_GraphControlPoint* Tevra_Graph::AddControlPoint(f32 fY, f32 fX)
{
    if (!m_pxGraphSourceData)
        m_pxGraphSourceData = TEVRA_NEW Tevra_GraphSourceData;
    if (!m_pxGraphSourceData)
        return nullptr;
    Tevra_GraphControlPoint* pxNew = TEVRA_NEW Tevra_GraphControlPoint;
    if (!pxNew)
        return nullptr;
    pxNew->m_fY = fY;
    pxNew->m_fX = fX;
    Tevra_GraphControlPoint* pxAt = m_pxGraphSourceData->m_pxFirst;
    if (!pxAt)
    {
        m_pxGraphSourceData->m_pxFirst = pxNew;
        return pxNew;
    }
    // With points at -1, 0, 1 and 2, a new x of 0.5 stops at the point at 0 and goes in after it.
    while (pxAt->m_pxNext && fX > pxAt->m_pxNext->m_fX)
        pxAt = pxAt->m_pxNext;
    pxNew->m_pxPrevious = pxAt;
    pxNew->m_pxNext = pxAt->m_pxNext;
    // The old successor is reached through pxAt, so its back link must be set before pxAt's own
    // link is overwritten.
    if (pxAt->m_pxNext)
        pxAt->m_pxNext->m_pxPrevious = pxNew;
    pxAt->m_pxNext = pxNew;
    return pxNew;
}

Tevra_GraphControlPoint* Tevra_Graph::GetControlPoints() const
{
    return m_pxGraphSourceData ? m_pxGraphSourceData->m_pxFirst : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Graph::UpdateEndPoints
//   A curve of fewer than three points has no neighbours to extend from: its ends stay as they are.
// ---------------------------------------------------------------------------------------------------------------
Tevra_GraphControlPoint* Tevra_Graph::UpdateEndPoints()
{
    Tevra_GraphControlPoint* pxFirst = GetControlPoints();
    if (!TEVRA_VERIFY(pxFirst, "No points in graph - something seriously broken here, as four points are created "
                               "in the constructor."))
        return nullptr;
    Tevra_GraphControlPoint* pxLast = pxFirst;
    while (pxLast->m_pxNext)
        pxLast = pxLast->m_pxNext;
    if (pxFirst->m_pxNext && pxFirst->m_pxNext->m_pxNext)
    {
        // Neighbours of 2 and 5 give 2 x 2 - 5 = -1. The spline's slope at the first inner point
        // then equals the straight step to the next one.
        pxFirst->m_fY = 2.0f * pxFirst->m_pxNext->m_fY - pxFirst->m_pxNext->m_pxNext->m_fY;
        // With exactly three points this reads the first value just rewritten, and the last point
        // comes out unchanged.
        pxLast->m_fY = 2.0f * pxLast->m_pxPrevious->m_fY - pxLast->m_pxPrevious->m_pxPrevious->m_fY;
    }
    return pxLast;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Graph::Evaluate
//   Uniform Catmull-Rom in the segment's own parameter, whatever the spacing of the points in x; the outer
//   segments (next to a phantom point) are straight lines.
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_Graph::Evaluate(f32 fX) const
{
    const Tevra_GraphControlPoint* pxQ = GetControlPoints();
    if (!pxQ)
        return GetDiscreteSample(fX);
    // An x that falls exactly on a point belongs to the segment ending there, with a parameter of
    // 1.
    while (pxQ->m_pxNext && fX > pxQ->m_pxNext->m_fX)
        pxQ = pxQ->m_pxNext;
    const Tevra_GraphControlPoint* pxS = pxQ->m_pxNext;
    if (!pxS)
        return pxQ->m_fY;
    const f32 fSpan = pxS->m_fX - pxQ->m_fX;
    // Two points at the same x would divide by zero; the parameter 0 picks the left one's value.
    const f32 fU = fSpan != 0.0f ? (fX - pxQ->m_fX) / fSpan : 0.0f;
    if (!pxQ->m_pxPrevious || !pxS->m_pxNext)
        return (1.0f - fU) * pxQ->m_fY + fU * pxS->m_fY;
    const f32 fP0 = pxQ->m_pxPrevious->m_fY;
    const f32 fP1 = pxQ->m_fY;
    const f32 fP2 = pxS->m_fY;
    const f32 fP3 = pxS->m_pxNext->m_fY;
    // The parameter 0 gives P1 and 1 gives P2. Values 0, 1, 1, 0 give 1.125 halfway, above both
    // inner points, which is why the result is clamped afterwards even when the points themselves
    // are in range.
    f32 fValue = fP1 + 0.5f * (fU * (fP2 - fP0) + fU * fU * (2.0f * fP0 - 5.0f * fP1 + 4.0f * fP2 - fP3) +
                               fU * fU * fU * (fP3 + 3.0f * fP1 - 3.0f * fP2 - fP0));
    ApplyClamping(fValue);
    return fValue;
}

void Tevra_Graph::UpdateDiscreteSamples()
{
    if (m_uNumberOfDiscreteSamples == 0 || !m_pxDiscreteSamples)
        return;
    // A single sample would make the divisor below 0, so it takes the curve's start.
    if (m_uNumberOfDiscreteSamples == 1)
    {
        m_pxDiscreteSamples[0] = Evaluate(0.0f);
        return;
    }
    // Dividing by the count less one puts samples on both ends: 5 samples read the curve at 0,
    // 0.25, 0.5, 0.75 and 1.
    const f32 fLast = static_cast<f32>(m_uNumberOfDiscreteSamples - 1);
    for (u32 u = 0; u < m_uNumberOfDiscreteSamples; ++u)
        m_pxDiscreteSamples[u * m_uComponents] = Evaluate(static_cast<f32>(u) / fLast);
}

void Tevra_Graph::ApplyClamping(f32& rfValue) const
{
    if (!TEVRA_VERIFY(m_pxGraphSourceData, "Graph needs source data to set clamping values"))
        return;
    if ((m_pxGraphSourceData->m_uFlags & Tevra_GraphSourceData::USE_CLAMP_MIN) && rfValue < m_pxGraphSourceData->fMinClamp)
        rfValue = m_pxGraphSourceData->fMinClamp;
    // The maximum is applied last, so it decides if the two limits cross.
    if ((m_pxGraphSourceData->m_uFlags & Tevra_GraphSourceData::USE_CLAMP_MAX) && rfValue > m_pxGraphSourceData->fMaxClamp)
        rfValue = m_pxGraphSourceData->fMaxClamp;
}

void Tevra_Graph::SetClamping(bool bUseMin, bool bUseMax, f32 fMin, f32 fMax)
{
    TEVRA_ASSERT(!bUseMin || !bUseMax || fMax > fMin, "Minimum clamp is more or equal to maximum clamp");
    if (!TEVRA_VERIFY(m_pxGraphSourceData, "Graph needs source data to set clamping values"))
        return;
    // The flags are replaced, not added to, so passing false twice switches clamping off. Points
    // pulled in by an earlier call keep their clamped values.
    m_pxGraphSourceData->m_uFlags = (bUseMin ? Tevra_GraphSourceData::USE_CLAMP_MIN : 0u) |
                                    (bUseMax ? Tevra_GraphSourceData::USE_CLAMP_MAX : 0u);
    m_pxGraphSourceData->fMinClamp = fMin;
    m_pxGraphSourceData->fMaxClamp = fMax;
    u32 uPoints = 0;
    for (const Tevra_GraphControlPoint* pxPoint = GetControlPoints(); pxPoint; pxPoint = pxPoint->m_pxNext)
        ++uPoints;
    // Only the points between the two phantoms are clamped. With a maximum of 4, values -1, 2, 5,
    // 8 become -1, 2, 4, 8 here.
    if (uPoints >= 4)
        for (Tevra_GraphControlPoint* pxPoint = GetControlPoints()->m_pxNext; pxPoint->m_pxNext;
             pxPoint = pxPoint->m_pxNext)
            ApplyClamping(pxPoint->m_fY);
    // The phantoms follow from the clamped neighbours, giving 0, 2, 4, 6 in that example, so they
    // may lie outside the limits. The samples come last because they read the finished curve.
    UpdateEndPoints();
    UpdateDiscreteSamples();
}
