// The real program, started headless: it must start, run frames, quit and shut down in order, with nothing left
// allocated, and refuse a bad command line with its message and a failure status.

#include "Support/TempFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
struct ProgramRun
{
    bool bExited = false;
    int iExitCode = -1;
    std::string xOutput; // stdout and stderr together
};

// Starts the program with the arguments and extra environment, collects what it prints and waits for its end. A
// program that has not ended after two minutes is killed (the run then fails).
ProgramRun RunProgram(const std::vector<std::string>& xArguments, const std::vector<std::string>& xEnvironment)
{
    ProgramRun xRun;
    int aiPipe[2];
    if (pipe(aiPipe) != 0)
        return xRun;

    // The program makes its save folder under the documents folder: a temporary home keeps the user's own
    // folders out of the tests.
    const TempFolder xHome;
    std::vector<std::string> xEnvironmentText;
    for (char** ppc = environ; *ppc; ++ppc)
    {
        const std::string xEntry(*ppc);
        if (xEntry.rfind("HOME=", 0) != 0 && xEntry.rfind("XDG_DOCUMENTS_DIR=", 0) != 0)
            xEnvironmentText.push_back(xEntry);
    }
    xEnvironmentText.push_back("HOME=" + xHome.Path());
    xEnvironmentText.insert(xEnvironmentText.end(), xEnvironment.begin(), xEnvironment.end());
    std::vector<char*> xEnvp;
    for (std::string& rxText : xEnvironmentText)
        xEnvp.push_back(rxText.data());
    xEnvp.push_back(nullptr);

    std::vector<std::string> xArgumentText{GLYNT_PROGRAM_PATH};
    xArgumentText.insert(xArgumentText.end(), xArguments.begin(), xArguments.end());
    std::vector<char*> xArgv;
    for (std::string& rxText : xArgumentText)
        xArgv.push_back(rxText.data());
    xArgv.push_back(nullptr);

    posix_spawn_file_actions_t xActions;
    posix_spawn_file_actions_init(&xActions);
    posix_spawn_file_actions_adddup2(&xActions, aiPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&xActions, aiPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&xActions, aiPipe[0]);
    pid_t iChild = 0;
    const int iSpawned = posix_spawn(&iChild, xArgv[0], &xActions, nullptr, xArgv.data(), xEnvp.data());
    posix_spawn_file_actions_destroy(&xActions);
    close(aiPipe[1]);
    if (iSpawned != 0)
    {
        close(aiPipe[0]);
        xRun.xOutput = std::string("spawn failed: ") + std::strerror(iSpawned);
        return xRun;
    }

    const auto xDeadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    char acBuffer[4096];
    for (;;)
    {
        pollfd xPoll{aiPipe[0], POLLIN, 0};
        const int iReady = poll(&xPoll, 1, 100);
        if (iReady > 0)
        {
            const ssize_t iRead = read(aiPipe[0], acBuffer, sizeof(acBuffer));
            if (iRead > 0)
                xRun.xOutput.append(acBuffer, static_cast<std::size_t>(iRead));
            else if (iRead == 0 || errno != EINTR)
                break;
        }
        if (std::chrono::steady_clock::now() > xDeadline)
        {
            kill(iChild, SIGKILL);
            xRun.xOutput += "\n[killed: the program did not end]\n";
            break;
        }
    }
    close(aiPipe[0]);
    int iStatus = 0;
    waitpid(iChild, &iStatus, 0);
    xRun.bExited = WIFEXITED(iStatus);
    xRun.iExitCode = xRun.bExited ? WEXITSTATUS(iStatus) : -1;
    return xRun;
}

std::vector<std::string> TraceLines(const std::string& xOutput)
{
    std::vector<std::string> xLines;
    std::istringstream xStream(xOutput);
    std::string xLine;
    while (std::getline(xStream, xLine))
        if (xLine.rfind("lifecycle: ", 0) == 0)
            xLines.push_back(xLine.substr(11));
    return xLines;
}

const std::vector<std::string> TRACE = {"GLYNT_TRACE_LIFECYCLE=1", "GLYNT_QUIT_AFTER_FRAMES=30"};
} // namespace

TEST(Program, StartsRunsFramesQuitsAndShutsDownInOrderWithoutLeaks)
{
    const ProgramRun xRun = RunProgram({"-subwindow"}, TRACE);
    ASSERT_TRUE(xRun.bExited) << xRun.xOutput;
    EXPECT_EQ(xRun.iExitCode, 0) << xRun.xOutput;
    const std::vector<std::string> xExpected = {"Tevra_Windows::CreateMainWindow",
                                                "Tevra_Core::PreInitialise",
                                                "Tevra_FileAccess::Initialise",
                                                "Tevra_HashedLocalisedText::Shutdown",
                                                "Tevra_Random::Reset",
                                                "Tevra_Input::Initialise",
                                                "GLYNT_Core::PreInit",
                                                "Tevra_Core::Initialise",
                                                "Tevra_Core::ResetDebugSwitches",
                                                "Tevra_ClassifiedList_System::Initialise",
                                                "Tevra_Entity_System::Init",
                                                "Tevra_StaticMessage_System::Initialise",
                                                "Tevra_Timers::Initialise",
                                                "wide text length check",
                                                "GLYNT_Core::Init",
                                                "main loop",
                                                "GLYNT_Core::Shutdown",
                                                "Tevra_Core::Shutdown",
                                                "Tevra_HashedLocalisedText::Shutdown",
                                                "Tevra_Entity_System::Shutdown",
                                                "Tevra_ClassifiedList_System::Shutdown",
                                                "Tevra_StaticMessage_System::Shutdown",
                                                "Tevra_Input::Shutdown",
                                                "Tevra_LocalisedText::Shutdown",
                                                "Tevra_FileAccess::Shutdown",
                                                "Tevra_Windows::DestroyMainWindow"};
    EXPECT_EQ(TraceLines(xRun.xOutput), xExpected) << xRun.xOutput;
    EXPECT_EQ(xRun.xOutput.find("MEMORY LEAKS"), std::string::npos) << xRun.xOutput;
    EXPECT_EQ(xRun.xOutput.find("Sanitizer"), std::string::npos) << xRun.xOutput;
}

TEST(Program, RunsFullScreenWithAQuotedLevelName)
{
    const ProgramRun xRun = RunProgram({"My Level", "-noassert", "-batchmode"}, TRACE);
    ASSERT_TRUE(xRun.bExited) << xRun.xOutput;
    EXPECT_EQ(xRun.iExitCode, 0) << xRun.xOutput;
    EXPECT_EQ(TraceLines(xRun.xOutput).back(), "Tevra_Windows::DestroyMainWindow");
}

TEST(Program, RefusesABadCommandLineWithItsMessageAndAFailureStatus)
{
    const char* pcMessage = "Failed to process Command Line correctly.\nCheck the Log files for details.\n";
    const std::vector<std::vector<std::string>> axLines = {{"-bogus"}, {"Training", "Village"}, {"\"Open"}};
    for (const std::vector<std::string>& rxLine : axLines)
    {
        const ProgramRun xRun = RunProgram(rxLine, TRACE);
        ASSERT_TRUE(xRun.bExited) << xRun.xOutput;
        EXPECT_NE(xRun.iExitCode, 0) << xRun.xOutput;
        EXPECT_NE(xRun.xOutput.find(pcMessage), std::string::npos) << xRun.xOutput;
        EXPECT_TRUE(TraceLines(xRun.xOutput).empty()) << "no window before the command line is accepted";
    }
}
