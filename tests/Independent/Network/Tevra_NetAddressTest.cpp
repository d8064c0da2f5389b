/*
 * Checks the conversion between dotted IPv4 text and a packed u32 address with a separate port, in
 * both directions.
 */
#include "Independent/Network/Tevra_NetAddress.h"

#include <gtest/gtest.h>
#include <string>

TEST(Tevra_NetAddress, ParseTable)
{
    struct Case
    {
        const char* pcText;
        bool bParsed;
        u32 uAddress;
        u16 uPort;
    };
    // A bad port costs only the port: 65536, one past the u16 range, still parses and gives port
    // 0. A bad address fails the whole text and zeroes both outputs; 000000001 is refused although
    // its value is just 1.
    const Case axCases[] = {
        {"127.0.0.1", true, Tevra_NetAddress::Make(127, 0, 0, 1), 0},
        {"192.168.1.20:27016", true, Tevra_NetAddress::Make(192, 168, 1, 20), 27016},
        {"10.0.0.1:65535", true, Tevra_NetAddress::Make(10, 0, 0, 1), 65535},
        {"10.0.0.1:65536", true, Tevra_NetAddress::Make(10, 0, 0, 1), 0},
        {"10.0.0.1:", true, Tevra_NetAddress::Make(10, 0, 0, 1), 0},
        {"10.0.0.1:12x", true, Tevra_NetAddress::Make(10, 0, 0, 1), 0},
        {"256.0.0.1", false, 0, 0},
        {"1.2.3", false, 0, 0},
        {"1.2.3.4.5", false, 0, 0},
        {"host.example:3658", false, 0, 0},
        {"", false, 0, 0},
        {"1..2.3", false, 0, 0},
        {"000000001.2.3.4", false, 0, 0},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcText);
        // No row expects 99, so an output that Parse leaves unwritten fails the comparison, on
        // refused text too.
        u32 uAddress = 99;
        u16 uPort = 99;
        EXPECT_EQ(Tevra_NetAddress::Parse(rxCase.pcText, &uAddress, &uPort), rxCase.bParsed);
        EXPECT_EQ(uAddress, rxCase.uAddress);
        EXPECT_EQ(uPort, rxCase.uPort);
    }
    EXPECT_FALSE(Tevra_NetAddress::Parse(nullptr, nullptr, nullptr));
}

TEST(Tevra_NetAddress, FormatAndBytes)
{
    const u32 uAddress = Tevra_NetAddress::Make(255, 255, 255, 255);
    // The longest possible text, 15 + 1 + 5 = 21 characters.
    EXPECT_EQ(std::string(Tevra_NetAddress::Format(uAddress, 65535).c_str()), "255.255.255.255:65535");
    EXPECT_EQ(std::string(Tevra_NetAddress::Format(Tevra_NetAddress::Loopback(), 3658).c_str()), "127.0.0.1:3658");
    EXPECT_EQ(std::string(Tevra_NetAddress::FormatAddress(Tevra_NetAddress::Make(10, 1, 2, 3)).c_str()), "10.1.2.3");
    // Loopback is all of 127.x.x.x; these two addresses probe its upper edge.
    EXPECT_TRUE(Tevra_NetAddress::IsLoopback(Tevra_NetAddress::Make(127, 255, 255, 255)));
    EXPECT_FALSE(Tevra_NetAddress::IsLoopback(Tevra_NetAddress::Make(128, 0, 0, 1)));
    // Index 3 is the rightmost number of the dotted text.
    EXPECT_EQ(Tevra_NetAddress::GetByte(Tevra_NetAddress::Make(1, 2, 3, 4), 3), 4);
}
