// The host's check of the kit a player's machine asks for: a table of kits under team deathmatch rules, the rules'
// restrictions and skill limits, the games that restrict nothing, and the check reaching the players' state
// machines once the game's links are installed.

#include "Game/Independent/Startup/GLYNT_Game_State.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerState_Server.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Players.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/FakeServerPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr Tevra_Guid CHOOSER = 1001;
constexpr s32 CHOICE_MEDIC = 0;
constexpr s32 CHOICE_ASSAULT = 1;
constexpr s32 CHOICE_GUNNER = 2;
constexpr s32 CHOICE_SNIPER = 3;

GLYNT_PlayerInfo ChoiceKit(s32 iSkill, s32 ePrimary, s32 eSidearm, s32 eEquipment, s32 iTeam = GLYNT_TEAM_MP_ALPHA)
{
    GLYNT_PlayerInfo xInfo;
    xInfo.SetSkill(iSkill);
    xInfo.SetWeapon(0, ePrimary);
    xInfo.SetWeapon(1, eSidearm);
    xInfo.SetWeapon(2, eEquipment);
    xInfo.SetTeam(iTeam);
    return xInfo;
}

GLYNT_Core_Data_GameRules& ChoiceRules()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules();
}

class GameStateChoicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        // The host, whose server players the skill limits count.
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, &Consume, &Consume, 1, 8, 4, nullptr));
        Tevra_Entity_System::Init();
        GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_TDM);
        ChoiceRules().SetDefaults(GLYNT_GAME_TYPE_TDM);
        ASSERT_TRUE(ChoiceRules().m_bMultiplayerRules && ChoiceRules().m_bTeamGame);
    }
    void TearDown() override
    {
        m_xPlayers.clear();
        Tevra_Entity_System::Shutdown();
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }
    static bool Consume(Tevra_Message*) { return true; }

    CoreDataGuard m_xGuard;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    std::vector<std::unique_ptr<FakeServerActor>> m_xPlayers;
};
} // namespace

// Each weapon choice must be one the player's skill may pick for its slot; the rest of the record passes as it is.
TEST_F(GameStateChoicesTest, AKitIsTakenOnlyWhenEveryChoiceIsTheSkillsForItsSlot)
{
    struct Case
    {
        const char* pcName;
        GLYNT_PlayerInfo xKit;
        bool bTaken;
    };
    const Case axCases[] = {
        {"assault rifle, pistol, satchels",
         ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL), true},
        {"gunner's machine gun and AT4",
         ChoiceKit(CHOICE_GUNNER, GLYNT_WEAPON_M60, GLYNT_WEAPON_DASHKOV12, GLYNT_WEAPON_AT4), true},
        {"sniper's rifle and claymores",
         ChoiceKit(CHOICE_SNIPER, GLYNT_WEAPON_M24, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_CLAYMORE), true},
        {"the request for either team",
         ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_CAR15, GLYNT_WEAPON_SHOTGUN, GLYNT_WEAPON_SATCHEL,
                   GLYNT_TEAM_MP_AUTOASSIGN),
         true},
        {"assault with a machine gun",
         ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M60, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL), false},
        {"assault with an AT4", ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4),
         false},
        {"gunner with a sniper rifle",
         ChoiceKit(CHOICE_GUNNER, GLYNT_WEAPON_BARRET, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4), false},
        {"a rifle as the sidearm", ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M16, GLYNT_WEAPON_M16, GLYNT_WEAPON_SATCHEL),
         false},
        {"a pistol as the equipment",
         ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_COLT45), false},
        {"a weapon never offered",
         ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_AK47, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL), false},
        {"empty hands", ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_EMPTYHANDS, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL),
         false},
        {"a mounted gun", ChoiceKit(CHOICE_GUNNER, GLYNT_WEAPON_MINIGUN, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4), false},
        {"a team of no side",
         ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL, GLYNT_TEAM_USARMY),
         false},
        // The medic's slot has no choice of his among the types of five bits: it takes its fallback, or his
        // medipack, which the third choice carries.
        {"medic with the fallback",
         ChoiceKit(CHOICE_MEDIC, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL), true},
        {"medic with the medipack",
         ChoiceKit(CHOICE_MEDIC, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_MEDIPACK), true},
        {"assault with the medipack",
         ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_MEDIPACK), false},
        {"medic with claymores", ChoiceKit(CHOICE_MEDIC, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_CLAYMORE),
         false},
        {"medic with a sniper rifle",
         ChoiceKit(CHOICE_MEDIC, GLYNT_WEAPON_M24, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL), false},
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_PlayerInfo xInfo = rxCase.xKit;
        EXPECT_EQ(GLYNT_Game_State::ValidatePlayerInfo(CHOOSER, xInfo), rxCase.bTaken) << rxCase.pcName;
        if (!rxCase.bTaken)
            continue;
        for (u32 u = 0; u < 3; ++u)
            EXPECT_EQ(xInfo.GetWeapon(u), rxCase.xKit.GetWeapon(u)) << rxCase.pcName;
        // The request for either side is answered with one.
        if (rxCase.xKit.GetTeam() == GLYNT_TEAM_MP_AUTOASSIGN)
            EXPECT_TRUE(xInfo.GetTeam() == GLYNT_TEAM_MP_ALPHA || xInfo.GetTeam() == GLYNT_TEAM_MP_BETA);
        else
            EXPECT_EQ(xInfo.GetTeam(), rxCase.xKit.GetTeam()) << rxCase.pcName;
    }
}

