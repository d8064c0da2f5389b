/*
 * Turns the actor's head or gun by asking its movement object to look at a point or straight
 * ahead; the control record is not touched. The two scans build their point from a position plus
 * axes read from the columns of an orientation matrix. Human_Scan alternates a pause with a
 * randomly chosen sweep: its progress falls from 1 to 0 at a speed drawn for each state, and the
 * axes are frozen when a sweep starts.
 */
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Look.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// The link type that makes Look_At turn to its own target actor instead of a last known position.
constexpr u32 SEEN_LINK = 5;

// One row for each scan state. Speeds are progress per second: a sweep at 0.5 lasts 2 s, and a
// pause at 0.05 to 0.2 lasts 20 s down to 5 s.
struct ScanRow
{
    f32 m_fSpeedLow, m_fSpeedHigh;
    f32 m_fAmplitudeLow, m_fAmplitudeHigh;
    f32 m_fSideways; // times the amplitude and a sine of the progress; 0 in the pause
    f32 m_fCycles;   // half-turns of that sine over one sweep
};

// Rows are indexed by eScanState and must keep its order. Left and right differ only in the sign
// of the sideways factor; the figure rows have two half-turns, so the look crosses to the other
// side midway.
constexpr ScanRow s_axScanTable[GLYNT_AI_Behaviour_Combat_Human_Scan::NUM_SCAN_STATES] = {
    {0.05f, 0.2f, 1.0f, 1.0f, 0.0f, 0.0f},
    {0.5f, 1.0f, 0.6f, 1.8f, -7.0f, 1.0f},
    {0.5f, 1.0f, 0.6f, 1.8f, 7.0f, 1.0f},
    {0.25f, 0.4f, 0.6f, 1.8f, -7.0f, 2.0f},
    {0.25f, 0.4f, 0.6f, 1.8f, 7.0f, 2.0f},
};

Tevra_Vector_3 Column(const Tevra_Matrix& xMatrix, u32 uColumn)
{
    return {xMatrix.Get(0, uColumn), xMatrix.Get(1, uColumn), xMatrix.Get(2, uColumn)};
}
} // namespace

// ---- Look_At -----------------------------------------------------------------------------------------------------

void GLYNT_AI_Behaviour_Combat_Look_At::Update()
{
    Tevra_Guid uBest = TEVRA_GUID_UNREGISTERED;
    u32 uLinkType = 0;
    Tevra_Vector_3 xLastKnown;
    // A target the squad knows of but does not see now is looked for where it was last known.
    if (World().FindBestTarget(Strategy(), uBest, uLinkType, xLastKnown) && uLinkType != SEEN_LINK)
    {
        World().LookAt(Strategy(), xLastKnown);
        return;
    }
    LookAtActor(m_uTargetGuid);
}

// ---- Using_GunTurret ---------------------------------------------------------------------------------------------

void GLYNT_AI_Behaviour_Combat_Using_GunTurret::Update()
{
    World().FaceStraightAhead(Strategy());
}

// ---- Turret_Scan -------------------------------------------------------------------------------------------------

void GLYNT_AI_Behaviour_Combat_Turret_Scan::Update()
{
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xReference;
    // The reference is the identity when the body's orientation equals its orientation in the
    // parent; no look is asked for then.
    if (!World().GetMovementFrame(Strategy(), xPosition, xReference) ||
        xReference.IsApproximatelyEqual(Tevra_Matrix::Identity, 1e-6f))
        return;
    World().LookAt(Strategy(), xPosition + Column(xReference, 2) * LOOK_DISTANCE);
}

// ---- Human_Scan --------------------------------------------------------------------------------------------------

f32 GLYNT_AI_Behaviour_Combat_Human_Scan::DrawSecondary(f32 fLow, f32 fHigh)
{
    return fLow + Tevra_Random::ToUnitFloat(Tevra_Random::NextSecondary()) * (fHigh - fLow);
}

void GLYNT_AI_Behaviour_Combat_Human_Scan::StartState(u32 eState)
{
    m_eCurrentScanState = eState;
    m_fScanProgress = 1.0f;
    m_fScanSpeed = DrawSecondary(s_axScanTable[eState].m_fSpeedLow, s_axScanTable[eState].m_fSpeedHigh);
}

void GLYNT_AI_Behaviour_Combat_Human_Scan::Update()
{
    TEVRA_ASSERT(m_eCurrentScanState < NUM_SCAN_STATES, "Sanity check");
    // The state indexes s_axScanTable below, so it is brought back into range here even if the
    // assert lets execution continue.
    if (m_eCurrentScanState >= NUM_SCAN_STATES)
        m_eCurrentScanState = SCAN_PAUSE;

    // Progress and speed both start at 0 in the pause state, so the first Update goes straight on
    // to choosing a sweep.
    m_fScanProgress -= m_fScanSpeed * Tevra_Timers::GetGameFrameTime();
    if (m_fScanProgress <= 0.0f)
    {
        if (m_eCurrentScanState != SCAN_PAUSE)
        {
            // Kept before StartState overwrites the current state; the next choice must differ
            // from it.
            m_ePreviousScanState = m_eCurrentScanState;
            StartState(SCAN_PAUSE);
        }
        else
        {
            // Starting from the previous sweep makes the loop draw at least once. Draws give 1 to
            // 4, for example 1 + 7 % 4 = 4, and never the pause.
            u32 eNext = m_ePreviousScanState;
            while (eNext == m_ePreviousScanState)
                eNext = SCAN_SWEEP_LEFT + Tevra_Random::NextSecondary() % (NUM_SCAN_STATES - 1);
            const ScanRow& xRow = s_axScanTable[eNext];
            m_fScanAmplitude = DrawSecondary(xRow.m_fAmplitudeLow, xRow.m_fAmplitudeHigh);
            Tevra_Vector_3 xPosition;
            // The axes are taken once per sweep, so a body that turns meanwhile does not drag the
            // sweep round with it.
            if (!World().GetOwnerPosition(Strategy(), xPosition, m_xSnapshot))
                m_xSnapshot = Tevra_Matrix::Identity;
            StartState(eNext);
        }
    }
    if (m_eCurrentScanState == SCAN_PAUSE)
        return;

    const ScanRow& xRow = s_axScanTable[m_eCurrentScanState];
    const f32 fPi = std::numbers::pi_v<f32>;
    // The sine is 0 at both ends, so a sweep starts and ends at the centre. Halfway through a left
    // sweep with amplitude 1.8 the product is -12.6, which is clamped to -12.
    const f32 fSideways = std::clamp(xRow.m_fSideways * std::sin(xRow.m_fCycles * fPi * m_fScanProgress) *
                                         m_fScanAmplitude,
                                     -MAX_SIDEWAYS, MAX_SIDEWAYS);
    // Zero at progress 1, 0.5 and 0, and lowest at 0.75 and 0.25, so the look dips twice in a
    // sweep. Amplitude 1.8 is capped at 1.4, giving a dip of 0.7.
    const f32 fVertical = -0.5f * std::sin(2.0f * fPi * std::fabs(0.5f - m_fScanProgress)) *
                          std::min(m_fScanAmplitude, MAX_VERTICAL_AMPLITUDE);
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xNow;
    // The position is read afresh each frame, so the look point moves along with the actor
    // although its axes are frozen.
    if (!World().GetOwnerPosition(Strategy(), xPosition, xNow))
        return;
    World().LookAt(Strategy(), xPosition + Column(m_xSnapshot, 0) * fSideways + Column(m_xSnapshot, 1) * fVertical +
                                   Column(m_xSnapshot, 2) * LOOK_DISTANCE);
}
