// Lifts: the path at its speed, the commands, the shuttle, turning back when held still in the dynamics world, the
// client half and its sounds, and the record.

#include "ObjectTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Lift.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Actor.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Lift.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include "Support/AssertCapture.h"
#include "tools/ContentWriter/Tevra_DoorLiftSwitchRecords.h"
#include "Support/RemoteReportCapture.h"

namespace
{
using Lift = Tevra_ServerEntity_Lift;
constexpr Tevra_Guid LIFT = 100030;

class LiftTest : public ObjectTest
{
protected:
    Lift* MakeLift(const std::vector<Tevra_Vector_3>& xStops, Tevra_Guid uGuid = LIFT)
    {
        Lift* pxLift = TEVRA_NEW Lift(uGuid);
        pxLift->SetStops(xStops);
        pxLift->UpdateCollisionObject();
        return pxLift;
    }
    void Call(Lift& rxLift, u32 uStop)
    {
        Deliver(rxLift, TEVRA_MSG_LIFT_CALL, LittleEndian32({uStop}));
    }
    static std::vector<u8> RecordOf(const Lift& xLift)
    {
        std::vector<u8> xBytes(xLift.GetChunkBufferSize());
        Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
        xLift.WriteChunkBuffer(xOut);
        return xBytes;
    }
    // Reads the record into a new lift; whether it was taken.
    static bool ReadInto(Lift& rxLift, const std::vector<u8>& xBytes)
    {
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        rxLift.ReadChunkBuffer(xIn);
        return !Tevra_EntityRecord::IsRefused(xIn);
    }
};
} // namespace

// Stops (0, 0, 0), (0, 4, 0), (0, 4, 3) at 1 unit a second: 4 s for the first segment, 3 s for the second.
TEST_F(LiftTest, RunsItsPathAtItsSpeedOnEverySegment)
{
    Lift* pxLift = MakeLift({{0, 0, 0}, {0, 4, 0}, {0, 4, 3}});
    Call(*pxLift, 2);
    EXPECT_EQ(pxLift->GetLiftState(), Lift::ALS_MOVING);
    for (u32 u = 0; u < 20; ++u)
        WorldFrame();
    EXPECT_NEAR(pxLift->GetPosition().y, 2.0f, 1e-3f);
    for (u32 u = 0; u < 20; ++u)
        WorldFrame();
    EXPECT_NEAR(pxLift->GetPathPosition(), 1.0f, 1e-3f);
    for (u32 u = 0; u < 15; ++u)
        WorldFrame();
    EXPECT_NEAR(pxLift->GetPosition().z, 1.5f, 1e-3f);
    for (u32 u = 0; u < 16; ++u)
        WorldFrame();
    EXPECT_EQ(pxLift->GetPathPosition(), 2.0f);
    EXPECT_EQ(pxLift->GetLiftState(), Lift::ALS_STOPPED);
    EXPECT_NEAR(pxLift->GetPosition().y, 4.0f, 1e-3f);
    EXPECT_NEAR(pxLift->GetPosition().z, 3.0f, 1e-3f);

    // Coming back down from a stop takes the segment below it: 3 s, not 4 s, to stop 1.
    Call(*pxLift, 1);
    for (u32 u = 0; u < 31; ++u)
        WorldFrame();
    EXPECT_EQ(pxLift->GetPathPosition(), 1.0f);
    EXPECT_EQ(pxLift->GetLiftState(), Lift::ALS_STOPPED);
}

