// The free-AI movement on the real dynamics world: go-to requests (the start waypoint, the destination pulled onto
// its waypoint, refusals, routes by kind) and the walk (speeds, turning, being stuck, pauses, arrival), driven
// through the NPC's own per-frame update.

#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "FreeAITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace FreeAITestSupport;
using namespace GLYNT_FreeAI_MovementHelpers;

namespace
{
constexpr f32 PI = 3.14159265358979f;

GLYNT_FreeAI_GoToData Request(const Tevra_Vector_3& xDestination, s32 eUrgency = 3)
{
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(xDestination, eUrgency, nullptr, nullptr);
    return xRequest;
}

u32 s_uReached = 0;
void CountReached(GLYNT_ServerEntity_NPC&)
{
    ++s_uReached;
}
} // namespace

// ---- The request record ----------------------------------------------------------------------------------------

TEST(GLYNT_FreeAI_GoToDataTest, TheSpeedTableByUrgencyAndPosture)
{
    struct Case
    {
        s32 eUrgency;
        u32 uPosture;
        f32 fSpeed;
    };
    const Case axCases[] = {{0, 0, 1.5f}, {0, 2, 0.8f}, {1, 1, 1.0f}, {2, 0, 3.6f}, {3, 1, 3.4f},
                            {4, 0, 5.5f}, {5, 0, 6.0f}, {5, 1, 6.0f}, {5, 2, 1.0f}};
    for (const Case& rxCase : axCases)
        EXPECT_EQ(GLYNT_FreeAI_GoToData::GetSpeed(rxCase.eUrgency, rxCase.uPosture), rxCase.fSpeed)
            << "urgency " << rxCase.eUrgency << " posture " << rxCase.uPosture;
}

