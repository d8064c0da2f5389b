// The client's console set: where its requests are refused, the local player's choices by name, and the switches
// that reach the renderer, the HUD and the statistics overlay.

#include "Game/Independent/Startup/GLYNT_Console.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_StatisticsOverlay.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Startup/Tevra_Core.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Support/GameConsoleTest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Flags are combined by bitwise or, and a command runs only when the pinned context holds what it
// asks for. This set has no server bit, so "ZPass 1" is refused under it and accepted under
// HOST_IN_GAME.
constexpr u32 CLIENT_IN_GAME = GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_CLIENT;
constexpr u32 HOST_IN_GAME = CLIENT_IN_GAME | GLYNT_Console::CONTEXT_SERVER;

// Each line runs under a context pinned just for it, so one test can mix front-end, client and
// host cases. Run is static and keeps nothing between calls; whatever a command changes stays
// changed for the next line.
class ClientConsoleTest : public GameConsoleTestBase
{
protected:
    // Runs the line in the context; what it printed.
    static std::vector<std::string> Run(const char16_t* pwcLine, u32 uContext)
    {
        GLYNT_Console::PinContext(uContext);
        // The console's output accumulates, so it is emptied first and the returned lines belong
        // to this command alone.
        Tevra_CommandConsole::ClearOutput();
        bool bResult = false;
        // A refused command still counts as an executed line, so true is expected here even for
        // refusals. What happened has to be read from the printed lines; bResult is only passed
        // because the call needs it.
        EXPECT_TRUE(Tevra_CommandConsole::ExecuteLine(pwcLine, bResult, nullptr));
        return ConsoleOutputLines();
    }
};
} // namespace

// Each request is refused, with its reason, where it cannot be met; nothing is stored.
TEST_F(ClientConsoleTest, RequestsAreRefusedWhereTheyCannotBeMet)
{
    // The first three rows fail on the context alone. The others have the right context and are
    // stopped by the command itself, by the game type, an unknown name or the absent player.
    const struct
    {
        const char16_t* pwcLine;
        u32 uContext;
        // Set before each line because some answers depend on it: "Team rangers" is refused for
        // its mode under FFA, while "Team bluebirds" runs under TDM so that the name is what
        // fails.
        s32 eGameType;
        const char* pcSaid;
    } axCases[] = {
        {u"Suicide", GLYNT_Console::CONTEXT_FRONTEND, GLYNT_GAME_TYPE_DM,
         "This command can only be executed when In game."},
        {u"Suicide", GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER, GLYNT_GAME_TYPE_DM,
         "This command can only be executed when is a client."},
        {u"ZPass 1", CLIENT_IN_GAME, GLYNT_GAME_TYPE_DM, "This command can only be executed when is the server."},
        // No game runs and no local player is here.
        {u"Suicide", CLIENT_IN_GAME, GLYNT_GAME_TYPE_DM, "Can't execute command right now. wait a bit..."},
        {u"Spectate", CLIENT_IN_GAME, GLYNT_GAME_TYPE_DM, "No local player to ask for."},
        {u"Checkpoint", CLIENT_IN_GAME, GLYNT_GAME_TYPE_DM, "Can only save in single-player and coop modes."},
        {u"Team rangers", CLIENT_IN_GAME, GLYNT_GAME_TYPE_FFA, "Teams can only be chosen in team games."},
        {u"Team bluebirds", CLIENT_IN_GAME, GLYNT_GAME_TYPE_TDM, "\"bluebirds\" is not a known team."},
        {u"PlayerSkill wizard", CLIENT_IN_GAME, GLYNT_GAME_TYPE_DM, "\"wizard\" is not a known skill."},
        {u"PlayerSkill Sniper", CLIENT_IN_GAME, GLYNT_GAME_TYPE_DM, "No local player to choose for."},
        {u"GiveAmmo", CLIENT_IN_GAME, GLYNT_GAME_TYPE_DM, "No player of this machine has an inventory here to refill."},
    };
    // The "No local player" rows hold only while this is null, so the test stops here if a player
    // exists.
    ASSERT_EQ(GLYNT_Game_Core::GetLocalPlayer(0), nullptr) << "no game runs here";
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    // A copy, not a reference: the comparison at the end would otherwise hold the settings against
    // themselves and pass whatever the commands did.
    const GLYNT_MPSettings xBefore = rxData.GetPlayerSettings(0).m_xMPSettings;
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcSaid);
        rxData.SetGameType(rxCase.eGameType);
        const std::vector<std::string> xSaid = Run(rxCase.pwcLine, rxCase.uContext);
        // Calling front() on an empty vector is undefined, so a command that printed nothing ends
        // the test here.
        ASSERT_FALSE(xSaid.empty());
        EXPECT_EQ(xSaid.front(), rxCase.pcSaid);
    }
    const GLYNT_MPSettings& rxAfter = rxData.GetPlayerSettings(0).m_xMPSettings;
    // "PlayerSkill Sniper" names a valid skill and is still refused, so this also shows that a
    // good name is not stored before the player is looked up.
    EXPECT_EQ(rxAfter.m_uSkill, xBefore.m_uSkill);
    EXPECT_EQ(rxAfter.m_uTeam, xBefore.m_uTeam);
}

