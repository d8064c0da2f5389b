/*
 * Checks the byte layout of the save record: where each field is stored, that the gaps between
 * fields are zero, and which records count as valid. Tests fill a GLYNT_SaveData, encode it into a
 * buffer of STORED_SIZE bytes and look at fixed offsets with the small readers below. Those
 * readers put values together byte by byte, apart from the record's own reading code, so an error
 * made alike in writing and reading still shows. One test also reads the bytes back and encodes
 * them again.
 */
#include "Game/Independent/Rules/GLYNT_SaveData.h"

#include "Independent/Core/Tevra_RecordBytes.h"

#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr u32 PROFILE = 68;     // profile 0
// Eight profiles of this size run from 68 to 68 + 8 * 1696 = 13636, where the bytes that say which
// profiles exist begin.
constexpr u32 PROFILE_SIZE = 1696;
constexpr u32 MP_OPTIONS = 13652;

// The buffer starts out as 0xCD and not zero, so a byte that Write skips cannot pass for a written
// zero. The record must also fill the buffer exactly, or every offset after the difference would
// be wrong.
std::vector<u8> Encode(const GLYNT_SaveData& rxData, u8 uFill = 0xCD)
{
    std::vector<u8> xBytes(GLYNT_SaveData::STORED_SIZE, uFill);
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    rxData.Write(xWriter);
    EXPECT_FALSE(xWriter.Failed());
    EXPECT_EQ(xWriter.GetPosition(), GLYNT_SaveData::STORED_SIZE);
    return xBytes;
}

u32 U32At(const std::vector<u8>& rxBytes, u32 uOffset)
{
    // Values are stored low byte first. The top byte is made unsigned before its shift, because a
    // u8 is promoted to int and a value such as 0xFF would be shifted into the sign bit.
    return rxBytes[uOffset] | rxBytes[uOffset + 1] << 8 | rxBytes[uOffset + 2] << 16 |
           static_cast<u32>(rxBytes[uOffset + 3]) << 24;
}

u16 U16At(const std::vector<u8>& rxBytes, u32 uOffset)
{
    return static_cast<u16>(rxBytes[uOffset] | rxBytes[uOffset + 1] << 8);
}

f32 F32At(const std::vector<u8>& rxBytes, u32 uOffset)
{
    // The stored word is taken as the bits of the float, not converted as a number.
    return std::bit_cast<f32>(U32At(rxBytes, uOffset));
}

GLYNT_SaveData Defaults()
{
    GLYNT_SaveData xData;
    xData.SetDefaults();
    return xData;
}
} // namespace

