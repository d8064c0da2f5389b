/*
 * Drives the game camera frame by frame on behalf of a scripted player and a small collision
 * level. A test sets the public fields of the owner, and Frame then advances the clock, updates
 * the timers and calls the camera's Update, which asks the owner for posture, angles, seat and
 * zoom. Results are read back from the engine's current camera and from the game camera's getters.
 * Developer switches, time scale and game type are global state, so they are put back after use.
 */
#include "Game/Independent/Camera/GLYNT_GameCamera.h"

#include "Game/Independent/Camera/GLYNT_GameCameraOwner.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Player/PlayerTestSupport.h"
#include "Game/Independent/Player/PlayerTestSupport.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"
#include "Support/AssertCapture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
constexpr f32 QUARTER_TURN = 1.5707963f;

// A player as the camera sees him: what each test sets.
class TestOwner : public GLYNT_GameCameraOwner
{
public:
    Tevra_Guid GetCameraOwnerGuid() const override { return m_uGuid; }
    s32 GetCameraOwnerPlayerIndex() const override { return 0; }
    s32 GetCameraOwnerPosture() const override { return m_iPosture; }
    f32 GetViewPitch() const override { return m_fPitch; }
    f32 GetViewYaw() const override { return m_fYaw; }
    // Counts the calls as well as storing the angles, so a test can tell whether and how often the
    // camera turned the player's own view.
    void SetViewAngles(f32 fPitch, f32 fYaw) override
    {
        m_fPitch = fPitch;
        m_fYaw = fYaw;
        ++m_uViewSets;
    }
    s32 GetVehicleState() const override { return m_iVehicleState; }
    bool IsSlowEyeChange() const override { return m_bSlowEye; }
    f32 GetLeanSideways() const override { return m_fLean; }
    f32 GetLeanDown() const override { return 0.0f; }
    bool GetPlatformYawChange(f32&) const override { return false; }
    // The outputs are filled in either case; the return value tells the camera whether there is a
    // player state to go by.
    bool GetClientPlayerState(s32& riState, bool& rbRefused) const override
    {
        riState = m_iState;
        rbRefused = m_bRefused;
        return m_bHasState;
    }
    s32 GetPlayerStateViewKind() const override { return 0; }
    bool IsCameraOwnerAlive() const override { return true; }
    // With no shake system, the views measured in these tests contain no shake.
    GLYNT_Camera_Shake_System* GetCameraShakeSystem() override { return nullptr; }
    f32 GetAimDistance() const override { return 10.0f; }
    bool GetCurrentWeaponZoom(f32& rfZoom) const override
    {
        rfZoom = m_fZoom;
        return true;
    }
    // One flag answers this query and the vehicle and turret queries below, so a test seats the
    // player by setting m_bSeat and picks the kind of seat through the vehicle state.
    bool GetSeatView(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation, bool& rbLowSeat) const override
    {
        rxPosition = m_xSeat;
        rxOrientation = Tevra_Matrix();
        rbLowSeat = false;
        return m_bSeat;
    }
    bool GetSeatVehicle(Tevra_Vector_3& rxPosition, Tevra_Vector_3& rxRight) const override
    {
        rxPosition = m_xSeat;
        rxRight = Tevra_Vector_3(1.0f, 0.0f, 0.0f);
        return m_bSeat;
    }
    bool GetTurretView(s32& riKind, Tevra_Vector_3& rxSeat, Tevra_Matrix& rxSeatOrientation,
                       Tevra_Vector_3& rxAim) const override
    {
        riKind = m_iTurretKind;
        rxSeat = m_xSeat;
        rxSeatOrientation = Tevra_Matrix();
        rxAim = m_xTurretAim;
        return m_bSeat;
    }
    // Gives the same input on each call, so a value set once goes on turning the view frame after
    // frame.
    void GetLookInput(f32& rfPitch, f32& rfYaw) override
    {
        rfPitch = m_fLookPitch;
        rfYaw = m_fLookYaw;
    }
    void GetFlyInputs(f32& rfLookX, f32& rfLookY, f32& rfForward, f32& rfSideways, f32& rfVertical) override
    {
        rfLookX = rfLookY = rfForward = rfSideways = rfVertical = 0.0f;
    }
    s32 GetCameraBlockToIgnore() const override { return -1; }

