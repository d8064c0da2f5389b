// The score between two processes over the real UDP transport on loopback: a child process hosts (a dedicated
// host, no sound device); this process joins as a client. The host's messages start the score and move it to
// action; both machines then report the same track and state. The client's own music message is refused by the
// host.

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"
#include "Independent/Sound/Tevra_Music.h"
#include "Independent/Sound/Tevra_MusicMessages.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "Support/LoopbackHost.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr u32 HOST_SECONDS = 60;
constexpr int REFUSED_BIT = 64; // in the host's exit status: the client's music message was refused

bool Handler(Tevra_Message*)
{
    return true;
}

void StartSound(const std::string& xDataRoot)
{
    Tevra_PlatformPath::SetDataRoot(xDataRoot.c_str());
    Tevra_FileAccess::Initialise();
    Tevra_Timers::Initialise();
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_NONE);
    Tevra_Sound_System::Initialise();
    Tevra_MetaMusic_System::LoadTracks({Tevra_StreamContent::MakeScoreTrack("Yard", "sounds\\music\\Score", 120.0f, 4)});
}

void StopSound()
{
    Tevra_Sound_System::Shutdown();
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
    Tevra_Timers::Shutdown();
    Tevra_FileAccess::Shutdown();
}

void Frame()
{
    Tevra_Timers::UpdateFrameTime();
    Tevra_Network::Update();
    Tevra_Sound_System::Update();
    Tevra_Network::Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Applies a record here, on the host's own machine (a dedicated host has no client of its own), and sends it to
// every other machine's client handler.
template <class Record> void SendToAll(u16 uMessageId, const Record& xRecord)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, Record::BYTES, 0);
    if (!pxMessage)
        return;
    Tevra_WriteMessageData(*pxMessage, xRecord);
    Tevra_MetaMusic_System::HandleMessage(pxMessage);
    pxMessage->SetTo(TEVRA_GUID_ALLREMOTECLIENTS);
    pxMessage->SetFrom(TEVRA_GUID_SERVER);
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

bool Settled(s32 eState)
{
    return Tevra_MetaMusic_System::GetCurrentState() == eState && !Tevra_Music::IsCurrentTrackFading();
}

// The child: once a client has joined, starts the score, moves it to action once it has settled in its loop,
// and ends, when asked, with its state (and the refusal bit) as its status.
[[noreturn]] void Host(LoopbackChild& rxChild, const std::string& xDataRoot)
{
    UseTestPorts(rxChild.GetTestProcess(), 0, 20, 8);
    StartSound(xDataRoot);
    if (!Tevra_Network::Start(true, true, Handler, Handler, 0, 8, 4, nullptr))
        _exit(100);
    rxChild.SendPort();
    const u32 uReportsBefore = Tevra_NetTransport_System::GetRemoteReportCount();
    bool bStarted = false;
    bool bMoved = false;
    const auto xEnd = std::chrono::steady_clock::now() + std::chrono::seconds(HOST_SECONDS);
    while (!rxChild.IsAskedToQuit() && std::chrono::steady_clock::now() < xEnd)
    {
        Frame();
        if (!bStarted && Tevra_Network::GetNumberOfPlayers() > 0)
        {
            SendToAll(TEVRA_MSG_METAMUSIC_START, Tevra_MetaMusicTrackData{Tevra_HashName("Yard"), 0});
            bStarted = true;
        }
        if (bStarted && !bMoved && Settled(TEVRA_METAMUSIC_STATE_AMBIENT))
        {
            SendToAll(TEVRA_MSG_METAMUSIC_DESTINATION,
                      Tevra_MetaMusicDestinationData{static_cast<u8>(TEVRA_METAMUSIC_STATE_ACTION), 0});
            bMoved = true;
        }
    }
    const bool bRefused = Tevra_NetTransport_System::GetRemoteReportCount() != uReportsBefore &&
                          std::string(Tevra_NetTransport_System::GetLastRemoteReport()).find("reserved to the host") !=
                              std::string::npos;
    const int iStatus = Tevra_MetaMusic_System::GetCurrentState() + (bRefused ? REFUSED_BIT : 0);
    Tevra_Network::Stop();
    StopSound();
    _exit(iStatus);
}
} // namespace

TEST(Tevra_MusicLoopback, TheHostsMessagesStartTheScoreAndMoveItOnBothMachines)
{
    TempFolder xFolder;
    ASSERT_TRUE(Tevra_StreamContent::WriteScoreFiles(
        xFolder.Path(), Tevra_StreamContent::MakeScoreTrack("Yard", "sounds\\music\\Score", 120.0f, 4)));
    LoopbackChild xHost;
    ASSERT_TRUE(xHost.Start([&](LoopbackChild& rxChild) { Host(rxChild, xFolder.Path()); }));

    UseTestPorts(xHost.GetTestProcess(), 0, 20, 8);
    const std::string xPreviousRoot = Tevra_PlatformPath::GetDataRoot() ? Tevra_PlatformPath::GetDataRoot() : "";
    StartSound(xFolder.Path());
    ASSERT_TRUE(JoinLoopbackHost(xHost.GetPort(), Handler, Frame));
    const auto xEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Settled(TEVRA_METAMUSIC_STATE_ACTION) && std::chrono::steady_clock::now() < xEnd)
        Frame();
    EXPECT_EQ(Tevra_MetaMusic_System::GetCurrentTrack(), 0);
    EXPECT_EQ(Tevra_MetaMusic_System::GetCurrentState(), TEVRA_METAMUSIC_STATE_ACTION);

    // The client's own play-music message: the host refuses it.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_MUSIC_PLAY, Tevra_MusicPlayData::BYTES, 0);
    ASSERT_NE(pxMessage, nullptr);
    Tevra_WriteMessageData(*pxMessage, Tevra_MusicPlayData{1.0f, 1, 1, 128});
    pxMessage->SetTo(TEVRA_GUID_SERVER);
    pxMessage->SetFrom(Tevra_Network::GetClientID());
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
    for (u32 u = 0; u < 40; ++u)
        Frame();

    xHost.AskToQuit();
    EXPECT_TRUE(xHost.RunUntilEnded(std::chrono::seconds(20), Frame));
    EXPECT_TRUE(xHost.EndedWith(TEVRA_METAMUSIC_STATE_ACTION + REFUSED_BIT));
    Tevra_Network::Stop();
    StopSound();
    Tevra_PlatformPath::SetDataRoot(xPreviousRoot.c_str());
}
