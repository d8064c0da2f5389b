#pragma once
// Tevra_PosableAnimation: an animation instance whose pose is turned after its animations have been blended: the
// spine follows an aim (yaw and pitch spread over the spine's bones) and the head turns by angles of its own. The
// bones it turns are named by an array of seven bone indices that every concrete kind supplies; the pose build
// runs the posing step on the instance's own output pose (parent-relative bone records).
//
// The engine's posing step spreads the spine's turn over the bones of entries 2, 3 and 4 (a tenth, three tenths
// and six tenths; without entry 4 the spine ends at entry 3) and turns the head of entry 6 by the full head
// angles. A game kind may pose otherwise. Bones named outside the skin are reported and the pose is left alone.

#include "Independent/Animation/Tevra_Animation.h"

// Entries of the posable-bone array.
constexpr s32 TEVRA_ANIMATION_POSABLE_BONE_TURRET = 2; // the first bone posed
constexpr s32 TEVRA_ANIMATION_POSABLE_BONE_HEAD = 6;   // the last
constexpr s32 TEVRA_ANIMATION_NUM_POSABLE_BONES = 7;

class Tevra_PosableAnimation : public Tevra_Animation
{
public:
    explicit Tevra_PosableAnimation(u32 uSkinNameHash);
    explicit Tevra_PosableAnimation(const char* pcSkinName);
    Tevra_PosableAnimation(const Tevra_PosableAnimation& rxOther);
    ~Tevra_PosableAnimation() override = default;

    // The posing parameters come too when the source is posable.
    bool CopyFrom(const Tevra_Animation& rxSource, bool bCopySkin, bool bCopyAllStatuses,
                  bool bCopyAttachments) override;
    // Seven bone indices (TEVRA_ANIMATION_NUM_POSABLE_BONES); entry 4 may be -1 (a shorter spine).
    virtual const s32* GetPosableBoneIndices() const = 0;
    // Turns the output pose by the posing parameters (called by the pose build once the statuses are blended).
    virtual void Pose();

    // Radians. The third and sixth are carried with the others but no posing step reads them.
    f32 m_fSpinePitch = 0.0f;
    f32 m_fSpineYaw = 0.0f;
    f32 m_fSpineThird = 0.0f;
    f32 m_fHeadPitch = 0.0f;
    f32 m_fHeadYaw = 0.0f;
    f32 m_fHeadSixth = 0.0f;

protected:
    // The turn of a bone's pose rotation about the model's vertical axis by fYaw, then about its side axis by
    // fPitch, both axes taken into the bone's frame by the inverse of its accumulated rotation.
    static void TurnBone(Tevra_Quat& rxRotation, const Tevra_Quat& rxAccumulated, f32 fYaw, f32 fPitch);
};
