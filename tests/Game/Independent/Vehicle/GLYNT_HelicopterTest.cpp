// The helicopter on a host with one remote machine: the shells it lurches from, its buffets on the AI's course
// and the pause after a lurch, its saved record, the host's check on its level messages, and its client half's
// rotor sound, exit prompt, aim and records.

#include "Game/Independent/Dynamics/GLYNT_Dynamics_SelfRightingMechanism.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Sound/GLYNT_SoundLoopTransitionHandler.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ClientEntity_Helicopter.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ServerEntity_Helicopter.h"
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
#include <memory>
#include <vector>

namespace
{
// Runs the helicopter's server half and client half in one process. A fixture starts the global
// engine systems for each test around a fake transport with one connected machine. Tests create
// helicopters on the host and then drive them by stepping the clock or by handing them messages,
// either directly as the host or through the transport as the remote machine. The client half is
// built from records written out of the live server helicopter, so both ends of the format are
// exercised together. The engine state is global, so each test depends on the order in SetUp and
// TearDown.
constexpr Tevra_Guid HELICOPTER_REMOTE_PLAYER = 1001;
// The base guid. Tests that need several helicopters alive at once add small offsets to it, so
// that no two share a guid.
constexpr Tevra_Guid HELICOPTER_BIRD = 100700;

bool HelicopterIgnoreMessage(Tevra_Message*)
{
    return true;
}

// A helicopter whose AI is said to fly it, and whose shells are counted as the test says.
class HelicopterFlown : public GLYNT_ServerEntity_Helicopter
{
public:
    // Tevra_Entity_Server is a virtual base, so this class, being the most derived, has to
    // construct it itself. The arguments the helicopter's own constructor gives that base are
    // ignored here.
    HelicopterFlown(Tevra_Guid uGuid, s32 iType) : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Helicopter),
                                                   GLYNT_ServerEntity_Helicopter(uGuid)
    {
        SetType(iType);
    }
    // Returned by IsMovementActive, so a test can switch the AI's flying on and off between steps
    // without building an AI.
    bool m_bFlown = true;
    u32 m_uShells = 0;
    // Counts calls to ReactToShells, including those that find no shell, which lets a test see
    // when a check happened even if it had no effect.
    u32 m_uShellChecks = 0;

protected:
    bool IsMovementActive() const override { return m_bFlown; }
    // Replaces the search for real shells: it pushes once for each shell the test asked for and
    // returns that number, on which the caller decides between an ordinary buffet and a lurch.
    u32 ReactToShells() override
    {
        ++m_uShellChecks;
        for (u32 u = 0; u < m_uShells; ++u)
            AddShellPushes(Tevra_Vector_3(1.0f, 0.0f, 0.0f));
        return m_uShells;
    }
};
} // namespace

