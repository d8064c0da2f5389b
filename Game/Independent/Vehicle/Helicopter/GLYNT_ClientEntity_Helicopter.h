#pragma once
// GLYNT_ClientEntity_Helicopter: a helicopter on every machine. Its flying animation loops while it moves (faster
// than sqrt 3 m/s) and runs out when it stops; the rotor loop spools up and down with the host's engine flag (radii
// 10 and 120) and rises in pitch with speed; the rotor wash raises dust from the ground below (within 60 m at a
// hover, less as it speeds up; none from 10 m/s) and a turning ring of eight sprays within 30 m; the black hawk's
// four ropes hang from "rope1".."rope4" in three segments each and take one of three animation states from the
// level's script (the actor's client value); a player boards a transport little bird by using it (kind 2) within
// 10 m of it and 2.5 m of a free seat's marker, looking within 45 degrees of it.
//
// Records: GLYNT_HelicopterRecords.h; a record of another size or with values out of range is refused with a
// report.

#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Vehicle/GLYNT_ClientEntity_Vehicle.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"

class GLYNT_SoundLoopTransitionHandler;
struct GLYNT_Helicopter_UpdateData;

class GLYNT_ClientEntity_Helicopter : public GLYNT_ClientEntity_Vehicle
{
public:
    static constexpr s32 NUM_ROPES = 4;
    static constexpr s32 NUM_ROPE_SEGMENTS = 3;
    static constexpr s32 NUM_ROPE_STATES = GLYNT_HelicopterTypes::NUM_ROPE_STATES;
    static constexpr s32 NUM_SPRAYS = 8;
    static constexpr u32 DUST_EFFECT = 0x895D1BB4u;
    static constexpr u32 SPRAY_EFFECT = 0x36AB3382u;
    static constexpr f32 DOWNWASH_REACH = 60.0f;
    static constexpr f32 SPRAY_REACH = 30.0f;
    static constexpr f32 SPRAY_RADIUS = 9.0f;
    static constexpr f32 MOVING_SPEED_SQUARED = 3.0f;
    static constexpr f32 PROMPT_SECONDS = 3.0f;
    static constexpr f32 USE_RANGE = 10.0f;
    static constexpr f32 USE_REACH = 2.5f;
    static constexpr f32 USE_CONE_DOT = 0.707106f;
    static constexpr s32 USE_KIND = 2;
    static constexpr s32 MAP_ICON = 2;
    static constexpr f32 AIM_HEADING_LIMIT = 1.9477875f;
    static constexpr f32 USE_BOX_HALF_SIZE = 5.0f;
    static constexpr u32 GUN_MARKER_PRIMARY = 0x3DB5C454u;
    static constexpr u32 GUN_MARKER_SECONDARY = 0x7959276Fu;

