// Update-record layouts: registration, the wire form of each field type, change detection, and the reading of an
// entry's field data, good and bad.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Entity/Tevra_NetMsg.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Checks update-record layouts by registering fields over a plain byte record, packing the record
// into bits and unpacking it again. FullUpdate writes a whole record, ReadBack reads it into a
// zeroed record with guard bytes behind it, and the tests compare the two or look at single
// fields. Other tests call HasChanged directly, provoke registration errors, or hand Unpack
// streams built bit by bit. Layouts are found by message and classification in a registry shared
// by the whole program, so a layout must be registered completely before use and destroyed after
// each test.
constexpr u16 MSG = 39;
constexpr u16 CLASS = 0x8005;

class NetMsgLayoutTest : public ::testing::Test
{
protected:
    // The registry outlives a test. Without this, the next test to register MSG with the same
    // classification would be reported as a duplicate.
    void TearDown() override { Tevra_NetMsg::DestroyAll(); }

    // The layout is left to DestroyAll, so callers hold a reference and do not delete it.
    // EndRegistration checks uFields and uSize against what was really registered, so both must
    // match the RegisterField calls that follow.
    Tevra_NetMsg& Begin(u32 uFields, u32 uSize, u16 uClassification = CLASS)
    {
        Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
        pxLayout->BeginRegistration(MSG, uClassification, uFields, uSize);
        return *pxLayout;
    }
};

// Copies bytes, so an offset needs no alignment for T. Nothing checks the range: uOffset +
// sizeof(T) must lie within the record.
template <class T> void Put(std::vector<u8>& rxRecord, u32 uOffset, const T& xValue)
{
    std::memcpy(rxRecord.data() + uOffset, &xValue, sizeof(T));
}

template <class T> T Get(const std::vector<u8>& xRecord, u32 uOffset)
{
    T xValue;
    std::memcpy(&xValue, xRecord.data() + uOffset, sizeof(T));
    return xValue;
}

// The record as a full update (31, every value in order, resume flag 0) and its bytes.
std::vector<u8> FullUpdate(const Tevra_NetMsg& rxLayout, const std::vector<u8>& xRecord)
{
    // The 5-bit marker comes first because the reader decides from it whether single indexed
    // fields follow or every value in order.
    Tevra_BitPacker xPacker(512);
    xPacker.Pack(Tevra_NetMsg::uFIELD_INDEX_FULL, 5);
    for (u32 u = 0; u < rxLayout.GetNumFields(); ++u)
        rxLayout.GetField(u).WriteValue(xPacker, xRecord.data());
    xPacker.Pack(0, 1);
    const u8* puData = nullptr;
    u32 uLength = 0;
    xPacker.GetPackedData(&puData, &uLength);
    // Copied out because the packer that produced the bytes ends with this function.
    return std::vector<u8>(puData, puData + uLength);
}

// Reads the bytes back into a record of the layout's size followed by guard bytes that must stay untouched.
bool ReadBack(const Tevra_NetMsg& rxLayout, const std::vector<u8>& xBytes, std::vector<u8>& rxRecord)
{
    // The guard value 0xEE differs from the zeroed record, so a write of up to 8 bytes past the
    // end is noticed even when the value written is 0.
    rxRecord.assign(rxLayout.GetDataSize() + 8, 0xEE);
    std::fill(rxRecord.begin(), rxRecord.begin() + rxLayout.GetDataSize(), 0);
    Tevra_BitUnpacker xUnpacker(xBytes.data(), static_cast<u32>(xBytes.size()));
    u32 uFields = 0;
    bool bResume = false;
    const bool bRead = rxLayout.Unpack(rxRecord.data(), xUnpacker, uFields, bResume);
    for (u32 u = rxLayout.GetDataSize(); u < rxRecord.size(); ++u)
        EXPECT_EQ(rxRecord[u], 0xEE) << "byte " << u << " past the record was written";
    // The guards are dropped so that a caller can compare the result with the record it sent as a
    // whole.
    rxRecord.resize(rxLayout.GetDataSize());
    return bRead;
}
} // namespace

