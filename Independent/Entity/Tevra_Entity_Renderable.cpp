/*
 * Keeps a client entity's place in the world and its membership of the render list. Server reports
 * go into the interpolator, and the getters pull a place out of it at most once per frame,
 * stamping the cached value with the frame number. A direct placement writes the cache and the
 * stamps itself. An entity without an interpolator lives on the cached values alone. Hiding is a
 * set of reason bits, and only the change between none and some touches the render list.
 */
#include "Independent/Entity/Tevra_Entity_Renderable.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"

namespace
{
// Signed to match the stamps, which start at -1, so that the first read counts as stale even in
// frame 0.
s32 CurrentFrame()
{
    return static_cast<s32>(Tevra_Timers::GetFrameCount());
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Renderable::Tevra_Entity_Renderable
//   Without an interpolator (its allocation failed) the entity works as a fixed object.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Entity_Renderable::Tevra_Entity_Renderable()
    : m_pxInterpolator(TEVRA_NEW Tevra_PosAndOriInterpolator())
{
    Tevra_Entity_System::AddRenderable(this);
}

Tevra_Entity_Renderable::~Tevra_Entity_Renderable()
{
    TEVRA_DELETE(m_pxInterpolator);
    // A hidden renderable has left the render list already, so the hidden state tells the entity
    // system whether there is an entry to take out.
    Tevra_Entity_System::RemoveRenderable(this, !IsHidden());
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Renderable::GetPosition
// ---------------------------------------------------------------------------------------------------------------
// A renderable that has had no report or placement yet (its create record was refused, or none has come) stands
// where it was made: the interpolator is asked only once it holds a sample.
const Tevra_Vector_3& Tevra_Entity_Renderable::GetPosition()
{
    if (m_pxInterpolator && m_pxInterpolator->HasSamples() && m_iPositionFrame != CurrentFrame())
    {
        // Position and orientation have separate stamps, since reading one does not refresh the
        // other. If the position is read in frame 120, a report arriving later in that frame shows
        // in GetPosition only from frame 121.
        m_iPositionFrame = CurrentFrame();
        m_pxInterpolator->GetPositionAndVelocity(m_xPosition, m_xVelocity);
    }
    return m_xPosition;
}

const Tevra_Matrix& Tevra_Entity_Renderable::GetOrientation()
{
    if (m_pxInterpolator && m_pxInterpolator->HasSamples() && m_iOrientationFrame != CurrentFrame())
    {
        m_iOrientationFrame = CurrentFrame();
        m_xOrientation = m_pxInterpolator->GetOrientationMatrix();
    }
    return m_xOrientation;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Renderable::SetPosAndOri
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_Renderable::SetPosAndOri(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    if (m_pxInterpolator)
        m_pxInterpolator->Reset(xPosition, xOrientation);
    // Stamping both with this frame makes the getters answer with exactly the place given here;
    // the interpolator is asked again from the next frame on.
    m_iPositionFrame = CurrentFrame();
    m_iOrientationFrame = CurrentFrame();
    m_xPosition = xPosition;
    m_xOrientation = xOrientation;
    m_xVelocity.Zero();
}

Tevra_Vector_3 Tevra_Entity_Renderable::GetVelocity()
{
    if (!m_pxInterpolator)
        return Tevra_Vector_3();
    // Called for its side effect: the base version refreshes m_xVelocity together with the
    // position. An override that does not reach the base leaves the velocity as it was.
    GetPosition();
    return m_xVelocity;
}

Tevra_Vector_3 Tevra_Entity_Renderable::GetAngularVelocity() const
{
    return m_pxInterpolator ? m_pxInterpolator->GetAngularVelocity() : Tevra_Vector_3();
}

const Tevra_Vector_3& Tevra_Entity_Renderable::GetLastReportedPosition()
{
    return m_pxInterpolator ? m_pxInterpolator->GetLastPosition() : m_xPosition;
}

const Tevra_Quat& Tevra_Entity_Renderable::GetLastReportedOrientationQuat() const
{
    if (!TEVRA_VERIFY(m_pxInterpolator, "can't return last reported orient quat for non-moving objects. Use "
                                        "GetLastReportedOrientationMatrix()"))
        return Tevra_Maths::QUAT_IDENTITY;
    return m_pxInterpolator->GetLastOrientation();
}

Tevra_Matrix Tevra_Entity_Renderable::GetLastReportedOrientationMatrix()
{
    // Works for fixed objects too, unlike the quaternion form above, because the stored matrix is
    // all they have.
    if (!m_pxInterpolator)
        return m_xOrientation;
    Tevra_Matrix xMatrix;
    m_pxInterpolator->GetLastOrientation().ToMatrix(xMatrix);
    return xMatrix;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Renderable::AddPositionSample
//   The interpolator restarts on a still sample and counts a single sample as moving, so samples alone never end
//   the moving state: a kind that needs the stopped state clears it itself.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_Renderable::AddPositionSample(const Tevra_Vector_3& xPosition, const Tevra_Quat& xOrientation,
                                                f32 fServerTime)
{
    if (!m_pxInterpolator)
    {
        // A fixed object takes the reported place at once and ignores the server time. Its moving
        // flag is cleared because construction sets it.
        m_xPosition = xPosition;
        xOrientation.ToMatrix(m_xOrientation);
        StoreCurrentlyMoving(false);
        return;
    }
    m_pxInterpolator->AddSample(xPosition, xOrientation, fServerTime);
    const bool bMoving = (m_uMoveFlags & MOVE_FLAG_ALWAYS_MOVING) != 0 || m_pxInterpolator->IsMoving();
    // The hook, not this method, stores the new state. Until a kind calls StoreCurrentlyMoving,
    // the comparison finds the same difference and the hook is called again with each sample.
    if (bMoving != IsEntityCurrentlyMoving())
        SetEntityCurrentlyMoving(bMoving);
}

void Tevra_Entity_Renderable::SetPositionAndVelocity(const Tevra_Vector_3& xPosition, const Tevra_Quat& xOrientation,
                                                     const Tevra_Vector_3& xVelocity, f32 fTime)
{
    if (!TEVRA_VERIFY(m_pxInterpolator, "no interpolator - object can't move"))
        return;
    m_pxInterpolator->SetPositionAndVelocity(xPosition, xOrientation, xVelocity, fTime);
}

void Tevra_Entity_Renderable::SetTimeLagType(s32 iType)
{
    if (TEVRA_VERIFY(m_pxInterpolator, "m_pxPosAndOriInterpolator"))
        m_pxInterpolator->SetTimeLagType(iType);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Renderable::SetHiddenReason
//   The render list holds the renderable exactly while no reason hides it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_Renderable::SetHiddenReason(u8 uReason, bool bHidden)
{
    const u8 uOld = m_uHiddenReasons;
    const u8 uNew = static_cast<u8>(bHidden ? (uOld | uReason) : (uOld & ~uReason));
    if (uNew == uOld)
        return;
    m_uHiddenReasons = uNew;
    // Equal masks have returned above, so an old mask of 0 means the first reason has just been
    // set. For example, 001 to 101 and then 101 to 100 leave the list alone, and 100 to 000 puts
    // the entity back.
    if (uOld == 0)
        Tevra_Entity_System::RemoveFromRenderList(this);
    else if (uNew == 0)
        Tevra_Entity_System::AddToRenderList(this);
}

void Tevra_Entity_Renderable::SetMoveFlag(u8 uFlag, bool bSet)
{
    m_uMoveFlags = static_cast<u8>(bSet ? (m_uMoveFlags | uFlag) : (m_uMoveFlags & ~uFlag));
}

Tevra_Entity_Renderable* Tevra_Entity_Renderable::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return Tevra_Entity_System::FindRenderable(uGuid, bSkipDestroyPending);
}
