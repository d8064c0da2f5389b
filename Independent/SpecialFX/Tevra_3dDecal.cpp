/*
 * Shows one bullet hole as three shape instances and moves them on each frame. Set places the
 * layers and keeps the unscaled position and orientation, and Update works from those stored
 * values, so neither the growth nor the pull towards the viewer builds up from frame to frame. The
 * template is held by pointer, so it must outlive its use here, until Clear or the next Set.
 * Without a template Update does nothing.
 */
#include "Independent/SpecialFX/Tevra_3dDecal.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
constexpr f32 NEAR_DISTANCE = 10.0f;
constexpr f32 FAR_DISTANCE = 100.0f;
constexpr f32 NEAR_OFFSET = 0.005f;
constexpr f32 FAR_OFFSET = 0.15f;
constexpr f32 OFFSET_PER_METRE = 0.0016666667f;

// Scaling every element shrinks all three axes alike, so the directions stay as they were.
Tevra_Matrix Scaled(const Tevra_Matrix& xMatrix, f32 fScale)
{
    Tevra_Matrix xResult = xMatrix;
    for (f32& rfElement : xResult.m)
        rfElement *= fScale;
    return xResult;
}
} // namespace

Tevra_3dDecal::Tevra_3dDecal()
{
    m_xHole.m_uFlags |= Tevra_ShapeInstance::FLAG_NO_SHADOW;
    m_xCap.m_uFlags |= Tevra_ShapeInstance::FLAG_NO_SHADOW;
    m_xBlend.m_uFlags |= Tevra_ShapeInstance::FLAG_NO_SHADOW;
}

void Tevra_3dDecal::Place(Tevra_ShapeInstance& rxInstance, u32 uShapeID, const Tevra_Vector_3& xPosition,
                          const Tevra_Matrix& xOrientation, bool& rbFound)
{
    rxInstance.SetShape(uShapeID);
    // The flag is only ever lowered, so one flag started at true can gather the result of all
    // three layers. A missing shape does not stop the placing.
    if (!TEVRA_VERIFY(rxInstance.GetShape(), "shape for 3d decal not found"))
        rbFound = false;
    rxInstance.InvalidateLighting();
    rxInstance.SetTransform(xPosition, xOrientation);
}

bool Tevra_3dDecal::Set(const Tevra_3dDecalTemplate& rxTemplate, const Tevra_Vector_3& xPosition,
                        const Tevra_Matrix& xOrientation)
{
    bool bFound = true;
    Place(m_xHole, rxTemplate.m_uHoleShapeID, xPosition, xOrientation, bFound);
    Place(m_xCap, rxTemplate.m_uCapShapeID, xPosition, xOrientation, bFound);
    Place(m_xBlend, rxTemplate.m_auBlendShapeIDs[0], xPosition, xOrientation, bFound);
    m_pxTemplate = &rxTemplate;
    m_fTime = 0.0f;
    m_xPosition = xPosition;
    m_xOrientation = xOrientation;
    return bFound;
}

void Tevra_3dDecal::Clear()
{
    m_xHole.SetShape(0);
    m_xCap.SetShape(0);
    m_xBlend.SetShape(0);
    m_pxTemplate = nullptr;
}

f32 Tevra_3dDecal::GetDepthOffset(f32 fCameraDistance)
{
    if (fCameraDistance < NEAR_DISTANCE)
        return NEAR_OFFSET;
    // At a distance of 40 this gives 0.005 + 30 * 0.0016666667, about 0.055.
    if (fCameraDistance < FAR_DISTANCE)
        return NEAR_OFFSET + (fCameraDistance - NEAR_DISTANCE) * OFFSET_PER_METRE;
    return FAR_OFFSET;
}

void Tevra_3dDecal::Update(const Tevra_Vector_3* pxCameraPosition)
{
    if (!m_pxTemplate)
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    const f32 fDuration = m_pxTemplate->m_fDuration;

    // The test lets the frame that passes the duration through, and that frame sets the full-size
    // orientation. A duration of 0 goes straight to full size without dividing.
    if ((m_pxTemplate->m_uFlags & Tevra_3dDecalTemplate::FLAG_GROW) && m_fTime <= fDuration)
    {
        m_fTime += fFrameTime;
        const Tevra_Matrix xOrientation =
            m_fTime < fDuration ? Scaled(m_xOrientation, m_fTime / fDuration) : m_xOrientation;
        m_xHole.SetTransform(m_xHole.GetPosition(), xOrientation);
        m_xCap.SetTransform(m_xCap.GetPosition(), xOrientation);
    }

    if ((m_pxTemplate->m_uFlags & Tevra_3dDecalTemplate::FLAG_ANIMATE) && m_fTime < fDuration)
    {
        // Rounds to the nearest eighth of the duration. With a duration of 0.8, a time of 0.33
        // gives frame 3, and 0.78 rounds to 8, which the clamp brings back to 7, the last shape.
        s32 iFrame = static_cast<s32>(std::lround(m_fTime / (fDuration * 0.125f)));
        if (iFrame > 7)
            iFrame = 7;
        if (iFrame < 0)
            iFrame = 0;
        m_xBlend.SetShape(m_pxTemplate->m_auBlendShapeIDs[iFrame]);
        m_fTime += fFrameTime;
    }

    if (!pxCameraPosition)
        return;
    const Tevra_Vector_3 xToCamera = *pxCameraPosition - m_xPosition;
    const f32 fDistance = xToCamera.Magnitude();
    // A viewer exactly at the decal gives no direction to pull in, and the division below needs a
    // distance above zero.
    if (fDistance <= 0.0f)
        return;
    const Tevra_Vector_3 xOffset = xToCamera * (GetDepthOffset(fDistance) / fDistance);
    m_xHole.SetTransform(m_xPosition + xOffset, m_xHole.GetOrientation());
    m_xCap.SetTransform(m_xPosition + xOffset, m_xCap.GetOrientation());
    // Twice the offset keeps the blend nearer to the viewer than the hole and the cap.
    m_xBlend.SetTransform(m_xPosition + xOffset * 2.0f, m_xBlend.GetOrientation());
}
