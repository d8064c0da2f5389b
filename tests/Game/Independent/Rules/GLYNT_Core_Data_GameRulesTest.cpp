/*
 * Checks the per-mode rules records: their defaults, clamping, weapon and skill restrictions, name
 * parsing and stored form. Some tests reach the records through GLYNT_Core_Data, which holds one
 * for each game type, and others set up a record of their own. Setters either clamp a value,
 * refuse it with an assertion or leave the old one, and the tests tell these apart by looking at
 * both the stored value and the captured messages. The last test fixes the byte layout that the
 * network chunk embeds.
 */
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <vector>

// Compares the records with a table that has one row per game type. The row's fields follow the
// order of Expected, so a new field has to be added in both places.
TEST(GLYNT_Core_Data_GameRules, EveryModeGetsItsOwnRecordWithItsDefaults)
{
    GLYNT_Core_Data xCore;
    struct Expected
    {
        s32 eType;
        s32 eMode;
        s32 iTimeLimit;
        s32 iScoreLimit;
        s32 iRespawnWave;
        u8 bMultiplayer;
        u8 bTeamGame;
        s32 iMessageBoxes;
        s32 iFlagPickupDelay;
        u8 bFlagLimitWithScore;
        s32 iFlagLimit;
        u8 bShowFlagCampers;
    };
    // Game type and stored mode can differ: the co-operative row has type 1 but mode 0, like the
    // campaign.
    const Expected axExpected[] = {
        {GLYNT_GAME_TYPE_SINGLEPLAYER, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0},
        {GLYNT_GAME_TYPE_COOP, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0},
        {GLYNT_GAME_TYPE_DM, 2, 15, 45, 0, 1, 1, 50, 0, 0, 0, 0},
        {GLYNT_GAME_TYPE_TDM, 3, 15, 45, 0, 1, 1, 50, 0, 0, 0, 0},
        {GLYNT_GAME_TYPE_CTF, 4, 15, 5, 0, 1, 1, 50, 2, 0, 4, 0},
        {GLYNT_GAME_TYPE_TKOTH, 5, 0, 300, 20, 1, 1, 50, 0, 0, 0, 0},
        {GLYNT_GAME_TYPE_SAD, 6, 10, 50, 0, 1, 1, 50, 0, 0, 0, 0},
        {GLYNT_GAME_TYPE_AAD, 7, 10, 50, 0, 1, 1, 50, 0, 0, 0, 0},
        {GLYNT_GAME_TYPE_FB, 8, 10, 3, 20, 1, 1, 50, 3, 1, 4, 1},
        {GLYNT_GAME_TYPE_FFA, 9, 15, 15, 0, 1, 0, 50, 0, 0, 0, 0},
        {GLYNT_GAME_TYPE_TAG, 10, 10, 180, 0, 1, 0, 50, 3, 1, 4, 1},
        {GLYNT_GAME_TYPE_TTAG, 11, 20, 300, 0, 1, 1, 50, 3, 1, 4, 1},
    };
    for (const Expected& rxExpected : axExpected)
    {
        SCOPED_TRACE(rxExpected.eType);
        xCore.SetGameType(rxExpected.eType);
        const GLYNT_Core_Data_GameRules& rxRules = xCore.GetCurrentGameRules();
        // Compares addresses: the current rules must be the very record GetGameRules returns, not
        // a copy, or edits made through one would be missed by the other.
        EXPECT_EQ(&rxRules, &xCore.GetGameRules(rxExpected.eType));
        EXPECT_EQ(rxRules.m_eMode, rxExpected.eMode);
        EXPECT_EQ(rxRules.m_iTimeLimit, rxExpected.iTimeLimit);
        EXPECT_EQ(rxRules.m_iScoreLimit, rxExpected.iScoreLimit);
        EXPECT_EQ(rxRules.m_iRespawnWave, rxExpected.iRespawnWave);
        EXPECT_EQ(rxRules.m_bMultiplayerRules, rxExpected.bMultiplayer);
        EXPECT_EQ(rxRules.m_bSpectatingAllowed, rxExpected.bMultiplayer);
        // God mode and auto-aim are the reverse of the multiplayer flag: on in the two campaign
        // rows, off in the rest.
        EXPECT_EQ(rxRules.m_bGodModeAllowed, !rxExpected.bMultiplayer);
        EXPECT_EQ(rxRules.m_iAutoAim, rxExpected.bMultiplayer ? 0 : 1);
        EXPECT_EQ(rxRules.m_bTeamGame, rxExpected.bTeamGame);
        EXPECT_EQ(rxRules.m_iMessageBoxCapacity, rxExpected.iMessageBoxes);
        EXPECT_EQ(rxRules.m_iFlagPickupDelay, rxExpected.iFlagPickupDelay);
        EXPECT_EQ(rxRules.m_bFlagLimitWithScore, rxExpected.bFlagLimitWithScore);
        EXPECT_EQ(rxRules.m_iFlagLimit, rxExpected.iFlagLimit);
        EXPECT_EQ(rxRules.m_bShowFlagCampers, rxExpected.bShowFlagCampers);
        // Common to every mode.
        EXPECT_EQ(rxRules.m_iGameSpeed, 100);
        EXPECT_EQ(rxRules.m_iTagScoreRate, 100);
        EXPECT_EQ(rxRules.m_bTeamMarkers, 1);
        EXPECT_EQ(rxRules.m_bOptionFlag33, 1);
        EXPECT_EQ(rxRules.m_bFriendlyFire, 1);
        EXPECT_EQ(rxRules.m_fCamperRadius, 12.5f);
        // Entry 27 is the last of 28, and its index equals its position.
        EXPECT_EQ(rxRules.m_axWeapons[27].m_iIndex, 27);
        EXPECT_EQ(rxRules.m_axWeapons[27].m_iLimit, 100);
        EXPECT_EQ(rxRules.m_axSkills[2].m_iLimit, 32);
    }
    // The co-operative record is a record of its own, not the campaign's.
    EXPECT_NE(&xCore.GetGameRules(GLYNT_GAME_TYPE_COOP), &xCore.GetGameRules(GLYNT_GAME_TYPE_SINGLEPLAYER));

    AssertCapture xCapture;
    // An invalid type is reported and falls back to the single-player record, so the caller still
    // gets a usable reference.
    EXPECT_EQ(&xCore.GetGameRules(GLYNT_GAME_TYPE_INVALID), &xCore.GetGameRules(GLYNT_GAME_TYPE_SINGLEPLAYER));
    EXPECT_TRUE(xCapture.HasMessage("Invalid Game Type."));
}

