// Loudspeakers and conversations on a host whose sound runs on the loopback device: when a loudspeaker speaks and
// what it reports, how its server half passes reports on, and how a conversation steps through its blocks.

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Entity/Speech/GLYNT_ClientEntity_Tannoy.h"
#include "Game/Independent/Entity/Speech/GLYNT_ServerEntity_Conversation.h"
#include "Game/Independent/Entity/Speech/GLYNT_ServerEntity_Tannoy.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueController.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Hooks.h"
#include "Independent/Sound/SoundTestSupport.h"

#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"
#include "tools/ContentWriter/GLYNT_SpeechRecords.h"
#include "tools/ContentWriter/Tevra_EntityChunks.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr Tevra_Guid SPEECH_TANNOY = 100042;
constexpr Tevra_Guid SPEECH_CONVERSATION = 100043;
constexpr Tevra_Guid SPEECH_NPC = 100061; // a speaker: its server half at 100060

// The statuses that reached a server half standing in for a loudspeaker's: code and conversation.
class SpeechStatusRecorder : public Tevra_Entity_Server
{
public:
    explicit SpeechStatusRecorder(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, 0x8001) {}
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        GLYNT_DialogueStatusData xData;
        if (pxMessage->GetMessageId() == GLYNT_MSG_DIALOGUE_STATUS && Tevra_ReadMessageData(*pxMessage, xData))
            m_xCodes.push_back(xData.m_iCode);
        return true;
    }
    std::vector<s32> m_xCodes;
};

bool SpeechAcceptAll(Tevra_Message*)
{
    return true;
}

class SpeechTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Tevra_Random::Reset();
        GLYNT_Sound_DialogueController::ResetForLevel();
        GLYNT_Sound_DialogueController::Initialise();
        PlaceListener(Tevra_Vector_3());
        Frame();
        // Loudspeaker lines 0 and 1: 3 s and 0.5 s.
        ASSERT_TRUE(LoadSounds({{12000, 1, 3.0f, "line12000"}, {12001, 1, 0.5f, "line12001"}}));
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, SpeechAcceptAll, SpeechAcceptAll, 1, 8, 4, nullptr));
        Tevra_Project_Entity::Hooks xHooks;
        xHooks.pfnRegisterUpdateMessage = GLYNT_Entity_System::RegisterUpdateMessage;
        xHooks.pfnHandleUntargetedMessage = GLYNT_Entity_System::ClientCreate;
        Tevra_Project_Entity::SetHooks(xHooks);
        Tevra_Entity_System::Init();
        Tevra_StaticMessage_System::Initialise();
        Tevra_Timers::SetGameTimeScale(1.0f);
        GLYNT_Objective_System::Reset();
    }
    void TearDown() override
    {
        GLYNT_Objective_System::Reset();
        Tevra_Entity_System::Shutdown();
        Tevra_StaticMessage_System::Shutdown();
        Tevra_Project_Entity::SetHooks(Tevra_Project_Entity::Hooks());
        Tevra_Network::Stop();
        m_pxTransport.reset();
        Tevra_ClassifiedList_System::Shutdown();
        GLYNT_Sound_DialogueController::Shutdown();
        SoundTest::TearDown();
    }

    // Seconds of game time: the clock, the network's delivery, the entities, the dialogue and the sound.
    void Run(f32 fSeconds)
    {
        const u32 uFrames = static_cast<u32>(fSeconds * 20.0f + 0.5f);
        for (u32 u = 0; u < uFrames; ++u)
        {
            m_xClock.AdvanceMs(50);
            Tevra_Timers::UpdateFrameTime();
            Tevra_Network::Update();
            Tevra_Entity_System::Update();
            GLYNT_Sound_DialogueController::Update();
            Render(2205); // 50 ms of the device's 44.1 kHz
            Frame();
        }
    }

    // A loudspeaker's client half with the create data given.
    static GLYNT_ClientEntity_Tannoy* ClientTannoy(const GLYNT_Tannoy_CreateData& xData)
    {
        Tevra_Entity_System::SetPendingClientGuid(SPEECH_TANNOY);
        GLYNT_ClientEntity_Tannoy* pxTannoy = TEVRA_NEW GLYNT_ClientEntity_Tannoy();
        Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
        pxTannoy->ApplyCreateData(xData);
        return pxTannoy;
    }

    // The level's message blocks: block b holds the messages given for it.
    static void LoadSpeechBlocks(const std::vector<std::vector<Tevra_EntityChunks::StaticMessage>>& xBlocks)
    {
        Tevra_ChunkWriter xWriter(false);
        Tevra_EntityChunks::WriteStaticMessages(xWriter, 0, xBlocks);
        const std::vector<u8>& xChunk = xWriter.GetData();
        Tevra_Chunk_Header xHeader;
        xHeader.m_uType = TEVRA_CHUNK_SMSG;
        xHeader.m_iSize = static_cast<s32>(xChunk.size());
        xHeader.m_iVersion = static_cast<s32>(Tevra_ReadLE32(xChunk.data() + 8));
        xHeader.m_iFlags = static_cast<s32>(Tevra_ReadLE32(xChunk.data() + 12));
        xHeader.m_auExtension[0] = Tevra_ReadLE32(xChunk.data() + TEVRA_CHUNK_SMSG_COUNT_OFFSET);
        xHeader.m_uHeaderBytes = TEVRA_CHUNK_SMSG_HEADER_BYTES;
        ASSERT_TRUE(Tevra_Chunk_Entity::ReadStaticMessages(xHeader, xChunk.data() + TEVRA_CHUNK_SMSG_HEADER_BYTES,
                                                           static_cast<u32>(xChunk.size()) - TEVRA_CHUNK_SMSG_HEADER_BYTES));
    }
    static Tevra_EntityChunks::StaticMessage To(Tevra_Guid uTo, u16 uMessageId)
    {
        Tevra_EntityChunks::StaticMessage xMessage;
        xMessage.uMessageId = uMessageId;
        xMessage.uTo = uTo;
        return xMessage;
    }
    // A message made on this machine To the entity, From the GUID given.
    static void SendSpeech(Tevra_Guid uTo, Tevra_Guid uFrom, u16 uMessageId, const std::vector<u8>& xData = {})
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), 0);
        ASSERT_NE(pxMessage, nullptr);
        for (u32 u = 0; u < xData.size(); ++u)
            static_cast<u8*>(pxMessage->GetData())[u] = xData[u];
        pxMessage->SetTo(uTo);
        pxMessage->SetFrom(uFrom);
        Tevra_Network::SendToServer(pxMessage, true, true);
        Tevra_Network::Update();
    }
    template <class Maker> static Tevra_Entity_Server* MakeSpeech(Maker pfnMaker, Tevra_Guid uGuid, std::vector<u8> xRecord)
    {
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xRecord.size()), static_cast<const void*>(xRecord.data()));
        return pfnMaker(uGuid, xStream);
    }
    static GLYNT_ServerEntity_Conversation* MakeConversation(const GLYNT_SpeechRecords::Conversation& xRecord)
    {
        const std::vector<u8> xBytes = GLYNT_SpeechRecords::Write(xRecord);
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        return TEVRA_NEW GLYNT_ServerEntity_Conversation(SPEECH_CONVERSATION, xStream);
    }
    static std::vector<u8> StatusBytes(s32 iCode, Tevra_Guid uConversation)
    {
        return {static_cast<u8>(iCode), 0, 0, 0, static_cast<u8>(uConversation), static_cast<u8>(uConversation >> 8),
                static_cast<u8>(uConversation >> 16), static_cast<u8>(uConversation >> 24)};
    }

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
};
} // namespace

