/*
 * Animates an advanced light on the client by changing the photon and corona its base class owns.
 * Each frame Update passes the frame time to Animate, which flickers the light, steps the colour
 * and range cycles, moves the light to the entity it follows and finally places the photon. The
 * three Cycle records hold the progress between frames, while the parameters supply the bounds
 * from which new phase lengths are drawn. SetParameters must come before the animation can show
 * the light's own colours, since the fades read the scaled copies it stores.
 */
#include "Independent/Entity/Light/Tevra_ClientEntity_AdvancedLight.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Light/Tevra_Photon.h"

#include <algorithm>

namespace
{
constexpr f32 UNSET = -1.0f;

// a + u x (b - a), u uniform in [0, 1); -1 stays -1 (a phase without a length).
f32 Draw(f32 fA, f32 fB)
{
    // Both bounds must be -1 for the phase to count as unset. Otherwise bounds 2 and 4 with u =
    // 0.5 give 2 + 0.5 x 2 = 3 seconds.
    if (fA == UNSET && fB == UNSET)
        return UNSET;
    return fA + Tevra_Random::ToUnitFloat(Tevra_Random::NextSecondary()) * (fB - fA);
}

f32 Fraction(const Tevra_ClientEntity_AdvancedLight::Cycle& rxCycle)
{
    // A fade of length 0 counts as finished, which also avoids a division by zero. The cap at 1
    // keeps the blend from running past its target.
    return rxCycle.m_fLength > 0.0f ? std::min(rxCycle.m_fElapsed / rxCycle.m_fLength, 1.0f) : 1.0f;
}
} // namespace

Tevra_ClientEntity_AdvancedLight::Tevra_ClientEntity_AdvancedLight()
{
    // The base constructor has already set its own classification, so this one has to be set
    // afterwards.
    SetClassification(TevraEntityClass_AdvancedLight);
}

void Tevra_ClientEntity_AdvancedLight::SetParameters(const Tevra_AdvancedLightParameters& xParameters, f32 fBrightness)
{
    // The whole set is copied first and the two colours are then replaced by scaled ones. A
    // component of 255 at brightness 1 becomes 0.5, and SetColour doubles that to 1 for the
    // corona. The scaling starts from the argument, so calling this again does not scale twice.
    m_xParameters = xParameters;
    m_xParameters.m_xStartColour = xParameters.m_xStartColour * (fBrightness / 510.0f);
    m_xParameters.m_xEndColour = xParameters.m_xEndColour * (fBrightness / 510.0f);
}

bool Tevra_ClientEntity_AdvancedLight::IsLit() const
{
    // Lit means the photon's active flag, not FLAG_ON: a flickering light that is switched on is
    // unlit in its dark phases. Without a photon the answer is false.
    const Tevra_Photon* pxPhoton = GetPhoton();
    return pxPhoton && (pxPhoton->m_uFlags & Tevra_Photon::FLAG_ACTIVE);
}

void Tevra_ClientEntity_AdvancedLight::SetOn(bool bOn)
{
    // The flag has to change along with the photon, because Animate looks at it every frame and
    // would otherwise undo the switch.
    if (bOn)
        m_xParameters.m_uFlags |= Tevra_AdvancedLightParameters::FLAG_ON;
    else
        m_xParameters.m_uFlags &= ~Tevra_AdvancedLightParameters::FLAG_ON;
    SetPhotonLit(bOn);
    SetCoronaHidden(!bOn);
}

void Tevra_ClientEntity_AdvancedLight::Darken()
{
    SetPhotonLit(false);
    SetCoronaHidden(true);
}

void Tevra_ClientEntity_AdvancedLight::Update()
{
    Animate(Tevra_Timers::GetFrameTime());
}