// Holds the engine set-up shared by the tests, with helpers to step a server helicopter, send it a
// message as the host, and pack its state into a client message.
class HelicopterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        // A failure here leaves SetUp at once and the test body is skipped, but TearDown still
        // runs, so TearDown has to cope with a network that did not start.
        ASSERT_TRUE(Tevra_Network::Start(true, true, HelicopterIgnoreMessage, HelicopterIgnoreMessage, 1, 8, 4, nullptr));
        // Connects machine 1 as the remote player's machine. The tests later read what was sent to
        // it with MessagesTo(1) and speak for it with FakeReceive(1, ...).
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        Tevra_Entity_System::Init();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        // Every request for extents gets the default collision object, so helicopters can be
        // created without any model data being loaded.
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(
            [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
        Tevra_Animation_System::Initialise();
        // The push pool is global and may already exist. The flag records whether this fixture
        // made it, so that TearDown shuts down only a pool of its own.
        m_bOwnPushPool = !GLYNT_Dynamics_SelfRightingMechanism::HasPushPool();
        if (m_bOwnPushPool)
            GLYNT_Dynamics_SelfRightingMechanism::InitPushPool();
        Tevra_Timers::SetGameTimeScale(1.0f);
    }
    void TearDown() override
    {
        // Entities go first, while the push pool, animation and dynamics systems still exist. The
        // tests do not delete the helicopters they create.
        Tevra_Entity_System::Shutdown();
        if (m_bOwnPushPool)
            GLYNT_Dynamics_SelfRightingMechanism::ShutdownPushPool();
        Tevra_Animation_System::Shutdown();
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
        m_pxTransport.reset();
        // Stop is called only on a running network, because this also runs after a SetUp that
        // failed to start one.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
        // The time scale is global and one test sets it to 0. Putting it back here keeps a test
        // that ends early from leaving the next one paused.
        Tevra_Timers::SetGameTimeScale(1.0f);
    }
    // One frame of a tenth of a second (none while the game is paused).
    void Step(GLYNT_ServerEntity_Helicopter& rxHelicopter)
    {
        // The clock has to move before UpdateFrameTime, and that before UpdateMotion, or the
        // helicopter would move by the previous frame's time.
        m_xClock.AdvanceMs(100);
        Tevra_Timers::UpdateFrameTime();
        rxHelicopter.UpdateMotion();
    }
    // Calls the entity's HandleMessage directly, bypassing the transport, with the entity as both
    // sender and receiver, so the message counts as the host's own. The entity must exist, since
    // the result of FindEntity is used at once. The message is freed here, after it has been
    // handled.
    static void SendLocal(u16 uMessageId, Tevra_Guid uTo, const std::vector<u8>& xData = {})
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), 0);
        ASSERT_NE(pxMessage, nullptr);
        if (!xData.empty())
            std::copy(xData.begin(), xData.end(), static_cast<u8*>(pxMessage->GetData()));
        pxMessage->SetTo(uTo);
        pxMessage->SetFrom(uTo);
        Tevra_Entity_Server::FindEntity(uTo)->HandleMessage(pxMessage);
        Tevra_Network::FreeMessage(pxMessage);
    }
    // Packs the server helicopter's current state as a client message: the whole create record, or
    // just the update part inside it. Both come from one filled structure, so they agree. The
    // caller passes the message to the client half and then has to free it.
    static Tevra_Message* MakeClientMessage(const GLYNT_ServerEntity_Helicopter& rxHelicopter, bool bCreate,
                                            u32 uExtraBits = 0)
    {
        std::vector<u8> xData(bCreate ? GLYNT_Helicopter_CreateData::SIZE : GLYNT_Helicopter_UpdateData::SIZE);
        Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
        GLYNT_Helicopter_CreateData xCreate;
        rxHelicopter.FillUpdate(xCreate.m_xUpdate);
        xCreate.m_xUpdate.m_uBits |= uExtraBits;
        xCreate.m_iType = rxHelicopter.GetType();
        if (bCreate)
            xCreate.Write(xWriter);
        else
            xCreate.m_xUpdate.Write(xWriter);
        Tevra_Message* pxMessage =
            Tevra_Network::CreateMessage(bCreate ? u16{GLYNT_MSG_CLIENTCREATE} : u16{TEVRA_MSG_CLIENTUPDATE},
                                         static_cast<u32>(xData.size()), GLYNTEntityClass_Helicopter);
        std::copy(xData.begin(), xData.end(), static_cast<u8*>(pxMessage->GetData()));
        // The sender is the helicopter itself, as it would be for a real message, while the
        // receiver is the common guid for client entities.
        pxMessage->SetFrom(rxHelicopter.GetGuid());
        pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
        return pxMessage;
    }

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    bool m_bOwnPushPool = false;
};

TEST_F(HelicopterTest, AShellWithinFortyMetresFlyingWithinTheConeMakesItLurch)
{
    // The helicopter 20 m up; the shell comes from the south, its line tilted off the helicopter by the angle.
    struct Case
    {
        f32 fDistance;
        f32 fDegreesOff;
        bool bLurch;
    };
    // The pairs sit on either side of the limits: 39 m passes and 41 m does not, 20 degrees passes
    // and 25 does not. The last shell is near enough at 20 m but flies directly away.
    const Case axCases[] = {{39.0f, 20.0f, true}, {39.0f, 0.0f, true}, {41.0f, 0.0f, false},
                            {39.0f, 25.0f, false}, {20.0f, 180.0f, false}};
    const Tevra_Vector_3 xHelicopter(0.0f, -20.0f, 0.0f);
    for (const Case& rxCase : axCases)
    {
        const Tevra_Vector_3 xShell(0.0f, -20.0f, -rxCase.fDistance);
        const f32 fOff = rxCase.fDegreesOff * 3.14159265f / 180.0f;
        // Zero degrees is straight north along z, towards the helicopter. At 20 degrees the
        // velocity is about (17.1, 0, 47.0), so after 39 m northwards the line is about 14.2 m
        // east of the helicopter.
        const Tevra_Vector_3 xVelocity(50.0f * std::sin(fOff), 0.0f, 50.0f * std::cos(fOff));
        Tevra_Vector_3 xPush;
        EXPECT_EQ(GLYNT_ServerEntity_Helicopter::GetShellPush(xHelicopter, xShell, xVelocity, xPush), rxCase.bLurch)
            << rxCase.fDistance << " m, " << rxCase.fDegreesOff << " degrees";
        // The push is examined only where a lurch is reported; for the other cases just the
        // returned value counts.
        if (!rxCase.bLurch)
            continue;
        // Away from the shell's line sideways, and upwards (y points down), as a unit vector.
        EXPECT_NEAR(xPush.Magnitude(), 1.0f, 1e-4f);
        EXPECT_LT(xPush.y, 0.0f);
        if (rxCase.fDegreesOff > 0.0f)
            EXPECT_LT(xPush.x, 0.0f); // the line passes east of the helicopter: it goes west
    }
    // A shell that does not move threatens nothing.
    Tevra_Vector_3 xPush;
    EXPECT_FALSE(GLYNT_ServerEntity_Helicopter::GetShellPush(xHelicopter, Tevra_Vector_3(0.0f, -20.0f, -10.0f),
                                                            Tevra_Vector_3(), xPush));
}

