// The movement command, its packed form and the records of predicted movement.

#include "Game/Independent/Player/Movement/GLYNT_PlayerCommand.h"
#include "Game/Independent/Player/Movement/GLYNT_PlayerMovementMessages.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Tevra_Maths::PI;

// Packs one command into a buffer of exactly PACKED_BYTES and returns a copy, made while the
// packer that owns the data is still alive.
std::vector<u8> Packed(const GLYNT_PlayerCommand& xCommand)
{
    Tevra_BitPacker xPacker(GLYNT_PlayerCommand::PACKED_BYTES);
    xCommand.Pack(xPacker);
    const u8* pucData = nullptr;
    u32 uLength = 0;
    EXPECT_TRUE(xPacker.GetPackedData(&pucData, &uLength));
    return std::vector<u8>(pucData, pucData + uLength);
}

// Fills three runs with commands that all differ, so one read back into the wrong slot fails the
// comparison. Command 1 of run 2 gets frame time 30 + 20 + 1 = 51, walk -126, orient X -10 and
// orient Y -30767. The counts index the arrays unchecked, so pass at most 4 per run.
GLYNT_PlayerPackageMessage MakePackage(u32 uCount0, u32 uCount1, u32 uCount2)
{
    GLYNT_PlayerPackageMessage xPackage;
    xPackage.m_xPosition = Tevra_Vector_3(1.5f, -2.0f, 3.25f);
    // 65534 is 0xFFFE: its two bytes differ, so a lost or swapped byte would show.
    xPackage.m_uSequence = 65534;
    const u32 auCounts[3] = {uCount0, uCount1, uCount2};
    for (u32 uRun = 0; uRun < 3; ++uRun)
    {
        xPackage.m_auCounts[uRun] = auCounts[uRun];
        for (u32 u = 0; u < auCounts[uRun]; ++u)
        {
            GLYNT_PlayerCommand& rxCommand = xPackage.m_axCommands[uRun][u];
            rxCommand.m_uFrameTime = static_cast<u8>(30 + uRun * 10 + u);
            rxCommand.m_iWalk = static_cast<s8>(-127 + static_cast<s32>(u));
            rxCommand.m_iStrafe = 127;
            rxCommand.m_iOrientX = static_cast<s8>(-5 * static_cast<s32>(uRun));
            rxCommand.m_iOrientY = static_cast<s16>(-32767 + static_cast<s32>(uRun * 1000));
            // The runs add 0x00, 0x10 and 0x20, which stay within the 8 button bits the packed
            // form keeps; a higher bit would not survive the round trip.
            rxCommand.m_uButtons = static_cast<u16>(GLYNT_PlayerCommand::BUTTON_JUMP | (uRun << 4));
        }
    }
    return xPackage;
}

// Writes into the largest possible buffer, then trims it to GetSize, because Read checks the
// length it is given against the counts.
std::vector<u8> Written(const GLYNT_PlayerPackageMessage& xPackage)
{
    std::vector<u8> xBytes(GLYNT_PlayerPackageMessage::MAX_BYTES);
    EXPECT_TRUE(xPackage.Write(xBytes.data(), static_cast<u32>(xBytes.size())));
    xBytes.resize(xPackage.GetSize());
    return xBytes;
}
} // namespace

TEST(PlayerCommand, ValuesAreStoredTruncatedAndPackedWithTheirOffsets)
{
    GLYNT_PlayerCommand xCommand;
    // 0.5 * 127 is 63.5 and is cut to 63; rounding would give 64. The frame time below is likewise
    // cut, from 33.9 ms to 33.
    xCommand.SetWalk(0.5f);
    xCommand.SetStrafe(-1.0f);
    xCommand.SetOrientX(1.4f);
    xCommand.SetOrientY(PI);
    xCommand.SetFrameTime(0.0339f);
    EXPECT_EQ(xCommand.m_iWalk, 63);
    EXPECT_EQ(xCommand.m_iStrafe, -127);
    EXPECT_EQ(xCommand.m_iOrientX, 127);
    EXPECT_EQ(xCommand.m_iOrientY, 32767);
    EXPECT_EQ(xCommand.m_uFrameTime, 33);
    EXPECT_NEAR(xCommand.GetOrientY(), PI, 1e-4f);
    EXPECT_NEAR(xCommand.GetOrientX(), 1.4f, 1e-6f);

    // Yaw pi packs to 65535, most significant byte first; buttons keep their low 8 bits.
    xCommand.m_uButtons = 0x123;
    const std::vector<u8> xBytes = Packed(xCommand);
    ASSERT_EQ(xBytes.size(), 7u);
    // The signed bytes are packed with 128 added: walk 63 becomes 191, strafe -127 becomes 1 and
    // orient X 127 becomes 255. Yaw has 32768 added, so 32767 becomes 65535.
    EXPECT_EQ(xBytes, (std::vector<u8>{33, 63 + 128, 1, 255, 0xFF, 0xFF, 0x23}));

    Tevra_BitUnpacker xUnpacker(xBytes.data(), 7);
    GLYNT_PlayerCommand xBack;
    ASSERT_TRUE(xBack.Unpack(xUnpacker));
    // The packed form dropped the upper bits of 0x123, so the expected command must lose them too
    // before the comparison.
    xCommand.m_uButtons = 0x23;
    EXPECT_EQ(xBack, xCommand);
}

