// The scripted-scene widgets' records: every version of each part read with the defaults of the fields it lacks,
// the saved record in the newest versions read back through the same makers, the records that are refused (with
// their report, never an assertion), and the registries that find the widgets.

#include "GamesceneWidgetTestSupport.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Group.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_ShotTarget.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Startup/GLYNT_GameLinks.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <cmath>
#include <functional>
#include <string>

using namespace GamesceneWidgetTestSupport;
namespace Records = GLYNT_GamesceneRecords;

namespace GamesceneWidgetRecordTest
{
constexpr Tevra_Guid RECORD_TEST_TARGET = 100040;

GLYNT_Gamescene_Node* MakeNode(Tevra_Guid uGuid, const Records::Node& rxRecord)
{
    return Make<GLYNT_Gamescene_Node>(GLYNT_Gamescene_Node::CreateFromChunk, uGuid, Records::Write(rxRecord));
}
GLYNT_Gamescene_StartPoint* MakeStartPoint(Tevra_Guid uGuid, const Records::StartPoint& rxRecord)
{
    return Make<GLYNT_Gamescene_StartPoint>(GLYNT_Gamescene_StartPoint::CreateFromChunk, uGuid,
                                            Records::Write(rxRecord, uGuid));
}

// A node whose every field differs from its default.
Records::Node BusyNode()
{
    Records::Node xNode;
    xNode.xWidget.xPosition = Tevra_Vector_3(1.5f, -2.0f, 30.25f);
    xNode.xNav.uFlags = 0x1F;
    xNode.xNav.uWaitType = 5;
    xNode.xNav.xLinks = {100101, 100102, 100103};
    xNode.xNav.fWaitTime = 2.5f;
    xNode.xNav.iAnimationTemplate = 17;
    xNode.xNav.uSpecialAction = 2;
    xNode.xNav.uSpecialActionTarget = RECORD_TEST_TARGET;
    xNode.uFlags = 0x7E7;
    xNode.uArriveBlock = 3;
    xNode.uLeaveBlock = 9;
    xNode.fPitch = 0.1f;
    xNode.fYaw = 1.25f;
    xNode.fRoll = -0.2f;
    xNode.uCurrentActor = 100500;
    xNode.uLookMode = 2;
    xNode.fLookPitch = 0.3f;
    xNode.fLookYaw = -0.7f;
    xNode.fArcPositive = 0.5f;
    xNode.fArcNegative = 0.25f;
    return xNode;
}

void ExpectSameNode(const GLYNT_Gamescene_Node& rxA, const GLYNT_Gamescene_Node& rxB)
{
    EXPECT_EQ(rxA.GetPosition(), rxB.GetPosition());
    EXPECT_EQ(rxA.GetNavWidgetFlags(), rxB.GetNavWidgetFlags());
    EXPECT_EQ(rxA.GetWaitType(), rxB.GetWaitType());
    ASSERT_EQ(rxA.GetNumberLinks(), rxB.GetNumberLinks());
    for (u32 u = 0; u < rxA.GetNumberLinks(); ++u)
        EXPECT_EQ(rxA.GetLink(u), rxB.GetLink(u));
    EXPECT_EQ(rxA.GetWaitTime(), rxB.GetWaitTime());
    EXPECT_EQ(rxA.GetAnimationTemplateId(), rxB.GetAnimationTemplateId());
    EXPECT_EQ(rxA.GetSpecialAction(), rxB.GetSpecialAction());
    EXPECT_EQ(rxA.GetSpecialActionTarget(), rxB.GetSpecialActionTarget());
    EXPECT_EQ(rxA.GetNodeFlags(), rxB.GetNodeFlags());
    EXPECT_EQ(rxA.GetArriveMessageBlock(), rxB.GetArriveMessageBlock());
    EXPECT_EQ(rxA.GetLeaveMessageBlock(), rxB.GetLeaveMessageBlock());
    EXPECT_EQ(rxA.GetOrientation().x, rxB.GetOrientation().x);
    EXPECT_EQ(rxA.GetOrientation().y, rxB.GetOrientation().y);
    EXPECT_EQ(rxA.GetOrientation().z, rxB.GetOrientation().z);
    EXPECT_EQ(rxA.GetCurrentActor(), rxB.GetCurrentActor());
    EXPECT_EQ(rxA.GetLookMode(), rxB.GetLookMode());
    EXPECT_EQ(rxA.GetLookPitch(), rxB.GetLookPitch());
    EXPECT_EQ(rxA.GetLookYaw(), rxB.GetLookYaw());
    EXPECT_EQ(rxA.GetArcPositive(), rxB.GetArcPositive());
    EXPECT_EQ(rxA.GetArcNegative(), rxB.GetArcNegative());
}

// A group of the level's widgets, as the squad manager is one.
class TestGroup : public GLYNT_Gamescene_Group
{
public:
    explicit TestGroup(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, 0x8030), GLYNT_Gamescene_Group(uGuid) {}
    bool Read(Tevra_Chunk_Stream& rxRecord) { return ReadWidgetPart(rxRecord) && ReadGroupPart(rxRecord); }
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    {
        if (!CheckGuidFree(uGuid, rxRecord))
            return nullptr;
        TestGroup* pxGroup = TEVRA_NEW TestGroup(uGuid);
        pxGroup->Read(rxRecord);
        return FinishMaking(pxGroup, rxRecord);
    }
};

// A widget that counts its after-load steps.
class CountingWidget : public GLYNT_Gamescene_Widget
{
public:
    explicit CountingWidget(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, 0x8031), GLYNT_Gamescene_Widget(uGuid) {}
    void PostLoadInitialise() override { ++m_uSteps; }
    u32 m_uSteps = 0;
};
} // namespace GamesceneWidgetRecordTest

