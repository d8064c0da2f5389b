// The use key and the crosshair as the whole game runs them: a weapon lying in Depot that the host's own player
// looks at and takes with E, the same swap asked by a player over loopback (checked by the host, told to every
// machine), and the name of another player under the crosshair.

#include "GameCoreTestSupport.h"
#include "IdleDesktop.h"

#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ClientEntity_Pickup.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/LoopbackPeer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr u32 USE_KEY = 'e';

GLYNT_ServerEntity_Player* HostsPlayer(Tevra_Guid uPlayer)
{
    return GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
}

bool IsPlaying(Tevra_Guid uPlayer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = HostsPlayer(uPlayer);
    return pxPlayer && pxPlayer->GetPlayerStateValue() == GLYNT_PLAYERSTATE_PLAYING;
}

// The player's flat view direction as the host holds it.
Tevra_Vector_3 FlatForward(const GLYNT_ServerEntity_Player& rxPlayer)
{
    const f32* const m = rxPlayer.GetDynamicsBlock()->GetOrientation().m;
    Tevra_Vector_3 xForward(m[2], 0.0f, m[8]);
    xForward.Normalise();
    return xForward;
}

// A weapon of the held one's slot that the player does not carry.
GLYNT_Weapon_Type OtherWeaponOfSlot(const GLYNT_ServerInventory_System& rxInventory)
{
    const GLYNT_Weapon_Type eHeld = rxInventory.GetCurrentWeapon();
    const GLYNT_Weapon_Properties* pxHeld = GLYNT_Weapon_Properties::GetProperties(eHeld);
    for (s32 i = 0; pxHeld && i < GLYNT_NUM_REAL_WEAPONS; ++i)
    {
        const auto eType = static_cast<GLYNT_Weapon_Type>(i);
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eType);
        if (eType != eHeld && pxProperties && pxProperties->m_eSlot == pxHeld->m_eSlot &&
            rxInventory.GetWeaponEntry(eType).usNumHeld == 0)
            return eType;
    }
    return GLYNT_NUM_REAL_WEAPONS;
}

GLYNT_ServerEntity_Pickup* LayWeapon(GLYNT_Weapon_Type eType, const GLYNT_ServerEntity_Player& rxPlayer, f32 fAhead)
{
    const Tevra_Vector_3 xAt = rxPlayer.GetNetworkPosition() + FlatForward(rxPlayer) * fAhead;
    return GLYNT_ServerEntity_Pickup::CreateWeaponPickup(static_cast<u32>(eType), xAt, GLYNT_PICKUP_NEVER_EXPIRES,
                                                         Tevra_Vector_3());
}

// The first weapon of the primary slot.
GLYNT_Weapon_Type FirstPrimary()
{
    for (s32 i = 0; i < GLYNT_NUM_REAL_WEAPONS; ++i)
    {
        const auto eType = static_cast<GLYNT_Weapon_Type>(i);
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eType);
        if (pxProperties && pxProperties->m_eSlot == GLYNT_WEAPON_SLOT_PRIMARY)
            return eType;
    }
    return GLYNT_NUM_REAL_WEAPONS;
}

// The controlled inventory's weapon change (CHANGE_WEAPON), a swap of a pickup or not.
std::vector<u8> ChangeWeapon(GLYNT_Weapon_Type eType, bool bPickUpSwap)
{
    std::vector<u8> xData(8);
    Tevra_RecordWriter xWriter(xData.data(), 8);
    xWriter.WriteU32(static_cast<u32>(eType));
    xWriter.WriteU16(bPickUpSwap ? 1 : 0);
    xWriter.WriteU16(0);
    return xData;
}

// The controller's GIVE_WEAPON of a pickup: the type and two 0xFFFF words.
std::vector<u8> GiveWeapon(GLYNT_Weapon_Type eType)
{
    std::vector<u8> xData(8, 0xFF);
    Tevra_RecordWriter xWriter(xData.data(), 4);
    xWriter.WriteU32(static_cast<u32>(eType));
    return xData;
}

std::vector<u8> SwapRequest(u32 uType)
{
    std::vector<u8> xData(8);
    Tevra_RecordWriter xWriter(xData.data(), 8);
    xWriter.WriteU32(uType);
    xWriter.WriteU16(0xFFFF);
    xWriter.WriteU16(0);
    return xData;
}