    // The fixture makes its actor with this same GUID, which ties the owner to an entity in the
    // world.
    Tevra_Guid m_uGuid = 1000;
    s32 m_iPosture = 0;
    f32 m_fPitch = 0.0f;
    f32 m_fYaw = 0.0f;
    u32 m_uViewSets = 0;
    s32 m_iVehicleState = 0;
    bool m_bSlowEye = false;
    f32 m_fZoom = 1.0f;
    bool m_bSeat = false;
    Tevra_Vector_3 m_xSeat;
    bool m_bHasState = false;
    s32 m_iState = 0;
    bool m_bRefused = false;
    f32 m_fLookPitch = 0.0f;
    f32 m_fLookYaw = 0.0f;
    f32 m_fLean = 0.0f;
    s32 m_iTurretKind = 0;
    Tevra_Vector_3 m_xTurretAim{0.0f, 0.0f, 1.0f};
};

class GameCamera : public CollisionTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before the level is loaded, and its TearDown
        // correspondingly runs last.
        CollisionTest::SetUp();
        // A wall 2 m behind the player's spot at the origin (the player faces +z).
        ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(-1.0f, 1.0f, -3.0f, 0.0f, -2.3f, -2.0f)})));
        Tevra_ClassifiedList_System::Initialise();
        Tevra_Entity_System::Init();
        Tevra_Camera::ResetTable();
        // The switches are static and outlive a test, so they are reset here and again in
        // TearDown.
        GLYNT_GameCamera::ResetDeveloperSwitches();
        Tevra_ScreenShot_System::Initialise();
        GLYNT_Dynamics_SelfRightingMechanism::InitPushPool();
        m_pxActor.reset(TestActor::Make(m_xOwner.m_uGuid));
        PlaceActor(Tevra_Vector_3());
        m_pxCamera = std::make_unique<GLYNT_GameCamera>();
        // The owner is set before Reset, so the camera starts out with a player to look at.
        m_pxCamera->SetOwner(&m_xOwner);
        m_pxCamera->Reset();
    }
    void TearDown() override
    {
        // The camera and the actor go before the entity and list systems they were created under.
        m_pxCamera.reset();
        m_pxActor.reset();
        GLYNT_Dynamics_SelfRightingMechanism::ShutdownPushPool();
        GLYNT_GameCamera::ResetDeveloperSwitches();
        // The passenger test ends with the time scale at 0, which would stop game time for the
        // tests after it.
        Tevra_Timers::SetGameTimeScale(1.0f);
        Tevra_Entity_System::Shutdown();
        Tevra_ClassifiedList_System::Shutdown();
        CollisionTest::TearDown();
    }
    void Tick(f32 fSeconds)
    {
        // Adding a half rounds to the nearest millisecond. A plain cast would drop one whenever
        // the float product lands just below a whole number.
        m_xClock.AdvanceMs(static_cast<u32>(fSeconds * 1000.0f + 0.5f));
        Tevra_Timers::UpdateFrameTime();
    }
    void Frame(f32 fSeconds)
    {
        Tick(fSeconds);
        m_pxCamera->Update();
    }
    void PlaceActor(const Tevra_Vector_3& xPosition) { m_pxActor->SetPosAndOri(xPosition, Tevra_Matrix()); }

    TestClock m_xClock;
    // Declared ahead of the camera, which is given a pointer to it, so the owner is destroyed
    // after the camera.
    TestOwner m_xOwner;
    std::unique_ptr<TestActor> m_pxActor;
    std::unique_ptr<GLYNT_GameCamera> m_pxCamera;
};
} // namespace