using namespace GamesceneWidgetRecordTest;

class GamesceneRecordTest : public GamesceneWidgetTest
{
protected:
    static constexpr Tevra_Guid NODE = 100010;
    static constexpr Tevra_Guid START_POINT = 100020; // its actor: 100021
    static constexpr Tevra_Guid ATTRACTOR = 100030;
    static constexpr Tevra_Guid TARGET = RECORD_TEST_TARGET;
    static constexpr Tevra_Guid SQUAD = 100050;
};

// The navigation part's versions: fields a version lacks take their defaults; the first version's files offered
// standing cover and no crouching cover.
TEST_F(GamesceneRecordTest, NavigationPartVersionsReadWithTheDefaultsOfWhatTheyLack)
{
    struct Case
    {
        s32 iVersion;
        u32 uFlagsWritten, uFlagsRead;
        f32 fWaitTime;
        s32 iTemplate;
        s32 iAction;
        Tevra_Guid uTarget;
    };
    const Case axCases[] = {
        {0, 0x04, 0x02, 0.0f, -1, 0, 999},   {0, 0x19, 0x1B, 0.0f, -1, 0, 999}, {1, 0x04, 0x04, 0.0f, -1, 0, 999},
        {2, 0x04, 0x04, 2.5f, -1, 0, 999},   {3, 0x04, 0x04, 2.5f, 17, 0, 999}, {4, 0x04, 0x04, 2.5f, 17, 2, TARGET},
    };
    Tevra_Guid uGuid = NODE;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE("version " + std::to_string(rxCase.iVersion));
        Records::Node xRecord = BusyNode();
        xRecord.xNav.iVersion = rxCase.iVersion;
        xRecord.xNav.uFlags = rxCase.uFlagsWritten;
        GLYNT_Gamescene_Node* pxNode = MakeNode(uGuid++, xRecord);
        ASSERT_NE(pxNode, nullptr);
        EXPECT_EQ(pxNode->GetNavWidgetFlags(), rxCase.uFlagsRead);
        EXPECT_EQ(pxNode->GetWaitType(), 5);
        ASSERT_EQ(pxNode->GetNumberLinks(), 3u);
        EXPECT_EQ(pxNode->GetLink(2), 100103u);
        EXPECT_EQ(pxNode->GetWaitTime(), rxCase.fWaitTime);
        EXPECT_EQ(pxNode->GetAnimationTemplateId(), rxCase.iTemplate);
        EXPECT_EQ(pxNode->GetSpecialAction(), rxCase.iAction);
        EXPECT_EQ(pxNode->GetSpecialActionTarget(), rxCase.uTarget);
    }
}

// The node part's versions: the yaw alone before version 4, the wait time in the node part before version 2, no
// look before version 1, default arcs before version 5; flag bit 1 cleared before 3 and bit 2 before 6.
TEST_F(GamesceneRecordTest, NodePartVersionsReadWithTheDefaultsOfWhatTheyLack)
{
    struct Case
    {
        s32 iVersion;
        u32 uFlags;
        f32 fWaitTime, fPitch, fRoll;
        s32 iLookMode;
        f32 fArc;
    };
    const f32 ARC = GLYNT_Gamescene_Node::DEFAULT_ARC;
    const Case axCases[] = {
        {0, 0x7E1, 4.0f, 0.0f, 0.0f, 0, ARC}, {1, 0x7E1, 4.0f, 0.0f, 0.0f, 2, ARC},  {2, 0x7E1, 2.5f, 0.0f, 0.0f, 2, ARC},
        {3, 0x7E3, 2.5f, 0.0f, 0.0f, 2, ARC}, {4, 0x7E3, 2.5f, 0.1f, -0.2f, 2, ARC}, {5, 0x7E3, 2.5f, 0.1f, -0.2f, 2, 0.5f},
        {6, 0x7E7, 2.5f, 0.1f, -0.2f, 2, 0.5f},
    };
    Tevra_Guid uGuid = NODE;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE("version " + std::to_string(rxCase.iVersion));
        Records::Node xRecord = BusyNode();
        xRecord.iVersion = rxCase.iVersion;
        xRecord.fOldWaitTime = 4.0f;
        GLYNT_Gamescene_Node* pxNode = MakeNode(uGuid++, xRecord);
        ASSERT_NE(pxNode, nullptr);
        EXPECT_EQ(pxNode->GetClassification(), GLYNTEntityClass_GamesceneNode);
        EXPECT_EQ(pxNode->GetNodeFlags(), rxCase.uFlags);
        EXPECT_EQ(pxNode->GetArriveMessageBlock(), 3);
        EXPECT_EQ(pxNode->GetLeaveMessageBlock(), 9);
        EXPECT_EQ(pxNode->GetWaitTime(), rxCase.fWaitTime);
        EXPECT_EQ(pxNode->GetOrientation().x, rxCase.fPitch);
        EXPECT_EQ(pxNode->GetOrientation().y, 1.25f);
        EXPECT_EQ(pxNode->GetOrientation().z, rxCase.fRoll);
        EXPECT_EQ(pxNode->GetCurrentActor(), 100500u);
        EXPECT_EQ(pxNode->GetLookMode(), rxCase.iLookMode);
        EXPECT_EQ(pxNode->GetArcPositive(), rxCase.fArc);
    }
}

