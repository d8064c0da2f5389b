// The entity update packages: what a host writes for each entity and receiver, and what a client rebuilds from it,
// with bad packages refused whole or in part.

#include "EntityTestSupport.h"

#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_PeriodicClientUpdateList.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Entity/Tevra_NetMsg_States.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
constexpr u16 PLAYER_CLASS = 0x8001;
constexpr u16 THING_CLASS = 0x8005; // 24-byte record, 4 fields
constexpr u16 BULKY_CLASS = 0x8006; // 100-byte record, 25 fields
constexpr u16 TINY_CLASS = 0x8007;  // 4-byte record, 1 field
constexpr Tevra_Guid THING = 200000;
constexpr Tevra_Guid PLAYER = 1000;

// The record of a thing: position, health, a 6-bit state and a word sent with full updates only.
struct ThingRecord
{
    Tevra_Vector_3 xPosition;
    f32 fHealth = 100.0f;
    u32 uState = 0;
    u32 uSkin = 7;
};
static_assert(sizeof(ThingRecord) == 24);

bool RegisterLayout(u16 uMessageId, u16 uClassification)
{
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE)
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    switch (uClassification)
    {
    case THING_CLASS:
    case PLAYER_CLASS:
        pxLayout->BeginRegistration(uMessageId, uClassification, 4, sizeof(ThingRecord));
        pxLayout->RegisterField(Tevra_FieldType_CompressedPosition, 0, 96, 1, Tevra_Threshold_Magnitude, 0.02f);
        pxLayout->RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 12, 32, 8, 0.0f, 100.0f, 1,
                                               Tevra_Threshold_AnyChange, 0.0f);
        pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 16, 32, 6, 1, Tevra_Threshold_AnyChange);
        pxLayout->RegisterField(Tevra_FieldType_uint, 20, 32, 1, Tevra_Threshold_ConstantValue, 0.0f);
        break;
    case BULKY_CLASS:
        pxLayout->BeginRegistration(uMessageId, uClassification, 25, 100);
        pxLayout->RegisterField(Tevra_FieldType_uint, 0, 32, 25, Tevra_Threshold_AnyChange, 0.0f);
        break;
    case TINY_CLASS:
        pxLayout->BeginRegistration(uMessageId, uClassification, 1, 4);
        pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 0, 32, 1, 1, Tevra_Threshold_AnyChange);
        break;
    default:
        TEVRA_DELETE(pxLayout);
        return false;
    }
    pxLayout->EndRegistration();
    return true;
}

// Where the test world puts entities and modules.
std::map<Tevra_Guid, Tevra_Vector_3> s_xPositions;
std::map<Tevra_Guid, bool> s_xAlive;
s32 s_iFarModule = 1;
bool s_bFarLinked = true;

bool GetPosition(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition, bool& rbAlive)
{
    auto xFound = s_xPositions.find(uGuid);
    if (xFound == s_xPositions.end())
        return false;
    rxPosition = xFound->second;
    rbAlive = s_xAlive.count(uGuid) ? s_xAlive[uGuid] : true;
    return true;
}

// Module 0 near the origin, the far module beyond x = 5.
s32 FindModule(const Tevra_Vector_3& xPoint, s32)
{
    return xPoint.x < 5.0f ? 0 : s_iFarModule;
}

bool IsLinked(s32 iFrom, s32 iTo)
{
    return iFrom == iTo || s_bFarLinked;
}

// A client half that records the records it is handed.
struct Delivered
{
    Tevra_Guid uGuid;
    std::vector<u8> xRecord;
    f32 fTime;
};
std::vector<Delivered> s_xDelivered;

class RecordingClient : public TestClientEntity
{
public:
    explicit RecordingClient(Tevra_Guid uGuid) : TestClientEntity(uGuid) {}
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        if (pxMessage->GetMessageId() != TEVRA_MSG_CLIENTUPDATE)
            return TestClientEntity::HandleMessage(pxMessage);
        const u8* puData = static_cast<const u8*>(pxMessage->GetConstData());
        s_xDelivered.push_back({GetGuid(), std::vector<u8>(puData, puData + pxMessage->GetDataSize()),
                                pxMessage->GetSentTime()});
        return true;
    }
};

