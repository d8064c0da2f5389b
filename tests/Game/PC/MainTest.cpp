// The real program, started headless: it must start, run frames, quit and shut down in order, with nothing left
// allocated, and refuse a bad command line with its message and a failure status.

#include "Support/CoreTrace.h"
#include "Support/ProgramProcess.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// What one run left for a test to check. The exit code means something only when bExited is true,
// so the tests assert bExited before they look at it.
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
    // GLYNT_PROGRAM_PATH has to be defined by the build, as nothing here gives it a value.
    ProgramProcess xProgram(GLYNT_PROGRAM_PATH, xArguments, xEnvironment);
    ProgramRun xRun;
    xRun.bExited = xProgram.Wait(std::chrono::minutes(2));
    // A killed run gets -1, which also passes a check for "not 0". A test that expects a failure
    // status therefore needs its bExited assertion, or a hang would count as a refusal.
    xRun.iExitCode = xRun.bExited ? xProgram.ExitCode() : -1;
    xRun.xOutput = xProgram.Output();
    return xRun;
}

// Picks the lifecycle trace out of everything the program printed, in the order printed. Only
// lines that begin with the 11 characters "lifecycle: " count, and they lose that prefix:
// "lifecycle: main loop" becomes "main loop". Without such lines the result is empty.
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

// The first variable turns on the lines TraceLines reads, the second makes the program quit by
// itself after 30 frames, well inside RunProgram's time limit.
const std::vector<std::string> TRACE = {"GLYNT_TRACE_LIFECYCLE=1", "GLYNT_QUIT_AFTER_FRAMES=30"};
} // namespace

TEST(Program, StartsRunsFramesQuitsAndShutsDownInOrderWithoutLeaks)
{
    const ProgramRun xRun = RunProgram({"-subwindow"}, TRACE);
    ASSERT_TRUE(xRun.bExited) << xRun.xOutput;
    EXPECT_EQ(xRun.iExitCode, 0) << xRun.xOutput;
    // The whole trace, start to end, joined from single steps and the groups CoreTrace keeps. It
    // is compared entry by entry, so a step that is added, dropped, moved or traced twice fails
    // the test; a new traced step needs its line here at the place where it runs.
    const std::vector<std::string> xExpected = CoreTrace::Joined(
        {{
          "Tevra_Windows::CreateMainWindow",
          "Tevra_Core::PreInitialise",
          "Tevra_FileAccess::Initialise",
          "Tevra_HashedLocalisedText::Shutdown",
          "Tevra_Render::Initialise",
          "Tevra_Camera::ResetCurrentCamera",
          "Tevra_Random::Reset",
          "Tevra_Input::Initialise",
          "Tevra_Module_System::Initialise",
          "Tevra_Material_System::Initialise",
          "Tevra_TextureManagement::Initialise",
          "Tevra_Font_System::Initialise",
          "GLYNT_Core::PreInit",
          "Tevra_Core::Initialise",
          "Tevra_CommandConsole::Initialise",
          "Tevra_DebugText::Initialise",
          "Tevra_Core::ResetDebugSwitches",
          "Tevra_Animation_System::Initialise",
          "Tevra_Hierarchy_System::Initialise",
          "Tevra_GI_Solution::Initialise",
          "Tevra_Photon::Initialise",
          "Tevra_Light::RegisterChunkReaders",
          "Tevra_ClassifiedList_System::Initialise",
          "Tevra_Dynamics_System::Init",
          "Tevra_Physics_System::Initialise",
          "Tevra_Sound_System::Initialise",
          "Tevra_Chunk_Phonon::RegisterChunkReader",
          "Tevra_Entity_System::Init",
          "Tevra_StaticMessage_System::Initialise",
          "Tevra_NetMsg_System::SetWorldQueries",
          "Tevra_Timers::Initialise",
          "Tevra_Shapes::Initialise",
          "Tevra_Botanicals_ShapeManager::Initialise",
          "Tevra_Fog::Initialise",
          "Tevra_Chunk_ResourceFile_PC::Initialise",
          "Tevra_TiledTextureManagement::Initialise",
          "Tevra_ScreenShot_System::Initialise",
          "Tevra_SpecialFX_System::Initialise",
          "Tevra_Fragment_System::Initialise",
          "Tevra_AI_Navigation_System::Init",
          "Tevra_Cutscene_System::Initialise",
          "wide text length check",
          "GLYNT_Core::Init",
          "main loop",
         },
         // The front end's connection starts from a clean level, then loads the "FrontEnd" level.
         CoreTrace::LevelReset(),
         CoreTrace::LevelReset(),
         {"Tevra_Entity_System::Shutdown", "GLYNT_Core::Shutdown"},
         // The connection's end leaves no level behind.
         CoreTrace::LevelReset(),
         {"Tevra_Core::Shutdown"},
         CoreTrace::Shutdown(),
         {"Tevra_Windows::DestroyMainWindow"}});
    EXPECT_EQ(TraceLines(xRun.xOutput), xExpected) << xRun.xOutput;
    // The output holds stderr too, so a leak report fails the run even when the exit code is 0.
    EXPECT_EQ(xRun.xOutput.find("MEMORY LEAKS"), std::string::npos) << xRun.xOutput;
    // AddressSanitizer and LeakSanitizer put their names in their reports; in a build without them
    // this check has nothing to find.
    EXPECT_EQ(xRun.xOutput.find("Sanitizer"), std::string::npos) << xRun.xOutput;
}

