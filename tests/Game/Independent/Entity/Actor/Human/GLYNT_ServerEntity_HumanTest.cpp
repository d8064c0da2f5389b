// The server human on the real dynamics world and network front: the damage rule as the entity applies it, the
// death and its fall probe, the frame's weapon-action code and still states, the vehicle seats, the reactions,
// and what reaches the client halves.

#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanMessages.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Inventory/GLYNT_Weapon.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Hooks.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/CollisionTestSupport.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
constexpr Tevra_Guid LOCAL_PLAYER = 1000;
constexpr u32 SKIN_USARMY = 0;
constexpr u32 SKIN_MILITIA = 1;

struct SentToClients
{
    u16 uMessageId = 0;
    Tevra_Guid uFrom = 0;
    bool bGuaranteed = false;
    std::vector<u8> xData;
};
std::vector<SentToClients> s_xSent;

bool RecordClientEntityMessage(Tevra_Message* pxMessage)
{
    const u8* pData = static_cast<const u8*>(pxMessage->GetConstData());
    s_xSent.push_back({pxMessage->GetMessageId(), pxMessage->GetFrom(), pxMessage->IsGuaranteed(),
                       std::vector<u8>(pData, pData + pxMessage->GetDataSize())});
    return true;
}

bool IgnoreServerMessage(Tevra_Message*)
{
    return true;
}

class TestServerHuman : public GLYNT_ServerEntity_Human
{
public:
    TestServerHuman(Tevra_Guid uGuid, u32 uSkin, u16 uClassification = GLYNTEntityClass_NPC)
        : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_Human(uGuid, uClassification)
    {
        SetSkin(uSkin);
        SetHealth(100.0f);
    }
    void RequestDyingState(u32 uFlag) override { m_iDyingFlag = static_cast<s32>(uFlag); }
    s32 m_iDyingFlag = -1;
};

class TestVehicle : public GLYNT_ServerEntity_Actor
{
public:
    TestVehicle(Tevra_Guid uGuid, u16 uClassification, s32 iKind)
        : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_Actor(uGuid, uClassification), m_iKind(iKind)
    {
    }
    s32 GetTeam() const override { return 1; }
    s32 GetVehicleKind() const override { return m_iKind; }
    s32 m_iKind;
};

struct FakeServerInventory : GLYNT_ActorInventory
{
    bool HandleMessage(Tevra_Message*) override { return false; }
    s32 GetHeldWeaponType() const override { return m_iWeapon; }
    GLYNT_InventoryTimers GetTimers() const override { return m_xTimers; }
    s32 m_iWeapon = 3;
    GLYNT_InventoryTimers m_xTimers;
};

struct TargetingInventory : GLYNT_ActorInventory
{
    explicit TargetingInventory(Tevra_Guid uTarget) : m_uTarget(uTarget) {}
    bool HandleMessage(Tevra_Message*) override { return false; }
    s32 GetHeldWeaponType() const override { return 3; }
    Tevra_Guid GetTargetGuid() const override { return m_uTarget; }
    Tevra_Guid m_uTarget;
};

GLYNT_DamageRecord Blow(f32 fAmount, u32 uType, s32 iLocation, Tevra_Guid uAttacker,
                        const Tevra_Vector_3& xOrigin = Tevra_Vector_3(0.0f, -1.0f, -5.0f))
{
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = fAmount;
    xRecord.m_uDamageType = uType;
    xRecord.m_iHitLocation = iLocation;
    xRecord.m_uAttacker = uAttacker;
    xRecord.m_xOrigin = xOrigin;
    xRecord.m_uWeaponType = 3;
    return xRecord;
}
} // namespace

class GLYNT_ServerEntity_HumanTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        s_xSent.clear();
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, IgnoreServerMessage, IgnoreServerMessage, 1, 8, 4, nullptr));
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        Tevra_Entity_System::Init();
        Tevra_Network_EntityRouting xRouting;
        xRouting.pfnDeliverToClientEntity = RecordClientEntityMessage;
        xRouting.pfnDeliverToServerEntity = &Tevra_Entity_System::DeliverMessageToServerEntity;
        xRouting.pfnDeliverToPlayer = &Tevra_Entity_System::DeliverMessageToPlayer;
        xRouting.pfnDeliverToAllPlayers = &Tevra_Entity_System::DeliverMessageToAllPlayers;
        xRouting.pfnDeliverToOtherPlayers = &Tevra_Entity_System::DeliverMessageToOtherPlayers;
        xRouting.pfnGetOwnerGuid = &Tevra_Entity_System::GetEntityOwnerGuid;
        Tevra_Network::SetEntityRouting(xRouting);
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(GLYNT_BoundingBox_System::GetBoundingBoxForObject);
        SetGameType(GLYNT_GAME_TYPE_SINGLEPLAYER);
        GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
        m_xSavedCampaignRules = rxData.GetGameRules(GLYNT_GAME_TYPE_SINGLEPLAYER);
        m_xSavedTeamRules = rxData.GetGameRules(GLYNT_GAME_TYPE_TDM);
        rxData.GetCurrentGameRules().m_bOptionFlag24 = 1;
        ASSERT_TRUE(LoadEnvironment(MakeLevel(m_xBlocks)));
    }
    void TearDown() override
    {
        GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
        rxData.GetGameRules(GLYNT_GAME_TYPE_SINGLEPLAYER) = m_xSavedCampaignRules;
        rxData.GetGameRules(GLYNT_GAME_TYPE_TDM) = m_xSavedTeamRules;
        rxData.SetGodFriends(false);
        SetGameType(GLYNT_GAME_TYPE_SINGLEPLAYER);
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
        Tevra_Entity_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        m_pxTransport.reset();
        Tevra_ClassifiedList_System::Shutdown();
        CollisionTest::TearDown();
    }
    static void SetGameType(s32 eType)
    {
        GLYNT_Core::SetGameTypeID(eType);
        GLYNT_Core_Data::Get().SetGameType(eType);
    }
    // A frame of every human given: the clock, then their updates, then what they sent.
    void Frame(std::initializer_list<GLYNT_ServerEntity_Human*> xHumans, u32 uMilliseconds = 50)
    {
        m_xClock.AdvanceMs(uMilliseconds);
        Tevra_Timers::UpdateFrameTime();
        for (GLYNT_ServerEntity_Human* pxHuman : xHumans)
            pxHuman->Update();
        Tevra_Network::Update();
    }
    static std::vector<SentToClients> Sent(u16 uMessageId)
    {
        Tevra_Network::Update();
        std::vector<SentToClients> xFound;
        for (const SentToClients& rxSent : s_xSent)
            if (rxSent.uMessageId == uMessageId)
                xFound.push_back(rxSent);
        return xFound;
    }

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    std::vector<Tevra_BoundingBox> m_xBlocks;
    GLYNT_Core_Data_GameRules m_xSavedCampaignRules;
    GLYNT_Core_Data_GameRules m_xSavedTeamRules;
};

