#pragma once
// GLYNT_ServerEntity_Human: the server half of every person in the game, the base of the server NPC and the server
// player. On the actor it holds the skin (which fixes the team, the sex and an NPC's health), the posture and lean,
// the action state the clients animate, the weapon-action code, the reaction level that drives the clients'
// reactions, and the human damage rule (GLYNT_HumanRules): a dying human chooses how it falls by probing the world
// for room on each side.
//
// Action states (6 bits on the wire, 0..48): 0 none; 1 helicopter seat; 2, 41, 3 gun turrets of kinds 0, 1, 2; 4 any
// other vehicle; 5..8 death falls left, right, forward, backward; 9 death without room to fall; 10, 11, 12 death
// from states 1, 3 and 40; 28 idle fidget; 29, 30 gestures ended by the still time; 38 standing still (players);
// 39 using a timed item; 42, 43 one-frame weapon actions 8 and 9. The AI sets the others (SetActionRequest).
//
// Weapon-action code (3 bits), from the server inventory each frame: 1 reloading, 7 using a timed item with weapon
// 33 in hand, v + 1 while an action of value 0..6 runs, else 0.
//
// Its update record, create record and what it sends its client halves are drawn in GLYNT_HumanMessages.h.

#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanRules.h"
#include "Independent/Core/Tevra_HashedList.h"

class GLYNT_ServerEntity_Human : public GLYNT_ServerEntity_Actor
{
public:
    enum : u32
    {
        ACTION_NONE = 0,
        ACTION_HELICOPTER = 1,
        ACTION_TURRET_0 = 2,
        ACTION_TURRET_2 = 3,
        ACTION_VEHICLE = 4,
        ACTION_FALL_LEFT = 5,
        ACTION_DEATH_NO_ROOM = 9,
        ACTION_DEATH_HELICOPTER = 10,
        ACTION_DEATH_TURRET_2 = 11,
        ACTION_DEATH_FROM_40 = 12,
        ACTION_FIDGET = 28,
        ACTION_GESTURE_A = 29,
        ACTION_GESTURE_B = 30,
        ACTION_OFF_THE_GROUND = 38,
        ACTION_USING_ITEM = 39,
        ACTION_40 = 40,
        ACTION_TURRET_1 = 41,
        ACTION_WEAPON_ACTION_8 = 42,
        ACTION_WEAPON_ACTION_9 = 43,
        MAX_ACTION_STATE = 48, // the last state the clients know
    };
    enum : u32
    {
        POSTURE_STANDING = 0,
        POSTURE_CROUCHING = 1,
        POSTURE_PRONE = 2,
        NUM_POSTURES = 3,
    };
    static constexpr u32 WEAPON_ACTION_MASK = 7u;
    static constexpr u32 MAX_REACTION_LEVEL = 6;
    static constexpr u32 MAX_SEVERITY = 7;
    static constexpr u32 WEAPON_SYRINGE = 33;
    static constexpr u32 KILL_WEAPON = 52;
    static constexpr f32 SIGNAL_MIN_SECONDS = 15.0f;
    static constexpr f32 SIGNAL_MAX_SECONDS = 60.0f;
    static constexpr f32 REST_TIME_FOR_STILL = 0.05f;
    static constexpr f32 CLOSE_ENEMY_CHECK_SECONDS = 30.0f;
    static constexpr f32 CLOSE_ENEMY_DISTANCE = 5.0f;
    static constexpr f32 FRIEND_ALERT_DISTANCE = 10.0f;
    static constexpr u32 OUTNUMBERED_COUNT = 3;
    // The fall probe: a rectangle 1.1 across the fall and 1.75 along it, its points also 0.6 lower; the box is
    // tried 0.1 and then 0.2 below the human's position.
    static constexpr f32 FALL_HALF_WIDTH = 0.55f;
    static constexpr f32 FALL_LENGTH = 1.75f;
    static constexpr f32 FALL_DROP = 0.6f;

    // A human for a GUID; the second form is an NPC placed by a scripted-scene start point, whose skin and health
    // it takes.
    GLYNT_ServerEntity_Human(Tevra_Guid uGuid, u16 uClassification);
    GLYNT_ServerEntity_Human(Tevra_Guid uGuid, u16 uClassification, Tevra_Guid uSquadManager,
                             Tevra_Guid uStartPoint);
    ~GLYNT_ServerEntity_Human() override;