// A repeating loudspeaker speaks at once and again a random wait after each start; a start while its line still
// speaks stops that line and reports code 1, once for the switch-on. Inner 10 and outer 5 play at 10.
TEST_F(SpeechTest, ARepeatingLoudspeakerSpeaksAtOnceThenAfterEachWait)
{
    SpeechStatusRecorder* pxRecorder = TEVRA_NEW SpeechStatusRecorder(SPEECH_TANNOY);
    GLYNT_Tannoy_CreateData xData;
    xData.m_bOn = true;
    xData.m_uConversation = SPEECH_CONVERSATION;
    xData.m_fInnerRadius = 10.0f;
    xData.m_fOuterRadius = 5.0f;
    xData.m_fMinDelay = 1.0f;
    xData.m_fMaxDelay = 2.0f;
    xData.m_bRepeat = true;
    GLYNT_ClientEntity_Tannoy* pxTannoy = ClientTannoy(xData);
    // Switched on by its create data, a repeating one first waits a drawn delay.
    EXPECT_GE(pxTannoy->GetCountdown(), 1.0f);
    EXPECT_LE(pxTannoy->GetCountdown(), 2.0f);
    pxTannoy->SetActive(false, TEVRA_GUID_UNREGISTERED);
    pxTannoy->SetActive(true, SPEECH_CONVERSATION);
    Run(0.05f);
    ASSERT_TRUE(pxTannoy->IsSpeaking());
    EXPECT_EQ(pxTannoy->GetOuterRadius(), 10.0f);
    const f32 fWait = pxTannoy->GetCountdown();
    EXPECT_GE(fWait, 1.0f - 0.05f);
    EXPECT_LE(fWait, 2.0f);
    // The 3 s line is still speaking when the wait runs out: it is stopped for the new start.
    Run(fWait + 0.1f);
    EXPECT_TRUE(pxTannoy->IsSpeaking());
    EXPECT_EQ(pxRecorder->m_xCodes, std::vector<s32>{GLYNT_DialogueStatusData::CODE_RESTARTED});
    Run(2.5f);
    EXPECT_EQ(pxRecorder->m_xCodes.size(), 1u) << "one report for each switch-on";
}

// A single line that pauses the music: switched off mid-line it stops, reports code 3 and resumes the music;
// switched on again it speaks at once; a machine that joins while it is on does not hear it.
TEST_F(SpeechTest, SwitchingALoudspeakerOffStopsItsLineAndOnAgainSpeaksAtOnce)
{
    SpeechStatusRecorder* pxRecorder = TEVRA_NEW SpeechStatusRecorder(SPEECH_TANNOY);
    GLYNT_Tannoy_CreateData xData;
    xData.m_bPauseMusic = true;
    GLYNT_ClientEntity_Tannoy* pxTannoy = ClientTannoy(xData);
    pxTannoy->SetActive(true, SPEECH_CONVERSATION);
    Run(0.1f);
    ASSERT_TRUE(pxTannoy->IsSpeaking());
    EXPECT_TRUE(pxTannoy->HasPausedMusic());
    pxTannoy->SetActive(false, TEVRA_GUID_UNREGISTERED);
    Run(0.1f);
    EXPECT_FALSE(pxTannoy->IsSpeaking());
    EXPECT_FALSE(pxTannoy->HasPausedMusic());
    EXPECT_EQ(pxRecorder->m_xCodes, std::vector<s32>{GLYNT_DialogueStatusData::CODE_SWITCHED_OFF});
    pxTannoy->SetActive(true, TEVRA_GUID_UNREGISTERED);
    Run(0.05f);
    EXPECT_TRUE(pxTannoy->IsSpeaking());
    pxTannoy->Destroy();
    Run(0.05f);

    xData.m_bOn = true;
    GLYNT_ClientEntity_Tannoy* pxLate = ClientTannoy(xData);
    Run(1.0f);
    EXPECT_FALSE(pxLate->IsSpeaking());
    EXPECT_TRUE(pxLate->HasPlayed());
}

