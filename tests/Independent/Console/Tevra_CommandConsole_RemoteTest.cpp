// The remote console's protocol on each side, with the network front on a transport that records what it sends
// and is fed what other machines "send". The real transport on loopback is in the loopback test.

#include "Independent/Console/Tevra_CommandConsole_Remote.h"

#include "ConsoleTestSupport.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"

#include <algorithm>

namespace
{
using Console = Tevra_CommandConsole;
using Remote = Tevra_CommandConsole_Remote;
using Lines = std::vector<std::string>;
using Bytes = std::vector<u8>;

constexpr Tevra_Guid BOB = 1001; // plays on machine 1

// Lets the refusal tests prove that a command did not run, where a reply text alone would not show
// it. It outlives a single test, so SetUp() sets it back to 0.
int s_iRemoteEchoRuns = 0;
// Prints two lines so that a test can tell them apart: the first must travel back to the asker,
// the second must stay in the host's own output.
bool RemoteEcho(const char16_t* pwcText, bool bNoParam, bool bHelp)
{
    ++s_iRemoteEchoRuns;
    Console::Printf(u"echo: %s", pwcText);
    Console::Printf(u"second line");
    return true;
}
bool Silent(bool)
{
    return true;
}
bool RemoteHandler(Tevra_Message*)
{
    return true;
}
// The name ends up in the host's log prefix, as in "[R Bob]". Any GUID other than these two has no
// name and yields null.
const char16_t* NameOf(Tevra_Guid uPlayer)
{
    return uPlayer == 1000 ? u"Host" : uPlayer == BOB ? u"Bob" : nullptr;
}

// Lays text out as it travels: low byte first, then the high byte, closed by a two-byte zero. "hi"
// becomes 68 00 69 00 00 00.
Bytes WideBytes(const std::u16string& xText)
{
    Bytes xBytes;
    for (char16_t wc : xText)
    {
        xBytes.push_back(static_cast<u8>(wc));
        xBytes.push_back(static_cast<u8>(wc >> 8));
    }
    xBytes.push_back(0);
    xBytes.push_back(0);
    return xBytes;
}

// Keeps the low byte of each pair and skips pairs that are zero, so the terminator drops out and a
// reply holding nothing else gives "". Fit for ASCII text only. Writing the bound as u + 1 keeps
// an empty payload from wrapping the unsigned size and ignores a lone last byte.
std::string TextOf(const FakeSentMessage& xMessage)
{
    std::string xText;
    for (size_t u = 0; u + 1 < xMessage.xData.size(); u += 2)
        if (xMessage.xData[u] || xMessage.xData[u + 1])
            xText += static_cast<char>(xMessage.xData[u]);
    return xText;
}

// Message 72 as a client builds it: the digest of the command under the challenge and a password, then the
// command.
Bytes CommandMessage(u32 uChallenge, const std::u16string& xPassword, const std::u16string& xCommand)
{
    Bytes xBytes(Remote::DIGEST_BYTES);
    // The digest text holds the challenge as a signed number, hence the cast: 0x80000005 is hashed
    // as -2147483643. The digest goes straight into the front of the vector, which therefore has
    // to be sized first.
    Remote::ComputeDigest(static_cast<s32>(uChallenge), xPassword.c_str(), xCommand.c_str(), xBytes.data());
    const Bytes xText = WideBytes(xCommand);
    xBytes.insert(xBytes.end(), xText.begin(), xText.end());
    return xBytes;
}

void SetPassword(const char* pcPassword)
{
    bool bResult = false;
    // The quotes let an empty password through as an argument; without them the line would end
    // after the variable's name.
    const std::string xLine = std::string("con_szRemoteCmdPassword \"").append(pcPassword).append("\"");
    Console::ExecuteLine(Wide(xLine).c_str(), bResult, nullptr);
}

// Moves the engine clock on by whole frames of at most 0.2 s.
void AdvanceSeconds(TestClock& rxClock, f32 fSeconds)
{
    // Steps of 0.1 s are subtracted as floats, so rounding may add one more step. Callers stay
    // well clear of the 2 s limit for that reason: 1.5 s is still in time, 2.5 s is too late.
    for (f32 fLeft = fSeconds; fLeft > 0.0f; fLeft -= 0.1f)
    {
        rxClock.AdvanceMs(100);
        Tevra_Timers::UpdateFrameTime();
    }
}

// Plays either side of the protocol against the recording transport. A host test calls
// StartHost(), then SetPassword(), then a Challenge() and Command() pair for each remote line,
// because an answered challenge is used up. Both helpers clear the record before they send, so
// each sees only the traffic of its own frame.
class RemoteConsoleTest : public ConsoleTest
{
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        s_iRemoteEchoRuns = 0;
        Tevra_Network_ProjectHooks xHooks;
        xHooks.pfnGetPlayerName = &NameOf;
        Tevra_Network::SetProjectHooks(xHooks);
        Console::AddCmdWideString(u"Echo", &RemoteEcho, 0, 0);
        Console::AddCmdNone(u"Silent", &Silent, 0, 0);
    }
    void TearDown() override
    {
        // Some tests never start the network and some stop it themselves, hence the check. The
        // network goes down before its hooks are replaced, and the empty hooks keep NameOf() from
        // reaching into later tests.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_Network::SetProjectHooks({});
        ConsoleTest::TearDown();
    }

