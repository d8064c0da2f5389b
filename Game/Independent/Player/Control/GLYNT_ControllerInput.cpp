/*
 * Turns one local player's bound keys and sticks into movement, look angles, posture and lean.
 * BindControlSettings checks the player's settings and stores the bindings and an input mask, and
 * the small readers look up a binding and query the input with that mask. GetLookAxes has to run
 * before ConvertLookToAngles, because it updates the acceleration factors the latter reads.
 * Posture and lean keep timers between frames, which Reset clears. The caller passes what the
 * player is doing in a Situation, which can limit or switch off each kind of input.
 */
#include "Game/Independent/Player/Control/GLYNT_ControllerInput.h"

#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Independent/Core/Tevra_Graph.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Limits for the values a binding may hold: keys run from 0 to 532 and analogue values from 0 to
// 38, with 0 meaning unbound in both.
constexpr s32 NUM_KEY_SLOTS = 533;
constexpr s32 NUM_ANALOGUE_VALUES = 39;
constexpr u32 FIRST_KEY_BINDING = 5;
constexpr u32 NUM_LOCAL_PLAYERS = 4;
// One bit for each local player, so that a query answers for that player's devices.
constexpr u32 PLAYER_MASKS[NUM_LOCAL_PLAYERS] = {0x20, 0x40, 0x80, 0x100};
constexpr f32 INV_255 = 0.003921569f;
constexpr f32 PRONE_HOLD_SECONDS = 0.5f;
constexpr f32 MAX_LEAN_TIME = 0.5f;
constexpr u32 CURVE_SAMPLES = 16;

// The look response: through (0, 0), (0.5, 0.2) and (1, 1), so small deflections aim finely.
Tevra_Graph* CreateLookCurve()
{
    // The caller owns the graph. If the samples cannot be allotted, it is returned without the
    // curve.
    Tevra_Graph* pxGraph = new Tevra_Graph(1);
    if (!pxGraph->SetNumSamples(CURVE_SAMPLES))
        return pxGraph;
    for (u32 u = 0; u < CURVE_SAMPLES; ++u)
    {
        // Dividing by 15 instead of 16 puts the last sample exactly at 1.
        const f32 fT = static_cast<f32>(u) / static_cast<f32>(CURVE_SAMPLES - 1);
        // Both pieces meet at 0.2 for an input of 0.5. Sample 3 has an input of 0.2 and gives
        // 0.08; sample 12 has 0.8 and gives 0.68.
        f32 fValue = fT <= 0.5f ? fT * 0.4f : 0.2f + (fT - 0.5f) * 1.6f;
        fValue = std::clamp(fValue, 0.0f, 1.0f);
        pxGraph->SetSample(u, &fValue);
    }
    return pxGraph;
}

f32 Sign(f32 fValue)
{
    return fValue > 0.0f ? 1.0f : (fValue < 0.0f ? -1.0f : 0.0f);
}
} // namespace

// Starts with the first player's mask and default bindings, so the object can be used before any
// settings are bound. It owns both curves until the destructor deletes them.
GLYNT_ControllerInput::GLYNT_ControllerInput()
    : m_uMask(PLAYER_MASKS[0]), m_bLookInverted(false), m_fLookSensitivity(0.5f), m_pxTurnCurve(CreateLookCurve()),
      m_pxLookUpCurve(CreateLookCurve())
{
    m_xBindings.SetDefaults(true);
    Reset();
}

GLYNT_ControllerInput::~GLYNT_ControllerInput()
{
    delete m_pxTurnCurve;
    delete m_pxLookUpCurve;
}

u32 GLYNT_ControllerInput::GetInputMask(s32 iPlayerIndex)
{
    // A bad index is reported and answered with the first player's mask, so the table is not read
    // out of bounds.
    if (!TEVRA_VERIFY(iPlayerIndex >= 0 && iPlayerIndex < static_cast<s32>(NUM_LOCAL_PLAYERS), "Invalid player index"))
        return PLAYER_MASKS[0];
    return PLAYER_MASKS[iPlayerIndex];
}

