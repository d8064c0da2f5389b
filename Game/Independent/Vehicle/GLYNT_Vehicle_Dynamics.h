#pragma once
// GLYNT_Vehicle_Dynamics: puts a ground vehicle's body on the terrain. The owner gives the body's centre and
// heading before each fit; the fit casts a ray down at each wheel against the level's collision triangles, fits a
// support plane through three wheel contacts that has every other wheel on or under it, averages the planes that
// do, and smooths the normal over time. The body is placed, not simulated: there is no suspension.
//
// Wheels (forward f made horizontal and unit, side s = (f.z, 0, -f.x), centre c):
//   0  c - Wa s - Lr f     1  c + Wb s - Lr f     2  c - Wa s + Lf f     3  c + Wb s + Lf f
//   4  c - Wa s            5  c + Wb s            (six wheels only)
// A wheel that finds no ground keeps the last fit in force, so the body neither drops nor tilts into a hole.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Physics/Tevra_Physics_EnvironmentCache.h"

class GLYNT_Vehicle_Dynamics
{
public:
    static constexpr s32 MAX_WHEELS = 6;
    static constexpr f32 RAY_RISE = 3.0f;       // the rays start this far above each wheel
    static constexpr f32 QUERY_HEIGHT = 5.0f;   // triangles are gathered within this of the centre's height
    static constexpr f32 NO_GROUND = 1e30f;
    static constexpr f32 SUPPORT_TOLERANCE = 1e-6f;
    static constexpr f32 SMOOTHING_RATE = 7.0f; // a change of slope reaches the body over about 1/7 s
    static constexpr f32 VERTICAL_LIMIT = 1e-5f;

    // Four or six wheels; another count is refused ("You must have either four or six wheels") and taken as four.
    explicit GLYNT_Vehicle_Dynamics(s32 iNumWheels);
    virtual ~GLYNT_Vehicle_Dynamics() = default;
    GLYNT_Vehicle_Dynamics(const GLYNT_Vehicle_Dynamics&) = delete;
    GLYNT_Vehicle_Dynamics& operator=(const GLYNT_Vehicle_Dynamics&) = delete;

    void SetDimensions(f32 fFrontLength, f32 fRearLength, f32 fSideA, f32 fSideB);
    void SetForward(const Tevra_Vector_3& xForward) { m_xForward = xForward; }
    void SetPosition(const Tevra_Vector_3& xPosition) { m_xPosition = xPosition; }

    // The fit, smoothed by the game's frame time.
    void Update();
    void Update(f32 fFrameTime);

    // The fitted body.
    void GetPosition(Tevra_Vector_3& rxPosition) const;
    void GetOrientation(Tevra_Matrix& rxOrientation) const;

    s32 GetNumWheels() const { return m_iNumWheels; }
    const Tevra_Vector_3& GetWheel(s32 iWheel) const { return m_axWheels[iWheel]; }
    bool IsPlaneValid() const { return m_bPlaneValid; }
    bool HasWheelMissed() const { return m_bWheelMissed; }
    const Tevra_Vector_3& GetPlaneNormal() const { return m_xPlaneNormal; }
    f32 GetPlaneOffset() const { return m_fPlaneOffset; }

private:
    void ComputeWheels(const Tevra_Vector_3& xSide);
    bool FindGround(f32* pfDistances);
    void Report(u32 uCase, const char* pcMessage) const;

    bool m_bFirstFit = true;
    f32 m_fFrontLength = 0.0f;
    f32 m_fRearLength = 0.0f;
    f32 m_fSideA = 0.0f;
    f32 m_fSideB = 0.0f;
    Tevra_Vector_3 m_xForward;
    Tevra_Vector_3 m_xPosition;
    Tevra_Vector_3 m_axWheels[MAX_WHEELS];
    s32 m_iNumWheels = 4;
    bool m_bPlaneValid = false;
    Tevra_Vector_3 m_xPlaneNormal;
    f32 m_fPlaneOffset = 0.0f;
    bool m_bWheelMissed = false;
    mutable u32 m_uReported = 0; // each failure case is reported once
    Tevra_Physics_EnvironmentCache m_xGround;
};