// Calls are taken whether active or not (past the last stop: reported, the last); a deactivated lift keeps its
// target and waits; the trigger goes to stop 0 or from it to the last; a shuttle turns at each end.
TEST_F(LiftTest, CommandsAndTheShuttle)
{
    Lift* pxLift = MakeLift({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    Deliver(*pxLift, TEVRA_MSG_DEACTIVATE, {});
    {
        AssertCapture xCapture;
        Call(*pxLift, 7);
        EXPECT_TRUE(xCapture.HasMessage("Lift call message requested invalid stop"));
    }
    EXPECT_EQ(pxLift->GetTargetStop(), 2u);
    for (u32 u = 0; u < 20; ++u)
        WorldFrame(); // longer than it takes to turn back when held still
    EXPECT_EQ(pxLift->GetPathPosition(), 0.0f);
    EXPECT_EQ(pxLift->GetTargetStop(), 2u);
    Deliver(*pxLift, TEVRA_MSG_ACTIVATE, {});
    for (u32 u = 0; u < 21; ++u)
        WorldFrame();
    EXPECT_EQ(pxLift->GetPathPosition(), 2.0f);

    Deliver(*pxLift, TEVRA_MSG_TRIGGER, {});
    EXPECT_EQ(pxLift->GetTargetStop(), 0u);
    Deliver(*pxLift, TEVRA_MSG_TRIGGER, {});
    EXPECT_EQ(pxLift->GetTargetStop(), 2u);
    {
        AssertCapture xCapture;
        Deliver(*pxLift, TEVRA_MSG_LIFT_CALL, {1, 0}); // cut short
        EXPECT_EQ(xCapture.Count(), 1u);
    }

    // Two stops, back and forth by itself.
    Lift* pxShuttle = MakeLift({{5, 0, 0}, {5, 1, 0}}, LIFT + 1);
    pxShuttle->SetLiftFlags(Lift::LIFT_FLAG_ACTIVE | Lift::LIFT_FLAG_SHUTTLE);
    std::vector<u32> xTargets;
    for (u32 u = 0; u < 45; ++u)
    {
        WorldFrame();
        if (xTargets.empty() || xTargets.back() != pxShuttle->GetTargetStop())
            xTargets.push_back(pxShuttle->GetTargetStop());
    }
    EXPECT_EQ(xTargets, (std::vector<u32>{1, 0, 1, 0, 1}));
}

// A lift going down (y grows) onto an actor that stands in the way is held by the dynamics world; after a second it calls itself back to
// the stop it came from and goes there.
TEST_F(LiftTest, HeldStillForASecondItTurnsBack)
{
    Lift* pxLift = MakeLift({{0, 0, 0}, {0, 6, 0}});
    Tevra_ServerEntity_Actor* pxActor = TEVRA_NEW Tevra_ServerEntity_Actor(LIFT + 10);
    pxActor->SetHealth(100.0f);
    pxActor->SetPosition(Tevra_Vector_3(0.0f, 4.0f, 0.0f));
    pxActor->UpdateCollisionObject();
    pxActor->GetDynamicsBlock()->SetFlag(Tevra_Dynamic_Object::FLAG_GRAVITY, false); // it stands in the way
    Call(*pxLift, 1);
    f32 fHeldAt = -1.0f;
    for (u32 u = 0; u < 40 && pxLift->GetTargetStop() == 1; ++u)
    {
        WorldFrame();
        if (fHeldAt < 0.0f && pxLift->GetDynamicsBlock()->HasFlag(Tevra_Dynamic_Object::FLAG_TOUCHED))
            fHeldAt = pxLift->GetPathPosition();
    }
    ASSERT_GT(fHeldAt, 0.0f);
    EXPECT_LT(pxLift->GetPosition().y, 4.0f);
    EXPECT_EQ(pxLift->GetTargetStop(), 0u);
    for (u32 u = 0; u < 50; ++u)
        WorldFrame();
    EXPECT_EQ(pxLift->GetPathPosition(), 0.0f);
    EXPECT_NEAR(pxLift->GetPosition().y, 0.0f, 1e-3f);
}

// Another machine may not move the host's lifts.
TEST_F(LiftTest, CommandsFromAnotherMachineAreRefused)
{
    StartNetwork(eRole::Host);
    const s32 iMachine = ConnectMachine();
    Lift* pxLift = MakeLift({{0, 0, 0}, {0, 1, 0}});
    RemoteReportCapture xReports;
    FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_TRIGGER, LIFT, LIFT, {});
    FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_LIFT_CALL, LIFT, LIFT, LittleEndian32({1}));
    Tevra_Network::Update();
    EXPECT_EQ(pxLift->GetLiftState(), Lift::ALS_STOPPED);
    EXPECT_EQ(xReports.Count(), 2u);
}

