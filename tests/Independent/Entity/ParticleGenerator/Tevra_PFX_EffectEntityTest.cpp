// The placed particle effect: its record in every version, the host's switch and the age it tells machines that
// join, the client half's start at that age (looping effects wrap, one-shot effects past their life stay off),
// pausing and restarting, and records refused whole.

#include "../LogicTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Entity/ParticleGenerator/Tevra_ClientEntity_PFX_Effect.h"
#include "Independent/Entity/ParticleGenerator/Tevra_ServerEntity_PFX_Effect.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/SpecialFX/Tevra_PerlinNoise_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_LightWriter.h"
#include "tools/ContentWriter/Tevra_PFXChunks.h"

#include <bit>
#include <cmath>

namespace
{
using Client = Tevra_ClientEntity_PFX_Effect;
using Server = Tevra_ServerEntity_PFX_Effect;
// Also the base for tests that build several effects: they count up before use, so their first one
// is 100701.
constexpr Tevra_Guid SMOKE = 100700;
const char* const LOOP2 = "pfxent_loop2"; // looping, 2 s
const char* const ONCE3 = "pfxent_once3"; // one-shot, 3 s

// Fixture that runs the particle system beside the entities and gives it two templates, one
// looping and one not. The templates take the real route, written to chunk files in a temporary
// folder and loaded from there, and the entity records then refer to them by name hash.
class PFXEntityTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        Tevra_FileAccess::Initialise();
        // TearDown leaves the noise system running, so a later test in the same process finds it
        // already initialised.
        if (!Tevra_PerlinNoise_System::IsInitialised())
            Tevra_PerlinNoise_System::Initialise();
        // Random numbers start from the same point in each test, whatever ran before it.
        Tevra_Random::Reset();
        Tevra_PFX_System::SetServices(Tevra_PFX_Services());
        Tevra_PFX_System::Initialise();
        Tevra_EngineLinks::InstallEffectEntityLinks();
        // Loaded last, because LoadTemplate needs both file access and the particle system to be
        // up.
        LoadTemplate(LOOP2, 2.0f, Tevra_PFX_EffectTemplate::FLAG_LOOPING);
        LoadTemplate(ONCE3, 3.0f, 0);
    }
    void TearDown() override
    {
        // The entity side goes down first, while the links and the particle system that client
        // halves use still stand. The rest follows in the reverse of the order in SetUp.
        LogicTest::TearDown();
        Tevra_EngineLinks::RemoveEffectEntityLinks();
        Tevra_PFX_System::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    // Writes a complete chain for one effect: the effect names its source and the source names its
    // particle, with "_s" and "_p" added to the effect's name. The source emits for fLife, the
    // same time as the effect's life, so the two end together.
    void LoadTemplate(const char* pcName, f32 fLife, u32 uFlags)
    {
        Tevra_PFXChunks::ParticleTemplate xParticle;
        xParticle.xName = std::string(pcName) + "_p";
        Tevra_PFXChunks::SourceTemplate xSource;
        xSource.xName = std::string(pcName) + "_s";
        xSource.xParticleTemplate = xParticle.xName;
        xSource.fDuration = fLife;
        Tevra_PFXChunks::EffectTemplate xEffect;
        xEffect.xName = pcName;
        xEffect.fLifeTime = fLife;
        xEffect.uFlags = uFlags;
        xEffect.xSources.emplace_back();
        xEffect.xSources.back().xSourceTemplate = xSource.xName;
        Tevra_ChunkWriter xWriter;
        // Written from the bottom of the chain upwards, so that a template's chunk comes after the
        // one it names.
        Tevra_PFXChunks::WriteParticleTemplate(xWriter, xParticle);
        Tevra_PFXChunks::WriteSourceTemplate(xWriter, xSource);
        Tevra_PFXChunks::WriteEffectTemplate(xWriter, xEffect);
        xWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / (std::string(pcName) + ".tvx");
        ASSERT_TRUE(xWriter.SaveToFile(xPath));
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    }

    // By default the record is switched on, as bit 0 of the flags is set; with flags 0 the effect
    // stays off until it is activated. A null name gives hash 0, which stands for no template.
    static Tevra_LightWriter::ParticleEffect Record(const char* pcEffect, f32 fAge = 0.0f, u32 uFlags = 1)
    {
        Tevra_LightWriter::ParticleEffect xRecord;
        xRecord.xPosition = Tevra_Vector_3(1.0f, -2.0f, 3.0f);
        xRecord.uTemplateHash = pcEffect ? Tevra_HashName(pcEffect) : 0;
        xRecord.fStartAge = fAge;
        xRecord.uFlags = uFlags;
        return xRecord;
    }
    void BuildEffect(const Tevra_LightWriter::ParticleEffect& xRecord, Tevra_Guid uGuid = SMOKE)
    {
        Build(uGuid, TevraEntityClass_PFX_Effect, Tevra_LightWriter::Write(xRecord));
    }
    // Null when the GUID has no client half or when that half is of another class, so tests assert
    // on it before use.
    static Client* ClientHalf(Tevra_Guid uGuid = SMOKE)
    {
        return dynamic_cast<Client*>(Tevra_Entity_System::FindClientEntity(uGuid));
    }
    static Server* ServerHalf(Tevra_Guid uGuid = SMOKE)
    {
        return dynamic_cast<Server*>(Tevra_Entity_System::FindServerEntity(uGuid));
    }
    // Null while the client runs no effect, which the tests use as the sign that nothing is shown.
    static Tevra_PFX_Entity_Effect* EffectOf(const Client& rxClient)
    {
        return Tevra_PFX_System::GetEntityEffect(rxClient.GetEffectID());
    }
    // Deliveries, then a frame of the entities.
    void Settle()
    {
        // Two updates, so that a message sent while the first is handling deliveries, such as the
        // answer to a client half's request, also arrives before the frame.
        Tevra_Network::Update();
        Tevra_Network::Update();
        Frame();
    }
    // The age travels as the bit pattern of the float in one little-endian word, the same four
    // bytes the host's answer is checked for below.
    static std::vector<u8> AgeData(f32 fAge) { return LittleEndian32({std::bit_cast<u32>(fAge)}); }
    // A client of a remote host that has been told its player.
    void StartClient()
    {
        StartNetwork(eRole::Client);
        FakeReceive(0, TEVRA_MSG_CLIENTGUID, TEVRA_GUID_CLIENT, 1005, LittleEndian32({1005}));
        Tevra_Network::Update();
        // Forgets what starting up sent, so that the tests count just the messages that follow.
        m_pxTransport->Clear();
    }

    TempFolder m_xFolder;
};
} // namespace

