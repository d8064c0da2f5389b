// What the game's start-up installs for the people, seen through the running game: the host's inventory world and
// the client humans read the level's sea, an armed NPC gets its server inventory, fights with its combat skill and
// leaves its weapon, a player's placed devices go when he dies or leaves, a dead player drops his pickups, a network
// client's humans play by multiplayer rules, the HUD shows the spare rounds the host holds, and a manned gun's AI
// inventory knows where its gunner's target stands.

#include "GameCoreTestSupport.h"

#include "Game/Independent/Damage/GLYNT_Bullet_Hit.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/GLYNT_Inventory_Owner.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_Readouts.h"
#include "Game/Independent/HUD/GLYNT_HUD_Source.h"
#include "Game/Independent/Inventory/GLYNT_Attack_Data.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ServerEntity_GunTurret.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/InputRefusalCapture.h"
#include "Support/LevelSea.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using GameHooks = GameCoreTest;

constexpr u32 SKIN_MILITIA = 1;

s32 ServerState(Tevra_Guid uPlayer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    return pxPlayer ? pxPlayer->GetPlayerStateValue() : -1;
}

// A militia NPC standing at the point, armed with the weapon (-1: unarmed) as a start point arms it, and shown to
// the clients. The test level has no start points and no AI: the NPC stands and is shot.
GLYNT_ServerEntity_NPC* MilitiaNPC(const Tevra_Vector_3& xAt, s32 iWeapon)
{
    GLYNT_ServerEntity_NPC* pxNPC = TEVRA_NEW GLYNT_ServerEntity_NPC(TEVRA_GUID_UNREGISTERED);
    EXPECT_TRUE(pxNPC->SetSkin(SKIN_MILITIA));
    pxNPC->CreateInventories(iWeapon >= 0, iWeapon);
    pxNPC->SetPosition(xAt);
    pxNPC->WriteCreateMessage(Tevra_Network::GetClientID());
    return pxNPC;
}

// A blow no body survives, from 5 m to the north.
template <class Victim> void Kill(Victim& rxVictim, const Tevra_Vector_3& xAt)
{
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = 1000.0f;
    xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_BULLET;
    xRecord.m_xOrigin = xAt + Tevra_Vector_3(0.0f, 0.0f, 5.0f);
    for (u32 u = 0; u < 4 && rxVictim.GetHealth() > 0.0f; ++u)
        rxVictim.ApplyDamage(xRecord);
    EXPECT_LE(rxVictim.GetHealth(), 0.0f);
}

u32 CountPickups(s32 iItemType, u32 uWeaponType = 0)
{
    u32 uCount = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIterator(&GLYNT_ServerEntity_Pickup::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Pickup* pxPickup = xIterator.GetCurrent();
        if (pxPickup->GetItemType() == iItemType && pxPickup->GetWeaponType() == uWeaponType)
            ++uCount;
    }
    return uCount;
}

// A device of the player's placed in front of him: its GUID.
Tevra_Guid PlaceDevice(u16 uClassification, s32 iWeapon, Tevra_Guid uOwner)
{
    const GLYNT_ServerEntity_Player* pxOwner = GLYNT_ServerEntity_Player::FindPlayer(uOwner);
    EXPECT_NE(pxOwner, nullptr);
    if (!pxOwner)
        return TEVRA_GUID_UNREGISTERED;
    const Tevra_Vector_3 xAt = pxOwner->GetNetworkPosition() + Tevra_Vector_3(1.0f, -0.5f, 1.0f);
    const Tevra_Guid uDevice =
        GLYNT_ServerEntity_Projectile::Create(uClassification, xAt, Tevra_Matrix(), 0.0f, uOwner,
                                              TEVRA_GUID_UNREGISTERED, iWeapon);
    EXPECT_NE(uDevice, TEVRA_GUID_UNREGISTERED);
    return uDevice;
}

bool IsLive(Tevra_Guid uDevice)
{
    const GLYNT_ServerEntity_Projectile* pxDevice = GLYNT_ServerEntity_Projectile::FindProjectile(uDevice);
    return pxDevice && !pxDevice->IsDestroyPending();
}
} // namespace