// What the host's rules take away is refused: a restricted weapon or skill, and a skill whose limit the player's
// team has reached (the other team, and the player himself, do not count).
TEST_F(GameStateChoicesTest, TheRulesRestrictionsAndSkillLimitsHold)
{
    const GLYNT_PlayerInfo xAssault =
        ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL);
    const GLYNT_PlayerInfo xGunner = ChoiceKit(CHOICE_GUNNER, GLYNT_WEAPON_M60, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4);
    const auto Taken = [](GLYNT_PlayerInfo xInfo) { return GLYNT_Game_State::ValidatePlayerInfo(CHOOSER, xInfo); };
    const auto Restrict = [](s32 eWeapon, bool bRestricted) {
        ChoiceRules().SetWeaponRestricted(GLYNT_Core_Data_GameRules::GetRestrictedIndex(eWeapon), bRestricted);
    };
    ASSERT_TRUE(Taken(xAssault));
    ASSERT_TRUE(Taken(xGunner));

    Restrict(GLYNT_WEAPON_M16, true);
    EXPECT_FALSE(Taken(xAssault));
    Restrict(GLYNT_WEAPON_M16, false);
    Restrict(GLYNT_WEAPON_AT4, true);
    EXPECT_FALSE(Taken(xGunner));
    EXPECT_TRUE(Taken(xAssault));
    Restrict(GLYNT_WEAPON_AT4, false);
    ChoiceRules().SetSkillRestricted(CHOICE_GUNNER, true);
    EXPECT_FALSE(Taken(xGunner));
    ChoiceRules().SetSkillRestricted(CHOICE_GUNNER, false);

    ChoiceRules().SetSkillLimits(1u << CHOICE_GUNNER, 1);
    for (const Tevra_Guid uGuid : {CHOOSER, Tevra_Guid{1002}})
    {
        m_xPlayers.push_back(std::make_unique<FakeServerActor>(uGuid, GLYNT_TEAM_MP_ALPHA));
        m_xPlayers.back()->m_iSkill = CHOICE_GUNNER;
    }
    EXPECT_FALSE(Taken(xGunner));
    GLYNT_PlayerInfo xOtherTeam = xGunner;
    xOtherTeam.SetTeam(GLYNT_TEAM_MP_BETA);
    EXPECT_TRUE(Taken(xOtherTeam));
    m_xPlayers.pop_back();
    EXPECT_TRUE(Taken(xGunner));
}

// Without teams every player is on the deathmatch team whatever he asks; campaign games restrict nothing.
TEST_F(GameStateChoicesTest, OtherGamesCorrectTheTeamOrRestrictNothing)
{
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_FFA);
    ChoiceRules().SetDefaults(GLYNT_GAME_TYPE_FFA);
    ASSERT_TRUE(ChoiceRules().m_bMultiplayerRules && !ChoiceRules().m_bTeamGame);
    GLYNT_PlayerInfo xInfo = ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL);
    EXPECT_TRUE(GLYNT_Game_State::ValidatePlayerInfo(CHOOSER, xInfo));
    EXPECT_EQ(xInfo.GetTeam(), GLYNT_TEAM_DEATHMATCH);
    xInfo = ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M60, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL);
    EXPECT_FALSE(GLYNT_Game_State::ValidatePlayerInfo(CHOOSER, xInfo));

    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_SINGLEPLAYER);
    ChoiceRules().SetDefaults(GLYNT_GAME_TYPE_SINGLEPLAYER);
    ASSERT_FALSE(ChoiceRules().m_bMultiplayerRules);
    xInfo = ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_AK47, GLYNT_WEAPON_M60, GLYNT_WEAPON_AT4, GLYNT_TEAM_USARMY);
    EXPECT_TRUE(GLYNT_Game_State::ValidatePlayerInfo(CHOOSER, xInfo));
    EXPECT_EQ(xInfo.GetTeam(), GLYNT_TEAM_USARMY);
}

