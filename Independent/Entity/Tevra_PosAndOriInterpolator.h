#pragma once
// Tevra_PosAndOriInterpolator: where a client shows an entity that the server reports only now and then.
//
// It keeps the two newest reports (samples) and answers, for the current moment of the global clock (the clock
// server reports are stamped with), the position, velocity and orientation: between the two samples it
// interpolates, beyond the newest it extrapolates a little (the look-ahead limit), and it restarts from a single
// sample when reports stop (a gap above 0.5 s) or the entity stands still. A sample is stored at its report time
// + 0.1 s, so a client shows the entity about a tenth of a second behind the server and rarely has to guess.
// Orientations are blended between the samples and never extrapolated.
//
// With a spline (the game's client players), each new report fits a cubic blend over the next 0.2 s from the
// position last shown to where the report says the entity will be, so that a correction glides instead of
// jumping; while the external network is active and the blend window holds now, the position follows it.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Collision_Object;
class Tevra_CubicSpline;

class Tevra_PosAndOriInterpolator
{
public:
    static constexpr f32 SAMPLE_TIME_OFFSET = 0.1f;
    static constexpr f32 RESTART_GAP = 0.5f;
    static constexpr f32 SPLINE_WINDOW = 0.2f;
    static constexpr f32 IDLE_LIMIT = 0.2f;
    static constexpr f32 STILL_DISTANCE_SQUARED = 1e-6f;
    static constexpr f32 STILL_DOT = 1.0f - 1e-6f;
    static constexpr f32 MIN_TIME_SCALE = 0.001f; // velocities are divided by a game time scale above this
    static constexpr f32 SHORT_LOOK_AHEAD = 0.1f;
    static constexpr f32 LONG_LOOK_AHEAD = 0.5f;

    // m_iLatestEntry: the newest sample (0 or 1), or one of these.
    static constexpr s32 iSINGLE_POSITION = -1; // sample 0 alone holds a fixed position
    static constexpr s32 iNO_POSITIONS = -2;

    Tevra_PosAndOriInterpolator() = default;
    ~Tevra_PosAndOriInterpolator();
    Tevra_PosAndOriInterpolator(const Tevra_PosAndOriInterpolator&) = delete;
    Tevra_PosAndOriInterpolator& operator=(const Tevra_PosAndOriInterpolator&) = delete;

    // A report of the server at fServerTime; with a spline, pxVelocity (or none: the samples' velocity) is the
    // motion the blend aims for. Late and repeated reports are dropped.
    void AddSample(const Tevra_Vector_3& xPosition, const Tevra_Quat& xOrientation, f32 fServerTime,
                   const Tevra_Vector_3* pxVelocity = nullptr);
    // Forgets everything and holds one fixed sample at the current global time.
    void Reset(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation);
    // Forgets everything and restarts from a known motion: two samples 0.1 s apart that give the velocity.
    void SetPositionAndVelocity(const Tevra_Vector_3& xPosition, const Tevra_Quat& xOrientation,
                                const Tevra_Vector_3& xVelocity, f32 fTime);

    // Position and velocity now; remembers them (the start of the next blend) and the time of asking.
    void GetPositionAndVelocity(Tevra_Vector_3& rxPosition, Tevra_Vector_3& rxVelocity);
    Tevra_Matrix GetOrientationMatrix() const;
    // The rate of the Euler angles between the two newest samples, in radians per second.
    Tevra_Vector_3 GetAngularVelocity() const;
    // False only when two samples are held and they are the same place and turn; true with fewer.
    bool IsMoving() const;

    // The newest sample's position and orientation ("no positions stored" / "no orientations stored" and the
    // zero vector / identity when nothing is held).
    const Tevra_Vector_3& GetLastPosition() const;
    const Tevra_Quat& GetLastOrientation() const;
    bool HasSamples() const { return m_iLatestEntry != iNO_POSITIONS; }
    s32 GetLatestEntry() const { return m_iLatestEntry; }

    // Spline storage is made on demand and freed when switched off.
    void EnableSpline(bool bEnable);
    bool IsSplineEnabled() const { return m_pxSpline != nullptr; }
    // Fits the blend and sets its window ("spline not created yet" without storage).
    void SetSpline(const Tevra_Vector_3& xP0, const Tevra_Vector_3& xP1, const Tevra_Vector_3& xT0,
                   const Tevra_Vector_3& xT1, f32 fStart, f32 fEnd);

    // 0 or 1: a short look-ahead (the long one with a collision object); 2: the long one (while the external
    // network is active).
    void SetTimeLagType(s32 iType) { m_iTimeLagType = iType; }
    s32 GetTimeLagType() const { return m_iTimeLagType; }

    // With a shape, a position guessed beyond the newest sample is swept through the world from that sample, so
    // that it does not pass into walls; iOwnerID is its owner's dynamics block, which the sweep passes through.
    void SetCollisionObject(Tevra_Collision_Object* pxObject, s32 iOwnerID);
    Tevra_Collision_Object* GetCollisionObject() const { return m_pxCollisionObject; }
    s32 GetOwnerID() const { return m_iOwnerID; }

    // The dynamics world's sweep of a bare shape (position in and out, displacement, block to pass through); the
    // start-up installs it as the dynamics system starts (Tevra_EngineLinks). Without one the guess is not swept.
    using SweepFunction = void (*)(Tevra_Collision_Object* pxShape, Tevra_Vector_3& rxPosition,
                                   const Tevra_Vector_3& xDisplacement, s32 iLinkedID);
    static void SetSweepFunction(SweepFunction pfnSweep);

private:
    struct Sample
    {
        Tevra_Vector_3 m_xPosition;
        Tevra_Quat m_xOrientation;
        f32 m_fTime = 0.0f; // report time + SAMPLE_TIME_OFFSET
    };

    void Forget();
    void MakeSingle(const Sample& xSample);
    f32 GetLookAheadLimit() const;
    const Sample& Newest() const { return m_axSamples[m_iLatestEntry < 0 ? 0 : m_iLatestEntry]; }
    const Sample& Older() const { return m_axSamples[m_iLatestEntry == 1 ? 0 : 1]; }

    Sample m_axSamples[2];
    s32 m_iLatestEntry = iNO_POSITIONS;
    Tevra_Vector_3 m_xPosition; // the last computed position and velocity
    Tevra_Vector_3 m_xVelocity;
    f32 m_fLastEvaluationTime = 0.0f;
    s32 m_iTimeLagType = 1;
    Tevra_CubicSpline* m_pxSpline = nullptr;
    Tevra_Collision_Object* m_pxCollisionObject = nullptr; // not owned
    s32 m_iOwnerID = -1;
    f32 m_fSplineStart = 0.0f;
    f32 m_fSplineEnd = 0.0f;
};
