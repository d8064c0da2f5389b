// The hierarchy system: sampling and the motion track, pose building and blending, bone transforms, and the
// once-a-frame placement that tests every camera before anything is built or drawn.

#include "AnimationTestSupport.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Project_Hierarchy.h"
#include "Independent/Core/Tevra_Maths.h"

#include <vector>

using namespace AnimationTestSupport;
namespace HC = Tevra_HierarchyChunks;

namespace
{
using Tevra_Maths::HALF_PI;

// One call of a draw hook. bCharacter tells which of the two hooks was called, and uMask has one
// bit for each camera: 1 for camera 0, 2 for camera 1.
struct Drawn
{
    bool bCharacter;
    u32 uMask;
    u32 uFlags;
    Tevra_Vector_3 xCentre;
};
// The hooks carry no state of their own, so they write to these statics and the tests read them.
// SetUp empties them, as they outlive each fixture.
std::vector<Drawn> s_xDrawn;
std::vector<u32> s_xQueued;
// The answers that the render hooks give when the system asks; a test changes them to steer the
// next placement.
bool s_bCollecting = false;
bool s_bModuleVisible = true;

void DrawCharacter(Tevra_Animation&, u32 uMask, u32 uFlags, const Tevra_Vector_3& rxCentre, f32)
{
    s_xDrawn.push_back({true, uMask, uFlags, rxCentre});
}

void DrawObject(Tevra_Animation&, u32 uMask, u32 uFlags, const Tevra_Vector_3& rxCentre, f32)
{
    s_xDrawn.push_back({false, uMask, uFlags, rxCentre});
}

// Keeps only the camera mask, which is enough to show that the instance was queued once and for
// which views.
void Queue(Tevra_Animation&, const Tevra_Vector_3&, const Tevra_Matrix&, u32 uMask, u32, const Tevra_Vector_3&, f32)
{
    s_xQueued.push_back(uMask);
}

class Tevra_Hierarchy_SystemTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        s_xDrawn.clear();
        s_xQueued.clear();
        s_bCollecting = false;
        s_bModuleVisible = true;
        Tevra_Project_Hierarchy::Hooks xGame;
        xGame.pfnRenderCharacter = DrawCharacter;
        xGame.pfnRenderObjectHierarchy = DrawObject;
        Tevra_Project_Hierarchy::SetHooks(xGame);
        Tevra_Hierarchy_Render::Hooks xRender;
        xRender.pfnIsSortedRenderCollecting = [] { return s_bCollecting; };
        xRender.pfnAddSortedAnimation = Queue;
        xRender.pfnIsInVisibleModule = [](Tevra_Animation&, const Tevra_Vector_3&, const Tevra_Matrix&) { return s_bModuleVisible; };
        Tevra_Hierarchy_Render::SetHooks(xRender);
        // The counts belong to the system and not to a test, so they start from 0 here for the
        // test that checks exact totals.
        Tevra_Hierarchy_System::ClearRenderStatistics();
        // Two views at the origin, both looking along +z.
        Tevra_Camera::SetNumberOfCameras(2);
        // Camera 1 is reset first so that camera 0 is the current one when the test begins.
        for (u32 u : {1u, 0u})
        {
            Tevra_Camera::SetCurrentCamera(u);
            Tevra_Camera::ResetCurrentCamera();
        }
    }

    void TearDown() override
    {
        // Empty hooks take this file's functions out of the system before another fixture uses it.
        Tevra_Project_Hierarchy::SetHooks({});
        Tevra_Hierarchy_Render::SetHooks({});
        // Both switches are global. The queue test leaves SetDrawAlways on when it ends, and later
        // tests would then draw without their visibility tests.
        Tevra_Hierarchy_System::SetCurrentCameraOnly(false);
        Tevra_Hierarchy_System::SetDrawAlways(false);
        AnimationTest::TearDown();
    }

    // A yaw of 0 looks along +z and PI along -z. The camera stays current afterwards, and the
    // visibility test relies on that when it sets the entity to ignore.
    static void LookAlong(u32 uCamera, f32 fYaw)
    {
        Tevra_Camera::SetCurrentCamera(uCamera);
        Tevra_Matrix xOrientation;
        AxisAngle(fYaw, {0, 1, 0}).ToMatrix(xOrientation);
        Tevra_Camera::SetOrientation(xOrientation);
    }

    // A one-bone skin whose sphere (the rest box, radius about 0.17) sits at its origin.
    void LoadPoint()
    {
        LoadSkin(HC::MakeChainSkin("point", 1));
        HC::Animation xSpin;
        xSpin.xName = "spin";
        // Each pair is a time and an angle, and the position's x equals the angle. Over this track
        // x is therefore the normalised time itself: 0.25 at a quarter of the way.
        xSpin.xTracks.push_back(YawTrack({{0, 0}, {1, 1}}));
        LoadAnimation(xSpin);
    }
};
} // namespace

