/*
 * Runs one update per frame through a fixed path: select the camera record, enter the mode if it
 * is new or marked dirty, commit it, then run that mode's update. The orbit, behind and follow
 * updates build a pivot and a wanted point, pass both to the sweep, and judge by the distance left
 * whether to fall back to the subclass's first-person view. Targets are looked up afresh by guid
 * in each update, so a vanished entity just leaves the camera where it was. The sweep borrows
 * global state of the dynamics system and hands it back before returning.
 */
#include "Game/Independent/Camera/GLYNT_GenericGameCamera.h"

#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/World/Tevra_Module_System.h"

#include <algorithm>
#include <memory>

namespace
{
// Squared length, so sweeps shorter than 0.001 count as having no direction.
constexpr f32 MIN_SWEEP_SQUARED = 1e-6f;
constexpr f32 ORBIT_ENTRY_PITCH = 0.43633231f; // 25 degrees
std::unique_ptr<Tevra_Collision_Box> s_pxCameraBox;

using Tevra_Maths::AnglesOf;
using Tevra_Maths::MatrixOf;
} // namespace

void GLYNT_GenericGameCamera::InitialiseCameraBox()
{
    if (!s_pxCameraBox)
        s_pxCameraBox = std::make_unique<Tevra_Collision_Box>(-CAMERA_BOX_HALF_SIZE, CAMERA_BOX_HALF_SIZE,
                                                              -CAMERA_BOX_HALF_SIZE, CAMERA_BOX_HALF_SIZE,
                                                              -CAMERA_BOX_HALF_SIZE, CAMERA_BOX_HALF_SIZE);
}

// Dynamics blocks were handed the raw pointer to this box, so free the cameras' blocks before
// calling this.
void GLYNT_GenericGameCamera::ShutdownCameraBox()
{
    s_pxCameraBox.reset();
}

GLYNT_GenericGameCamera::GLYNT_GenericGameCamera(bool bCollisionEnabled)
    : m_bFirstUpdate(true), m_bSnap(true), m_uMode(MODE_UNSET), m_uTarget(TEVRA_GUID_UNREGISTERED),
      m_uHiddenEntity(0), m_iCameraIndex(-1), m_fThirdPersonBlend(0.0f), m_pxDynamicsBlock(nullptr),
      m_uSweepSteps(DEFAULT_SWEEP_STEPS), m_fSmoothedDistance(0.0f), m_fMinimumDistance(0.0f),
      m_fOrbitDistance(1.0f), m_fFlyForwardStep(0.0f), m_bCollisionEnabled(bCollisionEnabled), m_bDirty(true),
      m_uPreviousMode(MODE_UNSET), m_uPreviousTarget(TEVRA_GUID_UNREGISTERED), m_iBlockToIgnore(-1)
{
    // A virtual call made during construction runs this class's version, not a subclass's
    // override.
    if (m_bCollisionEnabled)
        CreateDynamicsBlock();
}

GLYNT_GenericGameCamera::~GLYNT_GenericGameCamera()
{
    FreeDynamicsBlock();
}

void GLYNT_GenericGameCamera::Reset()
{
    // The collision setting stays on while the block is gone. Activate makes a new block; until
    // then Collide returns the wanted point unswept.
    if (m_bCollisionEnabled)
        FreeDynamicsBlock();
    m_bDirty = true;
}

bool GLYNT_GenericGameCamera::Activate()
{
    if (m_bCollisionEnabled && !m_pxDynamicsBlock)
        CreateDynamicsBlock();
    m_bFirstUpdate = true;
    m_bSnap = true;
    m_bDirty = true;
    return true;
}

void GLYNT_GenericGameCamera::SetCollisionEnabled(bool bEnabled)
{
    // Because an unchanged value returns here, passing true again does not bring back a block that
    // Reset freed.
    if (bEnabled == m_bCollisionEnabled)
        return;
    m_bCollisionEnabled = bEnabled;
    if (bEnabled)
    {
        if (!m_pxDynamicsBlock)
            CreateDynamicsBlock();
    }
    else
        FreeDynamicsBlock();
}

