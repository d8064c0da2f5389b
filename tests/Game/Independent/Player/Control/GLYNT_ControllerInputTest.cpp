/*
 * Checks how bound keys and pad axes become walking, strafing, turning and posture for one local
 * player. The tests push key and axis states into the static engine input, latch them with Frame,
 * and then query a GLYNT_ControllerInput that was first given settings and a player index through
 * BindControlSettings. Time is passed in as a step, so holds and ramps are exact sums of steps
 * rather than real waits. Because the engine input is shared by the whole process, the fixture
 * clears it before and after each test.
 */
#include "Game/Independent/Player/Control/GLYNT_ControllerInput.h"

#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "PC/Input/Tevra_PC_Input_Joystick.h"
#include "Support/AssertCapture.h"
#include "Support/VirtualPad.h"

#include <SDL.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
using Input = GLYNT_ControllerInput;

class ControllerInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tevra_PC_Input::CreateDirectInput());
        GLYNT_Input::ClearInput();
        xSettings.SetDefaults();
    }
    void TearDown() override
    {
        Tevra_PC_Input_Joystick::Release();
        Tevra_PC_Input_Joystick::DestroyList();
        // Null unless the test called AttachPad, so keyboard tests have no handle to close.
        if (m_pxPad)
            SDL_JoystickClose(m_pxPad);
        while (SDL_NumJoysticks() > 0)
            SDL_JoystickDetachVirtual(0);
        Tevra_PC_Input::ClearKeys();
        Tevra_PC_Input::ReleaseDirectInput();
        GLYNT_Input::ClearInput();
    }

    // A pad with two sticks, selected as the active joystick.
    void AttachPad() { ASSERT_NO_FATAL_FAILURE(AttachVirtualPad(m_pxPad, 6, "Test Pad")); }
    // Sets an SDL axis to a value on the engine's -1000..1000 scale.
    void SetPadAxis(s32 iAxis, s32 iValue)
    {
        // The factor maps 1000 to 32767, the largest s16, and -1000 to -32767, so the cast cannot
        // overflow inside the stated range. For example, -301 becomes -9862.867 and rounds to
        // -9863.
        SDL_JoystickSetVirtualAxis(m_pxPad, iAxis, static_cast<s16>(std::lround(iValue * 32.767)));
    }

    // Key and axis changes are followed by this call before they are read; the tests treat one
    // call as one frame.
    static void Frame() { Tevra_Input::UpdateKeyStates(); }

    GLYNT_PlayerSettings xSettings;
    SDL_Joystick* m_pxPad = nullptr;
};
} // namespace

