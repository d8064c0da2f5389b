// Predicted movement between a scripted client half and the host's server player, on the real dynamics world:
// packages, missed runs, acknowledgements and corrections, the host's checks of who sent a package, how much
// time it may replay and when it says it was sent, and a lossy, late, reordered link that still converges.

#include "Game/Independent/Player/PlayerTestSupport.h"

#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Player/Movement/GLYNT_PlayerMovementMessages.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include <cmath>
#include <memory>
#include <random>

namespace
{
using Flag = Tevra_Dynamic_Object;
// The extents handler is a plain function with no context argument, so the fixture hands it the
// shape through this static. SetUp fills it before installing the handler.
Tevra_Collision_Object* s_pxShape = nullptr;

// Ignores its arguments and answers every extents request with the fixture's human shape, so a
// body's extents do not depend on which entity or kind is asked for.
Tevra_Collision_Object* HumanExtents(s32, s32, Tevra_Guid)
{
    return s_pxShape;
}

// Builds a package whose commands all share one frame time and one walk value. uCount0 is the
// package's own run; the other two repeat the runs of the packages before it. The counts index a
// fixed array with no check here, so callers pass at most four.
std::vector<u8> PackageBytes(u16 uSequence, const Tevra_Vector_3& xPosition, u32 uCount0, u32 uCount1, u32 uCount2,
                             u8 uMilliseconds = 10, f32 fWalk = 0.0f)
{
    GLYNT_PlayerPackageMessage xPackage;
    xPackage.m_uSequence = uSequence;
    xPackage.m_xPosition = xPosition;
    const u32 auCounts[3] = {uCount0, uCount1, uCount2};
    for (u32 uRun = 0; uRun < 3; ++uRun)
    {
        xPackage.m_auCounts[uRun] = auCounts[uRun];
        for (u32 u = 0; u < auCounts[uRun]; ++u)
        {
            xPackage.m_axCommands[uRun][u].m_uFrameTime = uMilliseconds;
            xPackage.m_axCommands[uRun][u].SetWalk(fWalk);
        }
    }
    // The buffer starts at the largest package size and is cut to the written size afterwards. The
    // exact length matters: the host refuses a package that is a byte short or a byte long.
    std::vector<u8> xBytes(GLYNT_PlayerPackageMessage::MAX_BYTES);
    EXPECT_TRUE(xPackage.Write(xBytes.data(), static_cast<u32>(xBytes.size())));
    xBytes.resize(xPackage.GetSize());
    return xBytes;
}

// Serialises one direct command with the given buttons and a frame time of 16 ms. Everything else
// keeps the command's default value.
std::vector<u8> CommandBytes(u8 uButtons)
{
    GLYNT_PlayerCommand xCommand;
    xCommand.m_uButtons = uButtons;
    xCommand.m_uFrameTime = 16;
    std::vector<u8> xBytes(GLYNT_PlayerCommand::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), GLYNT_PlayerCommand::SIZE);
    xCommand.Write(xWriter);
    return xBytes;
}

class NetworkPlayerTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // The shape must be in place before the handler is installed, since the handler returns
        // whatever this static holds at the moment it is called.
        s_pxShape = m_pxHumanShape;
        Tevra_Dynamic_Extents::SetHandler(HumanExtents);
    }
    void TearDown() override
    {
        // gtest destroys the fixture object after TearDown, so leaving these pointers to the
        // destructor would release the players and actor after the base fixture had taken its own
        // setup down.
        m_pxClient.reset();
        m_pxServer.reset();
        m_pxOther.reset();
        m_pxActor.reset();
        Tevra_Dynamic_Extents::SetHandler(nullptr);
        PlayerTest::TearDown();
    }

    // The host's player (and its client half, actor and prediction body) at the place.
    void MakePlayer(const Tevra_Vector_3& xStart = Tevra_Vector_3(0.0f, -0.01f, 0.0f))
    {
        // The client half comes first because its GUID becomes PLAYER, and the server half is then
        // built on that same GUID. REMOTE is also filled in here, which is why tests call
        // MakePlayer before MakeRemotePlayer.
        m_pxClient = std::make_unique<ScriptedClient>();
        PLAYER = m_pxClient->GetGuid();
        ASSERT_TRUE(Tevra_IsPlayerGuid(PLAYER));
        REMOTE = Tevra_Network::GetMachinePlayer(1, 0);
        ASSERT_TRUE(Tevra_IsPlayerGuid(REMOTE));
        m_pxServer = std::make_unique<ScriptedServerPlayer>(PLAYER);
        Tevra_Dynamic_Object* pxBody = m_pxServer->CreateBody(xStart, m_pxHumanShape);
        ASSERT_TRUE(pxBody);
        // Packages expect a body that the world's main update leaves alone. Without this flag the
        // host reports "not right kind of dyn block" and sets the flag itself while handling the
        // package.
        pxBody->SetFlag(Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE, true);
        if (IsInternetPlay())
            m_pxServer->ResetInternetPlay();
        m_pxActor.reset(TestActor::Make(PLAYER));
        m_pxClient->Reset();
        const Tevra_Matrix xFacing;
        // Puts the client half at the same start as the server body, so any later difference
        // between the two comes from the movement under test.
        m_pxClient->Teleport(&xStart, &xFacing);
        m_pxClient->SetActive(true);
    }

    // The player of machine 1, its body set up for packages like the host's own.
    void MakeRemotePlayer()
    {
        // Needs REMOTE, which MakePlayer sets. The body stands 5 m to the side of the default
        // start, clear of the host's own player.
        m_pxOther = std::make_unique<ScriptedServerPlayer>(REMOTE);
        ASSERT_TRUE(m_pxOther->CreateBody(Tevra_Vector_3(5.0f, -0.01f, 0.0f), m_pxHumanShape));
        m_pxOther->GetDynamicObject()->SetFlag(Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE, true);
        // Internet play is read while the player is being made, so a test of local play has to
        // switch it off before calling the Make helpers.
        if (IsInternetPlay())
            m_pxOther->ResetInternetPlay();
    }

    // A package made on this machine for the host's own player, as its client half sends it.
    bool Package(const std::vector<u8>& xBytes, f32 fSentTime)
    {
        Tevra_Message xMessage;
        // Sender and receiver are both PLAYER, which marks the package as made on this machine. An
        // empty vector is passed as a null pointer with size 0.
        xMessage.Describe(TEVRA_MSG_PLAYER_UPDATEPACKAGE, 0, PLAYER, PLAYER, fSentTime,
                          xBytes.empty() ? nullptr : xBytes.data(), static_cast<u32>(xBytes.size()), false);
        // Calls the server player directly, without the network front, and returns whether the
        // package was taken.
        return m_pxServer->ProcessPackage(xMessage);
    }
    // A movement message of machine 1 through the network front, in the name of its own player.
    void FromRemote(u16 uMessageId, Tevra_Guid uTo, const std::vector<u8>& xData, f32 fSentTime) const
    {
        // The sender is machine 1's own player whatever uTo says, so passing PLAYER as uTo
        // imitates a machine trying to move somebody else's player.
        FakeReceive(1, uMessageId, uTo, Tevra_Network::GetMachinePlayer(1, 0), xData, false, 0, fSentTime);
        // The faked message is handled during this update, so a test can check its effects as soon
        // as FromRemote returns.
        Tevra_Network::Update();
    }

    Tevra_Dynamic_Object* ServerBody() const { return m_pxServer->GetDynamicObject(); }
    Tevra_Dynamic_Object* ClientBody() const { return m_pxClient->GetPredictionBody(); }

    // One frame of the client with every message carried at once.
    void Frame(f32 fSeconds = 0.016f)
    {
        Tick(fSeconds);
        m_pxClient->Update(false);
        for (const CarriedMessage& rxMessage : m_pxClient->m_xSent)
            Package(rxMessage.xData, rxMessage.fSentTime);
        m_pxClient->m_xSent.clear();
        DeliverAnswers();
    }
    void DeliverAnswers()
    {
        for (const CarriedMessage& rxMessage : m_pxServer->m_xAnswers)
        {
            if (rxMessage.uMessageId == TEVRA_MSG_PLAYER_POSITIONACK)
                m_pxClient->HandleAck(rxMessage.fSentTime);
            else
                m_pxClient->HandleCorrection(rxMessage.xData.data(), static_cast<u32>(rxMessage.xData.size()),
                                             rxMessage.fSentTime);
        }
        m_pxServer->m_xAnswers.clear();
    }
    f32 Now() const { return Tevra_Timers::GetGlobalTime(); }

    Tevra_Guid PLAYER = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid REMOTE = TEVRA_GUID_UNREGISTERED;
    std::unique_ptr<ScriptedServerPlayer> m_pxServer;
    std::unique_ptr<ScriptedServerPlayer> m_pxOther;
    std::unique_ptr<TestActor> m_pxActor;
    std::unique_ptr<ScriptedClient> m_pxClient;
};
} // namespace