void GLYNT_ControllerInput::BindControlSettings(const GLYNT_PlayerSettings& rxSettings, s32 iPlayerIndex)
{
    m_uMask = GetInputMask(iPlayerIndex);
    m_bLookInverted = rxSettings.m_bInvertY != 0;
    // A sensitivity that is infinite or not a number would spread into the view angles, so the
    // middle value of 0.5 replaces it.
    m_fLookSensitivity = std::isfinite(rxSettings.m_fLookSensitivity) ? rxSettings.m_fLookSensitivity : 0.5f;
    for (u32 u = 0; u < GLYNT_NUM_CONTROL_BINDINGS; ++u)
    {
        const s32 iBinding = rxSettings.m_xControls.m_aiBindings[u];
        const bool bAxis = u >= BIND_LOOK_UP_AXIS && u < FIRST_KEY_BINDING;
        // The limit depends on the entry: the mouse look entry is a switch holding 0 or 1, the
        // axis entries index analogue values, and the rest are keys. A value of 38 is the highest
        // an axis accepts, while a key accepts up to 532.
        const s32 iLimit = u == BIND_MOUSE_LOOK ? 2 : (bAxis ? NUM_ANALOGUE_VALUES : NUM_KEY_SLOTS);
        if (iBinding < 0 || iBinding >= iLimit)
        {
            TEVRA_ASSERT_FORMATTED(false, ("Control binding %u holds %d, which is out of range: it is left unbound.", u,
                                           iBinding));
            m_xBindings.m_aiBindings[u] = 0;
            continue;
        }
        m_xBindings.m_aiBindings[u] = iBinding;
    }
}

void GLYNT_ControllerInput::Reset()
{
    m_afLookAccumulator[0] = m_afLookAccumulator[1] = 0.0f;
    // A factor of 1 stands for full look speed, which is also what GetLookAxes sets when
    // acceleration is off.
    m_afLookFactor[0] = m_afLookFactor[1] = 1.0f;
    m_fProneHoldTime = 0.0f;
    m_bProneLatch = false;
    m_bLeanHeld = false;
    m_fLeanTime = 0.0f;
    m_fLeanSideways = 0.0f;
    m_fLeanForward = 0.0f;
}

f32 GLYNT_ControllerInput::Axis(u32 uEntry) const
{
    const s32 iBinding = m_xBindings.m_aiBindings[uEntry];
    return iBinding == 0 ? 0.0f : GLYNT_Input::GetAxisValue(static_cast<u32>(iBinding), m_uMask);
}

// Returns the raw state, where 255 counts as fully pressed; callers divide by 255 to match an
// axis. An unbound entry reads 0.
f32 GLYNT_ControllerInput::KeyState(u32 uEntry) const
{
    const s32 iBinding = m_xBindings.m_aiBindings[uEntry];
    return iBinding == 0 ? 0.0f : static_cast<f32>(GLYNT_Input::GetActionState(static_cast<u32>(iBinding), m_uMask));
}

bool GLYNT_ControllerInput::Held(u32 uEntry) const
{
    const s32 iBinding = m_xBindings.m_aiBindings[uEntry];
    return iBinding != 0 && GLYNT_Input::IsActionDown(static_cast<u32>(iBinding), m_uMask);
}

bool GLYNT_ControllerInput::Released(u32 uEntry) const
{
    const s32 iBinding = m_xBindings.m_aiBindings[uEntry];
    return iBinding != 0 && GLYNT_Input::WasActionReleased(static_cast<u32>(iBinding), m_uMask);
}

bool GLYNT_ControllerInput::WasPressed(u32 uEntry) const
{
    const s32 iBinding = m_xBindings.m_aiBindings[uEntry];
    return iBinding != 0 && GLYNT_Input::WasActionPressed(static_cast<u32>(iBinding), m_uMask);
}

// Takes an input slot itself, not a binding entry, so fixed keys such as control work whatever the
// player has bound.
bool GLYNT_ControllerInput::IsSlotHeld(u32 uSlot) const
{
    return GLYNT_Input::IsActionDown(uSlot, m_uMask);
}

bool GLYNT_ControllerInput::WasSlotPressed(u32 uSlot) const
{
    return GLYNT_Input::WasActionPressed(uSlot, m_uMask);
}

