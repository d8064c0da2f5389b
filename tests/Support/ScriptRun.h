// A run of the real program driven by an input script (see the README's "Scripted runs"): its own folder for the
// save file and pictures, the program's settings for a headless, repeatable run, and its report lines read back.
// Only the game's tests include this: GLYNT_PROGRAM_PATH names the program they run.

#pragma once

#include "Support/PictureCompare.h"
#include "Support/ProgramProcess.h"
#include "Support/TempFolder.h"

#include <algorithm>
#include <cctype>
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace ScriptRunSupport
{
// A "Run report" of one frame: its first line, and its line of the local player when there is one.
struct Report
{
    unsigned uFrame = 0;
    std::string xState;
    float afCamera[3] = {};
    float afAngles[3] = {};
    bool bPlayer = false;
    float afPlayer[3] = {};
    float fHealth = 0.0f;
    int iDead = 0;
    int iWeapon = 0;
    unsigned uLoaded = 0;
    // The player state as the player's own machine knows it; -1 when it runs none.
    int iClientState = -1;
    // The body armour (0..1) as the player's updates bring it.
    float fArmour = 0.0f;
    // The server half of the local player, where this machine hosts.
    bool bServer = false;
    float afServer[3] = {};
    float fServerHealth = 0.0f;
    int iServerState = -1;
    int iServerWeapon = -1;
    unsigned uServerLoaded = 0;
    unsigned uServerAmmo = 0;
    float fServerArmour = 0.0f;
    // Other players seen here: their positions and health.
    struct Other
    {
        unsigned uID = 0;
        float afAt[3] = {};
        float fHealth = 0.0f;
        // Armour and player state as his updates bring them.
        float fArmour = 0.0f;
        int iState = -1;
        // The yaws his body faces and he looks along (0 north, pi/2 east).
        float fBodyYaw = 0.0f;
        float fAimYaw = 0.0f;
        // Its server half, where this machine hosts: health, armour and player state (-1 when not reported).
        float fServerHealth = 0.0f;
        float fServerArmour = 0.0f;
        int iServerState = -1;
        // The rounds in his magazine as the host counts them.
        unsigned uServerLoaded = 0;
        // His machine's round trip in milliseconds, where this machine hosts over the network (0 otherwise).
        unsigned uPing = 0;
    };
    std::vector<Other> xOthers;
    // The view and the local player's body it stands on, to a tenth of a millimetre (the "view" line).
    bool bView = false;
    float afViewCamera[3] = {};
    float afViewBody[3] = {};
    // The level's objects on the server: doors, lifts, switches, pickups, panes and props.
    struct Object
    {
        unsigned uID = 0;
        unsigned uClass = 0;
        float afAt[3] = {};
        float fHealth = 0.0f;
    };
    std::vector<Object> xObjects;
    // The sounds that have played, each with the voices begun for it since the start.
    std::vector<std::pair<int, unsigned>> xSoundsStarted;
    unsigned SoundStarts(int iSound) const
    {
        for (const auto& rxSound : xSoundsStarted)
            if (rxSound.first == iSound)
                return rxSound.second;
        return 0;
    }
    // Other players' shots this machine has shown since the start: muzzle flashes at their weapons and tracers.
    unsigned uFlashesShown = 0;
    unsigned uTracersMade = 0;
    // What the vegetation has drawn since the start: copies of tree levels, their batches, imposter draws, grass
    // blades generated and the ground cover's draws.
    unsigned long long auVegetation[5] = {};
    // The object of that GUID, or none when it has gone.
    const Object* FindObject(unsigned uID) const
    {
        for (const Object& rxObject : xObjects)
            if (rxObject.uID == uID)
                return &rxObject;
        return nullptr;
    }
};

// The number that follows the text in the report line of the frame that begins with the key (after "Run report
// <frame> "); -1 when there is none.
inline float ReportLineValue(const std::string& xOutput, unsigned uFrame, const std::string& xKey,
                             const std::string& xText)
{
    const std::size_t uLine = xOutput.find("Run report " + std::to_string(uFrame) + " " + xKey);
    if (uLine == std::string::npos)
        return -1.0f;
    const std::size_t uAt = xOutput.find(xText, uLine);
    float fValue = -1.0f;
    if (uAt == std::string::npos || uAt > xOutput.find('\n', uLine) ||
        std::sscanf(xOutput.c_str() + uAt + xText.size(), "%f", &fValue) != 1)
        return -1.0f;
    return fValue;
}

inline float DistanceXZ(const float* pfA, const float* pfB)
{
    return std::hypot(pfA[0] - pfB[0], pfA[2] - pfB[2]);
}

// Script lines (frame 0) that keep Depot's militia patrol from seeing or hearing anyone: for runs about something
// else, where soldiers who turn on the player and fire would change what the run looks at.
inline const std::string QUIET_PATROL = "0 console AIVision 0\n0 console AIHearing 0\n";

// Loopback UDP ports free at the time of asking, as many as asked and all different (each is bound while the
// next is found). Empty when the machine gives none.
inline std::vector<unsigned short> FreeLoopbackPorts(unsigned uCount)
{
    std::vector<int> xSockets;
    std::vector<unsigned short> xPorts;
    for (unsigned u = 0; u < uCount; ++u)
    {
        const int iSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (iSocket < 0)
            break;
        xSockets.push_back(iSocket);
        sockaddr_in xAddress{};
        xAddress.sin_family = AF_INET;
        xAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t uLength = sizeof(xAddress);
        if (::bind(iSocket, reinterpret_cast<const sockaddr*>(&xAddress), sizeof(xAddress)) != 0 ||
            ::getsockname(iSocket, reinterpret_cast<sockaddr*>(&xAddress), &uLength) != 0)
            break;
        xPorts.push_back(ntohs(xAddress.sin_port));
    }
    for (int iSocket : xSockets)
        ::close(iSocket);
    if (xPorts.size() != uCount)
        xPorts.clear();
    return xPorts;
}

// The settings of a lone host of the game type at start position 3, at 30 frames a second, on a free loopback port.
inline std::vector<std::string> LoneHostSettings(const std::string& xGameType)
{
    const std::vector<unsigned short> xPorts = FreeLoopbackPorts(1);
    return {"GLYNT_HOST=1", "GLYNT_PORT=" + std::to_string(xPorts.empty() ? 0 : xPorts[0]),
            "GLYNT_GAME_TYPE=" + xGameType, "GLYNT_START_POSITIONS=3", "GLYNT_FRAME_RATE=30"};
}

// How a run is made: its picture's size (a small one where no picture is compared keeps the frames quick when
// several programs share a busy machine) and the time limit that ends a run that never gets where it goes
// (generous: a run that works ends by its script long before).
struct RunOptions
{
    std::string xScreenSize = "640x480";
    unsigned uQuitAfterSeconds = 300;
    // A campaign game in Depot starts with its intro: runs about something else skip it at frame 0, as a player
    // would. A run about the intro keeps it.
    bool bSkipIntro = true;
};

// Files a run's folder holds before the program starts, by path inside it. The folder is the player's documents
// folder, so a save file goes to "Tolvarent/GLYNT/GLYNT_SaveFile.dat".
using RunFiles = std::vector<std::pair<std::string, std::vector<unsigned char>>>;

// What the program said when its script did not run to its end: the line it waited at and what it saw.
inline std::string UnfinishedScript(const std::string& xOutput)
{
    const std::size_t uAt = xOutput.find("Input script: ");
    if (uAt == std::string::npos)
        return std::string();
    return xOutput.substr(uAt, xOutput.find('\n', uAt) - uAt);
}

// A run of the program on a level with a script, in a folder of its own (save file, pictures).
class ScriptRun
{
public:
    ScriptRun(const std::string& xLevel, const std::string& xScript, std::vector<std::string> xMore = {},
              const RunOptions& rxOptions = RunOptions(), const RunFiles& rxFiles = RunFiles())
        : m_uQuitAfterSeconds(rxOptions.uQuitAfterSeconds)
    {
        for (const auto& rxFile : rxFiles)
        {
            std::filesystem::create_directories(std::filesystem::path(m_xFolder / rxFile.first).parent_path());
            m_xFolder.WriteFile(rxFile.first, rxFile.second);
        }
        m_xFolder.WriteFile("script.txt", (rxOptions.bSkipIntro ? std::string("0 skip\n") : std::string()) + xScript);
        xMore.push_back("XDG_DOCUMENTS_DIR=" + m_xFolder.Path());
        xMore.push_back("GLYNT_BIND_ADDRESS=127.0.0.1");
        xMore.push_back("GLYNT_BROADCAST_ADDRESS=127.255.255.255");
        xMore.push_back("GLYNT_INPUT_SCRIPT=" + (m_xFolder / "script.txt"));
        xMore.push_back("GLYNT_SHOT_FOLDER=" + (m_xFolder / "shots"));
        xMore.push_back("GLYNT_SCREEN_SIZE=" + rxOptions.xScreenSize);
        xMore.push_back("GLYNT_RANDOM_SEED=1234");
        xMore.push_back("GLYNT_QUIT_AFTER_SECONDS=" + std::to_string(m_uQuitAfterSeconds));
        // Once the sound library has played a sound, LeakSanitizer's walk of the main thread's dynamic
        // thread-local storage meets a record it cannot read and the leak check dies at exit. The runs scan
        // without thread-local storage; what the dynamic loader allocates for its libraries, which only
        // thread-local storage points to, is then no leak of ours.
        // FFmpeg's libraries bring in libraries (GLib, SRT) that allocate once as they load and keep it for the
        // process's life.
        m_xFolder.WriteFile("lsan.supp", "leak:_dl_map_object_deps\nleak:add_to_global_resize\n"
                                         "leak:libglib-2.0.so\nleak:libsrt-gnutls.so\n");
        xMore.push_back("LSAN_OPTIONS=use_tls=0:suppressions=" + (m_xFolder / "lsan.supp"));
        std::vector<std::string> xArguments;
        if (!xLevel.empty())
            xArguments.push_back(xLevel);
        std::filesystem::create_directories(m_xFolder / "shots");
        m_pxProgram = std::make_unique<ProgramProcess>(GLYNT_PROGRAM_PATH, xArguments, xMore);
    }

    ProgramProcess& Program() { return *m_pxProgram; }

    // Ended by itself, successfully, with nothing left allocated and nothing for the sanitizers to say. A run its
    // time limit ended says first which script line waited and what it saw.
    ::testing::AssertionResult EndedCleanly()
    {
        const bool bEnded = m_pxProgram->Wait(std::chrono::seconds(m_uQuitAfterSeconds + 120));
        const std::string xOutput = m_pxProgram->Output();
        const std::string xUnfinished = UnfinishedScript(xOutput);
        if (!xUnfinished.empty())
            return ::testing::AssertionFailure() << xUnfinished << "\n" << xOutput;
        if (!bEnded || m_pxProgram->ExitCode() != 0)
            return ::testing::AssertionFailure() << "exit " << m_pxProgram->ExitCode() << ":\n" << xOutput;
        if (xOutput.find("MEMORY LEAKS") != std::string::npos || xOutput.find("Sanitizer") != std::string::npos)
            return ::testing::AssertionFailure() << xOutput;
        return ::testing::AssertionSuccess();
    }

    // Waits until the program has said the text (within its time limit); a failure says what was awaited.
    ::testing::AssertionResult Says(const std::string& xText)
    {
        if (m_pxProgram->WaitForText(xText, std::chrono::seconds(m_uQuitAfterSeconds + 60)))
            return ::testing::AssertionSuccess();
        const std::string xOutput = m_pxProgram->Output();
        return ::testing::AssertionFailure() << "the program never said \"" << xText << "\"\n"
                                             << UnfinishedScript(xOutput) << "\n" << xOutput;
    }

    // Gives the program's "wait file <name>" what it waits for.
    void Tell(const std::string& xName) const { m_xFolder.WriteFile("shots/" + xName, "\n"); }

    Picture Shot(const std::string& xName) const
    {
        Picture xPicture;
        std::string xError;
        if (!PictureCompare::ReadPNG(m_xFolder / ("shots/" + xName + ".png"), xPicture, &xError))
            ADD_FAILURE() << "picture " << xName << ": " << xError << "\n" << m_pxProgram->Output();
        return xPicture;
    }

    std::vector<Report> Reports() const
    {
        std::vector<Report> xReports;
        std::istringstream xLines(m_pxProgram->Output());
        std::string xLine;
        while (std::getline(xLines, xLine))
        {
            Report xReport;
            char acState[32] = {};
            if (std::sscanf(xLine.c_str(), "Run report %u: state %31s camera %f %f %f angles %f %f %f", &xReport.uFrame,
                            acState, &xReport.afCamera[0], &xReport.afCamera[1], &xReport.afCamera[2],
                            &xReport.afAngles[0], &xReport.afAngles[1], &xReport.afAngles[2]) == 8)
            {
                xReport.xState = acState;
                xReports.push_back(xReport);
                continue;
            }
            Report xPlayer;
            int iSpare = 0;
            if (!xReports.empty() &&
                std::sscanf(xLine.c_str(),
                            "Run report %u player: at %f %f %f health %f dead %d weapon %d loaded %u spare %d state %d "
                            "armour %f",
                            &xPlayer.uFrame, &xPlayer.afPlayer[0], &xPlayer.afPlayer[1], &xPlayer.afPlayer[2],
                            &xPlayer.fHealth, &xPlayer.iDead, &xPlayer.iWeapon, &xPlayer.uLoaded, &iSpare,
                            &xPlayer.iClientState, &xPlayer.fArmour) >= 10 &&
                xPlayer.uFrame == xReports.back().uFrame)
            {
                Report& rxLast = xReports.back();
                rxLast.bPlayer = true;
                std::copy(xPlayer.afPlayer, xPlayer.afPlayer + 3, rxLast.afPlayer);
                rxLast.fHealth = xPlayer.fHealth;
                rxLast.iDead = xPlayer.iDead;
                rxLast.iWeapon = xPlayer.iWeapon;
                rxLast.uLoaded = xPlayer.uLoaded;
                rxLast.iClientState = xPlayer.iClientState;
                rxLast.fArmour = xPlayer.fArmour;
                continue;
            }
            unsigned uFrame = 0;
            unsigned uID = 0;
            float af[4] = {};
            int iState = 0;
            int iError = 0;
            int iWeapon = -1;
            unsigned uLoaded = 0;
            unsigned uAmmo = 0;
            float fArmour = 0.0f;
            if (!xReports.empty() &&
                std::sscanf(xLine.c_str(),
                            "Run report %u server %u: at %f %f %f health %f state %d spawn error %d weapon %d loaded %u "
                            "ammo %u armour %f",
                            &uFrame, &uID, &af[0], &af[1], &af[2], &af[3], &iState, &iError, &iWeapon, &uLoaded,
                            &uAmmo, &fArmour) >= 11 &&
                uFrame == xReports.back().uFrame)
            {
                Report& rxLast = xReports.back();
                // The other players' lines come first: a server half named there is not the local player's.
                const auto itOther = std::find_if(rxLast.xOthers.begin(), rxLast.xOthers.end(),
                                                  [uID](const Report::Other& rxOther) { return rxOther.uID == uID; });
                if (itOther != rxLast.xOthers.end())
                {
                    itOther->fServerHealth = af[3];
                    itOther->fServerArmour = fArmour;
                    itOther->iServerState = iState;
                    itOther->uServerLoaded = uLoaded;
                    continue;
                }
                rxLast.bServer = true;
                std::copy(af, af + 3, rxLast.afServer);
                rxLast.fServerHealth = af[3];
                rxLast.iServerState = iState;
                rxLast.iServerWeapon = iWeapon;
                rxLast.uServerLoaded = uLoaded;
                rxLast.uServerAmmo = uAmmo;
                rxLast.fServerArmour = fArmour;
                continue;
            }
            int iSound = 0;
            unsigned uVoices = 0;
            unsigned uStarted = 0;
            if (!xReports.empty() &&
                std::sscanf(xLine.c_str(), "Run report %u sound %d: voices %u started %u", &uFrame, &iSound, &uVoices,
                            &uStarted) == 4 &&
                uFrame == xReports.back().uFrame)
            {
                xReports.back().xSoundsStarted.emplace_back(iSound, uStarted);
                continue;
            }
            Report::Other xOther;
            if (!xReports.empty() &&
                std::sscanf(xLine.c_str(),
                            "Run report %u other %u: at %f %f %f health %f armour %f state %d body %f aim %f ping %u",
                            &uFrame, &uID, &af[0], &af[1], &af[2], &af[3], &xOther.fArmour, &xOther.iState,
                            &xOther.fBodyYaw, &xOther.fAimYaw, &xOther.uPing) >= 6 &&
                uFrame == xReports.back().uFrame)
            {
                xOther.uID = uID;
                std::copy(af, af + 3, xOther.afAt);
                xOther.fHealth = af[3];
                xReports.back().xOthers.push_back(xOther);
                continue;
            }
            unsigned uFlashes = 0;
            unsigned uTracers = 0;
            if (!xReports.empty() &&
                std::sscanf(xLine.c_str(), "Run report %u shots: flashes %u tracers %u", &uFrame, &uFlashes,
                            &uTracers) == 3 &&
                uFrame == xReports.back().uFrame)
            {
                xReports.back().uFlashesShown = uFlashes;
                xReports.back().uTracersMade = uTracers;
                continue;
            }
            unsigned long long auVegetation[5] = {};
            if (!xReports.empty() &&
                std::sscanf(xLine.c_str(),
                            "Run report %u vegetation: trees %llu batches %llu imposters %llu blades %llu grass draws %llu",
                            &uFrame, &auVegetation[0], &auVegetation[1], &auVegetation[2], &auVegetation[3],
                            &auVegetation[4]) == 6 &&
                uFrame == xReports.back().uFrame)
            {
                std::copy(auVegetation, auVegetation + 5, xReports.back().auVegetation);
                continue;
            }
            float afView[6] = {};
            if (!xReports.empty() &&
                std::sscanf(xLine.c_str(), "Run report %u view: camera %f %f %f body %f %f %f", &uFrame, &afView[0],
                            &afView[1], &afView[2], &afView[3], &afView[4], &afView[5]) == 7 &&
                uFrame == xReports.back().uFrame)
            {
                Report& rxLast = xReports.back();
                rxLast.bView = true;
                std::copy(afView, afView + 3, rxLast.afViewCamera);
                std::copy(afView + 3, afView + 6, rxLast.afViewBody);
                continue;
            }
            Report::Object xObject;
            if (!xReports.empty() &&
                std::sscanf(xLine.c_str(), "Run report %u object %u: class %u at %f %f %f health %f", &uFrame,
                            &xObject.uID, &xObject.uClass, &xObject.afAt[0], &xObject.afAt[1], &xObject.afAt[2],
                            &xObject.fHealth) == 7 &&
                uFrame == xReports.back().uFrame)
                xReports.back().xObjects.push_back(xObject);
        }
        return xReports;
    }

    // The player states this machine saw a player in, in order, as its script run says them when they change.
    std::vector<int> StatesSeen(unsigned uPlayer) const
    {
        std::vector<int> xStates;
        std::istringstream xLines(m_pxProgram->Output());
        std::string xLine;
        while (std::getline(xLines, xLine))
        {
            unsigned uFrame = 0;
            unsigned uGuid = 0;
            int iState = -1;
            if (std::sscanf(xLine.c_str(), "Input script frame %u: player %u is in state %d", &uFrame, &uGuid,
                            &iState) == 3 &&
                uGuid == uPlayer)
                xStates.push_back(iState);
        }
        return xStates;
    }

private:
    unsigned m_uQuitAfterSeconds = 300;
    TempFolder m_xFolder;
    std::unique_ptr<ProgramProcess> m_pxProgram;
};

// A network game over the loopback network: a host and a client, each a run of the program on the level with a
// script of its own and a port found free, at 320 x 240 (no picture of theirs is compared unless a test says). The
// client starts once the host plays. Both measure fixed frames of 1/30 s, so that what each does repeats frame for
// frame (at a fixed rate neither runs faster than real time, and the client never ahead of the host: see the
// program's GLYNT_FRAME_RATE), and the host places players at fixed start positions: its own at the south start
// (0, 0, -15) facing north, the client's at the west start (-15, 0, 0) facing east (Depot's start positions, as the
// game counts them: 0 east (15, 0, 0), 1 south, 2 north (0, 0, 15), 3 west). Scripts meet with "wait players 2" and
// follow each other with waits on the players' states and places; a test tells a program what only it has seen
// with "wait file" (see ScriptRun::Tell).
struct NetworkOptions
{
    std::vector<std::string> xHost;   // settings for the host's program alone
    std::vector<std::string> xClient; // and the client's
    RunOptions xRun = {"320x240", 300};
    // The scripts of further clients, each with the client's settings and a port of its own, started in order once
    // the client before it plays (so that each joins as the next player).
    std::vector<std::string> xMoreClients;
    // When set, the client starts only once the host has said this (a machine that joins a game under way).
    std::string xClientAfterHostSays;
    // Files the client's folder holds before it starts (its save file, say), as for a ScriptRun.
    RunFiles xClientFiles;
};

// Script lines (at the frame given) that bring a multiplayer game's player into play through his pages, the way
// every network script comes into play: once he is in the game (Starting, on his join page), Enter is held, so that
// it accepts the join page and then the spawn choices once each has opened, until he is respawning; the script
// goes on once he plays. A script begun in the front end gives the frame after its PLAY (the first wait holds it
// while the game loads, so that the key goes down in the game and not in the menus).
inline std::string JoinByPage(unsigned uFrame)
{
    const std::string xAt = std::to_string(uFrame);
    return xAt + " wait state 0\n" + xAt + " key Return down\n" + xAt + " wait state 2\n" + xAt + " key Return up\n" +
           xAt + " wait state 4\n";
}
// The same from the game's first frame, for scripts begun in the game.
inline const std::string JOIN_BY_PAGE = JoinByPage(0);

// Whether the host's settings give a game with the join pages: every multiplayer game type (deathmatch unless
// chosen), not the campaign ones.
inline bool HasJoinPage(const std::vector<std::string>& xHostSettings)
{
    for (const std::string& xSetting : xHostSettings)
    {
        if (xSetting.rfind("GLYNT_GAME_TYPE=", 0) != 0)
            continue;
        std::string xType = xSetting.substr(16);
        std::transform(xType.begin(), xType.end(), xType.begin(), [](unsigned char c) { return std::toupper(c); });
        return xType != "COOP" && xType != "COOPERATIVE" && xType != "SINGLE" && xType != "CAMPAIGN";
    }
    return true;
}

class NetworkGame
{
public:
    NetworkGame(const std::string& xLevel, const std::string& xHostScript, const std::string& xClientScript,
                const NetworkOptions& rxOptions = NetworkOptions())
    {
        const std::vector<unsigned short> xPorts = FreeLoopbackPorts(2 + unsigned(rxOptions.xMoreClients.size()));
        if (xPorts.size() != 2 + rxOptions.xMoreClients.size())
        {
            m_xProblem = "no free loopback ports";
            return;
        }
        std::vector<std::string> xHost{"GLYNT_HOST=1", "GLYNT_PORT=" + std::to_string(xPorts[0]),
                                       "GLYNT_FRAME_RATE=30", "GLYNT_START_POSITIONS=1,3"};
        // A test's own settings come first: the program takes the first of a name, so they win over these.
        xHost.insert(xHost.begin(), rxOptions.xHost.begin(), rxOptions.xHost.end());
        const bool bJoinPage = HasJoinPage(rxOptions.xHost);
        m_pxHost = std::make_unique<ScriptRun>(xLevel, bJoinPage ? JOIN_BY_PAGE + xHostScript : xHostScript, xHost,
                                               rxOptions.xRun);
        if (!m_pxHost->Program().WaitForText("Input script started.",
                                             std::chrono::seconds(rxOptions.xRun.uQuitAfterSeconds)))
        {
            m_xProblem = "the host did not start playing:\n" + m_pxHost->Program().Output();
            return;
        }
        if (!rxOptions.xClientAfterHostSays.empty() &&
            !m_pxHost->Program().WaitForText(rxOptions.xClientAfterHostSays,
                                             std::chrono::seconds(rxOptions.xRun.uQuitAfterSeconds)))
        {
            m_xProblem = "the host did not say what the client waits for:\n" + m_pxHost->Program().Output();
            return;
        }
        std::vector<std::string> xClient{"GLYNT_JOIN=127.0.0.1:" + std::to_string(xPorts[0]),
                                         "GLYNT_PORT=" + std::to_string(xPorts[1]), "GLYNT_FRAME_RATE=30"};
        xClient.insert(xClient.end(), rxOptions.xClient.begin(), rxOptions.xClient.end());
        m_pxClient = std::make_unique<ScriptRun>(xLevel, bJoinPage ? JOIN_BY_PAGE + xClientScript : xClientScript,
                                                 xClient, rxOptions.xRun, rxOptions.xClientFiles);
        ScriptRun* pxBefore = m_pxClient.get();
        for (std::size_t u = 0; u < rxOptions.xMoreClients.size(); ++u)
        {
            if (!pxBefore->Program().WaitForText("Input script started.",
                                                 std::chrono::seconds(rxOptions.xRun.uQuitAfterSeconds)))
            {
                m_xProblem = "a client did not start playing:\n" + pxBefore->Program().Output();
                return;
            }
            std::vector<std::string> xMore = xClient;
            xMore[1] = "GLYNT_PORT=" + std::to_string(xPorts[2 + u]);
            const std::string& rxScript = rxOptions.xMoreClients[u];
            m_xMoreClients.push_back(std::make_unique<ScriptRun>(
                xLevel, bJoinPage ? JOIN_BY_PAGE + rxScript : rxScript, xMore, rxOptions.xRun));
            pxBefore = m_xMoreClients.back().get();
        }
    }

    ::testing::AssertionResult Started() const
    {
        if (!m_xProblem.empty())
            return ::testing::AssertionFailure() << m_xProblem;
        return ::testing::AssertionSuccess();
    }

    ScriptRun& Host() { return *m_pxHost; }
    ScriptRun& Client() { return *m_pxClient; }
    // The further clients, in the order of their scripts.
    ScriptRun& MoreClient(std::size_t uIndex) { return *m_xMoreClients.at(uIndex); }

    // Once one machine has said the text, the other is told the name (its "wait file <name>"); told even when the
    // text never comes, so that the other's run ends too. A failure says what was awaited.
    ::testing::AssertionResult TellOnceSaid(ScriptRun& rxSays, const std::string& xText, ScriptRun& rxTold,
                                            const std::string& xName)
    {
        ::testing::AssertionResult xSaid = rxSays.Says(xText);
        rxTold.Tell(xName);
        return xSaid;
    }

    // Both ended by themselves and cleanly; the output of each goes with a failure, since one side's fault often
    // shows in the other's lines. A run whose time limit ended it says first where its script waited.
    ::testing::AssertionResult EndedCleanly()
    {
        ::testing::AssertionResult xClient = m_pxClient->EndedCleanly();
        for (const std::unique_ptr<ScriptRun>& rpxMore : m_xMoreClients)
        {
            ::testing::AssertionResult xMore = rpxMore->EndedCleanly();
            if (!xMore)
                return ::testing::AssertionFailure() << "a further client: " << xMore.message() << "\nhost output:\n"
                                                     << m_pxHost->Program().Output();
        }
        ::testing::AssertionResult xHost = m_pxHost->EndedCleanly();
        if (xClient && xHost)
            return ::testing::AssertionSuccess();
        const auto FirstLine = [](const ::testing::AssertionResult& rxResult) {
            const std::string xMessage = rxResult ? "ended cleanly" : rxResult.message();
            return xMessage.substr(0, xMessage.find('\n'));
        };
        return ::testing::AssertionFailure() << "host: " << FirstLine(xHost) << "\nclient: " << FirstLine(xClient)
                                             << "\nhost output:\n" << m_pxHost->Program().Output()
                                             << "\nclient output:\n" << m_pxClient->Program().Output();
    }

private:
    std::unique_ptr<ScriptRun> m_pxHost;
    std::unique_ptr<ScriptRun> m_pxClient;
    std::vector<std::unique_ptr<ScriptRun>> m_xMoreClients;
    std::string m_xProblem;
};
} // namespace ScriptRunSupport
