// A host on the UDP transport (a listen host with its own player, or a dedicated one without) with two clients on
// the loopback network: one plays as the game's client does, the other is hostile. It sends every message ID the
// host knows, with random data, claimed for the other players, for the address 999, and for itself, and a few
// messages written to hurt (a tell to nobody, an unending chat line, a flood of voice data, a destruct of its own
// player). The host must raise no assertion (the fixture fails the test on any), refuse with a few report lines a
// second, keep its frames short, and leave everything the hostile client does not own as it was; the other client
// plays on, and a new one can join after the hostile one leaves.

#include "GameCoreTestSupport.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/LoopbackPeer.h"
#include "Support/RemoteReportCapture.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The host has its own player (a listen host) or none (a dedicated host): either way it holds.
class HostileClient : public GameCoreTest, public ::testing::WithParamInterface<u32>
{
};

// What another player's machine may not change: his state, where he stands, his health and his kit.
struct PlayerPicture
{
    bool bExists = false;
    s32 iState = -1;
    Tevra_Vector_3 xPosition;
    f32 fHealth = 0.0f;
    std::vector<u8> xInventory;

    static PlayerPicture Of(Tevra_Guid uPlayer)
    {
        PlayerPicture xPicture;
        const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
        if (!pxPlayer)
            return xPicture;
        xPicture.bExists = true;
        xPicture.iState = pxPlayer->GetPlayerStateValue();
        xPicture.xPosition = pxPlayer->GetNetworkPosition();
        xPicture.fHealth = pxPlayer->GetHealth();
        GLYNT_InventorySnapshot xSnapshot;
        if (pxPlayer->GetInventorySnapshot(xSnapshot))
        {
            xPicture.xInventory.resize(xSnapshot.GetSize());
            xSnapshot.Write(xPicture.xInventory.data(), static_cast<u32>(xPicture.xInventory.size()));
        }
        return xPicture;
    }
    bool operator==(const PlayerPicture& rxOther) const
    {
        return bExists == rxOther.bExists && iState == rxOther.iState && xPosition.x == rxOther.xPosition.x &&
               xPosition.y == rxOther.xPosition.y && xPosition.z == rxOther.xPosition.z &&
               fHealth == rxOther.fHealth && xInventory == rxOther.xInventory;
    }
};

std::ostream& operator<<(std::ostream& rxOut, const PlayerPicture& rxPicture)
{
    return rxOut << (rxPicture.bExists ? "player" : "no player") << " state " << rxPicture.iState << " at ("
                 << rxPicture.xPosition.x << ", " << rxPicture.xPosition.y << ", " << rxPicture.xPosition.z
                 << ") health " << rxPicture.fHealth << " kit of " << rxPicture.xInventory.size() << " bytes";
}

// Every message ID the engine and the game define.
std::vector<u16> EveryMessageId()
{
    std::vector<u16> xIds;
    for (u16 u = 0; u < TEVRA_MSG_NUM_ENGINE_IDS; ++u)
        xIds.push_back(u);
    for (u16 u = TEVRA_MSG_FIRST_GAME_ID; u <= GLYNT_MSG_NETSIM_LAST; ++u)
        xIds.push_back(u);
    return xIds;
}

// The server entities of the level (players left out), the first six.
std::vector<Tevra_Guid> WorldEntities()
{
    std::vector<Tevra_Guid> xGuids;
    Tevra_Entity_System::ForEachServerEntity(
        [](Tevra_Entity_Server* pxEntity, void* pUser) {
            if (!Tevra_IsPlayerGuid(pxEntity->GetGuid()))
                static_cast<std::vector<Tevra_Guid>*>(pUser)->push_back(pxEntity->GetGuid());
        },
        &xGuids);
    std::sort(xGuids.begin(), xGuids.end());
    if (xGuids.size() > 6)
        xGuids.resize(6);
    return xGuids;
}

std::vector<u8> U32(u32 uValue)
{
    return {static_cast<u8>(uValue), static_cast<u8>(uValue >> 8), static_cast<u8>(uValue >> 16),
            static_cast<u8>(uValue >> 24)};
}

