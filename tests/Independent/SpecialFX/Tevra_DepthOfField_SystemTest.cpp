// Depth of field's planes from a focus through the current camera, and the post-effect component that borrows
// the system's settings for one pass and puts them back.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/SpecialFX/Tevra_DepthOfField_System.h"
#include "Independent/SpecialFX/Tevra_FSFX_Components.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
// Where the finder below reports the focus; a test sets it before it calls Update.
Tevra_Vector_3 s_xDepthOfFieldFocus;

// Stands in for the actor lookup and knows only the ID 5000. Any other ID returns false and leaves
// rxPosition untouched, which is how the test gets a focus that can't be found.
bool DepthOfFieldTestFinder(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition)
{
    if (uGuid != 5000)
        return false;
    rxPosition = s_xDepthOfFieldFocus;
    return true;
}

class Tevra_DepthOfField_SystemTest : public ::testing::Test
{
protected:
    // Camera 0 is made current and then reset, so focus depths are measured from a known place and
    // direction.
    void SetUp() override
    {
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::ResetCurrentCamera();
        Tevra_DepthOfField_System::Reset();
        Tevra_DepthOfField_System::SetActorFinder(&DepthOfFieldTestFinder);
    }
    void TearDown() override
    {
        // The system keeps the finder as a static pointer, so it is cleared here to keep it out of
        // later tests.
        Tevra_DepthOfField_System::SetActorFinder(nullptr);
        Tevra_DepthOfField_System::Reset();
        Tevra_Camera::ResetTable();
    }
};
} // namespace

TEST_F(Tevra_DepthOfField_SystemTest, TheFocusDepthLessAndPlusItsDistancesGivesThePlanesNotBelowZero)
{
    struct Case
    {
        f32 fAhead;
        f32 fNear;
        f32 fFar;
    };
    // At 2 m ahead with distances of 1 and 1 the planes are 2 - 1 = 1 and 2 + 1 = 3. At 0.5 m the
    // near plane would be -0.5 and is held at 0, while the far plane is 1.5.
    for (const Case& rxCase : {Case{2.0f, 1.0f, 3.0f}, Case{0.5f, 0.0f, 1.5f}})
    {
        s_xDepthOfFieldFocus = Tevra_Vector_3(0.0f, 0.0f, rxCase.fAhead);
        Tevra_DepthOfField_System::SetFocus(5000, 1.0f, 1.0f);
        Tevra_DepthOfField_System::Update();
        EXPECT_NEAR(Tevra_DepthOfField_System::GetNearPlane(), rxCase.fNear, 1e-5f) << rxCase.fAhead;
        EXPECT_NEAR(Tevra_DepthOfField_System::GetFarPlane(), rxCase.fFar, 1e-5f) << rxCase.fAhead;
    }

    // A focus that is nowhere is reported, and the camera's own place stands in.
    AssertCapture xAsserts;
    Tevra_DepthOfField_System::SetFocus(6000, 1.0f, 2.0f);
    Tevra_DepthOfField_System::Update();
    EXPECT_TRUE(xAsserts.HasMessage("depth of field entity / actor not found"));
    // The camera's own place has depth 0, so the near plane of 0 - 1 is held at 0 and the far
    // plane is 0 + 2 = 2.
    EXPECT_EQ(Tevra_DepthOfField_System::GetNearPlane(), 0.0f);
    EXPECT_NEAR(Tevra_DepthOfField_System::GetFarPlane(), 2.0f, 1e-5f);

    // Without a focus the planes keep what was set.
    Tevra_DepthOfField_System::SetFocus(Tevra_DepthOfField_System::NO_FOCUS, 0.0f, 0.0f);
    // The focus has to be cleared first, since with one set Update would work out both planes
    // again and lose these values.
    Tevra_DepthOfField_System::SetNearAndFarPlanes(4.0f, 9.0f);
    Tevra_DepthOfField_System::Update();
    EXPECT_EQ(Tevra_DepthOfField_System::GetFarPlane(), 9.0f);
}

TEST_F(Tevra_DepthOfField_SystemTest, TheComponentDrawsWithItsOwnSettingsAndPutsTheSystemsBack)
{
    Tevra_DepthOfField_System::SetFocus(5000, 1.0f, 1.0f);
    Tevra_DepthOfField_System::SetNearAndFarPlanes(2.0f, 7.0f);
    // A copy by value, so nothing the component does to the system's settings can change what is
    // compared afterwards.
    const Tevra_DepthOfField_System::Settings xBefore = Tevra_DepthOfField_System::GetSettings();
    Tevra_FSFX_Component_DepthOfField xComponent;
    xComponent.m_fStrength = 50.0f;
    // Differs from the system's far plane of 7, so a setting left behind by the component would
    // show up below.
    xComponent.m_fFarPlane = 20.0f;
    xComponent.Render();
    const Tevra_DepthOfField_System::Settings xAfter = Tevra_DepthOfField_System::GetSettings();
    EXPECT_EQ(xAfter.uFocus, xBefore.uFocus);
    EXPECT_EQ(xAfter.fNearPlane, 2.0f);
    EXPECT_EQ(xAfter.fFarPlane, 7.0f);
    EXPECT_EQ(xAfter.fStrength, xBefore.fStrength);

    // Both planes 0, or no strength, draw nothing.
    Tevra_DepthOfField_System::SetNearAndFarPlanes(0.0f, 0.0f);
    EXPECT_FALSE(Tevra_DepthOfField_System::Render());
    // A far plane of 5 rules out the case of both planes at 0, so only the zero strength can stop
    // this draw.
    Tevra_DepthOfField_System::SetNearAndFarPlanes(0.0f, 5.0f);
    Tevra_DepthOfField_System::SetBlurStrength(0.0f);
    EXPECT_FALSE(Tevra_DepthOfField_System::Render());
}
