#pragma once
// GLYNT_AI_CombatWorld: what the combat behaviours ask of their actor and the world as they aim and fire: the
// actor's control record and readiness, its weapon, its AI's movement object (look requests and the aimed flag),
// the positions of other actors, the squad's best target and the AI system's message entry. The game's answers are
// the default bodies; tests install their own world (SetWorld) and put the game's back with null.
//
// Every query names the asking strategy; the answers come from its AI system's actor.
//
// Main thread, server only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_Strategy;
struct GLYNT_AI_Message;
struct GLYNT_WeaponControlData;

class GLYNT_AI_CombatWorld
{
public:
    // The AI fire modes of a weapon (what the behaviours do with its trigger).
    enum : s32
    {
        FIRE_MODE_SINGLE = 0, // one press, then a pause of 0.75 x (1 + r) s
        FIRE_MODE_RAPID = 1,  // one press, then a pause of 0.1 + 0.05 x r s
        FIRE_MODE_BURSTS = 2, // held through a burst, released through a pause
        FIRE_MODE_RAPID_2 = 3,
        FIRE_MODE_NONE = 4, // no current weapon
    };

    virtual ~GLYNT_AI_CombatWorld() = default;

    // The world in use: the installed one, else the game's. Null puts the game's back.
    static GLYNT_AI_CombatWorld& Get();
    static void SetWorld(GLYNT_AI_CombatWorld* pxWorld);

    // ---- The actor ----
    // The actor's control record (the actor resets it every frame); none without an owner or a record.
    virtual GLYNT_WeaponControlData* FindControls(const GLYNT_AI_Strategy& xStrategy);
    // The actor may act now (its busy timer has run out and its action lets it).
    virtual bool IsReadyToAct(const GLYNT_AI_Strategy& xStrategy);
    // It may fire now: ready to act, and its weapon is not busy with a special attack.
    virtual bool CanFire(const GLYNT_AI_Strategy& xStrategy);
    virtual bool GetOwnerPosition(const GLYNT_AI_Strategy& xStrategy, Tevra_Vector_3& rxPosition,
                                  Tevra_Matrix& rxOrientation);

    // ---- Other actors ----
    // A live entry of the server actor list: its position and whether it is alive; false when there is none.
    virtual bool FindActor(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition, bool& rbAlive);
    // The squad's best target for the actor: the entity, its link type and where the squad last knew it to be;
    // false when the squad knows of nothing.
    virtual bool FindBestTarget(const GLYNT_AI_Strategy& xStrategy, Tevra_Guid& ruGuid, u32& ruLinkType,
                                Tevra_Vector_3& rxLastKnown);

    // ---- The movement object ----
    virtual void LookAt(const GLYNT_AI_Strategy& xStrategy, const Tevra_Vector_3& xPoint);
    // Look request 4: straight ahead on the gun turret, replacing any request of the frame.
    virtual void FaceStraightAhead(const GLYNT_AI_Strategy& xStrategy);
    virtual bool IsAimed(const GLYNT_AI_Strategy& xStrategy);
    virtual bool IsCrouched(const GLYNT_AI_Strategy& xStrategy);
    // The movement's position and its reference (parent) orientation; false without a movement object.
    virtual bool GetMovementFrame(const GLYNT_AI_Strategy& xStrategy, Tevra_Vector_3& rxPosition,
                                  Tevra_Matrix& rxReference);

    // ---- The weapon ----
    virtual s32 GetAIFireMode(const GLYNT_AI_Strategy& xStrategy);
    // The current weapon's state word; 0 without a weapon.
    virtual s32 GetCurrentWeaponState(const GLYNT_AI_Strategy& xStrategy);
    // The current weapon's loaded rounds and its magazine size; false without a weapon.
    virtual bool GetRounds(const GLYNT_AI_Strategy& xStrategy, u32& ruLoaded, u32& ruMagazine);
    // A melee special attack reaches the target from the firer's eye; rbLow chooses the low stab.
    virtual bool CanMeleeTarget(const GLYNT_AI_Strategy& xStrategy, const GLYNT_WeaponControlData& xControls,
                                const Tevra_Vector_3& xTarget, bool& rbLow);
    // How long the next phase of a burst lasts (bBurst: firing, else the pause between bursts); r in [0, 1).
    virtual f32 GetBurstTime(const GLYNT_AI_Strategy& xStrategy, bool bBurst, f32 fRandom);
    // The current weapon, once in its release state (13), lets its item go (throws it or hands it over).
    virtual void ReleaseCurrentItem(const GLYNT_AI_Strategy& xStrategy);

    // ---- Helicopters ----
    // The world positions and orientations of a gun helicopter's two gun markers; ruFound bit n for marker n.
    // False when the actor is no gun helicopter.
    virtual bool GetGunMarkers(const GLYNT_AI_Strategy& xStrategy, Tevra_Vector_3 axPositions[2],
                               Tevra_Matrix axOrientations[2], u32& ruFound);

    // ---- The AI system ----
    virtual void SendMessage(const GLYNT_AI_Strategy& xStrategy, GLYNT_AI_Message& rxMessage);
};
