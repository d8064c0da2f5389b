// The host's game type as the program's setting names it (GLYNT_GAME_TYPE), on the real program hosting Depot: a
// rules name is played, a name of no mode a host plays is refused with the names it may give and the host plays its
// deathmatch, and a machine that hosts nothing says it does not use the setting.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
// A host on Depot that plays a few frames with the setting; the run must end by itself.
std::string HostWithGameType(const std::string& xGameType, bool bHost = true)
{
    const std::vector<unsigned short> xPorts = FreeLoopbackPorts(1);
    if (xPorts.empty())
        return "no free loopback port";
    std::vector<std::string> xSettings{"GLYNT_GAME_TYPE=" + xGameType, "GLYNT_PORT=" + std::to_string(xPorts[0]),
                                       "GLYNT_FRAME_RATE=30"};
    if (bHost)
        xSettings.push_back("GLYNT_HOST=1");
    ScriptRun xRun("Depot", "5 quit\n", xSettings, RunOptions{"320x240", 300});
    EXPECT_TRUE(xRun.EndedCleanly());
    return xRun.Program().Output();
}
} // namespace

TEST(GameTypeSetting, AHostPlaysTheModeItsSettingNamesAndRefusesANameOfNoSuchMode)
{
    const std::string xCoop = HostWithGameType("coop");
    EXPECT_NE(xCoop.find("GLYNT_GAME_TYPE: the host plays Cooperative."), std::string::npos) << xCoop;
    EXPECT_NE(xCoop.find("Playing the game"), std::string::npos) << xCoop;

    const std::string xBogus = HostWithGameType("Bogus");
    EXPECT_NE(xBogus.find("GLYNT_GAME_TYPE: \"Bogus\" is no game type; a host plays COOP, DM, TDM, CTF, TKOTH, SAD, "
                          "AAD, FB, FFA, TAG, TTAG (or their long names); the setting is ignored."),
              std::string::npos)
        << xBogus;
    EXPECT_EQ(xBogus.find("the host plays"), std::string::npos) << xBogus;
    EXPECT_NE(xBogus.find("Playing the game"), std::string::npos) << xBogus;

    const std::string xAlone = HostWithGameType("TDM", false);
    EXPECT_NE(xAlone.find("GLYNT_GAME_TYPE: only a host (GLYNT_HOST or GLYNT_DEDICATED) chooses the game type; the "
                          "setting is ignored."),
              std::string::npos)
        << xAlone;
}
