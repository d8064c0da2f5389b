#include "Independent/Animation/Tevra_PosableAnimation.h"

#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
const Tevra_Vector_3 MODEL_VERTICAL_AXIS(0.0f, 1.0f, 0.0f);
const Tevra_Vector_3 MODEL_SIDE_AXIS(1.0f, 0.0f, 0.0f);

// The spine's entries and their shares of the spine's angles.
constexpr s32 SPINE_ENTRIES[] = {2, 3, 4};
constexpr f32 SPINE_SHARES[] = {0.1f, 0.3f, 0.6f};
constexpr s32 SPINE_LAST_ENTRY = 4;

Tevra_Quat Turn(const Tevra_Vector_3& rxAxis, f32 fAngle)
{
    Tevra_Quat xTurn;
    xTurn.FromAxisAngle(fAngle, rxAxis);
    return xTurn;
}
} // namespace

Tevra_PosableAnimation::Tevra_PosableAnimation(u32 uSkinNameHash) : Tevra_Animation(uSkinNameHash)
{
    m_bPosable = true;
}

Tevra_PosableAnimation::Tevra_PosableAnimation(const char* pcSkinName) : Tevra_Animation(pcSkinName)
{
    m_bPosable = true;
}

Tevra_PosableAnimation::Tevra_PosableAnimation(const Tevra_PosableAnimation& rxOther) : Tevra_Animation(rxOther)
{
    m_bPosable = true;
    m_fSpinePitch = rxOther.m_fSpinePitch;
    m_fSpineYaw = rxOther.m_fSpineYaw;
    m_fSpineThird = rxOther.m_fSpineThird;
    m_fHeadPitch = rxOther.m_fHeadPitch;
    m_fHeadYaw = rxOther.m_fHeadYaw;
    m_fHeadSixth = rxOther.m_fHeadSixth;
}

bool Tevra_PosableAnimation::CopyFrom(const Tevra_Animation& rxSource, bool bCopySkin, bool bCopyAllStatuses,
                                      bool bCopyAttachments)
{
    if (!Tevra_Animation::CopyFrom(rxSource, bCopySkin, bCopyAllStatuses, bCopyAttachments))
        return false;
    if (rxSource.IsPosable())
    {
        const Tevra_PosableAnimation& rxPosable = static_cast<const Tevra_PosableAnimation&>(rxSource);
        m_fSpinePitch = rxPosable.m_fSpinePitch;
        m_fSpineYaw = rxPosable.m_fSpineYaw;
        m_fSpineThird = rxPosable.m_fSpineThird;
        m_fHeadPitch = rxPosable.m_fHeadPitch;
        m_fHeadYaw = rxPosable.m_fHeadYaw;
        m_fHeadSixth = rxPosable.m_fHeadSixth;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PosableAnimation::TurnBone
//   q' = q x turn(v, yaw) x turn(s, pitch), v and s the model's axes in the bone's frame (the inverse of the
//   accumulated rotation C applied to them). Since C x turn(C^-1 a, t) = turn(a, t) x C, the bone's model rotation
//   turns about the model's own axes, and its children with it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PosableAnimation::TurnBone(Tevra_Quat& rxRotation, const Tevra_Quat& rxAccumulated, f32 fYaw, f32 fPitch)
{
    const Tevra_Quat xInverse(-rxAccumulated.x, -rxAccumulated.y, -rxAccumulated.z, rxAccumulated.w);
    const Tevra_Vector_3 xVertical = xInverse.Rotate(MODEL_VERTICAL_AXIS);
    const Tevra_Vector_3 xSide = xInverse.Rotate(MODEL_SIDE_AXIS);
    rxRotation = rxRotation.Multiply(Turn(xVertical, fYaw));
    rxRotation = rxRotation.Multiply(Turn(xSide, fPitch));
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PosableAnimation::Pose
//   The chain rotation of entry k is the product of the pose rotations of entries 0..k (entry 4 counting as none
//   when it is -1), taken as they stand, so each entry sees the turns already given to those before it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PosableAnimation::Pose()
{
    const s32* piBones = GetPosableBoneIndices();
    Tevra_AnimTweenStorage& rxStorage = GetTweenStorage();
    if (!piBones || !Skin || !rxStorage.m_pxOutputPose)
        return;
    for (s32 k = 0; k < TEVRA_ANIMATION_NUM_POSABLE_BONES; ++k)
    {
        const bool bMayBeMissing = k == SPINE_LAST_ENTRY;
        if ((piBones[k] < 0 && !bMayBeMissing) || piBones[k] >= Skin->NumberOfBones ||
            piBones[k] >= rxStorage.m_iNumberOfBones)
        {
            TEVRA_FAIL("Posable bone outside the skin - the pose is left alone.");
            return;
        }
    }
    Tevra_Hierarchy_BonePose* pxPose = rxStorage.m_pxOutputPose;
    const auto Chain = [&](s32 iLastEntry) {
        Tevra_Quat xChain;
        for (s32 k = 0; k <= iLastEntry; ++k)
            if (piBones[k] >= 0)
                xChain = xChain.Multiply(pxPose[piBones[k]].Rotation);
        return xChain;
    };
    for (u32 u = 0; u < sizeof(SPINE_ENTRIES) / sizeof(SPINE_ENTRIES[0]); ++u)
    {
        const s32 k = SPINE_ENTRIES[u];
        if (piBones[k] < 0)
            continue;
        TurnBone(pxPose[piBones[k]].Rotation, Chain(k), SPINE_SHARES[u] * m_fSpineYaw, SPINE_SHARES[u] * m_fSpinePitch);
    }
    const s32 iHead = piBones[TEVRA_ANIMATION_POSABLE_BONE_HEAD];
    TurnBone(pxPose[iHead].Rotation, Chain(TEVRA_ANIMATION_POSABLE_BONE_HEAD), m_fHeadYaw, m_fHeadPitch);
}