// A server half that sends its record as its client update.
class ThingServer : public TestServerEntity
{
public:
    explicit ThingServer(Tevra_Guid uGuid) : TestServerEntity(uGuid, THING_CLASS) {}
    void SendClientUpdate() override
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, sizeof(ThingRecord), THING_CLASS);
        std::memcpy(pxMessage->GetData(), &m_xRecord, sizeof(ThingRecord));
        SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
    }
    ThingRecord m_xRecord;
};

template <class T> std::vector<u8> Bytes(const T& xValue)
{
    std::vector<u8> xBytes(sizeof(T));
    std::memcpy(xBytes.data(), &xValue, sizeof(T));
    return xBytes;
}

// The record as a client rebuilds it: positions in sixteenths toward zero, health in 100/255 steps.
ThingRecord Quantised(ThingRecord xRecord)
{
    auto Axis = [](f32 f) { return std::trunc(f * 16.0f) / 16.0f; };
    xRecord.xPosition = Tevra_Vector_3(Axis(xRecord.xPosition.x), Axis(xRecord.xPosition.y), Axis(xRecord.xPosition.z));
    const u32 uStep = static_cast<u32>(static_cast<f64>(xRecord.fHealth) * 255.0 / 100.0);
    xRecord.fHealth = static_cast<f32>(static_cast<f64>(uStep) * 100.0 / 255.0);
    return xRecord;
}

class NetMsgSystemTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        s_xDelivered.clear();
        s_xPositions.clear();
        s_xAlive.clear();
        s_iFarModule = 1;
        s_bFarLinked = true;
        Tevra_Project_Entity::Hooks xHooks;
        xHooks.pfnRegisterUpdateMessage = &RegisterLayout;
        Tevra_Project_Entity::SetHooks(xHooks);
        Tevra_NetMsg_System::SetPlayerEntityClassForProject(PLAYER_CLASS);
    }

    void TearDown() override
    {
        EntityTest::TearDown();
        Tevra_NetMsg_System::SetWorldQueries({});
        Tevra_NetMsg_System::SetLODUpdatesAllowed(false);
        Tevra_NetMsg_System::SetPlayerEntityClassForProject(0);
    }

    // A dedicated host with one remote machine holding player 1000.
    void StartHost(bool bLOD)
    {
        Tevra_NetMsg_System::SetLODUpdatesAllowed(bLOD);
        StartNetwork(eRole::Dedicated);
        ConnectMachine();
        ASSERT_TRUE(Tevra_NetMsg_System::IsInitialised());
    }

    static void Send(Tevra_Guid uGuid, const std::vector<u8>& xRecord, u16 uClassification = THING_CLASS,
                     bool bGuaranteed = false)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE,
                                                               static_cast<u32>(xRecord.size()), uClassification);
        std::memcpy(pxMessage->GetData(), xRecord.data(), xRecord.size());
        pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
        pxMessage->SetFrom(uGuid);
        pxMessage->SetGuaranteed(bGuaranteed);
        Tevra_Network::SendToServer(pxMessage, true, true);
    }

    // One round of the host's send: prepare, the updates, send; the packages that went out.
    std::vector<FakeSentMessage> Round(const std::function<void()>& xUpdates)
    {
        m_pxTransport->Clear();
        Tevra_NetMsg_System::PreparePackages();
        xUpdates();
        Tevra_NetMsg_System::SendPackages();
        Tevra_Network::FlushPending();
        std::vector<FakeSentMessage> xPackages;
        for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
            if (rxSent.uMessageId == TEVRA_MSG_CLIENTUPDATE_PACKAGE)
                xPackages.push_back(rxSent);
        return xPackages;
    }

    std::vector<FakeSentMessage> RoundOf(Tevra_Guid uGuid, const ThingRecord& xRecord)
    {
        return Round([&] { Send(uGuid, Bytes(xRecord)); });
    }

    static void Receive(const FakeSentMessage& rxPackage)
    {
        Tevra_NetMsg_System::ProcessPacketOnClient(rxPackage.xData.data(), static_cast<u32>(rxPackage.xData.size()),
                                                   rxPackage.fSentTime);
    }

    static Tevra_NetMsg_ClientState* ClientState(Tevra_Guid uGuid, u16 uClassification = THING_CLASS)
    {
        Tevra_NetMsg* pxLayout = Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, uClassification);
        return pxLayout ? pxLayout->GetClientStates().FindObject(uGuid) : nullptr;
    }
};
} // namespace

