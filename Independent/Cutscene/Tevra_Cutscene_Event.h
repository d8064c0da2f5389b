#pragma once
// Tevra_Cutscene_Event: one timed action of a cutscene (the kinds are Tevra_CutsceneEventType). Once per update,
// after the clock moved and before the actors move, every event decides whether it fires (Process): one whose time
// was passed fires once, late, however far the step jumped; one marked with flag bit 0 is passed over (but counts
// as fired) while the cutscene advances to a time; one with a variant n fires only while bit n - 1 of the
// cutscene's activator value is set. An event with a trigger actor fires on that actor's animation triggers.
//
// The same file draws the letterbox bars of camera cutscenes: a bar takes f = (1 - A / 2.35) / 2 of the screen's
// height at an aspect A, none at 2.35 or wider.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Cutscene/Tevra_CutsceneRecords.h"

class Tevra_Cutscene;
class Tevra_Cutscene_Actor;

class Tevra_Cutscene_Event
{
public:
    static constexpr u32 FLAG_NOT_WHILE_ADVANCING = 0x1;
    static constexpr f32 LETTERBOX_ASPECT = 2.35f;

    // The game's hook first; then the engine's kinds 0..18; another kind is refused (null).
    static Tevra_Cutscene_Event* Create(s32 iKind, Tevra_Cutscene* pxCutscene);

    Tevra_Cutscene_Event(s32 iKind, Tevra_Cutscene* pxCutscene) : m_iType(iKind), m_pxCutscene(pxCutscene) {}
    Tevra_Cutscene_Event(const Tevra_Cutscene_Event&) = delete;
    Tevra_Cutscene_Event& operator=(const Tevra_Cutscene_Event&) = delete;
    virtual ~Tevra_Cutscene_Event() = default;

    // The record's fields; the target and trigger actors by their checked indices.
    virtual void ReadRecord(const Tevra_CutsceneEventRecord& rxRecord);
    virtual void Start();
    virtual void Finish() {}
    virtual void Fire(Tevra_Cutscene* pxCutscene);
    virtual void AfterFire(Tevra_Cutscene* pxCutscene);
    void Process(Tevra_Cutscene* pxCutscene);

    s32 GetType() const { return m_iType; }
    f32 GetTriggerTime() const { return m_fTriggerTime; }
    void SetTriggerTime(f32 fTime) { m_fTriggerTime = fTime; }
    f32 GetNextFireTime() const { return m_fNextFireTime; }
    bool HasFired() const { return m_bFired; }
    // Re-armed by a loop-back: fires again at the time given.
    void Rearm(f32 fNextFireTime)
    {
        m_bFired = false;
        m_fNextFireTime = fNextFireTime;
    }
    Tevra_Cutscene_Actor* GetTargetActor() const { return m_pxTargetActor; }
    u32 GetFlags() const { return m_uFlags; }
    void SetFlags(u32 uFlags) { m_uFlags = uFlags; }
    u32 GetVariant() const { return m_uVariant; }
    void SetVariant(u32 uVariant) { m_uVariant = uVariant; }

    // The share of the screen height one letterbox bar takes at the camera table's aspect (0 at 2.35 or wider),
    // and the zoom that keeps the picture's width between the bars.
    static f32 GetLetterboxFraction();
    static f32 GetLetterboxFraction(f32 fAspect);
    static f32 GetLetterboxScale();
    static void DrawLetterbox();

protected:
    s32 m_iType = 0;
    Tevra_Cutscene* m_pxCutscene = nullptr;
    f32 m_fTriggerTime = 0.0f;
    Tevra_Cutscene_Actor* m_pxTargetActor = nullptr;
    u32 m_uTriggerMask = 1;
    Tevra_Cutscene_Actor* m_pxTriggerActor = nullptr;
    u32 m_uVariant = 0;
    u32 m_uFlags = 0;
    bool m_bFired = false;
    f32 m_fNextFireTime = 0.0f;
    // The kinds' fields, as the record gives them.
    Tevra_CutsceneEventRecord m_xRecord;
    // Kind state: the time scale saved at the start, the field of view's blend, a secondary animation's handle.
    f32 m_fSavedScale = 1.0f;
    f32 m_fStartValue = 0.0f;
    bool m_bDone = true;
    s32 m_iHandle = -1;

private:
    void FireLoopBack(Tevra_Cutscene* pxCutscene);
    void FireSubtitle(Tevra_Cutscene* pxCutscene);
    void BlendFieldOfView(Tevra_Cutscene* pxCutscene);
};
