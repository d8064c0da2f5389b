/*
 * Keeps a fixed array of sessions in step with the hosts that the transport's search has found.
 * Init allocates the array and starts the transport and its search, Update copies the host list
 * into the array each frame, and Shutdown undoes both. Callers read the result by index through
 * GetSession, up to GetNumberOfSessions. The transport is reached through static calls, the same
 * ones the network front's link uses, so starting or stopping it here affects that one transport.
 */
#include "Independent/Network/Tevra_Network_Session_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <cstring>

namespace
{
// Also the sign that the browser is running: Init demands null, while Update and GetSession demand
// an array.
Tevra_Network_Session* s_pxSessions = nullptr;
// How many leading slots the last Update matched to hosts.
u32 s_uNumberOfSessions = 0;

// A copy of some bytes, reallocated only when their size changes.
void CopyData(u8*& rpuCopy, u32& ruCopySize, const u8* pData, u32 uSize)
{
    // A host that keeps sending 40 bytes reuses its buffer every frame; a change to 48 frees it
    // and allocates again.
    if (uSize != ruCopySize)
    {
        TEVRA_DELETE_ARRAY(rpuCopy);
        // Cleared before the allocation, so a failed one leaves a size of 0 and the next call with
        // data tries again.
        ruCopySize = 0;
        if (uSize)
        {
            rpuCopy = TEVRA_NEW_ARRAY(u8, uSize);
            if (!rpuCopy)
                return;
        }
        ruCopySize = uSize;
    }
    if (uSize)
        std::memcpy(rpuCopy, pData, uSize);
}
} // namespace

Tevra_Network_Session::~Tevra_Network_Session()
{
    TEVRA_DELETE_ARRAY(m_puPlatformData);
    TEVRA_DELETE_ARRAY(m_puSessionData);
}

void Tevra_Network_Session::Set(u32 uAddress, u16 uPort, u32 uPlayers, u32 uMaxPlayers, const char16_t* pcName,
                                u32 uPing, u32 uNonce, const u8* pPlatformData, u32 uPlatformDataSize,
                                const u8* pSessionData, u32 uSessionDataSize)
{
    m_bValid = true;
    m_uAddress = uAddress;
    m_uPort = uPort;
    m_uPlayers = uPlayers;
    m_uMaxPlayers = uMaxPlayers;
    u32 u = 0;
    // Stops at 31 characters, so the terminator always has room at index 31 or earlier. A null
    // name gives an empty one.
    for (; pcName && u + 1 < TEVRA_NETWORK_SESSION_NAME_CHARS && pcName[u] != 0; ++u)
        m_acName[u] = pcName[u];
    m_acName[u] = 0;
    m_uPing = uPing;
    m_uNonce = uNonce;
    CopyData(m_puPlatformData, m_uPlatformDataSize, pPlatformData, uPlatformDataSize);
    CopyData(m_puSessionData, m_uSessionDataSize, pSessionData, uSessionDataSize);
}

bool Tevra_Network_Session_System::Init()
{
    if (!TEVRA_VERIFY(!s_pxSessions, "session system already initialised"))
        return false;
    s_pxSessions = TEVRA_NEW_ARRAY(Tevra_Network_Session, TEVRA_NETWORK_MAX_NUMBER_OF_SESSIONS);
    s_uNumberOfSessions = 0;
    if (!s_pxSessions)
        return false;
    // Browsing needs a transport of its own (one record, no local players) and its host list.
    if (Tevra_NetTransport_System::Start(false, 1, 0) && Tevra_NetTransport_System::StartSearch(false))
        return true;
    // Covers a transport that started but whose search did not. It relies on the array being
    // allocated already, since Shutdown returns at once without it.
    Shutdown();
    return false;
}

void Tevra_Network_Session_System::Update()
{
    if (!TEVRA_VERIFY(s_pxSessions, "session system not initialised"))
        return;
    // The order matters: the transport takes in what has arrived, the host list is brought up to
    // date, and only then is it read.
    Tevra_NetTransport_System::Update();
    Tevra_NetTransport_System::UpdateHostList();
    u32 uHosts = Tevra_NetTransport_System::GetNumberOfHosts();
    if (uHosts > TEVRA_NETWORK_MAX_NUMBER_OF_SESSIONS)
        uHosts = TEVRA_NETWORK_MAX_NUMBER_OF_SESSIONS;
    for (u32 u = 0; u < uHosts; ++u)
    {
        const Tevra_NetTransport_HostEntry* pxHost = Tevra_NetTransport_System::GetHost(u);
        if (!pxHost)
        {
            // The slot still counts in s_uNumberOfSessions, so GetSession can return null for an
            // index below the count.
            s_pxSessions[u].Invalidate();
            continue;
        }
        s_pxSessions[u].Set(pxHost->m_uAddress, pxHost->m_uPort, pxHost->m_uPlayers, pxHost->m_uMaxPlayers,
                            pxHost->m_acName, pxHost->m_uPing, pxHost->m_uNonce, nullptr, 0, pxHost->m_auSessionData,
                            pxHost->m_uSessionDataSize);
    }
    // Slots past the last host are marked invalid but keep their buffers, ready for a host that
    // appears later.
    for (u32 u = uHosts; u < TEVRA_NETWORK_MAX_NUMBER_OF_SESSIONS; ++u)
        s_pxSessions[u].Invalidate();
    s_uNumberOfSessions = uHosts;
}

void Tevra_Network_Session_System::Shutdown()
{
    if (!s_pxSessions)
        return;
    Tevra_NetTransport_System::StopSearch();
    Tevra_NetTransport_System::Stop();
    TEVRA_DELETE_ARRAY(s_pxSessions);
    s_uNumberOfSessions = 0;
}

const Tevra_Network_Session* Tevra_Network_Session_System::GetSession(u32 uSessionIndex)
{
    // The order protects the later tests: the array must exist and the index be in range before
    // the slot is read. The pointer returned is into the array, so the next Update may change what
    // it shows and Shutdown frees it.
    if (!TEVRA_VERIFY(s_pxSessions, "session system not initialised") ||
        !TEVRA_VERIFY(uSessionIndex < TEVRA_NETWORK_MAX_NUMBER_OF_SESSIONS, "invalid session ID") ||
        !TEVRA_VERIFY(s_pxSessions[uSessionIndex].IsValid(), "invalid session requested"))
        return nullptr;
    return &s_pxSessions[uSessionIndex];
}

u32 Tevra_Network_Session_System::GetNumberOfSessions()
{
    return s_uNumberOfSessions;
}