TEST_F(NetMsgSystemTest, FirstUpdateIsFullAndTheClientRebuildsTheWholeRecord)
{
    StartHost(false);
    RecordingClient xClient(THING);
    ThingRecord xRecord;
    xRecord.xPosition = {-3.53f, 10.0f, 511.99f};
    xRecord.fHealth = 42.0f;
    xRecord.uState = 33;
    xRecord.uSkin = 0xCAFE;

    const std::vector<FakeSentMessage> xPackages = RoundOf(THING, xRecord);
    ASSERT_EQ(xPackages.size(), 1u);
    EXPECT_EQ(xPackages[0].uMachine, 1u);
    EXPECT_EQ(xPackages[0].xData[0], 1u); // one entry
    // Nothing else went to the machine: the update travels only in the package.
    for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
        EXPECT_NE(rxSent.uMessageId, TEVRA_MSG_CLIENTUPDATE);

    // A client with no record of the entity keeps only full updates: this one starts the record, the word sent
    // with full updates only included.
    Receive(xPackages[0]);
    ASSERT_EQ(s_xDelivered.size(), 1u);
    EXPECT_EQ(s_xDelivered[0].xRecord, Bytes(Quantised(xRecord)));
    EXPECT_EQ(s_xDelivered[0].fTime, xPackages[0].fSentTime);
}

TEST_F(NetMsgSystemTest, AChangeGoesOutInFourUpdatesThenTheEntityFallsSilentAndResumes)
{
    StartHost(false);
    RecordingClient xClient(THING);
    ThingRecord xRecord;
    std::vector<size_t> xPackagesPerRound;
    std::vector<FakeSentMessage> xLast;
    for (u32 uRound = 0; uRound < 6; ++uRound)
    {
        if (uRound == 1)
            xRecord.uState = 5; // one change
        xLast = RoundOf(THING, xRecord);
        xPackagesPerRound.push_back(xLast.size());
        for (const FakeSentMessage& rxPackage : xLast)
            Receive(rxPackage);
    }
    // The full update, the change and its three repeats; then nothing at all.
    EXPECT_EQ(xPackagesPerRound, (std::vector<size_t>{1, 1, 1, 1, 1, 0}));
    ASSERT_EQ(s_xDelivered.size(), 5u);
    EXPECT_EQ(s_xDelivered.back().xRecord, Bytes(Quantised(xRecord)));

    // The next change follows a silence: the client first hands over the record it had, 0.1 s earlier.
    s_xDelivered.clear();
    SetGlobalTime(30.0f);
    const ThingRecord xBefore = Quantised(xRecord);
    xRecord.fHealth = 50.0f;
    xLast = RoundOf(THING, xRecord);
    ASSERT_EQ(xLast.size(), 1u);
    Receive(xLast[0]);
    ASSERT_EQ(s_xDelivered.size(), 2u);
    EXPECT_EQ(s_xDelivered[0].xRecord, Bytes(xBefore));
    EXPECT_FLOAT_EQ(s_xDelivered[0].fTime, 30.0f - 0.1f);
    EXPECT_EQ(s_xDelivered[1].xRecord, Bytes(Quantised(xRecord)));
    EXPECT_FLOAT_EQ(s_xDelivered[1].fTime, 30.0f);
}

TEST_F(NetMsgSystemTest, AClientDropsDeltasUntilItsFirstFullUpdate)
{
    StartHost(false);
    ThingRecord xRecord;
    RoundOf(THING, xRecord); // the full update this client missed
    xRecord.uState = 9;
    const std::vector<FakeSentMessage> xDelta = RoundOf(THING, xRecord);
    ASSERT_EQ(xDelta.size(), 1u);

    RecordingClient xClient(THING);
    Receive(xDelta[0]);
    EXPECT_TRUE(s_xDelivered.empty());
    EXPECT_EQ(ClientState(THING), nullptr);

    // The next full update is at most one interval (5 s) away.
    Tick(5000);
    const std::vector<FakeSentMessage> xFull = RoundOf(THING, xRecord);
    ASSERT_EQ(xFull.size(), 1u);
    Receive(xFull[0]);
    ASSERT_EQ(s_xDelivered.size(), 1u);
    EXPECT_EQ(s_xDelivered[0].xRecord, Bytes(Quantised(xRecord)));
}