// Follows the buffet timer through four stages on one helicopter: paused, not flown, flown, and
// hit by shells. Each stage starts from the state the last one left, so their order matters.
TEST_F(HelicopterTest, BuffetsComeWhileTheAIFliesItAndALurchHoldsThemOffForTenSeconds)
{
    auto* pxBird = TEVRA_NEW HelicopterFlown(HELICOPTER_BIRD, 0);
    ASSERT_NE(pxBird->GetSpring(), nullptr);
    pxBird->SetPosition(Tevra_Vector_3(5.0f, -20.0f, 5.0f));

    // Paused: nothing happens, not even the spring.
    Tevra_Timers::SetGameTimeScale(0.0f);
    // Compared exactly below, because the timer must not be touched at all. The 20 steps would be
    // 2 s of game time if it ran, long enough to bring on a buffet.
    const f32 fTimer = pxBird->GetBuffetTimer();
    for (u32 u = 0; u < 20; ++u)
        Step(*pxBird);
    EXPECT_EQ(pxBird->GetBuffetTimer(), fTimer);
    EXPECT_EQ(pxBird->GetSpring()->GetNumberOfPushes(), 0u);
    Tevra_Timers::SetGameTimeScale(1.0f);

    // Not flown by its AI: the timer holds and no push comes; the spring still runs.
    pxBird->m_bFlown = false;
    for (u32 u = 0; u < 20; ++u)
        Step(*pxBird);
    EXPECT_EQ(pxBird->GetBuffetTimer(), fTimer);
    EXPECT_EQ(pxBird->m_uShellChecks, 0u);
    EXPECT_EQ(pxBird->GetSpring()->GetNumberOfPushes(), 0u);

    // Flown: a buffet within 0.7 s, and again and again; the shake stays an offset about the course.
    pxBird->m_bFlown = true;
    // Eight steps are 0.8 s, just past the longest wait of 0.7 s, so at least one check must have
    // come.
    for (u32 u = 0; u < 8; ++u)
        Step(*pxBird);
    EXPECT_GE(pxBird->m_uShellChecks, 1u);
    for (u32 u = 0; u < 200; ++u)
        Step(*pxBird);
    // Takes the shake off the actual position to recover the course. After 20 s more of buffets it
    // must still be the starting point; a shake that was added into the course would show here as
    // drift. The qualified call asks for the base class's position explicitly.
    const Tevra_Vector_3 xCourse =
        pxBird->Tevra_ServerEntity_PhysicalObject::GetPosition() - pxBird->GetShakeOffset();
    EXPECT_NEAR(xCourse.x, 5.0f, 1e-3f);
    EXPECT_NEAR(xCourse.y, -20.0f, 1e-3f);
    EXPECT_NEAR(xCourse.z, 5.0f, 1e-3f);

    // Two shells at the next check: both push (four pushes), and nothing more is checked or added for 10 s.
    pxBird->m_uShells = 2;
    // The shell count is set before this, so the first check after it is the one that finds the
    // two shells.
    const u32 uChecks = pxBird->m_uShellChecks;
    // Stops in the very frame of the check, before the lockout has begun to run down. That is why
    // the timer can be compared exactly with LURCH_LOCKOUT.
    while (pxBird->m_uShellChecks == uChecks)
        Step(*pxBird);
    EXPECT_EQ(pxBird->GetBuffetTimer(), GLYNT_ServerEntity_Helicopter::LURCH_LOCKOUT);
    // At least four, not exactly four, because pushes from earlier buffets may still be at work in
    // the spring.
    EXPECT_GE(pxBird->GetSpring()->GetNumberOfPushes(), 4u);
    // Clears the shells so that the check after the lockout is an ordinary one and does not start
    // a second lockout.
    pxBird->m_uShells = 0;
    // 99 steps are 9.9 s, still inside the lockout, so the count holds at the one check that found
    // the shells. Three more make 10.2 s and bring exactly one further check. Staying a step clear
    // of 10 s keeps rounding in the summed frame times from deciding the result.
    for (u32 u = 0; u < 99; ++u)
        Step(*pxBird);
    EXPECT_EQ(pxBird->m_uShellChecks, uChecks + 1);
    for (u32 u = 0; u < 3; ++u)
        Step(*pxBird);
    EXPECT_EQ(pxBird->m_uShellChecks, uChecks + 2);
}