TEST(GLYNT_Core_Data_GameRules, ScoreInTimeAndCountdownFollowTheMode)
{
    GLYNT_Core_Data xCore;
    for (s32 eType = 0; eType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eType)
    {
        const GLYNT_Core_Data_GameRules& rxRules = xCore.GetGameRules(eType);
        // Only team king of the hill (5), tag (10) and team tag (11) count their score in time.
        EXPECT_EQ(rxRules.IsScoreMeasuredInTime(), eType == 5 || eType == 10 || eType == 11) << eType;
        // Deathmatch (2) is left out of the countdown although it has a score limit.
        EXPECT_EQ(rxRules.IsScoreCountdownAnnounced(), eType == 3 || eType == 4 || (eType >= 6 && eType <= 9))
            << eType;
    }
    EXPECT_TRUE(xCore.GetGameRules(GLYNT_GAME_TYPE_CTF).IsMarkerShownForTeam(2));
    EXPECT_FALSE(xCore.GetGameRules(GLYNT_GAME_TYPE_CTF).IsMarkerShownForTeam(4));
}

// Both short and long names are accepted regardless of case, but only as a whole: "ff" and "ffax"
// do not match "ffa". Unknown or empty text gives 13, which differs from the 12 returned for the
// name INVALID.
TEST(GLYNT_Core_Data_GameRules, ParsesModeNames)
{
    struct Case
    {
        const char16_t* pwcText;
        s32 eExpected;
        // True for the campaign and co-operative names, which are recognised and returned but also
        // reported.
        bool bReportsCampaign;
    };
    const Case axCases[] = {
        {u"ffa", 9, false},       {u"FreeForAll", 9, false}, {u"FFA", 9, false},       {u"ctf", 4, false},
        {u"teamtagmatch", 11, false}, {u"INVALID", 12, false}, {u"Campaign", 0, true}, {u"coop", 1, true},
        {u"chess", 13, false},    {u"", 13, false},          {u"ff", 13, false},       {u"ffax", 13, false},
    };
    for (const Case& rxCase : axCases)
    {
        // A new capture per case, so that a message from an earlier case cannot satisfy or spoil
        // this one.
        AssertCapture xCapture;
        EXPECT_EQ(GLYNT_Core_Data::ParseGameType(rxCase.pwcText), rxCase.eExpected);
        EXPECT_EQ(xCapture.HasMessage("Not a multipalyer game."), rxCase.bReportsCampaign);
    }
    EXPECT_STREQ(GLYNT_GetGameTypeName(GLYNT_GAME_TYPE_TKOTH), "TeamKingOfTheHill");
    EXPECT_STREQ(GLYNT_GetGameTypeShortName(GLYNT_GAME_TYPE_SAD), "SAD");
    EXPECT_EQ(GLYNT_GetGameTypeName(13), nullptr);
    EXPECT_EQ(GLYNT_GetGameTypeName(-1), nullptr);

    GLYNT_Core_Data_GameRules xRules;
    EXPECT_TRUE(xRules.SetGameTypeByName(u"tdm"));
    EXPECT_EQ(xRules.m_eMode, GLYNT_GAME_TYPE_TDM);
    AssertCapture xCapture;
    // An unknown name returns false and leaves the mode at team deathmatch.
    EXPECT_FALSE(xRules.SetGameTypeByName(u"nonsense"));
    EXPECT_TRUE(xCapture.HasMessage("Invalid erquested game type."));
    EXPECT_EQ(xRules.m_eMode, GLYNT_GAME_TYPE_TDM);
}

