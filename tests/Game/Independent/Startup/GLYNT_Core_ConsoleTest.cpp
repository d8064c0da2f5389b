// The game core's console operations: limits and the settings request, the map rotation, the missions of the
// game type and the give-weapon list, with the console's output read back.

#include "Game/Independent/Startup/GLYNT_Core.h"

#include "GameCoreTestSupport.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"

#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Support/FakeServerPlayer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Console = Tevra_CommandConsole;
using Lines = std::vector<std::string>;

// Receivers handed to Tevra_Network::Start. They look at nothing in the message and return true,
// because the tests read console output and core data, not network traffic.
bool ServerHandler(Tevra_Message*)
{
    return true;
}
bool ClientHandler(Tevra_Message*)
{
    return true;
}

// The game's command that shows the score limit.
bool ShowScoreLimit(bool bHelp)
{
    // Reads the limit from the core data at the moment it runs, so a printed 25 also shows that
    // the value was stored before the command was called.
    Console::Printf(u"Score limit set to %d points", GLYNT_Core::GetCoreData().GetCurrentGameRules().m_iScoreLimit);
    return true;
}

// Turns UTF-16 console text into a plain string for comparison. Null gives an empty string, and
// each code unit of 128 or more becomes one '?', so a surrogate pair gives two.
std::string Narrow(const char16_t* pwcText)
{
    std::string xText;
    for (; pwcText && *pwcText; ++pwcText)
        xText += *pwcText < 128 ? static_cast<char>(*pwcText) : '?';
    return xText;
}

// Returns the lines printed since the last call and empties the console, so a test can compare the
// whole output of one operation. Called as a bare statement, it drops what earlier steps printed.
Lines Output()
{
    Lines xLines;
    for (u32 u = 0; u < Console::GetNumOutputLines(); ++u)
        xLines.push_back(Narrow(Console::GetOutputLine(u)));
    Console::ClearOutput();
    return xLines;
}

// Sets up the console and a table of five missions without an engine or a running game. There is
// no network until a test starts one, so a test can check the same operation before and after.
class GLYNT_Core_ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Console::Initialise();
        // Missions 100..104: campaign, co-operative, capture the flag, CTF and FFA, every multiplayer type.
        const u32 auMasks[] = {1u << 0, 1u << 1, 1u << 4, (1u << 4) | (1u << 9), 0xFFCu};
        // Runs parallel to auMasks: name u, mask u and mission ID 100 + u belong together. The
        // last mask, 0xFFC, sets bits 2 to 11.
        const char* const apcNames[] = {"Docks", "Bridge", "Quarry", "Harbour", "Arena"};
        for (u32 u = 0; u < 5; ++u)
        {
            GLYNT_Mission* pxMission = GLYNT_Mission::Create();
            pxMission->m_uMissionID = 100 + u;
            pxMission->m_strName = apcNames[u];
            pxMission->m_uCategoryMask = auMasks[u];
            GLYNT_Mission_Table::AddMission(pxMission);
        }
        // The quarry has a name in the current language (American English).
        const_cast<GLYNT_Mission*>(GLYNT_Mission_Table::FindMission(102))->SetDisplayName(6, u"The Quarry", 10);
        // Capture the flag is bit 4 of the masks, so Quarry, Harbour and Arena fit the game type
        // and Docks and Bridge do not. The rotation and map list tests depend on this split.
        Core().SetGameType(GLYNT_GAME_TYPE_CTF);
        // The core data outlives a single test, so the rotation and current mission are emptied
        // here. RotationCommands needs both empty to see its first map become the current mission.
        Core().ClearRotation();
        Core().SetCurrentMission(nullptr);
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the transport still exists
        // while the network stops.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        // Also covers a test that left early on a failed ASSERT before reaching its own shutdown.
        Tevra_LocalisedText::Shutdown();
        // Done before the mission table shuts down, so the core data keeps no pointer to one of
        // its missions.
        Core().SetCurrentMission(nullptr);
        GLYNT_Mission_Table::Shutdown();
        Console::Shutdown();
    }

    static GLYNT_Core_Data& Core() { return GLYNT_Core::GetCoreData(); }

    // This machine hosts a game over the external network, or joins one.
    void StartHost() { ASSERT_TRUE(Tevra_Network::Start(true, true, ServerHandler, ClientHandler, 1, 8, 4, nullptr)); }
    void StartClient()
    {
        // A client passes no server handler and gives an address to join. A failed ASSERT here
        // leaves this helper, not the calling test.
        ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, ClientHandler, 1, 8, 1, "127.0.0.1"));
        Tevra_Network::OnConnectAccepted();
    }

    CoreDataGuard m_xCoreData;
    FakeNetworkTransport m_xTransport;
};
} // namespace

