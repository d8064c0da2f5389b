// The datagrams of the transport as they travel.

#include "NetTestSupport.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Network/Tevra_NetDatagrams.h"

#include <string>

// Enumeration packets byte for byte.
TEST(Tevra_NetDatagrams, EnumerationPacketLayouts)
{
    u8 acRequest[16];
    BuildEnumHostsRequest(acRequest, 1000, 0x474C594E);
    // Bytes 2 and 3 stay zero here because the checksum is worked out separately below; the other
    // fields are little-endian, so 1000 (0x03E8) travels as E8 03.
    const u8 acExpected[16] = {0, 0, 0, 0, 0x00, 0xF0, 0xE8, 0x03, 0, 0, 0, 0, 0x4E, 0x59, 0x4C, 0x47};
    // The checksum covers bytes 4 to 15, so it doesn't include itself; XOR of the two halves folds
    // the 32-bit hash into 16 bits.
    const u32 uHash = Tevra_HashBuffer(acExpected + 4, 12);
    EXPECT_EQ(ReadField16(acRequest + 2), static_cast<u16>(uHash ^ (uHash >> 16)));
    for (u32 u = 4; u < 16; ++u)
        EXPECT_EQ(acRequest[u], acExpected[u]) << "byte " << u;
    EXPECT_EQ(ReadField16(acRequest), 0);

    u8 acReply[TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE + 3];
    const u8 acSession[3] = {7, 8, 9};
    const std::u16string xLongName(40, u'x');
    const u32 uLength =
        BuildEnumHostsReply(acReply, 1000, 0x474C594E, 0x01020304, xLongName.c_str(), 3, 12, acSession, 3);
    // 84 fixed bytes plus 3 of session data: the name's 32 two-byte units fill bytes 18 to 81, the
    // player counts follow, and the session data starts at 84.
    ASSERT_EQ(uLength, 87u);
    EXPECT_EQ(ReadField16(acReply + 4), 0xF001);
    EXPECT_EQ(ReadField16(acReply + 6), 1000);
    EXPECT_EQ(ReadField32(acReply + 8), 0x474C594Eu);
    EXPECT_EQ(ReadField32(acReply + 12), 0x01020304u);
    EXPECT_EQ(ReadField16(acReply + 16), 3);
    EXPECT_EQ(ReadField16(acReply + 18 + 2 * 30), u'x');
    EXPECT_EQ(ReadField16(acReply + 18 + 2 * 31), 0); // cut to 31 characters and terminated
    EXPECT_EQ(acReply[82], 3);
    EXPECT_EQ(acReply[83], 12);
    EXPECT_EQ(acReply[86], 9);
    EXPECT_TRUE(Tevra_NetTransport_System::IsChecksumValid(acReply, uLength));
}