    // This machine hosts with player 1000; Bob joins on machine 1.
    void StartHost()
    {
        ASSERT_TRUE(Tevra_Network::Start(true, true, RemoteHandler, RemoteHandler, 1, 8, 4, nullptr));
        // The handle must be taken before the connection is reported, and it has to be 1 because
        // SentToBob() and the FakeReceive() calls use that number for Bob's machine.
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        ASSERT_EQ(iMachine, 1);
        Tevra_Network::OnMachineConnected(1, 1, 0, 0, nullptr, 0);
        // Makes sure that the join gave Bob the GUID the tests send from; with another one his
        // requests would come from an unknown player.
        ASSERT_EQ(Tevra_Network::FindMachineOfPlayer(BOB, false), 1);
        // Drops what the join itself made the host send.
        m_xTransport.Clear();
    }

    // One network frame: what arrived is handled, what was sent goes out.
    void Frame()
    {
        Tevra_Network::Update();
        Console::Update();
        // Flushing comes last, so a reply queued by either update is in the transport's record
        // when this returns. Challenge() and Command() read the record right after one frame.
        Tevra_Network::FlushPending();
    }

    // What the host sent to Bob's machine with this ID, cleared afterwards.
    std::vector<FakeSentMessage> SentToBob(u16 uMessageId)
    {
        // Copies the matches and leaves the transport's record as it is, so a test may ask for the
        // same message several times.
        std::vector<FakeSentMessage> xResult;
        for (const FakeSentMessage& xMessage : m_xTransport.MessagesTo(1))
            if (xMessage.uMessageId == uMessageId)
                xResult.push_back(xMessage);
        return xResult;
    }

    // Bob asks; returns the challenge the host sent back (0 when none came).
    u32 Challenge()
    {
        m_xTransport.Clear();
        FakeReceive(1, TEVRA_MSG_REMOTECONSOLE_70, TEVRA_GUID_SERVER, BOB, {});
        Frame();
        const std::vector<FakeSentMessage> xChallenges = SentToBob(TEVRA_MSG_REMOTECONSOLE_71);
        // 0 doubles as the sign that no single challenge came, so a test that needs one has to
        // check for it.
        if (xChallenges.size() != 1)
            return 0;
        // A message for a player's machine carries that player's GUID in uFrom, not the host's.
        // The client test feeds its messages the same way, with 1005.
        EXPECT_EQ(xChallenges[0].uFrom, BOB);
        EXPECT_TRUE(xChallenges[0].bGuaranteed);
        EXPECT_EQ(xChallenges[0].xData.size(), 4u);
        return xChallenges[0].ReadU32(0);
    }