    GLYNT_ClientEntity_Helicopter();
    ~GLYNT_ClientEntity_Helicopter() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);
    static GLYNT_ClientEntity_Helicopter* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ClientEntity_Helicopter>& GetList();
    // The sound of a type: [0] engine loop, [1] rotor loop on, [2] spool-down, [3] rotor loop off, [4] spool-up.
    static s32 GetSoundID(s32 iType, s32 iIndex);
    // The downwash's strength at a speed squared (1 at a hover, 0 from 10 m/s).
    static f32 DownwashStrength(f32 fSpeedSquared);
    // The rope model's animation for a rope's side, a segment and a state.
    static u32 GetRopeAnimation(s32 iSide, s32 iSegment, s32 iState);

    // ---- Vehicle and actor ----
    bool HandleMessage(Tevra_Message* pxMessage) override;
    s32 GetTeam() override;
    s32 GetMapIcon() const override { return MAP_ICON; }
    eInteraction GetInteraction(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xView, f32& rfBestDistance) override;
    void ClampAim(f32& rfElevation, f32& rfHeading) const override;
    bool KeepsPlayersCrouched() const override { return true; }
    void UpdateAnimationState() override;
    void OnClientValue(u32 uValue) override { SetRopeState(uValue); }
    // The gun little bird's two firing points: "gun_left_kdhwfra" for the primary fire slot, "gun_right_mizonoc"
    // for the secondary (their hashes are the model's); false for the other types or a missing marker.
    bool GetWeaponTransform(bool bPrimaryFire, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) override;
    void Update() override;
    void Destroy() override;

    // The wash of the rotor on the ground below: dust and the spray ring.
    virtual void UpdateDownwash();
    // The ropes' state 0..2 (a black hawk only; others ignore it).
    void SetRopeState(u32 uState);
    bool IsExitPromptShown() const;

    s32 GetType() const { return m_eHelicopterType; }
    bool IsMoving() const { return m_bMoving; }
    bool IsExitAllowed() const { return m_bExitAllowed; }
    bool IsEngineOn() const { return m_bEngineOn; }
    u32 GetDustEffect() const { return m_uDustEffect; }
    u32 GetSprayEffect(s32 i) const { return i >= 0 && i < NUM_SPRAYS ? m_auSprayEffects[i] : 0; }
    const GLYNT_SoundLoopTransitionHandler* GetRotorSound() const { return m_pxRotorSound; }
    Tevra_Animation* GetRope(s32 iRope, s32 iSegment) const;
    // The start value each rope was last given (0 for state 2, below 0.15 otherwise).
    f32 GetRopeStart(s32 iRope) const { return iRope >= 0 && iRope < NUM_ROPES ? m_afRopeStart[iRope] : 0.0f; }
    // The ground distance the last downwash test found (61 for none).
    f32 GetGroundDistance() const { return m_fGroundDistance; }
    // The gun little bird's shots shown at its muzzles (each starts a fresh muzzle effect).
    u32 GetShotsShown() const { return m_uShotsShown; }
    // The rope state last taken (-1 before the first) and the rope segments hanging.
    s32 GetRopeState() const { return m_iRopeState; }
    s32 CountRopeSegments() const;

private:
    class UseTarget : public GLYNT_UseTarget
    {
    public:
        explicit UseTarget(GLYNT_ClientEntity_Helicopter& rxOwner) : GLYNT_UseTarget(CATEGORY_VEHICLE), m_rxOwner(rxOwner)
        {
        }
        Tevra_Guid GetUseGuid() const override { return m_rxOwner.GetGuid(); }
        s32 QueryUse(const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward, f32& rfBestDistance) override
        {
            return m_rxOwner.GetInteraction(xCamera, xForward, rfBestDistance);
        }
        bool IsUsable() const override { return m_rxOwner.m_eHelicopterType == 0 && !m_rxOwner.IsDestroyPending(); }
        bool GetUseBox(Tevra_BoundingBox& rxBox) const override;

    private:
        GLYNT_ClientEntity_Helicopter& m_rxOwner;
    };

    void SetUpSkin(s32 iType);
    void ApplyUpdate(const GLYNT_Helicopter_UpdateData& xData, f32 fTime);
    void SetExitAllowed(bool bAllowed);
    void SetEngineSound(bool bOn);
    void SetMoving();
    void SetStopping();
    void SetFlyingAnimation(bool bLoop);
    void CreateRopes();
    void ReleaseEffects();
    void CountShots();

    s32 m_eHelicopterType = 0;
    bool m_bExitAllowed = true;
    f32 m_fPromptUntil = 0.0f;
    bool m_bEngineOn = false;
    bool m_bEngineKnown = false;
    GLYNT_SoundLoopTransitionHandler* m_pxRotorSound = nullptr;
    u32 m_uDustEffect = 0;
    u32 m_auSprayEffects[NUM_SPRAYS] = {};
    Tevra_Animation* m_aapxRopes[NUM_ROPES][NUM_ROPE_SEGMENTS] = {};
    f32 m_afRopeStart[NUM_ROPES] = {};
    f32 m_fSprayPhase = 0.0f;
    f32 m_fGroundDistance = 61.0f;
    bool m_bMoving = true;
    u32 m_uShotsShown = 0;
    u32 m_auMuzzleEffects[2] = {};
    s32 m_iRopeState = -1;
    bool m_bListed = false;
    UseTarget m_xUseTarget{*this};
};
