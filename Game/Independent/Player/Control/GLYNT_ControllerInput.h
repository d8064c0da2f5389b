#pragma once
// GLYNT_ControllerInput: how one local player's controls become movement, look and posture. Every read goes
// through the game-input layer with the player's own bit of the permission mask, from the bindings of the
// player's settings. The controller entity owns one and feeds it what it knows of the player each frame.
//
// Bindings come from the save file: an entry that indexes nothing (a key slot outside 0..532, an axis outside the
// analogue values) is reported when bound and reads as unbound.

#include "Game/Independent/Rules/GLYNT_SaveData.h"

class Tevra_Graph;

class GLYNT_ControllerInput
{
public:
    // Binding entries the controller reads.
    enum eBinding : u32
    {
        BIND_MOUSE_LOOK = 0,
        BIND_LOOK_UP_AXIS = 1,
        BIND_TURN_AXIS = 2,
        BIND_WALK_AXIS = 3,
        BIND_STRAFE_AXIS = 4,
        BIND_FORWARD = 5,
        BIND_BACK = 6,
        BIND_STRAFE_LEFT = 7,
        BIND_STRAFE_RIGHT = 8,
        BIND_LOOK_UP = 9,
        BIND_LOOK_DOWN = 10,
        BIND_TURN_LEFT = 11,
        BIND_TURN_RIGHT = 12,
        BIND_WEAPON_A = 13,
        BIND_WEAPON_B = 14,
        BIND_WEAPON_C = 15,
        BIND_WEAPON_D = 16,
        BIND_NIGHT_VISION = 17,
        BIND_MODE_1 = 18,
        BIND_MODE_2 = 19,
        BIND_MODE_3 = 20,
        BIND_MODE_STEP = 21,
        BIND_HOVER_CAMERA = 22,
        BIND_REMOTE_VIEW = 23,
        BIND_MODIFIER = 24,
        BIND_FIRE = 25,
        BIND_WEAPON_E = 26,
        BIND_LEAN = 27,
        BIND_SQUAD_MENU = 28,
        BIND_RELOAD = 29,
        BIND_CROUCH = 30,
        BIND_JUMP = 31,
        BIND_USE = 32,
        BIND_MODE_1_B = 33,
        BIND_MODE_2_B = 34,
        BIND_MODE_3_B = 35,
        BIND_MODE_STEP_B = 36,
        BIND_AIM = 38,
        BIND_PAUSE = 39,
        BIND_SCOREBOARD = 41,
        BIND_DEBUG_TELEPORT = 46,
    };

    enum ePosture : s32
    {
        POSTURE_STANDING = 0,
        POSTURE_CROUCHED = 1,
        POSTURE_PRONE = 2,
    };

    // What the controller knows of its player this frame.
    struct Situation
    {
        bool bMovementAllowed = true; // the player state lets the player move
        bool bFlyCamera = false;      // a developer camera takes the movement and look keys
        bool bFollowCamera = false;   // the debug follow camera; look is still read from behind
        bool bFollowFromBehind = false;
        bool bWeaponZoomed = false;
        s32 iWeaponType = 49; // none
        bool bCampaign = true;
        f32 fPushStrength = 0.0f;
        f32 fPushX = 0.0f;
        f32 fPushZ = 0.0f;
        f32 fYaw = 0.0f;
        bool bLookAcceleration = true;
        bool bInTurret = false;
        f32 fCameraZoom = 1.0f;
        bool bBinocularZoom = false;
        f32 fLookSpeedScale = 1.0f; // from the aim manager
        bool bUnderSea = false;
        bool bSwimming = false;
        bool bSeated = false;
        bool bConsoleOpen = false;
    };

    GLYNT_ControllerInput();
    ~GLYNT_ControllerInput();
    GLYNT_ControllerInput(const GLYNT_ControllerInput&) = delete;
    GLYNT_ControllerInput& operator=(const GLYNT_ControllerInput&) = delete;

    // The permission bit of a local player; an index outside 0..3 is reported and gets player 0's.
    static u32 GetInputMask(s32 iPlayerIndex);

    // Takes the player's settings (look inversion, sensitivity, bindings) at a level start.
    void BindControlSettings(const GLYNT_PlayerSettings& rxSettings, s32 iPlayerIndex);
    const GLYNT_ControlBindings& GetBindings() const { return m_xBindings; }
    bool IsMouseLook() const { return m_xBindings.m_aiBindings[BIND_MOUSE_LOOK] == 1; }
    // Clears the look acceleration, the posture timers and the lean.
    void Reset();

    // Walk and strafe, -1..1.
    void GetMoveAxes(f32& rfWalk, f32& rfStrafe, const Situation& rxSituation) const;
    // Turn and look-up; runs the look acceleration by the real frame time.
    void GetLookAxes(f32& rfTurn, f32& rfLookUp, f32 fRealDeltaTime, const Situation& rxSituation);
    // Look input to pitch and yaw changes for this frame.
    void ConvertLookToAngles(f32& rfPitch, f32& rfYaw, f32 fLookUp, f32 fTurn, bool bMouse, f32 fRealDeltaTime,
                             const Situation& rxSituation) const;

    bool IsProneKeyHeld(const Situation& rxSituation) const;
    // A tap of the crouch key toggles crouching on release, a hold of 0.5 s toggles prone. Returns the posture to
    // take (the caller asks the server player whether it may), or the current one.
    s32 UpdatePosture(s32 iPosture, f32 fRealDeltaTime, const Situation& rxSituation);
    // The lean key eases the view sideways (and forwards while crouched).
    void UpdateLean(s32 iPosture, f32 fGameDeltaTime, f32 fRealDeltaTime, const Situation& rxSituation);

    // A bound control through the player's mask: held now, newly pressed, just released.
    bool IsHeld(u32 uEntry) const { return Held(uEntry); }
    bool WasPressed(u32 uEntry) const;
    bool WasReleased(u32 uEntry) const { return Released(uEntry); }
    // A fixed key slot (not a binding) through the player's mask.
    bool IsSlotHeld(u32 uSlot) const;
    bool WasSlotPressed(u32 uSlot) const;
    u32 GetMask() const { return m_uMask; }
    // The strafe and walk axes with the keys as fallback, as movement reads them.
    f32 ReadAxisOrKeys(u32 uAxis, u32 uPositive, u32 uNegative) const;

    f32 GetLookFactor(u32 uAxis) const { return m_afLookFactor[uAxis]; }
    f32 GetLeanTime() const { return m_fLeanTime; }
    f32 GetLeanSideways() const { return m_fLeanSideways; }
    f32 GetLeanForward() const { return m_fLeanForward; }

private:
    f32 Axis(u32 uEntry) const;
    f32 KeyState(u32 uEntry) const;
    bool Held(u32 uEntry) const;
    bool Released(u32 uEntry) const;

    GLYNT_ControlBindings m_xBindings;
    u32 m_uMask;
    bool m_bLookInverted;
    f32 m_fLookSensitivity;
    Tevra_Graph* m_pxTurnCurve;
    Tevra_Graph* m_pxLookUpCurve;
    f32 m_afLookAccumulator[2]; // turn, look-up
    f32 m_afLookFactor[2];
    f32 m_fProneHoldTime;
    bool m_bProneLatch;
    bool m_bLeanHeld;
    f32 m_fLeanTime;
    f32 m_fLeanSideways;
    f32 m_fLeanForward;
};