TEST_F(ClientConsoleTest, SkillsAndClassesAreListedByTheirConsoleNames)
{
    // Skills count from 0 in the order they are listed: medic 0, assault 1, gunner 2, sniper 3.
    // Setting 3 must therefore print "sniper" as the current one.
    GLYNT_Core_Data::Get().SetSkill(0, 3);
    // Without a name the command changes nothing and prints the current choice and then the list.
    // The whole vector is compared, so an extra, missing or reordered line fails.
    EXPECT_EQ(Run(u"PlayerSkill", CLIENT_IN_GAME),
              (std::vector<std::string>{"player skill: sniper", "Available skills", "- (medic)", "- (assault)",
                                        "- (gunner)", "- (sniper)"}));
    GLYNT_Core_Data::Get().SetClass(0, 0);
    EXPECT_EQ(Run(u"PlayerClass", CLIENT_IN_GAME),
              (std::vector<std::string>{"player Class: veteran", "Available Classs", "- (veteran)", "- (regular)"}));
}

// The switches reach the systems that read them, where they may be changed.
TEST_F(ClientConsoleTest, SwitchesReachTheRendererTheHUDAndTheOverlay)
{
    // The rows run in order and build on each other. "cl_bOutlineHUD" carries no number and flips
    // its switch, so the first of its rows expects on and the second off; swapping or dropping one
    // breaks the other. The pairs end on the value the later tests should find.
    const struct
    {
        const char16_t* pwcLine;
        u32 uContext;
        // A plain function pointer, so static getters and lambdas without captures fit the same
        // column. It is called after the line has run and reads the live setting, not the printed
        // text.
        bool (*pfnIsOn)();
        bool bOn;
        const char* pcSaid; // the last line; empty: none checked
    } axCases[] = {
        {u"Wireframe 1", CLIENT_IN_GAME, [] { return Tevra_Core::GetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME); },
         true, "wireframe mode : on"},
        {u"Wireframe 0", CLIENT_IN_GAME, [] { return Tevra_Core::GetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME); },
         false, "wireframe mode : off"},
        {u"ModLink 0", CLIENT_IN_GAME, &Tevra_Module_System::GetModuleLinking, false, "module linking : off"},
        {u"ModLink 1", CLIENT_IN_GAME, &Tevra_Module_System::GetModuleLinking, true, "module linking : on"},
        {u"ZPass 1", HOST_IN_GAME, &Tevra_Platform_Render::GetZPass, true, "Z Pass : on"},
        {u"ZPass 0", HOST_IN_GAME, &Tevra_Platform_Render::GetZPass, false, "Z Pass : off"},
        {u"Shadows 0", CLIENT_IN_GAME, [] { return Tevra_Direct3D_UserOptions::GetSmoothSkinShadows() != 0; }, false,
         "Shadows : 'off'"},
        {u"Shadows 1", CLIENT_IN_GAME,
         [] {
             // One number switches three settings. With each at 1 the sum is 1 + 1 + 1 = 3; if one
             // stayed at 0 beside two at 1, the sum would be 2 and the row would fail.
             return Tevra_Direct3D_UserOptions::GetObjectShadows() + Tevra_Direct3D_UserOptions::GetSmoothSkinShadows() +
                        Tevra_Direct3D_UserOptions::GetObjectHierarchyShadows() ==
                    3;
         },
         true, "Shadows : 'on'"},
        {u"HideHUD2D 1", GLYNT_Console::CONTEXT_FRONTEND, [] { return GLYNT_HUD::s_bHideHUD2D; }, false,
         "This command can only be executed when In game."},
        {u"HideHUD2D 1", CLIENT_IN_GAME, [] { return GLYNT_HUD::s_bHideHUD2D; }, true, "Hide 2D HUD : 'on'"},
        {u"HideHUD2D 0", CLIENT_IN_GAME, [] { return GLYNT_HUD::s_bHideHUD2D; }, false, "Hide 2D HUD : 'off'"},
        {u"HideHUDWeapon 1", CLIENT_IN_GAME, [] { return GLYNT_HUD::s_bHideHUDWeapon; }, true,
         "Hide Weapon HUD : 'on'"},
        {u"HideHUDWeapon 0", CLIENT_IN_GAME, [] { return GLYNT_HUD::s_bHideHUDWeapon; }, false,
         "Hide Weapon HUD : 'off'"},
        {u"cl_bOutlineHUD", CLIENT_IN_GAME, [] { return GLYNT_HUD::s_bOutlineHUD; }, true,
         "Outline HUD item rectangle placement. (cl_bOutlineHUD = 'on')"},
        {u"cl_bOutlineHUD", CLIENT_IN_GAME, [] { return GLYNT_HUD::s_bOutlineHUD; }, false,
         "Outline HUD item rectangle placement. (cl_bOutlineHUD = 'off')"},
        {u"HiRes3dScreenShots 1", CLIENT_IN_GAME, [] { return true; }, true,
         "3D screen shot system is using hi-res screenshots"},
        {u"HiRes3dScreenShots 0", CLIENT_IN_GAME, [] { return true; }, true,
         "3D screen shot system is not using hi-res screenshots"},
        {u"cl_bShowFPS 1", CLIENT_IN_GAME, [] { return GLYNT_StatisticsOverlay::s_bShowFPS; }, true, ""},
        {u"cl_bShowFPS 0", CLIENT_IN_GAME, [] { return GLYNT_StatisticsOverlay::s_bShowFPS; }, false, ""},
        {u"cl_bShowCameraOri 1", CLIENT_IN_GAME, [] { return GLYNT_StatisticsOverlay::s_bShowCameraOri; }, true, ""},
        {u"cl_bShowCameraOri 0", CLIENT_IN_GAME, [] { return GLYNT_StatisticsOverlay::s_bShowCameraOri; }, false, ""},
        {u"TestWeapon 12", CLIENT_IN_GAME, [] { return *GLYNT_ClientEntity_Human::GetWeaponOverrideVariable() == 12; },
         true, ""},
        {u"TestWeapon -1", CLIENT_IN_GAME, [] { return *GLYNT_ClientEntity_Human::GetWeaponOverrideVariable() == -1; },
         true, ""},
    };
    for (const auto& rxCase : axCases)
    {
        std::string xLine;
        // The trace needs narrow text. Cutting each unit down to a char loses nothing here because
        // the lines in the table are plain ASCII.
        for (const char16_t* pwc = rxCase.pwcLine; *pwc; ++pwc)
            xLine += static_cast<char>(*pwc);
        SCOPED_TRACE(xLine);
        const std::vector<std::string> xSaid = Run(rxCase.pwcLine, rxCase.uContext);
        EXPECT_EQ(rxCase.pfnIsOn(), rxCase.bOn);
        // An empty expectation skips the text check, and the row then rests on the switch alone.
        if (*rxCase.pcSaid)
        {
            ASSERT_FALSE(xSaid.empty());
            // The last line is compared, where the refusal test takes the first, so a command may
            // print other lines before its result.
            EXPECT_EQ(xSaid.back(), rxCase.pcSaid);
        }
    }
}

