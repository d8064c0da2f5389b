/*
 * Keeps a body's world box in step with its shape, position and orientation, and derives the
 * sweep's step length from the shape. A move only shifts the box, while a new shape, a setter for
 * the rotated-box flag, or a new orientation under that flag rebuilds it through
 * RecomputeWorldBox. The base setters, which the mover inherits, and the dynamic block's force
 * both box flags off, while static and external-control blocks store what is asked. Each derived
 * Reset runs the base Reset first and puts its own state on top.
 */
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"

#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamic_Object
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Dynamic_Object::SetUseRotatedBB(bool /*bUse*/)
{
    SetFlag(FLAG_ROTATED_BB, false);
    RecomputeWorldBox();
}

void Tevra_Dynamic_Object::SetOwnPolygons(bool /*bOwn*/)
{
    SetFlag(FLAG_OWN_POLYGONS, false);
}

void Tevra_Dynamic_Object::Reset()
{
    m_xPosition.Zero();
    m_xOrientation.SetIdentity();
    m_xWorldBox.Reset();
    m_fStepLength = DEFAULT_STEP_LENGTH;
    m_pxCollisionObject = Tevra_Dynamics_System::GetDefaultCollisionObject();
    // Keeps gravity and bit 15, drops the rest, then forces gravity on: 0x8002 becomes 0xA000.
    // With the rotated-box flag gone, the rebuild below gives an axis-aligned box.
    m_usFlags = static_cast<u16>((m_usFlags & (FLAG_GRAVITY | FLAG_RESERVED_15)) | FLAG_GRAVITY);
    m_usIgnoreMask = Tevra_Dynamics_System::DEFAULT_IGNORE_MASK;
    RecomputeWorldBox();
}

void Tevra_Dynamic_Object::SetID(s32 iHandle, s32 iType)
{
    // Handle 5 of type 3 becomes 0x03000005; the mask keeps higher handle bits out of the type
    // byte.
    m_iID = iHandle == NO_ID ? NO_ID : ((iHandle & HANDLE_MASK) | (iType << HANDLE_BITS));
}

void Tevra_Dynamic_Object::SetPosition(const Tevra_Vector_3& xPosition)
{
    // The shift needs the old position, so it must come before the assignment. A box that
    // SetWorldBox placed apart from the position keeps that offset.
    m_xWorldBox.Translate(xPosition - m_xPosition);
    m_xPosition = xPosition;
}

void Tevra_Dynamic_Object::SetOrientation(const Tevra_Matrix& xOrientation)
{
    m_xOrientation = xOrientation;
    if (IsUsingRotatedBB())
        RecomputeWorldBox();
}

void Tevra_Dynamic_Object::SetOrientationFromDirection(const Tevra_Vector_3& xForward)
{
    Tevra_Matrix xOrientation;
    xOrientation.FromDirection(xForward);
    SetOrientation(xOrientation);
}

void Tevra_Dynamic_Object::SetOrientationFromEuler(f32 fX, f32 fY, f32 fZ)
{
    Tevra_Matrix xOrientation;
    Tevra_Euler_3(fX, fY, fZ).ToMatrix(xOrientation);
    SetOrientation(xOrientation);
}