TEST_F(GameHooks, TheHostAndTheHumansReadTheLevelsSea)
{
    HostGame();
    const auto pfnHumanSea = GLYNT_ClientHuman_Hooks::Get().pfnGetSeaLevel;
    ASSERT_NE(pfnHumanSea, nullptr);
    f32 fInventorySea = 0.0f;
    f32 fHumanSea = 0.0f;
    SetSea(true, 5.0f);
    EXPECT_TRUE(GLYNT_ServerInventory_World::Get().GetSeaLevel(fInventorySea));
    EXPECT_TRUE(pfnHumanSea(fHumanSea));
    EXPECT_EQ(fInventorySea, 5.0f);
    EXPECT_EQ(fHumanSea, 5.0f);
    SetSea(false, 0.0f);
    EXPECT_FALSE(GLYNT_ServerInventory_World::Get().GetSeaLevel(fInventorySea));
    EXPECT_FALSE(pfnHumanSea(fHumanSea));
}

// An AK47 hit of a militia NPC is scaled by its combat skill: the ordinary skill takes the weapon's damage as it is
// (a skill the damage rules do not know stops the host with an assertion).
TEST_F(GameHooks, AnArmedNPCHoldsItsWeaponFightsWithItsSkillAndLeavesItsWeapon)
{
    HostGame();
    const Tevra_Vector_3 xAt(5.0f, 0.0f, 5.0f);
    GLYNT_ServerEntity_NPC* pxShooter = MilitiaNPC(xAt, GLYNT_WEAPON_AK47);
    GLYNT_ServerEntity_NPC* pxVictim = MilitiaNPC(Tevra_Vector_3(-5.0f, 0.0f, 5.0f), -1);
    Frame(); // the clients make their halves
    const GLYNT_ActorInventory* pxInventory = pxShooter->GetServerInventory();
    ASSERT_NE(pxInventory, nullptr);
    EXPECT_EQ(pxInventory->GetPrimaryWeapon(), GLYNT_WEAPON_AK47);
    EXPECT_EQ(pxInventory->GetHeldWeaponType(), GLYNT_WEAPON_AK47);
    u32 uRounds = 0;
    EXPECT_TRUE(pxInventory->GetSlotRounds(0, uRounds));
    EXPECT_GT(uRounds, 0u);
    EXPECT_EQ(pxVictim->GetServerInventory(), nullptr) << "an unarmed NPC has none";
    // A magazine is loaded and the rest of its rounds are spare; the AI inventory, which fires the weapon, holds
    // the same from the start.
    const GLYNT_Weapon_FireProperties& rxFire = *GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_AK47)->m_pxFireProperties;
    EXPECT_EQ(uRounds, rxFire.m_uMagazineSize);
    EXPECT_EQ(dynamic_cast<const GLYNT_ServerInventory_System&>(*pxInventory).GetAmmoForCurrentWeapon(),
              rxFire.m_uAmmoGiven - rxFire.m_uMagazineSize);
    ASSERT_NE(pxShooter->GetAIInventory(), nullptr);
    EXPECT_EQ(pxShooter->GetAIInventory()->GetHeldWeaponType(), GLYNT_WEAPON_AK47);

    // Its weapons' requests without data (a reload begun) reach the server inventory.
    GLYNT_Inventory_Owner xOwner;
    xOwner.SendToServer(pxShooter->GetGuid(), GLYNT_MSG_INVENTORY_RELOAD_START, nullptr, 0, false);
    Frame();
    EXPECT_TRUE(pxInventory->GetTimers().m_bReloading);

    const GLYNT_ServerInventory_World& rxWorld = GLYNT_ServerInventory_World::Get();
    EXPECT_EQ(rxWorld.GetNPCCombatSkill(pxShooter->GetGuid()), GLYNT_ServerInventory_World::COMBAT_SKILL_ORDINARY);
    EXPECT_EQ(rxWorld.GetNPCCombatSkill(Tevra_Network::GetClientID()),
              GLYNT_ServerInventory_World::COMBAT_SKILL_NOT_AN_NPC);

    GLYNT_Attack_Hit xHit;
    xHit.m_uHitEntity = pxVictim->GetGuid();
    xHit.m_xPosition = pxVictim->GetPosition();
    const f32 fBefore = pxVictim->GetHealth();
    GLYNT_Bullet_Hit::Apply(*pxShooter, pxShooter->GetGuid(), GLYNT_WEAPON_AK47, false, false, xHit);
    EXPECT_LT(pxVictim->GetHealth(), fBefore);

    // The humans ask whether a server half is deactivated (a script's deactivation).
    const auto pfnInactive = GLYNT_ClientHuman_Hooks::Get().pfnIsServerHumanInactive;
    ASSERT_NE(pfnInactive, nullptr);
    EXPECT_FALSE(pfnInactive(pxVictim->GetGuid()));
    Tevra_Message* pxDeactivate = Tevra_Network::CreateMessage(GLYNT_MSG_ACTOR_DEACTIVATE, 0, 0);
    ASSERT_NE(pxDeactivate, nullptr);
    pxDeactivate->SetTo(pxVictim->GetGuid());
    pxDeactivate->SetFrom(pxVictim->GetGuid());
    Tevra_Network::SendToServer(pxDeactivate, true, true);
    Frame();
    EXPECT_TRUE(pfnInactive(pxVictim->GetGuid()));

    // Killed, he leaves his rifle a metre below where he stood (y points down), for good.
    ASSERT_EQ(CountPickups(GLYNT_PICKUPITEM_WEAPON, GLYNT_WEAPON_AK47), 0u);
    Kill(*pxShooter, xAt);
    ASSERT_EQ(CountPickups(GLYNT_PICKUPITEM_WEAPON, GLYNT_WEAPON_AK47), 1u);
    for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIterator(&GLYNT_ServerEntity_Pickup::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Pickup* pxPickup = xIterator.GetCurrent();
        if (pxPickup->GetItemType() != GLYNT_PICKUPITEM_WEAPON)
            continue;
        EXPECT_EQ(pxPickup->GetPosition(), xAt + Tevra_Vector_3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(pxPickup->GetLifetime(), GLYNT_PICKUP_NEVER_EXPIRES);
    }
}

