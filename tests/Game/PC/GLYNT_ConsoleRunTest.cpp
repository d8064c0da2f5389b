// The game's console commands in a run of the real program: a host alone in a free-for-all game in Depot.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

TEST(ConsoleRun, SlayKillsThePlayerInPlay)
{
    ScriptRun xRun("Depot", "0 wait state 4\n5 console Slay 1000\n30 report\n31 quit\n",
                   {"GLYNT_FRAME_RATE=30", "GLYNT_GAME_TYPE=FFA"}, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    const std::size_t uAt = xOutput.find("Run report 30 server 1000:");
    ASSERT_NE(uAt, std::string::npos) << xOutput;
    const std::string xLine = xOutput.substr(uAt, xOutput.find('\n', uAt) - uAt);
    EXPECT_NE(xLine.find("health 0.00 state 5 "), std::string::npos) << xLine;
}
