#pragma once
// Tevra_Physics_Ragdoll_Description: how a ragdoll is bound to a skin. Which bones carry point masses (nodes),
// which bone pairs are held at their distance (links), which pairs have joint limits, which four bones give the
// body frame, and which bones copy another bone's rotation. The tables are constant data the description only
// points to; the bone map (bone -> node or copy source) is built here, held in place (a skin has at most 64 bones),
// so that a description made once for the program holds no heap memory.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Physics_Ragdoll_Node
{
    u8 m_uBone;
    u8 m_uChildBone; // the bone whose node this node's bone turns towards; 0 for none
    u8 m_uFlags;     // bit 0: velocity halved while the body touches something
};

struct Tevra_Physics_Ragdoll_Link
{
    u8 m_uBoneA;
    u8 m_uBoneB;
};

// The allowed range of the y and z components of the unit quaternion turning the child's bind direction onto its
// actual direction in the parent's frame (each the sine of half the allowed angle).
struct Tevra_Physics_Ragdoll_Joint
{
    u8 m_uParentBone;
    u8 m_uChildBone;
    f32 m_fMinY;
    f32 m_fMaxY;
    f32 m_fMinZ;
    f32 m_fMaxZ;
};

struct Tevra_Physics_Ragdoll_Copy
{
    u8 m_uBone;
    u8 m_uSourceBone;
};

class Tevra_Physics_Ragdoll_Description
{
public:
    static constexpr u8 NODE_FLAG_HALVE_IN_CONTACT = 0x1;

    Tevra_Physics_Ragdoll_Description(u32 uNumBones, u32 uNumNodes, const Tevra_Physics_Ragdoll_Node* pxNodes,
                                      u32 uNumLinks, const Tevra_Physics_Ragdoll_Link* pxLinks, u32 uNumJoints,
                                      const Tevra_Physics_Ragdoll_Joint* pxJoints, u8 uFrameStartA, u8 uFrameEndA,
                                      u8 uFrameStartB, u8 uFrameEndB, u32 uNumCopies,
                                      const Tevra_Physics_Ragdoll_Copy* pxCopies);
    Tevra_Physics_Ragdoll_Description(const Tevra_Physics_Ragdoll_Description&) = delete;
    Tevra_Physics_Ragdoll_Description& operator=(const Tevra_Physics_Ragdoll_Description&) = delete;

    // The node of a bone, or -1 when the bone is beyond the bone count or has none.
    s32 GetNodeOfBone(s32 iBone) const;
    // The bone whose rotation the bone copies, or -1 likewise.
    s32 GetCopySourceOfBone(s32 iBone) const;

    u32 m_uNumBones;
    u32 m_uNumNodes;
    const Tevra_Physics_Ragdoll_Node* m_pxNodes;
    u32 m_uNumLinks;
    const Tevra_Physics_Ragdoll_Link* m_pxLinks;
    u32 m_uNumJoints;
    const Tevra_Physics_Ragdoll_Joint* m_pxJoints;
    u8 m_auFrameBones[4]; // start and end of direction A, start and end of direction B
    u32 m_uNumCopies;
    const Tevra_Physics_Ragdoll_Copy* m_pxCopies;

private:
    static constexpr u8 MAP_HAS_NODE = 0x1;
    static constexpr u8 MAP_COPIES = 0x4;

    struct BoneMapEntry
    {
        u8 m_uFlags;
        u8 m_uValue;
    };
    static constexpr u32 MAX_BONES = 64;
    BoneMapEntry m_axBoneMap[MAX_BONES] = {};
};
