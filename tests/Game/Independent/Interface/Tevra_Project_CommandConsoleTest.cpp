// The game's answers to the engine console: its display's scale and tint, the key from the control bindings, and
// which flagged commands run: every one typed here, only the server's from another machine's remote console.

#include "Game/Independent/Interface/Tevra_Project_CommandConsole.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Console/Tevra_CommandConsole_Remote.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Console = Tevra_CommandConsole;
using Project = Tevra_Project_CommandConsole;

constexpr Tevra_Guid PCC_REMOTE_PLAYER = 1001; // plays on machine 1
// The same value goes into the key events and the control binding; the toggle works only while the
// two agree.
constexpr u32 PCC_CONSOLE_KEY = 96;

// Names of the commands that ran, in order. The handlers are plain functions with no user pointer,
// so they share this list, and SetUp empties it.
std::vector<std::string> s_xPccRan;
bool PccQuit()
{
    s_xPccRan.push_back("Quit");
    return true;
}
bool PccAnywhere(s32, bool, bool)
{
    s_xPccRan.push_back("AddBot");
    return true;
}
bool PccServer(s32, bool, bool)
{
    s_xPccRan.push_back("ScoreLimit");
    return true;
}
bool PccClient(bool)
{
    s_xPccRan.push_back("Suicide");
    return true;
}
bool PccHandler(Tevra_Message*)
{
    return true;
}
const char16_t* PccName(Tevra_Guid uPlayer)
{
    return uPlayer == PCC_REMOTE_PLAYER ? u"Bob" : u"Host";
}

// Builds the body of a remote command: the digest, the text as 16-bit characters, then a 16-bit
// terminator. "Quit" takes DIGEST_BYTES + 8 + 2 bytes. The digest covers the challenge, so a body
// made for one challenge does not fit the next.
std::vector<u8> PccCommand(u32 uChallenge, const std::u16string& xPassword, const std::u16string& xCommand)
{
    std::vector<u8> xBytes(Tevra_CommandConsole_Remote::DIGEST_BYTES);
    Tevra_CommandConsole_Remote::ComputeDigest(static_cast<s32>(uChallenge), xPassword.c_str(), xCommand.c_str(),
                                               xBytes.data());
    for (char16_t wc : xCommand)
    {
        // Low byte first, whatever the byte order of the machine running the test.
        xBytes.push_back(static_cast<u8>(wc));
        xBytes.push_back(static_cast<u8>(wc >> 8));
    }
    xBytes.push_back(0);
    xBytes.push_back(0);
    return xBytes;
}

class ProjectConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xPccRan.clear();
        Tevra_CommandConsole::ProjectHooks xHooks;
        Project::FillHooks(xHooks, &PccQuit);
        // The hooks are in place before the console starts. Quit is not added below: it is the
        // console's own command and reaches PccQuit through these hooks.
        Console::SetProjectHooks(&xHooks);
        Console::Initialise();
        // One command for each flag set, so a test can tell from the names that ran which sets
        // were let through.
        Console::AddCmdInt(u"AddBot", &PccAnywhere, 0, Project::FLAGS_ANYWHERE);
        Console::AddCmdInt(u"ScoreLimit", &PccServer, 0, Project::FLAGS_FRONTEND_OR_SERVER);
        Console::AddCmdNone(u"Suicide", &PccClient, 0, Project::FLAGS_CLIENT);
        // Clearing the keys and then updating makes the first press in a test count as new, even
        // if an earlier test left the key down.
        Tevra_PC_Input::ClearKeys();
        Tevra_Input::UpdateKeyStates();
    }
    void TearDown() override
    {
        // Just one of these tests starts the network, so the stop depends on whether it is
        // running.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_Network::SetProjectHooks({});
        Console::Shutdown();
        Console::SetProjectHooks(nullptr);
        Tevra_PC_Input::ClearKeys();
        Tevra_Input::UpdateKeyStates();
    }
    // The result flag is dropped; tests judge a line by what lands in s_xPccRan or in the
    // console's output.
    static void Run(const char16_t* pwcLine)
    {
        bool bResult = false;
        Console::ExecuteLine(pwcLine, bResult, nullptr);
    }
    // One frame of the console with the key held or not.
    static void Frame(bool bKeyDown)
    {
        if (bKeyDown)
            Tevra_PC_Input::KeyDown(PCC_CONSOLE_KEY);
        else
            Tevra_PC_Input::KeyUp(PCC_CONSOLE_KEY);
        // The key event has to be turned into this frame's key state before the console looks at
        // it. Two frames in a row with the key down are therefore a hold, not two presses.
        Tevra_Input::UpdateKeyStates();
        Console::Update();
    }
    // The line as the player on machine 1 sends it through the remote console, with the right password.
    void RunFromAfar(const std::u16string& xLine)
    {
        // Old messages are dropped first, so the challenge found below belongs to this request.
        // The exchange is a request (70), the host's challenge (71) and the signed command (72).
        m_xTransport.Clear();
        FakeReceive(1, TEVRA_MSG_REMOTECONSOLE_70, TEVRA_GUID_SERVER, PCC_REMOTE_PLAYER, {});
        NetworkFrame();
        u32 uChallenge = 0;
        for (const FakeSentMessage& rxSent : m_xTransport.MessagesTo(1))
            if (rxSent.uMessageId == TEVRA_MSG_REMOTECONSOLE_71)
                uChallenge = rxSent.ReadU32(0);
        // Zero means no challenge came back. A failed ASSERT leaves this helper but not the
        // calling test, which carries on with nothing run.
        ASSERT_NE(uChallenge, 0u);
        FakeReceive(1, TEVRA_MSG_REMOTECONSOLE_72, TEVRA_GUID_SERVER, PCC_REMOTE_PLAYER,
                    PccCommand(uChallenge, u"swordfish", xLine));
        NetworkFrame();
    }
    static void NetworkFrame()
    {
        // The network hands over what was received, the console acts on it, and the flush sends
        // its replies, which is how the challenge reaches the fake transport within one call.
        Tevra_Network::Update();
        Console::Update();
        Tevra_Network::FlushPending();
    }

    CoreDataGuard m_xCoreData;
    TestClock m_xClock;
    FakeNetworkTransport m_xTransport;
};
} // namespace