TEST_F(Tevra_Hierarchy_SystemTest, SamplingTakesTheEndKeysAtZeroAndOne)
{
    HC::Animation xAnimation;
    xAnimation.xName = "inner";
    xAnimation.xTracks.push_back(YawTrack({{0.2f, 0.0f}, {0.8f, 1.0f}}));
    xAnimation.xTracks.push_back(YawTrack({{0.0f, 0.0f}, {0.25f, 1.0f}, {1.0f, 2.0f}}));
    // A track with no keys, for the check that the outputs are left alone.
    xAnimation.xTracks.push_back(HC::Track());
    HC::CompressedAnimation xPacked = HC::Compress(xAnimation);
    // Both forms are loaded together and found by name, so the packed one needs a name of its own.
    xPacked.xName = "inner_packed";
    Tevra_ChunkWriter xWriter;
    HC::WriteAnimation(xWriter, xAnimation);
    HC::WriteCompressedAnimation(xWriter, xPacked);
    ASSERT_TRUE(Load(xWriter));

    // One sample and its expected angle. Track 1 at 0.625 is (0.625 - 0.25) / (1 - 0.25) = 0.5 of
    // the way through its second segment, so the angle is halfway from 1 to 2, which is 1.5.
    struct Case
    {
        s32 iTrack;
        f32 fTime;
        f32 fAngle; // the blended position's x is the angle
    };
    // Keys stored at 0.2 and 0.8 count as 0 and 1; inner keys choose the segment by their times.
    const Case axCases[] = {{0, 0.0f, 0.0f}, {0, 0.5f, 0.5f}, {0, 1.0f, 1.0f}, {0, 0.1f, 0.1f},
                            {1, 0.25f, 1.0f}, {1, 0.625f, 1.5f}, {1, 0.125f, 0.5f}};
    for (const char* pcName : {"inner", "inner_packed"})
    {
        const Tevra_Hierarchy_Animation& rxAnimation = *Tevra_Hierarchy_System::FindAnimationByName(pcName);
        // Packed rotations keep 10 bits a component and packed times 16 bits.
        const bool bPacked = rxAnimation.HasCompressedKeyFrames();
        // The dot product of two rotations that differ by an angle d is cos(d / 2), so 2e-3 allows
        // about 0.13 radians and 1e-5 about 0.009.
        const f32 fTolerance = bPacked ? 2e-3f : 1e-5f;
        for (const Case& rxCase : axCases)
        {
            Tevra_Vector_3 xPosition;
            Tevra_Quat xRotation;
            Tevra_Hierarchy_System::SampleBone(rxAnimation, rxCase.iTrack, rxCase.fTime, &xPosition, &xRotation);
            EXPECT_NEAR(xPosition.x, rxCase.fAngle, bPacked ? 1e-4f : 1e-5f) << pcName << " " << rxCase.fTime;
            // A quaternion and its negative are the same rotation, so the sign of the dot product
            // is dropped; 1 means equal.
            EXPECT_NEAR(std::fabs(xRotation.Dot(AxisAngle(rxCase.fAngle, {0, 1, 0}))), 1.0f, fTolerance)
                << pcName << " " << rxCase.fTime;
        }
        // A track without keys leaves the outputs alone; a track beyond the animation is reported.
        Tevra_Vector_3 xUntouched(7, 7, 7);
        // Null for the rotation asks for the position alone.
        Tevra_Hierarchy_System::SampleBone(rxAnimation, 2, 0.5f, &xUntouched, nullptr);
        EXPECT_EQ(xUntouched, Tevra_Vector_3(7, 7, 7));
        AssertCapture xAsserts;
        // The tracks are 0 to 2, so 3 is the first index out of range.
        Tevra_Hierarchy_System::SampleBone(rxAnimation, 3, 0.5f, &xUntouched, nullptr);
        EXPECT_TRUE(xAsserts.HasMessage("Invalid bone index"));
    }
}

