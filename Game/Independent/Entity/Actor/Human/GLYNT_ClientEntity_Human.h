#pragma once
// GLYNT_ClientEntity_Human: the client half of every human (soldier, civilian, player) on each machine. It shows
// what the server human reports and decides nothing: the update record's place, health, posture, aim, weapon,
// action state and weapon action; the create record's skin, helmet and death; and the human messages (hit
// reaction, death animation, speech, facial reaction, shell shock). It owns the body (a posable animation of the
// skin with eyes, helmet and the weapon in the hand), turns the server's state into animations (the animation
// model is in GLYNT_ClientEntity_Human_Animation.cpp), plays footsteps, foley, pain sounds and speech, and answers
// line tests against its body.
//
// What it needs of the sound, effects, speech and ragdoll systems goes through GLYNT_ClientHuman_Hooks. Until a
// ragdoll body exists (the hook answers none) a death keeps its animation; until a dialogue system exists a line
// cannot start, and a scripted line reports that at once (status 0).
//
// Messages from the host (each passes the time-stamp check of its own stamp; a message of the wrong size, or with
// a value out of range, is refused with a report and changes nothing): 0x804B hit reaction (GLYNT_ShoveRecord),
// 0x804C death animation, 0x804E speech request, 0x804F reaction level 1..6, 0x8057 shell shock (no data).
// Sent: 0x808E footstep material (to the server), 0x8058 speech ended (to the partner, on the host only).

#include "Game/Independent/Entity/Actor/GLYNT_ClientEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HandItem.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanMessages.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanRules.h"

class GLYNT_HumanPosableAnimation;
class GLYNT_PlayerInfo;
class Tevra_AnimTable;
class Tevra_AnimStatus;

class GLYNT_ClientEntity_Human : public GLYNT_ClientEntity_Actor
{
public:
    static constexpr u32 NUM_SECONDARY_SLOTS = 6;
    static constexpr u32 LIST_LOG2_BUCKETS = 5;
    static constexpr u32 HAND_MARKER_HASH = 102720;        // "gun"
    static constexpr u32 LEFT_EYE_MARKER_HASH = 96980446;  // "eye_l"
    static constexpr u32 RIGHT_EYE_MARKER_HASH = 96980452; // "eye_r"
    static constexpr f32 PAIN_COOLDOWN = 2.0f;
    // The sounds a human plays, each a random set of consecutive IDs from its base: a posture change and the cloth
    // foley (four from 1904), wading (four from 1736), the rattle of kit (four from 1908), and the change from
    // action state 38 to 40.
    static constexpr s32 POSTURE_SOUND_BASE = 1904;
    static constexpr s32 CLOTH_SOUND_BASE = 1904;
    static constexpr s32 WADING_SOUND_BASE = 1736;
    static constexpr s32 GEAR_SOUND_BASE = 1908;
    static constexpr s32 FOLEY_SOUND_COUNT = 4;
    static constexpr s32 ACTION_CHANGE_SOUND = 1748;
    // Pain sounds by speaker, quiet then loud: the local player's own, women, male civilians (team 0), the second
    // team's men, other men.
    struct PainSoundSet
    {
        s32 iBase;
        s32 iCount;
    };
    enum ePainSpeaker
    {
        PAIN_LOCAL,
        PAIN_FEMALE,
        PAIN_CIVILIAN,
        PAIN_TEAM_2,
        PAIN_SOLDIER,
        NUM_PAIN_SPEAKERS
    };
    static constexpr PainSoundSet PAIN_SOUNDS[NUM_PAIN_SPEAKERS][2] = {
        {{2000, 7}, {2007, 6}}, {{2063, 5}, {2058, 5}}, {{2053, 5}, {2048, 5}}, {{2031, 8}, {2019, 8}},
        {{2013, 6}, {2007, 6}}};
    static constexpr f32 TWEEN = 0.2f;
    static constexpr s32 NO_HELMET = 3;

    // Secondary animation types with a name of their own here.
    enum eSecondary : u32
    {
        SECONDARY_CHANGE = 4,
        SECONDARY_DRIVEN = 8,
        SECONDARY_TALK = 9,
        SECONDARY_UPPER_BODY = 10,
        SECONDARY_FLINCH_A = 11,
        SECONDARY_FLINCH_B = 12,
        SECONDARY_SHOCK = 13,
        SECONDARY_SHOT_AT_A = 14,
        SECONDARY_SHOT_AT_B = 15,
        SECONDARY_BLINK_RARE = 16,
        SECONDARY_BLINK = 17,
        SECONDARY_EXPRESSION_FIRST = 18,
        SECONDARY_EXPRESSION_LAST = 23,
    };

