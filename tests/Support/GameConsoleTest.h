#pragma once
// A test of the game's console commands: the engine console started with the game's commands registered, the core
// data kept as it was, the context the test pins let go after it, and what the commands printed as plain text.

#include "Game/Independent/Startup/GLYNT_Console.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A console line in plain characters (the console's texts are ASCII).
inline std::string ConsoleText(const char16_t* pwcText)
{
    std::string xText;
    for (; pwcText && *pwcText; ++pwcText)
        xText += static_cast<char>(*pwcText);
    return xText;
}

inline std::vector<std::string> ConsoleOutputLines()
{
    std::vector<std::string> xLines;
    for (u32 u = 0; u < Tevra_CommandConsole::GetNumOutputLines(); ++u)
        xLines.push_back(ConsoleText(Tevra_CommandConsole::GetOutputLine(u)));
    return xLines;
}

inline std::string ConsoleLastLine()
{
    const u32 uLines = Tevra_CommandConsole::GetNumOutputLines();
    return uLines ? ConsoleText(Tevra_CommandConsole::GetOutputLine(uLines - 1)) : std::string();
}

class GameConsoleTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_CommandConsole::Initialise();
        GLYNT_Console::RegisterCommands();
    }
    void TearDown() override
    {
        GLYNT_Console::PinContext(0);
        Tevra_CommandConsole::Shutdown();
    }
    CoreDataGuard m_xCoreData;
};
