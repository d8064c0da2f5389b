// The program's entry: the working folder, the command line, the window, the engine's and the game's start-up
// phases, the main loop, and the shut-down in the reverse order.
//
// Two environment variables serve tests and diagnostics, since the command line accepts nothing but its own
// words and the main loop ends only when the game says so:
//   GLYNT_QUIT_AFTER_FRAMES=N  the game is told to quit after N frames, as its front end's Quit entry does;
//   GLYNT_TRACE_LIFECYCLE=1    every start-up and shut-down step is written to the debugger output.

#include "Game/Independent/Core/GLYNT_Core.h"
#include "Game/PC/GLYNT_PlatformInput.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Core.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Interface/Tevra_Input.h"
#include "PC/Core/Tevra_Platform.h"
#include "PC/Core/Tevra_Windows.h"
#include "PC/Debugging/Tevra_PlatformDialogs.h"
#include "PC/Debugging/Tevra_PlatformLogfile.h"

#include <climits>
#include <cstdlib>

namespace
{
void PrintStep(const char* pcStep)
{
    Tevra_PlatformLogfile::DebugPrintf("lifecycle: %s\n", pcStep);
}

// A step of the program's own start-up or shut-down, reported to the trace like the engine's phases.
template <class Function> void Step(const char* pcName, Function fnRun)
{
    Tevra_Core::Trace(pcName);
    fnRun();
}

u32 FramesBeforeQuit()
{
    const char* pcFrames = std::getenv("GLYNT_QUIT_AFTER_FRAMES");
    if (!pcFrames || !*pcFrames)
        return 0;
    char* pcEnd = nullptr;
    const unsigned long uFrames = std::strtoul(pcFrames, &pcEnd, 10);
    return (*pcEnd == '\0' && uFrames > 0 && uFrames <= 0xFFFFFFFFul) ? static_cast<u32>(uFrames) : 0;
}

bool ProcessCommandLine(int iArgc, const char* const* ppcArgv)
{
    char* pcCommandLine = Tevra_Platform::BuildCommandLine(iArgc, ppcArgv);
    const bool bAccepted = pcCommandLine && Tevra_Platform::ProcessCommandLine(pcCommandLine);
    TEVRA_DELETE_ARRAY(pcCommandLine);
    return bAccepted;
}
} // namespace

int main(int iArgc, char** ppcArgv)
{
    char acProgramPath[PATH_MAX];
    Tevra_Platform::SetWorkingFolderFromCommandLine(
        Tevra_Platform::GetProgramPath(acProgramPath, sizeof(acProgramPath)) ? acProgramPath : ppcArgv[0]);
    GLYNT_Core::InstallCrashHandler();

    const char* pcTrace = std::getenv("GLYNT_TRACE_LIFECYCLE");
    if (pcTrace && *pcTrace && *pcTrace != '0')
        Tevra_Core::SetTraceHook(&PrintStep);
    const u32 uFramesBeforeQuit = FramesBeforeQuit();

    if (!ProcessCommandLine(iArgc, ppcArgv))
    {
        // A refused command line ends the program before any window exists, and says so to the caller too.
        Tevra_PlatformLogfile::DebugOutput(Tevra_Platform::COMMAND_LINE_ERROR);
        Tevra_PlatformDialogs::ShowErrorBox(Tevra_Platform::COMMAND_LINE_ERROR, "Error");
        return EXIT_FAILURE;
    }

    Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);

    Tevra_Core::Trace("Tevra_Windows::CreateMainWindow");
    if (!Tevra_Windows::CreateMainWindow(Tevra_Platform::GetFullScreen()))
    {
        Tevra_PlatformLogfile::DebugOutput("The program cannot run without its window.\n");
        return EXIT_FAILURE;
    }

    Tevra_Input::SetJoystickHook(&GLYNT_PlatformInput::SelectFirstJoystick);
    Step("Tevra_Core::PreInitialise", &Tevra_Core::PreInitialise);
    Step("GLYNT_Core::PreInit", &GLYNT_Core::PreInit);
    Step("Tevra_Core::Initialise", &Tevra_Core::Initialise);
    Step("GLYNT_Core::Init", &GLYNT_Core::Init);

    Tevra_Core::Trace("main loop");
    u32 uFrames = 0;
    do
    {
        Tevra_Windows::PumpMessages();
        if (uFramesBeforeQuit && ++uFrames >= uFramesBeforeQuit)
            GLYNT_Core::SetQuit();
    } while (GLYNT_Core::Update());

    Step("GLYNT_Core::Shutdown", &GLYNT_Core::Shutdown);
    Step("Tevra_Core::Shutdown", &Tevra_Core::Shutdown);
    Step("Tevra_Windows::DestroyMainWindow", &Tevra_Windows::DestroyMainWindow);
    return EXIT_SUCCESS;
}