// A checkpoint brings an NPC back unarmed and then reads its record, which carries the inventory it saved.
TEST_F(GameHooks, ASavedArmedNPCComesBackWithItsInventory)
{
    HostGame();
    GLYNT_ServerEntity_NPC* pxNPC = MilitiaNPC(Tevra_Vector_3(5.0f, 0.0f, 5.0f), GLYNT_WEAPON_AK47);
    Frame();
    std::vector<u8> xSaved(pxNPC->GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
    pxNPC->WriteChunkBuffer(xOut);
    ASSERT_EQ(static_cast<u32>(xOut.Tell()), xSaved.size());

    Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
    Tevra_Entity_Server* pxEntity = GLYNT_ServerEntity_NPC::CreateFromChunk(TEVRA_GUID_UNREGISTERED, xIn);
    ASSERT_NE(pxEntity, nullptr);
    EXPECT_FALSE(Tevra_EntityRecord::IsRefused(xIn));
    const GLYNT_ServerEntity_NPC* pxBack = GLYNT_ServerEntity_NPC::FindEntity(pxEntity->GetGuid());
    ASSERT_NE(pxBack, nullptr);
    ASSERT_NE(pxBack->GetServerInventory(), nullptr);
    EXPECT_EQ(pxBack->GetServerInventory()->GetHeldWeaponType(), GLYNT_WEAPON_AK47);

    // A record under a GUID another entity holds (a damaged save or level) is refused, reported, not asserted.
    InputRefusalCapture xRefusals;
    Tevra_Chunk_MemoryStream xAgain(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
    EXPECT_EQ(GLYNT_ServerEntity_NPC::CreateFromChunk(pxNPC->GetGuid(), xAgain), nullptr);
    EXPECT_TRUE(Tevra_EntityRecord::IsRefused(xAgain));
    EXPECT_TRUE(xRefusals.HasMessage("which another entity holds"));
}

// What an actor leaves is the pickup item of the kind's number: a weapon of its type, a keycard of its number,
// turned as the actor asked and there for good.
TEST_F(GameHooks, AnActorsPickupsAreTheItemsItNames)
{
    HostGame();
    const auto pfnCreatePickup = GLYNT_Actor_Hooks::Get().pfnCreatePickup;
    ASSERT_NE(pfnCreatePickup, nullptr);
    Tevra_Matrix xQuarterTurn;
    Tevra_Euler_3(0.0f, 1.5707964f, 0.0f).ToMatrix(xQuarterTurn);
    struct Case
    {
        u32 uKind;
        u32 uValue;
        s32 iItem;
    };
    const Case axCases[] = {
        {GLYNT_ServerEntity_NPC::WEAPON_PICKUP_KIND, GLYNT_WEAPON_AK47, GLYNT_PICKUPITEM_WEAPON},
        {GLYNT_ServerEntity_NPC::ITEM_PICKUP_KIND, 1234, GLYNT_PICKUPITEM_KEYCARD},
    };
    for (const Case& rxCase : axCases)
    {
        ASSERT_EQ(CountPickups(rxCase.iItem, rxCase.uValue), 0u);
        pfnCreatePickup(rxCase.uKind, rxCase.uValue, Tevra_Vector_3(3.0f, 0.0f, 3.0f), xQuarterTurn,
                        GLYNT_ServerEntity_NPC::PICKUP_LIFETIME_FOREVER);
        ASSERT_EQ(CountPickups(rxCase.iItem, rxCase.uValue), 1u) << rxCase.uKind;
        for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIterator(&GLYNT_ServerEntity_Pickup::GetList(),
                                                                             true);
             !xIterator.Done(); xIterator.Next())
        {
            const GLYNT_ServerEntity_Pickup* pxPickup = xIterator.GetCurrent();
            if (pxPickup->GetItemType() != rxCase.iItem)
                continue;
            EXPECT_EQ(pxPickup->GetLifetime(), GLYNT_PICKUP_NEVER_EXPIRES);
            for (u32 u = 0; u < 9; ++u)
                EXPECT_NEAR(pxPickup->GetOrientation().m[u], xQuarterTurn.m[u], 1e-5f) << rxCase.uKind << " " << u;
        }
    }
}

// The devices a player placed go with him: at his death, and when his machine leaves; another player's stay.
TEST_F(GameHooks, APlayersDevicesGoWhenHeDiesOrLeavesAndHeDropsHisPickups)
{
    HostGame();
    const Tevra_Guid uHost = Tevra_Network::GetClientID();
    ASSERT_TRUE(RunUntil([uHost] { return ServerState(uHost) == GLYNT_PLAYERSTATE_PLAYING; }));
    s32 iMachine = -1;
    const Tevra_Guid uGuest = ConnectMachine(iMachine);
    FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uGuest,
                JoinBlock(uGuest, "Depot"));
    Frame();
    ASSERT_NE(GLYNT_ServerEntity_Player::FindPlayer(uGuest), nullptr);

    const Tevra_Guid uHostSatchel = PlaceDevice(GLYNTEntityClass_SatchelCharge, GLYNT_WEAPON_SATCHEL, uHost);
    const Tevra_Guid uHostClaymore = PlaceDevice(GLYNTEntityClass_Claymore, GLYNT_WEAPON_CLAYMORE, uHost);
    const Tevra_Guid uGuestSatchel = PlaceDevice(GLYNTEntityClass_SatchelCharge, GLYNT_WEAPON_SATCHEL, uGuest);
    const Tevra_Guid uGuestClaymore = PlaceDevice(GLYNTEntityClass_Claymore, GLYNT_WEAPON_CLAYMORE, uGuest);
    Frame();
    for (const Tevra_Guid uDevice : {uHostSatchel, uHostClaymore, uGuestSatchel, uGuestClaymore})
        ASSERT_TRUE(IsLive(uDevice)) << uDevice;

    // The guest's machine leaves.
    ASSERT_TRUE(Tevra_Network::RemoveMachine(iMachine));
    Frames(2);
    ASSERT_EQ(GLYNT_ServerEntity_Player::FindPlayer(uGuest), nullptr);
    EXPECT_FALSE(IsLive(uGuestSatchel));
    EXPECT_FALSE(IsLive(uGuestClaymore));
    EXPECT_TRUE(IsLive(uHostSatchel));
    EXPECT_TRUE(IsLive(uHostClaymore));

    // The host's player dies under rules that drop health and ammunition: both lie where he fell; dead, his
    // devices go too.
    GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core::GetCoreData().GetCurrentGameRules();
    rxRules.m_bOptionFlag31 = 1;
    rxRules.m_bOptionFlag32 = 1;
    GLYNT_ServerEntity_Player* pxHost = GLYNT_ServerEntity_Player::FindPlayer(uHost);
    ASSERT_NE(pxHost, nullptr);
    Kill(*pxHost, pxHost->GetNetworkPosition());
    ASSERT_TRUE(RunUntil([uHost] { return ServerState(uHost) == GLYNT_PLAYERSTATE_DEAD; }, 100));
    EXPECT_EQ(CountPickups(GLYNT_PICKUPITEM_MEDKIT), 1u);
    EXPECT_EQ(CountPickups(GLYNT_PICKUPITEM_AMMO), 1u);
    EXPECT_FALSE(IsLive(uHostSatchel));
    EXPECT_FALSE(IsLive(uHostClaymore));
}