TEST_F(NetMsgSystemTest, DistantEntitiesReachAPlayerInOneDeltaOutOfLevelPlusOne)
{
    Tevra_NetMsg_System::WorldQueries xQueries;
    xQueries.pfnGetEntityPosition = &GetPosition;
    xQueries.pfnFindModule = &FindModule;
    xQueries.pfnIsModuleLinked = &IsLinked;
    Tevra_NetMsg_System::SetWorldQueries(xQueries);

    const struct
    {
        f32 fDistance;
        bool bLinked;
        bool bPlayerAlive;
        u32 uPeriod;
    } axCases[] = {
        {300.0f, true, true, 3},  // level 2
        {300.0f, false, true, 4}, // an unlinked module counts as level 3
        {10.0f, false, true, 2},  // and a near one as level 1
        {10.0f, true, true, 1},
        {600.0f, true, true, 5},  // level 4
        {600.0f, true, false, 1}, // a dead player has no position: everything reaches it
    };
    for (const auto& rxCase : axCases)
    {
        StartHost(true);
        s_xPositions[PLAYER] = {0.0f, 0.0f, 0.0f};
        s_xAlive[PLAYER] = rxCase.bPlayerAlive;
        s_xPositions[THING] = {rxCase.fDistance, 0.0f, 0.0f};
        s_bFarLinked = rxCase.bLinked;

        ThingRecord xRecord;
        std::vector<u32> xReached;
        for (u32 uRound = 0; uRound < 12; ++uRound)
        {
            xRecord.uState = uRound % 64; // a change every round
            const std::vector<FakeSentMessage> xPackages = RoundOf(THING, xRecord);
            for (const FakeSentMessage& rxPackage : xPackages)
            {
                EXPECT_EQ(rxPackage.uMachine, 1u);
                EXPECT_EQ(rxPackage.uFrom, PLAYER); // the package of player 1000
                xReached.push_back(uRound);
            }
        }
        // Round 0 is the full update, which reaches every player; the deltas then come every period.
        std::vector<u32> xExpected{0};
        for (u32 uRound = rxCase.uPeriod; uRound < 12; uRound += rxCase.uPeriod)
            xExpected.push_back(uRound);
        EXPECT_EQ(xReached, xExpected) << rxCase.fDistance << " m, linked " << rxCase.bLinked;

        StartNetwork(eRole::SinglePlayer); // the packages stop with the network
    }
}

TEST_F(NetMsgSystemTest, FullUpdatesAreStaggeredByTheStateTheyCarry)
{
    StartHost(false);
    // Two 100-byte states made back to back: the first counts 111 bytes, the second brings the count past 200,
    // which moves the phase of its full updates 100 ms earlier.
    const std::vector<u8> xBulky(100, 1);
    Round([&] {
        Send(THING, xBulky, BULKY_CLASS);
        Send(THING + 1, xBulky, BULKY_CLASS);
    });
    auto EntriesAfter = [&](u32 uMilliseconds) {
        Tick(uMilliseconds);
        const std::vector<FakeSentMessage> xPackages = Round([&] {
            Send(THING, xBulky, BULKY_CLASS);
            Send(THING + 1, xBulky, BULKY_CLASS);
        });
        return xPackages.empty() ? 0u : static_cast<u32>(xPackages[0].xData[0]);
    };
    EXPECT_EQ(EntriesAfter(4899), 0u);
    EXPECT_EQ(EntriesAfter(1), 1u); // the second, at 4.9 s
    EXPECT_EQ(EntriesAfter(99), 0u);
    EXPECT_EQ(EntriesAfter(1), 1u); // the first, at 5 s
}