TEST_F(GamesceneRecordTest, StartPointOfTheFirstVersionHasTheDefaults)
{
    Records::StartPoint xRecord;
    xRecord.iVersion = 0;
    xRecord.uSkinOrVehicleType = 7;
    xRecord.uFlags = 0x40;
    GLYNT_Gamescene_StartPoint* pxStartPoint = MakeStartPoint(START_POINT, xRecord);
    ASSERT_NE(pxStartPoint, nullptr);
    EXPECT_EQ(pxStartPoint->GetClassification(), GLYNTEntityClass_GamesceneStartPoint);
    EXPECT_EQ(pxStartPoint->GetActorType(), GLYNT_Gamescene_StartPoint::ACTOR_NPC);
    EXPECT_EQ(pxStartPoint->GetSkinOrVehicleType(), 7u);
    EXPECT_EQ(pxStartPoint->GetStartPointFlags(), 0x40u);
    EXPECT_EQ(pxStartPoint->GetKilledMessageBlock(), 0xFFFF);
    EXPECT_EQ(pxStartPoint->GetWeaponType(), 1);
    EXPECT_EQ(pxStartPoint->GetSpawnParameterA(), 0);
    EXPECT_EQ(pxStartPoint->GetSpawnParameterB(), 0);
    const u8* pucLimits = pxStartPoint->GetTurretLimits();
    EXPECT_EQ(pucLimits[0], 180);
    EXPECT_EQ(pucLimits[1], 180);
    EXPECT_EQ(pucLimits[2], 45);
    EXPECT_EQ(pucLimits[3], 45);
    EXPECT_EQ(pxStartPoint->GetPrivateLinkGuid(), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(pxStartPoint->GetNumberBazookaOrSniperSpecifiedShots(), 0u);
    EXPECT_EQ(pxStartPoint->GetDeathPickupValue(), 0);
}

// Whatever spawned GUID the file holds, the actor takes the start point's own GUID plus 1.
TEST_F(GamesceneRecordTest, StartPointSpawnsUnderItsOwnGuidPlusOne)
{
    Records::StartPoint xRecord;
    xRecord.uSpawnedGuid = 123456;
    GLYNT_Gamescene_StartPoint* pxStartPoint = MakeStartPoint(START_POINT, xRecord);
    ASSERT_NE(pxStartPoint, nullptr);
    EXPECT_EQ(pxStartPoint->GetSpawnedActorGuid(), START_POINT + 1);
}

// Versions 2 to 6 number the weapons the old way; 7 and later as today.
TEST_F(GamesceneRecordTest, OldWeaponNumbersAreTranslated)
{
    struct Case
    {
        s32 iVersion;
        u32 uWritten;
        s32 iRead;
    };
    const Case axCases[] = {{5, 8, 30}, {2, 0, 0},   {3, 1, 1},   {4, 4, 28}, {5, 9, 31},
                            {6, 12, 20}, {6, 13, 21}, {6, 14, 7}, {6, 15, 13}, {7, 8, 8}, {9, 14, 14}};
    Tevra_Guid uGuid = START_POINT;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE("version " + std::to_string(rxCase.iVersion) + ", weapon " + std::to_string(rxCase.uWritten));
        Records::StartPoint xRecord;
        xRecord.iVersion = rxCase.iVersion;
        xRecord.uWeapon = rxCase.uWritten;
        GLYNT_Gamescene_StartPoint* pxStartPoint = MakeStartPoint(uGuid, xRecord);
        uGuid += 2;
        ASSERT_NE(pxStartPoint, nullptr);
        EXPECT_EQ(pxStartPoint->GetWeaponType(), rxCase.iRead);
    }
}