// The rule as the entity applies it: a campaign player takes explosions by difficulty and environment damage
// plain; GodFriends spares a team-1 NPC at 2; without friendly fire a teammate's bullet changes nothing but the
// reaction level, which still reaches the clients.
TEST_F(GLYNT_ServerEntity_HumanTest, TheDamageRuleReachesTheHealthAndTheReactionLevel)
{
    {
        TestServerHuman xPlayer(LOCAL_PLAYER, SKIN_USARMY, GLYNTEntityClass_Player);
        xPlayer.ApplyDamage(Blow(30.0f, GLYNT_DAMAGE_TYPE_EXPLOSION, 7, 100500));
        EXPECT_FLOAT_EQ(xPlayer.GetHealth(), 49.0f);
        xPlayer.SetHealth(100.0f);
        xPlayer.ApplyDamage(Blow(30.0f, GLYNT_DAMAGE_TYPE_ENVIRONMENT, 7, 100500));
        EXPECT_FLOAT_EQ(xPlayer.GetHealth(), 40.0f);
    }
    {
        GLYNT_Core_Data::Get().GetCurrentGameRules().m_bGodModeAllowed = 1;
        GLYNT_Core_Data::Get().SetGodFriends(true);
        TestServerHuman xFriend(100001, SKIN_USARMY);
        xFriend.SetHealth(5.0f);
        xFriend.ApplyDamage(Blow(50.0f, GLYNT_DAMAGE_TYPE_ENVIRONMENT, -1, 100500));
        EXPECT_FLOAT_EQ(xFriend.GetHealth(), 2.0f);
        GLYNT_Core_Data::Get().SetGodFriends(false);
    }
    {
        SetGameType(GLYNT_GAME_TYPE_TDM);
        GLYNT_Core_Data::Get().GetCurrentGameRules().m_bFriendlyFire = 0;
        TestServerHuman xVictim(100002, SKIN_MILITIA);
        TestServerHuman xShooter(100003, SKIN_MILITIA);
        xVictim.ApplyDamage(Blow(40.0f, GLYNT_DAMAGE_TYPE_BULLET, 3, xShooter.GetGuid()));
        EXPECT_FLOAT_EQ(xVictim.GetHealth(), 100.0f);
        Frame({&xVictim});
        const std::vector<SentToClients> xLevels = Sent(GLYNT_MSG_HUMAN_REACTION_LEVEL);
        ASSERT_EQ(xLevels.size(), 1u);
        EXPECT_EQ(xLevels[0].uFrom, xVictim.GetGuid());
        EXPECT_EQ(xLevels[0].xData, (std::vector<u8>{6, 0, 0, 0}));
        EXPECT_EQ(xVictim.GetReactionLevel(), 0u);
    }
}

// A death chooses its fall from the blow's side, trying the other sides in turn; walls all round leave no room.
// A grenade of 35 tells the clients a severity-5 reaction and enters Dying with flag 0; a dead human hit again
// changes nothing.
TEST_F(GLYNT_ServerEntity_HumanTest, TheDeathFallsWhereThereIsRoom)
{
    struct Case
    {
        std::vector<Tevra_BoundingBox> xWalls;
        Tevra_Vector_3 xOrigin;
        u32 uState;
    };
    const Tevra_BoundingBox xBehind(-3.0f, 3.0f, -3.0f, 0.0f, -3.0f, -0.5f);  // z < 0: the human faces +z
    const Tevra_BoundingBox xAhead(-3.0f, 3.0f, -3.0f, 0.0f, 0.5f, 3.0f);
    const Tevra_BoundingBox xLeft(-3.0f, -0.5f, -3.0f, 0.0f, -0.4f, 0.4f);
    const Tevra_BoundingBox xRight(0.5f, 3.0f, -3.0f, 0.0f, -0.4f, 0.4f);
    const Case axCases[] = {
        {{}, {0.0f, -1.0f, -5.0f}, 7},             // shot from behind: falls forward
        {{}, {0.0f, -1.0f, 5.0f}, 8},              // from ahead: backward
        {{xAhead}, {0.0f, -1.0f, -5.0f}, 8},       // no room ahead: the next side in turn (backward)
        {{xAhead, xBehind, xLeft, xRight}, {0.0f, -1.0f, -5.0f}, 9},
    };
    for (const Case& rxCase : axCases)
    {
        TearDown();
        m_xBlocks = rxCase.xWalls;
        SetUp();
        TestServerHuman xHuman(100001, SKIN_MILITIA);
        xHuman.ApplyDamage(Blow(500.0f, GLYNT_DAMAGE_TYPE_ENVIRONMENT, 3, 100500, rxCase.xOrigin));
        EXPECT_LE(xHuman.GetHealth(), 0.0f);
        EXPECT_EQ(xHuman.GetActionState(), rxCase.uState);
        EXPECT_EQ(xHuman.m_iDyingFlag, 1);
    }

    TestServerHuman xHuman(100002, SKIN_MILITIA);
    xHuman.SetHealth(30.0f);
    xHuman.ApplyDamage(Blow(35.0f, GLYNT_DAMAGE_TYPE_EXPLOSION, -1, 100500));
    EXPECT_EQ(xHuman.m_iDyingFlag, 0);
    const std::vector<SentToClients> xReactions = Sent(GLYNT_MSG_HUMAN_HIT_REACTION);
    ASSERT_EQ(xReactions.size(), 1u);
    // Over the external network the compressed form travels.
    ASSERT_EQ(xReactions[0].xData.size(), GLYNT_ShoveRecord::COMPRESSED_SIZE);
    GLYNT_ShoveRecord xReaction;
    ASSERT_TRUE(xReaction.ReadCompressed(xReactions[0].xData.data(), GLYNT_ShoveRecord::COMPRESSED_SIZE));
    EXPECT_EQ(xReaction.m_iSeverity, 5);
    EXPECT_FALSE(xReaction.m_bForce);
    EXPECT_FALSE(xReactions[0].bGuaranteed);
    EXPECT_GT(xReaction.m_xDirection.z, 0.95f); // away from the blast, behind the human

    const u32 uState = xHuman.GetActionState();
    xHuman.SetHealth(0.0f);
    xHuman.m_iDyingFlag = -1;
    xHuman.ApplyDamage(Blow(50.0f, GLYNT_DAMAGE_TYPE_EXPLOSION, -1, 100500));
    EXPECT_EQ(xHuman.GetActionState(), uState);
    EXPECT_EQ(xHuman.m_iDyingFlag, -1);
}

