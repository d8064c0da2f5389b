// The convoy manager: its list of at most 32 members, refreshed by the movements, and the clearance each member
// keeps from a mover heading towards it.

#include "AIMovementTestSupport.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"

using namespace AIMovementTestSupport;

TEST_F(AIMovementTest, AThirtyThirdConvoyMemberIsRefused)
{
    for (Tevra_Guid uGuid = 100001; uGuid <= 100032; ++uGuid)
        GLYNT_AI_Convoy_Manager::SetConvoyMember(true, uGuid);
    ASSERT_EQ(GLYNT_AI_Convoy_Manager::GetNumMembers(), GLYNT_AI_MAX_NUM_CONVOY_MEMBERS);
    {
        AssertCapture xAsserts;
        GLYNT_AI_Convoy_Manager::SetConvoyMember(true, 100033);
        EXPECT_TRUE(xAsserts.HasMessage("Too many  convoy members. Increase GLYNT_AI_MAX_NUM_CONVOY_MEMBERS."));
    }
    EXPECT_EQ(GLYNT_AI_Convoy_Manager::GetNumMembers(), GLYNT_AI_MAX_NUM_CONVOY_MEMBERS);
    EXPECT_FALSE(GLYNT_AI_Convoy_Manager::IsMember(100033));
    // Listed again: nothing changes. Leaving from the middle: the last takes its place.
    GLYNT_AI_Convoy_Manager::SetConvoyMember(true, 100005);
    GLYNT_AI_Convoy_Manager::SetConvoyMember(false, 100005);
    EXPECT_EQ(GLYNT_AI_Convoy_Manager::GetNumMembers(), 31u);
    EXPECT_EQ(GLYNT_AI_Convoy_Manager::GetMember(4), 100032u);
    EXPECT_EQ(GLYNT_AI_Convoy_Manager::GetMember(30), 100031u);
    GLYNT_AI_Convoy_Manager::SetConvoyMember(false, 100999);
    EXPECT_EQ(GLYNT_AI_Convoy_Manager::GetNumMembers(), 31u);
    GLYNT_AI_Convoy_Manager::SetConvoyMember(true, 100033);
    EXPECT_TRUE(GLYNT_AI_Convoy_Manager::IsMember(100033));
}

// The movement's update keeps the list in step with its convoy flag.
TEST_F(AIMovementTest, TheMovementUpdateKeepsTheConvoyListInStep)
{
    TestVehicle& rxTruck = Add<TestVehicle>(100010u, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(0, 0, 0));
    GLYNT_AI_Movement_WheeledVehicle& rxMovement = Move<GLYNT_AI_Movement_WheeledVehicle>(rxTruck);
    rxMovement.SetConvoyMember(true);
    rxMovement.Update();
    EXPECT_TRUE(GLYNT_AI_Convoy_Manager::IsMember(100010));
    rxMovement.SetConvoyMember(false);
    rxMovement.Update();
    EXPECT_EQ(GLYNT_AI_Convoy_Manager::GetNumMembers(), 0u);
}

// A mover is blocked by a member within the clearance of their two kinds only when it heads towards it.
TEST_F(AIMovementTest, AConvoyMemberBlocksOnlyAMoveTowardsIt)
{
    TestVehicle& rxLead = Add<TestVehicle>(100010u, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(0, 0, 7));
    TestNPC& rxSoldier = Add<TestNPC>(100011u, Tevra_Vector_3(20, 0, 1.4f));
    TestVehicle& rxDead = Add<TestVehicle>(100012u, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(-20, 0, 3));
    rxDead.SetHealth(0.0f);
    for (Tevra_Guid uGuid : {100010u, 100011u, 100012u})
        GLYNT_AI_Convoy_Manager::SetConvoyMember(true, uGuid);

    const u32 uVehicle = 4;
    const u32 uHuman = 2;
    struct Case
    {
        const char* pcWhat;
        Tevra_Vector_3 xFrom;
        Tevra_Vector_3 xTo;
        u32 uKind;
        bool bBlocked;
    };
    const Case axCases[] = {
        {"vehicle 7 m ahead", Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0, 0, 0.5f), uVehicle, true},
        {"vehicle 7 m behind", Tevra_Vector_3(0, 0, 14), Tevra_Vector_3(0, 0, 14.5f), uVehicle, false},
        {"vehicle 7 m ahead, human mover", Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0, 0, 0.5f), uHuman, false},
        {"vehicle 5.9 m ahead, human mover", Tevra_Vector_3(0, 0, 1.1f), Tevra_Vector_3(0, 0, 1.5f), uHuman, true},
        {"vehicle ahead, heights ignored", Tevra_Vector_3(0, -30, 0), Tevra_Vector_3(0, -30, 0.5f), uVehicle, true},
        {"standing still", Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0, 0, 0), uVehicle, false},
        {"human 1.4 m ahead", Tevra_Vector_3(20, 0, 0), Tevra_Vector_3(20, 0, 0.5f), uHuman, true},
        {"human 1.4 m behind", Tevra_Vector_3(20, 0, 0), Tevra_Vector_3(20, 0, -0.5f), uHuman, false},
        {"human 1.4 m, sideways", Tevra_Vector_3(20, 0, 0), Tevra_Vector_3(20.5f, 0, 0), uHuman, false},
        {"the member itself", Tevra_Vector_3(0, 0, 7), Tevra_Vector_3(0, 0, 8), uVehicle, false},
        {"a dead member", Tevra_Vector_3(-20, 0, 0), Tevra_Vector_3(-20, 0, 1), uVehicle, false},
    };
    for (const Case& rxCase : axCases)
        EXPECT_EQ(GLYNT_AI_Convoy_Manager::IsBlocked(rxCase.xFrom, rxCase.xTo, rxCase.uKind), rxCase.bBlocked)
            << rxCase.pcWhat;
    (void)rxLead;
    (void)rxSoldier;
}

