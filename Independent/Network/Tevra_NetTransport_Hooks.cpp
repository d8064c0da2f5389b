/*
 * Default join and player bookkeeping, kept in the object's own fields. A machine slot is taken
 * while its player count is nonzero: TakeMachineHandle reserves it, OnMachineConnected writes the
 * count again and OnMachineLost zeroes it. The client callbacks move only the connecting and
 * connected flags and the disconnect reason.
 */
#include "Independent/Network/Tevra_NetTransport_Hooks.h"

#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

static_assert(TEVRA_NETTRANSPORT_MAX_MACHINES <= Tevra_NetTransport_Hooks::MACHINE_SLOTS,
              "one player count per machine record");

bool Tevra_NetTransport_Hooks::ValidateConnectData(const u8* pData, u32 uSize, u32* puReason)
{
    if (puReason)
        *puReason = 0;
    return true;
}

void Tevra_NetTransport_Hooks::GetHostName(char16_t* pcName, u32 uMaxChars)
{
    static const char16_t s_acDefault[] = u"host";
    u32 u = 0;
    // Comparing u + 1 keeps room for the terminator and cannot wrap at 0: uMaxChars 3 gives "ho"
    // and a zero, uMaxChars 0 writes nothing.
    for (; u + 1 < uMaxChars && s_acDefault[u] != 0; ++u)
        pcName[u] = s_acDefault[u];
    if (uMaxChars)
        pcName[u] = 0;
}

s32 Tevra_NetTransport_Hooks::TakeMachineHandle(u32 uPlayers)
{
    // Machine 0 is the host's own.
    const u32 uMax = Tevra_NetTransport_System::GetMaxNumberOfMachines();
    for (u32 u = 1; u < uMax && u < MACHINE_SLOTS; ++u)
    {
        // Both tests are needed: the count holds a slot that was handed out while its transport
        // record is not yet valid.
        if (!Tevra_NetTransport_System::IsMachineValid(u) && m_auMachinePlayers[u] == 0)
        {
            m_auMachinePlayers[u] = uPlayers;
            return static_cast<s32>(u);
        }
    }
    return -1;
}

u32 Tevra_NetTransport_Hooks::GetNumberOfMachinesInUse()
{
    // The host's machine counts even when slot 0 has no players.
    u32 uInUse = 1;
    for (u32 u = 1; u < MACHINE_SLOTS; ++u)
    {
        if (m_auMachinePlayers[u] != 0)
            ++uInUse;
    }
    return uInUse;
}

u32 Tevra_NetTransport_Hooks::GetNumberOfPlayers()
{
    u32 uPlayers = m_auMachinePlayers[0];
    for (u32 u = 1; u < MACHINE_SLOTS; ++u)
        uPlayers += m_auMachinePlayers[u];
    return uPlayers;
}

void Tevra_NetTransport_Hooks::OnMachineConnected(u32 uMachine, u32 uPlayers, const u8* pConnectData,
                                                  u32 uConnectDataSize, u32 uAddress, u16 uPort)
{
    if (uMachine < MACHINE_SLOTS)
        m_auMachinePlayers[uMachine] = uPlayers;
}

void Tevra_NetTransport_Hooks::OnMachineLost(u32 uMachine)
{
    if (uMachine < MACHINE_SLOTS)
        m_auMachinePlayers[uMachine] = 0;
}

void Tevra_NetTransport_Hooks::OnConnectFailed(u32 uResult)
{
    m_bConnecting = false;
    m_bConnected = false;
}

void Tevra_NetTransport_Hooks::OnConnectAccepted()
{
    m_bConnecting = false;
    m_bConnected = true;
}

void Tevra_NetTransport_Hooks::OnConnectRejected(u32 uDisconnectReason)
{
    m_bConnecting = false;
    m_uDisconnectReason = uDisconnectReason;
}

void Tevra_NetTransport_Hooks::OnHostLost(u32 uCloseReason)
{
    u32 uReason;
    // Tested before the flags are cleared. After OnConnectRejected both are normally false
    // already, so the close that follows keeps the rejection's reason.
    if ((m_bConnected || m_bConnecting) && Tevra_NetConnection::GetDisconnectReason(uCloseReason, &uReason))
        m_uDisconnectReason = uReason;
    m_bConnected = false;
    m_bConnecting = false;
}

void Tevra_NetTransport_Hooks::OnFatalSocketError()
{
    m_bConnected = false;
    m_bConnecting = false;
}