// A save holds every part in its newest version with the current values; the makers read it back whole.
TEST_F(GamesceneRecordTest, SavedRecordsReadBackEqual)
{
    GLYNT_Gamescene_Node* pxNode = MakeNode(NODE, BusyNode());
    ASSERT_NE(pxNode, nullptr);
    pxNode->SetNodeFlags(pxNode->GetNodeFlags() | GLYNT_Gamescene_Node::FLAG_RESERVED);
    const Records::Record xNodeSave = Save(*pxNode);
    GLYNT_Gamescene_Node* pxNodeAgain = Make<GLYNT_Gamescene_Node>(GLYNT_Gamescene_Node::CreateFromChunk, NODE + 1,
                                                                   xNodeSave);
    ASSERT_NE(pxNodeAgain, nullptr);
    ExpectSameNode(*pxNode, *pxNodeAgain);
    EXPECT_TRUE(pxNodeAgain->IsReserved());

    Records::StartPoint xStart;
    xStart.xNode = BusyNode();
    xStart.uActorType = 1;
    xStart.uSkinOrVehicleType = 12;
    xStart.uFlags = 0x1E5C;
    xStart.uKilledBlock = 4;
    xStart.uSpecifiedShots = 0x0053; // 3 shots, the first hits
    xStart.uWeapon = 30;
    xStart.iSpawnParameterA = 2;
    xStart.aucTurretLimits = {10, 20, 30, 40};
    xStart.uPrivateLink = 100101;
    xStart.iSpawnParameterB = 3;
    xStart.uDeathPickupValue = 0xBEEF;
    GLYNT_Gamescene_StartPoint* pxStart = MakeStartPoint(START_POINT, xStart);
    ASSERT_NE(pxStart, nullptr);
    const Records::Record xStartSave = Save(*pxStart);
    EXPECT_EQ(WordAt(xStartSave, xStartSave.size() - 4), 0xBEEFu) << "the last word's high half is 0";
    GLYNT_Gamescene_StartPoint* pxStartAgain =
        Make<GLYNT_Gamescene_StartPoint>(GLYNT_Gamescene_StartPoint::CreateFromChunk, START_POINT + 2, xStartSave);
    ASSERT_NE(pxStartAgain, nullptr);
    ExpectSameNode(*pxStart, *pxStartAgain);
    EXPECT_EQ(pxStartAgain->GetActorType(), 1);
    EXPECT_EQ(pxStartAgain->GetSkinOrVehicleType(), 12u);
    EXPECT_EQ(pxStartAgain->GetStartPointFlags(), 0x1E5Cu);
    EXPECT_EQ(pxStartAgain->GetKilledMessageBlock(), 4);
    EXPECT_EQ(pxStartAgain->GetSpecifiedShots(), 0x0053);
    EXPECT_EQ(pxStartAgain->GetWeaponType(), 30);
    EXPECT_EQ(pxStartAgain->GetSpawnParameterA(), 2);
    EXPECT_EQ(pxStartAgain->GetTurretLimits()[3], 40);
    EXPECT_EQ(pxStartAgain->GetPrivateLinkGuid(), 100101u);
    EXPECT_EQ(pxStartAgain->GetPrivateLink(), 100101u);
    EXPECT_EQ(pxStartAgain->GetSpawnParameterB(), 3);
    EXPECT_EQ(pxStartAgain->GetDeathPickupValue(), 0xBEEF);
    EXPECT_EQ(pxStartAgain->GetSpawnedActorGuid(), START_POINT + 3);

    Records::Attractor xAttract;
    xAttract.xNode = BusyNode();
    xAttract.uFlags = 0x6;
    xAttract.uTargetType = 2;
    xAttract.uTargetGuid = 5;
    xAttract.uRangeMode = 1;
    xAttract.fRange = 12.5f;
    GLYNT_Gamescene_Attractor* pxAttractor = Make<GLYNT_Gamescene_Attractor>(
        GLYNT_Gamescene_Attractor::CreateFromChunk, ATTRACTOR, Records::Write(xAttract));
    ASSERT_NE(pxAttractor, nullptr);
    EXPECT_EQ(pxAttractor->GetPulseTimer(), 0.0f);
    EXPECT_EQ(pxAttractor->GetAttractedNpc(), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(pxAttractor->GetWaypointGroup(), -1);
    // An attractor that holds an NPC is saved active.
    pxAttractor->SetAttractedNpc(100300);
    GLYNT_Gamescene_Attractor* pxAttractorAgain = Make<GLYNT_Gamescene_Attractor>(
        GLYNT_Gamescene_Attractor::CreateFromChunk, ATTRACTOR + 1, Save(*pxAttractor));
    ASSERT_NE(pxAttractorAgain, nullptr);
    ExpectSameNode(*pxAttractor, *pxAttractorAgain);
    EXPECT_EQ(pxAttractorAgain->GetAttractorFlags(), 0x7u);
    EXPECT_EQ(pxAttractorAgain->GetTargetType(), 2);
    EXPECT_EQ(pxAttractorAgain->GetTargetGuid(), 5u);
    EXPECT_EQ(pxAttractorAgain->GetRangeMode(), 1);
    EXPECT_EQ(pxAttractorAgain->GetRange(), 12.5f);

    Records::ShotTarget xTarget;
    xTarget.xWidget.xPosition = Tevra_Vector_3(4.0f, 5.0f, 6.0f);
    GLYNT_Gamescene_ShotTarget* pxTarget =
        Make<GLYNT_Gamescene_ShotTarget>(GLYNT_Gamescene_ShotTarget::CreateFromChunk, TARGET, Records::Write(xTarget));
    ASSERT_NE(pxTarget, nullptr);
    EXPECT_EQ(pxTarget->GetClassification(), GLYNTEntityClass_GamesceneWidget2);
    const Records::Record xTargetSave = Save(*pxTarget);
    EXPECT_EQ(xTargetSave, Records::Write(xTarget));
}

// An old record is saved in the newest versions, with the defaults of what it lacked.
TEST_F(GamesceneRecordTest, OldRecordIsSavedInTheNewestVersions)
{
    Records::Node xRecord = BusyNode();
    xRecord.xNav.iVersion = 0;
    xRecord.iVersion = 3;
    GLYNT_Gamescene_Node* pxNode = MakeNode(NODE, xRecord);
    ASSERT_NE(pxNode, nullptr);
    const Records::Record xSave = Save(*pxNode);
    EXPECT_EQ(WordAt(xSave, GLYNT_Gamescene_Widget::PART_BYTES), 4u) << "navigation part version";
    const u32 uNodePart = GLYNT_Gamescene_Widget::PART_BYTES + GLYNT_Gamescene_NavWidget::NAV_WIDGET_PART_BYTES + 4 * 3;
    EXPECT_EQ(WordAt(xSave, uNodePart), 6u) << "node part version";
    GLYNT_Gamescene_Node* pxAgain = Make<GLYNT_Gamescene_Node>(GLYNT_Gamescene_Node::CreateFromChunk, NODE + 1, xSave);
    ASSERT_NE(pxAgain, nullptr);
    ExpectSameNode(*pxNode, *pxAgain);
    EXPECT_EQ(pxAgain->GetAnimationTemplateId(), -1);
    EXPECT_EQ(pxAgain->GetSpecialActionTarget(), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(pxAgain->GetArcNegative(), GLYNT_Gamescene_Node::DEFAULT_ARC);
}

// Records a reader cannot take are refused with a report, never an assertion, and the next record loads.
TEST_F(GamesceneRecordTest, BadRecordsAreRefusedWithAReport)
{
    struct Case
    {
        const char* pcName;
        std::function<Tevra_Entity_Server*()> xMake;
        const char* pcReport;
    };
    const auto StartPointWith = [](std::function<void(Records::StartPoint&)> xChange)
    {
        return [xChange]()
        {
            Records::StartPoint xRecord;
            xChange(xRecord);
            return static_cast<Tevra_Entity_Server*>(MakeStartPoint(START_POINT, xRecord));
        };
    };
    const auto NodeBytes = [](std::function<void(Records::Record&)> xChange)
    {
        return [xChange]()
        {
            Records::Record xRecord = Records::Write(BusyNode());
            xChange(xRecord);
            return static_cast<Tevra_Entity_Server*>(
                Make<GLYNT_Gamescene_Node>(GLYNT_Gamescene_Node::CreateFromChunk, NODE, xRecord));
        };
    };
    const Case axCases[] = {
        {"newer widget part", NodeBytes([](Records::Record& rx) { SetWordAt(rx, 0, 1); }), "widget part version 1"},
        {"newer navigation part", NodeBytes([](Records::Record& rx) { SetWordAt(rx, 16, 5); }),
         "navigation part version 5"},
        {"link count beyond the record", NodeBytes([](Records::Record& rx) { SetWordAt(rx, 28, 1000); }),
         "link count 1000 does not fit"},
        {"link count of 2^30 words", NodeBytes([](Records::Record& rx) { SetWordAt(rx, 28, 0x40000000u); }),
         "does not fit"},
        {"record cut short", NodeBytes([](Records::Record& rx) { rx.resize(rx.size() - 4); }), "Bad record"},
        {"more links than the movement can keep",
         []()
         {
             Records::Node xRecord = BusyNode();
             xRecord.xNav.xLinks.assign(GLYNT_Gamescene_NavWidget::MAX_LINKS + 1, 100101);
             return static_cast<Tevra_Entity_Server*>(MakeNode(NODE, xRecord));
         },
         "has 32 links; at most 31"},
        {"newer node part", StartPointWith([](Records::StartPoint& rx) { rx.xNode.iVersion = 7; }),
         "node part version 7"},
        {"newer start-point part", StartPointWith([](Records::StartPoint& rx) { rx.iVersion = 10; }),
         "start-point part version 10"},
        {"old weapon without a translation", StartPointWith([](Records::StartPoint& rx)
                                                            {
                                                                rx.iVersion = 5;
                                                                rx.uWeapon = 2;
                                                            }),
         "can't translate"},
        {"weapon beyond the table", StartPointWith([](Records::StartPoint& rx) { rx.uWeapon = 49; }),
         "is not a weapon"},
        {"spawned guid below the range", StartPointWith([](Records::StartPoint& rx) { rx.uSpawnedGuid = 99999; }),
         "invalid spawned actor guid"},
        {"spawned guid above the range", StartPointWith([](Records::StartPoint& rx) { rx.uSpawnedGuid = 199999; }),
         "invalid spawned actor guid"},
        {"newer attractor part",
         []()
         {
             Records::Attractor xRecord;
             xRecord.iVersion = 1;
             return static_cast<Tevra_Entity_Server*>(Make<GLYNT_Gamescene_Attractor>(
                 GLYNT_Gamescene_Attractor::CreateFromChunk, ATTRACTOR, Records::Write(xRecord)));
         },
         "attractor part version 1"},
        {"member count beyond the record",
         []()
         {
             Records::SquadManager xRecord;
             xRecord.xMembers = {START_POINT};
             Records::Record xBytes = Records::Write(xRecord);
             SetWordAt(xBytes, 20, 5000);
             return static_cast<Tevra_Entity_Server*>(
                 Make<TestGroup>(TestGroup::CreateFromChunk, SQUAD, xBytes));
         },
         "member count 5000 does not fit"},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        InputRefusalCapture xRefusals;
        EXPECT_EQ(rxCase.xMake(), nullptr);
        EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcReport)) << xRefusals.Last();
        EXPECT_TRUE(xRefusals.HasMessage("refused")) << "the record itself is reported";
        // The refused widget is out of every lookup at once: the next record of the level takes its place.
        EXPECT_EQ(GLYNT_Gamescene_Widget::FindEntity(NODE), nullptr);
        EXPECT_EQ(GLYNT_Gamescene_Widget::FindEntity(START_POINT), nullptr);
        Tevra_Entity_System::Update();
    }
    Records::Node xMostLinks = BusyNode();
    xMostLinks.xNav.xLinks.assign(GLYNT_Gamescene_NavWidget::MAX_LINKS, 100101);
    GLYNT_Gamescene_Node* pxNode = MakeNode(NODE, xMostLinks);
    ASSERT_NE(pxNode, nullptr);
    EXPECT_EQ(pxNode->GetNumberLinks(), GLYNT_Gamescene_NavWidget::MAX_LINKS);
}

