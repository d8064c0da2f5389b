#include "../LogicTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Entity/Triggers/Tevra_ClientEntity_LookAtTrigger.h"
#include "Independent/Entity/Triggers/Tevra_LookAtMessages.h"
#include "Independent/Entity/Triggers/Tevra_LookAtConditions.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_LookAtTrigger.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"

#include <cmath>
#include <cstring>

namespace
{
using namespace Tevra_LogicRecords;

LookAtTrigger PointSetup(u32 uRequired, f32 fDwell)
{
    LookAtTrigger xRecord;
    xRecord.xTrigger.auBlocks = {10, 11, 12, 13, 14};
    xRecord.uRequiredLookers = uRequired;
    xRecord.fDwellTime = fDwell;
    xRecord.xPosition = Tevra_Vector_3(0.0f, 0.0f, 5.0f);
    xRecord.xFacingDirection = Tevra_Vector_3(0.0f, 0.0f, -1.0f);
    return xRecord;
}

Tevra_Matrix TurnedAboutY(f32 fRadians)
{
    const f32 fC = std::cos(fRadians);
    const f32 fS = std::sin(fRadians);
    return Tevra_Matrix(fC, 0.0f, fS, 0.0f, 1.0f, 0.0f, -fS, 0.0f, fC);
}

class LookAtTriggerTest : public LogicTest
{
protected:
    void TearDown() override
    {
        Tevra_LookAtConditions::SetLineTest(nullptr);
        Tevra_ServerEntity_LookAtTrigger::SetActorWalker(nullptr);
        Tevra_Camera::ResetTable();
        LogicTest::TearDown();
    }

    static void Report(s32 iMachine, s32 iOld, s32 iNew)
    {
        FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_LOOKAT_COUNTCHANGE, 100001,
                    Tevra_Network::GetMachinePlayer(iMachine, 0),
                    LittleEndian32({static_cast<u32>(iOld), static_cast<u32>(iNew)}));
        Tevra_Network::Update();
    }

    // Frames until the check (every 0.2 s) and the dwell have run.
    void Run(f32 fSeconds)
    {
        for (f32 f = 0.0f; f < fSeconds; f += 0.1f)
            Step(0.1f);
    }

    Tevra_ServerEntity_LookAtTrigger* Server() const
    {
        return dynamic_cast<Tevra_ServerEntity_LookAtTrigger*>(Tevra_Entity_System::FindServerEntity(100001));
    }
};
} // namespace

// On a dedicated host: two clients each reporting one looker fire a trigger that needs two, once the dwell time
// has passed; each machine's reports count at most its own players, however often or however high it reports;
// a machine that leaves takes its lookers with it.
TEST_F(LookAtTriggerTest, EachMachineCountsForItsOwnPlayers)
{
    StartNetwork(eRole::Dedicated);
    Build(100001, TevraEntityClass_LookAtTrigger, Write(PointSetup(2, 0.4f)));
    ASSERT_NE(Server(), nullptr);
    const s32 iFirst = ConnectMachine();
    const s32 iSecond = ConnectMachine();

    Report(iFirst, 0, 1);
    Run(1.0f);
    EXPECT_TRUE(TakeBlocks().empty());
    Report(iSecond, 0, 1);
    Run(0.3f);
    EXPECT_TRUE(TakeBlocks().empty()); // still dwelling
    Run(0.5f);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{12});

    // The first machine repeats its change, then says it has 5 lookers: it still counts for its one player.
    Report(iSecond, 1, 0);
    for (u32 u = 0; u < 3; ++u)
        Report(iFirst, 0, 1);
    {
        RemoteReportCapture xReports;
        Report(iFirst, 1, 5);
        EXPECT_EQ(xReports.Count(), 1u);
    }
    Run(0.3f);
    EXPECT_EQ(Server()->GetPlayerLookers(), 1);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{14});

    Report(iSecond, 0, 1);
    Run(1.0f);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{12});
    Tevra_Network::RemoveMachine(iSecond);
    Run(0.3f);
    EXPECT_EQ(Server()->GetLookers(), 1);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{14});
}

