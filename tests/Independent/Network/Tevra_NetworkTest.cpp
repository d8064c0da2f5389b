#include "Independent/Network/Tevra_Network.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_CommsMessage.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr u16 GAME_MSG = 0x8001;
constexpr Tevra_Guid ENTITY = 200000;
constexpr u32 KICK = 3; // the kick's disconnect reason

// Where a message ended up on this machine, and with which To and From.
struct Delivery
{
    std::string xWhere;
    u16 uMessageId;
    Tevra_Guid uTo;
    Tevra_Guid uFrom;
    std::vector<u8> xData;
    u32 uFlags;
};
std::vector<Delivery> s_xDeliveries;
Tevra_Guid s_uOwnerOf300000 = TEVRA_GUID_UNREGISTERED;
bool s_bStopInServerHandler = false;

void Record(const char* pcWhere, const Tevra_Message* pxMessage)
{
    const u8* puData = static_cast<const u8*>(pxMessage->GetConstData());
    s_xDeliveries.push_back({pcWhere, pxMessage->GetMessageId(), pxMessage->GetTo(), pxMessage->GetFrom(),
                             puData ? std::vector<u8>(puData, puData + pxMessage->GetDataSize()) : std::vector<u8>(),
                             pxMessage->GetFlags()});
}

bool ServerHandler(Tevra_Message* pxMessage)
{
    Record("server", pxMessage);
    if (s_bStopInServerHandler)
        Tevra_Network::Stop();
    return true;
}
bool ClientHandler(Tevra_Message* pxMessage)
{
    Record("client", pxMessage);
    return true;
}
bool ClientEntity(Tevra_Message* pxMessage)
{
    Record("client entity", pxMessage);
    return true;
}
bool ServerEntity(Tevra_Message* pxMessage)
{
    Record("server entity", pxMessage);
    return true;
}
bool Player(Tevra_Message* pxMessage)
{
    Record("player", pxMessage);
    return true;
}
bool AllPlayers(Tevra_Message* pxMessage)
{
    Record("all players", pxMessage);
    return true;
}
bool OtherPlayers(Tevra_Message* pxMessage)
{
    Record("other players", pxMessage);
    return true;
}
Tevra_Guid OwnerOf(Tevra_Guid uEntity)
{
    return uEntity == 300000 ? s_uOwnerOf300000 : TEVRA_GUID_UNREGISTERED;
}

std::vector<bool> s_xClientUpdatePasses;
void SendAllClientUpdates(bool bFlushPass)
{
    s_xClientUpdatePasses.push_back(bFlushPass);
}

std::string Where(const std::vector<Delivery>& xDeliveries)
{
    std::string xText;
    for (const Delivery& xDelivery : xDeliveries)
        xText += (xText.empty() ? "" : ", ") + xDelivery.xWhere;
    return xText;
}

class Tevra_NetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xDeliveries.clear();
        s_xClientUpdatePasses.clear();
        s_uOwnerOf300000 = TEVRA_GUID_UNREGISTERED;
        s_bStopInServerHandler = false;
        Tevra_Network_EntityRouting xRouting;
        xRouting.pfnDeliverToClientEntity = ClientEntity;
        xRouting.pfnDeliverToServerEntity = ServerEntity;
        xRouting.pfnDeliverToPlayer = Player;
        xRouting.pfnDeliverToAllPlayers = AllPlayers;
        xRouting.pfnDeliverToOtherPlayers = OtherPlayers;
        xRouting.pfnSendAllClientUpdates = SendAllClientUpdates;
        xRouting.pfnGetOwnerGuid = OwnerOf;
        Tevra_Network::SetEntityRouting(xRouting);
    }

    void TearDown() override
    {
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_Network::SetEntityRouting({});
        Tevra_Network::SetProjectHooks({});
        Tevra_Network::SetChatHooks({});
    }

    static void StartSinglePlayer()
    {
        ASSERT_TRUE(Tevra_Network::Start(false, true, ServerHandler, ClientHandler, 1, 8, 1, nullptr));
    }

    // A host with the given local players and remote machines of one player each (GUIDs in order of joining).
    void StartHost(u32 uLocalPlayers, u32 uRemoteMachines, u32 uMaxMachines = 8, u32 uMaxPlayers = 16)
    {
        ASSERT_TRUE(Tevra_Network::Start(true, true, ServerHandler, ClientHandler, uLocalPlayers, uMaxPlayers,
                                         uMaxMachines, nullptr));
        for (u32 u = 0; u < uRemoteMachines; ++u)
            ConnectMachine();
        Tevra_Network::FlushPending();
        m_xTransport.Clear();
    }

    static s32 ConnectMachine()
    {
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        return iMachine;
    }

    static void Send(Tevra_Guid uTo, Tevra_Guid uFrom, bool bGuaranteed = false, u16 uMessageId = GAME_MSG)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 4, 0);
        ASSERT_NE(pxMessage, nullptr);
        pxMessage->SetTo(uTo);
        pxMessage->SetFrom(uFrom);
        pxMessage->SetGuaranteed(bGuaranteed);
        Tevra_Network::SendToServer(pxMessage, true, true);
    }

    // Machines (in order) that received a message, with the To each saw.
    std::string Remote(u16 uMessageId = GAME_MSG)
    {
        Tevra_Network::FlushPending();
        std::vector<std::string> xEntries;
        for (const FakeSentMessage& xMessage : m_xTransport.m_xMessages)
        {
            if (xMessage.uMessageId == uMessageId)
                xEntries.push_back(std::to_string(xMessage.uMachine) + ":" + std::to_string(xMessage.uTo));
        }
        std::sort(xEntries.begin(), xEntries.end());
        std::string xText;
        for (const std::string& xEntry : xEntries)
            xText += (xText.empty() ? "" : ", ") + xEntry;
        return xText;
    }

    FakeNetworkTransport m_xTransport;
};
} // namespace

