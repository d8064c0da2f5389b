// The kit page's selectors: which rows a joining and a respawning player get, each selector stepping its choice by
// the game's rules into the player's settings, the armoury's walk over the weapons it offers, and the texts the
// choices show.

#include "MenuTestSupport.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerStatePages.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ValueSelectors.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Selectors.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using KitSlot = GLYNT_HUDItem_PlayerPauseDesktop;

// Works the kit page's selectors as a player would and checks the choices that land in player 0's
// settings. StartDesktop has to come first in a test that touches a page, since the pages belong
// to the desktop it builds. Input then goes to a selector through OnLeft, OnRight or Adjust, and
// the result is read back through Settings. Row visibility and layout are read after Frames has
// run an update. The armoury walk and the text lookups are static functions, tested without any
// desktop.
class KitSelectors : public ::testing::Test
{
protected:
    void StartDesktop(s32 eGameType)
    {
        GLYNT_GameHooks_Selectors::Install();
        GLYNT_Core_Data::Get().SetGameType(eGameType);
        GLYNT_HUDItem_GameDesktop::Initialise(1);
    }
    // Runs after the armoury test as well, which never calls StartDesktop, so both calls here must
    // cope with nothing having been set up.
    void TearDown() override
    {
        GLYNT_HUDItem_GameDesktop::Destroy();
        GLYNT_GameHooks_Selectors::Remove();
    }

    // A joining player's kit page sits inside the join page and is reached through it. PAGE_DEAD
    // itself holds the join page, so casting it straight to a dead page would be wrong.
    static GLYNT_HUDItem_DeadPage* JoiningKitPage()
    {
        auto* pxJoin = static_cast<GLYNT_HUDItem_JoinPage*>(
            GLYNT_HUDItem_GameDesktop::Get()->GetPlayerDesktop(0)->GetPage(KitSlot::PAGE_DEAD));
        return pxJoin->GetDeadPage();
    }
    static GLYNT_HUDItem_DeadPage* RespawningKitPage()
    {
        // Here the kit page is the desktop's page itself, with no join page around it.
        return static_cast<GLYNT_HUDItem_DeadPage*>(
            GLYNT_HUDItem_GameDesktop::Get()->GetPlayerDesktop(0)->GetPage(KitSlot::PAGE_SPAWN_PARAMS));
    }
    // Returns a reference into the core data, so each call reads the choice as it stands after the
    // latest step.
    static const GLYNT_MPSettings& Settings() { return GLYNT_Core_Data::Get().GetPlayerSettings(0).m_xMPSettings; }
    static void Frames(s32 iCount)
    {
        for (s32 i = 0; i < iCount; ++i)
        {
            MenuClock::Frame(0.05f);
            GLYNT_HUDItem_GameDesktop::UpdateDesktop();
        }
    }

    // The guard and the clock are members, so they are still alive while TearDown destroys the
    // desktop.
    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
};

// The first weapon types of a spawn slot, in type order.
std::vector<s32> KitWeaponsOfSlot(s32 iSlot)
{
    std::vector<s32> xWeapons;
    for (s32 i = 0; i < GLYNT_HUDItem_WeaponSlotSelector::NUM_WEAPON_TYPES; ++i)
    {
        // A type may have no properties, so the pointer is tested before the slot is read.
        // Restrictions by role or rules are not looked at here. Because the types are walked
        // upwards, front() and back() are the lowest and highest type of the slot, which the
        // armoury test relies on.
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(i);
        if (pxProperties && pxProperties->m_eSlot == iSlot)
            xWeapons.push_back(i);
    }
    return xWeapons;
}
} // namespace