TEST_F(GLYNT_Core_ConsoleTest, LimitsAreClampedAndShown)
{
    // The expected line below is printed by this handler, so it has to be registered under the
    // name ScoreLimit before the limit is set.
    Console::AddCmdNone(u"ScoreLimit", &ShowScoreLimit, 0, 0);
    GLYNT_Core_Data_GameRules& rxRules = Core().GetCurrentGameRules();
    struct Case
    {
        // Plain function pointers let one table drive four setters. The readers are lambdas
        // without captures, which convert to such pointers; they can call Core() because it is
        // static.
        void (*pfnSet)(s32);
        s32 iValue;
        s32 (*pfnRead)();
        s32 iStored;
    };
    // Values outside a range are held at its nearest end: 70000 becomes 65535, 61 becomes 60, 33
    // becomes 32 and 1 becomes 2. The values 20 and 12 lie inside and are stored unchanged.
    const Case axCases[] = {
        {&GLYNT_Core::SetScoreLimit, 70000, [] { return Core().GetCurrentGameRules().m_iScoreLimit; }, 65535},
        {&GLYNT_Core::SetScoreLimit, -3, [] { return Core().GetCurrentGameRules().m_iScoreLimit; }, 0},
        {&GLYNT_Core::SetTimeLimit, 90000, [] { return Core().GetCurrentGameRules().m_iTimeLimit; }, 65535},
        {&GLYNT_Core::SetTimeLimit, 20, [] { return Core().GetCurrentGameRules().m_iTimeLimit; }, 20},
        {&GLYNT_Core::SetRespawnWave, -5, [] { return Core().GetCurrentGameRules().m_iRespawnWave; }, 0},
        {&GLYNT_Core::SetRespawnWave, 61, [] { return Core().GetCurrentGameRules().m_iRespawnWave; }, 60},
        {&GLYNT_Core::SetMaxPlayers, 1, [] { return static_cast<s32>(Core().GetMaxPlayers()); }, 2},
        {&GLYNT_Core::SetMaxPlayers, 33, [] { return static_cast<s32>(Core().GetMaxPlayers()); }, 32},
        {&GLYNT_Core::SetMaxPlayers, 12, [] { return static_cast<s32>(Core().GetMaxPlayers()); }, 12},
    };
    for (const Case& rxCase : axCases)
    {
        // The cases run in order on the same core data. The score limit goes from 65535 to 0, for
        // example, so the second result cannot be left over from the first.
        rxCase.pfnSet(rxCase.iValue);
        EXPECT_EQ(rxCase.pfnRead(), rxCase.iStored) << rxCase.iValue;
    }

    // Without a network the command shows the limit; a networked client leaves that to the server.
    Output();
    GLYNT_Core::SetScoreLimit(25);
    EXPECT_EQ(Output(), Lines{"Score limit set to 25 points"});
    StartClient();
    GLYNT_Core::SetScoreLimit(30);
    // The client still stores the value in its own rules; what it leaves out is the printed line.
    EXPECT_EQ(rxRules.m_iScoreLimit, 30);
    EXPECT_EQ(Output(), Lines{});
}

