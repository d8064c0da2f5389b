// The boat on a host with one remote machine: its types, its saved record and a destroyed target that stays still
// (also when loaded so), the host's check on its engine messages, and its client half's team and engine flag.

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Vehicle/Boat/GLYNT_ClientEntity_Boat.h"
#include "Game/Independent/Vehicle/Boat/GLYNT_ServerEntity_Boat.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Sender of the engine-off message that the host must refuse in the last test, standing for the
// player on the machine connected in SetUp.
constexpr Tevra_Guid BOAT_REMOTE_PLAYER = 1001;
// Base GUID. Tests add small offsets to it so that boats alive at the same time never share one.
constexpr Tevra_Guid BOAT_TARGET = 100800;

bool BoatIgnoreMessage(Tevra_Message*)
{
    return true;
}
} // namespace

class BoatTest : public ::testing::Test
{
protected:
    // The fake transport has to exist before the network starts, and the network runs before the
    // entity and dynamics systems come up. A fatal failure at Start skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, BoatIgnoreMessage, BoatIgnoreMessage, 1, 8, 4, nullptr));
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        // Reports the handle just taken as connected, from 0x7F000001, which is 127.0.0.1.
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        Tevra_Entity_System::Init();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        // Whatever extents are asked for, the answer is the default collision object, so boats get
        // a shape without any level content. The lambda asks the entity system, so it is only
        // usable while that system is up.
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(
            [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
        Tevra_Animation_System::Initialise();
    }
    void TearDown() override
    {
        // The tests never delete their boats, so entities go first, while the animation and
        // dynamics systems they use are still up.
        Tevra_Entity_System::Shutdown();
        Tevra_Animation_System::Shutdown();
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
        m_pxTransport.reset();
        // Start may have failed in SetUp, so the network is stopped only if it came up.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }
    static GLYNT_ServerEntity_Boat* MakeBoat(Tevra_Guid uGuid, s32 iType)
    {
        // Every boat is made at the same point, so any difference in height between two of them
        // comes from their type. A refused type gives null.
        return GLYNT_ServerEntity_Boat::CreateAtStartPoint(uGuid, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED,
                                                           Tevra_Vector_3(50.0f, 0.05f, -50.0f), 0.0f, iType, false);
    }
    static bool IsFrozen(const GLYNT_ServerEntity_Boat& rxBoat)
    {
        // A boat without a dynamics block counts as not frozen, so true proves both that the block
        // exists and that it is excluded.
        const Tevra_Dynamic_Object* pxBlock = rxBoat.GetDynamicsBlock();
        return pxBlock && pxBlock->IsExcluded();
    }
    static std::vector<u8> Save(const GLYNT_ServerEntity_Boat& rxBoat)
    {
        // The boat states its own record size and the stream gets exactly that many bytes. A
        // failed write marks the test as failed but still returns the buffer.
        std::vector<u8> xBytes(rxBoat.GetChunkBufferSize());
        Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
        rxBoat.WriteChunkBuffer(xOut);
        EXPECT_FALSE(xOut.HasFailed());
        return xBytes;
    }
    static GLYNT_ServerEntity_Boat* Load(const std::vector<u8>& xBytes, Tevra_Guid uGuid)
    {
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        // The cast passes null through, so a refused record reaches the caller as null.
        return dynamic_cast<GLYNT_ServerEntity_Boat*>(GLYNT_ServerEntity_Boat::CreateFromChunk(uGuid, xIn));
    }

    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
};

TEST_F(BoatTest, EachTypeHasItsTeamSeatsAndHealth)
{
    struct Case
    {
        s32 iType;
        s32 iTeam;
        s32 iSeats;
        bool bStanding;
        bool bPushes;
        f32 fHealth;
    };
    const Case axCases[] = {{0, 2, 6, true, true, 249.0f},
                            {1, 1, 6, true, true, 1000000.0f},
                            {2, 2, 0, false, false, 20.0f}};
    Tevra_Guid uGuid = BOAT_TARGET;
    for (const Case& rxCase : axCases)
    {
        // The GUID is raised before use: types 0, 1 and 2 become 100801, 100802 and 100803. The
        // lookups by offset below rely on this order of cases.
        GLYNT_ServerEntity_Boat* pxBoat = MakeBoat(++uGuid, rxCase.iType);
        ASSERT_NE(pxBoat, nullptr);
        EXPECT_EQ(pxBoat->GetTeam(), rxCase.iTeam) << rxCase.iType;
        EXPECT_EQ(pxBoat->GetMaxNumAttachedActors(), rxCase.iSeats) << rxCase.iType;
        EXPECT_EQ(pxBoat->CarriesSemiAttached(), rxCase.bStanding) << rxCase.iType;
        EXPECT_EQ(pxBoat->PushesActors(), rxCase.bPushes) << rxCase.iType;
        EXPECT_EQ(pxBoat->GetHealth(), rxCase.fHealth) << rxCase.iType;
    }
    // A target sits 0.6 m higher than the others.
    Tevra_Vector_3 xTarget;
    Tevra_Vector_3 xSpeedboat;
    GLYNT_ServerEntity_Boat::FindEntity(BOAT_TARGET + 3)->GetPosition(xTarget);
    GLYNT_ServerEntity_Boat::FindEntity(BOAT_TARGET + 1)->GetPosition(xSpeedboat);
    // y points down, so the higher boat has the smaller y and the difference is positive: with the
    // speedboat at 0.05, a rise of 0.6 puts the target at -0.55.
    EXPECT_NEAR(xSpeedboat.y - xTarget.y, GLYNT_ServerEntity_Boat::TARGET_RISE, 1e-5f);
    InputRefusalCapture xRefusals;
    // Type 3 is the first past the table's last. The capture must already be alive to count the
    // refusal.
    EXPECT_EQ(MakeBoat(++uGuid, 3), nullptr);
    EXPECT_GE(xRefusals.Count(), 1u);
}

TEST_F(BoatTest, AShotDownTargetStaysStillAlsoWhenLoaded)
{
    GLYNT_ServerEntity_Boat* pxTarget = MakeBoat(BOAT_TARGET, 2);
    ASSERT_NE(pxTarget, nullptr);
    EXPECT_FALSE(IsFrozen(*pxTarget));
    // A live target loads live.
    const std::vector<u8> xAfloat = Save(*pxTarget);
    // The copy needs a GUID of its own because the original is still alive.
    GLYNT_ServerEntity_Boat* pxCopy = Load(xAfloat, BOAT_TARGET + 1);
    ASSERT_NE(pxCopy, nullptr);
    EXPECT_EQ(pxCopy->GetType(), 2);
    EXPECT_FALSE(IsFrozen(*pxCopy));

    pxTarget->SetHealth(0.0f);
    // Destruction is driven by hand and no frame runs afterwards, so the block must already be
    // excluded when this call returns.
    pxTarget->OnDestroyed();
    EXPECT_TRUE(IsFrozen(*pxTarget));
    // Nobody calls OnDestroyed on the loaded boat, so its stillness can come only from the saved
    // record.
    GLYNT_ServerEntity_Boat* pxSunk = Load(Save(*pxTarget), BOAT_TARGET + 2);
    ASSERT_NE(pxSunk, nullptr);
    EXPECT_TRUE(IsFrozen(*pxSunk));

    // A type no boat has, or a record cut short, makes no boat.
    std::vector<u8> xBad = xAfloat;
    // Overwrites just the leading four bytes, the type, and leaves the rest of a good record
    // intact.
    Tevra_RecordWriter xWriter(xBad.data(), 4);
    xWriter.WriteU32(3);
    InputRefusalCapture xRefusals;
    EXPECT_EQ(Load(xBad, BOAT_TARGET + 3), nullptr);
    // Three bytes end inside the four-byte type, so not even the first field can be read.
    EXPECT_EQ(Load(std::vector<u8>(xAfloat.begin(), xAfloat.begin() + 3), BOAT_TARGET + 4), nullptr);
    EXPECT_GE(xRefusals.Count(), 2u);
}

TEST_F(BoatTest, OnlyTheHostSwitchesTheEngineAndTheClientFollows)
{
    GLYNT_ServerEntity_Boat* pxBoat = MakeBoat(BOAT_TARGET, 1);
    ASSERT_NE(pxBoat, nullptr);
    {
        RemoteReportCapture xReports;
        // The remote player asks for engine off. The host must leave the engine running and report
        // the sender.
        FakeReceive(1, GLYNT_MSG_VEHICLE_ENGINEOFF, BOAT_TARGET, BOAT_REMOTE_PLAYER, {});
        Tevra_Network::Update();
        EXPECT_TRUE(pxBoat->IsEngineOn());
        EXPECT_GE(xReports.Count(), 1u);
    }
    InputRefusalCapture xRefusals; // the test has no level: no skin, no sounds
    std::vector<u8> xData(GLYNT_Helicopter_CreateData::SIZE);
    GLYNT_Helicopter_CreateData xCreate;
    // FillUpdate covers only the update part, so the type is set separately.
    pxBoat->FillUpdate(xCreate.m_xUpdate);
    xCreate.m_iType = pxBoat->GetType();
    Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
    xCreate.Write(xWriter);
    Tevra_Message* pxCreate = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_Helicopter_CreateData::SIZE,
                                                           GLYNTEntityClass_Boat);
    std::copy(xData.begin(), xData.end(), static_cast<u8*>(pxCreate->GetData()));
    pxCreate->SetFrom(BOAT_TARGET);
    auto* pxClient = dynamic_cast<GLYNT_ClientEntity_Boat*>(GLYNT_ClientEntity_Boat::CreateFromMessage(pxCreate));
    // Freed before the null check, whose failure would leave the test at once and leak the
    // message.
    Tevra_Network::FreeMessage(pxCreate);
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetType(), 1);
    EXPECT_EQ(pxClient->GetTeam(), 1);
    EXPECT_TRUE(pxClient->IsEngineOn());

