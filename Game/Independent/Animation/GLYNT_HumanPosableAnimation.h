#pragma once
// GLYNT_HumanPosableAnimation: a human's primary animation object. Once its animations are blended it turns the
// spine so that the upper body follows the aim (yaw and pitch spread over spine bones 2..5) and turns the head
// (bone 7) by its own two angles. The human writes the four angles each frame.
//
// The posing reads bones 0..7: a skin with fewer bones is reported and keeps its blended pose.

#include "Independent/Animation/Tevra_PosableAnimation.h"

class GLYNT_HumanPosableAnimation : public Tevra_PosableAnimation
{
public:
    static constexpr s32 POSED_BONES = 8;
    static constexpr s32 NUM_POSE_TYPES = 1;

    GLYNT_HumanPosableAnimation(u32 uSkinNameHash, s32 iPoseType);
    GLYNT_HumanPosableAnimation(const GLYNT_HumanPosableAnimation& rxOther);
    ~GLYNT_HumanPosableAnimation() override = default;

    Tevra_Animation* CopyConstruct() const override;
    // The posable-bone row of the pose type.
    const s32* GetPosableBoneIndices() const override;
    void Pose() override;

    s32 GetPoseType() const { return m_iPoseType; }

private:
    s32 m_iPoseType;
};
