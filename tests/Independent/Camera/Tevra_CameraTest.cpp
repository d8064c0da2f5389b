#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Camera/Tevra_Frustum_Planes.h"
#include "Independent/Core/Tevra_VirtualScreen.h"

#include "Support/AssertCapture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr f32 DEGREES = 3.14159265f / 180.0f;

class Camera : public ::testing::Test
{
protected:
    void SetUp() override { Tevra_Camera::ResetTable(); }
    void TearDown() override { Tevra_Camera::ResetTable(); }

    // Camera 0 at the origin looking along +z with the default projection (4:3, 67.5 degrees vertical).
    static void LookAlongZ()
    {
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::ResetCurrentCamera();
        Tevra_Camera::SetPosition(Tevra_Vector_3());
        Tevra_Camera::SetOrientation(Tevra_Matrix::Identity);
    }

    static Tevra_Vector_3 Project(Tevra_Vector_3 xPoint, bool* pbOnScreen = nullptr, bool bToPixels = false)
    {
        const bool bOnScreen = Tevra_Camera::ProjectToScreen(xPoint, bToPixels);
        if (pbOnScreen)
            *pbOnScreen = bOnScreen;
        return xPoint;
    }
};
} // namespace

TEST_F(Camera, SixteenByNineIsOnlyTheExactRatio)
{
    const struct
    {
        f32 fRatio;
        bool bSixteenByNine;
    } axCases[] = {{1.7777778f, true}, {16.0f / 9.0f, true}, {1.78f, false}, {1.3333334f, false}};
    for (const auto& rxCase : axCases)
    {
        Tevra_Camera::SetAspectRatio(rxCase.fRatio);
        EXPECT_EQ(Tevra_Camera::IsSixteenByNine(), rxCase.bSixteenByNine) << rxCase.fRatio;
        EXPECT_EQ(Tevra_Camera::GetAspectRatio(), rxCase.fRatio);
    }
}

TEST_F(Camera, ProjectionValuesFollowTheFieldOfView)
{
    LookAlongZ();
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    // The start-up camera: 67.5 degrees vertically at 4:3.
    EXPECT_FLOAT_EQ(rxCamera.m_fHalfVerticalAngle, 0.5890486f);
    EXPECT_FLOAT_EQ(rxCamera.m_fHalfHorizontalAngle, std::atan(std::tan(0.5890486f) * 1.3333334f));
    EXPECT_FLOAT_EQ(Tevra_Camera::GetFOV(), Tevra_Camera::DEFAULT_VERTICAL_FOV);
    EXPECT_FLOAT_EQ(rxCamera.m_fCotHalfVertical, rxCamera.m_fAspect * rxCamera.m_fCotHalfHorizontal);
    EXPECT_FLOAT_EQ(rxCamera.m_fSecHalfVertical, 1.0f / std::cos(0.5890486f));
    EXPECT_EQ(rxCamera.m_xViewport.fWidth, 1.0f);
    EXPECT_EQ(rxCamera.m_xViewport.fHeight, 1.0f);
    EXPECT_EQ(rxCamera.m_xViewport.fLeft, 0.0f);
    EXPECT_EQ(rxCamera.m_xViewport.fTop, 0.0f);

    // The LOD scale is 1 at the reference angle and shrinks as the view narrows (zooming in shows detail further).
    Tevra_Camera::SetProjectionHorizontal(75.0f * DEGREES, 1.0f);
    EXPECT_FLOAT_EQ(rxCamera.m_fLODScale, 1.0f);
    EXPECT_FLOAT_EQ(Tevra_Camera::GetHorizontalFOV(), 75.0f * DEGREES);
    EXPECT_FLOAT_EQ(rxCamera.m_fHalfVerticalAngle, std::atan2(std::tan(37.5f * DEGREES), 1.3333334f));
    Tevra_Camera::SetProjectionHorizontal(30.0f * DEGREES, 1.0f);
    EXPECT_LT(rxCamera.m_fLODScale, 1.0f);
    Tevra_Camera::SetLODReferenceFOV(30.0f * DEGREES);
    Tevra_Camera::SetProjectionHorizontal(30.0f * DEGREES, 1.0f);
    EXPECT_FLOAT_EQ(rxCamera.m_fLODScale, 1.0f);

    // Zoom scales the aspect the projection is worked out with; a later aspect change leaves it alone.
    Tevra_Camera::SetProjectionVertical(Tevra_Camera::DEFAULT_VERTICAL_FOV, 2.0f);
    EXPECT_FLOAT_EQ(rxCamera.m_fAspect, 2.6666667f);
    EXPECT_FLOAT_EQ(rxCamera.m_fInverseAspect, 0.375f);
    Tevra_Camera::SetAspectRatio(Tevra_Camera::SIXTEEN_BY_NINE);
    EXPECT_FLOAT_EQ(rxCamera.m_fAspect, 2.6666667f);
}

