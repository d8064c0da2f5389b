#pragma once
// One peer of the UDP socket: a host holds one per joined machine, a client one towards its host. Guaranteed
// datagrams are numbered, kept until acknowledged and resent every half second; what arrives is acknowledged
// in batches, and duplicates are dropped with a window of expected sequence numbers, so every guaranteed
// datagram is delivered exactly once (not necessarily in order). The connection keeps the link alive, measures
// the round trip, times out a silent peer and closes with a reason the other side can read.
//
// Sequence numbers are compared as serial numbers, so the stream carries on across the wrap of the counter. A
// number still expected when the highest received is half the number space past it is given up: after that it
// could no longer be told from the same number of the next round.
//
// A ping reply counts only when it echoes a ping this side sent and has not had answered yet, once: a reply
// made up by anyone else says nothing about the round trip.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetReliableStore.h"

class Tevra_NetSocket;

constexpr u32 TEVRA_NETCONNECTION_MAX_EXPECTED_SNS = 64;
constexpr u32 TEVRA_NETCONNECTION_MAX_PENDING_ACKS = 32;
constexpr u64 TEVRA_NETCONNECTION_KEEPALIVE_MS = 1000;
constexpr u64 TEVRA_NETCONNECTION_ACK_FLUSH_MS = 250;
constexpr u64 TEVRA_NETCONNECTION_RESEND_MS = 500;
constexpr u64 TEVRA_NETCONNECTION_PING_REPLY_MS = 500;
// Pings sent and not yet answered that a reply may still echo: at the transport's one ping every 2 s, the last
// 32 s of them.
constexpr u32 TEVRA_NETCONNECTION_MAX_OUTSTANDING_PINGS = 16;

class Tevra_NetConnection
{
public:
    // The largest control datagram: a connect request with the most connect data.
    static constexpr u32 CONTROL_DATAGRAM_SIZE =
        TEVRA_NETTRANSPORT_CONNECT_REQUEST_SIZE + TEVRA_NETTRANSPORT_MAX_CONNECT_DATA;

    enum eState : u32
    {
        TEVRA_CONNECTION_CONNECTING = 0,
        TEVRA_CONNECTION_CONNECTED = 1,
        TEVRA_CONNECTION_CLOSING = 2,
        TEVRA_CONNECTION_CLOSED = 3,
    };

    Tevra_NetConnection();
    ~Tevra_NetConnection();
    Tevra_NetConnection(const Tevra_NetConnection&) = delete;
    Tevra_NetConnection& operator=(const Tevra_NetConnection&) = delete;

    // Starts the connection; the initiating side (the client) sends the challenge request. Returns the
    // activation result: TEVRA_NETWORK_SUCCESS, or 3 when that first send failed.
    u32 Activate(Tevra_NetSocket* pxSocket, u32 uAddress, u16 uPort, bool bInitiated);
    // Frees every stored datagram and ends the connection's use of its slot.
    void Deactivate();
    bool IsActive() const { return m_bActive; }

    // Sends one whole datagram; its first four bytes (the sequence number and the checksum) are filled here.
    bool Send(const u8* pcDatagram, u32 uLength, bool bGuaranteed);
    // Writes a datagram record (Tevra_NetDatagrams.h) and sends it.
    template <class Record> bool SendRecord(const Record& xRecord, bool bGuaranteed)
    {
        u8 acDatagram[CONTROL_DATAGRAM_SIZE];
        Tevra_RecordWriter xWriter(acDatagram, sizeof(acDatagram));
        xRecord.Write(xWriter);
        return !xWriter.Failed() && Send(acDatagram, xWriter.GetPosition(), bGuaranteed);
    }
    // Sends a control message: the ID alone, or the ID, this program's protocol version and a 32-bit word.
    bool SendControl(u16 uMessageId, bool bGuaranteed);
    bool SendControlWord(u16 uMessageId, u32 uWord, bool bGuaranteed);
    // Handles one datagram of this peer whose checksum the socket has checked. Always lets the socket's
    // receive pass go on.
    bool ReceivePacket(const u8* pcDatagram, u32 uLength);
    // The per-frame timers: time-out, keep-alive, acknowledgement flush, resend, the closing countdown.
    bool Update();

