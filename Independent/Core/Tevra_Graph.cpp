/*
 * Stores a table of evenly spaced samples and interpolates between them. The samples lie in one
 * flat array, with the component count fixed at construction as the stride, and every access
 * relies on that layout. SetNumSamples has to make room before samples can be set or read; the
 * typed Evaluate variants all go through the general one.
 */
#include "Independent/Core/Tevra_Graph.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

// A count outside 1 to 4 falls back to 1, since the typed Evaluate variants use buffers of
// MAX_COMPONENTS floats.
Tevra_Graph::Tevra_Graph(u32 uComponents)
    : m_uComponents(uComponents >= 1 && uComponents <= MAX_COMPONENTS ? uComponents : 1)
{
    TEVRA_ASSERT(uComponents >= 1 && uComponents <= MAX_COMPONENTS, "A graph sample has 1 to 4 floats");
}

Tevra_Graph::~Tevra_Graph()
{
    TEVRA_DELETE_ARRAY(m_pxDiscreteSamples);
    FreeCurve();
}

bool Tevra_Graph::SetNumSamples(u32 uCount)
{
    TEVRA_DELETE_ARRAY(m_pxDiscreteSamples);
    // The count is zeroed before the allocation and set only after it succeeds, so a failure
    // leaves an empty graph. Pointers obtained from GetSample earlier are no longer valid.
    m_uNumberOfDiscreteSamples = 0;
    if (uCount == 0)
        return true;
    m_pxDiscreteSamples = TEVRA_NEW_ARRAY(f32, static_cast<std::size_t>(uCount) * m_uComponents);
    if (!m_pxDiscreteSamples)
        return false;
    m_uNumberOfDiscreteSamples = uCount;
    return true;
}

f32* Tevra_Graph::GetSample(u32 uIndex)
{
    // Sample 2 of a vector graph starts at float 6.
    return uIndex < m_uNumberOfDiscreteSamples ? m_pxDiscreteSamples + uIndex * m_uComponents : nullptr;
}

const f32* Tevra_Graph::GetSample(u32 uIndex) const
{
    return uIndex < m_uNumberOfDiscreteSamples ? m_pxDiscreteSamples + uIndex * m_uComponents : nullptr;
}

void Tevra_Graph::SetSample(u32 uIndex, const f32* pfValues)
{
    f32* pfSample = GetSample(uIndex);
    if (!TEVRA_VERIFY(pfSample, "Graph sample out of range"))
        return;
    for (u32 u = 0; u < m_uComponents; ++u)
        pfSample[u] = pfValues[u];
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Graph::Evaluate
//   The comparisons are written so that a time that is not a number, or so large that the position overflows,
//   falls to one end of the table: no index is ever made from such a value.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Graph::Evaluate(f32 fT, f32* pfOut) const
{
    if (!TEVRA_VERIFY(m_uNumberOfDiscreteSamples && m_pxDiscreteSamples, "No discrete samples"))
    {
        for (u32 u = 0; u < m_uComponents; ++u)
            pfOut[u] = 0.0f;
        return;
    }
    const u32 uLast = m_uNumberOfDiscreteSamples - 1;
    const f32* pfFrom;
    const f32* pfTo;
    f32 fBlend;
    // With 5 samples and t = 0.6 the position is 2.4, so the result lies 0.4 of the way from
    // sample 2 to sample 3.
    const f32 fPosition = static_cast<f32>(uLast) * fT;
    if (!(fT > 0.0f))
    {
        pfFrom = pfTo = m_pxDiscreteSamples;
        fBlend = 0.0f;
    }
    else if (!(fPosition < static_cast<f32>(uLast)))
    {
        pfFrom = pfTo = m_pxDiscreteSamples + uLast * m_uComponents;
        fBlend = 0.0f;
    }
    else
    {
        const u32 uIndex = static_cast<u32>(fPosition);
        pfFrom = m_pxDiscreteSamples + uIndex * m_uComponents;
        // The position is below the last index, so a following sample exists.
        pfTo = pfFrom + m_uComponents;
        fBlend = fPosition - static_cast<f32>(uIndex);
    }
    for (u32 u = 0; u < m_uComponents; ++u)
        pfOut[u] = pfFrom[u] + (pfTo[u] - pfFrom[u]) * fBlend;
}

f32 Tevra_Graph::EvaluateFloat(f32 fT) const
{
    // Evaluate writes as many floats as the graph has components, so one float would not be enough
    // room here.
    f32 afValue[MAX_COMPONENTS] = {};
    Evaluate(fT, afValue);
    return afValue[0];
}

Tevra_Vector_3 Tevra_Graph::EvaluateVector(f32 fT) const
{
    // Components the graph lacks stay 0: a float graph gives (v, 0, 0).
    f32 afValue[MAX_COMPONENTS] = {};
    Evaluate(fT, afValue);
    return {afValue[0], afValue[1], afValue[2]};
}

Tevra_Vector_4 Tevra_Graph::EvaluateColour(f32 fT) const
{
    f32 afValue[MAX_COMPONENTS] = {};
    Evaluate(fT, afValue);
    return {afValue[0], afValue[1], afValue[2], afValue[3]};
}

f32 Tevra_Graph::GetMinSample(u32 uComponent) const
{
    if (m_uNumberOfDiscreteSamples == 0 || uComponent >= m_uComponents)
        return 0.0f;
    // Starting from a real sample rather than 0 keeps 0 from winning over an all-positive table.
    f32 fMin = m_pxDiscreteSamples[uComponent];
    for (u32 u = 1; u < m_uNumberOfDiscreteSamples; ++u)
    {
        const f32 fValue = m_pxDiscreteSamples[u * m_uComponents + uComponent];
        fMin = fValue < fMin ? fValue : fMin;
    }
    return fMin;
}

f32 Tevra_Graph::GetMaxSample(u32 uComponent) const
{
    if (m_uNumberOfDiscreteSamples == 0 || uComponent >= m_uComponents)
        return 0.0f;
    f32 fMax = m_pxDiscreteSamples[uComponent];
    for (u32 u = 1; u < m_uNumberOfDiscreteSamples; ++u)
    {
        const f32 fValue = m_pxDiscreteSamples[u * m_uComponents + uComponent];
        fMax = fValue > fMax ? fValue : fMax;
    }
    return fMax;
}
