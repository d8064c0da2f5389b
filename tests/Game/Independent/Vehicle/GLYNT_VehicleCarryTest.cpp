// What a vehicle that carries standing passengers does beyond them, on a host with one remote machine: the
// grenades, satchel charges and claymores lying on it ride along with it (turned as it turns, and without the ride
// counting as their own flight), and a player leaving one of its seats gets up where he sat, aboard it.

#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
constexpr Tevra_Guid CARRY_PLAYER = 1001;
constexpr Tevra_Guid CARRY_TRUCK = 100300;
constexpr Tevra_Guid CARRY_OTHER_TRUCK = 100310;

// A two-seat truck, 2 m wide, 1 m tall and 5 m long, that carries standing passengers or not: seat 0 on its roof,
// its detach point 3 m to its right on the ground.
class CarryTestTruck : public GLYNT_ServerEntity_Vehicle
{
public:
    CarryTestTruck(Tevra_Guid uGuid, bool bCarries)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_WheeledVehicle),
          GLYNT_ServerEntity_Vehicle(uGuid, GLYNTEntityClass_WheeledVehicle), m_bCarries(bCarries)
    {
        Update();
    }
    s32 GetTeam() const override { return 1; }
    s32 GetMaxNumAttachedActors() const override { return 2; }
    u32 GetSkinNameHash() const override { return Tevra_HashName("carry_truck"); }
    bool CarriesSemiAttached() const override { return m_bCarries; }

private:
    bool m_bCarries;
};

bool CarryIgnoreMessage(Tevra_Message*)
{
    return true;
}
} // namespace

class VehicleCarryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, CarryIgnoreMessage, CarryIgnoreMessage, 1, 8, 4, nullptr));
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        Tevra_Entity_System::Init();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(
            [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
        Tevra_Animation_System::Initialise();
        // The charges' create messages for the client halves, which this machine does not build.
        Tevra_Project_Entity::Hooks xEntityHooks;
        xEntityHooks.pfnHandleUntargetedMessage = CarryIgnoreMessage;
        Tevra_Project_Entity::SetHooks(xEntityHooks);
        m_iGameType = GLYNT_Core::GetGameTypeID();
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_COOP);
        Tevra_Hierarchy_Skin* pxSkin = nullptr;
        ASSERT_TRUE(Tevra_Hierarchy_System::CreateSkin("carry_truck", pxSkin));
        ASSERT_TRUE(pxSkin->Initialise(0, 1));
        pxSkin->ParentBone[0] = -1;
        pxSkin->CalculateRestTransforms();
        pxSkin->NumberOfMarkerPoints = 2;
        pxSkin->MarkerPoints = TEVRA_NEW_ARRAY(Tevra_Hierarchy_MarkerPoint, 2);
        const char* apcNames[2] = {"bloke1", "detach1"};
        const Tevra_Vector_3 axAt[2] = {{0.0f, -1.2f, -1.0f}, {3.0f, 0.0f, 0.0f}};
        for (s32 i = 0; i < 2; ++i)
        {
            pxSkin->MarkerPoints[i].Position = axAt[i];
            pxSkin->MarkerPoints[i].BoneIndex = 0;
            pxSkin->MarkerPoints[i].NameHash = Tevra_HashName(apcNames[i]);
        }
        pxSkin->SetCollisionBox(Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 0.0f, -2.5f, 2.5f));
    }
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        Tevra_Project_Entity::SetHooks(Tevra_Project_Entity::Hooks());
        GLYNT_Core::SetGameTypeID(m_iGameType);
        Tevra_Animation_System::Shutdown();
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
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
    void MakePlayer()
    {
        GLYNT_PlayerStateInfo xJoin;
        xJoin.Clear();
        m_pxPlayer = GLYNT_ServerEntity_Player::CreateFromJoin(CARRY_PLAYER, xJoin);
        ASSERT_TRUE(m_pxPlayer);
        m_pxPlayer->SetHealth(100.0f);
    }

    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    GLYNT_ServerEntity_Player* m_pxPlayer = nullptr; // the entity system frees it
    s32 m_iGameType = 0;
};

