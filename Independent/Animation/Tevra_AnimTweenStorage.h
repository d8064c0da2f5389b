#pragma once
// Tevra_AnimTweenStorage: the pose storage of one animation instance. Three arrays of one record per bone
// (position, then rotation, each relative to the parent bone): the pose a plain tween starts from, the pose as it
// stood right after the primary animation was applied (the source of the next tween's snapshot), and the output
// pose that the hierarchy system builds and the renderer reads.

#include "Independent/Animation/Tevra_Hierarchy_Skin.h"

class Tevra_AnimTweenStorage
{
public:
    Tevra_AnimTweenStorage() = default;
    ~Tevra_AnimTweenStorage() { Free(); }
    Tevra_AnimTweenStorage(const Tevra_AnimTweenStorage&) = delete;
    Tevra_AnimTweenStorage& operator=(const Tevra_AnimTweenStorage&) = delete;

    // Reallocates the arrays for another bone count (clearing both valid flags); false when they cannot be had,
    // leaving no arrays.
    bool Resize(s32 iNumberOfBones);
    void Free();
    // The primary pose becomes the pose to tween from; it is usable when the pose has been built.
    void Snapshot();
    // Copies flags and arrays of a storage of the same bone count; refused (false, nothing copied) otherwise.
    bool CopyFrom(const Tevra_AnimTweenStorage& rxOther);

    s32 m_iNumberOfBones = 0;
    bool m_bTweenFromValid = false;
    bool m_bPoseValid = false;
    // The output pose holds world positions (written so by the ragdoll), not parent-relative ones.
    bool m_bPositionDataInWorldspace = false;
    Tevra_Hierarchy_BonePose* m_pxTweenFromPose = nullptr;
    Tevra_Hierarchy_BonePose* m_pxPrimaryPose = nullptr;
    Tevra_Hierarchy_BonePose* m_pxOutputPose = nullptr;
};
