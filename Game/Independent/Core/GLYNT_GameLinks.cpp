/*
 * Joins game modules through function pointers, factories and a firing-world object, so that the
 * module using a service need not name the one giving it. Install sets the links and Remove sets
 * the same ones to null, so a link added to one needs its counterpart in the other. Hook
 * structures are fetched, changed in the fields owned here and written back, which keeps the hooks
 * that others have set.
 */
#include "Game/Independent/Core/GLYNT_GameLinks.h"

#include "Game/Independent/Controls/GLYNT_ControllerInventory.h"
#include "Game/Independent/Core/GLYNT_Game_Firing_World.h"
#include "Game/Independent/Entity/Controller/GLYNT_Controller_HUDSource.h"
#include "Game/Independent/Entity/Controller/GLYNT_LocalPlayer_Weapon.h"
#include "Game/Independent/Entity/Controller/GLYNT_PlayerInventory.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_AdvancedVolumeTrigger.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/NPC/GLYNT_Corpse_Management.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Independent/SpecialFX/Tevra_Decal_System.h"

namespace
{
// Install hands out the address of this object, so it has static storage and outlives the call.
GLYNT_Game_Firing_World s_xFiringWorld;

// The player is looked up by GUID at each call and no pointer is kept, so a player who is not
// found simply counts as not placed.
bool IsPlayerPlaced(Tevra_Guid uPlayer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    return pxPlayer && pxPlayer->IsPlaced();
}

// A player who is not found, or who has no inventory, counts as having no satchels.
u32 GetSatchelCount(Tevra_Guid uPlayer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    const GLYNT_ServerInventory_System* pxInventory = pxPlayer ? pxPlayer->GetInventory() : nullptr;
    return pxInventory ? pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_SATCHEL) : 0;
}
} // namespace

void GLYNT_GameLinks::Install()
{
    GLYNT_Firing_World::Set(&s_xFiringWorld);

    // Flat bullet holes and footprints are cut into the level by the decal system.
    GLYNT_Material_System::Hooks xMaterial = GLYNT_Material_System::GetHooks();
    // Only this field is replaced in the fetched copy; starting from an empty structure would wipe
    // the other material hooks.
    xMaterial.pfnCreateDecal = &Tevra_Decal_System::CreateDecal;
    GLYNT_Material_System::SetHooks(xMaterial);

    GLYNT_ActorHooks xActor = GLYNT_Actor_Hooks::Get();
    xActor.pfnAddCorpse = &GLYNT_Corpse_Management::AddCorpse;
    GLYNT_Actor_Hooks::SetHooks(xActor);

    GLYNT_ControllerInventory::SetFactory(&GLYNT_PlayerInventory::Create);
    GLYNT_Controller_HUDSource::SetWeaponSourceFactory(&GLYNT_LocalPlayer_Weapon::Create);

    GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks xTrigger = GLYNT_ServerEntity_AdvancedVolumeTrigger::GetHooks();
    xTrigger.pfnIsPlayerPlaced = &IsPlayerPlaced;
    xTrigger.pfnGetSatchelCount = &GetSatchelCount;
    GLYNT_ServerEntity_AdvancedVolumeTrigger::SetHooks(xTrigger);
}

void GLYNT_GameLinks::Remove()
{
    // From here the firing code no longer holds the address of s_xFiringWorld.
    GLYNT_Firing_World::Set(nullptr);
    GLYNT_Material_System::Hooks xMaterial = GLYNT_Material_System::GetHooks();
    xMaterial.pfnCreateDecal = nullptr;
    GLYNT_Material_System::SetHooks(xMaterial);
    GLYNT_ActorHooks xActor = GLYNT_Actor_Hooks::Get();
    xActor.pfnAddCorpse = nullptr;
    GLYNT_Actor_Hooks::SetHooks(xActor);
    GLYNT_ControllerInventory::SetFactory(nullptr);
    GLYNT_Controller_HUDSource::SetWeaponSourceFactory(nullptr);
    // Both trigger callbacks are cleared in one write, and the other trigger hooks stay as they
    // are.
    GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks xTrigger = GLYNT_ServerEntity_AdvancedVolumeTrigger::GetHooks();
    xTrigger.pfnIsPlayerPlaced = nullptr;
    xTrigger.pfnGetSatchelCount = nullptr;
    GLYNT_ServerEntity_AdvancedVolumeTrigger::SetHooks(xTrigger);
}