TEST_F(NetMsgLayoutTest, CompressedPositionKeepsSixteenthsTowardZero)
{
    Tevra_NetMsg& rxLayout = Begin(1, 12);
    rxLayout.RegisterField(Tevra_FieldType_CompressedPosition, 0, 96, 1, Tevra_Threshold_Magnitude, 0.02f);
    rxLayout.EndRegistration();

    const struct
    {
        Tevra_Vector_3 xSent;
        Tevra_Vector_3 xRead;
    } axCases[] = {
        {{-3.53f, 10.0f, 511.99f}, {-3.5f, 10.0f, 511.9375f}},
        {{0.0624f, -31.99f, -0.5f}, {0.0f, -31.9375f, -0.5f}},
        {{-511.0f, 0.0f, 7.125f}, {-511.0f, 0.0f, 7.125f}},
    };
    for (const auto& rxCase : axCases)
    {
        std::vector<u8> xRecord(12);
        Put(xRecord, 0, rxCase.xSent);
        const std::vector<u8> xBytes = FullUpdate(rxLayout, xRecord);
        // 44 bits round up to 6 bytes, against 12 bytes for the plain vector, so a change in the
        // width of the packed form fails here.
        EXPECT_EQ(xBytes.size(), 6u); // 5 + 38 + 1 bits
        std::vector<u8> xRead;
        ASSERT_TRUE(ReadBack(rxLayout, xBytes, xRead));
        const Tevra_Vector_3 xGot = Get<Tevra_Vector_3>(xRead, 0);
        EXPECT_EQ(xGot.x, rxCase.xRead.x);
        EXPECT_EQ(xGot.y, rxCase.xRead.y);
        EXPECT_EQ(xGot.z, rxCase.xRead.z);
    }
}

// Plain rounding to the nearest step would turn a tiny positive value into the minimum. With 7
// bits over 0..1 a step is 1/127, so 0.000001 lies far below half a step and must still read back
// above 0.
TEST_F(NetMsgLayoutTest, CompressedFloatNeverRoundsAValueAboveTheMinimumDownToIt)
{
    Tevra_NetMsg& rxLayout = Begin(3, 12);
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 0, 32, 7, 0.0f, 1.0f, 1,
                                          Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 4, 32, 12, -3.1415927f, 3.1415927f, 1,
                                          Tevra_Threshold_Magnitude, 0.0017453292f);
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 8, 32, 8, 0.0f, 255.0f, 1,
                                          Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.EndRegistration();

    // Just above the minimum travels as step 1; the minimum itself as 0; 8 bits over 0..255 carry every integer.
    std::vector<u8> xRecord(12);
    std::vector<u8> xRead;
    for (f32 fAbove : {1e-6f, 0.001f})
    {
        Put(xRecord, 0, fAbove);
        Put(xRecord, 4, -3.1415927f + fAbove);
        ASSERT_TRUE(ReadBack(rxLayout, FullUpdate(rxLayout, xRecord), xRead));
        EXPECT_GT(Get<f32>(xRead, 0), 0.0f);
        EXPECT_GT(Get<f32>(xRead, 4), -3.1415927f);
    }
    Put(xRecord, 0, 0.0f);
    Put(xRecord, 4, -3.1415927f);
    ASSERT_TRUE(ReadBack(rxLayout, FullUpdate(rxLayout, xRecord), xRead));
    EXPECT_EQ(Get<f32>(xRead, 0), 0.0f);
    EXPECT_EQ(Get<f32>(xRead, 4), -3.1415927f);
    // Bits are packed from the high end of a byte. The marker fills the upper five, so the mask
    // sees the first three bits of the first float.
    EXPECT_EQ(FullUpdate(rxLayout, xRecord)[0] & 0x07, 0); // the first float's 7 bits start after the marker

    // Eight bits give 255 steps over a range of 255, so each step is exactly 1 and the comparison
    // can be exact. The other two fields keep their minimum from above.
    for (u32 u = 0; u <= 255; ++u)
    {
        Put(xRecord, 8, static_cast<f32>(u));
        ASSERT_TRUE(ReadBack(rxLayout, FullUpdate(rxLayout, xRecord), xRead));
        EXPECT_EQ(Get<f32>(xRead, 8), static_cast<f32>(u));
    }
}