TEST_F(GameCamera, TheEyeMovesToTheNewPostureAtItsSpeed)
{
    // 8 m/s takes the 0.6 m from standing to crouched in 0.075 s; the slow change (0.5 m/s) takes 1.2 s.
    struct Case
    {
        bool bSlow;
        u32 uFramesOf25Ms;
    };
    // Up is negative y, so crouching moves the eye from -1.7 to -1.1. At 8 m/s a 25 ms frame
    // covers 0.2 m, and 0.6 m takes 3 frames; at 0.5 m/s it covers 0.0125 m and takes 48.
    for (const Case& rxCase : {Case{false, 3}, Case{true, 48}})
    {
        m_pxCamera->Reset();
        m_xOwner.m_iPosture = 0;
        m_xOwner.m_bSlowEye = rxCase.bSlow;
        // One frame in the standing posture settles the starting height before the posture
        // changes.
        Frame(0.025f);
        EXPECT_FLOAT_EQ(m_pxCamera->GetEyeHeight(), -1.7f);
        m_xOwner.m_iPosture = 1;
        // Runs one frame fewer than the move needs, so the checks pin the arrival to the exact
        // frame: still short before the last one, exactly there after it.
        for (u32 u = 1; u < rxCase.uFramesOf25Ms; ++u)
            Frame(0.025f);
        EXPECT_LT(m_pxCamera->GetEyeHeight(), -1.1f - 0.001f) << "slow " << rxCase.bSlow;
        Frame(0.025f);
        EXPECT_FLOAT_EQ(m_pxCamera->GetEyeHeight(), -1.1f) << "slow " << rxCase.bSlow;
        EXPECT_NEAR(Tevra_Camera::GetCurrent().m_xPosition.y, -1.1f, 1e-5f);
        EXPECT_EQ(Tevra_Camera::GetCurrent().m_uEntityToIgnore, m_xOwner.m_uGuid);
    }
}

