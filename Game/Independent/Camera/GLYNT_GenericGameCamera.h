#pragma once
// GLYNT_GenericGameCamera: a camera driven by a mode. Each frame it places itself around a target entity as its
// mode says, keeps clear of the level by sweeping a small box from a pivot towards the wanted point through the
// dynamics world, smooths the distance it reached, and writes position, orientation and the entity it must not
// draw into its record of the camera table. The player's camera derives from it and supplies the first- and
// third-person updates; it is not used on its own.
//
// World y points down: an eye 1.7 m above the feet is at y - 1.7. A local offset o becomes R o with R the
// rotation of the Euler angles (pitch, yaw, roll), whose third column is the forward axis.

#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Dynamic_Object;
class Tevra_Collision_Box;

class GLYNT_GenericGameCamera
{
public:
    enum eMode : u32
    {
        MODE_UNSET = 0,
        MODE_FLY = 1,
        MODE_FIRST_PERSON = 2,
        MODE_THIRD_PERSON = 3,
        MODE_ORBIT = 4,
        MODE_BEHIND = 5,
        MODE_ATTACHED = 6,
        MODE_FOLLOW = 7,
    };

    static constexpr u32 DEFAULT_SWEEP_STEPS = 15;
    static constexpr f32 CAMERA_BOX_HALF_SIZE = 0.15f;
    static constexpr s32 PIVOT_PROBE_BOX = 3;

    explicit GLYNT_GenericGameCamera(bool bCollisionEnabled);
    virtual ~GLYNT_GenericGameCamera();
    GLYNT_GenericGameCamera(const GLYNT_GenericGameCamera&) = delete;
    GLYNT_GenericGameCamera& operator=(const GLYNT_GenericGameCamera&) = delete;

    // The shared probe box every camera sweeps; made at start-up, freed at shut-down.
    static void InitialiseCameraBox();
    static void ShutdownCameraBox();

    virtual void Reset();
    virtual bool Activate();
    virtual f32 GetThirdPersonBlend() const { return m_fThirdPersonBlend; }
    virtual void Update();
    void MarkDirty() { m_bDirty = true; }
    void CommitMode();
    // A mode change takes the next swept distance at once; bUpdateHidden hides the target in first person.
    void SetMode(u32 uMode, bool bUpdateHidden);
    void SetTarget(Tevra_Guid uGuid) { m_uTarget = uGuid; }
    void SetCameraIndex(s32 iIndex) { m_iCameraIndex = iIndex; }
    void SetAttachOffset(const Tevra_Vector_3& xOffset) { m_xAttachOffset = xOffset; }
    void SetFollowPivotOffset(const Tevra_Vector_3& xOffset) { m_xFollowPivotOffset = xOffset; }
    void SetFollowCameraOffset(const Tevra_Vector_3& xOffset) { m_xFollowCameraOffset = xOffset; }
    void SetOrbitAngles(const Tevra_Euler_3& xAngles) { m_xOrbitAngles = xAngles; }
    void SetOrbitPivotOffset(const Tevra_Vector_3& xOffset) { m_xOrbitPivotOffset = xOffset; }
    void SetOrbitDistance(f32 fDistance) { m_fOrbitDistance = fDistance; }
    void SetFlyForwardStep(f32 fStep) { m_fFlyForwardStep = fStep; }
    void SetFlyAngles(const Tevra_Euler_3& xAngles) { m_xFlyAngles = xAngles; }
    void SetFlyStep(const Tevra_Vector_3& xStep) { m_xFlyStep = xStep; }
    void SetBehindOffset(const Tevra_Vector_3& xOffset) { m_xBehindOffset = xOffset; }
    void SetBehindAngleOffset(const Tevra_Euler_3& xAngles) { m_xBehindAngleOffset = xAngles; }
    void SetMinimumDistance(f32 fDistance) { m_fMinimumDistance = fDistance; }
    void SetOrientation(const Tevra_Quat& xOrientation, bool bSnap);
    // Creates or frees the dynamics block when the value changes.
    void SetCollisionEnabled(bool bEnabled);

    u32 GetMode() const { return m_uMode; }
    Tevra_Guid GetTarget() const { return m_uTarget; }
    Tevra_Guid GetHiddenEntity() const { return m_uHiddenEntity; }
    s32 GetCameraIndex() const { return m_iCameraIndex; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    const Tevra_Matrix& GetOrientationMatrix() const { return m_xOrientation; }
    const Tevra_Quat& GetDesiredOrientation() const { return m_xDesiredOrientation; }
    f32 GetSmoothedDistance() const { return m_fSmoothedDistance; }
    const Tevra_Vector_3& GetBehindOffset() const { return m_xBehindOffset; }
    const Tevra_Euler_3& GetOrbitAngles() const { return m_xOrbitAngles; }
    const Tevra_Euler_3& GetFlyAngles() const { return m_xFlyAngles; }
    Tevra_Dynamic_Object* GetDynamicsBlock() const { return m_pxDynamicsBlock; }
    bool IsCollisionEnabled() const { return m_bCollisionEnabled; }

protected:
    virtual void CreateDynamicsBlock();
    void FreeDynamicsBlock();
    // Smooths the reached distance along the direction from the pivot; the length is not used.
    void SmoothDistance(const Tevra_Vector_3& xPivot, const Tevra_Vector_3& xDirection, f32 fLength, f32 fDistance,
                        Tevra_Vector_3& rxOut);
    bool IsDirty();

    virtual void EnterMode(u32 uMode);
    virtual void UpdateMode(u32 uMode);
    virtual void UpdateFirstPerson() = 0;
    virtual void UpdateThirdPerson() = 0;
    void EnterOrbit();
    void EnterFly();
    void UpdateFly();
    void UpdateAttached();
    void UpdateFollow();
    void UpdateOrbit();
    void UpdateBehind();
    // Sweeps from the pivot (or the last valid one) towards the wanted point; out is where the camera may stand.
    void Collide(const Tevra_Vector_3& xPivot, const Tevra_Vector_3& xWanted, Tevra_Vector_3& rxOut);
    void Apply();

    bool m_bFirstUpdate;
    bool m_bSnap;
    u32 m_uMode;
    Tevra_Guid m_uTarget;
    Tevra_Guid m_uHiddenEntity;
    s32 m_iCameraIndex;
    f32 m_fThirdPersonBlend;
    Tevra_Dynamic_Object* m_pxDynamicsBlock;
    u32 m_uSweepSteps;
    Tevra_Vector_3 m_xAttachOffset;
    Tevra_Vector_3 m_xFollowPivotOffset;
    Tevra_Vector_3 m_xFollowCameraOffset;
    f32 m_fSmoothedDistance;
    f32 m_fMinimumDistance;
    Tevra_Euler_3 m_xOrbitAngles;
    Tevra_Vector_3 m_xOrbitPivotOffset;
    f32 m_fOrbitDistance;
    f32 m_fFlyForwardStep;
    Tevra_Euler_3 m_xFlyAngles;
    Tevra_Vector_3 m_xFlyStep;
    Tevra_Vector_3 m_xBehindOffset;
    Tevra_Euler_3 m_xBehindAngleOffset;
    Tevra_Quat m_xDesiredOrientation;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    Tevra_Vector_3 m_xLastValidPivot;
    bool m_bCollisionEnabled;
    bool m_bDirty;
    u32 m_uPreviousMode;
    Tevra_Guid m_uPreviousTarget;
    Tevra_Quat m_xSmoothedOrientation;
    s32 m_iBlockToIgnore; // a dynamics block the sweep passes through (the viewed body), -1 none
};
