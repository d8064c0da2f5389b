// The records of NPCs and players: the player's bits, the 68- and 60-byte update records, the 124-byte state
// record in the 216-byte create message, and the hit reaction's two forms.

#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanMessages.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ClientUpdateMessage_NPC.h"
#include "Game/Independent/Player/Client/GLYNT_ClientUpdateMessage_Player.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The record has to fill uSize exactly: a longer one makes the writer fail, a shorter one leaves
// bytes over. These checks are EXPECT and not ASSERT because gtest's ASSERT macros return without
// a value and so can't be used in a function that returns one.
template <class Record> std::vector<u8> Bytes(const Record& xRecord, u32 uSize)
{
    std::vector<u8> xBytes(uSize);
    Tevra_RecordWriter xWriter(xBytes.data(), uSize);
    xRecord.Write(xWriter);
    EXPECT_FALSE(xWriter.Failed());
    EXPECT_EQ(xWriter.GetRemaining(), 0u);
    return xBytes;
}

// Gives the reader's verdict back instead of checking it, so the same helper serves the round
// trips and the damaged records that must be refused.
template <class Record> bool ReadBack(const std::vector<u8>& xBytes, Record& rxRecord)
{
    Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
    rxRecord.Read(xReader);
    return !xReader.Failed();
}
} // namespace

// State 8 travels in bits 5..8; item -1 as 0 and item 5 as 4 in bits 1..3.
TEST(GLYNT_PlayerBits, StatesAndCarriedItemsTravelInTheirBits)
{
    struct Case
    {
        s32 iState;
        s32 iItem;
        u32 uItemCode;
    };
    // The items 2 to 5 travel as the item less one, and -1, no item, takes the free code 0. State
    // 4 with item 5 thus puts 4 << 5 = 128 and 4 << 1 = 8 into the word, beside the other fields.
    for (const Case& rxCase : {Case{8, -1, 0}, Case{4, 5, 4}, Case{0, 2, 1}, Case{7, 3, 2}, Case{3, 4, 3}})
    {
        GLYNT_PlayerBits xBits;
        xBits.m_iState = rxCase.iState;
        xBits.m_iCarriedItem = rxCase.iItem;
        xBits.m_iSkill = 3;
        xBits.m_iClass = 1;
        xBits.m_bTalking = true;
        xBits.m_bOutsideCoopArea = true;
        u32 uWord = 0;
        ASSERT_TRUE(xBits.Encode(uWord));
        EXPECT_EQ((uWord >> 5) & 15u, static_cast<u32>(rxCase.iState));
        EXPECT_EQ((uWord >> 1) & 7u, rxCase.uItemCode);
        // The fields together fill bits 0 to 14 at most; Decode refuses a word with bit 15 set, as
        // the last check below shows.
        EXPECT_LT(uWord, 1u << 15);
        GLYNT_PlayerBits xBack;
        ASSERT_TRUE(xBack.Decode(uWord));
        EXPECT_EQ(xBack.m_iState, rxCase.iState);
        EXPECT_EQ(xBack.m_iCarriedItem, rxCase.iItem);
        EXPECT_EQ(xBack.m_iSkill, 3);
        EXPECT_EQ(xBack.m_iClass, 1);
        EXPECT_TRUE(xBack.m_bTalking);
        EXPECT_TRUE(xBack.m_bOutsideCoopArea);
    }
    GLYNT_PlayerBits xBits;
    // An arbitrary mark: it must still be there after all the refused calls, which shows that a
    // failing Encode leaves its output alone.
    u32 uWord = 77;
    {
        AssertCapture xAsserts;
        // 16 needs a fifth bit and would spill into the neighbouring field, so Encode reports it
        // as well as refusing it.
        xBits.m_iState = 16;
        EXPECT_FALSE(xBits.Encode(uWord));
        EXPECT_TRUE(xAsserts.HasMessage("Not enough bits in playerstate bitfield."));
    }
    for (s32 iState : {9, 15})
    {
        // 9 and 15 fit into the four bits but are no states; 8 is the highest one accepted here.
        xBits.m_iState = iState;
        EXPECT_FALSE(xBits.Encode(uWord)) << iState;
    }
    // The state goes back to a valid value first, so that the item alone can cause the refusal.
    xBits.m_iState = 4;
    xBits.m_iCarriedItem = 1;
    EXPECT_FALSE(xBits.Encode(uWord)) << "item 1 is no carried item";
    EXPECT_EQ(uWord, 77u);
    // Each word breaks one rule: an item code above 4, a state above 8, and a bit beyond the
    // fifteen in use.
    EXPECT_FALSE(xBits.Decode(5u << 1)) << "item code 5";
    EXPECT_FALSE(xBits.Decode(9u << 5)) << "state 9";
    EXPECT_FALSE(xBits.Decode(1u << 15));
}