TEST_F(GameHooks, ANetworkClientsHumansFollowTheHostsMultiplayerRules)
{
    EXPECT_FALSE(GLYNT_ClientHuman_Hooks::IsMultiplayerGame()) << "the front end is no multiplayer game";
    JoinAsClient();
    EXPECT_TRUE(GLYNT_ClientHuman_Hooks::IsMultiplayerGame());
    // The host's camper timer and the ranked option reach the humans.
    GLYNT_Core::GetCoreData().GetCurrentGameRules().m_fCamperHUDTimer = 12.0f;
    EXPECT_EQ(GLYNT_ClientHuman_Hooks::GetCamperTimer(), 12.0f);
    GLYNT_Core::GetCoreData().SetIsRanked(true);
    EXPECT_TRUE(GLYNT_ClientHuman_Hooks::IsRankedGame());
    GLYNT_Core::GetCoreData().SetIsRanked(false);
    EXPECT_FALSE(GLYNT_ClientHuman_Hooks::IsRankedGame());
    // Team colours take the alpha, rounded; a value that names no side is white.
    EXPECT_EQ(GLYNT_ClientHuman_Hooks::GetTeamTextColour(GLYNT_TEAM_MP_ALPHA, 0.8f), 0xCC1717A0u);
    EXPECT_EQ(GLYNT_ClientHuman_Hooks::GetTeamTextColour(GLYNT_TEAM_MP_BETA, 1.0f), 0xFFA01717u);
    EXPECT_EQ(GLYNT_ClientHuman_Hooks::GetTeamTextColour(9, 1.0f), 0xFFFFFFFFu);
}