TEST(GLYNT_SaveData, DefaultsLandAtTheirOffsets)
{
    const std::vector<u8> xBytes = Encode(Defaults());

    // Display and audio options.
    EXPECT_EQ(xBytes[8], 0);                   // widescreen
    EXPECT_EQ(U32At(xBytes, 20), 1024u);       // width
    EXPECT_EQ(U32At(xBytes, 24), 768u);        // height
    EXPECT_EQ(U32At(xBytes, 28), 75u);         // refresh
    EXPECT_EQ(U32At(xBytes, 32), 1u);          // shader quality
    EXPECT_EQ(U32At(xBytes, 36), 3u);          // texture detail
    EXPECT_EQ(U32At(xBytes, 44), 1u);          // shadows
    EXPECT_EQ(F32At(xBytes, 48), 0.5f);        // brightness
    EXPECT_EQ(U32At(xBytes, 56), 1u);          // speaker mode
    EXPECT_EQ(F32At(xBytes, 60), 1.0f);        // music
    EXPECT_EQ(F32At(xBytes, 64), 1.0f);        // effects

    // Every profile: player settings, then name, campaigns and difficulty.
    for (u32 uProfile = 0; uProfile < GLYNT_MAX_NUM_PROFILES; ++uProfile)
    {
        // Each profile is checked in full, so a wrong profile size shows from the second one on.
        // Profile 3, for example, starts at 68 + 3 * 1696 = 5156.
        const u32 uBase = PROFILE + uProfile * PROFILE_SIZE;
        EXPECT_EQ(xBytes[uBase + 0], 0);                   // invert Y
        EXPECT_EQ(xBytes[uBase + 1], 1);
        EXPECT_EQ(xBytes[uBase + 2], 1);
        EXPECT_EQ(F32At(xBytes, uBase + 4), 0.5f);         // look sensitivity
        EXPECT_EQ(U32At(xBytes, uBase + 8), 1u);           // mouse-look flag, first binding
        // Bindings are 4-byte words from offset 8, so binding 5 is at 8 + 5 * 4 = 28 and the last,
        // 48, at 200.
        EXPECT_EQ(U32At(xBytes, uBase + 28), 119u);        // forward = w
        EXPECT_EQ(U32At(xBytes, uBase + 196), 8u);         // binding 47
        EXPECT_EQ(U32At(xBytes, uBase + 200), 0u);         // the last binding word
        EXPECT_EQ(U32At(xBytes, uBase + 204), 4u);         // team
        EXPECT_EQ(U32At(xBytes, uBase + 208), 2u);         // primary weapon
        EXPECT_EQ(U32At(xBytes, uBase + 212), 16u);        // secondary weapon
        EXPECT_EQ(U32At(xBytes, uBase + 216), 19u);        // equipment
        EXPECT_EQ(U32At(xBytes, uBase + 224), 1u);         // skill
        EXPECT_EQ(U32At(xBytes, uBase + 712), 0u);         // friend count
        EXPECT_EQ(xBytes[uBase + 716], 1);                 // subtitles
        EXPECT_EQ(xBytes[uBase + 717], 255);               // HUD intensity
        EXPECT_EQ(U32At(xBytes, uBase + 720), 0xFF04D039u); // HUD colour
        EXPECT_EQ(xBytes[uBase + 724], 0);                 // empty name
        EXPECT_EQ(U32At(xBytes, uBase + 1692), 1u);        // difficulty
    }

    EXPECT_EQ(U32At(xBytes, 13644), 0u); // current profile
    EXPECT_EQ(xBytes[13648], 1);         // saving enabled
    EXPECT_EQ(U32At(xBytes, MP_OPTIONS + 4), 0u);   // rotation size
    EXPECT_EQ(U32At(xBytes, MP_OPTIONS + 8), 2u);
    EXPECT_EQ(U32At(xBytes, MP_OPTIONS + 12), GLYNT_MISSION_ID_NONE);
    EXPECT_EQ(U32At(xBytes, MP_OPTIONS + 252), 32u);
    EXPECT_EQ(xBytes[MP_OPTIONS + 256], 1);         // ranked
    EXPECT_EQ(U32At(xBytes, MP_OPTIONS + 264), 19u); // max rank

    // The saved rules copies: co-operative (campaign defaults, mode 0), deathmatch, team deathmatch.
    EXPECT_EQ(U32At(xBytes, 13920 + 4), 0u);
    // The three copies have the same layout and lie 460 bytes apart, at 13920, 14380 and 14840,
    // which puts the final reserved word at 15300.
    EXPECT_EQ(U32At(xBytes, 13920 + 36), 22u);
    EXPECT_EQ(U32At(xBytes, 14380 + 4), 2u);
    EXPECT_EQ(U32At(xBytes, 14380 + 16), 45u);
    EXPECT_EQ(U32At(xBytes, 14840 + 4), 3u);
    EXPECT_EQ(U32At(xBytes, 14840 + 36), 50u);
    EXPECT_EQ(U32At(xBytes, 15300), 0u);
}