// A machine's report of the wrong size, or of lookers it does not have, is refused with the rate-limited report of
// remote input, never an assertion: the machine's last report stands.
TEST_F(LookAtTriggerTest, AMachinesBadReportIsRefusedAndItsLastReportStands)
{
    StartNetwork(eRole::Dedicated);
    Build(100001, TevraEntityClass_LookAtTrigger, Write(PointSetup(2, 0.4f)));
    ASSERT_NE(Server(), nullptr);
    const s32 iMachine = ConnectMachine();
    Report(iMachine, 0, 1);
    ASSERT_EQ(Server()->GetPlayerLookers(), 1);

    struct Case
    {
        const char* pcName;
        std::vector<u8> xData;
        const char* pcReport;
    };
    const Case axCases[] = {
        {"no data", {}, "Invalid message size."},
        {"one word", LittleEndian32({1}), "Invalid message size."},
        {"three words", LittleEndian32({1, 0, 0}), "Invalid message size."},
        {"two lookers of one player", LittleEndian32({1, 2}), "look-at report counts lookers"},
        {"a negative count", LittleEndian32({1, 0xFFFFFFFFu}), "look-at report counts lookers"},
    };
    for (const Case& rxCase : axCases)
    {
        RemoteReportCapture xReports;
        FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_LOOKAT_COUNTCHANGE, 100001,
                    Tevra_Network::GetMachinePlayer(iMachine, 0), rxCase.xData);
        Tevra_Network::Update();
        EXPECT_EQ(xReports.Count(), 1u) << rxCase.pcName;
        EXPECT_TRUE(xReports.LastStartsWith(rxCase.pcReport)) << rxCase.pcName;
        EXPECT_EQ(Server()->GetPlayerLookers(), 1) << rxCase.pcName;
    }
}

// A client half's request, made in its machine's player's name, is answered with the setup for the client halves
// of that machine alone (who may look: any player, a named one, or none); activation changes reach every machine
// as bursts of the active flag. A request in the trigger's own name is no machine's and is refused.
TEST_F(LookAtTriggerTest, ClientHalvesAreToldTheSetupAndTheActiveFlag)
{
    StartNetwork(eRole::Dedicated);
    LookAtTrigger xRecord = PointSetup(1, 0.0f);
    xRecord.uTriggeringTypes = 4;
    xRecord.uSpecificPlayer = 3;
    xRecord.uFlags |= 1; // screen area
    xRecord.fEdgeDeadzone = 0.1f;
    Build(100001, TevraEntityClass_LookAtTrigger, Write(xRecord));
    const s32 iOther = ConnectMachine();
    const s32 iMachine = ConnectMachine();
    {
        RemoteReportCapture xReports;
        FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_REQUESTCREATE, 100001, 100001, {});
        Tevra_Network::Update();
        EXPECT_TRUE(xReports.LastStartsWith("sender may not speak for this GUID"));
    }
    FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_REQUESTCREATE, 100001,
                Tevra_Network::GetMachinePlayer(iMachine, 0), {});
    Tevra_Network::Update();
    Send(100001, TEVRA_MSG_DEACTIVATE);
    Tevra_Network::Flush();
    Tevra_Entity_System::SendAllClientUpdates(true);
    Tevra_Network::FlushPending();

    u32 uSetups = 0;
    std::vector<u8> xActiveFlags;
    for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
    {
        Tevra_Message xMessage;
        xMessage.Describe(rxSent.uMessageId, 0, rxSent.uTo, rxSent.uFrom, 0.0f, rxSent.xData.data(),
                          static_cast<u32>(rxSent.xData.size()), false);
        if (rxSent.uMessageId == TEVRA_MSG_LOOKAT_SETUP)
        {
            Tevra_LookAtSetupMessage xSetup;
            ASSERT_TRUE(xSetup.ReadMessage(xMessage));
            EXPECT_EQ(rxSent.uTo, TEVRA_GUID_CLIENTENTITIES);
            EXPECT_EQ(rxSent.uMachine, static_cast<u32>(iMachine));
            EXPECT_EQ(xSetup.m_iWho, 3);
            EXPECT_TRUE(xSetup.m_bUseScreenArea);
            EXPECT_EQ(xSetup.m_fValueA, 0.1f);
            EXPECT_EQ(xSetup.m_xPosition, Tevra_Vector_3(0.0f, 0.0f, 5.0f));
            ++uSetups;
        }
        if (rxSent.uMessageId == TEVRA_MSG_CLIENTUPDATE && rxSent.uFrom == 100001)
            xActiveFlags.push_back(rxSent.xData.at(0));
    }
    EXPECT_EQ(uSetups, 1u);
    EXPECT_FALSE(m_pxTransport->MessagesTo(static_cast<u32>(iOther)).empty()); // the active flag
    ASSERT_FALSE(xActiveFlags.empty());
    EXPECT_EQ(xActiveFlags.back(), 0u);
}

