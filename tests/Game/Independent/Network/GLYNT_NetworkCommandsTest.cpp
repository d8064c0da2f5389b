// The network console commands and the bot spawner, with a launcher that records what it is asked to start.

#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_NetworkCommands.h"
#include "Game/Independent/Network/GLYNT_NetworkCommands_Platform.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Console/Tevra_CommandConsole_Remote.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Console = Tevra_CommandConsole;
using Commands = GLYNT_NetworkCommands;
using Lines = std::vector<std::string>;

struct Launch
{
    std::string xProgram;
    std::vector<std::string> xArguments;
};
// The launcher is a set of plain function pointers, so what the fakes record and return lives at
// file level. SetUp resets it, which keeps one test's launches out of the next.
std::vector<Launch> s_xLaunches;
s32 s_iSpawnResult = 0;
std::string s_xWorkingDirectory = "/data/glynt";

s32 FakeSpawn(const char* pcProgram, const char* const* ppcArguments)
{
    Launch xLaunch{pcProgram, {}};
    // The argument list ends at a null pointer, as for the exec family. The list itself must not
    // be null, since its first entry is read at once.
    for (const char* const* ppc = ppcArguments; *ppc; ++ppc)
        xLaunch.xArguments.emplace_back(*ppc);
    s_xLaunches.push_back(xLaunch);
    // The launch is recorded before the result is returned, so an attempt that is made to fail
    // still counts.
    return s_iSpawnResult;
}
bool FakeSetDirectory(const char* pcPath)
{
    // The one path that fails. The recorded directory stays as it was, and the real working
    // directory of the test process is not touched in either case.
    if (std::string(pcPath) == "missing")
        return false;
    s_xWorkingDirectory = pcPath;
    return true;
}
bool FakeGetDirectory(char* pcBuffer, u32 uSize)
{
    // The size has to leave room for the terminator: "/data/glynt" has 11 characters and needs a
    // buffer of 12. std::string::copy writes no terminator, so it is added by hand below.
    if (s_xWorkingDirectory.size() >= uSize)
        return false;
    s_xWorkingDirectory.copy(pcBuffer, s_xWorkingDirectory.size());
    pcBuffer[s_xWorkingDirectory.size()] = '\0';
    return true;
}
const char* FakeProgramFolder()
{
    return "/opt/glynt";
}
u32 s_uBreaks = 0;
void FakeBreak()
{
    ++s_uBreaks;
}
const char* Map()
{
    return "Depot";
}

// Narrows console text for comparison with plain literals. Units from 128 up become '?', and a
// null pointer gives an empty string.
std::string ConsoleText(const char16_t* pwcText)
{
    std::string xText;
    for (; pwcText && *pwcText; ++pwcText)
        xText += *pwcText < 128 ? static_cast<char>(*pwcText) : '?';
    return xText;
}

// Runs a console line and returns what it printed.
Lines RunLine(const std::string& xLine)
{
    // The output buffer is emptied first, so the returned lines come from this command and not
    // from an earlier one.
    Console::ClearOutput();
    // Widens char by char without decoding, so test lines have to be plain ASCII.
    const std::u16string xWide(xLine.begin(), xLine.end());
    bool bResult = false;
    // bResult is not looked at; the tests judge a command by its printed lines and by what the
    // fakes recorded.
    Console::ExecuteLine(xWide.c_str(), bResult, nullptr);
    Lines xLines;
    for (u32 u = 0; u < Console::GetNumOutputLines(); ++u)
        xLines.push_back(ConsoleText(Console::GetOutputLine(u)));
    return xLines;
}
} // namespace

// Gives each test a fresh console with the network commands registered and the launcher replaced
// by the fakes. The network stays down until a test calls StartHost, because several commands
// answer differently without it. TearDown runs before the members are destroyed, so the network is
// stopped while the fake transport still exists.
class GLYNT_NetworkCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Console::Initialise();
        Commands::Reset();
        Commands::SetLauncher({&FakeSpawn, &FakeSetDirectory, &FakeGetDirectory, &FakeProgramFolder, &FakeBreak});
        Commands::SetMapNameFunction(&Map);
        Commands::Register();
        Commands::RegisterBotSpawner();
        s_xLaunches.clear();
        s_iSpawnResult = 0;
        s_uBreaks = 0;
        s_xWorkingDirectory = "/data/glynt";
    }
    void TearDown() override
    {
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        // Hooks, launcher, map name and port outlive the fixture object, so they are put back here
        // for the tests that follow.
        Tevra_Network::SetProjectHooks({});
        Commands::SetLauncher(Commands::GetPlatformLauncher());
        Commands::SetMapNameFunction(nullptr);
        Tevra_NetTransport_System::SetLocalPort(0);
        Commands::Reset();
        Console::Shutdown();
    }
    void StartHost()
    {
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_TRUE(Tevra_Network::Start(true, true, GLYNT_Server::HandleMessage, GLYNT_Client::HandleMessage, 1, 8,
                                         4, nullptr));
    }

    CoreDataGuard m_xCoreData;
    TestClock m_xClock;
    FakeNetworkTransport m_xTransport;
};