// The mission failing stops a speaking loudspeaker (code 4) and no line starts any more; a line that cannot start
// is reported with code 0.
TEST_F(SpeechTest, AFailedMissionSilencesTheLoudspeakers)
{
    SpeechStatusRecorder* pxRecorder = TEVRA_NEW SpeechStatusRecorder(SPEECH_TANNOY);
    GLYNT_Tannoy_CreateData xData;
    xData.m_bRepeat = true;
    xData.m_fMinDelay = xData.m_fMaxDelay = 0.5f;
    GLYNT_ClientEntity_Tannoy* pxTannoy = ClientTannoy(xData);
    pxTannoy->SetActive(true, SPEECH_CONVERSATION);
    Run(0.1f);
    ASSERT_TRUE(pxTannoy->IsSpeaking());
    GLYNT_Objective_System::SetMissionResult(false);
    Run(0.1f);
    EXPECT_FALSE(pxTannoy->IsSpeaking());
    EXPECT_EQ(pxRecorder->m_xCodes, std::vector<s32>{GLYNT_DialogueStatusData::CODE_MISSION_FAILED});
    pxTannoy->SetActive(false, TEVRA_GUID_UNREGISTERED);
    pxTannoy->SetActive(true, SPEECH_CONVERSATION);
    Run(1.0f);
    EXPECT_FALSE(pxTannoy->IsSpeaking());

    GLYNT_Objective_System::Reset();
    xData.m_iLineID = 7; // no such sound
    xData.m_bRepeat = false;
    pxTannoy->Destroy();
    Run(0.05f);
    GLYNT_ClientEntity_Tannoy* pxSilent = ClientTannoy(xData);
    pxRecorder->m_xCodes.clear();
    pxSilent->SetActive(true, SPEECH_CONVERSATION);
    Run(0.1f);
    EXPECT_EQ(pxRecorder->m_xCodes, std::vector<s32>{GLYNT_DialogueStatusData::CODE_NOT_STARTED});
    EXPECT_NEAR(pxSilent->GetCountdown(), GLYNT_ClientEntity_Tannoy::RETRY_SECONDS, 0.06f);
}

// The server half: switched on by a conversation it tells its client halves whom to report to; a report from this
// machine reaches the conversation, one from another machine or one naming an entity that is no conversation is
// refused. Its records: a saved one switched on by a conversation reads back off; a newer version is refused.
TEST_F(SpeechTest, TheServerHalfPassesOnlyItsOwnMachinesReportsToAConversation)
{
    LoadSpeechBlocks({{To(SPEECH_TANNOY, TEVRA_MSG_ACTIVATE)}});
    GLYNT_SpeechRecords::Conversation xConversation;
    xConversation.xSteps = {{0, 0}};
    GLYNT_ServerEntity_Conversation* pxConversation = MakeConversation(xConversation);
    GLYNT_SpeechRecords::Tannoy xRecord;
    auto* pxTannoy = dynamic_cast<GLYNT_ServerEntity_Tannoy*>(
        MakeSpeech(GLYNT_ServerEntity_Tannoy::CreateFromChunk, SPEECH_TANNOY, GLYNT_SpeechRecords::Write(xRecord)));
    ASSERT_NE(pxTannoy, nullptr);
    Tevra_Entity_System::SetPendingClientGuid(SPEECH_TANNOY);
    GLYNT_ClientEntity_Tannoy* pxClient = TEVRA_NEW GLYNT_ClientEntity_Tannoy();
    Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
    SendSpeech(SPEECH_CONVERSATION, SPEECH_CONVERSATION, TEVRA_MSG_TRIGGER);
    Run(0.2f);
    EXPECT_TRUE(pxTannoy->IsOn());
    EXPECT_TRUE(pxTannoy->IsSwitchedOnByConversation());
    EXPECT_EQ(pxConversation->GetCurrentStep(), 0);
    ASSERT_TRUE(pxClient->IsOn());
    EXPECT_EQ(pxClient->GetConversation(), SPEECH_CONVERSATION);

    // Saved while a conversation waits on it: read back off.
    const std::vector<u8> xSaved = [&] {
        std::vector<u8> xBytes(pxTannoy->GetChunkBufferSize());
        Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
        pxTannoy->WriteChunkBuffer(xOut);
        return xBytes;
    }();
    ASSERT_EQ(xSaved.size(), 44u);
    EXPECT_EQ(xSaved[0], 1);
    EXPECT_EQ(xSaved[40], 0x18) << "on, and switched on by a conversation";
    auto* pxCopy = dynamic_cast<GLYNT_ServerEntity_Tannoy*>(MakeSpeech(GLYNT_ServerEntity_Tannoy::CreateFromChunk, 100070, xSaved));
    ASSERT_NE(pxCopy, nullptr);
    EXPECT_FALSE(pxCopy->IsOn());

    // Another machine's report, and one of this machine for an entity that is no conversation, are refused.
    const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
    Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
    Tevra_Network::FlushPending();
    {
        RemoteReportCapture xReports;
        FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_DIALOGUE_STATUS, SPEECH_TANNOY, SPEECH_TANNOY,
                    StatusBytes(2, SPEECH_CONVERSATION));
        FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_DIALOGUE_STATUS, SPEECH_CONVERSATION, SPEECH_TANNOY,
                    StatusBytes(2, SPEECH_CONVERSATION));
        Run(0.1f);
        EXPECT_GE(xReports.Count(), 1u);
        EXPECT_EQ(pxConversation->GetCurrentStep(), 0);
        EXPECT_FALSE(pxConversation->IsFinished());
    }
    {
        // Made here, it is this program's own mistake: an assertion.
        AssertCapture xAsserts;
        SendSpeech(SPEECH_TANNOY, SPEECH_TANNOY, GLYNT_MSG_DIALOGUE_STATUS, StatusBytes(2, 100070));
        Run(0.1f);
        EXPECT_EQ(xAsserts.Count(), 1u);
        EXPECT_EQ(pxConversation->GetCurrentStep(), 0);
    }
    // This machine's client half ends its line: the conversation is told, and finishes.
    Run(3.5f);
    EXPECT_EQ(pxConversation->GetCurrentStep(), -1);
    EXPECT_TRUE(pxConversation->IsFinished());
    EXPECT_FALSE(pxTannoy->IsSwitchedOnByConversation());

    InputRefusalCapture xRefusals;
    xRecord.iVersion = 2;
    EXPECT_EQ(MakeSpeech(GLYNT_ServerEntity_Tannoy::CreateFromChunk, 100071, GLYNT_SpeechRecords::Write(xRecord)), nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("unhandled chunk version"));
}