TEST_F(VehicleCarryTest, ChargesLyingOnTheVehicleRideWithItTurnedAsItTurns)
{
    CarryTestTruck* pxTruck = TEVRA_NEW CarryTestTruck(CARRY_TRUCK, true);
    GLYNT_ServerEntity_Projectile* pxSatchel = LayOnRoof(GLYNTEntityClass_SatchelCharge);
    GLYNT_ServerEntity_Projectile* pxClaymore = LayOnRoof(GLYNTEntityClass_Claymore);
    GLYNT_ServerEntity_Projectile* pxMedipack = LayOnRoof(GLYNTEntityClass_Medipack);
    ASSERT_TRUE(pxSatchel && pxClaymore && pxMedipack);
    const Tevra_Vector_3 xLaid = pxSatchel->Tevra_ServerEntity_PhysicalObject::GetPosition();

    // The two charges are taken; a medipack is no charge.
    GLYNT_ServerEntity_Vehicle::CarriedRecord axCarried[GLYNT_ServerEntity_Vehicle::MAX_CARRIED];
    ASSERT_EQ(pxTruck->CollectCarried(axCarried), 2u);
    EXPECT_TRUE(axCarried[0].bCharge && axCarried[1].bCharge);
    EXPECT_EQ(pxSatchel->GetHolderGuid(), CARRY_TRUCK);
    EXPECT_EQ(pxClaymore->GetHolderGuid(), CARRY_TRUCK);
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

TEST_F(VehicleCarryTest, AChargeStaysCarriedWhileStillAndIsLetGoOffTheVehicleOrByAWreck)
{
    CarryTestTruck* pxTruck = TEVRA_NEW CarryTestTruck(CARRY_TRUCK, true);
    CarryTestTruck* pxOther = TEVRA_NEW CarryTestTruck(CARRY_OTHER_TRUCK, true);
    pxOther->SetPosition(Tevra_Vector_3(20.0f, 0.0f, 0.0f));
    GLYNT_ServerEntity_Projectile* pxSatchel = LayOnRoof(GLYNTEntityClass_SatchelCharge);
    ASSERT_NE(pxSatchel, nullptr);
    GLYNT_ServerEntity_Vehicle::CarriedRecord axCarried[GLYNT_ServerEntity_Vehicle::MAX_CARRIED];

    // Another live vehicle's charge is that vehicle's, though it lies on this one; one whose carrier is gone is not.
    pxSatchel->SetHolderGuid(CARRY_OTHER_TRUCK);
    EXPECT_EQ(pxTruck->CollectCarried(axCarried), 0u);
    EXPECT_EQ(pxSatchel->GetHolderGuid(), CARRY_OTHER_TRUCK);
    pxSatchel->SetHolderGuid(CARRY_OTHER_TRUCK + 1);
    EXPECT_EQ(pxTruck->CollectCarried(axCarried), 1u);
    EXPECT_EQ(pxSatchel->GetHolderGuid(), CARRY_TRUCK);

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
// out of any other vehicle's he is put down at the seat's detach point.
TEST_F(VehicleCarryTest, APlayerLeavingASeatOfACarryingVehicleStandsAboardWhereHeSat)
{
    MakePlayer();
    for (const bool bCarries : {true, false})
    {
        const Tevra_Vector_3 xAt(bCarries ? 0.0f : 20.0f, 0.0f, 0.0f);
        CarryTestTruck* pxTruck = TEVRA_NEW CarryTestTruck(CARRY_TRUCK + (bCarries ? 0 : 1), bCarries);
        pxTruck->SetPosition(xAt);
        ASSERT_TRUE(pxTruck->AttachActor(CARRY_PLAYER, 0));
        pxTruck->PlaceSeatedActors();
        const Tevra_Vector_3 xSeat = m_pxPlayer->Tevra_ServerEntity_PhysicalObject::GetPosition();
        ASSERT_NEAR(xSeat.y, -1.2f, 1e-4f);
        ASSERT_TRUE(pxTruck->DetachActor(CARRY_PLAYER, TEVRA_GUID_UNREGISTERED));
        const Tevra_Vector_3 xNow = m_pxPlayer->Tevra_ServerEntity_PhysicalObject::GetPosition();
        const Tevra_Vector_3 xExpected = bCarries ? xSeat : xAt + Tevra_Vector_3(3.0f, 0.0f, 0.0f);
        EXPECT_NEAR(xNow.x, xExpected.x, 1e-3f) << bCarries;
        EXPECT_NEAR(xNow.y, xExpected.y, 1e-3f) << bCarries;
        EXPECT_NEAR(xNow.z, xExpected.z, 1e-3f) << bCarries;
        EXPECT_EQ(m_pxPlayer->GetSemiAttachedVehicle(), bCarries ? pxTruck->GetGuid() : TEVRA_GUID_UNREGISTERED)
            << bCarries;
        m_pxPlayer->SetSemiAttachedVehicle(TEVRA_GUID_UNREGISTERED);
    }
}