TEST_F(GLYNT_NetworkCommandsTest, AddBotStartsNothingWithoutTheNetworkAndEachBotWithItsOwnArguments)
{
    EXPECT_EQ(RunLine("AddBot 3"), Lines{"Nwetwork not initialised."});
    EXPECT_TRUE(s_xLaunches.empty());

    StartHost();
    // The "Spawning" line is printed once for the whole command, although two programs are
    // started. Its two blanks after -Exec surround the empty configuration file name.
    const Lines xOutput = RunLine("AddBot 2");
    ASSERT_EQ(xOutput.size(), 1u);
    EXPECT_EQ(xOutput[0], "Spawning : \"./glynt_bot -FileDatabase . -Map Depot -Exec  -Join 127.0.0.1:3658\"");
    ASSERT_EQ(s_xLaunches.size(), 2u);
    for (const Launch& rxLaunch : s_xLaunches)
    {
        // The started path is the program folder, the bot path "." and the executable name joined
        // by slashes, while the printed line leaves out the program folder.
        EXPECT_EQ(rxLaunch.xProgram, "/opt/glynt/./glynt_bot");
        // One argument per value: the empty configuration file stays an argument of its own.
        EXPECT_EQ(rxLaunch.xArguments, (std::vector<std::string>{"glynt_bot", "-FileDatabase", ".", "-Map", "Depot",
                                                                   "-Exec", "", "-Join", "127.0.0.1:3658"}));
    }

    // A value with blanks and quotes is still one argument: no shell reads it.
    s_xLaunches.clear();
    RunLine("BotSpawner.ConfigFile bots/a b;\"rm\".txt");
    RunLine("BotSpawner.Spawn 1");
    ASSERT_EQ(s_xLaunches.size(), 1u);
    // Index 6 is the value after -Exec: the program name is 0, and the FileDatabase and Map pairs
    // take 1 to 4.
    EXPECT_EQ(s_xLaunches[0].xArguments[6], "bots/a b;\"rm\".txt");
}

TEST_F(GLYNT_NetworkCommandsTest, EverySpawnFailureIsReportedAndEveryAttemptMade)
{
    StartHost();
    struct Case
    {
        s32 iError;
        const char* pcLine;
    };
    // The named codes each have a text of their own; 99 stands for a code without one and has to
    // appear as a number in the message.
    const Case axCases[] = {
        {GLYNT_NetworkCommands_Platform::SPAWN_NOT_FOUND, "Spawn failed : path to ./glynt_bot not found."},
        {GLYNT_NetworkCommands_Platform::SPAWN_ARGUMENTS_TOO_LONG,
         "Spawn failed : argument list greater than 128 bytes."},
        {GLYNT_NetworkCommands_Platform::SPAWN_NOT_EXECUTABLE, "Spawn failed : ./glynt_bot is an invalid executable."},
        {GLYNT_NetworkCommands_Platform::SPAWN_NO_MEMORY,
         "Spawn failed : Not enough memory is available to execute new process"},
        {GLYNT_NetworkCommands_Platform::SPAWN_INVALID, "Spawn failed : mode argument is invalid."},
        {99, "Spawn Failed : Unhandled errno = 99"},
    };
    for (const Case& rxCase : axCases)
    {
        s_xLaunches.clear();
        s_iSpawnResult = rxCase.iError;
        const Lines xOutput = RunLine("AddBot 2");
        // One "Spawning" line plus one failure line for each of the two bots. A loop that gave up
        // at the first failure would print two lines and record one launch.
        ASSERT_EQ(xOutput.size(), 3u) << rxCase.pcLine;
        EXPECT_EQ(xOutput[1], rxCase.pcLine);
        EXPECT_EQ(xOutput[2], rxCase.pcLine);
        EXPECT_EQ(s_xLaunches.size(), 2u);
    }

    // The real platform: a program that is not there.
    EXPECT_EQ(GLYNT_NetworkCommands_Platform::Spawn("/nonexistent/glynt_bot",
                                                    std::vector<const char*>{"glynt_bot", nullptr}.data()),
              GLYNT_NetworkCommands_Platform::SPAWN_NOT_FOUND);
}