TEST_F(NetMsgLayoutTest, QuaternionFormsKeepTheirRotation)
{
    Tevra_NetMsg& rxLayout = Begin(3, 48);
    rxLayout.RegisterField(Tevra_FieldType_UprightQuat, 0, 128, 1, Tevra_Threshold_Magnitude, 0.001f);
    rxLayout.RegisterField(Tevra_FieldType_CompressedQuat, 16, 128, 1, Tevra_Threshold_Magnitude, 0.001f);
    // The threshold stays below 1 because a Quat field with threshold 1.0 is reported as invalid,
    // as the misregistration test shows.
    rxLayout.RegisterField(Tevra_FieldType_Quat, 32, 128, 1, Tevra_Threshold_AnyChange, 0.5f);
    rxLayout.EndRegistration();

    // A yaw of -90 degrees: q has y < 0 and w > 0; the sign bit brings back q, not -q.
    const Tevra_Quat xYaw = Tevra_Quat::FromEuler(0.0f, -1.5707964f, 0.0f);
    ASSERT_LT(xYaw.y, 0.0f);
    // x and w of equal size: x is dropped, and the rebuilt quaternion is the same rotation.
    const Tevra_Quat xTie(0.5f, 0.5f, -0.5f, 0.5f);
    // The squares add up to 1 (0.01 + 0.04 + 0.09 + 0.86), so this is a unit quaternion. It goes
    // through the uncompressed field and has to come back exactly.
    const Tevra_Quat xExact(0.1f, -0.2f, 0.3f, 0.9273618f);
    std::vector<u8> xRecord(48);
    Put(xRecord, 0, xYaw);
    Put(xRecord, 16, xTie);
    Put(xRecord, 32, xExact);
    EXPECT_EQ(xTie.Compress32() & 3u, 1u); // the dropped component is x: the word keeps y, z, w

    std::vector<u8> xRead;
    ASSERT_TRUE(ReadBack(rxLayout, FullUpdate(rxLayout, xRecord), xRead));
    const Tevra_Quat xGotYaw = Get<Tevra_Quat>(xRead, 0);
    EXPECT_LT(xGotYaw.y, 0.0f);
    EXPECT_GT(xGotYaw.w, 0.0f);
    // The dot product must be near +1. If the sign were lost, the result would be -q with a dot
    // near -1, which is the same rotation but fails here.
    EXPECT_NEAR(xGotYaw.Dot(xYaw), 1.0f, 1e-4f);
    // The absolute value is taken because this form may return either q or -q, and both describe
    // the same rotation.
    EXPECT_NEAR(std::fabs(Get<Tevra_Quat>(xRead, 16).Dot(xTie)), 1.0f, 1e-4f);
    EXPECT_EQ(Get<Tevra_Quat>(xRead, 32), xExact);
}

TEST_F(NetMsgLayoutTest, PlainAndBitFieldsTravelAsTheirLowBytes)
{
    // Six fields from five calls, because the uchar call registers an array of two and each
    // element counts. Together they cover all 24 bytes without a gap, which lets the test compare
    // whole records at the end.
    Tevra_NetMsg& rxLayout = Begin(6, 24);
    rxLayout.RegisterField(Tevra_FieldType_uchar, 0, 8, 2, Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_short, 2, 16, 1, Tevra_Threshold_NotEqual, 0.0f);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 4, 32, 11, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterField(Tevra_FieldType_Vector_3, 8, 96, 1, Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_float, 20, 32, 1, Tevra_Threshold_ConstantValue, 0.0f);
    rxLayout.EndRegistration();
    EXPECT_EQ(rxLayout.GetNumFields(), 6u);
    EXPECT_EQ(rxLayout.GetField(1).m_ucOffset, 1u); // the array's second element follows the first

    std::vector<u8> xRecord(24);
    xRecord[0] = 0xAB;
    xRecord[1] = 0x01;
    Put<s16>(xRecord, 2, -2);
    // 0x5A5 is 1445 and fits the 11 bits sent, which hold up to 2047. A larger value would lose
    // its upper bits and not come back equal.
    Put<u32>(xRecord, 4, 0x5A5u);
    Put(xRecord, 8, Tevra_Vector_3(1.5f, -2.25f, 1e30f));
    Put(xRecord, 20, 3.75f);
    std::vector<u8> xRead;
    ASSERT_TRUE(ReadBack(rxLayout, FullUpdate(rxLayout, xRecord), xRead));
    EXPECT_EQ(xRead, xRecord);
}

