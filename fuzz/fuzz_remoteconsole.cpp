// Remote-console messages as another machine sends them: a command (message 72: a digest and a UTF-16 line that
// should end with its terminator) answering a fresh challenge, or a line of output (message 73). Whatever the
// bytes, the host refuses what it cannot read or verify and the client prints only a bounded, terminated line;
// no assertion fires and nothing is read outside the message.

#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Console/Tevra_CommandConsole_Remote.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr Tevra_Guid PLAYER = 1000;

Tevra_Assert::eChoice AbortOnAssert(const Tevra_Assert::Report&, void*)
{
    std::abort();
}

bool Handler(Tevra_Message*)
{
    return true;
}

const char16_t* Name(Tevra_Guid uPlayer)
{
    return uPlayer == PLAYER ? u"Player" : nullptr;
}

bool Echo(const char16_t* pwcText, bool, bool)
{
    Tevra_CommandConsole::Printf(u"%s", pwcText);
    return true;
}

void Start()
{
    Tevra_Assert::SetReportHook(&AbortOnAssert, nullptr);
    Tevra_Network_ProjectHooks xHooks;
    xHooks.pfnGetPlayerName = &Name;
    Tevra_Network::SetProjectHooks(xHooks);
    Tevra_CommandConsole::Initialise();
    Tevra_CommandConsole::AddCmdWideString(u"Echo", &Echo, 0, 0);
    bool bResult = false;
    Tevra_CommandConsole::ExecuteLine(u"con_szRemoteCmdPassword swordfish", bResult, nullptr);
    // A game on this machine alone: its one player asks, and its own client hears the answers.
    if (!Tevra_Network::Start(false, true, &Handler, &Handler, 1, 8, 4, nullptr))
        std::abort();
    std::atexit([] {
        Tevra_Network::Stop();
        Tevra_CommandConsole::Shutdown();
    });
}

void Deliver(u16 uMessageId, const u8* pData, u32 uSize)
{
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, 0, uMessageId == TEVRA_MSG_REMOTECONSOLE_73 ? TEVRA_GUID_CLIENT : TEVRA_GUID_SERVER,
                      PLAYER, 0.0f, uSize ? pData : nullptr, uSize, true);
    Tevra_CommandConsole_Remote::HandleMessage(&xMessage);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static bool s_bStarted = false;
    if (!s_bStarted)
    {
        Start();
        s_bStarted = true;
    }
    if (uSize < 1 || uSize > 1024)
        return 0;
    const u32 uBody = static_cast<u32>(uSize - 1);
    if (pData[0] & 1)
    {
        Deliver(TEVRA_MSG_REMOTECONSOLE_73, pData + 1, uBody);
    }
    else
    {
        Deliver(TEVRA_MSG_REMOTECONSOLE_70, nullptr, 0);
        Deliver(TEVRA_MSG_REMOTECONSOLE_72, pData + 1, uBody);
    }
    Tevra_Network::Update();
    Tevra_CommandConsole::Update();
    return 0;
}