TEST_F(GLYNT_Core_ConsoleTest, ServerSettingsApplyOnlyOnANetworkedServer)
{
    // Without a network the request is refused by its return value. On a client it is refused too,
    // and an assertion message gives the reason.
    EXPECT_FALSE(GLYNT_Core::ApplyServerSetting());
    EXPECT_FALSE(GLYNT_Core::GetSettingsChangePending());
    StartClient();
    AssertCapture xCapture;
    EXPECT_FALSE(GLYNT_Core::ApplyServerSetting());
    EXPECT_TRUE(xCapture.HasMessage("Can only be executed on server."));
    // A refused request must leave no pending mark, or the change would still count as waiting to
    // be sent.
    EXPECT_FALSE(GLYNT_Core::GetSettingsChangePending());
}

TEST_F(GLYNT_Core_ConsoleTest, RotationCommands)
{
    GLYNT_Core::ListRotation();
    EXPECT_EQ(Output(), Lines{"No maps in rotation."});

    struct Case
    {
        const char16_t* pwcName;
        const char* pcOutput;
    };
    // The name is looked up first and the game type checked second, so Nowhere and Docks fail with
    // different messages. The lookup ignores case and accepts a path with folder and extension,
    // while the message repeats the text as typed.
    const Case axCases[] = {
        {u"Nowhere", "Mission \"Nowhere\" unknown."},
        {u"Docks", "Map \"Docks\" not available for this game mode."},
        {u"quarry", "Mission quarry added to rotation."},
        {u"Environments\\Harbour.lvl", "Mission Environments\\Harbour.lvl added to rotation."},
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_Core::AddToRotation(rxCase.pwcName);
        EXPECT_EQ(Output(), Lines{rxCase.pcOutput});
    }
    // The first map of a rotation started without a network is the mission played next.
    EXPECT_EQ(Core().GetCurrentMission(), GLYNT_Mission_Table::FindMission(102));
    // Four names were tried and two accepted; the refused ones took no slot.
    EXPECT_EQ(Core().GetRotationSize(), 2u);

    // An empty name adds nothing and lists the rotation instead. RemoveFromRotation(0) below does
    // the same, since slots are numbered from 1.
    GLYNT_Core::AddToRotation(u"");
    // The listing shows display names: mission 102 appears as The Quarry, the text set for the
    // current language, while Harbour has no such text and shows its plain name. After two
    // additions the current slot is the second.
    const Lines xListing = {"-----------------", "Maps in rotation.", "-----------------", " 1 - The Quarry",
                            " 2 - Harbour",       "-----------------", "Current slot :  2 - Harbour",
                            "-----------------"};
    EXPECT_EQ(Output(), xListing);
    GLYNT_Core::RemoveFromRotation(0);
    EXPECT_EQ(Output(), xListing);
    {
        AssertCapture xCapture;
        // Slot 1 is in use, so this call gets past the listing case. It raises the assertion
        // message and the rotation keeps both maps.
        GLYNT_Core::RemoveFromRotation(1);
        EXPECT_TRUE(xCapture.HasMessage("Not implemented yet."));
        EXPECT_EQ(Core().GetRotationSize(), 2u);
    }

    // A full rotation takes no more and says so.
    for (u32 u = 2; u < GLYNT_MAX_ROTATION; ++u)
        Core().AddMapToRotation(GLYNT_Mission_Table::FindMission(104), false);
    // Two maps were already in the rotation and the loop started at 2, so it is now exactly full.
    Output();
    // Arena exists and fits capture the flag, so a lack of slots is the one reason left to refuse
    // it.
    GLYNT_Core::AddToRotation(u"Arena");
    EXPECT_EQ(Output(), Lines{"No free map rotation slots."});

    // Emptied before the client starts, so the size of 0 checked at the end shows that the
    // client's request for Quarry added nothing.
    GLYNT_Core::ClearRotation();
    EXPECT_EQ(Core().GetRotationSize(), 0u);

    // A networked client leaves the rotation to the server.
    StartClient();
    GLYNT_Core::ListRotation();
    GLYNT_Core::AddToRotation(u"Quarry");
    GLYNT_Core::RemoveFromRotation(0);
    // The count constructor makes three equal lines, one for each of the three calls above.
    EXPECT_EQ(Output(), Lines(3, "commands only runs on server."));
    EXPECT_EQ(Core().GetRotationSize(), 0u);
}