void GLYNT_GenericGameCamera::CreateDynamicsBlock()
{
    // Allocating over an existing block would lose the only pointer to it.
    if (!TEVRA_VERIFY(!m_pxDynamicsBlock, "!m_pxDynamicsBlock"))
        return;
    // Without the dynamics system, or when allocation yields nothing, the camera still works but
    // is not stopped by walls.
    if (!Tevra_Dynamics_System::IsInitialised())
        return;
    Tevra_Dynamics_System::AllocateBlock(m_pxDynamicsBlock, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    if (!m_pxDynamicsBlock)
        return;
    InitialiseCameraBox();
    m_pxDynamicsBlock->SetCollisionObject(s_pxCameraBox.get());
    // The camera takes part in no collision but its own sweep, and never meets the bodies that move.
    m_pxDynamicsBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED | Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC |
                                   Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE,
                               true);
}

void GLYNT_GenericGameCamera::FreeDynamicsBlock()
{
    // A camera may outlive the dynamics system; then the block is not handed back and only the
    // pointer is dropped.
    if (m_pxDynamicsBlock && Tevra_Dynamics_System::IsInitialised())
        Tevra_Dynamics_System::FreeBlock(m_pxDynamicsBlock);
    m_pxDynamicsBlock = nullptr;
}

void GLYNT_GenericGameCamera::CommitMode()
{
    m_bDirty = false;
    m_uPreviousMode = m_uMode;
    m_uPreviousTarget = m_uTarget;
}

void GLYNT_GenericGameCamera::SetMode(u32 uMode, bool bUpdateHidden)
{
    TEVRA_ASSERT(uMode != MODE_UNSET, "MODE_UNSET != uMode");
    if (uMode != m_uMode)
    {
        // Only a change of mode requests the snap; a new target in the same mode is still
        // approached smoothly.
        m_uMode = uMode;
        m_bSnap = true;
    }
    // Reads the target as it is now, so call SetTarget before SetMode or the wrong entity is
    // hidden.
    if (bUpdateHidden)
        m_uHiddenEntity = uMode == MODE_FIRST_PERSON ? m_uTarget : 0;
}

void GLYNT_GenericGameCamera::SetOrientation(const Tevra_Quat& xOrientation, bool bSnap)
{
    m_xDesiredOrientation = xOrientation;
    if (bSnap || m_bFirstUpdate)
        m_xSmoothedOrientation = xOrientation;
}

bool GLYNT_GenericGameCamera::IsDirty()
{
    if (m_uPreviousMode != m_uMode)
        m_bDirty = true;
    return m_bDirty;
}

void GLYNT_GenericGameCamera::Update()
{
    // Apply writes to whichever camera is current, so the record must be selected before any mode
    // code runs. A negative index leaves the current selection alone.
    if (m_iCameraIndex >= 0)
        Tevra_Camera::SetCurrentCamera(static_cast<u32>(m_iCameraIndex));
    if (IsDirty())
        EnterMode(m_uMode);
    // Committed before the mode update, so a SetMode made during that update still differs from
    // the previous mode and is entered next frame.
    CommitMode();
    UpdateMode(m_uMode);
    m_bFirstUpdate = false;
}

void GLYNT_GenericGameCamera::EnterMode(u32 uMode)
{
    switch (uMode)
    {
    case MODE_ORBIT:
        EnterOrbit();
        break;
    case MODE_FLY:
        EnterFly();
        break;
    case MODE_FIRST_PERSON:
    case MODE_THIRD_PERSON:
    case MODE_BEHIND:
    case MODE_ATTACHED:
    case MODE_FOLLOW:
        // These modes need no entry step; they are listed so that only an unset or unknown mode
        // reaches the failure below.
        break;
    default:
        TEVRA_FAIL("false");
        break;
    }
}

void GLYNT_GenericGameCamera::UpdateMode(u32 uMode)
{
    switch (uMode)
    {
    case MODE_FLY:
        UpdateFly();
        break;
    case MODE_FIRST_PERSON:
        UpdateFirstPerson();
        break;
    case MODE_THIRD_PERSON:
        UpdateThirdPerson();
        break;
    case MODE_ORBIT:
        UpdateOrbit();
        break;
    case MODE_BEHIND:
        UpdateBehind();
        break;
    case MODE_ATTACHED:
        UpdateAttached();
        break;
    case MODE_FOLLOW:
        UpdateFollow();
        break;
    default:
        TEVRA_FAIL("false");
        break;
    }
}

