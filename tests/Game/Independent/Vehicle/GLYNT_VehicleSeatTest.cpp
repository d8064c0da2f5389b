// Vehicle seats and the gun turret on a host with one remote machine: seating and leaving, the mounted turret's
// seat, a dead gunner, the exit and entry switches, the host's sender check on seat, permission and use messages,
// saved records, the turret's limits, its client half's pan, tilt and use test; a vehicle that carries standing
// passengers: the grenades, satchel charges and claymores lying on it ride along with it (turned as it turns, and
// without the ride counting as their own flight), and a player leaving one of its seats gets up where he sat.

#include "Game/Independent/Vehicle/GLYNT_ClientEntity_Vehicle.h"
#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ClientEntity_GunTurret.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_GunTurretRecords.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ServerEntity_GunTurret.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr Tevra_Guid SEATS_REMOTE_PLAYER = 1001;
constexpr Tevra_Guid SEATS_OTHER_PLAYER = 1000;
constexpr Tevra_Guid SEATS_TURRET = 100200;
constexpr Tevra_Guid SEATS_TRUCK = 100300;
constexpr Tevra_Guid SEATS_OTHER_TRUCK = 100310;
constexpr Tevra_Guid SEATS_NPC = 100400;

// A stand-in human of either class: a player's GUID and class, or an NPC's.
class SeatsTestActor : public GLYNT_ServerEntity_Actor
{
public:
    SeatsTestActor(Tevra_Guid uGuid, u16 uClassification)
        : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_Actor(uGuid, uClassification)
    {
    }
    s32 GetTeam() const override { return 1; }
};

// A stand-in human with a body in the dynamics world: the standing human's box.
class SeatsPushActor : public SeatsTestActor
{
public:
    explicit SeatsPushActor(Tevra_Guid uGuid)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), SeatsTestActor(uGuid, GLYNTEntityClass_NPC)
    {
        if (AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_DYNAMIC))
            GetDynamicsBlock()->SetCollisionObject(GLYNT_BoundingBox_System::GetBoundingBox(0));
        SetHealth(100.0f);
    }
};

// A player's body as internet play has it: moved by his commands, out of the dynamics world's own update always.
class SeatsCommandMovedActor : public SeatsPushActor
{
public:
    explicit SeatsCommandMovedActor(Tevra_Guid uGuid)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), SeatsPushActor(uGuid)
    {
        GetDynamicsBlock()->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE, true);
    }
    bool IsBodyAlwaysOwnerMoved() const override { return true; }
};

// A two-seat truck whose skin is the turret test skin (seat markers 1 and 2).
class SeatsTestTruck : public GLYNT_ServerEntity_Vehicle
{
public:
    explicit SeatsTestTruck(Tevra_Guid uGuid)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_WheeledVehicle),
          GLYNT_ServerEntity_Vehicle(uGuid, GLYNTEntityClass_WheeledVehicle)
    {
    }
    s32 GetTeam() const override { return 1; }
    s32 GetMaxNumAttachedActors() const override { return 2; }
    u32 GetSkinNameHash() const override { return Tevra_HashName("turret_mg"); }
};

// The truck as a carrier of standing passengers.
class SeatsCarryingTruck : public SeatsTestTruck
{
public:
    explicit SeatsCarryingTruck(Tevra_Guid uGuid)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_WheeledVehicle), SeatsTestTruck(uGuid)
    {
    }
    bool CarriesSemiAttached() const override { return true; }
};

// What a carrier's tests add to the seats' world for their span: a co-operative game (the one kind that carries
// players), the charges' create messages taken (this machine builds no client halves), and the truck 2 m wide,
// 1 m tall and 5 m long, its seat 0 on its roof.
struct SeatsCarryWorld
{
    SeatsCarryWorld()
    {
        Tevra_Project_Entity::Hooks xEntityHooks;
        xEntityHooks.pfnHandleUntargetedMessage = [](Tevra_Message*) { return true; };
        Tevra_Project_Entity::SetHooks(xEntityHooks);
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_COOP);
        Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkin(Tevra_HashName("turret_mg"));
        pxSkin->SetCollisionBox(Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 0.0f, -2.5f, 2.5f));
        pxSkin->MarkerPoints[0].Position = Tevra_Vector_3(0.0f, -1.2f, -1.0f);
    }
    ~SeatsCarryWorld()
    {
        GLYNT_Core::SetGameTypeID(m_iGameType);
        Tevra_Project_Entity::SetHooks(Tevra_Project_Entity::Hooks());
    }
    s32 m_iGameType = GLYNT_Core::GetGameTypeID();
};

bool SeatsIgnoreMessage(Tevra_Message*)
{
    return true;
}

std::vector<u8> SeatsWords(std::initializer_list<u32> xWords)
{
    std::vector<u8> xData(xWords.size() * 4);
    Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
    for (const u32 uWord : xWords)
        xWriter.WriteU32(uWord);
    return xData;
}
} // namespace

class VehicleSeatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, SeatsIgnoreMessage, SeatsIgnoreMessage, 1, 8, 4, nullptr));
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        Tevra_Entity_System::Init();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(
            [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
        Tevra_Animation_System::Initialise();
        // The turret's skin: seat 0 one metre behind and half a metre up, its detach point two metres to the side.
        Tevra_Hierarchy_Skin* pxSkin = nullptr;
        ASSERT_TRUE(Tevra_Hierarchy_System::CreateSkin("turret_mg", pxSkin));
        ASSERT_TRUE(pxSkin->Initialise(0, 1));
        pxSkin->ParentBone[0] = -1;
        pxSkin->CalculateRestTransforms();
        pxSkin->NumberOfMarkerPoints = 3;
        pxSkin->MarkerPoints = TEVRA_NEW_ARRAY(Tevra_Hierarchy_MarkerPoint, 3);
        const char* apcNames[3] = {"bloke1", "detach1", "bloke2"};
        const Tevra_Vector_3 axAt[3] = {{0.0f, -0.5f, -1.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, -0.5f, 3.0f}};
        for (s32 i = 0; i < 3; ++i)
        {
            pxSkin->MarkerPoints[i].Position = axAt[i];
            pxSkin->MarkerPoints[i].BoneIndex = 0;
            pxSkin->MarkerPoints[i].NameHash = Tevra_HashName(apcNames[i]);
        }
    }
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        Tevra_Animation_System::Shutdown();
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }
    static void SendRemote(u16 uMessageId, Tevra_Guid uTo, Tevra_Guid uFrom, const std::vector<u8>& xData = {})
    {
        FakeReceive(1, uMessageId, uTo, uFrom, xData);
        Tevra_Network::Update();
    }
    static void SendLocal(u16 uMessageId, Tevra_Guid uTo, const std::vector<u8>& xData = {}, Tevra_Guid uFrom = 0)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), 0);
        ASSERT_NE(pxMessage, nullptr);
        if (!xData.empty())
            std::copy(xData.begin(), xData.end(), static_cast<u8*>(pxMessage->GetData()));
        pxMessage->SetTo(uTo);
        pxMessage->SetFrom(uFrom == 0 ? uTo : uFrom);
        Tevra_Entity_Server::FindEntity(uTo)->HandleMessage(pxMessage);
        Tevra_Network::FreeMessage(pxMessage);
    }
    static GLYNT_ServerEntity_GunTurret* MakeTurret(Tevra_Guid uGuid, u32 uLimits = 0x2D2DB4B4u, s32 iType = 0)
    {
        return GLYNT_ServerEntity_GunTurret::CreateAtStartPoint(uGuid, Tevra_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, iType,
                                                                TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED,
                                                                uLimits);
    }
    // A charge of the class whose box lies 2 cm above the truck's roof, 1 m ahead of its middle.
    static GLYNT_ServerEntity_Projectile* LayOnRoof(u16 uClassification)
    {
        const Tevra_Guid uGuid = GLYNT_ServerEntity_Projectile::Create(
            uClassification, Tevra_Vector_3(0.0f, -3.0f, 1.0f), Tevra_Matrix::Identity, 0.0f, TEVRA_GUID_UNREGISTERED,
            TEVRA_GUID_UNREGISTERED, 19);
        GLYNT_ServerEntity_Projectile* pxCharge = GLYNT_ServerEntity_Projectile::FindProjectile(uGuid);
        if (!pxCharge || !pxCharge->GetDynamicsBlock())
            return nullptr;
        const f32 fBelow = pxCharge->GetDynamicsBlock()->GetWorldBox().MaxY - (-3.0f);
        pxCharge->SetPosition(Tevra_Vector_3(0.0f, -1.02f - fBelow, 1.0f));
        return pxCharge;
    }
    // The charge's last position as its saved state keeps it (after the kind's words, the flags and the velocity).
    static Tevra_Vector_3 LastPosition(const GLYNT_ServerEntity_Projectile& rxCharge, u32 uKindBytes)
    {
        std::vector<u8> xBytes(rxCharge.GetChunkBufferSize());
        Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
        rxCharge.WriteChunkBuffer(xOut);
        Tevra_RecordReader xReader(xBytes.data() + uKindBytes + 16, 12);
        const f32 fX = xReader.ReadF32();
        const f32 fY = xReader.ReadF32();
        return Tevra_Vector_3(fX, fY, xReader.ReadF32());
    }
    static SeatsTestActor* MakeActor(Tevra_Guid uGuid)
    {
        return TEVRA_NEW SeatsTestActor(uGuid, uGuid < 100000 ? GLYNTEntityClass_Player : GLYNTEntityClass_NPC);
    }

    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
};