// Delays 0, 2 and 5: block 0 after 0.001 s, block 1 2 s after the first speaker's report, block 2 5 s after the
// second, finished after the third. Reports from speakers the step does not address, and a second trigger while it
// runs, change nothing; a speaker's GUID minus one (its server half) matches. It protects its NPCs until finished.
TEST_F(SpeechTest, AConversationStepsOnAsItsSpeakersReport)
{
    LoadSpeechBlocks({{To(SPEECH_NPC - 1, GLYNT_MSG_PLAY_SCRIPTED_DIALOGUE)},
                      {To(100080, TEVRA_MSG_ACTIVATE)},
                      {To(100081, TEVRA_MSG_ACTIVATE)}});
    GLYNT_SpeechRecords::Conversation xRecord;
    xRecord.uFlags = 1;
    xRecord.xSteps = {{0, 0}, {1, 2}, {2, 5}};
    GLYNT_ServerEntity_Conversation* pxConversation = MakeConversation(xRecord);
    EXPECT_TRUE(GLYNT_ServerEntity_Conversation::IsSpeakerInConversation(SPEECH_NPC));
    EXPECT_TRUE(GLYNT_ServerEntity_Conversation::IsSpeakerInConversation(SPEECH_NPC - 1));
    EXPECT_FALSE(GLYNT_ServerEntity_Conversation::IsSpeakerInConversation(100080));
    SendSpeech(SPEECH_CONVERSATION, SPEECH_CONVERSATION, TEVRA_MSG_TRIGGER);
    EXPECT_FLOAT_EQ(pxConversation->GetTimer(), 0.001f);
    Run(0.05f);
    EXPECT_EQ(pxConversation->GetCurrentStep(), 0);

    SendSpeech(SPEECH_CONVERSATION, 100080, GLYNT_MSG_DIALOGUE_STATUS, StatusBytes(2, SPEECH_CONVERSATION));
    SendSpeech(SPEECH_CONVERSATION, SPEECH_CONVERSATION, TEVRA_MSG_TRIGGER);
    EXPECT_EQ(pxConversation->GetTimer(), 0.0f) << "a speaker of another step and a second trigger change nothing";
    SendSpeech(SPEECH_CONVERSATION, SPEECH_NPC, GLYNT_MSG_DIALOGUE_STATUS, StatusBytes(0, SPEECH_CONVERSATION));
    EXPECT_FLOAT_EQ(pxConversation->GetTimer(), 2.0f);
    Run(1.9f);
    EXPECT_EQ(pxConversation->GetCurrentStep(), 0);
    Run(0.2f);
    EXPECT_EQ(pxConversation->GetCurrentStep(), 1);
    EXPECT_FALSE(GLYNT_ServerEntity_Conversation::IsSpeakerInConversation(SPEECH_NPC)) << "its step is passed";

    SendSpeech(SPEECH_CONVERSATION, 100080, GLYNT_MSG_DIALOGUE_STATUS, StatusBytes(3, SPEECH_CONVERSATION));
    EXPECT_FLOAT_EQ(pxConversation->GetTimer(), 5.0f);
    Run(5.1f);
    EXPECT_EQ(pxConversation->GetCurrentStep(), 2);
    SendSpeech(SPEECH_CONVERSATION, 100081, GLYNT_MSG_DIALOGUE_STATUS, StatusBytes(2, SPEECH_CONVERSATION));
    EXPECT_EQ(pxConversation->GetCurrentStep(), -1);
    EXPECT_TRUE(pxConversation->IsFinished());

    // Saved and read back it stands where it stood; a record sent a step and not answered resumes that step a
    // second after the level starts; a newer version is refused.
    xRecord.iCurrentStep = 2;
    xRecord.fTimer = 0.0f;
    const std::vector<u8> xBytes = GLYNT_SpeechRecords::Write(xRecord);
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    GLYNT_ServerEntity_Conversation* pxResumed = TEVRA_NEW GLYNT_ServerEntity_Conversation(100090, xStream);
    EXPECT_EQ(pxResumed->GetCurrentStep(), 1);
    EXPECT_FLOAT_EQ(pxResumed->GetTimer(), 1.0f);
    EXPECT_EQ(pxResumed->GetChunkBufferSize(), 28u + 12u);

    InputRefusalCapture xRefusals;
    xRecord.iVersion = 2;
    const std::vector<u8> xNewer = GLYNT_SpeechRecords::Write(xRecord);
    Tevra_Chunk_MemoryStream xNewerStream(static_cast<u32>(xNewer.size()), static_cast<const void*>(xNewer.data()));
    GLYNT_ServerEntity_Conversation xRefused(100091, xNewerStream);
    EXPECT_TRUE(Tevra_EntityRecord::IsRefused(xNewerStream));
}