// An urgency past the table is reported and never indexes it: the record keeps the slowest walk.
TEST(GLYNT_FreeAI_GoToDataTest, AnUrgencyOfSixIsRefused)
{
    AssertCapture xAsserts;
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(Tevra_Vector_3(1.0f, 0.0f, 0.0f), GLYNT_FREEAI_GOTO_NUM_URGENCIES, nullptr, nullptr);
    EXPECT_TRUE(xAsserts.HasMessage("Unexpected Urgency"));
    EXPECT_EQ(xRequest.m_eUrgency, GLYNT_FREEAI_GOTO_URGENCY_NONE);
    EXPECT_EQ(xRequest.m_xDestination, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    xAsserts.Clear();
    EXPECT_EQ(GLYNT_FreeAI_GoToData::GetSpeed(6, 0), 1.5f);
    EXPECT_TRUE(xAsserts.HasMessage("Unexpected Urgency"));
}

// Outside the route there is no waypoint to walk to: none, never the buffer's first entry.
TEST(GLYNT_FreeAI_GoToDataTest, ARouteIndexOutsideTheRouteAnswersNone)
{
    GLYNT_FreeAI_GoToData xGoTo;
    xGoTo.m_ausRoute[0] = 0; // waypoint 0 is a real waypoint: answering it would send the NPC there
    xGoTo.m_ausRoute[1] = 7;
    xGoTo.m_ausRoute[2] = 9;
    xGoTo.m_iRouteLength = 3;
    const std::pair<s32, u16> axCases[] = {{-1, 0xFFFF}, {0, 0}, {2, 9}, {3, 0xFFFF}, {128, 0xFFFF}, {4000, 0xFFFF}};
    for (const auto& [iIndex, usWaypoint] : axCases)
    {
        xGoTo.m_iRouteIndex = iIndex;
        EXPECT_EQ(xGoTo.GetCurrentRouteWaypoint(), usWaypoint) << "index " << iIndex;
    }
}

TEST(GLYNT_FreeAI_GoToDataTest, ResetsGiveTheRequestAndRouteDefaults)
{
    GLYNT_FreeAI_GoToData xGoTo;
    EXPECT_EQ(xGoTo.m_uFlags, GLYNT_FreeAI_GoToData::FLAG_CHECK_FACE_SIDE | GLYNT_FreeAI_GoToData::FLAG_SMOOTH_SPEED |
                                  GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON);
    EXPECT_EQ(xGoTo.m_uFaceTargetGuid, TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(xGoTo.m_uIgnoreGuid, TEVRA_GUID_UNREGISTERED);
    xGoTo.m_uExecFlags = 0xFFu;
    xGoTo.m_fSpeed = 9.0f;
    xGoTo.m_fPersonalSpace = 1.5f;
    xGoTo.m_iRouteLength = 5;
    xGoTo.ResetRoute();
    EXPECT_EQ(xGoTo.m_uExecFlags, 0x80u) << "only the low seven bits go with the route";
    EXPECT_EQ(xGoTo.m_fSpeed, 2.0f);
    EXPECT_EQ(xGoTo.m_fPersonalSpace, 4.0f);
    EXPECT_EQ(xGoTo.m_iRouteLength, 0);
    EXPECT_EQ(xGoTo.m_iRouteIndex, -1);
}

// ---- Go-to requests --------------------------------------------------------------------------------------------

// The destination lands half a unit inside its waypoint's rim at the centre's height; inside that it only takes the
// centre's height; a waypoint of radius 0.5 or less pulls it onto its centre.
TEST_F(FreeAIMovementTest, TheDestinationIsPulledHalfAUnitInsideItsWaypointsRim)
{
    struct Case
    {
        f32 fRadius;
        Tevra_Vector_3 xAskedFor;
        Tevra_Vector_3 xPulled;
    };
    const Case axCases[] = {
        {3.0f, Tevra_Vector_3(10.0f, -1.0f, 0.0f), Tevra_Vector_3(2.5f, -0.2f, 0.0f)},  // outside: to the rim
        {3.0f, Tevra_Vector_3(0.0f, -0.4f, -7.0f), Tevra_Vector_3(0.0f, -0.2f, -2.5f)}, // outside, another side
        {3.0f, Tevra_Vector_3(1.0f, -0.5f, 1.0f), Tevra_Vector_3(1.0f, -0.2f, 1.0f)},   // well inside: height only
        {0.5f, Tevra_Vector_3(3.0f, -0.2f, 0.0f), Tevra_Vector_3(0.0f, -0.2f, 0.0f)},   // narrow: the centre
        {0.4f, Tevra_Vector_3(0.3f, -0.2f, 0.1f), Tevra_Vector_3(0.0f, -0.2f, 0.0f)},
    };
    for (const Case& rxCase : axCases)
    {
        BuildGraph({{Tevra_Vector_3(0.0f, -0.2f, 0.0f), rxCase.fRadius}}, {});
        TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        ASSERT_TRUE(rxNPC.Movement().GoTo(Request(rxCase.xAskedFor)));
        const Tevra_Vector_3 xPulled = rxNPC.GoTo().m_xDestination;
        EXPECT_NEAR(xPulled.x, rxCase.xPulled.x, 1e-5f) << "radius " << rxCase.fRadius;
        EXPECT_NEAR(xPulled.y, rxCase.xPulled.y, 1e-5f) << "radius " << rxCase.fRadius;
        EXPECT_NEAR(xPulled.z, rxCase.xPulled.z, 1e-5f) << "radius " << rxCase.fRadius;
        m_xNPCs.clear();
    }
}

// Waypoints of different groups have no route between them: the go-to fails without a report. In one group a route
// that cannot be found is reported.
TEST_F(FreeAIMovementTest, DifferentGroupsFailSilently)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 1.5f},
                {Tevra_Vector_3(3.0f, 0.0f, 0.0f), 1.5f},
                {Tevra_Vector_3(20.0f, 0.0f, 0.0f), 1.5f},
                {Tevra_Vector_3(23.0f, 0.0f, 0.0f), 1.5f}},
               {{0, 1}, {2, 3}});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    {
        AssertCapture xAsserts;
        EXPECT_FALSE(rxNPC.Movement().GoTo(Request(Tevra_Vector_3(23.0f, 0.0f, 0.0f))));
        EXPECT_EQ(xAsserts.Count(), 0u);
        EXPECT_FALSE(rxNPC.FreeAI().IsGoToUnderWay());
    }
    // The only connection shut: same group, no route.
    Tevra_AI_Navigation_System::GetCurrentHandler().SetConnectionBlocked({0, 0}, true);
    AssertCapture xAsserts;
    EXPECT_FALSE(rxNPC.Movement().GoTo(Request(Tevra_Vector_3(3.0f, 0.0f, 0.0f))));
    EXPECT_TRUE(xAsserts.HasMessage("Failed to find route?!"));
    EXPECT_FALSE(rxNPC.FreeAI().IsGoToUnderWay());
}