// The record reads back in both versions; records whose target or position lie off the path are refused; a
// zero-length segment is passed at once and a lift of one stop or none stands still.
TEST_F(LiftTest, RecordsAndPathsThatDoNotHoldTogether)
{
    Lift* pxLift = MakeLift({{0, 0, 0}, {0, 2, 0}, {0, 2, 0}, {0, 3, 0}});
    pxLift->SetSpeed(2.0f);
    pxLift->SetSoundID(2, 0x77);
    Call(*pxLift, 3);
    WorldFrame();
    const std::vector<u8> xBytes = RecordOf(*pxLift);
    EXPECT_EQ(xBytes.size(), 44u + 4 * 12);
    Lift* pxCopy = TEVRA_NEW Lift(LIFT + 1);
    ASSERT_TRUE(ReadInto(*pxCopy, xBytes));
    EXPECT_EQ(RecordOf(*pxCopy), xBytes);

    // The content writer's records: version 1 (no last position and stuck time) is taken; a target or position off
    // the path, a stop count the record cannot hold and another version are refused.
    using Tevra_DoorLiftSwitchRecords::Write;
    Tevra_DoorLiftSwitchRecords::Lift xWritten;
    xWritten.iVersion = 1;
    xWritten.xStops = {{0, 0, 0}, {0, 2, 0}, {0, 3, 0}};
    xWritten.uTargetStop = 2;
    xWritten.fPosition = 1.5f;
    xWritten.auSounds = {1, 2, 3};
    Lift* pxOld = TEVRA_NEW Lift(LIFT + 2);
    ASSERT_TRUE(ReadInto(*pxOld, Write(xWritten)));
    EXPECT_EQ(pxOld->GetPathPosition(), 1.5f);
    EXPECT_EQ(pxOld->GetTargetStop(), 2u);
    EXPECT_EQ(pxOld->GetNumberOfStops(), 3u);

    std::vector<Tevra_DoorLiftSwitchRecords::Lift> xBad(5, xWritten);
    xBad[0].iVersion = 3;
    xBad[1].iStopCount = 100;
    xBad[2].uTargetStop = 3;
    xBad[3].fPosition = 2.5f;
    xBad[4].fPosition = -1.0f;
    for (std::size_t u = 0; u < xBad.size(); ++u)
    {
        Lift* pxRefused = TEVRA_NEW Lift(LIFT + 3);
        AssertCapture xCapture;
        EXPECT_FALSE(ReadInto(*pxRefused, Write(xBad[u]))) << u;
        EXPECT_EQ(pxRefused->GetNumberOfStops(), 0u);
        TEVRA_DELETE(pxRefused);
    }

    // The zero-length segment between stops 1 and 2 costs no time: 2 + 1 units at 2 a second.
    for (u32 u = 0; u < 15; ++u)
        WorldFrame();
    EXPECT_EQ(pxLift->GetPathPosition(), 3.0f);
    EXPECT_NEAR(pxLift->GetPosition().y, 3.0f, 1e-3f);

    for (const std::vector<Tevra_Vector_3>& xStops : {std::vector<Tevra_Vector_3>{{1, 1, 1}}, std::vector<Tevra_Vector_3>{}})
    {
        Lift* pxShort = MakeLift(xStops, LIFT + 4);
        pxShort->SetLiftFlags(Lift::LIFT_FLAG_ACTIVE | Lift::LIFT_FLAG_SHUTTLE);
        {
            AssertCapture xCapture;
            Call(*pxShort, 1);
        }
        for (u32 u = 0; u < 3; ++u)
            WorldFrame();
        EXPECT_EQ(pxShort->GetPathPosition(), 0.0f);
        EXPECT_EQ(pxShort->GetLiftState(), Lift::ALS_STOPPED);
        TEVRA_DELETE(pxShort);
    }
}

namespace
{
bool BuildClientLift(Tevra_Message* pxMessage)
{
    if (pxMessage->GetMessageId() != TEVRA_MSG_LIFT_CREATE)
        return false;
    TEVRA_NEW Tevra_ClientEntity_Lift();
    return Tevra_Entity_System::DeliverMessageToClientEntity(pxMessage);
}
} // namespace

// The client half made by the create message plays sound 0 when the lift starts, loops sound 1 while it moves and
// plays sound 2 when it stops; bad records change nothing.
TEST_F(LiftTest, ClientFollowsTheHostWithItsSounds)
{
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnHandleUntargetedMessage = BuildClientLift;
    Tevra_Project_Entity::SetHooks(xHooks);
    Lift* pxLift = MakeLift({{0, 0, 0}, {0, 1, 0}});
    for (u32 u = 0; u < Lift::NUM_SOUNDS; ++u)
        pxLift->SetSoundID(u, FIRST_SOUND_ID + u);
    pxLift->SendCreateMessage(TEVRA_GUID_UNREGISTERED);
    Tevra_Network::Update();
    auto* pxClient = dynamic_cast<Tevra_ClientEntity_Lift*>(Tevra_Entity_System::FindClientEntity(LIFT));
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetLiftState(), Lift::ALS_STOPPED);
    EXPECT_EQ(pxClient->GetSoundHandle(), -1);

    Call(*pxLift, 1);
    pxLift->SendClientUpdate();
    Tevra_Network::Update();
    EXPECT_EQ(pxClient->GetLiftState(), Lift::ALS_MOVING);
    EXPECT_EQ(SoundIndexOf(pxClient->GetSoundHandle()), 0);
    WorldFrame();
    EXPECT_EQ(SoundIndexOf(pxClient->GetSoundHandle()), 1);
    for (u32 u = 0; u < 11; ++u)
        WorldFrame();
    pxLift->SendClientUpdate();
    Tevra_Network::Update();
    EXPECT_EQ(pxClient->GetLiftState(), Lift::ALS_STOPPED);
    EXPECT_EQ(SoundIndexOf(pxClient->GetSoundHandle()), 2);

    std::vector<u8> xUpdate(Lift::UPDATE_BYTES);
    pxLift->FillUpdate(xUpdate.data());
    xUpdate[56] = 3;
    {
        AssertCapture xCapture;
        Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, xUpdate, 9.0f);
        Deliver(*pxClient, TEVRA_MSG_LIFT_CREATE, xUpdate, 9.0f);
        EXPECT_EQ(xCapture.Count(), 2u);
    }
    EXPECT_EQ(pxClient->GetLiftState(), Lift::ALS_STOPPED);
}