// After a clean round trip the test overwrites one 32-bit word at a time, so every refusal can be
// traced to a single offset.
TEST(GLYNT_ClientUpdateMessage_Player, TheRecordReadsBackAndRefusesValuesOutOfRange)
{
    GLYNT_ClientUpdateMessage_Player xRecord;
    xRecord.m_xHuman.m_xPosition = Tevra_Vector_3(1.0f, -2.0f, 3.0f);
    xRecord.m_xHuman.m_uWeaponType = 29;
    xRecord.m_xHuman.m_uActionState = 48;
    xRecord.m_fLeanAmount = -0.5f;
    xRecord.m_fArmour = 0.25f;
    GLYNT_PlayerBits xBits;
    xBits.m_iState = 8;
    // The word comes from Encode because the record checks it on reading: a state of 9 in it is
    // refused further down.
    ASSERT_TRUE(xBits.Encode(xRecord.m_uPlayerBits));
    const std::vector<u8> xBytes = Bytes(xRecord, GLYNT_ClientUpdateMessage_Player::SIZE);
    GLYNT_ClientUpdateMessage_Player xBack;
    ASSERT_TRUE(ReadBack(xBytes, xBack));
    EXPECT_EQ(xBack.m_xHuman.m_xPosition, xRecord.m_xHuman.m_xPosition);
    EXPECT_EQ(xBack.m_xHuman.m_uWeaponType, 29u);
    // -0.5 is exact in binary and the record keeps whole floats, so plain equality holds; the
    // network layout, in contrast, sends the lean in 5 bits.
    EXPECT_EQ(xBack.m_fLeanAmount, -0.5f);
    EXPECT_EQ(xBack.m_uPlayerBits, xRecord.m_uPlayerBits);

    struct Bad
    {
        u32 uOffset;
        u32 uValue;
    };
    // The long values are float bit patterns: 0x3F800001 is the next float above 1, 0x40000000 is
    // 2 and 0x7FC00000 is a NaN. The small ones lie just past a limit, as with 49, where an action
    // state of 48 was accepted above. Offset 64 is the last word, the player's bits, with state 9
    // in them.
    for (const Bad& rxBad : {Bad{32, 3}, Bad{40, 49}, Bad{44, 49}, Bad{48, 8}, Bad{28, 0x3F800001}, Bad{52, 0x40000000},
                             Bad{64, 9u << 5}, Bad{8, 0x7FC00000}})
    {
        // Each case spoils a fresh copy; damage left over from an earlier case would make the
        // later refusals prove nothing.
        std::vector<u8> xCopy = xBytes;
        std::memcpy(&xCopy[rxBad.uOffset], &rxBad.uValue, 4);
        EXPECT_FALSE(ReadBack(xCopy, xBack)) << rxBad.uOffset;
    }
}