TEST_F(GLYNT_Core_ConsoleTest, MissionsOfTheGameType)
{
    GLYNT_Core::ListMapsForMode();
    const Lines xOutput = Output();
    // An ASSERT, because the lines below index into the output. Four heading lines come first, the
    // three fitting missions are at 4 to 6, and two closing lines follow, the last one empty.
    ASSERT_EQ(xOutput.size(), 9u);
    EXPECT_EQ(xOutput[2], "Maps available for current game mode");
    // Newest first, as the table keeps them.
    EXPECT_EQ(Lines(xOutput.begin() + 4, xOutput.begin() + 7), (Lines{"Arena", "Harbour", "Quarry"}));
    EXPECT_EQ(xOutput.back(), "");

    struct Case
    {
        u32 uMission;
        const char* pcText;
    };
    // Tags follow the mask bits from low to high, each with a space after it. Mission 103 has bits
    // 4 and 9, giving -CTF and -DM. Bits 2 and 9 share the tag -DM, so it appears twice among the
    // ten tags of mission 104.
    const Case axCases[] = {
        {100, "-CAMP "},
        {103, "-CTF -DM "},
        {104, "-DM -TDM -CTF -KOTH -S&D -A&D -FB -DM -TAG -TTAG "},
    };
    for (const Case& rxCase : axCases)
    {
        // The longest text, that of mission 104, has 49 characters and fits with its terminator.
        char16_t awcText[64];
        GLYNT_Core::GetModeListText(GLYNT_Mission_Table::FindMission(rxCase.uMission), awcText, 64);
        EXPECT_EQ(Narrow(awcText), rxCase.pcText);
    }
    // Room for seven characters and the terminator. The text is cut in the middle of -TDM and
    // still ends properly.
    char16_t awcShort[8];
    GLYNT_Core::GetModeListText(GLYNT_Mission_Table::FindMission(104), awcShort, 8);
    EXPECT_EQ(Narrow(awcShort), "-DM -TD");
}

TEST_F(GLYNT_Core_ConsoleTest, GiveWeaponListsTheWeaponsAndChecksTheIndex)
{
    // The weapon names are the game's texts.
    TempFolder xFolder;
    // The position in this vector is the text ID, so it must reach past the highest ID used. IDs
    // without a name here stay empty.
    std::vector<std::u16string> xTexts(1514, u"");
    const std::pair<u32, const char16_t*> axNames[] = {{269, u"M16"}, {270, u"M16 M203"}, {273, u"Dashkov 12"},
                                                       {279, u"AT4"}};
    for (const auto& rxName : axNames)
        xTexts[rxName.first] = rxName.second;
    Tevra_ChunkWriter xWriter;
    Tevra_ContentChunks::WriteLocalText(xWriter, xTexts);
    xWriter.WriteEndMarker();
    ASSERT_TRUE(xWriter.SaveToFile(xFolder / "texts.tvx"));
    // File access has to be running before the texts are read from the file just saved.
    Tevra_FileAccess::Initialise();
    ASSERT_TRUE(Tevra_LocalisedText::Initialise((xFolder / "texts.tvx").c_str(), 6));

    // The true flag asks for the list, so the index 0 is not checked as a weapon here.
    GLYNT_Core::GiveWeapon(0, 0, true);
    const Lines xList = Output();
    ASSERT_EQ(xList.size(), 3u + 21u + 3u);
    EXPECT_EQ(xList[1], "Weapon list");
    EXPECT_EQ(xList[3], " 1 - M16");
    EXPECT_EQ(xList[13], "11 - M16 M203");
    EXPECT_EQ(xList[23], "21 - AT4");
    // The player's default load: the M16 with M203 and the Dashkov.
    EXPECT_EQ(Lines(xList.end() - 3, xList.end()),
              (Lines{"Weapon load for player 0", "Primary : M16 M203", "Sidearm : Dashkov 12"}));

    // Valid indices run from 1 to 21; these are the values just outside both ends and a negative
    // one.
    for (s32 iIndex : {0, 22, -1})
    {
        GLYNT_Core::GiveWeapon(0, iIndex, false);
        EXPECT_EQ(Output(), Lines{"Invalid weapon index"}) << iIndex;
    }
    // Index 1 passes the index check, so the call gets as far as the check for a started game.
    GLYNT_Core::GiveWeapon(0, 1, false);
    EXPECT_EQ(Output(), Lines{"Failed to give weapon. the game hasn't started yet."});

    // The texts are released before the file access they were read through.
    Tevra_LocalisedText::Shutdown();
    Tevra_FileAccess::Shutdown();
}


