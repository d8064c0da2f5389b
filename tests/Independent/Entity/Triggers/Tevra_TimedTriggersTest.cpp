#include "../LogicTestSupport.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Triggers/Tevra_LocalClock.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_ClockTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_CountedTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_TimeTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_TimelineTrigger.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <cmath>
#include <map>

namespace
{
using namespace Tevra_LogicRecords;

Trigger Blocks(bool bActive = true)
{
    Trigger xTrigger;
    xTrigger.xHeader.bActive = bActive;
    xTrigger.auBlocks = {10, 11, 12, 13, 14};
    return xTrigger;
}

// The local time, set by the test.
class TestClock : public Tevra_LocalClock
{
public:
    Tevra_Time_System::DateAndTime GetLocalTime() const override { return m_xNow; }
    void Set(u8 uHour, u8 uMinute, u8 uSecond)
    {
        m_xNow.m_uHour = uHour;
        m_xNow.m_uMinute = uMinute;
        m_xNow.m_uSecond = uSecond;
    }
    Tevra_Time_System::DateAndTime m_xNow = {2026, 11, 13, 1, 0, 0, 0};
};

class TimedTriggersTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        Tevra_LocalClock::Install(&m_xTime);
    }
    void TearDown() override
    {
        Tevra_LocalClock::Install(nullptr);
        Tevra_ServerEntity_ClockTrigger::SetHandHooks({});
        LogicTest::TearDown();
    }

    TestClock m_xTime;
};

std::map<Tevra_Guid, Tevra_Matrix> s_xHands;
bool GetHand(Tevra_Guid uHand, Tevra_Matrix& rxOrientation)
{
    const auto xFound = s_xHands.find(uHand);
    if (xFound == s_xHands.end())
        return false;
    rxOrientation = xFound->second;
    return true;
}
void SetHand(Tevra_Guid uHand, const Tevra_Matrix& xOrientation)
{
    s_xHands[uHand] = xOrientation;
}
} // namespace

// A period of 2 fires once, in the first update where 2 seconds have passed, and deactivates; ACTIVATE restarts a
// full period (with its block); RESET restarts it and activates without that block.
TEST_F(TimedTriggersTest, ATimeTriggerFiresOnceAPeriodAfterActivation)
{
    TimeTrigger xRecord;
    xRecord.xTrigger = Blocks();
    xRecord.fPeriod = 2.0f;
    xRecord.fRemaining = 2.0f;
    Tevra_ServerEntity_TimeTrigger* pxTrigger =
        BuildServer<Tevra_ServerEntity_TimeTrigger>(100001, TevraEntityClass_TimeTrigger, Write(xRecord));
    ASSERT_NE(pxTrigger, nullptr);
    for (u32 u = 0; u < 9; ++u)
        Step(0.2f);
    EXPECT_TRUE(TakeBlocks().empty());
    Step(0.2f);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{12});
    EXPECT_FALSE(pxTrigger->IsActive());
    for (u32 u = 0; u < 20; ++u)
        Step(0.2f);
    EXPECT_TRUE(TakeBlocks().empty());

    Send(100001, TEVRA_MSG_ACTIVATE);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{10});
    Step(0.2f);
    Send(100001, TEVRA_MSG_RESET);
    for (u32 u = 0; u < 10; ++u)
        Step(0.2f);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{12});

    // Saved through its stream form, with the time left.
    Send(100001, TEVRA_MSG_ACTIVATE);
    Step(0.2f);
    EXPECT_TRUE(RoundTrips(100001));
    const auto* pxLoaded =
        dynamic_cast<Tevra_ServerEntity_TimeTrigger*>(Tevra_Entity_System::FindServerEntity(100001));
    ASSERT_NE(pxLoaded, nullptr);
    EXPECT_NEAR(pxLoaded->GetRemaining(), 1.8f, 1e-5f);
}

