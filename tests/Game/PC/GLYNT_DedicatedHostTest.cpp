// The dedicated host as an operator runs it: the real program with no display, no video driver and no sound driver
// named, hosting Depot for eight clients over the loopback network. Two clients are the real program (headless,
// scripted): each walks and reports where it sees the other. Six are bare transport peers in this process that
// join the game and take in what the host sends. The host takes them all in, relays the walkers' moves, opens no
// window, no render device and no sound device, and ends in order when it is sent SIGTERM.

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_NetTransport_System.h"
#include "Game/Independent/Player/Join/GLYNT_PlayerJoin.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Support/DemoContent.h"
#include "Support/LoopbackPeer.h"
#include "Support/ScriptRun.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptRunSupport;
using namespace std::chrono_literals;

namespace
{
constexpr unsigned DEDICATED_PEERS = 6;
constexpr unsigned DEDICATED_WALKERS = 2;
constexpr unsigned DEDICATED_CLIENTS = DEDICATED_PEERS + DEDICATED_WALKERS;
constexpr std::chrono::seconds DEDICATED_SAYS_WITHIN(150);

// What the host says about itself at its start and at its end: nothing opened that draws or plays.
const std::string DEDICATED_NOTHING_OPENED =
    "window no, video no, render device no, sound device no, audio no, local players 0.";

// Depot's mission number as the demo content gives it, for the peers' join requests.
u32 DedicatedDepotMissionId()
{
    const std::string xLevel = ReadDemoDescription("Environments/Depot.lvl.txt");
    std::smatch xMatch;
    if (!std::regex_search(xLevel, xMatch, std::regex("misd id=([0-9]+) name=\"Depot\"")))
        return 0;
    return static_cast<u32>(std::stoul(xMatch[1].str()));
}

// A request to join the game with one player on Depot, as the game's client sends it.
std::vector<u8> DedicatedJoinRequest(Tevra_Guid uPlayer, u32 uMission)
{
    GLYNT_Mission* pxDepot = GLYNT_Mission::Create();
    pxDepot->m_uMissionID = uMission;
    GLYNT_PlayerJoin xJoin;
    xJoin.m_iNumPlayers = 1;
    xJoin.m_uFirstGuid = uPlayer;
    xJoin.m_axPlayers[0].m_pxMission = pxDepot;
    std::vector<u8> xBytes(xJoin.GetPackedSize());
    xJoin.Pack(xBytes.data(), static_cast<u32>(xBytes.size()));
    GLYNT_Mission::Destroy(pxDepot);
    return xBytes;
}

// The game's connect data: rank 0 and the name.
std::vector<u8> DedicatedConnectData(const std::u16string& xName)
{
    GLYNT_ConnectData xData;
    for (std::size_t u = 0; u < xName.size() && u + 1 < GLYNT_ConnectData::NAME_SIZE; ++u)
        xData.m_awcName[u] = xName[u];
    std::vector<u8> xBytes(GLYNT_ConnectData::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), GLYNT_ConnectData::SIZE);
    xData.Write(xWriter);
    return xBytes;
}

std::size_t LinesEndingWith(const std::string& xText, const std::string& xEnd)
{
    std::size_t uLines = 0;
    std::istringstream xIn(xText);
    for (std::string xLine; std::getline(xIn, xLine);)
        if (xLine.size() >= xEnd.size() && xLine.compare(xLine.size() - xEnd.size(), xEnd.size(), xEnd) == 0)
            ++uLines;
    return uLines;
}

// Where a walker stood by its own reports (first and last), and where it saw the other players then, by GUID.
struct WalkerView
{
    bool bFound = false;
    Report xFirst;
    Report xLast;
};

WalkerView ViewOf(const std::vector<Report>& xReports)
{
    WalkerView xView;
    for (const Report& rxReport : xReports)
    {
        if (!rxReport.bPlayer)
            continue;
        if (!xView.bFound)
            xView.xFirst = rxReport;
        xView.xLast = rxReport;
        xView.bFound = true;
    }
    return xView;
}