// Every destination kind is routed inside the process in a single-player game, and the socket is never touched.
TEST_F(Tevra_NetworkTest, SinglePlayerRoutesEveryDestinationWithoutTheTransport)
{
    StartSinglePlayer();
    EXPECT_EQ(Tevra_Network::GetClientID(), 1000u);
    EXPECT_TRUE(Tevra_Network::IsClient());
    EXPECT_FALSE(Tevra_Network::IsExternalNetworkActive());

    struct Case
    {
        Tevra_Guid uTo;
        Tevra_Guid uFrom;
        const char* pcWhere;
        Tevra_Guid uSeenTo; // the To of the last delivery
    };
    const Case axCases[] = {
        {TEVRA_GUID_SERVER, 999, "server", 0},
        {TEVRA_GUID_CLIENT, 999, "client", 1},
        {TEVRA_GUID_CLIENTENTITIES, ENTITY, "client entity", 2},
        {TEVRA_GUID_PLAYER, 1000, "player", 1000},
        {TEVRA_GUID_LOCALPLAYER, 1000, "player", 1000},
        {TEVRA_GUID_ALLPLAYERS, 1000, "all players", 5},
        {TEVRA_GUID_ALLOTHERPLAYERS, 1000, "other players", 6},
        {TEVRA_GUID_SERVERANDALLCLIENTS, 999, "server, client", 1},
        {TEVRA_GUID_ALLCLIENTS, 999, "client", 1},
        {TEVRA_GUID_ALLREMOTECLIENTS, 999, "", 0},
        {TEVRA_GUID_ALLOTHERCLIENTS, 1000, "", 0},
        {TEVRA_GUID_ALLOTHERCLIENTS, 999, "client", 1},
        {TEVRA_GUID_PLAYERCLIENT, 1000, "client", 1},
        {ENTITY, 1000, "server entity", ENTITY},
    };
    for (const Case& xCase : axCases)
    {
        s_xDeliveries.clear();
        Send(xCase.uTo, xCase.uFrom);
        EXPECT_EQ(Where(s_xDeliveries), xCase.pcWhere) << "To " << xCase.uTo << " From " << xCase.uFrom;
        if (!s_xDeliveries.empty())
        {
            EXPECT_EQ(s_xDeliveries.back().uTo, xCase.uSeenTo) << "To " << xCase.uTo;
        }
    }
    Tevra_Network::Update();
    Tevra_Network::Flush();
    EXPECT_EQ(m_xTransport.m_uUpdates + m_xTransport.m_uConnectionUpdates, 0u);
    EXPECT_TRUE(m_xTransport.m_xDatagrams.empty());
    EXPECT_EQ(Tevra_Network::GetNumberOfFreeMessages(), TEVRA_NETWORK_MESSAGE_POOL_SIZE);
}

// A host delivers locally what its own machine holds and sends the rest to the machines that hold it.
TEST_F(Tevra_NetworkTest, HostRoutesToItsOwnMachineAndToRemoteMachines)
{
    StartHost(1, 2); // 1000 here, 1001 on machine 1, 1002 on machine 2
    ASSERT_EQ(Tevra_Network::FindMachineOfPlayer(1001, false), 1);
    ASSERT_EQ(Tevra_Network::FindMachineOfPlayer(1002, false), 2);

    struct Case
    {
        Tevra_Guid uTo;
        Tevra_Guid uFrom;
        const char* pcLocal;
        const char* pcRemote; // machine:To
    };
    const Case axCases[] = {
        {TEVRA_GUID_CLIENTENTITIES, ENTITY, "client entity", "1:2, 2:2"},
        {TEVRA_GUID_PLAYER, 1002, "", "2:4"},
        {TEVRA_GUID_PLAYER, 1000, "player", ""},
        {TEVRA_GUID_ALLPLAYERS, 1000, "all players", "1:5, 2:5"},
        {TEVRA_GUID_ALLOTHERPLAYERS, 1001, "other players", "1:6, 2:6"},
        {TEVRA_GUID_SERVERANDALLCLIENTS, 999, "server, client", "1:1, 2:1"},
        {TEVRA_GUID_ALLCLIENTS, 999, "client", "1:1, 2:1"},
        {TEVRA_GUID_ALLREMOTECLIENTS, 999, "", "1:1, 2:1"},
        {TEVRA_GUID_ALLOTHERCLIENTS, 1001, "client", "2:1"},
        {TEVRA_GUID_ALLOTHERCLIENTS, 1000, "", "1:1, 2:1"},
        {TEVRA_GUID_PLAYERCLIENT, 1002, "", "2:1"},
        {TEVRA_GUID_PLAYERCLIENT, 1000, "client", ""},
        {ENTITY, 1001, "server entity", ""},
    };
    for (const Case& xCase : axCases)
    {
        s_xDeliveries.clear();
        m_xTransport.Clear();
        Send(xCase.uTo, xCase.uFrom);
        EXPECT_EQ(Where(s_xDeliveries), xCase.pcLocal) << "To " << xCase.uTo << " From " << xCase.uFrom;
        EXPECT_EQ(Remote(), xCase.pcRemote) << "To " << xCase.uTo << " From " << xCase.uFrom;
    }

    // A client machine nobody holds: reported, sent nowhere.
    AssertCapture xCapture;
    DebugOutputCapture xOutput;
    m_xTransport.Clear();
    Send(TEVRA_GUID_PLAYERCLIENT, 4242);
    EXPECT_TRUE(xCapture.HasMessage("no machine found to send message to client machine with Guid 4242"));
    EXPECT_NE(xOutput.Text().find("Known machines (3) have players:-"), std::string::npos);
    EXPECT_EQ(Remote(), "");
    // The listing is not repeated within 5 minutes.
    xOutput.Clear();
    Send(TEVRA_GUID_PLAYERCLIENT, 4242);
    EXPECT_EQ(xOutput.Text().find("Known machines"), std::string::npos);
}

TEST_F(Tevra_NetworkTest, SendToClientAndForwardMessage)
{
    StartHost(1, 1);
    for (Tevra_Guid uPlayer : {1000u, 1001u, 4242u})
    {
        s_xDeliveries.clear();
        m_xTransport.Clear();
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GAME_MSG, 0, 0);
        pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
        pxMessage->SetFrom(ENTITY);
        Tevra_Network::SendToClient(pxMessage, uPlayer);
        EXPECT_EQ(Where(s_xDeliveries), uPlayer == 1000 ? "client entity" : "") << uPlayer;
        EXPECT_EQ(Remote(), uPlayer == 1001 ? "1:2" : "") << uPlayer;
    }
    EXPECT_EQ(Tevra_Network::GetNumberOfFreeMessages(), TEVRA_NETWORK_MESSAGE_POOL_SIZE);

    // A forwarded copy keeps the original's data and From (unless given one), and says it was forwarded.
    s_xDeliveries.clear();
    const u8 auData[2] = {5, 6};
    Tevra_Message* pxOriginal = Tevra_Network::CreateMessage(GAME_MSG, 2, 0, auData);
    pxOriginal->SetFrom(1001);
    EXPECT_TRUE(Tevra_Network::ForwardMessage(pxOriginal, TEVRA_GUID_SERVER, TEVRA_GUID_UNREGISTERED, true));
    EXPECT_TRUE(Tevra_Network::ForwardMessage(pxOriginal, TEVRA_GUID_SERVER, 1000, false));
    Tevra_Network::FreeMessage(pxOriginal);
    ASSERT_EQ(s_xDeliveries.size(), 2u);
    EXPECT_EQ(s_xDeliveries[0].uFrom, 1001u);
    EXPECT_EQ(s_xDeliveries[0].uFlags, Tevra_Message::FLAG_GUARANTEED | Tevra_Message::FLAG_FORWARDED);
    EXPECT_EQ(s_xDeliveries[1].uFrom, 1000u);
    EXPECT_EQ(s_xDeliveries[1].uFlags, Tevra_Message::FLAG_FORWARDED);
    EXPECT_EQ(s_xDeliveries[1].xData, std::vector<u8>({5, 6}));
}