// Kill: more than the health, from itself; a helicopter passenger dies in state 10.
TEST_F(GLYNT_ServerEntity_HumanTest, KillEndsALivingHumanAndTheSeatPicksTheDeathState)
{
    TestVehicle xHelicopter(200001, GLYNTEntityClass_Helicopter, 0);
    TestServerHuman xHuman(100001, SKIN_MILITIA);
    xHuman.SetVehicleAttachedTo(xHelicopter.GetGuid());
    EXPECT_EQ(xHuman.GetActionState(), GLYNT_ServerEntity_Human::ACTION_HELICOPTER);
    xHuman.SetDamageable(false);
    xHuman.Kill();
    EXPECT_LE(xHuman.GetHealth(), 0.0f);
    EXPECT_FALSE(xHuman.IsDamageable());
    EXPECT_EQ(xHuman.GetActionState(), GLYNT_ServerEntity_Human::ACTION_DEATH_HELICOPTER);
}

// Seats by vehicle and kind; the rider's body leaves the dynamics world's own update while it rides, stays out
// from one vehicle to the next, and a living human getting out returns to state 0.
TEST_F(GLYNT_ServerEntity_HumanTest, SeatsSetTheActionStateAndTheDynamicsExclusion)
{
    TestVehicle xTurret0(200001, GLYNTEntityClass_GunTurret, 0);
    TestVehicle xTurret1(200002, GLYNTEntityClass_GunTurret, 1);
    TestVehicle xTurret2(200003, GLYNTEntityClass_GunTurret, 2);
    TestVehicle xHelicopter1(200004, GLYNTEntityClass_Helicopter, 1);
    TestVehicle xTruck(200005, GLYNTEntityClass_WheeledVehicle, 0);
    TestServerHuman xHuman(100001, SKIN_MILITIA);
    const Tevra_Dynamic_Object* pxBlock = xHuman.GetDynamicsBlock();
    ASSERT_NE(pxBlock, nullptr);
    const struct
    {
        Tevra_Guid uVehicle;
        u32 uState;
    } axSeats[] = {{200001, 2}, {200002, 41}, {200003, 3}, {200004, 4}, {200005, 4}};
    for (const auto& rxSeat : axSeats)
    {
        xHuman.SetVehicleAttachedTo(rxSeat.uVehicle);
        EXPECT_EQ(xHuman.GetActionState(), rxSeat.uState) << rxSeat.uVehicle;
        EXPECT_TRUE(pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE));
    }
    xHuman.SetVehicleAttachedTo(TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(xHuman.GetActionState(), 0u);
    EXPECT_FALSE(pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE));

    AssertCapture xCapture;
    xHuman.SetVehicleAttachedTo(299999);
    EXPECT_TRUE(xCapture.HasMessage("failed to find vehicle"));
    EXPECT_EQ(xHuman.GetActionState(), 4u);
}

// The frame: the server inventory's timers give the weapon-action code and the one-frame states; a player at
// rest off the ground (this body touches none) shows state 38, an NPC does not.
TEST_F(GLYNT_ServerEntity_HumanTest, TheFrameDerivesTheWeaponActionAndTheStillStates)
{
    TestServerHuman xPlayer(LOCAL_PLAYER, SKIN_USARMY, GLYNTEntityClass_Player);
    FakeServerInventory* pxInventory = new FakeServerInventory;
    xPlayer.SetServerInventory(pxInventory);
    struct Case
    {
        GLYNT_InventoryTimers xTimers;
        s32 iWeapon;
        u32 uCode;
        u32 uState;
    };
    const Case axCases[] = {
        {{true, false, false, 0}, 3, 1, 38},
        {{false, true, false, 0}, 33, 7, 38},
        {{false, true, false, 0}, 26, 0, 39},
        {{false, false, true, 4}, 3, 5, 38},
        {{false, false, true, 8}, 3, 0, 42},
        {{false, false, true, 9}, 3, 0, 43},
    };
    for (const Case& rxCase : axCases)
    {
        pxInventory->m_xTimers = rxCase.xTimers;
        pxInventory->m_iWeapon = rxCase.iWeapon;
        Frame({&xPlayer}, 100);
        EXPECT_EQ(xPlayer.GetWeaponActionCode(), rxCase.uCode);
        EXPECT_EQ(xPlayer.GetActionState(), rxCase.uState);
    }
    pxInventory->m_xTimers = {};
    Frame({&xPlayer}, 100);
    EXPECT_EQ(xPlayer.GetActionState(), 38u); // 43 falls back, and the player still stands at rest

    TestServerHuman xNPC(100001, SKIN_MILITIA);
    Frame({&xNPC});
    Frame({&xNPC});
    EXPECT_EQ(xNPC.GetActionState(), 0u);
    EXPECT_GT(xNPC.GetRestTime(), 0.05f);
}

// A player standing on the floor stays in state 0, whose animation turns his body after his aim; only a body
// that touched no ground this frame or the last goes to state 38.
TEST_F(GLYNT_ServerEntity_HumanTest, OnlyAPlayerOffTheGroundLeavesStateZero)
{
    TestServerHuman xPlayer(LOCAL_PLAYER, SKIN_USARMY, GLYNTEntityClass_Player);
    Tevra_Dynamic_Object* pxBlock = xPlayer.GetDynamicsBlock();
    ASSERT_NE(pxBlock, nullptr);
    struct Case
    {
        u16 usGroundFlags;
        u32 uState;
    };
    const Case axCases[] = {
        {Tevra_Dynamic_Object::FLAG_ON_GROUND | Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND, 0},
        {0, 38},
        {Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND, 0}, // landed at the end of the last frame
        {Tevra_Dynamic_Object::FLAG_ON_GROUND, 0},
    };
    for (const Case& rxCase : axCases)
    {
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND | Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND, false);
        pxBlock->SetFlag(rxCase.usGroundFlags, true);
        for (u32 u = 0; u < 10; ++u)
            Frame({&xPlayer}, 100);
        EXPECT_EQ(xPlayer.GetActionState(), rxCase.uState) << rxCase.usGroundFlags;
    }
}

// Three hostile NPCs with this human as their target raise it to 3; two do not.
TEST_F(GLYNT_ServerEntity_HumanTest, AHumanTargetedByThreeHostileNPCsFeelsOutnumbered)
{
    TestServerHuman xTarget(100001, SKIN_USARMY);
    std::vector<std::unique_ptr<TestServerHuman>> xHunters;
    for (Tevra_Guid uGuid : {100010, 100011})
    {
        xHunters.push_back(std::make_unique<TestServerHuman>(uGuid, SKIN_MILITIA));
        xHunters.back()->SetAIInventory(new TargetingInventory(xTarget.GetGuid()));
    }
    Frame({&xTarget});
    EXPECT_TRUE(Sent(GLYNT_MSG_HUMAN_REACTION_LEVEL).empty());
    xHunters.push_back(std::make_unique<TestServerHuman>(100012, SKIN_MILITIA));
    xHunters.back()->SetAIInventory(new TargetingInventory(xTarget.GetGuid()));
    Frame({&xTarget}, 250);
    const std::vector<SentToClients> xLevels = Sent(GLYNT_MSG_HUMAN_REACTION_LEVEL);
    ASSERT_EQ(xLevels.size(), 1u);
    EXPECT_EQ(xLevels[0].xData[0], 3u);
}