f32 GLYNT_ControllerInput::ReadAxisOrKeys(u32 uAxis, u32 uPositive, u32 uNegative) const
{
    const f32 fValue = Axis(uAxis);
    if (fValue != 0.0f)
        return fValue;
    // Opposite keys held equally cancel out.
    return (KeyState(uPositive) - KeyState(uNegative)) / 255.0f;
}

void GLYNT_ControllerInput::GetMoveAxes(f32& rfWalk, f32& rfStrafe, const Situation& rxSituation) const
{
    rfWalk = 0.0f;
    rfStrafe = 0.0f;
    if (rxSituation.bFlyCamera || !rxSituation.bMovementAllowed)
        return;

    // A stick at rest reads exactly 0 and hands over to the keys; any deflection keeps them out.
    rfWalk = Axis(BIND_WALK_AXIS);
    if (rfWalk == 0.0f)
        rfWalk = (KeyState(BIND_FORWARD) - KeyState(BIND_BACK)) * INV_255;
    rfStrafe = Axis(BIND_STRAFE_AXIS);
    if (rfStrafe == 0.0f)
        rfStrafe = (KeyState(BIND_STRAFE_RIGHT) - KeyState(BIND_STRAFE_LEFT)) / 255.0f;

    if (rxSituation.bWeaponZoomed)
    {
        // Zoomed movement is halved, and weapon types 7 to 11 outside the campaign are cut to a
        // tenth of that: full deflection gives 0.5, or 0.05 with those weapons.
        rfWalk *= 0.5f;
        rfStrafe *= 0.5f;
        // Scoped rifles creep in multiplayer.
        if (!rxSituation.bCampaign && rxSituation.iWeaponType >= 7 && rxSituation.iWeaponType <= 11)
        {
            rfWalk *= 0.1f;
            rfStrafe *= 0.1f;
        }
    }

    if (rxSituation.fPushStrength > 0.0f)
    {
        // The push is given in world axes and is turned by the yaw into forward and sideways
        // parts. The player's own input counts half, so he cannot cancel a full push: at yaw 0
        // with a push of 1 along z, walking fully backwards gives 1 - 0.5 = 0.5 forwards.
        const f32 fSin = std::sin(rxSituation.fYaw);
        const f32 fCos = std::cos(rxSituation.fYaw);
        const f32 fWalk = rfWalk;
        rfWalk = std::clamp(rxSituation.fPushX * fSin + rxSituation.fPushZ * fCos + fWalk * 0.5f, -1.0f, 1.0f);
        rfStrafe = std::clamp(rfStrafe * 0.5f + rxSituation.fPushX * fCos - rxSituation.fPushZ * fSin, -1.0f, 1.0f);
    }
}

void GLYNT_ControllerInput::GetLookAxes(f32& rfTurn, f32& rfLookUp, f32 fRealDeltaTime, const Situation& rxSituation)
{
    rfTurn = 0.0f;
    rfLookUp = 0.0f;
    if (rxSituation.bFlyCamera || (rxSituation.bFollowCamera && !rxSituation.bFollowFromBehind))
        return;

    rfTurn = Axis(BIND_TURN_AXIS);
    if (rfTurn == 0.0f)
        rfTurn = (KeyState(BIND_TURN_RIGHT) - KeyState(BIND_TURN_LEFT)) / 255.0f;
    rfLookUp = Axis(BIND_LOOK_UP_AXIS);
    if (rfLookUp == 0.0f)
        rfLookUp = (KeyState(BIND_LOOK_UP) - KeyState(BIND_LOOK_DOWN)) / 255.0f;
    // ConvertLookToAngles negates this value again, so without inversion the look up key ends as a
    // positive pitch.
    if (!m_bLookInverted)
        rfLookUp = -rfLookUp;

    if (!rxSituation.bLookAcceleration)
    {
        m_afLookFactor[0] = m_afLookFactor[1] = 1.0f;
        return;
    }
    // Held at full deflection the look speeds up over half a second; let go, it drops back at three per second.
    const f32 fThreshold = std::fabs(rfTurn) + std::fabs(rfLookUp) > 1.5f ? 0.75f : 0.99f;
    const f32 afAxes[2] = {rfTurn, rfLookUp};
    for (u32 u = 0; u < 2; ++u)
    {
        const f32 fAbs = std::fabs(afAxes[u]);
        const f32 fRate = fAbs < fThreshold
                              ? -3.0f
                              : std::clamp((fAbs - fThreshold) / (1.0f - fThreshold), 0.0f, 1.0f) * 0.7f + 0.3f;
        m_afLookAccumulator[u] = std::clamp(m_afLookAccumulator[u] + fRealDeltaTime * fRate, 0.0f, 0.5f);
        m_afLookFactor[u] = std::clamp(2.0f * m_afLookAccumulator[u], 0.0001f, 0.999f);
    }
}

