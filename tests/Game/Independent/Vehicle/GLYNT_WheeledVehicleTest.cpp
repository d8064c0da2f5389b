// The wheeled vehicle on a host with one remote machine: its saved record, the damage rules and wreck poses, the
// one-shot events of its update record, the host's check on its level messages, what its scene's movement asks of
// it (kept going on a link, burning out, destroyed on request, a scripted pose from its start), and its client
// half's explosion and gears.

#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ClientEntity_WheeledVehicle.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ServerEntity_WheeledVehicle.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_WheeledVehicleRecords.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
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
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr Tevra_Guid WHEELED_REMOTE_PLAYER = 1001;
constexpr Tevra_Guid WHEELED_HUMVEE = 100500;
constexpr Tevra_Guid WHEELED_SOLDIER = 100600;

class WheeledTestActor : public GLYNT_ServerEntity_Actor
{
public:
    WheeledTestActor(Tevra_Guid uGuid, s32 iTeam)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), GLYNT_ServerEntity_Actor(uGuid, GLYNTEntityClass_NPC),
          m_iTeam(iTeam)
    {
    }
    s32 GetTeam() const override { return m_iTeam; }

private:
    s32 m_iTeam;
};

bool WheeledIgnoreMessage(Tevra_Message*)
{
    return true;
}

GLYNT_DamageRecord WheeledShot(f32 fAmount, Tevra_Guid uAttacker)
{
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = fAmount;
    xRecord.m_uAttacker = uAttacker;
    xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_SCRIPTED;
    return xRecord;
}
} // namespace

class WheeledVehicleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, WheeledIgnoreMessage, WheeledIgnoreMessage, 1, 8, 4, nullptr));
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        Tevra_Entity_System::Init();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(
            [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
        Tevra_Animation_System::Initialise();
    }
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        Tevra_Animation_System::Shutdown();
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }
    static GLYNT_ServerEntity_WheeledVehicle* MakeVehicle(Tevra_Guid uGuid, s32 iType)
    {
        return GLYNT_ServerEntity_WheeledVehicle::CreateAtStartPoint(uGuid, TEVRA_GUID_UNREGISTERED,
                                                                     TEVRA_GUID_UNREGISTERED,
                                                                     Tevra_Vector_3(1.0f, 0.0f, 2.0f), 0.0f, iType, false);
    }
    static void SendLocal(u16 uMessageId, Tevra_Guid uTo)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 0, 0);
        ASSERT_NE(pxMessage, nullptr);
        pxMessage->SetTo(uTo);
        pxMessage->SetFrom(uTo);
        Tevra_Entity_Server::FindEntity(uTo)->HandleMessage(pxMessage);
        Tevra_Network::FreeMessage(pxMessage);
    }
    // A record of the vehicle's update as the clients receive it (the create record when bCreate).
    static Tevra_Message* MakeClientMessage(const GLYNT_ServerEntity_WheeledVehicle& rxVehicle, bool bCreate)
    {
        std::vector<u8> xData(bCreate ? GLYNT_WheeledVehicle_CreateData::SIZE : GLYNT_WheeledVehicle_UpdateData::SIZE);
        Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
        GLYNT_WheeledVehicle_CreateData xCreate;
        rxVehicle.FillUpdate(xCreate.m_xUpdate);
        xCreate.m_iType = rxVehicle.GetType();
        if (bCreate)
            xCreate.Write(xWriter);
        else
            xCreate.m_xUpdate.Write(xWriter);
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(bCreate ? u16{GLYNT_MSG_CLIENTCREATE} : u16{TEVRA_MSG_CLIENTUPDATE},
                                                                static_cast<u32>(xData.size()),
                                                                GLYNTEntityClass_WheeledVehicle);
        std::copy(xData.begin(), xData.end(), static_cast<u8*>(pxMessage->GetData()));
        pxMessage->SetFrom(rxVehicle.GetGuid() + 50);
        pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
        return pxMessage;
    }

    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
};

