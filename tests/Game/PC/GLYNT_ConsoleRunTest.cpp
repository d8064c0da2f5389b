// The game's console commands in a run of the real program: a host alone in a free-for-all game in Depot.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

// The server's settings typed at the host's console in play are found and run where they stand; Slay kills.
TEST(ConsoleRun, ServerCommandsRunAndSlayKillsThePlayerInPlay)
{
    ScriptRun xRun("Depot",
                   "0 wait state 4\n1 console MaxTeamSwaps 3\n1 console WeaponAvailable 0 m16 ffa\n"
                   "1 console SetFlagPickupLifetime 30\n1 console ServerName Depot Host\n1 console NetStats\n"
                   "2 console ForceResetTimers\n2 console RemovePlayer 1000\n5 console Slay 1000\n30 report\n"
                   "31 quit\n",
                   {"GLYNT_FRAME_RATE=30", "GLYNT_GAME_TYPE=FFA"}, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    for (const char* pcLine : {"MaxTeamSwaps 3", "WeaponAvailable 0 m16 ffa", "SetFlagPickupLifetime 30",
                               "ServerName Depot Host", "NetStats", "ForceResetTimers"})
        EXPECT_NE(xOutput.find("console \"" + std::string(pcLine) + "\" done."), std::string::npos) << pcLine;
    // The host's own player is not removed, but slain.
    EXPECT_NE(xOutput.find("console \"RemovePlayer 1000\" refused."), std::string::npos) << xOutput;
    const std::size_t uAt = xOutput.find("Run report 30 server 1000:");
    ASSERT_NE(uAt, std::string::npos) << xOutput;
    const std::string xLine = xOutput.substr(uAt, xOutput.find('\n', uAt) - uAt);
    EXPECT_NE(xLine.find("health 0.00 state 5 "), std::string::npos) << xLine;
}
