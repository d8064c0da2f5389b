#pragma once
// The weapon properties table: one record per weapon type 0..51, compiled into the program and read-only at run
// time. Each record says how the weapon fires, what ammunition it takes and how much of it an inventory carries,
// how long it takes to draw, holster and reload, how accurate it is, how it zooms, which player classes may carry
// it and which inventory slot it occupies. Weapons, inventories, the attack message, the AI, the HUD and the game
// rules all look weapons up here.
//
// Sub-records that a type lacks are null: the bullet record (types without one need no ammunition), the fire record
// (binoculars and the pseudo weapons) and the zoom record (all but the scoped and sighted guns and binoculars).

#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"

// The aiming cone and its growth.
struct GLYNT_Weapon_AccuracyProperties
{
    f32 m_fSpreadA;           // base spread while the mode-selection flag is clear
    f32 m_fSpreadB;           // base spread while it is set
    f32 m_fUnzoomedPenalty;   // added to the stance factor while not zoomed
    f32 m_fMovementPenalty;   // scale of the movement penalty
    f32 m_fRecoilPerRound;    // added to the holder's spread per round, times 0.1 and the accuracy modifier
    f32 m_fSpreadLimit;       // for the HUD
    bool m_bShowCrosshair;    // for the HUD
};

struct GLYNT_Weapon_BulletProperties
{
    s32 m_eAmmoType;                // GLYNT_AMMO_NONE .. 3
    f32 m_fRange;                   // metres: the length of every shot's line test
    f32 m_fFullAccuracyDistance;    // metres up to which an aimed-at target is hit without fall-off
    f32 m_fDamage;                  // per hit, before the server's modifiers and the hit's damage factor
    bool m_bTracer;
    bool m_bSecondFlag;
    bool m_bArmourPiercing;         // the server applies its damage as type 2 instead of 1
};

// How strongly the aim assist pulls for a weapon; the strong class also works whatever the rules say.
enum : s32
{
    GLYNT_AIM_ASSIST_NONE = 0,
    GLYNT_AIM_ASSIST_NORMAL = 1,
    GLYNT_AIM_ASSIST_STRONG = 2,
};

struct GLYNT_Weapon_FireProperties
{
    f32 m_fFireInterval;            // seconds from one shot to the next; the cooldown after using an item
    u32 m_uEmptySound;              // played when a player fires it empty; 0 none
    u32 m_uFiringEffect;            // handed to the firing effects, with the count
    u32 m_uFiringEffectCount;
    bool m_bHasSecondaryFire;       // the under-barrel grenade launcher
    bool m_bControllerFlag;         // read by the controller entity for the current weapon
    u32 m_uAvailableFireModes;      // bit n: fire mode n
    u32 m_uMagazineSize;
    u32 m_uAmmoGiven;               // what a new owner gets with it (the most carried)
    f32 m_fReloadTime;
    f32 m_fReloadTail;              // after the rounds are in, until the weapon is ready
    s32 m_iAimAssistClass;          // GLYNT_AIM_ASSIST_*
    bool m_bAimAssistAllowed;
    bool m_bDoAttackOnAnimFlag;     // the attack happens at the animation's attack flag
    bool m_bRandomPrimaryOrSecondaryAttack;
    f32 m_fUseTime;                 // how long a progress-bar item must be held
    bool m_bUsableUnderWater;
};

// Resources of the HUD weapon and the pick-ups; stored, not interpreted here.
struct GLYNT_Weapon_ModelProperties
{
    u32 m_uShellCaseModel;          // hash of the ejected case's model; 0 ejects none
    u32 m_uSecondModel;
    s32 m_iRecoilStyle;             // 0, 1 sniper rifles, 2 pistols, 9 none
    const char* m_pcModelName;      // held model ("" for none)
    const char* m_pcPickupModelName;
    u32 m_uThirdModel;
    const char* m_pcRestModelName;
    s32 m_iAnimationGroup;
};

struct GLYNT_Weapon_HandlingProperties
{
    bool m_bMounted;                // switched to at once, without holstering the old weapon
    f32 m_fDrawTime;                // seconds; for players times the handling modifier
    f32 m_fHolsterTime;
};

struct GLYNT_Weapon_ZoomProperties
{
    bool m_bKeepZoom;               // the zoom level survives use and redraws (binoculars)
    f32 m_fZoomInTime;
    f32 m_fZoomOutTime;
    bool m_bScopeOverlay;
    bool m_bSmoothZoom;             // the view factor follows the zoom progress
    f32 m_afEyeOffset[3];
    f32 m_afSightOffset[2];
    f32 m_afZoomFactors[3];         // for zoom levels 0..2
};

struct GLYNT_Weapon_Properties
{
    const GLYNT_Weapon_AccuracyProperties* m_pxAccuracyProperties; // always present
    const GLYNT_Weapon_BulletProperties* m_pxBulletProperties;     // or null
    const GLYNT_Weapon_FireProperties* m_pxFireProperties;         // or null
    u32 m_uMaxHeld;                                                // of this weapon in one inventory
    const GLYNT_Weapon_ModelProperties* m_pxModelProperties;       // always present
    const GLYNT_Weapon_HandlingProperties* m_pxHandlingProperties; // always present
    s32 m_eSlot;                                                   // inventory slot 0..9
    u32 m_uClassMask; // bit n: player class n (0..5) may carry it; bit 6 or 7 of the low byte: never offered
    const GLYNT_Weapon_ZoomProperties* m_pxZoomProperties;         // or null

    // The record of a weapon type 0..51; null for GLYNT_NUM_WEAPONS and for every other value, so a type read
    // from a message (6 bits, up to 63) never indexes past the table.
    static const GLYNT_Weapon_Properties* GetProperties(GLYNT_Weapon_Type eType);

    // True when the weapon may appear in a weapon list at all (bits 6 and 7 of the class mask's low byte clear).
    bool IsOffered() const { return (m_uClassMask & 0xC0u) == 0; }
    // The bullet record's ammunition type; GLYNT_AMMO_NONE without one.
    s32 GetAmmoType() const { return m_pxBulletProperties ? m_pxBulletProperties->m_eAmmoType : GLYNT_AMMO_NONE; }

    // The most an inventory holds: weapon (the type's maximum; 1 for type 52), ammunition (600, 100, 25, 5),
    // special item (1). An index outside its range or another kind is reported and gives 0.
    static u32 GetMaxHeld(s32 iKind, s32 iItem);
};