TEST_F(NetworkPlayerTest, TheFirstPackageHasSequenceZeroAndOnlyItsOwnRunIsApplied)
{
    MakePlayer();
    m_pxClient->m_fWalk = 1.0f;
    // Commands gather over several frames before a package goes out, so frames run until the first
    // one appears. The client moves its own copy on those frames without waiting for the host.
    while (m_pxClient->m_xSent.empty())
    {
        Tick(0.016f);
        m_pxClient->Update(false);
    }
    ASSERT_EQ(m_pxClient->m_xSent.size(), 1u);
    const CarriedMessage& rxFirst = m_pxClient->m_xSent[0];
    ASSERT_EQ(rxFirst.uMessageId, TEVRA_MSG_PLAYER_UPDATEPACKAGE);
    GLYNT_PlayerPackageMessage xPackage;
    ASSERT_TRUE(xPackage.Read(rxFirst.xData.data(), static_cast<u32>(rxFirst.xData.size())));
    EXPECT_EQ(xPackage.m_uSequence, 0);
    EXPECT_GE(xPackage.m_auCounts[0], 3u);
    EXPECT_EQ(xPackage.m_auCounts[1] + xPackage.m_auCounts[2], 0u);
    // The client already moved its copy, and says where.
    EXPECT_GT(ClientBody()->GetPosition().z, 0.01f);
    // Exact equality holds because the package carries the position the client reached after the
    // last command in it, and no frame has run since.
    EXPECT_EQ(xPackage.m_xPosition.z, ClientBody()->GetPosition().z);

    ASSERT_TRUE(Package(rxFirst.xData, rxFirst.fSentTime));
    // One action is recorded for each replayed command, so the size of m_xActions tells how many
    // commands the host played.
    EXPECT_EQ(m_pxServer->m_xActions.size(), xPackage.m_auCounts[0]);
    // The host replays the same commands by the same rules: it finds the player where the client said.
    ASSERT_EQ(m_pxServer->m_xAnswers.size(), 1u);
    EXPECT_EQ(m_pxServer->m_xAnswers[0].uMessageId, TEVRA_MSG_PLAYER_POSITIONACK);
    EXPECT_NEAR(ServerBody()->GetPosition().z, ClientBody()->GetPosition().z, 1e-4f);
}

TEST_F(NetworkPlayerTest, MissedRunsAreMadeGoodOnlyForSmallGaps)
{
    MakePlayer();
    struct Case
    {
        // The cases run in order and each gap is counted from the sequence before it, modulo
        // 65536. 3 after 0 is a gap of 3 and plays three runs; 5 after 3 plays two. 14 after 15
        // wraps to 65535 and plays one, and 16 is then two steps on from 14, not one from 15.
        u16 uSequence;
        size_t uApplied; // commands replayed for the package (one in each run)
    };
    // From 65535 the first package is one step on; 3 makes good two lost packages; a jump of 10, or a sequence
    // that went back, applies its own run only.
    const Case axCases[] = {{0, 1}, {3, 3}, {5, 2}, {15, 1}, {14, 1}, {16, 2}};
    const Tevra_Vector_3 xAt = ServerBody()->GetPosition();
    for (const Case& rxCase : axCases)
    {
        // Moves the clock on so that each package has a later sent time than the last; one with an
        // equal time would be ignored whatever its sequence.
        Tick(0.1f);
        m_pxServer->m_xActions.clear();
        // With one command in each run, the number of recorded actions equals the number of runs
        // the host applied.
        const std::vector<u8> xBytes = PackageBytes(rxCase.uSequence, xAt, 1, 1, 1);
        ASSERT_TRUE(Package(xBytes, Now()));
        EXPECT_EQ(m_pxServer->m_xActions.size(), rxCase.uApplied) << "sequence " << rxCase.uSequence;
        // The last sequence follows the package even when it jumped ahead or went back, so the
        // next gap is measured from there.
        EXPECT_EQ(m_pxServer->GetLastSequence(), rxCase.uSequence);
    }
    // An older or equal sent time is ignored.
    m_pxServer->m_xActions.clear();
    // 17 would be the next sequence after 16, so the refusal below can come only from the sent
    // time, which lies 0.05 s before that of the last accepted package.
    const std::vector<u8> xLate = PackageBytes(17, xAt, 1, 0, 0);
    EXPECT_FALSE(Package(xLate, Now() - 0.05f));
    EXPECT_TRUE(m_pxServer->m_xActions.empty());
}

TEST_F(NetworkPlayerTest, AFifthCommandInAPackageIsDropped)
{
    MakePlayer();
    // Has to exist before the steps run, so that the assertion raised by the fifth command is
    // caught here and can be counted.
    AssertCapture xCapture;
    for (u32 u = 0; u < 5; ++u)
    {
        Tick(0.02f);
        // Steps the command directly instead of through Update, so all five commands aim at the
        // same package. The first four fill it; the fifth raises the assertion and the count stays
        // at 4.
        m_pxClient->CommandStep(false);
    }
    EXPECT_EQ(m_pxClient->GetUpdatePackage(0)->m_usNumCommands, 4);
    EXPECT_TRUE(xCapture.HasMessage("more client updates per second than available storage"));
    EXPECT_EQ(xCapture.Count(), 1u);
}