TEST_F(GLYNT_NetworkCommandsTest, BotSettingsStayInsideTheProgramsFolder)
{
    struct Case
    {
        const char* pcLine;
        const char* pcShown;
    };
    // The table below keeps bare pointers into these strings, so they must be declared before it
    // and outlive the loop.
    const std::string x70(70, 'b');
    const std::string xSet70 = "BotSpawner.Executable " + x70;
    const std::string xShown63 = "Bot executable : \"" + std::string(63, 'b') + "\"";
    // The rows build on each other, since a setting stays until it is replaced. A refused value
    // shows the one still standing: four refusals leave "glynt_bot", then "glynt_bot2" is taken,
    // then 70 letters are cut to 63. A backslash is refused in the executable name but turned into
    // a slash in the path, unless the path climbs with "..".
    const Case axCases[] = {
        {"BotSpawner.Executable /bin/sh", "Bot executable : \"glynt_bot\""},
        {"BotSpawner.Executable ../sh", "Bot executable : \"glynt_bot\""},
        {"BotSpawner.Executable ..", "Bot executable : \"glynt_bot\""},
        {"BotSpawner.Executable bin\\sh", "Bot executable : \"glynt_bot\""},
        {"BotSpawner.Executable glynt_bot2", "Bot executable : \"glynt_bot2\""},
        {xSet70.c_str(), xShown63.c_str()},
        {"BotSpawner.Path /usr/bin", "path to Bot working directory/exe/config : \".\""},
        {"BotSpawner.Path bots/../../x", "path to Bot working directory/exe/config : \".\""},
        {"BotSpawner.Path ..\\PS2_Release", "path to Bot working directory/exe/config : \".\""},
        {"BotSpawner.Path bots\\release", "path to Bot working directory/exe/config : \"bots/release\""},
        {"BotSpawner.ConfigFile ../../etc/passwd", "Bot config file : \"\""},
        {"BotSpawner.ConfigFile bot.script", "Bot config file : \"bot.script\""},
    };
    for (const Case& rxCase : axCases)
    {
        const Lines xOutput = RunLine(rxCase.pcLine);
        ASSERT_FALSE(xOutput.empty()) << rxCase.pcLine;
        // The setting is looked for in the last line, which leaves room for other output before
        // it.
        EXPECT_EQ(xOutput.back(), rxCase.pcShown) << rxCase.pcLine;
    }
    EXPECT_EQ(std::string(Commands::GetBotExecutable()), std::string(63, 'b'));
    EXPECT_EQ(std::string(Commands::GetBotPath()), "bots/release");
}

TEST_F(GLYNT_NetworkCommandsTest, PortWorkingDirectoryAndBreak)
{
    EXPECT_EQ(RunLine("Port"), Lines{"Port : [3658]"});
    EXPECT_EQ(RunLine("Port 4000"), Lines{"Port : [4000]"});
    EXPECT_EQ(RunLine("Port"), Lines{"Port : [4000]"});
    // 70000 does not fit the 16 bits of a port. The refusal is printed first, then the port that
    // still stands, 4000 from the command above.
    EXPECT_EQ(RunLine("Port 70000"), (Lines{"A port is a number from 1 to 65535.", "Port : [4000]"}));

    EXPECT_EQ(RunLine("FileDatabase"), Lines{"Working Directory set to \"/data/glynt\"."});
    EXPECT_EQ(RunLine("FileDatabase missing"), Lines{"Failed to set the working directory"});
    // The printed directory is the one the fake holds after the change, so the failed attempt
    // before it must have left no trace.
    EXPECT_EQ(RunLine("FileDatabase /srv/bots"), Lines{"Working Directory set to \"/srv/bots\"."});

    EXPECT_EQ(RunLine("Break"), Lines{"breaking the program execution."});
    EXPECT_EQ(s_uBreaks, 1u);
    // The platform's own break, with no debugger attached: the program runs on.
    GLYNT_NetworkCommands_Platform::Break();
    EXPECT_EQ(RunLine("ServerIP"), Lines{"Network not initialsied."});
    EXPECT_EQ(RunLine("ServerMessage Welcome to Depot"), Lines{"Server Message : \"Welcome to Depot\""});
    EXPECT_EQ(RunLine("ServerMessage"), Lines{"Server Message : \"Welcome to Depot\""});
}

