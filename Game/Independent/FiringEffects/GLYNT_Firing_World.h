#pragma once
// What the firing effects ask of the rest of the game: the client actors that fire and are hit, this machine's
// local players with their cameras and HUDs, the weapons' effect records, and the effects made by other systems
// (muzzle flashes and shell cases, tracers, camera shakes, pain sounds). The game installs the one that answers
// from its client entities; tests install their own. The default answers that no actor is known, so a shot
// without a known firer stays invisible, as it does for a firer this machine has never seen.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_Firing_World
{
public:
    // A weapon type's effect records: ballistics (impact shake, tracers, near-miss effects), fire sounds and
    // visual effects.
    struct WeaponEffects
    {
        bool bHasBallistics = false;
        f32 fImpactShakeFactor = 0.0f;
        bool bTracers = false;
        bool bNearMissEffects = false;
        s32 iFireSoundBase = 0;
        u32 uFireSoundCount = 0;      // 0: silent
        u32 uShellCaseKind = 0;       // 0: none
        u32 uVibrationKind = 9;       // 9: none
    };
    // A client human that a shot may hit.
    struct Human
    {
        Tevra_Vector_3 xPosition;
        s32 iTeam = 0;
        bool bHasPlayerState = false;
        u32 uPlayerState = 0;         // 4: playing
        s32 iLocalPlayer = -1;        // the local player it is, -1 for none
    };

    virtual ~GLYNT_Firing_World() = default;

    // The weapon's effect records; false for a type with none (no effects at all).
    virtual bool GetWeaponEffects(u32 uWeaponType, WeaponEffects& rxEffects) const;

    // ---- The firer ---------------------------------------------------------------------------------------------
    virtual bool IsKnownActor(Tevra_Guid uActor) const { return false; }
    virtual void NotifyAttack(Tevra_Guid uActor, u32 uWeaponType, bool bPrimaryFire, f32 fTime) {}
    // The local player (0..3) the actor is, -1 for none.
    virtual s32 GetLocalPlayerOf(Tevra_Guid uActor) const { return -1; }
    virtual bool GetMuzzlePosition(Tevra_Guid uActor, bool bPrimaryFire, Tevra_Vector_3& rxPosition) const
    {
        return false;
    }
    virtual Tevra_Vector_3 GetActorPosition(Tevra_Guid uActor) const { return {}; }
    virtual u32 GetFramesAlive(Tevra_Guid uActor) const { return 0; }
    virtual s32 GetTeam(Tevra_Guid uActor) const { return 0; }
    // The actor's weapon fire effect of the fire slot (the third-person muzzle flash).
    virtual void FireWeaponEffect(Tevra_Guid uActor, bool bPrimaryFire, u32 uWeaponType) {}
    virtual void EjectShellCase(Tevra_Guid uActor, u32 uWeaponType) {}
    // The fire sound block (a random one of uCount sounds from iBase) through the actor's sound controller: 2D
    // for a local firer, else at the position.
    virtual void PlayFireSound(Tevra_Guid uActor, s32 iBase, u32 uCount, bool b2D, const Tevra_Vector_3& xPosition) {}

    // ---- Local players ------------------------------------------------------------------------------------------
    virtual u32 GetNumLocalPlayers() const { return 0; }
    // The human of a local player (999 when it has none); its camera is camera iPlayer.
    virtual Tevra_Guid GetLocalPlayerHuman(u32 uPlayer) const { return TEVRA_GUID_UNREGISTERED; }
    virtual bool HasHUDWeapon(u32 uPlayer) const { return false; }
    // The first-person weapon's fire effect, its shell case, and the reticule's fired flag.
    virtual void FireFirstPersonEffect(u32 uPlayer, u32 uWeaponType) {}
    virtual void EjectFirstPersonShellCase(u32 uPlayer, u32 uWeaponType) {}
    virtual void SetReticuleFired(u32 uPlayer) {}
    virtual void AddMapBlip(u32 uPlayer, const Tevra_Vector_3& xVector) {}
    virtual void AddHitIndicator(u32 uPlayer, const Tevra_Vector_3& xDirection) {}
    virtual void ShakeCamera(u32 uPlayer, f32 fStrength) {}
    // The player's camera-shake setting (0 off).
    virtual f32 GetCameraShakeSetting(u32 uPlayer) const { return 1.0f; }
    virtual void PlayLocalSound(u32 uPlayer, s32 iSoundID) {}

    // ---- Hit humans and the rules -------------------------------------------------------------------------------
    virtual bool FindHuman(Tevra_Guid uHuman, Human& rxHuman) const { return false; }
    virtual void PlayPainSound(Tevra_Guid uHuman) {}
    virtual bool IsSinglePlayerGame() const { return false; }
    virtual bool IsFriendlyFireAllowed() const { return false; }

    // ---- Sounds (the sound system by default) ---------------------------------------------------------------------
    virtual void PlaySound3D(s32 iSoundID, const Tevra_Vector_3& xPosition, f32 fOuterRadius, f32 fInnerRadius,
                             f32 fVolume, f32 fPitch);
    virtual void PlaySound2D(s32 iSoundID, f32 fVolume);

    // ---- Other systems' effects ---------------------------------------------------------------------------------
    // A tracer beam of one of the game's two templates from the start to the end, fading in fLife seconds,
    // hidden from the view of uHiddenFrom (999: seen by all).
    virtual void CreateTracer(u32 uTemplate, const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd, f32 fFadeRate,
                              Tevra_Guid uHiddenFrom) {}

    // The installed one (a default that knows no actor, until the game installs its own).
    static GLYNT_Firing_World& Get();
    static void Set(GLYNT_Firing_World* pxWorld);
};
