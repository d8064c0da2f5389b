#pragma once
// GLYNT_GameCamera: the camera of one local player, held by the player's controller. Every frame it chooses the
// view from the player's situation (first person on foot, a vehicle seat, a gun turret, the death camera looking
// at the body, the spectator orbit over another player, or one of the developer cameras: fly, marketing, follow,
// behind and third person), runs the mode camera, adds the player's camera shake and sets the field of view from
// the weapon's zoom. The result lands in the player's record of the camera table.
//
// The developer switches are shared by every local player's camera.

#include "Game/Independent/Camera/GLYNT_GenericGameCamera.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_SelfRightingMechanism.h"

class GLYNT_GameCameraOwner;

class GLYNT_GameCamera : public GLYNT_GenericGameCamera
{
public:
    static constexpr f32 BASE_FIELD_OF_VIEW = 1.3089969f; // 75 degrees
    static constexpr f32 STANDING_EYE = -1.7f;
    static constexpr f32 CROUCHED_EYE = -1.1f;
    static constexpr f32 PRONE_EYE = -0.55f;
    static constexpr f32 EYE_SPEED = 8.0f;
    static constexpr f32 SLOW_EYE_SPEED = 0.5f;
    static constexpr f32 SEAT_FADE_START = 1.5f;
    static constexpr f32 NO_TRANSITION = 1e30f;

    enum eMarketingState : u32
    {
        MARKETING_CAPTURE = 0,
        MARKETING_ORBIT = 1,
        MARKETING_START_SHOTS = 2,
        MARKETING_SHOOTING = 3,
    };

    GLYNT_GameCamera();
    ~GLYNT_GameCamera() override;

    void SetOwner(GLYNT_GameCameraOwner* pxOwner);
    void Reset() override;
    void Update() override;

    void EnableCollision();
    void DisableCollision();
    void BeginSeatTransition();
    void RestartSeatTransition() { m_fTransitionProgress = 0.0f; }
    void RefreshFieldOfView() { m_bRefreshFieldOfView = true; }

    bool IsFirstPersonMode() const;
    bool IsZoomed() const;
    bool IsHUDHidden() const;
    bool IsShowingDeathView() const;
    bool IsSpectating() const;
    void SetFollowEntity(Tevra_Guid uGuid);
    void SetDeathFocus(Tevra_Guid uGuid) { m_uDeathFocus = uGuid; }

    f32 GetCurrentZoom() const { return m_fCurrentZoom; }
    f32 GetEyeHeight() const { return m_fEyeHeight; }
    f32 GetSeatFade() const { return m_fSeatFade; }
    f32 GetTransitionProgress() const { return m_fTransitionProgress; }
    Tevra_Guid GetViewedGuid() const { return m_uViewedGuid; }
    u32 GetMarketingState() const { return m_uMarketingState; }
    const Tevra_Vector_3& GetFollowedPoint() const { return m_xFollowedPoint; }
    const GLYNT_Dynamics_SelfRightingMechanism& GetTurretSpring() const { return m_xTurretSpring; }
    f32 GetSmoothedTurretValue() const { return m_fSmoothedTurretValue; }

    // ---- Developer switches (console commands) ----
    static void SetDebugFollow(Tevra_Guid uGuid, bool bBehind);
    static void SetFlyCam(bool bFly, bool bMarketing);
    static void SetHideHUD(bool bHide) { s_bHideHUD = bHide; }
    static bool IsHUDHideSet() { return s_bHideHUD; }
    // Negative turns the other way.
    static void SetScreenShotCount(s32 iCount) { s_iScreenShotCount = iCount; }
    static void SetThirdPersonCamera(bool bOn) { s_bThirdPersonCamera = bOn; }
    static void SetThirdPersonCameraRotates(bool bOn) { s_bThirdPersonCameraRotates = bOn; }
    static bool IsFlyCamOn() { return s_bFlyCamera; }
    static bool IsMarketingCamOn() { return s_bMarketingCamera; }
    static Tevra_Guid GetDebugFollowGuid() { return s_uDebugFollowGuid; }
    static bool IsDebugFollowBehind() { return s_bBehind; }
    static bool* GetThirdPersonCameraVariable() { return &s_bThirdPersonCamera; }
    static bool* GetThirdPersonCameraRotatesVariable() { return &s_bThirdPersonCameraRotates; }
    // Back to the start: every switch off.
    static void ResetDeveloperSwitches();

protected:
    void CreateDynamicsBlock() override;
    void UpdateFirstPerson() override;
    void UpdateThirdPerson() override;

private:
    void ChooseView();
    void UpdateOnFoot();
    void UpdateSeatView();
    void UpdateTurretView();
    void UpdateFollowedPointFromBody();
    void UpdateDeathCamera();
    void UpdateSpectatorOrbit();
    void UpdateBehindCamera();
    void UpdateThirdPersonCamera();
    void UpdateFlyCamera();
    void UpdateMarketing(f32 fLookX, f32 fLookY, f32 fForward, f32 fDeltaTime);
    // Gives the console back when a screenshot run that took it away ends early.
    void EndMarketingRun();
    void UpdateFieldOfView();
    void ApplyShake();
    void UpdateTurretSpring();
    void FollowedPointFromRenderable();

    GLYNT_GameCameraOwner* m_pxOwner;
    bool m_bTightDeathView;
    f32 m_fEyeHeight;
    f32 m_fTransitionProgress;
    f32 m_fCurrentZoom;
    bool m_bRefreshFieldOfView;
    Tevra_Guid m_uViewedGuid;
    Tevra_Guid m_uDeathFocus;
    u32 m_uMarketingState;
    Tevra_Vector_3 m_xMarketingCentre;
    f32 m_fMarketingRadius;
    f32 m_fMarketingPitch;
    f32 m_fMarketingYaw;
    s32 m_iShotsLeft;
    GLYNT_Dynamics_SelfRightingMechanism m_xTurretSpring;
    f32 m_fSmoothedTurretValue;
    f32 m_fTurretValue; // this frame's heavy-turret aim, NO_TRANSITION when none
    f32 m_fTimeSinceKick;
    f32 m_fShotStep;
    bool m_bConsoleTaken; // this camera switched the console off for a screenshot run
    Tevra_Vector_3 m_xTransitionStartPosition;
    Tevra_Quat m_xTransitionStartOrientation;
    Tevra_Vector_3 m_xFollowedPoint;
    f32 m_fSeatFade;
    bool m_bHasRun;

    static bool s_bFlyCamera;
    static bool s_bMarketingCamera;
    static bool s_bHideHUD;
    static s32 s_iScreenShotCount;
    static Tevra_Guid s_uDebugFollowGuid;
    static bool s_bBehind;
    static bool s_bThirdPersonCamera;
    static bool s_bThirdPersonCameraRotates;
};