// ---- The actor level, on humans ----------------------------------------------------------------------------------
namespace
{
struct FakeAI : GLYNT_ActorAI
{
    void PostMessage(u32 uKind, u32 uValue) override { m_xPosted.push_back({uKind, uValue}); }
    void Process(GLYNT_WeaponControlData* pxControl) override
    {
        ++m_uProcessed;
        if (pxControl)
        {
            m_xSeenEye = pxControl->m_xEyePosition;
            pxControl->m_uFlags |= m_uButtons;
            pxControl->m_uTarget = m_uTarget;
        }
    }
    bool IsFreeAI() const override { return m_bFree; }
    bool GetAimDirection(Tevra_Vector_3& rxDirection) const override
    {
        rxDirection = Tevra_Vector_3(1.0f, 0.0f, 0.0f);
        return true;
    }
    bool IsChainFlagged() const override { return m_bChain; }
    void OnKilled(const Tevra_Vector_3& xPoint) override { m_xKills.push_back(xPoint); }

    std::vector<std::pair<u32, u32>> m_xPosted;
    u32 m_uProcessed = 0;
    u32 m_uButtons = 0;
    Tevra_Guid m_uTarget = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 m_xSeenEye;
    bool m_bFree = false;
    bool m_bChain = false;
    std::vector<Tevra_Vector_3> m_xKills;
};

struct RecordingAIInventory : GLYNT_ActorInventory
{
    bool HandleMessage(Tevra_Message*) override { return false; }
    void ActOnControl(const GLYNT_WeaponControlData& rxControl, f32) override { m_xSeen.push_back(rxControl); }
    u32 WriteSnapshot(u8* pBuffer, u32 uSize) const override
    {
        if (uSize < 3)
            return 0;
        pBuffer[0] = 1;
        pBuffer[1] = 2;
        pBuffer[2] = 3;
        return 3;
    }
    bool ReadSnapshot(const u8* pData, u32 uSize) override
    {
        m_xSnapshot.assign(pData, pData + uSize);
        return true;
    }
    std::vector<GLYNT_WeaponControlData> m_xSeen;
    std::vector<u8> m_xSnapshot;
};

class HoldingHuman : public TestServerHuman
{
public:
    using TestServerHuman::TestServerHuman;
    bool IsHoldTimerRunning() const override { return m_bHold; }
    bool m_bHold = false;
};

std::vector<Tevra_Guid> s_xSquad;
std::vector<u32> s_xChat;
Tevra_Guid SquadMember(Tevra_Guid, u32 uIndex)
{
    return uIndex < s_xSquad.size() ? s_xSquad[uIndex] : TEVRA_GUID_UNREGISTERED;
}
u32 SquadLink(Tevra_Guid, Tevra_Guid)
{
    return 7;
}
void Chat(u32 uEvent, Tevra_Guid, Tevra_Guid)
{
    s_xChat.push_back(uEvent);
}
} // namespace