// The HUD's counts come from the player's inventory on his own machine, which the host's snapshots fill.
TEST_F(GameHooks, TheHUDShowsTheSpareRoundsTheHostHolds)
{
    HostGame();
    const Tevra_Guid uHost = Tevra_Network::GetClientID();
    ASSERT_TRUE(RunUntil([uHost] { return ServerState(uHost) == GLYNT_PLAYERSTATE_PLAYING; }));
    Frames(5);
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    ASSERT_NE(pxController, nullptr);
    ASSERT_NE(pxController->GetInventory(), nullptr);
    GLYNT_ServerInventory_System* pxHeld = GLYNT_ServerEntity_Player::FindPlayer(uHost)->GetInventory();
    ASSERT_NE(pxHeld, nullptr);

    ASSERT_NE(pxController->GetHUD(), nullptr);
    GLYNT_HUD_Inventory xInventory;
    pxController->GetHUD()->GetSource()->GetInventory(xInventory);
    ASSERT_TRUE(xInventory.bHasProperties);
    ASSERT_EQ(xInventory.iWeaponType, pxHeld->GetCurrentWeapon());
    const s32 eAmmo = GLYNT_Weapon_Properties::GetProperties(xInventory.iWeaponType)->GetAmmoType();
    ASSERT_GE(eAmmo, 0) << "the loadout's first weapon reloads from a pool";
    EXPECT_GT(pxHeld->GetAmmo(eAmmo), 0u);
    EXPECT_EQ(xInventory.iSpare, static_cast<s32>(pxHeld->GetAmmo(eAmmo)));
    const GLYNT_HUD_WeaponReadout* pxReadout = pxController->GetHUD()->GetWeaponReadout();
    ASSERT_NE(pxReadout, nullptr);
    EXPECT_EQ(pxReadout->GetShownSpare(), static_cast<s32>(pxHeld->GetAmmo(eAmmo)));
    EXPECT_NE(xInventory.iMode, 4) << "a gun has a fire mode";

    // The host hands him rounds from a pool (an ammunition box): his HUD counts them once his machine hears.
    const u32 uBefore = pxHeld->GetAmmo(eAmmo);
    u32 uPool = 7;
    pxHeld->TransferAmmo(eAmmo, uPool);
    ASSERT_EQ(pxHeld->GetAmmo(eAmmo), uBefore + 7);
    Frames(2);
    pxController->GetHUD()->GetSource()->GetInventory(xInventory);
    EXPECT_EQ(xInventory.iSpare, static_cast<s32>(uBefore + 7));
}

