// The animation instance: its list of running animations (handles, priorities, primaries old and new), its
// once-a-frame clock, its sound events and copies between instances.

#include "AnimationTestSupport.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Core/Tevra_LOS.h"

#include <vector>

using namespace AnimationTestSupport;
namespace HC = Tevra_HierarchyChunks;

namespace
{
struct PlayedSound
{
    u32 uSoundID;
    Tevra_Vector_3 xPosition;
    f32 fFirstRadius;
    f32 fSecondRadius;
    f32 fVolume;
};
std::vector<PlayedSound> s_xPlayed;

u32 SoundID(u32 uNameHash)
{
    return uNameHash;
}

bool Play(u32 uSoundID, const Tevra_Vector_3& rxPosition, f32 fFirst, f32 fSecond, f32 fVolume, f32)
{
    s_xPlayed.push_back({uSoundID, rxPosition, fFirst, fSecond, fVolume});
    return true;
}

class Tevra_AnimationTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        m_xSkin = HC::MakeChainSkin("chain", 3);
        LoadSkin(m_xSkin);
        HC::Animation xWalk = HC::MakeSwayAnimation("walk", m_xSkin, 3, 0.3f, 1.0f);
        xWalk.xSoundEvents = {{0.3f, 1}, {0.4f, 2}, {0.45f, 9}};
        LoadAnimation(xWalk);
        LoadAnimation(HC::MakeSwayAnimation("wave", m_xSkin, 3, 0.5f, 2.0f));
        LoadAnimation(HC::MakeSwayAnimation("long", HC::MakeChainSkin("long", 4), 2, 0.5f, 1.0f));
        Tevra_Animation_System::SoundHooks xHooks;
        xHooks.pfnGetSoundIDFromNameHash = SoundID;
        xHooks.pfnPlayOneShotSound3D = Play;
        Tevra_Animation_System::SetSoundHooks(xHooks);
        s_xPlayed.clear();
    }

    void TearDown() override
    {
        Tevra_Animation_System::SetSoundHooks({});
        EXPECT_EQ(Tevra_Animation_System::GetNumberOfStatuses(), 0u) << "every status goes back to the pool";
        AnimationTest::TearDown();
    }

    static std::vector<s32> Handles(const Tevra_Animation& rxAnimation)
    {
        std::vector<s32> xHandles;
        for (const Tevra_AnimStatus* pxStatus = rxAnimation.GetFirstStatus(); pxStatus;
             pxStatus = pxStatus->m_pxNextAnimStatus)
            xHandles.push_back(pxStatus->m_uHandle);
        return xHandles;
    }

    HC::Skin m_xSkin;
};
} // namespace

TEST_F(Tevra_AnimationTest, HandlesRunToTheLimitThenReuseTheLowestFree)
{
    Tevra_Animation xAnimation("chain");
    for (s32 i = 1; i < TEVRA_MAX_NO_OF_RUNNING_ANIMATIONS; ++i)
        ASSERT_EQ(xAnimation.AddSecondaryAnimationByName("wave", 1.0f, 0u, 0.0f), i);
    {
        AssertCapture xAsserts;
        EXPECT_EQ(xAnimation.AddSecondaryAnimationByName("wave", 1.0f, 0u, 0.0f), TEVRA_INVALID_HANDLE);
        EXPECT_TRUE(xAsserts.HasMessage("Reached maximum number of simultaneous animations (256)"));
    }
    xAnimation.RemoveSecondaryAnimation(7);
    xAnimation.RemoveSecondaryAnimation(3);
    EXPECT_EQ(xAnimation.AddSecondaryAnimationByName("wave", 1.0f, 0u, 0.0f), 3);
    EXPECT_EQ(xAnimation.AddSecondaryAnimationByName("wave", 1.0f, 0u, 0.0f), 7);

    // The primary and the invalid handle cannot be removed; nothing changes.
    AssertCapture xAsserts;
    xAnimation.RemoveSecondaryAnimation(TEVRA_PRIMARY_ANIMATION_HANDLE);
    xAnimation.RemoveSecondaryAnimation(TEVRA_INVALID_HANDLE);
    EXPECT_TRUE(xAsserts.HasMessage("Removing the primary animation isn't allowed"));
    EXPECT_TRUE(xAsserts.HasMessage("invalid handle"));
    EXPECT_EQ(Handles(xAnimation).size(), 256u);
    xAnimation.RemoveAllSecondaryAnimations();
    EXPECT_EQ(Handles(xAnimation), std::vector<s32>{0});
}

