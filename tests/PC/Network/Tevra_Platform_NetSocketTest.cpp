/*
 * Tests the platform socket, its loopback guard and host search by limited broadcast. Tests that
 * send beyond plain loopback start this program again in a private network namespace: the outer
 * run launches one named test and judges its exit code, while the inner run, marked by an
 * environment variable, carries out the body. The guard is also steered by the environment, so its
 * state is fixed when the inner run starts. The batch read test needs no namespace, as it stays on
 * 127.0.0.1.
 */
#include "Independent/Network/NetTestSupport.h"

#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Platform_NetSocket.h"
#include "Support/AssertCapture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
// The marker is set on the command line built in RunInPrivateNamespace. Without it the inner run
// would start yet another copy of itself instead of running the test body.
bool InPrivateNamespace()
{
    const char* pcValue = std::getenv("GLYNT_IN_NETNS");
    return pcValue && pcValue[0] == '1';
}

// Runs one test of this program again inside a private network namespace whose loopback also carries the
// limited broadcast. Only the loopback device exists there, so nothing can leave the machine. False (and the
// test is skipped) where namespaces are not permitted.
bool RunInPrivateNamespace(const std::string& xTestName, bool bLoopbackOnly, int* piExitCode)
{
    // A harmless trial run first: a refusal here means skip, whereas a non-zero code from the real
    // run means that the test failed.
    if (std::system("unshare -n true >/dev/null 2>&1") != 0)
        return false;
    char acSelf[4096];
    // readlink does not terminate its result, so one byte of the buffer is held back for the
    // terminator written below.
    const ssize_t iLength = ::readlink("/proc/self/exe", acSelf, sizeof(acSelf) - 1);
    if (iLength <= 0)
        return false;
    acSelf[iLength] = '\0';
    // The steps are joined with &&, so a failing ip command ends in a non-zero code and counts as
    // a test failure. exec replaces the shell, which makes the exit code that of the test program.
    // The script sits in single quotes, so neither the program path nor the test name may contain
    // one.
    const std::string xCommand =
        std::string("unshare -n sh -c 'ip link set lo up && "
                    "ip route add broadcast 255.255.255.255 dev lo src 127.0.0.1 table local && "
                    "exec env GLYNT_IN_NETNS=1 ") +
        (bLoopbackOnly ? "GLYNT_LOOPBACK_ONLY=1 " : "GLYNT_LOOPBACK_ONLY=0 ") + "\"" + acSelf + "\" --gtest_filter=" + xTestName + "'";
    // A child that did not exit normally, for example one ended by a signal, is reported as 128,
    // so it cannot be taken for success.
    const int iStatus = std::system(xCommand.c_str());
    *piExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128;
    return true;
}

// A macro and not a function, because both the skip and the return have to leave the calling test.
// In the inner run the condition is false and control falls through to the test body.
#define RUN_IN_PRIVATE_NAMESPACE(test_name, loopback_only)                                                       \
    if (!InPrivateNamespace())                                                                                 \
    {                                                                                                          \
        int iExitCode = 0;                                                                                     \
        if (!RunInPrivateNamespace(test_name, loopback_only, &iExitCode))                                      \
            GTEST_SKIP() << "private network namespaces are not permitted here";                               \
        EXPECT_EQ(iExitCode, 0) << "the test failed inside its network namespace";                             \
        return;                                                                                                \
    }
} // namespace

TEST(Tevra_Platform_NetTransport_System, LocalAddresses)
{
    // Index 0 must give an address; an index past the end gives 0, which a caller can use to end
    // its loop.
    EXPECT_NE(Tevra_Platform_NetTransport_System::GetLocalAddresses(0), 0u);
    EXPECT_EQ(Tevra_Platform_NetTransport_System::GetLocalAddresses(10000), 0u);
}

