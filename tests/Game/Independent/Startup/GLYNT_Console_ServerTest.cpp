// The server's console commands: game type, restrictions, item and network settings, the password and the
// host-only commands, each with its limits and its refusals.

#include "Game/Independent/Startup/GLYNT_Console.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_PlayerScore.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Network/GLYNT_Project_Network.h"
#include "Game/Independent/Rules/GLYNT_AccuracyScale.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Multiplayer_ItemSettings.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/GameConsoleTest.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Server without the client bit, so commands meant for a client are refused under it, as
// LookSensitivity shows.
constexpr u32 SERVER_CONTEXT = GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER;
constexpr u32 CLIENT_CONTEXT = GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_CLIENT;

// Tevra_Network::Start takes two message handlers, and this one serves as both. It ignores the
// message and returns true, since the tests look only at what commands print and store.
bool ServerConsoleHandler(Tevra_Message*)
{
    return true;
}

// Tests start as a server and pin another context themselves when they need one. Run uses whatever
// context is pinned at that moment, so a pin holds for all later lines of the test.
class ServerConsoleTest : public GameConsoleTestBase
{
protected:
    void SetUp() override
    {
        // The base is set up first and the context pinned after it, so that nothing in the base's
        // set-up can replace the pin.
        GameConsoleTestBase::SetUp();
        GLYNT_Console::PinContext(SERVER_CONTEXT);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT has left a test early, so a network that is
        // still up is stopped here. The check skips tests that never started one.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_Network::SetProjectHooks({});
        GameConsoleTestBase::TearDown();
    }
    // The lines the command printed.
    static std::vector<std::string> Run(const char16_t* pwcLine, bool bEcho = false)
    {
        Tevra_CommandConsole::ClearOutput();
        bool bResult = false;
        // The return value is dropped, so a test has to look at the output or the setting to
        // notice a line that did not run. bEcho makes the console print the typed line first,
        // which the password test needs.
        Tevra_CommandConsole::ExecuteLine(pwcLine, bEcho, false, bResult, nullptr);
        return ConsoleOutputLines();
    }
    static std::string RunLast(const char16_t* pwcLine)
    {
        const std::vector<std::string> xLines = Run(pwcLine);
        // With no output this gives an empty string, so a silent command shows up as a failed
        // comparison and not as back() on an empty vector.
        return xLines.empty() ? std::string() : xLines.back();
    }
    static bool Printed(const std::vector<std::string>& rxLines, const std::string& rxLine)
    {
        // Whole lines are compared, so a longer line that merely contains the text does not count
        // as printed.
        for (const std::string& rxPrinted : rxLines)
            if (rxPrinted == rxLine)
                return true;
        return false;
    }
};
} // namespace

TEST_F(ServerConsoleTest, GameTypeTakesOnlyAMultiplayerModeByName)
{
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    // A known starting mode, so that each refusal below can be shown to have left it alone.
    rxData.SetGameType(GLYNT_GAME_TYPE_DM);
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_FRONTEND);
    const struct
    {
        const char16_t* pwcLine;
        const char* pcFirst;
    } axRefused[] = {
        {u"GameType Nowhere", "\"Nowhere\" is an Invalid game type."},
        {u"GameType INVALID", "\"INVALID\" is an Invalid game type."},
        {u"GameType single", "\"single\" is an Invalid game type."},
    };
    for (const auto& rxCase : axRefused)
    {
        SCOPED_TRACE(rxCase.pcFirst);
        const std::vector<std::string> xLines = Run(rxCase.pwcLine);
        ASSERT_GE(xLines.size(), 2u);
        EXPECT_EQ(xLines[0], rxCase.pcFirst);
        EXPECT_EQ(xLines[1], "Game types available :");
        EXPECT_EQ(xLines.back(), "\"TTAG\" (TeamTagMatch)");
        EXPECT_EQ(rxData.GetGameType(), GLYNT_GAME_TYPE_DM);
    }
    // The short name is accepted in lower case, and the bare command then reports the mode under
    // its long name, "FreeForAll".
    Run(u"GameType ffa");
    EXPECT_EQ(rxData.GetGameType(), GLYNT_GAME_TYPE_FFA);
    EXPECT_EQ(Run(u"GameType")[0], "GameType set to 'FreeForAll'");
    GLYNT_Console::PinContext(CLIENT_CONTEXT);
    // A valid name, but on a client: the mode stays FFA, so the context decides before the name
    // does.
    Run(u"GameType ctf");
    EXPECT_EQ(rxData.GetGameType(), GLYNT_GAME_TYPE_FFA);
}