// The AI sees the eyes, fills the buttons and target; the squad link is looked up for a target while a trigger is
// held; the hold timer keeps the triggers off; the AI inventory acts on what is left. Dead or inactive: no AI.
TEST_F(GLYNT_ServerEntity_HumanTest, TheAIFillsTheControlRecordForItsInventory)
{
    GLYNT_ActorHooks xHooks;
    xHooks.pfnGetSquadLink = SquadLink;
    GLYNT_Actor_Hooks::SetHooks(xHooks);
    HoldingHuman xNPC(100001, SKIN_MILITIA);
    FakeAI* pxAI = new FakeAI;
    RecordingAIInventory* pxInventory = new RecordingAIInventory;
    xNPC.SetAI(pxAI);
    xNPC.SetAIInventory(pxInventory);
    xNPC.SetControlRecord(new GLYNT_WeaponControlData);
    pxAI->m_uButtons = GLYNT_WeaponControlData::PRIMARY_HELD | GLYNT_WeaponControlData::RELOAD;
    pxAI->m_uTarget = 100002;

    Frame({&xNPC});
    ASSERT_EQ(pxInventory->m_xSeen.size(), 1u);
    EXPECT_EQ(pxAI->m_xSeenEye.y, -1.6f);
    EXPECT_EQ(pxInventory->m_xSeen[0].m_xAimDirection, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(pxInventory->m_xSeen[0].m_uSpare, 7u);
    EXPECT_TRUE(pxInventory->m_xSeen[0].Has(GLYNT_WeaponControlData::PRIMARY_HELD));

    xNPC.m_bHold = true;
    Frame({&xNPC});
    ASSERT_EQ(pxInventory->m_xSeen.size(), 2u);
    EXPECT_FALSE(pxInventory->m_xSeen[1].Has(GLYNT_WeaponControlData::TRIGGER_BITS));
    EXPECT_TRUE(pxInventory->m_xSeen[1].Has(GLYNT_WeaponControlData::RELOAD));
    EXPECT_EQ(pxInventory->m_xSeen[1].m_uSpare, 0u);

    Tevra_Message* pxDeactivate = Tevra_Network::CreateMessage(GLYNT_MSG_ACTOR_DEACTIVATE, 0, 0);
    pxDeactivate->SetTo(xNPC.GetGuid());
    Tevra_Network::SendToServer(pxDeactivate, true, true);
    Tevra_Network::Update();
    ASSERT_FALSE(xNPC.IsActive());
    EXPECT_TRUE(xNPC.GetDynamicsBlock()->IsExcluded());
    Frame({&xNPC});
    xNPC.SetHealth(0.0f);
    Frame({&xNPC});
    EXPECT_EQ(pxAI->m_uProcessed, 2u);
    GLYNT_Actor_Hooks::SetHooks({});
}

// A kill reaches the chatter, the killer's free AI, or for a player the first NPC of his squad; a player with an
// empty squad, or an NPC not in free AI, tells nobody.
TEST_F(GLYNT_ServerEntity_HumanTest, AKillIsRememberedByTheKillersAI)
{
    GLYNT_ActorHooks xHooks;
    xHooks.pfnGetSquadMember = SquadMember;
    xHooks.pfnChatEvent = Chat;
    GLYNT_Actor_Hooks::SetHooks(xHooks);
    s_xChat.clear();
    TestServerHuman xKiller(100001, SKIN_USARMY);
    FakeAI* pxKillerAI = new FakeAI;
    xKiller.SetAI(pxKillerAI);
    TestServerHuman xPlayer(LOCAL_PLAYER, SKIN_USARMY, GLYNTEntityClass_Player);
    TestServerHuman xMate(100002, SKIN_USARMY);
    FakeAI* pxMateAI = new FakeAI;
    xMate.SetAI(pxMateAI);

    struct Case
    {
        Tevra_Guid uKiller;
        bool bFree;
        std::vector<Tevra_Guid> xSquad;
        size_t uKillerKills, uMateKills;
    };
    const Case axCases[] = {
        {100001, false, {}, 0, 0},
        {100001, true, {}, 1, 0},
        {LOCAL_PLAYER, false, {}, 1, 0},
        {LOCAL_PLAYER, false, {100900, 100002}, 1, 1}, // 100900 is no NPC: the next member is
    };
    Tevra_Guid uVictim = 100100;
    for (const Case& rxCase : axCases)
    {
        pxKillerAI->m_bFree = rxCase.bFree;
        s_xSquad = rxCase.xSquad;
        TestServerHuman xVictim(uVictim++, SKIN_MILITIA);
        xVictim.ApplyDamage(Blow(500.0f, GLYNT_DAMAGE_TYPE_ENVIRONMENT, 3, rxCase.uKiller));
        EXPECT_EQ(pxKillerAI->m_xKills.size(), rxCase.uKillerKills);
        EXPECT_EQ(pxMateAI->m_xKills.size(), rxCase.uMateKills);
    }
    EXPECT_EQ(s_xChat, (std::vector<u32>{1, 2, 1, 2, 1, 2, 1, 2}));
    GLYNT_Actor_Hooks::SetHooks({});
}

// An NPC aims just above and in front of a crouching, still militia NPC and nowhere special otherwise; the chain
// flag is found through the vehicles an actor rides, and a loop of vehicles ends the walk.
TEST_F(GLYNT_ServerEntity_HumanTest, AimPointAndChainFlagFollowTheirRules)
{
    TestServerHuman xShooter(100001, SKIN_USARMY);
    TestServerHuman xTarget(100002, SKIN_MILITIA);
    xTarget.SetPosition(Tevra_Vector_3(0.0f, 0.0f, 10.0f));
    Tevra_Vector_3 xDirection(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(xShooter.GetAimPointAt(xTarget, xDirection));
    EXPECT_EQ(xDirection, Tevra_Vector_3(9.0f, 9.0f, 9.0f));
    xTarget.SetPosture(GLYNT_ServerEntity_Human::POSTURE_CROUCHING);
    ASSERT_TRUE(xShooter.GetAimPointAt(xTarget, xDirection));
    Tevra_Vector_3 xExpected = Tevra_Vector_3(0.0f, -1.0f - 0.3f, 10.1f) - Tevra_Vector_3(0.0f, -1.6f, 0.0f);
    xExpected.Normalise();
    EXPECT_NEAR(xDirection.y, xExpected.y, 1e-5f);
    EXPECT_NEAR(xDirection.z, xExpected.z, 1e-5f);

    TestVehicle xTruck(200001, GLYNTEntityClass_WheeledVehicle, 0);
    TestVehicle xTrailer(200002, GLYNTEntityClass_WheeledVehicle, 0);
    xShooter.SetVehicleAttachedTo(xTruck.GetGuid());
    xTruck.SetVehicleAttachedTo(xTrailer.GetGuid());
    xTrailer.SetVehicleAttachedTo(xTruck.GetGuid());
    EXPECT_FALSE(xShooter.IsFlaggedByAIChain());
    FakeAI* pxTrailerAI = new FakeAI;
    pxTrailerAI->m_bChain = true;
    xTrailer.SetAI(pxTrailerAI);
    EXPECT_TRUE(xShooter.IsFlaggedByAIChain());
    xShooter.SetVehicleAttachedTo(TEVRA_GUID_UNREGISTERED);
}

// After a saved game the AI inventory becomes a copy of the server inventory.
TEST_F(GLYNT_ServerEntity_HumanTest, ALoadedActorCopiesItsServerInventoryIntoItsAIInventory)
{
    TestServerHuman xPlayer(LOCAL_PLAYER, SKIN_USARMY, GLYNTEntityClass_Player);
    RecordingAIInventory* pxServer = new RecordingAIInventory;
    RecordingAIInventory* pxAI = new RecordingAIInventory;
    xPlayer.SetServerInventory(pxServer);
    xPlayer.SetAIInventory(pxAI);
    xPlayer.OnLoadedFromSave();
    EXPECT_EQ(pxAI->m_xSnapshot, (std::vector<u8>{1, 2, 3}));
    EXPECT_EQ(xPlayer.GetSpreadFactor(), 1.0f);
}

// ---- The server NPC ------------------------------------------------------------------------------------------------
namespace
{
class TestNPC : public GLYNT_ServerEntity_NPC
{
public:
    TestNPC(Tevra_Guid uGuid, u32 uSkin) : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), GLYNT_ServerEntity_NPC(uGuid)
    {
        SetSkin(uSkin);
        SetHealth(100.0f);
    }
};

struct AmmoInventory : GLYNT_ActorInventory
{
    bool HandleMessage(Tevra_Message*) override { return false; }
    s32 GetHeldWeaponType() const override { return m_iWeapon; }
    s32 GetHeldWeaponState() const override { return m_iState; }
    s32 GetPrimaryWeapon() const override { return m_iWeapon; }
    bool GetSlotRounds(u32 uSlot, u32& ruRounds) const override
    {
        ruRounds = m_auRounds[uSlot];
        return true;
    }
    void SetSlotRounds(u32 uSlot, u32 uRounds) override { m_auRounds[uSlot] = uRounds; }
    s32 m_iWeapon = GLYNT_WEAPON_AK47;
    s32 m_iState = 0;
    u32 m_auRounds[2] = {30, 30};
};

std::vector<Tevra_Guid> s_xCorpses;
void AddCorpse(Tevra_Guid uGuid)
{
    s_xCorpses.push_back(uGuid);
}
bool NoPanicStartPoint(Tevra_Guid, GLYNT_StartPointInfo& rxInfo)
{
    rxInfo.m_uFlags = GLYNT_StartPointInfo::FLAG_NO_PANIC;
    return true;
}
struct ScriptedAI : FakeAI
{
    Tevra_Guid GetCurrentWidget() const override { return 300001; }
};
} // namespace

// Hits by region and side: the state and its time; a second hit replaces the first; the time runs out to state 0;
// the head gives nothing, nor does a fellow militiaman's shot.
TEST_F(GLYNT_ServerEntity_HumanTest, AnNPCReactsToAHitByRegionAndSide)
{
    TestNPC xNPC(100001, SKIN_MILITIA);
    TestNPC xMate(100002, SKIN_MILITIA);
    const Tevra_Vector_3 xAhead(0.0f, -1.0f, 5.0f), xBehind(0.0f, -1.0f, -5.0f);
    struct Case
    {
        s32 iLocation;
        Tevra_Vector_3 xFrom;
        Tevra_Guid uAttacker;
        u32 uState;
        f32 fBusy;
    };
    // Location 1 lies in region 4, 27 in region 0, 6 in the head; 34 is no node.
    const Case axCases[] = {
        {1, xAhead, 100500, 17, 3.733f},
        {1, xBehind, 100500, 18, 1.0f},          // replaces the first
        {1, xAhead, xMate.GetGuid(), 18, 1.0f},  // a fellow militiaman: nothing
        {6, xAhead, 100500, 18, 1.0f},
        {34, xAhead, 100500, 18, 1.0f},
        {27, xBehind, 100500, 13, 2.5f},
    };
    for (const Case& rxCase : axCases)
    {
        xNPC.SetHealth(100.0f);
        xNPC.ApplyDamage(Blow(1.0f, GLYNT_DAMAGE_TYPE_BULLET, rxCase.iLocation, rxCase.uAttacker, rxCase.xFrom));
        EXPECT_EQ(xNPC.GetActionState(), rxCase.uState);
        EXPECT_FLOAT_EQ(xNPC.GetBusyTimer(), rxCase.fBusy);
    }
    EXPECT_FALSE(xNPC.IsFree());
    for (u32 u = 0; u < 14; ++u)
        Frame({&xNPC}, 200);
    EXPECT_EQ(xNPC.GetActionState(), 0u);
    EXPECT_TRUE(xNPC.IsFree());
}

// A death registers the corpse and clears the scan mark unless the knife did it; flag 7 tells which.
TEST_F(GLYNT_ServerEntity_HumanTest, AnNPCsDeathRegistersTheCorpseAndTheScanMark)
{
    GLYNT_ActorHooks xHooks;
    xHooks.pfnAddCorpse = AddCorpse;
    GLYNT_Actor_Hooks::SetHooks(xHooks);
    s_xCorpses.clear();
    TestNPC xKnifed(100001, SKIN_MILITIA);
    xKnifed.ApplyDamage(Blow(500.0f, GLYNT_DAMAGE_TYPE_KNIFE, 3, 100500));
    EXPECT_NE(xKnifed.GetNPCFlags() & GLYNT_ServerEntity_NPC::FLAG_KNIFED, 0u);
    EXPECT_TRUE(Sent(GLYNT_MSG_NPC_CLEAR_SCAN_MARK).empty());
    TestNPC xShot(100002, SKIN_MILITIA);
    xShot.ApplyDamage(Blow(500.0f, GLYNT_DAMAGE_TYPE_BULLET, 3, 100500));
    EXPECT_EQ(xShot.GetNPCFlags() & GLYNT_ServerEntity_NPC::FLAG_KNIFED, 0u);
    const std::vector<SentToClients> xMarks = Sent(GLYNT_MSG_NPC_CLEAR_SCAN_MARK);
    ASSERT_EQ(xMarks.size(), 1u);
    EXPECT_EQ(xMarks[0].uFrom, xShot.GetGuid());
    EXPECT_EQ(s_xCorpses, (std::vector<Tevra_Guid>{100001, 100002}));
    GLYNT_Actor_Hooks::SetHooks({});
}

// A blast within 15 m (heights counting five times) makes a militiaman duck toward its side; 3 m straight above
// does not. A jam costs the AK47's shot and holds state 24, but leaves a seat's state alone.
TEST_F(GLYNT_ServerEntity_HumanTest, BlastsAndJamsFollowTheirReachAndTheSeat)
{
    TestNPC xNPC(100001, SKIN_MILITIA);
    xNPC.ReactToExplosion(Tevra_Vector_3(0.0f, -3.0f, 0.0f));
    EXPECT_EQ(xNPC.GetActionState(), 0u);
    xNPC.ReactToExplosion(Tevra_Vector_3(0.0f, 0.0f, -14.0f));
    EXPECT_EQ(xNPC.GetActionState(), GLYNT_ServerEntity_NPC::STATE_BLAST_BEHIND);
    EXPECT_FLOAT_EQ(xNPC.GetBusyTimer(), 2.0f);
    EXPECT_GE(xNPC.GetReactionLevel(), 3u);

    TestNPC xGunner(100002, SKIN_MILITIA);
    EXPECT_FALSE(xGunner.StartWeaponJam()); // no AI inventory, no AK47
    AmmoInventory* pxInventory = new AmmoInventory;
    xGunner.SetAIInventory(pxInventory);
    EXPECT_TRUE(xGunner.StartWeaponJam());
    EXPECT_EQ(xGunner.GetActionState(), GLYNT_ServerEntity_NPC::STATE_JAM);
    EXPECT_FLOAT_EQ(xGunner.GetBusyTimer(), 2.666f);
    pxInventory->m_iState = GLYNT_WEAPONSTATE_RELOADING;
    EXPECT_FALSE(xGunner.StartWeaponJam());
}

// Civilians panic when hit and calm down when the panic runs out, unless their start point keeps them calm.
TEST_F(GLYNT_ServerEntity_HumanTest, CiviliansPanicUnlessTheirStartPointKeepsThemCalm)
{
    TestNPC xCivilian(100001, 20);
    ASSERT_TRUE(xCivilian.IsCivilian());
    xCivilian.ApplyDamage(Blow(1.0f, GLYNT_DAMAGE_TYPE_BULLET, 3, 100500));
    EXPECT_EQ(xCivilian.GetCivilianBehaviour(), GLYNT_ServerEntity_NPC::CIVILIAN_PANIC);
    EXPECT_GE(xCivilian.GetPanicTimer(), 20.0f);
    EXPECT_FALSE(Sent(GLYNT_MSG_HUMAN_SIGNAL).empty());
    for (u32 u = 0; u < 210; ++u) // 42 s: the longest panic is 40 s
        Frame({&xCivilian}, 200);
    EXPECT_EQ(xCivilian.GetCivilianBehaviour(), GLYNT_ServerEntity_NPC::CIVILIAN_NORMAL);

    GLYNT_ActorHooks xHooks;
    xHooks.pfnGetStartPoint = NoPanicStartPoint;
    GLYNT_Actor_Hooks::SetHooks(xHooks);
    TestNPC xCalm(100002, 20);
    xCalm.SetAI(new ScriptedAI);
    xCalm.SetCivilianBehaviour(GLYNT_ServerEntity_NPC::CIVILIAN_PANIC);
    xCalm.ApplyDamage(Blow(1.0f, GLYNT_DAMAGE_TYPE_BULLET, 3, 100500));
    EXPECT_EQ(xCalm.GetCivilianBehaviour(), GLYNT_ServerEntity_NPC::CIVILIAN_NORMAL);
    GLYNT_Actor_Hooks::SetHooks({});
}

// Empty weapon slots refill to 90 each frame; the 60-byte update carries the behaviour and the shot-at flag, which
// each update clears; the 80-byte create record follows it with the human create record.
TEST_F(GLYNT_ServerEntity_HumanTest, AnNPCsAmmunitionNeverRunsOutAndItsRecordsCarryItsFields)
{
    TestNPC xNPC(100001, SKIN_MILITIA);
    AmmoInventory* pxInventory = new AmmoInventory;
    xNPC.SetServerInventory(pxInventory);
    xNPC.SetAIInventory(new AmmoInventory); // armed: no civilian
    pxInventory->m_auRounds[1] = 0;
    Frame({&xNPC});
    EXPECT_EQ(pxInventory->m_auRounds[0], 30u);
    EXPECT_EQ(pxInventory->m_auRounds[1], 90u);

    xNPC.OnShotAt();
    u8 auRecord[GLYNT_ServerEntity_NPC::UPDATE_SIZE];
    ASSERT_TRUE(xNPC.FillUpdate(auRecord, sizeof(auRecord), true));
    Tevra_RecordReader xReader(auRecord, sizeof(auRecord));
    GLYNT_HumanUpdateRecord xHuman;
    xHuman.Read(xReader);
    EXPECT_EQ(xReader.ReadU32(), 1u);
    EXPECT_EQ(xReader.ReadU32(), 1u);
    ASSERT_FALSE(xReader.Failed());
    EXPECT_EQ(xHuman.m_uWeaponType, static_cast<u32>(GLYNT_WEAPON_AK47));
    EXPECT_EQ(xNPC.GetNPCFlags() & GLYNT_ServerEntity_NPC::FLAG_SHOT_AT, 0u);

    const s32 iMachine = 1;
    xNPC.WriteCreateMessage(Tevra_Network::GetMachinePlayer(iMachine, 0));
    Tevra_Network::Flush();
    Tevra_Network::FlushPending();
    bool bFound = false;
    for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
    {
        if (rxSent.uMessageId != GLYNT_MSG_CLIENTCREATE)
            continue;
        bFound = true;
        ASSERT_EQ(rxSent.xData.size(), GLYNT_ServerEntity_NPC::CREATE_SIZE);
        Tevra_RecordReader xCreate(rxSent.xData.data() + GLYNT_ServerEntity_NPC::UPDATE_SIZE, GLYNT_HumanCreateRecord::SIZE);
        GLYNT_HumanCreateRecord xRecord;
        xRecord.Read(xCreate);
        ASSERT_FALSE(xCreate.Failed());
        EXPECT_EQ(xRecord.m_iSkin, static_cast<s32>(SKIN_MILITIA));
        EXPECT_TRUE(rxSent.bGuaranteed);
    }
    EXPECT_TRUE(bFound);
}

// Mission messages come only from the host's own logic; a player's squad mate answers a gesture command; the
// saved state round-trips and a bad one is refused whole.
TEST_F(GLYNT_ServerEntity_HumanTest, ScriptMessagesAreTheHostsAndTheSavedStateRoundTrips)
{
    TestNPC xNPC(100001, SKIN_USARMY);
    RemoteReportCapture xReports;
    FakeReceive(1, 0x8010, xNPC.GetGuid(), 1001, {});
    FakeReceive(1, 0x8020, xNPC.GetGuid(), 1001, {});
    Tevra_Network::Update();
    EXPECT_TRUE(xNPC.CanSignal());
    EXPECT_FALSE(xNPC.IsHoldTimerRunning());
    EXPECT_GE(xReports.Count(), 2u);

    AssertCapture xNoStartPoint; // this NPC was placed by no start point: its spread keeps a report
    xNPC.SetAI(new FakeAI);
    for (u16 uId : {0x8010, 0x8020, 0x801C})
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uId, 0, 0);
        pxMessage->SetTo(xNPC.GetGuid());
        Tevra_Network::SendToServer(pxMessage, true, true);
    }
    Tevra_Network::Update();
    EXPECT_FALSE(xNPC.CanSignal());
    EXPECT_TRUE(xNPC.IsHoldTimerRunning());
    EXPECT_EQ(xNPC.GetSpeedGrade(), 2);

    struct GestureAI : FakeAI
    {
        bool AcceptsCommand(u32) const override { return true; }
    };
    xNPC.SetAI(new GestureAI);
    xNPC.SetAIInventory(new AmmoInventory);
    std::vector<u8> xCommand = LittleEndian32({15, 0, 0, 0});
    FakeReceive(1, GLYNT_MSG_ACTION_COMMAND, xNPC.GetGuid(), 1001, xCommand);
    Tevra_Network::Update();
    EXPECT_EQ(xNPC.GetActionState(), GLYNT_ServerEntity_Human::ACTION_GESTURE_A);
    EXPECT_FLOAT_EQ(xNPC.GetBusyTimer(), 5.0f);

    u8 auState[GLYNT_NPCSavedState::SIZE];
    Tevra_RecordWriter xWriter(auState, sizeof(auState));
    xNPC.WriteSavedState(xWriter);
    TestNPC xRestored(100002, SKIN_USARMY);
    ASSERT_TRUE(xRestored.ReadSavedState(auState, sizeof(auState)));
    EXPECT_FALSE(xRestored.CanSignal());
    EXPECT_TRUE(xRestored.IsHoldTimerRunning());
    EXPECT_EQ(xRestored.GetSpeedGrade(), 2);
    auState[4] = 3; // a civilian behaviour of 3
    TestNPC xRefused(100003, SKIN_USARMY);
    EXPECT_FALSE(xRefused.ReadSavedState(auState, sizeof(auState)));
    EXPECT_TRUE(xRefused.CanSignal());
}