TEST_F(Tevra_Hierarchy_SystemTest, MotionTrackGivesVelocityAndTurnPerSegment)
{
    HC::Animation xAnimation;
    xAnimation.xName = "stride";
    // The bone stands still. The movement is in the motion track, which is kept apart from the
    // bone tracks and is what the calls below read.
    xAnimation.xTracks.push_back(YawTrack({{0, 0}}));
    xAnimation.xMotionTrack = YawTrack({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 3.0f}});
    LoadAnimation(xAnimation);
    const Tevra_Hierarchy_Animation& rxAnimation = *Tevra_Hierarchy_System::FindAnimationByName("stride");

    // At 0.7 the segment 0.5..1, half of a 2 s pass, moves from (1, 0, 0) to (3, 0, 0) and turns by 2 radians.
    Tevra_Vector_3 xVelocity;
    // The segment lasts 0.5 * 2 s = 1 s and covers 2 units, hence a speed of 2. The first segment
    // covers 1 unit in the same time, so picking the wrong one would give 1.
    ASSERT_TRUE(Tevra_Hierarchy_System::GetMarkerVelocity(rxAnimation, 0.7f, 2.0f, &xVelocity));
    ExpectVectorNear(xVelocity, {2, 0, 0}, 1e-5f);
    Tevra_Vector_3 xAxis;
    f32 fSpeed = 0.0f;
    ASSERT_TRUE(Tevra_Hierarchy_System::GetMotionTurn(rxAnimation, 0.7f, 2.0f, &xAxis, &fSpeed));
    ExpectVectorNear(xAxis, {0, 1, 0}, 1e-5f);
    // The angle goes from 1 to 3 radians in that same second, so the speed is 2 radians a second
    // about +y.
    EXPECT_NEAR(fSpeed, 2.0f, 1e-4f);
    Tevra_Vector_3 xPosition;
    Tevra_Quat xRotation;
    // Unlike the two rates, this is a blended position: 0.75 is halfway through the segment,
    // between x = 1 and x = 3.
    ASSERT_TRUE(Tevra_Hierarchy_System::GetAnimationTransform(rxAnimation, 0.75f, xPosition, xRotation));
    ExpectVectorNear(xPosition, {2, 0, 0}, 1e-5f);

    AssertCapture xAsserts;
    // The segment's length in seconds is the divisor, so a duration of 0 has no answer; the call
    // fails instead of returning a huge number.
    EXPECT_FALSE(Tevra_Hierarchy_System::GetMarkerVelocity(rxAnimation, 0.7f, 0.0f, &xVelocity));
    EXPECT_TRUE(xAsserts.HasMessage("Can't get velocity without a duration"));
    // A time outside 0..1 is reported and held to it.
    ASSERT_TRUE(Tevra_Hierarchy_System::GetMarkerVelocity(rxAnimation, 1.5f, 2.0f, &xVelocity));
    // Held to 1, the time falls in the last segment, which gives the same velocity as at 0.7.
    ExpectVectorNear(xVelocity, {2, 0, 0}, 1e-5f);
    // One report for the missing duration and one for the time out of range.
    EXPECT_EQ(xAsserts.Count(), 2u);
}

