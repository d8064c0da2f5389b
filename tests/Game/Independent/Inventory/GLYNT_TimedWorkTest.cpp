// A player's timed work at targets, on a world of a few positions: documents, leaches and scans scored by the
// intelligence manager with its full lists, and bombs disarmed with the list of 30; 6 s within 3 m completes, a
// step away abandons.

#include "Game/Independent/Inventory/GLYNT_BombDisarm_Manager.h"
#include "Game/Independent/Inventory/GLYNT_Intelligence_Manager.h"
#include "Game/Independent/Inventory/GLYNT_TimedWork_Links.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerTasks_Message.h"
#include "Independent/Core/Tevra_Timers.h"

#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace
{
constexpr Tevra_Guid TW_PLAYER = 1000;
constexpr Tevra_Guid TW_PC = 100400;
constexpr Tevra_Guid TW_NPC = 100401;
constexpr Tevra_Guid TW_BOMB = 100402;
constexpr Tevra_Guid TW_BOMB_2 = 100403;

// The links are plain function pointers with no context argument, so what they read and record
// must live in one file-level object. Positions go in, and the messages and events the managers
// raise come out in call order.
struct TimedWorld
{
    Tevra_Vector_3 xPlayer;
    std::map<Tevra_Guid, Tevra_Vector_3> xObjects;
    std::map<Tevra_Guid, Tevra_Vector_3> xNPCs;
    std::vector<std::pair<u16, Tevra_Guid>> xSent;
    std::vector<eGLYNT_TimedWorkEvent> xEvents;
};
TimedWorld s_xTimedWorld;

// Writes the position whatever the guid, and only the return value tells whether it belongs to the
// asked player; a manager made for another guid would get false.
bool TwPlayer(Tevra_Guid uPlayer, Tevra_Vector_3& rxPosition)
{
    rxPosition = s_xTimedWorld.xPlayer;
    return uPlayer == TW_PLAYER;
}

// Leaves rxPosition untouched when the guid is absent. The false return is how a target counts as
// not there.
bool TwFind(const std::map<Tevra_Guid, Tevra_Vector_3>& rxIn, Tevra_Guid uGuid, Tevra_Vector_3& rxPosition)
{
    const auto xFound = rxIn.find(uGuid);
    if (xFound == rxIn.end())
        return false;
    rxPosition = xFound->second;
    return true;
}

bool TwObject(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition)
{
    return TwFind(s_xTimedWorld.xObjects, uGuid, rxPosition);
}

// Objects and NPCs are looked up in separate maps, so the guid of a computer is unknown here and a
// scan of it cannot begin.
bool TwNPC(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition)
{
    return TwFind(s_xTimedWorld.xNPCs, uGuid, rxPosition);
}

void TwSend(u16 uMessageId, Tevra_Guid uTarget)
{
    s_xTimedWorld.xSent.emplace_back(uMessageId, uTarget);
}

// The guid is dropped; the tests compare only the kinds of event and their order.
void TwEvent(Tevra_Guid, eGLYNT_TimedWorkEvent eEvent)
{
    s_xTimedWorld.xEvents.push_back(eEvent);
}

class TimedWorkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Replacing the whole world clears the messages and events of the previous test, which the
        // exact comparisons of xSent and xEvents depend on.
        s_xTimedWorld = TimedWorld();
        s_xTimedWorld.xObjects[TW_PC] = {10.0f, 0.0f, 0.0f};
        s_xTimedWorld.xObjects[TW_BOMB] = {0.0f, 0.0f, 10.0f};
        s_xTimedWorld.xObjects[TW_BOMB_2] = {0.0f, 0.0f, 12.0f};
        s_xTimedWorld.xNPCs[TW_NPC] = {-10.0f, 0.0f, 0.0f};
        GLYNT_TimedWorkLinks xLinks;
        xLinks.pfnGetPlayerPosition = &TwPlayer;
        xLinks.pfnGetObjectPosition = &TwObject;
        xLinks.pfnGetNPCPosition = &TwNPC;
        xLinks.pfnSendToTargetClients = &TwSend;
        xLinks.pfnRaiseEvent = &TwEvent;
        GLYNT_TimedWork_Links::SetLinks(xLinks);
        // m_xClock is already constructed when SetUp runs, so this takes the starting frame time
        // from it before a manager starts any work.
        Tevra_Timers::UpdateFrameTime();
    }
    // Default links go back in so that these functions do not stay installed for tests that run
    // afterwards.
    void TearDown() override { GLYNT_TimedWork_Links::SetLinks({}); }

    // Game time passes in frames of 0.1 s, the managers running each frame.
    void Pass(f32 fSeconds, GLYNT_Intelligence_Manager* pxIntel, GLYNT_BombDisarm_Manager* pxDisarm = nullptr)
    {
        // The margin of 1 ms absorbs the rounding of repeated 0.1f additions: 6.0 s gives 60
        // frames and 5.9 s gives 59. Without it, a sum landing just under 6.0 would run one frame
        // more.
        for (f32 f = 0.0f; f < fSeconds - 1e-3f; f += 0.1f)
        {
            // The order matters: the clock moves, the frame time is taken from it, and only then
            // do the managers update, so each Update sees the 0.1 s that just passed.
            m_xClock.AdvanceMs(100);
            Tevra_Timers::UpdateFrameTime();
            if (pxIntel)
                pxIntel->Update();
            if (pxDisarm)
                pxDisarm->Update();
        }
    }

    TestClock m_xClock;
};
} // namespace