// Civilian behaviour 2 (panicking) reaches the clients; 3 cannot be meant.
TEST(GLYNT_ClientUpdateMessage_NPC, TheRecordCarriesTheBehaviourAndFlags)
{
    GLYNT_ClientUpdateMessage_NPC xRecord;
    xRecord.m_uCivilianBehaviour = 2;
    // The two flags together make 3, so they are the two lowest bits of the word.
    xRecord.m_uFlags = GLYNT_ClientUpdateMessage_NPC::FLAG_SHOT_AT | GLYNT_ClientUpdateMessage_NPC::FLAG_ALTERNATE_GAIT;
    const std::vector<u8> xBytes = Bytes(xRecord, GLYNT_ClientUpdateMessage_NPC::SIZE);
    GLYNT_ClientUpdateMessage_NPC xBack;
    ASSERT_TRUE(ReadBack(xBytes, xBack));
    EXPECT_EQ(xBack.m_uCivilianBehaviour, 2u);
    EXPECT_EQ(xBack.m_uFlags, 3u);
    // These are the two words behind the human's 52 bytes. The value 4 needs a third bit, which
    // neither of them has in use.
    for (u32 uOffset : {52u, 56u})
    {
        std::vector<u8> xCopy = xBytes;
        xCopy[uOffset] = 4;
        EXPECT_FALSE(ReadBack(xCopy, xBack)) << uOffset;
    }
}

// The create message's state record is written field by field at its offsets, and read back only whole.
TEST(GLYNT_PlayerStateRecord, TheStateRecordIsWrittenFieldByFieldAndReadBackWhole)
{
    // Each value set here is looked up below at its fixed offset, so moving a field in the record
    // breaks the test even if writing and reading still agree with each other.
    GLYNT_PlayerStateInfo xInfo;
    xInfo.Clear();
    xInfo.m_iCarriedItem = 4;
    xInfo.m_fCarryTime = 2.5f;
    xInfo.m_iRank = 7;
    ASSERT_TRUE(xInfo.m_xPlayerInfo.SetWeapon(2, 33));
    ASSERT_TRUE(xInfo.m_xPlayerInfo.SetTeam(5));
    ASSERT_TRUE(xInfo.m_xPlayerInfo.SetSpawnZone(-1));
    xInfo.m_xPlayerInfo.SetName(u"Ann");
    xInfo.m_xPlayerInfo.SetTalk(true);
    std::vector<u8> xBytes(GLYNT_PlayerStateRecord::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), GLYNT_PlayerStateRecord::SIZE);
    GLYNT_PlayerStateRecord::Write(xWriter, xInfo);
    ASSERT_EQ(xWriter.GetRemaining(), 0u);
    // Copies the four bytes out, since a byte vector may not be read through a u32 pointer; the
    // value appears in the byte order of the machine running the test.
    const auto Word = [&](u32 uOffset) {
        u32 uValue = 0;
        std::memcpy(&uValue, &xBytes[uOffset], 4);
        return uValue;
    };
    EXPECT_EQ(Word(0), 0xFFFFFFFFu) << "no mission";
    EXPECT_EQ(Word(8), 4u);
    EXPECT_EQ(Word(24), 7u);
    EXPECT_EQ(Word(36), 33u) << "the third weapon choice, beyond the packed form's 31";
    EXPECT_EQ(Word(40), 5u);
    // The spawn zone -1 is stored as a signed 32-bit number, so all its bits are set.
    EXPECT_EQ(Word(52), 0xFFFFFFFFu);
    // The name takes two bytes per character: A at 56, n at 58 and 60, and the terminator at 62.
    EXPECT_EQ(xBytes[56], 'A');
    EXPECT_EQ(xBytes[62], 0);
    EXPECT_EQ(xBytes[120], 1) << "name set";
    EXPECT_EQ(xBytes[121], 1) << "talking";

    GLYNT_PlayerStateInfo xBack;
    xBack.Clear();
    Tevra_RecordReader xReader(xBytes.data(), GLYNT_PlayerStateRecord::SIZE);
    GLYNT_PlayerStateRecord::Read(xReader, xBack);
    ASSERT_FALSE(xReader.Failed());
    EXPECT_EQ(xBack.m_iCarriedItem, 4);
    EXPECT_EQ(xBack.m_iRank, 7);
    EXPECT_EQ(xBack.m_xPlayerInfo.GetWeapon(2), 33);
    EXPECT_EQ(xBack.m_xPlayerInfo.GetSpawnZone(), -1);
    EXPECT_EQ(std::u16string(xBack.m_xPlayerInfo.GetName()), u"Ann");
    EXPECT_TRUE(xBack.m_xPlayerInfo.GetTalk());

    // A team of 6, an unterminated name, a carried item of 1: refused whole, nothing changed.
    for (u32 uCase = 0; uCase < 3; ++uCase)
    {
        // Each case spoils one byte of a fresh copy: the team becomes 6, the carried item becomes
        // 1, and the name-set byte becomes 2, which is neither 0 nor 1.
        std::vector<u8> xCopy = xBytes;
        if (uCase == 0)
            xCopy[40] = 6;
        else if (uCase == 1)
            xCopy[8] = 1;
        else
            xCopy[120] = 2;
        GLYNT_PlayerStateInfo xUntouched;
        xUntouched.Clear();
        Tevra_RecordReader xBad(xCopy.data(), GLYNT_PlayerStateRecord::SIZE);
        GLYNT_PlayerStateRecord::Read(xBad, xUntouched);
        EXPECT_TRUE(xBad.Failed()) << uCase;
        // The bytes still hold the valid rank 7 at offset 24, ahead of the team at 40 and the
        // name-set byte at 120. A reader that stored fields as it went would leave 7 here, so 0
        // shows that it checks everything before it stores anything.
        EXPECT_EQ(xUntouched.m_iRank, 0) << uCase;
    }
    std::vector<u8> xLong = xBytes;
    // Sets the low byte of all (120 - 56) / 2 = 32 characters, so no terminator is left. Such a
    // name is not refused: the reader gives up the last character for a terminator, which leaves
    // 31.
    for (u32 u = 56; u < 120; u += 2)
        xLong[u] = 'x';
    GLYNT_PlayerStateInfo xTerminated;
    Tevra_RecordReader xLongReader(xLong.data(), GLYNT_PlayerStateRecord::SIZE);
    GLYNT_PlayerStateRecord::Read(xLongReader, xTerminated);
    ASSERT_FALSE(xLongReader.Failed());
    EXPECT_EQ(std::u16string(xTerminated.m_xPlayerInfo.GetName()).size(), 31u) << "cut and terminated";
}