// ---- A machine that joins: the host's age decides the phase ------------------------------------------------

TEST_F(PFXEntityTest, AJoiningMachineStartsTheEffectAtTheHostsAge)
{
    // The expected time is worked out from the template's life: 7.5 s less three whole loops of 2
    // s leaves 1.5 s, and 1.5 / 2 = 0.75. For the one-shot, 1.5 / 3 = 0.5, while 4 s lies past its
    // end, so there must be no effect at all.
    const struct
    {
        const char* pcEffect;
        f32 fHostAge;
        bool bRuns;
        f32 fEffectTime; // fraction of the effect's life
    } axCases[] = {
        {LOOP2, 7.5f, true, 0.75f}, // 7.5 s of a 2 s loop: 1.5 s in
        {ONCE3, 4.0f, false, 0.0f}, // a 3 s one-shot is over at 4 s
        {ONCE3, 1.5f, true, 0.5f},
        {LOOP2, 0.0f, true, 0.0f},
    };
    StartClient();
    Tevra_Guid uGuid = SMOKE;
    for (const auto& rxCase : axCases)
    {
        // A new GUID for each case, because the entities of the earlier cases are still there.
        ++uGuid;
        m_pxTransport->Clear();
        BuildEffect(Record(rxCase.pcEffect), uGuid);
        Client* pxClient = ClientHalf(uGuid);
        ASSERT_NE(pxClient, nullptr);
        // It asks its server half, and shows nothing until the host answers.
        Tevra_Network::FlushPending();
        bool bAsked = false;
        // Both the message and its target must match, so a request from another case's entity does
        // not count.
        for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
            bAsked |= rxSent.uMessageId == TEVRA_MSG_REQUESTCREATE && rxSent.uTo == uGuid;
        EXPECT_TRUE(bAsked) << rxCase.fHostAge;
        // A frame without an answer must not start the effect: the client cannot know its phase
        // yet.
        Frame();
        EXPECT_EQ(pxClient->GetEffectID(), 0u);

        // The message goes To the client entities in general; its From is what names the effect it
        // is about.
        FakeReceive(0, TEVRA_MSG_PFX_STARTATAGE, TEVRA_GUID_CLIENTENTITIES, uGuid, AgeData(rxCase.fHostAge), true,
                    TevraEntityClass_PFX_Effect);
        Settle();
        Tevra_PFX_Entity_Effect* pxEffect = EffectOf(*pxClient);
        EXPECT_EQ(pxEffect != nullptr, rxCase.bRuns) << rxCase.pcEffect << " " << rxCase.fHostAge;
        EXPECT_EQ((pxClient->GetFlags() & Client::FLAG_ACTIVE) != 0, rxCase.bRuns) << rxCase.fHostAge;
        // The tolerance is a fraction of the life, 0.2 ms for the 2 s loop, so the check would
        // also notice if the frame in Settle had aged the effect by a millisecond.
        if (pxEffect)
            EXPECT_NEAR(pxEffect->GetEffectTime(), rxCase.fEffectTime, 1e-4f) << rxCase.pcEffect << " " << rxCase.fHostAge;
    }
}