// The four speed-grade messages set the grade and the alerted profile together, in any order; another machine's
// is refused with a report and changes neither.
TEST_F(GLYNT_ServerEntity_HumanTest, SpeedGradeMessagesSetTheAlertedProfileOnlyFromTheHost)
{
    TestNPC xNPC(100001, SKIN_MILITIA);
    EXPECT_EQ(xNPC.GetAlertedProfile(), 0);
    EXPECT_EQ(xNPC.GetSpeedGrade(), 1);

    RemoteReportCapture xReports;
    FakeReceive(1, 0x8022, xNPC.GetGuid(), 1001, {});
    Tevra_Network::Update();
    EXPECT_EQ(xReports.Count(), 1u);
    EXPECT_EQ(xNPC.GetAlertedProfile(), 0);
    EXPECT_EQ(xNPC.GetSpeedGrade(), 1);

    AssertCapture xNoStartPoint; // the speed factor asks the AI for a start point this NPC has none of
    xNPC.SetAI(new FakeAI);
    const std::pair<u16, s32> axCases[] = {{0x8022, 3}, {0x801B, 1}, {0x801C, 2}, {0x801A, 0}, {0x8022, 3}};
    for (const auto& [uId, iValue] : axCases)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uId, 0, 0);
        pxMessage->SetTo(xNPC.GetGuid());
        Tevra_Network::SendToServer(pxMessage, true, true);
        Tevra_Network::Update();
        EXPECT_EQ(xNPC.GetAlertedProfile(), iValue) << std::hex << uId;
        EXPECT_EQ(xNPC.GetSpeedGrade(), iValue) << std::hex << uId;
    }
    EXPECT_EQ(xReports.Count(), 1u);
}

