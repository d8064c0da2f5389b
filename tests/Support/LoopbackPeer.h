#pragma once
// Test support: peers made of bare platform sockets on the loopback network, for tests that speak the transport
// byte by byte as another program would, or as an attacker would from addresses it forges inside 127/8.
//
// RawPeer sends what a test writes and reads what comes back, counting both. TransportPeer speaks the client's
// side of the transport from such a socket: the challenge, the connect request, acknowledgements of what the
// host sends guaranteed, and game or engine messages (bundles opened).

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_Platform_NetSocket.h"

#include <functional>
#include <set>
#include <vector>

// 127.0.0.1.
u32 LoopbackAddress();
// 127.a.b.c.
u32 LoopbackAddress(u8 uA, u8 uB, u8 uC);

class RawPeer
{
public:
    // Binds the address (127.0.0.1 unless named) at a port the system picks.
    explicit RawPeer(u32 uAddress = LoopbackAddress());
    u32 GetAddress() const { return m_uAddress; }
    u16 GetPort() const { return m_uPort; }
    // Sends bytes to 127.0.0.1:port, with the checksum written first when asked.
    bool Send(u16 uPort, std::vector<u8> xBytes, bool bFixChecksum = true);
    // Every datagram waiting, in order.
    std::vector<std::vector<u8>> ReceiveAll();
    // The waiting datagrams with this message ID.
    static std::vector<std::vector<u8>> WithId(const std::vector<std::vector<u8>>& xDatagrams, u16 uMessageId);

    // Bytes of the datagrams sent and received so far.
    u64 GetBytesSent() const { return m_uBytesSent; }
    u64 GetBytesReceived() const { return m_uBytesReceived; }

private:
    Tevra_Platform_NetSocket m_xSocket;
    u32 m_uAddress = 0;
    u16 m_uPort = 0;
    u64 m_uBytesSent = 0;
    u64 m_uBytesReceived = 0;
};

// Builders of datagrams as a peer writes them (the checksum is left 0: RawPeer::Send writes it).
void AppendU16(std::vector<u8>& rxBytes, u16 uValue);
void AppendU32(std::vector<u8>& rxBytes, u32 uValue);
std::vector<u8> MakeControl(u16 uSequence, u16 uMessageId, const std::vector<u8>& xBody, u16 uVersion);
std::vector<u8> MakeMessage(u16 uSequence, u16 uMessageId, const std::vector<u8>& xData, Tevra_Guid uTo = 0,
                            Tevra_Guid uFrom = 0);
std::vector<u8> MakeConnectRequest(u32 uChallenge, u16 uPlayers, u16 uVersion, u32 uDataSize,
                                   const std::vector<u8>& xConnectData, u16 uSequence = 3);

// A message the host sent to a TransportPeer.
struct PeerMessage
{
    u16 uMessageId = 0;
    Tevra_Guid uTo = 0;
    Tevra_Guid uFrom = 0;
    f32 fSentTime = 0.0f;
    std::vector<u8> xData;
    bool bGuaranteed = false;
};

class TransportPeer : public RawPeer
{
public:
    explicit TransportPeer(u32 uAddress = LoopbackAddress()) : RawPeer(uAddress) {}

    // Asks the host at the port for its challenge (running the host's frames with xFrame) and returns it; 0
    // when none came.
    u32 AskChallenge(u16 uHostPort, const std::function<void()>& xFrame);
    // The challenge, then the connect request with the connect data; true once the host accepted.
    bool Join(u16 uHostPort, const std::vector<u8>& xConnectData, const std::function<void()>& xFrame);
    // Sends a game or engine message, guaranteed or not.
    bool SendMessage(u16 uMessageId, Tevra_Guid uTo, Tevra_Guid uFrom, const std::vector<u8>& xData,
                     bool bGuaranteed);
    // Sends a bundle of messages packed as the network front packs them; false when they do not fit.
    bool SendBundle(const std::vector<PeerMessage>& xMessages, bool bGuaranteed);
    // Closes the connection in order (close reason 1).
    bool SendClose();
    // Reads what arrived: acknowledges guaranteed datagrams, keeps each message once, and answers pings when
    // asked to.
    void Poll();

    u16 GetHostPort() const { return m_uHostPort; }
    // Messages received (bundles opened), in order.
    const std::vector<PeerMessage>& GetMessages() const { return m_xMessages; }
    std::vector<PeerMessage> MessagesWithId(u16 uMessageId) const;
    // The player GUID the host gave (engine message 43); 999 before.
    Tevra_Guid GetPlayerGuid() const;
    // Pings seen, their 32-bit clock words in order.
    const std::vector<u32>& GetPings() const { return m_xPings; }
    bool m_bAnswerPings = true;
    // Control datagrams seen, by ID.
    u32 CountControl(u16 uMessageId) const;

private:
    u16 NextSequenceNumber();

    u16 m_uHostPort = 0;
    u16 m_uNextSequence = 1;
    std::set<u16> m_xReceivedSequences;
    std::vector<PeerMessage> m_xMessages;
    std::vector<u32> m_xPings;
    std::vector<u16> m_xControlIds;
};