// HasChanged compares the current record with the last one sent, under the rule the field was
// registered with, and updates the last one when it reports a change. Each case sets one field and
// leaves the rest zero.
TEST_F(NetMsgLayoutTest, ChangeDetectionFollowsEachThresholdRule)
{
    Tevra_NetMsg& rxLayout = Begin(5, 28);
    rxLayout.RegisterField(Tevra_FieldType_CompressedPosition, 0, 96, 1, Tevra_Threshold_Magnitude, 0.02f);
    rxLayout.RegisterField(Tevra_FieldType_float, 12, 32, 1, Tevra_Threshold_Magnitude, 0.5f);
    rxLayout.RegisterField(Tevra_FieldType_float, 16, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_uint, 20, 32, 1, Tevra_Threshold_ConstantValue, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_ushort, 24, 16, 1, Tevra_Threshold_NotEqual, 0.0f);
    rxLayout.EndRegistration();
    // The squared form lets a move be compared by squared length. A move of 0.02 reaches 0.0004
    // and counts, while 0.01 gives 0.0001 and does not.
    EXPECT_EQ(rxLayout.GetField(0).m_fThresholdValue, 0.02f * 0.02f); // stored squared

    struct Case
    {
        u32 uField;
        std::vector<u8> xNow;
        std::vector<u8> xThen;
        bool bChanged;
    };
    auto Record = [](u32 uOffset, auto xValue) {
        std::vector<u8> xBytes(28);
        Put(xBytes, uOffset, xValue);
        return xBytes;
    };
    // The remaining rows show the other rules. AnyChange compares values, not bytes: NaN differs
    // from itself and counts as changed, while -0 equals 0. ConstantValue ignores a move from 0 to
    // 7. The NotEqual rows fit a test against the threshold value 0 instead of the last value
    // sent: 0 after 5 is no change, but 3 after 3 is.
    const Case axCases[] = {
        // A move whose squared length equals the stored value counts ("at least").
        {0, Record(0, Tevra_Vector_3(0.02f, 0.0f, 0.0f)), Record(0, Tevra_Vector_3()), true},
        {0, Record(0, Tevra_Vector_3(0.01f, 0.0f, 0.0f)), Record(0, Tevra_Vector_3()), false},
        // A float whose difference equals its threshold does not ("more than").
        {1, Record(12, 1.5f), Record(12, 1.0f), false},
        {1, Record(12, 1.5001f), Record(12, 1.0f), true},
        {2, Record(16, NAN), Record(16, NAN), true},
        {2, Record(16, -0.0f), Record(16, 0.0f), false},
        {3, Record(20, 7u), Record(20, 0u), false},
        {4, Record(24, u16(0)), Record(24, u16(5)), false},
        {4, Record(24, u16(3)), Record(24, u16(3)), true},
    };
    for (const Case& rxCase : axCases)
    {
        // A working copy, because HasChanged writes to it and the cases are constant.
        std::vector<u8> xThen = rxCase.xThen;
        EXPECT_EQ(rxLayout.GetField(rxCase.uField).HasChanged(rxCase.xNow.data(), xThen.data()), rxCase.bChanged)
            << "field " << rxCase.uField;
        const u32 uOffset = rxLayout.GetField(rxCase.uField).m_ucOffset;
        const u32 uBytes = rxLayout.GetField(rxCase.uField).GetByteSize();
        // A change becomes the value last sent; no change leaves it.
        const std::vector<u8>& rxExpected = rxCase.bChanged ? rxCase.xNow : rxCase.xThen;
        // Compares this field's bytes alone. A byte comparison also works for the NaN case, where
        // == would fail even on an exact copy.
        EXPECT_EQ(std::memcmp(xThen.data() + uOffset, rxExpected.data() + uOffset, uBytes), 0);
    }
}

