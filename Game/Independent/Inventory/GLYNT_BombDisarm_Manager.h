#pragma once
// GLYNT_BombDisarm_Manager: the bombs one player disarms by standing at them (GLYNT_TimedWork_Links: 6 s within 3 m
// of where the bomb stood when the work began; stepping away abandons it). Starting on another bomb while one runs
// takes the new bomb and starts the time again. A disarmed bomb's client halves are told (it no longer offers its
// use) and the player's event is raised. The host keeps one for each player and runs it every frame.
//
// The player's list of disarmed bombs holds 30: a disarm beyond that still completes, unrecorded.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_BombDisarm_Manager
{
public:
    static constexpr u32 MAX_DISARMED = 30;

    explicit GLYNT_BombDisarm_Manager(Tevra_Guid uOwner);
    virtual ~GLYNT_BombDisarm_Manager() = default;

    // False, and nothing begun, when the bomb is not there.
    bool StartDisarm(Tevra_Guid uBomb);
    void Update();

    bool IsDisarming() const { return m_bDisarming; }
    f32 GetProgress() const { return m_fProgress; }
    Tevra_Guid GetTarget() const { return m_uTarget; }
    u32 GetDisarmedCount() const { return m_uDisarmedCount; }
    // A bomb disarmed before, put back from a checkpoint: false once the list is full.
    bool RestoreDisarmed(Tevra_Guid uBomb)
    {
        if (m_uDisarmedCount >= MAX_DISARMED)
            return false;
        m_auDisarmed[m_uDisarmedCount++] = uBomb;
        return true;
    }
    Tevra_Guid GetDisarmed(u32 uIndex) const
    {
        return uIndex < m_uDisarmedCount ? m_auDisarmed[uIndex] : TEVRA_GUID_UNREGISTERED;
    }

private:
    void Complete();

    Tevra_Guid m_uTarget = 0;
    Tevra_Vector_3 m_xTargetPosition;
    f32 m_fStartTime = 0.0f;
    f32 m_fProgress = 0.0f;
    bool m_bDisarming = false;
    Tevra_Guid m_auDisarmed[MAX_DISARMED] = {};
    u32 m_uDisarmedCount = 0;
    Tevra_Guid m_uOwner;
};