TEST_F(VehicleSeatTest, AnActorIsSeatedOnceAndLeavesOnlyAsTheSwitchesAllow)
{
    GLYNT_ServerEntity_GunTurret* pxTurret = MakeTurret(SEATS_TURRET);
    ASSERT_NE(pxTurret, nullptr);
    SeatsTestActor* pxPlayer = MakeActor(SEATS_REMOTE_PLAYER);
    SeatsTestActor* pxNPC = MakeActor(SEATS_NPC);

    ASSERT_TRUE(pxTurret->AttachActor(SEATS_REMOTE_PLAYER, 0));
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), SEATS_REMOTE_PLAYER);
    EXPECT_EQ(pxPlayer->GetVehicleAttachedTo(), SEATS_TURRET);
    EXPECT_EQ(pxTurret->CountAttachedActors(1, 0), 1u);

    {
        // A taken seat, a seat the turret lacks, the turret itself, an actor already riding: reported, refused.
        InputRefusalCapture xRefusals;
        EXPECT_FALSE(pxTurret->AttachActor(SEATS_NPC, 0));
        EXPECT_FALSE(pxTurret->AttachActor(SEATS_NPC, 1));
        EXPECT_FALSE(pxTurret->AttachActor(SEATS_TURRET, 0));
        EXPECT_EQ(xRefusals.Count(), 3u);
        EXPECT_TRUE(xRefusals.HasMessage("trying to attach to itself"));
    }
    EXPECT_EQ(pxNPC->GetVehicleAttachedTo(), TEVRA_GUID_UNREGISTERED);

    // No player leaves while exit is off; the level's message switches it back on.
    SendLocal(GLYNT_MSG_VEHICLE_DISALLOWEXIT, SEATS_TURRET);
    EXPECT_FALSE(pxTurret->DetachActor(SEATS_REMOTE_PLAYER, TEVRA_GUID_UNREGISTERED));
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), SEATS_REMOTE_PLAYER);
    SendLocal(GLYNT_MSG_VEHICLE_ALLOWEXIT, SEATS_TURRET);
    EXPECT_TRUE(pxTurret->DetachActor(SEATS_REMOTE_PLAYER, TEVRA_GUID_UNREGISTERED));
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(pxPlayer->GetVehicleAttachedTo(), TEVRA_GUID_UNREGISTERED);
    // Put down at the detach marker, two metres to the side.
    EXPECT_NEAR(pxPlayer->Tevra_ServerEntity_PhysicalObject::GetPosition().x, 2.0f, 1e-4f);

    // A dead actor stays seated until he is deleted; his own request takes him out.
    ASSERT_TRUE(pxTurret->AttachActor(SEATS_NPC, 0));
    pxNPC->SetHealth(0.0f);
    EXPECT_FALSE(pxTurret->DetachActor(SEATS_NPC, TEVRA_GUID_UNREGISTERED));
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), SEATS_NPC);
    EXPECT_TRUE(pxTurret->DetachOnRequest(SEATS_NPC));
    EXPECT_EQ(pxNPC->GetVehicleAttachedTo(), TEVRA_GUID_UNREGISTERED);
}

// A rider's body leaves the dynamics world's own update while he rides and comes back when he gets off; a body
// its owner always moves (a player's with internet play) is out of it already and stays out, without complaint.
TEST_F(VehicleSeatTest, ARidersBodyLeavesTheMainUpdateUnlessItsOwnerAlwaysMovesIt)
{
    GLYNT_ServerEntity_GunTurret* pxTurret = MakeTurret(SEATS_TURRET);
    ASSERT_NE(pxTurret, nullptr);
    SeatsPushActor* pxWalker = TEVRA_NEW SeatsPushActor(SEATS_NPC);
    SeatsCommandMovedActor* pxCommanded = TEVRA_NEW SeatsCommandMovedActor(SEATS_NPC + 1);
    const auto fnExcluded = [](const GLYNT_ServerEntity_Actor* pxActor) {
        return pxActor->GetDynamicsBlock()->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE);
    };
    for (GLYNT_ServerEntity_Actor* pxActor : {static_cast<GLYNT_ServerEntity_Actor*>(pxWalker),
                                              static_cast<GLYNT_ServerEntity_Actor*>(pxCommanded)})
    {
        const bool bBefore = fnExcluded(pxActor);
        ASSERT_TRUE(pxTurret->AttachActor(pxActor->GetGuid(), 0));
        EXPECT_TRUE(fnExcluded(pxActor)) << pxActor->GetGuid();
        ASSERT_TRUE(pxTurret->DetachOnRequest(pxActor->GetGuid()));
        EXPECT_EQ(fnExcluded(pxActor), bBefore) << pxActor->GetGuid();
    }
    EXPECT_FALSE(fnExcluded(pxWalker));
    EXPECT_TRUE(fnExcluded(pxCommanded));
}

TEST_F(VehicleSeatTest, ASeatHoldingAnEmptyMountedTurretSeatsTheActorInTheTurret)
{
    SeatsTestTruck* pxTruck = TEVRA_NEW SeatsTestTruck(SEATS_TRUCK);
    GLYNT_ServerEntity_GunTurret* pxTurret = MakeTurret(SEATS_TURRET, 0x2D2DB4B4u, 2);
    MakeActor(SEATS_NPC);
    ASSERT_TRUE(pxTruck->AttachActor(SEATS_TURRET, 1));
    EXPECT_EQ(pxTurret->GetVehicleAttachedTo(), SEATS_TRUCK);

    ASSERT_TRUE(pxTruck->AttachActor(SEATS_NPC, 1));
    EXPECT_EQ(pxTruck->GetAttachedActorGuid(1), SEATS_TURRET);
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), SEATS_NPC);
    EXPECT_EQ(pxTruck->CountAttachedActors(0, 0), 1u);
    EXPECT_EQ(pxTruck->CountAttachedActors(1, 0), 0u);

    // The mounted turret follows its carrier's seat marker (three metres ahead, half a metre up).
    pxTruck->SetPosition(Tevra_Vector_3(10.0f, 0.0f, 0.0f));
    pxTruck->PlaceSeatedActors();
    EXPECT_NEAR(pxTurret->Tevra_ServerEntity_PhysicalObject::GetPosition().x, 10.0f, 1e-4f);
    EXPECT_NEAR(pxTurret->Tevra_ServerEntity_PhysicalObject::GetPosition().z, 3.0f, 1e-4f);
    EXPECT_TRUE(pxTruck->IsOccupied());
}

TEST_F(VehicleSeatTest, WithoutAMessageForTheClientsNobodyIsSeatedOrLetOut)
{
    GLYNT_ServerEntity_GunTurret* pxTurret = MakeTurret(SEATS_TURRET);
    SeatsTestActor* pxNPC = MakeActor(SEATS_NPC);
    Tevra_Network::Stop(); // no message can be had
    AssertCapture xCapture;
    EXPECT_FALSE(pxTurret->AttachActor(SEATS_NPC, 0));
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(pxNPC->GetVehicleAttachedTo(), TEVRA_GUID_UNREGISTERED);
    EXPECT_FALSE(pxTurret->DetachOnRequest(SEATS_NPC));
}

