/*
 * Covers the lobby chat's static state: its users, its ring of recent lines and its checks for
 * being initialised. A message passes the user check, is formatted as name, colon and text, goes
 * through the word filter and lands in the ring, where index 0 is the newest line. Lines are also
 * printed through a network hook, which the fixture points at a vector. Hooks are set before
 * Initialise, and Shutdown has to follow a test because a second Initialise is refused.
 */
#include "Independent/Multiplayer/Tevra_LobbyChat.h"

#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Static because the hook is a plain function with no object to write to; SetUp empties it, as it
// outlives the fixture.
std::vector<std::u16string> s_xConsole;

void CaptureLine(const char16_t* pcLine)
{
    s_xConsole.push_back(pcLine);
}

// Refuses "Mallory"; every other user gets flag 0 and value 7.
bool CheckUser(const char16_t* pcName, u8& ruFlag, u32& ruValue)
{
    ruFlag = 0;
    ruValue = 7;
    return std::u16string(pcName) != u"Mallory";
}

class Tevra_LobbyChatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xConsole.clear();
        Tevra_Network_ProjectHooks xHooks;
        xHooks.pfnPrintLine = CaptureLine;
        Tevra_Network::SetProjectHooks(xHooks);
        ASSERT_TRUE(Tevra_LobbyChat::Initialise(CheckUser));
    }
    void TearDown() override
    {
        Tevra_LobbyChat::Shutdown();
        Tevra_Multiplayer_Comms_System::ClearWordList();
        Tevra_Network::SetProjectHooks({});
    }
};
} // namespace

TEST_F(Tevra_LobbyChatTest, TheRingKeepsTheLastSixteenLines)
{
    ASSERT_TRUE(Tevra_LobbyChat::AddUser("Ann"));
    // One line more than the ring holds: "1" drops out, so the oldest line, at index 15, is "2".
    // The console still receives all 17.
    for (u32 u = 1; u <= 17; ++u)
        ASSERT_TRUE(Tevra_LobbyChat::AddMessage("Ann", std::to_string(u).c_str(), false));
    EXPECT_EQ(Tevra_LobbyChat::GetNumMessages(), 16u);
    EXPECT_EQ(std::u16string(Tevra_LobbyChat::GetMessage(0)), u"Ann: 17");
    EXPECT_EQ(std::u16string(Tevra_LobbyChat::GetMessage(15)), u"Ann: 2");
    EXPECT_EQ(s_xConsole.size(), 17u);
    AssertCapture xCapture;
    EXPECT_EQ(std::u16string(Tevra_LobbyChat::GetMessage(16)), u"");
    EXPECT_TRUE(xCapture.HasMessage("invalid message number"));
}

TEST_F(Tevra_LobbyChatTest, LinesAreFormattedAndFiltered)
{
    Tevra_Multiplayer_Comms_System::AddWord("bad");
    ASSERT_TRUE(Tevra_LobbyChat::AddUser(u"Ann"));
    EXPECT_TRUE(Tevra_LobbyChat::AddMessage(u"Ann", u"hi", true));
    EXPECT_EQ(std::u16string(Tevra_LobbyChat::GetMessage(0)), u"+Ann: hi");
    // An empty name is accepted without being listed and leaves only the colon in front.
    EXPECT_TRUE(Tevra_LobbyChat::AddMessage(u"", u"server going down", false));
    EXPECT_EQ(std::u16string(Tevra_LobbyChat::GetMessage(0)), u": server going down");
    EXPECT_TRUE(Tevra_LobbyChat::AddMessage(u"Ann", u"bad", false));
    // Only the change is checked, not what replaces the word; the name in front must come through
    // untouched.
    EXPECT_NE(std::u16string(Tevra_LobbyChat::GetMessage(0)), u"Ann: bad");
    EXPECT_EQ(std::u16string(Tevra_LobbyChat::GetMessage(0)).substr(0, 5), u"Ann: ");

    // A flagged user is ignored; an unlisted one refused.
    Tevra_LobbyChat::SetUserFlag(0, 1);
    EXPECT_FALSE(Tevra_LobbyChat::AddMessage(u"Ann", u"ignored", false));
    Tevra_LobbyChat::ClearUserFlag(0, 1);
    EXPECT_TRUE(Tevra_LobbyChat::AddMessage(u"Ann", u"heard", false));
    AssertCapture xCapture;
    EXPECT_FALSE(Tevra_LobbyChat::AddMessage(u"Zed", u"who?", false));
    EXPECT_TRUE(xCapture.HasMessage("chat message from unlisted user"));
}

TEST_F(Tevra_LobbyChatTest, Users)
{
    EXPECT_TRUE(Tevra_LobbyChat::AddUser(u"Ann"));
    EXPECT_TRUE(Tevra_LobbyChat::AddUser(u"Bob"));
    EXPECT_FALSE(Tevra_LobbyChat::AddUser(u"Mallory")); // the check refuses
    {
        AssertCapture xCapture;
        EXPECT_FALSE(Tevra_LobbyChat::AddUser(u"Ann"));
        EXPECT_TRUE(xCapture.HasMessage("user already exists - will not add"));
        // Two users are listed, so index 5 is out of range and gives a placeholder name with a
        // report.
        EXPECT_EQ(std::u16string(Tevra_LobbyChat::GetUserName(5)), u"????");
        EXPECT_TRUE(xCapture.HasMessage("invalid user number"));
    }
    EXPECT_EQ(Tevra_LobbyChat::GetUserValue(1), 7u);
    // Differs from the 7 given by CheckUser, to show below that Bob's value moves with him to slot
    // 0.
    Tevra_LobbyChat::SetUserValue(1, 9);
    EXPECT_TRUE(Tevra_LobbyChat::RemoveUser(u"Ann"));
    EXPECT_EQ(Tevra_LobbyChat::GetNumUsers(), 1u);
    EXPECT_EQ(std::u16string(Tevra_LobbyChat::GetUserName(0)), u"Bob"); // the last took the removed one's place
    EXPECT_EQ(Tevra_LobbyChat::GetUserValue(0), 9u);
    // Bob holds slot 0, so starting from 1 fills the table exactly.
    for (u32 u = 1; u < TEVRA_LOBBYCHAT_MAX_USERS; ++u)
        ASSERT_TRUE(Tevra_LobbyChat::AddUser(("user" + std::to_string(u)).c_str()));
    EXPECT_FALSE(Tevra_LobbyChat::AddUser(u"one too many"));
}

// Uses plain TEST, as the fixture would already have initialised the chat.
TEST(Tevra_LobbyChatLifetimeTest, OperationsNeedInitialise)
{
    AssertCapture xCapture;
    EXPECT_FALSE(Tevra_LobbyChat::AddUser(u"Ann"));
    EXPECT_TRUE(xCapture.HasMessage("chat not intialised"));
    // A null user check is accepted.
    ASSERT_TRUE(Tevra_LobbyChat::Initialise(nullptr));
    EXPECT_FALSE(Tevra_LobbyChat::Initialise(nullptr));
    EXPECT_TRUE(xCapture.HasMessage("already initialised"));
    Tevra_LobbyChat::Shutdown();
}
