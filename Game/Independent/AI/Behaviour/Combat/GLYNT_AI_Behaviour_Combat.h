#pragma once
// GLYNT_AI_Behaviour_Combat: the behaviours that occupy a strategy's combat slot. Every frame they turn the actor's
// head or gun and pull its triggers; they never move its body. They act through two channels only: the AI's
// movement object, asked to look at a point, and the actor's control record (GLYNT_WeaponControlData), in which
// they raise fire, reload and special-attack requests and name the target; the actor carries them out in its own
// update. What they ask of the world goes through GLYNT_AI_CombatWorld.
//
// The classes, by behaviour ID: 1 Idle, 2 Reload, 3 Attack_Target, 4 Look_At, 5 Using_GunTurret, 6 Special_Attack,
// 7 Turret_Scan, 8 Human_Scan, 9 Relentless_Fire (GLYNT_AI_Behaviour_Combat_*.h).
//
// Main thread, server only.

#include "Game/Independent/AI/Behaviour/GLYNT_AI_Behaviour.h"
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_CombatWorld.h"

struct GLYNT_WeaponControlData;

class GLYNT_AI_Behaviour_Combat : public GLYNT_AI_Behaviour
{
public:
    // A target guid word, then the root's flags word.
    static constexpr u32 TARGET_SAVE_SIZE = 4 + ROOT_SAVE_SIZE;

    // Looks up the owner's control record (none when the strategy has no AI system: the behaviour then raises no
    // requests).
    explicit GLYNT_AI_Behaviour_Combat(GLYNT_AI_Strategy* pxParentStrategy);

    // Installs the constructors of behaviour IDs 1-9 in the behaviour factory (the game's start-up).
    static void InstallConstructors();
    static void RemoveConstructors();

    GLYNT_WeaponControlData* GetControls() const { return m_pxControls; }

protected:
    GLYNT_AI_CombatWorld& World() const { return GLYNT_AI_CombatWorld::Get(); }
    // The record is looked up again at the start of each frame that writes to it: the actor owns it and may have
    // replaced it since.
    void RefreshControls();
    const GLYNT_AI_Strategy& Strategy() const { return *m_pxParentStrategy; }
    // Looks at the actor with the guid when it exists; false (nothing asked) otherwise.
    bool LookAtActor(Tevra_Guid uGuid);
    // A target guid word then the root's word; Load refuses a short record.
    void SaveTarget(Tevra_Chunk_Stream& rxCursor, Tevra_Guid uTarget) const;
    bool LoadTarget(Tevra_Chunk_Stream& rxCursor, Tevra_Guid& ruTarget);

    GLYNT_WeaponControlData* m_pxControls = nullptr;
};

// ID 1: does nothing.
class GLYNT_AI_Behaviour_Combat_Idle : public GLYNT_AI_Behaviour_Combat
{
public:
    using GLYNT_AI_Behaviour_Combat::GLYNT_AI_Behaviour_Combat;
    void Update() override {}
};