TEST_F(VehicleSeatTest, TheHostRefusesAnotherMachinesSeatPermissionAndUseMessagesForOthers)
{
    GLYNT_ServerEntity_GunTurret* pxTurret = MakeTurret(SEATS_TURRET);
    SeatsTestActor* pxRemote = MakeActor(SEATS_REMOTE_PLAYER);
    SeatsTestActor* pxOther = MakeActor(SEATS_OTHER_PLAYER);
    (void)pxRemote;

    struct Case
    {
        const char* pcName;
        u16 uId;
        Tevra_Guid uFrom;
        std::vector<u8> xData;
    };
    const std::vector<Case> axCases = {
        {"attach naming another player", GLYNT_MSG_ATTACH_TO_VEHICLE, SEATS_REMOTE_PLAYER,
         SeatsWords({SEATS_OTHER_PLAYER, 0})},
        {"attach to a seat out of range", GLYNT_MSG_ATTACH_TO_VEHICLE, SEATS_REMOTE_PLAYER,
         SeatsWords({SEATS_REMOTE_PLAYER, 5})},
        {"attach cut short", GLYNT_MSG_ATTACH_TO_VEHICLE, SEATS_REMOTE_PLAYER, SeatsWords({SEATS_REMOTE_PLAYER})},
        {"exit switch", GLYNT_MSG_VEHICLE_DISALLOWEXIT, SEATS_REMOTE_PLAYER, {}},
        {"entry switch", GLYNT_MSG_VEHICLE_DISALLOWENTRY, SEATS_REMOTE_PLAYER, {}},
    };
    for (const Case& rxCase : axCases)
    {
        RemoteReportCapture xReports;
        SendRemote(rxCase.uId, SEATS_TURRET, rxCase.uFrom, rxCase.xData);
        EXPECT_GE(xReports.Count(), 1u) << rxCase.pcName;
        EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), TEVRA_GUID_UNREGISTERED) << rxCase.pcName;
        EXPECT_EQ(pxTurret->GetVehicleFlags() & 3u, 3u) << rxCase.pcName;
    }

    // The other player seated by the host: the remote machine can neither take him out nor use the turret as him.
    ASSERT_TRUE(pxTurret->AttachActor(SEATS_OTHER_PLAYER, 0));
    {
        RemoteReportCapture xReports;
        SendRemote(GLYNT_MSG_DETACH_FROM_VEHICLE, SEATS_TURRET, SEATS_REMOTE_PLAYER,
                   SeatsWords({SEATS_OTHER_PLAYER, TEVRA_GUID_UNREGISTERED}));
        SendRemote(GLYNT_MSG_USE_REQUEST, SEATS_TURRET, SEATS_OTHER_PLAYER);
        EXPECT_GE(xReports.Count(), 1u);
        EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), SEATS_OTHER_PLAYER);
        EXPECT_EQ(pxOther->GetVehicleAttachedTo(), SEATS_TURRET);
    }
    ASSERT_TRUE(pxTurret->DetachActor(SEATS_OTHER_PLAYER, TEVRA_GUID_UNREGISTERED));

    // Its own player may climb in by use, and leave by using it again.
    SendRemote(GLYNT_MSG_USE_REQUEST, SEATS_TURRET, SEATS_REMOTE_PLAYER);
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), SEATS_REMOTE_PLAYER);
    SendRemote(GLYNT_MSG_USE_REQUEST, SEATS_TURRET, SEATS_REMOTE_PLAYER);
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), TEVRA_GUID_UNREGISTERED);
}

TEST_F(VehicleSeatTest, UseSeatsOnlyWithinReachAndWhileEntryIsAllowed)
{
    GLYNT_ServerEntity_GunTurret* pxTurret = MakeTurret(SEATS_TURRET);
    SeatsTestActor* pxPlayer = MakeActor(SEATS_OTHER_PLAYER);
    // The seat marker lies at (0, -0.5, -1); the user's chest is a metre above his feet.
    pxPlayer->SetPosition(Tevra_Vector_3(0.0f, 0.5f, -7.9f)); // 6.9 m from the seat
    SendLocal(GLYNT_MSG_VEHICLE_DISALLOWENTRY, SEATS_TURRET);
    pxTurret->HandleUse(SEATS_OTHER_PLAYER);
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), TEVRA_GUID_UNREGISTERED);
    SendLocal(GLYNT_MSG_VEHICLE_ALLOWENTRY, SEATS_TURRET);
    pxPlayer->SetPosition(Tevra_Vector_3(0.0f, 0.5f, -8.1f)); // 7.1 m
    pxTurret->HandleUse(SEATS_OTHER_PLAYER);
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), TEVRA_GUID_UNREGISTERED);
    pxPlayer->SetPosition(Tevra_Vector_3(0.0f, 0.5f, -7.9f));
    pxTurret->HandleUse(SEATS_OTHER_PLAYER);
    EXPECT_EQ(pxTurret->GetAttachedActorGuid(0), SEATS_OTHER_PLAYER);

    // A truck cannot be entered by use, even with entry allowed.
    SeatsTestTruck* pxTruck = TEVRA_NEW SeatsTestTruck(SEATS_TRUCK);
    SeatsTestActor* pxNPC = MakeActor(SEATS_NPC);
    (void)pxNPC;
    pxTruck->HandleUse(SEATS_NPC);
    EXPECT_EQ(pxTruck->GetAttachedActorGuid(0), TEVRA_GUID_UNREGISTERED);
}

