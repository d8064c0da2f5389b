#pragma once
// The muzzle of one weapon slot: the particle effect (smoke, sparks, light) and the short-lived muzzle-flash shape
// that appear when the weapon fires. Every actor owns one per fire slot, seen by every camera; every local player
// has a first-person one at the muzzle of the weapon the HUD draws (GLYNT_FirstPerson_Weapon_Fire_Effect).
//
// The firing effects call Fire; the owner calls Update once a frame and Render where it draws itself. Each shot
// starts a fresh particle effect (the previous one is killed), which then follows the muzzle until the next shot
// or a change of weapon; the flash shape shows for its display time, turned to a random roll and size each frame.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"

class GLYNT_Weapon_Fire_Effect_Owner;
class Tevra_Matrix;
class Tevra_Vector_3;

class GLYNT_Weapon_Fire_Effect
{
public:
    static constexpr u32 ALL_CAMERAS = 15;
    static constexpr u32 NUM_FLASH_SHAPES = 11;
    // Shape-instance render flags of the flash: flat lit and unshadowed; the first-person one ignores modules too.
    static constexpr u32 FLASH_FLAGS = 3;
    static constexpr u32 FLASH_FLAGS_FIRST_PERSON = 67;

    struct FlashShape
    {
        u32 m_uShapeHash;
        f32 m_fDisplayTime;
    };
    static const FlashShape& GetFlashShape(u32 uIndex);
    // Shots shown at an actor's muzzle to the first local player's camera (muzzle particles or a flash shape started
    // by an actor's effect whose cameras include camera 0: another actor's, not this player's own) since the
    // program started.
    static u32 GetActorShotsShown();

    // An actor's effect: seen by every camera.
    GLYNT_Weapon_Fire_Effect(GLYNT_Weapon_Fire_Effect_Owner* pxOwner, bool bPrimaryFire);
    virtual ~GLYNT_Weapon_Fire_Effect();
    GLYNT_Weapon_Fire_Effect(const GLYNT_Weapon_Fire_Effect&) = delete;
    GLYNT_Weapon_Fire_Effect& operator=(const GLYNT_Weapon_Fire_Effect&) = delete;

    virtual bool UsesLights() const;
    virtual void Update();
    // A shot (bFire) or a change of weapon; the next update shows it.
    virtual void Fire(s32 iWeaponType, bool bFire);
    virtual GLYNT_Weapon_Fire_Effect_Owner* GetOwner() const;
    virtual u32 GetMuzzleEffectTemplate() const;
    virtual u32 GetFlashShapeIndex() const;
    virtual bool GetMuzzleTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;
    virtual bool IsFirstPerson() const;

    // Draws the flash while it shows, for the cameras of the mask.
    void Render();
    // Weapon type 0, no effect (a running one is left to end), no flash time, no request.
    void Reset();

    u32 GetCameraMask() const { return m_uCameraMask; }
    void SetCameraMask(u32 uMask) { m_uCameraMask = uMask; }
    u32 GetEffectID() const { return m_uEffectID; }
    s32 GetWeaponType() const { return m_iWeaponType; }
    bool IsFlashShowing() const { return m_bFlashSet; }
    const Tevra_ShapeInstance& GetFlash() const { return m_xFlash; }
    bool IsPrimaryFire() const { return m_bPrimaryFire; }
    // Nothing requested, no flash and no muzzle particles: an update would change nothing.
    bool IsIdle() const { return !m_bFireRequested && !m_bFlashSet && m_uEffectID == 0; }

protected:
    s32 m_iWeaponType = 0;
    u32 m_uEffectID = 0;
    u32 m_uCameraMask = ALL_CAMERAS;
    Tevra_ShapeInstance m_xFlash;
    bool m_bFlashSet = false;
    u32 m_uFlashIndex = 0;
    f32 m_fFlashTimer = 0.0f;
    bool m_bFireRequested = false;
    bool m_bPrimaryFire = true;
    GLYNT_Weapon_Fire_Effect_Owner* m_pxOwner = nullptr;

private:
    void ClearFlash();
    void KillEffect();
};