    // Host: the connect check passed; Connected, and the acceptance goes out guaranteed.
    bool Accept();
    // Host: refuses the request with a disconnect reason, then closes.
    void Reject(u32 uDisconnectReason);
    // Closes with a close reason: a non-zero one goes to the peer as a close datagram; 0 sends reason 1.
    bool Close(u32 uCloseReason);
    bool SendCloseMessage(u32 uCloseReason);
    // Host: closes in order after the given seconds (a kicked machine still receives what was sent to it).
    void SetClosed(f32 fSeconds);
    bool SendPing();

    u64 GetTimeSinceLastReceived() const;
    eState GetState() const { return m_eState; }
    u32 GetPeerAddress() const { return m_uPeerAddress; }
    u16 GetPeerPort() const { return m_uPeerPort; }
    u32 GetActivationResult() const { return m_uActivationResult; }
    u32 GetCloseReason() const { return m_uCloseReason; }
    bool IsInitiated() const { return m_bInitiated; }
    // The index of the transport's machine record bound to this connection, -1 when none.
    s32 GetMachine() const { return m_iMachine; }
    void SetMachine(s32 iMachine) { m_iMachine = iMachine; }
    const Tevra_NetReliableStore& GetOutgoingBuffer() const { return m_xOutgoingBuffer; }
    u32 GetNumberOfExpectedSNs() const { return m_uNumberOfExpectedSNs; }
    u16 GetHighestReceived() const { return m_uHighestReceived; }
    u32 GetPendingAcknowledgements() const { return m_uPendingCount; }

    // Places both sequence counters mid-stream: the next number this side sends and the highest it has
    // received. Only on a connection with nothing in flight (tests of the wrap start close to it).
    void SetSequenceNumbers(u16 uNextToSend, u16 uHighestReceived);

    // The disconnect reason a client reports for the close reason of its connection to the host; false when
    // the reason leaves the disconnect reason unchanged (close reason 0).
    static bool GetDisconnectReason(u32 uCloseReason, u32* puDisconnectReason);

private:
    u16 NextSequenceNumber();
    // The duplicate filter for a guaranteed datagram; true when it is new.
    bool AcceptSequenceNumber(u16 uSequenceNumber);
    void FlushAcknowledgements();
    // Whether the clock word echoes a ping sent and not yet answered; if so it is answered now.
    bool TakeOutstandingPing(u32 uClock);
    // A control message: the whole datagram, its ID read.
    void HandleControl(u16 uMessageId, const u8* pcDatagram, u32 uLength);
    void LogEvent(const char* pcFormat, ...) __attribute__((format(printf, 2, 3)));

    u32 m_uPeerAddress;
    u16 m_uPeerPort;
    Tevra_NetSocket* m_pxSocket;
    eState m_eState;
    u32 m_uActivationResult;
    u32 m_uCloseReason;
    s32 m_iMachine;
    Tevra_NetReliableStore m_xOutgoingBuffer;
    bool m_bInitiated;
    bool m_bActive;
    u16 m_uNextSequenceNumber;
    u64 m_uLastReceived;
    u64 m_uLastKeepAlive;
    u64 m_uLastPingReply;
    u16 m_auPendingAck[TEVRA_NETCONNECTION_MAX_PENDING_ACKS];
    u32 m_uPendingCount;
    u64 m_uLastAckFlush;
    u64 m_uLastResend;
    u32 m_uNumberOfExpectedSNs;
    u16 m_auExpectedSNs[TEVRA_NETCONNECTION_MAX_EXPECTED_SNS];
    u16 m_uHighestReceived;
    u64 m_uCloseTime; // the end of the closing countdown
    u32 m_auOutstandingPings[TEVRA_NETCONNECTION_MAX_OUTSTANDING_PINGS]; // clock words, oldest first
    u32 m_uNumOutstandingPings;
};
