// The behaviour blocks and the factory: every ID is built in the block of its type, a wrong type or an unknown ID
// gives none, an ID without a constructor gives none reported once, and a strategy changing behaviour reuses its
// blocks.

#include "Game/Independent/AI/Behaviour/AIBehaviourTestSupport.h"

#include "Support/AssertCapture.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Vehicle.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"

#include <gtest/gtest.h>

using namespace AIBehaviourTestSupport;

namespace
{
// Strategy and kit are rebuilt for each test, and the counts in the journal are the evidence: the
// tests compare how many behaviours were constructed and destroyed, so whatever builds one outside
// a test body must stay out of those counts.
class BehaviourAllocatorTest : public ::testing::Test
{
protected:
    // Declared before the strategy, so the kit is in place when the strategy is created by its own
    // initialiser, and it is still there when TearDown deletes that strategy.
    BehaviourKit m_xKit;
    // Any strategy serves as the parent; its own behaviours are not used here.
    GLYNT_AI_Strategy* m_pxStrategy = GLYNT_AI_Strategy::CreateStrategy(GLYNT_AI_STRATEGY_VEHICLE, nullptr);

    // Runs after the member initialisers, so whatever creating the parent strategy put in the
    // journal is wiped and each test body counts from zero. Without this the check for 0
    // constructed in the bad-request test could not hold.
    void SetUp() override { GetJournal() = Journal(); }
    // The parent goes only after the test body, so destroying its behaviours does not upset the
    // balance a test has already checked.
    void TearDown() override { TEVRA_DELETE(m_pxStrategy); }
};
} // namespace

TEST_F(BehaviourAllocatorTest, EachIDIsBuiltInTheBlockOfItsTypeAndAWrongTypeGivesNone)
{
    struct Case
    {
        // One ID and the single type it may be built under; the loop also tries the ID under the
        // other type.
        u32 uID;
        u32 uType;
    };
    const Case axCases[] = {
        {GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE, GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT},
        {GLYNT_AI_BEHAVIOUR_COMBAT_IDLE, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT},
        {GLYNT_AI_BEHAVIOUR_COMBAT_RELOAD, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT},
        {GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT},
        {GLYNT_AI_BEHAVIOUR_COMBAT_LOOK_AT, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT},
        {GLYNT_AI_BEHAVIOUR_COMBAT_USING_GUNTURRET, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT},
        {GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT},
        {GLYNT_AI_BEHAVIOUR_COMBAT_TURRET_SCAN, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT},
        {GLYNT_AI_BEHAVIOUR_COMBAT_HUMAN_SCAN, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT},
        {GLYNT_AI_BEHAVIOUR_COMBAT_RELENTLESS_FIRE, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT},
    };
    GLYNT_AI_BehaviourAllocator xAllocator;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.uID);
        GLYNT_AI_Behaviour* pxBehaviour = nullptr;
        xAllocator.CreateBehaviour(&pxBehaviour, rxCase.uID, rxCase.uType, m_pxStrategy);
        ASSERT_NE(pxBehaviour, nullptr);
        // Compared as plain addresses: the behaviour has to begin exactly at the start of the
        // block for its type.
        EXPECT_EQ(static_cast<const void*>(pxBehaviour), xAllocator.GetBlock(rxCase.uType));
        EXPECT_EQ(AsTest(pxBehaviour)->m_uID, rxCase.uID);
        EXPECT_EQ(pxBehaviour->GetParentStrategy(), m_pxStrategy);
        EXPECT_EQ(pxBehaviour->GetBehaviourFlags(), 0u);
        xAllocator.DestroyBehaviour(&pxBehaviour);
        EXPECT_EQ(pxBehaviour, nullptr);

        // The other type's block is refused, with a report.
        AssertCapture xAsserts;
        // The two valid types are 0 and 1, so 1 - type gives the other one. A third type would
        // break this, as 1 - 2 wraps round in a u32.
        const u32 uOtherType = 1 - rxCase.uType;
        xAllocator.CreateBehaviour(&pxBehaviour, rxCase.uID, uOtherType, m_pxStrategy);
        EXPECT_EQ(pxBehaviour, nullptr);
        EXPECT_TRUE(xAsserts.HasMessage("Unhandled behaviour"));
    }
    // Ten cases, one construction and one destruction each. A refused request that built something
    // and dropped it would leave the two counts unequal.
    EXPECT_EQ(GetJournal().m_uConstructed, GetJournal().m_uDestroyed);
}