// The other player seen nearest the place, or none.
const Report::Other* NearestOther(const Report& rxReport, const float* pfAt)
{
    const Report::Other* pxNearest = nullptr;
    for (const Report::Other& rxOther : rxReport.xOthers)
        if (!pxNearest || DistanceXZ(rxOther.afAt, pfAt) < DistanceXZ(pxNearest->afAt, pfAt))
            pxNearest = &rxOther;
    return pxNearest;
}

const Report::Other* OtherById(const Report& rxReport, unsigned uID)
{
    for (const Report::Other& rxOther : rxReport.xOthers)
        if (rxOther.uID == uID)
            return &rxOther;
    return nullptr;
}
} // namespace

TEST(DedicatedHost, TakesEightClientsInRelaysTheirMovesDrawsNothingAndStopsInOrder)
{
    const u32 uDepot = DedicatedDepotMissionId();
    ASSERT_NE(uDepot, 0u);
    const std::vector<unsigned short> xPorts = FreeLoopbackPorts(1 + DEDICATED_WALKERS);
    ASSERT_EQ(xPorts.size(), 1u + DEDICATED_WALKERS);
    const u16 uHostPort = static_cast<u16>(xPorts[0]);
    TempFolder xFolder;

    // Run as over ssh: no display, and no video or sound driver asked for.
    ProgramProcess xHost(GLYNT_PROGRAM_PATH, {"Depot"},
                         {"XDG_DOCUMENTS_DIR=" + xFolder.Path(), "GLYNT_DEDICATED=1", "GLYNT_MAX_PLAYERS=8",
                          "GLYNT_PORT=" + std::to_string(uHostPort), "GLYNT_BIND_ADDRESS=127.0.0.1",
                          "GLYNT_BROADCAST_ADDRESS=127.255.255.255", "GLYNT_START_POSITIONS=0,1",
                          "GLYNT_TRACE_LIFECYCLE=1", "GLYNT_QUIT_AFTER_SECONDS=300", "DISPLAY=", "WAYLAND_DISPLAY=",
                          "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=", "ALSOFT_DRIVERS=", "LIBGL_ALWAYS_SOFTWARE="});
    ASSERT_TRUE(xHost.Started());
    ASSERT_TRUE(xHost.WaitForText("Playing the game", DEDICATED_SAYS_WITHIN)) << xHost.Output();

    // The peers join and stay in the game without playing a player: they only take what the host sends (and
    // acknowledge it, and answer its pings) every few milliseconds while the test waits.
    std::vector<std::unique_ptr<TransportPeer>> xPeers;
    auto Pump = [&xPeers] {
        std::this_thread::sleep_for(30ms);
        for (const auto& rxPeer : xPeers)
            rxPeer->Poll();
    };
    auto PumpUntil = [&](const auto& xDone, std::chrono::seconds xLimit) {
        const auto xDeadline = std::chrono::steady_clock::now() + xLimit;
        while (!xDone() && std::chrono::steady_clock::now() < xDeadline)
            Pump();
        return xDone();
    };
    for (unsigned u = 0; u < DEDICATED_PEERS; ++u)
    {
        // The joining peer reads its own answers; the others are pumped meanwhile.
        auto pxJoining = std::make_unique<TransportPeer>(LoopbackAddress(0, 12, static_cast<u8>(u + 1)));
        ASSERT_TRUE(pxJoining->Join(uHostPort, DedicatedConnectData(u"Peer" + std::u16string(1, u'1' + u)), Pump))
            << xHost.Output();
        xPeers.push_back(std::move(pxJoining));
        TransportPeer& rxPeer = *xPeers.back();
        ASSERT_TRUE(PumpUntil([&] { return rxPeer.GetPlayerGuid() != TEVRA_GUID_UNREGISTERED; }, 20s));
        // A host that has just taken another player in says it is busy: the peer asks again a second later, as
        // the game's client does.
        const Tevra_Guid uPlayer = rxPeer.GetPlayerGuid();
        auto Accepted = [&] { return !rxPeer.MessagesWithId(GLYNT_MSG_JOINGAME_SERVERACK).empty(); };
        for (u32 uAsked = 0; uAsked < 10 && !Accepted(); ++uAsked)
        {
            const std::size_t uRetries = rxPeer.MessagesWithId(GLYNT_MSG_JOINGAME_RETRYREQ).size();
            ASSERT_TRUE(rxPeer.SendMessage(GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer,
                                           DedicatedJoinRequest(uPlayer, uDepot), true));
            auto Answered = [&] {
                return Accepted() || rxPeer.MessagesWithId(GLYNT_MSG_JOINGAME_RETRYREQ).size() > uRetries;
            };
            PumpUntil(Answered, 20s);
            if (!Accepted())
                PumpUntil([] { return false; }, 1s);
        }
        ASSERT_TRUE(Accepted()) << xHost.Output();
    }

    // The walkers: once both play (a loaded machine may still be placing a walker's player when the test says go)
    // and both have reported where they stand (a loaded machine may run one walker well ahead of the other), each
    // walks a second; once both stand, the test has them report again when the other walker has stood still for a
    // second on their screen (his last steps have reached them then).
    // Each comes into play from his join page first.
    const std::string xScript = JOIN_BY_PAGE +
                                "0 wait players 2\n"
                                "0 wait file go\n"
                                "0 wait state 4\n"
                                "1 report\n"
                                "2 wait file walk\n"
                                "3 key W down\n"
                                "33 key W up\n"
                                "34 wait file look\n"
                                "35 wait other still\n"
                                "36 report\n"
                                "37 wait file leave\n"
                                "38 quit\n";
    RunOptions xOptions;
    xOptions.xScreenSize = "320x240";
    // A dedicated host's game has no intro to skip: the script runs as written, its lines counted as they stand.
    xOptions.bSkipIntro = false;
    std::vector<std::unique_ptr<ScriptRun>> xWalkers;
    for (unsigned u = 0; u < DEDICATED_WALKERS; ++u)
        xWalkers.push_back(std::make_unique<ScriptRun>(
            "Depot", xScript,
            std::vector<std::string>{"GLYNT_JOIN=127.0.0.1:" + std::to_string(uHostPort),
                                     "GLYNT_PORT=" + std::to_string(xPorts[1 + u]), "GLYNT_FRAME_RATE=30",
                                     "LP_NUM_THREADS=1"},
            xOptions));
    auto Walkers = [&xWalkers, &xHost] {
        std::string xText;
        for (const auto& rxWalker : xWalkers)
            xText += "walker:\n" + rxWalker->Program().Output() + "\n";
        return xText + "host:\n" + xHost.Output();
    };
    // Each step waits for both walkers to be there: what the test tells them goes to both at once.
    auto BothAt = [&](const std::string& xLine) {
        for (const auto& rxWalker : xWalkers)
            if (!PumpUntil([&] { return rxWalker->Program().Output().find(xLine) != std::string::npos; },
                           DEDICATED_SAYS_WITHIN))
                return false;
        return true;
    };
    auto TellBoth = [&](const std::string& xName) {
        for (const auto& rxWalker : xWalkers)
            rxWalker->Tell(xName);
    };
    ASSERT_TRUE(BothAt(": 0 wait file go).")) << Walkers();
    std::vector<std::size_t> xUpdatesBefore;
    for (const auto& rxPeer : xPeers)
        xUpdatesBefore.push_back(rxPeer->MessagesWithId(TEVRA_MSG_CLIENTUPDATE_PACKAGE).size());
    TellBoth("go");
    ASSERT_TRUE(BothAt("Input script waits at frame 2 (")) << Walkers();
    TellBoth("walk");
    ASSERT_TRUE(BothAt("Input script waits at frame 34")) << Walkers();
    TellBoth("look");
    ASSERT_TRUE(BothAt("Input script waits at frame 37")) << Walkers();
    TellBoth("leave");
    for (const auto& rxWalker : xWalkers)
        EXPECT_TRUE(rxWalker->EndedCleanly());

    // Each walker walked, and saw the other walk to where the other's own machine put him: the host relayed
    // every step.
    const WalkerView axViews[2] = {ViewOf(xWalkers[0]->Reports()), ViewOf(xWalkers[1]->Reports())};
    ASSERT_TRUE(axViews[0].bFound && axViews[1].bFound) << Walkers();
    for (unsigned u = 0; u < 2; ++u)
    {
        const WalkerView& rxSeer = axViews[u];
        const WalkerView& rxSeen = axViews[1 - u];
        EXPECT_GT(DistanceXZ(rxSeen.xFirst.afPlayer, rxSeen.xLast.afPlayer), 1.0f) << Walkers();
        const Report::Other* pxSeen = NearestOther(rxSeer.xLast, rxSeen.xLast.afPlayer);
        ASSERT_TRUE(pxSeen) << Walkers();
        EXPECT_LT(DistanceXZ(pxSeen->afAt, rxSeen.xLast.afPlayer), 0.5f) << Walkers();
        const Report::Other* pxBefore = OtherById(rxSeer.xFirst, pxSeen->uID);
        ASSERT_TRUE(pxBefore) << Walkers();
        EXPECT_GT(DistanceXZ(pxBefore->afAt, pxSeen->afAt), 1.0f) << Walkers();
    }
    // The peers, in the game all along, were sent the world's updates while the walkers walked.
    for (std::size_t u = 0; u < xPeers.size(); ++u)
        EXPECT_GT(xPeers[u]->MessagesWithId(TEVRA_MSG_CLIENTUPDATE_PACKAGE).size(), xUpdatesBefore[u] + 10)
            << "peer " << u + 1;

    // The peers leave; the operator stops the host.
    for (const auto& rxPeer : xPeers)
        EXPECT_TRUE(rxPeer->SendClose());
    PumpUntil([&] { return LinesEndingWith(xHost.Output(), " Disconnected.") >= DEDICATED_CLIENTS; }, 20s);
    ASSERT_TRUE(xHost.Signal(SIGTERM));
    ASSERT_TRUE(xHost.Wait(120s)) << xHost.Output();
    const std::string xHostOutput = xHost.Output();
    EXPECT_EQ(xHost.ExitCode(), 0) << xHostOutput;
    EXPECT_EQ(xHostOutput.find("Sanitizer"), std::string::npos) << xHostOutput;
    EXPECT_EQ(xHostOutput.find("MEMORY LEAKS"), std::string::npos) << xHostOutput;

    // Every client was taken in and said goodbye on the host's console; its game never ended on the way.
    EXPECT_EQ(LinesEndingWith(xHostOutput, " Connected."), DEDICATED_CLIENTS) << xHostOutput;
    EXPECT_EQ(LinesEndingWith(xHostOutput, " Disconnected."), DEDICATED_CLIENTS) << xHostOutput;
    for (unsigned u = 1; u <= DEDICATED_PEERS; ++u)
        EXPECT_NE(xHostOutput.find("Peer" + std::to_string(u) + " Connected."), std::string::npos) << xHostOutput;
    EXPECT_EQ(xHostOutput.find("Terminated."), std::string::npos) << xHostOutput;
    EXPECT_EQ(xHostOutput.find("Assertion failed"), std::string::npos) << xHostOutput;
    // No window was asked for, and at the end nothing that draws or plays had been opened.
    EXPECT_EQ(xHostOutput.find("lifecycle: Tevra_Windows::CreateMainWindow"), std::string::npos) << xHostOutput;
    std::size_t uAt = 0;
    for (const std::string& rxLine :
         {"Dedicated host started: 0 frames; " + DEDICATED_NOTHING_OPENED, std::string("- Client       (false)"),
          std::string("Playing the game"), std::string("Dedicated host: signal 15, shutting down."),
          std::string("Dedicated host ending: "), DEDICATED_NOTHING_OPENED,
          std::string("lifecycle: GLYNT_Core::Shutdown")})
    {
        uAt = xHostOutput.find(rxLine, uAt);
        ASSERT_NE(uAt, std::string::npos) << "\"" << rxLine << "\" missing or out of order:\n" << xHostOutput;
    }
}
