#include "EntityTestSupport.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <algorithm>

namespace
{
constexpr Tevra_Guid SENDER = 100500;

class Tevra_StaticMessage_SystemTest : public EntityTest
{
protected:
    static Tevra_StaticMessage_System& Messages() { return *Tevra_StaticMessage_System::GetCurrentHandler(); }

    // A message To the server handler, told apart by its ID.
    static Tevra_StaticMessage Message(u16 uMessageId, f32 fDelay, Tevra_Guid uTo = TEVRA_GUID_SERVER)
    {
        Tevra_StaticMessage xMessage;
        xMessage.m_uMessageId = uMessageId;
        xMessage.m_uTo = uTo;
        xMessage.m_fDelay = fDelay;
        return xMessage;
    }

    // A new block of set 0 holding the messages; its ID.
    static u16 Block(std::initializer_list<Tevra_StaticMessage> xMessages, u32 uSet = 0)
    {
        u16 uBlockId = TEVRA_STATICMESSAGE_EMPTYBLOCK;
        for (const Tevra_StaticMessage& xMessage : xMessages)
            uBlockId = Messages().AddMessageToBlock(uSet, uBlockId, xMessage);
        return uBlockId;
    }

    // The IDs the server handler received since the last call.
    static std::vector<u16> Received()
    {
        std::vector<u16> xIds;
        for (const EntityEvent& xEvent : g_xEntityEvents)
        {
            if (xEvent.xWhat == "server handler")
                xIds.push_back(xEvent.uMessageId);
        }
        g_xEntityEvents.clear();
        return xIds;
    }
};
} // namespace

// Messages of a block go at once or after their delay in game time.
TEST_F(Tevra_StaticMessage_SystemTest, BlockSendsAtOnceAndAfterEachDelay)
{
    const u16 uBlockId = Block({Message(0x8020, 0.0f), Message(0x8021, 2.0f), Message(0x8022, 1.0f)});
    Messages().SendMessageBlock(uBlockId, SENDER);
    EXPECT_EQ(Received(), (std::vector<u16>{0x8020}));
    EXPECT_EQ(g_xEntityEvents.size(), 0u);

    std::vector<u16> xOrder;
    for (u32 uFrame = 0; uFrame < 25; ++uFrame)
    {
        Frame(100);
        for (u16 uId : Received())
        {
            xOrder.push_back(uId);
            const f32 fElapsed = static_cast<f32>(uFrame + 1) * 0.1f;
            EXPECT_NEAR(fElapsed, uId == 0x8022 ? 1.0f : 2.0f, 0.11f) << uId;
        }
    }
    EXPECT_EQ(xOrder, (std::vector<u16>{0x8022, 0x8021}));
}

// Messages falling due in one frame go most overdue first, and with equal time left the lower index first.
TEST_F(Tevra_StaticMessage_SystemTest, DueMessagesGoMostOverdueFirst)
{
    const u16 uBlockId = Block({Message(0x8020, 0.15f), Message(0x8021, 0.1f), Message(0x8022, 0.1f)});
    Messages().SendMessageBlock(uBlockId, SENDER);
    Frame(200);
    EXPECT_EQ(Received(), (std::vector<u16>{0x8021, 0x8022, 0x8020}));
}

// While the game stands still no delay runs out.
TEST_F(Tevra_StaticMessage_SystemTest, DelaysStandStillWhileTheGameTimeScaleIsZero)
{
    Messages().SendMessageBlock(Block({Message(0x8020, 0.1f)}), SENDER);
    Tevra_Timers::SetGameTimeScale(0.0f);
    for (u32 u = 0; u < 10; ++u)
        Frame(200);
    EXPECT_TRUE(Received().empty());
    Tevra_Timers::SetGameTimeScale(1.0f);
    Frame(200);
    EXPECT_EQ(Received(), (std::vector<u16>{0x8020}));
}

// A full table loses nothing: the soonest waiting message goes early to make room, or the new one goes at once.
TEST_F(Tevra_StaticMessage_SystemTest, FullDelayTableSendsTheSoonestEarly)
{
    const u16 uSoon = Block({Message(0x8020, 3.0f)});
    const u16 uLate = Block({Message(0x8021, 10.0f)});
    for (u32 u = 0; u < 99; ++u)
        Messages().SendMessageBlock(uLate, SENDER);
    Messages().SendMessageBlock(uSoon, SENDER);
    EXPECT_EQ(Messages().GetNumberOfPendingDelayedMessages(), 100u);

    InputRefusalCapture xCapture;
    Messages().SendMessageBlock(Block({Message(0x8022, 5.0f)}), SENDER);
    EXPECT_EQ(Received(), (std::vector<u16>{0x8020}));
    Messages().SendMessageBlock(Block({Message(0x8023, 1.0f)}), SENDER);
    EXPECT_EQ(Received(), (std::vector<u16>{0x8023}));
    EXPECT_TRUE(xCapture.HasMessage("Too many delayed messages already stored up."));
    EXPECT_EQ(Messages().GetNumberOfPendingDelayedMessages(), 100u);

    // The one that took the slot still comes when due, with its sender.
    for (u32 u = 0; u < 30; ++u)
        Frame(200);
    std::vector<u16> xIds = Received();
    EXPECT_EQ(std::count(xIds.begin(), xIds.end(), 0x8022), 1);
}