void Tevra_ClientEntity_AdvancedLight::Animate(f32 fFrameTime)
{
    // The photon is used without a further test at the end of this method, so a light that has
    // none leaves here.
    if (GetHealth() <= 0.0f || IsDestroyPending() || !GetPhoton())
        return;
    const Tevra_AdvancedLightParameters& rxP = m_xParameters;
    // While the light is off no phase time is added, so flicker and cycles go on from where they
    // stood once it is switched on again.
    if (!IsOn())
        Darken();
    else
    {
        Flicker(fFrameTime);
        const bool bColour = StepCycle(m_xColour, fFrameTime, (rxP.m_uFlags & Tevra_AdvancedLightParameters::FLAG_COLOUR_REPEATS) != 0,
                                       rxP.m_fMinDownTime, rxP.m_fMaxDownTime, rxP.m_fMinEndTime, rxP.m_fMaxEndTime,
                                       rxP.m_fMinUpTime, rxP.m_fMaxUpTime, rxP.m_fMinStartTime, rxP.m_fMaxStartTime);
        // Only fades write a colour. During a hold the photon keeps the last value written.
        if (bColour && (m_xColour.m_iState == CYCLE_FADING_DOWN || m_xColour.m_iState == CYCLE_FADING_UP))
        {
            const f32 fH = Fraction(m_xColour);
            const bool bDown = m_xColour.m_iState == CYCLE_FADING_DOWN;
            const Tevra_Vector_3& rxFrom = bDown ? rxP.m_xStartColour : rxP.m_xEndColour;
            const Tevra_Vector_3& rxTo = bDown ? rxP.m_xEndColour : rxP.m_xStartColour;
            // Start and end colours were scaled in SetParameters, so the blend goes to SetColour
            // as it is.
            const Tevra_Vector_3 xColour = rxFrom + (rxTo - rxFrom) * fH;
            SetColour(xColour.x, xColour.y, xColour.z);
        }
        const bool bRange = StepCycle(m_xRange, fFrameTime, (rxP.m_uFlags & Tevra_AdvancedLightParameters::FLAG_RANGE_REPEATS) != 0,
                                      rxP.m_fMinRangeDownTime, rxP.m_fMaxRangeDownTime, rxP.m_fMinRangeEndTime,
                                      rxP.m_fMaxRangeEndTime, rxP.m_fMinRangeUpTime, rxP.m_fMaxRangeUpTime,
                                      rxP.m_fMinRangeStartTime, rxP.m_fMaxRangeStartTime);
        if (bRange && (m_xRange.m_iState == CYCLE_FADING_DOWN || m_xRange.m_iState == CYCLE_FADING_UP))
        {
            const f32 fH = Fraction(m_xRange);
            const bool bDown = m_xRange.m_iState == CYCLE_FADING_DOWN;
            const f32 fFrom = bDown ? rxP.m_fStartRange : rxP.m_fEndRange;
            const f32 fTo = bDown ? rxP.m_fEndRange : rxP.m_fStartRange;
            // With a start range of 10, an end range of 20 and a fade down of 2 seconds, 0.5
            // seconds in gives h = 0.25 and a range of 12.5.
            GetPhoton()->m_fRange = fFrom + (fTo - fFrom) * fH;
        }
    }
    Follow();
    // Follow may return without moving the light, so the photon is set to the light's place here
    // in either case. This runs for a switched-off light as well.
    GetPhoton()->m_xPos = GetPosition();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_AdvancedLight::Flicker
//   A phase ends once its time is over: a lit light goes dark for an off time, a dark one lights for an on time.
//   A phase without a length (no times set) keeps the light burning.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_AdvancedLight::Flicker(f32 fFrameTime)
{
    if (!IsLit() && m_xFlicker.m_fLength == UNSET)
        SetPhotonLit(true);
    m_xFlicker.m_fElapsed += fFrameTime;
    // The new length is drawn from the off times when the light was lit and from the on times when
    // it was dark. Time beyond the old length is dropped, as the elapsed time restarts at 0.
    if (m_xFlicker.m_fLength != UNSET && m_xFlicker.m_fLength < m_xFlicker.m_fElapsed)
    {
        if (IsLit())
        {
            SetPhotonLit(false);
            m_xFlicker.m_fLength = Draw(m_xParameters.m_fMinOffTime, m_xParameters.m_fMaxOffTime);
        }
        else
        {
            SetPhotonLit(true);
            m_xFlicker.m_fLength = Draw(m_xParameters.m_fMinOnTime, m_xParameters.m_fMaxOnTime);
        }
        m_xFlicker.m_fElapsed = 0.0f;
    }
    // When the off times are unset, the branch above has just darkened the photon and drawn -1.
    // Lighting it again here, before the corona is matched to it, prevents a dark frame.
    if (m_xFlicker.m_fLength == UNSET)
        SetPhotonLit(true);
    SetCoronaHidden(!IsLit());
}

bool Tevra_ClientEntity_AdvancedLight::StepCycle(Cycle& rxCycle, f32 fFrameTime, bool bRepeats, f32 fMinDown, f32 fMaxDown,
                                                 f32 fMinEnd, f32 fMaxEnd, f32 fMinUp, f32 fMaxUp, f32 fMinStart,
                                                 f32 fMaxStart) const
{
    // Only the four hold times decide whether the cycle runs, so fade times alone do not start it.
    if (fMinStart == UNSET && fMaxStart == UNSET && fMinEnd == UNSET && fMaxEnd == UNSET)
    {
        rxCycle.m_iState = CYCLE_IDLE;
        return false;
    }
    // A cycle whose hold times were unset before starts again at the start hold.
    if (rxCycle.m_iState == CYCLE_IDLE)
        rxCycle.m_iState = CYCLE_HOLDING_START;
    rxCycle.m_fElapsed += fFrameTime;
    // A phase of length -1 lasts without end: with a start hold set but no end hold, the cycle
    // fades down once and then stays at the end. A new cycle has length 0, so its first frame with
    // time above 0 goes straight to the fade down.
    if (rxCycle.m_fLength == UNSET || rxCycle.m_fElapsed <= rxCycle.m_fLength)
        return true;
    switch (rxCycle.m_iState)
    {
    case CYCLE_HOLDING_START:
        rxCycle.m_iState = CYCLE_FADING_DOWN;
        rxCycle.m_fLength = Draw(fMinDown, fMaxDown);
        break;
    case CYCLE_FADING_DOWN:
        rxCycle.m_iState = CYCLE_HOLDING_END;
        rxCycle.m_fLength = Draw(fMinEnd, fMaxEnd);
        break;
    case CYCLE_HOLDING_END:
        // Without the repeat flag state and length stay as they are, and only the elapsed time
        // restarts.
        if (bRepeats)
        {
            rxCycle.m_iState = CYCLE_FADING_UP;
            rxCycle.m_fLength = Draw(fMinUp, fMaxUp);
        }
        break;
    // This is the end of the fade up, since the idle state was already replaced above.
    default:
        rxCycle.m_iState = CYCLE_HOLDING_START;
        rxCycle.m_fLength = Draw(fMinStart, fMaxStart);
        break;
    }
    rxCycle.m_fElapsed = 0.0f;
    return true;
}

// Without the marker's point (shapes give none here), the light keeps the offset from the followed entity.
void Tevra_ClientEntity_AdvancedLight::Follow()
{
    if (m_bHeldByCutscene || m_xParameters.m_uAttachGuid == Tevra_AdvancedLightParameters::NO_ATTACHMENT)
        return;
    Tevra_ClientEntity_PhysicalObject* pxFollowed = Tevra_ClientEntity_PhysicalObject::FindEntity(m_xParameters.m_uAttachGuid);
    // A light following itself would add its offset to its own position every frame and drift
    // away. A GUID that finds no entity leaves the light where it is, and the lookup is repeated
    // next frame.
    if (!pxFollowed || pxFollowed == static_cast<Tevra_ClientEntity_PhysicalObject*>(this))
        return;
    const bool bTurn = (m_xParameters.m_uFlags & Tevra_AdvancedLightParameters::FLAG_TURN_WITH_ATTACHMENT) != 0;
    const Tevra_Matrix& rxOrientation = pxFollowed->GetOrientation();
    // The offset is in the followed entity's own axes when it turns with it, and in world axes
    // otherwise. In the second case the light keeps its own orientation.
    const Tevra_Vector_3 xOffset = bTurn ? rxOrientation.Transform(m_xParameters.m_xAttachOffset) : m_xParameters.m_xAttachOffset;
    const Tevra_Matrix xOrientation = bTurn ? rxOrientation : GetOrientation();
    SetPosAndOri(pxFollowed->GetPosition() + xOffset, xOrientation);
}