// The running game's players' state machines ask these rules: the game's player hooks install them, and take them
// out.
TEST_F(GameStateChoicesTest, TheGamesHooksGiveThePlayersStateMachinesTheseRules)
{
    GLYNT_PlayerInfo xOutside = ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M60, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4);
    GLYNT_PlayerInfo xInside = ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL);
    GLYNT_GameHooks_Players::Install();
    EXPECT_FALSE(GLYNT_PlayerState_World::Get().ValidatePlayerInfo(CHOOSER, xOutside));
    EXPECT_TRUE(GLYNT_PlayerState_World::Get().ValidatePlayerInfo(CHOOSER, xInside));
    GLYNT_GameHooks_Players::Remove();
    EXPECT_TRUE(GLYNT_PlayerState_World::Get().ValidatePlayerInfo(CHOOSER, xOutside));
}

// The join makes a player's choices valid rather than refusing him: each choice the rules do not allow becomes the
// first the skill may pick for its slot, a valid one stays, and a kit that needed no change says so.
TEST_F(GameStateChoicesTest, TheJoinMakesAKitValid)
{
    GLYNT_PlayerInfo xValid = ChoiceKit(CHOICE_GUNNER, GLYNT_WEAPON_M60, GLYNT_WEAPON_DASHKOV12, GLYNT_WEAPON_AT4);
    EXPECT_TRUE(GLYNT_Game_State::ValidateSpawnParams(CHOOSER, xValid));
    EXPECT_EQ(xValid.GetWeapon(0), GLYNT_WEAPON_M60);

    // An assault man with a machine gun, a rifle for a sidearm and a launcher, on no side.
    GLYNT_PlayerInfo xInfo = ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M60, GLYNT_WEAPON_M16, GLYNT_WEAPON_AT4,
                                       GLYNT_TEAM_USARMY);
    EXPECT_FALSE(GLYNT_Game_State::ValidateSpawnParams(CHOOSER, xInfo));
    EXPECT_EQ(xInfo.GetSkill(), CHOICE_ASSAULT);
    EXPECT_EQ(xInfo.GetTeam(), GLYNT_TEAM_MP_ALPHA);
    for (u32 uChoice = 0; uChoice < 3; ++uChoice)
        EXPECT_NE(xInfo.GetWeapon(uChoice), ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M60, GLYNT_WEAPON_M16,
                                                      GLYNT_WEAPON_AT4).GetWeapon(uChoice)) << uChoice;
    // What it became passes the check a respawn's choice meets.
    EXPECT_TRUE(GLYNT_Game_State::ValidatePlayerInfo(CHOOSER, xInfo));
    EXPECT_TRUE(GLYNT_Game_State::ValidateSpawnParams(CHOOSER, xInfo));
}

