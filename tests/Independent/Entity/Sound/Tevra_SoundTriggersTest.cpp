// The level logic's sound kinds: the sound controller's two halves over a phonon, the music and meta-music triggers'
// messages to every machine, and the movie trigger.

#include "../LogicTestSupport.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Entity/Sound/Tevra_ClientEntity_SoundController.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_FMVTrigger.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_MusicTriggers.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_SoundController.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Sound/Tevra_Phonon.h"

#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"

#include <string>
#include <vector>

namespace
{
using namespace Tevra_LogicRecords;

// The music messages that reached this machine's client side: ID and data, in order.
struct SoundMusicMessage
{
    u16 uMessageId;
    std::vector<u8> xData;
};
std::vector<SoundMusicMessage> s_xSoundMusicMessages;

bool SoundRecordMusic(Tevra_Message* pxMessage)
{
    const u8* pucData = static_cast<const u8*>(pxMessage->GetConstData());
    s_xSoundMusicMessages.push_back({pxMessage->GetMessageId(),
                                     std::vector<u8>(pucData, pucData + pxMessage->GetDataSize())});
    return true;
}

class SoundTriggersTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        s_xSoundMusicMessages.clear();
        for (u16 uId = TEVRA_MSG_MUSIC_PLAY; uId <= TEVRA_MSG_METAMUSIC_RESUME; ++uId)
            Tevra_Network::SetEngineMessageHandler(uId, &SoundRecordMusic);
    }
    void TearDown() override
    {
        for (u16 uId = TEVRA_MSG_MUSIC_PLAY; uId <= TEVRA_MSG_METAMUSIC_RESUME; ++uId)
            Tevra_Network::SetEngineMessageHandler(uId, nullptr);
        Tevra_Phonon::Reset();
        LogicTest::TearDown();
    }

    // The IDs of the music messages since the last call.
    std::vector<u16> TakeMusicIds()
    {
        std::vector<u16> xIds;
        for (const SoundMusicMessage& rxMessage : s_xSoundMusicMessages)
            xIds.push_back(rxMessage.uMessageId);
        return xIds;
    }
};
} // namespace

// The client half switches its phonon as the server half relays ACTIVATE and DEACTIVATE; a TRIGGER to an inactive
// controller activates the server half quietly and plays the phonon once without switching it on. The saved state
// reads back the same.
TEST_F(SoundTriggersTest, ASoundControllerSwitchesAndTriggersItsPhononOnEveryMachine)
{
    Tevra_Phonon* pxPhonon = Tevra_Phonon::Create(9100);
    ASSERT_NE(pxPhonon, nullptr);
    pxPhonon->Enable();
    SoundController xRecord;
    xRecord.xHeader.bActive = false;
    xRecord.uPhononID = 9100;
    auto* pxServer = BuildServer<Tevra_ServerEntity_SoundController>(100001, TevraEntityClass_SoundController, Write(xRecord));
    ASSERT_NE(pxServer, nullptr);
    ASSERT_NE(Tevra_ClientEntity_SoundController::Find(100001), nullptr);
    EXPECT_FALSE(pxPhonon->m_bEnabled) << "the record's inactive header disables the phonon as the level loads";
    EXPECT_EQ(Tevra_ServerEntity_SoundController::FindByPhonon(9100), pxServer);

    pxPhonon->m_fTimer = 5.0f;
    Send(100001, TEVRA_MSG_TRIGGER);
    Frame();
    EXPECT_TRUE(pxServer->IsActive());
    EXPECT_FALSE(pxPhonon->m_bEnabled);
    EXPECT_TRUE(pxPhonon->m_bTriggered);
    EXPECT_EQ(pxPhonon->m_fTimer, 0.0f);

    // Active now, ACTIVATE does nothing; DEACTIVATE and ACTIVATE are relayed.
    pxPhonon->Enable();
    Send(100001, TEVRA_MSG_DEACTIVATE);
    Frame();
    EXPECT_FALSE(pxPhonon->m_bEnabled);
    Send(100001, TEVRA_MSG_ACTIVATE);
    Frame();
    EXPECT_TRUE(pxPhonon->m_bEnabled);
    EXPECT_TRUE(RoundTrips(100001));
}

