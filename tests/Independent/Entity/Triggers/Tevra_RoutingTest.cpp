#include "../LogicTestSupport.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_LogicTrigger.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_SplitterBlock.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

namespace
{
using namespace Tevra_LogicRecords;
using RoutingTest = LogicTest;

SplitterBlock Splitter(u32 uFlags, std::vector<SplitterOutput> xOutputs)
{
    SplitterBlock xRecord;
    xRecord.uFlags = uFlags;
    xRecord.xOutputs = std::move(xOutputs);
    return xRecord;
}

void TriggerTimes(Tevra_Guid uGuid, u32 uTimes)
{
    for (u32 u = 0; u < uTimes; ++u)
        LogicTest::Send(uGuid, TEVRA_MSG_TRIGGER);
}
} // namespace

// In sequence with output 1 disabled: 0, 2, 0, 2. All: every enabled output in order. Disable-after-firing: each
// output once until ACTIVATEOUTPUT enables it again; an output index out of range is reported.
TEST_F(RoutingTest, SplitterSendsInSequenceOrAllAndDisablesWhatFired)
{
    Build(100001, TevraEntityClass_SplitterBlock, Write(Splitter(8, {{40}, {41, 0}, {42}})));
    TriggerTimes(100001, 4);
    EXPECT_EQ(TakeBlocks(), (std::vector<u32>{40, 42, 40, 42}));

    Build(100002, TevraEntityClass_SplitterBlock, Write(Splitter(2, {{40}, {41}, {42, 0}})));
    TriggerTimes(100002, 2);
    EXPECT_EQ(TakeBlocks(), (std::vector<u32>{40, 41}));
    SendWord(100002, TEVRA_MSG_ACTIVATEOUTPUT, 1);
    SendWord(100002, TEVRA_MSG_ACTIVATEOUTPUT, 2);
    TriggerTimes(100002, 1);
    EXPECT_EQ(TakeBlocks(), (std::vector<u32>{41, 42}));

    AssertCapture xCapture;
    SendWord(100002, TEVRA_MSG_DEACTIVATEOUTPUT, 3);
    EXPECT_TRUE(xCapture.HasMessage("Output index to activate/deactivate is too large"));
    EXPECT_TRUE(RoundTrips(100002));
}

// Wiring that loops (a block that triggers its own splitter twice, at once) is cut within bounds, reported once a
// level and never raised as an assertion.
TEST_F(RoutingTest, WiringThatLoopsIsCutWithOneReportALevel)
{
    Build(100001, TevraEntityClass_SplitterBlock, Write(Splitter(0, {{40}})));
    Tevra_StaticMessage_System& rxMessages = *Tevra_StaticMessage_System::GetCurrentHandler();
    Tevra_StaticMessage xTrigger;
    xTrigger.m_uMessageId = TEVRA_MSG_TRIGGER;
    xTrigger.m_uTo = 100001;
    rxMessages.AddMessageToBlock(0, 40, xTrigger);
    rxMessages.AddMessageToBlock(0, 40, xTrigger);

    DebugOutputCapture xOutput;
    for (u32 uRound = 0; uRound < 2; ++uRound)
    {
        TriggerTimes(100001, 1);
        const std::size_t uReached = TakeBlocks().size();
        EXPECT_GT(uReached, Tevra_StaticMessage_System::MAX_NESTED_BLOCKS) << uRound;
        EXPECT_LE(uReached, Tevra_StaticMessage_System::MAX_CASCADE_MESSAGES) << uRound;
    }
    const std::string& rxText = xOutput.Text();
    const std::size_t uFirst = rxText.find("Message block 40 from 100001 cut:");
    EXPECT_NE(uFirst, std::string::npos) << rxText;
    EXPECT_EQ(rxText.find("Message block", uFirst + 1), std::string::npos) << rxText;
}

// Random choice: all weights 0 sends nothing; weights 1 and 3 choose the second output about three times as often.
TEST_F(RoutingTest, SplitterChoosesByWeight)
{
    Build(100001, TevraEntityClass_SplitterBlock, Write(Splitter(1, {{40, 1, 0}, {41, 1, 0}})));
    TriggerTimes(100001, 10);
    EXPECT_TRUE(TakeBlocks().empty());

    Tevra_Random::Reset();
    Build(100002, TevraEntityClass_SplitterBlock, Write(Splitter(1, {{40, 1, 1}, {41, 0, 5}, {42, 1, 3}})));
    TriggerTimes(100002, 4000);
    u32 auCounts[3] = {};
    for (const u32 uBlock : TakeBlocks())
        ++auCounts[uBlock - 40];
    EXPECT_EQ(auCounts[1], 0u);
    EXPECT_EQ(auCounts[0] + auCounts[2], 4000u);
    EXPECT_NEAR(static_cast<f32>(auCounts[2]) / static_cast<f32>(auCounts[0]), 3.0f, 0.3f);
}