TEST_F(ServerConsoleTest, WeaponAndSkillRestrictionsChangeTheNamedGameTypesAndList)
{
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    // The current mode matters further down, where a command names no game type and must fall on
    // CTF.
    rxData.SetGameType(GLYNT_GAME_TYPE_CTF);
    // The rules are asked by restriction index and not by weapon ID, so each weapon is translated
    // once here.
    const s32 iM16 = GLYNT_Core_Data_GameRules::GetRestrictedIndex(GLYNT_WEAPON_M16);
    const s32 iM16M203 = GLYNT_Core_Data_GameRules::GetRestrictedIndex(GLYNT_WEAPON_M16_M203);

    std::vector<std::string> xLines = Run(u"WeaponAvailable 0 m16 allgametypes");
    EXPECT_TRUE(rxData.GetGameRules(GLYNT_GAME_TYPE_DM).IsWeaponRestricted(iM16));
    EXPECT_TRUE(rxData.GetGameRules(GLYNT_GAME_TYPE_TDM).IsWeaponRestricted(iM16));
    // "m16" is also the beginning of "m16_m203", so this catches a name search that accepts part
    // of a longer word.
    EXPECT_FALSE(rxData.GetGameRules(GLYNT_GAME_TYPE_DM).IsWeaponRestricted(iM16M203));
    ASSERT_FALSE(xLines.empty());
    EXPECT_EQ(xLines.front(), "<< Weapons Restriction >>");
    EXPECT_TRUE(Printed(xLines, "------tdm"));
    EXPECT_TRUE(Printed(xLines, "m16 is restricted"));
    EXPECT_FALSE(Printed(xLines, "m16_m203 is restricted"));
    EXPECT_EQ(xLines.back(), "<< End Weapon Restriction >>");

    // A name counts only as a word of its own; no game type named is the current one.
    Run(u"WeaponAvailable 1 m16 allgametypes");
    // Command and weapon match in any case, and the comma and full stop only separate words: "0,"
    // still reads as 0 and "M16_M203." as the weapon. With no mode named, only CTF changes and TDM
    // keeps the weapon.
    Run(u"weaponavailable 0, M16_M203.");
    EXPECT_TRUE(rxData.GetGameRules(GLYNT_GAME_TYPE_CTF).IsWeaponRestricted(iM16M203));
    EXPECT_FALSE(rxData.GetGameRules(GLYNT_GAME_TYPE_CTF).IsWeaponRestricted(iM16));
    EXPECT_FALSE(rxData.GetGameRules(GLYNT_GAME_TYPE_TDM).IsWeaponRestricted(iM16M203));

    // Without a number, or on a client, nothing changes.
    xLines = Run(u"WeaponAvailable m16 tdm");
    EXPECT_FALSE(rxData.GetGameRules(GLYNT_GAME_TYPE_TDM).IsWeaponRestricted(iM16));
    // The listing is printed even though nothing was changed, so the command without a number
    // serves as a query.
    EXPECT_TRUE(Printed(xLines, "m16 is available"));
    GLYNT_Console::PinContext(CLIENT_CONTEXT);
    EXPECT_EQ(RunLast(u"WeaponAvailable 0 m16 tdm"), "This command can only be executed when is the server.");
    EXPECT_FALSE(rxData.GetGameRules(GLYNT_GAME_TYPE_TDM).IsWeaponRestricted(iM16));

    GLYNT_Console::PinContext(SERVER_CONTEXT);
    xLines = Run(u"SkillAvailable 0 medic ctf");
    // Medic is skill 0. Its neighbour, skill 1, is checked too, so a restriction that spread to
    // other skills would show.
    EXPECT_TRUE(rxData.GetGameRules(GLYNT_GAME_TYPE_CTF).IsSkillRestricted(0));
    EXPECT_FALSE(rxData.GetGameRules(GLYNT_GAME_TYPE_CTF).IsSkillRestricted(1));
    EXPECT_EQ(xLines.front(), "<< Skills Restriction >>");
    // The named mode's heading follows straight after the title, so no other mode is listed before
    // it.
    EXPECT_EQ(xLines[1], "------ctf");
    EXPECT_EQ(xLines.back(), "<< End Skills Restriction >>");
    Run(u"SkillPlayers 3 sniper ctf");
    // The two threes are different things: the index 3 is the sniper's place in the skill list,
    // the limit 3 is the number typed in the command.
    EXPECT_EQ(rxData.GetGameRules(GLYNT_GAME_TYPE_CTF).GetSkillEntry(3).m_iLimit, 3);
}

