// The vehicle contacts on the real dynamics world: a vehicle's gathered polygons (its own, its seated NPCs', the
// vehicles seated on it and the players riding them), the cache that keeps them until another query refills the
// candidates, and an actor freed from a vehicle's box.

#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"
#include "Game/Independent/Dynamics/GLYNT_VehicleContactWorld.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Support/AssertCapture.h"
#include "Support/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// Vehicles 1 and 2 each seat the other (a turret on a truck that names the truck back); NPC 10 sits in 1, NPC 11
// in 2.
class ContactTestWorld : public GLYNT_VehicleContactWorld
{
public:
    std::map<Tevra_Guid, std::vector<Tevra_Guid>> m_xSeats;
    std::map<Tevra_Guid, const Tevra_Dynamic_Object*> m_xBlocks;
    struct Player
    {
        const Tevra_Dynamic_Object* pxBlock;
        Tevra_Guid uRiding;
        Tevra_Guid uEntering;
    };
    std::vector<Player> m_xPlayers;
    mutable u32 m_uSeatLookups = 0;

    s32 GetNumSeats(Tevra_Guid uVehicle) const override
    {
        auto xFound = m_xSeats.find(uVehicle);
        return xFound == m_xSeats.end() ? 0 : static_cast<s32>(xFound->second.size());
    }
    Tevra_Guid GetSeatOccupant(Tevra_Guid uVehicle, s32 iSeat) const override
    {
        ++m_uSeatLookups;
        return m_xSeats.at(uVehicle).at(static_cast<size_t>(iSeat));
    }
    bool IsVehicle(Tevra_Guid uGuid) const override { return m_xSeats.count(uGuid) != 0; }
    const Tevra_Dynamic_Object* GetBlock(Tevra_Guid uGuid) const override
    {
        auto xFound = m_xBlocks.find(uGuid);
        return xFound == m_xBlocks.end() ? nullptr : xFound->second;
    }
    u32 GetNumPlayers() const override { return static_cast<u32>(m_xPlayers.size()); }
    bool GetPlayer(u32 uIndex, const Tevra_Dynamic_Object*& rpxBlock, Tevra_Guid& ruVehicle,
                   Tevra_Guid& ruEntering) const override
    {
        rpxBlock = m_xPlayers[uIndex].pxBlock;
        ruVehicle = m_xPlayers[uIndex].uRiding;
        ruEntering = m_xPlayers[uIndex].uEntering;
        return true;
    }
};

class GLYNT_VehicleContactsTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
        GLYNT_Dynamics_System::SetVehicleContactWorld(&m_xWorld);
    }
    void TearDown() override
    {
        GLYNT_Dynamics_System::SetVehicleContactWorld(nullptr);
        CollisionTest::TearDown();
    }
    ContactTestWorld m_xWorld;
};

// Each box shape gathers as its twelve triangles.
constexpr u32 BOX_POLYGONS = 12;
} // namespace