// An NPC standing between waypoints starts from the nearest one or from one of its neighbours; a waypoint without
// connections has no neighbour to pick, and the NPC starts from it.
TEST_F(FreeAIMovementTest, AStartWaypointWithoutConnectionsIsKept)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 1.0f}}, {});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(2.0f, 0.0f, 0.0f)); // outside the only waypoint
    u32 uStarted = 0;
    for (u32 u = 0; u < 16; ++u)
    {
        AssertCapture xAsserts; // a first pick of the unknown last waypoint is reported ("Invalid Nav vertex")
        if (rxNPC.Movement().GoTo(Request(Tevra_Vector_3(0.0f, 0.0f, 0.0f))))
        {
            ++uStarted;
            EXPECT_EQ(rxNPC.Movement().GetCurrentWaypoint(), 0);
        }
        else
            EXPECT_TRUE(xAsserts.HasMessage("Invalid Nav vertex"));
    }
    EXPECT_GT(uStarted, 0u);
}

// Somebody standing on the destination and next to the NPC refuses the go-to; the request may name him as ignored.
TEST_F(FreeAIMovementTest, ABlockedDestinationRefusesTheGoTo)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 4.0f}}, {});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    TestNPC& rxOther = AddNPC(Tevra_Vector_3(1.5f, 0.0f, 0.0f));
    GLYNT_FreeAI_GoToData xRequest = Request(Tevra_Vector_3(1.2f, 0.0f, 0.0f));
    EXPECT_FALSE(rxNPC.Movement().GoTo(xRequest));
    xRequest.m_uIgnoreGuid = rxOther.GetGuid();
    EXPECT_TRUE(rxNPC.Movement().GoTo(xRequest));
    // Dead, he stands nowhere.
    rxOther.SetHealth(0.0f);
    EXPECT_TRUE(rxNPC.Movement().GoTo(Request(Tevra_Vector_3(1.2f, 0.0f, 0.0f))));
}

// ---- The walk --------------------------------------------------------------------------------------------------

// A prone NPC hurrying (urgency 5) crawls at 1.0; while the slow-down runs, at three quarters of it.
TEST_F(FreeAIMovementTest, UrgencyFiveProneWalksAtOne)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 20.0f}}, {});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(-10.0f, 0.0f, 0.0f));
    FaceDirection(rxNPC, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    GLYNT_FreeAI_GoToData xRequest = Request(Tevra_Vector_3(15.0f, 0.0f, 0.0f), 5);
    xRequest.m_ePosture = 2;
    xRequest.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_SMOOTH_SPEED);
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    RunUntil([] { return false; }, 1.5f);
    ASSERT_EQ(rxNPC.GetPosture(), 2u);
    EXPECT_FLOAT_EQ(rxNPC.GoTo().m_fSpeed, 1.0f);
    const f32 fFrom = rxNPC.Position().x;
    RunUntil([] { return false; }, 1.0f);
    EXPECT_NEAR(rxNPC.Position().x - fFrom, 1.0f, 0.05f) << "a second's crawl";

    // A step up (or a fall) slows the walk for 0.75 s.
    rxNPC.GetDynamicsBlock()->SetFlag(Tevra_Dynamic_Object::FLAG_STEPPED_UP, true);
    Frame();
    EXPECT_FLOAT_EQ(rxNPC.GoTo().m_fSpeed, 0.75f);
    RunUntil([] { return false; }, 1.0f);
    EXPECT_FLOAT_EQ(rxNPC.GoTo().m_fSpeed, 1.0f);
}

// A wall across x = 0..1, z = -5..5.
class FreeAIWallTest : public FreeAIMovementTest
{
protected:
    FreeAIWallTest() { m_xBlocks = {Tevra_BoundingBox(0.0f, 1.0f, -3.0f, 0.0f, -5.0f, 5.0f)}; }
};

// An NPC that makes no headway for more than half a second re-plans (its go-to starts again); one that walks
// freely does not.
TEST_F(FreeAIWallTest, HalfASecondWithoutProgressReplans)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 20.0f}}, {});
    TestNPC& rxWalker = AddNPC(Tevra_Vector_3(-8.0f, 0.0f, 8.0f));
    TestNPC& rxBlocked = AddNPC(Tevra_Vector_3(-0.35f, 0.0f, 0.0f));
    for (TestNPC* pxNPC : {&rxWalker, &rxBlocked})
    {
        FaceDirection(*pxNPC, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
        ASSERT_TRUE(pxNPC->Movement().GoTo(Request(pxNPC->Position() + Tevra_Vector_3(6.0f, 0.0f, 0.0f), 2)));
    }
    f32 fReplannedAt = -1.0f;
    f32 fElapsed = 0.0f;
    bool bWalkerReplanned = false;
    while (fElapsed < 1.5f)
    {
        Frame();
        fElapsed += Tevra_Timers::GetGameFrameTime();
        bWalkerReplanned |= rxWalker.GoTo().HasFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN);
        if (fReplannedAt < 0.0f && rxBlocked.GoTo().HasFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN))
            fReplannedAt = fElapsed;
    }
    EXPECT_GT(fReplannedAt, 0.5f);
    EXPECT_LT(fReplannedAt, 0.5f + 0.1f);
    EXPECT_FALSE(bWalkerReplanned);
    EXPECT_TRUE(rxBlocked.FreeAI().IsGoToUnderWay()) << "the re-plan starts the same go-to again";
    EXPECT_GT(rxWalker.Position().x, -8.0f + 2.0f);
}

