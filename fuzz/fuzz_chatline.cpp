// Feeds arbitrary bytes to the chat as a received chat message (talk, team talk or tell, whatever its size),
// as a line typed for the profanity filter, and as a tell line to parse. A line read from a message must always
// end within its 256 characters, and a host must return every pooled message it took.

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_CommsMessage.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include "tests/Support/NullNetworkTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
void DiscardOutput(const char*, void*) {}

Tevra_Guid FindAnyone(const char16_t* pcName, bool)
{
    return pcName[0] != 0 ? 1001 : TEVRA_GUID_UNREGISTERED;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Tevra_Assert::SetIgnoreAll(true);
    Tevra_PlatformLogfile::SetOutputHook(&DiscardOutput, nullptr);
    Tevra_Network_ProjectHooks xHooks;
    xHooks.pfnFindPlayerByName = FindAnyone;
    Tevra_Network::SetProjectHooks(xHooks);
    static NullNetworkTransport s_xTransport; // the process keeps the host for every input
    StartHostWithOneMachine(s_xTransport);
    for (const char* pcWord : {"bad", "darn", "heck"})
        Tevra_Multiplayer_Comms_System::AddWord(pcWord);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize == 0)
        return 0;
    const u16 uMessageId = static_cast<u16>(TEVRA_MSG_MULTIPLAYERCOMMS_TALK + puData[0] % 3);
    const u8* puBody = puData + 1;
    const u32 uBodySize = static_cast<u32>(uSize - 1 < 1024 ? uSize - 1 : 1024);

    // As a received message: read directly, and on the host from the remote machine.
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, 0, TEVRA_GUID_SERVER, 1001, 0.0f, uBodySize ? puBody : nullptr, uBodySize, false);
    Tevra_Multiplayer_CommsLine xLine;
    if (Tevra_Multiplayer_CommsMessage::Read(xMessage, xLine))
    {
        u32 u = 0;
        while (u < TEVRA_MPCOMMS_MAX_MSG_SIZE && xLine.m_acText[u] != 0)
            ++u;
        if (u >= TEVRA_MPCOMMS_MAX_MSG_SIZE)
            std::abort();
    }
    Tevra_Network::ReceiveMessage(1, xMessage);
    Tevra_Network::Update();
    Tevra_Network::FlushPending();
    if (Tevra_Network::GetNumberOfFreeMessages() != TEVRA_NETWORK_MESSAGE_POOL_SIZE)
        std::abort();

    // As a typed line (at most 255 characters, terminated): filtered, then parsed as a tell.
    char16_t acLine[TEVRA_MPCOMMS_MAX_MSG_SIZE];
    const u32 uChars = uBodySize / 2 < TEVRA_MPCOMMS_MAX_MSG_SIZE - 1 ? uBodySize / 2 : TEVRA_MPCOMMS_MAX_MSG_SIZE - 1;
    for (u32 u = 0; u < uChars; ++u)
        acLine[u] = static_cast<char16_t>(puBody[u * 2] | (puBody[u * 2 + 1] << 8));
    acLine[uChars] = 0;
    char16_t acTell[TEVRA_MPCOMMS_MAX_MSG_SIZE];
    std::memcpy(acTell, acLine, sizeof(acLine));
    Tevra_Multiplayer_Comms_System::FilterProfanity(acLine);
    Tevra_Multiplayer_Comms_System::Open(1000, Tevra_Multiplayer_Comms_System::MODE_TELL);
    Tevra_Multiplayer_Comms_System::SendTell(acTell);
    Tevra_Multiplayer_Comms_System::Close();
    Tevra_Network::FlushPending();
    if (Tevra_Network::GetNumberOfFreeMessages() != TEVRA_NETWORK_MESSAGE_POOL_SIZE)
        std::abort();
    return 0;
}