TEST_F(VehicleSeatTest, TurretLimitsFromAStartPointAndTheHeadingClamp)
{
    f32 afLimits[4];
    GLYNT_ServerEntity_GunTurret::UnpackLimits(0x2D2DB4B4u, afLimits); // 180, 180, 45, 45 degrees
    EXPECT_FLOAT_EQ(afLimits[0], Tevra_Maths::PI);
    EXPECT_FLOAT_EQ(afLimits[1], Tevra_Maths::PI);
    EXPECT_FLOAT_EQ(afLimits[2], Tevra_Maths::PI * 0.25f);
    EXPECT_FLOAT_EQ(afLimits[3], Tevra_Maths::PI * 0.25f);
    {
        InputRefusalCapture xRefusals;
        ASSERT_NE(MakeTurret(SEATS_TURRET), nullptr);
        EXPECT_EQ(xRefusals.Count(), 0u);
        // 46 degrees of elevation is beyond the start point's check: reported, and still applied.
        GLYNT_ServerEntity_GunTurret* pxSteep = MakeTurret(SEATS_TURRET + 1, 0x2E2EB4B4u);
        EXPECT_TRUE(xRefusals.HasMessage("Invalid turret constraint"));
        EXPECT_NEAR(pxSteep->GetPitchLimit(0), 46.0f * Tevra_Maths::PI / 180.0f, 1e-6f);
    }
    struct Case
    {
        f32 fHeading;
        f32 fHeld;
    };
    const Case axCases[] = {{1.2f, 1.0f},
                            {0.7f, 0.7f},
                            {Tevra_Maths::TWO_PI - 0.7f, Tevra_Maths::TWO_PI - 0.5f},
                            {Tevra_Maths::TWO_PI - 0.3f, Tevra_Maths::TWO_PI - 0.3f},
                            {-0.3f, Tevra_Maths::TWO_PI - 0.3f}};
    for (const Case& rxCase : axCases)
        EXPECT_NEAR(GLYNT_ServerEntity_GunTurret::ClampHeading(rxCase.fHeading, 0.5f, 1.0f), rxCase.fHeld, 1e-5f)
            << rxCase.fHeading;

    // A player gunner aims along his view: the turret turns and stops at its clockwise limit.
    GLYNT_ServerEntity_GunTurret* pxLimited = MakeTurret(SEATS_TURRET + 2, 0x2D2D3A1Du); // 29, 58 degrees
    SeatsTestActor* pxPlayer = MakeActor(SEATS_OTHER_PLAYER);
    (void)pxPlayer;
    ASSERT_TRUE(pxLimited->TurnTowards(Tevra_Vector_3(0.5f, 0.0f, 0.866f), 10.0f) ||
                pxLimited->GetTurretHeading() > 0.0f);
    EXPECT_NEAR(pxLimited->GetTurretHeading(), 0.5236f, 1e-3f);
    pxLimited->TurnTowards(Tevra_Vector_3(1.0f, 0.0f, 0.0f), 10.0f);
    EXPECT_NEAR(pxLimited->GetTurretHeading(), 58.0f * Tevra_Maths::PI / 180.0f, 1e-4f);
}

TEST_F(VehicleSeatTest, ATurretRecordRoundTripsAndABadOneIsRefused)
{
    GLYNT_ServerEntity_GunTurret* pxTurret = MakeTurret(SEATS_TURRET, 0x10203040u, 1);
    pxTurret->SetTurretYaw(0.25f);
    pxTurret->SetTurretPitch(-0.1f);
    SendLocal(GLYNT_MSG_VEHICLE_DISALLOWENTRY, SEATS_TURRET);
    std::vector<u8> xBytes(pxTurret->GetChunkBufferSize());
    {
        Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
        pxTurret->WriteChunkBuffer(xOut);
        EXPECT_FALSE(xOut.HasFailed());
    }
    {
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        GLYNT_ServerEntity_GunTurret* pxCopy =
            dynamic_cast<GLYNT_ServerEntity_GunTurret*>(GLYNT_ServerEntity_GunTurret::CreateFromChunk(SEATS_TURRET + 1, xIn));
        ASSERT_NE(pxCopy, nullptr);
        EXPECT_EQ(pxCopy->GetTurretType(), 1);
        EXPECT_FLOAT_EQ(pxCopy->GetTurretHeading(), 0.25f);
        EXPECT_FLOAT_EQ(pxCopy->GetTurretElevation(), -0.1f);
        for (u32 u = 0; u < 4; ++u)
            EXPECT_FLOAT_EQ(pxCopy->GetLimits()[u], pxTurret->GetLimits()[u]) << u;
        EXPECT_EQ(pxCopy->GetVehicleFlags(), static_cast<u32>(GLYNT_ServerEntity_Vehicle::FLAG_EXIT_ALLOWED));
        // The minigun is armed after its type is known.
        EXPECT_EQ(pxCopy->GetMountedWeapon(), GLYNT_ServerEntity_GunTurret::WEAPON_MINIGUN);
    }
    // A type beyond the three, and a seat naming the turret itself, refuse the record: no turret is made.
    struct Case
    {
        u32 uOffset;
        u32 uValue;
    };
    const Case axBad[] = {{0, 3}, {28, 0}}; // 0: the new turret's own GUID
    Tevra_Guid uGuid = SEATS_TURRET + 2;
    for (const Case& rxCase : axBad)
    {
        ++uGuid;
        std::vector<u8> xBad = xBytes;
        Tevra_RecordWriter xWriter(xBad.data() + rxCase.uOffset, 4);
        xWriter.WriteU32(rxCase.uValue == 0 ? uGuid : rxCase.uValue);
        InputRefusalCapture xRefusals;
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBad.size()), static_cast<const void*>(xBad.data()));
        EXPECT_EQ(GLYNT_ServerEntity_GunTurret::CreateFromChunk(uGuid, xIn), nullptr) << rxCase.uOffset;
        EXPECT_GE(xRefusals.Count(), 1u) << rxCase.uOffset;
    }
}