// Each case spoils one argument and keeps the others valid, so the expected message can be tied to
// that argument.
TEST_F(BehaviourAllocatorTest, BadRequestsGiveNoBehaviourAndAreReported)
{
    struct Case
    {
        u32 uID;
        u32 uType;
        // False passes a null parent strategy in place of the fixture's.
        bool bStrategy;
        const char* pcMessage;
    };
    const Case axCases[] = {
        {GLYNT_AI_BEHAVIOUR_NONE, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, true, "Unhandled behaviour"},
        {77, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, true, "Unhandled behaviour"},
        {GLYNT_AI_BEHAVIOUR_COMBAT_IDLE, 2, true, "Invalid behaviour type"},
        {GLYNT_AI_BEHAVIOUR_COMBAT_IDLE, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, false, "Sanity check"},
    };
    GLYNT_AI_BehaviourAllocator xAllocator;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcMessage);
        // A fresh capture for each case, so a message from an earlier case cannot satisfy this
        // one.
        AssertCapture xAsserts;
        // Starts non-null on purpose: the null check after the call then proves that a refused
        // request clears the caller's pointer. It does not point at a behaviour, so nothing may be
        // called through it.
        GLYNT_AI_Behaviour* pxBehaviour = reinterpret_cast<GLYNT_AI_Behaviour*>(&xAllocator); // a stale pointer
        xAllocator.CreateBehaviour(&pxBehaviour, rxCase.uID, rxCase.uType, rxCase.bStrategy ? m_pxStrategy : nullptr);
        EXPECT_EQ(pxBehaviour, nullptr);
        EXPECT_TRUE(xAsserts.HasMessage(rxCase.pcMessage));
    }
    EXPECT_EQ(GetJournal().m_uConstructed, 0u);
}

TEST_F(BehaviourAllocatorTest, AnIDWithoutAConstructorGivesNoneReportedOnceWithoutAnAssertion)
{
    // A static call, not tied to one allocator object, made before the allocator below is built.
    GLYNT_AI_BehaviourAllocator::SetConstructor(GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE, nullptr);
    GLYNT_AI_BehaviourAllocator xAllocator;
    AssertCapture xAsserts;
    DebugOutputCapture xOutput;
    // Three identical requests, so that a report made each time would show up as three lines.
    for (int i = 0; i < 3; ++i)
    {
        GLYNT_AI_Behaviour* pxBehaviour = nullptr;
        xAllocator.CreateBehaviour(&pxBehaviour, GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE, GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT,
                                   m_pxStrategy);
        EXPECT_EQ(pxBehaviour, nullptr);
    }
    EXPECT_EQ(xAsserts.Count(), 0u);
    const std::string& rxText = xOutput.Text();
    const std::string xLine = "no behaviour 0";
    // Has to stop the test here: if the line were missing, find and rfind would both give npos and
    // the next check would pass. Once it is known to be present, equal first and last positions
    // mean it occurs exactly once.
    ASSERT_NE(rxText.find(xLine), std::string::npos);
    EXPECT_EQ(rxText.find(xLine), rxText.rfind(xLine)) << rxText;
}