TEST_F(Tevra_AnimationTest, SecondariesRunInPriorityOrderNewestLastAmongEquals)
{
    Tevra_Animation xAnimation("chain");
    const s32 iA = xAnimation.AddSecondaryAnimationByName("wave", 1.0f, 0u, 0.0f);
    const s32 iB = xAnimation.AddSecondaryAnimationByName("wave", 1.0f, 0u, 0.0f);
    EXPECT_EQ(Handles(xAnimation), (std::vector<s32>{0, iA, iB}));
    // Setting A's priority again moves it behind every status of its priority.
    xAnimation.ChangeOneShotAnimPriority(iA, 0);
    EXPECT_EQ(Handles(xAnimation), (std::vector<s32>{0, iB, iA}));
    xAnimation.ChangeOneShotAnimPriority(iA, 5);
    const s32 iC = xAnimation.AddSecondaryAnimationByName("wave", 1.0f, 0u, 0.0f);
    EXPECT_EQ(Handles(xAnimation), (std::vector<s32>{0, iB, iC, iA}));
    xAnimation.ChangeOneShotAnimPriority(iC, -8);
    EXPECT_EQ(Handles(xAnimation), (std::vector<s32>{0, iC, iB, iA}));
    {
        // Out of range is reported and held to -8..7; the primary is not a one-shot.
        AssertCapture xAsserts;
        xAnimation.ChangeOneShotAnimPriority(iB, 12);
        EXPECT_TRUE(xAsserts.HasMessage("Priority out of range."));
        EXPECT_EQ(Handles(xAnimation), (std::vector<s32>{0, iC, iA, iB}));
        xAnimation.ChangeOneShotAnimPriority(TEVRA_PRIMARY_ANIMATION_HANDLE, 1);
        EXPECT_TRUE(xAsserts.HasMessage("failed to find animation to change priority"));
    }
}

TEST_F(Tevra_AnimationTest, AnimatedTweensKeepTheOldPrimaryUntilTheBlendEnds)
{
    Tevra_Animation xAnimation("chain");
    const u32 uWave = Tevra_HashName("wave");
    const u32 uWalk = Tevra_HashName("walk");
    // Nothing to blend from: a plain switch.
    xAnimation.SetPrimaryAnimationWithFlags(uWalk, TevraAnimationFlag_Loop | TevraAnimationFlag_AnimatedTween, 0.2f, 0);
    EXPECT_EQ(Handles(xAnimation), std::vector<s32>{0});
    EXPECT_FALSE(xAnimation.GetPrimaryStatus()->IsTweening());
    NextFrame();
    xAnimation.AdvanceTime(0.3f);

    // The old primary moves in front under a new handle and follows the new primary's clock.
    xAnimation.SetPrimaryAnimationWithFlags(uWave, TevraAnimationFlag_AnimatedTween_SyncTimers, 0.2f, 0);
    const std::vector<s32> xHandles = Handles(xAnimation);
    ASSERT_EQ(xHandles.size(), 2u);
    EXPECT_EQ(xHandles[1], 0);
    const Tevra_AnimStatus* pxOld = xAnimation.GetFirstStatus();
    EXPECT_EQ(pxOld->m_pxAnimation->NameHash, uWalk);
    EXPECT_TRUE(pxOld->m_uSyncWithPrimary);
    EXPECT_NEAR(xAnimation.GetNormalisedTime(0), 0.3f, 1e-6f) << "the new primary starts at the old one's time";
    EXPECT_EQ(xAnimation.GetPrimaryAnimationId(), uWave);

    NextFrame();
    xAnimation.AdvanceTime(0.1f);
    EXPECT_EQ(Handles(xAnimation).size(), 2u) << "still blending";
    EXPECT_EQ(pxOld->m_fTime, xAnimation.GetPrimaryStatus()->m_fTime);
    NextFrame();
    xAnimation.AdvanceTime(0.15f);
    EXPECT_EQ(Handles(xAnimation), std::vector<s32>{0}) << "the blend has ended";

    // Refused flags are reported and dropped.
    AssertCapture xAsserts;
    xAnimation.SetPrimaryAnimationWithFlags(uWalk, TevraAnimationFlag_AutoRemove, 0.0f, 0);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid flag"));
    EXPECT_FALSE(xAnimation.GetPrimaryStatus()->m_bAutoRemove);
}

