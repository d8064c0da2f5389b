#pragma once
// A value that changes over a normalised time 0..1, held as a table of samples spread evenly over that time. A
// sample is one float (a float graph), three (a vector graph) or four (a colour graph: red, green, blue, alpha).
//
// The value at t is the linear interpolation of samples i and i + 1, where i = floor((n - 1) t): a t at or below
// 0 (or not a number) gives the first sample, and an i at or beyond n - 1 the last. A graph with no samples is
// reported when sampled and gives zeros.
//
// A float graph can also be an editable curve: control points in ascending x, read exactly as a Catmull-Rom
// spline through them (Evaluate with one argument). A curve in use has a phantom point before x = 0 and one after
// x = 1, whose values are extended from their neighbours so that the spline reaches the ends smoothly. The curve
// can be clamped from below and above, and its discrete samples (evenly spread over 0..1) refreshed from it.
//
// The graph owns its samples and control points (tracked storage); it is neither copied nor assigned.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Core/Tevra_Vector_4.h"

struct Tevra_GraphControlPoint
{
    f32 m_fY = 0.0f;
    f32 m_fX = 0.0f;
    Tevra_GraphControlPoint* m_pxNext = nullptr;
    Tevra_GraphControlPoint* m_pxPrevious = nullptr;
};

struct Tevra_GraphSourceData
{
    static constexpr u32 USE_CLAMP_MIN = 1u << 0;
    static constexpr u32 USE_CLAMP_MAX = 1u << 1;

    Tevra_GraphControlPoint* m_pxFirst = nullptr;
    f32 fMinClamp = 0.0f;
    f32 fMaxClamp = 0.0f;
    u32 m_uFlags = 0;
};

class Tevra_Graph
{
public:
    static constexpr u32 MAX_COMPONENTS = 4;

    // uComponents: floats per sample, 1, 3 or 4.
    explicit Tevra_Graph(u32 uComponents = 1);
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

    // ---- The curve (float graphs) -------------------------------------------------------------------------
    // n samples and the four points (-1, 2 start - end), (0, start), (1, end), (2, 2 end - start).
    void Initialise(u32 uSamples, f32 fStart, f32 fEnd);
    // Inserted after the last point whose successor's x is not below x: never first (unless the curve is empty),
    // and before any point of the same x. Null when it could not be stored.
    Tevra_GraphControlPoint* AddControlPoint(f32 fY, f32 fX);
    // Extends the phantom points from their neighbours; the last point, or null for an empty curve (reported).
    Tevra_GraphControlPoint* UpdateEndPoints();
    Tevra_GraphControlPoint* GetControlPoints() const;
    // The spline at x; the discrete lookup when there are no points.
    f32 Evaluate(f32 fX) const;
    f32 GetDiscreteSample(f32 fT) const { return EvaluateFloat(fT); }
    void UpdateDiscreteSamples();
    void ApplyClamping(f32& rfValue) const;
    void SetClamping(bool bUseMin, bool bUseMax, f32 fMin, f32 fMax);

private:
    void FreeCurve();

    Tevra_GraphSourceData* m_pxGraphSourceData = nullptr;

    u32 m_uComponents;
    u32 m_uNumberOfDiscreteSamples = 0;
    f32* m_pxDiscreteSamples = nullptr;
};