TEST_F(KitSelectors, AJoiningPlayerOfATeamGameChoosesSideAndZoneARespawningOneNeither)
{
    StartDesktop(GLYNT_GAME_TYPE_TDM);
    GLYNT_HUDItem_GameDesktop::Get()->OpenDeadPage(0);
    GLYNT_HUDItem_DeadPage* pxJoin = JoiningKitPage();
    // The rows are shown, hidden and placed by the time one update has run, so nothing is read
    // before it.
    Frames(1);
    EXPECT_TRUE(pxJoin->GetTeamSelector()->IsVisible());
    EXPECT_TRUE(pxJoin->GetSpawnZoneSelector()->IsVisible());
    EXPECT_TRUE(pxJoin->GetSkillSelector()->IsVisible());
    EXPECT_EQ(pxJoin->GetFocusTarget(), pxJoin->GetSpawnZoneSelector());
    // Seven rows from the top down: help, zone, team, skill, primary, sidearm, equipment.
    const GLYNT_HUDItem* apxRows[] = {pxJoin->GetHelpLine(),        pxJoin->GetSpawnZoneSelector(),
                                      pxJoin->GetTeamSelector(),    pxJoin->GetSkillSelector(),
                                      pxJoin->GetWeaponSelector(0), pxJoin->GetWeaponSelector(1),
                                      pxJoin->GetWeaponSelector(2)};
    // Starts at 1 because each row is compared with the one above it. Y grows downwards, and equal
    // heights fail too, so two rows may not share a place.
    for (u32 u = 1; u < 7; ++u)
        EXPECT_GT(apxRows[u]->GetRect().fY, apxRows[u - 1]->GetRect().fY) << "row " << u;
    // Without his player's state on this machine the zone shows nothing and keeps nothing.
    EXPECT_FALSE(pxJoin->GetSpawnZoneSelector()->Adjust(1));
    EXPECT_EQ(std::u16string(pxJoin->GetSpawnZoneSelector()->GetValueBox()->GetText()), u"");

    GLYNT_HUDItem_GameDesktop::Get()->SetSpawnParamsPageOpen(0, true);
    GLYNT_HUDItem_DeadPage* pxRespawn = RespawningKitPage();
    Frames(1);
    EXPECT_FALSE(pxRespawn->GetTeamSelector()->IsVisible());
    EXPECT_FALSE(pxRespawn->GetSpawnZoneSelector()->IsVisible());
    // With the zone row gone the focus starts on the primary weapon, selector 0.
    EXPECT_EQ(pxRespawn->GetFocusTarget(), pxRespawn->GetWeaponSelector(0));
}

TEST_F(KitSelectors, TheSelectorsStepThePlayersSettingsWithinTheRules)
{
    StartDesktop(GLYNT_GAME_TYPE_TDM);
    GLYNT_Core_Data& rxCore = GLYNT_Core_Data::Get();
    // Fixes the starting point the steps below count from: side alpha, role 1, class 0.
    rxCore.SetTeam(0, GLYNT_TEAM_MP_ALPHA);
    rxCore.SetSkill(0, 1);
    rxCore.SetClass(0, 0);
    GLYNT_HUDItem_GameDesktop::Get()->OpenDeadPage(0);
    GLYNT_HUDItem_DeadPage* pxKit = JoiningKitPage();

    // Sides: alpha, beta, either, and round again both ways.
    GLYNT_HUDItem_TeamSelector* pxTeam = pxKit->GetTeamSelector();
    pxTeam->OnRight();
    EXPECT_EQ(Settings().m_uTeam, GLYNT_TEAM_MP_BETA);
    pxTeam->OnRight();
    EXPECT_EQ(Settings().m_uTeam, GLYNT_TEAM_MP_AUTOASSIGN);
    pxTeam->OnRight();
    EXPECT_EQ(Settings().m_uTeam, GLYNT_TEAM_MP_ALPHA);
    // Left from alpha, the first choice, wraps to the last one, so the circle closes in this
    // direction too.
    pxTeam->OnLeft();
    EXPECT_EQ(Settings().m_uTeam, GLYNT_TEAM_MP_AUTOASSIGN);

    // A role the rules restrict is stepped over.
    rxCore.GetCurrentGameRules().SetSkillsRestricted(1u << 2, true);
    // Bit 2 of the mask restricts role 2. Stepping right from role 1 therefore passes over 2 and
    // lands on 3.
    pxKit->GetSkillSelector()->OnRight();
    EXPECT_EQ(Settings().m_uSkill, 3);

    // The primary weapon steps to the next one the role may carry, and the settings keep it.
    const std::vector<s32> xPrimaries = KitWeaponsOfSlot(1);
    // With a single primary a step would come back to the same weapon and prove nothing.
    ASSERT_GE(xPrimaries.size(), 2u);
    // Worked out before OnRight, because the step overwrites the primary weapon it starts from.
    // The 3 matches the role reached just above.
    s32 eExpected = GLYNT_Game_State::GetNextAvailableWeapon(Settings().m_uPrimaryWeapon, 1, 1, 3, nullptr);
    pxKit->GetWeaponSelector(0)->OnRight();
    EXPECT_EQ(Settings().m_uPrimaryWeapon, eExpected);
    EXPECT_NE(Settings().m_uPrimaryWeapon, GLYNT_WEAPON_M16_M203);

    // A slot that is no spawn slot is reported and changes nothing.
    auto* pxWrongSlot = TEVRA_NEW GLYNT_HUDItem_WeaponSlotSelector(pxKit, 0, 3);
    {
        // Catches the assertion raised by the wrong slot, so the test can check its message. The
        // block keeps the capture to this one call.
        AssertCapture xAsserts;
        EXPECT_FALSE(pxWrongSlot->Adjust(1));
        EXPECT_TRUE(xAsserts.HasMessage("Invalid slot."));
    }
}

