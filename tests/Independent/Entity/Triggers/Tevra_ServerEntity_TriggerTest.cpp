#include "../LogicTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"

#include <string>

namespace
{
using namespace Tevra_LogicRecords;

// A trigger whose fire tests the test sets, and which notes each time they are asked.
class ProbeTrigger : public Tevra_ServerEntity_Trigger
{
public:
    explicit ProbeTrigger(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TEST_SERVER_CLASS)
    {
        for (u32 u = 0; u < NUM_BLOCKS; ++u)
            SetBlock(u, static_cast<u16>(10 + u));
    }
    ProbeTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
        : Tevra_Entity_Server(uGuid, TEST_SERVER_CLASS), Tevra_ServerEntity_Trigger(rxRecord)
    {
    }

    bool ShouldFire() override
    {
        m_xCalls += "F";
        return m_bFire;
    }
    bool ShouldUnFire() override
    {
        m_xCalls += "U";
        return m_bUnFire;
    }

    bool m_bFire = false;
    bool m_bUnFire = false;
    std::string m_xCalls;
};

using TriggerTest = LogicTest;
} // namespace

// The five logic messages against the active flag: ACTIVATE to an active trigger and DEACTIVATE to an inactive one
// send nothing, TRIGGER and UNTRIGGER do nothing while inactive, DESTRUCT always sends its block and destroys.
TEST_F(TriggerTest, TheLogicMessagesFollowTheActiveFlag)
{
    ProbeTrigger* pxTrigger = TEVRA_NEW ProbeTrigger(100001);
    struct Step
    {
        u16 uMessageId;
        std::vector<u32> xBlocks;
        bool bActiveAfter;
    };
    const Step axSteps[] = {
        {TEVRA_MSG_ACTIVATE, {}, true},     {TEVRA_MSG_DEACTIVATE, {11}, false}, {TEVRA_MSG_DEACTIVATE, {}, false},
        {TEVRA_MSG_TRIGGER, {}, false},     {TEVRA_MSG_UNTRIGGER, {}, false},    {TEVRA_MSG_ACTIVATE, {10}, true},
        {TEVRA_MSG_TRIGGER, {12}, true},    {TEVRA_MSG_UNTRIGGER, {14}, true},   {TEVRA_MSG_DEACTIVATE, {11}, false},
        {TEVRA_MSG_DESTRUCT, {13}, false},
    };
    for (const Step& rxStep : axSteps)
    {
        Send(100001, rxStep.uMessageId);
        EXPECT_EQ(TakeBlocks(), rxStep.xBlocks) << rxStep.uMessageId;
        EXPECT_EQ(pxTrigger->IsActive(), rxStep.bActiveAfter) << rxStep.uMessageId;
    }
    EXPECT_EQ(TakeSenders(), std::vector<Tevra_Guid>{100001u});
    EXPECT_TRUE(pxTrigger->IsDestroyPending());

    // Destroy-pending, it swallows every message; after the frame it is gone.
    Send(100001, TEVRA_MSG_ACTIVATE);
    EXPECT_TRUE(TakeBlocks().empty());
    Frame();
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100001), nullptr);
}

// Each frame while active: fire when asked, else un-fire when asked (asked only after fire said no); nothing
// while inactive. Other message IDs are reported and not handled.
TEST_F(TriggerTest, TheFrameTestFiresOrUnFiresOnlyWhileActive)
{
    ProbeTrigger* pxTrigger = TEVRA_NEW ProbeTrigger(100001);
    pxTrigger->m_bFire = true;
    Frame();
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{12});
    pxTrigger->m_bFire = false;
    pxTrigger->m_bUnFire = true;
    Frame();
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{14});
    EXPECT_EQ(pxTrigger->m_xCalls, "FFU");

    Send(100001, TEVRA_MSG_DEACTIVATE);
    TakeBlocks();
    Frame();
    EXPECT_EQ(pxTrigger->m_xCalls, "FFU");

    AssertCapture xCapture;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_RESET, 0, 0);
    EXPECT_FALSE(pxTrigger->HandleMessage(pxMessage));
    EXPECT_TRUE(xCapture.HasMessage("Unhandled message!"));
    EXPECT_FALSE(pxTrigger->HandleMessage(nullptr));
    Tevra_Network::FreeMessage(pxMessage);
}