TEST_F(GLYNT_VehicleContactsTest, AVehicleGathersWhatRidesItOnceAndKeepsItUntilAnotherQueryRefills)
{
    const Tevra_BoundingBox xCrate(-1.0f, 1.0f, -1.0f, 0.0f, -2.0f, 2.0f);
    Tevra_Dynamic_Object* pxTruck = AddBody(xCrate, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Tevra_Dynamic_Object* pxTurret = AddBody(xCrate, Tevra_Vector_3(0.0f, -1.0f, 0.0f));
    Tevra_Dynamic_Object* pxDriver = AddBody(HumanBox(), Tevra_Vector_3(0.5f, -1.0f, 0.0f));
    Tevra_Dynamic_Object* pxGunner = AddBody(HumanBox(), Tevra_Vector_3(0.0f, -2.0f, 0.0f));
    Tevra_Dynamic_Object* pxRider = AddBody(HumanBox(), Tevra_Vector_3(-0.5f, -1.0f, 1.0f));
    Tevra_Dynamic_Object* pxWalker = AddBody(HumanBox(), Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    m_xWorld.m_xSeats[1] = {10, 2, TEVRA_GUID_UNREGISTERED};
    m_xWorld.m_xSeats[2] = {11, 1};
    m_xWorld.m_xBlocks = {{1, pxTruck}, {2, pxTurret}, {10, pxDriver}, {11, pxGunner}};
    m_xWorld.m_xPlayers = {{pxRider, 2, TEVRA_GUID_UNREGISTERED}, {pxWalker, TEVRA_GUID_UNREGISTERED, 7}};

    // The truck, its turret, the driver, the gunner and the player riding the turret; the seats that name each other
    // are read once each.
    EXPECT_EQ(GLYNT_Dynamics_System::GatherVehiclePolygons(pxTruck, 1, -1), 5 * BOX_POLYGONS);
    EXPECT_EQ(m_xWorld.m_uSeatLookups, 2u * (3u + 2u)) << "each vehicle's seats: once to find the vehicles, once to gather";
    EXPECT_EQ(GLYNT_Dynamics_System::GetNumPlayerHandles(), 1u);
    EXPECT_TRUE(GLYNT_Dynamics_System::IsVehicleCacheValid());

    // Asked again for another actor, the cache answers; asked for the driver himself it is gathered without him.
    const u32 uLookups = m_xWorld.m_uSeatLookups;
    EXPECT_EQ(GLYNT_Dynamics_System::GatherVehiclePolygons(pxTruck, 1, pxWalker->GetID()), 5 * BOX_POLYGONS);
    EXPECT_EQ(m_xWorld.m_uSeatLookups, uLookups);

    // Another query that happens to refill the same number of candidates leaves the cache stale, not valid.
    Tevra_Dynamics_System::EmptyCandidates();
    for (u32 u = 0; u < 5; ++u)
        Tevra_Dynamics_System::GatherCollisionPolygons(pxWalker);
    ASSERT_EQ(Tevra_Dynamics_System::GetCandidateCount(), 5 * BOX_POLYGONS);
    EXPECT_FALSE(GLYNT_Dynamics_System::IsVehicleCacheValid());
    EXPECT_EQ(GLYNT_Dynamics_System::GatherVehiclePolygons(pxTruck, 1, pxDriver->GetID()), 4 * BOX_POLYGONS);

    // A listed player's block forgets the cache; clearing it forgets everything.
    GLYNT_Dynamics_System::ForgetPlayer(pxRider->GetID());
    EXPECT_FALSE(GLYNT_Dynamics_System::IsVehicleCacheValid());
    EXPECT_EQ(GLYNT_Dynamics_System::GetNumPlayerHandles(), 0u);
}

TEST_F(GLYNT_VehicleContactsTest, AnActorInAVehiclesBoxIsMovedToTheNearestFreePlace)
{
    Tevra_Dynamic_Object* pxTruck = AddBody(Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 0.0f, -2.0f, 2.0f),
                                            Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Tevra_Dynamic_Object* pxActor = AddBody(HumanBox(), Tevra_Vector_3(3.0f, 0.0f, 0.0f));

    // Clear of the truck: nothing moves.
    Tevra_Vector_3 xPosition(3.0f, 0.0f, 0.0f);
    EXPECT_TRUE(GLYNT_Dynamics_System::FreeActorFromVehicle(xPosition, pxActor, pxTruck, 1));
    EXPECT_EQ((xPosition - Tevra_Vector_3(3.0f, 0.0f, 0.0f)).MagnitudeSquared(), 0.0f);

    // Sunk 5 cm into its roof: lifted onto it; 5 cm into its side: stepped out sideways. Either way no longer
    // touching, by the smallest step that frees him.
    struct FreeCase
    {
        Tevra_Vector_3 xStart;
        Tevra_Vector_3 xFreed;
    };
    for (const FreeCase& rxCase : {FreeCase{{0.0f, -0.95f, 0.0f}, {0.0f, -1.05f, 0.0f}},
                                   FreeCase{{1.25f, 0.0f, 0.0f}, {1.35f, -0.04f, 0.0f}}})
    {
        xPosition = rxCase.xStart;
        EXPECT_TRUE(GLYNT_Dynamics_System::FreeActorFromVehicle(xPosition, pxActor, pxTruck, 1));
        EXPECT_LT((xPosition - rxCase.xFreed).Magnitude(), 1e-4f) << xPosition.x << " " << xPosition.y;
        Tevra_BoundingBox xFreed = HumanBox();
        xFreed.Translate(xPosition);
        GLYNT_Dynamics_System::GatherVehiclePolygons(pxTruck, 1, pxActor->GetID());
        EXPECT_EQ(GLYNT_Dynamics_System::FirstTouchingPolygon(xFreed), nullptr);
    }

    AssertCapture xAsserts;
    EXPECT_FALSE(GLYNT_Dynamics_System::BoxTouchesPolygon(HumanBox(), Tevra_Vector_3(), nullptr));
    EXPECT_EQ(xAsserts.Count(), 1u) << "NULL polygon pointer";
    EXPECT_FALSE(GLYNT_Dynamics_System::FreeActorFromVehicle(xPosition, nullptr, pxTruck, 1));
}
