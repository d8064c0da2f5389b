#pragma once
// A value that changes over a normalised time 0..1, held as a table of samples spread evenly over that time. A
// sample is one float (a float graph), three (a vector graph) or four (a colour graph: red, green, blue, alpha).
//
// The value at t is the linear interpolation of samples i and i + 1, where i = floor((n - 1) t): a t at or below
// 0 (or not a number) gives the first sample, and an i at or beyond n - 1 the last. A graph with no samples is
// reported when sampled and gives zeros.
//
// The graph owns its samples (tracked storage); it is neither copied nor assigned.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Core/Tevra_Vector_4.h"

class Tevra_Graph
{
public:
    static constexpr u32 MAX_COMPONENTS = 4;

    // uComponents: floats per sample, 1, 3 or 4.
    explicit Tevra_Graph(u32 uComponents);
    ~Tevra_Graph();
    Tevra_Graph(const Tevra_Graph&) = delete;
    Tevra_Graph& operator=(const Tevra_Graph&) = delete;

    // Makes room for uCount samples (all zero), dropping any held before; false when storage could not be had.
    // A count of 0 leaves the graph empty.
    bool SetNumSamples(u32 uCount);
    // Sample uIndex's floats (GetComponents() of them); null beyond the count.
    f32* GetSample(u32 uIndex);
    const f32* GetSample(u32 uIndex) const;
    void SetSample(u32 uIndex, const f32* pfValues);

    u32 GetNumSamples() const { return m_uNumberOfDiscreteSamples; }
    u32 GetComponents() const { return m_uComponents; }
    bool IsEmpty() const { return m_uNumberOfDiscreteSamples == 0; }

    // The value at t into pfOut (GetComponents() floats).
    void Evaluate(f32 fT, f32* pfOut) const;
    f32 EvaluateFloat(f32 fT) const;
    Tevra_Vector_3 EvaluateVector(f32 fT) const;
    Tevra_Vector_4 EvaluateColour(f32 fT) const;

    // The smallest and largest value of one component over the samples; 0 for an empty graph.
    f32 GetMinSample(u32 uComponent) const;
    f32 GetMaxSample(u32 uComponent) const;

private:
    u32 m_uComponents;
    u32 m_uNumberOfDiscreteSamples = 0;
    f32* m_pxDiscreteSamples = nullptr;
};