void GLYNT_GenericGameCamera::EnterOrbit()
{
    Tevra_Entity_Renderable* pxTarget = Tevra_Entity_Renderable::FindEntity(m_uTarget, true);
    if (!pxTarget)
    {
        m_xOrbitAngles = Tevra_Euler_3();
        return;
    }
    m_xOrbitAngles = AnglesOf(pxTarget->GetOrientation());
    // Tilts the start by 25 degrees and keeps it within a fixed band. A level target gives 0 -
    // 0.436 = -0.436; one pitched at 0.5 gives 0.064, which is clamped to -0.3.
    m_xOrbitAngles.x = std::clamp(m_xOrbitAngles.x - ORBIT_ENTRY_PITCH, -1.3f, -0.3f);
    m_xOrbitAngles.z = 0.0f;
}

void GLYNT_GenericGameCamera::EnterFly()
{
    // Start where the orbit camera would stand, looking the way it would.
    EnterOrbit();
    // With no target UpdateOrbit would return early, and the angles would be read from an old
    // orientation.
    if (!Tevra_Entity_Renderable::FindEntity(m_uTarget, true))
    {
        m_xFlyAngles = Tevra_Euler_3();
        return;
    }
    // The mode is already MODE_FLY here, so Collide accepts the orbit pivot without testing it.
    UpdateOrbit();
    m_xFlyAngles = AnglesOf(m_xOrientation);
}

void GLYNT_GenericGameCamera::UpdateFly()
{
    m_xOrientation = MatrixOf(m_xFlyAngles);
    // The steps are distances per update along the camera's own axes, not speeds, so the caller
    // must scale by frame time. The z of m_xFlyStep is ignored in favour of the forward step, and
    // no sweep is made.
    m_xPosition += m_xOrientation.Transform(Tevra_Vector_3(m_xFlyStep.x, m_xFlyStep.y, m_fFlyForwardStep));
    Apply();
}

void GLYNT_GenericGameCamera::UpdateAttached()
{
    m_fThirdPersonBlend = 1.0f;
    Tevra_Entity_Renderable* pxTarget = Tevra_Entity_Renderable::FindEntity(m_uTarget, true);
    if (!pxTarget)
        return;
    m_xOrientation = pxTarget->GetOrientation();
    // The offset is added in world axes and does not turn with the target.
    m_xPosition = pxTarget->GetPosition() + m_xAttachOffset;
    Apply();
}

void GLYNT_GenericGameCamera::UpdateFollow()
{
    Tevra_Entity_Renderable* pxTarget = Tevra_Entity_Renderable::FindEntity(m_uTarget, true);
    if (!pxTarget)
        return;
    m_xDesiredOrientation.FromMatrix(pxTarget->GetOrientation());
    Tevra_Quat xSmoothed;
    // Moves halfway to the target's orientation per update, whatever the frame time: a 90 degree
    // turn leaves 45 degrees, then 22.5.
    xSmoothed.Slerp(m_xDesiredOrientation, m_xSmoothedOrientation, 0.5f);
    m_xSmoothedOrientation = xSmoothed;
    m_xSmoothedOrientation.ToMatrix(m_xOrientation);

    const Tevra_Vector_3& xTargetPosition = pxTarget->GetPosition();
    // The pivot's height stays vertical however the target leans.
    const Tevra_Vector_3 xPivot =
        xTargetPosition + m_xOrientation.Transform(Tevra_Vector_3(m_xFollowPivotOffset.x, 0.0f, m_xFollowPivotOffset.z)) +
        Tevra_Vector_3(0.0f, m_xFollowPivotOffset.y, 0.0f);
    const Tevra_Vector_3 xWanted = xTargetPosition + m_xOrientation.Transform(m_xFollowCameraOffset);
    Collide(xPivot, xWanted, m_xPosition);
    if (m_fMinimumDistance > (xPivot - m_xPosition).Magnitude())
        UpdateFirstPerson();
    else
        Apply();
}

