// The cutscene camera moved on by an animation: an event starts the animation's first bone carrying the camera on
// from its track, clamped at the end or looping; and a rolling track lends its roll to a camera looking at a target.

#include "Independent/Animation/AnimationTestSupport.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Cutscene/Tevra_Chunk_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "tools/ContentWriter/Tevra_CutsceneChunks.h"

namespace
{
namespace HC = Tevra_HierarchyChunks;
using namespace AnimationTestSupport;

Tevra_CutsceneTrackRecord CameraTestTrack(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, f32 fRoll, u32 uFlags)
{
    Tevra_CutsceneTrackRecord xTrack;
    xTrack.m_axPositions = {xFrom, xTo};
    xTrack.m_afTimes = {0.0f, 10.0f};
    xTrack.m_auPivotFlags = {0, 0};
    xTrack.m_axRotations.assign(2, Tevra_Quat::FromEuler(0.0f, 0.0f, fRoll));
    xTrack.m_uTrackFlags = uFlags;
    return xTrack;
}

class CutsceneCameraTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        Tevra_Chunk_Cutscene::RegisterReaders(true);
        // "dolly": its bone carries 2 m along z over its 1 s.
        HC::Animation xDolly;
        xDolly.xName = "dolly";
        xDolly.fLength = 1.0f;
        xDolly.xTracks.resize(1);
        xDolly.xTracks[0].xKeys = {{Tevra_Quat(), {0.0f, 0.0f, 0.0f}, 0.0f}, {Tevra_Quat(), {0.0f, 0.0f, 2.0f}, 1.0f}};
        LoadAnimation(xDolly);
    }
    void TearDown() override
    {
        Tevra_Cutscene_System::Reset();
        Tevra_Chunk_Cutscene::RegisterReaders(false);
        AnimationTest::TearDown();
    }

    // A cutscene of one camera on the track, with the event's flags starting "dolly" on it at 0.5 s (no event for
    // flags of ~0u), and a marker ahead to look at when bTarget.
    Tevra_Cutscene* Load(const Tevra_CutsceneTrackRecord& rxTrack, u32 uEventFlags, bool bTarget)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_CutsceneRecord xCutscene;
        xCutscene.m_xName = "Dolly";
        xCutscene.m_fDuration = 10.0f;
        for (Tevra_CutsceneNameList& rxList : xCutscene.m_axNameLists)
            rxList.m_xNames.assign(2, std::string());
        xCutscene.m_axNameLists[Tevra_CutsceneRecord::ANIMATION_NAMES].m_xNames[0] = "dolly";
        Tevra_CutsceneActorRecord xCamera;
        xCamera.m_iType = Tevra_CutsceneActorRecord::CAMERA;
        xCamera.m_xName = "camera";
        xCamera.m_xTargetName = bTarget ? "ahead" : "";
        xCamera.m_xTracks = {rxTrack};
        xCamera.m_uNumberOfTracks = 1;
        xCutscene.m_xActors = {xCamera};
        if (bTarget)
        {
            Tevra_CutsceneActorRecord xAhead;
            xAhead.m_iType = Tevra_CutsceneActorRecord::MARKER;
            xAhead.m_xName = "ahead";
            xAhead.m_xTracks = {CameraTestTrack({0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 50.0f}, 0.0f, 0)};
            xAhead.m_uNumberOfTracks = 1;
            xCutscene.m_xActors.push_back(xAhead);
        }
        xCutscene.m_uNumberOfActors = static_cast<u32>(xCutscene.m_xActors.size());
        if (uEventFlags != ~0u)
        {
            Tevra_CutsceneEventRecord xStart;
            xStart.m_iType = TCET_PrimaryAnimation;
            xStart.m_fTriggerTime = 0.5f;
            xStart.m_xTargetName = "camera";
            xStart.m_iAnimationIndex = 0;
            xStart.m_uAnimationFlags = uEventFlags;
            xCutscene.m_xEvents = {xStart};
            xCutscene.m_uNumberOfEvents = 1;
        }
        Tevra_CutsceneChunks::WriteCutscene(xWriter, xCutscene);
        EXPECT_TRUE(AnimationTest::Load(xWriter));
        EXPECT_EQ(Tevra_Cutscene_System::BuildLoadedCutscenes(), 1u);
        return Tevra_Cutscene_System::FindCutsceneByName("Dolly");
    }
};
} // namespace

TEST_F(CutsceneCameraTest, AnAnimationCarriesTheCameraOnFromItsTrackClampedOrLooping)
{
    const struct
    {
        u32 uFlags;
        f32 afSteps[3];
        f32 afZ[3];
    } axCases[] = {
        // Started at 0.5 s: half way at 1 s, at its end from 1.5 s on.
        {0, {1.0f, 0.5f, 2.0f}, {1.0f, 2.0f, 2.0f}},
        // Looping: round again after its second.
        {Tevra_Cutscene_CameraActor::CAMERA_ANIMATION_LOOP, {1.0f, 0.75f, 0.5f}, {1.0f, 0.5f, 1.5f}},
    };
    for (const auto& rxCase : axCases)
    {
        // A camera standing still, facing along z (its orientation from the pivots' rotations).
        Tevra_Cutscene* pxCutscene = Load(CameraTestTrack({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f,
                                                          Tevra_Cutscene_Track::FLAG_ROTATIONS),
                                          rxCase.uFlags, false);
        ASSERT_NE(pxCutscene, nullptr);
        pxCutscene->Start();
        const Tevra_Cutscene_Actor* pxCamera = pxCutscene->FindActor("camera");
        for (u32 u = 0; u < 3; ++u)
        {
            pxCutscene->Update(rxCase.afSteps[u]);
            ExpectVectorNear(pxCamera->GetPosition(), {0.0f, 0.0f, rxCase.afZ[u]}, 1e-3f);
        }
        pxCutscene->Finish();
        Tevra_Cutscene_System::Reset();
    }
}

TEST_F(CutsceneCameraTest, ALookingCameraTakesItsRollingTracksRoll)
{
    const f32 fRoll = 0.5f;
    for (const u32 uFlags : {0u, Tevra_Cutscene_Track::FLAG_TRAVEL_WITH_ROLL})
    {
        Tevra_Cutscene* pxCutscene = Load(CameraTestTrack({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, fRoll, uFlags), ~0u, true);
        ASSERT_NE(pxCutscene, nullptr);
        pxCutscene->Start();
        pxCutscene->Update(0.1f);
        pxCutscene->Update(0.1f);
        const Tevra_Matrix& rxView = pxCutscene->FindActor("camera")->GetOrientation();
        // Still looking ahead along z; rolled about it only with the flag.
        ExpectVectorNear(rxView.Transform({0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 1.0f}, 1e-3f);
        EXPECT_NEAR(std::fabs(Tevra_Maths::AnglesOf(rxView).z), uFlags ? fRoll : 0.0f, 1e-3f);
        pxCutscene->Finish();
        Tevra_Cutscene_System::Reset();
    }
}