TEST_F(Tevra_AnimationTest, ClocksAdvanceOnceAFrameAndSoundEventsPlayOnce)
{
    Tevra_Camera::SetProjectionVertical(Tevra_Camera::DEFAULT_VERTICAL_FOV, 1.0f);
    Tevra_Animation xAnimation("chain");
    xAnimation.SetPrimaryAnimationByName("walk", true, false, false);
    ASSERT_EQ(xAnimation.GetPrimaryAnimationId(), Tevra_HashName("walk"));
    {
        Tevra_ChunkWriter xWriter;
        HC::WriteSounds(xWriter, "chain", false, {{1, 0.5f, 2.0f, 20.0f, 1.0f, "skin_step"}});
        HC::WriteSounds(xWriter, "walk", true, {{1, 1, 1, 10, 1, "anim_step"}, {2, 0.7f, 3.0f, 30.0f, 1.0f, "anim_only"}});
        ASSERT_TRUE(Load(xWriter));
    }
    const Tevra_Vector_3 xPosition(5.0f, 0.0f, 50.0f);
    NextFrame();
    xAnimation.Update(xPosition, Tevra_Matrix(), 0.42f, 0);
    xAnimation.Update(xPosition, Tevra_Matrix(), 0.42f, 0);
    xAnimation.AdvanceTime(0.42f);
    EXPECT_NEAR(xAnimation.GetNormalisedTime(0), 0.42f, 1e-6f);

    // Key 1 comes from the skin's definitions before the animation's; key 2 only the animation has; key 9 none.
    // The first radius handed to the sound is the outer one.
    ASSERT_EQ(s_xPlayed.size(), 2u);
    EXPECT_EQ(s_xPlayed[0].uSoundID, Tevra_HashName("skin_step"));
    EXPECT_EQ(s_xPlayed[0].fFirstRadius, 20.0f);
    EXPECT_EQ(s_xPlayed[0].fSecondRadius, 2.0f);
    EXPECT_EQ(s_xPlayed[0].fVolume, 0.5f);
    EXPECT_EQ(s_xPlayed[0].xPosition, xPosition);
    EXPECT_EQ(s_xPlayed[1].uSoundID, Tevra_HashName("anim_only"));

    // The next frame passes nothing with a sound.
    NextFrame();
    xAnimation.Update(xPosition, Tevra_Matrix(), 0.1f, 0);
    EXPECT_EQ(s_xPlayed.size(), 2u);
    // A step of -1 is the frame time.
    NextFrame();
    xAnimation.AdvanceTime(-1.0f);
    EXPECT_NEAR(xAnimation.GetNormalisedTime(0), 0.52f + Tevra_Timers::GetFrameTime(), 1e-5f);
}

// A playback speed scales the clock: a negative one runs a looping animation backwards through its wrap, 0 holds
// it, and a play that turns round ends at its other end.
TEST_F(Tevra_AnimationTest, APlaybackSpeedScalesTheClockAndANegativeOneRunsItBackwards)
{
    Tevra_Animation xAnimation("chain");
    xAnimation.SetPrimaryAnimationByName("walk", true, false, false); // one second long
    NextFrame();
    xAnimation.SetAnimationSpeed(2.0f, 0);
    xAnimation.AdvanceTime(0.1f);
    EXPECT_NEAR(xAnimation.GetNormalisedTime(0), 0.2f, 1e-5f);
    NextFrame();
    xAnimation.SetAnimationSpeed(-1.0f, 0);
    xAnimation.AdvanceTime(0.3f);
    EXPECT_NEAR(xAnimation.GetNormalisedTime(0), 0.9f, 1e-5f) << "back through the loop's wrap";
    NextFrame();
    xAnimation.SetAnimationSpeed(0.0f, 0);
    xAnimation.AdvanceTime(5.0f);
    EXPECT_NEAR(xAnimation.GetNormalisedTime(0), 0.9f, 1e-5f);

    Tevra_Animation xOnce("chain");
    xOnce.SetPrimaryAnimationByName("walk", false, false, false);
    NextFrame();
    xOnce.AdvanceTime(0.4f);
    NextFrame();
    xOnce.SetAnimationSpeed(-1.0f, 0);
    xOnce.AdvanceTime(0.5f);
    EXPECT_NEAR(xOnce.GetNormalisedTime(0), 0.0f, 1e-5f);
    EXPECT_TRUE(xOnce.GetPrimaryStatus()->m_bFinished);
}