TEST_F(TimedWorkTest, ThreeDocumentsAComputerAndTwoBodiesScore130AndEachDoneTargetIsTold)
{
    GLYNT_Intelligence_Manager xIntel(TW_PLAYER);
    for (u32 u = 0; u < 3; ++u)
        EXPECT_TRUE(xIntel.AddDocument());
    // About 1.4 m from the computer at (10, 0, 0), well within reach.
    s_xTimedWorld.xPlayer = {9.0f, 0.0f, 1.0f};
    ASSERT_TRUE(xIntel.StartLeach(TW_PC));
    Pass(5.9f, &xIntel);
    EXPECT_TRUE(xIntel.IsLeaching());
    EXPECT_NEAR(xIntel.GetProgress(), 5.9f / 6.0f, 0.01f);
    Pass(0.1f, &xIntel);
    EXPECT_FALSE(xIntel.IsLeaching());
    EXPECT_EQ(xIntel.GetPoints(GLYNT_INTEL_PC), 50);

    s_xTimedWorld.xPlayer = {-9.0f, 0.0f, 0.0f};
    // The same body is scanned twice; the second scan is accepted and scores again.
    for (u32 u = 0; u < 2; ++u)
    {
        ASSERT_TRUE(xIntel.StartScan(TW_NPC));
        EXPECT_TRUE(xIntel.IsScanning());
        Pass(6.0f, &xIntel);
        EXPECT_FALSE(xIntel.IsScanning());
    }
    // 3 documents at 20, one computer at 50 and 2 bodies at 10: 60 + 50 + 20 = 130.
    EXPECT_EQ(xIntel.GetTotalPoints(), 130u);
    EXPECT_EQ(xIntel.GetCount(GLYNT_INTEL_DOCUMENT), 3u);
    EXPECT_EQ(xIntel.GetCount(GLYNT_INTEL_NPC), 2u);
    // Documents have no target, so they send nothing: three messages for six scored items.
    const std::vector<std::pair<u16, Tevra_Guid>> xExpected = {
        {GLYNT_MSG_PICKUP_DISABLEUSE, TW_PC}, {GLYNT_MSG_NPC_CLEAR_SCAN_MARK, TW_NPC}, {GLYNT_MSG_NPC_CLEAR_SCAN_MARK, TW_NPC}};
    EXPECT_EQ(s_xTimedWorld.xSent, xExpected);
    EXPECT_EQ(s_xTimedWorld.xEvents,
              (std::vector<eGLYNT_TimedWorkEvent>{GLYNT_TIMEDWORK_EVENT_PC_LEACHED, GLYNT_TIMEDWORK_EVENT_NPC_SCANNED,
                                                  GLYNT_TIMEDWORK_EVENT_NPC_SCANNED}));
    // A target that is not there begins nothing.
    EXPECT_FALSE(xIntel.StartLeach(999));
    // TW_PC exists, but as an object and not as an NPC.
    EXPECT_FALSE(xIntel.StartScan(TW_PC));
    EXPECT_FALSE(xIntel.IsLeaching() || xIntel.IsScanning());
}

