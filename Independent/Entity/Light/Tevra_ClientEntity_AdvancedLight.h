#pragma once
// Tevra_ClientEntity_AdvancedLight (classification 17): the client half of an advanced light. Every frame it runs
// the light's animation on its own:
//   flicker       dark and lit phases of random lengths (off and on times); without them the light burns steadily.
//                 A new light's first phase has length 0, so a flickering light starts with a dark phase.
//   colour cycle  hold start (3) -> fade down (1) -> hold end (2) -> fade up (0) -> hold start ..., each phase of a
//                 random length; it runs while one of its four hold times is set (else it is idle, state -1); without
//                 the repeat flag it stops holding the end colour.
//   range cycle   the same with the photon's range.
//   following     the light stands at the followed entity plus the offset (turned with it on flags bit 2).
// Switched off, the light is dark (photon unlit, corona hidden). The random draws come from the engine's secondary
// stream, so that a host's own client never moves the stream the game's rules draw from.

#include "Independent/Entity/Light/Tevra_AdvancedLightRecords.h"
#include "Independent/Entity/Light/Tevra_ClientEntity_DestructibleLight.h"

class Tevra_ClientEntity_AdvancedLight : public virtual Tevra_ClientEntity_DestructibleLight
{
public:
    enum : s32
    {
        CYCLE_IDLE = -1,
        CYCLE_FADING_UP = 0,
        CYCLE_FADING_DOWN = 1,
        CYCLE_HOLDING_END = 2,
        CYCLE_HOLDING_START = 3,
    };
    struct Cycle
    {
        s32 m_iState = CYCLE_HOLDING_START;
        f32 m_fLength = 0.0f;
        f32 m_fElapsed = 0.0f;
    };

    Tevra_ClientEntity_AdvancedLight();

    // One frame of the animation (the frame time from the timers).
    void Update() override;
    void Animate(f32 fFrameTime);

    // The parameters at creation: colours scaled by brightness / 510.
    void SetParameters(const Tevra_AdvancedLightParameters& xParameters, f32 fBrightness);
    // Switched on or off; the photon lit or darkened at once.
    void SetOn(bool bOn);
    bool IsOn() const { return (m_xParameters.m_uFlags & Tevra_AdvancedLightParameters::FLAG_ON) != 0; }
    // A cutscene carrying the light places it: it no longer follows its own attachment meanwhile.
    void SetHeldByCutscene(bool bHeld) { m_bHeldByCutscene = bHeld; }
    bool IsHeldByCutscene() const { return m_bHeldByCutscene; }
    // A state update sets the photon's range and colour only while their cycles are idle.
    bool IsColourCycleIdle() const { return m_xColour.m_iState == CYCLE_IDLE; }
    bool IsRangeCycleIdle() const { return m_xRange.m_iState == CYCLE_IDLE; }

    const Tevra_AdvancedLightParameters& GetParameters() const { return m_xParameters; }
    const Cycle& GetColourCycle() const { return m_xColour; }
    const Cycle& GetRangeCycle() const { return m_xRange; }
    const Cycle& GetFlicker() const { return m_xFlicker; }
    bool IsLit() const;

private:
    bool m_bHeldByCutscene = false;
    void Darken();
    void Flicker(f32 fFrameTime);
    // Moves a cycle on; true while it runs.
    bool StepCycle(Cycle& rxCycle, f32 fFrameTime, bool bRepeats, f32 fMinDown, f32 fMaxDown, f32 fMinEnd, f32 fMaxEnd,
                   f32 fMinUp, f32 fMaxUp, f32 fMinStart, f32 fMaxStart) const;
    void Follow();

    Tevra_AdvancedLightParameters m_xParameters;
    Cycle m_xFlicker;
    Cycle m_xColour;
    Cycle m_xRange;
};
