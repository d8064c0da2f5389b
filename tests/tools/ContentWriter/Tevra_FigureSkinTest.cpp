// The humans' figure stands on the human skeleton's numbers, which the game's tables name: the ragdoll's nodes and
// body frame, the foot points, the aim's spine and head. A figure numbered otherwise falls as a tangle and stands.

#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

TEST(FigureSkin, ItsBonesLieWhereTheHumanSkeletonsNumbersSay)
{
    const Tevra_HierarchyChunks::Skin xSkin = Tevra_HierarchyChunks::MakeFigureSkin("figure");
    ASSERT_EQ(xSkin.xBones.size(), 34u);
    std::vector<Tevra_Vector_3> xRest(xSkin.xBones.size());
    for (std::size_t u = 0; u < xSkin.xBones.size(); ++u)
    {
        const s32 iParent = xSkin.xBones[u].iParent;
        ASSERT_LT(iParent, static_cast<s32>(u)) << "bone " << u << ": a parent comes before its children";
        xRest[u] = xSkin.xBones[u].xPosition + (iParent >= 0 ? xRest[static_cast<u32>(iParent)] : Tevra_Vector_3());
    }
    // The root is the pelvis, at a standing man's hips (y down); the spine rises from it to the head's top.
    EXPECT_NEAR(xRest[0].y, -0.95f, 0.01f);
    for (u32 uBone = 3; uBone <= 7; ++uBone)
        EXPECT_LT(xRest[uBone].y, xRest[uBone - 1].y) << "bone " << uBone;
    // The ragdoll's body frame: from the left hip (26) to the right (30) along +x, from the head (6) down to the
    // pelvis (0) along +y.
    const Tevra_Vector_3 xAcross = xRest[30] - xRest[26];
    EXPECT_GT(xAcross.x, 0.0f);
    EXPECT_EQ(xAcross.y, 0.0f);
    EXPECT_EQ(xAcross.z, 0.0f);
    const Tevra_Vector_3 xDown = xRest[0] - xRest[6];
    EXPECT_GT(xDown.y, 0.0f);
    EXPECT_LT(std::fabs(xDown.z), 0.05f * xDown.y);
    // The legs run down from the hips: knee and ankle below each hip, the toes (the foot points 29 and 33) on the
    // ground on their own sides; the arms hang from the shoulders (16, 21) on theirs.
    struct Limb
    {
        u32 uFirst;
        f32 fSide;
    };
    for (const Limb& rxLeg : {Limb{26, -1.0f}, Limb{30, 1.0f}})
    {
        for (u32 u = 1; u <= 3; ++u)
            EXPECT_GT(xRest[rxLeg.uFirst + u].y, xRest[rxLeg.uFirst + u - 1].y) << "bone " << rxLeg.uFirst + u;
        EXPECT_NEAR(xRest[rxLeg.uFirst + 3].y, 0.0f, 0.02f);
        EXPECT_GT(xRest[rxLeg.uFirst + 3].x * rxLeg.fSide, 0.0f);
    }
    for (const Limb& rxArm : {Limb{16, -1.0f}, Limb{21, 1.0f}})
    {
        EXPECT_EQ(xSkin.xBones[rxArm.uFirst + 1].iParent, static_cast<s32>(rxArm.uFirst));
        EXPECT_EQ(xSkin.xBones[rxArm.uFirst + 2].iParent, static_cast<s32>(rxArm.uFirst + 1));
        EXPECT_GT(xRest[rxArm.uFirst].x * rxArm.fSide, 0.1f);
    }
}
