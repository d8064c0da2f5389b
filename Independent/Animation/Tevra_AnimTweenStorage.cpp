/*
 * Manages three pose arrays that share one bone count and are allocated and freed together. Resize
 * has to give them a size before Snapshot or CopyFrom has anything to copy. The valid flags travel
 * with the poses and are cleared by Free.
 */
#include "Independent/Animation/Tevra_AnimTweenStorage.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>

bool Tevra_AnimTweenStorage::Resize(s32 iNumberOfBones)
{
    // For an unchanged count the stored poses and flags survive.
    if (iNumberOfBones == m_iNumberOfBones && (m_pxOutputPose || iNumberOfBones == 0))
        return true;
    // The old arrays go first, so their poses are lost even if the new allocation fails.
    Free();
    if (iNumberOfBones <= 0)
        return iNumberOfBones == 0;
    const u32 uBones = static_cast<u32>(iNumberOfBones);
    m_pxTweenFromPose = TEVRA_NEW_ARRAY(Tevra_Hierarchy_BonePose, uBones);
    m_pxPrimaryPose = TEVRA_NEW_ARRAY(Tevra_Hierarchy_BonePose, uBones);
    m_pxOutputPose = TEVRA_NEW_ARRAY(Tevra_Hierarchy_BonePose, uBones);
    // One failed array releases the other two, so the count never describes a partial set.
    if (!m_pxTweenFromPose || !m_pxPrimaryPose || !m_pxOutputPose)
    {
        Free();
        return false;
    }
    m_iNumberOfBones = iNumberOfBones;
    return true;
}

void Tevra_AnimTweenStorage::Free()
{
    TEVRA_DELETE_ARRAY(m_pxTweenFromPose);
    TEVRA_DELETE_ARRAY(m_pxPrimaryPose);
    TEVRA_DELETE_ARRAY(m_pxOutputPose);
    m_iNumberOfBones = 0;
    m_bTweenFromValid = false;
    m_bPoseValid = false;
}

void Tevra_AnimTweenStorage::Snapshot()
{
    if (m_iNumberOfBones > 0)
        std::copy(m_pxPrimaryPose, m_pxPrimaryPose + m_iNumberOfBones, m_pxTweenFromPose);
    // A pose that was never built is copied too, but stays marked as unusable.
    m_bTweenFromValid = m_bPoseValid;
}

bool Tevra_AnimTweenStorage::CopyFrom(const Tevra_AnimTweenStorage& rxOther)
{
    const Tevra_AnimTweenStorage* pxTween = &rxOther;
    // Refused before any flag changes; the copies below use this count for both sides.
    if (!TEVRA_VERIFY(m_iNumberOfBones == pxTween->m_iNumberOfBones,
                      "Pose storages of different bone counts - nothing copied."))
        return false;
    m_bTweenFromValid = rxOther.m_bTweenFromValid;
    m_bPoseValid = rxOther.m_bPoseValid;
    m_bPositionDataInWorldspace = rxOther.m_bPositionDataInWorldspace;
    if (m_iNumberOfBones > 0)
    {
        std::copy(rxOther.m_pxTweenFromPose, rxOther.m_pxTweenFromPose + m_iNumberOfBones, m_pxTweenFromPose);
        std::copy(rxOther.m_pxPrimaryPose, rxOther.m_pxPrimaryPose + m_iNumberOfBones, m_pxPrimaryPose);
        std::copy(rxOther.m_pxOutputPose, rxOther.m_pxOutputPose + m_iNumberOfBones, m_pxOutputPose);
    }
    return true;
}
