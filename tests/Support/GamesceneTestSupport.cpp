/*
 * Builds scripted scenes for the AI tests. Each Add method that makes a widget fills in a level
 * record, has it written as bytes and hands these to the widget's own maker through Make, which
 * stores the widget in m_xWidgets. Widgets name one another by GUID. AddLink and AddSoldier read
 * positions from widgets already made, so the order is nodes and start points first, then links
 * and soldiers. SetUp swaps in the process-wide hooks, worlds and behaviour constructors, and
 * TearDown takes them out again after the actors and widgets have gone.
 */
#include "Support/GamesceneTestSupport.h"

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat.h"
#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_AStar.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld_Game.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld_Game.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"

#include <algorithm>

using namespace GamesceneTest;
namespace Records = GLYNT_GamesceneRecords;

namespace
{
// An AI inventory holding a rifle: an NPC with it is a soldier, not a civilian.
class RifleInventory : public GLYNT_ActorInventory
{
public:
    bool HandleMessage(Tevra_Message*) override { return false; }
    // The answer is fixed, so a soldier counts as armed without any weapon entity being made.
    s32 GetHeldWeaponType() const override { return GLYNT_WEAPON_M16; }
};

// Fills the part that plain nodes, start points and attractors have in common. The options are
// split between the navigation part (waiting, animation, special action) and the node's own part
// (flags, yaw, arcs), and each part has its own uFlags, so uNavFlags and uNodeFlags must not be
// swapped.
Records::Node MakeNodeRecord(const Tevra_Vector_3& xPosition, const std::vector<u32>& xLinks,
                             const NodeOptions& xOptions)
{
    Records::Node xRecord;
    xRecord.xWidget.xPosition = xPosition;
    xRecord.xNav.uFlags = xOptions.uNavFlags;
    xRecord.xNav.uWaitType = xOptions.uWaitType;
    xRecord.xNav.fWaitTime = xOptions.fWaitTime;
    xRecord.xNav.xLinks = xLinks;
    xRecord.uFlags = xOptions.uNodeFlags;
    xRecord.fYaw = xOptions.fYaw;
    xRecord.fArcPositive = xOptions.fArcPositive;
    xRecord.fArcNegative = xOptions.fArcNegative;
    xRecord.xNav.iAnimationTemplate = xOptions.iAnimationTemplate;
    xRecord.xNav.uSpecialAction = xOptions.uSpecialAction;
    xRecord.xNav.uSpecialActionTarget = xOptions.uSpecialActionTarget;
    return xRecord;
}
} // namespace

void GamesceneTest_Scene::SetUp()
{
    FreeAIMovementTest::SetUp();
    // Saved before anything is changed, because TearDown puts this copy back. Only the forget hook
    // is replaced in the working copy, so the other hooks stay as the base fixture left them.
    m_xPreviousHooks = GLYNT_Actor_Hooks::Get();
    GLYNT_ActorHooks xHooks = m_xPreviousHooks;
    xHooks.pfnForgetActor = &GLYNT_Gamescene_SquadManager::ForgetActor;
    GLYNT_Actor_Hooks::SetHooks(xHooks);
    GLYNT_AI_SquadManagerLink::SetFinder(&GLYNT_Gamescene_SquadManager::FindSquadManagerLink);
    GLYNT_AI_SensesWorld_Game::InstallGameWorld();
    GLYNT_AI_StrategyWorld::SetWorld(&GLYNT_AI_StrategyWorld_Game::Instance());
    GLYNT_AI_Behaviour_Combat::InstallConstructors();
    GLYNT_AI_Behaviour_Movement::InstallConstructors();
    GLYNT_Gamescene_AStar::Reset();
}

void GamesceneTest_Scene::TearDown()
{
    // The actors go while the widgets, the forget hook and the behaviour constructors are still in
    // place, since their AI systems are bound to start points and squad managers by GUID.
    m_xNPCs.clear();
    // Links first, then the nodes and the squads they name.
    std::stable_partition(m_xWidgets.begin(), m_xWidgets.end(), [](const auto& rpxWidget) {
        // Links move to the front and both groups keep their order: node 10, link 20, node 11,
        // link 21 becomes 20, 21, 10, 11.
        return rpxWidget->GetClassification() == GLYNTEntityClass_GamesceneNodeLink;
    });
    // The registries are made with their first widget and go with their last.
    m_xWidgets.clear();
    // From here on the steps of SetUp are undone in reverse order, ending with the base fixture.
    GLYNT_Gamescene_AStar::Reset();
    GLYNT_AI_Behaviour_Movement::RemoveConstructors();
    GLYNT_AI_Behaviour_Combat::RemoveConstructors();
    GLYNT_AI_StrategyWorld::SetWorld(nullptr);
    GLYNT_AI_SensesWorld_Game::RemoveGameWorld();
    GLYNT_AI_SquadManagerLink::SetFinder(nullptr);
    GLYNT_Actor_Hooks::SetHooks(m_xPreviousHooks);
    FreeAIMovementTest::TearDown();
}