// A client half whose phonon the level lacks reports it and goes on taking messages.
TEST_F(SoundTriggersTest, AMissingPhononIsReportedAndTheControllerGoesOn)
{
    InputRefusalCapture xRefusals;
    SoundController xRecord;
    xRecord.uPhononID = 4242;
    Build(100001, TevraEntityClass_SoundController, Write(xRecord));
    EXPECT_TRUE(xRefusals.HasMessage("Failed to find phonon")) << xRefusals.Last();
    Tevra_Phonon* pxPhonon = Tevra_Phonon::Create(4242);
    Send(100001, TEVRA_MSG_TRIGGER);
    Frame();
    EXPECT_TRUE(pxPhonon->m_bTriggered);
}

// The play message carries the fade, the track, bit 0 of the flag and the volume x 128 held to a byte; records
// of versions 0 and 1 take the defaults of the fields they lack; a newer version is refused.
TEST_F(SoundTriggersTest, AMusicTriggerSendsItsTrackToEveryMachine)
{
    struct Case
    {
        s32 iVersion;
        s32 iTrack;
        s32 iFlag;
        f32 fVolume;
        u8 ucLoop;
        u8 ucVolume;
    };
    const Case axCases[] = {
        {2, 3, 0, 2.0f, 0, 255}, {2, 3, 3, 0.5f, 1, 64}, {2, 0, 1, -1.0f, 1, 0},
        {1, 7, 0, 0.5f, 0, 128}, {0, 7, 0, 0.5f, 1, 128},
    };
    Tevra_Guid uGuid = 100001;
    for (const Case& rxCase : axCases)
    {
        MusicTrigger xRecord;
        xRecord.iVersion = rxCase.iVersion;
        xRecord.iTrack = rxCase.iTrack;
        xRecord.fFadeTime = 1.5f;
        xRecord.iFlag = rxCase.iFlag;
        xRecord.fVolume = rxCase.fVolume;
        Build(uGuid, TevraEntityClass_MusicTrigger, Write(xRecord));
        s_xSoundMusicMessages.clear();
        Send(uGuid, TEVRA_MSG_TRIGGER);
        Frame();
        ASSERT_EQ(s_xSoundMusicMessages.size(), 1u) << rxCase.iVersion;
        const std::vector<u8>& xData = s_xSoundMusicMessages[0].xData;
        ASSERT_EQ(xData.size(), 8u);
        EXPECT_EQ(xData[0] | xData[1] << 8 | xData[2] << 16 | xData[3] << 24, 0x3FC00000) << "fade 1.5";
        EXPECT_EQ(xData[4], rxCase.iTrack);
        EXPECT_EQ(xData[5], rxCase.ucLoop) << rxCase.iVersion;
        EXPECT_EQ(xData[6], rxCase.ucVolume) << rxCase.fVolume;
        EXPECT_TRUE(RoundTrips(uGuid));
        ++uGuid;
    }

    InputRefusalCapture xRefusals;
    MusicTrigger xNewer;
    xNewer.iVersion = 3;
    Build(uGuid, TevraEntityClass_MusicTrigger, Write(xNewer));
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(uGuid), nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("unknown version number for Tevra_ServerEntity_MusicTrigger"));
}

