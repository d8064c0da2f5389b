// The scripted-scene widgets' records as the content writer writes them, read back through the widgets' own makers:
// the newest records come back byte for byte when the widgets save themselves, old versions come back with their
// defaults, and records the readers must refuse are refused with a report while loading goes on.

#include "tools/ContentWriter/GLYNT_GamesceneRecords.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_ShotTarget.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/Entity/PhysicalObject/LevelObjectTestSupport.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using namespace GLYNT_GamesceneRecords;

// A single-player host with the entity system, its static messages and the sense-link pool, as a level's load
// finds them.
class GamesceneReadBackTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        GLYNT_AI_SenseLink::Initialise();
    }
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown(); // every widget goes, and with the squads their links
        EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 0u);
        GLYNT_AI_SenseLink::Shutdown();
        LevelObjectTest::TearDown();
    }
};

NodeLink SampleLink()
{
    NodeLink xLink;
    xLink.xWidget.xPosition = Tevra_Vector_3(1.0f, 0.0f, 1.0f);
    xLink.uSource = 100201;
    xLink.uTarget = 100202;
    xLink.uFlags = 0x30;
    xLink.uGrantedLink = 100210;
    xLink.uPauseType = 1;
    xLink.xTrackPoints = {Tevra_Vector_3(1, 0, 0), Tevra_Vector_3(1, 0, 1), Tevra_Vector_3(2, 0, 3),
                          Tevra_Vector_3(4, 0, 4), Tevra_Vector_3(5, 0, 4)};
    xLink.fTimeScale = 0.5f;
    xLink.xDistanceTime = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 3.0f}};
    xLink.xSpeedGraph.xSamples = {0.75f};
    return xLink;
}
} // namespace

// What the writer writes in the newest versions is what each widget, read from it, saves again: every field read
// into its place, nothing lost.
TEST_F(GamesceneReadBackTest, TheNewestRecordsComeBackAsWritten)
{
    Node xNode;
    xNode.xWidget.xPosition = Tevra_Vector_3(2.0f, -0.5f, 3.0f);
    xNode.xNav.uFlags = 0x0B;
    xNode.xNav.uWaitType = 5;
    xNode.xNav.xLinks = {100210, 100211};
    xNode.xNav.fWaitTime = 2.0f;
    xNode.xNav.iAnimationTemplate = 4;
    xNode.xNav.uSpecialAction = 1;
    xNode.xNav.uSpecialActionTarget = 100202;
    xNode.uFlags = 0x1C3;
    xNode.uArriveBlock = 3;
    xNode.fPitch = 0.1f;
    xNode.fYaw = 1.2f;
    xNode.fRoll = -0.2f;
    xNode.uLookMode = 2;
    xNode.fLookPitch = 0.3f;
    xNode.fLookYaw = -0.4f;
    xNode.fArcPositive = 0.5f;

    StartPoint xStart;
    xStart.xNode.xWidget.xPosition = Tevra_Vector_3(-4.0f, 0.0f, 4.0f);
    xStart.uSkinOrVehicleType = 3;
    xStart.uFlags = 0x1E48;
    xStart.uKilledBlock = 6;
    xStart.uSpecifiedShots = 0x0032;
    xStart.uWeapon = 30;
    xStart.iSpawnParameterA = -3;
    xStart.aucTurretLimits = {90, 80, 20, 10};
    xStart.uPrivateLink = 100211;
    xStart.iSpawnParameterB = 7;
    xStart.uDeathPickupValue = 25;

    Attractor xAttractor;
    xAttractor.uTargetType = 1;
    xAttractor.uTargetGuid = 100205;
    xAttractor.uRangeMode = 2;
    xAttractor.fRange = 12.5f;

    SquadManager xSquad;
    xSquad.xMembers = {100203};
    xSquad.uFlags = 0x4C;
    xSquad.uAllDeadBlock = 1;
    xSquad.uMemberKilledBlock = 2;
    xSquad.fHomeRadius = 25.0f;
    SenseLink xSensed;
    xSensed.uFlags = 0x8000005u | (300u << 7);
    xSensed.xPosition = Tevra_Vector_3(1.0f, 0.0f, 2.0f);
    xSensed.uGuid = 1000;
    xSquad.xKnowledge = {{xSensed}};

    ShotTarget xTarget;
    xTarget.xWidget.xPosition = Tevra_Vector_3(0.0f, -1.0f, 12.0f);

    const struct
    {
        const char* pcKind;
        Tevra_Entity_Server* (*pfnMaker)(Tevra_Guid, Tevra_Chunk_Stream&);
        Tevra_Guid uGuid;
        Record xRecord;
    } axCases[] = {
        {"node", &GLYNT_Gamescene_Node::CreateFromChunk, 100201, Write(xNode)},
        {"start point", &GLYNT_Gamescene_StartPoint::CreateFromChunk, 100203, Write(xStart, 100203)},
        {"attractor", &GLYNT_Gamescene_Attractor::CreateFromChunk, 100206, Write(xAttractor)},
        {"node link", &GLYNT_Gamescene_NodeLink::CreateFromChunk, 100210, Write(SampleLink())},
        {"squad manager", &GLYNT_Gamescene_SquadManager::CreateFromChunk, 100205, Write(xSquad)},
        {"shot target", &GLYNT_Gamescene_ShotTarget::CreateFromChunk, 100207, Write(xTarget)},
    };
    InputRefusalCapture xRefusals;
    for (const auto& rxCase : axCases)
    {
        Tevra_Entity_Server* pxWidget = Make(rxCase.pfnMaker, rxCase.uGuid, rxCase.xRecord);
        ASSERT_NE(pxWidget, nullptr) << rxCase.pcKind << ": " << xRefusals.Last();
        EXPECT_EQ(Save(*pxWidget), rxCase.xRecord) << rxCase.pcKind;
    }
    EXPECT_EQ(xRefusals.Count(), 0u) << xRefusals.Last();
}