// Both forms of the hit reaction name a skeleton node 0..33.
TEST(GLYNT_ShoveRecord, BothFormsReadBackAndRefuseABonePastTheSkeleton)
{
    // 33 is the last node of the skeleton, so this is the highest location that either form has to
    // carry.
    GLYNT_ShoveRecord xShove;
    xShove.m_iHitLocation = 33;
    xShove.m_iSeverity = 5;
    xShove.m_bForce = true;
    xShove.m_xDirection = Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    u8 auPacked[GLYNT_ShoveRecord::COMPRESSED_SIZE];
    // WriteCompressed isn't told the size of the buffer, so the array must have the full
    // COMPRESSED_SIZE.
    xShove.WriteCompressed(auPacked);
    GLYNT_ShoveRecord xBack;
    ASSERT_TRUE(xBack.ReadCompressed(auPacked, sizeof(auPacked)));
    EXPECT_EQ(xBack.m_iHitLocation, 33);
    EXPECT_EQ(xBack.m_iSeverity, 5);
    EXPECT_TRUE(xBack.m_bForce);
    // The packed form rounds the direction, hence a tolerance where the other fields must match
    // exactly.
    EXPECT_NEAR(xBack.m_xDirection.z, 1.0f, 0.01f);

    // Writing doesn't check the location: 34 goes into both forms without complaint, and it is the
    // reading side that refuses it.
    xShove.m_iHitLocation = 34;
    xShove.WriteCompressed(auPacked);
    EXPECT_FALSE(xBack.ReadCompressed(auPacked, sizeof(auPacked)));
    EXPECT_FALSE(xBack.ReadCompressed(auPacked, 3));
    std::vector<u8> xPlain = Bytes(xShove, GLYNT_ShoveRecord::SIZE);
    EXPECT_FALSE(ReadBack(xPlain, xBack));
    // Only the location changes between the refused record and this one, so it alone decides the
    // outcome.
    xShove.m_iHitLocation = -1;
    xPlain = Bytes(xShove, GLYNT_ShoveRecord::SIZE);
    EXPECT_TRUE(ReadBack(xPlain, xBack)) << "-1: no location";
}