TEST_F(WheeledVehicleTest, ARecordRoundTripsAndABadOneIsRefused)
{
    GLYNT_ServerEntity_WheeledVehicle* pxHumvee = MakeVehicle(WHEELED_HUMVEE, 1);
    ASSERT_NE(pxHumvee, nullptr);
    EXPECT_FLOAT_EQ(pxHumvee->GetHealth(), 249.0f);
    EXPECT_EQ(pxHumvee->GetTeam(), 1);
    EXPECT_EQ(pxHumvee->GetMaxNumAttachedActors(), 1);
    SendLocal(GLYNT_MSG_WHEELEDVEHICLE_ALTWRECK_ON, WHEELED_HUMVEE);
    SendLocal(GLYNT_MSG_VEHICLE_ENGINEOFF, WHEELED_HUMVEE);
    pxHumvee->ApplyDamage(WheeledShot(150.0f, TEVRA_GUID_UNREGISTERED));
    ASSERT_EQ(pxHumvee->GetDamageState(), 1u); // 99 of 249 left
    std::vector<u8> xBytes(pxHumvee->GetChunkBufferSize());
    {
        Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
        pxHumvee->WriteChunkBuffer(xOut);
        EXPECT_FALSE(xOut.HasFailed());
    }
    {
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        auto* pxCopy = dynamic_cast<GLYNT_ServerEntity_WheeledVehicle*>(
            GLYNT_ServerEntity_WheeledVehicle::CreateFromChunk(WHEELED_HUMVEE + 1, xIn));
        ASSERT_NE(pxCopy, nullptr);
        EXPECT_EQ(pxCopy->GetType(), 1);
        EXPECT_EQ(pxCopy->GetDamageState(), 1u);
        EXPECT_EQ(pxCopy->GetWheeledFlags(), pxHumvee->GetWheeledFlags());
        EXPECT_NE(pxCopy->GetWheeledFlags() & GLYNT_ServerEntity_WheeledVehicle::WHEELED_FLAG_ENGINE_OFF, 0u);
    }
    // Words of the vehicle's own part that no vehicle can hold refuse the record: no vehicle is made.
    struct Case
    {
        u32 uOffset;
        u32 uValue;
    };
    const Case axBad[] = {{0, 12}, {4, 9}, {8, 5}, {12, 0x7FC00000u}, {16, 0x40}, {32, 0x7F800000u}};
    Tevra_Guid uGuid = WHEELED_HUMVEE + 10;
    for (const Case& rxCase : axBad)
    {
        std::vector<u8> xBad = xBytes;
        Tevra_RecordWriter xWriter(xBad.data() + rxCase.uOffset, 4);
        xWriter.WriteU32(rxCase.uValue);
        InputRefusalCapture xRefusals;
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBad.size()), static_cast<const void*>(xBad.data()));
        EXPECT_EQ(GLYNT_ServerEntity_WheeledVehicle::CreateFromChunk(++uGuid, xIn), nullptr) << rxCase.uOffset;
        EXPECT_GE(xRefusals.Count(), 1u) << rxCase.uOffset;
    }
    // Cut short.
    InputRefusalCapture xRefusals;
    Tevra_Chunk_MemoryStream xShort(40, static_cast<const void*>(xBytes.data()));
    EXPECT_EQ(GLYNT_ServerEntity_WheeledVehicle::CreateFromChunk(++uGuid, xShort), nullptr);
}

TEST_F(WheeledVehicleTest, DamageStatesFriendlyFireAndWreckPoses)
{
    struct StateCase
    {
        f32 fFraction;
        u32 uState;
    };
    const StateCase axStates[] = {{0.51f, 0}, {0.5f, 1}, {0.21f, 1}, {0.2f, 2}, {0.02f, 2}, {0.01f, 3}, {0.001f, 3},
                                  {0.0f, 4}};
    for (const StateCase& rxCase : axStates)
        EXPECT_EQ(GLYNT_ServerEntity_WheeledVehicle::DamageStateFor(rxCase.fFraction), rxCase.uState) << rxCase.fFraction;

    // Team 1 shooting a team-1 vehicle does a fifth of the damage; team 2 all of it.
    GLYNT_ServerEntity_WheeledVehicle* pxHumvee = MakeVehicle(WHEELED_HUMVEE, 1);
    TEVRA_NEW WheeledTestActor(WHEELED_SOLDIER, 1);
    TEVRA_NEW WheeledTestActor(WHEELED_SOLDIER + 1, 2);
    pxHumvee->ApplyDamage(WheeledShot(100.0f, WHEELED_SOLDIER));
    EXPECT_FLOAT_EQ(pxHumvee->GetHealth(), 229.0f);
    pxHumvee->ApplyDamage(WheeledShot(100.0f, WHEELED_SOLDIER + 1));
    EXPECT_FLOAT_EQ(pxHumvee->GetHealth(), 129.0f);

    // Wreck poses 1..3, or 4..6 with the alternative set; an exploded vehicle stays in its pose.
    for (s32 iRun = 0; iRun < 6; ++iRun)
    {
        const bool bAlternative = (iRun & 1) != 0;
        GLYNT_ServerEntity_WheeledVehicle* pxTruck = MakeVehicle(WHEELED_HUMVEE + 20 + static_cast<Tevra_Guid>(iRun), 4);
        if (bAlternative)
            SendLocal(GLYNT_MSG_WHEELEDVEHICLE_ALTWRECK_ON, pxTruck->GetGuid());
        pxTruck->Explode();
        const u32 uPose = pxTruck->GetState();
        EXPECT_GE(uPose, bAlternative ? 4u : 1u) << iRun;
        EXPECT_LE(uPose, bAlternative ? 6u : 3u) << iRun;
        pxTruck->Explode();
        EXPECT_EQ(pxTruck->GetState(), uPose);
        EXPECT_NE(pxTruck->GetWheeledFlags() & GLYNT_ServerEntity_WheeledVehicle::WHEELED_FLAG_EXPLODED, 0u);
    }
}