TEST(GLYNT_SaveData, EveryFieldLandsAtItsOffset)
{
    GLYNT_SaveData xData = Defaults();
    xData.m_auReserved[0] = 0x11111111;
    xData.m_auReserved[1] = 0x22222222;
    xData.m_xDisplay.m_bWidescreen = 1;
    xData.m_xDisplay.m_iScreenOffsetX = -7;
    xData.m_xDisplay.m_iScreenOffsetY = 9;
    xData.m_xDisplay.m_uAntiAliasing = 4;
    xData.m_xDisplay.m_bSync = 1;
    // The fields changed below are mostly in later elements: profile 3, campaign 2, mission 8,
    // item 19. A wrong element size adds up over the elements before, where element 0 would hide
    // it.
    GLYNT_Profile& rxProfile = xData.m_xProfiles[3];
    rxProfile.m_xSettings.m_bInvertY = 1;
    rxProfile.m_xSettings.m_xControls.m_aiBindings[48] = 96;
    rxProfile.m_xSettings.m_xMPSettings.m_uClass = 1;
    rxProfile.m_xSettings.m_xMPSettings.m_wszTextField1[0] = u'\u00e9';
    rxProfile.m_xSettings.m_xMPSettings.m_wszTextField2[0] = u'\u4e2d';
    rxProfile.m_xSettings.m_xMPSettings.m_wszTextField3[0] = u'Z';
    std::strcpy(rxProfile.m_xSettings.m_xMPSettings.m_aszFriends[1], "pal");
    rxProfile.m_xSettings.m_xMPSettings.m_uNumFriends = 2;
    std::strcpy(rxProfile.m_szName, "Alpha");
    rxProfile.m_axCampaigns[2].m_axMissions[8].m_iValue = 1234;
    rxProfile.m_axCampaigns[2].m_axMissions[8].m_bCompleted = 1;
    rxProfile.m_axCampaigns[2].m_xWorking.m_auItemPoints[19] = 4;
    rxProfile.m_axCampaigns[2].m_xWorking.m_auStats[4] = 77;
    rxProfile.m_axCampaigns[2].m_xWorking.m_abMissionFlags[19] = 1;
    rxProfile.m_axCampaigns[2].m_xSaved.m_auItemPoints[0] = 3;
    rxProfile.m_uDifficulty = 2;
    xData.m_abProfilesExist[3] = 1;
    xData.m_uCurrentProfile = 3;
    xData.m_bSavingEnabled = 0;
    xData.m_xMPOptions.m_iOption0 = -5;
    xData.m_xMPOptions.m_uMapRotationSize = 2;
    xData.m_xMPOptions.m_auMapRotation[0] = 0xAABBCCDD;
    xData.m_xMPOptions.m_auMapRotation[1] = 42;
    std::strcpy(xData.m_xMPOptions.m_szServerName, "srv");
    std::strcpy(xData.m_xMPOptions.m_szServerMessage, "hi");
    xData.m_xMPOptions.m_uMinRank = 3;
    xData.m_xSavedTDMRules.m_axSkills[3].m_iLimit = 7;
    xData.m_uReserved15300 = 0x33333333;

    const std::vector<u8> xBytes = Encode(xData);
    const u32 uBase = PROFILE + 3 * PROFILE_SIZE;
    EXPECT_EQ(U32At(xBytes, 0), 0x11111111u);
    EXPECT_EQ(U32At(xBytes, 4), 0x22222222u);
    EXPECT_EQ(xBytes[8], 1);
    EXPECT_EQ(static_cast<s32>(U32At(xBytes, 12)), -7);
    EXPECT_EQ(U32At(xBytes, 16), 9u);
    EXPECT_EQ(U32At(xBytes, 40), 4u);
    EXPECT_EQ(xBytes[52], 1);
    EXPECT_EQ(xBytes[uBase], 1);
    EXPECT_EQ(U32At(xBytes, uBase + 200), 96u);
    EXPECT_EQ(U32At(xBytes, uBase + 220), 1u);
    EXPECT_EQ(U16At(xBytes, uBase + 228), 0x00E9u); // text field 1, UTF-16LE
    // Field 1 starts at 228 and takes 62 bytes, 31 characters of two bytes, so field 2 starts at
    // 290 with no padding between.
    EXPECT_EQ(U16At(xBytes, uBase + 290), 0x4E2Du); // text field 2
    EXPECT_EQ(U16At(xBytes, uBase + 392), u'Z');    // text field 3
    // Friends are 32 bytes each from 454, so this is friend 1. Four bytes are compared to include
    // the terminator.
    EXPECT_EQ(std::memcmp(&xBytes[uBase + 454 + 32], "pal", 4), 0);
    EXPECT_EQ(U32At(xBytes, uBase + 712), 2u);
    EXPECT_EQ(std::memcmp(&xBytes[uBase + 724], "Alpha", 6), 0);
    // A campaign slot is 312 bytes: nine missions of 8 bytes, then the working and the saved
    // progress of 120 bytes each. Three slots from 756 end at 1692, where the difficulty is
    // stored.
    const u32 uSlot = uBase + 756 + 2 * 312;
    EXPECT_EQ(U32At(xBytes, uSlot + 64), 1234u);   // mission 8 value
    EXPECT_EQ(xBytes[uSlot + 68], 1);              // mission 8 completed
    EXPECT_EQ(U32At(xBytes, uSlot + 72 + 76), 4u); // working item 19
    // The 20 item points take 80 bytes, so stat 4 is at 80 + 4 * 4 = 96; the flag bytes start at
    // 100, after five stats.
    EXPECT_EQ(U32At(xBytes, uSlot + 72 + 96), 77u); // working stat 4
    EXPECT_EQ(xBytes[uSlot + 72 + 119], 1);         // working flag byte 19
    EXPECT_EQ(U32At(xBytes, uSlot + 192), 3u);      // saved item 0
    EXPECT_EQ(U32At(xBytes, uBase + 1692), 2u);
    EXPECT_EQ(xBytes[13636 + 3], 1);
    EXPECT_EQ(U32At(xBytes, 13644), 3u);
    EXPECT_EQ(xBytes[13648], 0);
    EXPECT_EQ(static_cast<s32>(U32At(xBytes, MP_OPTIONS)), -5);
    EXPECT_EQ(U32At(xBytes, MP_OPTIONS + 4), 2u);
    EXPECT_EQ(U32At(xBytes, MP_OPTIONS + 12), 0xAABBCCDDu);
    EXPECT_EQ(U32At(xBytes, MP_OPTIONS + 16), 42u);
    EXPECT_EQ(U32At(xBytes, MP_OPTIONS + 20), GLYNT_MISSION_ID_NONE); // unused slots
    EXPECT_EQ(std::memcmp(&xBytes[MP_OPTIONS + 108], "srv", 4), 0);
    EXPECT_EQ(std::memcmp(&xBytes[MP_OPTIONS + 124], "hi", 3), 0);
    EXPECT_EQ(U32At(xBytes, MP_OPTIONS + 260), 3u);
    // Skill entries start at 412 in the rules and take 12 bytes each, so entry 3 starts 36 bytes
    // on, with its limit 8 bytes into it.
    EXPECT_EQ(U32At(xBytes, 14840 + 412 + 36 + 8), 7u); // skill 3 limit
    EXPECT_EQ(U32At(xBytes, 15300), 0x33333333u);

    // Reading the bytes back gives the same record.
    GLYNT_SaveData xRead;
    Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
    xRead.Read(xReader);
    EXPECT_FALSE(xReader.Failed());
    // Comparing the encoded bytes covers the whole record at once, including fields this test does
    // not name.
    EXPECT_EQ(Encode(xRead), xBytes);
}