class UseAction : public GameCoreTest
{
protected:
    // Frames of the host, the peer reading what came after each.
    void Step(TransportPeer& rxPeer, u32 uFrames)
    {
        for (u32 u = 0; u < uFrames; ++u)
        {
            Frame(100);
            rxPeer.Poll();
        }
    }
    template <class Test> bool StepUntil(TransportPeer& rxPeer, Test xDone, u32 uFrames)
    {
        for (u32 u = 0; u < uFrames && !xDone(); ++u)
            Step(rxPeer, 1);
        return xDone();
    }
    // The peer's player joins Depot and plays, answering his placement as his machine would.
    void JoinAndPlay(TransportPeer& rxPeer)
    {
        const Tevra_Guid uPlayer = rxPeer.GetPlayerGuid();
        ASSERT_TRUE(rxPeer.SendMessage(GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer,
                                       JoinBlock(uPlayer, "Depot"), true));
        ASSERT_TRUE(StepUntil(rxPeer, [&] { return HostsPlayer(uPlayer) != nullptr; }, 20));
        ASSERT_TRUE(
            rxPeer.SendMessage(GLYNT_MSG_PLAYER_STATEREQ, uPlayer, uPlayer, {GLYNT_PLAYERSTATE_PLAYING, 0}, true));
        ASSERT_TRUE(StepUntil(rxPeer, [&] { return !rxPeer.MessagesWithId(GLYNT_MSG_PLAYER_RESPAWNREQ).empty(); }, 30));
        ASSERT_TRUE(rxPeer.SendMessage(GLYNT_MSG_PLAYER_RESPAWNACK, uPlayer, uPlayer, {0, 0, 0, 0}, true));
        ASSERT_TRUE(StepUntil(rxPeer, [&] { return IsPlaying(uPlayer); }, 60));
    }
};
} // namespace

TEST_F(UseAction, TheHostsOwnPlayerLooksAtAWeaponOnTheGroundAndSwapsItWithE)
{
    HostGame();
    const Tevra_Guid uPlayer = Tevra_Network::GetClientID();
    ASSERT_TRUE(RunUntil([uPlayer] { return IsPlaying(uPlayer); }));
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    ASSERT_NE(pxController, nullptr);
    GLYNT_ServerEntity_Player& rxPlayer = *HostsPlayer(uPlayer);
    GLYNT_ServerInventory_System& rxInventory = *rxPlayer.GetInventory();
    const GLYNT_Weapon_Type eHeld = rxInventory.GetCurrentWeapon();
    const GLYNT_Weapon_Type eLying = OtherWeaponOfSlot(rxInventory);
    ASSERT_NE(eLying, GLYNT_NUM_REAL_WEAPONS);

    GLYNT_ServerEntity_Pickup* pxPickup = LayWeapon(eLying, rxPlayer, 1.0f);
    ASSERT_NE(pxPickup, nullptr);
    const Tevra_Guid uPickup = pxPickup->GetGuid();
    // The crosshair finds it: the prompt of a weapon to take.
    ASSERT_TRUE(RunUntil([&] { return pxController->GetLOSManager()->GetUseTarget() == uPickup; }, 20));
    EXPECT_EQ(pxController->GetLOSManager()->GetUseTargetKind(), GLYNT_UseTarget::USE_WEAPON_PICKUP);
    EXPECT_EQ(pxController->GetHUDPrompt(), GLYNT_UseTarget::USE_WEAPON_PICKUP);

    Tevra_PC_Input::KeyDown(USE_KEY);
    Frame();
    Tevra_PC_Input::KeyUp(USE_KEY);
    Frames(5);
    // The hands hold the weapon that lay there, on the host and on the player's own machine; the pickup holds the
    // old one, and its client half shows it.
    EXPECT_EQ(rxInventory.GetCurrentWeapon(), eLying);
    EXPECT_EQ(rxInventory.GetWeaponEntry(eHeld).usNumHeld, 0u);
    EXPECT_EQ(pxController->GetInventory()->GetCurrentWeaponType(), eLying);
    ASSERT_EQ(GLYNT_ServerEntity_Pickup::FindEntity(uPickup), pxPickup);
    EXPECT_EQ(pxPickup->GetWeaponType(), static_cast<u32>(eHeld));
    const GLYNT_ClientEntity_Pickup* pxShown = GLYNT_ClientEntity_Pickup::FindEntity(uPickup);
    ASSERT_NE(pxShown, nullptr);
    u32 uShown = 0;
    ASSERT_TRUE(pxShown->GetWeaponType(uShown));
    EXPECT_EQ(uShown, static_cast<u32>(eHeld));
}