// Turning at rate 3 takes about 1.05 s for a half turn; during a stroll (urgency 0) the rate is at most 1.5.
TEST_F(FreeAIMovementTest, AHalfTurnAtRateThreeTakesAboutOneSecond)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 5.0f}}, {});
    struct Case
    {
        bool bStrolling;
        f32 fSeconds;
    };
    for (const Case& rxCase : {Case{false, PI / 3.0f}, Case{true, PI / 1.5f}})
    {
        TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        FaceDirection(rxNPC, Tevra_Vector_3(0.0f, 0.0f, 1.0f));
        if (rxCase.bStrolling)
        {
            rxNPC.GoTo().m_eUrgency = GLYNT_FREEAI_GOTO_URGENCY_NONE;
            rxNPC.FreeAI().SetFlags(GLYNT_FreeAI_System::FLAG_GOTO);
        }
        const Tevra_Vector_3 xBehind(0.01f, 0.0f, -1.0f);
        f32 fElapsed = 0.0f;
        for (u32 uFrame = 0; uFrame < 1000; ++uFrame)
        {
            m_xClock.AdvanceMs(16);
            Tevra_Timers::UpdateFrameTime();
            fElapsed += Tevra_Timers::GetGameFrameTime();
            if (rxNPC.Movement().TurnTowards(xBehind, GLYNT_FreeAI_MovementSystem::TURN_RATE))
                break;
        }
        EXPECT_NEAR(fElapsed, rxCase.fSeconds, 0.03f) << (rxCase.bStrolling ? "strolling" : "hurrying");
        const Tevra_Vector_3 xForward = ForwardOf(rxNPC.GetOrientation());
        EXPECT_NEAR(xForward.z, -1.0f, 1e-3f);
        rxNPC.FreeAI().ClearFlags(GLYNT_FreeAI_System::FLAG_GOTO);
        m_xNPCs.clear();
    }
}

// A pause of 6000 s or more never runs out: the NPC stands, still turning to its face target.
TEST_F(FreeAIMovementTest, AnEndlessPauseStandsAndStillTurnsToItsFaceTarget)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 20.0f}}, {});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    FaceDirection(rxNPC, Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    GLYNT_FreeAI_GoToData xRequest = Request(Tevra_Vector_3(10.0f, 0.0f, 0.0f));
    xRequest.m_fPauseTime = GLYNT_FreeAI_GoToData::PAUSE_FOREVER;
    xRequest.m_xFaceTargetPosition = Tevra_Vector_3(-5.0f, 0.0f, 0.0f);
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    RunUntil([] { return false; }, 4.0f);
    EXPECT_EQ(rxNPC.GoTo().m_fPauseTime, GLYNT_FreeAI_GoToData::PAUSE_FOREVER);
    EXPECT_TRUE(rxNPC.FreeAI().IsGoToUnderWay());
    EXPECT_NEAR(rxNPC.Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(ForwardOf(rxNPC.GetOrientation()).x, -1.0f, 1e-3f);

    // A short pause runs out and the walk begins.
    xRequest.m_fPauseTime = 0.5f;
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    RunUntil([] { return false; }, 1.5f);
    EXPECT_GT(rxNPC.Position().x, 0.5f);
}

// Within one waypoint the NPC walks straight to the destination, brakes into it (never below 3 on the way, never
// below 2), arrives and ends the go-to with one call of its reached callback; without a go-to it stands.
TEST_F(FreeAIMovementTest, AGoToWithinOneWaypointArrivesOnce)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 20.0f}}, {});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(-10.0f, 0.0f, 0.0f));
    FaceDirection(rxNPC, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    s_uReached = 0;
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(Tevra_Vector_3(5.0f, 0.0f, 0.0f), 4, nullptr, &CountReached);
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    f32 fSlowestNear = 100.0f;
    const f32 fSeconds = RunUntil(
        [&]
        {
            const GLYNT_FreeAI_GoToData& rxGoTo = rxNPC.GoTo();
            if (rxNPC.FreeAI().IsGoToUnderWay() && (rxNPC.Position() - rxGoTo.m_xDestination).MagnitudeSquared() < 4.0f)
                fSlowestNear = std::min(fSlowestNear, rxGoTo.m_fSpeed);
            return !rxNPC.FreeAI().IsGoToUnderWay();
        },
        10.0f);
    ASSERT_GT(fSeconds, 0.0f);
    EXPECT_EQ(s_uReached, 1u);
    EXPECT_NEAR(rxNPC.Position().x, 5.0f, 0.35f);
    EXPECT_GE(fSlowestNear, 3.0f);
    RunUntil([] { return false; }, 0.5f);
    EXPECT_EQ(s_uReached, 1u);
    EXPECT_LT(HorizontalLengthSquared(rxNPC.GetVelocity()), 1e-6f);
}