// A start point whose actor's GUID is taken would make a second entity under it: refused. A restored start point
// whose actor was made already keeps it.
TEST_F(GamesceneRecordTest, StartPointWhoseSpawnGuidIsTakenIsRefused)
{
    ASSERT_NE(MakeNode(START_POINT + 1, BusyNode()), nullptr);
    {
        InputRefusalCapture xRefusals;
        EXPECT_EQ(MakeStartPoint(START_POINT, Records::StartPoint()), nullptr);
        EXPECT_TRUE(xRefusals.HasMessage("spawn guid 100021 already used")) << xRefusals.Last();
    }
    Tevra_Entity_System::Update();
    Records::StartPoint xActivated;
    xActivated.uFlags = GLYNT_Gamescene_StartPoint::FLAG_ACTIVATED;
    EXPECT_NE(MakeStartPoint(START_POINT, xActivated), nullptr);
}

// One widget to a GUID: a level file that names a GUID twice has the second record refused.
TEST_F(GamesceneRecordTest, SecondWidgetOfAGuidIsRefused)
{
    GLYNT_Gamescene_Node* pxFirst = MakeNode(NODE, BusyNode());
    ASSERT_NE(pxFirst, nullptr);
    InputRefusalCapture xRefusals;
    Records::ShotTarget xTarget;
    EXPECT_EQ(Make<GLYNT_Gamescene_ShotTarget>(GLYNT_Gamescene_ShotTarget::CreateFromChunk, NODE,
                                                Records::Write(xTarget)),
              nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("already in use"));
    EXPECT_EQ(GLYNT_Gamescene_Widget::FindEntity(NODE), pxFirst);
    EXPECT_EQ(GLYNT_Gamescene_ShotTarget::FindEntity(NODE), nullptr);
}