// Gives the change in pitch and yaw for this frame, not new angles. Sticks and keys pass through
// the response curves and the sensitivity; mouse movement does neither.
void GLYNT_ControllerInput::ConvertLookToAngles(f32& rfPitch, f32& rfYaw, f32 fLookUp, f32 fTurn, bool bMouse,
                                                f32 fRealDeltaTime, const Situation& rxSituation) const
{
    f32 fD = (rxSituation.bWeaponZoomed || rxSituation.bInTurret) ? 0.8f : 1.0f;
    // A zoom of 0 is read as no zoom. Higher zoom slows the look: at 6 the divisor is 5 * 0.2 + 1
    // = 2, so the speed is halved.
    const f32 fZoom = rxSituation.fCameraZoom == 0.0f ? 1.0f : rxSituation.fCameraZoom;
    fD /= (fZoom - 1.0f) * 0.2f + 1.0f;
    f32 fP = -fLookUp * fD;
    f32 fY = fTurn * fD;
    if (rxSituation.bBinocularZoom)
    {
        fP *= 1.5f;
        fY *= 1.5f;
    }

    // Sensitivities of 0, 0.5 and 1 give 0.5, 0.875 and 1.25.
    const f32 fBase = m_fLookSensitivity * 0.75f + 0.5f;
    f32 fTurnMultiplier = fBase;
    f32 fLookUpMultiplier = fBase;
    if (rxSituation.bLookAcceleration && !bMouse)
    {
        // With acceleration the multiplier grows with the held time. At a sensitivity of 0.5 it
        // starts near 0.33 and reaches about 1.15 once the factor is full.
        const f32 fM = m_fLookSensitivity * 1.125f + 0.375f;
        fTurnMultiplier = (m_afLookFactor[0] * fM + 0.375f) * fBase;
        fLookUpMultiplier = (m_afLookFactor[1] * fM + 0.375f) * fBase;
    }
    if (rxSituation.bUnderSea)
    {
        fTurnMultiplier *= 0.6f;
        fLookUpMultiplier *= 0.6f;
    }

    const f32 fK = rxSituation.fLookSpeedScale * fRealDeltaTime;
    // Mouse steps skip the curves and the multipliers above, so they stay proportional to the
    // movement.
    if (bMouse)
    {
        rfPitch = fK * fP;
        rfYaw = fK * fY;
        return;
    }
    // The curve covers magnitudes from 0 upwards, so the sign is taken off before the lookup and
    // put back by the multiplication.
    rfYaw = fK * Sign(fY) * m_pxTurnCurve->EvaluateFloat(std::fabs(fY)) * fTurnMultiplier * 3.5f;
    rfPitch = fK * Sign(fP) * m_pxLookUpCurve->EvaluateFloat(std::fabs(fP)) * fLookUpMultiplier * 3.0f;
}

bool GLYNT_ControllerInput::IsProneKeyHeld(const Situation& rxSituation) const
{
    if (!rxSituation.bMovementAllowed)
        return false;
    return Held(BIND_CROUCH) && !Held(BIND_MODIFIER);
}