TEST_F(ServerConsoleTest, ItemZoneAndAccuracySettingsAreKeptInTheirRanges)
{
    using Items = GLYNT_Multiplayer_ItemSettings;
    // Kept because the accuracy rows overwrite it; it is put back after the loop.
    const f32 fAccuracy = GLYNT_AccuracyScale::Get();
    // Out-of-range input is moved to the nearest limit and not refused: a lifetime of 5 becomes 10
    // and 9000 becomes 600. Accuracy is stored as 100 divided by the percentage, so 200 gives 0.5,
    // and 5000 is first cut to 1000 and gives 0.1. The two zone speeds are stored as percentage /
    // 100: 250 gives 2.5, and -3 is raised to 1 and gives 0.01.
    const struct
    {
        const char16_t* pwcLine;
        // One signature for every row, so whole numbers are cast to f32 and the flag is read as 1
        // or 0.
        f32 (*pfnValue)();
        f32 fValue;
        const char* pcLast;
    } axCases[] = {
        {u"SetFlagPickupLifetime 5", [] { return static_cast<f32>(Items::GetFlagPickupLifetime()); }, 10.0f,
         "Flag Pickup Lifetime : 10 seconds."},
        {u"SetTagPickupLifetime 9000", [] { return static_cast<f32>(Items::GetTagPickupLifetime()); }, 600.0f,
         "Flag Pickup Lifetime : 600 seconds."},
        {u"SetBallPickupLifetime 45", [] { return static_cast<f32>(Items::GetPickupLifetime(Items::ITEM_BALL)); },
         45.0f, "Flag Pickup Lifetime : 45 seconds."},
        {u"MPAccuracy 5", &GLYNT_AccuracyScale::Get, 10.0f, "MP Accuracy: 10.0 %"},
        {u"MPAccuracy 5000", &GLYNT_AccuracyScale::Get, 0.1f, "MP Accuracy: 1000.0 %"},
        {u"MPAccuracy 200", &GLYNT_AccuracyScale::Get, 0.5f, "MP Accuracy: 200.0 %"},
        {u"PSPCapSpeed 250", &GLYNT_ServerEntity_MPSpawnZone::GetCaptureSpeed, 2.5f, "PSP Cap Speed : 250%"},
        {u"ZoneLooseSpeed -3", &GLYNT_ServerEntity_MPHillZone::GetDrainRate, 0.01f, "Zone Loose Speed : 1%"},
        {u"MaxTeamSwaps 0", [] { return static_cast<f32>(GLYNT_Game_State::GetMaxTeamSwaps()); }, 0.0f,
         "Max team swaps: no limit"},
        {u"SetReturnFlags 0", [] { return Items::GetReturnFlags() ? 1.0f : 0.0f; }, 0.0f, "Returning Flags : off."},
    };
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcLast);
        // The command has to run before the getter is called, since it is the command that stores
        // the value checked next.
        EXPECT_EQ(RunLast(rxCase.pwcLine), rxCase.pcLast);
        EXPECT_FLOAT_EQ(rxCase.pfnValue(), rxCase.fValue);
    }
    // A multiplayer game starts from the defaults again.
    Items::ApplyDefaults();
    EXPECT_EQ(Items::GetFlagPickupLifetime(), Items::DEFAULT_PICKUP_LIFETIME);
    EXPECT_TRUE(Items::GetReturnFlags());
    // ApplyDefaults is called on the item settings only, so the values kept by other classes are
    // put back one by one for the tests that follow.
    GLYNT_Game_State::SetMaxTeamSwaps(1);
    GLYNT_AccuracyScale::Set(fAccuracy);
    GLYNT_ServerEntity_MPSpawnZone::SetCaptureSpeed(1.0f);
    GLYNT_ServerEntity_MPHillZone::SetDrainRate(GLYNT_ServerEntity_MPHillZone::DRAIN_RATE);
}