// The meta-music trigger's flags choose its messages: a start with track 0 stops and sends nothing more, a start
// of a score then its destination, a resume then a destination, a destination alone.
TEST_F(SoundTriggersTest, AMetaMusicTriggerSendsWhatItsFlagsAsk)
{
    struct Case
    {
        u32 uTrack;
        u32 uFlags;
        std::vector<u16> xIds;
        u8 ucDestination;
    };
    const u32 uScore = Tevra_HashName("Depot");
    const Case axCases[] = {
        {0, 0x10 | 0x0E, {TEVRA_MSG_METAMUSIC_START}, 0},
        {uScore, 0x10 | 0x04 | 0x01, {TEVRA_MSG_METAMUSIC_START, TEVRA_MSG_METAMUSIC_DESTINATION}, 7},
        {uScore, 0x20 | 0x02, {TEVRA_MSG_METAMUSIC_RESUME, TEVRA_MSG_METAMUSIC_DESTINATION}, 4},
        {uScore, 0x08, {TEVRA_MSG_METAMUSIC_DESTINATION}, 10},
    };
    Tevra_Guid uGuid = 100001;
    for (const Case& rxCase : axCases)
    {
        MetaMusicTrigger xRecord;
        xRecord.uTrack = rxCase.uTrack;
        xRecord.uFlags = rxCase.uFlags;
        Build(uGuid, TevraEntityClass_MetaMusicTrigger, Write(xRecord));
        s_xSoundMusicMessages.clear();
        Send(uGuid, TEVRA_MSG_TRIGGER);
        Frame();
        EXPECT_EQ(TakeMusicIds(), rxCase.xIds) << rxCase.uFlags;
        const SoundMusicMessage& rxLast = s_xSoundMusicMessages.back();
        if (rxLast.uMessageId == TEVRA_MSG_METAMUSIC_DESTINATION)
            EXPECT_EQ(rxLast.xData, (std::vector<u8>{rxCase.ucDestination, static_cast<u8>(rxCase.uFlags & 1)}));
        if (s_xSoundMusicMessages[0].uMessageId == TEVRA_MSG_METAMUSIC_START)
            EXPECT_EQ(s_xSoundMusicMessages[0].xData[0] | s_xSoundMusicMessages[0].xData[1] << 8 |
                          s_xSoundMusicMessages[0].xData[2] << 16 | static_cast<u32>(s_xSoundMusicMessages[0].xData[3]) << 24,
                      rxCase.uTrack);
        EXPECT_TRUE(RoundTrips(uGuid));
        ++uGuid;
    }
}

// A movie trigger never fires by itself; a trigger calls the movie hook and sends block 2 even without a name.
TEST_F(SoundTriggersTest, AMovieTriggerCallsTheHookAndSendsItsBlock)
{
    static u32 s_uMovieCalls = 0;
    s_uMovieCalls = 0;
    Tevra_ServerEntity_FMVTrigger::SetMovieHook([](const char*, s32) { ++s_uMovieCalls; });
    FMVTrigger xRecord;
    xRecord.xTrigger.auBlocks = {1, 2, 3, 4, EMPTY};
    xRecord.bHasName = false;
    xRecord.iOption = 5;
    auto* pxTrigger = BuildServer<Tevra_ServerEntity_FMVTrigger>(100001, TevraEntityClass_FMVTrigger, Write(xRecord));
    ASSERT_NE(pxTrigger, nullptr);
    Step(1.0f);
    EXPECT_TRUE(TakeBlocks().empty());
    Send(100001, TEVRA_MSG_TRIGGER);
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{3});
    EXPECT_EQ(s_uMovieCalls, 1u);
    EXPECT_EQ(pxTrigger->GetOption(), 5);
    // Saved, the missing name is the empty string; read back it saves the same.
    EXPECT_EQ(pxTrigger->GetChunkBufferSize(), 36u);
    EXPECT_TRUE(RoundTrips(100001));
    Tevra_ServerEntity_FMVTrigger::SetMovieHook(nullptr);
}

// On the host another machine cannot fire a server-only trigger: its TRIGGER is refused and nothing is sent.
TEST_F(SoundTriggersTest, AnotherMachineCannotTriggerTheMusic)
{
    StartNetwork(eRole::Host);
    MusicTrigger xRecord;
    xRecord.iTrack = 2;
    Build(100001, TevraEntityClass_MusicTrigger, Write(xRecord));
    const s32 iMachine = ConnectMachine();
    RemoteReportCapture xReports;
    FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_TRIGGER, 100001, 100001, {});
    Tevra_Network::Update();
    Frame();
    EXPECT_TRUE(xReports.LastStartsWith("sender may not speak for this GUID"));
    EXPECT_TRUE(s_xSoundMusicMessages.empty());
}