// Returns the posture the player wants; the caller has to apply it. A tap of the crouch key acts
// on release and switches between crouched and standing, or from prone to crouched. Holding it for
// half a second switches between prone and standing instead.
s32 GLYNT_ControllerInput::UpdatePosture(s32 iPosture, f32 fRealDeltaTime, const Situation& rxSituation)
{
    if (rxSituation.bSeated)
        return POSTURE_STANDING;
    // The lean is dropped along with the posture, so none is left over when the player comes out
    // of the water.
    if (rxSituation.bSwimming)
    {
        m_bLeanHeld = false;
        m_fLeanTime = 0.0f;
        m_fLeanSideways = 0.0f;
        m_fLeanForward = 0.0f;
        return POSTURE_STANDING;
    }

    s32 iWanted = iPosture;
    if (!IsProneKeyHeld(rxSituation))
    {
        if (m_bProneLatch)
        {
            // The hold already changed the posture: its release does nothing.
            m_bProneLatch = false;
        }
        else
        {
            m_fProneHoldTime = 0.0f;
            if (!Held(BIND_MODIFIER) && Released(BIND_CROUCH) && rxSituation.bMovementAllowed)
                iWanted = iPosture == POSTURE_CROUCHED ? POSTURE_STANDING : POSTURE_CROUCHED;
        }
    }
    else if (rxSituation.bMovementAllowed && !m_bProneLatch)
    {
        m_fProneHoldTime += fRealDeltaTime;
        if (m_fProneHoldTime >= PRONE_HOLD_SECONDS)
        {
            iWanted = iPosture == POSTURE_PRONE ? POSTURE_STANDING : POSTURE_PRONE;
            m_fProneHoldTime = 0.0f;
            // The latch stops a key still held from switching back after another half second, and
            // makes the release that follows count for nothing.
            m_bProneLatch = true;
        }
    }
    // Clearing the time here keeps a hold from adding up over the frames the console is open.
    if (rxSituation.bConsoleOpen)
        m_fProneHoldTime = 0.0f;
    return iWanted;
}

// The lean time rises to half a second while the key is held and runs down after it, in game time.
// The offsets follow the input in real time and are set to exactly 0 when the lean time runs out.
// Going prone ends the lean at once.
void GLYNT_ControllerInput::UpdateLean(s32 iPosture, f32 fGameDeltaTime, f32 fRealDeltaTime,
                                       const Situation& rxSituation)
{
    if (iPosture == POSTURE_PRONE)
    {
        m_bLeanHeld = false;
        m_fLeanTime = 0.0f;
    }
    else if (Held(BIND_LEAN))
    {
        m_fLeanTime = std::min(m_fLeanTime + fGameDeltaTime, MAX_LEAN_TIME);
        m_bLeanHeld = true;
    }
    else
    {
        m_bLeanHeld = false;
        m_fLeanTime = std::max(m_fLeanTime - fGameDeltaTime, 0.0f);
    }

    if (m_fLeanTime <= 0.0f)
    {
        m_fLeanSideways = 0.0f;
        m_fLeanForward = 0.0f;
        return;
    }
    f32 fSide = 0.0f;
    f32 fForward = 0.0f;
    if (m_bLeanHeld)
    {
        // The raw strafe input is read again here, so the slowing for zoom and the push in
        // GetMoveAxes do not affect the lean.
        fSide = Axis(BIND_STRAFE_AXIS);
        if (fSide == 0.0f)
            fSide = (KeyState(BIND_STRAFE_RIGHT) - KeyState(BIND_STRAFE_LEFT)) / 255.0f;
        if (iPosture == POSTURE_CROUCHED)
        {
            fForward = Axis(BIND_WALK_AXIS);
            if (fForward == 0.0f)
                fForward = KeyState(BIND_FORWARD) / 255.0f;
            // A crouched player can lean forwards but not back, so pulling the stick back counts
            // as 0.
            fForward = std::max(fForward, 0.0f);
        }
    }
    (void)rxSituation;
    // The share of the remaining distance covered in this frame. A frame of 0.05 seconds covers a
    // quarter, so an offset heading for 1 goes 0, 0.25, 0.4375; from 0.2 seconds on it arrives in
    // a single step.
    const f32 fA = std::clamp(fRealDeltaTime * 5.0f, 0.01f, 1.0f);
    m_fLeanForward = (1.0f - fA) * m_fLeanForward + fA * fForward;
    m_fLeanSideways = (1.0f - fA) * m_fLeanSideways + fA * fSide;
}