TEST_F(Tevra_NetworkTest, DedicatedHostHasASpareSlotAndNoLocalClient)
{
    ASSERT_TRUE(Tevra_Network::Start(true, true, ServerHandler, ClientHandler, 0, 16, 4, nullptr));
    EXPECT_TRUE(Tevra_Network::IsDedicatedServer());
    EXPECT_FALSE(Tevra_Network::IsClient());
    EXPECT_EQ(Tevra_Network::GetMaxNumberOfMachines(), 5u);
    EXPECT_EQ(Tevra_Network::GetClientID(), TEVRA_GUID_UNREGISTERED);
    ConnectMachine();
    EXPECT_EQ(Tevra_Network::GetMachinePlayer(1, 0), 1000u); // the first joiner takes the first player GUID
    m_xTransport.Clear();

    for (Tevra_Guid uTo : {TEVRA_GUID_ALLCLIENTS, TEVRA_GUID_ALLOTHERCLIENTS, TEVRA_GUID_CLIENTENTITIES})
    {
        s_xDeliveries.clear();
        m_xTransport.Clear();
        Send(uTo, uTo == TEVRA_GUID_CLIENTENTITIES ? ENTITY : 999);
        EXPECT_EQ(Where(s_xDeliveries), "") << "To " << uTo;
        EXPECT_EQ(Remote(), uTo == TEVRA_GUID_CLIENTENTITIES ? "1:2" : "1:1") << "To " << uTo;
    }
}

// Joining machines continue after the host's players; once the counter has passed 1031 the GUIDs of players who
// left come back, but only after resting 30 s.
TEST_F(Tevra_NetworkTest, PlayerGuidsAndTheirRecycling)
{
    TestClock xClock;
    StartHost(2, 0, 40, 64);
    EXPECT_EQ(Tevra_Network::GetPlayerGuid(0), 1000u);
    EXPECT_EQ(Tevra_Network::GetPlayerGuid(1), 1001u);
    EXPECT_EQ(Tevra_Network::GetPlayerGuid(2), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(Tevra_Network::AllocatePlayerGuid(false), 1000u); // the local player entities take theirs
    EXPECT_EQ(Tevra_Network::AllocatePlayerGuid(false), 1001u);

    const s32 iFirst = ConnectMachine();
    EXPECT_EQ(Tevra_Network::GetMachinePlayer(iFirst, 0), 1002u);
    Tevra_Network::FlushPending();
    const std::vector<FakeSentMessage> xToFirst = m_xTransport.MessagesTo(static_cast<u32>(iFirst));
    ASSERT_EQ(xToFirst.size(), 1u);
    EXPECT_EQ(xToFirst[0].uMessageId, TEVRA_MSG_CLIENTGUID);
    EXPECT_EQ(xToFirst[0].uTo, TEVRA_GUID_CLIENT);
    EXPECT_EQ(xToFirst[0].uFrom, 1002u);
    EXPECT_TRUE(xToFirst[0].bGuaranteed);
    EXPECT_EQ(xToFirst[0].ReadU32(0), 1002u);

    // Below the limit a departed GUID is not reused yet, however long it rests.
    s_xDeliveries.clear();
    EXPECT_TRUE(Tevra_Network::RemoveMachine(iFirst));
    ASSERT_EQ(s_xDeliveries.size(), 1u);
    EXPECT_EQ(s_xDeliveries[0].xWhere, "server");
    EXPECT_EQ(s_xDeliveries[0].uMessageId, TEVRA_MSG_PLAYERDISCONNECTED);
    EXPECT_EQ(s_xDeliveries[0].xData, LittleEndian32({1002, 1}));
    xClock.AdvanceMs(60000);
    EXPECT_EQ(Tevra_Network::GetMachinePlayer(ConnectMachine(), 0), 1003u);

    while (Tevra_Network::GetNextRemoteGuid() <= TEVRA_NETWORK_RECYCLE_LIMIT)
        ConnectMachine();
    // Past the limit, the GUID that has rested longest comes back first.
    EXPECT_EQ(Tevra_Network::GetMachinePlayer(ConnectMachine(), 0), 1002u);
    const s32 iLeaver = Tevra_Network::FindMachineOfPlayer(1010, false);
    ASSERT_GT(iLeaver, 0);
    Tevra_Network::RemoveMachine(iLeaver);
    EXPECT_EQ(Tevra_Network::FindMachineOfPlayer(1010, false), -1); // gone with its machine
    xClock.AdvanceMs(29999);
    EXPECT_EQ(Tevra_Network::GetMachinePlayer(ConnectMachine(), 0), 1032u);
    xClock.AdvanceMs(1);
    const s32 iReturned = ConnectMachine();
    EXPECT_EQ(Tevra_Network::GetMachinePlayer(iReturned, 0), 1010u);
    EXPECT_EQ(Tevra_Network::FindMachineOfPlayer(1010, false), iReturned); // found where it is now
    EXPECT_EQ(Tevra_Network::GetMachinePlayer(ConnectMachine(), 0), 1033u);
}

TEST_F(Tevra_NetworkTest, MachineSlotsAndPlayerLimits)
{
    StartHost(1, 0, 2, 2);
    EXPECT_EQ(ConnectMachine(), 1);
    EXPECT_EQ(Tevra_Network::TakeMachineHandle(1), -1); // every slot taken
    EXPECT_EQ(Tevra_Network::GetNumberOfPlayers(), 2u);
    {
        AssertCapture xCapture;
        Tevra_Network::AddPlayerToMachine(1500, 1);
        EXPECT_TRUE(xCapture.HasMessage("Too many players"));
        EXPECT_EQ(Tevra_Network::TakeMachineHandle(5), -1);
        EXPECT_TRUE(xCapture.HasMessage("max players too big"));
    }
    EXPECT_TRUE(Tevra_Network::RemoveMachine(1));
    EXPECT_EQ(Tevra_Network::TakeMachineHandle(1), 1); // the slot freed last is taken first
}

// A kick tells the machine why, tells the server handler, and closes the connection 5 s later.
TEST_F(Tevra_NetworkTest, KickingARemotePlayer)
{
    StartHost(1, 1);
    s_xDeliveries.clear();
    EXPECT_TRUE(Tevra_Network::RemovePlayer(1001, KICK));
    Tevra_Network::FlushPending();
    const std::vector<FakeSentMessage> xToMachine = m_xTransport.MessagesTo(1);
    ASSERT_EQ(xToMachine.size(), 1u);
    EXPECT_EQ(xToMachine[0].uMessageId, TEVRA_MSG_PLAYERDISCONNECTED);
    EXPECT_EQ(xToMachine[0].uTo, TEVRA_GUID_CLIENT);
    EXPECT_TRUE(xToMachine[0].bGuaranteed);
    EXPECT_EQ(xToMachine[0].xData, LittleEndian32({1001, KICK}));
    ASSERT_EQ(s_xDeliveries.size(), 1u);
    EXPECT_EQ(s_xDeliveries[0].xWhere, "server");
    EXPECT_EQ(s_xDeliveries[0].uFrom, TEVRA_GUID_SERVER);
    ASSERT_EQ(m_xTransport.m_xClosed.size(), 1u);
    EXPECT_EQ(m_xTransport.m_xClosed[0], std::make_pair(1u, 5.0f));

    AssertCapture xCapture;
    EXPECT_FALSE(Tevra_Network::RemovePlayer(1000, 3));
    EXPECT_TRUE(xCapture.HasMessage("can't kick human from server with this call"));
    EXPECT_FALSE(Tevra_Network::RemovePlayer(4242, 3)); // no machine holds it and the game declines
}

TEST_F(Tevra_NetworkTest, KickedClientLearnsTheReason)
{
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, ClientHandler, 1, 16, 1, "127.0.0.1"));
    Tevra_Network::OnConnectAccepted();
    FakeReceive(0, TEVRA_MSG_PLAYERDISCONNECTED, TEVRA_GUID_CLIENT, 1005, LittleEndian32({1005, 3}));
    Tevra_Network::Update();
    EXPECT_FALSE(Tevra_Network::IsConnected());
    EXPECT_EQ(Tevra_Network::GetDisconnectReason(), 3u);
}

