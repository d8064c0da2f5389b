/*
 * Checks how outgoing messages to one machine are gathered into datagrams and how a received
 * bundle is taken apart again. The fixture runs a server with one connected machine on a fake
 * transport, which records what is sent both as datagrams and as the single messages in them. Sent
 * messages wait in a buffer until FlushPending or until the next one no longer fits. For the other
 * direction, FakeReceive queues bytes from machine 1 and Update hands the unpacked messages to
 * BufferServerHandler, which notes their senders in s_xServerFroms.
 */
#include "Independent/Network/Tevra_MessageBuffer.h"

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
std::vector<Tevra_Guid> s_xServerFroms;
bool s_bMachineWantsIt = true;

bool BufferServerHandler(Tevra_Message* pxMessage)
{
    s_xServerFroms.push_back(pxMessage->GetFrom());
    return true;
}
bool BufferClientHandler(Tevra_Message*)
{
    return true;
}
// The game's say in whether a player gets a message; here one flag answers for all messages and
// players.
bool MayReceive(const Tevra_Message*, Tevra_Guid)
{
    return s_bMachineWantsIt;
}

class Tevra_MessageBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xServerFroms.clear();
        s_bMachineWantsIt = true;
        Tevra_Network_ProjectHooks xHooks;
        xHooks.pfnMayReceiveMessage = MayReceive;
        // Set before Start, so the receive check already applies to whatever is sent while the
        // machine connects.
        Tevra_Network::SetProjectHooks(xHooks);
        ASSERT_TRUE(Tevra_Network::Start(true, true, BufferServerHandler, BufferClientHandler, 1, 8, 4, nullptr));
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0, 0, nullptr, 0); // player 1001
        // Sends out whatever the connection itself left waiting and then forgets it, so each test
        // counts its own datagrams from zero.
        Tevra_Network::FlushPending();
        m_xTransport.Clear();
    }

    void TearDown() override
    {
        Tevra_Network::Stop();
        Tevra_Network::SetProjectHooks({});
    }

    // A message of the given size to machine 1's client handler.
    static void SendToMachine(u32 uDataSize, bool bGuaranteed = false, u16 uMessageId = 0x8001)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uDataSize, 0);
        ASSERT_NE(pxMessage, nullptr);
        // There is one remote machine, so one call makes at most one message for the transport.
        pxMessage->SetTo(TEVRA_GUID_ALLREMOTECLIENTS);
        pxMessage->SetGuaranteed(bGuaranteed);
        Tevra_Network::SendToServer(pxMessage, true, true);
    }

    // The bytes of a bundle that holds the given messages (from machine 1's player).
    static std::vector<u8> Bundle(const std::vector<u32>& xDataSizes)
    {
        // A bundle is just messages laid end to end, each with its header in front of its data. It
        // holds no count, so the reader finds the next header from the size of the message before.
        std::vector<u8> xBundle;
        for (u32 uDataSize : xDataSizes)
        {
            std::vector<u8> xData(uDataSize, 0x5A);
            Tevra_Message xMessage;
            xMessage.Describe(0x8002, 0, TEVRA_GUID_SERVER, 1001, 1.0f, xData.empty() ? nullptr : xData.data(),
                              uDataSize, false);
            u8 auOut[TEVRA_NETWORK_MESSAGE_BUFFER_SIZE];
            const u32 uWritten = MessageHeader_Write(auOut, sizeof(auOut), xMessage);
            xBundle.insert(xBundle.end(), auOut, auOut + uWritten);
        }
        return xBundle;
    }

    FakeNetworkTransport m_xTransport;
};
} // namespace

