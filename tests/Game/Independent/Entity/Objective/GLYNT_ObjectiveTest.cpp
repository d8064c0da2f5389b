// The mission's objective system, its conditions, objectives and waymarkers: who decides the outcome, the route's
// eligible window, the client halves' notices and the refusal of bad records from the host.

#include "../PhysicalObject/LevelObjectTestSupport.h"

#include "Game/Independent/Entity/Objective/GLYNT_ClientEntity_Objective.h"
#include "Game/Independent/Entity/Objective/GLYNT_ObjectiveRecords.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_Condition.h"
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_Objective.h"
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_WayMarker.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network_State.h"

#include "Support/AssertCapture.h"
#include "tools/ContentWriter/GLYNT_MissionRecords.h"

#include <array>

namespace
{
using Condition = GLYNT_ServerEntity_Condition;
using Objective = GLYNT_ServerEntity_Objective;
using WayMarker = GLYNT_ServerEntity_WayMarker;
using Mission = GLYNT_Objective_System;

std::vector<u32> s_xShown;

class Player : public GLYNT_ServerEntity_PhysicalObject
{
public:
    Player(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player), GLYNT_ServerEntity_PhysicalObject(uGuid, GLYNTEntityClass_Player)
    {
        SetPosition(xPosition);
        StopClientUpdates();
    }
};

class ObjectiveTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        s_xShown.clear();
        Mission::Reset();
        Mission::Hooks xHooks;
        xHooks.pfnShowMessage = [](u32 uMessage) { s_xShown.push_back(uMessage); };
        Mission::SetHooks(xHooks);
    }
    void TearDown() override
    {
        Mission::SetHooks({});
        Mission::Reset();
        LevelObjectTest::TearDown();
    }

    static Condition* MakeCondition(Tevra_Guid uGuid, bool bSuccess, std::array<u8, 4> auCounters, u32 uText = 0)
    {
        GLYNT_MissionRecords::Condition xRecord;
        xRecord.bSuccess = bSuccess;
        xRecord.auCounters = auCounters;
        xRecord.uText = uText;
        return dynamic_cast<Condition*>(Make(Condition::CreateFromChunk, uGuid, GLYNT_MissionRecords::Write(xRecord)));
    }
    static WayMarker* MakeMarker(Tevra_Guid uGuid, u16 uSort, bool bLinked, const Tevra_Vector_3& xAt,
                                 bool bActive = true)
    {
        GLYNT_MissionRecords::WayMarker xRecord;
        xRecord.xTrigger.xHeader.bActive = bActive;
        xRecord.uSortIndex = uSort;
        xRecord.bLinked = bLinked;
        xRecord.xPosition = xAt;
        xRecord.fRadius = 2.0f;
        return dynamic_cast<WayMarker*>(Make(WayMarker::CreateFromChunk, uGuid, GLYNT_MissionRecords::Write(xRecord)));
    }
    // A create or condition message from the host, as a client receives it.
    static Tevra_Message* HostMessage(u16 uId, u16 uClassification, Tevra_Guid uFrom, const std::vector<u8>& xData)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uId, static_cast<u32>(xData.size()), uClassification);
        if (pxMessage && !xData.empty())
            std::memcpy(pxMessage->GetData(), xData.data(), xData.size());
        if (pxMessage)
        {
            pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
            pxMessage->SetFrom(uFrom);
        }
        return pxMessage;
    }
    template <class Record> static std::vector<u8> Bytes(const Record& xRecord)
    {
        std::vector<u8> xData(Record::SIZE);
        Tevra_RecordWriter xWriter(xData.data(), Record::SIZE);
        xRecord.Write(xWriter);
        return xData;
    }
};