// The host's create and update data are taken only whole: 48 and 8 bytes exactly, with numbers that are numbers.
TEST_F(SpeechTest, CreateAndUpdateDataOfAnotherSizeAreRefused)
{
    std::vector<u8> xCreate(GLYNT_Tannoy_CreateData::SIZE + 1, 0);
    for (const u32 uSize : {47u, 49u, 48u})
    {
        Tevra_RecordReader xReader(xCreate.data(), uSize);
        GLYNT_Tannoy_CreateData xData;
        EXPECT_EQ(xData.Read(xReader), uSize == 48u) << uSize;
    }
    const u8 aucNotANumber[4] = {0x00, 0x00, 0xC0, 0x7F};
    std::copy(aucNotANumber, aucNotANumber + 4, xCreate.begin() + 40);
    Tevra_RecordReader xNaN(xCreate.data(), 48);
    GLYNT_Tannoy_CreateData xData;
    EXPECT_FALSE(xData.Read(xNaN));
    for (const u32 uSize : {7u, 9u})
    {
        Tevra_RecordReader xReader(xCreate.data(), uSize);
        GLYNT_Tannoy_UpdateData xUpdate;
        EXPECT_FALSE(xUpdate.Read(xReader)) << uSize;
    }
}

// A conversation without steps finishes as it is triggered.
TEST_F(SpeechTest, AConversationWithoutStepsFinishesAtOnce)
{
    GLYNT_SpeechRecords::Conversation xRecord;
    GLYNT_ServerEntity_Conversation* pxConversation = MakeConversation(xRecord);
    SendSpeech(SPEECH_CONVERSATION, SPEECH_CONVERSATION, TEVRA_MSG_TRIGGER);
    EXPECT_TRUE(pxConversation->IsFinished());
    EXPECT_EQ(pxConversation->GetCurrentStep(), -1);
}