TEST_F(UseAction, APlayerOverLoopbackSwapsOnlyThePickupHeReachesAndFaces)
{
    IdleDesktop xDesktop;
    HostGameOnLoopback();
    TransportPeer xPeer(LoopbackAddress(0, 9, 2));
    ASSERT_TRUE(ConnectPeer(xPeer));
    const Tevra_Guid uPlayer = xPeer.GetPlayerGuid();
    ASSERT_NO_FATAL_FAILURE(JoinAndPlay(xPeer));

    GLYNT_ServerEntity_Player& rxPlayer = *HostsPlayer(uPlayer);
    GLYNT_ServerInventory_System& rxInventory = *rxPlayer.GetInventory();
    // The join gave him a whole kit; he has lost it, so his hands are free.
    rxInventory.Reset();
    // With a hand free he picks up a rifle lying in front of him (his machine gives it him and the pickup goes),
    // then takes it in hand.
    const GLYNT_Weapon_Type eHeld = FirstPrimary();
    ASSERT_NE(eHeld, GLYNT_NUM_REAL_WEAPONS);
    GLYNT_ServerEntity_Pickup* pxRifle = LayWeapon(eHeld, rxPlayer, 1.0f);
    ASSERT_NE(pxRifle, nullptr);
    const Tevra_Guid uRifle = pxRifle->GetGuid();
    Step(xPeer, 3);
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_INVENTORY_GIVE_WEAPON, uPlayer, uPlayer, GiveWeapon(eHeld), true));
    ASSERT_TRUE(StepUntil(xPeer, [&] { return rxInventory.GetWeaponEntry(eHeld).usNumHeld == 1; }, 10));
    EXPECT_EQ(GLYNT_ServerEntity_Pickup::FindEntity(uRifle), nullptr);
    // Another such claim finds no pickup.
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_INVENTORY_GIVE_WEAPON, uPlayer, uPlayer, GiveWeapon(eHeld), true));
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_INVENTORY_CHANGE_WEAPON, uPlayer, uPlayer, ChangeWeapon(eHeld, false),
                                  true));
    ASSERT_TRUE(StepUntil(xPeer, [&] { return rxInventory.GetCurrentWeapon() == eHeld; }, 10));
    EXPECT_EQ(rxInventory.GetWeaponEntry(eHeld).usNumHeld, 1u);
    const GLYNT_Weapon_Type eLying = OtherWeaponOfSlot(rxInventory);
    ASSERT_NE(eLying, GLYNT_NUM_REAL_WEAPONS);
    // One weapon behind him and one too far ahead: neither may be taken, whatever his machine claims.
    GLYNT_ServerEntity_Pickup* pxBehind = LayWeapon(eLying, rxPlayer, -1.5f);
    GLYNT_ServerEntity_Pickup* pxFar = LayWeapon(eLying, rxPlayer, 4.0f);
    ASSERT_TRUE(pxBehind && pxFar);
    const Tevra_Guid uBehind = pxBehind->GetGuid();
    Step(xPeer, 3);
    // Every machine learns which weapon a pickup holds (its model does not tell).
    auto NoticesFrom = [&](Tevra_Guid uFrom) {
        std::vector<u32> xTypes;
        for (const PeerMessage& rxMessage : xPeer.MessagesWithId(GLYNT_MSG_PICKUP_SWAPPED))
            if (rxMessage.uFrom == uFrom && rxMessage.xData.size() == 4)
                xTypes.push_back(rxMessage.xData[0] | (rxMessage.xData[1] << 8));
        return xTypes;
    };
    EXPECT_EQ(NoticesFrom(uBehind), std::vector<u32>{static_cast<u32>(eLying)});

    const std::size_t uOrdersBefore = xPeer.MessagesWithId(GLYNT_MSG_INVENTORY_PICKUP_WEAPON).size();
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_INVENTORY_PICKUP_WEAPON, uPlayer, uPlayer, SwapRequest(eLying), true));
    // A weapon nobody laid down, and a request of the wrong size.
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_INVENTORY_PICKUP_WEAPON, uPlayer, uPlayer, SwapRequest(eHeld), true));
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_INVENTORY_PICKUP_WEAPON, uPlayer, uPlayer, {1, 0, 0}, true));
    Step(xPeer, 5);
    EXPECT_EQ(xPeer.MessagesWithId(GLYNT_MSG_INVENTORY_PICKUP_WEAPON).size(), uOrdersBefore);
    EXPECT_EQ(pxBehind->GetWeaponType(), static_cast<u32>(eLying));
    EXPECT_EQ(pxFar->GetWeaponType(), static_cast<u32>(eLying));
    EXPECT_EQ(rxInventory.GetCurrentWeapon(), eHeld);

    // The one at his feet, in front of him: his machine is told to take it, and every machine that the pickup
    // now holds his old weapon.
    GLYNT_ServerEntity_Pickup* pxNear = LayWeapon(eLying, rxPlayer, 1.0f);
    ASSERT_NE(pxNear, nullptr);
    const Tevra_Guid uNear = pxNear->GetGuid();
    Step(xPeer, 3);
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_INVENTORY_PICKUP_WEAPON, uPlayer, uPlayer, SwapRequest(eLying), true));
    ASSERT_TRUE(StepUntil(xPeer, [&] { return NoticesFrom(uNear).size() == 2; }, 10));
    EXPECT_EQ(NoticesFrom(uNear), (std::vector<u32>{static_cast<u32>(eLying), static_cast<u32>(eHeld)}));
    EXPECT_EQ(pxNear->GetWeaponType(), static_cast<u32>(eHeld));
    const std::vector<PeerMessage> xOrders = xPeer.MessagesWithId(GLYNT_MSG_INVENTORY_PICKUP_WEAPON);
    ASSERT_EQ(xOrders.size(), uOrdersBefore + 1);
    EXPECT_EQ(xOrders.back().xData, SwapRequest(eLying));
    // His machine makes the swap it was told of; the host holds it against the pickup it saw taken.
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_INVENTORY_CHANGE_WEAPON, uPlayer, uPlayer, ChangeWeapon(eLying, true),
                                  true));
    ASSERT_TRUE(StepUntil(xPeer, [&] { return rxInventory.GetCurrentWeapon() == eLying; }, 10));
    EXPECT_EQ(rxInventory.GetWeaponEntry(eHeld).usNumHeld, 0u);
}