// Delayed outputs fire after a delay in [min, max); a second trigger keeps the earlier, shorter pending delay; the
// delays count down whether the splitter is active or not; a delay drawn as 0 sends at once.
TEST_F(RoutingTest, DelayedSplitterKeepsTheShorterPendingDelay)
{
    SplitterBlock xRecord = Splitter(4, {{40}});
    xRecord.fMinDelay = 0.5f;
    xRecord.fMaxDelay = 1.5f;
    Tevra_ServerEntity_SplitterBlock* pxSplitter =
        BuildServer<Tevra_ServerEntity_SplitterBlock>(100001, TevraEntityClass_SplitterBlock, Write(xRecord));
    ASSERT_NE(pxSplitter, nullptr);
    TriggerTimes(100001, 1);
    const f32 fFirst = pxSplitter->GetPendingDelay(0);
    EXPECT_GE(fFirst, 0.5f);
    EXPECT_LT(fFirst, 1.5f);
    Step(0.2f);
    const f32 fLeft = pxSplitter->GetPendingDelay(0);
    for (u32 u = 0; u < 8; ++u)
    {
        TriggerTimes(100001, 1);
        EXPECT_LE(pxSplitter->GetPendingDelay(0), fLeft);
    }
    Send(100001, TEVRA_MSG_DEACTIVATE);
    for (u32 u = 0; u < 8; ++u)
        Step(0.2f);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{40});
    EXPECT_EQ(pxSplitter->GetPendingDelay(0), 0.0f);

    Send(100001, TEVRA_MSG_ACTIVATE);
    xRecord.fMinDelay = 0.0f;
    xRecord.fMaxDelay = 0.0f;
    Build(100002, TevraEntityClass_SplitterBlock, Write(xRecord));
    TriggerTimes(100002, 1);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{40});
}

// Old splitter records: version 1 keeps only the enabled bit of an output's state, versions up to 2 have no random
// choice and no disabling; they have no delays and no sequence position.
TEST_F(RoutingTest, OldSplitterRecordsDropWhatTheirVersionLacked)
{
    SplitterBlock xRecord = Splitter(1 | 2 | 8, {{40, 0xFFFF}, {41, 0xFFFE}});
    xRecord.iVersion = 1;
    const Tevra_ServerEntity_SplitterBlock* pxSplitter =
        BuildServer<Tevra_ServerEntity_SplitterBlock>(100001, TevraEntityClass_SplitterBlock, Write(xRecord));
    ASSERT_NE(pxSplitter, nullptr);
    EXPECT_EQ(pxSplitter->GetFlags(), 8u);
    EXPECT_EQ(pxSplitter->GetOutput(0)->m_uState, 1u);
    EXPECT_EQ(pxSplitter->GetOutput(1)->m_uState, 0u);

    xRecord.iVersion = 6;
    xRecord.iCount = 1000;
    InputRefusalCapture xRefusals;
    Build(100002, TevraEntityClass_SplitterBlock, Write(xRecord));
    EXPECT_TRUE(xRefusals.HasMessage("Unknown chunk version (6)"));
    EXPECT_TRUE(xRefusals.HasMessage("splitter output count 1000 does not fit the record"));
    EXPECT_TRUE(xRefusals.HasMessage("Bad record for entity type 11 (Guid 100002) - refused"));
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100002), nullptr);
}

// AND of two inputs: setting the first sends nothing, setting the second sends the true block, clearing either
// the false block. OR: setting an input already set sends nothing. Inputs change while inactive without sending.
TEST_F(RoutingTest, LogicGatesSendWhenTheirResultChanges)
{
    LogicTrigger xAnd;
    xAnd.uTrueBlock = 50;
    xAnd.uFalseBlock = 51;
    xAnd.xInputs = {{200001, 0}, {200002, 0}};
    Build(100001, TevraEntityClass_LogicTrigger, Write(xAnd));
    struct Step
    {
        u16 uMessageId;
        u32 uInput;
        std::vector<u32> xBlocks;
    };
    for (const Step& rxStep : {Step{TEVRA_MSG_LOGICINPUT_TRUE, 200001, {}}, Step{TEVRA_MSG_LOGICINPUT_TRUE, 200002, {50}},
                               Step{TEVRA_MSG_LOGICINPUT_FALSE, 200001, {51}}, Step{TEVRA_MSG_LOGICINPUT_TRUE, 999, {}},
                               Step{TEVRA_MSG_LOGICINPUT_TRUE, 200001, {50}}})
    {
        SendWord(100001, rxStep.uMessageId, rxStep.uInput);
        EXPECT_EQ(TakeBlocks(), rxStep.xBlocks) << rxStep.uInput;
    }
    EXPECT_TRUE(RoundTrips(100001));
    EXPECT_TRUE(Tevra_ServerEntity_LogicTrigger::Find(100001)->Evaluate());

    LogicTrigger xOr = xAnd;
    xOr.uType = 1;
    Build(100002, TevraEntityClass_LogicTrigger, Write(xOr));
    SendWord(100002, TEVRA_MSG_LOGICINPUT_TRUE, 200001);
    SendWord(100002, TEVRA_MSG_LOGICINPUT_TRUE, 200001);
    SendWord(100002, TEVRA_MSG_LOGICINPUT_TRUE, 200002);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{50});
    Send(100002, TEVRA_MSG_DEACTIVATE);
    SendWord(100002, TEVRA_MSG_LOGICINPUT_FALSE, 200001);
    SendWord(100002, TEVRA_MSG_LOGICINPUT_FALSE, 200002);
    EXPECT_TRUE(TakeBlocks().empty());
    EXPECT_FALSE(Tevra_ServerEntity_LogicTrigger::Find(100002)->Evaluate());

    LogicTrigger xOdd = xAnd;
    xOdd.uType = 7;
    Build(100003, TevraEntityClass_LogicTrigger, Write(xOdd));
    InputRefusalCapture xCapture;
    SendWord(100003, TEVRA_MSG_LOGICINPUT_TRUE, 200001);
    EXPECT_TRUE(xCapture.HasMessage("Unexpected logic trigger type 7"));
    EXPECT_TRUE(TakeBlocks().empty());
}