TEST_F(Camera, ProjectsPointsOntoTheScreen)
{
    LookAlongZ();
    bool bOnScreen = false;

    Tevra_Vector_3 xScreen = Project({0.0f, 0.0f, 10.0f}, &bOnScreen);
    EXPECT_TRUE(bOnScreen);
    EXPECT_FLOAT_EQ(xScreen.x, 0.5f);
    EXPECT_FLOAT_EQ(xScreen.y, 0.5f);
    EXPECT_FLOAT_EQ(xScreen.z, 10.0f);

    // A point at the eye's depth is the centre; one behind keeps its negative depth for the caller to reject.
    xScreen = Project({3.0f, 2.0f, 0.0f}, &bOnScreen);
    EXPECT_TRUE(bOnScreen);
    EXPECT_EQ(xScreen.x, 0.5f);
    EXPECT_EQ(xScreen.y, 0.5f);
    xScreen = Project({0.0f, 0.0f, -5.0f}, &bOnScreen);
    EXPECT_FLOAT_EQ(xScreen.z, -5.0f);
    EXPECT_TRUE(bOnScreen);

    // The right edge of the horizontal field of view is the right edge of the screen; beyond it is off screen.
    const f32 fTanHalfHorizontal = Tevra_Camera::GetCurrent().m_fTanHalfHorizontal;
    xScreen = Project({fTanHalfHorizontal * 10.0f * 0.999f, 0.0f, 10.0f}, &bOnScreen);
    EXPECT_TRUE(bOnScreen);
    EXPECT_NEAR(xScreen.x, 1.0f, 0.001f);
    Project({fTanHalfHorizontal * 10.0f * 1.01f, 0.0f, 10.0f}, &bOnScreen);
    EXPECT_FALSE(bOnScreen);
    const f32 fTanHalfVertical = Tevra_Camera::GetCurrent().m_fTanHalfVertical;
    xScreen = Project({0.0f, -fTanHalfVertical * 10.0f * 0.999f, 10.0f}, &bOnScreen);
    EXPECT_TRUE(bOnScreen);
    EXPECT_NEAR(xScreen.y, 0.0f, 0.001f);

    // A mirrored picture swaps the sides.
    xScreen = Project({2.0f, 0.0f, 10.0f});
    EXPECT_GT(xScreen.x, 0.5f);
    Tevra_Camera::SetMirrored(true);
    const Tevra_Vector_3 xMirrored = Project({2.0f, 0.0f, 10.0f});
    EXPECT_LT(xMirrored.x, 0.5f);
    EXPECT_FLOAT_EQ(xMirrored.x, 1.0f - xScreen.x);
    Tevra_Camera::SetMirrored(false);

    // Pixels: the viewport's part of the screen, moved by the screen's offset.
    Tevra_Camera::SetViewport(0.5f, 0.5f, 0.5f, 0.0f);
    Tevra_VirtualScreen::Set(800, 600);
    Tevra_VirtualScreen::SetOffset(10.0f, 20.0f);
    xScreen = Project({0.0f, 0.0f, 10.0f}, &bOnScreen, true);
    Tevra_VirtualScreen::SetOffset(0.0f, 0.0f);
    Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    EXPECT_TRUE(bOnScreen);
    EXPECT_FLOAT_EQ(xScreen.x, (0.5f * 0.5f + 0.5f) * 800.0f + 10.0f);
    EXPECT_FLOAT_EQ(xScreen.y, (0.5f * 0.5f + 0.0f) * 600.0f + 20.0f);
}

