// The host's check of reported bullets and the stall protection of remote players.

#include "Game/Independent/Inventory/GLYNT_NetworkSecurity.h"
#include "Game/Independent/Inventory/GLYNT_Attack_Data.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/FakeNetworkTransport.h"
#include "Support/FakeServerPlayer.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Runs the host's bullet check and stall protection over a started network with a fake transport,
// fake actors and a hand-moved clock. A test first calls StartNetwork with the machines it wants,
// then places actors with Add, and after that asks ValidateBullet directly or lets quiet time pass
// with RunFrames and reads the protection state. ReceiveSomething ends a quiet spell. The network,
// the entity system and the security state are global, so what StartNetwork brings up must be
// taken down before the next start.
bool IgnoreSecurityMessage(Tevra_Message*)
{
    return true;
}

// Fills in the source but no entity position, so a bullet built here on a player such as 1002 is
// refused until the test adds one.
GLYNT_Attack_Hit Bullet(const Tevra_Vector_3& xSource, Tevra_Guid uEntity = TEVRA_GUID_UNREGISTERED)
{
    GLYNT_Attack_Hit xHit;
    xHit.m_bHasSourcePosition = true;
    xHit.m_xSourcePosition = xSource;
    xHit.m_uHitEntity = uEntity;
    return xHit;
}

// A host (player 1000) with iRemoteMachines machines of one player each (1001, 1002, ...).
class NetworkSecurityTest : public ::testing::Test
{
protected:
    // Called by the test body rather than by SetUp, because the tests differ in network kind and
    // machine count. The ASSERT leaves this helper alone and not the test; m_bStarted is set last,
    // so after such a failure it still reads false.
    void StartNetwork(bool bExternal, u32 uRemoteMachines)
    {
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(bExternal, true, IgnoreSecurityMessage, IgnoreSecurityMessage, 1, 8, 4, nullptr));
        for (u32 u = 0; u < uRemoteMachines; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
        Tevra_Entity_System::Init();
        GLYNT_NetworkSecurity::Initialise();
        m_bStarted = true;
    }
    void TearDown() override
    {
        // Stands before the m_bStarted check and so also runs when nothing was started, or for a
        // second time after the stall test's own TearDown call. It has to bear both.
        GLYNT_NetworkSecurity::Shutdown();
        if (!m_bStarted)
            return;
        // The actors go while the entity system is still up; shutting it down first would leave
        // them to be destroyed without it.
        m_xActors.clear();
        Tevra_Entity_System::Shutdown();
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }
    // The actor lives on the heap, so the returned reference stays good when the vector grows,
    // until TearDown clears it.
    FakeServerActor& Add(Tevra_Guid uGuid, u16 uClassification, const Tevra_Vector_3& xPosition)
    {
        m_xActors.push_back(std::make_unique<FakeServerActor>(uGuid, 4, uClassification, xPosition));
        return *m_xActors.back();
    }
    // Frames of the given length with no message received in between.
    void RunFrames(u32 uFrames, u32 uMilliseconds)
    {
        for (u32 u = 0; u < uFrames; ++u)
        {
            // The clock moves before Update, by the same span that Update is given as its time
            // step: 100 ms goes with 0.1 s. Moving one without the other would make the measured
            // quiet and the frame time disagree.
            m_xClock.AdvanceMs(uMilliseconds);
            GLYNT_NetworkSecurity::Update(static_cast<f32>(uMilliseconds) * 0.001f);
        }
    }
    void ReceiveSomething()
    {
        FakeReceive(1, 0x80F0, TEVRA_GUID_SERVER, 1001, {}, false);
        Tevra_Network::Update();
    }

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    std::vector<std::unique_ptr<FakeServerActor>> m_xActors;
    bool m_bStarted = false;
};
} // namespace