TEST_F(NetMsgSystemTest, LaterFramesStartWithATimeOffsetAndEmptyPackagesStayHome)
{
    StartHost(false);
    RecordingClient xFirst(THING);
    RecordingClient xSecond(THING + 1);
    EXPECT_TRUE(Round([] {}).empty());

    SetGlobalTime(10.0f);
    m_pxTransport->Clear();
    Tevra_NetMsg_System::PreparePackages();
    Send(THING, Bytes(ThingRecord()));
    SetGlobalTime(11.5f);
    Tevra_NetMsg_System::PreparePackages(); // the next frame
    Send(THING + 1, Bytes(ThingRecord()));
    Tevra_NetMsg_System::SendPackages();
    Tevra_Network::FlushPending();
    ASSERT_EQ(m_pxTransport->m_xMessages.size(), 1u);
    const FakeSentMessage& rxPackage = m_pxTransport->m_xMessages[0];
    EXPECT_EQ(rxPackage.xData[0], 3u); // two updates and the offset between them
    EXPECT_FLOAT_EQ(rxPackage.fSentTime, 10.0f);

    Receive(rxPackage);
    ASSERT_EQ(s_xDelivered.size(), 2u);
    EXPECT_FLOAT_EQ(s_xDelivered[0].fTime, 10.0f);
    EXPECT_FLOAT_EQ(s_xDelivered[1].fTime, 10.0f + 1.023f); // 1.5 s is more than 10 bits hold
}

TEST_F(NetMsgSystemTest, APackageNeverCountsPastItsLastEntryAndWhatDoesNotFitWaitsForTheNextSend)
{
    StartHost(false);
    constexpr Tevra_Guid COUNT = 600;
    constexpr Tevra_Guid FIRST = 1032; // small entries: 255 of them fit the bytes
    std::vector<RecordingClient*> xClients;
    for (Tevra_Guid u = 0; u < COUNT; ++u)
        xClients.push_back(TEVRA_NEW RecordingClient(FIRST + u));
    auto WholeUpdates = [&] {
        u32 uWhole = 0;
        for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
            uWhole += rxSent.uMessageId == TEVRA_MSG_CLIENTUPDATE ? 1u : 0u;
        return uWhole;
    };
    auto Entries = [](const std::vector<FakeSentMessage>& xPackages) {
        std::vector<u32> xEntries;
        for (const FakeSentMessage& rxPackage : xPackages)
            xEntries.push_back(rxPackage.xData[0]);
        return xEntries;
    };
    // 255 entries fill the count of a package, and a receiver takes two packages a send; the rest is owed, not
    // sent whole to every machine.
    const std::vector<FakeSentMessage> xFirst = Round([] {
        for (Tevra_Guid u = 0; u < COUNT; ++u)
            Send(FIRST + u, {1, 0, 0, 0}, TINY_CLASS);
    });
    EXPECT_EQ(Entries(xFirst), (std::vector<u32>{255, 255}));
    EXPECT_EQ(WholeUpdates(), 0u);
    // The next send brings the others, though no new record came.
    const std::vector<FakeSentMessage> xSecond = Round([] {});
    EXPECT_EQ(Entries(xSecond), (std::vector<u32>{COUNT - 510}));
    EXPECT_EQ(WholeUpdates(), 0u);

    for (const std::vector<FakeSentMessage>* pxPackages : {&xFirst, &xSecond})
        for (const FakeSentMessage& rxPackage : *pxPackages)
            Receive(rxPackage);
    std::vector<Tevra_Guid> xGuids;
    for (const Delivered& rxDelivered : s_xDelivered)
        xGuids.push_back(rxDelivered.uGuid);
    std::sort(xGuids.begin(), xGuids.end());
    std::vector<Tevra_Guid> xAll;
    for (Tevra_Guid u = 0; u < COUNT; ++u)
        xAll.push_back(FIRST + u);
    EXPECT_EQ(xGuids, xAll); // each exactly once
    for (RecordingClient* pxClient : xClients)
        TEVRA_DELETE(pxClient);
}

