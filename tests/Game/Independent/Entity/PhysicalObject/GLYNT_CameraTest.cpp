// Cameras: the hover camera's stream of its place and heading (what its layout sends, what its client half makes
// of it) and its records; the surveillance camera's use cone, its create data and its records.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/Entity/PhysicalObject/HoverCam/GLYNT_ClientEntity_HoverCam.h"
#include "Game/Independent/Entity/PhysicalObject/HoverCam/GLYNT_HoverCamRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/SurveilanceCamera/GLYNT_ClientEntity_SurveilanceCamera.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/SurveilanceCamera/GLYNT_ServerEntity_SurveilanceCamera.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_HoverCam.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Entity/Tevra_NetMsg.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/GLYNT_CameraRecords.h"

#include <cmath>

namespace
{
using HoverCam = GLYNT_ServerEntity_HoverCam;
using Camera = GLYNT_ServerEntity_SurveilanceCamera;
using ClientCamera = GLYNT_ClientEntity_SurveilanceCamera;
constexpr Tevra_Guid LEVEL_CAMERA = 100400;

// Builds on the level object fixture: its Make, Save and Deliver create, save and message the
// entities, and the helpers here add only what the camera tests share.
class CameraTest : public LevelObjectTest
{
protected:
    // One view used by every record here, so the tests can read it back by field: target 1234,
    // mode 2, field of view 1.0, zoom 2.0. The three floats differ from one another, so a reader
    // or writer that swapped two of them would show.
    static GLYNT_CameraRecords::CameraView View()
    {
        return {1234, 2, 0.5f, 1.0f, 2.0f};
    }
    // The place goes in through the record rather than a setter, so the distances in the use test
    // also depend on the position surviving the load. Null when the record is refused, so callers
    // assert on the result first.
    Camera* LevelCamera(Tevra_Guid uGuid, const Tevra_Vector_3& xAt)
    {
        GLYNT_CameraRecords::SurveilanceCamera xRecord;
        xRecord.xView = View();
        xRecord.xStatic.xPhysical.xEngine.m_xPosition = xAt;
        return dynamic_cast<Camera*>(Make(Camera::CreateFromChunk, uGuid, GLYNT_CameraRecords::Write(xRecord)));
    }
    // The client half the camera's create message makes on this machine.
    ClientCamera* Show(Camera& rxCamera)
    {
        // The lookup follows with no network update in between, so the client half has to exist by
        // the time this call returns.
        rxCamera.WriteCreateMessage(1000);
        return ClientCamera::FindEntity(rxCamera.GetGuid());
    }
};

// The last message of the ID sent from the GUID.
const SentMessage* LastSent(u16 uId, Tevra_Guid uFrom)
{
    // Walks from the newest message back, so the first match is the latest. The result points into
    // s_xSent itself and not at a copy: read it before that list changes.
    for (auto xIterator = LevelObjectTest::s_xSent.rbegin(); xIterator != LevelObjectTest::s_xSent.rend(); ++xIterator)
        if (xIterator->uId == uId && xIterator->uFrom == uFrom)
            return &*xIterator;
    return nullptr;
}

bool SameRotation(const Tevra_Quat& xA, const Tevra_Quat& xB)
{
    // A quaternion and its negative are the same rotation, hence the inner fabs. For unit
    // quaternions the dot product is the cosine of half the angle between them, so 1e-5 lets
    // through a difference of about half a degree.
    return std::fabs(std::fabs(xA.Dot(xB)) - 1.0f) < 1e-5f;
}
} // namespace

