// The real program playing, headless: a single-player game on the demo level, a level that cannot be loaded, and
// a network game over the loopback network between a host and client programs (the join handshake, the clients
// following the host's clock, rule state and settings, refusals, and clients leaving while the host plays on).

#include "Support/ProgramProcess.h"
#include "Support/ScriptRun.h"
#include "Support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// Everything stays on this machine, and the save file goes to a folder of the test's own.
std::vector<std::string> Settings(const TempFolder& rxDocuments, std::vector<std::string> xMore)
{
    xMore.emplace_back("XDG_DOCUMENTS_DIR=").append(rxDocuments.Path());
    // Each program draws the level in every frame: a small picture keeps the frames quick when several programs
    // share a busy machine.
    xMore.emplace_back("GLYNT_SCREEN_SIZE=320x240");
    xMore.emplace_back("GLYNT_BIND_ADDRESS=127.0.0.1");
    xMore.emplace_back("GLYNT_BROADCAST_ADDRESS=127.255.255.255");
    return xMore;
}

// The lines appear in this order in the output.
::testing::AssertionResult InOrder(const std::string& xOutput, const std::vector<std::string>& xLines)
{
    std::size_t uAt = 0;
    for (const std::string& rxLine : xLines)
    {
        const std::size_t uFound = xOutput.find(rxLine, uAt);
        if (uFound == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << rxLine << "\" missing (or out of order) in:\n" << xOutput;
        uAt = uFound + rxLine.size();
    }
    return ::testing::AssertionSuccess();
}

// The time limit that ends a run that never gets where it goes (generous: a run that works ends long before, by
// its script or by the shorter limit of a program that is only there to be turned away), and how long a test
// waits for a program to say something (less, so that a program that never says it is shown by the test).
constexpr unsigned QUIT_AFTER_SECONDS = 300;
const std::string QUIT_AFTER = "GLYNT_QUIT_AFTER_SECONDS=" + std::to_string(QUIT_AFTER_SECONDS);
constexpr std::chrono::seconds SAYS_WITHIN(QUIT_AFTER_SECONDS / 2);

// Ended by itself, successfully, with nothing left allocated and nothing for the sanitizers to say. A run its time
// limit ended with its script unfinished says first where the script stood.
::testing::AssertionResult EndedCleanly(ProgramProcess& rxProgram)
{
    const bool bEnded = rxProgram.Wait(std::chrono::seconds(QUIT_AFTER_SECONDS + 120));
    const std::string xOutput = rxProgram.Output();
    const std::string xUnfinished = ScriptRunSupport::UnfinishedScript(xOutput);
    if (!xUnfinished.empty())
        return ::testing::AssertionFailure() << xUnfinished << "\n" << xOutput;
    if (!bEnded || rxProgram.ExitCode() != 0)
        return ::testing::AssertionFailure() << "exit " << rxProgram.ExitCode() << ":\n" << xOutput;
    if (xOutput.find("MEMORY LEAKS") != std::string::npos || xOutput.find("Sanitizer") != std::string::npos)
        return ::testing::AssertionFailure() << xOutput;
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(GameProgram, SinglePlayerGoesFromTheLevelNameThroughTheConnectionToPlaying)
{
    // The game ends a second after it starts playing, however long loading took on a busy machine; the time limit
    // only ends a run that never gets there.
    TempFolder xDocuments;
    xDocuments.WriteFile("quit.txt", "30 quit\n");
    ProgramProcess xGame(GLYNT_PROGRAM_PATH, {"Depot"},
                         Settings(xDocuments, {"GLYNT_INPUT_SCRIPT=" + (xDocuments / "quit.txt"),
                                               "GLYNT_FRAME_RATE=30", QUIT_AFTER}));
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(EndedCleanly(xGame));
    EXPECT_TRUE(InOrder(xGame.Output(), {"Network Started :", "Loading Depot...", "Loading environments/Depot.pc",
                                         "Joining the game...", "Starting the game", "Join the game accepted.",
                                         "Game joined.", "Playing the game"}));
    EXPECT_EQ(xGame.Output().find("Terminated."), std::string::npos) << xGame.Output();
    // The interface's fonts, texts and tiles were found at start-up.
    for (const char* pcMissing : {"Unable to load the game fonts", "Failed to load the tile file", "Failed to load cutscene text",
                                  "not loaded", "could not be loaded", "Failed to find texture", "Unknown chunk type",
                                  "Assertion failed"})
        EXPECT_EQ(xGame.Output().find(pcMissing), std::string::npos) << pcMissing << ":\n" << xGame.Output();
}

TEST(GameProgram, TheWindowsCloseBoxEndsTheGameInOrder)
{
    // No menu of this program can quit yet, so the close box does: the game ends the next frame and shuts down
    // as its Quit entry would, long before the script's later report or the time limit.
    TempFolder xDocuments;
    xDocuments.WriteFile("close.txt", "30 close\n300 report\n");
    ProgramProcess xGame(GLYNT_PROGRAM_PATH, {"Depot"},
                         Settings(xDocuments, {"GLYNT_INPUT_SCRIPT=" + (xDocuments / "close.txt"),
                                               "GLYNT_FRAME_RATE=30", QUIT_AFTER}));
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(EndedCleanly(xGame));
    EXPECT_NE(xGame.Output().find("Playing the game"), std::string::npos) << xGame.Output();
    EXPECT_EQ(xGame.Output().find("Run report 300"), std::string::npos) << xGame.Output();
}

TEST(GameProgram, ALevelThatCannotBeLoadedIsReportedAndTheGameGoesBackToTheFrontEnd)
{
    // The failed load is retried for two seconds of game time before the game gives up; the game ends once the
    // front end plays (the script starts only then).
    TempFolder xDocuments;
    xDocuments.WriteFile("quit.txt", "0 quit\n");
    ProgramProcess xGame(GLYNT_PROGRAM_PATH, {"Nowhere"},
                         Settings(xDocuments, {"GLYNT_INPUT_SCRIPT=" + (xDocuments / "quit.txt"), QUIT_AFTER}));
    ASSERT_TRUE(EndedCleanly(xGame));
    EXPECT_TRUE(InOrder(xGame.Output(), {"Failed to load the level \"Environments\\Nowhere.pc\".",
                                         "Terminated. (GLYNT_CONNECTION_PROBLEM_FAILED_TO_LOAD",
                                         "Loading FrontEnd...", "Game joined."}));
}

// The program and its data folder (the folder it runs from) copied, so that a test can take content away.
class ProgramCopy
{
public:
    ProgramCopy()
    {
        namespace fs = std::filesystem;
        const fs::path xBuilt = fs::path(GLYNT_PROGRAM_PATH).parent_path();
        std::error_code xError;
        fs::create_hard_link(GLYNT_PROGRAM_PATH, m_xFolder / "glynt", xError);
        if (xError)
            fs::copy_file(GLYNT_PROGRAM_PATH, m_xFolder / "glynt");
        for (const char* pcFolder : {"Environments", "Graphics", "Misc", "Text", "fonts", "sounds"})
            fs::copy(xBuilt / pcFolder, fs::path(m_xFolder / pcFolder), fs::copy_options::recursive);
    }
    std::string Program() const { return m_xFolder / "glynt"; }
    std::string operator/(const std::string& xName) const { return m_xFolder / xName; }

private:
    TempFolder m_xFolder;
};

TEST(GameProgram, MissingAndDamagedContentIsReportedByNameAndTheProgramEndsCleanly)
{
    ProgramCopy xCopy;
    // No animation templates, and a level file cut off in the middle of its chunks.
    std::filesystem::remove(xCopy / "Misc/AnimTemp.tvx");
    const std::string xLevel = xCopy / "Environments/Depot.pc";
    std::filesystem::resize_file(xLevel, std::filesystem::file_size(xLevel) / 2);
    // The game ends once the front end plays.
    TempFolder xDocuments;
    xDocuments.WriteFile("quit.txt", "0 quit\n");
    ProgramProcess xGame(xCopy.Program(), {"Depot"},
                         Settings(xDocuments, {"GLYNT_INPUT_SCRIPT=" + (xDocuments / "quit.txt"), QUIT_AFTER}));
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(EndedCleanly(xGame));
    EXPECT_TRUE(InOrder(xGame.Output(), {"Animation templates: \"Misc\\AnimTemp.tvx\" could not be loaded",
                                         "Failed to load the level \"environments/Depot.pc\".",
                                         "Terminated. (GLYNT_CONNECTION_PROBLEM_FAILED_TO_LOAD", "Loading FrontEnd...",
                                         "Game joined."}));
}

TEST(GameProgram, ClientsJoinAHostOverLoopbackFollowItAndLeaveWhileItPlaysOn)
{
    // The host and the clients that get in leave when the test tells them ("wait file"), once it has seen what it
    // waited for; a client turned away never plays, so its own time limit ends it a little after.
    TempFolder xDocuments;
    xDocuments.WriteFile("until_told.txt", "0 wait file leave\n1 quit\n");
    xDocuments.WriteFile("host.txt", "0 wait file end\n1 quit\n");
    const std::vector<std::string> xScripted = {"GLYNT_INPUT_SCRIPT=" + (xDocuments / "until_told.txt"),
                                                "GLYNT_SHOT_FOLDER=" + xDocuments.Path(), QUIT_AFTER};
    // Ports the system has just given out and taken back: free, and none of them a port another test asks for
    // by number.
    const std::vector<unsigned short> xPorts = ScriptRunSupport::FreeLoopbackPorts(5);
    ASSERT_EQ(xPorts.size(), 5u);
    const unsigned uPort = xPorts[0];
    const std::string xHostAddress = "GLYNT_JOIN=127.0.0.1:" + std::to_string(uPort);
    auto xClient = [&](unsigned uOffset, const char* pcLevel, std::vector<std::string> xMore) {
        xMore.push_back(xHostAddress);
        xMore.push_back("GLYNT_PORT=" + std::to_string(xPorts[uOffset]));
        return std::make_unique<ProgramProcess>(GLYNT_PROGRAM_PATH, std::vector<std::string>{pcLevel},
                                                Settings(xDocuments, xMore));
    };
    const std::vector<std::string> xTurnedAway = {"GLYNT_QUIT_AFTER_SECONDS=15"};

    // A host for three players: itself and two more.
    ProgramProcess xHost(GLYNT_PROGRAM_PATH, {"Depot"},
                         Settings(xDocuments, {"GLYNT_HOST=1", "GLYNT_MAX_PLAYERS=3", "GLYNT_TRACE_LIFECYCLE=1",
                                               "GLYNT_PORT=" + std::to_string(uPort),
                                               "GLYNT_INPUT_SCRIPT=" + (xDocuments / "host.txt"),
                                               "GLYNT_SHOT_FOLDER=" + xDocuments.Path(), QUIT_AFTER}));
    ASSERT_TRUE(xHost.WaitForText("Game joined.", SAYS_WITHIN)) << xHost.Output();
    // The host joins its own game at the address it listens on.
    EXPECT_TRUE(InOrder(xHost.Output(), {"Connecting to server 127.0.0.1:" + std::to_string(uPort), "Game joined."}));

    // Two clients at once: both join (one may be asked to wait while the host takes the other). They stay until a
    // third client has been turned away while they are in.
    std::unique_ptr<ProgramProcess> pxFirst = xClient(1, "Depot", xScripted);
    std::unique_ptr<ProgramProcess> pxSecond = xClient(2, "Depot", xScripted);
    EXPECT_TRUE(pxFirst->WaitForText("Playing the game", SAYS_WITHIN)) << pxFirst->Output();
    EXPECT_TRUE(pxSecond->WaitForText("Playing the game", SAYS_WITHIN)) << pxSecond->Output();
    EXPECT_TRUE(pxFirst->WaitForText("Game joined.", SAYS_WITHIN)) << pxFirst->Output();
    EXPECT_TRUE(pxSecond->WaitForText("Game joined.", SAYS_WITHIN)) << pxSecond->Output();
    for (ProgramProcess* pxClient : {pxFirst.get(), pxSecond.get()})
    {
        const std::string xOutput = pxClient->Output();
        // The host's settings and its clock, then its rule state. A client that joins once the host is playing
        // hears the host's state while its own join is still being answered.
        EXPECT_TRUE(InOrder(xOutput, {"Connecting to server 127.0.0.1:" + std::to_string(uPort), "Loading Depot...",
                                      "Sending join the game message.", "Received game info...",
                                      "GameMode   : Deathmatch.", "Join the game accepted.",
                                      "Synching Global Timers", "Game joined."}));
        EXPECT_TRUE(InOrder(xOutput, {"Sending join the game message.", "Playing the game"}));
        if (xOutput.find("Join the game attempt failed. (GLYNT_CONNECTION_PROBLEM_SERVER_BUSY") != std::string::npos)
        {
            EXPECT_TRUE(InOrder(xOutput, {"Join the game attempt failed.", "Retrying to join the game.",
                                          "Join the game accepted."}));
        }
    }

    // The host is full: a third client is turned away by the transport.
    std::unique_ptr<ProgramProcess> pxFull = xClient(3, "Depot", xTurnedAway);
    EXPECT_TRUE(pxFull->WaitForText("Terminated. (TEVRA_NDR_SERVERFULL", SAYS_WITHIN)) << pxFull->Output();

    // The first two leave; the host plays on.
    xDocuments.WriteFile("leave", "\n");
    EXPECT_TRUE(EndedCleanly(*pxFirst));
    EXPECT_TRUE(EndedCleanly(*pxSecond));
    EXPECT_TRUE(EndedCleanly(*pxFull));

    // A client on another level gets in, and is refused with the host's game type.
    std::unique_ptr<ProgramProcess> pxWrongMap = xClient(4, "FrontEnd", xTurnedAway);
    EXPECT_TRUE(pxWrongMap->WaitForText("Terminated. (GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP", SAYS_WITHIN))
        << pxWrongMap->Output();
    EXPECT_TRUE(EndedCleanly(*pxWrongMap));

    xDocuments.WriteFile("end", "\n");
    ASSERT_TRUE(EndedCleanly(xHost));
    const std::string xHostOutput = xHost.Output();
    EXPECT_TRUE(InOrder(xHostOutput, {"- Server       (true)", "Game joined.", "Playing the game",
                                      "is playing the wrong mission.",
                                      "terminated. (GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP",
                                      "lifecycle: GLYNT_Core::Shutdown"}));
    // The host's own game never ended while clients came and went.
    EXPECT_EQ(xHostOutput.find("Terminated."), std::string::npos) << xHostOutput;
}