GLYNT_Gamescene_Node* GamesceneTest_Scene::AddNode(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition,
                                                   const std::vector<u32>& xLinks, const NodeOptions& xOptions)
{
    // The links a node lists may not exist yet: AddLink needs both its end widgets, so a node
    // names its outgoing links before they are made.
    return Make<GLYNT_Gamescene_Node>(&GLYNT_Gamescene_Node::CreateFromChunk, uGuid,
                                      Records::Write(MakeNodeRecord(xPosition, xLinks, xOptions)));
}

GLYNT_Gamescene_StartPoint* GamesceneTest_Scene::AddStartPoint(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition,
                                                               const std::vector<u32>& xLinks, u32 uPrivateLink)
{
    Records::StartPoint xRecord;
    xRecord.xNode = MakeNodeRecord(xPosition, xLinks, NodeOptions{});
    xRecord.uActorType = 2;
    xRecord.uPrivateLink = uPrivateLink;
    // The GUID is written in either case, but the flag is raised only for a real one. It is added
    // with an OR so that flags the record starts with are kept.
    if (uPrivateLink != Records::GUID_NONE)
        xRecord.uFlags |= GLYNT_Gamescene_StartPoint::FLAG_PRIVATE_LINK;
    return Make<GLYNT_Gamescene_StartPoint>(&GLYNT_Gamescene_StartPoint::CreateFromChunk, uGuid,
                                            Records::Write(xRecord, uGuid));
}

GLYNT_Gamescene_Node* GamesceneTest_Scene::AddAttractor(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition,
                                                        const std::vector<u32>& xLinks)
{
    Records::Attractor xRecord;
    xRecord.xNode = MakeNodeRecord(xPosition, xLinks, NodeOptions{});
    // Made by the attractor's maker but returned as a node, the type Make casts the new entity to.
    return Make<GLYNT_Gamescene_Node>(&GLYNT_Gamescene_Attractor::CreateFromChunk, uGuid, Records::Write(xRecord));
}

GLYNT_Gamescene_NodeLink* GamesceneTest_Scene::AddLink(Tevra_Guid uGuid, Tevra_Guid uSource, Tevra_Guid uTarget,
                                                       f32 fTotalTime, const LinkOptions& xOptions)
{
    // The ends are looked up because the track is computed from their positions. A widget that is
    // moved afterwards does not take the link's track with it.
    const GLYNT_Gamescene_Widget* pxSource = FindWidget(uSource);
    const GLYNT_Gamescene_Widget* pxTarget = FindWidget(uTarget);
    EXPECT_TRUE(pxSource && pxTarget) << "a link's ends are made before it";
    if (!pxSource || !pxTarget)
        return nullptr;
    const Tevra_Vector_3 xFrom = pxSource->GetPosition();
    const Tevra_Vector_3 xTo = pxTarget->GetPosition();
    const Tevra_Vector_3 xStep(xTo.x - xFrom.x, xTo.y - xFrom.y, xTo.z - xFrom.z);

    Records::NodeLink xRecord;
    xRecord.xWidget.xPosition = xFrom;
    xRecord.xNav.uFlags = xOptions.uNavFlags;
    xRecord.xNav.uWaitType = xOptions.uWaitType;
    xRecord.xNav.fWaitTime = xOptions.fWaitTime;
    xRecord.xNav.xLinks = xOptions.xBranches;
    xRecord.xNav.iAnimationTemplate = xOptions.iAnimationTemplate;
    xRecord.uFlags = xOptions.uLinkFlags;
    xRecord.uSource = uSource;
    xRecord.uTarget = uTarget;
    // Evenly spaced points on one line: the spline through them is the straight line at an even pace.
    const u32 uSegments = std::max(xOptions.uSegments, 1u);
    // The track runs one step past each end, so that every segment has a neighbouring point on
    // both sides. With 2 segments there are 5 points, at -0.5, 0, 0.5, 1 and 1.5 of the way, where
    // 0 is the source and 1 the target.
    for (u32 uPoint = 0; uPoint < uSegments + 3; ++uPoint)
    {
        const f32 fAlong = (static_cast<f32>(uPoint) - 1.0f) / static_cast<f32>(uSegments);
        xRecord.xTrackPoints.push_back(
            Tevra_Vector_3(xFrom.x + xStep.x * fAlong, xFrom.y + xStep.y * fAlong, xFrom.z + xStep.z * fAlong));
    }
    xRecord.xCumulativeDistances = Records::MeasureDistances(xRecord.xTrackPoints);
    const f32 fLength = std::sqrt(xStep.x * xStep.x + xStep.y * xStep.y + xStep.z * xStep.z);
    xRecord.uGrantedLink = xOptions.uGrantedLink;
    xRecord.uPauseType = xOptions.uPauseType;
    // Speed and time scale are reciprocals: 10 units in 4 seconds give a speed of 2.5 and a scale
    // of 0.4. A time of zero falls back to speed 1 and a length of zero to scale 1, which avoids
    // dividing by zero.
    xRecord.xSpeedGraph.xSamples = {fTotalTime > 0.0f ? fLength / fTotalTime : 1.0f};
    xRecord.fTimeScale = fLength > 0.0f ? fTotalTime / fLength : 1.0f;
    // The first value of each pair runs from 0 to 1 along the link and the second is the time
    // reached there, so two pairs are enough for an even pace.
    xRecord.xDistanceTime = {{0.0f, 0.0f}, {1.0f, fTotalTime}};
    return Make<GLYNT_Gamescene_NodeLink>(&GLYNT_Gamescene_NodeLink::CreateFromChunk, uGuid, Records::Write(xRecord));
}