    // Bob sends message 72; returns the texts of the replies (message 73) he got.
    Lines Command(const Bytes& xData)
    {
        // An empty list means that the host stayed silent; a list with one empty string means that
        // it replied with no text. The tests rely on the difference.
        m_xTransport.Clear();
        FakeReceive(1, TEVRA_MSG_REMOTECONSOLE_72, TEVRA_GUID_SERVER, BOB, xData);
        Frame();
        Lines xReplies;
        for (const FakeSentMessage& xReply : SentToBob(TEVRA_MSG_REMOTECONSOLE_73))
            xReplies.push_back(TextOf(xReply));
        return xReplies;
    }

    TestClock m_xClock;
    FakeNetworkTransport m_xTransport;
};
} // namespace

TEST_F(RemoteConsoleTest, RightPasswordRunsTheCommandAndSendsItsFirstLineBack)
{
    StartHost();
    SetPassword("swordfish");
    const u32 uChallenge = Challenge();
    ASSERT_NE(uChallenge, 0u);
    // The challenge stays on the host until it is answered, replaced or expired.
    EXPECT_EQ(Remote::GetNumChallenges(), 1u);

    Console::ClearOutput();
    EXPECT_EQ(Command(CommandMessage(uChallenge, u"swordfish", u"Echo over there")), Lines{"echo: over there"});
    EXPECT_EQ(s_iRemoteEchoRuns, 1);
    // The first echoed line is absent here because it went into the reply. The log line with the
    // asker's name follows the command's remaining output.
    EXPECT_EQ(Output(), (Lines{"second line", "[R Bob] Echo over there"}));
    EXPECT_EQ(Remote::GetNumChallenges(), 0u);

    // The challenge answered once: the same message again is ignored.
    EXPECT_EQ(Command(CommandMessage(uChallenge, u"swordfish", u"Echo over there")), Lines{});
    EXPECT_EQ(s_iRemoteEchoRuns, 1);

    // A command that prints nothing still answers.
    EXPECT_EQ(Command(CommandMessage(Challenge(), u"swordfish", u"Silent")), Lines{""});
}

TEST_F(RemoteConsoleTest, WrongOrEmptyPasswordIsRefused)
{
    StartHost();
    // With no password on the host, nothing is answered with a challenge.
    Console::ClearOutput();
    // Here the refusal comes as message 73 in place of a challenge, so both IDs are looked at.
    m_xTransport.Clear();
    FakeReceive(1, TEVRA_MSG_REMOTECONSOLE_70, TEVRA_GUID_SERVER, BOB, {});
    Frame();
    EXPECT_TRUE(SentToBob(TEVRA_MSG_REMOTECONSOLE_71).empty());
    ASSERT_EQ(SentToBob(TEVRA_MSG_REMOTECONSOLE_73).size(), 1u);
    EXPECT_EQ(TextOf(SentToBob(TEVRA_MSG_REMOTECONSOLE_73)[0]), "Access denied.");
    // The host logs the refusal too, with the name of the player who asked.
    EXPECT_EQ(Output(), Lines{"[R Bob] Access denied."});

    SetPassword("swordfish");
    struct Case
    {
        const char* pcName;
        std::u16string xPassword;
    };
    // Near misses of the right password: one differs only in the case of its last letter, one only
    // by an added character.
    const Case axCases[] = {{"wrong", u"swordfisH"}, {"empty", u""}, {"longer", u"swordfish1"}};
    for (const Case& rxCase : axCases)
    {
        EXPECT_EQ(Command(CommandMessage(Challenge(), rxCase.xPassword, u"Echo x")), Lines{"Access denied."})
            << rxCase.pcName;
        // A refused answer uses up the challenge as well, so every further try has to ask for a
        // new one.
        EXPECT_EQ(Remote::GetNumChallenges(), 0u) << rxCase.pcName;
    }
    EXPECT_EQ(s_iRemoteEchoRuns, 0);
}

