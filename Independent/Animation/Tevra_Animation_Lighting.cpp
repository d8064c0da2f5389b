// Tevra_Animation: the instance's lighting. One solution per instance, sampled at the middle of the posed skin
// rather than at the feet, so that a character standing at the edge of a shadow is lit as its body is.

#include "Independent/Animation/Tevra_Animation.h"

#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Light/Tevra_Lighting_Solution.h"

Tevra_Lighting_Solution* Tevra_Animation::GetLightingSolution()
{
    if (m_pxLightingSolution)
        m_pxLightingSolution->InvalidateLighting();
    return m_pxLightingSolution;
}

bool Tevra_Animation::GetLightingSamplePoint(Tevra_Vector_3& rxPoint) const
{
    const Tevra_AnimTweenStorage& rxStorage = m_xTweenStorage;
    if (!Skin || !rxStorage.m_bPoseValid || !rxStorage.m_pxOutputPose || rxStorage.m_iNumberOfBones <= 0 ||
        Skin->NumberOfBones <= 0)
        return false;
    Tevra_Vector_3 xPoint = Skin->m_xBoundingBox.GetCentre();
    Tevra_Quat xRotation;
    CarryUpChain(0, xPoint, xRotation);
    if (!rxStorage.m_bPositionDataInWorldspace)
        xPoint = m_xOrientation.Rotate(xPoint) + m_xPosition;
    rxPoint = xPoint;
    return true;
}

bool Tevra_Animation::SampleLighting()
{
    Tevra_Vector_3 xPoint;
    if (!GetLightingSamplePoint(xPoint))
        return false;
    if (!m_pxLightingSolution)
    {
        m_pxLightingSolution = TEVRA_NEW Tevra_Lighting_Solution;
        m_pxLightingSolution->Initialise(true, false);
    }
    else if (m_uObjectFlags & OBJECT_FLAG_KEEP_LIGHTING)
    {
        // Held where it was: what it sampled last, or a fresh sample there once it was marked for resampling.
        if (m_pxLightingSolution->GetFlags() & Tevra_Lighting_Solution::FLAG_STATIC_VALID)
            m_pxLightingSolution->GetCachedLighting();
        else
            m_pxLightingSolution->Update(true, true);
        return true;
    }
    m_pxLightingSolution->SetPosition(xPoint);
    m_pxLightingSolution->Update(true, true);
    return true;
}