void GLYNT_GenericGameCamera::UpdateOrbit()
{
    Tevra_Entity_Renderable* pxTarget = Tevra_Entity_Renderable::FindEntity(m_uTarget, true);
    if (!pxTarget)
        return;
    m_xOrientation = MatrixOf(m_xOrbitAngles);
    const Tevra_Vector_3 xPivot = pxTarget->GetPosition() + m_xOrbitPivotOffset;
    const Tevra_Vector_3 xWanted = xPivot + m_xOrientation.Transform(Tevra_Vector_3(0.0f, 0.0f, -m_fOrbitDistance));
    if ((xPivot - xWanted).MagnitudeSquared() >= MIN_SWEEP_SQUARED)
        Collide(xPivot, xWanted, m_xPosition);
    // The blend rises over one unit beyond the minimum distance. With a minimum of 0.5, a camera
    // 1.2 away gives 0.7, and at 0.5 or nearer it is 0, which switches to the first-person view.
    m_fThirdPersonBlend = std::clamp((xPivot - m_xPosition).Magnitude() - m_fMinimumDistance, 0.0f, 1.0f);
    if (m_fThirdPersonBlend == 0.0f)
    {
        m_uHiddenEntity = m_uTarget;
        UpdateFirstPerson();
    }
    else
        Apply();
}

void GLYNT_GenericGameCamera::UpdateBehind()
{
    Tevra_Entity_Renderable* pxTarget = Tevra_Entity_Renderable::FindEntity(m_uTarget, true);
    if (!pxTarget)
        return;
    Tevra_Euler_3 xAngles = AnglesOf(pxTarget->GetOrientation());
    xAngles.x += m_xBehindAngleOffset.x;
    xAngles.y += m_xBehindAngleOffset.y;
    xAngles.z += m_xBehindAngleOffset.z;
    m_xOrientation = MatrixOf(xAngles);
    const Tevra_Vector_3& xTargetPosition = pxTarget->GetPosition();
    // The pivot takes the sideways and vertical offset but no depth, so the sweep runs purely
    // along the camera's forward axis. An offset of (0, -1, -4) gives a pivot at local (0, -1, 0)
    // and a sweep of length 4.
    const Tevra_Vector_3 xPivot =
        xTargetPosition + m_xOrientation.Transform(Tevra_Vector_3(m_xBehindOffset.x, m_xBehindOffset.y, 0.0f));
    const Tevra_Vector_3 xWanted = xTargetPosition + m_xOrientation.Transform(m_xBehindOffset);
    if ((xPivot - xWanted).MagnitudeSquared() >= MIN_SWEEP_SQUARED)
        Collide(xPivot, xWanted, m_xPosition);
    m_fThirdPersonBlend = std::clamp((xPivot - m_xPosition).Magnitude() - m_fMinimumDistance, 0.0f, 1.0f);
    if (m_fThirdPersonBlend == 0.0f)
    {
        m_uHiddenEntity = m_uTarget;
        UpdateFirstPerson();
    }
    else
        Apply();
}

