/*
 * Runs a host and a client on loopback and checks what the client's session browser reports. It is
 * polled until the host appears, the session's fields are compared, then the host's transport
 * stops and the clock moves on until the entry expires. Init has to come before the first poll.
 */
#include "Independent/Network/Tevra_Network_Session_System.h"

#include "NetTestSupport.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <string>

// The browser lists a host that answers on loopback, keeps copies of its data, and drops it when it goes quiet.
TEST_F(NetLoopbackTest, SessionBrowserListsTheHostsFound)
{
    StartHost();
    const u16 uHostPort = m_pxHost->GetPort();
    m_pxClient->Run([] { ASSERT_TRUE(Tevra_Network_Session_System::Init()); });
    // Each call runs Update before reading the count, so polling this lambda is also what drives
    // the browser.
    auto Sessions = [&] {
        u32 uSessions = 0;
        m_pxClient->Run([&] {
            Tevra_Network_Session_System::Update();
            uSessions = Tevra_Network_Session_System::GetNumberOfSessions();
        });
        return uSessions;
    };
    ASSERT_TRUE(PumpUntil([&] { return Sessions() > 0; }));
    m_pxClient->Run([&] {
        const Tevra_Network_Session* pxSession = Tevra_Network_Session_System::GetSession(0);
        ASSERT_NE(pxSession, nullptr);
        EXPECT_EQ(pxSession->GetHostPort(), uHostPort);
        EXPECT_EQ(std::u16string(pxSession->GetHostName()), u"test host");
        EXPECT_EQ(pxSession->GetNumberOfPlayers(), 1u);
        ASSERT_EQ(pxSession->GetSessionDataSize(), 12u);
        EXPECT_EQ(pxSession->GetSessionData()[4], 7);
        AssertCapture xCapture;
        EXPECT_EQ(Tevra_Network_Session_System::GetSession(1), nullptr);
        EXPECT_TRUE(xCapture.HasMessage("invalid session requested"));
        // Index 1 is merely past the one listed session; 16 is refused with a different message.
        EXPECT_EQ(Tevra_Network_Session_System::GetSession(16), nullptr);
        EXPECT_TRUE(xCapture.HasMessage("invalid session ID"));
    });

    // The host stops answering: 2 s later its session is gone.
    m_pxHost->Run([] { Tevra_NetTransport_System::Stop(); });
    // 150 rounds of 20 ms allow 3 s, one second more than the expiry needs.
    for (u32 u = 0; u < 150 && Sessions() > 0; ++u)
    {
        m_xClock.Advance(20);
        m_pxClient->Update();
    }
    EXPECT_EQ(Sessions(), 0u);
    m_pxClient->Run([] { Tevra_Network_Session_System::Shutdown(); });
}
