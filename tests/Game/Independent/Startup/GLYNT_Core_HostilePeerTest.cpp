// A game host on the UDP transport, attacked from the loopback network by peers that speak the transport's
// datagrams: a flood of join requests from one machine, and a player whose ping passes the time-out.

#include "Game/Independent/Startup/GLYNT_Core_State.h"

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

// A player whose machine falls silent for longer than the time-out is dropped once: the host stops hearing from
// it, and a late ping alone (the link still alive) is no reason to drop anyone.
TEST_F(HostilePeers, ASilentPlayerIsDroppedOnce)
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

    // 4 s of keep-alives without a single ping answered: still in the game.
    for (u32 uElapsedMs = 0; uElapsedMs < 4000; uElapsedMs += 100)
    {
        ASSERT_TRUE(xPeer.Send(xPeer.GetHostPort(), MakeControl(0, TEVRA_NETTRANSPORT_MSG_KEEPALIVE, {}, 0)));
        Frame(100);
        xPeer.Poll();
    }
    EXPECT_GT(Tevra_Network::FindMachineOfPlayer(uPlayer, false), 0);

    // Then silence: the link is given up once the 2 s have passed.
    u32 uSilentMs = 0;
    for (; uSilentMs < 16000 && Tevra_Network::FindMachineOfPlayer(uPlayer, false) > 0; uSilentMs += 100)
    {
        Frame(100);
        xPeer.Poll();
    }
    EXPECT_EQ(Tevra_Network::FindMachineOfPlayer(uPlayer, false), -1);
    EXPECT_GT(uSilentMs, 2000u);
    EXPECT_LE(uSilentMs, 3100u);
}
