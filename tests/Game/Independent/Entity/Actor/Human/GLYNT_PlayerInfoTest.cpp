/*
 * Checks that player settings and the join block built from them survive packing into bytes and
 * reading back, and that bad values are turned away. Most tests fill a GLYNT_PlayerInfo through
 * its setters, write it with a Tevra_RecordWriter sized by GetPackedSize, and read the bytes into
 * a second object; others build or alter the bytes by hand. The capture objects listen for
 * assertions or remote reports only while they live, so each is made before the call it watches.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Player/Join/GLYNT_PlayerJoin.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Sizes the buffer from GetPackedSize and then requires the writer to end exactly at its end, so a
// size that disagrees with what Pack writes fails in each test that goes through here. The checks
// are EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<u8> Pack(const GLYNT_PlayerInfo& rxInfo)
{
    std::vector<u8> xBytes(rxInfo.GetPackedSize());
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    rxInfo.Pack(xWriter);
    EXPECT_FALSE(xWriter.Failed());
    EXPECT_EQ(xWriter.GetPosition(), xBytes.size());
    return xBytes;
}

// Rebuilds the leading little-endian word; the caller must pass at least four bytes. Each byte is
// widened to u32 before its shift, since a u8 would become a signed int and a high byte shifted by
// 24 could reach the sign bit.
u32 Word(const std::vector<u8>& rxBytes)
{
    return static_cast<u32>(rxBytes[0]) | static_cast<u32>(rxBytes[1]) << 8 | static_cast<u32>(rxBytes[2]) << 16 |
           static_cast<u32>(rxBytes[3]) << 24;
}
} // namespace

TEST(GLYNT_PlayerInfo, TheNameTravelsOnlyWhenSetHereWithItsLengthKeptEven)
{
    struct Case
    {
        std::u16string xName;
        bool bSet;
        // "Ann" gives 3 + 1 = 4; thirty characters give 31, rounded to 32; the empty name gives 1,
        // rounded to 2. Zero is left to mean that no name was sent.
        u32 uLength; // characters sent: the name, its terminator, rounded up to even
    };
    const Case axCases[] = {
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", true, 32}, // 31 characters
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", true, 32},  // 30
        {u"Ann", true, 4},
        {u"", true, 2},
        {u"Ann", false, 0},
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_PlayerInfo xInfo;
        if (rxCase.bSet)
            xInfo.SetName(rxCase.xName.c_str());
        const std::vector<u8> xBytes = Pack(xInfo);
        // Four bytes of packed word, then two bytes per character: "Ann" takes 4 + 2 * 4 = 12
        // bytes.
        EXPECT_EQ(xBytes.size(), 4u + 2u * rxCase.uLength) << rxCase.uLength;
        // The length sits in six bits starting at bit 25, which is bit 1 of the fourth byte.
        EXPECT_EQ((Word(xBytes) >> 25) & 63u, rxCase.uLength);

        GLYNT_PlayerInfo xReceived;
        // The receiver starts with a locally set name, so a record without one must leave both the
        // text and the changed flag as they were, while a record with one must replace the text
        // and clear the flag.
        xReceived.SetName(u"Kept");
        Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
        ASSERT_TRUE(xReceived.Unpack(xReader));
        EXPECT_EQ(std::u16string(xReceived.GetName()), rxCase.bSet ? rxCase.xName : u"Kept");
        // A name that travelled is the sender's: here it counts as not set locally.
        EXPECT_EQ(xReceived.GetNameChanged(), !rxCase.bSet);
    }
}

TEST(GLYNT_PlayerInfo, FieldsSurviveThePackedWordWithinTheirWidths)
{
    GLYNT_PlayerInfo xInfo;
    xInfo.SetWeapon(0, 31);
    xInfo.SetWeapon(1, 16);
    xInfo.SetWeapon(2, 19);
    xInfo.SetTeam(5);
    xInfo.SetSkill(3);
    xInfo.SetClass(1);
    xInfo.SetSpawnZone(GLYNT_PlayerInfo::SPAWN_ZONE_NONE);
    xInfo.SetTalk(true);
    const std::vector<u8> xBytes = Pack(xInfo);
    EXPECT_EQ((Word(xBytes) >> 21) & 15u, 15u); // no zone is written as 15

    GLYNT_PlayerInfo xReceived;
    Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
    ASSERT_TRUE(xReceived.Unpack(xReader));
    EXPECT_EQ(xReceived.GetWeapon(0), 31);
    EXPECT_EQ(xReceived.GetWeapon(1), 16);
    EXPECT_EQ(xReceived.GetWeapon(2), 19);
    EXPECT_EQ(xReceived.GetTeam(), 5);
    EXPECT_EQ(xReceived.GetSkill(), 3);
    EXPECT_EQ(xReceived.GetClass(), 1);
    EXPECT_EQ(xReceived.GetSpawnZone(), GLYNT_PlayerInfo::SPAWN_ZONE_NONE);
    EXPECT_TRUE(xReceived.GetTalk());
}

TEST(GLYNT_PlayerInfo, AWeaponTheFiveBitFieldsCannotCarryIsNotPackedAsAnotherWeapon)
{
    GLYNT_PlayerInfo xInfo;
    // The setter takes more types than the packed field holds. 33 is binary 100001, so cutting it
    // to five bits would send weapon 1 instead.
    EXPECT_TRUE(xInfo.SetWeapon(0, 33)); // a real weapon type, but no primary's
    AssertCapture xCapture;
    // Eight bytes are more than the four this nameless record needs, so the writer's failure
    // cannot come from lack of room, and the 0xEE fill shows up a stray write.
    std::vector<u8> xBytes(8, 0xEE);
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xInfo.Pack(xWriter);
    EXPECT_TRUE(xWriter.Failed());
    EXPECT_EQ(xBytes[0], 0xEE); // nothing written
    EXPECT_TRUE(xCapture.HasMessage("Weapon type does not fit the packed player info."));
}

TEST(GLYNT_PlayerInfo, TheThirdChoiceCarriesTheMedicsSyringeAndMedipackWhileTheOthersKeepTheirTypes)
{
    for (const s32 eItem : {33, 35})
    {
        GLYNT_PlayerInfo xInfo;
        ASSERT_TRUE(xInfo.SetWeapon(0, 3)); // the CAR-15 shares the medipack's low five bits
        ASSERT_TRUE(xInfo.SetWeapon(1, 1 + 16));
        ASSERT_TRUE(xInfo.SetWeapon(2, eItem));
        EXPECT_TRUE(xInfo.IsPackable()) << eItem;
        const std::vector<u8> xBytes = Pack(xInfo);
        GLYNT_PlayerInfo xReceived;
        Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
        ASSERT_TRUE(xReceived.Unpack(xReader)) << eItem;
        EXPECT_EQ(xReceived.GetWeapon(0), 3) << eItem;
        EXPECT_EQ(xReceived.GetWeapon(1), 17) << eItem;
        EXPECT_EQ(xReceived.GetWeapon(2), eItem) << eItem;
    }
    // Only the third choice: a primary or sidearm beyond the five bits still does not fit.
    EXPECT_FALSE(GLYNT_PlayerInfo::IsPackableChoice(0, 35));
    EXPECT_FALSE(GLYNT_PlayerInfo::IsPackableChoice(1, 33));
    // 34 lies between the two accepted items yet is refused, so the third choice is not simply
    // given a wider range.
    EXPECT_FALSE(GLYNT_PlayerInfo::IsPackableChoice(2, 34));
    EXPECT_TRUE(GLYNT_PlayerInfo::IsPackableChoice(2, 21));
}

TEST(GLYNT_PlayerInfo, OutOfRangeValuesAreRefusedAndAnOddNameLengthIsRefused)
{
    {
        AssertCapture xCapture;
        GLYNT_PlayerInfo xInfo;
        struct Case
        {
            // The four setters share one signature, so a member pointer lets a single loop drive
            // them.
            bool (GLYNT_PlayerInfo::*pfnSet)(s32);
            s32 iValue;
            const char* pcMessage;
        };
        const Case axCases[] = {
            {&GLYNT_PlayerInfo::SetSpawnZone, 12, "Invalid spawn zone."},
            {&GLYNT_PlayerInfo::SetSpawnZone, -2, "Invalid spawn zone."},
            {&GLYNT_PlayerInfo::SetTeam, 6, "Invalid Team."},
            {&GLYNT_PlayerInfo::SetSkill, 4, "Invalid Skill."},
            {&GLYNT_PlayerInfo::SetClass, 2, "Invalid Class."},
        };
        for (const Case& xCase : axCases)
            EXPECT_FALSE((xInfo.*xCase.pfnSet)(xCase.iValue)) << xCase.pcMessage << " " << xCase.iValue;
        EXPECT_FALSE(xInfo.SetWeapon(0, 49));
        EXPECT_FALSE(xInfo.SetWeapon(0, -1));
        // The values held before stay.
        EXPECT_EQ(xInfo.GetSpawnZone(), 0);
        EXPECT_EQ(xInfo.GetTeam(), 0);
        // A fresh object has skill 1, while the other fields checked here start at 0.
        EXPECT_EQ(xInfo.GetSkill(), 1);
        EXPECT_EQ(xInfo.GetClass(), 0);
        EXPECT_EQ(xInfo.GetWeapon(0), 0);
        for (const Case& xCase : axCases)
            EXPECT_TRUE(xCapture.HasMessage(xCase.pcMessage)) << xCase.pcMessage;
        EXPECT_TRUE(xCapture.HasMessage("Invalid Weapon."));
        // A packed 15 is no zone.
        EXPECT_TRUE(xInfo.SetSpawnZone(15));
        // The setter turns the packed form of "no zone" into the constant, though 12, a smaller
        // number, was refused above.
        EXPECT_EQ(xInfo.GetSpawnZone(), GLYNT_PlayerInfo::SPAWN_ZONE_NONE);
    }
    // The record comes from another machine: refused with the rate-limited report, not an assertion.
    RemoteReportCapture xReports;
    // The record has the full 4 + 2 * 3 = 10 bytes its length calls for, so it is the odd length
    // that gets it refused and not a short buffer.
    const std::vector<u8> xOdd = {0, 0, 0, 3u << 1, 'A', 0, 'B', 0, 0, 0}; // L = 3
    GLYNT_PlayerInfo xInfo;
    Tevra_RecordReader xReader(xOdd.data(), static_cast<u32>(xOdd.size()));
    EXPECT_FALSE(xInfo.Unpack(xReader));
    EXPECT_TRUE(xReports.LastStartsWith("Unaligned data."));
}

TEST(GLYNT_PlayerJoin, ABlockOfOneToFourPlayersRoundTripsAndAnyOtherCountReadsNothing)
{
    GLYNT_PlayerJoin xJoin;
    xJoin.m_iNumPlayers = 2;
    xJoin.m_uFirstGuid = 1004;
    xJoin.m_axPlayers[0].m_xPlayerInfo.SetName(u"One");
    xJoin.m_axPlayers[1].m_iRank = 7;
    // The size depends on the names, so it is asked for after they are set. Even name lengths add
    // a multiple of four bytes, which keeps the block's size a multiple of four as well.
    std::vector<u8> xBytes(xJoin.GetPackedSize());
    ASSERT_EQ(xJoin.Pack(xBytes.data(), static_cast<u32>(xBytes.size())), xBytes.size());
    EXPECT_EQ(xBytes.size() % 4, 0u);

    GLYNT_PlayerJoin xRead;
    EXPECT_EQ(xRead.Unpack(xBytes.data(), static_cast<u32>(xBytes.size())), xBytes.size());
    EXPECT_EQ(xRead.m_iNumPlayers, 2);
    EXPECT_EQ(xRead.m_uFirstGuid, 1004u);
    EXPECT_EQ(std::u16string(xRead.m_axPlayers[0].m_xPlayerInfo.GetName()), u"One");
    EXPECT_EQ(xRead.m_axPlayers[1].m_iRank, 7);
    EXPECT_EQ(xRead.m_axPlayers[0].m_pxMission, nullptr);

    // Cut short: nothing read.
    EXPECT_EQ(xRead.Unpack(xBytes.data(), static_cast<u32>(xBytes.size()) - 2), 0u);
    for (const u32 uCount : {0u, 5u})
    {
        RemoteReportCapture xReports;
        // The player count comes first in the block, and its low byte is enough to change 2 into 0
        // or 5. The report checked below shows that the count itself was the reason for the
        // refusal.
        xBytes[0] = static_cast<u8>(uCount);
        EXPECT_EQ(xRead.Unpack(xBytes.data(), static_cast<u32>(xBytes.size())), 0u) << uCount;
        EXPECT_TRUE(xReports.LastStartsWith("invalid num players")) << uCount;
    }
}

// Three bits of team and four of spawn zone can hold values past their ranges: a record with one is refused whole,
// with no assertion a peer could raise, and the receiver keeps what it had; so is a join block that holds it.
TEST(GLYNT_PlayerInfo, ATeamOrSpawnZoneOutsideItsRangeRefusesTheRecord)
{
    struct Case
    {
        u32 uTeam;
        u32 uZone;
        bool bTaken;
    };
    // Zone 9 is the last real one: 10 and 14 are refused but 15 passes. Team 7 passes where 6 does
    // not, so neither check can be a plain upper limit.
    const Case axCases[] = {
        {5, 9, true}, {7, 0, true}, {4, 15, true}, // 15 is "no zone"
        {6, 0, false}, {0, 10, false}, {0, 14, false}, {6, 12, false},
    };
    for (const Case& rxCase : axCases)
    {
        // Weapon 3 fills the low five bits, the team starts at bit 15 and the zone at bit 21. Team
        // 6 with zone 0 gives 0x30003. The name length stays 0, so these four bytes are the whole
        // record.
        const u32 uWord = 3u | rxCase.uTeam << 15 | rxCase.uZone << 21;
        const std::vector<u8> xBytes = {static_cast<u8>(uWord), static_cast<u8>(uWord >> 8),
                                        static_cast<u8>(uWord >> 16), static_cast<u8>(uWord >> 24)};
        AssertCapture xCapture;
        GLYNT_PlayerInfo xInfo;
        // Team 1 differs from the fresh value 0, so a refused record that reset the object would
        // be noticed as well as one that was partly stored.
        xInfo.SetTeam(1);
        Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
        EXPECT_EQ(xInfo.Unpack(xReader), rxCase.bTaken) << rxCase.uTeam << " " << rxCase.uZone;
        EXPECT_EQ(xReader.Failed(), !rxCase.bTaken);
        EXPECT_EQ(xCapture.Count(), 0u);
        EXPECT_EQ(xInfo.GetTeam(), rxCase.bTaken ? static_cast<s32>(rxCase.uTeam) : 1);
        // The weapon in a refused record is valid by itself; finding 0 here shows that the ranges
        // are checked before any field is stored.
        EXPECT_EQ(xInfo.GetWeapon(0), rxCase.bTaken ? 3 : 0);
    }

    GLYNT_PlayerJoin xJoin;
    xJoin.m_iNumPlayers = 2;
    xJoin.m_uFirstGuid = 1004;
    std::vector<u8> xBlock(xJoin.GetPackedSize());
    ASSERT_EQ(xJoin.Pack(xBlock.data(), static_cast<u32>(xBlock.size())), xBlock.size());
    GLYNT_PlayerJoin xRead;
    xRead.m_uFirstGuid = 2000;
    // Index 46: 8 bytes before the first player, 20 for that player, 16 before the second player's
    // packed word, then its third byte. The offsets hold only while no player has a name, since a
    // name lengthens the entry. The team was 0, so setting its upper two bits gives binary 110.
    xBlock[8 + 20 + 16 + 2] |= 3; // the second player's team becomes 6: bits 16 and 17 of its word
    EXPECT_EQ(xRead.Unpack(xBlock.data(), static_cast<u32>(xBlock.size())), 0u);
    EXPECT_EQ(xRead.m_uFirstGuid, 2000u); // nothing of the block was taken
}