// A request's continue check that answers false ends the go-to without arriving.
TEST_F(FreeAIMovementTest, AFalseContinueCheckEndsTheGoTo)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 20.0f}}, {});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(-10.0f, 0.0f, 0.0f));
    s_uReached = 0;
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(
        Tevra_Vector_3(5.0f, 0.0f, 0.0f), 3, [](GLYNT_ServerEntity_NPC&) { return false; }, &CountReached);
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    Frame();
    EXPECT_FALSE(rxNPC.FreeAI().IsGoToUnderWay());
    EXPECT_EQ(s_uReached, 0u);
}

// Running from a grenade raises the alert and marks the NPC's movement until the go-to ends.
TEST_F(FreeAIMovementTest, RunningFromAGrenadeAlertsTheNPCUntilTheGoToStops)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 20.0f}}, {});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_FreeAI_GoToData xRequest = Request(Tevra_Vector_3(5.0f, 0.0f, 0.0f), 4);
    xRequest.SetFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE);
    xRequest.m_fFleeDistance = 0.5f;
    AssertCapture xAsserts;
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    EXPECT_TRUE(xAsserts.HasMessage("Not running very far from grenade"));
    EXPECT_EQ(rxNPC.GoTo().m_fFleeDistance, 10.0f);
    EXPECT_TRUE(rxNPC.GetMovementFlags() & GLYNT_ServerEntity_NPC::MOVEMENT_FLEEING_GRENADE);
    EXPECT_GE(rxNPC.GetReactionLevel(), 3u);
    rxNPC.Movement().Stop();
    EXPECT_FALSE(rxNPC.GetMovementFlags() & GLYNT_ServerEntity_NPC::MOVEMENT_FLEEING_GRENADE);
    EXPECT_FALSE(rxNPC.FreeAI().IsGoToUnderWay());
}

// The health factor of a team-1 walk and the facing factor of every walk.
TEST_F(FreeAIMovementTest, SpeedFactorsByHealthAndFacing)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 20.0f}}, {});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f), SKIN_USARMY);
    const f32 fFull = rxNPC.GetMaxHealth();
    for (const auto& [fShare, fFactor] : {std::pair{1.0f, 1.0f}, {0.5f, 1.0f}, {0.49f, 0.85f}, {0.24f, 0.7f}})
    {
        rxNPC.SetHealth(fFull * fShare);
        EXPECT_EQ(rxNPC.Movement().GetHealthSpeedFactor(), fFactor) << "health share " << fShare;
    }
    rxNPC.GoTo().m_xNextPoint = Tevra_Vector_3(0.0f, 0.0f, 10.0f);
    for (const auto& [xFacing, fFactor] : {std::pair{Tevra_Vector_3(0.0f, 0.0f, 1.0f), 1.0f},
                                           {Tevra_Vector_3(1.0f, 0.0f, 1.0f), 1.0f},
                                           {Tevra_Vector_3(1.0f, 0.0f, 0.2f), 0.9f},
                                           {Tevra_Vector_3(1.0f, 0.0f, -0.2f), 0.8f},
                                           {Tevra_Vector_3(0.0f, 0.0f, -1.0f), 0.7f}})
    {
        FaceDirection(rxNPC, xFacing);
        EXPECT_EQ(rxNPC.Movement().GetFacingSpeedFactor(), fFactor) << xFacing.x << ", " << xFacing.z;
    }
}