// A player asking for either side joins the one with fewer other players, on equal numbers the lower score, on
// equal scores alpha for an even GUID and beta for an odd one.
TEST_F(GameStateChoicesTest, APlayerAskingForEitherSideGetsTheBalancedOne)
{
    struct Case
    {
        u32 uAlpha;
        u32 uBeta;
        f32 fAlphaScore;
        Tevra_Guid uChooser;
        s32 iSide;
    };
    const Case axCases[] = {
        {0, 0, 0.0f, 1004, GLYNT_TEAM_MP_ALPHA}, {0, 0, 0.0f, 1005, GLYNT_TEAM_MP_BETA},
        {2, 1, 0.0f, 1004, GLYNT_TEAM_MP_BETA},  {1, 2, 0.0f, 1005, GLYNT_TEAM_MP_ALPHA},
        {1, 1, 3.0f, 1004, GLYNT_TEAM_MP_BETA},  {1, 1, -1.0f, 1005, GLYNT_TEAM_MP_ALPHA},
    };
    static f32 s_fAlphaScore = 0.0f;
    GLYNT_Game_State::SetTeamScoreSource([](s32 iTeam) { return iTeam == GLYNT_TEAM_MP_ALPHA ? s_fAlphaScore : 0.0f; });
    for (const Case& rxCase : axCases)
    {
        m_xPlayers.clear();
        Tevra_Guid uGuid = 1100;
        for (u32 u = 0; u < rxCase.uAlpha; ++u)
            m_xPlayers.push_back(std::make_unique<FakeServerActor>(uGuid++, GLYNT_TEAM_MP_ALPHA));
        for (u32 u = 0; u < rxCase.uBeta; ++u)
            m_xPlayers.push_back(std::make_unique<FakeServerActor>(uGuid++, GLYNT_TEAM_MP_BETA));
        s_fAlphaScore = rxCase.fAlphaScore;
        EXPECT_EQ(GLYNT_Game_State::PickAutoTeam(rxCase.uChooser), rxCase.iSide) << rxCase.uAlpha << rxCase.uBeta;
    }
    GLYNT_Game_State::SetTeamScoreSource(nullptr);
    // Outside team games there are no sides.
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_FFA);
    ChoiceRules().SetDefaults(GLYNT_GAME_TYPE_FFA);
    EXPECT_EQ(GLYNT_Game_State::PickAutoTeam(1004), GLYNT_TEAM_DEATHMATCH);
}

// Stepping wraps both ways over the choices the rules allow; a value not among them counts as the first.
TEST_F(GameStateChoicesTest, CyclingWrapsBothWaysOverTheAllowedChoices)
{
    bool bHasChoice = false;
    const s32 eFirst = GLYNT_Game_State::GetNextAvailableWeapon(GLYNT_WEAPON_EMPTYHANDS, 0, GLYNT_WEAPON_SLOT_PRIMARY,
                                                                CHOICE_ASSAULT, &bHasChoice);
    EXPECT_TRUE(bHasChoice);
    EXPECT_TRUE(GLYNT_Game_State::IsWeaponAllowed(eFirst, GLYNT_WEAPON_SLOT_PRIMARY, CHOICE_ASSAULT));
    const s32 eLast =
        GLYNT_Game_State::GetNextAvailableWeapon(eFirst, -1, GLYNT_WEAPON_SLOT_PRIMARY, CHOICE_ASSAULT, nullptr);
    EXPECT_NE(eLast, eFirst);
    EXPECT_EQ(GLYNT_Game_State::GetNextAvailableWeapon(eLast, 1, GLYNT_WEAPON_SLOT_PRIMARY, CHOICE_ASSAULT, nullptr),
              eFirst);
    // A restricted weapon is stepped over.
    ChoiceRules().SetWeaponRestricted(GLYNT_Core_Data_GameRules::GetRestrictedIndex(GLYNT_WEAPON_M16), true);
    for (s32 eWeapon = eFirst, i = 0; i < 20; ++i)
    {
        eWeapon = GLYNT_Game_State::GetNextAvailableWeapon(eWeapon, 1, GLYNT_WEAPON_SLOT_PRIMARY, CHOICE_ASSAULT,
                                                           nullptr);
        EXPECT_NE(eWeapon, GLYNT_WEAPON_M16);
    }
    ChoiceRules().SetWeaponRestricted(GLYNT_Core_Data_GameRules::GetRestrictedIndex(GLYNT_WEAPON_M16), false);

    // Teams: 4, 5 and spectators in turn, or only those the player's mask allows.
    s32 iTeam = GLYNT_TEAM_MP_ALPHA;
    EXPECT_TRUE(GLYNT_Game_State::GetNextAvailableTeam(CHOOSER, -1, iTeam, false, true, false, 0, &bHasChoice));
    EXPECT_EQ(iTeam, GLYNT_TEAM_MP_AUTOASSIGN);
    EXPECT_TRUE(GLYNT_Game_State::GetNextAvailableTeam(CHOOSER, 1, iTeam, false, true, false, 0, nullptr));
    EXPECT_EQ(iTeam, GLYNT_TEAM_MP_ALPHA);
    iTeam = GLYNT_TEAM_MP_ALPHA;
    EXPECT_TRUE(GLYNT_Game_State::GetNextAvailableTeam(CHOOSER, 1, iTeam, false, true, true, 0x6, &bHasChoice));
    EXPECT_EQ(iTeam, GLYNT_TEAM_MP_AUTOASSIGN); // not in the list: counts as the first (beta), one on
    EXPECT_FALSE(GLYNT_Game_State::GetNextAvailableTeam(CHOOSER, 1, iTeam, false, true, true, 0, nullptr));
    // Spectating he did not choose himself gets the balanced side (an odd GUID on an even game: beta).
    iTeam = GLYNT_TEAM_MP_AUTOASSIGN;
    EXPECT_TRUE(GLYNT_Game_State::GetNextAvailableTeam(CHOOSER, 0, iTeam, false, false, false, 0, nullptr));
    EXPECT_EQ(iTeam, GLYNT_TEAM_MP_BETA);

    // Every class full on his team: a report and class 1.
    ChoiceRules().SetSkillLimits(0xF, 1);
    m_xPlayers.push_back(std::make_unique<FakeServerActor>(CHOOSER, GLYNT_TEAM_MP_ALPHA));
    for (s32 iSkill = 0; iSkill < 4; ++iSkill)
    {
        m_xPlayers.push_back(std::make_unique<FakeServerActor>(1100 + iSkill, GLYNT_TEAM_MP_ALPHA));
        m_xPlayers.back()->m_iSkill = iSkill;
    }
    AssertCapture xCapture;
    EXPECT_EQ(GLYNT_Game_State::GetNextAvailableSkill(CHOOSER, 1, CHOICE_SNIPER, &bHasChoice), 1);
    EXPECT_TRUE(xCapture.HasMessage("Can't find any valid class at all."));
    // One class free again: the only choice.
    m_xPlayers.pop_back();
    EXPECT_EQ(GLYNT_Game_State::GetNextAvailableSkill(CHOOSER, 1, CHOICE_MEDIC, &bHasChoice), CHOICE_SNIPER);
    EXPECT_FALSE(bHasChoice);
}

