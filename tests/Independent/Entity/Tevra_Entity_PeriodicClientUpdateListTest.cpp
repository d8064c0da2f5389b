#include "EntityTestSupport.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_PeriodicClientUpdateList.h"
#include "Independent/Entity/Tevra_Entity_System.h"

#include "Support/AssertCapture.h"

#include <algorithm>

namespace
{
using List = Tevra_Entity_PeriodicClientUpdateList;

class Tevra_Entity_PeriodicClientUpdateListTest : public EntityTest
{
protected:
    static List& Updates() { return *Tevra_Entity_System::GetPeriodicClientUpdateList(); }

    // Client updates sent by one call of the list, after a frame of the given length.
    u32 Pass(bool bFull, u32 uFrameMs = 17)
    {
        Tick(uFrameMs);
        g_xEntityEvents.clear();
        Tevra_Entity_System::SendAllClientUpdates(bFull);
        return static_cast<u32>(GuidsOf("client update").size());
    }
};
} // namespace

// With other machines taking part, a burst sends on 5 passes, then becomes a heartbeat whose first beat comes
// 100 to 5000 ms after the fifth send and the next ones every 5000 ms.
TEST_F(Tevra_Entity_PeriodicClientUpdateListTest, NetworkedBurstSendsFiveTimesThenBeatsEveryFiveSeconds)
{
    StartNetwork(eRole::Host);
    Tevra_Random::SeedSecondary(1234);
    TestServerEntity* pxEntity = TEVRA_NEW TestServerEntity();
    pxEntity->RequestClientUpdate(false);
    for (u32 u = 0; u < 5; ++u)
        EXPECT_EQ(Pass(true), 1u) << u;

    List::eMode eMode = List::MODE_CONTINUOUS;
    u32 uNextBeat = 0;
    ASSERT_TRUE(Updates().GetEntry(pxEntity, eMode, uNextBeat));
    EXPECT_EQ(eMode, List::MODE_HEARTBEAT);
    const u32 uWait = uNextBeat - Tevra_Timers::GetMSecsSinceStart();
    EXPECT_GE(uWait, 100u);
    EXPECT_LE(uWait, 5000u);

    u32 uSent = 0;
    u32 uElapsed = 0;
    while (uElapsed + 100 < uWait)
    {
        uSent += Pass(true, 100);
        uElapsed += 100;
    }
    EXPECT_EQ(uSent, 0u);
    Tick(uWait - uElapsed);
    EXPECT_EQ(Pass(true, 0), 1u);
    EXPECT_EQ(Pass(true, 4900), 0u);
    EXPECT_EQ(Pass(true, 100), 1u);

    // A new burst replaces the heartbeat; a continuous entity stays continuous.
    pxEntity->RequestBurstUpdate();
    ASSERT_TRUE(Updates().GetEntry(pxEntity, eMode, uNextBeat));
    EXPECT_EQ(eMode, List::MODE_BURST);
    EXPECT_EQ(uNextBeat, 5u);
    pxEntity->RequestClientUpdate(true);
    pxEntity->RequestBurstUpdate();
    EXPECT_TRUE(Updates().IsContinuous(pxEntity));
}

// Without other machines a burst sends once and leaves the list; a stopped entity sends nothing.
TEST_F(Tevra_Entity_PeriodicClientUpdateListTest, LocalBurstSendsOnceAndLeaves)
{
    TestServerEntity* pxBurst = TEVRA_NEW TestServerEntity();
    TestServerEntity* pxStopped = TEVRA_NEW TestServerEntity();
    pxStopped->StopClientUpdates();
    pxBurst->RequestClientUpdate(false);
    EXPECT_EQ(Pass(true), 1u);
    EXPECT_EQ(Updates().GetCount(), 0u);
    EXPECT_EQ(Pass(true), 0u);
}

// 40 entries at about 60 frames per second: slices of 7, so a pass is done in 6 slices and the full call finishes
// nothing more; the next pass starts again from the first bucket.
TEST_F(Tevra_Entity_PeriodicClientUpdateListTest, SlicesSpreadAPassOverTheFramesOfATenthOfASecond)
{
    for (u32 u = 0; u < 40; ++u)
        TEVRA_NEW TestServerEntity();
    const u32 auExpected[] = {7, 7, 7, 7, 7, 5, 0};
    for (const u32 uExpected : auExpected)
        EXPECT_EQ(Pass(false), uExpected);
    EXPECT_EQ(Pass(true), 0u);
    EXPECT_EQ(Pass(false), 7u);
    EXPECT_EQ(Pass(true), 33u);
}

// With few entries the slice budget rounds to 0: only the full call sends.
TEST_F(Tevra_Entity_PeriodicClientUpdateListTest, FewEntriesWaitForTheFullCall)
{
    TEVRA_NEW TestServerEntity();
    TEVRA_NEW TestServerEntity();
    EXPECT_EQ(Pass(false), 0u);
    EXPECT_EQ(Pass(false), 0u);
    EXPECT_EQ(Pass(true), 2u);
}