TEST_F(NetworkPlayerTest, TheHostAcknowledgesNearPositionsAndCorrectsFarOnes)
{
    MakePlayer();
    const Tevra_Vector_3 xAt = ServerBody()->GetPosition();
    Tick(0.1f);
    // All runs are empty, so the host's body does not move and the offset given here is the whole
    // error it compares: 0.1 m is acknowledged and 0.15 m is corrected, so the limit lies between
    // the two.
    std::vector<u8> xNear = PackageBytes(0, xAt + Tevra_Vector_3(0.1f, 0.0f, 0.0f), 0, 0, 0);
    Package(xNear, Now());
    Tick(0.1f);
    std::vector<u8> xFar = PackageBytes(1, xAt + Tevra_Vector_3(0.15f, 0.0f, 0.0f), 0, 0, 0);
    Package(xFar, Now());
    ASSERT_EQ(m_pxServer->m_xAnswers.size(), 2u);
    EXPECT_EQ(m_pxServer->m_xAnswers[0].uMessageId, TEVRA_MSG_PLAYER_POSITIONACK);
    ASSERT_EQ(m_pxServer->m_xAnswers[1].uMessageId, TEVRA_MSG_PLAYER_POSITIONCORRECTION);
    GLYNT_PlayerCorrectionMessage xCorrection;
    Tevra_RecordReader xReader(m_pxServer->m_xAnswers[1].xData.data(), GLYNT_PlayerCorrectionMessage::SIZE);
    ASSERT_TRUE(xCorrection.Read(xReader));
    EXPECT_EQ(xCorrection.m_uSequence, 1);
    EXPECT_EQ(xCorrection.m_xPosition.x, xAt.x); // the package's position is compared, never taken
    // The host's body stays where it is.
    EXPECT_EQ(ServerBody()->GetPosition().x, xAt.x);
}

