#pragma once
// Shared by the free-AI movement tests: a level with a floor under y = 0 (and any blocks a test adds) on the real
// dynamics world, the server's entity system, NPCs that own their free AI, and waypoint graphs made in memory the
// way the NAV1 reader hands them over (groups found here, the tree built over the waypoints).

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/CollisionTestSupport.h"
#include "Support/FakeNetworkTransport.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace FreeAITestSupport
{
constexpr u32 SKIN_USARMY = 0;
constexpr u32 SKIN_MILITIA = 1;

inline bool IgnoreServerMessage(Tevra_Message*)
{
    return true;
}

// A server NPC as a level places it: full health, standing at the position.
class TestNPC : public GLYNT_ServerEntity_NPC
{
public:
    TestNPC(Tevra_Guid uGuid, u32 uSkin, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), GLYNT_ServerEntity_NPC(uGuid)
    {
        SetSkin(uSkin);
        SetHealth(GetMaxHealth());
        SetPosition(xPosition);
    }
    GLYNT_FreeAI_System& FreeAI() { return *GLYNT_FreeAI_System::Of(*this); }
    GLYNT_FreeAI_MovementSystem& Movement() { return *FreeAI().GetMovementSystem(); }
    GLYNT_FreeAI_GoToData& GoTo() { return Movement().GetGoToData(); }
    Tevra_Vector_3 Position() const { return Tevra_ServerEntity_PhysicalObject::GetPosition(); }
    // The body the free AI walks (what it switches to when a go-to starts).
    void MakeWalkingBody() { ChangeDynamicsBlock(TEVRA_DYNAMIC_BLOCK_DYNAMIC); }
};

struct WaypointSpec
{
    Tevra_Vector_3 xCentre;
    f32 fRadius = 1.0f;
    u16 usFlags = 0;
};
struct LinkSpec
{
    u16 usFrom = 0;
    u16 usTo = 0;
    u16 usFlags = 0; // both directions
};
} // namespace FreeAITestSupport

class FreeAIMovementTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, FreeAITestSupport::IgnoreServerMessage,
                                         FreeAITestSupport::IgnoreServerMessage, 1, 8, 4, nullptr));
        Tevra_Entity_System::Init();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(GLYNT_BoundingBox_System::GetBoundingBoxForObject);
        Tevra_AI_Navigation_System::Init();
        GLYNT_NPCFreeAI::SetMaker(&GLYNT_FreeAI_System::Create);
        Tevra_Random::Reset();
        ASSERT_TRUE(LoadEnvironment(MakeLevel(m_xBlocks)));
    }
    void TearDown() override
    {
        m_xNPCs.clear();
        GLYNT_NPCFreeAI::SetMaker(nullptr);
        Tevra_AI_Navigation_System::Shutdown();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
        Tevra_Entity_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        m_pxTransport.reset();
        Tevra_ClassifiedList_System::Shutdown();
        CollisionTest::TearDown();
    }

    FreeAITestSupport::TestNPC& AddNPC(const Tevra_Vector_3& xPosition, u32 uSkin = FreeAITestSupport::SKIN_MILITIA)
    {
        m_xNPCs.push_back(std::make_unique<FreeAITestSupport::TestNPC>(m_uNextGuid++, uSkin, xPosition));
        return *m_xNPCs.back();
    }

    // The graph: waypoints, links both ways with their straight-line cost, groups by connection.
    static void BuildGraph(const std::vector<FreeAITestSupport::WaypointSpec>& xWaypoints,
                           const std::vector<FreeAITestSupport::LinkSpec>& xLinks)
    {
        const u16 usCount = static_cast<u16>(xWaypoints.size());
        std::vector<std::vector<Tevra_AI_Navigation_Connection>> xOut(usCount);
        std::vector<u16> xGroupOf(usCount);
        std::iota(xGroupOf.begin(), xGroupOf.end(), 0);
        const auto Root = [&](u16 u)
        {
            while (xGroupOf[u] != u)
                u = xGroupOf[u];
            return u;
        };
        for (const FreeAITestSupport::LinkSpec& rxLink : xLinks)
        {
            const f32 fCost = (xWaypoints[rxLink.usFrom].xCentre - xWaypoints[rxLink.usTo].xCentre).Magnitude();
            xOut[rxLink.usFrom].push_back({rxLink.usTo, rxLink.usFlags, fCost});
            xOut[rxLink.usTo].push_back({rxLink.usFrom, rxLink.usFlags, fCost});
            xGroupOf[Root(rxLink.usFrom)] = Root(rxLink.usTo);
        }
        Tevra_AI_Navigation_System::LoadedGraph xGraph;
        xGraph.m_usNumWaypoints = usCount;
        xGraph.m_pxWaypoints = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Waypoint, usCount);
        u32 uConnections = 0;
        for (const auto& rxList : xOut)
            uConnections += static_cast<u32>(rxList.size());
        xGraph.m_uNumConnections = uConnections;
        xGraph.m_pxConnections = uConnections ? TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Connection, uConnections) : nullptr;
        u32 uNext = 0;
        for (u16 u = 0; u < usCount; ++u)
        {
            Tevra_AI_Navigation_Waypoint& rxWaypoint = xGraph.m_pxWaypoints[u];
            rxWaypoint.m_xPosition = xWaypoints[u].xCentre;
            rxWaypoint.m_fRadius = xWaypoints[u].fRadius;
            rxWaypoint.m_usFlags = xWaypoints[u].usFlags;
            rxWaypoint.m_ucGroup = static_cast<u8>(Root(u));
            rxWaypoint.m_ucNumConnections = static_cast<u8>(xOut[u].size());
            rxWaypoint.m_pxConnections = xOut[u].empty() ? nullptr : &xGraph.m_pxConnections[uNext];
            for (const Tevra_AI_Navigation_Connection& rxConnection : xOut[u])
                xGraph.m_pxConnections[uNext++] = rxConnection;
        }
        Tevra_AI_Navigation_System& rxSystem = Tevra_AI_Navigation_System::GetCurrentHandler();
        rxSystem.Clear();
        ASSERT_TRUE(rxSystem.AdoptGraph(xGraph));
        rxSystem.CreateWaypointTree();
    }

    // A straight corridor of waypoints along +x on the floor, each linked to the next.
    static void BuildCorridor(u16 usCount, f32 fSpacing, f32 fRadius)
    {
        std::vector<FreeAITestSupport::WaypointSpec> xWaypoints;
        std::vector<FreeAITestSupport::LinkSpec> xLinks;
        for (u16 u = 0; u < usCount; ++u)
        {
            xWaypoints.push_back({Tevra_Vector_3(u * fSpacing, 0.0f, 0.0f), fRadius});
            if (u > 0)
                xLinks.push_back({static_cast<u16>(u - 1), u});
        }
        BuildGraph(xWaypoints, xLinks);
    }

    // One server frame of the given length: the clock, the NPCs' updates (their free AI among them), the world.
    void Frame(u32 uMilliseconds = 33)
    {
        m_xClock.AdvanceMs(uMilliseconds);
        Tevra_Timers::UpdateFrameTime();
        for (const auto& rpxNPC : m_xNPCs)
            rpxNPC->Update();
        Step(Tevra_Timers::GetGameFrameTime());
    }
    // Frames until the test holds or the time runs out; the seconds it took (or a negative value).
    template <class Test> f32 RunUntil(Test xTest, f32 fSeconds, u32 uMilliseconds = 33)
    {
        f32 fElapsed = 0.0f;
        while (fElapsed < fSeconds)
        {
            Frame(uMilliseconds);
            fElapsed += Tevra_Timers::GetGameFrameTime();
            if (xTest())
                return fElapsed;
        }
        return -1.0f;
    }

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    std::vector<Tevra_BoundingBox> m_xBlocks; // the level's blocks beside the floor: a fixture's constructor sets them
    std::vector<std::unique_ptr<FreeAITestSupport::TestNPC>> m_xNPCs;
    Tevra_Guid m_uNextGuid = 100001;
};