// The dives' action requests 44..47 are taken, survive the NPC's frame and reach the clients' update record.
TEST_F(GLYNT_ServerEntity_HumanTest, DiveRequestsReachTheUpdateRecord)
{
    TestNPC xNPC(100001, SKIN_MILITIA);
    for (u32 uState = GLYNT_HUMAN_ACTION_ONE_SHOT_0; uState <= GLYNT_HUMAN_ACTION_ONE_SHOT_3; ++uState)
    {
        ASSERT_TRUE(xNPC.SetActionRequest(uState));
        Frame({&xNPC});
        EXPECT_EQ(xNPC.GetActionState(), uState);
        u8 auRecord[GLYNT_ServerEntity_NPC::UPDATE_SIZE] = {};
        ASSERT_TRUE(xNPC.FillUpdate(auRecord, sizeof(auRecord), false));
        EXPECT_EQ(auRecord[44], uState);
    }
    ASSERT_TRUE(xNPC.SetActionRequest(GLYNT_HUMAN_ACTION_ON_FOOT));
    EXPECT_EQ(xNPC.GetActionState(), 0u);
}

// A checkpoint record: the NPC's state, the actor's head and the physical object read back into a fresh NPC; a
// head with an unknown flag gives the record up and changes nothing.
TEST_F(GLYNT_ServerEntity_HumanTest, AnNPCsRecordRoundTripsAndABadHeadIsRefused)
{
    TestNPC xNPC(100001, SKIN_USARMY);
    TestVehicle xTruck(200001, GLYNTEntityClass_WheeledVehicle, 0);
    xNPC.SetVehicleAttachedTo(xTruck.GetGuid());
    GLYNT_AnimSequenceRecord xSequence;
    xSequence.m_uSequenceID = 4;
    xSequence.m_fStartTime = 2.5f;
    xNPC.SetAnimationSequence(xSequence);
    Tevra_Message* pxSilence = Tevra_Network::CreateMessage(0x8010, 0, 0);
    pxSilence->SetTo(xNPC.GetGuid());
    Tevra_Network::SendToServer(pxSilence, true, true);
    Tevra_Network::Update();

    std::vector<u8> xSaved(xNPC.GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
    xNPC.WriteChunkBuffer(xOut);
    ASSERT_EQ(static_cast<u32>(xOut.Tell()), xSaved.size());

    TestNPC xBack(100002, SKIN_USARMY);
    Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
    xBack.ReadChunkBuffer(xIn);
    ASSERT_FALSE(Tevra_EntityRecord::IsRefused(xIn));
    EXPECT_EQ(xBack.GetVehicleAttachedTo(), xTruck.GetGuid());
    EXPECT_EQ(xBack.GetAnimationSequence().m_uSequenceID, 4u);
    EXPECT_TRUE(xBack.GetDynamicsBlock()->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE));
    EXPECT_FALSE(xBack.CanSignal());

    xSaved[GLYNT_NPCSavedState::SIZE + 32] |= 0x10; // an actor flag the head does not know
    TestNPC xRefused(100003, SKIN_USARMY);
    Tevra_Chunk_MemoryStream xBad(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
    {
        InputRefusalCapture xCapture;
        xRefused.ReadChunkBuffer(xBad);
        EXPECT_TRUE(xCapture.HasMessage("Unknown actor record flags"));
    }
    EXPECT_TRUE(Tevra_EntityRecord::IsRefused(xBad));
    EXPECT_EQ(xRefused.GetVehicleAttachedTo(), TEVRA_GUID_UNREGISTERED);
    xNPC.SetVehicleAttachedTo(TEVRA_GUID_UNREGISTERED);
    xBack.SetVehicleAttachedTo(TEVRA_GUID_UNREGISTERED);
}

// The holder an NPC's AI inventory is made for answers the target query a bullet gun's odds read: a standing
// human's box gives its middle, its 2 m height, its 0.7 m width and depth and their diagonal; a crouched body's
// lower box its lower middle; nothing for a GUID with no body here or for the NPC itself.
namespace
{
GLYNT_Inventory_Owner* s_pxNPCInventoryHolder = nullptr;
GLYNT_ActorInventory* NPCHolderRecordingInventory(Tevra_Guid, GLYNT_Inventory_Owner* pxOwner)
{
    s_pxNPCInventoryHolder = pxOwner;
    return new AmmoInventory;
}
} // namespace

TEST_F(GLYNT_ServerEntity_HumanTest, AnNPCsInventoryHolderKnowsItsTargetsBox)
{
    GLYNT_ActorHooks xHooks;
    xHooks.pfnCreateAIInventory = &NPCHolderRecordingInventory;
    GLYNT_Actor_Hooks::SetHooks(xHooks);
    TestNPC xNPC(100001, SKIN_MILITIA);
    xNPC.CreateInventories(false, 0);
    ASSERT_TRUE(s_pxNPCInventoryHolder);
    TestServerHuman xTarget(100002, SKIN_USARMY);
    xTarget.SetPosition(Tevra_Vector_3(4.0f, 0.0f, 10.0f));

    Tevra_Vector_3 xAt;
    f32 fDiagonal = 0.0f, fX = 0.0f, fZ = 0.0f, fHeight = 0.0f;
    ASSERT_TRUE(s_pxNPCInventoryHolder->GetTargetInfo(xTarget.GetGuid(), xAt, fDiagonal, fX, fZ, fHeight));
    EXPECT_NEAR(xAt.x, 4.0f, 1e-4f);
    EXPECT_NEAR(xAt.y, -1.0f, 1e-4f); // y points down: the middle of the standing body
    EXPECT_NEAR(xAt.z, 10.0f, 1e-4f);
    EXPECT_NEAR(fHeight, 2.0f, 1e-4f);
    EXPECT_NEAR(fX, 0.7f, 1e-4f);
    EXPECT_NEAR(fZ, 0.7f, 1e-4f);
    EXPECT_NEAR(fDiagonal, std::sqrt(0.49f + 4.0f + 0.49f), 1e-4f);

    // A body whose shape changes (a crouch) is measured by the box it has now.
    xTarget.GetDynamicsBlock()->SetCollisionObject(GLYNT_BoundingBox_System::GetBoundingBox(1));
    ASSERT_TRUE(s_pxNPCInventoryHolder->GetTargetInfo(xTarget.GetGuid(), xAt, fDiagonal, fX, fZ, fHeight));
    EXPECT_NEAR(fHeight, 1.3f, 1e-4f);
    EXPECT_NEAR(xAt.y, -0.65f, 1e-4f);

    EXPECT_FALSE(s_pxNPCInventoryHolder->GetTargetInfo(100077, xAt, fDiagonal, fX, fZ, fHeight));
    EXPECT_FALSE(s_pxNPCInventoryHolder->GetTargetInfo(xNPC.GetGuid(), xAt, fDiagonal, fX, fZ, fHeight));
    EXPECT_FALSE(s_pxNPCInventoryHolder->GetTargetInfo(TEVRA_GUID_UNREGISTERED, xAt, fDiagonal, fX, fZ, fHeight));
    s_pxNPCInventoryHolder = nullptr;
    GLYNT_Actor_Hooks::SetHooks({});
}
