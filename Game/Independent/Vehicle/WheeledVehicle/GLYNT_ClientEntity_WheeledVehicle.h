#pragma once
// GLYNT_ClientEntity_WheeledVehicle: a wheeled vehicle on every machine. Its skin (with wheels and driver from the
// assembler) follows the host's state through the animation table "wheeled_vehicle": driving or standing, the wreck
// poses (their end pose at once for a vehicle first seen wrecked) and scripted poses (a scene's sequence plays its
// template on the vehicle); the drive animation runs at the forward speed (backwards when reversing), the wheels
// roll with it and steer with the turn rate; the engine and idle loops follow a four-gear box with random
// wobbles and noises; tyre dust, exhaust, damage smoke, the explosion and its fire.
//
// Table rows by type: 0, 9, 10 -> 0; 1 -> 1; 2, 3 -> 2; 4, 5, 7, 8 -> 3; 6 -> 4; 11 -> 5. Columns: 0 the primary
// animation of the primary state, 1 steering, 2 rolling wheels, 3 the driver's skin, 4 his crew-variant skin, 5
// his animation.
//
// The explosion comes as a one-shot event of an update record; a machine that missed that record explodes the
// vehicle once when it sees the state change from driving (or a scripted pose) into a wreck pose.
//
// Records: GLYNT_WheeledVehicleRecords.h; a record of another size or with values out of range is refused with a
// report.

#include "Game/Independent/Vehicle/GLYNT_ClientEntity_Vehicle.h"

class GLYNT_SoundController;
class Tevra_AnimTable;
struct GLYNT_WheeledVehicle_UpdateData;

class GLYNT_ClientEntity_WheeledVehicle : public GLYNT_ClientEntity_Vehicle
{
public:
    static constexpr s32 NUM_PRIMARY_ANIMS = 10; // NUM_GLYNT_WHEELEDVEHICLE_PRIMARY_ANIMS
    static constexpr s32 NO_PRIMARY = NUM_PRIMARY_ANIMS;
    static constexpr u32 ANIM_UNCHANGED = 3507;
    static constexpr f32 TWEEN_SECONDS = 0.2f;
    static constexpr f32 FROZEN_DURATION = 72000.0f;
    static constexpr f32 STEER_RATE = 0.2f;
    static constexpr f32 MAX_TURN = 0.8f;
    static constexpr f32 MAX_SPEED = 50.0f;
    static constexpr f32 TYRE_DUST_SPEED = 3.0f;
    static constexpr f32 NOISE_SPEED = 0.5f;
    static constexpr f32 WOBBLE_SECONDS = 10.0f;
    static constexpr f32 FIRE_SECONDS = 10.0f;
    static constexpr s32 SOUND_IDLE = 3001;
    static constexpr s32 SOUND_ENGINE = 3003;
    static constexpr s32 SOUND_HUMVEE_IDLE = 3015;
    static constexpr s32 SOUND_HUMVEE_ENGINE = 3016;
    static constexpr s32 SOUND_FIRST_NOISE = 3007;
    static constexpr s32 SOUND_DAMAGED_ENGINE = 3024;
    static constexpr s32 SOUND_FIRE = 1662;
    static constexpr u32 EXPLOSION_TYPE = 10;

    GLYNT_ClientEntity_WheeledVehicle();
    ~GLYNT_ClientEntity_WheeledVehicle() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);
    static GLYNT_ClientEntity_WheeledVehicle* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ClientEntity_WheeledVehicle>& GetList();
    // The table row of a type; -1 outside 0..11.
    static s32 GetTableRow(s32 iType);
    // The gear (0..3) a speed moves the box to from the gear it is in.
    static u32 ShiftGear(u32 uGear, f32 fSpeed);
    static f32 GetGearSpeed(u32 uGear);
    // The smoke effect template of damage states 1..3; 0 for the others.
    static u32 GetDamageEffectTemplate(u32 uDamageState);

    // ---- Vehicle ----
    bool HandleMessage(Tevra_Message* pxMessage) override;
    s32 GetTeam() override;
    bool KeepsPlayersCrouched() const override { return m_iType == 11; }
    bool AllowsMountedTurretUse() const override;
    void UpdateAnimationState() override;
    void Update() override;
    void OnDestroyed() override;

    // Sets the primary state (looping or not; a start position from 0 to 1, or negative for the start); false when
    // nothing changed.
    bool SetPrimaryState(s32 iState, bool bLooping, f32 fStartPosition);

    s32 GetType() const { return m_iType; }
    u32 GetState() const { return m_uState; }
    s32 GetPrimaryState() const { return m_iPrimaryState; }
    u32 GetGear() const { return m_uGear; }
    f32 GetSteerPosition() const { return m_fWheelSteerPosition; }
    u32 GetShownDamageState() const { return m_uDamageEffectState; }
    bool HasExploded() const { return m_bExploded; }
    bool IsEngineOff() const { return m_bEngineOff; }
    bool IsRolling() const { return m_iWheelHandle >= 0; }

private:
    void SetType(s32 iType);
    void ApplyUpdate(const GLYNT_WheeledVehicle_UpdateData& xData, f32 fTime, bool bCreate);
    void UpdateWheels();
    void UpdateDriver();
    void UpdateEngineSounds(f32 fSpeed);
    void UpdateEffects(f32 fSpeed);
    void StopTyreEffects();
    void ShowDamage(u32 uDamageState);
    void StartExplosion();
    void PlaySoundCue();
    void GetDamagePoint(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;
    u32 TableEntry(s32 iPrimary, u32 uColumn) const;
    void StartEngineLoops();

    s32 m_iType = -1;
    bool m_bFirstPassDone = false;
    f32 m_fWheelSteerPosition = 0.5f;
    s32 m_iWheelRotationHandle = -1;
    s32 m_iWheelHandle = -1;
    u32 m_uDamageEffectState = 0;
    u32 m_uGear = 0;
    Tevra_Animation* m_pxDriver = nullptr;
    GLYNT_SoundController* m_pxIdleSound = nullptr;
    GLYNT_SoundController* m_pxSoundCue = nullptr;
    f32 m_fNoiseTimer = 0.0f;
    u32 m_auTyreEffects[4] = {};
    u32 m_auDamageEffects[2] = {};
    s32 m_iDamagedEngineSound = -1;
    s32 m_iFireSound = -1;
    f32 m_fFireCountdown = 0.0f;
    f32 m_fWobbleTimer = 0.0f;
    f32 m_fWobbledSpeed = 0.0f;
    bool m_bEngineOff = false;
    bool m_bExploded = false;
    bool m_bReportedEffects = false;
    const Tevra_AnimTable* m_pxAnimTable = nullptr;
    s32 m_iTableRow = -1;
    u32 m_uState = 0;
    s32 m_iPrimaryState = NO_PRIMARY;
    bool m_bListed = false;
};