TEST(PlayerCommand, OutOfRangeValuesAreReportedAndClamped)
{
    // The capture must exist before the setters run, since each one below reports its bad value as
    // well as clamping it.
    AssertCapture xCapture;
    GLYNT_PlayerCommand xCommand;
    xCommand.SetFrameTime(0.3f);
    EXPECT_EQ(xCommand.m_uFrameTime, 255);
    EXPECT_TRUE(xCapture.HasMessage("frame time too long for packing, will clamp to 255ms"));
    xCommand.SetFrameTime(-0.1f);
    EXPECT_EQ(xCommand.m_uFrameTime, 0);
    EXPECT_TRUE(xCapture.HasMessage("negative frame time"));
    xCommand.SetWalk(3.0f);
    EXPECT_EQ(xCommand.m_iWalk, 127);
    EXPECT_TRUE(xCapture.HasMessage("walk axis too big"));
    // The clamp stops at -32767 rather than -32768, which keeps the yaw range symmetric about
    // zero.
    xCommand.SetOrientY(-7.0f);
    EXPECT_EQ(xCommand.m_iOrientY, -32767);
    EXPECT_TRUE(xCapture.HasMessage("orient Y not in range -180,180"));
}

TEST(PlayerCommand, TheDirectRecordRoundTrips)
{
    GLYNT_PlayerCommand xCommand;
    xCommand.m_uFrameTime = 200;
    xCommand.m_iWalk = -100;
    xCommand.m_iOrientY = -12345;
    // Unlike the packed form, the direct record keeps all 16 button bits, so a value with a filled
    // upper byte must come back whole.
    xCommand.m_uButtons = 0x1234;
    u8 aucBuffer[GLYNT_PlayerCommand::SIZE];
    Tevra_RecordWriter xWriter(aucBuffer, sizeof(aucBuffer));
    xCommand.Write(xWriter);
    // Nothing remaining means that Write fills exactly SIZE bytes.
    EXPECT_EQ(xWriter.GetRemaining(), 0u);
    // As 16 bits the yaw is 0xCFC7, and it follows four one-byte fields.
    EXPECT_EQ(aucBuffer[4], 0xC7); // -12345 little-endian
    EXPECT_EQ(aucBuffer[5], 0xCF);
    Tevra_RecordReader xReader(aucBuffer, sizeof(aucBuffer));
    GLYNT_PlayerCommand xBack;
    ASSERT_TRUE(xBack.Read(xReader));
    EXPECT_EQ(xBack, xCommand);
}