// On a client, the client half speaks to its server half in the name of its machine's player, never in the
// trigger's own (which no machine owns, so the host would refuse it): its request for the setup and its reports.
TEST_F(LookAtTriggerTest, AClientHalfSpeaksInItsMachinesPlayersName)
{
    StartNetwork(eRole::Client);
    Tevra_Network::OnConnectAccepted();
    FakeReceive(0, TEVRA_MSG_CLIENTGUID, TEVRA_GUID_CLIENT, 1005, LittleEndian32({1005}));
    Tevra_Network::Update();
    TestPlayer* pxPlayer = TEVRA_NEW TestPlayer(1005);
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Build(100001, TevraEntityClass_LookAtTrigger, Write(PointSetup(1, 0.0f)));
    Tevra_LookAtSetupMessage xSetup;
    xSetup.m_bActive = true;
    xSetup.m_fMaxDistance = 20.0f;
    xSetup.m_fValueA = 0.866f;
    xSetup.m_fValueB = 1.0f;
    xSetup.m_fFacingCosine = -1.0f;
    xSetup.m_iWho = Tevra_LookAtSetupMessage::WHO_ANY_PLAYER;
    xSetup.m_xPosition = Tevra_Vector_3(0.0f, 0.0f, 5.0f);
    xSetup.m_xFacingDirection = Tevra_Vector_3(0.0f, 0.0f, -1.0f);
    std::vector<u8> xSetupBytes(Tevra_LookAtSetupMessage::DATA_BYTES);
    Tevra_RecordWriter xWriter(xSetupBytes.data(), Tevra_LookAtSetupMessage::DATA_BYTES);
    xSetup.Write(xWriter);
    FakeReceive(0, TEVRA_MSG_LOOKAT_SETUP, TEVRA_GUID_CLIENTENTITIES, 100001, xSetupBytes, true,
                TevraEntityClass_LookAtTrigger);
    Tevra_Network::Update();
    Tevra_Camera::SetPosition(Tevra_Vector_3());
    Run(0.5f);
    Tevra_Network::FlushPending();

    std::vector<u16> xToServerHalf;
    for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
    {
        if (rxSent.uTo != 100001)
            continue;
        EXPECT_EQ(rxSent.uFrom, 1005u) << rxSent.uMessageId;
        xToServerHalf.push_back(rxSent.uMessageId);
    }
    EXPECT_EQ(xToServerHalf, (std::vector<u16>{TEVRA_MSG_REQUESTCREATE, TEVRA_MSG_LOOKAT_COUNTCHANGE}));
    pxPlayer->Destroy();
}

// On one machine with its player: a camera looking straight at the point counts and fires the trigger; one turned
// 31 degrees away does not (the widest angle is 30 degrees); a camera behind the point's facing does not; a
// blocked line of sight does not.
TEST_F(LookAtTriggerTest, TheLocalPlayersCameraLooks)
{
    TestPlayer* pxPlayer = TEVRA_NEW TestPlayer(TEVRA_GUID_FIRST_PLAYER);
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    LookAtTrigger xRecord = PointSetup(1, 0.0f);
    xRecord.fFacingCosine = 0.5f;
    xRecord.uFlags |= 2; // line of sight
    Build(100001, TevraEntityClass_LookAtTrigger, Write(xRecord));
    const auto* pxClient =
        dynamic_cast<Tevra_ClientEntity_LookAtTrigger*>(Tevra_Entity_System::FindClientEntity(100001));
    ASSERT_NE(pxClient, nullptr);
    EXPECT_TRUE(pxClient->HasSetup());

    struct Case
    {
        Tevra_Vector_3 xPosition;
        f32 fTurn;
        bool bBlocked;
        s32 iLookers;
    };
    static bool s_bBlocked = false;
    Tevra_LookAtConditions::SetLineTest([](const Tevra_Vector_3&, const Tevra_Vector_3&, f32) { return s_bBlocked; });
    const f32 fDegree = 0.017453292f;
    for (const Case& rxCase : {Case{{0, 0, 0}, 0.0f, false, 1}, Case{{0, 0, 0}, 31.0f * fDegree, false, 0},
                               Case{{0, 0, 0}, 29.0f * fDegree, false, 1}, Case{{0, 0, 10}, 3.14159265f, false, 0},
                               Case{{0, 0, 0}, 0.0f, true, 0}})
    {
        Tevra_Camera::SetPosition(rxCase.xPosition);
        Tevra_Camera::SetOrientation(TurnedAboutY(rxCase.fTurn));
        s_bBlocked = rxCase.bBlocked;
        Run(0.5f); // the client counts within 0.2 s, the server takes its report within the next 0.2 s
        EXPECT_EQ(pxClient->GetLookers(), rxCase.iLookers) << rxCase.fTurn;
        EXPECT_EQ(Server()->GetLookers(), rxCase.iLookers) << rxCase.fTurn;
    }
    EXPECT_EQ(TakeBlocks(), (std::vector<u32>{12, 14, 12, 14}));
    pxPlayer->Destroy();
}

