#pragma once
// Shared by the scripted-scene tests: a small scene on the real dynamics world and entity system. Widgets are made
// from level records (the content writer's) through their makers, as a level loads them; soldiers are NPCs placed
// at their start points (GUID start point + 1) with an AI system bound to the start point and the squad manager, so
// the AI's gamescene strategy drives them through the real movement behaviour.
//
// Links made by AddLink are straight: source node to target node at an even pace over the given time. Y points
// down, as everywhere in the world: the floor lies under y = 0 and heights above it are negative.

#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement_Gamescene.h"
#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "tools/ContentWriter/GLYNT_GamesceneRecords.h"

#include <memory>
#include <vector>

namespace GamesceneTest
{
// What AddLink writes beyond its ends and time.
struct LinkOptions
{
    u32 uLinkFlags = 0;          // node-link flags (takedown, civilian, vehicle, gives private, private, convoy)
    u32 uNavFlags = 0;           // navigation-widget flags (ground following, cover, release to free AI)
    u32 uGrantedLink = 999;      // with link flag bit 4
    u32 uPauseType = 0;
    u32 uWaitType = 0;
    f32 fWaitTime = 0.0f;
    std::vector<u32> xBranches;  // the links an actor may branch into from this one
    u32 uSegments = 1;           // the straight track's spline segments (track points: segments + 3)
    s32 iAnimationTemplate = -1; // played while on the link
};
// What AddNode writes beyond its position and links.
struct NodeOptions
{
    u32 uNodeFlags = 0; // stop here (bit 0), keep alignment (2), released (5), cover positions (6-10)
    u32 uNavFlags = 0;
    u32 uWaitType = 0;
    f32 fWaitTime = 0.0f;
    f32 fYaw = 0.0f;
    f32 fArcPositive = GLYNT_GamesceneRecords::DEFAULT_ARC; // where a target calls the actor out of cover
    f32 fArcNegative = GLYNT_GamesceneRecords::DEFAULT_ARC;
    s32 iAnimationTemplate = -1;
    u32 uSpecialAction = 0; // 1 a flashbang at the target widget, 2 bazooka shots
    u32 uSpecialActionTarget = GLYNT_GamesceneRecords::GUID_NONE;
};
} // namespace GamesceneTest

class GamesceneTest_Scene : public FreeAIMovementTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // ---- The scene ----
    GLYNT_Gamescene_Node* AddNode(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition, const std::vector<u32>& xLinks,
                                  const GamesceneTest::NodeOptions& xOptions = {});
    // uPrivateLink: with a GUID other than 999 the start point grants that private link (flag bit 3).
    GLYNT_Gamescene_StartPoint* AddStartPoint(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition,
                                              const std::vector<u32>& xLinks, u32 uPrivateLink = 999);
    GLYNT_Gamescene_Node* AddAttractor(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition,
                                       const std::vector<u32>& xLinks);
    // A straight link from the source widget's position to the target's, covered in fTotalTime seconds.
    GLYNT_Gamescene_NodeLink* AddLink(Tevra_Guid uGuid, Tevra_Guid uSource, Tevra_Guid uTarget, f32 fTotalTime,
                                      const GamesceneTest::LinkOptions& xOptions = {});
    GLYNT_Gamescene_SquadManager* AddSquadManager(Tevra_Guid uGuid, const std::vector<u32>& xMembers);
    // Makes a widget from a record through the maker; the test owns it.
    template <class T> T* Make(Tevra_Entity_Server* (*pfnMaker)(Tevra_Guid, Tevra_Chunk_Stream&), Tevra_Guid uGuid,
                               const GLYNT_GamesceneRecords::Record& xRecord);

    // ---- Soldiers ----
    // An armed NPC (GUID start point + 1) at its start point, its AI bound to the start point and squad manager.
    FreeAITestSupport::TestNPC& AddSoldier(Tevra_Guid uStartPoint, Tevra_Guid uSquadManager = 999);
    static GLYNT_AI_System& AI(GLYNT_ServerEntity_Actor& rxActor);
    // The soldier's movement behaviour (none before its AI's first frame, or in free AI).
    static GLYNT_AI_Behaviour_Movement_Gamescene* Behaviour(GLYNT_ServerEntity_Actor& rxActor);
    // The position on the link after a time on it.
    static Tevra_Vector_3 LinkPoint(const GLYNT_Gamescene_NodeLink& rxLink, f32 fTime);

    GLYNT_Gamescene_Widget* FindWidget(Tevra_Guid uGuid) const;
    void DestroyWidget(Tevra_Guid uGuid);

    // The makers build widgets with the engine's allocator: they go back to it.
    struct WidgetDeleter
    {
        void operator()(Tevra_Entity_Server* pxWidget) const { TEVRA_DELETE(pxWidget); }
    };
    std::vector<std::unique_ptr<Tevra_Entity_Server, WidgetDeleter>> m_xWidgets;
    GLYNT_ActorHooks m_xPreviousHooks;
};

template <class T>
T* GamesceneTest_Scene::Make(Tevra_Entity_Server* (*pfnMaker)(Tevra_Guid, Tevra_Chunk_Stream&), Tevra_Guid uGuid,
                             const GLYNT_GamesceneRecords::Record& xRecord)
{
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xRecord.size()), static_cast<const void*>(xRecord.data()));
    Tevra_Entity_Server* pxEntity = pfnMaker(uGuid, xStream);
    EXPECT_NE(pxEntity, nullptr) << "widget " << uGuid << " refused";
    if (!pxEntity)
        return nullptr;
    m_xWidgets.emplace_back(pxEntity);
    return dynamic_cast<T*>(pxEntity);
}