// Every trigger record version: four blocks up to version 2 (version 1 with a flag word that sets the active
// flag), five from version 3, padded in version 4; a newer one is reported and read as version 4. A record
// without the activatable header starts with the trigger's version 1. Each reads exactly its own bytes.
TEST_F(TriggerTest, RecordVersionsReadTheirBlocksAndActiveFlag)
{
    struct Case
    {
        Trigger xRecord;
        bool bActive;
        u16 uBlock4;
        bool bReported;
    };
    const Blocks5 auBlocks = {1, 2, 3, 4, 5};
    const Case axCases[] = {
        {{{true, 2, false}, 0, auBlocks, 1}, false, EMPTY, false},
        {{{true, 2, true}, 1, auBlocks, 0}, false, EMPTY, false},
        {{{false, 2, false}, 1, auBlocks, 1}, true, EMPTY, false},
        {{{true, 2, true}, 2, auBlocks, 0}, true, EMPTY, false},
        {{{true, 2, true}, 3, auBlocks, 0}, true, 5, false},
        {{{true, 2, false}, 4, auBlocks, 0}, false, 5, false},
        {{{true, 2, true}, 5, auBlocks, 0}, true, 5, true},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.xRecord.iVersion);
        Tevra_LogicRecords::TimeTrigger xTime;
        xTime.xTrigger = rxCase.xRecord;
        const Record xBytes = Write(xTime);
        // The time trigger's own part (12 bytes) follows the trigger's.
        const u32 uTriggerBytes = static_cast<u32>(xBytes.size()) - 12;
        Tevra_Chunk_MemoryStream xStream(uTriggerBytes, static_cast<const void*>(xBytes.data()));
        InputRefusalCapture xCapture;
        ProbeTrigger xProbe(100001, xStream);
        EXPECT_EQ(xCapture.Count() > 0, rxCase.bReported);
        EXPECT_FALSE(xStream.HasFailed());
        EXPECT_EQ(static_cast<u32>(xStream.Tell()), uTriggerBytes);
        EXPECT_EQ(xProbe.IsActive(), rxCase.bActive);
        for (u32 u = 0; u < 4; ++u)
            EXPECT_EQ(xProbe.GetBlock(u), auBlocks[u]);
        EXPECT_EQ(xProbe.GetBlock(4), rxCase.uBlock4);
    }
}

// Saved state: 24 bytes (header, version 4, five blocks, a zero u16); the stream form pads to the stream's 4-byte
// boundary. Read back as a level record, it gives the same trigger.
TEST_F(TriggerTest, SavedStateIsAVersion4Record)
{
    ProbeTrigger* pxTrigger = TEVRA_NEW ProbeTrigger(100001);
    Send(100001, TEVRA_MSG_DEACTIVATE);
    u8 aucBuffer[24] = {};
    Tevra_Chunk_MemoryStream xBuffer(sizeof(aucBuffer), static_cast<void*>(aucBuffer));
    pxTrigger->WriteChunkBuffer(xBuffer);
    EXPECT_EQ(xBuffer.Tell(), 24);
    u8 aucStream[24] = {};
    Tevra_Chunk_MemoryStream xStream(sizeof(aucStream), static_cast<void*>(aucStream));
    pxTrigger->WriteToStream(xStream);
    EXPECT_EQ(xStream.Tell(), 24);
    EXPECT_EQ(std::vector<u8>(aucBuffer, aucBuffer + 24), std::vector<u8>(aucStream, aucStream + 24));

    Tevra_Chunk_MemoryStream xRead(sizeof(aucBuffer), static_cast<const void*>(aucBuffer));
    ProbeTrigger xCopy(100002, xRead);
    EXPECT_FALSE(xCopy.IsActive());
    for (u32 u = 0; u < Tevra_ServerEntity_Trigger::NUM_BLOCKS; ++u)
        EXPECT_EQ(xCopy.GetBlock(u), 10 + u);
}

// On the host, another machine cannot drive the level's logic: a message it sends To a trigger and From the
// trigger itself (which the network front lets through for client halves) is reported and changes nothing.
TEST_F(TriggerTest, AnotherMachineCannotDriveTheLogic)
{
    StartNetwork(eRole::Host);
    ProbeTrigger* pxTrigger = TEVRA_NEW ProbeTrigger(100001);
    const s32 iMachine = ConnectMachine();
    RemoteReportCapture xReports;
    for (const u16 uMessageId : {TEVRA_MSG_TRIGGER, TEVRA_MSG_DEACTIVATE, TEVRA_MSG_DESTRUCT})
        FakeReceive(static_cast<u32>(iMachine), uMessageId, 100001, 100001, {});
    Tevra_Network::Update();
    EXPECT_TRUE(xReports.LastStartsWith("sender may not speak for this GUID"));
    EXPECT_TRUE(TakeBlocks().empty());
    EXPECT_TRUE(pxTrigger->IsActive());
    EXPECT_FALSE(pxTrigger->IsDestroyPending());

    Send(100001, TEVRA_MSG_TRIGGER);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{12});
}

// The positioned activatable reads its place after the header and saves 60 bytes that read back the same.
TEST_F(TriggerTest, APositionedActivatableKeepsItsPlace)
{
    struct Placed : public Tevra_ServerEntity_ActivatableWithPosition
    {
        Placed(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
            : Tevra_Entity_Server(uGuid, TEST_SERVER_CLASS), Tevra_ServerEntity_ActivatableWithPosition(rxRecord)
        {
        }
    };
    Tevra_ChunkWriter xWriter(false);
    for (const u32 uWord : {2u, 0u, 0u})
        xWriter.WriteU32(uWord);
    for (const f32 fValue : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f})
        xWriter.WriteF32(fValue);
    const std::vector<u8>& xRecord = xWriter.GetData();
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xRecord.size()), static_cast<const void*>(xRecord.data()));
    Placed xPlaced(100001, xStream);
    EXPECT_FALSE(xPlaced.IsActive());
    EXPECT_EQ(xPlaced.GetPosition(), Tevra_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(xPlaced.GetOrientation().Get(2, 0), -1.0f);

    u8 aucSaved[60] = {};
    Tevra_Chunk_MemoryStream xSave(sizeof(aucSaved), static_cast<void*>(aucSaved));
    xPlaced.WriteChunkBuffer(xSave);
    EXPECT_EQ(xSave.Tell(), 60);
    EXPECT_EQ(std::vector<u8>(aucSaved, aucSaved + 60), xRecord);
}