// Old records read back with the defaults of the fields their versions lack.
TEST_F(GamesceneReadBackTest, OldVersionsReadBackWithTheirDefaults)
{
    // A version-3 node (navigation widget 1): its one float is the yaw; pitch, roll, arcs and the fields of the
    // later navigation versions take their defaults; bit 2 of its flags is cleared.
    Node xOldNode;
    xOldNode.iVersion = 3;
    xOldNode.xNav.iVersion = 1;
    xOldNode.xNav.fWaitTime = 4.0f;
    xOldNode.uFlags = 0x07;
    xOldNode.fPitch = 0.5f;
    xOldNode.fYaw = 1.0f;
    xOldNode.fRoll = 0.5f;
    const auto* pxNode =
        dynamic_cast<GLYNT_Gamescene_Node*>(Make(&GLYNT_Gamescene_Node::CreateFromChunk, 100301, Write(xOldNode)));
    ASSERT_NE(pxNode, nullptr);
    EXPECT_EQ(pxNode->GetOrientation().x, 0.0f);
    EXPECT_EQ(pxNode->GetOrientation().y, 1.0f);
    EXPECT_EQ(pxNode->GetOrientation().z, 0.0f);
    EXPECT_EQ(pxNode->GetArcPositive(), 0.3926991f);
    EXPECT_EQ(pxNode->GetArcNegative(), 0.3926991f);
    EXPECT_EQ(pxNode->GetNodeFlags(), 0x03u);
    EXPECT_EQ(pxNode->GetWaitTime(), 0.0f);
    EXPECT_EQ(pxNode->GetAnimationTemplateId(), -1);
    EXPECT_EQ(pxNode->GetSpecialActionTarget(), TEVRA_GUID_UNREGISTERED);

    // A version-0 start point: no killed block, weapon 1, the turret's default limits, no private link, no shots.
    StartPoint xOldStart;
    xOldStart.iVersion = 0;
    xOldStart.uKilledBlock = 9;
    xOldStart.uWeapon = 30;
    xOldStart.aucTurretLimits = {1, 2, 3, 4};
    const auto* pxStart = dynamic_cast<GLYNT_Gamescene_StartPoint*>(
        Make(&GLYNT_Gamescene_StartPoint::CreateFromChunk, 100303, Write(xOldStart, 100303)));
    ASSERT_NE(pxStart, nullptr);
    EXPECT_EQ(pxStart->GetKilledMessageBlock(), 0xFFFF);
    EXPECT_EQ(pxStart->GetWeaponType(), 1);
    EXPECT_EQ(pxStart->GetTurretLimits()[0], 180);
    EXPECT_EQ(pxStart->GetTurretLimits()[1], 180);
    EXPECT_EQ(pxStart->GetTurretLimits()[2], 45);
    EXPECT_EQ(pxStart->GetTurretLimits()[3], 45);
    EXPECT_EQ(pxStart->GetPrivateLinkGuid(), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(pxStart->GetSpecifiedShots(), 0);
    EXPECT_EQ(pxStart->GetSpawnedActorGuid(), 100304u);

    // The old weapon numbers of versions 2 to 6 in today's numbering; version 7 keeps its number.
    const struct
    {
        s32 iVersion;
        u32 uWeapon;
        s32 iRead;
    } axWeapons[] = {{5, 8, 30}, {2, 4, 28}, {6, 15, 13}, {7, 8, 8}};
    Tevra_Guid uGuid = 100311;
    for (const auto& rxCase : axWeapons)
    {
        StartPoint xPoint;
        xPoint.iVersion = rxCase.iVersion;
        xPoint.uWeapon = rxCase.uWeapon;
        const auto* pxPoint = dynamic_cast<GLYNT_Gamescene_StartPoint*>(
            Make(&GLYNT_Gamescene_StartPoint::CreateFromChunk, uGuid, Write(xPoint, uGuid)));
        uGuid += 2;
        ASSERT_NE(pxPoint, nullptr) << rxCase.iVersion;
        EXPECT_EQ(pxPoint->GetWeaponType(), rxCase.iRead) << rxCase.iVersion << " " << rxCase.uWeapon;
    }

    // A version-0 squad manager: the member-killed block is none and the home radius 100.
    SquadManager xOldSquad;
    xOldSquad.iVersion = 0;
    xOldSquad.uMemberKilledBlock = 4;
    xOldSquad.fHomeRadius = 5.0f;
    const auto* pxSquad = dynamic_cast<GLYNT_Gamescene_SquadManager*>(
        Make(&GLYNT_Gamescene_SquadManager::CreateFromChunk, 100330, Write(xOldSquad)));
    ASSERT_NE(pxSquad, nullptr);
    EXPECT_EQ(pxSquad->GetMemberKilledMessageBlock(), 0xFFFF);
    EXPECT_EQ(pxSquad->GetHomeRadius(), 100.0f);

    // A version-2 link with every form of speed graph: the takedown, civilian and vehicle bits of later versions
    // cleared, the track and both graphs intact.
    for (const u32 uForm : {GRAPH_FORM_SAMPLES, GRAPH_FORM_POINTS, GRAPH_FORM_POINTS_EXTRA, GRAPH_FORM_COUNTED})
    {
        NodeLink xLink = SampleLink();
        xLink.iVersion = 2;
        xLink.uFlags = 0x17;
        xLink.xSpeedGraph.uForm = uForm;
        xLink.xSpeedGraph.xControlPoints = {{0.0f, 1.0f}, {1.0f, 0.5f}};
        xLink.xSpeedGraph.xSamples = {1.0f, 0.5f};
        const auto* pxLink = dynamic_cast<GLYNT_Gamescene_NodeLink*>(
            Make(&GLYNT_Gamescene_NodeLink::CreateFromChunk, uGuid, Write(xLink)));
        uGuid += 2;
        ASSERT_NE(pxLink, nullptr) << uForm;
        EXPECT_EQ(pxLink->GetNodeLinkFlags(), 0x10u) << uForm;
        EXPECT_EQ(pxLink->GetNumberOfTrackPoints(), 5) << uForm;
        EXPECT_EQ(pxLink->GetTotalTime(), 3.0f) << uForm;
        EXPECT_FLOAT_EQ(pxLink->GetAverageSpeed(), 0.75f) << uForm;
    }
}

// Records a reader cannot take are refused with a report and make nothing; the next record still loads.
TEST_F(GamesceneReadBackTest, RecordsTheReadersCannotTakeAreRefused)
{
    NodeLink xShortLink = SampleLink();
    xShortLink.xTrackPoints.resize(3);
    Node xNewerNode;
    xNewerNode.iVersion = NODE_VERSION + 1;
    StartPoint xNewerStart;
    xNewerStart.iVersion = START_POINT_VERSION + 1;
    SquadManager xNewerSquad;
    xNewerSquad.iVersion = SQUAD_VERSION + 1;
    NodeLink xVersion0 = SampleLink();
    xVersion0.iVersion = 0;
    // A node whose link count runs past its record's end.
    Node xCounted;
    xCounted.xNav.xLinks = {100401};
    Record xCut = Write(xCounted);
    xCut[(4 + 3) * 4] = 0xF0;
    StartPoint xBadWeapon;
    xBadWeapon.iVersion = 5;
    xBadWeapon.uWeapon = 2;

    const struct
    {
        const char* pcCase;
        Tevra_Entity_Server* (*pfnMaker)(Tevra_Guid, Tevra_Chunk_Stream&);
        Record xRecord;
    } axCases[] = {
        {"a link of 3 points", &GLYNT_Gamescene_NodeLink::CreateFromChunk, Write(xShortLink)},
        {"a link of version 0", &GLYNT_Gamescene_NodeLink::CreateFromChunk, Write(xVersion0)},
        {"a newer node", &GLYNT_Gamescene_Node::CreateFromChunk, Write(xNewerNode)},
        {"a newer start point", &GLYNT_Gamescene_StartPoint::CreateFromChunk, Write(xNewerStart, 100506)},
        {"a newer squad manager", &GLYNT_Gamescene_SquadManager::CreateFromChunk, Write(xNewerSquad)},
        {"a count beyond the record", &GLYNT_Gamescene_Node::CreateFromChunk, xCut},
        {"an old weapon without translation", &GLYNT_Gamescene_StartPoint::CreateFromChunk, Write(xBadWeapon, 100512)},
    };
    // Each under a GUID of its own, as a level gives them.
    Tevra_Guid uGuid = 100500;
    for (const auto& rxCase : axCases)
    {
        InputRefusalCapture xRefusals;
        EXPECT_EQ(Make(rxCase.pfnMaker, uGuid, rxCase.xRecord), nullptr) << rxCase.pcCase;
        EXPECT_GE(xRefusals.Count(), 1u) << rxCase.pcCase;
        const Tevra_Entity_Server* pxLeft = Tevra_Entity_System::FindServerEntity(uGuid);
        EXPECT_TRUE(!pxLeft || pxLeft->IsDestroyPending()) << rxCase.pcCase;
        uGuid += 2;
    }
    // The level goes on: a good record after them is taken.
    EXPECT_NE(Make(&GLYNT_Gamescene_NodeLink::CreateFromChunk, 100600, Write(SampleLink())), nullptr);
}
