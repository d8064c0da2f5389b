/*
 * Checks how a player entity takes its GUID on construction, when it can be found through
 * FindPlayer, and what it announces over the network. The first test starts the network with both
 * handlers and reads the announcements from the payloads the server handler stores. The second
 * starts as a client on a fake transport, so announcements show up as captured messages, and the
 * GUID has to arrive from the host first.
 */
#include "Independent/Entity/Tevra_Entity_Player.h"

#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Outlives a single test, so SetUp empties it before each one.
std::vector<std::vector<u8>> s_xConnected;

bool PlayerServerHandler(Tevra_Message* pxMessage)
{
    if (pxMessage->GetMessageId() == TEVRA_MSG_PLAYERCONNECTED)
    {
        const u8* puData = static_cast<const u8*>(pxMessage->GetConstData());
        // Copies the bytes out, so they can be compared after the handler has returned.
        s_xConnected.emplace_back(puData, puData + pxMessage->GetDataSize());
    }
    return true;
}
bool PlayerClientHandler(Tevra_Message*)
{
    return true;
}

class TestNetworkPlayer : public Tevra_Entity_Player
{
};

class Tevra_Entity_PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xConnected.clear();
        Tevra_ClassifiedList_System::Initialise();
    }
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }
};
} // namespace

TEST_F(Tevra_Entity_PlayerTest, ALocalPlayerTakesItsGuidJoinsThePlayerListAndAnnouncesItself)
{
    ASSERT_TRUE(Tevra_Network::Start(false, true, PlayerServerHandler, PlayerClientHandler, 2, 8, 1, nullptr));
    Tevra_Entity_System::Init();
    TestNetworkPlayer* pxFirst = new TestNetworkPlayer;
    TestNetworkPlayer* pxSecond = new TestNetworkPlayer;
    EXPECT_EQ(pxFirst->GetGuid(), 1000u);
    EXPECT_EQ(pxSecond->GetGuid(), 1001u);
    EXPECT_EQ(Tevra_Entity_System::FindPlayer(1000), pxFirst);
    EXPECT_EQ(Tevra_Entity_System::FindPlayer(1001), pxSecond);
    // Each payload is the GUID as four bytes, lowest first: 1000 is 0x03E8, giving E8 03 00 00.
    EXPECT_EQ(s_xConnected, std::vector<std::vector<u8>>({{0xE8, 0x03, 0, 0}, {0xE9, 0x03, 0, 0}}));
    delete pxFirst;
    EXPECT_EQ(Tevra_Entity_System::FindPlayer(1000), nullptr);
    delete pxSecond;
}

TEST_F(Tevra_Entity_PlayerTest, AClientWithoutItsGuidMakesAPlayerOutsideTheList)
{
    FakeNetworkTransport xTransport;
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, PlayerClientHandler, 1, 8, 1, "127.0.0.1"));
    Tevra_Entity_System::Init();
    TestNetworkPlayer xPlayer;
    EXPECT_EQ(xPlayer.GetGuid(), TEVRA_GUID_UNREGISTERED);
    Tevra_Network::FlushPending();
    EXPECT_TRUE(xTransport.m_xDatagrams.empty());

    // Once the host has sent the GUID, the next player entity announces itself to the host.
    FakeReceive(0, TEVRA_MSG_CLIENTGUID, TEVRA_GUID_CLIENT, 1005, LittleEndian32({1005}));
    // Processes the received GUID message; it must run before xSecond is constructed, which takes
    // 1005 from it.
    Tevra_Network::Update();
    TestNetworkPlayer xSecond;
    EXPECT_EQ(xSecond.GetGuid(), 1005u);
    Tevra_Network::FlushPending();
    ASSERT_EQ(xTransport.m_xMessages.size(), 1u);
    EXPECT_EQ(xTransport.m_xMessages[0].uMessageId, TEVRA_MSG_PLAYERCONNECTED);
    EXPECT_EQ(xTransport.m_xMessages[0].ReadU32(0), 1005u);
    // Stops everything here because xTransport is a local and is gone before TearDown runs;
    // TearDown then skips the network stop.
    Tevra_Entity_System::Shutdown();
    Tevra_Network::Stop();
}
