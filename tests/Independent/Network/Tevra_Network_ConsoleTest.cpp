/*
 * Checks the exact text that the list and remove player commands print, and which connections a
 * removal closes. The fixture routes printed lines into one shared list and swaps the game's
 * player names for a table of three, while a fake transport records closed machines. A test starts
 * the network as host, dedicated host or client, runs a command and compares the list, which has
 * to be emptied between commands.
 */
#include "Independent/Network/Tevra_Network.h"

#include "Game/Independent/Network/GLYNT_Project_Network.h"
#include "Independent/Network/Tevra_Message.h"

#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::u16string> s_xLines;

void CaptureLine(const char16_t* pcLine)
{
    // The text is copied, so a captured line outlives the buffer it was printed from.
    s_xLines.push_back(pcLine);
}

// The game's name table: 1000 "Ann", 1001 "1002" (a name that is another player's ID), 1002 "Bob".
const char16_t* NameOf(Tevra_Guid uPlayer)
{
    switch (uPlayer)
    {
    case 1000:
        return u"Ann";
    case 1001:
        return u"1002";
    case 1002:
        return u"Bob";
    default:
        return nullptr;
    }
}

Tevra_Guid FindByName(const char16_t* pcName, bool)
{
    // Each ID in this range needs a name in NameOf, because comparing a string with its nullptr
    // default is undefined.
    for (Tevra_Guid uPlayer = 1000; uPlayer <= 1002; ++uPlayer)
        if (std::u16string(pcName) == NameOf(uPlayer))
            return uPlayer;
    return TEVRA_GUID_UNREGISTERED;
}

bool Handler(Tevra_Message*)
{
    return true;
}

class Tevra_Network_ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xLines.clear();
        GLYNT_Project_Network::Register();
        // The name table of this test in place of the game's.
        Tevra_Network_ProjectHooks xHooks = Tevra_Network::GetProjectHooks();
        // Only these three hooks are replaced; the rest stay as they were after Register.
        xHooks.pfnPrintLine = CaptureLine;
        xHooks.pfnGetPlayerName = NameOf;
        xHooks.pfnFindPlayerByName = FindByName;
        Tevra_Network::SetProjectHooks(xHooks);
    }
    void TearDown() override
    {
        // Stops while the hooks are still set. The check covers a test whose Start failed.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_Network::SetProjectHooks({});
    }

    // Ann plays on the host; 1001 and Bob on machines 1 and 2.
    void StartHost(u32 uLocalPlayers)
    {
        ASSERT_TRUE(Tevra_Network::Start(true, true, Handler, Handler, uLocalPlayers, 8, 4, nullptr));
        // With 1 local player, two machines join and take 1001 and 1002. More than 3 would wrap
        // the unsigned subtraction.
        for (u32 u = 0; u < 3 - uLocalPlayers; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0, 0, nullptr, 0);
        }
        // Drops whatever the joins printed, so a test sees its command's output alone.
        s_xLines.clear();
    }

    FakeNetworkTransport m_xTransport;
};
} // namespace

TEST_F(Tevra_Network_ConsoleTest, ListPlayers)
{
    // The network is not started yet, and the command still has to answer.
    Tevra_Network::ListPlayersCommand(false);
    EXPECT_EQ(s_xLines, std::vector<std::u16string>({u"No players connected."}));

    StartHost(1);
    Tevra_Network::ListPlayersCommand(false);
    EXPECT_EQ(s_xLines, std::vector<std::u16string>({u"1000: Ann", u"1001: 1002", u"1002: Bob"}));

    s_xLines.clear();
    Tevra_Network::ListPlayersCommand(true);
    EXPECT_EQ(s_xLines, std::vector<std::u16string>({u"Displays a list of connected players and their IDs."}));
}

TEST_F(Tevra_Network_ConsoleTest, ListPlayersOnADedicatedHost)
{
    ASSERT_TRUE(Tevra_Network::Start(true, true, Handler, Handler, 0, 8, 4, nullptr));
    Tevra_Network::ListPlayersCommand(false);
    EXPECT_EQ(s_xLines, std::vector<std::u16string>({u"No players connected."}));
    // With no local player, the first remote machine gets 1000 and so is Ann. A dedicated host
    // also lists the ID before the name, indented.
    const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
    Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0, 0, nullptr, 0);
    s_xLines.clear();
    Tevra_Network::ListPlayersCommand(false);
    EXPECT_EQ(s_xLines, std::vector<std::u16string>({u"    1000 Ann"}));
}

TEST_F(Tevra_Network_ConsoleTest, RemovePlayerResolvesIdsAndNames)
{
    StartHost(1);
    // The cases share one session and no network update runs between them, so kicked players can
    // still be found. "1002" is both the name of 1001 and Bob's ID, hence ambiguous, while "#"
    // allows an ID only, so "#Bob" fails.
    struct Case
    {
        const char16_t* pcArgument;
        std::vector<std::u16string> xLines;
        // Whether this very call closes a connection, not whether the player is leaving.
        bool bKicked;
    };
    // Bob's machine is kicked once: asked again while it is leaving, nothing more is sent or closed.
    const Case axCases[] = {
        {u"#1002", {u"Removing Bob (#1002)..."}, true},
        {u"Bob", {u"Removing Bob (#1002)..."}, false},
        {u"1001", {u"Removing 1002 (#1001)..."}, true},
        {u"1002", {u"There's both a name and an ID for '1002'. Use either ",
                   u"'RemovePlayer #1002' or 'RemovePlayer #1001' to resolve."}, false},
        {u"#Bob", {u"Invalid player name/ID."}, false},
        {u"Carol", {u"Invalid player name/ID."}, false},
        {u"#4242", {u"Invalid player name/ID."}, false},
        {u"Ann", {u"Can't kick players playing on server machine."}, false},
    };
    for (const Case& xCase : axCases)
    {
        s_xLines.clear();
        m_xTransport.m_xClosed.clear();
        Tevra_Network::RemovePlayerCommand(xCase.pcArgument, false, false);
        EXPECT_EQ(s_xLines, xCase.xLines) << std::string(xCase.pcArgument, xCase.pcArgument + 5);
        EXPECT_EQ(m_xTransport.m_xClosed.size(), xCase.bKicked ? 1u : 0u);
    }

    s_xLines.clear();
    Tevra_Network::RemovePlayerCommand(nullptr, true, true);
    EXPECT_EQ(s_xLines.size(), 4u);
    EXPECT_EQ(s_xLines[0], u"Removes the specified player from the game. You may use either the");
}

TEST_F(Tevra_Network_ConsoleTest, OnlyTheHostRemovesPlayers)
{
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, Handler, 1, 8, 1, "127.0.0.1"));
    Tevra_Network::RemovePlayerCommand(u"Bob", false, false);
    // Nothing cleared the list after Start, so joining as a client must print nothing itself.
    EXPECT_EQ(s_xLines, std::vector<std::u16string>({u"Only the host can remove players."}));
}