TEST_F(Tevra_Hierarchy_SystemTest, BonesOfAPosedChainLandWhereTheyShould)
{
    LoadSkin(HC::MakeChainSkin("chain", 3));
    HC::Animation xPose;
    xPose.xName = "pose";
    xPose.xTracks.resize(3);
    // Each key holds a rotation, a position and a time. With a single key the pose is the same at
    // every time.
    xPose.xTracks[0].xKeys = {{Tevra_Quat(), {1, 0, 0}, 0}};
    xPose.xTracks[1].xKeys = {{AxisAngle(HALF_PI, {0, 0, 1}), {0, -1, 0}, 0}};
    xPose.xTracks[2].xKeys = {{Tevra_Quat(), {0, -1, 0}, 0}};
    LoadAnimation(xPose);

    Tevra_Animation xAnimation("chain");
    xAnimation.SetPrimaryAnimationByName("pose", false, false, false);
    Tevra_Matrix xOrientation;
    AxisAngle(HALF_PI, {0, 1, 0}).ToMatrix(xOrientation); // x turns to -z
    NextFrame();
    // The instance stands at x = 10, level with cameras that look along +z, so neither sees it.
    // RENDER_ALWAYS_BUILD gets the pose built all the same, and RENDER_BUILD_ONLY keeps it from
    // being drawn.
    xAnimation.SetTransform({10, 0, 0}, xOrientation,
                            Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD | Tevra_Hierarchy_System::RENDER_BUILD_ONLY);
    // Takes no instance, so it has to follow the placement whose bones are wanted.
    Tevra_Hierarchy_System::CalculateBoneTransforms();
    // Model space: bone 0 at (1, 0, 0); bone 1 one below; bone 1's quarter turn about z sends bone 2's (0, -1, 0)
    // along +x: (2, -1, 0). The instance's quarter turn about y sends x to -z, then it moves by (10, 0, 0).
    ExpectVectorNear(Tevra_Hierarchy_System::GetBonePosition(0), {10, 0, -1}, 1e-5f);
    // From (1, -1, 0) in model space: x = 1 becomes z = -1, y stays, and the move adds 10 to x.
    ExpectVectorNear(Tevra_Hierarchy_System::GetBonePosition(1), {10, -1, -1}, 1e-5f);
    ExpectVectorNear(Tevra_Hierarchy_System::GetBonePosition(2), {10, -1, -2}, 1e-5f);
    // Follows a direction through both turns: bone 1's turn, inherited by bone 2, sends down to
    // +x, and the instance's turn sends +x to -z.
    Tevra_Vector_3 xDown(0, -1, 0);
    xDown.MultiplyByMatrix(Tevra_Hierarchy_System::GetBoneOrientation(2));
    ExpectVectorNear(xDown, {0, 0, -1}, 1e-5f);
    // A placement marks the pose valid, which a later tween needs in order to start from it.
    EXPECT_TRUE(xAnimation.GetTweenStorage().m_bPoseValid);

    // World-space transforms written directly are answered unchanged until the next calculation.
    Tevra_Hierarchy_System::SetWorldSpaceBoneTransform(1, {5, 5, 5}, Tevra_Matrix());
    // The tolerance of 0 shows that the stored values come back without passing through the
    // instance's transform again.
    ExpectVectorNear(Tevra_Hierarchy_System::GetBonePosition(1), {5, 5, 5}, 0.0f);
    Tevra_Hierarchy_System::CalculateBoneTransforms();
    ExpectVectorNear(Tevra_Hierarchy_System::GetBonePosition(1), {10, -1, -1}, 1e-5f);
}