// Block IDs address a set and a block in it; 0xFFFF is no block.
TEST_F(Tevra_StaticMessage_SystemTest, BlockIdsAddressTheirSet)
{
    ASSERT_TRUE(Messages().AllocateSet(1, 6));
    Tevra_StaticMessage* pxMessages = Messages().AllocateBlock(1, 5, 1);
    ASSERT_NE(pxMessages, nullptr);
    pxMessages[0] = Message(0x8025, 0.0f);
    EXPECT_EQ(Messages().GetNumberOfMessagesInBlock(30005), 1u);
    Messages().SendMessageBlock(30005, SENDER);
    EXPECT_EQ(Received(), (std::vector<u16>{0x8025}));

    AssertCapture xCapture;
    Messages().SendMessageBlock(TEVRA_STATICMESSAGE_EMPTYBLOCK, SENDER);
    EXPECT_TRUE(xCapture.HasMessage("TEVRA_STATICMESSAGE_EMPTYBLOCK!=iBlockID"));
    xCapture.Clear();
    Messages().ClearBlockByID(TEVRA_STATICMESSAGE_EMPTYBLOCK);
    Messages().SendMessageBlock(65000, SENDER); // outside both sets
    EXPECT_EQ(xCapture.Count(), 0u);
    // A block beyond the level's (a record's or a save's number) is refused, not asserted.
    InputRefusalCapture xRefusals;
    Messages().SendMessageBlock(30006, SENDER);
    EXPECT_TRUE(xRefusals.HasMessage("Invalid message block number 30006."));
    EXPECT_EQ(Messages().GetNumberOfMessagesInBlock(30006), 0u);
    EXPECT_EQ(Messages().GetMessage(30006, 0), nullptr);
    EXPECT_EQ(Messages().GetMessage(30005, 1), nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("Message 1 is beyond block 30005's messages"));
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_TRUE(Received().empty());

    // A set cannot hold more blocks than it has IDs.
    EXPECT_FALSE(Messages().AllocateSet(0, 30001));
    EXPECT_TRUE(xRefusals.HasMessage("more message blocks than the set's block IDs (30001)"));
}

// Data is stored padded to 4 bytes and sent at its own size, From the sender.
TEST_F(Tevra_StaticMessage_SystemTest, DataIsSentAtItsSizeFromTheSender)
{
    Tevra_StaticMessage xMessage = Message(0x8020, 0.0f);
    u8 aucData[5] = {1, 2, 3, 4, 5};
    xMessage.m_uDataSize = 5;
    xMessage.m_pucData = aucData;
    const u16 uBlockId = Block({xMessage});
    Messages().SendMessageBlock(uBlockId, SENDER);
    ASSERT_EQ(g_xEntityEvents.size(), 1u);
    EXPECT_EQ(g_xEntityEvents[0].xData, (std::vector<u8>{1, 2, 3, 4, 5}));
    EXPECT_EQ(g_xEntityEvents[0].uFrom, SENDER);
    const Tevra_StaticMessage* pxStored = Messages().GetMessage(uBlockId, 0);
    ASSERT_NE(pxStored, nullptr);
    EXPECT_NE(pxStored->m_pucData, aucData);
    EXPECT_EQ(pxStored->m_pucData[7], 0u); // padded storage
}

// The game's editing of blocks: adding, copying with a new receiver, moving to the other set, removing.
TEST_F(Tevra_StaticMessage_SystemTest, BlocksAreEditedCopiedAndMoved)
{
    const u16 uFirst = Block({Message(0x8020, 0.0f, 100001), Message(0x8021, 0.0f, 100002)});
    EXPECT_EQ(uFirst, 0u);

    const u16 uCopy = Messages().CopyBlock(uFirst, 1, 100001, 100009);
    EXPECT_EQ(uCopy, 30000u);
    ASSERT_EQ(Messages().GetNumberOfMessagesInBlock(uCopy), 2u);
    EXPECT_EQ(Messages().GetMessage(uCopy, 0)->m_uTo, 100009u);
    EXPECT_EQ(Messages().GetMessage(uCopy, 1)->m_uTo, 100002u);

    const u16 uMoved = Messages().MoveBlock(uFirst, 1);
    EXPECT_EQ(uMoved, 30001u);
    EXPECT_EQ(Messages().GetNumberOfMessagesInBlock(uFirst), 0u);
    EXPECT_EQ(Messages().MoveBlock(uMoved, 1), uMoved);

    // The emptied block is found again by the next new block of its set.
    EXPECT_EQ(Block({Message(0x8022, 0.0f)}), uFirst);

    EXPECT_EQ(Messages().RemoveMessageFromBlock(uMoved, 0), uMoved);
    EXPECT_EQ(Messages().GetMessage(uMoved, 0)->m_uMessageId, 0x8021);
    EXPECT_EQ(Messages().RemoveMessageFromBlock(uMoved, 0), TEVRA_STATICMESSAGE_EMPTYBLOCK);

    AssertCapture xCapture;
    EXPECT_EQ(Messages().RemoveMessageFromBlock(uMoved, 0), uMoved);
    EXPECT_TRUE(xCapture.HasMessage("iMessageIndex>=0"));
    EXPECT_EQ(Messages().AddMessageToBlockInSet0(uFirst, Message(0x8023, 0.0f)), uFirst);
    EXPECT_TRUE(xCapture.HasMessage("Please don't use this function"));
    EXPECT_EQ(Messages().GetNumberOfMessagesInBlock(uFirst), 2u);
    // A record's block beyond the level's is refused, not asserted.
    InputRefusalCapture xRefusals;
    EXPECT_EQ(Messages().CopyBlock(30050, 0, 999, 999), TEVRA_STATICMESSAGE_EMPTYBLOCK);
    EXPECT_TRUE(xRefusals.HasMessage("Invalid message block number 30050."));
}

