#pragma once
// What the player's camera asks of the one who owns it (the local player's controller): the player's posture,
// view angles and seat, the lean, the player state, the weapon's zoom, the shake system and the raw inputs the
// developer cameras steer by. The controller answers from what it holds; a question about a system that is not
// there answers as "none".

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_Camera_Shake_System;

class GLYNT_GameCameraOwner
{
public:
    // The owner's posture.
    enum ePosture : s32
    {
        POSTURE_STANDING = 0,
        POSTURE_CROUCHED = 1,
        POSTURE_PRONE = 2,
    };

    // Gun turret kinds as a turret reports them: the eye sits 1.6 m above the seat, 0.9 m in the low turret; the
    // heavy turret's view follows its aim and sways on its spring.
    enum eTurretKind : s32
    {
        TURRET_KIND_STANDARD = 0,
        TURRET_KIND_LOW = 1,
        TURRET_KIND_HEAVY = 2,
    };

    // Seats, as the controller counts them.
    enum eVehicleState : s32
    {
        VEHICLE_NONE = 0,
        VEHICLE_HELICOPTER = 1,
        VEHICLE_GUN_TURRET = 2,
        VEHICLE_OTHER = 3,
    };

    // The client player states the death and spectator views depend on.
    enum ePlayerState : s32
    {
        STATE_STARTING = 0,
        STATE_SPECTATING = 1,
        STATE_RESPAWNING = 2,
        STATE_SPAWN_PROTECT = 3,
        STATE_PLAYING = 4,
        STATE_DYING = 5,
        STATE_CALL_MEDIC = 6,
        STATE_DEAD = 7,
        STATE_ENDING = 8,
    };
    static constexpr s32 VIEW_KIND_FLY = 6;

    virtual ~GLYNT_GameCameraOwner() = default;

    virtual Tevra_Guid GetCameraOwnerGuid() const = 0;
    virtual s32 GetCameraOwnerPlayerIndex() const = 0;
    virtual s32 GetCameraOwnerPosture() const = 0;
    virtual f32 GetViewPitch() const = 0;
    virtual f32 GetViewYaw() const = 0;
    // The camera turns the view itself (a seat transition ends facing out of the side).
    virtual void SetViewAngles(f32 fPitch, f32 fYaw) = 0;
    virtual s32 GetVehicleState() const = 0;
    virtual bool IsSlowEyeChange() const = 0;
    virtual f32 GetLeanSideways() const = 0;
    virtual f32 GetLeanDown() const = 0;
    // How far the vehicle the player stands on has turned since he stepped on; false when he stands on none.
    virtual bool GetPlatformYawChange(f32& rfYaw) const = 0;
    // The client player state and whether the server refused the respawn; false without a player state.
    virtual bool GetClientPlayerState(s32& riState, bool& rbRespawnRefused) const = 0;
    // The view kind of the player state's properties (6: the fly camera); 0 without a player state.
    virtual s32 GetPlayerStateViewKind() const = 0;
    virtual bool IsCameraOwnerAlive() const = 0;
    virtual GLYNT_Camera_Shake_System* GetCameraShakeSystem() = 0;
    // How far the player's aim line reaches (the shake's view distance follows it).
    virtual f32 GetAimDistance() const = 0;
    // The current weapon's zoom; false without an inventory.
    virtual bool GetCurrentWeaponZoom(f32& rfZoom) const = 0;
    // The seat the player sits in: position, orientation and whether it is a low seat; false without one.
    virtual bool GetSeatView(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation, bool& rbLowSeat) const = 0;
    // The vehicle the player sits in: its position and right axis; false without one.
    virtual bool GetSeatVehicle(Tevra_Vector_3& rxPosition, Tevra_Vector_3& rxRight) const = 0;
    // The gun turret the player mans: its kind (0 and 1 light, 2 heavy), seat and aim vector; false without one.
    virtual bool GetTurretView(s32& riKind, Tevra_Vector_3& rxSeat, Tevra_Matrix& rxSeatOrientation,
                               Tevra_Vector_3& rxAim) const = 0;
    // The spectator's look input, as angle steps, read even while the player's input is off.
    virtual void GetLookInput(f32& rfPitch, f32& rfYaw) = 0;
    // The developer cameras' inputs: look (pitch, yaw), move (forward, sideways) and vertical (-1 down, 1 up).
    virtual void GetFlyInputs(f32& rfLookX, f32& rfLookY, f32& rfForward, f32& rfSideways, f32& rfVertical) = 0;
    // The dynamics block of the server body the camera must not collide with, -1 none.
    virtual s32 GetCameraBlockToIgnore() const = 0;
};