TEST_F(Tevra_Hierarchy_SystemTest, StatusesBlendByWeightTweenAndAddition)
{
    LoadSkin(HC::MakeChainSkin("chain", 2));
    // Makes a still pose of two bones. Bone 1 gets a key only on request; otherwise its track is
    // there but empty.
    auto Single = [](const char* pcName, f32 fAngle, Tevra_Vector_3 xPosition, bool bAdditive, bool bBoneOne) {
        HC::Animation xAnimation;
        xAnimation.xName = pcName;
        xAnimation.bAdditive = bAdditive;
        xAnimation.xTracks.resize(2);
        xAnimation.xTracks[0].xKeys = {{AxisAngle(fAngle, {0, 1, 0}), xPosition, 0}};
        if (bBoneOne)
            xAnimation.xTracks[1].xKeys = {{AxisAngle(fAngle, {0, 1, 0}), xPosition, 0}};
        return xAnimation;
    };
    LoadAnimation(Single("base", 0.0f, {0, 0, 0}, false, true));
    LoadAnimation(Single("turn", 1.0f, {2, 0, 0}, false, false));
    LoadAnimation(Single("lift", 0.5f, {0, -1, 0}, true, false));

    struct Case
    {
        const char* pcWhat;
        const char* pcSecondary;
        f32 fWeight;
        f32 fAngle;
        Tevra_Vector_3 xPosition;
    };
    // The base is at angle 0 and the origin, so the secondary's share can be read directly: half
    // of "turn" is angle 0.5 and x = 1. If "lift" obeyed its weight of 0.25, y would be -0.25 and
    // not -1.
    const Case axCases[] = {
        {"full weight replaces", "turn", 1.0f, 1.0f, {2, 0, 0}},
        {"half weight blends halfway", "turn", 0.5f, 0.5f, {1, 0, 0}},
        {"additive ignores its weight", "lift", 0.25f, 0.5f, {0, -1, 0}},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_Animation xAnimation("chain");
        xAnimation.SetPrimaryAnimationByName("base", false, false, false);
        xAnimation.AddSecondaryAnimationByName(rxCase.pcSecondary, rxCase.fWeight, 0u, 0.0f);
        // Called directly, so neither a camera nor a placement has a say in whether the pose is
        // built.
        Tevra_Hierarchy_System::BuildPose(xAnimation, 0, 1);
        const Tevra_Hierarchy_BonePose* pxPose = xAnimation.GetTweenStorage().m_pxOutputPose;
        EXPECT_NEAR(std::fabs(pxPose[0].Rotation.Dot(AxisAngle(rxCase.fAngle, {0, 1, 0}))), 1.0f, 1e-6f)
            << rxCase.pcWhat;
        ExpectVectorNear(pxPose[0].Position, rxCase.xPosition, 1e-6f);
        // The secondaries have no keys for bone 1: it keeps the primary's pose, which is also kept as the
        // primary pose.
        EXPECT_NEAR(pxPose[1].Rotation.w, 1.0f, 1e-6f) << rxCase.pcWhat;
        // Still at the origin for bone 0, so blending writes to the output pose and leaves the
        // primary pose as it was sampled.
        ExpectVectorNear(xAnimation.GetTweenStorage().m_pxPrimaryPose[0].Position, {0, 0, 0}, 0.0f);
    }

    // A plain tween of the primary blends from the pose as it stood: halfway through, halfway between.
    Tevra_Animation xAnimation("chain");
    xAnimation.SetPrimaryAnimationByName("turn", false, false, false);
    Tevra_Hierarchy_System::BuildPose(xAnimation, 0, 1);
    // BuildPose was called without a placement, so the test marks the pose valid itself. The
    // change of animation on the next line then has a pose to tween from.
    xAnimation.GetTweenStorage().m_bPoseValid = true;
    xAnimation.SetPrimaryAnimationByName("base", false, 0.2f, false, 0.0f);
    EXPECT_TRUE(xAnimation.GetTweenStorage().m_bTweenFromValid);
    NextFrame();
    // 0.1 s of the 0.2 s tween is half of it, so x is halfway from 2 in "turn" to 0 in "base".
    xAnimation.AdvanceTime(0.1f);
    Tevra_Hierarchy_System::BuildPose(xAnimation, 0, 1);
    ExpectVectorNear(xAnimation.GetTweenStorage().m_pxOutputPose[0].Position, {1, 0, 0}, 1e-6f);
}

