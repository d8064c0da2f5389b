#pragma once
// Shared by the free-AI state machine tests: an NPC at the origin facing +z with its free AI home round it, a threat
// record the test sets (the state machine reads it without the senses), and a waypoint graph with coverpoints built
// per test.

#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"
#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"
#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"
#include "Support/WaypointGraphBuilder.h"

#include <memory>
#include <vector>

// The enter operations, which only the alerted choice calls in the game.
struct GLYNT_FreeAI_StateMachine_TestAccess
{
    static bool Enter(GLYNT_FreeAI_StateMachine& rxMachine, GLYNT_FreeAI_AlertedState eState)
    {
        return rxMachine.EnterAlertedSubState(eState);
    }
    static void SetState(GLYNT_FreeAI_StateMachine& rxMachine, GLYNT_FreeAI_State eState)
    {
        rxMachine.m_eFreeAIState = eState;
    }
    static void SetAlertedState(GLYNT_FreeAI_StateMachine& rxMachine, GLYNT_FreeAI_AlertedState eState)
    {
        rxMachine.m_eFreeAIAlertedState = eState;
    }
};

namespace FreeAIStateMachineTestSupport
{
constexpr Tevra_Guid THREAT_GUID = 4242;

// An NPC whose alerted profile a test chooses.
class ProfiledNPC : public FreeAITestSupport::TestNPC
{
public:
    ProfiledNPC(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC),
          TestNPC(uGuid, FreeAITestSupport::SKIN_MILITIA, xPosition)
    {
    }
    s32 GetAlertedProfile() const override { return m_iProfile; }
    s32 m_iProfile = 0;
};

struct Cover
{
    u16 usWaypoint;
    u32 uType;
    Tevra_Vector_3 xPosition;
};
} // namespace FreeAIStateMachineTestSupport

class FreeAIStateMachineTest : public FreeAIMovementTest
{
protected:
    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        m_xNPCs.push_back(std::make_unique<FreeAIStateMachineTestSupport::ProfiledNPC>(m_uNextGuid++,
                                                                                       Tevra_Vector_3()));
        m_pxNPC = static_cast<FreeAIStateMachineTestSupport::ProfiledNPC*>(m_xNPCs.back().get());
        m_pxNPC->MakeWalkingBody();
        FreeAI().SetHomePosition(Tevra_Vector_3());
        Machine().EnterIdle();
    }
    void TearDown() override
    {
        m_xNPCs.clear();
        GLYNT_AI_Navigation::Shutdown();
        m_pxGraph.reset();
        FreeAIMovementTest::TearDown();
    }

    // Waypoints of radius 6 every 10 m along +x from the origin (to x = 10 * (count - 1)), each joined to the next,
    // with the coverpoints given; the free AI's navigation layer over them.
    void InstallLine(u16 usCount, const std::vector<FreeAIStateMachineTestSupport::Cover>& xCovers = {})
    {
        m_pxGraph = std::make_unique<WaypointGraphBuilder>();
        for (u16 u = 0; u < usCount; ++u)
        {
            m_pxGraph->AddWaypoint(Tevra_Vector_3(10.0f * u, 0.0f, 0.0f), 6.0f);
            if (u > 0)
                m_pxGraph->ConnectBoth(static_cast<u16>(u - 1), u);
        }
        for (const FreeAIStateMachineTestSupport::Cover& rxCover : xCovers)
            m_pxGraph->AddCoverpoint(rxCover.usWaypoint, rxCover.uType, rxCover.xPosition);
        Install();
    }
    void Install()
    {
        m_pxGraph->Install();
        GLYNT_AI_Navigation::Recreate();
    }

    // The current threat; the previous frame's record becomes the same when bSteady is set.
    void SetThreat(const Tevra_Vector_3& xPosition, s32 iType, bool bSteady = true)
    {
        GLYNT_FreeAI_Threat xThreat;
        xThreat.m_uGuid = FreeAIStateMachineTestSupport::THREAT_GUID;
        xThreat.m_xPosition = xPosition;
        xThreat.m_iType = iType;
        xThreat.m_uFlags = GLYNT_FreeAI_Threat::FLAG_VALID |
                           (iType == GLYNT_FreeAI_Threat::TYPE_SEEN ? GLYNT_FreeAI_Threat::FLAG_SEEN : 0u);
        if (bSteady)
        {
            // The free AI copies the record to the previous one before it reads the senses (none here).
            FreeAI().GetThreat() = xThreat;
            FreeAI().UpdateThreat();
        }
        FreeAI().GetThreat() = xThreat;
    }
    void ClearThreat() { FreeAI().GetThreat().Clear(); }
    // Puts the NPC in the alerted state without choosing a sub-state.
    void MakeAlerted() { GLYNT_FreeAI_StateMachine_TestAccess::SetState(Machine(), GLYNT_FREEAI_STATE_ALERTED); }
    bool Enter(GLYNT_FreeAI_AlertedState eState)
    {
        return GLYNT_FreeAI_StateMachine_TestAccess::Enter(Machine(), eState);
    }

    GLYNT_FreeAI_System& FreeAI() { return m_pxNPC->FreeAI(); }
    GLYNT_FreeAI_StateMachine& Machine() { return *FreeAI().GetStateMachine(); }

    FreeAIStateMachineTestSupport::ProfiledNPC* m_pxNPC = nullptr;
    std::unique_ptr<WaypointGraphBuilder> m_pxGraph;
};