TEST_F(Tevra_AnimationTest, AnimationsAndCopiesMustFitTheSkin)
{
    Tevra_Animation xAnimation("chain");
    xAnimation.SetPrimaryAnimationByName("walk", true, false, false);
    {
        // "long" moves four bones; the chain has three.
        AssertCapture xAsserts;
        xAnimation.SetPrimaryAnimationByName("long", true, false, false);
        EXPECT_EQ(xAnimation.AddSecondaryAnimationByName("long", 1.0f, 0u, 0.0f), TEVRA_INVALID_HANDLE);
        EXPECT_TRUE(xAsserts.HasMessage("skin chain (3 bones) has fewer bones than anim long (4 bones)"));
        xAnimation.SetPrimaryAnimationByName("missing", true, false, false);
        EXPECT_TRUE(xAsserts.HasMessage("Anim 'missing' not found"));
        EXPECT_EQ(xAnimation.GetPrimaryAnimationId(), Tevra_HashName("walk"));
    }

    // A copy between skins of different bone counts would overrun the pose storage: it is refused.
    LoadSkin(HC::MakeChainSkin("five", 5));
    Tevra_Animation xFive("five");
    xFive.SetPrimaryAnimationByName("long", true, false, false);
    xFive.AddSecondaryAnimationByName("wave", 0.5f, 0u, 0.0f);
    {
        AssertCapture xAsserts;
        EXPECT_FALSE(xAnimation.CopyFrom(xFive, false, true, false));
        EXPECT_TRUE(xAsserts.HasMessage("Skins of different bone counts"));
        EXPECT_EQ(xAnimation.GetPrimaryAnimationId(), Tevra_HashName("walk"));
    }
    // With the skin copied too, the pose storage takes the source's size and every status comes across.
    xFive.GetTweenStorage().m_pxOutputPose[4].Position = {1.0f, 2.0f, 3.0f};
    xFive.GetTweenStorage().m_bPoseValid = true;
    ASSERT_TRUE(xAnimation.CopyFrom(xFive, true, true, false));
    EXPECT_EQ(xAnimation.GetSkin(), xFive.GetSkin());
    EXPECT_EQ(xAnimation.GetTweenStorage().m_iNumberOfBones, 5);
    EXPECT_EQ(xAnimation.GetTweenStorage().m_pxOutputPose[4].Position, Tevra_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Handles(xAnimation), Handles(xFive));
    EXPECT_EQ(xAnimation.GetWeight(1), 0.5f);

    // A copy of the same skin takes only the primary unless asked for all.
    Tevra_Animation xCopy(xFive);
    EXPECT_EQ(Handles(xCopy), std::vector<s32>{0});
    EXPECT_EQ(xCopy.GetPrimaryAnimationId(), Tevra_HashName("long"));
}

namespace
{
// A flat floor at y = 2 of material 7, counting its probes.
struct FloorProbe
{
    static inline s32 s_iProbes = 0;
    static inline f32 s_fLastLength = 0.0f;
    static inline bool s_bFloor = true;

    static bool Test(const Tevra_Vector_3& rxStart, const Tevra_Vector_3& rxDirection, f32 fLength, f32& rfDistance,
                     s16& riMaterial)
    {
        ++s_iProbes;
        s_fLastLength = fLength;
        EXPECT_EQ(rxDirection, Tevra_Vector_3(0.0f, 1.0f, 0.0f)) << "straight down: y points down";
        const f32 fDistance = 2.0f - rxStart.y;
        if (!s_bFloor || fDistance < 0.0f || fDistance > fLength)
            return false;
        rfDistance = fDistance;
        riMaterial = 7;
        return true;
    }
};
} // namespace