TEST_F(NetworkSecurityTest, WithoutTheExternalNetworkEveryBulletPassesAndNothingIsProtected)
{
    // The bullet has no source and names an entity nobody added, which the external network would
    // refuse; the 4 s of quiet are twice what starts protection in the stall test.
    StartNetwork(false, 0);
    GLYNT_Attack_Hit xNoSource;
    xNoSource.m_uHitEntity = 123456;
    EXPECT_TRUE(GLYNT_NetworkSecurity::ValidateBullet(1000, xNoSource));
    RunFrames(4, 1000);
    EXPECT_EQ(GLYNT_NetworkSecurity::GetProtectionTime(), 0.0f);
    EXPECT_FALSE(GLYNT_NetworkSecurity::IsActive());
}

TEST_F(NetworkSecurityTest, BulletsAreCheckedAgainstWhereTheHostHasFirerAndVictim)
{
    StartNetwork(true, 2);
    const Tevra_Vector_3 xFirer(10.0f, -1.0f, 10.0f);
    Add(1001, GLYNTEntityClass_Player, xFirer);
    Add(1002, GLYNTEntityClass_Player, Tevra_Vector_3(20.0f, -1.0f, 10.0f));
    Add(100500, GLYNTEntityClass_NPC, Tevra_Vector_3(-5.0f, 0.0f, 3.0f));
    // The table's claim for 1003 gives exactly this spot, so its refusal comes from the message
    // range and not from a firer out of place.
    Add(1003, GLYNTEntityClass_Player, Tevra_Vector_3(0.0f, 40.0f, 0.0f));
    // A pane the first bullet of a burst smashed: it goes at the end of the frame, after the burst's other hits.
    Add(100502, GLYNTEntityClass_NPC, Tevra_Vector_3(-5.0f, 0.0f, 3.0f)).Destroy();

    struct Case
    {
        const char* pcName;
        Tevra_Guid uFirer;
        GLYNT_Attack_Hit xHit;
        const char* pcReason; // null: accepted
    };
    GLYNT_Attack_Hit xNoSource = Bullet(xFirer);
    xNoSource.m_bHasSourcePosition = false;
    GLYNT_Attack_Hit xNoEntityPos = Bullet(xFirer, 1002);
    GLYNT_Attack_Hit xVictimNear = Bullet(xFirer, 1002);
    xVictimNear.m_bHasEntityPosition = true;
    // Player 1002 stands at z = 10, so 12.4 is 2.4 m off and passes, while 12.6 below is 2.6 m off
    // and is refused. The limit lies between the two.
    xVictimNear.m_xEntityPosition = Tevra_Vector_3(20.0f, -1.0f, 12.4f);
    GLYNT_Attack_Hit xVictimFar = xVictimNear;
    xVictimFar.m_xEntityPosition = Tevra_Vector_3(20.0f, -1.0f, 12.6f);
    GLYNT_Attack_Hit xObject = Bullet(xFirer, 100500);
    xObject.m_bHasEntityPosition = true;
    xObject.m_xEntityPosition = Tevra_Vector_3(-5.0f, 0.0f, 4.0f);
    GLYNT_Attack_Hit xMissing = xObject;
    xMissing.m_uHitEntity = 100501;
    GLYNT_Attack_Hit xJustDestroyed = xObject;
    xJustDestroyed.m_uHitEntity = 100502;
    // The soldier 100500 stands at (-5, 0, 3) but his case claims xFirer, (10, -1, 10), some 16.6
    // m away. That it passes shows the place check is not applied to him.
    const Case axCases[] = {
        {"no entity hit", 1001, Bullet(xFirer), nullptr},
        {"hit GUID below 1000", 1001, Bullet(Tevra_Vector_3(10.0f, -1.0f, 12.4f), 999), nullptr},
        {"2.4 m off", 1001, Bullet(Tevra_Vector_3(12.4f, -1.0f, 10.0f)), nullptr},
        {"2.6 m off", 1001, Bullet(Tevra_Vector_3(12.6f, -1.0f, 10.0f)), "firer in wrong place"},
        {"no source", 1001, xNoSource, "no source pos"},
        {"not a player", 1009, Bullet(xFirer), "no firer"},
        // The host's own soldier fires on the host, wherever the check would place it; one being destroyed does not.
        {"the host's soldier", 100500, xVictimNear, nullptr},
        {"a soldier being destroyed", 100502, Bullet(xFirer), "no firer"},
        {"a level entity that is no actor", 100503, Bullet(xFirer), "no firer"},
        {"out of message range", 1003, Bullet(Tevra_Vector_3(0.0f, 40.0f, 0.0f)), "firer pos out of netmsg range"},
        {"victim without position", 1001, xNoEntityPos, "no entity pos"},
        {"victim 2.4 m off", 1001, xVictimNear, nullptr},
        {"victim 2.6 m off", 1001, xVictimFar, "hit entity in wrong place"},
        {"an object", 1001, xObject, nullptr},
        {"a missing entity", 1001, xMissing, "no hit entity"},
        {"an object destroyed by an earlier bullet", 1001, xJustDestroyed, nullptr},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        RemoteReportCapture xReports;
        EXPECT_EQ(GLYNT_NetworkSecurity::ValidateBullet(rxCase.uFirer, rxCase.xHit), rxCase.pcReason == nullptr);
        if (rxCase.pcReason)
        {
            ASSERT_EQ(xReports.Count(), 1u);
            // The reason is searched for inside the report with its brackets, so other text around
            // it does not matter but a different reason does.
            EXPECT_NE(std::string(Tevra_NetTransport_System::GetLastRemoteReport()).find(
                          std::string("disallowed bullet (") + rxCase.pcReason + ")"),
                      std::string::npos)
                << Tevra_NetTransport_System::GetLastRemoteReport();
        }
        else
        {
            EXPECT_EQ(xReports.Count(), 0u);
        }
    }
}