namespace
{
// The same operations in a running game: the engine and the game started over small levels.
class GLYNT_Core_ConsoleGameTest : public GameCoreTest
{
protected:
    // Hosts a deathmatch on Depot and plays until the rules run the game.
    void HostAndPlay()
    {
        HostGame();
        ASSERT_TRUE(RunUntil([] { return GLYNT_Game_State::IsInPlay(); }));
        // Drops what starting the game printed, so a test's first comparison sees its own output.
        Output();
    }
    static GLYNT_Core_Data& Core() { return GLYNT_Core::GetCoreData(); }
    static const GLYNT_Mission* Mission(const char* pcName) { return GLYNT_Mission_Table::FindMissionByName(pcName); }
};

// Counts all settings messages recorded for one machine since the transport was last cleared. The
// total runs on, so a second message shows as 2.
u32 CountSettingsSent(const FakeNetworkTransport& rxTransport, u32 uMachine)
{
    u32 uCount = 0;
    for (const FakeSentMessage& rxMessage : rxTransport.MessagesTo(uMachine))
        uCount += rxMessage.uMessageId == GLYNT_MSG_GAME_SETTINGSSET ? 1 : 0;
    return uCount;
}
} // namespace

TEST_F(GLYNT_Core_ConsoleGameTest, AServerLimitReachesTheClientsOncePerCoolDown)
{
    HostAndPlay();
    s32 iMachine = 0;
    const Tevra_Guid uPlayer = ConnectMachine(iMachine);
    // Settings go to the players in the game: this machine's joins first.
    FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer,
                JoinBlock(uPlayer, "Depot"));
    Frame();
    // Clears the messages of the join, which would otherwise be counted with those for the limit.
    m_xTransport.Clear();
    GLYNT_Core::SetScoreLimit(10);
    Frame();
    EXPECT_EQ(CountSettingsSent(m_xTransport, static_cast<u32>(iMachine)), 1u);

    // Changes within the next 5 s wait; the first frame after the cool-down sends them together.
    GLYNT_Core::SetTimeLimit(15);
    // A request made during the cool-down is still accepted and returns true; it is the sending
    // that waits.
    EXPECT_TRUE(GLYNT_Core::ApplyServerSetting());
    u32 uFrames = 0;
    // The limit of 100 frames lets the test fail at the count below instead of looping forever
    // when no second message comes.
    while (CountSettingsSent(m_xTransport, static_cast<u32>(iMachine)) == 1 && uFrames < 100)
    {
        Frame();
        ++uFrames;
    }
    EXPECT_EQ(CountSettingsSent(m_xTransport, static_cast<u32>(iMachine)), 2u);
    // A frame is 0.1 s, so 5 s are 50 frames; the bounds leave a little room for where in a frame
    // the cool-down starts and ends.
    EXPECT_GE(uFrames, 49u);
    EXPECT_LE(uFrames, 52u);
    EXPECT_FALSE(GLYNT_Core::GetSettingsChangePending());
}