// Takes one type 1 helicopter through creation, an engine message from each kind of sender, and
// saving, then loads its record whole, with a bad type and cut short.
TEST_F(HelicopterTest, ARecordRoundTripsAndOnlyTheHostSwitchesTheEngine)
{
    GLYNT_ServerEntity_Helicopter* pxHawk = GLYNT_ServerEntity_Helicopter::CreateAtStartPoint(
        HELICOPTER_BIRD, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(0.0f, -10.0f, 0.0f), 0.0f, 1,
        false);
    ASSERT_NE(pxHawk, nullptr);
    EXPECT_EQ(pxHawk->GetHealth(), GLYNT_ServerEntity_Helicopter::START_POINT_HEALTH);
    EXPECT_EQ(pxHawk->GetMaxNumAttachedActors(), 5);
    EXPECT_TRUE(pxHawk->CarriesSemiAttached());
    EXPECT_EQ(pxHawk->GetTeam(), 1);
    {
        InputRefusalCapture xRefusals;
        // Types run from 0 to 2, so 3 is the first bad one. The result must be null, with at least
        // one refusal reported.
        EXPECT_EQ(GLYNT_ServerEntity_Helicopter::CreateAtStartPoint(HELICOPTER_BIRD + 1, TEVRA_GUID_UNREGISTERED,
                                                                    TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(), 0.0f, 3,
                                                                    false),
                  nullptr);
        EXPECT_GE(xRefusals.Count(), 1u);
    }
    {
        // Another machine's engine message is refused with a report and changes nothing.
        RemoteReportCapture xReports;
        // Comes in through the transport from the remote player, so the check on the sender
        // applies. The same message sent by SendLocal below does switch the engine off, which
        // shows that the sender alone made the difference.
        FakeReceive(1, GLYNT_MSG_VEHICLE_ENGINEOFF, HELICOPTER_BIRD, HELICOPTER_REMOTE_PLAYER, {});
        Tevra_Network::Update();
        EXPECT_TRUE(pxHawk->IsEngineOn());
        EXPECT_GE(xReports.Count(), 1u);
    }
    SendLocal(GLYNT_MSG_VEHICLE_ENGINEOFF, HELICOPTER_BIRD);
    EXPECT_FALSE(pxHawk->IsEngineOn());
    GLYNT_Helicopter_UpdateData xData;
    pxHawk->FillUpdate(xData);
    // Comparing the whole word shows both that the engine's bit is gone and that no other bit came
    // on with it.
    EXPECT_EQ(xData.m_uBits, static_cast<u32>(GLYNT_Helicopter_UpdateData::BIT_EXIT_ALLOWED));

    std::vector<u8> xBytes(pxHawk->GetChunkBufferSize());
    {
        // The cast to void* chooses a stream that writes into xBytes; the const void* further down
        // chooses one that reads. A failed stream here would mean that GetChunkBufferSize gave too
        // little room.
        Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
        pxHawk->WriteChunkBuffer(xOut);
        EXPECT_FALSE(xOut.HasFailed());
    }
    {
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        // Loaded under another guid because the original is still alive. The cast gives null for
        // any other kind of entity, which the assertion below would catch.
        auto* pxCopy = dynamic_cast<GLYNT_ServerEntity_Helicopter*>(
            GLYNT_ServerEntity_Helicopter::CreateFromChunk(HELICOPTER_BIRD + 2, xIn));
        ASSERT_NE(pxCopy, nullptr);
        EXPECT_EQ(pxCopy->GetType(), 1);
        EXPECT_NE(pxCopy->GetSpring(), nullptr);
    }
    // A type no helicopter has, or a record cut short, makes no helicopter.
    for (const u32 uType : {3u, 0xFFFFFFFFu})
    {
        std::vector<u8> xBad = xBytes;
        // The type is the record's first word, so only these four bytes are overwritten and the
        // rest stays valid. 3 lies just above the range and 0xFFFFFFFF is -1 when read as signed,
        // which tries both ends.
        Tevra_RecordWriter xWriter(xBad.data(), 4);
        xWriter.WriteU32(uType);
        InputRefusalCapture xRefusals;
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBad.size()), static_cast<const void*>(xBad.data()));
        EXPECT_EQ(GLYNT_ServerEntity_Helicopter::CreateFromChunk(HELICOPTER_BIRD + 3, xIn), nullptr) << uType;
        EXPECT_GE(xRefusals.Count(), 1u);
    }
    InputRefusalCapture xRefusals;
    // Two bytes end the stream in the middle of the type word, so not even the first field can be
    // read.
    Tevra_Chunk_MemoryStream xShort(2, static_cast<const void*>(xBytes.data()));
    EXPECT_EQ(GLYNT_ServerEntity_Helicopter::CreateFromChunk(HELICOPTER_BIRD + 4, xShort), nullptr);
}

