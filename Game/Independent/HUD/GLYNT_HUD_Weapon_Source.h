#pragma once
// What the first-person weapon reads of its player and asks of the game around it, once a frame: the player's
// human (movement, stance, vehicle, footsteps), the controller (camera, sway inputs, shakes, out-of-play state,
// the blink of its player state), the inventory (aim blend, switch, the attack an animation times) and the world
// (the ground probe, water, shell cases). The controller entity answers for its own player; every answer here is
// the neutral one, so a caller overrides only what it has.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_Camera_Shake_System;

class GLYNT_HUD_Weapon_Source
{
public:
    virtual ~GLYNT_HUD_Weapon_Source() = default;

    // ---- The player ----
    virtual s32 GetPlayerIndex() const { return 0; }
    virtual Tevra_Guid GetPlayerGuid() const { return 1000; }
    virtual Tevra_Vector_3 GetHumanPosition() const { return {}; }
    virtual Tevra_Vector_3 GetHumanVelocity() const { return {}; }
    // 0 standing, 1 crouching, 2 prone.
    virtual s32 GetStance() const { return 0; }
    // The vehicle the human sits in; 999 on foot.
    virtual Tevra_Guid GetVehicleGuid() const { return TEVRA_GUID_UNREGISTERED; }
    // The seat index of the player's client entity (-1 none) and whether the rules let a seated player see the
    // weapon.
    virtual s32 GetSeatIndex() const { return -1; }
    virtual bool IsWeaponShownInVehicle() const { return false; }
    virtual void DoFootstep(s32 iSide) { (void)iSide; }

    // ---- The controller ----
    // Whether the player is out of play (among others whenever its state is neither SpawnProtect nor Playing).
    virtual bool IsOutOfPlay() const { return false; }
    // The controller's swimming flag.
    virtual bool IsSwimming() const { return false; }
    // The input-hold check: while it holds, the first pair of sway inputs reads as 0.
    virtual bool IsInputHeld() const { return false; }
    // The two pairs of sway inputs (movement and look).
    virtual void GetSwayInputs(f32& rfP1, f32& rfP2, f32& rfQ1, f32& rfQ2) const { rfP1 = rfP2 = rfQ1 = rfQ2 = 0.0f; }
    // The bob height of the controller's camera.
    virtual f32 GetCameraBob() const { return 0.0f; }
    // The controller camera shake's current position offset.
    virtual Tevra_Vector_3 GetShakeOffset() const { return {}; }
    virtual GLYNT_Camera_Shake_System* GetShakeSystem() const { return nullptr; }
    virtual bool IsFirstPersonCamera() const { return true; }
    // The blink flag of the current player state's properties (spawn protection, call medic in multiplayer).
    virtual bool IsBlinking() const { return false; }

    // ---- The inventory ----
    // The current weapon's aim blend, 0 (hip) .. 1 (aimed).
    virtual f32 GetAimBlend() const { return 0.0f; }
    // A weapon switch in progress: its blend and direction.
    virtual bool GetWeaponSwitch(f32& rfBlend, bool& rbReverse) const
    {
        rfBlend = 0.0f;
        rbReverse = false;
        return false;
    }
    // The current weapon performs the attack its animation times.
    virtual void DoAttackOnAnimFlag() {}

    // ---- The world ----
    // The level's water: whether it has any and the height of its surface (y grows downward).
    virtual bool GetWaterHeight(f32& rfHeight) const
    {
        rfHeight = 0.0f;
        return false;
    }
    // The ground probe: a line test from the point straight down for the length, ignoring the player; the fraction
    // of the length at which it hit (1 when it hit nothing).
    virtual f32 TestGround(const Tevra_Vector_3& xStart, f32 fLength) const
    {
        (void)xStart;
        (void)fLength;
        return 0.5f;
    }
    // An ejected shell case of the kind, for the player.
    virtual void CreateShellCase(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                 const Tevra_Vector_3& xVelocity, Tevra_Guid uPlayer, u32 uKind)
    {
        (void)xPosition;
        (void)xOrientation;
        (void)xVelocity;
        (void)uPlayer;
        (void)uKind;
    }
    virtual void PlaySound(u32 uSoundID, f32 fVolume)
    {
        (void)uSoundID;
        (void)fVolume;
    }
};