    // ---- Overrides of the actor ---------------------------------------------------------------------------------
    // The eyes: the body's position raised by the posture's eye height (and the crane while crouching).
    void GetPosition(Tevra_Vector_3& rxPosition) const override;
    using GLYNT_ServerEntity_Actor::GetPosition;
    void OnLoadedFromSave() override;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override;
    using GLYNT_ServerEntity_Actor::ApplyDamage;
    s32 GetTeam() const override { return GLYNT_HumanRules::GetSkinTeam(m_uSkin); }
    u32 GetSkinNameHash() const override;
    void SetVehicleAttachedTo(Tevra_Guid uVehicle) override;
    void Kill() override;
    u32 GetPosture() const override { return m_uPosture; }
    void OnDestroyed() override;
    void Update() override;
    // A dead human's body stands in no line's way, as on the machines that show it: false once health is 0.
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) const override;

    // ---- The human's own interface ------------------------------------------------------------------------------
    virtual s32 GetSpeedGrade() const { return 1; }
    virtual f32 GetMaxHealth() const;
    virtual void ApplyExplosionShock(f32 /*fFraction*/) {}
    virtual bool CanSignal() const { return true; }
    // A player's state machine enters Dying (flag as given); other humans have none.
    virtual void RequestDyingState(u32 /*uFlag*/) {}
    virtual bool IsStill() const;

    // ---- State ----------------------------------------------------------------------------------------------
    u32 GetSkin() const { return m_uSkin; }
    // Skins 0..124; another is reported and refused.
    bool SetSkin(u32 uSkin);
    // 0..2; another is reported and refused.
    bool SetPosture(u32 uPosture);
    // The lean; a crane amount (y) must be 0 or in (0, 1], otherwise it is reported and refused.
    bool SetLean(f32 fX, f32 fCrane);
    u32 GetAimFlag() const { return m_uAimFlag; }
    void SetAimFlag(u32 uAimFlag) { m_uAimFlag = uAimFlag; }
    u32 GetActionState() const { return m_uActionState; }
    // The AI's (and the rules') request of an action state 0..48; another is reported and refused.
    bool SetActionRequest(u32 uState);
    u32 GetWeaponActionCode() const { return m_uWeaponAction & WEAPON_ACTION_MASK; }
    u32 GetReactionLevel() const { return m_uReactionLevel; }
    u32 GetCreateWord() const { return m_uCreateWord; }
    void SetCreateWord(u32 uWord) { m_uCreateWord = uWord; }
    u32 GetDeathAnimation() const { return m_uDeathAnimation; }
    f32 GetSpreadFactor() const { return m_fSpreadFactor; }
    f32 GetStillTime() const { return m_fStillTime; }
    void SetStillTime(f32 fSeconds) { m_fStillTime = fSeconds; }
    f32 GetSignalTimer() const { return m_fSignalTimer; }
    f32 GetRestTime() const { return m_fRestTime; }

    // Raises (never lowers) the reaction level 0..6 that the clients see once, at the end of the frame.
    void RaiseAlertLevel(u32 uLevel);
    // Neutral, or with no weapon in the AI's hands.
    bool IsCivilian() const;
    // The server inventory's current weapon; 0 without one.
    u32 GetCurrentWeaponType() const;
    // What the weapons' accuracy reads: the speed is written only with a body that rides nothing.
    void GetWeaponUseState(f32& rfSpreadFactor, bool& rbAimFlagIsOne, f32& rfHealthFraction, f32& rfSpeed,
                           u32& ruPosture) const;
    // Recomputes the spread factor from the player rule, the start point's team, the speed grade and difficulty.
    void UpdateSpeedFactor();

    // ---- Messages to the client halves ------------------------------------------------------------------------
    // Stores the action state, then tells the clients when the rules enable hit reactions.
    void SendHitReaction(u8 uFlag, u32 uActionState, s32 iHitLocation, const Tevra_Vector_3& xDirection,
                         u32 uSeverity);
    void SendDeathAnimation(u32 uValue);
    void SendSignal(u32 uValue, u32 uKind, u32 uAILevel, f32 fAIStrength, bool bFlag, Tevra_Guid uGuid);
    // The signal kinds 0..3 with their fixed settings, and 6 (a scripted line), each only when CanSignal.
    void SendSignalOfKind(u32 uValue, u32 uKind);
    void SendScriptedSignal(u32 uValue, u32 uAILevel, f32 fAIStrength, bool bFlag, Tevra_Guid uGuid);
    void ResetSignalTimer();
    // The frame's reaction checks (outnumbered, close enemies) and the level sent and cleared.
    void UpdateReactions();

    // ---- Update and create data ----------------------------------------------------------------------------------
    // The human level of the update record (GLYNT_HumanUpdateRecord, 52 bytes); false for a short buffer.
    bool FillHumanUpdate(u8* pRecord, u32 uSize) const;
    // The human create record (GLYNT_HumanCreateRecord: the create word is the helmet type).
    void WriteHumanCreateData(Tevra_RecordWriter& rxWriter) const;

    static GLYNT_ServerEntity_Human* FindHuman(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ServerEntity_Human>& GetList();

protected:
    // The fall a dying human takes: the first direction, from the blow's side, where the probe fits (5..8), or 9.
    u32 ChooseFallState(const Tevra_Vector_3& xFromBlow) const;
    // Whether the damage rule sees a local player's entity.
    bool IsLocalPlayerEntity() const;

private:
    void Construct();
    void UpdateWeaponAction();
    void UpdateStillAndFidget(f32 fFrameTime);
    void UpdateRest(f32 fFrameTime);
    void CheckOutnumbered();
    void CheckCloseEnemies();
    void AlertFriends(bool bFriendlyKill, const GLYNT_ServerEntity_Actor* pxKiller);
    void OnDied(const GLYNT_DamageRecord& rxRecord, bool bMounted);
    bool FallProbeFits(u32 uDirection) const;

    u32 m_uSkin = 0;
    u32 m_uPosture = POSTURE_STANDING;
    u32 m_uAimFlag = 0;
    u32 m_uActionState = ACTION_NONE;
    u32 m_uWeaponAction = 0;
    f32 m_fLeanX = 0.0f;
    f32 m_fCrane = 0.0f;
    f32 m_fRestTime = 0.0f;
    f32 m_fStillTime = 0.0f;
    f32 m_fSignalTimer = 0.0f;
    f32 m_fSpreadFactor = 1.0f;
    u32 m_uCreateWord = 0;
    u32 m_uDeathAnimation = 0;
    u32 m_uReactionLevel = 0;
    f32 m_fReactionCountdown = 0.0f;
    f32 m_fCloseEnemyTime = 0.0f;
    bool m_bListed = false;
};