// A machine that asks for the black hawk after the level's last rope command gets that state straight after the
// create message; one that asks before it, a little bird, or a command from another machine, gets none.
TEST_F(HelicopterTest, AMachineThatComesAfterTheRopeCommandIsToldTheRopeState)
{
    const auto Word = [](u32 uValue) {
        std::vector<u8> xData(4);
        Tevra_RecordWriter(xData.data(), 4).WriteU32(uValue);
        return xData;
    };
    // The messages to the remote machine, in order: create and rope state of the helicopter.
    const auto SentFor = [this](Tevra_Guid uHelicopter) {
        // Pushes queued messages out to the transport first; otherwise those just written would be
        // missing from the list.
        Tevra_Network::FlushPending();
        std::vector<std::pair<u16, u32>> xSent;
        for (const FakeSentMessage& rxMessage : m_pxTransport->MessagesTo(1))
            if (rxMessage.uFrom == uHelicopter &&
                (rxMessage.uMessageId == GLYNT_MSG_CLIENTCREATE || rxMessage.uMessageId == GLYNT_MSG_ACTOR_CLIENT_VALUE))
                xSent.emplace_back(rxMessage.uMessageId,
                                   rxMessage.uMessageId == GLYNT_MSG_ACTOR_CLIENT_VALUE ? rxMessage.ReadU32(0) : 0u);
        // Empties the record for every helicopter, not just the one asked about, so each call
        // reports only what was sent since the last.
        m_pxTransport->m_xMessages.clear();
        m_pxTransport->m_xDatagrams.clear();
        return xSent;
    };
    using Sent = std::vector<std::pair<u16, u32>>;
    GLYNT_ServerEntity_Helicopter* pxHawk = GLYNT_ServerEntity_Helicopter::CreateAtStartPoint(
        HELICOPTER_BIRD, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(0.0f, -10.0f, 0.0f), 0.0f, 1,
        false);
    GLYNT_ServerEntity_Helicopter* pxBird = GLYNT_ServerEntity_Helicopter::CreateAtStartPoint(
        HELICOPTER_BIRD + 1, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(0.0f, -10.0f, 9.0f), 0.0f,
        0, false);
    ASSERT_TRUE(pxHawk && pxBird);
    // The result is dropped: this call just clears away whatever creating the helicopters sent.
    SentFor(HELICOPTER_BIRD);
    pxHawk->WriteCreateMessage(HELICOPTER_REMOTE_PLAYER);
    EXPECT_EQ(SentFor(HELICOPTER_BIRD), (Sent{{GLYNT_MSG_CLIENTCREATE, 0u}}));

    // Two commands in a row show that the last one is kept: the state ends at 2, not 0.
    SendLocal(GLYNT_MSG_ACTOR_CLIENT_VALUE, HELICOPTER_BIRD, Word(0));
    SendLocal(GLYNT_MSG_ACTOR_CLIENT_VALUE, HELICOPTER_BIRD, Word(2));
    SendLocal(GLYNT_MSG_ACTOR_CLIENT_VALUE, HELICOPTER_BIRD + 1, Word(2));
    {
        // Another machine's command is refused, and a state the ropes do not have is not kept.
        RemoteReportCapture xReports;
        // Carries 1 where the hawk already holds 2, so accepting it by mistake would show in the
        // state read below.
        FakeReceive(1, GLYNT_MSG_ACTOR_CLIENT_VALUE, HELICOPTER_BIRD, HELICOPTER_REMOTE_PLAYER, Word(1));
        Tevra_Network::Update();
        EXPECT_GE(xReports.Count(), 1u);
    }
    // Sent as the host, so the sender is in order and only the check on the value can refuse it.
    // The states are 0 to 2.
    SendLocal(GLYNT_MSG_ACTOR_CLIENT_VALUE, HELICOPTER_BIRD, Word(3));
    EXPECT_EQ(pxHawk->GetRopeState(), 2);
    // -1 stands for no rope state. The little bird was sent the same command as the hawk and still
    // has none to pass on.
    EXPECT_EQ(pxBird->GetRopeState(), -1);
    SentFor(HELICOPTER_BIRD);
    pxHawk->WriteCreateMessage(HELICOPTER_REMOTE_PLAYER);
    // The order is part of the check: the state has to follow the create message, since the client
    // half it is meant for does not exist before that.
    EXPECT_EQ(SentFor(HELICOPTER_BIRD), (Sent{{GLYNT_MSG_CLIENTCREATE, 0u}, {GLYNT_MSG_ACTOR_CLIENT_VALUE, 2u}}));
    pxBird->WriteCreateMessage(HELICOPTER_REMOTE_PLAYER);
    EXPECT_EQ(SentFor(HELICOPTER_BIRD + 1), (Sent{{GLYNT_MSG_CLIENTCREATE, 0u}}));
}