TEST_F(NetMsgSystemTest, BadPackagesAreReportedAndAbandoned)
{
    StartHost(false);
    RecordingClient xClient(THING);
    RecordingClient xOther(THING + 1);
    ThingRecord xRecord;
    xRecord.uState = 3;
    const std::vector<FakeSentMessage> xFull = Round([&] {
        Send(THING, Bytes(xRecord));
        Send(THING + 1, Bytes(xRecord));
    });
    ASSERT_EQ(xFull.size(), 1u);
    Receive(xFull[0]);
    ASSERT_EQ(s_xDelivered.size(), 2u);
    const std::vector<u8> xKnown = Bytes(Quantised(xRecord));

    // A hand-made delta of THING: header 0 1 (the classification) 1 (full GUID), the state (field 2) set to 17,
    // then field uSecond with 8 bits, the end marker and the resume flag; then THING + 1's state set to 17.
    auto Delta = [](u32 uSecond) {
        Tevra_BitPacker xPacker(64);
        xPacker.Pack(2, 8);
        for (Tevra_Guid uGuid : {THING, THING + 1})
        {
            xPacker.Pack(0, 1);
            xPacker.Pack(1, 1);
            Tevra_MessageHeader::WriteClassification(xPacker, THING_CLASS);
            xPacker.Pack(1, 1);
            Tevra_MessageHeader::WriteGuid(xPacker, uGuid);
            xPacker.Pack(2, 5);
            xPacker.Pack(17, 6);
            if (uGuid == THING)
            {
                xPacker.Pack(uSecond, 5);
                xPacker.Pack(200, 8);
            }
            xPacker.Pack(30, 5);
            xPacker.Pack(0, 1);
        }
        const u8* puData = nullptr;
        u32 uLength = 0;
        xPacker.GetPackedData(&puData, &uLength);
        return std::vector<u8>(puData, puData + uLength);
    };
    // The good form of the delta, to check the hand-made bytes.
    {
        s_xDelivered.clear();
        const std::vector<u8> xGood = Delta(1);
        Tevra_NetMsg_System::ProcessPacketOnClient(xGood.data(), static_cast<u32>(xGood.size()), 1.0f);
        ASSERT_EQ(s_xDelivered.size(), 2u);
        EXPECT_EQ(s_xDelivered[0].xRecord[16], 17u);
        EXPECT_EQ(s_xDelivered[1].xRecord[16], 17u);
        // Back to the known record for the bad cases.
        std::memcpy(ClientState(THING)->m_pucData, xKnown.data(), xKnown.size());
        std::memcpy(ClientState(THING + 1)->m_pucData, xKnown.data(), xKnown.size());
    }

    std::vector<u8> xCountTooBig = xFull[0].xData;
    xCountTooBig[0] = 3;
    std::vector<u8> xCut = Delta(1);
    xCut.resize(8); // both of THING's values read, its end marker cut
    std::vector<u8> xUnknown = xFull[0].xData;
    xUnknown[1] ^= 0x3F; // the classification's bits name another, unknown one
    const struct
    {
        const char* pcWhat;
        std::vector<u8> xBytes;
        u32 uDelivered; // records handed over before the fault
    } axCases[] = {
        {"over 1024 bytes", std::vector<u8>(1025, 0), 0},
        {"a count beyond the bits left", xCountTooBig, 2},
        {"a field index past the layout", Delta(4), 0},
        {"a cut value", xCut, 0},
        {"an unknown layout", xUnknown, 0},
    };
    for (const auto& rxCase : axCases)
    {
        s_xDelivered.clear();
        AssertCapture xAsserts;
        DebugOutputCapture xOutput;
        Tevra_NetMsg_System::ProcessPacketOnClient(rxCase.xBytes.data(), static_cast<u32>(rxCase.xBytes.size()), 2.0f);
        EXPECT_EQ(s_xDelivered.size(), rxCase.uDelivered) << rxCase.pcWhat;
        EXPECT_EQ(xAsserts.Count(), 0u) << rxCase.pcWhat;
        EXPECT_NE(xOutput.Text().find("update package abandoned"), std::string::npos) << rxCase.pcWhat;
        // The entity after the fault was not reached; the faulty entry left its record alone.
        EXPECT_EQ(std::vector<u8>(ClientState(THING)->m_pucData, ClientState(THING)->m_pucData + 24), xKnown)
            << rxCase.pcWhat;
        EXPECT_EQ(std::vector<u8>(ClientState(THING + 1)->m_pucData, ClientState(THING + 1)->m_pucData + 24), xKnown)
            << rxCase.pcWhat;
    }
}