TEST(GLYNT_SaveData, PaddingIsWrittenAsZeros)
{
    GLYNT_SaveData xData = Defaults();
    // Stale memory in a record must never reach the file.
    const std::vector<u8> xBytes = Encode(xData, 0xCD);
    // These offsets follow single bytes and lead up to the next aligned field: widescreen is byte
    // 8 and the next word is at 12, so 9 to 11 are padding.
    const u32 auPadding[] = {9, 10, 11, 53, 54, 55, 13649, 13650, 13651, MP_OPTIONS + 257, MP_OPTIONS + 259,
                             13920 + 34, 13920 + 35, 13920 + 45, 13920 + 62, 13920 + 76 + 5, 14840 + 412 + 7};
    for (u32 uOffset : auPadding)
        EXPECT_EQ(xBytes[uOffset], 0) << "offset " << uOffset;
    for (u32 uProfile = 0; uProfile < GLYNT_MAX_NUM_PROFILES; ++uProfile)
    {
        const u32 uBase = PROFILE + uProfile * PROFILE_SIZE;
        // 710 and 711 follow the eight friend names, 454 + 8 * 32 = 710. The last offset is in
        // campaign 1: byte 71 is the end of its ninth mission.
        for (u32 uOffset : {3u, 710u, 711u, 718u, 719u, 756u + 5u, 756u + 312u + 71u})
            EXPECT_EQ(xBytes[uBase + uOffset], 0) << "profile " << uProfile << " offset " << uOffset;
    }
}