TEST_F(ControllerInput, EachLocalPlayerHasItsOwnMaskBit)
{
    // The bit is 0x20 shifted left by the player index: player 0 has 0x20, player 1 has 0x40 and
    // player 3 has 0x100.
    EXPECT_EQ(Input::GetInputMask(0), 0x20u);
    EXPECT_EQ(Input::GetInputMask(3), 0x100u);
    AssertCapture xCapture;
    // An index outside 0 to 3 is reported and answered with player 0's bit, not with an empty
    // mask.
    EXPECT_EQ(Input::GetInputMask(4), 0x20u);
    EXPECT_EQ(Input::GetInputMask(-1), 0x20u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid player index"));
}

TEST_F(ControllerInput, BindingsOutsideWhatTheyIndexReadAsUnboundWithAReport)
{
    // The limit depends on the kind of binding: 533 is one past the last key slot, while 39 and 7
    // are refused for the walk axis and mouse look although a key binding could hold them. Four
    // bad values must give exactly four reports.
    xSettings.m_xControls.m_aiBindings[Input::BIND_FORWARD] = 533;
    xSettings.m_xControls.m_aiBindings[Input::BIND_BACK] = -4;
    xSettings.m_xControls.m_aiBindings[Input::BIND_WALK_AXIS] = 39;
    xSettings.m_xControls.m_aiBindings[Input::BIND_MOUSE_LOOK] = 7;
    xSettings.m_xControls.m_aiBindings[Input::BIND_STRAFE_LEFT] = 532; // the last slot is fine
    Input xInput;
    AssertCapture xCapture;
    xInput.BindControlSettings(xSettings, 0);
    EXPECT_EQ(xCapture.Count(), 4u);
    EXPECT_TRUE(xCapture.HasMessage("left unbound"));
    const s32* piBound = xInput.GetBindings().m_aiBindings;
    EXPECT_EQ(piBound[Input::BIND_FORWARD], 0);
    EXPECT_EQ(piBound[Input::BIND_BACK], 0);
    EXPECT_EQ(piBound[Input::BIND_WALK_AXIS], 0);
    EXPECT_EQ(piBound[Input::BIND_MOUSE_LOOK], 0);
    EXPECT_EQ(piBound[Input::BIND_STRAFE_LEFT], 532);

    // Unbound controls do nothing; the others still work.
    Tevra_PC_Input::KeyDown('d');
    Frame();
    // Starts at 1 so that the 0 expected below proves the call writes its outputs even when
    // nothing is bound.
    f32 fWalk = 1.0f;
    f32 fStrafe = 0.0f;
    xInput.GetMoveAxes(fWalk, fStrafe, Input::Situation());
    EXPECT_EQ(fWalk, 0.0f);
    EXPECT_EQ(fStrafe, 1.0f);
}

TEST_F(ControllerInput, ChangedBindingsDriveTheControls)
{
    xSettings.m_xControls.m_aiBindings[Input::BIND_FORWARD] = 'i';
    Input xInput;
    // The index given here selects the mask bit that gates this object's reads, which the last
    // part of the test relies on.
    xInput.BindControlSettings(xSettings, 1);
    Tevra_PC_Input::KeyDown('w');
    Frame();
    f32 fWalk = 0.0f;
    f32 fStrafe = 0.0f;
    xInput.GetMoveAxes(fWalk, fStrafe, Input::Situation());
    // The new binding replaces the default 'w' instead of adding to it.
    EXPECT_EQ(fWalk, 0.0f);
    Tevra_PC_Input::KeyDown('i');
    Frame();
    xInput.GetMoveAxes(fWalk, fStrafe, Input::Situation());
    EXPECT_EQ(fWalk, 1.0f);
    // Player 1's bit withdrawn: nothing is read.
    GLYNT_Input::DisableInputMask(0x40);
    // 'i' is still held and fWalk still holds 1, so the 0 must come from the withdrawn bit.
    xInput.GetMoveAxes(fWalk, fStrafe, Input::Situation());
    EXPECT_EQ(fWalk, 0.0f);
}

TEST_F(ControllerInput, AStickAtRestFallsBackToTheKeysAndAnyDeflectionKeepsThemOut)
{
    AttachPad();
    xSettings.m_xControls.SetDefaults(false); // pad bindings: walk on joystick Y, strafe on X
    Input xInput;
    xInput.BindControlSettings(xSettings, 0);
    Tevra_PC_Input::KeyDown('s');
    Tevra_PC_Input::KeyDown('a');
    Frame();
    f32 fWalk = 0.0f;
    f32 fStrafe = 0.0f;
    xInput.GetMoveAxes(fWalk, fStrafe, Input::Situation());
    EXPECT_EQ(fWalk, -1.0f);
    EXPECT_EQ(fStrafe, -1.0f);

    SetPadAxis(1, -301); // just past the dead zone, forwards
    Frame();
    xInput.GetMoveAxes(fWalk, fStrafe, Input::Situation());
    // Negative Y is forwards. The held 's' would give -1, so a positive value shows the stick has
    // shut the key out. It is also far below 0.301, so deflection is measured from the edge of the
    // dead zone and movement starts without a jump.
    EXPECT_GT(fWalk, 0.0f);
    EXPECT_LT(fWalk, 0.01f);
    // The fallback is decided for each axis separately: X is still at rest, so 'a' keeps driving
    // the strafe.
    EXPECT_EQ(fStrafe, -1.0f);
}

TEST_F(ControllerInput, ZoomSlowsTheWalkAndScopedRiflesCreepInMultiplayer)
{
    Input xInput;
    xInput.BindControlSettings(xSettings, 0);
    Tevra_PC_Input::KeyDown('w');
    Frame();
    struct Case
    {
        bool bZoomed;
        s32 iWeapon;
        bool bCampaign;
        f32 fWalk;
    };
    // Types 7 and 11 creep at 0.05 while 12, just above them, gets the ordinary zoomed 0.5. Type 9
    // lies between them but also gets 0.5, because the campaign flag is set.
    const Case axCases[] = {{false, 8, false, 1.0f}, {true, 3, false, 0.5f}, {true, 7, false, 0.05f},
                            {true, 11, false, 0.05f}, {true, 12, false, 0.5f}, {true, 9, true, 0.5f}};
    for (const Case& rxCase : axCases)
    {
        Input::Situation xSituation;
        xSituation.bWeaponZoomed = rxCase.bZoomed;
        xSituation.iWeaponType = rxCase.iWeapon;
        xSituation.bCampaign = rxCase.bCampaign;
        f32 fWalk = 0.0f;
        f32 fStrafe = 0.0f;
        xInput.GetMoveAxes(fWalk, fStrafe, xSituation);
        EXPECT_NEAR(fWalk, rxCase.fWalk, 1e-6f) << rxCase.iWeapon;
    }
}

TEST_F(ControllerInput, ACrouchTapCrouchesOnReleaseAndAHalfSecondHoldGoesProne)
{
    Input xInput;
    xInput.BindControlSettings(xSettings, 0);
    const Input::Situation xSituation;
    const f32 fDt = 0.1f;

    // Tap: nothing while held, crouched on release.
    Tevra_PC_Input::KeyDown('c');
    Frame();
    s32 iPosture = xInput.UpdatePosture(Input::POSTURE_STANDING, fDt, xSituation);
    EXPECT_EQ(iPosture, Input::POSTURE_STANDING);
    Tevra_PC_Input::KeyUp('c');
    Frame();
    iPosture = xInput.UpdatePosture(iPosture, fDt, xSituation);
    EXPECT_EQ(iPosture, Input::POSTURE_CROUCHED);

    // Hold: prone at 0.5 s, and the release leaves it so.
    Tevra_PC_Input::KeyDown('c');
    s32 iFrames = 0;
    // The posture returned is passed back in on the next frame, as the caller owns it. The cap of
    // 20 frames ends the loop if prone is never reached.
    do
    {
        Frame();
        iPosture = xInput.UpdatePosture(iPosture, fDt, xSituation);
        ++iFrames;
    } while (iPosture != Input::POSTURE_PRONE && iFrames < 20);
    EXPECT_EQ(iPosture, Input::POSTURE_PRONE);
    // The frame of the press counts too: 5 steps of 0.1 s make the 0.5 s.
    EXPECT_EQ(iFrames, 5);
    Tevra_PC_Input::KeyUp('c');
    Frame();
    EXPECT_EQ(xInput.UpdatePosture(iPosture, fDt, xSituation), Input::POSTURE_PRONE);
    Frame();
    EXPECT_EQ(xInput.UpdatePosture(iPosture, fDt, xSituation), Input::POSTURE_PRONE);
}

TEST_F(ControllerInput, LookAccelerationFillsInHalfASecondAtFullDeflectionAndEmptiesWhenLetGo)
{
    Input xInput;
    xInput.BindControlSettings(xSettings, 0);
    Input::Situation xSituation;
    Tevra_PC_Input::KeyDown(Tevra_Input::KEY_RIGHT);
    Frame();
    f32 fTurn = 0.0f;
    f32 fLookUp = 0.0f;
    xInput.GetLookAxes(fTurn, fLookUp, 0.0f, xSituation);
    // A zero time step leaves the factor at its floor, which is 0.0001 and not 0.
    EXPECT_EQ(xInput.GetLookFactor(0), 0.0001f);
    for (int i = 0; i < 49; ++i)
        xInput.GetLookAxes(fTurn, fLookUp, 0.01f, xSituation);
    EXPECT_EQ(fTurn, 1.0f);
    // 49 steps of 0.01 s are 0.49 s, and at 2 per second that gives 0.98. The next step would
    // reach 1 but is capped at 0.999.
    EXPECT_NEAR(xInput.GetLookFactor(0), 0.98f, 1e-4f);
    xInput.GetLookAxes(fTurn, fLookUp, 0.01f, xSituation);
    EXPECT_EQ(xInput.GetLookFactor(0), 0.999f);
    EXPECT_EQ(xInput.GetLookFactor(1), 0.0001f);

    Tevra_PC_Input::KeyUp(Tevra_Input::KEY_RIGHT);
    Frame();
    xInput.GetLookAxes(fTurn, fLookUp, 0.1f, xSituation);
    // 0.1 s after release the factor has lost about 0.6, whereas 0.1 s of holding adds 0.2, so it
    // empties about three times as fast as it fills.
    EXPECT_NEAR(xInput.GetLookFactor(0), 0.4f, 1e-4f);
}

TEST_F(ControllerInput, KeyboardTurnWithoutAccelerationAtSensitivityZero)
{
    xSettings.m_fLookSensitivity = 0.0f;
    Input xInput;
    xInput.BindControlSettings(xSettings, 0);
    Input::Situation xSituation;
    xSituation.bLookAcceleration = false;
    xSituation.fLookSpeedScale = 0.25f;
    Tevra_PC_Input::KeyDown(Tevra_Input::KEY_RIGHT);
    Frame();
    f32 fTurn = 0.0f;
    f32 fLookUp = 0.0f;
    xInput.GetLookAxes(fTurn, fLookUp, 0.02f, xSituation);
    f32 fPitch = 1.0f;
    f32 fYaw = 0.0f;
    // The look pair goes in as up then turn, the reverse of the order GetLookAxes returns it in.
    xInput.ConvertLookToAngles(fPitch, fYaw, fLookUp, fTurn, false, 0.02f, xSituation);
    // Sensitivity 0 still turns the view: the product is 0.00875 for this 0.02 s step, with the
    // 0.25 speed scale applied.
    EXPECT_NEAR(fYaw, 0.5f * 3.5f * 0.25f * 0.02f, 1e-6f);
    EXPECT_EQ(fPitch, 0.0f);
}