TEST_F(GLYNT_Core_ConsoleGameTest, ConnectAndDisconnect)
{
    GLYNT_Core::Disconnect();
    EXPECT_EQ(Output(), Lines{"fail to disconnect. Not in game."});

    GLYNT_Core::SetCurrentMission(Mission("Depot"));
    // Set on purpose, so the check after Connect shows that a new game starts without a change
    // left waiting.
    GLYNT_Core::SetSettingsChangePending(true);
    GLYNT_Core::Connect();
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_INGAME);
    EXPECT_FALSE(GLYNT_Core::GetSettingsChangePending());
    // The core state is INGAME as soon as Connect returns, but the join itself takes some frames.
    ASSERT_TRUE(RunUntil([] { return GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; }));
    GLYNT_Core::Connect();
    EXPECT_EQ(Output(), Lines{"Already in game. Disconnect first"});

    // The reason is recorded at once, while leaving the game happens over the following frames,
    // here at most 20.
    GLYNT_Core::Disconnect();
    EXPECT_EQ(GLYNT_Core_State::GetReason(), GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND);
    EXPECT_TRUE(RunUntil([] { return GLYNT_Core::GetCoreState() != GLYNT_Core::GLYNT_CORE_STATE_INGAME; }, 20));
}

TEST_F(GLYNT_Core_ConsoleGameTest, MapChangesWaitForPlayAndFollowTheRotation)
{
    // Not in game and without a network a map is simply chosen.
    GLYNT_Core::SetMap(u"yard");
    EXPECT_EQ(GLYNT_Core::GetCurrentMission(), Mission("Yard"));
    GLYNT_Core::SetMap(u"Nowhere");
    EXPECT_EQ(Output(), Lines{"Map \"Nowhere\" not available for this game mode."});

    // Hosts step by step instead of through HostAndPlay, to stop where the game is running but not
    // yet in play. Map commands are refused in that span.
    GLYNT_Core::GetCoreData().RequestHost();
    GLYNT_Core::SetEnvironmentPath("Depot");
    UseFakeTransport();
    ASSERT_TRUE(RunUntil([] { return GLYNT_Game_State::IsRunning(); }));
    ASSERT_FALSE(GLYNT_Game_State::IsInPlay());
    // With a map in the rotation, NextMap cannot fail for an empty one, so its refusal comes from
    // the state of the game.
    Core().AddMapToRotation(Mission("Yard"), false);
    Output();
    GLYNT_Core::RestartMap();
    GLYNT_Core::SetMap(u"Yard");
    GLYNT_Core::NextMap(false);
    EXPECT_EQ(Output(), Lines(3, "Can't execute command right now. wait a bit..."));

    ASSERT_TRUE(RunUntil([] { return GLYNT_Game_State::IsInPlay(); }));
    GLYNT_Core::RestartMap();
    // The restart takes effect within the call, and the game returns to play by itself.
    EXPECT_EQ(GLYNT_Game_State::GetState(), GLYNT_Game_State::GLYNT_GAME_RULE_STATE_RESTARTING);
    ASSERT_TRUE(RunUntil([] { return GLYNT_Game_State::IsInPlay(); }));

    Core().ClearRotation();
    GLYNT_Core::NextMap(false);
    GLYNT_Core::NextMap(true);
    EXPECT_EQ(Output(), Lines(2, "No maps in rotation."));
    Core().AddMapToRotation(Mission("Yard"), false);
    GLYNT_Core::NextMap(true);
    EXPECT_EQ(Output(), Lines{"Next Map : Yard"});

    // During play the map does not change on the spot. The mission is stored as the next one and
    // the current game is ended.
    GLYNT_Core::SetMap(u"YARD");
    EXPECT_EQ(GLYNT_Core_State::GetNextMission(), Mission("Yard"));
    EXPECT_TRUE(GLYNT_Game_State::HasGameEnded());
}