TEST_F(CameraTest, AHoverCameraStreamsItsPlaceAndHeadingAndItsClientHalfTurnsAsTheHostsBody)
{
    const f32 fHeading = 0.5f;
    const f32 fPitch = 0.2f;
    // Built directly and not from a record, so its guid is read back from the object afterwards.
    // The client half is looked up with no create message written here: constructing the host's
    // camera must be enough to bring it about.
    HoverCam* pxCamera = TEVRA_NEW HoverCam(TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(1.0f, -2.0f, 3.0f),
                                            Tevra_Maths::MatrixOf(Tevra_Euler_3(fPitch, fHeading, 0.0f)));
    const Tevra_Guid uGuid = pxCamera->GetGuid();
    GLYNT_ClientEntity_HoverCam* pxClient = GLYNT_ClientEntity_HoverCam::FindEntity(uGuid);
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetShapeID(), Tevra_HashName(HoverCam::MODEL));

    pxCamera->SendClientUpdate();
    const SentMessage* pxSent = LastSent(TEVRA_MSG_CLIENTUPDATE, uGuid);
    ASSERT_NE(pxSent, nullptr);
    GLYNT_HoverCam_UpdateData xSent;
    Tevra_RecordReader xReader(pxSent->xData.data(), static_cast<u32>(pxSent->xData.size()));
    ASSERT_TRUE(xSent.Read(xReader));
    EXPECT_FLOAT_EQ(xSent.m_xPosition.z, 3.0f);
    EXPECT_NEAR(xSent.m_fHeading, fHeading, 1e-5f);
    EXPECT_NEAR(xSent.m_fPitch, fPitch, 1e-5f);

    // The client's heading-then-pitch turn is the host's body's; a pitch of 0 is the heading alone.
    Tevra_Quat xHost;
    xHost.FromMatrix(pxCamera->GetOrientation());
    EXPECT_TRUE(SameRotation(GLYNT_ClientEntity_HoverCam::OrientationOf(fHeading, fPitch), xHost));
    const Tevra_Quat xFlat = GLYNT_ClientEntity_HoverCam::OrientationOf(fHeading, 0.0f);
    EXPECT_EQ(xFlat.x, 0.0f);
    EXPECT_EQ(xFlat.z, 0.0f);
    // A turn by h about y alone has sin(h / 2) as its y part: for 0.5 that is sin 0.25, about
    // 0.247. The sign matters here, as SameRotation would accept the negated quaternion too.
    EXPECT_FLOAT_EQ(xFlat.y, std::sin(fHeading * 0.5f));

    std::vector<u8> xBytes(GLYNT_HoverCam_UpdateData::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xSent.Write(xWriter);
    Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, xBytes, 2.0f);
    EXPECT_FLOAT_EQ(pxClient->GetLastReportedPosition().x, 1.0f);
    EXPECT_TRUE(SameRotation(pxClient->GetLastReportedOrientationQuat(), xHost));

    // An update of another size is refused and changes nothing.
    AssertCapture xCapture;
    // Four bytes short, the size of one float, with the rest taken from an update that was just
    // accepted.
    std::vector<u8> xShort(xBytes.begin(), xBytes.end() - 4);
    xShort[4] = 0x40;
    Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, xShort, 3.0f);
    EXPECT_TRUE(xCapture.HasMessage("hover camera update of the wrong size"));
    EXPECT_FLOAT_EQ(pxClient->GetLastReportedPosition().x, 1.0f);

    // Removed, it takes its client half with it.
    pxCamera->Destroy();
    // Destroy is followed by an entity system update before the lookup. The guid was copied out at
    // the start, so nothing reads pxCamera from here on.
    Tevra_Entity_System::Update();
    EXPECT_EQ(GLYNT_ClientEntity_HoverCam::FindEntity(uGuid), nullptr);
}