TEST_F(Tevra_MessageBufferTest, OneMessageGoesAsItIsSeveralAsABundle)
{
    SendToMachine(8);
    Tevra_Network::FlushPending();
    ASSERT_EQ(m_xTransport.m_xDatagrams.size(), 1u);
    // A message alone in its buffer goes out under its own id, without the wrapping of a bundle.
    EXPECT_EQ(m_xTransport.m_xDatagrams[0].uMessageId, 0x8001);
    EXPECT_EQ(m_xTransport.m_xDatagrams[0].uTo, TEVRA_GUID_CLIENT);
    EXPECT_EQ(m_xTransport.m_xDatagrams[0].xData.size(), 8u);

    m_xTransport.Clear();
    SendToMachine(8);
    SendToMachine(0);
    SendToMachine(3, true);
    Tevra_Network::FlushPending();
    // The unguaranteed buffer first, as a bundle; then the guaranteed one with its single message.
    ASSERT_EQ(m_xTransport.m_xDatagrams.size(), 2u);
    EXPECT_EQ(m_xTransport.m_xDatagrams[0].uMessageId, TEVRA_MSG_BUNDLE);
    EXPECT_FALSE(m_xTransport.m_xDatagrams[0].bGuaranteed);
    EXPECT_EQ(m_xTransport.m_xDatagrams[0].uFrom, TEVRA_GUID_SERVER);
    EXPECT_EQ(m_xTransport.m_xDatagrams[0].uTo, TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(m_xTransport.m_xDatagrams[1].uMessageId, 0x8001);
    EXPECT_TRUE(m_xTransport.m_xDatagrams[1].bGuaranteed);
    // The three messages sent are all there, although they travelled in two datagrams.
    EXPECT_EQ(m_xTransport.m_xMessages.size(), 3u);
}

TEST_F(Tevra_MessageBufferTest, LargeMessagesTravelAloneAndAFullBufferIsFlushed)
{
    SendToMachine(8);
    // It overtakes the 8-byte message, which was sent earlier but is still waiting in the buffer.
    SendToMachine(1300); // never packed: it goes at once
    ASSERT_EQ(m_xTransport.m_xDatagrams.size(), 1u);
    EXPECT_EQ(m_xTransport.m_xDatagrams[0].xData.size(), 1300u);
    // With its header it fills the buffer to the last byte, so nothing can share it.
    SendToMachine(TEVRA_NETWORK_MESSAGE_BUFFER_SIZE - TEVRA_NETWORK_FULL_HEADER_SIZE); // the largest packed one
    ASSERT_EQ(m_xTransport.m_xDatagrams.size(), 2u); // it did not fit beside the first: that one went
    EXPECT_EQ(m_xTransport.m_xDatagrams[1].xData.size(), 8u);
    Tevra_Network::FlushPending();
    ASSERT_EQ(m_xTransport.m_xDatagrams.size(), 3u);
    EXPECT_EQ(m_xTransport.m_xDatagrams[2].xData.size(), TEVRA_NETWORK_MESSAGE_BUFFER_SIZE - TEVRA_NETWORK_FULL_HEADER_SIZE);
    m_xTransport.Clear();

    // Two messages of 600 bytes fit into one buffer together with their headers. The third does
    // not, which forces the first two out without a call to FlushPending.
    SendToMachine(600);
    SendToMachine(600);
    EXPECT_TRUE(m_xTransport.m_xDatagrams.empty());
    SendToMachine(600);
    ASSERT_EQ(m_xTransport.m_xDatagrams.size(), 1u); // the two waiting went as a bundle; the third waits
    EXPECT_EQ(m_xTransport.m_xDatagrams[0].uMessageId, TEVRA_MSG_BUNDLE);
    EXPECT_LE(m_xTransport.m_xDatagrams[0].xData.size(), TEVRA_NETWORK_MESSAGE_BUFFER_SIZE);
    Tevra_Network::FlushPending();
    EXPECT_EQ(m_xTransport.m_xDatagrams.size(), 2u);
    EXPECT_EQ(m_xTransport.m_xMessages.size(), 3u);
}

TEST_F(Tevra_MessageBufferTest, WhatNoPlayerOfAMachineWantsIsNotSent)
{
    // The flag is off before sending, and even the flush produces nothing: no empty datagram goes
    // to a machine whose players all decline.
    s_bMachineWantsIt = false;
    SendToMachine(4);
    Tevra_Network::FlushPending();
    EXPECT_TRUE(m_xTransport.m_xDatagrams.empty());
}

TEST_F(Tevra_MessageBufferTest, AMessageSentFromAnotherThreadGoesAtOnce)
{
    // FlushPending is not called, so the datagram can only have left during the send itself. The
    // count is read after join, when the other thread is done.
    std::thread xOther([] { SendToMachine(4); });
    xOther.join();
    EXPECT_EQ(m_xTransport.m_xDatagrams.size(), 1u);
}

TEST_F(Tevra_MessageBufferTest, ABundleIsUnpackedIntoMessagesOfItsMachine)
{
    // The middle message has no data and must still be delivered as a message of its own.
    FakeReceive(1, TEVRA_MSG_BUNDLE, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_CLIENT, Bundle({4, 0, 20}));
    Tevra_Network::Update();
    EXPECT_EQ(s_xServerFroms, std::vector<Tevra_Guid>({1001, 1001, 1001}));
    // The pool is full again, so the unpacked messages were all given back after handling.
    EXPECT_EQ(Tevra_Network::GetNumberOfFreeMessages(), TEVRA_NETWORK_MESSAGE_POOL_SIZE);
}

// A received bundle that does not add up keeps the messages before the fault and drops the rest, with the
// rate-limited report of remote input (another machine never raises an assertion).
TEST_F(Tevra_MessageBufferTest, AMalformedBundleIsRefusedFromTheFault)
{
    // Two messages of the same length, so half the size of xGood is exactly where the second
    // header begins.
    const std::vector<u8> xGood = Bundle({4, 4});
    std::vector<u8> xNested = Bundle({4});
    {
        Tevra_Message xBundleHeader;
        // A bundle header with the valid bytes of xGood as its data, placed behind one ordinary
        // message. Its content is in order, so it is the nesting itself that must be refused.
        xBundleHeader.Describe(TEVRA_MSG_BUNDLE, 0, 999, 1001, 0.0f, xGood.data(), static_cast<u32>(xGood.size()), false);
        u8 auOut[64];
        const u32 uWritten = MessageHeader_Write(auOut, sizeof(auOut), xBundleHeader);
        xNested.insert(xNested.end(), auOut, auOut + uWritten);
    }
    struct Case
    {
        const char* pcName;
        std::vector<u8> xBytes;
        // The messages before the fault, which still reach the server's handler.
        u32 uKept;
        const char* pcReport;
    };
    const Case axCases[] = {
        {"cut inside the second message's data", std::vector<u8>(xGood.begin(), xGood.end() - 1), 1,
         "bad message header in bundle"},
        {"cut inside the second header", std::vector<u8>(xGood.begin(), xGood.begin() + xGood.size() / 2 + 3), 1,
         "bad message header in bundle"},
        {"a bundle inside", xNested, 1, "bundle inside a bundle"},
        {"empty", {}, 0, "no data in packed message"},
    };
    for (const Case& xCase : axCases)
    {
        s_xServerFroms.clear();
        // The report counter runs on from case to case, so one more than this value is expected,
        // not a fixed number.
        const u32 uReports = Tevra_NetTransport_System::GetRemoteReportCount();
        FakeReceive(1, TEVRA_MSG_BUNDLE, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_CLIENT, xCase.xBytes);
        Tevra_Network::Update();
        EXPECT_EQ(s_xServerFroms.size(), xCase.uKept) << xCase.pcName;
        EXPECT_EQ(Tevra_NetTransport_System::GetRemoteReportCount(), uReports + 1) << xCase.pcName;
        // Position 0 means the report starts with the expected text; whatever details follow are
        // left open.
        EXPECT_EQ(std::string(Tevra_NetTransport_System::GetLastRemoteReport()).find(xCase.pcReport), 0u)
            << xCase.pcName;
    }
    // Checked after all the faulty bundles: messages given up halfway must go back to the pool
    // too, or bad input would use it up bit by bit.
    EXPECT_EQ(Tevra_Network::GetNumberOfFreeMessages(), TEVRA_NETWORK_MESSAGE_POOL_SIZE);
}
