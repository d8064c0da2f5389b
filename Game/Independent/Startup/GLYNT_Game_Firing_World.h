#pragma once
// GLYNT_Game_Firing_World: the firing effects' view of the running game. Firers and hit humans are this machine's
// client actors (found by GUID); a local player is one whose GLYNT_LocalPlayer_Weapon is registered, and its HUD,
// first-person weapon view and fire effect, controller and camera shakes are reached through it; tracers are the
// game's two beam templates.

#include "Game/Independent/FiringEffects/GLYNT_Firing_World.h"

class GLYNT_ClientEntity_Actor;

class GLYNT_Game_Firing_World : public GLYNT_Firing_World
{
public:
    // The client actor of a GUID, or none.
    static GLYNT_ClientEntity_Actor* FindActor(Tevra_Guid uActor);

    bool IsKnownActor(Tevra_Guid uActor) const override;
    void NotifyAttack(Tevra_Guid uActor, u32 uWeaponType, bool bPrimaryFire, f32 fTime) override;
    s32 GetLocalPlayerOf(Tevra_Guid uActor) const override;
    bool GetMuzzlePosition(Tevra_Guid uActor, bool bPrimaryFire, Tevra_Vector_3& rxPosition) const override;
    Tevra_Vector_3 GetActorPosition(Tevra_Guid uActor) const override;
    u32 GetFramesAlive(Tevra_Guid uActor) const override;
    s32 GetTeam(Tevra_Guid uActor) const override;
    void FireWeaponEffect(Tevra_Guid uActor, bool bPrimaryFire, u32 uWeaponType) override;
    void EjectShellCase(Tevra_Guid uActor, u32 uWeaponType) override;
    void PlayFireSound(Tevra_Guid uActor, s32 iBase, u32 uCount, bool b2D, const Tevra_Vector_3& xPosition) override;

    u32 GetNumLocalPlayers() const override;
    Tevra_Guid GetLocalPlayerHuman(u32 uPlayer) const override;
    bool HasHUDWeapon(u32 uPlayer) const override;
    void FireFirstPersonEffect(u32 uPlayer, u32 uWeaponType) override;
    void EjectFirstPersonShellCase(u32 uPlayer, u32 uWeaponType) override;
    void SetReticuleFired(u32 uPlayer) override;
    void AddMapBlip(u32 uPlayer, const Tevra_Vector_3& xVector) override;
    void AddHitIndicator(u32 uPlayer, const Tevra_Vector_3& xDirection) override;
    void ShakeCamera(u32 uPlayer, f32 fStrength) override;
    void PlayLocalSound(u32 uPlayer, s32 iSoundID) override;

    bool FindHuman(Tevra_Guid uHuman, Human& rxHuman) const override;
    void PlayPainSound(Tevra_Guid uHuman) override;
    bool IsSinglePlayerGame() const override;
    bool IsFriendlyFireAllowed() const override;

    // Tracers made since the program started that every view draws (a local firer's own are hidden from him).
    static u32 GetTracersMade();
    void CreateTracer(u32 uTemplate, const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd, f32 fFadeRate,
                      Tevra_Guid uHiddenFrom) override;
};