// The level name has a space in it and is passed as one argument; split in two it would be a line
// with two level names, which the next test expects to be refused.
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
    // In turn: a switch the program does not know, two level names, and a quote that is never
    // closed.
    const std::vector<std::vector<std::string>> axLines = {{"-bogus"}, {"Training", "Village"}, {"\"Open"}};
    for (const std::vector<std::string>& rxLine : axLines)
    {
        // The trace is switched on although none is expected: without it the check for an empty
        // trace below would hold for any run.
        const ProgramRun xRun = RunProgram(rxLine, TRACE);
        ASSERT_TRUE(xRun.bExited) << xRun.xOutput;
        EXPECT_NE(xRun.iExitCode, 0) << xRun.xOutput;
        EXPECT_NE(xRun.xOutput.find(pcMessage), std::string::npos) << xRun.xOutput;
        // Creating the main window is the first step a good run traces, so an empty trace means
        // the program stopped before it.
        EXPECT_TRUE(TraceLines(xRun.xOutput).empty()) << "no window before the command line is accepted";
    }
}

TEST(Program, RefusesALevelNameLongerThanTheCommandLineKeeps)
{
    // 300 characters, 41 over the limit of 259 that the message names.
    const ProgramRun xRun = RunProgram({std::string(300, 'L')}, TRACE);
    ASSERT_TRUE(xRun.bExited) << xRun.xOutput;
    EXPECT_NE(xRun.iExitCode, 0) << xRun.xOutput;
    EXPECT_NE(xRun.xOutput.find("is longer than 259 characters"), std::string::npos) << xRun.xOutput;
    // The particular reason comes in addition to the general message, not in its place.
    EXPECT_NE(xRun.xOutput.find("Failed to process Command Line correctly."), std::string::npos) << xRun.xOutput;
    EXPECT_TRUE(TraceLines(xRun.xOutput).empty()) << "no window before the command line is accepted";
}

TEST(Program, WithoutOpenGLSaysSoAndEndsWithAFailureStatus)
{
    // The dummy video driver makes windows without OpenGL.
    const ProgramRun xRun = RunProgram({"-subwindow"}, {"GLYNT_TRACE_LIFECYCLE=1", "SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(xRun.bExited) << xRun.xOutput;
    EXPECT_NE(xRun.iExitCode, 0) << xRun.xOutput;
    // Naming the driver in the expected text shows that the run failed for the reason set up here
    // and not for some other one.
    EXPECT_NE(xRun.xOutput.find("No OpenGL 3.3 context could be made: the video driver \"dummy\""), std::string::npos)
        << xRun.xOutput;
    EXPECT_NE(xRun.xOutput.find("cannot run"), std::string::npos) << xRun.xOutput;
    // Everything that started stopped again, in order, and no frame ran.
    const std::vector<std::string> xTrace = TraceLines(xRun.xOutput);
    // Calling back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(xTrace.empty());
    EXPECT_EQ(xTrace.back(), "Tevra_Windows::DestroyMainWindow");
    // The game's own shutdown must run even though the main loop was never entered. Only these
    // steps are looked for, not the full sequence of the first test.
    EXPECT_NE(std::find(xTrace.begin(), xTrace.end(), "GLYNT_Core::Shutdown"), xTrace.end());
    EXPECT_EQ(std::find(xTrace.begin(), xTrace.end(), "main loop"), xTrace.end());
    // A start that is broken off must give back its memory just as a full run does.
    EXPECT_EQ(xRun.xOutput.find("MEMORY LEAKS"), std::string::npos) << xRun.xOutput;
    EXPECT_EQ(xRun.xOutput.find("Sanitizer"), std::string::npos) << xRun.xOutput;
}