TEST_F(VehicleSeatTest, TheClientTurretsPanTiltAndUseTest)
{
    // A minigun shows no pan between 80 and 280 degrees; a heading across the wrap drives the pan to its end.
    struct PanCase
    {
        f32 fHeading;
        f32 fLast;
        s32 iType;
        f32 fPan;
    };
    const PanCase axPans[] = {{Tevra_Maths::PI * 0.5f, 0.1f, 1, 0.222222f},
                              {Tevra_Maths::PI * 1.5f, 0.9f, 1, 0.777777f},
                              {Tevra_Maths::PI * 0.5f, 0.1f, 0, 0.25f},
                              {0.05f, 0.99f, 0, 1.0f},
                              {Tevra_Maths::TWO_PI - 0.05f, 0.01f, 0, 0.0f}};
    for (const PanCase& rxCase : axPans)
        EXPECT_NEAR(GLYNT_ClientEntity_GunTurret::PanTarget(rxCase.fHeading, rxCase.fLast, false, rxCase.iType),
                    rxCase.fPan, 1e-5f)
            << rxCase.fHeading << " from " << rxCase.fLast;
    EXPECT_NEAR(GLYNT_ClientEntity_GunTurret::TiltTarget(0.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(GLYNT_ClientEntity_GunTurret::TiltTarget(Tevra_Maths::PI * 0.25f), 0.0f, 1e-6f);
    EXPECT_EQ(GLYNT_ClientEntity_GunTurret::GetAnimHash(2, GLYNT_ClientEntity_GunTurret::ANIMSTATE_REST),
              Tevra_HashName("humvee_50cal_rest"));

    // The create record makes the client half; its use test reaches 2 m from the seat point.
    GLYNT_ServerEntity_GunTurret* pxTurret = MakeTurret(SEATS_TURRET);
    GLYNT_GunTurret_CreateData xCreate;
    pxTurret->FillUpdate(xCreate.m_xUpdate);
    for (u32 u = 0; u < 4; ++u)
        xCreate.m_afLimits[u] = pxTurret->GetLimits()[u];
    std::vector<u8> xData(GLYNT_GunTurret_CreateData::SIZE);
    Tevra_RecordWriter xWriter(xData.data(), GLYNT_GunTurret_CreateData::SIZE);
    xCreate.Write(xWriter);
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_GunTurret_CreateData::SIZE,
                                                            GLYNTEntityClass_GunTurret);
    ASSERT_NE(pxMessage, nullptr);
    std::copy(xData.begin(), xData.end(), static_cast<u8*>(pxMessage->GetData()));
    pxMessage->SetFrom(SEATS_TURRET + 5);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    GLYNT_ClientEntity_GunTurret* pxClient =
        dynamic_cast<GLYNT_ClientEntity_GunTurret*>(GLYNT_ClientEntity_GunTurret::CreateFromMessage(pxMessage));
    Tevra_Network::FreeMessage(pxMessage);
    ASSERT_NE(pxClient, nullptr);
    ASSERT_NE(pxClient->GetAnimation(), nullptr);
    pxClient->UpdateAnimation(nullptr, nullptr, 0); // the markers are there once the pose is built

    // The seat point: the marker (0, -0.5, -1) less 1.5 m; the viewer looks straight at it from behind.
    const Tevra_Vector_3 xTarget(0.0f, -2.0f, -1.0f);
    struct UseCase
    {
        f32 fDistance;
        s32 iKind;
    };
    const UseCase axUses[] = {{1.9f, 1}, {2.1f, 0}};
    for (const UseCase& rxCase : axUses)
    {
        f32 fBest = 100.0f;
        const Tevra_Vector_3 xEye = xTarget - Tevra_Vector_3(0.0f, 0.0f, rxCase.fDistance);
        EXPECT_EQ(pxClient->GetInteraction(xEye, Tevra_Vector_3(0.0f, 0.0f, 1.0f), fBest), rxCase.iKind)
            << rxCase.fDistance;
    }
    // Looking away from further than a metre offers nothing.
    f32 fBest = 100.0f;
    EXPECT_EQ(pxClient->GetInteraction(xTarget - Tevra_Vector_3(0.0f, 0.0f, 1.5f), Tevra_Vector_3(0.0f, 0.0f, -1.0f),
                                       fBest),
              0);

    f32 fElevation = 1.0f;
    f32 fHeading = -4.0f;
    pxClient->ClampAim(fElevation, fHeading);
    EXPECT_FLOAT_EQ(fElevation, Tevra_Maths::PI * 0.25f);
    EXPECT_FLOAT_EQ(fHeading, -Tevra_Maths::PI);
}

TEST_F(VehicleSeatTest, AVehicleDrivingIntoAnActorPutsHimDownClearOfIt)
{
    // The truck collides as its skin's box: 2 m wide, 1 m tall, 5 m long.
    Tevra_Hierarchy_System::FindSkin(Tevra_HashName("turret_mg"))
        ->SetCollisionBox(Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 0.0f, -2.5f, 2.5f));
    SeatsTestTruck* pxTruck = TEVRA_NEW SeatsTestTruck(SEATS_TRUCK);
    pxTruck->Update();
    ASSERT_NEAR(pxTruck->GetDynamicsBlock()->GetWorldBox().MaxZ, 2.5f, 1e-4f);

    // 10 cm into its side: put down clear of it, unhurt.
    SeatsPushActor* pxBeside = TEVRA_NEW SeatsPushActor(SEATS_NPC);
    pxBeside->SetPosition(Tevra_Vector_3(1.25f, 0.0f, 0.0f));
    ASSERT_TRUE(pxTruck->PushActor(*pxBeside));
    const Tevra_BoundingBox& rxFreed = pxBeside->GetDynamicsBlock()->GetWorldBox();
    EXPECT_GE(rxFreed.MinX, 1.0f);
    EXPECT_LT(rxFreed.MinX, 1.2f);
    EXPECT_NEAR(rxFreed.MaxY, 0.0f, 0.11f);
    EXPECT_EQ(pxBeside->GetHealth(), 100.0f);

    // Caught 60 cm under its side, and taller than it is: no step aside frees him, but the roof 1 m up takes him
    // (a placement rises up to 2 m), unhurt.
    SeatsPushActor* pxCaught = TEVRA_NEW SeatsPushActor(SEATS_REMOTE_PLAYER);
    pxCaught->SetPosition(Tevra_Vector_3(0.75f, 0.0f, 0.0f));
    EXPECT_TRUE(pxCaught->GetDynamicsBlock() && pxTruck->PushActor(*pxCaught));
    EXPECT_NEAR(pxCaught->GetDynamicsBlock()->GetWorldBox().MaxY, -1.0f, 0.1f);
    EXPECT_LT(pxCaught->GetDynamicsBlock()->GetWorldBox().MaxY, -1.0f);
    EXPECT_EQ(pxCaught->GetHealth(), 100.0f);
    EXPECT_EQ(pxTruck->GetActorsCrushed(), 0u);
}