// The loopback guard lets only 127.0.0.0/8 through while the environment asks for it.
TEST(Tevra_Platform_NetSocket, LoopbackGuardDecisions)
{
    if (!Tevra_Platform_NetSocket::IsLoopbackOnly())
        GTEST_SKIP() << "GLYNT_LOOPBACK_ONLY is not set";
    EXPECT_TRUE(Tevra_Platform_NetSocket::IsAddressAllowed(Tevra_NetAddress::Make(127, 0, 0, 1)));
    EXPECT_TRUE(Tevra_Platform_NetSocket::IsAddressAllowed(Tevra_NetAddress::Make(127, 255, 255, 255)));
    EXPECT_FALSE(Tevra_Platform_NetSocket::IsAddressAllowed(Tevra_NetAddress::Make(255, 255, 255, 255)));
    EXPECT_FALSE(Tevra_Platform_NetSocket::IsAddressAllowed(Tevra_NetAddress::Make(10, 1, 2, 3)));
    EXPECT_FALSE(Tevra_Platform_NetSocket::IsAddressAllowed(Tevra_NetAddress::Make(128, 0, 0, 1)));
}

// A send to another address is refused and reported. It runs where nothing could leave even without the guard.
TEST(Tevra_Platform_NetSocket, LoopbackGuardRefusesAndReports)
{
    RUN_IN_PRIVATE_NAMESPACE("Tevra_Platform_NetSocket.LoopbackGuardRefusesAndReports", true);
    ASSERT_TRUE(Tevra_Platform_NetSocket::IsLoopbackOnly());
    Tevra_Platform_NetSocket xSocket;
    ASSERT_TRUE(xSocket.Create());
    // Broadcasting is enabled so that the refused broadcast below is due to the guard and not to a
    // socket that lacks the permission.
    ASSERT_TRUE(xSocket.SetBroadcast(true));
    const u8 acData[8] = {};
    AssertCapture xCapture;
    EXPECT_FALSE(xSocket.SendTo(Tevra_NetAddress::Make(10, 1, 2, 3), 3658, acData, sizeof(acData)));
    EXPECT_EQ(xSocket.GetLastError(), Tevra_Platform_NetSocket::ERROR_REFUSED_LOOPBACK);
    EXPECT_FALSE(xSocket.SendTo(Tevra_NetAddress::LimitedBroadcast(), 3658, acData, sizeof(acData)));
    // One report for each of the two refused sends. The loopback send that follows succeeds with
    // no receiver, as a datagram needs none.
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_TRUE(xCapture.HasMessage("Loopback only: refused to send to 10.1.2.3:3658"));
    EXPECT_TRUE(xSocket.SendTo(Tevra_NetAddress::Loopback(), 3658, acData, sizeof(acData)));
}

// Enumeration by the limited broadcast, as on a real LAN, inside a private network namespace.
TEST_F(NetLoopbackTest, LimitedBroadcastFindsTheHost)
{
    RUN_IN_PRIVATE_NAMESPACE("NetLoopbackTest.LimitedBroadcastFindsTheHost", false);
    for (TestTransport* pxTransport : {m_pxHost, m_pxClient})
        pxTransport->Run([] { Tevra_NetTransport_System::SetBroadcastAddress(Tevra_NetAddress::LimitedBroadcast()); });
    // The broadcast address is set on both sides before the host starts here and before the client
    // starts below.
    StartHost();
    // Kept for comparison: the client is not told this port and has to learn it from the search.
    const u16 uHostPort = m_pxHost->GetPort();
    m_pxClient->Run([] {
        ASSERT_TRUE(Tevra_NetTransport_System::Start(false, 1, 0));
        ASSERT_TRUE(Tevra_NetTransport_System::StartSearch(false));
    });
    // The list is refreshed on each round of pumping, since an answer shows up in the count after
    // UpdateHostList has taken it in.
    ASSERT_TRUE(PumpUntil([&] {
        u32 uHosts = 0;
        m_pxClient->Run([&] {
            Tevra_NetTransport_System::UpdateHostList();
            uHosts = Tevra_NetTransport_System::GetNumberOfHosts();
        });
        return uHosts > 0;
    }));
    m_pxClient->Run([&] {
        EXPECT_EQ(Tevra_NetTransport_System::GetHost(0)->m_uPort, uHostPort);
        Tevra_NetTransport_System::StopSearch();
        Tevra_NetTransport_System::Stop();
    });
}