TEST(GLYNT_Core_Data_GameRules, LimitsAreClampedOrRefused)
{
    GLYNT_Core_Data xCore;
    GLYNT_Core_Data_GameRules& rxDM = xCore.GetGameRules(GLYNT_GAME_TYPE_DM);
    rxDM.SetScoreLimit(70000);
    EXPECT_EQ(rxDM.m_iScoreLimit, 65535);
    rxDM.SetTimeLimit(-4);
    EXPECT_EQ(rxDM.m_iTimeLimit, 0);
    // Pairs of rate passed and rate stored. Zero is special and gives the default 100, while other
    // values are held within 10 to 500, so 5 becomes 10 and 600 becomes 500.
    const std::pair<s32, s32> axRates[] = {{0, 100}, {5, 10}, {600, 500}, {250, 250}};
    for (const auto& [iRate, iStored] : axRates)
    {
        rxDM.SetTagScoreRate(iRate);
        EXPECT_EQ(rxDM.m_iTagScoreRate, iStored) << iRate;
    }

    GLYNT_Core_Data_GameRules& rxCampaign = xCore.GetGameRules(GLYNT_GAME_TYPE_SINGLEPLAYER);
    AssertCapture xCapture;
    // The campaign record refuses these limits instead of clamping them: 10 and 300 are in range,
    // yet the old 0 and 100 stay.
    rxCampaign.SetScoreLimit(10);
    EXPECT_EQ(rxCampaign.m_iScoreLimit, 0);
    EXPECT_TRUE(xCapture.HasMessage("Can't set a score limit for the curernt game type."));
    rxCampaign.SetTagScoreRate(300);
    EXPECT_EQ(rxCampaign.m_iTagScoreRate, 100);
    EXPECT_TRUE(xCapture.HasMessage("Can't set a tag score time for the curernt game type."));
}

