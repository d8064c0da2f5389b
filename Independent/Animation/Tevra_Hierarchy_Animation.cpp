/*
 * Frees what an animation owns and keeps its bounding box and radius in step.
 */
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"

#include "Independent/Core/Memory/Tevra_New.h"

Tevra_Hierarchy_Animation::~Tevra_Hierarchy_Animation()
{
    if (BoneAnims)
    {
        // Counts tracks, not bones: 20 bones with a motion track make 21 entries, the last at
        // index 20. The bone count and the motion flag must therefore still be those the array was
        // made with.
        for (s32 t = 0; t < GetNumberOfTracks(); ++t)
        {
            TEVRA_DELETE_ARRAY(BoneAnims[t].KeyFrames);
            TEVRA_DELETE_ARRAY(BoneAnims[t].Positions);
        }
        TEVRA_DELETE_ARRAY(BoneAnims);
    }
    TEVRA_DELETE_ARRAY(BoneLengths);
    TEVRA_DELETE_ARRAY(Triggers);
    TEVRA_DELETE_ARRAY(SoundEvents);
    TEVRA_DELETE_ARRAY(m_pxSoundDefns);
    TEVRA_DELETE_ARRAY(CompressedBoneAnims);
    TEVRA_DELETE_ARRAY(CompressedKeys);
    TEVRA_DELETE_ARRAY(CompressedTimes);
    TEVRA_DELETE_ARRAY(CompressedPositions);
    TEVRA_DELETE(BoundingBox);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_Animation::SetBoundingBox
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Hierarchy_Animation::SetBoundingBox(const Tevra_BoundingBox* pxBox)
{
    if (!pxBox)
    {
        TEVRA_DELETE(BoundingBox);
        BoundingRadius = 0.0f;
        return;
    }
    if (!BoundingBox)
        BoundingBox = TEVRA_NEW Tevra_BoundingBox();
    *BoundingBox = *pxBox;
    // A box of 2 by 3 by 6 has a diagonal of 7 and so a radius of 3.5, measured from the box's own
    // centre wherever it lies.
    const Tevra_Vector_3 xExtent(pxBox->MaxX - pxBox->MinX, pxBox->MaxY - pxBox->MinY, pxBox->MaxZ - pxBox->MinZ);
    BoundingRadius = 0.5f * xExtent.Magnitude();
}
