#pragma once
// The combat behaviours that only turn the actor's head or gun: Look_At (at the squad's best target, or its own
// target), Using_GunTurret (straight ahead on a gun turret), Turret_Scan (10 m ahead along the turret's mounting)
// and Human_Scan (an idle sentry's sweep: pauses and side-to-side or figure-of-eight sweeps of random speed and
// width, never the same sweep twice in a row).

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat.h"

// ID 4.
class GLYNT_AI_Behaviour_Combat_Look_At : public GLYNT_AI_Behaviour_Combat
{
public:
    using GLYNT_AI_Behaviour_Combat::GLYNT_AI_Behaviour_Combat;
    // A best target the squad knows of but does not see: where it was last known; otherwise the target actor.
    void Update() override;
    void SetTarget(Tevra_Guid uTarget) override { m_uTargetGuid = uTarget; }
    void Save(Tevra_Chunk_Stream& rxCursor) const override { SaveTarget(rxCursor, m_uTargetGuid); }
    u32 GetSaveSize() const override { return TARGET_SAVE_SIZE; }
    bool Load(Tevra_Chunk_Stream& rxCursor) override { return LoadTarget(rxCursor, m_uTargetGuid); }

    Tevra_Guid GetTarget() const { return m_uTargetGuid; }

private:
    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
};

// ID 5.
class GLYNT_AI_Behaviour_Combat_Using_GunTurret : public GLYNT_AI_Behaviour_Combat
{
public:
    using GLYNT_AI_Behaviour_Combat::GLYNT_AI_Behaviour_Combat;
    void Update() override;
};

// ID 7.
class GLYNT_AI_Behaviour_Combat_Turret_Scan : public GLYNT_AI_Behaviour_Combat
{
public:
    static constexpr f32 LOOK_DISTANCE = 10.0f;
    using GLYNT_AI_Behaviour_Combat::GLYNT_AI_Behaviour_Combat;
    // With a reference orientation other than the identity: looks 10 m ahead along its forward axis.
    void Update() override;
};

// ID 8.
class GLYNT_AI_Behaviour_Combat_Human_Scan : public GLYNT_AI_Behaviour_Combat
{
public:
    enum eScanState : u32
    {
        SCAN_PAUSE = 0,
        SCAN_SWEEP_LEFT = 1,
        SCAN_SWEEP_RIGHT = 2,
        SCAN_FIGURE_LEFT = 3,
        SCAN_FIGURE_RIGHT = 4,
        NUM_SCAN_STATES = 5,
    };
    static constexpr f32 LOOK_DISTANCE = 10.0f;
    static constexpr f32 MAX_SIDEWAYS = 12.0f;
    static constexpr f32 MAX_VERTICAL_AMPLITUDE = 1.4f;

    using GLYNT_AI_Behaviour_Combat::GLYNT_AI_Behaviour_Combat;
    void Update() override;

    u32 GetScanState() const { return m_eCurrentScanState; }
    u32 GetPreviousScanState() const { return m_ePreviousScanState; }
    f32 GetScanProgress() const { return m_fScanProgress; }
    f32 GetScanSpeed() const { return m_fScanSpeed; }
    f32 GetScanAmplitude() const { return m_fScanAmplitude; }

private:
    void StartState(u32 eState);
    static f32 DrawSecondary(f32 fLow, f32 fHigh);

    u32 m_eCurrentScanState = SCAN_PAUSE;
    u32 m_ePreviousScanState = SCAN_PAUSE;
    f32 m_fScanProgress = 0.0f;
    f32 m_fScanSpeed = 0.0f;
    f32 m_fScanAmplitude = 1.0f;
    Tevra_Matrix m_xSnapshot;
};