// EndRegistration rounds the end of the last field up to a multiple of 4 and compares it with the
// record size, so a field missing from the end of a larger record is noticed. An end at 6 gives 8,
// which matches a size of 8 but not 12.
TEST_F(NetMsgLayoutTest, TheLastFieldMustEndTheRecord)
{
    // Ending at byte 6 rounds to 8; ending at byte 3 rounds to 4, which fits any record of 4 bytes or less.
    const struct
    {
        u32 uLastEnd;
        u32 uDataSize;
        bool bFits;
    } axCases[] = {{6, 8, true}, {6, 12, false}, {3, 4, true}, {3, 3, true}, {3, 8, false}};
    for (const auto& rxCase : axCases)
    {
        AssertCapture xCapture;
        // Layouts stay registered until TearDown, so each case needs its own classification. Size
        // * 16 + end is distinct for these cases, for example 134 for an end of 6 in 8 and 198 for
        // 6 in 12.
        Tevra_NetMsg& rxLayout = Begin(1, rxCase.uDataSize, static_cast<u16>(CLASS + rxCase.uDataSize * 16 +
                                                                             rxCase.uLastEnd));
        // One byte placed at uLastEnd - 1, so that the field ends exactly at uLastEnd.
        rxLayout.RegisterField(Tevra_FieldType_uchar, rxCase.uLastEnd - 1, 8, 1, Tevra_Threshold_AnyChange, 0.0f);
        rxLayout.EndRegistration();
        EXPECT_EQ(xCapture.HasMessage("data offsets and struct size do not match"), !rxCase.bFits)
            << rxCase.uLastEnd << " in " << rxCase.uDataSize;
    }
}

// Each registration breaks one rule and must be reported without adding a field, so the count is
// still 0 at the end and EndRegistration reports the missing ones. The expected texts differ from
// each other, so one capture can serve them all.
TEST_F(NetMsgLayoutTest, MisregistrationsAreReportedAndNeverReachPastTheRecord)
{
    AssertCapture xCapture;
    Tevra_NetMsg& rxLayout = Begin(4, 8);
    rxLayout.RegisterField(Tevra_FieldType_uint, 0, 16, 1, Tevra_Threshold_AnyChange, 0.0f);
    EXPECT_TRUE(xCapture.HasMessage("invalid size for field type"));
    rxLayout.RegisterField(Tevra_FieldType_uchar, 0, 8, 1, Tevra_Threshold_Magnitude, 0.0f);
    EXPECT_TRUE(xCapture.HasMessage("not supported"));
    rxLayout.RegisterField(Tevra_FieldType_Quat, 0, 128, 1, Tevra_Threshold_AnyChange, 1.0f);
    EXPECT_TRUE(xCapture.HasMessage("invalid threshold for quat"));
    // The value occupies four bytes of the record even though 20 bits are sent, so from offset 6
    // it would end at 10, past the 8 registered bytes.
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 6, 32, 20, 1, Tevra_Threshold_AnyChange);
    EXPECT_TRUE(xCapture.HasMessage("field lies outside the registered data size"));
    // Minimum and maximum are equal, which leaves no range to divide into steps.
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 0, 32, 8, 1.0f, 1.0f, 1,
                                          Tevra_Threshold_AnyChange, 0.0f);
    EXPECT_TRUE(xCapture.HasMessage("invalid range"));
    EXPECT_EQ(rxLayout.GetNumFields(), 0u);
    rxLayout.EndRegistration();
    EXPECT_TRUE(xCapture.HasMessage("didn't register all fields"));

    // Emptied so that the duplicate report can only come from the second layout.
    xCapture.Clear();
    Tevra_NetMsg* pxSecond = TEVRA_NEW Tevra_NetMsg();
    pxSecond->BeginRegistration(MSG, CLASS, 1, 4);
    EXPECT_TRUE(xCapture.HasMessage("already exists"));
    EXPECT_EQ(Tevra_NetMsg::FindNetMsgObject(MSG, CLASS), &rxLayout);
    // The lookup still returns the first layout, so the rejected duplicate is deleted here instead
    // of being left to TearDown.
    TEVRA_DELETE(pxSecond);
}