// With the screen area: a point in the very centre of the screen does not count with a centre deadzone of 0.2;
// one 0.15 of the screen to the side does; the edge deadzone takes the screen's rim.
TEST_F(LookAtTriggerTest, TheScreenAreaHasLiveAndDeadParts)
{
    TestPlayer* pxPlayer = TEVRA_NEW TestPlayer(TEVRA_GUID_FIRST_PLAYER);
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    LookAtTrigger xRecord = PointSetup(1, 0.0f);
    xRecord.uFlags |= 1;
    xRecord.fCentreDeadzone = 0.2f;
    xRecord.fEdgeDeadzone = 0.5f;
    Build(100001, TevraEntityClass_LookAtTrigger, Write(xRecord));
    const auto* pxClient =
        dynamic_cast<Tevra_ClientEntity_LookAtTrigger*>(Tevra_Entity_System::FindClientEntity(100001));
    ASSERT_NE(pxClient, nullptr);

    // Screen x = cot(h) x view x / (2 depth) + 0.5: a sideways offset of 0.3 x depth / cot(h) puts the point 0.15
    // of the screen off centre.
    const f32 fCot = Tevra_Camera::GetCamera(0).m_fCotHalfHorizontal;
    for (const auto& [fScreenOffset, iLookers] : {std::pair<f32, s32>{0.0f, 0}, {0.15f, 1}, {0.3f, 0}})
    {
        Tevra_Camera::SetPosition(Tevra_Vector_3(-2.0f * fScreenOffset * 5.0f / fCot, 0.0f, 0.0f));
        Run(0.3f);
        EXPECT_EQ(pxClient->GetLookers(), iLookers) << fScreenOffset;
    }
    pxPlayer->Destroy();
}

// Non-player actors are counted by the server when the types include them: in range, looking within the angle,
// alive, placed in the level (player GUIDs are counted by their machines).
TEST_F(LookAtTriggerTest, TheServerCountsOtherActors)
{
    StartNetwork(eRole::Dedicated);
    LookAtTrigger xRecord = PointSetup(2, 0.0f);
    xRecord.uTriggeringTypes = 2;
    Build(100001, TevraEntityClass_LookAtTrigger, Write(xRecord));
    Tevra_ServerEntity_LookAtTrigger::SetActorWalker([](Tevra_ServerEntity_LookAtTrigger::ActorVisitor pfnVisit,
                                                        void* pUser) {
        const Tevra_Vector_3 xAhead(0.0f, 0.0f, 1.0f);
        pfnVisit({100100, {0, 0, 0}, xAhead, 50.0f}, pUser);           // counts
        pfnVisit({100101, {0, 0, 1}, xAhead, 0.0f}, pUser);            // dead
        pfnVisit({1000, {0, 0, 2}, xAhead, 50.0f}, pUser);             // a player
        pfnVisit({100102, {0, 0, -20}, xAhead, 50.0f}, pUser);         // too far
        pfnVisit({100103, {0, 0, 1}, {1.0f, 0.0f, 0.0f}, 50.0f}, pUser); // looking away
        pfnVisit({200104, {0, 0, 4}, xAhead, 50.0f}, pUser);           // counts
    });
    Run(0.3f);
    EXPECT_EQ(Server()->GetLookers(), 2);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{12});
}

// The saved setup: the distances and angle cosines in order, the fired latch not kept; an odd setup is reported as
// it is read. A record of another version is reported and keeps the defaults.
TEST_F(LookAtTriggerTest, TheSavedSetupIsCorrected)
{
    StartNetwork(eRole::Dedicated);
    LookAtTrigger xRecord = PointSetup(1, 0.0f);
    xRecord.fMaxDistance = 2.0f;
    xRecord.fMinDistance = 8.0f;
    xRecord.fCosMaxAngle = 1.0f;
    xRecord.fCosMinAngle = 0.5f;
    xRecord.uFlags |= 16;
    InputRefusalCapture xCapture;
    Build(100001, TevraEntityClass_LookAtTrigger, Write(xRecord));
    EXPECT_TRUE(xCapture.HasMessage("Max distance less than min distance, correcting..."));
    EXPECT_TRUE(xCapture.HasMessage("Max angle less than min angle, correcting..."));
    const std::vector<u8> xSaved = Save(Server());
    ASSERT_EQ(xSaved.size(), 24u + 100u);
    const u8* pucSetup = xSaved.data() + 24 + 28;
    f32 afValues[4];
    std::memcpy(afValues, pucSetup, sizeof(afValues));
    EXPECT_EQ(afValues[0], 8.0f);
    EXPECT_EQ(afValues[1], 2.0f);
    EXPECT_EQ(afValues[2], 0.5f);
    EXPECT_EQ(afValues[3], 1.0f);
    EXPECT_EQ(Tevra_ReadLE32(pucSetup + 68), 4u);

    xRecord.iVersion = 1;
    Build(100002, TevraEntityClass_LookAtTrigger, Write(xRecord));
    EXPECT_TRUE(xCapture.HasMessage("Unexpected look-at trigger chunk"));
}