TEST_F(NetMsgSystemTest, UpdatesTravelInPackagesThroughTheFrontAndStatesGoWithTheirEntities)
{
    StartHost(false);
    ThingServer* pxServer = TEVRA_NEW ThingServer(THING);
    pxServer->RequestClientUpdate(true);

    // The network's send: client updates every frame, packages every 0.09 s.
    m_pxTransport->Clear();
    Tick(100);
    Tevra_Network::Flush();
    Tevra_Network::FlushPending();
    u32 uPackages = 0;
    for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
    {
        EXPECT_NE(rxSent.uMessageId, TEVRA_MSG_CLIENTUPDATE);
        uPackages += rxSent.uMessageId == TEVRA_MSG_CLIENTUPDATE_PACKAGE ? 1u : 0u;
    }
    EXPECT_EQ(uPackages, 1u);
    Tevra_NetMsg* pxLayout = Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, THING_CLASS);
    ASSERT_NE(pxLayout, nullptr);
    EXPECT_NE(pxLayout->GetServerStates().FindObject(THING), nullptr);

    // A guaranteed update is not the packages' business.
    m_pxTransport->Clear();
    Round([] { Send(THING, Bytes(ThingRecord()), THING_CLASS, true); });
    u32 uWhole = 0;
    for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
        uWhole += rxSent.uMessageId == TEVRA_MSG_CLIENTUPDATE ? 1u : 0u;
    EXPECT_EQ(uWhole, 1u);

    pxServer->Destroy();
    Frame();
    EXPECT_EQ(pxLayout->GetServerStates().FindObject(THING), nullptr);

    // The level's end drops every layout; the next update registers its layout again.
    Tevra_NetMsg_System::Reset();
    EXPECT_EQ(Tevra_NetMsg::GetNumberOfLayouts(), 0u);
    EXPECT_EQ(RoundOf(THING + 1, ThingRecord()).size(), 1u);
    EXPECT_NE(Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, THING_CLASS), nullptr);
}

TEST_F(NetMsgSystemTest, AClientTakesPackagesFromItsHost)
{
    StartHost(false);
    ThingRecord xRecord;
    xRecord.uState = 12;
    const std::vector<FakeSentMessage> xPackages = RoundOf(THING, xRecord);
    ASSERT_EQ(xPackages.size(), 1u);

    StartNetwork(eRole::Client);
    RecordingClient* pxClient = TEVRA_NEW RecordingClient(THING);
    FakeReceive(0, TEVRA_MSG_CLIENTUPDATE_PACKAGE, TEVRA_GUID_CLIENT, TEVRA_GUID_UNREGISTERED, xPackages[0].xData,
                false, 0, 7.0f);
    Tevra_Network::Update();
    ASSERT_EQ(s_xDelivered.size(), 1u);
    EXPECT_EQ(s_xDelivered[0].xRecord, Bytes(Quantised(xRecord)));
    EXPECT_FLOAT_EQ(s_xDelivered[0].fTime, 7.0f);

    // Its destruction takes its record with it.
    ASSERT_NE(ClientState(THING), nullptr);
    pxClient->Destroy();
    Frame();
    EXPECT_EQ(ClientState(THING), nullptr);
}