// The frame that finishes a leach runs a quarter second past its end: the progress stays a share (at most 1), and the
// host's word about the finished work reaches the player's machine (a progress past 1 was refused there, so a
// co-op client never saw the points).
TEST_F(TimedWorkTest, AFrameThatRunsPastTheEndOfALeachLeavesItsProgressAShareThePlayersMachineTakes)
{
    GLYNT_Intelligence_Manager xIntel(TW_PLAYER);
    s_xTimedWorld.xPlayer = {9.0f, 0.0f, 1.0f};
    ASSERT_TRUE(xIntel.StartLeach(TW_PC));
    Pass(5.9f, &xIntel);
    // 5.9 s plus 0.25 s is 6.15 s, which unclamped would be a progress of about 1.025.
    m_xClock.AdvanceMs(250);
    Tevra_Timers::UpdateFrameTime();
    xIntel.Update();
    EXPECT_FALSE(xIntel.IsLeaching());
    EXPECT_LE(xIntel.GetProgress(), 1.0f);

    const GLYNT_PlayerTasks xSent{xIntel.GetTotalPoints(), xIntel.IsLeaching(), xIntel.IsScanning(),
                                  xIntel.GetProgress(), false, 0.0f};
    u8 aucData[GLYNT_PlayerTasksMessage::SIZE];
    GLYNT_PlayerTasksMessage::Write(xSent, aucData);
    GLYNT_PlayerTasks xTold;
    ASSERT_TRUE(GLYNT_PlayerTasksMessage::Read(aucData, sizeof(aucData), xTold));
    EXPECT_EQ(xTold.m_uIntelPoints, 50u);
}

TEST_F(TimedWorkTest, SteppingThreeMetresAwayAbandonsALeachAndStartingAgainStartsFromNothing)
{
    GLYNT_Intelligence_Manager xIntel(TW_PLAYER);
    // 2.9 m from the computer is still within reach; the later move to exactly 3.0 m is already
    // too far, so the limit itself is excluded.
    s_xTimedWorld.xPlayer = {10.0f, 0.0f, 2.9f};
    ASSERT_TRUE(xIntel.StartLeach(TW_PC));
    Pass(3.0f, &xIntel);
    EXPECT_TRUE(xIntel.IsLeaching());
    s_xTimedWorld.xPlayer = {10.0f, 0.0f, 3.0f};
    Pass(0.1f, &xIntel);
    EXPECT_FALSE(xIntel.IsLeaching());
    EXPECT_GT(xIntel.GetProgress(), 0.45f); // it keeps its last value
    s_xTimedWorld.xPlayer = {10.0f, 0.0f, 1.0f};
    ASSERT_TRUE(xIntel.StartLeach(TW_PC));
    EXPECT_EQ(xIntel.GetProgress(), 0.0f);
    // The abandoned 3 s must not count: carried over, they would make 8 s and finish the leach
    // here.
    Pass(5.0f, &xIntel);
    EXPECT_TRUE(xIntel.IsLeaching());
    EXPECT_EQ(xIntel.GetTotalPoints(), 0u);
    EXPECT_TRUE(s_xTimedWorld.xSent.empty());
}

TEST_F(TimedWorkTest, AFullListRefusesTheItemAndScoresNothing)
{
    struct Case
    {
        s32 iKind;
        u32 uCapacity;
        s32 iValue;
    };
    const Case axCases[] = {
        {GLYNT_INTEL_DOCUMENT, GLYNT_Intelligence_Manager::MAX_INTEL_DOCS, 20},
        {GLYNT_INTEL_PC, GLYNT_Intelligence_Manager::MAX_INTEL_PCS, 50},
        {GLYNT_INTEL_NPC, GLYNT_Intelligence_Manager::MAX_INTEL_NPCS, 10},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.iKind);
        GLYNT_Intelligence_Manager xIntel(TW_PLAYER);
        s32 iPoints = 0;
        // iPoints is passed through every call and AddItem adds to it, so a full list of documents
        // leaves capacity times 20 in it.
        for (u32 u = 0; u < rxCase.uCapacity; ++u)
            ASSERT_TRUE(xIntel.AddItem({rxCase.iKind, rxCase.iValue}, iPoints));
        const s32 iFull = static_cast<s32>(rxCase.uCapacity) * rxCase.iValue;
        EXPECT_EQ(iPoints, iFull);
        EXPECT_FALSE(xIntel.AddItem({rxCase.iKind, rxCase.iValue}, iPoints));
        EXPECT_EQ(iPoints, iFull);
        EXPECT_EQ(xIntel.GetCount(rxCase.iKind), rxCase.uCapacity);
        EXPECT_EQ(xIntel.GetTotalPoints(), static_cast<u32>(iFull));
    }
    GLYNT_Intelligence_Manager xIntel(TW_PLAYER);
    s32 iPoints = 0;
    // Kind 3 is none of the three listed kinds, so the item is refused and its 100 points are not
    // added.
    EXPECT_FALSE(xIntel.AddItem({3, 100}, iPoints));
    EXPECT_EQ(xIntel.GetTotalPoints(), 0u);
}