// An entity deleted between two slices of a pass, while its entry is where the pass goes on, does not disturb the
// pass: every other entry is sent exactly once.
TEST_F(Tevra_Entity_PeriodicClientUpdateListTest, DeletionAtTheCursorBetweenSlicesKeepsThePass)
{
    // Two entries per bucket: GUIDs g and g + 32.
    std::vector<TestServerEntity*> xEntities;
    for (u32 u = 0; u < 64; ++u)
        xEntities.push_back(TEVRA_NEW TestServerEntity(200000 + u));
    std::vector<Tevra_Guid> xSent;
    for (u32 uSlice = 0; uSlice < 3; ++uSlice)
    {
        Pass(false);
        for (Tevra_Guid uGuid : GuidsOf("client update"))
            xSent.push_back(uGuid);
        // Each slice of 11 stops inside a bucket or at its head: delete the entity the pass goes on with.
        for (TestServerEntity*& rpxEntity : xEntities)
        {
            if (!rpxEntity || std::find(xSent.begin(), xSent.end(), rpxEntity->GetGuid()) != xSent.end())
                continue;
            rpxEntity->Destroy();
            Tevra_Entity_System::DeletePendingEntities();
            rpxEntity = nullptr;
            break;
        }
    }
    Pass(true);
    for (Tevra_Guid uGuid : GuidsOf("client update"))
        xSent.push_back(uGuid);
    std::sort(xSent.begin(), xSent.end());
    EXPECT_EQ(std::adjacent_find(xSent.begin(), xSent.end()), xSent.end());
    EXPECT_EQ(xSent.size(), 61u);
}

// Entities deleted from anywhere in their bucket (its head, middle or end) take only their own entries: a pass
// then sends every other entity once, in the order it sent them before.
TEST_F(Tevra_Entity_PeriodicClientUpdateListTest, DeletionAnywhereInABucketKeepsTheOthersInOrder)
{
    // Three entries per bucket: GUIDs g, g + 32 and g + 64, the newest at the head.
    std::vector<TestServerEntity*> xEntities;
    for (u32 u = 0; u < 96; ++u)
        xEntities.push_back(TEVRA_NEW TestServerEntity(200000 + u));
    // One entity listed twice leaves with both entries.
    {
        AssertCapture xCapture;
        EXPECT_TRUE(Updates().Add(xEntities[40]));
    }
    Pass(true);
    std::vector<Tevra_Guid> xBefore = GuidsOf("client update");
    ASSERT_EQ(xBefore.size(), 97u);

    for (u32 u : {64u, 33u, 2u, 3u, 35u, 67u, 40u})
    {
        xEntities[u]->Destroy();
        xBefore.erase(std::remove(xBefore.begin(), xBefore.end(), xEntities[u]->GetGuid()), xBefore.end());
    }
    Tevra_Entity_System::DeletePendingEntities();
    EXPECT_EQ(Updates().GetCount(), 89u);
    Pass(true);
    EXPECT_EQ(GuidsOf("client update"), xBefore);
}

// Entries further along a bucket that leave while the pass handles an earlier one (a kind stops others' updates
// from its own) are passed over, wherever they stood after it; one listed again meanwhile waits for the next
// pass. Every other entry is sent once, in the pass's order.
TEST_F(Tevra_Entity_PeriodicClientUpdateListTest, EntriesAheadThatLeaveDuringAPassAreNotSent)
{
    class Stopper : public TestServerEntity
    {
    public:
        explicit Stopper(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TEST_SERVER_CLASS), TestServerEntity(uGuid) {}
        void SendClientUpdate() override
        {
            TestServerEntity::SendClientUpdate();
            for (TestServerEntity* pxEntity : m_xStop)
                pxEntity->StopClientUpdates();
            if (m_pxRelist)
                m_pxRelist->RequestClientUpdate(true);
        }
        std::vector<TestServerEntity*> m_xStop;
        TestServerEntity* m_pxRelist = nullptr;
    };

    // Eight entries per bucket, the newest at the head: bucket 0 runs 200224, 200192, ..., 200000.
    std::vector<TestServerEntity*> xEntities;
    for (u32 u = 0; u < 256; ++u)
        xEntities.push_back(u == 224 ? TEVRA_NEW Stopper(200000 + u) : TEVRA_NEW TestServerEntity(200000 + u));
    Pass(true);
    std::vector<Tevra_Guid> xExpected = GuidsOf("client update");
    ASSERT_EQ(xExpected.size(), 256u);
    ASSERT_EQ(xExpected[0], 200224u);

    // The head of bucket 0 stops the next one, the third and the last after it, and relists the second.
    Stopper* pxStopper = static_cast<Stopper*>(xEntities[224]);
    for (u32 u : {192u, 128u, 0u, 160u})
    {
        pxStopper->m_xStop.push_back(xEntities[u]);
        xExpected.erase(std::remove(xExpected.begin(), xExpected.end(), 200000 + u), xExpected.end());
    }
    pxStopper->m_pxRelist = xEntities[160];
    Pass(true);
    EXPECT_EQ(GuidsOf("client update"), xExpected);
    EXPECT_EQ(Updates().GetCount(), 253u);

    // The next pass meets the relisted entry at the head of its bucket.
    pxStopper->m_xStop.clear();
    pxStopper->m_pxRelist = nullptr;
    Pass(true);
    const std::vector<Tevra_Guid> xNext = GuidsOf("client update");
    ASSERT_EQ(xNext.size(), 253u);
    EXPECT_EQ(xNext[0], 200160u);
}

// A kind that stays in the list must send its own updates.
TEST_F(Tevra_Entity_PeriodicClientUpdateListTest, BaseSendClientUpdateIsReported)
{
    class Silent : public virtual Tevra_Entity_Server
    {
    };
    Silent* pxEntity = TEVRA_NEW Silent();
    AssertCapture xCapture;
    Pass(true);
    EXPECT_TRUE(xCapture.HasMessage("shouldn't get here"));
    EXPECT_TRUE(Updates().Add(pxEntity));
    EXPECT_TRUE(xCapture.HasMessage("adding to list twice"));
    EXPECT_EQ(Updates().GetCount(), 2u);
    pxEntity->Destroy();
    Frame();
    EXPECT_EQ(Updates().GetCount(), 0u);
}
