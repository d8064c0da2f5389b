#pragma once
// Outgoing message buffers and bundles. Most messages are a few bytes long; each sent alone would cost 28 bytes
// of IP and UDP header, 4 of datagram prefix and a 20-byte message header. The network front therefore packs the
// messages bound for one machine into a buffer, each behind a compact bit-packed header (Tevra_MessageHeader),
// and sends the buffer as one message, the bundle (TEVRA_MSG_BUNDLE), when it is flushed or full. The receiver
// unpacks a bundle into the messages it holds.
//
// Each machine slot has two buffers, one for unguaranteed and one for guaranteed messages; a client has one
// slot, the host. A buffer holds 1266 bytes, so that with the bundle's 4-byte prefix and 20-byte header a
// datagram stays within 1290 bytes. A flushed buffer that holds one message sends that message as it is; two or
// more go as a bundle (classification 0, To 999, From 0 from a host and 1 from a client).
//
// A message is not packed but sent alone when it is sent from another thread than the network's, when its 20-byte
// header and data exceed 1266 bytes, or when its fields have no packed form.

#include "Independent/Core/Tevra_Types.h"

class Tevra_BitPacker;
class Tevra_Message;

constexpr u32 TEVRA_NETWORK_MESSAGE_BUFFER_SIZE = 1266;
constexpr u32 TEVRA_NETWORK_FULL_HEADER_SIZE = 20; // a message's header when it travels alone

class Tevra_MessageBuffer
{
public:
    void Init(u32 uMachine, bool bGuaranteed);

    // Packs the message; a message that does not fit what is left flushes the buffer first. False when it could
    // not be packed even into an empty buffer (the caller sends it alone).
    bool Add(const Tevra_Message& xMessage, Tevra_BitPacker& xPacker);
    // Sends what the buffer holds and empties it.
    void Flush();

    u32 GetPosition() const { return m_uPosition; }
    u32 GetMsgCount() const { return m_uMsgCount; }
    const u8* GetBytes() const { return m_auBytes; }

    // Receives every message of a bundle's data (guaranteed when the bundle was) as a message from the machine.
    // The headers and sizes are checked against the bytes: a bundle that does not add up is reported and the
    // rest of it dropped; the messages before the fault are kept. So is the rest of a bundle from a machine over
    // its share of the message pool. False when something was dropped.
    static bool Unpack(const u8* pData, u32 uDataSize, bool bGuaranteed, u32 uMachine);

private:
    u8 m_auBytes[TEVRA_NETWORK_MESSAGE_BUFFER_SIZE] = {};
    u32 m_uPosition = 0;
    u32 m_uMsgCount = 0;
    u32 m_uMachine = 0;
    bool m_bGuaranteed = false;
};

class Tevra_MessageBufferManager
{
public:
    explicit Tevra_MessageBufferManager(u32 uNumMachines);
    ~Tevra_MessageBufferManager();
    Tevra_MessageBufferManager(const Tevra_MessageBufferManager&) = delete;
    Tevra_MessageBufferManager& operator=(const Tevra_MessageBufferManager&) = delete;

    // Into the buffer of its machine and kind, or alone. A remote machine gets the message only when the game
    // finds it of use to one of its players.
    void Add(const Tevra_Message& xMessage, u32 uDestinationMachine);
    // Machine by machine, the unguaranteed buffer, then the guaranteed one.
    void FlushAll();

    Tevra_MessageBuffer* GetBuffer(u32 uMachine, bool bGuaranteed);
    u32 GetNumMachines() const { return m_iNumMachines; }

    // Sends one message alone through the transport, to a machine (the host on a client).
    static void SendAlone(const Tevra_Message& xMessage, u32 uMachine);

private:
    u32 m_iNumMachines = 0;
    Tevra_MessageBuffer* m_pxBuffers = nullptr; // two per machine: unguaranteed, guaranteed
    Tevra_BitPacker* m_pxPacker = nullptr;      // scratch for the headers
};
