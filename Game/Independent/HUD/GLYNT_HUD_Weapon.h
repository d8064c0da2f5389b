#pragma once
// The first-person weapon of the HUD: the player's two arms and the gun as animated skins in front of the camera,
// placed with sway, bob, aim and switch offsets; the scope or sight overlay that replaces them while the player
// looks through a scope; a small action machine that plays the arms' and gun's animations per weapon type; the
// kick of each shot (two camera shakes); the world positions of the gun's muzzle and ejection port for the fire
// effects and shell cases.
//
// The inventory switches it to a weapon type (GLYNT_HUD::SetWeaponState), starts its actions and sets its
// overlay. The HUD updates it once a frame and draws it in its weapon pass; the weapon reads its player through
// GLYNT_HUD_Weapon_Source.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_CameraShake_Bob;
class GLYNT_HUD;
class GLYNT_HUD_Weapon_Source;
class Tevra_Animation;
struct GLYNT_HUD_WeaponRow;

class GLYNT_HUD_Weapon
{
public:
    enum eAction : s32
    {
        ACTION_NONE = 0,
        ACTION_FIRE = 1,
        ACTION_RELOAD = 4,
        ACTION_HOLSTER = 5,
        ACTION_SWITCH = 6,
        ACTION_ZOOM_IN = 7,
        ACTION_ZOOM_OUT = 8,
        ACTION_IDLE = 9,
        ACTION_IDLE_VARIATION = 10,
        ACTION_WALK = 11,
        ACTION_EQUIPMENT_FIRST = 12,
        ACTION_EQUIPMENT_LAST = 14,
        ACTION_SWIM = 15,
        ACTION_CRAWL = 16,
    };

    static constexpr s32 NO_WEAPON = 49;
    static constexpr u32 MUZZLE_MARKER = 0x0001A7D2;
    static constexpr u32 GRENADE_MUZZLE_MARKER = 0xC0D355B8;
    static constexpr u32 EJECTION_MARKER = 0x03CEFCA1;
    static constexpr f32 IDLE_TIME_MIN = 7.5f;
    static constexpr f32 IDLE_TIME_MAX = 17.5f;

    GLYNT_HUD_Weapon(GLYNT_HUD* pxParent, GLYNT_HUD_Weapon_Source* pxSource);
    ~GLYNT_HUD_Weapon();
    GLYNT_HUD_Weapon(const GLYNT_HUD_Weapon&) = delete;
    GLYNT_HUD_Weapon& operator=(const GLYNT_HUD_Weapon&) = delete;

    void SetWeapon(s32 iWeaponType);
    void PlayAction(s32 iAction, f32 fBlend);
    void Update();
    void Draw();
    // The scope overlay by texture name; it must be loaded already. False (nothing changed) when refused.
    bool SetOverlay(const char* pcTexture);
    void SetScopeView(bool bScopeView) { m_bScopeView = bScopeView; }

    // The muzzle (in scope view the camera's point (0, 0.2, 0.9)) and the ejection port, in the world; false when
    // the animation or its marker is missing.
    bool GetMuzzle(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;
    bool GetMarker(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;
    // A shell case at the ejection port, thrown back and to the side with the human's velocity.
    void EjectShellCase(u32 uKind);

    // Read-outs.
    s32 GetWeaponType() const { return m_iWeaponType; }
    bool IsVisible() const { return m_bVisible; }
    bool IsScopeView() const { return m_bScopeView; }
    s32 GetAction() const { return m_iAction; }
    s32 GetPreviousAction() const { return m_iPreviousAction; }
    f32 GetIdleTimer() const { return m_fIdleTimer; }
    f32 GetKickState() const { return m_fKickState; }
    f32 GetStepPhase() const { return m_fStepPhase; }
    f32 GetStepSpeed() const { return m_fStepSpeed; }
    bool IsOnGround() const { return m_bOnGround; }
    s32 GetOverlayTexture() const { return m_iOverlayTexture; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    const Tevra_Matrix& GetOrientation() const { return m_xOrientation; }
    Tevra_Animation* GetGunAnimation() const { return m_pxGunAnimation; }
    Tevra_Animation* GetLeftArmAnimation() const { return m_pxLeftArmAnimation; }
    Tevra_Animation* GetRightArmAnimation() const { return m_pxRightArmAnimation; }
    GLYNT_CameraShake_Bob* GetMovementShake() const { return m_pxMovementShake; }

    // The overlay kind of a weapon type and the overlay's offsets and size factor in a view split.
    static s32 GetOverlayKind(s32 iWeaponType);
    static void GetOverlayPlacement(s32 iKind, s32 iViewSplit, f32& rfX, f32& rfY, f32& rfSize);
    // The overlay's quads in pixels for the current camera's view: the overlay, and the black sides (width 0 when
    // not drawn).
    struct OverlayQuads
    {
        f32 afOverlay[4]; // left, top, width, height
        f32 afLeftBlack[4];
        f32 afRightBlack[4];
    };
    OverlayQuads BuildOverlayQuads() const;

private:
    static bool IsLeftHanded(s32 iWeaponType) { return iWeaponType == 8 || iWeaponType == 9; }
    static bool HasSkin(u32 uSkin, const char* pcMissing);
    const GLYNT_HUD_WeaponRow* Row() const;
    Tevra_Animation* LeadingArm() const;
    void SetModels(s32 iWeaponType);
    void StartKick();
    void SetTimedDurations(s32 iAction);
    void UpdateMovement();
    void UpdatePlacement();
    void UpdateAnimationTiming();
    void DrawOverlay() const;
    bool GetCameraTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;
    bool GetArmMarker(u32 uMarker, bool bRightArmOnly, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;
    static f32 RandomIdleTime();

    s32 m_iWeaponType = NO_WEAPON;
    s32 m_iModelType = NO_WEAPON; // the type whose models show (an equipment item's during its action)
    bool m_bVisible = false;
    Tevra_Matrix m_xOrientation;
    Tevra_Vector_3 m_xPosition;
    Tevra_Animation* m_pxGunAnimation = nullptr;
    Tevra_Animation* m_pxLensAnimation = nullptr;
    GLYNT_HUD* m_pxParentHUD;
    GLYNT_HUD_Weapon_Source* m_pxSource;
    bool m_bScopeView = false;
    s32 m_iOverlayTexture = -1;
    Tevra_Animation* m_pxLeftArmAnimation = nullptr;
    bool m_bChanged = true;
    Tevra_Animation* m_pxRightArmAnimation = nullptr;
    f32 m_fIdleTimer = 0.0f;
    bool m_bGunInHand = false; // the gun hangs from a hand's marker (not while an item is in the hands)
    s32 m_iAction = ACTION_NONE;
    s32 m_iPreviousAction = ACTION_NONE;
    GLYNT_CameraShake_Bob* m_pxMovementShake = nullptr;
    f32 m_fStepPhase = 0.0f;
    bool m_bStepSide1 = false;
    bool m_bStepSide0 = false;
    bool m_bCyclePending = false;
    bool m_bOnGround = true;
    f32 m_fStepSpeed = 0.0f;
    f32 m_fVerticalSpeedTarget = 0.0f;
    f32 m_fSmoothedVerticalSpeed = 0.0f;
    f32 m_fSwayP1 = 0.0f;
    f32 m_fSwayP2 = 0.0f;
    f32 m_fSwayQ1 = 0.0f;
    f32 m_fSwayQ2 = 0.0f;
    f32 m_fKickState = 0.0f;
    bool m_bShakeRegistered = false;
};