TEST_F(PFXEntityTest, AClientHalfKeepsAskingUntilTheHostAnswers)
{
    StartClient();
    BuildEffect(Record(LOOP2));
    ASSERT_NE(ClientHalf(), nullptr);
    // Counts the requests sent since StartClient. The list is not cleared between calls, so a
    // higher count means that new requests went out.
    auto Requests = [&] {
        Tevra_Network::FlushPending();
        u32 uCount = 0;
        for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
            uCount += rxSent.uMessageId == TEVRA_MSG_REQUESTCREATE ? 1u : 0u;
        return uCount;
    };
    const u32 uFirst = Requests();
    EXPECT_GE(uFirst, 1u);
    // 70 frames of 16 ms are 1.12 s, within which the client must have asked at least once more.
    for (u32 u = 0; u < 70; ++u)
        Frame(16);
    EXPECT_GT(Requests(), uFirst);
    // Being told that the effect is off is an answer too: the client must stop asking although it
    // has nothing to start.
    FakeReceive(0, TEVRA_MSG_DEACTIVATE, TEVRA_GUID_CLIENTENTITIES, SMOKE, {}, true, TevraEntityClass_PFX_Effect);
    Settle();
    // Counted after the answer has arrived, so a request sent shortly before it does not upset the
    // comparison.
    const u32 uAnswered = Requests();
    for (u32 u = 0; u < 70; ++u)
        Frame(16);
    EXPECT_EQ(Requests(), uAnswered);
    EXPECT_EQ(ClientHalf()->GetEffectID(), 0u);
}