TEST_F(BehaviourAllocatorTest, SwitchingTheCombatBehaviourEveryThinkReusesItsBlockAndLeavesTheMovementAlone)
{
    // A strategy of its own, not the fixture's, because the test deletes it and counts what that
    // destroys.
    GLYNT_AI_Strategy* pxStrategy = GLYNT_AI_Strategy::CreateStrategy(GLYNT_AI_STRATEGY_VEHICLE, nullptr);
    ASSERT_NE(pxStrategy, nullptr);
    GLYNT_AI_Behaviour* pxMovement = pxStrategy->GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT);
    const void* pCombatBlock = pxStrategy->GetAllocator()->GetBlock(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT);
    ASSERT_NE(pxMovement, nullptr);
    // Snapshots taken after creation, so the differences below cover the switches alone.
    const u32 uConstructedBefore = GetJournal().m_uConstructed;
    const u32 uDestroyedBefore = GetJournal().m_uDestroyed;
    const u32 uBlocksBefore = Tevra_MemoryManagement::GetLiveBlockCount();

    for (u32 uSwitch = 0; uSwitch < 40; ++uSwitch)
    {
        // Eight consecutive IDs starting at reload, gone through five times in 40 switches.
        // Neighbouring switches always ask for different IDs, also at the wrap from offset 7 back
        // to 0.
        const u32 uID = GLYNT_AI_BEHAVIOUR_COMBAT_RELOAD + uSwitch % 8;
        pxStrategy->SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, uID);
        GLYNT_AI_Behaviour* pxCombat = pxStrategy->GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT);
        ASSERT_NE(pxCombat, nullptr);
        EXPECT_EQ(static_cast<const void*>(pxCombat), pCombatBlock);
        EXPECT_EQ(AsTest(pxCombat)->m_uID, uID);
        EXPECT_EQ(pxStrategy->GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT), pxMovement);
    }
    // Each switch destroyed the old behaviour in place and built and started the new one, allocating nothing.
    EXPECT_EQ(GetJournal().m_uConstructed - uConstructedBefore, 40u);
    // The first switch destroys the combat behaviour the strategy began with and the last one
    // built stays alive, which is why both counts are 40.
    EXPECT_EQ(GetJournal().m_uDestroyed - uDestroyedBefore, 40u);
    EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uBlocksBefore);
    EXPECT_EQ(AsTest(pxMovement)->m_uID, GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE);

    // Deleting the strategy ends the two behaviours still built.
    const u32 uDestroyedBeforeDelete = GetJournal().m_uDestroyed;
    TEVRA_DELETE(pxStrategy);
    EXPECT_EQ(GetJournal().m_uDestroyed - uDestroyedBeforeDelete, 2u);
    // Creation left two more constructed than destroyed, the switches added 40 to each side, and
    // the deletion added the missing two.
    EXPECT_EQ(GetJournal().m_uConstructed, GetJournal().m_uDestroyed);
}

TEST_F(BehaviourAllocatorTest, AFinishedBehaviourStaysFinishedAcrossASave)
{
    GLYNT_AI_BehaviourAllocator xAllocator;
    GLYNT_AI_Behaviour* pxBehaviour = nullptr;
    xAllocator.CreateBehaviour(&pxBehaviour, GLYNT_AI_BEHAVIOUR_COMBAT_RELOAD, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT,
                               m_pxStrategy);
    ASSERT_NE(pxBehaviour, nullptr);
    AsTest(pxBehaviour)->Finish();
    ASSERT_EQ(pxBehaviour->GetSaveSize(), 4u);
    u8 aucBytes[4] = {};
    Tevra_Chunk_MemoryStream xWriter(sizeof(aucBytes), aucBytes);
    pxBehaviour->Save(xWriter);
    EXPECT_EQ(xWriter.Tell(), 4);
    // The finished flag shows as value 1 in the first byte of the saved word.
    EXPECT_EQ(aucBytes[0], 1u);

    xAllocator.CreateBehaviour(&pxBehaviour, GLYNT_AI_BEHAVIOUR_COMBAT_RELOAD, GLYNT_AI_BEHAVIOUR_TYPE_COMBAT,
                               m_pxStrategy);
    // The new behaviour must start unfinished, otherwise the check after Load would prove nothing
    // about the record.
    EXPECT_FALSE(pxBehaviour->IsFinished());
    Tevra_Chunk_MemoryStream xReader(sizeof(aucBytes), static_cast<const void*>(aucBytes));
    EXPECT_TRUE(pxBehaviour->Load(xReader));
    EXPECT_TRUE(pxBehaviour->IsFinished());

    // A record that ends early is refused.
    Tevra_Chunk_MemoryStream xShort(2, static_cast<const void*>(aucBytes));
    EXPECT_FALSE(pxBehaviour->Load(xShort));
    // A refused load leaves the behaviour built, so it still has to be destroyed here.
    xAllocator.DestroyBehaviour(&pxBehaviour);
}