void GLYNT_GenericGameCamera::Collide(const Tevra_Vector_3& xPivot, const Tevra_Vector_3& xWanted,
                                      Tevra_Vector_3& rxOut)
{
    if (!m_pxDynamicsBlock || (xWanted - xPivot).MagnitudeSquared() < MIN_SWEEP_SQUARED)
    {
        rxOut = xWanted;
        return;
    }

    // A pivot inside a wall (or outside the level) would let the sweep start behind it: keep the last good one.
    const bool bCheckPivot = m_uMode == MODE_THIRD_PERSON || m_uMode == MODE_ORBIT || m_uMode == MODE_BEHIND ||
                             m_uMode == MODE_FOLLOW;
    // The other modes, such as first person, take their pivot as given.
    if (!bCheckPivot)
        m_xLastValidPivot = xPivot;
    else if (Tevra_Module_System::IsPointInModule(xPivot, -1) < 0)
        TEVRA_FAIL("Camera target not in visible module!");
    else
    {
        bool bTouches = false;
        if (Tevra_Collision_Object* pxProbe = GLYNT_BoundingBox_System::GetBoundingBox(PIVOT_PROBE_BOX))
        {
            // Works on a copy, so moving it to the pivot leaves the shared probe box in place. If
            // there is no probe box, the pivot counts as clear.
            Tevra_BoundingBox xBox = pxProbe->GetBox();
            xBox.Translate(xPivot);
            Tevra_Dynamics_System::GatherEnvironmentPolygonsInBox(xBox);
            bTouches = Tevra_Dynamics_System::BoxIntersectsCandidates(xBox);
        }
        if (!bTouches)
            m_xLastValidPivot = xPivot;
    }

    const Tevra_Vector_3 xStart = m_xLastValidPivot;
    // Measured from the kept pivot, which may differ from the one passed in, but still aimed at
    // the wanted point.
    const Tevra_Vector_3 xMotion = xWanted - xStart;
    const f32 fLength = xMotion.Magnitude();
    // The kept pivot can coincide with the wanted point even though the new one did not; this also
    // protects the division by fLength below.
    if (fLength <= 0.0f)
    {
        rxOut = xWanted;
        return;
    }
    Tevra_Dynamic_Object* pxBlock = m_pxDynamicsBlock;
    pxBlock->SetPosition(xStart);
    pxBlock->SetVelocity(Tevra_Vector_3());
    pxBlock->SetDisplacement(xMotion);
    pxBlock->SetRemainingLength(fLength);
    pxBlock->SetLinkedID(m_iBlockToIgnore);
    // The block is excluded from collision outside this sweep; the flag goes back on at the end.
    pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, false);
    Tevra_Dynamics_System::SetCurrentObject(pxBlock);

    // Joins the boxes at start and end so that one gather covers the whole path. The position must
    // be set first. For a motion of 4 along z, the joined box runs from -0.15 to 4.15 relative to
    // the start.
    Tevra_BoundingBox xSwept = pxBlock->GetWorldBox();
    Tevra_BoundingBox xEnd = xSwept;
    xEnd.Translate(xMotion);
    xSwept.AddBox(xEnd);
    Tevra_Dynamics_System::FillObjectLists(pxBlock, xSwept);
    // Drops the polygons the pivot test gathered, which belong to a different query box.
    Tevra_Dynamics_System::EmptyCandidates();
    Tevra_Dynamics_System::SetQueryBox(xSwept);
    Tevra_Dynamics_System::GatherEnvironmentPolygons();
    Tevra_Dynamics_System::GatherStaticListPolygons();
    Tevra_Dynamics_System::GatherExternalListPolygons();
    Tevra_Dynamics_System::GatherMoverPolygons();
    // Skipped with the flags set in CreateDynamicsBlock; an override that leaves this flag off
    // gets the moving bodies as well.
    if (!pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC))
        Tevra_Dynamics_System::GatherDynamicBodyPolygons(pxBlock);

    bool bStopped = false;
    // Ends when the motion is used up, a move reports a stop, or the block leaves the modules; the
    // step limit bounds the cost.
    for (u32 uStep = 0; uStep < m_uSweepSteps && pxBlock->GetRemainingLength() != 0.0f && !bStopped; ++uStep)
    {
        if (Tevra_Dynamics_System::MoveObject(pxBlock))
            bStopped = true;
        if (Tevra_Module_System::IsPointInModule(pxBlock->GetPosition(), -1) < 0)
            bStopped = true;
    }

    // Takes the straight distance from the start, however the block was deflected. SmoothDistance
    // lays it back on the line to the wanted point, so the camera never drifts sideways off that
    // line.
    const f32 fDistance = (pxBlock->GetPosition() - xStart).Magnitude();
    SmoothDistance(xStart, xMotion * (1.0f / fLength), fLength, fDistance, rxOut);

    // These lists and the current object are shared by the whole dynamics system, so they must not
    // be left holding the camera's query.
    Tevra_Dynamics_System::SetCurrentObject(nullptr);
    Tevra_Dynamics_System::EmptyObjectLists();
    Tevra_Dynamics_System::EmptyCandidates();
    pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
}

void GLYNT_GenericGameCamera::SmoothDistance(const Tevra_Vector_3& xPivot, const Tevra_Vector_3& xDirection,
                                             f32 /*fLength*/, f32 fDistance, Tevra_Vector_3& rxOut)
{
    f32 fA = 1.0f;
    // The snap is used up by the first sweep after it was requested, so a new mode does not glide
    // in from the old distance.
    if (m_bSnap)
        m_bSnap = false;
    else
        fA = std::clamp(Tevra_Timers::GetFrameTime() * 25.0f, 0.01f, 1.0f);
    // At 60 frames per second the factor is about 0.42, so going from 4 towards 2 gives about 3.17
    // after one frame. Frames of 0.04 seconds or longer take the new distance at once.
    m_fSmoothedDistance = (1.0f - fA) * m_fSmoothedDistance + fA * fDistance;
    rxOut = xPivot + xDirection * m_fSmoothedDistance;
}

void GLYNT_GenericGameCamera::Apply()
{
    Tevra_Camera::SetPosition(m_xPosition);
    Tevra_Camera::SetOrientation(m_xOrientation);
    Tevra_Camera::SetEntityToIgnore(m_uHiddenEntity);
}