TEST_F(NetworkPlayerTest, AClientReplaysFromACorrectionUnlessItAlreadyAgrees)
{
    MakePlayer();
    m_pxClient->m_fWalk = 1.0f;
    // 20 frames of 16 ms are 0.32 s, enough for at least two packages. Commands given after
    // package 0 therefore exist to be played again from a correction to it.
    for (u32 u = 0; u < 20; ++u)
    {
        Tick(0.016f);
        m_pxClient->Update(false);
    }
    ASSERT_GE(m_pxClient->m_xSent.size(), 2u);
    const GLYNT_PlayerUpdatePackage* pxFirst = m_pxClient->GetUpdatePackage(0);
    ASSERT_TRUE(pxFirst->m_bHasBeenSent);
    const Tevra_Vector_3 xBefore = ClientBody()->GetPosition();

    // Sends the client a correction for sequence 0, the package pxFirst points to. The short Tick
    // gives each correction a later sent time; since Update is not called, the client makes no new
    // command in between.
    auto Correct = [&](const Tevra_Vector_3& xPosition) {
        GLYNT_PlayerCorrectionMessage xCorrection;
        xCorrection.m_xPosition = xPosition;
        xCorrection.m_uFlags = GLYNT_PlayerCorrectionMessage::FLAG_ON_GROUND;
        xCorrection.m_uSequence = 0;
        u8 aucBuffer[GLYNT_PlayerCorrectionMessage::SIZE];
        Tevra_RecordWriter xWriter(aucBuffer, sizeof(aucBuffer));
        xCorrection.Write(xWriter);
        Tick(0.001f);
        m_pxClient->HandleCorrection(aucBuffer, sizeof(aucBuffer), Now());
    };
    // Within 0.001 of what the client stored for that package: nothing to do.
    Correct(pxFirst->m_xPosition + Tevra_Vector_3(0.0005f, 0.0f, 0.0f));
    EXPECT_EQ(ClientBody()->GetPosition().x, xBefore.x);
    EXPECT_EQ(ClientBody()->GetPosition().z, xBefore.z);
    // One metre to the side: the copy starts there and the later commands are played again from it.
    Correct(pxFirst->m_xPosition + Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    // Replaying the same walk from a start 1 m to the side should shift x by 1 m and end at the
    // same z. The tolerances leave room for small differences in the replay.
    EXPECT_NEAR(ClientBody()->GetPosition().x, xBefore.x + 1.0f, 0.02f);
    EXPECT_NEAR(ClientBody()->GetPosition().z, xBefore.z, 0.05f);
}

TEST_F(NetworkPlayerTest, WithoutValidationForTwoSecondsPredictionStopsButPackagesGoOn)
{
    MakePlayer();
    m_pxClient->m_fWalk = 1.0f;
    for (u32 u = 0; u < 125; ++u) // 2 s with no answer
    {
        Tick(0.016f);
        m_pxClient->Update(false);
    }
    const Tevra_Vector_3 xFrozen = ClientBody()->GetPosition();
    // Drops what was sent during the first two seconds, so the count below covers only the 30
    // frames in which the copy stands still.
    m_pxClient->m_xSent.clear();
    for (u32 u = 0; u < 30; ++u)
    {
        Tick(0.016f);
        m_pxClient->Update(false);
    }
    EXPECT_EQ(ClientBody()->GetPosition().z, xFrozen.z);
    EXPECT_GE(m_pxClient->m_xSent.size(), 4u);
    // An answer starts it again.
    m_pxClient->HandleAck(Now());
    for (u32 u = 0; u < 10; ++u)
    {
        Tick(0.016f);
        m_pxClient->Update(false);
    }
    EXPECT_GT(ClientBody()->GetPosition().z, xFrozen.z + 0.1f);
}

TEST_F(NetworkPlayerTest, AMachineMovesItsOwnPlayer)
{
    MakePlayer();
    MakeRemotePlayer();
    Tick(0.1f);
    FromRemote(TEVRA_MSG_CLIENTUPDATE, REMOTE, CommandBytes(GLYNT_PlayerCommand::BUTTON_CROUCH), 0.0f);
    FromRemote(TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, PackageBytes(0, Tevra_Vector_3(), 1, 0, 0), Now());
    // One action comes from the direct command and one from the package, whose sequence 0 plays
    // its own run only.
    EXPECT_EQ(m_pxOther->m_xActions.size(), 2u);
    EXPECT_EQ(m_pxOther->m_iChangedPosture, 0); // the package's command stands again
    EXPECT_EQ(m_pxOther->GetLastSequence(), 0);
}

// What machine 1 may not say, or says malformed, is refused with one report of remote input and no assertion, and
// changes nothing on either player; the host then goes on taking the machine's good packages.
TEST_F(NetworkPlayerTest, AnotherMachinesBadMovementIsRefusedWithAReport)
{
    MakePlayer();
    MakeRemotePlayer();
    Tick(0.1f);
    Tevra_Dynamic_Object* pxBody = m_pxOther->GetDynamicObject();
    const Tevra_Vector_3 xAt = pxBody->GetPosition();
    // An empty package sets the last sequence to 0 and gives the host a sent time to compare with.
    // A refused package that was wrongly recorded would then show as a changed sequence.
    FromRemote(TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, PackageBytes(0, xAt, 0, 0, 0), Now());
    ASSERT_EQ(m_pxOther->GetLastSequence(), 0);
    m_pxOther->m_xAnswers.clear();
    Tick(0.1f);

    // Two commands of 20 ms walking forward, sequence 1: valid as it stands. The malformed cases
    // are made from it by changing one thing, and it is played unchanged at the end.
    const std::vector<u8> xGood = PackageBytes(1, xAt, 2, 0, 0, 20, 1.0f);
    std::vector<u8> xFiveCommands = xGood;
    // Puts 5 into the low five bits of byte 14, which hold a run's count, and leaves the upper
    // three bits alone. A run holds at most four commands.
    xFiveCommands[14] = static_cast<u8>((xFiveCommands[14] & ~0x1Fu) | 5u);
    std::vector<u8> xLong = xGood;
    xLong.push_back(0);
    struct Case
    {
        const char* pcName;
        u16 uMessageId;
        Tevra_Guid uTo;
        std::vector<u8> xData;
        // The finite cases share one time taken after the last Tick, later than the first
        // package's, so none of them is turned away merely for being old.
        f32 fSentTime;
        // Compared as the beginning of the report, so an entry may be shorter than the full text.
        const char* pcReport;
    };
    const f32 fNow = Now();
    const Case axCases[] = {
        {"a package for the host's player", TEVRA_MSG_PLAYER_UPDATEPACKAGE, PLAYER, xGood, fNow,
         "movement message refused: not from that player's machine"},
        {"a direct command for the host's player", TEVRA_MSG_CLIENTUPDATE, PLAYER,
         CommandBytes(GLYNT_PlayerCommand::BUTTON_CROUCH), fNow, "movement message refused"},
        {"a direct command of seven bytes", TEVRA_MSG_CLIENTUPDATE, REMOTE, std::vector<u8>(7, 0), fNow,
         "direct command of the wrong size refused"},
        {"a package a byte short", TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE,
         std::vector<u8>(xGood.begin(), xGood.end() - 1), fNow, "malformed command package refused"},
        {"a package a byte long", TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, xLong, fNow,
         "malformed command package refused"},
        {"a run of five commands", TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, xFiveCommands, fNow,
         "malformed command package refused"},
        {"an empty package", TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, {}, fNow, "malformed command package refused"},
        {"a sent time that is not a number", TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, xGood, std::nanf(""),
         "command package without a sent time refused"},
        {"an infinite sent time", TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, xGood, INFINITY,
         "command package without a sent time refused"},
    };
    for (const Case& rxCase : axCases)
    {
        // A fresh capture for each case keeps the count per case. The players are not reset
        // between cases, so a change left behind by one would also fail those that follow.
        RemoteReportCapture xReports;
        FromRemote(rxCase.uMessageId, rxCase.uTo, rxCase.xData, rxCase.fSentTime);
        EXPECT_EQ(xReports.Count(), 1u) << rxCase.pcName;
        EXPECT_TRUE(xReports.LastStartsWith(rxCase.pcReport)) << rxCase.pcName;
        for (const ScriptedServerPlayer* pxPlayer : {m_pxServer.get(), m_pxOther.get()})
        {
            EXPECT_TRUE(pxPlayer->m_xActions.empty()) << rxCase.pcName;
            EXPECT_TRUE(pxPlayer->m_xAnswers.empty()) << rxCase.pcName;
            // -1 means no posture change was recorded; a crouch command that got through would
            // replace it.
            EXPECT_EQ(pxPlayer->m_iChangedPosture, -1) << rxCase.pcName;
        }
        EXPECT_EQ(m_pxOther->GetLastSequence(), 0) << rxCase.pcName;
        // The host's own player has taken no package in this test, so it must still hold
        // NO_SEQUENCE.
        EXPECT_EQ(m_pxServer->GetLastSequence(), GLYNT_ServerEntity_NetworkFPSPlayer::NO_SEQUENCE) << rxCase.pcName;
        EXPECT_EQ(pxBody->GetPosition().z, xAt.z) << rxCase.pcName;
    }

    // A body that left the dynamics world's own update again is not the package's fault: reported, set right,
    // and the package plays.
    pxBody->SetFlag(Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE, false);
    RemoteReportCapture xReports;
    // No Tick has run since fNow was taken, so this package has the same sent time as the refused
    // ones. It is played only because none of them was remembered: an equal sent time would be
    // ignored.
    FromRemote(TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, xGood, Now());
    EXPECT_TRUE(xReports.LastStartsWith("not right kind of dyn block"));
    EXPECT_TRUE(pxBody->HasFlag(Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE));
    EXPECT_EQ(m_pxOther->m_xActions.size(), 2u);
    EXPECT_EQ(m_pxOther->GetLastSequence(), 1);
    EXPECT_GT(pxBody->GetPosition().z, xAt.z);
}

// Outside internet play a package has no place: another machine's is refused with a report; one made here is
// this program's fault and raises the assertion.
TEST_F(NetworkPlayerTest, APackageOutsideInternetPlayIsRefused)
{
    // Must come before the players are made, because MakePlayer and MakeRemotePlayer read the
    // setting.
    SetInternetPlay(false);
    MakePlayer();
    MakeRemotePlayer();
    const std::vector<u8> xPackage = PackageBytes(0, Tevra_Vector_3(), 1, 0, 0);
    {
        RemoteReportCapture xReports;
        FromRemote(TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, xPackage, Now());
        EXPECT_EQ(xReports.Count(), 1u);
        EXPECT_TRUE(xReports.LastStartsWith("multiple commands only work with internet play"));
        EXPECT_TRUE(m_pxOther->m_xActions.empty());
    }
    AssertCapture xCapture;
    EXPECT_FALSE(Package(xPackage, Now()));
    EXPECT_TRUE(xCapture.HasMessage("multiple commands only work with internet play"));
    EXPECT_TRUE(m_pxServer->m_xActions.empty());
}

TEST_F(NetworkPlayerTest, TheHostReplaysNoMoreCommandTimeThanHasPassed)
{
    MakePlayer();
    MakeRemotePlayer();
    Tevra_Dynamic_Object* pxBody = m_pxOther->GetDynamicObject();
    Tick(0.1f);
    const Tevra_Vector_3 xStart = pxBody->GetPosition();
    // An empty package sets sequence 0, so the later jump to 3 is a gap of three and makes the
    // host play all three runs.
    FromRemote(TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, PackageBytes(0, xStart, 0, 0, 0), Now());
    ASSERT_EQ(m_pxOther->GetLastSequence(), 0);
    Tick(0.1f);
    // Twelve commands of 255 ms walking forward, three seconds in all, 0.2 s after the last reset: played cut to
    // the time that passed, with one report for the package.
    RemoteReportCapture xReports;
    FromRemote(TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, PackageBytes(3, xStart, 4, 4, 4, 255, 1.0f), Now());
    EXPECT_EQ(xReports.Count(), 1u);
    EXPECT_TRUE(xReports.LastStartsWith("player sent more command time than has passed"));
    // All twelve commands are still played; it is their time that is cut, not their number.
    EXPECT_EQ(m_pxOther->m_xActions.size(), 12u);
    // 0.2 s at no more than 6 m/s.
    EXPECT_LE((pxBody->GetPosition() - xStart).Magnitude(), 1.2f + 1e-3f);
    // The replay used up the whole allowance, so the next package can draw only on time that
    // passes from here on.
    EXPECT_EQ(m_pxOther->GetCommandTimeAllowance(), 0.0f);

    // Time saved up is banked only up to half a second.
    Tick(3.0f);
    const Tevra_Vector_3 xRested = pxBody->GetPosition();
    // Sequence 4 is one step on, so one run of four commands is played: 4 x 255 ms = 1.02 s asked
    // for after 3 s of waiting. The half-second cap allows at most 0.5 s x 6 m/s = 3 m.
    FromRemote(TEVRA_MSG_PLAYER_UPDATEPACKAGE, REMOTE, PackageBytes(4, xRested, 4, 0, 0, 255, 1.0f), Now());
    EXPECT_EQ(m_pxOther->GetLastSequence(), 4);
    EXPECT_LE((pxBody->GetPosition() - xRested).Magnitude(), 6.0f * 0.5f + 1e-3f);
}

TEST_F(NetworkPlayerTest, ASentTimeFromTheFutureCannotShutOutLaterPackages)
{
    MakePlayer();
    Tick(0.1f);
    const Tevra_Vector_3 xAt = ServerBody()->GetPosition();
    const std::vector<u8> xFirst = PackageBytes(0, xAt, 1, 0, 0);
    // The package is taken, but its claimed time must not be remembered in full, or every honest
    // package would count as old for the next 100000 s.
    ASSERT_TRUE(Package(xFirst, Now() + 100000.0f));
    const std::vector<u8> xSecond = PackageBytes(1, xAt, 1, 0, 0);
    // Refused at 0.1 s ahead, then taken after 0.6 s more, which is 0.7 s after the first package.
    // The time the host remembered therefore lies at least 0.1 s and less than 0.7 s ahead of its
    // clock at that moment.
    EXPECT_FALSE(Package(xSecond, Now() + 0.1f));
    Tick(0.6f);
    EXPECT_TRUE(Package(xSecond, Now() + 0.1f));
}

TEST_F(NetworkPlayerTest, ALocalGameSendsEachFramesCommandAndTheHostAppliesItAtOnce)
{
    SetInternetPlay(false);
    MakePlayer();
    // Without internet play the client has no prediction body; the host's body is the one that
    // moves.
    EXPECT_EQ(ClientBody(), nullptr);
    m_pxClient->SetPosture(1);
    m_pxClient->m_fWalk = 1.0f;
    Tick(0.02f);
    m_pxClient->Update(false);
    // One frame is enough for a message here, while in internet play commands gather into a
    // package first.
    ASSERT_EQ(m_pxClient->m_xSent.size(), 1u);
    const CarriedMessage& rxDirect = m_pxClient->m_xSent[0];
    EXPECT_EQ(rxDirect.uMessageId, TEVRA_MSG_CLIENTUPDATE);
    ASSERT_EQ(rxDirect.xData.size(), GLYNT_PlayerCommand::SIZE);
    EXPECT_EQ(rxDirect.xData[0], 20); // the game frame in milliseconds
    EXPECT_EQ(rxDirect.xData[6], GLYNT_PlayerCommand::BUTTON_CROUCH);

    Tevra_Message xMessage;
    xMessage.Describe(TEVRA_MSG_CLIENTUPDATE, 0, PLAYER, PLAYER, 0.0f, rxDirect.xData.data(), GLYNT_PlayerCommand::SIZE,
                      false);
    // Goes through HandleMessage, since a direct command is not a package. No world step follows,
    // so the checks look at posture and drive velocity rather than at a changed position.
    EXPECT_TRUE(m_pxServer->HandleMessage(&xMessage));
    EXPECT_EQ(m_pxServer->GetPosture(), 1);
    EXPECT_GT(ServerBody()->GetDriveVelocity().MagnitudeSquared(), 0.0f);
}

TEST_F(NetworkPlayerTest, ALossyLateLinkConvergesAfterTheHostDrifts)
{
    MakePlayer();
    // A fixed seed makes the drops and delays the same from run to run with the same standard
    // library.
    std::mt19937 xRandom(20261214);
    std::uniform_real_distribution<f32> xChance(0.0f, 1.0f);
    std::vector<CarriedMessage> xToHost;
    std::vector<CarriedMessage> xToClient;
    // Moves all messages from one side to the link's queue. About one in five is lost for good;
    // the others arrive 0.03 to 0.15 s later. Those delays differ by more than a 16 ms frame, so a
    // later message can overtake an earlier one.
    auto Carry = [&](std::vector<CarriedMessage>& rxFrom, std::vector<CarriedMessage>& rxTo) {
        for (CarriedMessage& rxMessage : rxFrom)
        {
            if (xChance(xRandom) < 0.2f)
                continue;
            // Uses the game clock, the same one Due compares with. The message's own fSentTime is
            // left alone, as the receivers judge order by it.
            rxMessage.fDeliverAt = Tevra_Timers::GetGameTime() + 0.03f + 0.12f * xChance(xRandom);
            rxTo.push_back(rxMessage);
        }
        rxFrom.clear();
    };
    // Takes out the messages whose time has come and returns them in the order they were queued.
    // erase gives the next element, so the iterator advances by itself only when nothing was
    // removed.
    auto Due = [&](std::vector<CarriedMessage>& rxQueue) {
        std::vector<CarriedMessage> xDue;
        const f32 fNow = Tevra_Timers::GetGameTime();
        for (auto it = rxQueue.begin(); it != rxQueue.end();)
        {
            if (it->fDeliverAt <= fNow)
            {
                xDue.push_back(*it);
                it = rxQueue.erase(it);
            }
            else
            {
                ++it;
            }
        }
        return xDue;
    };

    u32 uCorrections = 0;
    m_pxClient->m_fWalk = 1.0f;
    m_pxClient->m_fTurn = 0.01f;
    const f32 fStart = Tevra_Timers::GetGameTime();
    // 200 frames are 3.2 s, an upper bound; the break at 2.5 s ends the loop earlier. Walking and
    // drift both stop at 1.5 s, which leaves one second for the corrections to get through.
    for (u32 uFrame = 0; uFrame < 200; ++uFrame)
    {
        Tick(0.016f);
        const f32 fTime = Tevra_Timers::GetGameTime() - fStart;
        if (fTime >= 1.5f)
            m_pxClient->m_fWalk = 0.0f;
        m_pxClient->Update(false);
        Carry(m_pxClient->m_xSent, xToHost);
        for (const CarriedMessage& rxMessage : Due(xToHost))
            Package(rxMessage.xData, rxMessage.fSentTime);
        // The host's body drifts sideways for half a second: 0.6 m the client knows nothing of.
        if (fTime >= 1.0f && fTime < 1.5f)
            ServerBody()->SetPosition(ServerBody()->GetPosition() + Tevra_Vector_3(0.02f, 0.0f, 0.0f));
        // Counted before Carry, which empties the list. Corrections that the link then loses are
        // counted as well.
        for (const CarriedMessage& rxMessage : m_pxServer->m_xAnswers)
            uCorrections += rxMessage.uMessageId == TEVRA_MSG_PLAYER_POSITIONCORRECTION ? 1 : 0;
        Carry(m_pxServer->m_xAnswers, xToClient);
        for (const CarriedMessage& rxMessage : Due(xToClient))
        {
            if (rxMessage.uMessageId == TEVRA_MSG_PLAYER_POSITIONACK)
                m_pxClient->HandleAck(rxMessage.fSentTime);
            else
                m_pxClient->HandleCorrection(rxMessage.xData.data(), static_cast<u32>(rxMessage.xData.size()),
                                             rxMessage.fSentTime);
        }
        if (fTime >= 2.5f)
            break;
    }
    EXPECT_GT(uCorrections, 0u);
    // The host's drift has to survive: the client moves over to the host's position, and the host
    // is not pulled back to the client's.
    EXPECT_GT(ServerBody()->GetPosition().x, 0.3f);
    // The two halves need not meet exactly. The host acknowledges an error of 0.1 m and corrects
    // one of 0.15 m, so a remaining difference below its limit is left as it is.
    EXPECT_LT((ClientBody()->GetPosition() - ServerBody()->GetPosition()).Magnitude(), 0.14f);
}
