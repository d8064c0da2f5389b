#pragma once
// GLYNT_PlayerStateOwner: what the client's player state and its pause player states ask of the local player's
// controller. The controller implements it; a test can stand in for it.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_PlayerStateOwner
{
public:
    virtual ~GLYNT_PlayerStateOwner() = default;

    virtual Tevra_Guid GetPlayerGuid() const = 0;
    // The local player index 0..3.
    virtual s32 GetLocalPlayerIndex() const = 0;

    // ---- What entering a state changes ----
    virtual bool IsNightVisionOn() const = 0;
    virtual void ToggleNightVision() = 0;
    virtual void ClearFlash() = 0;
    // A sound of the player's interface at full volume.
    virtual void PlaySound(s32 iSoundID) = 0;
    // The game camera follows the player's own GUID again.
    virtual void FollowOwnPlayer() = 0;

    // ---- What the menu is told each frame ----
    virtual bool HasSelectedEntity() const = 0;
    virtual bool IsScoreboardHeld() const = 0;
    virtual bool IsChatOpen() const = 0;
    // The current weapon's value through the controlled inventory (0 without one).
    virtual s32 GetCurrentWeaponValue() const = 0;
    // A key newly pressed or an analogue axis moved this frame.
    virtual bool HadInputThisFrame() const = 0;

    // ---- The own player ----
    virtual bool HasClientPlayer() const = 0;
    // The client player's carry state (-1: carries nothing; 2..5 a flag).
    virtual s32 GetCarryState() const = 0;
    virtual s32 GetTeam() const = 0;
    // Whether a medic heals the player now.
    virtual bool HasMedic() const = 0;
    // The squad-menu key newly pressed without its modifier (the drop-flag request in team games).
    virtual bool WasDropFlagKeyPressed() const = 0;
    // The host's inventory snapshot read into the controlled inventory (reselecting the weapon); false when the
    // bytes are not a snapshot.
    virtual bool ReadInventorySnapshot(const u8* pucData, u32 uSize) = 0;
};
