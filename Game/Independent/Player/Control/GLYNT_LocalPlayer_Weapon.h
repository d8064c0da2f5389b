#pragma once
// GLYNT_LocalPlayer_Weapon: what a local player's weapon shows of itself, one per local player beside its
// controller. It answers the first-person weapon view (GLYNT_HUD_Weapon_Source) from the controller, the player's
// client human and the controlled inventory; it owns the player's first-person weapon fire effect and answers it
// (GLYNT_Weapon_Fire_Effect_Controller) with the HUD's weapon view and the actor the controller drives; and it is
// where the firing effects, the inventory and the render step find a local player's HUD, weapon view, fire effect
// and controller, by player index or GUID.
//
// The controller's HUD source makes it (the game installs Create as its weapon source factory) and owns it, so it
// outlives the HUD whose weapon view reads it; the HUD is the controller's (or one given with SetHUD). It
// registers under the controller's player index while it lives; the game's frame moves every registered one's fire
// effect after the controllers (UpdateAll) and draws their flashes with the late particles (RenderAll).

#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Source.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect_Controller.h"

class GLYNT_ClientEntity_Human;
class GLYNT_ControlledInventory_System;
class GLYNT_ControllerEntity;
class GLYNT_FirstPerson_Weapon_Fire_Effect;
class GLYNT_HUD;

class GLYNT_LocalPlayer_Weapon : public GLYNT_HUD_Weapon_Source, public GLYNT_Weapon_Fire_Effect_Controller
{
public:
    static constexpr u32 MAX_LOCAL_PLAYERS = 4;
    static constexpr f32 GROUND_PROBE_RISE = 0.375f;

    explicit GLYNT_LocalPlayer_Weapon(GLYNT_ControllerEntity& rxController);
    ~GLYNT_LocalPlayer_Weapon() override;
    GLYNT_LocalPlayer_Weapon(const GLYNT_LocalPlayer_Weapon&) = delete;
    GLYNT_LocalPlayer_Weapon& operator=(const GLYNT_LocalPlayer_Weapon&) = delete;

    // The controller's HUD source's factory.
    static GLYNT_HUD_Weapon_Source* Create(GLYNT_ControllerEntity& rxController);

    // The player's HUD: the one given (not owned), else the controller's; null while it has none.
    void SetHUD(GLYNT_HUD* pxHUD) { m_pxHUD = pxHUD; }
    GLYNT_HUD* GetHUD() const;
    GLYNT_ControllerEntity& GetController() const { return m_rxController; }
    GLYNT_FirstPerson_Weapon_Fire_Effect& GetFirstPersonEffect() const { return *m_pxFirstPersonEffect; }
    GLYNT_HUD_Weapon_Source* GetWeaponSource() { return this; }
    // The player's client human (its client player) when this machine has it.
    GLYNT_ClientEntity_Human* GetHuman() const;
    // The controlled inventory behind the controller's inventory, when the controller has one of the game's.
    GLYNT_ControlledInventory_System* GetControlledInventory() const;

    // Once a frame (after the HUD has placed the weapon): the first-person effect follows the muzzle.
    void Update();
    // The first-person flash, in the player's weapon pass.
    void Render();
    // The first-person effect starts again from nothing (a checkpoint load, a new level).
    void ResetFirstPersonEffect();

    // Every registered local player's Update and Render.
    static void UpdateAll();
    static void RenderAll();

    // ---- Finding local players ----
    static GLYNT_LocalPlayer_Weapon* Get(u32 uPlayerIndex);
    static GLYNT_LocalPlayer_Weapon* FindByGuid(Tevra_Guid uPlayer);

    // ---- GLYNT_Weapon_Fire_Effect_Controller ----
    s32 GetPlayerIndex() const override;
    bool IsFirstPersonView() const override;
    GLYNT_HUD_Weapon* GetHUDWeapon() const override;
    GLYNT_Weapon_Fire_Effect_Owner* GetDrivenActor() const override;

    // ---- GLYNT_HUD_Weapon_Source ----
    Tevra_Guid GetPlayerGuid() const override;
    Tevra_Vector_3 GetHumanPosition() const override;
    Tevra_Vector_3 GetHumanVelocity() const override;
    s32 GetStance() const override;
    Tevra_Guid GetVehicleGuid() const override;
    s32 GetSeatIndex() const override;
    void DoFootstep(s32 iSide) override;
    bool IsOutOfPlay() const override;
    bool IsInputHeld() const override;
    void GetSwayInputs(f32& rfP1, f32& rfP2, f32& rfQ1, f32& rfQ2) const override;
    Tevra_Vector_3 GetShakeOffset() const override;
    GLYNT_Camera_Shake_System* GetShakeSystem() const override;
    bool IsFirstPersonCamera() const override;
    bool IsBlinking() const override;
    f32 GetAimBlend() const override;
    bool GetWeaponSwitch(f32& rfBlend, bool& rbReverse) const override;
    void DoAttackOnAnimFlag() override;
    bool GetWaterHeight(f32& rfHeight) const override;
    f32 TestGround(const Tevra_Vector_3& xStart, f32 fLength) const override;
    void PlaySound(u32 uSoundID, f32 fVolume) override;
    void CreateShellCase(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                         const Tevra_Vector_3& xVelocity, Tevra_Guid uPlayer, u32 uKind) override;

private:
    GLYNT_ControllerEntity& m_rxController;
    GLYNT_HUD* m_pxHUD = nullptr;
    GLYNT_FirstPerson_Weapon_Fire_Effect* m_pxFirstPersonEffect = nullptr;
    u32 m_uSlot = MAX_LOCAL_PLAYERS; // the registry slot taken, MAX_LOCAL_PLAYERS for none
};