GLYNT_Gamescene_SquadManager* GamesceneTest_Scene::AddSquadManager(Tevra_Guid uGuid,
                                                                   const std::vector<u32>& xMembers)
{
    Records::SquadManager xRecord;
    xRecord.xMembers = xMembers;
    return Make<GLYNT_Gamescene_SquadManager>(&GLYNT_Gamescene_SquadManager::CreateFromChunk, uGuid,
                                              Records::Write(xRecord));
}

FreeAITestSupport::TestNPC& GamesceneTest_Scene::AddSoldier(Tevra_Guid uStartPoint, Tevra_Guid uSquadManager)
{
    const GLYNT_Gamescene_Widget* pxStart = FindWidget(uStartPoint);
    EXPECT_NE(pxStart, nullptr);
    // With no such start point the expectation fails but the test goes on, with the soldier at the
    // origin.
    const Tevra_Vector_3 xPosition = pxStart ? pxStart->GetPosition() : Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    // Start point 100 gives NPC 101, so a scene must keep that next GUID free. The actor is
    // allocated on its own, so the returned reference survives later soldiers being added and ends
    // with TearDown.
    m_xNPCs.push_back(std::make_unique<FreeAITestSupport::TestNPC>(uStartPoint + 1, FreeAITestSupport::SKIN_MILITIA,
                                                                   xPosition));
    FreeAITestSupport::TestNPC& rxNPC = *m_xNPCs.back();
    rxNPC.SetAIInventory(new RifleInventory());
    rxNPC.SetAI(new GLYNT_AI_System(rxNPC.GetGuid(), uSquadManager, uStartPoint));
    return rxNPC;
}

// Needs an actor that already has an AI system, as those from AddSoldier do.
GLYNT_AI_System& GamesceneTest_Scene::AI(GLYNT_ServerEntity_Actor& rxActor)
{
    GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(rxActor);
    EXPECT_NE(pxAI, nullptr);
    return *pxAI;
}

GLYNT_AI_Behaviour_Movement_Gamescene* GamesceneTest_Scene::Behaviour(GLYNT_ServerEntity_Actor& rxActor)
{
    const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(rxActor);
    const GLYNT_AI_Strategy* pxStrategy = pxAI ? pxAI->GetStrategy() : nullptr;
    // The ID check is what makes the static cast below valid. An actor without an AI, without a
    // strategy or with another movement behaviour gives null.
    if (!pxStrategy ||
        pxStrategy->GetBehaviourID(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT) != GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE)
        return nullptr;
    return static_cast<GLYNT_AI_Behaviour_Movement_Gamescene*>(
        pxStrategy->GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT));
}

Tevra_Vector_3 GamesceneTest_Scene::LinkPoint(const GLYNT_Gamescene_NodeLink& rxLink, f32 fTime)
{
    Tevra_Vector_3 xPosition;
    rxLink.GetPositionAtTime(fTime, xPosition, nullptr);
    return xPosition;
}

GLYNT_Gamescene_Widget* GamesceneTest_Scene::FindWidget(Tevra_Guid uGuid) const
{
    return GLYNT_Gamescene_Widget::FindEntity(uGuid);
}

void GamesceneTest_Scene::DestroyWidget(Tevra_Guid uGuid)
{
    // Erasing the owner destroys the widget at once, so pointers to it from the Add methods must
    // not be used afterwards. A GUID that is not in the list changes nothing.
    std::erase_if(m_xWidgets, [uGuid](const auto& rpxWidget) { return rpxWidget->GetGuid() == uGuid; });
}
