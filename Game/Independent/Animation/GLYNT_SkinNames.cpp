/*
 * Turns an index into a skin name hash, with one function for each kind of object. Each checks the
 * index against the count of its own list and then reads the array that GLYNT_NameHashes keeps for
 * that list. The first valid request for a list hashes all its names; later ones only read.
 */
#include "Game/Independent/Animation/GLYNT_SkinNames.h"

#include "Game/Independent/Animation/GLYNT_AnimationNames.h"
#include "Game/Independent/Animation/GLYNT_NameHashes.h"
#include "Independent/Debugging/Tevra_Assert.h"

u32 GLYNT_SkinNames::GetHumanSkin(s32 iIndex)
{
    // The count tested and the list read below must belong together, since the returned pointer
    // carries no length.
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < static_cast<int>(NUM_GLYNT_HUMANSKIN), "Invalid skin requested"))
        return 0;
    return GLYNT_NameHashes<GLYNT_HUMAN_SKIN_NAMES>()[iIndex];
}

u32 GLYNT_SkinNames::GetWheeledVehicleSkin(s32 iIndex)
{
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < static_cast<int>(NUM_GLYNT_WHEELEDVEHICLE_TYPES), "Invalid skin requested"))
        return 0;
    return GLYNT_NameHashes<GLYNT_WHEELEDVEHICLE_SKIN_NAMES>()[iIndex];
}

u32 GLYNT_SkinNames::GetHelicopterSkin(s32 iIndex)
{
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < static_cast<int>(NUM_GLYNT_HELICOPTER_TYPES), "Invalid skin requested"))
        return 0;
    return GLYNT_NameHashes<GLYNT_HELICOPTER_SKIN_NAMES>()[iIndex];
}

u32 GLYNT_SkinNames::GetGunTurretSkin(s32 iIndex)
{
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < static_cast<int>(NUM_GLYNT_GUNTURRET_TYPES), "Invalid skin requested"))
        return 0;
    return GLYNT_NameHashes<GLYNT_GUNTURRET_SKIN_NAMES>()[iIndex];
}

u32 GLYNT_SkinNames::GetBoatSkin(s32 iIndex)
{
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < static_cast<int>(NUM_GLYNT_BOAT_TYPES), "Invalid skin requested"))
        return 0;
    return GLYNT_NameHashes<GLYNT_BOAT_SKIN_NAMES>()[iIndex];
}