TEST_F(WheeledVehicleTest, EventsGoOutInOneUpdateAndOnlyTheHostSetsThem)
{
    GLYNT_ServerEntity_WheeledVehicle* pxHumvee = MakeVehicle(WHEELED_HUMVEE, 1);
    {
        // Another machine's level messages are refused with a report and change nothing.
        RemoteReportCapture xReports;
        FakeReceive(1, GLYNT_MSG_WHEELEDVEHICLE_SOUNDCUE, WHEELED_HUMVEE, WHEELED_REMOTE_PLAYER, {});
        FakeReceive(1, GLYNT_MSG_VEHICLE_ENGINEOFF, WHEELED_HUMVEE, WHEELED_REMOTE_PLAYER, {});
        Tevra_Network::Update();
        EXPECT_EQ(pxHumvee->GetWheeledFlags(), 0u);
        EXPECT_GE(xReports.Count(), 1u);
    }
    SendLocal(GLYNT_MSG_WHEELEDVEHICLE_SOUNDCUE, WHEELED_HUMVEE);
    SendLocal(GLYNT_MSG_VEHICLE_ENGINEOFF, WHEELED_HUMVEE);
    pxHumvee->Explode();
    GLYNT_WheeledVehicle_UpdateData xData;
    pxHumvee->FillUpdate(xData);
    EXPECT_EQ(xData.m_uEvents, 7u);
    pxHumvee->SendClientUpdate();
    pxHumvee->FillUpdate(xData);
    // The cue and the explosion went out once; the engine stays off; the wreck pose stays in the state.
    EXPECT_EQ(xData.m_uEvents, static_cast<u32>(GLYNT_WheeledVehicle_UpdateData::EVENT_ENGINE_OFF));
    EXPECT_GE(xData.m_uState, 1u);
    EXPECT_LE(xData.m_uState, 3u);
}

TEST_F(WheeledVehicleTest, AClientThatMissedTheExplosionExplodesOnceOnTheWreckState)
{
    GLYNT_ServerEntity_WheeledVehicle* pxHumvee = MakeVehicle(WHEELED_HUMVEE, 1);
    InputRefusalCapture xRefusals; // the test has no level: no table, no skin
    Tevra_Message* pxCreate = MakeClientMessage(*pxHumvee, true);
    auto* pxClient = dynamic_cast<GLYNT_ClientEntity_WheeledVehicle*>(
        GLYNT_ClientEntity_WheeledVehicle::CreateFromMessage(pxCreate));
    Tevra_Network::FreeMessage(pxCreate);
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetType(), 1);
    EXPECT_FALSE(pxClient->HasExploded());

    // The record with the explosion's event is lost; the next one shows the wreck.
    pxHumvee->Explode();
    pxHumvee->SendClientUpdate();
    Tevra_Message* pxUpdate = MakeClientMessage(*pxHumvee, false);
    pxUpdate->SetSentTime(1.0f);
    EXPECT_TRUE(pxClient->HandleMessage(pxUpdate));
    Tevra_Network::FreeMessage(pxUpdate);
    EXPECT_TRUE(pxClient->HasExploded());
    EXPECT_EQ(pxClient->GetState(), pxHumvee->GetState());

    // A vehicle first seen as a wreck blew up out of sight.
    Tevra_Message* pxWrecked = MakeClientMessage(*pxHumvee, true);
    auto* pxLate = dynamic_cast<GLYNT_ClientEntity_WheeledVehicle*>(
        GLYNT_ClientEntity_WheeledVehicle::CreateFromMessage(pxWrecked));
    Tevra_Network::FreeMessage(pxWrecked);
    ASSERT_NE(pxLate, nullptr);
    EXPECT_TRUE(pxLate->HasExploded());
}