TEST_F(TimedWorkTest, ADisarmCompletesAfterSixSecondsAndANewBombRestartsTheTime)
{
    GLYNT_BombDisarm_Manager xDisarm(TW_PLAYER);
    // 1 m from both bombs, at z = 10 and z = 12, so switching between them needs no step.
    s_xTimedWorld.xPlayer = {0.0f, 0.0f, 11.0f};
    ASSERT_TRUE(xDisarm.StartDisarm(TW_BOMB));
    Pass(4.0f, nullptr, &xDisarm);
    // Another bomb: its own time, from nothing.
    ASSERT_TRUE(xDisarm.StartDisarm(TW_BOMB_2));
    EXPECT_EQ(xDisarm.GetProgress(), 0.0f);
    Pass(5.9f, nullptr, &xDisarm);
    EXPECT_TRUE(xDisarm.IsDisarming());
    Pass(0.1f, nullptr, &xDisarm);
    EXPECT_FALSE(xDisarm.IsDisarming());
    ASSERT_EQ(xDisarm.GetDisarmedCount(), 1u);
    EXPECT_EQ(xDisarm.GetDisarmed(0), TW_BOMB_2);
    EXPECT_EQ(s_xTimedWorld.xSent, (std::vector<std::pair<u16, Tevra_Guid>>{{GLYNT_MSG_PICKUP_DISABLEUSE, TW_BOMB_2}}));
    EXPECT_EQ(s_xTimedWorld.xEvents, std::vector<eGLYNT_TimedWorkEvent>{GLYNT_TIMEDWORK_EVENT_BOMB_DISARMED});

    // Stepping 3 m away abandons one.
    ASSERT_TRUE(xDisarm.StartDisarm(TW_BOMB));
    // Exactly 3 m from TW_BOMB but only 1 m from TW_BOMB_2, so the distance that counts is the one
    // to the current target.
    s_xTimedWorld.xPlayer = {0.0f, 0.0f, 13.0f};
    Pass(0.1f, nullptr, &xDisarm);
    EXPECT_FALSE(xDisarm.IsDisarming());
    EXPECT_EQ(xDisarm.GetDisarmedCount(), 1u);
}

TEST_F(TimedWorkTest, TheThirtyFirstDisarmCompletesUnrecorded)
{
    GLYNT_BombDisarm_Manager xDisarm(TW_PLAYER);
    s_xTimedWorld.xPlayer = {0.0f, 0.0f, 11.0f};
    for (u32 u = 0; u < GLYNT_BombDisarm_Manager::MAX_DISARMED + 1; ++u)
    {
        // The first 30 rounds all use TW_BOMB, as a repeated bomb is recorded again each time. The
        // last uses the other bomb, so its guid would show if it had overwritten an entry at the
        // end of the list.
        ASSERT_TRUE(xDisarm.StartDisarm(u == GLYNT_BombDisarm_Manager::MAX_DISARMED ? TW_BOMB_2 : TW_BOMB));
        Pass(6.0f, nullptr, &xDisarm);
        ASSERT_FALSE(xDisarm.IsDisarming());
    }
    EXPECT_EQ(xDisarm.GetDisarmedCount(), GLYNT_BombDisarm_Manager::MAX_DISARMED);
    EXPECT_EQ(xDisarm.GetDisarmed(GLYNT_BombDisarm_Manager::MAX_DISARMED - 1), TW_BOMB);
    // An index past the last record gives the unregistered guid.
    EXPECT_EQ(xDisarm.GetDisarmed(GLYNT_BombDisarm_Manager::MAX_DISARMED), TEVRA_GUID_UNREGISTERED);
    // It was still done: the bomb's clients were told.
    EXPECT_EQ(s_xTimedWorld.xSent.size(), GLYNT_BombDisarm_Manager::MAX_DISARMED + 1);
    EXPECT_EQ(s_xTimedWorld.xSent.back().second, TW_BOMB_2);
}
