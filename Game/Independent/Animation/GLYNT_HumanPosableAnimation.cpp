#include "Game/Independent/Animation/GLYNT_HumanPosableAnimation.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// The posable bones of each pose type, in the order of the engine's posable-bone entries.
constexpr s32 POSABLE_BONES[GLYNT_HumanPosableAnimation::NUM_POSE_TYPES][TEVRA_ANIMATION_NUM_POSABLE_BONES] = {
    {0, 1, 2, 3, 4, 6, 7},
};

// The spine bones and their shares of the spine's yaw and pitch (each share sums to 1 over the spine).
constexpr s32 SPINE_BONES[] = {2, 3, 4, 5};
constexpr f32 SPINE_YAW_SHARES[] = {0.1f, 0.2f, 0.3f, 0.4f};
constexpr f32 SPINE_PITCH_SHARES[] = {0.1f, 0.3f, 0.3f, 0.3f};
constexpr s32 HEAD_BONE = 7;
} // namespace

GLYNT_HumanPosableAnimation::GLYNT_HumanPosableAnimation(u32 uSkinNameHash, s32 iPoseType)
    : Tevra_PosableAnimation(uSkinNameHash), m_iPoseType(iPoseType)
{
    TEVRA_ASSERT(iPoseType >= 0 && iPoseType < NUM_POSE_TYPES, "Invalid pose type");
}

GLYNT_HumanPosableAnimation::GLYNT_HumanPosableAnimation(const GLYNT_HumanPosableAnimation& rxOther)
    : Tevra_PosableAnimation(rxOther), m_iPoseType(rxOther.m_iPoseType)
{
}

Tevra_Animation* GLYNT_HumanPosableAnimation::CopyConstruct() const
{
    return TEVRA_NEW GLYNT_HumanPosableAnimation(*this);
}

const s32* GLYNT_HumanPosableAnimation::GetPosableBoneIndices() const
{
    return POSABLE_BONES[m_iPoseType >= 0 && m_iPoseType < NUM_POSE_TYPES ? m_iPoseType : 0];
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HumanPosableAnimation::Pose
//   Each spine bone in turn, then the head: the bone's rotation accumulated from bone 0 down to it (through bones
//   already posed) takes the model's vertical and side axes into the bone's frame, and the bone turns about them.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HumanPosableAnimation::Pose()
{
    Tevra_AnimTweenStorage& rxStorage = GetTweenStorage();
    if (!Skin || !rxStorage.m_pxOutputPose)
        return;
    if (Skin->NumberOfBones < POSED_BONES || rxStorage.m_iNumberOfBones < POSED_BONES)
    {
        TEVRA_FAIL("Human posable animation on a skin of fewer than 8 bones - the pose is left alone.");
        return;
    }
    Tevra_Hierarchy_BonePose* pxPose = rxStorage.m_pxOutputPose;
    const auto Accumulated = [pxPose](s32 iBone) {
        Tevra_Quat xRotation;
        for (s32 i = 0; i <= iBone; ++i)
            xRotation = xRotation.Multiply(pxPose[i].Rotation);
        return xRotation;
    };
    for (u32 u = 0; u < sizeof(SPINE_BONES) / sizeof(SPINE_BONES[0]); ++u)
    {
        const s32 iBone = SPINE_BONES[u];
        TurnBone(pxPose[iBone].Rotation, Accumulated(iBone), m_fSpineYaw * SPINE_YAW_SHARES[u],
                 m_fSpinePitch * SPINE_PITCH_SHARES[u]);
    }
    TurnBone(pxPose[HEAD_BONE].Rotation, Accumulated(HEAD_BONE), m_fHeadYaw, m_fHeadPitch);
}
