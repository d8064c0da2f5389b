// The posable animation: its posing step, run by the pose build once the statuses are blended, turns the spine by
// shares of the aim and the head by its own angles.

#include "AnimationTestSupport.h"

#include "Independent/Animation/Tevra_PosableAnimation.h"

#include <array>

using namespace AnimationTestSupport;
namespace HC = Tevra_HierarchyChunks;

namespace
{

class TestPosable : public Tevra_PosableAnimation
{
public:
    TestPosable(const char* pcSkin, std::array<s32, TEVRA_ANIMATION_NUM_POSABLE_BONES> xBones)
        : Tevra_PosableAnimation(pcSkin), m_xBones(xBones)
    {
    }
    const s32* GetPosableBoneIndices() const override { return m_xBones.data(); }

private:
    std::array<s32, TEVRA_ANIMATION_NUM_POSABLE_BONES> m_xBones;
};

// M_after x M_before^T: the turn that took the bone's model rotation from one pose to the other.
Tevra_Matrix TurnBetween(const Tevra_Matrix& rxBefore, const Tevra_Matrix& rxAfter)
{
    Tevra_Matrix xInverse = rxBefore;
    xInverse.Transpose();
    Tevra_Matrix xTurn;
    rxAfter.Multiply(xInverse, xTurn);
    return xTurn;
}

Tevra_Matrix YawMatrix(f32 fAngle)
{
    Tevra_Matrix xMatrix;
    AxisAngle(fAngle, {0.0f, 1.0f, 0.0f}).ToMatrix(xMatrix);
    return xMatrix;
}

class Tevra_PosableAnimationTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        const HC::Skin xSkin = HC::MakeChainSkin("spine", 8);
        LoadSkin(xSkin);
        LoadAnimation(HC::MakeSwayAnimation("sway", xSkin, 3, 0.4f, 1.0f));
    }

    // The model rotations of every bone after a pose built by the transform step.
    static std::vector<Tevra_Matrix> Posed(Tevra_Animation& rxAnimation)
    {
        rxAnimation.SetPrimaryAnimationByName("sway", true, false, false);
        NextFrame();
        rxAnimation.AdvanceTime(0.3f);
        rxAnimation.SetTransform({0.0f, 0.0f, 0.0f}, Tevra_Matrix(), BUILD);
        std::vector<Tevra_Matrix> xRotations;
        for (s32 i = 0; i < 8; ++i)
        {
            Tevra_Vector_3 xPosition;
            Tevra_Matrix xRotation;
            EXPECT_TRUE(rxAnimation.GetBoneTransform(i, xPosition, xRotation, false));
            xRotations.push_back(xRotation);
        }
        return xRotations;
    }
};
} // namespace

TEST_F(Tevra_PosableAnimationTest, ZeroAnglesLeaveThePoseAsBlended)
{
    Tevra_Animation xPlain("spine");
    TestPosable xPosable("spine", {0, 1, 2, 3, 4, 5, 6});
    const std::vector<Tevra_Matrix> xExpected = Posed(xPlain);
    const std::vector<Tevra_Matrix> xActual = Posed(xPosable);
    for (s32 i = 0; i < 8; ++i)
        EXPECT_TRUE(xActual[i].IsApproximatelyEqual(xExpected[i], 1e-6f)) << "bone " << i;
}

// Each turned bone's model rotation turns about the model's vertical axis by its share and the shares add up:
// 0.1 + 0.3 + 0.6 at entry 4, 0.1 + 0.3 when the spine ends at entry 3. The head takes its own angles on top.
TEST_F(Tevra_PosableAnimationTest, TheSpineYawAddsUpAlongTheSpineAndTheHeadTurnsOnTop)
{
    struct Case
    {
        s32 iEntry4;
        s32 iTurnedBone;
        f32 fShare;
    };
    for (const Case& rxCase : {Case{4, 4, 1.0f}, Case{-1, 3, 0.4f}})
    {
        Tevra_Animation xPlain("spine");
        TestPosable xPosable("spine", {0, 1, 2, 3, rxCase.iEntry4, 5, 6});
        xPosable.m_fSpineYaw = 0.8f;
        const std::vector<Tevra_Matrix> xBefore = Posed(xPlain);
        const std::vector<Tevra_Matrix> xAfter = Posed(xPosable);
        EXPECT_TRUE(TurnBetween(xBefore[rxCase.iTurnedBone], xAfter[rxCase.iTurnedBone])
                        .IsApproximatelyEqual(YawMatrix(0.8f * rxCase.fShare), 1e-5f))
            << "entry 4 = " << rxCase.iEntry4;
        EXPECT_TRUE(xAfter[1].IsApproximatelyEqual(xBefore[1], 1e-6f)) << "entries 0 and 1 are only read";

        // With the entries a chain of bones, the head's chain rotation is its model rotation.
        if (rxCase.iEntry4 < 0)
            continue;
        xPosable.m_fHeadYaw = 0.25f;
        const std::vector<Tevra_Matrix> xHead = Posed(xPosable);
        EXPECT_TRUE(TurnBetween(xAfter[6], xHead[6]).IsApproximatelyEqual(YawMatrix(0.25f), 1e-5f));
    }
}

TEST_F(Tevra_PosableAnimationTest, BonesOutsideTheSkinAreReportedAndLeaveThePoseAlone)
{
    Tevra_Animation xPlain("spine");
    TestPosable xPosable("spine", {0, 1, 2, 3, 4, 6, 9});
    xPosable.m_fSpineYaw = 0.8f;
    const std::vector<Tevra_Matrix> xExpected = Posed(xPlain);
    AssertCapture xAsserts;
    const std::vector<Tevra_Matrix> xActual = Posed(xPosable);
    EXPECT_TRUE(xAsserts.HasMessage("Posable bone outside the skin"));
    for (s32 i = 0; i < 8; ++i)
        EXPECT_TRUE(xActual[i].IsApproximatelyEqual(xExpected[i], 1e-6f)) << "bone " << i;
}