TEST_F(UseAction, TheCrosshairOnAnotherPlayerShowsHisName)
{
    HostGameOnLoopback();
    const Tevra_Guid uOwn = Tevra_Network::GetClientID();
    TransportPeer xPeer(LoopbackAddress(0, 9, 3));
    ASSERT_TRUE(ConnectPeer(xPeer));
    const Tevra_Guid uOther = xPeer.GetPlayerGuid();
    ASSERT_NO_FATAL_FAILURE(JoinAndPlay(xPeer));
    ASSERT_TRUE(StepUntil(xPeer, [&] { return IsPlaying(uOwn); }, 80));

    // The other player stands 5 m in front of the host's own, as the host and its client half of him see him.
    GLYNT_ServerEntity_Player& rxOwn = *HostsPlayer(uOwn);
    const Tevra_Vector_3 xThere = rxOwn.GetNetworkPosition() + FlatForward(rxOwn) * 5.0f;
    Tevra_Dynamic_Object* pxOther = HostsPlayer(uOther)->GetDynamicsBlock();
    ASSERT_NE(pxOther, nullptr);
    pxOther->SetPosition(xThere);
    Tevra_Entity_Renderable* pxOtherShown = Tevra_Entity_Renderable::FindEntity(uOther, true);
    ASSERT_NE(pxOtherShown, nullptr);
    pxOtherShown->SetPosAndOri(xThere, pxOther->GetOrientation());
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    ASSERT_NE(pxController, nullptr);
    const GLYNT_Controller_LOSManager& rxAim = *pxController->GetLOSManager();
    // The aim line runs every other frame.
    Step(xPeer, 2);
    EXPECT_TRUE(rxAim.GetFriendlyTarget() == uOther || rxAim.GetHostileTarget() == uOther);
    EXPECT_NEAR(rxAim.GetTargetDistance(), 5.0f - 0.35f, 0.1f) << "the near side of his box";
    // What the HUD shows of him.
    ASSERT_NE(pxController->GetHUD(), nullptr);
    const GLYNT_HUD_Aim& xAim = pxController->GetHUD()->Aim();
    EXPECT_TRUE(xAim.bPlayerFound);
    EXPECT_EQ(xAim.uPlayer, uOther);
    EXPECT_EQ(xAim.fHealth, 100.0f);
    ASSERT_NE(xAim.pwcName, nullptr);
    EXPECT_NE(std::u16string(xAim.pwcName).find(u"Peer"), std::u16string::npos);
}