void Tevra_Dynamic_Object::SetCollisionObject(Tevra_Collision_Object* pxObject)
{
    if (!TEVRA_VERIFY(pxObject, "Null collision object!"))
        return;
    m_pxCollisionObject = pxObject;
    RecomputeWorldBox();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamic_Object::RecomputeWorldBox
//   A sub-step of a sweep may cover at most nine tenths of the body's smallest size (capped at 0.6), so that no
//   thin obstacle can fall between two tests.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Dynamic_Object::RecomputeWorldBox()
{
    if (!TEVRA_VERIFY(m_pxCollisionObject, "No collision object defined!"))
        return;
    const Tevra_BoundingBox& xLocal = m_pxCollisionObject->GetBox();
    if (IsUsingRotatedBB())
    {
        Tevra_BoundingBox xBox;
        // The bits of k pick the corner: k = 5 takes MaxX, MinY, MaxZ. All eight are needed, since
        // the turned minimum and maximum corners alone would not bound the turned box.
        for (u32 k = 0; k < 8; ++k)
        {
            const Tevra_Vector_3 xCorner((k & 4) ? xLocal.MaxX : xLocal.MinX, (k & 2) ? xLocal.MaxY : xLocal.MinY,
                                         (k & 1) ? xLocal.MaxZ : xLocal.MinZ);
            xBox.AddPoint(m_xOrientation.Transform(xCorner));
        }
        m_xWorldBox = xBox;
    }
    else
    {
        m_xWorldBox = xLocal;
    }
    m_xWorldBox.Translate(m_xPosition);

    f32 fSize = MAX_STEP_BOX_SIZE;
    for (u32 u = 0; u < 3; ++u)
    {
        // The extents are those of the unturned shape. A box of 2 by 0.4 by 1 gives 0.4 and a step
        // of 0.36; one 0.01 thick gives 0.009, which is raised to MIN_STEP_LENGTH so that a flat
        // shape cannot bring the step to zero.
        const f32 fExtent = xLocal.GetMax(u) - xLocal.GetMin(u);
        fSize = fExtent < fSize ? fExtent : fSize;
    }
    m_fStepLength = fSize * 0.9f;
    if (m_fStepLength < MIN_STEP_LENGTH)
        m_fStepLength = MIN_STEP_LENGTH;
}

void Tevra_Dynamic_Object::SetOnGround(bool bOnGround)
{
    // The previous-frame bit is written too, so the two ground bits agree afterwards and show no
    // landing or take-off.
    SetFlag(FLAG_ON_GROUND | FLAG_WAS_ON_GROUND | FLAG_FLAT_GROUND, bOnGround);
}

void Tevra_Dynamic_Object::SetIgnoreBit1(bool bSet)
{
    m_usIgnoreMask = bSet ? static_cast<u16>(m_usIgnoreMask | 2u) : static_cast<u16>(m_usIgnoreMask & ~2u);
}

// ---------------------------------------------------------------------------------------------------------------
// The block types
// ---------------------------------------------------------------------------------------------------------------
void Tevra_DynamicBlock_Dynamic::SetUseRotatedBB(bool /*bUse*/)
{
    SetFlag(FLAG_ROTATED_BB, false);
    RecomputeWorldBox();
}

void Tevra_DynamicBlock_Dynamic::SetOwnPolygons(bool /*bOwn*/)
{
    SetFlag(FLAG_OWN_POLYGONS, false);
}

void Tevra_DynamicBlock_Dynamic::ClearMotion()
{
    m_xDriveVelocity.Zero();
    m_xVelocity.Zero();
    m_xLastContactNormal.Zero();
    m_xDisplacement.Zero();
    m_fRemainingLength = 0.0f;
}

void Tevra_DynamicBlock_Dynamic::Reset()
{
    Tevra_Dynamic_Object::Reset();
    ClearMotion();
    // ClearMotion leaves the bounce factor and the linked body alone, so a full reset restores
    // them here.
    m_fBounce = 0.0f;
    m_iLinkedID = NO_ID;
}

void Tevra_DynamicBlock_Static::SetUseRotatedBB(bool bUse)
{
    SetFlag(FLAG_ROTATED_BB, bUse);
    RecomputeWorldBox();
}

void Tevra_DynamicBlock_Static::SetOwnPolygons(bool bOwn)
{
    SetFlag(FLAG_OWN_POLYGONS, bOwn);
}

void Tevra_DynamicBlock_Static::Reset()
{
    Tevra_Dynamic_Object::Reset();
    // The base Reset has just built an unturned box with this flag off, so the box must be rebuilt
    // after the flag is set.
    SetFlag(FLAG_ROTATED_BB, true);
    SetFlag(FLAG_OWN_POLYGONS, false);
    RecomputeWorldBox();
}

void Tevra_DynamicBlock_Mover::Reset()
{
    Tevra_Dynamic_Object::Reset();
    m_xFrameDisplacement.Zero();
}

void Tevra_DynamicBlock_ExternalControl::SetUseRotatedBB(bool bUse)
{
    SetFlag(FLAG_ROTATED_BB, bUse);
    RecomputeWorldBox();
}

void Tevra_DynamicBlock_ExternalControl::SetOwnPolygons(bool bOwn)
{
    SetFlag(FLAG_OWN_POLYGONS, bOwn);
}

void Tevra_DynamicBlock_ExternalControl::Reset()
{
    Tevra_Dynamic_Object::Reset();
    SetFlag(FLAG_ROTATED_BB, true);
    SetFlag(FLAG_OWN_POLYGONS, false);
    RecomputeWorldBox();
}