// Counter 1 for kind 2 fires on the first neutral killed by a player; the kind 3 event of the same death finds it
// fired. Of two conditions reaching zero on one death, the first in the list's order (bucket by GUID, the newest
// first) reports and the other stays unfired.
TEST_F(ObjectiveTest, TheFirstConditionInListOrderDecidesAndTheOtherStaysUnfired)
{
    Condition* pxNeutral = MakeCondition(100500, false, {0, 0, 1, 0}, 5);
    ASSERT_NE(pxNeutral, nullptr);
    // No text page is loaded here: the outcome stands without its message box.
    const u32 uReports = Tevra_InputRefusal::GetReportCount();
    Mission::NotifyConditions(Mission::KILL_NEUTRAL_BY_PLAYER);
    Mission::NotifyConditions(Mission::KILL_NEUTRAL);
    EXPECT_TRUE(pxNeutral->HasFired());
    EXPECT_TRUE(Mission::HasFailed());
    EXPECT_EQ(Mission::GetOutcomeTextID(), 5);
    EXPECT_GT(Tevra_InputRefusal::GetReportCount(), uReports);
    pxNeutral->Destroy();

    Mission::Reset();
    // Buckets are the GUID modulo 16: 100497 (bucket 1) comes before 100500 (bucket 4), made first or not.
    Condition* pxLater = MakeCondition(100500, true, {0, 1, 0, 0});
    Condition* pxEarlier = MakeCondition(100497, false, {0, 1, 0, 0});
    ASSERT_TRUE(pxLater && pxEarlier);
    Mission::NotifyConditions(Mission::KILL_FRIENDLY);
    EXPECT_TRUE(pxEarlier->HasFired());
    EXPECT_FALSE(pxLater->HasFired());
    EXPECT_EQ(pxLater->GetCounter(1), 0);
    EXPECT_TRUE(Mission::HasFailed());
    EXPECT_FALSE(Mission::HasSucceeded());
    pxLater->Destroy();
    pxEarlier->Destroy();
}

TEST_F(ObjectiveTest, ACutsceneIgnoresAFailureAndKeepsASuccess)
{
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_CUTSCENE, false, true);
    Mission::OnConditionTriggered(false, 0);
    Mission::OnPlayerTimerFailed();
    EXPECT_FALSE(Mission::IsMissionOver());
    Mission::OnConditionTriggered(true, 0);
    EXPECT_TRUE(Mission::HasSucceeded());
    // A second outcome is the program's fault: reported, and the first stands.
    AssertCapture xAsserts;
    Mission::OnConditionTriggered(false, 0);
    EXPECT_TRUE(xAsserts.HasMessage("More than one mission condition triggered"));
    EXPECT_FALSE(Mission::HasFailed());
}

// Route 0 (linked), 1 (linked), 2, 3: 0 to 2 are eligible; a player at 2 marks 0 and 1 reached; 3 only afterwards.
TEST_F(ObjectiveTest, ALinkedRouteLetsAPlayerRunAheadAndMarksTheSkippedMarkers)
{
    WayMarker* apxMarkers[] = {MakeMarker(100600, 0, true, {0, 0, 0}), MakeMarker(100601, 1, true, {10, 0, 0}),
                               MakeMarker(100602, 2, false, {20, 0, 0}), MakeMarker(100603, 3, false, {30, 0, 0})};
    for (WayMarker* pxMarker : apxMarkers)
        ASSERT_NE(pxMarker, nullptr);
    u32 uFirst = 0, uLast = 0;
    WayMarker::GetWindow(uFirst, uLast);
    EXPECT_EQ(uFirst, 0u);
    EXPECT_EQ(uLast, 2u);
    Player* pxPlayer = TEVRA_NEW Player(TEVRA_GUID_FIRST_PLAYER, Tevra_Vector_3(30, 0, 0));
    for (WayMarker* pxMarker : apxMarkers)
        pxMarker->Update();
    EXPECT_FALSE(apxMarkers[3]->IsReached());
    pxPlayer->SetPosition(Tevra_Vector_3(20, 0, 0.5f));
    for (WayMarker* pxMarker : apxMarkers)
        pxMarker->Update();
    EXPECT_TRUE(apxMarkers[0]->IsReached() && apxMarkers[1]->IsReached() && apxMarkers[2]->IsReached());
    EXPECT_FALSE(apxMarkers[3]->IsReached());
    WayMarker::GetWindow(uFirst, uLast);
    EXPECT_EQ(uFirst, 3u);
    EXPECT_EQ(uLast, 3u);
    pxPlayer->Destroy();
    for (WayMarker* pxMarker : apxMarkers)
        pxMarker->Destroy();
}