TEST_F(ServerConsoleTest, ServerNameTimeoutsLookAndAssertsReachTheirSettings)
{
    // Copied into a string of its own, so the old name survives the SetHostName that the command
    // brings about and can be restored below.
    const std::u16string xHostName = Tevra_Network::GetHostName();
    EXPECT_EQ(RunLast(u"ServerName abc"), "Server Name too short.");
    // The name may contain spaces: everything after the command is taken, not just the first word.
    EXPECT_EQ(RunLast(u"ServerName Night Depot Game"), "Server Name : \"Night Depot Gam\"");
    EXPECT_EQ(std::u16string(Tevra_Network::GetHostName()), u"Night Depot Game");
    Tevra_Network::SetHostName(xHostName.c_str());

    // Zero is a special value that turns time-outs off and is not a length. A later non-zero value
    // turns them on again without a separate command.
    EXPECT_EQ(RunLast(u"SetTimeouts 0"), "Connections set to not time out.");
    EXPECT_FALSE(Tevra_NetTransport_System::GetTimeoutsEnabled());
    EXPECT_EQ(RunLast(u"SetTimeouts 45"), "Connection time outs : 45 seconds.");
    EXPECT_TRUE(Tevra_NetTransport_System::GetTimeoutsEnabled());
    // The command takes seconds and the transport keeps milliseconds: 45 * 1000 = 45000.
    EXPECT_EQ(Tevra_NetTransport_System::GetTimeout(), 45000u);
    Run(u"SetTimeouts 30");

    EXPECT_EQ(RunLast(u"LookSensitivity 2"), "This command can only be executed when is a client.");
    GLYNT_Console::PinContext(CLIENT_CONTEXT);
    // Accepted on a client, but 5 lies above the range and is brought down to 3.
    EXPECT_EQ(RunLast(u"LookSensitivity 5"), "Player Look Sensitivity : 3.000");

    const bool bIgnoreAll = Tevra_Assert::GetIgnoreAll();
    EXPECT_EQ(RunLast(u"Assert 0"), "Asserts : off");
    // The sense is reversed: asserts "off" means that all of them are ignored, so 0 sets the flag
    // and 1 clears it.
    EXPECT_TRUE(Tevra_Assert::GetIgnoreAll());
    EXPECT_EQ(RunLast(u"Assert 1"), "Asserts : on");
    EXPECT_FALSE(Tevra_Assert::GetIgnoreAll());
    // The flag applies to the whole process, so leaving it changed would decide how later tests
    // treat asserts.
    Tevra_Assert::SetIgnoreAll(bIgnoreAll);
}

// The join password is set and cleared, and never shown: not in the echo, not in the state line.
TEST_F(ServerConsoleTest, PasswordIsSetAndClearedWithoutBeingShown)
{
    std::vector<std::string> xLines = Run(u"Password hunter2", true);
    EXPECT_TRUE(Tevra_NetTransport_System::HasPassword());
    ASSERT_FALSE(xLines.empty());
    // The seven-character password is echoed as eight asterisks, so the mask does not give away
    // its length.
    EXPECT_EQ(xLines.front(), "> Password ********");
    EXPECT_EQ(xLines.back(), "password is set");
    for (const std::string& rxLine : xLines)
        EXPECT_EQ(rxLine.find("hunter2"), std::string::npos) << rxLine;
    // A line that sets it is refused from afar, since it would travel in the clear.
    EXPECT_TRUE(Tevra_CommandConsole::LineSetsSecret(u"password hunter2"));
    // The command without an argument only asks for the state and carries no secret, so it is not
    // held back.
    EXPECT_FALSE(Tevra_CommandConsole::LineSetsSecret(u"Password"));
    EXPECT_EQ(RunLast(u"Password"), "password is set");
    // An empty pair of quotes is an argument and clears the password, whereas the bare command
    // above only reported it.
    EXPECT_EQ(RunLast(u"Password \"\""), "No password");
    EXPECT_FALSE(Tevra_NetTransport_System::HasPassword());
}

