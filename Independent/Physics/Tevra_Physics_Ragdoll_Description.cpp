// Tevra_Physics_Ragdoll_Description: the bone map is built once; every look-up during a step is one array read.

#include "Independent/Physics/Tevra_Physics_Ragdoll_Description.h"

#include "Independent/Debugging/Tevra_Assert.h"

// Turns the node and copy lists into one table indexed by bone, filled here and only read by the
// two look-ups. An entry's flag says whether its value is a node index or a source bone. Both
// loops write the same value, so a bone belongs in one list only. The lists are kept by pointer
// and must outlive the description.
Tevra_Physics_Ragdoll_Description::Tevra_Physics_Ragdoll_Description(
    u32 uNumBones, u32 uNumNodes, const Tevra_Physics_Ragdoll_Node* pxNodes, u32 uNumLinks,
    const Tevra_Physics_Ragdoll_Link* pxLinks, u32 uNumJoints, const Tevra_Physics_Ragdoll_Joint* pxJoints,
    u8 uFrameStartA, u8 uFrameEndA, u8 uFrameStartB, u8 uFrameEndB, u32 uNumCopies,
    const Tevra_Physics_Ragdoll_Copy* pxCopies)
    : m_uNumBones(uNumBones), m_uNumNodes(uNumNodes), m_pxNodes(pxNodes), m_uNumLinks(uNumLinks),
      m_pxLinks(pxLinks), m_uNumJoints(uNumJoints), m_pxJoints(pxJoints),
      m_auFrameBones{uFrameStartA, uFrameEndA, uFrameStartB, uFrameEndB}, m_uNumCopies(uNumCopies),
      m_pxCopies(pxCopies)
{
    // Clamped before the loops because this count bounds every later table access, the look-ups'
    // included.
    if (!TEVRA_VERIFY(m_uNumBones <= MAX_BONES, "Ragdoll description has more bones than a skin can have"))
        m_uNumBones = MAX_BONES;
    for (u32 u = 0; u < m_uNumNodes; ++u)
    {
        const u8 uBone = m_pxNodes[u].m_uBone;
        if (!TEVRA_VERIFY(uBone < m_uNumBones, "Node bone out of range"))
            continue;
        m_axBoneMap[uBone].m_uFlags |= MAP_HAS_NODE;
        // The index must fit in a byte; if two nodes name one bone, the later wins. Node 2 on bone
        // 7 makes GetNodeOfBone(7) return 2.
        m_axBoneMap[uBone].m_uValue = static_cast<u8>(u);
    }
    for (u32 u = 0; u < m_uNumCopies; ++u)
    {
        const u8 uBone = m_pxCopies[u].m_uBone;
        if (!TEVRA_VERIFY(uBone < m_uNumBones, "Copy bone out of range"))
            continue;
        m_axBoneMap[uBone].m_uFlags |= MAP_COPIES;
        m_axBoneMap[uBone].m_uValue = m_pxCopies[u].m_uSourceBone;
    }
}

s32 Tevra_Physics_Ragdoll_Description::GetNodeOfBone(s32 iBone) const
{
    // The sign is tested first, so the cast sees no negative index.
    if (iBone < 0 || static_cast<u32>(iBone) >= m_uNumBones || !(m_axBoneMap[iBone].m_uFlags & MAP_HAS_NODE))
        return -1;
    return m_axBoneMap[iBone].m_uValue;
}

s32 Tevra_Physics_Ragdoll_Description::GetCopySourceOfBone(s32 iBone) const
{
    // A bone that has only a node yields -1 here.
    if (iBone < 0 || static_cast<u32>(iBone) >= m_uNumBones || !(m_axBoneMap[iBone].m_uFlags & MAP_COPIES))
        return -1;
    return m_axBoneMap[iBone].m_uValue;
}