TEST_F(WheeledVehicleTest, TheGearBoxShiftsAtThreeSevenAndTwelve)
{
    struct GearCase
    {
        u32 uFrom;
        f32 fSpeed;
        u32 uTo;
    };
    const GearCase axGears[] = {{0, 2.9f, 0}, {0, 3.1f, 1}, {0, 7.5f, 2}, {1, 12.5f, 3},
                                {3, 11.9f, 2}, {2, 6.9f, 1}, {1, 2.9f, 0}, {0, 50.0f, 3}};
    for (const GearCase& rxCase : axGears)
        EXPECT_EQ(GLYNT_ClientEntity_WheeledVehicle::ShiftGear(rxCase.uFrom, rxCase.fSpeed), rxCase.uTo)
            << rxCase.uFrom << " at " << rxCase.fSpeed;
    struct RowCase
    {
        s32 iType;
        s32 iRow;
    };
    const RowCase axRows[] = {{0, 0}, {9, 0}, {1, 1}, {3, 2}, {7, 3}, {6, 4}, {11, 5}, {12, -1}};
    for (const RowCase& rxCase : axRows)
        EXPECT_EQ(GLYNT_ClientEntity_WheeledVehicle::GetTableRow(rxCase.iType), rxCase.iRow) << rxCase.iType;
}

// Vehicles driven by a scene: each with its AI system and the movement the scene steers it by.
class WheeledSceneTest : public WheeledVehicleTest
{
protected:
    void SetUp() override
    {
        WheeledVehicleTest::SetUp();
        m_xPreviousHooks = GLYNT_Actor_Hooks::Get();
        GLYNT_ActorHooks xHooks = m_xPreviousHooks;
        xHooks.pfnCreateAI = &GLYNT_AI_System::Create;
        GLYNT_Actor_Hooks::SetHooks(xHooks);
        Frame();
    }
    void TearDown() override
    {
        GLYNT_Actor_Hooks::SetHooks(m_xPreviousHooks);
        WheeledVehicleTest::TearDown();
    }
    // A humvee with its movement; on its scene's link when bOnLink.
    static GLYNT_ServerEntity_WheeledVehicle* MakeDriven(Tevra_Guid uGuid, bool bOnLink)
    {
        GLYNT_ServerEntity_WheeledVehicle* pxVehicle = MakeVehicle(uGuid, 1);
        GLYNT_AI_System* pxAI = pxVehicle ? GLYNT_AI_System::Of(*pxVehicle) : nullptr;
        if (!pxAI)
            return nullptr;
        pxAI->Initialise();
        if (!pxAI->GetMovement())
            return nullptr;
        pxAI->GetMovement()->SetOnLinkFlag(bOnLink);
        return pxVehicle;
    }
    static GLYNT_AI_Movement& MovementOf(const GLYNT_ServerEntity_WheeledVehicle& rxVehicle)
    {
        return *GLYNT_AI_System::Of(rxVehicle)->GetMovement();
    }
    void Frame()
    {
        m_xClock.AdvanceMs(100);
        Tevra_Timers::UpdateFrameTime();
    }

    TestClock m_xClock;
    GLYNT_ActorHooks m_xPreviousHooks;
};

