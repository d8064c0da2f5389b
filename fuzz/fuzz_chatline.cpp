// Feeds arbitrary bytes to the chat as a received chat message (talk, team talk or tell, whatever its size),
// as a line typed for the profanity filter, as a longer text shown through the filter, and as a tell line to
// parse. A line read from a message must always end within its 256 characters, another machine's chat must never
// raise an assertion, and a host must return every pooled message it took. Each input comes a second after the
// last, so that the host's limit on a machine's chat lines lets every input's line through.

#include "FuzzSupport.h"

#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_CommsMessage.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include "tests/Support/NullNetworkTransport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>


namespace
{
u64 s_uClockTicks = 1000000000000ull;
u64 Clock()
{
    return s_uClockTicks;
}

Tevra_Guid FindAnyone(const char16_t* pcName, bool)
{
    return pcName[0] != 0 ? 1001 : TEVRA_GUID_UNREGISTERED;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::AbortOnAssert();
    Tevra_PlatformClock::SetCounterOverride(&Clock);
    Tevra_Timers::Initialise();
    Tevra_Network_ProjectHooks xHooks;
    xHooks.pfnFindPlayerByName = FindAnyone;
    Tevra_Network::SetProjectHooks(xHooks);
    static NullNetworkTransport s_xTransport; // the process keeps the host for every input
    StartHostWithOneMachine(s_xTransport);
    // The host passes chat lines on through the chat's own reading of them.
    Tevra_Multiplayer_Comms_System::Initialise();
    for (const char* pcWord : {"bad", "darn", "heck"})
        Tevra_Multiplayer_Comms_System::AddWord(pcWord);
    // The host lives until the process ends: what it holds then is no finding.
    std::atexit([] {
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize == 0)
        return 0;
    s_uClockTicks += Tevra_PlatformClock::GetFrequency();
    const u16 uMessageId = static_cast<u16>(TEVRA_MSG_MULTIPLAYERCOMMS_TALK + puData[0] % 3);
    const u8* puBody = puData + 1;
    const u32 uBodySize = static_cast<u32>(uSize - 1 < 1024 ? uSize - 1 : 1024);

    // As a received message: read directly (when it has its size: this machine's own reads are sized), and on the
    // host from the remote machine.
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, 0, TEVRA_GUID_SERVER, 1001, 0.0f, uBodySize ? puBody : nullptr, uBodySize, false);
    Tevra_Multiplayer_CommsLine xLine;
    if (uBodySize == Tevra_Multiplayer_CommsMessage::GetDataSize(uMessageId) &&
        Tevra_Multiplayer_CommsMessage::Read(xMessage, xLine))
    {
        u32 u = 0;
        while (u < TEVRA_MPCOMMS_MAX_MSG_SIZE && xLine.m_acText[u] != 0)
            ++u;
        FuzzSupport::Check(u < TEVRA_MPCOMMS_MAX_MSG_SIZE);
    }
    Tevra_Network::ReceiveMessage(1, xMessage);
    Tevra_Network::Update();
    Tevra_Network::FlushPending();
    FuzzSupport::Check(Tevra_Network::GetNumberOfFreeMessages() == TEVRA_NETWORK_MESSAGE_POOL_SIZE);

    // As a typed line (at most 255 characters, terminated): filtered, then parsed as a tell.
    char16_t acLine[TEVRA_MPCOMMS_MAX_MSG_SIZE];
    const u32 uChars = uBodySize / 2 < TEVRA_MPCOMMS_MAX_MSG_SIZE - 1 ? uBodySize / 2 : TEVRA_MPCOMMS_MAX_MSG_SIZE - 1;
    for (u32 u = 0; u < uChars; ++u)
        acLine[u] = static_cast<char16_t>(puBody[u * 2] | (puBody[u * 2 + 1] << 8));
    acLine[uChars] = 0;
    char16_t acTell[TEVRA_MPCOMMS_MAX_MSG_SIZE];
    std::memcpy(acTell, acLine, sizeof(acLine));
    Tevra_Multiplayer_Comms_System::FilterProfanity(acLine);
    // As a longer text (a line with more put around it): cut to what the filter takes, and always ended there.
    char16_t acLong[TEVRA_MPCOMMS_MAX_MSG_SIZE * 2 + 1];
    const u32 uLongChars = std::min(uBodySize / 2, TEVRA_MPCOMMS_MAX_MSG_SIZE * 2);
    for (u32 u = 0; u < uLongChars; ++u)
        acLong[u] = static_cast<char16_t>(puBody[u * 2] | (puBody[u * 2 + 1] << 8));
    acLong[uLongChars] = 0;
    Tevra_Multiplayer_Comms_System::FilterProfanity(acLong);
    u32 uLongLength = 0;
    while (acLong[uLongLength] != 0)
        ++uLongLength;
    FuzzSupport::Check(uLongLength < TEVRA_MPCOMMS_MAX_MSG_SIZE);
    Tevra_Multiplayer_Comms_System::Open(1000, Tevra_Multiplayer_Comms_System::MODE_TELL);
    Tevra_Multiplayer_Comms_System::SendTell(acTell);
    Tevra_Multiplayer_Comms_System::Close();
    Tevra_Network::FlushPending();
    FuzzSupport::Check(Tevra_Network::GetNumberOfFreeMessages() == TEVRA_NETWORK_MESSAGE_POOL_SIZE);
    return 0;
}