// A remote administrator's line (the remote console, with the right password) may not start programs, change the
// bot settings or the working directory, or break into a debugger; the same lines typed here still do.
TEST_F(GLYNT_NetworkCommandsTest, LinesFromARemoteAdministratorStartAndChangeNothing)
{
    StartHost();
    // The host is machine 0, so the first handle given out is 1, and the player on that machine
    // gets 1001, the number after the host's own 1000.
    ASSERT_EQ(Tevra_Network::TakeMachineHandle(1), 1);
    Tevra_Network::OnMachineConnected(1, 1, 0, 0, nullptr, 0);
    const Tevra_Guid uAdmin = 1001; // the player of machine 1
    // The host knows the administrator by name.
    Tevra_Network_ProjectHooks xHooks;
    // The hook is a plain function pointer, so the lambda captures nothing and spells out the
    // player number.
    xHooks.pfnGetPlayerName = [](Tevra_Guid uPlayer) -> const char16_t* { return uPlayer == 1001 ? u"Admin" : nullptr; };
    Tevra_Network::SetProjectHooks(xHooks);
    RunLine("con_szRemoteCmdPassword swordfish");

    // The administrator asks for a challenge, then sends the line under it; the host's reply is its first line.
    auto RunRemotely = [&](const std::string& xLine) {
        // Old messages are dropped before each half of the exchange, so the searches below find
        // answers to this command alone.
        m_xTransport.Clear();
        FakeReceive(1, TEVRA_MSG_REMOTECONSOLE_70, TEVRA_GUID_SERVER, uAdmin, {});
        // The order matters: the network update takes in the received message, the console gets
        // its turn, and the flush pushes the replies out to the fake transport, where they can be
        // read.
        Tevra_Network::Update();
        Console::Update();
        Tevra_Network::FlushPending();
        u32 uChallenge = 0;
        for (const FakeSentMessage& rxSent : m_xTransport.MessagesTo(1))
            if (rxSent.uMessageId == TEVRA_MSG_REMOTECONSOLE_71)
                uChallenge = rxSent.ReadU32(0);
        const std::u16string xCommand(xLine.begin(), xLine.end());
        std::vector<u8> xData(Tevra_CommandConsole_Remote::DIGEST_BYTES);
        // The digest covers the challenge, the password and the command text, so the command here
        // has to match the one sent below, unit for unit. A fresh challenge is requested for every
        // line.
        Tevra_CommandConsole_Remote::ComputeDigest(static_cast<s32>(uChallenge), u"swordfish", xCommand.c_str(),
                                                   xData.data());
        for (char16_t wc : xCommand)
        {
            // The command follows the digest as 16-bit units, low byte first, closed by a zero
            // unit. "Break" thus adds 5 * 2 + 2 = 12 bytes.
            xData.push_back(static_cast<u8>(wc));
            xData.push_back(static_cast<u8>(wc >> 8));
        }
        xData.insert(xData.end(), {0, 0});
        m_xTransport.Clear();
        FakeReceive(1, TEVRA_MSG_REMOTECONSOLE_72, TEVRA_GUID_SERVER, uAdmin, xData);
        Tevra_Network::Update();
        Console::Update();
        Tevra_Network::FlushPending();
        std::string xReply;
        for (const FakeSentMessage& rxSent : m_xTransport.MessagesTo(1))
            if (rxSent.uMessageId == TEVRA_MSG_REMOTECONSOLE_73)
                for (std::size_t u = 0; u + 1 < rxSent.xData.size() && rxSent.xData[u]; u += 2)
                    xReply += static_cast<char>(rxSent.xData[u]);
        return xReply;
    };

    for (const char* pcLine : {"AddBot 2", "BotSpawner.Spawn 1", "BotSpawner.Executable sh", "BotSpawner.Path bots",
                               "BotSpawner.ConfigFile x.script", "BotSpawner.Adapter 3", "FileDatabase /tmp", "Break"})
        EXPECT_EQ(RunRemotely(pcLine), "This command runs from the server's own console only.") << pcLine;
    // Checked after all eight lines, so a single one that took effect would show in the launches,
    // the break count, the directory or the settings. The refusal text alone would not prove that
    // nothing happened.
    EXPECT_TRUE(s_xLaunches.empty());
    EXPECT_EQ(s_uBreaks, 0u);
    EXPECT_EQ(s_xWorkingDirectory, "/data/glynt");
    EXPECT_EQ(std::string(Commands::GetBotExecutable()), "glynt_bot");
    EXPECT_EQ(std::string(Commands::GetBotPath()), ".");
    EXPECT_EQ(std::string(Commands::GetBotConfigFile()), "");
    // What only shows is answered from afar as here.
    EXPECT_EQ(RunRemotely("ServerPort"), "Server Port : [3658]");

    // The same value that was refused from afar is accepted here, which shows that the refusal
    // hung on where the line came from and not on its content.
    RunLine("BotSpawner.Executable sh");
    RunLine("AddBot 1");
    ASSERT_EQ(s_xLaunches.size(), 1u);
    EXPECT_EQ(s_xLaunches[0].xArguments[0], "sh");
}
