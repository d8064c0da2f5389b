#pragma once
// What an inventory and its weapons need of the one who holds them: the HUD weapon (animations, the scope overlay,
// ejected cases, one-shot sounds), the controller's notice of a new weapon, the holder's stance and movement for
// the spread, a few facts of the world, and the way to the server. The controller entity (a local player) and the
// AI actors implement it; every operation has a neutral default, so an owner says only what it has.

#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_Inventory_Owner
{
public:
    virtual ~GLYNT_Inventory_Owner() = default;

    // The HUD weapon (a local player's; AI owners have none). Animation 17 is none.
    virtual void PlayHUDWeaponAnimation(s32 iAnimation, bool bLoop) {}
    virtual void SetHUDWeaponOverlay(bool bOn) {}
    virtual void EjectShellCase(u32 uModelHash) {}
    virtual void PlayOneShotSound(u32 uSoundId, f32 fVolume) {}
    // The controller entity learns the weapon the inventory swapped to.
    virtual void OnWeaponChanged(GLYNT_Weapon_Type eWeapon) {}

    // The holder's stance index and movement values for the spread (Part of the holder: a server human reports
    // them itself, a player's controller reports them).
    virtual void GetStanceAndMovement(s32& riStance, f32& rfA, f32& rfB, f32& rfC) const
    {
        riStance = 0;
        rfA = 1.0f;
        rfB = 1.0f;
        rfC = 0.0f;
    }
    // A server NPC (its spread and recoil follow the AI modifier when it is on team 1); its team.
    virtual bool IsServerNPC() const { return false; }
    virtual s32 GetTeam() const { return 0; }
    // A gun of the owner jammed: a server NPC holding the AK47 starts clearing it and answers true (the shot is
    // lost); every other owner answers false and the gun fires.
    virtual bool StartWeaponJam() { return false; }
    // Whether a satchel charge the owner placed still exists (the detonator's slot is usable only then).
    virtual bool HasPlacedSatchel() const { return false; }

    // Entities a shot meets or aims at: position, the diagonal and X/Z/height extents of the bounding box;
    // false when the entity does not exist here.
    virtual bool GetTargetInfo(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition, f32& rfDiagonal, f32& rfExtentX,
                               f32& rfExtentZ, f32& rfHeight) const
    {
        return false;
    }
    // The aim assist's point on an aimed-at entity (a human's bone 4, else 1.2 m above its origin); false when
    // there is none, or the rules or the profile switched aim assist off.
    virtual bool GetAimAssistPoint(Tevra_Guid uEntity, Tevra_Vector_3& rxPoint) const { return false; }
    // A hit on a dead human's body: its corpse is pushed locally (the record then names no entity).
    virtual bool PushCorpse(Tevra_Guid uEntity, s32 iBone, const Tevra_Vector_3& xDirection) { return false; }
    // Whether two teams are friendly, and an entity's team (-1 unknown).
    virtual s32 GetEntityTeam(Tevra_Guid uEntity) const { return -1; }

    // What the holder's crosshair is on: the entity under it (999 none), a second entity used when the first is
    // 999, and the distance to it. Default: nothing.
    virtual void GetAimRecord(Tevra_Guid& ruEntity, Tevra_Guid& ruSecond, f32& rfDistance) const
    {
        ruEntity = TEVRA_GUID_UNREGISTERED;
        ruSecond = TEVRA_GUID_UNREGISTERED;
        rfDistance = 1e30f;
    }
    // A client human as a medic sees it: its player state, team and health; false when the GUID names no client
    // human here. Default: none.
    virtual bool GetHumanState(Tevra_Guid uEntity, s32& riPlayerState, s32& riTeam, f32& rfHealth,
                               f32& rfMaxHealth) const
    {
        return false;
    }

    // A message to the server with To = From = the owner; the default goes through the network front.
    virtual void SendToServer(Tevra_Guid uOwner, u16 uMessageId, const u8* pData, u32 uSize, bool bGuaranteed);
    // A message to a player's machine (To = the player's machine, From = that player), guaranteed; the default
    // goes through the network front.
    virtual void SendToPlayer(Tevra_Guid uPlayer, u16 uMessageId, const u8* pData, u32 uSize);
};