// The client waits for its GUID, but not for ever: a lost host or 30 s of silence end the wait.
TEST_F(Tevra_NetworkTest, WaitingForTheClientGuidEnds)
{
    TestClock xClock;
    struct Case
    {
        const char* pcName;
        std::function<void(u32)> xOnUpdate; // given the update count
        bool bReceived;
        u32 uReason;
    };
    const Case axCases[] = {
        {"guid arrives", [](u32 u) { if (u == 3) FakeReceive(0, TEVRA_MSG_CLIENTGUID, 1, 1005, LittleEndian32({1005})); },
         true, 0},
        {"host lost", [](u32 u) { if (u == 2) Tevra_Network::OnHostLost(2); }, false, 2},
        {"host silent", [&xClock](u32) { xClock.AdvanceMs(1000); }, false, 11},
    };
    for (const Case& xCase : axCases)
    {
        ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, ClientHandler, 1, 16, 1, "127.0.0.1:3658"));
        EXPECT_TRUE(Tevra_Network::IsConnecting());
        Tevra_Network::OnConnectAccepted();
        EXPECT_TRUE(Tevra_Network::IsWaitingForClientGuid());
        m_xTransport.m_uUpdates = 0;
        m_xTransport.m_xOnUpdate = [&] { xCase.xOnUpdate(m_xTransport.m_uUpdates); };
        AssertCapture xCapture;
        EXPECT_EQ(Tevra_Network::WaitForClientGuids(), xCase.bReceived) << xCase.pcName;
        EXPECT_TRUE(xCapture.HasMessage("client guids not recieved; will block")) << xCase.pcName;
        EXPECT_EQ(Tevra_Network::GetDisconnectReason(), xCase.uReason) << xCase.pcName;
        if (xCase.bReceived)
        {
            EXPECT_EQ(Tevra_Network::GetClientID(), 1005u);
            EXPECT_EQ(Tevra_Network::AllocatePlayerGuid(false), 1005u);
            EXPECT_TRUE(m_xTransport.m_bAcceptUnguaranteed);
        }
        m_xTransport.m_xOnUpdate = nullptr;
        Tevra_Network::Stop();
    }
}

TEST_F(Tevra_NetworkTest, ClientSendsToTheHost)
{
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, ClientHandler, 1, 16, 1, "127.0.0.1"));
    Tevra_Network::OnConnectAccepted();
    FakeReceive(0, TEVRA_MSG_CLIENTGUID, 1, 1005, LittleEndian32({1005}));
    Tevra_Network::Update();
    m_xTransport.Clear();

    Send(TEVRA_GUID_SERVER, 1005, true);
    Send(ENTITY, 999);
    Send(ENTITY, ENTITY);
    Send(TEVRA_GUID_PLAYER, 1005);
    {
        AssertCapture xCapture;
        Send(ENTITY, 200001);
        EXPECT_TRUE(xCapture.HasMessage("client entities shouldn't send messages to other entities on the server"));
        Send(TEVRA_GUID_ALLCLIENTS, 1005);
        EXPECT_TRUE(xCapture.HasMessage("this isn't a server!"));
    }
    EXPECT_EQ(Remote(), "0:0, 0:200000, 0:200000, 0:200000, 0:3");
    for (const FakeSentMessage& xDatagram : m_xTransport.m_xDatagrams)
    {
        EXPECT_TRUE(xDatagram.bToHost);
        if (xDatagram.uMessageId == TEVRA_MSG_BUNDLE)
        {
            EXPECT_EQ(xDatagram.uFrom, TEVRA_GUID_CLIENT);
        }
    }
}

// A client hears only its host: a frame's worth of the host's messages far beyond one machine's share on a host
// (a joiner's burst of objects) is all delivered, however many machines the game allows.
TEST_F(Tevra_NetworkTest, AClientKeepsEveryMessageOfItsHostsBurst)
{
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, ClientHandler, 1, 32, 32, "127.0.0.1"));
    Tevra_Network::OnConnectAccepted();
    FakeReceive(0, TEVRA_MSG_CLIENTGUID, 1, 1005, LittleEndian32({1005}));
    Tevra_Network::Update();
    s_xDeliveries.clear();
    constexpr u32 BURST = 400;
    for (u32 u = 0; u < BURST; ++u)
        FakeReceive(0, GAME_MSG, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, LittleEndian32({u}));
    Tevra_Network::Update();
    EXPECT_EQ(s_xDeliveries.size(), BURST);
}