TEST(GLYNT_Core_Data_GameRules, RestrictingEveryWeaponOrSkillKeepsOneAvailable)
{
    GLYNT_Core_Data_GameRules xRules;
    xRules.SetDefaults(GLYNT_GAME_TYPE_DM);
    {
        AssertCapture xCapture;
        // The mask has 28 bits set, one per restrictable weapon. Restricting them all would leave
        // nothing to use, so entry 1 is enabled again, with a single report.
        xRules.SetWeaponsRestricted(0x0FFFFFFFu, true);
        EXPECT_EQ(xCapture.Count(), 1u);
        EXPECT_TRUE(xCapture.HasMessage("re-enabling the m16"));
    }
    EXPECT_FALSE(xRules.IsWeaponRestricted(1));
    for (s32 i = 0; i < GLYNT_NUM_RESTRICTED_WEAPONS; ++i)
        EXPECT_EQ(xRules.IsWeaponRestricted(i), i != 1) << i;

    // Clearing takes the same kind of mask; bit 5 lifts the restriction on entry 5.
    xRules.SetWeaponsRestricted(1u << 5, false);
    EXPECT_FALSE(xRules.IsWeaponRestricted(5));

    {
        AssertCapture xCapture;
        // The same rule for the four skills: the full mask 0xF leaves skill 1 available.
        xRules.SetSkillsRestricted(0xFu, true);
        EXPECT_EQ(xCapture.Count(), 1u);
    }
    EXPECT_TRUE(xRules.IsSkillRestricted(0));
    EXPECT_FALSE(xRules.IsSkillRestricted(1));

    // Limits are held within 1 to 32, so 0 becomes 1 and 40 becomes 32. The mask 0x6 reaches
    // skills 1 and 2 in one call.
    xRules.SetSkillLimits(0x1u, 0);
    EXPECT_EQ(xRules.m_axSkills[0].m_iLimit, 1);
    xRules.SetSkillLimits(0x6u, 40);
    EXPECT_EQ(xRules.m_axSkills[1].m_iLimit, 32);
    EXPECT_EQ(xRules.m_axSkills[2].m_iLimit, 32);
    xRules.SetSkillLimits(0x2u, 6);
    // A negative limit is not clamped to 1 but means no change, so the 6 set before stays.
    xRules.SetSkillLimits(0x2u, -1);
    EXPECT_EQ(xRules.m_axSkills[1].m_iLimit, 6);

    AssertCapture xCapture;
    // An index out of range gives the nearest entry, -1 the first and 28 the last, and reports
    // once per call, hence the count of 3.
    EXPECT_EQ(&xRules.GetWeaponEntry(-1), &xRules.m_axWeapons[0]);
    EXPECT_EQ(&xRules.GetWeaponEntry(28), &xRules.m_axWeapons[27]);
    EXPECT_EQ(&xRules.GetSkillEntry(4), &xRules.m_axSkills[3]);
    EXPECT_EQ(xCapture.Count(), 3u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid weapon."));
}

// Restricted entries have their own numbering, 0 to 27, apart from the weapon types; the table
// converts in both directions.
TEST(GLYNT_Core_Data_GameRules, RestrictedWeaponTable)
{
    EXPECT_EQ(GLYNT_Core_Data_GameRules::GetRestrictedIndex(GLYNT_WEAPON_CLAYMORE), 20);
    EXPECT_EQ(GLYNT_Core_Data_GameRules::GetRestrictedIndex(GLYNT_WEAPON_MEDIPACK), 27);
    EXPECT_EQ(GLYNT_Core_Data_GameRules::GetRestrictedIndex(GLYNT_WEAPON_KNIFE), 0);
    EXPECT_EQ(GLYNT_Core_Data_GameRules::GetRestrictedWeaponType(26), GLYNT_WEAPON_SYRINGE);
    EXPECT_STREQ(GLYNT_Core_Data_GameRules::GetRestrictedWeaponName(10), "M82");
    EXPECT_STREQ(GLYNT_Core_Data_GameRules::GetRestrictedWeaponConsoleName(18), "M14_shotgun");

    for (GLYNT_Weapon_Type eType : {1, 19, 21, 22, 25, 28, 33, 35})
        EXPECT_TRUE(GLYNT_Core_Data_GameRules::IsRestrictable(eType)) << eType;
    for (GLYNT_Weapon_Type eType : {20, 23, 24, 29})
        EXPECT_FALSE(GLYNT_Core_Data_GameRules::IsRestrictable(eType)) << eType;

    AssertCapture xCapture;
    for (GLYNT_Weapon_Type eType : {0, 30, 34, 36, 52})
        EXPECT_FALSE(GLYNT_Core_Data_GameRules::IsRestrictable(eType)) << eType;
    // Index 28 is one past the last entry and comes back as empty hands.
    EXPECT_EQ(GLYNT_Core_Data_GameRules::GetRestrictedWeaponType(28), GLYNT_WEAPON_EMPTYHANDS);
    EXPECT_TRUE(xCapture.HasMessage("Invalid restricted weapon type."));
}

TEST(GLYNT_Core_Data_GameRules, RestrictionsForASetOfGameTypesReachEachMode)
{
    GLYNT_Core_Data xCore;
    // One bit per game type, so a single call can reach several records.
    const u32 uModes = (1u << GLYNT_GAME_TYPE_DM) | (1u << GLYNT_GAME_TYPE_CTF) | (1u << GLYNT_GAME_TYPE_SINGLEPLAYER);
    xCore.SetWeaponsRestricted(uModes, 1u << 1, true);
    EXPECT_TRUE(xCore.GetGameRules(GLYNT_GAME_TYPE_DM).IsWeaponRestricted(1));
    EXPECT_TRUE(xCore.GetGameRules(GLYNT_GAME_TYPE_CTF).IsWeaponRestricted(1));
    EXPECT_FALSE(xCore.GetGameRules(GLYNT_GAME_TYPE_TDM).IsWeaponRestricted(1));
    // The campaign's bit was set as well, but its record does not take the restriction; team
    // deathmatch stays free because its bit was not set.
    EXPECT_FALSE(xCore.GetGameRules(GLYNT_GAME_TYPE_SINGLEPLAYER).IsWeaponRestricted(1));
    xCore.SetSkillLimits(1u << GLYNT_GAME_TYPE_TTAG, 1u << 3, 5);
    EXPECT_EQ(xCore.GetGameRules(GLYNT_GAME_TYPE_TTAG).m_axSkills[3].m_iLimit, 5);
    xCore.SetSkillsRestricted(1u << GLYNT_GAME_TYPE_FFA, 1u << 0, true);
    EXPECT_TRUE(xCore.GetGameRules(GLYNT_GAME_TYPE_FFA).IsSkillRestricted(0));
}

// The layout adds up to 460: 76 bytes of settings, 28 weapon entries of 12 bytes up to 412, then 4
// skill entries of 12 bytes. An entry holds its index at 0, the restricted flag at 4 and the limit
// at 8.
TEST(GLYNT_Core_Data_GameRules, StoredRecordIs460BytesAndRoundTrips)
{
    GLYNT_Core_Data_GameRules xRules;
    xRules.SetDefaults(GLYNT_GAME_TYPE_CTF);
    // This value and the restriction below differ from the defaults, so the round trip cannot
    // succeed on default values alone.
    xRules.m_fCamperHUDTimer = 33.0f;
    xRules.m_axWeapons[3].m_bRestricted = 1;
    // Filled with 0xEE, so a field the writer left out would not pass for a zero.
    std::vector<u8> xBytes(GLYNT_Core_Data_GameRules::STORED_SIZE, 0xEE);
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xRules.Write(xWriter);
    ASSERT_FALSE(xWriter.Failed());
    EXPECT_EQ(xWriter.GetPosition(), 460u);
    EXPECT_EQ(xBytes[4], GLYNT_GAME_TYPE_CTF);
    EXPECT_EQ(xBytes[25], 1);  // multiplayer rules
    EXPECT_EQ(xBytes[33], 1);  // flag 33
    EXPECT_EQ(xBytes[40], 100); // tag score rate
    EXPECT_EQ(xBytes[48], 2);  // flag pickup delay
    EXPECT_EQ(xBytes[56], 4);  // flag limit
    // Entry 3 starts at 76 + 36 = 112, and its restricted flag follows at 116.
    EXPECT_EQ(xBytes[76 + 3 * 12], 3);     // weapon entry 3's index
    EXPECT_EQ(xBytes[76 + 3 * 12 + 4], 1); // restricted
    EXPECT_EQ(xBytes[412 + 12 + 8], 32);   // skill 1 limit

    GLYNT_Core_Data_GameRules xRead;
    Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
    // Reads into a record without SetDefaults, so the score limit of 5 has to come from the bytes.
    xRead.Read(xReader);
    EXPECT_FALSE(xReader.Failed());
    EXPECT_EQ(xRead.m_fCamperHUDTimer, 33.0f);
    EXPECT_TRUE(xRead.IsWeaponRestricted(3));
    EXPECT_EQ(xRead.m_iScoreLimit, 5);
    EXPECT_TRUE(xRead.IsValid());
}
