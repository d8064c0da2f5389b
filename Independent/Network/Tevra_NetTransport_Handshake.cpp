// The join handshake: the client's connect request built on the host's challenge, the host's checks of it
// (version, room, players, challenge response, password proof, the game's connect data), acceptance and refusal;
// and the checksum, the challenges, the challenge response and the password proof they rest on.

#include "Independent/Network/Tevra_NetTransport_System.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_HmacMD5.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetClock.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_NetTransport_State.h"

using namespace Tevra_NetTransportInternal;

namespace
{
// Gives an accepted connection its place on the host: takes a machine handle from the game, fills
// the slot of that index and links slot and connection to each other. If no usable slot results,
// the connection is closed again and the game hears nothing of it.
void MachineAdded(Tevra_NetConnection* pxConnection, u32 uPlayers, const u8* pcConnectData, u32 uConnectDataSize)
{
    State& rxState = *g_pxState;
    const s32 iMachine = Tevra_NetTransport_System::GetHooks().TakeMachineHandle(uPlayers);
    // The handle becomes an array index below. The cast to unsigned makes a negative handle a huge
    // number, so the upper bound catches those as well.
    if (!TEVRA_VERIFY(iMachine != TEVRA_INVALID_HANDLE && static_cast<u32>(iMachine) < rxState.m_uMaxNumberOfMachines,
                      "Too many machines! Should have been stopped before now!"))
    {
        pxConnection->Close(TEVRA_CLOSE_SOCKET_ERROR);
        return;
    }
    Tevra_NetTransport_MachineInfo& rxInfo = rxState.m_pxMachineInfo[iMachine];
    // Overwriting a slot in use would lose track of the connection it holds.
    if (!TEVRA_VERIFY(!rxInfo.IsValid(), "overwriting valid connection"))
    {
        pxConnection->Close(TEVRA_CLOSE_SOCKET_ERROR);
        return;
    }
    rxInfo.Clear();
    rxInfo.m_pxConnection = pxConnection;
    rxInfo.m_uPing = 1;
    // The samples start at the same value as m_uPing, so the two agree before anything has been
    // measured.
    for (u32& ruSample : rxInfo.m_auSamples)
        ruSample = 1;
    rxInfo.m_uPlayers = uPlayers;
    pxConnection->SetMachine(iMachine);
    // Comes last, so that the hook finds the slot filled and the connection already carrying its
    // machine number. The connect data lies in the caller's local request record and is valid only
    // during this call.
    Tevra_NetTransport_System::GetHooks().OnMachineConnected(static_cast<u32>(iMachine), uPlayers, pcConnectData,
                                                              uConnectDataSize, pxConnection->GetPeerAddress(),
                                                              pxConnection->GetPeerPort());
}

// Refuses the request and logs why. A null name leaves out the log line, for callers that have
// logged the reason themselves or want none.
void Reject(Tevra_NetConnection* pxConnection, u32 uReason, const char* pcReasonName)
{
    if (pcReasonName)
        Tevra_NetTransport_System::LogRemote("Rejecting connection. Reason [%s]", pcReasonName);
    pxConnection->Reject(uReason);
}
} // namespace

// ------------------------------------------------------------------------------------------------------------
// The join handshake

void Tevra_NetTransport_System::OnChallengeReceived(Tevra_NetConnection* pxConnection, u32 uChallenge)
{
    State& rxState = *g_pxState;
    // Challenges count only while a join is under way. One that arrives before, or after
    // acceptance or refusal, triggers no request.
    if (rxState.m_uConnectState != TEVRA_NETTRANSPORT_CONNECTING)
        return;
    Tevra_NetTransport_Hooks& rxHooks = GetHooks();
    u32 uDataSize = rxHooks.GetConnectDataSize();
    // FillConnectData below is not told a size, so the hook must never write more than
    // TEVRA_NETTRANSPORT_MAX_CONNECT_DATA bytes.
    if (uDataSize > TEVRA_NETTRANSPORT_MAX_CONNECT_DATA)
        uDataSize = TEVRA_NETTRANSPORT_MAX_CONNECT_DATA;

    // A fresh nonce per request: the password proof is bound to it and to the host's challenge.
    const u32 uNonce = DrawRandom31();
    const u16 uVersion = rxHooks.GetProtocolVersion();
    Tevra_NetConnectRequest xRequest;
    xRequest.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_CONNECT_REQUEST;
    // Both fields carry the same version. The host tests this one straight after reading the
    // record and m_uVersion later, together with the size of the connect data.
    xRequest.m_uControlVersion = uVersion;
    xRequest.m_uVersion = uVersion;
    xRequest.m_uPlayers = 1;
    xRequest.m_uPasswordProof =
        rxState.m_bHasPassword ? ComputePasswordProof(rxState.m_auPasswordKey, uChallenge, uNonce) : 0;
    xRequest.m_uNonce = uNonce;
    xRequest.m_uChallengeResponse = ComputeChallengeResponse(uChallenge);
    xRequest.m_uConnectDataSize = uDataSize;
    if (uDataSize)
        rxHooks.FillConnectData(xRequest.m_auConnectData);
    // A failed send is only logged. The state remains TEVRA_NETTRANSPORT_CONNECTING, so the next
    // challenge leads to a new request.
    if (!pxConnection->SendRecord(xRequest, true))
        Tevra_PlatformLogfile::DebugPrintf("Connection request message failed.\n");
}