// An initial count of 3 fires on the third accepted TRIGGER only, not on the fourth; RESET makes it fire again
// after three more; a count of 0 never fires.
TEST_F(TimedTriggersTest, ACountedTriggerFiresOnTheNthTrigger)
{
    CountedTrigger xRecord;
    xRecord.xTrigger = Blocks();
    xRecord.iInitialCount = 3;
    xRecord.iCurrentCount = 3;
    Build(100001, TevraEntityClass_CountedTrigger, Write(xRecord));
    std::vector<u32> xFired;
    for (u32 u = 1; u <= 4; ++u)
    {
        Send(100001, TEVRA_MSG_TRIGGER);
        Frame();
        if (!TakeBlocks().empty())
            xFired.push_back(u);
    }
    EXPECT_EQ(xFired, std::vector<u32>{3});
    Send(100001, TEVRA_MSG_RESET);
    for (u32 u = 0; u < 3; ++u)
        Send(100001, TEVRA_MSG_TRIGGER);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{12});

    xRecord.iVersion = 0;
    xRecord.iInitialCount = 0;
    Build(100002, TevraEntityClass_CountedTrigger, Write(xRecord));
    for (u32 u = 0; u < 3; ++u)
    {
        Send(100002, TEVRA_MSG_TRIGGER);
        Frame();
    }
    EXPECT_TRUE(TakeBlocks().empty());
    EXPECT_TRUE(RoundTrips(100001));
}

// The clock: from 11:59:59 to 12:00:00 with the hour and chimes on, block 3 at once, then twelve chimes one
// interval apart starting an interval later; the quarter hours; the alarm on the first look that reads its time;
// the hands turned to the hour and minute.
TEST_F(TimedTriggersTest, TheClockFollowsTheLocalTime)
{
    ClockTrigger xRecord;
    xRecord.xTrigger = Blocks(false); // the clock runs whether active or not
    xRecord.uFlags = 0x1F;
    xRecord.iChimeOnTheHour = 1;
    xRecord.fChimeInterval = 0.5f;
    xRecord.iAlarmHour = 12;
    xRecord.iAlarmMinute = 0;
    xRecord.iAlarmSecond = 1;
    xRecord.uHourHand = 100050;
    xRecord.uMinuteHand = 100051;
    xRecord.auBlocks = {20, 21, 22, 23, 24, 25};
    s_xHands = {{100050, Tevra_Matrix()}, {100051, Tevra_Matrix()}};
    Tevra_ServerEntity_ClockTrigger::SetHandHooks({GetHand, SetHand});
    m_xTime.Set(11, 59, 59);
    Build(100001, TevraEntityClass_ClockTrigger, Write(xRecord));

    // Frames of a quarter second: the first look (now) reads 11:59:59, the next ones come a second of game time
    // apart. The times of the blocks are taken from the game clock (frames may run a little long).
    Step(0.25f);
    EXPECT_TRUE(TakeBlocks().empty());
    m_xTime.Set(12, 0, 0);
    std::vector<f32> xHourTimes;
    std::vector<f32> xChimeTimes;
    u32 uAlarms = 0;
    for (u32 uFrame = 1; uFrame <= 40; ++uFrame)
    {
        Step(0.25f);
        for (const u32 uBlock : TakeBlocks())
        {
            if (uBlock == 23)
                xHourTimes.push_back(Tevra_Timers::GetGameTime());
            if (uBlock == 24)
                xChimeTimes.push_back(Tevra_Timers::GetGameTime());
            uAlarms += uBlock == 25 ? 1 : 0;
        }
        if (uFrame == 8)
            m_xTime.Set(12, 0, 1);
    }
    ASSERT_EQ(xHourTimes.size(), 1u);
    ASSERT_EQ(xChimeTimes.size(), 12u);
    f32 fLast = xHourTimes[0];
    for (const f32 fChime : xChimeTimes)
    {
        EXPECT_NEAR(fChime - fLast, 0.5f, 0.26f);
        fLast = fChime;
    }
    EXPECT_NEAR(xChimeTimes.back() - xHourTimes[0], 6.0f, 0.3f);
    EXPECT_EQ(uAlarms, 1u);
    // The hour hand at 12 turned to 0, the minute hand to 0.
    EXPECT_NEAR(s_xHands[100050].Get(0, 0), 1.0f, 1e-5f);

    // Quarter past, half past, quarter to: each on the look that crosses it.
    for (const auto& [uMinute, uBlock] : {std::pair<u8, u32>{15, 20}, {30, 21}, {45, 22}})
    {
        m_xTime.Set(12, static_cast<u8>(uMinute - 1), 30);
        for (u32 u = 0; u < 6; ++u)
            Step(0.2f);
        TakeBlocks();
        m_xTime.Set(12, uMinute, 0);
        for (u32 u = 0; u < 6; ++u)
            Step(0.2f);
        EXPECT_EQ(TakeBlocks(), std::vector<u32>{uBlock}) << static_cast<int>(uMinute);
    }
    // At 12:45 the minute hand shows 45 minutes: a turn of 3/4 about z.
    EXPECT_NEAR(s_xHands[100051].Get(1, 0), std::sin(45.0f * 0.104719765f), 1e-5f);
    EXPECT_TRUE(RoundTrips(100001));
}