// An inactive first unreached marker: nothing is eligible and the HUD shows none, however near the player stands;
// a second marker at the same sort index is reported and left out of the list.
TEST_F(ObjectiveTest, AnInactiveFirstMarkerShowsNoneAndARepeatedSortIndexKeepsTheFirst)
{
    WayMarker* pxFirst = MakeMarker(100610, 0, false, {0, 0, 0}, false);
    WayMarker* pxSecond = MakeMarker(100611, 1, false, {5, 0, 0});
    const u32 uReports = Tevra_InputRefusal::GetReportCount();
    WayMarker* pxRepeat = MakeMarker(100612, 1, false, {9, 0, 0});
    EXPECT_GT(Tevra_InputRefusal::GetReportCount(), uReports);
    EXPECT_EQ(Mission::GetWayMarkers().Get(1), 100611u);
    u32 uFirst = 0, uLast = 0;
    WayMarker::GetWindow(uFirst, uLast);
    EXPECT_EQ(uFirst, WayMarker::NO_WINDOW);
    Player* pxPlayer = TEVRA_NEW Player(TEVRA_GUID_FIRST_PLAYER, Tevra_Vector_3(5, 0, 0));
    pxSecond->Update();
    EXPECT_FALSE(pxSecond->IsReached());
    pxPlayer->Destroy();
    pxRepeat->Destroy();
    EXPECT_EQ(Mission::GetWayMarkers().Get(1), 100611u);
    pxFirst->Destroy();
    pxSecond->Destroy();
}

// The client half of an objective: activation plays the sound and shows "new objective" a frame later; completion
// shows "objective complete"; nothing is shown once the mission is decided.
TEST_F(ObjectiveTest, AClientObjectiveAnnouncesActivationAndCompletion)
{
    GLYNT_Objective_CreateData xCreate;
    xCreate.m_uSortIndex = 2;
    xCreate.m_uText = 7;
    Tevra_Message* pxCreate = HostMessage(GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_Objective, 100700, Bytes(xCreate));
    Tevra_Entity_System::SetPendingClientGuid(100700);
    auto* pxObjective = dynamic_cast<GLYNT_ClientEntity_Objective*>(GLYNT_ClientEntity_Objective::CreateFromMessage(pxCreate));
    Tevra_Network::FreeMessage(pxCreate);
    ASSERT_NE(pxObjective, nullptr);
    EXPECT_EQ(Mission::GetObjectives().Get(2), pxObjective->GetGuid());
    GLYNT_Objective_UpdateData xUpdate;
    xUpdate.m_uState = GLYNT_Objective_UpdateData::BIT_ACTIVE;
    Deliver(*pxObjective, TEVRA_MSG_CLIENTUPDATE, Bytes(xUpdate));
    EXPECT_TRUE(s_xShown.empty());
    pxObjective->Update();
    EXPECT_EQ(s_xShown, std::vector<u32>{Mission::MESSAGE_NEW_OBJECTIVE});
    xUpdate.m_uState |= GLYNT_Objective_UpdateData::BIT_DONE;
    Deliver(*pxObjective, TEVRA_MSG_CLIENTUPDATE, Bytes(xUpdate));
    EXPECT_EQ(s_xShown.back(), Mission::MESSAGE_OBJECTIVE_COMPLETE);
    EXPECT_TRUE(pxObjective->IsCompleted());
    pxObjective->Destroy();
}

