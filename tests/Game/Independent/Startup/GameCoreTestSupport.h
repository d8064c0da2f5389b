#pragma once
// Test support for the game core: the engine and the game started as the program starts them, over a data folder
// holding small levels written by the content writer, with a test clock that the test advances frame by frame.
// The game and the engine shut down when the test ends, so nothing stays allocated.
//
// Levels: "Depot" (mission 2, every game type), "FrontEnd" (mission 1, single player), "Yard" (mission 3, every
// game type).

#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/LoopbackPeer.h"
#include "Support/TempFolder.h"
#include "Support/TemporaryHome.h"

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A join block of players on the named mission, packed as a client sends it.
std::vector<u8> JoinBlock(Tevra_Guid uFirstGuid, const char* pcMission, s32 iPlayers = 1);
// The game's messages among those sent (the network front's own, a machine's GUID among them, left out, and the
// message-box lines every machine is shown, such as who joined or left), and their IDs.
std::vector<FakeSentMessage> GameMessages(const std::vector<FakeSentMessage>& rxMessages);
std::vector<u16> MessageIds(const std::vector<FakeSentMessage>& rxMessages);

class GameCoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Network games run over the fake transport instead of sockets.
    void UseFakeTransport();
    // Network games run over the UDP transport, bound to 127.0.0.1 at ports of this test process.
    void UseLoopbackTransport();
    // The demo level's files from the content descriptions (content/), in place of the small ones written at set-up.
    // The raw chunks (the water) are left out: the game runs here without a drawing device to hold their buffers.
    void WriteDemoLevel(const char* pcName);
    // A host of a deathmatch on Depot over the UDP transport on loopback, joined by its own player.
    void HostGameOnLoopback();
    // The peer joins the loopback host's transport and waits for its player GUID; true when it came.
    bool ConnectPeer(TransportPeer& rxPeer);
    // One frame of uMs milliseconds: the clock, then the game core's update.
    void Frame(u32 uMs = 100);
    void Frames(u32 uCount, u32 uMs = 100);
    // Frames until the test holds; false when it still does not after uMaxFrames.
    template <class Test> bool RunUntil(Test xDone, u32 uMaxFrames = 400, u32 uMs = 100)
    {
        for (u32 u = 0; u < uMaxFrames; ++u)
        {
            if (xDone())
                return true;
            Frame(uMs);
        }
        return xDone();
    }

    // A host of a deathmatch on Depot over the fake transport, joined by its own player; the transport's record
    // is cleared.
    void HostGame();
    // Another machine with one player connects to the host; returns its player's GUID.
    Tevra_Guid ConnectMachine(s32& riMachine);
    // A client on Depot whose host accepted the connection and gave it GUID 1005, up to its join request.
    void ClientUpToJoinRequest();
    // The host's acknowledgement of that client's join, and the client joined with it (sent at fSentTime).
    static std::vector<u8> Acknowledgement();
    void JoinAsClient(f32 fSentTime = 1.0f);

    // Set before GameCoreTest::SetUp: the game starts with its whole sound bank (content/) in place of one sound.
    bool m_bGameSoundBank = false;
    // The local player accepts his join and kit pages as they come (clear it to keep him out of play).
    bool m_bAcceptJoinPages = true;
    void AcceptJoinPage();
    // Set before GameCoreTest::SetUp: more of Depot's platform file (content description lines).
    std::string m_xDepotPlatformExtra;
    CoreDataGuard m_xCoreData;
    TemporaryHome m_xHome;
    TempFolder m_xData;
    std::unique_ptr<TestClock> m_pxClock;
    FakeNetworkTransport m_xTransport;
    bool m_bFakeTransport = false;
    bool m_bLoopbackTransport = false;
    Tevra_NetTransport_PortSettings m_xSavedPorts;
    u32 m_uSavedBindAddress = 0;
};