// A batch read answers each datagram's length, sender and bytes, a datagram larger than its buffer with its real
// length; a batch that comes back short left nothing behind.
TEST(Tevra_Platform_NetSocket, ReceiveManyReadsPendingDatagramsInOrder)
{
    Tevra_Platform_NetSocket xReceiver;
    Tevra_Platform_NetSocket xSender;
    u16 uReceiverPort = 0;
    u16 uSenderPort = 0;
    for (Tevra_Platform_NetSocket* pxSocket : {&xReceiver, &xSender})
    {
        ASSERT_TRUE(pxSocket->Create());
        // Port 0 lets the system choose a free port, which is why both ports are asked for
        // afterwards. Non-blocking mode makes a read of an empty socket return at once with
        // RECEIVE_NOTHING instead of waiting.
        ASSERT_TRUE(pxSocket->Bind(Tevra_NetAddress::Loopback(), 0));
        ASSERT_TRUE(pxSocket->SetNonBlocking());
    }
    ASSERT_TRUE(xReceiver.GetBoundName(nullptr, &uReceiverPort));
    ASSERT_TRUE(xSender.GetBoundName(nullptr, &uSenderPort));

    u8 aacBuffers[4][16] = {};
    Tevra_Platform_NetSocket::Datagram axDatagrams[4];
    for (u32 u = 0; u < 4; ++u)
    {
        axDatagrams[u].m_pBuffer = aacBuffers[u];
        axDatagrams[u].m_uSize = sizeof(aacBuffers[u]);
    }
    // Starts at a value no batch can give, so the zero checked below must have been written by the
    // call.
    u32 uReceived = 99;
    EXPECT_EQ(xReceiver.ReceiveMany(axDatagrams, 4, &uReceived), Tevra_Platform_NetSocket::RECEIVE_NOTHING);
    EXPECT_EQ(uReceived, 0u);

    // Fills the whole datagram with its number, so that any byte received tells which datagram it
    // came from.
    const auto SendNumbered = [&](u8 uFirst, u32 uLength) {
        u8 acData[64];
        std::memset(acData, uFirst, sizeof(acData));
        ASSERT_TRUE(xSender.SendTo(Tevra_NetAddress::Loopback(), uReceiverPort, acData, uLength));
    };
    // The lengths cover a short datagram, one that fills the 16-byte buffer exactly and one that
    // exceeds it. Six datagrams against a batch of four leave two for the second read.
    const u32 auLengths[] = {3, 16, 40, 5, 7, 9};
    for (u32 u = 0; u < 6; ++u)
        SendNumbered(static_cast<u8>(u + 1), auLengths[u]);

    ASSERT_EQ(xReceiver.ReceiveMany(axDatagrams, 4, &uReceived), Tevra_Platform_NetSocket::RECEIVE_DATAGRAM);
    ASSERT_EQ(uReceived, 4u);
    for (u32 u = 0; u < 4; ++u)
    {
        // For the third datagram the length is 40 although its buffer holds 16 bytes. The last
        // byte looked at is therefore index min(40, 16) - 1 = 15, so a caller must clamp the
        // length before using it on the buffer.
        EXPECT_EQ(axDatagrams[u].m_uLength, auLengths[u]) << u;
        EXPECT_EQ(axDatagrams[u].m_uAddress, Tevra_NetAddress::Loopback()) << u;
        EXPECT_EQ(axDatagrams[u].m_uPort, uSenderPort) << u;
        EXPECT_EQ(aacBuffers[u][0], u + 1) << u;
        EXPECT_EQ(aacBuffers[u][std::min(auLengths[u], 16u) - 1], u + 1) << u;
    }
    EXPECT_EQ(aacBuffers[0][3], 0); // the 3 bytes of the first left the rest of its buffer alone
    ASSERT_EQ(xReceiver.ReceiveMany(axDatagrams, 4, &uReceived), Tevra_Platform_NetSocket::RECEIVE_DATAGRAM);
    // The fifth and sixth datagrams land in slots 0 and 1, with 7 bytes of value 5 and 9 bytes of
    // value 6. Reuse of the same slots shows that they need no new setup between calls.
    ASSERT_EQ(uReceived, 2u);
    EXPECT_EQ(axDatagrams[0].m_uLength, 7u);
    EXPECT_EQ(aacBuffers[1][0], 6);
    EXPECT_EQ(xReceiver.ReceiveMany(axDatagrams, 4, &uReceived), Tevra_Platform_NetSocket::RECEIVE_NOTHING);
}