TEST_F(NetworkSecurityTest, AStallProtectsRemotePlayersUntilShortlyAfterTrafficResumes)
{
    for (const u32 uRemote : {1u, 2u})
    {
        SCOPED_TRACE(uRemote);
        StartNetwork(true, uRemote);
        Add(1000, GLYNTEntityClass_Player, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        Add(1001, GLYNTEntityClass_Player, Tevra_Vector_3(5.0f, 0.0f, 0.0f));
        // How long protection lasts once traffic is back depends on the remote machines: 0.25 s
        // for one, 1 s for two.
        const f32 fAfter = uRemote == 1 ? 0.25f : 1.0f;

        ReceiveSomething();
        RunFrames(4, 100);
        EXPECT_FALSE(GLYNT_NetworkSecurity::IsActive()) << "0.4 s of quiet is no stall";
        RunFrames(16, 100); // a 2 s stall
        EXPECT_TRUE(GLYNT_NetworkSecurity::IsActive());
        EXPECT_FLOAT_EQ(GLYNT_NetworkSecurity::GetProtectionTime(), fAfter);
        EXPECT_TRUE(GLYNT_NetworkSecurity::SparesVictim(1000, 1001));
        EXPECT_FALSE(GLYNT_NetworkSecurity::SparesVictim(1001, 1000)) << "only the host's own players are held back";

        ReceiveSomething();
        // Counts the 125 ms frames that must still be protected, the added half rounding the
        // quotient: 0.25 s gives 2 - 1 = 1 frame, 1 s gives 8 - 1 = 7. The one frame after the
        // loop then uses up the rest.
        const u32 uFramesStill = static_cast<u32>(fAfter / 0.125f + 0.5f) - 1;
        for (u32 u = 0; u < uFramesStill; ++u)
        {
            // A message before the frame keeps the quiet from building up again, so the remaining
            // time can run down.
            ReceiveSomething();
            RunFrames(1, 125);
        }
        EXPECT_TRUE(GLYNT_NetworkSecurity::IsActive());
        ReceiveSomething();
        RunFrames(1, 125);
        EXPECT_FALSE(GLYNT_NetworkSecurity::IsActive());
        EXPECT_FALSE(GLYNT_NetworkSecurity::SparesVictim(1000, 1001));
        // Each round needs a fresh network, so the fixture is taken down by hand. Clearing
        // m_bStarted makes the framework's own TearDown stop early after the last round.
        TearDown();
        m_bStarted = false;
    }
}