TEST_F(Camera, ProjectionFollowsPositionAndOrientation)
{
    LookAlongZ();
    // Turned a quarter to the right (yaw +90 degrees: forward is +x) and moved; a point ahead of it is centred.
    Tevra_Camera::SetEulerAngles(Tevra_Euler_3(0.0f, 90.0f * DEGREES, 0.0f));
    Tevra_Camera::SetPosition({5.0f, 1.0f, 5.0f});
    EXPECT_NEAR(Tevra_Camera::GetForwardVector(false).x, 1.0f, 1e-6f);
    EXPECT_NEAR(Tevra_Camera::GetCurrent().m_xAngles.y, 90.0f * DEGREES, 1e-6f);
    bool bOnScreen = false;
    const Tevra_Vector_3 xScreen = Project({25.0f, 1.0f, 5.0f}, &bOnScreen);
    EXPECT_TRUE(bOnScreen);
    EXPECT_NEAR(xScreen.x, 0.5f, 1e-6f);
    EXPECT_NEAR(xScreen.y, 0.5f, 1e-6f);
    EXPECT_NEAR(xScreen.z, 20.0f, 1e-4f);
}

TEST_F(Camera, SelectingACameraOutsideTheTableIsRefused)
{
    LookAlongZ();
    Tevra_Camera::SetPosition({1.0f, 2.0f, 3.0f});
    Tevra_Camera::ClearCameraChanged();
    for (const u32 uIndex : {4u, 65535u, 0xFFFFFFFFu})
    {
        AssertCapture xAsserts;
        Tevra_Camera::SetCurrentCamera(uIndex);
        EXPECT_EQ(xAsserts.Count(), 1u) << uIndex;
        EXPECT_EQ(Tevra_Camera::GetCurrentCameraIndex(), 0u);
        EXPECT_EQ(Tevra_Camera::GetCurrent().m_xPosition, Tevra_Vector_3(1.0f, 2.0f, 3.0f));
        EXPECT_FALSE(Tevra_Camera::HasCameraChanged());
    }
}