TEST(ProjectConsoleScale, FollowsTheDisplayHeightWithinItsRange)
{
    // Inside the range the scale is the height over 1024: 600 gives 0.5859375 and 768 gives 0.75.
    // A height of 480 would give 0.469 and is raised to 0.55; 1200 would give 1.17 and is cut to
    // 0.85.
    const struct
    {
        f32 fHeight;
        f32 fScale;
    } axCases[] = {{768.0f, 0.75f}, {480.0f, 0.55f}, {1200.0f, 0.85f}, {600.0f, 0.5859375f}};
    for (const auto& rxCase : axCases)
        EXPECT_FLOAT_EQ(Project::GetScaleForHeight(rxCase.fHeight), rxCase.fScale) << rxCase.fHeight;
}

TEST_F(ProjectConsoleTest, TheBoundKeyDropsItTintedAndPullsItUpOncePerPress)
{
    // A profile of its own, with the keyboard set: it binds no console key, and the key does nothing.
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    if (!rxData.DoesProfileExist(7))
        ASSERT_TRUE(rxData.CreateProfile(7, "Console"));
    ASSERT_TRUE(rxData.SetCurrentProfile(7));
    GLYNT_ControlBindings xBindings;
    xBindings.SetDefaults(true);
    ASSERT_TRUE(rxData.SetProfileControls(xBindings));
    Frame(true);
    Frame(false);
    EXPECT_FALSE(Console::IsDown());

    xBindings.m_aiBindings[Project::TOGGLE_BINDING] = static_cast<s32>(PCC_CONSOLE_KEY);
    // Changing the local copy is not enough; the bindings have to be stored in the profile again.
    ASSERT_TRUE(rxData.SetProfileControls(xBindings));
    Frame(true);
    ASSERT_TRUE(Console::IsDown());
    Tevra_CommandConsole_IO* pxIO = Console::GetIO();
    ASSERT_NE(pxIO, nullptr);
    // A range rather than an exact value, since the scale depends on the display height.
    EXPECT_GE(pxIO->GetFontScale(), Project::MIN_SCALE);
    EXPECT_LE(pxIO->GetFontScale(), Project::MAX_SCALE);
    // Held, it stays down; pressed again, it goes up.
    Frame(true);
    Frame(true);
    EXPECT_TRUE(Console::IsDown());
    // Without this release the next frame would count as more of the same hold and the console
    // would stay down.
    Frame(false);
    Frame(true);
    EXPECT_FALSE(Console::IsDown());
}

TEST_F(ProjectConsoleTest, TheRemoteConsoleRunsOnlyTheServersCommandsWhileThisConsoleRunsThemAll)
{
    Run(u"AddBot 1");
    Run(u"ScoreLimit 5");
    Run(u"Suicide");
    EXPECT_EQ(s_xPccRan, (std::vector<std::string>{"AddBot", "ScoreLimit", "Suicide"}));
    // These describe the latest command alone, here Suicide.
    EXPECT_EQ(Project::GetLastFlags(), Project::FLAGS_CLIENT);
    EXPECT_EQ(Project::GetLastIsCommand(), 1u);

    Tevra_Network_ProjectHooks xNames;
    xNames.pfnGetPlayerName = &PccName;
    Tevra_Network::SetProjectHooks(xNames);
    ASSERT_TRUE(Tevra_Network::Start(true, true, PccHandler, PccHandler, 1, 8, 4, nullptr));
    const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
    // RunFromAfar sends from machine 1 by number, so the handle has to be exactly that.
    ASSERT_EQ(iMachine, 1);
    Tevra_Network::OnMachineConnected(1, 1, 0, 0, nullptr, 0);
    // Set at this console, and the same word RunFromAfar signs with; a different one would make
    // every digest wrong.
    Run(u"con_szRemoteCmdPassword \"swordfish\"");
    s_xPccRan.clear();
    RunFromAfar(u"AddBot 1");
    RunFromAfar(u"Suicide");
    RunFromAfar(u"ScoreLimit 5");
    // Unflagged commands and variables are refused as well: the console's own, and the password itself.
    RunFromAfar(u"Quit");
    RunFromAfar(u"con_szRemoteCmdPassword \"open\"");
    EXPECT_EQ(s_xPccRan, std::vector<std::string>{"ScoreLimit"});
    // Still signed with "swordfish", so this running also proves that the attempt to change the
    // password had no effect.
    RunFromAfar(u"ScoreLimit 6");
    EXPECT_EQ(s_xPccRan, (std::vector<std::string>{"ScoreLimit", "ScoreLimit"}));
}

TEST_F(ProjectConsoleTest, QuitAsksTheGameAndSaysGoodbye)
{
    // With the output emptied, the last line can only come from the command below.
    Console::ClearOutput();
    Run(u"Quit");
    EXPECT_EQ(s_xPccRan, std::vector<std::string>{"Quit"});
    // Guards the index below: with no lines, the unsigned count minus one would wrap round.
    ASSERT_GT(Console::GetNumOutputLines(), 0u);
    const char16_t* pwcLast = Console::GetOutputLine(Console::GetNumOutputLines() - 1);
    EXPECT_EQ(std::u16string(pwcLast), u"Bye!");
}