// On the host, a message from another machine is routed only when that machine may say it.
TEST_F(Tevra_NetworkTest, HostBindsEachMessageToTheMachineItCameFrom)
{
    StartHost(1, 2);
    struct Case
    {
        u32 uMachine;
        Tevra_Guid uTo;
        Tevra_Guid uFrom;
        Tevra_Guid uOwner; // owner of entity 300000
        const char* pcLocal;
        const char* pcRemote;
        bool bRefused;
    };
    const Case axCases[] = {
        {1, TEVRA_GUID_SERVER, 1001, 999, "server", "", false},
        {1, TEVRA_GUID_SERVER, 999, 999, "", "", true},    // 999 is the host's own
        {1, TEVRA_GUID_SERVER, 1002, 999, "", "", true},   // another machine's player
        {1, TEVRA_GUID_SERVER, 1000, 999, "", "", true},   // the host's player
        {1, ENTITY, 1001, 999, "server entity", "", false},
        {1, ENTITY, 999, 999, "", "", true},
        {1, ENTITY, ENTITY, 999, "", "", true},            // names the entity itself, which nobody owns
        {1, ENTITY, 300000, 1001, "server entity", "", false},
        {1, 300000, 300000, 1001, "server entity", "", false}, // a client half of its player's entity
        {1, 300000, 300000, 1002, "", "", true},
        {1, ENTITY, 300000, 1002, "", "", true},
        {1, ENTITY, 300000, 999, "", "", true},
        {1, TEVRA_GUID_PLAYER, 1001, 999, "", "1:4", false},
        {1, TEVRA_GUID_PLAYER, 999, 999, "", "", true},
        {2, TEVRA_GUID_PLAYER, 1001, 999, "", "", true},
        {1, TEVRA_GUID_ALLCLIENTS, 1001, 999, "", "", true},
        {1, TEVRA_GUID_CLIENTENTITIES, ENTITY, 999, "", "", true},
        {1, TEVRA_GUID_ALLPLAYERS, 1001, 999, "", "", true},
        {1, TEVRA_GUID_CLIENT, 1001, 999, "", "", true},
    };
    for (const Case& xCase : axCases)
    {
        s_xDeliveries.clear();
        m_xTransport.Clear();
        s_uOwnerOf300000 = xCase.uOwner;
        // A refusal gets the rate-limited report of remote input, never an assertion.
        RemoteReportCapture xReports;
        FakeReceive(xCase.uMachine, GAME_MSG, xCase.uTo, xCase.uFrom, LittleEndian32({7}));
        Tevra_Network::Update();
        const std::string xCaseName = "machine " + std::to_string(xCase.uMachine) + " To " + std::to_string(xCase.uTo) +
                                      " From " + std::to_string(xCase.uFrom);
        EXPECT_EQ(Where(s_xDeliveries), xCase.pcLocal) << xCaseName;
        EXPECT_EQ(Remote(), xCase.pcRemote) << xCaseName;
        EXPECT_EQ(xReports.Count() != 0, xCase.bRefused) << xCaseName;
    }
    EXPECT_EQ(Tevra_Network::GetNumberOfFreeMessages(), TEVRA_NETWORK_MESSAGE_POOL_SIZE);

    // A machine announces only its own players' coming and going.
    for (Tevra_Guid uPlayer : {1001u, 1002u, TEVRA_GUID_UNREGISTERED})
    {
        s_xDeliveries.clear();
        RemoteReportCapture xReports;
        FakeReceive(1, TEVRA_MSG_PLAYERDISCONNECTED, TEVRA_GUID_SERVER, 1001, LittleEndian32({uPlayer, 1}));
        Tevra_Network::Update();
        EXPECT_EQ(Where(s_xDeliveries), uPlayer == 1001 ? "server" : "") << uPlayer;
        EXPECT_EQ(xReports.LastStartsWith("sender may not speak for this GUID"), uPlayer != 1001) << uPlayer;
    }
}

// A chat line's sender is the player of the machine it came from, and its text always ends.
TEST_F(Tevra_NetworkTest, HostBindsChatLinesToTheirMachine)
{
    Tevra_Network::SetChatHooks(Tevra_Multiplayer_CommsMessage::GetNetworkHooks());
    StartHost(1, 2);
    std::vector<u8> xTalk = LittleEndian32({1002}); // claims to be machine 2's player
    for (u32 u = 0; u < TEVRA_MPCOMMS_MAX_MSG_SIZE; ++u)
    {
        xTalk.push_back('x');
        xTalk.push_back(0);
    }
    FakeReceive(1, TEVRA_MSG_MULTIPLAYERCOMMS_TALK, TEVRA_GUID_SERVER, 1001, xTalk, false);
    Tevra_Network::Update();
    ASSERT_EQ(Where(s_xDeliveries), "all players");
    EXPECT_EQ(s_xDeliveries[0].uFrom, 1001u);
    Tevra_Message xReceived;
    xReceived.Describe(TEVRA_MSG_MULTIPLAYERCOMMS_TALK, 0, 5, 1001, 0.0f, s_xDeliveries[0].xData.data(),
                       static_cast<u32>(s_xDeliveries[0].xData.size()), false);
    Tevra_Multiplayer_CommsLine xLine;
    ASSERT_TRUE(Tevra_Multiplayer_CommsMessage::Read(xReceived, xLine));
    EXPECT_EQ(xLine.m_uSender, 1001u);
    EXPECT_EQ(std::u16string(xLine.m_acText).size(), TEVRA_MPCOMMS_MAX_MSG_SIZE - 1);
    EXPECT_EQ(Remote(TEVRA_MSG_MULTIPLAYERCOMMS_TALK), "1:5, 2:5");
    for (const FakeSentMessage& xSent : m_xTransport.m_xMessages)
    {
        EXPECT_EQ(xSent.ReadU32(0), 1001u);
        EXPECT_EQ(xSent.xData[TEVRA_MPCOMMS_TALK_DATA_SIZE - 2], 0u);
    }

    // A tell goes to the recipient's machine only, as from its own player.
    s_xDeliveries.clear();
    m_xTransport.Clear();
    std::vector<u8> xTell(TEVRA_MPCOMMS_TELL_DATA_SIZE, 0);
    const std::vector<u8> xSender = LittleEndian32({1000}), xRecipient = LittleEndian32({1002});
    std::copy(xSender.begin(), xSender.end(), xTell.begin());
    std::copy(xRecipient.begin(), xRecipient.end(), xTell.begin() + TEVRA_MPCOMMS_RECIPIENT_OFFSET);
    FakeReceive(1, TEVRA_MSG_MULTIPLAYERCOMMS_TELL, TEVRA_GUID_SERVER, 1001, xTell);
    Tevra_Network::Update();
    EXPECT_EQ(Where(s_xDeliveries), "");
    EXPECT_EQ(Remote(TEVRA_MSG_MULTIPLAYERCOMMS_TELL), "2:4");
    ASSERT_FALSE(m_xTransport.m_xMessages.empty());
    EXPECT_EQ(m_xTransport.m_xMessages[0].uFrom, 1002u);
    EXPECT_EQ(m_xTransport.m_xMessages[0].ReadU32(0), 1001u);

    // A line of the wrong size is refused with the rate-limited report of remote input.
    RemoteReportCapture xReports;
    FakeReceive(1, TEVRA_MSG_MULTIPLAYERCOMMS_TALK, TEVRA_GUID_SERVER, 1001, LittleEndian32({1001}));
    Tevra_Network::Update();
    EXPECT_TRUE(xReports.LastStartsWith("Invalid message size."));
}

// The host with a clock the test moves: the rates it holds other machines to are measured by it.
class Tevra_NetworkRateTest : public Tevra_NetworkTest
{
protected:
    void SetUp() override
    {
        Tevra_NetworkTest::SetUp();
        Tevra_Network::SetChatHooks(Tevra_Multiplayer_CommsMessage::GetNetworkHooks());
        StartHost(1, 2);
    }

    void Wait(u32 uMs) { m_xClock.AdvanceMs(uMs); }

    // A chat message's data: sender, text and (a tell's) recipient.
    static std::vector<u8> Line(u16 uMessageId, Tevra_Guid uSender, Tevra_Guid uRecipient = TEVRA_GUID_UNREGISTERED)
    {
        std::vector<u8> xData(Tevra_Multiplayer_CommsMessage::GetDataSize(uMessageId), 0);
        const std::vector<u8> xSender = LittleEndian32({uSender}), xRecipient = LittleEndian32({uRecipient});
        std::copy(xSender.begin(), xSender.end(), xData.begin());
        xData[4] = 'h';
        xData[6] = 'i';
        if (uMessageId == TEVRA_MSG_MULTIPLAYERCOMMS_TELL)
            std::copy(xRecipient.begin(), xRecipient.end(), xData.begin() + TEVRA_MPCOMMS_RECIPIENT_OFFSET);
        return xData;
    }