// Runs the checks one after another; the first that fails refuses with its reason and ends the
// method. Accept and MachineAdded come only after all of them, so a refused request never takes a
// machine handle.
void Tevra_NetTransport_System::OnConnectRequest(Tevra_NetConnection* pxConnection, const u8* pcDatagram,
                                                 u32 uLength)
{
    State& rxState = *g_pxState;
    Tevra_NetTransport_Hooks& rxHooks = GetHooks();
    const u16 uVersion = rxHooks.GetProtocolVersion();

    // A request that is not one whole record is taken as one of another version.
    Tevra_NetConnectRequest xRequest;
    if (!Tevra_NetReadDatagram(xRequest, pcDatagram, uLength) || xRequest.m_uControlVersion != uVersion)
        return Reject(pxConnection, TEVRA_NDR_VERSION, "TEVRA_NDR_VERSION");
    if (rxHooks.GetNumberOfMachinesInUse() >= rxState.m_uMaxNumberOfMachines)
        return Reject(pxConnection, TEVRA_NDR_SERVERFULL, nullptr);
    LogRemote("Received a connection request from client %s",
              Tevra_NetAddress::Format(pxConnection->GetPeerAddress(), pxConnection->GetPeerPort()).c_str());

    const u32 uDataSize = rxHooks.GetConnectDataSize();
    // The size must equal what this host's own hook reports, not merely fit. ValidateConnectData
    // and OnMachineConnected can therefore be given uDataSize for the client's data.
    if (xRequest.m_uConnectDataSize != uDataSize || xRequest.m_uVersion != uVersion)
        return Reject(pxConnection, TEVRA_NDR_VERSION, "TEVRA_NDR_VERSION");

    const u32 uPlayers = xRequest.m_uPlayers;
    // Zero players is refused too, since such a machine would pass the room check below without
    // needing any room. Both the configured limit and the fixed uTEVRA_MAX_PLAYERS_PER_MACHINE
    // apply.
    if (uPlayers == 0 || uPlayers > rxState.m_uMaxPlayersPerMachine || uPlayers > uTEVRA_MAX_PLAYERS_PER_MACHINE)
    {
        LogRemote("too many players in connect request (%u). Need to call "
                  "Tevra_NetTransport_System::SetMaxPlayersPerMachine()?",
                  uPlayers);
        return Reject(pxConnection, TEVRA_NDR_VERSION, "TEVRA_NDR_VERSION");
    }
    // The players need GUIDs as well as room.
    if (uPlayers + rxHooks.GetNumberOfPlayers() > rxHooks.GetMaxNumberOfPlayers() || !rxHooks.CanAddPlayers(uPlayers))
        return Reject(pxConnection, TEVRA_NDR_SERVERFULL, "TEVRA_NDR_SERVERFULL");

    // The proof is checked against the challenge that the response answers.
    u32 uChallenge = 0;
    // The request holds only the response, so the challenge behind it has to be found again from
    // the peer's address and port.
    const bool bAnswered = FindAnsweredChallenge(pxConnection->GetPeerAddress(), pxConnection->GetPeerPort(),
                                                 xRequest.m_uChallengeResponse, &uChallenge);
    // Without an answered challenge there is nothing to compute the proof from; the next check
    // then refuses the request. A wrong password is thus reported only to a peer that answered its
    // challenge. A host without a password ignores whatever proof was sent.
    if (rxState.m_bHasPassword && bAnswered)
    {
        const u32 uExpected = ComputePasswordProof(rxState.m_auPasswordKey, uChallenge, xRequest.m_uNonce);
        if (xRequest.m_uPasswordProof != uExpected)
            return Reject(pxConnection, TEVRA_NDR_PASSWORD, "TEVRA_NDR_PASSWORD");
    }
    if (!bAnswered)
        return Reject(pxConnection, TEVRA_NDR_WRONG_CHALLENGE_RESPONSE, "TEVRA_NDR_WRONG_CHALLENGE_RESPONSE");

    const u8* pcConnectData = xRequest.m_auConnectData;
    u32 uReason = 0;
    // The hook chooses its own reason, which goes to the client unchanged. The number is logged
    // here because there is no name for it, hence the null passed to Reject.
    if (!rxHooks.ValidateConnectData(pcConnectData, uDataSize, &uReason))
    {
        LogRemote("Rejecting connection. Reason [%u]", uReason);
        return Reject(pxConnection, uReason, nullptr);
    }

    // Taken before Accept, because both log lines below need the peer's address after calls that
    // may have failed or closed the connection.
    const Tevra_NetAddressText xPeer =
        Tevra_NetAddress::Format(pxConnection->GetPeerAddress(), pxConnection->GetPeerPort());
    // Accept has to succeed before MachineAdded, or a machine would be announced to the game for a
    // connection that does not stand.
    if (!pxConnection->Accept())
    {
        LogRemote("connection from %s failed", xPeer.c_str());
        return;
    }
    MachineAdded(pxConnection, uPlayers, pcConnectData, uDataSize);
    Tevra_PlatformLogfile::DebugPrintf("connection from %s accepted\n", xPeer.c_str());
}

