// The host's game type setting: the rules' short and long names in any letter case; the campaign alone, the
// invalid mode and unknown names are refused with the names a host may give.

#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_GameTypeSetting.h"

#include <gtest/gtest.h>
#include <string>

TEST(GLYNT_GameTypeSetting, AHostsGameTypeIsNamedByItsRulesShortOrLongNameInAnyCase)
{
    // The rows mix short names, long names and upper, lower and mixed case, and several rows share
    // a type: "COOP", "coop" and "Cooperative" must all parse to GLYNT_GAME_TYPE_COOP.
    struct Case
    {
        const char* pcText;
        s32 eGameType;
    };
    const Case axCases[] = {
        {"COOP", GLYNT_GAME_TYPE_COOP},         {"coop", GLYNT_GAME_TYPE_COOP},
        {"Cooperative", GLYNT_GAME_TYPE_COOP},  {"DM", GLYNT_GAME_TYPE_DM},
        {"tdm", GLYNT_GAME_TYPE_TDM},           {"TeamDeathmatch", GLYNT_GAME_TYPE_TDM},
        {"CTF", GLYNT_GAME_TYPE_CTF},           {"tkoth", GLYNT_GAME_TYPE_TKOTH},
        {"SAD", GLYNT_GAME_TYPE_SAD},           {"AAD", GLYNT_GAME_TYPE_AAD},
        {"fb", GLYNT_GAME_TYPE_FB},             {"FreeForAll", GLYNT_GAME_TYPE_FFA},
        {"TAG", GLYNT_GAME_TYPE_TAG},           {"TTAG", GLYNT_GAME_TYPE_TTAG},
    };
    for (const Case& rxCase : axCases)
    {
        // -1 is none of the expected types, so a Parse that returned true without setting its
        // output would still fail the comparison.
        s32 eGameType = -1;
        std::string xWhy;
        EXPECT_TRUE(GLYNT_GameTypeSetting::Parse(rxCase.pcText, eGameType, xWhy)) << rxCase.pcText << ": " << xWhy;
        EXPECT_EQ(eGameType, rxCase.eGameType) << rxCase.pcText;
    }
}

TEST(GLYNT_GameTypeSetting, NamesNoHostPlaysAreRefusedWithTheNamesAHostMayGive)
{
    // "CO" and "COOPX" show that neither a part of a name nor a longer text matches; "deathmatch "
    // shows that a trailing space is not trimmed.
    for (const char* pcText : {"SINGLE", "Campaign", "INVALID", "BOGUS", "", "COOPX", "CO", "deathmatch "})
    {
        // 1234 must survive the call: a refusal leaves the caller's value as it was.
        s32 eGameType = 1234;
        std::string xWhy;
        EXPECT_FALSE(GLYNT_GameTypeSetting::Parse(pcText, eGameType, xWhy)) << pcText;
        EXPECT_EQ(eGameType, 1234) << pcText;
        // The reason quotes the refused text, so the empty name appears as a bare pair of quotes.
        EXPECT_NE(xWhy.find(std::string("\"") + pcText + "\""), std::string::npos) << xWhy;
        EXPECT_NE(xWhy.find("COOP, DM, TDM, CTF, TKOTH, SAD, AAD, FB, FFA, TAG, TTAG"), std::string::npos) << xWhy;
    }
    s32 eGameType = 0;
    std::string xWhy;
    EXPECT_FALSE(GLYNT_GameTypeSetting::Parse(nullptr, eGameType, xWhy));
}