TEST_F(ServerConsoleTest, HostOnlyCommandsRefuseElsewhere)
{
    GLYNT_Project_Network::Register();
    // The context is the server's, but this test has not started a network yet. These refusals
    // therefore come from the commands' own check for a host.
    EXPECT_EQ(RunLast(u"RemovePlayer 1001"), "Only the host can remove players.");
    EXPECT_EQ(RunLast(u"ForceResetTimers"), "Command can only run on server");
    EXPECT_EQ(RunLast(u"SendPlayerAwards 1"), "Command can only run on server");
    // Now the context check answers first, with its one common text, and the commands' own
    // messages are not reached.
    GLYNT_Console::PinContext(CLIENT_CONTEXT);
    for (const char16_t* pwcLine : {u"RemovePlayer 1001", u"ForceResetTimers", u"MissionCutscene"})
        EXPECT_EQ(RunLast(pwcLine), "This command can only be executed when is the server.");

    // On the host: its own player stays, and awards wait for the game to start.
    FakeNetworkTransport xTransport;
    ASSERT_TRUE(Tevra_Network::Start(true, true, ServerConsoleHandler, ServerConsoleHandler, 1, 8, 4, nullptr));
    GLYNT_Console::PinContext(SERVER_CONTEXT);
    // The # marks the number as an ID. The host's own player is found but may not be removed,
    // while "Nobody" below finds no one and gets a different answer.
    EXPECT_EQ(RunLast(u"RemovePlayer #1000"), "Can't kick players playing on server machine.");
    EXPECT_EQ(RunLast(u"RemovePlayer Nobody"), "Invalid player name/ID.");
    // The same line that was refused above for want of a server now passes that check and stops at
    // the next one.
    EXPECT_EQ(RunLast(u"SendPlayerAwards 1"), "Game not started");
    // Stopped while xTransport still exists. It is a local of this test and is gone by the time
    // TearDown runs.
    Tevra_Network::Stop();
}

// ListPlayers prints the host's settings and then one row per score entry, with the server's columns.
TEST_F(ServerConsoleTest, ListPlayersPrintsTheSettingsAndARowPerScore)
{
    GLYNT_Core_Data::Get().GetCurrentGameRules().m_iScoreLimit = 25;
    GLYNT_Score_System::Initialise();
    // The pointer belongs to the score system and must not be used after the Shutdown below.
    GLYNT_PlayerScore* pxScore = GLYNT_Score_System::AddPlayerScore(1000);
    ASSERT_NE(pxScore, nullptr);
    pxScore->m_iKills = 3;
    pxScore->m_iDeaths = 1;
    // A fraction on purpose: the table shows whole numbers, and 2.6 must appear as 3, so cutting
    // it off to 2 would fail.
    pxScore->m_fScore = 2.6f;
    const std::vector<std::string> xLines = Run(u"ListPlayers");
    // The printed lines are already copied, so the system is shut down before the checks; a failed
    // ASSERT_GE cannot leave it running.
    GLYNT_Score_System::Shutdown();
    ASSERT_GE(xLines.size(), 16u);
    EXPECT_EQ(xLines[0], std::string(49, '-'));
    EXPECT_TRUE(Printed(xLines, "Score Limit  : 25"));
    EXPECT_TRUE(Printed(xLines, "Time         : 0:00:00"));
    EXPECT_TRUE(Printed(xLines, "|    |   guid |               name | machine | ping | idle |     state | team | deaths |"
                                "   kills |   score |"));
    bool bRow = false;
    // rfind with position 0 can match only at the start of the line, so this looks for the row
    // that begins with number 1 and ID 1000. The columns checked inside are deaths 1, kills 3 and
    // the rounded score 3.
    for (const std::string& rxLine : xLines)
        if (rxLine.rfind("|  1 |   1000 |", 0) == 0)
        {
            bRow = true;
            EXPECT_NE(rxLine.find("|      1 |       3 |       3 |"), std::string::npos) << rxLine;
        }
    // Without this, a listing that lacked the row would pass, because the check inside the loop
    // would never run.
    EXPECT_TRUE(bRow);
    EXPECT_EQ(xLines[xLines.size() - 2], std::string(98, '-'));
    // Holds for an empty line as well as for one made only of spaces.
    EXPECT_EQ(xLines.back().find_first_not_of(' '), std::string::npos) << xLines.back(); // a blank line ends it
}