TEST_F(Tevra_Hierarchy_SystemTest, ThePoseIsBuiltOnlyForACameraThatSeesIt)
{
    LoadPoint();
    Tevra_Animation xAnimation("point");
    xAnimation.SetPrimaryAnimationByName("spin", true, false, false);
    const Tevra_Matrix xIdentity;

    // One placement: the yaw of each camera, the owner and flags, and what should follow. Building
    // and drawing are separate answers, since a pose can be built without being drawn.
    struct Case
    {
        const char* pcWhat;
        f32 fYaw0;
        f32 fYaw1;
        Tevra_Guid uOwner;
        u32 uFlags;
        Tevra_Vector_3 xPosition;
        u32 uDrawnMask; // 0: not drawn
        bool bBuilt;
    };
    using Tevra_Maths::PI;
    // Masks add up by camera, so 3 is both. In the third case both cameras face the instance, but
    // camera 0 ignores entity 1234, its owner, which leaves 2. With RENDER_NO_FRUSTUM_TEST the
    // mask is 3 although both cameras look away.
    const Case axCases[] = {
        {"camera 1 alone", PI, 0.0f, TEVRA_GUID_UNREGISTERED, 0, {0, 0, 10}, 2, true},
        {"both cameras", 0.0f, 0.0f, TEVRA_GUID_UNREGISTERED, 0, {0, 0, 10}, 3, true},
        {"the owner's own camera skips it", 0.0f, 0.0f, 1234, 0, {0, 0, 10}, 2, true},
        {"nobody", PI, PI, TEVRA_GUID_UNREGISTERED, 0, {0, 0, 10}, 0, false},
        {"nobody, built all the same", PI, PI, TEVRA_GUID_UNREGISTERED, Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD,
         {0, 0, 10}, 0, true},
        {"built, not drawn", 0.0f, 0.0f, TEVRA_GUID_UNREGISTERED, Tevra_Hierarchy_System::RENDER_BUILD_ONLY,
         {0, 0, 10}, 0, true},
        {"no frustum test", PI, PI, TEVRA_GUID_UNREGISTERED, Tevra_Hierarchy_System::RENDER_NO_FRUSTUM_TEST,
         {0, 0, 10}, 3, true},
        {"far off to the side", 0.0f, 0.0f, TEVRA_GUID_UNREGISTERED, 0, {100, 0, 10}, 0, false},
    };
    for (const Case& rxCase : axCases)
    {
        LookAlong(0, rxCase.fYaw0);
        // Applies to the current camera, so it has to come between the two LookAlong calls; after
        // the second it would fall on camera 1.
        Tevra_Camera::SetEntityToIgnore(1234);
        LookAlong(1, rxCase.fYaw1);
        xAnimation.SetOwnerGuid(rxCase.uOwner);
        s_xDrawn.clear();
        // A new frame for each case. Otherwise the pose frame left by the case before would equal
        // the present one and pass for a fresh build.
        NextFrame();
        xAnimation.SetTransform(rxCase.xPosition, xIdentity, rxCase.uFlags);
        EXPECT_EQ(xAnimation.GetLastPoseFrame() == static_cast<s32>(Tevra_Timers::GetFrameCount()), rxCase.bBuilt)
            << rxCase.pcWhat;
        if (!rxCase.uDrawnMask)
        {
            EXPECT_TRUE(s_xDrawn.empty()) << rxCase.pcWhat;
            continue;
        }
        // Two cameras that see the instance still make one draw call, with both bits in its mask.
        ASSERT_EQ(s_xDrawn.size(), 1u) << rxCase.pcWhat;
        EXPECT_EQ(s_xDrawn[0].uMask, rxCase.uDrawnMask) << rxCase.pcWhat;
        EXPECT_FALSE(s_xDrawn[0].bCharacter);
        ExpectVectorNear(s_xDrawn[0].xCentre, rxCase.xPosition, 1e-5f);
    }
    // The four cases with a mask other than 0. The case seen by both cameras counts once, and a
    // pose that is built but not drawn does not count.
    EXPECT_EQ(Tevra_Hierarchy_System::GetNumberOfObjectHierarchiesRendered(), 4);
    EXPECT_EQ(Tevra_Hierarchy_System::GetNumberOfCharactersRendered(), 0);
}

TEST_F(Tevra_Hierarchy_SystemTest, APoseIsBuiltOnceAFrame)
{
    LoadPoint();
    Tevra_Animation xAnimation("point");
    xAnimation.SetPrimaryAnimationByName("spin", true, false, false);
    NextFrame();
    // Starts a quarter of the way in, where the bone's x is 0.25.
    xAnimation.SetPrimaryAnimationAtTime(Tevra_HashName("spin"), 0.25f, 1.0f, TevraAnimationFlag_Loop, 0.0f);
    xAnimation.SetTransform({0, 0, 10}, Tevra_Matrix(), 0);
    // A copy, not a reference: the output pose is written again in the next frame.
    const Tevra_Vector_3 xFirst = xAnimation.GetTweenStorage().m_pxOutputPose[0].Position;
    EXPECT_NEAR(xFirst.x, 0.25f, 1e-6f);
    // The clock moves within the frame; a second placement draws again but does not build again.
    xAnimation.SetNormalisedTime(0.75f, 0);
    xAnimation.SetTransform({0, 0, 10}, Tevra_Matrix(), 0);
    // Compared exactly, because a second build at 0.75 would have moved the bone; the draw count
    // below shows that the placement itself was not skipped.
    EXPECT_EQ(xAnimation.GetTweenStorage().m_pxOutputPose[0].Position, xFirst);
    EXPECT_EQ(s_xDrawn.size(), 2u);
    NextFrame();
    xAnimation.SetTransform({0, 0, 10}, Tevra_Matrix(), 0);
    // The new time was kept all along and takes effect with the first build of the next frame.
    EXPECT_NEAR(xAnimation.GetTweenStorage().m_pxOutputPose[0].Position.x, 0.75f, 1e-6f);
}