TEST_F(WheeledSceneTest, AWreckOnItsLinkIsKeptGoingAndBurnsOutInASecond)
{
    GLYNT_ServerEntity_WheeledVehicle* pxHumvee = MakeDriven(WHEELED_HUMVEE, true);
    ASSERT_NE(pxHumvee, nullptr);
    // Shot to pieces on its link: it lives on at a sliver of health, not yet blown up.
    pxHumvee->ApplyDamage(WheeledShot(1000.0f, TEVRA_GUID_UNREGISTERED));
    EXPECT_GT(pxHumvee->GetHealth(), 0.0f);
    EXPECT_EQ(pxHumvee->GetDrivingState(), 3u);
    pxHumvee->Update();
    EXPECT_FALSE(pxHumvee->HasWreckBegun());
    EXPECT_EQ(pxHumvee->GetState(), 0u);

    // The link's travel counts its burn-out down: it blows up at the first step and is destroyed when its second
    // has run out, slowing all the way.
    const f32 fFrame = Tevra_Timers::GetGameFrameTime();
    ASSERT_GT(fFrame, 0.0f);
    f32 fLeft = pxHumvee->UpdateWreckCountdown();
    EXPECT_NEAR(fLeft, 1.0f - fFrame, 1e-4f);
    EXPECT_TRUE(pxHumvee->HasWreckBegun());
    EXPECT_GE(pxHumvee->GetState(), 1u);
    EXPECT_LE(pxHumvee->GetState(), 3u);
    while (pxHumvee->GetDamageState() != 4 && fLeft > 0.0f)
    {
        Frame();
        const f32 fNext = pxHumvee->UpdateWreckCountdown();
        EXPECT_LT(fNext, fLeft);
        fLeft = fNext;
    }
    EXPECT_EQ(fLeft, 0.0f);
    EXPECT_EQ(pxHumvee->GetDamageState(), 4u);
    EXPECT_LE(pxHumvee->GetHealth(), 0.0f);
    EXPECT_EQ(pxHumvee->UpdateWreckCountdown(), 0.0f) << "destroyed once";

    // A wreck kept going whose scene lets go of it goes up at its next update; one shot to pieces off any link at
    // once.
    GLYNT_ServerEntity_WheeledVehicle* pxKept = MakeDriven(WHEELED_HUMVEE + 1, true);
    ASSERT_NE(pxKept, nullptr);
    pxKept->ApplyDamage(WheeledShot(1000.0f, TEVRA_GUID_UNREGISTERED));
    MovementOf(*pxKept).SetOnLinkFlag(false);
    pxKept->Update();
    EXPECT_TRUE(pxKept->HasWreckBegun());
    EXPECT_EQ(pxKept->GetDamageState(), 4u);
    GLYNT_ServerEntity_WheeledVehicle* pxParked = MakeDriven(WHEELED_HUMVEE + 2, false);
    ASSERT_NE(pxParked, nullptr);
    pxParked->ApplyDamage(WheeledShot(1000.0f, TEVRA_GUID_UNREGISTERED));
    EXPECT_TRUE(pxParked->HasWreckBegun());
    EXPECT_EQ(pxParked->GetDamageState(), 4u);
}

TEST_F(WheeledSceneTest, ItsMovementAsksForItsDestructionAndItsScriptedPoseWaitsForItsStart)
{
    GLYNT_ServerEntity_WheeledVehicle* pxHumvee = MakeDriven(WHEELED_HUMVEE, false);
    ASSERT_NE(pxHumvee, nullptr);
    // A scripted pose starts once the template clock has passed the sequence's start.
    GLYNT_AnimSequenceRecord xSequence;
    xSequence.m_uSequenceID = 3;
    xSequence.m_fStartTime = Tevra_Timers::GetGameTime() + 0.15f;
    pxHumvee->SetAnimationSequence(xSequence);
    pxHumvee->Update();
    EXPECT_EQ(pxHumvee->GetState(), 0u);
    Frame();
    Frame();
    pxHumvee->Update();
    EXPECT_EQ(pxHumvee->GetState(), static_cast<u32>(GLYNT_ServerEntity_WheeledVehicle::STATE_SCRIPTED));

    // Asked to go by its movement as its scene drives it along a link: it blows up there and then, and is destroyed
    // once its sequence has ended.
    GLYNT_AI_Movement& rxMovement = MovementOf(*pxHumvee);
    rxMovement.SetDriveOption(true);
    rxMovement.SetOnLinkFlag(true);
    pxHumvee->Update();
    EXPECT_EQ(pxHumvee->GetState(), static_cast<u32>(GLYNT_ServerEntity_WheeledVehicle::STATE_DESTROYED_BY_MOVEMENT));
    EXPECT_TRUE(pxHumvee->HasWreckBegun());
    EXPECT_GT(pxHumvee->GetHealth(), 0.0f);
    rxMovement.SetOnLinkFlag(true);
    pxHumvee->Update();
    EXPECT_GT(pxHumvee->GetHealth(), 0.0f) << "its sequence still plays";
    pxHumvee->SetAnimationSequence(GLYNT_AnimSequenceRecord());
    rxMovement.SetOnLinkFlag(true);
    pxHumvee->Update();
    EXPECT_EQ(pxHumvee->GetDamageState(), 4u);
    EXPECT_LE(pxHumvee->GetHealth(), 0.0f);
}