TEST_F(Camera, EachViewKeepsItsOwnRecord)
{
    // Selecting the camera that is already current changes nothing; selecting camera 0 the first time does.
    EXPECT_EQ(Tevra_Camera::GetCurrentCameraIndex(), Tevra_Camera::NO_CURRENT_CAMERA);
    Tevra_Camera::ClearCameraChanged();
    Tevra_Camera::SetCurrentCamera(0);
    EXPECT_TRUE(Tevra_Camera::HasCameraChanged());
    Tevra_Camera::ClearCameraChanged();
    Tevra_Frustum_Planes::GetGlobal().BuildFromCamera();
    Tevra_Camera::SetCurrentCamera(0);
    EXPECT_FALSE(Tevra_Camera::HasCameraChanged());
    EXPECT_FALSE(Tevra_Frustum_Planes::GetGlobal().IsDirty());

    Tevra_Camera::SetPosition({1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Tevra_Frustum_Planes::GetGlobal().IsDirty());
    Tevra_Camera::SetCurrentCamera(3);
    EXPECT_EQ(Tevra_Camera::GetCurrentCameraBit(), 8u);
    Tevra_Camera::SetPosition({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(Tevra_Camera::GetCamera(0).m_xPosition.x, 1.0f);
    EXPECT_EQ(Tevra_Camera::GetCamera(3).m_xPosition.x, 3.0f);

    AssertCapture xAsserts;
    Tevra_Camera::SetNumberOfCameras(2);
    Tevra_Camera::SetNumberOfCameras(0);
    Tevra_Camera::SetNumberOfCameras(5);
    EXPECT_EQ(xAsserts.Count(), 2u);
    EXPECT_EQ(Tevra_Camera::GetNumberOfCameras(), 2u);

    // The hidden entity 999 would hide everything without a GUID: reported, and stored as asked.
    Tevra_Camera::SetEntityToIgnore(999);
    EXPECT_EQ(xAsserts.Count(), 3u);
    EXPECT_EQ(Tevra_Camera::GetCurrent().m_uEntityToIgnore, 999u);
}

TEST_F(Camera, NearestCameraDistanceIsSquaredAndScaled)
{
    Tevra_Camera::SetNumberOfCameras(2);
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetProjectionHorizontal(75.0f * DEGREES, 1.0f); // LOD scale 1
    Tevra_Camera::SetPosition({0.0f, 0.0f, 0.0f});
    Tevra_Camera::SetCurrentCamera(1);
    Tevra_Camera::SetLODReferenceFOV(150.0f * DEGREES);
    Tevra_Camera::SetProjectionHorizontal(75.0f * DEGREES, 1.0f); // a reference this wide scales down
    Tevra_Camera::SetPosition({10.0f, 0.0f, 0.0f});
    const f32 fScale1 = Tevra_Camera::GetCamera(1).m_fLODScale;
    ASSERT_LT(fScale1, 1.0f);

    const Tevra_Vector_3 xPoint(4.0f, 0.0f, 0.0f);
    EXPECT_EQ(Tevra_Camera::GetNearestCameraDistance(xPoint, 0), 1e30f);
    EXPECT_FLOAT_EQ(Tevra_Camera::GetNearestCameraDistance(xPoint, 1), 16.0f);
    EXPECT_FLOAT_EQ(Tevra_Camera::GetNearestCameraDistance(xPoint, 2), 36.0f * fScale1 * fScale1);
    EXPECT_FLOAT_EQ(Tevra_Camera::GetNearestCameraDistance(xPoint, 3),
                    std::fmin(16.0f, 36.0f * fScale1 * fScale1));
    // Cameras beyond the number in use do not count.
    EXPECT_EQ(Tevra_Camera::GetNearestCameraDistance(xPoint, 4), 1e30f);
}

TEST_F(Camera, FlatVectorsOfAVerticalViewAreReportedAndZero)
{
    LookAlongZ();
    Tevra_Camera::SetEulerAngles(Tevra_Euler_3(0.3f, 0.5f, 0.0f));
    const Tevra_Vector_3 xFlat = Tevra_Camera::GetForwardVector(true);
    EXPECT_EQ(xFlat.y, 0.0f);
    EXPECT_NEAR(xFlat.Magnitude(), 1.0f, 1e-6f);
    EXPECT_NEAR(xFlat.x, std::sin(0.5f), 1e-6f);

    Tevra_Camera::SetEulerAngles(Tevra_Euler_3(90.0f * DEGREES, 0.0f, 0.0f)); // looking straight along y
    AssertCapture xAsserts;
    EXPECT_EQ(Tevra_Camera::GetForwardVector(true), Tevra_Vector_3());
    EXPECT_TRUE(xAsserts.HasMessage("Camera was looking straight up"));
    // Rolled on its side, the right axis is the vertical one.
    Tevra_Camera::SetEulerAngles(Tevra_Euler_3(0.0f, 0.0f, 90.0f * DEGREES));
    EXPECT_EQ(Tevra_Camera::GetRightVector(true), Tevra_Vector_3());
    EXPECT_TRUE(xAsserts.HasMessage("Camera right vector was straight up"));
    EXPECT_EQ(xAsserts.Count(), 2u);
}

TEST_F(Camera, FrustumCullsBoxesWhollyOutsideASidePlane)
{
    LookAlongZ();
    Tevra_Frustum_Planes& rxFrustum = Tevra_Frustum_Planes::GetGlobal();
    EXPECT_TRUE(rxFrustum.IsDirty());
    rxFrustum.BuildFromCamera();
    EXPECT_FALSE(rxFrustum.IsDirty());

    // At depth 10 the left and right planes are at x = -+tan(h) x 10, the top and bottom at y = -+tan(v) x 10.
    const f32 fEdgeX = Tevra_Camera::GetCurrent().m_fTanHalfHorizontal * 10.0f;
    const f32 fEdgeY = Tevra_Camera::GetCurrent().m_fTanHalfVertical * 10.0f;
    const struct
    {
        const char* pcName;
        Tevra_BoundingBox xBox;
        bool bOutside;
    } axCases[] = {
        {"ahead", {-1.0f, 1.0f, -1.0f, 1.0f, 9.0f, 11.0f}, false},
        {"straddling the left plane", {-fEdgeX - 1.0f, -fEdgeX + 1.0f, -1.0f, 1.0f, 9.5f, 10.5f}, false},
        {"wholly left", {-fEdgeX - 3.0f, -fEdgeX - 0.5f, -1.0f, 1.0f, 9.9f, 10.0f}, true},
        {"wholly right", {fEdgeX + 0.5f, fEdgeX + 3.0f, -1.0f, 1.0f, 9.9f, 10.0f}, true},
        {"straddling the right plane", {fEdgeX - 0.5f, fEdgeX + 3.0f, -1.0f, 1.0f, 9.9f, 10.0f}, false},
        {"wholly above", {-1.0f, 1.0f, -fEdgeY - 3.0f, -fEdgeY - 0.5f, 9.9f, 10.0f}, true},
        {"wholly below", {-1.0f, 1.0f, fEdgeY + 0.5f, fEdgeY + 3.0f, 9.9f, 10.0f}, true},
        {"round the eye", {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f}, false},
        // No near plane: a box straight behind the eye is outside only where it leaves the side planes' wedge.
        {"behind, wider than the wedge", {-20.0f, 20.0f, -20.0f, 20.0f, -10.0f, -9.0f}, false},
    };
    for (const auto& rxCase : axCases)
        EXPECT_EQ(rxFrustum.IsBoxOutside(rxCase.xBox), rxCase.bOutside) << rxCase.pcName;

    // The planes follow the camera: turned right a quarter, what was ahead is now wholly left.
    Tevra_Camera::SetEulerAngles(Tevra_Euler_3(0.0f, 90.0f * DEGREES, 0.0f));
    EXPECT_TRUE(rxFrustum.IsDirty());
    rxFrustum.BuildFromCamera();
    EXPECT_TRUE(rxFrustum.IsBoxOutside(axCases[0].xBox));
    EXPECT_FALSE(rxFrustum.IsBoxOutside({9.0f, 11.0f, -1.0f, 1.0f, -1.0f, 1.0f}));

    AssertCapture xAsserts;
    rxFrustum.IsBoxOutside({1.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_TRUE(xAsserts.HasMessage("the AABB extrema are not in the right order"));
}

TEST_F(Camera, FrustumOfAPlaneCountItCannotHoldIsReported)
{
    AssertCapture xAsserts;
    Tevra_Frustum_Planes xFrustum(2);
    EXPECT_TRUE(xAsserts.HasMessage("a frustum should have at least 4 planes"));
    xFrustum.BuildFromCamera();
    EXPECT_TRUE(xAsserts.HasMessage("far and near planes not yet implemented"));
    EXPECT_EQ(xFrustum.GetCount(), 2);

    xAsserts.Clear();
    Tevra_Frustum_Planes xTooMany(9);
    EXPECT_EQ(xAsserts.Count(), 1u);
    EXPECT_EQ(xTooMany.GetCount(), Tevra_Frustum_Planes::MAX_PLANES);
}