    // Sends n copies of a message from a machine within one frame; how many went on, to the machines or here.
    u32 Passed(u32 uMachine, u16 uMessageId, Tevra_Guid uFrom, const std::vector<u8>& xData, u32 n)
    {
        s_xDeliveries.clear();
        m_xTransport.Clear();
        for (u32 u = 0; u < n; ++u)
            FakeReceive(uMachine, uMessageId, TEVRA_GUID_SERVER, uFrom, xData, false);
        Tevra_Network::Update();
        Tevra_Network::FlushPending();
        u32 uPassed = static_cast<u32>(s_xDeliveries.size());
        for (const FakeSentMessage& xSent : m_xTransport.m_xMessages)
            uPassed += xSent.uMessageId == uMessageId ? 1 : 0;
        return uPassed;
    }

    TestClock m_xClock;
};

// Each machine's chat lines pass at the rate its own chat sends them (a few in hand, one more each 0.5 s); a
// flood is refused with the rate-limited report and keeps no other machine's lines out.
TEST_F(Tevra_NetworkRateTest, ChatLinesPassAtTheirSendersRate)
{
    struct Case
    {
        const char* pcName;
        u16 uMessageId;
        u32 uCopiesPerLine; // a talk reaches the host's player and both remote machines
    };
    const Case axCases[] = {
        {"talk", TEVRA_MSG_MULTIPLAYERCOMMS_TALK, 3},
        {"team talk", TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK, 1},
        {"tell", TEVRA_MSG_MULTIPLAYERCOMMS_TELL, 1},
    };
    for (const Case& xCase : axCases)
    {
        Wait(10000); // every machine's lines in hand again
        AssertCapture xAsserts;
        RemoteReportCapture xReports;
        const std::vector<u8> xLine = Line(xCase.uMessageId, 1001, 1002);
        EXPECT_EQ(Passed(1, xCase.uMessageId, 1001, xLine, 20),
                  TEVRA_NETWORK_CHAT_LINE_BURST * xCase.uCopiesPerLine) << xCase.pcName;
        EXPECT_EQ(xReports.Count(), 20 - TEVRA_NETWORK_CHAT_LINE_BURST) << xCase.pcName;
        EXPECT_TRUE(xReports.LastStartsWith("chat line sooner than its sender may send one")) << xCase.pcName;

        // The other machine speaks on; the flooder gets one line per interval.
        EXPECT_EQ(Passed(2, xCase.uMessageId, 1002, Line(xCase.uMessageId, 1002, 1001), 1), xCase.uCopiesPerLine)
            << xCase.pcName;
        EXPECT_EQ(Passed(1, xCase.uMessageId, 1001, xLine, 1), 0u) << xCase.pcName;
        Wait(TEVRA_NETWORK_CHAT_LINE_INTERVAL_MS);
        EXPECT_EQ(Passed(1, xCase.uMessageId, 1001, xLine, 2), xCase.uCopiesPerLine) << xCase.pcName;
        EXPECT_EQ(xAsserts.Count(), 0u) << xCase.pcName;
    }

    // The host's own lines are its own to pace (its announcements come several at once).
    Tevra_Multiplayer_Comms_System::Initialise();
    s_xDeliveries.clear();
    m_xTransport.Clear();
    for (u32 u = 0; u < 10; ++u)
        EXPECT_TRUE(Tevra_Multiplayer_Comms_System::SendServerText(u"player joined"));
    EXPECT_EQ(Where(s_xDeliveries), "all players, all players, all players, all players, all players, all players, "
                                    "all players, all players, all players, all players");
    Tevra_Network::FlushPending();
    EXPECT_EQ(m_xTransport.m_xMessages.size(), 20u);
}

// A tell passes only to a player of the game: any other recipient is refused with a report, never an assertion,
// and nothing is passed on.
TEST_F(Tevra_NetworkRateTest, TellsReachOnlyPlayersOfTheGame)
{
    const struct
    {
        Tevra_Guid uRecipient;
        bool bPasses;
    } axCases[] = {{1002, true}, {1000, true}, {TEVRA_GUID_UNREGISTERED, false}, {TEVRA_GUID_SERVER, false},
                   {TEVRA_GUID_ALLPLAYERS, false}, {ENTITY, false}, {1009, false}};
    for (const auto& xCase : axCases)
    {
        Wait(10000);
        AssertCapture xAsserts;
        RemoteReportCapture xReports;
        const u32 uPassed = Passed(1, TEVRA_MSG_MULTIPLAYERCOMMS_TELL, 1001,
                                   Line(TEVRA_MSG_MULTIPLAYERCOMMS_TELL, 1001, xCase.uRecipient), 1);
        EXPECT_EQ(uPassed, xCase.bPasses ? 1u : 0u) << xCase.uRecipient;
        EXPECT_EQ(xReports.LastStartsWith("tell to an invalid recipient"), !xCase.bPasses) << xCase.uRecipient;
        EXPECT_EQ(xAsserts.Count(), 0u) << xCase.uRecipient;
    }

    // The host's own tell to a player who has left is dropped, not asserted.
    AssertCapture xAsserts;
    s_xDeliveries.clear();
    m_xTransport.Clear();
    Tevra_Message* pxTell = Tevra_Multiplayer_CommsMessage::Create(TEVRA_MSG_MULTIPLAYERCOMMS_TELL, 1000, u"hi", 1009);
    ASSERT_NE(pxTell, nullptr);
    pxTell->SetTo(TEVRA_GUID_SERVER);
    Tevra_Network::SendToServer(pxTell, true, true);
    EXPECT_EQ(Where(s_xDeliveries), "");
    EXPECT_EQ(Remote(TEVRA_MSG_MULTIPLAYERCOMMS_TELL), "");
    EXPECT_EQ(xAsserts.Count(), 0u);
}