// The client's side of acceptance. Its link to the host occupies machine slot 0. A repeated
// acceptance has no effect, as the state has left TEVRA_NETTRANSPORT_CONNECTING by then.
void Tevra_NetTransport_System::OnConnectAccepted(Tevra_NetConnection* pxConnection)
{
    State& rxState = *g_pxState;
    if (rxState.m_uConnectState != TEVRA_NETTRANSPORT_CONNECTING || !rxState.m_pxMachineInfo ||
        rxState.m_pxMachineInfo[0].IsValid())
        return;
    Tevra_NetTransport_MachineInfo& rxInfo = rxState.m_pxMachineInfo[0];
    rxInfo.Clear();
    rxInfo.m_pxConnection = pxConnection;
    rxInfo.m_uPing = 0;
    pxConnection->SetMachine(0);
    // Set before the hook runs, so the game already sees itself as connected when it is told.
    rxState.m_uConnectState = TEVRA_NETTRANSPORT_CONNECTED;
    GetHooks().OnConnectAccepted();
}

void Tevra_NetTransport_System::OnConnectRejected(Tevra_NetConnection* pxConnection, u32 uDisconnectReason)
{
    // The hook runs while the old state still stands. It must not begin a new attempt itself,
    // because the next line sets the state to idle whatever the hook did.
    GetHooks().OnConnectRejected(uDisconnectReason);
    g_pxState->m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_IDLE;
}

// ------------------------------------------------------------------------------------------------------------
// Checksums, challenges, the password proof

u16 Tevra_NetTransport_System::ComputePacketChecksum(const u8* pcData, u32 uLength)
{
    if (!TEVRA_VERIFY(uLength <= TEVRA_NET_MAX_CHECKSUM_LENGTH, "packet too long"))
        return 0;
    const u32 uHash = Tevra_HashBuffer(pcData, uLength);
    // Folds 32 bits into 16 so that both halves of the hash count: 0x12345678 gives 0x1234 ^
    // 0x5678 = 0x444C.
    return static_cast<u16>((uHash ^ (uHash >> 16)) & 0xFFFF);
}

// Compares the sum stored in the datagram with one computed over the bytes after the prefix. The
// prefix itself is not covered.
bool Tevra_NetTransport_System::IsChecksumValid(const u8* pcDatagram, u32 uLength)
{
    // The minimum length is tested first because the subtraction is unsigned and would wrap for a
    // shorter datagram. The upper bound keeps ComputePacketChecksum from returning its 0 for an
    // excessive length, which a stored 0 would match.
    if (!pcDatagram || uLength < TEVRA_NET_DATAGRAM_PREFIX_SIZE ||
        uLength - TEVRA_NET_DATAGRAM_PREFIX_SIZE > TEVRA_NET_MAX_CHECKSUM_LENGTH)
        return false;
    Tevra_RecordReader xReader(pcDatagram, uLength);
    // The checksum is the second 16-bit field, after the message id.
    xReader.Skip(2);
    const u16 uChecksum = xReader.ReadU16();
    return uChecksum ==
           ComputePacketChecksum(pcDatagram + TEVRA_NET_DATAGRAM_PREFIX_SIZE, uLength - TEVRA_NET_DATAGRAM_PREFIX_SIZE);
}

