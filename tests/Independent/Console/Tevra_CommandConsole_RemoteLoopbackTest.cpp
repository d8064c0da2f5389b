// The remote console between two processes over the real UDP transport on loopback: a child process hosts a
// dedicated server with the console and its password; this process joins as a client and runs RemoteCmd with
// the right, a wrong and an empty password.

#include "Independent/Console/Tevra_CommandConsole_Remote.h"

#include "ConsoleTestSupport.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/LoopbackHost.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
using Console = Tevra_CommandConsole;

constexpr u32 HOST_SECONDS = 60; // the host gives up on its own after this

int s_iEchoRuns = 0;
bool Echo(const char16_t* pwcText, bool bNoParam, bool bHelp)
{
    ++s_iEchoRuns;
    Console::Printf(u"echo: %s", pwcText);
    return true;
}

bool Handler(Tevra_Message*)
{
    return true;
}

// Every player has a name: the host knows who asks.
const char16_t* AnyName(Tevra_Guid uPlayer)
{
    return Tevra_IsPlayerGuid(uPlayer) ? u"Player" : nullptr;
}

// Both processes take their ports from the test process's block; the host binds first and takes its first port.
void UseTestPortsAndNames(pid_t iTestProcess)
{
    UseTestPorts(iTestProcess, 0, 20, 8);
    Tevra_Network_ProjectHooks xHooks;
    xHooks.pfnGetPlayerName = &AnyName;
    Tevra_Network::SetProjectHooks(xHooks);
}

void Frame()
{
    Tevra_Timers::UpdateFrameTime();
    Tevra_Network::Update();
    Console::Update();
    Tevra_Network::Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The child: hosts until the test process asks it to end, then exits with the number of times Echo ran.
[[noreturn]] void Host(LoopbackChild& rxChild)
{
    UseTestPortsAndNames(rxChild.GetTestProcess());
    Tevra_Timers::Initialise();
    Console::Initialise();
    Console::AddCmdWideString(u"Echo", &Echo, 0, 0);
    bool bResult = false;
    Console::ExecuteLine(u"con_szRemoteCmdPassword swordfish", bResult, nullptr);
    if (!Tevra_Network::Start(true, true, Handler, Handler, 0, 8, 4, nullptr))
        _exit(100);
    rxChild.SendPort();

    const auto xEnd = std::chrono::steady_clock::now() + std::chrono::seconds(HOST_SECONDS);
    while (!rxChild.IsAskedToQuit() && std::chrono::steady_clock::now() < xEnd)
        Frame();
    Tevra_Network::Stop();
    Console::Shutdown();
    _exit(s_iEchoRuns);
}

// Runs frames until the console shows a line that starts with the text, or 10 s pass.
bool WaitForLine(const std::string& xStart)
{
    const auto xEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < xEnd)
    {
        Frame();
        for (u32 u = 0; u < Console::GetNumOutputLines(); ++u)
            if (Narrow(Console::GetOutputLine(u)).rfind(xStart, 0) == 0)
                return true;
    }
    return false;
}

class RemoteConsoleLoopbackTest : public ConsoleTest
{
protected:
    void TearDown() override
    {
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_Network::SetProjectHooks({});
        ConsoleTest::TearDown();
    }
};
} // namespace

TEST_F(RemoteConsoleLoopbackTest, RightPasswordRunsTheCommandWrongOrEmptyIsRefused)
{
    // The child must not share this process's console: it starts its own after the fork.
    Console::Shutdown();
    LoopbackChild xHost;
    const bool bStarted = xHost.Start(Host);
    Console::Initialise();
    ASSERT_TRUE(bStarted);

    UseTestPortsAndNames(xHost.GetTestProcess());
    Tevra_Timers::Initialise();
    ASSERT_TRUE(JoinLoopbackHost(xHost.GetPort(), Handler, Frame));

    // The right password: the command runs on the host and its output comes back.
    Run("con_szRemoteCmdPassword swordfish");
    Console::ClearOutput();
    EXPECT_TRUE(Run("RemoteCmd Echo hello from afar"));
    EXPECT_TRUE(WaitForLine("[R] ")) << ::testing::PrintToString(Output());
    EXPECT_EQ(Output(), std::vector<std::string>{"[R] echo: hello from afar"});

    // A wrong password is refused by the host.
    Run("con_szRemoteCmdPassword swordfisk");
    Console::ClearOutput();
    EXPECT_TRUE(Run("RemoteCmd Echo not for you"));
    EXPECT_TRUE(WaitForLine("[R] ")) << ::testing::PrintToString(Output());
    EXPECT_EQ(Output(), std::vector<std::string>{"[R] Access denied."});

    // An empty one never leaves this machine.
    Run("con_szRemoteCmdPassword \"\"");
    EXPECT_EQ(RunAndRead("RemoteCmd Echo nothing"),
              std::vector<std::string>{"Need to set con_szRemoteCmdPassword first."});
    EXPECT_FALSE(Tevra_CommandConsole_Remote::IsCommandPending());

    Tevra_Network::Stop();
    Tevra_Timers::Shutdown();
    xHost.AskToQuit();
    ASSERT_TRUE(xHost.WaitForEnd());
    EXPECT_TRUE(xHost.EndedWith(1)) << "Echo ran on the host another number of times than once";
}
