// A game host on the UDP transport, attacked from the loopback network by peers that speak the transport's
// datagrams: a flood of join requests from one machine, and a player whose ping passes the time-out.

#include "Game/Independent/Core/GLYNT_Core_State.h"

#include "GameCoreTestSupport.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/WireFields.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using HostilePeers = GameCoreTest;

u32 CountOf(const std::string& xText, const std::string& xLine)
{
    u32 uCount = 0;
    for (std::size_t uAt = xText.find(xLine); uAt != std::string::npos; uAt = xText.find(xLine, uAt + 1))
        ++uCount;
    return uCount;
}

bool HasAnswer(const TransportPeer& rxPeer, u16 uMessageId, std::size_t uAfter = 0)
{
    return rxPeer.MessagesWithId(uMessageId).size() > uAfter;
}
} // namespace

// One machine repeats its join request every frame; another joins as a client does, asking again 0.6 s after
// each busy answer. The flood delays only the machine that sends it.
TEST_F(HostilePeers, AJoinFloodDoesNotKeepOthersOut)
{
    HostGameOnLoopback();
    TransportPeer xFlooder(LoopbackAddress(0, 7, 1));
    TransportPeer xClient(LoopbackAddress(0, 7, 2));
    ASSERT_TRUE(ConnectPeer(xFlooder));
    ASSERT_TRUE(ConnectPeer(xClient));
    const Tevra_Guid uFlooder = xFlooder.GetPlayerGuid();
    const Tevra_Guid uClient = xClient.GetPlayerGuid();

    u32 uClientRequests = 0;
    u32 uNextClientRequestMs = 0;
    std::size_t uBusyAnswers = 0;
    u32 uElapsedMs = 0;
    for (; uElapsedMs < 5000 && !HasAnswer(xClient, GLYNT_MSG_JOINGAME_SERVERACK); uElapsedMs += 20)
    {
        for (u32 u = 0; u < 3; ++u)
            ASSERT_TRUE(xFlooder.SendMessage(GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uFlooder,
                                             JoinBlock(uFlooder, "Depot"), true));
        if (uElapsedMs >= uNextClientRequestMs)
        {
            ASSERT_TRUE(xClient.SendMessage(GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uClient,
                                            JoinBlock(uClient, "Depot"), true));
            ++uClientRequests;
            uNextClientRequestMs = 0xFFFFFFFFu;
        }
        Frame(20);
        xFlooder.Poll();
        xClient.Poll();
        const std::size_t uBusy = xClient.MessagesWithId(GLYNT_MSG_JOINGAME_RETRYREQ).size();
        if (uBusy > uBusyAnswers)
        {
            uBusyAnswers = uBusy;
            uNextClientRequestMs = uElapsedMs + 600;
        }
    }
    EXPECT_TRUE(HasAnswer(xClient, GLYNT_MSG_JOINGAME_SERVERACK)) << uClientRequests << " requests";
    EXPECT_LE(uClientRequests, 2u);
    // The flooder joined once and was not sent the world again for every request.
    EXPECT_EQ(xFlooder.MessagesWithId(GLYNT_MSG_JOINGAME_SERVERACK).size(), 1u);
    EXPECT_LE(xFlooder.MessagesWithId(GLYNT_MSG_JOINGAME_RETRYREQ).size(), uElapsedMs / 100 + 1);
}

// A player whose ping passes the time-out is timed out once: reported once, told once, and its connection
// closes once the kick's delay is over.
TEST_F(HostilePeers, APlayerIsTimedOutOnce)
{
    struct TimeoutSetting
    {
        TimeoutSetting() { GLYNT_Core_State::SetClientTimeoutSetting(2); }
        ~TimeoutSetting() { GLYNT_Core_State::SetClientTimeoutSetting(GLYNT_Core_State::DEFAULT_CLIENT_TIMEOUT); }
    } xTwoSeconds;
    HostGameOnLoopback();
    TransportPeer xPeer(LoopbackAddress(0, 8, 1));
    ASSERT_TRUE(ConnectPeer(xPeer));
    const Tevra_Guid uPlayer = xPeer.GetPlayerGuid();
    xPeer.m_bAnswerPings = false;

    // The peer keeps its link alive but answers each ping 3 s late, so the ping climbs past 2 s.
    DebugOutputCapture xOutput;
    std::vector<std::pair<u32, u32>> xLateReplies; // due time, ping word
    std::size_t uPingsSeen = 0;
    for (u32 uElapsedMs = 0; uElapsedMs < 16000 && Tevra_Network::FindMachineOfPlayer(uPlayer, false) > 0;
         uElapsedMs += 100)
    {
        ASSERT_TRUE(xPeer.Send(xPeer.GetHostPort(), MakeControl(0, TEVRA_NETTRANSPORT_MSG_KEEPALIVE, {}, 0)));
        for (std::size_t u = 0; u < xLateReplies.size();)
        {
            if (xLateReplies[u].first > uElapsedMs)
            {
                ++u;
                continue;
            }
            std::vector<u8> xBody;
            AppendU32(xBody, xLateReplies[u].second);
            xPeer.Send(xPeer.GetHostPort(),
                       MakeControl(0, TEVRA_NETTRANSPORT_MSG_PING_REPLY, xBody, TEVRA_NET_DEFAULT_PROTOCOL_VERSION));
            xLateReplies.erase(xLateReplies.begin() + static_cast<std::ptrdiff_t>(u));
        }
        Frame(100);
        xPeer.Poll();
        for (; uPingsSeen < xPeer.GetPings().size(); ++uPingsSeen)
            xLateReplies.emplace_back(uElapsedMs + 3000, xPeer.GetPings()[uPingsSeen]);
    }
    EXPECT_EQ(Tevra_Network::FindMachineOfPlayer(uPlayer, false), -1);
    EXPECT_EQ(CountOf(xOutput.Text(), "] timed out."), 1u);
    EXPECT_EQ(xPeer.MessagesWithId(GLYNT_MSG_CLIENT_TERMINATED).size(), 1u);
    EXPECT_EQ(xPeer.MessagesWithId(TEVRA_MSG_PLAYERDISCONNECTED).size(), 1u);
}