TEST_F(PFXEntityTest, TheHostTellsAnAskingMachineHowOldTheEffectIs)
{
    StartNetwork(eRole::Host);
    BuildEffect(Record(LOOP2, 0.5f));
    Server* pxServer = ServerHalf();
    ASSERT_NE(pxServer, nullptr);
    // 70 frames of 100 ms on top of the start age of 0.5 s make 7.5 s. The host's age runs on past
    // the 2 s life and is not wrapped; wrapping is left to the client.
    for (u32 u = 0; u < 70; ++u)
        Frame(100);
    EXPECT_NEAR(pxServer->GetAge(), 7.5f, 0.01f);

    // The machine connects after the effect has aged, so it has to learn the age by asking.
    const s32 iMachine = ConnectMachine();
    const Tevra_Guid uPlayer = Tevra_Network::GetMachinePlayer(iMachine, 0);
    // The host's answer to the machine: its last word From the effect.
    auto Ask = [&] {
        // Sends out and then forgets older traffic first, so that what is found below was sent
        // after the request. If the host sends nothing From the effect, xLast stays as constructed
        // and the checks on its message ID fail.
        Tevra_Network::FlushPending();
        m_pxTransport->Clear();
        FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_REQUESTCREATE, SMOKE, uPlayer, {}, true,
                    TevraEntityClass_PFX_Effect);
        Tevra_Network::Update();
        Tevra_Network::FlushPending();
        FakeSentMessage xLast;
        for (const FakeSentMessage& rxSent : m_pxTransport->MessagesTo(static_cast<u32>(iMachine)))
            if (rxSent.uFrom == SMOKE)
                xLast = rxSent;
        return xLast;
    };
    FakeSentMessage xAnswer = Ask();
    EXPECT_EQ(xAnswer.uMessageId, TEVRA_MSG_PFX_STARTATAGE);
    EXPECT_EQ(xAnswer.uClassification, TevraEntityClass_PFX_Effect);
    EXPECT_TRUE(xAnswer.bGuaranteed);
    // Fatal, because ReadU32 needs the four bytes to be there.
    ASSERT_EQ(xAnswer.xData.size(), 4u);
    EXPECT_NEAR(std::bit_cast<f32>(xAnswer.ReadU32(0)), 7.5f, 0.01f);

    // Switched off by the level, the effect is off for the machine that asks too; switched on, it starts anew.
    Send(SMOKE, TEVRA_MSG_DEACTIVATE);
    Tevra_Network::Update();
    EXPECT_FALSE(pxServer->IsActive());
    EXPECT_EQ(Ask().uMessageId, TEVRA_MSG_DEACTIVATE);
    Send(SMOKE, TEVRA_MSG_ACTIVATE);
    Tevra_Network::Update();
    // Two frames of 125 ms since the switch make 0.25 s. Had the old age been kept, the answer
    // would be about 7.75 s.
    Frame(125);
    Frame(125);
    xAnswer = Ask();
    EXPECT_EQ(xAnswer.uMessageId, TEVRA_MSG_PFX_STARTATAGE);
    EXPECT_NEAR(std::bit_cast<f32>(xAnswer.ReadU32(0)), 0.25f, 0.01f);
}

TEST_F(PFXEntityTest, AnotherMachineCannotSwitchTheEffect)
{
    StartNetwork(eRole::Host);
    BuildEffect(Record(LOOP2));
    const s32 iMachine = ConnectMachine();
    InputRefusalCapture xCapture;
    // This is the same DEACTIVATE that switches the effect off when the host sends it itself. Here
    // it comes from the other machine's player, and that alone must make the server half ignore
    // it.
    FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_DEACTIVATE, SMOKE, Tevra_Network::GetMachinePlayer(iMachine, 0),
                {}, true, TevraEntityClass_PFX_Effect);
    Tevra_Network::Update();
    ASSERT_NE(ServerHalf(), nullptr);
    EXPECT_TRUE(ServerHalf()->IsActive());
}

// ---- Switching on this machine -----------------------------------------------------------------------------

TEST_F(PFXEntityTest, SwitchedOffItRunsOutAndSwitchedOnItStartsAgainFromTheBeginning)
{
    // No network is started here, so both halves live on this machine. A start age of 1 s in a 2 s
    // loop puts the effect at 0.5 of its life.
    BuildEffect(Record(LOOP2, 1.0f));
    Settle();
    Client* pxClient = ClientHalf();
    ASSERT_NE(pxClient, nullptr);
    // Kept to tell a fresh effect from the old one going on: after the restart the ID must differ.
    const u32 uFirst = pxClient->GetEffectID();
    ASSERT_NE(uFirst, 0u);
    EXPECT_NEAR(EffectOf(*pxClient)->GetEffectTime(), 0.5f, 1e-4f);

    Send(SMOKE, TEVRA_MSG_DEACTIVATE);
    Settle();
    EXPECT_NE(pxClient->GetFlags() & Client::FLAG_PAUSED, 0u);
    // Switching off does not remove the effect at once: it is still found under its ID, in the
    // stopping state, so that it can run out.
    ASSERT_NE(EffectOf(*pxClient), nullptr);
    EXPECT_EQ(EffectOf(*pxClient)->GetState(), Tevra_PFX_Effect::STATE_STOPPING);

    Send(SMOKE, TEVRA_MSG_ACTIVATE);
    Settle();
    EXPECT_EQ(pxClient->GetFlags() & Client::FLAG_PAUSED, 0u);
    EXPECT_NE(pxClient->GetEffectID(), uFirst);
    ASSERT_NE(EffectOf(*pxClient), nullptr);
    // Exactly zero, and not the 0.5 of the first start: the record's start age does not apply when
    // the effect is switched on again.
    EXPECT_EQ(EffectOf(*pxClient)->GetEffectTime(), 0.0f);
    // The old effect may already be gone or still be listed as dead, and either will do; what must
    // not happen is that it runs beside the new one.
    const Tevra_PFX_Effect* pxOld = Tevra_PFX_System::GetEffect(uFirst);
    EXPECT_TRUE(!pxOld || pxOld->GetState() == Tevra_PFX_Effect::STATE_DEAD);

    // Destroyed, the effect ends at once.
    const u32 uSecond = pxClient->GetEffectID();
    // The ID was read before this message because pxClient must not be used once its entity is
    // destroyed.
    Send(SMOKE, TEVRA_MSG_DESTRUCT);
    Settle();
    const Tevra_PFX_Effect* pxSecond = Tevra_PFX_System::GetEffect(uSecond);
    EXPECT_TRUE(!pxSecond || pxSecond->GetState() == Tevra_PFX_Effect::STATE_DEAD);
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(SMOKE), nullptr);
}