TEST_F(CameraTest, AHoverCameraSendsATurnOnlyPastATenthOfADegree)
{
    // The layout may already be registered, so it is added only when the lookup finds none.
    if (!Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_HoverCam))
        ASSERT_TRUE(GLYNT_HoverCam_UpdateData::RegisterUpdateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_HoverCam));
    const Tevra_NetMsg* pxLayout = Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_HoverCam);
    ASSERT_NE(pxLayout, nullptr);
    // The order of the fields is what uField below counts on: 0 the position as a whole, 1 the
    // heading, 2 the pitch.
    ASSERT_EQ(pxLayout->GetNumFields(), 3u);
    struct Case
    {
        u32 uField;
        f32 fDelta;
        bool bSent;
    };
    // Angles are in radians, and a tenth of a degree is about 0.00175. So 0.001 (0.057 degrees)
    // stays unsent and 0.002 (0.115 degrees) is sent, for heading and pitch alike.
    const Case axCases[] = {
        {0, 0.0001f, true},  // any move of the position
        {1, 0.001f, false}, {1, 0.002f, true},
        {2, 0.001f, false}, {2, 0.002f, true},
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_HoverCam_UpdateData xLast;
        xLast.m_fHeading = 0.3f;
        xLast.m_fPitch = -0.3f;
        // Starts as a copy, so the one field changed below is the only difference between the two
        // records.
        GLYNT_HoverCam_UpdateData xNow = xLast;
        if (rxCase.uField == 0)
            xNow.m_xPosition.x += rxCase.fDelta;
        else if (rxCase.uField == 1)
            xNow.m_fHeading += rxCase.fDelta;
        else
            xNow.m_fPitch += rxCase.fDelta;
        u8 aucLast[GLYNT_HoverCam_UpdateData::SIZE];
        u8 aucNow[GLYNT_HoverCam_UpdateData::SIZE];
        Tevra_RecordWriter xLastWriter(aucLast, sizeof(aucLast));
        Tevra_RecordWriter xNowWriter(aucNow, sizeof(aucNow));
        xLast.Write(xLastWriter);
        xNow.Write(xNowWriter);
        // Differs takes the two records in their written form, the new one first, and each time
        // gets the whole buffer and not the field's own bytes.
        EXPECT_EQ(pxLayout->GetField(rxCase.uField).Differs(aucNow, aucLast), rxCase.bSent)
            << rxCase.uField << " " << rxCase.fDelta;
    }
    // Empties the layout registry, so pxLayout must not be used after this.
    Tevra_NetMsg::DestroyAll();
}

TEST_F(CameraTest, CameraRecordsOfVersionZeroLoadAndSaveBackAndOthersAreRefused)
{
    GLYNT_CameraRecords::HoverCam xHover;
    xHover.xView = View();
    HoverCam* pxHover = dynamic_cast<HoverCam*>(Make(HoverCam::CreateFromChunk, LEVEL_CAMERA, GLYNT_CameraRecords::Write(xHover)));
    ASSERT_NE(pxHover, nullptr);
    EXPECT_EQ(pxHover->GetCameraView().m_uTarget, 1234u);
    EXPECT_FLOAT_EQ(pxHover->GetCameraView().m_fZoom, 2.0f);
    // Only the length is compared here; the surveillance record below is compared byte for byte.
    EXPECT_EQ(Save(*pxHover).size(), GLYNT_CameraRecords::Write(xHover).size());

    Camera* pxCamera = LevelCamera(LEVEL_CAMERA + 1, Tevra_Vector_3());
    ASSERT_NE(pxCamera, nullptr);
    EXPECT_EQ(pxCamera->GetCameraView().m_iMode, 2);
    GLYNT_CameraRecords::SurveilanceCamera xCamera;
    xCamera.xView = View();
    // This holds only because pxCamera was placed at Tevra_Vector_3() and xCamera keeps its
    // default position; a camera placed elsewhere would save different bytes.
    EXPECT_EQ(Save(*pxCamera), GLYNT_CameraRecords::Write(xCamera));

    InputRefusalCapture xCapture;
    // The same records that loaded above, with nothing but the version changed, so the version
    // alone can cause the refusal.
    xHover.iVersion = 1;
    xCamera.iVersion = 1;
    // Fresh guids, so a null cannot come from a clash with the two cameras already loaded.
    EXPECT_EQ(Make(HoverCam::CreateFromChunk, LEVEL_CAMERA + 2, GLYNT_CameraRecords::Write(xHover)), nullptr);
    EXPECT_EQ(Make(Camera::CreateFromChunk, LEVEL_CAMERA + 3, GLYNT_CameraRecords::Write(xCamera)), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("Unknown chunk version! (version 1)"));
}

