/*
 * Starts a console on a recording display for each test and hands its results back as plain
 * strings. SetUp puts the hooks in place before Initialise, whose display comes from the factory
 * hook. Captureless lambdas serve as hooks, so what they read and record lives in static members
 * that a test changes while the console runs. RunAndRead chains clearing, running and reading.
 */
#include "ConsoleTestSupport.h"

#include "Independent/Core/Memory/Tevra_New.h"

bool FakeConsoleIO::s_bCanBeHidden = true;
bool FakeConsoleIO::s_bKeepsOutput = false;
u32 FakeConsoleIO::s_uFitChars = 0;
FakeConsoleIO* FakeConsoleIO::s_pxLast = nullptr;

bool ConsoleTest::s_bHookAgrees = true;
std::vector<std::pair<u32, u32>> ConsoleTest::s_xHookCalls;
bool ConsoleTest::s_bToggle = false;
bool ConsoleTest::s_bAllowUp = true;
bool ConsoleTest::s_bQuitAgrees = true;
u32 ConsoleTest::s_uQuitRequests = 0;

void ConsoleTest::SetUp()
{
    // Statics outlive a test, so each one starts again from agreeing hooks and no recorded calls.
    s_bHookAgrees = true;
    s_xHookCalls.clear();
    s_bToggle = false;
    s_bAllowUp = true;
    s_bQuitAgrees = true;
    s_uQuitRequests = 0;

    Tevra_CommandConsole::ProjectHooks xHooks = {};
    xHooks.pfnCreateIO = []() -> Tevra_CommandConsole_IO* { return TEVRA_NEW FakeConsoleIO(); };
    xHooks.pfnCommandHook = [](u32 uHookWord, u32 uIsCommand) {
        s_xHookCalls.push_back({uHookWord, uIsCommand});
        return s_bHookAgrees;
    };
    xHooks.pfnToggleCheck = []() { return s_bToggle; };
    xHooks.pfnBeforeShowing = []() { return true; };
    xHooks.pfnAllowGoingUp = []() { return s_bAllowUp; };
    xHooks.pfnQuitRequest = []() {
        ++s_uQuitRequests;
        return s_bQuitAgrees;
    };
    Tevra_CommandConsole::SetProjectHooks(&xHooks);
    Tevra_CommandConsole::Initialise();
}

void ConsoleTest::TearDown()
{
    Tevra_CommandConsole::Shutdown();
    Tevra_CommandConsole::SetProjectHooks(nullptr);
    // The display's settings are put back here, since SetUp leaves them alone and a changed one
    // would shape the next test's display.
    FakeConsoleIO::s_bCanBeHidden = true;
    FakeConsoleIO::s_bKeepsOutput = false;
    FakeConsoleIO::s_uFitChars = 0;
}

bool ConsoleTest::Run(const std::string& xLine, bool* pbResult)
{
    bool bResult = false;
    const bool bFound = Tevra_CommandConsole::ExecuteLine(Wide(xLine).c_str(), bResult, nullptr);
    if (pbResult)
        *pbResult = bResult;
    return bFound;
}

std::vector<std::string> ConsoleTest::Output()
{
    std::vector<std::string> xLines;
    for (u32 u = 0; u < Tevra_CommandConsole::GetNumOutputLines(); ++u)
        xLines.push_back(Narrow(Tevra_CommandConsole::GetOutputLine(u)));
    return xLines;
}

std::vector<std::string> ConsoleTest::RunAndRead(const std::string& xLine, bool* pbFound, bool* pbResult)
{
    // Cleared first, so that Output() returns just what this line printed.
    Tevra_CommandConsole::ClearOutput();
    const bool bFound = Run(xLine, pbResult);
    if (pbFound)
        *pbFound = bFound;
    return Output();
}