TEST(GLYNT_SaveData, ValidityRejectsOutOfRangeCountsAndOpenTexts)
{
    struct Case
    {
        const char* pcName;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*pfnDamage)(GLYNT_SaveData&);
    };
    // The limit of a binding depends on its slot: 39 is refused in slot 2, while slot 5 holds 119
    // by default and is refused only at 533, one past the last key slot.
    const Case axCases[] = {
        {"current profile 9", [](GLYNT_SaveData& r) { r.m_uCurrentProfile = 9; }},
        {"rotation of 17", [](GLYNT_SaveData& r) { r.m_xMPOptions.m_uMapRotationSize = 17; }},
        {"9 friends", [](GLYNT_SaveData& r) { r.m_xProfiles[5].m_xSettings.m_xMPSettings.m_uNumFriends = 9; }},
        {"difficulty 3", [](GLYNT_SaveData& r) { r.m_xProfiles[7].m_uDifficulty = 3; }},
        {"key slot 533", [](GLYNT_SaveData& r) { r.m_xProfiles[0].m_xSettings.m_xControls.m_aiBindings[5] = 533; }},
        {"axis 39", [](GLYNT_SaveData& r) { r.m_xProfiles[0].m_xSettings.m_xControls.m_aiBindings[2] = 39; }},
        {"negative binding", [](GLYNT_SaveData& r) { r.m_xProfiles[0].m_xSettings.m_xControls.m_aiBindings[9] = -1; }},
        {"open profile name", [](GLYNT_SaveData& r) { std::memset(r.m_xProfiles[2].m_szName, 'a', 32); }},
        {"open friend", [](GLYNT_SaveData& r) { std::memset(r.m_xProfiles[1].m_xSettings.m_xMPSettings.m_aszFriends[7], 'b', 32); }},
        {"open wide text", [](GLYNT_SaveData& r) {
             // Every character is overwritten, the last one too, so the text has no terminator and
             // a reader would run on into the next field.
             for (char16_t& rwc : r.m_xProfiles[0].m_xSettings.m_xMPSettings.m_wszTextField2)
                 rwc = u'x';
         }},
        {"open server message", [](GLYNT_SaveData& r) { std::memset(r.m_xMPOptions.m_szServerMessage, 'c', 128); }},
        {"rules mode 13", [](GLYNT_SaveData& r) { r.m_xSavedDMRules.m_eMode = 13; }},
        {"rules entry index", [](GLYNT_SaveData& r) { r.m_xSavedCoopRules.m_axWeapons[4].m_iIndex = 40; }},
    };
    // The defaults must be valid to begin with, or the refusals below would prove nothing about
    // the damage.
    EXPECT_TRUE(Defaults().IsValid());
    for (const Case& rxCase : axCases)
    {
        // Each case starts from a fresh record, so exactly one fault is present and its check
        // alone has to catch it.
        GLYNT_SaveData xData = Defaults();
        rxCase.pfnDamage(xData);
        EXPECT_FALSE(xData.IsValid()) << rxCase.pcName;
    }
}