TEST_F(GLYNT_Core_ConsoleGameTest, ClockShowsTheTimeLeftOrElapsed)
{
    GLYNT_Core::ShowClock();
    EXPECT_EQ(Output(), Lines{"Can't execute command. Game not running."});

    HostAndPlay();
    // A limit of 0 means no time limit, so the game cannot end while the clock is brought to a
    // known value.
    Core().GetCurrentGameRules().m_iTimeLimit = 0;
    GLYNT_Game_State::ResetGameClock();
    Frames(25);
    // 25 frames of 0.1 s give about 2.5 s. Keeping well inside the third second makes the whole
    // seconds expected below certain.
    ASSERT_GE(GLYNT_Game_State::GetClockElapsed(), 2.0f);
    ASSERT_LT(GLYNT_Game_State::GetClockElapsed(), 3.0f);

    struct Case
    {
        s32 iMinutes;
        const char* pcOutput;
    };
    // With about 2.5 s elapsed, a limit of 0 shows 2 s. 500 minutes would be 30000 s, and 10000 s
    // is 2:46:40. One minute leaves 57.5 s, shown as 57. The one-minute case comes last because
    // its limit stays set for the end of the test.
    const Case axCases[] = {
        {0, "Time elapsed since start of the game : 0:00:02"},
        {500, "Time left in the game : 2:46:40"}, // held at 10000 s
        {1, "Time left in the game : 0:00:57"},   // a minute less what has passed
    };
    for (const Case& rxCase : axCases)
    {
        // No frame runs between the cases, so all three see the same elapsed time.
        Core().GetCurrentGameRules().m_iTimeLimit = rxCase.iMinutes;
        GLYNT_Core::ShowClock();
        EXPECT_EQ(Output(), Lines{rxCase.pcOutput}) << rxCase.iMinutes;
    }

    // Once the limit has passed, nothing is left.
    ASSERT_TRUE(RunUntil([] { return GLYNT_Game_State::HasGameEnded(); }, 700));
    // The time left stops at zero and does not turn negative.
    GLYNT_Core::ShowClock();
    EXPECT_EQ(Output(), Lines{"Time left in the game : 0:00:00"});
}

TEST_F(GLYNT_Core_ConsoleGameTest, GivingAWeaponInAStartedGameSaysItCannot)
{
    HostAndPlay();
    // The local player's server half without an inventory (as before its first spawn).
    GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(Tevra_Network::GetClientID());
    ASSERT_TRUE(pxPlayer);
    pxPlayer->SetServerInventory(nullptr);
    m_xTransport.Clear();
    // Index 3 is valid and the game has started, so the missing inventory is what stops the call.
    GLYNT_Core::GiveWeapon(0, 3, false);
    EXPECT_EQ(Output(), Lines{"Failed to give weapon. Players have no inventory yet."});
    // Nothing is asked of the player: no message leaves, the game plays on.
    Frames(3);
    EXPECT_TRUE(GameMessages(m_xTransport.m_xMessages).empty());
    EXPECT_EQ(GLYNT_Game_State::GetState(), GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING);
}

TEST_F(GLYNT_Core_ConsoleGameTest, GivingAWeaponPutsItInTheLocalPlayersServerInventory)
{
    HostAndPlay();
    // The join made the local player's server half, with an inventory from its loadout; his placement gives him a
    // fresh one, so the weapon is given once he is in play.
    GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(Tevra_Network::GetClientID());
    ASSERT_TRUE(pxPlayer);
    // Waiting comes before GetInventory below; a pointer taken earlier would be to the inventory
    // that the placement replaces.
    ASSERT_TRUE(RunUntil([&] { return pxPlayer->IsPlayerInPlay(false); }, 100));
    Output();
    GLYNT_ServerInventory_System* pxInventory = pxPlayer->GetInventory();
    ASSERT_TRUE(pxInventory);
    // The game makes no controller for its local player yet, so the collect message finds no one to tell.
    AssertCapture xNoController;
    GLYNT_Core::GiveWeapon(0, 3, false); // the Barret
    Frames(1);
    // Success prints nothing, so the evidence is the weapon's count in the inventory.
    EXPECT_TRUE(Output().empty());
    EXPECT_EQ(pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_BARRET), 1u);
}
