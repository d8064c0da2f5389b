// The actor's records and the routing of its messages: the host's own messages, inventory messages from the
// owner's machine only, and none through an inventory the actor does not have.

#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// The actor that belongs to connected machine 1; the NPC below belongs to the host, and the
// routing checks turn on that difference.
constexpr Tevra_Guid REMOTE_PLAYER = 1001;
constexpr Tevra_Guid NPC = 100001;

// Counts into a variable of the test, held by reference, so that variable must be alive whenever a
// message can still arrive.
struct CountingInventory : GLYNT_ActorInventory
{
    explicit CountingInventory(u32& ruCount) : m_ruCount(ruCount) {}
    bool HandleMessage(Tevra_Message*) override
    {
        ++m_ruCount;
        return true;
    }
    u32& m_ruCount;
};

class TestActor : public GLYNT_ServerEntity_Actor
{
public:
    // Tevra_Entity_Server is a virtual base, so the most derived class has to construct it; the
    // arguments GLYNT_ServerEntity_Actor would pass it are not used.
    explicit TestActor(Tevra_Guid uGuid)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), GLYNT_ServerEntity_Actor(uGuid, GLYNTEntityClass_NPC)
    {
    }
    // The update bits expected in the sequence test depend on this team.
    s32 GetTeam() const override { return 4; }
};

bool IgnoreMessage(Tevra_Message*)
{
    return true;
}
} // namespace

class GLYNT_ServerEntity_ActorTest : public ::testing::Test
{
protected:
    // The network has to be running before a machine can be connected to it. If Start fails, the
    // ASSERT returns early and the test body is skipped, but TearDown still runs.
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, IgnoreMessage, IgnoreMessage, 1, 8, 4, nullptr));
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        Tevra_Entity_System::Init();
    }
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        m_pxTransport.reset();
        // Start may have failed in SetUp, in which case there is no network to stop.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }
    // The message arrives from machine 1 whatever uFrom says. Update then handles it before this
    // returns, so a test can check the outcome on its next line.
    static void SendRemote(u16 uMessageId, Tevra_Guid uTo, Tevra_Guid uFrom, const std::vector<u8>& xData = {})
    {
        FakeReceive(1, uMessageId, uTo, uFrom, xData);
        Tevra_Network::Update();
    }
    // Sent by the host to itself; the tests check the result straight away, with no Update in
    // between.
    static void SendLocal(u16 uMessageId, Tevra_Guid uTo)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 4, 0);
        pxMessage->SetTo(uTo);
        Tevra_Network::SendToServer(pxMessage, true, true);
    }

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
};

// Each kind of message is tried from machine 1 and then, for the NPC, from the host, so a refusal
// is shown to depend on the sender and not on a broken route.
TEST_F(GLYNT_ServerEntity_ActorTest, OtherMachinesMayNotSendTheHostsActorMessagesNorReachAnotherActorsInventory)
{
    TestActor xNPC(NPC);
    TestActor xPlayer(REMOTE_PLAYER);
    u32 uNPCInventory = 0, uPlayerInventory = 0;
    xNPC.SetServerInventory(new CountingInventory(uNPCInventory));
    xPlayer.SetAIInventory(new CountingInventory(uPlayerInventory));

    RemoteReportCapture xReports;
    SendRemote(GLYNT_MSG_ACTOR_DEACTIVATE, NPC, REMOTE_PLAYER);
    // Owning the actor is not enough: machine 1 may not deactivate even its own player.
    SendRemote(GLYNT_MSG_ACTOR_DEACTIVATE, REMOTE_PLAYER, REMOTE_PLAYER);
    EXPECT_TRUE(xNPC.IsActive());
    EXPECT_TRUE(xPlayer.IsActive());
    SendRemote(0x8031, NPC, REMOTE_PLAYER); // a server-inventory message to an actor of the host
    EXPECT_EQ(uNPCInventory, 0u);
    // 0x8030 goes to the AI inventory and 0x8031 to the server inventory, which is why each actor
    // was given only the one its message needs.
    SendRemote(0x8030, REMOTE_PLAYER, REMOTE_PLAYER); // its own player's AI inventory
    EXPECT_EQ(uPlayerInventory, 1u);
    // One report for each refusal: two deactivations and the NPC's inventory message.
    EXPECT_GE(xReports.Count(), 3u);

    SendLocal(GLYNT_MSG_ACTOR_DEACTIVATE, NPC);
    EXPECT_FALSE(xNPC.IsActive());
    SendLocal(0x8031, NPC);
    EXPECT_EQ(uNPCInventory, 1u);
}