// The hand's matrix keeps its x and y angles and takes the new z angle.
TEST_F(TimedTriggersTest, ClockHandsKeepTheirTilt)
{
    const Tevra_Matrix xTurned = Tevra_ServerEntity_ClockTrigger::TurnHand(Tevra_Matrix(), 1.5707964f);
    EXPECT_NEAR(xTurned.Get(0, 1), -1.0f, 1e-6f);
    EXPECT_NEAR(xTurned.Get(1, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(xTurned.Get(2, 2), 1.0f, 1e-6f);
}

// Timeline events at 0, 0.9 and 0.9: the first is sent in the first update after activation, both at 0.9 in one
// update, then the timeline deactivates. An event disabled by DEACTIVATEEVENT is not sent until enabled again;
// RESET starts over.
TEST_F(TimedTriggersTest, TheTimelineSendsItsEnabledEventsInTime)
{
    TimelineTrigger xRecord;
    xRecord.xEvents = {{1, 0.0f, 30, 1}, {2, 0.9f, 31, 1}, {3, 0.9f, 32, 1}};
    xRecord.xSkipped = {9, 9, 9, 9, 9};
    Tevra_ServerEntity_TimelineTrigger* pxTimeline =
        BuildServer<Tevra_ServerEntity_TimelineTrigger>(100001, TevraEntityClass_TimelineTrigger, Write(xRecord));
    ASSERT_NE(pxTimeline, nullptr);
    std::vector<std::vector<u32>> xUpdates;
    for (u32 u = 0; u < 8; ++u)
    {
        Step(0.2f);
        xUpdates.push_back(TakeBlocks());
    }
    EXPECT_EQ(xUpdates[0], std::vector<u32>{30});
    EXPECT_EQ(xUpdates[4], (std::vector<u32>{31, 32}));
    for (const u32 u : {1u, 2u, 3u, 5u, 6u, 7u})
        EXPECT_TRUE(xUpdates[u].empty()) << u;
    EXPECT_FALSE(pxTimeline->IsActive());

    SendWord(100001, TEVRA_MSG_DEACTIVATEEVENT, 2);
    Send(100001, TEVRA_MSG_RESET);
    for (u32 u = 0; u < 8; ++u)
        Step(0.2f);
    EXPECT_EQ(TakeBlocks(), (std::vector<u32>{30, 32}));
    EXPECT_TRUE(RoundTrips(100001));
    SendWord(100001, TEVRA_MSG_ACTIVATEEVENT, 2);
    Send(100001, TEVRA_MSG_RESET);
    for (u32 u = 0; u < 8; ++u)
        Step(0.2f);
    EXPECT_EQ(TakeBlocks(), (std::vector<u32>{30, 31, 32}));

    // An event count that does not fit the record refuses it.
    xRecord.iCount = 100;
    InputRefusalCapture xCapture;
    Build(100002, TevraEntityClass_TimelineTrigger, Write(xRecord));
    EXPECT_TRUE(xCapture.HasMessage("Bad record for entity type 42"));
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100002), nullptr);
}