TEST_F(NetMsgLayoutTest, LookUpFallsBackToAnyClassification)
{
    // Classification 0 matches any classification that has no layout of its own. It is registered
    // first here, so the exact match must win by its classification and not by its place in the
    // order.
    Tevra_NetMsg& rxAny = Begin(1, 4, 0);
    rxAny.RegisterBitsField(Tevra_FieldType_uint_bits, 0, 32, 1, 1, Tevra_Threshold_AnyChange);
    rxAny.EndRegistration();
    Tevra_NetMsg& rxOwn = Begin(1, 4, CLASS);
    rxOwn.RegisterBitsField(Tevra_FieldType_uint_bits, 0, 32, 1, 1, Tevra_Threshold_AnyChange);
    rxOwn.EndRegistration();
    EXPECT_EQ(Tevra_NetMsg::FindNetMsgObject(MSG, CLASS), &rxOwn);
    EXPECT_EQ(Tevra_NetMsg::FindNetMsgObject(MSG, CLASS + 1), &rxAny);
    // The fallback stays within one message: message 55 has no layout at all, so the result is
    // null.
    EXPECT_EQ(Tevra_NetMsg::FindNetMsgObject(55, CLASS), nullptr);
}

// Unpack must report bad streams and stay inside the record. The streams are built by hand from a
// 5-bit field index with its value, or one of the markers 30 (end, followed by the resume bit) and
// 31 (full update).
TEST_F(NetMsgLayoutTest, BadFieldDataFailsWithoutWritingOutsideTheLayout)
{
    Tevra_NetMsg& rxLayout = Begin(3, 12);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 0, 32, 8, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 4, 32, 16, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 8, 32, 8, 1, Tevra_Threshold_AnyChange);
    rxLayout.EndRegistration();

    // Each stream as (value, bits) pairs.
    using Stream = std::vector<std::pair<u32, u32>>;
    const struct
    {
        const char* pcWhat;
        Stream xStream;
        bool bRead;
        // What field 0 holds afterwards, also when the read fails. Values read before the error
        // stay in the record, so a caller must not treat a failed Unpack as having left it
        // unchanged.
        u32 uField0;
    } axCases[] = {
        {"a delta of field 0", {{0, 5}, {0x12, 8}, {30, 5}, {1, 1}}, true, 0x12},
        {"a field index past the layout", {{0, 5}, {0x12, 8}, {3, 5}, {0xFF, 8}, {30, 5}, {0, 1}}, false, 0x12},
        {"the end marker first", {{30, 5}, {0, 1}}, false, 0},
        {"a full update after a field", {{0, 5}, {0x12, 8}, {31, 5}, {0, 8}}, false, 0x12},
        {"a value cut short", {{1, 5}, {0x34, 8}}, false, 0},
        {"no end marker", {{0, 5}, {0x12, 8}}, false, 0x12},
    };
    for (const auto& rxCase : axCases)
    {
        Tevra_BitPacker xPacker(64);
        for (const auto& [uValue, uBits] : rxCase.xStream)
            xPacker.Pack(uValue, uBits);
        const u8* puData = nullptr;
        u32 uLength = 0;
        // Packing rounds up to whole bytes. The 13 bits of the last two cases become 16, which
        // leaves 11 bits for the 16-bit field 1 and 3 for the next 5-bit index, so both reads run
        // out of data.
        xPacker.GetPackedData(&puData, &uLength);
        // The record with guard bytes after it; the stream's padding is zero, as in a package.
        std::vector<u8> xRecord(12 + 8, 0xEE);
        std::fill(xRecord.begin(), xRecord.begin() + 12, 0);
        Tevra_BitUnpacker xUnpacker(puData, uLength);
        u32 uFields = 0;
        bool bResume = false;
        const bool bRead = rxLayout.Unpack(xRecord.data(), xUnpacker, uFields, bResume);
        EXPECT_EQ(bRead, rxCase.bRead) << rxCase.pcWhat;
        EXPECT_EQ(Get<u32>(xRecord, 0), rxCase.uField0) << rxCase.pcWhat;
        for (u32 u = 12; u < xRecord.size(); ++u)
            EXPECT_EQ(xRecord[u], 0xEE) << rxCase.pcWhat;
    }
}
