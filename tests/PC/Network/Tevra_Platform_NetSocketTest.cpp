#include "Independent/Network/NetTestSupport.h"

#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Platform_NetSocket.h"
#include "Support/AssertCapture.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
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
    if (std::system("unshare -n true >/dev/null 2>&1") != 0)
        return false;
    char acSelf[4096];
    const ssize_t iLength = ::readlink("/proc/self/exe", acSelf, sizeof(acSelf) - 1);
    if (iLength <= 0)
        return false;
    acSelf[iLength] = '\0';
    const std::string xCommand =
        std::string("unshare -n sh -c 'ip link set lo up && "
                    "ip route add broadcast 255.255.255.255 dev lo src 127.0.0.1 table local && "
                    "exec env GLYNT_IN_NETNS=1 ") +
        (bLoopbackOnly ? "GLYNT_LOOPBACK_ONLY=1 " : "GLYNT_LOOPBACK_ONLY=0 ") + "\"" + acSelf + "\" --gtest_filter=" + xTestName + "'";
    const int iStatus = std::system(xCommand.c_str());
    *piExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128;
    return true;
}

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
    ASSERT_TRUE(xSocket.SetBroadcast(true));
    const u8 acData[8] = {};
    AssertCapture xCapture;
    EXPECT_FALSE(xSocket.SendTo(Tevra_NetAddress::Make(10, 1, 2, 3), 3658, acData, sizeof(acData)));
    EXPECT_EQ(xSocket.GetLastError(), Tevra_Platform_NetSocket::ERROR_REFUSED_LOOPBACK);
    EXPECT_FALSE(xSocket.SendTo(Tevra_NetAddress::LimitedBroadcast(), 3658, acData, sizeof(acData)));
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
    StartHost();
    const u16 uHostPort = m_pxHost->GetPort();
    m_pxClient->Run([] {
        ASSERT_TRUE(Tevra_NetTransport_System::Start(false, 1, 0));
        ASSERT_TRUE(Tevra_NetTransport_System::StartSearch(false));
    });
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