// The network's lines belong to a game over the external network; the frame rate and the cameras to any.
TEST(StatisticsOverlay, LinesFollowTheirSwitches)
{
    char16_t awcLines[GLYNT_StatisticsOverlay::MAX_LINES][GLYNT_StatisticsOverlay::LINE_CHARS];
    GLYNT_StatisticsOverlay::s_bShowNetLatency = true;
    GLYNT_StatisticsOverlay::s_bShowNetBandwidth = true;
    // Both network switches are on, yet no line is built, because no game over an external network
    // is running. The count also relies on the other switches being off at this point.
    EXPECT_EQ(GLYNT_StatisticsOverlay::BuildLines(awcLines, GLYNT_StatisticsOverlay::MAX_LINES), 0u);
    GLYNT_StatisticsOverlay::s_bShowFPS = true;
    // The two network switches are still on, so a count of exactly 1 shows that only the frame
    // rate was added. The assertion also guards the read of awcLines[0] below.
    ASSERT_EQ(GLYNT_StatisticsOverlay::BuildLines(awcLines, GLYNT_StatisticsOverlay::MAX_LINES), 1u);
    // Only the five leading characters are compared, since the figure after them depends on the
    // timing of the run.
    EXPECT_EQ(std::u16string(awcLines[0]).substr(0, 5), u"FPS: ");
    // The switches are static and would outlive this test, which has no fixture to put them back.
    GLYNT_StatisticsOverlay::s_bShowFPS = GLYNT_StatisticsOverlay::s_bShowNetLatency =
        GLYNT_StatisticsOverlay::s_bShowNetBandwidth = false;
    // 0.95 at the size the layout was made for; a screen twice as large both ways doubles it.
    EXPECT_FLOAT_EQ(GLYNT_StatisticsOverlay::GetTextScale(1024.0f, 768.0f), 0.95f);
    EXPECT_FLOAT_EQ(GLYNT_StatisticsOverlay::GetTextScale(2048.0f, 1536.0f), 1.9f);
}