TEST_F(KitSelectors, TheArmourysWalkTakesOnlyWeaponsItOffersForTheSlot)
{
    const std::vector<s32> xPrimaries = KitWeaponsOfSlot(1);
    // Three are needed so that at least one primary that is not offered lies between the first and
    // the last, giving the walk something to skip.
    ASSERT_GE(xPrimaries.size(), 3u);
    const s32 eFirst = xPrimaries.front();
    const s32 eLast = xPrimaries.back();
    u8 aucNotOffered[GLYNT_HUDItem_WeaponSlotSelector::NUM_WEAPON_TYPES];
    // The table is indexed by weapon type, and 1 means not offered. Everything starts closed, and
    // the test opens single weapons by writing 0.
    std::fill(std::begin(aucNotOffered), std::end(aucNotOffered), u8{1});
    // Only the one he carries: a full circle either way keeps it.
    aucNotOffered[eFirst] = 0;
    EXPECT_EQ(GLYNT_HUDItem_WeaponSlotSelector::StepOfferedWeapon(aucNotOffered, eFirst, 1, 1), eFirst);
    EXPECT_EQ(GLYNT_HUDItem_WeaponSlotSelector::StepOfferedWeapon(aucNotOffered, eFirst, -1, 1), eFirst);
    // The last primary offered too, and a sidearm: right skips the primaries not offered, left wraps round.
    aucNotOffered[eLast] = 0;
    // Offered, but not a weapon of slot 1, so the walk must pass over it. Without the slot check
    // it could be returned in place of a primary.
    aucNotOffered[GLYNT_WEAPON_DASHKOV12] = 0;
    EXPECT_EQ(GLYNT_HUDItem_WeaponSlotSelector::StepOfferedWeapon(aucNotOffered, eFirst, 1, 1), eLast);
    EXPECT_EQ(GLYNT_HUDItem_WeaponSlotSelector::StepOfferedWeapon(aucNotOffered, eFirst, -1, 1), eLast);
    // Right from the last primary runs off the end of the table and comes round to the first.
    EXPECT_EQ(GLYNT_HUDItem_WeaponSlotSelector::StepOfferedWeapon(aucNotOffered, eLast, 1, 1), eFirst);
    // A step of 0 stays on the weapon given and does not search for another.
    EXPECT_EQ(GLYNT_HUDItem_WeaponSlotSelector::StepOfferedWeapon(aucNotOffered, eLast, 0, 1), eLast);
}

TEST(KitTexts, EachChoiceNamesItsTextAndAnythingElseTheGenericOne)
{
    struct Row
    {
        // The lookups share one signature, a value in and a text number out, so a single table can
        // cover all of them.
        s32 (*pfnText)(s32);
        s32 iValue;
        s32 iText;
    };
    // 1024 is the generic text, expected just past a range, as for role 4, below it, as for -1,
    // and in gaps, as for weapon 34 between 33 and 35, which share text 745. Team 3 is the
    // exception: it gives -1 and not the generic text, so a caller has to allow for a negative
    // number.
    const Row axRows[] = {
        {&GLYNT_Game_State::GetSkillText, 0, 1037},       {&GLYNT_Game_State::GetSkillText, 3, 1036},
        {&GLYNT_Game_State::GetSkillText, 4, 1024},       {&GLYNT_Game_State::GetSkillText, -1, 1024},
        {&GLYNT_Game_State::GetClassText, 0, 1039},       {&GLYNT_Game_State::GetClassText, 1, 1038},
        {&GLYNT_Game_State::GetClassText, 2, 1024},       {&GLYNT_Game_State::GetTeamText, 3, -1},
        {&GLYNT_Game_State::GetTeamText, 4, 1041},        {&GLYNT_Game_State::GetTeamText, 5, 1040},
        {&GLYNT_Game_State::GetTeamText, 7, 1417},        {&GLYNT_Game_State::GetTeamText, 6, 1024},
        {&GLYNT_Game_State::GetWeaponSlotText, 1, 258},   {&GLYNT_Game_State::GetWeaponSlotText, 6, 260},
        {&GLYNT_Game_State::GetWeaponSlotText, 3, 1024},  {&GLYNT_Game_State::GetWeaponNameText, 1, 269},
        {&GLYNT_Game_State::GetWeaponNameText, 11, 289},  {&GLYNT_Game_State::GetWeaponNameText, 20, 1024},
        {&GLYNT_Game_State::GetWeaponNameText, 22, 279},  {&GLYNT_Game_State::GetWeaponNameText, 33, 745},
        {&GLYNT_Game_State::GetWeaponNameText, 35, 745},  {&GLYNT_Game_State::GetWeaponNameText, 34, 1024},
        {&GLYNT_Game_State::GetWeaponNameText, 49, 1024}, {&GLYNT_Game_State::GetWeaponNameText, -1, 1024},
    };
    for (const Row& rxRow : axRows)
        EXPECT_EQ(rxRow.pfnText(rxRow.iValue), rxRow.iText) << "value " << rxRow.iValue;
}
