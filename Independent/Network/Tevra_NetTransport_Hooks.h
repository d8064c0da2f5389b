#pragma once
// What the transport asks of the layers above it: the game's answers (protocol version, game identifier, the
// advertised session data, the connect data and its check, the host name) and the network front's bookkeeping
// (machine handles, player counts, the connection flags and the messages that arrive).
//
// The defaults make a transport that stands alone: one player per machine, machine handles taken from the
// transport's own records, the connecting and connected flags and the disconnect reason kept here, and received
// messages dropped. The network front overrides what it owns.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetProtocol.h"

constexpr u16 TEVRA_NET_DEFAULT_PROTOCOL_VERSION = 1000;
constexpr u32 TEVRA_NET_DEFAULT_GAME_IDENTIFIER = 0x474C594E;
constexpr u32 TEVRA_NET_DEFAULT_MAX_PLAYERS = 16;

class Tevra_NetTransport_Hooks
{
public:
    virtual ~Tevra_NetTransport_Hooks() = default;

    // The game's answers.
    virtual u16 GetProtocolVersion() { return TEVRA_NET_DEFAULT_PROTOCOL_VERSION; }
    virtual u32 GetGameIdentifier() { return TEVRA_NET_DEFAULT_GAME_IDENTIFIER; }
    // Refreshes and copies the session data a host advertises (at most uMaxSize bytes); returns its size.
    virtual u32 GetSessionData(u8* pBuffer, u32 uMaxSize) { return 0; }
    // The size of one player's connect data (at most TEVRA_NETTRANSPORT_MAX_CONNECT_DATA) and its content.
    virtual u32 GetConnectDataSize() { return 0; }
    virtual void FillConnectData(u8* pData) {}
    // The host's check of a connect request's data; false refuses with *puReason.
    virtual bool ValidateConnectData(const u8* pData, u32 uSize, u32* puReason);
    // The host name advertised in enumeration replies, zero-terminated within uMaxChars.
    virtual void GetHostName(char16_t* pcName, u32 uMaxChars);
    // Once per transport update.
    virtual void OnTransportUpdate() {}

    // The network front's machines and players (host side).
    // Takes a machine handle for a joining machine with uPlayers players; -1 when none is free.
    virtual s32 TakeMachineHandle(u32 uPlayers);
    // Machines in use, the host's own machine included.
    virtual u32 GetNumberOfMachinesInUse();
    virtual u32 GetNumberOfPlayers();
    virtual u32 GetMaxNumberOfPlayers() { return m_uMaxNumberOfPlayers; }
    // Whether uPlayers more players can be given GUIDs now.
    virtual bool CanAddPlayers(u32 uPlayers) { return true; }
    // A joining machine was accepted and bound to the machine handle.
    virtual void OnMachineConnected(u32 uMachine, u32 uPlayers, const u8* pConnectData, u32 uConnectDataSize,
                                    u32 uAddress, u16 uPort);
    // The machine's connection closed; its record is cleared after this returns.
    virtual void OnMachineLost(u32 uMachine);
    // A host with local players starts and stops: its own players join and leave.
    virtual void OnHostPlayerConnected(u32 uPlayers, const u8* pConnectData, u32 uConnectDataSize)
    {
        m_auMachinePlayers[0] = uPlayers;
    }
    virtual void OnHostPlayerDisconnected() { m_auMachinePlayers[0] = 0; }

    // The client side of the join handshake.
    virtual void OnConnectFailed(u32 uResult);
    virtual void OnConnectAccepted();
    virtual void OnConnectRejected(u32 uDisconnectReason);
    // The connection to the host closed with this close reason. Tevra_NetConnection::GetDisconnectReason maps
    // it; while connecting or connected a mapped reason becomes the disconnect reason, so that a refusal sent
    // as a close (another protocol version) or a host that never answered reaches the player with its reason.
    virtual void OnHostLost(u32 uCloseReason);
    // The socket failed for good; the transport forgets it.
    virtual void OnFatalSocketError();

    // A game or engine message arrived from a machine (the host's record index on a client is 0; -1 when the
    // sender has no machine record yet).
    virtual void OnMessageReceived(s32 iMachine, const Tevra_NetMessageHeader& xHeader, const u8* pData,
                                   bool bGuaranteed)
    {
    }

    // The defaults' own state, read by tools and tests that run the transport alone.
    bool IsConnecting() const { return m_bConnecting; }
    bool IsConnected() const { return m_bConnected; }
    u32 GetDisconnectReason() const { return m_uDisconnectReason; }
    void SetMaxNumberOfPlayers(u32 uMaxNumberOfPlayers) { m_uMaxNumberOfPlayers = uMaxNumberOfPlayers; }
    void SetConnectionFlags(bool bConnecting, bool bConnected)
    {
        m_bConnecting = bConnecting;
        m_bConnected = bConnected;
    }

    static constexpr u32 MACHINE_SLOTS = 64;

protected:
    bool m_bConnecting = false;
    bool m_bConnected = false;
    u32 m_uDisconnectReason = TEVRA_NDR_NOTDISCONNECTED;
    u32 m_uMaxNumberOfPlayers = TEVRA_NET_DEFAULT_MAX_PLAYERS;
    u32 m_auMachinePlayers[MACHINE_SLOTS] = {};
};