TEST_F(PFXEntityTest, ARecordSwitchedOffStaysOffUntilActivated)
{
    // Flags 0 leave the record switched off. Both halves are still built, and they must be, since
    // the later ACTIVATE needs an entity to reach.
    BuildEffect(Record(ONCE3, 0.0f, 0));
    Settle();
    ASSERT_NE(ClientHalf(), nullptr);
    EXPECT_EQ(ClientHalf()->GetEffectID(), 0u);
    ASSERT_NE(ServerHalf(), nullptr);
    EXPECT_FALSE(ServerHalf()->IsActive());
    Send(SMOKE, TEVRA_MSG_ACTIVATE);
    Settle();
    EXPECT_NE(ClientHalf()->GetEffectID(), 0u);
}

// ---- Records ------------------------------------------------------------------------------------------------

TEST_F(PFXEntityTest, EveryVersionOfTheRecordIsRead)
{
    // A turn of 90 degrees about y: the sine and cosine of the half angle, 45 degrees, are both
    // sqrt(0.5).
    const Tevra_Quat xQuarterTurn(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    Tevra_Guid uGuid = SMOKE;
    for (s32 iVersion = 0; iVersion <= Tevra_PFX_EntityRecord::CURRENT_VERSION; ++iVersion)
    {
        // The same full record is given to every version, with age, flags and volume all non-zero,
        // so a field that a version does not carry shows up as zero when read back.
        Tevra_LightWriter::ParticleEffect xRecord = Record(LOOP2, 0.5f, 0x7);
        xRecord.iVersion = iVersion;
        xRecord.xRotation = xQuarterTurn;
        xRecord.axVectors[0] = Tevra_Vector_3(0.0f, 1.0f, 0.0f);
        xRecord.axVectors[1] = Tevra_Vector_3(0.0f, -1.0f, 0.0f);
        xRecord.xVolume.m_uType = Tevra_PFX_Volume::TYPE_SPHERE;
        xRecord.xVolume.m_afData[0] = 0.25f;
        BuildEffect(xRecord, ++uGuid);
        Server* pxServer = ServerHalf(uGuid);
        ASSERT_NE(pxServer, nullptr) << iVersion;
        const Tevra_PFX_EntityRecord& rxRead = pxServer->GetRecord();
        EXPECT_EQ(rxRead.m_xPosition.z, 3.0f) << iVersion;
        EXPECT_EQ(rxRead.m_uTemplateHash, Tevra_HashName(LOOP2)) << iVersion;
        EXPECT_EQ(rxRead.m_axVectors[1].y, -1.0f) << iVersion;
        // Version 0 has no flags, 1..3 know no option A; only 7 has an age; the volume from version 2.
        const u32 uFlags = iVersion == 0 ? 0u : (iVersion < 4 ? 0x5u : 0x7u);
        EXPECT_EQ(rxRead.m_uFlags, uFlags) << iVersion;
        EXPECT_EQ(rxRead.m_fStartAge, iVersion == 7 ? 0.5f : 0.0f) << iVersion;
        EXPECT_EQ(rxRead.m_bHasVolume, iVersion >= 2) << iVersion;
        EXPECT_EQ(rxRead.m_xVolume.m_afData[0], iVersion >= 2 ? 0.25f : 0.0f) << iVersion;
        // The rotation, whether packed (5: the older word, here the identity) or a matrix.
        Tevra_Matrix xExpected;
        // For version 5 xExpected stays as constructed, which is the identity.
        if (iVersion != 5)
            xQuarterTurn.ToMatrix(xExpected);
        for (u32 u = 0; u < 9; ++u)
            EXPECT_NEAR(rxRead.m_xOrientation.m[u], xExpected.m[u], 2e-3f) << iVersion << " " << u;
        // Compares one save with the next, not with the record written above, so it holds for old
        // versions whatever version the save uses.
        EXPECT_TRUE(RoundTrips(uGuid)) << iVersion;
    }
}

TEST_F(PFXEntityTest, RecordsThatCannotBeTakenAreRefusedWhole)
{
    // Versions 8 and -1 lie just outside the accepted range, one at each end. NaN has its own row
    // because it compares false with everything, so a plain test for below zero would let it
    // through. The last row is a valid record that ends 6 bytes early.
    const struct
    {
        s32 iVersion;
        f32 fAge;
        std::size_t uCut; // bytes cut off the end
        const char* pcReport;
    } axCases[] = {
        {8, 0.0f, 0, "Unknown particle effect entity version"},
        {-1, 0.0f, 0, "Unknown particle effect entity version"},
        {7, -1.0f, 0, "start age is not a time"},
        {7, std::nanf(""), 0, "start age is not a time"},
        {7, 0.0f, 6, "Bad record for entity type 33"},
    };
    Tevra_Guid uGuid = SMOKE;
    for (const auto& rxCase : axCases)
    {
        // Made anew for each case, so that a report from an earlier row cannot satisfy this one.
        InputRefusalCapture xCapture;
        Tevra_LightWriter::ParticleEffect xRecord = Record(LOOP2, rxCase.fAge);
        xRecord.iVersion = rxCase.iVersion;
        std::vector<u8> xBytes = Tevra_LightWriter::Write(xRecord);
        xBytes.resize(xBytes.size() - rxCase.uCut);
        Build(++uGuid, TevraEntityClass_PFX_Effect, xBytes);
        // Neither half may be left behind, or one would exist without the other.
        EXPECT_EQ(Tevra_Entity_System::FindServerEntity(uGuid), nullptr) << rxCase.iVersion;
        EXPECT_EQ(Tevra_Entity_System::FindClientEntity(uGuid), nullptr) << rxCase.iVersion;
        EXPECT_TRUE(xCapture.HasMessage(rxCase.pcReport)) << rxCase.pcReport;
    }
}

TEST_F(PFXEntityTest, AnEffectWithoutATemplateIsReportedAndStaysOff)
{
    // No template named, or one the level's files do not hold: reported once, never asserted, and it stays off.
    const struct
    {
        const char* pcEffect;
        const char* pcReport;
    } axCases[] = {{nullptr, "No template"}, {"pfxent_missing", "no effect template"}};
    Tevra_Guid uGuid = SMOKE;
    for (const auto& rxCase : axCases)
    {
        // Started before the build, because the report may come either then or when the effect is
        // first due to start.
        InputRefusalCapture xCapture;
        BuildEffect(Record(rxCase.pcEffect), ++uGuid);
        Settle();
        // Unlike a refused record, this one does build its entity; just the effect is missing.
        ASSERT_NE(ClientHalf(uGuid), nullptr);
        EXPECT_TRUE(xCapture.HasMessage(rxCase.pcReport)) << rxCase.pcReport;
        EXPECT_EQ(ClientHalf(uGuid)->GetFlags() & Client::FLAG_ACTIVE, 0u);
        EXPECT_EQ(ClientHalf(uGuid)->GetEffectID(), 0u);
        // Taken after the first report. The second Settle must not add to it, or a missing
        // template would be reported again with every frame.
        const u32 uReports = xCapture.Count();
        Settle();
        EXPECT_EQ(xCapture.Count(), uReports) << rxCase.pcReport;
    }
}
