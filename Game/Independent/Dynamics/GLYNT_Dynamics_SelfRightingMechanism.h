#pragma once
// GLYNT_Dynamics_SelfRightingMechanism: a damped spring that takes queued pushes and brings an offset and a turn
// back to rest; the game camera and the helicopter use one each. A push acts, after its delay, for its duration,
// on the offset's and the turn's velocities; every frame the springs pull both back, the velocities move them and
// the damping slows them. Apply adds the result to a position and an orientation.
//
// Pushes come from one shared pool (16 more at a time), made when the game starts and freed when it shuts down.
// Main thread only.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Matrix;

struct GLYNT_Dynamics_Push
{
    Tevra_Vector_3 m_xLinearPush;
    Tevra_Vector_3 m_xAngularPush; // Euler angles per second squared
    f32 m_fDelay = 0.0f;           // seconds before it acts
    f32 m_fDuration = 0.0f;        // seconds while it acts
    GLYNT_Dynamics_Push* m_pxNextPush = nullptr;
};

class GLYNT_Dynamics_SelfRightingMechanism
{
public:
    static constexpr u32 PUSH_POOL_GROWTH = 16;

    static void InitPushPool();
    static void ShutdownPushPool();
    static bool HasPushPool();

    GLYNT_Dynamics_SelfRightingMechanism() = default;
    ~GLYNT_Dynamics_SelfRightingMechanism();
    GLYNT_Dynamics_SelfRightingMechanism(const GLYNT_Dynamics_SelfRightingMechanism&) = delete;
    GLYNT_Dynamics_SelfRightingMechanism& operator=(const GLYNT_Dynamics_SelfRightingMechanism&) = delete;

    // At rest with the parameters and no push queued.
    void Init(f32 fLinearGain, f32 fAngularGain, f32 fLinearStiffness, f32 fAngularStiffness, f32 fLinearDamping,
              f32 fAngularDamping);
    // The same parameters, the state kept.
    void SetParameters(f32 fLinearGain, f32 fAngularGain, f32 fLinearStiffness, f32 fAngularStiffness,
                       f32 fLinearDamping, f32 fAngularDamping);
    // At rest; the queued pushes go back to the pool.
    void Reset();
    // Queues a copy of the push (which must not name a next one); nothing without the pool or room in it.
    void AddPush(const GLYNT_Dynamics_Push& rxPush);
    // One frame of the game's time, or of the given step.
    void Update();
    void Update(f32 fTimeStep);
    // The position gains the offset; the orientation is turned by the rotation (orientation x its matrix).
    void Apply(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;

    const Tevra_Vector_3& GetOffset() const { return m_xOffset; }
    const Tevra_Vector_3& GetRotation() const { return m_xRotation; }
    const Tevra_Vector_3& GetVelocity() const { return m_xVelocity; }
    const Tevra_Vector_3& GetAngularVelocity() const { return m_xAngularVelocity; }
    u32 GetNumberOfPushes() const;

private:
    Tevra_Vector_3 m_xOffset;
    Tevra_Vector_3 m_xRotation; // Euler angles x, y, z in radians
    Tevra_Vector_3 m_xVelocity;
    Tevra_Vector_3 m_xAngularVelocity;
    f32 m_fLinearStiffness = 0.0f;
    f32 m_fAngularStiffness = 0.0f;
    f32 m_fLinearDamping = 0.0f;
    f32 m_fAngularDamping = 0.0f;
    f32 m_fLinearGain = 0.0f;
    f32 m_fAngularGain = 0.0f;
    GLYNT_Dynamics_Push* m_pxPushes = nullptr;
};