// A block holds at most 255 messages.
TEST_F(Tevra_StaticMessage_SystemTest, BlockRefusesAMessageBeyondItsCount)
{
    u16 uBlockId = TEVRA_STATICMESSAGE_EMPTYBLOCK;
    for (u32 u = 0; u < 255; ++u)
        uBlockId = Messages().AddMessageToBlock(0, uBlockId, Message(0x8020, 0.0f));
    AssertCapture xCapture;
    EXPECT_EQ(Messages().AddMessageToBlock(0, uBlockId, Message(0x8020, 0.0f)), uBlockId);
    EXPECT_TRUE(xCapture.HasMessage("too many messages in one message block"));
    EXPECT_EQ(Messages().GetNumberOfMessagesInBlock(uBlockId), 255u);
}

// The pending delayed messages as a saved game keeps them, and their restoration.
TEST_F(Tevra_StaticMessage_SystemTest, PendingDelayedMessagesAreListedAndRestored)
{
    Messages().SendMessageBlock(Block({Message(0x8020, 1.0f), Message(0x8021, 2.0f)}), SENDER);
    ASSERT_EQ(Messages().GetNumberOfPendingDelayedMessages(), 2u);
    const Tevra_StaticMessage_System::DelayedMessage xSecond = Messages().GetPendingDelayedMessage(1);
    EXPECT_EQ(xSecond.m_uMessageIndex, 1u);
    EXPECT_EQ(xSecond.m_fSecondsLeft, 2.0f);
    EXPECT_EQ(xSecond.m_uSender, SENDER);

    Messages().ClearDelayedMessages();
    EXPECT_TRUE(Messages().RestoreDelayedMessage(xSecond));
    for (u32 u = 0; u < 11; ++u)
        Frame(200);
    EXPECT_EQ(Received(), (std::vector<u16>{0x8021}));
}

// A level's wiring may send any ID to any entity: what the target does not take, by the engine's last answer or by
// a handler's own refusal, is reported as refused input; the same message made by the program still asserts.
TEST_F(Tevra_StaticMessage_SystemTest, MessagesTheirTargetDoesNotTakeAreRefusedInput)
{
    class Target : public Tevra_Entity_Server
    {
    public:
        explicit Target(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TEST_SERVER_CLASS) {}
        bool HandleMessage(Tevra_Message* pxMessage) override
        {
            if (pxMessage->GetMessageId() == 0x8031)
                return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Unhandled message!");
            return Tevra_Entity_Server::HandleMessage(pxMessage);
        }
    };
    Target* pxTarget = TEVRA_NEW Target(100001);
    {
        AssertCapture xAsserts;
        InputRefusalCapture xRefusals;
        Messages().SendMessageBlock(Block({Message(0x8030, 0.0f, 100001), Message(0x8031, 0.0f, 100001)}), SENDER);
        EXPECT_EQ(xAsserts.Count(), 0u);
        EXPECT_TRUE(xRefusals.HasMessage("Unhandled level message (To: 100001 From: 100500 ID:32816)"));
        EXPECT_TRUE(xRefusals.HasMessage("Unhandled message! (message 32817 sent by a level's wiring)"));
    }
    for (const u16 uMessageId : {u16(0x8030), u16(0x8031)})
    {
        Tevra_Message xMessage;
        xMessage.Describe(uMessageId, 0, 100001, SENDER, 0.0f, nullptr, 0, true);
        AssertCapture xAsserts;
        InputRefusalCapture xRefusals;
        EXPECT_FALSE(pxTarget->HandleMessage(&xMessage));
        EXPECT_TRUE(xAsserts.HasMessage("nhandled message")) << uMessageId;
        EXPECT_EQ(xRefusals.Count(), 0u);
    }
    pxTarget->Destroy();
}