TEST_F(HelicopterTest, TheClientSpoolsTheRotorWithTheEngineAndShowsTheExitPrompt)
{
    GLYNT_ServerEntity_Helicopter* pxBird = GLYNT_ServerEntity_Helicopter::CreateAtStartPoint(
        HELICOPTER_BIRD, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(0.0f, -10.0f, 0.0f), 0.0f, 0,
        false);
    ASSERT_NE(pxBird, nullptr);
    InputRefusalCapture xRefusals; // the test has no level: no skin, no sounds
    Tevra_Message* pxCreate = MakeClientMessage(*pxBird, true);
    auto* pxClient =
        dynamic_cast<GLYNT_ClientEntity_Helicopter*>(GLYNT_ClientEntity_Helicopter::CreateFromMessage(pxCreate));
    Tevra_Network::FreeMessage(pxCreate);
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetType(), 0);
    EXPECT_EQ(pxClient->GetTeam(), 1);
    EXPECT_TRUE(pxClient->IsEngineOn());
    ASSERT_NE(pxClient->GetRotorSound(), nullptr);

    // These two change only the server half. The client half learns of them from the update
    // message packed afterwards.
    SendLocal(GLYNT_MSG_VEHICLE_ENGINEOFF, HELICOPTER_BIRD);
    SendLocal(GLYNT_MSG_VEHICLE_DISALLOWEXIT, HELICOPTER_BIRD);
    Tevra_Message* pxUpdate = MakeClientMessage(*pxBird, false);
    pxUpdate->SetSentTime(1.0f);
    EXPECT_TRUE(pxClient->HandleMessage(pxUpdate));
    Tevra_Network::FreeMessage(pxUpdate);
    EXPECT_FALSE(pxClient->IsEngineOn());
    EXPECT_FALSE(pxClient->IsExitAllowed());
    // The prompt belongs to the change from forbidden to allowed, so being forbidden must not show
    // it.
    EXPECT_FALSE(pxClient->IsExitPromptShown());

    // Leaving allowed again: the prompt shows for three seconds.
    SendLocal(GLYNT_MSG_VEHICLE_ALLOWEXIT, HELICOPTER_BIRD);
    pxUpdate = MakeClientMessage(*pxBird, false);
    pxUpdate->SetSentTime(2.0f);
    EXPECT_TRUE(pxClient->HandleMessage(pxUpdate));
    Tevra_Network::FreeMessage(pxUpdate);
    EXPECT_TRUE(pxClient->IsExitPromptShown());
    // 31 steps are 3.1 s, just past the three seconds. The client helicopter is not updated in
    // this loop, so the prompt has to end by game time alone.
    for (u32 u = 0; u < 31; ++u)
    {
        m_xClock.AdvanceMs(100);
        Tevra_Timers::UpdateFrameTime();
    }
    EXPECT_FALSE(pxClient->IsExitPromptShown());

    // Records with bits no helicopter sends, a type no helicopter has, or cut short, are refused.
    GLYNT_Helicopter_CreateData xCreate;
    // Filled from a live helicopter, so everything in the record is valid except what each case
    // changes.
    pxBird->FillUpdate(xCreate.m_xUpdate);
    std::vector<u8> xBytes(GLYNT_Helicopter_CreateData::SIZE);
    struct Case
    {
        u32 uBits;
        s32 iType;
        u32 uSize;
        bool bRead;
    };
    // The first case has both known bits and the highest type, and must be read. The others each
    // break one rule: the first unknown bit, a type just above and one just below the range, and a
    // record one byte short.
    const Case axCases[] = {{0x3, 2, GLYNT_Helicopter_CreateData::SIZE, true},
                            {0x4, 0, GLYNT_Helicopter_CreateData::SIZE, false},
                            {0x1, 3, GLYNT_Helicopter_CreateData::SIZE, false},
                            {0x1, -1, GLYNT_Helicopter_CreateData::SIZE, false},
                            {0x1, 0, GLYNT_Helicopter_CreateData::SIZE - 1, false}};
    for (const Case& rxCase : axCases)
    {
        xCreate.m_xUpdate.m_uBits = rxCase.uBits;
        xCreate.m_iType = rxCase.iType;
        Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
        xCreate.Write(xWriter);
        // The record is written in full each time and only the reader is told the case's size, so
        // the short case fails for its length and not for its contents.
        Tevra_RecordReader xReader(xBytes.data(), rxCase.uSize);
        GLYNT_Helicopter_CreateData xRead;
        EXPECT_EQ(xRead.Read(xReader, HELICOPTER_BIRD), rxCase.bRead) << rxCase.uBits << " " << rxCase.iType;
    }

    // The seated player of a little bird looks no further round than 1.95 radians either way.
    f32 fElevation = 0.3f;
    // Beyond the limit of 1.95, so it must come back as the limit, while the elevation of 0.3 has
    // to pass through unchanged.
    f32 fHeading = 2.5f;
    pxClient->ClampAim(fElevation, fHeading);
    EXPECT_FLOAT_EQ(fHeading, GLYNT_ClientEntity_Helicopter::AIM_HEADING_LIMIT);
    EXPECT_FLOAT_EQ(fElevation, 0.3f);
    // A rope command to a little bird does nothing.
    pxClient->SetRopeState(1);
    EXPECT_EQ(pxClient->GetRope(0, 0), nullptr);
    EXPECT_EQ(pxClient->GetRopeStart(0), 0.0f);

    // A black hawk's ropes: state 2 starts every rope at 0, states 0 and 1 each rope at its own point below 0.15;
    // a state beyond 2 changes nothing.
    GLYNT_ServerEntity_Helicopter* pxHawk = GLYNT_ServerEntity_Helicopter::CreateAtStartPoint(
        HELICOPTER_BIRD + 1, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(9.0f, -10.0f, 0.0f), 0.0f,
        1, false);
    ASSERT_NE(pxHawk, nullptr);
    Tevra_Message* pxHawkCreate = MakeClientMessage(*pxHawk, true);
    auto* pxHawkClient =
        dynamic_cast<GLYNT_ClientEntity_Helicopter*>(GLYNT_ClientEntity_Helicopter::CreateFromMessage(pxHawkCreate));
    Tevra_Network::FreeMessage(pxHawkCreate);
    ASSERT_NE(pxHawkClient, nullptr);
    // State 0 must be set before state 3 is tried: it gives the ropes starts that are not all
    // alike, against which an unwanted change can be seen.
    pxHawkClient->SetRopeState(0);
    f32 afStarts[GLYNT_ClientEntity_Helicopter::NUM_ROPES] = {};
    bool bAllSame = true;
    for (s32 r = 0; r < GLYNT_ClientEntity_Helicopter::NUM_ROPES; ++r)
    {
        afStarts[r] = pxHawkClient->GetRopeStart(r);
        EXPECT_GE(afStarts[r], 0.0f);
        EXPECT_LT(afStarts[r], 0.15f);
        // Tracks whether every rope has the first one's start. If they all did, the ropes would
        // share one point instead of having their own.
        bAllSame = bAllSame && afStarts[r] == afStarts[0];
    }
    EXPECT_FALSE(bAllSame);
    pxHawkClient->SetRopeState(3);
    EXPECT_EQ(pxHawkClient->GetRopeStart(1), afStarts[1]);
    pxHawkClient->SetRopeState(2);
    for (s32 r = 0; r < GLYNT_ClientEntity_Helicopter::NUM_ROPES; ++r)
        EXPECT_EQ(pxHawkClient->GetRopeStart(r), 0.0f);
}