TEST_F(VehicleSeatTest, ChargesLyingOnTheVehicleRideWithItTurnedAsItTurns)
{
    SeatsCarryWorld xWorld;
    SeatsTestTruck* pxTruck = TEVRA_NEW SeatsCarryingTruck(SEATS_TRUCK);
    pxTruck->Update();
    GLYNT_ServerEntity_Projectile* pxSatchel = LayOnRoof(GLYNTEntityClass_SatchelCharge);
    GLYNT_ServerEntity_Projectile* pxClaymore = LayOnRoof(GLYNTEntityClass_Claymore);
    GLYNT_ServerEntity_Projectile* pxMedipack = LayOnRoof(GLYNTEntityClass_Medipack);
    ASSERT_TRUE(pxSatchel && pxClaymore && pxMedipack);
    const Tevra_Vector_3 xLaid = pxSatchel->Tevra_ServerEntity_PhysicalObject::GetPosition();

    // The two charges are taken; a medipack is no charge.
    GLYNT_ServerEntity_Vehicle::CarriedRecord axCarried[GLYNT_ServerEntity_Vehicle::MAX_CARRIED];
    ASSERT_EQ(pxTruck->CollectCarried(axCarried), 2u);
    EXPECT_TRUE(axCarried[0].bCharge && axCarried[1].bCharge);
    EXPECT_EQ(pxSatchel->GetHolderGuid(), SEATS_TRUCK);
    EXPECT_EQ(pxClaymore->GetHolderGuid(), SEATS_TRUCK);
    EXPECT_EQ(pxMedipack->GetHolderGuid(), TEVRA_GUID_UNREGISTERED);

    // The truck moves 3 m east and turns a quarter round: the satchel 1 m ahead of its middle is now 1 m to the
    // east of it, turned with it, and its last position has moved with it.
    const Tevra_Vector_3 xLast = LastPosition(*pxSatchel, 4);
    const Tevra_Matrix xOld = pxTruck->GetOrientation();
    Tevra_Matrix xTurned;
    Tevra_Quat::FromEuler(0.0f, 1.5707964f, 0.0f).ToMatrix(xTurned);
    pxTruck->SetPosition(Tevra_Vector_3(3.0f, 0.0f, 0.0f));
    pxTruck->SetOrientation(xTurned);
    pxTruck->MoveCarried(axCarried, 2, xOld);
    const Tevra_Vector_3 xExpected = Tevra_Vector_3(3.0f, 0.0f, 0.0f) + xTurned.Transform(xLaid);
    const Tevra_Vector_3 xNow = pxSatchel->Tevra_ServerEntity_PhysicalObject::GetPosition();
    EXPECT_NEAR(xNow.x, xExpected.x, 1e-4f);
    EXPECT_NEAR(xNow.y, xLaid.y, 1e-4f);
    EXPECT_NEAR(xNow.z, xExpected.z, 1e-4f);
    EXPECT_NEAR(xNow.x, 4.0f, 1e-4f);
    EXPECT_TRUE(pxSatchel->GetOrientation().IsApproximatelyEqual(xTurned, 1e-5f));
    const Tevra_Vector_3 xNewLast = LastPosition(*pxSatchel, 4);
    EXPECT_NEAR(xNewLast.x - xLast.x, xNow.x - xLaid.x, 1e-4f);
    EXPECT_NEAR(xNewLast.z - xLast.z, xNow.z - xLaid.z, 1e-4f);
    EXPECT_EQ(pxTruck->GetChargesCarried(), 2u);
}