    struct SecondarySlot
    {
        s32 m_iHandle = -1;
        u32 m_uType = 0;
    };

    GLYNT_ClientEntity_Human();
    ~GLYNT_ClientEntity_Human() override;

    // ---- Overrides -----------------------------------------------------------------------------------------
    bool IsHuman() const override { return true; }
    s32 GetMapIcon() const override { return 0; }
    f32* GetMessageTimeStamp(u16 uMessageId) override;
    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The per-frame work with this frame's game frame time, then the actor's.
    void Update() override;
    // The body (with its helmet and held weapon) and the muzzle flashes. The frame's update poses the body without
    // drawing it: drawing belongs to the render pass, where the sorted renderer collects it.
    void Render() override;
    void OnDestroyed() override;
    void OnHealthChanged(f32 fHealth) override;
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override;
    void SetTemplateTransform(const Tevra_Vector_3* pxPosition, const Tevra_Matrix* pxOrientation,
                              u32 uFlags) override;
    s32 GetTeam() override;
    // Seated at a vehicle's gun, the gun's muzzle; otherwise the held weapon's.
    bool GetMuzzleTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) override;
    bool FiresMountedGun() const override;
    // A spent case of the weapon type out of the gun's ejection port, when some camera is within 15 m.
    void EjectShellCase(s32 iWeaponType) override;
    void SetHeldWeapon(s32 iType, bool bFire, f32 fTime) override;
    // A shot this machine is told the human fired: counted, then shown (by the gun he sits at, when he does).
    void NotifyAttack(s32 iWeaponType, bool bPrimaryFire, f32 fTime) override;

    // ---- The human's own interface -------------------------------------------------------------------------
    virtual void SetSkin(s32 iSkin);
    virtual const GLYNT_PlayerInfo* GetPlayerInfo() const { return nullptr; }
    // A multiplayer player down and calling for a medic: his line tests use a wide box so that medics find him.
    virtual bool IsCallingMedic() const { return false; }
    virtual void UpdateSmoothedVelocity();
    virtual void PreAimUpdate() {}
    virtual Tevra_Guid GetRagdollVetoGuid() const { return TEVRA_GUID_UNREGISTERED; }
    virtual f32 GetMaxHealth();
    virtual void UpdateLean();
    virtual bool IsCivilianPanicking() const { return false; }
    virtual bool UsesAlternateGait() const { return false; }
    virtual void UpdateWeaponModel();

    // ---- Records from the server -----------------------------------------------------------------------------
    // The human level of an update record at the server time.
    void ApplyHumanUpdate(const GLYNT_HumanUpdateRecord& xRecord, f32 fTime);
    void ApplyCreateRecord(const GLYNT_HumanCreateRecord& xRecord);
    void SetActionState(u32 uState);
    // Reads a human message's data whole; false (refused with a report, nothing changed) when it is bad.
    bool HandleHumanMessage(Tevra_Message& rxMessage);

    // ---- Per frame, with an explicit step (Update passes the frame time) ----------------------------------------
    void Tick(f32 fFrameTime);
    void UpdateAnimation(const Tevra_Vector_3* pxPosition, const Tevra_Matrix* pxOrientation, u32 uFlags,
                         f32 fFrameTime);

    // ---- Animation (GLYNT_ClientEntity_Human_Animation.cpp) ---------------------------------------------------
    bool SetPrimaryAnimation(u32 uType, u32 uFlags, f32 fTween, f32 fStartTime, bool bTypeIsHash);
    bool SetPrimaryAnimationSpan(u32 uType, u32 uFlags, f32 fTween, f32 fStartTime, f32 fEndTime, bool bTypeIsHash);
    void DrivePrimaryToTime(u32 uType, f32 fTarget);
    bool AnimationExists(u32 uType) const;
    // The tracked handle, or -1. With all six slots taken nothing starts (it could never be stopped).
    s32 PlaySecondary(u32 uType, f32 fSpeed, bool bLoop, bool bTween, bool bTweenOut, s32 iPriority);
    s32 PlaySecondaryAtTime(u32 uType, f32 fSpeed, f32 fTimeA, f32 fTimeB);
    bool StopSecondary(u32 uType, bool bLetFinish);
    bool IsSecondaryPlaying(u32 uType) const;
    bool IsSecondaryFinished(u32 uType) const;
    f32 GetSecondaryTime(u32 uType) const;
    s32 GetSecondaryHandle(u32 uType) const;
    void RemoveAllSecondaries();
    bool IsFlinching() const;
    void DriveSecondaryToTime(f32 fTarget);
    void SetExpression(s32 iExpression);
    void Flinch(f32 fNewHealth);
    // The shell-shock layer: on starts it unless it runs, off ends it.
    void SetShock(bool bOn);
    void UpdateActionStateAnimation(f32 fFrameTime);

    // ---- Other operations -------------------------------------------------------------------------------------
    void PlayPainSound(bool bLoud);
    void UpdateFootstep(bool bLeft, bool bBackwards, bool bReport);
    void HandleTriggers(u32 uBits, bool bDropAllowed, f32 fFrameTime);
    void StartRagdoll(const GLYNT_ShoveRecord& xShove, f32 fTime);
    void ShoveCorpse(s32 iBone, const Tevra_Vector_3& xDirection);
    void EndRagdoll();
    bool GetBonePosition(s32 iBone, Tevra_Vector_3* pxPoint);
    void DropWeapon();
    static GLYNT_ClientEntity_Human* FindClientHuman(Tevra_Guid uGuid);

    // ---- State ------------------------------------------------------------------------------------------------
    u32 GetActionState() const { return m_uActionState; }
    s32 GetPosture() const { return m_iPosture; }
    u32 GetPrimaryAnimType() const { return m_uPrimaryAnimType; }
    s32 GetWeaponState() const { return m_iWeaponState; }
    s32 GetSkin() const { return m_iSkin; }
    s32 GetHelmetType() const { return m_iHelmetType; }
    u32 GetDeathAnimation() const { return m_uDeathAnimation; }
    s32 GetExpression() const { return m_iExpression; }
    f32 GetShockTime() const { return m_fShockTime; }
    bool IsRagdolled() const { return m_bRagdolled; }
    s32 GetRagdollKey() const { return m_iRagdollKey; }
    const SecondarySlot* GetSecondarySlots() const { return m_axSecondary; }
    GLYNT_HandItem& GetHandItem() { return m_xHandItem; }
    GLYNT_HumanPosableAnimation* GetBody() const { return m_pxBody; }
    Tevra_Animation* GetWeaponModel() const { return m_pxWeaponModel; }
    Tevra_Animation* GetHelmetModel() const { return m_pxHelmet; }
    s32 GetWeaponModelType() const { return m_iWeaponModelType; }
    bool IsWeaponDetached() const { return m_bWeaponDetached; }
    const GLYNT_SignalRecord& GetSpeechRequest() const { return m_xSpeechRequest; }
    s32 GetSpeechHandle() const { return m_iSpeechHandle; }
    const Tevra_Matrix& GetBodyAlignment() const { return m_xBodyAlignment; }
    const Tevra_Vector_3& GetSmoothedVelocity() const { return m_xSmoothedVelocity; }
    f32 GetHeadTolerance() const { return m_fHeadTolerance; }
    f32 GetHeadAimShare() const { return m_fHeadAimShare; }
    bool IsAlive() { return GetHealth() > 0.0f; }
    bool IsLocalPlayerHuman() const;
    // The weapon the developer override shows in every hand (off when negative).
    static void SetWeaponOverride(s32 iType);
    // Its storage, for the console's TestWeapon variable.
    static s32* GetWeaponOverrideVariable();
    // The inputs of the maximum-health rule for this game (campaign outside multiplayer).
    static GLYNT_HumanRules::HealthInputs GetHealthInputs();