// Records from the host that cannot be taken are refused with the rate-limited report and make nothing.
TEST_F(ObjectiveTest, BadRecordsFromTheHostAreRefused)
{
    GLYNT_Objective_CreateData xObjective;
    GLYNT_WayMarker_CreateData xMarker;
    std::vector<u8> xShortObjective = Bytes(xObjective);
    xShortObjective.pop_back();
    std::vector<u8> xShortMarker = Bytes(xMarker);
    xShortMarker.resize(12);
    xObjective.m_uText = 172;
    const std::vector<u8> xBadText = Bytes(xObjective);
    xMarker.m_uSortIndex = 30;
    const std::vector<u8> xBadSort = Bytes(xMarker);
    struct Case
    {
        u16 uClassification;
        std::vector<u8> xData;
    };
    const Case axCases[] = {{GLYNTEntityClass_Objective, xShortObjective},
                            {GLYNTEntityClass_WayMarker, xShortMarker},
                            {GLYNTEntityClass_Objective, xBadText},
                            {GLYNTEntityClass_WayMarker, xBadSort}};
    for (const Case& rxCase : axCases)
    {
        Tevra_Message* pxMessage = HostMessage(GLYNT_MSG_CLIENTCREATE, rxCase.uClassification, 100710, rxCase.xData);
        Tevra_MessageAccess::SetSourceMachine(pxMessage, 1);
        const u32 uReports = Tevra_NetTransport_System::GetRemoteReportCount();
        GLYNT_Entity_System::ClientCreate(pxMessage);
        Tevra_Network::FreeMessage(pxMessage);
        EXPECT_GT(Tevra_NetTransport_System::GetRemoteReportCount(), uReports);
        EXPECT_EQ(GLYNT_ClientEntity_Objective::FindEntity(100710), nullptr);
        EXPECT_EQ(GLYNT_ClientEntity_WayMarker::FindEntity(100710), nullptr);
    }
    for (u8 uFlags : {u8(0), u8(3)})
    {
        GLYNT_ConditionMessage xCondition;
        xCondition.m_uFlags = uFlags;
        Tevra_Message* pxMessage = HostMessage(GLYNT_MSG_OBJECTIVE_CONDITION, 0, TEVRA_GUID_SERVER, Bytes(xCondition));
        Tevra_MessageAccess::SetSourceMachine(pxMessage, 1);
        EXPECT_FALSE(Mission::OnConditionMessage(*pxMessage));
        Tevra_Network::FreeMessage(pxMessage);
    }
    EXPECT_FALSE(Mission::IsMissionOver());
}

// The records a level and a saved game hold: the condition's counters and text, the objective's sort index, the
// waymarker's height tolerance; an older version leaves its defaults; a text above 171 becomes 0.
TEST_F(ObjectiveTest, RecordsOfEveryVersionAreReadAndSavedAsTheyCame)
{
    GLYNT_MissionRecords::Condition xCondition;
    xCondition.uVersion = 0;
    xCondition.uText = 200;
    Condition* pxCondition =
        dynamic_cast<Condition*>(Make(Condition::CreateFromChunk, 100800, GLYNT_MissionRecords::Write(xCondition)));
    ASSERT_NE(pxCondition, nullptr);
    EXPECT_EQ(pxCondition->GetMessageText(), 0);
    EXPECT_EQ(pxCondition->GetCounter(0), 0);
    xCondition.uVersion = 1;
    xCondition.uText = 0;
    xCondition.auCounters = {1, 2, 3, 4};
    const std::vector<u8> xSaved = Save(*pxCondition);
    EXPECT_EQ(xSaved.size(), Tevra_ServerEntity_Trigger::CHUNK_BUFFER_BYTES + Condition::OWN_BYTES);
    pxCondition->Destroy();

    GLYNT_MissionRecords::Objective xObjective;
    xObjective.uSortIndex = 4;
    xObjective.uText = 9;
    Objective* pxObjective =
        dynamic_cast<Objective*>(Make(Objective::CreateFromChunk, 100801, GLYNT_MissionRecords::Write(xObjective)));
    ASSERT_NE(pxObjective, nullptr);
    EXPECT_EQ(Mission::GetObjectives().Get(4), 100801u);
    EXPECT_EQ(Save(*pxObjective).size(), Tevra_ServerEntity_Trigger::CHUNK_BUFFER_BYTES + Objective::OWN_BYTES);
    pxObjective->Destroy();

    GLYNT_MissionRecords::WayMarker xMarker;
    xMarker.uVersion = 0;
    xMarker.bAlternate = true;
    xMarker.fHeightTolerance = 9.0f;
    WayMarker* pxMarker =
        dynamic_cast<WayMarker*>(Make(WayMarker::CreateFromChunk, 100802, GLYNT_MissionRecords::Write(xMarker)));
    ASSERT_NE(pxMarker, nullptr);
    EXPECT_FALSE(pxMarker->IsAlternate());
    EXPECT_EQ(Save(*pxMarker).size(), Tevra_ServerEntity_Trigger::CHUNK_BUFFER_BYTES + WayMarker::OWN_BYTES);
    pxMarker->Destroy();
    // A record cut short is refused whole.
    std::vector<u8> xCut = GLYNT_MissionRecords::Write(xMarker);
    xCut.resize(xCut.size() - 4);
    EXPECT_EQ(Make(WayMarker::CreateFromChunk, 100803, xCut), nullptr);
}
} // namespace