TEST_F(Tevra_AnimationTest, TheGroundIsProbedAgainOnlyAfterAMoveOfAHundredthAndChildrenStandOnTheirRoot)
{
    Tevra_Animation::SetGroundTest(&FloorProbe::Test);
    FloorProbe::s_iProbes = 0;
    FloorProbe::s_bFloor = true;
    Tevra_Animation xAnimation("chain");
    xAnimation.SetPosition({0.0f, 0.5f, 0.0f});

    f32 fOffset = 0.0f;
    EXPECT_FLOAT_EQ(xAnimation.UpdateGroundOffset(fOffset, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(fOffset, 1.5f);
    EXPECT_EQ(FloorProbe::s_fLastLength, Tevra_Animation::DEFAULT_GROUND_PROBE_LENGTH);
    EXPECT_EQ(xAnimation.GetGroundMaterial(), 7);
    EXPECT_EQ(FloorProbe::s_iProbes, 1);

    // A move just short of 0.01 keeps the probe; one of 0.01 makes the next query probe again.
    xAnimation.SetPosition({0.009f, 0.5f, 0.0f});
    xAnimation.UpdateGroundOffset(fOffset, 0.0f);
    EXPECT_EQ(FloorProbe::s_iProbes, 1);
    xAnimation.SetPosition({0.009f, 0.5f, 0.01f});
    EXPECT_EQ(FloorProbe::s_iProbes, 1) << "only a query probes";
    xAnimation.UpdateGroundOffset(fOffset, 0.0f);
    EXPECT_EQ(FloorProbe::s_iProbes, 2);

    // A child answers with its root's ground and does not probe for itself.
    Tevra_Animation xChild("chain");
    xChild.SetPosition({5.0f, -3.0f, 5.0f});
    xChild.m_pxParentAnimation = &xAnimation;
    EXPECT_FLOAT_EQ(xChild.UpdateGroundOffset(fOffset, 0.0f), 2.0f);
    EXPECT_EQ(xChild.GetGroundMaterial(), 7);
    EXPECT_EQ(FloorProbe::s_iProbes, 2);
    xChild.m_pxParentAnimation = nullptr;

    // A copy takes the ground it stands on with the flag that vouches for it.
    Tevra_Animation xCopy("chain");
    ASSERT_TRUE(xCopy.CopyFrom(xAnimation, false, false, false));
    EXPECT_EQ(xCopy.GetGroundMaterial(), 7);
    EXPECT_FLOAT_EQ(xCopy.UpdateGroundOffset(fOffset, 0.0f), 2.0f);
    EXPECT_EQ(FloorProbe::s_iProbes, 2);

    // Nothing below within the probe: the ground is the probe's length away and has no material.
    FloorProbe::s_bFloor = false;
    xAnimation.SetPosition({1.0f, 0.5f, 0.0f});
    EXPECT_FLOAT_EQ(xAnimation.UpdateGroundOffset(fOffset, 5.0f), 0.5f + 4.9f);
    EXPECT_FLOAT_EQ(fOffset, 4.9f);
    EXPECT_EQ(FloorProbe::s_fLastLength, 5.0f);
    EXPECT_EQ(xAnimation.GetGroundMaterial(), Tevra_Animation::NO_GROUND_MATERIAL);
    Tevra_Animation::SetGroundTest(nullptr);
}

namespace
{
// The level: a floor at y = 3 of material 5. The entities: one (GUID 42) whose box holds every probe's start.
bool LevelFloor(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult)
{
    const f32 fDistance = 3.0f - pxQuery->m_xStart.y;
    if (fDistance < 0.0f || fDistance >= pxResult->m_fDistance)
        return false;
    pxResult->m_fDistance = fDistance;
    pxResult->m_uMaterial = 5;
    return true;
}

void OwnBody(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult, Tevra_LOS::EntityHitFunction, void*)
{
    if (pxQuery->m_uEntityToIgnore == 42)
        return;
    pxResult->m_fDistance = 0.0f;
    pxResult->m_uEntity = 42;
    pxResult->m_uMaterial = 9;
}
} // namespace

TEST_F(Tevra_AnimationTest, TheGroundIsTheLevelOrAnotherEntityBelowButNeverTheInstancesOwn)
{
    Tevra_LOS::SetLevelTest(&LevelFloor);
    Tevra_LOS::SetEntityPass(&OwnBody);
    Tevra_Animation xOwned("chain");
    xOwned.SetOwnerGuid(42);
    xOwned.SetPosition({0.0f, 1.0f, 0.0f});
    f32 fOffset = 0.0f;
    EXPECT_FLOAT_EQ(xOwned.UpdateGroundOffset(fOffset, 0.0f), 3.0f);
    EXPECT_EQ(xOwned.GetGroundMaterial(), 5);

    // Without an owner the entity is something else to stand on.
    Tevra_Animation xFree("chain");
    xFree.SetPosition({0.0f, 1.0f, 0.0f});
    EXPECT_FLOAT_EQ(xFree.UpdateGroundOffset(fOffset, 0.0f), 0.9f);
    EXPECT_EQ(xFree.GetGroundMaterial(), 9);
    Tevra_LOS::SetLevelTest(nullptr);
    Tevra_LOS::SetEntityPass(nullptr);
}
