#pragma once
// GLYNT_AI_StrategyWorld: what a strategy asks of the world as it thinks: what the actor's squad knows (the squad
// manager's knowledge store of sense links), and the state of the actor, its weapon and its vehicle. The game
// installs its answers at start-up (SetWorld); until then, and whenever one is taken away, the neutral world answers
// (no knowledge, no vehicle, nothing to reload), so a strategy stays idle. Tests install their own.
//
// Every query names the asking strategy; the answers come from its AI system's actor.
//
// Main thread, server only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_Strategy;

// A sense link as a strategy reads it: the entity it names, its link type (the low three bits of the link word) and
// its confirmed bit (bit 3).
struct GLYNT_AI_StrategyLink
{
    static constexpr u32 TYPE_SEEN = 5; // the entity is seen now

    Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;
    u32 m_uType = 0;
    bool m_bConfirmed = false;

    bool IsSeen() const { return m_uType == TYPE_SEEN; }
};

class GLYNT_AI_StrategyWorld
{
public:
    virtual ~GLYNT_AI_StrategyWorld() = default;

    // The world in use: the installed one, else the neutral one. Null puts the neutral one back.
    static GLYNT_AI_StrategyWorld& Get();
    static void SetWorld(GLYNT_AI_StrategyWorld* pxWorld);

    // ---- The squad's knowledge ----
    // The seen link of least weighted distance (confirmed), else the type 2-4 link of least weighted distance
    // (not confirmed); false when there is none.
    virtual bool FindBestTarget(const GLYNT_AI_Strategy& /*xStrategy*/, GLYNT_AI_StrategyLink& /*rxLink*/,
                                bool& rbConfirmed)
    {
        rbConfirmed = false;
        return false;
    }
    // The actor's link about an entity (never created here); false when it has none.
    virtual bool GetSenseLink(const GLYNT_AI_Strategy& /*xStrategy*/, Tevra_Guid /*uGuid*/,
                              GLYNT_AI_StrategyLink& /*rxLink*/)
    {
        return false;
    }

    // ---- The actor ----
    virtual bool IsAttachedToVehicle(const GLYNT_AI_Strategy& /*xStrategy*/) { return false; }
    // Attached to a vehicle that is a gun turret.
    virtual bool IsOnGunTurret(const GLYNT_AI_Strategy& /*xStrategy*/) { return false; }
    // The inventory asks for a reload: with an empty magazine, and with bLowMagazine also for a low one.
    virtual bool WantsReload(const GLYNT_AI_Strategy& /*xStrategy*/, bool /*bLowMagazine*/) { return false; }
    virtual s32 GetTeam(const GLYNT_AI_Strategy& /*xStrategy*/) { return 0; }
    // Seconds since the actor's movement last moved it.
    virtual f32 GetTimeSinceMoved(const GLYNT_AI_Strategy& /*xStrategy*/) { return 0.0f; }
    // The attack was chosen: an NPC whose stance countdown is not running takes combat stance 1.
    virtual void OnAttackChosen(const GLYNT_AI_Strategy& /*xStrategy*/) {}
    virtual bool GetPosition(const GLYNT_AI_Strategy& /*xStrategy*/, Tevra_Vector_3& /*rxPosition*/) { return false; }

    // ---- Gun turrets ----
    // The turret's gunner (seat 0) counts: an AI actor (guid above 99998), alive, and for an NPC not interrupted in
    // the last 8 seconds.
    virtual bool HasCountingGunner(const GLYNT_AI_Strategy& /*xStrategy*/) { return false; }

    // ---- Civilians ----
    // The actor is an NPC, and a civilian.
    virtual bool IsNPC(const GLYNT_AI_Strategy& /*xStrategy*/) { return false; }
    virtual bool IsCivilian(const GLYNT_AI_Strategy& /*xStrategy*/) { return false; }
    virtual s32 GetCivilianBehaviour(const GLYNT_AI_Strategy& /*xStrategy*/) { return 1; }
    // The living players within the range of the actor (squared distance at most fRangeSquared), at most uMax of
    // them into puPlayers; the count found.
    virtual u32 FindLivingPlayersNear(const GLYNT_AI_Strategy& /*xStrategy*/, f32 /*fRangeSquared*/,
                                      Tevra_Guid* /*puPlayers*/, u32 /*uMax*/)
    {
        return 0;
    }
    // A living player's position; false when it is gone.
    virtual bool GetPlayerPosition(Tevra_Guid /*uPlayer*/, Tevra_Vector_3& /*rxPosition*/) { return false; }
    virtual void TriggerDialogue(const GLYNT_AI_Strategy& /*xStrategy*/, u32 /*uDialogueType*/, u32 /*uLine*/) {}
};
