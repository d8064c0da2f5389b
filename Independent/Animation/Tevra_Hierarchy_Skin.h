#pragma once
// Tevra_Hierarchy_Skin: the bone hierarchy of an animated model. Bones are numbered from 0 (the root); every other
// bone's parent has a smaller number, so a pass in ascending order meets each parent before its children. A skin
// holds the rest pose of each bone relative to its parent and, computed from it at load, each bone's rest
// transform in model space; named marker points on which other things hang; per-bone section boxes whose active
// ones make the model's box; sound definitions; the collision shapes of the model and of its bones; and a chain
// of lower levels of detail, each sharing the bone data of the skin it was appended to.
//
// Skins live in the animation system's registry for the lifetime of a level and are filled by the hierarchy
// chunks (Tevra_Chunk_Hierarchy).

#include "Independent/Animation/Tevra_Hierarchy_SoundDefn.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_String.h"

class Tevra_Collision_Object;

// No skin has more bones: the pose code keeps fixed per-bone arrays of this size.
constexpr s32 TEVRA_MAX_NO_OF_BONES_PER_MODEL = 64;

// One bone's transform relative to its parent: 7 floats, the record of rest poses and of built poses.
struct Tevra_Hierarchy_BonePose
{
    Tevra_Vector_3 Position;
    Tevra_Quat Rotation;
};

// A named point at which things are attached, relative to a bone or (bone -1) to the model's origin.
struct Tevra_Hierarchy_MarkerPoint
{
    Tevra_Vector_3 Position;
    Tevra_Matrix Rotation;
    s32 BoneIndex = -1;
    u32 NameHash = 0;
    Tevra_String Name;
};

// A bone's section box, in the bone's space. Only active sections count for the model's box and for ray tests.
struct Tevra_Hierarchy_SectionBoundingBox
{
    static constexpr u32 FLAG_ACTIVE = 0x1;

    Tevra_BoundingBox Box;
    u32 Flags = 0;
};

class Tevra_Hierarchy_Skin
{
public:
    // Ownership bits of the collision data.
    static constexpr u32 COLLISION_OWNS_BOX = 0x1;
    static constexpr u32 COLLISION_OWNS_MESH = 0x2;

    Tevra_Hierarchy_Skin() = default;
    virtual ~Tevra_Hierarchy_Skin();
    Tevra_Hierarchy_Skin(const Tevra_Hierarchy_Skin&) = delete;
    Tevra_Hierarchy_Skin& operator=(const Tevra_Hierarchy_Skin&) = delete;

    // The bone that mirrors the given one left to right, for mirrored playback; the base skin has no sides.
    virtual s32 GetMirrorBone(s32 iBone) const { return iBone; }
    // Turns a transform sampled for the mirror bone into the given bone's side; the base skin leaves it.
    virtual void MirrorBoneTransform(s32 iBone, Tevra_Quat& rxRotation, Tevra_Vector_3& rxPosition) const {}

    // Allocates the bone arrays once; false when they exist already or cannot be had.
    bool Initialise(s32 iCharacterSections, s32 iNumberOfBones);
    // Fills the model-space rest transforms from the parents and the rest pose.
    void CalculateRestTransforms();
    // The model's rest box and radius from the active section boxes, and a box shape when no collision data is
    // held. Reported, and nothing done, without section boxes.
    void SetupBB();

    // Replaces the collision data: a box shape made from the box, or a mesh the skin takes over.
    void SetCollisionBox(const Tevra_BoundingBox& rxBox);
    void SetCollisionMesh(Tevra_Collision_Object* pxMesh);
    // The held collision data (box or mesh), or none.
    Tevra_Collision_Object* GetBoundingBox() const { return m_pxCollisionData; }

    // The level of detail to draw at a distance from the current camera (scaled by its LOD scale): the last level
    // along the chain whose distance is not above it.
    const Tevra_Hierarchy_Skin* SelectLODForDistance(f32 fDistance) const;

    // A lower level of detail that shares this skin's bone data (made by the level-of-detail chunk).
    void ShareBoneDataWith(Tevra_Hierarchy_Skin& rxLevel) const;
    // Appends a level after the last of this skin's chain; the skin it follows becomes its owner.
    void AppendLevelOfDetail(Tevra_Hierarchy_Skin* pxLevel);

    const Tevra_Hierarchy_SoundDefn* FindSoundDefn(s32 iKey) const
    {
        return Tevra_Hierarchy_FindSoundDefn(m_pxSoundDefns, m_iNumberOfSoundDefns, iKey);
    }

    bool IsCharacter() const { return m_iNumberOfCharacterSections != 0; }

    s32 NumberOfBones = 0;
    // Non-zero for a smoothly skinned character model, drawn by the character renderer; its records are not kept.
    s32 m_iNumberOfCharacterSections = 0;
    // One shape per bone (entries may be null), or none.
    Tevra_Collision_Object** m_ppxBoneCollisionMeshes = nullptr;
    Tevra_Hierarchy_SectionBoundingBox* m_pxSectionBoundingBoxData = nullptr;
    s32* ParentBone = nullptr;
    Tevra_Hierarchy_BonePose* BoneRestPose = nullptr;
    Tevra_Vector_3* BoneRestPosition = nullptr;     // model space
    Tevra_Matrix* BoneRestOrientation = nullptr;    // the inverse of the model-space rest rotation
    Tevra_String Name;
    u32 NameHash = 0;
    s32 NumberOfMarkerPoints = 0;
    Tevra_Hierarchy_MarkerPoint* MarkerPoints = nullptr;
    // Null for a skin of the registry; for a level of detail, the skin it follows, whose bone data it shares.
    const Tevra_Hierarchy_Skin* m_pxOwnerSkin = nullptr;
    Tevra_Hierarchy_Skin* m_pxNextLOD = nullptr;
    f32 m_fLODDistance = 0.0f;
    s32 m_iNumberOfSoundDefns = 0;
    Tevra_Hierarchy_SoundDefn* m_pxSoundDefns = nullptr;
    f32 m_fBoundingRadius = 0.0f;
    Tevra_BoundingBox m_xBoundingBox;
    Tevra_Collision_Object* m_pxCollisionData = nullptr;
    u32 m_uCollisionDataFlags = 0;

private:
    void DestroyCollisionData();
};