protected:
    // The velocity the human moves at (the interpolated one; tests may stand it still).
    virtual Tevra_Vector_3 GetMovementVelocity() { return GetVelocity(); }
    f32 GetLastUpdateTime() const { return m_fLastUpdateTime; }

public:
    // The shots this machine has been told the human fired since it was made (what a run report counts).
    u32 GetShotsShown() const { return m_uShotsShown; }
    // The dives (and rolls) this machine has started playing for the human since it was made.
    u32 GetDivesShown() const { return m_uDivesShown; }

protected:
    u32 m_uActionState = 0;
    s32 m_iPosture = 0;

private:
    void CreateEyes();
    void CreateHelmet();
    void DeleteHelmet();
    void ReattachWeapon();
    void UpdateDetachedWeapon(f32 fFrameTime);
    void UpdateSpeech();
    void StartSpeechRequest();
    void EndSpeech(u32 uStatus);
    void DecideDeathRagdoll();

    // Animation helpers (GLYNT_ClientEntity_Human_Animation.cpp).
    u32 LookUpName(u32 uType, u32 uPrimary, u32 uSecondary) const;
    u32 Variation(u32 uType) const;
    Tevra_AnimStatus* GetPrimaryStatus() const;
    bool PrimaryFinished() const;
    SecondarySlot* FindSlot(u32 uType);
    const SecondarySlot* FindSlot(u32 uType) const;
    void UpdateAim(bool bLocked, bool bAllowShunt, bool bLevel, f32 fFrameTime);
    void FaceDirection(const Tevra_Vector_3& xDirection, f32 fFrameTime);
    void Locomote(const Tevra_Vector_3& xVelocity);
    void Idle();
    void PlayOneShot(u32 uType);
    void PlayFinalPose(u32 uType);
    void RunActionState(u32 uState, bool bWeaponStateChanged, f32 fFrameTime);
    void UpdateHandSecondaries();
    void RefreshSecondaries();
    void UpdateFacial(f32 fFrameTime);
    void UpdateShock(f32 fFrameTime);
    void UpdateSwimming();
    void ZeroPosableBones();

    GLYNT_HumanPosableAnimation* m_pxBody = nullptr;
    const Tevra_AnimTable* m_pxAnimTable = nullptr;
    SecondarySlot m_axSecondary[NUM_SECONDARY_SLOTS];
    s32 m_iWeaponState = 0;
    u32 m_uPrimaryAnimType = 0;
    s32 m_iSkin = 0;
    s32 m_iPreviousPosture = 0;
    u32 m_uHandAction = 0;
    bool m_bFirstUpdate = true;
    u32 m_uShotsShown = 0;
    u32 m_uDivesShown = 0;
    bool m_bRagdolled = false;
    bool m_bSkinSet = false;
    f32 m_fTimeSinceWeaponStateChange = 0.0f;
    // The held weapon.
    Tevra_Animation* m_pxWeaponModel = nullptr;
    s32 m_iWeaponModelType = 0;
    Tevra_Vector_3 m_xDroppedPosition;
    Tevra_Matrix m_xDroppedOrientation;
    bool m_bWeaponDetached = false;
    bool m_bWeaponDropped = false;
    f32 m_fFiringEffectTimer = 0.0f;
    Tevra_Matrix m_xBodyAlignment;
    // The frame the body was last placed, and with which render flags (drawn in that frame's render pass).
    s32 m_iBodyPlacedFrame = -1;
    u32 m_uBodyRenderFlags = 0;
    Tevra_Vector_3 m_xSmoothedVelocity;
    f32 m_fHeadAimShare = 0.0f;
    f32 m_fBodyTurnRate = 0.0f;
    f32 m_fSecondary8Target = -1.0f;
    f32 m_fTurnHoldTimer = 0.0f;
    f32 m_fPrimaryTargetTime = 0.5f;
    GLYNT_HandItem m_xHandItem;
    f32 m_fHeadTolerance;
    f32 m_fAimStillTime = 0.0f;
    f32 m_fLastAimYaw = 0.0f;
    u32 m_uDeathAnimation = 0;
    bool m_bDeathPlayed = false;
    s32 m_iHelmetType = 0;
    Tevra_Animation* m_pxHelmet = nullptr;
    f32 m_fPainCooldown = 0.0f;
    s32 m_iFootstepMaterial = -1;
    u32 m_uFootstepCountdown = 0;
    s32 m_iRagdollKey = -1;
    bool m_bRagdollDecided = false;
    s32 m_iSpeechHandle = -1;
    GLYNT_SignalRecord m_xSpeechRequest;
    Tevra_Guid m_uSpeechPartner = TEVRA_GUID_UNREGISTERED;
    f32 m_afStamps[6] = {};
    s32 m_iExpression = 0;
    f32 m_fExpressionTimer = 0.0f;
    f32 m_fBlinkTimer;
    f32 m_fShockTime = 1e30f;
    bool m_bSwimBubbles = false;
    f32 m_fLastUpdateTime = -1e30f;
    f32 m_fStepTime = 0.0f; // the frame time of the animation update in progress
    bool m_bListed = false;
};