TEST(PlayerPackage, PackagesAndCorrectionsRoundTrip)
{
    const GLYNT_PlayerPackageMessage xPackage = MakePackage(4, 2, 3);
    const std::vector<u8> xBytes = Written(xPackage);
    ASSERT_EQ(xBytes.size(), 16u + 7u * 9u);
    // Each count takes five bits of the last two header bytes: 4 + 64 + 3072 = 3140, or 0x0C44,
    // stored as 0x44 and 0x0C.
    EXPECT_EQ(xBytes[14] | (xBytes[15] << 8), 4 | (2 << 5) | (3 << 10));

    GLYNT_PlayerPackageMessage xBack;
    ASSERT_TRUE(xBack.Read(xBytes.data(), static_cast<u32>(xBytes.size())));
    EXPECT_EQ(xBack.m_uSequence, 65534);
    EXPECT_EQ(xBack.m_xPosition.z, 3.25f);
    for (u32 uRun = 0; uRun < 3; ++uRun)
    {
        // This has to stop the test on failure, because the count read back bounds the loop over
        // the command arrays.
        ASSERT_EQ(xBack.m_auCounts[uRun], xPackage.m_auCounts[uRun]);
        for (u32 u = 0; u < xBack.m_auCounts[uRun]; ++u)
            EXPECT_EQ(xBack.m_axCommands[uRun][u], xPackage.m_axCommands[uRun][u]);
    }

    GLYNT_PlayerCorrectionMessage xCorrection;
    xCorrection.m_xPosition = Tevra_Vector_3(1.0f, 2.0f, 3.0f);
    xCorrection.m_xVelocity = Tevra_Vector_3(-4.0f, 5.0f, -6.0f);
    xCorrection.m_uFlags = GLYNT_PlayerCorrectionMessage::FLAG_ON_GROUND;
    xCorrection.m_uSequence = 777;
    u8 aucBuffer[GLYNT_PlayerCorrectionMessage::SIZE];
    Tevra_RecordWriter xWriter(aucBuffer, sizeof(aucBuffer));
    xCorrection.Write(xWriter);
    EXPECT_EQ(xWriter.GetRemaining(), 0u);
    Tevra_RecordReader xReader(aucBuffer, sizeof(aucBuffer));
    GLYNT_PlayerCorrectionMessage xCorrectionBack;
    ASSERT_TRUE(xCorrectionBack.Read(xReader));
    EXPECT_EQ(xCorrectionBack.m_xVelocity.z, -6.0f);
    // The literal 1 pins the flag's value in the record, which a comparison with the constant
    // would not do.
    EXPECT_EQ(xCorrectionBack.m_uFlags, 1);
    EXPECT_EQ(xCorrectionBack.m_uSequence, 777);
}

TEST(PlayerPackage, APackageWhoseSizeOrCountsDisagreeIsRefused)
{
    const std::vector<u8> xGood = Written(MakePackage(2, 1, 0));
    struct Case
    {
        const char* pcWhat;
        std::vector<u8> xBytes;
    };
    std::vector<Case> xCases;
    xCases.push_back({"one byte short", std::vector<u8>(xGood.begin(), xGood.end() - 1)});
    std::vector<u8> xLong = xGood;
    xLong.push_back(0);
    xCases.push_back({"one byte over", xLong});
    xCases.push_back({"header cut", std::vector<u8>(xGood.begin(), xGood.begin() + 10)});
    // The length, 16 + 35 = 51 bytes, agrees with the count, so only the limit of four commands
    // per run can refuse this one.
    std::vector<u8> xFive(16 + 7 * 5, 0);
    xFive[14] = 5;
    xCases.push_back({"five commands in a run, with the bytes for them", xFive});
    // 0x7FFF sets all fifteen count bits, giving 3 * 31 = 93 commands, and the length agrees
    // again. Accepting it would write far past the command arrays.
    std::vector<u8> xThirtyOne(16 + 7 * 93, 0);
    xThirtyOne[14] = 0xFF;
    xThirtyOne[15] = 0x7F;
    xCases.push_back({"31 in every run", xThirtyOne});
    std::vector<u8> xReserved = xGood;
    // The three counts use bits 0 to 14. Setting bit 15 leaves them and the length correct, so the
    // refusal must come from that bit itself.
    xReserved[15] |= 0x80;
    xCases.push_back({"reserved bit", xReserved});
    xCases.push_back({"nothing", {}});

    for (const Case& rxCase : xCases)
    {
        GLYNT_PlayerPackageMessage xPackage;
        EXPECT_FALSE(xPackage.Read(rxCase.xBytes.empty() ? nullptr : rxCase.xBytes.data(),
                                   static_cast<u32>(rxCase.xBytes.size())))
            << rxCase.pcWhat;
    }
    GLYNT_PlayerPackageMessage xPackage;
    // The unchanged package is accepted, so each refusal above is due to the one thing altered.
    EXPECT_TRUE(xPackage.Read(xGood.data(), static_cast<u32>(xGood.size())));

    AssertCapture xCapture;
    GLYNT_PlayerPackageMessage xTooMany = MakePackage(4, 0, 0);
    // The count is raised by hand because MakePackage would write a fifth command past the run.
    // The buffer has ample room for 16 + 63 = 79 bytes, so only the count can make Write fail.
    xTooMany.m_auCounts[1] = 5;
    std::vector<u8> xBuffer(GLYNT_PlayerPackageMessage::MAX_BYTES + 7);
    EXPECT_FALSE(xTooMany.Write(xBuffer.data(), static_cast<u32>(xBuffer.size())));
}
