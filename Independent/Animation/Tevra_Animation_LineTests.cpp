#include "Independent/Animation/Tevra_Animation.h"

// ---------------------------------------------------------------------------------------------------------------
// The ground below an instance and rays against it.
//
// The ground probe is a line test of the level and its entities. The collision system answers it through the
// test installed here; until one is installed, a probe meets nothing and reports the full probe length.
// ---------------------------------------------------------------------------------------------------------------

namespace
{
Tevra_Animation::GroundTest s_pfnGroundTest = nullptr;
} // namespace

void Tevra_Animation::SetGroundTest(GroundTest pfnTest)
{
    s_pfnGroundTest = pfnTest;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::RefreshGround
//   A child stands on its parent's ground: the probe is made for the root of the parent chain and kept there
//   until the root moves by 0.01 or more (SetPosition clears the flag). The line starts a little above the root
//   so that ground level with its feet is still met.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Animation& Tevra_Animation::RefreshGround(f32 fProbeLength)
{
    Tevra_Animation* pxRoot = this;
    while (pxRoot->m_pxParentAnimation)
        pxRoot = pxRoot->m_pxParentAnimation;
    if (pxRoot->m_uObjectFlags & OBJECT_FLAG_GROUND_VALID)
        return *pxRoot;

    const f32 fLength = fProbeLength == 0.0f ? DEFAULT_GROUND_PROBE_LENGTH : fProbeLength;
    const Tevra_Vector_3 xStart(pxRoot->m_xPosition.x, pxRoot->m_xPosition.y - GROUND_PROBE_START_HEIGHT,
                                pxRoot->m_xPosition.z);
    const Tevra_Vector_3 xDown(0.0f, 1.0f, 0.0f); // y points down
    f32 fDistance = fLength;
    s16 iMaterial = NO_GROUND_MATERIAL;
    if (!s_pfnGroundTest || !s_pfnGroundTest(xStart, xDown, fLength, fDistance, iMaterial))
    {
        fDistance = fLength;
        iMaterial = NO_GROUND_MATERIAL;
    }
    pxRoot->m_fGroundOffset = fDistance - GROUND_PROBE_START_HEIGHT;
    pxRoot->m_iGroundMaterial = iMaterial;
    pxRoot->m_uObjectFlags |= OBJECT_FLAG_GROUND_VALID;
    return *pxRoot;
}

f32 Tevra_Animation::UpdateGroundOffset(f32& rfOffset, f32 fProbeLength)
{
    const Tevra_Animation& rxRoot = RefreshGround(fProbeLength);
    rfOffset = rxRoot.m_fGroundOffset;
    return rxRoot.m_xPosition.y + rxRoot.m_fGroundOffset;
}

s16 Tevra_Animation::GetGroundMaterial(f32 fProbeLength)
{
    return RefreshGround(fProbeLength).m_iGroundMaterial;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::IntersectRay
//   The skinned object's answer to a line test through its shape instance. The bone-by-bone test needs the line
//   test's geometry (sphere, box and collision-shape tests), which the collision system brings; until it is
//   here, a skinned object is met by no ray and the result is left as it was.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Animation::IntersectRay(const Tevra_Vector_3&, const Tevra_Matrix&, const Tevra_LOS_Query&,
                                   Tevra_LOS_Result&)
{
    return false;
}