TEST_F(RemoteConsoleTest, ChallengesAreFreshAndExpire)
{
    StartHost();
    SetPassword("swordfish");
    // The second request comes while the first challenge is still open, which is what makes the
    // host replace it.
    const u32 uFirst = Challenge();
    const u32 uSecond = Challenge();
    EXPECT_NE(uFirst, uSecond);
    EXPECT_EQ(Remote::GetNumChallenges(), 1u); // a new request replaces the player's challenge
    // Only the newest one is accepted.
    EXPECT_EQ(Command(CommandMessage(uFirst, u"swordfish", u"Echo old")), Lines{"Access denied."});

    // Answered too late: dropped by the update, and an answer after that is ignored.
    const u32 uLate = Challenge();
    AdvanceSeconds(m_xClock, 2.5f);
    Frame();
    // The frame after the wait has removed the challenge. From then on the host has nothing to
    // compare an answer with and sends no reply, whereas a wrong digest against an open challenge
    // gets "Access denied."
    EXPECT_EQ(Remote::GetNumChallenges(), 0u);
    EXPECT_EQ(Command(CommandMessage(uLate, u"swordfish", u"Echo late")), Lines{});
    EXPECT_EQ(s_iRemoteEchoRuns, 0);

    // Two digests of the same command differ.
    u8 auFirst[Remote::DIGEST_BYTES];
    u8 auSecond[Remote::DIGEST_BYTES];
    // Password and command are the same in both calls, so only the challenge can make the digests
    // differ. That ties an answer to the one challenge it was made for.
    Remote::ComputeDigest(static_cast<s32>(uFirst), u"swordfish", u"Echo", auFirst);
    Remote::ComputeDigest(static_cast<s32>(uSecond), u"swordfish", u"Echo", auSecond);
    EXPECT_FALSE(std::equal(auFirst, auFirst + Remote::DIGEST_BYTES, auSecond));
}

TEST_F(RemoteConsoleTest, MalformedCommandMessagesAreRefusedWithoutRunning)
{
    StartHost();
    SetPassword("swordfish");
    struct Case
    {
        const char* pcName;
        // Takes the challenge as an argument because each case needs a new one, which exists only
        // once the loop asks for it.
        Bytes (*pfnBuild)(u32 uChallenge);
    };
    // All but the last start with a digest made with the right password, so a wrong password is
    // not what gets them refused. A well-formed "Echo x" message has 16 digest bytes, 12 of text
    // and 2 of terminator, 30 in all. The odd one has 31; the one with bytes after the terminator
    // has 32, an even size whose text ends early. The long command has 135 characters.
    const Case axCases[] = {
        {"digest only", [](u32 u) { Bytes x = CommandMessage(u, u"swordfish", u"Echo x"); x.resize(16);
                                    return x; }},
        {"no terminator", [](u32 u) { Bytes x = CommandMessage(u, u"swordfish", u"Echo x"); x.pop_back();
                                      x.pop_back(); return x; }},
        {"odd size", [](u32 u) { Bytes x = CommandMessage(u, u"swordfish", u"Echo x"); x.push_back(0); return x; }},
        {"bytes after the terminator", [](u32 u) { Bytes x = CommandMessage(u, u"swordfish", u"Echo x");
                                                   x.push_back('y'); x.push_back(0); return x; }},
        {"too long", [](u32 u) { return CommandMessage(u, u"swordfish", u"Echo " + std::u16string(130, u'x')); }},
        {"empty", [](u32) { return Bytes(); }},
    };
    for (const Case& rxCase : axCases)
        EXPECT_EQ(Command(rxCase.pfnBuild(Challenge())), Lines{"Access denied."}) << rxCase.pcName;
    EXPECT_EQ(s_iRemoteEchoRuns, 0);
}

TEST_F(RemoteConsoleTest, PasswordIsNeitherShownNorSetFromAfar)
{
    StartHost();
    SetPassword("swordfish");
    // Removes what setting the password locally may have printed, so the check at the end covers
    // only lines caused by remote commands.
    Console::ClearOutput();
    EXPECT_EQ(Command(CommandMessage(Challenge(), u"swordfish", u"con_szRemoteCmdPassword")),
              Lines{"con_szRemoteCmdPassword: (set)"});
    EXPECT_EQ(Command(CommandMessage(Challenge(), u"swordfish", u"con_szRemoteCmdPassword opensesame")),
              Lines{"Secret variables can't be set remotely."});
    // The old password still holds, and no line on the host shows either.
    EXPECT_EQ(Command(CommandMessage(Challenge(), u"swordfish", u"Echo still")), Lines{"echo: still"});
    // The host logs remote lines in its own console, and the second command carried the new
    // password as plain text. This would find it if the log repeated the line unaltered.
    for (const std::string& xLine : Output())
    {
        EXPECT_EQ(xLine.find("swordfish"), std::string::npos) << xLine;
        EXPECT_EQ(xLine.find("opensesame"), std::string::npos) << xLine;
    }
}

