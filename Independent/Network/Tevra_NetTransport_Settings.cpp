// The transport system's settings, kept across Start and Stop: hooks, addresses and ports, the password, the
// players a machine may bring, the time-out.

#include "Independent/Network/Tevra_NetTransport_System.h"

#include "Independent/Core/Tevra_MD5.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_NetTransport_State.h"

#include <cstring>

using namespace Tevra_NetTransportInternal;

namespace
{
// One object for the whole process: every State without hooks of its own shares its flags and
// player counts, and swapping states does not reset them.
Tevra_NetTransport_Hooks s_xDefaultTransportHooks;

// The password key: the digest of the text with A..Z lower-cased and backslashes read as slashes, the same
// folding the name hash applies, so a password matches as it always has. Only the key is kept.
void DerivePasswordKey(const char* pcPassword, u8* pcKey)
{
    MD5 xContext;
    for (const char* pcCursor = pcPassword; *pcCursor != '\0'; ++pcCursor)
    {
        char c = *pcCursor;
        // Only ASCII capitals fold, 'A' (65) to 'a' (97); other bytes go in unchanged. "Ab\C" and
        // "ab/c" therefore give the same key.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        else if (c == '\\')
            c = '/';
        xContext.Update(&c, 1);
    }
    xContext.Final(pcKey);
}
} // namespace

// The pointer is borrowed, so the hooks must outlive their use here. Null goes back to the default
// hooks.
void Tevra_NetTransport_System::SetHooks(Tevra_NetTransport_Hooks* pxHooks)
{
    g_pxState->m_pxHooks = pxHooks;
}

Tevra_NetTransport_Hooks& Tevra_NetTransport_System::GetHooks()
{
    return g_pxState->m_pxHooks ? *g_pxState->m_pxHooks : s_xDefaultTransportHooks;
}

// Read when GetPort opens a socket; a change made while one is open waits for the next socket.
void Tevra_NetTransport_System::SetBindAddress(u32 uAddress)
{
    g_pxState->m_uBindAddress = uAddress;
}

u32 Tevra_NetTransport_System::GetBindAddress()
{
    return g_pxState->m_uBindAddress;
}

void Tevra_NetTransport_System::SetBroadcastAddress(u32 uAddress)
{
    g_pxState->m_uBroadcastAddress = uAddress;
}

u32 Tevra_NetTransport_System::GetBroadcastAddress()
{
    return g_pxState->m_uBroadcastAddress;
}

void Tevra_NetTransport_System::SetPortSettings(const Tevra_NetTransport_PortSettings& xSettings)
{
    g_pxState->m_xPorts = xSettings;
}

const Tevra_NetTransport_PortSettings& Tevra_NetTransport_System::GetPortSettings()
{
    return g_pxState->m_xPorts;
}

// Takes effect at the next socket opening, like the bind address. With 0 no particular port is
// asked for, and GetPort accepts whichever one it gets.
void Tevra_NetTransport_System::SetLocalPort(u16 uPort)
{
    g_pxState->m_uLocalPort = uPort;
}

void Tevra_NetTransport_System::SetHostPort(u16 uPort)
{
    g_pxState->m_uHostPort = uPort;
}

u16 Tevra_NetTransport_System::GetHostPort()
{
    // 0 means no host port was set. The fallback is looked up on each call, so a later
    // SetPortSettings still counts.
    return g_pxState->m_uHostPort ? g_pxState->m_uHostPort : g_pxState->m_xPorts.m_uDefaultPort;
}

void Tevra_NetTransport_System::SetPassword(const char* pcPassword)
{
    if (!TEVRA_VERIFY(pcPassword, "no password"))
        return;
    State& rxState = *g_pxState;
    // An empty text removes the password: the flag turns false and the former key is overwritten.
    // Other code has to ask the flag, not the key, whether a password is set.
    rxState.m_bHasPassword = pcPassword[0] != '\0';
    if (rxState.m_bHasPassword)
        DerivePasswordKey(pcPassword, rxState.m_auPasswordKey);
    else
        std::memset(rxState.m_auPasswordKey, 0, sizeof(rxState.m_auPasswordKey));
}

bool Tevra_NetTransport_System::HasPassword()
{
    return g_pxState->m_bHasPassword;
}

void Tevra_NetTransport_System::SetMaxPlayersPerMachine(u32 uPlayers)
{
    g_pxState->m_uMaxPlayersPerMachine = uPlayers;
}

void Tevra_NetTransport_System::SetTimeout(u32 uMilliseconds)
{
    g_pxState->m_uTimeout = uMilliseconds;
}

u32 Tevra_NetTransport_System::GetTimeout()
{
    return g_pxState->m_uTimeout;
}

void Tevra_NetTransport_System::SetTimeoutsEnabled(bool bEnabled)
{
    g_pxState->m_bTimeoutsEnabled = bEnabled;
}

bool Tevra_NetTransport_System::GetTimeoutsEnabled()
{
    return g_pxState->m_bTimeoutsEnabled;
}

u16 Tevra_NetTransport_System::GetProtocolVersion()
{
    // Asked of the hooks on each call and not stored, so the answer follows a change of hooks.
    return GetHooks().GetProtocolVersion();
}

u32 Tevra_NetTransport_System::GetConnectRequestSize()
{
    // The fixed part plus the game's own connect data, so the size can differ from one set of
    // hooks to another.
    return TEVRA_NETTRANSPORT_CONNECT_REQUEST_SIZE + GetHooks().GetConnectDataSize();
}