TEST_F(NetMsgSystemTest, AClientSeesEveryMoverMoveSmoothlyWhenThePackagesAreFull)
{
    Tevra_NetMsg_System::WorldQueries xQueries;
    xQueries.pfnGetEntityPosition = &GetPosition;
    Tevra_NetMsg_System::SetWorldQueries(xQueries);

    // Movers walk circles of 15 m at 4 m/s, spread from the player out to 450 m, or all crowded round it: more
    // than two packages a send can hold, so entries wait their turn.
    const struct
    {
        const char* pcWhat;
        u32 uMovers;
        f32 fSpread;    // metres between one mover's centre and the next one's
        f32 fLongestGap; // seconds between two records of a mover
    } axCases[] = {
        {"300 spread out", 300, 1.5f, 0.55f},
        {"700 crowded", 700, 0.0f, 0.8f}, // three and a half times what the packages hold
    };
    constexpr f32 RADIUS = 15.0f;
    constexpr f32 SPEED = 4.0f;
    Tevra_Guid uFirst = THING;
    for (const auto& rxCase : axCases)
    {
        // GUIDs of client halves destroyed a moment ago are not built again: each case has its own.
        uFirst += 1000;
        StartHost(true);
        s_xDelivered.clear();
        s_xPositions[PLAYER] = {0.0f, 0.0f, 0.0f};
        auto Where = [&](u32 uMover, f32 fTime) {
            const f32 fCentre = 10.0f + static_cast<f32>(uMover) * rxCase.fSpread;
            const f32 fAngle = static_cast<f32>(uMover) * 0.7f + fTime * SPEED / RADIUS;
            return Tevra_Vector_3(fCentre * 0.6f + RADIUS * std::cos(fAngle), 0.5f,
                                  fCentre * 0.8f + RADIUS * std::sin(fAngle));
        };
        std::vector<RecordingClient*> xClients;
        for (u32 u = 0; u < rxCase.uMovers; ++u)
            xClients.push_back(TEVRA_NEW RecordingClient(uFirst + u));

        constexpr u32 ROUNDS = 80; // 8 s: every mover's first full update and more
        for (u32 uRound = 0; uRound < ROUNDS; ++uRound)
        {
            Tick(100);
            const f32 fNow = Tevra_Timers::GetGlobalTime();
            const std::vector<FakeSentMessage> xPackages = Round([&] {
                for (u32 u = 0; u < rxCase.uMovers; ++u)
                {
                    ThingRecord xRecord;
                    xRecord.xPosition = Where(u, fNow);
                    s_xPositions[uFirst + u] = xRecord.xPosition;
                    Send(uFirst + u, Bytes(xRecord));
                }
            });
            EXPECT_LE(xPackages.size(), Tevra_NetMsg_System::MAX_PACKAGES_PER_RECEIVER);
            for (const FakeSentMessage& rxPackage : xPackages)
                Receive(rxPackage);
        }

        // Each mover's records in time order: none missing for long, each where the mover was at its time, and
        // the straight line between two of them never far from the circle.
        std::map<Tevra_Guid, std::vector<std::pair<f32, Tevra_Vector_3>>> xSeen;
        for (const Delivered& rxDelivered : s_xDelivered)
        {
            ThingRecord xRecord;
            std::memcpy(&xRecord, rxDelivered.xRecord.data(), sizeof(xRecord));
            xSeen[rxDelivered.uGuid].push_back({rxDelivered.fTime, xRecord.xPosition});
        }
        ASSERT_EQ(xSeen.size(), rxCase.uMovers) << rxCase.pcWhat;
        f32 fLongestGap = 0.0f;
        f32 fWorstRecord = 0.0f;
        f32 fWorstBetween = 0.0f;
        for (auto& [uGuid, xRecords] : xSeen)
        {
            const u32 uMover = uGuid - uFirst;
            for (size_t u = 0; u < xRecords.size(); ++u)
            {
                const auto& [fTime, xPosition] = xRecords[u];
                fWorstRecord = std::max(fWorstRecord, (xPosition - Where(uMover, fTime)).Magnitude());
                if (u == 0 || fTime < 3.0f) // past the last first full update
                    continue;
                const auto& [fBefore, xBefore] = xRecords[u - 1];
                fLongestGap = std::max(fLongestGap, fTime - fBefore);
                for (f32 fPart = 0.25f; fPart < 1.0f; fPart += 0.25f)
                {
                    const Tevra_Vector_3 xShown = xBefore + (xPosition - xBefore) * fPart;
                    const f32 fAt = fBefore + (fTime - fBefore) * fPart;
                    fWorstBetween = std::max(fWorstBetween, (xShown - Where(uMover, fAt)).Magnitude());
                }
            }
        }
        EXPECT_LE(fLongestGap, rxCase.fLongestGap) << rxCase.pcWhat;
        EXPECT_LE(fWorstRecord, 0.11f) << rxCase.pcWhat; // sixteenths of a metre on two axes
        EXPECT_LE(fWorstBetween, 0.2f) << rxCase.pcWhat;

        for (RecordingClient* pxClient : xClients)
            TEVRA_DELETE(pxClient);
        StartNetwork(eRole::SinglePlayer);
    }
}