// A cutscene skip goes on to every other client as from the sending machine's own player, at most two at once
// and one more a second; the host's own skip goes to every remote client.
TEST_F(Tevra_NetworkRateTest, CutsceneSkipsComeFromAPlayerAtAPlayersRate)
{
    AssertCapture xAsserts;
    RemoteReportCapture xReports;
    // Machine 1 skipped already: it is left out.
    EXPECT_EQ(Passed(1, TEVRA_MSG_SKIPCUTSCENES, 1001, {}, 1), 1u);
    ASSERT_EQ(m_xTransport.m_xMessages.size(), 1u);
    EXPECT_EQ(m_xTransport.m_xMessages[0].uMachine, 2u);
    EXPECT_EQ(m_xTransport.m_xMessages[0].uFrom, 1001u);

    Wait(10000);
    EXPECT_EQ(Passed(1, TEVRA_MSG_SKIPCUTSCENES, 1001, {}, 20), TEVRA_NETWORK_SKIP_CUTSCENES_BURST);
    EXPECT_EQ(xReports.Count(), 20 - TEVRA_NETWORK_SKIP_CUTSCENES_BURST);
    EXPECT_TRUE(xReports.LastStartsWith("cutscene skip sooner than a player may ask"));
    Wait(TEVRA_NETWORK_SKIP_CUTSCENES_INTERVAL_MS);
    EXPECT_EQ(Passed(1, TEVRA_MSG_SKIPCUTSCENES, 1001, {}, 3), 1u);

    m_xTransport.Clear();
    for (u32 u = 0; u < 3; ++u)
        Send(TEVRA_GUID_SERVER, 1000, true, TEVRA_MSG_SKIPCUTSCENES);
    EXPECT_EQ(Remote(TEVRA_MSG_SKIPCUTSCENES), "1:1, 1:1, 1:1, 2:1, 2:1, 2:1");
    EXPECT_EQ(xAsserts.Count(), 0u);
}

TEST_F(Tevra_NetworkTest, MessagePool)
{
    StartSinglePlayer();
    AssertCapture xCapture;
    std::vector<Tevra_Message*> xTaken;
    for (u32 u = 0; u < TEVRA_NETWORK_MESSAGE_POOL_SIZE; ++u)
        xTaken.push_back(Tevra_Network::CreateMessage(GAME_MSG, 0, 0));
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_EQ(Tevra_Network::CreateMessage(GAME_MSG, 0, 0), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("failed to allocate network message"));
    for (Tevra_Message* pxMessage : xTaken)
        Tevra_Network::FreeMessage(pxMessage);

    // Owned data starts zeroed; borrowed data is not written through the message.
    Tevra_Message* pxOwned = Tevra_Network::CreateMessage(GAME_MSG, 16, 0x8001);
    ASSERT_NE(pxOwned, nullptr);
    EXPECT_EQ(pxOwned->GetTo(), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(pxOwned->GetFrom(), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(pxOwned->GetClassification(), 0x8001);
    EXPECT_TRUE(pxOwned->OwnsData());
    EXPECT_EQ(std::vector<u8>(static_cast<u8*>(pxOwned->GetData()), static_cast<u8*>(pxOwned->GetData()) + 16),
              std::vector<u8>(16, 0));
    const u8 auBorrowed[3] = {1, 2, 3};
    Tevra_Message* pxBorrowed = Tevra_Network::CreateMessage(GAME_MSG, 3, 0, auBorrowed);
    EXPECT_EQ(pxBorrowed->GetConstData(), auBorrowed);
    xCapture.Clear();
    pxBorrowed->GetData();
    EXPECT_TRUE(xCapture.HasMessage("returning non-const ptr to data we don't own"));

    Tevra_Network::FreeMessage(pxOwned);
    Tevra_Network::FreeMessage(pxBorrowed);
    Tevra_Network::FreeMessage(pxBorrowed);
    EXPECT_TRUE(xCapture.HasMessage("message freed twice"));
    Tevra_Message xStackMessage;
    Tevra_Network::FreeMessage(&xStackMessage);
    EXPECT_TRUE(xCapture.HasMessage("message is not from the network's message pool"));
    EXPECT_EQ(Tevra_Network::GetNumberOfFreeMessages(), TEVRA_NETWORK_MESSAGE_POOL_SIZE);
}

// Any thread may make and free messages. The main thread first uses the pool alone for a long run (it then
// enters the pool's lock without an atomic exchange), then a second thread makes and frees messages beside it,
// then the main thread runs alone again: each thread stamps what it takes and finds its stamp still there when it
// gives it back, and every message is back in the pool at the end.
TEST_F(Tevra_NetworkTest, MessagePoolIsSharedSafelyBetweenThreads)
{
    StartSinglePlayer();
    constexpr u32 ROUNDS = 20000;
    constexpr u32 HELD = 8;
    std::atomic<u32> uFaults{0};
    auto fnWork = [&uFaults](Tevra_Guid uStamp, u32 uRounds) {
        Tevra_Message* apxHeld[HELD] = {};
        auto fnGiveBack = [&](Tevra_Message*& rpxMessage) {
            if (!rpxMessage)
                return;
            if (rpxMessage->GetFrom() != uStamp)
                ++uFaults;
            Tevra_Network::FreeMessage(rpxMessage);
            rpxMessage = nullptr;
        };
        for (u32 u = 0; u < uRounds; ++u)
        {
            Tevra_Message*& rpxSlot = apxHeld[u % HELD];
            fnGiveBack(rpxSlot);
            // Small data stays in the message; larger data takes the memory manager's lock inside the pool's.
            rpxSlot = Tevra_Network::CreateMessage(GAME_MSG, u % 2 ? 8 : 120, 0);
            if (rpxSlot)
                rpxSlot->SetFrom(uStamp);
            else
                ++uFaults;
        }
        for (Tevra_Message*& rpxMessage : apxHeld)
            fnGiveBack(rpxMessage);
    };
    fnWork(1, ROUNDS);
    // Both threads start together, so that their turns overlap.
    std::atomic<bool> bGo{false};
    std::thread xOther([&] {
        while (!bGo.load())
            std::this_thread::yield();
        fnWork(2, 10 * ROUNDS);
    });
    bGo.store(true);
    fnWork(1, 10 * ROUNDS);
    xOther.join();
    fnWork(1, ROUNDS);
    EXPECT_EQ(uFaults.load(), 0u);
    EXPECT_EQ(Tevra_Network::GetNumberOfFreeMessages(), TEVRA_NETWORK_MESSAGE_POOL_SIZE);
}

// Small owned data lives inside the message and larger data on the heap: either way it starts zeroed, even where
// the message (and its room) last carried other data, holds its whole size, and goes back with the message.
TEST_F(Tevra_NetworkTest, OwnedDataOfEverySizeStartsZeroedAndGoesWithTheMessage)
{
    StartSinglePlayer();
    AssertCapture xCapture;
    for (u32 uSize : {1u, 60u, 80u, 81u, 300u})
    {
        for (u32 uRound = 0; uRound < 2; ++uRound)
        {
            Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GAME_MSG, uSize, 0);
            ASSERT_NE(pxMessage, nullptr) << uSize;
            EXPECT_TRUE(pxMessage->OwnsData()) << uSize;
            EXPECT_EQ(pxMessage->GetDataSize(), uSize);
            u8* puData = static_cast<u8*>(pxMessage->GetData());
            EXPECT_EQ(std::vector<u8>(puData, puData + uSize), std::vector<u8>(uSize, 0)) << uSize << " " << uRound;
            std::memset(puData, 0xA5, uSize);
            // The next message taken is this one again (the pool hands out its newest free message).
            Tevra_Network::FreeMessage(pxMessage);
        }
    }
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_EQ(Tevra_Network::GetNumberOfFreeMessages(), TEVRA_NETWORK_MESSAGE_POOL_SIZE);
}

// A buffer is flushed with no message from the pool: guaranteed messages waiting in it survive a dry pool.
TEST_F(Tevra_NetworkTest, ADryPoolLosesNoBufferedMessage)
{
    StartHost(1, 1);
    Send(TEVRA_GUID_ALLREMOTECLIENTS, 999, true);
    Send(TEVRA_GUID_ALLREMOTECLIENTS, 999, true);
    std::vector<Tevra_Message*> xTaken;
    while (Tevra_Network::GetNumberOfFreeMessages() > 0)
        xTaken.push_back(Tevra_Network::CreateMessage(GAME_MSG, 0, 0));
    Tevra_Network::FlushPending();
    ASSERT_EQ(m_xTransport.m_xDatagrams.size(), 1u);
    EXPECT_EQ(m_xTransport.m_xDatagrams[0].uMessageId, TEVRA_MSG_BUNDLE);
    EXPECT_TRUE(m_xTransport.m_xDatagrams[0].bGuaranteed);
    EXPECT_EQ(m_xTransport.m_xMessages.size(), 2u);
    for (Tevra_Message* pxMessage : xTaken)
        Tevra_Network::FreeMessage(pxMessage);
}

// A client steers its clock with the earliest sent time of the frame, then dispatches in order of arrival.
TEST_F(Tevra_NetworkTest, UpdateTakesAServerTimeSampleAndDispatchesInOrder)
{
    TestClock xClock;
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, ClientHandler, 1, 16, 1, "127.0.0.1"));
    FakeReceive(0, GAME_MSG, TEVRA_GUID_CLIENT, 1, LittleEndian32({1}), false, 0, 50.0f);
    FakeReceive(0, GAME_MSG, TEVRA_GUID_CLIENT, 2, LittleEndian32({2}), true, 0, 40.0f);
    FakeReceive(0, GAME_MSG, TEVRA_GUID_CLIENT, 3, LittleEndian32({3}), false, 0, 45.0f);
    Tevra_Network::Update();
    EXPECT_FLOAT_EQ(Tevra_Timers::GetGlobalTime(), 40.0f); // no sample yet: the guaranteed one counts
    ASSERT_EQ(s_xDeliveries.size(), 3u);
    for (u32 u = 0; u < 3; ++u)
        EXPECT_EQ(s_xDeliveries[u].uFrom, u + 1);

    // With samples, guaranteed messages are left out.
    FakeReceive(0, GAME_MSG, TEVRA_GUID_CLIENT, 4, LittleEndian32({4}), true, 0, 1.0f);
    Tevra_Network::Update();
    EXPECT_FLOAT_EQ(Tevra_Timers::GetGlobalTime(), 40.0f);
    EXPECT_LT(Tevra_Network::GetTimeSinceLastDispatch(), 0.001f);
}