// A chat line of 256 characters with no end, as the sender of uSender.
std::vector<u8> EndlessLine(Tevra_Guid uSender)
{
    std::vector<u8> xData = U32(uSender);
    for (u32 u = 0; u < 256; ++u)
    {
        xData.push_back('x');
        xData.push_back(0);
    }
    return xData;
}

std::size_t CountLines(const std::string& xText, const std::string& xStart)
{
    std::size_t uLines = 0;
    std::istringstream xIn(xText);
    for (std::string xLine; std::getline(xIn, xLine);)
        if (xLine.rfind(xStart, 0) == 0)
            ++uLines;
    return uLines;
}
} // namespace

TEST_P(HostileClient, NeitherStopsTheHostNorSpeaksForOthers)
{
    WriteDemoLevel("Depot");
    GLYNT_Core::GetCoreData().SetNumLocalPlayers(GetParam());
    HostGameOnLoopback();
    ASSERT_EQ(Tevra_Network::IsDedicatedServer(), GetParam() == 0);
    // A dedicated host's own address stands in for its player.
    const Tevra_Guid uHostPlayer = GetParam() ? Tevra_Network::GetMachinePlayer(0, 0) : TEVRA_GUID_UNREGISTERED;
    TransportPeer xClient(LoopbackAddress(0, 11, 1));
    TransportPeer xHostile(LoopbackAddress(0, 11, 2));
    ASSERT_TRUE(ConnectPeer(xClient));
    ASSERT_TRUE(ConnectPeer(xHostile));
    const Tevra_Guid uClient = xClient.GetPlayerGuid();
    const Tevra_Guid uHostile = xHostile.GetPlayerGuid();

    std::vector<f64> xFrameSeconds;
    auto Step = [&](u32 uFrames) {
        for (u32 u = 0; u < uFrames; ++u)
        {
            const auto xStart = std::chrono::steady_clock::now();
            Frame(100);
            xFrameSeconds.push_back(std::chrono::duration<f64>(std::chrono::steady_clock::now() - xStart).count());
            xClient.Poll();
            xHostile.Poll();
        }
    };
    auto StepUntil = [&](auto xDone, u32 uFrames) {
        for (u32 u = 0; u < uFrames && !xDone(); ++u)
            Step(1);
        return xDone();
    };
    auto State = [](Tevra_Guid uPlayer) { return PlayerPicture::Of(uPlayer).iState; };
    // Joins the peer's player and brings it into play as the client's pages and respawn handshake do.
    auto JoinAndPlay = [&](TransportPeer& rxPeer, Tevra_Guid uPlayer) {
        if (!rxPeer.SendMessage(GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer, JoinBlock(uPlayer, "Depot"),
                                true) ||
            !StepUntil([&] { return !rxPeer.MessagesWithId(GLYNT_MSG_JOINGAME_SERVERACK).empty(); }, 30) ||
            !rxPeer.SendMessage(GLYNT_MSG_PLAYER_STATEREQ, uPlayer, uPlayer, {GLYNT_PLAYERSTATE_PLAYING, 0}, true) ||
            !StepUntil([&] { return !rxPeer.MessagesWithId(GLYNT_MSG_PLAYER_RESPAWNREQ).empty(); }, 30) ||
            !rxPeer.SendMessage(GLYNT_MSG_PLAYER_RESPAWNACK, uPlayer, uPlayer, {0, 0, 0, 0}, true))
            return false;
        // Spawn protection ends by itself after a few seconds.
        return StepUntil([&] { return State(uPlayer) == GLYNT_PLAYERSTATE_PLAYING; }, 80);
    };
    ASSERT_TRUE(JoinAndPlay(xClient, uClient));
    ASSERT_TRUE(JoinAndPlay(xHostile, uHostile));
    const std::vector<Tevra_Guid> xWorld = WorldEntities();
    ASSERT_FALSE(xWorld.empty());

    const PlayerPicture xClientBefore = PlayerPicture::Of(uClient);
    const PlayerPicture xHostBefore = PlayerPicture::Of(uHostPlayer);
    const PlayerPicture xHostileBefore = PlayerPicture::Of(uHostile);
    DebugOutputCapture xOutput;
    RemoteReportCapture xReports;
    const std::size_t uFramesBefore = xFrameSeconds.size();

    std::mt19937 xRandom(56);
    auto RandomData = [&] {
        std::vector<u8> xData(xRandom() % 49);
        for (u8& rucByte : xData)
            rucByte = static_cast<u8>(xRandom());
        return xData;
    };
    u32 uSentThisFrame = 0;
    auto Send = [&](u16 uMessageId, Tevra_Guid uTo, Tevra_Guid uFrom, const std::vector<u8>& xData) {
        ASSERT_TRUE(xHostile.SendMessage(uMessageId, uTo, uFrom, xData, (xRandom() & 1) != 0));
        if (++uSentThisFrame == 24)
        {
            uSentThisFrame = 0;
            Step(1);
        }
    };

    // Claims for others: every message ID, to the server, to a player's machine, to the players and to the world,
    // in the name of the other client's player, the host's player and the address 999.
    std::vector<Tevra_Guid> xTargets = {TEVRA_GUID_SERVER, TEVRA_GUID_PLAYER, uClient, uHostPlayer, uHostile};
    xTargets.insert(xTargets.end(), xWorld.begin(), xWorld.end());
    for (u16 uMessageId : EveryMessageId())
        for (Tevra_Guid uTo : xTargets)
            for (Tevra_Guid uFrom : {uClient, uHostPlayer, TEVRA_GUID_UNREGISTERED})
                Send(uMessageId, uTo, uFrom, RandomData());
    // The other client's player itself, as if its own client half spoke.
    for (u16 uMessageId : EveryMessageId())
        Send(uMessageId, uClient, uClient, RandomData());
    Step(3);
    EXPECT_EQ(PlayerPicture::Of(uClient), xClientBefore);
    EXPECT_EQ(PlayerPicture::Of(uHostPlayer), xHostBefore);
    EXPECT_EQ(PlayerPicture::Of(uHostile), xHostileBefore);

    // Messages written to hurt, in its own name.
    Send(TEVRA_MSG_MULTIPLAYERCOMMS_TELL, TEVRA_GUID_SERVER, uHostile, [&] {
        std::vector<u8> xData = EndlessLine(uHostile);
        const std::vector<u8> xNobody = U32(TEVRA_GUID_SERVER);
        xData.insert(xData.end(), xNobody.begin(), xNobody.end());
        return xData;
    }());
    for (u32 u = 0; u < 200; ++u)
    {
        Send(TEVRA_MSG_MULTIPLAYERCOMMS_TALK, TEVRA_GUID_SERVER, uHostile, EndlessLine(uHostile));
        Send(TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK, TEVRA_GUID_SERVER, uHostile, EndlessLine(uHostile));
        Send(TEVRA_MSG_VOICEDATA, TEVRA_GUID_SERVER, uHostile, RandomData());
        Send(static_cast<u16>(GLYNT_MSG_VOICE_FIRST_DATA + u % 5), TEVRA_GUID_SERVER, uHostile, RandomData());
        Send(TEVRA_MSG_SKIPCUTSCENES, TEVRA_GUID_SERVER, uHostile, {});
        Send(TEVRA_MSG_REQUESTCREATE, TEVRA_GUID_SERVER, TEVRA_GUID_UNREGISTERED, U32(xWorld[u % xWorld.size()]));
    }
    Send(GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, TEVRA_GUID_UNREGISTERED,
         JoinBlock(TEVRA_GUID_UNREGISTERED, "Depot"));
    Send(GLYNT_MSG_PLAYER_STATEREQ, uHostile, uHostile, {GLYNT_PLAYERSTATE_PLAYING, 0});
    Step(3);
    // A chat line goes no further than the game's chat does with it; none went to the other client 200 times.
    EXPECT_LT(xClient.MessagesWithId(TEVRA_MSG_MULTIPLAYERCOMMS_TALK).size(), 20u);
    EXPECT_LT(xClient.MessagesWithId(TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK).size(), 20u);
    EXPECT_LT(xClient.MessagesWithId(TEVRA_MSG_SKIPCUTSCENES).size(), 20u);

    // Its own entities, as its own player and as each entity itself.
    for (u16 uMessageId : EveryMessageId())
        for (Tevra_Guid uTo : xTargets)
        {
            Send(uMessageId, uTo, uHostile, RandomData());
            if (!Tevra_IsDestinationGuid(uTo))
                Send(uMessageId, uTo, uTo, RandomData());
        }
    Step(5);

    // The host kept its pace and its output: a few report lines a second of play, and little else.
    const std::vector<f64> xAttackFrames(xFrameSeconds.begin() + static_cast<std::ptrdiff_t>(uFramesBefore),
                                         xFrameSeconds.end());
    ASSERT_FALSE(xAttackFrames.empty());
    const f64 fSlowest = *std::max_element(xAttackFrames.begin(), xAttackFrames.end());
    EXPECT_LT(fSlowest, 2.0) << "the host's slowest frame under attack, s";
    const std::size_t uSeconds = xAttackFrames.size() / 10 + 1;
    EXPECT_GT(xReports.Count(), 0u);
    EXPECT_LE(CountLines(xOutput.Text(), "network:"), uSeconds * 17) << xOutput.Text().substr(0, 4000);
    EXPECT_LE(CountLines(xOutput.Text(), ""), uSeconds * 17 + 40) << xOutput.Text().substr(0, 4000);

    // The other client plays on: still a machine of the game, its player where he was, his kit his own.
    EXPECT_GT(Tevra_Network::FindMachineOfPlayer(uClient, false), 0);
    const PlayerPicture xClientAfter = PlayerPicture::Of(uClient);
    EXPECT_EQ(xClientAfter.iState, GLYNT_PLAYERSTATE_PLAYING);
    EXPECT_EQ(xClientAfter.xInventory, xClientBefore.xInventory);

    // The hostile client destroys its own player: the host keeps him, or lets his machine go whole. Then it
    // leaves; the other plays on, and the same machine can join again.
    Send(TEVRA_MSG_DESTRUCT, uHostile, uHostile, {});
    Step(2);
    EXPECT_TRUE(PlayerPicture::Of(uHostile).bExists || Tevra_Network::FindMachineOfPlayer(uHostile, false) < 0);
    ASSERT_TRUE(xHostile.SendClose());
    ASSERT_TRUE(StepUntil([&] { return Tevra_Network::FindMachineOfPlayer(uHostile, false) < 0; }, 50));
    TransportPeer xLate(LoopbackAddress(0, 11, 2));
    ASSERT_TRUE(ConnectPeer(xLate));
    auto StepLate = [&](u32 uFrames) {
        for (u32 u = 0; u < uFrames && xLate.MessagesWithId(GLYNT_MSG_JOINGAME_SERVERACK).empty(); ++u)
        {
            Step(1);
            xLate.Poll();
        }
    };
    const Tevra_Guid uLate = xLate.GetPlayerGuid();
    ASSERT_TRUE(xLate.SendMessage(GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uLate, JoinBlock(uLate, "Depot"),
                                  true));
    StepLate(40);
    EXPECT_FALSE(xLate.MessagesWithId(GLYNT_MSG_JOINGAME_SERVERACK).empty());
    EXPECT_GT(Tevra_Network::FindMachineOfPlayer(uClient, false), 0);
    EXPECT_EQ(State(uClient), GLYNT_PLAYERSTATE_PLAYING);
}

INSTANTIATE_TEST_SUITE_P(ListenAndDedicated, HostileClient, ::testing::Values(1u, 0u),
                         [](const ::testing::TestParamInfo<u32>& rxInfo) {
                             return rxInfo.param ? std::string("ListenHost") : std::string("DedicatedHost");
                         });
