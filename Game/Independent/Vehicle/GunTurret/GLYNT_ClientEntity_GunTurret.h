#pragma once
// GLYNT_ClientEntity_GunTurret: a gun turret on every machine. It poses the gun's model from the heading and
// elevation the host sends (a pan and a tilt animation laid over the rest pose), shows the firing look, answers the
// local player's use test (kind 1 for a free-standing gun, 4 for one on a truck) and clamps a seated player's aim
// to the turret's limits. Created by GLYNT_MSG_CLIENTCREATE (GLYNT_GunTurretRecords.h); a create or update record
// of another size or with values out of range is refused with a report.

#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Vehicle/GLYNT_ClientEntity_Vehicle.h"

struct GLYNT_GunTurret_UpdateData;

class GLYNT_ClientEntity_GunTurret : public GLYNT_ClientEntity_Vehicle
{
public:
    enum eAnimState : s32
    {
        ANIMSTATE_REST = 0,
        ANIMSTATE_PAN = 1,
        ANIMSTATE_TILT = 2,
        ANIMSTATE_FIRE = 3,
        NUM_ANIMSTATES = 4,
    };
    static constexpr s32 NUM_TYPES = 3;
    static constexpr f32 USE_RANGE = 8.0f;
    static constexpr f32 USE_REACH = 2.0f;
    static constexpr f32 USE_REACH_ON_TRUCK = 3.5f;
    static constexpr f32 USE_CONE_DOT = 0.707106f;
    static constexpr s32 USE_KIND = 1;
    static constexpr s32 USE_KIND_ON_TRUCK = 4;
    static constexpr s32 MAP_ICON = 4;
    static constexpr f32 MINIGUN_PAN_LOW = 0.222222f;
    static constexpr f32 MINIGUN_PAN_HIGH = 0.777777f;
    static constexpr f32 PAN_CHANGE_SECONDS = 0.1f;
    static constexpr f32 FIRE_SECONDS = 0.25f;
    static constexpr f32 MINIGUN_SPIN_SECONDS = 2.0f;
    static constexpr f32 USE_BOX_HALF_SIZE = 1.5f;

    GLYNT_ClientEntity_GunTurret();
    ~GLYNT_ClientEntity_GunTurret() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);
    static GLYNT_ClientEntity_GunTurret* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ClientEntity_GunTurret>& GetList();

    bool HandleMessage(Tevra_Message* pxMessage) override;
    s32 GetTeam() override;
    s32 GetMapIcon() const override { return MAP_ICON; }
    eInteraction GetInteraction(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xView, f32& rfBestDistance) override;
    void ClampAim(f32& rfElevation, f32& rfHeading) const override;
    void UpdateAnimationState() override;

    // The firing look of each shot fired from the gun: a quarter of a second (the minigun spins two seconds at
    // full speed with its spin loop, then slows over two more with the spin-down sound).
    void OnFire(s32 iWeaponType, bool bPrimaryFire) override;
    // The muzzle (the skin's game attachment 0) as the gun is posed, in the world; on a carrier through the seat
    // the gun is mounted in.
    bool GetWeaponTransform(bool bPrimaryFire, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) override;
    void Destroy() override;
    // The animation state by the type's hashes; false (and nothing changed) for a state outside 0..3.
    bool SetAnimState(s32 iState);

    // Where the pan animation is driven to (0..1) for a heading, from the last pan position: a heading across the
    // wrap goes on to the end instead of sweeping back; a minigun shows no pan between 80 and 280 degrees.
    static f32 PanTarget(f32 fHeading, f32 fLastPan, bool bFirst, s32 iType);
    // Where the tilt animation is driven to (0..1) for an elevation.
    static f32 TiltTarget(f32 fElevation);
    // The animation hash of a state for a type; 0 outside the tables.
    static u32 GetAnimHash(s32 iType, s32 iState);

    s32 GetTurretType() const { return m_eTurretType; }
    f32 GetTurretHeading() const { return m_fTurretHeading; }
    f32 GetTurretElevation() const { return m_fTurretElevation; }
    f32 GetPanPosition() const { return m_fPanPosition; }
    f32 GetTiltPosition() const { return m_fTiltPosition; }
    s32 GetAnimState() const { return m_iCurrentState; }
    // The shots shown fired from the gun, and whether the minigun's spin loop plays.
    u32 GetShotsShown() const { return m_uShotsShown; }
    bool IsSpinning() const { return m_bSpinPlaying; }
    const f32* GetLimits() const { return m_afLimits; }

private:
    class UseTarget : public GLYNT_UseTarget
    {
    public:
        explicit UseTarget(GLYNT_ClientEntity_GunTurret& rxTurret) : GLYNT_UseTarget(CATEGORY_VEHICLE), m_rxTurret(rxTurret)
        {
        }
        Tevra_Guid GetUseGuid() const override { return m_rxTurret.GetGuid(); }
        s32 QueryUse(const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward, f32& rfBestDistance) override
        {
            return m_rxTurret.GetInteraction(xCamera, xForward, rfBestDistance);
        }
        bool IsUsable() const override;
        bool GetUseBox(Tevra_BoundingBox& rxBox) const override;

    private:
        GLYNT_ClientEntity_GunTurret& m_rxTurret;
    };

    void SetUpSkin(s32 iType);
    void ApplyUpdate(const GLYNT_GunTurret_UpdateData& xData, f32 fTime);
    // Starts or retunes a secondary animation from the last position to the target over a tenth of a second.
    void DriveSecondary(s32& riHandle, u32 uHash, f32& rfPosition, f32 fTarget);

    s32 m_eTurretType = 0;
    s32 m_iCurrentState = NUM_ANIMSTATES;
    f32 m_fTurretHeading = 0.0f;
    f32 m_fTurretElevation = 0.0f;
    s32 m_iPanHandle = -1;
    s32 m_iTiltHandle = -1;
    f32 m_fPanPosition = 0.0f;
    f32 m_fTiltPosition = 0.0f;
    f32 m_fFireTimer = 0.0f;
    bool m_bIsFirstAnimationUpdate = true;
    f32 m_afLimits[4] = {};
    GLYNT_SoundController* m_pxSpinSound = nullptr;
    bool m_bSpinPlaying = false;
    u32 m_uShotsShown = 0;
    bool m_bListed = false;
    UseTarget m_xUseTarget{*this};
};