// Client updates of the server entities run every frame; bundles go out once 0.09 s have gathered.
TEST_F(Tevra_NetworkTest, FlushGathersFrameTime)
{
    StartHost(1, 1);
    Send(TEVRA_GUID_ALLREMOTECLIENTS, 999);
    for (u32 u = 0; u < 6; ++u)
        Tevra_Network::Flush(); // 1/60 s frames
    EXPECT_EQ(s_xClientUpdatePasses, std::vector<bool>({false, false, false, false, false, true}));
    EXPECT_EQ(m_xTransport.m_uConnectionUpdates, 6u);
    EXPECT_EQ(m_xTransport.m_xDatagrams.size(), 1u);
}

TEST_F(Tevra_NetworkTest, StartRefusals)
{
    AssertCapture xCapture;
    m_xTransport.m_bHostingResult = false;
    EXPECT_FALSE(Tevra_Network::Start(true, true, ServerHandler, ClientHandler, 1, 16, 4, nullptr));
    EXPECT_TRUE(xCapture.HasMessage("failed to start server. Need to add error handling."));
    EXPECT_FALSE(Tevra_Network::IsNetworkInitialised());
    EXPECT_FALSE(m_xTransport.m_bStarted);

    EXPECT_FALSE(Tevra_Network::Start(true, false, nullptr, ClientHandler, 1, 16, 1, ""));
    EXPECT_TRUE(xCapture.HasMessage("must specific server address"));
    EXPECT_FALSE(Tevra_Network::IsNetworkInitialised());

    m_xTransport.m_bHostingResult = true;
    ASSERT_TRUE(Tevra_Network::Start(true, true, ServerHandler, ClientHandler, 1, 16, 4, nullptr));
    EXPECT_FALSE(Tevra_Network::Start(true, true, ServerHandler, ClientHandler, 1, 16, 4, nullptr));
    EXPECT_TRUE(xCapture.HasMessage("network already initialised"));
    EXPECT_TRUE(Tevra_Network::IsConnected());
}

// A handler that stops the network while a message is routed stops it once the routing is over.
TEST_F(Tevra_NetworkTest, StopFromAHandlerWaitsForTheRouting)
{
    StartSinglePlayer();
    s_bStopInServerHandler = true;
    Send(TEVRA_GUID_SERVERANDALLCLIENTS, 999);
    EXPECT_EQ(Where(s_xDeliveries), "server, client");
    EXPECT_FALSE(Tevra_Network::IsNetworkInitialised());
}

// Reports about other machines' input reach the output at most 16 to the second and the rest are counted; the
// network's stop tells how many were left out, and the next session's first report is shown.
TEST_F(Tevra_NetworkTest, RemoteReportsAreLimitedAndTheStopCountsOutTheRest)
{
    StartHost(1, 1);
    // A window an earlier test left open (the test clock stands still) would count against this one.
    Tevra_NetTransport_System::EndRemoteReportWindow();
    DebugOutputCapture xOutput;
    RemoteReportCapture xReports;
    for (u32 u = 0; u < 20; ++u)
        Tevra_NetTransport_System::LogRemote("bad datagram %u", u);
    EXPECT_EQ(xReports.Count(), 20u);
    EXPECT_NE(xOutput.Text().find("network: bad datagram 15\n"), std::string::npos);
    EXPECT_EQ(xOutput.Text().find("network: bad datagram 16\n"), std::string::npos);
    EXPECT_EQ(xOutput.Text().find("suppressed"), std::string::npos);

    Tevra_Network::Stop();
    EXPECT_NE(xOutput.Text().find("network: 4 more lines about remote input suppressed\n"), std::string::npos);
    xOutput.Clear();
    Tevra_NetTransport_System::LogRemote("after the stop");
    EXPECT_EQ(xOutput.Text(), "network: after the stop\n");
    Tevra_NetTransport_System::EndRemoteReportWindow();
}

TEST_F(Tevra_NetworkTest, HostName)
{
    const std::u16string xStartName = Tevra_Network::GetHostName();
    Tevra_Network::SetHostName(u"a host name longer than sixteen");
    EXPECT_EQ(std::u16string(Tevra_Network::GetHostName()), u"a host name long");
    Tevra_Network::SetHostName(u"host");
    EXPECT_EQ(std::u16string(Tevra_Network::GetHostName()), u"host");
    Tevra_Network::SetHostName(xStartName.c_str());
}