// Each widget is in the registry of every base of its kind; 999 and widgets pending destruction are not found.
TEST_F(GamesceneRecordTest, RegistriesFindLiveWidgetsOfTheirKinds)
{
    GLYNT_Gamescene_StartPoint* pxStart = MakeStartPoint(START_POINT, Records::StartPoint());
    GLYNT_Gamescene_Attractor* pxAttractor = Make<GLYNT_Gamescene_Attractor>(
        GLYNT_Gamescene_Attractor::CreateFromChunk, ATTRACTOR, Records::Write(Records::Attractor()));
    GLYNT_Gamescene_ShotTarget* pxTarget = Make<GLYNT_Gamescene_ShotTarget>(
        GLYNT_Gamescene_ShotTarget::CreateFromChunk, TARGET, Records::Write(Records::ShotTarget()));
    ASSERT_TRUE(pxStart && pxAttractor && pxTarget);

    EXPECT_EQ(GLYNT_Gamescene_Widget::FindEntity(START_POINT), pxStart);
    EXPECT_EQ(GLYNT_Gamescene_NavWidget::FindEntity(START_POINT), pxStart);
    EXPECT_EQ(GLYNT_Gamescene_Node::FindEntity(START_POINT), pxStart);
    EXPECT_EQ(GLYNT_Gamescene_StartPoint::FindEntity(START_POINT), pxStart);
    EXPECT_EQ(GLYNT_Gamescene_ShotTarget::FindEntity(START_POINT), nullptr);
    EXPECT_EQ(GLYNT_Gamescene_Attractor::FindEntity(ATTRACTOR), pxAttractor);
    EXPECT_EQ(GLYNT_Gamescene_Node::FindEntity(ATTRACTOR), pxAttractor);
    EXPECT_EQ(GLYNT_Gamescene_StartPoint::FindEntity(ATTRACTOR), nullptr);
    EXPECT_EQ(GLYNT_Gamescene_ShotTarget::FindEntity(TARGET), pxTarget);
    EXPECT_EQ(GLYNT_Gamescene_NavWidget::FindEntity(TARGET), nullptr);
    for (Tevra_Guid uNone : {TEVRA_GUID_UNREGISTERED, static_cast<Tevra_Guid>(100999)})
    {
        EXPECT_EQ(GLYNT_Gamescene_Widget::FindEntity(uNone), nullptr);
        EXPECT_EQ(GLYNT_Gamescene_NavWidget::FindEntity(uNone), nullptr);
        EXPECT_EQ(GLYNT_Gamescene_ShotTarget::FindEntity(uNone), nullptr);
        EXPECT_EQ(GLYNT_Gamescene_Attractor::FindEntity(uNone), nullptr);
    }

    const u32 uListed = GLYNT_Gamescene_Widget::GetList().GetCount();
    pxAttractor->Destroy();
    EXPECT_EQ(GLYNT_Gamescene_Widget::GetList().GetCount(), uListed) << "still listed until the sweep";
    EXPECT_EQ(GLYNT_Gamescene_Widget::FindEntity(ATTRACTOR), nullptr);
    EXPECT_EQ(GLYNT_Gamescene_Attractor::FindEntity(ATTRACTOR), nullptr);
    Tevra_Entity_System::Update();
    EXPECT_EQ(GLYNT_Gamescene_Widget::GetList().GetCount(), uListed - 1);
    EXPECT_EQ(GLYNT_Gamescene_Attractor::GetList().GetCount(), 0u);
    EXPECT_EQ(GLYNT_Gamescene_NavWidget::GetList().GetCount(), 1u);
}