// The teams a player may change to, by the sides' numbers, while the game is in play; with no spawn zone of his
// team the join's choice of one becomes none.
TEST_F(GameStateChoicesTest, TheTeamsAPlayerMayChangeToFollowTheSides)
{
    GLYNT_Game_State::Reset(true);
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING, false, true);
    EXPECT_EQ(GLYNT_Game_State::CanChangeTeam(CHOOSER), 0) << "not in the game";
    m_xPlayers.push_back(std::make_unique<FakeServerActor>(CHOOSER, GLYNT_TEAM_MP_ALPHA));
    struct Case
    {
        u32 uAlpha;
        u32 uBeta;
        u8 uMask;
    };
    const Case axCases[] = {{0, 0, 7}, {0, 2, 1}, {2, 0, 2}, {1, 1, 7}};
    for (const Case& rxCase : axCases)
    {
        m_xPlayers.resize(1);
        Tevra_Guid uGuid = 1200;
        for (u32 u = 0; u < rxCase.uAlpha; ++u)
            m_xPlayers.push_back(std::make_unique<FakeServerActor>(uGuid++, GLYNT_TEAM_MP_ALPHA));
        for (u32 u = 0; u < rxCase.uBeta; ++u)
            m_xPlayers.push_back(std::make_unique<FakeServerActor>(uGuid++, GLYNT_TEAM_MP_BETA));
        EXPECT_EQ(GLYNT_Game_State::CanChangeTeam(CHOOSER), rxCase.uMask) << rxCase.uAlpha << " " << rxCase.uBeta;
    }
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_DEBRIEFING, false, true);
    EXPECT_EQ(GLYNT_Game_State::CanChangeTeam(CHOOSER), 7);
    GLYNT_Game_State::Reset(false);

    GLYNT_PlayerInfo xInfo = ChoiceKit(CHOICE_ASSAULT, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL,
                                       GLYNT_TEAM_MP_AUTOASSIGN);
    xInfo.SetSpawnZone(2);
    GLYNT_Game_State::ValidateSpawnParams(CHOOSER, xInfo);
    EXPECT_EQ(xInfo.GetSpawnZone(), GLYNT_PlayerInfo::SPAWN_ZONE_NONE);
    // Asking for either side at the join gets one.
    EXPECT_TRUE(xInfo.GetTeam() == GLYNT_TEAM_MP_ALPHA || xInfo.GetTeam() == GLYNT_TEAM_MP_BETA);
}