TEST_F(HelicopterTest, OnlyTheGunLittleBirdIsArmedAndItsAIGetsACopyOfItsGunAndARecordToFill)
{
    // The inventories as the game's start-up makes them.
    const GLYNT_ActorHooks xBefore = GLYNT_Actor_Hooks::Get();
    GLYNT_ActorHooks xHooks = xBefore;
    xHooks.pfnCreateServerInventory = [](Tevra_Guid uOwner) -> GLYNT_ActorInventory* {
        return new GLYNT_ServerInventory_System(uOwner);
    };
    xHooks.pfnCreateAIInventory = &GLYNT_AIInventory_System::Create;
    // Has to come before the helicopters are created, because the armed one gets its inventories
    // during creation.
    GLYNT_Actor_Hooks::SetHooks(xHooks);
    for (s32 iType = 0; iType < 3; ++iType)
    {
        SCOPED_TRACE(iType);
        // All three helicopters stay alive together, so each has its own guid and stands 10 m from
        // the next.
        GLYNT_ServerEntity_Helicopter* pxBird = GLYNT_ServerEntity_Helicopter::CreateAtStartPoint(
            HELICOPTER_BIRD + static_cast<Tevra_Guid>(iType), TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED,
            Tevra_Vector_3(10.0f * static_cast<f32>(iType), -10.0f, 0.0f), 0.0f, iType, false);
        ASSERT_NE(pxBird, nullptr);
        // Only type 2 carries the gun. The other two must have no inventory of either kind and no
        // control record.
        if (iType != 2)
        {
            EXPECT_EQ(pxBird->GetServerInventory(), nullptr);
            EXPECT_EQ(pxBird->GetAIInventory(), nullptr);
            EXPECT_EQ(pxBird->GetControlRecord(), nullptr);
            continue;
        }
        ASSERT_NE(pxBird->GetServerInventory(), nullptr);
        EXPECT_EQ(pxBird->GetServerInventory()->GetHeldWeaponType(), GLYNT_ServerEntity_Helicopter::GUN_WEAPON);
        ASSERT_NE(pxBird->GetAIInventory(), nullptr);
        EXPECT_EQ(pxBird->GetAIInventory()->GetHeldWeaponType(), GLYNT_ServerEntity_Helicopter::GUN_WEAPON);
        // The record is read straight after creation, before any AI has written to it, so these
        // are its starting values.
        const GLYNT_WeaponControlData* pxRecord = pxBird->GetControlRecord();
        ASSERT_NE(pxRecord, nullptr);
        EXPECT_EQ(pxRecord->m_uFlags, 320u);
        EXPECT_EQ(pxRecord->m_iWeaponRequested, -1);
        EXPECT_EQ(pxRecord->m_uTarget, TEVRA_GUID_UNREGISTERED);
        EXPECT_EQ(pxRecord->m_uAimedAt, TEVRA_GUID_UNREGISTERED);
    }
    GLYNT_Actor_Hooks::SetHooks(xBefore);
}

// Uses no fixture: the strength is a static calculation that needs no running engine.
TEST(HelicopterWash, TheWashWeakensWithSpeed)
{
    struct Case
    {
        f32 fSpeed;
        f32 fStrength;
    };
    // Full strength holds at least up to 0.9 m/s and nothing is left from 10 m/s on. The 30 m/s
    // case shows that the result stays at 0 instead of going negative.
    const Case axCases[] = {{0.0f, 1.0f}, {0.9f, 1.0f}, {9.5f, 0.0884f}, {10.0f, 0.0f}, {30.0f, 0.0f}};
    // The function takes the speed squared, so 9.5 m/s goes in as 90.25.
    for (const Case& rxCase : axCases)
        EXPECT_NEAR(GLYNT_ClientEntity_Helicopter::DownwashStrength(rxCase.fSpeed * rxCase.fSpeed), rxCase.fStrength,
                    5e-4f)
            << rxCase.fSpeed;
    // At 9.5 m/s the dust needs ground within about 5.3 m.
    EXPECT_NEAR(60.0f * GLYNT_ClientEntity_Helicopter::DownwashStrength(90.25f), 5.3f, 0.05f);
}