TEST_F(GameCamera, TheThirdPersonSweepStopsAtAWallAndAModeChangeSnapsTheDistance)
{
    // The sweep needs a collision body, which this call creates. Without it the camera passes
    // through the wall, as the next test shows.
    m_pxCamera->EnableCollision();
    ASSERT_NE(m_pxCamera->GetDynamicsBlock(), nullptr);
    GLYNT_GameCamera::SetThirdPersonCamera(true);
    GLYNT_GameCamera::SetThirdPersonCameraRotates(false);

    // Behind the player the wall stops the camera short of its 3.5 m; the first frame of the mode takes it at once.
    PlaceActor(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Frame(0.01f);
    ASSERT_EQ(m_pxCamera->GetMode(), GLYNT_GenericGameCamera::MODE_THIRD_PERSON);
    // The near face of the wall is 2 m behind the player. The camera has to stop a little in front
    // of it, so the distance lies between 1.5 and 1.9.
    const f32 fBlocked = m_pxCamera->GetSmoothedDistance();
    EXPECT_GT(fBlocked, 1.5f);
    EXPECT_LT(fBlocked, 2.0f - 0.1f);
    EXPECT_GT(Tevra_Camera::GetCurrent().m_xPosition.z, -2.0f);

    // Clear of the wall the distance eases out at a quarter of the way per frame at 100 frames a second...
    PlaceActor(Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    // The wall spans x from -1 to 1, so at x = 5 the way back is free. From a blocked distance of
    // 1.8, for example, this one frame gives 0.75 x 1.8 + 0.25 x 3.5 = 2.225.
    Frame(0.01f);
    EXPECT_NEAR(m_pxCamera->GetSmoothedDistance(), 0.75f * fBlocked + 0.25f * 3.5f, 0.01f);
    // ...until the mode changes: then it takes the swept distance at once.
    GLYNT_GameCamera::SetThirdPersonCameraRotates(true);
    Frame(0.01f);
    EXPECT_EQ(m_pxCamera->GetMode(), GLYNT_GenericGameCamera::MODE_FOLLOW);
    EXPECT_NEAR(m_pxCamera->GetSmoothedDistance(), 3.5f, 0.01f);
}

TEST_F(GameCamera, WithoutACollisionBodyTheCameraGoesStraightToItsPoint)
{
    GLYNT_GameCamera::SetThirdPersonCamera(true);
    GLYNT_GameCamera::SetThirdPersonCameraRotates(false);
    Frame(0.01f);
    // The wall at z = -2 is still in the level, yet the camera reaches its full 3.5 m because
    // collision was not enabled.
    EXPECT_NEAR(Tevra_Camera::GetCurrent().m_xPosition.z, -3.5f, 1e-4f);
}

TEST_F(GameCamera, APassengerSlidesIntoTheSeatAndEndsLookingOutOfTheSide)
{
    struct Case
    {
        f32 fTimeScale;
        u32 uFrames; // of 0.05 s
    };
    // At normal speed four frames of 0.05 s make up the 0.2 s slide. With game time stopped the
    // slide could not advance by elapsed time, so it has to complete in its first frame.
    for (const Case& rxCase : {Case{1.0f, 4}, Case{0.0f, 1}})
    {
        m_pxCamera->Reset();
        Tevra_Timers::SetGameTimeScale(rxCase.fTimeScale);
        m_xOwner.m_fYaw = 0.3f;
        m_xOwner.m_fPitch = 0.2f;
        m_xOwner.m_uViewSets = 0;
        // The slide starts from where the camera was, so a frame on foot has to come before the
        // seat is set and the transition begins.
        Frame(0.05f); // on foot at the origin
        m_xOwner.m_bSeat = true;
        m_xOwner.m_xSeat = Tevra_Vector_3(3.0f, 0.0f, 0.0f);
        m_xOwner.m_iVehicleState = GLYNT_GameCameraOwner::VEHICLE_HELICOPTER;
        m_pxCamera->BeginSeatTransition();
        for (u32 u = 1; u < rxCase.uFrames; ++u)
        {
            Frame(0.05f);
            EXPECT_LT(m_pxCamera->GetTransitionProgress(), 1.0f);
            // The player's angles stay untouched during the slide. They are written once, on the
            // frame that completes it.
            EXPECT_EQ(m_xOwner.m_uViewSets, 0u);
        }
        Frame(0.05f);
        EXPECT_FLOAT_EQ(m_pxCamera->GetTransitionProgress(), 1.0f) << "time scale " << rxCase.fTimeScale;
        EXPECT_EQ(m_xOwner.m_uViewSets, 1u);
        // Either side of the vehicle is accepted, so the size of the yaw is compared and not its
        // sign.
        EXPECT_FLOAT_EQ(std::fabs(m_xOwner.m_fYaw), QUARTER_TURN);
        EXPECT_FLOAT_EQ(m_xOwner.m_fPitch, 0.0f);
        EXPECT_NEAR(Tevra_Camera::GetCurrent().m_xPosition.x, 3.0f, 1e-4f);
        // The seated eye is 0.8 m above the seat, which itself lies at y = 0.
        EXPECT_NEAR(Tevra_Camera::GetCurrent().m_xPosition.y, -0.8f, 1e-4f);
        // The player is put back on foot so that the next case can begin outside the vehicle.
        m_xOwner.m_bSeat = false;
        m_xOwner.m_iVehicleState = 0;
    }
}

TEST_F(GameCamera, TheFieldOfViewFollowsTheZoomOnlyWhenItChanges)
{
    m_xOwner.m_fZoom = 2.0f;
    Frame(0.02f);
    EXPECT_TRUE(m_pxCamera->IsZoomed());
    EXPECT_NEAR(Tevra_Camera::GetHorizontalFOV(), GLYNT_GameCamera::BASE_FIELD_OF_VIEW / 2.0f, 1e-5f);
    Tevra_Camera::ClearCameraChanged();
    // The same zoom again leaves the projection alone (the camera's position is written anyway).
    Tevra_Camera::SetProjectionHorizontal(1.0f, 1.0f);
    // The angle of 1.0 set by hand serves as a marker. It survives the frame only if an unchanged
    // zoom does not rewrite the projection.
    Frame(0.02f);
    EXPECT_NEAR(Tevra_Camera::GetHorizontalFOV(), 1.0f, 1e-5f);
    m_xOwner.m_fZoom = 1.0f;
    // Going back to 1 is a change again, so the marker is replaced by the base field of view.
    Frame(0.02f);
    EXPECT_FALSE(m_pxCamera->IsZoomed());
    EXPECT_NEAR(Tevra_Camera::GetHorizontalFOV(), GLYNT_GameCamera::BASE_FIELD_OF_VIEW, 1e-5f);
}

TEST_F(GameCamera, ScreenshotRunsTurnTheMarketingCameraAndAlwaysGiveTheConsoleBack)
{
    Tevra_CommandConsole::Initialise();
    GLYNT_GameCamera::SetFlyCam(true, true);
    Frame(0.02f); // enters the fly mode
    Frame(0.02f); // captures the centre
    ASSERT_EQ(m_pxCamera->GetMarketingState(), GLYNT_GameCamera::MARKETING_ORBIT);

    // Eight shots turning the other way, 45 degrees apart, with the console off until the last is taken.
    GLYNT_GameCamera::SetScreenShotCount(-8);
    // The sign of the count gives the direction and its size the number of shots. The step is a
    // full turn divided by that number: 6.2831853 / 8 = 0.7853982.
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_FALSE(Tevra_CommandConsole::IsEnabled());
    // Read once the run has started but before its first step, so that the first difference is a
    // whole step too.
    f32 fYaw = m_pxCamera->GetFlyAngles().y;
    for (u32 uShot = 0; uShot < 8; ++uShot)
    {
        Frame(0.02f);
        ASSERT_TRUE(Tevra_ScreenShot_System::IsScreenShotRequested()) << uShot;
        // Each step is measured from the previous shot, so a wrong turn shows at the shot where it
        // happens.
        EXPECT_NEAR(m_pxCamera->GetFlyAngles().y - fYaw, -0.7853982f, 1e-4f) << uShot;
        fYaw = m_pxCamera->GetFlyAngles().y;
        EXPECT_FALSE(Tevra_CommandConsole::IsEnabled());
        Frame(0.02f); // the shot is still pending: nothing moves
        EXPECT_FLOAT_EQ(m_pxCamera->GetFlyAngles().y, fYaw);
        // Initialising the screenshot system again clears the pending request, which the camera
        // takes as the shot being done. Without this the run would not move on.
        Tevra_ScreenShot_System::Initialise(); // taken
    }
    // The run ends on the frame after the eighth shot is cleared: the state goes back to orbit and
    // the console comes on again.
    Frame(0.02f);
    EXPECT_EQ(m_pxCamera->GetMarketingState(), GLYNT_GameCamera::MARKETING_ORBIT);
    EXPECT_TRUE(Tevra_CommandConsole::IsEnabled());

    // Leaving the marketing camera in the middle of a run gives the console back too.
    GLYNT_GameCamera::SetScreenShotCount(4);
    // Three frames are enough to have the run of four under way with the console off, so leaving
    // has something to undo.
    Frame(0.02f);
    Frame(0.02f);
    Frame(0.02f);
    ASSERT_FALSE(Tevra_CommandConsole::IsEnabled());
    GLYNT_GameCamera::SetFlyCam(false, false);
    Frame(0.02f);
    EXPECT_TRUE(Tevra_CommandConsole::IsEnabled());
    // The interrupted run may leave a shot pending, and that request would otherwise carry over
    // into the next test.
    Tevra_ScreenShot_System::Initialise();
    Tevra_CommandConsole::Shutdown();
}

TEST_F(GameCamera, TheSpectatorOrbitAndTheBehindCameraFollowTheirTarget)
{
    // The debug follow camera orbits the followed entity 10 m out and hides nothing while it can see it.
    std::unique_ptr<TestActor> pxOther(TestActor::Make(1005));
    pxOther->SetPosAndOri(Tevra_Vector_3(10.0f, 0.0f, 10.0f), Tevra_Matrix());
    GLYNT_GameCamera::SetDebugFollow(1005, false);
    Frame(0.02f);
    EXPECT_EQ(m_pxCamera->GetMode(), GLYNT_GenericGameCamera::MODE_ORBIT);
    EXPECT_EQ(m_pxCamera->GetTarget(), 1005u);
    EXPECT_TRUE(m_pxCamera->IsHUDHidden());
    // The camera circles a point 1.2 m above the target's position, so the 10 m are measured from
    // there and not from its feet.
    const Tevra_Vector_3 xPivot(10.0f, -1.2f, 10.0f);
    EXPECT_NEAR((Tevra_Camera::GetCurrent().m_xPosition - xPivot).Magnitude(), 10.0f, 1e-3f);

    // An unknown entity is refused with a line on the console; the follow camera stays.
    GLYNT_GameCamera::SetDebugFollow(4321, false);
    EXPECT_EQ(GLYNT_GameCamera::GetDebugFollowGuid(), 1005u);
    // GUID 999 is not refused like 4321 but switches following off. The HUD is back at once,
    // without another frame.
    GLYNT_GameCamera::SetDebugFollow(999, false);
    EXPECT_EQ(GLYNT_GameCamera::GetDebugFollowGuid(), TEVRA_GUID_UNREGISTERED);
    EXPECT_FALSE(m_pxCamera->IsHUDHidden());
}

TEST_F(GameCamera, ThePlayerStateDecidesBetweenTheDeathViewAndSpectating)
{
    using Owner = GLYNT_GameCameraOwner;
    // Without a player state neither view is shown.
    EXPECT_FALSE(m_pxCamera->IsShowingDeathView());
    EXPECT_FALSE(m_pxCamera->IsSpectating());
    // From here on the owner reports a state, and the table below decides the outcome.
    m_xOwner.m_bHasState = true;
    struct Case
    {
        s32 iGameType;
        s32 iState;
        bool bRefused;
        bool bDeathView;
        bool bSpectating;
    };
    // In multiplayer the death view needs a focus other than the player; here there is none, so the states that
    // would show it spectate instead.
    const Case axCases[] = {
        {GLYNT_GAME_TYPE_SINGLEPLAYER, Owner::STATE_DYING, false, true, false},
        {GLYNT_GAME_TYPE_SINGLEPLAYER, Owner::STATE_DEAD, false, true, false},
        {GLYNT_GAME_TYPE_SINGLEPLAYER, Owner::STATE_PLAYING, false, false, false},
        {GLYNT_GAME_TYPE_DM, Owner::STATE_DYING, false, true, false},
        {GLYNT_GAME_TYPE_DM, Owner::STATE_DEAD, false, false, true},
        {GLYNT_GAME_TYPE_DM, Owner::STATE_SPECTATING, false, false, true},
        {GLYNT_GAME_TYPE_DM, Owner::STATE_RESPAWNING, false, false, false},
        {GLYNT_GAME_TYPE_DM, Owner::STATE_RESPAWNING, true, false, true},
        {GLYNT_GAME_TYPE_DM, Owner::STATE_SPAWN_PROTECT, false, false, false},
    };
    // The game type is set before the rules are fetched, so the flag changed here belongs to the
    // rules current under that type. Its old value is kept and put back at the end, because the
    // rules outlive the test.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    u8& rbSpectating = GLYNT_Core::GetCoreData().GetCurrentGameRules().m_bSpectatingAllowed;
    const u8 bWasAllowed = rbSpectating;
    rbSpectating = 1;
    // Dying shows the death view in both game types, even without a focus. Being dead shows it in
    // single player, while in the other type the camera spectates. A refused respawn spectates as
    // well, where an accepted one shows neither view.
    for (const Case& rxCase : axCases)
    {
        GLYNT_Core::SetGameTypeID(rxCase.iGameType);
        m_xOwner.m_iState = rxCase.iState;
        m_xOwner.m_bRefused = rxCase.bRefused;
        EXPECT_EQ(m_pxCamera->IsShowingDeathView(), rxCase.bDeathView) << rxCase.iGameType << " " << rxCase.iState;
        EXPECT_EQ(m_pxCamera->IsSpectating(), rxCase.bSpectating) << rxCase.iGameType << " " << rxCase.iState;
    }
    // A focus on the killer brings the death view back in multiplayer.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    m_xOwner.m_iState = Owner::STATE_DEAD;
    // This is the same dead state that spectated in the table; the focus alone changes the result.
    m_pxCamera->SetDeathFocus(1007);
    EXPECT_TRUE(m_pxCamera->IsShowingDeathView());
    EXPECT_FALSE(m_pxCamera->IsSpectating());
    AssertCapture xCapture;
    // A state number the camera does not know shows no death view and raises an assert.
    m_xOwner.m_iState = 9;
    EXPECT_FALSE(m_pxCamera->IsShowingDeathView());
    EXPECT_TRUE(xCapture.HasMessage("Unhandled player state."));
    rbSpectating = bWasAllowed;
    // The game type is global, so the single-player type is put back for the tests that follow.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
}

TEST_F(GameCamera, TheSpectatorOrbitWrapsItsYawAndStopsItsPitch)
{
    std::unique_ptr<TestActor> pxOther(TestActor::Make(1005));
    pxOther->SetPosAndOri(Tevra_Vector_3(10.0f, 0.0f, 10.0f), Tevra_Matrix());
    GLYNT_GameCamera::SetDebugFollow(1005, false);
    m_xOwner.m_fLookPitch = 0.2f; // each frame: pitch + 0.4, yaw + 0.6
    m_xOwner.m_fLookYaw = 0.3f;
    f32 fLastYaw = 0.0f;
    bool bWrapped = false;
    // Twelve frames add 12 x 0.6 = 7.2 to the yaw, more than a full turn of 6.28, so it has to
    // wrap whatever its start. The pitch would gain 4.8 and has to stop at 0.9.
    for (u32 u = 0; u < 12; ++u)
    {
        Frame(0.02f);
        const Tevra_Euler_3& rxAngles = m_pxCamera->GetOrbitAngles();
        EXPECT_LE(rxAngles.y, 3.1415927f);
        EXPECT_GE(rxAngles.y, -3.1415927f);
        EXPECT_LE(rxAngles.x, 0.9f);
        // The input only ever adds to the yaw, so a value lower than that of the frame before
        // points to the wrap.
        bWrapped |= rxAngles.y < fLastYaw;
        fLastYaw = rxAngles.y;
    }
    EXPECT_TRUE(bWrapped);
    EXPECT_FLOAT_EQ(m_pxCamera->GetOrbitAngles().x, 0.9f);
}

TEST_F(GameCamera, ALeanRollsTheViewOnlyAsFarAsTheWallLetsItLeanOut)
{
    // Beside the end of the wall: leaning left meets it within 0.25 m, leaning right is clear.
    m_pxCamera->EnableCollision();
    // The wall ends at x = 1 and covers z from -2.3 to -2.0, so at this spot its end is 0.2 m to
    // the player's left.
    PlaceActor(Tevra_Vector_3(1.2f, 0.0f, -2.15f));
    struct Case
    {
        f32 fLean;
        f32 fRoll;
    };
    for (const Case& rxCase : {Case{-1.0f, 0.0f}, Case{1.0f, 0.1125f}})
    {
        // Each case gets a frame with no lean before leaning. The 40 frames that follow, 0.8 s in
        // all, give the lean time to settle.
        m_xOwner.m_fLean = 0.0f;
        Frame(0.02f);
        m_xOwner.m_fLean = rxCase.fLean;
        for (u32 u = 0; u < 40; ++u)
            Frame(0.02f);
        Tevra_Euler_3 xAngles;
        xAngles.SetFromMatrix(Tevra_Camera::GetCurrent().m_xOrientation);
        // The size of the roll is tested and not its direction: a blocked lean must leave the view
        // level, a free one rolls it by 0.1125.
        EXPECT_NEAR(std::fabs(xAngles.z), rxCase.fRoll, 0.01f) << rxCase.fLean;
    }
}

TEST_F(GameCamera, AGunTurretSeatsTheEyeByItsKindAndTheHeavyOneKicksOnAHardSwing)
{
    m_xOwner.m_bSeat = true;
    m_xOwner.m_xSeat = Tevra_Vector_3(2.0f, 0.0f, 4.0f);
    m_xOwner.m_iVehicleState = GLYNT_GameCameraOwner::VEHICLE_GUN_TURRET;
    struct Case
    {
        s32 iKind;
        f32 fEye;
    };
    // The seat is at y = 0, so the expected y is the eye's height above the seat for each kind.
    // Kind 2 has to come last, because the loop leaves it set and the kick below relies on it.
    for (const Case& rxCase : {Case{0, -1.6f}, Case{1, -0.9f}, Case{2, -1.1f}})
    {
        m_xOwner.m_iTurretKind = rxCase.iKind;
        Frame(0.02f);
        EXPECT_NEAR(Tevra_Camera::GetCurrent().m_xPosition.y, rxCase.fEye, 1e-4f) << rxCase.iKind;
        EXPECT_NEAR(Tevra_Camera::GetCurrent().m_xPosition.x, 2.0f, 1e-4f);
    }

    // The heavy turret: after 2 s at rest, a swing of the aim by more than 13.5 degrees kicks the view once.
    for (u32 u = 0; u < 110; ++u)
        Frame(0.02f);
    // The 110 frames make 2.2 s, just past the rest the turret needs. No push may have come from
    // the steady aim.
    EXPECT_EQ(m_pxCamera->GetTurretSpring().GetNumberOfPushes(), 0u);
    // Straight ahead to 0.5 up over 0.85 forward is about 30 degrees, well past the 13.5 that sets
    // off a kick.
    m_xOwner.m_xTurretAim = Tevra_Vector_3(0.0f, -0.5f, 0.85f);
    Frame(0.02f);
    EXPECT_EQ(m_pxCamera->GetTurretSpring().GetNumberOfPushes(), 1u);
    // On a kick the smoothed value takes the y of the new aim at once.
    EXPECT_FLOAT_EQ(m_pxCamera->GetSmoothedTurretValue(), -0.5f);
    // The push works on the spring over time, so a few frames pass before its rotation is read.
    for (u32 u = 0; u < 5; ++u)
        Frame(0.02f);
    EXPECT_GT(std::fabs(m_pxCamera->GetTurretSpring().GetRotation().y), 0.0f);
    // Straight after a kick another swing does nothing.
    m_xOwner.m_xTurretAim = Tevra_Vector_3(0.0f, 0.5f, 0.85f);
    Frame(0.02f);
    // At most one and not exactly one, since the first push may have run out by now.
    EXPECT_LE(m_pxCamera->GetTurretSpring().GetNumberOfPushes(), 1u);
    // The aim has swung to +0.5, but the smoothed value is still negative: without a kick it does
    // not jump to the new aim.
    EXPECT_LT(m_pxCamera->GetSmoothedTurretValue(), 0.0f);
}
