/*
 * Holds a skin's bone data, bounding box, collision shape and chain of detail levels. Initialise
 * allocates the bone arrays; once the rest pose and parents are filled in, CalculateRestTransforms
 * derives the model-space rest transforms, and SetupBB uses those to merge the section boxes, so
 * that order matters. Levels of detail borrow the first skin's arrays through ShareBoneDataWith
 * and are linked by AppendLevelOfDetail, whose owner pointer tells the destructor not to free
 * them.
 */
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"

#include "Independent/Animation/Tevra_Hierarchy_Collision.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_Skin::~Tevra_Hierarchy_Skin
//   The chain after this skin goes with it. A level of detail shares its owner's bone data and never frees it.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Hierarchy_Skin::~Tevra_Hierarchy_Skin()
{
    TEVRA_DELETE_ARRAY(m_pxSoundDefns);
    DestroyCollisionData();
    // Deletes the rest of the chain recursively, before the bone data those levels point to is
    // freed below.
    TEVRA_DELETE(m_pxNextLOD);
    // Only the first skin of a chain has no owner, so the shared arrays are freed once, by it.
    if (m_pxOwnerSkin)
        return;
    if (m_ppxBoneCollisionMeshes)
    {
        // The meshes are freed one by one through the collision hooks before the array that holds
        // their pointers.
        for (s32 i = 0; i < NumberOfBones; ++i)
            Tevra_Hierarchy_Collision::Destroy(m_ppxBoneCollisionMeshes[i]);
        TEVRA_DELETE_ARRAY(m_ppxBoneCollisionMeshes);
    }
    TEVRA_DELETE_ARRAY(m_pxSectionBoundingBoxData);
    TEVRA_DELETE_ARRAY(ParentBone);
    TEVRA_DELETE_ARRAY(BoneRestPose);
    TEVRA_DELETE_ARRAY(BoneRestPosition);
    TEVRA_DELETE_ARRAY(BoneRestOrientation);
    TEVRA_DELETE_ARRAY(MarkerPoints);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_Skin::Initialise
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Hierarchy_Skin::Initialise(s32 iCharacterSections, s32 iNumberOfBones)
{
    if (!TEVRA_VERIFY(!ParentBone && !BoneRestPose, "Already initialised") ||
        !TEVRA_VERIFY(!BoneRestPosition && !BoneRestOrientation, "Already initialised") ||
        !TEVRA_VERIFY(iNumberOfBones > 0 && iNumberOfBones <= TEVRA_MAX_NO_OF_BONES_PER_MODEL, "Invalid bone count"))
        return false;
    const u32 uBones = static_cast<u32>(iNumberOfBones);
    ParentBone = TEVRA_NEW_ARRAY(s32, uBones);
    BoneRestPose = TEVRA_NEW_ARRAY(Tevra_Hierarchy_BonePose, uBones);
    BoneRestPosition = TEVRA_NEW_ARRAY(Tevra_Vector_3, uBones);
    BoneRestOrientation = TEVRA_NEW_ARRAY(Tevra_Matrix, uBones);
    if (!ParentBone || !BoneRestPose || !BoneRestPosition || !BoneRestOrientation)
    {
        // Whatever was allocated is given back, so a failed call does not leave the skin half set
        // up. The counts are stored only on success.
        TEVRA_DELETE_ARRAY(ParentBone);
        TEVRA_DELETE_ARRAY(BoneRestPose);
        TEVRA_DELETE_ARRAY(BoneRestPosition);
        TEVRA_DELETE_ARRAY(BoneRestOrientation);
        return false;
    }
    m_iNumberOfCharacterSections = iCharacterSections;
    NumberOfBones = iNumberOfBones;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_Skin::CalculateRestTransforms
//   A bone's model rotation is its parent's times its own rest rotation, its model position the parent's plus
//   the parent's rotation of its own rest position. Parents come before their children, so one ascending pass
//   gives what a walk down the tree from the root gives; bone 0 starts from the origin.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Hierarchy_Skin::CalculateRestTransforms()
{
    if (!BoneRestPose || !BoneRestPosition || !BoneRestOrientation)
        return;
    Tevra_Matrix axModelRotation[TEVRA_MAX_NO_OF_BONES_PER_MODEL];
    // A bone with a bad parent ends the pass: the bones before it keep their new transforms and
    // the rest are left as they were.
    for (s32 i = 0; i < NumberOfBones; ++i)
    {
        Tevra_Matrix xLocal;
        BoneRestPose[i].Rotation.ToMatrix(xLocal);
        Tevra_Vector_3 xPosition = BoneRestPose[i].Position;
        const s32 iParent = i == 0 ? -1 : ParentBone[i];
        // The parents are the skin file's.
        if (!Tevra_InputRefusal::Verify(i == 0 || (iParent >= 0 && iParent < i), "Bone parent out of range"))
            return;
        if (iParent >= 0)
        {
            // The rotation has to come before the parent's position is added, or that position
            // would be rotated too. With no rotations, a chain of local heights 1, 2 and 3 gives
            // model heights 1, 3 and 6.
            xPosition.MultiplyByMatrix(axModelRotation[iParent]);
            xPosition += BoneRestPosition[iParent];
            axModelRotation[iParent].Multiply(xLocal, axModelRotation[i]);
        }
        else
        {
            axModelRotation[i] = xLocal;
        }
        BoneRestPosition[i] = xPosition;
        BoneRestOrientation[i] = axModelRotation[i];
        // Only the stored copy is transposed; axModelRotation keeps the plain rotation, which the
        // children still multiply by.
        BoneRestOrientation[i].Transpose();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_Skin::SetupBB
//   Each active section box is turned by the bone's stored rest orientation, moved to the bone's rest position
//   and merged. A character's root bone carries no geometry and is left out.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Hierarchy_Skin::SetupBB()
{
    if (!TEVRA_VERIFY(m_pxSectionBoundingBoxData,
                      "Shouldn't be calling SetupBB() if section BB data hasn't been loaded/generated."))
        return;
    m_xBoundingBox.Reset();
    for (s32 i = IsCharacter() ? 1 : 0; i < NumberOfBones; ++i)
    {
        const Tevra_Hierarchy_SectionBoundingBox& rxSection = m_pxSectionBoundingBoxData[i];
        if (!(rxSection.Flags & Tevra_Hierarchy_SectionBoundingBox::FLAG_ACTIVE))
            continue;
        Tevra_BoundingBox xBox;
        xBox.Transform(rxSection.Box, BoneRestOrientation[i]);
        xBox.Translate(BoneRestPosition[i]);
        // The two opposite corners are enough, as the box is aligned to the axes after Transform.
        m_xBoundingBox.AddPoint({xBox.MinX, xBox.MinY, xBox.MinZ});
        m_xBoundingBox.AddPoint({xBox.MaxX, xBox.MaxY, xBox.MaxZ});
    }
    const Tevra_Vector_3 xExtent(m_xBoundingBox.MaxX - m_xBoundingBox.MinX, m_xBoundingBox.MaxY - m_xBoundingBox.MinY,
                                 m_xBoundingBox.MaxZ - m_xBoundingBox.MinZ);
    // Half the diagonal of the merged box: an extent of 2 by 4 by 4 has length 6, so the radius is
    // 3.
    m_fBoundingRadius = 0.5f * xExtent.Magnitude();
    // A shape that was set earlier is kept; the box is made only when there is none.
    if (!m_pxCollisionData)
    {
        m_pxCollisionData = Tevra_Hierarchy_Collision::CreateBox(m_xBoundingBox);
        m_uCollisionDataFlags = m_pxCollisionData ? COLLISION_OWNS_BOX : 0;
    }
}

void Tevra_Hierarchy_Skin::SetCollisionBox(const Tevra_BoundingBox& rxBox)
{
    DestroyCollisionData();
    m_pxCollisionData = Tevra_Hierarchy_Collision::CreateBox(rxBox);
    m_uCollisionDataFlags = m_pxCollisionData ? COLLISION_OWNS_BOX : 0;
}

// Takes ownership of the mesh; null just removes the current shape. The mesh must not be the one
// already held, since that one is destroyed first.
void Tevra_Hierarchy_Skin::SetCollisionMesh(Tevra_Collision_Object* pxMesh)
{
    DestroyCollisionData();
    m_pxCollisionData = pxMesh;
    m_uCollisionDataFlags = pxMesh ? COLLISION_OWNS_MESH : 0;
}

void Tevra_Hierarchy_Skin::DestroyCollisionData()
{
    Tevra_Hierarchy_Collision::Destroy(m_pxCollisionData);
    m_uCollisionDataFlags = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_Skin::SelectLODForDistance
//   The walk stops at the first level whose distance exceeds the scaled distance, so a chain whose distances do
//   not ascend never reaches the levels after such a step.
// ---------------------------------------------------------------------------------------------------------------
const Tevra_Hierarchy_Skin* Tevra_Hierarchy_Skin::SelectLODForDistance(f32 fDistance) const
{
    const f32 fScaled = fDistance * Tevra_Camera::GetCurrent().m_fLODScale;
    const Tevra_Hierarchy_Skin* pxLevel = this;
    // Takes the last level whose distance is not above the scaled one. With later levels at 10, 20
    // and 30, a distance of 12 and a scale of 2 give 24 and so the level at 20. An equal distance
    // moves on to that level.
    while (pxLevel->m_pxNextLOD && !(pxLevel->m_pxNextLOD->m_fLODDistance > fScaled))
        pxLevel = pxLevel->m_pxNextLOD;
    return pxLevel;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_Skin::ShareBoneDataWith
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Hierarchy_Skin::ShareBoneDataWith(Tevra_Hierarchy_Skin& rxLevel) const
{
    // Copies pointers, not contents, so the arrays must already be in place here and the level
    // must have none of its own. The level also has to be appended to the chain, because without
    // an owner its destructor would free these arrays.
    rxLevel.NumberOfBones = NumberOfBones;
    rxLevel.ParentBone = ParentBone;
    rxLevel.BoneRestPose = BoneRestPose;
    rxLevel.BoneRestPosition = BoneRestPosition;
    rxLevel.BoneRestOrientation = BoneRestOrientation;
    rxLevel.NumberOfMarkerPoints = NumberOfMarkerPoints;
    rxLevel.MarkerPoints = MarkerPoints;
    rxLevel.m_ppxBoneCollisionMeshes = m_ppxBoneCollisionMeshes;
}

void Tevra_Hierarchy_Skin::AppendLevelOfDetail(Tevra_Hierarchy_Skin* pxLevel)
{
    Tevra_Hierarchy_Skin* pxLast = this;
    while (pxLast->m_pxNextLOD)
        pxLast = pxLast->m_pxNextLOD;
    pxLast->m_pxNextLOD = pxLevel;
    // The owner is the level just before, not the head of the chain: a third level points to the
    // second. From here on the chain deletes pxLevel, which must not be null.
    pxLevel->m_pxOwnerSkin = pxLast;
}