// A convoy member's move towards another member within its clearance is refused and leaves it in place; one that
// is no member goes.
TEST_F(AIMovementTest, AConvoyMembersMoveIsRefusedWhenAMemberIsInTheWay)
{
    Add<TestVehicle>(100010u, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(0, 0, 7));
    TestVehicle& rxFollower = Add<TestVehicle>(100011u, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(0, 0, 0));
    GLYNT_AI_Convoy_Manager::SetConvoyMember(true, 100010);
    GLYNT_AI_Movement_WheeledVehicle& rxMovement = Move<GLYNT_AI_Movement_WheeledVehicle>(rxFollower);

    EXPECT_TRUE(rxMovement.MoveTo(Tevra_Vector_3(0, 0, 0.5f)));
    rxMovement.SetConvoyMember(true);
    EXPECT_FALSE(rxMovement.MoveTo(Tevra_Vector_3(0, 0, 1.0f)));
    EXPECT_TRUE(rxMovement.IsMoveBlocked());
    EXPECT_EQ(rxFollower.Tevra_ServerEntity_PhysicalObject::GetPosition(), Tevra_Vector_3(0, 0, 0.5f));
    EXPECT_TRUE(rxMovement.MoveTo(Tevra_Vector_3(0, 0, 0.0f)));
}

// A saved game that flags a member when the list is already full loads without the list's assertion (it is
// reported instead) and keeps the member's flag; the load lists a member while there is room.
TEST_F(AIMovementTest, ALoadedConvoyMemberBeyondTheListIsReportedNotAsserted)
{
    TestVehicle& rxTruck = Add<TestVehicle>(100100u, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(0, 0, 0));
    GLYNT_AI_Movement_WheeledVehicle& rxSaved = Move<GLYNT_AI_Movement_WheeledVehicle>(rxTruck);
    rxSaved.SetConvoyMember(true);
    std::vector<u8> xBytes(rxSaved.GetSaveSize());
    {
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), xBytes.data());
        rxSaved.Save(xStream);
    }
    for (Tevra_Guid uGuid = 100001; uGuid <= 100032; ++uGuid)
        GLYNT_AI_Convoy_Manager::SetConvoyMember(true, uGuid);

    GLYNT_AI_Movement_WheeledVehicle& rxLoaded = Move<GLYNT_AI_Movement_WheeledVehicle>(rxTruck);
    AssertCapture xAsserts;
    {
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        EXPECT_TRUE(rxLoaded.Load(xStream));
    }
    EXPECT_EQ(xAsserts.Count(), 0u);
    EXPECT_TRUE(rxLoaded.IsConvoyMember());
    EXPECT_FALSE(GLYNT_AI_Convoy_Manager::IsMember(100100));

    GLYNT_AI_Convoy_Manager::SetConvoyMember(false, 100001);
    GLYNT_AI_Movement_WheeledVehicle& rxRoom = Move<GLYNT_AI_Movement_WheeledVehicle>(rxTruck);
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    EXPECT_TRUE(rxRoom.Load(xStream));
    EXPECT_TRUE(GLYNT_AI_Convoy_Manager::IsMember(100100));
}