TEST_F(Tevra_Hierarchy_SystemTest, QueuesCameraPassesAndTheHUDsModels)
{
    // A character skin: drawn by the character hook.
    HC::Skin xSkin = HC::MakeChainSkin("figure", 2);
    // A section count above 0 is what sends this skin to the character hook; the skins of the
    // other tests go to the object hook.
    xSkin.iCharacterSections = 1;
    LoadSkin(xSkin);
    Tevra_Animation xAnimation("figure");

    // While the sorted-render queue collects, the instance is queued; the queue's replay draws it.
    s_bCollecting = true;
    NextFrame();
    xAnimation.SetTransform({0, 0, 10}, Tevra_Matrix(), 0);
    EXPECT_TRUE(s_xDrawn.empty());
    // The visibility test comes before the queue, so the entry already carries the mask of both
    // cameras.
    ASSERT_EQ(s_xQueued, std::vector<u32>{3});
    s_bCollecting = false;
    // The replay hands back the mask that was queued. The return value of 1 goes with the one draw
    // recorded below.
    EXPECT_EQ(Tevra_Hierarchy_System::RenderAnimation(xAnimation, {0, 0, 10}, Tevra_Matrix(), 3, 0, {0, 0, 10}, 1.0f, true),
              1);
    ASSERT_EQ(s_xDrawn.size(), 1u);
    EXPECT_TRUE(s_xDrawn[0].bCharacter);

    // A camera's own pass considers that camera alone.
    Tevra_Camera::SetCurrentCamera(1);
    Tevra_Hierarchy_System::SetCurrentCameraOnly(true);
    NextFrame();
    xAnimation.SetTransform({0, 0, 10}, Tevra_Matrix(), 0);
    // Both cameras look at the instance, so without the switch the mask would be 3.
    EXPECT_EQ(s_xDrawn.back().uMask, 2u);
    // The placement must leave the current camera as it found it, since the rest of the camera's
    // pass depends on it.
    EXPECT_EQ(Tevra_Camera::GetCurrentCameraIndex(), 1u);
    Tevra_Hierarchy_System::SetCurrentCameraOnly(false);

    // Outside every visible module nothing is drawn, unless the HUD draws its own models.
    s_bModuleVisible = false;
    s_xDrawn.clear();
    NextFrame();
    // At z = -10 the instance is behind both cameras as well as outside the visible modules, so
    // both tests are against it.
    xAnimation.SetTransform({0, 0, -10}, Tevra_Matrix(), 0);
    EXPECT_TRUE(s_xDrawn.empty());
    Tevra_Hierarchy_System::SetDrawAlways(true);
    xAnimation.SetTransform({0, 0, -10}, Tevra_Matrix(), 0);
    ASSERT_EQ(s_xDrawn.size(), 1u);
    // The placement passed no flags. Drawing always adds both of these itself, and the draw hook
    // receives them.
    EXPECT_EQ(s_xDrawn[0].uFlags, Tevra_Hierarchy_System::RENDER_NO_FRUSTUM_TEST |
                                      Tevra_Hierarchy_System::RENDER_NO_MODULE_TEST);
}

TEST_F(Tevra_Hierarchy_SystemTest, SpheresBehindTheEyeAreSeenOnlyWhileTheyReachPastIt)
{
    // The sphere test takes no camera and asks the current one, which stands at the origin and
    // looks along +z.
    Tevra_Camera::SetCurrentCamera(0);
    struct Case
    {
        Tevra_Vector_3 xCentre;
        f32 fRadius;
        bool bSeen;
    };
    // A centre 20 across and 10 ahead is about 63 degrees off the line of sight. With a radius of
    // 0.1 it is out of view, while 15 brings part of the sphere in.
    const Case axCases[] = {
        {{0, 0, -0.5f}, 1.0f, true},   // behind, but the radius reaches past the eye
        {{0, 0, -1.5f}, 1.0f, false},  // wholly behind
        {{0, 0, 10}, 0.1f, true},
        {{20, 0, 10}, 0.1f, false},    // beyond the right side plane
        {{20, 0, 10}, 15.0f, true},    // reaching into it
        {{0, 20, 10}, 0.1f, false},    // beyond the vertical spread
    };
    for (const Case& rxCase : axCases)
        EXPECT_EQ(Tevra_Camera::IsSphereInFrustum(rxCase.xCentre, rxCase.fRadius), rxCase.bSeen)
            << rxCase.xCentre.x << " " << rxCase.xCentre.y << " " << rxCase.xCentre.z;
}