TEST_F(RemoteConsoleTest, ClientRefusesWhatItCannotSend)
{
    struct Case
    {
        const char* pcName;
        void (*pfnPrepare)();
        const char* pcOutput;
    };
    // Each case gets one step further than the one before: no network, a network in the wrong
    // role, a client without a connection, a connected client without a password. No test step
    // sets the password, so it is still empty in the last case.
    const Case axCases[] = {
        {"no network", [] {}, "This command can only be used from a client."},
        {"host", [] { Tevra_Network::Start(true, true, RemoteHandler, RemoteHandler, 1, 8, 4, nullptr); },
         "This command can only be used from a client."},
        {"not connected", [] { Tevra_Network::Start(true, false, nullptr, RemoteHandler, 1, 8, 1, "127.0.0.1"); },
         "Not connected."},
        {"no password",
         [] {
             Tevra_Network::Start(true, false, nullptr, RemoteHandler, 1, 8, 1, "127.0.0.1");
             Tevra_Network::OnConnectAccepted();
         },
         "Need to set con_szRemoteCmdPassword first."},
    };
    for (const Case& rxCase : axCases)
    {
        rxCase.pfnPrepare();
        // Starts as true so that the false expected below must come from the command itself.
        bool bResult = true;
        EXPECT_EQ(RunAndRead("RemoteCmd Echo x", nullptr, &bResult), Lines{rxCase.pcOutput}) << rxCase.pcName;
        EXPECT_FALSE(bResult);
        // The next case has to begin without a network.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
    }
    // Without a command to send, the help text appears even though no network is running.
    EXPECT_EQ(RunAndRead("RemoteCmd"), (Lines{"Executes the command on the server, provided you have set the",
                                              "con_szRemoteCmdPassword variable first."}));
}

TEST_F(RemoteConsoleTest, ClientAnswersTheChallengeAndPrintsTheReplyOrTimesOut)
{
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, RemoteHandler, 1, 8, 1, "127.0.0.1"));
    Tevra_Network::OnConnectAccepted();
    // Gives the client its player GUID, which it then puts into uFrom of its own messages.
    FakeReceive(0, TEVRA_MSG_CLIENTGUID, TEVRA_GUID_CLIENT, 1005, LittleEndian32({1005}));
    Frame();
    SetPassword("swordfish");
    m_xTransport.Clear();

    EXPECT_TRUE(Run("RemoteCmd Echo far away"));
    EXPECT_TRUE(Remote::IsCommandPending());
    // The second command is turned away and does not replace the first: the message sent after the
    // challenge still holds "Echo far away".
    EXPECT_EQ(RunAndRead("RemoteCmd Echo again"), Lines{"Still executing previous command."});
    Frame();
    std::vector<FakeSentMessage> xSent = m_xTransport.MessagesTo(0);
    ASSERT_EQ(xSent.size(), 1u);
    EXPECT_EQ(xSent[0].uMessageId, TEVRA_MSG_REMOTECONSOLE_70);
    EXPECT_EQ(xSent[0].uTo, TEVRA_GUID_SERVER);
    EXPECT_EQ(xSent[0].uFrom, 1005u);
    // The request carries no data; the command's text leaves only together with the digest.
    EXPECT_TRUE(xSent[0].xData.empty());

    // The challenge: the digest and the command go back; the password does not.
    m_xTransport.Clear();
    // The top bit is set on purpose of the signed format: the client has to hash -2147483643, not
    // 2147483653, to match the expected bytes.
    FakeReceive(0, TEVRA_MSG_REMOTECONSOLE_71, TEVRA_GUID_CLIENT, 1005, LittleEndian32({0x80000005u}));
    Frame();
    xSent = m_xTransport.MessagesTo(0);
    ASSERT_EQ(xSent.size(), 1u);
    EXPECT_EQ(xSent[0].uMessageId, TEVRA_MSG_REMOTECONSOLE_72);
    EXPECT_EQ(xSent[0].xData, CommandMessage(0x80000005u, u"swordfish", u"Echo far away"));
    // Sending the answer does not finish the command; it stays pending until the reply or the
    // timeout.
    EXPECT_TRUE(Remote::IsCommandPending());

    Console::ClearOutput();
    FakeReceive(0, TEVRA_MSG_REMOTECONSOLE_73, TEVRA_GUID_CLIENT, 1005, WideBytes(u"echo: far away"));
    Frame();
    EXPECT_EQ(Output(), Lines{"[R] echo: far away"});
    EXPECT_FALSE(Remote::IsCommandPending());

    // No answer within 2 s: the command is given up.
    EXPECT_TRUE(Run("RemoteCmd Echo lost"));
    Console::ClearOutput();
    // 1.5 s is inside the 2 s limit; the further 1.0 s below brings the wait to about 2.5 s.
    AdvanceSeconds(m_xClock, 1.5f);
    Frame();
    EXPECT_TRUE(Remote::IsCommandPending());
    AdvanceSeconds(m_xClock, 1.0f);
    Frame();
    EXPECT_EQ(Output(), Lines{"Remote command execution timed out."});
    EXPECT_FALSE(Remote::IsCommandPending());

    // A reply without a terminator is not printed.
    FakeReceive(0, TEVRA_MSG_REMOTECONSOLE_73, TEVRA_GUID_CLIENT, 1005, Bytes{'h', 0, 'i', 0});
    Frame();
    // The output was not cleared after the timeout, so an unchanged list shows that nothing was
    // added.
    EXPECT_EQ(Output(), Lines{"Remote command execution timed out."});
}