TEST_F(GLYNT_ServerEntity_ActorTest, AnInventoryMessageToAnActorWithoutAnAIInventoryIsRefused)
{
    TestActor xNPC(NPC);
    AssertCapture xCapture;
    SendLocal(0x8030, NPC);
    // The refusal is recognised by the name of the missing pointer in the assert's text.
    EXPECT_TRUE(xCapture.HasMessage("m_pxAIInventory"));
    EXPECT_EQ(xNPC.GetAIInventory(), nullptr);
}

TEST_F(GLYNT_ServerEntity_ActorTest, TheSequenceIsResentEveryFifthOfASecondAndTheHeadRoundTrips)
{
    TestActor xNPC(NPC);
    GLYNT_AnimSequenceRecord xSequence;
    xSequence.m_uSequenceID = 7;
    xSequence.m_fStartTime = 3.0f;
    xNPC.SetAnimationSequence(xSequence);
    AssertCapture xCapture; // no client half here to take the sequence
    // The argument is the time passed since the last call. The first call sends at once; after it
    // 0.1 is short of 0.2, and 0.1 + 0.15 = 0.25 is past it, so the third sends again.
    EXPECT_TRUE(xNPC.SendAnimationSequence(0.05f));
    EXPECT_FALSE(xNPC.SendAnimationSequence(0.1f));
    EXPECT_TRUE(xNPC.SendAnimationSequence(0.15f));
    EXPECT_EQ(xNPC.GetUpdateBits(), 3u); // a sequence, team 4

    const GLYNT_ActorChunkHead xHead = xNPC.MakeChunkHead();
    // The buffer is exactly one head long, so a head that writes more than SIZE makes the writer
    // fail.
    u8 auBytes[GLYNT_ActorChunkHead::SIZE];
    Tevra_RecordWriter xWriter(auBytes, sizeof(auBytes));
    xHead.Write(xWriter);
    ASSERT_FALSE(xWriter.Failed());
    Tevra_RecordReader xReader(auBytes, sizeof(auBytes));
    GLYNT_ActorChunkHead xRead;
    xRead.Read(xReader);
    ASSERT_FALSE(xReader.Failed());
    EXPECT_EQ(xRead.m_xSequence.m_uSequenceID, 7u);
    EXPECT_EQ(xRead.m_uFlags, 2u); // the active flag as bit 1
    auBytes[35] = 0x80;            // an unknown flag
    // The same bytes at full length, read from the start by a new reader, so the failure can only
    // come from the changed flag and not from running out of data.
    Tevra_RecordReader xBad(auBytes, sizeof(auBytes));
    xRead.Read(xBad);
    EXPECT_TRUE(xBad.Failed());

    // The content writer's actor record starts with the same head; an applied head comes back unchanged.
    GLYNT_ContentChunks::GameActor xWritten;
    xWritten.uVehicle = 200005;
    xWritten.uSequenceID = 9;
    xWritten.fSequenceStart = 1.5f;
    xWritten.uActorFlags = 2; // inactive, second flag
    const std::vector<u8> xRecord = GLYNT_ContentChunks::GameActorRecord(xWritten);
    // The reader is given the whole record but only the head is taken from its front; anything
    // after it stays unread.
    Tevra_RecordReader xFromWriter(xRecord.data(), static_cast<u32>(xRecord.size()));
    GLYNT_ActorChunkHead xLevelHead;
    xLevelHead.Read(xFromWriter);
    ASSERT_FALSE(xFromWriter.Failed());
    // The actor still holds sequence 7 with start 3.0 and is active, so the values checked below
    // can only have come from this head.
    xNPC.ApplyChunkHead(xLevelHead);
    EXPECT_FALSE(xNPC.IsActive());
    EXPECT_EQ(xNPC.GetVehicleAttachedTo(), 200005u);
    // Compared with the head as it was read, not with uActorFlags, so this checks the round trip
    // through the actor alone.
    EXPECT_EQ(xNPC.MakeChunkHead().m_uFlags, xLevelHead.m_uFlags);
    EXPECT_EQ(xNPC.GetAnimationSequence().m_fStartTime, 1.5f);

    EXPECT_EQ(GLYNT_ActorRules::GetActorKind(GLYNTEntityClass_Player), 2u);
    EXPECT_EQ(GLYNT_ActorRules::GetActorKind(GLYNTEntityClass_GunTurret), 1u);
    // A number that is neither of the two classes above gets kind 0.
    EXPECT_EQ(GLYNT_ActorRules::GetActorKind(0x8030), 0u);
}