// The holder of a gun's AI inventory tells its rounds where the gunner's target stands, and only while a living NPC
// mans the gun: never at the gun itself or its own gunner.
TEST_F(GameHooks, AMannedGunsAIInventoryKnowsWhereItsTargetStands)
{
    HostGame();
    const Tevra_Vector_3 xGunAt(-5.0f, 0.0f, 5.0f);
    GLYNT_ServerEntity_GunTurret* pxTurret = GLYNT_ServerEntity_GunTurret::CreateAtStartPoint(
        TEVRA_GUID_UNREGISTERED, xGunAt, 0.0f, 0, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, 0x2D2DB4B4u);
    ASSERT_NE(pxTurret, nullptr);
    GLYNT_ServerEntity_NPC* pxGunner = MilitiaNPC(xGunAt - Tevra_Vector_3(0.0f, 0.0f, 1.0f), -1);
    GLYNT_ServerEntity_NPC* pxTarget = MilitiaNPC(xGunAt + Tevra_Vector_3(0.0f, 0.0f, 10.0f), -1);
    Frame();
    const auto* pxInventory = dynamic_cast<const GLYNT_ControlledInventory_System*>(pxTurret->GetAIInventory());
    ASSERT_NE(pxInventory, nullptr);
    EXPECT_EQ(pxTurret->GetAIInventory()->GetHeldWeaponType(), GLYNT_ServerEntity_GunTurret::WEAPON_50CAL);
    const GLYNT_Inventory_Owner& rxHolder = pxInventory->GetOwnerInterface();
    const auto Knows = [&](Tevra_Guid uEntity, Tevra_Vector_3* pxAt = nullptr)
    {
        Tevra_Vector_3 xAt;
        f32 fDiagonal = 0.0f, fX = 0.0f, fZ = 0.0f, fHeight = 0.0f;
        const bool bKnown = rxHolder.GetTargetInfo(uEntity, xAt, fDiagonal, fX, fZ, fHeight);
        if (bKnown && pxAt)
            *pxAt = xAt;
        return bKnown && fDiagonal > 0.0f && fHeight > 0.0f;
    };
    EXPECT_FALSE(Knows(pxTarget->GetGuid())) << "nobody mans the gun";

    ASSERT_TRUE(pxTurret->AttachActor(pxGunner->GetGuid(), 0));
    Frame();
    Tevra_Vector_3 xAt;
    EXPECT_TRUE(Knows(pxTarget->GetGuid(), &xAt));
    const Tevra_Vector_3 xFeet = pxTarget->GetPosition();
    EXPECT_NEAR(xAt.x, xFeet.x, 0.05f);
    EXPECT_NEAR(xAt.z, xFeet.z, 0.05f);
    EXPECT_LT(xAt.y, xFeet.y) << "the middle of his body, above his feet (y points down)";
    EXPECT_EQ(rxHolder.GetTeam(), pxGunner->GetTeam());
    for (const Tevra_Guid uNot : {pxGunner->GetGuid(), pxTurret->GetGuid(), TEVRA_GUID_UNREGISTERED})
        EXPECT_FALSE(Knows(uNot)) << uNot;

    Kill(*pxGunner, pxGunner->GetPosition());
    EXPECT_FALSE(Knows(pxTarget->GetGuid())) << "a dead gunner aims nothing";
}