// Used by the client to answer and by the host to check. Writing the challenge through the record
// writer gives both the same four bytes to hash, whatever the byte order of the machine.
u32 Tevra_NetTransport_System::ComputeChallengeResponse(u32 uChallenge)
{
    u8 acChallenge[4];
    Tevra_RecordWriter xWriter(acChallenge, sizeof(acChallenge));
    xWriter.WriteU32(uChallenge);
    return Tevra_HashBuffer(acChallenge, sizeof(acChallenge));
}

// The proof is the first four bytes of an HMAC-MD5 over challenge and nonce. Client and host both
// call this, so a change to the order or width of the fields makes every password join between
// differing builds fail.
u32 Tevra_NetTransport_System::ComputePasswordProof(const u8* pcKey, u32 uChallenge, u32 uNonce)
{
    if (!pcKey)
        return 0;
    u8 acMessage[8];
    Tevra_RecordWriter xWriter(acMessage, sizeof(acMessage));
    xWriter.WriteU32(uChallenge);
    xWriter.WriteU32(uNonce);
    u8 acDigest[MD5::DIGEST_BYTES];
    Tevra_HmacMD5::Digest(pcKey, PASSWORD_KEY_SIZE, acMessage, sizeof(acMessage), acDigest);
    // 0 means "no password" on the wire, so a proof never takes that value.
    Tevra_RecordReader xDigest(acDigest, sizeof(acDigest));
    const u32 uProof = xDigest.ReadU32();
    return uProof ? uProof : 1;
}

// A challenge: the first four bytes of HMAC-MD5, keyed with the host's secret, over the requester's address (4
// bytes as the sockets give it), its port (2) and the number of the 5-second window since hosting started (8),
// shifted to 31 bits. Only a source that receives at that address and port learns it.
namespace
{
// Computed from its inputs alone, so the host stores nothing per requester and can derive the same
// value again when the response arrives.
u32 ChallengeOf(u32 uAddress, u16 uPort, u64 uWindow)
{
    // 4 bytes of address, 2 of port and 8 of window number, the low half of the window first.
    u8 acMessage[14];
    Tevra_RecordWriter xWriter(acMessage, sizeof(acMessage));
    xWriter.WriteU32(uAddress);
    xWriter.WriteU16(uPort);
    xWriter.WriteU32(static_cast<u32>(uWindow));
    xWriter.WriteU32(static_cast<u32>(uWindow >> 32));
    u8 acDigest[MD5::DIGEST_BYTES];
    Tevra_HmacMD5::Digest(g_pxState->m_auChallengeKey, CHALLENGE_KEY_SIZE, acMessage, sizeof(acMessage), acDigest);
    Tevra_RecordReader xDigest(acDigest, sizeof(acDigest));
    return xDigest.ReadU32() >> 1;
}

// Counts whole windows since m_uChallengeEpoch, starting at 0. With windows of 5,000 ms, 12,300 ms
// after the epoch is window 2.
u64 CurrentChallengeWindow()
{
    return (Tevra_NetClock::GetMSecs() - g_pxState->m_uChallengeEpoch) / TEVRA_NETTRANSPORT_CHALLENGE_CHANGE_MS;
}
} // namespace

u32 Tevra_NetTransport_System::GetChallengeFor(u32 uAddress, u16 uPort)
{
    return ChallengeOf(uAddress, uPort, CurrentChallengeWindow());
}

// Recomputes the challenges this peer may have been given and looks for the one whose response
// matches. On false, *puChallenge is left untouched.
bool Tevra_NetTransport_System::FindAnsweredChallenge(u32 uAddress, u16 uPort, u32 uResponse, u32* puChallenge)
{
    const u64 uWindow = CurrentChallengeWindow();
    // The previous window counts too, so a challenge issued just before a change can still be
    // answered: one from 4,900 ms belongs to window 0 and holds until window 2 begins at 10,000
    // ms. In window 0 there is no previous one, and the second condition stops the subtraction
    // below from wrapping.
    for (u64 uAge = 0; uAge < 2 && uAge <= uWindow; ++uAge)
    {
        const u32 uChallenge = ChallengeOf(uAddress, uPort, uWindow - uAge);
        if (uResponse == ComputeChallengeResponse(uChallenge))
        {
            if (puChallenge)
                *puChallenge = uChallenge;
            return true;
        }
    }
    return false;
}

// Has a limiter of its own, apart from the one for enumeration replies, so searching for hosts
// does not use up an address's allowance for connecting.
bool Tevra_NetTransport_System::AllowNewConnection(u32 uAddress)
{
    return g_pxState->m_xConnectLimiter.Allow(uAddress, Tevra_NetClock::GetMSecs());
}