    Tevra_Message* pxOff = Tevra_Network::CreateMessage(GLYNT_MSG_VEHICLE_ENGINEOFF, 0, 0);
    // The same message ID as the refused one, but now from the boat itself and handed straight to
    // its handler, which accepts it.
    pxOff->SetTo(BOAT_TARGET);
    pxOff->SetFrom(BOAT_TARGET);
    pxBoat->HandleMessage(pxOff);
    Tevra_Network::FreeMessage(pxOff);
    EXPECT_FALSE(pxBoat->IsEngineOn());
    GLYNT_Helicopter_UpdateData xUpdate;
    // The client half learns of the change only through this fresh record, taken after the host's
    // engine went off.
    pxBoat->FillUpdate(xUpdate);
    Tevra_Message* pxRecord = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_Helicopter_UpdateData::SIZE,
                                                           GLYNTEntityClass_Boat);
    Tevra_RecordWriter xUpdateWriter(static_cast<u8*>(pxRecord->GetData()), GLYNT_Helicopter_UpdateData::SIZE);
    xUpdate.Write(xUpdateWriter);
    pxRecord->SetFrom(BOAT_TARGET);
    pxRecord->SetSentTime(1.0f);
    EXPECT_TRUE(pxClient->HandleMessage(pxRecord));
    Tevra_Network::FreeMessage(pxRecord);
    EXPECT_FALSE(pxClient->IsEngineOn());
}