TEST_F(CameraTest, ASurveillanceCameraInTheViewConeOffersItsViewAndTheNearerWins)
{
    Camera* pxFar = LevelCamera(LEVEL_CAMERA, Tevra_Vector_3(0.0f, 0.0f, 5.0f));
    ASSERT_NE(pxFar, nullptr);
    ClientCamera* pxClient = Show(*pxFar);
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetCameraView().m_uTarget, 1234u);
    EXPECT_FLOAT_EQ(pxClient->GetCameraView().m_fFieldOfView, 1.0f);
    EXPECT_EQ(pxClient->GetMapIcon(), -1);

    struct Case
    {
        f32 fDegrees; // the view's turn away from the camera
        f32 fBest;
        s32 iUse;
        f32 fBestAfter;
    };
    // The camera is 5 m along z from the eye. The cosine of 50 degrees is about 0.64 and is
    // accepted, that of 60 is 0.5 and is not, so the cone's edge lies between them. An accepted
    // camera lowers the best distance to its own 5; a refused one leaves it as it was, 100 or 4.
    const Case axCases[] = {
        {0.0f, 100.0f, 10, 5.0f},
        {50.0f, 100.0f, 10, 5.0f},
        {60.0f, 100.0f, 0, 100.0f},  // a dot product of 0.5: outside
        {0.0f, 4.0f, 0, 4.0f},       // something nearer was found first
    };
    for (const Case& rxCase : axCases)
    {
        // The view turns in the xz plane from +z, so 0 degrees looks straight at the camera.
        const f32 fRadians = rxCase.fDegrees * Tevra_Maths::PI / 180.0f;
        f32 fBest = rxCase.fBest;
        EXPECT_EQ(pxClient->GetInteraction(Tevra_Vector_3(), Tevra_Vector_3(std::sin(fRadians), 0.0f, std::cos(fRadians)), fBest),
                  rxCase.iUse)
            << rxCase.fDegrees;
        EXPECT_FLOAT_EQ(fBest, rxCase.fBestAfter) << rxCase.fDegrees;
    }

    // Of two in view the nearer wins, in whichever order they are asked.
    Camera* pxNear = LevelCamera(LEVEL_CAMERA + 1, Tevra_Vector_3(0.0f, 0.0f, 3.0f));
    ClientCamera* pxNearClient = Show(*pxNear);
    ASSERT_NE(pxNearClient, nullptr);
    // Shared by both calls on purpose: the near camera lowers it from 100 to 3, and the far one,
    // at 5, then no longer beats it.
    f32 fBest = 100.0f;
    EXPECT_EQ(pxNearClient->GetInteraction(Tevra_Vector_3(), Tevra_Vector_3(0.0f, 0.0f, 1.0f), fBest), 10);
    EXPECT_EQ(pxClient->GetInteraction(Tevra_Vector_3(), Tevra_Vector_3(0.0f, 0.0f, 1.0f), fBest), 0);
    EXPECT_FLOAT_EQ(fBest, 3.0f);

    // A hidden camera offers nothing; the use target hands the controller the camera's view.
    pxNearClient->SetHiddenState(true);
    // Put back to 100 because it still holds 3, the near camera's own distance; the 0 below must
    // come from hiding and not from the distance.
    fBest = 100.0f;
    EXPECT_EQ(pxNearClient->GetInteraction(Tevra_Vector_3(), Tevra_Vector_3(0.0f, 0.0f, 1.0f), fBest), 0);
    GLYNT_UseTarget* pxTarget = GLYNT_UseTarget::FindByGuid(LEVEL_CAMERA);
    ASSERT_NE(pxTarget, nullptr);
    // Compares addresses: the target gives out the client half's own view and not a copy, so the
    // pointer is good only while that entity lives.
    EXPECT_EQ(pxTarget->GetCameraView(), &pxClient->GetCameraView());

    // Create data of another size is refused.
    AssertCapture xCapture;
    Deliver(*pxClient, GLYNT_MSG_CLIENTCREATE, std::vector<u8>(76), 4.0f, GLYNTEntityClass_SurveilanceCamera);
    EXPECT_TRUE(xCapture.HasMessage("surveillance camera create data of the wrong size"));
}