TEST_F(VehicleSeatTest, AChargeStaysCarriedWhileStillAndIsLetGoOffTheVehicleOrByAWreck)
{
    SeatsCarryWorld xWorld;
    SeatsTestTruck* pxTruck = TEVRA_NEW SeatsCarryingTruck(SEATS_TRUCK);
    pxTruck->Update();
    SeatsTestTruck* pxOther = TEVRA_NEW SeatsCarryingTruck(SEATS_OTHER_TRUCK);
    pxOther->SetPosition(Tevra_Vector_3(20.0f, 0.0f, 0.0f));
    GLYNT_ServerEntity_Projectile* pxSatchel = LayOnRoof(GLYNTEntityClass_SatchelCharge);
    ASSERT_NE(pxSatchel, nullptr);
    GLYNT_ServerEntity_Vehicle::CarriedRecord axCarried[GLYNT_ServerEntity_Vehicle::MAX_CARRIED];

    // Another live vehicle's charge is that vehicle's, though it lies on this one; one whose carrier is gone is not.
    pxSatchel->SetHolderGuid(SEATS_OTHER_TRUCK);
    EXPECT_EQ(pxTruck->CollectCarried(axCarried), 0u);
    EXPECT_EQ(pxSatchel->GetHolderGuid(), SEATS_OTHER_TRUCK);
    pxSatchel->SetHolderGuid(SEATS_OTHER_TRUCK + 1);
    EXPECT_EQ(pxTruck->CollectCarried(axCarried), 1u);
    EXPECT_EQ(pxSatchel->GetHolderGuid(), SEATS_TRUCK);

    // Lying still (out of collision) it stays carried wherever it is; moving, only while it touches the truck.
    Tevra_Dynamic_Object* pxBlock = pxSatchel->GetDynamicsBlock();
    pxSatchel->SetPosition(pxSatchel->Tevra_ServerEntity_PhysicalObject::GetPosition() + Tevra_Vector_3(0.0f, -0.5f, 0.0f));
    pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
    EXPECT_EQ(pxTruck->CollectCarried(axCarried), 1u);
    pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, false);
    EXPECT_EQ(pxTruck->CollectCarried(axCarried), 0u);
    EXPECT_EQ(pxSatchel->GetHolderGuid(), TEVRA_GUID_UNREGISTERED);

    // Back on the roof it is taken again; the truck blown up lets it go.
    pxSatchel->SetPosition(pxSatchel->Tevra_ServerEntity_PhysicalObject::GetPosition() + Tevra_Vector_3(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(pxTruck->CollectCarried(axCarried), 1u);
    pxTruck->SetHealth(0.0f);
    pxTruck->Update();
    EXPECT_EQ(pxSatchel->GetHolderGuid(), TEVRA_GUID_UNREGISTERED);
}

// Out of a seat of a vehicle that carries standing passengers a player gets up where he sat and stands aboard;
// out of any other vehicle's he is put down at the seat's detach point, 2 m to its side.
TEST_F(VehicleSeatTest, APlayerLeavingASeatOfACarryingVehicleStandsAboardWhereHeSat)
{
    SeatsCarryWorld xWorld;
    GLYNT_PlayerStateInfo xJoin;
    xJoin.Clear();
    GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::CreateFromJoin(SEATS_REMOTE_PLAYER, xJoin);
    ASSERT_NE(pxPlayer, nullptr);
    pxPlayer->SetHealth(100.0f);
    for (const bool bCarries : {true, false})
    {
        const Tevra_Vector_3 xAt(bCarries ? 0.0f : 20.0f, 0.0f, 0.0f);
        SeatsTestTruck* pxTruck = bCarries ? TEVRA_NEW SeatsCarryingTruck(SEATS_TRUCK)
                                           : TEVRA_NEW SeatsTestTruck(SEATS_TRUCK + 1);
        pxTruck->SetPosition(xAt);
        pxTruck->Update();
        ASSERT_TRUE(pxTruck->AttachActor(SEATS_REMOTE_PLAYER, 0));
        pxTruck->PlaceSeatedActors();
        const Tevra_Vector_3 xSeat = pxPlayer->Tevra_ServerEntity_PhysicalObject::GetPosition();
        ASSERT_NEAR(xSeat.y, -1.2f, 1e-4f);
        ASSERT_TRUE(pxTruck->DetachActor(SEATS_REMOTE_PLAYER, TEVRA_GUID_UNREGISTERED));
        const Tevra_Vector_3 xNow = pxPlayer->Tevra_ServerEntity_PhysicalObject::GetPosition();
        const Tevra_Vector_3 xExpected = bCarries ? xSeat : xAt + Tevra_Vector_3(2.0f, 0.0f, 0.0f);
        EXPECT_NEAR(xNow.x, xExpected.x, 1e-3f) << bCarries;
        EXPECT_NEAR(xNow.y, xExpected.y, 1e-3f) << bCarries;
        EXPECT_NEAR(xNow.z, xExpected.z, 1e-3f) << bCarries;
        EXPECT_EQ(pxPlayer->GetSemiAttachedVehicle(), bCarries ? pxTruck->GetGuid() : TEVRA_GUID_UNREGISTERED)
            << bCarries;
        pxPlayer->SetSemiAttachedVehicle(TEVRA_GUID_UNREGISTERED);
    }
}