TEST_F(GamesceneRecordTest, WidgetWithoutLinksHasNone)
{
    Records::Node xRecord;
    GLYNT_Gamescene_Node* pxNode = MakeNode(NODE, xRecord);
    ASSERT_NE(pxNode, nullptr);
    EXPECT_EQ(pxNode->GetNumberLinks(), 0u);
    AssertCapture xAsserts;
    EXPECT_EQ(pxNode->GetLink(0), TEVRA_GUID_UNREGISTERED);
    EXPECT_TRUE(xAsserts.HasMessage("Sanity check"));
}

// One actor stands at a node at a time; the look direction follows the node's look pitch and yaw.
TEST_F(GamesceneRecordTest, NodeHoldsOneActorAtATime)
{
    Records::Node xRecord;
    xRecord.uLookMode = 1;
    xRecord.fLookPitch = 0.5f;
    xRecord.fLookYaw = 1.0f;
    GLYNT_Gamescene_Node* pxNode = MakeNode(NODE, xRecord);
    ASSERT_NE(pxNode, nullptr);
    Tevra_Vector_3 xLook;
    pxNode->GetLookDirection(xLook);
    EXPECT_NEAR(xLook.x, std::sin(1.0f) * std::cos(0.5f), 1e-6f);
    EXPECT_NEAR(xLook.y, -std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(xLook.z, std::cos(1.0f) * std::cos(0.5f), 1e-6f);
    EXPECT_NEAR(xLook.Magnitude(), 1.0f, 1e-6f);

    pxNode->SetCurrentActor(100500);
    pxNode->SetCurrentActor(100500);
    EXPECT_EQ(pxNode->GetCurrentActor(), 100500u);
    {
        InputRefusalCapture xRefusals;
        pxNode->SetCurrentActor(100501);
        EXPECT_TRUE(xRefusals.HasMessage("2 actors at a single node?"));
        EXPECT_EQ(pxNode->GetCurrentActor(), 100501u);
    }
    pxNode->ClearCurrentActor();
    EXPECT_EQ(pxNode->GetCurrentActor(), TEVRA_GUID_UNREGISTERED);
    AssertCapture xAsserts;
    pxNode->ClearCurrentActor();
    EXPECT_TRUE(xAsserts.HasMessage("No actor currently at node"));
}

// The first member with the GUID; a GUID that names no widget (nor a start point's actor) is the caller's fault.
TEST_F(GamesceneRecordTest, GroupFindsTheFirstMemberWithAGuid)
{
    for (Tevra_Guid uGuid : {NODE, NODE + 1, NODE + 2})
        ASSERT_NE(MakeNode(uGuid, BusyNode()), nullptr);
    ASSERT_NE(MakeStartPoint(START_POINT, Records::StartPoint()), nullptr);
    Records::SquadManager xRecord;
    xRecord.xMembers = {NODE, NODE + 1, NODE + 2, NODE + 1, START_POINT + 1};
    TestGroup* pxGroup = Make<TestGroup>(TestGroup::CreateFromChunk, SQUAD, Records::Write(xRecord));
    ASSERT_NE(pxGroup, nullptr);
    ASSERT_EQ(pxGroup->GetNumberMembers(), 5u);
    EXPECT_EQ(pxGroup->GetMember(3), NODE + 1);
    EXPECT_EQ(pxGroup->FindMemberIndex(NODE + 1), 1);
    EXPECT_EQ(pxGroup->FindMemberIndex(START_POINT + 1), 4) << "a start point's actor";
    EXPECT_EQ(pxGroup->FindMemberIndex(START_POINT), -1);
    AssertCapture xAsserts;
    EXPECT_EQ(pxGroup->FindMemberIndex(100900), -1);
    EXPECT_TRUE(xAsserts.HasMessage("Is this a valid guid?"));
    EXPECT_EQ(pxGroup->GetMember(5), TEVRA_GUID_UNREGISTERED);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid index"));
}

// The entity system's after-load pass ends with the widgets' step, once for each live widget.
TEST_F(GamesceneRecordTest, AfterLoadRunsEveryLiveWidgetsStep)
{
    CountingWidget* pxA = TEVRA_NEW CountingWidget(NODE);
    CountingWidget* pxB = TEVRA_NEW CountingWidget(NODE + 1);
    CountingWidget* pxGone = TEVRA_NEW CountingWidget(NODE + 2);
    pxGone->Destroy();
    GLYNT_Entity_System::SetAfterLoadStep(&GLYNT_Gamescene_Widget::PostLoadInitialiseAll);
    GLYNT_Entity_System::AfterLoad();
    GLYNT_Entity_System::SetAfterLoadStep(nullptr);
    EXPECT_EQ(pxA->m_uSteps, 1u);
    EXPECT_EQ(pxB->m_uSteps, 1u);
    EXPECT_EQ(pxGone->m_uSteps, 0u);
    GLYNT_Entity_System::AfterLoad();
    EXPECT_EQ(pxA->m_uSteps, 1u) << "no step without the hook";
}

// The game's start-up installs what the actors, the shell and the entity system ask of the widgets; its shut-down
// takes it away again.
TEST_F(GamesceneRecordTest, GameStartUpWiresTheWidgets)
{
    CountingWidget* pxWidget = TEVRA_NEW CountingWidget(NODE);
    GLYNT_GameLinks::Install();
    const GLYNT_ActorHooks& rxActor = GLYNT_Actor_Hooks::Get();
    EXPECT_EQ(rxActor.pfnGetStartPoint, &GLYNT_Gamescene_StartPoint::GetStartPointInfo);
    EXPECT_EQ(rxActor.pfnGetSpecifiedShot, &GLYNT_Gamescene_StartPoint::GetSpecifiedShotOf);
    EXPECT_EQ(rxActor.pfnStartPointActorDied, &GLYNT_Gamescene_StartPoint::OnStartPointActorDied);
    EXPECT_EQ(GLYNT_ServerEntity_Projectile::GetHooks().pfnGetScriptedShotTarget,
              &GLYNT_Gamescene_StartPoint::GetScriptedShotTarget);
    EXPECT_EQ(GLYNT_ServerEntity_Projectile::GetHooks().pfnGetShotTargetPosition,
              &GLYNT_Gamescene_ShotTarget::GetTargetPosition);
    GLYNT_Entity_System::AfterLoad();
    EXPECT_EQ(pxWidget->m_uSteps, 1u);
    GLYNT_GameLinks::Remove();
    EXPECT_EQ(rxActor.pfnGetStartPoint, nullptr);
    EXPECT_EQ(GLYNT_ServerEntity_Projectile::GetHooks().pfnGetScriptedShotTarget, nullptr);
    GLYNT_Entity_System::AfterLoad();
    EXPECT_EQ(pxWidget->m_uSteps, 1u);
}