TEST(RemoteConsoleDigest, IsTheMD5OfTheUTF16Text)
{
    struct Case
    {
        s32 iChallenge;
        const char16_t* pwcPassword;
        const char16_t* pwcCommand;
        const char* pcDigest; // MD5 of the UTF-16LE bytes of "%i%s%s"
    };
    // The first case hashes the text "-7pwcmd". The second starts with "-2147483643", so a
    // challenge written as unsigned would give another digest. Fixed values also pin the byte
    // order and the absence of separators.
    const Case axCases[] = {
        {-7, u"pw", u"cmd", "af6a78a167fb1b1499f7e4db186e400a"},
        {static_cast<s32>(0x80000005u), u"swordfish", u"Echo", "9610f217959c3b09c1e48c4bb371da7b"},
    };
    for (const Case& rxCase : axCases)
    {
        u8 auDigest[Remote::DIGEST_BYTES];
        Remote::ComputeDigest(rxCase.iChallenge, rxCase.pwcPassword, rxCase.pwcCommand, auDigest);
        std::string xHex;
        for (u8 uByte : auDigest)
        {
            // High half first: a byte 0xaf gives "a", then "f".
            xHex += "0123456789abcdef"[uByte >> 4];
            xHex += "0123456789abcdef"[uByte & 15];
        }
        EXPECT_EQ(xHex, rxCase.pcDigest);
    }
}

TEST_F(RemoteConsoleTest, CommandsKnowWhetherTheirLineCameFromAfar)
{
    // Static because the lambda is passed as a plain function and can't capture. It would keep its
    // values if the test ran again in the same process, hence the clear.
    static std::vector<bool> s_xSeen;
    s_xSeen.clear();
    Console::AddCmdNone(
        u"Where",
        [](bool) {
            s_xSeen.push_back(Remote::IsRunningRemoteLine());
            return true;
        },
        0, 0);
    StartHost();
    SetPassword("swordfish");
    Command(CommandMessage(Challenge(), u"swordfish", u"Where"));
    EXPECT_TRUE(Run("Where"));
    // The local run comes second, so a mark left standing after the remote line would show up as a
    // second true.
    EXPECT_EQ(s_xSeen, (std::vector<bool>{true, false}));
}
